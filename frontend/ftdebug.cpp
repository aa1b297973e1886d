// The debug list: breakpoints (stop), traces, incremental plots and saves, the commands that
// add, list and delete them, and the test after every output point of a run.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/cpdefs.h"
#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/cpcommands.h"
#include "frontend/ftcmds.h"
#include "frontend/ftmain.h"
#include "output/ftparse.h"
#include "frontend/ftrun.h"
#include "output/deckout.h"
#include "output/outitf.h"
#include "output/vecdefs.h"

// Keeps the chain dbs of numbered debug entries and decides after an output point whether the run
// stops. Entries are linked by nextEntry, and the records of one entry, such as the conditions of
// a stop, by nextCondition. com_stop and com_iplot put a whole chain on the list through
// append_entry, while com_save and com_trace go through ft_adddebug, which makes a separate entry
// for a name. During a run ft_bpcheck counts down the steps set by com_step, then tests the
// entries with satisfied, and returns 0 to stop or 1 to go on. com_sttus and com_delete work on
// the same list.
int32_t debugnumber = 1;
// Set to 1 by ft_bpcheck when a breakpoint holds; running out of steps returns 0 there without
// touching it.
int32_t ft_bpstop = 0;
// Points left before a step command stops the run; at 0 or below, ft_bpcheck skips the countdown.
int32_t ft_steps_left = 0;
int32_t ft_steps_total = 0;

