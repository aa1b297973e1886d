// Loaded into katro.exe by its test driver: a thread there can read the frame's menu bar, which
// another process cannot.
#include <windows.h>

#include <cstdio>

// Writes the menu bar into the file that arg names, one line per item of each popup:
// "popup|id|flags|text", flags G for grayed and C for checked (separators have id 0). Gives 1,
// or 0 without a frame or file.
extern "C" __declspec(dllexport) DWORD WINAPI KatroMenuDump(void *arg)
{
    HWND frame = FindWindowA("KatroFrame", nullptr);
    HMENU bar = frame ? GetMenu(frame) : nullptr;
    std::FILE *out = bar ? std::fopen(static_cast<const char *>(arg), "wb") : nullptr;
    if (!out)
        return 0;
    for (int i = 0; i < GetMenuItemCount(bar); i++) {
        char popupText[128] = "";
        GetMenuStringA(bar, i, popupText, sizeof popupText, MF_BYPOSITION);
        HMENU popup = GetSubMenu(bar, i);
        for (int j = 0; popup && j < GetMenuItemCount(popup); j++) {
            char text[512] = "";
            GetMenuStringA(popup, j, text, sizeof text, MF_BYPOSITION);
            UINT state = GetMenuState(popup, j, MF_BYPOSITION);
            std::fprintf(out, "%s|%u|%s%s|%s\n", popupText, GetMenuItemID(popup, j),
                         state & (MF_GRAYED | MF_DISABLED) ? "G" : "", state & MF_CHECKED ? "C" : "", text);
        }
    }
    std::fclose(out);
    return 1;
}
