// Subcircuit expansion and POLY source rewriting: the textual rewrites of a deck before it is built.
#pragma once

struct DeckCard;

// ---- subcircuits ----
struct SubcktDef {
    char *name;
    char *formals;     // the rest of the definition card after the name
    int formalCount;
    DeckCard *body;
    SubcktDef *next;   // most recently found first
};

DeckCard *inp_subckt_expand(DeckCard *cards);
DeckCard *inp_subckt_pass(DeckCard *cards);
DeckCard *inp_copy_cards(DeckCard *cards);
// The same taking over the texts: the chain's cards keep reading them as borrowed (so a deck and
// its unexpanded copy hold each line once); the copy must outlive the chain's reading of them.
DeckCard *inp_copy_cards_lending(DeckCard *cards);
int inp_subckt_bind_formals(const char *formals, const char *actuals, const char *subcktName);
int inp_card_node_count(const char *text);
int inp_letter_node_count(char letter);
int inp_card_dev_refs(const char *text);

// ---- POLY sources ----
void inp_poly_convert(DeckCard *cards);
void inp_poly_e(DeckCard *card);
void inp_poly_f(DeckCard *card);
void inp_poly_g(DeckCard *card);
void inp_poly_h(DeckCard *card);
// Either the new B card text, or null when the card stays as it is (a POLY(1) prefix may have
// been blanked out in place).
char *inp_poly_parse_v(char *text, const char *output);
char *inp_poly_parse_i(char *text, const char *output);
char *inp_poly_make_bsource(const char *name, const char *node1, const char *node2, const char *output,
                            int dimension, char **controls, char **coefficients, int coefficientCount);
void inp_poly_next_term(int *exponents, int dimension);
