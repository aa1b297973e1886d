// Whole decks through deck sourcing with the netlist rewrites installed: a subcircuit, a POLY
// source and arbitrary sources solved at the operating point, and a refused call.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "events/evtstart.h"
#include "events/udninfo.h"
#include "inpfake.h"
#include "inptest.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpfront.h"
#include "input/inpsim.h"
#include "input/inpsubckt.h"
#include "kernel/feback.h"

namespace {

// Loads whole decks with inp_source_deck and solves them, with front end callbacks that write the
// results into two globals. The simulator hands the variable names to begin_plot and the values to
// keep_point, which pairs them by position in solution. The fixture saves the global device table,
// callbacks and current circuit, sets up its own and restores them afterwards. The callbacks rely
// on ft_curckt, whose symbol table takes the names the simulator asks for.
std::map<std::string, double> solution;
std::vector<std::string> names;

ErrorCode record_uid(SimCircuit *ckt, void **uid, void *prefix, const char *suffix, int kind, CircuitNode **node)
{
    // A prefix is joined with #, so v1 and branch would give v1#branch; without one the suffix is
    // the whole name.
    std::string text = prefix ? std::string((const char *)prefix) + "#" + suffix : suffix;
    char *name = dup_string(text.c_str());
    // A signal becomes a circuit node as well as a name, other kinds just a name. The pointer is
    // passed by address, so what goes back in uid is the name as the insert call left it.
    ErrorCode error = kind == UID_SIGNAL ? inp_insert_node(ckt, &name, ft_curckt->symbols, node)
                                         : inp_insert_name(&name, ft_curckt->symbols);
    *uid = name;
    // For kinds other than signals the insert result is dropped and OK is returned.
    return kind == UID_SIGNAL ? error : OK;
}
ErrorCode forget_uid(SimCircuit *, void *, int) { return OK; }
int no_stop() { return 0; }
double no_time() { return 0; }
void drop_message(int, const char *, const char **) {}
ErrorCode begin_plot(SimCircuit *, AnalysisJob *, const char *, void *, int, int count, void **plotNames, int,
                     void **run)
{
    // The names are copied because keep_point needs them after this call has returned.
    names.assign((const char **)plotNames, (const char **)plotNames + count);
    *run = &names;
    return OK;
}
ErrorCode keep_point(void *, ParmValue *, ParmValue *values)
{
    // The loop stops at the shorter of the two lists. A later point overwrites an earlier one, so
    // solution holds the last.
    for (int i = 0; i < values->v.numValue && i < (int)names.size(); i++)
        solution[names[(size_t)i]] = values->v.vec.rVec[i];
    return OK;
}
ErrorCode end_plot(void *) { return OK; }
// Filled by position, so the order must match the members of FrontEndCallbacks. begin_plot serves
// two of the slots.
FrontEndCallbacks recording = {record_uid, forget_uid, no_stop, no_time, drop_message, begin_plot, keep_point,
                               begin_plot, nullptr, nullptr, nullptr, end_plot, nullptr, nullptr, nullptr,
                               nullptr, nullptr};

// Registers the built-in types, installs the rewrites and the builder, and puts all back.
class Decks : public ::testing::Test {
protected:
    void SetUp() override
    {
        memcpy(savedDevices_, DEVices, sizeof savedDevices_);
        savedCount_ = DEVcount;
        savedSimCount_ = ckt_simulator.numDevices;
        savedUdn_ = g_evt_udn_count;
        // With the counts at zero DEVinit registers the types from the start of the table,
        // whatever an earlier test left there.
        DEVcount = 0;
        g_evt_udn_count = 0;
        DEVinit();
        // Saved before SIMinit is given the recording callbacks, so that TearDown can put the
        // former ones back.
        savedCallbacks_ = ckt_front_end;
        SimulatorInterface *sim = nullptr;
        SIMinit(&recording, &sim);
        savedFront_ = inp_front;
        inp_front = InpFrontEnd{};
        savedCurrent_ = ft_curckt;
        savedCircuits_ = ft_circuits;
        ft_curckt = ft_circuits = nullptr;
        solution.clear();
    }
    void TearDown() override
    {
        // A skipped test has loaded no circuit, so there may be nothing to free. The task is
        // deleted first, as that call still needs the circuit, and the LoadedCircuit itself goes
        // last because its members are used until then.
        if (LoadedCircuit *c = ft_curckt) {
            ckt_simulator.deleteTask(c->ckt, c->defaultTask);
            ckt_simulator.deleteCircuit(c->ckt);
            inpfake::Circuit::free_names_of(c->symbols);
            inp_free_cards(&c->deck);
            vtmem_free(&c->name);
            vtmem_free(&c);
        }
        ft_curckt = savedCurrent_;
        ft_circuits = savedCircuits_;
        inp_front = savedFront_;
        ckt_front_end = savedCallbacks_;
        memcpy(DEVices, savedDevices_, sizeof savedDevices_);
        DEVcount = savedCount_;
        ckt_simulator.numDevices = savedSimCount_;
        g_evt_udn_count = savedUdn_;
    }

