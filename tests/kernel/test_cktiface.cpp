// Circuit records through the simulator interface: creation, nodes, models, instances, tasks,
// jobs, lookups with their exact return codes, and the non-convergence message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "cktfake.h"
#include "events/evtdefs.h"

namespace {

// Exercises the circuit records through the routine table that SIMinit fills in, as a front end
// would. SetUp gets the table and then a circuit from it, and TearDown gives the circuit back,
// which also frees the nodes, models and instances made in it. The tests check return codes
// together with what is written through the output pointers, since a refused call often still
// hands back the existing record. Names are passed as identifiers from uid(), and most lookups
// compare these by address.
struct CircuitTest : ::testing::Test {
    FakeTypes types;
    SimCircuit *ckt = nullptr;
    SimulatorInterface *sim = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(SIMinit(&recording_callbacks, &sim), OK);
        ASSERT_EQ(sim->CKTinit(&ckt), OK);
    }
    void TearDown() override { sim->deleteCircuit(ckt); }

    int fake() const { return types.index[0]; }

    // A type below zero means the first fake type. The result is null when the model cannot be
    // made or newInstance leaves the pointer unset; the code of newInstance itself is not checked.
    Instance *instance(const char *model, const char *name, int type = -1)
    {
        Model *m = nullptr;
        // An existing model is fine: newModel then returns E_EXISTS and still fills in m, so
        // several instances can share one model.
        ErrorCode error = sim->newModel(ckt, type < 0 ? fake() : type, &m, uid(model));
        if (error != OK && error != E_EXISTS)
            return nullptr;
        Instance *inst = nullptr;
        sim->newInstance(ckt, m, &inst, uid(name));
        return inst;
    }
};

TEST_F(CircuitTest, FreshCircuitHoldsTheDefaults)
{
    // Equation 0 is ground's and is counted before any node record exists.
    EXPECT_EQ(ckt->eqCount, 1);
    EXPECT_EQ(ckt->nodes, nullptr);
    EXPECT_NE(ckt->matrix, nullptr);
    EXPECT_EQ(ckt->typeCount, DEVcount);
    EXPECT_DOUBLE_EQ(ckt->abstol, 1e-12);
    EXPECT_DOUBLE_EQ(ckt->pivotAbsTol, 1e-13);
    EXPECT_DOUBLE_EQ(ckt->pivotRelTol, 1e-3);
    EXPECT_DOUBLE_EQ(ckt->reltol, 1e-3);
    EXPECT_DOUBLE_EQ(ckt->chgtol, 1e-14);
    EXPECT_DOUBLE_EQ(ckt->voltTol, 1e-6);
    EXPECT_DOUBLE_EQ(ckt->gmin, 1e-12);
    EXPECT_DOUBLE_EQ(ckt->trtol, 7.0);
    // 300.15 K is 27 degrees Celsius.
    EXPECT_DOUBLE_EQ(ckt->temperature, 300.15);
    EXPECT_DOUBLE_EQ(ckt->nominalTemp, 300.15);
    EXPECT_EQ(ckt->order, 1);
    EXPECT_EQ(ckt->maxOrder, 2);
    EXPECT_EQ(ckt->method, 1);
    EXPECT_EQ(ckt->bypass, 1);
    EXPECT_EQ(ckt->dcMaxIter, 100);
    EXPECT_EQ(ckt->dcTrcvMaxIter, 50);
    EXPECT_EQ(ckt->tranMaxIter, 10);
    EXPECT_DOUBLE_EQ(ckt->defaultMosL, 1e-4);
    EXPECT_DOUBLE_EQ(ckt->defaultMosW, 1e-4);
    EXPECT_DOUBLE_EQ(ckt->srcFact, 1.0);
    EXPECT_EQ(ckt->flags & CKF_SETUP, 0u);
    EXPECT_EQ(ckt->evt->inst_count, 0);
    EXPECT_EQ(ckt->evt->alternate_at_op, 1);
    EXPECT_DOUBLE_EQ(ckt->enh->huge1, 1e30);
    EXPECT_DOUBLE_EQ(ckt->enh->huge2, 1e30);
    EXPECT_DOUBLE_EQ(ckt->enh->absStepLimit, 0.1);
    EXPECT_DOUBLE_EQ(ckt->enh->fracStepLimit, 0.25);
    EXPECT_EQ(ckt->enh->shuntOn, 0);
    EXPECT_EQ(g_mif_info.flags, 1);
    EXPECT_EQ(g_mif_info.analysisInit, 1);
    EXPECT_EQ(g_mif_info.analysisKind, 2);
    // This record is global and points at the circuit made last.
    EXPECT_EQ(g_mif_info.circuit, ckt);
}

