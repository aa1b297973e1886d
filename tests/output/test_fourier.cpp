// The fourier command: harmonics of the last period of a transient vector, their phases, THD,
// and the refusals.
#include "lsttest.h"

#include <cmath>
#include <sstream>

#include "output/plotcmd.h"

// Gives each test the same round trip: wave() builds the plot, run() hands it to com_fourier, and
// rows() turns the printed table back into numbers, so that values can be checked with tolerances
// rather than as exact text.
class FourierTest : public ListingTest {
protected:
    // Takes the settings away again even when a test stops early at a failed ASSERT, so none of
    // them reaches the next test.
    void TearDown() override
    {
        for (const char *name : {"nfreqs", "polydegree", "fourgridsize"})
            cp_remvar(name);
        ListingTest::TearDown();
    }
    // A transient plot of n + 1 points over two periods of 1 kHz with the wave as v(1).
    Plot *wave(double (*f)(double), int n = 4000)
    {
        std::vector<double> t, v;
        for (int i = 0; i <= n; i++) {
            // Each time comes from the index instead of a running sum, so rounding does not pile
            // up; n = 4000 gives steps of 0.5 us.
            t.push_back(2e-3 * i / n);
            v.push_back(f(t.back()));
        }
        Plot *pl = analysis_plot("transient", "time", SV_TIME, t);
        add_real(pl, "v(1)", v);
        pl->scale = vec_find_name("time", pl);
        return pl;
    }
    struct Row {
        int harmonic;
        double freq, mag, phase, nmag, nphase;
    };
    // The harmonic rows of the table.
    static std::vector<Row> rows(const std::string &text)
    {
        std::vector<Row> out;
        std::istringstream in(text);
        std::string line;
        bool table = false;
        while (std::getline(in, line)) {
            // The dashed rule under the headings opens the table; before it nothing is read, so
            // the headings cannot be taken for data.
            if (line.rfind("--------", 0) == 0) {
                table = true;
                continue;
            }
            if (!table || line.empty())
                continue;
            Row r;
            std::istringstream fields(line);
            // A row counts only if all six numbers parse; other text after the rule is dropped
            // silently, which is why the tests also check the number of rows.
            if (fields >> r.harmonic >> r.freq >> r.mag >> r.phase >> r.nmag >> r.nphase)
                out.push_back(r);
        }
        return out;
    }
    static constexpr double PI = 3.14159265358979323846;
};

// Phases are measured against a sine: the sine must give phase 0 and the cosine 90. The frequency
// is written once as 1k and once as 1000.
TEST_F(FourierTest, SineAndCosine)
{
    wave([](double t) { return std::sin(2 * PI * 1e3 * t); });
    run(com_fourier, "1k v(1)");
    std::string text = output();
    EXPECT_EQ(text.rfind("Fourier analysis for v(1):\n  No. Harmonics: 10, THD: ", 0), 0u) << text;
    EXPECT_NE(text.find("%, Gridsize: 200, Interpolation Degree: 1\n\n"
                        "Harmonic Frequency   Magnitude   Phase       Norm. Mag   Norm. Phase\n"
                        "-------- ---------   ---------   -----       ---------   -----------\n"),
              std::string::npos)
        << text;
    std::vector<Row> r = rows(text);
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[1].freq, 1000);
    EXPECT_NEAR(r[1].mag, 1, 0.01);
    EXPECT_NEAR(r[1].phase, 0, 1);
    EXPECT_EQ(r[1].nmag, 1);
    EXPECT_NEAR(r[0].mag, 0, 1e-3);  // the mean
    // Starts at 2, since row 0 is the mean and row 1 is the reference that the normalized
    // magnitudes are divided by.
    for (size_t i = 2; i < r.size(); i++)
        EXPECT_LT(r[i].nmag, 1e-3) << i;
    // The 5 skips "THD: " itself, and stod stops at the first character after the number.
    double thd = std::stod(text.substr(text.find("THD: ") + 5));
    EXPECT_LT(thd, 1);
    EXPECT_EQ(errors(), "");

    wave([](double t) { return std::cos(2 * PI * 1e3 * t); });
    run(com_fourier, "1000 v(1)");
    r = rows(output());
    ASSERT_EQ(r.size(), 10u);
    EXPECT_NEAR(r[1].phase, 90, 1);
}

