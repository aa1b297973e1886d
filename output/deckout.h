// The deck's output cards: the vectors they name for the save list, the batch listing after a
// run, the rewriting of SPICE2 output names into vector expressions and the node-voltage table.
#pragma once
#include <string>

struct WordList;
struct CircuitNode;

// Routines of other parts that the batch output runs. An empty slot is skipped.
struct DeckOutHooks {
    void (*save)(WordList *words);       // com_save
    void (*listDeck)();                  // inp_list of the expanded deck and its option cards
    void (*rusage)(WordList *words);     // com_rusage
};
extern DeckOutHooks ft_deckout_hooks;

// 'a' while names are rewritten for AC-like (complex) data, 0 otherwise.
extern char ft_acmode;

void ft_collect_saves();
void ft_collect_prints();
void ft_cktcoms(int rawfile);
WordList *ft_parse_nodelist(const char *text);

// Rewrite each word in place; a word -v is dropped and the words after it stay as written.
// The list's head, which changes when the first word is dropped.
WordList *ft_rewrite_outnames(WordList *words);
WordList *ft_rewrite_outnames_in(WordList *words, char acmode);
void ft_acmode_from_plot();
std::string ft_outname_expr(const std::string &word);
std::string ft_outname_single(const std::string &word);
// Rewrites a .plot card's words; a trailing (lo,hi) becomes "xlimit lo hi". 0 after a bad limit.
int ft_plot_args(WordList *words);

int ft_select_plot(const char *typePrefix);
int ft_select_plot_named(const char *typePrefix, const char *plotName);

void ft_print_nodetable(const double *solution, CircuitNode *nodes, const char *title);

// The name with a blank after each '(' and before each ')'; the text lives until the next call.
const char *ft_spaced_name(const char *name);
// Takes the text between the first '(' and the last ')' out of text, puts the placeholder in its
// place, and returns it with every ',' replaced by ")-v(".
std::string ft_split_paren(std::string &text, const char *placeholder);

// Replaces the first occurrence of old by new; 1 when there was one.
int ft_replace_text(std::string &text, const char *oldText, const char *newText);