TEST_F(CircuitTest, NodesGroundAndNumbers)
{
    CircuitNode *n1 = nullptr, *ground = nullptr, *again = nullptr;
    ASSERT_EQ(sim->newNode(ckt, &n1, uid("1")), OK);
    ASSERT_NE(ckt->nodes, nullptr);
    // The first newNode also makes the ground record ahead of its own, with number 0 and no name
    // until groundNode supplies one. That is why n1 gets number 1 and the equation count goes from
    // 1 to 2.
    EXPECT_EQ(ckt->nodes->number, 0);
    EXPECT_EQ(ckt->nodes->name, nullptr);
    EXPECT_EQ(n1->number, 1);
    EXPECT_EQ(n1->type, NODE_VOLTAGE);
    EXPECT_EQ(ckt->eqCount, 2);
    EXPECT_EQ(sim->groundNode(ckt, &ground, uid("0")), OK);
    EXPECT_EQ(ground, ckt->nodes);
    EXPECT_EQ(ground->name, uid("0"));
    // A second ground name is not taken: the caller gets the existing node, which keeps its first
    // name.
    EXPECT_EQ(sim->groundNode(ckt, &again, uid("gnd")), E_EXISTS);
    EXPECT_EQ(again, ground);
    EXPECT_EQ(ground->name, uid("0"));

    CircuitNode *found = nullptr;
    EXPECT_EQ(sim->findNode(ckt, &found, uid("1")), OK);
    EXPECT_EQ(found, n1);
    EXPECT_EQ(sim->findNode(ckt, &found, uid("nowhere")), E_NOTFOUND);
    // identity, not text: a copy of the name is another identifier
    char copy[] = "1";
    EXPECT_EQ(sim->findNode(ckt, &found, copy), E_NOTFOUND);
}

TEST_F(CircuitTest, GroundNodeOnAnEmptyCircuitCreatesIt)
{
    CircuitNode *ground = nullptr;
    EXPECT_EQ(sim->groundNode(ckt, &ground, uid("0")), OK);
    EXPECT_EQ(ground->number, 0);
    // Making ground adds no equation, because the count of a fresh circuit already includes it.
    EXPECT_EQ(ckt->eqCount, 1);
}

TEST_F(CircuitTest, BindAndTerminalCodes)
{
    Instance *inst = instance("m", "r1");
    ASSERT_NE(inst, nullptr);
    CircuitNode *n1, *n2;
    sim->newNode(ckt, &n1, uid("1"));
    sim->newNode(ckt, &n2, uid("2"));
    // Terminals count from 1 while inst->nodes counts from 0, so terminal 1 lands in nodes[0].
    // This device has two terminals, which makes 3 the first number too high.
    struct Case {
        int terminal;
        ErrorCode code;
    } const cases[] = {{0, E_NOTERM}, {-1, E_NOTERM}, {3, E_NOTERM}, {1, OK}, {2, OK}};
    for (const Case &c : cases)
        EXPECT_EQ(sim->bindNode(ckt, inst, c.terminal, c.terminal == 1 ? n1 : n2), c.code) << c.terminal;
    EXPECT_EQ(inst->nodes[0], 1);
    EXPECT_EQ(inst->nodes[1], 2);

    CircuitNode *node = nullptr;
    void *name = nullptr;
    EXPECT_EQ(sim->terminalNode(ckt, inst, 2, &node, &name), OK);
    EXPECT_EQ(node, n2);
    EXPECT_EQ(name, uid("2"));
    EXPECT_EQ(sim->terminalNode(ckt, inst, 3, &node, &name), E_NOTERM);
    // No node has number 77. The terminal is valid but its node cannot be found, so the code is
    // E_NOTFOUND and not E_NOTERM.
    inst->nodes[0] = 77;
    EXPECT_EQ(sim->terminalNode(ckt, inst, 1, &node, &name), E_NOTFOUND);
}

