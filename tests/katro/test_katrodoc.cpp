// The Convert command on a small library and database: the rewritten library, the totals, the
// two lists, a second run, and the document file.
#include "katro/katrodoc.h"

#include "katrotest.h"

namespace {

using katrotest::KatroFolder;
namespace fs = std::filesystem;

// Every test here starts from this library and database. Q2N2222 and RES pair up, Dx has no
// database line and ends as a deadbeat, and the database line for ONLY has too few fields, so one
// run passes through the matched, unmatched and malformed cases.
class KatroConvert : public KatroFolder {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the files below are written into the folder it
        // provides.
        KatroFolder::SetUp();
        write("PR/LIB1.LIB", crlf({"***** head", "* my library", ".MODEL Q2N2222 NPN (IS=1E-14)", "*****",
                                   "*SYM=RES", ".SUBCKT res 1 2", "R1 1 2 1k", ".ENDS", "*****", ".model Dx d"}));
        write("SN/DBASE.SRC", crlf({"p1;Q2N2222;npn;x;y", "p2;RES;res;x;y", "bad;ONLY;three"}));
        // The answers stand for what the user picks in the dialogs, so a test reaches another
        // library or folder by changing them before the command runs.
        ui.answerLibraryDir = path("PR");
        ui.answerSourceDir = path("SN");
        ui.answerLibraries = {path("PR/LIB1.LIB")};
    }
    // Separator rows come back as ten asterisks, which drops the word "head" from the opening one.
    // The "*SRC=" line goes directly under the row, above the entry's own comments, and Dx, which
    // has no match, gets none.
    const std::string converted =
        crlf({"**********", "*SRC=p1;Q2N2222;npn;x;y", "* my library", ".MODEL Q2N2222 NPN (IS=1E-14)",
              "**********", "*SRC=p2;RES;res;x;y", "*SYM=RES", ".SUBCKT res 1 2", "R1 1 2 1k", ".ENDS",
              "**********", ".model Dx d", "**********"});
    // The heading precedes the rejected lines, which are listed as they stood in the source.
    const std::string errors = crlf({"The following entries had incorrect formats:", "bad;ONLY;three"});
    const std::string fieldErrors = "The Database file has field errors. See DBase.Err for a list of errors.";
};

TEST_F(KatroConvert, ConvertsTheFixtureWithItsTotalsAndLists)
{
    // With empty folders in the document, the dialogs are offered the built-in D:\VOLTX4L ones.
    CKatroDoc doc(ui, "", "", "");
    doc.OnDatabaseConvert();
    EXPECT_EQ(ui.shownLibraryDir, "D:\\VOLTX4L\\PR");
    EXPECT_EQ(ui.shownSourceDir, "D:\\VOLTX4L\\SN");
    EXPECT_EQ(read("PR/LIB1.LIB"), converted);
    EXPECT_EQ(doc.m_nTotalModels, 1);
    EXPECT_EQ(doc.m_nTotalSubckts, 1);
    EXPECT_EQ(doc.m_nTotalDeadbeats, 1);
    // entries left (ONLY), libraries, left, models, subckts, total
    const int counters[] = {1, 1, 0, 1, 1, 2, 1};
    // The array needs at least KATRO_COUNTERS values or the loop reads past its end. Three
    // database lines less the two used leave 1 entry, and 1 model plus 1 subcircuit give the total
    // of 2.
    for (int i = 0; i < KATRO_COUNTERS; i++)
        EXPECT_EQ(doc.m_counters[i], counters[i]) << "counter " << i;
    EXPECT_EQ(doc.m_labels[7], "Process Completed");
    // The library's path comes before its unmatched names, and names are held in upper case, so
    // "Dx" is listed as "DX".
    EXPECT_EQ(read("DEADBEAT.LST"), crlf({path("PR/LIB1.LIB"), "DX"}));
    EXPECT_EQ(read("DBASE.ERR"), errors);
    // Stops here if nothing was reported, because the next lines index the first message.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, fieldErrors);
    EXPECT_EQ(ui.messages[0].icon, KatroIcon::Stop);
    // The new library is written under this temporary name first, so a finished run must not leave
    // it behind.
    EXPECT_FALSE(fs::exists(path("PR/LIB1.LIB.$$$")));
}

