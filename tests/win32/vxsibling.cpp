// A stand-in for a sibling program under Wine: starts the simulator in a folder, talks to its
// DDE server as a client, maps the shared object at the family's address and reads what the
// simulator put there. Advise data is read with a message hook, because Wine's DDEML drops an
// advise that reaches a client while its own poke still waits for the acknowledgement.
//   vxsibling scenario voltrax4.exe work-folder
#include <windows.h>
#include <ddeml.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/win32/boxscan.h"

namespace {

int failures = 0;

// Prints the outcome and counts a failure without stopping the run, so code that goes on to use a
// tested pointer or address needs its own guard. The count decides the exit code in main.
void check(bool ok, const std::string &what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok)
        failures++;
}

std::string quoted(const std::string &text)
{
    // A carriage return is spelled out as \r, since printed raw it would send the console back to
    // the start of the line and garble the report.
    std::string out = "\"";
    for (char c : text)
        out += c == '\r' ? std::string("\\r") : std::string(1, c);
    return out + "\"";
}

// ---- the simulator process and the message boxes it shows ----
PROCESS_INFORMATION simulator = {};
// Guards boxes, which the watcher thread fills in close_box while the main thread searches it in
// box_shown.
std::mutex boxLock;
std::vector<std::string> boxes;
bool watching = true;

// EnumWindows callback, run on the watcher thread. It returns TRUE for foreign windows too,
// because FALSE would end the pass before the remaining windows are looked at.
BOOL CALLBACK close_box(HWND window, LPARAM lParam)
{
    std::set<HWND> *seen = reinterpret_cast<std::set<HWND> *>(lParam);
    std::string caption;
    if (!message_box_of(window, simulator.dwProcessId, &caption))
        return TRUE;
    // The insert succeeds only the first time a handle turns up, so a box still open on the next
    // pass is asked to close again but its text is recorded once.
    if (seen->insert(window).second) {
        std::string text;
        EnumChildWindows(window, collect_text, reinterpret_cast<LPARAM>(&text));
        // Taken only after the text is collected: those calls wait on the simulator's window, and
        // the main thread should not be held up in box_shown meanwhile.
        std::lock_guard<std::mutex> hold(boxLock);
        boxes.push_back(text);
    }
    // Posted, not sent, so the watcher does not wait for the box to act on it.
    PostMessageA(window, WM_CLOSE, 0, 0);
    return TRUE;
}

// Runs on a thread of its own because the main thread may be waiting in a DDE transaction while a
// box is up. It looks about every 50 ms until main clears the flag.
void watch_boxes()
{
    std::set<HWND> seen;
    while (watching) {
        EnumWindows(close_box, reinterpret_cast<LPARAM>(&seen));
        Sleep(50);
    }
}

// True when a box recorded so far contains the text. It does not wait for one, and the list is not
// emptied between steps, so a match may come from an earlier step of the scenario.
bool box_shown(const std::string &text)
{
    std::lock_guard<std::mutex> hold(boxLock);
    for (const std::string &box : boxes)
        if (box.find(text) != std::string::npos)
            return true;
    return false;
}

// ---- billboard ----
unsigned char *billboard = nullptr;

// The view stays mapped for the rest of the run: the scenarios set flag bits through it and
// stop_simulator asks for the quit there. Null means neither is possible, and main then skips the
// scenario.
void open_billboard()
{
    HANDLE map = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "orva_shared_memory");
    if (map)
        billboard = static_cast<unsigned char *>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    check(billboard != nullptr, "the billboard is there");
}

// ---- DDE client ----
DWORD instance = 0;
// Needs no lock: the hook fills it on the main thread, the same one that clears and reads it in
// exchange.
std::vector<std::string> advised;  // advise data as the hook saw it, in order

// Only acknowledges advise data. The text is not read here because advise_hook has already copied
// it by the time DDEML calls.
HDDEDATA CALLBACK client_callback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    return type == XTYP_ADVDATA ? reinterpret_cast<HDDEDATA>(DDE_FACK) : nullptr;
}

