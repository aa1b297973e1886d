// Registration of digital A-card ports and the event set-up of a built circuit.
#include "tests/frontend/cptest.h"
#include "tests/events/digmodels.h"
#include "tests/events/mifdeck.h"

#include <cstring>

#include "events/evtkernel.h"
#include "kernel/cktdefs.h"

namespace {

// Fixture whose decks may use the digital test models: they are registered before a test loads its
// deck, because the .model cards name types such as dinv and adcb.
class EventSetup : public FrontEnd {
protected:
    void SetUp() override
    {
        FrontEnd::SetUp();
        digmodels::register_types(&ft_sim->numDevices);
    }
    // Reads through the current circuit, so a test must have loaded a deck first.
    EvtCktData *evt() { return evt_of(ft_curckt->ckt); }
    // Walks the node list for an exact, case-sensitive name and gives null when no event node has
    // it.
    EvtNodeEntry *node(const char *name)
    {
        for (EvtNodeEntry *n = evt()->nodes; n; n = n->next)
            if (std::strcmp(n->name, name) == 0)
                return n;
        return nullptr;
    }
};

// Card text without a title or .end; a deck puts its title and elements before it and closes it
// afterwards.
const char models[] = ".model inv dinv\n.model adc adcb\n.model dac dacb\n";

TEST_F(EventSetup, RegistersNodesPortsOutputsAndLimits)
{
    // three outputs drive node x; a2 reads y twice through one inverter pair
    load(std::string("t\nv1 1 0 dc 1\nr1 2 0 1k\n"
                     "ab1 1 x adc\nab2 1 x adc\na3 y x inv\na4 x ~y inv\na5 y w inv\nad y 2 dac\n") +
         models + ".end\n");
    ASSERT_NE(ft_curckt, nullptr);
    EvtCktData *e = evt();
    EXPECT_EQ(e->inst_count, 6);
    EXPECT_EQ(e->node_count, 3);
    // Analog connections are not counted: one output for each of the two adc bridges, two ports
    // for each of the three inverters and one input for the dac make 2 + 6 + 1 = 9.
    EXPECT_EQ(e->port_count, 9);
    EXPECT_EQ(e->output_count, 5);
    EXPECT_EQ(e->hybrid_count, 3);         // the two bridges in, the bridge out
    EXPECT_EQ(e->hybrid_output_count, 3);  // one output port each, analog or event
    EXPECT_EQ(e->pass_limit, 6);
    EXPECT_EQ(e->alternation_limit, 4);
    ASSERT_NE(e->hybrids, nullptr);
    // The entries are instance indexes in card order: ab1 is 0, ab2 is 1 and ad, after the three
    // inverters, is 5.
    EXPECT_EQ(e->hybrids[0], 0);
    EXPECT_EQ(e->hybrids[1], 1);
    EXPECT_EQ(e->hybrids[2], 5);

    EvtNodeEntry *x = node("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->output_count, 3);
    EXPECT_EQ(x->port_count, 4);
    EXPECT_EQ(x->inverted, 0);
    // Node 0 is x, the first event node on the cards. Its drivers ab1, ab2 and a3 must be numbered
    // 0, 1, 2 in the order they stand in the output table.
    int numbers = 0;
    for (int i = 0; i < e->output_count; i++) {
        if (e->output_by_index[i]->node_index == 0) {
            EXPECT_EQ(e->output_by_index[i]->output_number, numbers++);
        }
    }
    EXPECT_EQ(numbers, 3);
    EvtNodeEntry *y = node("y");
    EXPECT_EQ(y->inverted, 0);  // the inverted port drives y: only inputs mark the node
    // The readers are a3, a5 and ad; a4 only drives y.
    EXPECT_EQ(y->reader_count, 3);
    EXPECT_EQ(node("w")->reader_count, 0);
    EXPECT_STREQ(e->port_by_index[0]->conn_name, "out");
    EXPECT_STREQ(e->port_by_index[0]->inst_name, "ab1");
    // Indexes 0 and 1 are the outputs of ab1 and ab2, so a3's input is the third port.
    EXPECT_STREQ(e->port_by_index[2]->conn_name, "in");
    EXPECT_STREQ(e->port_by_index[2]->inst_name, "a3");
}

TEST_F(EventSetup, InvertedInputAndRepeatedReader)
{
    load(std::string("t\na1 ~x y inv\na2 x z inv\na3 z z q ff\n.model inv dinv\n.model ff dff\n.end\n"));
    ASSERT_NE(ft_curckt, nullptr);
    EXPECT_EQ(node("x")->inverted, 1);
    EXPECT_EQ(node("x")->reader_count, 2);
    EXPECT_EQ(node("z")->reader_count, 1);  // one instance through two inputs
    // The output of a2 and both inputs of a3 each count as a port, though a3 counts once as a
    // reader.
    EXPECT_EQ(node("z")->port_count, 3);
    EXPECT_EQ(evt()->hybrid_count, 0);
    EXPECT_EQ(evt()->alternation_limit, 1);
}

TEST_F(EventSetup, RegistrationErrors)
{
    // a second node type without an invert routine
    static UdnInfo plain = {"plain", "no inversion", nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    ASSERT_LT(g_evt_udn_count, EVT_MAX_UDN_TYPES);
    g_evt_udn_info[g_evt_udn_count++] = &plain;
    load("t\na1 x y inv\n.model inv dinv\n.end\n");
    ASSERT_NE(ft_curckt, nullptr);
    SimCircuit *ckt = ft_curckt->ckt;
    CodeModelInstance *inst = evt()->inst_by_index[0]->inst;
    const char *error = nullptr;
    EVTadd_connection(ckt, inst, "n", "D", 0, 0, &error);
    EXPECT_STREQ(error, "Unrecognized connection type");  // case matters
    EVTadd_connection(ckt, inst, "x", "plain", 0, 0, &error);
    EXPECT_STREQ(error, "Node cannot have two different types");
    // The call takes connection 0, port 0, so it is this port's flag that makes it refuse a type
    // without an invert routine.
    inst->conn[0]->port[0]->invert = 1;
    EVTadd_connection(ckt, inst, "n", "plain", 0, 0, &error);
    EXPECT_STREQ(error, "Connection type cannot be inverted");
    inst->conn[0]->port[0]->invert = 0;
    EVTadd_connection(ckt, inst, "n", "plain", 0, 0, &error);
    // The pointer still held the previous message, so null here shows that a successful call
    // clears it.
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(node("n")->type_index, g_evt_udn_count - 1);
    // Registering further ports of a known instance must not count it again.
    EXPECT_EQ(evt()->inst_count, 1);
    g_evt_udn_count--;
}

TEST_F(EventSetup, NodeBothAnalogAndDigitalStopsTheBuild)
{
    load("t\nv1 x 0 dc 1\nr1 x 0 1k\na1 x y inv\n.model inv dinv\n.end\n");
    EXPECT_NE(take_errors().find("ERROR - node x cannot be both analog and digital"), std::string::npos);
}

TEST_F(EventSetup, AnalogOnlyDeckLeavesEventDataEmpty)
{
    load("t\nv1 1 0 dc 1\nr1 1 0 1k\n.end\n");
    ASSERT_NE(ft_curckt, nullptr);
    // Set-up without event instances succeeds and leaves the limits at zero.
    EXPECT_EQ(EVTinit(ft_curckt->ckt), OK);
    EXPECT_EQ(evt()->inst_count, 0);
    EXPECT_EQ(evt()->pass_limit, 0);
    EXPECT_EQ(evt()->call_queue.first, nullptr);
}

TEST_F(EventSetup, OptionsReplaceTheLimits)
{
    // With no bridge in the deck the computed alternation limit would be 1, so 9 can only come
    // from the option.
    load("t\na1 x y inv\na2 y x inv\n.model inv dinv\n.options maxevtiter=7 maxopalter=9\n.end\n");
    ASSERT_NE(ft_curckt, nullptr);
    EXPECT_EQ(evt()->pass_limit, 7);
    EXPECT_EQ(evt()->alternation_limit, 9);
}

}  // namespace
