// Command aliases (a command word replaced by words when a line is read, with history
// references into the line for its arguments) and vector aliases (short names of vector names
// and expressions, translated both ways by the expression parser and the vector lookups).
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/cpcsh.h"
#include "output/deckout.h"

namespace {

// Keeps two linked lists in file-wide pointers and rewrites words through them. A command line is
// cut at its semicolons, and the first word of each command is replaced until it is no alias,
// stays the same or reaches the step limit. Meanwhile the newest history entry is swapped for the
// command at hand, so that references in an alias find its words, and it is put back on every way
// out. The other list pairs names with expression text, ignores case and is searched by name or by
// value.
struct CommandAlias {
    char *name;
    WordList *words;  // quote bits cleared
    CommandAlias *next;
    CommandAlias *previous;
};

struct VectorAlias {
    char *name;
    char *value;  // blanks and tabs removed
    VectorAlias *next;
};

CommandAlias *aliases = nullptr;   // ascending byte order of name
VectorAlias *valiases = nullptr;   // definition order

// The replacement that brings the count to this number fails: 20 changes of the first word pass,
// the 21st reports a loop even if its result is no alias.
constexpr int ALIAS_STEPS = 21;

bool is_semicolon(const WordList *w) { return w->word && std::strcmp(w->word, ";") == 0; }

CommandAlias *find_alias(const char *name)
{
    // The walk goes through the whole list and makes no use of its order; a null name matches
    // nothing.
    for (CommandAlias *a = aliases; a; a = a->next)
        if (name && std::strcmp(a->name, name) == 0)
            return a;
    return nullptr;
}

bool same_nocase(const char *a, const char *b)
{
    return a && b && equal_nocase(a, b);
}

// The line given up after a failure: one node without a word.
WordList *failed_line(WordList *pieces)
{
    cp_wlfree(pieces);
    return cp_wlinsert(nullptr, nullptr);
}

void free_valias(VectorAlias *a)
{
    vtmem_free(&a->name);
    vtmem_free(&a->value);
    vtmem_free(&a);
}

}  // namespace

// Does one replacement and leaves the command untouched, so the caller still owns it. Null means
// no alias; a node without a word means failure; anything else is a new list. With "ll" defined as
// "listing deck", the command "ll expand" gives "listing deck expand".
WordList *cp_aliasonce(WordList *command)
{
    CommandAlias *alias = command ? find_alias(command->word) : nullptr;
    if (!alias)
        return nullptr;
    WordList *r = cp_historyexpand(cp_wlcopy(alias->words));
    if (!r || !r->word)
        return r ? r : cp_wlinsert(nullptr, nullptr);
    // When a history reference was replaced, the alias has placed its arguments itself, so the
    // rest of the command is not appended a second time.
    if (cp_histchanged())
        cp_histsetnewest(cp_wlcopy(r));
    else
        r = cp_wlappend(r, cp_wlcopy(command->next));
    return r;
}

