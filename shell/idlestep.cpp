// The idle step's thirteen steps and the time slice's tick gate.
#include "shell/idlestep.h"

#include "base/shellsvc.h"
#include "frontend/ftrun.h"
#include "input/inpckt.h"
#include "kernel/acan.h"
#include "kernel/cktdefs.h"
#include "kernel/cktnewton.h"
#include "kernel/dctran.h"
#include "output/outitf.h"
#include "shell/batchrun.h"
#include "shell/billboard.h"

// Runs the shell's background work from flags that other code sets. Requests such as a batch run,
// a changed stimulus or an abort are only recorded in idle, pauseState or the billboard; a later
// IdleStep picks them up in a fixed order, and a vector list, a batch run or a re-run ends that
// step. TimeSlice is the separate path for long work: it pumps messages at a limited rate and
// starts no analysis itself.
IdleState idle;

SimCtrlButtons SimCtrlButtonStates(bool pausedOrStopped, bool runningOrListing)
{
    // A pause wins over a run: with both true, Resume, Abort and the script button are enabled and
    // Pause is not.
    if (pausedOrStopped)
        return {false, false, true, true, true};
    if (runningOrListing)
        return {false, true, false, true, false};
    return {true, false, false, false, true};
}

void IdleHost::BatchRun()
{
    BatchRunAnalyses();
}

// The quick operating point at the present state: limited Newton, the full analysis after a
// failure.
static void quick_operating_point(IdleHost &host, SimCircuit *ckt)
{
    // Only MODE_UIC survives from the old mode, so a caller that needs the other bits must save
    // them first.
    ckt->mode = (ckt->mode & MODE_UIC) | MODE_INITFLOAT | MODE_DCTRANCURVE;
    if (ckt_newton(ckt, 100) != OK) {
        host.Beep();
        dcop_analysis(ckt, 1);
    } else {
        host.MeasWinUpdate();
    }
}

void IdleHost::RerunAnalysis(int letter)
{
    SimCircuit *ckt = ft_curckt ? ft_curckt->ckt : nullptr;
    if (!ckt)
        return;
    switch (letter) {
    case 'f': ac_analysis(ckt, 1); break;
    case 'g': DCtrCurv(ckt, 1); break;
    case 'i':
        ckt_reset(ckt);
        tran_analysis(ckt, 1);
        break;
    default: quick_operating_point(*this, ckt); break;
    }
}

void IdleHost::ResolveOperatingPoint()
{
    SimCircuit *ckt = ft_curckt ? ft_curckt->ckt : nullptr;
    if (!ckt)
        return;
    ckt_temp(ckt);
    // The solve overwrites the mode; putting it back lets the interrupted run continue with its
    // own bits.
    uint32_t kept = ckt->mode;
    quick_operating_point(*this, ckt);
    ckt->mode = kept;
}

void IdleHost::PressAbort()
{
    stopRequest = 1;
    // -1 is set only for a run in progress, so an Escape with nothing running produces no "Job
    // aborted" line.
    if (ft_curckt && ft_curckt->inProgress)
        pauseState = -1;
}

void RequestBatchRun(IdleHost &host)
{
    idle.batchRunRequested = 1;
    idle.busyMark = 1;
    host.SetBusyCursor();
}

static bool run_in_progress()
{
    return ft_curckt && ft_curckt->inProgress;
}

static void billboard_requests(IdleHost &host)
{
    if (!billboard)
        return;
    if (BillboardForegroundDue(billboard)) {
        billboard[BB_FOREGROUND] = 0;
        host.ComeForward();
    }
    if (billboard[BB_COMMAND] == BB_COMMAND_QUIT) {
        // Cleared before the exit, because FatalExit takes one more idle step, which would
        // otherwise find the quit command again.
        billboard[BB_COMMAND] = 0;
        host.FatalExit(0);
    }
}

static void batch_run(IdleHost &host)
{
    // Cleared first, so that an idle step taken inside the batch or by FatalExit does not start it
    // a second time.
    idle.batchRunRequested = 0;
    replacePlots = 0;
    if (idle.runMode != 'n')
        host.SimCtrlCreate();
    host.BatchRun();
    host.ViewOutputBanner();
    FlushProgramStreams();
    host.ViewAnalysisComplete();
    if (billboard && billboard[BB_COMMAND] == 1) {
        CloseProgramStreams();
        // a program that exits after its batch says through its status whether the run failed
        host.FatalExit(ft_runfailed ? 1 : 0);
        // If FatalExit returns, the set-up for interactive use below must not run.
        return;
    }
    idle.busyMark = 0;
    OUTfreezeRuns(0);
    if (idle.runMode != 'n')
        host.SimCtrlBuildScriptMenu();
    windowRouting = 1;
    if (!idle.firstBatchDone) {
        idle.firstBatchDone = 1;
        CloseProgramStreams();
    }
    replacePlots = 1;
}

