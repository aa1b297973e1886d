// A-device cards: the card parser of code-model instances, its tokens, and the code-model
// .model cards with their value syntax.
#pragma once
#include <cstdint>

#include "events/mifdefs.h"
#include "input/inpdefs.h"

// Token kinds of MIFclassify_token.
enum : int {
    MIF_TOK_LBRACKET = 0,
    MIF_TOK_RBRACKET = 1,
    MIF_TOK_LCOMPLEX = 2,
    MIF_TOK_RCOMPLEX = 3,
    MIF_TOK_PERCENT = 4,
    MIF_TOK_TILDE = 5,
    MIF_TOK_STRING = 6,
    MIF_TOK_NULL = 7,
    MIF_TOK_END = 8,
};

void parse_a_device(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);

// A newly allocated token, the cursor moved past it; null at the end of the text.
char *MIFnext_token(char **cursor);
char *MIFclassify_token(char **cursor, int *kind);

// Null on success with the deck's entry, or an allocated error text.
char *MIFget_model(SimCircuit *ckt, char *name, DeckModel **entry, SymbolTables *tables);
// One static value, valid until the next call; null with a static error text.
ParmValue *MIFgetValue(SimCircuit *ckt, char **cursor, uint32_t type, SymbolTables *tables, const char **error);
int32_t MIFget_boolean(const char *token, const char **error);
int32_t MIFget_integer(const char *token, const char **error);
double MIFget_real(const char *token, const char **error);
char *MIFget_string(char *token, const char **error);
void MIFget_complex(ParmComplex *result, const char *token, int kind, char **cursor, const char **error);
