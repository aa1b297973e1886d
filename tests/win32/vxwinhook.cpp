// Loaded into the running program by the test driver: a thread there can read the program's
// menus, which another process cannot.
#include <windows.h>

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
