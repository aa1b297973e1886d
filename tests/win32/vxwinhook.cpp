// Loaded into the running program by the test driver: a thread there can read the program's
// menus, which another process cannot.
#include <windows.h>

#include <cstring>

// Opens the menu as a click would (WM_INITMENU to the frame, on its own thread) and answers
// which Edit items are enabled: bit 0 Undo, 1 Cut, 2 Copy, 3 Paste, 4 Select All; bit 31 when
// the frame is missing.
extern "C" __declspec(dllexport) DWORD WINAPI EditMenuState(void *)
{
    HWND frame = FindWindowA("BLDVOLTX4", "Voltrax4");
    HMENU menu = frame ? GetMenu(frame) : nullptr;
    if (!menu)
        return 0x80000000u;
    SendMessageA(frame, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    const UINT ids[] = {10007, 10008, 10009, 10010, 10025};
    DWORD enabled = 0;
    for (int i = 0; i < 5; i++)
        if (!(GetMenuState(menu, ids[i], MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)))
            enabled |= 1u << i;
    return enabled;
}

// One field of a Simulation Status scroll bar, read inside the program: the argument's low byte
// names it (0 minimum, 1 maximum, 2 page, 3 position), bit 8 the vertical bar; bit 31 when the
// window or the bar's information is missing.
extern "C" __declspec(dllexport) DWORD WINAPI SimStatScroll(void *arg)
{
    UINT_PTR request = reinterpret_cast<UINT_PTR>(arg);
    HWND frame = FindWindowA("BLDVOLTX4", "Voltrax4");
    HWND client = frame ? FindWindowExA(frame, nullptr, "MDIClient", nullptr) : nullptr;
    HWND status = client ? FindWindowExA(client, nullptr, "BLD_SimStat", nullptr) : nullptr;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (!status || !GetScrollInfo(status, (request & 0x100) ? SB_VERT : SB_HORZ, &info))
        return 0x80000000u;
    const int fields[] = {info.nMin, info.nMax, static_cast<int>(info.nPage), info.nPos};
    return (request & 0xff) < 4 ? static_cast<DWORD>(fields[request & 0xff]) : 0x80000000u;
}

// The Window menu's items as a click shows them (WM_INITMENU to the frame first), one a line,
// "-" for a separator, written into the 4096-byte buffer the argument points to; their count,
// or bit 31 when the frame or the menu is missing.
extern "C" __declspec(dllexport) DWORD WINAPI WindowMenuItems(void *buffer)
{
    HWND frame = FindWindowA("BLDVOLTX4", "Voltrax4");
    HMENU menu = frame ? GetMenu(frame) : nullptr;
    int popups = menu ? GetMenuItemCount(menu) : 0;
    HMENU window = popups >= 2 ? GetSubMenu(menu, popups - 2) : nullptr;  // before "&Help"
    if (!window)
        return 0x80000000u;
    SendMessageA(frame, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    char *out = static_cast<char *>(buffer);
    size_t used = 0;
    int count = GetMenuItemCount(window);
    for (int i = 0; i < count; i++) {
        char text[256] = "-";
        if (!(GetMenuState(window, i, MF_BYPOSITION) & MF_SEPARATOR))
            GetMenuStringA(window, i, text, sizeof text, MF_BYPOSITION);
        size_t n = std::strlen(text);
        if (used + n + 2 > 4096)
            break;
        std::memcpy(out + used, text, n);
        used += n;
        out[used++] = '\n';
    }
    out[used] = '\0';
    return static_cast<DWORD>(count);
}

// The icons a window of the program shows, read inside it: bit 0 a large one, bit 1 a small
// one, bit 2 when the large one is the frame's.
extern "C" __declspec(dllexport) DWORD WINAPI WindowIcons(void *window)
{
    HWND target = static_cast<HWND>(window);
    HWND frame = FindWindowA("BLDVOLTX4", "Voltrax4");
    LRESULT large = SendMessageA(target, WM_GETICON, ICON_BIG, 0);
    LRESULT little = SendMessageA(target, WM_GETICON, ICON_SMALL, 0);
    HICON frameIcon = frame ? reinterpret_cast<HICON>(GetClassLongPtrA(frame, GCLP_HICON)) : nullptr;
    return (large ? 1u : 0u) | (little ? 2u : 0u) |
           (large && reinterpret_cast<HICON>(large) == frameIcon ? 4u : 0u);
}
