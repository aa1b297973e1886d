// The two circuit-building passes, the .model handling and the device card parsers.
#include <cstring>

#include <gtest/gtest.h>

#include "inpfake.h"

using inpfake::Circuit;
using inpfake::FakeInstance;
using inpfake::FakeModel;
using inpfake::Setting;

namespace {

// Feeds small decks to the fixture's build and checks what parsing left behind: the error text on
// a card, the models made, and the parameter values recorded on fake instances. Cards are
// addressed by position with the title at 0, so the first card after it is 1. Recorded values are
// looked up by instance name and parameter number, and a lookup that finds none gives null. The
// message table drives one test that rebuilds the circuit for each row; the remaining tests take
// up one parsing rule or a few related ones.
struct MessageCase {
    const char *deck;    // title line first
    int card;            // position of the card that carries the message
    const char *message; // the whole error text of that card
};

// An empty message means the card must be accepted without a word. The position matters because
// faults land on different cards: the unknown type foo is reported on the .model card itself,
// while a device that then names qq gets its own message on card 2. Texts are compared whole, so
// doubled spaces and closing newlines count, and an extra message on the same card would fail the
// row.
const MessageCase message_cases[] = {
    {"t\nj1 1 2 3 jmod\n", 1, "Device type JFET not supported by this binary\n"},
    {"t\nb1 1 0 v=1\n", 1, "Device type Asource not supported by this binary\n"},
    {"t\ne1 1 0 2 0 2\n", 1, ""},
    {"t\nt1 1 0 2 0 z0=50\n", 1, "Device type Tranline not supported by this binary\n"},
    {"t\no1 1 0 2 0 lmod\n", 1, "Device type LossyXmissionLine not supported by this binary\n"},
    {"t\nh1 1 0 vx 1\n", 1, "Device type CCVS not supported by this binary\n"},
    {"t\n.model jmod njf\n", 1, "Device type JFET not available in this binary\n"},
    {"t\n.model mm nmos level=2\n", 1, "Device type MOS2 not available in this binary\n"},
    {"t\n.model qq foo\n", 1, "Unknown model type foo - ignored\n"},
    {"t\n.model qq foo\nd1 1 0 qq\n", 2, " unable to find definition of model qq  \n"},
    {"t\n.model jmod njf\nd1 1 0 jmod\n", 2, "Unknown device type for model jmod \n"},
    {"t\n.model mm nmos level=x\n", 1, " illegal argument to level parameter - level=1 assumed"},
    // used by a device: the model's parameter messages join the level message
    {"t\n.model mm nmos level=-1\nm1 1 2 3 0 mm\n", 1, " illegal argument to level parameter - level=1 assumed"},
    {"t\n.model mm nmos level=0\nm1 1 2 3 0 mm\n", 1, " illegal argument to level parameter - level=1 assumed"},
    {"t\n.model dm d is=1e-14 xyz\nd1 1 0 dm\n", 1, "unrecognized parameter (xyz) - ignored\n"},
    {"t\n.model qm npn\nd1 1 0 qm\n", 2, "incorrect model type"},
    {"t\n.model mm nmos\nm1 1 2 3 0 mm 5\n", 2, " error:  no unlabeled parameter permitted on mosfet\n"},
    {"t\nv1 1 0 foo=3 dc=1\n", 1, " unknown parameter (foo) \n"},
    {"t\nv1 1 0 dc=abc\n", 1, "Error, Parameter value is illegal\n\t       Possible parenthesis mismatch\n"},
    {"t\n1r 1 2 10\n", 1, " unknown device type - error \n"},
    {"t\nx1 1 2 sub\n", 1, " unknown device type - error \n"},
    {"t\na1 1 2 amod\n", 1, " ERROR - unable to find definition of model amod\n"},
    {"t\nr1 a b 10k\nr1 a 0 5\n", 2, "Device already exists, existing one being used\n"},
    {"t\n.model dm d\n.model dm d is=1\n", 2, "Device already exists, existing one being used\n"},
    {"t\nr1 1\n", 1, "Error: too few nodes on r1 card\n"},
    {"t\ne1 1 0 2\n", 1, "Error: too few nodes on e1 card\n"},
    {"t\ne1 1 0 2 0\n", 1, "Error: value missing on e1 card\n"},
    {"t\ne1 1 0 2 0 gain=3\n", 1, ""},
    {"t\nr1 1 0 1e999\n", 1, "Error: number 1e999 out of range on r1 card\n"},
    {"t\nv1 1 0 dc=1e999 ac 1\n", 1, "Error: number 1e999 out of range on v1 card\n"},
};

}  // namespace

