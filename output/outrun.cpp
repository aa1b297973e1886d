// Runs: what a running analysis keeps of each point, the plot or rawfile it goes to, and reuse
// of an earlier run's plot.
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "kernel/cktdefs.h"
#include "output/graf.h"
#include "output/outhooks.h"
#include "output/outitf.h"
#include "output/outsim.h"
#include "output/rawfile.h"
#include "output/vecdefs.h"

// Collects the points of running analyses into the vectors of a plot or into a rawfile. Set-up
// turns the analysis's names and the user's save list into an array of descriptors, then OUTpData
// walks that array for each point and OUTendPlot closes the run. Two lists share the run records:
// born_runs links them for freeing and for letting go of destroyed data, while out_run_list is
// searched for a plot to refill. Runs only borrow their plots and vectors, so the forget routines
// must be called before a plot or vector is freed.
RunDescriptor *out_run_list = nullptr;
// Every run made, also those of analyses that failed before they ended their plots.
static RunDescriptor *born_runs = nullptr;
// While this is nonzero, OUTmarkRunsStale leaves the runs as they are.
static int32_t freeze_word = 1;
// The values of the point a file run is writing, as reals or (real, imaginary) pairs; sized when
// the run is set up.
static std::vector<double> point_values;
extern int32_t out_printinfo;

// Plots that keep every vector whatever is saved, as their analyses name them.
static bool keeps_everything_by_name(const char *plotName)
{
    if (!plotName)
        return false;
    // The walk accepts null table entries and analyses without a list; each list of names ends
    // with a null pointer.
    for (const AnalysisType *a : ckt_analyses)
        for (const char *const *p = a && a->wholePlots ? a->wholePlots : nullptr; p && *p; p++)
            if (std::strcmp(plotName, *p) == 0)
                return true;
    return false;
}

// Hands out the next free descriptor, doubling the array from 16 to 32, 64 and so on when it is
// full. Growing may move the array, so a returned pointer holds only until the next descriptor is
// added.
static DataDescriptor *new_descriptor(RunDescriptor *run)
{
    if (run->dataCount >= run->dataCapacity) {
        int capacity = run->dataCapacity ? run->dataCapacity * 2 : 16;
        run->data = static_cast<DataDescriptor *>(
            vtmem_realloc(run->data, size_t(capacity) * sizeof(DataDescriptor)));
        // The added part is cleared because the callers set only some fields; vector, for one,
        // must start as null.
        std::memset(run->data + run->dataCapacity, 0, size_t(capacity - run->dataCapacity) * sizeof(DataDescriptor));
        run->dataCapacity = capacity;
    }
    return &run->data[run->dataCount++];
}

void OUTaddData(RunDescriptor *run, const char *name, int type, int outIndex)
{
    DataDescriptor *d = new_descriptor(run);
    d->name = dup_string(name ? name : "");
    d->type = type;
    d->regular = 1;
    d->outIndex = outIndex;
    d->depIndex = -1;
    d->typeCache = -1;
    // An outIndex of -1 marks the reference, which has no place in the data array; its value comes
    // to OUTpData separately.
    if (outIndex == -1)
        run->refIndex = run->dataCount - 1;
}

static void add_event_node(RunDescriptor *run, const char *name, int index)
{
    OUTaddData(run, name, OUT_REAL, index);
    // OUTaddData has just appended the entry, so it is the last one. Its outIndex now counts event
    // nodes and no longer positions in the solution.
    run->data[run->dataCount - 1].regular = OUT_EVENT_NODE;
}

static bool has_event_points(const AnalysisJob *job, const SimCircuit *ckt, int dataType)
{
    int type = out_job_type(job);
    const AnalysisType *analysis = type >= 0 && type < CKT_ANALYSIS_COUNT ? ckt_analyses[type] : nullptr;
    // Event nodes join only runs with real data whose analysis type declares eventPoints; a job
    // type outside the table counts as having none.
    return dataType == OUT_REAL && out_event_node_count(ckt) > 0 && analysis && analysis->eventPoints;
}

void OUTaddSpecial(RunDescriptor *run, const char *text, const char *device, const char *parameter,
                   int depIndex, int type)
{
    DataDescriptor *d = new_descriptor(run);
    d->name = dup_string(text);
    d->type = type;
    d->regular = 0;
    d->outIndex = -1;
    char *dev = dup_string(device);
    // The pointer is read back after the call, since the descriptor must hold the interned name.
    // That name belongs to the table, which is why free_run leaves device alone.
    out_insert_name(&dev);
    d->device = dev;
    d->parameter = dup_string(parameter);
    d->depIndex = depIndex;
    d->typeCache = -1;
    d->instCache = nullptr;
}

