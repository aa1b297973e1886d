// Arbitrary source: DC solutions through the expression's derivatives, the AC gain of its
// small-signal derivative, current control, and the refused and constant expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <initializer_list>
#include <string>

#include "devices/elements/asrc/asrcdefs.h"
#include "input/inpdefs.h"
#include "input/ptree.h"
#include "tests/devices/elements/simbench.h"
#include "tests/input/inpfake.h"
#include "tests/input/inptest.h"

namespace {

using simbench::record;

// A circuit whose nodes are the symbol tables' terminals, so that expressions and devices
// name the same nodes.
class Asrc : public ::testing::Test {
protected:
    void SetUp() override
    {
        tables = names.tables = inp_new_tables(32);
        char *ground = dup_string("0");
        CircuitNode *node = nullptr;
        inp_insert_ground(c.ckt, &ground, tables, &node);
    }

    CircuitNode *term(const char *name)
    {
        char *copy = dup_string(name);
        CircuitNode *node = nullptr;
        inp_insert_term(c.ckt, &copy, tables, &node);
        return node;
    }

    Instance *add(const char *typeName, const char *name, std::initializer_list<const char *> nodes)
    {
        int type = ckt_type_index(typeName);
        Model *model = nullptr;
        std::string modelName = std::string("m-") + typeName;
        int t = type;
        if (findModel(c.ckt, &t, &model, simbench::intern(modelName)) != OK) {
            EXPECT_EQ(newModel(c.ckt, type, &model, simbench::intern(modelName)), OK);
        }
        Instance *inst = nullptr;
        char *uid = dup_string(name);
        inp_insert_name(&uid, tables);
        EXPECT_EQ(newInstance(c.ckt, model, &inst, uid), OK);
        int terminal = 1;
        for (const char *n : nodes)
            EXPECT_EQ(bindNode(c.ckt, inst, terminal++, term(n)), OK);
        return inst;
    }

    Instance *source(const char *name, const char *pos, const char *neg, const char *form, const char *expression)
    {
        Instance *inst = add("ASRC", name, {pos, neg});
        std::string text = expression;
        char *cursor = text.data();
        ParmValue value{};
        ptree_build(&cursor, &value.tValue, c.ckt, tables);
        EXPECT_NE(value.tValue, nullptr) << expression;
        EXPECT_EQ(ckt_set_inst_param(form, &value, c.ckt, inst->model->type, nullptr, &inst), OK);
        return inst;
    }

    Instance *element(const char *type, const char *name, const char *a, const char *b, const char *key, double v)
    {
        Instance *inst = add(type, name, {a, b});
        EXPECT_EQ(c.set(inst, key, v), OK);
        return inst;
    }

