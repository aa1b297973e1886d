// The front end's record of a loaded circuit, the circuit list, and deck sourcing, which reads a
// deck and makes it a loaded circuit.
#pragma once
#include <cstdint>
#include <cstdio>

struct DeckCard;
struct SymbolTables;
struct SimCircuit;
struct Task;
struct AnalysisJob;
struct Variable;
struct WordList;
struct KeywordNode;

struct LoadedCircuit {
    char *name;                   // the deck's title
    SimCircuit *ckt;              // null when the deck was not parsed
    SymbolTables *symbols;
    DeckCard *deck;               // expanded deck, title card first
    DeckCard *origDeck;           // the deck as first read; the deck itself when no copy exists
    DeckCard *optionCards;        // the cards beginning with ".opt", taken out of the deck
    Variable *optionVars;         // settings parsed from the option cards
    int32_t inProgress;           // an analysis of this circuit is running
    int32_t runOnce;              // set after a run
    WordList *commands;           // the deck's output cards, in deck order
    LoadedCircuit *next;
    KeywordNode *nodeKeywords;    // completion class 7 while another circuit is current
    KeywordNode *deviceKeywords;  // completion class 5 likewise
    char *fileName;               // null when the deck came from a temporary file
    Task *defaultTask;            // the deck's own analyses
    Task *specialTask;            // made by a single analysis command
    Task *currentTask;            // one of the two
    AnalysisJob *defaultOptions;
    AnalysisJob *specialOptions;
    AnalysisJob *currentOptions;
    int32_t keywordsPending;      // the deck's names are not in the keyword trees yet
};

extern LoadedCircuit *ft_circuits;  // newest first
extern LoadedCircuit *ft_curckt;    // null without a circuit

// Reads and processes a whole stream (a deck, or a command script when the flag is set) and
// closes it. The file name is kept in the circuit.
void inp_source_deck(FILE *stream, int commandFile, const char *fileName);

// The simulator circuit of an expanded deck (title card first) with its default task and
// options, the names in new symbol tables given back through the last argument; the current
// loaded circuit takes the tables and the tasks. Null, with the fault reported, when it fails.
SimCircuit *if_buildckt(DeckCard *deck, SymbolTables **tables);

// Builds the circuit of an expanded deck; a nonzero reuse flag rebuilds into the current circuit.
void inp_load_circuit(DeckCard *deck, const char *title, WordList *outputCards, int reuse,
                      DeckCard *optionCards, const char *fileName);

// The device and node names of the current circuit's deck into completion classes 5 and 7,
// when they are not there yet: they are entered only when something asks for those trees.
void inp_enter_card_keywords();

// Lists every card error as "Error on line %d : %s\n%s\n"; the number of cards listed.
int inp_list_card_errors(DeckCard *deck);
