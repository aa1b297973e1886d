// The options record: the 80 keywords, what setting each one does, the refusals and messages, and
// the statistics read back through the same table.
#include <gtest/gtest.h>

#include <cstring>

#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "cktfake.h"
#include "events/evtdefs.h"
#include "kernel/cktext.h"

namespace {

// Holds two tasks made the same way: task receives the settings and fresh stays as created, so
// comparing them shows exactly what an option changed. The helpers look a keyword up in the option
// table and pass its id to setAnalysisParm, which exercises the table and the setter together.
struct OptionsTest : ::testing::Test {
    FakeTypes types;
    SimCircuit *ckt = nullptr;
    Task *task = nullptr;
    Task *fresh = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(CKTinit(&ckt), OK);
        ASSERT_EQ(newTask(ckt, &task, uid("t")), OK);
        ASSERT_EQ(newTask(ckt, &fresh, uid("t")), OK);
    }
    // deleteTask takes the circuit, so both tasks go before it does.
    void TearDown() override
    {
        deleteTask(ckt, task);
        deleteTask(ckt, fresh);
        deleteCircuit(ckt);
    }

    // Exact, case-sensitive search that returns null when the keyword is not in the table.
    static const ParmRow *row(const char *keyword)
    {
        for (int i = 0; i < ckt_an_options.parmCount; i++)
            if (strcmp(ckt_an_options.parms[i].keyword, keyword) == 0)
                return &ckt_an_options.parms[i];
        return nullptr;
    }
    // A keyword missing from the table fails the test and returns E_BADPARM instead of following a
    // null row. The return code of the setter is passed back unchanged for the caller to check.
    ErrorCode set(const char *keyword, ParmValue value)
    {
        const ParmRow *r = row(keyword);
        EXPECT_NE(r, nullptr) << keyword;
        return r ? setAnalysisParm(ckt, &task->head, r->id, &value) : E_BADPARM;
    }
    // Zeroes the whole value and then fills only the real member. The caller must choose the
    // helper that matches what the option reads, since nothing here checks the type in the row.
    ErrorCode setReal(const char *keyword, double v)
    {
        ParmValue value = {};
        value.rValue = v;
        return set(keyword, value);
    }
    ErrorCode setInt(const char *keyword, int v)
    {
        ParmValue value = {};
        value.iValue = v;
        return set(keyword, value);
    }
    // The cast is needed because sValue is not const. A null text is passed on as it is, which the
    // method test relies on.
    ErrorCode setText(const char *keyword, const char *v)
    {
        ParmValue value = {};
        value.sValue = (char *)v;
        return set(keyword, value);
    }
    // Compares every byte of the task, including any padding, so even one stray write shows. A
    // test that expects a change must first put that field back from fresh.
    bool unchanged() const { return memcmp(task, fresh, sizeof(Task)) == 0; }
};

// The id is separate from the position in the table: noopiter comes first, while acct has id 0.
// Ids, type words and descriptions are compared literally, down to the trailing space in the
// iscale text, so any edit to a listed row must be made here as well.
TEST_F(OptionsTest, TableHoldsTheEightyKeywords)
{
    ASSERT_EQ(ckt_an_options.parmCount, 80);
    EXPECT_STREQ(ckt_an_options.parms[0].keyword, "noopiter");
    EXPECT_STREQ(ckt_an_options.parms[79].keyword, "ole");
    struct Case {
        const char *keyword;
        int id;
        uint32_t type;
        const char *description;
    } const cases[] = {
        {"gmin", 1, 0x2004, "Minimum conductance"},
        {"tnom", 9, 0x3004, "Nominal temperature"},
        {"itl3", 12, 0x2, "Lower transient iteration limit"},
        {"srcsteps", 36, 0x2002, "number of source steps"},
        {"acct", 0, 0x1, "Print accounting"},
        {"method", 42, 0x2020, "Integration method"},
        {"totiter", 21, 0x1002, "Total iterations"},
        {"time", 26, 0x1004, "Total Analysis Time"},
        {"iscale", 45, 0x2004, "Default view scale for Current "},
        {"badmos3", 54, 0x2001, "use old mos3 model (discontinuous with respect to kappa)"},
        {"minstep", 56, 0x2004, "Minumum tran step time"},
        {"cml", 68, 0x2020, "String of DLL's to be loaded, delimited by '+'"},
    };
    // The assertion on the row stops the test before a missing keyword could be dereferenced.
    for (const Case &c : cases) {
        const ParmRow *r = row(c.keyword);
        ASSERT_NE(r, nullptr) << c.keyword;
        EXPECT_EQ(r->id, c.id) << c.keyword;
        EXPECT_EQ(r->type, c.type) << c.keyword;
        EXPECT_STREQ(r->description, c.description) << c.keyword;
    }
    EXPECT_STREQ(ckt_an_options.name, "options");
    EXPECT_STREQ(ckt_an_options.description, "Task option selection");
    EXPECT_EQ(ckt_an_options.jobSize, 0);
}

