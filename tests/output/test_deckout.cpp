// Deck output cards: name rewriting, node lists, save collection and the batch listing.
#include "lsttest.h"

#include <cctype>
#include <cstring>

#include "output/deckout.h"

TEST(OutputNames, RewrittenIntoExpressions)
{
    // acmode is the value put into ft_acmode for the row: 'a' for AC output, 0 for anything else.
    struct Case {
        char acmode;
        const char *word;
        const char *result;
    };
    // In AC mode a bare v or i means the magnitude, while in mode 0 it stays as it is; a suffix
    // such as m or db applies in both. Node 0 drops out of a difference, so v(0,3) leaves only
    // -v(3). A function wraps the whole difference: vdb(3,4) is db(v(3)-v(4)), not a difference of
    // two decibel values. Note im for magnitude against ii for the imaginary part.
    const Case cases[] = {
        {0, "v(1)", "v(1)"},
        {0, "v(2,3)", "v(2)-v(3)"},
        {0, "v(2,0)", "v(2)"},
        {0, "v(0,3)", "-v(3)"},
        {0, "i(vin)", "vin#branch"},
        {0, "vm(2)", "mag(v(2))"},
        {0, "vdb(x1:x2:out)", "db(v(x1:x2:out))"},
        {0, "v(1)[2]", "v(1)[2]"},
        {0, "time", "time"},
        {'a', "v(2)", "mag(v(2))"},
        {'a', "vm(2)", "mag(v(2))"},
        {'a', "vp(2)", "ph(v(2))"},
        {'a', "vi(2)", "imag(v(2))"},
        {'a', "vr(2)", "real(v(2))"},
        {'a', "vdb(3,4)", "db(v(3)-v(4))"},
        {'a', "v(3,4)", "mag(v(3)-v(4))"},
        {'a', "i(vin)", "mag(vin#branch)"},
        {'a', "ip(vin)", "ph(vin#branch)"},
        {'a', "ir(vin)", "real(vin#branch)"},
        {'a', "ii(vin)", "imag(vin#branch)"},
        {'a', "im(vin)", "mag(vin#branch)"},
        {'a', "idb(vin)", "db(vin#branch)"},
        {'a', "vm(1,2)/vm(3)", "mag(v(1)-v(2)) / mag(v(3))"},
    };
    for (const Case &c : cases) {
        // ft_outname_expr takes the mode from this global and not from an argument, so it has to
        // be set before each call.
        ft_acmode = c.acmode;
        EXPECT_EQ(ft_outname_expr(c.word), c.result) << c.word << " ac " << int(c.acmode);
    }
    // The global outlives the test, and a leftover 'a' would wrap plain names in mag() elsewhere.
    ft_acmode = 0;
}

TEST_F(ListingTest, WordListsNodeListsAndPlotLimits)
{
    // The word -v turns rewriting off and is itself removed: v(2,3) stays whole instead of
    // becoming v(2)-v(3).
    WordList *words = ft_rewrite_outnames_in(list_of({"v(1)", "-v", "v(2,3)"}), 0);
    EXPECT_EQ(words_of(words), (std::vector<std::string>{"v(1)", "v(2,3)"}));
    cp_wlfree(words);
    // The switch is matched without regard to case. Here it heads the list, so the returned head
    // is a different word from the one passed in; callers must go on with the returned pointer.
    words = ft_rewrite_outnames_in(list_of({"-V", "vm(2)"}), 0);
    EXPECT_EQ(words_of(words), (std::vector<std::string>{"vm(2)"}));
    cp_wlfree(words);

    // A voltage pair yields both of its nodes, a current yields the branch name of its source, and
    // the function letter in vm is dropped. The bare pair (1,2) names no node and adds nothing.
    WordList *nodes = ft_parse_nodelist("v(a) i(vin) v(b,c) (1,2) vm(x1:x2:n)");
    EXPECT_EQ(words_of(nodes), (std::vector<std::string>{"a", "vin#branch", "b", "c", "x1:x2:n"}));
    cp_wlfree(nodes);

    ft_acmode = 0;
    words = list_of({"v(1)", "(0,5)"});
    // The list is edited in place: the one word (0,5) becomes the three words xlimit, 0 and 5,
    // with the numbers in exponent form.
    EXPECT_EQ(ft_plot_args(words), 1);
    EXPECT_EQ(words_of(words), (std::vector<std::string>{"v(1)", "xlimit", "0.000000e+00", "5.000000e+00"}));
    cp_wlfree(words);
    words = list_of({"v(1)", "(0;5)"});
    // A semicolon instead of the comma makes the limits unreadable, and the result is 0. The
    // caller still owns the list and frees it.
    EXPECT_EQ(ft_plot_args(words), 0);
    EXPECT_EQ(errors(), "Error: bad limits \"(0;5)\"\n");
    cp_wlfree(words);
}