static bool copy_part(char *out, size_t size, const char *begin, const char *end)
{
    size_t n = size_t(end - begin);
    // A part that does not fit with its terminator is refused, not cut, so a shortened name can't
    // match some other item.
    if (n >= size)
        return false;
    std::memcpy(out, begin, n);
    out[n] = '\0';
    return true;
}

// Splits "@m1[gm,V(3)]" into device "m1", parameter "gm" and dependent "V(3)"; "@m1" alone gives
// just the device. Parts that are absent come back empty. Each output buffer must hold size bytes,
// and after a result of 0 their contents may be half filled and must not be used.
int OUTparseSpecial(const char *text, char *device, char *parameter, char *dependent, size_t size)
{
    if (!text || text[0] != '@' || size == 0)
        return 0;
    device[0] = parameter[0] = dependent[0] = '\0';
    const char *s = text + 1;
    const char *open = std::strchr(s, '[');
    if (!open)
        return copy_part(device, size, s, s + std::strlen(s)) ? 1 : 0;
    if (!copy_part(device, size, s, open))
        return 0;
    const char *close = std::strchr(open, ']');
    // The bracket must close at the very end of the text, so "@m1[gm]x" is refused.
    if (!close || close[1] != '\0')
        return 0;
    const char *comma = static_cast<const char *>(std::memchr(open, ',', size_t(close - open)));
    if (comma)
        return copy_part(parameter, size, open + 1, comma) && copy_part(dependent, size, comma + 1, close) ? 1 : 0;
    return copy_part(parameter, size, open + 1, close) ? 1 : 0;
}

// The part of a name that OUTnameEqual compares: from its "(" up to, not including, the next
// ")", or the whole name without "("; false for a "(" without ")", which matches nothing.
static bool name_key(const char *name, std::string_view *key)
{
    std::string_view s = name ? name : "";
    size_t open = s.find('(');
    if (open == std::string_view::npos) {
        *key = s;
        return true;
    }
    // For "V(3)" the brackets stand at 1 and 3, so the key is "(3". "I(3)" has the same key and
    // compares equal, while a plain "3" has the key "3" and does not.
    size_t close = s.find(')', open);
    if (close == std::string_view::npos)
        return false;
    *key = s.substr(open, close - open);
    return true;
}

int OUTnameEqual(const char *a, const char *b)
{
    std::string_view x, y;
    return name_key(a, &x) && name_key(b, &y) && x == y ? 1 : 0;
}

namespace {

// The names of a run's set-up by their OUTnameEqual keys: the position of the first name with
// each key, so a lookup finds what a walk from the start would find first.
class RunNameIndex {
public:
    // The keys are views into the given names and not copies, so the names must outlive the index.
    // Names without a key are left out and can't be found.
    RunNameIndex(int count, char *const *names)
    {
        first_.reserve(size_t(count));
        for (int i = 0; i < count; i++) {
            std::string_view key;
            if (name_key(names[i], &key))
                first_.emplace(key, i);  // an earlier name keeps its place
        }
    }
    // The first position whose name equals `name` under OUTnameEqual, or -1.
    int find(const char *name) const
    {
        std::string_view key;
        if (!name_key(name, &key))
            return -1;
        auto it = first_.find(key);
        return it == first_.end() ? -1 : it->second;
    }

private:
    std::unordered_map<std::string_view, int> first_;
};

}  // namespace

// Grows a buffer that is filled in small equal steps. Up to 8191 bytes it is resized to the exact
// size; from then on a new block of 8192 is added whenever the size reaches a multiple of 8192.
// With 8-byte values, size 8192 allocates 16384 bytes, which serve until size 16384 asks for
// 24576. The step must divide 8192 and no step may be skipped, or a multiple is missed and the
// buffer stays too small.
void *OUTgrowBuffer(void *data, size_t size)
{
    if (size <= 8191)
        return vtmem_realloc(data, size);
    if (size % 8192 == 0)
        return vtmem_realloc(data, size + 8192);
    return data;
}

void OUTappendReal(DataDescriptor *desc, double value)
{
    DataVector *v = desc->vector;
    if (!v)
        return;
    if (isreal(v)) {
        v->realData = static_cast<double *>(OUTgrowBuffer(v->realData, size_t(v->length + 1) * sizeof(double)));
        v->realData[v->length] = value;
    } else {
        // Complex values are resized exactly for each point and do not go through OUTgrowBuffer.
        // Their size is not 8 bytes, so its stepping rule would need checking first.
        v->complexData = static_cast<VecComplex *>(
            vtmem_realloc(v->complexData, size_t(v->length + 1) * sizeof(VecComplex)));
        v->complexData[v->length] = {value, 0.0};
    }
    // The length rises only after the value is stored, because it is also the index of the free
    // place.
    v->length++;
}

