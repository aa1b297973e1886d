// The shell services the core calls, on Windows: the time slice and the message pump, the idle
// step's host, the fatal exit, and the text windows as the output channel's sink.
#include "base/shellsvc.h"

#include "base/chanlogic.h"
#include "input/inpckt.h"
#include "kernel/cktdefs.h"
#include "shell/batchrun.h"
#include "shell/billboard.h"
#include "shell/idlestep.h"
#include "shell/liveview.h"
#include "shell/siblingcmds.h"
#include "shell/win32/winlink.h"
#include "shell/win32/winlive.h"
#include "shell/win32/winshell.h"
#include "shell/win32/winsimctrl.h"

namespace {

int quitCode = 0;  // wParam of the WM_QUIT a nested pump took

struct WindowsIdleHost : IdleHost {
    uint32_t Now() override { return TickCount(); }
    bool Pump() override { return PumpMessages(); }
    // No long jump across window procedures: the shutdown runs here and the process ends.
    void QuitDuringRun() override
    {
        RunShutdown();
        ExitProcess(static_cast<UINT>(quitCode));
    }
    void FatalExit(int code) override { AppFatalExit(code); }
    // a program that exits after its batch has nothing to resume a paused run with
    void BatchRun() override { BatchRunAnalyses(!ExitsAfterBatch()); }
    void ShowErrorLine(const char *text, bool alert) override { ::ShowErrorLine(text, alert); }
    void Beep() override { MessageBeep(MB_OK); }
    void ComeForward() override
    {
        if (!mainWindow)
            return;
        SetForegroundWindow(mainWindow);
        ShowWindow(mainWindow, SW_RESTORE);
    }
    void SetBusyCursor() override { BusyCursorOn(); }
    bool EscapeDown() override { return (GetAsyncKeyState(VK_ESCAPE) & ~1) != 0; }
    void MeasWinUpdate() override { MeasWinUpdateAll(); }
    void ViewHeartbeat() override { ::ViewHeartbeat(TickCount()); }
    void ViewMarkRemoteDirty() override { ::ViewMarkRemoteDirty(); }
    void ViewOutputBanner() override { ::ViewOutputBanner(); }
    void ViewAnalysisComplete() override { ::ViewAnalysisComplete(); }
    bool SimCtrlExists() override { return simCtrlWindow != nullptr; }
    void SetSimCtrlButtons(const SimCtrlButtons &b) override { ::SimCtrlSetButtons(b); }
    void PressAbort() override { SimCtrlPressAbortButton(); }
    void SimCtrlCreate() override { ::SimCtrlCreate(mainWindow); }
    void SimCtrlBuildScriptMenu() override { ::SimCtrlBuildScriptMenu(); }
    int SimCtrlPersistence() override { return ::SimCtrlPersistence(); }
    int SimCtrlCheckedAnalysis() override
    {
        int letter = ::SimCtrlCheckedAnalysis();
        return letter ? letter : 'h';
    }
    bool SendPendingVectorList() override { return SendPackedVectorList() != 0; }
};

WindowsIdleHost windowsHost;

}  // namespace

IdleHost &idleHost = windowsHost;

static void time_slice()
{
    TimeSlice(idleHost);
}

static uint32_t tick_count()
{
    return static_cast<uint32_t>(static_cast<uint64_t>(GetTickCount()) * 3 / 50);
}

bool PumpMessages()
{
    if (billboard)
        BillboardSetAlive(billboard);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            quitCode = static_cast<int>(msg.wParam);
            return false;
        }
        WinMainExceptionCheck();
        if (!BLD_TranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    IdleStep(idleHost);
    if (notWin32s)
        Sleep(ft_curckt && ft_curckt->inProgress ? 2 : 10);
    return true;
}

// One more idle step, the main window closes, the shutdown runs and the process ends: callers
// such as the allocator count on never seeing this return. A fatal exit met inside that last
// idle step ends the process at once with the first code.
static int fatal_exit(int code)
{
    static bool closing = false;
    static int firstCode = 0;
    if (!closing) {
        closing = true;
        firstCode = code;
        IdleStep(idleHost);
        CloseMainWindow();
    }
    RunShutdown();
    ExitProcess(static_cast<UINT>(firstCode));
}

void BusyCursorOn()
{
    idle.busyMark = 1;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

void BusyCursorOff()
{
    idle.busyMark = 0;
}

static void mark_run_error()
{
    BillboardMarkError();
}

static void init_error_box(const char *text)
{
    MessageBoxA(nullptr, text, "Voltrax Init Error", MB_OK | MB_ICONWARNING);
}

static int output_window_text(const char *text)
{
    return AppendEditText(text, outputWindow);
}

static int error_window_text(const char *text)
{
    return AppendEditText(text, errorsWindow);
}

// A job's points and ends reach the live view, Simulation Control and the Measurements windows.
static void job_begins(int index)
{
    const AnalysisType *analysis = index >= 0 && index < CKT_ANALYSIS_COUNT ? ckt_analyses[index] : nullptr;
    if (!analysis)
        return;
    LiveBeginAnalysis(index, analysis->description);
    if (analysis->letter)
        SimCtrlNoteJob(analysis->letter);
}

static void job_point(int, const char *stage)
{
    if (stage)
        LiveRunBanner(stage);
    else
        MeasWinUpdateAll();
}

static void job_ends(int, int error)
{
    // a job that names no such device checks the radio of before it again
    if (error == E_NODEV)
        SimCtrlRestoreRadio();
}

// A program that exits after its batch has nobody to press Resume: its pauses end at the next
// wait, and the batch run ends as failed.
static void end_unresumable_pause()
{
    if (ExitsAfterBatch())
        pauseState = 0;
}

void WinInstallServices()
{
    StreamWaitHook = end_unresumable_pause;
    shell_services.fatalExit = fatal_exit;
    shell_services.timeSlice = time_slice;
    shell_services.outputWindowText = output_window_text;
    shell_services.errorWindowText = error_window_text;
    shell_services.sharedObjectMap = WinSharedObjectMap;
    shell_services.tickCount = tick_count;
    shell_services.runCommand = WinRunCommand;
    shell_services.markRunError = mark_run_error;
    shell_services.initErrorBox = init_error_box;
    shell_services.jobBegins = job_begins;
    shell_services.jobPoint = job_point;
    shell_services.jobEnds = job_ends;
    MeasWinInstallHooks(shell_services);
    SimCtrlInstallHooks(shell_services);
    LiveInstallHooks(shell_services);
}

