// A small library of digital code models, written as events/README.md tells an outside author to:
// an inverter, a clocked D flip-flop, a clock source, analog-to-digital and two digital-to-analog
// bridges, a comparator, and an inverter that stops a transient once its input is high. It
// reaches the program only through the service table its init routine is handed. The tests
// register it in-process (register_types); cmlib/ builds the same code as a loadable library.
// The gates, bridges and comparator have the parameters "delay" (1n) and "level" (0.5; the
// threshold, or the high voltage of the digital-to-analog bridge at 1.0 when left out); the clock
// has "period" (2n) and "delay" (1p, its output delay), and starts low.
#pragma once
#include <cmath>
#include <cstdint>

#include "events/cmdigital.h"
#include "events/cmdllitf.h"
#include "events/mifdefs.h"
#include "events/udninfo.h"
#include "kernel/cktdefs.h"
#include "kernel/devdefs.h"
#include "kernel/mifinfo.h"

namespace digmodels {

// The program's services, copied during the init call.
inline CodeModelCoreTable core;
inline ErrorCode set_break(SimCircuit *ckt, double time)
{
    return ((ErrorCode(*)(SimCircuit *, double))core.slot[2])(ckt, time);
}
inline void queue_call(SimCircuit *ckt, int instIndex, double posted, double event)
{
    ((void (*)(SimCircuit *, int, double, double))core.slot[3])(ckt, instIndex, posted, event);
}
inline void *zeroed(size_t bytes) { return ((void *(*)(size_t, size_t))core.slot[6])(1, bytes); }

inline DigitalValue *in_value(CodeModelCall *call, int conn)
{
    return (DigitalValue *)call->conn[conn]->port[0]->input.pvalue;
}
inline double param(CodeModelCall *call, int index)
{
    return call->param[index]->element[0].rvalue;
}
// Writes an event output with the given delay.
inline void drive(CodeModelCall *call, int conn, int state, double delay)
{
    CodeModelPort *port = call->conn[conn]->port[0];
    DigitalValue *out = (DigitalValue *)port->output.pvalue;
    out->state = state;
    out->strength = DIGITAL_STRONG;
    port->delay = delay;
}
// The gates' delay is their parameter 0.
inline void drive(CodeModelCall *call, int conn, int state) { drive(call, conn, state, param(call, 0)); }

inline void inverter(CodeModelCall *call)
{
    if (call->callKind != 1)
        return;
    int s = in_value(call, 0)->state;
    drive(call, 1, s == DIGITAL_UNKNOWN ? DIGITAL_UNKNOWN : 1 - s);
}

// The inputs a model saw, each with the time of its call, oldest first. A call at time t works
// from the newest input seen before t and records its own at t: a call may come again at a time
// already passed, in a later pass at that time or after a rejected analog step.
template <typename Value> struct Seen {
    int32_t count;
    double time[8];
    Value value[8];
};

// Gives the newest record before t (false when there is none) and records t's own input.
template <typename Value> inline bool seen_before(Seen<Value> *seen, double t, Value value, double *when, Value *before)
{
    while (seen->count > 0 && seen->time[seen->count - 1] >= t)
        seen->count--;
    bool found = seen->count > 0;
    if (found) {
        *when = seen->time[seen->count - 1];
        *before = seen->value[seen->count - 1];
    }
    if (seen->count == 8) {
        for (int k = 1; k < 8; k++) {
            seen->time[k - 1] = seen->time[k];
            seen->value[k - 1] = seen->value[k];
        }
        seen->count--;
    }
    seen->time[seen->count] = t;
    seen->value[seen->count++] = value;
    return found;
}

// A model's records, taken when it is first called; the program frees them with the instance.
template <typename Value> inline Seen<Value> *seen_of(CodeModelCall *call)
{
    CodeModelInstance *inst = (CodeModelInstance *)call->info->currentInstance;
    if (!inst->extra)
        inst->extra = zeroed(sizeof(Seen<Value>));
    Seen<Value> *seen = (Seen<Value> *)inst->extra;
    if (call->init)
        seen->count = 0;
    return seen;
}

// The clock level seen before t (high before the first call: the first rise is no edge).
inline int clock_before(Seen<int32_t> *seen, double t, int level)
{
    double when = 0.0;
    int32_t before = DIGITAL_ONE;
    seen_before<int32_t>(seen, t, level, &when, &before);
    return before;
}

// q takes d at each rising edge of the clock; it starts low.
inline void flipflop(CodeModelCall *call)
{
    if (call->callKind != 1)
        return;
    Seen<int32_t> *seen = seen_of<int32_t>(call);
    int clock = in_value(call, 1)->state;
    int last = clock_before(seen, call->time, clock);
    CodeModelPort *q = call->conn[2]->port[0];
    if (call->init) {
        drive(call, 2, DIGITAL_ZERO);
        return;
    }
    if (!(last == DIGITAL_ZERO && clock == DIGITAL_ONE)) {
        q->changed = 0;
        return;
    }
    drive(call, 2, in_value(call, 0)->state);
}

// A square wave: low in the first half period. Each call asks for the next one at the following
// half period; the operating point's call asks for the first, which a transient then makes.
inline void clock_source(CodeModelCall *call)
{
    if (call->callKind != 1)
        return;
    double half = param(call, 0) / 2;
    CodeModelInstance *inst = (CodeModelInstance *)call->info->currentInstance;
    if (call->analysisKind != 2) {
        drive(call, 0, 0, 0.0);
        queue_call(call->info->circuit, inst->eventIndex, 0.0, half);
        return;
    }
    double step = std::floor(call->time / half + 1e-6);
    drive(call, 0, int(step) % 2, param(call, 1));
    queue_call(call->info->circuit, inst->eventIndex, call->time, (step + 1) * half);
}

// An inverter that, in a transient, asks the program to stop the run (its core slot 30) once
// its input is high, as a model that finds it cannot go on does.
inline void halting_gate(CodeModelCall *call)
{
    if (call->callKind != 1)
        return;
    int s = in_value(call, 0)->state;
    if (call->analysisKind == 2 && s == DIGITAL_ONE)
        ((int32_t(*)())core.slot[30])();
    drive(call, 1, s == DIGITAL_UNKNOWN ? DIGITAL_UNKNOWN : 1 - s);
}

inline void adc_bridge(CodeModelCall *call)
{
    if (call->callKind != 1)
        return;
    drive(call, 1, call->conn[0]->port[0]->input.rvalue > param(call, 1) ? 1 : 0);
}

// Crossings closer than this to a call are taken at the call.
constexpr double crossing_tolerance = 1e-12;

// High while the input is above "level", changing at the analog time of each crossing. It is
// called after every analog solution at that solution's time, which may yet be rejected, and
// which is then also the circuit's time: a crossing since its own previous call, interpolated,
// asks for a time point there and leaves the output alone; the call at that point changes it.
inline void comparator(CodeModelCall *call)
{
    if (call->callKind != 1)
        return;
    double level = param(call, 1), in = call->conn[0]->port[0]->input.rvalue;
    int high = in > level ? 1 : 0;
    if (call->analysisKind != 2) {
        drive(call, 1, high);
        return;
    }
    double before = 0.0, when = 0.0;
    bool seen = seen_before(seen_of<double>(call), call->time, in, &when, &before);
    if (!seen) {  // the first call of the transient
        drive(call, 1, high);
        return;
    }
    CodeModelPort *out = call->conn[1]->port[0];
    if ((before > level ? 1 : 0) == high) {
        out->changed = 0;
        return;
    }
    double crossing = when + (level - before) * (call->time - when) / (in - before);
    if (call->time - crossing > crossing_tolerance) {
        double at = std::fmax(crossing, when + crossing_tolerance);
        if (at < call->info->breakRequest)
            call->info->breakRequest = at;
        out->changed = 0;
        return;
    }
    drive(call, 1, high);
}

// The analog side reads the settled input at each load; a step must end on a change made ahead
// of the analog time (the hybrid calls after a solution come at its time). "dacb" sets a
// breakpoint there, "dacr" lowers the breakpoint request word of its call instead.
inline void dac_bridge(CodeModelCall *call, bool request)
{
    CodeModelPort *out = call->conn[1]->port[0];
    if (call->callKind == 1) {
        if (call->analysisKind == 2 && call->time > call->info->circuit->time) {
            if (!request)
                set_break(call->info->circuit, call->time);
            else if (call->time < call->info->breakRequest)
                call->info->breakRequest = call->time;
        }
        return;
    }
    DigitalValue *in = in_value(call, 0);
    double high = call->param[1]->isDefault ? 1.0 : param(call, 1);
    out->output.rvalue = in->state == 1 ? high : in->state == 2 ? high / 2 : 0.0;
    if (call->analysisKind == 1)
        out->acGain[0][0] = {0.0, 0.0};
}

inline const int32_t d_types[] = {MIF_DIGITAL};
inline const char *const d_names[] = {"d"};
inline const int32_t v_types[] = {MIF_VOLTAGE};
inline const char *const v_names[] = {"v"};

inline CodeModelConnInfo connection(const char *name, int direction, bool digital)
{
    return {name, name, direction, digital ? MIF_DIGITAL : MIF_VOLTAGE, digital ? "d" : "v", 1,
            digital ? d_types : v_types, digital ? d_names : v_names, 0, 0, 0, 0, 0, 0};
}
inline const CodeModelConnInfo inverter_conns[] = {connection("in", MIF_IN, true), connection("out", MIF_OUT, true)};
inline const CodeModelConnInfo flipflop_conns[] = {connection("d", MIF_IN, true), connection("clk", MIF_IN, true),
                                                   connection("q", MIF_OUT, true)};
inline const CodeModelConnInfo clock_conns[] = {connection("out", MIF_OUT, true)};
inline const CodeModelConnInfo adc_conns[] = {connection("in", MIF_IN, false), connection("out", MIF_OUT, true)};
inline const CodeModelConnInfo dac_conns[] = {connection("in", MIF_IN, true), connection("out", MIF_OUT, false)};

inline CodeModelParamInfo real_param(const char *name, double value)
{
    CodeModelParamInfo info{};
    info.name = name;
    info.description = name;
    info.dataType = MIF_REAL;
    info.hasDefault = 1;
    info.defaultValue.rvalue = value;
    return info;
}
inline const CodeModelParamInfo params[] = {real_param("delay", 1e-9), real_param("level", 0.5)};
constexpr uint32_t REAL_PARAMETER = PV_SET | PV_ASK | PV_REAL;
inline const ParmRow model_rows[] = {{"delay", 0, REAL_PARAMETER, "delay"}, {"level", 1, REAL_PARAMETER, "level"}};
inline const CodeModelParamInfo clock_params[] = {real_param("period", 2e-9), real_param("delay", 1e-12)};
inline const ParmRow clock_rows[] = {{"period", 0, REAL_PARAMETER, "period"}, {"delay", 1, REAL_PARAMETER, "delay"}};
inline int model_row_count = 2, param_count = 2, instvar_count = 0, one = 1, two = 2, three = 3;
inline int inst_size = sizeof(CodeModelInstance), model_size = sizeof(CodeModelModel);

inline DeviceType type(const char *name, CodeModelFunction function, const CodeModelConnInfo *conns, int *count,
                       const CodeModelParamInfo *parms = params, const ParmRow *rows = model_rows)
{
    DeviceType t{};
    t.name = name;
    t.description = name;
    t.modelParmCount = &model_row_count;
    t.modelParms = rows;
    t.cmModelFunction = (void *)function;
    t.cmConnectionCount = count;
    t.cmConnections = (void *)conns;
    t.cmParmCount = &param_count;
    t.cmParms = (void *)parms;
    t.cmInstVarCount = &instvar_count;
    t.instanceSize = &inst_size;
    t.modelSize = &model_size;
    return t;
}
inline DeviceType INVinfo = type("dinv", inverter, inverter_conns, &two);
inline DeviceType DFFinfo = type("dff", flipflop, flipflop_conns, &three);
inline DeviceType CLKinfo = type("dclk", clock_source, clock_conns, &one, clock_params, clock_rows);
inline DeviceType ADCinfo = type("adcb", adc_bridge, adc_conns, &two);
inline DeviceType DACinfo = type("dacb", [](CodeModelCall *call) { dac_bridge(call, false); }, dac_conns, &two);
inline DeviceType DACRinfo = type("dacr", [](CodeModelCall *call) { dac_bridge(call, true); }, dac_conns, &two);
inline DeviceType HALTinfo = type("dhalt", halting_gate, inverter_conns, &two);
inline DeviceType CMPinfo = type("dcmp", comparator, adc_conns, &two);
inline DeviceType *types[] = {&INVinfo,  &DFFinfo,  &CLKinfo, &ADCinfo, &DACinfo,
                              &DACRinfo, &HALTinfo, &CMPinfo, nullptr};
inline UdnInfo *node_types[] = {nullptr};

// The library's init routine: keeps the service table, gives its records.
inline int32_t init_library(CodeModelCoreTable *table, DeviceType ***deviceTypes, UdnInfo ***nodeTypes)
{
    core = *table;
    *deviceTypes = types;
    *nodeTypes = node_types;
    return 1;
}

// Enters the types once, as the loader does with a loaded library.
inline void register_types(int *numDevices)
{
    static bool registered = false;
    if (!registered) {
        CodeModelCoreTable table;
        cmdllitf_core_table(&table);
        DeviceType **deviceTypes = nullptr;
        UdnInfo **nodeTypes = nullptr;
        init_library(&table, &deviceTypes, &nodeTypes);
        cmdllitf_take_records("digmodels", deviceTypes, nodeTypes);
        registered = true;
    }
    *numDevices = DEVcount;
}

}  // namespace digmodels