void OUTappendComplex(DataDescriptor *desc, double real, double imaginary)
{
    DataVector *v = desc->vector;
    if (!v)
        return;
    // A real vector keeps its real data consistent with its length: it takes the real part.
    if (isreal(v)) {
        OUTappendReal(desc, real);
        return;
    }
    v->complexData = static_cast<VecComplex *>(
        vtmem_realloc(v->complexData, size_t(v->length + 1) * sizeof(VecComplex)));
    v->complexData[v->length] = {real, imaginary};
    v->length++;
}

// Fetches a special item, first as a device parameter and then, if that fails, as a statistic
// named by the text after the "@". Both ways may change desc->type, so callers must read the type
// after the call and not before. A result of 0 means that there is no value for this point.
int OUTgetSpecial(DataDescriptor *desc, RunDescriptor *run, OutValue *value)
{
    ParmValue select = {};
    select.iValue = desc->depIndex;
    // The two cache fields are passed by address and live in the descriptor, so what the call
    // leaves in them is there again at the next point.
    if (out_ask_inst_param(desc->parameter, value, run->circuit, &desc->typeCache, desc->device,
                           &desc->instCache, &select) == OK) {
        desc->type &= (OUT_REAL | OUT_COMPLEX);
        return 1;
    }
    if (!g_output_hooks.getStat)
        return 0;
    Variable *stat = g_output_hooks.getStat(run->circuit, desc->name + 1);
    if (!stat)
        return 0;
    double number = 0.0;
    int ok = out_var_number(stat, &number);
    // The variable is freed once its number has been taken out, whether or not the conversion
    // worked.
    cp_freevars(stat);
    if (!ok)
        return 0;
    value->rValue = number;
    desc->type = OUT_REAL;
    return 1;
}

static bool is_vector_alias(const char *name)
{
    const char *value = g_output_hooks.valiasValue ? g_output_hooks.valiasValue(name) : nullptr;
    return value && value != name;
}

// Compares addresses only and does not read through pl, so it can be asked about a plot that may
// be gone.
static bool plot_in_list(const Plot *pl)
{
    for (Plot *p = plot_list; p; p = p->next)
        if (p == pl)
            return true;
    return false;
}

// A run can be refilled only while its plot and every vector it collects into still exist
// (destroy, let and unlet can take them away).
static bool run_reusable(const RunDescriptor *run)
{
    // The list is searched before any field of the plot is read; the order matters when the plot
    // has been destroyed.
    if (!run->plot || !plot_in_list(run->plot))
        return false;
    for (int i = 0; i < run->dataCount; i++) {
        DataVector *want = run->data[i].vector;
        bool found = false;
        for (DataVector *v = run->plot->vectors; v && !found; v = v->next)
            found = v == want && (v->flags & VF_PERMANENT);
        if (!found)
            return false;
    }
    return true;
}

void OUTresetRun(RunDescriptor *run)
{
    // Only the lengths go back to zero. The vectors and their buffers stay in the plot, and the
    // next points overwrite them from the start.
    for (int i = 0; i < run->dataCount; i++)
        if (run->data[i].vector)
            run->data[i].vector->length = 0;
    run->pointCount = 0;
    SimCtrlAddPlot(run->plot->typeName);
    plot_select(run->plot->typeName);
    SimCtrlSelectCurrentPlot();
}

static int vector_type_of(const char *name)
{
    // The branch test comes first and looks anywhere in the name, so "v1#branch" is a current. A
    // name that matches none of the tests counts as a voltage.
    if (std::strstr(name, "#branch"))
        return SV_CURRENT;
    if (equal_nocase(name, "time"))
        return SV_TIME;
    if (equal_nocase(name, "frequency"))
        return SV_FREQUENCY;
    return SV_VOLTAGE;
}

// A sweep by decades or octaves is graphed on a logarithmic scale unless told otherwise.
static void mark_scale(RunDescriptor *run)
{
    if (run->refIndex >= 0 && run->data[run->refIndex].vector)
        run->data[run->refIndex].vector->gridType = run->logScale ? GRID_XLOG : 0;
}

