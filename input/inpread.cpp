// Deck file reading: lines, comments, .include splicing, continuation joining and case folding.
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "base/platform/osport.h"
#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "input/inpdefs.h"
#include "input/inpfront.h"

static bool is_directory(const char *name)
{
    // some run times find nothing at a path that ends in a separator
    std::string path = name;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\') && path[path.size() - 2] != ':')
        path.pop_back();
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A directory is refused on every system alike (some open one for reading as an empty file).
static FILE *open_shared(const char *name, const char *mode)
{
    if (is_directory(name)) {
        errno = EISDIR;
        return nullptr;
    }
    return os_open_shared(name, mode);
}

static bool has_directory_part(const char *name)
{
    return strchr(name, '/') || strchr(name, '\\') || strchr(name, ':');
}

// One entry of "sourcepath" as a directory name; false for an entry that names none.
static bool sourcepath_entry(const Variable *v, char *buffer, size_t size)
{
    switch (v->type) {
    case VAR_NUMBER:
        snprintf(buffer, size, "%d", v->value.number);
        return true;
    case VAR_REAL:
        snprintf(buffer, size, "%g", v->value.real);
        return true;
    case VAR_STRING: {
        char *bare = cp_dequote(v->value.string);
        if (!bare)
            return false;
        cp_stripword(bare);
        snprintf(buffer, size, "%s", bare);
        vtmem_free(&bare);
        return true;
    }
    default:
        return false;
    }
}

FILE *inp_open_on_path(const char *name, const char *mode)
{
    if (!name || !mode)
        return nullptr;
    FILE *file = open_shared(name, mode);
    if (file || has_directory_part(name))
        return file;
    // a bare name is also looked for in the directories of "sourcepath"
    Variable *sourcepath = nullptr;
    cp_getvar("sourcepath", VAR_LIST, &sourcepath, sizeof sourcepath);
    for (const Variable *v = sourcepath; v; v = v->next) {
        char directory[512];
        if (!sourcepath_entry(v, directory, sizeof directory) || !directory[0])
            continue;
        size_t dirLength = strlen(directory);
        bool separated = directory[dirLength - 1] == '/' || directory[dirLength - 1] == '\\';
        size_t length = dirLength + 1 + strlen(name) + 1;
        char *path = (char *)vtmem_malloc(length);
        snprintf(path, length, "%s%s%s", directory, separated ? "" : "/", name);
        file = open_shared(path, mode);
        vtmem_free(&path);
        if (file)
            return file;
    }
    return nullptr;
}

char *inp_read_line(FILE *stream)
{
    size_t size = 256;
    size_t used = 0;
    char *buffer = (char *)vtmem_malloc(size);
    int c;
    while ((c = getc(stream)) != EOF) {
        if (c == '\r') {
            // "\r\n" ends a line as "\n" does, so decks written on Windows read the same
            int next = getc(stream);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                ungetc(next, stream);
        } else if (c == '\0') {
            c = '_';  // as the case folding does with other non-printing characters
        }
        if (c == '\n' && used == 0)
            continue;  // empty lines are invisible, also to the line numbers
        if (used + 1 >= size - 1) {
            size += 256;
            buffer = (char *)vtmem_realloc(buffer, size);
        }
        buffer[used++] = (char)c;
        if (c == '\n')
            break;
    }
    if (used == 0) {
        vtmem_free(&buffer);
        return nullptr;
    }
    buffer[used] = '\0';
    char *comment = strchr(buffer, ';');
    if (comment) {
        comment[0] = '\n';
        comment[1] = '\0';
        used = (size_t)(comment - buffer) + 1;
    }
    return (char *)vtmem_realloc(buffer, used + 1);
}

// Identity of an open file, so that an include chain that comes back to a file is refused.
struct FileIdentity {
    bool known;
    uint64_t device;
    uint64_t index;
};

static FileIdentity identify(FILE *stream)
{
    FileIdentity id = {false, 0, 0};
    id.known = os_file_identity(stream, &id.device, &id.index);
    return id;
}

struct ReadingFile {
    FileIdentity id;
    const ReadingFile *outer;
};

// Files read inside one another, the deck counted; each level holds an open file and a reader's
// frames, so the bound keeps both the file limit and the stack (1 MB on Windows) far off.
constexpr int MAX_INCLUDE_NESTING = 64;

static const ReadingFile *reading_files;  // the files being read, innermost first

static int include_depth()
{
    int depth = 0;
    for (const ReadingFile *f = reading_files; f; f = f->outer)
        depth++;
    return depth;
}

static bool is_open_already(const FileIdentity &id)
{
    if (!id.known)
        return false;
    for (const ReadingFile *f = reading_files; f; f = f->outer)
        if (f->id.known && f->id.device == id.device && f->id.index == id.index)
            return true;
    return false;
}

static DeckCard *new_card(char *text, int lineNumber)
{
    DeckCard *card = (DeckCard *)vtmem_calloc(1, sizeof(DeckCard));
    card->text = text;
    card->lineNumber = lineNumber;
    return card;
}

static bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

static char *format_error(const char *format, const char *a, const char *b)
{
    size_t length = strlen(format) + strlen(a) + strlen(b) + 1;
    char *text = (char *)vtmem_malloc(length);
    snprintf(text, length, format, a, b);
    return text;
}

// Appends the cards of an .include line; returns false when the line is dropped.
static bool splice_include(char *line, DeckCard **tail, int *counter)
{
    char *cursor = line;
    while (*cursor && !is_blank(*cursor))
        cursor++;
    while (*cursor && is_blank(*cursor))
        cursor++;
    if (!*cursor) {
        StreamPrintf(ErrorStream, "Error: .include filename missing\n");
        return false;
    }
    char *nameStart = cursor;
    while (*cursor && !is_blank(*cursor))
        cursor++;
    *cursor = '\0';  // words after the file name are dropped

    char *name = inp_front.tildeExpand && nameStart[0] == '~' ? inp_front.tildeExpand(nameStart)
                                                               : dup_string(nameStart);
    line[0] = '*';
    DeckCard *marker = new_card(dup_string(line), (*counter)++);
    (*tail)->next = marker;
    *tail = marker;

    if (include_depth() >= MAX_INCLUDE_NESTING) {
        char limit[32];
        snprintf(limit, sizeof limit, "%d", MAX_INCLUDE_NESTING);
        marker->errorText =
            format_error("Error: .include of %s nested more than %s deep - ignored", name, limit);
        vtmem_free(&name);
        vtmem_free(&line);
        return true;
    }
    FILE *file = inp_open_on_path(name, "r");

    if (!file) {
        // also a card error, so that the error stream shows it with its line and the deck is refused
        const char *reason = strerror(errno);
        StreamPrintf(stderr, "%s: %s\n", name, reason);
        marker->errorText = format_error("%s: %s", name, reason);
        vtmem_free(&name);
        vtmem_free(&line);
        return true;
    }

    ReadingFile frame = {identify(file), reading_files};
    if (is_open_already(frame.id)) {
        fclose(file);
        marker->errorText = format_error("Error: .include of %s includes itself - ignored", name, "");
        vtmem_free(&name);
        vtmem_free(&line);
        return true;
    }
    vtmem_free(&name);

    DeckCard *included = nullptr;
    reading_files = &frame;
    inp_read_deck(file, &included);
    reading_files = frame.outer;
    fclose(file);

    for (DeckCard *card = included; card; card = card->next) {
        int shift = *counter - card->lineNumber;
        card->lineNumber = (*counter)++;
        for (DeckCard *source = card->sourceLines; source; source = source->next)
            source->lineNumber += shift;
        (*tail)->next = card;
        *tail = card;
    }

    memcpy(line + 1, "end of:", 7);
    DeckCard *endMarker = new_card(line, (*counter)++);
    (*tail)->next = endMarker;
    *tail = endMarker;
    return true;
}

// The card being continued, with what its joins need at hand: the last of its source lines
// and the room of its joined text, so that each '+' card costs its own length only.
struct Continued {
    DeckCard *card;
    DeckCard *lastLine;
    size_t length;    // of the joined text
    size_t capacity;  // bytes the joined text has room for; 0 while the card holds its own text
};

static void append_continuation(Continued *open, DeckCard *card)
{
    DeckCard *continued = open->card;
    const char *separator = (continued->text[0] == 'b' || continued->text[0] == 'B') ? "" : " ";
    const char *rest = card->text + 1;
    size_t extra = strlen(separator) + strlen(rest);
    if (!continued->sourceLines) {
        DeckCard *firstLine = new_card(continued->text, continued->lineNumber);
        continued->sourceLines = open->lastLine = firstLine;
        open->length = strlen(continued->text);
        open->capacity = open->length + extra + 1;
        char *joined = (char *)vtmem_malloc(open->capacity);
        memcpy(joined, continued->text, open->length + 1);
        continued->text = joined;
    } else if (!open->lastLine) {
        // a card an included file joined already: its text is joined, its lines are a chain
        DeckCard *last = continued->sourceLines;
        while (last->next)
            last = last->next;
        open->lastLine = last;
        open->length = strlen(continued->text);
        open->capacity = open->length + 1;
    }
    if (open->length + extra + 1 > open->capacity) {
        open->capacity = 2 * (open->length + extra + 1);
        continued->text = (char *)vtmem_realloc(continued->text, open->capacity);
    }
    open->lastLine->next = card;
    open->lastLine = card;
    char *end = continued->text + open->length;
    memcpy(end, separator, strlen(separator));
    memcpy(end + strlen(separator), rest, strlen(rest) + 1);
    open->length += extra;
}

// The room a long join doubled into is given back once the card is complete.
static void close_continued(Continued *open)
{
    if (open->card && open->capacity > open->length + 1)
        open->card->text = (char *)vtmem_realloc(open->card->text, open->length + 1);
    *open = Continued{};
}

static void join_continuations(DeckCard *first)
{
    Continued open = {};
    DeckCard *before = first;
    DeckCard *card = first->next;
    while (card) {
        if (card->text[0] == '\0') {
            close_continued(&open);
        } else if (card->text[0] == '*') {
            // a comment between a card and its continuation does not break the join
        } else if (card->text[0] == '+') {
            if (!open.card) {
                card->errorText = inp_copy_text("Illegal continuation card: ignored.");
            } else {
                // the continuation leaves the main chain for the card's source lines
                before->next = card->next;
                card->next = nullptr;
                append_continuation(&open, card);
                card = before->next;
                continue;
            }
        } else {
            close_continued(&open);
            open.card = card;
        }
        before = card;
        card = card->next;
    }
    close_continued(&open);
}

void inp_read_deck(FILE *stream, DeckCard **first)
{
    *first = nullptr;
    DeckCard head = {};
    DeckCard *tail = &head;
    int counter = 1;

    ReadingFile frame = {identify(stream), reading_files};
    bool outermost = reading_files == nullptr;
    if (outermost)
        reading_files = &frame;

    char *line;
    while ((line = inp_read_line(stream)) != nullptr) {
        if (line[0] == '@') {
            vtmem_free(&line);
            break;
        }
        size_t length = strlen(line);
        if (line[length - 1] != '\n')
            StreamPrintf(ErrorStream, "Warning: Last line is not complete, no line termination\n");
        else
            line[length - 1] = '\0';

        if (prefix_nocase(".include", line)) {
            if (!splice_include(line, &tail, &counter))
                vtmem_free(&line);
            continue;
        }
        DeckCard *card = new_card(line, counter++);
        tail->next = card;
        tail = card;
    }
    if (outermost)
        reading_files = nullptr;

    *first = head.next;
    if (*first)
        join_continuations(*first);
}

void inp_fold_case(char *text)
{
    if (!text)
        return;
    for (unsigned char *p = (unsigned char *)text; *p; p++) {
        unsigned char c = *p & 0x7f;
        bool space = c == ' ' || (c >= '\t' && c <= '\r');
        if (!space && (c < 0x20 || c > 0x7e))
            c = '_';
        else if (c >= 'A' && c <= 'Z')
            c = (unsigned char)(c - 'A' + 'a');
        *p = c;
    }
}

void inp_free_cards(DeckCard **first)
{
    DeckCard *card = *first;
    while (card) {
        DeckCard *next = card->next;
        if (!card->textBorrowed)
            vtmem_free(&card->text);
        vtmem_free(&card->errorText);
        inp_free_cards(&card->sourceLines);
        vtmem_free(&card);
        card = next;
    }
    *first = nullptr;
}

void inp_set_card_text(DeckCard *card, char *text)
{
    if (!card->textBorrowed)
        vtmem_free(&card->text);
    card->text = text;
    card->textBorrowed = 0;
}
