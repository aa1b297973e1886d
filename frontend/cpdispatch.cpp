// Running one statement: the substitutions in their fixed order, ";" segments, redirection, the
// table lookup with its argument checks, and the fallbacks for words that are not commands
// (a script file, an assignment, the system's command processor).
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/cpcommands.h"
#include "frontend/cpcsh.h"
#include "frontend/ftcmds.h"
#include "frontend/ftmain.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "kernel/simiface.h"
#include "output/veccmds.h"
#include "output/vecdefs.h"

namespace {

bool cpdebug()
{
    int flag = 0;
    return cp_getvar("cpdebug", VAR_BOOL, &flag, sizeof flag) && flag;
}

const char *simulator_name()
{
    return ft_sim && ft_sim->name ? ft_sim->name : ckt_simulator.name;
}

// Runs one segment (command word and its arguments) through the table.
void run_segment(WordList *segment)
{
    const char *word = segment->word ? segment->word : "";
    WordList *args = segment->next;
    const CommandEntry *row = cp_findcommand(word);
    // A script file or an assignment is tried first. The system's command processor gets only
    // words without a row, so a control keyword, whose row has no handler, does not go there.
    if (!row || !row->handler) {
        if (ft_tryscript(word, args))
            return;
        if (!row && cp_unixcom && cp_shellescape(segment))
            return;
        // a control keyword that reaches here (after a ";") is no runnable statement either
        StreamPrintf(ErrorStream, "%s: no such command available in %s\n", word, simulator_name());
        return;
    }
    int n = cp_wllength(args);
    if (row->stringArgs) {
        // no row asks for its arguments as one text; the words go as they are
        row->handler(args);
    } else if (n < row->minArgs) {
        // The row's own routine replaces the error message. The handler then runs only if that
        // routine calls it, as askargs_load does.
        if (row->argRoutine)
            row->argRoutine(args, row);
        else
            StreamPrintf(ErrorStream, "%s: too few args.\n", word);
    } else if (n > row->maxArgs) {
        StreamPrintf(ErrorStream, "%s: too many args.\n", word);
    } else if (args && args->word && std::strcmp(args->word, "?") == 0) {
        StreamPrintf(OutputStream, "Syntax is: %s\n", row->usage);
    } else {
        row->handler(args);
    }
}

void restore_io()
{
    cp_restoreio();
}

}  // namespace

void cp_debugwords(const WordList *list, const char *title)
{
    if (!cpdebug())
        return;
    StreamPrintf(ErrorStream, "%s : [ ", title);
    for (; list; list = list->next)
        StreamPrintf(ErrorStream, "%s ", list->word ? list->word : "");
    StreamPrintf(ErrorStream, "]\n");
}

WordList *getcommand(const char *text)
{
    bool debug = cpdebug();
    if (debug)
        StreamPrintf(ErrorStream, "calling getcommand %s\n", text ? text : "");
    WordList *words = cp_parseline(text);
    if (debug) {
        StreamPrintf(OutputStream, "getcommand ");
        cp_wlprint(words, OutputStream);
        StreamPrintf(OutputStream, "\n");
    }
    return words;
}

// Runs before each statement. An abort noted earlier is wiped here, which is why the control loops
// test for it as soon as docommand returns.
void ft_cmdhousekeep()
{
    pauseState = 0;
    stopRequest = 0;
    ft_rusagetick();
    ft_checkjobs();
    vec_gc();
}