TEST(OutputNames, LongNamesAreNeverCut)
{
    // At 200 characters the name would show up any fixed buffer of a shorter length along the way.
    std::string node(200, 'n');
    std::string name = "V(x1:x2:" + node + ")";
    EXPECT_EQ(std::string(ft_spaced_name(name.c_str())), "V( x1:x2:" + node + " )");
    std::string text = "vdb(" + node + "," + node + ")";
    // Takes out what stands between the parentheses and leaves the placeholder there. The comma
    // comes back as ")-v(", so wrapping the returned text in "v(" and ")" gives a complete
    // difference: "a,b" turns into v(a)-v(b).
    std::string inner = ft_split_paren(text, "tmptmp");
    EXPECT_EQ(text, "vdb(tmptmp)");
    EXPECT_EQ(inner, node + ")-v(" + node);
    // The result tells whether the placeholder was found: 1 here, and 0 two lines on, where the
    // text has no such word.
    EXPECT_EQ(ft_replace_text(text, "tmptmp", inner.c_str()), 1);
    EXPECT_EQ(text, "vdb(" + inner + ")");
    EXPECT_EQ(ft_replace_text(text, "absent", "x"), 0);
    ft_acmode = 'a';
    // Runs the whole path at once: split, rewrite and put back, with both 200-character names
    // intact.
    EXPECT_EQ(ft_outname_expr("vdb(" + node + "," + node + ")"), "db(v(" + node + ")-v(" + node + "))");
    ft_acmode = 0;
}

// Gives ft_cktcoms and the collecting functions a circuit whose cards come from the test rather
// than from a deck. A test adds plots and cards, runs the function, then compares the captured
// output and errors.
class BatchTest : public ListingTest {
protected:
    void SetUp() override
    {
        ListingTest::SetUp();
        circuit = {};
        // The name is a string literal behind a cast, so nothing may write to it or free it.
        circuit.name = const_cast<char *>("divider");
        ft_curckt = &circuit;
        // With this option on, the Date line is a fixed text and listings can be compared whole.
        g_option_t = 1;
        // The hooks are global. They are saved and emptied here so that a test sees just the ones
        // it installs, and TearDown puts the old ones back.
        savedHooks = ft_deckout_hooks;
        ft_deckout_hooks = {};
    }
    void TearDown() override
    {
        if (circuit.commands)
            cp_wlfree(circuit.commands);
        ft_deckout_hooks = savedHooks;
        ListingTest::TearDown();
    }
    // Overwrites the pointer without freeing the list before it. A test that sets cards twice must
    // call cp_wlfree on the first list itself; TearDown frees only the last one.
    void cards(const std::vector<std::string> &texts) { circuit.commands = list_of(texts); }