static void interactive_rerun(IdleHost &host)
{
    idle.stimPending = 0;
    idle.idleRunActive = 1;
    idle.busyMark = 1;
    ft_curckt->runOnce = 0;
    if (ft_curckt->ckt)
        ckt_temp(ft_curckt->ckt);
    idle.quietBanners = 1;
    // With a persistence of 3 and the count at 1, the first two runs raise it to 2 and 3; the
    // third finds 3 >= 3, forces a restart and sets it back to 1.
    if (idle.persistRun == 1) {
        int before = idle.persistCount++;
        if (before >= host.SimCtrlPersistence()) {
            idle.forceRestart = 1;
            idle.persistCount = 1;
        }
    }
    ft_curckt->inProgress = 1;
    idle.opResolvePending = 0;
    host.SetBusyCursor();
    host.RerunAnalysis(host.SimCtrlCheckedAnalysis());
    // A run that was paused, not finished, stays in progress and keeps its banners quiet.
    ft_curckt->inProgress = pauseState == 1;
    idle.quietBanners = pauseState == 1;
    idle.persistRun = idle.measRefresh = idle.idleRunActive = idle.busyMark = 0;
}

int IdleStep(IdleHost &host)
{
    host.ViewHeartbeat();
    billboard_requests(host);
    if (!idle.busyMark && !idle.remoteScriptState && idle.analysisDone && idle.firstBatchDone &&
        billboard)
        billboard[BB_RUN_STATE] &= static_cast<unsigned char>(~0x04);
    // The latch turns the end of a run into a single event: progress seen as 1, 1, 0, 0 marks the
    // view dirty on the third step only.
    if (run_in_progress()) {
        idle.runLatch = 1;
    } else if (idle.runLatch) {
        idle.runLatch = 0;
        host.ViewMarkRemoteDirty();
    }
    if (billboard)
        billboard[BB_BUSY] = idle.runLatch || !idle.firstBatchDone ? 1 : 0;
    // A pause left over with no run and no breakpoint is dropped before the buttons are worked
    // out. The abort value -1 is kept for the check further down.
    if (pauseState > 0 && !ft_bpstop && !idle.runLatch)
        pauseState = 0;
    if (host.SimCtrlExists())
        host.SetSimCtrlButtons(SimCtrlButtonStates(pauseState != 0 || ft_bpstop,
                                                   run_in_progress() || listingActive));
    if (host.EscapeDown())
        host.PressAbort();
    if (host.SendPendingVectorList())
        return 0;
    if (pauseState == -1) {
        if (ft_curckt)
            ft_curckt->inProgress = 0;
        pauseState = 0;
        host.ViewAnalysisComplete();
        host.ShowErrorLine("Job aborted\n", true);
    }
    if (idle.batchRunRequested) {
        batch_run(host);
        return 0;
    }
    // Without a current circuit the request stays set. While a re-run is active the step goes on
    // to the operating point below instead of nesting another run.
    if (idle.stimPending && !idle.idleRunActive) {
        if (ft_curckt)
            interactive_rerun(host);
        return 0;
    }
    if (run_in_progress() && idle.opResolvePending) {
        host.ResolveOperatingPoint();
        idle.opResolvePending = 0;
        host.MeasWinUpdate();
        // The new operating point already answers the stimulus, so no full re-run follows.
        idle.stimPending = 0;
    }
    return 0;
}

void TimeSlice(IdleHost &host)
{
    if (idle.runMode == 'n')
        return;
    uint32_t now = host.Now();
    if (idle.remoteScriptState == 1) {
        idle.remoteScriptState = 2;
        // Started at tick 1000, the script puts the deadline at 1234, and the next pump comes at
        // 1239 at the earliest, with a beep that ends the hold.
        idle.sliceDeadline = now + REMOTE_SCRIPT_HOLD_TICKS;
        return;
    }
    // signed, so that a deadline ahead of the clock and the clock's wrap both hold the pump back
    int32_t since = static_cast<int32_t>(now - idle.sliceDeadline);
    if (since < static_cast<int32_t>(SLICE_GAP_TICKS))
        return;
    if (idle.remoteScriptState == 2) {
        host.Beep();
        idle.remoteScriptState = 0;
    }
    // Set before the pump, so that a time slice called from a message handler is held back by the
    // gap.
    idle.sliceDeadline = now;
    host.RedrawPane();
    if (!host.Pump())
        host.QuitDuringRun();
}
