// The vector and plot commands: let, unlet, cross, display, destroy, setplot, load and write,
// the component noise table and the number reader with scale letters.
#pragma once

struct WordList;
struct DataVector;
struct Plot;

void com_let(WordList *words);
void com_unlet(WordList *words);
void vec_from_list(WordList *words, const char *name);
void com_cross(WordList *words);
void com_display(WordList *words);
void vec_describe(DataVector *v);
void com_destroy(WordList *words);
void plot_kill(Plot *plot);
void com_setplot(WordList *words);
void com_load(WordList *words);
void com_write(WordList *words);
void ft_noise_table();
// 1 when the text is a number (with an optional scale letter and unit), 0 otherwise.
int ft_scaled_atof(const char *text, double *value);

// linearize, diff and compose.
void com_linearize(WordList *words);
void com_diff(WordList *words);
int diff_name_equal(const char *a, const char *b);
void com_compose(WordList *words);