TEST_F(KatroConvert, DirectoriesStartFromTheDocumentsFolders)
{
    CKatroDoc doc(ui, "C:\\LIB", "", "");
    // Refusing the dialog shows the starting folders without the answers replacing them in the
    // document.
    ui.directoriesOk = false;
    doc.OnDatabaseConvert();
    EXPECT_EQ(ui.shownLibraryDir, "C:\\LIB");
    EXPECT_EQ(ui.shownSourceDir, "D:\\VOLTX4L\\SN");  // none yet
    ui.directoriesOk = true;
    doc.OnDatabaseConvert();
    // The folders shown are those held before the answer is stored, so it takes a second accepted
    // run to see the first one's answers come back.
    doc.OnDatabaseConvert();
    EXPECT_EQ(ui.shownLibraryDir, path("PR"));
    EXPECT_EQ(ui.shownSourceDir, path("SN"));
}

TEST_F(KatroConvert, SecondRunLeavesTheLibraryAndGrowsTheErrorList)
{
    // The same document object runs twice, so totals left over from the first run would show up in
    // the second.
    CKatroDoc doc(ui, "", "", "");
    doc.OnDatabaseConvert();
    doc.OnDatabaseConvert();
    // Entries that already carry a "*SRC=" line are left alone: no second line is added and they
    // are not counted again, which is why both totals below are 0.
    EXPECT_EQ(read("PR/LIB1.LIB"), converted);
    EXPECT_EQ(doc.m_nTotalModels, 0);
    EXPECT_EQ(doc.m_nTotalSubckts, 0);
    EXPECT_EQ(read("DEADBEAT.LST"), crlf({path("PR/LIB1.LIB"), "DX"}));  // this run's only
    // Unlike the deadbeat list, DBASE.ERR is appended to, so the heading and the bad line appear
    // twice.
    EXPECT_EQ(read("DBASE.ERR"), errors + errors);
    // the pairs reloaded and none used this time
    EXPECT_EQ(doc.m_counters[KATRO_ENTRIES], 3);
}

TEST_F(KatroConvert, CancelledDirectoriesChangeNothing)
{
    CKatroDoc doc(ui, "lib", "src", "sym");
    // A value no conversion here would give, so that a reset of the counters before the dialog
    // would be noticed.
    doc.m_counters[KATRO_MODELS] = 4;
    ui.directoriesOk = false;
    doc.OnDatabaseConvert();
    EXPECT_EQ(doc.m_strLibraryDir, "lib");
    EXPECT_TRUE(doc.m_database.empty());
    EXPECT_EQ(doc.m_counters[KATRO_MODELS], 4);
    // Twelve characters cover the first line with its CR LF. A conversion would have put ten
    // asterisks there, so this is enough to show the library was not rewritten.
    EXPECT_EQ(read("PR/LIB1.LIB").substr(0, 12), "***** head\r\n");
}

TEST_F(KatroConvert, UnreadableLibraryIsSkippedAndStaysCounted)
{
    // Four asterisks make the opening row one too short. The entry names Q2N2222 on purpose: this
    // library comes first, and if it used up the pair, LIB1.LIB would find no model to count.
    write("PR/BAD.LIB", crlf({"****", ".MODEL Q2N2222 NPN"}));
    ui.answerLibraries = {path("PR/BAD.LIB"), path("PR/LIB1.LIB")};
    CKatroDoc doc(ui, "", "", "");
    doc.OnDatabaseConvert();
    EXPECT_EQ(doc.m_counters[KATRO_TO_CONVERT], 2);
    EXPECT_EQ(doc.m_counters[KATRO_LEFT], 1);
    EXPECT_EQ(doc.m_nTotalModels, 1);
    // The order follows the run: the database is loaded before the libraries, then the reader
    // gives its reason, then the command says it skipped the file.
    std::vector<std::string> expected{fieldErrors,
                                      "Korvalis Library files must start with a row of at least 5 asterisks.",
                                      "Error processing " + path("PR/BAD.LIB") + "! Library skipped."};
    EXPECT_EQ(ui.texts(), expected);
    EXPECT_EQ(read("PR/BAD.LIB"), crlf({"****", ".MODEL Q2N2222 NPN"}));
}

