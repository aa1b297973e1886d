// The window framework: registered messages, the main frame "BLDVOLTX4" with its MDI client,
// the accelerators and message filter every pump uses, the menu commands, the Window menu.
#include "shell/win32/winshell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/batchrun.h"
#include "shell/billboard.h"
#include "shell/win32/winbld.h"
#include "shell/win32/winsimctrl.h"
#include "shell/win32/wintools.h"
#include "shell/siblingdispatch.h"
#include "shell/siblinglink.h"
#include "shell/win32/winlink.h"
#include "shell/win32/winres.h"

namespace {

// Window messages enter MainWndProc, which offers them to a hook, handles the ones it knows and
// passes the rest through BLD_FrameProc to the MDI default procedure. WM_CREATE fills the shared
// frame, client and menu handles, so the class must be registered and the window created before
// the menu code has anything to work on; WM_DESTROY clears the frame handle and the window table
// again. A WM_COMMAND is tried on the Window menu first, then on the general menu handler. Before
// dispatch, BLD_TranslateMessage lets dialogs and accelerators use up a message.
UINT toolbarMessage = 0;
UINT helpMessage = 0;
// Id of the last window item added. It equals IDM_FIRST_WINDOW_ITEM while there are none, so the
// ids in use start one above that.
int windowMenuCounter = IDM_FIRST_WINDOW_ITEM;

HWND simControlWindow() { return simCtrlWindow; }

// Grows by realloc and is freed in WM_DESTROY. An unregistered window leaves a null entry, so the
// others keep their index.
HWND *measWindows = nullptr;
int measSlots = 0;  // slots in use, empty ones included
int measCapacity = 0;

// The edit control the Edit menu works on: the active text window's, or what the active
// window answers to WM_USER + 1.
HWND edit_target_control()
{
    HWND active = GetActiveWindow();
    if (active == mainWindow) {
        HWND child = reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDIGETACTIVE, 0, 0));
        // A text window's child frame keeps the handle of its edit control in its user data.
        return child ? reinterpret_cast<HWND>(GetWindowLongPtrA(child, GWLP_USERDATA)) : nullptr;
    }
    return active ? reinterpret_cast<HWND>(SendMessageA(active, WM_USER + 1, 0, 0)) : nullptr;
}

// Runs on WM_INITMENU, so the items are greyed by the state at the moment the menu opens.
void BLD_InitEditMenu(HMENU menu)
{
    HWND edit = edit_target_control();
    auto enable = [menu](UINT id, bool on) {
        EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    // Both stay 0 without an edit control. A selection from 4 to 9 enables Cut and Copy; a bare
    // caret at 4 gives 4 and 4, which greys them.
    DWORD start = 0, end = 0;
    if (edit)
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
    bool paste = false;
    // When another program holds the clipboard the open fails and Paste is greyed. The close must
    // follow at once, or other programs are kept out.
    if (edit && OpenClipboard(mainWindow)) {
        paste = IsClipboardFormatAvailable(CF_TEXT);
        CloseClipboard();
    }
    enable(IDM_UNDO, edit && SendMessageA(edit, EM_CANUNDO, 0, 0));
    enable(IDM_CUT, edit && end > start);
    enable(IDM_COPY, edit && end > start);
    enable(IDM_PASTE, paste);
    enable(IDM_SELECT_ALL, edit != nullptr);
}

// Sends the command id on as WM_USER, to the active MDI child when the frame is active and
// otherwise to the active window itself. A frame without a child gives a silent 0; no active
// window at all gives a beep as well.
int BLD_EditMainUDCFunc(UINT command, LPARAM lParam)
{
    HWND active = GetActiveWindow();
    HWND target = active;
    if (active && active == mainWindow) {
        target = reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDIGETACTIVE, 0, 0));
        if (!target)
            return 0;
    }
    if (!target) {
        MessageBeep(0);
        return 0;
    }
    SendMessageA(target, WM_USER, command, lParam);
    return 1;
}

int BLD_ExitMainUDCFunc()
{
    CloseProgramStreams();
    CloseMainWindow();
    return 1;
}

