// Plays the user of katro.exe under Wine in a folder, asking the driver script for screenshots
// along the way; prints each failure and gives 0 when all went well.
//   katroprobe convert katro.exe folder   Convert through the Directories and Select Library
//                                         Files dialogs over a small library and database
//   katroprobe frame katro.exe folder     the frame's commands: the print into a metafile,
//                                         Print and Print Setup without a printer, the preview,
//                                         the bar toggles, the Window commands and F6, and the
//                                         recent-file list over three starts
// (folder: a short Windows path such as K:\)
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/win32/boxscan.h"
#include "tests/win32/emfread.h"
#include "tests/win32/remotecall.h"

namespace {

// Drives a running program from outside with window messages and keystrokes, and compares what its
// windows, menus and files then show with expected values. main sets program and folder and picks
// a scenario, which brackets its steps with Katro::start and Katro::finish. check counts a
// mismatch and lets the run go on, so one run can report several. Posted commands return at once,
// so the steps after them poll for a result or sleep before reading. Screenshots and the menu dump
// are exchanged through files in folder.
int failures = 0;
std::string program;
std::string folder;  // ends in a backslash
// Process id of the program started last. find_top skips the windows of other processes, so a
// start must set this before the first wait_window.
DWORD pid = 0;

// In row order. The trailing blanks count, because check_printed_table compares whole strings.
const char *const LABELS[] = {"Database source file entries  ", "Libraries to convert  ", "# of libraries left  ",
                              "# of Models  ", "# of Subckts  ", "Total", "# of Deadbeats  "};

// Flushed at once, so that the failure is in the log even if a later step hangs.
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
    // Sharing for writing lets the open succeed while the program still has the file open, if it
    // shares the file too; the polling loops read files at such moments.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    // A failed open for whatever reason gives this mark, which differs from the "" of an empty
    // file.
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, so both tests are needed to end the
    // loop.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

void write_file(const std::string &path, const std::string &text)
{
    // CREATE_ALWAYS empties an existing file and also creates one for an empty text, which is all
    // that screenshot needs.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    CloseHandle(file);
}

bool exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The last line gets its line end too: {"a", "b"} gives "a\r\nb\r\n". The results are compared
// byte for byte, so this matters.
std::string crlf(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

// Where the scenario is, in the log, for a run that hangs.
void step(const char *what)
{
    std::printf("-- %s\n", what);
    std::fflush(stdout);
}

// A message to a window of the program, which must answer within ten seconds (a window that is
// gone answers 0).
LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR answer = 0;
    // SendMessageTimeout may fail without setting an error; clearing it first keeps an older
    // ERROR_TIMEOUT from being taken for this call's.
    SetLastError(0);
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &answer)) {
        // Only a timeout counts as a failure. A window that closed meanwhile fails with another
        // error, which the polling loops must be able to meet.
        check(GetLastError() != ERROR_TIMEOUT, "no answer to message " + std::to_string(message));
        // Callers cannot tell this 0 from a real answer of 0.
        return 0;
    }
    return static_cast<LRESULT>(answer);
}

