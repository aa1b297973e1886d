// Sensitivity analysis: DC and AC sensitivities of a divider against hand values, the candidates'
// names, the frequency counts, and a circuit left as it was after a pause or an error mid-run.
#include <cmath>

#include "devices/elements/inductor/inddefs.h"
#include "kernel/cktnewton.h"
#include "kernel/sensdefs.h"
#include "tests/kernel/cktfake.h"
#include "tests/kernel/smallsig_bench.h"

using simbench::intern;
using smallsig::Bench;
using smallsig::PlotRecord;

namespace {

// v1 = 10 V at in; r1 = 1k from in to out, r2 = 3k from out to ground: v(out) = 7.5.
struct Divider : Bench {
    SensJob *sens;
    Instance *v1, *r1, *r2;
    Divider()
    {
        v1 = add("Vsource", "v1", {"in", "0"});
        set(v1, "dc", 10.0);
        r1 = add("Resistor", "r1", {"in", "out"});
        set(r1, "resistance", 1000.0);
        r2 = add("Resistor", "r2", {"out", "0"});
        set(r2, "resistance", 3000.0);
        sens = (SensJob *)job(AN_SENS, "sens1");
        EXPECT_EQ(set_node(&sens->head, 2, "out"), OK);
    }
};

void expect_rel(double actual, double expected, double rel)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel) << "expected " << expected;
}

// The lists of every type: model by model, the instances' names.
std::vector<std::string> walk(SimCircuit *ckt)
{
    std::vector<std::string> names;
    for (int t = 0; t < ckt_type_count(ckt); t++)
        for (Model *m = ckt->modelLists[t]; m; m = m->next) {
            names.push_back(std::string("model ") + (const char *)m->name);
            for (Instance *i = m->instances; i; i = i->next)
                names.push_back((const char *)i->name + std::string("@") + std::to_string(i->stateOffset));
        }
    return names;
}

}  // namespace

TEST(Sensitivity, DcDivider)
{
    Divider c;
    ASSERT_EQ(c.run(), OK);
    ASSERT_EQ(c.plots().size(), 1u);
    const PlotRecord &r = c.plots()[0];
    EXPECT_EQ(r.title, "sens1");
    EXPECT_EQ(r.refName, "");
    EXPECT_EQ(r.dataType, 4);
    // resistors come before sources in type order; a principal parameter takes the instance name
    EXPECT_EQ(r.names, (std::vector<std::string>{"r2", "r1", "v1.dc"}));
    ASSERT_EQ(r.points.size(), 1u);
    EXPECT_EQ(r.refs[0], 0.0);
    // dv/dr1 = -V r2 / (r1 + r2)^2, dv/dr2 = V r1 / (r1 + r2)^2, dv/dV = r2 / (r1 + r2)
    expect_rel(r.value("r1"), -10.0 * 3000 / 16e6, 1e-4);
    expect_rel(r.value("r2"), 10.0 * 1000 / 16e6, 1e-4);
    expect_rel(r.value("v1.dc"), 0.75, 1e-4);
    EXPECT_TRUE(r.ended);
}

TEST(Sensitivity, CurrentOutputAndAcSweep)
{
    Divider c;
    c.set(c.v1, "acmag", 1.0);
    c.sens->outIsVoltage = 0;
    c.sens->outSrc = intern("v1");
    ASSERT_EQ(c.run(), OK);
    // i(v1) = -V / (r1 + r2): d/dr = V / (r1 + r2)^2
    expect_rel(c.plots().at(0).value("r1"), 10.0 / 16e6, 1e-4);
    expect_rel(c.plots().at(0).value("v1.dc"), -1.0 / 4000, 1e-4);
    // the AC magnitude is a candidate too, with nothing to change at DC
    EXPECT_NEAR(c.plots().at(0).value("v1.acmag"), 0.0, 1e-15);

    Divider a;
    a.set(a.v1, "acmag", 1.0);
    a.sens->stepType = SENS_STEP_LINEAR;
    a.sens->startFreq = 10;
    a.sens->stopFreq = 100;
    a.sens->numSteps = 4;
    ASSERT_EQ(a.run(), OK);
    const PlotRecord &r = a.plots().at(0);
    EXPECT_EQ(r.refName, "frequency");
    EXPECT_EQ(r.dataType, 8);
    EXPECT_EQ(r.refs, (std::vector<double>{10, 32.5, 55, 77.5}));
    for (size_t k = 0; k < 4; k++) {
        // the AC input is 1 V, so the resistors' sensitivities are a tenth of the DC ones
        expect_rel(r.value("r1", k), -3000 / 16e6, 1e-4);
        EXPECT_NEAR(r.value("r1", k, 1), 0.0, 1e-12);
        expect_rel(r.value("v1.acmag", k), 0.75, 1e-4);
        EXPECT_NEAR(r.value("v1.dc", k), 0.0, 1e-12);
    }
}