// The rows are independent decks that reuse names such as r1, d1 and mm, so each needs a new
// circuit; otherwise a repeated name would be answered as an existing device. A failed row does
// not stop the others, and its deck is printed to identify it.
TEST_F(Circuit, EveryCardMessage)
{
    for (const MessageCase &c : message_cases) {
        build(c.deck);
        EXPECT_EQ(error_of(c.card), c.message) << c.deck;
        // The model list is reached without the circuit, so it is emptied by its own call before
        // the fixture is rebuilt.
        inp_free_models();
        TearDown();
        // SetUp comes last so that the framework's own TearDown, run after the body, finds a
        // fixture that is set up.
        SetUp();
    }
}

// A resistor with a value and no model name gets the default model, named R, while r2 gives both a
// value and the name rm. The .model card stands between the two, so r2 is card 3.
TEST_F(Circuit, ResistorWithValueUsesTheDefaultModel)
{
    build("t\nr1 a b 10k\n.model rm r rsh=2\nr2 a 0 5 rm\n");
    EXPECT_EQ(error_of(1), "");
    EXPECT_EQ(error_of(3), "");
    FakeInstance *r1 = instance("r1");
    // A null instance has to end the test, since the checks that follow read through the pointer.
    ASSERT_NE(r1, nullptr);
    EXPECT_STREQ((const char *)r1->head.model->name, "R");
    ASSERT_NE(setting("r1", 1), nullptr);
    EXPECT_DOUBLE_EQ(setting("r1", 1)->value.rValue, 10e3);
    EXPECT_EQ(r1->head.nodes[0], node_number("a"));
    EXPECT_EQ(r1->head.nodes[1], node_number("b"));

    FakeInstance *r2 = instance("r2");
    ASSERT_NE(r2, nullptr);
    EXPECT_STREQ((const char *)r2->head.model->name, "rm");
    EXPECT_DOUBLE_EQ(setting("r2", 1)->value.rValue, 5);
    EXPECT_EQ(r2->head.nodes[1], 0);  // node 0 is the ground node
    // the type word r is a flag of the resistor's model table
    FakeModel *model = (FakeModel *)r2->head.model;
    // Number 101 holds rsh=2 and 102 holds the type word as the integer 1.
    ASSERT_NE(inpfake::find_setting(model->settings, model->count, 101), nullptr);
    EXPECT_DOUBLE_EQ(inpfake::find_setting(model->settings, model->count, 101)->value.rValue, 2);
    EXPECT_EQ(inpfake::find_setting(model->settings, model->count, 102)->value.iValue, 1);
}

// The second r1 differs from the first in both nodes and in its value, so anything it wrote into
// the existing instance would show: 5 in place of 10k, or c and ground in place of a and b.
TEST_F(Circuit, SecondElementOfANameLeavesTheFirstAsItWas)
{
    build("t\nr1 a b 10k\nr1 c 0 5\n");
    EXPECT_EQ(error_of(2), "Device already exists, existing one being used\n");
    FakeInstance *r1 = instance("r1");
    ASSERT_NE(r1, nullptr);
    EXPECT_DOUBLE_EQ(setting("r1", 1)->value.rValue, 10e3);
    EXPECT_EQ(r1->head.nodes[0], node_number("a"));
    EXPECT_EQ(r1->head.nodes[1], node_number("b"));
}

// The word after a resistor's value is taken as a model name even when an equals sign follows it,
// so temp is looked up among the models and reported as missing.
TEST_F(Circuit, ResistorKeywordAfterValueIsTakenAsModel)
{
    build("t\nr1 1 2 10 temp=20\n");
    EXPECT_EQ(error_of(1), " unable to find definition of model temp  \n");
    // the parameter part that follows is read from the card as it stands
    ASSERT_NE(instance("r1"), nullptr);
    // With temp used up as the model name, the 20 ends under number 1, the resistance, and
    // replaces the 10 that stood before it.
    EXPECT_DOUBLE_EQ(setting("r1", 1)->value.rValue, 20);
}

