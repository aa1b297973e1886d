// Glue between the front end and the simulator interface: analysis commands turned into tasks
// and run, options, device and model parameters by name, statistics and the completion words of
// deck lines. Nothing here reaches into the kernel's records.
#include "frontend/ifsim.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/ftmain.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "kernel/simiface.h"
#include "output/outitf.h"

namespace {

// A real that holds an integer parameter's value; false when the cast would not be defined.
bool fits_int32(double value)
{
    // A NaN fails both comparisons, so it is refused along with values out of range. 2147483647.5
    // is refused too, although truncation would bring it back into range.
    return value >= INT32_MIN && value <= INT32_MAX;
}

// The front end's own interface pointer wins when it is set; otherwise the kernel's table stands
// in, so callers use the result without a null check.
SimulatorInterface *sim()
{
    return ft_sim ? ft_sim : &ckt_simulator;
}

// Matches the analysis name, case included, and gives its position in the table or -1. Empty slots
// in the table are passed over. The same index serves createAnalysis and the analyses array.
int analysis_index(const char *name)
{
    SimulatorInterface *s = sim();
    for (int i = 0; i < s->numAnalyses; i++)
        if (s->analyses[i] && std::strcmp(s->analyses[i]->name, name) == 0)
            return i;
    return -1;
}

// The analysis whose dot card the word is the keyword of, as "tran" of ".tran"; -1 for none.
int analysis_of_card(const char *word)
{
    SimulatorInterface *s = sim();
    for (int i = 0; i < s->numAnalyses; i++)
        if (word && s->analyses[i] && s->analyses[i]->card && std::strcmp(s->analyses[i]->card, word) == 0)
            return i;
    return -1;
}

// Relies on zeroed memory: next and the value start out null, so a VAR_LIST starts as an empty
// list. The name is copied, and list elements pass null to stay unnamed. The caller owns the
// result.
Variable *new_var(const char *name, int type)
{
    auto *v = static_cast<Variable *>(vtmem_calloc(1, sizeof(Variable)));
    v->type = static_cast<uint8_t>(type);
    v->name = name ? dup_string(name) : nullptr;
    return v;
}

// Device tables hold their row counts by pointer, and a null pointer counts as a table without
// rows.
int row_count(const int *count)
{
    return count ? *count : 0;
}

const char *type_word_given(int type)
{
    switch (type) {
    case VAR_BOOL: return "boolean";
    case VAR_NUMBER: return "integer";
    case VAR_REAL: return "real";
    case VAR_STRING: return "string";
    case VAR_LIST: return "list";
    default: return "something strange";
    }
}

// Bits outside PV_KINDMASK, such as PV_SET, are dropped first so that the kind alone picks the
// word. These words carry the newline that ends the message in if_option, while those of
// type_word_given stand in mid-sentence.
const char *type_word_expected(uint32_t type)
{
    switch (type & PV_KINDMASK) {
    case PV_FLAG: return "flag.\n";
    case PV_INTEGER: return "integer.\n";
    case PV_REAL: return "real.\n";
    case PV_STRING: return "string.\n";
    default: return "something strange.\n";
    }
}

bool in_list(const char *name, const char *const *list, size_t count)
{
    for (size_t i = 0; i < count; i++)
        if (std::strcmp(name, list[i]) == 0)
            return true;
    return false;
}

// Device letters and the number of nodes a card of that letter names.
int letter_node_count(char letter)
{
    // Setting bit 0x20 folds upper case to lower, so M and m both give 4. A letter not listed
    // gives 0, which if_addcardkwords takes as nothing to add.
    switch (letter | 0x20) {
    case 'b': case 'c': case 'd': case 'f': case 'h': case 'i': case 'l': case 'r': case 'v':
    case 'w':
        return 2;
    case 'j': case 'q': case 'u': case 'z':
        return 3;
    case 'e': case 'g': case 'm': case 'o': case 's': case 't':
        return 4;
    default:
        return 0;
    }
}

// The one buffer whose address if_getparam returns. Each call overwrites it, so a caller has to
// convert or copy the value before asking for another.
ParmValue static_value;

}  // namespace

