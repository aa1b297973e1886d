// Printed listings: engineering notation, page banners, column headings and re-sampling.
#include "lsttest.h"

#include <cmath>

#include "output/listing.h"

// Checks number formatting and column headings as plain functions of their arguments, then the
// banner and the re-sampling, which depend on shared state. ft_print_header() sets
// ft_heading_index from the plot's name, and g_option_t picks between two banner layouts.
// Re-sampling works with the plot whose banner was printed last, so a header call has to come
// before ft_resample(). It also takes its interpolation order from the options of the circuit in
// ft_curckt.
TEST(EngFmt, NumbersAsTheListingsShowThem)
{
    struct Case {
        int extra;
        double value;
        const char *text;
    };
    // Three significant digits are the base and extra adds to them, so 1 turns 4.70N into 4.700N
    // and -1 turns 47.3 into 47. M is milli and Meg is 1e6. Rounding may move a value to the next
    // suffix: 999.6 becomes 1.00K, not 1000. Beyond the suffixes an exponent is used, but a tiny
    // value such as 1e-40 prints as 0 unless extra digits are asked for.
    const Case cases[] = {
        {0, 4.7e-9, "4.70N"},  {0, 12345, "12.3K"},   {0, 999.6, "1.00K"}, {0, 2.2e6, "2.20Meg"},
        {0, 0.5, "500M"},      {0, 1e-40, "0"},       {0, -0.0047, "-4.70M"}, {1, 4.7e-9, "4.700N"},
        {0, 1e12, "1.00E+12"}, {2, 1e-40, "1.0000E-40"}, {0, 150, "150"}, {-1, 47.3, "47"},
    };
    for (const Case &c : cases) {
        char buf[64];
        ft_engfmt(c.extra, buf, sizeof buf, c.value);
        EXPECT_STREQ(buf, c.text) << c.value << " extra " << c.extra;
    }
}

