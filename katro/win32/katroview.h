// The document windows: each MDI child holds one KATRO document and shows its progress table.
#pragma once
#include <windows.h>

#include <string>

bool katro_register_view();
void katro_new_document();
// File > Open: asks for the file, then opens it.
void katro_open_document();
// Opens the document file in a new window; false, after a message, when it cannot.
bool katro_open_document_file(const std::string &path);
// Whether a document is converting: the windows may not close meanwhile.
bool katro_busy();

// The view's drawing (its progress table) on dc, from dc's origin in the view's units, laid
// out as the text measures on `measure` (dc itself, or a context of the view's units).
void katro_draw_view(HWND view, HDC dc, HDC measure);
// The document's title, as its window shows it.
std::string katro_view_title(HWND view);
// The position after a scroll message to the window's bar, over an area of `extent` (steps as
// katro_scroll_position takes them); false for a message that does not scroll.
bool katro_scrolled(HWND window, int bar, WPARAM wParam, int extent, int &position);

// Provided by the frame: the menu for "a document is open" or not, the MDI client, the layout
// of the frame's client area, the recent-file list, and the status bar's message pane.
void katro_document_menu(bool open);
HWND katro_mdi_client();
void katro_layout_frame();
void katro_recent_add(const std::string &path);
void katro_status_text(const char *text);  // nullptr: the idle message

// Provided by the printing: Print, Print Preview and Print Setup, and the print into a metafile.
void katro_print_view(HWND view);
void katro_print_preview(HWND view);
void katro_print_setup();
bool katro_print_to_metafile(HWND view, const char *path);
// The preview window while one is open, else nullptr; ending it, and whether it shows the view.
HWND katro_preview_window();
void katro_end_preview();
bool katro_previewing(HWND view);