TEST_F(CircuitTest, NodeParameters)
{
    CircuitNode *n1;
    sim->newNode(ckt, &n1, uid("1"));
    ParmValue v = {};
    v.rValue = 2.5;
    EXPECT_EQ(sim->setNodeParm(ckt, n1, 1, &v), OK);
    EXPECT_EQ(n1->flags, NODEF_NODESET);
    v.rValue = -1.5;
    EXPECT_EQ(sim->setNodeParm(ckt, n1, 2, &v), OK);
    // The flags add up: giving an initial condition keeps the nodeset flag, and both values can
    // still be read back separately.
    EXPECT_EQ(n1->flags, NODEF_NODESET | NODEF_IC);
    v.iValue = NODE_CURRENT;
    EXPECT_EQ(sim->setNodeParm(ckt, n1, 3, &v), OK);
    EXPECT_EQ(sim->setNodeParm(ckt, n1, 4, &v), E_BADPARM);
    // A null node gets the same code as an unknown parameter number.
    EXPECT_EQ(sim->setNodeParm(ckt, nullptr, 1, &v), E_BADPARM);

    ParmValue out = {};
    EXPECT_EQ(sim->askNodeParm(ckt, n1, 1, &out), OK);
    EXPECT_DOUBLE_EQ(out.rValue, 2.5);
    EXPECT_EQ(sim->askNodeParm(ckt, n1, 2, &out), OK);
    EXPECT_DOUBLE_EQ(out.rValue, -1.5);
    EXPECT_EQ(sim->askNodeParm(ckt, n1, 3, &out), OK);
    EXPECT_EQ(out.iValue, NODE_CURRENT);
    EXPECT_EQ(sim->askNodeParm(ckt, n1, 0, &out), E_BADPARM);
}

TEST_F(CircuitTest, MadeNodesAndTheirDeletion)
{
    CircuitNode *n1, *internal = nullptr, *branch = nullptr;
    sim->newNode(ckt, &n1, uid("1"));
    ASSERT_EQ(ckt_make_volt_node(ckt, &internal, uid("r1"), "internal"), OK);
    ASSERT_EQ(ckt_make_branch(ckt, &branch, uid("v1"), "branch"), OK);
    // The name is the owner's name and the suffix joined by a number sign, and it is itself an
    // identifier that uid() finds again.
    EXPECT_EQ(internal->name, uid("r1#internal"));
    EXPECT_EQ(internal->type, NODE_VOLTAGE);
    EXPECT_EQ(internal->number, 2);
    EXPECT_EQ(branch->name, uid("v1#branch"));
    EXPECT_EQ(branch->type, NODE_CURRENT);
    EXPECT_EQ(branch->number, 3);
    // Ground, one named node, the internal node and the branch make four equations, 0 to 3.
    EXPECT_EQ(ckt->eqCount, 4);

    // a name the front end refuses: its code, its node, and nothing linked
    front_log.newUidResult = E_EXISTS;
    front_log.existingNode = n1;
    CircuitNode *refused = nullptr;
    EXPECT_EQ(ckt_make_volt_node(ckt, &refused, uid("r1"), "internal"), E_EXISTS);
    EXPECT_EQ(refused, n1);
    EXPECT_EQ(ckt->eqCount, 4);
    front_log.newUidResult = OK;

    // A number that belongs to no node is not an error: the call returns OK, changes nothing and
    // tells the front end nothing.
    EXPECT_EQ(ckt_delete_node(ckt, 42), OK);
    EXPECT_EQ(ckt->eqCount, 4);
    EXPECT_TRUE(front_log.deleted.empty());
    EXPECT_EQ(ckt_delete_node(ckt, 3), OK);  // last made first
    // Deleting the last node gives its equation number back, so the count drops from 4 to 3 and
    // lastNode steps back to the node before it.
    EXPECT_EQ(ckt->eqCount, 3);
    EXPECT_EQ(ckt->lastNode, internal);
    // The front end is told to drop the name as well.
    ASSERT_EQ(front_log.deleted.size(), 1u);
    EXPECT_EQ(front_log.deleted[0], "v1#branch");
    EXPECT_EQ(sim->deleteNode(ckt, internal), OK);
    EXPECT_EQ(ckt->lastNode, n1);
    // The list must end at the new last node, or a later walk would run into the freed record.
    EXPECT_EQ(n1->next, nullptr);
    EXPECT_EQ(ckt_find_node(ckt, 2), nullptr);
    EXPECT_EQ(ckt_find_node(ckt, 1), n1);
}

