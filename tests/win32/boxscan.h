// What the Windows test programs count as a message box of the program under test: a visible
// dialog of its process that is none of its modeless tool windows, and the box's text.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>

// Simulation Control, the Command window, Measurements, Control Vector and Stimulus windows
// ("part:param") and their pickers are dialogs too, but no message boxes.
inline bool tool_window(const char *caption)
{
    for (const char *name : {"Simulation Control", "Command"})
        if (!std::strcmp(caption, name))
            return true;
    for (const char *prefix : {"Measurements", "Control Vector", "Select ", "Stimulus Picker"})
        if (!std::strncmp(caption, prefix, std::strlen(prefix)))
            return true;
    return std::strchr(caption, ':') != nullptr;
}

// Its caption in *caption when it is one.
inline bool message_box_of(HWND window, DWORD pid, std::string *caption)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (owner != pid || std::strcmp(cls, "#32770") != 0 || !IsWindowVisible(window))
        return false;
    char text[256] = "";
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    *caption = text;
    return !tool_window(text);
}

// EnumChildWindows callback: appends the texts of the static controls to the std::string.
inline BOOL CALLBACK collect_text(HWND child, LPARAM lParam)
{
    char text[512] = "", cls[64] = "";
    SendMessageA(child, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    GetClassNameA(child, cls, sizeof cls);
    if (text[0] && !_stricmp(cls, "Static"))
        *reinterpret_cast<std::string *>(lParam) += text;
    return TRUE;
}
