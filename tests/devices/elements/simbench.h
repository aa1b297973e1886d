// Test circuits built through the simulator interface, with a recording front-end callback table.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "base/vtmem.h"
#include "devices/common/devtypes.h"
#include "kernel/cktdefs.h"
#include "kernel/devdefs.h"
#include "kernel/feback.h"
#include "kernel/simiface.h"

namespace simbench {

// What the kernel reported through the callbacks.
struct Record {
    // Set elements don't move when others are inserted, so the character pointers intern() hands
    // out stay valid as the set grows. A container that relocates its strings would leave the
    // kernel holding dangling identifiers.
    std::set<std::string> names;              // interned identifiers
    std::vector<std::string> messages;        // "severity: text" as composed from OUTerror
    std::vector<std::string> dataNames;       // of the last run begun
    std::string refName;
    std::vector<double> refs;                 // reference value of each point
    std::vector<std::vector<double>> points;  // data values of each point
    int beginCount = 0;
    int endCount = 0;
    // A negative value turns the stop request off. The request is good for one stop, since
    // cb_stop_test() resets it when it fires.
    int stopAfter = -1;                       // OUTstopTest answers 1 once this many points came
};

// A function-local static in an inline function is a single object for the whole program, so all
// circuits write to the same record. Read a run's results before starting another run or building
// another Circuit.
inline Record &record()
{
    static Record r;
    return r;
}

// Equal texts give the same pointer, so identifiers made here can be compared by address. The
// const_cast only fits the untyped interface: writing through the pointer would corrupt the
// ordering of the set.
inline void *intern(const std::string &text)
{
    auto it = record().names.insert(text).first;
    return const_cast<char *>(it->c_str());
}

// Composes derived names with '#': prefix "vs" and suffix "branch" give "vs#branch", the name a
// test passes to value(). A null prefix leaves the suffix alone.
inline ErrorCode cb_new_uid(SimCircuit *, void **uid, void *prefix, const char *suffix, int, CircuitNode **)
{
    std::string text = prefix ? std::string(static_cast<const char *>(prefix)) + "#" + suffix : suffix;
    *uid = intern(text);
    return OK;
}
// Nothing is released, because the set owns the text and another holder may share the same
// pointer.
inline ErrorCode cb_delete_uid(SimCircuit *, void *, int) { return OK; }
inline int cb_stop_test()
{
    Record &r = record();
    if (r.stopAfter >= 0 && (int)r.points.size() >= r.stopAfter) {
        // Disarmed before answering, so a run that is resumed afterwards isn't stopped again at
        // its next point.
        r.stopAfter = -1;
        return 1;
    }
    return 0;
}
inline double cb_seconds() { return 0.0; }
// Severity is a bit mask in which bit b selects words[b]: 2 gives "Fatal error: ", and 3 would
// give "Warning: Fatal error: ". Tests compare the composed text literally, so the wording and the
// separator matter.
inline void cb_error(int severity, const char *message, const char **args)
{
    static const char *words[] = {"Warning", "Fatal error", "Panic", "Note"};
    std::string text;
    for (int b = 0; b < 4; b++)
        if (severity & (1 << b)) text += std::string(words[b]) + ": ";
    int next = 0;
    for (const char *p = message; *p; p++) {
        // Only %s is expanded, taking the arguments in order; args must hold one string for each
        // %s in the message. With a null args the two characters are copied as they are.
        if (p[0] == '%' && p[1] == 's' && args) {
            text += args[next++];
            p++;
        } else {
            text += *p;
        }
    }
    record().messages.push_back(text);
}
// Starting a plot discards the names and points of the previous one, so after several plots only
// the last can be read through value(). The counters keep adding up until the next Circuit is
// built.
inline ErrorCode cb_begin_plot(SimCircuit *, AnalysisJob *, const char *, void *refName, int, int numNames,
                               void **dataNames, int, void **run)
{
    Record &r = record();
    r.beginCount++;
    r.refName = refName ? static_cast<const char *>(refName) : "";
    r.dataNames.clear();
    for (int k = 0; k < numNames; k++) r.dataNames.push_back(static_cast<const char *>(dataNames[k]));
    r.refs.clear();
    r.points.clear();
    *run = &r;
    return OK;
}
inline ErrorCode cb_data(void *, ParmValue *ref, ParmValue *values)
{
    Record &r = record();
    r.refs.push_back(ref->rValue);
    // Copies numValue doubles into the record, so the point doesn't depend on the caller's array
    // after the callback returns.
    r.points.emplace_back(values->v.vec.rVec, values->v.vec.rVec + values->v.numValue);
    return OK;
}
// The complex values of an AC point arrive as pairs: the first two doubles per output are kept.
inline ErrorCode cb_complex_data(void *, ParmValue *ref, ParmValue *values)
{
    Record &r = record();
    r.refs.push_back(ref->rValue);
    // Relies on real and imaginary parts lying next to each other as doubles. With 3 outputs a
    // point holds 6 numbers, and output i sits at 2i and 2i+1, unlike the plain index that value()
    // uses.
    const double *p = &values->v.vec.cVec[0].real;
    r.points.emplace_back(p, p + 2 * values->v.numValue);
    return OK;
}
inline ErrorCode cb_end_plot(void *)
{
    record().endCount++;
    return OK;
}
inline int cb_spare() { return 0; }

inline FrontEndCallbacks &callbacks()
{
    // The initializers are positional and must follow the member order of FrontEndCallbacks.
    // cb_begin_plot fills two slots, so both ways of opening a plot reset the record alike.
    static FrontEndCallbacks table = {cb_new_uid, cb_delete_uid, cb_stop_test, cb_seconds, cb_error,
                                      cb_begin_plot, cb_data, cb_begin_plot, cb_spare, cb_spare,
                                      cb_spare, cb_end_plot, cb_spare, cb_spare, cb_spare,
                                      nullptr,  nullptr};
    return table;
}

// One circuit with one task; devices get one default model per type.
class Circuit {
public:
    Circuit()
    {
        // Built-in device types are registered once per program, however many circuits the tests
        // build.
        static bool started = false;
        if (!started) {
            dev_add_builtin_types();
            started = true;
        }
        // another fixture of the same test program may have installed its own table
        SimulatorInterface *sim = nullptr;
        SIMinit(&callbacks(), &sim);
        // Clears what an earlier circuit left behind but keeps the interned names, since pointers
        // to them may still be in use.
        Record &r = record();
        r.messages.clear();
        r.dataNames.clear();
        r.refs.clear();
        r.points.clear();
        r.beginCount = r.endCount = 0;
        r.stopAfter = -1;
        EXPECT_EQ(CKTinit(&ckt), OK);
        CircuitNode *ground = nullptr;
        EXPECT_EQ(groundNode(ckt, &ground, intern("0")), OK);
        EXPECT_EQ(newTask(ckt, &task, intern("task")), OK);
    }
    ~Circuit()
    {
        // The task goes first, because deleting it still needs the circuit.
        deleteTask(ckt, task);
        deleteCircuit(ckt);
    }
    // The destructor frees ckt and task, so a copy would free them twice.
    Circuit(const Circuit &) = delete;
    Circuit &operator=(const Circuit &) = delete;

