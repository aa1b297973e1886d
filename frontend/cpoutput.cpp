// The output writer that listings print through (line mode breaks over-long lines), the
// redirection of a statement's streams, and the small shell commands echo, shell, rehash, cd
// and strcmp with the escape of unknown command words to the system.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/chanlogic.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/cpcommands.h"
#include "frontend/cpcsh.h"
#include "kernel/fileclose.h"

namespace {

constexpr int WRAP_COLUMN = 132;  // a line passing this column is broken
constexpr int BREAK_FLOOR = 80;   // not before this column
constexpr size_t BUFFER_SIZE = 512;

bool line_mode = false;
std::string buffer;  // pass mode's pending characters
int column = 0;
int line = 0;
int width = 80;
int page = 22;

// What a redirection replaced, and the files it opened, until the statement ends.
struct Redirected {
    FILE *file = nullptr;   // opened here; none: not redirected
    FILE *saved = nullptr;  // the stream in use before
    std::string name;       // of an output file, for the message when it cannot be written
};
Redirected in_state, out_state, err_state;

// The output channel writes a redirected stream as its file (base/chanlogic.h).
void note_redirection()
{
    redirectedOutput = out_state.file;
    redirectedError = err_state.file;
}

int next_column(int col, char c)
{
    return c == '\t' ? (col / 8 + 1) * 8 : col + 1;
}

// The text with every line that passes the wrap column broken into pieces, each piece but the
// last followed by a newline and "+ ".
std::string wrapped(const char *text)
{
    std::string out;
    const char *start = text;  // of the piece being measured
    std::vector<int> columns;  // starting column of each character of the piece
    int col = 0;
    for (const char *p = text; *p; p++) {
        if (*p == '\n') {
            out.append(start, size_t(p - start) + 1);
            start = p + 1;
            columns.clear();
            col = 0;
            continue;
        }
        columns.push_back(col);
        col = next_column(col, *p);
        if (col <= WRAP_COLUMN)
            continue;
        // look back for a blank or a tab, not before the floor column
        size_t cut = 0;  // characters of the piece to write
        size_t resume = 0;
        bool found = false;
        for (size_t j = columns.size(); j-- > 0 && columns[j] >= BREAK_FLOOR;) {
            if (start[j] == ' ') {
                cut = resume = j + 1;
                found = true;
                break;
            }
            if (start[j] == '\t') {
                cut = resume = j;
                found = true;
                break;
            }
        }
        if (!found) {
            cut = 0;
            while (cut < columns.size() && columns[cut] < BREAK_FLOOR)
                cut++;
            resume = cut;
        }
        out.append(start, cut);
        out += "\n+ ";
        start += resume;
        p = start - 1;
        columns.clear();
        col = 0;
    }
    out += start;
    return out;
}

void pass_text(const char *text)
{
    for (const char *p = text; *p; p++) {
        cp_outputc(*p);
        if (*p == '\n') {
            column = 0;
            line++;
        } else if (*p == '\f') {
            line += page;
        } else {
            column = next_column(column, *p);
            if (column >= width) {
                column = 0;
                line++;
            }
        }
        if (line >= page) {
            line = 0;
            cp_outflush();
            if (OutputStream)
                std::fflush(OutputStream);
        }
    }
    // listings and direct writes share the stream; nothing may wait behind a direct write
    cp_outflush();
}

void print_open_error(const char *name)
{
    StreamPrintf(ErrorStream, "%s: %s\n", name, std::strerror(errno));
}

bool starts_with(const WordList *w, char c)
{
    return w && w->word && w->word[0] == c;
}

// Removes the words from first to last (inclusive) from the statement.
void drop_words(WordList *first, WordList *last)
{
    WordList *before = first->previous;
    WordList *after = last->next;
    if (before)
        before->next = after;
    if (after)
        after->previous = before;
    first->previous = nullptr;
    last->next = nullptr;
    cp_wlfree(first);
}

WordList *redirect_failed(WordList *list)
{
    cp_wlfree(list);
    return nullptr;
}

// Puts the stream back and closes the file (unless the other redirection still writes it); a
// write that failed on the way, or the close itself, is reported: the output is lost.
void restore(Redirected &state, FILE **stream, FILE *other)
{
    if (!state.file)
        return;
    bool close = *stream == state.file && state.file != other;
    *stream = state.saved;
    if (close && state.name.empty()) {
        std::fclose(state.file);  // an input file
    } else if (close) {
        close_written_file(state.file, state.name.c_str());
    }
    state = Redirected{};
}

}  // namespace

void cp_outinit()
{
    buffer.clear();
    column = line = 0;
    line_mode = true;
    int value = 0;
    // there is no paged console: these are read and have no effect
    cp_getvar("nomoremode", VAR_BOOL, &value, sizeof value);
    cp_getvar("width", VAR_NUMBER, &value, sizeof value);
    cp_getvar("height", VAR_NUMBER, &value, sizeof value);
}

void cp_outtext(const char *text)
{
    if (!text)
        return;
    SimTimeSlice();
    if (line_mode)
        StreamPuts(wrapped(text).c_str(), OutputStream);
    else
        pass_text(text);
}

void cp_outprintf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        std::vector<char> room(size_t(n) + 1);
        std::vsnprintf(room.data(), room.size(), format, args);
        text.assign(room.data(), size_t(n));
    }
    va_end(args);
    cp_outtext(text.c_str());
}

void cp_outflush()
{
    if (!buffer.empty())
        StreamPuts(buffer.c_str(), OutputStream);
    buffer.clear();
}

