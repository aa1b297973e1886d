// Dot cards: analysis cards become jobs of the task being built, .ic and .nodeset set node
// values, .options cards reach the options job, and obsolete or unknown cards are marked.
#include <cstring>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpsim.h"

namespace {

// Serves formats with one or two "%s". With one, b stays empty and snprintf ignores the surplus
// argument. The caller gets a new block, with room to spare because each "%s" is counted but not
// printed.
char *format_message(const char *format, const char *a, const char *b = "")
{
    size_t length = strlen(format) + strlen(a) + strlen(b) + 1;
    char *text = (char *)vtmem_malloc(length);
    snprintf(text, length, format, a, b);
    return text;
}

// Returns the index that the simulator calls take as the analysis type, or -1 when no record has
// exactly this name.
int find_analysis(const char *name)
{
    int count = inp_analysis_count();
    for (int i = 0; i < count; i++)
        if (strcmp(inp_analysis(i)->name, name) == 0)
            return i;
    return -1;
}

// Decides whether optional fields follow on a card. An empty text counts as blank; only spaces and
// tabs are skipped.
bool only_blanks(const char *text)
{
    while (*text == ' ' || *text == '\t')
        text++;
    return *text == '\0';
}

// The state of one analysis card while its fields are read.
struct AnalysisCard {
    SimCircuit *ckt;
    SymbolTables *tables;
    DeckCard *card;
    // Each helper below moves it past what it reads, so the order of calls in a parser is the
    // order of the fields on the card.
    char *cursor;
    int type;
    // Null until begin_analysis makes the job. The setters need it and the type, so they may run
    // only after begin_analysis returned true.
    AnalysisJob *job;
    // Borrowed: parse_dot_card owns the text and frees it once the card's parser has returned.
    const char *keyword;     // the card's first word

    void report(ErrorCode error) { inp_card_error(card, inp_error_text(error)); }

    // A failure is reported on the card but not returned, so the parser goes on with the next
    // field.
    void set(const char *keyword, ParmValue *value)
    {
        report(inp_set_analysis_param(ckt, type, job, keyword, value));
    }

    // reads one field of the given type and sets it under the keyword
    void field(const char *keyword, uint32_t valueType)
    {
        ParmValue *value = inp_get_value(ckt, &cursor, valueType, tables);
        // The message may be null, when the number was out of range and is already noted for the
        // card loop.
        if (!value) {
            inp_card_error(card, inp_value_error());
            return;
        }
        // a text the job keeps is interned: the tables own it, as every name of the parse
        if (valueType == PV_STRING)
            inp_insert_name(&value->sValue, tables);
        set(keyword, value);
    }

    // dec, oct, lin ...: a flag parameter named by the word itself
    void flag_word()
    {
        // For "dec" the parameter called "dec" is set to 1. The words are not checked here; a word
        // the analysis does not take shows up as the error that set reports.
        char *word;
        inp_get_token(&cursor, &word, 1);
        ParmValue value = {};
        value.iValue = 1;
        set(word, &value);
        vtmem_free(&word);
    }

    // Reads "dec 10 1 100" as dec=1, numsteps=10, start=1 and stop=100. The .ac, .disto, .noise
    // and .sens parsers share it, so a change here reaches all four.
    void sweep()
    {
        flag_word();
        field("numsteps", PV_INTEGER);
        field("start", PV_REAL);
        field("stop", PV_REAL);
    }

