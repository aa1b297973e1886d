// The generic code-model routines on poly instances of a loaded deck: set-up and unsetup,
// input limiting, automatic partials, the convergence test, pole-zero load, ask, param and delete.
#include "tests/frontend/cptest.h"

#include <cmath>
#include <cstring>

#include "events/mifdefs.h"
#include "kernel/cktdefs.h"
#include "kernel/mifinfo.h"

namespace {

class MifRoutines : public FrontEnd {
protected:
    std::string values(const char *name)
    {
        take_output();
        cp_evloop((std::string("echo $&") + name).c_str());
        return take_output();
    }
    SimCircuit *ckt() { return ft_curckt->ckt; }
    Model *poly_models() { return ckt()->modelLists[ckt_type_index("poly")]; }
    // Searches all models of the type and returns nullptr for an unknown name. port() uses the
    // result unchecked, so it may only be asked for instances that exist.
    CodeModelInstance *instance(const char *name)
    {
        for (Model *m = poly_models(); m; m = m->next)
            for (Instance *i = m->instances; i; i = i->next)
                if (std::strcmp((const char *)i->name, name) == 0)
                    return (CodeModelInstance *)i;
        return nullptr;
    }
    // Branch equations are in the node list too, named after instance, connection and port, as in
    // a1#branch_1_0. An unknown name gives 0, which the tests read as a branch that does not
    // exist.
    int node_number(const char *name)
    {
        for (CircuitNode *n = ckt()->nodes; n; n = n->next)
            if (n->name && std::strcmp((const char *)n->name, name) == 0)
                return n->number;
        return 0;
    }
    CodeModelPort *port(const char *inst, int conn, int index) { return instance(inst)->conn[conn]->port[index]; }
};

TEST_F(MifRoutines, SetupMakesBranchesStatesAndPartialElements)
{
    load("t\nv1 1 0 dc 1\nv2 2 0 dc 2\nv3 3 0 dc 3\nr4 4 0 1k\na1 [1 2 3] 4 pm\n"
         ".model pm poly coef=[0 1 1 1]\n.end\n");
    run({"op"});
    // The coefficients are a constant 0 and a factor of 1 per input: 0 + 1 + 2 + 3 = 6.
    EXPECT_EQ(values("v(4)"), "6\n");
    CodeModelPort *out = port("a1", 1, 0);
    int branch = node_number("a1#branch_1_0");
    EXPECT_NE(branch, 0);
    EXPECT_EQ(out->eqBranch, branch);
    EXPECT_EQ(out->eqInputBranch, branch);
    // The input ports take consecutive state slots, so the first one fixes the numbers of the
    // others.
    int first = port("a1", 0, 0)->stateIndex;
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(port("a1", 0, k)->stateIndex, first + k);
        // a voltage-controlled voltage source: two elements on the branch row per input
        EXPECT_NE(out->partialElements[0][k].e[0], nullptr);
        EXPECT_NE(out->partialElements[0][k].e[1], nullptr);
        EXPECT_EQ(out->partialElements[0][k].e[2], nullptr);
    }
    EXPECT_EQ(out->partialElements[1], nullptr);  // the output connection is no input

    // Unsetup removes the branch nodes and clears their numbers but keeps the instance and its
    // ports, so out can still be read afterwards.
    ASSERT_EQ(ckt_unsetup(ckt()), OK);
    EXPECT_EQ(node_number("a1#branch_1_0"), 0);
    EXPECT_EQ(out->eqInputBranch, 0);
    EXPECT_EQ(instance("a1")->initialized, 0);
}

TEST_F(MifRoutines, CurrentInputsAndOutputs)
{
    // a zero-volt branch senses the 1 mA pushed into node 6; the named source senses i(v1) = -2 mA
    load("t\nv1 1 0 dc 2\nr1 1 0 1k\ni6 0 6 dc 1m\nr2 2 0 1k\nr3 3 0 1k\n"
         "a1 [%i 6] 2 pm\na2 [%vnam v1] %i 3 pm\n.model pm poly coef=[0 1k]\n.end\n");
    run({"op"});
    EXPECT_EQ(values("v(2)"), "1\n");    // 1k x 1 mA as a voltage
    EXPECT_EQ(values("v(3)"), "2000\n"); // an output of 1k x (-2 mA) = -2 A drawn out of node 3, into r3
    // No resistor hangs on node 6; the sensing branch alone ties it to ground and holds it at 0 V
    // while the 1 mA flows through.
    EXPECT_EQ(values("v(6)"), "0\n");
    EXPECT_NE(node_number("a1#ibranch_0_0"), 0);
    EXPECT_EQ(port("a1", 0, 0)->eqInputBranch, node_number("a1#ibranch_0_0"));
    ASSERT_EQ(ckt_unsetup(ckt()), OK);
    EXPECT_EQ(node_number("a1#ibranch_0_0"), 0);
    EXPECT_EQ(port("a1", 0, 0)->eqInputBranch, 0);
}