// Creates the run's plot with one empty vector per descriptor, in the same order, and makes it the
// current plot. The plot gets its own copies of the title, name and date, so it does not depend on
// the run's strings.
void OUTmakePlot(RunDescriptor *run)
{
    Plot *pl = plot_create(run->plotName);
    pl->title = dup_string(run->circuitName);
    pl->name = dup_string(run->plotName);
    pl->date = dup_string(ft_datestring());
    pl->hasReference = 0;
    plot_link(pl);
    plot_select(pl->typeName);
    run->plot = pl;
    run->isComplex = 0;
    // One complex item makes every vector of the plot complex, so all types are looked at before
    // the first vector is allocated.
    for (int i = 0; i < run->dataCount; i++)
        if (run->data[i].type == OUT_COMPLEX)
            run->isComplex = 1;
    for (int i = 0; i < run->dataCount; i++) {
        DataDescriptor *d = &run->data[i];
        std::string name = d->name;
        // A node named by a number, such as "3", becomes "V(3)" in the plot. The descriptor keeps
        // the plain name, and event nodes are not wrapped.
        if (d->regular != OUT_EVENT_NODE && name[0] >= '0' && name[0] <= '9')
            name = "V(" + name + ")";
        int type = d->regular == OUT_EVENT_NODE ? SV_NOTYPE : vector_type_of(d->name);
        DataVector *v = vec_alloc(name.c_str(), type,
                                  uint16_t(VF_PERMANENT | (run->isComplex ? VF_COMPLEX : VF_REAL)), 0);
        // OUTforgetVector finds the runs of a vector through this link.
        v->plot = pl;
        vec_new(v);
        d->vector = v;
    }
    mark_scale(run);
}

void OUTkeepRun(RunDescriptor *run)
{
    // Adding a run twice would make its next pointer lead back into the list and turn it into a
    // loop. New runs go to the front, so searches meet the newest first.
    for (RunDescriptor *r = out_run_list; r; r = r->next)
        if (r == run)
            return;
    run->next = out_run_list;
    out_run_list = run;
}

void OUTfinishPlot(RunDescriptor *) {}

void OUTfreezeRuns(int word) { freeze_word = word; }

void OUTmarkRunsStale()
{
    if (freeze_word)
        return;
    for (RunDescriptor *r = out_run_list; r; r = r->next)
        if (r->stale == 0)
            r->stale = 1;
}

// All vectors are dropped even if just one was freed. With lost set, OUTpData and OUTendPlot no
// longer touch the run's data.
static void drop_claim(RunDescriptor *run)
{
    for (int i = 0; i < run->dataCount; i++)
        run->data[i].vector = nullptr;
    run->plot = nullptr;
    run->lost = 1;
}

void OUTforgetVector(const DataVector *v)
{
    for (RunDescriptor *r = born_runs; r; r = r->nextBorn) {
        // Reads the vector's plot link, so the vector must still exist when this is called. The
        // comparison also spares a search through runs of other plots.
        if (!r->plot || r->plot != v->plot)
            continue;
        for (int i = 0; i < r->dataCount; i++)
            if (r->data[i].vector == v) {
                drop_claim(r);
                break;
            }
    }
}

void OUTforgetPlot(const Plot *pl)
{
    // Testing r->plot first keeps file runs, which have no plot, from matching a null argument.
    for (RunDescriptor *r = born_runs; r; r = r->nextBorn)
        if (r->plot && r->plot == pl)
            drop_claim(r);
}

int OUTopenRunLost()
{
    for (RunDescriptor *r = born_runs; r; r = r->nextBorn)
        if (r->open && r->lost)
            return 1;
    return 0;
}

int OUTreleaseFile(FILE *file)
{
    int resumable = 0;
    for (RunDescriptor *r = born_runs; r; r = r->nextBorn) {
        if (!r->toFile || r->file != file)
            continue;
        // The point count is written while the run still has its file. Afterwards file is null,
        // and OUTpData goes on counting points without writing them.
        if (r->open && !r->lost) {
            OUTfixPointCount(r);
            resumable = 1;
        }
        r->file = nullptr;
    }
    return resumable;
}

void OUTcloseRuns()
{
    for (RunDescriptor *r = born_runs; r; r = r->nextBorn)
        r->open = 0;
}

