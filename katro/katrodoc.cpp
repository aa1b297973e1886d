// The Convert command: the database load, the per-library conversion with its progress figures,
// the two lists written in the current directory, and the document file.
#include "katro/katrodoc.h"

#include "katro/katrofile.h"

#include <filesystem>
#include <system_error>

// Runs a conversion from the two dialogs to the written libraries, and turns the document into
// bytes and back. OnDatabaseConvert asks for folders and libraries, loads the database into
// m_database, then reads, matches and writes one library after another. Running totals are kept in
// the document, and SetStatus copies them to the counters before it redraws the views. Serialize
// and Load share one order of fields and must be changed together. The lists of bad database lines
// and of deadbeats have names without a folder, so they land in the current directory.
const char *const KATRO_DEFAULT_LIBRARY_DIR = "D:\\VOLTX4L\\PR";
const char *const KATRO_DEFAULT_SOURCE_DIR = "D:\\VOLTX4L\\SN";

static const char *const DBASE_SRC = "DBASE.SRC";
static const char *const DBASE_ERR = "DBASE.ERR";
static const char *const DEADBEAT_LST = "DEADBEAT.LST";

CKatroDoc::CKatroDoc(KatroUi &ui, std::string libraryDir, std::string sourceDir, std::string symbol)
    : m_strLibraryDir(std::move(libraryDir)), m_strSourceDir(std::move(sourceDir)),
      m_strSymbol(std::move(symbol)), ui_(ui)
{
    ResetStatus();
}

void CKatroDoc::ResetStatus()
{
    InitLabels();
    ResetCounters();
}

void CKatroDoc::InitLabels()
{
    static const char *const labels[KATRO_LABELS] = {
        "Database source file entries  ", "Libraries to convert  ", "# of libraries left  ",
        "# of Models  ", "# of Subckts  ", "Total", "# of Deadbeats  ", ""};
    for (int i = 0; i < KATRO_LABELS; i++)
        m_labels[i] = labels[i];
}

// Entries and libraries are counted from what the document holds. The figures of a run go back to
// zero both in the counters and in the totals, because SetStatus would otherwise copy old totals
// back.
void CKatroDoc::ResetCounters()
{
    m_counters[KATRO_ENTRIES] = static_cast<int>(m_database.size());
    m_counters[KATRO_TO_CONVERT] = m_counters[KATRO_LEFT] = static_cast<int>(m_libraries.size());
    for (int i = KATRO_MODELS; i < KATRO_COUNTERS; i++)
        m_counters[i] = 0;
    m_nTotalModels = m_nTotalSubckts = m_nTotalDeadbeats = 0;
}

void CKatroDoc::SetStatus(const std::string &text, int done)
{
    m_counters[KATRO_ENTRIES] = static_cast<int>(m_database.size());
    m_counters[KATRO_TO_CONVERT] = static_cast<int>(m_libraries.size());
    // The one figure carried forward from call to call; the others are set afresh.
    // ConvertLibraries passes 1 when a library is finished and 0 otherwise, so three converted
    // libraries take it from 3 to 0.
    m_counters[KATRO_LEFT] -= done;
    m_counters[KATRO_MODELS] = m_nTotalModels;
    m_counters[KATRO_SUBCKTS] = m_nTotalSubckts;
    m_counters[KATRO_TOTAL] = m_nTotalModels + m_nTotalSubckts;
    m_counters[KATRO_DEADBEATS] = m_nTotalDeadbeats;
    m_labels[KATRO_LABELS - 1] = text;
    ui_.updateViews();
}

bool CKatroDoc::GetDirectories()
{
    // the document's folders, once it has them
    std::string libraryDir = m_strLibraryDir.empty() ? KATRO_DEFAULT_LIBRARY_DIR : m_strLibraryDir;
    std::string sourceDir = m_strSourceDir.empty() ? KATRO_DEFAULT_SOURCE_DIR : m_strSourceDir;
    std::string symbol = m_strSymbol;
    // The dialog works on copies, so cancelling leaves the document's folders and symbol as they
    // were.
    if (!ui_.runDirectories(libraryDir, sourceDir, symbol))
        return false;
    m_strLibraryDir = libraryDir;
    m_strSourceDir = sourceDir;
    m_strSymbol = symbol;
    return true;
}

bool CKatroDoc::SelectLibraries()
{
    std::vector<std::string> libraries = m_libraries;
    bool confirmed = ui_.runSelectLibraries(m_strLibraryDir, libraries);
    if (confirmed)
        m_libraries = libraries;
    // Done after a cancelled dialog too, so the figures of an earlier run are cleared in both
    // cases.
    ResetCounters();
    ui_.updateViews();
    return confirmed;
}

