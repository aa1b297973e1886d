// Deck sourcing: a stream becomes the front end's current loaded circuit, with its control
// lines run and its output cards kept; a command script is run line by line.
#include <cstring>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpseams.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "events/cmdllitf.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpfront.h"
#include "input/inpsim.h"
#include "input/inpsubckt.h"

LoadedCircuit *ft_circuits;
LoadedCircuit *ft_curckt;
InpFrontEnd inp_front;

namespace {

// Set when the last circuit loaded had card errors: its control lines are not run, even by a
// shell whose fatal exit returns before the program ends.
bool deck_rejected;

bool variable_set(const char *name)
{
    int32_t set = 0;
    return cp_getvar(name, VAR_BOOL, &set, sizeof set);
}

bool is_comment(const char *text)
{
    return text[0] == '*' && text[1] != '#';
}

// First word of a card, leading white space skipped, within its first 512 characters.
void first_word(const char *text, char *word, size_t size)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        p++;
    size_t i = 0;
    while (*p && *p != ' ' && *p != '\t' && i + 1 < size && p - text < 512)
        word[i++] = *p++;
    word[i] = '\0';
}

bool is_output_card(const char *word)
{
    static const char *const words[] = {".width", ".plot", ".print", ".view", ".points", ".tf", ".save"};
    for (const char *w : words)
        if (strcmp(word, w) == 0)
            return true;
    return prefix(".four", word) != 0;
}

struct SavedStreams {
    FILE *streams[3];
};

SavedStreams use_program_streams()
{
    SavedStreams saved = {};
    FILE *program[3] = {InputStream, OutputStream, ErrorStream};
    for (int i = 0; i < 3; i++) {
        if (FILE **place = inp_front.commandStreams[i]) {
            saved.streams[i] = *place;
            *place = program[i];
        }
    }
    return saved;
}

void restore_streams(const SavedStreams &saved)
{
    for (int i = 0; i < 3; i++)
        if (FILE **place = inp_front.commandStreams[i])
            *place = saved.streams[i];
}

void run_line(const char *line)
{
    if (inp_front.runLine)
        inp_front.runLine(line);
}

// Runs a command script: every line but comments and the control markers.
void run_script(DeckCard *deck)
{
    while (deck) {
        DeckCard *next = deck->next;
        const char *text = deck->text;
        if (!is_comment(text) && !prefix_nocase(".control", text) && !prefix_nocase(".endc", text))
            run_line(text[0] == '*' ? text + 2 : text);
        deck->next = nullptr;
        inp_free_cards(&deck);
        deck = next;
    }
}

// Folds a card's case; a borrowed text is replaced by a folded copy only when folding changes it,
// so that the unexpanded deck keeps the line as it was read.
void fold_card(DeckCard *card)
{
    if (!card->textBorrowed) {
        inp_fold_case(card->text);
        return;
    }
    char *folded = dup_string(card->text);
    inp_fold_case(folded);
    if (strcmp(folded, card->text) != 0)
        inp_set_card_text(card, folded);
    else
        vtmem_free(&folded);
}

// Takes the control lines and output cards out of the cards after the title.
void separate_cards(DeckCard *title, DeckCard **controls, WordList **outputCards)
{
    DeckCard **controlTail = controls;
    WordList *outputTail = *outputCards;  // appended to as cards come, without a walk each time
    while (outputTail && outputTail->next)
        outputTail = outputTail->next;
    bool inControl = false;
    DeckCard *before = title;
    while (DeckCard *card = before->next) {
        bool remove = true;
        bool keepAsControl = false;
        if (is_comment(card->text)) {
            remove = false;
        } else if (prefix_nocase(".control", card->text)) {
            if (inControl)
                StreamPrintf(ErrorStream, "Warning: redundant .control card\n");
            inControl = true;
        } else if (prefix_nocase(".endc", card->text)) {
            if (inControl)
                inControl = false;
            else
                StreamPrintf(ErrorStream, "Warning: misplaced .endc card\n");
        } else if (inControl || prefix("*#", card->text)) {
            if (card->textBorrowed)  // changed in place below
                inp_set_card_text(card, dup_string(card->text));
            inp_fold_case(card->text);
            if (card->text[0] == '*')
                memmove(card->text, card->text + 2, strlen(card->text + 2) + 1);
            keepAsControl = true;
        } else if (card->text[0] == '\0') {
            // dropped
        } else {
            char word[512];
            fold_card(card);
            first_word(card->text, word, sizeof word);
            remove = false;
            if (is_output_card(word)) {
                outputTail = cp_wlinsert(outputTail, dup_string(card->text));
                if (!*outputCards)
                    *outputCards = outputTail;
                remove = strcmp(word, ".tf") != 0;  // .tf also makes its analysis
            }
        }
        if (!remove) {
            before = card;
            continue;
        }
        before->next = card->next;
        card->next = nullptr;
        if (keepAsControl) {
            *controlTail = card;
            controlTail = &card->next;
        } else {
            inp_free_cards(&card);
        }
    }
}