int BLD_ActionsMainUDCFunc(UINT command)
{
    static const char *const tags[] = {"ORVA", "VXAC", "VXAD", "VXAB"};
    // The four action ids must be consecutive and in the order of the tags: IDM_ACTION_ORVAS gives
    // index 0, "ORVA". There is no range check, so the caller passes only those four.
    RequestSiblingForeground(tags[command - IDM_ACTION_ORVAS]);
    return 1;
}

// Nonzero means handled and ends the message; zero lets it go on to DefFrameProcA.
int BLD_MenuCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    switch (id) {
    case IDM_EXIT: return BLD_ExitMainUDCFunc();
    case IDM_UNDO: case IDM_CUT: case IDM_COPY: case IDM_PASTE: case IDM_SELECT_ALL:
        BLD_EditMainUDCFunc(id, lParam);
        return 1;
    case IDM_AUTO_SIZE:
        AutoSizeWindows(0);
        return 1;
    case IDM_ACTION_ORVAS: case IDM_ACTION_SCOPE: case IDM_ACTION_SCHEMATIC:
    case IDM_ACTION_TEXT_EDIT:
        return BLD_ActionsMainUDCFunc(id);
    default: return BLD_MainMenuCommand(id, wParam, lParam);
    }
}

// Owned windows go behind "Simulation Control", in front of the MDI client's own list.
BOOL CALLBACK add_window_menu_item(HWND window, LPARAM lParam)
{
    HMENU menu = reinterpret_cast<HMENU>(lParam);
    // Skips windows with neither parent nor owner, the frame among them. TRUE is returned
    // throughout because FALSE would stop the enumeration.
    if (!GetParent(window) && !GetWindow(window, GW_OWNER))
        return TRUE;
    char title[256];
    if (GetWindowTextA(window, title, sizeof title) <= 0 || !std::strcmp(title, "Simulation Control"))
        return TRUE;
    // Only the first item of a rebuild finds the counter at its base, so just one separator is
    // inserted, at position 1.
    if (windowMenuCounter == IDM_FIRST_WINDOW_ITEM)
        InsertMenuA(menu, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    windowMenuCounter++;
    // For the first window count is 1: the text is "&4 title" and the position 2, just after the
    // separator. The second gets "&5 title" at position 3.
    int count = windowMenuCounter - IDM_FIRST_WINDOW_ITEM;  // this item's place, from 1
    char item[300];
    std::snprintf(item, sizeof item, "&%d %s", count + 3, title);
    InsertMenuA(menu, 1 + count, MF_BYPOSITION | MF_STRING, windowMenuCounter, item);
    return TRUE;
}

void BLD_BuildWindowMenu()
{
    if (!windowMenu)
        return;
    // Removes the items of the last build by id, before the counter that bounds them is reset.
    for (int id = windowMenuCounter; id > IDM_FIRST_WINDOW_ITEM; id--)
        DeleteMenu(windowMenu, id, MF_BYCOMMAND);
    // The separator has no id of its own, so it goes by position, and only if items had been added
    // and position 1 really holds a separator.
    if (windowMenuCounter > IDM_FIRST_WINDOW_ITEM &&
        (GetMenuState(windowMenu, 1, MF_BYPOSITION) & MF_SEPARATOR))
        DeleteMenu(windowMenu, 1, MF_BYPOSITION);
    // The callback counts on from here and takes the base value as its sign to insert the
    // separator, so the reset must come before the enumeration.
    windowMenuCounter = IDM_FIRST_WINDOW_ITEM;
    EnumThreadWindows(GetCurrentThreadId(), add_window_menu_item,
                      reinterpret_cast<LPARAM>(windowMenu));
}

// Returns 1 for any id that belongs to the Window menu, even if its window is gone, and 0 to let
// the other handlers try.
int BLD_WindowMenuCommand(WPARAM wParam)
{
    UINT id = LOWORD(wParam);
    if (id == IDM_SIM_CONTROL) {
        if (HWND control = simControlWindow()) {
            if (IsIconic(control))
                ShowWindow(control, SW_RESTORE);
            SetActiveWindow(control);
        }
        return 1;
    }
    if (id > IDM_FIRST_WINDOW_ITEM && static_cast<int>(id) <= windowMenuCounter) {
        char item[300];
        if (GetMenuStringA(windowMenu, id, item, sizeof item, MF_BYCOMMAND) <= 0)
            return 1;
        // The title is all that follows the first space: "&4 Plot 2" gives "Plot 2". The match is
        // on the dialog class and the whole title.
        const char *title = std::strchr(item, ' ');
        if (HWND window = title ? FindWindowA(WC_DIALOG, title + 1) : nullptr)
            SetActiveWindow(window);
        return 1;
    }
    return 0;
}

LRESULT BLD_FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITMENU)
        BLD_InitEditMenu(reinterpret_cast<HMENU>(wParam));
    // the frame has no aligned bars: the MDI client keeps the whole client area
    if (message == WM_MOVE)
        BLD_RefocusAligned(window);
    if (message == WM_SETFOCUS)
        BLD_FocusAlignedChild(window);
    if (message == WM_SIZE)
        BLD_LayoutAlignedChildren(window, message, wParam, LOWORD(lParam), HIWORD(lParam), 1);
    // DefFrameProcA must see these messages too: on WM_SIZE it fits the MDI client to the frame,
    // and it acts on the menu ids of the MDI children.
    return DefFrameProcA(window, mdiClient, message, wParam, lParam);
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // When the hook takes a message, its result is final and none of the cases below runs.
    if (BLD_MainFrameHook(window, message, wParam, lParam, &hooked))
        return hooked;
    switch (message) {
    case WM_CREATE: {
        // Set here and not from the result of CreateWindowExA, because creation sends further
        // messages before that call returns.
        mainWindow = window;
        mainMenu = GetMenu(window);
        // counted from the end: a maximised MDI child puts its own popup in front
        windowMenu = FindWindowMenuPopup(mainMenu, -2);
        // Tells the MDI client which popup lists its children and at which id their items start.
        CLIENTCREATESTRUCT client = {windowMenu, IDM_FIRST_CHILD};
        mdiClient = CreateWindowExA(0, "mdiclient", nullptr,
                                    WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE | MDIS_ALLCHILDSTYLES,
                                    0, 0, 0, 0, window, reinterpret_cast<HMENU>(1), appInstance,
                                    &client);
        // Returning -1 makes the creation of the frame fail, so CreateWindowExA gives null.
        return mdiClient ? 0 : -1;
    }
    case WM_DESTROY:
        IpcShutdown();
        PostQuitMessage(0);
        // Pointer and counts are reset together: MeasWinSlot then returns null for every index,
        // and a later MeasWinRegister starts a new table.
        std::free(measWindows);
        measWindows = nullptr;
        measSlots = measCapacity = 0;
        // a run that goes on until the next pump prints to no window
        mainWindow = nullptr;
        errorsWindow = outputWindow = simStatusWindow = memPane = nullptr;
        break;
    case WM_CLOSE:
        // Simulation Control goes first; the default handling after the break then destroys the
        // frame.
        if (HWND control = simControlWindow())
            DestroyWindow(control);
        break;
    case WM_SIZE:  // the first size of a frame laid out while hidden comes without a move
    case WM_WINDOWPOSCHANGED: {
        // The default procedure runs first, so the MDI client has its new size when FitMainWindows
        // lays out the windows.
        LRESULT result = BLD_FrameProc(window, message, wParam, lParam);
        FitMainWindows();
        return result;
    }
    case WM_COMMAND:
        // If both return 0 the command reaches DefFrameProcA, which activates MDI children chosen
        // by id.
        if (BLD_WindowMenuCommand(wParam) || BLD_MenuCommand(wParam, lParam))
            return 0;
        break;
    case WM_INITMENU:
        BLD_BuildWindowMenu();
        break;
    case IPC_NOTIFY_MESSAGE:
        return IpcDispatch(static_cast<unsigned>(wParam), static_cast<long>(lParam));
    case EXCEPTION_SHUTDOWN_MESSAGE:  // also inside a modal loop, which dispatches it here
        WinMainExceptionCheck();
        return 0;
    default:
        break;
    }
    return BLD_FrameProc(window, message, wParam, lParam);
}

}  // namespace

