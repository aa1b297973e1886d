// Commands of the interpreter that are not part of its shell layer: device listings and alter,
// user-defined functions, resource usage and the small commands, and help.
#pragma once
#include <cstdio>

#include "output/ftparse.h"

struct WordList;
struct ParseNode;
struct SimCircuit;
struct Instance;
struct Model;

// ---- show, showmod, alter ----
// Walks the circuit's device types, models and instances for the listings.
struct DeviceIterator {
    SimCircuit *circuit;
    WordList *names;  // selecting words; none selects by the flags
    int flags;        // 0x4 models walked, 0x8 instances walked, 0x20 listed types, 0x40 all types
    int type;         // -1 before the first
    Instance *instance;
    Model *model;
};

void com_show(WordList *args);
void com_showmod(WordList *args);
void com_alter(WordList *args);
void ft_showdevices(WordList *args, int models);
DeviceIterator *devgen_start(SimCircuit *circuit, WordList *names, int flags, int models);
void devgen_next(DeviceIterator **iterator);
void devgen_skip(DeviceIterator **iterator, int n);
WordList *ft_expanddevnames(const char *pattern);
void cp_wlunlink(WordList **head, WordList *node);

// ---- resource usage and the small commands ----
void com_rusage(WordList *args);
void com_quit(WordList *args);
void com_bug(WordList *args);
void com_version(WordList *args);
// The version check of a loaded rawfile: com_version on the words split at white space only.
void ft_rawfile_version(const char *words);
void com_where(WordList *args);
void com_aspice(WordList *args);
void com_jobs(WordList *args);
void com_rspice(WordList *args);
void com_state(WordList *args);
void com_dump(WordList *args);
void ft_printrusage(const char *item);
int ft_memreport();
void ft_printdone();
void ft_rusagetick();
void ft_checkjobs();
void ft_quitwarnings();

// ---- help ----
void com_oldhelp(WordList *args);
void com_newhelp(WordList *args);
void com_help(WordList *args);
// Writes the help database (index and topic file) of the command table into the folder; 0 when written.
int ft_helpwrite(const char *directory);
// Shows the help topics of the subjects (or "main") from the database in the directory.
void ft_helpbrowser(const char *directory, WordList *subjects);