TEST_F(KatroConvert, DatabaseLinesAndTheirKeys)
{
    // a line far longer than the old 168-character pieces stays one entry
    std::string longLine = "l;LONG;m;n;" + std::string(400, 'o');
    // The key is the second field. SIX has seven fields and is accepted, THREE has four and is
    // listed as an error, the blank line is ignored, and LAST has no line end.
    write("SN/DBASE.SRC", "a;SIX;b;c;d;e;f\r\n\r\nx;THREE;y;z\r\n" + longLine + "\r\nq;LAST;r;s;t;u");
    CKatroDoc doc(ui, "", path("SN"), "");
    // Field errors do not make the load fail; they are reported through the message and DBASE.ERR.
    EXPECT_EQ(doc.LoadDatabase(), OK);
    // THREE is in the map although it is also listed as an error. Each value ends in a single
    // newline, even LAST, whose line had none in the file.
    EXPECT_EQ(doc.m_database, (KatroDatabase{{"SIX", "a;SIX;b;c;d;e;f\n"},
                                             {"THREE", "x;THREE;y;z\n"},
                                             {"LONG", longLine + "\n"},
                                             {"LAST", "q;LAST;r;s;t;u\n"}}));
    EXPECT_EQ(read("DBASE.ERR"), crlf({"The following entries had incorrect formats:", "x;THREE;y;z"}));
}

// A line no library entry could hold goes to DBASE.ERR and not into the database.
TEST_F(KatroConvert, OverlongDatabaseLineIsListedNotUsed)
{
    // The text before the run is 11 characters, so this line has KATRO_MAX_ENTRY - 7. With the 5
    // of "*SRC=" and a newline it comes to KATRO_MAX_ENTRY - 1, the longest that is taken; the
    // next line comes to KATRO_MAX_ENTRY and is refused.
    std::string fits = "a;FITS;b;c;" + std::string(KATRO_MAX_ENTRY - 5 - 13, 'd');
    std::string over = "a;OVER;b;c;" + std::string(KATRO_MAX_ENTRY - 5 - 12, 'd');
    write("SN/DBASE.SRC", crlf({fits, over}));
    CKatroDoc doc(ui, "", path("SN"), "");
    EXPECT_EQ(doc.LoadDatabase(), OK);
    // Here the rejected line is kept out of the map, whereas a line with too few fields stays in
    // it.
    EXPECT_EQ(doc.m_database, (KatroDatabase{{"FITS", fits + "\n"}}));
    EXPECT_EQ(read("DBASE.ERR"), crlf({"The following entries had incorrect formats:", over}));
    EXPECT_EQ(ui.texts(), std::vector<std::string>{fieldErrors});
}

// A full disk under DBASE.ERR (a link to /dev/full, where the machine has one) is reported.
TEST_F(KatroConvert, FullDiskUnderTheErrorListIsReported)
{
    std::error_code ec;
    fs::create_symlink("/dev/full", path("DBASE.ERR"), ec);
    // A link can be made to a target that does not exist, so the device is checked as well as the
    // error code.
    if (ec || !fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to link to";
    CKatroDoc doc(ui, "", path("SN"), "");
    // The fixture's malformed line is what gives the error list something to write. The field
    // message comes first and the failed write adds a second one.
    doc.LoadDatabase();
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{fieldErrors, "File error writing database error file."}));
}

TEST_F(KatroConvert, MissingDatabaseIsReported)
{
    CKatroDoc doc(ui, "", path("NOWHERE"), "");
    EXPECT_NE(doc.LoadDatabase(), OK);
    // The number is the cause, the same 2 that a missing library file gives.
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Database file could not be opened: 2"});
}

