// The history: numbered events and the '!' references, word selectors and modifiers, and the
// quick substitution ^old^new, expanded in each line before its aliases.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/cpcsh.h"

namespace {

// Keeps past command lines in a doubly linked list and rewrites '!' references in a new line into
// words from them. cp_historyexpand finds a reference in each word, cp_histevent picks the event
// and copies its words, and cp_histmodify narrows, prints or edits that copy, so stored entries
// are not altered by a reference. A null result means that the line is to be given up, and the
// cause has usually been printed already. The entries own their words; oldest, newest and count
// must be updated together whenever an entry is added or removed.
struct HistoryEntry {
    int32_t event;
    WordList *words;
    HistoryEntry *next;      // newer
    HistoryEntry *previous;  // older
};

// Both ends are null when the history is empty. Searches start at newest and follow previous,
// trimming starts at oldest and follows next.
HistoryEntry *oldest = nullptr;
HistoryEntry *newest = nullptr;
int32_t count = 0;
// Tells whether the latest expansion met a reference. It is set before the event is looked up, so
// it stays set when the lookup fails.
int changed = 0;

constexpr char HIST = '!';
constexpr char QUICK = '^';
// These characters end the event name in cp_histevent, and cp_histmodify looks for the next of
// them to start a selector. In "!ec:1" the name is ec and the selector is ":1".
constexpr const char *SELECTORS = ":^$*-%";
constexpr size_t WORDMAX = CP_MAXWORD;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Leaves the cursor behind the last digit and gives 0 if there is none. Once n reaches INT_MAX
// further digits are consumed but not added, so a long run neither overflows nor leaves digits
// behind; "99999999999" gives INT_MAX.
int read_number(const char **cursor)
{
    long long n = 0;
    while (is_digit(**cursor)) {
        if (n < INT_MAX)
            n = n * 10 + (**cursor - '0');
        (*cursor)++;
    }
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// The same text as a word of at most 511 characters.
char *bounded_word(const std::string &text)
{
    return dup_string(text.substr(0, WORDMAX).c_str());
}

// The text must lie within a single word; a pattern holding a blank does not match across two
// words.
bool has_word_with(const WordList *words, const char *text)
{
    for (; words; words = words->next)
        if (words->word && std::strstr(words->word, text))
            return true;
    return false;
}

// The words as typed: a quoted character prints without its quote bit.
void print_words(const WordList *words)
{
    for (; words; words = words->next) {
        cp_putstripped(words->word, OutputStream);
        if (words->next)
            StreamPutc(' ', OutputStream);
    }
    StreamPutc('\n', OutputStream);
}

// The words go first, while the entry that points to them still exists.
void free_entry(HistoryEntry *entry)
{
    cp_wlfree(entry->words);
    vtmem_free(&entry);
}

}  // namespace

int cp_histchanged() { return changed; }
int cp_histlength() { return count; }
// Lends the history's own list, not a copy: the caller must not free it, and it is gone once that
// entry is replaced or dropped.
WordList *cp_histnewest() { return newest ? newest->words : nullptr; }

// Takes ownership of words in either case, freeing them when there is no entry to hold them.
void cp_histsetnewest(WordList *words)
{
    if (!newest) {
        cp_wlfree(words);
        return;
    }
    cp_wlfree(newest->words);
    newest->words = words;
}

WordList *cp_historyexpand(WordList *list)
{
    changed = 0;
    if (!list || !list->word)
        return list;
    if (list->word[0] == QUICK) {
        // Rewrites the quick form as an ordinary reference: "^old^new" becomes "!!:s^old^new",
        // with '^' as the delimiter of the s modifier.
        std::string text = std::string(1, HIST) + HIST + ":s" + list->word;
        vtmem_free(&list->word);
        list->word = bounded_word(text);
    }
    for (WordList *w = list; w; w = w->next) {
        // Only the first '!' of a word is looked for; whatever follows it belongs to the
        // reference. A '!' with its quote bit set is a different character and is not found.
        char *bang = w->word ? std::strchr(w->word, HIST) : nullptr;
        if (!bang)
            continue;
        changed = 1;
        WordList *r = cp_histevent(bang + 1);
        // Null comes from an unknown event or a bad modifier, but also from ":p", which has
        // printed the words and wants nothing run. The first word is freed as the sign to stop.
        if (!r) {
            vtmem_free(&list->word);
            return list;
        }
        // Text before the '!' is glued to the first word fetched. It is read before the node is
        // replaced, because bang points into that node's word.
        if (bang != w->word) {
            std::string joined(w->word, size_t(bang - w->word));
            joined += r->word ? r->word : "";
            vtmem_free(&r->word);
            r->word = bounded_word(joined);
        }
        // Goes on from the node returned by the splice.
        w = cp_wlreplace(&list, w, r);
    }
    return list;
}

// Takes the text after the '!' and returns a list that the caller owns, or null.
WordList *cp_histevent(const char *text)
{
    const char *cursor = text;
    WordList *words = nullptr;  // a copy of the event's words
    if (*cursor == HIST) {
        if (!newest) {
            StreamPrintf(ErrorStream, "0: event not found.\n");
            return nullptr;
        }
        words = cp_wlcopy(newest->words);
        cursor++;
    } else if (*cursor == '\0') {
        changed = 0;  // a lone '!' stands for itself
        return cp_wlsingle("!");
    } else if (*cursor == '-') {
        cursor++;
        int back = read_number(&cursor);
        // Counts back from the current event number: with cp_event at 8, "!-2" asks for event 6.
        words = cp_histnumber(cp_event - back);
        if (!words)
            return nullptr;
    } else if (*cursor == '?') {
        const char *close = std::strchr(cursor + 1, '?');
        std::string pattern = close ? std::string(cursor + 1, size_t(close - cursor - 1))
                                    : std::string(cursor + 1);
        words = cp_histfindsub(pattern.c_str());
        // Without a closing '?' the pattern took the rest of the text, so no modifiers can follow.
        if (!words || !close)
            return words;
        // the modifiers follow the closing '?'
        cursor = close + 1;
    } else if (is_digit(*cursor)) {
        words = cp_histnumber(read_number(&cursor));
        if (!words)
            return nullptr;
    } else {
        // An empty name means that a selector follows the '!' directly, as in "!$", and then the
        // newest event is used.
        size_t n = std::strcspn(cursor, SELECTORS);
        std::string prefix(cursor, n);
        cursor += n;
        if (!prefix.empty()) {
            words = cp_histfindprefix(prefix.c_str());
            if (!words)
                return nullptr;
        } else if (newest) {
            words = cp_wlcopy(newest->words);
        } else {
            StreamPrintf(ErrorStream, "Event not found.\n");
            return nullptr;
        }
    }
    words = cp_histmodify(&cursor, words);
    // Text that is no selector sticks to the last word: if the newest event is "echo x", "!!b"
    // gives "echo xb".
    if (words && *cursor) {
        WordList *last = words;
        while (last->next)
            last = last->next;
        std::string joined = std::string(last->word ? last->word : "") + cursor;
        vtmem_free(&last->word);
        last->word = bounded_word(joined);
    }
    return words;
}

// Owns words from here on: they are returned, perhaps shortened, or freed with null as the result.
// The cursor moves past what was used, and the caller appends what is left.
WordList *cp_histmodify(const char **cursor, WordList *words)
{
    for (;;) {
        // Counted afresh on each round, because an earlier selector may have shortened the list
        // and the next one indexes what remains.
        int n = cp_wllength(words);
        int low = 0;
        int high = n - 1;
        const char *at = std::strpbrk(*cursor, SELECTORS);
        if (!at)
            return words;
        *cursor = at;
        if (**cursor == ':')
            (*cursor)++;
        char c = **cursor;
        if (c == '$') {
            low = high = n - 1;
        } else if (c == '*') {
            // An event of one word has no arguments to select, and this ends the whole reference.
            if (n == 1) {
                cp_wlfree(words);
                return nullptr;
            }
            low = 1;
        } else if (c == '-') {
            // A missing low end means word 0: "-2" selects words 0 to 2, and a bare '-' selects
            // all.
            low = 0;
            if (is_digit((*cursor)[1])) {
                (*cursor)++;
                high = std::min(read_number(cursor), n - 1);
                (*cursor)--;  // left on the last character used
            }
        } else if (c == 'p') {
            print_words(words);
            cp_wlfree(words);
            return nullptr;
        } else if (c == 's') {
            const char *pattern = *cursor + 1;
            // Only the first word that contains the old text is changed. A null result can mean no
            // match or a malformed pattern, hence the delimiter test before trying the next word.
            for (WordList *w = words; w; w = w->next) {
                char *fresh = cp_histsubstitute(pattern, w->word ? w->word : "");
                if (fresh) {
                    vtmem_free(&w->word);
                    w->word = fresh;
                    break;
                }
                if (!pattern[0] || !std::strchr(pattern + 1, pattern[0]))
                    break;  // a bad pattern is reported once
            }
            *cursor += std::strlen(*cursor);
            // The modifier uses up the rest of the text, so nothing is left to be appended.
            return words;
        } else if (is_digit(c)) {
            int i = read_number(cursor);
            if (i > n - 1) {
                StreamPrintf(ErrorStream, "Error: bad event number %d\n", i);
                cp_wlfree(words);
                return nullptr;
            }
            // A single number selects one word, ":1*" runs from word 1 to the last, and ":1-2"
            // takes words 1 and 2. In each form the cursor ends on the last character used, as the
            // step after the selection expects.
            low = high = i;
            if (**cursor == '*') {
                high = n - 1;
            } else if (**cursor == '-') {
                if (is_digit((*cursor)[1])) {
                    (*cursor)++;
                    high = read_number(cursor);
                    (*cursor)--;
                } else {
                    high = n - 1;
                }
            } else {
                (*cursor)--;
            }
        } else {
            StreamPrintf(ErrorStream, "Error: %s: bad modifier.\n", *cursor);
            cp_wlfree(words);
            return nullptr;
        }
        words = cp_wlrange(words, low, high);
        // More text follows, so step onto it and look for another selector; otherwise step to the
        // terminator, so that the caller sees nothing left over.
        if (**cursor && (*cursor)[1]) {
            (*cursor)++;
            continue;
        }
        if (**cursor)
            (*cursor)++;
        return words;
    }
}

WordList *cp_histfindsub(const char *text)
{
    for (HistoryEntry *e = newest; e; e = e->previous)
        if (has_word_with(e->words, text))
            return cp_wlcopy(e->words);
    StreamPrintf(ErrorStream, "%s: event not found.\n", text);
    return nullptr;
}

// Compares with the first word of each event only, newest first, so the most recent command with
// that beginning wins.
WordList *cp_histfindprefix(const char *text)
{
    size_t n = std::strlen(text);
    for (HistoryEntry *e = newest; e; e = e->previous)
        if (e->words && e->words->word && std::strncmp(e->words->word, text, n) == 0)
            return cp_wlcopy(e->words);
    StreamPrintf(ErrorStream, "%s: event not found.\n", text);
    return nullptr;
}

WordList *cp_histnumber(int number)
{
    for (HistoryEntry *e = newest; e; e = e->previous)
        if (e->event == number)
            return cp_wlcopy(e->words);
    StreamPrintf(ErrorStream, "%d: event not found.\n", number);
    return nullptr;
}

void cp_histappend(int number, WordList *list)
{
    if (newest && !newest->words)
        StreamPrintf(ErrorStream, "Internal error: bad history list\n");
    auto *entry = static_cast<HistoryEntry *>(vtmem_calloc(1, sizeof(HistoryEntry)));
    entry->event = number;
    // The caller keeps its own list.
    entry->words = cp_wlcopy(list);
    entry->previous = newest;
    if (newest)
        newest->next = entry;
    else
        oldest = entry;
    newest = entry;
    // Runs after the new entry is linked; the trim stops at the last entry, so the new one
    // survives.
    cp_histtrim(count - cp_maxhistlength);
    count++;
}

// The entry is freed here: nothing else keeps it.
void cp_histdroplast()
{
    if (!newest)
        return;
    HistoryEntry *entry = newest;
    newest = entry->previous;
    if (newest)
        newest->next = nullptr;
    else
        oldest = nullptr;
    count--;
    free_entry(entry);
}

void cp_histtrim(int k)
{
    if (k <= 0 || !oldest)
        return;
    count -= k;
    HistoryEntry *keep = oldest;
    // Finds the first entry to keep before anything is freed, and never goes beyond the newest.
    for (int i = 0; i < k && keep->next; i++)
        keep = keep->next;
    while (oldest != keep) {
        // The link must be read before its entry is freed.
        HistoryEntry *next = oldest->next;
        free_entry(oldest);
        oldest = next;
    }
    if (!oldest->previous)
        StreamPrintf(ErrorStream, "Internal error: history list mangled\n");
    // Still holds the address of a freed entry; clearing it makes backward searches end here.
    oldest->previous = nullptr;
}

// Both bounds are included, and reversed changes the order but not the selection.
void cp_histprint(int high, int low, int reversed)
{
    HistoryEntry *e = reversed ? newest : oldest;
    for (; e; e = reversed ? e->previous : e->next) {
        if (e->event < low || e->event > high || !e->words)
            continue;
        StreamPrintf(OutputStream, "%d\t", e->event);
        print_words(e->words);
    }
}

char *cp_histsubstitute(const char *pattern, const char *word)
{
    // The first character is the delimiter: "/old/new/" turns bold into bnew. Only the first
    // occurrence is replaced, the last delimiter may be missing, and anything after it is ignored.
    // An empty old text matches at the start, so the new text is put in front.
    char d = pattern[0];
    // An empty pattern must not reach strchr, which would start beyond its terminator.
    const char *second = d ? std::strchr(pattern + 1, d) : nullptr;
    if (!second) {
        StreamPrintf(ErrorStream, "Bad substitute.\n");
        return nullptr;
    }
    std::string from(pattern + 1, size_t(second - pattern - 1));
    const char *third = std::strchr(second + 1, d);
    std::string to = third ? std::string(second + 1, size_t(third - second - 1))
                           : std::string(second + 1);
    const char *at = std::strstr(word, from.c_str());
    if (!at)
        return nullptr;
    std::string result(word, size_t(at - word));
    result += to;
    result += at + from.size();
    return bounded_word(result);
}

void com_history(WordList *args)
{
    int reversed = 0;
    if (args && args->word && std::strcmp(args->word, "-r") == 0) {
        reversed = 1;
        args = args->next;
    }
    if (args && args->word) {
        // counts and the first event in 64 bits, held to the int range, so that none overflows
        long long m = std::clamp<long long>(std::strtoll(args->word, nullptr, 10), INT_MIN, INT_MAX);
        // The range ends at cp_event - 1, with both ends included: for cp_event 11 and an argument
        // of 3 it is 7 to 10. An argument that is no number reads as 0.
        long long low = std::clamp<long long>((long long)cp_event - 1 - m, INT_MIN, INT_MAX);
        cp_histprint(cp_event - 1, int(low), reversed);
    } else {
        // With cp_event at 11 and 4 entries counted, this covers events 7 to 10.
        cp_histprint(cp_event - 1, cp_event - count, reversed);
    }
}