// Looks for an earlier plot run of the same analysis type, circuit, circuit name and plot name.
// The first pass accepts only a run whose plot is the current one; the second takes the first
// match in the list. The result may still be stale or have lost vectors, so the caller checks it
// before use.
static RunDescriptor *find_reusable(const char *analysis, SimCircuit *ckt, const char *circuitName,
                                    const char *plotName)
{
    for (int pass = 0; pass < 2; pass++) {
        for (RunDescriptor *r = out_run_list; r; r = r->next) {
            if (r->toFile || !r->plot)
                continue;
            if (std::strcmp(r->analysis, analysis) != 0 || r->circuit != ckt ||
                std::strcmp(r->circuitName, circuitName) != 0 || std::strcmp(r->plotName, plotName) != 0)
                continue;
            if (pass == 0 && !(plot_cur && plot_in_list(r->plot) && r->plot->typeName && plot_cur->typeName &&
                               std::strcmp(r->plot->typeName, plot_cur->typeName) == 0))
                continue;
            return r;
        }
    }
    return nullptr;
}

ErrorCode OUTsetupRun(AnalysisJob *job, SimCircuit *ckt, const char *circuitName, const char *plotName,
                      const char *refName, int refType, int numNames, char **dataNames, int dataType,
                      int mode, RunDescriptor **result)
{
    int32_t printinfo = 0;
    out_printinfo = cp_getvar("printinfo", VAR_BOOL, &printinfo, sizeof printinfo);
    if (out_printinfo)
        StreamPrintf(ErrorStream, "(debug printing enabled)\n");
    if (!circuitName)
        circuitName = "circuit name";
    if (!plotName)
        plotName = "";

    // The type number becomes one character counted from "0": type 4 gives "4" and type 12 gives
    // "<". The mask keeps the number at 63 or below.
    char analysis[2] = {char('0' + (out_job_type(job) & 0x3f)), '\0'};
    FILE *file = nullptr;
    int binary = 0;
    // Without the hook, or when it declines, the run goes to a plot.
    if (!(g_output_hooks.getRawfile && g_output_hooks.getRawfile(&file, nullptr, &binary, plotName, analysis)))
        file = nullptr;
    // a run that is to go to a rawfile never refills an earlier run's plot in its place
    if (replacePlots && !out_sens_running() && !file) {
        if (RunDescriptor *r = find_reusable(analysis, ckt, circuitName, plotName)) {
            // A stale run keeps its plot and points; it is marked as replaced and a new run is
            // made below.
            if (r->stale == 1) {
                r->stale = -1;
            } else if (run_reusable(r)) {
                OUTresetRun(r);
                r->logScale = out_job_log_sweep(job);
                mark_scale(r);
                // A refilled run keeps the descriptors of its first set-up, and the save list is
                // not read on this path. Only the scale and the open mark are renewed.
                r->open = 1;
                *result = r;
                return OK;
            }
        }
    }

    // The zeroed record already means fresh, not lost and without vectors. The reference index
    // needs an explicit -1, because 0 is a valid position.
    auto *run = static_cast<RunDescriptor *>(vtmem_calloc(1, sizeof(RunDescriptor)));
    run->nextBorn = born_runs;
    born_runs = run;
    run->analysis = dup_string(analysis);
    run->circuit = ckt;
    run->circuitName = dup_string(circuitName);
    run->plotName = dup_string(plotName);
    run->mode = mode;
    run->refIndex = -1;
    run->logScale = out_job_log_sweep(job);
    run->open = 1;

    char **saves = nullptr;
    // The hook hands over the array and its strings, which are freed here after the last use.
    // Without any saves, everything is kept.
    int saveCount = g_output_hooks.getSaves ? g_output_hooks.getSaves(&saves) : 0;
    if (saveCount < 0)
        saveCount = 0;
    // The extra element keeps the allocation from being empty when there are no saves.
    bool *used = static_cast<bool *>(vtmem_calloc(size_t(saveCount) + 1, sizeof(bool)));
    bool keepAll = saveCount == 0 || keeps_everything_by_name(plotName);
    for (int i = 0; i < saveCount; i++)
        if (equal_nocase(saves[i], "all"))
            keepAll = true;

    // The reference is added before the other items, so it takes position 0. Saves that name it
    // are marked as used and draw no warning later.
    if (refName) {
        OUTaddData(run, refName, refType, -1);
        for (int i = 0; i < saveCount; i++)
            if (OUTnameEqual(saves[i], refName))
                used[i] = true;
    }

    if (keepAll) {
        for (int i = 0; i < numNames; i++) {
            // The reference may also be among the data names and must not be added twice. The
            // others keep their original index i, which is their place in the values of each
            // point.
            if (refName && std::strcmp(dataNames[i], refName) == 0)
                continue;
            OUTaddData(run, dataNames[i], dataType, i);
        }
        if (keeps_everything_by_name(plotName))
            for (int i = 0; i < saveCount && i < numNames; i++)
                used[i] = true;
    } else {
        const RunNameIndex byName(numNames, dataNames);
        // Items are added in the order of the save list, not in that of the analysis.
        for (int s = 0; s < saveCount; s++) {
            int i = byName.find(saves[s]);
            if (i >= 0) {
                OUTaddData(run, dataNames[i], dataType, i);
                used[s] = true;
            }
        }
    }

    if (has_event_points(job, ckt, dataType)) {
        // every saved name equal to an event node's counts as used, not only the first
        std::unordered_multimap<std::string_view, int> savedKeys;
        for (int s = 0; s < saveCount; s++) {
            std::string_view key;
            if (name_key(saves[s], &key))
                savedKeys.emplace(key, s);
        }
        for (int i = 0; i < out_event_node_count(ckt); i++) {
            const char *name = out_event_node_name(ckt, i);
            bool saved = keepAll;
            std::string_view key;
            if (name_key(name, &key)) {
                auto range = savedKeys.equal_range(key);
                for (auto it = range.first; it != range.second; ++it)
                    saved = used[it->second] = true;
            }
            if (saved)
                add_event_node(run, name, i);
        }
    }

    // What is left is either a special item starting with "@" or a name that was not found. When
    // everything is kept, ordinary names and "all" itself can also arrive here, and keepAll
    // silences their warning.
    for (int s = 0; s < saveCount; s++) {
        if (used[s])
            continue;
        char device[256], parameter[256], dependent[256];
        if (OUTparseSpecial(saves[s], device, parameter, dependent, sizeof device)) {
            int depIndex = -1;
            if (dependent[0]) {
                // The dependent is looked up among the items already kept, then among all data
                // names. In the second case it is added to the run as well, so its own values are
                // recorded beside the special item.
                for (int k = 0; k < run->dataCount && depIndex < 0; k++)
                    if (run->data[k].regular == 1 && OUTnameEqual(run->data[k].name, dependent))
                        depIndex = run->data[k].outIndex;
                for (int i = 0; i < numNames && depIndex < 0; i++)
                    if (OUTnameEqual(dataNames[i], dependent)) {
                        OUTaddData(run, dataNames[i], dataType, i);
                        depIndex = i;
                        used[s] = true;
                    }
                if (depIndex < 0) {
                    StreamPrintf(ErrorStream, "Warning: can't find '%s': value '%s' ignored\n", dependent,
                                 saves[s]);
                    continue;
                }
            }
            // The type given here is only a start; OUTgetSpecial may change it when a value is
            // fetched.
            OUTaddSpecial(run, saves[s], device, parameter, depIndex, dataType);
            continue;
        }
        const char *name = saves[s];
        // an empty name is the batch run's "keep nothing but the scale", never a missing node
        bool quiet = name[0] == '\0' || std::strcmp(name, "inoise") == 0 ||
                     std::strcmp(name, "onoise") == 0 || keepAll ||
                     std::strncmp(plotName, "Noise", 5) == 0 || is_vector_alias(name) || ViewHasVector(name);
        if (!quiet)
            StreamPrintf(ErrorStream,
                         "Warning: The node or branch \"%s\" cannot be found for output: ignored\n", name);
    }
    for (int i = 0; i < saveCount; i++)
        vtmem_free(&saves[i]);
    vtmem_free(&saves);
    vtmem_free(&used);

    if (file) {
        run->toFile = 1;
        run->file = file;
        run->binary = binary;
        OUTwriteHeader(run);
        // Two places per item are enough for real and complex points alike.
        point_values.resize(2 * size_t(run->dataCount));
        OUTreservePoint(run->dataCount);
        run->sources = static_cast<int32_t *>(vtmem_calloc(size_t(run->dataCount) + 1, sizeof(int32_t)));
        for (int i = 0, k = 0; i < run->dataCount; i++) {
            const DataDescriptor &d = run->data[i];
            // The counter k skips the reference. With the reference at 0, then data position 0, a
            // special item and data position 2, a real run gets the sources 0, -1, 2.
            if (i != run->refIndex)
                run->sources[k++] = !run->isComplex && d.regular == 1 ? d.outIndex : -1;
        }
    } else {
        OUTmakePlot(run);
        // OUTmakePlot clears this flag, so it has to be set afterwards.
        if (run->refIndex >= 0)
            run->plot->hasReference = 1;
    }
    // kept from the start: a run that is paused and aborted never reaches its end, and its plot
    // must still be the one the next run of the analysis refills
    OUTkeepRun(run);
    *result = run;
    return OK;
}

