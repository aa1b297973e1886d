// The analysis records other than the options: their tables and set and query routines.
#include <gtest/gtest.h>

#include <cstring>

#include "cktfake.h"

namespace {

// Sets analysis parameters by number on job records and checks which fields of the job change and
// which codes come back. SetUp makes a circuit and then a task in it; job() adds an analysis to
// that task, and set(), setReal(), setPointer() and ask() go through setAnalysisParm and
// askAnalysisParm. The first two tests make no job and compare the table ckt_analyses with
// expected rows. The tests of one analysis mostly depend on the order of their calls, because one
// parameter can change what an earlier one stored.
struct AnalysisTest : ::testing::Test {
    FakeTypes types;
    SimCircuit *ckt = nullptr;
    Task *task = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(CKTinit(&ckt), OK);
        ASSERT_EQ(newTask(ckt, &task, uid("t")), OK);
    }
    void TearDown() override
    {
        // The task goes first because deleteTask still takes the circuit as an argument.
        deleteTask(ckt, task);
        deleteCircuit(ckt);
        // The pending message is global, so a refused frequency in one test would otherwise leave
        // its text for the next.
        ckt_set_pending_message(nullptr);
    }
    // The cast is unchecked: Job must be the record type that belongs to the analysis number. A
    // failed creation is recorded but does not stop the test.
    template <typename Job> Job *job(int type)
    {
        AnalysisJob *j = nullptr;
        EXPECT_EQ(createAnalysis(ckt, type, uid("j"), &j, task), OK);
        return (Job *)j;
    }
    // The value is zeroed and one member filled, so the parameter number must be one that reads an
    // integer. No circuit is passed; the tests that hand over nodes call setAnalysisParm
    // themselves with ckt.
    static ErrorCode set(void *job, int id, int i)
    {
        ParmValue v = {};
        v.iValue = i;
        return setAnalysisParm(nullptr, (AnalysisJob *)job, id, &v);
    }
    static ErrorCode setReal(void *job, int id, double r)
    {
        ParmValue v = {};
        v.rValue = r;
        return setAnalysisParm(nullptr, (AnalysisJob *)job, id, &v);
    }
    static ErrorCode setPointer(void *job, int id, void *p)
    {
        ParmValue v = {};
        v.uValue = p;
        return setAnalysisParm(nullptr, (AnalysisJob *)job, id, &v);
    }
    // The value comes back even when an error is expected, and is then zero unless the query wrote
    // to it.
    static ParmValue ask(void *job, int id, ErrorCode expected = OK)
    {
        ParmValue v = {};
        EXPECT_EQ(askAnalysisParm(nullptr, (AnalysisJob *)job, id, &v), expected) << id;
        return v;
    }
};