// The key of a database line (its second field) and whether the line has its five fields.
static bool scan_database_line(const std::string &line, std::string &key)
{
    // Five fields need four separators: "A;KEY;B;C;D" gives the key "KEY". Counting stops at the
    // fourth, so further semicolons belong to the last field. A line without a semicolon gives an
    // empty key.
    int separators = 0;
    key.clear();
    for (char c : line) {
        if (c == ';') {
            if (++separators == 4)
                break;
        } else if (separators == 1) {
            key += c;
        }
    }
    return separators >= 4;
}

// Adds to what m_database already holds, and a later line replaces an earlier one with the same
// key. A file that cannot be opened or read gives an error code, whereas field errors are reported
// and listed but still give OK.
ErrorCode CKatroDoc::LoadDatabase()
{
    std::vector<std::string> lines;
    int cause = 0;
    KatroIo read = katro_read_lines(katro_join(m_strSourceDir, DBASE_SRC), lines, cause);
    if (read == KatroIo::NotOpened) {
        ui_.message("Database file could not be opened: " + std::to_string(cause), KatroIcon::Default);
        return E_NOTFOUND;
    }
    if (read == KatroIo::Failed) {
        ui_.message("File error processing database file.", KatroIcon::Default);
        return E_PANIC;
    }
    ui_.waitCursor(true);
    std::vector<std::string> errors;
    for (const std::string &line : lines) {
        // The lines keep their newline, so a blank one is "\n" and the error text below is joined
        // without adding more.
        if (line == "\n")
            continue;
        // a line no library entry could hold is only listed
        if (katro_too_long_with_source(line.size(), 0)) {
            errors.push_back(line);
            continue;
        }
        std::string key;
        if (!scan_database_line(line, key))
            errors.push_back(line);
        m_database[key] = line;
    }
    ui_.waitCursor(false);
    if (errors.empty())
        return OK;
    ui_.message("The Database file has field errors. See DBase.Err for a list of errors.", KatroIcon::Stop);
    std::string text = "The following entries had incorrect formats:\n";
    for (const std::string &line : errors)
        text += line;
    KatroIo written = katro_write_text(DBASE_ERR, text, true, cause);
    if (written == KatroIo::NotOpened)
        ui_.message("Database Error file could not be opened: " + std::to_string(cause), KatroIcon::Default);
    else if (written == KatroIo::Failed)
        ui_.message("File error writing database error file.", KatroIcon::Default);
    return OK;
}

// Appends one library's deadbeats to the list file.
static void write_deadbeats(const std::string &path, const std::vector<std::string> &names, KatroUi &ui)
{
    std::string text = path + "\n";
    for (const std::string &name : names)
        text += name + "\n";
    int cause = 0;
    KatroIo written = katro_write_text(DEADBEAT_LST, text, true, cause);
    if (written == KatroIo::NotOpened)
        ui.message("Deadbeat list file could not be made. Error " + std::to_string(cause), KatroIcon::Default);
    else if (written == KatroIo::Failed)
        ui.message("File error writing deadbeats file.", KatroIcon::Default);
}

ErrorCode CKatroDoc::ConvertLibraries()
{
    std::error_code ignored;
    // write_deadbeats appends library by library, so the list of an earlier run has to go first.
    // The form with an error code does not throw when the file cannot be removed.
    std::filesystem::remove(DEADBEAT_LST, ignored);
    for (const std::string &path : m_libraries) {
        SetStatus("Reading -> " + path, 0);
        ui_.waitCursor(true);
        CLibraryFile library(path, ui_);
        ui_.waitCursor(false);
        if (library.m_bError) {
            ui_.message("Error processing " + path + "! Library skipped.", KatroIcon::Default);
            // One unreadable library does not stop the run, and it adds nothing to the totals.
            continue;
        }
        SetStatus("Processing -> " + path, 0);
        ui_.waitCursor(true);
        MatchSRCtoModel(m_database, library);
        ui_.waitCursor(false);
        SetStatus("Writing <- " + path, 0);
        WriteLibrary(path, library, ui_);
        // The totals grow before the "Finished" status, which is the call that shows them.
        m_nTotalModels += library.m_nModels;
        m_nTotalSubckts += library.m_nSubckts;
        m_nTotalDeadbeats += static_cast<int>(library.m_deadbeats.size());
        SetStatus("Finished <-> " + path, 1);
        std::vector<std::string> deadbeats;
        GetDeadBeats(deadbeats, library);
        if (!deadbeats.empty())
            write_deadbeats(path, deadbeats, ui_);
    }
    SetStatus("Process Completed", 0);
    return OK;
}

void CKatroDoc::OnDatabaseConvert()
{
    if (!GetDirectories() || !SelectLibraries())
        return;
    ResetCounters();
    ui_.updateViews();
    LoadDatabase();
    // The reset before the load clears the figures of the previous run; this one picks up the
    // entry count that the load has changed.
    ResetCounters();
    ui_.updateViews();
    ConvertLibraries();
}