// Takes the list over and frees it. Substitution covers the whole line first; then each segment is
// cut out, run and linked back, so that one free at the end reaches all the words.
void docommand(WordList *list)
{
    if (cpdebug()) {
        StreamPrintf(OutputStream, "docommand ");
        cp_wlprint(list, OutputStream);
        StreamPrintf(OutputStream, "\n");
    }
    ft_cmdhousekeep();

    list = cp_varsubst(list);
    cp_debugwords(list, "After variable substitution");
    if (list) {
        list = cp_backquote(list);
        cp_debugwords(list, "After backquote substitution");
    }
    if (list) {
        list = cp_expandwords(list);
        cp_debugwords(list, "After globbing");
    }
    if (!list || !list->word) {
        cp_wlfree(list);
        return;
    }

    WordList *segment = list;
    while (segment) {
        WordList *semicolon = segment;
        while (semicolon && !(semicolon->word && std::strcmp(semicolon->word, ";") == 0))
            semicolon = semicolon->next;
        WordList *before = semicolon ? semicolon->previous : nullptr;
        // Ends the segment before the semicolon, so its handler sees only its own words. In a ; b
        // the first list is just a.
        if (before)
            before->next = nullptr;
        WordList *savedPrevious = segment->previous;

        // A leading ; or two in a row give an empty segment, which is skipped.
        if (segment != semicolon) {
            segment->previous = nullptr;
            // Ends the redirection of the segment before: in a > f ; b the output of b does not go
            // to f.
            restore_io();
            // The words of stop skip redirection, so a > among them stays an argument.
            bool stop = segment->word && std::strcmp(segment->word, "stop") == 0;
            if (!stop) {
                WordList *redirected = cp_redirectio(segment);
                if (!redirected) {
                    // the failed segment is gone; what follows it goes with the line
                    if (semicolon) {
                        // The word in front still points at the freed segment; without this cut,
                        // freeing list would run into it.
                        if (savedPrevious)
                            savedPrevious->next = nullptr;
                        semicolon->previous = nullptr;
                        cp_wlfree(semicolon);
                        // If the first segment failed, list pointed at the words already freed and
                        // must not be freed again.
                        if (segment != list)
                            cp_wlfree(list);
                    } else if (segment != list) {
                        if (savedPrevious)
                            savedPrevious->next = nullptr;
                        cp_wlfree(list);
                    }
                    restore_io();
                    return;
                }
                segment = redirected;
            }
            cp_stripwords(segment);
            run_segment(segment);
            // Redirection may return a different first word, so the links to the part before are
            // set again; for the first segment that word becomes the new head.
            segment->previous = savedPrevious;
            if (savedPrevious)
                savedPrevious->next = segment;
            else
                list = segment;
        }

        if (!semicolon)
            break;
        // the redirection may have freed the words that stood before the ";"
        if (before) {
            if (segment != semicolon)
                for (before = segment; before->next;)
                    before = before->next;
            before->next = semicolon;
            semicolon->previous = before;
        }
        segment = semicolon->next;
    }
    cp_wlfree(list);
    restore_io();
}

// Returns 1 when the word has been dealt with and 0 when the caller should look further. The file
// comes first, so a script named x wins over the assignment x = 3.
int ft_tryscript(const char *word, WordList *args)
{
    FILE *file = inp_open_on_path(word, "r");
    if (!file) {
        if (args && args->word && std::strcmp(args->word, "=") == 0) {
            // com_let is given the whole assignment, so the name goes back in front. The arguments
            // are copied because the originals still belong to docommand's list.
            WordList *line = cp_wlinsert(nullptr, dup_string(word));
            line->next = cp_wlcopy(args);
            if (line->next)
                line->next->previous = line;
            com_let(line);
            cp_wlfree(line);
            return 1;
        }
        return 0;
    }
    // argv is set before the script runs; the text is not cut, however many words it has
    std::string text = "argc = " + std::to_string(cp_wllength(args)) + " argv = ( ";
    // For a script called with a b the text becomes argc = 2 argv = ( a b ); without arguments it
    // is argc = 0 argv = ( ).
    for (const WordList *a = args; a; a = a->next) {
        text += a->word ? a->word : "";
        text += ' ';
    }
    text += ")";
    WordList *setWords = cp_readwords(text.c_str());
    com_set(setWords);
    cp_wlfree(setWords);
    inp_source_deck(file, 1, word);  // closes the file
    // Both variables are meant for the script's run alone and are removed before the next command.
    cp_remvar("argc");
    cp_remvar("argv");
    return 1;
}

void ft_eofquit()
{
    com_quit(nullptr);
}

int askargs_count(const WordList *args)
{
    return cp_wllength(args);
}

void askargs_prompt(const char *text)
{
    StreamPrintf(OutputStream, "%s: ", text);
    // The prompt has no newline, so it could stay in the buffer without a flush.
    if (OutputStream)
        std::fflush(OutputStream);
}

void askargs_common(const char *text, WordList *args, const CommandEntry *)
{
    if (askargs_count(args) == 0)
        askargs_prompt(text);
}

void askargs_print(WordList *args, const CommandEntry *row) { askargs_common("which variable", args, row); }
void askargs_plot(WordList *args, const CommandEntry *row) { askargs_common("which variable", args, row); }
void askargs_set(WordList *args, const CommandEntry *row) { askargs_common("which variable", args, row); }
void askargs_let(WordList *args, const CommandEntry *row) { askargs_common("which vector", args, row); }
// Too few arguments are no error for this row: the handler gets the list as it is, even when it is
// empty.
void askargs_load(WordList *args, const CommandEntry *row)
{
    if (row && row->handler)
        row->handler(args);
}
void askargs_display(WordList *, const CommandEntry *) {}
