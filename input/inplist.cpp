// Listing, edit and source: a deck shown in its logical, physical or file form, changed in an
// outside editor and loaded again, and deck or command files read by name.
#include "input/inplist.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/cpseams.h"
#include "base/cpvariable.h"
#include "base/ftpaths.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpfront.h"

namespace {

// Shows decks, sends them through an editor and loads them again. Listing runs from com_listing
// through inp_list to list_chain, which picks and numbers the cards, and show_card, which prints
// them by way of Lister. Editing reuses the same path to write a temporary deck when the circuit
// has no file of its own. Both com_edit and com_source end in inp_source_deck, which takes an open
// stream and closes it, so temporary files are removed only after that call.
constexpr size_t BLOCK = 512;

// Listing text goes through the interpreter's writer when it is for the output stream.
struct Lister {
    FILE *stream;
    void put(const std::string &text) const
    {
        if (stream == OutputStream && cp_seams.outText)
            cp_seams.outText(text.c_str());
        else
            StreamPuts(text.c_str(), stream);
    }
    void numbered(int number, const char *text) const
    {
        // The number is padded to six places, so 7 becomes five spaces, the digit and " : ". Even
        // the longest int fits in the 32 bytes.
        char head[32];
        std::snprintf(head, sizeof head, "%6d : ", number);
        put(head + inp_list_text(text) + "\n");
    }
};

bool is_comment(const char *text) { return text && text[0] == '*'; }

// The deck's own ".end" card: ".end" not followed by a letter.
bool is_end_card(const char *text)
{
    // ".ends" and ".endc" must not match, since they close other blocks. Reading text[4] is within
    // the string because the first four characters matched; at worst it is the terminator.
    if (!text || std::strncmp(text, ".end", 4) != 0)
        return false;
    unsigned char next = static_cast<unsigned char>(text[4]);
    return !((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'));
}

// Reads errno, so call it straight after the failed open, before any cleanup that could change it.
void report_open_error(const char *name)
{
    StreamPrintf(ErrorStream, "%s: %s\n", name ? name : "", std::strerror(errno));
}

// One card (or source line) in the chosen form: numbered with its error text, or bare.
void show_card(const Lister &out, int kind, const DeckCard *card)
{
    // The file form carries neither numbers nor error texts, because it has to be readable as a
    // deck again.
    if (kind == LIST_DECK) {
        out.put(inp_list_text(card->text) + "\n");
        return;
    }
    out.numbered(card->lineNumber, card->text);
    if (card->errorText)
        out.put(std::string(card->errorText) + "\n");
}

void list_chain(const Lister &out, DeckCard *chain, int kind, bool renumber, int *count)
{
    for (DeckCard *card = chain; card; card = card->next) {
        bool logical = kind == LIST_LOGICAL;
        // End cards are dropped here because inp_list writes a single one after the option cards;
        // one left in the middle would cut the options off.
        if (!logical && is_end_card(card->text))
            continue;
        if (!logical && card != chain && card->sourceLines) {
            // a joined card is shown as the lines it was made of
            for (DeckCard *line = card->sourceLines; line; line = line->next) {
                // Source lines take their numbers from the running count on every such listing,
                // with or without renumber. If the count stands at 2, a card joined from three
                // lines shows 2, 3 and 4 and leaves the count at 5.
                line->lineNumber = (*count)++;
                show_card(out, kind, line);
            }
            // the card's own number changes only when asked: error messages quote it
            if (renumber)
                card->lineNumber = *count;
            continue;
        }
        if (renumber)
            card->lineNumber = *count;
        (*count)++;
        // Hidden cards have already been counted, so numbering can show gaps in the logical form.
        if (logical && (is_end_card(card->text) || is_comment(card->text)))
            continue;
        show_card(out, kind, card);
    }
}

// Writes the current circuit's deck in file form, or the stand-in deck without a circuit.
bool write_deck_file(const char *name)
{
    FILE *file = std::fopen(name, "w");
    if (!file) {
        report_open_error(name);
        return false;
    }
    if (ft_curckt) {
        // The stream is an ordinary file, so Lister writes to it directly and bypasses the
        // interpreter's writer.
        inp_list(file, ft_curckt->origDeck, ft_curckt->optionCards, LIST_DECK);
        StreamPrintf(ErrorStream, "Warning: editing a temporary file -- circuit not saved\n");
    } else {
        std::fputs("RAVED 3 test deck\n", file);
    }
    std::fclose(file);
    return true;
}

// One answer line from the process's standard input; none read counts as "no".
bool answer_is_yes()
{
    StreamPrintf(OutputStream, "run circuit? ");
    if (OutputStream)
        std::fflush(OutputStream);
    char answer[BLOCK];
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    // Only a lower-case n at the start declines; an empty line counts as yes.
    return answer[0] != 'n';
}

}  // namespace

std::string inp_list_text(const char *text)
{
    if (!text)
        return "<null>";
    char copy[BLOCK];
    // Folding works on a copy so that the card keeps its own spelling. The copy holds at most 511
    // characters.
    std::snprintf(copy, sizeof copy, "%s", text);
    inp_fold_case(copy);
    return copy;
}

void inp_list(FILE *stream, DeckCard *deck, DeckCard *optionCards, int kind)
{
    if (kind != LIST_LOGICAL && kind != LIST_PHYSICAL && kind != LIST_DECK) {
        StreamPrintf(ErrorStream, "inp_list: Internal Error: bad type %d\n", kind);
        return;
    }
    Lister out{stream};
    if (stream == OutputStream && cp_seams.outInit)
        cp_seams.outInit();
    int32_t renumber = 0;
    cp_getvar("renumber", VAR_BOOL, &renumber, sizeof renumber);
    // One count runs through both chains, so option cards continue the deck's numbering and the
    // closing .end takes the next number.
    int count = 1;
    list_chain(out, deck, kind, renumber, &count);
    list_chain(out, optionCards, kind, renumber, &count);
    if (kind == LIST_DECK) {
        out.put(".end\n");
    } else {
        char end[32];
        std::snprintf(end, sizeof end, "%6d : .end\n", count);
        out.put(end);
    }
}

void com_listing(WordList *args)
{
    if (!ft_curckt) {
        StreamPrintf(ErrorStream, "Error: no circuit loaded.\n");
        return;
    }
    int kind = LIST_LOGICAL;
    bool expand = false;
    // Only the first letter of each word matters and the last form named wins; e combines with any
    // form. A bad word is reported and the listing still goes ahead.
    for (; args; args = args->next) {
        switch (args->word ? args->word[0] : '\0') {
        case 'l': case 'L': kind = LIST_LOGICAL; break;
        case 'p': case 'P': kind = LIST_PHYSICAL; break;
        case 'd': case 'D': kind = LIST_DECK; break;
        case 'e': case 'E': expand = true; break;
        default:
            StreamPrintf(ErrorStream, "Error: bad listing type %s\n", args->word ? args->word : "");
            break;
        }
    }
    if (kind != LIST_DECK) {
        if (cp_seams.outInit)
            cp_seams.outInit();
        std::string title(1, '\t');
        title.append(ft_curckt->name ? ft_curckt->name : "").append("\n\n");
        Lister{OutputStream}.put(title);
    }
    // origDeck is the deck before expansion, deck the one after it.
    inp_list(OutputStream, expand ? ft_curckt->deck : ft_curckt->origDeck, ft_curckt->optionCards,
             kind);
}

int inp_run_editor(const char *fileName)
{
    char editor[BLOCK] = "";
    const char *chosen = nullptr;
    // The interpreter's variable comes first, then the environment, then ft_editor, with vi as the
    // last resort.
    if (cp_getvar("editor", VAR_STRING, editor, sizeof editor) && editor[0])
        chosen = editor;
    else if (const char *env = std::getenv("EDITOR"))
        chosen = env;
    else
        chosen = ft_editor ? ft_editor : "vi";
    std::string command = std::string(chosen) + " " + fileName;
    if (ShellRunCommand(command.c_str()) == 0)
        return 1;
    // the deck is left as it was
    StreamPrintf(ErrorStream, "Error: the editor failed: %s\n", command.c_str());
    return 0;
}

void com_edit(WordList *args)
{
    if (args && args->word) {
        FILE *file = inp_open_on_path(args->word, "r");
        if (!file) {
            report_open_error(args->word);
            return;
        }
        inp_source_deck(file, 0, args->word);
    } else {
        const char *own = ft_curckt ? ft_curckt->fileName : nullptr;
        char *name = own ? dup_string(own) : ft_tempname("sp");
        // A circuit with a file name is edited in that file itself; otherwise a temporary copy is
        // written first.
        bool temporary = !own;
        if (temporary && !write_deck_file(name)) {
            vtmem_free(&name);
            return;
        }
        bool edited = inp_run_editor(name) != 0;
        FILE *file = edited ? std::fopen(name, "r") : nullptr;
        if (edited && !file)
            report_open_error(name);
        // The temporary name is withheld so that the new circuit is not tied to a file about to be
        // removed.
        if (file)
            inp_source_deck(file, 0, temporary ? nullptr : name);
        // the temporary copy is not the circuit's file: it goes once it has been read
        if (temporary)
            std::remove(name);
        vtmem_free(&name);
        if (!file)
            return;
    }
    if (answer_is_yes()) {
        StreamPrintf(OutputStream, "running circuit\n");
        if (inp_front.runCircuit)
            inp_front.runCircuit();
    }
}

void com_source(WordList *args)
{
    if (!args || !args->word)
        return;
    FILE *stream = nullptr;
    char *tempName = nullptr;
    if (args->next) {
        tempName = ft_tempname("sp");
        // Opened for update, since the same stream is written here and then read back as the deck.
        stream = std::fopen(tempName, "w+");
        if (!stream) {
            report_open_error(tempName);
            vtmem_free(&tempName);
            return;
        }
        // Several files are joined byte for byte in argument order into one deck. If any of them
        // cannot be opened, the temporary file is dropped and nothing is sourced.
        for (const WordList *a = args; a; a = a->next) {
            FILE *part = std::fopen(a->word, "r");
            if (!part) {
                report_open_error(a->word);
                std::fclose(stream);
                std::remove(tempName);
                vtmem_free(&tempName);
                return;
            }
            char block[BLOCK];
            size_t n;
            while ((n = std::fread(block, 1, sizeof block, part)) > 0)
                std::fwrite(block, 1, n, stream);
            std::fclose(part);
        }
        // Without this, reading would start at the end of what was just written.
        std::rewind(stream);
    } else {
        stream = inp_open_on_path(args->word, "r");
        if (!stream) {
            report_open_error(args->word);
            return;
        }
    }
    // The names are searched for anywhere in the first word, so a leading directory does not
    // matter. With several files, the first one decides for all.
    bool script = std::strstr(args->word, ".spiceinit") || std::strstr(args->word, "spice.rc");
    inp_source_deck(stream, script ? 1 : 0, tempName ? nullptr : args->word);  // closes it
    if (inp_front.collectPrints)
        inp_front.collectPrints();
    if (tempName) {
        std::remove(tempName);
        vtmem_free(&tempName);
    }
}

void inp_source_file(const char *name)
{
    // A single-word list makes com_source open the file through the source path rather than build
    // a temporary one. The list is freed only afterwards, because com_source reads the name from
    // it.
    WordList *words = cp_wlsingle(name);
    com_source(words);
    cp_wlfree(words);
}
