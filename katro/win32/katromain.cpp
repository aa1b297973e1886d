// KATRO's application and main frame: an MDI frame with toolbar and status bar, its two menus
// with the recently used files, the About box, and the message box and dialog colours the other
// windows use.
#include "katro/katromru.h"
#include "katro/win32/katrores.h"
#include "katro/win32/katrowin.h"
#include "katro/win32/katroview.h"

#include <commctrl.h>

#include <string>

// Starts the program, runs its message loop and routes what reaches the frame window. WinMain sets
// the instance, brush and menus before it creates the frame, because the frame's WM_CREATE builds
// the MDI client and bars from them. Commands first end a preview, then are handled here or sent
// on to the active document's window, and what is left goes to DefFrameProcA. Bar flags, menus and
// the recent list are shared by the functions below: a change to the bars ends in
// katro_layout_frame, and a change to the recent list in show_recent_files.
HINSTANCE katro_instance;
HWND katro_frame;
const char *const KATRO_PROFILE = "KATRO.INI";

static HWND mdiClient, toolbar, statusBar;
static bool toolbarShown = true, statusBarShown = true;  // as View checks them
// Both stay loaded while the program runs and just one is on the frame at a time, so check marks
// and recent files are put into both.
static HMENU menuNoDocument, menuDocument;
// Shared by the dialogs through katro_dialog_colour, which lends it out; nobody but WinMain may
// delete it, after the message loop.
static HBRUSH greyBrush;
static KatroRecentFiles recentFiles;
static const char *const FRAME_CLASS = "KatroFrame";
static const char *const RECENT_SECTION = "Recent File List";
// The test programs' print into a metafile: the active document into KATRO.EMF in the current
// folder, as Print would put it on paper; the answer is 1 when it was written.
static const UINT printToMetafile = RegisterWindowMessageA("KatroPrintToMetafile");

// Gives 0 for messages it does not handle, and the dialog procedures then go on with their own
// cases. Edit and list boxes ask with other messages and keep the system's colours. The text
// background is the same grey as the brush, or labels would stand in patches of another colour.
INT_PTR katro_dialog_colour(UINT message, WPARAM wParam)
{
    if (message != WM_CTLCOLORDLG && message != WM_CTLCOLORSTATIC && message != WM_CTLCOLORBTN)
        return 0;
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(192, 192, 192));
    return reinterpret_cast<INT_PTR>(greyBrush);
}

void katro_message_box(const std::string &text, KatroIcon icon)
{
    UINT style = MB_OK | (icon == KatroIcon::Stop ? MB_ICONSTOP : icon == KatroIcon::Exclamation ? MB_ICONEXCLAMATION : 0);
    // An open dialog is the active window and so becomes the owner, which keeps the user from
    // going back to it before the box is answered. The frame stands in when this thread has no
    // active window.
    HWND owner = GetActiveWindow();
    MessageBoxA(owner ? owner : katro_frame, text.c_str(), "KATRO", style);
}

static INT_PTR CALLBACK about_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (INT_PTR brush = katro_dialog_colour(message, wParam))
        return brush;
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

