// Routines that deck sourcing and the card parsers call in other parts of the program (the
// command interpreter, subcircuit and POLY rewriting, expression trees, the code-model layer).
// Their owners install them at start-up; each entry starts null and a null entry takes the
// plain path named beside it, which is what the deck reader's own tests run on.
#pragma once
#include <cstdio>

struct DeckCard;
struct SymbolTables;
struct SimCircuit;
struct LoadedCircuit;

struct InpFrontEnd {
    // command interpreter
    SimCircuit *(*buildCircuit)(DeckCard *deck, SymbolTables **tables);  // if_buildckt; null: not built
    void (*pushCircuit)(LoadedCircuit *circuit);  // ft_pushckt; null: linked at the head of ft_circuits
    void (*addCardKeywords)(const char *line);    // if_addcardkwords; null: nothing
    void (*runLine)(const char *line);            // cp_evloop; null: control lines are dropped
    int (*pushControl)();                         // cp_pushcontrol (1: too deep); null: nothing
    void (*popControl)();                         // cp_popcontrol; null: nothing
    DeckCard *(*takeOptionCards)(DeckCard *deck); // ft_getoptcards; null: option cards stay in the deck
    char *(*tildeExpand)(const char *word);       // cp_tildexpand; null: a copy of the word
    FILE **commandStreams[3];  // the interpreter's input, output and error streams; null: left alone

    // rest of the netlist input and the code-model layer
    void (*polyConvert)(DeckCard *cards);          // inp_poly_convert; null: cards unchanged
    DeckCard *(*subcktExpand)(DeckCard *cards);    // inp_subckt_expand; null: cards unchanged
    DeckCard *(*copyCards)(DeckCard *cards);       // inp_copy_cards_lending; null: no unexpanded copy
    void (*runCircuit)();                          // com_run after "edit"; null: not run
    void (*collectPrints)();                       // ft_collect_prints after "source"; null: nothing
    // parse_a_device; null: an A card is refused as an unknown device type
    void (*parseADevice)(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
};

extern InpFrontEnd inp_front;
