// The front end's circuit builder for the deck-sourcing tests, as the command interpreter has
// it: a circuit with its default task and options, then the models and cards of the deck.
#pragma once
#include "base/vtmem.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "kernel/cktdefs.h"
#include "kernel/simiface.h"

namespace inptest {

inline SimCircuit *build_circuit(DeckCard *deck, SymbolTables **tablesOut)
{
    int count = 0;
    for (DeckCard *card = deck; card; card = card->next)
        count++;
    SymbolTables *tables = inp_new_tables(count);
    *tablesOut = tables;
    ft_curckt->symbols = tables;
    SimCircuit *ckt = nullptr;
    if (ckt_simulator.CKTinit(&ckt) != OK)
        return nullptr;
    char *name = dup_string("default");
    inp_insert_name(&name, tables);
    ckt_simulator.newTask(ckt, &ft_curckt->defaultTask, name);
    char *options = dup_string("options");
    inp_insert_name(&options, tables);
    ckt_simulator.createAnalysis(ckt, AN_OPTIONS, options, &ft_curckt->defaultOptions, ft_curckt->defaultTask);
    ft_curckt->currentOptions = ft_curckt->defaultOptions;
    ft_curckt->currentTask = ft_curckt->defaultTask;
    inp_parse_models(ckt, deck->next, tables);
    inp_parse_cards(ckt, deck->next, tables, ft_curckt->defaultTask);
    inp_free_models();
    return ckt;
}

}  // namespace inptest
