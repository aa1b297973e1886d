// Resource usage and the small commands: quit with its warnings, version, where, state, dump,
// bug, and the remote and asynchronous job commands.
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/ftcmds.h"
#include "frontend/ftmain.h"
#include "frontend/ifsim.h"
#include "input/inpckt.h"
#include "kernel/cktdefs.h"
#include "kernel/simiface.h"
#include "output/outhooks.h"
#include "output/vecdefs.h"

namespace {

// Reports what a run has used and carries out the small commands. Usage requests meet in
// ft_printrusage, which combines time, memory and the statistics of the current circuit, while
// g_option_t replaces the time and memory figures with a fixed text. Most commands read the shared
// ft_curckt and plot lists and leave them as they are. The remote run is the longest path: it
// makes two temporary files, runs an outside program on the deck, shows its output, loads its raw
// file and removes both files.
const char *const SUPPRESSED = "<-t Command line option suppresses this output>";
const char *const BUILD_DATE = " 8/4/95 ";
const char *const RSPICE_PROGRAM = "rspice";     // "rspicepath" overrides it
const char *const BUG_ADDRESS = "your system manager";  // "bugaddress" overrides it

SimulatorInterface *sim()
{
    // ft_sim is null until ft_main has run SIMinit; falling back on ckt_simulator lets version and
    // quit work before that.
    return ft_sim ? ft_sim : &ckt_simulator;
}

void print_runtime()
{
    if (g_option_t) {
        StreamPrintf(OutputStream, "Total run time: %s\n", SUPPRESSED);
        return;
    }
    // Ticks are sixtieths of a second, counted from startTicks, which ft_main sets. For 125 ticks,
    // 125 / 60 gives 2 and the remaining 5 * 1000 / 60 gives 83, printed as "2.083". Multiplying
    // before dividing keeps the thousandths.
    uint32_t ticks = TickCount() - g_output_hooks.startTicks;
    StreamPrintf(OutputStream, "Total run time: %u.%03u seconds.\n", unsigned(ticks / 60),
                 unsigned(ticks % 60 * 1000 / 60));
}

void print_stat(const Variable *v)
{
    StreamPrintf(OutputStream, "%s = ", v->name ? v->name : "");
    // The word list is made for this one line and freed here; the variable stays with the caller.
    WordList *words = cp_varwl(v);
    cp_wlprint(words, OutputStream);
    cp_wlfree(words);
    StreamPrintf(OutputStream, "\n");
}

std::string string_setting(const char *name, const char *fallback)
{
    char text[512];
    // The fallback is used when the variable can't be had as a string.
    if (cp_getvar(name, VAR_STRING, text, sizeof text))
        return text;
    return fallback;
}

// A new empty file in the system's temporary folder, so that the names are this run's own.
std::string make_temp_file(const char *prefix)
{
    // The error code forms keep the file system calls from throwing; without a temporary folder
    // the current one is used.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec)
        folder = ".";
    char *base = ft_tempname(prefix);
    std::filesystem::path path = folder / base;
    vtmem_free(&base);
    // A name already taken is replaced by numbered ones: for the prefix "raw", "raw0vx.tmp", then
    // "raw1vx.tmp" and so on.
    for (int i = 0; std::filesystem::exists(path, ec) && i < 1000; i++)
        path = folder / (std::string(prefix) + std::to_string(i) + "vx.tmp");
    // Creating the file at once reserves the name, so a later call finds it taken. An empty result
    // tells the caller that no file could be made.
    FILE *f = std::fopen(path.string().c_str(), "w");
    if (!f)
        return "";
    std::fclose(f);
    return path.string();
}

std::string trimmed(const char *text)
{
    std::string out = text ? text : "";
    // For "  ab " the first blank-free position is 2, leaving "ab "; the last is then 1, and
    // erasing from 2 leaves "ab". Text of blanks only is emptied by the first step, and the second
    // then has npos + 1 = 0 and nothing to erase.
    out.erase(0, out.find_first_not_of(" \t"));
    out.erase(out.find_last_not_of(" \t") + 1);
    return out;
}

std::string quote_argument(const std::string &text)
{
    // The quotes are there to keep a path with blanks together as one argument of the command
    // line.
    return "\"" + text + "\"";
}

}  // namespace

