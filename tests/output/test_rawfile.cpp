// Rawfile writing: exact ASCII and binary layouts, flags, padding, dimensions and variable rows.
#include "outtest.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/cpvariable.h"
#include "output/rawfile.h"

// The plot cases write a plot to a temporary path, read the file back with slurp() and look at its
// bytes, so a change in spacing, field order or padding shows up as a difference.
class RawWrite : public OutputTest {
protected:
    // Both variables steer the writer and outlive a test body, so they are removed here, also when
    // a test stopped early at a failed assertion. Otherwise the next test would no longer get
    // padding and the default precision of 15.
    void TearDown() override
    {
        cp_remvar("nopadding");
        cp_remvar("rawfileprec");
        OutputTest::TearDown();
    }

    // Two real vectors of lengths 3 and 2, scale first.
    Plot *small_plot()
    {
        Plot *pl = make_plot("Transient Analysis");
        pl->scale = add_real(pl, "time", {0, 0.5, 1}, SV_TIME);
        add_real(pl, "v(1)", {1.5, -2});
        return pl;
    }

    // Finds where the data begin: 8 is the length of the marker line with its newline. The result
    // points into the caller's string, which must stay alive and unchanged while it is used;
    // without a marker it is null.
    static const char *header_end(const std::string &text)
    {
        size_t at = text.find("Binary:\n");
        return at == std::string::npos ? nullptr : text.c_str() + at + 8;
    }
};

TEST_F(RawWrite, AsciiLayoutPadded)
{
    Plot *pl = small_plot();
    int prec = 3;
    cp_vset("rawfileprec", VAR_NUMBER, &prec);
    std::string path = temp_path("ascii");
    rawfile_write(path.c_str(), pl, 0, 0);
    // The second vector has one point fewer than the scale. The header keeps its real length as
    // dims=2, and the row of point 2 is filled up with 0.000e+00. A precision of 3 means three
    // digits after the point.
    EXPECT_EQ(slurp(path), "Title: test circuit\n"
                           "Date: Mon Dec 21 10:00:00  2026\n"
                           "Plotname: Transient Analysis\n"
                           "Flags: real\n"
                           "No. Variables: 2\n"
                           "No. Points: 3\n"
                           "Variables:\t0\ttime\ttime\n"
                           "\t1\tv(1)\tvoltage dims=2\n"
                           "Values:\n"
                           " 0\t0.000e+00\n\t1.500e+00\n\n"
                           " 1\t5.000e-01\n\t-2.000e+00\n\n"
                           " 2\t1.000e+00\n\t0.000e+00\n\n");
    // The plot keeps the scale first.
    EXPECT_STREQ(pl->vectors->name, "time");
}

TEST_F(RawWrite, AsciiComplexUnpaddedWithFields)
{
    Plot *pl = make_plot("AC Analysis");
    DataVector *f = add_real(pl, "frequency", {1, 10}, SV_FREQUENCY);
    DataVector *v = add_complex(pl, "out", {{0.5, -0.5}});
    pl->scale = f;
    // The minimum is written as a min= field once this flag is set; without the flag the number in
    // the field below would count for nothing in the header.
    v->flags |= VF_MINGIVEN;
    v->minimum = -1;
    v->colourName = dup_string("red");
    v->gridType = 2;
    bool on = true;
    int prec = 2;
    (void)on;
    int one = 1;
    cp_vset("nopadding", VAR_BOOL, &one);
    cp_vset("rawfileprec", VAR_NUMBER, &prec);
    std::string path = temp_path("complex");
    rawfile_write(path.c_str(), pl, 0, 0);
    // One complex vector makes the whole file complex, so the real frequency gets an imaginary
    // part too, written as a plain 0.0 whatever the precision. Unpadded means that point 1, past
    // the end of the one-point vector, lists the frequency alone.
    EXPECT_EQ(slurp(path), "Title: test circuit\n"
                           "Date: Mon Dec 21 10:00:00  2026\n"
                           "Plotname: AC Analysis\n"
                           "Flags: complex unpadded\n"
                           "No. Variables: 2\n"
                           "No. Points: 2\n"
                           "Variables:\t0\tfrequency\tfrequency\n"
                           "\t1\tout\tvoltage min=-1.000000e+00 color=red grid=2 dims=1\n"
                           "Values:\n"
                           " 0\t1.00e+00,0.0\n\t5.00e-01,-5.00e-01\n\n"
                           " 1\t1.00e+01,0.0\n\n");
}

