// What KATRO's window files share: the dialogs, the grey dialog colours and the message box.
#pragma once
#include "katro/katroui.h"

#include <windows.h>

#include <string>
#include <vector>

extern HINSTANCE katro_instance;
extern HWND katro_frame;
// The program's profile, in the Windows folder: the folders and the recently used files.
extern const char *const KATRO_PROFILE;

// Answers WM_CTLCOLOR* in a dialog with the grey background and black text; 0 for the others.
INT_PTR katro_dialog_colour(UINT message, WPARAM wParam);

void katro_message_box(const std::string &text, KatroIcon icon);

bool katro_run_directories(HWND owner, std::string &libraryDir, std::string &sourceDir, std::string &symbol);
bool katro_run_select_libraries(HWND owner, const std::string &libraryDir, std::vector<std::string> &libraries);