// The word after a capacitor's nodes may be a value or a model name. For c1 it is 1p, recorded as
// 1e-12 under number 1; for c2 it is cm, and the initial condition follows under number 2.
TEST_F(Circuit, CapacitorValueOrModel)
{
    build("t\n.model cm c cj=1\nc1 1 0 1p\nc2 1 0 cm ic=2\n");
    EXPECT_EQ(error_of(2), "");
    EXPECT_EQ(error_of(3), "");
    EXPECT_DOUBLE_EQ(setting("c1", 1)->value.rValue, 1e-12);
    // The model name stands where the value would be, so no capacitance is recorded on the
    // instance.
    EXPECT_EQ(setting("c2", 1), nullptr);
    EXPECT_DOUBLE_EQ(setting("c2", 2)->value.rValue, 2);
    EXPECT_STREQ((const char *)instance("c2")->head.model->name, "cm");
}

// A fourth node is optional on a bipolar card: q1 has s in that place and qn after it, while q2
// has the model name there already.
TEST_F(Circuit, BipolarSubstrateNode)
{
    build("t\n.model qn npn bf=50\nq1 c b e s qn 2\nq2 c b e qn\n");
    EXPECT_EQ(error_of(2), "");
    EXPECT_EQ(error_of(3), "");
    FakeInstance *q1 = instance("q1");
    FakeInstance *q2 = instance("q2");
    ASSERT_NE(q1, nullptr);
    ASSERT_NE(q2, nullptr);
    EXPECT_EQ(q1->head.nodes[3], node_number("s"));
    // Node s must have a number other than 0, or the check before this could not tell a bound
    // substrate from the grounded default that q2 gets.
    EXPECT_NE(node_number("s"), 0);
    EXPECT_EQ(q2->head.nodes[3], 0);
    EXPECT_EQ(q2->head.nodes[0], node_number("c"));
    EXPECT_DOUBLE_EQ(setting("q1", 1)->value.rValue, 2);  // the area
}

// The device type comes from the model: level=3 gives Mos3, and a model without a level gives
// Mos1, for pmos as well. Device m1 uses model m3 while device m2 uses model m1, so confusing a
// device name with a model name would show in the types.
TEST_F(Circuit, MosfetTakesTheModelsType)
{
    build("t\n.model m3 nmos level=3 vto=1\n.model m1 pmos\nm1 d g s b m3 l=2u\nm2 d g s b m1\n");
    EXPECT_EQ(error_of(1), "");
    EXPECT_EQ(error_of(3), "");
    ASSERT_NE(instance("m1"), nullptr);
    EXPECT_EQ(instance("m1")->head.model->type, inpfake::type_index("Mos3"));
    EXPECT_EQ(instance("m2")->head.model->type, inpfake::type_index("Mos1"));
    EXPECT_DOUBLE_EQ(setting("m1", 1)->value.rValue, 2e-6);
}

// Covers the ways a level can be written, with spaces around the equals sign or inside
// parentheses, and what is chosen when it is missing or has no device.
TEST_F(Circuit, ModelLevels)
{
    deck = inptest::read_deck("t\n.model a nmos level=3\n.model b nmos level = 9\n.model c pmos(level=6)\n"
                              ".model a d\n.model e nmos\n");
    // Only the model pass runs, started after the title card, so the entries are checked before a
    // device uses them.
    inp_parse_models(ckt, deck->next, tables);
    struct Expect {
        const char *name;
        const char *type;
    };
    // A null type stands for -1, the value kept when the level's device is not in the binary.
    // Level 9 is given Mos1, the same as no level at all. The order is that of the cards, since
    // the loop walks the list alongside this table.
    const Expect expected[] = {{"a", "Mos3"}, {"b", "Mos1"}, {"c", nullptr}, {"e", "Mos1"}};
    DeckModel *entry = inp_models;
    for (const Expect &e : expected) {
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, e.name);
        EXPECT_EQ(entry->deviceType, e.type ? inpfake::type_index(e.type) : -1) << e.name;
        entry = entry->next;
    }
    EXPECT_EQ(entry, nullptr);  // the second model a is ignored
    EXPECT_EQ(error_of(3), "Device type MOS6 not available in this binary\n");
    int level = 0;
    char *message = inp_get_level("vto=1 level=7", &level);
    EXPECT_EQ(level, 7);
    EXPECT_EQ(message, nullptr);
    // The variable still holds 7 from the call before, so reading 1 afterwards proves that a
    // missing level writes the default and does not leave the argument alone.
    EXPECT_EQ(inp_get_level("vto=1", &level), nullptr);
    EXPECT_EQ(level, 1);
}

