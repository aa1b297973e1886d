// Vector lookup: plot selectors, "all", the case and parenthesised forms, chains and copies.
#include "outtest.h"

#include <cstring>

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "output/rawfile.h"
#include "output/veccmds.h"

class VecGet : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        tran1 = make_plot("transient analysis");
        add_real(tran1, "time", {0, 1}, SV_TIME);
        add_real(tran1, "V(2)", {1, 2});
        add_real(tran1, "out", {3, 4});
        add_real(tran1, "vdd#branch", {5, 6}, SV_CURRENT);
        tran2 = make_plot("transient analysis");
        add_real(tran2, "time", {0, 1, 2}, SV_TIME);
        add_real(tran2, "V(2)", {7, 8, 9});
        ac1 = make_plot("ac analysis");
        add_real(ac1, "frequency", {1}, SV_FREQUENCY);
    }
    // Each name finds the vector of that name in the first transient plot, or nothing.
    struct Found { const char *name; const char *found; };
    void expect_found(std::initializer_list<Found> cases)
    {
        for (const Found &c : cases) {
            DataVector *v = vec_get(c.name);
            if (!c.found) {
                EXPECT_EQ(v, nullptr) << c.name;
                continue;
            }
            ASSERT_NE(v, nullptr) << c.name;
            EXPECT_STREQ(v->name, c.found) << c.name;
            EXPECT_EQ(v->plot, tran1) << c.name;
        }
    }
    Plot *tran1 = nullptr, *tran2 = nullptr, *ac1 = nullptr;
};

TEST_F(VecGet, TypeNamesAndSelectors)
{
    EXPECT_STREQ(tran1->typeName, "tran1");
    EXPECT_STREQ(tran2->typeName, "tran2");
    EXPECT_STREQ(ac1->typeName, "ac2");  // one counter for every abbreviation
    EXPECT_EQ(plot_cur, ac1);

    DataVector *v = vec_get("tran1.v(2)");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->plot, tran1);
    // "tran" selects the first plot in list order whose type name starts with it: the newest.
    v = vec_get("tran.v(2)");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->plot, tran2);
    // A selector that matches no plot leaves the whole name for the current plot.
    EXPECT_EQ(vec_get("nosuch.v(2)"), nullptr);
}

TEST_F(VecGet, NameForms)
{
    plot_select("tran1");
    expect_found({
        {"out", "out"},   {"OUT", "out"},   {"v(out)", "out"},        {"V(OUT)", "out"},
        {"v(2)", "V(2)"}, {"2", "V(2)"},    {"i(vdd)", "vdd#branch"}, {"I(vdd)", nullptr},
        {"time", "time"}, {"nothing", nullptr},
    });
}

// A vector alias may have the name of the node it stands for: out for v(out), and v(out) itself
// still finds the node.
TEST_F(VecGet, AliasNamedLikeItsNode)
{
    plot_select("tran1");
    OutputHooks saved = g_output_hooks;
    g_output_hooks.valiasValue = [](const char *name) -> const char * {
        if (std::strcmp(name, "out") == 0)
            return "v(out)";
        if (std::strcmp(name, "lost") == 0)
            return "v(nosuch)";
        return name;
    };
    expect_found({{"out", "out"}, {"v(out)", "out"}, {"OUT", "out"}, {"lost", nullptr}});
    g_output_hooks = saved;
}

TEST_F(VecGet, AllPlotsSortedAndWildcardMiss)
{
    DataVector *v = vec_get("all.v(2)");
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->chain, nullptr);
    EXPECT_EQ(v->plot, tran1);
    EXPECT_EQ(v->chain->plot, tran2);
    EXPECT_EQ(v->chain->chain, nullptr);
    vec_gc();

    std::string err = errors_of([] { EXPECT_EQ(vec_get("all.x"), nullptr); });
    EXPECT_EQ(err, "Error: plot wildcard (name x) matches nothing\n");
}

