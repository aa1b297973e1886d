// The debug list: stop conditions as parsed and listed, traces, saves and iplots with their
// numbers, deletion, and the breakpoint test after each point.
#include "cptest.h"

namespace {

class Debugs : public FrontEnd {};

struct StopCase {
    const char *line;
    const char *status;  // what status lists afterwards; empty when nothing was added
    const char *errors;
};

const StopCase stopCases[] = {
    {"stop after 10 when v(1) > 2", "stop after 10 when v(1) > 2", ""},
    {"stop when v(out) > = 1", "stop when v(out) >= 1", ""},
    {"stop when 3 le v(2)", "stop when 3 <= v(2)", ""},
    {"stop when a <> b", "stop when a <> b", ""},
    {"stop after 1x", "", "Syntax error.\n"},
    {"stop after 5 when v(1) ~ 2", "", "Syntax error.\n"},
    {"stop when v(1) >", "", "Syntax error.\n"},
    {"stop when v(1) > =", "", "Syntax error.\n"},
    {"stop sometime", "", "Syntax error.\n"},
};

TEST_F(Debugs, StopConditions)
{
    for (const StopCase &c : stopCases) {
        SCOPED_TRACE(c.line);
        int before = debugnumber;
        cp_evloop(c.line);
        EXPECT_EQ(take_errors(), c.errors);
        cp_evloop("status");
        std::string expected = c.status[0] ? std::to_string(before) + std::string(4 - std::to_string(before).size(), ' ') + " " + c.status + "\n" : "";
        EXPECT_EQ(take_output(), expected);
        EXPECT_EQ(debugnumber, before + (c.status[0] ? 1 : 0));
        cp_evloop("delete all");
    }
}

TEST_F(Debugs, NumbersStatusAndDelete)
{
    int n = debugnumber;
    cp_evloop("iplot a b c");     // three numbers; the last word's record first
    cp_evloop("save out1 out1");  // a second identical save is dropped
    cp_evloop("save out1");
    cp_evloop("trace all");
    cp_evloop("save all");
    cp_evloop("status");
    auto num = [](int k) {
        std::string s = std::to_string(k);
        return s + std::string(4 - s.size(), ' ');
    };
    EXPECT_EQ(take_output(), num(n + 2) + " iplot c b a\n" + num(n + 3) + " save out1\n" + num(n + 4) +
                                 " trace all\n" + num(n + 5) + " save all\n");
    EXPECT_EQ(ft_issaved("out1"), 1);
    EXPECT_EQ(ft_issaved("v(9)"), 1);  // save all covers every name
    char **names = nullptr;
    ASSERT_EQ(ft_getsaves(&names), 2);
    EXPECT_STREQ(names[0], "out1");
    EXPECT_STREQ(names[1], "all");
    for (int i = 0; i < 2; i++)
        vtmem_free(&names[i]);
    vtmem_free(&names);

    cp_evloop("delete x7 999");
    EXPECT_EQ(take_errors(), "Error: x7 isn't a number.\n");
    cp_evloop(("delete " + std::to_string(n + 3)).c_str());
    cp_evloop("status");
    EXPECT_EQ(take_output(), num(n + 2) + " iplot c b a\n" + num(n + 4) + " trace all\n" + num(n + 5) +
                                 " save all\n");
    cp_evloop("delete all");
    cp_evloop("delete 1");
    EXPECT_EQ(take_errors(), "Error: no debugs in effect\n");
    EXPECT_EQ(ft_issaved("out1"), 0);
}

// Saves and traces of many names: a name already listed for its kind, by an earlier command or
// earlier on the same line, is dropped without a number; a trace of a saved name is kept.
TEST_F(Debugs, RepeatedNamesAreDroppedAmongMany)
{
    std::string line = "save", again = "save";
    std::vector<std::string> want;
    for (int k = 0; k < 90; k++) {  // a line holds at most 511 characters
        std::string name = "n" + std::to_string(k % 60);
        line += " " + name;
        if (k < 60)
            want.push_back(name);
    }
    for (int k = 50; k < 70; k++) {
        again += " n" + std::to_string(k);
        if (k >= 60)
            want.push_back("n" + std::to_string(k));
    }
    again += " all all n3";
    want.push_back("all");
    int n = debugnumber;
    cp_evloop(line.c_str());
    cp_evloop(again.c_str());
    cp_evloop("save all n5");
    cp_evloop("trace n1 n1 all");
    EXPECT_EQ(debugnumber, n + int(want.size()) + 2);
    char **names = nullptr;
    ASSERT_EQ(ft_getsaves(&names), int(want.size()));
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(names[i], want[i]) << i;
        vtmem_free(&names[i]);
    }
    vtmem_free(&names);
    cp_evloop("delete all");
}

