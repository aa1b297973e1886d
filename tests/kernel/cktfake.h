// A tiny device type and a recording front-end callback table for the kernel's circuit tests.
#pragma once
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "kernel/simiface.h"
#include "kernel/smpdefs.h"

// Gives the kernel a two-terminal device type whose slots mostly log their calls, and a front-end
// table that keeps identifiers, errors and deletions in memory. A FakeTypes object joins the two:
// it appends two such types to DEVices, resets both logs and hands the table to SIMinit, so it
// must exist before a test interns names or builds circuits. The slots share the global fake_log
// and the callbacks share front_log. Tests set result fields there to steer outcomes, then read
// back what was recorded.
struct FakeInstance {
    // Must stay the first member: the slots receive an Instance pointer and cast it to
    // FakeInstance.
    Instance head;
    double r;
    double dc;
};

struct FakeModel {
    Model head;
    double rsh;
};

// What the fake type's slots saw.
struct FakeLog {
    int setups = 0, unsetups = 0, temps = 0, setics = 0, accepts = 0, destroys = 0;
    double truncLimit = 1e30;  // the trunc slot lowers the step to this
    // Anything but OK makes fake_setup return it before it touches the state count or the matrix;
    // the call is still logged.
    ErrorCode setupResult = OK;
    // Filled by setup, unsetup and temp; setic and accept are counted but leave no entry here.
    std::vector<std::string> order;  // slot calls in order
};
inline FakeLog fake_log;

// The device type holds pointers to these counts and sizes, so they are globals whose addresses
// outlast each make_fake_type call.
inline int fake_terminals = 2;
inline int fake_instance_parm_count = 2;
inline int fake_model_parm_count = 1;
inline int fake_instance_size = sizeof(FakeInstance);
inline int fake_model_size = sizeof(FakeModel);
inline const char *fake_terminal_names[] = {"a", "b"};
// The ids 1 and 2 must match the cases in fake_param and fake_ask, and the row count must match
// fake_instance_parm_count.
inline const ParmRow fake_instance_parms[] = {
    {"r", 1, PV_REAL | PV_SET | PV_ASK, "resistance"},
    {"dc", 2, PV_REAL | PV_SET | PV_ASK, "dc value"},
};
inline const ParmRow fake_model_parms[] = {
    {"rsh", 101, PV_REAL | PV_SET | PV_ASK, "sheet resistance"},
};

inline ErrorCode fake_param(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    FakeInstance *f = (FakeInstance *)inst;
    switch (id) {
    case 1: f->r = value->rValue; return OK;
    case 2: f->dc = value->rValue; return OK;
    default: return E_BADPARM;
    }
}

inline ErrorCode fake_ask(SimCircuit *, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    FakeInstance *f = (FakeInstance *)inst;
    switch (id) {
    case 1: value->rValue = f->r; return OK;
    case 2: value->rValue = f->dc; return OK;
    default: return E_BADPARM;
    }
}

inline ErrorCode fake_mparam(int id, ParmValue *value, Model *model)
{
    if (id != 101)
        return E_BADPARM;
    ((FakeModel *)model)->rsh = value->rValue;
    return OK;
}

inline ErrorCode fake_mask(SimCircuit *, Model *model, int id, ParmValue *value)
{
    if (id != 101)
        return E_BADPARM;
    value->rValue = ((FakeModel *)model)->rsh;
    return OK;
}

// Two state slots per instance and the diagonal element of each terminal.
inline ErrorCode fake_setup(SparseMatrix *matrix, Model *models, SimCircuit *, int *states)
{
    fake_log.setups++;
    fake_log.order.push_back("setup");
    if (fake_log.setupResult)
        return fake_log.setupResult;
    for (Model *m = models; m; m = m->next)
        for (Instance *i = m->instances; i; i = i->next) {
            // Offsets run on across all models: from 0, two instances get 0 and 2, and the count
            // ends at 4.
            i->stateOffset = *states;
            *states += 2;
            for (int t = 0; t < 2; t++)
                if (!smp_element(matrix, i->nodes[t], i->nodes[t]))
                    return E_NOMEM;
        }
    return OK;
}

inline ErrorCode fake_unsetup(Model *, SimCircuit *)
{
    fake_log.unsetups++;
    fake_log.order.push_back("unsetup");
    return OK;
}

inline ErrorCode fake_temp(Model *, SimCircuit *)
{
    fake_log.temps++;
    fake_log.order.push_back("temp");
    return OK;
}

inline ErrorCode fake_setic(Model *, SimCircuit *)
{
    fake_log.setics++;
    return OK;
}

// Lowers the step to the limit; a limit that is not a number goes through as it is.
inline ErrorCode fake_trunc(Model *, SimCircuit *, double *step)
{
    // The negated comparison is what lets NaN through, since any comparison with NaN is false.
    // With a step of 5, a limit of 2 gives 2 and a limit of 8 leaves 5.
    if (!(fake_log.truncLimit >= *step))
        *step = fake_log.truncLimit;
    return OK;
}

inline ErrorCode fake_accept(SimCircuit *, Model *)
{
    fake_log.accepts++;
    return OK;
}