// Neither has work to do: com_aspice starts no job that ft_checkjobs could look for.
void ft_rusagetick() {}
void ft_checkjobs() {}

int ft_memreport()
{
    if (g_option_t) {
        StreamPrintf(OutputStream, "Memory remaining = %s\n", SUPPRESSED);
        StreamPrintf(OutputStream, "Memory Used      = %s\n", SUPPRESSED);
        return 1;
    }
    // the system's own figures: the memory still available, and what this process holds; a
    // figure the system does not give is left out
    unsigned long long remaining = vtmem_available(), used = vtmem_process_bytes();
    // Kbytes are units of 1000 here, so 1048576 bytes print as 1048.
    if (remaining)
        StreamPrintf(OutputStream, "Memory remaining = %6llu Kbytes\n", remaining / 1000);
    if (used)
        StreamPrintf(OutputStream, "Memory Used      = %6llu Kbytes\n", used / 1000);
    // Nonzero means that at least one line was printed; ft_printrusage needs this to decide on its
    // closing note.
    return remaining || used;
}

void ft_printrusage(const char *item)
{
    bool printed = false;
    // A null item asks for everything. "totaltime" and "elapsed" both lead to the same figure, the
    // time since startTicks.
    if (!item || !std::strcmp(item, "totaltime")) {
        print_runtime();
        printed = true;
    }
    // ft_memreport must stand on the left of the "or". The other way round, a null item would have
    // set printed already and the memory report would be skipped.
    if (!item || !std::strcmp(item, "space"))
        printed = ft_memreport() || printed;
    if (!item || !std::strcmp(item, "elapsed")) {
        print_runtime();
        printed = true;
    }
    if (ft_curckt && ft_curckt->ckt) {
        if (item) {
            // Names not handled above, such as those of simulator statistics, are looked up in the
            // current circuit. Null means there is no such figure, and printed stays as it was.
            if (Variable *v = if_getstat(ft_curckt->ckt, item)) {
                print_stat(v);
                cp_freevars(v);
                printed = true;
            }
        } else {
            StreamPrintf(OutputStream, "\n");
            // A null name asks for all statistics as one chain, which is freed in one go after the
            // loop because print_stat only reads it.
            Variable *chain = if_getstat(ft_curckt->ckt, nullptr);
            for (const Variable *v = chain; v; v = v->next)
                print_stat(v);
            cp_freevars(chain);
            printed = true;
        }
    }
    // Reached only with a named item, since a null one has always printed the run time by now.
    if (!printed) {
        StreamPrintf(ErrorStream, "Note: no resource usage information for '%s',\n", item ? item : "");
        StreamPrintf(ErrorStream, "\tor no active circuit available\n");
    }
}

void com_rusage(WordList *args)
{
    if (!args) {
        ft_printrusage("elapsed");
        StreamPrintf(OutputStream, "\n");
        ft_printrusage("totaltime");
        StreamPrintf(OutputStream, "\n");
        ft_printrusage("space");
        return;
    }
    // Only the first word is compared, so "all" further along the list is treated as the name of
    // an item.
    if (args->word && (!std::strcmp(args->word, "everything") || !std::strcmp(args->word, "all"))) {
        ft_printrusage(nullptr);
        return;
    }
    for (WordList *w = args; w; w = w->next) {
        // The unquoted copy belongs to this loop and is freed before the next word. The blank line
        // goes between items, not after the last.
        char *item = cp_dequote(w->word ? w->word : "");
        ft_printrusage(item);
        vtmem_free(&item);
        if (w->next)
            StreamPrintf(OutputStream, "\n");
    }
}

void ft_printdone()
{
    // This goes to stdout even when "-o" has moved OutputStream to a file. The flush gets the line
    // out before com_quit ends the program.
    std::printf("%s-%s done\n", sim()->name, sim()->version);
    std::fflush(stdout);
}

