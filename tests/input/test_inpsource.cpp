// Deck sourcing: control lines, output cards, the loaded circuit, the card-error listing, and a
// divider built from a deck and solved through doAnalyses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "base/cpdefs.h"
#include "base/cpseams.h"
#include "base/cpvariable.h"
#include "events/evtstart.h"
#include "events/udninfo.h"
#include "inpfake.h"
#include "inptest.h"
#include "input/inpckt.h"
#include "input/inpfront.h"

namespace {

// The list is a local static, built at the first call. The fixture empties it before each test, so
// a test sees only the lines it ran itself.
std::vector<std::string> &lines_run()
{
    static std::vector<std::string> lines;
    return lines;
}

int32_t reuse_seen = -1;
bool mark_in_progress = false;

// Takes the place of the front end's command runner: it records the line without executing it. It
// also notes replacePlots as it stands during the run, which cannot be seen afterwards. With
// mark_in_progress set it leaves the circuit as an unfinished analysis would.
void record_line(const char *line)
{
    lines_run().push_back(line);
    reuse_seen = replacePlots;
    if (mark_in_progress && ft_curckt)
        ft_curckt->inProgress = 1;
}

// Sourcing works on globals: the hooks in inp_front, the circuit list and the current circuit. The
// fixture starts each test with an empty list and a recording runLine, then frees the circuits the
// test loaded and puts the former hooks and list back.
class Sourcing : public inpfake::Circuit {
protected:
    void SetUp() override
    {
        Circuit::SetUp();
        // Saved after the base class has set up, and restored before the base class tears down, so
        // the base finds the hooks as it left them.
        saved_ = inp_front;
        savedCircuits_ = ft_circuits;
        ft_circuits = nullptr;
        inp_front.runLine = record_line;
        lines_run().clear();
        reuse_seen = -1;
        mark_in_progress = false;
    }

    void TearDown() override
    {
        while (ft_circuits) {
            LoadedCircuit *c = ft_circuits;
            // The list head moves on before the record is freed, since its next pointer is gone
            // afterwards.
            ft_circuits = c->next;
            discard(c);
        }
        ft_curckt = nullptr;
        inp_front = saved_;
        ft_circuits = savedCircuits_;
        Circuit::TearDown();
    }

    static void discard(LoadedCircuit *c)
    {
        // A deck sourced with "noparse" has neither a circuit nor symbols, so both are tested. The
        // task goes first because deleting it needs the circuit.
        if (c->ckt) {
            ckt_simulator.deleteTask(c->ckt, c->defaultTask);
            ckt_simulator.deleteCircuit(c->ckt);
        }
        if (c->symbols)
            free_names(c->symbols);
        inp_free_cards(&c->deck);
        inp_free_cards(&c->optionCards);
        if (c->commands)
            cp_wlfree(c->commands);
        vtmem_free(&c->name);
        vtmem_free(&c->fileName);
        vtmem_free(&c);
    }

    // A commandFile other than 0 has the text treated as a command script instead of a deck.
    void source(const std::string &text, const char *fileName = nullptr, int commandFile = 0)
    {
        inp_source_deck(inptest::stream_of(text), commandFile, fileName);
    }

    InpFrontEnd saved_;
    LoadedCircuit *savedCircuits_ = nullptr;
};

std::vector<std::string> words_of(WordList *list)
{
    std::vector<std::string> words;
    for (; list; list = list->next)
        words.push_back(list->word);
    return words;
}

}  // namespace

TEST_F(Sourcing, TitleOnlyBuildsNothing)
{
    inptest::Capture errors(&ErrorStream);
    source("Only A Title\n");
    EXPECT_EQ(errors.text(), "Warning: no lines in input\n");
    EXPECT_EQ(ft_curckt, nullptr);
    EXPECT_EQ(ft_circuits, nullptr);
}

