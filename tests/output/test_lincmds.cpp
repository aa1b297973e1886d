// linearize, diff and compose: the even re-sampling of a transient plot, the pairing and
// tolerance tests of diff, and the two forms of compose with the step rule.
#include "lsttest.h"

#include "output/printcmd.h"
#include "output/veccmds.h"

// Each test runs a command through run(), which may change plot_cur, and then reads the result
// back as vectors of the current plot or as the exact text from output() and errors(). The helpers
// below supply the two ends of that path: tran_plot() builds an input whose answers can be worked
// out by hand, and values_of() copies a result out for comparison.
class LinCmdTest : public ListingTest {
protected:
    // Copies realData, so it suits real vectors. A name that is not found gives an empty list,
    // which fails the caller's size check instead of dereferencing null.
    std::vector<double> values_of(const char *name)
    {
        DataVector *v = vec_get(name);
        if (!v)
            return {};
        return std::vector<double>(v->realData, v->realData + v->length);
    }
    // The times are uneven on purpose, and v(1) is twice the time at each of them, so
    // straight-line interpolation must give exactly 2t anywhere. v(2) is constant. The step of
    // 1e-5 over 1e-3 asks for 100 intervals, far finer than the five stored points.
    Plot *tran_plot(const char *title = "test circuit")
    {
        Plot *pl = analysis_plot("transient", "time", SV_TIME, {0, 1e-4, 3e-4, 7e-4, 1e-3});
        add_real(pl, "v(1)", {0, 2e-4, 6e-4, 14e-4, 2e-3});
        add_real(pl, "v(2)", {1, 1, 1, 1, 1});
        pl->scale = vec_find_name("time", pl);
        // The plot owns its title as a heap string, so the old one is released before the pointer
        // is replaced.
        vtmem_free(&pl->title);
        pl->title = dup_string(title);
        pl->start = 0;
        pl->stop = 1e-3;
        pl->step = 1e-5;
        return pl;
    }
};

TEST_F(LinCmdTest, ComposeSweeps)
{
    struct Case {
        const char *words;
        std::vector<double> values;
    };
    // The stop value is not reached: 0 to 10 with lin=5 steps by 10/5 = 2 and ends at 8, and a
    // stop below start gives a negative step. Blanks around the equals sign are accepted. In the
    // last case start is left out and comes to 0, which agrees with 3 - 3*1.
    const Case cases[] = {
        {"x start=0 stop=10 lin=5", {0, 2, 4, 6, 8}},
        {"x start=10 stop=0 lin=5", {10, 8, 6, 4, 2}},
        {"x start = 0 stop= 4 lin =2", {0, 2}},
        {"x lin=3", {0, 1, 2}},  // stop = start + n, step = (stop - start) / n
        {"x stop=3 step=1 lin=3", {0, 1, 2}},
    };
    make_plot("unknown");
    for (const Case &c : cases) {
        run(com_compose, c.words);
        std::vector<double> got = values_of("x");
        // A wrong count ends the test here, before the loop below could index past the expected
        // values.
        ASSERT_EQ(got.size(), c.values.size()) << c.words;
        for (size_t i = 0; i < got.size(); i++)
            EXPECT_NEAR(got[i], c.values[i], 1e-12) << c.words << " [" << i << "]";
    }
    run(com_compose, "x start=0 stop=10 step=1");  // 11 points, the step recomputed as 10/11
    std::vector<double> got = values_of("x");
    ASSERT_EQ(got.size(), 11u);
    EXPECT_NEAR(got[1], 10.0 / 11, 1e-12);
    // With all three parameters given, the end is still missed: the eleventh value is 10 * 10/11,
    // about 9.09, not 10.
    EXPECT_NEAR(got[10], 100.0 / 11, 1e-12);
    EXPECT_EQ(errors(), "");
    run(com_compose, "x start=0 stop=10 lin=5");
    run(com_print, "line x");
    // Four values fill the first line; the fifth wraps to a new line that starts with a tab.
    EXPECT_EQ(output(), "x = (  0.000000e+00\t2.000000e+00\t4.000000e+00\t6.000000e+00\n\t8.000000e+00\t)\n");
    EXPECT_EQ(vec_get("x")->type, SV_NOTYPE);
    EXPECT_TRUE(vec_get("x")->flags & VF_PERMANENT);
}

TEST_F(LinCmdTest, ComposeRefusals)
{
    struct Case {
        const char *words;
        const char *message;
    };
    // The whole message is compared, so a case also fails if a second one is printed. In the bad
    // step case, 0 to 1 in 4 points needs (1 - 0)/4 = 0.25, which contradicts the given 0.3. The
    // log form gets through the syntax checks and is refused for having no values.
    const Case cases[] = {
        {"x step=0 lin=3", "Error: step cannot = 0.0\n"},
        {"x lin=3 dec=2", "Error: can have at most one of (lin, log, dec, random, gauss)\n"},
        {"x start=1 stop=2", "Error: either one of (lin, log, dec, random, gauss) must be given, or all\n"
                             "\tof (start, stop, and step) must be given.\n"},
        {"x start", "Error: bad syntax\n"},
        {"x start=abc", "Error: bad parm start = abc\n"},
        {"x start=0 stop=1 lin=4 step=0.3", "Warning: bad step -- should be 0.25\n"},
        {"x log=3", "Error: compose x: log, dec, gauss and random produce no values\n"},
    };
    make_plot("unknown");
    for (const Case &c : cases) {
        run(com_compose, c.words);
        EXPECT_EQ(errors(), c.message) << c.words;
    }
}

