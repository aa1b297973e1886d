// Simulation Control and its small windows (winsimctrl.cpp).
#pragma once
#include <windows.h>

struct ShellServices;
struct SimCtrlButtons;

extern HWND simCtrlWindow;
extern HWND commandWindow;

void SimCtrlCreate(HWND parent);  // or focuses the window
void SimCtrlInstallHooks(ShellServices &services);  // its slots of the shell services
void SimCtrlNoteJob(int letter);  // a job of the radio's analysis begins: it is kept and checked
void SimCtrlRestoreRadio();       // the radio checked before the job, checked again
void SimCtrlBuildScriptMenu();
int SimCtrlCheckedAnalysis();     // the checked radio's id, or 0
void SimCtrlCheckRadio(int id);
void SimCtrlCheckAnalysisName(const char *plotTypeName);
void SimCtrlSyncPlotCombo();
int SimCtrlPersistence();
void SimCtrlSetPersistence(int n);
void SimCtrlPressAbortButton();
void SimCtrlSetButtons(const SimCtrlButtons &buttons);
void SimCtrlInsertText(const char *text);
// Runs the lines of an edit control through the command loop, then "Analysis Complete".
void SimCtrlRunScript(HWND window, int editId);
void ScriptHelpForCommand(HWND owner, int row);
void ShowScriptHelp(HWND owner, const char *templateName);
void CmdWinOpen(HWND parent, const char *templateName);
// A double click in the Simulation Status window at (x, y); the view's origin.
void WfmScaleOpen(HWND parent, int x, int y, int originX, int originY);