TEST_F(Sourcing, ControlLinesRunInOrderAfterwards)
{
    inptest::Capture errors(&ErrorStream);
    // Starts at 0 so that the 1 seen during the run and the 0 found afterwards can be told apart.
    replacePlots = 0;
    // The second .control is redundant because the block is already open; the first .endc closes
    // it, so the second is misplaced. Lines in the block are folded to lower case. Of "*# Let X =
    // 2" only the two marker characters are removed, so the command keeps its leading blank.
    source("title\n.control\nEcho One\n.control\nprint V(1)\n.endc\n.endc\n*# Let X = 2\n");
    EXPECT_EQ(errors.text(), "Warning: redundant .control card\nWarning: misplaced .endc card\n");
    EXPECT_EQ(lines_run(), std::vector<std::string>({"echo one", "print v(1)", " let x = 2"}));
    EXPECT_EQ(reuse_seen, 1);   // runs started by control lines reuse plots
    EXPECT_EQ(replacePlots, 0);  // and the word is restored
    EXPECT_EQ(ft_curckt, nullptr);  // nothing but control lines: no circuit
    replacePlots = 1;
}

TEST_F(Sourcing, CommandScriptRunsEveryLine)
{
    // In a script, plain lines run as well, while comments and the .control and .endc cards are
    // skipped. "Echo Last" keeps its capitals here, unlike the lines of a deck's control block.
    source("* a comment\necho first\n.control\n*# echo hidden\n.endc\nEcho Last\n", nullptr, 1);
    EXPECT_EQ(lines_run(), std::vector<std::string>({"echo first", " echo hidden", "Echo Last"}));
    EXPECT_EQ(ft_curckt, nullptr);
}

TEST_F(Sourcing, LoadedCircuitRecord)
{
    inptest::Capture output(&OutputStream);
    source("Divider Title\nR1 In Out 1K\n* Comment Kept\n.PRINT DC V(Out)\n.tf v(out) v1\n.SAVE all\n"
           "r2 out 0 1k\n.control\nrun\n.endc\n",
           "deck.cir");
    EXPECT_EQ(output.text(), "\nCircuit: Divider Title\n\n");
    ASSERT_NE(ft_curckt, nullptr);
    EXPECT_EQ(ft_circuits, ft_curckt);
    EXPECT_STREQ(ft_curckt->name, "Divider Title");
    EXPECT_STREQ(ft_curckt->fileName, "deck.cir");
    EXPECT_NE(ft_curckt->ckt, nullptr);
    EXPECT_NE(ft_curckt->symbols, nullptr);
    std::vector<std::string> asRead;  // the deck before folding and the taking of cards
    // The original deck still holds every card in its first spelling, control lines included,
    // although the working deck has lost some of them.
    for (DeckCard *card = ft_curckt->origDeck; card; card = card->next)
        asRead.push_back(card->text);
    EXPECT_EQ(asRead, std::vector<std::string>({"Divider Title", "R1 In Out 1K", "* Comment Kept",
                                                ".PRINT DC V(Out)", ".tf v(out) v1", ".SAVE all",
                                                "r2 out 0 1k", ".control", "run", ".endc"}));
    // The collected output cards are folded and in deck order. The .tf card appears both here and
    // in the working deck, because it also asks for an analysis; .print and .save are taken out.
    EXPECT_EQ(words_of(ft_curckt->commands),
              std::vector<std::string>({".print dc v(out)", ".tf v(out) v1", ".save all"}));
    std::vector<std::string> texts;
    for (DeckCard *card = ft_curckt->deck; card; card = card->next)
        texts.push_back(card->text);
    // Folding leaves the title and the comments as they were written.
    EXPECT_EQ(texts, std::vector<std::string>(
                         {"Divider Title", "r1 in out 1k", "* Comment Kept", ".tf v(out) v1", "r2 out 0 1k"}));
    EXPECT_EQ(lines_run(), std::vector<std::string>({"run"}));
    EXPECT_EQ(ft_curckt->inProgress, 0);
    // the deck's resistors and its transfer function reached the simulator
    ASSERT_NE(ft_curckt->defaultTask, nullptr);
    ASSERT_NE(ft_curckt->defaultTask->jobs, nullptr);
    EXPECT_EQ(ft_curckt->defaultTask->jobs->type, AN_TF);
    // its output name is one of the parse's names
    EXPECT_STREQ(((TFJob *)ft_curckt->defaultTask->jobs)->outName, "V(out)");
    // A pointer comparison: the job must hold the very string stored in the symbol table, not an
    // equal copy. The name was built as "V(out)" from the card's "v(out)".
    EXPECT_EQ(inp_find_name("V(out)", ft_curckt->symbols), ((TFJob *)ft_curckt->defaultTask->jobs)->outName);
}

