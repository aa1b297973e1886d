// The command-line reader: the lexer that turns one line into words, the quote-bit routines
// and the small error printers of the front end.
#include "base/cpdefs.h"

#include <cstring>

#include "base/cpseams.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"

int32_t cp_event = 1;

namespace {

constexpr int END = -1;   // end of input
constexpr int ESC = 27;
constexpr int CTRL_D = 4;
constexpr int CTRL_V = 22;

struct Lexer {
    const char *text;     // none: characters come from the console
    size_t position;
    bool textEnded;       // the terminating zero was met; it reads as a newline from then on
    int lineLength;       // characters of the line so far, at most CP_MAXWORD
    char word[CP_MAXWORD + 1];
    int length;           // characters in word
    int depth;            // parenthesis depth
    int braces;           // open braces of the current word: its commas part alternatives
    WordList *current;    // the node the next word goes into
};

struct Char {
    int c;
    bool esc;  // an ESC, read as '['
};

FILE *lexer_input = nullptr;

// The line the user typed, read as console input.
const char *console_line = nullptr;
size_t console_position = 0;

// One character, as the text or the console gives it (a text's end counts as a newline).
Char raw_char(Lexer &lx)
{
    if (!lx.text) {
        if (!lexer_input)
            lexer_input = InputStream;
        return {cp_consoleinput(lexer_input), false};
    }
    unsigned char byte = static_cast<unsigned char>(lx.text[lx.position]);
    if (byte == 0 || lx.textEnded) {
        lx.textEnded = true;
        return {'\n', false};
    }
    lx.position++;
    int c = static_cast<signed char>(byte);  // so that 0xFF reads as the end of input
    if (c == ESC)
        return {'[', true};
    return {c, false};
}

bool count_in_line(Lexer &lx, const Char &ch)
{
    if (ch.c == END || ch.esc)
        return true;
    if (lx.lineLength < CP_MAXWORD) {
        lx.lineLength++;
        return true;
    }
    return false;  // the line buffer is full
}

bool ends_word_anyway(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == END;
}

// The next character with the length limits applied and bit 7 cleared.
Char next_char(Lexer &lx)
{
    Char ch = raw_char(lx);
    bool room = count_in_line(lx, ch);
    if (lx.length >= CP_MAXWORD && !ends_word_anyway(ch.c)) {
        StreamPrintf(ErrorStream, "Warning: word too long.\n");
        ch.c = ' ';
    }
    if (!room && ch.c != '\n') {
        StreamPrintf(ErrorStream, "Warning: line too long.\n");
        ch.c = '\n';
    }
    if (ch.c != END)
        ch.c &= 0x7f;
    return ch;
}

// The character after a backslash, quoted. A backslash at the end of the line is dropped.
int escaped_char(Lexer &lx)
{
    Char ch = raw_char(lx);
    count_in_line(lx, ch);
    if (ch.c == END || ch.c == '\n')
        return ch.c;
    return (ch.c & 0x7f) | CP_QUOTE;
}

void put(Lexer &lx, int c)
{
    if (lx.length < CP_MAXWORD)
        lx.word[lx.length++] = static_cast<char>(c);
}

void end_word(Lexer &lx)
{
    lx.braces = 0;  // an open brace does not reach into the next word
    if (lx.length == 0)
        return;
    char *copy = static_cast<char *>(vtmem_malloc(lx.length + 1));
    std::memcpy(copy, lx.word, lx.length);
    lx.current->word = copy;
    lx.current = cp_wlinsert(lx.current, nullptr);
    lx.length = 0;
}

bool breaks_quote(const Char &ch)
{
    return ch.c == '\n' || ch.c == END || ch.esc;
}

}  // namespace

