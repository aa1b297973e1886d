// Front-end variables: the Variable record, setting, reading, listing and substituting them,
// and the switches of the program that special variable names set.
#pragma once
#include <cstddef>
#include <cstdint>

struct WordList;

enum VarType : int {
    VAR_BOOL = 1,
    VAR_NUMBER = 2,
    VAR_REAL = 3,
    VAR_STRING = 4,
    VAR_LIST = 5,
};

// A variable, or an element of a list variable (elements have no names; their next links
// form the list). Option variables of a loaded circuit are reachable from code-model
// libraries, so the record keeps its layout.
struct Variable {
    uint8_t type;  // VarType
    char *name;    // owned
    union {
        int32_t boolean;  // always 1: a false boolean is not stored
        int32_t number;
        double real;
        char *string;     // owned
        Variable *list;   // owned element chain
    } value;
    Variable *next;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(offsetof(Variable, name) == 4 && offsetof(Variable, value) == 8 &&
                  offsetof(Variable, next) == 16 && sizeof(Variable) == 24,
              "Variable layout of the 32-bit program");
#endif

extern Variable *cp_variables;  // the global list, newest first

// value: int * (boolean, number), double * (real), the text itself (string, copied) or the
// element chain itself (list, taken over).
void cp_vset(const char *name, int type, const void *value);
// Reads a global variable in the type asked for into result, which holds size bytes; 1 when
// it wrote the result. A missing variable asked for as a boolean stores 0.
int cp_getvar(const char *name, int type, void *result, size_t size);
void cp_remvar(const char *name);
// setting 1 for set, 0 for unset. 1 record, 2 read-only, 3 handled and not recorded,
// 4 simulator option (a circuit is loaded), 5 simulator option (no circuit).
int cp_usrset(Variable *var, int setting);
void ft_setdebug(const char *debugClass);

WordList *cp_varwl(const Variable *var);
// Replaces $ references in every word; on a failed reference the list is freed and none
// is returned (the command is then not run).
WordList *cp_varsubst(WordList *list);
WordList *cp_varvalue(const char *text);
// The variables of the words of a "set" command, last assignment first; none after a message.
Variable *cp_setparse(WordList *words);
void cp_expandplot(WordList *node);
void cp_listvars();

void com_set(WordList *args);
void com_unset(WordList *args);
void com_shift(WordList *args);

// Frees one record with its name and value (a list's elements included).
void cp_freevar(Variable *var);
// Frees a chain of records linked by their next fields.
void cp_freevars(Variable *chain);
// Links the second chain after the last record of the first; the head of the whole.
Variable *cp_varappend(Variable *list, Variable *more);

// ---- switches set through variables ----
extern int32_t cp_noglob;         // "noglob": wildcard expansion off; on at start
extern int32_t cp_nonomatch;      // "nonomatch": a wildcard word that matches nothing stays
extern int32_t cp_noclobber;      // "noclobber": output redirection may not overwrite a file
extern int32_t cp_maxhistlength;  // "history": maximum history length, 1000 at start
extern int32_t cp_unixcom;        // "unixcom": unknown command words go to the system
extern int32_t ft_acctflag;       // "acct": accounting after a batch run
extern int32_t ft_listflag;       // "list": deck listing after a batch run
extern int32_t ft_nodeflag;       // "node": node table after a batch run
extern int32_t ft_optsflag;       // "opts": options summary after a batch run
extern int32_t ft_nopage;         // "nopage": no page breaks in listings and character plots
extern int32_t ft_strictnumparse; // "strictnumparse": no trailing characters after a number
extern int32_t ft_rawfileprec;    // "rawfileprec": digits of rawfile values, -1 default (15)
extern int g_degree_units;        // "units": angles in degrees
extern char *cp_program;          // "program": program name in messages; none: the simulator's
extern char *ft_rawfile;          // "rawfile" and "-r": the batch rawfile name, or none

const char *cp_programname();     // cp_program, or the simulator's name when it is not set

// Debug classes, each 0 or 1; "cpdebug" and "cshpar" are the interpreter trace switch.
struct DebugClasses {
    int32_t siminterface;
    int32_t cshpar;
    int32_t parser;
    int32_t eval;
    int32_t vecdb;
    int32_t graf;
    int32_t ginterface;
    int32_t control;
    int32_t async;
};
extern DebugClasses ft_debug;