TEST_F(FourierTest, SquareWaveOddHarmonicsFallAsOneOverN)
{
    // 20000 steps over 2 ms are 0.1 us each, which keeps the jumps steep. A square wave of height
    // 1 has odd harmonics of 4 / (pi n), so the normalized ones are 1 / n.
    wave([](double t) { return std::sin(2 * PI * 1e3 * t) >= 0 ? 1.0 : -1.0; }, 20000);
    run(com_fourier, "1k v(1)");
    std::vector<Row> r = rows(output());
    ASSERT_EQ(r.size(), 10u);
    EXPECT_NEAR(r[1].mag, 4 / PI, 0.02 * 4 / PI);
    for (int n : {3, 5, 7, 9})
        EXPECT_NEAR(r[size_t(n)].nmag, 1.0 / n, 0.02 / n) << n;
    for (int n : {2, 4, 6, 8})
        EXPECT_LT(r[size_t(n)].nmag, 0.01) << n;
}

TEST_F(FourierTest, SettingsAndRefusals)
{
    wave([](double t) { return std::sin(2 * PI * 1e3 * t); }, 400);
    // One harmonic means the mean alone, so the table has a single row and there is nothing to sum
    // for THD.
    set_number("nfreqs", 1);
    run(com_fourier, "1k v(1)");
    std::string text = output();
    EXPECT_NE(text.find("No. Harmonics: 1, THD: 0 %"), std::string::npos) << text;
    EXPECT_EQ(rows(text).size(), 1u);
    cp_remvar("nfreqs");
    set_number("polydegree", 0);
    // A period of 500 Hz is 2 ms, exactly the span of the data. With degree 0 the grid size is the
    // number of samples, 400 + 1, and not the default 200.
    run(com_fourier, "500 v(1)");
    EXPECT_NE(output().find("Gridsize: 401, Interpolation Degree: 0"), std::string::npos);
    cp_remvar("polydegree");

    struct Case {
        const char *words;
        const char *message;
    };
    // 100 Hz would need 10 ms of data where only 2 ms exist, and v(1)[3] is a single value against
    // 401 time points.
    const Case cases[] = {
        {"0 v(1)", "Error: bad fund freq 0\n"},
        {"abc v(1)", "Error: bad fund freq abc\n"},
        {"100 v(1)", "Error: wavelength longer than time span\n"},
        {"1k v(1)[3]", "Error: lengths don't match: 1, 401\n"},
        {"1k v(1)*j(1)", "Error: v(1)*j(1) isn't real!\n"},
    };
    for (const Case &c : cases) {
        run(com_fourier, c.words);
        EXPECT_EQ(errors(), c.message) << c.words;
    }
    Plot *current = plot_cur;
    plot_cur = nullptr;
    run(com_fourier, "1k v(1)");
    EXPECT_EQ(errors(), "Error: no vectors loaded.\n");
    plot_cur = current;
}

TEST(FourierCompute, DcAndFundamental)
{
    // one period of 1 + 2 sin: mean 1, harmonic 1 of magnitude 2 at phase 0
    const int n = 8;
    // thd starts at -1, so the check near 0 passes only if the call has written it.
    double v[n], freq[3], mag[3], phase[3], nmag[3], nphase[3], thd = -1;
    // Eight samples cover the period without its end point, because k = 8 would repeat k = 0 and
    // weight it twice.
    for (int k = 0; k < n; k++)
        v[k] = 1 + 2 * std::sin(2 * 3.14159265358979323846 * k / n);
    EXPECT_EQ(fourier_compute(n, 3, &thd, nullptr, v, 50, freq, mag, phase, nmag, nphase), 0);
    EXPECT_NEAR(mag[0], 1, 1e-12);
    EXPECT_NEAR(mag[1], 2, 1e-12);
    EXPECT_NEAR(phase[1], 0, 1e-9);
    EXPECT_EQ(freq[2], 100);
    EXPECT_NEAR(mag[2], 0, 1e-12);
    EXPECT_NEAR(thd, 0, 1e-9);
}