TEST_F(CircuitTest, ModelsAndInstances)
{
    Model *m = nullptr, *same = nullptr;
    ASSERT_EQ(sim->newModel(ckt, fake(), &m, uid("m")), OK);
    EXPECT_EQ(m->type, fake());
    EXPECT_EQ(ckt->modelLists[fake()], m);
    EXPECT_EQ(sim->newModel(ckt, fake(), &same, uid("m")), E_EXISTS);
    EXPECT_EQ(same, m);
    // The output pointer here still holds the model found before; the range test on the type comes
    // out as E_BADPARM.
    EXPECT_EQ(sim->newModel(ckt, DEVcount + 5, &same, uid("x")), E_BADPARM);

    Instance *a = nullptr, *b = nullptr, *dup = nullptr;
    EXPECT_EQ(sim->newInstance(ckt, nullptr, &a, uid("r1")), E_NOMOD);
    ASSERT_EQ(sim->newInstance(ckt, m, &a, uid("r1")), OK);
    ASSERT_EQ(sim->newInstance(ckt, m, &b, uid("r2")), OK);
    EXPECT_EQ(sim->newInstance(ckt, m, &dup, uid("r1")), E_EXISTS);
    // The repeated name is refused, yet the caller receives the instance that already has it.
    EXPECT_EQ(dup, a);
    EXPECT_EQ(m->instances, b);  // newest first
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->model, m);

    ParmValue v = {};
    v.rValue = 1e3;
    EXPECT_EQ(sim->setInstanceParm(ckt, a, 1, &v, nullptr), OK);
    // The fake device knows parameter 1 but not 9. Model parameters are numbered from a separate
    // range, 101 here.
    EXPECT_EQ(sim->setInstanceParm(ckt, a, 9, &v, nullptr), E_BADPARM);
    ParmValue out = {};
    EXPECT_EQ(sim->askInstanceParm(ckt, a, 1, &out, nullptr), OK);
    EXPECT_DOUBLE_EQ(out.rValue, 1e3);
    v.rValue = 50;
    EXPECT_EQ(sim->setModelParm(ckt, m, 101, &v), OK);
    EXPECT_EQ(sim->askModelParm(ckt, m, 101, &out), OK);
    EXPECT_DOUBLE_EQ(out.rValue, 50);

    v.rValue = 2.0;
    // With a record already in the pointer no name is needed, which is why null is passed as the
    // name below.
    Instance *held = a;
    EXPECT_EQ(ckt_set_inst_param("dc", &v, ckt, fake(), nullptr, &held), OK);
    EXPECT_DOUBLE_EQ(((FakeInstance *)a)->dc, 2.0);
    // Keywords are matched in exact case.
    EXPECT_EQ(ckt_set_inst_param("DC", &v, ckt, fake(), nullptr, &held), E_BADPARM);
    Model *heldModel = m;
    EXPECT_EQ(ckt_set_model_param("rsh", &v, ckt, fake(), nullptr, &heldModel), OK);
    EXPECT_DOUBLE_EQ(((FakeModel *)m)->rsh, 2.0);
    // A keyword must match in full: "r" is the beginning of "rsh" and is still refused.
    EXPECT_EQ(ckt_set_model_param("r", &v, ckt, fake(), nullptr, &heldModel), E_BADPARM);
}


// Thousands of instances in two models: each repeated name is found in its own model, also after
// the index has grown, with the instance made first; the same name in another model is new.
TEST_F(CircuitTest, RepeatedInstanceNamesAmongMany)
{
    const int count = 3000;
    Model *models[2] = {};
    ASSERT_EQ(sim->newModel(ckt, fake(), &models[0], uid("ma")), OK);
    ASSERT_EQ(sim->newModel(ckt, fake(), &models[1], uid("mb")), OK);
    // The instances are remembered in order of creation, one list for each model, so that a lookup
    // can be checked against the exact record and not just its name.
    std::vector<Instance *> made[2];
    for (int k = 0; k < count; k++)
        for (int m = 0; m < 2; m++) {
            Instance *inst = nullptr;
            // An assertion, so that a fault stops at the first name instead of being reported
            // thousands of times.
            ASSERT_EQ(sim->newInstance(ckt, models[m], &inst, uid(("x" + std::to_string(k)).c_str())), OK);
            made[m].push_back(inst);
        }
    for (int k = count - 1; k >= 0; k--)
        for (int m = 0; m < 2; m++) {
            Instance *found = nullptr;
            // The same names are offered again in reverse order. Both models hold "x0" to "x2999",
            // so a lookup by name alone could return the other model's instance.
            ASSERT_EQ(sim->newInstance(ckt, models[m], &found, uid(("x" + std::to_string(k)).c_str())), E_EXISTS);
            EXPECT_EQ(found, made[m][(size_t)k]);
            EXPECT_EQ(found->model, models[m]);
        }
    int listed = 0;
    for (Instance *inst = models[0]->instances; inst; inst = inst->next)
        listed++;
    EXPECT_EQ(listed, count);  // no repeat was added
    // New instances go to the head of the list, so the head is the one made last.
    EXPECT_EQ(models[0]->instances, made[0].back());
}
TEST_F(CircuitTest, TypesWithoutParameterSlotsRefuse)
{
    // The slots are emptied before the instance is made. An empty slot must lead to E_BADPARM and
    // not to a call through a null pointer.
    types.types[1].param = nullptr;
    types.types[1].ask = nullptr;
    types.types[1].mParam = nullptr;
    types.types[1].mAsk = nullptr;
    types.types[1].modelParms = nullptr;
    types.types[1].modelParmCount = nullptr;
    Instance *inst = instance("m2", "x1", types.index[1]);
    ASSERT_NE(inst, nullptr);
    ParmValue v = {};
    EXPECT_EQ(sim->setInstanceParm(ckt, inst, 1, &v, nullptr), E_BADPARM);
    EXPECT_EQ(sim->askInstanceParm(ckt, inst, 1, &v, nullptr), E_BADPARM);
    EXPECT_EQ(sim->setModelParm(ckt, inst->model, 101, &v), E_BADPARM);
    EXPECT_EQ(sim->askModelParm(ckt, inst->model, 101, &v), E_BADPARM);
    Model *m = inst->model;
    // Setting by keyword has no table to search here, since modelParms is null as well.
    EXPECT_EQ(ckt_set_model_param("rsh", &v, ckt, types.index[1], nullptr, &m), E_BADPARM);
}