TEST_F(Sourcing, SecondDeckBecomesCurrent)
{
    source("first\nr1 1 0 1\n");
    LoadedCircuit *first = ft_curckt;
    source("second\nr1 1 0 1\n");
    ASSERT_NE(ft_curckt, first);
    EXPECT_STREQ(ft_curckt->name, "second");
    EXPECT_EQ(ft_circuits, ft_curckt);
    // A new circuit goes to the head of the list and the earlier one stays loaded behind it.
    EXPECT_EQ(ft_curckt->next, first);
}

TEST_F(Sourcing, AnalysisLeftInProgressIsReported)
{
    // Makes record_line set inProgress when the control line runs, as if the analysis had stopped
    // halfway.
    mark_in_progress = true;
    inptest::Capture errors(&ErrorStream);
    source("t\nr1 1 0 1\n.control\ntran 1n 10n\n.endc\n");
    EXPECT_EQ(errors.text(), "Warning, leaving control block with analysis in progress\n");
    // The flag must be cleared together with the warning, or the circuit would go on looking busy.
    EXPECT_EQ(ft_curckt->inProgress, 0);
}

TEST_F(Sourcing, CardErrorsAreListedWithTheirLines)
{
    // The continuation is joined before the listing, so the error quotes "zz 1 2  more" under the
    // card's first line, 3. The second blank is the one after the '+'.
    DeckCard *cards = inptest::read_deck("t\nr1 1 0 1\nzz 1 2\n+ more\n");
    // The error goes on the third card, behind the title and r1. Its text ends in a newline and
    // the listing adds another, which gives the empty line in the expected output.
    cards->next->next->errorText = inp_copy_text(" unknown device type - error \n");
    inptest::Capture errors(&ErrorStream);
    EXPECT_EQ(inp_list_card_errors(cards), 1);
    EXPECT_EQ(errors.text(), "Error on line 3 : zz 1 2  more\n unknown device type - error \n\n");
    inp_free_cards(&cards);
}

#if !defined(_WIN32)
TEST_F(Sourcing, DeckWithErrorsRunsNothing)
{
    // Sourcing such a deck ends the process, so it runs in a child process that must exit with 1.
    // The expected text is a regular expression, hence the escaped '+' and '.'.
    EXPECT_EXIT(source("t\n+ lost\nr1 1 0 1\n.control\necho never\n.endc\n"), testing::ExitedWithCode(1),
                "Error on line 2 : \\+ lost\nIllegal continuation card: ignored\\.");
}
#endif