static void begin_plot(SimCircuit *ckt, AnalysisJob *job, const char *circuitName, const char *plotName,
                       void *refName, int refType, int numNames, void **dataNames, int dataType, void **run)
{
    RunDescriptor *r = nullptr;
    OUTsetupRun(job, ckt, circuitName, plotName, static_cast<const char *>(refName), refType, numNames,
                reinterpret_cast<char **>(dataNames), dataType, 0, &r);
    if (run)
        *run = r;
    ViewHideExpressionTiles();
}

ErrorCode OUTbeginPlot(SimCircuit *ckt, AnalysisJob *job, const char *plotName, void *refName, int refType,
                       int numNames, void **dataNames, int dataType, void **run)
{
    const char *name = nullptr;
    SimCircuit *current = out_current_circuit(&name);
    // The real name is used only when the analysed circuit is the current one; otherwise a fixed
    // text stands in. The name is part of the match in find_reusable, so it also affects which
    // plot is refilled.
    const char *circuitName = current && current == ckt && name ? name : "circuit name";
    begin_plot(ckt, job, circuitName, plotName, refName, refType, numNames, dataNames, dataType, run);
    return OK;
}

ErrorCode OUTbeginPlotAlt(SimCircuit *ckt, AnalysisJob *job, const char *plotName, void *refName, int refType,
                          int numNames, void **dataNames, int dataType, void **run)
{
    begin_plot(ckt, job, "circuit name", plotName, refName, refType, numNames, dataNames, dataType, run);
    return OK;
}