// The warnings of quit: runs in progress and plots not written. Kept apart from the exit.
void ft_quitwarnings()
{
    // The user's "noaskquit" variable silences the warnings altogether.
    int noask = 0;
    cp_getvar("noaskquit", VAR_BOOL, &noask, sizeof noask);
    if (noask)
        return;
    // Counting comes first because the wording depends on it: one run gives "simulation is", two
    // give "simulations are". The loops that print the names repeat the same conditions and must
    // be changed together with these.
    int running = 0, unsaved = 0;
    for (LoadedCircuit *c = ft_circuits; c; c = c->next)
        running += c->inProgress != 0;
    // A plot without vectors holds nothing to lose and is not counted.
    for (Plot *p = plot_list; p; p = p->next)
        unsaved += p->vectors && !p->written;
    if (!running && !unsaved)
        return;
    StreamPrintf(OutputStream, "Warning: ");
    if (running) {
        StreamPrintf(OutputStream, "the following simulation%s still in progress:\n", running > 1 ? "s are" : " is");
        for (LoadedCircuit *c = ft_circuits; c; c = c->next)
            if (c->inProgress)
                StreamPrintf(OutputStream, "\t%s\n", c->name ? c->name : "");
    }
    if (unsaved) {
        if (running)
            StreamPrintf(OutputStream, "and ");
        StreamPrintf(OutputStream, "the following plot%s been saved:\n", unsaved > 1 ? "s haven't" : " hasn't");
        for (Plot *p = plot_list; p; p = p->next)
            if (p->vectors && !p->written)
                StreamPrintf(OutputStream, "%s\t%s, %s\n", p->typeName ? p->typeName : "",
                             p->title ? p->title : "", p->name ? p->name : "");
    }
}

void com_quit(WordList *)
{
    // The warnings only inform; nothing waits for an answer, and the exit follows in any case.
    ft_quitwarnings();
    ft_printdone();
    AppFatalExit(0);
}

void com_bug(WordList *)
{
    std::string address = string_setting("bugaddress", BUG_ADDRESS);
    StreamPrintf(OutputStream, "Please send %s bug reports to %s.\n", cp_programname(), address.c_str());
}

void com_version(WordList *args)
{
    if (!args) {
        // the version text begins with a blank of its own
        StreamPrintf(OutputStream, "Program: %s, version: %s\n", sim()->name, trimmed(sim()->version).c_str());
        if (*BUILD_DATE)
            StreamPrintf(OutputStream, "Date built: %s\n", trimmed(BUILD_DATE).c_str());
        return;
    }
    // the version text begins with a blank that the words lose
    char *text = cp_wltostring(args);
    // Matching versions pass silently. The words are joined again before comparing, so a version
    // of several words is compared whole, though the note names only the first word.
    if (text && trimmed(text) != trimmed(sim()->version)) {
        std::fprintf(stderr, "Note: rawfile is version %s (current version is %s)\n", args->word, sim()->version);
        std::fflush(stderr);
    }
    vtmem_free(&text);
}

// Turns the version text of a raw file into a word list so that com_version can compare it as if
// typed. Runs of white space count as one break: "a  b" gives two words.
void ft_rawfile_version(const char *words)
{
    WordList *tail = nullptr;
    for (const char *p = words; *p;) {
        // The cast keeps characters above 127 from reaching isspace as negative values, which it
        // does not accept.
        while (*p && std::isspace((unsigned char)*p))
            p++;
        const char *start = p;
        while (*p && !std::isspace((unsigned char)*p))
            p++;
        if (p > start) {
            // One byte is added for the terminator, so "ab" takes three. The word then goes to the
            // list, which is released after com_version returns.
            char *word = static_cast<char *>(vtmem_malloc(size_t(p - start) + 1));
            std::memcpy(word, start, size_t(p - start));
            word[p - start] = '\0';
            tail = cp_wlinsert(tail, word);
        }
    }
    // Insertion keeps tail at the newest word, so the head has to be found again before the list
    // is used.
    WordList *args = cp_wlfirst(tail);
    com_version(args);
    cp_wlfree(args);
}

void com_where(WordList *)
{
    if (!ft_curckt || !ft_curckt->ckt) {
        StreamPrintf(ErrorStream, "Error: no circuit loaded.\n");
        return;
    }
    // the trouble fields also name what was last unconverged on the way to a solution
    char *message = ft_curckt->ckt->troubleSeen ? sim()->troubleMessage(ft_curckt->ckt, nullptr) : nullptr;
    // Null covers both cases: no trouble was recorded, or the simulator had no text for it.
    // Otherwise the message is owned here and freed after printing.
    if (!message) {
        StreamPrintf(ErrorStream, "No nonconvergence recorded.\n");
        return;
    }
    std::printf("Last nonconvergence at %s", message);
    std::fflush(stdout);
    vtmem_free(&message);
}

