// Console text output channel: the program streams are plain C streams, written as they are.
#include "shell/shellsvc.h"

#include <cstdarg>

FILE *ErrorStream = stderr;
FILE *OutputStream = stdout;
FILE *InputStream = stdin;

volatile int32_t stopRequest = 0;
volatile int32_t pauseState = 0;
int32_t replacePlots = 1;
int32_t listingActive = 0;
int32_t g_print_in_progress = 0;
int32_t g_batch_done = 0;
int32_t g_option_t = 0;
int32_t g_simctrl_run = 0;

// After a write: an interrupted run makes every write report -1 (the text is still written).
static int after_write(int count)
{
    SimTimeSlice();
    return stopRequest ? -1 : count;
}

int StreamVprintf(FILE *stream, const char *format, va_list args)
{
    if (!stream)
        return -1;
    int n = vfprintf(stream, format, args);
    return after_write(n);
}

int StreamPrintf(FILE *stream, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = StreamVprintf(stream, format, args);
    va_end(args);
    return n;
}

int StreamPuts(const char *text, FILE *stream)
{
    if (!stream || !text)
        return -1;
    int n = fputs(text, stream);
    return after_write(n < 0 ? n : 0);
}

int StreamPutc(int character, FILE *stream)
{
    if (!stream)
        return -1;
    return after_write(fputc(character, stream));
}