TEST_F(MifRoutines, UnknownControllingSourceEndsTheSetup)
{
    load("t\nv1 1 0 dc 2\nr1 1 0 1k\nr2 2 0 1k\na1 [%vnam vx] 2 pm\n.model pm poly coef=[0 1]\n.end\n");
    // Drops messages left from loading, so the text searched below comes from the op command.
    take_errors();
    run({"op"});
    std::string errors = take_errors();
    EXPECT_NE(errors.find("Fatal error: a1: unknown controlling source vx"), std::string::npos) << errors;
    int states = 0;
    // The command only yields text; calling the set-up directly shows the error code as well. The
    // state counter is a throwaway.
    EXPECT_EQ(MIFsetup(ckt()->matrix, poly_models(), ckt(), &states), E_BADPARM);
}

// Loads once more with the solution the test sets, in a plain DC iteration.
void load_with(SimCircuit *ckt, Model *models, int node, double value)
{
    ckt->rhsOld[node] = value;
    ckt->mode = MODE_DCOP | MODE_INITFLOAT;
    // Cleared first, so that a nonzero count after the load comes from this load alone.
    ckt->noncon = 0;
    MIFload(models, ckt);
}

TEST_F(MifRoutines, ConvergenceLimitingOfInputs)
{
    load("t\nv1 1 0 dc 2\nr1 1 0 1k\nr2 2 0 1k\na1 [1] 2 pm\n.model pm poly coef=[1 2 3]\n"
         ".options convlimit\n.end\n");
    run({"op"});
    EXPECT_EQ(values("v(2)"), "17\n");  // limiting slows the iteration, not the answer
    CodeModelPort *in = port("a1", 0, 0);
    int node = in->eqNode1;
    ASSERT_EQ(ckt()->enh->convLimit, 1);

    // The limiter measures the change from the value left in input.rvalue, so this plays the part
    // of the previous iteration. Going from 0 to 5 is cut to a step of 0.1, because a fraction of
    // 0 would allow no movement.
    in->input.rvalue = 0.0;
    load_with(ckt(), poly_models(), node, 5.0);
    EXPECT_DOUBLE_EQ(in->input.rvalue, 0.1);  // the absolute limit
    EXPECT_EQ(ckt()->noncon, 1);
    // The state holds the limited value as well, in agreement with what the model was given.
    EXPECT_DOUBLE_EQ(ckt()->states[0][in->stateIndex], 0.1);

    in->input.rvalue = 4.0;
    load_with(ckt(), poly_models(), node, 10.0);
    EXPECT_DOUBLE_EQ(in->input.rvalue, 5.0);  // 4 x 0.25
    EXPECT_EQ(ckt()->noncon, 1);

    // The allowed step from 4 is 1, so a change of 0.5 passes unaltered and does not count as
    // non-convergence.
    in->input.rvalue = 4.0;
    load_with(ckt(), poly_models(), node, 4.5);
    EXPECT_DOUBLE_EQ(in->input.rvalue, 4.5);
    EXPECT_EQ(ckt()->noncon, 0);

    // At the junction-initialised pass the input reads 0, although the solution vector still holds
    // 4.5 for the node.
    ckt()->mode = MODE_DCOP | MODE_INITJCT;
    MIFload(poly_models(), ckt());
    EXPECT_EQ(in->input.rvalue, 0.0);
}

TEST_F(MifRoutines, AutomaticPartialsMatchTheModel)
{
    load("t\nv1 1 0 dc 2 ac 1\nr1 1 0 1k\nr2 2 0 1k\na1 [1] 2 pm\n.model pm poly coef=[1 2 3]\n"
         ".options autopartial\n.end\n");
    run({"op"});
    EXPECT_EQ(values("v(2)"), "17\n");
    CodeModelPort *out = port("a1", 1, 0);
    // The exact slope is 2 + 6 x 2 = 14. The forward difference adds 3 x 1e-6 from the square
    // term, which the tolerance of 1e-5 covers.
    EXPECT_NEAR(out->partial[0][0], 14.0, 1e-5);  // (f(2 + 1e-6) - f(2)) / 1e-6
    EXPECT_DOUBLE_EQ(out->output.rvalue, 17.0);   // the last call has the unchanged input
}

