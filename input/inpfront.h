// Routines of the command interpreter and the output layer that deck sourcing calls. Their
// owners install them at start-up; each entry starts null and a null entry takes the plain path
// named beside it, so a deck can be read and built without those floors.
#pragma once
#include <cstdio>

struct DeckCard;
struct LoadedCircuit;

struct InpFrontEnd {
    // command interpreter
    void (*pushCircuit)(LoadedCircuit *circuit);  // ft_pushckt; null: linked at the head of ft_circuits
    void (*addCardKeywords)(const char *line);    // if_addcardkwords; null: nothing
    void (*runLine)(const char *line);            // cp_evloop; null: control lines are dropped
    int (*pushControl)();                         // cp_pushcontrol (1: too deep); null: nothing
    void (*popControl)();                         // cp_popcontrol; null: nothing
    DeckCard *(*takeOptionCards)(DeckCard *deck); // ft_getoptcards; null: option cards stay in the deck
    char *(*tildeExpand)(const char *word);       // cp_tildexpand; null: a copy of the word
    FILE **commandStreams[3];  // the interpreter's input, output and error streams; null: left alone
    void (*runCircuit)();                         // com_run after "edit"; null: not run

    // output layer
    void (*collectPrints)();                      // ft_collect_prints after "source"; null: nothing
};

extern InpFrontEnd inp_front;