static bool data_value(const RunDescriptor *run, const DataDescriptor *d, const OutValue *values,
                       double &re, double &im)
{
    re = im = 0.0;
    // Gives false for a missing array, for an outIndex of -1 and for a position past the count; re
    // and im are then 0.
    if (!values || d->outIndex < 0 || d->outIndex >= values->v.numValue)
        return false;
    if (run->isComplex && d->type == OUT_COMPLEX) {
        re = values->v.vec.cVec[d->outIndex].real;
        im = values->v.vec.cVec[d->outIndex].imag;
    } else {
        re = values->v.vec.rVec[d->outIndex];
    }
    return true;
}

// Puts one point into point_values in descriptor order, with the reference first, and writes it in
// a single call. Every item fills its place even without a value, since the file has a fixed
// layout. Plot runs differ: there a missing value is simply not appended.
static void write_point(RunDescriptor *run, OutValue *ref, OutValue *values)
{
    FILE *file = run->file;
    const size_t per = run->isComplex ? 2 : 1;
    // The buffer is shared by all file runs, so another run's set-up may have left it smaller than
    // this run needs.
    if (point_values.size() < per * size_t(run->dataCount))
        point_values.resize(per * size_t(run->dataCount));
    double *next = point_values.data();
    auto put = [&next, per](double re, double im) {
        next[0] = re;
        if (per == 2)
            next[1] = im;
        next += per;
    };
    if (run->refIndex >= 0) {
        const DataDescriptor &rd = run->data[run->refIndex];
        if (!ref)
            put(0.0, 0.0);
        else if (rd.type == OUT_COMPLEX)
            put(ref->cValue.real, ref->cValue.imag);
        else
            put(ref->rValue, 0.0);
    }
    const int32_t *sources = run->sources;
    // Without values this is 0, so no item takes the short way and data_value supplies zeros
    // instead.
    const int available = values && values->v.vec.rVec ? values->v.numValue : 0;
    for (int i = 0, k = 0; i < run->dataCount; i++) {
        if (i == run->refIndex)
            continue;
        // The counter moves only for items other than the reference, as it did when the sources
        // were filled.
        int from = sources[k++];
        // Sources of 0 or more occur only in real runs, where an item is one double, so a single
        // step of next is right.
        if (from >= 0 && from < available) {
            *next++ = values->v.vec.rVec[from];  // data_value of a real item, written out
            continue;
        }
        DataDescriptor *d = &run->data[i];
        double re = 0.0, im = 0.0;
        if (d->regular == OUT_EVENT_NODE) {
            out_event_node_value(run->circuit, d->outIndex, &re);
        } else if (d->regular) {
            data_value(run, d, values, re, im);
        } else {
            // A value that cannot be had is written as 0, so the file keeps its layout.
            OutValue v = {};
            if (OUTgetSpecial(d, run, &v)) {
                if (d->type == OUT_COMPLEX) {
                    re = v.cValue.real;
                    im = v.cValue.imag;
                } else {
                    re = v.rValue;
                }
            }
        }
        put(re, im);
    }
    // OUTpData has already counted this point, so the first one is written with index 0. The item
    // count comes from the filled length: 6 doubles in a complex run are 3 items.
    OUTwritePoint(file, run->binary, run->pointCount - 1, point_values.data(),
                  int(size_t(next - point_values.data()) / per), run->isComplex);
    OUTendPoint(file);
}

