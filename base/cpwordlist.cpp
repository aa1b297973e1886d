// Word lists: the doubly linked lists of words that every command and substitution step passes
// around. Code-model libraries call these routines too, so their odd cases are kept exactly.
#include "base/cpdefs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/shellsvc.h"
#include "base/vtmem.h"

// Builds, joins, edits and frees chains of nodes linked both ways, each holding one text pointer
// that may be null. Nodes come from one allocation helper and go through one release helper, which
// frees the word with its node. Copying and splitting grow a list at its tail and then walk back
// to the head. Routines that may change the head return a node, so callers must keep the result
// rather than their old pointer.
static WordList *new_node(char *word)
{
    WordList *node = static_cast<WordList *>(vtmem_malloc(sizeof(WordList)));
    node->word = word;
    return node;
}

// A null word stays null instead of becoming an empty string, so copies keep that difference.
static char *copy_word(const char *word)
{
    return word ? dup_string(word) : nullptr;
}

static void free_node(WordList *node)
{
    vtmem_free(&node->word);
    vtmem_free(&node);
}

static WordList *last_node(WordList *list)
{
    if (!list)
        return nullptr;
    while (list->next)
        list = list->next;
    return list;
}

int cp_wllength(const WordList *list)
{
    int count = 0;
    for (; list; list = list->next)
        count++;
    return count;
}

void cp_wlfree(WordList *node)
{
    if (!node)
        return;
    // Given a node in mid-list, this frees from there to the end; the earlier part survives and
    // must be terminated here.
    if (node->previous)
        node->previous->next = nullptr;
    while (node) {
        WordList *next = node->next;
        free_node(node);
        node = next;
    }
}

WordList *cp_wlcopy(const WordList *list)
{
    WordList *head = nullptr;
    WordList *tail = nullptr;
    // Inserting after the tail makes each append constant time; the head is found once at the end.
    for (; list; list = list->next)
        tail = cp_wlinsert(tail, copy_word(list->word));
    head = cp_wlfirst(tail);
    return head;
}

// Puts the replacement chain in place of node and frees node. The replacement's own nodes are
// linked in, so it must be passed by its head. Returns the last node put in, from which a caller
// can continue, or null when the replacement is empty.
WordList *cp_wlsplice(WordList *node, WordList *replacement)
{
    if (!node)
        return last_node(replacement);
    WordList *before = node->previous;
    WordList *after = node->next;
    WordList *last = last_node(replacement);
    if (replacement) {
        replacement->previous = before;
        if (before)
            before->next = replacement;
        last->next = after;
        if (after)
            after->previous = last;
    } else {
        if (before)
            before->next = after;
        if (after)
            after->previous = before;
    }
    free_node(node);
    return last;
}

void cp_wlprint(const WordList *list, FILE *stream)
{
    for (; list; list = list->next) {
        cp_putstripped(list->word, stream);
        if (list->next)
            StreamPutc(' ', stream);
    }
}

WordList *cp_wlappend(WordList *list, WordList *more)
{
    if (!list)
        return more;
    if (!more)
        return list;
    WordList *last = last_node(list);
    last->next = more;
    more->previous = last;
    return list;
}

WordList *cp_wlreverse(WordList *list)
{
    WordList *head = list;
    while (list) {
        // Swapping both links of each node reverses the chain without allocating; start from the
        // head, or nodes before it get inconsistent links.
        std::swap(list->next, list->previous);
        head = list;
        list = list->previous;  // the old next
    }
    return head;
}

char *cp_wltostring(const WordList *list)
{
    // One byte for the terminator plus each word and a separator: "ab" and "c" reserve 1+3+2 = 6
    // and use 5.
    size_t size = 1;
    for (const WordList *w = list; w; w = w->next)
        size += (w->word ? std::strlen(w->word) : 0) + 1;
    char *text = static_cast<char *>(vtmem_malloc(size));
    char *end = text;
    for (const WordList *w = list; w; w = w->next) {
        if (w->word) {
            size_t length = std::strlen(w->word);
            std::memcpy(end, w->word, length);
            end += length;
        }
        if (w->next)
            *end++ = ' ';
    }
    *end = '\0';
    return text;
}

// Counts from 0; a position past the end gives the last node, a negative one the first.
WordList *cp_wlnth(int position, WordList *list)
{
    for (; list && list->next && position > 0; position--)
        list = list->next;
    return list;
}

void cp_wlsort(WordList *list)
{
    if (cp_wllength(list) < 2)
        return;
    // Only the word pointers are reordered, so the nodes keep their places and the caller's head
    // stays valid.
    std::vector<char *> words;
    for (WordList *w = list; w; w = w->next)
        words.push_back(w->word);
    // strcmp compares as unsigned characters, so quoted characters sort after plain ones
    std::stable_sort(words.begin(), words.end(), [](const char *a, const char *b) {
        return std::strcmp(a ? a : "", b ? b : "") < 0;
    });
    size_t i = 0;
    for (WordList *w = list; w; w = w->next)
        w->word = words[i++];
}

// Keeps positions low to up, counted from 0, and frees the rest. Bounds in descending order
// reverse the result: 3 and 1 on a b c d e drop a, cut e and give d c b.
WordList *cp_wlrange(WordList *list, int low, int up)
{
    int first = std::min(low, up);
    int last = std::max(low, up);
    for (int i = 0; i < first && list; i++) {
        WordList *next = list->next;
        free_node(list);
        list = next;
        if (list)
            list->previous = nullptr;
    }
    WordList *node = list;
    for (int i = 0; i < last - first && node && node->next; i++)
        node = node->next;
    if (node && node->next) {
        cp_wlfree(node->next);
        node->next = nullptr;
    }
    if (up < low && list)
        list = cp_wlreverse(list);
    return list;
}

// Takes over word without copying it. With no node it starts a new list; either way it returns the
// new node, not the head.
WordList *cp_wlinsert(WordList *node, char *word)
{
    WordList *fresh = new_node(word);
    if (node) {
        fresh->next = node->next;
        if (node->next)
            node->next->previous = fresh;
        node->next = fresh;
        fresh->previous = node;
    }
    return fresh;
}

WordList *cp_wlfirst(WordList *node)
{
    while (node && node->previous)
        node = node->previous;
    return node;
}

WordList *cp_wlsplit(const char *text, const char *delimiters)
{
    WordList *tail = nullptr;
    bool made = false;
    while (text && *text) {
        size_t length = std::strlen(text);
        size_t run = std::strcspn(text, delimiters);
        // The rest has no delimiter, or only one as its last character. If nothing was cut before,
        // no list is made, so "abc" or "a," split at "," gives null.
        if (run + 1 >= length) {
            if (made)
                tail = cp_wlinsert(tail, dup_string(text));
            break;
        }
        char *piece = static_cast<char *>(vtmem_malloc(run + 2));
        // The delimiter stays on the end of its piece: "a,b" gives "a," and "b".
        std::memcpy(piece, text, run + 1);
        tail = cp_wlinsert(tail, piece);
        made = true;
        text += run + 1;
    }
    return cp_wlfirst(tail);
}

WordList *cp_wlsingle(const char *text)
{
    return new_node(copy_word(text));
}