void cp_outputc(int c)
{
    if (buffer.size() >= BUFFER_SIZE)
        cp_outflush();
    buffer.push_back(static_cast<char>(c));
}

int cp_fileexists(const char *)
{
    return 0;
}

// The statement's words are all checked before any file is opened, so that a refused
// statement leaves every file as it was.
WordList *cp_redirectio(WordList *list)
{
    if (!list)
        return list;
    bool input = false;
    bool output = false;
    std::string inputName;  // empty: no file to open
    std::string outputName;
    bool append = false;
    bool alsoErrors = false;
    WordList *w = list->next;
    while (w) {
        if (starts_with(w, '<')) {
            if (input) {
                StreamPrintf(ErrorStream, "Error: ambiguous input redirect.\n");
                return redirect_failed(list);
            }
            WordList *name = w->next;
            if (!name) {
                StreamPrintf(ErrorStream, "Error: missing name for input.\n");
                return redirect_failed(list);
            }
            if (!starts_with(name, '<'))
                inputName = name->word;
            input = true;
            w = name->next;
            drop_words(name->previous, name);
            continue;
        }
        if (!starts_with(w, '>')) {
            w = w->next;
            continue;
        }
        if (output) {
            StreamPrintf(ErrorStream, "Error: ambiguous output redirect.\n");
            return redirect_failed(list);
        }
        // ">>" appends and "&" takes the error stream too, written apart or in one word
        append = w->word[1] == '>';
        alsoErrors = std::strchr(w->word + 1, '&') != nullptr;
        WordList *name = w->next;
        if (!append && starts_with(name, '>')) {
            append = true;
            alsoErrors = alsoErrors || std::strchr(name->word + 1, '&');
            name = name->next;
        }
        if (starts_with(name, '&')) {
            if (alsoErrors) {
                StreamPrintf(ErrorStream, "Error: ambiguous error redirect.\n");
                return redirect_failed(list);
            }
            alsoErrors = true;
            name = name->next;
        }
        if (!name) {
            StreamPrintf(ErrorStream, "Error: missing name for output.\n");
            return redirect_failed(list);
        }
        outputName = name->word;
        output = true;
        WordList *after = name->next;
        drop_words(w, name);
        w = after;
    }

    if (!inputName.empty()) {
        char *bare = cp_dequote(inputName.c_str());
        FILE *file = std::fopen(bare, "r");
        if (!file) {
            print_open_error(bare);
            vtmem_free(&bare);
            return redirect_failed(list);
        }
        vtmem_free(&bare);
        in_state.saved = InputStream;
        in_state.file = file;
        InputStream = file;
    }
    if (!output)
        return list;
    char *bare = cp_dequote(outputName.c_str());
    if (cp_noclobber && cp_fileexists(bare)) {
        StreamPrintf(ErrorStream, "Error: %s: file exists\n", bare);
        vtmem_free(&bare);
        return redirect_failed(list);
    }
    FILE *file = std::fopen(bare, append ? "a" : "w+");
    if (!file) {
        print_open_error(bare);
        vtmem_free(&bare);
        return redirect_failed(list);
    }
    line_mode = true;
    out_state.saved = OutputStream;
    out_state.file = file;
    out_state.name = bare;
    OutputStream = file;
    if (alsoErrors) {
        err_state.saved = ErrorStream;
        err_state.file = file;
        ErrorStream = file;
    }
    note_redirection();
    vtmem_free(&bare);
    return list;
}

void cp_restoreio()
{
    cp_outflush();
    FILE *shared = out_state.file == err_state.file ? out_state.file : nullptr;
    restore(in_state, &InputStream, nullptr);
    restore(err_state, &ErrorStream, shared);
    restore(out_state, &OutputStream, nullptr);
    note_redirection();
    line_mode = false;
}

int cp_shellescape(WordList *list)
{
    char *command = cp_wltostring(list);
    int status = ShellRunCommand(command ? command : "");
    vtmem_free(&command);
    return status == 0 ? 1 : 0;
}

void com_echo(WordList *args)
{
    bool newline = true;
    if (args && args->word && std::strcmp(args->word, "-n") == 0) {
        newline = false;
        args = args->next;
    }
    std::string text;
    for (const WordList *a = args; a; a = a->next) {
        char *bare = cp_dequote(a->word ? a->word : "");
        if (a != args)
            text += ' ';
        text += bare ? bare : "";
        vtmem_free(&bare);
    }
    if (newline)
        text += '\n';
    StreamPuts(text.c_str(), OutputStream);
}

void com_shell(WordList *args)
{
    cp_termreset(0);
    if (!args) {
        ShellRunCommand(nullptr);
        return;
    }
    cp_shellescape(args);
}

void com_rehash(WordList *)
{
    if (!cp_unixcom) {
        StreamPrintf(ErrorStream, "Error: unixcom not set.\n");
        return;
    }
    // the command path would be rebuilt here; there is none to rebuild
    if (!std::getenv("PATH"))
        StreamPrintf(ErrorStream, "Error: no PATH in environment.\n");
}

void com_cd(WordList *)
{
    StreamPrintf(ErrorStream, "Error: 'chdir' no available.\n");
}

void com_strcmp(WordList *args)
{
    if (!args || !args->next || !args->next->next)
        return;
    char *a = cp_dequote(args->next->word);
    char *b = cp_dequote(args->next->next->word);
    int order = std::strcmp(a, b);  // compares as unsigned characters
    int result = order < 0 ? -1 : (order > 0 ? 1 : 0);
    vtmem_free(&a);
    vtmem_free(&b);
    cp_vset(args->word, VAR_NUMBER, &result);
}
