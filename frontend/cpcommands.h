// The command table, the dispatcher that runs one statement through it, and the command loop
// with its control blocks: what every source of command lines goes through.
#pragma once
#include <cstdint>

struct WordList;

struct CommandEntry {
    const char *name;                 // none ends the table
    void (*handler)(WordList *args);  // none for the control keywords
    int32_t stringArgs;               // 0 in every row
    int32_t circuit;                  // works on a simulator circuit
    int32_t major;                    // shown by the short help listing
    int32_t argClasses[4];            // completion-class masks of argument positions 1 to 4
    int32_t envMask;                  // help level
    int32_t minArgs;
    int32_t maxArgs;                  // 1000: unlimited
    void (*argRoutine)(WordList *args, const CommandEntry *row);  // too few arguments
    const char *usage;                // '!' first: kept out of the Script Atoms menus
    const char *example;              // lines separated by "\r\n"
    const char *description;
    int32_t group;                    // Script Atoms category
};

constexpr int32_t CP_UNLIMITED = 1000;

// Help levels of a row (envMask). "newhelp" at user level n (1, 2 or 4) lists the rows below
// n * CP_HELP_INTERMEDIATE; a row with plot-state bits is listed only in one of those states.
constexpr int32_t CP_HELP_BEGINNER = 0x1000;
constexpr int32_t CP_HELP_INTERMEDIATE = 0x2000;
constexpr int32_t CP_HELP_ADVANCED = 0x4000;
constexpr int32_t CP_HELP_PLOT_STATES = 0xfff;
constexpr int32_t CP_HELP_WITH_PLOTS = 0x1;     // plots besides the constants exist
constexpr int32_t CP_HELP_WITHOUT_PLOTS = 0x2;  // none do

extern CommandEntry *cp_commands;

// The sibling programs' commands ("setquery", "errorstop", "sendplot", "switch") and the sending
// of what setquery collected at the end of a script: the shell fills them in at start; until
// then the commands do nothing.
struct SiblingCommands {
    void (*setQuery)(WordList *words);
    void (*errorStop)(WordList *words);
    void (*sendPlot)(WordList *words);
    void (*switchTo)(WordList *words);
    void (*querySend)();
};
extern SiblingCommands sibling_commands;

// ---- dispatch ----
void docommand(WordList *list);  // consumes the list
WordList *getcommand(const char *text);
void cp_debugwords(const WordList *list, const char *title);
void ft_cmdhousekeep();
int ft_tryscript(const char *word, WordList *args);
void ft_eofquit();
const CommandEntry *cp_findcommand(const char *name);

void askargs_print(WordList *args, const CommandEntry *row);
void askargs_plot(WordList *args, const CommandEntry *row);
void askargs_set(WordList *args, const CommandEntry *row);
void askargs_let(WordList *args, const CommandEntry *row);
void askargs_load(WordList *args, const CommandEntry *row);
void askargs_display(WordList *args, const CommandEntry *row);
int askargs_count(const WordList *args);
void askargs_common(const char *text, WordList *args, const CommandEntry *row);
void askargs_prompt(const char *text);

// ---- command loop and control blocks ----
enum ControlType : int32_t {
    CO_UNFILLED = 0,
    CO_STATEMENT = 1,
    CO_WHILE = 2,
    CO_DOWHILE = 3,
    CO_IF = 4,
    CO_FOREACH = 5,
    CO_BREAK = 6,
    CO_CONTINUE = 7,
    CO_LABEL = 8,
    CO_GOTO = 9,
    CO_REPEAT = 10,
};

struct ControlBlock {
    int32_t type;
    WordList *condition;
    char *variable;
    int32_t count;
    WordList *text;
    ControlBlock *parent;
    ControlBlock *children;
    ControlBlock *elseChain;
    ControlBlock *next;
    ControlBlock *previous;
};

constexpr int CP_CONTROL_LEVELS = 256;
// Levels (sourced files, read rawfiles) one command may open in all, nested or one after another.
constexpr int CP_LEVELS_PER_COMMAND = 10000;

int cp_evloop(const char *text);
// cp_evloop on a line the user typed (at the console or in the Command window): it is read as
// console input, so it becomes a history event and the event number counts it.
int cp_evloop_typed(const char *line);
int cp_istrue(const WordList *condition);
ControlBlock *cp_findlabel(const char *name, ControlBlock *chain);
// 0, or 1 at the deepest level or past the levels of one command, after its message (once a
// command): the level is kept, nothing may nest, and the run fails.
int cp_pushcontrol();
void cp_popcontrol();
void cp_resetcontrol();
void com_cdump(WordList *args);
void cp_dumpblock(const ControlBlock *block);
int cp_controllevel();

// ---- echo, the one small shell command the loop's scripts need now ----
void com_echo(WordList *args);
