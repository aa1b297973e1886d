// Test driver for the Windows program under Wine: runs the program in a folder with a timeout,
// records and closes the message boxes it shows, and plays the sibling's part on the billboard.
// Each scenario prints what went wrong and returns 1, or returns 0.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/win32/boxscan.h"
#include "tests/win32/emfread.h"
#include "tests/win32/remotecall.h"

namespace {

constexpr DWORD BILLBOARD_BYTES = 1032;
const char *const BILLBOARD_NAME = "orva_shared_memory";

std::string program;         // voltrax4.exe
std::string consoleProgram;  // voltrax4con.exe
std::string work;            // the scenario's folder
std::string library;         // the test code models, for the scenarios that load them
int failures = 0;

void check(bool ok, const std::string &what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what.c_str());
        failures++;
    }
}

struct Running {
    PROCESS_INFORMATION info = {};
    std::vector<std::string> boxes;  // texts of the dialogs it showed, in order, once each
};

struct BoxScan {
    DWORD pid;
    std::vector<std::string> *boxes;
    std::set<HWND> *seen;
};

BOOL CALLBACK close_boxes(HWND window, LPARAM lParam)
{
    BoxScan *scan = reinterpret_cast<BoxScan *>(lParam);
    std::string caption;
    if (!message_box_of(window, scan->pid, &caption))
        return TRUE;
    if (scan->seen->insert(window).second) {
        std::string text;
        EnumChildWindows(window, collect_text, reinterpret_cast<LPARAM>(&text));
        if (text.empty())
            text = caption;
        scan->boxes->push_back(text);
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    return TRUE;
}

Running start(const std::string &exe, const std::string &args, const std::string &folder)
{
    Running run;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    std::string line = "\"" + exe + "\" " + args;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    if (!CreateProcessA(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &si, &run.info))
        check(false, "cannot start " + line);
    return run;
}

// Waits for the end, closing its boxes meanwhile; -1 after the timeout (the process is killed).
int finish(Running &run, DWORD timeoutMs)
{
    if (!run.info.hProcess)
        return -2;
    std::set<HWND> seen;
    BoxScan scan = {run.info.dwProcessId, &run.boxes, &seen};
    DWORD start = GetTickCount();
    int result = -1;
    for (;;) {
        if (WaitForSingleObject(run.info.hProcess, 50) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(run.info.hProcess, &code);
            result = static_cast<int>(code);
            break;
        }
        EnumWindows(close_boxes, reinterpret_cast<LPARAM>(&scan));
        if (GetTickCount() - start > timeoutMs) {
            TerminateProcess(run.info.hProcess, 99);
            WaitForSingleObject(run.info.hProcess, 5000);
            break;
        }
    }
    CloseHandle(run.info.hProcess);
    CloseHandle(run.info.hThread);
    run.info = {};
    return result;
}

// A folder of its own for one run, emptied of an earlier run's files.
std::string folder(const std::string &name)
{
    std::string path = work + "\\" + name;
    CreateDirectoryA(work.c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((path + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return path;
}

void write_file(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Line ends and the run's date line aside.
std::string normalised(const std::string &text)
{
    std::string out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("Date: ", 0) != 0)
            out += line + "\n";
    }
    return out;
}

const char *const DIVIDER = "divider\nV1 1 0 DC 10\nR1 1 2 1k\nR2 2 0 1k\n.op\n.end\n";

// A batch run long enough to be caught running: 600 ms of a 20 us pulse train.
const char *const LONG_TRANSIENT =
    "rc step\nV1 1 0 PULSE(0 1 0 1u 1u 10u 20u)\nR1 1 2 1k\nC1 2 0 1n\n"
    ".tran 0.01u 600m\n.view tran v(2) 0 1\n.end\n";

void check_divider_listing(const std::string &path)
{
    std::string listing = read_file(path);
    check(listing.find("\n.END \n") != std::string::npos ||
              listing.find("\r\n.END \r\n") != std::string::npos,
          path + " holds the .END line");
    check(listing.find("V( 2 )\t\t5.000000e+00") != std::string::npos, path + " holds V(2) = 5 V");
}

// Runs one command line in a fresh folder holding the deck under the given name.
struct Outcome {
    int status;
    std::vector<std::string> boxes;
    std::string dir;
};

Outcome run_in_folder(const std::string &name, const std::string &deck, const std::string &args,
                      DWORD timeoutMs = 30000)
{
    std::string dir = folder(name);
    if (!deck.empty())
        write_file(dir + "\\" + deck, DIVIDER);
    Running run = start(program, args, dir);
    int status = finish(run, timeoutMs);
    return {status, run.boxes, dir};
}

bool has_box(const Outcome &o, const std::string &text)
{
    for (const std::string &b : o.boxes)
        if (b.find(text) != std::string::npos)
            return true;
    return false;
}

int scenario_defaults()
{
    Outcome o = run_in_folder("defaults", "rc.ckt", "/na rc.ckt");
    check(o.status == 0, "/na rc.ckt ends by itself with status 0 (got " + std::to_string(o.status) + ")");
    check_divider_listing(o.dir + "\\rc.OUT");
    check(exists(o.dir + "\\rc.ERR"), "rc.ERR exists");
    check(o.boxes.empty(), "no box in a batch run");

    // the console program's listing of the same deck
    std::string consoleDir = folder("defaults_console");
    write_file(consoleDir + "\\rc.ckt", DIVIDER);
    Running console = start(consoleProgram, "/n rc.ckt", consoleDir);
    check(finish(console, 30000) == 0, "the console program runs the deck");
    check(normalised(read_file(o.dir + "\\rc.OUT")) == normalised(read_file(consoleDir + "\\rc.OUT")),
          "the listing matches the console program's");
    return failures;
}

int scenario_command_lines()
{
    Outcome q = run_in_folder("leading_option", "rc.ckt", "-q /na rc.ckt");
    check(q.status == 0, "-q /na rc.ckt: status 0");
    check_divider_listing(q.dir + "\\rc.OUT");
    check(exists(q.dir + "\\rc.ERR"), "-q /na rc.ckt: rc.ERR");

    Outcome raw = run_in_folder("rawfile", "rc.ckt", "/na rc.ckt -r rc.raw");
    check(raw.status == 0, "/na rc.ckt -r rc.raw: status 0");
    check(!exists(raw.dir + "\\rc.OUT") && !exists(raw.dir + "\\rc.ERR"),
          "/na rc.ckt -r rc.raw makes no default files");
    check(exists(raw.dir + "\\rc.raw"), "/na rc.ckt -r rc.raw writes the rawfile");

    Outcome dots = run_in_folder("dots", "my.deck.ckt", "/na my.deck.ckt");
    check(exists(dots.dir + "\\my.deck.OUT") && exists(dots.dir + "\\my.deck.ERR"),
          "my.deck.ckt gives my.deck.OUT and my.deck.ERR");

    Outcome plain = run_in_folder("noext", "noext", "/na noext");
    check(exists(plain.dir + "\\noext.OUT"), "noext gives noext.OUT");

    Outcome shown = run_in_folder("windows_then_exit", "rc.ckt", "/xa rc.ckt");
    check(shown.status == 0, "/xa rc.ckt exits by itself with status 0");
    check_divider_listing(shown.dir + "\\rc.OUT");

    // with no window shown, no circuit is reported without a box and ends as failed; with
    // the windows shown the box stays
    struct NoCircuit { const char *name, *args; bool box; const char *errFile; };
    const NoCircuit noCircuits[] = {
        {"no_deck", "/na", false, nullptr},
        {"missing_deck", "/na absent.ckt", false, "absent.ERR"},
        {"missing_deck_stays", "/n absent.ckt", false, "absent.ERR"},
        {"missing_deck_shown", "/xa absent.ckt", true, nullptr},
    };
    for (const NoCircuit &c : noCircuits) {
        Outcome o = run_in_folder(c.name, "", c.args, 20000);
        std::string what = std::string(c.args) + ": ";
        check(o.status == 1, what + "status 1 (got " + std::to_string(o.status) + ")");
        check(has_box(o, "No Circuit to Simulate") == c.box,
              what + (c.box ? "the box No Circuit to Simulate" : "no box"));
        check(c.box || o.boxes.empty(), what + "no box at all");
        if (c.errFile) {
            std::string errors = normalised(read_file(o.dir + "\\" + c.errFile));
            check(errors.find("absent.ckt: ") != std::string::npos &&
                      errors.find("No Circuit to Simulate\n") != std::string::npos,
                  what + c.errFile + " says why (got \"" + errors + "\")");
        }
    }
    return failures;
}

// A code model's stop request in a run that exits after its batch: nothing can resume it, so
// the run ends as failed, with the listing of what was computed and no box.
int scenario_cml_halt()
{
    std::string dir = folder("cml_halt");
    check(CopyFileA(library.c_str(), (dir + "\\digmodels.dll").c_str(), FALSE) != 0,
          "the test library is copied beside the deck");
    write_file(dir + "\\halt.ckt",
               "A gate that asks the program to stop the transient once its input is high\n"
               "* cml digmodels.dll\na1 clk clock\na2 clk q halt\na3 q vq dac\nr1 vq 0 1k\n"
               ".model clock dclk period=4n\n.model halt dhalt\n.model dac dacb\n"
               ".tran 0.5n 10n\n.print tran v(vq)\n.end\n");
    Running run = start(program, "/na halt.ckt", dir);
    int status = finish(run, 30000);
    check(status == 1, "/na halt.ckt: status 1 (got " + std::to_string(status) + ")");
    check(run.boxes.empty(), "/na halt.ckt: no box");
    std::string errors = normalised(read_file(dir + "\\halt.ERR"));
    check(errors.find("run simulation aborted: a batch run cannot be resumed") != std::string::npos,
          "halt.ERR says the run cannot be resumed (got \"" + errors + "\")");
    check(normalised(read_file(dir + "\\halt.OUT")).find("1.000000e+00") != std::string::npos,
          "halt.OUT lists what was computed");
    return failures;
}

int scenario_file_dialog()
{
    Outcome empty = run_in_folder("empty_line", "", "");
    check(empty.status >= 0, "an empty command line ends after its boxes");
    check(has_box(empty, " FileOpen FAILed!"), "cancelling the dialog shows FileOpen FAILed!");
    check(has_box(empty, "No Circuit to Simulate"), "then No Circuit to Simulate");
    return failures;
}

// The frame "Voltrax4" of a process, shown or hidden.
struct FoundWindows {
    DWORD pid;
    HWND frame = nullptr;
};

BOOL CALLBACK find_frame(HWND window, LPARAM lParam)
{
    FoundWindows *found = reinterpret_cast<FoundWindows *>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char title[256] = "";
    SendMessageA(window, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title));
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (pid == found->pid && !std::strcmp(title, "Voltrax4") && !std::strcmp(cls, "BLDVOLTX4")) {
        found->frame = window;
        return FALSE;
    }
    return TRUE;
}

// ---- billboard ----

struct Board {
    HANDLE mapping = nullptr;
    unsigned char *bytes = nullptr;
    bool open(bool create)
    {
        mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, BILLBOARD_NAME);
        if (!mapping && create)
            mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                         BILLBOARD_BYTES, BILLBOARD_NAME);
        if (!mapping)
            return false;
        bytes = static_cast<unsigned char *>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        return bytes != nullptr;
    }
    ~Board()
    {
        if (bytes)
            UnmapViewOfFile(bytes);
        if (mapping)
            CloseHandle(mapping);
    }
};

bool wait_for(const std::string &what, DWORD timeoutMs, bool (*done)(const unsigned char *),
              const unsigned char *bytes)
{
    DWORD start = GetTickCount();
    while (!done(bytes)) {
        if (GetTickCount() - start > timeoutMs) {
            check(false, "timed out waiting for " + what);
            return false;
        }
        Sleep(20);
    }
    return true;
}

// The billboard the running simulator made, mapped as a sibling would; on failure the
// simulator is ended.
bool map_simulator_board(Board *board, Running &sim)
{
    DWORD begin = GetTickCount();
    while (!board->open(false) && GetTickCount() - begin < 10000)
        Sleep(10);
    check(board->bytes != nullptr, "the simulator's billboard can be mapped");
    if (!board->bytes)
        finish(sim, 1000);
    return board->bytes != nullptr;
}

// "/n rc.ckt" in a folder of its own, left running once its batch run has ended; false when
// its billboard cannot be mapped (the simulator is then ended).
bool start_idle_simulator(const std::string &name, Running *sim, Board *board)
{
    std::string dir = folder(name);
    write_file(dir + "\\rc.ckt", DIVIDER);
    *sim = start(program, "/n rc.ckt", dir);
    if (!map_simulator_board(board, *sim))
        return false;
    wait_for("the circuit loaded and the batch run ended", 10000,
             [](const unsigned char *p) { return p[55] == 1 && p[50] == 0 && (p[48] & 2); },
             board->bytes);
    return true;
}

