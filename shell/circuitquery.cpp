// The tool windows' view of the current circuit, through the simulator interface and the device
// types' parameter tables only. Every row is built with a bound: names longer than a row has
// room for are cut, never written past it.
#include "shell/circuitquery.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cpdefs.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "frontend/cpcommands.h"
#include "frontend/ftrun.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpsim.h"
#include "kernel/cktdefs.h"
#include "kernel/devdefs.h"
#include "output/deckout.h"
#include "output/listing.h"
#include "output/veccmds.h"
#include "output/vecdefs.h"

namespace {

// Answers questions about the circuit in ft_curckt: it lists parts, nodes and parameters as text
// rows, asks and sets parameters by numeric id, and formats values for display. FillPartList
// chooses the listing and its mask, the device tables or node list supply the entries, and add_row
// hands each finished row to this sink, or drops it when none is set. A parameter row ends in the
// decimal id and type, the same form that SetPartParamFromText and FormatParamValue parse.
QueryListSink *listBox = nullptr;
// Keeps the choice of the last FillPartList call in mode 1 or 4, so a direct ListPartParams call
// filters by whatever was set before.
uint32_t listingMask = QUERY_MEASURE_MASK;
std::string queryName;
int queryMark = 0;

void add_row(const char *row)
{
    if (listBox)
        listBox->Add(row);
}

SimCircuit *current()
{
    return ft_curckt && ft_curckt->ckt ? ft_curckt->ckt : nullptr;
}

const char *text_of(const void *name)
{
    return name ? static_cast<const char *>(name) : "";
}

bool listed(const ParmRow &row)
{
    // Under the mode 1 mask, type 4100 (4096 + 4) is listed, while 36868 (32768 + 4096 + 4) is
    // held back by its 0x8000 bit.
    return (row.type & listingMask) && !(row.type & 0x8000u) && !(row.type & 0x200000u);
}

void list_rows(const ParmRow *rows, const int *count)
{
    if (!rows || !count)
        return;
    char text[PARAM_ROW_BYTES];
    for (int k = 0; k < *count; ++k) {
        if (!listed(rows[k]))
            continue;
        FormatParamRow(text, rows[k]);
        add_row(text);
    }
}

// The interned name of a part of the current circuit, or none.
char *interned(const char *name)
{
    if (!current() || !ft_curckt->symbols || !name)
        return nullptr;
    return inp_find_name(name, ft_curckt->symbols);
}

bool is_vowel(char c)
{
    // strchr also finds the terminating zero of its string, hence the separate test for '\0'.
    return std::strchr("AEIOUYaeiouy", c) != nullptr && c != '\0';
}

// Ask or set on an instance and/or a model of that name: 0 when at least one call succeeded.
int by_id(const char *name, int id, ParmValue *value, bool set)
{
    PartFound instance, model;
    bool asInstance = FindPartIndex(name, &instance, 100) >= 0;
    bool asModel = FindPartIndex(name, &model, 109) >= 0;
    if (!asInstance && !asModel)
        return 1;
    SimulatorInterface *sim = inp_sim();
    SimCircuit *ckt = current();
    int result = 1;
    if (asInstance) {
        ErrorCode e = set ? sim->setInstanceParm(ckt, instance.instance, id, value, nullptr)
                          : sim->askInstanceParm(ckt, instance.instance, id, value, nullptr);
        result = e == OK ? 0 : 1;
    }
    // A name can belong to an instance and a model at once. The model call then comes second on
    // the same value object, and its failure does not undo an instance success.
    if (asModel) {
        ErrorCode e = set ? sim->setModelParm(ckt, model.model, id, value)
                          : sim->askModelParm(ckt, model.model, id, value);
        if (e == OK)
            result = 0;
    }
    return result;
}

}  // namespace

void SetQueryListBox(QueryListSink *sink) { listBox = sink; }

void AbbreviateParamName(char *out, const char *name)
{
    size_t length = std::strlen(name);
    if (length <= 12) {
        std::memcpy(out, name, length + 1);
        return;
    }
    // The doubling test compares neighbours in the source name, not in the output, so letters that
    // meet once a vowel is gone both stay. "transconductance" becomes "trnscndctnc". The longest
    // result is 1 + 13 characters and the terminator.
    size_t n = 0;
    out[n++] = name[0];
    int kept = 0;
    for (size_t i = 1; name[i] && kept < 13; ++i) {
        if (name[i] == name[i - 1] || is_vowel(name[i]))
            continue;
        out[n++] = name[i];
        kept++;
    }
    out[n] = '\0';
}

