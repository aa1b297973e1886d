// Device listings in columns (show, showmod), the alter command, and the expansion of device
// name patterns that save uses: everything that walks a circuit's instances and models by name.
#include <cctype>
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/cpcsh.h"
#include "frontend/ftcmds.h"
#include "frontend/ftmain.h"
#include "output/ftparse.h"
#include "frontend/ifsim.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "kernel/cktdefs.h"
#include "kernel/devdefs.h"
#include "kernel/simiface.h"
#include "output/printcmd.h"
#include "output/vecdefs.h"

namespace {

// The instance bit decides the kind of walk: with it each stop is an instance, without it each
// stop is a model. The listed and all bits matter only when no device words were given.
constexpr int DG_MODELS = 0x4;
constexpr int DG_INSTANCES = 0x8;
constexpr int DG_LISTED = 0x20;
constexpr int DG_ALL = 0x40;
// One column is taken as 11 characters, the width of the " %-10.10s" row label. Most value cells
// print 10, so a line stays within the width that ft_showdevices divides by this.
constexpr int CELL = 11;

// The pointer is looked up on every call, so the walkers follow ft_sim if it changes and fall back
// to the built-in simulator while it is null.
SimulatorInterface *sim()
{
    return ft_sim ? ft_sim : &ckt_simulator;
}

// Upper bound for device type numbers, used by advance to index both the circuit's model lists and
// the simulator's device table. The smaller of the two counts wins, except that a device count of
// zero or less is ignored.
int type_limit(const SimCircuit *ckt)
{
    int count = ckt_type_count(ckt);
    return count < sim()->numDevices || sim()->numDevices <= 0 ? count : sim()->numDevices;
}

const char *uid_text(void *name)
{
    return static_cast<const char *>(name);
}

// A null text becomes an empty string. The cast to unsigned char is needed because tolower is
// undefined for negative char values other than EOF.
std::string lowered(const char *text)
{
    std::string out = text ? text : "";
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A null text matches no pattern, not even "*".
bool glob_nocase(const std::string &pattern, const char *text)
{
    return text && cp_globmatch(lowered(pattern.c_str()).c_str(), lowered(text).c_str());
}

// One selecting word: a lone letter takes every device of that letter; "pattern#model" takes
// the devices of that model; otherwise the word is a wildcard pattern of instance names (or,
// when only models are walked, of model names). Letter case is ignored throughout.
bool word_selects(const char *word, const DeviceIterator *it)
{
    // An empty word puts no restriction on the position.
    if (!word || !*word)
        return true;
    const char *instName = it->instance ? uid_text(it->instance->name) : nullptr;
    const char *modelName = it->model ? uid_text(it->model->name) : nullptr;
    std::string text = word;
    // The last "#" splits the word, so a device pattern may itself contain one.
    size_t hash = text.rfind('#');
    if (hash != std::string::npos) {
        std::string modelPart = text.substr(hash + 1);
        std::string devicePart = text.substr(0, hash);
        // The model part is compared whole, not as a wildcard; if it is empty, as in "m1#", a
        // device of whatever model will do.
        if (!modelName || (!modelPart.empty() && lowered(modelPart.c_str()) != lowered(modelName)))
            return false;
        // A single letter gets a "*" added, so "m#nch" is matched as "m*" among the devices of
        // model nch. In a models-only walk there is no instance name, so the device part is
        // ignored and the model alone decides.
        return devicePart.empty() || !instName || glob_nocase(devicePart + (devicePart.size() == 1 ? "*" : ""), instName);
    }
    if (it->flags & DG_INSTANCES) {
        if (text.size() == 1)
            return instName && std::tolower(static_cast<unsigned char>(instName[0])) ==
                                   std::tolower(static_cast<unsigned char>(text[0]));
        return glob_nocase(text, instName);
    }
    // In a models-only walk a lone letter is tested against the instances, not the model's name:
    // "q" takes a model when at least one of its instances starts with q. A model without
    // instances is therefore not taken by a letter.
    if (text.size() == 1 && it->model) {
        for (const Instance *inst = it->model->instances; inst; inst = inst->next)
            if (std::tolower(static_cast<unsigned char>(uid_text(inst->name)[0])) ==
                std::tolower(static_cast<unsigned char>(text[0])))
                return true;
        return false;
    }
    return glob_nocase(text, modelName);
}

// Without words, the all flag accepts every type and the listed flag only those whose classFlag
// has bit 0 set. With words the flags are not consulted: one matching word is enough.
bool position_matches(const DeviceIterator *it)
{
    if (!it->names)
        return (it->flags & DG_ALL) || ((it->flags & DG_LISTED) && (sim()->devices[it->type]->classFlag & 1));
    for (const WordList *w = it->names; w; w = w->next)
        if (word_selects(w->word, it))
            return true;
    return false;
}

// One step to the next position, matching or not; false past the last device type.
bool advance(DeviceIterator *it)
{
    // The order is instances of a model, then models of a type, then types. devgen_apply and
    // devgen_skip depend on it, since they take a change of type to mean that all matches of the
    // old type are behind them.
    if (it->instance && it->instance->next) {
        it->instance = it->instance->next;
        return true;
    }
    if (it->model && it->model->next) {
        it->model = it->model->next;
        it->instance = it->model->instances;
        return true;
    }
    int limit = type_limit(it->circuit);
    // The type is incremented before it is tested, which is why devgen_start begins at -1. Types
    // with no models in this circuit are passed over.
    while (++it->type < limit) {
        it->model = it->circuit->modelLists[it->type];
        if (it->model) {
            it->instance = it->model->instances;
            return true;
        }
    }
    return false;
}

// An instance walk passes over models that have no instances, because advance stops on them with a
// null instance.
bool position_complete(const DeviceIterator *it)
{
    if ((it->flags & DG_INSTANCES) && !it->instance)
        return false;
    if ((it->flags & DG_MODELS) && !it->model)
        return false;
    return true;
}

// Moves to the next matching position; false at the end.
bool seek(DeviceIterator *it)
{
    while (advance(it)) {
        // Clearing the instance also steers the next advance: with no instance to follow, it goes
        // straight to the next model instead of through this one's instances.
        if (!(it->flags & DG_INSTANCES) && it->model) {
            // models only: one position per model
            it->instance = nullptr;
        }
        if (position_complete(it) && position_matches(it))
            return true;
    }
    return false;
}

const DeviceType *type_of(const DeviceIterator *it)
{
    return sim()->devices[it->type];
}

// The device tables hold their sizes by pointer; a null pointer counts as an empty table.
int row_total(const int *count)
{
    return count ? *count : 0;
}

// The presence of rhsOld is the test for whether parameters that can be asked but not set have
// values to show.
bool circuit_set_up(const SimCircuit *ckt)
{
    return ckt && ckt->rhsOld;
}

// Asks one row of the position's device; false when the device can't deliver it.
bool ask_row(const DeviceIterator *it, int models, const ParmRow *row, ParmValue *value)
{
    // every byte: a union's braces clear only its first member, and a vector's pointer left
    // unset by the ask routine is freed after printing
    std::memset(value, 0, sizeof *value);
    ParmValue select;
    std::memset(&select, 0, sizeof select);
    ErrorCode err = models ? sim()->askModelParm(it->circuit, it->model, row->id, value)
                           : sim()->askInstanceParm(it->circuit, it->instance, row->id, value, &select);
    return err == OK;
}

// Only CELL_VALUE reads the row, so the other kinds may be printed with a null one.
enum CellKind { CELL_NAME_INSTANCE, CELL_NAME_MODEL, CELL_VALUE, CELL_DASH, CELL_UNKNOWN };

// Prints one cell of the position; -1 when the output was interrupted.
int print_cell(const DeviceIterator *it, CellKind kind, int models, const ParmRow *row)
{
    switch (kind) {
    case CELL_NAME_INSTANCE:
    case CELL_NAME_MODEL: {
        void *name = kind == CELL_NAME_INSTANCE ? (it->instance ? it->instance->name : nullptr)
                                                : (it->model ? it->model->name : nullptr);
        return name ? StreamPrintf(OutputStream, " %-9.9s", uid_text(name))
                    : StreamPrintf(OutputStream, " <?????}");
    }
    case CELL_DASH:
        return StreamPrintf(OutputStream, " ---------");
    case CELL_UNKNOWN:
        return StreamPrintf(OutputStream, " ?????????");
    case CELL_VALUE:
        break;
    }
    ParmValue value;
    // A parameter that cannot be delivered fills its cell with question marks, so the columns
    // after it stay aligned and the listing goes on.
    if (!ask_row(it, models, row, &value))
        return StreamPrintf(OutputStream, " ?????????");
    switch (row->type & PV_KINDMASK) {
    case PV_FLAG:
    case PV_INTEGER:
        return StreamPrintf(OutputStream, " %-9d", value.iValue);
    case PV_REAL:
        return StreamPrintf(OutputStream, " %-9.3g", value.rValue);
    case PV_COMPLEX:
        return StreamPrintf(OutputStream, " %3g,%3g", value.cValue.real, value.cValue.imag);
    case PV_STRING:
        return StreamPrintf(OutputStream, " %-9.9s", value.sValue ? value.sValue : "");
    case PV_INSTANCE:
        return StreamPrintf(OutputStream, " %-9.9s ", value.uValue ? uid_text(value.uValue) : "");
    default:
        // a vector (a source's waveform) comes as the asker's own copy
        if (row->type & PV_VECTOR)
            vtmem_free(&value.v.vec.rVec);
        return StreamPrintf(OutputStream, " ******** ");
    }
}

// The cells of up to n matches of the current device type, from a copy of the iterator.
int devgen_apply(const DeviceIterator *it, int n, CellKind kind, int models, const ParmRow *row)
{
    // The caller's position must not move, because each row of a block starts again from the same
    // device; that is what keeps the columns lined up. The copy is on the stack, so it is stepped
    // with seek and not with devgen_next, which frees the iterator at the end.
    DeviceIterator copy = *it;
    int type = it->type;
    for (int i = 0; i < n; i++) {
        if (print_cell(&copy, kind, models, row) < 0)
            return -1;
        // A short last block ends here: with 8 resistors and 6 columns the second block prints 2
        // cells per row.
        if (!seek(&copy) || copy.type != type)
            break;
    }
    return 0;
}

// Chooses the rows of a general listing. Rows that can be asked but not set wait until the circuit
// is set up, uninteresting ones are left out in every mode, and redundant ones appear only in mode
// 2.
bool row_shown(const ParmRow &row, const SimCircuit *ckt, int mode)
{
    if (!(row.type & PV_ASK))
        return false;
    if (!(row.type & PV_SET) && !circuit_set_up(ckt))
        return false;
    if (row.type & PV_UNINTERESTING)
        return false;
    return mode == 2 || !(row.type & PV_REDUNDANT);
}

int ft_showparmrows(const DeviceIterator *it, int models, int mode, int columns)
{
    const DeviceType *dev = type_of(it);
    const ParmRow *rows = models ? dev->modelParms : dev->instanceParms;
    int count = row_total(models ? dev->modelParmCount : dev->instanceParmCount);
    for (int i = 0; rows && i < count; i++) {
        if (!row_shown(rows[i], it->circuit, mode))
            continue;
        if (StreamPrintf(OutputStream, " %-10.10s", rows[i].keyword) < 0 ||
            devgen_apply(it, columns, CELL_VALUE, models, &rows[i]) < 0 ||
            StreamPrintf(OutputStream, "\n") < 0)
            return -1;
    }
    return 0;
}

// Prints one parameter asked for by name. The row_shown filter is not applied, so uninteresting
// and redundant parameters can be listed this way.
int ft_showparmrow(const char *word, const DeviceIterator *it, int models, int columns)
{
    if (StreamPrintf(OutputStream, " %-10.10s", word) < 0)
        return -1;
    const DeviceType *dev = type_of(it);
    const ParmRow *rows = models ? dev->modelParms : dev->instanceParms;
    int count = row_total(models ? dev->modelParmCount : dev->instanceParmCount);
    const ParmRow *found = nullptr;
    for (int i = 0; rows && i < count && !found; i++)
        if ((rows[i].type & PV_ASK) && lowered(rows[i].keyword) == lowered(word))
            found = &rows[i];
    // An unknown name gives question marks, while a known one that can only be asked gives dashes
    // until the circuit is set up. The row is still printed in both cases.
    CellKind kind = !found ? CELL_UNKNOWN
                    : ((found->type & PV_SET) || circuit_set_up(it->circuit)) ? CELL_VALUE
                                                                              : CELL_DASH;
    if (devgen_apply(it, columns, kind, models, found) < 0)
        return -1;
    return StreamPrintf(OutputStream, "\n") < 0 ? -1 : 0;
}

// Types without model parameters get no model line in show and are skipped altogether by showmod.
bool has_model_table(const DeviceType *dev)
{
    return dev->modelParms && row_total(dev->modelParmCount) > 0;
}

// One block of a device type; -1 when the output was interrupted.
int show_block(const DeviceIterator *it, int models, int mode, const WordList *parms, int columns)
{
    const DeviceType *dev = type_of(it);
    if (models) {
        if (StreamPrintf(OutputStream, " %s models (%s)\n", dev->name, dev->description) < 0 ||
            StreamPrintf(OutputStream, " model    ") < 0 ||
            devgen_apply(it, columns, CELL_NAME_MODEL, models, nullptr) < 0)
            return -1;
    } else {
        if (StreamPrintf(OutputStream, " %s: %s\n", dev->name, dev->description) < 0 ||
            StreamPrintf(OutputStream, " %-9.9s", "device") < 0 ||
            devgen_apply(it, columns, CELL_NAME_INSTANCE, models, nullptr) < 0)
            return -1;
        if (has_model_table(dev) && (StreamPrintf(OutputStream, "\n %-9.9s", "model") < 0 ||
                                     devgen_apply(it, columns, CELL_NAME_MODEL, models, nullptr) < 0))
            return -1;
    }
    if (StreamPrintf(OutputStream, "\n") < 0)
        return -1;
    // Naming parameters replaces the general rows unless a mode was asked for too: "r1" lists the
    // usual rows, "r1 : resistance" only that one, and "r1 : + resistance" the usual rows followed
    // by that one.
    if (mode == 0 && !parms)
        mode = 1;
    if (mode && ft_showparmrows(it, models, mode, columns) < 0)
        return -1;
    for (const WordList *w = parms; w; w = w->next)
        if (ft_showparmrow(w->word ? w->word : "", it, models, columns) < 0)
            return -1;
    return StreamPrintf(OutputStream, "\n") < 0 ? -1 : 0;
}

// Splits off the next group (up to ";" or ","): device words, and the parameter words after ":".
struct ShowGroup {
    WordList *devices = nullptr;
    WordList *parms = nullptr;
    int flags = 0;
    // 0 means no choice was made, 1 the usual rows, 2 the redundant ones as well.
    int mode = 0;
};

WordList *append_word(WordList *list, const char *word)
{
    WordList *node = cp_wlsingle(word);
    return list ? cp_wlappend(list, node) : node;
}

// Returns the word after the separator, or null when the words are used up. For "r1 r2 :
// resistance ; c1" the group gets devices r1 and r2 with parameter resistance, and c1 is returned
// as the start of the next group. Separators count only as words of their own.
const WordList *read_group(const WordList *w, ShowGroup *group)
{
    bool afterColon = false;
    for (; w; w = w->next) {
        const char *word = w->word ? w->word : "";
        if (!std::strcmp(word, ";") || !std::strcmp(word, ","))
            return w->next;
        if (!std::strcmp(word, ":")) {
            afterColon = true;  // a second one is dropped
            continue;
        }
        // The same word has two meanings: before the colon it widens the choice of devices, after
        // it the choice of parameters.
        if (!std::strcmp(word, "all") || !std::strcmp(word, "++")) {
            if (afterColon)
                group->mode = 2;
            else
                group->flags |= DG_ALL;
        } else if (!std::strcmp(word, "+")) {
            if (afterColon)
                group->mode = 1;
            else
                group->flags |= DG_LISTED;
        } else if (afterColon) {
            group->parms = append_word(group->parms, word);
        } else {
            group->devices = append_word(group->devices, word);
        }
    }
    return nullptr;
}

// Ends the listing state however the listing ends.
struct ListingMark {
    ListingMark() { listingActive = 1; }
    ~ListingMark()
    {
        listingActive = 0;
        pauseState = 0;
    }
};

}  // namespace

// Returns the first matching position, or null if there is no circuit or no match. The word list
// is referenced, not copied, so it must outlive the iterator. Whoever stops before the end has to
// free the iterator.
DeviceIterator *devgen_start(SimCircuit *circuit, WordList *names, int flags, int models)
{
    if (!circuit)
        return nullptr;
    auto *it = static_cast<DeviceIterator *>(vtmem_calloc(1, sizeof(DeviceIterator)));
    it->circuit = circuit;
    it->names = names;
    // The models base value 0x16 lacks the instance bit 0x8 that 0x1e has, and this alone makes
    // the walk go by models. Without words the listed flag is added, so a plain "show" has
    // something to accept.
    it->flags = (models ? 0x16 : 0x1e) | flags | (names ? 0 : DG_LISTED);
    it->type = -1;
    // The failed iterator is freed through its address and then returned, so this relies on
    // vtmem_free setting the pointer to null; devgen_next signals the end to its callers the same
    // way.
    if (!seek(it))
        vtmem_free(&it);
    return it;
}

void devgen_next(DeviceIterator **iterator)
{
    if (!iterator || !*iterator)
        return;
    if (!seek(*iterator))
        vtmem_free(iterator);
}

// Moves on by up to n matches but stops at the first one of another type, so a new type always
// starts its own block. A huge n skips the rest of the type.
void devgen_skip(DeviceIterator **iterator, int n)
{
    if (!iterator || !*iterator)
        return;
    int type = (*iterator)->type;
    for (int i = 0; i < n && *iterator && (*iterator)->type == type; i++)
        devgen_next(iterator);
}

// Takes one node out of its list and frees it, moving the head if it was the first. head may be
// null when the caller keeps none.
void cp_wlunlink(WordList **head, WordList *node)
{
    if (!node)
        return;
    if (node->previous)
        node->previous->next = node->next;
    if (node->next)
        node->next->previous = node->previous;
    if (head && *head == node)
        *head = node->next;
    // Both links are cleared first so that cp_wlfree sees a list of one and leaves the neighbours
    // alone.
    node->next = node->previous = nullptr;
    cp_wlfree(node);
}

void ft_showdevices(WordList *args, int models)
{
    ListingMark mark;
    if (!ft_curckt || !ft_curckt->ckt) {
        StreamPrintf(ErrorStream, "Error: no circuit loaded\n");
        return;
    }
    const WordList *w = args;
    if (w && w->word && !std::strcmp(w->word, "-v")) {
        StreamPrintf(ErrorStream, "Warning: Old show no longer supported\n");
        w = w->next;
    }
    double width = 80;
    if (!cp_getvar("width", VAR_REAL, &width, sizeof width))
        width = 80;
    // One column is given up for the row labels: a width of 80 gives 80 / 11 - 1 = 6 devices per
    // block. Narrow widths, such as 20, would give none and are raised to one.
    int columns = static_cast<int>(width) / CELL - 1;
    if (columns < 1)
        columns = 1;

    bool printed = false;
    bool lastFound = false;
    // The body runs at least once, so a command without words still lists one empty group, which
    // selects by the listed flag.
    do {
        ShowGroup group;
        w = read_group(w, &group);
        DeviceIterator *it = devgen_start(ft_curckt->ckt, group.devices, group.flags, models);
        lastFound = it != nullptr;
        bool stopped = false;
        while (it && !stopped) {
            if (models && !has_model_table(type_of(it))) {
                devgen_skip(&it, 1 << 30);
                continue;
            }
            printed = true;
            // show_block leaves the iterator in place; the skip after it moves past the devices
            // just printed. When the output was interrupted the iterator is still live and is
            // freed below the loop.
            if (show_block(it, models, group.mode, group.parms, columns) < 0)
                stopped = true;
            else
                devgen_skip(&it, columns);
        }
        vtmem_free(&it);
        // The words are released only now because the iterator pointed into them throughout the
        // walk.
        cp_wlfree(group.devices);
        cp_wlfree(group.parms);
        // An interruption drops the remaining groups too, without a "no matching" message.
        if (stopped)
            return;
    } while (w);
    // lastFound describes the last group alone. If that group found something and still nothing
    // was printed, its types had no model table.
    if (!printed)
        StreamPrintf(OutputStream, !lastFound ? "No matching instances or models\n"
                                   : models    ? "No matching models\n"
                                               : "No matching elements\n");
}

void com_show(WordList *args)
{
    // A word such as "@r1[resistance]" is an expression for print, not a device pattern.
    if (args && args->word && args->word[0] == '@') {
        com_print(args);
        return;
    }
    ft_showdevices(args, 0);
}

void com_showmod(WordList *args)
{
    ft_showdevices(args, 1);
}

void com_alter(WordList *args)
{
    if (!ft_curckt || !ft_curckt->ckt) {
        StreamPrintf(ErrorStream, "Error: no circuit loaded\n");
        return;
    }
    if (!args || !args->word || !args->next) {
        StreamPrintf(ErrorStream, "Error: alter needs a device, a parameter and a value\n");
        return;
    }
    // A private copy is needed because the "#" is overwritten in place and if_setparam takes the
    // name by address.
    char *name = dup_string(args->word);
    int modelOnly = 0;
    // "nch#" becomes "nch" with modelOnly set; whatever follows the "#" is cut off.
    if (char *hash = std::strchr(name, '#')) {
        *hash = '\0';
        modelOnly = 1;
    }
    // "alter r1 = 2k" sets the device's principal parameter; "alter @r1[resistance] = 2k"
    // brings its own; "alter r1 resistance = 2k" may put an "=" before the value.
    const WordList *parmWord = args->next;
    const char *parm = parmWord->word;
    const WordList *valueWords = parmWord->next;
    if (parm && !std::strcmp(parm, "="))
        parm = nullptr;
    else if (valueWords && valueWords->word && !std::strcmp(valueWords->word, "="))
        valueWords = valueWords->next;
    // The earlier check only counted two words. "alter r1 2k" passes it, but 2k is then taken as
    // the parameter and no value is left, so it is refused here.
    if (!valueWords) {
        StreamPrintf(ErrorStream, "Error: alter needs a device, a parameter and a value\n");
        vtmem_free(&name);
        return;
    }
    Variable value = {};
    const char *first = valueWords->word ? valueWords->word : "";
    // true and false are flags only when they stand alone; followed by more words they go to the
    // expression parser.
    if (!std::strcmp(first, "true") && !valueWords->next) {
        value.type = VAR_BOOL;
        value.value.boolean = 1;
    } else if (!std::strcmp(first, "false") && !valueWords->next) {
        value.type = VAR_BOOL;
        value.value.boolean = 0;
    } else {
        // The parser works on a copy, so the original words remain for the error message.
        WordList *copy = cp_wlcopy(valueWords);
        ParseNode *tree = ft_parsewords(copy, 1);
        cp_wlfree(copy);
        DataVector *v = tree ? ft_evaluate(tree) : nullptr;
        // An empty vector or one without data is refused before its first element is read. Only
        // that element is used, and only its real part if it is complex.
        bool ok = v && v->length > 0 && (isreal(v) ? v->realData != nullptr : v->complexData != nullptr);
        if (ok) {
            value.type = VAR_REAL;
            value.value.real = isreal(v) ? v->realData[0] : v->complexData[0].real;
        }
        // The value has been copied out by this point; v is not used once the tree is gone.
        ft_freetree(tree);
        if (!ok) {
            char *text = cp_wltostring(valueWords);
            StreamPrintf(ErrorStream, "Error: alter: \"%s\" is not a number, true, false or an expression\n",
                         text ? text : "");
            vtmem_free(&text);
            vtmem_free(&name);
            return;
        }
    }
    // The call may leave name pointing at the symbol table's own string. The test that follows
    // therefore compares pointers, not text: the string is freed only if the table does not hold
    // this very one.
    if_setparam(ft_curckt->ckt, &name, parm, &value, modelOnly);
    // the name is the circuit's symbol table's once it has been looked up
    if (!ft_curckt->symbols || inp_find_name(name, ft_curckt->symbols) != name)
        vtmem_free(&name);
}

// Expands a pattern into a sorted list of device names. A pattern without wildcards comes back as
// a list of one without checking that the device exists; a wildcard that matches nothing gives
// null.
WordList *ft_expanddevnames(const char *pattern)
{
    if (!pattern)
        return nullptr;
    bool wild = std::strpbrk(pattern, "*[?") != nullptr;
    bool all = !std::strcmp(pattern, "all");
    WordList *result = nullptr;
    if (wild || all) {
        inp_enter_card_keywords();
        // com_setcirc swaps the current circuit's device names into this root, so it is tried
        // first; the circuit's own field is the fallback when the root is empty.
        const KeywordNode *tree = cp_kwroots[KW_DEVICES];
        if (!tree && ft_curckt)
            tree = ft_curckt->deviceKeywords;
        WordList *words = tree ? cp_kwtolist(tree) : nullptr;
        // Here the pattern is matched as typed, without the lowering that glob_nocase does for
        // show.
        for (WordList *w = words; w; w = w->next)
            if (w->word && (all || cp_globmatch(pattern, w->word)))
                result = append_word(result, w->word);
        cp_wlfree(words);
    } else {
        result = cp_wlsingle(pattern);
    }
    cp_wlsort(result);
    return result;
}
