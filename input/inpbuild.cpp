// The circuit of an expanded deck: a simulator circuit with its default task and options, then
// the deck's models and cards, then the event layer's set-up.
#include <cstring>

#include "base/cpdefs.h"
#include "base/vtmem.h"
#include "events/evtdefs.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpsim.h"

namespace {

int analysis_index(const char *name)
{
    SimulatorInterface *s = inp_sim();
    for (int i = 0; i < s->numAnalyses; i++)
        if (s->analyses[i] && std::strcmp(s->analyses[i]->name, name) == 0)
            return i;
    return -1;
}

// The stored string of a task's or job's name in the circuit's tables.
void *table_name(SymbolTables *tables, const char *text)
{
    char *name = dup_string(text);
    inp_insert_name(&name, tables);
    return name;
}

}  // namespace

SimCircuit *if_buildckt(DeckCard *deck, SymbolTables **tables)
{
    SimulatorInterface *s = inp_sim();
    int cards = 0;
    for (DeckCard *c = deck; c; c = c->next)
        cards++;
    SymbolTables *symbols = inp_new_tables(cards);
    if (tables)
        *tables = symbols;
    LoadedCircuit *circuit = ft_curckt;
    if (circuit)
        circuit->symbols = symbols;

    SimCircuit *ckt = nullptr;
    ErrorCode err = s->CKTinit(&ckt);
    if (err) {
        ft_simerror(err, "CKTinit");
        return nullptr;
    }
    Task *task = nullptr;
    if ((err = s->newTask(ckt, &task, table_name(symbols, "default")))) {
        ft_simerror(err, "newTask");
        return nullptr;
    }
    AnalysisJob *options = nullptr;
    int optIndex = analysis_index("options");
    if (optIndex >= 0) {
        if ((err = s->createAnalysis(ckt, optIndex, table_name(symbols, "options"), &options, task))) {
            ft_simerror(err, "createOptions");
            return nullptr;
        }
    }
    if (circuit) {
        circuit->defaultTask = task;
        circuit->currentTask = task;
        circuit->defaultOptions = options;
        circuit->currentOptions = options;
        circuit->specialTask = nullptr;
        circuit->specialOptions = nullptr;
    }

    DeckCard *cardsAfterTitle = deck ? deck->next : nullptr;
    inp_parse_models(ckt, cardsAfterTitle, symbols);
    inp_parse_cards(ckt, cardsAfterTitle, symbols, task);
    inp_free_models();
    if ((err = EVTinit(ckt))) {
        ft_simerror(err, "EVTinit");
        // the circuit is given up with its task
        s->deleteTask(ckt, task);
        s->deleteCircuit(ckt);
        if (circuit) {
            circuit->defaultTask = circuit->currentTask = nullptr;
            circuit->defaultOptions = circuit->currentOptions = nullptr;
        }
        return nullptr;
    }
    return ckt;
}