TEST_F(AnalysisTest, TableOfRecords)
{
    // Rows are matched to ckt_analyses by position, and the loop runs to CKT_ANALYSIS_COUNT, not
    // to the length of this array. A new analysis therefore needs its row at the same index.
    struct Case {
        const char *name;
        const char *description;
        int rows;
        int domain;
        int ic;
        bool query;
    } const cases[] = {
        {"options", "Task option selection", 80, 0, 0, true},
        {"AC", "A.C. Small signal analysis", 6, 2, 1, true},
        {"DCTransfer", "D.C. Transfer curve analysis", 10, 3, 1, true},
        {"DCOP", "D.C. Operating point analysis", 0, 0, 1, true},
        {"TRAN", "Transient analysis", 5, 1, 1, true},
        {"PZ", "pole-zero analysis", 9, 0, 1, true},
        {"TF", "transfer function analysis", 5, 0, 0, true},
        {"DISTO", "Small signal distortion analysis", 7, 2, 1, true},
        {"NOISE", "Noise analysis", 10, 2, 1, true},
        {"SENS", "Sensitivity analysis", 11, 2, 1, true},
    };
    for (int i = 0; i < CKT_ANALYSIS_COUNT; i++) {
        const AnalysisType *a = ckt_analyses[i];
        const Case &c = cases[i];
        EXPECT_STREQ(a->name, c.name);
        EXPECT_STREQ(a->description, c.description) << c.name;
        EXPECT_EQ(a->parmCount, c.rows) << c.name;
        EXPECT_EQ(a->domain, c.domain) << c.name;
        EXPECT_EQ(a->icFlag, c.ic) << c.name;
        EXPECT_NE(a->set, nullptr) << c.name;
        EXPECT_EQ(a->query != nullptr, c.query) << c.name;
        // Row 0, the options, is left out because createAnalysis hands out the task's own head for
        // it instead of allocating a job.
        if (i > 0) {
            // A job record begins with an AnalysisJob, which is what makes the casts between the
            // two valid, so its size cannot be smaller.
            EXPECT_GE(a->jobSize, (int)sizeof(AnalysisJob)) << c.name;
            ASSERT_NE(a->run, nullptr) << c.name;
        }
    }
    // runs of analyses not built yet say so; the pole-zero analysis has its own
    EXPECT_NE(ckt_analyses[AN_PZ]->run, &ckt_run_unsupported);
    EXPECT_EQ(ckt_run_unsupported(ckt, 1), E_UNSUPP);
}

// What the front end, the output and the windows read of each record.
TEST_F(AnalysisTest, NamesAndWindowsOfRecords)
{
    struct Case {
        const char *card, *jobName, *plotType;
        int letter;
        const char *viewLabel;
        int nodeValues, eventPoints;
        const char *firstWholePlot;
    } const cases[] = {
        {nullptr, nullptr, nullptr, 0, nullptr, VALUES_REAL, 0, nullptr},
        {"ac", "acan", "ac", 'f', "AC", VALUES_COMPLEX, 0, nullptr},
        {"dc", "DCtransferCurve", "dc", 'g', "DC", VALUES_REAL, 1, nullptr},
        {"op", "operating point", "op", 'h', nullptr, VALUES_REAL, 1, "operating point"},
        {"tran", "transient", "tran", 'i', "Tran", VALUES_REAL, 1, nullptr},
        {"pz", "pole-zero analysis", "pz", 0, nullptr, VALUES_NONE, 0, nullptr},
        {"tf", "transferFunction", "tf", 0, nullptr, VALUES_NONE, 0, "transferFunction"},
        {"disto", "Distortion Analysis", "disto", 'k', "Disto", VALUES_COMPLEX, 0, nullptr},
        {"noise", "noise", "noise", 'j', "Noise", VALUES_COMPLEX, 0,
         "Noise Spectral Density Curves - (V^2 or A^2)/Hz"},
        {"sens", "Sensitivity Analysis", "sens", 'l', nullptr, VALUES_NONE, 0, nullptr},
    };
    for (int i = 0; i < CKT_ANALYSIS_COUNT; i++) {
        const AnalysisType *a = ckt_analyses[i];
        const Case &c = cases[i];
        EXPECT_STREQ(a->card, c.card) << a->name;
        EXPECT_STREQ(a->jobName, c.jobName) << a->name;
        EXPECT_STREQ(a->plotType, c.plotType) << a->name;
        EXPECT_EQ(a->letter, c.letter) << a->name;
        EXPECT_STREQ(a->viewLabel, c.viewLabel) << a->name;
        EXPECT_EQ(a->nodeValues, c.nodeValues) << a->name;
        EXPECT_EQ(a->eventPoints, c.eventPoints) << a->name;
        // An analysis may have no list of whole plots, and EXPECT_STREQ takes two null pointers as
        // equal.
        EXPECT_STREQ(a->wholePlots ? a->wholePlots[0] : nullptr, c.firstWholePlot) << a->name;
    }
    // The list ends with a null pointer: two names for noise, then the end at index 2.
    EXPECT_STREQ(ckt_an_noise.wholePlots[1], "Integrated Noise - V^2 or A^2");
    EXPECT_EQ(ckt_an_noise.wholePlots[2], nullptr);
}

