// The document windows: each MDI child holds one KATRO document and shows its progress table.
#pragma once
#include <windows.h>

bool katro_register_view();
void katro_new_document();
void katro_open_document();

// Provided by the frame: the menu for "a document is open" or not, and the MDI client.
void katro_document_menu(bool open);
HWND katro_mdi_client();
