// The library engine: reading entries and their names, matching, writing back, deadbeats.
#include "katro/katrofile.h"
#include "katro/katrolib.h"

#include "katrotest.h"

namespace {

using katrotest::KatroFolder;
namespace fs = std::filesystem;

using KatroLib = KatroFolder;

// All three write bits, since clearing the owner's alone would leave the file writable by its
// group or by others.
const fs::perms WRITE_BITS = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

const char *const ASTERISKS = "Korvalis Library files must start with a row of at least 5 asterisks.";

// The row has to be the first line, and text after the asterisks is allowed. A row with no entries
// after it is still a valid library, while an empty file is not.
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
        // The constructor does the whole reading; m_bError afterwards tells whether it went well.
        CLibraryFile library(path("L.LIB"), ui);
        EXPECT_EQ(library.m_bError, !c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, ASTERISKS);
            EXPECT_EQ(ui.messages[0].icon, KatroIcon::Stop);
        }
    }
}

// Cause 2 is CFileException's fileNotFound.
TEST_F(KatroLib, MissingFileNamesThePathAndCause)
{
    CLibraryFile library(path("NONE.LIB"), ui);
    EXPECT_TRUE(library.m_bError);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Library file" + path("NONE.LIB") +
                                                   "could not be opened. CFileException error type 2 occurred."});
}

// How the lines of an entry settle its name. A plain comment gives the placeholder "text" until a
// .MODEL or .SUBCKT replaces it, a later .MODEL replaces an earlier one but not a .SUBCKT, and a
// "*SYM=" before the .SUBCKT adds the mark " X". Names are put in upper case and cut to 80
// characters.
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
        // Without the opening row the reader would refuse the file before it came to the entry.
        std::vector<std::string> lines{"*****"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        write("L.LIB", crlf(lines));
        CLibraryFile library(path("L.LIB"), ui);
        ASSERT_FALSE(library.m_bError);
        // Stops here if the count is wrong, as the checks below index the first entry.
        ASSERT_EQ(library.m_names.size(), 1u);
        EXPECT_EQ(library.m_names[0], c.name);
        std::string text;  // the lines as read, each with its newline
        for (const std::string &line : c.lines)
            text += line + "\n";
        // Only the name is upper-cased and cut; the text keeps the entry's case and full length,
        // with CR LF reduced to a newline.
        EXPECT_EQ(library.m_texts[0], text);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A name with nothing after it on the line is a warning and not an error: the entry is kept and
// m_bError stays false.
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
    // Both lines are several hundred characters long, so splitting either of them would show as an
    // extra newline in the stored text or in the rewritten file.
    std::string comment = "* " + std::string(400, 'c');
    std::string model = ".MODEL BIG D (" + std::string(300, 'p') + ")";
    write("L.LIB", crlf({"*****", comment, model}));
    CLibraryFile library(path("L.LIB"), ui);
    ASSERT_FALSE(library.m_bError);
    EXPECT_EQ(library.m_names, std::vector<std::string>{"BIG"});
    EXPECT_EQ(library.m_texts, std::vector<std::string>{comment + "\n" + model + "\n"});
    // No match was run, so the entry goes back without a "*SRC=" line, between the ten-asterisk
    // rows that WriteLibrary puts before and after it.
    WriteLibrary(path("L.LIB"), library, ui);
    EXPECT_EQ(read("L.LIB"), crlf({"**********", comment, model, "**********"}));
}

