// Plays the user of katro.exe under Wine: starts it in a folder, runs Convert through the
// Directories and Select Library Files dialogs over a small library and database, closes the
// field-error message, checks the files the conversion wrote, asks the driver script for
// screenshots along the way, closes the document and the program. Prints each failure; 0 when
// all went well.
//   katroprobe katro.exe folder      (folder: a short Windows path such as K:\)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int failures = 0;
std::string folder;  // ends in a backslash
DWORD pid = 0;

void check(bool ok, const std::string &what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what.c_str());
        std::fflush(stdout);
        failures++;
    }
}

std::string read_file(const std::string &path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

void write_file(const std::string &path, const std::string &text)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    CloseHandle(file);
}

std::string crlf(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

std::string text_of(HWND window)
{
    char text[1024] = "";
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

struct Find {
    const char *cls;
    std::string caption;
    HWND found;
};

BOOL CALLBACK find_top(HWND window, LPARAM lParam)
{
    Find *f = reinterpret_cast<Find *>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (owner == pid && !std::strcmp(cls, f->cls) && IsWindowVisible(window) &&
        (f->caption.empty() || text_of(window) == f->caption)) {
        f->found = window;
        return FALSE;
    }
    return TRUE;
}

// Waits up to ten seconds for a visible top-level window of the program.
HWND wait_window(const char *cls, const std::string &caption)
{
    for (int i = 0; i < 200; i++) {
        Find f{cls, caption, nullptr};
        EnumWindows(find_top, reinterpret_cast<LPARAM>(&f));
        if (f.found)
            return f.found;
        Sleep(50);
    }
    check(false, std::string("no window ") + cls + " \"" + caption + "\"");
    return nullptr;
}

BOOL CALLBACK collect_statics(HWND child, LPARAM lParam)
{
    char cls[64] = "";
    GetClassNameA(child, cls, sizeof cls);
    if (!_stricmp(cls, "Static"))
        *reinterpret_cast<std::string *>(lParam) += text_of(child);
    return TRUE;
}

// Closes the message box of that text; false when none came.
bool close_message(const std::string &expected)
{
    HWND box = wait_window("#32770", "KATRO");
    if (!box)
        return false;
    std::string text;
    EnumChildWindows(box, collect_statics, reinterpret_cast<LPARAM>(&text));
    check(text == expected, "message \"" + text + "\", expected \"" + expected + "\"");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return true;
}

void click(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Wide messages: Wine passes another process's list-box text only in its own wide form.
std::vector<std::string> list_items(HWND list)
{
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        wchar_t text[512] = L"";
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        char narrow[512] = "";
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
        items.push_back(narrow);
    }
    return items;
}

// Asks the driver script for a screenshot and waits for it (at most 20 s).
void screenshot(const char *name)
{
    Sleep(700);  // the last paints
    std::string request = folder + "shot-" + name;
    write_file(request + ".req", "");
    for (int i = 0; i < 200 && GetFileAttributesA((request + ".ok").c_str()) == INVALID_FILE_ATTRIBUTES; i++)
        Sleep(100);
}

BOOL CALLBACK find_child(HWND window, LPARAM lParam)
{
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (!std::strcmp(cls, "KatroView")) {
        *reinterpret_cast<HWND *>(lParam) = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::printf("usage: katroprobe katro.exe folder\n");
        return 2;
    }
    std::string program = argv[1];
    folder = argv[2];
    if (folder.back() != '\\')
        folder += '\\';
    CreateDirectoryA((folder + "PR").c_str(), nullptr);
    CreateDirectoryA((folder + "SN").c_str(), nullptr);
    write_file(folder + "PR\\LIB1.LIB",
               crlf({"***** head", "* my library", ".MODEL Q2N2222 NPN (IS=1E-14)", "*****", "*SYM=RES",
                     ".SUBCKT res 1 2", "R1 1 2 1k", ".ENDS", "*****", ".model Dx d"}));
    write_file(folder + "SN\\DBASE.SRC", crlf({"p1;Q2N2222;npn;x;y", "p2;RES;res;x;y", "bad;ONLY;three"}));

    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION info = {};
    std::string line = "\"" + program + "\"";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    if (!CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                        &info)) {
        std::printf("FAILED: cannot start %s\n", program.c_str());
        return 1;
    }
    pid = info.dwProcessId;
    WaitForInputIdle(info.hProcess, 10000);

    HWND frame = wait_window("KatroFrame", "");
    if (frame) {
        check(text_of(frame) == "KATRO - Katro1", "frame caption \"" + text_of(frame) + "\"");
        HWND view = nullptr;
        EnumChildWindows(frame, find_child, reinterpret_cast<LPARAM>(&view));
        check(view && text_of(view) == "Katro1", "the new document's window");
        ShowWindow(frame, SW_MAXIMIZE);
        screenshot("start");

        PostMessageA(frame, WM_COMMAND, 32778, 0);  // DataBase > Convert
        HWND dirs = wait_window("#32770", "Directories");
        if (dirs) {
            check(text_of(GetDlgItem(dirs, 101)) == "D:\\VOLTX4L\\PR", "library directory offered");
            check(text_of(GetDlgItem(dirs, 102)) == "D:\\VOLTX4L\\SN", "source directory offered");
            check(SendDlgItemMessageA(dirs, 101, EM_GETLIMITTEXT, 0, 0) == 80, "edits take 80 characters");
            check(!IsWindowVisible(GetDlgItem(dirs, 103)), "the symbols field is hidden");
            SendDlgItemMessageA(dirs, 101, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((folder + "PR").c_str()));
            SendDlgItemMessageA(dirs, 102, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((folder + "SN").c_str()));
            screenshot("directories");
            click(dirs, IDOK);
        }
        HWND select = wait_window("#32770", "Select Library Files");
        if (select) {
            std::string shown = text_of(GetDlgItem(select, 114));
            check(shown == folder + "PR", "current path \"" + shown + "\"");
            std::vector<std::string> files = list_items(GetDlgItem(select, 108));
            check(files.size() == 1 && !_stricmp(files[0].c_str(), "LIB1.LIB"), "the library files listed");
            check(!IsWindowEnabled(GetDlgItem(select, 113)), "Delete starts inactive");
            click(select, 112);  // Add All
            std::vector<std::string> chosen;
            for (int i = 0; i < 100 && chosen.empty(); i++, Sleep(50))
                chosen = list_items(GetDlgItem(select, 109));
            check(chosen == std::vector<std::string>{folder + "PR\\LIB1.LIB"},
                  "libraries to convert: " + (chosen.empty() ? std::string("none") : chosen[0]));
            check(IsWindowEnabled(GetDlgItem(select, 113)) != 0, "Delete active after adding");
            screenshot("select");
            click(select, IDOK);
        }
        close_message("The Database file has field errors. See DBase.Err for a list of errors.");

        std::string converted =
            crlf({"**********", "*SRC=p1;Q2N2222;npn;x;y", "* my library", ".MODEL Q2N2222 NPN (IS=1E-14)",
                  "**********", "*SRC=p2;RES;res;x;y", "*SYM=RES", ".SUBCKT res 1 2", "R1 1 2 1k", ".ENDS",
                  "**********", ".model Dx d", "**********"});
        std::string library;
        for (int i = 0; i < 200 && (library = read_file(folder + "PR\\LIB1.LIB")) != converted; i++)
            Sleep(50);
        check(library == converted, "the converted library:\n" + library);
        for (int i = 0; i < 100 && read_file(folder + "DEADBEAT.LST") == "<missing>"; i++)
            Sleep(50);
        check(read_file(folder + "DEADBEAT.LST") == crlf({folder + "PR\\LIB1.LIB", "DX"}),
              "DEADBEAT.LST:\n" + read_file(folder + "DEADBEAT.LST"));
        check(read_file(folder + "DBASE.ERR") ==
                  crlf({"The following entries had incorrect formats:", "bad;ONLY;three"}),
              "DBASE.ERR:\n" + read_file(folder + "DBASE.ERR"));
        screenshot("converted");

        // Convert again by its accelerator, cancelled in the Directories dialog: nothing is
        // read or written
        SetForegroundWindow(frame);
        Sleep(300);
        INPUT keys[4] = {};
        for (INPUT &key : keys)
            key.type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[3].ki.wVk = VK_CONTROL;
        keys[1].ki.wVk = keys[2].ki.wVk = 'D';
        keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(4, keys, sizeof(INPUT));
        if (HWND again = wait_window("#32770", "Directories")) {
            click(again, IDCANCEL);
            for (int i = 0; i < 100 && IsWindow(again); i++)
                Sleep(50);
            check(!IsWindow(again), "Cancel closes the Directories dialog");
        } else {
            check(false, "Ctrl+D runs Convert");
        }
        check(read_file(folder + "DBASE.ERR") ==
                  crlf({"The following entries had incorrect formats:", "bad;ONLY;three"}),
              "DBASE.ERR after a cancelled Convert");

        PostMessageA(frame, WM_COMMAND, 57664, 0);  // Help > About
        if (HWND about = wait_window("#32770", "About KATRO")) {
            std::string text;
            EnumChildWindows(about, collect_statics, reinterpret_cast<LPARAM>(&text));
            check(text.find("KATRO Version 1.0") != std::string::npos, "About box text \"" + text + "\"");
            click(about, IDOK);
        }

        // closing the last document leaves the frame with its own title
        PostMessageA(frame, WM_COMMAND, 57602, 0);
        for (int i = 0; i < 100 && text_of(frame) != "KATRO"; i++)
            Sleep(50);
        check(text_of(frame) == "KATRO", "caption after Close \"" + text_of(frame) + "\"");
        PostMessageA(frame, WM_CLOSE, 0, 0);
    }
    DWORD code = 99;
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
        check(false, "the program did not end");
        TerminateProcess(info.hProcess, 99);
    }
    GetExitCodeProcess(info.hProcess, &code);
    check(code == 0, "exit status " + std::to_string(code));
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    std::printf("%d failures\n", failures);
    return failures ? 1 : 0;
}