namespace {

DebugRecord *new_record(int kind)
{
    auto *d = static_cast<DebugRecord *>(vtmem_calloc(1, sizeof(DebugRecord)));
    d->kind = static_cast<uint8_t>(kind);
    return d;
}

// The list may hold a stop: set by every entry appended here, where stops come in, and cleared
// by a test of a point that finds none, so that the points of a run without breakpoints test
// nothing (a run saving every node has thousands of entries).
bool stops_listed = false;

// Walks to the end so that entries stay in the order they were given, and ft_bpcheck reports the
// earliest one that holds. The entry may already carry its nextCondition chain.
void append_entry(DebugRecord *entry)
{
    stops_listed = true;
    DebugRecord **place = &dbs;
    while (*place)
        place = &(*place)->nextEntry;
    *place = entry;
}

// An empty word passes too, since no character fails; com_delete tests for it separately, and
// com_stop takes it as a count of 0.
bool all_digits(const char *word)
{
    for (const char *c = word; *c; c++)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

std::string number_text(int number)
{
    return std::to_string(number);
}

// One operand of "when": a number, or a name kept for lookup at each point.
void read_operand(const char *word, char **name, double *value)
{
    // numparse gets the address of a separate cursor, so word still points at the start of the
    // text when it is kept as a name.
    char *cursor = const_cast<char *>(word);
    double *number = numparse(&cursor, 1);
    if (number)
        *value = *number;
    else
        *name = dup_string(word);
}

// Returns 0 for an unknown operator, which com_stop reports as a syntax error, so no DBC_ code may
// be 0. Both spellings count: "ge" and ">=" give DBC_GTE.
int compare_code(const char *op)
{
    struct Op { const char *word; const char *symbol; int code; };
    static const Op ops[] = {
        {"eq", "=", DBC_EQU}, {"ne", "<>", DBC_NEQ}, {"gt", ">", DBC_GT},
        {"lt", "<", DBC_LT}, {"ge", ">=", DBC_GTE}, {"le", "<=", DBC_LTE},
    };
    for (const Op &o : ops)
        if (std::strcmp(op, o.word) == 0 || std::strcmp(op, o.symbol) == 0)
            return o.code;
    return 0;
}

// The value of one side of a condition at this point, or false after its message.
bool side_value(const char *name, double number, Plot *plot, double *value)
{
    if (!name) {
        *value = number;
        return true;
    }
    // The name is first looked up as a vector of the given plot; if that fails, the text is parsed
    // and evaluated as an expression.
    DataVector *v = plot ? vec_find_in_plot(name, plot) : nullptr;
    if (!v) {
        WordList *words = cp_wlsingle(name);
        ParseNode *tree = ft_parsewords(words, 1);
        cp_wlfree(words);
        if (tree) {
            // The flag is raised only around the evaluation; a return placed between the two calls
            // would leave it set.
            ft_setbpeval(1);
            v = ft_evaluate(tree);
            ft_setbpeval(0);
            ft_freetree(tree);
        }
    }
    if (!v || v->length < 1) {
        StreamPrintf(ErrorStream, "Error: %s: no such node\n", name);
        return false;
    }
    // The condition is tested on the last element, and for complex data on its real part alone.
    // The length test above keeps this index from becoming -1.
    int last = v->length - 1;
    if (isreal(v))
        *value = v->realData ? v->realData[last] : 0.0;
    else
        *value = v->complexData ? v->complexData[last].real : 0.0;
    return true;
}

// Starts at the second record because com_sttus has already printed the name of the first.
void print_names(const DebugRecord *d, FILE *stream)
{
    for (const DebugRecord *n = d->nextCondition; n; n = n->nextCondition)
        StreamPrintf(stream, " %s", n->leftName ? n->leftName : "");
}

}  // namespace

// Makes one entry from the whole line: an "after n" or "when a op b" group becomes a record in the
// nextCondition chain, and ft_bpcheck stops only where all of them hold. "stop after 10 when v(1)
// > 5" gives two records and stops at count 10 if v(1) is above 5 there. The list is touched only
// after all words have parsed.
void com_stop(WordList *args)
{
    DebugRecord *head = nullptr;
    DebugRecord *last = nullptr;
    const WordList *w = args;
    // head is captured by reference, so the chain built so far is freed. The calls come before the
    // record of the failing condition is made, so no record is left outside the chain.
    auto syntax_error = [&]() {
        StreamPrintf(ErrorStream, "Syntax error.\n");
        ft_freedebugs(head);
    };
    while (w) {
        const char *word = w->word ? w->word : "";
        DebugRecord *d = nullptr;
        if (std::strcmp(word, "after") == 0 && w->next) {
            const char *count = w->next->word ? w->next->word : "";
            if (!all_digits(count)) {
                syntax_error();
                return;
            }
            d = new_record(DB_STOPAFTER);
            d->count = count[0] ? std::atoi(count) : 0;
            w = w->next->next;
        } else if (std::strcmp(word, "when") == 0 && w->next && w->next->next && w->next->next->next) {
            const WordList *a = w->next;
            const WordList *op = a->next;
            const WordList *b = op->next;
            int code = compare_code(op->word ? op->word : "");
            if (!code) {
                syntax_error();
                return;
            }
            // Joins an operator that arrives as two words: in "when a > = 5" the code becomes
            // DBC_GTE and b moves on from "=" to "5".
            if ((code == DBC_GT || code == DBC_LT) && b->word && b->word[0] == '=') {
                code = code == DBC_GT ? DBC_GTE : DBC_LTE;
                b = b->next;
                if (!b) {
                    syntax_error();
                    return;
                }
            }
            d = new_record(DB_STOPWHEN);
            d->comparison = static_cast<uint8_t>(code);
            read_operand(a->word ? a->word : "", &d->leftName, &d->leftValue);
            read_operand(b->word ? b->word : "", &d->rightName, &d->rightValue);
            w = b->next;
        } else {
            syntax_error();
            return;
        }
        // All conditions of one stop share this number, which is raised once after the loop, so
        // deleting it removes the whole stop.
        d->number = debugnumber;
        if (last)
            last->nextCondition = d;
        else
            head = d;
        last = d;
    }
    if (!head)
        return;
    append_entry(head);
    // com_delete takes the same word out of KW_DEBUGNUMS when the entry goes by its number.
    cp_addkword(KW_DEBUGNUMS, number_text(debugnumber).c_str());
    debugnumber++;
}

// Here a word takes its own number, unlike the conditions of a stop, yet all records form one
// entry. With debugnumber at 3, "iplot a b" numbers a 3 and b 4 and chains b before a. com_sttus
// then shows entry 4 as "iplot b a", and com_delete finds it under 4, the number of its first
// record.
void com_iplot(WordList *args)
{
    DebugRecord *chain = nullptr;
    for (const WordList *w = args; w; w = w->next) {
        char *word = cp_dequote(w->word ? w->word : "");
        DebugRecord *d;
        if (std::strcmp(word, "all") == 0) {
            d = new_record(DB_IPLOTALL);
            vtmem_free(&word);
        } else {
            d = new_record(DB_IPLOT);
            d->leftName = word;
        }
        d->number = debugnumber++;
        d->nextCondition = chain;  // the last word's record comes first
        chain = d;
    }
    if (chain)
        append_entry(chain);
}

void com_save(WordList *args)
{
    if (!args)
        return;
    char *text = cp_wltostring(args);
    WordList *nodes = nullptr;
    // Only a text with a parenthesis goes through the node list parser; if that yields nothing,
    // the words are used as typed.
    if (text && std::strchr(text, '('))
        nodes = ft_parse_nodelist(text);
    vtmem_free(&text);
    // 4 selects saves in ft_adddebug; another value, such as the 16 from com_trace, selects
    // traces.
    ft_adddebug(nodes ? nodes : args, 4);
    cp_wlfree(nodes);
}

void com_trace(WordList *args)
{
    if (args)
        ft_adddebug(args, 16);
}

// Makes one word for a matching device, such as "@r1[i]" for device r1 and parameter i. Device
// names are cut to 200 characters first.
WordList *ft_devparmnames(const char *pattern, const char *parameter)
{
    WordList *devices = ft_expanddevnames(pattern);
    WordList *tail = nullptr;
    for (const WordList *d = devices; d; d = d->next) {
        std::string name = d->word ? d->word : "";
        if (name.size() > 200)
            name.resize(200);
        std::string word = "@" + name + "[" + parameter + "]";
        tail = cp_wlinsert(tail, dup_string(word.c_str()));
    }
    cp_wlfree(devices);
    return cp_wlfirst(tail);
}

// Adds a save or trace for the words not yet listed. A set finds duplicates and a remembered tail
// takes new entries, so thousands of names need no walk of the list for each. It bypasses
// append_entry and leaves stops_listed alone, which is right only while no stop is made here.
void ft_adddebug(WordList *words, int what)
{
    struct Pair { const char *pattern; const char *parameter; };
    static const Pair currents[] = {
        {"r*", "i"}, {"c*", "i"}, {"b*", "i"}, {"d*", "id"}, {"l*", "i"}, {"s*", "i"},
        {"q*", "icc"}, {"j*", "id"}, {"z*", "iss"}, {"m*", "id"}, {"v*", "i"},
    };
    static const char *const powers[] = {"r*", "c*", "b*", "d*", "l*", "s*", "q*",
                                         "j*", "m*", "z*", "i*", "v*", "w*"};
    bool appended = false;
    // The names already on the list for this kind, and its last entry, found once for all words
    const int named = what == 4 ? DB_SAVE : DB_TRACE, everything = what == 4 ? DB_SAVEALL : DB_TRACEALL;
    // The views point into the leftName strings of the records, so no record may be freed while
    // the set is in use.
    std::unordered_set<std::string_view> listed;
    bool listedAll = false;
    DebugRecord *tail = nullptr;
    for (DebugRecord *d = dbs; d; d = d->nextEntry) {
        if (d->kind == named && d->leftName)
            listed.insert(d->leftName);
        else if (d->kind == everything && !d->leftName)
            listedAll = true;
        tail = d;
    }
    // A copy is needed because allcur and allpow append names to the list while it is being
    // walked.
    WordList *list = cp_wlcopy(words);
    for (WordList *w = list; w; w = w->next) {
        char *word = cp_dequote(w->word ? w->word : "");
        if (std::strncmp(word, "allcur", 6) == 0 || std::strncmp(word, "allpow", 6) == 0) {
            bool current = word[3] == 'c';
            WordList *last = w;
            while (last->next)
                last = last->next;
            size_t count = current ? sizeof currents / sizeof currents[0] : sizeof powers / sizeof powers[0];
            for (size_t i = 0; i < count; i++) {
                WordList *names = current ? ft_devparmnames(currents[i].pattern, currents[i].parameter)
                                          : ft_devparmnames(powers[i], "p");
                if (!names)
                    continue;
                // The names go at the end of the list, so the loop reaches them later and puts
                // them through the same duplicate test as typed words.
                last->next = names;
                names->previous = last;
                while (last->next)
                    last = last->next;
            }
            vtmem_free(&word);
            continue;
        }
        bool all = std::strcmp(word, "all") == 0;
        if (all ? listedAll : listed.count(word) > 0) {
            vtmem_free(&word);
            continue;  // the number it would have taken is not used
        }
        DebugRecord *d = new_record(all ? everything : named);
        d->number = debugnumber++;
        if (all) {
            vtmem_free(&word);
            listedAll = true;
        } else {
            d->leftName = word;
            listed.insert(d->leftName);
        }
        if (tail)
            tail->nextEntry = d;
        else
            dbs = d;
        tail = d;
        appended = true;
    }
    cp_wlfree(list);
    // the first entry changes what a run keeps as much as any later one
    if (appended)
        OUTmarkRunsStale();
}

void com_step(WordList *args)
{
    // Without a word this is one step. Both counters are set before com_resume, because ft_bpcheck
    // reads them while the run goes on.
    int n = args && args->word ? std::atoi(args->word) : 1;
    ft_steps_left = ft_steps_total = n;
    com_resume(nullptr);
}

int ft_bpcheck(Plot *plot, int count)
{
    if (ft_steps_left > 0) {
        // After "step 3" the first two points go on to the breakpoint test below, and the third
        // stops here before any condition is looked at. A single step stops without a message.
        if (--ft_steps_left == 0) {
            if (ft_steps_total > 1)
                StreamPrintf(ErrorStream, "Stopped after %d steps.\n", ft_steps_total);
            return 0;
        }
    }
    if (!stops_listed)
        return 1;
    bool stops = false;
    for (DebugRecord *entry = dbs; entry; entry = entry->nextEntry) {
        stops = stops || entry->kind == DB_STOPAFTER || entry->kind == DB_STOPWHEN;
        bool holds = true;
        bool any = false;
        // The conditions of an entry are joined by "and": the first one that fails ends the walk.
        for (DebugRecord *c = entry; c && holds; c = c->nextCondition) {
            if (c->kind == DB_STOPAFTER)
                holds = count == c->count;
            else if (c->kind == DB_STOPWHEN)
                holds = satisfied(c, plot) != 0;
            else
                holds = false;  // traces, iplots and saves never stop a run
            any = true;
        }
        if (any && holds) {
            ft_bpstop = 1;
            StreamPrintf(ErrorStream, "%-2d: condition met: stop", entry->number);
            printcond(entry, ErrorStream);
            StreamPrintf(ErrorStream, "\n");
            return 0;
        }
    }
    // Reached only when the whole list was scanned without a hit, so stops is complete here. Once
    // the last stop has been deleted, the next point tested this way clears the flag.
    stops_listed = stops;
    return 1;
}

// A side without a value makes the condition false after its message, so an unknown name does not
// stop the run. Equality is exact, with no tolerance for rounding.
int satisfied(const DebugRecord *d, Plot *plot)
{
    double left = 0.0;
    double right = 0.0;
    if (!side_value(d->leftName, d->leftValue, plot, &left) ||
        !side_value(d->rightName, d->rightValue, plot, &right))
        return 0;
    switch (d->comparison) {
    case DBC_EQU: return left == right;
    case DBC_NEQ: return left != right;
    case DBC_GT: return left > right;
    case DBC_LT: return left < right;
    case DBC_GTE: return left >= right;
    case DBC_LTE: return left <= right;
    default:
        StreamPrintf(ErrorStream, "satisfied: Internal Error: bad cond %d\n", d->comparison);
        return 0;
    }
}

void printcond(const DebugRecord *record, FILE *stream)
{
    // Indexed by the comparison code, so the order must follow the DBC_ values from DBC_EQU to
    // DBC_LTE; index 0 is the unused "no operator".
    static const char *const ops[] = {"", " =", " <>", " >", " <", " >=", " <="};
    for (const DebugRecord *d = record; d; d = d->nextCondition) {
        if (d->kind == DB_STOPAFTER) {
            StreamPrintf(stream, " after %ld", static_cast<long>(d->count));
        } else {
            if (d->leftName)
                StreamPrintf(stream, " when %s", d->leftName);
            else
                StreamPrintf(stream, " when %lg", d->leftValue);
            if (d->comparison >= DBC_EQU && d->comparison <= DBC_LTE)
                StreamPrintf(stream, "%s", ops[d->comparison]);
            else
                StreamPrintf(ErrorStream, "printcond: Internal Error: bad cond %d", d->comparison);
            if (d->rightName)
                StreamPrintf(stream, " %s", d->rightName);
            else
                StreamPrintf(stream, " %lg", d->rightValue);
        }
    }
}

void com_sttus(WordList *)
{
    FILE *out = OutputStream;
    for (const DebugRecord *d = dbs; d; d = d->nextEntry) {
        const char *name = d->leftName ? d->leftName : "";
        switch (d->kind) {
        case DB_TRACE: StreamPrintf(out, "%-4d trace %s", d->number, name); break;
        case DB_TRACEALL: StreamPrintf(out, "%-4d trace all", d->number); break;
        case DB_STOPAFTER:
        case DB_STOPWHEN:
            StreamPrintf(out, "%-4d stop", d->number);
            printcond(d, out);
            break;
        case DB_IPLOT:
            StreamPrintf(out, "%-4d iplot %s", d->number, name);
            print_names(d, out);
            break;
        case DB_IPLOTALL: StreamPrintf(out, "%-4d iplot all", d->number); break;
        case DB_SAVE: StreamPrintf(out, "%-4d save %s", d->number, name); break;
        case DB_SAVEALL: StreamPrintf(out, "%-4d save all", d->number); break;
        case DB_DEADIPLOT:
            StreamPrintf(out, "%-4d exiting iplot %s", d->number, name);
            print_names(d, out);
            break;
        default:
            StreamPrintf(ErrorStream, "com_sttus: Internal Error: bad db %d\n", d->kind);
            // Passes over the line end below, since nothing was written to out for this entry.
            continue;
        }
        StreamPrintf(out, "\n");
    }
}

void com_delete(WordList *args)
{
    if (args && args->word && std::strcmp(args->word, "all") == 0) {
        while (dbs) {
            // The link must be read before the entry is freed.
            DebugRecord *next = dbs->nextEntry;
            ft_freedebugs(dbs);
            dbs = next;
        }
        return;
    }
    if (!dbs) {
        StreamPrintf(ErrorStream, "Error: no debugs in effect\n");
        return;
    }
    for (const WordList *w = args; w; w = w->next) {
        const char *word = w->word ? w->word : "";
        if (!word[0] || !all_digits(word)) {
            StreamPrintf(ErrorStream, "Error: %s isn't a number.\n", word);
            continue;
        }
        int number = std::atoi(word);
        // place is the address of the link that leads to the entry, so the first entry is unlinked
        // in the same way as a later one. Only the number of an entry's first record is compared.
        for (DebugRecord **place = &dbs; *place; place = &(*place)->nextEntry) {
            if ((*place)->number != number)
                continue;
            DebugRecord *found = *place;
            *place = found->nextEntry;
            ft_freedebugs(found);
            cp_remkword(KW_DEBUGNUMS, word);
            break;
        }
    }
}

// With a null names it only counts. Otherwise the array and its strings are newly allocated for
// the caller; when there are no saves, *names is left as it was.
int ft_getsaves(char ***names)
{
    int count = 0;
    for (const DebugRecord *d = dbs; d; d = d->nextEntry)
        if (d->kind == DB_SAVE || d->kind == DB_SAVEALL)
            count++;
    if (count == 0 || !names)
        return count;
    char **array = static_cast<char **>(vtmem_calloc(static_cast<size_t>(count), sizeof(char *)));
    int i = 0;
    for (const DebugRecord *d = dbs; d; d = d->nextEntry)
        if (d->kind == DB_SAVE || d->kind == DB_SAVEALL)
            array[i++] = dup_string(d->kind == DB_SAVEALL ? "all" : d->leftName);
    *names = array;
    return count;
}

// A "save all" entry answers for any name, even a null one; otherwise the match must be exact.
int ft_issaved(const char *name)
{
    for (const DebugRecord *d = dbs; d; d = d->nextEntry) {
        if (d->kind == DB_SAVEALL)
            return 1;
        if (d->kind == DB_SAVE && name && d->leftName && std::strcmp(d->leftName, name) == 0)
            return 1;
    }
    return 0;
}
