// What the parts of the Windows shell share: the window handles, the start-up values and the
// routines one part calls in another.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>

class IdleHost;
struct ShellServices;

extern HINSTANCE appInstance;
extern HWND mainWindow;
extern HWND mdiClient;
extern HWND errorsWindow;     // "Errors and Status"
extern HWND outputWindow;     // "Output"
extern HWND simStatusWindow;  // "Simulation Status"
extern HWND memPane;          // the version pane
extern HMENU mainMenu;
extern HMENU windowMenu;
extern HACCEL accelerators;
extern int paneReady;
extern int notWin32s;
extern double dialogScale;
extern std::string deckPath;
extern IdleHost &idleHost;

// ---- frame (winframe.cpp) ----
int BLD_RegisterMessages();
int BLD_RegisterClasses(HINSTANCE instance);
HWND BLD_CreateMainWindow(HINSTANCE instance);
int BLD_LoadAccelerators();
int BLD_TranslateMessage(MSG *msg);
void CloseMainWindow();

// The popup at position; for -2 the second-to-last popup there is, and for a position that holds
// no popup the last one. Null when the menu has none.
HMENU FindWindowMenuPopup(HMENU menu, int position);
// The Measurements windows open; a removed one leaves an empty slot.
void MeasWinRegistryOpen();
void MeasWinInstallHooks(ShellServices &services);  // their slots of the shell services
void MeasWinUpdateAll();  // every inquiry of every Measurements window read again
void MeasWinRegister(HWND window);
void MeasWinUnregister(HWND window);
HWND *MeasWinSlot(int i);  // null past the last slot

// ---- main windows (winchild.cpp) ----
ATOM BLD_RegisterSimStatClass(HINSTANCE instance);
ATOM BLD_RegisterMemPaneClass(HINSTANCE instance);
ATOM BLD_RegisterMdiChildClass(HINSTANCE instance);
HWND BLD_CreateSimStatWindow();
HWND BLD_CreateMemPane();
HWND BLD_CreateMdiChild();
int LayoutWindows();
void AutoSizeWindows(int startup);
// After the frame moved or changed size: the version pane along the client's bottom, and the
// other children, once laid out, keeping their shares of the area above it.
void FitMainWindows();
// Moves a tool window about to show to where it covers least of the frame's caption and menu,
// the text windows and the other tool windows in view: Simulation Control to its first place,
// the others into the frame's client below its menu. Nothing while the frame is not in view.
void PlaceToolWindow(HWND window, bool control);
int AppendEditText(const char *text, HWND window);
void MemPaneDrawBanner(HDC dc, const RECT &client);
// The main menu's edit commands (undo, cut, copy, paste, select all) on an edit control; false
// for another command.
bool EditMenuCommand(HWND edit, WPARAM command);

// ---- start-up and run state (winmain.cpp, winhooks.cpp) ----
// Puts the Windows program's routines in the shell services' table; first thing at start.
void WinInstallServices();
// "/na", "/xa" or a sibling's batch-and-exit request: the program leaves after its batch run
bool ExitsAfterBatch();
// The shell services' command processor: cmd.exe (or %COMSPEC%) without a window.
int WinRunCommand(const char *command);
void ShowErrorLine(const char *text, int alert);
// The pointer; for a null one a box says so and the process ends with status 1.
void *CheckAlloc(void *pointer);
bool PumpMessages();
void BusyCursorOn();
void BusyCursorOff();
// Runs the shutdown steps once; later calls do nothing.
void RunShutdown();
// An operating-system exception met on another thread is reported and shut down for here, on
// the main thread: every pump checks, and the frame takes the message that wakes it.
void WinMainExceptionCheck();
constexpr UINT EXCEPTION_SHUTDOWN_MESSAGE = WM_APP + 1;

// ---- billboard mapping (winbillboard.cpp) ----
// 0 on success; -1 without a billboard. *refused is set when another simulator holds it.
int BillboardOpen(bool *refused);
void BillboardClose();

// A program file by name: as given when it holds a path, else from the preference directory,
// then the program's directory.
FILE *OpenProgramFile(const char *name, const char *mode);
