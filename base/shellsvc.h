// Services of the shell that the portable core calls. Two implementations link against this
// header: the console one (shell/console, native program and tests) and the Win32 one.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>

struct WordList;
struct Plot;
struct Task;
struct ParmValue;

// ---- text output channel ----
// Stream handles are C streams. While ErrorStream/OutputStream hold the process's standard
// streams the Win32 shell routes them to its text windows; the console shell writes them as they are.
extern FILE *ErrorStream;
extern FILE *OutputStream;
extern FILE *InputStream;

int StreamPrintf(FILE *stream, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
int StreamVprintf(FILE *stream, const char *format, va_list args);
int StreamPuts(const char *text, FILE *stream);
int StreamPutc(int character, FILE *stream);

// Set once, by the idle step at the end of the first batch run: from then on ErrorStream and
// OutputStream print to the "Errors and Status" and "Output" windows instead of their files.
extern int32_t windowRouting;
void SetErrorStopArmed(int on);  // "errorstop": forward the next error line to the sibling
int TakeErrorStopHit();          // an error line was printed while armed; clears the mark
void SetQueryRedirect(int on);   // "setquery": output-stream text is collected, not shown

// ---- operating-system programs ----
// Runs a command line through the system's command processor and waits for it to end; its
// exit status, or -1 when it could not be started. With none, nonzero when a command
// processor is there. The edit and shell commands start programs only through this.
int ShellRunCommand(const char *command);

// ---- time slicing and run control ----
void SimTimeSlice();
uint32_t TickCount();  // ticks of 1/60 s

extern volatile int32_t stopRequest;  // set by Pause/Abort; the kernel's stop test reads and clears it
extern volatile int32_t pauseState;   // -1 abort requested, 0 none, 1 paused
extern int32_t replacePlots;          // 1 unless plots accumulate
extern int32_t listingActive;         // a print/show listing is being written
extern int32_t g_print_in_progress;
extern int32_t g_batch_done;
extern int32_t g_option_t;            // "-t": listings leave out run-specific text
extern int32_t g_simctrl_run;

// Ends the process after one more idle step and the shutdown; it does not return.
int AppFatalExit(int code);
void MarkRunError();
// A start-up error of the code-model libraries: a warning box in the Windows program, a line on
// the error stream in the console program.
void ShellInitErrorBox(const char *text);
// The Measurements windows: every inquiry, or (per point of a run) only the vectors'.
void MeasWinUpdateAll();
void MeasWinUpdateVectors();

// ---- memory figures of the resource report ----
uint64_t GetFreeMemory();          // bytes available now
extern uint64_t startFreeMemory;   // GetFreeMemory() when the shell started

// ---- shared object heap (1 MB) ----
void *SharedAlloc(uint32_t size);
void SharedFree(void *block);
extern int32_t g_shared_error;  // -4097 no room, -4096 bad block

// ---- part-parameter inquiry used by the expression function param ----
int AskPartParam(char **name, const char *keyword, ParmValue *result);

// ---- Simulation Control window hooks ----
int AnalysisTypeOfName(const char *plotTypeName);
int SimCtrlAddPlot(const char *plotTypeName);
void SimCtrlSelectCurrentPlot();
void SimCtrlCheckAnalysisType(int code);
int SimCtrlIsAnalysisTask(Task *task);
void SimCtrlKeepAnalysisCard(const char *cardText);
void SimCtrlNoteAnalysis(int letter);
void SimCtrlRestoreAnalysis();

// ---- live view hooks ----
int ViewBeginAnalysis(int analysisIndex, const char *description);
int ViewRunBanner(const char *text);
void ViewPlotBanner(const char *plotName);
WordList *ViewReadDeckCards();
void ViewResetTiles();
void ViewSetAnalysisType(int code);
void ViewSyncPlot();
void ViewHideExpressionTiles();
void ViewEvalExpressionTiles();
int ViewHasVector(const char *name);
void ViewSetVscale(double value);
void ViewSetIscale(double value);
void ViewSetLogscale(double value);
void ViewUpdatePoint(Plot *plot, int code);
// The commands on tiles: "view", "points" and "nopoints".
void com_view(WordList *args);
void com_points(WordList *args);
void com_nopoints(WordList *args);