    bool types_built()
    {
        for (const char *name : {"Resistor", "Vsource", "ASRC"}) {
            int type = ckt_type_index(name);
            // A type can be registered and still have no parameter function; it counts as not
            // built, and the tests skip.
            if (type < 0 || !DEVices[type]->param)
                return false;
        }
        return true;
    }

    DeviceType *savedDevices_[DEV_MAX_TYPES];
    int savedCount_ = 0, savedSimCount_ = 0, savedUdn_ = 0;
    FrontEndCallbacks *savedCallbacks_ = nullptr;
    InpFrontEnd savedFront_{};
    LoadedCircuit *savedCurrent_ = nullptr, *savedCircuits_ = nullptr;
};

TEST_F(Decks, SubcircuitPolyAndArbitrarySourcesSolve)
{
    if (!types_built())
        GTEST_SKIP() << "the resistor, voltage source or arbitrary source is not built yet";
    inptest::Capture output(&OutputStream);
    inp_source_deck(inptest::stream_of("Rewrites\n"
                                       "V1 In 0 DC 2\n"
                                       ".SUBCKT sq a b\n"
                                       "B1 b 0 V = v(a)*v(a)\n"
                                       "R1 b 0 1k\n"
                                       ".ENDS\n"
                                       "X1 in sq1 sq\n"
                                       "E1 p 0 POLY(2) in 0 sq1 0 1 2 0.5\n"
                                       "R2 p 0 1k\n"
                                       "G1 0 g POLY(1) in 0 0 1m\n"
                                       "R3 g 0 1k\n"
                                       ".OP\n.END\n"),
                    0, nullptr);
    ASSERT_NE(ft_curckt, nullptr);
    ASSERT_NE(ft_curckt->ckt, nullptr);
    std::vector<std::string> texts;
    // No card may carry an error; the texts are kept with their trailing blanks, unlike in
    // expand().
    for (DeckCard *card = ft_curckt->deck; card; card = card->next) {
        EXPECT_EQ(card->errorText, nullptr) << card->text;
        texts.push_back(card->text);
    }
    // Index 0 is the title and 1 is v1, so the two cards of the expanded call are 2 and 3, and E1
    // is 4.
    EXPECT_EQ(texts[2], "b1:x1 sq1 0 v = v(in)*v(in)");
    // The coefficients 1 2 0.5 are the constant and the factors of the two controlling voltages,
    // and the E card has become an arbitrary source.
    EXPECT_EQ(texts[4], "b_e1 p 0 v = 1 + 2 * v(in) + 0.5 * v(sq1) ");
    EXPECT_STREQ(ft_curckt->origDeck->next->next->text, ".SUBCKT sq a b");  // the unexpanded copy
    ASSERT_EQ(ckt_simulator.doAnalyses(ft_curckt->ckt, 1, ft_curckt->defaultTask), OK);
    // V1 holds in at 2, so the squaring source gives 2 * 2 = 4, and p becomes 1 + 4 + 2 = 7.
    EXPECT_NEAR(solution["sq1"], 4.0, 1e-9);
    EXPECT_NEAR(solution["p"], 1 + 2 * 2 + 0.5 * 4, 1e-9);
    EXPECT_NEAR(solution["g"], 2.0, 1e-9);  // i = 1m * v(in) driven into g, through 1k
}

TEST_F(Decks, CallWithTooFewNodesStopsTheDeck)
{
    if (!types_built())
        GTEST_SKIP() << "the resistor, voltage source or arbitrary source is not built yet";
    // In this style the child process runs the test binary anew up to the statement, rather than
    // going on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ErrorStream = stderr;
            OutputStream = stdout;
            inp_source_deck(inptest::stream_of("t\n.subckt amp in out\nr1 in out 1k\n.ends\nv1 a 0 1\n"
                                               "x1 a amp\n.op\n"),
                            0, nullptr);
        },
        ::testing::ExitedWithCode(1),
        "Error on line 6 : \\*x1 a amp\nError, Too few actual parameters in subcircuit \"amp\" \\(x1\\)");
}

}  // namespace
