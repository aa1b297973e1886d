// Vector and plot commands: let and bracket lists, cross, display, destroy, setplot, write and
// load, the refusals, and the number reader with scale letters.
#include "lsttest.h"

#include <cmath>
#include <cstring>

#include "output/veccmds.h"

// Runs the vector and plot commands through their handlers and checks the resulting vectors and
// the exact text they print. SetUp makes a current plot with three real vectors, and the tests
// feed command lines to the handlers with run. The helpers find, values and count read back
// through plot_cur, so they follow whichever plot the last command made current. Errors and normal
// output are captured apart, and reading the errors also empties them, so a check sees just what
// came since the previous one. The scale-letter number reader is tested without the fixture.
class VecCmdTest : public ListingTest {
protected:
    void SetUp() override
    {
        ListingTest::SetUp();
        pl = make_plot("operating point");
        add_real(pl, "a1", {1, 2, 3});
        add_real(pl, "b1", {4, 5});
        add_real(pl, "c1", {7, 8, 9});
    }
    // Takes the first permanent vector whose name matches exactly, case included. Temporaries and
    // vectors that were unlet lack VF_PERMANENT and count as absent.
    DataVector *find(const char *name)
    {
        for (DataVector *v = plot_cur->vectors; v; v = v->next)
            if ((v->flags & VF_PERMANENT) && std::strcmp(v->name, name) == 0)
                return v;
        return nullptr;
    }
    // A missing or complex vector gives an empty list, so a comparison fails cleanly instead of
    // reading a null pointer.
    std::vector<double> values(const char *name)
    {
        DataVector *v = find(name);
        std::vector<double> out;
        for (int i = 0; v && isreal(v) && i < v->length; i++)
            out.push_back(v->realData[i]);
        return out;
    }
    int count(const char *name)
    {
        int n = 0;
        for (DataVector *v = plot_cur->vectors; v; v = v->next)
            n += (v->flags & VF_PERMANENT) && std::strcmp(v->name, name) == 0;
        return n;
    }
    // Stays on the SetUp plot when plot_cur moves on, so tests can still name its vectors from
    // another plot.
    Plot *pl = nullptr;
};

TEST_F(VecCmdTest, LetInEverySpelling)
{
    // The handler takes a word list, so where the blanks fall decides whether the assignment
    // arrives as one, two or three words.
    for (const char *line : {"a = 1", "a=1", "a =1", "a= 1"}) {
        run(com_let, line);
        EXPECT_EQ(values("a"), (std::vector<double>{1})) << line;
    }
    // The product is taken element by element, {1, 2, 3} to {2, 4, 6}, so a also grows from one
    // element to three.
    run(com_let, "a = a1 * 2");
    EXPECT_EQ(values("a"), (std::vector<double>{2, 4, 6}));
    // Assigning again must replace the old vector, not leave a second permanent one of the same
    // name.
    EXPECT_EQ(count("a"), 1);
    EXPECT_EQ(errors(), "");

    for (const char *line : {"x = [ 1 2 3 ]", "x = [1 2 3]", "x=[1 2 3]", "x = [1,2,3]"}) {
        run(com_let, line);
        EXPECT_EQ(values("x"), (std::vector<double>{1, 2, 3})) << line;
    }
    // Elements count from 0: index 1 changes the second value and leaves its neighbours alone.
    run(com_let, "a1[1] = 20");
    EXPECT_EQ(values("a1"), (std::vector<double>{1, 20, 3}));

    run(com_unlet, "a x");
    EXPECT_EQ(find("a"), nullptr);
    EXPECT_EQ(find("x"), nullptr);
}

TEST_F(VecCmdTest, CrossTakesOneElementOfEach)
{
    // The index counts from 0, so 2 picks 3 from a1 and 9 from c1. b1 has just two elements and
    // contributes 0.
    run(com_cross, "x 2 a1 b1 c1");
    EXPECT_EQ(values("x"), (std::vector<double>{3, 0, 9}));
    EXPECT_TRUE(find("x")->flags & VF_PERMANENT);
    // The new vector must not take over as the plot's default scale.
    EXPECT_NE(pl->scale, find("x"));
}

