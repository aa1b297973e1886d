// Plot selection, unique type names, the default scale, types and dimensions.
#include "outtest.h"

#include <cstring>

#include "base/cpdefs.h"
#include "base/cpseams.h"

// Checks how plots are named, found and selected, which vector becomes the default scale, and how
// type names and dimension texts are read. The tests work on shared state: make_plot() makes its
// plot current and gives it a numbered type name, while plot_select, com_deftype, com_settype and
// the cp_seams slots read or change plot_cur, the type tables and the vectors. Because of that the
// order of the calls within a test matters, and messages are caught with errors_of around a single
// call.
class PlotMgr : public OutputTest {};

TEST_F(PlotMgr, PrefixMatch)
{
    struct Case { const char *text, *type; int match; };
    // A text without a number matches any plot of that type, but one ending in digits must match
    // the whole number: "tran1" is not a prefix of "tran12" here.
    const Case cases[] = {
        {"", "tran3", 1},      {"tran", "tran12", 1}, {"tran1", "tran12", 0},
        {"tran1", "tran1", 1}, {"ac", "tran1", 0},    {"tran12", "tran1", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plot_prefix_match(c.text, c.type), c.match) << c.text << " " << c.type;
}

TEST_F(PlotMgr, SelectNewAndMissing)
{
    Plot *t1 = make_plot("Transient Analysis");
    Plot *t12 = make_plot("Transient Analysis");
    EXPECT_STREQ(t12->typeName, "tran2");
    plot_select("tran1");
    EXPECT_EQ(plot_cur, t1);
    plot_select("tran");
    EXPECT_EQ(plot_cur, t12);  // the newest transient plot

    // "new" is not looked up but creates an empty plot, puts it at the head of plot_list and makes
    // it current.
    plot_select("new");
    EXPECT_STREQ(plot_cur->title, "Anonymous");
    EXPECT_STREQ(plot_cur->name, "unknown");
    EXPECT_EQ(std::strncmp(plot_cur->typeName, "unknown", 7), 0);
    EXPECT_EQ(plot_list, plot_cur);

    // A failed selection must leave the current plot as it was.
    Plot *before = plot_cur;
    std::string err = errors_of([] { plot_select("ac"); });
    EXPECT_EQ(err, "Error: no such plot named ac\n");
    EXPECT_EQ(plot_cur, before);
}

TEST_F(PlotMgr, PlotTypesByPattern)
{
    struct Case { const char *name; const char *abbrev; };
    // "Transfer Function" and "DC transfer characteristic" share a word but get different
    // abbreviations, and a name that fits no pattern gives a null pointer.
    const Case cases[] = {
        {"Transient Analysis", "tran"}, {"Transfer Function", "tf"}, {"DC transfer characteristic", "dc"},
        {"AC Analysis", "ac"},          {"operating point", "op"},   {"Noise Spectral Density", "noise"},
        {"something else", nullptr},
    };
    for (const Case &c : cases) {
        const char *got = ft_plot_type(c.name);
        if (c.abbrev)
            EXPECT_STREQ(got, c.abbrev) << c.name;
        else
            EXPECT_EQ(got, nullptr) << c.name;
    }
}

TEST_F(PlotMgr, DefaultScaleIsFirstPermanentVector)
{
    Plot *pl = make_plot("Transient Analysis");
    // Allocated without VF_PERMANENT, which is what makes it a temporary.
    DataVector *tmp = vec_alloc("tmp", SV_NOTYPE, VF_REAL, 1);
    tmp->plot = pl;
    vec_new(tmp);
    EXPECT_EQ(pl->scale, nullptr);  // temporaries never become the scale
    DataVector *time = add_real(pl, "time", {0, 1}, SV_TIME);
    add_real(pl, "v(1)", {2, 3});
    EXPECT_EQ(pl->scale, time);
    // `time` is the scale at this point, so freeing it has to move pl->scale on, or the pointer
    // would dangle.
    vec_free(time);
    // The first remaining vector takes over.
    EXPECT_EQ(pl->scale, pl->vectors);
    EXPECT_STREQ(pl->scale->name, "v(1)");
}

TEST_F(PlotMgr, UniqueTypeNameSkipsTakenNumbers)
{
    make_plot("Transient Analysis");            // tran1
    Plot *t2 = make_plot("Transient Analysis");  // tran2
    EXPECT_STREQ(t2->typeName, "tran2");
    plot_num = 1;  // the run command normally advances it; taken names are still skipped
    Plot *t3 = make_plot("Transient Analysis");
    EXPECT_STREQ(t3->typeName, "tran3");
}

TEST_F(PlotMgr, TypeTables)
{
    EXPECT_STREQ(ft_type_name(4), "current");
    EXPECT_STREQ(ft_type_abbrev(1), "S");
    EXPECT_EQ(ft_type_name(128), nullptr);
    EXPECT_EQ(ft_type_index("VOLTAGE"), 3);
    // "none" and an unknown name both give 0, so a caller cannot tell them apart by the index.
    EXPECT_EQ(ft_type_index("none"), 0);
    EXPECT_EQ(ft_type_index("bogus"), 0);
}

TEST_F(PlotMgr, ExpandDims)
{
    Plot *pl = make_plot("Transient Analysis");
    DataVector *x = add_real(pl, "x", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // The last dimension stays together and the others are split: 2 x 2 x 3 gives four rows of
    // three. Row i starts at 3 * i, so x[1][0], the third, holds 6, 7 and 8.
    x->numDims = 3;
    x->dims[0] = 2;
    x->dims[1] = 2;
    x->dims[2] = 3;
    DataVector *rows = vec_expand_dims(x);
    const char *names[] = {"x[0][0]", "x[0][1]", "x[1][0]", "x[1][1]"};
    int i = 0;
    for (DataVector *r = rows; r; r = r->chain, i++) {
        // Stops before names[] is read past its four entries if the chain is too long.
        ASSERT_LT(i, 4);
        EXPECT_STREQ(r->name, names[i]);
        EXPECT_EQ(r->length, 3);
        EXPECT_TRUE(r->flags & VF_PERMANENT);
        EXPECT_DOUBLE_EQ(r->realData[0], 3.0 * i);
        EXPECT_DOUBLE_EQ(r->realData[2], 3.0 * i + 2);
    }
    EXPECT_EQ(i, 4);
}

TEST_F(PlotMgr, DimensionTexts)
{
    struct Case { const char *text; int rc; int count; int d0, d1; };
    // An empty place before the comma counts as a dimension of 0, brackets and commas are both
    // accepted, and refused texts report a count of 0.
    const Case cases[] = {
        {"2,3", 0, 2, 2, 3}, {",3", 0, 2, 0, 3},   {" 3 , 4 ", 0, 2, 3, 4}, {"[2][3]", 0, 2, 2, 3},
        {"5", 0, 1, 5, 0},   {"2,3x", 1, 0, 0, 0}, {"2;3", 1, 0, 0, 0},     {"1,2,3,4,5,6,7,8,9", 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        int32_t dims[MAXDIMS] = {};
        // The start value of -1 shows that the count is written even when parsing fails.
        int count = -1;
        EXPECT_EQ(dims_parse(c.text, dims, &count), c.rc) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
        if (c.count > 0) {
            EXPECT_EQ(dims[0], c.d0) << c.text;
        }
        if (c.count > 1) {
            EXPECT_EQ(dims[1], c.d1) << c.text;
        }
    }
    int32_t d[2] = {3, 4};
    EXPECT_STREQ(dims_to_text(d, 2), "3,4");
    EXPECT_EQ(dims_to_text(d, 0), nullptr);
}

// Builds a word list in the given order; the caller frees it with cp_wlfree.
static WordList *words(std::initializer_list<const char *> list)
{
    WordList *head = nullptr;
    for (const char *w : list)
        head = cp_wlappend(head, cp_wlsingle(w));
    return head;
}

TEST_F(PlotMgr, DeftypeAndSettype)
{
    Plot *pl = make_plot("Transient Analysis");
    DataVector *v = add_real(pl, "q", {1});
    WordList *w = words({"v", "charge", "C"});
    com_deftype(w);
    cp_wlfree(w);
    int charge = ft_type_index("CHARGE");
    // 14 is the first free slot. Defining the name again further down must reuse it, which is why
    // slot 15 stays empty.
    ASSERT_EQ(charge, 14);
    EXPECT_STREQ(ft_type_abbrev(charge), "C");
    w = words({"v", "Charge", "Q"});  // the same name in another case: only the abbreviation changes
    com_deftype(w);
    cp_wlfree(w);
    EXPECT_EQ(ft_type_index("charge"), 14);
    EXPECT_STREQ(ft_type_abbrev(14), "Q");
    EXPECT_EQ(ft_type_name(15), nullptr);

    // The first word is the type and the rest are vectors; q is set although nosuch is reported.
    w = words({"charge", "q", "nosuch"});
    std::string err = errors_of([w] { com_settype(w); });
    cp_wlfree(w);
    EXPECT_EQ(v->type, 14);
    EXPECT_EQ(err, "Error: no such vector nosuch.\n");
    w = words({"Charge", "q"});  // type names are matched exactly here
    err = errors_of([w] { com_settype(w); });
    cp_wlfree(w);
    EXPECT_EQ(err, "Error: no such type as 'Charge'\n");

    // For 'p' the abbreviation comes before the pattern, and the pattern matches regardless of
    // case.
    w = words({"p", "ch", "charging"});
    com_deftype(w);
    cp_wlfree(w);
    EXPECT_STREQ(ft_plot_type("Charging Run"), "ch");
    w = words({"x", "a", "b"});
    err = errors_of([w] { com_deftype(w); });
    cp_wlfree(w);
    EXPECT_EQ(err, "Error: missing 'p' or 'v' argument\n");
}

TEST_F(PlotMgr, FrontEndSeamSlots)
{
    // cp_seams is global, so the saved copy is put back at the end for the tests that follow.
    FrontEndSeams saved = cp_seams;
    out_install_seams();
    EXPECT_EQ(cp_seams.plotSetField(1, "x"), 0);  // the constants plot keeps its texts
    Plot *pl = make_plot("Transient Analysis");
    make_plot("AC Analysis");
    EXPECT_STREQ(cp_seams.plotTypeName(), "ac1");
    cp_seams.plotSelect("tran1");
    EXPECT_EQ(plot_cur, pl);
    // Returns 1 when the field was set, in contrast to the 0 above; field 1 is the title.
    EXPECT_EQ(cp_seams.plotSetField(1, "new title"), 1);
    EXPECT_STREQ(pl->title, "new title");
    EXPECT_EQ(cp_seams.plotHasVar("nosuch"), 0);
    cp_seams = saved;
}