TEST_F(AnalysisTest, AcStepTypesAndFrequencies)
{
    // Parameters 1, 2 and 3 share the one field stepType. A nonzero value selects that type, and a
    // zero clears the field if that type is the one selected.
    ACJob *ac = job<ACJob>(AN_AC);
    EXPECT_EQ(set(ac, 2, 1), OK);
    EXPECT_EQ(set(ac, 1, 0), OK);  // "dec" 0 after "oct" leaves octaves
    EXPECT_EQ(ac->stepType, STEP_OCTAVE);
    EXPECT_EQ(set(ac, 2, 0), OK);
    EXPECT_EQ(ac->stepType, 0);
    EXPECT_EQ(set(ac, 3, 1), OK);
    EXPECT_EQ(ask(ac, 3).iValue, 1);
    // Selecting type 3 is enough to make type 1 read as 0.
    EXPECT_EQ(ask(ac, 1).iValue, 0);
    EXPECT_EQ(setReal(ac, 4, 10), OK);
    EXPECT_EQ(setReal(ac, 5, 1e6), OK);
    EXPECT_EQ(set(ac, 6, 20), OK);
    EXPECT_DOUBLE_EQ(ask(ac, 4).rValue, 10);
    EXPECT_DOUBLE_EQ(ask(ac, 5).rValue, 1e6);
    EXPECT_EQ(ask(ac, 6).iValue, 20);
    EXPECT_EQ(set(ac, 7, 1), E_BADPARM);
    ask(ac, 7, E_BADPARM);

    // A refused frequency does not keep the old value: the start was 10 and becomes 1.0, and below
    // the stop goes from 1e6 to 1.0.
    EXPECT_EQ(setReal(ac, 4, 0), E_PARMVAL);
    EXPECT_DOUBLE_EQ(ac->startFreq, 1.0);
    ASSERT_NE(ckt_pending_message, nullptr);
    EXPECT_STREQ(ckt_pending_message, "Frequency of 0 is invalid");
    EXPECT_EQ(setReal(ac, 5, -3), E_PARMVAL);
    EXPECT_DOUBLE_EQ(ac->stopFreq, 1.0);
}

TEST_F(AnalysisTest, DcTransferLevels)
{
    // Parameters 1 to 5 belong to the first sweep level and 6 to 10 to the second, in the same
    // order, so 8 is the second level's step (8 - 5 = 3).
    DCTJob *dc = job<DCTJob>(AN_DCTRANSFER);
    setReal(dc, 1, 0);
    setReal(dc, 2, 5);
    setReal(dc, 3, 0.5);
    setPointer(dc, 4, uid("v1"));
    set(dc, 5, 25);
    EXPECT_EQ(dc->given[0], 1);
    EXPECT_EQ(dc->given[1], 0);
    EXPECT_EQ(dc->nesting, 0);
    EXPECT_DOUBLE_EQ(dc->stop[0], 5);
    EXPECT_DOUBLE_EQ(dc->step[0], 0.5);
    EXPECT_EQ(dc->name[0], uid("v1"));
    EXPECT_EQ(dc->type[0], 25);
    // Touching the second level is what raises nesting to 1 and marks given[1]. A negative step is
    // accepted.
    EXPECT_EQ(setReal(dc, 8, -1), OK);
    EXPECT_EQ(dc->nesting, 1);
    EXPECT_EQ(dc->given[1], 1);
    EXPECT_DOUBLE_EQ(dc->step[1], -1);
    setPointer(dc, 9, uid("i2"));
    EXPECT_EQ(dc->name[1], uid("i2"));
    setReal(dc, 1, 2);  // a first-level value keeps the nesting
    EXPECT_EQ(dc->nesting, 1);
    EXPECT_EQ(set(dc, 11, 0), E_BADPARM);
    // Parameter 1 can be set but not asked for, so the checks above read the fields directly.
    ask(dc, 1, E_BADPARM);

    AnalysisJob *op = job<AnalysisJob>(AN_DCOP);
    EXPECT_EQ(set(op, 1, 0), E_BADPARM);
    ask(op, 1, E_BADPARM);
}