TEST_F(VecCmdTest, EveryRefusal)
{
    int on = 1;
    struct Case {
        void (*handler)(WordList *);
        const char *line;
        const char *message;
    };
    // Each message names the part that was rejected: a[1x] is quoted whole because its index is no
    // number, while nosuch[1] has a good index and fails on the vector name. "all" stands for
    // several vectors here, and let warns about the surplus.
    const Case cases[] = {
        {com_let, "a 1", "Error: bad let syntax\n"},
        {com_let, "all = 1", "Error: bad variable name all\n"},
        {com_let, "x = [1 two 3]", "Error: bad number two\n"},
        {com_let, "@r1 = 1", "Error: bad variable name @r1\n"},
        {com_let, "a[1x] = 1", "Error: bad variable name a[1x]\n"},
        {com_let, "nosuch[1] = 2", "Error: no such vector nosuch\n"},
        {com_let, "x = all", "Warning: extra wildcard values ignored\n"},
        {com_cross, "x abc a1", "Error: bad number abc\n"},
        {com_cross, "x -1 a1", "Error: bad index -1\n"},
        {com_display, "nosuch", "Error: no such vector as nosuch.\n"},
        {com_destroy, "nosuch", "Error: no such plot nosuch\n"},
        {com_destroy, "constants", "Error: can't destroy the constant plot\n"},
    };
    for (const Case &c : cases) {
        run(c.handler, c.line);
        EXPECT_EQ(errors(), c.message) << c.line;
    }
    (void)on;
    cp_vset("filetype", VAR_STRING, "hex");
    std::string path = temp_path("strange");
    run(com_write, (path + " a1").c_str());
    EXPECT_EQ(errors(), "Warning: strange file type hex\n");

    // plot_create does not link the plot into the list, so plot_kill can only complain. The plot
    // still belongs to the test, which frees it itself.
    Plot *loose = plot_create("loose");
    plot_kill(loose);
    EXPECT_EQ(errors(), "Internal Error: kill plot -- not in list\n");
    plot_free_unlinked(loose);
}

TEST_F(VecCmdTest, DisplayListsTheCurrentPlot)
{
    // The optional parts of a line need something to show: the minimum is given with its flag,
    // grid type 3 prints as xlog and plot style 1 as comb. b1 is left alone and prints none of
    // them.
    find("a1")->flags |= VF_MINGIVEN;
    find("a1")->minimum = 0.5;
    find("c1")->gridType = 3;
    find("c1")->plotStyle = 1;
    run(com_display, "");
    EXPECT_EQ(output(), "Here are the vectors currently active:\n\n"
                        "Title: test circuit\n"
                        "Name: " + std::string(pl->typeName) + " (operating point)\nDate: Mon Dec 21 10:00:00  2026\n\n"
                        "    a1                  : voltage, real, 3 long, min = 0.5 [default scale]\n"
                        "    b1                  : voltage, real, 2 long\n"
                        "    c1                  : voltage, real, 3 long, grid = xlog, plot = comb\n");
    // With a vector named, the heading with title, name and date is left out.
    run(com_display, "b1");
    EXPECT_EQ(output(), "    b1                  : voltage, real, 2 long\n");

    // The new plot is empty and becomes current. let without words then lists vectors as display
    // does, and having none is normal output, not an error.
    make_plot("operating point");
    run(com_let, "");
    EXPECT_EQ(output(), "There are no vectors currently active.\n");
    EXPECT_EQ(errors(), "");
}

TEST_F(VecCmdTest, DestroyAndSetplot)
{
    Plot *second = make_plot("transient");
    std::string firstName = pl->typeName, secondName = second->typeName;
    // Without words setplot lists the plots, newest first and the constants last, with the current
    // one marked.
    run(com_setplot, "");
    EXPECT_EQ(output(), "Current " + secondName + "\ttest circuit (transient)\n\t" + firstName +
                            "\ttest circuit (operating point)\n\tconstants\tConstant values (constants)\n");
    run(com_setplot, firstName.c_str());
    EXPECT_EQ(plot_cur, pl);

    run(com_destroy, "");  // the current plot, which is not the list head: its predecessor follows
    EXPECT_EQ(plot_cur, second);
    // "all" spares the constant plot, which stays as the sole list entry and becomes current.
    run(com_destroy, "all");
    EXPECT_EQ(plot_list, &constantplot);
    EXPECT_EQ(plot_list->next, nullptr);
    EXPECT_EQ(plot_cur, &constantplot);
    EXPECT_EQ(errors(), "");
}

