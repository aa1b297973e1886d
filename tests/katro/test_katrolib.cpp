// The library engine: reading entries and their names, matching, writing back, deadbeats.
#include "katro/katrolib.h"

#include "katrotest.h"

namespace {

using katrotest::KatroFolder;
namespace fs = std::filesystem;

using KatroLib = KatroFolder;

const char *const ASTERISKS = "Korvalis Library files must start with a row of at least 5 asterisks.";

TEST_F(KatroLib, FirstLineMustBeARowOfFiveAsterisks)
{
    struct Case {
        const char *text;
        bool accepted;
    };
    const Case cases[] = {
        {"***** a comment\r\n.MODEL A D\r\n", true},
        {"*****\r\n", true},
        {"****\r\n.MODEL A D\r\n", false},
        {"", false},
        {"* lib\r\n*****\r\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        write("L.LIB", c.text);
        ui.messages.clear();
        CLibraryFile library(path("L.LIB"), ui);
        EXPECT_EQ(library.m_bError, !c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, ASTERISKS);
            EXPECT_EQ(ui.messages[0].icon, KatroIcon::Stop);
        }
    }
}

TEST_F(KatroLib, MissingFileNamesThePathAndCause)
{
    CLibraryFile library(path("NONE.LIB"), ui);
    EXPECT_TRUE(library.m_bError);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Library file" + path("NONE.LIB") +
                                                   "could not be opened. CFileException error type 2 occurred."});
}