TEST_F(RawWrite, BinaryLayoutAndDimensions)
{
    Plot *pl = make_plot("Transient Analysis");
    DataVector *x = add_real(pl, "x", {1, 2, 3, 4, 5, 6});
    // The product of the dimensions, 2 * 3, must agree with the six values. As x is the scale, its
    // dimensions become the Dimensions: line of the header, and x itself carries no dims field.
    x->numDims = 2;
    x->dims[0] = 2;
    x->dims[1] = 3;
    add_real(pl, "y", {-1});
    pl->scale = x;
    std::string path = temp_path("binary");
    rawfile_write(path.c_str(), pl, 0, 1);
    std::string text = slurp(path);
    const char *values = header_end(text);
    ASSERT_NE(values, nullptr);
    std::string header(text.c_str(), values);
    EXPECT_EQ(header, "Title: test circuit\n"
                      "Date: Mon Dec 21 10:00:00  2026\n"
                      "Plotname: Transient Analysis\n"
                      "Flags: real\n"
                      "No. Variables: 2\n"
                      "No. Points: 6\n"
                      "Dimensions: 2,3\n"
                      "Variables:\t0\tx\tvoltage\n"
                      "\t1\ty\tvoltage dims=1\n"
                      "Binary:\n");
    // Six points of two doubles, the short vector padded with zeros.
    ASSERT_EQ(text.size() - header.size(), 6u * 2 * sizeof(double));
    double got[12];
    // Copied rather than read through a cast, because the data start at whatever offset the header
    // ends and need not be aligned for a double. The comparison takes the bytes in the host's own
    // order, so it presumes a little-endian host.
    std::memcpy(got, values, sizeof got);
    // The values are interleaved by point, x before y: the pair for point 0 is 1, -1, and from
    // point 1 on the y slot holds the padding zero.
    const double want[12] = {1, -1, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(got[i], want[i]) << i;
    // Least significant byte first: 1.0 is 00 .. 00 f0 3f.
    EXPECT_EQ(static_cast<unsigned char>(values[7]), 0x3f);
    EXPECT_EQ(static_cast<unsigned char>(values[6]), 0xf0);
}

TEST_F(RawWrite, EmptyPlotAndBadPathWriteNothing)
{
    Plot *pl = make_plot("Transient Analysis");
    std::string path = temp_path("empty");
    std::string err = errors_of([&] { rawfile_write(path.c_str(), pl, 0, 0); });
    EXPECT_EQ(err, "Error: plot is empty, nothing written.\n");
    EXPECT_EQ(slurp(path), "");
    add_real(pl, "time", {0}, SV_TIME);
    err = errors_of([&] { rawfile_write("no/such/dir/x.raw", pl, 0, 0); });
    // The rest of the message is not compared; rfind with position 0 matches at the start of the
    // text or not at all.
    EXPECT_EQ(err.rfind("no/such/dir/x.raw: ", 0), 0u) << err;
}

TEST_F(RawWrite, AppendAddsSecondPlot)
{
    Plot *pl = small_plot();
    std::string path = temp_path("append");
    rawfile_write(path.c_str(), pl, 0, 1);
    // The third argument appends instead of starting the file anew, and the fourth chooses the
    // form, so an ASCII plot follows a binary one in the same file.
    rawfile_write(path.c_str(), pl, 1, 0);
    std::string text = slurp(path);
    size_t first = text.find("Title:"), second = text.find("Title:", first + 1);
    EXPECT_EQ(first, 0u);
    EXPECT_NE(second, std::string::npos);
}

namespace {

// The reference the writer is measured against. At the highest precision used, 60, the text has at
// most 68 characters (sign, digit, point, 60 digits and a five-character exponent), so 128 is
// ample.
std::string printf_form(double value, int precision)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.*e", precision, value);
    return text;
}

// Values where formatting goes wrong first: both ends of the range, subnormals, powers of ten and
// their neighbours, ties and carries in the last digit, signed zero, infinities and NaN.
std::vector<double> hard_values()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {0.0, -0.0, inf, -inf, std::nan(""), -std::nan(""),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(), 2.2250738585072009e-308,
                             0.5, 1.5, 2.5, 0.125, 9.9999999999999995e-1, 9.5, 0.95, 1e23,
                             5e-324 * 3, 1.0 / 3.0, 2.0 / 3.0, 123456789012345678.0};
    // Both ends of this range leave the normal numbers: 1e-323 is subnormal, and 5 * 1e308
    // overflows to infinity. With the 22 values above, the 632 exponents of five values each give
    // 3182 values, an even number, which lets the file test below split them into pairs without a
    // rest.
    for (int e = -323; e <= 308; e++) {
        double p = std::pow(10.0, e);
        v.insert(v.end(), {p, -p, std::nextafter(p, 0.0), std::nextafter(p, inf), 5 * p});
    }
    return v;
}

}  // namespace