// Turns a command word into a run of one task. An analysis word builds a fresh special task from
// the words, "run" goes back to the default task, and "resume" continues whichever task is
// current.
int if_run(SimCircuit *ckt, const char *word, WordList *words, SymbolTables *tables)
{
    SimulatorInterface *s = sim();
    LoadedCircuit *circuit = ft_curckt;
    bool analysis = analysis_of_card(word) >= 0;
    if (!circuit || !ckt)
        return 2;
    ErrorCode err;

    // The command is turned back into a deck line so that the ordinary card parser can read it:
    // the words tran 1n 100n become ".tran 1n 100n".
    if (analysis) {
        char *joined = cp_wltostring(words);
        std::string text = std::string(".") + (joined ? joined : "");
        vtmem_free(&joined);
        DeckCard card = {};
        card.text = dup_string(text.c_str());

        // Only remembered for now. The current task may be this very one, and it is still to be
        // copied from.
        Task *oldSpecial = circuit->specialTask;
        void *uid = nullptr;
        Task *task = nullptr;
        // The task is created under the uid, so newTask runs only once newUid has succeeded.
        if ((err = newUid(ckt, &uid, nullptr, "special", 2, nullptr)) ||
            (err = s->newTask(ckt, &task, uid))) {
            ft_simerror(err, task ? "newTask" : "newUid");
            vtmem_free(&card.text);
            return 2;
        }
        // The new task starts from the contents of the current one, so this has to come before
        // currentTask is redirected.
        inp_copy_task(circuit->currentTask, task);
        circuit->specialTask = task;
        // The new task gets its own options job, and currentOptions is pointed at it. Since
        // if_option writes through that pointer, later settings go to this task and not to the one
        // before. Without an options analysis in the table both pointers stay as they were.
        int optIndex = analysis_index("options");
        if (optIndex >= 0) {
            AnalysisJob *options = nullptr;
            if ((err = newUid(ckt, &uid, nullptr, "options", 1, nullptr))) {
                ft_simerror(err, "newUid");
                vtmem_free(&card.text);
                return 2;
            }
            if ((err = s->createAnalysis(ckt, optIndex, uid, &options, task))) {
                ft_simerror(err, "createOptions");
                vtmem_free(&card.text);
                return 2;
            }
            circuit->specialOptions = options;
            circuit->currentOptions = options;
        }
        circuit->currentTask = task;
        // Safe to delete only after the copy is made and currentTask points elsewhere; earlier,
        // the circuit could be left with a dangling current task.
        if (oldSpecial && (err = s->deleteTask(ckt, oldSpecial))) {
            ft_simerror(err, "deleteTask");
            vtmem_free(&card.text);
            return 2;
        }
        inp_parse_cards(ckt, &card, tables, task);
        // A complaint from the parser is printed as a warning and does not stop the run that
        // follows.
        if (card.errorText)
            StreamPrintf(ErrorStream, "Warning: %s\n", card.errorText);
        vtmem_free(&card.text);
        vtmem_free(&card.errorText);
    }
    // This switches the current task and its options together, so that both belong to the same
    // task. The special task stays in place until the next analysis command replaces it.
    if (std::strcmp(word, "run") == 0) {
        circuit->currentTask = circuit->defaultTask;
        circuit->currentOptions = circuit->defaultOptions;
    }

    // The second argument to doAnalyses tells a fresh start, 1, from a continuation, 0. A resume
    // therefore depends on currentTask being as the last run left it.
    if (analysis || std::strcmp(word, "run") == 0) {
        err = s->doAnalyses(ckt, 1, circuit->currentTask);
    } else if (std::strcmp(word, "resume") == 0) {
        err = s->doAnalyses(ckt, 0, circuit->currentTask);
    } else {
        StreamPrintf(ErrorStream, "if_run: Internal Error: bad run type %s\n", word);
        return 2;
    }
    if (err == OK)
        return 0;
    // E_REFUSED adds no message here but still returns 2. A pause does go through ft_simerror and
    // then returns 1.
    if (err != E_REFUSED)
        ft_simerror(err, "doAnalyses");
    return err == E_PAUSE ? 1 : 2;
}