int scenario_billboard_alive()
{
    Running sim;
    Board board;
    if (!start_idle_simulator("billboard_alive", &sim, &board))
        return failures;
    const unsigned char *b = board.bytes;
    check((b[48] & 3) == 3, "byte 48 & 3 == 3 (opened and alive)");
    check(b[53] == 1, "byte 53 == 1");
    check(b[55] == 1, "byte 55 == 1 (circuit loaded)");
    check(b[50] == 0, "byte 50 == 0 (not busy)");

    // a second simulator is refused while this one holds the slot
    Outcome second = run_in_folder("billboard_second", "rc.ckt", "/na rc.ckt", 10000);
    check(second.status >= 0, "a second simulator exits within 10 s");
    check(!exists(second.dir + "\\rc.OUT"), "the second simulator writes no .OUT");

    // the Actions menu asks a sibling to come forward through byte 60
    FoundWindows found = {sim.info.dwProcessId};
    EnumWindows(find_frame, reinterpret_cast<LPARAM>(&found));
    check(found.frame != nullptr, "the hidden frame exists");
    struct Action { WPARAM command; unsigned char code; const char *sibling; };
    const Action actions[] = {{4005, 1, "ORVAS"}, {4006, 4, "Scope"}, {4007, 5, "Schematic"}, {4008, 2, "Text Edit"}};
    for (const Action &a : actions) {
        board.bytes[60] = 0;
        if (found.frame)
            SendMessageA(found.frame, WM_COMMAND, a.command, 0);
        check(b[60] == a.code, std::string("Actions > ") + a.sibling + " writes request " + std::to_string(a.code) +
                                   " to byte 60 (got " + std::to_string(b[60]) + ")");
    }
    board.bytes[60] = 0;
    board.bytes[49] = 'q';
    int status = finish(sim, 2000);
    check(status >= 0, "'q' ends the simulator within 2 s");
    check(b[48] == 0 && b[55] == 0 && b[54] == 0 && b[49] == 0,
          "after the quit bytes 48, 55, 54 and 49 are 0 (got " + std::to_string(b[48]) + " " +
              std::to_string(b[55]) + " " + std::to_string(b[54]) + " " + std::to_string(b[49]) + ")");
    return failures;
}

// 'q' while the batch run is in progress with windows: the time slice's pump meets the quit, and
// the program shuts down from inside the run.
int scenario_quit_during_run()
{
    std::string dir = folder("quit_during_run");
    write_file(dir + "\\sweep.ckt",
               "long sweep\nV1 1 0 DC 1\nR1 1 2 1k\nR2 2 0 1k\n.dc V1 0 1 2.5e-7\n.end\n");
    Running sim = start(program, "/x sweep.ckt", dir);
    Board board;
    if (!map_simulator_board(&board, sim))
        return failures;
    const unsigned char *b = board.bytes;
    wait_for("the batch run to start", 10000,
             [](const unsigned char *p) { return p[55] == 1 && p[50] == 1; }, b);
    board.bytes[49] = 'q';
    int status = finish(sim, 2000);
    check(status == 0, "'q' during the run ends the simulator within 2 s with status 0 (got " +
                           std::to_string(status) + ")");
    check(sim.boxes.empty(), "no box on the way out");
    check(b[48] == 0 && b[55] == 0 && b[54] == 0 && b[49] == 0,
          "the shutdown released the billboard");
    return failures;
}

// A billboard made by a sibling before the simulator starts.
int run_with_board(const std::string &name, unsigned char state, unsigned char command,
                   const std::string &args, Outcome *outcome)
{
    Board board;
    if (!board.open(true)) {
        check(false, "the helper creates a billboard");
        return -1;
    }
    std::memset(board.bytes, 0, BILLBOARD_BYTES);
    board.bytes[48] = state;
    board.bytes[49] = command;
    *outcome = run_in_folder(name, "rc.ckt", args, 10000);
    return board.bytes[48];
}

int scenario_billboard_start()
{
    Outcome dead;
    run_with_board("billboard_dead", 3, 0, "/na rc.ckt", &dead);
    check(dead.status >= 0, "a slot held (byte 48 = 3): the start is refused and the program ends");
    check(!exists(dead.dir + "\\rc.OUT"), "a refused start writes no .OUT");

    Outcome freed;
    run_with_board("billboard_free", 7, 0, "/na rc.ckt", &freed);
    check(freed.status == 0, "a free slot (byte 48 = 7): the run goes ahead");
    check_divider_listing(freed.dir + "\\rc.OUT");

    Outcome batch;
    run_with_board("billboard_batch", 0, 1, "rc.ckt", &batch);
    check(batch.status >= 0, "byte 49 = 1 with no mode word: the batch runs and the program exits");
    check_divider_listing(batch.dir + "\\rc.OUT");
    return failures;
}

// A fatal exit (here a deck with a card error) ends the process after the shutdown, with the
// windows shown or not: nothing returns to a caller that expects the run to go on.
int scenario_fatal_exit()
{
    const char *const BAD = "bad card\nV1 1 0 DC 1\nR1 1 0 1k\nY1 1 0 5\n.op\n.end\n";
    for (const char *mode : {"/na", "/x"}) {
        Board board;
        if (!board.open(true)) {
            check(false, "the helper creates a billboard");
            return failures;
        }
        std::memset(board.bytes, 0, BILLBOARD_BYTES);
        board.bytes[48] = 7;
        std::string dir = folder(std::string("fatal_exit") + (mode[2] ? "_na" : "_x"));
        write_file(dir + "\\bad.ckt", BAD);
        Running run = start(program, std::string(mode) + " bad.ckt", dir);
        int status = finish(run, 20000);
        std::string label = std::string(mode) + " bad.ckt: ";
        check(status == 1, label + "ends by itself with status 1 (got " + std::to_string(status) + ")");
        check(run.boxes.empty(), label + "no box");
        check(read_file(dir + "\\bad.ERR").find("unknown device type") != std::string::npos,
              label + "bad.ERR holds the card error");
        check(board.bytes[48] == 0 && board.bytes[55] == 0, label + "the shutdown released the billboard");
    }
    return failures;
}

// ---- the windows of "/x": the test script takes the screenshot between "ready" and "done" ----

HWND find_child(HWND frame, const char *title)
{
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    return client ? FindWindowExA(client, nullptr, nullptr, title) : nullptr;
}