// The writer's conversion against printf's "%.*e": every precision the writer may use on the hard
// values, and precision 15 (the default) on random bit patterns of every exponent.
TEST(RawfileNumber, GivesPrintfsCharacters)
{
    char text[RAWFILE_NUMBER_SIZE];
    const std::vector<double> hard = hard_values();
    for (int precision : {15, 0, 1, 2, 6, 14, 16, 17, 20, 40, 60})
        for (double value : hard) {
            // The returned count excludes the terminating zero. The first check uses the count and
            // the second the terminator, so the two must agree.
            int n = rawfile_number(text, value, precision);
            ASSERT_EQ(std::string(text, size_t(n)), printf_form(value, precision))
                << "precision " << precision;
            ASSERT_EQ(std::strlen(text), size_t(n));
        }
    // The fixed seed makes a failure repeatable; the message prints the bits of the value so it
    // can be rebuilt exactly.
    std::mt19937_64 rng(25);
    for (int k = 0; k < 200000; k++) {
        uint64_t bits = rng();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // One value in ten gets a random precision from 0 to 60, the others the default of 15.
        int precision = k % 10 == 0 ? int(rng() % 61) : 15;
        rawfile_number(text, value, precision);
        ASSERT_EQ(std::string(text), printf_form(value, precision))
            << "bits " << std::hex << bits << std::dec << " precision " << precision;
    }
}

// Where the last digit is hardest to get: exact ties at every precision of the fast path (halves
// and quarters of integers, whose decimal expansions end), the values a run writes (voltages,
// currents and times of ordinary size), and neighbours of powers of ten that round up to the next.
TEST(RawfileNumber, GivesPrintfsCharactersOnTiesAndOrdinaryValues)
{
    char text[RAWFILE_NUMBER_SIZE];
    // Returns an assertion result instead of asserting, so that ASSERT_TRUE at the call stops the
    // test and still shows the value in hexadecimal, where no digit is lost. The one buffer is
    // reused from call to call.
    auto check = [&text](double value, int precision) {
        rawfile_number(text, value, precision);
        std::string want = printf_form(value, precision);
        return want == text ? ::testing::AssertionSuccess()
                            : ::testing::AssertionFailure() << std::hexfloat << value << " precision " << precision
                                                            << ": " << text << " against " << want;
    };
    for (int precision = 0; precision <= 17; precision++) {
        for (int64_t k = 1; k < 4000; k++) {
            for (int shift : {1, 2, 3, 10, 30, 52}) {
                // An odd number over a power of two ends in a 5 in decimal, which is what makes a
                // tie: k = 1 with shift 1 gives 1.5, exactly between 1e+00 and 2e+00 at precision
                // 0.
                double tie = std::ldexp(double(2 * k + 1), -shift);
                ASSERT_TRUE(check(tie, precision));
                ASSERT_TRUE(check(-tie * 1e3, precision));
            }
            ASSERT_TRUE(check(double(k) * 5.0, precision));
            // Ties further along the digits: k = 1 gives 125.5, which at precision 2 lies exactly
            // between 1.25e+02 and 1.26e+02.
            ASSERT_TRUE(check(double(k) * 125.0 + 0.5, precision));
        }
        for (int e = -300; e <= 300; e += 7) {
            double p = std::pow(10.0, e);
            // Factors just under ten can carry through all their digits, and then the exponent
            // grows by one as well: 9.995 at precision 2 is close to the border between 9.99 and
            // 1.00 of the next decade.
            for (double f : {9.5, 9.95, 9.995, 9.9999999999999995, 1.5, 2.5, 0.95})
                ASSERT_TRUE(check(f * p, precision));
        }
    }
    std::mt19937_64 rng(68);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-18, 4);
    for (int k = 0; k < 300000; k++) {
        double value = mantissa(rng) * std::pow(10.0, exponent(rng));
        ASSERT_TRUE(check(value, 15));
        if (k % 8 == 0) {
            ASSERT_TRUE(check(value, int(rng() % 18)));
        }
    }
}