void com_aspice(WordList *)
{
    StreamPrintf(ErrorStream, "Asynchronous spice jobs are not available.\n");
}

void com_jobs(WordList *)
{
    StreamPrintf(ErrorStream, "Asynchronous spice jobs are not available.\n");
}

void com_rspice(WordList *args)
{
    // Exactly one word is accepted; none or more than one gives the same message.
    if (!args || args->next) {
        StreamPrintf(ErrorStream, "Error: you must supply the input deck name.\n");
        return;
    }
    std::string output = make_temp_file("out");
    std::string raw = make_temp_file("raw");
    std::error_code ec;
    // Both files are needed. If only one could be made, it is removed again so that nothing is
    // left behind.
    if (output.empty() || raw.empty()) {
        StreamPrintf(ErrorStream, "Error: can't make temporary files for the remote run.\n");
        if (!output.empty())
            std::filesystem::remove(output, ec);
        if (!raw.empty())
            std::filesystem::remove(raw, ec);
        return;
    }
    StreamPrintf(OutputStream, "Running job, please wait. ");
    // The text has no line end, and the program waits for the job next; the flush makes it appear
    // before the wait.
    std::fflush(OutputStream);
    std::string program = string_setting("rspicepath", RSPICE_PROGRAM);
    // The program receives three arguments in this order: the deck, the file for its text output
    // and the file for its raw data.
    std::string command = quote_argument(program) + " " + quote_argument(args->word ? args->word : "") + " " +
                          quote_argument(output) + " " + quote_argument(raw);
    // A negative result skips the output and the raw file; any other, including a nonzero one,
    // counts as a finished job.
    if (ShellRunCommand(command.c_str()) >= 0) {
        StreamPrintf(OutputStream, "done.\n\n");
        if (FILE *f = std::fopen(output.c_str(), "r")) {
            char line[512];
            // A line longer than 511 characters arrives in pieces, which join up again because
            // nothing is added between them.
            while (std::fgets(line, sizeof line, f))
                StreamPuts(line, OutputStream);
            std::fclose(f);
        } else {
            std::fprintf(stderr, "%s: %s\n", output.c_str(), std::strerror(errno));
        }
        // The file was created empty, so a size of 0 means the job wrote no data. On failure
        // file_size returns the largest value, which is above 0, so ec must be tested as well.
        if (std::filesystem::file_size(raw, ec) > 0 && !ec)
            ft_loadrawfile(raw.c_str());
    }
    // Both files go whether the job ran or not; the error code form ignores a file that can't be
    // removed.
    std::filesystem::remove(output, ec);
    std::filesystem::remove(raw, ec);
}

void com_state(WordList *)
{
    if (!ft_curckt) {
        StreamPrintf(ErrorStream, "Error: no circuit loaded.\n");
        return;
    }
    StreamPrintf(OutputStream, "Current circuit: %s\n", ft_curckt->name ? ft_curckt->name : "");
    if (!ft_curckt->inProgress) {
        StreamPrintf(OutputStream, "No run in progress.\n");
        return;
    }
    // The run is described through the current plot: its name is the type of run, and the length
    // of its scale the number of points. Without a plot or a scale the answers are an empty name
    // and 0.
    StreamPrintf(OutputStream, "Type of run: %s\n", plot_cur && plot_cur->name ? plot_cur->name : "");
    StreamPrintf(OutputStream, "Number of points so far: %d\n",
                 plot_cur && plot_cur->scale ? plot_cur->scale->length : 0);
    StreamPrintf(OutputStream, "(That's all this command does so far)\n");
}

void com_dump(WordList *)
{
    // A circuit entry can exist without its simulator circuit, so both are checked before the
    // dump, as in com_where.
    if (!ft_curckt || !ft_curckt->ckt) {
        StreamPrintf(ErrorStream, "Error: no circuit loaded.\n");
        return;
    }
    if_dumpckt(ft_curckt->ckt, OutputStream);
}