// Sets one option by name, with type telling what value points at: an int, a double or characters.
// It returns 1 for a settable kernel option of a suitable type and for the unsupported and
// obsolete names. Front-end flags, unknown names and values of the wrong type give 0.
int if_option(SimCircuit *ckt, const char *name, int type, const void *value)
{
    // The lengths 5 and 4 are written out in the in_list calls below and must change with these
    // arrays. The lists are consulted after the parameter table has missed, so a simulator that
    // does offer "method" still has it set.
    static const char *const unsupported[] = {"itl3", "itl5", "lvltim", "maxord", "method"};
    static const char *const obsolete[] = {"limpts", "limtim", "lvlcod", "nomod"};
    if (!name)
        return 0;
    // This name and the three after it raise flags of the front end and stop here. The value given
    // with them is ignored and the kernel is not told.
    if (std::strcmp(name, "acct") == 0) {
        ft_acctflag = 1;
        return 0;
    }
    if (std::strcmp(name, "list") == 0) {
        ft_listflag = 1;
        return 0;
    }
    if (std::strcmp(name, "opts") == 0) {
        ft_optsflag = 1;
        return 0;
    }
    if (std::strcmp(name, "nopage") == 0) {
        ft_nopage = 1;
        return 0;
    }
    // Accepted without effect or message.
    if (std::strcmp(name, "node") == 0)
        return 0;

    int optIndex = analysis_index("options");
    if (optIndex < 0) {
        StreamPrintf(ErrorStream, "Warning:  .options card unsupported\n");
        return 0;
    }
    const AnalysisType *options = sim()->analyses[optIndex];
    const ParmRow *row = nullptr;
    // A row has to carry PV_SET. A keyword that can be asked for but not set is passed over and
    // handled like a name that was not found.
    for (int i = 0; i < options->parmCount; i++)
        if (std::strcmp(options->parms[i].keyword, name) == 0 && (options->parms[i].type & PV_SET)) {
            row = &options->parms[i];
            break;
        }
    if (!row) {
        if (in_list(name, unsupported, 5)) {
            StreamPrintf(ErrorStream, "Warning: option %s is currently unsupported.\n", name);
            return 1;
        }
        if (in_list(name, obsolete, 4)) {
            StreamPrintf(ErrorStream, "Warning: option %s is obsolete.\n", name);
            return 1;
        }
        return 0;
    }

    ParmValue pv = {};
    bool fits = true;
    switch (row->type & PV_KINDMASK) {
    case PV_FLAG:
        pv.iValue = 1;  // a flag option is set by naming it, whatever value it is given
        break;
    case PV_INTEGER:
        // A real is accepted for an integer option when it fits, and the cast cuts toward zero:
        // 7.9 becomes 7.
        if (type == VAR_NUMBER && value)
            pv.iValue = *static_cast<const int *>(value);
        else if (type == VAR_REAL && value && fits_int32(*static_cast<const double *>(value)))
            pv.iValue = static_cast<int32_t>(*static_cast<const double *>(value));
        else
            fits = false;
        break;
    case PV_REAL:
        if (type == VAR_REAL && value)
            pv.rValue = *static_cast<const double *>(value);
        else if (type == VAR_NUMBER && value)
            pv.rValue = *static_cast<const int *>(value);
        else
            fits = false;
        break;
    case PV_STRING:
        if (type == VAR_STRING && value)
            pv.sValue = dup_string(static_cast<const char *>(value));
        else
            fits = false;
        break;
    default:
        StreamPrintf(ErrorStream, "if_option: Internal Error: bad option type %d.\n", row->type);
        return 0;
    }
    if (!fits) {
        StreamPrintf(ErrorStream, "Error: bad type given for option %s --\n", name);
        StreamPrintf(ErrorStream, "\ttype given was %s, type expected was %s", type_word_given(type),
                     type_word_expected(row->type));
        // An option named without a value arrives as a boolean, hence the extra hint about the
        // equals sign.
        if (type == VAR_BOOL)
            StreamPrintf(ErrorStream, "\t(Note that you must use an = to separate option name and value.)\n");
        return 0;
    }
    // The options job hangs from the loaded circuit, so without one the value has nowhere to go.
    // That is reported, and the result is still 1 because the option itself is known.
    if (ckt) {
        AnalysisJob *job = ft_curckt ? ft_curckt->currentOptions : nullptr;
        ErrorCode err = sim()->setAnalysisParm(ckt, job, row->id, &pv);
        if (err)
            ft_simerror(err, "setAnalysisParm(options)");
    } else {
        StreamPrintf(ErrorStream, "Simulation parameter \"%s\" can't be set until\n", name);
        StreamPrintf(ErrorStream, "a circuit has been loaded.\n");
    }
    // With a circuit, the string copy was handed to setAnalysisParm and is left alone. Without one
    // nothing took it over, so it is released here.
    if ((row->type & PV_KINDMASK) == PV_STRING && !ckt)
        vtmem_free(&pv.sValue);
    return 1;
}