// Thousands of models, used in the reverse order: each element gets the model of its name, a
// second .model of a name is still ignored, and each simulator model is made once.
TEST_F(Circuit, ManyModelsAreFoundByName)
{
    const int count = 2000;
    std::string text = "t\n";
    for (int k = 0; k < count; k++)
        text += ".model dm" + std::to_string(k) + " d\n";
    // The repeated name has another type on purpose: had it replaced the diode model, d7 and dd7
    // would fail the type check in the loop over multiples of 7.
    text += ".model dm7 r\n";
    for (int k = count - 1; k >= 0; k--) {
        text += "d" + std::to_string(k) + " a 0 dm" + std::to_string(k) + "\n";
        // Every seventh model gets a second user, which makes 2000 + 286 elements. If a simulator
        // model were made for each element, the count would be 2286 and not 2000.
        if (k % 7 == 0)
            text += "dd" + std::to_string(k) + " a 0 dm" + std::to_string(k) + "\n";
    }
    build(text);
    int diode = inpfake::type_index("Diode");
    int models = 0;
    for (Model *m = ckt->modelLists[diode]; m; m = m->next)
        models++;
    EXPECT_EQ(models, count);
    for (int k = 0; k < count; k += 7) {
        for (std::string name : {"d" + std::to_string(k), "dd" + std::to_string(k)}) {
            FakeInstance *inst = instance(name.c_str());
            ASSERT_NE(inst, nullptr) << name;
            EXPECT_EQ(inst->head.model->type, diode);
            EXPECT_EQ(std::string((const char *)inst->head.model->name), "dm" + std::to_string(k));
        }
    }
    // only the second model of a name is reported
    for (DeckCard *card = deck; card; card = card->next)
        if (strcmp(card->text, ".model dm7 r") == 0)
            EXPECT_NE(card->errorText, nullptr);
        else
            ASSERT_EQ(card->errorText, nullptr) << card->text;
}

// A model's parameters are parsed when a device first needs it. The word nonsense on dm therefore
// goes unreported, and the diode list holds the model named used and nothing after it.
TEST_F(Circuit, UnusedModelNeverReachesTheSimulator)
{
    build("t\n.model dm d is=1e-14 nonsense\n.model used d\nd1 1 0 used 2\n");
    int diode = inpfake::type_index("Diode");
    ASSERT_NE(ckt->modelLists[diode], nullptr);
    EXPECT_STREQ((const char *)ckt->modelLists[diode]->name, "used");
    EXPECT_EQ(ckt->modelLists[diode]->next, nullptr);
    EXPECT_EQ(error_of(1), "");  // its parameters were never looked at
    EXPECT_DOUBLE_EQ(setting("d1", 1)->value.rValue, 2);
}

// Parsing ends at the first unknown keyword, but what was read before it stays: dc is recorded as
// 1, while the ac that follows bogus is not seen.
TEST_F(Circuit, UnknownKeywordStopsTheCard)
{
    build("t\nv1 1 0 dc 1 bogus 2 ac 1\n");
    EXPECT_EQ(error_of(1), " unknown parameter (bogus) \n");
    EXPECT_DOUBLE_EQ(setting("v1", 1)->value.rValue, 1);
    EXPECT_EQ(setting("v1", 2), nullptr);
}

// A bare number on a source goes to the same parameter as dc. The ac and pulse values are stored
// as vectors as long as the list given, and keywords are still read after the closing parenthesis,
// as dc 2 is on v3.
TEST_F(Circuit, SourceValuesAndVectors)
{
    build("t\nv1 1 0 5\nv2 1 0 dc 3 ac 1\nv3 1 0 pulse(0 5 1n) dc 2\ni1 1 0 2m\n");
    for (int i = 1; i <= 4; i++)
        EXPECT_EQ(error_of(i), "") << i;
    EXPECT_DOUBLE_EQ(setting("v1", 1)->value.rValue, 5);
    EXPECT_DOUBLE_EQ(setting("v2", 1)->value.rValue, 3);
    EXPECT_EQ(setting("v2", 2)->vector, std::vector<double>({1}));
    EXPECT_EQ(setting("v3", 3)->vector, std::vector<double>({0, 5, 1e-9}));
    EXPECT_DOUBLE_EQ(setting("v3", 1)->value.rValue, 2);
    EXPECT_DOUBLE_EQ(setting("i1", 1)->value.rValue, 2e-3);
}

