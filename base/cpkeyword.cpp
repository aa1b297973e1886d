// Keyword trees: the sets of known words of each completion class, kept as character trees,
// and the tree of command names.
#include "base/cpdefs.h"

#include <cstring>

#include "base/shellsvc.h"
#include "base/vtmem.h"

KeywordNode *cp_kwroots[KW_CLASSCOUNT];
KeywordNode *cp_commandtree;

static KeywordNode *new_keyword_node(KeywordNode *parent, int32_t depth, const char *run)
{
    KeywordNode *node = static_cast<KeywordNode *>(vtmem_calloc(1, sizeof(KeywordNode)));
    node->invalid = 1;
    node->parent = parent;
    node->depth = depth;
    node->run = run;
    return node;
}

static int32_t depth_above(const KeywordNode *node)
{
    return node->parent ? node->parent->depth : 0;
}

// Links node among the siblings of a level, before `at` (none: after `last`, or alone).
static void link_sibling(KeywordNode *node, KeywordNode **level, KeywordNode *at, KeywordNode *last)
{
    if (at) {
        node->next = at;
        node->previous = at->previous;
        if (at->previous)
            at->previous->next = node;
        else
            *level = node;
        at->previous = node;
    } else if (last) {
        last->next = node;
        node->previous = last;
    } else {
        *level = node;
    }
}

// Cuts node's run after its first `keep` characters: a new node with them takes node's place
// and holds node, with the rest of the run, as its only child.
static KeywordNode *split_run(KeywordNode *node, KeywordNode **level, int32_t keep)
{
    KeywordNode *upper = new_keyword_node(node->parent, depth_above(node) + keep, node->run);
    upper->previous = node->previous;
    upper->next = node->next;
    if (node->previous)
        node->previous->next = upper;
    else
        *level = upper;
    if (node->next)
        node->next->previous = upper;
    node->previous = node->next = nullptr;
    node->parent = upper;
    node->run += keep;
    upper->child = node;
    return upper;
}

static bool bad_class(int kwClass)
{
    if (kwClass >= 1 && kwClass < KW_CLASSCOUNT)
        return false;
    StreamPrintf(ErrorStream, "cp_addkword: Internal Error: bad class %d\n", kwClass);
    return true;
}

KeywordNode *cp_kwfind(const char *word, KeywordNode **root, int keepInvalid, int create)
{
    if (!word || !*word || !root)
        return nullptr;
    const int32_t length = static_cast<int32_t>(std::strlen(word));
    KeywordNode **level = root;  // place that holds the first node of the level
    KeywordNode *parent = nullptr;
    KeywordNode *node = nullptr;
    int32_t matched = 0;  // characters of the word the nodes above have taken
    while (!node) {
        unsigned char c = static_cast<unsigned char>(word[matched]);
        KeywordNode *at = *level;
        KeywordNode *last = nullptr;
        while (at && static_cast<unsigned char>(at->run[0]) < c) {
            last = at;
            at = at->next;
        }
        if (!at || static_cast<unsigned char>(at->run[0]) != c) {
            if (!create)
                return nullptr;
            // the rest of the word is one new run, kept in the node's own copy of the word
            char *copy = dup_string(word);
            node = new_keyword_node(parent, length, copy + matched);
            node->word = copy;
            link_sibling(node, level, at, last);
            break;
        }
        const int32_t runLength = at->depth - matched;
        int32_t same = 1;
        while (same < runLength && matched + same < length && at->run[same] == word[matched + same])
            same++;
        if (same < runLength) {
            // the word ends or turns off inside the run: a node is cut at that place
            const bool ends = matched + same == length;
            if (!create && !(ends && keepInvalid))
                return nullptr;
            at = split_run(at, level, same);
            if (ends)
                node = at;
        } else if (matched + same == length) {
            node = at;
        }
        matched += same;
        parent = at;
        level = &at->child;
    }
    if (!create && node->invalid && !keepInvalid)
        return nullptr;
    if (create && !node->word)
        node->word = dup_string(word);
    return node;
}

void cp_addkword(int kwClass, const char *word)
{
    if (bad_class(kwClass))
        return;
    KeywordNode *node = cp_kwfind(word, &cp_kwroots[kwClass], 1, 1);
    if (node)
        node->invalid = 0;
}

void cp_remkword(int kwClass, const char *word)
{
    if (bad_class(kwClass))
        return;
    KeywordNode *node = cp_kwfind(word, &cp_kwroots[kwClass], 1, 0);
    if (node)
        cp_kwinvalidate(node);
}

KeywordNode *cp_kwswap(int kwClass, KeywordNode *tree)
{
    if (bad_class(kwClass))
        return nullptr;
    KeywordNode *old = cp_kwroots[kwClass];
    cp_kwroots[kwClass] = tree;
    return old;
}

void cp_addcommand(const char *name, int32_t mask1, int32_t mask2, int32_t mask3, int32_t mask4)
{
    KeywordNode *node = cp_kwfind(name, &cp_commandtree, 1, 1);
    if (!node)
        return;
    node->invalid = 0;
    node->argMasks[0] = mask1;
    node->argMasks[1] = mask2;
    node->argMasks[2] = mask3;
    node->argMasks[3] = mask4;
}

void cp_remcommand(const char *name)
{
    KeywordNode *node = cp_kwfind(name, &cp_commandtree, 1, 0);
    if (node)
        cp_kwinvalidate(node);
}

void cp_kwinvalidate(KeywordNode *node)
{
    if (node)
        node->invalid = 1;
}

// Iterative, since a tree is as deep as its longest word: a node goes once its children have.
void cp_kwfree(KeywordNode *tree)
{
    KeywordNode *const level = tree ? tree->parent : nullptr;  // the parent of the tree's top level
    KeywordNode *node = tree;
    while (node) {
        if (KeywordNode *child = node->child) {
            node->child = nullptr;
            node = child;
            continue;
        }
        KeywordNode *next = node->next ? node->next : node->parent == level ? nullptr : node->parent;
        vtmem_free(&node->word);
        vtmem_free(&node);
        node = next;
    }
}

// Appends the valid words under node (and its later siblings when asked) after tail: the node's
// word, its children's, then its siblings'. Iterative for the same reason.
static WordList *collect_words(const KeywordNode *node, bool withSiblings, WordList *tail)
{
    const KeywordNode *const level = node ? node->parent : nullptr;
    while (node) {
        if (!node->invalid)
            tail = cp_wlinsert(tail, dup_string(node->word));
        if (node->child) {
            node = node->child;
            continue;
        }
        while (node->parent != level && !node->next)
            node = node->parent;
        if (node->parent == level && !withSiblings)
            break;
        node = node->next;
    }
    return tail;
}

WordList *cp_kwtolist_rec(const KeywordNode *node, int withSiblings)
{
    return cp_wlfirst(collect_words(node, withSiblings != 0, nullptr));
}

WordList *cp_kwtolist(const KeywordNode *tree)
{
    return cp_kwtolist_rec(tree, 1);
}

// Interactive completion and terminal modes do not exist in this program.
void cp_complete(WordList *, const char *, int) {}
void cp_termreset(int) {}