TEST_F(CircuitTest, FindInstanceCodes)
{
    Instance *r1 = instance("m", "r1");
    Instance *r2 = instance("m2", "r2");
    Instance *x1 = instance("mx", "x1", types.index[1]);
    Model *m = r1->model;
    const int t0 = fake(), t1 = types.index[1];
    // The type is both input and output. It is written on success, so a given model replaces the
    // meaningless 99 by its own type and -1 becomes the type found; after a failure it is
    // unchanged. The codes differ by scope: a miss inside a given or named model is E_NODEV, a
    // miss in a whole type is E_NOMOD, and a miss over all types is E_NODEV again.
    struct Case {
        const char *what;
        int type;
        Model *model;
        const char *name;
        const char *modelName;
        ErrorCode code;
        Instance *found;
        int typeAfter;
    } const cases[] = {
        {"in the given model", 99, m, "r1", nullptr, OK, r1, t0},
        {"not in the given model", 99, m, "r2", nullptr, E_NODEV, nullptr, 99},
        {"in the type", t0, nullptr, "r2", nullptr, OK, r2, t0},
        {"in the named model", t0, nullptr, "r2", "m2", OK, r2, t0},
        {"not in the named model", t0, nullptr, "r1", "m2", E_NODEV, nullptr, t0},
        {"no such model name", t0, nullptr, "r1", "nomodel", E_NOMOD, nullptr, t0},
        {"not in the type", t0, nullptr, "x1", nullptr, E_NOMOD, nullptr, t0},
        {"any type", -1, nullptr, "x1", nullptr, OK, x1, t1},
        {"nowhere", -1, nullptr, "zz", nullptr, E_NODEV, nullptr, -1},
        {"type out of range", DEVcount + 3, nullptr, "r1", nullptr, E_BADPARM, nullptr, DEVcount + 3},
        {"type below -1", -2, nullptr, "r1", nullptr, E_BADPARM, nullptr, -2},
    };
    for (const Case &c : cases) {
        // The routine writes through this pointer, and the case row is constant, so it works on a
        // copy.
        int type = c.type;
        Instance *inst = nullptr;
        ErrorCode code = sim->findInstance(ckt, &type, &inst, uid(c.name), c.model,
                                           c.modelName ? uid(c.modelName) : nullptr);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(inst, c.found) << c.what;
        EXPECT_EQ(type, c.typeAfter) << c.what;
    }
    int type = -1;
    // An instance already in the pointer is taken as the answer: the name is not looked up, and
    // the type is filled in from the instance.
    Instance *given = x1;
    EXPECT_EQ(sim->findInstance(ckt, &type, &given, uid("ignored"), nullptr, nullptr), OK);
    EXPECT_EQ(type, t1);
}

TEST_F(CircuitTest, FindModelCodes)
{
    Instance *x1 = instance("mx", "x1", types.index[1]);
    Model *mx = x1->model;
    // As with instances, -1 searches all types.
    int type = -1;
    Model *model = nullptr;
    EXPECT_EQ(sim->findModel(ckt, &type, &model, uid("mx")), OK);
    EXPECT_EQ(model, mx);
    EXPECT_EQ(type, types.index[1]);
    type = -1;
    model = nullptr;
    EXPECT_EQ(sim->findModel(ckt, &type, &model, uid("none")), E_NOMOD);
    EXPECT_EQ(type, -1);
    type = fake();
    // The model exists, but under the other fake type, so a search limited to this one fails and
    // leaves the type as it was.
    EXPECT_EQ(sim->findModel(ckt, &type, &model, uid("mx")), E_NOMOD);
    EXPECT_EQ(type, fake());
    type = DEVcount + 1;
    EXPECT_EQ(sim->findModel(ckt, &type, &model, uid("mx")), E_BADPARM);
    type = 0;
    // A model already in the pointer wins over both the name and the type, and the type is
    // corrected from 0 to the model's own.
    model = mx;
    EXPECT_EQ(sim->findModel(ckt, &type, &model, uid("anything")), OK);
    EXPECT_EQ(type, types.index[1]);
}

