// Pass 2 of circuit building: every card goes to the parser of its first letter.
#include <cctype>
#include <cstring>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpacard.h"
#include "input/inpsim.h"

// Walks the deck once, in order, and hands each card to a parser, mostly through a letter table.
// Dot and 'Q' cards have their own branches because their parsers also take the ground node, which
// is therefore entered before the walk. Errors collect on the cards themselves, so a bad card does
// not end the pass; only a dot card whose parser returns 1 does.
typedef void (*CardParser)(SimCircuit *ckt, SymbolTables *tables, DeckCard *card);

struct LetterParser {
    char letter;
    CardParser parse;
};

// 'A' and 'Q' are absent because inp_parse_cards catches them before it looks here. N, P, X and Y
// have no entry and end as unknown device types.
static const LetterParser parsers[] = {
    {'B', parse_b_device}, {'C', parse_c_device}, {'D', parse_d_device}, {'E', parse_e_device},
    {'F', parse_f_device}, {'G', parse_g_device}, {'H', parse_h_device}, {'I', parse_i_device},
    {'J', parse_j_device}, {'K', parse_k_device}, {'L', parse_l_device}, {'M', parse_m_device},
    {'O', parse_o_device}, {'R', parse_r_device}, {'S', parse_s_device}, {'T', parse_t_device},
    {'U', parse_u_device}, {'V', parse_v_device}, {'W', parse_w_device}, {'Z', parse_z_device},
};

static int analysis_index(const char *name)
{
    int count = inp_analysis_count();
    for (int i = 0; i < count; i++)
        if (strcmp(inp_analysis(i)->name, name) == 0)
            return i;
    return -1;
}

void inp_parse_cards(SimCircuit *ckt, DeckCard *deck, SymbolTables *tables, Task *task)
{
    if (g_batch_done && ft_curckt) {
        // a finished batch run keeps only the operating point of the deck's own analyses
        inp_remove_by_value(ckt, ft_curckt->defaultTask, analysis_index("DCOP"), -1);
        ft_curckt->runOnce = 0;
    }

    char groundText[] = "0";
    char *cursor = groundText;
    char *groundName = nullptr;
    CircuitNode *ground = nullptr;
    if (inp_get_token(&cursor, &groundName, 1) != OK) {
        if (deck)
            inp_card_error(deck, inp_copy_text("can't read internal ground node name!\n"));
    } else {
        // E_EXISTS counts as success, since ground may already be in the table. After a real
        // failure the walk still runs.
        ErrorCode error = inp_insert_ground(ckt, &groundName, tables, &ground);
        if (error && error != E_EXISTS && deck)
            inp_card_error(deck, inp_copy_text("can't insert internal ground node in symbol table!\n"));
    }

    char *stale = inp_take_number_fault("");  // a note left by an earlier caller is not this deck's
    vtmem_free(&stale);
    for (DeckCard *card = deck; card; card = card->next) {
        char first = (char)toupper((unsigned char)card->text[0]);
        bool stop = false;
        if (first == '\0' || first == '\t' || first == ' ' || first == '*') {
            // empty, indented and comment cards
        } else if (first == '.') {
            stop = parse_dot_card(ckt, tables, card, task, ground) == 1;
        } else if (first == 'A') {
            parse_a_device(ckt, tables, card);
        } else if (first == 'Q') {
            parse_q_device(ckt, tables, card, ground);
        } else if (first == '+' && card->errorText) {
            // an illegal continuation keeps the reader's message alone
        } else {
            // A '+' card without an error text also lands here, matches no entry and is reported
            // as an unknown device.
            const LetterParser *parser = nullptr;
            for (const LetterParser &entry : parsers)
                if (entry.letter == first)
                    parser = &entry;
            if (parser)
                parser->parse(ckt, tables, card);
            else
                inp_card_error(card, inp_copy_text(" unknown device type - error \n"));
        }
        // Taken after every card, so that a number fault is charged to the card that caused it and
        // not to the next one.
        inp_card_error(card, inp_take_number_fault(card->text));
        if (card->errorText)
            MarkRunError();
        SimTimeSlice();
        // Tested last, so the stopping card still gets its error handling.
        if (stop)
            break;
    }
}