    Plot *op_plot()
    {
        // The names are picked to reach all three parts of the listing: V(1) and V(2) go in the
        // first table, out and V(x1:a) in the second, and the branch current under Source.
        Plot *op = make_plot("operating point");
        add_real(op, "V(1)", {5});
        add_real(op, "V(2)", {2.5});
        add_real(op, "out", {1});
        add_real(op, "V(x1:a)", {0.5});
        add_real(op, "vin#branch", {-2.5e-3}, SV_CURRENT);
        return op;
    }
    Plot *tran_plot()
    {
        Plot *pl = analysis_plot("transient", "time", SV_TIME, {0, 1e-3, 2e-3});
        add_real(pl, "V(1)", {0, 1, 2});
        // V(2) minus V(1) is 0, 2, 2, which the tests expect in the column for v(2,1).
        add_real(pl, "V(2)", {0, 3, 4});
        add_real(pl, "vin#branch", {0, -1e-3, -2e-3}, SV_CURRENT);
        pl->start = 0;
        pl->stop = 2e-3;
        pl->step = 1e-3;
        return pl;
    }

    LoadedCircuit circuit{};
    DeckOutHooks savedHooks{};
    // Static so that the save hook, a lambda without captures, can reach it. It therefore keeps
    // its contents until the hook next runs.
    static inline std::vector<std::string> saved;
};

// Plain node numbers are printed with blanks inside the parentheses, the other names as stored. A
// negative value has one decimal less, -2.50000e-03, which keeps it 12 characters wide like the
// positive ones.
static const char *const op_tables =
    "***** SMALL SIGNAL BIAS SOLUTION - OP \n\n"
    "    Node        Voltage\n\n"
    "***\n"
    " V( 1 )\t\t5.000000e+00 \n"
    " V( 2 )\t\t2.500000e+00 \n"
    "***\n\t****\t*******\n"
    "    Node        Voltage\n\n"
    " out\t\t1.000000e+00\n"
    " V(x1:a)\t\t5.000000e-01\n"
    "\n\tSource\t\tCurrent\n"
    "\t------\t\t-------\n\n"
    "\tvin#branch\t-2.50000e-03\n"
    "\n";

TEST_F(BatchTest, OperatingPointTables)
{
    op_plot();
    // No cards are set: the tables come from the presence of an operating point plot and need no
    // .print op.
    ft_cktcoms(0);
    EXPECT_EQ(output(), op_tables);

    // The argument 1 says that a rawfile was written, and one line then replaces the tables. The
    // comparison also relies on output() returning only what was added since the last call.
    ft_cktcoms(1);
    EXPECT_EQ(output(), "\nop information in rawfile\n");
    EXPECT_EQ(errors(), "");
}

// The headings show the names as asked for on the card, in capitals, not the expressions they were
// rewritten into. Unlike the operating point tables, negative values keep six decimals here. The
// blank lines that close a page are left to the tests to add.
static const char *const tran_table =
    "TIME            V(1)            V(2,1)          I(VIN)          \tINDEX\n\n\n"
    "0.000000e+00\t0.000000e+00\t0.000000e+00\t0.000000e+00\t\t0\n"
    "1.000000e-03\t1.000000e+00\t2.000000e+00\t-1.000000e-03\t\t1\n"
    "2.000000e-03\t2.000000e+00\t2.000000e+00\t-2.000000e-03\t\t2\n";

TEST_F(BatchTest, TransientPrintWithTheTOption)
{
    // With both plots present, the operating point tables are expected ahead of the output from
    // the cards.
    op_plot();
    tran_plot();
    cards({".print tran v(1) v(2,1) i(vin)"});
    ft_cktcoms(0);
    EXPECT_EQ(output(), std::string(op_tables) +
                            "Circuit: divider\nDate: <-t Command line option suppresses this output>\n\n" +
                            banner_t("test circuit", "TRANSIENT ANALYSIS") + tran_table +
                            "\n\n");
    EXPECT_EQ(errors(), "");
}

