// Newton iteration and the operating point: iteration counts, the iteration limit, gmin and
// source stepping against the plain answer, and the singular-matrix warning.
#include <string>

#include "kernel/cktnewton.h"
#include "tests/devices/elements/simbench.h"

using simbench::Circuit;
using simbench::record;

namespace {

// 9 V over 1k + 2k: v(b) = 6 V, the source delivers 3 mA.
struct Divider : Circuit {
    Divider()
    {
        Instance *v1 = add("Vsource", "v1", {"a", "0"});
        Instance *r1 = add("Resistor", "r1", {"a", "b"});
        Instance *r2 = add("Resistor", "r2", {"b", "0"});
        set(v1, "dc", 9.0);
        set(r1, "resistance", 1000.0);
        set(r2, "resistance", 2000.0);
    }
    void expect_answer()
    {
        EXPECT_NEAR(value("a"), 9.0, 1e-9);
        EXPECT_NEAR(value("b"), 6.0, 1e-9);
        EXPECT_NEAR(value("v1#branch"), -3e-3, 1e-12);
    }
    bool noted(const std::string &text) const
    {
        for (const std::string &m : record().messages)
            if (m == text) return true;
        return false;
    }
};

}  // namespace

TEST(Newton, LinearCircuitIterations)
{
    Divider c;
    ASSERT_EQ(c.op(), OK);
    c.expect_answer();
    EXPECT_EQ(c.ckt->troubleSeen, 0);  // no solve gave up: "where" has nothing to report
    // junction (never converged), fix (converged, releases to float), float (converged)
    EXPECT_EQ(c.ckt->stats->totalIter, 3);
    EXPECT_TRUE(record().messages.empty());
    EXPECT_EQ(c.ckt->mode & MODE_INIT, MODE_INITSMSIG);
}

TEST(Newton, IterationLimit)
{
    Divider c;
    c.task->dcMaxIter = 1;
    c.task->gminSteps = 1;  // no stepping: the first error comes back
    c.task->srcSteps = 1;
    EXPECT_EQ(c.op(), E_ITERLIM);
    ASSERT_NE(ckt_pending_message, nullptr);
    EXPECT_STREQ(ckt_pending_message, "Too many iterations without convergence");
    EXPECT_EQ(c.ckt->troubleSeen, 1);
    EXPECT_EQ(c.ckt->stats->totalIter, 2);
    EXPECT_TRUE(record().messages.empty());
    EXPECT_TRUE(record().points.empty());
}

TEST(Newton, GminAndSourceSteppingReachThePlainAnswer)
{
    struct Case {
        int gminSteps, srcSteps;
        const char *completed;
    };
    const Case cases[] = {{10, 1, "Note: Gmin stepping completed"}, {1, 4, "Note: Source stepping completed"}};
    for (const Case &k : cases) {
        Divider c;
        c.task->optBits |= TOPT_NOOPITER;  // skip the plain attempt
        c.task->gminSteps = k.gminSteps;
        c.task->srcSteps = k.srcSteps;
        ASSERT_EQ(c.op(), OK);
        c.expect_answer();
        EXPECT_TRUE(c.noted(k.completed)) << k.completed;
        EXPECT_EQ(c.ckt->srcFact, 1.0);
        EXPECT_EQ(c.ckt->diagGmin, 0.0);
    }
}

TEST(Newton, SourceSteppingFactors)
{
    // the source steps load 0, 0.25, 0.5, 0.75 and 1 of the source: five solutions
    Divider c;
    c.task->optBits |= TOPT_NOOPITER;
    c.task->gminSteps = 1;
    c.task->srcSteps = 4;
    ASSERT_EQ(c.op(), OK);
    int steps = 0;
    for (const std::string &m : record().messages) steps += m == "Note: One successful source step";
    EXPECT_EQ(steps, 5);
    EXPECT_TRUE(c.noted("Note: starting source stepping"));
}