std::string text_of(HWND window)
{
    // The system copies WM_GETTEXT's buffer between processes, so a local one will do. Texts are
    // cut at 1023 characters, and a window that does not answer gives "".
    char text[1024] = "";
    send(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// Carries a search through the LPARAM of EnumWindows: cls and caption go in, found comes out. An
// empty caption matches any.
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
    // The caption is tested last because text_of sends a message and may wait up to ten seconds;
    // the tests before it keep that to windows of the program with the right class.
    if (owner == pid && !std::strcmp(cls, f->cls) && IsWindowVisible(window) &&
        (f->caption.empty() || text_of(window) == f->caption)) {
        f->found = window;
        // FALSE ends the enumeration, so the first match wins.
        return FALSE;
    }
    return TRUE;
}

// Waits up to ten seconds for a visible top-level window of the program.
HWND wait_window(const char *cls, const std::string &caption)
{
    // 200 tries 50 ms apart make the ten seconds; slow answers to text_of add to that.
    for (int i = 0; i < 200; i++) {
        Find f{cls, caption, nullptr};
        EnumWindows(find_top, reinterpret_cast<LPARAM>(&f));
        if (f.found)
            return f.found;
        Sleep(50);
    }
    // The failure is counted here, so callers need only skip the steps that depend on the window.
    check(false, std::string("no window ") + cls + " \"" + caption + "\"");
    return nullptr;
}

// Closes the message box of that caption and gives its text; "<none>" when none came.
std::string close_box(const std::string &caption)
{
    HWND box = wait_window("#32770", caption);
    if (!box)
        return "<none>";
    // Gathered before the box is told to close, as its child windows go with it.
    std::string text;
    EnumChildWindows(box, collect_text, reinterpret_cast<LPARAM>(&text));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    // Waits up to five seconds for the box to go, so that a following search for the same caption
    // does not find this one again. check_no_printer closes two boxes named "Print" in a row.
    for (int i = 0; i < 100 && IsWindow(box); i++)
        Sleep(50);
    return text;
}

void close_message(const std::string &expected)
{
    std::string text = close_box("KATRO");
    check(text == expected, "message \"" + text + "\", expected \"" + expected + "\"");
}

void click(HWND window, int id)
{
    // Posts the notification that a pressed button sends to its dialog. The call returns even when
    // the handler opens another dialog, and the button's own enabled state plays no part, so
    // callers check that separately.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// Wide messages: Wine passes another process's list-box text only in its own wide form.
std::vector<std::string> list_items(HWND list)
{
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        wchar_t text[512] = L"";
        // LB_GETTEXT takes no buffer size, so an item must fit in 511 characters and the
        // terminator.
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        char narrow[512] = "";
        // The length -1 converts the terminating null as well, so narrow ends where the text does.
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
    // The request is an empty file shot-name.req, and the answer is shot-name.ok. Nothing here
    // deletes the answer, so each name is used once in a scenario; a leftover would end the wait
    // at once. Giving up after the 20 seconds counts no failure.
    write_file(request + ".req", "");
    for (int i = 0; i < 200 && !exists(request + ".ok"); i++)
        Sleep(100);
}

// Keys as typed: each virtual key with true for down, false for up.
void keys(HWND frame, std::initializer_list<std::pair<WORD, bool>> strokes)
{
    // SendInput feeds whichever window has the focus, so the frame must come to the front first
    // and get time to do so.
    SetForegroundWindow(frame);
    Sleep(300);
    std::vector<INPUT> input;
    for (const auto &stroke : strokes) {
        INPUT key = {};
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = stroke.first;
        key.ki.dwFlags = stroke.second ? 0 : KEYEVENTF_KEYUP;
        input.push_back(key);
    }
    // One call for all the strokes keeps other input from getting in between. The caller must list
    // a release for each key pressed, or a modifier stays down for the steps that follow.
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
    Sleep(300);
}

// Tests at once and then every 50 ms, for about five seconds. Running out of time counts no
// failure by itself; callers pass the result to check.
bool wait_until(bool (*done)(HWND), HWND window)
{
    for (int i = 0; i < 100; i++, Sleep(50))
        if (done(window))
            return true;
    return false;
}

// The program, started in the folder, with its frame.
struct Katro {
    // Holds the process and thread handles from start until finish closes them, so finish belongs
    // once after a successful start.
    PROCESS_INFORMATION info = {};
    HWND frame = nullptr, client = nullptr;

    bool start()
    {
        step("starting the program");
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        std::string line = "\"" + program + "\"";
        // CreateProcess takes a non-const command line, so the text goes into a writable,
        // terminated buffer. The quotes around it keep a path with blanks together as one
        // argument.
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        // folder becomes the program's current directory; the scenarios look there for
        // DEADBEAT.LST and DBASE.ERR.
        if (!CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                            &info)) {
            check(false, "cannot start " + program);
            return false;
        }
        // Must be set before wait_window, whose search matches windows by this id.
        pid = info.dwProcessId;
        WaitForInputIdle(info.hProcess, 10000);
        // Any caption will do, since the title changes with the active document.
        frame = wait_window("KatroFrame", "");
        client = frame ? GetDlgItem(frame, 0xE900) : nullptr;
        // The asynchronous call does not wait for the program's thread to handle it.
        if (frame)
            ShowWindowAsync(frame, SW_MAXIMIZE);
        return frame != nullptr;
    }
    // Closes the frame; the exit status must be 0.
    void finish()
    {
        if (frame)
            PostMessageA(frame, WM_CLOSE, 0, 0);
        // Starts at a value other than 0, so that a failed query of the exit status cannot pass as
        // success.
        DWORD code = 99;
        if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
            check(false, "the program did not end");
            // A program ended this way has a nonzero status, so the check below counts a second
            // failure.
            TerminateProcess(info.hProcess, 99);
        }
        GetExitCodeProcess(info.hProcess, &code);
        check(code == 0, "exit status " + std::to_string(code));
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    // Null when no document window is active or the client does not answer.
    HWND active() const { return reinterpret_cast<HWND>(send(client, WM_MDIGETACTIVE, 0, 0)); }
};

// Gathers the windows of class KatroView and goes on to the end by returning TRUE.
BOOL CALLBACK collect_views(HWND window, LPARAM lParam)
{
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (!std::strcmp(cls, "KatroView"))
        reinterpret_cast<std::vector<HWND> *>(lParam)->push_back(window);
    return TRUE;
}

std::vector<HWND> views_of(HWND frame)
{
    std::vector<HWND> views;
    // EnumChildWindows also goes down into the children's children, so views inside the MDI client
    // are found from the frame. The order is that of the enumeration, not a promise of the order
    // of creation.
    EnumChildWindows(frame, collect_views, reinterpret_cast<LPARAM>(&views));
    return views;
}

// ---- the menu bar, as the hook reads it inside the program ----

struct MenuItem {
    // Keeps the & of the caption, as recent_of compares it with "&File".
    std::string popup;
    // 0 for a separator. An item that opens a submenu has 4294967295, the unsigned form of the -1
    // that GetMenuItemID gives for it.
    unsigned id;
    // flags is "", "G", "C" or "GC", so an empty string means active and unchecked.
    std::string flags, text;
};

std::vector<MenuItem> menu_of(const Katro &k)
{
    step("reading the menu");
    std::string path = folder + "KATROMENU.TXT";
    // An old dump must go first, or a failed call would leave the previous menu to be read as the
    // present one.
    DeleteFileA(path.c_str());
    // The size counts the terminating null, because KatroMenuDump uses its argument as a C string.
    DWORD done = call_in_process(k.info.hProcess, "katrohook.dll", "KatroMenuDump", path.c_str(), path.size() + 1);
    check(done == 1, "the menu could be read");
    std::vector<MenuItem> items;
    std::istringstream lines(read_file(path));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        MenuItem item;
        std::string id;
        std::getline(fields, item.popup, '|');
        std::getline(fields, id, '|');
        std::getline(fields, item.flags, '|');
        // Read to the end of the line without a separator, so a | within the item's text is kept.
        std::getline(fields, item.text);
        // stoul throws on an empty string. That case arises when the dump is absent: read_file
        // then gives "<missing>", which parses as one item with that popup name and no id.
        item.id = static_cast<unsigned>(std::stoul(id.empty() ? "0" : id));
        items.push_back(item);
    }
    return items;
}