// WH_GETMESSAGE hook on the main thread. It sees messages as they leave the queue, both in pump
// and in the loop DDEML runs while a synchronous transaction waits, so data arriving during a poke
// is caught as well.
LRESULT CALLBACK advise_hook(int code, WPARAM wParam, LPARAM lParam)
{
    MSG *msg = reinterpret_cast<MSG *>(lParam);
    // A message peeked at without being removed comes by again later; counting only the removal
    // keeps one advise from being recorded twice.
    if (code >= 0 && wParam == PM_REMOVE && msg->message == WM_DDE_DATA) {
        UINT_PTR low = 0, high = 0;
        // The low part is the handle of the data block, or zero when the notice carries no data.
        // The block is only read here and not freed, since the message is still on its way to
        // DDEML.
        if (UnpackDDElParam(WM_DDE_DATA, msg->lParam, &low, &high) && low) {
            HGLOBAL memory = reinterpret_cast<HGLOBAL>(low);
            if (DDEDATA *data = static_cast<DDEDATA *>(GlobalLock(memory))) {
                SIZE_T size = GlobalSize(memory);
                const char *text = reinterpret_cast<const char *>(data->Value);
                // Bytes from Value to the end of the block: Value starts at offset 4, so a 20-byte
                // block leaves 16. The strnlen below stops there even when the text has no
                // terminator.
                SIZE_T room = size > sizeof(DDEDATA) ? size - offsetof(DDEDATA, Value) : 0;
                advised.push_back(std::string(text, strnlen(text, room)));
                GlobalUnlock(memory);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

HSZ name(const char *text) { return DdeCreateStringHandleA(instance, text, CP_WINANSI); }

// Returns null when no server takes the topic, which start_simulator uses to poll and
// scenario_link to prove a topic is refused. The string handles can go at once; the conversation
// does not depend on them.
HCONV connect(const char *topic)
{
    HSZ service = name("VXAA"), subject = name(topic);
    HCONV conversation = DdeConnect(instance, service, subject, nullptr);
    DdeFreeStringHandle(instance, service);
    DdeFreeStringHandle(instance, subject);
    return conversation;
}

// Handles messages for at least the given time, with one pass even for zero. The unsigned
// difference stays right when the tick count wraps round.
void pump(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

// Sends the text with its terminating zero, so 4999 characters make a 5000-byte poke, and waits up
// to 30 s. For a poke the result is just a success flag, not a data handle to free.
bool poke(HCONV conversation, const std::string &item, const std::string &text)
{
    HSZ hsz = name(item.c_str());
    DWORD result = 0;
    HDDEDATA done = DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char *>(text.c_str())),
                                         static_cast<DWORD>(text.size() + 1), conversation, hsz, CF_TEXT,
                                         XTYP_POKE, 30000, &result);
    DdeFreeStringHandle(instance, hsz);
    return done != nullptr;
}

// Pokes a record on the probe item and collects the advise data that follows within the wait.
std::vector<std::string> exchange(HCONV conversation, const std::string &record, DWORD wait = 3000)
{
    // Must come before the poke, because an answer can arrive while the poke still waits for its
    // acknowledgement; clearing later would lose it.
    advised.clear();
    std::string shown = record.size() > 60 ? record.substr(0, 60) + "..." : record;
    check(poke(conversation, "LAYOUT_PROBE", record), "poke " + quoted(shown) + " is acknowledged");
    // The full wait is spent even after an answer came, so an empty result means silence for that
    // long and a single record means no second one followed.
    pump(wait);
    return advised;
}

// Starts a loop that delivers the data with each notice. Without it no advise messages come and
// every exchange would return nothing.
bool advise(HCONV conversation, const char *item)
{
    HSZ hsz = name(item);
    HDDEDATA done = DdeClientTransaction(nullptr, 0, conversation, hsz, CF_TEXT, XTYP_ADVSTART, 10000, nullptr);
    DdeFreeStringHandle(instance, hsz);
    return done != nullptr;
}

// A failed request gives "(no data)", which shows up in the check's message. The buffer is zeroed
// and one byte held back, so the text is terminated and at most 255 characters long.
std::string request(HCONV conversation, const char *item)
{
    HSZ hsz = name(item);
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conversation, hsz, CF_TEXT, XTYP_REQUEST, 10000, nullptr);
    DdeFreeStringHandle(instance, hsz);
    if (!data)
        return "(no data)";
    char text[256] = "";
    DdeGetData(data, reinterpret_cast<LPBYTE>(text), sizeof text - 1, 0);
    DdeFreeDataHandle(data);
    return text;
}

// The run ends at 10u, which is where scenario_sendplot expects the last x value, 1e-5; v(2) and
// time are the vectors the scenarios ask for.
const char *const TRANSIENT =
    "rc step\nV1 1 0 PULSE(0 1 0 1u 1u 10u 20u)\nR1 1 2 1k\nC1 2 0 1n\n"
    ".tran 0.1u 10u\n.print tran v(2)\n.end\n";

// Starts "/n tr.ckt" (hidden, stays for the siblings) and waits for its service.
bool start_simulator(const std::string &exe, const std::string &dir, const char *mode)
{
    CreateDirectoryA(dir.c_str(), nullptr);
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the simulator starts.
    std::ofstream(dir + "\\tr.ckt", std::ios::binary) << TRANSIENT;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    std::string line = "\"" + exe + "\" " + mode + " tr.ckt";
    // CreateProcess takes a writable command line, hence a copy in a vector with its own
    // terminator.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    if (!CreateProcessA(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si,
                        &simulator)) {
        check(false, "start " + line);
        return false;
    }
    // Up to 300 tries with a 100 ms wait each, about 30 s besides the time the connects take. The
    // wait is on the process, so an early exit ends the polling at once.
    for (int i = 0; i < 300; ++i) {
        if (HCONV probe = connect("SIMULATOR_TOPIC")) {
            DdeDisconnect(probe);
            return true;
        }
        if (WaitForSingleObject(simulator.hProcess, 100) == WAIT_OBJECT_0)
            break;
    }
    check(false, "the simulator's DDE service comes up");
    return false;
}