TEST(Newton, SingularMatrixNamesBothNodes)
{
    struct Case {
        std::string name;
    };
    // a short name, and one far longer than the message buffer
    const Case cases[] = {{"float"}, {std::string(3000, 'n')}};
    for (const Case &k : cases) {
        Divider c;
        // a resistor between two nodes tied to nothing else
        Instance *rf = c.add("Resistor", "rf", {k.name.c_str(), (k.name + "2").c_str()});
        c.set(rf, "resistance", 1.0);
        c.task->gminSteps = 1;
        c.task->srcSteps = 1;
        EXPECT_EQ(c.op(), E_SINGULAR);
        ASSERT_EQ(record().messages.size(), 1u);
        const std::string &m = record().messages[0];
        EXPECT_EQ(m.rfind("Warning: singular matrix:  check nodes ", 0), 0u) << m.substr(0, 80);
        EXPECT_LT(m.size(), 1000u + 9u);
        EXPECT_EQ(m.back(), '\n');
        EXPECT_NE(m.find(" and "), std::string::npos);
        if (k.name.size() < 100) {
            EXPECT_NE(m.find("float"), std::string::npos) << m;
        }
    }
}

// A node joined only to a current source has no conductance: the operating point is singular
// at that node, whether it is the last equation (whose vector entry the matrix would not reach)
// or one in the middle.
TEST(Newton, NodeFedOnlyByACurrentSourceIsSingular)
{
    for (bool last : {true, false}) {
        Divider c;
        c.set(c.add("Isource", "if", {"0", "f"}), "dc", 1e-3);
        if (!last) c.set(c.add("Resistor", "rg", {"g", "0"}), "resistance", 1e3);
        c.task->gminSteps = 1;
        c.task->srcSteps = 1;
        EXPECT_EQ(c.op(), E_SINGULAR) << (last ? "last" : "middle");
        ASSERT_EQ(record().messages.size(), 1u);
        EXPECT_EQ(record().messages[0], "Warning: singular matrix:  check nodes f and f\n");
    }
}

TEST(Newton, NodeNames)
{
    Divider c;
    EXPECT_STREQ(ckt_node_name(c.ckt, 1), "a");
    EXPECT_STREQ(ckt_node_name(c.ckt, 99), "UNKNOWN NODE");
    int count = 0;
    void **names = nullptr;
    ASSERT_EQ(ckt_node_names(c.ckt, &count, &names), OK);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(static_cast<const char *>(names[1]), "b");
    vtmem_free(&names);
}

TEST(Newton, NodesetPullsOnlyWhileJunctionsAreInitialised)
{
    Circuit c;
    Instance *i1 = c.add("Isource", "i1", {"0", "a"});
    Instance *r1 = c.add("Resistor", "r1", {"a", "0"});
    c.set(i1, "dc", 1e-3);
    c.set(r1, "resistance", 1000.0);
    ParmValue v{};
    v.rValue = 5.0;
    ASSERT_EQ(setNodeParm(c.ckt, c.node("a"), 1, &v), OK);
    ASSERT_EQ(c.op(), OK);
    EXPECT_NEAR(c.value("a"), 1.0, 1e-9);  // released: the nodeset leaves the answer alone
    const int a = c.node("a")->number;
    struct Case {
        uint32_t mode;
        double rhs;
    };
    const Case cases[] = {
        {MODE_DCOP | MODE_INITJCT, 1e-3 + 5.0},
        {MODE_DCOP | MODE_INITFIX, 1e-3 + 5.0},
        {MODE_DCOP | MODE_INITFLOAT, 1e-3},
        {MODE_TRAN | MODE_INITJCT, 1e-3},
    };
    for (const Case &k : cases) {
        c.ckt->mode = k.mode;
        ASSERT_EQ(ckt_load(c.ckt), OK);
        EXPECT_DOUBLE_EQ(c.ckt->rhs[a], k.rhs) << std::hex << k.mode;
    }
}