TEST_F(MifRoutines, ConvergenceTestOfWatchedValues)
{
    load("t\nv1 1 0 dc 2\nr1 1 0 1k\nr2 2 0 1k\na1 [1] 2 pm\n.model pm poly coef=[1 2]\n.end\n");
    run({"op"});
    CodeModelInstance *inst = instance("a1");
    SimCircuit *c = ckt();
    // Fixed here so that the cases below do not depend on the default tolerances.
    c->reltol = 1e-3;
    c->abstol = 1e-12;
    int slot = port("a1", 0, 0)->stateIndex;
    inst->convCount = 1;
    inst->conv = (CodeModelConvEntry *)vtmem_calloc(1, sizeof(CodeModelConvEntry));
    // The entry locates its watched value by bytes from the start of the state vector, hence the
    // slot times the size of a double.
    inst->conv[0].byteOffset = slot * (int)sizeof(double);
    struct Case {
        double last, current;
        int noncon;
    };
    // A change of 0.01 exceeds the relative tolerance of about 0.001, one of 0.0005 stays within
    // it, and 0 against 0 passes without any relative allowance.
    const Case cases[] = {{1.0, 1.0 + 10 * 1e-3, 1}, {1.0, 1.0 + 0.5e-3, 0}, {0.0, 0.0, 0}};
    for (const Case &k : cases) {
        inst->conv[0].last = k.last;
        c->states[0][slot] = k.current;
        c->noncon = 0;
        MIFconvTest(poly_models(), c);
        EXPECT_EQ(c->noncon, k.noncon) << k.current;
        // The last value moves on whether or not the test passed, so the next iteration compares
        // with the newest one.
        EXPECT_EQ(inst->conv[0].last, k.current);
    }
}

TEST_F(MifRoutines, PoleZeroLoadUsesTheGains)
{
    load("t\nv1 1 0 dc 2 ac 1\nr1 1 0 1k\nr2 2 0 1k\na1 [1] 2 pm\n.model pm poly coef=[1 2 3]\n.end\n");
    run({"op"});
    SimCircuit *c = ckt();
    int kind = g_mif_info.analysisKind = 0;
    ParmComplex s = {-3.0, 5.0};
    CodeModelPort *out = port("a1", 1, 0);
    // Zeroed so that the 14 checked below can only come from this load. It is the slope 2 + 6 v(1)
    // at 2 V, real although s is complex.
    out->acGain[0][0] = {0, 0};
    MIFpzLoad(poly_models(), c, &s);
    EXPECT_DOUBLE_EQ(out->acGain[0][0].real, 14.0);
    EXPECT_DOUBLE_EQ(out->acGain[0][0].imag, 0.0);
    EXPECT_EQ(c->omega, 0.0);
    EXPECT_EQ(g_mif_info.analysisKind, kind);
}

TEST_F(MifRoutines, ParamAskAndDelete)
{
    load("t\nv1 1 0 dc 2\nr1 1 0 1k\nr2 2 0 1k\nr3 3 0 1k\na1 [1] 2 pm\na2 [1] 3 pm\n"
         ".model pm poly coef=[1 2 3]\n.end\n");
    run({"op"});
    Model *model = poly_models();
    ParmValue value = {};
    ASSERT_EQ(MIFmAsk(ckt(), model, 0, &value), OK);
    ASSERT_EQ(value.v.numValue, 3);
    EXPECT_EQ(value.v.vec.rVec[2], 3.0);
    // The array returned for a vector parameter belongs to the caller.
    vtmem_free(&value.v.vec.rVec);
    EXPECT_EQ(MIFmAsk(ckt(), model, 1, &value), E_BADPARM);
    EXPECT_EQ(MIFask(ckt(), (Instance *)instance("a1"), 0, &value, nullptr), E_BADPARM);  // a model id

    double coefs[] = {0, 4};
    value.v.numValue = 2;
    value.v.vec.rVec = coefs;
    ASSERT_EQ(MIFmParam(0, &value, model), OK);
    EXPECT_EQ(MIFmParam(1, &value, model), E_BADPARM);
    run({"op"});
    // 0 + 4 x 2 = 8. Had the old third coefficient survived the shorter array, its 3 x 4 would
    // make this 20.
    EXPECT_EQ(values("v(2)"), "8\n");

    // cleanup is a plain function pointer, so the lambda replacing it cannot capture; the counter
    // and the original routine are static for that reason. The lambda still calls the original,
    // which releases poly's own data.
    static int cleanups = 0;
    CodeModelInstance *a2 = instance("a2");
    ASSERT_NE(a2->cleanup, nullptr);  // poly's gains go with the instance
    void (*own)(void *) = a2->cleanup;
    static void (*release)(void *) = nullptr;
    release = own;
    a2->cleanup = [](void *arg) {
        cleanups++;
        release(arg);
    };
    // An instance can be deleted by name, as here, or through a pointer to it with a null name, as
    // for a1 below. The local a2 must not be used after this call.
    EXPECT_EQ(MIFdelete(model, instance("a2")->name, nullptr), OK);
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(instance("a2"), nullptr);
    Instance *first = model->instances;
    EXPECT_EQ(MIFdelete(model, nullptr, &first), OK);
    // a1 was the instance just deleted through the pointer, so its name is no longer found.
    EXPECT_EQ(MIFdelete(model, (void *)"a1", nullptr), E_NODEV);
    EXPECT_EQ(MIFmDelete(&ckt()->modelLists[ckt_type_index("poly")], (void *)"nomodel", nullptr), E_NOMOD);
}

}  // namespace