    CircuitNode *node(const char *name)
    {
        CircuitNode *n = nullptr;
        // Ground was made by the constructor, so it is only looked up here; this path can't create
        // a second node called "0".
        if (std::strcmp(name, "0") == 0) {
            findNode(ckt, &n, intern("0"));
            return n;
        }
        if (findNode(ckt, &n, intern(name)) == OK) return n;
        EXPECT_EQ(newNode(ckt, &n, intern(name)), OK);
        return n;
    }

    // Instances added this way under one type name share a model, for example "default-Capacitor".
    // Use add_of_model() when they need different model parameters.
    Instance *add(const char *typeName, const char *name, std::initializer_list<const char *> nodes)
    {
        return add_of_model(typeName, (std::string("default-") + typeName).c_str(), name, nodes);
    }
    // An instance of the named model, the model made when missing; terminals in order.
    Instance *add_of_model(const char *typeName, const char *modelName, const char *name,
                           std::initializer_list<const char *> nodes)
    {
        int type = ckt_type_index(typeName);
        EXPECT_GE(type, 0) << typeName;
        Model *model = nullptr;
        // findModel takes the type by pointer, so it gets a copy and the index passed to newModel
        // stays as looked up.
        int t = type;
        if (findModel(ckt, &t, &model, intern(modelName)) != OK) {
            EXPECT_EQ(newModel(ckt, type, &model, intern(modelName)), OK);
        }
        Instance *inst = nullptr;
        EXPECT_EQ(newInstance(ckt, model, &inst, intern(name)), OK);
        // Terminals are numbered from 1 in list order, and node() creates names not seen before.
        int terminal = 1;
        for (const char *n : nodes) EXPECT_EQ(bindNode(ckt, inst, terminal++, node(n)), OK);
        return inst;
    }

