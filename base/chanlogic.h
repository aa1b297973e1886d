// The text output channel's logic that both shells share (routing, error marking, errorstop,
// setquery, the pause wait) and what each shell's window side supplies to it.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/shellsvc.h"

struct WordList;

struct StreamRouteState {
    int32_t errorStopArmed;  // "errorstop" forwarding is armed
    int32_t forwardLine;     // the error text being printed is to be forwarded
    int32_t errorStopHit;    // an error message was printed while armed (TakeErrorStopHit)
    int32_t queryRedirect;   // output-stream text goes to the setquery collection
    int32_t errorLineOpen;   // before routing: the last error text copied to the window had no line end
};
extern StreamRouteState streamRoute;

// The files a statement's redirection made the output and error streams (set by the command
// language); the channel writes them as files, never to a window.
extern FILE *redirectedOutput;
extern FILE *redirectedError;
int cp_isredirected(FILE *stream);

extern int32_t insideIpcDispatch;  // a sibling message is being handled: writes take no time slice
extern WordList *queryCollection;  // texts collected by "setquery"

// Called in every pass of the pause wait after SimTimeSlice; lets a shell without a message
// loop (or a test) end a pause or an interrupt. Empty by default.
extern void (*StreamWaitHook)();

void QueryCollect(const char *text);
// A new copy in which "\n" and a lone "\r" become "\r\n"; the caller frees it.
char *ConvertLineEnds(const char *text);

// ---- window side, one per shell: OutputWindowText and ErrorWindowText (base/shellsvc.h) ----
// Sends one error line to the errorstop target and disarms: the sibling commands set it when
// they arm the forwarding; by default it only disarms.
extern void (*ErrorStopSender)(char *line);