// Asks the simulator to quit through the billboard; kills it when it does not.
void stop_simulator()
{
    // The handle is null when CreateProcess failed, and there is nothing to stop. When only the
    // DDE service failed to come up, the process is still ended here.
    if (!simulator.hProcess)
        return;
    if (billboard)
        billboard[49] = 'q';
    DWORD asked = GetTickCount();
    bool ended = WaitForSingleObject(simulator.hProcess, 20000) == WAIT_OBJECT_0;
    check(ended, "the simulator quits when the billboard asks (after " + std::to_string(GetTickCount() - asked) +
                     " ms)");
    if (!ended)
        TerminateProcess(simulator.hProcess, 99);
    CloseHandle(simulator.hProcess);
    CloseHandle(simulator.hThread);
}

// The shared object mapped at the lowest application address + 0x30000000.
unsigned char *map_shared()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    // With the usual lowest address 0x10000 this gives 0x30010000. Records in the object hold
    // absolute addresses, which can be followed here only when the view lies at the same place.
    unsigned char *at = static_cast<unsigned char *>(system.lpMinimumApplicationAddress) + 0x30000000u;
    HANDLE map = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "ORVA_SHARED_MEM_OBJECT");
    check(map != nullptr, "the shared object exists");
    if (!map)
        return nullptr;
    // Maps at exactly this address or fails. The view is not unmapped, so a second call in the
    // same run would find the place taken; each scenario calls this at most once.
    void *view = MapViewOfFileEx(map, FILE_MAP_ALL_ACCESS, 0, 0, 0, at);
    check(view == at, "the shared object maps at the common address");
    return static_cast<unsigned char *>(view);
}

