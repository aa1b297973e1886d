// The output layer's seam to the front end's variables, word lists, keyword trees and aliases.
#include "output/outfe.h"

#include <cstring>

#include "base/cpdefs.h"
#include "base/cpseams.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/outhooks.h"
#include "output/vecdefs.h"

// Passes the output layer's requests on to the front end's variables, keywords, word lists and
// aliases, mostly adding null checks and fixed results for the empty case. out_install_seams works
// the other way: it fills cp_seams with routines through which the front end reaches the current
// plot. Lists handed out here belong to the caller, who frees them with out_wl_free or
// out_var_free.
int out_var_bool(const char *name)
{
    int value = 0;
    return cp_getvar(name, VAR_BOOL, &value, sizeof value) && value;
}

int out_var_int(const char *name, int *value)
{
    int32_t v = 0;
    // *value is written only on success, so a default set by the caller survives an unset
    // variable.
    if (!cp_getvar(name, VAR_NUMBER, &v, sizeof v))
        return 0;
    *value = v;
    return 1;
}

int out_var_string(const char *name, char *buffer, size_t size)
{
    return cp_getvar(name, VAR_STRING, buffer, size);
}

const char *out_valias(const char *name)
{
    if (!name || !g_output_hooks.valiasValue)
        return name;
    const char *value = g_output_hooks.valiasValue(name);
    return value ? value : name;
}

// Compares pointers, not text: out_valias returns the very same pointer when there is no alias.
int out_is_valias(const char *name) { return name && out_valias(name) != name; }

int out_debug(const char *debugClass)
{
    if (std::strcmp(debugClass, "vecdb") == 0)
        return ft_debug.vecdb;
    if (std::strcmp(debugClass, "graf") == 0)
        return ft_debug.graf;
    return 0;
}

void out_kw_add(int kwClass, const char *word) { cp_addkword(kwClass, word); }
void out_kw_remove(int kwClass, const char *word) { cp_remkword(kwClass, word); }
void *out_kw_swap(int kwClass, void *tree) { return cp_kwswap(kwClass, static_cast<KeywordNode *>(tree)); }

void out_kw_free(void *tree)
{
    if (tree)
        cp_kwfree(static_cast<KeywordNode *>(tree));
}

WordList *out_wl_append_word(WordList *list, const char *word)
{
    WordList *last = list;
    while (last && last->next)
        last = last->next;
    // For an empty list last is null and the new node becomes the head. The word is duplicated, so
    // the caller keeps its own.
    WordList *node = cp_wlinsert(last, dup_string(word));
    return list ? list : node;
}

void out_wl_free(WordList *list)
{
    if (list)
        cp_wlfree(list);
}

const char *out_wl_word(const WordList *node) { return node && node->word ? node->word : ""; }
WordList *out_wl_next(const WordList *node) { return node ? node->next : nullptr; }
WordList *out_wl_reverse(WordList *list) { return list ? cp_wlreverse(list) : nullptr; }

Variable *out_parse_set(const char *text)
{
    WordList *words = cp_readwords(text);
    // The words serve only the parsing and are freed before the return.
    Variable *vars = words ? cp_setparse(words) : nullptr;
    if (words)
        cp_wlfree(words);
    return vars;
}

Variable *out_var_append(Variable *list, Variable *more)
{
    if (!list)
        return more;
    Variable *last = list;
    while (last->next)
        last = last->next;
    // The second list is linked in, not copied, so it must not be freed separately afterwards.
    last->next = more;
    return list;
}

const Variable *out_var_next(const Variable *v) { return v ? v->next : nullptr; }

void out_var_free(Variable *list)
{
    if (list)
        cp_freevars(list);
}

static void write_words(FILE *file, const Variable *v)
{
    WordList *words = cp_varwl(v);
    for (WordList *w = words; w; w = w->next) {
        // Clears the CP_QUOTE bit in each character so that the file gets plain text.
        for (const char *c = w->word; c && *c; c++)
            std::fputc(*c & ~CP_QUOTE, file);
        if (w->next)
            std::fputc(' ', file);
    }
    if (words)
        cp_wlfree(words);
}

void out_var_write_option(FILE *file, const Variable *v)
{
    if (v->type == VAR_BOOL) {
        std::fprintf(file, "Option: %s\n", v->name);
        return;
    }
    std::fprintf(file, "Option: %s = ", v->name);
    // A list is written in parentheses, as in "Option: x = ( a b )".
    if (v->type == VAR_LIST) {
        std::fputs("( ", file);
        write_words(file, v);
        std::fputs(" )", file);
    } else {
        write_words(file, v);
    }
    std::fputc('\n', file);
}

int out_var_real(const Variable *v, double *value) { return out_var_number(v, value); }

int out_var_number(const Variable *v, double *value)
{
    if (!v)
        return 0;
    switch (v->type) {
    case VAR_REAL:
        *value = v->value.real;
        return 1;
    case VAR_NUMBER:
        *value = double(v->value.number);
        return 1;
    case VAR_BOOL:
        *value = v->value.boolean ? 1.0 : 0.0;
        return 1;
    // Other kinds return 0 and leave *value untouched.
    default:
        return 0;
    }
}

// ---- the plot slots of the front end's seam table ----

static int seam_plot_select(const char *typeName)
{
    plot_select(typeName);
    return 1;
}

static int seam_plot_set_field(int field, const char *text)
{
    // The constant plot is refused, so its name, title and date cannot be changed from here.
    if (!plot_cur || plot_cur == &constantplot || !text)
        return 0;
    // Field 0 is the name, 1 the title and any other number the date. The old text is freed before
    // the copy is made, so text must not be that same string.
    char **slot = field == 0 ? &plot_cur->name : field == 1 ? &plot_cur->title : &plot_cur->date;
    vtmem_free(slot);
    *slot = dup_string(text);
    return 1;
}

static int seam_plot_has_var(const char *name)
{
    if (!plot_cur || !name)
        return 0;
    // Looks only at the current plot's own options, and the case of the name matters.
    for (const Variable *v = plot_cur->options; v; v = v->next)
        if (v->name && std::strcmp(v->name, name) == 0)
            return 1;
    return 0;
}

static const char *seam_plot_type_name() { return plot_cur ? plot_cur->typeName : nullptr; }

void out_install_seams()
{
    cp_seams.plotSelect = seam_plot_select;
    cp_seams.plotSetField = seam_plot_set_field;
    cp_seams.plotHasVar = seam_plot_has_var;
    cp_seams.plotTypeName = seam_plot_type_name;
}
