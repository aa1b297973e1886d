// The print command: line form, wrapping, column listings with groups, scale and headings.
#include "lsttest.h"

#include "output/printcmd.h"

// Each case makes one or two plots, hands a command line to print() and checks the returned text.
// Except after an interrupt, the whole text is compared character by character, so the tabs,
// padding blanks and empty lines in the expected strings are part of the layout under test.
class PrintTest : public ListingTest {
protected:
    void SetUp() override
    {
        ListingTest::SetUp();
        g_option_t = 1;
    }
    // Gives the text of this one call: tests that print twice do not find the first listing
    // repeated in the second result.
    std::string print(const char *text)
    {
        run(com_print, text);
        return output();
    }
};

TEST_F(PrintTest, OperatingPointLineAndForcedColumn)
{
    Plot *op = make_plot("operating point");
    add_real(op, "V(1)", {1.5});
    add_real(op, "V(2)", {-0.25});
    EXPECT_EQ(print("v(1) v(2)"), "v(1) = 1.500000e+00\nv(2) = -2.50000e-01\n");
    // One-point vectors came out in line form above; the word col forces the table instead. The
    // name typed as v(1) finds V(1): line form shows it as typed, the column heading in capitals.
    EXPECT_EQ(print("col v(1)"), banner_t("test circuit", "UNKNOWN ANALYSIS") +
                                     "V(1)            \tINDEX\n\n\n"
                                     "1.500000e+00\t\t0\n");
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(g_print_in_progress, 0);
}

TEST_F(PrintTest, FaultingExpressionIsSkipped)
{
    Plot *op = make_plot("operating point");
    add_real(op, "a", {7});
    add_real(op, "b", {2});
    // The remainder by zero fails for the middle expression alone. The values of a and b still
    // print in their order, and the failure goes to the error text, not into the listing.
    EXPECT_EQ(print("a a%0 b"), "a = 7.000000e+00\nb = 2.000000e+00\n");
    std::string e = errors();
    EXPECT_NE(e.find("Error: Cannot evaluate a%0\n"), std::string::npos) << e;
}

TEST_F(PrintTest, TwoPlotsArePrefixed)
{
    Plot *first = make_plot("operating point");
    add_real(first, "x", {1});
    Plot *second = make_plot("operating point");
    add_real(second, "x", {2});
    // The prefix picks x from the first plot, while the bare x comes from the second, made last.
    // With two plots in one listing both names carry their plot's type name, even the one typed
    // without it.
    std::string text = print(std::string(first->typeName).append(".x x").c_str());
    EXPECT_EQ(text, std::string(first->typeName) + ".x = 1.000000e+00\n" + second->typeName + ".x = 2.000000e+00\n");
}

TEST_F(PrintTest, LineModeWrapsPastColumnSixty)
{
    Plot *pl = make_plot("operating point");
    add_real(pl, "x", {1, 1, 1, 1, 1, 1});
    // Counter 10 -> 25 -> 41 -> 57 -> 73: the fourth value ends the line.
    const std::string one = "1.000000e+00";
    EXPECT_EQ(print("line x"), "x = (  " + one + "\t" + one + "\t" + one + "\t" + one + "\n\t" + one + "\t" + one +
                                   "\t)\n");
}

TEST_F(PrintTest, DcSweepColumnsWithScale)
{
    Plot *pl = analysis_plot("DCtransferCurve", "v-sweep", SV_VOLTAGE, {0, 1});
    add_real(pl, "V(2)", {0, 0.5});
    add_real(pl, "vin#branch", {0, -1e-3}, SV_CURRENT);
    // The scale was not asked for, yet it leads the table as its own column. The branch current
    // vin#branch is headed I(VIN).
    EXPECT_EQ(print("v(2) vin#branch"),
              banner_t("test circuit", "DC TRANSFER CURVES") +
                  "V-SWEEP         V(2)            I(VIN)          \tINDEX\n\n\n"
                  "0.000000e+00\t0.000000e+00\t0.000000e+00\t\t0\n"
                  "1.000000e+00\t5.000000e-01\t-1.000000e-03\t\t1\n");
    int on = 1;
    // With this variable set the scale column goes, but the INDEX column stays.
    cp_vset("noprintscale", VAR_BOOL, &on);
    EXPECT_EQ(print("v(2)"), banner_t("test circuit", "DC TRANSFER CURVES") +
                                 "V(2)            \tINDEX\n\n\n"
                                 "0.000000e+00\t\t0\n"
                                 "5.000000e-01\t\t1\n");
}

