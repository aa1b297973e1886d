// The text output channel that every line of the program goes through: routing of the program
// streams to files or windows, run-error marking, errorstop forwarding, setquery collection and
// the time slice with the pause wait after each write. The same on both shells.
#include "base/chanlogic.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/vtmem.h"

FILE *ErrorStream = stderr;
FILE *OutputStream = stdout;
FILE *InputStream = stdin;

volatile int32_t stopRequest = 0;
volatile int32_t pauseState = 0;
int32_t listingActive = 0;
int32_t windowRouting = 0;
int32_t insideIpcDispatch = 0;
StreamRouteState streamRoute = {};
WordList *queryCollection = nullptr;
void (*StreamWaitHook)() = nullptr;

namespace {

constexpr size_t FORMAT_BUFFER = 4096;

// Formatted text: in the fixed buffer when it fits, else in a buffer of its own size, so that
// no text is cut and none overruns.
struct Formatted {
    char small[FORMAT_BUFFER];
    std::string large;
    char *text = small;
    int length = 0;

    void format(const char *format, va_list args)
    {
        va_list again;
        va_copy(again, args);
        int n = std::vsnprintf(small, sizeof small, format, args);
        if (n < 0) {
            small[0] = '\0';
            n = 0;
        } else if (static_cast<size_t>(n) >= sizeof small) {
            large.assign(static_cast<size_t>(n), '\0');
            std::vsnprintf(&large[0], large.size() + 1, format, again);
            text = &large[0];
        }
        va_end(again);
        length = n;
    }
    bool has_line_end() const
    {
        return std::memchr(text, '\n', length) || std::memchr(text, '\r', length);
    }
};

bool is_error_stream(FILE *stream)
{
    return stream && stream == ErrorStream;
}

// A program stream that a statement's redirection made its file is written as that file.
bool to_error_window(FILE *stream)
{
    return is_error_stream(stream) && !cp_isredirected(stream);
}

bool to_output_window(FILE *stream)
{
    return stream && stream == OutputStream && !cp_isredirected(stream);
}

// Time slice and pause wait after every write: a pending interrupt reports -1, a pause holds
// the writer until it ends.
int after_write(int result)
{
    if (insideIpcDispatch)
        return result;
    for (;;) {
        SimTimeSlice();
        if (StreamWaitHook)
            StreamWaitHook();
        if (stopRequest)
            return -1;
        if (pauseState == 0)
            return result;
    }
}

void output_window_text(const char *text)
{
    if (streamRoute.queryRedirect)
        QueryCollect(text);
    else
        OutputWindowText(text);
}

}  // namespace

int StreamVprintf(FILE *stream, const char *format, va_list args)
{
    if (!format)
        return -1;
    streamRoute.forwardLine = 0;
    bool errorStream = is_error_stream(stream);
    Formatted text;
    bool formatted = false;

    if (errorStream) {
        // early error and warning lines show in the window as well as in the error file
        if (!windowRouting && !cp_isredirected(stream) && (streamRoute.errorLineOpen || std::strchr(format, ':') ||
                               std::strstr(format, "rror"))) {
            text.format(format, args);
            formatted = true;
            streamRoute.errorLineOpen = !text.has_line_end();
            ErrorWindowText(text.text);
        }
        // the format, not the text, decides what is an error message
        if (std::strstr(format, "rror") && !std::strstr(format, "errorstop")) {
            // a hit stays until the script runner takes it, also over later error lines
            if (streamRoute.errorStopArmed)
                streamRoute.errorStopHit = 1;
            streamRoute.forwardLine = streamRoute.errorStopArmed;
            MarkRunError();
        }
    }

    int result;
    if (windowRouting && (to_error_window(stream) || to_output_window(stream))) {
        text.format(format, args);
        result = text.length;
        if (errorStream) {
            if (streamRoute.forwardLine)
                ErrorStopSender(text.text);
            ErrorWindowText(text.text);
        } else {
            output_window_text(text.text);
        }
    } else if (!stream) {
        return -1;
    } else if (formatted) {
        size_t written = std::fwrite(text.text, 1, static_cast<size_t>(text.length), stream);
        result = written == static_cast<size_t>(text.length) ? text.length : -1;
    } else {
        result = std::vfprintf(stream, format, args);
    }
    return after_write(result);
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
    if (!text)
        return -1;
    int result;
    if (windowRouting && to_error_window(stream)) {
        ErrorWindowText(text);
        result = 0;
    } else if (windowRouting && to_output_window(stream)) {
        output_window_text(text);
        result = 0;
    } else if (!stream) {
        return -1;
    } else {
        // 0 on success on every platform, as the window path gives
        result = std::fputs(text, stream) < 0 ? EOF : 0;
    }
    return after_write(result);
}

int StreamPutc(int character, FILE *stream)
{
    int result;
    if (windowRouting && (to_error_window(stream) || to_output_window(stream))) {
        char text[2] = {static_cast<char>(character), '\0'};
        if (to_error_window(stream))
            ErrorWindowText(text);
        else
            output_window_text(text);
        result = 0;
    } else if (!stream) {
        return -1;
    } else {
        result = std::fputc(character, stream);
    }
    return after_write(result);
}

FILE *redirectedOutput = nullptr;
FILE *redirectedError = nullptr;

int cp_isredirected(FILE *stream)
{
    return stream && (stream == redirectedOutput || stream == redirectedError) ? 1 : 0;
}

void (*ErrorStopSender)(char *line) = [](char *) { SetErrorStopArmed(0); };

void SetErrorStopArmed(int on)
{
    streamRoute.errorStopArmed = on;
    if (!on)
        streamRoute.forwardLine = 0;
}

int TakeErrorStopHit()
{
    int hit = streamRoute.errorStopHit;
    streamRoute.errorStopHit = 0;
    return hit;
}

void SetQueryRedirect(int on)
{
    streamRoute.queryRedirect = on;
}

void QueryCollect(const char *text)
{
    queryCollection = cp_wlappend(queryCollection, cp_wlsingle(text ? text : ""));
}

char *ConvertLineEnds(const char *text)
{
    if (!text)
        return nullptr;
    size_t extra = 0;
    for (const char *c = text; *c; c++) {
        if (*c == '\r' && c[1] == '\n')
            c++;
        else if (*c == '\r' || *c == '\n')
            extra++;
    }
    char *copy = static_cast<char *>(vtmem_malloc(std::strlen(text) + extra + 1));
    char *out = copy;
    for (const char *c = text; *c; c++) {
        if (*c == '\r' && c[1] == '\n') {
            *out++ = *c++;
            *out++ = *c;
        } else if (*c == '\r' || *c == '\n') {
            *out++ = '\r';
            *out++ = '\n';
        } else {
            *out++ = *c;
        }
    }
    return copy;
}
