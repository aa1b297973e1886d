// The preference file of window placements: its record and its text form, apart from the window
// calls that fetch and apply the placements, so the reading rules are tested natively.
#pragma once
#include <cstdint>
#include <string>

constexpr int PREF_ROWS = 8;
constexpr int PREF_FIELDS = 11;       // the placement record's 32-bit fields, length first
constexpr int PREF_PLACEMENT_LENGTH = 44;
constexpr int PREF_MAX_WORD = 255;    // longer words make the file damaged
extern const char *const PREF_FILE_NAME;        // "Voltx4.prf"
extern const char *const PREF_IDENTIFICATION;   // the exact first line
extern const char *const PREF_ROW_NAMES[PREF_ROWS];

// Row indexes in file order.
enum PrefRow { PREF_MAIN, PREF_MEMORY, PREF_ERROR, PREF_OUTPUT, PREF_STATUS, PREF_CONTROL,
               PREF_EDIT, PREF_STIM };

struct PrefPlacement {
    // length, flags, show command, minimised x y, maximised x y, normal left top right bottom
    int32_t field[PREF_FIELDS];
};

struct PrefData {
    std::string schematicName = "schemlor";
    std::string viewerName = "wavoramix";
    PrefPlacement rows[PREF_ROWS] = {};
    int loaded = 0;
};

// Reads the file's text into prefs. A text whose first line is not the identification, or with a
// missing, overlong or damaged line, leaves prefs as it was and gives 0; else 1 and loaded is set.
int PrefParse(const std::string &text, PrefData *prefs);
// The file's text: the identification, the two names and the eight rows.
std::string PrefFormat(const PrefData &prefs);
// The row of that name (exact), or -1.
int PrefFindRow(const char *name);
