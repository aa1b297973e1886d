// Fuzz target: a deck through the reader, the POLY and subcircuit rewrites and the circuit
// builder, as deck sourcing does it, without running an analysis; the circuit is then deleted.
#include <cstdint>
#include <cstdio>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/ifsim.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpsubckt.h"
#include "input/inpsim.h"
#include "input/ptree.h"
#include "tests/fuzz/fuzzfront.h"

namespace {

bool set_up()
{
    fuzz_start_front_end();
    return true;
}

// The cards deck sourcing keeps for the circuit: no control blocks, folded to lower case.
void keep_circuit_cards(DeckCard *title)
{
    bool inControl = false;
    DeckCard *before = title;
    while (DeckCard *card = before->next) {
        bool control = inControl || prefix_nocase(".control", card->text) || prefix_nocase(".endc", card->text);
        if (prefix_nocase(".control", card->text))
            inControl = true;
        else if (prefix_nocase(".endc", card->text))
            inControl = false;
        if (!control) {
            if (card->text[0] != '*')
                inp_fold_case(card->text);
            before = card;
            continue;
        }
        before->next = card->next;
        card->next = nullptr;
        inp_free_cards(&card);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = set_up();
    (void)ready;
    FILE *stream = tmpfile();
    if (!stream)
        return 0;
    fwrite(data, 1, size, stream);
    rewind(stream);
    DeckCard *deck = nullptr;
    inp_read_deck(stream, &deck);
    fclose(stream);
    if (!deck)
        return 0;
    if (deck->next)
        inp_poly_convert(deck->next);
    keep_circuit_cards(deck);
    if (deck->next)
        deck->next = inp_subckt_expand(deck->next);

    LoadedCircuit *circuit = (LoadedCircuit *)vtmem_calloc(1, sizeof(LoadedCircuit));
    ft_curckt = circuit;
    SymbolTables *tables = nullptr;
    SimCircuit *ckt = if_buildckt(deck, &tables);
    inp_list_card_errors(deck);
    if (ckt && circuit->defaultTask)
        inp_sim()->deleteTask(ckt, circuit->defaultTask);
    if_destroyckt(ckt, tables);
    ptree_free_blocks();  // the trees stay for the program's lifetime, and here it ends
    ft_curckt = nullptr;
    vtmem_free(&circuit);
    inp_free_cards(&deck);
    return 0;
}