void FormatParamRow(char *out, const ParmRow &row)
{
    char keyword[16];
    AbbreviateParamName(keyword, row.keyword ? row.keyword : "");
    int used = row.description && *row.description
                   ? std::snprintf(out, PARAM_ROW_BYTES, "%-12s -%-42s= ", keyword, row.description)
                   : std::snprintf(out, PARAM_ROW_BYTES, "%-12s = ", keyword);
    // snprintf returns the length it wanted, which a long description can push past the buffer.
    // Clamping to 127 leaves the next call one byte, just enough for its terminator.
    if (used < 0 || size_t(used) >= PARAM_ROW_BYTES)
        used = static_cast<int>(PARAM_ROW_BYTES - 1);
    std::snprintf(out + used, PARAM_ROW_BYTES - size_t(used), "%-12s  #%d,%d", "no val", row.id,
                  static_cast<int>(row.type));
}

void FormatNodeRow(char *out, const char *name, int number)
{
    // The blanks keep the number at its fixed column however short the name is, and the terminator
    // set here survives because both copies below stop before it.
    std::memset(out, ' ', NODE_ROW_CHARS);
    out[NODE_ROW_CHARS] = '\0';
    char text[64];
    if (name[0] >= '0' && name[0] <= '9')
        std::snprintf(text, sizeof text, "v(%s)", name);
    else
        std::snprintf(text, sizeof text, "%s", name);
    std::memcpy(out, text, std::min<size_t>(std::strlen(text), 54));
    char tail[16];
    int length = std::snprintf(tail, sizeof tail, "^%d", number);
    // Seven columns remain, room for '^' and six digits; node 12 fills columns 55 to 57 with
    // "^12".
    std::memcpy(out + 55, tail, std::min<size_t>(size_t(length), NODE_ROW_CHARS - 55));
}

int FindPartIndex(const char *name, PartFound *out, int code)
{
    if (code != 100 && code != 109)
        return code;
    char *uid = interned(name);
    if (!uid)
        return -1;
    SimulatorInterface *sim = inp_sim();
    int type = -1;
    if (code == 100) {
        Instance *inst = nullptr;
        if (sim->findInstance(current(), &type, &inst, uid, nullptr, nullptr) != OK || !inst)
            return -1;
        out->instance = inst;
        return type;
    }
    Model *model = nullptr;
    if (sim->findModel(current(), &type, &model, uid) != OK || !model)
        return -1;
    out->model = model;
    return type;
}

void ListParts()
{
    SimCircuit *ckt = current();
    if (!ckt || !ckt->modelLists)
        return;
    // The index is held within both the circuit's own type count and the device table.
    for (int type = 0; type < ckt->typeCount && type < DEVcount; ++type) {
        for (Model *m = ckt->modelLists[type]; m; m = m->next) {
            for (Instance *i = m->instances; i; i = i->next)
                add_row(text_of(i->name));
            // Instances come before their model, and a model whose name is empty or one character
            // long gets no row.
            if (std::strlen(text_of(m->name)) > 1)
                add_row(text_of(m->name));
        }
    }
}

void ListPartParams(const char *name)
{
    if (!current() || !ft_curckt->symbols || !name)
        return;
    char *copy = dup_string(name);
    inp_insert_name(&copy, ft_curckt->symbols);
    PartFound found;
    // The instance wins when a model has the same name, unlike by_id, which addresses both.
    int type = FindPartIndex(copy, &found, 100);
    bool instance = type >= 0;
    if (!instance)
        type = FindPartIndex(copy, &found, 109);
    if (type < 0)
        return;
    queryName = copy;
    queryMark = -1;
    const DeviceType *dev = DEVices[type];
    if (instance)
        list_rows(dev->instanceParms, dev->instanceParmCount);
    else
        list_rows(dev->modelParms, dev->modelParmCount);
}

void FillPartList(int mode, const char *text)
{
    const char *t = text ? text : "";
    if (mode == 1) {
        listingMask = QUERY_MEASURE_MASK;
        if (!*t)
            ListParts();
        else
            ListPartParams(t);
    } else if (mode == 2) {
        SimCircuit *ckt = current();
        if (!ckt)
            return;
        // An unknown class text gives -1, which matches no node, so the list stays empty.
        int wanted = std::strcmp(t, "Main Nodes") == 0 ? 0 : std::strcmp(t, "Subckt Nodes") == 0 ? 1
                   : std::strcmp(t, "Branches") == 0 ? 2 : -1;
        char row[NODE_ROW_CHARS + 1];
        for (CircuitNode *n = ckt->nodes; n; n = n->next) {
            const char *name = text_of(n->name);
            if (name[0] == '0' || !name[0])
                continue;
            // '#' is tested before ':', so "x1:l1#branch" is class 2, "x1:3" class 1 and "5" class
            // 0.
            int cls = std::strchr(name, '#') ? 2 : std::strchr(name, ':') ? 1 : 0;
            if (cls != wanted)
                continue;
            FormatNodeRow(row, name, n->number);
            add_row(row);
        }
    } else if (mode == 3) {
        if (*t)
            cp_evloop(t);
    } else if (mode == 4) {
        listingMask = QUERY_SETTABLE_MASK;
        if (current())
            ListPartParams(t);
    }
}