WordList *cp_readwords(const char *text)
{
    Lexer lx{};
    lx.text = text;
    lx.current = cp_wlinsert(nullptr, nullptr);
    WordList *head = lx.current;

    bool pending = false;  // ch holds a character to handle again
    Char ch{};
    for (;;) {
        if (!pending)
            ch = next_char(lx);
        pending = false;
        int c = ch.c;

        if (c == '\\' || c == CTRL_V)
            c = escaped_char(lx);

        // '=' stands as a word of its own
        if (lx.length > 0 && lx.word[lx.length - 1] == '=' && !ends_word_anyway(c) &&
            c != CTRL_D)
            end_word(lx);

        if (c == '#' && lx.lineLength == 1) {
            if (text) {
                cp_wlfree(head);
                return nullptr;
            }
            // from the console a comment line is skipped and the next line read
            while (c != '\n' && c != END)
                c = next_char(lx).c;
            if (c == END) {
                cp_wlfree(head);
                return nullptr;
            }
            lx.lineLength = 0;
            continue;
        }
        switch (c) {
        case '@':
        case '=':
            end_word(lx);
            put(lx, c);
            break;
        case '(':
            lx.depth++;
            put(lx, c);
            break;
        case ')':
            lx.depth--;
            put(lx, c);
            break;
        case '{':
            lx.braces++;
            put(lx, c);
            break;
        case '}':
            if (lx.braces > 0)
                lx.braces--;
            put(lx, c);
            break;
        case ',':
            if (lx.depth < 1 && lx.braces < 1 && lx.length > 0)
                end_word(lx);
            else
                put(lx, c);
            break;
        case ' ':
        case '\t':
            end_word(lx);
            break;
        case '\n':
            if (lx.length > 0) {
                end_word(lx);
                // end_word left an empty node after the word
                WordList *spare = lx.current;
                spare->previous->next = nullptr;
                vtmem_free(&spare);
            } else if (lx.current->previous) {
                WordList *spare = lx.current;
                spare->previous->next = nullptr;
                vtmem_free(&spare);
            }
            return head;
        case '"':
        case '`': {
            int quote = c;
            put(lx, quote);
            bool closed = true;
            while (lx.length <= CP_MAXWORD - 2) {
                Char in = next_char(lx);
                if (breaks_quote(in)) {
                    ch = in;
                    pending = true;
                    closed = false;
                    break;
                }
                if (in.c == quote)
                    break;
                if (in.c == '\\') {
                    int e = escaped_char(lx);
                    if (e == '\n' || e == END) {
                        ch = {e, false};
                        pending = true;
                        closed = false;
                        break;
                    }
                    put(lx, e);
                } else {
                    put(lx, in.c);
                }
            }
            if (closed)
                put(lx, quote);
            break;
        }
        case '\'':
            while (lx.length <= CP_MAXWORD - 1) {
                Char in = next_char(lx);
                if (breaks_quote(in)) {
                    ch = in;
                    pending = true;
                    break;
                }
                if (in.c == '\'')
                    break;
                put(lx, in.c | CP_QUOTE);
            }
            break;
        case END:
        case CTRL_D:
            cp_wlfree(head);
            return nullptr;
        default:
            put(lx, c);
            break;
        }
    }
}

WordList *cp_parseline(const char *text)
{
    WordList *list = cp_readwords(text);
    if (!text)
        cp_event++;
    if (!list || !list->word)
        return list;
    if (cp_seams.historyExpand) {
        list = cp_seams.historyExpand(list);
        if (!list || !list->word)
            return list;
        if (cp_seams.historyChanged && cp_seams.historyChanged()) {
            cp_wlprint(list, stdout);
            StreamPutc('\n', stdout);
        }
    }
    bool recorded = list->word[0] && cp_seams.historyAppend;
    if (recorded)
        cp_seams.historyAppend(cp_event - 1, list);
    if (cp_seams.aliasExpand)
        list = cp_seams.aliasExpand(list);
    // lines given as texts stay in the history only while their aliases are expanded
    if (text && recorded && cp_seams.historyLength && cp_seams.historyDropLast && cp_seams.historyLength() > 0)
        cp_seams.historyDropLast();
    return list;
}

void cp_stripword(char *word)
{
    if (!word)
        return;
    for (; *word; word++)
        *word = static_cast<char>(*word & 0x7f);
}

void cp_putstripped(const char *word, FILE *stream)
{
    if (!word)
        return;
    for (; *word; word++)
        StreamPutc(*word & 0x7f, stream);
}

void cp_stripwords(WordList *list)
{
    for (; list; list = list->next)
        cp_stripword(list->word);
}

char *cp_dequote(const char *word)
{
    if (!word)
        return nullptr;
    if (*word == '"')
        word++;
    size_t length = std::strlen(word);
    if (length > 0 && word[length - 1] == '"')
        length--;
    char *copy = static_cast<char *>(vtmem_malloc(length + 1));
    std::memcpy(copy, word, length);
    return copy;
}

void cp_setconsoleline(const char *line)
{
    console_line = line;
    console_position = 0;
}

// No stream is read: the console and the Command window hand over the lines typed there.
int cp_consoleinput(FILE *)
{
    if (!console_line)
        return END;
    char c = console_line[console_position];
    if (c == '\0') {
        console_line = nullptr;
        return '\n';
    }
    console_position++;
    return static_cast<signed char>(c);  // so that 0xFF reads as the end of input, as from a text
}

int cp_getc(FILE *stream)
{
    int c = std::getc(stream);
    return c == EOF ? END : static_cast<signed char>(c);
}

void ft_simerror(ErrorCode code, const char *context)
{
    char *text = cp_seams.errorText ? cp_seams.errorText(code) : nullptr;
    if (text) {
        StreamPrintf(ErrorStream, "%s: %s\n", context, text);
        vtmem_free(&text);
    } else {
        StreamPrintf(ErrorStream, "%s: %s\n", context, "");
    }
}

int ft_interror(const char *text)
{
    StreamPrintf(stderr, "internal error:  %s\n", text);
    return 0;
}

void cp_exitapp(int)
{
    cp_termreset(0);
    AppFatalExit(1);
}
