// KATRO's document: the directory settings, the libraries to convert, the parts database and the
// progress figures, with the Convert command that drives the library engine.
#pragma once
#include "katro/katrolib.h"
#include "katro/katroui.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int KATRO_LABELS = 8;
constexpr int KATRO_COUNTERS = 7;

// The counters, in the order the progress table shows them.
enum KatroCounter {
    KATRO_ENTRIES,      // database entries not yet used
    KATRO_TO_CONVERT,   // libraries to convert
    KATRO_LEFT,         // libraries left
    KATRO_MODELS,
    KATRO_SUBCKTS,
    KATRO_TOTAL,
    KATRO_DEADBEATS,
};

// The directories named by GetDirectories before the dialog is shown.
extern const char *const KATRO_DEFAULT_LIBRARY_DIR;
extern const char *const KATRO_DEFAULT_SOURCE_DIR;

class CKatroDoc {
public:
    // The three settings come from the profile's section "Paths".
    CKatroDoc(KatroUi &ui, std::string libraryDir, std::string sourceDir, std::string symbol);

    void ResetStatus();
    void InitLabels();
    void ResetCounters();
    void SetStatus(const std::string &text, int done);
    bool GetDirectories();
    bool SelectLibraries();
    ErrorCode LoadDatabase();
    ErrorCode ConvertLibraries();
    void OnDatabaseConvert();

    // The document file. Saving refuses, with a message, what its 16-bit counts and lengths
    // cannot hold; loading refuses a file whose counts and lengths do not match its bytes.
    ErrorCode Serialize(std::string &bytes) const;
    ErrorCode Load(const std::string &bytes);

    int16_t m_sizeView[2] = {8000, 6000};
    std::string m_strLibraryDir;
    std::string m_strSourceDir;
    std::string m_strSymbol;
    std::vector<std::string> m_libraries;
    KatroDatabase m_database;
    int m_nTotalModels = 0;
    int m_nTotalSubckts = 0;
    int m_nTotalDeadbeats = 0;
    std::string m_labels[KATRO_LABELS];
    int m_counters[KATRO_COUNTERS] = {};

private:
    KatroUi &ui_;
};