    // The caller frees the word or hands it on. With gobble 0 the character after the word stays
    // at the cursor, which lets output_field test for parentheses.
    char *token(int gobble)
    {
        char *word;
        inp_get_token(&cursor, &word, gobble);
        return word;
    }
};

// Says when the card text is kept relative to createAnalysis. In both keeping modes an unsupported
// analysis is not kept, while one whose job could not be made is.
enum Keep { KEEP_NONE, KEEP_BEFORE_JOB, KEEP_AFTER_JOB };

// Creates the job of an analysis card; false when the simulator lacks the analysis. The card
// text goes to the Simulation Control window where the keep mode says so.
bool begin_analysis(AnalysisCard &a, const char *typeName, const char *unsupported, Task *task,
                    Keep keep = KEEP_NONE)
{
    // Also stored for the setters, which pass the type along with the job.
    a.type = find_analysis(typeName);
    if (a.type < 0) {
        inp_card_error(a.card, inp_copy_text(unsupported));
        return false;
    }
    if (keep == KEEP_BEFORE_JOB)
        inp_keep_analysis_card(a.card->text);
    // A record without a job name lends its analysis name to the job.
    const char *jobName = inp_analysis(a.type)->jobName;
    char *name = dup_string(jobName ? jobName : inp_analysis(a.type)->name);
    inp_insert_name(&name, a.tables);
    a.report(inp_sim()->createAnalysis(a.ckt, a.type, name, &a.job, task));
    if (keep == KEEP_AFTER_JOB)
        inp_keep_analysis_card(a.card->text);
    // The job was null before the call, so this tells whether one was made. An error that still
    // left a job is reported and the card is read on.
    return a.job != nullptr;
}

// The output of .sens and .tf: v(pos), v(pos,neg) or i(source). False after a syntax error.
bool output_field(AnalysisCard &a, bool needParen, CircuitNode *ground)
{
    // For "v(2,3)" outpos is node 2, outneg node 3 and outname "V(2,3)"; for "v(2)" outneg is
    // ground and outname "V(2)". For "i(vin)" the source goes to outsrc and no outname is set.
    char *kind = a.token(0);
    bool voltage = strcmp(kind, "v") == 0;
    bool current = strcmp(kind, "i") == 0;
    vtmem_free(&kind);
    if (voltage) {
        // .sens insists on the parenthesis, .tf passes false and skips this check.
        if (needParen && *a.cursor != '(') {
            inp_card_error(a.card, inp_copy_text("Syntax error: '(' expected after 'v'\n"));
            return false;
        }
        char *positive = a.token(0);
        ParmValue value = {};
        // The name is printed into outname below, so the pointer must still lead to valid text
        // after this call; it is not freed here for that reason.
        inp_insert_term(a.ckt, &positive, a.tables, &value.nValue);
        a.set("outpos", &value);
        char *outname;
        // A closing parenthesis right after the first node means that no second one was given, and
        // the output is measured against ground.
        if (*a.cursor == ')') {
            value.nValue = ground;
            a.set("outneg", &value);
            outname = format_message("V(%s)", positive);
        } else {
            char *negative = a.token(0);
            inp_insert_term(a.ckt, &negative, a.tables, &value.nValue);
            a.set("outneg", &value);
            outname = format_message("V(%s,%s)", positive, negative);
        }
        inp_insert_name(&outname, a.tables);
        // Cleared so that nothing of the node value set before is left beside the text.
        value = ParmValue{};
        value.sValue = outname;
        a.set("outname", &value);
        return true;
    }
    if (current) {
        a.field("outsrc", PV_INSTANCE);
        return true;
    }
    inp_card_error(a.card, inp_copy_text("Syntax error: voltage or current expected.\n"));
    return false;
}

void parse_noise(AnalysisCard &a, Task *task, CircuitNode *)
{
    // Kept before the analysis is looked up, so the card is kept even when noise is unsupported.
    // The call below therefore uses the default mode, which does not keep it a second time.
    inp_keep_analysis_card(a.card->text);
    if (!begin_analysis(a, "NOISE", "Noise analysis unsupported\n", task))
        return;
    char *kind = a.token(1);
    bool voltage = strcmp(kind, "v") == 0 || strcmp(kind, "V") == 0;
    vtmem_free(&kind);
    if (!voltage) {
        inp_card_error(a.card, inp_copy_text(
            "bad syntax [.noise v(OUT) SRC {DEC OCT LIN} NP FSTART FSTOP <PTSPRSUM>]\n"));
        return;
    }
    a.field("output", PV_STRING);
    // After the first node is read, a ")" still ahead means that a second one follows. "v(5,3) vin
    // ..." gives outputref 3; for "v(5) vin ..." the test counts on the first read having passed
    // the ")". It scans the whole rest of the card.
    if (strchr(a.cursor, ')')) {
        a.field("outputref", PV_STRING);
    } else {
        ParmValue none = {};
        a.set("outputref", &none);
    }
    a.field("input", PV_STRING);
    a.sweep();
    if (!only_blanks(a.cursor)) {
        a.field("ptspersum", PV_INTEGER);
    } else {
        // Without the last field the parameter is set to 0 explicitly.
        ParmValue zero = {};
        a.set("ptspersum", &zero);
    }
}

// Takes the output, then an optional "pct", then "ac" with a sweep, "dc", or nothing. The syntax
// error is reported for any other word.
void parse_sens(AnalysisCard &a, Task *task, CircuitNode *ground)
{
    if (!begin_analysis(a, "SENS", "Sensitivity unsupported.\n", task, KEEP_BEFORE_JOB))
        return;
    if (!output_field(a, true, ground))
        return;
    char *word = a.token(1);
    if (strcmp(word, "pct") == 0) {
        ParmValue on = {};
        on.iValue = 1;
        a.set("pct", &on);
        // The next word replaces "pct" in the same variable, so the single free at the end covers
        // both ways through.
        vtmem_free(&word);
        word = a.token(1);
    }
    if (strcmp(word, "ac") == 0) {
        a.sweep();
    } else if (strcmp(word, "dc") == 0) {
        ParmValue on = {};
        on.iValue = 1;
        // Unlike "ac", "dc" is a bare flag with no fields to read after it.
        a.set("dc", &on);
    } else if (word[0]) {
        inp_card_error(a.card, inp_copy_text("Syntax error: 'ac' or 'dc' expected.\n"));
    }
    vtmem_free(&word);
}

void parse_tran(AnalysisCard &a, Task *task, CircuitNode *)
{
    if (!begin_analysis(a, "TRAN", "Transient analysis unsupported\n", task, KEEP_BEFORE_JOB))
        return;
    a.field("tstep", PV_REAL);
    a.field("tstop", PV_REAL);
    double number;
    // Two optional numbers by position: tmax can be given only after tstart. In ".tran 1n 100n 0
    // 2n" tstart is 0 and tmax 2n. In ".tran 1n 100n uic" the number read fails without moving the
    // cursor, so uic is still there for the word test below.
    if (inp_read_number_token(&a.cursor, &number)) {
        ParmValue value = {};
        value.rValue = number;
        a.set("tstart", &value);
        if (inp_read_number_token(&a.cursor, &number)) {
            value.rValue = number;
            a.set("tmax", &value);
        }
    }
    // One word is read here and nothing after it. A word other than uic is reported, while the job
    // keeps the times already set.
    if (!only_blanks(a.cursor)) {
        char *word = a.token(1);
        if (strcmp(word, "uic") == 0) {
            ParmValue on = {};
            on.iValue = 1;
            a.set("uic", &on);
        } else {
            inp_card_error(a.card, inp_copy_text(" Error: unknown parameter on .tran - ignored\n"));
        }
        vtmem_free(&word);
    }
}

void parse_op(AnalysisCard &a, Task *task, CircuitNode *)
{
    // The card has no fields, so the result does not matter; a failure has been reported by then.
    begin_analysis(a, "DCOP", "DC operating point analysis unsupported\n", task);
}

void parse_ac(AnalysisCard &a, Task *task, CircuitNode *)
{
    if (begin_analysis(a, "AC", "AC small signal analysis unsupported\n", task, KEEP_BEFORE_JOB))
        a.sweep();
}

void parse_dc(AnalysisCard &a, Task *task, CircuitNode *)
{
    if (!begin_analysis(a, "DCTransfer", "DC transfer curve analysis unsupported\n", task, KEEP_BEFORE_JOB))
        return;
    a.field("name1", PV_INSTANCE);
    a.field("start1", PV_REAL);
    a.field("stop1", PV_REAL);
    a.field("step1", PV_REAL);
    // Any further text starts a second sweep, and then all four fields are read, as in ".dc v1 0 5
    // 1 v2 0 3 1". A missing one is reported by field.
    if (!only_blanks(a.cursor)) {
        a.field("name2", PV_INSTANCE);
        a.field("start2", PV_REAL);
        a.field("stop2", PV_REAL);
        a.field("step2", PV_REAL);
    }
}

void parse_disto(AnalysisCard &a, Task *task, CircuitNode *)
{
    if (!begin_analysis(a, "DISTO", "Small signal distortion analysis unsupported\n", task, KEEP_AFTER_JOB))
        return;
    a.sweep();
    // The frequency ratio is optional; without it the parameter is not set at all.
    if (!only_blanks(a.cursor))
        a.field("f2overf1", PV_REAL);
}

void parse_pz(AnalysisCard &a, Task *task, CircuitNode *)
{
    if (!begin_analysis(a, "PZ", "pole-zero analysis unsupported\n", task))
        return;
    a.field("nodei", PV_NODE);
    a.field("nodeg", PV_NODE);
    a.field("nodej", PV_NODE);
    a.field("nodek", PV_NODE);
    // The last two words are flags that name their own parameters: ".pz 1 0 3 0 cur pol" sets cur
    // and pol to 1.
    a.flag_word();
    a.flag_word();
}

void parse_tf(AnalysisCard &a, Task *task, CircuitNode *ground)
{
    // The && order matters: the job must exist before the output is read, and the input source is
    // read only after a valid output.
    if (begin_analysis(a, "TF", "DC Transfer function analysis unsupported\n", task) &&
        output_field(a, false, ground))
        a.field("insrc", PV_INSTANCE);
}

// Reads repeated "v(node) value" groups up to the end of the card. A syntax error or a bad value
// ends the card, but the nodes set before it keep their values. An empty list is accepted
// silently.
void parse_node_values(SimCircuit *ckt, SymbolTables *tables, DeckCard *card, char *cursor,
                       const char *parmName)
{
    const ParmRow *row = nullptr;
    int count = inp_node_parm_count();
    for (int i = 0; i < count; i++)
        if (strcmp(inp_node_parms()[i].keyword, parmName) == 0)
            row = &inp_node_parms()[i];
    if (!row) {
        inp_card_error(card, format_message("%s unknown to simulator. \n", parmName));
        return;
    }
    while (!only_blanks(cursor)) {
        char *letter;
        inp_get_token(&cursor, &letter, 1);
        bool fits = strcmp(letter, "v") == 0 || strcmp(letter, "V") == 0;
        vtmem_free(&letter);
        if (!fits) {
            inp_card_error(card, format_message(" Error: .%s syntax error.\n", parmName));
            return;
        }
        char *name;
        inp_get_token(&cursor, &name, 1);
        CircuitNode *node = nullptr;
        // The node is inserted from its name alone, so a card may mention a node before any device
        // card does.
        inp_insert_term(ckt, &name, tables, &node);
        ParmValue *value = inp_get_value(ckt, &cursor, PV_REAL, tables);
        if (!value) {
            inp_card_error(card, inp_value_error());
            return;
        }
        // A refused value is reported and the loop goes on with the next node.
        inp_card_error(card, inp_error_text(inp_sim()->setNodeParm(ckt, node, row->id, value)));
    }
}

// Gives the message for a card that is recognised but not carried out. It is consulted only when
// dot_cards has no row for the keyword, so a keyword in both tables would never reach its notice.
struct Notice {
    const char *keyword;
    const char *text;
};

const Notice notices[] = {
    {".width", " Warning: obsolete control card - ignored \n"},
    {".print", " Warning: obsolete control card - ignored \n"},
    {".plot", " Warning: obsolete control card - ignored \n"},
    {".four", "Use fourier command to obtain fourier analysis\n"},
    {".fourier", "Use fourier command to obtain fourier analysis\n"},
    {".temp", " Warning: .TEMP card obsolete - use .options TEMP and TNOM\n"},
    {".subckt", " Warning: Subcircuits not yet implemented - ignored \n"},
    {".ends", " Warning: Subcircuits not yet implemented - ignored \n"},
};

// Frees the text of string values and leaves other kinds alone. A null value is accepted, so
// callers can pass a failed read straight in.
void release_string(ParmValue *value, uint32_t type)
{
    if (value && (type & PV_KINDMASK) == PV_STRING)
        vtmem_free(&value->sValue);
}

// The empty parser is needed: without a row in dot_cards the card would be marked as
// unimplemented.
void parse_model(AnalysisCard &, Task *, CircuitNode *)
{
    // pass 1 has read it
}

// ".ic" becomes "ic" and ".nodeset" becomes "nodeset". The cursor is already past the keyword, so
// it stands at the first node.
void parse_node_card(AnalysisCard &a, Task *, CircuitNode *)
{
    // the keyword without its dot names the node parameter
    parse_node_values(a.ckt, a.tables, a.card, a.cursor, a.keyword + 1);
}

void parse_options_card(AnalysisCard &a, Task *task, CircuitNode *)
{
    // Options go to the current circuit's options job when there is one; otherwise the task itself
    // is passed in the job's place.
    AnalysisJob *options = ft_curckt && ft_curckt->currentOptions ? ft_curckt->currentOptions
                                                                  : (AnalysisJob *)task;
    inp_parse_options(a.ckt, options, a.card, a.tables);
}

struct DotCard {
    const char *keyword;
    void (*parse)(AnalysisCard &a, Task *task, CircuitNode *ground);  // null: the deck ends here
};

// One row per card keyword; an analysis's keyword is the one its record gives as its card.
const DotCard dot_cards[] = {
    {".op", parse_op},
    {".ac", parse_ac},
    {".dc", parse_dc},
    {".tran", parse_tran},
    {".disto", parse_disto},
    {".noise", parse_noise},
    {".pz", parse_pz},
    {".sens", parse_sens},
    {".tf", parse_tf},
    {".model", parse_model},
    {".end", nullptr},
    {".ic", parse_node_card},
    {".nodeset", parse_node_card},
    {".options", parse_options_card},
    {".option", parse_options_card},
    {".opt", parse_options_card},
};

}  // namespace

