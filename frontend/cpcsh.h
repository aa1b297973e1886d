// The interpreter's shell layer: history, command and vector aliases, word expansion
// (backquotes, braces, tildes, wildcards), the output writer with redirection, the small shell
// commands and the read-only variables. cp_install_csh fills the seams that reach them.
#pragma once
#include <cstdint>
#include <cstdio>

struct WordList;
struct Variable;

void cp_install_csh();

// ---- history ----
// Event words are copies owned by the history. A failed reference prints its message and
// leaves the line with its first word none.
WordList *cp_historyexpand(WordList *list);
WordList *cp_histevent(const char *text);
WordList *cp_histmodify(const char **cursor, WordList *words);
WordList *cp_histfindsub(const char *text);
WordList *cp_histfindprefix(const char *text);
WordList *cp_histnumber(int number);
void cp_histappend(int number, WordList *list);
void cp_histdroplast();
void cp_histtrim(int count);
void cp_histprint(int high, int low, int reversed);
char *cp_histsubstitute(const char *pattern, const char *word);  // a new word, or none
int cp_histchanged();   // the last expansion changed the line
int cp_histlength();
// The words of the newest event (none without one); the alias step points them at the
// command it expands and puts them back afterwards.
WordList *cp_histnewest();
void cp_histsetnewest(WordList *words);  // takes the words over
void com_history(WordList *args);

// ---- command aliases ----
WordList *cp_aliasexpand(WordList *list);
WordList *cp_aliasonce(WordList *command);
void cp_aliasdefine(const char *name, const WordList *words);
void cp_aliasremove(const char *word);
void cp_aliasfree(const char *name);
void cp_aliasprint(const char *name);
void cp_aliascmd(WordList *args);
void com_alias(WordList *args);
void com_unalias(WordList *args);

// ---- vector aliases ----
void ft_valiascmd(WordList *args);
void ft_valiaslist();
void ft_valiasshow(const char *name);
void ft_valiasdefine(const char *name, const char *value);
void ft_valiasremove(const char *name);
const char *ft_valiasvalue(const char *text);
const char *ft_valiasname(const char *text);
WordList *ft_valiassubst(WordList *list);
void ft_stripblanks(char *text);

// ---- word expansion ----
// Puts the words (at least one) in place of the node, which is freed; moves the head when the
// node was first. Returns the last word put in.
WordList *cp_wlreplace(WordList **head, WordList *node, WordList *words);
WordList *cp_expandwords(WordList *list);
WordList *cp_braces(const char *word);
WordList *cp_bracealts(const char *text);
WordList *cp_bracetail(const char *text);
char *cp_tildexpand(const char *word);
int cp_noglobchars(const char *word);
WordList *cp_globword(const char *word);
int cp_globmatch(const char *pattern, const char *text);
WordList *cp_backquote(WordList *list);

// ---- output writer and redirection ----
void cp_outinit();
void cp_outtext(const char *text);
void cp_outprintf(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void cp_outflush();
void cp_outputc(int c);
WordList *cp_redirectio(WordList *list);
void cp_restoreio();
int cp_fileexists(const char *name);
int cp_shellescape(WordList *list);
void com_shell(WordList *args);
void com_rehash(WordList *args);
void com_cd(WordList *args);
void com_strcmp(WordList *args);

// ---- read-only variables ----
Variable *cp_readonlyvar(const char *name);
Variable *cp_listreadonly(Variable **options);  // returns the read-only chain (new records)
