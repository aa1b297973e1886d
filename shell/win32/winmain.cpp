// The Windows program's entry and exit: start-up builds the windows and runs the front end's
// main on the command line, the message loop runs the idle step, the shutdown releases
// everything, also after an operating-system exception.
#include "shell/liveview.h"
#include "shell/win32/winbld.h"
#include "shell/win32/winlink.h"
#include "shell/win32/winlive.h"
#include "shell/win32/winshell.h"

#include <commdlg.h>
#include <float.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/chanlogic.h"
#include "base/platform/osport.h"
#include "base/sharedheap.h"
#include "base/shellsvc.h"
#include "frontend/ftmain.h"
#include "frontend/ftrun.h"
#include "input/inpckt.h"
#include "kernel/simiface.h"
#include "shell/batchrun.h"
#include "shell/billboard.h"
#include "shell/console/conargs.h"
#include "shell/idlestep.h"
#include "shell/siblingcmds.h"
#include "shell/siblinglink.h"

HINSTANCE appInstance = nullptr;
HWND mainWindow = nullptr;
HWND mdiClient = nullptr;
HWND errorsWindow = nullptr;
HWND outputWindow = nullptr;
HWND simStatusWindow = nullptr;
HWND memPane = nullptr;
HMENU mainMenu = nullptr;
HMENU windowMenu = nullptr;
HACCEL accelerators = nullptr;
int paneReady = 0;
int notWin32s = 1;
double dialogScale = 1.0;
std::string deckPath;
std::string runOptionText;
std::string programDirectory;  // with its trailing backslash; empty when unknown
std::string prefDirectory;     // "VX@@@" with a backslash; empty when unset

namespace {

int exceptionHandling = 1;
DWORD mainThread = 0;
// the code of an exception another thread met; the main thread shuts down for it
volatile LONG exceptionRequest = 0;
void *reserveBlock = nullptr;
UINT_PTR wakeTimer = 0;
int lastQuitCode = 0;

bool IsWin32s()
{
    DWORD version = GetVersion();
    return (version & 0xff) < 4 && (version & 0x80000000u);
}

void SetProgramDirectory()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    std::string full(path, length);
    size_t slash = full.find_last_of('\\');
    if (slash != std::string::npos)
        programDirectory = full.substr(0, slash + 1);
    ft_program_dir = programDirectory;
}

void ReadPathVariable()
{
    DWORD length = GetEnvironmentVariableA("VX@@@", nullptr, 0);
    if (!length)
        return;
    std::vector<char> value(length);
    if (GetEnvironmentVariableA("VX@@@", value.data(), length) > 0)
        prefDirectory = std::string(value.data()) + "\\";
}

// Empty when the dialog was cancelled.
std::string OpenCircuitDialog()
{
    char file[256] = "";
    char title[256] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = mainWindow;
    ofn.lpstrFilter = "Spice Files\0*.ckt\0All Files\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrTitle = "Open Spice CKT";
    ofn.lpstrDefExt = "CKT";
    ofn.Flags = OFN_FILEMUSTEXIST;
    if (GetOpenFileNameA(&ofn))
        return file;
    MessageBoxA(mainWindow, " FileOpen FAILed!", "Multipad", MB_OKCANCEL);
    return std::string();
}

// 1 when no deck was named and the dialog was cancelled.
int ParseProgramCommandLine(const std::string &line, ConsoleArgs *args)
{
    std::vector<std::string> argv = {"raved3.exe"};
    for (std::string &word : SplitCommandLine(line))
        argv.push_back(std::move(word));
    if (argv.size() < 2) {
        std::string chosen = OpenCircuitDialog();
        if (chosen.empty())
            return 1;
        args->deckPath = chosen;
        argv.push_back(chosen);
    }
    bool named = ParseCommandWords(argv, args, billboard ? billboard[BB_COMMAND] : 0);
    idle.runMode = args->runMode;
    runOptionText = args->runOptionText;
    exceptionHandling = args->exceptionHandling;
    g_option_t = args->suppressMemoryFigures;
    deckPath = args->deckPath;
    BusyCursorOn();
    if (named) {
        std::vector<char *> frontArgs;
        for (std::string &word : args->argv)
            frontArgs.push_back(&word[0]);
        frontArgs.push_back(nullptr);
        ft_main(static_cast<int>(args->argv.size()), frontArgs.data());
        ViewShowStatusTitle();
    }
    RequestBatchRun(idleHost);
    return 0;
}