// Values are stored as given, even a negative minbreak, except for the two temperatures. Those are
// given in Celsius and kept in Kelvin: tnom 27 becomes 27 + 273.15 = 300.15, and temp -40 becomes
// 233.15.
TEST_F(OptionsTest, RealOptionsStoreInTheTask)
{
    struct Case {
        const char *keyword;
        double value;
        // A pointer to member lets one loop check a different field for each row.
        double Task::*field;
        double stored;
    } const cases[] = {
        {"gmin", 1e-9, &Task::gmin, 1e-9},
        {"reltol", 1e-4, &Task::reltol, 1e-4},
        {"abstol", 1e-15, &Task::abstol, 1e-15},
        {"vntol", 1e-3, &Task::voltTol, 1e-3},
        {"trtol", 3, &Task::trtol, 3},
        {"chgtol", 1e-16, &Task::chgtol, 1e-16},
        {"pivtol", 1e-20, &Task::pivotAbsTol, 1e-20},
        {"pivrel", 1e-2, &Task::pivotRelTol, 1e-2},
        {"tnom", 27, &Task::nominalTemp, 300.15},
        {"temp", -40, &Task::temperature, 233.15},
        {"defl", 2e-6, &Task::defaultMosL, 2e-6},
        {"defw", 3e-6, &Task::defaultMosW, 3e-6},
        {"defad", 1e-12, &Task::defaultMosAD, 1e-12},
        {"defas", 1e-10, &Task::defaultMosAS, 1e-10},
        {"minbreak", -1, &Task::minBreak, -1},
        {"iscale", 0.01, &Task::iscale, 0.01},
        {"vscale", 5, &Task::vscale, 5},
        {"logscale", 60, &Task::logscale, 60},
        {"lone", 5, &Task::lone, 5},
        {"lzero", 0.1, &Task::lzero, 0.1},
        {"lthresh", 2.5, &Task::lthresh, 2.5},
        {"rantime", 0.3, &Task::ranTime, 0.3},
        {"minstep", 1e-9, &Task::minStep, 1e-9},
    };
    for (const Case &c : cases) {
        // Starts each case from the untouched task, so a failure in one row does not spill into
        // the next.
        memcpy(task, fresh, sizeof(Task));
        EXPECT_EQ(setReal(c.keyword, c.value), OK) << c.keyword;
        EXPECT_DOUBLE_EQ(task->*c.field, c.stored) << c.keyword;
        // Once the expected field is restored, any remaining difference is a write to some other
        // field.
        task->*c.field = fresh->*c.field;
        EXPECT_TRUE(unchanged()) << c.keyword << " touched another field";
    }
}

