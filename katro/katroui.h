// What KATRO's engine and document ask of the window program: message boxes, the wait cursor,
// view updates and the two dialogs. The Windows program and the tests each supply one.
#pragma once
#include <string>
#include <vector>

enum class KatroIcon { Default, Stop, Exclamation };

class KatroUi {
public:
    virtual ~KatroUi() = default;
    virtual void message(const std::string &text, KatroIcon icon) = 0;
    virtual void waitCursor(bool /*on*/) {}
    // Repaints the views and lets one pending window message through (hint 0).
    virtual void updateViews() {}
    // The Directories dialog on the three strings; false after Cancel, the strings unchanged.
    virtual bool runDirectories(std::string &libraryDir, std::string &sourceDir, std::string &symbol) = 0;
    // The Select Library Files dialog; false after Cancel, the list unchanged.
    virtual bool runSelectLibraries(const std::string &libraryDir, std::vector<std::string> &libraries) = 0;
};