TEST_F(CircuitTest, UnsupportedRoutines)
{
    Instance *inst = instance("m", "r1");
    Task *task = nullptr;
    // These entries are present in the table, so a caller may call them without testing for null
    // and gets E_UNSUPP.
    EXPECT_EQ(sim->deleteInstance(ckt, inst), E_UNSUPP);
    EXPECT_EQ(sim->deleteModel(ckt, inst->model), E_UNSUPP);
    EXPECT_EQ(sim->findTask(ckt, &task, uid("t")), E_UNSUPP);
}

TEST_F(CircuitTest, TasksAndJobs)
{
    Task *task = nullptr;
    ASSERT_EQ(sim->newTask(ckt, &task, uid("default")), OK);
    EXPECT_EQ(task->name, uid("default"));
    EXPECT_DOUBLE_EQ(task->temperature, 300.15);
    EXPECT_DOUBLE_EQ(task->nominalTemp, 300.15);
    EXPECT_EQ(task->maxOrder, 2);
    EXPECT_EQ(task->method, 1);
    EXPECT_EQ(task->bypass, 1);
    EXPECT_EQ(task->dcMaxIter, 100);
    EXPECT_EQ(task->dcTrcvMaxIter, 50);
    EXPECT_EQ(task->tranMaxIter, 10);
    EXPECT_EQ(task->srcSteps, 10);
    EXPECT_EQ(task->gminSteps, 10);
    EXPECT_DOUBLE_EQ(task->minBreak, 0);
    EXPECT_DOUBLE_EQ(task->abstol, 1e-12);
    EXPECT_DOUBLE_EQ(task->pivotAbsTol, 1e-13);
    EXPECT_DOUBLE_EQ(task->pivotRelTol, 1e-3);
    EXPECT_DOUBLE_EQ(task->reltol, 1e-3);
    EXPECT_DOUBLE_EQ(task->chgtol, 1e-14);
    EXPECT_DOUBLE_EQ(task->voltTol, 1e-6);
    EXPECT_DOUBLE_EQ(task->gmin, 1e-12);
    EXPECT_DOUBLE_EQ(task->trtol, 7.0);
    EXPECT_DOUBLE_EQ(task->defaultMosL, 1e-4);
    EXPECT_DOUBLE_EQ(task->defaultMosW, 1e-4);

    AnalysisJob *options = nullptr;
    ASSERT_EQ(sim->createAnalysis(ckt, AN_OPTIONS, uid("options"), &options, task), OK);
    // The options need no record of their own: the task's head serves as their job, and it is not
    // linked into the job list, so running the list does not meet it.
    EXPECT_EQ(options, &task->head);
    EXPECT_EQ(options->type, AN_OPTIONS);
    EXPECT_EQ(options->name, uid("options"));
    EXPECT_EQ(task->jobs, nullptr);

    AnalysisJob *first = nullptr, *second = nullptr;
    ASSERT_EQ(sim->createAnalysis(ckt, AN_TRAN, uid("tran1"), &first, task), OK);
    ASSERT_EQ(sim->createAnalysis(ckt, AN_TRAN, uid("tran2"), &second, task), OK);
    // Jobs are linked newest first, two of one analysis included.
    EXPECT_EQ(task->jobs, second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(first->type, AN_TRAN);
    // The count is one past the last valid analysis. The call is given the address of first, which
    // is used again below, so a refusal must leave it alone.
    EXPECT_EQ(sim->createAnalysis(ckt, CKT_ANALYSIS_COUNT, uid("x"), &first, task), E_BADPARM);

    AnalysisJob *found = nullptr;
    // Job names are compared by text, unlike node names, which are compared by address; case still
    // counts, as the next lookup shows.
    char text[] = "tran1";  // the same text under another address
    EXPECT_EQ(sim->findAnalysis(ckt, nullptr, &found, text, task), OK);
    EXPECT_EQ(found, first);
    char upper[] = "TRAN1";
    EXPECT_EQ(sim->findAnalysis(ckt, nullptr, &found, upper, task), E_NOTFOUND);

    ParmValue v = {};
    v.rValue = 1e-6;
    EXPECT_EQ(sim->setAnalysisParm(ckt, first, 2, &v), OK);
    ParmValue out = {};
    EXPECT_EQ(sim->askAnalysisParm(ckt, first, 2, &out), OK);
    EXPECT_DOUBLE_EQ(out.rValue, 1e-6);

    AnalysisJob *tf = nullptr;
    ASSERT_EQ(sim->createAnalysis(ckt, AN_TF, uid("tf"), &tf, task), OK);
    EXPECT_EQ(sim->askAnalysisParm(ckt, tf, 5, &out), E_BADPARM);  // its query refuses every id

    EXPECT_EQ(sim->deleteTask(ckt, task), OK);
}

TEST_F(CircuitTest, SimulatorTable)
{
    ASSERT_EQ(sim, &ckt_simulator);
    EXPECT_STREQ(sim->name, "Voltrax4");
    EXPECT_STREQ(sim->description, "Voltx4 circuit  simulation program");
    EXPECT_STREQ(sim->version, " ver. ");
    EXPECT_EQ(sim->numAnalyses, 10);
    const char *names[] = {"options", "AC", "DCTransfer", "DCOP", "TRAN", "PZ", "TF", "DISTO", "NOISE", "SENS"};
    for (int i = 0; i < 10; i++)
        EXPECT_STREQ(sim->analyses[i]->name, names[i]);
    EXPECT_EQ(sim->devices, DEVices);
    ASSERT_EQ(sim->numNodeParms, 3);
    EXPECT_STREQ(sim->nodeParms[0].keyword, "nodeset");
    EXPECT_EQ(sim->nodeParms[0].type, 0x2004u);
    EXPECT_STREQ(sim->nodeParms[1].description, "initial voltage");
    EXPECT_EQ(sim->nodeParms[2].type, 0x2002u);
    ASSERT_EQ(sim->numSpecialSignals, 1);
    EXPECT_STREQ(sim->specialSignals[0], "time");
    // every one of the 29 routine slots is filled
    void *const *slots = (void *const *)&sim->CKTinit;
    for (int i = 0; i < 29; i++)
        EXPECT_NE(slots[i], nullptr) << i;
    EXPECT_EQ(ckt_front_end, &recording_callbacks);
    EXPECT_DOUBLE_EQ(ckt_k_over_q, 8.617086918058125e-05);
    // The thermal voltage at the default temperature: 300.15 times 8.617086918058125e-05 is about
    // 0.025864.
    EXPECT_DOUBLE_EQ(VT, 0.02586418638455146);
    EXPECT_DOUBLE_EQ(ckt_root2, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(ckt_e, std::exp(1.0));
}

// Adds a task and a current job to the circuit fixture, because the trouble message is built from
// the circuit's current job and its trouble fields. TearDown deletes the task before the base
// class deletes the circuit.
struct TroubleTest : CircuitTest {
    Task *task = nullptr;
    void SetUp() override
    {
        CircuitTest::SetUp();
        sim->newTask(ckt, &task, uid("t"));
    }
    void TearDown() override
    {
        sim->deleteTask(ckt, task);
        CircuitTest::TearDown();
    }
    AnalysisJob *job(int type)
    {
        AnalysisJob *j = nullptr;
        sim->createAnalysis(ckt, type, uid("j"), &j, task);
        // The job is made current by hand, as no run takes place here.
        ckt->curJob = j;
        return j;
    }
    // The caller owns the returned text and must release it with vtmem_free, so it is copied
    // before it is freed. A null result becomes "(null)", which keeps a missing message visible in
    // a failed comparison.
    std::string message(const char *text)
    {
        char *m = sim->troubleMessage(ckt, text);
        std::string result = m ? m : "(null)";
        if (m)
            vtmem_free(&m);
        return result;
    }
};

TEST_F(TroubleTest, WithoutCircuitOrJobThereIsNone)
{
    EXPECT_EQ(sim->troubleMessage(nullptr, "x"), nullptr);
    // The circuit exists but has no current job yet.
    EXPECT_EQ(sim->troubleMessage(ckt, "x"), nullptr);
}

TEST_F(TroubleTest, TransientAtTimeZeroNamesTheNode)
{
    CircuitNode *n1;
    sim->newNode(ckt, &n1, uid("out"));
    job(AN_TRAN);
    ckt->troubleNode = 1;
    EXPECT_EQ(message(nullptr), "TRAN:  initial timepoint: trouble with node \"out\"\n");
    EXPECT_EQ(message(""), "TRAN:  initial timepoint: trouble with node \"out\"\n");
    // With the time no longer zero, the text gives the time and the step instead of "initial
    // timepoint".
    ckt->time = 2.5e-6;
    ckt->delta = 1e-9;
    EXPECT_EQ(message("Error, Timestep too small"),
              "TRAN:  Error, Timestep too small; time = 2.5e-06, timestep = 1e-09: trouble with node \"out\"\n");
    // No node has this number, and the message says so rather than failing.
    ckt->troubleNode = 9;
    EXPECT_EQ(message(nullptr), "TRAN:  time = 2.5e-06, timestep = 1e-09: trouble with node \"UNKNOWN NODE\"\n");
}

TEST_F(TroubleTest, DomainsAndCauses)
{
    Instance *r1 = instance("rmod", "r1");
    job(AN_AC);
    // The circuit stores angular frequency and the message divides by two pi, so this prints as
    // 1000.
    ckt->omega = 2 * std::numbers::pi * 1e3;
    EXPECT_EQ(message(nullptr), "AC:  frequency = 1000: cause unrecorded.\n");
    // With neither a trouble node nor a trouble element set, the message says that the cause is
    // unrecorded. An element is described by its model name and its own name.
    ckt->troubleElt = r1;
    EXPECT_EQ(message(nullptr), "AC:  frequency = 1000: trouble with rmod-instance r1\n");
    ckt->troubleElt = nullptr;
    job(AN_DCOP);
    // An operating point has no time, frequency or sweep to report, so the separators are left
    // with nothing between them.
    EXPECT_EQ(message("x"), "DCOP:  x; : cause unrecorded.\n");
}

TEST_F(TroubleTest, SweepGivesEachLevelsSourceValue)
{
    Instance *v1 = instance("vmod", "v1");
    Instance *v2 = instance("vmod", "v2");
    ((FakeInstance *)v1)->dc = 0.5;
    ((FakeInstance *)v2)->dc = 3;
    // The cast holds because the job was made as a DC transfer. Names and sources are filled in by
    // hand, as no sweep runs to find them.
    DCTJob *sweep = (DCTJob *)job(AN_DCTRANSFER);
    sweep->name[0] = uid("v1");
    sweep->source[0] = v1;
    EXPECT_EQ(message(nullptr), "DCTransfer:   v1 = 0.5: cause unrecorded.\n");
    // The nesting is the index of the last level in use: 0 prints one source, 1 prints two. The
    // values come from the instances, 0.5 and 3, not from the sweep's start or step.
    sweep->nesting = 1;
    sweep->name[1] = uid("v2");
    sweep->source[1] = v2;
    EXPECT_EQ(message(nullptr), "DCTransfer:   v1 = 0.5 v2 = 3: cause unrecorded.\n");
}

TEST_F(TroubleTest, LongNamesDoNotOverrunTheMessage)
{
    std::string longName(3000, 'n');
    CircuitNode *n1;
    sim->newNode(ckt, &n1, uid(longName));
    job(AN_TRAN);
    ckt->troubleNode = 1;
    std::string text(2000, 't');
    std::string m = message(text.c_str());
    // The 2000 characters of text and the 3000 of the name must both come out whole, so the buffer
    // has to be sized from the actual strings.
    EXPECT_EQ(m, "TRAN:  " + text + "; initial timepoint: trouble with node \"" + longName + "\"\n");
}

TEST_F(CircuitTest, FindBranchWithoutSlotsIsZero)
{
    instance("m", "v1");
    // Zero means that no branch was found. It cannot be mistaken for a branch, since equation 0 is
    // ground's.
    EXPECT_EQ(ckt_find_branch(ckt, uid("v1")), 0);
}

TEST_F(CircuitTest, DeleteCircuitTakesEverything)
{
    // LeakSanitizer checks that nodes, models, instances and side blocks all go
    CircuitNode *n;
    sim->newNode(ckt, &n, uid("1"));
    instance("m", "r1");
    instance("m2", "x1", types.index[1]);
    // A breakpoint makes the circuit hold a list of its own that must be freed too.
    ckt_set_break(ckt, 1.0);
    SimCircuit *other = nullptr;
    ASSERT_EQ(sim->CKTinit(&other), OK);
    // Making a second circuit moves the global record to it, and deleting that circuit clears the
    // record instead of returning it to the first. TearDown then deletes the first circuit with
    // the record already null.
    EXPECT_EQ(g_mif_info.circuit, other);
    EXPECT_EQ(sim->deleteCircuit(other), OK);
    EXPECT_EQ(g_mif_info.circuit, nullptr);
}

}  // namespace
