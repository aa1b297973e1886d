// The simulator glue: options handed to the options job, device and model parameters by name,
// the special task of analysis commands, and completion words from deck lines.
#include "cptest.h"

#include <cstring>

#include "frontend/ifsim.h"
#include "kernel/cktdefs.h"

namespace {

class Glue : public FrontEnd {
protected:
    void load_divider()
    {
        load(divider_deck);
        take_output();
        take_errors();
    }
};

TEST_F(Glue, OptionsReachTheCurrentOptionsJob)
{
    int32_t zero = 0;
    double real = 12.7;
    EXPECT_EQ(if_option(nullptr, "itl1", VAR_NUMBER, &zero), 1);
    EXPECT_EQ(take_errors(), "Simulation parameter \"itl1\" can't be set until\na circuit has been loaded.\n");

    load_divider();
    Task *task = ft_curckt->currentTask;
    ASSERT_TRUE(task);
    EXPECT_EQ(if_option(ft_curckt->ckt, "itl1", VAR_REAL, &real), 1);
    EXPECT_EQ(task->dcMaxIter, 12);  // truncated toward zero
    EXPECT_EQ(if_option(ft_curckt->ckt, "noopiter", VAR_NUMBER, &zero), 1);  // a flag is always set
    EXPECT_EQ(take_errors(), "");

    EXPECT_EQ(if_option(ft_curckt->ckt, "itl1", VAR_STRING, "many"), 0);
    EXPECT_EQ(take_errors(), "Error: bad type given for option itl1 --\n"
                             "\ttype given was string, type expected was integer.\n");
    EXPECT_EQ(if_option(ft_curckt->ckt, "gmin", VAR_BOOL, nullptr), 0);
    EXPECT_EQ(take_errors(), "Error: bad type given for option gmin --\n"
                             "\ttype given was boolean, type expected was real.\n"
                             "\t(Note that you must use an = to separate option name and value.)\n");

    struct Case { const char *name; int result; const char *message; };
    const Case cases[] = {
        {"itl5", 1, "Warning: option itl5 is currently unsupported.\n"},
        {"limpts", 1, "Warning: option limpts is obsolete.\n"},
        {"node", 0, ""},
        {"nosuchoption", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(if_option(ft_curckt->ckt, c.name, VAR_NUMBER, &zero), c.result);
        EXPECT_EQ(take_errors(), c.message);
    }
    // "set" reaches the same path through the variables
    cp_evloop("set itl1 = 40");
    EXPECT_EQ(task->dcMaxIter, 40);
}

TEST_F(Glue, AnalysisCommandsUseASpecialTaskThatKeepsOptions)
{
    load_divider();
    Task *deckTask = ft_curckt->defaultTask;
    int32_t limit = 77;
    if_option(ft_curckt->ckt, "itl1", VAR_NUMBER, &limit);
    cp_evloop("op");
    Task *first = ft_curckt->specialTask;
    ASSERT_TRUE(first);
    EXPECT_NE(first, deckTask);
    EXPECT_EQ(ft_curckt->currentTask, first);
    EXPECT_EQ(first->dcMaxIter, 77);  // options set so far carry over
    cp_evloop("dc v1 0 1 1");
    EXPECT_NE(ft_curckt->specialTask, first);
    EXPECT_EQ(ft_curckt->specialTask->dcMaxIter, 77);
    cp_evloop("run");
    EXPECT_EQ(ft_curckt->currentTask, deckTask);  // run goes back to the deck's own analyses
    EXPECT_EQ(take_errors(), "");
    cp_evloop("dc v1 0 1 nonsense");
    EXPECT_NE(take_errors().find("Warning: "), std::string::npos);  // the card's error text
}

TEST_F(Glue, DeviceParametersByName)
{
    load_divider();
    cp_evloop("op");  // currents and powers are asked of a solved circuit
    char *name = dup_string("r1");
    Variable *all = if_devparmvars(ft_curckt->ckt, &name, "all", 0);
    ASSERT_TRUE(all);
    // askable rows, last table row first
    Variable *last = all;
    while (last->next)
        last = last->next;
    EXPECT_STREQ(last->name, "Resistance");
    EXPECT_DOUBLE_EQ(last->value.real, 1000.0);
    cp_freevars(all);

    Variable *r = if_devparmvars(ft_curckt->ckt, &name, "resistance", 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, VAR_REAL);
    cp_freevars(r);
    EXPECT_EQ(if_devparmvars(ft_curckt->ckt, &name, "nosuch", 0), nullptr);
    EXPECT_EQ(take_errors(), "Error: no such parameter nosuch.\n");
    // the names are interned now: the circuit's tables own them

    char *missing = dup_string("rz");
    EXPECT_EQ(if_devparmvars(ft_curckt->ckt, &missing, "all", 0), nullptr);
    EXPECT_EQ(take_errors(), "Error: no such device or model name rz\n");

    // alter's path: @dev[param] split, then set
    char *target = dup_string("@r2[resistance]");
    Variable value = {};
    value.type = VAR_REAL;
    value.value.real = 3000.0;
    EXPECT_EQ(if_setparam(ft_curckt->ckt, &target, nullptr, &value, 0), 0);
    EXPECT_STREQ(target, "r2");
    cp_evloop("op");
    cp_evloop("echo $&v(2)");
    EXPECT_EQ(take_output(), "0\n");  // v1 is 0 V in this deck
    cp_evloop("dc v1 4 8 4");
    cp_evloop("echo $&v(2)");
    EXPECT_EQ(take_output(), "3 6\n");  // over 1k and the altered 3k
    char *noDefault = dup_string("r2");
    EXPECT_NE(if_setparam(ft_curckt->ckt, &noDefault, "nosuch", &value, 0), 0);
    EXPECT_EQ(take_errors(), "Error: no such parameter nosuch.\n");
}

TEST_F(Glue, SplitAndParameterRows)
{
    char *name = dup_string("@q1[vbe");
    char *param = nullptr;
    if_splitdevparm(&name, &param);
    EXPECT_STREQ(name, "q1");
    EXPECT_STREQ(param, "vbe");  // a missing "]" runs to the end
    vtmem_free(&name);
    vtmem_free(&param);

    ParmRow row = {"text", 1, PV_STRING | PV_ASK, "A text"};
    char device[] = "kept by the device";
    ParmValue value = {};
    value.sValue = device;
    Variable *v = parmtovar(&value, &row);
    ASSERT_TRUE(v);
    EXPECT_NE(v->value.string, device);  // the variable owns a copy
    EXPECT_STREQ(v->value.string, device);
    EXPECT_STREQ(v->name, "A text");
    cp_freevars(v);

    double data[] = {1.0, 2.0, 3.0};
    ParmRow vectorRow = {"vec", 2, PV_VECTOR | PV_REAL | PV_ASK, "Values"};
    value = {};
    value.v.numValue = 3;
    value.v.vec.rVec = data;
    Variable *list = parmtovar(&value, &vectorRow);
    ASSERT_TRUE(list && list->type == VAR_LIST);
    EXPECT_DOUBLE_EQ(list->value.list->value.real, 3.0);  // last element first
    cp_freevars(list);
}

TEST_F(Glue, CardKeywords)
{
    if_addcardkwords("  q1 c b e s qmod");
    if_addcardkwords("* comment n1 n2");
    if_addcardkwords(".model qmod npn");
    WordList *devices = cp_kwtolist(cp_kwroots[KW_DEVICES]);
    WordList *nodes = cp_kwtolist(cp_kwroots[KW_NODES]);
    auto has = [](WordList *list, const char *word) {
        for (; list; list = list->next)
            if (list->word && std::strcmp(list->word, word) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(has(devices, "q1"));
    EXPECT_TRUE(has(nodes, "c") && has(nodes, "b") && has(nodes, "e"));
    EXPECT_FALSE(has(nodes, "s"));  // the optional substrate node is not entered
    EXPECT_FALSE(has(nodes, "n1"));
    cp_wlfree(devices);
    cp_wlfree(nodes);
}

}  // namespace