std::string edit_text(HWND window)
{
    HWND edit = window ? FindWindowExA(window, nullptr, "Edit", nullptr) : nullptr;
    if (!edit)
        return std::string();
    LRESULT length = SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
    std::vector<char> text(static_cast<size_t>(length) + 1);
    SendMessageA(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

RECT rect_in_client(HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT *>(&r), 2);
    return r;
}

const char *const TRANSIENT =
    "rc step\nV1 1 0 PULSE(0 1 0 1u 1u 10u 20u)\nR1 1 2 1k\nC1 2 0 1n\n"
    ".tran 0.1u 10u\n.print tran v(2)\n.end\n";

std::string rect_text(const RECT &r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

bool meets(const RECT &a, const RECT &b)
{
    RECT both;
    return IntersectRect(&both, &a, &b) != FALSE;
}

RECT screen_rect(HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

// Where a tool window opened: below the frame's caption and menu, not on top of another tool
// window's place, and (Simulation Control) clear of the text windows.
void check_opened_clear(HWND frame, HWND window, const std::string &what,
                        std::initializer_list<HWND> others = {}, bool textWindows = false)
{
    if (!frame || !window)
        return;
    RECT own = screen_rect(window);
    RECT client = screen_rect(FindWindowExA(frame, nullptr, "MDIClient", nullptr));
    check(own.top >= client.top, what + " opens below the frame's menu (at " + rect_text(own) +
                                     ", the client from " + std::to_string(client.top) + ")");
    for (const char *title : {"Errors and Status", "Output"}) {
        if (!textWindows)
            break;
        HWND text = FindWindowExA(FindWindowExA(frame, nullptr, "MDIClient", nullptr), nullptr, nullptr, title);
        if (text)
            check(!meets(own, screen_rect(text)),
                  what + " leaves \"" + title + "\" in view (at " + rect_text(own) + ", it at " +
                      rect_text(screen_rect(text)) + ")");
    }
    for (HWND other : others)
        if (other && other != window)
            check(screen_rect(other).left != own.left || screen_rect(other).top != own.top,
                  what + " does not open exactly over another tool window (at " + rect_text(own) +
                      ", the other at " + rect_text(screen_rect(other)) + ")");
}

// Waits until the frame "Voltrax4" of "/x" shows and the batch run into dir has ended.
bool frame_after_batch(const std::string &dir, Board &board, FoundWindows &found)
{
    DWORD begin = GetTickCount();
    bool batchDone = false;
    while (GetTickCount() - begin < 30000 && !batchDone) {
        Sleep(50);
        if (!board.bytes)
            board.open(false);
        if (!found.frame)
            EnumWindows(find_frame, reinterpret_cast<LPARAM>(&found));
        batchDone = found.frame && board.bytes && board.bytes[55] == 1 && board.bytes[50] == 0 &&
                    exists(dir + "\\tr.OUT");
    }
    check(batchDone, "the frame \"Voltrax4\" shows and the batch run ends");
    return batchDone;
}

int scenario_windows()
{
    std::string dir = folder("windows");
    write_file(dir + "\\tr.ckt", TRANSIENT);
    Running sim = start(program, "/x tr.ckt", dir);
    Board board;
    FoundWindows found = {sim.info.dwProcessId};
    frame_after_batch(dir, board, found);
    HWND errors = find_child(found.frame, "Errors and Status");
    HWND output = find_child(found.frame, "Output");
    HWND status = find_child(found.frame, "Simulation Status: tr.ckt");
    check(found.frame && IsWindowVisible(found.frame), "the frame is visible");
    check(errors && IsWindowVisible(errors), "\"Errors and Status\" is visible");
    check(output && IsWindowVisible(output), "\"Output\" is visible");
    check(status && IsWindowVisible(status), "\"Simulation Status: tr.ckt\" is visible");
    if (status && output && errors) {
        // the start-up layout: Simulation Status at the left, the text windows beside it
        RECT s = rect_in_client(status), e = rect_in_client(errors), o = rect_in_client(output);
        check(s.left == 0 && s.top == 0, "Simulation Status at the client's origin");
        check(e.left == s.right - 4 && o.left == e.left, "the text windows beside it");
        check(o.top == e.bottom, "Output begins where Errors ends (Errors " + rect_text(e) + ", Output " +
                                     rect_text(o) + ")");
        // with Errors active (in front), Output's caption still shows
        HWND client = GetParent(errors);
        SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(errors), 0);
        Sleep(300);
        RECT caption = screen_rect(output);
        POINT p = {(caption.left + caption.right) / 2, caption.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2};
        HWND under = WindowFromPoint(p);
        check(under == output || IsChild(output, under),
              "Output's caption shows with Errors active (at " + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
    }
    check(edit_text(output).empty(), "the listing went to tr.OUT, not to the Output window");
    {
        std::string listing = read_file(dir + "\\tr.OUT");
        check(listing.find("Transient Analysis") != std::string::npos ||
                  listing.find("v(2)") != std::string::npos || listing.find("V(2)") != std::string::npos,
              "tr.OUT holds the transient listing");
    }
    write_file(dir + "\\ready", "");
    DWORD begin = GetTickCount();
    while (!exists(dir + "\\done") && GetTickCount() - begin < 60000)
        Sleep(50);
    if (found.frame)
        PostMessageA(found.frame, WM_CLOSE, 0, 0);
    check(finish(sim, 10000) == 0, "closing the frame ends the program with status 0");
    return failures;
}

// ---- menu commands, text windows and resources, without a billboard ----

struct MenuRow { int popup; UINT id; const char *text; };  // id 0: a separator

const MenuRow MENU_ROWS[] = {
    {0, 4000, "&Print\tCtrl+P"}, {0, 4001, "Pa&ge Setup..."}, {0, 0, ""},
    {0, 10006, "E&xit / Quit\tCtrl+Q"},
    {1, 10007, "&Undo\tCtrl+Z"}, {1, 0, ""}, {1, 10008, "Cu&t\tCtrl+X"},
    {1, 10009, "&Copy\tCtrl+C"}, {1, 10010, "&Paste\tCtrl+V"}, {1, 0, ""},
    {1, 4002, "Show C&lipboard"}, {1, 10025, "&Select All"},
    {2, 4003, "&Auto Size Windows"}, {2, 4004, "&Save Preferences"},
    {3, 4005, "ORVAS"}, {3, 4006, "Scope"}, {3, 4007, "Schematic"}, {3, 4008, "Text Edit"},
    {4, 10026, "Simulation Control"},
    {5, 10013, "&Contents"}, {5, 10014, "&How to Use Help"}, {5, 0, ""}, {5, 10015, "&About..."},
};

void check_resources()
{
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    check(module != nullptr, "the program's resources can be read");
    if (!module)
        return;
    HMENU menu = LoadMenuA(module, "SIMPLE");
    check(menu != nullptr, "menu SIMPLE");
    const char *popups[] = {"&File", "&Edit", "&Options", "&Actions", "&Window", "&Help"};
    if (menu) {
        check(GetMenuItemCount(menu) == 6, "six popups");
        for (int p = 0; p < 6; p++) {
            char text[64] = "";
            GetMenuStringA(menu, p, text, sizeof text, MF_BYPOSITION);
            check(!std::strcmp(text, popups[p]), std::string("popup ") + popups[p]);
            HMENU sub = GetSubMenu(menu, p);
            int position = 0;
            for (const MenuRow &row : MENU_ROWS) {
                if (row.popup != p)
                    continue;
                UINT id = GetMenuItemID(sub, position);
                char item[64] = "";
                GetMenuStringA(sub, position, item, sizeof item, MF_BYPOSITION);
                bool separator = (GetMenuState(sub, position, MF_BYPOSITION) & MF_SEPARATOR) != 0;
                check(row.id ? id == row.id && !std::strcmp(item, row.text) : separator,
                      std::string("menu item ") + (row.id ? row.text : "separator") + " in " +
                          popups[p]);
                position++;
            }
            check(GetMenuItemCount(sub) == position, std::string("item count of ") + popups[p]);
        }
        DestroyMenu(menu);
    }
    HACCEL table = LoadAcceleratorsA(module, "SIMPLE");
    check(table != nullptr, "accelerators SIMPLE");
    if (table) {
        ACCEL keys[16];
        int n = CopyAcceleratorTableA(table, keys, 16);
        check(n == 6, "six accelerators");
        const struct { WORD key, command; } wanted[] = {
            {'P', 4000}, {'Q', 10006}, {'Z', 10007}, {'X', 10008}, {'C', 10009}, {'V', 10010}};
        for (const auto &w : wanted) {
            bool found = false;
            for (int i = 0; i < n; i++)
                found |= keys[i].key == w.key && keys[i].cmd == w.command &&
                         (keys[i].fVirt & (FVIRTKEY | FCONTROL)) == (FVIRTKEY | FCONTROL);
            check(found, std::string("Ctrl+") + char(w.key));
        }
    }
    FreeLibrary(module);
}

// Waits until the batch run of "/x" has ended and error text reaches the "Errors and Status"
// window (the sibling action 4005 prints a line there); its boxes are closed meanwhile.
HWND wait_for_error_routing(Running &sim, FoundWindows *found)
{
    std::set<HWND> seen;
    BoxScan scan = {sim.info.dwProcessId, &sim.boxes, &seen};
    DWORD begin = GetTickCount();
    // Before the first batch run ends the message goes to the .ERR file; after it, to the window.
    while (GetTickCount() - begin < 30000) {
        Sleep(100);
        EnumWindows(close_boxes, reinterpret_cast<LPARAM>(&scan));
        if (!found->frame)
            EnumWindows(find_frame, reinterpret_cast<LPARAM>(found));
        if (!found->frame)
            continue;
        HWND errors = find_child(found->frame, "Errors and Status");
        PostMessageA(found->frame, WM_COMMAND, 4005, 0);
        if (edit_text(errors).find("Target task is not running.\r\n") != std::string::npos)
            return errors;
    }
    return nullptr;
}

int scenario_menu()
{
    check_resources();
    // an object of another kind under the billboard's name: the program goes on without one
    HANDLE squatter = CreateMutexA(nullptr, FALSE, BILLBOARD_NAME);
    std::string dir = folder("menu");
    write_file(dir + "\\rc.ckt", DIVIDER);
    Running sim = start(program, "/x rc.ckt", dir);
    FoundWindows found = {sim.info.dwProcessId};
    HWND errors = wait_for_error_routing(sim, &found);
    check(errors != nullptr, "after the batch run, error text goes to the Errors and Status window");
    bool boxShown = false;
    for (const std::string &b : sim.boxes)
        boxShown |= b.find("Faild to create the ipc billboard") != std::string::npos;
    check(boxShown, "a billboard that cannot be made is reported in a box");
    check(exists(dir + "\\rc.OUT"), "the batch ran without a billboard");

    HWND output = find_child(found.frame, "Output");
    HWND status = find_child(found.frame, "Simulation Status: rc.ckt");
    if (errors && output && status) {
        HWND edit = FindWindowExA(errors, nullptr, "Edit", nullptr);
        SendMessageA(errors, WM_USER, 10025, 0);
        DWORD selection = static_cast<DWORD>(SendMessageA(edit, EM_GETSEL, 0, 0));
        LRESULT length = SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
        check(LOWORD(selection) == 0 && HIWORD(selection) == length && length > 0,
              "Select All selects the whole text");
        check(SendMessageA(errors, WM_USER, 9999, 0) == 1, "an unknown Edit command is answered");
        SendMessageA(output, WM_SYSCOMMAND, SC_CLOSE, 0);
        SendMessageA(status, WM_SYSCOMMAND, SC_CLOSE, 0);
        check(IsWindow(output) && IsWindow(status), "the close box of the main children is inert");
        RECT before = rect_in_client(status);
        SendMessageA(found.frame, WM_COMMAND, 4003, 0);
        RECT after = rect_in_client(status);
        check((after.bottom - after.top) - (before.bottom - before.top) == 41,
              "Auto Size gives Simulation Status 41 pixels more than the start-up layout");
    } else {
        check(false, "the three main children exist");
    }
    // Exit closes the files and the frame; the program ends by itself
    if (found.frame)
        PostMessageA(found.frame, WM_COMMAND, 10006, 0);
    check(finish(sim, 10000) == 0, "Exit ends the program with status 0");
    if (squatter)
        CloseHandle(squatter);
    return failures;
}

// ---- the Window menu, the Edit menu and the accelerators ----

struct DialogScan {
    DWORD pid;
    const char *caption;
    HWND found = nullptr;
};

BOOL CALLBACK find_dialog(HWND window, LPARAM lParam)
{
    DialogScan *scan = reinterpret_cast<DialogScan *>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[64] = "", caption[256] = "";
    GetClassNameA(window, cls, sizeof cls);
    SendMessageA(window, WM_GETTEXT, sizeof caption, reinterpret_cast<LPARAM>(caption));
    if (pid == scan->pid && !std::strcmp(cls, "#32770") && !std::strcmp(caption, scan->caption)) {
        scan->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND mdi_child_with_id(HWND client, LONG_PTR id)
{
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongPtrA(child, GWLP_ID) == id)
            return child;
    return nullptr;
}

HWND active_child(HWND client)
{
    return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
}

// The open-file dialog of an empty command line is a window the frame owns, so the Window menu
// lists it: its item must not take the id of one of the MDI client's child items.
int scenario_window_menu()
{
    std::string dir = folder("window_menu");
    Running sim = start(program, "", dir);
    FoundWindows found = {sim.info.dwProcessId};
    DialogScan open = {sim.info.dwProcessId, "Open Spice CKT"};
    DWORD begin = GetTickCount();
    while ((!found.frame || !open.found) && GetTickCount() - begin < 15000) {
        Sleep(50);
        if (!found.frame)
            EnumWindows(find_frame, reinterpret_cast<LPARAM>(&found));
        if (!open.found)
            EnumWindows(find_dialog, reinterpret_cast<LPARAM>(&open));
    }
    check(found.frame && open.found, "the frame and the open-file dialog show");
    HWND client = found.frame ? FindWindowExA(found.frame, nullptr, "MDIClient", nullptr) : nullptr;
    HWND first = client ? mdi_child_with_id(client, 12000) : nullptr;
    HWND second = client ? mdi_child_with_id(client, 12001) : nullptr;
    check(first && second, "the MDI children have the ids 12000 and 12001");
    if (open.found && first && second) {
        SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first), 0);
        for (int pass = 0; pass < 2; pass++) {
            HWND target = pass ? first : second;
            SendMessageA(found.frame, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(found.frame)), 0);
            SendMessageA(found.frame, WM_COMMAND, GetWindowLongPtrA(target, GWLP_ID), 0);
            check(active_child(client) == target,
                  "the MDI client's Window-menu item activates its child (pass " +
                      std::to_string(pass + 1) + ")");
        }
    }
    int status = finish(sim, 20000);
    check(status >= 0, "the program ends after its boxes");
    check(has_box({status, sim.boxes, dir}, " FileOpen FAILed!"), "cancelling the dialog still reports");
    return failures;
}

std::string clipboard_text()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char *p = static_cast<const char *>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void press_ctrl(char key)
{
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(static_cast<BYTE>(key), 0, 0, 0);
    keybd_event(static_cast<BYTE>(key), 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
}

template <typename Done>
bool wait_until(DWORD timeoutMs, Done done)
{
    DWORD begin = GetTickCount();
    while (!done()) {
        if (GetTickCount() - begin > timeoutMs)
            return false;
        Sleep(50);
    }
    return true;
}

// "/x rc.ckt" without a billboard (an object of another kind holds its name, so the sibling
// action of wait_for_error_routing reports in the window), once error text reaches Errors.
struct Interactive {
    HANDLE squatter = CreateMutexA(nullptr, FALSE, BILLBOARD_NAME);
    Running sim;
    FoundWindows found = {};
    HWND errors = nullptr;
    HWND client = nullptr;
    explicit Interactive(const std::string &name, const char *deck = DIVIDER)
    {
        std::string dir = folder(name);
        write_file(dir + "\\rc.ckt", deck);
        sim = start(program, "/x rc.ckt", dir);
        found.pid = sim.info.dwProcessId;
        errors = wait_for_error_routing(sim, &found);
        if (found.frame)
            client = FindWindowExA(found.frame, nullptr, "MDIClient", nullptr);
    }
    // The text of the next box the program shows within the wait (recorded and closed), or "".
    std::string next_box(DWORD ms = 5000)
    {
        size_t before = sim.boxes.size();
        BoxScan scan = {sim.info.dwProcessId, &sim.boxes, &seen};
        wait_until(ms, [&] {
            EnumWindows(close_boxes, reinterpret_cast<LPARAM>(&scan));
            return sim.boxes.size() > before;
        });
        return sim.boxes.size() > before ? sim.boxes[before] : std::string();
    }
    std::set<HWND> seen;
    ~Interactive()
    {
        if (squatter)
            CloseHandle(squatter);
    }
};

// The Ctrl accelerators pressed on the keyboard reach the Edit commands and Exit of the frame.
int scenario_accelerators()
{
    Interactive run("accelerators");
    Running &sim = run.sim;
    FoundWindows &found = run.found;
    HWND errors = run.errors, client = run.client;
    HWND output = found.frame ? find_child(found.frame, "Output") : nullptr;
    check(errors && output && client, "the frame and its text windows are up");
    if (errors && output && client) {
        SetForegroundWindow(found.frame);
        SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(errors), 0);
        SendMessageA(errors, WM_USER, 10025, 0);
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        std::string shown = edit_text(errors);
        press_ctrl('C');
        check(wait_until(5000, [&] { return clipboard_text() == shown; }),
              "Ctrl+C copies the selected text of Errors and Status");

        SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(output), 0);
        press_ctrl('V');
        check(wait_until(5000, [&] { return edit_text(output).find(shown) != std::string::npos; }),
              "Ctrl+V pastes it into Output");

        press_ctrl('Z');
        check(wait_until(5000, [&] { return edit_text(output).find(shown) == std::string::npos; }),
              "Ctrl+Z undoes the paste");

        press_ctrl('Q');
    }
    check(finish(sim, 10000) == 0, "Ctrl+Q ends the program with status 0");
    return failures;
}

// The box of the program that shows first within the wait, and the thread that shows it.
struct ShownBox {
    std::string text;
    DWORD thread = 0;
};

BOOL CALLBACK first_box(HWND window, LPARAM lParam)
{
    auto *found = reinterpret_cast<std::pair<DWORD, ShownBox> *>(lParam);
    std::string caption;
    if (!found->second.thread && message_box_of(window, found->first, &caption)) {
        EnumChildWindows(window, collect_text, reinterpret_cast<LPARAM>(&found->second.text));
        found->second.thread = GetWindowThreadProcessId(window, nullptr);
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

// An operating-system exception (here an access violation in a thread started at an address
// with no code) is reported in a box with its code, and the shutdown runs: both on the main
// thread, whether it was idle (a hidden "/n" run) or in the middle of a run of "/x".
int scenario_exception()
{
    for (bool running : {false, true}) {
        const std::string label = running ? "during a run: " : "idle: ";
        Running sim;
        Board board;
        if (!running) {
            if (!start_idle_simulator("exception", &sim, &board))
                return failures;
        } else {
            std::string dir = folder("exception_running");
            write_file(dir + "\\tr.ckt", LONG_TRANSIENT);
            sim = start(program, "/x tr.ckt", dir);
            if (!map_simulator_board(&board, sim))
                return failures;
            wait_for("the batch run to start", 10000,
                     [](const unsigned char *p) { return p[55] == 1 && p[50] == 1; }, board.bytes);
            Sleep(500);
        }
        HANDLE thread = CreateRemoteThread(sim.info.hProcess, nullptr, 0,
                                           reinterpret_cast<LPTHREAD_START_ROUTINE>(16), nullptr, 0, nullptr);
        check(thread != nullptr, label + "a faulting thread starts in the simulator");
        if (thread)
            CloseHandle(thread);
        std::pair<DWORD, ShownBox> found = {sim.info.dwProcessId, {}};
        wait_until(10000, [&] {
            EnumWindows(first_box, reinterpret_cast<LPARAM>(&found));
            return found.second.thread != 0;
        });
        const DWORD mainThread = sim.info.dwThreadId;
        int status = finish(sim, 10000);
        const std::string &box = found.second.text;
        check(status == 1, label + "the exception ends the program with status 1 (got " + std::to_string(status) + ")");
        check(box.find("Operating System Error") != std::string::npos &&
                  box.find("Terminating Application Voltrax4") != std::string::npos &&
                  box.find("Errorcode C0000005") != std::string::npos && sim.boxes.empty(),
              label + "one box: Operating System Error ... Errorcode C0000005 (got \"" + box + "\" and " +
                  std::to_string(sim.boxes.size()) + " more)");
        check(found.second.thread == mainThread, label + "the main thread shows the box and shuts down");
        check(board.bytes[48] == 0 && board.bytes[55] == 0, label + "the shutdown released the billboard");
        if (!running)
            check_divider_listing(work + "\\exception\\rc.OUT");
    }
    return failures;
}

// A routine of the hook library run on a thread inside the program, with its result; ~0u on
// failure.
DWORD hook_call(HANDLE process, const char *name, void *arg)
{
    return call_in_process_with(process, "vxwinhook.dll", name, arg);
}

// The text a hook routine writes into a 4096-byte buffer inside the program.
std::string hook_text(HANDLE process, const char *name)
{
    void *remote = VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
    if (!remote)
        return std::string();
    std::string text;
    if (hook_call(process, name, remote) != ~0u) {
        std::vector<char> bytes(4096);
        SIZE_T got = 0;
        if (ReadProcessMemory(process, remote, bytes.data(), bytes.size(), &got) && got == bytes.size())
            text.assign(bytes.data(), strnlen(bytes.data(), bytes.size()));
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return text;
}

// The enabled Edit items as the hook reads them inside the program; ~0u on failure.
DWORD edit_menu_state(HANDLE process)
{
    return hook_call(process, "EditMenuState", nullptr);
}

void set_clipboard_text(const char *text)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    if (text) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
        if (char *p = block ? static_cast<char *>(GlobalLock(block)) : nullptr) {
            std::strcpy(p, text);
            GlobalUnlock(block);
            SetClipboardData(CF_TEXT, block);
        }
    }
    CloseClipboard();
}

// The Edit items follow the active text window's selection and the clipboard each time a menu
// opens: bits Undo 1, Cut 2, Copy 4, Paste 8, Select All 16.
int scenario_edit_menu()
{
    Interactive run("edit_menu");
    Running &sim = run.sim;
    FoundWindows &found = run.found;
    HWND errors = run.errors, client = run.client;
    HWND edit = errors ? FindWindowExA(errors, nullptr, "Edit", nullptr) : nullptr;
    check(client && edit, "the frame and Errors and Status are up");
    if (client && edit) {
        SetForegroundWindow(found.frame);
        SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(errors), 0);
        SendMessageA(edit, EM_EMPTYUNDOBUFFER, 0, 0);
        struct Case { bool selected; const char *clipboard; DWORD enabled; const char *what; };
        const Case cases[] = {
            {true, "text", 2 | 4 | 8 | 16, "a selection and text on the clipboard"},
            {false, "text", 8 | 16, "no selection: Cut and Copy greyed"},
            {true, nullptr, 2 | 4 | 16, "an empty clipboard: Paste greyed"},
            {false, nullptr, 16, "neither: only Select All"},
        };
        for (const Case &c : cases) {
            SendMessageA(edit, EM_SETSEL, 0, c.selected ? -1 : 0);
            set_clipboard_text(c.clipboard);
            DWORD state = edit_menu_state(sim.info.hProcess);
            check(state == c.enabled, std::string("Edit menu with ") + c.what + " (got " +
                                          std::to_string(static_cast<long>(state)) + ")");
        }
        PostMessageA(found.frame, WM_COMMAND, 10006, 0);
    }
    check(finish(sim, 10000) == 0, "Exit ends the program with status 0");
    return failures;
}