TEST_F(BatchTest, TransientPrintWithDateAndVersion)
{
    tran_plot();
    cards({".print tran v(1) v(2,1) i(vin)"});
    // Overrides the 1 from SetUp for this test; the next SetUp sets it again.
    g_option_t = 0;
    ft_cktcoms(0);
    std::string text = output();
    // The date of the run is the one part that varies.
    const std::string head = "Circuit: divider\nDate: ";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    // Skips over the varying date by looking for the three line ends after it. The search must
    // succeed before end + 3 is used, hence the ASSERT. The date inside the banner is a fixed one,
    // so the rest is compared literally.
    size_t end = text.find("\n\n\n", head.size());
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.substr(end + 3),
              "******* Mon Dec 21 10:00:00  2026 ******* Voltrax4  ver. *******  8/4/95 ******* \n\n"
              "   test circuit\n\n"
              " *******     TRANSIENT ANALYSIS       Temperature = 27 Deg C ***** \n\n " +
                  std::string(79, '*') + "\n\n" + tran_table + "\n\n");
}

TEST_F(BatchTest, DcAndAcPrints)
{
    Plot *dc = analysis_plot("DCtransferCurve", "v-sweep", SV_VOLTAGE, {0, 5});
    add_real(dc, "V(2)", {0, 2.5});
    Plot *ac = make_plot("acan");
    add_complex(ac, "frequency", {{1e3, 0}}, SV_FREQUENCY);
    ac->hasReference = 1;
    // The magnitude of 0.5 - 0.5j is 0.7071068 and its phase is -pi/4, printed in radians as
    // -0.7853982.
    add_complex(ac, "V(2)", {{0.5, -0.5}});
    add_complex(ac, "V(3)", {{1, 0}});
    // With V(3) = 1 the difference is 0.9, and 20 * log10(0.9) is -0.9151498, the value expected
    // for vdb(3,4).
    add_complex(ac, "V(4)", {{0.1, 0}});
    // At width 100 the three AC columns share a page with the complex frequency column.
    cards({".width out=100", ".print dc v(2)", ".print ac vm(2) vp(2) vdb(3,4)"});
    ft_cktcoms(0);
    const std::string circuitHead = "Circuit: divider\nDate: <-t Command line option suppresses this output>\n\n";
    EXPECT_EQ(output(), circuitHead + banner_t("test circuit", "DC TRANSFER CURVES", 100) +
                            "V-SWEEP         V(2)            \tINDEX\n\n\n"
                            "0.000000e+00\t0.000000e+00\t\t0\n"
                            "5.000000e+00\t2.500000e+00\t\t1\n\n\n" +
                            banner_t("test circuit", "AC ANALYSIS", 100) +
                            "FREQUENCY       IMAGINARY\t\tV(2)            VP(2)           VDB(3,4)        \tINDEX\n\n\n"
                            "1.000000e+03,\t0.000000e+00\t7.071068e-01\t-7.853982e-01\t-9.151498e-01\t\t0\n\n\n");
    EXPECT_EQ(errors(), "");
}

TEST_F(BatchTest, NotesRefusalsAndSkippedCards)
{
    // Only a transient plot exists, so the .print dc card has nothing to find in the second run.
    tran_plot();
    cards({".print tran v(1)", ".plot tran v(1)", ".print dc v(1)", ".print", ".four 1k v(1)", ".width out=132",
           ".width out", ".save v(1)", ".foo", ".print tran v(2)"});
    // With a rawfile the print and plot cards are skipped before their arguments are looked at:
    // the bare .print gets the same note as the others and no error. The malformed .width is
    // reported and the run goes on, but the unknown .foo ends it.
    ft_cktcoms(1);
    const std::string head = "Circuit: divider\nDate: <-t Command line option suppresses this output>\n\n";
    // the fourier card runs whether or not a rawfile was written
    std::string text = output();
    EXPECT_EQ(text.substr(0, text.find("Fourier")), head +
                                                         "\n.print line ignored since rawfile was produced\n"
                                                         "\n.plot line ignored since rawfile was produced\n"
                                                         "\n.print line ignored since rawfile was produced\n"
                                                         "\n.print line ignored since rawfile was produced\n");
    // At 1 kHz the 2 ms of data hold two periods. The distortion figure itself is not checked.
    EXPECT_NE(text.find("Fourier analysis for v(1):\n  No. Harmonics: 10, THD: "), std::string::npos) << text;
    EXPECT_EQ(errors(), "Error: bad line .width out\n"
                        "Internal Error: ft_cktcoms: bad commands\n");
    // The card .width out=132 leaves its value in the shell variable, and the malformed .width
    // after it does not undo that.
    int width = 0;
    EXPECT_TRUE(cp_getvar("width", VAR_NUMBER, &width, sizeof width));
    EXPECT_EQ(width, 132);

    // The same cards without a rawfile: now the prints are carried out, so the missing dc plot and
    // the bare .print turn into errors.
    ft_cktcoms(0);
    text = output();
    EXPECT_NE(text.find("Legend:  + = v(1)"), std::string::npos) << text;
    // The plot does hold V(2), so its heading would appear if the card after .foo were run.
    EXPECT_EQ(text.find("V(2)"), std::string::npos) << "cards after a bad command run";
    EXPECT_EQ(errors(), "Error: no dc plot found\n"
                        "Error: bad line .print\n"
                        "Error: bad line .width out\n"
                        "Internal Error: ft_cktcoms: bad commands\n");
}