namespace {

// The front end's option-card collector: every card after the title that begins with ".opt".
DeckCard *take_option_cards(DeckCard *deck)
{
    DeckCard *taken = nullptr;
    // Starting behind the title means the title is never taken, even if it begins with ".opt".
    // After a removal, before stays where it is, so an option card directly following is examined
    // too.
    for (DeckCard *before = deck; before && before->next;) {
        DeckCard *card = before->next;
        if (prefix_nocase(".opt", card->text)) {
            before->next = card->next;
            inp_fold_case(card->text);
            // Pushing at the front reverses the order of the cards taken.
            card->next = taken;
            taken = card;
        } else {
            before = card;
        }
    }
    return taken;
}

std::vector<std::string> options_given;

// Turns each option into "name=value" so that one list of strings can be compared. The type
// decides how the untyped value is read; a type without a branch, such as a flag, leaves the bare
// name.
int record_option(const char *name, int type, const void *value)
{
    std::string text = name;
    if (type == VAR_NUMBER)
        text += "=" + std::to_string(*(const int32_t *)value);
    else if (type == VAR_REAL)
        text += "=" + std::to_string(*(const double *)value);
    else if (type == VAR_STRING)
        text += "=" + std::string((const char *)value);
    options_given.push_back(text);
    return 1;
}

}  // namespace

TEST_F(Sourcing, OptionCardsBecomeOptionVariables)
{
    inp_front.takeOptionCards = take_option_cards;
    // The seam is global and not covered by the fixture, so it is saved here and put back as soon
    // as the deck has been sourced.
    FrontEndSeams savedSeams = cp_seams;
    cp_seams.simOption = record_option;
    options_given.clear();
    source("t\n.OPTIONS RELTOL=0.01 itl1=20\nr1 1 0 1\n.opt noopiter\n");
    cp_seams = savedSeams;
    ASSERT_NE(ft_curckt, nullptr);
    int cards = 0;
    for (DeckCard *card = ft_curckt->optionCards; card; card = card->next, cards++)
        EXPECT_EQ(card->text[1], 'o');
    EXPECT_EQ(cards, 2);
    for (DeckCard *card = ft_curckt->deck; card; card = card->next)
        EXPECT_FALSE(prefix(".opt", card->text)) << card->text;
    // The collector returns the cards reversed, so the order in which options arrive is not part
    // of what is tested.
    std::sort(options_given.begin(), options_given.end());
    // The six decimals of "itl1=20.000000" show that the number arrived as a real; as an integer
    // it would read "itl1=20".
    EXPECT_EQ(options_given, std::vector<std::string>({"itl1=20.000000", "noopiter", "reltol=0.010000"}));
    // Freed here because the fixture's discard does not release option variables.
    cp_freevars(ft_curckt->optionVars);
}

TEST_F(Sourcing, NoparseAndNosubckt)
{
    int32_t on = 1;
    cp_vset("noparse", VAR_BOOL, &on);
    source("t\nr1 1 0 1\n");
    cp_remvar("noparse");
    ASSERT_NE(ft_curckt, nullptr);
    // With "noparse" the circuit record and its name exist, but nothing is built from the cards.
    EXPECT_EQ(ft_curckt->ckt, nullptr);
    EXPECT_EQ(ft_curckt->symbols, nullptr);
    EXPECT_STREQ(ft_curckt->name, "t");

    // the deck's cards as built: an expanded instance leaves no X card behind
    auto x_cards = [] {
        // Counting starts behind the title, whose first letter says nothing about a device.
        int count = 0;
        for (DeckCard *card = ft_curckt->deck->next; card; card = card->next)
            count += card->text[0] == 'x';
        return count;
    };
    const char *deck = "t\n.subckt half a b\nr1 a b 1\n.ends\nx1 1 0 half\n";
    // "noparse" stays set for both runs, so they differ only in "nosubckt". With it the x1 card
    // remains; without it the instance is replaced by the cards of its subcircuit.
    cp_vset("noparse", VAR_BOOL, &on);
    cp_vset("nosubckt", VAR_BOOL, &on);
    source(deck);
    EXPECT_EQ(x_cards(), 1);
    cp_remvar("nosubckt");
    source(deck);
    EXPECT_EQ(x_cards(), 0);
    cp_remvar("noparse");
}