// ---- windows of the program by caption, and the Stimulus window of r2 ----

struct Captioned {
    DWORD pid;
    const char *caption;
    HWND window = nullptr;
    int count = 0;
};

BOOL CALLBACK find_captioned(HWND window, LPARAM lParam)
{
    auto *found = reinterpret_cast<Captioned *>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char title[64] = "";
    SendMessageA(window, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title));
    if (pid == found->pid && !std::strcmp(title, found->caption) && IsWindowVisible(window)) {
        if (!found->window)
            found->window = window;
        found->count++;
    }
    return TRUE;
}

HWND find_captioned_window(DWORD pid, const char *caption, int *count = nullptr)
{
    Captioned found = {pid, caption};
    EnumWindows(find_captioned, reinterpret_cast<LPARAM>(&found));
    if (count)
        *count = found.count;
    return found.window;
}

std::string control_text(HWND control)
{
    char text[256] = "";
    SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// A window of the program with that caption, waited for while its boxes are closed.
HWND wait_window(BoxScan &scan, const char *caption, DWORD ms = 15000)
{
    HWND w = nullptr;
    wait_until(ms, [&] {
        EnumWindows(close_boxes, reinterpret_cast<LPARAM>(&scan));
        return (w = find_captioned_window(scan.pid, caption)) != nullptr;
    });
    check(w != nullptr, std::string("the window \"") + caption + "\" shows");
    return w;
}

// Chooses the first row of a list that begins with the text, as a click would.
void choose_row(BoxScan &scan, HWND w, int id, const char *text)
{
    HWND list = GetDlgItem(w, id);
    bool ok = wait_until(10000, [&] {
        EnumWindows(close_boxes, reinterpret_cast<LPARAM>(&scan));
        return SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)) != LB_ERR;
    });
    check(ok, std::string("the list ") + std::to_string(id) + " holds " + text);
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// The Stimulus window of r2's resistance, opened through Simulation Control's Stimulus Picker.
HWND open_r2_stimulus(BoxScan &scan)
{
    HWND control = wait_window(scan, "Simulation Control");
    if (!control)
        return nullptr;
    PostMessageA(GetDlgItem(control, 111), BM_CLICK, 0, 0);
    HWND picker = wait_window(scan, "Stimulus Picker");
    if (!picker)
        return nullptr;
    choose_row(scan, picker, 100, "r2");
    choose_row(scan, picker, 101, "resistance");
    PostMessageA(GetDlgItem(picker, 104), BM_CLICK, 0, 0);
    return wait_window(scan, "r2:resistance");
}

// ---- preferences, printing, the About box and the clipboard viewer ----