TEST_F(BatchTest, CollectedSaveLists)
{
    // Copies the words into strings, so that the checks don't depend on the list after the hook
    // returns. A null word is recorded as an empty string.
    ft_deckout_hooks.save = [](WordList *words) {
        saved.clear();
        for (WordList *w = words; w; w = w->next)
            saved.push_back(w->word ? w->word : "");
    };
    cards({".print tran v(1) i(vin)", ".tf v(2) vin", ".plot ac vdb(3,4)", ".print dc", ".save v(5) i(v9)"});
    // Names arrive in card order. From .tf only the output v(2) counts, not the source vin, and
    // the .print dc card without names adds a warning but no entry.
    ft_collect_prints();
    // the .save card's names too: the commands after the run find what it names
    EXPECT_EQ(saved, (std::vector<std::string>{"1", "vin#branch", "2", "3", "4", "5", "v9#branch"}));
    EXPECT_EQ(errors(), "Warning: no nodes given: .print dc\n");
    // This one looks at the .save cards alone, so the names from the print, plot and .tf cards are
    // gone.
    ft_collect_saves();
    EXPECT_EQ(saved, (std::vector<std::string>{"5", "v9#branch"}));

    // The list must be freed before cards() replaces it.
    cp_wlfree(circuit.commands);
    cards({".width out=80"});
    ft_collect_prints();
    // With no names to collect the hook is still called, with a single blank word. Had it not been
    // called, saved would still hold the two names from before.
    EXPECT_EQ(saved, (std::vector<std::string>{""}));

    cp_wlfree(circuit.commands);
    cards({".width out=80", ".save v(7)"});
    ft_collect_prints();
    // One real name is enough for the blank word to be left out.
    EXPECT_EQ(saved, (std::vector<std::string>{"7"}));
}

// Unlike the batch tables, this listing works from the circuit's node list and a solution array,
// and puts voltages and branch currents in one table.
TEST_F(ListingTest, NodeVoltageTable)
{
    char ground[] = "0", one[] = "1", sub[] = "x1:a", branch[] = "vin#branch";
    CircuitNode nodes[4] = {};
    const char *names[] = {ground, one, sub, branch};
    for (int i = 0; i < 4; i++) {
        nodes[i].name = const_cast<char *>(names[i]);
        // The number is the node's index in the solution array, so x1:a gets solution[2], 2.5.
        // Node 0 is ground and is expected to be left out of the table.
        nodes[i].number = i;
        nodes[i].type = i == 3 ? NODE_CURRENT : NODE_VOLTAGE;
        nodes[i].next = i < 3 ? &nodes[i + 1] : nullptr;
    }
    const double solution[] = {0, 5, 2.5, -1e-3};
    ft_print_nodetable(solution, nodes, "Initial Transient Solution");
    EXPECT_EQ(output(), "***** Initial Transient Solution  ******** \n\n"
                        "    Node        Voltage\n\n"
                        "***\n"
                        " V( 1 )\t\t5.000000e+00 \n"
                        " x1:a \t\t2.500000e+00 \n"
                        " vin#branch \t\t-1.00000e-03 \n"
                        "\n***\n");
    // While this flag is set the table is suppressed entirely. It is a global, so it is cleared
    // again straight after the call.
    g_simctrl_run = 1;
    ft_print_nodetable(solution, nodes, "Initial Transient Solution");
    g_simctrl_run = 0;
    EXPECT_EQ(output(), "");
}