TEST(Sensitivity, FrequencyCounts)
{
    struct Case {
        int type;
        double start, stop;
        int n;
        int count;
        double step;
    };
    const Case cases[] = {
        {SENS_STEP_DECADE, 1, 1000, 10, 31, std::pow(10.0, 0.1)},
        {SENS_STEP_OCTAVE, 1, 1024, 10, 101, std::pow(2.0, 0.1)},
        {SENS_STEP_LINEAR, 10, 100, 4, 4, 22.5},
        {SENS_STEP_DC, 10, 100, 4, 1, 0},
        {SENS_STEP_DECADE, 0, 0, 1, 2, 10},      // from 0.001 to 0.01
        {SENS_STEP_DECADE, 100, 10, 0, 2, 10},   // stop below start: one decade, n at least 1
        {SENS_STEP_DECADE, 1e-300, 1e300, 2147483647, 0, std::pow(10.0, 1.0 / 2147483647)},  // uncountable
    };
    for (const Case &k : cases) {
        double step = -1;
        EXPECT_EQ(sens_count_steps(k.type, k.start, k.stop, k.n, &step), k.count) << k.type;
        EXPECT_NEAR(step, k.step, 1e-12);
    }
    EXPECT_DOUBLE_EQ(sens_next_freq(10, SENS_STEP_LINEAR, 22.5), 32.5);
    EXPECT_DOUBLE_EQ(sens_next_freq(10, SENS_STEP_OCTAVE, 2), 20);

    Divider c;
    c.set(c.v1, "acmag", 1.0);
    c.sens->stepType = SENS_STEP_DECADE;
    c.sens->numSteps = 1;
    ASSERT_EQ(c.run(), OK);
    ASSERT_EQ(c.plots().at(0).refs.size(), 2u);
    EXPECT_NEAR(c.plots().at(0).refs[0], 0.001, 1e-15);
    EXPECT_NEAR(c.plots().at(0).refs[1], 0.01, 1e-15);
}

TEST(Sensitivity, Query)
{
    Divider c;
    c.sens->startFreq = 5;
    c.sens->stopFreq = 50;
    c.sens->numSteps = 7;
    c.sens->stepType = SENS_STEP_OCTAVE;
    ParmValue v{};
    ASSERT_EQ(askAnalysisParm(c.ckt, &c.sens->head, 10, &v), OK);
    EXPECT_EQ(v.rValue, 5);
    ASSERT_EQ(askAnalysisParm(c.ckt, &c.sens->head, 11, &v), OK);
    EXPECT_EQ(v.rValue, 50);
    ASSERT_EQ(askAnalysisParm(c.ckt, &c.sens->head, 12, &v), OK);
    EXPECT_EQ(v.iValue, 7);
    for (int id = 13; id <= 16; id++) {
        ASSERT_EQ(askAnalysisParm(c.ckt, &c.sens->head, id, &v), OK);
        EXPECT_EQ(v.iValue, id == 14 ? 1 : 0) << id;
    }
    EXPECT_EQ(askAnalysisParm(c.ckt, &c.sens->head, 2, &v), E_BADPARM);
}