int BLD_RegisterMessages()
{
    toolbarMessage = RegisterWindowMessageA("BLDToolbarMessage");
    helpMessage = RegisterWindowMessageA("BLDHelpMessage");
    return 1;
}

int BLD_RegisterClasses(HINSTANCE instance)
{
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "VOLTX4");
    if (!wc.hIcon)
        wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    // The frame is created without a menu handle, so it gets this class menu, which WM_CREATE then
    // reads with GetMenu.
    wc.lpszMenuName = "SIMPLE";
    wc.lpszClassName = "BLDVOLTX4";
    ATOM main = RegisterClassA(&wc);
    BLD_RegisterSimStatClass(instance);
    BLD_RegisterMemPaneClass(instance);
    BLD_RegisterMdiChildClass(instance);
    // Only the frame's own class decides the result.
    return main != 0;
}

HWND BLD_CreateMainWindow(HINSTANCE instance)
{
    return CreateWindowExA(0, "BLDVOLTX4", "Voltrax4", WS_OVERLAPPEDWINDOW, 3, 3, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

// Succeeds even without a table; BLD_TranslateMessage then skips the accelerators.
int BLD_LoadAccelerators()
{
    accelerators = LoadAcceleratorsA(appInstance, "SIMPLE");
    return 1;
}

int BLD_TranslateMessage(MSG *msg)
{
    BLD_EnterHelpMode(msg);  // never consumes the key
    // Dialogs come before the accelerators so that their Tab, Enter and arrow keys work. A return
    // of 1 means the message is used up and must not be dispatched.
    for (HWND dialog : {simCtrlWindow, commandWindow, stimPickerWindow, StimWinOfMessage(msg)})
        if (dialog && IsDialogMessageA(dialog, msg))
            return 1;
    if (mainWindow && accelerators && TranslateAcceleratorA(mainWindow, accelerators, msg))
        return 1;
    if (mdiClient && TranslateMDISysAccel(mdiClient, msg))
        return 1;
    if (ClipViewerDialogMessage(msg))
        return 1;
    return 0;
}

// A position from 0 up is tried directly and falls back to the last popup. With File, Edit, Window
// and Help, -2 gives Window and -1 gives Help; a lone popup is returned for either, and a menu
// without popups gives null.
HMENU FindWindowMenuPopup(HMENU menu, int position)
{
    if (position >= 0)
        if (HMENU popup = GetSubMenu(menu, position))
            return popup;
    HMENU last = nullptr, beforeLast = nullptr;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; i++) {
        if (HMENU popup = GetSubMenu(menu, i)) {
            beforeLast = last;
            last = popup;
        }
    }
    return position == -2 && beforeLast ? beforeLast : last;
}

void MeasWinRegistryOpen()
{
    measCapacity = 1;
    measSlots = 0;
    measWindows = static_cast<HWND *>(CheckAlloc(std::calloc(measCapacity, sizeof(HWND))));
}

void MeasWinRegister(HWND window)
{
    // Capacity doubles: a third window finds 2 slots full and makes it 4. Capacity 0 starts at 1,
    // as realloc of null allocates. The table may move, so pointers from MeasWinSlot do not
    // outlive a registration.
    if (measSlots == measCapacity) {
        measCapacity = measCapacity ? 2 * measCapacity : 1;
        measWindows = static_cast<HWND *>(
            CheckAlloc(std::realloc(measWindows, measCapacity * sizeof(HWND))));
    }
    measWindows[measSlots++] = window;
}

void MeasWinUnregister(HWND window)
{
    for (int i = 0; i < measSlots; i++)
        if (measWindows[i] == window)
            measWindows[i] = nullptr;
}

// Null means the index is out of range; a valid slot may still hold a null handle, so callers test
// both.
HWND *MeasWinSlot(int i)
{
    return i >= 0 && i < measSlots ? &measWindows[i] : nullptr;
}

void CloseMainWindow()
{
    // Sent, not posted, so the close has been handled on return.
    if (mainWindow)
        SendMessageA(mainWindow, WM_CLOSE, 0, 0);
}