void if_dumpckt(SimCircuit *, FILE *stream)
{
    StreamPrintf(stream, "diagnostic output dump unavailable.\n");
}

// A null circuit is allowed, and the tables are freed in that case too.
void if_destroyckt(SimCircuit *ckt, SymbolTables *tables)
{
    if (ckt) {
        ErrorCode err = sim()->deleteCircuit(ckt);
        if (err)
            ft_simerror(err, "deleteCircuit");
    }
    // with the circuit gone nothing refers to the names any more
    inp_free_tables_and_names(tables);
}

char *if_errtext(ErrorCode code)
{
    return inp_error_text(code);
}

// Tries instances first and models second, so a name borne by both gives the instance. The result
// is an index into the simulator's devices table, or -1. When an instance is found, *model is not
// written, so callers start both pointers at null and tell the cases apart by them.
int if_finddevmod(SimCircuit *ckt, char *name, Instance **inst, Model **model)
{
    int type = -1;
    Instance *found = nullptr;
    if (sim()->findInstance(ckt, &type, &found, name, nullptr, nullptr) == OK && found) {
        if (inst)
            *inst = found;
        return type;
    }
    if (inst)
        *inst = nullptr;
    // findInstance was given the address of type, so the value is reset before the model search
    // uses it.
    type = -1;
    Model *m = nullptr;
    if (sim()->findModel(ckt, &type, &m, name) == OK && m) {
        if (model)
            *model = m;
        return type;
    }
    if (model)
        *model = nullptr;
    return -1;
}

// Finds a row by keyword among the parameters that can be asked for. A null name selects the first
// instance row marked PV_PRINCIPAL, as when if_setparam is given "@r1" without brackets; for a
// model table it gives null.
const ParmRow *if_findparm(const DeviceType *type, const char *name, int modelFlag)
{
    if (!type)
        return nullptr;
    int count = row_count(modelFlag ? type->modelParmCount : type->instanceParmCount);
    const ParmRow *rows = modelFlag ? type->modelParms : type->instanceParms;
    if (!rows)
        return nullptr;
    for (int i = 0; i < count; i++) {
        const ParmRow &row = rows[i];
        if (!name) {
            if (!modelFlag && (row.type & PV_PRINCIPAL))
                return &row;
            continue;
        }
        if (!(row.type & PV_ASK) || std::strcmp(row.keyword, name) != 0)
            continue;
        // A row marked PV_UNINTERESTING resolves to the row just before it, so table order
        // matters: a match at row 3 returns row 2. Row 0 has no predecessor and is returned
        // itself.
        if ((row.type & PV_UNINTERESTING) && i > 0)
            return &rows[i - 1];
        return &row;
    }
    return nullptr;
}

// Splits "@m1[vth]" into "m1" and "vth". "@m1" becomes "m1" with a null parameter, and a name
// without the @ is left as it is. The old *name is freed and replaced, so it must come from vtmem;
// the caller owns both results.
void if_splitdevparm(char **name, char **param)
{
    if (param)
        *param = nullptr;
    if (!name || !*name || (*name)[0] != '@')
        return;
    const char *text = *name + 1;
    const char *open = std::strchr(text, '[');
    if (!open) {
        // Copied before the free, because text points into the old name.
        char *device = dup_string(text);
        vtmem_free(name);
        *name = device;
        return;
    }
    std::string device(text, static_cast<size_t>(open - text));
    // A missing closing bracket is tolerated: "@m1[vth" still gives the parameter "vth".
    const char *close = std::strchr(open + 1, ']');
    std::string parameter = close ? std::string(open + 1, static_cast<size_t>(close - open - 1))
                                  : std::string(open + 1);
    if (param)
        *param = dup_string(parameter.c_str());
    vtmem_free(name);
    *name = dup_string(device.c_str());
}

