// What the reader and the variables need of front-end modules and subsystems that are built
// apart from them: history, aliases, the output writer, the read-only variables and plots, the
// current circuit and the simulator glue. Each module fills its slots when the program starts;
// an empty slot takes the plain path named beside it.
#pragma once
#include "base/errcode.h"

struct WordList;
struct Variable;

struct FrontEndSeams {
    // history (cp_parseline); empty slots: no history step, nothing recorded
    WordList *(*historyExpand)(WordList *line);      // cp_historyexpand
    int (*historyChanged)();                         // the last expansion changed the line
    void (*historyAppend)(int event, WordList *line);  // cp_histappend
    int (*historyLength)();                          // number of events held
    void (*historyDropLast)();                       // cp_histdroplast
    // command aliases (cp_parseline); empty: no alias step
    WordList *(*aliasExpand)(WordList *line);        // cp_aliasexpand

    // output writer of listings; empty: nothing to prepare, text goes to OutputStream as it is
    void (*outInit)();                               // cp_outinit
    void (*outText)(const char *text);               // cp_outtext

    // read-only variables; empty: there are none
    Variable *(*readonlyVar)(const char *name);      // cp_readonlyvar: a new record or none
    Variable *(*listReadonly)();                     // cp_listreadonly's read-only chain (new records)

    // current plot; empty: there is no current plot
    int (*plotSelect)(const char *typeName);         // plot_select
    int (*plotSetField)(int field, const char *text);  // 0 name, 1 title, 2 date; 0 without a plot
    int (*plotHasVar)(const char *name);             // the current plot has a variable of that name
    const char *(*plotTypeName)();                   // type name of the current plot, or none

    // current circuit and simulator glue; empty: no circuit, no simulator options
    Variable **(*circuitOptions)();                  // head of the current circuit's option list
    int (*simOption)(const char *name, int type, const void *value);  // if_option on the current circuit
    char *(*errorText)(ErrorCode code);              // if_errtext: a new text or none
};

extern FrontEndSeams cp_seams;
