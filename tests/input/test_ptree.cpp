// Expression parse trees: grammar and precedence, evaluation guards, folding, and derivative
// trees checked against finite differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "events/evtstart.h"
#include "events/udninfo.h"
#include "inpfake.h"
#include "inptest.h"
#include "input/inpaskpart.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpsim.h"
#include "input/ptree.h"
#include "kernel/cktdefs.h"
#include "kernel/cktext.h"

namespace {

// A circuit and symbol tables for the trees to name their nodes in.
class Trees : public ::testing::Test {
protected:
    // Ground is entered before any tree is built, so that "0" in an expression finds the ground
    // node. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_EQ(inp_sim()->CKTinit(&ckt), OK);
        tables = inp_new_tables(16);
        char *ground = dup_string("0");
        CircuitNode *node = nullptr;
        inp_insert_ground(ckt, &ground, tables, &node);
    }
    // Nodes point at the interned name strings, so the circuit is deleted first, while those
    // strings still exist.
    void TearDown() override
    {
        inp_sim()->deleteCircuit(ckt);
        inpfake::Circuit::free_names_of(tables);
    }

    // Parses a copy of the text, since the parser moves a char pointer through it, and returns
    // null on failure. The copy lives in the fixture and is replaced by the next build. rest
    // receives whatever follows the expression, also after a failure.
    Ptree *build(const std::string &text, std::string *rest = nullptr)
    {
        buffer = text;
        char *cursor = buffer.data();
        Ptree *tree = nullptr;
        ptree_build(&cursor, &tree, ckt, tables);
        if (rest)
            *rest = cursor;
        return tree;
    }

    // The node named so, made if new, as the trees find it.
    CircuitNode *node(const char *name)
    {
        // The tables keep this copy or free it when the name is already known, so it is not freed
        // here. The result code is ignored because found is set in both cases.
        char *copy = dup_string(name);
        CircuitNode *found = nullptr;
        inp_insert_term(ckt, &copy, tables, &found);
        return found;
    }

    // Variable values by node name: v(1) and v(2); any current reads `current`.
    void values_for(const Ptree *tree, double v1, double v2, double current, double *vals)
    {
        // A variable used several times has one slot. Any node other than 1 gets v2, so
        // expressions evaluated through this helper should name only nodes 1 and 2.
        for (int k = 0; k < tree->numVars; k++) {
            if (tree->varTypes[k] == PT_VAR_NODE)
                vals[k] = tree->vars[k].nValue == node("1") ? v1 : v2;
            else
                vals[k] = current;
        }
    }

    // Builds and evaluates in one step, with currents and signals at 0. The result starts as NAN,
    // which fails a later comparison if the evaluation sets nothing. The arrays limit an
    // expression to eight different variables.
    double value(const std::string &text, double v1 = 0.0, double v2 = 0.0)
    {
        Ptree *tree = build(text);
        EXPECT_NE(tree, nullptr) << text;
        if (!tree)
            return NAN;
        double vals[8] = {};
        double derivs[8] = {};
        values_for(tree, v1, v2, 0.0, vals);
        double result = NAN;
        EXPECT_EQ(tree->eval(tree, 1e-12, &result, vals, derivs), 0) << text;
        return result;
    }

    SimCircuit *ckt = nullptr;
    SymbolTables *tables = nullptr;
    std::string buffer;
};

// A count of zero gives an empty string.
std::string repeated(const std::string &text, int count)
{
    std::string all;
    for (int k = 0; k < count; k++)
        all += text;
    return all;
}

