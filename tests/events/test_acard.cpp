// A cards and code-model .model cards read from decks, and the built-in poly in every analysis.
#include "tests/frontend/cptest.h"
#include "tests/events/mifdeck.h"

#include <cmath>
#include <sstream>

#include "events/mifdefs.h"
#include "input/inpacard.h"
#include "kernel/cktdefs.h"

namespace {

// Fixture for circuits loaded through the front end. Its helpers look into ft_curckt, the current
// circuit, so a test has to load a deck before it calls them, and what they return describes the
// deck loaded last.
class ACards : public FrontEnd {
protected:
    std::string values(const char *name)
    {
        // Drops whatever earlier commands printed; the string returned below would otherwise begin
        // with it and the exact comparisons would fail.
        take_output();
        cp_evloop((std::string("echo $&") + name).c_str());
        return take_output();
    }
    // The error text of the deck card whose text begins so; "<none>" when the card has none.
    std::string card_error(const char *start)
    {
        // With no current circuit the loop has nothing to walk and the result is "<no card>". The
        // match is by prefix and the first hit wins, so start must be long enough to tell cards
        // apart.
        for (DeckCard *card = ft_curckt ? ft_curckt->deck : nullptr; card; card = card->next)
            if (std::string(card->text).rfind(start, 0) == 0)
                return card->errorText ? card->errorText : "<none>";
        return "<no card>";
    }
    // The instance of the poly type with the name.
    CodeModelInstance *instance(const char *name)
    {
        // The type index selects the circuit's list of poly models. Instances hang under their own
        // model, so both levels are walked: in poly_deck a1 and a3 sit under pm, but a2 under pm2.
        int type = ckt_type_index("poly");
        for (Model *m = ft_curckt->ckt->modelLists[type]; m; m = m->next)
            for (Instance *i = m->instances; i; i = i->next)
                if (std::string((const char *)i->name) == name)
                    return (CodeModelInstance *)i;
        return nullptr;
    }
};

// The leading "t" is the title line, which mif_card_error steps over by parsing from deck->next.
// The text ends in a newline and has no .end, so each test can append its own cards and must close
// the deck itself.
const char *const source_cards = "t\nv1 1 0 dc 2 ac 1\nr1 1 0 1k\nv3 3 0 dc 3\nr2 2 0 1k\n";

// Each case builds and frees a circuit of its own through mif_card_error and runs no analysis.
// Messages are compared whole, so a leading space or a trailing newline in the table counts.
TEST_F(ACards, EveryCardMessage)
{
    struct Case {
        const char *cards;   // after the sources
        // A prefix of the card's text: "a1 [3]" picks the second of two cards that are both named
        // a1, where "a1" would stop at the first.
        const char *card;    // the card that carries the message
        const char *message;
    };
    const Case cases[] = {
        {"a1 [1] 2 3 pm\n.model pm poly coef=[1 2 3]\n", "a1", "Too many connections"},
        {"a1 [1 2] pm\n.model pm poly coef=[1 2 3]\n", "a1", "Missing connections on A device"},
        {"a1 1 2 pm\n.model pm poly coef=[1 2 3]\n", "a1", "Missing [, an array connection was expected"},
        {"a1 [~1] 2 pm\n.model pm poly coef=[1 2 3]\n", "a1", "ERROR - Tilde not allowed on analog nodes"},
        {"a1 [1] [2] pm\n.model pm poly coef=[1 2 3]\n", "a1", "ERROR - Scalar connection expected, [ found"},
        {"a1 [] 2 pm\n.model pm poly coef=[1 2 3]\n", "a1", "Array connection must have at least one port"},
        {"a1 [1 [2]] 2 pm\n.model pm poly coef=[1 2 3]\n", "a1", "ERROR - Unexpected [ - Arrays of arrays not allowed"},
        {"a1 [1 2 pm\n.model pm poly coef=[1 2 3]\n", "a1", "Missing ] in array connection"},
        {"a1 [null] 2 pm\n.model pm poly coef=[1 2 3]\n", "a1", "NULL connection found where not allowed"},
        {"a1 %q [1] 2 pm\n.model pm poly coef=[1 2 3]\n", "a1", "Port type is invalid"},
        {"a1 [%vd 1] 2 pm\n.model pm poly coef=[1 2 3]\n", "a1", "ERROR - Expected node identifier"},
        {"a1\n", "a1", "Missing model on A type device"},
        {"a1 [1] 2 rm\n.model rm r rsh=2\n", "a1", "Invalid model type for A type device"},
        {"a1 [1] 2 nomodel\n", "a1", " ERROR - unable to find definition of model nomodel\n"},
        {"a1 [1] 2 pm\n.model pm poly coef=[]\n", "a1",
         "ERROR - model: pm - Array parameter must have at least one value\n"},
        {"a1 [1] 2 pm\n.model pm poly coef=1\n", "a1",
         "ERROR - model: pm - Array parameter expected - No array delimiter found\n"},
        {"a1 [1] 2 pm\n.model pm poly coef=[1 2\n", "a1", "ERROR - model: pm - Unexpected end of model card\n"},
        {"a1 [1] 2 pm\n.model pm poly coef=[1 x]\n", "a1", "ERROR - model: pm - Bad real value\n"},
        // a model that failed stays unparsed: the next card meets the existing model
        {"a1 [1] 2 pm\na2 [1] 4 pm\n.model pm poly coef=[]\n", "a2", "Device already exists, existing one being used\n"},
        {"a1 [1] 2 pm\na1 [3] 4 pm\n.model pm poly coef=[1 2]\n", "a1 [3]",
         "Device already exists, existing one being used\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mif_card_error(std::string(source_cards) + c.cards + ".end\n", c.card), c.message) << c.cards;
}

TEST_F(ACards, ConnectionsAndPortTypes)
{
    // A port type ahead of a bracket holds for the whole array, and a differential type takes
    // nodes in pairs: %vd [1 2 3 4] gives the two ports (1,2) and (3,4). Inside a bracket it
    // applies from there on, so [1 %i 2] is a voltage port followed by a current port.
    load(std::string(source_cards) + "a1 [1 2 3] 4 pm\na2 %vd [1 2 3 4] 5 pm\na3 [1 %i 2] 6 pm\n"
                                     "a4 [%vnam v1] %id 7 8 pm\n.model pm poly coef=[1 2]\n.end\n");
    // The node names are pointers into the circuit's own strings, so a Port is of use only while
    // that circuit stays loaded.
    struct Port {
        int type;
        const char *node1, *node2;
    };
    auto ports_of = [](const CodeModelConnection *conn) {
        std::vector<Port> out;
        for (int p = 0; p < conn->size; p++)
            out.push_back({conn->port[p]->type, conn->port[p]->node1, conn->port[p]->node2});
        return out;
    };
    CodeModelInstance *a1 = instance("a1");
    ASSERT_NE(a1, nullptr);
    ASSERT_EQ(a1->connCount, 2);
    std::vector<Port> in = ports_of(a1->conn[0]);
    ASSERT_EQ(in.size(), 3u);
    for (int p = 0; p < 3; p++) {
        EXPECT_EQ(in[(size_t)p].type, MIF_VOLTAGE);
        EXPECT_STREQ(in[(size_t)p].node1, std::to_string(p + 1).c_str());
        // A single-ended port names one node on the card; ground is filled in as the second.
        EXPECT_STREQ(in[(size_t)p].node2, "0");
    }
    EXPECT_EQ(a1->conn[1]->size, 1);
    EXPECT_EQ(a1->conn[0]->isInput, 1);
    EXPECT_EQ(a1->conn[1]->isOutput, 1);
    EXPECT_EQ(a1->analog, 1);

    std::vector<Port> vd = ports_of(instance("a2")->conn[0]);
    ASSERT_EQ(vd.size(), 2u);
    EXPECT_EQ(vd[0].type, MIF_DIFF_VOLTAGE);
    EXPECT_STREQ(vd[0].node1, "1");
    EXPECT_STREQ(vd[0].node2, "2");
    EXPECT_STREQ(vd[1].node1, "3");
    EXPECT_STREQ(vd[1].node2, "4");

    std::vector<Port> mixed = ports_of(instance("a3")->conn[0]);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].type, MIF_VOLTAGE);
    EXPECT_EQ(mixed[1].type, MIF_CURRENT);

    CodeModelInstance *a4 = instance("a4");
    // %vnam is followed by the name of a voltage source instead of a node, and the port keeps it
    // in sourceName.
    EXPECT_EQ(a4->conn[0]->port[0]->type, MIF_VSOURCE_CURRENT);
    EXPECT_STREQ(a4->conn[0]->port[0]->sourceName, "v1");
    EXPECT_EQ(a4->conn[1]->port[0]->type, MIF_DIFF_CURRENT);
    EXPECT_STREQ(a4->conn[1]->port[0]->node2, "8");
    EXPECT_EQ(card_error("a4"), "<none>");
}

TEST_F(ACards, UnknownParameterIsAWarning)
{
    std::string deck = std::string(source_cards) + "a1 [1] 2 pm\n.model pm poly coef=[0 1] gain=3\n.end\n";
    std::string warning = mif_card_error(deck, ".model pm");
    EXPECT_NE(warning.find("unrecognized parameter (gain) - ignored\n"), std::string::npos) << warning;
    // The complaint about gain belongs to the .model card alone; the A card that uses the model
    // stays without a message.
    EXPECT_EQ(mif_card_error(deck, "a1"), "<none>");
    // the warning rides on the model card; the front end lists it like an error, so the run is
    // made from the deck without it
    load(std::string(source_cards) + "a1 [1] 2 pm\n.model pm poly coef=[0 1]\n.end\n");
    run({"op"});
    EXPECT_EQ(values("v(2)"), "2\n");
}

// Both pm users share 1 + 2x + 3x^2, a1 on v(1) and a3 on the difference v(1) - v(3). For two
// inputs the coefficients run 1, x, y, x^2, xy, so the single 1 in fifth place makes pm2 the
// product.
const char *const poly_deck =
    "poly sources\n"
    "v1 1 0 dc 2 ac 1\n"
    "r1 1 0 1k\n"
    "a1 [1] 2 pm\n"
    "r2 2 0 1k\n"
    "v3 3 0 dc 3\n"
    "a2 [1 3] 4 pm2\n"
    "r4 4 0 1k\n"
    "a3 %vd [1 3] 5 pm\n"
    "r5 5 0 1k\n"
    ".model pm poly coef=[1 2 3]\n"
    ".model pm2 poly coef=[0 0 0 0 1]\n"
    ".end\n";

TEST_F(ACards, PolyOperatingPointAndAc)
{
    load(poly_deck);
    EXPECT_EQ(take_errors().find("Error"), std::string::npos);
    run({"op"});
    EXPECT_EQ(values("v(2)"), "17\n");  // 1 + 2x + 3x^2 at x = 2
    EXPECT_EQ(values("v(4)"), "6\n");   // x y
    EXPECT_EQ(values("v(5)"), "2\n");   // x = v(1) - v(3) = -1
    // the gains of the last DC load, at any frequency
    run({"ac lin 2 1k 2k", "let m2 = mag(v(2))", "let m4 = mag(v(4))", "let m5 = mag(v(5))"});
    // v1 has an AC magnitude of 1, so the output magnitude equals the gain: 2 + 6 * 2 = 14,
    // printed once for each of the two frequencies.
    EXPECT_EQ(values("m2"), "14 14\n");  // 2 + 6x
    EXPECT_EQ(values("m4"), "3 3\n");    // d(xy)/dx = y; v3 has no AC part
    EXPECT_EQ(values("m5"), "4 4\n");    // |2 + 6(-1)|
    run({"dc v1 0 3 1"});
    // With x = 0, 1, 2, 3 the polynomial gives 1, 1+2+3 = 6, 1+4+12 = 17 and 1+6+27 = 34, while
    // v(4) is 3x because v3 stays at 3.
    EXPECT_EQ(values("v(2)"), "1 6 17 34\n");
    EXPECT_EQ(values("v(4)"), "0 3 6 9\n");
    // repeated runs rebuild the gains without leaking
    run({"op"});
    // 17 and not 34 shows that v1 is back at its own value of 2 after the sweep ended at 3.
    EXPECT_EQ(values("v(2)"), "17\n");
}

TEST_F(ACards, PolyCoefficientLists)
{
    struct Case {
        const char *coef;
        const char *value;    // v(2) at x = 2
        // The derivative at x = 2: [1 2 3] gives 2 + 6 * 2 = 14, and [-1 0.5k] gives 500 with a
        // value of -1 + 500 * 2 = 999.
        double partial;       // kept for the AC gain
    };
    const Case cases[] = {
        {"[0 1]", "2\n", 1.0},        // a unity voltage-controlled voltage source
        {"[5]", "5\n", 0.0},          // a constant
        {"[0 0 1]", "4\n", 4.0},      // x^2
        {"[1 2 3]", "17\n", 14.0},
        {"[-1 0.5k]", "999\n", 500.0},
    };
    for (const Case &c : cases) {
        load(std::string("t\nv1 1 0 dc 2\nr1 1 0 1k\nr2 2 0 1k\na1 [1] 2 pm\n.model pm poly coef=") + c.coef +
             "\n.end\n");
        run({"op"});
        EXPECT_EQ(values("v(2)"), c.value) << c.coef;
        // The first instance variable holds a pointer to the partial derivatives. It is read after
        // the op run, which fills it in, and with one input only gains[0] matters.
        double *gains = (double *)instance("a1")->instVar[0]->element[0].svalue;
        ASSERT_NE(gains, nullptr);
        EXPECT_DOUBLE_EQ(gains[0], c.partial) << c.coef;
    }
}

TEST_F(ACards, PolyInsideASubcircuit)
{
    // Two calls of sq give two a1 instances and the model is defined inside the subcircuit, so
    // equal results on nodes 2 and 3 show that each expansion finds its model.
    load("t\nv1 1 0 dc 2\nr1 1 0 1k\nx1 1 2 sq\nx2 1 3 sq\nr2 2 0 1k\nr3 3 0 1k\n"
         ".subckt sq in out\na1 [in] out pm\n.model pm poly coef=[1 2 3]\n.ends\n.end\n");
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_EQ(take_errors().find("rror"), std::string::npos);
    run({"op"});
    EXPECT_EQ(values("v(2)"), "17\n");
    EXPECT_EQ(values("v(3)"), "17\n");
}

TEST_F(ACards, PolyTransientFollowsThePolynomial)
{
    // The source swings by 1 around 2 at 1 kHz, so the 1 ms run covers one full period and x goes
    // from 1 to 3. The tight reltol lets the output follow the polynomial within the 1e-5 relative
    // bound checked below.
    load("poly tran\nv1 1 0 dc 2 sin(2 1 1k)\nr1 1 0 1k\na1 [1] 2 pm\nr2 2 0 1k\n"
         ".model pm poly coef=[1 2 3]\n.options reltol=1e-7\n.end\n");
    run({"tran 20u 1m"});
    take_output();
    cp_evloop("echo $&v(1)");
    std::istringstream xs(take_output());
    cp_evloop("echo $&v(2)");
    std::istringstream ys(take_output());
    double x, y;
    int points = 0;
    // Starting values far outside the swing, so the first point replaces both.
    double lowest = 1e9, highest = -1e9;
    while (xs >> x && ys >> y) {
        EXPECT_NEAR(y, 1 + 2 * x + 3 * x * x, 1e-5 * std::fabs(y)) << "x = " << x;
        lowest = std::fmin(lowest, x);
        highest = std::fmax(highest, x);
        points++;
    }
    // Also keeps the test from passing on empty output, when the loop above would check nothing.
    EXPECT_GT(points, 50);
    EXPECT_NEAR(lowest, 1.0, 1e-3);
    EXPECT_NEAR(highest, 3.0, 1e-3);
}

TEST_F(ACards, PolyPoleZeroRuns)
{
    load(poly_deck);
    // Discards messages from loading, so that the search below sees only those of the pz run.
    take_errors();
    run({"pz 1 0 2 0 vol pz"});
    EXPECT_EQ(take_errors().find("aborted"), std::string::npos);
}

}  // namespace