TEST(ColumnNames, Spice2Headings)
{
    struct Case {
        const char *name;
        int type;
        int complex;
        const char *heading;
    };
    // Short headings are padded to 16 characters. A difference of two node voltages folds into one
    // pair of brackets, mag() vanishes, and db() and ph() become letters after the V or I. A
    // #branch name turns into the current through that device.
    const Case cases[] = {
        {"v(a)-v(b)", SV_VOLTAGE, 0, "V(A,B)          "},
        {"mag(v(a)-v(b))", SV_VOLTAGE, 0, "V(A,B)          "},
        {"db(v(2))", SV_VOLTAGE, 0, "VDB(2)          "},
        {"ph(v(2))", SV_VOLTAGE, 0, "VP(2)           "},
        {"vin#branch", SV_CURRENT, 0, "I(VIN)          "},
        {"ph(vin#branch)", SV_CURRENT, 0, "IP(VIN)         "},
        {"time", SV_TIME, 0, "TIME            "},
        {"v(2)", SV_VOLTAGE, 1, "V(2)            IMAGINARY\t\t"},
        // Longer than a column: whole, then a blank.
        {"v(x1:x2:x3:outp)", SV_VOLTAGE, 0, "V(X1:X2:X3:OUTP) "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ft_print_colname(c.name, c.type, c.complex), c.heading) << c.name;

    // The string is edited in place, and one that is not a difference must come back unchanged.
    std::string name = "v(a)-v(b)";
    ft_colname_diff(name);
    EXPECT_EQ(name, "v(a,b)");
    name = "v(a)";
    ft_colname_diff(name);
    EXPECT_EQ(name, "v(a)");
}

TEST_F(ListingTest, BannerWithAndWithoutTheTOption)
{
    Plot *pl = make_plot("transient");
    g_option_t = 1;
    ft_print_header(pl, 80);
    EXPECT_EQ(output(), banner_t("test circuit", "TRANSIENT ANALYSIS"));
    EXPECT_EQ(ft_heading_index, 0);

    // The earlier output() call emptied the capture, so the next check sees this second banner
    // alone. Its closing row has 79 asterisks, one fewer than the width of 80.
    g_option_t = 0;
    ft_print_header(pl, 80);
    // (80 - 6 - 8 - 25 - 8 - 2) / 4 = 7 asterisks in each run.
    EXPECT_EQ(output(), "******* Mon Dec 21 10:00:00  2026 ******* Voltrax4  ver. *******  8/4/95 ******* \n\n"
                        "   test circuit\n\n"
                        " *******     TRANSIENT ANALYSIS       Temperature = 27 Deg C ***** \n\n " +
                            std::string(79, '*') + "\n\n");
}

TEST_F(ListingTest, BannerTitlesByPlotName)
{
    struct Case {
        const char *plotName;
        int index;
        const char *title;
    };
    // A distortion plot uses its own name as the title. A name that matches no known analysis
    // still gets a banner, with index 9.
    const Case cases[] = {
        {"acan", 1, "AC ANALYSIS"},
        {"DCtransferCurve", 2, "DC TRANSFER CURVES"},
        {"DISTORTION - IM: f1-f2", 6, "DISTORTION - IM: f1-f2"},
        {"operating point", 9, "UNKNOWN ANALYSIS"},
    };
    g_option_t = 1;
    for (const Case &c : cases) {
        Plot *pl = make_plot(c.plotName);
        ft_print_header(pl, 80);
        EXPECT_EQ(output(), banner_t("test circuit", c.title)) << c.plotName;
        EXPECT_EQ(ft_heading_index, c.index);
    }
    // Noise: an extra line, and AC headings from then on.
    Plot *pl = make_plot("Noise Spectral Density Curves - (V^2 or A^2)/Hz");
    ft_print_header(pl, 80);
    std::string text = output();
    EXPECT_NE(text.find("   Noise Spectral Density Curves - (V^2 or A^2)/Hz       Temperature = 27 Deg C ***** \n"
                        " *******     AC ANALYSIS"),
              std::string::npos)
        << text;
    EXPECT_EQ(ft_heading_index, 1);
}

// Fixture for ft_resample(): y is quadratic in time, so straight-line and higher-order
// interpolation give visibly different values between the points.
class ResampleTest : public ListingTest {
protected:
    // y = t*t at uneven time points, printed at step 0.5 from 0 to 2.
    void SetUp() override
    {
        ListingTest::SetUp();
        pl = analysis_plot("transient", "time", SV_TIME, {0, 0.3, 1.1, 2});
        y = add_real(pl, "v(1)", {0, 0.09, 1.21, 4});
        pl->start = 0;
        pl->stop = 2;
        pl->step = 0.5;
        // ft_resample() relies on the state left by this call. The banner text is then read and
        // dropped, so that the tests see just their own messages.
        ft_print_header(pl, 80);
        output();
        loaded = {};
        task = {};
        // currentOptions is declared as a pointer to AnalysisJob but addresses a Task here, hence
        // the cast. A test can then set task.interpOrder directly. Both objects are fixture
        // members, so ft_curckt may be used through them only while the test object lives.
        loaded.currentOptions = reinterpret_cast<AnalysisJob *>(&task);
        ft_curckt = &loaded;
    }
    Plot *pl = nullptr;
    DataVector *y = nullptr;
    LoadedCircuit loaded{};
    Task task{};
};

TEST_F(ResampleTest, InterpolationOrderIsClamped)
{
    DataVector *items[] = {pl->scale, y};
    int length = 4;
    task.interpOrder = 0;  // taken as 1: straight lines between the points
    DataVector **r = ft_resample(items, 2, &length);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r, items);
    // The count is passed by address and updated: 0 to 2 in steps of 0.5 makes 5 points out of 4.
    ASSERT_EQ(length, 5);
    const double time[] = {0, 0.5, 1, 1.5, 2};
    for (int i = 0; i < 5; i++)
        EXPECT_DOUBLE_EQ(r[0]->realData[i], time[i]);
    // Time 0.5 lies a quarter of the way from 0.3 to 1.1, so the line gives 0.09 + 1.12 * 0.25 =
    // 0.37, where t*t would be 0.25.
    EXPECT_NEAR(r[1]->realData[1], 0.09 + (1.21 - 0.09) * 0.2 / 0.8, 1e-12);

    task.interpOrder = 25;  // taken as 10, then as high as four points allow: exact for t*t
    r = ft_resample(items, 2, &length);
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 5; i++)
        EXPECT_NEAR(r[1]->realData[i], time[i] * time[i], 1e-9) << i;
}

TEST_F(ResampleTest, StopAtStartStepZeroAndEarlyStop)
{
    DataVector *items[] = {pl->scale, y};
    int length = 4;
    // Stop equal to start is valid and yields the single point at the start.
    pl->stop = 0;
    DataVector **r = ft_resample(items, 2, &length);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(r[1]->realData[0], 0.0);

    // A zero step and a stop before the start both return null after printing a message, so a
    // caller must test the result before using it.
    pl->step = 0;
    EXPECT_EQ(ft_resample(items, 2, &length), nullptr);
    EXPECT_EQ(output(), "Step size is zero\n");

    pl->step = 0.5;
    pl->stop = -1;
    EXPECT_EQ(ft_resample(items, 2, &length), nullptr);
    EXPECT_EQ(output(), "Simulation stopped before TSTART.\n");
}

TEST_F(ResampleTest, ComplexItemsAndOtherPlotsAreLeftAlone)
{
    DataVector *c = add_complex(pl, "v(2)", {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    DataVector *items[] = {pl->scale, c};
    int length = 4;
    // Getting the same array back, with the length unchanged, is how a caller learns that nothing
    // was re-sampled.
    EXPECT_EQ(ft_resample(items, 2, &length), items);
    EXPECT_EQ(length, 4);

    // These items are real and could be re-sampled, but the last banner now belongs to an AC plot,
    // so they come back as they were.
    Plot *ac = make_plot("acan");
    ft_print_header(ac, 80);
    DataVector *real[] = {pl->scale, y};
    EXPECT_EQ(ft_resample(real, 2, &length), real);
}