// Returns 1 for .end, which tells the caller to stop, and 0 for all other cards, including those
// with errors. Errors are put on the card and not returned.
int parse_dot_card(SimCircuit *ckt, SymbolTables *tables, DeckCard *card, Task *task,
                   CircuitNode *ground)
{
    AnalysisCard a = {ckt, tables, card, card->text, -1, nullptr, nullptr};
    // Reading the keyword moves a.cursor, so the parsers start at the first field. The text must
    // live until the parser returns, because a.keyword points to it.
    char *keyword = a.token(1);
    a.keyword = keyword;
    const DotCard *row = nullptr;
    for (const DotCard &r : dot_cards)
        if (strcmp(keyword, r.keyword) == 0)
            row = &r;
    int result = 0;
    if (row && row->parse) {
        row->parse(a, task, ground);
    } else if (row) {
        result = 1;
    } else {
        // The general message stands unless a notice has a better one for this keyword.
        const char *text = " unimplemented control card - error \n";
        for (const Notice &notice : notices)
            if (strcmp(keyword, notice.keyword) == 0)
                text = notice.text;
        inp_card_error(card, inp_copy_text(text));
    }
    vtmem_free(&keyword);
    return result;
}

void inp_parse_options(SimCircuit *ckt, AnalysisJob *optionsJob, DeckCard *card, SymbolTables *tables)
{
    // Only the option names and types come from this record; the values go to the job the caller
    // passed.
    int type = find_analysis("options");
    if (type < 0) {
        inp_card_error(card, inp_copy_text("errr:  analysis options table not found\n"));
        return;
    }
    const AnalysisType *options = inp_analysis(type);
    char *cursor = card->text;
    char *token;
    inp_get_token(&cursor, &token, 1);  // the card keyword
    vtmem_free(&token);
    while (!only_blanks(cursor)) {
        inp_get_token(&cursor, &token, 1);
        // A rest that is not blank but yields no word ends the card, which keeps the loop from
        // repeating without progress.
        if (!token[0]) {
            vtmem_free(&token);
            break;
        }
        bool matched = false;
        for (int i = 0; i < options->parmCount; i++) {
            const ParmRow &row = options->parms[i];
            if (strcmp(row.keyword, token) != 0)
                continue;
            // A row that can be neither set nor asked for names a known option without effect. Its
            // value is still read and released, so that the cursor moves past it and the next word
            // is again an option name.
            if ((row.type & (PV_SET | PV_ASK)) == 0) {
                inp_card_error(card, format_message(" Warning: %s not yet implemented - ignored \n", token));
                release_string(inp_get_value(ckt, &cursor, row.type, tables), row.type);
                matched = true;
                break;
            }
            // A row that can only be asked for does not match; the search goes on for a settable
            // row of the same keyword. If there is none, the option is reported as unknown.
            if (!(row.type & PV_SET))
                continue;
            ParmValue *value = inp_get_value(ckt, &cursor, row.type & PV_KINDMASK, tables);
            // A value that could not be read counts as E_PARMVAL, so one test below covers both
            // kinds of failure.
            ErrorCode error = value ? inp_sim()->setAnalysisParm(ckt, optionsJob, row.id, value) : E_PARMVAL;
            release_string(value, row.type);  // the options keep no texts
            // Stays silent when the value is missing because of a number out of range: that fault
            // is noted and the card loop reports it. An error from the simulator with a value at
            // hand is always shown.
            if (error && (value || !inp_number_fault_noted()))
                inp_card_error(card, format_message("Warning:  can't set optione %s\n", token));
            matched = true;
            break;
        }
        if (!matched)
            inp_card_error(card, inp_copy_text(" Error: unknown option - ignored\n"));
        vtmem_free(&token);
    }
}

void inp_keep_analysis_card(const char *text)
{
    SimCtrlKeepCard(text);
}

// With mode -1 only the jobs of the given type stay; with any other mode exactly those are
// removed. For jobs of types 2, 4, 2 and index 2, mode -1 leaves 2, 2 and mode 0 leaves 4. The
// result is 0 in every case, also for a null task.
int inp_remove_by_value(SimCircuit *ckt, Task *task, int analysisIndex, int mode)
{
    (void)ckt;
    if (!task)
        return 0;
    // Points at the link that leads to the job, not at the job, so removing the first one needs no
    // special case.
    AnalysisJob **link = &task->jobs;
    while (*link) {
        AnalysisJob *job = *link;
        bool same = job->type == analysisIndex;
        if (mode == -1 ? !same : same) {
            *link = job->next;
            // The link was moved to the next job before this, so it is not advanced here; doing so
            // would skip a job. Only the job's own block is freed.
            vtmem_free(&job);
        } else {
            link = &job->next;
        }
    }
    return 0;
}
