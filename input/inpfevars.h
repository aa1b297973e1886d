// The command interpreter's variables, word lists and keyword trees, as deck sourcing uses
// them. Private to input/: the one place that knows how the front end spells them.
#pragma once

struct WordList;
struct Variable;
struct KeywordNode;
struct SimCircuit;

int inp_var_is_set(const char *name);  // the boolean variable is set
int inp_sourcepath_count();
int inp_sourcepath_entry(int index, char *buffer, int size);

KeywordNode *inp_kw_swap(int keywordClass, KeywordNode *tree);
void inp_kw_add(int keywordClass, const char *word);

WordList *inp_wl_append(WordList *list, const char *text);  // a copy of the text at the end
void inp_wl_free(WordList *list);

// The variables a "set" command with the words of the text would make; none when the text
// has no words. The lexer's interactive switch is off meanwhile.
Variable *inp_option_variables(const char *text);
Variable *inp_var_append(Variable *list, Variable *more);
// Hands each variable but lists to the circuit's options job (if_option).
void inp_apply_options(SimCircuit *ckt, Variable *variables);