// Works like the test of the real options. itl6 and srcsteps are two keywords for the same field,
// and 7 is the highest maxord that is accepted.
TEST_F(OptionsTest, IntegerOptionsStoreInTheTask)
{
    struct Case {
        const char *keyword;
        int value;
        int32_t Task::*field;
    } const cases[] = {
        {"itl1", 20, &Task::dcMaxIter},     {"itl2", 30, &Task::dcTrcvMaxIter}, {"itl4", 40, &Task::tranMaxIter},
        {"itl6", 3, &Task::srcSteps},       {"srcsteps", 4, &Task::srcSteps},   {"gminsteps", 5, &Task::gminSteps},
        {"bypass", 0, &Task::bypass},       {"interporder", 3, &Task::interpOrder},
        {"altinit", 12, &Task::altInit},    {"multithread", 6, &Task::multithread},
        {"ole", 1, &Task::ole},             {"maxord", 7, &Task::maxOrder},
    };
    for (const Case &c : cases) {
        memcpy(task, fresh, sizeof(Task));
        EXPECT_EQ(setInt(c.keyword, c.value), OK) << c.keyword;
        EXPECT_EQ(task->*c.field, c.value) << c.keyword;
        task->*c.field = fresh->*c.field;
        EXPECT_TRUE(unchanged()) << c.keyword << " touched another field";
    }
}

// Two kinds of keyword leave the task alone: those refused with -1, among them the statistics,
// which can only be read, and those that return OK but store nothing. All of them must still be in
// the table, because the helper fails on a missing row.
TEST_F(OptionsTest, RefusedAndInertKeywords)
{
    const char *refused[] = {"acct",  "list",  "nomod", "nopage", "node", "opts", "cptime", "limtim", "limpts",
                             "lvlcod", "lvltim", "totiter", "traniter", "equations", "tranpoints",
                             "accept", "rejected", "time", "trantime", "reordertime", "lutime", "solvetime",
                             "tranlutime", "transolvetime", "trancuriters", "loadtime"};
    for (const char *keyword : refused) {
        EXPECT_EQ(setInt(keyword, 1), -1) << keyword;
        EXPECT_TRUE(unchanged()) << keyword;
    }
    // cml names the libraries that deck sourcing loads
    for (const char *keyword : {"itl3", "itl5", "cml"}) {
        EXPECT_EQ(setInt(keyword, 99), OK) << keyword;
        EXPECT_TRUE(unchanged()) << keyword;
    }
    // These ids go straight to the setter, past the keyword lookup, to check its answer for ids it
    // does not accept.
    ParmValue v = {};
    EXPECT_EQ(setAnalysisParm(ckt, &task->head, 0, &v), -1);
    EXPECT_EQ(setAnalysisParm(ckt, &task->head, 69, &v), -1);
}

// The whole word is compared, so a case also fails if an extra bit comes on. Only bit 0 of the
// value counts for oldlimit: 2 is binary 10 and leaves the flag off. A value of 3 has bit 0 set
// and turns keepopinfo on.
TEST_F(OptionsTest, FlagOptions)
{
    struct Case {
        const char *keyword;
        int value;
        uint32_t Task::*word;
        uint32_t bits;
    } const cases[] = {
        {"oldlimit", 1, &Task::optBits, TOPT_OLDLIMIT},
        {"oldlimit", 2, &Task::optBits, 0},  // bit 0 of the value only
        {"noopiter", 1, &Task::optBits, TOPT_NOOPITER},
        {"trytocompact", 0, &Task::optBits, TOPT_TRYTOCOMPACT},  // on whatever the value
        {"badmos3", 1, &Task::optBits2, TOPT2_BADMOS3},
        {"keepopinfo", 3, &Task::optBits2, TOPT2_KEEPOPINFO},
    };
    for (const Case &c : cases) {
        memcpy(task, fresh, sizeof(Task));
        EXPECT_EQ(setInt(c.keyword, c.value), OK) << c.keyword;
        EXPECT_EQ(task->*c.word, c.bits) << c.keyword << " " << c.value;
    }
    // Clearing one flag must leave its neighbour in the same word as it was.
    setInt("oldlimit", 1);
    setInt("noopiter", 1);
    setInt("oldlimit", 0);
    EXPECT_EQ(task->optBits, TOPT_NOOPITER);
}

// The accepted range is 2 to 7. A value outside it still returns OK, so the caller learns of it
// only from the error stream, and maxOrder keeps its starting value of 2.
TEST_F(OptionsTest, BadMaxordIsReportedAndIgnored)
{
    StreamCapture errors(&ErrorStream);
    EXPECT_EQ(setInt("maxord", 8), OK);
    EXPECT_EQ(setInt("maxord", 1), OK);
    EXPECT_EQ(task->maxOrder, 2);
    EXPECT_EQ(errors.text(), "Error: Bad maxord value in options, ignored\n"
                             "Error: Bad maxord value in options, ignored\n");
    EXPECT_EQ(setInt("maxord", 2), OK);
    // The text is still two messages long, so the valid value 2 added none.
    EXPECT_EQ(errors.text().size(), 2 * strlen("Error: Bad maxord value in options, ignored\n"));
}