// Whole files: the plot writer with padding and complex pairs, and the run-time writer, give the
// bytes the printf form gives.
TEST_F(RawWrite, AsciiValuesAreThePrintfForm)
{
    const std::vector<double> hard = hard_values();
    std::vector<VecComplex> pairs;
    // Neighbouring values become real and imaginary part, so the complex vector is half as long as
    // the scale and the second half of the file is padding.
    for (size_t i = 0; i + 1 < hard.size(); i += 2)
        pairs.push_back({hard[i], hard[i + 1]});
    Plot *pl = make_plot("AC Analysis");
    pl->scale = add_real(pl, "frequency", hard, SV_FREQUENCY);
    add_complex(pl, "out", pairs);  // shorter: padded with zeros
    std::string path = temp_path("printf");
    rawfile_write(path.c_str(), pl, 0, 0);
    std::string want;
    for (size_t i = 0; i < hard.size(); i++) {
        VecComplex c = i < pairs.size() ? pairs[i] : VecComplex{0.0, 0.0};
        want += " " + std::to_string(i) + "\t" + printf_form(hard[i], 15) + ",0.0\n\t" +
                printf_form(c.real, 15) + "," + printf_form(c.imag, 15) + "\n\n";
    }
    std::string text = slurp(path);
    size_t values = text.find("Values:\n");
    ASSERT_NE(values, std::string::npos);
    EXPECT_EQ(text.substr(values + 8), want);

    std::string runtime = temp_path("runtime");
    // Binary mode keeps newlines as they are written, which a comparison by bytes needs.
    FILE *f = std::fopen(runtime.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    want.clear();
    for (size_t i = 0; i < pairs.size(); i++) {
        OUTwritePointIndex(f, int(i));
        OUTwriteReal(f, 0, hard[i]);
        OUTwriteComplex(f, 0, pairs[i].real, pairs[i].imag);
        // The run-time layout differs from the plot writer's: no blank before the index, two tabs
        // before the first value, no empty line between points, and a real value beside a complex
        // one gets no imaginary part.
        want += std::to_string(i) + "\t\t" + printf_form(hard[i], 15) + "\n\t" +
                printf_form(pairs[i].real, 15) + "," + printf_form(pairs[i].imag, 15) + "\n";
    }
    std::fclose(f);
    EXPECT_EQ(slurp(runtime), want);

    // A whole point at a time, real and complex, as a run writes it.
    std::string points = temp_path("points");
    f = std::fopen(points.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    want = "0\t";
    for (double value : hard)
        want += "\t" + printf_form(value, 15) + "\n";
    OUTwritePoint(f, 0, 0, hard.data(), int(hard.size()), 0);
    want += "1\t";
    for (size_t i = 0; i + 1 < hard.size(); i += 2)
        want += "\t" + printf_form(hard[i], 15) + "," + printf_form(hard[i + 1], 15) + "\n";
    // The last argument tells pairs from single values, and the count before it is in values of
    // that kind. The same array therefore goes out as 3182 reals in the first call and as 1591
    // pairs here.
    OUTwritePoint(f, 0, 1, hard.data(), int(hard.size() / 2), 1);
    std::fclose(f);
    EXPECT_EQ(slurp(points), want);
}
