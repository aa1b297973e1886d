// The Windows program's idle step and time slice as a state machine behind a small host: the
// host supplies the clock, the message pump, the windows and the cursor; the steps, their order
// and the run-state flags live here, so they run and are tested without a window system.
#pragma once
#include <cstdint>

struct IdleState {
    char runMode = 'z';             // the command line's mode letter
    int32_t batchRunRequested = 0;  // the next idle step runs the deck's analyses
    int32_t busyMark = 0;           // the wait cursor is up
    int32_t firstBatchDone = 0;
    int32_t runLatch = 0;           // a run was seen in progress; its end is noticed once
    int32_t idleRunActive = 0;      // an interactive re-run is being performed here
    int32_t persistCount = 1;
    int32_t opResolvePending = 0;   // a stimulus changed during a run: re-solve the operating point
    int32_t remoteScriptState = 0;  // 0 none, 1 a sibling's script just started, 2 its first slice taken
    uint32_t sliceDeadline = 0;     // ticks: the last pump, or the moment before which none happens
    // set by the tool windows and the live view
    int32_t stimPending = 0;
    int32_t persistRun = 0;
    int32_t measRefresh = 0;
    int32_t quietBanners = 0;
    int32_t analysisDone = 0;
    int32_t forceRestart = 0;
    int32_t resuming = 0;        // Resume is running the resume command
};
extern IdleState idle;

constexpr uint32_t SLICE_GAP_TICKS = 5;
constexpr uint32_t REMOTE_SCRIPT_HOLD_TICKS = 234;

// Which Simulation Control buttons are enabled in a run state.
struct SimCtrlButtons {
    bool start, pause, resume, abort, doScript;
    bool operator==(const SimCtrlButtons &) const = default;
};
SimCtrlButtons SimCtrlButtonStates(bool pausedOrStopped, bool runningOrListing);

class IdleHost {
public:
    virtual ~IdleHost() = default;
    virtual uint32_t Now() = 0;  // ticks of 1/60 s
    // One pass of the message pump; false when it took WM_QUIT.
    virtual bool Pump() = 0;
    // WM_QUIT met inside a run: the host shuts the program down and does not return.
    virtual void QuitDuringRun() = 0;
    // One more idle step, then the main window is closed.
    virtual void FatalExit(int code) = 0;
    virtual void ShowErrorLine(const char *text, bool alert) = 0;
    virtual void Beep() {}
    virtual void RedrawPane() {}
    virtual void ComeForward() {}
    virtual void SetBusyCursor() {}
    virtual bool EscapeDown() { return false; }
    // Simulation Control and the live view, once they exist.
    virtual bool SimCtrlExists() { return false; }
    virtual void SetSimCtrlButtons(const SimCtrlButtons &) {}
    // Simulation Control's Abort; the default stops the run so that the next step reports it.
    virtual void PressAbort();
    virtual void SimCtrlCreate() {}
    virtual void SimCtrlBuildScriptMenu() {}
    virtual int SimCtrlPersistence() { return 1; }
    virtual int SimCtrlCheckedAnalysis() { return 'h'; }
    virtual void ViewHeartbeat() {}
    virtual void ViewMarkRemoteDirty() {}
    virtual void ViewOutputBanner() {}
    virtual void ViewAnalysisComplete() {}
    virtual void MeasWinUpdate() {}
    // Sends a vector list the waveform viewer asked for; false when none is pending.
    virtual bool SendPendingVectorList() { return false; }
    // The deck's analyses and listings; the default is the core's batch run.
    virtual void BatchRun();
    // Interactive re-runs on the current circuit; the defaults call the kernel.
    virtual void RerunAnalysis(int letter);
    virtual void ResolveOperatingPoint();
};

// One idle step; returns 0.
int IdleStep(IdleHost &host);
// The time slice that long work calls: at most one pump per 5 ticks, none in run mode 'n'.
void TimeSlice(IdleHost &host);
// Marks the batch run for the next idle step and puts the wait cursor up.
void RequestBatchRun(IdleHost &host);