// The variables a "set" command with the words of the text would make; none when the text has
// no words.
Variable *option_variables(const char *text)
{
    WordList *words = cp_readwords(text);
    Variable *variables = nullptr;
    if (words && words->word && words->word[0])
        variables = cp_setparse(words);
    cp_wlfree(words);
    return variables;
}

// Hands each variable but lists to the current circuit's options job.
void apply_options(Variable *variables)
{
    if (!cp_seams.simOption)
        return;
    for (Variable *v = variables; v; v = v->next) {
        switch (v->type) {
        case VAR_BOOL:
            cp_seams.simOption(v->name, VAR_BOOL, nullptr);
            break;
        case VAR_NUMBER:
            cp_seams.simOption(v->name, VAR_NUMBER, &v->value.number);
            break;
        case VAR_REAL:
            cp_seams.simOption(v->name, VAR_REAL, &v->value.real);
            break;
        case VAR_STRING:
            cp_seams.simOption(v->name, VAR_STRING, v->value.string);
            break;
        default:
            break;  // lists are not handed on
        }
    }
}

}  // namespace

void inp_source_deck(FILE *stream, int commandFile, const char *fileName)
{
    DeckCard *deck = nullptr;
    inp_read_deck(stream, &deck);
    if (!deck) {
        fclose(stream);
        return;
    }
    // a deck that sources itself stops at the deepest level, with nothing of it run
    if (inp_front.pushControl && inp_front.pushControl() != 0) {
        fclose(stream);
        inp_free_cards(&deck);
        return;
    }
    // a command script's lines are commands, not E, F, G or H cards
    if (deck->next && !commandFile)
        inp_poly_convert(deck->next);

    DeckCard *optionCards = nullptr;
    if (!commandFile) {
        // the libraries' device types must be known before the cards are parsed
        std::vector<const char *> texts;
        for (DeckCard *card = deck; card; card = card->next)
            texts.push_back(card->text);
        cmdllitf_load_for_deck(texts.data(), int(texts.size()), fileName);
        if (inp_front.takeOptionCards)
            optionCards = inp_front.takeOptionCards(deck);
        inp_sim()->numDevices = DEVcount;
    }
    DeckCard *unexpanded = inp_copy_cards_lending(deck);

    char *title = nullptr;
    if (!commandFile) {
        title = dup_string(deck->text);
        if (!deck->next)
            StreamPrintf(ErrorStream, "Warning: no lines in input\n");
    }

    fclose(stream);
    SavedStreams saved = use_program_streams();

    if (commandFile) {
        run_script(deck);
        inp_free_cards(&unexpanded);
    } else {
        DeckCard *controls = nullptr;
        WordList *outputCards = nullptr;
        separate_cards(deck, &controls, &outputCards);
        SimTimeSlice();

        deck_rejected = false;
        if (deck->next) {
            StreamPrintf(OutputStream, "\nCircuit: %s\n\n", title);
            if (!variable_set("nosubckt"))
                deck->next = inp_subckt_expand(deck->next);
            deck->sourceLines = unexpanded;
            inp_load_circuit(deck, title, outputCards, 0, optionCards, fileName);
        } else {
            // nothing to build: the cards read go with the run
            inp_free_cards(&deck);
            inp_free_cards(&unexpanded);
            inp_free_cards(&optionCards);
            cp_wlfree(outputCards);
        }

        if (controls && deck_rejected) {
            inp_free_cards(&controls);
        } else if (controls) {
            int32_t savedReuse = replacePlots;
            replacePlots = 1;  // control-line runs reuse earlier plots
            for (DeckCard *line = controls; line; line = line->next)
                run_line(line->text);
            inp_free_cards(&controls);
            replacePlots = savedReuse;
        }
        if (ft_curckt && ft_curckt->inProgress) {
            StreamPrintf(ErrorStream, "Warning, leaving control block with analysis in progress\n");
            ft_curckt->inProgress = 0;
        }
    }

    if (inp_front.popControl)
        inp_front.popControl();
    restore_streams(saved);
    vtmem_free(&title);
}