TEST_F(PrintTest, ComplexColumnsTwoToAGroup)
{
    Plot *pl = make_plot("acan");
    add_complex(pl, "frequency", {{1, 0}, {10, 0}}, SV_FREQUENCY);
    pl->hasReference = 1;
    add_complex(pl, "out", {{1, 0}, {0.5, -0.5}});
    add_complex(pl, "in", {{2, 0}, {1, -1}});
    set_number("numdgt", 2);
    // Names in the v(...) form would be taken as magnitudes in an AC plot.
    std::string text = print("out in");
    const std::string head = banner_t("test circuit", "AC ANALYSIS");
    // A complex vector takes two columns, its real and imaginary parts, so the scale and one
    // vector fill a group. The second vector follows after a form feed, with the banner, headings
    // and scale printed again.
    EXPECT_EQ(text, head +
                        "FREQUENCY       IMAGINARY\t\tOUT             IMAGINARY\t\t\tINDEX\n\n\n"
                        "1.00e+00,\t0.00e+00\t1.00e+00,\t0.00e+00\t\t0\n"
                        "1.00e+01,\t0.00e+00\t5.00e-01,\t-5.00e-01\t\t1\n"
                        "\f\n" +
                        head +
                        "FREQUENCY       IMAGINARY\t\tIN              IMAGINARY\t\t\tINDEX\n\n\n"
                        "1.00e+00,\t0.00e+00\t2.00e+00,\t0.00e+00\t\t0\n"
                        "1.00e+01,\t0.00e+00\t1.00e+00,\t-1.00e+00\t\t1\n");
}

TEST_F(PrintTest, ShortColumnsAndTransientResampling)
{
    Plot *pl = analysis_plot("transient", "time", SV_TIME, {0, 1e-3, 2e-3});
    add_real(pl, "V(1)", {0, 1, 2});
    pl->start = 0;
    pl->stop = 2e-3;
    // The step is half the spacing of the stored points, so the listing has 2e-3 / 0.5e-3 + 1 = 5
    // rows for 3 stored points. The row at 5e-4 lies midway between the values 0 and 1 and shows
    // 5.0e-01.
    pl->step = 0.5e-3;
    std::string text = print("v(1)");
    EXPECT_EQ(text, banner_t("test circuit", "TRANSIENT ANALYSIS") +
                        "TIME            V(1)            \tINDEX\n\n\n"
                        "0.000000e+00\t0.000000e+00\t\t0\n"
                        "5.000000e-04\t5.000000e-01\t\t1\n"
                        "1.000000e-03\t1.000000e+00\t\t2\n"
                        "1.500000e-03\t1.500000e+00\t\t3\n"
                        "2.000000e-03\t2.000000e+00\t\t4\n");

}

// A vector of another length than its plot's scale was not taken at the scale's points: it is
// listed on its own with a note, and the others keep their columns.
TEST_F(PrintTest, VectorsOfAnotherLengthThanTheScale)
{
    Plot *dc = analysis_plot("DCtransferCurve", "v-sweep", SV_VOLTAGE, {0, 1, 2});
    add_real(dc, "V(1)", {5});
    // The single vector does not fit the three-point scale, so no table is left to print: even
    // with col there is neither banner nor heading.
    EXPECT_EQ(print("col v(1)"), "v(1) = 5.000000e+00\n");
    EXPECT_EQ(errors(), "Note: v(1) has 1 points, the scale v-sweep 3: listed on its own\n");

    Plot *pl = analysis_plot("transient", "time", SV_TIME, {0, 1e-3, 2e-3});
    add_real(pl, "V(1)", {0, 1, 2});
    add_real(pl, "r", {7, 8});
    pl->start = 0;
    pl->stop = 2e-3;
    pl->step = 1e-3;
    // Although r is named first, its line comes after the table. The step equals the stored
    // spacing here, so the rows are the stored points themselves.
    EXPECT_EQ(print("r v(1)"), banner_t("test circuit", "TRANSIENT ANALYSIS") +
                                   "TIME            V(1)            \tINDEX\n\n\n"
                                   "0.000000e+00\t0.000000e+00\t\t0\n"
                                   "1.000000e-03\t1.000000e+00\t\t1\n"
                                   "2.000000e-03\t2.000000e+00\t\t2\n"
                                   "r = (  7.000000e+00\t8.000000e+00\t)\n");
    EXPECT_EQ(errors(), "Note: r has 2 points, the scale time 3: listed on its own\n");
}

TEST_F(PrintTest, InterruptEndsTheListing)
{
    Plot *pl = analysis_plot("DCtransferCurve", "v-sweep", SV_VOLTAGE, {0, 1});
    add_real(pl, "V(1)", {0, 1});
    // An abort from the Simulation Control window: writes return at once, the listing stops
    // after its banner.
    pauseState = -1;
    stopRequest = 1;
    std::string text = print("v(1)");
    // Lowered by hand before the checks, so that a failing check cannot leave it set for later
    // tests. The pause state is not touched here: it must already be back at 0 when print()
    // returns.
    stopRequest = 0;
    EXPECT_EQ(text.find("INDEX"), std::string::npos) << text;
    EXPECT_EQ(pauseState, 0);
    EXPECT_EQ(g_print_in_progress, 0);
}