namespace {

// A conductance device whose temperature pass fails at a chosen call, registered after the
// built-in types so that the generator reaches it with its lists rewired.
int flaky_temps = 0;
int flaky_fail_at = -1;

ErrorCode flaky_temp(Model *, SimCircuit *)
{
    return flaky_temps++ == flaky_fail_at ? E_PANIC : OK;
}

ErrorCode flaky_load(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next) {
            FakeInstance *f = (FakeInstance *)i;
            const int a = i->nodes[0];
            *smp_element(ckt->matrix, a, a) += 1.0 / f->r;
        }
    return OK;
}

struct FlakyType {
    DeviceType type;
    FlakyType()
    {
        { simbench::Circuit warm; }  // the built-in types are registered first
        type = make_fake_type("Flaky");
        type.temp = flaky_temp;
        type.load = flaky_load;
        type.acLoad = flaky_load;
        DEVices[DEVcount++] = &type;
        flaky_temps = 0;
        flaky_fail_at = -1;
    }
    ~FlakyType() { DEVices[--DEVcount] = nullptr; }
};

// The divider with two flaky loads at out in two models, and the reference results of an OP.
struct FlakyDivider : Divider {
    FlakyDivider()
    {
        for (const char *modelName : {"fm1", "fm2"}) {
            Model *model = nullptr;
            EXPECT_EQ(newModel(ckt, ckt_type_index("Flaky"), &model, intern(modelName)), OK);
            for (const char *name : {"a", "b"}) {
                Instance *inst = nullptr;
                std::string full = std::string(modelName) + name;
                EXPECT_EQ(newInstance(ckt, model, &inst, intern(full)), OK);
                EXPECT_EQ(bindNode(ckt, inst, 1, node("out")), OK);
                EXPECT_EQ(bindNode(ckt, inst, 2, node("0")), OK);
                ((FakeInstance *)inst)->r = 12000;  // four in parallel: 3k
            }
        }
    }
};

}  // namespace

TEST(Sensitivity, CircuitRestoredAfterErrorAndPause)
{
    FlakyType flaky;
    // v(out) = 10 x 1.5k / 2.5k with r2 || 3k at out
    FlakyDivider ref;
    ASSERT_EQ(ref.run(), OK);
    const std::vector<double> expected = ref.plots().at(0).points.at(0);
    const std::vector<std::string> lists = walk(ref.ckt);  // with the offsets set-up gave
    ASSERT_EQ(ref.plots().at(0).names.size(), 7u);
    expect_rel(ref.plots().at(0).value("v1.dc"), 0.6, 1e-4);

    struct Case {
        int failAt;       // flaky temperature call that fails; -1 none
        int stopAt;       // stop-test call that pauses; -1 none
        ErrorCode result;
    };
    const Case cases[] = {
        {1 + 3 * 2 + 1, -1, E_PANIC},  // the set-up pass, two candidates, then the third's second pass
        {1, -1, E_PANIC},              // the first candidate's first pass
        {-1, 0, E_PAUSE},
    };
    for (const Case &k : cases) {
        FlakyDivider c;
        SparseMatrix *matrix = c.ckt->matrix;
        flaky_temps = 0;
        flaky_fail_at = k.failAt;
        smallsig::rec().stopAt = k.stopAt;
        EXPECT_EQ(c.run(), k.result) << k.failAt;
        EXPECT_EQ(walk(c.ckt), lists);
        ASSERT_FALSE(c.plots().empty());
        EXPECT_TRUE(c.plots().back().ended);
        EXPECT_EQ(c.ckt->matrix, matrix);

        // the devices' handles are the circuit's own again: an operating point in place
        c.ckt->mode = MODE_DCOP | MODE_INITJCT;
        flaky_fail_at = -1;
        ASSERT_EQ(ckt_newton(c.ckt, 100), OK);
        EXPECT_NEAR(c.ckt->rhsOld[c.node("out")->number], 6.0, 1e-9);

        // and a later run gives what a fresh circuit gives
        c.plots().clear();
        ASSERT_EQ(c.run(), OK);
        ASSERT_EQ(c.plots().size(), 1u);
        ASSERT_EQ(c.plots()[0].points.at(0).size(), expected.size());
        for (size_t i = 0; i < expected.size(); i++)
            expect_rel(c.plots()[0].points[0][i], expected[i], 1e-9);
        EXPECT_EQ(walk(c.ckt), lists);

        // another analysis on the same circuit: v1 to out through 1k into 1.5k
        c.plots().clear();
        TFJob *tf = (TFJob *)c.job(AN_TF, "tf1");
        tf->inSrc = intern("v1");
        tf->outPos = c.node("out");
        tf->outName = (char *)intern("v(out)");
        tf->flags = TF_OUT_VOLTAGE;
        ASSERT_EQ(c.run(), OK);
        ASSERT_EQ(c.plots().size(), 2u);  // the transfer function runs first
        const std::vector<double> &t = c.plots()[0].points.at(0);
        expect_rel(t[0], 0.6, 1e-12);
        expect_rel(t[1], 2500, 1e-12);
        expect_rel(t[2], 600, 1e-12);
    }
}