TEST(InpSourcePath, BareNamesAreLookedForAlongSourcepath)
{
    inptest::TempDir dir("sourcepath");
    dir.file("found.cir", "t\n");
    // Shows first that the name is not found without the variable; otherwise the success below
    // would prove nothing.
    EXPECT_EQ(inp_open_on_path("found.cir", "r"), nullptr);
    // A list value is a chain of variables; this one has a single element holding the directory.
    Variable *entry = (Variable *)vtmem_calloc(1, sizeof(Variable));
    entry->type = VAR_STRING;
    entry->value.string = dup_string(dir.path("").c_str());
    cp_vset("sourcepath", VAR_LIST, entry);
    FILE *file = inp_open_on_path("found.cir", "r");
    EXPECT_NE(file, nullptr);
    if (file)
        fclose(file);
    EXPECT_EQ(inp_open_on_path("./found.cir", "r"), nullptr);  // a name with a directory is not searched
    cp_remvar("sourcepath");
}

namespace {

// The front end's side of the kernel's reports, as far as an operating point needs it.
struct Recorded {
    // The names come from begin_plot and the values from keep_point; entry i of one belongs to
    // entry i of the other.
    std::vector<std::string> names;
    std::vector<double> values;
    std::string messages;
};

Recorded recorded;

// Builds the name from prefix and suffix, "v1" and "branch" giving "v1#branch", and enters it in
// the current circuit's symbols: a signal as a node, anything else as a plain name. The insertion
// takes the address of name and may change it, so uid is set afterwards. Only a signal's result is
// passed on; for other kinds the insertion's result is dropped.
ErrorCode record_uid(SimCircuit *ckt, void **uid, void *prefix, const char *suffix, int kind, CircuitNode **node)
{
    std::string text = prefix ? std::string((const char *)prefix) + "#" + suffix : suffix;
    char *name = dup_string(text.c_str());
    ErrorCode error = kind == UID_SIGNAL ? inp_insert_node(ckt, &name, ft_curckt->symbols, node)
                                         : inp_insert_name(&name, ft_curckt->symbols);
    *uid = name;
    return kind == UID_SIGNAL ? error : OK;
}

// Must choose between node and name by the same test as record_uid, so that each name is removed
// from the table it was entered in.
ErrorCode forget_uid(SimCircuit *, void *uid, int kind)
{
    if (kind == UID_SIGNAL)
        inp_remove_term((char *)uid, ft_curckt->symbols);
    else
        inp_remove_name((char *)uid, ft_curckt->symbols);
    return OK;
}

int no_stop() { return 0; }
double no_time() { return 0; }

void keep_message(int, const char *message, const char **)
{
    recorded.messages += message;
}

// Copies the names into strings, so nothing recorded depends on the caller's array later. The run
// handle points to the shared record, which keep_point uses directly without looking at the
// handle.
ErrorCode begin_plot(SimCircuit *, AnalysisJob *, const char *, void *, int, int count, void **names, int,
                     void **run)
{
    recorded.names.clear();
    for (int i = 0; i < count; i++)
        recorded.names.push_back((const char *)names[i]);
    *run = &recorded;
    return OK;
}

ErrorCode keep_point(void *, ParmValue *, ParmValue *values)
{
    // Replaces the values of the point before, so after a run the last point remains; an operating
    // point has just one.
    recorded.values.assign(values->v.vec.rVec, values->v.vec.rVec + values->v.numValue);
    return OK;
}

ErrorCode end_plot(void *) { return OK; }

// The entries are matched by position, so their order must follow the struct. The null ones must
// not be called during this run.
FrontEndCallbacks recording = {record_uid, forget_uid, no_stop, no_time, keep_message, begin_plot, keep_point,
                               begin_plot, nullptr, nullptr, nullptr, end_plot, nullptr, nullptr, nullptr,
                               nullptr, nullptr};

}  // namespace