// Choosing gear keeps the maxOrder already set, while choosing trapezoidal brings it down from 5
// to 2, the highest order that method has. The name must match in full and in lower case; a
// refused name, or a null one, changes neither the method nor maxOrder.
TEST_F(OptionsTest, Method)
{
    setInt("maxord", 5);
    EXPECT_EQ(setText("method", "gear"), OK);
    EXPECT_EQ(task->method, 2);
    EXPECT_EQ(task->maxOrder, 5);
    EXPECT_EQ(setText("method", "trapezoidal"), OK);
    EXPECT_EQ(task->method, 1);
    EXPECT_EQ(task->maxOrder, 2);
    setInt("maxord", 4);
    EXPECT_EQ(setText("method", "GEAR"), E_METHOD);
    EXPECT_EQ(setText("method", "gears"), E_METHOD);
    EXPECT_EQ(setText("method", "tra"), E_METHOD);
    EXPECT_EQ(setText("method", nullptr), E_METHOD);
    EXPECT_EQ(task->method, 1);
    EXPECT_EQ(task->maxOrder, 4);
}

TEST_F(OptionsTest, NumdgtGoesToTheFrontEndOnly)
{
    // ft_numdigits is global and outlives the fixture, so its old value is kept and put back at
    // the end.
    int saved = ft_numdigits;
    EXPECT_EQ(setInt("numdgt", 9), OK);
    EXPECT_EQ(ft_numdigits, 9);
    EXPECT_TRUE(unchanged());
    ft_setnumdigits(saved);
}

// The lambdas below capture nothing, so they need static storage to leave their values in.
static double logic_seen[3];

// Each hook writes to its own slot and each option gets a different value, so a setting sent to
// the wrong hook would be noticed.
TEST_F(OptionsTest, LogicSettingsReachTheExpressionTrees)
{
    ckt_neighbours.ptreeSetLone = [](double v) { logic_seen[0] = v; };
    ckt_neighbours.ptreeSetLzero = [](double v) { logic_seen[1] = v; };
    ckt_neighbours.ptreeSetLthresh = [](double v) { logic_seen[2] = v; };
    setReal("lone", 4.5);
    setReal("lzero", 0.2);
    setReal("lthresh", 1.7);
    // Puts the default hooks back before the checks, so that later tests do not call these
    // lambdas.
    ckt_neighbours = CktNeighbours();
    EXPECT_DOUBLE_EQ(logic_seen[0], 4.5);
    EXPECT_DOUBLE_EQ(logic_seen[1], 0.2);
    EXPECT_DOUBLE_EQ(logic_seen[2], 1.7);
}

// These settings go to the event data, the enh record or the global g_mif_info and skip the task,
// which must still equal fresh at the end. The counts and noopalter are stored as given, but
// convlimit and autopartial switch on even when given 0.
TEST_F(OptionsTest, CircuitOptionsChangeTheCircuitAtOnce)
{
    EXPECT_EQ(setInt("maxopalter", 7), OK);
    EXPECT_EQ(ckt->evt->alternation_limit, 7);
    EXPECT_EQ(setInt("maxevtiter", 11), OK);
    EXPECT_EQ(ckt->evt->pass_limit, 11);
    EXPECT_EQ(setInt("noopalter", 0), OK);
    EXPECT_EQ(ckt->evt->alternate_at_op, 0);
    EXPECT_EQ(setReal("ramptime", 1e-6), OK);
    EXPECT_DOUBLE_EQ(ckt->enh->rampTime, 1e-6);
    EXPECT_EQ(setInt("convlimit", 0), OK);
    EXPECT_EQ(ckt->enh->convLimit, 1);
    // convstep and convabsstep also turn the limit on. The flag is cleared before each one,
    // otherwise the 1 left by the previous call would hide a missing write.
    ckt->enh->convLimit = 0;
    EXPECT_EQ(setReal("convstep", 0.5), OK);
    EXPECT_DOUBLE_EQ(ckt->enh->fracStepLimit, 0.5);
    EXPECT_EQ(ckt->enh->convLimit, 1);
    ckt->enh->convLimit = 0;
    EXPECT_EQ(setReal("convabsstep", 0.02), OK);
    EXPECT_DOUBLE_EQ(ckt->enh->absStepLimit, 0.02);
    EXPECT_EQ(ckt->enh->convLimit, 1);
    // Global rather than part of the new circuit, so it is zeroed here in case something has
    // already turned it on.
    g_mif_info.autoPartial = 0;
    EXPECT_EQ(setInt("autopartial", 0), OK);
    EXPECT_EQ(g_mif_info.autoPartial, 1);
    EXPECT_TRUE(unchanged());
}