TEST_F(LinCmdTest, ComposeValues)
{
    Plot *pl = make_plot("unknown");
    add_real(pl, "a", {1, 2});
    add_real(pl, "b", {3, 4, 5});
    run(com_compose, "s values 1 2 3");
    EXPECT_EQ(values_of("s"), (std::vector<double>{1, 2, 3}));
    // The quotes are not part of the stored name. Vectors of unequal length are laid end to end as
    // rows of the longest, so a, with two values against three, is padded with a zero.
    run(com_compose, "\"t\" values a b");
    EXPECT_EQ(values_of("t"), (std::vector<double>{1, 2, 0, 3, 4, 5}));
    // A vector and a plain number cannot be mixed, since their dimensions differ.
    run(com_compose, "u values a 7");
    EXPECT_EQ(errors(), "Error: all vectors must be of the same dimensionality\n");
}

TEST_F(LinCmdTest, LinearizeMakesAnEvenPlot)
{
    Plot *old = tran_plot();
    run(com_linearize, "");
    ASSERT_NE(plot_cur, old);
    EXPECT_STREQ(plot_cur->name, "transient (linearized)");
    EXPECT_STREQ(plot_cur->title, "test circuit");
    // rfind from position 0 tests for a prefix, leaving the number after it free.
    EXPECT_EQ(std::string(plot_cur->typeName).rfind("tran", 0), 0u);
    DataVector *time = plot_cur->scale;
    ASSERT_NE(time, nullptr);
    ASSERT_EQ(time->length, 101);
    EXPECT_NEAR(time->realData[100], 1e-3, 1e-15);
    DataVector *v1 = vec_find_name("v(1)", plot_cur);
    ASSERT_NE(v1, nullptr);
    // Most of these samples fall between stored points: index 25 is 2.5e-4, between 1e-4 and 3e-4,
    // and must give 5e-4.
    for (int i = 0; i <= 100; i += 25)
        EXPECT_NEAR(v1->realData[i], 2 * time->realData[i], 1e-12) << i;
    EXPECT_NE(vec_find_name("v(2)", plot_cur), nullptr);
    EXPECT_EQ(errors(), "");

    // The first linearize left its own result current, so the source plot has to be selected
    // again.
    plot_select(old->typeName);
    run(com_linearize, "v(2) nosuch");
    EXPECT_EQ(errors(), "Error: no such vector nosuch\n");
    // The source plot does hold v(1), so null shows both that unnamed vectors are left out and
    // that a new plot became current.
    EXPECT_EQ(vec_find_name("v(1)", plot_cur), nullptr);
}

TEST_F(LinCmdTest, LinearizeRefusals)
{
    Plot *pl = tran_plot();
    // The step is now twice the whole span from start to stop.
    pl->step = 2e-3;
    run(com_linearize, "");
    EXPECT_EQ(errors(), "Error: bad parameters -- start = 0, stop = 0.001, step = 0.002\n");
    pl->step = 1e-5;
    // Start, stop and step are valid here, which leaves the kind of analysis as the reason for
    // refusal.
    Plot *dc = analysis_plot("dc transfer characteristic", "v-sweep", SV_VOLTAGE, {0, 1, 2});
    dc->start = 0;
    dc->stop = 2;
    dc->step = 1;
    run(com_linearize, "");
    EXPECT_EQ(errors(), "Error: plot must be a transient analysis\n");
    // This plot is not a transient either, yet the message is about the scale, so the test for a
    // real scale comes before the one for the analysis.
    Plot *ac = make_plot("ac analysis");
    add_complex(ac, "frequency", {{1, 0}, {2, 0}}, SV_FREQUENCY);
    ac->start = 1;
    ac->stop = 2;
    ac->step = 1;
    run(com_linearize, "");
    EXPECT_EQ(errors(), "Error: non-real time scale for " + std::string(ac->typeName) + "\n");
}

TEST_F(LinCmdTest, DiffPairsAndTolerances)
{
    Plot *a = tran_plot();
    Plot *b = tran_plot();
    run(com_diff, (std::string(a->typeName) + " " + b->typeName).c_str());
    EXPECT_EQ(output(), "");
    vec_find_name("v(1)", b)->realData[2] += 1e-7;  // within vntol
    vec_find_name("v(2)", b)->realData[3] = 1.5;
    add_real(b, "extra", {1}, SV_CURRENT);
    run(com_diff, (std::string(a->typeName) + " " + b->typeName).c_str());
    std::string ta = a->typeName, tb = b->typeName;
    // Vectors without a partner are reported first, then the values that differ. The 1e-7 change
    // in v(1) does not appear.
    EXPECT_EQ(output(), ">>> real vector extra in " + tb + " not in " + ta + ", or of wrong type\n" + ta +
                            ".v(2)[3] = 1.000000e+00    " + tb + ".v(2)[3] = 1.500000e+00\n");
    // A name list narrows the comparison of values but not the report of unpaired vectors: v(2)
    // drops out and extra stays.
    run(com_diff, (ta + " " + tb + " v(1)").c_str());
    EXPECT_EQ(output(), ">>> real vector extra in " + tb + " not in " + ta + ", or of wrong type\n");
    run(com_diff, "");
    EXPECT_EQ(errors(), "Error: plot names not given.\n");
    run(com_diff, (ta + " nosuch").c_str());
    EXPECT_EQ(errors(), "Error: no such plot nosuch\n");
    vtmem_free(&b->title);
    b->title = dup_string("other");
    run(com_diff, (ta + " " + tb + " v(1)").c_str());
    EXPECT_EQ(errors(), "Warning: plots " + ta + " and " + tb + " seem to be from different circuits\n");
    // A bare node name matches its v() form, and case is ignored.
    EXPECT_TRUE(diff_name_equal("1", "V(1)"));
    EXPECT_FALSE(diff_name_equal("v(1)", "v(2)"));
}