// Names of controlling elements are stored as interned strings, so they can be compared by
// pointer. No element called vsense is in the deck, and the cards are accepted all the same.
TEST_F(Circuit, ControllingNamesAreInterned)
{
    build("t\nl1 1 0 1u\nl2 2 0 2u\nk1 l1 l2 0.5\nf1 1 0 vsense 3\n.model sw csw it=1\nw1 1 0 vsense sw on\n");
    for (int i = 1; i <= 6; i++)
        EXPECT_EQ(error_of(i), "") << i;
    const Setting *first = setting("k1", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value.uValue, instance("l1")->head.name);  // the same interned string
    EXPECT_STREQ((const char *)setting("k1", 2)->value.uValue, "l2");
    EXPECT_DOUBLE_EQ(setting("k1", 3)->value.rValue, 0.5);
    EXPECT_STREQ((const char *)setting("f1", 2)->value.uValue, "vsense");
    EXPECT_DOUBLE_EQ(setting("f1", 1)->value.rValue, 3);
    // Two cards naming vsense must hold the same pointer, not merely equal text.
    EXPECT_EQ(setting("w1", 1)->value.uValue, setting("f1", 2)->value.uValue);
    EXPECT_EQ(setting("w1", 2)->value.iValue, 1);
    EXPECT_STREQ((const char *)instance("w1")->head.model->name, "sw");
    // an inductor and a mutual use default models of their own letters
    EXPECT_STREQ((const char *)instance("l1")->head.model->name, "L");
    EXPECT_STREQ((const char *)instance("k1")->head.model->name, "K");
    EXPECT_EQ(instance("l1")->head.model, instance("l2")->head.model);
}

// Neither card after .end is parsed: r2 makes no instance, and zz, at position 4, gets no error
// text.
TEST_F(Circuit, PassTwoStopsAtEnd)
{
    build("t\nr1 1 0 1\n.end\nr2 1 0 1\nzz\n");
    EXPECT_NE(instance("r1"), nullptr);
    EXPECT_EQ(instance("r2"), nullptr);
    EXPECT_EQ(error_of(4), "");
}

// A continuation directly after the title has nothing to continue. Its message must survive the
// later passes, which would otherwise have their own say about the card.
TEST_F(Circuit, ContinuationErrorIsNotReplaced)
{
    build("t\n+ r1 1 0 1\n");
    EXPECT_EQ(error_of(1), "Illegal continuation card: ignored.");
}

// A missing model is reported, yet the device is still made on the default model D and its area of
// 3 is kept.
TEST_F(Circuit, MissingModelFallsBackToTheDefault)
{
    build("t\nd1 1 0 nomodel 3\n");
    EXPECT_EQ(error_of(1), " unable to find definition of model nomodel  \n");
    ASSERT_NE(instance("d1"), nullptr);
    EXPECT_STREQ((const char *)instance("d1")->head.model->name, "D");
    EXPECT_DOUBLE_EQ(setting("d1", 1)->value.rValue, 3);
}

// Looks up an instance by its interned name, then sets parameters through the type and instance
// that the lookup returned.
TEST_F(Circuit, AskInstanceParameterByKeyword)
{
    build("t\nd1 1 0 3\n");
    char *name = dup_string("d1");
    inp_insert_name(&name, tables);
    char *missing = dup_string("d9");
    inp_insert_name(&missing, tables);
    ParmValue value = {};
    int type = -1;
    Instance *inst = nullptr;
    EXPECT_NE(inp_ask_inst_param("area", &value, ckt, &type, missing, &inst, nullptr, nullptr), OK);
    // Both outputs are put back to unset values, so the checks below can pass only if the next
    // call fills them.
    type = -1;
    inst = nullptr;
    // "off" may be set but not asked
    EXPECT_EQ(inp_ask_inst_param("off", &value, ckt, &type, name, &inst, nullptr, nullptr), E_BADPARM);
    // The call was refused because of the parameter, but the instance had been found by then, so
    // type and inst are filled and usable for the set calls.
    EXPECT_EQ(type, inpfake::type_index("Diode"));
    EXPECT_EQ(inst, &instance("d1")->head);
    ParmValue area = {};
    area.rValue = 4;
    EXPECT_EQ(inp_set_inst_param("area", &area, ckt, type, inst), OK);
    EXPECT_DOUBLE_EQ(setting("d1", 1)->value.rValue, 4);
    EXPECT_EQ(inp_set_inst_param("nosuch", &area, ckt, type, inst), E_BADPARM);
}