    // The tables' names are the circuit's identifiers: they go after the circuit.
    struct Names {
        SymbolTables *tables = nullptr;
        ~Names()
        {
            if (tables)
                inpfake::Circuit::free_names_of(tables);
        }
    } names;
    simbench::Circuit c;
    SymbolTables *tables = nullptr;
};

TEST_F(Asrc, OperatingPoints)
{
    element("Vsource", "v1", "in", "0", "dc", 2.0);
    source("b1", "out", "0", "v", "v(in)*v(in) + 1");          // a nonlinear voltage
    element("Resistor", "r1", "out", "0", "resistance", 1e3);
    source("b2", "0", "n", "i", "v(in)*1e-3");                  // 2 mA into n
    element("Resistor", "r2", "n", "0", "resistance", 1e3);
    element("Resistor", "r3", "in", "m", "resistance", 1e3);
    source("b3", "m", "0", "i", "1e-3*v(m)^2");                 // (2 - vm) / 1k = vm^2 / 1k
    source("b4", "0", "k", "i", "i(v1)*2");                     // a current-controlled source
    element("Resistor", "r4", "k", "0", "resistance", 1.0);
    source("b5", "c5", "0", "v", "3");                          // a constant expression
    element("Resistor", "r5", "c5", "0", "resistance", 1.0);
    ASSERT_EQ(c.op(), OK) << (record().messages.empty() ? "" : record().messages[0]);
    EXPECT_NEAR(c.value("out"), 5.0, 1e-9);
    EXPECT_NEAR(c.value("n"), 2.0, 1e-9);
    EXPECT_NEAR(c.value("m"), 1.0, 1e-6);
    // v1 delivers 1 mA into r3, so its branch current is -1 mA
    EXPECT_NEAR(c.value("k"), -2e-3, 1e-9);
    EXPECT_NEAR(c.value("c5"), 3.0, 1e-9);
}

TEST_F(Asrc, AcGainIsTheDerivativeAtTheOperatingPoint)
{
    Instance *v = element("Vsource", "v1", "in", "0", "dc", 1.5);
    ASSERT_EQ(c.set_vector(v, "ac", {1.0}), OK);
    source("b1", "out", "0", "v", "v(in)^3");
    element("Resistor", "r1", "out", "0", "resistance", 1e3);
    source("b2", "0", "n", "i", "2e-3*sin(v(in))");
    element("Resistor", "r2", "n", "0", "resistance", 1e3);
    ASSERT_EQ(c.ac_sweep_1k_2k(), OK);
    ASSERT_FALSE(record().points.empty());
    auto complex_of = [](const char *name) {
        size_t at = 0;
        while (at < record().dataNames.size() && record().dataNames[at] != name) at++;
        EXPECT_LT(at, record().dataNames.size()) << name;
        return std::complex<double>(record().points[0][2 * at], record().points[0][2 * at + 1]);
    };
    EXPECT_NEAR(std::abs(complex_of("out") - 3 * 1.5 * 1.5), 0.0, 1e-9);
    EXPECT_NEAR(std::abs(complex_of("n") - 2.0 * std::cos(1.5)), 0.0, 1e-9);
}

// The test evaluates at the new solution: 5 V from v(in) = 2 takes a tolerance of 5 mV, so a
// controlling node that moved by 10 mV after the last load (40 mV more) is not converged.
TEST_F(Asrc, ConvergenceTestReadsTheNewSolution)
{
    element("Vsource", "v1", "in", "0", "dc", 2.0);
    Instance *b1 = source("b1", "out", "0", "v", "v(in)*v(in) + 1");
    element("Resistor", "r1", "out", "0", "resistance", 1e3);
    ASSERT_EQ(c.op(), OK);
    SimCircuit *ckt = c.ckt;
    const int in = term("in")->number;
    struct Case {
        double moved;
        int noncon;
    };
    const Case cases[] = {{0.0, 0}, {1e-4, 0}, {1e-2, 1}};
    for (const Case &k : cases) {
        for (int n = 0; n < ckt->eqCount; n++)
            ckt->rhs[n] = ckt->rhsOld[n];
        ckt->rhs[in] += k.moved;
        ckt->noncon = 0;
        ckt->troubleElt = nullptr;
        ASSERT_EQ(ASRCconvTest(b1->model, ckt), OK);
        EXPECT_EQ(ckt->noncon, k.noncon) << k.moved;
        EXPECT_EQ(ckt->troubleElt, k.noncon ? b1 : nullptr);
    }
}

TEST_F(Asrc, RefusedAndConstantExpressions)
{
    {
        inptest::Capture errors(&ErrorStream);
        source("b1", "0", "n", "i", "5");
        EXPECT_EQ(errors.text(), "Error,b1 ignored, An arbitrary source  must reference at least one variable");
    }
    element("Resistor", "r1", "n", "0", "resistance", 1.0);
    ASSERT_EQ(c.op(), OK);
    EXPECT_NEAR(c.value("n"), 5.0, 1e-9);  // still loads its constant current

    source("b2", "t", "0", "v", "time");
    element("Resistor", "r2", "t", "0", "resistance", 1.0);
    EXPECT_NE(c.op(), OK);  // the special signal is refused by the load
}

TEST_F(Asrc, UnknownControllingSourceStopsSetup)
{
    source("b1", "0", "n", "i", "i(vnone)");
    element("Resistor", "r1", "n", "0", "resistance", 1.0);
    EXPECT_NE(c.op(), OK);
    ASSERT_FALSE(record().messages.empty());
    EXPECT_EQ(record().messages[0], "Fatal error: b1: unknown controlling source vnone");
}

}  // namespace