static void set_status_text(const char *text)
{
    SendMessageA(statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
}

// The buffer starts empty, so without the string resource the first part is simply cleared.
static void show_idle_message()
{
    char text[256] = "";
    LoadStringA(katro_instance, IDS_IDLE_MESSAGE, text, sizeof text);
    set_status_text(text);
}

void katro_status_text(const char *text)
{
    if (text)
        set_status_text(text);
    else
        show_idle_message();
}

// The low bit of GetKeyState is the toggle state, not whether the key is held down. An empty
// string clears the part of a key that is off.
static void show_key_indicators()
{
    SendMessageA(statusBar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>((GetKeyState(VK_CAPITAL) & 1) ? "CAP" : ""));
    SendMessageA(statusBar, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>((GetKeyState(VK_NUMLOCK) & 1) ? "NUM" : ""));
    SendMessageA(statusBar, SB_SETTEXTA, 3, reinterpret_cast<LPARAM>((GetKeyState(VK_SCROLL) & 1) ? "SCRL" : ""));
}

// The bars as View shows them, and the MDI client between them; a print preview takes the
// place of the client and of the toolbar.
void katro_layout_frame()
{
    HWND preview = katro_preview_window();
    // Leaves toolbarShown alone, so the toolbar comes back as it was at the first layout after the
    // preview ends.
    bool bar = toolbarShown && !preview;
    ShowWindow(toolbar, bar ? SW_SHOW : SW_HIDE);
    ShowWindow(statusBar, statusBarShown ? SW_SHOW : SW_HIDE);
    RECT client;
    GetClientRect(katro_frame, &client);
    int top = 0, bottom = client.bottom;
    if (bar) {
        // The toolbar sizes itself to the frame here, as the status bar does on the WM_SIZE below;
        // their heights can be measured only after that.
        SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
        RECT r;
        GetWindowRect(toolbar, &r);
        top = r.bottom - r.top;
    }
    if (statusBarShown) {
        SendMessageA(statusBar, WM_SIZE, 0, 0);
        RECT r;
        GetWindowRect(statusBar, &r);
        bottom -= r.bottom - r.top;
        int width = client.right;
        // Right edges of the four parts: a width of 800 gives 656, 704 and 752, and -1 runs to the
        // end. The message gets the first part and each key indicator 48 pixels.
        int parts[4] = {width - 3 * 48, width - 2 * 48, width - 48, -1};
        SendMessageA(statusBar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
    }
    // A frame lower than its bars, or minimised, would otherwise give a negative height.
    int height = bottom - top > 0 ? bottom - top : 0;
    if (preview)
        MoveWindow(preview, 0, top, client.right, height, TRUE);
    else
        MoveWindow(mdiClient, 0, top, client.right, height, TRUE);
    ShowWindow(mdiClient, preview ? SW_HIDE : SW_SHOW);
}

static bool create_bars(HWND frame)
{
    // State 0 leaves a button disabled. Save and Print are enabled by katro_document_menu once a
    // document is open. The count of 10 passed to CreateToolbarEx includes the separators and must
    // follow this table.
    TBBUTTON buttons[] = {
        {STD_FILENEW, ID_FILE_NEW, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
        {STD_FILEOPEN, ID_FILE_OPEN, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
        {STD_FILESAVE, ID_FILE_SAVE, 0, BTNS_BUTTON, {}, 0, 0},
        {0, 0, 0, BTNS_SEP, {}, 0, 0},
        {STD_CUT, ID_EDIT_CUT, 0, BTNS_BUTTON, {}, 0, 0},
        {STD_COPY, ID_EDIT_COPY, 0, BTNS_BUTTON, {}, 0, 0},
        {STD_PASTE, ID_EDIT_PASTE, 0, BTNS_BUTTON, {}, 0, 0},
        {0, 0, 0, BTNS_SEP, {}, 0, 0},
        {STD_PRINT, ID_FILE_PRINT, 0, BTNS_BUTTON, {}, 0, 0},
        {STD_HELP, ID_APP_ABOUT, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
    };
    toolbar = CreateToolbarEx(frame, WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_TOP, ID_TOOLBAR, 15,
                              HINST_COMMCTRL, IDB_STD_SMALL_COLOR, buttons, 10, 16, 16, 16, 16, sizeof(TBBUTTON));
    statusBar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "", frame, ID_STATUS_BAR);
    if (!toolbar || !statusBar)
        return false;
    show_idle_message();
    show_key_indicators();
    // Drives show_key_indicators, so a toggled key shows within about half a second; WM_DESTROY
    // kills the timer by the same id.
    SetTimer(frame, 1, 500, nullptr);
    return true;
}

// Takes the flag by reference, toolbarShown or statusBarShown, and ticks the command in both menus
// because either may come onto the frame later.
static void toggle_bar(bool &shown, UINT command)
{
    shown = !shown;
    for (HMENU menu : {menuNoDocument, menuDocument})
        CheckMenuItem(menu, command, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
    katro_layout_frame();
}

void katro_document_menu(bool open)
{
    HMENU menu = open ? menuDocument : menuNoDocument;
    // Popup 4 of the document menu is where the MDI client lists its open windows. It is found by
    // position, here and in WM_CREATE, so another popup placed before it changes both numbers.
    HMENU window = open ? GetSubMenu(menuDocument, 4) : nullptr;
    SendMessageA(mdiClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu), reinterpret_cast<LPARAM>(window));
    DrawMenuBar(katro_frame);
    for (UINT command : {ID_FILE_SAVE, ID_FILE_PRINT})
        SendMessageA(toolbar, TB_ENABLEBUTTON, command, MAKELPARAM(open, 0));
}

// ---- the recently used files: under File in both menus, kept in the profile ----

static bool is_recent_command(UINT id)
{
    // The range is half open: the ids run from ID_FILE_MRU_FILE1 for index 0 up to index
    // KATRO_RECENT_MOST - 1.
    return id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + KATRO_RECENT_MOST;
}

// The entries in place of the "Recent File" item, or that item, grayed, when there are none.
static void show_recent_files()
{
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    for (HMENU menu : {menuNoDocument, menuDocument}) {
        HMENU file = GetSubMenu(menu, 0);
        int at = -1;
        // Goes backwards so that a deletion does not shift the items still to be looked at, and at
        // ends as the topmost position. The grayed placeholder has the first recent id, so it is
        // found and replaced too.
        for (int i = GetMenuItemCount(file) - 1; i >= 0; i--) {
            if (is_recent_command(GetMenuItemID(file, i))) {
                DeleteMenu(file, i, MF_BYPOSITION);
                at = i;
            }
        }
        if (at < 0)
            continue;
        if (recentFiles.paths.empty())
            InsertMenuA(file, at, MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File");
        // With at 7 and three paths the entries take positions 7, 8 and 9 and push the later items
        // down. The id carries the index, which WM_COMMAND gets back by subtracting
        // ID_FILE_MRU_FILE1.
        for (size_t i = 0; i < recentFiles.paths.size(); i++) {
            std::string text = katro_recent_item(i, recentFiles.paths[i], folder);
            InsertMenuA(file, at + static_cast<int>(i), MF_BYPOSITION | MF_STRING,
                        ID_FILE_MRU_FILE1 + static_cast<UINT>(i), text.c_str());
        }
    }
    DrawMenuBar(katro_frame);
}

static void load_recent_files()
{
    std::vector<std::string> values;
    // Keys count from 1, File1 onwards. A missing key is passed on as an empty string, so Load
    // gets KATRO_RECENT_MOST values whatever the profile holds.
    for (size_t i = 1; i <= KATRO_RECENT_MOST; i++) {
        char value[1024] = "";
        std::string key = "File" + std::to_string(i);
        GetPrivateProfileStringA(RECENT_SECTION, key.c_str(), "", value, sizeof value, KATRO_PROFILE);
        values.push_back(value);
    }
    recentFiles.Load(values);
    show_recent_files();
}

static void save_recent_files()
{
    for (size_t i = 0; i < KATRO_RECENT_MOST; i++) {
        std::string key = "File" + std::to_string(i + 1);
        // A null value deletes the key. With two paths File1 and File2 are written and any later
        // keys removed, so a list that got shorter leaves no old entries behind.
        const char *value = i < recentFiles.paths.size() ? recentFiles.paths[i].c_str() : nullptr;
        WritePrivateProfileStringA(RECENT_SECTION, key.c_str(), value, KATRO_PROFILE);
    }
    show_recent_files();
}

void katro_recent_add(const std::string &path)
{
    recentFiles.Add(path);
    save_recent_files();
}

// A recent file that no longer opens leaves the list.
static void open_recent_file(size_t index)
{
    if (index >= recentFiles.paths.size())
        return;
    // A copy, because a reference into the list would not survive a change to the list while the
    // file is being opened.
    std::string path = recentFiles.paths[index];
    if (!katro_open_document_file(path)) {
        recentFiles.Remove(index);
        save_recent_files();
    }
}

// Null when no document window is open; the WM_COMMAND case tests for that before sending a
// command on.
static HWND active_view()
{
    return reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDIGETACTIVE, 0, 0));
}

HWND katro_mdi_client()
{
    return mdiClient;
}

static LRESULT CALLBACK frame_proc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // Needs menuDocument loaded already. The MDI client numbers its child windows from
        // ID_FIRST_CHILD and DefFrameProcA acts on those ids, so no command of the menus may lie
        // among them.
        CLIENTCREATESTRUCT ccs = {GetSubMenu(menuDocument, 4), ID_FIRST_CHILD};
        mdiClient = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                    WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0, 0, 0,
                                    frame, reinterpret_cast<HMENU>(ID_MDI_CLIENT), katro_instance, &ccs);
        // The -1 makes CreateWindowExA fail, and WinMain then ends with 1.
        if (!mdiClient || !create_bars(frame))
            return -1;
        return 0;
    }
    case WM_SIZE:
        // Returns without DefFrameProcA, which would stretch the MDI client over the whole frame
        // and under the bars.
        katro_layout_frame();
        return 0;
    case WM_TIMER:
        show_key_indicators();
        return 0;
    case WM_MENUSELECT: {
        UINT id = LOWORD(wParam), flags = HIWORD(wParam);
        char text[256] = "";
        // Flags 0xFFFF with no menu handle mean the menu was closed. For a popup the low word is a
        // position and not a command id, so no string is looked up for it.
        if (flags == 0xFFFF && !lParam)
            show_idle_message();
        else if (!(flags & MF_POPUP) && LoadStringA(katro_instance, id, text, sizeof text))
            set_status_text(text);
        else
            set_status_text("");
        break;
    }
    case WM_CLOSE:
        if (katro_busy())  // a conversion runs on the documents
            return 0;
        break;
    case WM_COMMAND:
        // a command of the frame ends the print preview first
        katro_end_preview();
        if (is_recent_command(LOWORD(wParam))) {
            open_recent_file(LOWORD(wParam) - ID_FILE_MRU_FILE1);
            return 0;
        }
        switch (LOWORD(wParam)) {
        case ID_FILE_NEW:
            katro_new_document();
            return 0;
        case ID_FILE_OPEN:
            katro_open_document();
            return 0;
        case ID_APP_ABOUT:
            DialogBoxA(katro_instance, MAKEINTRESOURCEA(IDD_ABOUTBOX), frame, about_proc);
            return 0;
        case ID_APP_EXIT:
            // Goes through WM_CLOSE so that Exit is held back by katro_busy just as the close box
            // is.
            PostMessageA(frame, WM_CLOSE, 0, 0);
            return 0;
        case ID_FILE_PRINT_SETUP:
            katro_print_setup();
            return 0;
        case ID_VIEW_TOOLBAR:
            toggle_bar(toolbarShown, ID_VIEW_TOOLBAR);
            return 0;
        case ID_VIEW_STATUS_BAR:
            toggle_bar(statusBarShown, ID_VIEW_STATUS_BAR);
            return 0;
        case ID_WINDOW_CASCADE:
            SendMessageA(mdiClient, WM_MDICASCADE, 0, 0);
            return 0;
        case ID_WINDOW_TILE_HORZ:
            SendMessageA(mdiClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
            return 0;
        case ID_WINDOW_ARRANGE:
            SendMessageA(mdiClient, WM_MDIICONARRANGE, 0, 0);
            return 0;
        case ID_NEXT_PANE:
        case ID_PREV_PANE:
            // A wParam of 0 starts from the active child, and a nonzero last argument goes to the
            // previous one.
            SendMessageA(mdiClient, WM_MDINEXT, 0, LOWORD(wParam) == ID_PREV_PANE);
            return 0;
        default:
            // the document commands go to the active document's window
            if (HWND active = active_view())
                SendMessageA(active, WM_COMMAND, wParam, lParam);
            // Goes on to DefFrameProcA as well, which handles the window list and the system
            // commands of a maximised child.
            break;
        }
        break;
    case WM_DESTROY:
        katro_end_preview();
        KillTimer(frame, 1);
        PostQuitMessage(0);
        return 0;
    default:
        // The number is handed out at run time and so cannot be a case label. A failed
        // registration gives 0, which is also WM_NULL, hence the first test.
        if (printToMetafile && message == printToMetafile)
            return katro_print_to_metafile(active_view(), "KATRO.EMF") ? 1 : 0;
        break;
    }
    return DefFrameProcA(frame, mdiClient, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    katro_instance = instance;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    greyBrush = CreateSolidBrush(RGB(192, 192, 192));
    menuNoDocument = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_MAINFRAME));
    menuDocument = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_KATROTYPE));
    HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_MAINFRAME));

    WNDCLASSA frameClass = {};
    frameClass.lpfnWndProc = frame_proc;
    frameClass.hInstance = instance;
    frameClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDR_MAINFRAME));
    frameClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // A window class takes a system colour in place of a brush as its index plus one.
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    frameClass.lpszClassName = FRAME_CLASS;
    if (!RegisterClassA(&frameClass) || !katro_register_view())
        return 1;
    char title[64] = "KATRO";
    LoadStringA(instance, IDR_MAINFRAME, title, sizeof title);
    katro_frame = CreateWindowExA(0, FRAME_CLASS, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menuNoDocument, instance,
                                  nullptr);
    if (!katro_frame)
        return 1;
    // Needs the frame for DrawMenuBar, and comes before ShowWindow so that the menu first appears
    // with its entries in place.
    load_recent_files();
    ShowWindow(katro_frame, show);
    UpdateWindow(katro_frame);
    katro_new_document();

    MSG msg;
    // GetMessageA gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // The MDI keys such as Ctrl+F4 are tried first, then the program's own. A message that
        // either one takes must not be dispatched again.
        if (!TranslateMDISysAccel(mdiClient, &msg) && !TranslateAcceleratorA(katro_frame, accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Windows destroys only the menu attached to a window along with it, so the one not on the
    // frame has to be released here.
    DestroyMenu(menuDocument);
    DestroyMenu(menuNoDocument);
    DeleteObject(greyBrush);
    return static_cast<int>(msg.wParam);
}
