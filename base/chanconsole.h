// Console side of the text output channel: where its two text "windows" write.
#pragma once
#include <cstdio>

// The streams that stand for the "Output" and "Errors and Status" windows; none selects the
// process's standard output and standard error (the start state).
void ConsoleSetWindows(FILE *output, FILE *errors);
// The console's OutputWindowText and ErrorWindowText.
int ConsoleOutputText(const char *text);
int ConsoleErrorText(const char *text);