TEST(InpSourceDivider, OperatingPointThroughDoAnalyses)
{
    DeviceType *savedDevices[DEV_MAX_TYPES];
    memcpy(savedDevices, DEVices, sizeof savedDevices);
    int savedCount = DEVcount;
    int savedSimCount = ckt_simulator.numDevices;
    int savedUdnCount = g_evt_udn_count;
    DEVcount = 0;
    g_evt_udn_count = 0;
    DEVinit();
    // The destructor restores the device tables on every way out, including the skip and a failed
    // ASSERT below. It only points to savedDevices, which was declared earlier and therefore
    // outlives it.
    struct Restore {
        DeviceType **saved;
        int count, simCount, udnCount;
        ~Restore()
        {
            memcpy(DEVices, saved, sizeof(DeviceType *) * DEV_MAX_TYPES);
            DEVcount = count;
            ckt_simulator.numDevices = simCount;
            g_evt_udn_count = udnCount;
        }
    } restore{savedDevices, savedCount, savedSimCount, savedUdnCount};
    int resistor = ckt_type_index("Resistor");
    int source = ckt_type_index("Vsource");
    // The indexes are checked before they are used on the table, since a type that is not found
    // gives a negative one.
    if (resistor < 0 || source < 0 || !DEVices[resistor]->param || !DEVices[source]->param)
        GTEST_SKIP() << "the resistor and voltage source device types are not built yet";
    FrontEndCallbacks *savedCallbacks = ckt_front_end;
    SimulatorInterface *sim = nullptr;
    SIMinit(&recording, &sim);
    InpFrontEnd savedFront = inp_front;
    // Empty hooks: the deck has no control lines, so no command runner is needed.
    inp_front = InpFrontEnd{};
    LoadedCircuit *savedCurrent = ft_curckt;
    LoadedCircuit *savedCircuits = ft_circuits;
    ft_curckt = ft_circuits = nullptr;

    inp_source_deck(inptest::stream_of("Voltage Divider\nV1 In 0 DC 10\nR1 In Out 1K\nR2 Out 0 3K\n.OP\n.END\n"), 0,
                    nullptr);
    ASSERT_NE(ft_curckt, nullptr);
    ASSERT_NE(ft_curckt->ckt, nullptr);
    for (DeckCard *card = ft_curckt->deck; card; card = card->next)
        EXPECT_EQ(card->errorText, nullptr) << card->text;
    // On failure the messages gathered by keep_message are printed, which tell more than the error
    // code.
    EXPECT_EQ(sim->doAnalyses(ft_curckt->ckt, 1, ft_curckt->defaultTask), OK) << recorded.messages;

    std::map<std::string, double> solution;
    // The loop below pairs names and values by index, so unequal counts have to stop the test
    // here.
    ASSERT_EQ(recorded.names.size(), recorded.values.size());
    for (size_t i = 0; i < recorded.names.size(); i++)
        solution[recorded.names[i]] = recorded.values[i];
    EXPECT_NEAR(solution["in"], 10.0, 1e-9);
    EXPECT_NEAR(solution["out"], 7.5, 1e-9);           // 10 V * 3k / (1k + 3k)
    // A voltage source's branch current counts as positive when it enters the positive terminal,
    // so a source that delivers power shows a negative value: -10 / 4000 = -2.5e-3.
    EXPECT_NEAR(solution["v1#branch"], -2.5e-3, 1e-12);  // the source delivers 10 V / 4k

    LoadedCircuit *c = ft_curckt;
    // Task and circuit go first, while ft_curckt and its symbols still exist, because forget_uid
    // looks names up there. Only then are the names, the cards and the record freed.
    sim->deleteTask(c->ckt, c->defaultTask);
    sim->deleteCircuit(c->ckt);
    inpfake::Circuit::free_names_of(c->symbols);
    inp_free_cards(&c->deck);
    vtmem_free(&c->name);
    vtmem_free(&c);
    ft_curckt = savedCurrent;
    ft_circuits = savedCircuits;
    inp_front = savedFront;
    ckt_front_end = savedCallbacks;
}