ParmValue *if_getparam(SimCircuit *ckt, int, Instance *inst, Model *model, const ParmRow *row, int index)
{
    if (!row)
        return nullptr;
    static_value = {};
    // The index travels two ways. An instance query takes it through a selector, but askModelParm
    // has no such argument, so there it can arrive only in the value that the answer then
    // replaces.
    static_value.iValue = index;
    ParmValue select = {};
    select.iValue = index;
    ErrorCode err = inst ? sim()->askInstanceParm(ckt, inst, row->id, &static_value, &select)
                         : sim()->askModelParm(ckt, model, row->id, &static_value);
    if (err) {
        ft_simerror(err, "if_getparam");
        return nullptr;
    }
    return &static_value;
}

// Builds a front-end variable of the type that the row's kind calls for, named after the row's
// description and not its keyword. The caller owns it. A missing argument or a kind without a case
// gives null.
Variable *parmtovar(const ParmValue *value, const ParmRow *row)
{
    if (!value || !row)
        return nullptr;
    Variable *v = nullptr;
    uint32_t kind = row->type & PV_KINDMASK;
    switch (kind) {
    case PV_FLAG:
        v = new_var(row->description, VAR_BOOL);
        v->value.boolean = value->iValue != 0;
        break;
    case PV_INTEGER:
        v = new_var(row->description, VAR_NUMBER);
        v->value.number = value->iValue;
        break;
    case PV_REAL:
        v = new_var(row->description, VAR_REAL);
        v->value.real = value->rValue;
        break;
    case PV_COMPLEX:
        v = new_var(row->description, VAR_REAL);
        // The imaginary part is dropped: 3+4j is shown as 3.
        v->value.real = value->cValue.real;
        break;
    case PV_STRING:
        // the variable owns its text: the device keeps its own
        v = new_var(row->description, VAR_STRING);
        v->value.string = dup_string(value->sValue ? value->sValue : "");
        break;
    case PV_VECTOR | PV_REAL: {
        v = new_var(row->description, VAR_LIST);
        // Each element is put in front of the list, so the values 1, 2, 3 are listed as 3, 2, 1. A
        // null array leaves the list empty.
        for (int i = 0; i < value->v.numValue && value->v.vec.rVec; i++) {
            Variable *element = new_var(nullptr, VAR_REAL);
            element->value.real = value->v.vec.rVec[i];
            element->next = v->value.list;
            v->value.list = element;
        }
        break;
    }
    default:
        StreamPrintf(ErrorStream, "parmtovar: Internal Error: bad PARM type %d.\n", kind);
        return nullptr;
    }
    return v;
}

Variable *if_devparmvars(SimCircuit *ckt, char **name, const char *param, int index)
{
    // Without a parameter the request is for statistics: the one called *name, or the whole set
    // when there is no name.
    if (!param)
        return if_getstat(ckt, name ? *name : nullptr);
    if (!ckt || !name || !*name || !ft_curckt || !ft_curckt->symbols)
        return nullptr;
    // The name passes through the symbol table first, and the lookup below uses *name as that call
    // leaves it, which is why a pointer to the pointer is passed in.
    inp_insert_name(name, ft_curckt->symbols);
    Instance *inst = nullptr;
    Model *model = nullptr;
    int type = if_finddevmod(ckt, *name, &inst, &model);
    if (type < 0) {
        StreamPrintf(ErrorStream, "Error: no such device or model name %s\n", *name);
        return nullptr;
    }
    const DeviceType *device = sim()->devices[type];
    if (std::strcmp(param, "all") == 0) {
        int count = row_count(inst ? device->instanceParmCount : device->modelParmCount);
        const ParmRow *rows = inst ? device->instanceParms : device->modelParms;
        Variable *chain = nullptr;
        for (int i = 0; rows && i < count; i++) {
            if (!(rows[i].type & PV_ASK))
                continue;
            // Converted at once, since the next turn of the loop overwrites the shared buffer. A
            // row that cannot be read is reported and skipped while the others are kept.
            ParmValue *value = if_getparam(ckt, type, inst, model, &rows[i], index);
            Variable *v = value ? parmtovar(value, &rows[i]) : nullptr;
            if (!v) {
                StreamPrintf(ErrorStream, "Internal Error: no parameter '%s' on device '%s'\n",
                             rows[i].keyword, device->name);
                continue;
            }
            // Entries go in front, so the chain runs from the last row of the table to the first.
            v->next = chain;
            chain = v;
        }
        return chain;
    }
    // Once type is valid, either inst or model is set but not both, so this flag picks the table
    // of whichever was found.
    const ParmRow *row = if_findparm(device, param, model != nullptr && !inst);
    if (!row) {
        StreamPrintf(ErrorStream, "Error: no such parameter %s.\n", param);
        return nullptr;
    }
    ParmValue *value = if_getparam(ckt, type, inst, model, row, index);
    return value ? parmtovar(value, row) : nullptr;
}