TEST_F(KatroLib, EntryNamesFollowTheKeys)
{
    struct Case {
        const char *what;
        std::vector<std::string> lines;  // one entry after the opening row
        std::string name;
    };
    const Case cases[] = {
        {"symbol then subcircuit is marked", {"*SYM=RES", ".SUBCKT res 1 2", ".ENDS"}, "RES X"},
        {"subcircuit without symbol is not", {".subckt amp 1 2 3", ".ends"}, "AMP"},
        {"empty symbol keeps the comment name", {"* c", "*SYM=", ".SUBCKT S 1", ".MODEL M D"}, "text"},
        {"comment first, model later", {"* note", ".MODEL Q1 NPN"}, "Q1"},
        {"later model replaces", {".MODEL A D", ".MODEL B D"}, "B"},
        {"model after subcircuit is ignored", {".SUBCKT S 1", ".MODEL M D", ".ENDS"}, "S"},
        {"tabs before the name", {".MODEL\t\tTAB\tD"}, "TAB"},
        {"only comments", {"* one", "* two"}, "text"},
        {"name cut to 80", {".MODEL " + std::string(90, 'n') + " D"}, std::string(80, 'N')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines{"*****"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        write("L.LIB", crlf(lines));
        CLibraryFile library(path("L.LIB"), ui);
        ASSERT_FALSE(library.m_bError);
        ASSERT_EQ(library.m_names.size(), 1u);
        EXPECT_EQ(library.m_names[0], c.name);
        std::string text;  // the lines as read, each with its newline
        for (const std::string &line : c.lines)
            text += line + "\n";
        EXPECT_EQ(library.m_texts[0], text);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(KatroLib, NameFollowedByNewlineIsTakenWithAMessage)
{
    write("L.LIB", crlf({"*****", ".MODEL LONE"}));
    CLibraryFile library(path("L.LIB"), ui);
    ASSERT_FALSE(library.m_bError);
    EXPECT_EQ(library.m_names, std::vector<std::string>{"LONE"});
    EXPECT_EQ(ui.texts(),
              std::vector<std::string>{"Unexpected newline after model/subckt name. Probable library error."});
}

TEST_F(KatroLib, LongLinesAreReadWhole)
{
    std::string comment = "* " + std::string(400, 'c');
    std::string model = ".MODEL BIG D (" + std::string(300, 'p') + ")";
    write("L.LIB", crlf({"*****", comment, model}));
    CLibraryFile library(path("L.LIB"), ui);
    ASSERT_FALSE(library.m_bError);
    EXPECT_EQ(library.m_names, std::vector<std::string>{"BIG"});
    EXPECT_EQ(library.m_texts, std::vector<std::string>{comment + "\n" + model + "\n"});
    WriteLibrary(path("L.LIB"), library, ui);
    EXPECT_EQ(read("L.LIB"), crlf({"**********", comment, model, "**********"}));
}

TEST_F(KatroLib, ControlZEndsTheFile)
{
    write("L.LIB", crlf({"*****", ".MODEL A D"}) + "\x1a" + crlf({".MODEL B D"}));
    CLibraryFile library(path("L.LIB"), ui);
    ASSERT_FALSE(library.m_bError);
    EXPECT_EQ(library.m_names, std::vector<std::string>{"A"});
    EXPECT_EQ(library.m_texts, std::vector<std::string>{".MODEL A D\n"});
}

TEST_F(KatroLib, TooLongEntryStopsTheReading)
{
    write("L.LIB", "*****\r\n.MODEL HUGE D\r\n" + std::string(KATRO_MAX_ENTRY, 'x') + "\r\n");
    CLibraryFile library(path("L.LIB"), ui);
    EXPECT_TRUE(library.m_bError);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Library entry HUGE in " + path("L.LIB") + " is too long!"});
}

TEST_F(KatroLib, MatchCountsModelsSubcircuitsAndDeadbeats)
{
    write("L.LIB", crlf({"*****", "* comments only", "*****", "*SYM=R", ".SUBCKT r 1 2", ".ENDS", "*****",
                         ".subckt amp 1 2", ".ends", "*****", "*SRC=old;Q1;x;y;z", ".MODEL Q1 NPN", "*****",
                         ".MODEL LOST D"}));
    CLibraryFile library(path("L.LIB"), ui);
    ASSERT_FALSE(library.m_bError);
    KatroDatabase database{{"R", "a;R;b;c;d\n"}, {"AMP", "a;AMP;b;c;d\n"}, {"Q1", "new;Q1;b;c;d\n"}};
    MatchSRCtoModel(database, library);
    EXPECT_EQ(library.m_nSubckts, 1);
    EXPECT_EQ(library.m_nModels, 1);  // AMP: a subcircuit without a symbol counts as a model
    EXPECT_EQ(library.m_deadbeats, std::vector<std::string>{"LOST"});
    EXPECT_EQ(library.m_texts[1], "*SRC=a;R;b;c;d\n*SYM=R\n.SUBCKT r 1 2\n.ENDS\n");
    EXPECT_EQ(library.m_texts[3], "*SRC=old;Q1;x;y;z\n.MODEL Q1 NPN\n");  // converted before
    EXPECT_EQ(database, (KatroDatabase{{"Q1", "new;Q1;b;c;d\n"}}));      // used pairs leave the map
    std::vector<std::string> list{"kept"};
    GetDeadBeats(list, library);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "LOST"}));
}

TEST_F(KatroLib, NoDeadbeatsEmptiesTheList)
{
    write("L.LIB", crlf({"*****", "* a", "*****", "* b"}));
    CLibraryFile library(path("L.LIB"), ui);
    KatroDatabase database;
    MatchSRCtoModel(database, library);
    std::vector<std::string> list{"stale"};
    GetDeadBeats(list, library);
    EXPECT_TRUE(list.empty());
    WriteLibrary(path("L.LIB"), library, ui);
    EXPECT_EQ(read("L.LIB"), crlf({"**********", "* a", "**********", "* b", "**********"}));
}

// Two ways the write can fail: a folder that refuses new files (not for root, who may write
// there anyway: that row is then left out), and a directory standing at the temporary name.
TEST_F(KatroLib, FailedWriteKeepsTheOldLibrary)
{
    const std::string old = crlf({"*****", ".MODEL A D"});
    for (bool readOnlyFolder : {true, false}) {
        SCOPED_TRACE(readOnlyFolder ? "read-only folder" : "blocked temporary name");
        fs::remove_all(path("RO"));
        write("RO/L.LIB", old);
        CLibraryFile library(path("RO/L.LIB"), ui);
        KatroDatabase database{{"A", "p;A;q;r;s\n"}};
        MatchSRCtoModel(database, library);
        if (readOnlyFolder) {
            fs::permissions(path("RO"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
            if (std::ofstream(path("RO/probe")).is_open()) {
                fs::permissions(path("RO"), fs::perms::owner_all, fs::perm_options::add);
                continue;
            }
        } else {
            fs::create_directories(path("RO/L.LIB.$$$"));
        }
        ui.messages.clear();
        EXPECT_NE(WriteLibrary(path("RO/L.LIB"), library, ui), OK);
        fs::permissions(path("RO"), fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(read("RO/L.LIB"), old);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text.rfind("File could not be opened for output. Error: ", 0), 0u);
    }
}

}  // namespace
