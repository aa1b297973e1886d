// The run commands and the debug list: starting, continuing and resetting runs of the current
// circuit, and the breakpoints, traces, incremental plots and saves that watch them.
#pragma once
#include <cstdint>
#include <cstdio>

#include "output/graf.h"

struct WordList;
struct Plot;

// ---- run commands ----
void ft_runsim(const char *name, WordList *words);
void ft_runraw(const char *file);
int ft_getrawfile(FILE **file, void *plot, int *binary, const char *plotName, const char *analysis);
void ft_freecurckt();

extern FILE *ft_rawfp;        // the rawfile of the "run" in progress, or none
extern int ft_rawbinary;      // it is written in binary form

void com_op(WordList *args);
void com_dc(WordList *args);
void com_ac(WordList *args);
void com_tf(WordList *args);
void com_tran(WordList *args);
void com_sens(WordList *args);
void com_disto(WordList *args);
void com_noise(WordList *args);
void com_pz(WordList *args);
void com_run(WordList *args);
void com_resume(WordList *args);
void com_reset(WordList *args);
void com_setcirc(WordList *args);

// ---- debug list (its records are output/graf.h's) ----
extern int32_t debugnumber;    // the next debug number
extern int32_t ft_bpstop;      // a stop entry ended the run
extern int32_t ft_steps_left;
extern int32_t ft_steps_total;

int ft_bpcheck(Plot *plot, int count);
int ft_getsaves(char ***names);
int ft_issaved(const char *name);
void ft_adddebug(WordList *words, int what);
WordList *ft_devparmnames(const char *pattern, const char *parameter);
void printcond(const DebugRecord *record, FILE *stream);
int satisfied(const DebugRecord *condition, Plot *plot);

void com_stop(WordList *args);
void com_trace(WordList *args);
void com_iplot(WordList *args);
void com_save(WordList *args);
void com_step(WordList *args);
void com_sttus(WordList *args);
void com_delete(WordList *args);