// Libraries as editors leave them: every entry is read, matched and written back with CR LF
// line ends, a closing row on a line of its own, and nothing after a control-Z lost.
TEST_F(KatroLib, EveryLineEndKeepsEveryEntry)
{
    struct Case {
        const char *what;
        std::string bytes;
        std::string a, b;  // the two entry texts as written back, A after its "*SRC=" line
    };
    const std::string modelA = ".MODEL A D\r\n", modelB = ".MODEL B D\r\n";
    // In the CR LF LF case the second LF makes an empty line after each line. The one after the
    // separator row belongs to the entry that follows, hence the line end before modelA and
    // another after it. A control-Z is dropped at the end of the file but is an ordinary character
    // inside a line.
    const Case cases[] = {
        {"CR LF", "*****\r\n.MODEL A D\r\n*****\r\n.MODEL B D\r\n", modelA, modelB},
        {"LF", "*****\n.MODEL A D\n*****\n.MODEL B D\n", modelA, modelB},
        {"bare CR", "*****\r.MODEL A D\r*****\r.MODEL B D\r", modelA, modelB},
        {"CR LF LF, as RETAB makes of CR LF", "*****\r\n\n.MODEL A D\r\n\n*****\r\n\n.MODEL B D\r\n\n",
         "\r\n" + modelA + "\r\n", "\r\n" + modelB + "\r\n"},
        {"no line end after the last line", "*****\r\n.MODEL A D\r\n*****\r\n.MODEL B D", modelA, modelB},
        {"control-Z end mark", "*****\r\n.MODEL A D\r\n*****\r\n.MODEL B D\r\n\x1a\x1a", modelA, modelB},
        {"control-Z inside", "*****\r\n.MODEL A D\r\n*****\r\n* x\x1ay\r\n.MODEL B D\r\n", modelA,
         "* x\x1ay\r\n" + modelB},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write("L.LIB", c.bytes);
        CLibraryFile library(path("L.LIB"), ui);
        ASSERT_FALSE(library.m_bError);
        // Only A has a database line, so one library shows a matched and an unmatched entry with
        // the same line ends.
        KatroDatabase database{{"A", "p;A;q;r;s\n"}};
        MatchSRCtoModel(database, library);
        EXPECT_EQ(library.m_deadbeats, std::vector<std::string>{"B"});
        ASSERT_EQ(WriteLibrary(path("L.LIB"), library, ui), OK);
        EXPECT_EQ(read("L.LIB"), "**********\r\n*SRC=p;A;q;r;s\r\n" + c.a + "**********\r\n" + c.b + "**********\r\n");
        // read again, the written library gives the same entries
        CLibraryFile again(path("L.LIB"), ui);
        // A still reads as "A", so the "*SRC=" line put in front does not affect how the name is
        // found.
        EXPECT_EQ(again.m_names, (std::vector<std::string>{"A", "B"}));
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(KatroLib, TooLongEntryStopsTheReading)
{
    // The .MODEL line comes before the long one, so the name is already known when the limit is
    // passed and the message can give it.
    write("L.LIB", "*****\r\n.MODEL HUGE D\r\n" + std::string(KATRO_MAX_ENTRY, 'x') + "\r\n");
    CLibraryFile library(path("L.LIB"), ui);
    EXPECT_TRUE(library.m_bError);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Library entry HUGE in " + path("L.LIB") + " is too long!"});
}

TEST_F(KatroLib, MatchCountsModelsSubcircuitsAndDeadbeats)
{
    // Five entries, numbered from 0: comments alone, a subcircuit with a symbol, one without, a
    // model already converted, and a model the database does not know.
    write("L.LIB", crlf({"*****", "* comments only", "*****", "*SYM=R", ".SUBCKT r 1 2", ".ENDS", "*****",
                         ".subckt amp 1 2", ".ends", "*****", "*SRC=old;Q1;x;y;z", ".MODEL Q1 NPN", "*****",
                         ".MODEL LOST D"}));
    CLibraryFile library(path("L.LIB"), ui);
    ASSERT_FALSE(library.m_bError);
    KatroDatabase database{{"R", "a;R;b;c;d\n"}, {"AMP", "a;AMP;b;c;d\n"}, {"Q1", "new;Q1;b;c;d\n"}};
    MatchSRCtoModel(database, library);
    // R matches although its stored name carries the " X" mark, and it is the one entry counted as
    // a subcircuit.
    EXPECT_EQ(library.m_nSubckts, 1);
    EXPECT_EQ(library.m_nModels, 1);  // AMP: a subcircuit without a symbol counts as a model
    // The entry of comments alone is not a deadbeat, and neither is Q1, which was converted
    // before.
    EXPECT_EQ(library.m_deadbeats, std::vector<std::string>{"LOST"});
    EXPECT_EQ(library.m_texts[1], "*SRC=a;R;b;c;d\n*SYM=R\n.SUBCKT r 1 2\n.ENDS\n");
    EXPECT_EQ(library.m_texts[3], "*SRC=old;Q1;x;y;z\n.MODEL Q1 NPN\n");  // converted before
    EXPECT_EQ(database, (KatroDatabase{{"Q1", "new;Q1;b;c;d\n"}}));      // used pairs leave the map
    std::vector<std::string> list{"kept"};
    // Names are added after what the list already holds, so "kept" stays in front.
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
    // With no deadbeats in the library the list is emptied, not left as it was, so a caller
    // gathering names over several libraries cannot rely on earlier ones surviving this call.
    GetDeadBeats(list, library);
    EXPECT_TRUE(list.empty());
    WriteLibrary(path("L.LIB"), library, ui);
    // Even with nothing matched the separator rows are rewritten to ten asterisks and a closing
    // row is added.
    EXPECT_EQ(read("L.LIB"), crlf({"**********", "* a", "**********", "* b", "**********"}));
}

TEST_F(KatroLib, EntryItsLineWouldMakeTooLongStaysADeadbeat)
{
    // with "*SRC=" and the line, the entry would just reach the length the reading refuses
    std::string model = ".MODEL BIG D\n", line = "p;BIG;q;r;" + std::string(KATRO_MAX_ENTRY - 5 - 11 - 13, 's') + "\n";
    // The model is 13 characters and the line KATRO_MAX_ENTRY - 18, newline included. With the 5
    // of "*SRC=" that makes exactly KATRO_MAX_ENTRY, which is already too long; one less is
    // accepted.
    ASSERT_TRUE(katro_too_long_with_source(line.size(), model.size()));
    ASSERT_FALSE(katro_too_long_with_source(line.size() - 1, model.size()));
    write("L.LIB", crlf({"*****", ".MODEL BIG D"}));
    CLibraryFile library(path("L.LIB"), ui);
    KatroDatabase database{{"BIG", line}};
    MatchSRCtoModel(database, library);
    // The entry is left as it was, counted as a deadbeat, and its pair stays in the database, just
    // as if there had been no match.
    EXPECT_EQ(library.m_texts, std::vector<std::string>{model});
    EXPECT_EQ(library.m_deadbeats, std::vector<std::string>{"BIG"});
    EXPECT_EQ(library.m_nModels, 0);
    EXPECT_EQ(database.size(), 1u);
    // one character less fits, and the written library reads again
    database["BIG"] = line.substr(1);
    // Takes out the BIG that the first call put there, so the second match starts from an empty
    // list.
    library.m_deadbeats.clear();
    MatchSRCtoModel(database, library);
    EXPECT_EQ(library.m_nModels, 1);
    WriteLibrary(path("L.LIB"), library, ui);
    CLibraryFile again(path("L.LIB"), ui);
    // The entry now has KATRO_MAX_ENTRY - 1 characters, so the matching and the reading agree on
    // where the limit lies.
    EXPECT_FALSE(again.m_bError);
    EXPECT_TRUE(ui.messages.empty());
}

// Ways the write can fail, each leaving the old library as it was, with a message: a folder that
// refuses new files, a directory at the temporary name, a read-only library, and a full disk
// (the temporary name a link to /dev/full). A way this machine or user cannot make is left out.
TEST_F(KatroLib, FailedWriteKeepsTheOldLibrary)
{
    const std::string old = crlf({"*****", ".MODEL A D"});
    struct Case {
        const char *what;
        // A plain function pointer is enough because the lambdas below capture nothing; they get
        // the folder and the library as arguments.
        bool (*make)(const fs::path &folder, const fs::path &library);  // false: cannot here
        const char *message;
    };
    const Case cases[] = {
        {"read-only folder",
         [](const fs::path &folder, const fs::path &) {
             fs::permissions(folder, WRITE_BITS, fs::perm_options::remove);
             // Root can create files despite the missing write bits, so a real attempt decides
             // whether this case can be tested.
             return !std::ofstream(folder / "probe").is_open();
         },
         "File could not be opened for output. Error: "},
        {"blocked temporary name",
         [](const fs::path &, const fs::path &library) {
             // A directory at the temporary name cannot be opened as a file for output.
             return fs::create_directories(library.string() + ".$$$");
         },
         "File could not be opened for output. Error: "},
        {"read-only library",
         [](const fs::path &, const fs::path &library) {
             // Replacing a file by renaming needs write permission on the folder, not on the file,
             // so the refusal has to come from a look at the library itself. This case is expected
             // to fail for root too. Cause 5 is CFileException's accessDenied.
             fs::permissions(library, WRITE_BITS, fs::perm_options::remove);
             return true;
         },
         "File could not be opened for output. Error: 5"},
        {"full disk",
         [](const fs::path &, const fs::path &library) {
             std::error_code ec;
             // Opening the temporary name then succeeds and the failure comes with the writing,
             // which is why this case has a different message.
             fs::create_symlink("/dev/full", library.string() + ".$$$", ec);
             return !ec && fs::exists("/dev/full");
         },
         "File error writing processed library file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, such as the directory at the temporary name. This
        // works because the folder's permissions are restored at the end of each round.
        fs::remove_all(path("RO"));
        write("RO/L.LIB", old);
        CLibraryFile library(path("RO/L.LIB"), ui);
        KatroDatabase database{{"A", "p;A;q;r;s\n"}};
        MatchSRCtoModel(database, library);
        fs::perms before = fs::status(path("RO/L.LIB")).permissions();
        bool made = c.make(path("RO"), path("RO/L.LIB"));
        // Taken after the failure is set up, so the check after the write shows that WriteLibrary
        // did not make the library writable to get its way.
        fs::perms readOnly = fs::status(path("RO/L.LIB")).permissions();
        ui.messages.clear();
        if (made) {
            EXPECT_NE(WriteLibrary(path("RO/L.LIB"), library, ui), OK);
        }
        EXPECT_EQ(fs::status(path("RO/L.LIB")).permissions(), readOnly);
        // Restored before the skip below, so that a case that could not be made still leaves a
        // folder that can be removed.
        fs::permissions(path("RO"), fs::perms::owner_all, fs::perm_options::add);
        fs::permissions(path("RO/L.LIB"), before);
        if (!made)
            continue;
        EXPECT_EQ(read("RO/L.LIB"), old);
        ASSERT_EQ(ui.messages.size(), 1u);
        // Searching backwards from position 0 finds the text only at the very start. The number
        // after "Error: " may differ between machines, so most cases leave it out.
        EXPECT_EQ(ui.messages[0].text.rfind(c.message, 0), 0u) << ui.messages[0].text;
        // no file is left at the temporary name (a directory there stays)
        fs::file_type left = fs::symlink_status(path("RO/L.LIB.$$$")).type();
        EXPECT_TRUE(left == fs::file_type::not_found || left == fs::file_type::directory);
    }
}

}  // namespace

// The saved document goes through the same replacement: its bytes as they are, and the old file
// kept whole when the write fails.
TEST_F(KatroLib, ReplacedFileIsTheOldOneUntilTheWriteIsComplete)
{
    // The length is given because the zero byte would otherwise end the string. The newline and
    // the lone carriage return show that line ends are not translated here.
    const std::string bytes("KAT\n\0\x01\r", 7);
    write("D.KAT", "old document");
    // Starts at a value that is not expected back, so the check below proves that success sets the
    // cause too.
    int cause = -1;
    ASSERT_EQ(katro_replace_file(path("D.KAT"), bytes, cause), KatroIo::Done);
    EXPECT_EQ(read("D.KAT"), bytes);
    EXPECT_EQ(cause, KATRO_CAUSE_NONE);

    std::error_code ec;
    fs::create_symlink("/dev/full", path("D.KAT") + ".$$$", ec);
    if (ec || !fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(katro_replace_file(path("D.KAT"), "new document", cause), KatroIo::Failed);
    // The document from the first replacement is still there, because the failed one got no
    // further than the temporary name.
    EXPECT_EQ(read("D.KAT"), bytes);
    // The link is removed after the failure, so the next save finds the temporary name free.
    EXPECT_EQ(fs::symlink_status(path("D.KAT") + ".$$$").type(), fs::file_type::not_found);
}