int ReadRunMode(const std::string &line)
{
    _controlfp(_MCW_EM, _MCW_EM);
    ConsoleArgs args;
    args.runMode = line.find("/n") != std::string::npos ? 'n' : 'z';
    idle.runMode = args.runMode;
    int result = ParseProgramCommandLine(line, &args);
    return idle.runMode == 'n' ? result : 0;
}

// The box and the shutdown, on the main thread only: the shutdown frees what the idle step and
// a running analysis use.
[[noreturn]] void exception_shutdown(DWORD code)
{
    // a second request, or an exception inside this one, while the box shows ends it at once
    static bool started = false;
    if (started)
        ExitProcess(1);
    started = true;
    std::free(reserveBlock);
    reserveBlock = nullptr;
    char text[128];
    std::snprintf(text, sizeof text,
                  "Operating System Error\nTerminating Application Voltrax4\nErrorcode %lX",
                  static_cast<unsigned long>(code));
    MessageBoxA(nullptr, text, "", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    RunShutdown();
    ExitProcess(1);
}

// Another thread only asks: it records the code, wakes the main thread and waits there for the
// process to end. The main thread's own exception is handled where it stands.
LONG WINAPI WinMainExceptionFilter(EXCEPTION_POINTERS *exception)
{
    DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (!exceptionHandling)
        return EXCEPTION_CONTINUE_SEARCH;
    if (GetCurrentThreadId() == mainThread)
        exception_shutdown(code);
    InterlockedCompareExchange(&exceptionRequest, static_cast<LONG>(code), 0);
    if (!mainWindow || !PostMessageA(mainWindow, EXCEPTION_SHUTDOWN_MESSAGE, 0, 0))
        PostThreadMessageA(mainThread, WM_NULL, 0, 0);
    for (;;)
        Sleep(INFINITE);
}

void create_main_children()
{
    errorsWindow = BLD_CreateMdiChild();
    if (errorsWindow)
        SetWindowTextA(errorsWindow, "Errors and Status");
    outputWindow = BLD_CreateMdiChild();
    if (outputWindow)
        SetWindowTextA(outputWindow, "Output");
    simStatusWindow = BLD_CreateSimStatWindow();
    memPane = BLD_CreateMemPane();
}

void message_loop()
{
    MSG msg;
    int got;
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        WinMainExceptionCheck();
        if (!BLD_TranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MSG next;
        if (!PeekMessageA(&next, nullptr, 0, 0, PM_NOREMOVE)) {
            IdleStep(idleHost);
            if (billboard)
                BillboardSetAlive(billboard);
        }
    }
    lastQuitCode = got == 0 ? static_cast<int>(msg.wParam) : 0;
}

}  // namespace

bool ExitsAfterBatch()
{
    return (!runOptionText.empty() && runOptionText[0] == 'a') ||
           (billboard && billboard[BB_COMMAND] == 1);
}

void WinMainExceptionCheck()
{
    static bool shown = false;  // the box's own loop dispatches the wake-up message again
    if (exceptionRequest && !shown && GetCurrentThreadId() == mainThread) {
        shown = true;
        exception_shutdown(static_cast<DWORD>(exceptionRequest));
    }
}

