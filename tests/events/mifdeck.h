// Builds a deck's circuit with the real simulator, without running or listing it, and gives the
// error text of one card: the card errors of A cards and code-model .model cards.
#pragma once
#include <cstdio>
#include <string>

#include "events/cmdllitf.h"
#include "events/mifdefs.h"
#include "input/inpdefs.h"
#include "kernel/simiface.h"
#include "tests/input/inpfake.h"

// The error text of the first card whose text begins so; "<none>" when it has none.
inline std::string mif_card_error(const std::string &text, const char *start)
{
    FILE *file = std::tmpfile();
    std::fputs(text.c_str(), file);
    std::rewind(file);
    DeckCard *deck = nullptr;
    inp_read_deck(file, &deck);
    std::fclose(file);
    SymbolTables *tables = inp_new_tables(32);
    SimCircuit *ckt = nullptr;
    ckt_simulator.CKTinit(&ckt);
    inp_parse_models(ckt, deck->next, tables);
    inp_parse_cards(ckt, deck->next, tables, nullptr);
    inp_free_models();
    std::string error = "<no card>";
    for (DeckCard *card = deck; card; card = card->next)
        if (std::string(card->text).rfind(start, 0) == 0) {
            error = card->errorText ? card->errorText : "<none>";
            break;
        }
    ckt_simulator.deleteCircuit(ckt);
    inpfake::Circuit::free_names_of(tables);  // the names belong to whoever interned them
    inp_free_cards(&deck);
    return error;
}

// Puts the program's generic routines into the slots of a test code-model type, as the loader does.
inline void mif_fill_slots(DeviceType &t) { cmdllitf_set_slots(&t); }