    ErrorCode set(Instance *inst, const char *keyword, double value)
    {
        ParmValue v{};
        v.rValue = value;
        return ckt_set_inst_param(keyword, &v, ckt, inst->model->type, nullptr, &inst);
    }
    ErrorCode set_name(Instance *inst, const char *keyword, const char *name)
    {
        ParmValue v{};
        v.uValue = intern(name);
        return ckt_set_inst_param(keyword, &v, ckt, inst->model->type, nullptr, &inst);
    }
    // Changes the model and so affects each instance that shares it, not just the one passed in.
    ErrorCode set_model(Instance *inst, const char *keyword, double value)
    {
        ParmValue v{};
        v.rValue = value;
        Model *model = inst->model;
        return ckt_set_model_param(keyword, &v, ckt, model->type, nullptr, &model);
    }
    // A vector parameter: a time function takes the array over, other vectors are only read.
    ErrorCode set_vector(Instance *inst, const char *keyword, std::initializer_list<double> values)
    {
        ParmValue v{};
        v.v.numValue = (int)values.size();
        // The extra element keeps the request above zero bytes even for an empty list.
        v.v.vec.rVec = static_cast<double *>(vtmem_calloc(values.size() + 1, sizeof(double)));
        int k = 0;
        for (double x : values) v.v.vec.rVec[k++] = x;
        ErrorCode err = ckt_set_inst_param(keyword, &v, ckt, inst->model->type, nullptr, &inst);
        vtmem_free(&v.v.vec.rVec);  // the device keeps a copy
        return err;
    }
    // Finds the parameter id by keyword in the device's own table and reads the answer as a real
    // number. An unknown keyword fails the test, whereas set_job() reports it as E_BADPARM.
    double ask(Instance *inst, const char *keyword)
    {
        const DeviceType *dev = DEVices[inst->model->type];
        for (int k = 0; k < *dev->instanceParmCount; k++) {
            if (std::strcmp(dev->instanceParms[k].keyword, keyword) == 0) {
                ParmValue v{};
                EXPECT_EQ(askInstanceParm(ckt, inst, dev->instanceParms[k].id, &v, nullptr), OK);
                return v.rValue;
            }
        }
        ADD_FAILURE() << "no keyword " << keyword;
        return 0.0;
    }

    AnalysisJob *analysis(int type)
    {
        AnalysisJob *job = nullptr;
        EXPECT_EQ(createAnalysis(ckt, type, intern(type == AN_DCOP ? "op" : "dc"), &job, task), OK);
        return job;
    }
    ErrorCode set_job(AnalysisJob *job, const char *keyword, double value)
    {
        ParmValue v{};
        const AnalysisType *an = ckt_analyses[job->type];
        for (int k = 0; k < an->parmCount; k++) {
            if (std::strcmp(an->parms[k].keyword, keyword) == 0) {
                if ((an->parms[k].type & PV_KINDMASK) == PV_INSTANCE) {
                    ADD_FAILURE() << "use set_job_name";
                }
                v.rValue = value;
                return setAnalysisParm(ckt, job, an->parms[k].id, &v);
            }
        }
        return E_BADPARM;
    }
    ErrorCode set_job_name(AnalysisJob *job, const char *keyword, const char *name)
    {
        ParmValue v{};
        v.uValue = intern(name);
        const AnalysisType *an = ckt_analyses[job->type];
        for (int k = 0; k < an->parmCount; k++)
            if (std::strcmp(an->parms[k].keyword, keyword) == 0) return setAnalysisParm(ckt, job, an->parms[k].id, &v);
        return E_BADPARM;
    }

    ErrorCode op()
    {
        // The job is created once and reused, so repeated calls don't add another operating-point
        // job to the task.
        if (!opJob) opJob = analysis(AN_DCOP);
        return doAnalyses(ckt, 1, task);
    }

    // An AC sweep of one linear step from 1 kHz to 2 kHz, each point kept as (real, imaginary)
    // pairs of its outputs.
    ErrorCode ac_sweep_1k_2k()
    {
        AnalysisJob *j = nullptr;
        ErrorCode err = createAnalysis(ckt, AN_AC, intern("ac"), &j, task);
        if (err != OK) return err;
        auto *ac = reinterpret_cast<ACJob *>(j);
        ac->stepType = STEP_LINEAR;
        ac->numSteps = 1;
        ac->startFreq = 1e3;
        ac->stopFreq = 2e3;
        // Works on a copy, so the shared table keeps its real-valued cb_data. The copy is local,
        // which is why ckt_front_end must be put back before returning, including when the
        // analysis fails.
        FrontEndCallbacks table = callbacks();
        table.OUTpData = cb_complex_data;
        FrontEndCallbacks *saved = ckt_front_end;
        ckt_front_end = &table;
        err = doAnalyses(ckt, 1, task);
        ckt_front_end = saved;
        return err;
    }

    // Value of a named output in point k of the last run.
    double value(const char *name, size_t k = 0) const
    {
        const Record &r = record();
        for (size_t i = 0; i < r.dataNames.size(); i++) {
            if (r.dataNames[i] == name) {
                EXPECT_LT(k, r.points.size());
                // EXPECT_LT records the failure but execution goes on, so the index is tested
                // again before the access.
                return k < r.points.size() ? r.points[k][i] : 0.0;
            }
        }
        ADD_FAILURE() << "no output " << name;
        return 0.0;
    }

    SimCircuit *ckt = nullptr;
    Task *task = nullptr;
    // Cached by op(); the destructor doesn't delete it separately.
    AnalysisJob *opJob = nullptr;
};

}  // namespace simbench
