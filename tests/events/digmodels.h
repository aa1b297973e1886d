// A small library of digital code models, written against the library contract and registered
// in-process by the tests: an inverter, a clocked D flip-flop, analog-to-digital and
// digital-to-analog bridges. Each has the parameters "delay" (1n) and "level" (0.5; the bridge
// threshold, or the high voltage of the digital-to-analog bridge at 1.0 when left out).
#pragma once
#include <cstdint>

#include "events/mifdefs.h"
#include "tests/events/mifdeck.h"
#include "events/mifinfo.h"
#include "kernel/cktdefs.h"
#include "kernel/devdefs.h"

namespace digmodels {

struct Digital {
    int32_t state;
    int32_t strength;
};

inline Digital *in_value(CodeModelCall *call, int conn)
{
    return (Digital *)call->conn[conn]->port[0]->input.pvalue;
}
inline double param(CodeModelCall *call, int index)
{
    return call->param[index]->element[0].rvalue;
}
// Writes an event output: the value, the delay from "delay".
inline void drive(CodeModelCall *call, int conn, int state)
{
    CodeModelPort *port = call->conn[conn]->port[0];
    Digital *out = (Digital *)port->output.pvalue;
    out->state = state;
    out->strength = 0;
    port->delay = param(call, 0);
}

inline void inverter(CodeModelCall *call)
{
    if (call->callKind != 1)
        return;
    int s = in_value(call, 0)->state;
    drive(call, 1, s == 2 ? 2 : 1 - s);
}

// Keeps the last clock state in the instance's library word.
inline void flipflop(CodeModelCall *call)
{
    if (call->callKind != 1)
        return;
    CodeModelInstance *inst = (CodeModelInstance *)call->info->currentInstance;
    int clock = in_value(call, 1)->state;
    int last = call->init ? 1 : inst->extraCount;
    inst->extraCount = clock;
    CodeModelPort *q = call->conn[2]->port[0];
    if (call->init) {
        drive(call, 2, 0);
        return;
    }
    if (!(last == 0 && clock == 1)) {
        q->changed = 0;
        return;
    }
    drive(call, 2, in_value(call, 0)->state);
}

inline void adc_bridge(CodeModelCall *call)
{
    if (call->callKind != 1)
        return;
    drive(call, 1, call->conn[0]->port[0]->input.rvalue > param(call, 1) ? 1 : 0);
}

inline void dac_bridge(CodeModelCall *call)
{
    CodeModelPort *out = call->conn[1]->port[0];
    if (call->callKind == 1) {
        // the analog side reads the settled input at each load; a step must end on a change
        // made ahead of the analog time (the hybrid calls after a solution come at its time)
        if (call->analysisKind == 2 && call->time > call->info->circuit->time)
            ckt_set_break(call->info->circuit, call->time);
        return;
    }
    Digital *in = in_value(call, 0);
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
inline const ParmRow model_rows[] = {{"delay", 0, 0x3004, "delay"}, {"level", 1, 0x3004, "level"}};
inline int model_row_count = 2, param_count = 2, instvar_count = 0, two = 2, three = 3;
inline int inst_size = sizeof(CodeModelInstance), model_size = sizeof(CodeModelModel);

inline DeviceType type(const char *name, CodeModelFunction function, const CodeModelConnInfo *conns, int *count)
{
    DeviceType t{};
    t.name = name;
    t.description = name;
    t.modelParmCount = &model_row_count;
    t.modelParms = model_rows;
    t.cmModelFunction = (void *)function;
    t.cmConnectionCount = count;
    t.cmConnections = (void *)conns;
    t.cmParmCount = &param_count;
    t.cmParms = (void *)params;
    t.cmInstVarCount = &instvar_count;
    mif_fill_slots(t);
    t.instanceSize = &inst_size;
    t.modelSize = &model_size;
    return t;
}
inline DeviceType INVinfo = type("dinv", inverter, inverter_conns, &two);
inline DeviceType DFFinfo = type("dff", flipflop, flipflop_conns, &three);
inline DeviceType ADCinfo = type("adcb", adc_bridge, adc_conns, &two);
inline DeviceType DACinfo = type("dacb", dac_bridge, dac_conns, &two);

// Enters the four types once into the device table.
inline void register_types(int *numDevices)
{
    static bool registered = false;
    if (registered)
        return;
    for (DeviceType *t : {&INVinfo, &DFFinfo, &ADCinfo, &DACinfo})
        DEVices[DEVcount++] = t;
    *numDevices = DEVcount;
    registered = true;
}

}  // namespace digmodels