// Takes over the list: its nodes end up in the result or are freed. Semicolons between commands
// stay in the result as words of their own, while leading ones are dropped.
WordList *cp_aliasexpand(WordList *list)
{
    while (list && is_semicolon(list)) {
        WordList *next = list->next;
        list->next = nullptr;
        cp_wlfree(list);
        list = next;
        if (list)
            list->previous = nullptr;
    }
    if (!list)
        return nullptr;

    // A copy is needed because the newest entry is replaced for each command below.
    WordList *kept = cp_wlcopy(cp_histnewest());
    WordList *done = nullptr;  // the expanded commands so far
    WordList *rest = list;
    while (rest) {
        if (is_semicolon(rest)) {
            WordList *semicolon = rest;
            rest = rest->next;
            semicolon->next = nullptr;
            if (rest)
                rest->previous = nullptr;
            semicolon->previous = nullptr;
            done = cp_wlappend(done, semicolon);
            continue;
        }
        // detach one command
        WordList *command = rest;
        WordList *end = command;
        while (end->next && !is_semicolon(end->next))
            end = end->next;
        rest = end->next;
        end->next = nullptr;
        if (rest)
            rest->previous = nullptr;
        command->previous = nullptr;

        // This must come before the first cp_aliasonce, since the alias words are expanded against
        // the history, and it limits them to this command instead of the whole line.
        cp_histsetnewest(cp_wlcopy(command));
        int steps = 0;
        for (;;) {
            WordList *a = cp_aliasonce(command);
            if (!a)
                break;
            if (!a->word) {
                cp_wlfree(a);
                cp_wlfree(command);
                cp_wlfree(rest);
                cp_histsetnewest(kept);
                return failed_line(done);
            }
            // Compared before the old command is freed. An alias such as "print" for "print col"
            // keeps its first word, so one replacement is enough and the loop ends without
            // counting it as a step.
            bool sameWord = command->word && std::strcmp(a->word, command->word) == 0;
            cp_wlfree(command);
            command = a;
            if (sameWord)
                break;
            if (++steps >= ALIAS_STEPS) {
                StreamPrintf(ErrorStream, "Error: alias loop.\n");
                cp_wlfree(command);
                cp_wlfree(rest);
                cp_histsetnewest(kept);
                return failed_line(done);
            }
        }
        done = cp_wlappend(done, command);
    }
    cp_histsetnewest(kept);
    return done;
}

void cp_aliasdefine(const char *name, const WordList *words)
{
    // Frees an older alias of the same name first; cp_aliasfree also drops the keyword, so the
    // keyword has to be added after it.
    cp_aliasfree(name);
    cp_addkword(KW_ALIASES, name);
    auto *alias = static_cast<CommandAlias *>(vtmem_calloc(1, sizeof(CommandAlias)));
    alias->name = dup_string(name);
    alias->words = cp_wlcopy(words);
    cp_stripwords(alias->words);
    CommandAlias *after = nullptr;  // the last alias whose name comes before this one
    for (CommandAlias *a = aliases; a && std::strcmp(a->name, name) < 0; a = a->next)
        after = a;
    // With "a" and "c" in the list, a new "b" gets "a" as after and "c" as next; a null after
    // means that it becomes the head.
    alias->previous = after;
    alias->next = after ? after->next : aliases;
    if (alias->next)
        alias->next->previous = alias;
    if (after)
        after->next = alias;
    else
        aliases = alias;
    cp_addcommand(name, 1, 1, 1, 1);
}

// A leading '-' selects the command aliases: "-ll" frees the command alias "ll", while "ll"
// removes a vector alias.
void cp_aliasremove(const char *word)
{
    if (!word)
        return;
    if (word[0] == '-')
        cp_aliasfree(word + 1);
    else
        ft_valiasremove(word);
}

void cp_aliasfree(const char *name)
{
    cp_remkword(KW_ALIASES, name);
    CommandAlias *alias = find_alias(name);
    if (!alias)
        return;
    if (alias->previous)
        alias->previous->next = alias->next;
    else
        aliases = alias->next;
    if (alias->next)
        alias->next->previous = alias->previous;
    // The command word goes together with the alias, as cp_aliasdefine added both.
    cp_remcommand(name);
    vtmem_free(&alias->name);
    cp_wlfree(alias->words);
    vtmem_free(&alias);
}

void cp_aliasprint(const char *name)
{
    for (CommandAlias *a = aliases; a; a = a->next) {
        if (name && std::strcmp(a->name, name) != 0)
            continue;
        if (!name)
            StreamPrintf(OutputStream, "%s\t", a->name);
        cp_wlprint(a->words, OutputStream);
        StreamPutc('\n', OutputStream);
    }
}

void cp_aliascmd(WordList *args)
{
    if (!args)
        cp_aliasprint(nullptr);
    else if (!args->next)
        cp_aliasprint(args->word);
    else
        cp_aliasdefine(args->word, args->next);
}

void com_alias(WordList *args)
{
    if (args && args->word && std::strcmp(args->word, "-v") == 0)
        cp_aliascmd(args->next);
    else
        ft_valiascmd(args);
}

