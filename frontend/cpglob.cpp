// Word expansion after variable substitution: backquotes, brace alternatives, tilde words and
// wildcard words, and the wildcard matcher that device-name patterns use too. A character with
// its quote bit set never counts as one of the special characters.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/cpcsh.h"

namespace {

// Turns the words of a command into the words it finally runs with. cp_expandwords takes each word
// through brace expansion, then handles tilde words, then wildcards unless cp_noglob is set, and
// splices every result into the list with cp_wlreplace. Brace work is done on strings by expand
// and alternatives, which call each other for nested groups; to_list makes the word list at the
// end. cp_backquote is a separate pass that drops the backquotes and keeps the text between them.
// Errors are printed where they are found and travel up as false or null.
constexpr size_t WORDMAX = CP_MAXWORD;
constexpr char BACKQUOTE = '`';

using Words = std::vector<std::string>;

// Text beyond WORDMAX is dropped without a message. The size test comes first because the
// subtraction is unsigned and would wrap for a longer word.
void append_bounded(std::string &word, const std::string &more)
{
    if (word.size() < WORDMAX)
        word += more.substr(0, WORDMAX - word.size());
}

WordList *to_list(const Words &words)
{
    WordList *tail = nullptr;
    for (const std::string &w : words)
        tail = cp_wlinsert(tail, dup_string(w.c_str()));
    return cp_wlfirst(tail);
}

// The place of the '}' that closes the '{' at text[0]; none when it is missing.
const char *closing_brace(const char *text)
{
    // Nested groups raise the depth, so for "{a{b}c}" the last '}' is returned, not the first.
    int depth = 0;
    for (const char *p = text; *p; p++) {
        if (*p == '{')
            depth++;
        else if (*p == '}' && --depth == 0)
            return p;
    }
    return nullptr;
}

// Declared ahead because expand and alternatives are mutually recursive.
bool alternatives(const char *text, Words *out);

// Every alternative of one word: brace groups multiply the words built so far.
bool expand(const char *text, Words *out)
{
    // Starts with one empty word, not none: plain characters need a word to grow on, and an empty
    // text yields one empty word. "a{b,c}{d,e}" goes from a to ab, ac and then to abd, abe, acd,
    // ace. A '}' outside a group is copied like any other character.
    Words result{std::string()};
    for (const char *p = text; *p; p++) {
        if (*p != '{') {
            for (std::string &w : result)
                append_bounded(w, std::string(1, *p));
            continue;
        }
        Words alts;
        if (!alternatives(p, &alts))
            return false;
        // Cannot be null here, since alternatives has just found the same brace. The loop's p++
        // then steps past it.
        p = closing_brace(p);
        Words next;
        for (const std::string &w : result)
            for (const std::string &a : alts) {
                std::string joined = w;
                append_bounded(joined, a);
                next.push_back(joined);
            }
        result.swap(next);
    }
    *out = result;
    return true;
}

// The alternatives of the group that begins at text[0] == '{', each expanded in turn.
bool alternatives(const char *text, Words *out)
{
    // Splits only at commas of depth 0 and leaves inner groups to expand: "{a,{b,c}d}" gives a,
    // bd, cd. An empty piece counts as an alternative, so "x{}y" becomes xy.
    out->clear();
    int depth = 0;
    const char *start = text + 1;
    for (const char *p = text + 1;; p++) {
        if (*p == '\0') {
            StreamPrintf(ErrorStream, "Error: missing }.\n");
            return false;
        }
        if (*p == '{') {
            depth++;
        } else if (*p == '}' && depth > 0) {
            depth--;
        } else if ((*p == ',' || *p == '}') && depth == 0) {
            Words one;
            if (!expand(std::string(start, size_t(p - start)).c_str(), &one))
                return false;
            out->insert(out->end(), one.begin(), one.end());
            if (*p == '}')
                return true;
            start = p + 1;
        }
    }
}

// Expects *pattern at the '[' and on success leaves it at the ']', which the caller's loop then
// steps over. On failure neither output is written.
bool match_class(const char **pattern, char c, bool *matched)
{
    const char *p = *pattern + 1;
    bool negated = *p == '^';
    if (negated)
        p++;
    bool in = false;
    for (; *p && *p != ']'; p++) {
        char low = static_cast<char>(*p & 0x7f);
        // A '-' just before the ']' is no range, so "[a-]" matches a or '-'.
        if (p[1] == '-' && p[2] && p[2] != ']') {
            char high = static_cast<char>(p[2] & 0x7f);
            if (c >= low && c <= high)
                in = true;
            p += 2;
        } else if (c == low) {
            in = true;
        }
    }
    // The scan runs on after a hit because the closing ']' must be found in any case.
    if (*p != ']') {
        StreamPrintf(ErrorStream, "Error: missing ].\n");
        return false;
    }
    *pattern = p;
    *matched = negated ? !in : in;
    return true;
}

// Special characters are compared with the quote bit in place and ordinary ones without it, so a
// quoted '*' falls to the default case and matches a plain '*'.
bool glob(const char *p, const char *t)
{
    for (;; p++, t++) {
        char c = static_cast<char>(*t & 0x7f);
        switch (*p) {
        case '*':
            if (p[1] == '\0')
                return true;
            if (*t == '\0')
                return false;
            // Tries the rest of the pattern at each remaining position: for "a*c" on "abc", "c"
            // fails at "bc" and succeeds at "c".
            for (; *t; t++)
                if (glob(p + 1, t))
                    return true;
            return false;
        case '?':
            if (*t == '\0')
                return false;
            break;
        case '[': {
            if (*t == '\0')
                return false;
            bool matched = false;
            if (!match_class(&p, c, &matched) || !matched)
                return false;
            break;
        }
        default:
            // Pattern and text must end together; "ab" does not match "abc".
            if (*p == '\0' || *t == '\0')
                return *p == '\0' && *t == '\0';
            if ((*p & 0x7f) != c)
                return false;
            break;
        }
    }
}

}  // namespace