void inp_enter_card_keywords()
{
    LoadedCircuit *circuit = ft_curckt;
    if (!circuit || !circuit->keywordsPending)
        return;
    circuit->keywordsPending = 0;
    for (DeckCard *card = circuit->deck ? circuit->deck->next : nullptr; card; card = card->next) {
        SimTimeSlice();
        if (inp_front.addCardKeywords)
            inp_front.addCardKeywords(card->text);
    }
    // installed, and kept by the record as well
    circuit->deviceKeywords = cp_kwswap(5, nullptr);
    cp_kwswap(5, circuit->deviceKeywords);
    circuit->nodeKeywords = cp_kwswap(7, nullptr);
    cp_kwswap(7, circuit->nodeKeywords);
}

int inp_list_card_errors(DeckCard *deck)
{
    int count = 0;
    if (cp_seams.outInit)
        cp_seams.outInit();
    for (DeckCard *card = deck; card; card = card->next) {
        if (!card->errorText)
            continue;
        StreamPrintf(ErrorStream, "Error on line %d : %s\n%s\n", card->lineNumber, card->text,
                     card->errorText);
        if (cp_seams.outText) {
            size_t length = strlen(card->text) + strlen(card->errorText) + 64;
            char *text = (char *)vtmem_malloc(length);
            snprintf(text, length, "Error on line %d : %s\n%s\n", card->lineNumber, card->text,
                     card->errorText);
            cp_seams.outText(text);
            vtmem_free(&text);
        }
        count++;
    }
    return count;
}

void inp_load_circuit(DeckCard *deck, const char *title, WordList *outputCards, int reuse,
                      DeckCard *optionCards, const char *fileName)
{
    // Errors of earlier passes go; the reader's own (on comment and continuation cards, which
    // the passes never touch) stay to be listed.
    for (DeckCard *card = deck; card; card = card->next)
        if (card->text[0] != '*' && card->text[0] != '+')
            vtmem_free(&card->errorText);

    LoadedCircuit *circuit = reuse ? ft_curckt : nullptr;
    if (!circuit) {
        reuse = 0;
        if (ft_curckt) {
            ft_curckt->deviceKeywords = cp_kwswap(5, nullptr);
            ft_curckt->nodeKeywords = cp_kwswap(7, nullptr);
        }
        circuit = (LoadedCircuit *)vtmem_calloc(1, sizeof(LoadedCircuit));
        ft_curckt = circuit;
    }

    bool parse = !variable_set("noparse");
    SimCircuit *ckt = nullptr;
    SymbolTables *tables = nullptr;
    if (parse)
        ckt = if_buildckt(deck, &tables);

    deck_rejected = inp_list_card_errors(deck) > 0;
    if (deck_rejected)
        AppFatalExit(1);

    if (!reuse) {
        // the cards' names wait until a command asks for them (inp_enter_card_keywords)
        circuit->keywordsPending = 1;
        // the new trees stay installed; the record keeps them too
        circuit->deviceKeywords = cp_kwswap(5, nullptr);
        cp_kwswap(5, circuit->deviceKeywords);
        circuit->nodeKeywords = cp_kwswap(7, nullptr);
        cp_kwswap(7, circuit->nodeKeywords);
        if (inp_front.pushCircuit) {
            inp_front.pushCircuit(circuit);
        } else {
            circuit->next = ft_circuits;
            ft_circuits = circuit;
        }
        ft_curckt = circuit;
    }

    if (circuit->name != title) {
        vtmem_free(&circuit->name);
        circuit->name = dup_string(title ? title : "");
    }
    circuit->deck = deck;
    circuit->optionCards = optionCards;
    circuit->origDeck = deck && deck->sourceLines ? deck->sourceLines : deck;
    circuit->ckt = ckt;
    circuit->symbols = tables;
    circuit->inProgress = 0;
    circuit->runOnce = 0;
    circuit->commands = outputCards;
    if (circuit->fileName != fileName) {
        vtmem_free(&circuit->fileName);
        circuit->fileName = fileName ? dup_string(fileName) : nullptr;
    }

    if (parse) {
        for (DeckCard *card = optionCards; card; card = card->next) {
            const char *rest = card->text;
            while (*rest && *rest != ' ' && *rest != '\t')
                rest++;
            circuit->optionVars = cp_varappend(circuit->optionVars, option_variables(rest));
        }
        apply_options(circuit->optionVars);
    }
    if (circuit->name[0])
        cp_addkword(2, circuit->name);
}
