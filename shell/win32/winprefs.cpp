// The preference file on Win32: read before the windows exist, applied to the main windows by
// the start-up layout and to tool windows as they open, written by Options > Save Preferences.
#include "shell/win32/winbld.h"
#include "shell/win32/winshell.h"
#include "shell/prefstext.h"

#include <cstring>
#include <string>

HWND prefControlWindow = nullptr;
HWND prefStimWindow = nullptr;

namespace {

PrefData prefs;

// The window of each row, in file order; the edit row has none.
HWND row_window(int row)
{
    switch (row) {
    case PREF_MAIN: return mainWindow;
    case PREF_MEMORY: return memPane;
    case PREF_ERROR: return errorsWindow;
    case PREF_OUTPUT: return outputWindow;
    case PREF_STATUS: return simStatusWindow;
    case PREF_CONTROL: return prefControlWindow;
    case PREF_STIM: return prefStimWindow;
    default: return nullptr;
    }
}

static_assert(sizeof(WINDOWPLACEMENT) == sizeof(PrefPlacement), "eleven 32-bit fields");

WINDOWPLACEMENT placement_of(const PrefPlacement &row)
{
    WINDOWPLACEMENT p;
    std::memcpy(&p, row.field, sizeof p);
    p.length = sizeof p;
    return p;
}

// A bounded read: a file larger than any preference file is refused.
bool read_whole(FILE *file, std::string *text)
{
    char buffer[512];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text->append(buffer, got);
        if (text->size() > 16384)
            return false;
    }
    return true;
}

// The row of that name when preferences were loaded and its window exists.
HWND loaded_row(const char *name, int *row)
{
    if (!prefs.loaded)
        return nullptr;
    *row = PrefFindRow(name);
    // a row of zeros was saved while its window did not exist: it places nothing
    if (*row < 0 || prefs.rows[*row].field[0] == 0)
        return nullptr;
    return row_window(*row);
}

}  // namespace

int LoadPreferences()
{
    FILE *file = OpenProgramFile(PREF_FILE_NAME, "r");
    if (!file)
        return 0;
    std::string text;
    bool whole = read_whole(file, &text);
    std::fclose(file);
    return whole && PrefParse(text, &prefs);
}

int BLD_SavePrefsMainUDCFunc(HWND, UINT, WPARAM, LPARAM)
{
    for (int row = 0; row < PREF_ROWS; row++) {
        HWND window = row_window(row);
        if (!window || !IsWindow(window))
            continue;
        WINDOWPLACEMENT p = {};
        p.length = sizeof p;
        if (GetWindowPlacement(window, &p))
            std::memcpy(prefs.rows[row].field, &p, sizeof p);
    }
    FILE *file = OpenProgramFile(PREF_FILE_NAME, "w");
    if (!file)
        return 0;
    std::string text = PrefFormat(prefs);
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written ? 1 : 0;
}

int ApplyPreferences()
{
    if (!prefs.loaded)
        return 0;
    for (int row = PREF_MAIN; row <= PREF_STATUS; row++) {
        HWND window = row_window(row);
        if (!window)
            return 0;
        WINDOWPLACEMENT p = placement_of(prefs.rows[row]);
        if (!SetWindowPlacement(window, &p))
            return 0;
        SendMessageA(window, WM_PAINT, 0, 0);
        BringWindowToTop(window);
    }
    return 1;
}

int ApplyWindowPlacement(const char *name)
{
    int row;
    HWND window = loaded_row(name, &row);
    if (!window)
        return 0;
    WINDOWPLACEMENT p = placement_of(prefs.rows[row]);
    return SetWindowPlacement(window, &p) ? 1 : 0;
}

int ApplyWindowPosition(const char *name)
{
    int row;
    HWND window = loaded_row(name, &row);
    if (!window)
        return 0;
    const int32_t *f = prefs.rows[row].field;
    return SetWindowPos(window, nullptr, f[7], f[8], 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE) ? 1 : 0;
}

const char *PrefSchematicName() { return prefs.schematicName.c_str(); }
const char *PrefViewerName() { return prefs.viewerName.c_str(); }