TEST_F(Trees, GrammarAndPrecedence)
{
    struct Case {
        const char *text;
        double v1, v2;
        double expected;
    };
    // Comparisons and logic give 3.5 for true and 0.3 for false, and an operand is true only above
    // 1.5. So ~(1) is 3.5, and (1 > 2)|(3 > 2) joins 0.3 and 3.5 into 3.5. Above its limit expl
    // goes on along the tangent: expl(3, 2) is exp(2) * (1 + 3 - 2), and expld gives the slope
    // exp(2).
    const Case cases[] = {
        {"1+2*3", 0, 0, 7},
        {"(1+2)*3", 0, 0, 9},
        {"2^3^2", 0, 0, 512},          // right-associative
        {"-2^2", 0, 0, 4},             // unary minus binds tighter than ^
        {"2*-3", 0, 0, -6},
        {"10/4-1", 0, 0, 1.5},
        {"8-2-1", 0, 0, 5},
        {"1k+1", 0, 0, 1001},          // deck number syntax
        {"= 2*3", 0, 0, 6},            // "=" is passed over like a blank
        {"2 3", 0, 0, 2},              // two values in a row end the expression
        {"2>1", 0, 0, 3.5},            // a unit after a number stops at an operator
        {"1mv+1", 0, 0, 1.001},        // but letters after a number are its unit
        {"v(1)>2?10:20", 3, 0, 10},
        {"v(1)>2?10:20", 1, 0, 20},
        {"pi>3", 0, 0, 3.5},
        {"2 > 1", 0, 0, 3.5},
        {"1 > 2", 0, 0, 0.3},
        {"1 < 2", 0, 0, 3.5},
        {"~(2)", 0, 0, 0.3},
        {"~(1)", 0, 0, 3.5},
        {"(1 > 2)|(3 > 2)", 0, 0, 3.5},
        {"(2 > 1)&(1 > 2)", 0, 0, 0.3},
        {"1+2 > 2", 0, 0, 3.5},          // comparisons sit below + and -
        {"pi", 0, 0, 3.141592653589793},
        {"E", 0, 0, 2.718281828459045},
        {"sin(0)+cos(0)", 0, 0, 1},
        {"v(1)*v(2)", 3, 4, 12},
        {"v(1,2)", 3, 4, -1},
        {"V(1) - v(2)/2", 3, 4, 1},
        {"v(1)>2 ? 10 : 20", 3, 0, 10},
        {"v(1)>2 ? 10 : 20", 1, 0, 20},
        {"v(1)>2 ? 10 : v(1)>0.5 ? 30 : 40", 3, 0, 10},
        {"v(1)>2 ? 10 : v(1)>0.5 ? 30 : 40", 1, 0, 30},
        {"v(1)>2 ? 10 : v(1)>0.5 ? 30 : 40", 0, 0, 40},
        {"expl(1, 2)", 0, 0, std::exp(1.0)},
        {"expl(3, 2)", 0, 0, std::exp(2.0) * 2},
        {"expld(3, 2)", 0, 0, std::exp(2.0)},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(value(c.text, c.v1, c.v2), c.expected, 1e-12 * std::fabs(c.expected)) << c.text;
}

TEST_F(Trees, GuardsOfOperatorsAndFunctions)
{
    struct Case {
        const char *text;
        double expected;
    };
    // Arguments outside a function's domain are moved to its edge instead of giving NaN or
    // infinity. Past 230.26 exp continues as a straight line: exp(300) is exp(230.26) * 70.74, and
    // at 230.26 itself the factor is 1, so the two pieces meet. A negative base is kept for whole
    // exponents, as in (-2)^3, but becomes 1e-100 for 1/3.
    const Case cases[] = {
        {"1/0", 1e100},
        {"0^-1", 1e100},
        {"0^0", 0},
        {"0^2", 0},
        {"(-8)^(1/3)", std::pow(1e-100, 1.0 / 3.0)},
        {"(-2)^3", -8},
        {"(-3)^(-2)", 1.0 / 9.0},
        {"exp(300)", std::exp(230.26) * (300 - 229.26)},
        {"ln(0)", std::log(1e-100)},
        {"log(1e200)", 100},
        {"sqrt(-4)", 0},
        {"acosh(0.5)", 0},
        {"atanh(1)", 0.5 * std::log((1 + (1 - 1e-12)) / (1 - (1 - 1e-12)))},
        {"sgn(-3)", -1},
        {"sin(7)", std::sin(7 - 2 * M_PI)},
        {"abs(-2)", 2},
    };
    // The tolerance scales with the expected value, so the rows that expect 0 must match exactly.
    for (const Case &c : cases)
        EXPECT_NEAR(value(c.text), c.expected, 1e-9 * std::fabs(c.expected)) << c.text;
}

TEST_F(Trees, VariablesAreSharedAndTextAfterTheExpressionIsLeft)
{
    Ptree *tree = build("v(1)*v(1) + v(1,2) + i(vin) + time");
    ASSERT_NE(tree, nullptr);
    // v(1) appears three times but counts once; v(1,2) adds only node 2, and vin and time bring
    // the total to four. Slots are numbered by first appearance.
    ASSERT_EQ(tree->numVars, 4);
    EXPECT_EQ(tree->varTypes[0], PT_VAR_NODE);
    EXPECT_EQ(tree->varTypes[1], PT_VAR_NODE);
    EXPECT_EQ(tree->varTypes[2], PT_VAR_CURRENT);
    // A current variable holds the source's name as a string, not a node pointer.
    EXPECT_STREQ((const char *)tree->vars[2].uValue, "vin");
    EXPECT_EQ(tree->varTypes[3], PT_VAR_SIGNAL);
    EXPECT_EQ(tree->vars[0].nValue, node("1"));

    std::string rest;
    tree = build("3(4)", &rest);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->tree->type, PT_CONSTANT);
    // A number cannot be called like a function, so the expression ends before the parenthesis and
    // is still a success.
    EXPECT_EQ(rest, "(4)");

    tree = build("sin(0) + v(1)*1");  // the parser itself neither folds nor simplifies
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->tree->left->type, PT_FUNCTION);
    EXPECT_EQ(tree->tree->right->type, PT_TIMES);
}

