// Records and routines of the netlist input: deck cards, symbol tables, the model list of a
// parse, and the card parsers that build a simulator circuit from a deck.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/errcode.h"
#include "base/ftnumber.h"
#include "kernel/devdefs.h"

struct Task;
struct AnalysisJob;
struct DeckModel;

// One card (logical line) of a deck. Cards, texts and error texts belong to the chain.
struct DeckCard {
    int32_t lineNumber;     // physical line the card starts on, counted over non-empty lines
    int32_t textBorrowed;   // the text belongs to the unexpanded copy of the deck: never freed here
    char *text;             // without its line end
    char *errorText;        // messages joined with '\n'; null while the card is sound
    DeckCard *next;
    DeckCard *sourceLines;  // joined card: the physical lines it was made of; null otherwise
};

struct NameEntry {
    char *name;
    NameEntry *next;
};

struct TermEntry {
    char *name;
    CircuitNode *node;
    TermEntry *next;
};

constexpr int INP_DEFAULT_MODELS = 25;  // letters A..X, then Z in the last slot

// The name and terminal tables of one parse, and the default model of each device letter.
struct SymbolTables {
    NameEntry **names;
    TermEntry **terms;
    int32_t nameBucketCount;
    int32_t termBucketCount;
    Model *defaultModels[INP_DEFAULT_MODELS];
    int32_t nameCount;  // entries, so that a table outgrowing its buckets is spread over more
    int32_t termCount;
};

// One .model card of the deck, found by pass 1; the simulator model is made on first use.
struct DeckModel {
    char *name;          // interned
    int32_t deviceType;  // index in DEVices, -1 when the type word names no registered type
    DeckModel *next;
    int32_t parsed;
    DeckCard *card;
    Model *model;
};

// ---- deck reading ----
FILE *inp_open_on_path(const char *name, const char *mode);
char *inp_read_line(FILE *stream);
void inp_read_deck(FILE *stream, DeckCard **first);
void inp_fold_case(char *text);
void inp_free_cards(DeckCard **first);  // frees a chain with its texts and source lines
void inp_set_card_text(DeckCard *card, char *text);  // takes an owned text, drops the old one

// ---- symbol tables ----
SymbolTables *inp_new_tables(int cardCount);
void inp_free_tables(SymbolTables *tables);
// The same with every name string of the tables: for a parse whose simulator circuit is gone.
void inp_free_tables_and_names(SymbolTables *tables);
int inp_hash(const char *name, int bucketCount);
char *inp_find_name(const char *name, SymbolTables *tables);  // the stored string; none when absent
ErrorCode inp_insert_name(char **name, SymbolTables *tables);
char *inp_intern_name(const char *text);
ErrorCode inp_insert_term(SimCircuit *ckt, char **name, SymbolTables *tables, CircuitNode **node);
ErrorCode inp_insert_ground(SimCircuit *ckt, char **name, SymbolTables *tables, CircuitNode **node);
ErrorCode inp_insert_node(SimCircuit *ckt, char **name, SymbolTables *tables, CircuitNode **node);
int inp_remove_name(char *name, SymbolTables *tables);
int inp_remove_term(char *name, SymbolTables *tables);

// ---- tokens, values and error texts ----
// 1: a number; 0, cursor unchanged: none; 2: a number that overflowed, noted as below, read as 0.
int inp_read_number_token(char **cursor, double *value);
// A number at `at` that cannot be used ("number" overflowed, "integer" out of range) is noted;
// the card loop takes the note as the card's error text (null: none).
void inp_note_number_fault(const char *at, const char *kind);
char *inp_take_number_fault(const char *cardText);
int inp_number_fault_noted();
// The text for a value inp_get_value refused: none when that was a noted number.
char *inp_value_error();
ParmValue *inp_get_value(SimCircuit *ckt, char **cursor, uint32_t type, SymbolTables *tables);
char *inp_error_text(ErrorCode code);
char *inp_join_errors(char *first, char *second);
char *inp_copy_text(const char *text);
void inp_card_error(DeckCard *card, char *text);  // joins an owned message onto the card
// Comments a card out with an owned message, before the circuit is built: a comment card's
// error survives to the listing of card errors, and the deck is not run.
void inp_refuse_card(DeckCard *card, char *text);
ErrorCode inp_set_analysis_param(SimCircuit *ckt, int analysisType, AnalysisJob *job,
                                 const char *keyword, ParmValue *value);
void inp_copy_task(const Task *source, Task *destination);

// ---- pass 1: models ----
extern DeckModel *inp_models;
void inp_parse_models(SimCircuit *ckt, DeckCard *deck, SymbolTables *tables);
char *classify_model_card(SimCircuit *ckt, DeckCard *card, SymbolTables *tables);
ErrorCode inp_add_model(char *name, int deviceType, DeckCard *card);
char *inp_get_model(SimCircuit *ckt, char *modelName, DeckModel **entry, SymbolTables *tables);
int inp_is_model_name(const char *word);
int inp_find_device_type(const char *name);
char *inp_get_level(const char *text, int *level);
void inp_free_models();

// ---- pass 2: cards ----
void inp_parse_cards(SimCircuit *ckt, DeckCard *deck, SymbolTables *tables, Task *task);

char *inp_parse_params(char **cursor, SimCircuit *ckt, int deviceType, Instance *inst,
                       double *leading, int *leadingGiven, SymbolTables *tables);
ErrorCode inp_set_inst_param(const char *keyword, ParmValue *value, SimCircuit *ckt,
                             int deviceType, Instance *inst);
ErrorCode inp_ask_inst_param(const char *keyword, ParmValue *value, SimCircuit *ckt,
                             int *deviceType, char *instName, Instance **inst, void *simIface,
                             ParmValue *select);

void parse_b_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_c_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_d_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_e_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_f_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_g_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_h_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_i_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_j_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_k_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_l_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_m_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_o_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_q_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card, CircuitNode *ground);
void parse_r_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_s_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_t_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_u_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_v_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_w_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);
void parse_z_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);

// ---- dot cards ----
int parse_dot_card(SimCircuit *ckt, SymbolTables *tables, DeckCard *card, Task *task,
                   CircuitNode *ground);
void inp_parse_options(SimCircuit *ckt, AnalysisJob *optionsJob, DeckCard *card,
                       SymbolTables *tables);
void inp_keep_analysis_card(const char *text);
int inp_remove_by_value(SimCircuit *ckt, Task *task, int analysisIndex, int mode);
