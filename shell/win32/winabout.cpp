// The About box with its "&More" picture view, the Help menu's WinHelp calls, and the modeless
// clipboard viewer in the clipboard-viewer chain.
#include "shell/win32/winbld.h"
#include "shell/win32/winshell.h"

#include <cstring>

namespace {

// Runs two dialogs, a modal picture box and a modeless clipboard viewer, and passes help commands
// on to BLD_WinHelp. Both dialog procedures offer messages to BLD_DialogHook and go on only when
// it declines; the modal one answers some colour messages first. The view state, the viewer
// window, its chain neighbour and its font are file-wide, so they outlast a single dialog call and
// must be reset as dialogs open or close. The viewer joins the clipboard chain on WM_INITDIALOG
// and has to leave it on WM_DESTROY.
enum AboutItem { ABOUT_MORE = 100, ABOUT_LOGO, ABOUT_NAME, ABOUT_VERSION, ABOUT_ADDRESS,
                 ABOUT_NOTICE };
constexpr int CLIP_EDIT = 100;

int aboutState = 1;  // 1 the normal view, 2 the picture view
// Non-null only while the viewer exists; it keeps ShowClipboardViewer to one window and tells
// ClipViewerDialogMessage whether there is a dialog to serve.
HWND clipViewer = nullptr;
// The window after ours in the chain, null at its end; clipboard messages must be passed on to it.
HWND nextViewer = nullptr;
HFONT clipFont = nullptr;

void show_items(HWND dialog, const int *ids, int count, bool shown)
{
    for (int i = 0; i < count; i++)
        ShowWindow(GetDlgItem(dialog, ids[i]), shown ? SW_SHOW : SW_HIDE);
}

void about_init(HWND dialog)
{
    // The brushes are kept as window properties, so the colour messages can fetch them without
    // creating new ones; about_destroy deletes them.
    BLD_SetBrushProp(dialog, RGB(255, 255, 255));
    BLD_SetBrushProp(GetDlgItem(dialog, ABOUT_NAME), RGB(255, 255, 255));
    BLD_SetBrushProp(GetDlgItem(dialog, ABOUT_VERSION), RGB(255, 255, 255));
    BLD_SetCtlFont(dialog, ABOUT_VERSION, -19, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                   VARIABLE_PITCH | FF_ROMAN, "Times New Roman");
    BLD_SetCtlFont(dialog, ABOUT_NAME, -31, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET,
                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                   VARIABLE_PITCH | FF_ROMAN, "Times New Roman");
    SetDlgItemTextA(dialog, ABOUT_VERSION, "Version\n4f3.6");
    ShowWindow(GetDlgItem(dialog, ABOUT_ADDRESS), SW_HIDE);
    // The variable survives the dialog: a box closed in the picture view leaves 2 here, and the
    // next one must start from 1.
    aboutState = 1;
}

void about_destroy(HWND dialog)
{
    // A parent gets WM_DESTROY before its children are destroyed, so GetDlgItem still finds the
    // controls whose fonts and brushes are freed here.
    BLD_FreeCtlFont(dialog, ABOUT_VERSION);
    BLD_FreeCtlFont(dialog, ABOUT_NAME);
    BLD_DeleteBrushProp(GetDlgItem(dialog, ABOUT_NAME));
    BLD_DeleteBrushProp(GetDlgItem(dialog, ABOUT_VERSION));
    BLD_DeleteBrushProp(dialog);
}

INT_PTR about_draw(HWND dialog, const DRAWITEMSTRUCT *item)
{
    const char *bitmap = item->CtlID == ABOUT_LOGO      ? "KORVALIS"
                         : item->CtlID == ABOUT_NAME    ? "VOLTX4"
                         : item->CtlID == ABOUT_ADDRESS ? "ADDRESS"
                                                        : nullptr;
    if (!bitmap)
        return BLD_DrawItem(dialog, item);
    // Focus and selection changes need no repaint, as the picture looks the same in those states;
    // the item still counts as handled.
    if (item->itemAction & ODA_DRAWENTIRE)
        BLD_DrawBitmapItem(item, bitmap, 1);
    return TRUE;
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Answered ahead of BLD_DialogHook, which would return its grey brush for statics and the
    // dialog, so the white brushes would not show.
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, ABOUT_VERSION) ||
            reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, ABOUT_NAME)) {
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<INT_PTR>(BLD_GetBrushProp(reinterpret_cast<HWND>(lParam)));
        }
        break;
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(BLD_GetBrushProp(dialog));
    default:
        break;
    }
    INT_PTR result = 0;
    if (BLD_DialogHook(dialog, message, wParam, lParam, BLD_ALIGN_MODAL, BLD_HELP_ABOUT, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        about_init(dialog);
        return TRUE;
    case WM_DRAWITEM:
        return about_draw(dialog, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: case IDCANCEL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        case ABOUT_MORE: AboutToggleMore(dialog); return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY:
        about_destroy(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

void clip_show_text(HWND dialog)
{
    // Opening fails while another window holds the clipboard; the edit control then keeps its
    // earlier text.
    if (!OpenClipboard(dialog))
        return;
    HANDLE data = GetClipboardData(CF_TEXT);
    const char *text = data ? static_cast<const char *>(GlobalLock(data)) : nullptr;
    SetDlgItemTextA(dialog, CLIP_EDIT, text ? text : "");
    // The handle belongs to the clipboard, so it is unlocked but not freed, and this happens
    // before the clipboard is closed.
    if (text)
        GlobalUnlock(data);
    CloseClipboard();
}

void clip_init(HWND dialog)
{
    clipViewer = dialog;
    nextViewer = SetClipboardViewer(dialog);
    clipFont = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                           "Courier New");
    SendDlgItemMessageA(dialog, CLIP_EDIT, WM_SETFONT, reinterpret_cast<WPARAM>(clipFont), FALSE);
    clip_show_text(dialog);
}

INT_PTR CALLBACK ClipViewerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (BLD_DialogHook(dialog, message, wParam, lParam, BLD_ALIGN_MODELESS, BLD_HELP_CLIPBOARD, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        clip_init(dialog);
        return TRUE;
    // The text is fetched on painting: WM_DRAWCLIPBOARD only invalidates the dialog, and the paint
    // that follows rereads the clipboard.
    case WM_PAINT:
        clip_show_text(dialog);
        return FALSE;  // the dialog paints itself
    case WM_DRAWCLIPBOARD: {
        static const UINT formats[] = {CF_TEXT};
        // The call gives 0 for an empty clipboard and -1 when it holds no text, so in both cases
        // no repaint is requested here.
        if (GetPriorityClipboardFormat(const_cast<UINT *>(formats), 1) == static_cast<int>(CF_TEXT))
            InvalidateRect(dialog, nullptr, TRUE);
        if (nextViewer)
            SendMessageA(nextViewer, message, wParam, lParam);
        return TRUE;
    }
    case WM_CHANGECBCHAIN:
        // wParam is the window leaving the chain and lParam its successor. If our neighbour
        // leaves, we link to the successor; otherwise the message goes on until it reaches the
        // window concerned.
        if (reinterpret_cast<HWND>(wParam) == nextViewer)
            nextViewer = reinterpret_cast<HWND>(lParam);
        else if (nextViewer)
            SendMessageA(nextViewer, message, wParam, lParam);
        return TRUE;
    case WM_WINDOWPOSCHANGED: {
        RECT client;
        GetClientRect(dialog, &client);
        MoveWindow(GetDlgItem(dialog, CLIP_EDIT), 0, 0, client.right, client.bottom, TRUE);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // A modeless dialog is ended with DestroyWindow; EndDialog is for modal ones.
            DestroyWindow(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        // nextViewer is still needed for this call, so it is cleared only afterwards. Clearing
        // clipViewer lets the next ShowClipboardViewer create a new window.
        ChangeClipboardChain(dialog, nextViewer);
        nextViewer = nullptr;
        clipViewer = nullptr;
        // The edit control must drop the font before the font is deleted.
        SendDlgItemMessageA(dialog, CLIP_EDIT, WM_SETFONT, 0, FALSE);
        if (clipFont)
            DeleteObject(clipFont);
        clipFont = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

INT_PTR ShowAboutBox(HWND owner, const char *dialogTemplate)
{
    const char *name = dialogTemplate ? dialogTemplate : "ABOUT";
    INT_PTR result = DialogBoxParamA(appInstance, name, owner, AboutDlgProc, 0);
    // -1 means the dialog could not be created; otherwise the result is the IDOK or IDCANCEL
    // passed to EndDialog.
    if (result == -1)
        BLD_ErrorMessage(owner, BLD_ERR_DIALOG, name, MB_OK | MB_ICONHAND);
    return result;
}

void AboutToggleMore(HWND dialog)
{
    static const int normal[] = {ABOUT_LOGO, ABOUT_NAME, ABOUT_VERSION, ABOUT_NOTICE};
    // From state 1 the four normal items are hidden, the address picture is shown and the state
    // becomes 2; the next call reverses all three. The button itself is in neither set and stays
    // visible.
    bool toPictures = aboutState == 1;
    show_items(dialog, normal, 4, !toPictures);
    ShowWindow(GetDlgItem(dialog, ABOUT_ADDRESS), toPictures ? SW_SHOW : SW_HIDE);
    aboutState = toPictures ? 2 : 1;
}

int BLD_AboutMainUDCFunc(HWND window, UINT, WPARAM, LPARAM)
{
    ShowAboutBox(window, nullptr);
    return 1;
}

int BLD_HelpContentsMainUDCFunc(HWND window, UINT, WPARAM, LPARAM)
{
    BLD_WinHelp(window, HELP_CONTENTS, 0);
    return 1;
}

int BLD_HelpOnHelpMainUDCFunc(HWND window, UINT, WPARAM, LPARAM)
{
    BLD_WinHelp(window, HELP_HELPONHELP, 0);
    return 1;
}

HWND ShowClipboardViewer(HWND owner, const char *dialogTemplate)
{
    if (clipViewer) {
        SetFocus(clipViewer);
        return clipViewer;
    }
    const char *name = dialogTemplate ? dialogTemplate : "CLIPVIEWER";
    HWND viewer = CreateDialogParamA(appInstance, name, owner, ClipViewerDlgProc, 0);
    if (!viewer) {
        BLD_ErrorMessage(owner, BLD_ERR_DIALOG, name, MB_OK | MB_ICONHAND);
        return nullptr;
    }
    ShowWindow(viewer, SW_SHOW);
    return viewer;
}

int BLD_ClipboardMainUDCFunc(HWND window, UINT, WPARAM, LPARAM)
{
    ShowClipboardViewer(window, nullptr);
    return 1;
}

int ClipViewerDialogMessage(MSG *msg)
{
    // 1 means the dialog has already processed the message, so the message loop must not translate
    // or dispatch it again.
    return clipViewer && IsDialogMessageA(clipViewer, msg) ? 1 : 0;
}