// Inside v( ) and i( ) a name is read whole, whatever it begins with: subcircuit-qualified
// numeric nodes are not a number and a ':', and no name there is a constant or a signal.
TEST_F(Trees, ReferenceNamesAreReadWhole)
{
    struct Case {
        const char *text;
        std::vector<const char *> nodes;  // the node variables in order
        const char *current;              // the source of the one current variable, if any
        double value;                     // with each node at 1 V and 2 V in turn, the current 0.5
    };
    // In the fourth row the nodes get 1 and 2 and the current 0.5, so (1 - 2) * 0.5 is -0.5.
    // Ground is a variable like the others here and takes its value from the array, which is why
    // it is not 0.
    const Case cases[] = {
        {"2*v(5:x1)", {"5:x1"}, nullptr, 2},
        {"v(5:x1:x2)+v(m:x1)", {"5:x1:x2", "m:x1"}, nullptr, 3},
        {"v(5:x1, 8:x1)", {"5:x1", "8:x1"}, nullptr, -1},
        {"V(12:x3,0)*i(vs:x3)", {"12:x3", "0"}, "vs:x3", -0.5},
        {"v(02)+v(2)", {"02", "2"}, nullptr, 3},  // two nodes: names, not numbers
        {"v(e)*v(time)", {"e", "time"}, nullptr, 2},
        {"i(3:x1)", {}, "3:x1", 0.5},
        {"v(:n1)", {":n1"}, nullptr, 1},  // a name left global by the subcircuit expansion
    };
    for (const Case &c : cases) {
        Ptree *tree = build(c.text);
        ASSERT_NE(tree, nullptr) << c.text;
        size_t nodes = 0;
        double vals[8] = {};
        for (int k = 0; k < tree->numVars; k++) {
            if (tree->varTypes[k] == PT_VAR_NODE) {
                // Stops before an unexpected extra node would index past the expected list.
                ASSERT_LT(nodes, c.nodes.size()) << c.text;
                EXPECT_EQ(tree->vars[k].nValue, node(c.nodes[nodes])) << c.text << " " << c.nodes[nodes];
                // The n-th node variable gets n volts, so a swapped pair shows up as a wrong sign.
                vals[k] = 1.0 + (double)nodes++;
            } else {
                ASSERT_EQ(tree->varTypes[k], PT_VAR_CURRENT) << c.text;
                ASSERT_NE(c.current, nullptr) << c.text;
                EXPECT_STREQ((const char *)tree->vars[k].uValue, c.current);
                vals[k] = 0.5;
            }
        }
        // Catches the opposite case, where the tree has fewer nodes than expected.
        EXPECT_EQ(nodes, c.nodes.size()) << c.text;
        double result = NAN;
        double derivs[8] = {};
        ASSERT_EQ(tree->eval(tree, 1e-12, &result, vals, derivs), 0) << c.text;
        EXPECT_DOUBLE_EQ(result, c.value) << c.text;
    }
}

