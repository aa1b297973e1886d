// The few front-end services the output layer uses, behind one narrow seam so that the
// vector, plot and rawfile code does not depend on how the front end spells them.
#pragma once
#include <cstddef>
#include <cstdio>

struct WordList;
struct Variable;

// Variables: nonzero when set (boolean), or when it can be given in the asked type.
int out_var_bool(const char *name);
int out_var_int(const char *name, int *value);
int out_var_string(const char *name, char *buffer, size_t size);

// Vector aliases: the value of the alias of that name, or the name itself.
const char *out_valias(const char *name);
int out_is_valias(const char *name);
int out_debug(const char *debugClass);

// Keyword completion classes (8 plots, 14 vectors). Trees are opaque here.
void out_kw_add(int kwClass, const char *word);
void out_kw_remove(int kwClass, const char *word);
void *out_kw_swap(int kwClass, void *tree);
void out_kw_free(void *tree);

// Word lists as the rawfile reader keeps them.
WordList *out_wl_append_word(WordList *list, const char *word);  // returns the head
void out_wl_free(WordList *list);
const char *out_wl_word(const WordList *node);
WordList *out_wl_next(const WordList *node);
WordList *out_wl_reverse(WordList *list);

// "Option:" lines: the variables a "set" command with that text would make; none on error.
Variable *out_parse_set(const char *text);
Variable *out_var_append(Variable *list, Variable *more);
const Variable *out_var_next(const Variable *v);
void out_var_free(Variable *list);
// Writes one option as "Option: ..." into the file.
void out_var_write_option(FILE *file, const Variable *v);
// The first value of a variable list as a real; 0 when it has none.
int out_var_real(const Variable *v, double *value);
// A statistic's value: a real, an integer converted, a boolean as 1 or 0; 0 for other kinds.
int out_var_number(const Variable *v, double *value);