ErrorCode OUTpData(void *runHandle, OutValue *ref, OutValue *values)
{
    auto *run = static_cast<RunDescriptor *>(runHandle);
    // A lost run has no vectors to fill, yet the analysis is told OK and carries on.
    if (!run || run->lost)
        return OK;
    run->pointCount++;
    if (run->toFile) {
        // its file was closed when the run stopped
        if (run->file)
            write_point(run, ref, values);
    } else {
        for (int i = 0; i < run->dataCount; i++) {
            DataDescriptor *d = &run->data[i];
            if (i == run->refIndex) {
                if (!ref)
                    continue;
                if (d->type == OUT_COMPLEX)
                    OUTappendComplex(d, ref->cValue.real, ref->cValue.imag);
                else
                    OUTappendReal(d, ref->rValue);
            } else if (d->regular == OUT_EVENT_NODE) {
                double value = 0.0;
                out_event_node_value(run->circuit, d->outIndex, &value);
                OUTappendReal(d, value);
            } else if (d->regular) {
                double re, im;
                // A value that is not there leaves this vector at its length while the others
                // grow.
                if (!data_value(run, d, values, re, im))
                    continue;
                if (d->type == OUT_COMPLEX)
                    OUTappendComplex(d, re, im);
                else
                    OUTappendReal(d, re);
            } else {
                OutValue v = {};
                if (!OUTgetSpecial(d, run, &v))
                    continue;
                if (d->type == OUT_REAL)
                    OUTappendReal(d, v.rValue);
                else if (d->type == OUT_COMPLEX)
                    OUTappendComplex(d, v.cValue.real, v.cValue.imag);
                else
                    StreamPrintf(stderr, "OUTpData: unsupported data type\n");
            }
        }
        if (g_output_hooks.iplotPoint)
            g_output_hooks.iplotPoint(run->plot);
        else
            ViewUpdatePoint(run->plot, 105);
    }
    // A zero result from the hook asks for a stop, which takes effect when OUTstopTest next reads
    // the flag. File runs pass a null plot, so the hook must accept one.
    if (g_output_hooks.bpCheck && !g_output_hooks.bpCheck(run->toFile ? nullptr : run->plot, run->pointCount))
        out_stop_request = 1;
    return OK;
}

ErrorCode OUTendPlot(void *runHandle)
{
    auto *run = static_cast<RunDescriptor *>(runHandle);
    if (!run)
        return OK;
    // Cleared before the test for lost, so that an ended run no longer counts in OUTopenRunLost.
    run->open = 0;
    if (run->lost)
        return OK;
    if (run->toFile)
        OUTfixPointCount(run);
    else if (g_output_hooks.iplotEnd)
        g_output_hooks.iplotEnd(run->plot);
    ViewEvalExpressionTiles();
    return OK;
}

ErrorCode OUTdumpSolution(SimCircuit *ckt, OutValue *ref, RunDescriptor *run)
{
    OutValue values = {};
    int size = out_circuit_size(ckt);
    double *solution = out_circuit_solution(ckt);
    // Entry 0 of the solution is left out: with size 5 there are 4 values, and data position 0 is
    // solution entry 1. Sizes 0 and 1 give no values.
    values.v.numValue = size > 1 ? size - 1 : 0;
    values.v.vec.rVec = solution ? solution + 1 : nullptr;
    if (!solution)
        values.v.numValue = 0;
    return OUTpData(run, ref, &values);
}

// Frees what the run owns. The plot and vectors are left to the plot list, and device to the
// circuit's name table.
static void free_run(RunDescriptor *run)
{
    for (int i = 0; i < run->dataCount; i++) {
        vtmem_free(&run->data[i].name);
        vtmem_free(&run->data[i].parameter);
    }
    vtmem_free(&run->data);
    vtmem_free(&run->sources);
    vtmem_free(&run->analysis);
    vtmem_free(&run->circuitName);
    vtmem_free(&run->plotName);
    vtmem_free(&run);
}

void OUTresetModule()
{
    while (born_runs) {
        // The link is read first, because free_run releases the record that holds it.
        RunDescriptor *next = born_runs->nextBorn;
        free_run(born_runs);
        born_runs = next;
    }
    // The records on this list have just been freed through born_runs, so it is only emptied.
    out_run_list = nullptr;
    freeze_word = 1;
    out_stop_request = 0;
}