TEST_F(Trees, FailuresGiveNoTree)
{
    struct Case {
        std::string text;
        const char *message;
    };
    // Two separate limits are tested: 200 open parentheses fill the parser's stack, while 1001
    // additions in a row exceed the 1000 levels allowed in the finished tree.
    const Case cases[] = {
        {"2*(v(1)", "Syntax error.\n"},
        {"foo(1)", "Error: no such function 'foo'\n"},
        {std::string(200, '(') + "1" + std::string(200, ')'), "Error: stack overflow\n"},
        {"v(1+2)", "Error: badly formed node voltage\n"},
        {"i(1+2)", "Error: badly formed branch current\n"},
        {"abc+1", ""},  // an unknown plain name fails without a message
        {"", "Syntax error.\n"},
        // a flat chain is as deep as its operators, though it never fills the parser's stack
        {repeated("1+", 1001) + "1", "Error: expression too complex: more than 1000 levels of operations\n"},
    };
    for (const Case &c : cases) {
        // A new capture for each row keeps the messages of one case out of the next.
        inptest::Capture errors(&ErrorStream);
        EXPECT_EQ(build(c.text), nullptr) << c.text;
        EXPECT_EQ(errors.text(), c.message) << c.text;
        build("0");  // the lexer's memory of the failed token goes
    }
}

TEST_F(Trees, ChainAtTheDepthLimitIsEvaluated)
{
    // 999 additions and the function call of v(1) below them: 1000 levels
    EXPECT_DOUBLE_EQ(value(repeated("v(1)+", 999) + "v(1)", 2.0), 2000.0);
}

