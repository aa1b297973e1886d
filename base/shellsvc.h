// Services of the shell that the portable core calls. The windows' hooks are a table of routines
// (ShellServices, below) with the console's routines as its defaults; the rest are defined once
// for both programs, or by each program's shell (shell/console, shell/win32).
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>

struct SharedBlockHeap;
struct WordList;
struct Plot;
struct Task;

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
// processor is there. The edit and shell commands start programs only through this; a
// refused start (shell_services.refuseProgram) returns -1, or 0 with none.
int ShellRunCommand(const char *command);

extern volatile int32_t stopRequest;  // set by Pause/Abort; the kernel's stop test reads and clears it
extern volatile int32_t pauseState;   // -1 abort requested, 0 none, 1 paused
extern int32_t replacePlots;          // 1 unless plots accumulate
extern int32_t listingActive;         // a print/show listing is being written
extern int32_t g_print_in_progress;
extern int32_t g_batch_done;
extern int32_t g_option_t;            // "-t": listings leave out run-specific text
extern int32_t g_simctrl_run;
extern int ft_runfailed;              // a run has aborted or failed since start-up

// ---- memory figures of the resource report ----
uint64_t GetFreeMemory();          // bytes available now
extern uint64_t startFreeMemory;   // GetFreeMemory() when the shell started

// ---- shared object heap (1 MB) ----
void *SharedAlloc(uint32_t size);
void SharedFree(void *block);
extern int32_t g_shared_error;  // -4097 no room, -4096 bad block

// ---- the windows' hooks: a table the core calls through ----
// Its defaults are the console program's (no windows: the hooks do nothing); the Windows program
// fills in its own routines at start.
struct ShellServices {
    // Ends the process (in the Windows program after one more idle step and the shutdown); it
    // does not return.
    int (*fatalExit)(int code);
    void (*timeSlice)();
    // the "Output" and "Errors and Status" windows' text (base/chanlogic.h)
    int (*outputWindowText)(const char *text);
    int (*errorWindowText)(const char *text);
    // maps the shared object on first use: 0 when the heap has a view (base/sharedheap.h)
    int (*sharedObjectMap)(SharedBlockHeap *heap);
    uint32_t (*tickCount)();  // ticks of 1/60 s
    // the system's command processor (ShellRunCommand), and the test that refuses a start
    // (with its message) while a sibling's script runs
    int (*runCommand)(const char *command);
    int (*refuseProgram)();
    void (*markRunError)();
    // A start-up error of the code-model libraries: a warning box in the Windows program, a
    // line on the error stream in the console program.
    void (*initErrorBox)(const char *text);
    // A job of a run as the analysis driver reports it (the index into the analysis table): it
    // begins once its set-up is done; a point of it is done, its solution there to be read
    // (stage null) or a stage of it begun under the banner given; it ends with its error code.
    void (*jobBegins)(int analysisIndex);
    void (*jobPoint)(int analysisIndex, const char *stage);
    void (*jobEnds)(int analysisIndex, int error);
    // The Measurements windows' vectors, per point of a run.
    void (*measUpdateVectors)();
    // Simulation Control
    int (*simCtrlAddPlot)(const char *plotTypeName);
    void (*simCtrlSelectCurrentPlot)();
    void (*simCtrlCheckAnalysisType)(int code);
    int (*simCtrlHoldsTask)(Task *task);  // a task or job the window keeps by address
    void (*simCtrlKeepAnalysisCard)(const char *cardText);
    // the live view, and its commands "view", "points" and "nopoints"
    void (*viewPlotBanner)(const char *plotName);
    WordList *(*viewReadDeckCards)();
    void (*viewResetTiles)();
    void (*viewSetAnalysisType)(int code);
    void (*viewSyncPlot)();
    void (*viewHideExpressionTiles)();
    void (*viewEvalExpressionTiles)();
    int (*viewHasVector)(const char *name);
    void (*viewSetVscale)(double value);
    void (*viewSetIscale)(double value);
    void (*viewSetLogscale)(double value);
    void (*viewUpdatePoint)(Plot *plot, int code);
    void (*comView)(WordList *args);
    void (*comPoints)(WordList *args);
    void (*comNopoints)(WordList *args);
};
extern ShellServices shell_services;

inline int AppFatalExit(int code) { return shell_services.fatalExit(code); }
inline int OutputWindowText(const char *text) { return shell_services.outputWindowText(text); }
inline int ErrorWindowText(const char *text) { return shell_services.errorWindowText(text); }
inline int SharedObjectMap(SharedBlockHeap *heap) { return shell_services.sharedObjectMap(heap); }
inline void SimTimeSlice() { shell_services.timeSlice(); }
inline uint32_t TickCount() { return shell_services.tickCount(); }
inline void MarkRunError() { shell_services.markRunError(); }
inline void ShellInitErrorBox(const char *text) { shell_services.initErrorBox(text); }
inline void JobBegins(int analysisIndex) { shell_services.jobBegins(analysisIndex); }
inline void JobPoint(int analysisIndex, const char *stage) { shell_services.jobPoint(analysisIndex, stage); }
inline void JobEnds(int analysisIndex, int error) { shell_services.jobEnds(analysisIndex, error); }
inline void MeasWinUpdateVectors() { shell_services.measUpdateVectors(); }
inline int SimCtrlAddPlot(const char *plotTypeName) { return shell_services.simCtrlAddPlot(plotTypeName); }
inline void SimCtrlSelectCurrentPlot() { shell_services.simCtrlSelectCurrentPlot(); }
inline void SimCtrlCheckAnalysisType(int code) { shell_services.simCtrlCheckAnalysisType(code); }
inline int SimCtrlHoldsTask(Task *task) { return shell_services.simCtrlHoldsTask(task); }
inline void SimCtrlKeepCard(const char *cardText) { shell_services.simCtrlKeepAnalysisCard(cardText); }
inline void ViewPlotBanner(const char *plotName) { shell_services.viewPlotBanner(plotName); }
inline WordList *ViewReadDeckCards() { return shell_services.viewReadDeckCards(); }
inline void ViewResetTiles() { shell_services.viewResetTiles(); }
inline void ViewSetAnalysisType(int code) { shell_services.viewSetAnalysisType(code); }
inline void ViewSyncPlot() { shell_services.viewSyncPlot(); }
inline void ViewHideExpressionTiles() { shell_services.viewHideExpressionTiles(); }
inline void ViewEvalExpressionTiles() { shell_services.viewEvalExpressionTiles(); }
inline int ViewHasVector(const char *name) { return shell_services.viewHasVector(name); }
inline void ViewSetVscale(double value) { shell_services.viewSetVscale(value); }
inline void ViewSetIscale(double value) { shell_services.viewSetIscale(value); }
inline void ViewSetLogscale(double value) { shell_services.viewSetLogscale(value); }
inline void ViewUpdatePoint(Plot *plot, int code) { shell_services.viewUpdatePoint(plot, code); }
inline void com_view(WordList *args) { shell_services.comView(args); }
inline void com_points(WordList *args) { shell_services.comPoints(args); }
inline void com_nopoints(WordList *args) { shell_services.comNopoints(args); }