TEST_F(KatroConvert, DocumentFileRoundTrip)
{
    CKatroDoc doc(ui, "C:\\LIB", "C:\\SRC", "sym");
    doc.m_database = {{"K", "a;K;b;c;d\n"}};
    // The 300-character path does not fit a one-byte length, so it brings in the longer form
    // checked below.
    doc.m_libraries = {"C:\\LIB\\A.LIB", std::string(300, 'p')};
    std::string bytes;
    ASSERT_EQ(doc.Serialize(bytes), OK);
    // The library folder comes first, as a length byte of 6 and its six characters. The literal is
    // split after \x06 because the C of "C:" would otherwise be read as another hex digit.
    EXPECT_EQ(bytes.substr(0, 7), std::string("\x06" "C:\\LIB", 7));
    // the long path: 255, then 300 as a little-endian word
    EXPECT_NE(bytes.find(std::string("\xff\x2c\x01", 3)), std::string::npos);
    CKatroDoc loaded(ui, "", "", "");
    loaded.m_database = {{"OLD", "o;OLD;p;q;r\n"}};
    ASSERT_EQ(loaded.Load(bytes), OK);
    EXPECT_EQ(loaded.m_strSourceDir, "C:\\SRC");
    EXPECT_EQ(loaded.m_strSymbol, "sym");
    EXPECT_EQ(loaded.m_libraries, doc.m_libraries);
    EXPECT_EQ(loaded.m_database.size(), 2u);  // added to what the map held
    // Loading must use up the bytes exactly: one too few fails here, one too many on the next
    // line.
    EXPECT_NE(loaded.Load(bytes.substr(0, bytes.size() - 1)), OK);
    EXPECT_NE(loaded.Load(bytes + "x"), OK);  // a count too small leaves bytes over
}

// The 16-bit counts and lengths: the most the file holds is saved and read back; one more is
// refused with a message and nothing written.
TEST_F(KatroConvert, DocumentFileLimits)
{
    struct Case {
        const char *what;
        size_t entries, libraries, textLength;
        const char *refusal;  // nullptr: saved
    };
    const Case cases[] = {
        {"the most of each", 65535, 65535, 65535, nullptr},
        {"one entry more", 65536, 1, 10, "The document cannot be saved: its database holds more than 65535 entries."},
        {"one library more", 1, 65536, 10, "The document cannot be saved: it lists more than 65535 library files."},
        {"one character more", 1, 1, 65536,
         "The document cannot be saved: a text in it is longer than 65535 characters."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The message list is shared by all the cases, so one case's refusal must not be seen by
        // the next.
        ui.messages.clear();
        CKatroDoc doc(ui, std::string(c.textLength, 'l'), "", "");
        // Starting from 1000000 keeps the keys at seven digits, so their text order is their
        // number order and the hint at the end of the map is right for each insertion.
        for (size_t i = 0; i < c.entries; i++)
            doc.m_database.emplace_hint(doc.m_database.end(), std::to_string(1000000 + i), "x\n");
        doc.m_libraries.assign(c.libraries, "P.LIB");
        std::string bytes;
        if (c.refusal) {
            EXPECT_NE(doc.Serialize(bytes), OK);
            // The limits are checked before any output, so a refused document does not leave half
            // a file in the buffer.
            EXPECT_TRUE(bytes.empty());
            EXPECT_EQ(ui.texts(), std::vector<std::string>{c.refusal});
            continue;
        }
        ASSERT_EQ(doc.Serialize(bytes), OK);
        CKatroDoc loaded(ui, "", "", "");
        ASSERT_EQ(loaded.Load(bytes), OK);
        EXPECT_EQ(loaded.m_database.size(), c.entries);
        EXPECT_EQ(loaded.m_libraries.size(), c.libraries);
        EXPECT_EQ(loaded.m_strLibraryDir.size(), c.textLength);
        EXPECT_TRUE(ui.messages.empty());
    }
    // a document of 70,000 entries as the unchecked format wrote it: the count says 4,464
    std::string bytes(3, '\0');
    // The count is 70,000 - 65,536 = 4,464, which is 0x1170, stored low byte first. The three zero
    // bytes before it are empty texts for the two folders and the symbol.
    bytes += std::string("\x70\x11", 2);
    for (int i = 0; i < 70000; i++)
        bytes += std::string("\x01K\x01L", 4);
    bytes += std::string(2, '\0');
    CKatroDoc loaded(ui, "", "", "");
    EXPECT_NE(loaded.Load(bytes), OK);
    // The first entries can be read well enough, so an empty map shows that a failed load keeps
    // nothing of what it had read.
    EXPECT_TRUE(loaded.m_database.empty());
}

}  // namespace