// Converts a variable to the kind the row asks for and sends it to the instance, or to the model
// when inst is null. Neither row nor value may be null; if_setparam makes sure of both before it
// calls.
ErrorCode if_assignparam(SimCircuit *ckt, int, Instance *inst, Model *model, const ParmRow *row,
                         const Variable *value)
{
    ParmValue pv = {};
    switch (row->type & PV_KINDMASK) {
    case PV_FLAG:
    case PV_INTEGER:
        // Casting a real outside the int range is undefined in C++, so 3e9 is refused with
        // E_PARMVAL. A real that fits is cut toward zero: 2.7 is stored as 2.
        if (value->type == VAR_REAL && !fits_int32(value->value.real)) {
            StreamPrintf(ErrorStream, "Error: %g out of range for \"%s\"\n", value->value.real, row->keyword);
            return E_PARMVAL;
        }
        pv.iValue = value->type == VAR_BOOL ? value->value.boolean
                    : value->type == VAR_NUMBER ? value->value.number
                                                : static_cast<int32_t>(value->value.real);
        break;
    case PV_REAL:
        pv.rValue = value->type == VAR_NUMBER ? value->value.number : value->value.real;
        break;
    default:
        // Strings, complex numbers and vectors can be read through parmtovar but not assigned
        // here.
        StreamPrintf(ErrorStream, "Can't assign to \"%s\"\n", row->keyword);
        return E_UNSUPP;
    }
    return inst ? sim()->setInstanceParm(ckt, inst, row->id, &pv, nullptr)
                : sim()->setModelParm(ckt, model, row->id, &pv);
}

int if_setparam(SimCircuit *ckt, char **name, const char *param, Variable *value, int modelFlag)
{
    char *split = nullptr;
    // The parameter in brackets replaces whatever param was passed, and "@r1" leaves it null,
    // which asks for the principal one. The split text is owned here, so each return below has to
    // free it.
    if (name && *name && (*name)[0] == '@') {
        if_splitdevparm(name, &split);
        param = split;
    }
    int result = 0;
    if (!ckt || !name || !*name || !ft_curckt || !ft_curckt->symbols) {
        vtmem_free(&split);
        return E_NODEV;
    }
    inp_insert_name(name, ft_curckt->symbols);
    Instance *inst = nullptr;
    Model *model = nullptr;
    int type = if_finddevmod(ckt, *name, &inst, &model);
    if (type < 0) {
        StreamPrintf(ErrorStream, "Error: no such device or model name %s\n", *name);
        vtmem_free(&split);
        return E_NODEV;
    }
    const DeviceType *device = sim()->devices[type];
    const ParmRow *row = modelFlag ? if_findparm(device, param, 1) : if_findparm(device, param, 0);
    if (!row && !modelFlag)
        row = if_findparm(device, param, 1);
    if (!row) {
        if (param)
            StreamPrintf(ErrorStream, "Error: no such parameter %s.\n", param);
        else
            StreamPrintf(ErrorStream, "Error: no default parameter.\n");
        vtmem_free(&split);
        return E_BADPARM;
    }
    // With a null value nothing is assigned and the result is 0, so such a call just checks that
    // the device and parameter exist.
    if (value)
        result = if_assignparam(ckt, type, inst, model, row, value);
    vtmem_free(&split);
    return result;
}

