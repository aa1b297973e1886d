// KATRO's two dialogs on the Win32 API: Directories and Select Library Files. The path
// arithmetic and list rules are in katro/katrodlg.cpp.
#include "katro/katrodlg.h"
#include "katro/katrofile.h"
#include "katro/win32/katrores.h"
#include "katro/win32/katrowin.h"


// Runs two modal dialogs and hands their results back only after OK. Each run function puts
// working copies on its stack and passes their address through DialogBoxParamA; the dialog
// procedure stores it in DWLP_USER at WM_INITDIALOG and reaches its state through it from then on.
// In the library dialog the project's list lives in KatroLibraryList and its box is redrawn from
// that, while drive and dir decide what the folder and file boxes show. Only the box knows what
// the user clicked, so its selection is read back before the list is changed.
static std::string item_text(HWND list, int index, bool combo = false)
{
    LRESULT length = SendMessageA(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0);
    // LB_ERR and CB_ERR are negative, as for an index that is not there; cast to size_t they would
    // ask for a huge string.
    if (length < 0)
        return std::string();
    // The length leaves out the closing null that the control writes, so there is one more byte
    // here and the resize below takes it off.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length));
    return text;
}

// An empty control gives length 0, a buffer of one byte and so an empty string.
static std::string window_text(HWND window)
{
    int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// ---- Directories ----

struct Directories {
    // Points at the working copies in katro_run_directories, which stay alive because the dialog
    // is modal.
    std::string *libraryDir, *sourceDir, *symbol;
};

static INT_PTR CALLBACK directories_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The colour messages are among the few whose answer a dialog procedure returns directly, so
    // the brush goes back as the result itself.
    if (INT_PTR brush = katro_dialog_colour(message, wParam))
        return brush;
    // Null for messages that come before WM_INITDIALOG, such as WM_SETFONT; d may be used only in
    // the cases below.
    Directories *d = reinterpret_cast<Directories *>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        d = reinterpret_cast<Directories *>(lParam);
        SetDlgItemTextA(dialog, IDC_LIBRARY_DIR, d->libraryDir->c_str());
        SetDlgItemTextA(dialog, IDC_SOURCE_DIR, d->sourceDir->c_str());
        SetDlgItemTextA(dialog, IDC_SYMBOL, d->symbol->c_str());
        // Limits what the user can type to 80 characters; a longer text set above is not cut by
        // it.
        for (int id : {IDC_LIBRARY_DIR, IDC_SOURCE_DIR, IDC_SYMBOL})
            SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, 80, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            *d->libraryDir = window_text(GetDlgItem(dialog, IDC_LIBRARY_DIR));
            *d->sourceDir = window_text(GetDlgItem(dialog, IDC_SOURCE_DIR));
            *d->symbol = window_text(GetDlgItem(dialog, IDC_SYMBOL));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

bool katro_run_directories(HWND owner, std::string &libraryDir, std::string &sourceDir, std::string &symbol)
{
    // The dialog writes to these copies, so after Cancel, or when it cannot be created (-1), the
    // caller's strings are as they were.
    std::string library = libraryDir, source = sourceDir, sym = symbol;
    Directories d{&library, &source, &sym};
    if (DialogBoxParamA(katro_instance, MAKEINTRESOURCEA(IDD_DIRECTORIES), owner, directories_proc,
                        reinterpret_cast<LPARAM>(&d)) != IDOK)
        return false;
    libraryDir = library;
    sourceDir = source;
    symbol = sym;
    return true;
}

// ---- Select Library Files ----

struct SelectLibraries {
    // drive and dir are joined without a separator, so dir has to begin and end with a backslash:
    // "C:", "\LIB\" and "*.LIB" make "C:\LIB\*.LIB". The root is a single backslash.
    std::string libraryDir;
    std::string drive, dir, filter = "*.LIB";
    std::vector<std::string> *libraries;
    KatroLibraryList list;
    HWND dialog = nullptr;

    HWND control(int id) const { return GetDlgItem(dialog, id); }

    // Rebuilds the whole box from list and then sets its selection, so a click not yet taken in by
    // readSelection is lost here.
    void showList()
    {
        HWND box = control(IDC_TO_CONVERT);
        SendMessageA(box, LB_RESETCONTENT, 0, 0);
        for (const std::string &path : list.items)
            SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
        SendMessageA(box, LB_SETCURSEL, list.selection, 0);
    }
    // With nothing selected LB_GETCURSEL gives LB_ERR, which is -1, the value init uses for an
    // empty list. The box's index serves as the index into list.items, so both must keep the same
    // order.
    void readSelection() { list.selection = static_cast<int>(SendMessageA(control(IDC_TO_CONVERT), LB_GETCURSEL, 0, 0)); }

    void ShowPath() { SetWindowTextA(control(IDC_PATH), katro_show_path(drive, dir).c_str()); }
    void FillFileList()
    {
        std::string pattern = drive + dir + filter;
        SendMessageA(control(IDC_LIBRARY_FILES), LB_RESETCONTENT, 0, 0);
        SendMessageA(control(IDC_LIBRARY_FILES), LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>(pattern.c_str()));
    }
    void FillDirectoryList()
    {
        std::string pattern = drive + dir + "*.*";
        HWND box = control(IDC_DIRECTORIES);
        SendMessageA(box, LB_RESETCONTENT, 0, 0);
        // DDL_EXCLUSIVE keeps ordinary files out, which DDL_DIRECTORY alone would list too. The
        // entries come in the system's bracketed form, so they are read out, passed through
        // katro_directory_item and put back as plain strings.
        SendMessageA(box, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>(pattern.c_str()));
        int count = static_cast<int>(SendMessageA(box, LB_GETCOUNT, 0, 0));
        std::vector<std::string> items;
        for (int i = 0; i < count; i++)
            items.push_back(katro_directory_item(item_text(box, i)));
        // the root lists no "..": Wine's listing may, so drop it there
        SendMessageA(box, LB_RESETCONTENT, 0, 0);
        for (const std::string &item : items)
            if (!(item == ".." && dir == "\\") && item != ".")
                SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    void selectCurrentDrive()
    {
        // Compares the first character only, and exactly, so the entries must have the letter in
        // the same case as drive, which init puts in upper case. An empty drive selects nothing.
        HWND combo = control(IDC_DRIVES);
        int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; i++)
            if (!drive.empty() && item_text(combo, i, true).compare(0, 1, drive, 0, 1) == 0)
                SendMessageA(combo, CB_SETCURSEL, i, 0);
    }
    void init()
    {
        char current[MAX_PATH] = "";
        GetCurrentDirectoryA(sizeof current, current);
        // "C:\WORK" gives "C:"; a network folder starting with two backslashes has no colon in
        // second place and falls back to "C:".
        std::string currentDrive = current[0] && current[1] == ':' ? std::string(current, 2) : "C:";
        katro_split_dir(libraryDir, currentDrive, drive, dir);
        drive = katro_upper(drive);
        HWND combo = control(IDC_DRIVES);
        char pattern[] = "*";
        // Lists drives alone. In "[-c-]" the letter is at index 2, hence the size check below, and
        // the texts are collected before the reset that throws them away.
        SendMessageA(combo, CB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>(pattern));
        int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        std::vector<std::string> drives;
        for (int i = 0; i < count; i++) {
            std::string listed = item_text(combo, i, true);  // "[-c-]"
            if (listed.size() >= 3)
                drives.push_back(katro_drive_item(listed[2]));
        }
        SendMessageA(combo, CB_RESETCONTENT, 0, 0);
        for (const std::string &item : drives)
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        selectCurrentDrive();
        FillDirectoryList();
        FillFileList();
        ShowPath();
        // Starts from the caller's libraries with the last one selected: three items give 2, none
        // gives -1.
        list.items = *libraries;
        list.selection = list.items.empty() ? -1 : static_cast<int>(list.items.size()) - 1;
        showList();
        EnableWindow(control(IDC_DELETE), FALSE);
    }
    // Works on the file box's current selection, which is why OnAddAll sets it first. The
    // selection of the project box is read before the add so that showList does not bring back an
    // older one.
    void AddSelectedFile()
    {
        int at = static_cast<int>(SendMessageA(control(IDC_LIBRARY_FILES), LB_GETCURSEL, 0, 0));
        if (at < 0)
            return;
        std::string name = item_text(control(IDC_LIBRARY_FILES), at);
        name = katro_upper(name);
        readSelection();
        if (!list.add(drive + dir + name))
            katro_message_box("Library file already exists in project.", KatroIcon::Exclamation);
        showList();
        EnableWindow(control(IDC_DELETE), TRUE);
    }
    void OnAdd()
    {
        HWND files = control(IDC_LIBRARY_FILES);
        int at = static_cast<int>(SendMessageA(files, LB_GETCURSEL, 0, 0));
        if (at < 0)
            katro_message_box("Please select a file from the File Names: list.", KatroIcon::Exclamation);
        else
            AddSelectedFile();
        // Moves on to the next file, so that pressing Add again takes the one after; with nothing
        // selected it picks the first.
        SendMessageA(files, LB_SETCURSEL, at < 0 ? 0 : at + 1, 0);
    }
    // Each file goes through AddSelectedFile, so each one already in the project brings up its own
    // message box.
    void OnAddAll()
    {
        HWND files = control(IDC_LIBRARY_FILES);
        int count = static_cast<int>(SendMessageA(files, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; i++) {
            SendMessageA(files, LB_SETCURSEL, i, 0);
            AddSelectedFile();
        }
    }
    // Reads the selection itself because a double click comes here without passing through
    // OnDelete.
    void RemoveSelectedLibrary()
    {
        readSelection();
        list.removeSelected();
        showList();
        if (list.items.empty())
            EnableWindow(control(IDC_DELETE), FALSE);
    }
    void OnDelete()
    {
        readSelection();
        if (list.selection < 0)
            katro_message_box("Please select a file from the File in database: list.", KatroIcon::Exclamation);
        else
            RemoveSelectedLibrary();
    }
    // The item's text is read before the lists are refilled, and dir changes first because the
    // three calls after it all build on it.
    void OnDblclkDirectories()
    {
        HWND box = control(IDC_DIRECTORIES);
        int at = static_cast<int>(SendMessageA(box, LB_GETCURSEL, 0, 0));
        if (at < 0)
            return;
        dir = katro_change_dir(dir, item_text(box, at));
        ShowPath();
        FillDirectoryList();
        FillFileList();
    }
    void OnSelchangeDrive()
    {
        katro_message_box("The drive drop-down list is not implemented.", KatroIcon::Stop);
        selectCurrentDrive();
    }
};

static INT_PTR CALLBACK select_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (INT_PTR brush = katro_dialog_colour(message, wParam))
        return brush;
    SelectLibraries *s = reinterpret_cast<SelectLibraries *>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        s = reinterpret_cast<SelectLibraries *>(lParam);
        // Must come before init, since control() finds each control through this handle.
        s->dialog = dialog;
        s->init();
        return TRUE;
    case WM_COMMAND: {
        // A list box reports other events under the same id, so the notification code has to match
        // too. IDOK and IDCANCEL are taken without it, as Enter and Esc also send them.
        int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDOK) {
            s->libraries->assign(s->list.items.begin(), s->list.items.end());
            EndDialog(dialog, IDOK);
        } else if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        } else if (id == IDC_ADD && code == BN_CLICKED) {
            s->OnAdd();
        } else if (id == IDC_DELETE && code == BN_CLICKED) {
            s->OnDelete();
        } else if (id == IDC_ADD_ALL && code == BN_CLICKED) {
            s->OnAddAll();
        } else if (id == IDC_DIRECTORIES && code == LBN_DBLCLK) {
            s->OnDblclkDirectories();
        } else if (id == IDC_LIBRARY_FILES && code == LBN_DBLCLK) {
            s->AddSelectedFile();
        } else if (id == IDC_TO_CONVERT && code == LBN_DBLCLK) {
            s->RemoveSelectedLibrary();
        } else if (id == IDC_DRIVES && code == CBN_SELCHANGE) {
            s->OnSelchangeDrive();
        } else {
            return FALSE;
        }
        return TRUE;
    }
    }
    return FALSE;
}

bool katro_run_select_libraries(HWND owner, const std::string &libraryDir, std::vector<std::string> &libraries)
{
    SelectLibraries s;
    s.libraryDir = libraryDir;
    // The dialog replaces this copy on OK, and libraries takes it over only then.
    std::vector<std::string> chosen = libraries;
    s.libraries = &chosen;
    if (DialogBoxParamA(katro_instance, MAKEINTRESOURCEA(IDD_SELECT_LIBRARIES), owner, select_proc,
                        reinterpret_cast<LPARAM>(&s)) != IDOK)
        return false;
    libraries = chosen;
    return true;
}