// Document-file strings: a one-byte length below 255, else 255 and a 16-bit length. Counts are
// 16-bit words too.
constexpr size_t KATRO_DOCUMENT_MOST = 0xffff;

static void put_word(std::string &out, size_t value)
{
    // Low byte first: 300 is written as 2C 01. Higher bits are dropped, which is why Serialize
    // checks the sizes beforehand.
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

static void put_string(std::string &out, const std::string &text)
{
    // A first byte of 255 is a mark and not a length. A text of 254 characters gets one length
    // byte; one of 255 gets three, FF FF 00.
    if (text.size() < 255) {
        out += static_cast<char>(text.size());
    } else {
        out += static_cast<char>(255);
        put_word(out, text.size());
    }
    out += text;
}

// What the document file cannot hold, as the refusal names it; empty when it holds it all.
static const char *beyond_the_format(const CKatroDoc &doc)
{
    if (doc.m_database.size() > KATRO_DOCUMENT_MOST)
        return "its database holds more than 65535 entries";
    if (doc.m_libraries.size() > KATRO_DOCUMENT_MOST)
        return "it lists more than 65535 library files";
    auto too_long = [](const std::string &text) { return text.size() > KATRO_DOCUMENT_MOST; };
    bool longText = too_long(doc.m_strLibraryDir) || too_long(doc.m_strSourceDir) || too_long(doc.m_strSymbol);
    for (const auto &pair : doc.m_database)
        longText = longText || too_long(pair.first) || too_long(pair.second);
    for (const std::string &path : doc.m_libraries)
        longText = longText || too_long(path);
    return longText ? "a text in it is longer than 65535 characters" : "";
}

// The limits are checked before the first field is written, so a refused document leaves `out`
// empty and not cut short.
ErrorCode CKatroDoc::Serialize(std::string &out) const
{
    out.clear();
    if (const char *beyond = beyond_the_format(*this); *beyond) {
        ui_.message(std::string("The document cannot be saved: ") + beyond + ".", KatroIcon::Exclamation);
        return E_PARMVAL;
    }
    put_string(out, m_strLibraryDir);
    put_string(out, m_strSourceDir);
    put_string(out, m_strSymbol);
    put_word(out, m_database.size());
    for (const auto &pair : m_database) {
        put_string(out, pair.first);
        put_string(out, pair.second);
    }
    put_word(out, m_libraries.size());
    for (const std::string &path : m_libraries)
        put_string(out, path);
    return OK;
}

namespace {
// Reads the document file's fields in order; any short read marks the whole file bad.
struct Reader {
    const std::string &bytes;
    size_t at = 0;
    bool bad = false;

    // Past the end it gives 0 and sets `bad`, which nothing clears, so callers can read several
    // fields and test once.
    unsigned byte()
    {
        if (at >= bytes.size()) {
            bad = true;
            return 0;
        }
        return static_cast<unsigned char>(bytes[at++]);
    }
    unsigned word()
    {
        // The low byte is read in a statement of its own, because the two operands of | have no
        // fixed order of evaluation.
        unsigned low = byte();
        return low | (byte() << 8);
    }
    std::string text()
    {
        size_t length = byte();
        if (length == 255)
            length = word();
        // `at` never passes the size, so the subtraction cannot wrap, and a length beyond the
        // remaining bytes is refused before substr.
        if (bad || bytes.size() - at < length) {
            bad = true;
            return std::string();
        }
        std::string result = bytes.substr(at, length);
        at += length;
        return result;
    }
};
}  // namespace

// Everything is read into locals first, so a damaged file gives E_PARMVAL and leaves the document
// untouched.
ErrorCode CKatroDoc::Load(const std::string &bytes)
{
    Reader in{bytes};
    std::string libraryDir = in.text(), sourceDir = in.text(), symbol = in.text();
    KatroDatabase pairs;
    // Testing `bad` ends the loop at the first short read, so a damaged count does not go on
    // adding empty entries.
    for (unsigned n = in.word(); n > 0 && !in.bad; n--) {
        // The key needs its own statement: in a single assignment the right-hand side, the value,
        // could be read before it.
        std::string key = in.text();
        pairs[key] = in.text();
    }
    std::vector<std::string> libraries;
    for (unsigned n = in.word(); n > 0 && !in.bad; n--)
        libraries.push_back(in.text());
    // bytes left over mean a count that does not fit what follows it
    if (in.bad || in.at != bytes.size())
        return E_PARMVAL;
    m_strLibraryDir = libraryDir;
    m_strSourceDir = sourceDir;
    m_strSymbol = symbol;
    // Entries are merged, so those already in m_database under other keys stay, while the list of
    // libraries is replaced.
    for (auto &pair : pairs)
        m_database[pair.first] = pair.second;
    m_libraries = libraries;
    ResetStatus();
    return OK;
}