TEST_F(Trees, DerivativeTreesFold)
{
    // derivs[k] is the derivative by vars[k]. The product rule gives 1*3 + v(1)*0 for the first,
    // which folds to the constant 3, and the zero factor removes the second entirely.
    Ptree *tree = build("v(1)*3 + 0*v(2)");
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->derivs[0]->type, PT_CONSTANT);
    EXPECT_EQ(tree->derivs[0]->constant, 3);
    ASSERT_EQ(tree->derivs[1]->type, PT_CONSTANT);
    EXPECT_EQ(tree->derivs[1]->constant, 0);

    tree = build("v(1)^2");
    PtreeNode *d = tree->derivs[0];
    ASSERT_EQ(d->type, PT_TIMES);  // 2 * v(1): exponent 1 and factor 1 are gone
    EXPECT_EQ(d->left->constant, 2);
    EXPECT_EQ(d->right->type, PT_VARIABLE);

    tree = build("0-v(1)");
    EXPECT_EQ(tree->derivs[0]->type, PT_CONSTANT);
    EXPECT_EQ(tree->derivs[0]->constant, -1);

    // By v(1) this is 0 - 1*v(2), which folds to a unary minus over v(2), the variable with index
    // 1.
    tree = build("5-v(1)*v(2)");
    d = tree->derivs[0];
    ASSERT_EQ(d->type, PT_FUNCTION);
    EXPECT_EQ(d->funcNumber, PTF_UMINUS);
    EXPECT_EQ(d->left->type, PT_VARIABLE);
    EXPECT_EQ(d->left->varIndex, 1);

    tree = build("exp(2*v(1))");
    d = tree->derivs[0];
    ASSERT_EQ(d->type, PT_TIMES);
    EXPECT_EQ(d->left->funcNumber, PTF_EXP);
    // One node can hang in both the expression and its derivative, so changing or freeing it
    // through one tree affects the other.
    EXPECT_EQ(d->left->left, tree->tree->left);  // shares the argument
    EXPECT_EQ(d->right->constant, 2);

    tree = build("v(1) > 2");  // kept as specified: the comparison of the derivatives
    // The operands' derivatives are 1 and 0, and 1 > 0 folds to the true value 3.5.
    EXPECT_EQ(tree->derivs[0]->type, PT_CONSTANT);
    EXPECT_EQ(tree->derivs[0]->constant, 3.5);

    tree = build("v(1) > 0 ? v(1)*2 : 0");
    // Value and derivative must take the same branch: at 1 V they are 2*1 and 2, at -1 V both come
    // from the constant 0.
    double vals[1] = {1.0};
    double value = 0, derivs[1] = {};
    ASSERT_EQ(tree->eval(tree, 1e-12, &value, vals, derivs), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(derivs[0], 2);
    vals[0] = -1.0;
    ASSERT_EQ(tree->eval(tree, 1e-12, &value, vals, derivs), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(derivs[0], 0);
}

TEST_F(Trees, DerivativesMatchFiniteDifferences)
{
    struct Case {
        const char *text;
        double v1, v2;
    };
    // Each point lies inside the function's domain and away from kinks, such as 1.7 for acosh and
    // 0.3 for asin. The two expl rows fall on either side of the limit 1: 0.5 on the exponential
    // and 2*2 on the straight line.
    const Case cases[] = {
        {"acos(v(1))", 0.3, 0},   {"acosh(v(1))", 1.7, 0}, {"asin(v(1))", 0.3, 0},
        {"asinh(v(1))", 0.7, 0},  {"atan(v(1))", 0.7, 0},  {"atanh(v(1))", 0.3, 0},
        {"cos(v(1))", 0.7, 0},    {"cosh(v(1))", 0.7, 0},  {"exp(v(1))", 0.7, 0},
        {"ln(v(1))", 1.7, 0},     {"log(v(1))", 1.7, 0},   {"sin(v(1))", 0.7, 0},
        {"sinh(v(1))", 0.7, 0},   {"sqrt(v(1))", 1.7, 0},  {"tan(v(1))", 0.7, 0},
        {"tanh(v(1))", 0.7, 0},   {"-v(1)", 0.7, 0},       {"abs(v(1))", -0.7, 0},
        {"sgn(v(1))", 0.7, 0},    {"~(v(1))", 0.7, 0},     {"expl(v(1), 1)", 0.5, 0},
        {"expl(v(1)*2, 1)", 2, 0},
        {"v(1)^3", 1.3, 0},       {"2^v(1)", 1.3, 0},      {"v(1)^v(2)", 1.3, 0.7},
        {"v(1)/v(2)", 1.3, 0.7},  {"v(1)*v(2)", 1.3, 0.7}, {"v(1)-v(2)+v(1,2)", 1.3, 0.7},
        {"sin(v(1)*v(2))/(1+v(2)^2)", 1.3, 0.7},
    };
    for (const Case &c : cases) {
        Ptree *tree = build(c.text);
        ASSERT_NE(tree, nullptr) << c.text;
        // Four slots are enough for these rows, and the copies below always take all four.
        double vals[4] = {}, derivs[4] = {}, value = 0;
        values_for(tree, c.v1, c.v2, 0.0, vals);
        ASSERT_EQ(tree->eval(tree, 1e-12, &value, vals, derivs), 0) << c.text;
        for (int k = 0; k < tree->numVars; k++) {
            // The central difference has an error of order h squared, about 1e-12, while rounding
            // adds roughly 1e-10, so both stay well under the tolerance of 1e-6.
            const double h = 1e-6;
            double up[4], down[4], scratch[4], high = 0, low = 0;
            std::copy(vals, vals + 4, up);
            std::copy(vals, vals + 4, down);
            up[k] += h;
            down[k] -= h;
            // The evaluation fills in derivatives as well, so they go to scratch and the ones
            // under test stay as they were.
            ASSERT_EQ(ptree_eval_derivs(tree, 1e-12, &high, up, scratch), 0);
            ASSERT_EQ(ptree_eval_derivs(tree, 1e-12, &low, down, scratch), 0);
            const double slope = (high - low) / (2 * h);
            // The added 1 leaves a usable tolerance where the slope is 0, as for sgn.
            EXPECT_NEAR(derivs[k], slope, 1e-6 * (1 + std::fabs(slope))) << c.text << " variable " << k;
        }
    }
}

TEST_F(Trees, LogicSettingsComeFromTheOptions)
{
    // the options "lone", "lzero" and "lthresh" reach the settings through the kernel's hooks
    EXPECT_EQ(ckt_neighbours.ptreeSetLone, ptree_set_lone);
    EXPECT_EQ(ckt_neighbours.ptreeSetLzero, ptree_set_lzero);
    EXPECT_EQ(ckt_neighbours.ptreeSetLthresh, ptree_set_lthresh);
    // These settings are shared by all trees and outlast the fixture.
    ptree_set_lone(5.0);
    ptree_set_lzero(-1.0);
    ptree_set_lthresh(2.5);
    EXPECT_EQ(value("2 > 1"), 5.0);
    EXPECT_EQ(value("1 > 2"), -1.0);
    EXPECT_EQ(value("2 & 3"), -1.0);  // 2 is not above the threshold
    EXPECT_EQ(value("3 | 1"), 5.0);
    // The defaults go back because other tests expect 3.5, 0.3 and 1.5. The checks above are
    // EXPECTs, which do not leave the test early, so these lines are reached after a mismatch too.
    ptree_set_lone(3.5);
    ptree_set_lzero(0.3);
    ptree_set_lthresh(1.5);
}

// param(device, parameter) through the part inquiry of the current circuit.
TEST(TreeParam, ReadsInstanceAndModelParameters)
{
    // The device table and both counts are global, so they are saved here and put back at the end
    // for the tests that follow.
    DeviceType *savedDevices[DEV_MAX_TYPES];
    memcpy(savedDevices, DEVices, sizeof savedDevices);
    const int savedCount = DEVcount;
    const int savedUdn = g_evt_udn_count;
    // Both counts are cleared first so that DEVinit fills the table from the start.
    DEVcount = 0;
    g_evt_udn_count = 0;
    DEVinit();
    LoadedCircuit *savedCurrent = ft_curckt;
    LoadedCircuit loaded{};
    SimCircuit *ckt = nullptr;
    ASSERT_EQ(inp_sim()->CKTinit(&ckt), OK);
    loaded.ckt = ckt;
    loaded.symbols = inp_new_tables(8);
    // param() looks its part up in the current circuit, so this must be set before a tree is
    // evaluated.
    ft_curckt = &loaded;

    const int type = ckt_type_index("Resistor");
    // Without a resistor type that can set parameters, this part of the test is passed over.
    if (type >= 0 && DEVices[type]->param) {
        char *modelName = dup_string("rmod");
        // The name is interned before the model is made, so the model receives the string stored
        // in the tables.
        inp_insert_name(&modelName, loaded.symbols);
        Model *model = nullptr;
        ASSERT_EQ(inp_sim()->newModel(ckt, type, &model, modelName), OK);
        ParmValue rsh{};
        rsh.rValue = 50.0;
        ASSERT_EQ(ckt_set_model_param("rsh", &rsh, ckt, type, nullptr, &model), OK);
        char *name = dup_string("r1");
        inp_insert_name(&name, loaded.symbols);
        Instance *inst = nullptr;
        ASSERT_EQ(inp_sim()->newInstance(ckt, model, &inst, name), OK);
        ParmValue r{};
        r.rValue = 2e3;
        ASSERT_EQ(ckt_set_inst_param("resistance", &r, ckt, type, nullptr, &inst), OK);

        struct Case {
            const char *text;
            double expected;
        };
        const Case cases[] = {
            {"param(r1, resistance)", 2e3},
            {"param(r1, resistance) * 2", 4e3},
            {"param(rmod, rsh)", 50.0},
            {"param(r1, nosuch)", 0.0},      // no row of that keyword: nothing else is answered
            {"param(r1, rsh)", 0.0},         // a model keyword is no instance parameter
            {"param(rx, resistance)", 0.0},  // no such part
        };
        for (const Case &c : cases) {
            std::string text = c.text;
            char *cursor = text.data();
            Ptree *tree = nullptr;
            ptree_build(&cursor, &tree, ckt, loaded.symbols);
            ASSERT_NE(tree, nullptr) << c.text;
            // Starting at -1 makes an expected 0.0 distinguishable from a result that was never
            // set. There are no variables, so null serves as their values.
            double value = -1, derivs[1];
            ASSERT_EQ(tree->eval(tree, 1e-12, &value, nullptr, derivs), 0);
            EXPECT_EQ(value, c.expected) << c.text;
        }
        char r1[] = "r1";
        char *r1name = r1;
        ParmValue asked{};
        // An inquiry reports an unknown keyword as -1, while the same keyword inside param()
        // evaluates to 0.
        EXPECT_EQ(inp_ask_part_param(&r1name, "nosuch", &asked), -1);
        EXPECT_GT(inp_ask_part_param(&r1name, "resistance", &asked), 0);
        EXPECT_EQ(asked.rValue, 2e3);
    }

    ft_curckt = nullptr;
    ParmValue untouched{};
    // The 7 shows that a failed inquiry leaves the caller's value alone.
    untouched.rValue = 7;
    char r1[] = "r1";
    char *r1name = r1;
    EXPECT_EQ(inp_ask_part_param(&r1name, "resistance", &untouched), -1);  // no current circuit
    EXPECT_EQ(untouched.rValue, 7);

    ft_curckt = savedCurrent;
    // The circuit is deleted while the device table it was built with is still in place; the saved
    // table returns only afterwards.
    inp_sim()->deleteCircuit(ckt);
    inpfake::Circuit::free_names_of(loaded.symbols);
    memcpy(DEVices, savedDevices, sizeof savedDevices);
    DEVcount = savedCount;
    g_evt_udn_count = savedUdn;
}

}  // namespace