// ---- whole decks through the console program ----

#if !defined(_WIN32)
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// Finds the program relative to the running test: for /b/tests/run it gives /b/voltrax4. If the
// link can't be read, the path is empty, which does not exist as a file, and the caller then skips
// its test.
std::filesystem::path program_path()
{
    char self[4096] = {};
    // readlink adds no terminating zero, so one byte is held back and the string is built from the
    // returned length.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    return std::filesystem::path(std::string(self, size_t(n))).parent_path().parent_path() / "voltrax4";
}

// Runs the deck in batch mode and returns its listing from the batch output on.
std::string batch_listing(const std::string &deck, const char *title, bool optionT)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes that run side by side apart. Within one process the
    // calls share the directory one after another, each removing it at the end.
    fs::path dir = fs::temp_directory_path() / ("vx_deckout_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "deck.cir";
    // The temporary stream is closed at the end of this statement, so the deck is complete on disk
    // before the program starts.
    std::ofstream(file) << deck;
    // The program is started from inside the directory so that deck.OUT is written there. The
    // quotes allow for blanks in either path.
    std::string command = "cd '" + dir.string() + "' && '" + program_path().string() + "' " +
                          (optionT ? "-t " : "") + "/n deck.cir >/dev/null 2>&1";
    // The exit status is the console program's own concern; the listing is checked here.
    (void)std::system(command.c_str());
    std::string text;
    {
        // The inner block closes the file before its directory is removed. If the program wrote no
        // listing, text stays empty and the comparison fails.
        std::ifstream in(dir / "deck.OUT", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove_all(dir);
    size_t op = text.find("***** SMALL SIGNAL BIAS");
    size_t header = text.find(std::string("Circuit: ") + title + "\nDate: ");
    // Either heading may come first or be absent. npos is the largest size_t, so the minimum picks
    // the one that was found. With neither, the whole text is returned, so that a failed
    // comparison shows it.
    size_t from = std::min(op, header);
    return from == std::string::npos ? text : text.substr(from);
}

// Every date of the form "Mon Dec 21 14:41:44  2026" becomes "<date>".
std::string without_dates(const std::string &text)
{
    // X stands for a capital, x for a small letter, 9 for a digit and # for a digit or a blank, as
    // in a day below 10. Other characters stand for themselves.
    const char *shape = "Xxx Xxx #9 99:99:99  9999";
    const size_t n = std::strlen(shape);
    // Reads n characters from at without a check of its own; the loop below makes sure they exist
    // before calling it.
    auto fits = [&](size_t at) {
        for (size_t k = 0; k < n; k++) {
            // The character tests are undefined for negative values, which a plain char can hold.
            unsigned char c = static_cast<unsigned char>(text[at + k]);
            bool ok = shape[k] == 'X' ? std::isupper(c) : shape[k] == 'x' ? std::islower(c)
                    : shape[k] == '9' ? std::isdigit(c) : shape[k] == '#' ? (std::isdigit(c) || c == ' ')
                    : c == static_cast<unsigned char>(shape[k]);
            if (!ok)
                return false;
        }
        return true;
    };
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (i + n <= text.size() && fits(i)) {
            out += "<date>";
            i += n;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

TEST(DeckListings, OpDcAcAndTransientDecks)
{
    // The test needs the separately built program and is skipped, not failed, where that is
    // absent.
    if (!std::filesystem::exists(program_path()))
        GTEST_SKIP() << "voltrax4 not built";
    struct Case {
        const char *title;
        const char *cards;
        const char *listing;
    };
    const std::string t = ">>> -t Command Line option suppresses date, version, and other run-specific output\n\n";
    const std::string stars = " " + std::string(79, '*') + "\n\n";
    // 10 V over 3k and 1k puts 2.5 V at node 2 and draws 2.5 mA. The current is negative because
    // it leaves the source at its positive end.
    const std::string op = "***** SMALL SIGNAL BIAS SOLUTION - OP \n\n    Node        Voltage\n\n***\n"
                           " V( 1 )\t\t1.000000e+01 \n V( 2 )\t\t2.500000e+00 \n***\n\t****\t*******\n"
                           "    Node        Voltage\n\n\n\tSource\t\tCurrent\n\t------\t\t-------\n\n"
                           "\tvin#branch\t-2.50000e-03\n\n";
    // The operating point plot also goes through the .print op card, as a table with one row under
    // the title UNKNOWN ANALYSIS.
    const std::string op_listing = op + "Circuit: divider\nDate: <-t Command line option suppresses this output>\n\n" +
                                   t + "   divider\n\n ******     UNKNOWN ANALYSIS       Temperature = 27 Deg C ***** \n\n" +
                                   stars + "V(2)            \tINDEX\n\n\n2.500000e+00\t\t0\n\n\n";
    // Sweeping from 0 to 8 by 4 gives three rows, with node 2 at a quarter of the source and the
    // current at -vin / 4k: -1 mA at 4 V.
    const std::string dc_listing =
        "Circuit: sweep\nDate: <-t Command line option suppresses this output>\n\n" + t +
        "   sweep\n\n ******     DC TRANSFER CURVES       Temperature = 27 Deg C ***** \n\n" + stars +
        "VIN             V(2)            I(VIN)          \tINDEX\n\n\n"
        "0.000000e+00\t0.000000e+00\t0.000000e+00\t\t0\n"
        "4.000000e+00\t1.000000e+00\t-1.000000e-03\t\t1\n"
        "8.000000e+00\t2.000000e+00\t-2.000000e-03\t\t2\n\n\n";
    // |H| = 1 / sqrt(1 + (f / 159.155 Hz)^2), phase -atan(f / 159.155 Hz).
    // the AC analysis lists its bias point (all zero here: the source has no DC value) as it runs
    const std::string ac_listing =
        "***** SMALL SIGNAL BIAS SOLUTION - AC ANALYSIS  ******** \n\n    Node        Voltage\n\n***\n"
        " V( 1 )\t\t0.000000e+00 \n V( 2 )\t\t0.000000e+00 \n vin#branch \t\t0.000000e+00 \n\n***\n"
        "Circuit: lowpass\nDate: <-t Command line option suppresses this output>\n\n" + t +
        "   lowpass\n\n ******     AC ANALYSIS       Temperature = 27 Deg C ***** \n\n" + stars +
        "FREQUENCY       IMAGINARY\t\tV(2)            VP(2)           \tINDEX\n\n\n"
        "1.000000e+01,\t0.000000e+00\t9.980319e-01\t-6.274936e-02\t\t0\n"
        "1.000000e+02,\t0.000000e+00\t8.467330e-01\t-5.609821e-01\t\t1\n"
        "1.000000e+03,\t0.000000e+00\t1.571767e-01\t-1.412965e+00\t\t2\n\n\n";
    // The source rises by 1 V per ms, so steps of 0.5 ms up to 2 ms give five rows. The equal
    // resistors put half of v(1) across v(1,2), and the current is -v(1) / 2k.
    const std::string tran_listing =
        "Circuit: ramp\nDate: <-t Command line option suppresses this output>\n\n" + t +
        "   ramp\n\n ******     TRANSIENT ANALYSIS       Temperature = 27 Deg C ***** \n\n" + stars +
        "TIME            V(1)            V(1,2)          I(VIN)          \tINDEX\n\n\n"
        "0.000000e+00\t0.000000e+00\t0.000000e+00\t0.000000e+00\t\t0\n"
        "5.000000e-04\t5.000000e-01\t2.500000e-01\t-2.500000e-04\t\t1\n"
        "1.000000e-03\t1.000000e+00\t5.000000e-01\t-5.000000e-04\t\t2\n"
        "1.500000e-03\t1.500000e+00\t7.500000e-01\t-7.500000e-04\t\t3\n"
        "2.000000e-03\t2.000000e+00\t1.000000e+00\t-1.000000e-03\t\t4\n\n\n";
    // The rows hold bare pointers into the strings above, which must therefore stay named
    // variables that live as long as the table.
    const Case cases[] = {
        {"divider", "vin 1 0 dc 10\nr1 1 2 3k\nr2 2 0 1k\n.op\n.print op v(2)\n", op_listing.c_str()},
        {"sweep", "vin 1 0 dc 0\nr1 1 2 3k\nr2 2 0 1k\n.dc vin 0 8 4\n.print dc v(2) i(vin)\n", dc_listing.c_str()},
        {"lowpass", "vin 1 0 dc 0 ac 1\nr1 1 2 1k\nc1 2 0 1u\n.ac dec 1 10 1k\n.print ac vm(2) vp(2)\n",
         ac_listing.c_str()},
        {"ramp", "vin 1 0 pwl(0 0 2m 2)\nr1 1 2 1k\nr2 2 0 1k\n.tran 0.5m 2m\n.print tran v(1) v(1,2) i(vin)\n",
         tran_listing.c_str()},
    };
    for (const Case &c : cases) {
        // The title is the first line of the deck, and batch_listing searches for the same title
        // in the header.
        std::string deck = std::string(c.title) + "\n" + c.cards + ".end\n";
        EXPECT_EQ(batch_listing(deck, c.title, true), c.listing) << c.title;
    }

    // Without -t the banner carries the date, the name and the version; only the date varies.
    std::string deck = std::string("ramp\n") + cases[3].cards + ".end\n";
    std::string text = batch_listing(deck, "ramp", false);
    text = without_dates(text);
    // The asterisk runs follow the lengths of the date and of the program's version text.
    const std::string lead = "Circuit: ramp\nDate: <date>\n\n\n";
    ASSERT_EQ(text.compare(0, lead.size(), lead), 0) << text;
    size_t end = text.find("\n\n", lead.size());
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(lead.size(), end - lead.size());
    // The length of the asterisk run is taken from the line itself, since it is not fixed. A line
    // that starts with something else gives an empty run, which the check below rejects.
    std::string run(line.find_first_not_of('*'), '*');
    const std::string head = run + " <date> " + run + " Voltrax4  ver.", tail = run + "  8/4/95 " + run + " ";
    EXPECT_FALSE(run.empty());
    EXPECT_EQ(line.compare(0, head.size(), head), 0) << line;
    // Stops the test before the subtractions below could wrap around, and makes sure head and tail
    // don't overlap.
    ASSERT_GE(line.size(), head.size() + tail.size()) << line;
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    // What lies between head and tail is the version text. It may vary, but an asterisk in it
    // would mean that the runs were measured wrongly.
    EXPECT_EQ(line.substr(head.size(), line.size() - head.size() - tail.size()).find('*'), std::string::npos) << line;
    // The banner has been checked piece by piece, so a marker takes its place for the final
    // comparison.
    text.replace(lead.size(), line.size(), "<banner>");
    std::string expected = tran_listing;
    // Replaces everything up to and including the notice about -t with the dated header. From the
    // title line on, the listing must be the same with and without the option.
    expected.replace(0, expected.find(t) + t.size(), "Circuit: ramp\nDate: <date>\n\n\n<banner>\n\n");
    EXPECT_EQ(text, expected);
}
#endif