// Joins bytes, lowest first, so p needs no alignment: 10 27 00 00 in hex gives 10000. The top byte
// is widened before the shift to keep it out of the sign bit of an int.
uint32_t le32(const unsigned char *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// ---- scenarios ----
void scenario_link(HCONV simulatorTopic)
{
    HCONV layout = connect("LAYOUT_TOPIC");
    check(simulatorTopic != nullptr, "a conversation on (VXAA, SIMULATOR_TOPIC)");
    check(layout != nullptr, "a conversation on (VXAA, LAYOUT_TOPIC)");
    HCONV other = connect("OTHER_TOPIC");
    check(other == nullptr, "no conversation on (VXAA, OTHER_TOPIC)");
    std::string job = request(simulatorTopic, "JOBNAME");
    check(job == "COMMON_NAME", "JOBNAME in CF_TEXT is COMMON_NAME, got " + quoted(job));
    check(request(layout, "JOBNAME") == "COMMON_NAME", "JOBNAME on LAYOUT_TOPIC too");
    // link errors show as boxes only with billboard flag bit 4
    billboard[24] |= 0x10;
    // The acknowledgement says only that the poke arrived; the refusal shows in the box, so both
    // are checked.
    check(poke(simulatorTopic, "LAYOUT_PROBE", std::string(4999, 'a')), "a 5000-byte poke is acknowledged");
    check(box_shown("Incomming data too long."), "it is refused with \"Incomming data too long.\"");
    billboard[24] &= ~0x10;
    // the link still takes records afterwards
    check(poke(layout, "LAYOUT_PROBE", "___PROBX,1,TEXT:a,"), "a ___PROBX poke is acknowledged");
    check(map_shared() != nullptr, "a second process maps the shared object");
    if (layout)
        DdeDisconnect(layout);
}

// For example, KVPL with "time" gives "___PROBE,1280333387,TEXT:time,".
std::string code_record(const char *code, const std::string &text)
{
    return std::string("___PROBE,") + code + ",TEXT:" + text + ",";
}

// The codes are kept as decimal text because they are pasted into records. Here KCMD carries
// commands, KSCP the viewer's announcement, KNET the schematic program's and KVPL view requests.
const char *const KCMD = "1145914187";
const char *const KSCP = "1346589515";
const char *const KNET = "1413828171";
const char *const KVPL = "1280333387";

// Fails on a missing, different or additional record, and lists everything received so the report
// shows which it was.
void expect_exactly(const std::vector<std::string> &got, const std::string &record, const std::string &what)
{
    std::string seen;
    for (const std::string &g : got)
        seen += " " + quoted(g);
    check(got.size() == 1 && got[0] == record, what + ": exactly " + quoted(record) + ", got" + seen);
}

// Signed, so the bytes FF FF read as -1, not 65535.
int16_t le16(const unsigned char *p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// A shared tile as the schematic program reads it: the record at its announced address, at the
// byte offsets of the tile format, its buffers through the addresses it holds, the next tile
// through the follow-on address at byte 100.
void check_tile_record(uint32_t address, const char *name)
{
    // The address can be followed only because the caller has mapped the object at the common
    // address first.
    const unsigned char *tile = reinterpret_cast<const unsigned char *>(static_cast<uintptr_t>(address));
    auto text = [](uint32_t at) { return std::string(reinterpret_cast<const char *>(static_cast<uintptr_t>(at))); };
    std::string what = std::string("the shared tile of ") + name + ": ";
    // the record is the data of its block: the pool's 8-byte block header names 104 bytes in use
    check(le16(tile - 8) == 104 && tile[-6] == 1, what + "the data of a 104-byte block");
    check(le16(tile) == 0 && le16(tile + 2) == 0 && le16(tile + 4) == 60 && le16(tile + 6) == 120,
          what + "box {0, 0, 60, 120} at 0");
    check(le16(tile + 28) == 4, what + "TRAN at 28");
    check(text(le32(tile + 32)) == name, what + "its name through the address at 32");
    check(le16(tile + 92) == 1 && le16(tile + 94) == 1, what + "remote 1 at 92 and fresh data 1 at 94");
    int32_t count = static_cast<int32_t>(le32(tile + 64));
    check(count > 10, what + "trace points at 64 (" + std::to_string(count) + ")");
    const unsigned char *xs = reinterpret_cast<const unsigned char *>(static_cast<uintptr_t>(le32(tile + 56)));
    // Starts false for an empty trace, which would otherwise pass with no pixel looked at. Each x
    // is 2 bytes wide, and 1 to 119 keeps it off the edges of the 120-wide box.
    bool inside = count > 0;
    for (int32_t i = 0; i < count && inside; ++i)
        inside = le16(xs + 2 * i) >= 1 && le16(xs + 2 * i) <= 119;
    check(inside, what + "the trace's x pixels inside the box, through the address at 56");
    const unsigned char *labels = reinterpret_cast<const unsigned char *>(static_cast<uintptr_t>(le32(tile + 88)));
    check(le16(tile + 84) > 0 && text(le32(labels + 4)) == name, what + "its title first of the labels at 88");
}

void check_shared_tiles(HCONV conversation)
{
    // Relies on the schematic program's announcement made earlier in scenario_dispatch; before it,
    // view requests get no answer.
    std::vector<std::string> got = exchange(conversation, code_record(KVPL, "v(2)"), 1500);
    const std::string prefix = "___PROBE,1280333387,long:";
    bool announced = got.size() == 1 && got[0].rfind(prefix, 0) == 0;
    check(announced, "a view request of v(2) announces a shared tile, got " +
                         (got.empty() ? std::string("nothing") : quoted(got[0])));
    unsigned char *view = announced ? map_shared() : nullptr;
    if (!view)
        return;
    // The number follows the prefix, and strtoul stops at the comma that closes the record.
    uint32_t address = static_cast<uint32_t>(std::strtoul(got[0].c_str() + prefix.size(), nullptr, 10));
    uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(view));
    check(address >= base + 22 && address + 104 <= base + 1048576, "the tile lies in the shared object");
    // Repeats the check's condition because check does not stop the run, and reading a tile
    // outside the mapped megabyte could crash the test.
    if (address < base + 22 || address + 104 > base + 1048576)
        return;
    const unsigned char *tile = reinterpret_cast<const unsigned char *>(static_cast<uintptr_t>(address));
    check_tile_record(address, "v(2)");
    check(le32(tile + 100) == 0, "no follow-on at 100 yet");
    got = exchange(conversation, code_record(KVPL, "time"), 1500);
    check(got.empty(), "a second shared tile is not announced: it hangs on the first");
    // Read again through the same pointer: the view is shared memory, so the link the simulator
    // has just written is visible without mapping anew.
    uint32_t next = le32(tile + 100);
    check(next != 0, "the follow-on address at 100 names the second tile");
    if (next)
        check_tile_record(next, "time");
}

void scenario_dispatch(HCONV conversation)
{
    // The order of the steps matters: the silence before each announcement has to be tested first,
    // since an announcement changes how later requests are answered.
    std::vector<std::string> got = exchange(conversation, code_record(KCMD, "setquery scope"));
    check(got.empty(), "a command before any announcement gets no advise data within 3 s");
    exchange(conversation, code_record(KSCP, "wavoramix"), 500);
    got = exchange(conversation, code_record(KCMD, "setquery scope"));
    expect_exactly(got, "___PROBX,1498566987,TEXT:No message\r,", "after the viewer's announcement");
    // A \r separates commands within one record.
    got = exchange(conversation, code_record(KCMD, "setquery scope\recho hello"));
    check(got.size() == 1 && got[0].rfind("___PROBX,1498566987,TEXT:hello", 0) == 0,
          "setquery then echo hello answers hello, got " + (got.empty() ? std::string("nothing") : quoted(got[0])));
    got = exchange(conversation, code_record(KCMD, "errorstop scope\rsetplot zzz\rsetquery scope"));
    expect_exactly(got, "___PROBX,1381123403,TEXT:Error: no such plot named zzz,", "errorstop forwards the error, no query follows");
    got = exchange(conversation, code_record(KVPL, "nosuch"));
    check(got.empty(), "a view request before the schematic program's announcement gets nothing");
    exchange(conversation, code_record(KNET, "schemlor"), 500);
    got = exchange(conversation, code_record(KVPL, "nosuch"));
    expect_exactly(got, "___PROBE,1381123403,TEXT:Error: nosuch not a current plot vector,", "a view request of no vector");
    // with link errors shown, an answer too long to send says so in its box
    billboard[24] |= 0x10;
    // In the wording checked above, 4050 characters of name make an error of 7 + 4050 + 26 = 4083,
    // over the limit of 4070, while the request itself stays below the 5000 bytes refused in
    // scenario_link.
    exchange(conversation, code_record(KVPL, std::string(4050, 'x')), 1000);
    check(box_shown("String is too long for SendOrvaEvent"),
          "an answer over 4070 characters is refused with \"String is too long for SendOrvaEvent\"");
    billboard[24] &= ~0x10;
    check_shared_tiles(conversation);
}

void scenario_sendplot(HCONV conversation)
{
    exchange(conversation, code_record(KSCP, "wavoramix"), 500);
    std::vector<std::string> got = exchange(conversation, code_record(KCMD, "sendplot v(2)"));
    const std::string prefix = "___PROBX,1414287435,long:";
    bool plotted = got.size() == 1 && got[0].rfind(prefix, 0) == 0 && got[0].back() == ',';
    check(plotted, "sendplot v(2) answers a KPLT number record, got " + (got.empty() ? std::string("nothing") : quoted(got[0])));
    if (!plotted)
        return;
    uint32_t address = static_cast<uint32_t>(std::strtoul(got[0].c_str() + prefix.size(), nullptr, 10));
    unsigned char *view = map_shared();
    if (!view)
        return;
    uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(view));
    check(address >= base + 14 && address + 40 <= base + 1048576, "the record lies in the shared object");
    // The record's 40 bytes and the 14 header bytes before it are read next, so both must lie
    // inside the megabyte; check alone would not stop the run.
    if (address < base + 14 || address + 40 > base + 1048576)
        return;
    const unsigned char *record = reinterpret_cast<const unsigned char *>(static_cast<uintptr_t>(address));
    const unsigned char *header = record - 14;
    check(header[0] == 0xAA && header[1] == 1 && le32(header + 2) == address,
          "the 14 bytes before it are a block header naming it");
    check(static_cast<int32_t>(le32(record + 32)) == -1234, "marker -1234 at +32");
    check(le32(record + 8) == 1, "in use at +8");
    uint32_t count = le32(record + 4);
    check(count > 10, "the points of the transient run at +4, got " + std::to_string(count));
    auto text = [](uint32_t at) { return std::string(reinterpret_cast<const char *>(static_cast<uintptr_t>(at))); };
    check(text(le32(record + 12)) == "time", "x name time at +12");
    check(text(le32(record + 16)) == "v(2)", "y name v(2) at +16");
    // The record's first field is the address of the points. Each takes 8 bytes, and only the
    // first 4, the x as a float, are read.
    const unsigned char *points = reinterpret_cast<const unsigned char *>(static_cast<uintptr_t>(le32(record)));
    bool rising = true;
    // Starting previous at -1 lets a first x of 0 count as rising. With no points, first stays -1
    // and the check below fails.
    float previous = -1, last = 0, first = -1;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bits = le32(points + 8 * i);
        float x;
        // Copies the bit pattern into the float; a plain assignment would convert the integer's
        // value.
        std::memcpy(&x, &bits, sizeof x);
        if (i == 0)
            first = x;
        rising = rising && x > previous;
        previous = last = x;
    }
    // The end is compared within 1e-9, as a float holds 1e-5 only approximately.
    check(first == 0.0f && rising && std::fabs(last - 1e-5f) < 1e-9f, "x rises from 0 to 1e-5");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::printf("usage: vxsibling scenario voltrax4.exe folder\n");
        return 2;
    }
    std::string scenario = argv[1], exe = argv[2], dir = argv[3];
    if (DdeInitializeA(&instance, client_callback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        std::printf("FAILED: DdeInitialize\n");
        return 1;
    }
    // Set for this thread only, the one that makes the DDE calls and pumps messages, and before
    // any conversation exists so that no advise is missed.
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, advise_hook, nullptr, GetCurrentThreadId());
    // Started before the simulator so that a box shown during its start is recorded and closed
    // too.
    std::thread watcher(watch_boxes);
    if (start_simulator(exe, dir, scenario == "sendplot" ? "/x" : "/n")) {
        open_billboard();
        HCONV conversation = connect("SIMULATOR_TOPIC");
        check(conversation && advise(conversation, "LAYOUT_PROBE"), "an advise loop on LAYOUT_PROBE");
        if (billboard && conversation) {
            if (scenario == "link")
                scenario_link(conversation);
            else if (scenario == "dispatch")
                scenario_dispatch(conversation);
            else if (scenario == "sendplot")
                scenario_sendplot(conversation);
            else
                check(false, "known scenario " + scenario);
        }
        if (conversation)
            DdeDisconnect(conversation);
    }
    // Called even when the start failed, and while the watcher still runs, so a box shown on
    // quitting is closed and does not hold up the exit.
    stop_simulator();
    watching = false;
    // The watcher uses the box list and its lock, so it must end before main returns; a thread
    // still joinable on destruction would abort the program.
    watcher.join();
    UnhookWindowsHookEx(hook);
    DdeUninitialize(instance);
    std::printf("%s: %d failure(s)\n", scenario.c_str(), failures);
    return failures ? 1 : 0;
}