TEST_F(Trees, NodeNumbersAreTakenAsWritten)
{
    struct Case {
        const char *text;
        const char *node;
    };
    // The text between the parentheses is the name, so 1k is not node 1000 and e is not the
    // constant.
    const Case cases[] = {
        {"v(2)", "2"}, {"v(1.7)", "1.7"}, {"v(1e30)", "1e30"}, {"v(1k)", "1k"}, {"v(e)", "e"},
    };
    for (const Case &c : cases) {
        Ptree *tree = build(c.text);
        ASSERT_NE(tree, nullptr) << c.text;
        ASSERT_EQ(tree->numVars, 1) << c.text;
        EXPECT_EQ(tree->varTypes[0], PT_VAR_NODE) << c.text;
        EXPECT_EQ(tree->vars[0].nValue, node(c.node)) << c.text;
    }
    Ptree *tree = build("v(1.7)");
    ASSERT_NE(tree, nullptr);
    // Guards against cutting 1.7 down to node 1.
    EXPECT_NE(tree->vars[0].nValue, node("1"));
}

TEST_F(Trees, AnOverflowingNumberIsNotedAndReadAsZero)
{
    // The number counts as 0, so the sum is 1 and the tree is still usable; the error is known
    // only through the note.
    EXPECT_DOUBLE_EQ(value("1e999+1"), 1.0);
    // The card's first word, b1, is what the message names, and the caller frees the returned
    // text.
    char *note = inp_take_number_fault("b1 1 0 v=1e999+1");
    EXPECT_STREQ(note, "Error: number 1e999 out of range on b1 card\n");
    vtmem_free(&note);
}
