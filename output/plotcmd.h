// The plot, hardcopy and asciiplot commands, the character-cell plots they and the deck's .plot
// cards print, and the fourier command.
#pragma once

struct WordList;
struct DataVector;
struct Plot;

void com_plot(WordList *words);
void com_hardcopy(WordList *words);
void com_asciiplot(WordList *words);
// 1 when it drew, 0 on any failure. A device name "lpr" selects the character-cell plot.
int ft_plot_common(WordList *words, const char *hcopy, const char *device);
void vec_pad_to_length(DataVector *v, int length);
void vec_thin(DataVector *v, const double *compression, const double *indices);
// The plot options kept for "samep" back to their state at start. Used by tests.
void plot_reset_options();

// Character-cell plot of the chain of vectors against scale, on the paged output.
void ft_agraf(const double *xlims, const double *ylims, DataVector *scale, Plot *plot, DataVector *vectors,
              double xdelta, double ydelta, int xlog, int ylog, int nointerp);
int agraf_column(double value, const double *limits, int width, int start, int log);

void com_fourier(WordList *words);
int fourier_compute(int n, int nfreqs, double *thd, const double *times, const double *values, double fundamental,
                    double *freq, double *mag, double *phase, double *nmag, double *nphase);
// "%.*lg" with the "numdgt" digits (6 below 1), one fewer for a negative value; a new text.
char *fourier_number(double value);
