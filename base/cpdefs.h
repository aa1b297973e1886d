// Records and routines of the command interpreter's core: word lists, the command-line reader
// with its quote bits, and the completion keyword trees.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/errcode.h"

// ---- word lists ----
// One word of a list. Code-model libraries receive the word-list routines through their core
// table, so the record keeps its layout and the routines stay plain C-compatible functions.
struct WordList {
    char *word;          // owned; a character with bit 7 set was quoted in the input
    WordList *next;
    WordList *previous;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(offsetof(WordList, next) == 4 && offsetof(WordList, previous) == 8 &&
                  sizeof(WordList) == 12,
              "WordList is read by code-model libraries");
#endif

int cp_wllength(const WordList *list);
void cp_wlfree(WordList *node);  // unlinks it from its predecessor, frees it and its successors
WordList *cp_wlcopy(const WordList *list);
WordList *cp_wlsplice(WordList *node, WordList *replacement);  // last inserted node, or none
void cp_wlprint(const WordList *list, FILE *stream);
WordList *cp_wlappend(WordList *list, WordList *more);
WordList *cp_wlreverse(WordList *list);
char *cp_wltostring(const WordList *list);
WordList *cp_wlnth(int position, WordList *list);
void cp_wlsort(WordList *list);
WordList *cp_wlrange(WordList *list, int low, int up);
WordList *cp_wlinsert(WordList *node, char *word);  // takes the word over
WordList *cp_wlfirst(WordList *node);
WordList *cp_wlsplit(const char *text, const char *delimiters);
WordList *cp_wlsingle(const char *text);

// ---- command-line reader ----
constexpr int CP_QUOTE = 0x80;     // bit of a quoted character
constexpr int CP_MAXWORD = 511;    // longest word and longest line the lexer keeps

extern int32_t cp_event;  // number of the next history event; starts at 1

// The words of one line; none for a comment line or at end of input. An empty line gives one
// node with no word.
WordList *cp_readwords(const char *text);
// cp_readwords, then the history and alias steps (see base/cpseams.h).
WordList *cp_parseline(const char *text);

void cp_stripword(char *word);
void cp_putstripped(const char *word, FILE *stream);
void cp_stripwords(WordList *list);
char *cp_dequote(const char *word);  // a new copy without one leading and one trailing '"'
// The characters of the line handed over with cp_setconsoleline, then a newline, then end of input.
int cp_consoleinput(FILE *stream);
// The next line typed by the user (none: no more), which the reader takes as console input when
// it is given no text. Console input, unlike a text, stays in the history.
void cp_setconsoleline(const char *line);
int cp_getc(FILE *stream);

void ft_simerror(ErrorCode code, const char *context);
int ft_interror(const char *text);
void cp_exitapp(int ignored);

// ---- keyword trees ----
enum KeywordClass : int {
    KW_FILES = 0,
    KW_ALIASES = 1,
    KW_CIRCUITS = 2,
    KW_COMMANDS = 3,
    KW_DEBUGNUMS = 4,
    KW_DEVICES = 5,
    KW_LISTING = 6,
    KW_NODES = 7,
    KW_PLOTS = 8,
    KW_PLOTKEYS = 9,
    KW_RUSAGE = 10,
    KW_STOPWORDS = 11,
    KW_FUNCTIONS = 12,
    KW_VARIABLES = 13,
    KW_VECTORS = 14,
    KW_LABELS = 15,
    KW_TYPES = 16,
};
constexpr int KW_CLASSCOUNT = 32;  // classes 1 to 31 have trees

// A node stands for the first k characters of its words, k being its depth. A node with one
// child and no word of its own is merged into that child, so a node holds a run of characters:
// a long word costs one node and its length once.
struct KeywordNode {
    char *word;           // the node's word; none on a node that only leads to longer words
    int32_t argMasks[4];  // command tree only: keyword classes of argument positions 1 to 4
    int32_t invalid;      // 1: only a prefix of longer words, or removed
    int32_t depth;        // characters of the node's words up to the end of its own run
    KeywordNode *child;
    KeywordNode *parent;
    KeywordNode *previous;  // siblings in ascending order of the first character of their runs
    KeywordNode *next;
    const char *run;      // the node's own characters, held by the word of a node at or below it
};

extern KeywordNode *cp_kwroots[KW_CLASSCOUNT];
extern KeywordNode *cp_commandtree;

KeywordNode *cp_kwfind(const char *word, KeywordNode **root, int keepInvalid, int create);
void cp_addkword(int kwClass, const char *word);
void cp_remkword(int kwClass, const char *word);
KeywordNode *cp_kwswap(int kwClass, KeywordNode *tree);  // returns the tree it replaced
void cp_addcommand(const char *name, int32_t mask1, int32_t mask2, int32_t mask3, int32_t mask4);
void cp_remcommand(const char *name);
void cp_kwinvalidate(KeywordNode *node);
// Frees a tree that is no class's root any more (a plot's or circuit's own tree at its end).
void cp_kwfree(KeywordNode *tree);
WordList *cp_kwtolist(const KeywordNode *tree);
WordList *cp_kwtolist_rec(const KeywordNode *node, int withSiblings);
void cp_complete(WordList *list, const char *text, int flag);
void cp_termreset(int flag);