// Gives the first match, or null. The pointer leads into items, so it holds only while that vector
// lives unchanged.
const MenuItem *item_of(const std::vector<MenuItem> &items, unsigned id)
{
    for (const MenuItem &item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

std::string flags_of(const std::vector<MenuItem> &items, unsigned id)
{
    const MenuItem *item = item_of(items, id);
    // An absent item gets a mark of its own, since "" would read as an active one. The result is a
    // copy, so a temporary list can be passed, as check_bar does.
    return item ? item->flags : "<missing>";
}

// The File menu's recent-file entries ("Recent File" when there are none).
std::string recent_of(const std::vector<MenuItem> &items)
{
    std::string texts;
    // The ids 57616 to 57619 are four places in the list. Two entries give "&1 SECOND.KAT, &2
    // FIRST.KAT", and the grayed placeholder gives "Recent File (G)".
    for (const MenuItem &item : items)
        if (item.popup == "&File" && item.id >= 57616 && item.id <= 57619)
            texts += (texts.empty() ? "" : ", ") + item.text + (item.flags.empty() ? "" : " (" + item.flags + ")");
    return texts;
}

void check_recent(const Katro &k, const std::string &expected, const char *when)
{
    // Reads the menu afresh on each call, so it must follow the action whose effect is to be seen.
    std::string got = recent_of(menu_of(k));
    check(got == expected, std::string("recent files ") + when + ": \"" + got + "\", expected \"" + expected + "\"");
}

// ---- the printed table ----

// The metafile's texts hold the labels in their rows and the counters beside them, one column
// to the right of the widest label.
void check_printed_table(const std::string &path, const std::vector<std::string> &counters)
{
    std::vector<EmfText> texts;
    // Empty texts are dropped, so that the positions below count real texts alone; a blank status
    // row would otherwise shift them.
    for (const EmfText &t : metafile_text_records(path))
        if (!t.text.empty())
            texts.push_back(t);
    size_t labels = sizeof LABELS / sizeof LABELS[0];
    // Seven labels and seven counters need at least 14 texts. Extra ones are allowed, as a status
    // text may be printed as well.
    bool shape = texts.size() >= labels + counters.size();
    check(shape, "the print holds the labels and the counters (" + std::to_string(texts.size()) + " texts)");
    if (!shape)
        return;
    // Labels are counted from the front and counters from the back, so what lies between is
    // ignored. With a status text there are 15 texts and first is 8; without one there are 14 and
    // first is 7.
    size_t first = texts.size() - counters.size();
    for (size_t i = 0; i < labels; i++)
        check(texts[i].text == LABELS[i] && texts[i].x == 0, "printed label " + std::to_string(i) + " \"" +
                                                                 texts[i].text + "\" at " + std::to_string(texts[i].x));
    for (size_t i = 0; i < counters.size(); i++) {
        const EmfText &c = texts[first + i];
        check(c.text == counters[i], "printed counter " + std::to_string(i) + " \"" + c.text + "\", expected \"" +
                                         counters[i] + "\"");
        // A counter must share its label's y and the first counter's x. The lower bound of 100
        // rejects a column that sits on top of the labels at x 0.
        check(c.y == texts[i].y && c.x == texts[first].x && c.x > 100,
              "counter " + std::to_string(i) + " at " + std::to_string(c.x) + "," + std::to_string(c.y) +
                  " beside its label at " + std::to_string(texts[i].y));
        // Rows must go strictly downwards; the first has none before it to compare with.
        check(i == 0 || texts[i].y > texts[i - 1].y, "row " + std::to_string(i) + " below the one before");
    }
}

bool print_to_metafile(const Katro &k, const char *bitmap)
{
    // Registering the same name gives the same message number in each process of the session, so
    // the program can know the message by it.
    const UINT message = RegisterWindowMessageA("KatroPrintToMetafile");
    // Without this, a print that fails would leave the metafile of an earlier one to be checked.
    DeleteFileA((folder + "KATRO.EMF").c_str());
    bool done = send(k.frame, message, 0, 0) == 1;
    check(done, "the print into a metafile succeeds");
    metafile_to_bitmap(folder + "KATRO.EMF", folder + bitmap);
    return done;
}

// ---- DataBase > Convert ----

int scenario_convert()
{
    CreateDirectoryA((folder + "PR").c_str(), nullptr);
    CreateDirectoryA((folder + "SN").c_str(), nullptr);
    // Three parts with different fates: Q2N2222 and res have database entries, Dx has none. The
    // run should therefore count 1 model, 1 subcircuit, 2 in total and 1 deadbeat. The lower-case
    // res against RES also shows that letter case does not matter for a match.
    write_file(folder + "PR\\LIB1.LIB",
               crlf({"***** head", "* my library", ".MODEL Q2N2222 NPN (IS=1E-14)", "*****", "*SYM=RES",
                     ".SUBCKT res 1 2", "R1 1 2 1k", ".ENDS", "*****", ".model Dx d"}));
    // Two entries of five fields and one of three. The short one must bring the field-error
    // message and appear in DBASE.ERR.
    write_file(folder + "SN\\DBASE.SRC", crlf({"p1;Q2N2222;npn;x;y", "p2;RES;res;x;y", "bad;ONLY;three"}));

    Katro k;
    if (!k.start())
        return failures;
    HWND frame = k.frame;
    check(text_of(frame) == "KATRO - Katro1", "frame caption \"" + text_of(frame) + "\"");
    std::vector<HWND> views = views_of(frame);
    check(views.size() == 1 && text_of(views[0]) == "Katro1", "the new document's window");
    screenshot("start");

    step("converting");
    // Posted and not sent, because Convert opens dialogs that the steps below must answer; a sent
    // message would wait for it to end.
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
        // The case of the listed name is left open, so the comparison ignores it.
        check(files.size() == 1 && !_stricmp(files[0].c_str(), "LIB1.LIB"), "the library files listed");
        check(!IsWindowEnabled(GetDlgItem(select, 113)), "Delete starts inactive");
        click(select, 112);  // Add All
        std::vector<std::string> chosen;
        // Add All was only posted, so the list is read until it has an entry, for about five
        // seconds.
        for (int i = 0; i < 100 && chosen.empty(); i++, Sleep(50))
            chosen = list_items(GetDlgItem(select, 109));
        check(chosen == std::vector<std::string>{folder + "PR\\LIB1.LIB"},
              "libraries to convert: " + (chosen.empty() ? std::string("none") : chosen[0]));
        check(IsWindowEnabled(GetDlgItem(select, 113)) != 0, "Delete active after adding");
        screenshot("select");
        click(select, IDOK);
    }
    // while the conversion waits on its message, neither the frame nor the document closes
    if (wait_window("#32770", "KATRO")) {
        PostMessageA(frame, WM_COMMAND, 57602, 0);  // File > Close
        PostMessageA(frame, WM_CLOSE, 0, 0);
        // Gives the two close requests time to take effect, if they do, before the box is
        // answered. The check that the frame and one view are still there comes after the
        // conversion.
        Sleep(500);
    }
    close_message("The Database file has field errors. See DBase.Err for a list of errors.");

    // Each part that matched gets a *SRC= line with its database entry, Dx stays without one, the
    // separators become ten stars, and the "***** head" line is gone. The comment and *SYM lines
    // stay with their parts.
    std::string converted =
        crlf({"**********", "*SRC=p1;Q2N2222;npn;x;y", "* my library", ".MODEL Q2N2222 NPN (IS=1E-14)", "**********",
              "*SRC=p2;RES;res;x;y", "*SYM=RES", ".SUBCKT res 1 2", "R1 1 2 1k", ".ENDS", "**********",
              ".model Dx d", "**********"});
    std::string library;
    // The library exists from the start, so the wait is for its content and not for the file. The
    // last text read stays in library for the check and its message.
    for (int i = 0; i < 200 && (library = read_file(folder + "PR\\LIB1.LIB")) != converted; i++)
        Sleep(50);
    check(library == converted, "the converted library:\n" + library);
    // Here the file's appearance is the signal, as the run has to create it.
    for (int i = 0; i < 100 && read_file(folder + "DEADBEAT.LST") == "<missing>"; i++)
        Sleep(50);
    check(read_file(folder + "DEADBEAT.LST") == crlf({folder + "PR\\LIB1.LIB", "DX"}),
          "DEADBEAT.LST:\n" + read_file(folder + "DEADBEAT.LST"));
    check(read_file(folder + "DBASE.ERR") == crlf({"The following entries had incorrect formats:", "bad;ONLY;three"}),
          "DBASE.ERR:\n" + read_file(folder + "DBASE.ERR"));
    check(IsWindow(frame) && views_of(frame).size() == 1, "the frame and the document stayed through the run");
    screenshot("converted");
    // entries left, libraries, left, models, subcircuits, total, deadbeats
    if (print_to_metafile(k, "print.bmp"))
        check_printed_table(folder + "KATRO.EMF", {"1", "1", "0", "1", "1", "2", "1"});

    // Convert again by its accelerator, from the document's folders, cancelled in the
    // Directories dialog: nothing is read or written
    keys(frame, {{VK_CONTROL, true}, {'D', true}, {'D', false}, {VK_CONTROL, false}});
    if (HWND again = wait_window("#32770", "Directories")) {
        check(text_of(GetDlgItem(again, 101)) == folder + "PR", "the document's library folder offered");
        check(text_of(GetDlgItem(again, 102)) == folder + "SN", "the document's source folder offered");
        click(again, IDCANCEL);
        // The box is given five seconds to close, since Cancel was only posted.
        for (int i = 0; i < 100 && IsWindow(again); i++)
            Sleep(50);
        check(!IsWindow(again), "Cancel closes the Directories dialog");
    } else {
        check(false, "Ctrl+D runs Convert");
    }
    check(read_file(folder + "DBASE.ERR") == crlf({"The following entries had incorrect formats:", "bad;ONLY;three"}),
          "DBASE.ERR after a cancelled Convert");

    PostMessageA(frame, WM_COMMAND, 57664, 0);  // Help > About
    if (HWND about = wait_window("#32770", "About KATRO")) {
        std::string text;
        EnumChildWindows(about, collect_text, reinterpret_cast<LPARAM>(&text));
        check(text.find("KATRO Version 1.0") != std::string::npos, "About box text \"" + text + "\"");
        click(about, IDOK);
    }

    // closing the last document leaves the frame with its own title
    PostMessageA(frame, WM_COMMAND, 57602, 0);
    // The document closes some time after the posted command, so the caption is polled until the
    // document's name is gone from it.
    for (int i = 0; i < 100 && text_of(frame) != "KATRO"; i++)
        Sleep(50);
    check(text_of(frame) == "KATRO", "caption after Close \"" + text_of(frame) + "\"");
    k.finish();
    return failures;
}

// ---- the frame's commands ----

// The bar is shown and checked in View, with the MDI client beside it, or neither.
void check_bar(const Katro &k, int barId, unsigned command, bool shown)
{
    HWND bar = GetDlgItem(k.frame, barId);
    // Comes from a fresh dump of the menu, so the check mark is the one after the last toggle.
    std::string flags = flags_of(menu_of(k), command);
    RECT barRect = {}, clientRect = {}, frameClient = {};
    GetWindowRect(bar, &barRect);
    GetWindowRect(k.client, &clientRect);
    GetClientRect(k.frame, &frameClient);
    POINT origin = {0, 0};
    // GetWindowRect gives screen coordinates but GetClientRect starts at 0,0, so the frame's
    // origin is needed to compare them.
    ClientToScreen(k.frame, &origin);
    // The MDI client must take up the room of a hidden bar. If the frame's inside starts at y 50
    // and the toolbar ends at y 80, the client's top must be 80 with the toolbar shown and 50
    // without. The status bar is the same at the bottom edge.
    bool beside = barId == 0xE800 ? (clientRect.top == (shown ? barRect.bottom : origin.y))
                                  : (clientRect.bottom == (shown ? barRect.top : origin.y + frameClient.bottom));
    std::string what = std::string(barId == 0xE800 ? "toolbar" : "status bar") + (shown ? " shown" : " hidden");
    check((IsWindowVisible(bar) != 0) == shown, what + ": its window");
    check(flags == (shown ? "C" : ""), what + ": the View item's flags \"" + flags + "\"");
    check(beside, what + ": the MDI client beside it");
}

void check_preview_buttons(HWND preview, const char *when, bool next, bool prev, bool zoomIn, bool zoomOut)
{
    const char *names[] = {"Print", "Next Page", "Prev Page", "Zoom In", "Zoom Out", "Close"};
    const bool expected[] = {true, next, prev, zoomIn, zoomOut, true};
    // The buttons have the ids 1 to 6 in the order of names, hence id - 1 as the index. Print and
    // Close are expected active at each call, and an absent button fails as well.
    for (int id = 1; id <= 6; id++) {
        HWND button = GetDlgItem(preview, id);
        check(button && (IsWindowEnabled(button) != 0) == expected[id - 1],
              std::string("preview ") + when + ": " + names[id - 1] + (expected[id - 1] ? " active" : " inactive"));
    }
}

HWND preview_of(HWND frame)
{
    // Looks among the frame's direct children; null means that no preview is open.
    return FindWindowExA(frame, nullptr, "KatroPreview", nullptr);
}

// A plain function, as wait_until takes a function pointer.
bool preview_gone(HWND frame)
{
    return !preview_of(frame);
}

// File > Print Preview; the preview once it is shown whole.
HWND open_preview(const Katro &k)
{
    PostMessageA(k.frame, WM_COMMAND, 57608, 0);
    for (int i = 0; i < 100; i++, Sleep(50)) {
        HWND preview = preview_of(k.frame);
        // The window can exist before it is ready, so it must also be visible and have its child
        // 100, the page window that check_preview sends scrolling and keys to.
        if (preview && IsWindowVisible(preview) && GetDlgItem(preview, 100)) {
            Sleep(300);
            return preview;
        }
    }
    check(false, "Print Preview opens the preview");
    return nullptr;
}

// Print and Print Setup reach the common dialog, which finds no printer here and says so.
void check_no_printer(const Katro &k)
{
    keys(k.frame, {{VK_CONTROL, true}, {'P', true}, {'P', false}, {VK_CONTROL, false}});
    // The first box must be closed before Print Setup is asked for, as both have the caption
    // "Print".
    std::string print = close_box("Print");
    PostMessageA(k.frame, WM_COMMAND, 57606, 0);  // File > Print Setup
    std::string setup = close_box("Print");
    // Holds only where no printer is installed and the common dialog speaks English.
    for (const std::string *text : {&print, &setup})
        check(text->find("install a printer") != std::string::npos, "the print dialog finds no printer: " + *text);
    Sleep(500);
    send(k.frame, WM_NULL, 0, 0);  // the frame answers after Print and Print Setup
}

void check_window_commands(Katro &k)
{
    // three documents, so that the previous window is not the next one
    PostMessageA(k.frame, WM_COMMAND, 57600, 0);  // File > New
    PostMessageA(k.frame, WM_COMMAND, 57600, 0);
    std::vector<HWND> views;
    // With the document already open, two more make three. The views are read again on each turn,
    // as New was only posted.
    for (int i = 0; i < 100 && (views = views_of(k.frame)).size() < 3; i++)
        Sleep(50);
    check(views.size() == 3, "File > New opens more documents");
    // The steps below index the views and need three for the F6 test, so they are skipped.
    if (views.size() != 3)
        return;
    RECT a, b, both;
    PostMessageA(k.frame, WM_COMMAND, 57650, 0);  // Window > Cascade
    Sleep(500);
    GetWindowRect(views[0], &a);
    GetWindowRect(views[1], &b);
    // Cascaded windows differ in both left and top and still overlap; tiled ones, checked next,
    // must not overlap at all.
    check(a.left != b.left && a.top != b.top && IntersectRect(&both, &a, &b), "Cascade overlaps them, offset");
    PostMessageA(k.frame, WM_COMMAND, 57651, 0);  // Window > Tile
    Sleep(500);
    GetWindowRect(views[0], &a);
    GetWindowRect(views[1], &b);
    check(!IntersectRect(&both, &a, &b), "Tile puts them side by side");

    HWND first = k.active();
    keys(k.frame, {{VK_F6, true}, {VK_F6, false}});
    HWND next = k.active();
    // With three windows, going back must lead to first again. With two, next and previous would
    // be the same window, and a wrong direction would go unseen.
    keys(k.frame, {{VK_SHIFT, true}, {VK_F6, true}, {VK_F6, false}, {VK_SHIFT, false}});
    check(next != first && next != nullptr, "F6 activates the next window");
    check(k.active() == first, "Shift+F6 the previous one");

    for (HWND view : views)
        send(view, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // Asynchronous, so that the probe does not wait for the program's thread. The position is
    // relative to the MDI client.
    SetWindowPos(views[0], nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    Sleep(500);
    RECT icon, client;
    GetWindowRect(views[0], &icon);
    GetWindowRect(k.client, &client);
    // Makes sure the move worked; with the icon still at the bottom, the check after Arrange Icons
    // would pass without proving anything. The 4 pixels are the tolerance for touching the bottom
    // edge.
    check(icon.bottom < client.bottom - 4, "an icon moved up");
    PostMessageA(k.frame, WM_COMMAND, 57649, 0);  // Window > Arrange Icons
    Sleep(500);
    GetWindowRect(views[0], &icon);
    check(IsIconic(views[0]) && icon.bottom >= client.bottom - 4,
          "Arrange Icons puts the moved icon back at the bottom (" + std::to_string(icon.bottom) + " of " +
              std::to_string(client.bottom) + ")");
    // Brings the documents back from icons, since the preview and saving steps go on with the same
    // windows.
    for (HWND view : views)
        send(view, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void check_preview(const Katro &k)
{
    HWND toolbar = GetDlgItem(k.frame, 0xE800);
    HWND preview = open_preview(k);
    if (!preview)
        return;
    check(!IsWindowVisible(k.client) && !IsWindowVisible(toolbar), "the preview takes the documents' place");
    // One page leaves nowhere to turn, so Next and Prev stay inactive throughout. The zoom has
    // three levels: Zoom Out is inactive at the first, both are active at the second and Zoom In
    // is inactive at the third.
    check_preview_buttons(preview, "of one page", false, false, true, false);
    screenshot("preview");
    click(preview, 4);  // Zoom In
    Sleep(300);
    check_preview_buttons(preview, "zoomed in once", false, false, true, true);
    click(preview, 4);
    Sleep(300);
    check_preview_buttons(preview, "at full size", false, false, false, true);
    // the page, larger than the window, scrolled down a step: the screenshot shows the table
    // moved up (another process cannot read the bar's position here)
    PostMessageA(GetDlgItem(preview, 100), WM_VSCROLL, SB_PAGEDOWN, 0);
    screenshot("preview-zoomed");
    click(preview, 6);  // Close
    check(wait_until(preview_gone, k.frame), "Close ends the preview");
    check(IsWindowVisible(k.client) && IsWindowVisible(toolbar), "the documents and the toolbar are back");

    // Escape ends it too, and so does a command of the frame
    if ((preview = open_preview(k))) {
        // Goes to the page window and not to the preview around it.
        PostMessageA(GetDlgItem(preview, 100), WM_KEYDOWN, VK_ESCAPE, 0);
        check(wait_until(preview_gone, k.frame), "Escape ends the preview");
    }
    if (open_preview(k)) {
        PostMessageA(k.frame, WM_COMMAND, 57650, 0);  // Window > Cascade
        check(wait_until(preview_gone, k.frame), "a frame command ends the preview");
    }
}

BOOL CALLBACK first_visible_edit(HWND child, LPARAM lParam)
{
    char cls[64] = "";
    GetClassNameA(child, cls, sizeof cls);
    // _stricmp gives 0 for equal names, so another class or a hidden edit passes on to the next
    // child. The enumeration reaches an edit nested in a combo box too.
    if (_stricmp(cls, "Edit") || !IsWindowVisible(child))
        return TRUE;
    *reinterpret_cast<HWND *>(lParam) = child;
    return FALSE;
}

// File > Save As in the common dialog, under that name in the folder.
void save_as(const Katro &k, HWND view, const std::string &name)
{
    // Save As works on the active document, so the view must be activated first.
    send(k.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view), 0);
    PostMessageA(k.frame, WM_COMMAND, 57604, 0);
    HWND dialog = wait_window("#32770", "Save As");
    HWND edit = nullptr;  // the file name: the dialog's one visible edit
    if (dialog)
        EnumChildWindows(dialog, first_visible_edit, reinterpret_cast<LPARAM>(&edit));
    check(edit != nullptr, "the Save As dialog's file name");
    if (!edit)
        return;
    // A full path, so that the folder the dialog happens to show does not matter.
    std::string path = folder + name;
    send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    click(dialog, IDOK);
    // Both signs are awaited: the file on disk and the window's new title, which may come later.
    for (int i = 0; i < 100 && (!exists(path) || text_of(view) != name); i++)
        Sleep(50);
    check(exists(path) && text_of(view) == name, "saved as " + name + " (window \"" + text_of(view) + "\")");
}

int scenario_frame()
{
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof windows);
    const std::string profile = std::string(windows) + "\\KATRO.INI";
    // The recent files are kept in this profile, so an earlier run's list would upset the first
    // check.
    DeleteFileA(profile.c_str());

    Katro k;
    if (!k.start())
        return failures;
    std::vector<MenuItem> items = menu_of(k);
    check(recent_of(items) == "Recent File (G)", "no profile: the grayed Recent File item (" + recent_of(items) + ")");
    for (unsigned id : {57606u, 57607u, 57608u})
        check(flags_of(items, id).empty(), "print item " + std::to_string(id) + " active");
    for (unsigned id : {57643u, 57635u, 57634u, 57637u})
        check(flags_of(items, id) == "G", "Edit item " + std::to_string(id) + " grayed");
    HWND toolbar = GetDlgItem(k.frame, 0xE800);
    // The toolbar is asked by command id; the same ids have their menu items checked above.
    check(send(toolbar, TB_ISBUTTONENABLED, 57607, 0) && !send(toolbar, TB_ISBUTTONENABLED, 57635, 0),
          "the toolbar's Print button active, Cut not");

    step("printing");
    if (print_to_metafile(k, "print.bmp"))
        check_printed_table(folder + "KATRO.EMF", {"0", "0", "0", "0", "0", "0", "0"});
    check_no_printer(k);
    step("the bars");

    // Pairs each bar's window id with its View command. Two toggles leave the bar shown again,
    // which check_preview relies on when it expects the toolbar back.
    for (const auto &bar : {std::pair<int, unsigned>{0xE800, 59392}, {0xE801, 59393}}) {
        check_bar(k, bar.first, bar.second, true);
        PostMessageA(k.frame, WM_COMMAND, bar.second, 0);
        Sleep(300);
        check_bar(k, bar.first, bar.second, false);
        PostMessageA(k.frame, WM_COMMAND, bar.second, 0);
        Sleep(300);
        check_bar(k, bar.first, bar.second, true);
    }
    step("the Window commands");
    check_window_commands(k);
    step("the preview");
    check_preview(k);
    step("saving");

    std::vector<HWND> views = views_of(k.frame);
    if (views.size() >= 2) {
        // The order matters: the list puts the latest file first, so SECOND.KAT must be saved last
        // to become &1.
        save_as(k, views[0], "FIRST.KAT");
        save_as(k, views[1], "SECOND.KAT");
    }
    check_recent(k, "&1 SECOND.KAT, &2 FIRST.KAT", "after saving two");
    k.finish();

    // the list is kept in the profile for the next start
    Katro again;
    if (!again.start())
        return failures;
    check_recent(again, "&1 SECOND.KAT, &2 FIRST.KAT", "at the next start");
    step("the File menu");
    keys(again.frame, {{VK_MENU, true}, {'F', true}, {'F', false}, {VK_MENU, false}});
    screenshot("file-menu");
    // The first Escape closes the popup and the second leaves the menu bar.
    keys(again.frame, {{VK_ESCAPE, true}, {VK_ESCAPE, false}, {VK_ESCAPE, true}, {VK_ESCAPE, false}});
    // The second place in the list. Opening that file moves it to the front, so SECOND.KAT takes
    // the second place.
    PostMessageA(again.frame, WM_COMMAND, 57617, 0);  // &2 FIRST.KAT
    bool opened = false;
    for (int i = 0; i < 100 && !opened; i++, Sleep(50))
        for (HWND view : views_of(again.frame))
            opened = opened || text_of(view) == "FIRST.KAT";
    check(opened, "the recent file opens when chosen");
    check_recent(again, "&1 FIRST.KAT, &2 SECOND.KAT", "after opening one");
    // one that no longer opens leaves the list
    DeleteFileA((folder + "SECOND.KAT").c_str());
    // The same id now means SECOND.KAT, the file just deleted.
    PostMessageA(again.frame, WM_COMMAND, 57617, 0);
    std::string text = close_box("KATRO");
    check(text == "Failed to open document.", "a missing recent file: \"" + text + "\"");
    check_recent(again, "&1 FIRST.KAT", "after a missing one");
    again.finish();

    step("a damaged profile");
    // a damaged profile gives an empty list
    std::string damaged = "\x01\x02\xff garbage\r\n[Recent File List]\r\nFile1=\x01\x02\x03\r\nFile2=" +
                          std::string(300, 'x') + "\r\nFile3=\r\n\xfe\xfe\r\n";
    // Written while the program is not running, so that its exit cannot overwrite it. The entries
    // hold control characters, a name of 300 characters, longer than MAX_PATH, and nothing; none
    // may show up in the menu.
    write_file(profile, damaged);
    Katro third;
    if (!third.start())
        return failures;
    check_recent(third, "Recent File (G)", "from a damaged profile");
    third.finish();
    return failures;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::printf("usage: katroprobe convert|frame katro.exe folder\n");
        // Wrong usage gives 2, to tell it from the 1 of failed checks.
        return 2;
    }
    program = argv[2];
    folder = argv[3];
    if (folder.back() != '\\')
        folder += '\\';
    std::string scenario = argv[1];
    if (scenario == "convert")
        scenario_convert();
    else if (scenario == "frame")
        scenario_frame();
    else
        check(false, "no scenario " + scenario);
    std::printf("%d failures\n", failures);
    // The count is reduced to 1, so that a large number of failures cannot be cut to 0 where exit
    // statuses keep just their low bits.
    return failures ? 1 : 0;
}