TEST_F(Debugs, BreakpointTestAtEachPoint)
{
    load(divider_deck);
    run({"dc v1 0 4 1"});  // a plot with v(2) = 0 .. 2
    take_output();
    take_errors();
    Plot *plot = plot_cur;
    ASSERT_TRUE(plot);

    cp_evloop("stop after 3 when v(2) > 1.5");
    EXPECT_EQ(ft_bpcheck(plot, 4), 1);  // v(2) > 1.5 holds, but only point 3 counts
    EXPECT_EQ(ft_bpcheck(plot, 3), 0);
    take_errors();
    cp_evloop("delete all");
    cp_evloop("stop when v(2) >= 2");
    ft_bpstop = 0;
    EXPECT_EQ(ft_bpcheck(plot, 5), 0);
    EXPECT_EQ(ft_bpstop, 1);
    EXPECT_NE(take_errors().find(": condition met: stop when v(2) >= 2\n"), std::string::npos);
    cp_evloop("delete all");
    cp_evloop("stop when nosuch > 1");
    EXPECT_EQ(ft_bpcheck(plot, 5), 1);
    EXPECT_EQ(take_errors(), "Error: nosuch: no such vector.\nError: nosuch: no such node\n");
    cp_evloop("delete all");
    cp_evloop("trace v(2)");
    EXPECT_EQ(ft_bpcheck(plot, 1), 1);  // traces never stop a run

    ft_steps_left = ft_steps_total = 3;
    EXPECT_EQ(ft_bpcheck(plot, 1), 1);
    EXPECT_EQ(ft_bpcheck(plot, 2), 1);
    EXPECT_EQ(ft_bpcheck(plot, 3), 0);
    EXPECT_EQ(take_errors(), "Stopped after 3 steps.\n");
    ft_steps_left = ft_steps_total = 1;
    EXPECT_EQ(ft_bpcheck(plot, 1), 0);
    EXPECT_EQ(take_errors(), "");  // one step stops without a message
}

// Points tested while the list holds no stop do not keep a stop added later, between tests or
// behind many saves, from being tested.
TEST_F(Debugs, BreakpointAddedAfterPointsWithoutOne)
{
    load(divider_deck);
    run({"dc v1 0 4 1"});
    take_output();
    take_errors();
    Plot *plot = plot_cur;
    ASSERT_TRUE(plot);

    EXPECT_EQ(ft_bpcheck(plot, 1), 1);
    cp_evloop("save n1 n2 n3 n4 n5");
    EXPECT_EQ(ft_bpcheck(plot, 2), 1);
    EXPECT_EQ(ft_bpcheck(plot, 3), 1);
    cp_evloop("stop after 4");
    EXPECT_EQ(ft_bpcheck(plot, 4), 0);
    take_errors();
    cp_evloop("delete all");
    EXPECT_EQ(ft_bpcheck(plot, 4), 1);
    cp_evloop("iplot v(2)");
    EXPECT_EQ(ft_bpcheck(plot, 5), 1);
    cp_evloop("stop when v(2) >= 2");
    ft_bpstop = 0;
    EXPECT_EQ(ft_bpcheck(plot, 6), 0);
    EXPECT_EQ(ft_bpstop, 1);
    take_errors();
    cp_evloop("delete all");
}

}  // namespace