void *CheckAlloc(void *pointer)
{
    if (!pointer) {
        MessageBoxA(nullptr, "Memory allocation failed!", "", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        ExitProcess(1);
    }
    return pointer;
}

FILE *OpenProgramFile(const char *name, const char *mode)
{
    if (std::strchr(name, '\\') || std::strchr(name, ':'))
        return os_open_shared(name, mode);
    for (const std::string *directory : {&prefDirectory, &programDirectory}) {
        if (directory->empty())
            continue;
        std::string path = *directory + name;
        if (path.size() > 255)
            continue;
        if (FILE *file = os_open_shared(path.c_str(), mode))
            return file;
    }
    return nullptr;
}

void ShowErrorLine(const char *text, int alert)
{
    StreamPrintf(ErrorStream, "%s", text);
    if (!alert)
        return;
    // before the first batch run ends the stream is the .ERR file: the Errors window that comes
    // forward must show the line too
    if (!windowRouting)
        ErrorWindowText(text);
    MessageBeep(0xFFFFFFFFu);
    if (mainWindow)
        SetActiveWindow(mainWindow);
    if (mdiClient && errorsWindow)
        SendMessageA(mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(errorsWindow), 0);
}

void RunShutdown()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // standard output carries the event-data channel
    std::fflush(stdout);
    ft_freecurckt();
    LiveViewClose();
    CloseProgramStreams();
    if (wakeTimer)
        KillTimer(nullptr, wakeTimer);
    wakeTimer = 0;
    if (!(billboard && BillboardNoLink(billboard)))
        IpcShutdown();
    BillboardClose();
    programDirectory.clear();
    prefDirectory.clear();
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    WinInstallServices();
    SiblingInstallCommands();
    ckt_simulator.version = " ver. 4f3.6";
    appInstance = instance;
    mainThread = GetCurrentThreadId();
    notWin32s = !IsWin32s();
    bool refused = false;
    BillboardOpen(&refused);
    if (refused)
        return 0;
    startFreeMemory = GetFreeMemory();
    SetProgramDirectory();
    ReadPathVariable();
    LoadPreferences();
    dialogScale = HIWORD(GetDialogBaseUnits()) / 16.0;
    BLD_RegisterMessages();
    if (!previous && !BLD_RegisterClasses(instance)) {
        RunShutdown();
        return 0;
    }
    const bool linked = !(billboard && BillboardNoLink(billboard));
    if (linked)
        SharedMemMap(SHARED_PREFERRED_OFFSET, 0, SHARED_OBJECT_BYTES, FILE_MAP_ALL_ACCESS);
    if (!BLD_CreateMainWindow(instance)) {
        RunShutdown();
        return 0;
    }
    MeasWinRegistryOpen();
    BLD_LoadAccelerators();
    create_main_children();
    LiveViewOpen();
    const std::string line = commandLine ? commandLine : "";
    const bool shown = line.find("/n") == std::string::npos;
    if (shown) {
        LayoutWindows();
        ShowWindow(mainWindow, show);
        UpdateWindow(mainWindow);
    }
    if (linked)
        IpcInit(LINK_SERVER_CLASS, "COMMON_NAME");
    reserveBlock = std::malloc(16384);
    // keeps the loop waking, so that the idle step runs at least every 100 ms
    wakeTimer = SetTimer(nullptr, 0, 100, nullptr);

    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = SetUnhandledExceptionFilter(WinMainExceptionFilter);
    int parsed = ReadRunMode(line);
    if (!ft_curckt) {
        // with no window shown nobody could answer a box: the message goes where the run's
        // other messages went, the .ERR file when a deck was named
        if (shown) {
            MessageBoxA(nullptr, "No Circuit to Simulate", "", MB_OK);
        } else {
            StreamPrintf(ErrorStream, "No Circuit to Simulate\n");
        }
        lastQuitCode = 1;
    } else if (!parsed) {
        paneReady = 1;
        if (memPane)
            InvalidateRect(memPane, nullptr, TRUE);
        size_t slash = deckPath.find_last_of("\\/");
        std::string title = "Simulation Status: " +
                            (slash == std::string::npos ? deckPath : deckPath.substr(slash + 1));
        if (simStatusWindow)
            SetWindowTextA(simStatusWindow, title.c_str());
        if (billboard)
            billboard[BB_CIRCUIT_LOADED] = 1;
        if (idle.runMode == 'n' || idle.runMode == 'x') {
            IdleStep(idleHost);
            if (!runOptionText.empty() && runOptionText[0] == 'a')
                CloseMainWindow();
        }
        message_loop();
        // a run that leaves after its batch tells a failed run by its status
        if (ExitsAfterBatch() && ft_runfailed && lastQuitCode == 0)
            lastQuitCode = 1;
    }
    RunShutdown();
    SetUnhandledExceptionFilter(previousFilter);
    return lastQuitCode;
}