std::vector<std::string> file_lines(const std::string &path)
{
    std::vector<std::string> lines;
    std::istringstream in(normalised(read_file(path)));
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Interactive's runs hold the billboard's name, which gives a box of its own; a scenario may
// expect boxes of one more text.
void check_no_box_but_billboard(const Interactive &run, const char *expected = nullptr)
{
    for (const std::string &box : run.sim.boxes)
        check(box.find("ipc billboard") != std::string::npos || (expected && box.find(expected) != std::string::npos),
              "no other box (got \"" + box + "\")");
}

void save_preferences(HWND frame)
{
    SendMessageA(frame, WM_COMMAND, 4004, 0);
}

void exit_program(Interactive &run)
{
    if (run.found.frame)
        PostMessageA(run.found.frame, WM_COMMAND, 10006, 0);
    check(finish(run.sim, 10000) == 0, "Exit ends the program with status 0");
}

// Run by prefs.sh, which sets "VX@@@" to the folder prefs_dir in the prefix first.
int scenario_prefs()
{
    const std::string prefDir = folder("prefs_dir");
    const std::string prefFile = prefDir + "\\Voltx4.prf";
    const RECT moved = {37, 41, 337, 191};
    const POINT stimAt = {123, 77};
    std::string saved;
    {
        Interactive run("prefs");
        HWND output = run.found.frame ? find_child(run.found.frame, "Output") : nullptr;
        check(output != nullptr, "the first start shows its windows");
        if (output) {
            save_preferences(run.found.frame);
            std::vector<std::string> lines = file_lines(prefFile);
            check(lines.size() == 11, "Save Preferences writes 11 lines to the VX@@@ folder (got " +
                                          std::to_string(lines.size()) + ")");
            if (lines.size() == 11) {
                check(lines[0] == "Voltx4WPref,2-17-94", "line 1 is the identification");
                check(lines[1] == "schemlor" && lines[2] == "wavoramix", "the default sibling names");
                const char *shown[] = {"MainWin 44 ", "MemoryWin 44 ", "ErrorWin 44 ", "OutputWin 44 ",
                                       "StatusWin 44 "};
                for (int i = 0; i < 5; i++)
                    check(lines[3 + i].rfind(shown[i], 0) == 0, "row " + lines[3 + i]);
                check(lines[9] == "EditWin 0 0 0 0 0 0 0 0 0 0 0", "the EditWin row is zeros");
                check(lines[8].rfind("ControlWin 44 ", 0) == 0, "Simulation Control's row is saved");
                check(lines[10] == "StimWin 0 0 0 0 0 0 0 0 0 0 0",
                      "a window never opened keeps a row of zeros");
            }
            SetWindowPos(output, nullptr, moved.left, moved.top, moved.right - moved.left,
                         moved.bottom - moved.top, SWP_NOZORDER | SWP_NOACTIVATE);
            BoxScan scan = {run.sim.info.dwProcessId, &run.sim.boxes, &run.seen};
            if (HWND stim = open_r2_stimulus(scan))
                SetWindowPos(stim, nullptr, stimAt.x, stimAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            save_preferences(run.found.frame);
            saved = read_file(prefFile);
            check(normalised(saved).find("\nOutputWin 44 0 1 ") != std::string::npos &&
                      normalised(saved).find(" 37 41 337 191\nStatusWin") != std::string::npos,
                  "the moved Output window's normal rectangle is saved");
            std::vector<std::string> rows = file_lines(prefFile);
            std::istringstream stimRow(rows.size() == 11 ? rows[10] : "");
            std::string word;
            std::vector<std::string> fields;
            while (stimRow >> word)
                fields.push_back(word);
            check(fields.size() == 12 && fields[0] == "StimWin" && fields[8] == "123" && fields[9] == "77",
                  "the Stimulus window's placement is its row (got \"" + (rows.size() == 11 ? rows[10] : "") + "\")");
        }
        exit_program(run);
    }
    struct Case { const char *what; std::string text; bool restored; };
    std::string lowered = saved;
    if (!lowered.empty())
        lowered[0] = 'v';
    const Case cases[] = {
        {"the saved file restores the moved window", saved, true},
        {"a first line differing in case is ignored", lowered, false},
        {"a file cut inside a row is ignored", saved.substr(0, saved.size() / 2), false},
    };
    for (const Case &c : cases) {
        write_file(prefFile, c.text);
        Interactive run("prefs");
        HWND output = run.found.frame ? find_child(run.found.frame, "Output") : nullptr;
        RECT r = output ? rect_in_client(output) : RECT{};
        bool atMoved = r.left == moved.left && r.top == moved.top && r.right == moved.right &&
                       r.bottom == moved.bottom;
        check(output && atMoved == c.restored,
              std::string(c.what) + " (Output at " + std::to_string(r.left) + "," +
                  std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                  std::to_string(r.bottom) + ")");
        // the next Stimulus window opens where the saved one was
        BoxScan scan = {run.sim.info.dwProcessId, &run.sim.boxes, &run.seen};
        RECT at = {};
        HWND stim = output ? open_r2_stimulus(scan) : nullptr;
        if (stim)
            GetWindowRect(stim, &at);
        check(stim && (at.left == stimAt.x && at.top == stimAt.y) == c.restored,
              std::string(c.what) + " (the Stimulus window at " + std::to_string(at.left) + "," +
                  std::to_string(at.top) + ")");
        exit_program(run);
    }
    return failures;
}

// A print of the Output window into a metafile draws its lines, the long one wrapped at blanks;
// a print with Simulation Status active draws the tiles' page.
int scenario_print_metafile()
{
    Interactive run("print_metafile");
    HWND output = run.found.frame ? find_child(run.found.frame, "Output") : nullptr;
    HWND edit = output ? FindWindowExA(output, nullptr, "Edit", nullptr) : nullptr;
    check(edit != nullptr, "the Output window is up");
    const UINT printMessage = RegisterWindowMessageA("BLDPrintToMetafile");
    const std::string path = work + "\\print_metafile\\vxprint.emf";
    // wide letters, so that the line is wider than the page within the 255 characters read
    std::string longLine;
    for (int i = 10; i < 31; i++)
        longLine += "MMMMMMMMM" + std::to_string(i) + " ";
    if (edit) {
        std::string text = "first line of the listing\r\nsecond line\r\n\r\n" + longLine +
                           "\r\nlast line";
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        LRESULT done = SendMessageA(run.found.frame, printMessage, reinterpret_cast<WPARAM>(output), 0);
        check(done == 1, "the print into a metafile succeeds");
        std::vector<std::string> texts = metafile_texts(path);
        std::string listed;
        for (const std::string &t : texts)
            listed += " \"" + t + "\"";
        check(texts.size() >= 5 && texts[0] == "first line of the listing" &&
                  texts[1] == "second line" && texts.back() == "last line",
              "the metafile holds the Output window's lines (got" + listed + ")");
        std::string joined;
        for (size_t i = 2; i + 1 < texts.size(); i++) {
            check(!texts[i].empty() && texts[i].back() != ' ' && texts[i].front() != ' ',
                  "a wrapped piece is cut at a blank: \"" + texts[i] + "\"");
            joined += texts[i] + " ";
        }
        metafile_to_bitmap(path, work + "\\print_text.bmp");
        check(texts.size() > 5 && joined == longLine,
              "the long line is wrapped into " + std::to_string(texts.size() - 3) +
                  " pieces that give it back");
    }
    exit_program(run);
    check_no_box_but_billboard(run);
    return failures;
}

// Counts of the records of one type in an enhanced metafile.
int metafile_count(const std::string &path, DWORD type)
{
    HENHMETAFILE file = GetEnhMetaFileA(path.c_str());
    if (!file)
        return -1;
    UINT size = GetEnhMetaFileBits(file, 0, nullptr);
    std::vector<BYTE> bits(size);
    GetEnhMetaFileBits(file, size, bits.data());
    DeleteEnhMetaFile(file);
    int count = 0;
    for (size_t at = 0; at + 8 <= bits.size();) {
        const EMR *record = reinterpret_cast<const EMR *>(&bits[at]);
        if (record->nSize < 8 || at + record->nSize > bits.size())
            break;
        count += record->iType == type;
        at += record->nSize;
    }
    return count;
}

// With no text window active the print draws the Simulation Status tiles: two tiles of a
// transient run give two frames, their traces and their labels.
int scenario_print_tiles()
{
    Interactive run("print_tiles", "rc step\nV1 1 0 PULSE(0 1 0 1u 1u 10u 20u)\nR1 1 2 1k\n"
                                   "C1 2 0 1n\n.tran 0.1u 10u\n.view tran v(2) 0 1\n"
                                   ".view tran v(1) 0 1\n.end\n");
    HWND status = run.found.frame ? find_child(run.found.frame, "Simulation Status: rc.ckt") : nullptr;
    check(status != nullptr, "Simulation Status is up");
    if (status) {
        const UINT printMessage = RegisterWindowMessageA("BLDPrintToMetafile");
        const std::string path = work + "\\print_tiles\\vxprint.emf";
        SendMessageA(run.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(status), 0);
        LRESULT done = SendMessageA(run.found.frame, printMessage, 0, 0);
        check(done == 1, "the print of the tiles into a metafile succeeds");
        int frames = metafile_count(path, EMR_RECTANGLE);
        int lines = metafile_count(path, EMR_LINETO);
        check(frames == 2, "two tile frames drawn (got " + std::to_string(frames) + ")");
        check(lines > 20, "the traces drawn (" + std::to_string(lines) + " line segments)");
        check(!metafile_texts(path).empty(), "the tiles' labels drawn");
        metafile_to_bitmap(path, work + "\\print_tiles.bmp");
    }
    exit_program(run);
    check_no_box_but_billboard(run);
    return failures;
}

// The builder's texts, each ending in the one blank before the name, and the dialogs and
// pictures of printing, the About box and the clipboard viewer.
int scenario_builder_resources()
{
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    check(module != nullptr, "the program's resources can be read");
    if (!module)
        return failures;
    const char *texts[] = {"Cannot run ", "Cannot create dialog box ", "Cannot load menu ",
                           "Cannot load icon ", "Cannot load bitmap ", "Cannot create window "};
    for (UINT id = 4000; id <= 4005; id++) {
        char text[201] = "";
        LoadStringA(module, id, text, sizeof text);
        check(!std::strcmp(text, texts[id - 4000]), "string " + std::to_string(id) + " is \"" +
                                                        texts[id - 4000] + "\" (got \"" + text + "\")");
    }
    for (const char *dialog : {"CNXPRINT", "ABOUT", "CLIPVIEWER"})
        check(FindResourceA(module, dialog, RT_DIALOG) != nullptr, std::string("dialog ") + dialog);
    for (const char *bitmap : {"KORVALIS", "VOLTX4", "ADDRESS", "TBHELP", "DIALBTNS"})
        check(LoadBitmapA(module, bitmap) != nullptr, std::string("bitmap ") + bitmap);
    // the program's, Simulation Control's and the tool windows' icons
    for (const char *icon : {"VOLTX4", "VX4CTRL", "VX4TOOL"})
        check(FindResourceA(module, icon, RT_GROUP_ICON) != nullptr, std::string("icon ") + icon);
    FreeLibrary(module);
    return failures;
}

// File > Print and Page Setup on a machine without a printer: the common dialog says so, and
// the program goes on.
int scenario_print_menu()
{
    Interactive run("print_menu");
    check(run.found.frame != nullptr, "the frame is up");
    if (run.found.frame) {
        std::set<HWND> seen;
        BoxScan scan = {run.sim.info.dwProcessId, &run.sim.boxes, &seen};
        for (WPARAM command : {4000, 4001}) {
            PostMessageA(run.found.frame, WM_COMMAND, command, 0);
            for (int i = 0; i < 20; i++) {
                Sleep(100);
                EnumWindows(close_boxes, reinterpret_cast<LPARAM>(&scan));
            }
            DWORD_PTR answer = 0;
            check(SendMessageTimeoutA(run.found.frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) != 0,
                  "the frame answers after command " + std::to_string(command));
        }
        int noPrinter = 0;
        for (const std::string &box : run.sim.boxes)
            noPrinter += box.find("install a printer") != std::string::npos;
        check(noPrinter == 2, "both commands reach the print dialog, which finds no printer (" +
                                  std::to_string(noPrinter) + " boxes)");
    }
    exit_program(run);
    return failures;
}

// The script takes a screenshot between "ready" and "done" in the scenario's folder.
void screenshot_pause(const std::string &dir)
{
    write_file(dir + "\\ready", "");
    for (int i = 0; i < 600 && !exists(dir + "\\done"); i++)
        Sleep(100);
}

struct DialogFind {
    DWORD pid;
    const char *title;
    HWND found;
};

BOOL CALLBACK find_titled_dialog(HWND window, LPARAM lParam)
{
    DialogFind *f = reinterpret_cast<DialogFind *>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char title[128] = "", cls[64] = "";
    SendMessageA(window, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title));
    GetClassNameA(window, cls, sizeof cls);
    if (pid == f->pid && !std::strcmp(cls, "#32770") && !std::strcmp(title, f->title) &&
        IsWindowVisible(window)) {
        f->found = window;
        return FALSE;
    }
    return TRUE;
}

// Waits tries times 50 ms.
HWND wait_dialog(DWORD pid, const char *title, int tries = 100)
{
    DialogFind f = {pid, title, nullptr};
    for (int i = 0; i < tries && !f.found; i++) {
        Sleep(50);
        EnumWindows(find_titled_dialog, reinterpret_cast<LPARAM>(&f));
    }
    return f.found;
}

std::string item_text(HWND dialog, int id)
{
    char text[256] = "";
    SendMessageA(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// Normal view: the logo, name, version and notice; picture view: the address picture alone.
bool about_view_is(HWND about, bool pictures)
{
    bool ok = IsWindowVisible(GetDlgItem(about, 104)) == (pictures ? TRUE : FALSE);
    for (int id : {101, 102, 103, 105})
        ok = ok && IsWindowVisible(GetDlgItem(about, id)) == (pictures ? FALSE : TRUE);
    return ok;
}

void press_more(HWND about)
{
    SendMessageA(about, WM_COMMAND, MAKEWPARAM(100, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(about, 100)));
}

int scenario_about()
{
    Interactive run("about");
    check(run.found.frame != nullptr, "the frame is up");
    for (int round = 0; round < 2 && run.found.frame; round++) {
        PostMessageA(run.found.frame, WM_COMMAND, 10015, 0);
        HWND about = wait_dialog(run.sim.info.dwProcessId, "About");
        check(about != nullptr, "Help > About opens \"About\"");
        if (!about)
            break;
        check(item_text(about, 103) == "Version\n4f3.6", "the version item reads Version\\n4f3.6");
        check(item_text(about, 102) == "Voltx4" && item_text(about, 100) == "&More",
              "the short name and the &More button");
        check(about_view_is(about, false), "the About box opens in the normal view");
        if (round == 0)
            screenshot_pause(work + "\\about");
        press_more(about);
        check(about_view_is(about, true), "one press of &More shows the picture");
        if (round == 0) {
            press_more(about);
            check(about_view_is(about, false), "a second press gives the normal view back");
            press_more(about);  // closed in the picture view: the next opening starts normal
        }
        SendMessageA(about, WM_COMMAND, IDOK, 0);
        for (int i = 0; i < 50 && IsWindow(about); i++)
            Sleep(50);
        check(!IsWindow(about), "Done closes the About box");
    }
    exit_program(run);
    return failures;
}

// A help request without the help file beside the program: a box names the missing file.
void check_help_box(Interactive &run, const std::string &what)
{
    std::string box = run.next_box();
    const std::string text = "Cannot open help file ";
    check(box.rfind(text, 0) == 0 && box.size() > text.size() + 10 &&
              box.compare(box.size() - 10, 10, "voltx4.hlp") == 0 && box.find(':') != std::string::npos,
          what + ": a box names the missing help file with its path (got \"" + box + "\")");
}

// Shift+F1 enters help mode: the next menu command shows its help (here the box that names the
// missing help file) instead of running, and leaves help mode, so the same command then runs.
int scenario_help_mode()
{
    Interactive run("help_mode");
    check(run.found.frame != nullptr, "the frame is up");
    if (run.found.frame) {
        SetForegroundWindow(run.found.frame);
        Sleep(200);
        keybd_event(VK_SHIFT, 0, 0, 0);
        keybd_event(VK_F1, 0, 0, 0);
        keybd_event(VK_F1, 0, KEYEVENTF_KEYUP, 0);
        keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
        Sleep(300);
        PostMessageA(run.found.frame, WM_COMMAND, 10015, 0);
        check_help_box(run, "About in help mode");
        check(!wait_dialog(run.sim.info.dwProcessId, "About", 20), "in help mode About is not run");
        PostMessageA(run.found.frame, WM_COMMAND, 10015, 0);
        HWND about = wait_dialog(run.sim.info.dwProcessId, "About");
        check(about != nullptr, "after it the command runs again");
        if (about)
            SendMessageA(about, WM_COMMAND, IDOK, 0);
    }
    exit_program(run);
    check_no_box_but_billboard(run, "Cannot open help file ");
    return failures;
}

int scenario_clipboard()
{
    Interactive run("clipboard");
    check(run.found.frame != nullptr, "the frame is up");
    if (run.found.frame) {
        set_clipboard_text("clipboard text\r\nfrom the helper");
        PostMessageA(run.found.frame, WM_COMMAND, 4002, 0);
        HWND viewer = wait_dialog(run.sim.info.dwProcessId, "Clipboard");
        check(viewer != nullptr, "Edit > Show Clipboard opens \"Clipboard\"");
        if (viewer) {
            check(item_text(viewer, 100) == "clipboard text\r\nfrom the helper",
                  "the viewer shows the clipboard's text (got \"" + item_text(viewer, 100) + "\")");
            set_clipboard_text("changed text");
            std::string shown;
            for (int i = 0; i < 50 && shown != "changed text"; i++) {
                Sleep(50);
                shown = item_text(viewer, 100);
            }
            check(shown == "changed text", "the viewer follows a change of the clipboard");
            SendMessageA(run.found.frame, WM_COMMAND, 4002, 0);
            int count = 0;
            for (HWND w = FindWindowA("#32770", "Clipboard"); w;
                 w = FindWindowExA(nullptr, w, "#32770", "Clipboard")) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                count += pid == run.sim.info.dwProcessId;
            }
            check(count == 1, "Show Clipboard twice keeps one viewer");
            screenshot_pause(work + "\\clipboard");
            SendMessageA(viewer, WM_COMMAND, IDCANCEL, 0);
            check(!IsWindow(viewer), "Cancel closes the viewer");
        }
    }
    exit_program(run);
    check_no_box_but_billboard(run);
    return failures;
}

// The help file is not shipped (it cannot be compiled here): Help > Contents, How to Use Help
// and F1 each say which file is missing, and the program goes on.
int scenario_help_menu()
{
    Interactive run("help_menu");
    check(run.found.frame != nullptr, "the frame is up");
    if (run.found.frame) {
        PostMessageA(run.found.frame, WM_COMMAND, 10013, 0);
        check_help_box(run, "Help > Contents");
        PostMessageA(run.found.frame, WM_COMMAND, 10014, 0);
        check_help_box(run, "Help > How to Use Help");
        SetForegroundWindow(run.found.frame);
        Sleep(200);
        keybd_event(VK_F1, 0, 0, 0);
        keybd_event(VK_F1, 0, KEYEVENTF_KEYUP, 0);
        check_help_box(run, "F1 in the frame");
        DWORD_PTR answer = 0;
        check(SendMessageTimeoutA(run.found.frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) != 0,
              "the frame answers after the help requests");
    }
    exit_program(run);
    check_no_box_but_billboard(run, "Cannot open help file ");
    return failures;
}

}  // namespace

// ---- Simulation Control, driven by its messages ----

// "/x" of a deck in a folder of its own, driven through Simulation Control's messages once the
// batch run has ended and the window shows; the program's boxes are recorded and closed while
// it waits.
struct Control {
    std::string dir;
    Running sim;
    DWORD pid = 0;
    HWND window = nullptr;  // Simulation Control
    FoundWindows found = {};
    std::set<HWND> seen;
    BoxScan scan = {};
    bool up = false;

    Control(const std::string &name, const char *deck, const char *file = "tr.ckt", bool waitForBatch = true)
    {
        dir = folder(name);
        write_file(dir + "\\" + file, deck);
        sim = start(program, std::string("/x ") + file, dir);
        pid = found.pid = sim.info.dwProcessId;
        scan = {pid, &sim.boxes, &seen};
        if (waitForBatch)
            wait_up();
    }
    bool wait_up(DWORD ms = 30000)
    {
        up = watch(ms, [&] {
            if (!window)
                window = find_captioned_window(pid, "Simulation Control");
            if (!found.frame)
                EnumWindows(find_frame, reinterpret_cast<LPARAM>(&found));
            return window && found.frame && plots() >= 1 && enabled(120) && !enabled(123);
        });
        check(up, "Simulation Control shows after the batch run, with the batch run's plot");
        if (!up)
            finish(sim, 1000);
        else
            check_opened_clear(found.frame, window, "Simulation Control", {}, true);
        return up;
    }
    HWND item(int id) const { return GetDlgItem(window, id); }
    LRESULT plots() const { return SendMessageA(item(116), CB_GETCOUNT, 0, 0); }
    std::string plot_names() const
    {
        std::string names;
        // the wide form: Wine hands another process's list text over in it
        for (LRESULT i = 0; i < plots(); ++i) {
            wchar_t text[64] = L"";
            if (SendMessageW(item(116), CB_GETLBTEXTLEN, i, 0) < 64)
                SendMessageW(item(116), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            if (!names.empty())
                names += ' ';
            for (const wchar_t *w = text; *w; ++w)
                names += static_cast<char>(*w);
        }
        return names;
    }
    void click(int id) const { PostMessageA(item(id), BM_CLICK, 0, 0); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    template <typename Done>
    bool watch(DWORD ms, Done done)
    {
        return wait_until(ms, [&] {
            EnumWindows(close_boxes, reinterpret_cast<LPARAM>(&scan));
            return done();
        });
    }
    // idle by the buttons, and still so a few time slices later (a run that has just begun
    // has not yet switched them)
    bool idle_state() const { return enabled(120) && !enabled(121) && !enabled(122) && !enabled(123); }
    template <typename Done>
    bool settled(DWORD ms, Done done)
    {
        return watch(ms, [&] {
            if (!done() || !idle_state())
                return false;
            Sleep(400);
            return done() && idle_state();
        });
    }
    HWND child(const char *title) const { return find_child(found.frame, title); }
    HWND window_of(const char *caption, DWORD ms = 15000) { return wait_window(scan, caption, ms); }
    void choose(HWND w, int id, const char *text) { choose_row(scan, w, id, text); }
    // In a selection dialog: a part's parameter (or a node class's node) chosen and Select pressed.
    void select_row(HWND w, const char *part, const char *row)
    {
        choose(w, 100, part);
        choose(w, 101, row);
        SendMessageA(w, WM_COMMAND, MAKEWPARAM(104, BN_CLICKED), 0);
    }
    // A Measurements window's lines as its Copy button puts them on the clipboard.
    std::string copied(HWND meas)
    {
        std::string text;
        for (int tries = 0; tries < 50 && text.empty(); ++tries) {
            SendMessageA(GetDlgItem(meas, 104), BM_CLICK, 0, 0);
            if (OpenClipboard(nullptr)) {
                if (HANDLE data = GetClipboardData(CF_TEXT)) {
                    if (const char *bytes = static_cast<const char *>(GlobalLock(data))) {
                        text = bytes;
                        GlobalUnlock(data);
                    }
                }
                CloseClipboard();
            }
            if (text.empty())
                Sleep(100);
        }
        return text;
    }
    std::string value_of(HWND meas, const std::string &name)
    {
        std::string text = copied(meas);
        size_t at = text.find(name + " ");
        if (at == std::string::npos)
            return std::string("(none in \"" + text + "\")");
        size_t eq = text.find("= ", at), end = text.find("\r\n", at);
        return eq == std::string::npos || end == std::string::npos ? text : text.substr(eq + 2, end - eq - 2);
    }
    void shows(HWND meas, const std::string &name, const std::string &value)
    {
        std::string got;
        bool ok = watch(20000, [&] { return (got = value_of(meas, name)) == value; });
        check(ok, "the Measurements window shows " + name + " = " + value + " (got " + got + ")");
    }
    // Runs a script from the editor and waits until the program is idle again.
    bool script(const char *text, DWORD ms = 60000)
    {
        SendMessageA(item(100), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        click(124);
        return settled(ms, [] { return true; });
    }
    // The frame closed by the test: the program must end with status 0.
    void close()
    {
        PostMessageA(found.frame, WM_CLOSE, 0, 0);
        check(finish(sim, 10000) == 0, "closing the frame ends the program with status 0");
    }
    // The screenshot script's "ready" and "done" files in the folder.
    void screenshot() const
    {
        write_file(dir + "\\ready", "");
        wait_until(60000, [&] { return exists(dir + "\\done"); });
    }
};

// Start, a plot per accumulated run, Pause and Resume of a long transient, Abort with
// "Job aborted" and a Start after it, and a script whose while has no end.
int scenario_simctrl()
{
    Control c("simctrl", TRANSIENT);
    if (!c.up)
        return failures;
    Running &sim = c.sim;
    FoundWindows &found = c.found;
    DWORD pid = c.pid;
    const std::string &dir = c.dir;
    auto item = [&](int id) { return c.item(id); };
    auto plots = [&] { return c.plots(); };
    auto click = [&](int id) { c.click(id); };
    auto enabled = [&](int id) { return c.enabled(id); };
    auto watch = [&](DWORD ms, auto done) { return c.watch(ms, done); };
    auto idle_state = [&] { return c.idle_state(); };
    auto settled = [&](DWORD ms, auto done) { return c.settled(ms, done); };
    HWND errors = find_child(found.frame, "Errors and Status");
    check(SendMessageA(item(105), BM_GETCHECK, 0, 0) == BST_CHECKED, "the transient radio is checked");
    check(!enabled(121) && !enabled(122) && !enabled(123), "idle: Pause, Resume and Abort are off");
    // a double click on the tile opens Waveform Scaling for it
    HWND status = find_child(found.frame, "Simulation Status: tr.ckt");
    PostMessageA(status, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, 100));
    HWND scaling = nullptr;
    check(wait_until(10000, [&] { return (scaling = find_captioned_window(pid, "Waveform Scaling")) != nullptr; }),
          "a double click on the tile opens Waveform Scaling");
    if (scaling) {
        check(control_text(GetDlgItem(scaling, 101)) == "v(2)", "it edits the tile of v(2)");
        check(control_text(GetDlgItem(scaling, 102)) == "4.000" && control_text(GetDlgItem(scaling, 103)) == "-2.000",
              "with its height and bottom (got " + control_text(GetDlgItem(scaling, 102)) + ", " +
                  control_text(GetDlgItem(scaling, 103)) + ")");
        check(control_text(GetDlgItem(scaling, 105)) == "Delete", "an existing tile can be deleted");
        PostMessageA(scaling, WM_COMMAND, IDCANCEL, 0);
        check(wait_until(10000, [&] { return !IsWindow(scaling); }), "Cancel closes it");
    }
    // the Command window opens once; a second request focuses it
    click(112);
    click(112);
    int commands = 0;
    // the count is read before the message is made of it
    bool once = wait_until(10000, [&] { return find_captioned_window(pid, "Command", &commands) != nullptr; }) &&
                (Sleep(300), find_captioned_window(pid, "Command", &commands), commands == 1);
    check(once, "the Command window opens once (" + std::to_string(commands) + ")");
    if (HWND commandWindow = find_captioned_window(pid, "Command")) {
        // its lines are typed commands: a redirection writes its file, and "!!" repeats a line
        HWND output = find_child(found.frame, "Output");
        size_t before = edit_text(output).size();
        SendMessageA(GetDlgItem(commandWindow, 100), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>("echo typed > cw.txt\r\necho again\r\n!!\r\n"));
        PostMessageA(GetDlgItem(commandWindow, 113), BM_CLICK, 0, 0);
        std::string shown;
        check(wait_until(10000, [&] {
                  shown = edit_text(output).substr(before);
                  return shown.find("again\r\necho again\r\nagain\r\n") != std::string::npos;
              }),
              "the Command window's \"!!\" repeats its line before (got \"" + shown + "\")");
        check(read_file(dir + "\\cw.txt") == "typed\r\n" && shown.find("typed") == std::string::npos,
              "its redirected line went to the file, not to the Output window");
        PostMessageA(commandWindow, WM_CLOSE, 0, 0);
    }

    // Script Help of the command table's row of tran, as the Script Atoms menu opens it (the rows
    // are tried in order), and its edit line inserted into the script
    SendMessageA(item(100), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    bool helped = false;
    for (int id = 10000; id < 10100 && !helped; ++id) {
        PostMessageA(c.window, WM_COMMAND, static_cast<WPARAM>(id), 0);
        HWND help = nullptr;
        if (!wait_until(5000, [&] { return (help = find_captioned_window(pid, "Script Help")) != nullptr; }))
            break;
        if (control_text(GetDlgItem(help, 106)) == "tran ") {
            helped = true;
            check(control_text(GetDlgItem(help, 103)) == "Performs a time domain analysis" &&
                      control_text(GetDlgItem(help, 104)) == "tran tstep tstop tstart tmax" &&
                      control_text(GetDlgItem(help, 105)) == "tran 1n 500n",
                  "Script Help shows tran's purpose, syntax and example");
            PostMessageA(help, WM_COMMAND, IDOK, 0);
        } else {
            PostMessageA(help, WM_COMMAND, IDCANCEL, 0);
        }
        wait_until(5000, [&] { return !IsWindow(help); });
    }
    check(helped, "Script Help opens for the row of tran");
    bool inserted = wait_until(5000, [&] { return control_text(item(100)) == "tran "; });
    check(inserted, "OK inserts its edit line into the script (got \"" + control_text(item(100)) + "\")");
    SendMessageA(item(100), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));

    // no AC plot: its radio beeps and the transient radio is checked again
    SendMessageA(item(102), BM_CLICK, 0, 0);
    check(SendMessageA(item(105), BM_GETCHECK, 0, 0) == BST_CHECKED &&
              SendMessageA(item(102), BM_GETCHECK, 0, 0) != BST_CHECKED,
          "the AC radio without an AC plot gives the transient radio back");

    SendMessageA(item(117), BM_CLICK, 0, 0);  // Accumulate Plots
    click(105);
    click(120);
    check(settled(30000, [&] { return plots() == 2; }),
          "Start of the transient adds a plot to the list");

    // a long transient from the script editor: Pause holds it, Resume finishes it
    SendMessageA(item(100), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("tran 0.01u 20m\r\n"));
    click(124);
    check(watch(30000, [&] { return enabled(121); }), "Pause is on while the transient runs");
    click(121);
    check(watch(30000, [&] { return enabled(122) && !enabled(121); }), "after Pause, Resume is on");
    LRESULT pausedPlots = plots();
    Sleep(500);
    check(enabled(122) && plots() == pausedPlots, "the paused run stays paused");
    click(122);
    check(settled(120000, [] { return true; }), "Resume finishes the run");
    // the interrupted run is not started again: it goes on from where it stopped
    std::string log = edit_text(errors);
    check(log.find("tran simulation interrupted") != std::string::npos, "the paused run was interrupted");
    check(log.find("Note: run starting") == std::string::npos, "Resume continued the interrupted run");
    check(plots() >= 3, "the script's run is listed");
    HWND output = find_child(found.frame, "Output");
    // the last value a script prints of an expression
    auto printed = [&](const char *script, const std::string &expression) {
        const std::string mark = expression + " = ";
        size_t before = edit_text(output).size();
        SendMessageA(item(100), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(script));
        click(124);
        std::string value;
        watch(120000, [&] {
            std::string text = edit_text(output);
            size_t at = text.rfind(mark);
            if (at == std::string::npos || at < before || !idle_state())
                return false;
            value = text.substr(at + mark.size(), text.find_first_of("\r\n", at) - at - mark.size());
            return true;
        });
        return value;
    };
    std::string paused = printed("print v(2)[length(v(2))-1]\r\n", "v(2)[length(v(2))-1]");
    std::string straight = printed("tran 0.01u 20m\r\nprint v(2)[length(v(2))-1]\r\n", "v(2)[length(v(2))-1]");
    check(!paused.empty() && paused == straight,
          "the paused and resumed run ends where an uninterrupted one does (" + paused + ", " + straight + ")");

    // Abort: "Job aborted", then Start works again
    click(124);
    check(watch(30000, [&] { return enabled(123) && enabled(121); }), "Abort is on while the script runs");
    click(123);
    check(settled(60000, [] { return true; }), "after Abort the program is idle again");
    check(watch(10000, [&] { return edit_text(errors).find("Job aborted") != std::string::npos; }),
          "Abort reports \"Job aborted\"");
    LRESULT before = plots();
    click(120);
    check(settled(60000, [&] { return plots() == before + 1; }), "a Start after Abort runs");
    std::string end = printed("print time[length(time)-1]\r\n", "time[length(time)-1]");
    // the script's tran command was the last transient card read: Start runs it whole
    check(end == "2.000000e-02", "it runs the last transient card to its end (got " + end + ")");

    // a while without its end is refused with a box
    size_t boxes = sim.boxes.size();
    SendMessageA(item(100), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("while 1\r\nprint 1\r\n"));
    click(124);
    check(watch(10000, [&] { return sim.boxes.size() > boxes; }), "the unbalanced script gives a box");
    if (sim.boxes.size() > boxes)
        check(sim.boxes[boxes] == "There is a missing 'end' statement in the script.",
              "the box names the missing end (got \"" + sim.boxes[boxes] + "\")");
    write_file(dir + "\\ready", "");
    wait_until(60000, [&] { return exists(dir + "\\done"); });
    PostMessageA(found.frame, WM_CLOSE, 0, 0);
    check(finish(sim, 10000) == 0, "closing the frame ends the program with status 0");
    return failures;
}

const char *const THREE_TILES =
    "three tiles\nV1 1 0 PULSE(0 1 0 1u 1u 10u 20u)\nR1 1 2 1k\nC1 2 0 1n\nR2 2 3 1k\nC2 3 0 1n\n"
    ".tran 0.1u 40u\n.view tran v(1) 0 1\n.view tran v(2) 0 1\n.view tran v(3) 0 1\n.end\n";

// Simulation Status with three tiles, as the batch run leaves it: both scroll bars there from
// the first show, their ranges the tiles' area (640 wide; two rows of 112 under the 60-pixel
// header, 284 high) and their pages the client's size; the thumb follows the view when it is
// paged, when the window narrows and when it grows wider than the view. The screenshot is of
// the start-up state.
int scenario_simstat()
{
    Control c("simstat", THREE_TILES);
    if (!c.up)
        return failures;
    HWND status = c.child("Simulation Status: tr.ckt");
    check(status != nullptr, "Simulation Status is up");
    if (!status) {
        c.close();
        return failures;
    }
    auto field = [&](bool vertical, int which) {
        return static_cast<int>(hook_call(c.sim.info.hProcess, "SimStatScroll",
                                          reinterpret_cast<void *>(static_cast<uintptr_t>((vertical ? 0x100 : 0) | which))));
    };
    auto width = [&] {
        RECT r;
        GetClientRect(status, &r);
        return static_cast<int>(r.right);
    };
    LONG style = GetWindowLongA(status, GWL_STYLE);
    check((style & (WS_HSCROLL | WS_VSCROLL)) == (WS_HSCROLL | WS_VSCROLL),
          "both scroll bars from the first show (style " + std::to_string(style) + ")");
    RECT client;
    GetClientRect(status, &client);
    check(client.right < 640, "the start-up layout is narrower than the tiles (" + std::to_string(client.right) + ")");
    struct Case { bool vertical; int which, value; const char *what; };
    const Case startup[] = {
        {false, 0, 0, "horizontal minimum"}, {false, 1, 639, "horizontal maximum: 640 wide"},
        {false, 2, static_cast<int>(client.right), "horizontal page: the client's width"},
        {false, 3, 0, "horizontal position"}, {true, 0, 0, "vertical minimum"},
        {true, 1, 283, "vertical maximum: 284 high"},
        {true, 2, std::min(static_cast<int>(client.bottom), 284), "vertical page: the client's height, at most the range"},
        {true, 3, 0, "vertical position"},
    };
    for (const Case &k : startup)
        check(field(k.vertical, k.which) == k.value,
              std::string(k.what) + " (got " + std::to_string(field(k.vertical, k.which)) + ")");
    c.screenshot();

    SendMessageA(status, WM_HSCROLL, SB_PAGEDOWN, 0);
    int at = std::min(width(), 640 - width());
    check(field(false, 3) == at, "a page right moves the thumb to " + std::to_string(at) + " (got " +
                                     std::to_string(field(false, 3)) + ")");
    RECT outer;
    GetWindowRect(status, &outer);
    SetWindowPos(status, nullptr, 0, 0, outer.right - outer.left - 100, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    check(field(false, 2) == width() && field(false, 3) == at, "narrower: the page follows, the thumb stays");
    SendMessageA(status, WM_HSCROLL, SB_PAGEDOWN, 0);
    check(field(false, 3) == std::min(at + width(), 640 - width()), "another page right, as far as the view goes");
    SetWindowPos(status, nullptr, 0, 0, 760, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
    check(width() >= 640 && field(false, 3) == 0 && (GetWindowLongA(status, GWL_STYLE) & WS_HSCROLL),
          "wider than the view: back at the origin, the bar stays");
    c.close();
    return failures;
}

// Escape held while the first batch run of "/x" runs ends it as Simulation Control's Abort
// does: "Job aborted" in the Errors window, which comes forward, as well as in the .ERR file.
// With Accumulate Plots unchecked, every later run refills the aborted run's plot: a Start, a
// paused and resumed run, an aborted one and a Start after it.
int scenario_abort_reuse()
{
    Control c("abort_reuse", LONG_TRANSIENT, "tr.ckt", false);
    // Simulation Control is made, hidden, just before the batch run starts
    bool running = c.watch(30000, [&] {
        if (!c.found.frame)
            EnumWindows(find_frame, reinterpret_cast<LPARAM>(&c.found));
        return c.found.frame && FindWindowA(WC_DIALOG, "Simulation Control");
    });
    check(running, "the batch run starts");
    if (running) {
        SetForegroundWindow(c.found.frame);
        Sleep(300);
        keybd_event(VK_ESCAPE, 0, 0, 0);
        Sleep(200);
        keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    }
    if (!c.wait_up())
        return failures;
    HWND errors = c.child("Errors and Status");
    HWND client = FindWindowExA(c.found.frame, nullptr, "MDIClient", nullptr);
    check(edit_text(errors).find("Job aborted") != std::string::npos,
          "\"Job aborted\" shows in the Errors window (got \"" + edit_text(errors) + "\")");
    check(active_child(client) == errors, "the Errors window comes forward");
    std::string log = read_file(c.dir + "\\tr.ERR");
    check(log.find("Job aborted") != std::string::npos && log.find("run simulation interrupted") != std::string::npos,
          "tr.ERR holds \"Job aborted\" and the interrupted run");
    check(c.plot_names() == "tran1", "the aborted batch run made tran1 (got " + c.plot_names() + ")");
    auto run_to_end = [&](const char *what) {
        bool done = c.settled(120000, [] { return true; });
        check(done && c.plot_names() == "tran1", std::string(what) + " refills tran1 (got " + c.plot_names() + ")");
    };
    // a shorter transient becomes the kept card that Start runs
    SendMessageA(c.item(100), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("tran 0.01u 60m\r\n"));
    c.click(124);
    run_to_end("a shorter transient after the aborted batch run");
    c.click(120);
    check(c.watch(30000, [&] { return c.enabled(121); }), "Pause is on while the Start runs");
    c.click(121);
    check(c.watch(30000, [&] { return c.enabled(122); }), "after Pause, Resume is on");
    c.click(122);
    run_to_end("the paused and resumed run");
    c.click(120);
    check(c.watch(30000, [&] { return c.enabled(123) && c.enabled(121); }), "Abort is on while the Start runs");
    c.click(123);
    run_to_end("the aborted run");
    c.click(120);
    run_to_end("a Start after the aborted run");
    c.close();
    return failures;
}

// Keys pressed on the keyboard while the window is in front.
void press_keys(HWND window, std::initializer_list<BYTE> keys)
{
    SetForegroundWindow(window);
    Sleep(200);
    for (BYTE key : keys) {
        keybd_event(key, 0, 0, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
        Sleep(100);
    }
}

// The tool windows as a user meets them: each has icons of its own (Simulation Control the
// VX4CTRL ones), F1 in each modeless one asks for the help of its context (here the box that
// names the missing help file), and Enter and Escape close the Stimulus and Control Vector
// windows, the Command window and the Stimulus Picker.
int scenario_tool_keys()
{
    Control c("tool_keys", DIVIDER, "dv.ckt");
    if (!c.up)
        return failures;
    // read inside the program: another process gets no icon handles
    auto icons = [&](HWND w, const std::string &what) {
        DWORD shown = w ? hook_call(c.sim.info.hProcess, "WindowIcons", w) : ~0u;
        check(shown != ~0u && (shown & 3) == 3 && !(shown & 4), what + " has icons of its own (" + std::to_string(shown) + ")");
        return w;
    };
    auto help = [&](HWND w, const std::string &what) {
        size_t before = c.sim.boxes.size();
        press_keys(w, {VK_F1});
        bool shown = c.watch(5000, [&] { return c.sim.boxes.size() > before; });
        check(shown && c.sim.boxes[before].rfind("Cannot open help file ", 0) == 0,
              "F1 in " + what + " asks for its help (got \"" + (shown ? c.sim.boxes[before] : "") + "\")");
    };
    auto closes = [&](HWND w, BYTE key, const std::string &what) {
        press_keys(w, {key});
        check(c.watch(5000, [&] { return !IsWindow(w); }), what);
    };
    auto open = [&](int button, const char *caption) {
        c.click(button);
        return c.window_of(caption);
    };
    icons(c.window, "Simulation Control");
    help(c.window, "Simulation Control");
    if (HWND command = icons(open(112, "Command"), "the Command window")) {
        help(command, "the Command window");
        closes(command, VK_ESCAPE, "Escape closes the Command window");
    }
    if (HWND picker = icons(open(111, "Stimulus Picker"), "the Stimulus Picker")) {
        help(picker, "the Stimulus Picker");
        c.choose(picker, 100, "r2");
        c.choose(picker, 101, "resistance");
        for (BYTE key : {VK_RETURN, VK_ESCAPE}) {
            PostMessageA(GetDlgItem(picker, 104), BM_CLICK, 0, 0);
            if (HWND stim = icons(c.window_of("r2:resistance"), "the Stimulus window")) {
                if (key == VK_RETURN)
                    help(stim, "the Stimulus window");
                closes(stim, key, std::string(key == VK_RETURN ? "Enter" : "Escape") + " closes the Stimulus window");
            }
        }
        closes(picker, VK_ESCAPE, "Escape closes the Stimulus Picker");
    }
    if (HWND select = open(109, "Select Expression Parameters")) {
        c.select_row(select, "r1", "resistance");
        PostMessageA(select, WM_COMMAND, MAKEWPARAM(107, BN_CLICKED), 0);
        if (HWND vector = icons(c.window_of("Control Vector 1"), "the Control Vector window")) {
            help(vector, "the Control Vector window");
            closes(vector, VK_ESCAPE, "Escape closes the Control Vector window");
        }
    }
    if (HWND select = open(110, "Select Measurement Parameters")) {
        c.select_row(select, "Main Nodes", "v(2)");
        PostMessageA(select, WM_COMMAND, MAKEWPARAM(107, BN_CLICKED), 0);
        if (HWND meas = icons(c.window_of("Measurements 1"), "the Measurements window"))
            help(meas, "the Measurements window");
    }
    c.close();
    return failures;
}

// The divider with a capacitor at its middle node and a pulse train on its source's DC value.
const char *const PULSED_DIVIDER =
    "pulsed divider\nV1 1 0 DC 10 PULSE(0 10 0 1u 1u 10u 20u)\nR1 1 2 1k\nR2 2 0 1k\nC1 2 0 1n\n.op\n.end\n";

// How a Stimulus window's Set reruns the circuit. The first Set presses Start, since the checked
// analysis (the operating point of the batch run) was never started: with Accumulate Plots on,
// its run adds a plot. The next Set leaves the rerun to the idle step: a quick operating point,
// no plot. During a started transient the Measurements rows of vectors follow each point and
// the parameter rows wait for a Refresh; a Set while that run is paused re-solves the operating
// point at once, which refreshes every row.
int scenario_stimulus_runs()
{
    Control c("stimulus_runs", PULSED_DIVIDER, "dv.ckt");
    if (!c.up)
        return failures;
    HWND meas = nullptr, stim = nullptr;
    if (HWND select = (c.click(110), c.window_of("Select Measurement Parameters"))) {
        c.select_row(select, "Main Nodes", "v(2)");
        c.select_row(select, "r2", "resistance");
        c.select_row(select, "r1", "i");
        PostMessageA(select, WM_COMMAND, MAKEWPARAM(107, BN_CLICKED), 0);
        meas = c.window_of("Measurements 1");
    }
    if (HWND picker = (c.click(111), c.window_of("Stimulus Picker"))) {
        c.choose(picker, 100, "r2");
        c.choose(picker, 101, "resistance");
        PostMessageA(GetDlgItem(picker, 104), BM_CLICK, 0, 0);
        stim = c.window_of("r2:resistance");
    }
    if (!meas || !stim) {
        c.close();
        return failures;
    }
    auto set = [&](const char *value) {
        SendMessageA(GetDlgItem(stim, 115), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value));
        PostMessageA(GetDlgItem(stim, 112), BM_CLICK, 0, 0);
    };
    c.shows(meas, "v(2)", "5.00");
    SendMessageA(c.item(117), BM_CLICK, 0, 0);  // Accumulate Plots
    set("3k");
    c.shows(meas, "v(2)", "7.50");
    bool added = c.settled(20000, [&] { return c.plot_names() == "op1 op2"; });
    check(added, "the first Set starts the checked operating point, which adds op2 (got " + c.plot_names() + ")");
    set("4k");
    c.shows(meas, "v(2)", "8.00");
    bool kept = c.settled(20000, [] { return true; }) && c.plot_names() == "op1 op2";
    check(kept, "the next Set is rerun by the idle step without a plot (got " + c.plot_names() + ")");
    SendMessageA(c.item(117), BM_CLICK, 0, 0);

    // a transient becomes the kept card; Start runs it and Pause holds it
    check(c.script("tran 0.01u 60m\r\n"), "the script's transient runs");
    std::string startValue = c.value_of(meas, "r1[i]");
    c.click(120);
    check(c.watch(30000, [&] { return c.enabled(121); }), "Pause is on while the Start runs");
    Sleep(300);  // well into the run, away from its first point
    c.click(121);
    check(c.watch(30000, [&] { return c.enabled(122); }), "after Pause, Resume is on");
    std::string during = c.value_of(meas, "v(2)");
    std::string held = c.value_of(meas, "r1[i]");
    check(during != "0", "the vector row follows the run away from its first point (got " + during + ")");
    PostMessageA(GetDlgItem(meas, 105), BM_CLICK, 0, 0);
    std::string refreshed;
    bool waited = c.watch(10000, [&] { return (refreshed = c.value_of(meas, "r1[i]")) != held; });
    check(waited, "the parameter row waits for a Refresh (" + startValue + ", " + held + ", then " + refreshed + ")");
    set("2k");
    c.shows(meas, "r2[resistance]", "2.00K");
    c.click(122);
    check(c.settled(60000, [] { return true; }), "Resume finishes the run");
    c.close();
    return failures;
}

// The Script Atoms button with its picture and the menu it opens, for the screenshot.
int scenario_atoms()
{
    Control c("atoms", TRANSIENT);
    if (!c.up)
        return failures;
    SetForegroundWindow(c.window);
    Sleep(200);
    c.click(126);
    Sleep(500);
    press_keys(c.window, {VK_DOWN, VK_DOWN, VK_RIGHT});
    c.screenshot();
    press_keys(c.window, {VK_ESCAPE, VK_ESCAPE});
    check(c.watch(5000, [&] { return c.enabled(120); }), "the menu closes and Simulation Control is idle");
    c.close();
    return failures;
}

// The tool windows on the divider: a Measurements window made through its selection dialog
// follows an alter and a re-run; the Stimulus Picker opens a window on r2 whose Set re-runs;
// an unreadable value gives its box and changes nothing; the dial steps the text only; a
// Control Vector window gets its alter line. A screenshot of them is taken at the end.
int scenario_toolwin()
{
    Control c("toolwin", DIVIDER, "dv.ckt");
    if (!c.up)
        return failures;
    Running &sim = c.sim;
    FoundWindows &found = c.found;
    HWND control = c.window;
    const std::string &dir = c.dir;
    auto watch = [&](DWORD ms, auto done) { return c.watch(ms, done); };
    auto window_of = [&](const char *caption) { return c.window_of(caption); };
    auto click = [&](HWND w, int id) { PostMessageA(GetDlgItem(w, id), BM_CLICK, 0, 0); };
    auto choose = [&](HWND w, int id, const char *text) { c.choose(w, id, text); };
    auto select_row = [&](HWND w, const char *part, const char *row) { c.select_row(w, part, row); };
    auto copied = [&](HWND meas) { return c.copied(meas); };
    auto shows = [&](HWND meas, const std::string &name, const std::string &value) { c.shows(meas, name, value); };
    // Measure: v(2) of the main nodes and r2's resistance
    click(control, 110);
    HWND select = window_of("Select Measurement Parameters");
    if (select) {
        select_row(select, "Main Nodes", "v(2)");
        select_row(select, "r2", "resistance");
        check(SendDlgItemMessageA(select, 102, LB_GETCOUNT, 0, 0) == 2, "Select adds two lines");
        check(IsWindowEnabled(GetDlgItem(select, 106)) != FALSE, "Sort is on with two lines");
        PostMessageA(select, WM_COMMAND, MAKEWPARAM(107, BN_CLICKED), 0);
    }
    HWND meas = window_of("Measurements 1");
    if (!meas) {
        finish(sim, 1000);
        return failures;
    }
    check_opened_clear(found.frame, meas, "Measurements 1", {control});
    shows(meas, "v(2)", "5.00");
    shows(meas, "r2[resistance]", "1.00K");
    std::string layout = copied(meas);
    check(layout.find("v(2)           = ") == 0, "the Copy lines up the = signs (got \"" + layout + "\")");

    // alter and a re-run from the script editor
    SendMessageA(GetDlgItem(control, 100), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("alter r2 = 2k\r\nop\r\n"));
    click(control, 124);
    shows(meas, "v(2)", "6.67");
    shows(meas, "r2[resistance]", "2.00K");

    // the Stimulus Picker opens a window on r2's resistance; Set re-runs
    click(control, 111);
    HWND picker = window_of("Stimulus Picker");
    HWND stim = nullptr;
    check_opened_clear(found.frame, picker, "the Stimulus Picker", {control, meas});
    if (picker) {
        choose(picker, 100, "r2");
        choose(picker, 101, "resistance");
        check(IsWindowEnabled(GetDlgItem(picker, 104)) != FALSE, "a chosen parameter turns OK on");
        click(picker, 104);
        stim = window_of("r2:resistance");
        check_opened_clear(found.frame, stim, "the Stimulus window", {control, meas, picker});
    }
    if (stim) {
        check(control_text(GetDlgItem(stim, 115)) == "2.00K", "the Stimulus window starts at r2's value (got " +
                                                                  control_text(GetDlgItem(stim, 115)) + ")");
        SendMessageA(GetDlgItem(stim, 115), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("3k"));
        check(control_text(GetDlgItem(stim, 112)) == "* Set", "an edited value shows \"* Set\"");
        click(stim, 112);
        shows(meas, "v(2)", "7.50");
        shows(meas, "r2[resistance]", "3.00K");
        check(control_text(GetDlgItem(stim, 112)) == "Set", "Set shows \"Set\" once applied");

        // an unreadable value: the box, nothing changed
        size_t boxes = sim.boxes.size();
        SendMessageA(GetDlgItem(stim, 115), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
        click(stim, 112);
        check(watch(10000, [&] { return sim.boxes.size() > boxes; }), "an unreadable value gives a box");
        if (sim.boxes.size() > boxes)
            check(sim.boxes[boxes] == "Invalid stimulus value.", "the box says so (got \"" + sim.boxes[boxes] + "\")");
        Sleep(500);
        shows(meas, "r2[resistance]", "3.00K");
        shows(meas, "v(2)", "7.50");

        // the +10 button with Always off: the text steps by 10 x 0.1 and waits for Set
        SendMessageA(GetDlgItem(stim, 115), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("3k"));
        RECT r;
        GetWindowRect(GetDlgItem(stim, 107), &r);
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(stim, &p);
        PostMessageA(stim, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        PostMessageA(stim, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        bool stepped = watch(10000, [&] { return control_text(GetDlgItem(stim, 115)) == "3.00100K"; });
        check(stepped, "+10 adds 1 to 3k (got " + control_text(GetDlgItem(stim, 115)) + ")");
        check(control_text(GetDlgItem(stim, 112)) == "* Set", "and leaves \"* Set\"");
        shows(meas, "r2[resistance]", "3.00K");
    }

    // Expression: a Control Vector window with the alter line of r1's resistance
    click(control, 109);
    HWND exprSelect = window_of("Select Expression Parameters");
    if (exprSelect) {
        select_row(exprSelect, "r1", "resistance");
        PostMessageA(exprSelect, WM_COMMAND, MAKEWPARAM(107, BN_CLICKED), 0);
    }
    HWND vector = window_of("Control Vector 1");
    check_opened_clear(found.frame, vector, "Control Vector 1", {control, meas, picker, stim});
    if (vector) {
        std::string script = control_text(GetDlgItem(vector, 100));
        check(script == "alter @r1[resistance] = 1.00K * CtrlVec1\r\n", "the alter line (got \"" + script + "\")");
        check(control_text(GetDlgItem(vector, 115)) == "1.00000", "the vector starts at 1");
        // the vector at 3 makes r1 3k beside r2's 3k: half of the 10 V
        SendMessageA(GetDlgItem(vector, 115), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("3"));
        click(vector, 112);
        shows(meas, "v(2)", "5.00");
        // laid out for the screenshot: the windows apart, the Stimulus window in range mode
    }
    // Edit reopens the dialog with the window's lines; Sort orders them; Make numbers anew
    PostMessageA(GetDlgItem(meas, 103), BM_CLICK, 0, 0);
    if (HWND again = window_of("Select Measurement Parameters")) {
        check(SendDlgItemMessageA(again, 102, LB_GETCOUNT, 0, 0) == 2, "Edit brings the two lines back");
        SendMessageA(again, WM_COMMAND, MAKEWPARAM(106, BN_CLICKED), 0);
        PostMessageA(again, WM_COMMAND, MAKEWPARAM(107, BN_CLICKED), 0);
        check(!IsWindow(meas), "Edit replaces the window");
        if (HWND second = window_of("Measurements 2")) {
            check_opened_clear(found.frame, second, "Measurements 2", {control, picker, stim, vector});
            meas = second;
            shows(meas, "v(2)", "5.00");
            check(copied(meas).rfind("r2[resistance] = 3.00K\r\n", 0) == 0, "the new window lists the sorted lines, r2 first");
        }
    }
    // the Window menu: the MDI client's three windows, then the tool windows from 4 on, each
    // once; Simulation Control once; the version pane never
    {
        std::istringstream items(hook_text(sim.info.hProcess, "WindowMenuItems"));
        std::set<std::string> owned, numbers;
        std::string item, all;
        int control = 0, pane = 0, main = 0;
        while (std::getline(items, item)) {
            all += " \"" + item + "\"";
            control += item == "Simulation Control";
            pane += item.find("MemPane") != std::string::npos;
            if (item.size() < 3 || item[0] != '&')
                continue;
            check(numbers.insert(item.substr(0, item.find(' '))).second, "one item numbered " + item);
            if (item == "&1 Errors and Status" || item == "&2 Output" || item.rfind("&3 Simulation Status", 0) == 0)
                main++;
            else if (item[1] >= '4')
                owned.insert(item.substr(item.find(' ') + 1));
        }
        check(control == 1 && pane == 0 && main == 3, "the Window menu lists the three main windows and "
                                                      "Simulation Control once, no MemPane (got" + all + ")");
        check(owned == std::set<std::string>{"Measurements 2", "Control Vector 1", "r2:resistance", "Stimulus Picker"} &&
                  numbers.size() == 7 && numbers.count("&4") && numbers.count("&7"),
              "the tool windows are 4 to 7 (got" + all + ")");
    }
    // the Command window too; the screenshot shows each window where it opened
    click(control, 112);
    HWND command = window_of("Command");
    check_opened_clear(found.frame, command, "the Command window", {control, meas, picker, stim, vector});
    // raised in the order they opened, where they opened: under Wine a box's return to the frame
    // leaves some behind it
    for (HWND w : {picker, stim, vector, meas, command})
        if (w)
            SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (stim) {
        RECT r;
        GetWindowRect(GetDlgItem(stim, 111), &r);
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(stim, &p);
        PostMessageA(stim, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        PostMessageA(stim, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        check(watch(10000, [&] { return IsWindowVisible(GetDlgItem(stim, 116)) != FALSE; }),
              "the range button shows the ruler");
    }
    write_file(dir + "\\ready", "");
    wait_until(60000, [&] { return exists(dir + "\\done"); });
    PostMessageA(found.frame, WM_CLOSE, 0, 0);
    check(finish(sim, 10000) == 0, "closing the frame ends the program with status 0");
    return failures;
}

// The pixels of a window as the screen shows them.
std::vector<DWORD> screen_pixels(HWND window)
{
    RECT r = screen_rect(window);
    int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<DWORD> pixels(static_cast<size_t>(w > 0 && h > 0 ? w * h : 0));
    if (pixels.empty())
        return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ kept = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    std::memcpy(pixels.data(), bits, pixels.size() * sizeof(DWORD));
    SelectObject(memory, kept);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// After a resize of the frame: the version pane along the client's bottom showing what a fresh
// paint shows (no copies of an older banner), the main children above it keeping their
// layout, Output below Errors, both beside Simulation Status.
void check_fitted(HWND frame, const std::string &when)
{
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    HWND pane = FindWindowExA(client, nullptr, "BLD_MemPane", nullptr);
    HWND errors = find_child(frame, "Errors and Status");
    HWND output = find_child(frame, "Output");
    HWND status = find_child(frame, "Simulation Status: tr.ckt");
    if (!pane || !errors || !output || !status) {
        check(false, when + ": the main windows are there");
        return;
    }
    RECT area;
    GetClientRect(client, &area);
    RECT p = rect_in_client(pane), s = rect_in_client(status), e = rect_in_client(errors), o = rect_in_client(output);
    check(p.left == 0 && p.right == area.right && p.bottom == area.bottom && p.bottom - p.top == 45,
          when + ": the version pane along the client's bottom (at " + rect_text(p) + " in " + rect_text(area) + ")");
    const std::pair<const char *, RECT> children[] = {{"Simulation Status", s}, {"Errors and Status", e}, {"Output", o}};
    for (const auto &[name, r] : children) {
        check(r.left >= 0 && r.top >= 0 && r.right <= area.right && r.bottom <= p.top,
              when + ": " + name + " above the pane, inside the client (at " + rect_text(r) + ", the pane at " +
                  rect_text(p) + ")");
    }
    // the layout's proportions survive the resize, to a pixel of rounding (the text windows'
    // 4-pixel overlap of Simulation Status grows and shrinks with the rest)
    auto close_to = [](LONG a, LONG b) { return a - b <= 1 && b - a <= 1; };
    check(e.left < s.right && e.left >= s.right - 8 && o.left == e.left && close_to(o.top, e.bottom) &&
              close_to(o.bottom, s.bottom) &&
              std::abs(3 * s.right - 2 * area.right) <= 24,
          when + ": the children keep the layout (Simulation Status " + rect_text(s) + ", Errors " +
              rect_text(e) + ", Output " + rect_text(o) + ", client " + rect_text(area) + ")");
    std::vector<DWORD> shown = screen_pixels(pane);
    RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    Sleep(800);
    std::vector<DWORD> fresh = screen_pixels(pane);
    size_t differ = 0;
    for (size_t i = 0; i < shown.size() && i < fresh.size(); i++)
        differ += shown[i] != fresh[i];
    check(!shown.empty() && shown.size() == fresh.size() && differ == 0,
          when + ": the version pane shows what a fresh paint shows (" + std::to_string(differ) + " of " +
              std::to_string(shown.size()) + " pixels differ)");
}

// The frame enlarged, then maximised or shrunk below its first size: the screenshot shows the
// last.
int frame_resize(const char *name, bool shrink)
{
    std::string dir = folder(name);
    write_file(dir + "\\tr.ckt", TRANSIENT);
    Running sim = start(program, "/x tr.ckt", dir);
    Board board;
    FoundWindows found = {sim.info.dwProcessId};
    if (!frame_after_batch(dir, board, found)) {
        finish(sim, 1000);
        return failures;
    }
    Sleep(500);
    // in steps, as a drag of the frame's corner gives
    RECT first = screen_rect(found.frame);
    for (int step = 1; step <= 4; step++)
        SetWindowPos(found.frame, nullptr, 0, 0, first.right - first.left + step * (1000 - (first.right - first.left)) / 4,
                     first.bottom - first.top + step * (740 - (first.bottom - first.top)) / 4,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Sleep(800);
    check_fitted(found.frame, "enlarged");
    if (!shrink) {
        PostMessageA(found.frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        Sleep(1500);
        check(IsZoomed(found.frame) != FALSE, "the frame is maximised");
        check_fitted(found.frame, "maximised");
    } else {
        for (int step = 1; step <= 4; step++)
            SetWindowPos(found.frame, nullptr, 0, 0, 1000 - step * (1000 - 560) / 4, 740 - step * (740 - 400) / 4,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Sleep(800);
        check_fitted(found.frame, "shrunk");
    }
    screenshot_pause(dir);
    PostMessageA(found.frame, WM_CLOSE, 0, 0);
    check(finish(sim, 10000) == 0, "closing the frame ends the program with status 0");
    return failures;
}

int scenario_frame_grow() { return frame_resize("frame_grow", false); }
int scenario_frame_shrink() { return frame_resize("frame_shrink", true); }

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::printf("usage: vxwinprobe scenario program console-program work-folder\n");
        return 2;
    }
    program = argv[2];
    consoleProgram = argv[3];
    work = argv[4];
    if (argc > 5)
        library = argv[5];
    struct Scenario { const char *name; int (*run)(); };
    const Scenario scenarios[] = {
        {"defaults", scenario_defaults},
        {"command_lines", scenario_command_lines},
        {"file_dialog", scenario_file_dialog},
        {"cml_halt", scenario_cml_halt},
        {"billboard_alive", scenario_billboard_alive},
        {"billboard_start", scenario_billboard_start},
        {"quit_during_run", scenario_quit_during_run},
        {"fatal_exit", scenario_fatal_exit},
        {"window_menu", scenario_window_menu},
        {"accelerators", scenario_accelerators},
        {"exception", scenario_exception},
        {"edit_menu", scenario_edit_menu},
        {"windows", scenario_windows},
        {"frame_grow", scenario_frame_grow},
        {"frame_shrink", scenario_frame_shrink},
        {"menu", scenario_menu},
        {"prefs", scenario_prefs},
        {"print_metafile", scenario_print_metafile},
        {"print_tiles", scenario_print_tiles},
        {"print_menu", scenario_print_menu},
        {"builder_resources", scenario_builder_resources},
        {"help_mode", scenario_help_mode},
        {"help_menu", scenario_help_menu},
        {"about", scenario_about},
        {"clipboard", scenario_clipboard},
        {"simctrl", scenario_simctrl},
        {"toolwin", scenario_toolwin},
        {"abort_reuse", scenario_abort_reuse},
        {"simstat", scenario_simstat},
        {"tool_keys", scenario_tool_keys},
        {"stimulus_runs", scenario_stimulus_runs},
        {"atoms", scenario_atoms},
    };
    for (const Scenario &s : scenarios)
        if (!std::strcmp(argv[1], s.name))
            return s.run() ? 1 : 0;
    std::printf("no scenario %s\n", argv[1]);
    return 2;
}