TEST_F(VecGet, ChainedVectorIsHandedOutAsCopy)
{
    plot_select("tran1");
    DataVector *all = vec_get("all");
    ASSERT_NE(all, nullptr);
    int count = 0;
    for (DataVector *v = all; v; v = v->chain)
        count++;
    EXPECT_EQ(count, 4);
    // The first vector of the chain has its chain link set: a second lookup gets a copy.
    DataVector *first = nullptr;
    for (DataVector *v = all; v; v = v->chain)
        if (std::strcmp(v->name, "out") == 0)
            first = v;
    ASSERT_NE(first, nullptr);
    DataVector *again = vec_get("out");
    ASSERT_NE(again, nullptr);
    if (first->chain) {
        EXPECT_NE(again, first);
        EXPECT_FALSE(again->flags & VF_PERMANENT);
        EXPECT_DOUBLE_EQ(again->realData[1], 4.0);
    } else {
        EXPECT_EQ(again, first);
    }
    // The collector frees the temporaries and clears the chains; the permanent ones stay.
    vec_gc();
    for (DataVector *v = tran1->vectors; v; v = v->next) {
        EXPECT_TRUE(v->flags & VF_PERMANENT);
        EXPECT_EQ(v->chain, nullptr);
    }
    EXPECT_EQ(vec_get("out"), vec_find_name("out", tran1));
}

TEST_F(VecGet, ConstantsPlotAndAtParameters)
{
    DataVector *pi = vec_alloc("pi", SV_NOTYPE, VF_REAL | VF_PERMANENT, 1);
    pi->realData[0] = 3.14159;
    pi->plot = &constantplot;
    vec_new(pi);
    EXPECT_EQ(vec_get("pi"), pi);

    // Without the device-parameter hook an "@" name finds nothing; without the simulator it says so.
    EXPECT_EQ(vec_get("@r1[resistance]"), nullptr);
    g_if_devparmvars = [](SimCircuit *, char **device, const char *param, int) -> Variable * {
        if (std::strcmp(*device, "r1") || !param || std::strcmp(param, "resistance"))
            return nullptr;
        auto *v = static_cast<Variable *>(vtmem_calloc(1, sizeof(Variable)));
        v->type = VAR_REAL;
        v->name = dup_string(param);
        v->value.real = 1500.0;
        return v;
    };
    DataVector *r = vec_get("@r1[resistance]");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "r1");
    EXPECT_EQ(r->length, 1);
    EXPECT_TRUE(isreal(r));
    EXPECT_FALSE(r->flags & VF_PERMANENT);
    EXPECT_EQ(r->plot, plot_cur);
    EXPECT_DOUBLE_EQ(r->realData[0], 1500.0);
    EXPECT_EQ(vec_get("@r1[tc1]"), nullptr);
    g_if_devparmvars = nullptr;
    g_output_hooks.noSimulator = [] { return 1; };
    std::string err = errors_of([] { EXPECT_EQ(vec_get("@r1[resistance]"), nullptr); });
    EXPECT_EQ(err, "Error: circuit parameters only available with spice\n");
}

