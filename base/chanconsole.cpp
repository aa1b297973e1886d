// Console side of the text output channel: the "Output" and "Errors and Status" windows are the
// process's standard output and error, and there is no sibling program to send error lines to.
#include "base/chanconsole.h"

#include "base/chanlogic.h"

static FILE *outputWindow = nullptr;
static FILE *errorWindow = nullptr;

void ConsoleSetWindows(FILE *output, FILE *errors)
{
    outputWindow = output;
    errorWindow = errors;
}

int ConsoleOutputText(const char *text)
{
    FILE *window = outputWindow ? outputWindow : stdout;
    std::fputs(text, window);
    return 1;
}

int ConsoleErrorText(const char *text)
{
    FILE *window = errorWindow ? errorWindow : stderr;
    // Before routing the text is also written to the error stream as a file; when that stream
    // is this window's own, it is not written twice.
    if (!windowRouting && window == ErrorStream)
        return 0;
    std::fputs(text, window);
    return 1;
}