TEST_F(VecCmdTest, WriteAndLoadPlots)
{
    // Without words: every vector of the current plot.
    std::string path = temp_path("all");
    run(com_write, path.c_str());
    // This plot is now current, so the write below can name v(1) bare but needs the type name in
    // front of b1.
    Plot *tran = analysis_plot("transient", "time", SV_TIME, {0, 1});
    add_real(tran, "v(1)", {5, 6});
    // Vectors of two plots give two plots in the file; the scale of the second joins it.
    std::string two = temp_path("two");
    run(com_write, (two + " v(1) " + pl->typeName + ".b1").c_str());
    EXPECT_EQ(errors(), "");
    EXPECT_TRUE(pl->written);
    EXPECT_TRUE(tran->written);

    // Clears the plots from memory, so what is found after the load must come from the file.
    run(com_destroy, "all");
    output();
    run(com_load, two.c_str());
    std::string shown = output();
    // The file's plots are added in order; the last one, with b1 and its default scale, is current.
    EXPECT_NE(shown.find("    a1                  : voltage, real, 3 long [default scale]\n"
                         "    b1                  : voltage, real, 2 long\n"),
              std::string::npos)
        << shown;
    int plots = 0;
    for (Plot *p = plot_list; p; p = p->next)
        plots++;
    // Two plots from the file plus the constants.
    EXPECT_EQ(plots, 3);
    // The plot loaded last heads the list, so the file's first plot comes second. Its time vector
    // was not named in the write; it came along as the scale of v(1).
    Plot *first = plot_list->next;
    ASSERT_NE(first->vectors, nullptr);
    EXPECT_STREQ(first->vectors->name, "time");
    ASSERT_NE(first->vectors->next, nullptr);
    EXPECT_STREQ(first->vectors->next->name, "v(1)");

    run(com_destroy, "all");
    run(com_load, path.c_str());
    output();
    EXPECT_EQ(values("a1"), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(values("c1"), (std::vector<double>{7, 8, 9}));

    // appendwrite: even the first plot goes to the end of the file.
    int on = 1;
    cp_vset("appendwrite", VAR_BOOL, &on);
    // The file already holds the full plot, so appending a1 makes two, or three with the
    // constants. Overwriting would give two in all.
    run(com_write, (path + " a1").c_str());
    run(com_destroy, "all");
    run(com_load, path.c_str());
    output();
    plots = 0;
    for (Plot *p = plot_list; p; p = p->next)
        plots++;
    EXPECT_EQ(plots, 3);
    EXPECT_EQ(errors(), "");
}

TEST_F(VecCmdTest, NoiseTable)
{
    Plot *noise = make_plot("Integrated Noise - V^2 or A^2");
    add_real(noise, "inoise_total", {1e-12});
    add_real(noise, "onoise_total", {4e-10});
    // The input figure must land under Input and the output figure, by extra padding, under
    // Output.
    ft_noise_table();
    EXPECT_EQ(output(), "********* Component Noise Contibutions Over the Simulated Frequency Range\n\n"
                        "                            Integrated Noise - V^2 or A^2\n"
                        "Component                      Input           Output\n\n"
                        "inoise_total             :\t1.000000e-12\n"
                        "onoise_total             :\t                4.000000e-10\n"
                        "\n");
}

TEST(ScaledAtof, NumbersOfTheDialogs)
{
    struct Case {
        const char *text;
        int ok;
        double value;
    };
    // Letters after a scale are ignored, so 3.3uF is 3.3e-6, and meg is not taken for m. In 5d_2
    // the d marks the exponent and the underscore is its minus: 5e-2 = 0.05. 1e99 is held to 1e30.
    // A blank ends the number, so "47 ohm" passes where "100ohm" is refused.
    const Case cases[] = {
        {"10k", 1, 1e4},       {"1.5meg", 1, 1.5e6}, {"3.3uF", 1, 3.3e-6}, {"2e-3", 1, 2e-3},
        {"2E+3", 1, 2e3},      {"5d_2", 1, 0.05},    {"-4.7n", 1, -4.7e-9}, {"", 1, 0},
        {"-", 1, 0},           {"1-23", 1, 0},       {"100ohm", 0, 0},    {"47 ohm", 1, 47},
        {"1*2", 0, 0},         {"+5", 0, 0},         {"k", 0, 0},         {"1e5x", 0, 0},
        {"1e99", 1, 1e30},     {"12345678901234", 1, 12345678901234.0},   {"1k\xb5", 0, 0},
    };
    for (const Case &c : cases) {
        // No case expects -99, so an accepted text that leaves the value unset is caught.
        double value = -99;
        EXPECT_EQ(ft_scaled_atof(c.text, &value), c.ok) << c.text;
        if (c.ok) {
            // The tolerance is relative, 1e-8 for 1e4 for example, and shrinks to an exact match
            // when 0 is expected.
            EXPECT_NEAR(value, c.value, std::fabs(c.value) * 1e-12) << c.text;
        }
    }
}
