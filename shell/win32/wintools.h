// The Measurements, Control Vector and Stimulus windows, their selection dialog and the
// Stimulus Picker (winmeas.cpp, winstim.cpp); what they decide is in shell/measstim.*.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

extern HWND stimPickerWindow;

// ---- Measurements (winmeas.cpp) ----
HWND MeasWinCreate();
void MeasWinParseSelection(HWND window, const char *line);
void MeasWinFitSize(HWND window, bool grow);
void MeasWinQueryParams(HWND window);
void MeasWinQueryVectors(HWND window);
// The selection dialog, modal, for Measurements windows or for a Control Vector window.
void SelMeasForMeasurements(HWND parent);
void SelMeasForExpressions(HWND parent);
// Presses Simulation Control's Start when the checked analysis is not the one started last.
int SimCtrlStartIfChanged();

// ---- Control Vector and Stimulus windows (winstim.cpp) ----
HWND ExprWinCreate(HWND parent);
void StimWinWriteAlter(HWND window, const char *selection);
void ExprWinFitLines(HWND window, int lines);
HWND StimWinCreate(HWND parent);
// The Stimulus or Control Vector window a message is for (its own or one of its controls'), so
// that the message filter gives it the dialog keys: Enter and Escape close it.
HWND StimWinOfMessage(const MSG *msg);
void StimWinFill(HWND window, const char *part, const char *parameterLine);
void SelStimOpen(HWND parent, const char *templateName);

// ---- shared by the dialogs of both files (winmeas.cpp) ----
std::string DialogItemText(HWND window, int id);
std::string ListItemText(HWND list, LRESULT index);
void CannotCreateDialog(const char *templateName);
HFONT CourierFont(int height);  // kept for the program's life, one per height
// The keyboard of a picker's find field: Tab cycles the lists, the arrows move the active
// list's choice with wrap-around, the space key picks, typing finds by prefix.
struct ListPicker {
    const int *lists;
    int count;
    int active = 0;          // the list id the keys act on, 0 none
    int pickList = 0;        // the list whose space key picks
    void (*chosen)(HWND dialog, int list) = nullptr;  // a list's choice moved
    void (*pick)(HWND dialog) = nullptr;
};
void PickerAttach(HWND dialog, ListPicker *picker, int findId);
void PickerDrawFrame(HWND dialog, ListPicker *picker);
void PickerFindChanged(HWND dialog, ListPicker *picker, int findId);
// A list's rows filled from the circuit queries.
void FillListFromQuery(HWND list, int mode, const char *text);
