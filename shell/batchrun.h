// The deck's batch run and the end of the program streams' files, shared by the console program
// and the Windows program's idle step.
#pragma once
#include <cstdio>

// Runs the deck's analyses (into the "-r" rawfile when one was asked for), prints the deck's
// listings and print cards, and flushes both program streams.
void BatchRunAnalyses();

// Closes the "-o"/"-e" files of OutputStream and ErrorStream and sets the streams back to the
// process's standard ones, which are never closed. Calling it again finds them closed: no
// stream is flushed or closed twice.
void CloseProgramStreams();

// The flush before a close: skips a stream that is not set.
void FlushProgramStreams();
