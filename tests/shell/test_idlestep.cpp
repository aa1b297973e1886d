// The idle step and the time slice over a fake host: the tick gate, the batch run performed once,
// the billboard's requests and state bytes, the pause and abort bookkeeping, the button table.
#include "shell/idlestep.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "frontend/ftrun.h"
#include "input/inpckt.h"
#include "shell/batchrun.h"
#include "shell/billboard.h"

namespace {

// Stands in for the shell: overrides count or record their calls, and the public flags choose what
// the idle step sees. Each test gets a fresh fixture, so the counters start from the values below.
struct FakeHost : IdleHost {
    uint32_t clock = 1000;
    bool quitInPump = false;
    bool escape = false;
    bool simCtrl = false;
    bool vectorListPending = false;
    int pumps = 0, quits = 0, fatalExits = 0, beeps = 0, forwards = 0, batchRuns = 0, dirty = 0;
    std::vector<std::string> errorLines;
    std::vector<SimCtrlButtons> buttons;
    std::vector<int> reruns;
    int aborts = 0, exitCode = -1;

    uint32_t Now() override { return clock; }
    bool Pump() override
    {
        pumps++;
        // False reports a quit met while pumping; TimeSlice answers it with QuitDuringRun.
        return !quitInPump;
    }
    void QuitDuringRun() override { quits++; }
    void FatalExit(int code) override
    {
        fatalExits++;
        exitCode = code;
    }
    void ShowErrorLine(const char *text, bool alert) override
    {
        // The alert flag becomes a trailing "!", so one string comparison checks both text and
        // flag: an alert "Job aborted\n" is stored as "Job aborted\n!".
        errorLines.push_back(std::string(text) + (alert ? "!" : ""));
    }
    void Beep() override { beeps++; }
    void ComeForward() override { forwards++; }
    bool EscapeDown() override { return escape; }
    bool SimCtrlExists() override { return simCtrl; }
    void SetSimCtrlButtons(const SimCtrlButtons &b) override { buttons.push_back(b); }
    void PressAbort() override { aborts++; }
    void ViewMarkRemoteDirty() override { dirty++; }
    bool SendPendingVectorList() override { return vectorListPending; }
    void BatchRun() override { batchRuns++; }
    bool pauseInRerun = false;
    void RerunAnalysis(int letter) override
    {
        reruns.push_back(letter);
        // Raises the pause while IdleStep is still inside the re-run call, as a Pause pressed in
        // mid-run would.
        if (pauseInRerun)
            pauseState = 1;
    }
};

class IdleStepTest : public testing::Test {
protected:
    // The idle step works on globals, so each test must start from known values. The circuit and
    // stream pointers are saved before a test replaces them. ft_runfailed is not reset here; a
    // test that sets it must clear it itself.
    void SetUp() override
    {
        idle = IdleState{};
        board.fill(0);
        billboard = board.data();
        circuit = LoadedCircuit{};
        savedCircuit = ft_curckt;
        ft_curckt = &circuit;
        savedOut = OutputStream;
        savedErr = ErrorStream;
        pauseState = 0;
        ft_bpstop = 0;
        listingActive = 0;
    }
    void TearDown() override
    {
        // The board is a member of the fixture and dies with it, so the global pointer must not
        // outlive the test.
        billboard = nullptr;
        ft_curckt = savedCircuit;
        OutputStream = savedOut;
        ErrorStream = savedErr;
        windowRouting = 0;
        pauseState = 0;
        replacePlots = 1;
        idle = IdleState{};
    }
    std::array<unsigned char, BILLBOARD_BYTES> board;
    LoadedCircuit circuit;
    LoadedCircuit *savedCircuit = nullptr;
    FILE *savedOut = nullptr, *savedErr = nullptr;
    FakeHost host;
};

TEST_F(IdleStepTest, TimeSliceAtMostOncePer5Ticks)
{
    // The gate counts from sliceDeadline and opens 5 ticks after it. Starting at 1000, the pumps
    // fall at 1005, 1010, 1015 and 1020, each one starting a new wait.
    idle.sliceDeadline = host.clock;
    for (int t = 0; t < 20; t++) {
        host.clock++;
        TimeSlice(host);
    }
    EXPECT_EQ(host.pumps, 4);  // at +5, +10, +15, +20
    idle.runMode = 'n';
    // 100 ticks is far past the gate, so the run mode alone can be what holds the pump back.
    host.clock += 100;
    TimeSlice(host);
    EXPECT_EQ(host.pumps, 4);  // batch mode never pumps
}

TEST_F(IdleStepTest, RemoteScriptHolds239TicksThenBeepsOnce)
{
    idle.remoteScriptState = 1;
    // With sliceDeadline 0 and the clock at 1000 the plain gate would be open, but this slice only
    // moves the state from 1 to 2. Had it pumped, the loop below would not run and the measured
    // hold would be 0.
    TimeSlice(host);
    EXPECT_EQ(idle.remoteScriptState, 2);
    uint32_t start = host.clock;
    // The 1000 tick limit ends the loop even if the hold is never released, so a failure shows up
    // as a wrong count and not as a hang.
    while (host.pumps == 0 && host.clock - start < 1000) {
        host.clock++;
        TimeSlice(host);
    }
    EXPECT_EQ(host.clock - start, 239u);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(idle.remoteScriptState, 0);
    host.clock += 5;
    TimeSlice(host);
    EXPECT_EQ(host.beeps, 1);
}

TEST_F(IdleStepTest, TimeSliceAcrossTheClockWrap)
{
    // Elapsed time has to be an unsigned difference: 2 - 0xfffffffe is 4 modulo 2^32, and 3 -
    // 0xfffffffe is 5, which opens the gate. Comparing the two values directly would see 3 as
    // earlier than the deadline.
    idle.sliceDeadline = 0xfffffffeu;
    host.clock = 2;  // 4 ticks later
    TimeSlice(host);
    EXPECT_EQ(host.pumps, 0);
    host.clock = 3;
    TimeSlice(host);
    EXPECT_EQ(host.pumps, 1);
}

TEST_F(IdleStepTest, QuitInThePumpShutsDown)
{
    host.quitInPump = true;
    host.clock += 10;
    TimeSlice(host);
    EXPECT_EQ(host.quits, 1);
}

TEST_F(IdleStepTest, BatchRunOnceThenStreamsBelongToTheWindows)
{
    FILE *out = std::tmpfile();
    FILE *err = std::tmpfile();
    ASSERT_TRUE(out && err);
    OutputStream = out;
    ErrorStream = err;
    // The request only marks the work; the run itself happens in the next IdleStep.
    RequestBatchRun(host);
    EXPECT_EQ(idle.busyMark, 1);
    IdleStep(host);
    EXPECT_EQ(host.batchRuns, 1);
    EXPECT_EQ(idle.firstBatchDone, 1);
    EXPECT_EQ(idle.busyMark, 0);
    EXPECT_EQ(windowRouting, 1);
    EXPECT_EQ(replacePlots, 1);
    // the files were closed once; the streams are the standard ones from now on
    EXPECT_EQ(OutputStream, stdout);
    EXPECT_EQ(ErrorStream, stderr);
    EXPECT_EQ(host.fatalExits, 0);
    IdleStep(host);
    EXPECT_EQ(host.batchRuns, 1);
    EXPECT_EQ(board[BB_BUSY], 0);
    // Exit and the shutdown close them again: they find the standard streams, which stay open
    CloseProgramStreams();
    FlushProgramStreams();
    EXPECT_EQ(OutputStream, stdout);
    EXPECT_EQ(ErrorStream, stderr);
    EXPECT_NE(std::fputs("", stdout), EOF);
}

TEST_F(IdleStepTest, BatchThenExitOnSiblingRequest)
{
    FILE *out = std::tmpfile();
    ASSERT_TRUE(out);
    OutputStream = out;
    // A command byte of 1 lets the requested batch run finish and then ends the program. FatalExit
    // returns in the fake, so the test can also see that windowRouting was left at 0, unlike after
    // a batch run that stays open.
    board[BB_COMMAND] = 1;
    RequestBatchRun(host);
    IdleStep(host);
    EXPECT_EQ(host.batchRuns, 1);
    EXPECT_EQ(host.fatalExits, 1);
    EXPECT_EQ(host.exitCode, 0);
    EXPECT_EQ(OutputStream, stdout);
    EXPECT_EQ(windowRouting, 0);
}

// the failed batch run of a program that exits after it ends with a nonzero status
TEST_F(IdleStepTest, FailedBatchThenExitSaysSo)
{
    board[BB_COMMAND] = 1;
    ft_runfailed = 1;
    RequestBatchRun(host);
    IdleStep(host);
    EXPECT_EQ(host.fatalExits, 1);
    EXPECT_EQ(host.exitCode, 1);
    // Neither SetUp nor TearDown touches this flag; left at 1, it could turn a later test's exit
    // status into 1.
    ft_runfailed = 0;
}

TEST_F(IdleStepTest, BillboardRequests)
{
    board[BB_FOREGROUND] = 3;
    board[BB_WATCHED_B] = 1;
    board[BB_WATCHED_B_STATE] = 2;
    IdleStep(host);
    EXPECT_EQ(host.forwards, 0);  // held back by the sibling in state 2
    EXPECT_EQ(board[BB_FOREGROUND], 3);
    // The held request stayed in its byte, so a later step can serve it once the sibling leaves
    // state 2; serving it clears the byte.
    board[BB_WATCHED_B_STATE] = 0;
    IdleStep(host);
    EXPECT_EQ(host.forwards, 1);
    EXPECT_EQ(board[BB_FOREGROUND], 0);

    board[BB_COMMAND] = 'q';
    IdleStep(host);
    EXPECT_EQ(host.fatalExits, 1);
    EXPECT_EQ(board[BB_COMMAND], 0);
}

TEST_F(IdleStepTest, BusyByteAndRunEnd)
{
    IdleStep(host);
    EXPECT_EQ(board[BB_BUSY], 1);  // before the first batch run
    idle.firstBatchDone = 1;
    IdleStep(host);
    EXPECT_EQ(board[BB_BUSY], 0);
    circuit.inProgress = 1;
    IdleStep(host);
    EXPECT_EQ(board[BB_BUSY], 1);
    EXPECT_EQ(host.dirty, 0);
    circuit.inProgress = 0;
    IdleStep(host);
    // The end of a run is the change of inProgress from 1 to 0 between steps. The second step sees
    // 0 after 0 and must not mark the tiles dirty again.
    IdleStep(host);
    EXPECT_EQ(host.dirty, 1);  // the end is noticed once
    EXPECT_EQ(board[BB_BUSY], 0);

    // 0x0c has bits 0x08 and 0x04 set. Once an analysis is done the step clears 0x04 and keeps
    // 0x08.
    board[BB_RUN_STATE] = 0x0c;
    IdleStep(host);
    EXPECT_EQ(board[BB_RUN_STATE], 0x0c);  // no analysis done yet
    idle.analysisDone = 1;
    IdleStep(host);
    EXPECT_EQ(board[BB_RUN_STATE], 0x08);
}

TEST_F(IdleStepTest, PauseWithoutRunIsForgotten)
{
    pauseState = 1;
    circuit.inProgress = 1;
    IdleStep(host);
    EXPECT_EQ(pauseState, 1);
    circuit.inProgress = 0;
    ft_bpstop = 1;
    IdleStep(host);  // the run's end clears the latch here
    IdleStep(host);
    EXPECT_EQ(pauseState, 1);  // a breakpoint's stop keeps it
    // A run in progress or ft_bpstop was enough to keep the pause; with both at 0 the next step
    // drops it.
    ft_bpstop = 0;
    IdleStep(host);
    EXPECT_EQ(pauseState, 0);
}

TEST_F(IdleStepTest, EscapeAndAbortCompletion)
{
    host.escape = true;
    IdleStep(host);
    EXPECT_EQ(host.aborts, 1);
    host.escape = false;
    // The fake's PressAbort only counts, so the abort value -1 is set by hand. The step then
    // completes the abort: it ends the run, resets the pause state and shows one alert line.
    pauseState = -1;
    circuit.inProgress = 1;
    IdleStep(host);
    EXPECT_EQ(pauseState, 0);
    EXPECT_EQ(circuit.inProgress, 0);
    EXPECT_EQ(host.errorLines, (std::vector<std::string>{"Job aborted\n!"}));
}

TEST_F(IdleStepTest, PendingVectorListEndsTheStep)
{
    // A pending vector list makes the step return before the abort bookkeeping and the batch run,
    // so both are still waiting afterwards.
    host.vectorListPending = true;
    pauseState = -1;
    RequestBatchRun(host);
    IdleStep(host);
    EXPECT_EQ(pauseState, -1);
    EXPECT_EQ(host.batchRuns, 0);
}

TEST_F(IdleStepTest, ButtonTable)
{
    // The expected values are positional, so reordering the fields of SimCtrlButtons would change
    // what these rows mean.
    EXPECT_EQ(SimCtrlButtonStates(true, true), (SimCtrlButtons{false, false, true, true, true}));
    EXPECT_EQ(SimCtrlButtonStates(false, true), (SimCtrlButtons{false, true, false, true, false}));
    EXPECT_EQ(SimCtrlButtonStates(false, false), (SimCtrlButtons{true, false, false, false, true}));

    IdleStep(host);
    EXPECT_TRUE(host.buttons.empty());  // no Simulation Control window
    host.simCtrl = true;
    // With no run in progress and a listing active, the step must pass on the same row as
    // SimCtrlButtonStates(false, true).
    listingActive = 1;
    IdleStep(host);
    // Must be an ASSERT: going on with an empty vector would make the index below invalid.
    ASSERT_EQ(host.buttons.size(), 1u);
    EXPECT_EQ(host.buttons[0], SimCtrlButtonStates(false, true));
}

TEST_F(IdleStepTest, InteractiveRerunCountsPersistence)
{
    idle.firstBatchDone = 1;
    idle.persistRun = 1;
    // The pending stimulus triggers the re-run and is consumed by it, which is why it is set again
    // for the second half of the test.
    idle.stimPending = 1;
    idle.persistCount = 1;  // the persistence count is 1: the first re-run restarts
    IdleStep(host);
    EXPECT_EQ(host.reruns, (std::vector<int>{'h'}));
    EXPECT_EQ(idle.forceRestart, 1);
    EXPECT_EQ(idle.persistCount, 1);
    EXPECT_EQ(idle.stimPending, 0);
    EXPECT_EQ(idle.idleRunActive, 0);
    EXPECT_EQ(idle.busyMark, 0);
    EXPECT_EQ(idle.persistRun, 0);
    EXPECT_EQ(circuit.inProgress, 0);
    // a Pause pressed during the re-run keeps it in progress
    idle.stimPending = 1;
    // The first re-run ended with inProgress 0; with pauseState raised during the call, the step
    // leaves the circuit in progress.
    host.pauseInRerun = true;
    IdleStep(host);
    EXPECT_EQ(circuit.inProgress, 1);
    EXPECT_EQ(idle.quietBanners, 1);
}

}  // namespace
