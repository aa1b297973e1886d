// Reading, matching and writing one model library file.
#include "katro/katrolib.h"

#include "katro/katrofile.h"

#include <filesystem>
#include <system_error>

// Takes one library through reading, matching and writing, with a CLibraryFile as the shared
// state. The constructor cuts the file at its asterisk rows into parallel names and texts,
// MatchSRCtoModel puts database lines in front of the texts it can match, and WriteLibrary joins
// the texts with rows again. The caller must look at m_bError first: an entry that is too long
// stops the reading with the earlier entries already stored, and writing those back would drop the
// rest. GetDeadBeats has names to give only after matching.
const char *const KATRO_ROW = "**********";

static bool starts_with(const std::string &text, const char *key)
{
    return text.rfind(key, 0) == 0;
}

// Five asterisks are enough, and whatever follows them on the line is dropped; WriteLibrary puts
// KATRO_ROW in its place.
static bool is_row(const std::string &line)
{
    return starts_with(line, "*****");
}

// Skips blanks, then copies up to a blank, the newline or 80 characters: ".MODEL Q1 NPN\n" with
// position 6 gives "Q1". A name that runs up to the newline brings the message but is still
// returned, and it is empty when nothing follows the key.
std::string GetName(const std::string &line, size_t position, KatroUi &ui)
{
    size_t at = position;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        at++;
    std::string name;
    while (at < line.size() && name.size() < 80 && line[at] != ' ' && line[at] != '\t' && line[at] != '\n')
        name += line[at++];
    if (at < line.size() && line[at] == '\n')
        ui.message("Unexpected newline after model/subckt name. Probable library error.", KatroIcon::Default);
    return name;
}

CLibraryFile::CLibraryFile(const std::string &path, KatroUi &ui)
{
    std::vector<std::string> lines;
    int cause = 0;
    KatroIo read = katro_read_lines(path, lines, cause);
    if (read != KatroIo::Done) {
        if (read == KatroIo::Failed)
            ui.message("File error processing library file.", KatroIcon::Default);
        else
            ui.message("Library file" + path + "could not be opened. CFileException error type " +
                           std::to_string(cause) + " occurred.",
                       KatroIcon::Default);
        m_bError = true;
        return;
    }
    if (lines.empty() || !is_row(lines[0])) {
        ui.message("Korvalis Library files must start with a row of at least 5 asterisks.", KatroIcon::Stop);
        m_bError = true;
        return;
    }
    std::string name, text;
    bool model = false, subckt = false, symbol = false, emptySymbol = false;
    auto start_entry = [&] {
        name.clear();
        text.clear();
        model = subckt = symbol = emptySymbol = false;
    };
    for (size_t i = 1; i < lines.size(); i++) {
        const std::string &line = lines[i];
        if (is_row(line)) {
            // Two rows with nothing between them also store an entry, with empty name and text,
            // which keeps both lists in step and the row in the written file.
            m_names.push_back(name);
            m_texts.push_back(text);
            start_entry();
            continue;
        }
        std::string upper = katro_upper(line);
        if (starts_with(upper, "*SYM=")) {
            symbol = true;
            // After a bare "*SYM=" no later line of the entry can set its name.
            if (upper == "*SYM=\n")
                emptySymbol = true;
        } else if (starts_with(upper, "*SRC=")) {
            // the entry's database line: kept as text
        } else if (starts_with(upper, ".SUBCKT") && symbol && !subckt && !emptySymbol) {
            subckt = true;
            // GetName stops at a blank, so this suffix cannot come from the name itself;
            // MatchSRCtoModel strips it and counts the entry as a subcircuit.
            name = GetName(upper, 7, ui) + " X";
        } else if (starts_with(upper, ".MODEL") && !subckt && !emptySymbol) {
            // `model` does not block later lines, so a second .MODEL or a .SUBCKT replaces the
            // name. Once `subckt` is set, the .MODEL lines inside the subcircuit leave it alone.
            model = true;
            name = GetName(upper, 6, ui);
        } else if (starts_with(upper, ".SUBCKT") && !subckt && !emptySymbol) {
            subckt = true;
            name = GetName(upper, 7, ui);
        }
        // A provisional name: "* note" followed by ".MODEL D1 D" is "text" first and "D1" after.
        // Entries that keep it are passed over in matching.
        if (!model && !subckt && !symbol && name.empty())
            name = "text";
        text += line;
        if (text.size() >= KATRO_MAX_ENTRY) {
            ui.message("Library entry " + name + " in " + path + " is too long!", KatroIcon::Default);
            m_bError = true;
            return;
        }
    }
    // Text after the last row is an entry too, and gains its closing row when written.
    if (!text.empty()) {
        m_names.push_back(name);
        m_texts.push_back(text);
    }
}

static bool iequals_prefix(const std::string &text, const char *prefix)
{
    return katro_upper(text.substr(0, std::char_traits<char>::length(prefix))) == prefix;
}

ErrorCode MatchSRCtoModel(KatroDatabase &database, CLibraryFile &library)
{
    for (size_t i = 0; i < library.m_names.size(); i++) {
        std::string name = library.m_names[i];
        bool subckt = name.size() >= 2 && name.compare(name.size() - 2, 2, " X") == 0;
        if (subckt)
            name.resize(name.size() - 2);
        // Skipping texts that already open with "*SRC=" keeps a second conversion from adding
        // another line.
        if (katro_upper(name) == "TEXT" || iequals_prefix(library.m_texts[i], "*SRC="))
            continue;
        // The names were upper-cased on reading and the lookup is exact, so a key with lower-case
        // letters is not found. On length, a 60-character line fits before a text of 32701 (5 + 60
        // + 32701 = 32766) but not before one of 32702.
        auto found = database.find(name);
        // an entry its line would make too long to be read again keeps its text, as a deadbeat
        if (found == database.end() || katro_too_long_with_source(found->second.size(), library.m_texts[i].size())) {
            library.m_deadbeats.push_back(name);
            continue;
        }
        // The database line brings its own newline, so the text starts on the next line. This must
        // come before the erase, which invalidates `found`.
        library.m_texts[i] = "*SRC=" + found->second + library.m_texts[i];
        // Each database line serves once: a later entry of the same name becomes a deadbeat.
        database.erase(found);
        (subckt ? library.m_nSubckts : library.m_nModels)++;
    }
    return OK;
}

ErrorCode WriteLibrary(const std::string &path, const CLibraryFile &library, KatroUi &ui)
{
    int cause = 0;
    // the rename below would replace a read-only library too
    if (katro_check_writable(path, cause) != KatroIo::Done) {
        ui.message("File could not be opened for output. Error: " + std::to_string(cause), KatroIcon::Default);
        return E_PANIC;
    }
    std::string text = std::string(KATRO_ROW) + "\n";
    for (const std::string &entry : library.m_texts)
        text += entry + KATRO_ROW + "\n";
    KatroIo written = katro_replace_file(path, katro_crlf(text), cause);
    if (written != KatroIo::Done) {
        if (written == KatroIo::Failed)
            ui.message("File error writing processed library file.", KatroIcon::Default);
        else
            ui.message("File could not be opened for output. Error: " + std::to_string(cause), KatroIcon::Default);
        return E_PANIC;
    }
    return OK;
}

ErrorCode GetDeadBeats(std::vector<std::string> &list, const CLibraryFile &library)
{
    if (library.m_deadbeats.empty())
        list.clear();
    else
        list.insert(list.end(), library.m_deadbeats.begin(), library.m_deadbeats.end());
    return OK;
}