TEST(VecNames, NumericCompareAndSort)
{
    struct Case { const char *a, *b; int sign; };
    const Case cases[] = {
        {"v(2)", "v(10)", -1}, {"v(10)", "v(2)", 1}, {"v(02)", "v(2)", 0},
        {"a", "b", -1},        {"tran2", "tran12", -1}, {"x", "x1", -1},
    };
    for (const Case &c : cases) {
        int r = name_compare_numeric(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
}

TEST_F(VecGet, UnletSameAndBaseName)
{
    plot_select("tran1");
    DataVector *out = vec_find_name("out", tran1);
    ASSERT_NE(out, nullptr);
    vec_unlet("OUT");
    EXPECT_FALSE(out->flags & VF_PERMANENT);
    EXPECT_EQ(vec_get("out"), nullptr);  // only permanent vectors are found by name
    vec_gc();
    for (DataVector *v = tran1->vectors; v; v = v->next)
        EXPECT_STRNE(v->name, "out");

    DataVector *a = vec_alloc(" tran1.V(2) ", SV_VOLTAGE, VF_REAL, 0);
    a->plot = tran1;
    char *base = vec_base_name(a);
    EXPECT_STREQ(base, "v(2)");
    vtmem_free(&base);
    EXPECT_EQ(vec_same(a, vec_find_name("V(2)", tran1)), 1);
    EXPECT_EQ(vec_same(a, vec_find_name("V(2)", tran2)), 0);
    vtmem_free(&a->name);
    vtmem_free(&a);
}

// What a lookup of one name must answer: the first permanent vector of the list with that name
// but for case, else the first named v(name).
static DataVector *walked(Plot *plot, const char *name)
{
    std::string vname = std::string("v(") + name + ")";
    for (const std::string &n : {std::string(name), vname})
        for (DataVector *v = plot->vectors; v; v = v->next)
            if ((v->flags & VF_PERMANENT) && equal_nocase(v->name, n.c_str()))
                return v;
    return nullptr;
}

// The plot's names follow every change of its list: vectors added, unlet, renamed, freed,
// the scale moved to the front by a rawfile, plots destroyed and made again.
TEST_F(VecGet, LookupsFollowEveryChangeOfThePlot)
{
    const char *names[] = {"out", "OUT", "v(out)", "x", "X", "time", "Time", "w", "v(2)", "2", "gone"};
    auto expect_as_walked = [&](Plot *plot, const char *step) {
        vec_gc();  // no chains: a lookup hands out the vector itself
        for (const char *name : names)
            EXPECT_EQ(vec_find_name(name, plot), walked(plot, name)) << step << ": " << name;
    };
    expect_as_walked(tran1, "at first");

    DataVector *newerOut = add_real(tran1, "Out", {9, 9});
    expect_as_walked(tran1, "a newer vector of a name");
    EXPECT_EQ(vec_find_name("out", tran1), newerOut);
    plot_select("tran1");
    vec_unlet("out");
    expect_as_walked(tran1, "the newer one unlet");
    EXPECT_STREQ(vec_find_name("out", tran1)->name, "out");

    // A renamed vector keeps its place in the list: among the vectors of its new name too.
    DataVector *newerX = add_real(tran1, "x", {1, 1});
    DataVector *oldTime = vec_find_name("time", tran1);
    vec_rename(oldTime, "X");
    vec_rename(vec_find_name("V(2)", tran1), "w");
    expect_as_walked(tran1, "renamed");
    EXPECT_EQ(vec_find_name("x", tran1), newerX);
    vec_free(newerX);
    expect_as_walked(tran1, "the newer of a name freed");
    EXPECT_EQ(vec_find_name("x", tran1), oldTime);
    vec_rename(oldTime, "time");
    DataVector *late = add_real(tran1, "late", {2, 2});
    vec_rename(late, "out");
    expect_as_walked(tran1, "the newest renamed");
    EXPECT_EQ(vec_find_name("out", tran1), late);
    vec_free(late);

    // A rawfile puts the default scale first, ahead of a newer vector of its name.
    DataVector *scale = tran2->scale;
    ASSERT_STREQ(scale->name, "time");
    add_real(tran2, "TIME", {5, 6, 7});
    expect_as_walked(tran2, "a second time");
    ASSERT_EQ(rawfile_write(temp_path("names").c_str(), tran2, 0, 0), 0);
    expect_as_walked(tran2, "written");
    EXPECT_EQ(vec_find_name("time", tran2), scale);

    // Expressions rename their temporaries in the plot; the collector frees them.
    plot_select("tran1");
    DataVector *sum = vec_get("out");
    ASSERT_NE(sum, nullptr);
    DataVector *temp = vec_copy(sum);
    vec_new(temp);
    vec_rename(temp, "x");
    temp->flags |= VF_PERMANENT;
    expect_as_walked(tran1, "a temporary renamed and kept");
    EXPECT_EQ(vec_find_name("x", tran1), temp);

    plot_kill(tran2);
    tran2 = make_plot("transient analysis");
    add_real(tran2, "time", {0});
    add_real(tran2, "w", {1});
    expect_as_walked(tran2, "destroyed and made again");
    expect_as_walked(tran1, "another plot destroyed");
    vec_free(vec_find_name("out", tran1));
    vec_free(vec_find_name("w", tran1));
    expect_as_walked(tran1, "the last of names freed");
}