int AskPartParamById(const char *name, int id, ParmValue *value)
{
    return by_id(name, id, value, false);
}

int SetPartParamById(const char *name, int id, ParmValue *value)
{
    return by_id(name, id, value, true);
}

int ParmValueFromText(const char *typeText, const char *valueText, ParmValue *value)
{
    // The mask removes the listing bits, so 4100 becomes 4, a real. It keeps 0x8000, so a type
    // with that bit matches no case and is refused.
    int type = std::atoi(typeText ? typeText : "") & 0x80FF;
    double number = 0;
    if (!ft_scaled_atof(valueText ? valueText : "", &number))
        return 1;
    switch (type) {
    case 1:
        value->iValue = number != 0;
        return 0;
    case 2:
        // The fraction is cut toward zero: 2.9 is stored as 2.
        value->iValue = static_cast<int32_t>(number);
        return 0;
    case 4:
        value->rValue = number;
        return 0;
    default:
        return 1;
    }
}

int SetPartParamFromText(const char *part, const char *idText, const char *typeText, const char *valueText)
{
    ParmValue value{};
    // A text that does not convert returns here, before the simulator is called.
    if (int error = ParmValueFromText(typeText, valueText, &value))
        return error;
    return SetPartParamById(part, std::atoi(idText ? idText : ""), &value);
}

int FormatParamValue(const char *part, const char *idText, const char *typeText, char *out, size_t size)
{
    if (!out || size == 0)
        return 1;
    out[0] = '\0';
    int type = std::atoi(typeText ? typeText : "") & 0x80FF;
    // Other types get the placeholder and count as success without asking the simulator.
    if (type != 1 && type != 2 && type != 4 && type != 8 && type != 32) {
        std::snprintf(out, size, "---");
        return 0;
    }
    ParmValue value{};
    if (int error = AskPartParamById(part, std::atoi(idText ? idText : ""), &value))
        return error;
    char re[32], im[32];
    switch (type) {
    case 1:
        std::snprintf(out, size, "%s", value.iValue ? "Yes" : "No");
        break;
    case 2:
        std::snprintf(out, size, "%d", value.iValue);
        break;
    case 4:
        ft_engfmt(0, out, size, value.rValue);
        break;
    case 8:
        ft_engfmt(0, re, sizeof re, value.cValue.real);
        ft_engfmt(0, im, sizeof im, value.cValue.imag);
        std::snprintf(out, size, "%s + j %s", re, im);
        break;
    default:
        std::snprintf(out, size, "%s", value.sValue ? value.sValue : "");
        break;
    }
    return 0;
}

int NodeValueText(const char *nodeNumberText, char *out, size_t size)
{
    if (!out || size == 0)
        return 0;
    out[0] = '\0';
    SimCircuit *ckt = current();
    if (!ckt || !ckt->rhsOld)
        return 0;
    // Text without a leading number reads as node 0; eqCount itself is already out of range.
    int node = std::atoi(nodeNumberText ? nodeNumberText : "");
    if (node < 0 || node >= ckt->eqCount)
        return 0;
    const AnalysisType *kind = ckt->curJob ? ckt_analyses[ckt->curJob->type] : nullptr;
    bool complexJob = kind && kind->nodeValues == VALUES_COMPLEX;
    bool realJob = !kind || kind->nodeValues == VALUES_REAL;
    char re[32], im[32];
    ft_engfmt(0, re, sizeof re, ckt->rhsOld[node]);
    if (complexJob && ckt->irhsOld) {
        ft_engfmt(0, im, sizeof im, ckt->irhsOld[node]);
        std::snprintf(out, size, "%s + j %s", re, im);
        return 1;
    }
    // A complex job without an imaginary vector ends up here and shows its real part. A job that
    // is neither real nor complex does so too, but gives 0 when that vector exists.
    if (realJob || !ckt->irhsOld) {
        std::snprintf(out, size, "%s", re);
        return 1;
    }
    return 0;  // the caller beeps
}

void (*queryErrorLine)(const char *text) = nullptr;

int SaveVectorForQuery(const char *name)
{
    if (!name || !*name)
        return 0;
    WordList *nodes = ft_parse_nodelist(name);
    if (!nodes)
        return 0;
    // v(2) names the vector "2": look the parsed names up as well
    bool found = vec_get(name) != nullptr;
    // One saved name among those parsed is enough to skip the note and the save.
    for (WordList *w = nodes; w && !found; w = w->next)
        found = vec_get(w->word) != nullptr;
    if (!found) {
        const char *note = "Vector not saved. Run the analysis again to get data.";
        if (queryErrorLine)
            queryErrorLine(note);
        else
            StreamPrintf(ErrorStream, "%s\n", note);
        com_save(nodes);
    }
    // The parsed list is still owned here after com_save, so it is freed whether or not a vector
    // was found.
    cp_wlfree(nodes);
    return 1;
}