TEST_F(AnalysisTest, TransientParameters)
{
    TranJob *tran = job<TranJob>(AN_TRAN);
    setReal(tran, 1, 1e-9);
    setReal(tran, 2, 1e-6);
    setReal(tran, 3, 1e-8);
    setReal(tran, 4, 2e-8);
    EXPECT_EQ(ask(tran, 5).iValue, 0);
    set(tran, 5, 1);
    // The flag is kept as a mode bit, while the query below reports it as plain 1.
    EXPECT_EQ(tran->modeBits, MODE_UIC);
    set(tran, 5, 0);  // a zero leaves it
    EXPECT_EQ(ask(tran, 5).iValue, 1);
    EXPECT_DOUBLE_EQ(ask(tran, 1).rValue, 1e-9);
    EXPECT_DOUBLE_EQ(ask(tran, 2).rValue, 1e-6);
    EXPECT_DOUBLE_EQ(ask(tran, 3).rValue, 1e-8);
    EXPECT_DOUBLE_EQ(ask(tran, 4).rValue, 2e-8);
    EXPECT_EQ(set(tran, 6, 1), E_BADPARM);
}

TEST_F(AnalysisTest, PoleZeroParameters)
{
    CircuitNode *n1, *n2;
    newNode(ckt, &n1, uid("1"));
    newNode(ckt, &n2, uid("2"));
    PZJob *pz = job<PZJob>(AN_PZ);
    ParmValue v = {};
    v.nValue = n2;
    EXPECT_EQ(setAnalysisParm(ckt, &pz->head, 1, &v), OK);
    v.nValue = n1;
    EXPECT_EQ(setAnalysisParm(ckt, &pz->head, 4, &v), OK);
    // The job stores node numbers, not pointers; the first two nodes of a new circuit get 1 and 2.
    EXPECT_EQ(pz->inPos, 2);
    EXPECT_EQ(pz->outNeg, 1);
    set(pz, 6, 1);
    EXPECT_EQ(pz->inputType, 2);
    set(pz, 5, 0);
    // Parameter 5 with a zero leaves the choice made by parameter 6.
    EXPECT_EQ(pz->inputType, 2);
    set(pz, 9, 1);
    EXPECT_EQ(pz->which, 3);
    set(pz, 7, 1);
    // The later choice replaces the earlier one. Were the two combined as bits, 3 with 1 added
    // would still be 3.
    EXPECT_EQ(pz->which, 1);
    EXPECT_EQ(set(pz, 10, 1), E_BADPARM);
}

TEST_F(AnalysisTest, TransferFunctionOutputKind)
{
    CircuitNode *n1;
    newNode(ckt, &n1, uid("1"));
    TFJob *tf = job<TFJob>(AN_TF);
    setPointer(tf, 3, uid("vout"));
    EXPECT_EQ(tf->flags, TF_OUT_CURRENT);
    ParmValue v = {};
    v.nValue = n1;
    setAnalysisParm(ckt, &tf->head, 1, &v);
    EXPECT_EQ(tf->outPos, n1);
    // Equality, not a bit test: choosing an output node must also take away the current flag set
    // by parameter 3.
    EXPECT_EQ(tf->flags, TF_OUT_VOLTAGE);
    setPointer(tf, 4, uid("vin"));
    EXPECT_EQ(tf->inSrc, uid("vin"));
    EXPECT_EQ(tf->flags, TF_OUT_VOLTAGE);
    char name[] = "v(1)";
    v.sValue = name;
    setAnalysisParm(ckt, &tf->head, 5, &v);
    // The job keeps the caller's pointer. The array is local and gone before TearDown, so deleting
    // the task must not free it.
    EXPECT_EQ(tf->outName, name);
}

