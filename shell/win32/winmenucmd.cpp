// The main frame's share of the builder run time: the menu commands of printing, the clipboard
// viewer, preferences and help, the frame's help and colour hook, and the print into a metafile
// that a machine without a printer is tested with.
#include "shell/win32/winbld.h"
#include "shell/win32/winres.h"
#include "shell/win32/winshell.h"

int BLD_MainMenuCommand(UINT id, WPARAM wParam, LPARAM lParam)
{
    HWND w = mainWindow;
    switch (id) {
    case IDM_PRINT: return BLD_PrintMainUDCFunc(w, WM_COMMAND, wParam, lParam);
    case IDM_PAGE_SETUP: return BLD_PageSetupMainUDCFunc(w, WM_COMMAND, wParam, lParam);
    case IDM_SHOW_CLIPBOARD: return BLD_ClipboardMainUDCFunc(w, WM_COMMAND, wParam, lParam);
    case IDM_SAVE_PREFS:
        BLD_SavePrefsMainUDCFunc(w, WM_COMMAND, wParam, lParam);
        return 1;
    case IDM_HELP_CONTENTS: return BLD_HelpContentsMainUDCFunc(w, WM_COMMAND, wParam, lParam);
    case IDM_HELP_ON_HELP: return BLD_HelpOnHelpMainUDCFunc(w, WM_COMMAND, wParam, lParam);
    case IDM_ABOUT: return BLD_AboutMainUDCFunc(w, WM_COMMAND, wParam, lParam);
    default: return 0;
    }
}

int BLD_MainFrameHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    if (message == printToMetafileMessage) {
        // wParam: the window to print, 0 for the active child; the file goes to the folder
        HWND target = reinterpret_cast<HWND>(wParam);
        if (!target && mdiClient)
            target = reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDIGETACTIVE, 0, 0));
        *result = PrintToMetafile(target, "vxprint.emf");
        return 1;
    }
    return BLD_WindowHook(window, message, wParam, lParam, 0, BLD_HELP_MAIN, result, 0);
}

int BLD_ChildHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    int context = window == simStatusWindow ? BLD_HELP_SIM_STATUS : window == memPane ? BLD_HELP_MEM_PANE : BLD_HELP_TEXT;
    return BLD_WindowHook(window, message, wParam, lParam, 0, context, result, 0);
}
