// The deck's batch run and the end of the program streams' files, shared by the console program
// and the Windows program's idle step.
#pragma once
#include <cstdio>

// Runs the deck's analyses (into the "-r" rawfile when one was asked for), prints the deck's
// listings and print cards, and flushes both program streams. When nothing can resume the run
// afterwards (resumable false), a run stopped on the way (a code model's stop request) ends as
// failed, its listing holding what was computed.
void BatchRunAnalyses(bool resumable = true);

// Closes the "-o"/"-e" files of OutputStream and ErrorStream and sets the streams back to the
// process's standard ones, which are never closed. Calling it again finds them closed: no
// stream is flushed or closed twice.
void CloseProgramStreams();

// The flush before a close: skips a stream that is not set.
void FlushProgramStreams();
