// The model library file engine: one library file read into its entries, each entry given its
// parts-database line, the file written back, and the names the database does not know.
#pragma once
#include "base/errcode.h"
#include "katro/katroui.h"

#include <map>
#include <string>
#include <vector>

// The parts database: key (the entry name) to the whole database line with its newline.
typedef std::map<std::string, std::string> KatroDatabase;

// An entry text this long is refused: the stored format never held longer ones.
constexpr size_t KATRO_MAX_ENTRY = 32767;

// Whether "*SRC=" and a database line of `lineLength` before an entry text of `textLength` would
// make the entry too long to be read again.
constexpr bool katro_too_long_with_source(size_t lineLength, size_t textLength)
{
    return 5 + lineLength + textLength >= KATRO_MAX_ENTRY;
}

class CLibraryFile {
public:
    // Reads the file into its entries; m_bError is set when it must be skipped.
    CLibraryFile(const std::string &path, KatroUi &ui);

    std::vector<std::string> m_names;      // entry names, in file order
    std::vector<std::string> m_deadbeats;  // names of entries with no database line
    std::vector<std::string> m_texts;      // entry texts, parallel to m_names
    int m_nModels = 0;
    int m_nSubckts = 0;
    bool m_bError = false;
};

// The model or subcircuit name in an upper-cased line after the key ending at `position`.
std::string GetName(const std::string &line, size_t position, KatroUi &ui);

// Gives each unconverted entry the "*SRC=" line of its name and takes that pair out of the map;
// an entry the line would make too long is left as it is, among the deadbeats.
ErrorCode MatchSRCtoModel(KatroDatabase &database, CLibraryFile &library);

// Writes the library beside itself and replaces the old file only after a complete write.
ErrorCode WriteLibrary(const std::string &path, const CLibraryFile &library, KatroUi &ui);

// Appends the library's deadbeats to `list`; with none, empties it.
ErrorCode GetDeadBeats(std::vector<std::string> &list, const CLibraryFile &library);

// The asterisk row that opens a library and closes each entry as written.
extern const char *const KATRO_ROW;