void com_unalias(WordList *args)
{
    if (args && args->word && std::strcmp(args->word, "*") == 0) {
        while (aliases) {
            CommandAlias *a = aliases;
            // The head moves on before the node is freed, because the link is read from that node.
            aliases = a->next;
            vtmem_free(&a->name);
            cp_wlfree(a->words);
            vtmem_free(&a);
        }
        args = args->next;
    }
    for (; args; args = args->next)
        cp_aliasremove(args->word);
}

// ---- vector aliases ----

void ft_valiascmd(WordList *args)
{
    if (!args) {
        ft_valiaslist();
        return;
    }
    const char *name = args->word;
    WordList *rest = args->next;
    // The "=" is optional, and "alias vout =" with nothing behind it shows the alias just as
    // "alias vout" does.
    if (rest && rest->word && std::strcmp(rest->word, "=") == 0)
        rest = rest->next;
    if (!rest) {
        ft_valiasshow(name);
        return;
    }
    char *value = cp_wltostring(rest);
    ft_stripblanks(value);
    ft_valiasdefine(name, value);
    vtmem_free(&value);
}

void ft_valiaslist()
{
    for (VectorAlias *a = valiases; a; a = a->next)
        StreamPrintf(OutputStream, "%s = %s\n", a->name, a->value);
}

void ft_valiasshow(const char *name)
{
    StreamPrintf(OutputStream, "%s = ", name ? name : "");
    for (VectorAlias *a = valiases; a; a = a->next)
        if (same_nocase(a->name, name))
            StreamPrintf(OutputStream, "%s ", a->value);
    StreamPrintf(OutputStream, "\n");
}

// Unlinks every entry of that name, then appends, so a redefined alias moves to the end of the
// list. After a removal the place stays put, since it already holds the next entry.
void ft_valiasdefine(const char *name, const char *value)
{
    VectorAlias **place = &valiases;
    while (*place) {
        if (same_nocase((*place)->name, name)) {
            VectorAlias *gone = *place;
            *place = gone->next;
            free_valias(gone);
        } else {
            place = &(*place)->next;
        }
    }
    auto *alias = static_cast<VectorAlias *>(vtmem_calloc(1, sizeof(VectorAlias)));
    alias->name = dup_string(name ? name : "");
    alias->value = dup_string(value ? value : "");
    *place = alias;
}

void ft_valiasremove(const char *name)
{
    for (VectorAlias **place = &valiases; *place; place = &(*place)->next) {
        if (same_nocase((*place)->name, name)) {
            VectorAlias *gone = *place;
            *place = gone->next;
            free_valias(gone);
            // Leaves at once, because the loop's step would skip or run past the entry now in this
            // place.
            return;
        }
    }
}

// Returns the alias's own string, or the argument itself when nothing matches. Neither is a copy,
// so the result lasts no longer than the alias or the text.
const char *ft_valiasvalue(const char *text)
{
    for (VectorAlias *a = valiases; a; a = a->next)
        if (same_nocase(a->name, text))
            return a->value;
    return text;
}

// When two names share a value, the one defined first wins.
const char *ft_valiasname(const char *text)
{
    for (VectorAlias *a = valiases; a; a = a->next)
        if (same_nocase(a->value, text))
            return a->name;
    return text;
}

WordList *ft_valiassubst(WordList *list)
{
    for (WordList *w = list; w; w = w->next) {
        for (VectorAlias *a = valiases; a; a = a->next) {
            if (!same_nocase(a->name, w->word))
                continue;
            // The new text is built before the old word is freed. The search then goes on with the
            // new word, so an alias defined later can replace it again, but an earlier one cannot.
            std::string value = ft_outname_expr(a->value);
            vtmem_free(&w->word);
            w->word = dup_string(value.c_str());
        }
    }
    return list;
}

void ft_stripblanks(char *text)
{
    if (!text)
        return;
    // One pass per character, in place: the write position never overtakes the read position, so
    // "v(1) + 2" becomes "v(1)+2" without a second buffer.
    for (char drop : {' ', '\t'}) {
        char *out = text;
        for (const char *in = text; *in; in++)
            if (*in != drop)
                *out++ = *in;
        *out = '\0';
    }
}