// Feeds the completion lists from one deck line. "m1 d g s b nch" adds m1 as a device and d, g, s
// and b as nodes; the count of 4 for the letter m keeps the model name out.
void if_addcardkwords(const char *line)
{
    if (!line)
        return;
    // code-model instance lines name connections whose class is not known; they add nothing
    if (line[0] == 'a' || line[0] == 'A')
        return;
    while (*line == ' ' || *line == '\t')
        line++;
    if (!*line || *line == '*' || *line == '.')
        return;
    char *copy = dup_string(line);
    char *cursor = copy;
    char *token = next_token(&cursor);
    int nodes = token ? letter_node_count(token[0]) : 0;
    if (nodes > 0) {
        cp_addkword(KW_DEVICES, token);
        for (int i = 0; i < nodes; i++) {
            // A card with fewer nodes than its letter calls for simply ends the loop.
            char *node = next_token(&cursor);
            if (!node)
                break;
            cp_addkword(KW_NODES, node);
            vtmem_free(&node);
        }
    }
    vtmem_free(&token);
    vtmem_free(&copy);
}

// Looks the keyword up in the analysis table and puts the question to the job by id. The type is
// checked because it indexes that table, and E_BADPARM stands for a bad type and an unknown
// keyword alike.
ErrorCode if_askanalparm(SimCircuit *ckt, int type, AnalysisJob *job, const char *keyword, ParmValue *value)
{
    SimulatorInterface *s = sim();
    if (type < 0 || type >= s->numAnalyses || !s->analyses[type])
        return E_BADPARM;
    const AnalysisType *analysis = s->analyses[type];
    for (int i = 0; i < analysis->parmCount; i++)
        if (std::strcmp(analysis->parms[i].keyword, keyword) == 0)
            return s->askAnalysisParm(ckt, job, analysis->parms[i].id, value);
    return E_BADPARM;
}

// Finds the transient job of the current task through the uid made from its job name, then reads
// the three times from it. The result is 1 when each could be read and 0 otherwise.
int if_gettranparams(LoadedCircuit *circuit, double *tstart, double *tstop, double *tstep)
{
    int tran = analysis_index("TRAN");
    if (!circuit || !circuit->currentTask || tran < 0)
        return 0;
    void *uid = nullptr;
    if (newUid(circuit->ckt, &uid, nullptr, sim()->analyses[tran]->jobName, 1, nullptr))
        return 0;
    AnalysisJob *job = nullptr;
    if (sim()->findAnalysis(circuit->ckt, nullptr, &job, uid, circuit->currentTask) || !job)
        return 0;
    ParmValue value = {};
    double *places[] = {tstart, tstop, tstep};
    const char *keys[] = {"tstart", "tstop", "tstep"};
    // Times are stored as they are read, so a failure on tstop returns 0 with tstart already
    // written. A null destination is skipped, but its parameter is still asked for.
    for (int i = 0; i < 3; i++) {
        if (if_askanalparm(circuit->ckt, tran, job, keys[i], &value))
            return 0;
        if (places[i])
            *places[i] = value.rValue;
    }
    return 1;
}

// Gives the one statistic called name or, for a null name, a chain of the askable ones that the
// caller owns.
Variable *if_getstat(SimCircuit *ckt, const char *name)
{
    int optIndex = analysis_index("options");
    if (optIndex < 0) {
        StreamPrintf(ErrorStream, "Warning:  statistics unsupported\n");
        return nullptr;
    }
    const AnalysisType *options = sim()->analyses[optIndex];
    // The questions are put to the head of the current task, while the options table supplies just
    // the keywords and ids.
    AnalysisJob *job = ft_curckt && ft_curckt->currentTask ? &ft_curckt->currentTask->head : nullptr;
    if (!ckt || !job)
        return nullptr;
    Variable *chain = nullptr;
    Variable **tail = &chain;
    for (int i = 0; i < options->parmCount; i++) {
        const ParmRow &row = options->parms[i];
        // A row asked for by name need not carry PV_ASK; the simulator's answer then decides.
        if (name ? std::strcmp(row.keyword, name) != 0 : !(row.type & PV_ASK))
            continue;
        ParmValue value = {};
        ErrorCode err = sim()->askAnalysisParm(ckt, job, row.id, &value);
        // An error of -1 abandons the whole request and frees the chain built so far. Any other
        // error leaves out just that row.
        if (err == -1) {
            StreamPrintf(ErrorStream, "if_getstat: Internal Error: can't get %s\n", row.keyword);
            cp_freevars(chain);
            return nullptr;
        }
        if (err)
            continue;
        Variable *v = parmtovar(&value, &row);
        if (name)
            return v;
        if (v) {
            *tail = v;
            // Appending through the last next field keeps the chain in table order.
            tail = &v->next;
        }
    }
    return chain;
}