// Whether node is the head is settled before the splice, so node is not needed afterwards. The
// returned node lets a caller's loop carry on from there.
WordList *cp_wlreplace(WordList **head, WordList *node, WordList *words)
{
    bool first = node == *head;
    WordList *last = cp_wlsplice(node, words);
    if (first)
        *head = words;
    return last;
}

// Null means a missing brace, already reported; a null text counts as empty and gives one empty
// word.
WordList *cp_bracealts(const char *text)
{
    Words words;
    if (!expand(text ? text : "", &words))
        return nullptr;
    return to_list(words);
}

// Expands the leading group alone and ignores what follows its '}': "{a,b}c" gives a and b, where
// cp_bracealts gives ac and bc.
WordList *cp_bracetail(const char *text)
{
    Words words;
    if (!text || *text != '{' || !alternatives(text, &words))
        return nullptr;
    return to_list(words);
}

WordList *cp_braces(const char *word)
{
    return cp_bracealts(word);
}

// No home directories are looked up: the word stays as it is.
char *cp_tildexpand(const char *word)
{
    return word ? dup_string(word) : nullptr;
}

// Mind the sense: 1 means there is nothing to match, which is also the answer for null.
int cp_noglobchars(const char *word)
{
    return word && std::strpbrk(word, "*?[") ? 0 : 1;
}

// Nothing supplies candidate names to match, so no pattern matches anything.
WordList *cp_globword(const char *word)
{
    Words candidates;
    Words found;
    for (const std::string &name : candidates)
        if (!name.empty() && cp_globmatch(word, name.c_str()))
            found.push_back(name);
    if (found.empty())
        return nullptr;
    std::sort(found.begin(), found.end());
    if (found.size() > 512)
        found.resize(512);
    return to_list(found);
}

int cp_globmatch(const char *pattern, const char *text)
{
    if (!pattern || !text)
        return 0;
    // A leading dot must be asked for: "*rc" does not match ".rc", but ".*" does.
    if (text[0] == '.' && (pattern[0] == '?' || pattern[0] == '*'))
        return 0;
    return glob(pattern, text) ? 1 : 0;
}

WordList *cp_expandwords(WordList *list)
{
    for (WordList *w = list; w; w = w->next) {
        WordList *r = cp_braces(w->word ? w->word : "");
        if (!r) {
            // The failure is signalled by freeing the first word; the list itself still goes back
            // to the caller, who owns it.
            vtmem_free(&list->word);
            return list;
        }
        w = cp_wlreplace(&list, w, r);
    }
    for (WordList *w = list; w; w = w->next) {
        if (w->word && w->word[0] == '~') {
            char *expanded = cp_tildexpand(w->word);
            // Freed only after the expansion, which reads from it.
            vtmem_free(&w->word);
            w->word = expanded ? expanded : dup_string("");
        }
    }
    if (cp_noglob || !list || !list->word)
        return list;
    // These two commands receive their wildcard words as typed.
    if (std::strcmp(list->word, "unset") == 0 || std::strcmp(list->word, "unalias") == 0)
        return list;
    for (WordList *w = list; w; w = w->next) {
        if (cp_noglobchars(w->word))
            continue;
        WordList *r = cp_globword(w->word);
        // Without a match the word stays in the list unchanged.
        if (r)
            w = cp_wlreplace(&list, w, r);
    }
    return list;
}

// "a`b`c" becomes abc. Each pass removes at least one backquote, so the loop ends; without a
// closing one, everything after the opening one is kept.
WordList *cp_backquote(WordList *list)
{
    for (WordList *w = list; w; w = w->next) {
        if (!w->word)
            continue;
        std::string word = w->word;
        size_t from = 0;
        bool changed = false;
        for (;;) {
            size_t open = word.find(BACKQUOTE, from);
            if (open == std::string::npos)
                break;
            size_t close = word.find(BACKQUOTE, open + 1);
            std::string inner = word.substr(open + 1, close == std::string::npos
                                                          ? std::string::npos
                                                          : close - open - 1);
            std::string rest = close == std::string::npos ? std::string() : word.substr(close + 1);
            std::string built = word.substr(0, std::min(open, WORDMAX));
            append_bounded(built, inner);
            // The search resumes behind the kept inner text, at the start of the rest.
            from = built.size();
            append_bounded(built, rest);
            word = built;
            changed = true;
        }
        if (changed) {
            vtmem_free(&w->word);
            w->word = dup_string(word.c_str());
        }
    }
    return list;
}
