// The builder run time on Win32 and the main menu's preference, printing, About and clipboard
// commands built on it.
#pragma once
#include <windows.h>

#include "shell/bldlogic.h"

// ---- builder run time (winbld.cpp) ----
enum BldAlign { BLD_ALIGN_TOP = 1, BLD_ALIGN_BOTTOM, BLD_ALIGN_LEFT, BLD_ALIGN_RIGHT,
                BLD_ALIGN_FOCUS, BLD_ALIGN_MODAL, BLD_ALIGN_MODELESS };
enum BldHelpContext { BLD_HELP_ABOUT = 20002, BLD_HELP_MAIN = 20003, BLD_HELP_TEXT = 20004,
                      BLD_HELP_STIM_PICKER = 20006, BLD_HELP_SIM_CONTROL = 20007,
                      BLD_HELP_COMMAND = 20008, BLD_HELP_MEAS_SELECTION = 20009,
                      BLD_HELP_WFM_SCALING = 20011, BLD_HELP_MEASUREMENTS = 20012,
                      BLD_HELP_SIM_STATUS = 20013, BLD_HELP_SCRIPT_HELP = 20016,
                      BLD_HELP_MEM_PANE = 20017, BLD_HELP_STIMULUS = 20018,
                      BLD_HELP_PRINTING = 20020, BLD_HELP_CLIPBOARD = 20022 };
enum BldStringId { BLD_ERR_RUN = 4000, BLD_ERR_DIALOG, BLD_ERR_MENU, BLD_ERR_ICON,
                   BLD_ERR_BITMAP, BLD_ERR_WINDOW };

int BLD_StringMessageBox(HWND window, UINT id, const char *name, UINT type);
int BLD_ErrorMessage(HWND window, UINT id, const char *name, UINT type);
int BLD_BlitBitmap(HDC dc, const char *bitmap, int x, int y, int width, int height, DWORD rop,
                   int stretch);
// The window's caption and task icons, both sizes, from an icon resource; 0 (with the builder's
// "Cannot load icon " box) when it is missing.
int BLD_SetWindowIcon(HWND window, const char *icon);
// Hands a dialog procedure's message to the window hook first; true when the hook handled it,
// with the dialog's result in *result.
bool BLD_DialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int align,
                    int helpContext, INT_PTR *result);

int BLD_DrawItem(HWND window, const DRAWITEMSTRUCT *item);
void BLD_DrawBitmapItem(const DRAWITEMSTRUCT *item, const char *bitmap, int stretch);
void BLD_Draw3DButton(const DRAWITEMSTRUCT *item, const char *picture, int stretch);
void BLD_DrawPictureButton(const DRAWITEMSTRUCT *item, const char *normal, const char *focus,
                           const char *selected, const char *greyed, int stretch);
void BLD_Draw3DFrame(HDC dc, int x, int y, int width, int height, int pressed);

void BLD_GetScrollProps(HWND window, int *x, int *y);
void BLD_SetScrollProps(HWND window, int x, int y);
void BLD_RemoveScrollProps(HWND window);
void BLD_DoScroll(HWND window, UINT message, int code, int thumb, int lineY, int lineX, int pageY,
                  int pageX, int marginX, int marginY, int invalidate);
void BLD_ScrollWindow(HWND window, UINT message, int code, int thumb, int lineY, int lineX,
                      int pageY, int pageX, int marginX, int marginY, int invalidate);

void BLD_LayoutAlignedChildren(HWND window, UINT message, WPARAM sizeType, int width, int height,
                               int inside);
void BLD_FocusAlignedChild(HWND window);
void BLD_RefocusAligned(HWND window);

int BLD_SetCtlFont(HWND dialog, int id, int height, int width, int escapement, int orientation,
                   int weight, BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                   BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                   const char *face);
void BLD_FreeCtlFont(HWND dialog, int id);
void BLD_SetBrushProp(HWND window, COLORREF colour);
void BLD_DeleteBrushProp(HWND window);
HBRUSH BLD_GetBrushProp(HWND window);
void BLD_SelectBrushProp(HWND window, HDC dc);

// The hook every generated window procedure calls first: answers the toolbar message with the
// alignment and runs the help and colour handling. Nonzero when the message was handled.
int BLD_WindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int align,
                   int helpContext, LRESULT *result, int isDialog);
int BLD_HelpAndColorFunc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int helpContext,
                         LRESULT *result, int isDialog);
HBRUSH BLD_CtlColor(HWND control, HDC dc);
int BLD_EnterHelpMode(const MSG *msg);
int BLD_HelpKeyDown(int shifted);
// 0 when the help file is missing: a box names the file.
int BLD_WinHelp(HWND window, UINT command, ULONG_PTR data);
LRESULT BLD_DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT BLD_DefProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void EnableDlgItem(HWND dialog, int id);
void GreyDlgItem(HWND dialog, int id);
int IsDlgItemEnabled(HWND dialog, int id);

// ---- preferences (winprefs.cpp) ----
int LoadPreferences();
int BLD_SavePrefsMainUDCFunc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int ApplyPreferences();
int ApplyWindowPlacement(const char *name);
int ApplyWindowPosition(const char *name);
const char *PrefSchematicName();
const char *PrefViewerName();
// The windows of the rows Simulation Control and Stimulus; null while they do not exist.
extern HWND prefControlWindow;
extern HWND prefStimWindow;

// ---- printing (winprint.cpp) ----
int BLD_PrintMainUDCFunc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int BLD_PageSetupMainUDCFunc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PrintInitDlg(HWND owner);
int PrintTextWindow(HWND window);
int PrintSimStatus();
// Prints the window (a text window, else the Simulation Status tiles) into an enhanced metafile
// instead of a printer; 1 when written.
int PrintToMetafile(HWND window, const char *path);
extern UINT printToMetafileMessage;  // "BLDPrintToMetafile"

// ---- About box, help menu and clipboard viewer (winabout.cpp) ----
INT_PTR ShowAboutBox(HWND owner, const char *dialogTemplate);
void AboutToggleMore(HWND dialog);
int BLD_AboutMainUDCFunc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int BLD_HelpContentsMainUDCFunc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int BLD_HelpOnHelpMainUDCFunc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND ShowClipboardViewer(HWND owner, const char *dialogTemplate);
int BLD_ClipboardMainUDCFunc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The message filter's step for the viewer: 1 when IsDialogMessage took the message.
int ClipViewerDialogMessage(MSG *msg);

// ---- the main frame's hooks (winmenucmd.cpp) ----
// The File, Edit, Options and Help commands of this file set; 0 for other ids.
int BLD_MainMenuCommand(UINT id, WPARAM wParam, LPARAM lParam);
// First in the frame's and the main children's window procedures; nonzero when handled.
int BLD_MainFrameHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
int BLD_ChildHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
