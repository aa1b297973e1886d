// The command interpreter's variables, word lists and keyword trees, as deck sourcing uses them.
#include "input/inpfevars.h"

#include <cstdio>
#include <cstring>

#include "base/cpdefs.h"
#include "base/cpseams.h"
#include "base/cpvariable.h"
#include "base/vtmem.h"

// Wraps the interpreter's variable, word list and keyword calls so that deck sourcing need not
// touch their types directly. Queries read cp_getvar afresh on each call and keep no state here.
// Option text travels from inp_option_variables, which parses it, through inp_var_append, which
// chains the results, to inp_apply_options, which passes them to the simulator.
int inp_var_is_set(const char *name)
{
    int32_t set = 0;
    return cp_getvar(name, VAR_BOOL, &set, sizeof set) && set;
}

// Callers only walk this list; none of them frees it.
static Variable *sourcepath()
{
    Variable *first = nullptr;
    if (!cp_getvar("sourcepath", VAR_LIST, &first, sizeof first))
        return nullptr;
    return first;
}

int inp_sourcepath_count()
{
    int count = 0;
    for (Variable *v = sourcepath(); v; v = v->next)
        count++;
    return count;
}

// Index 0 is the first entry. Returns 0 past the end or for an unusable type, leaving the buffer
// untouched; longer text is cut to fit size.
int inp_sourcepath_entry(int index, char *buffer, int size)
{
    Variable *v = sourcepath();
    for (int i = 0; v && i < index; i++)
        v = v->next;
    if (!v || size <= 0)
        return 0;
    // An entry that was read as a number is turned back into text, so 2024 still works as a
    // directory name.
    switch (v->type) {
    case VAR_NUMBER:
        snprintf(buffer, (size_t)size, "%d", v->value.number);
        return 1;
    case VAR_REAL:
        snprintf(buffer, (size_t)size, "%g", v->value.real);
        return 1;
    case VAR_STRING: {
        char *bare = cp_dequote(v->value.string);
        if (!bare)
            return 0;
        cp_stripword(bare);
        snprintf(buffer, (size_t)size, "%s", bare);
        vtmem_free(&bare);
        return 1;
    }
    default:
        return 0;
    }
}

KeywordNode *inp_kw_swap(int keywordClass, KeywordNode *tree)
{
    return cp_kwswap(keywordClass, tree);
}

void inp_kw_add(int keywordClass, const char *word)
{
    if (word && word[0])
        cp_addkword(keywordClass, word);
}

WordList *inp_wl_append(WordList *list, const char *text)
{
    WordList *last = list;
    while (last && last->next)
        last = last->next;
    // With an empty list, last is null and the new node becomes the head, which is why callers
    // must keep the returned pointer.
    WordList *node = cp_wlinsert(last, dup_string(text));
    return list ? list : node;
}

void inp_wl_free(WordList *list)
{
    if (list)
        cp_wlfree(list);
}

Variable *inp_option_variables(const char *text)
{
    WordList *words = cp_readwords(text);
    Variable *variables = nullptr;
    if (words && words->word && words->word[0])
        variables = cp_setparse(words);
    inp_wl_free(words);
    return variables;
}

// Links the chains without copying, so more must not be freed separately afterwards.
Variable *inp_var_append(Variable *list, Variable *more)
{
    if (!list)
        return more;
    Variable *last = list;
    while (last->next)
        last = last->next;
    last->next = more;
    return list;
}

void inp_apply_options(SimCircuit *ckt, Variable *variables)
{
    (void)ckt;  // the options job is the current circuit's, which this one is
    if (!cp_seams.simOption)
        return;
    for (Variable *v = variables; v; v = v->next) {
        switch (v->type) {
        case VAR_BOOL:
            cp_seams.simOption(v->name, VAR_BOOL, nullptr);
            break;
        case VAR_NUMBER:
            // Numbers and reals go by address, whereas a string is passed as the character pointer
            // itself.
            cp_seams.simOption(v->name, VAR_NUMBER, &v->value.number);
            break;
        case VAR_REAL:
            cp_seams.simOption(v->name, VAR_REAL, &v->value.real);
            break;
        case VAR_STRING:
            cp_seams.simOption(v->name, VAR_STRING, v->value.string);
            break;
        default:
            break;  // lists are not handed on
        }
    }
}
