// The front end's entry (main), its start-up paths and temporary names, and the slot through
// which its run command reaches the shell above it.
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

// What the run commands ask of the shell above. An empty slot takes the plain path named beside it.
struct FtCommandSeams {
    int (*simctrlRunWord)(const char *word);  // SimCtrlRunWord; empty: no Simulation Control
};
extern FtCommandSeams ft_cmd_seams;
