// The front end's entry (main), its start-up paths and temporary names, and the slots through
// which it reaches the commands of the other front-end modules.
#pragma once
#include <cstdio>
#include <string>

#include "base/ftpaths.h"

struct WordList;
struct SimulatorInterface;
struct LoadedCircuit;

// Reads the options and the deck into the current circuit; 0, or 1 after its message.
int ft_main(int argc, char **argv);
// Fills the seams of the other subsystems with this front end's routines and enters the
// command words into the completion tree. main calls it; tests call it on their own.
void ft_install_seams();

extern SimulatorInterface *ft_sim;  // set by main through SIMinit
extern int ft_main_entered;         // main has run once
extern int ft_rawrequested;         // "-r" was given (ft_rawfile holds the name)
// The files "-o" and "-e" opened as the program's output and error streams (empty: none).
extern std::string ft_output_file;
extern std::string ft_error_file;

// The standard copies that redirection puts back.
extern FILE *cp_std_in;
extern FILE *cp_std_out;
extern FILE *cp_std_err;

void ft_pushckt(LoadedCircuit *circuit);
void ft_setpaths();
void ft_mkpath(char **place, const char *directory, const char *name, const char *envName);
void ft_envlookup(char **place, const char *name);
int ft_inputhook(int request, void *reply);

// The program's own folder, set by the shell: the help database is looked for there after "helppath".
extern std::string ft_program_dir;
extern int ft_asciirawfile;

// Routines of commands and listings that other front-end modules build. An empty slot takes
// the plain path named beside it.
struct FtCommandSeams {
    void (*let)(WordList *args);              // com_let; empty: "name = expr" is not assigned
    void (*sourceFile)(const char *name);     // inp_source_file; empty: the script is not run
    void (*collectSaves)();                   // ft_collect_saves; empty: nothing saved by cards
    void (*collectPrints)();                  // ft_collect_prints; empty: nothing collected
    void (*cktcoms)(int flag);                // ft_cktcoms; empty: no batch listings
    WordList *(*parseNodelist)(const char *text);  // ft_parse_nodelist; empty: words kept
    WordList *(*redirectIO)(WordList *list);  // cp_redirectio; empty: no redirection
    void (*restoreIO)();                      // cp_restoreio; empty: streams left alone
    int (*shellEscape)(WordList *list);       // cp_shellescape; empty: never run
    WordList *(*backquote)(WordList *list);   // cp_backquote; empty: words unchanged
    WordList *(*expandWords)(WordList *list); // cp_expandwords; empty: words unchanged
    void (*quit)(WordList *args);             // com_quit; empty: nothing
    void (*rusageTick)();                     // ft_rusagetick; empty
    void (*checkJobs)();                      // ft_checkjobs; empty
    WordList *(*expandDevnames)(const char *pattern);  // ft_expanddevnames; empty: none
    int (*simctrlRunWord)(const char *word);  // SimCtrlRunWord; empty: no Simulation Control
};
extern FtCommandSeams ft_cmd_seams;