inline DeviceType make_fake_type(const char *name)
{
    // Empty braces give the slots not assigned below a defined default instead of garbage.
    DeviceType t = {};
    t.name = name;
    t.description = "fake device";
    t.terminalCount = &fake_terminals;
    t.terminalNameCount = &fake_terminals;
    t.terminalNames = fake_terminal_names;
    t.instanceParmCount = &fake_instance_parm_count;
    t.instanceParms = fake_instance_parms;
    t.modelParmCount = &fake_model_parm_count;
    t.modelParms = fake_model_parms;
    t.param = fake_param;
    t.mParam = fake_mparam;
    t.setup = fake_setup;
    t.unsetup = fake_unsetup;
    t.temp = fake_temp;
    t.trunc = fake_trunc;
    t.accept = fake_accept;
    t.setic = fake_setic;
    t.ask = fake_ask;
    t.mAsk = fake_mask;
    t.instanceSize = &fake_instance_size;
    t.modelSize = &fake_model_size;
    return t;
}

// ---- recording callback table ----
struct FrontLog {
    // A set never moves its strings on insertion, so the pointers uid hands out stay valid until
    // the log is reset.
    std::set<std::string> names;  // interned identifiers
    std::vector<std::string> errors;  // "severity:message"
    std::vector<std::string> deleted;
    ErrorCode newUidResult = OK;
    CircuitNode *existingNode = nullptr;
    double clock = 0;
};
inline FrontLog front_log;

// The interned identifier of a text.
inline void *uid(const std::string &text)
{
    // A repeated text finds the string already stored, so equal texts give equal pointers and
    // identifiers can be compared by address. The cast drops const; writing through the pointer
    // would corrupt the set's order.
    return (void *)front_log.names.insert(text).first->c_str();
}

inline ErrorCode rec_newUid(SimCircuit *, void **id, void *prefix, const char *suffix, int, CircuitNode **node)
{
    // A forced result simulates a refused name: *id stays untouched, and a caller that passed node
    // gets existingNode.
    if (front_log.newUidResult) {
        if (node)
            *node = front_log.existingNode;
        return front_log.newUidResult;
    }
    // Prefix "r1" with suffix "x" gives "r1#x"; a null prefix gives "x" alone.
    std::string text = prefix ? std::string((const char *)prefix) + "#" + suffix : std::string(suffix);
    *id = uid(text);
    return OK;
}

inline ErrorCode rec_deleteUid(SimCircuit *, void *id, int)
{
    // The text is copied to the list and stays interned, so the pointer remains readable after the
    // deletion.
    front_log.deleted.push_back((const char *)id);
    return OK;
}

inline int rec_stop() { return 0; }
// Each call moves the clock on by one, giving 1, 2, 3 after a reset, so time differences are
// repeatable.
inline double rec_seconds() { return front_log.clock += 1.0; }

inline void rec_error(int severity, const char *message, const char **)
{
    // Severity 2 with "bad" is stored as "2:bad"; the third argument is ignored, so no names are
    // substituted into the message.
    front_log.errors.push_back(std::to_string(severity) + ":" + message);
}

// The initialiser goes by position, so the five functions must keep the order of the table's first
// five members.
inline FrontEndCallbacks recording_callbacks = {
    rec_newUid, rec_deleteUid, rec_stop, rec_seconds, rec_error, nullptr, nullptr, nullptr,
    nullptr,    nullptr,       nullptr,  nullptr,     nullptr,   nullptr, nullptr, nullptr, nullptr,
};

// Registers the fake types after the present ones for one test and takes them out again.
struct FakeTypes {
    int savedCount;
    // DEVices points into this array, so the object must stay in place while the types are
    // registered.
    DeviceType types[2];
    int index[2];
    FakeTypes()
    {
        savedCount = DEVcount;
        types[0] = make_fake_type("Fake");
        types[1] = make_fake_type("Fake2");
        for (int i = 0; i < 2; i++) {
            // The index is the slot about to be filled: with five types present, the fakes get 5
            // and 6.
            index[i] = DEVcount;
            DEVices[DEVcount++] = &types[i];
        }
        fake_log = FakeLog();
        // Frees every interned string, so identifiers from before this point dangle.
        front_log = FrontLog();
        SIMinit(&recording_callbacks, nullptr);
    }
    ~FakeTypes()
    {
        // Drops everything registered since construction; circuits using the fake types have to be
        // deleted first.
        for (int i = savedCount; i < DEVcount; i++)
            DEVices[i] = nullptr;
        DEVcount = savedCount;
    }
};

// Points a program stream at a temporary file for one test and reads back what was written.
struct StreamCapture {
    FILE **target;
    FILE *saved;
    FILE *file;
    // Members are initialised in declaration order, so the old stream is saved before the body
    // replaces it.
    explicit StreamCapture(FILE **stream) : target(stream), saved(*stream), file(tmpfile()) { *stream = file; }
    ~StreamCapture()
    {
        *target = saved;
        // Closed after the target is restored, so the program stream never refers to a closed
        // file.
        fclose(file);
    }
    std::string text()
    {
        fflush(file);
        // The position equals the size because writing leaves it at the end; a failed ftell gives
        // -1, which becomes an empty string.
        long size = ftell(file);
        std::string result((size_t)(size > 0 ? size : 0), '\0');
        rewind(file);
        if (size > 0 && fread(&result[0], 1, (size_t)size, file) != (size_t)size)
            result.clear();
        // Returns to the end so that later writes append and the next call measures the full size
        // again. C also requires a reposition between reading and writing.
        fseek(file, 0, SEEK_END);
        return result;
    }
};