// The resistance is stored as a conductance, 1 / 1e9 = 1e-9. Zero has no reciprocal: it prints a
// warning, still returns OK, and leaves the earlier conductance in place.
TEST_F(OptionsTest, Rshunt)
{
    EXPECT_EQ(setReal("rshunt", 1e9), OK);
    EXPECT_EQ(ckt->enh->shuntOn, 1);
    EXPECT_DOUBLE_EQ(ckt->enh->shuntConductance, 1e-9);
    // Switched off by hand so that the refused value would be caught if it turned the shunt back
    // on.
    ckt->enh->shuntOn = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(setReal("rshunt", 0), OK);
    // Pushes buffered output through before the captured text is read.
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING - Rshunt option too small.  Ignored.\n");
    EXPECT_EQ(ckt->enh->shuntOn, 0);
    EXPECT_DOUBLE_EQ(ckt->enh->shuntConductance, 1e-9);
}

// Temperatures are converted back to Celsius when read, so 300.15 comes back as 27. Adding and
// subtracting 273.15 can round, hence the small tolerance.
TEST_F(OptionsTest, Queries)
{
    setReal("tnom", 27);
    setReal("temp", 100);
    ParmValue v = {};
    EXPECT_EQ(askAnalysisParm(ckt, &task->head, 9, &v), OK);
    EXPECT_NEAR(v.rValue, 27, 1e-12);
    EXPECT_EQ(askAnalysisParm(ckt, &task->head, 33, &v), OK);
    EXPECT_NEAR(v.rValue, 100, 1e-12);

    SimStats &s = *ckt->stats;
    // Filled by position, so a change in the field order of SimStats changes what each id below
    // should return. The times are all different and exact in binary, which makes a swapped field
    // visible.
    s = SimStats{50, 30, 44, 20, 18, 2, 1.5, 1.25, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625};
    // Most of these counts are read directly from the record. Id 35 expects 6, which no field
    // holds but which equals 50 - 44, and the 1 for id 40 is not among the values filled in above
    // either.
    struct IntCase {
        int id;
        int expected;
    } const ints[] = {{21, 50}, {22, 30}, {23, 20}, {24, 18}, {25, 2}, {35, 6}, {40, 1}};
    for (const IntCase &c : ints) {
        EXPECT_EQ(askAnalysisParm(ckt, &task->head, c.id, &v), OK) << c.id;
        EXPECT_EQ(v.iValue, c.expected) << c.id;
    }
    struct RealCase {
        int id;
        double expected;
    } const reals[] = {{26, 1.5},   {27, 1.25},    {28, 0.5},      {29, 0.25},
                       {30, 0.125}, {41, 0.0625},  {31, 0.03125},  {32, 0.015625}};
    for (const RealCase &c : reals) {
        EXPECT_EQ(askAnalysisParm(ckt, &task->head, c.id, &v), OK) << c.id;
        EXPECT_DOUBLE_EQ(v.rValue, c.expected) << c.id;
    }
    // Being settable does not make an option readable: gmin (1) and method (42) are refused here
    // along with ids such as 0.
    for (int id : {0, 1, 20, 42, 67, 99})
        EXPECT_EQ(askAnalysisParm(ckt, &task->head, id, &v), -1) << id;
}

}  // namespace