TEST_F(AnalysisTest, DistortionParameters)
{
    DistoJob *d = job<DistoJob>(AN_DISTO);
    set(d, 2, 0);  // whatever the value
    // Unlike the AC step types, a zero selects here too.
    EXPECT_EQ(d->stepType, 2);
    setReal(d, 7, 0.9);
    // Giving the ratio also switches the second frequency on.
    EXPECT_EQ(d->f2Wanted, 1);
    EXPECT_DOUBLE_EQ(d->f2overf1, 0.9);
    EXPECT_EQ(setReal(d, 4, 0), E_PARMVAL);
    EXPECT_DOUBLE_EQ(d->startFreq, 1.0);
    EXPECT_EQ(setReal(d, 5, 1e4), OK);
    EXPECT_EQ(set(d, 6, 10), OK);
    EXPECT_EQ(d->numSteps, 10);
}

TEST_F(AnalysisTest, NoiseParameters)
{
    NoiseJob *n = job<NoiseJob>(AN_NOISE);
    ParmValue v = {};
    char out[] = "v(5)", in[] = "vin";
    v.sValue = out;
    setAnalysisParm(ckt, &n->head, 1, &v);
    v.sValue = in;
    setAnalysisParm(ckt, &n->head, 3, &v);
    EXPECT_EQ(n->output, out);
    EXPECT_EQ(n->input, in);
    set(n, 9, 0);
    EXPECT_EQ(n->stepType, STEP_OCTAVE);
    set(n, 7, 4);
    EXPECT_EQ(n->ptsPerSum, 4);
    EXPECT_EQ(setReal(n, 5, -1), E_PARMVAL);
    EXPECT_DOUBLE_EQ(n->stopFreq, 1.0);
}

TEST_F(AnalysisTest, SensitivityParameters)
{
    CircuitNode *n1, *n2;
    newNode(ckt, &n1, uid("1"));
    newNode(ckt, &n2, uid("2"));
    SensJob *s = job<SensJob>(AN_SENS);
    set(s, 13, 0);
    EXPECT_EQ(s->stepType, SENS_STEP_DECADE);
    ParmValue v = {};
    v.nValue = n2;
    // The negative node is set first on purpose, to show that setting the positive node afterwards
    // discards it. A caller must set the positive node first.
    setAnalysisParm(ckt, &s->head, 3, &v);
    v.nValue = n1;
    setAnalysisParm(ckt, &s->head, 2, &v);  // clears the negative node
    EXPECT_EQ(s->outPos, n1);
    EXPECT_EQ(s->outNeg, nullptr);
    EXPECT_EQ(s->outIsVoltage, 1);
    // Setting the output also puts the step type back to DC, so the decade choice above is lost;
    // step types have to follow the output. The source name in parameter 4 does the same below.
    EXPECT_EQ(s->stepType, SENS_STEP_DC);
    set(s, 15, 1);
    EXPECT_EQ(s->stepType, SENS_STEP_LINEAR);
    setPointer(s, 4, uid("vdd"));
    EXPECT_EQ(s->outIsVoltage, 0);
    EXPECT_EQ(s->stepType, SENS_STEP_DC);
    EXPECT_EQ(setReal(s, 10, 0), OK);  // no frequency test here
    setReal(s, 17, 1.5);
    setReal(s, 18, 2.5);
    EXPECT_DOUBLE_EQ(s->hidden1, 1.5);
    EXPECT_DOUBLE_EQ(s->hidden2, 2.5);
    EXPECT_EQ(set(s, 1, 0), E_BADPARM);
}

}  // namespace
