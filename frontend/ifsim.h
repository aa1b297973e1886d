// The front end's glue to the simulator interface: running circuits, options, device and model
// parameters by name, statistics, and completion words from deck lines.
#pragma once
#include <cstdio>

#include "base/errcode.h"
#include "kernel/devdefs.h"

// Declared by name only, which is enough for the pointers passed below; code that reads their
// members needs the full definitions.
struct DeckCard;
struct SymbolTables;
struct SimCircuit;
struct WordList;
struct Variable;
struct LoadedCircuit;
struct AnalysisJob;

// 0 finished, 1 interrupted (can be resumed), 2 aborted or failed.
int if_run(SimCircuit *ckt, const char *word, WordList *words, SymbolTables *tables);
// The type argument is one of the VAR_ codes and has to match what value really points at.
int if_option(SimCircuit *ckt, const char *name, int type, const void *value);
void if_dumpckt(SimCircuit *ckt, FILE *stream);
void if_destroyckt(SimCircuit *ckt, SymbolTables *tables);
char *if_errtext(ErrorCode code);
// The returned chain belongs to the caller; null means nothing was found or readable.
Variable *if_devparmvars(SimCircuit *ckt, char **name, const char *param, int index);
int if_setparam(SimCircuit *ckt, char **name, const char *param, Variable *value, int modelFlag);
Variable *parmtovar(const ParmValue *value, const ParmRow *row);
const ParmRow *if_findparm(const DeviceType *type, const char *name, int modelFlag);
// The result points at storage shared between calls: use it before the next call and do not free
// it.
ParmValue *if_getparam(SimCircuit *ckt, int type, Instance *inst, Model *model, const ParmRow *row,
                       int index);
ErrorCode if_assignparam(SimCircuit *ckt, int type, Instance *inst, Model *model,
                         const ParmRow *row, const Variable *value);
int if_finddevmod(SimCircuit *ckt, char *name, Instance **inst, Model **model);
void if_splitdevparm(char **name, char **param);
void if_addcardkwords(const char *line);
ErrorCode if_askanalparm(SimCircuit *ckt, int type, AnalysisJob *job, const char *keyword,
                         ParmValue *value);
// Returns 1 for success, unlike the calls here that return 0 or an error code. Each of the three
// pointers may be null.
int if_gettranparams(LoadedCircuit *circuit, double *tstart, double *tstop, double *tstep);
Variable *if_getstat(SimCircuit *ckt, const char *name);