TEST(Sensitivity, ZeroValuesAreNoCandidates)
{
    Bench c;
    c.add("Vsource", "v1", {"in", "0"});  // dc 0: not a candidate
    c.set(c.add("Resistor", "r1", {"in", "0"}), "resistance", 1000.0);
    SensJob *sens = (SensJob *)c.job(AN_SENS, "sens1");
    ASSERT_EQ(c.set_node(&sens->head, 2, "in"), OK);
    ASSERT_EQ(c.run(), OK);
    ASSERT_EQ(c.plots().size(), 1u);
    EXPECT_EQ(c.plots()[0].names, (std::vector<std::string>{"r1"}));

    Bench empty;
    empty.add("Vsource", "v1", {"in", "0"});
    sens = (SensJob *)empty.job(AN_SENS, "sens1");
    ASSERT_EQ(empty.set_node(&sens->head, 2, "in"), OK);
    ASSERT_EQ(empty.run(), OK);
    EXPECT_TRUE(empty.plots().empty());
}

TEST(Sensitivity, MutualSetupNumbersTheRequests)
{
    { simbench::Circuit warm; }  // the built-in types are registered
    // three couplings, the first and last asked for; numbering goes on from the record's count
    MUTinstance k[3] = {};
    MUTmodel model{};
    model.head.instances = &k[0].head;
    k[0].head.next = &k[1].head;
    k[1].head.next = &k[2].head;
    k[0].MUTsenParmNo = 1;
    k[2].MUTsenParmNo = 1;
    SensInfo info{};
    info.parmCount = 4;
    const int type = ckt_type_index("mutual");
    ASSERT_GE(type, 0);
    ASSERT_EQ(DEVices[type]->senSetup(&info, &model.head), OK);
    EXPECT_EQ(info.parmCount, 6);
    EXPECT_EQ(k[0].MUTsenParmNo, 5);
    EXPECT_EQ(k[1].MUTsenParmNo, 0);
    EXPECT_EQ(k[2].MUTsenParmNo, 6);
}

namespace {

ErrorCode refusing_param(int id, ParmValue *value, Instance *inst, ParmValue *select)
{
    return id == 1 ? E_BADPARM : fake_param(id, value, inst, select);
}

ErrorCode refusing_ask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select)
{
    return id == 2 ? E_BADPARM : fake_ask(ckt, inst, id, value, select);
}

}  // namespace

TEST(Sensitivity, AccessorFailuresAreReportedAndSkipped)
{
    FlakyType flaky;
    flaky.type.param = refusing_param;
    flaky.type.ask = refusing_ask;
    FlakyDivider c;
    testing::internal::CaptureStdout();
    ASSERT_EQ(c.run(), OK);
    fflush(stdout);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("GET ERROR: Flaky:fm1:fm1a -> param dc (2)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SET ERROR: Flaky:fm2:fm2b -> param r (1)\n"), std::string::npos) << text;
    // a value that cannot be set does not move: its sensitivity stays 0, the others are whole
    EXPECT_NEAR(c.plots().at(0).value("fm1a.r"), 0.0, 1e-12);  // round-off of the re-solve only
    expect_rel(c.plots().at(0).value("v1.dc"), 0.6, 1e-4);
}
