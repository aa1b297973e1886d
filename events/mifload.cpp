// The analog load of code-model instances (DC, transient, AC and pole-zero), numerical partial
// derivatives, and the convergence test of the inputs a model asked to watch.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "events/mifdefs.h"
#include "kernel/mifinfo.h"

namespace {

char empty_text[] = "";

// The real part of the complex frequency of the present pole-zero load; the circuit has no field
// of its own for it.
double pz_sigma = 0.0;

enum : int32_t { KIND_DC = 0, KIND_AC = 1, KIND_TRAN = 2, KIND_PZ = 3 };

// The same types count as voltages here as on the input side of MIFsource_kind. The two must
// agree, since the value read this way is multiplied by a partial stamped in the columns that kind
// selects.
bool voltage_sensing(int type)
{
    return type == 0 || type == 1 || type == 5 || type == 6;
}

// Fills the fields taken from the circuit and the analysis, once per load. It also turns pole-zero
// into AC in info, so MIFload must call it before it looks at analysisKind.
void fill_call(CodeModelCall &call, MifInfo &info, SimCircuit *ckt)
{
    std::memset(&call, 0, sizeof call);
    call.analysisInit = info.analysisInit;
    call.analysisKind = info.analysisKind;
    if (info.analysisKind == KIND_AC) {
        call.omega = ckt->omega;
    } else if (info.analysisKind == KIND_PZ) {
        call.omega = ckt->omega;
        call.sigma = pz_sigma;
        call.analysisKind = info.analysisKind = KIND_AC;
    }
    if (info.analysisKind == KIND_TRAN) {
        call.time = ckt->time;
        call.times[0] = ckt->time;
        for (int i = 1; i < 8; i++) {
            // Past time points, newest first, held at zero: time 5 with past steps 2 and 4 gives
            // 5, 3, 0, and later entries stay 0.
            call.times[i] = call.times[i - 1] - ckt->oldDelta[i - 1];
            if (call.times[i] < 0)
                call.times[i] = 0;
        }
    }
    call.callKind = info.callKind = 0;
    info.circuit = ckt;
    call.temperature = ckt->temperature - CKT_CELSIUS_OFFSET;
}

// Reads an analog input from the previous solution, limited when convergence limiting is on.
double solution_input(SimCircuit *ckt, CodeModelInstance *inst, CodeModelPort *port)
{
    double value = voltage_sensing(port->type) ? ckt->rhsOld[port->eqNode1] - ckt->rhsOld[port->eqNode2]
                                               : ckt->rhsOld[port->eqInputBranch];
    EnhCktData *enh = ckt->enh;
    if (!enh || !enh->convLimit)
        return value;
    double previous = port->input.rvalue;
    double limit = std::fabs(previous) * enh->fracStepLimit;
    // The absolute floor lets an input leave zero, where the fractional limit is zero. With
    // previous 2, fraction 0.25 and floor 0.1 the limit is 0.5, so a solution of 5 is passed on as
    // 2.5.
    if (limit < enh->absStepLimit)
        limit = enh->absStepLimit;
    double change = value - previous;
    if (std::fabs(change) <= limit)
        return value;
    // The model is about to see something other than the solution, so this iteration must not
    // count as converged.
    ckt->noncon++;
    if (enh->reportSwitch)
        ENHreport_conv_prob(3, (const char *)inst->name, "");
    return previous + (change > 0 ? limit : -limit);
}

void read_inputs(SimCircuit *ckt, CodeModelInstance *inst)
{
    mif_each_input(inst, [&](int, int, CodeModelPort *port) {
        if (!mif_analog_type(port->type))
            return;  // event ports: their loads come with the event kernel
        double value;
        if (ckt->mode & MODE_INITJCT)
            value = 0.0;
        else if (ckt->mode & (MODE_INITTRAN | MODE_INITPRED))
            value = ckt->states[1][port->stateIndex];
        else
            value = solution_input(ckt, inst, port);
        port->input.rvalue = value;
        ckt->states[0][port->stateIndex] = value;
    });
}

// Without this, an output or partial that the model does not write would keep the value of the
// previous load and be stamped again.
void clear_outputs(CodeModelInstance *inst)
{
    mif_each_output(inst, [](CodeModelPort *o) {
        if (mif_analog_type(o->type))
            o->output.rvalue = 0.0;
    });
    mif_each_partial(inst, [](CodeModelPort *o, int ic, int ip, CodeModelPort *) {
        if (mif_analog_type(o->type) && o->partial && o->partial[ic]) {
            o->partial[ic][ip] = 0.0;
            o->acGain[ic][ip] = {0.0, 0.0};
        }
    });
}

void stamp_ports(SimCircuit *ckt, CodeModelInstance *inst, bool ac)
{
    double *rhs = ckt->rhs;
    for (int c = 0; c < inst->connCount; c++) {
        CodeModelConnection *conn = inst->conn[c];
        if (conn->isNull)
            continue;
        for (int p = 0; p < conn->size; p++) {
            CodeModelPort *port = conn->port[p];
            int type = port->type;
            if (port->isNull || !mif_analog_type(type))
                continue;
            // The extra branch makes the input current an unknown of the matrix, which
            // solution_input reads at eqInputBranch. Its +1 and -1 entries are needed in AC as
            // well.
            if (makes_input_branch(conn, type)) {
                double **e = port->inputBranchElements;
                *e[0] += 1.0;
                *e[1] -= 1.0;
                *e[2] += 1.0;
                *e[3] -= 1.0;
            }
            if (makes_output_branch(conn, type)) {
                double **e = port->branchElements;
                *e[0] += 1.0;
                *e[1] -= 1.0;
                *e[2] += 1.0;
                *e[3] -= 1.0;
                // stamp_partials later takes partial times input off this entry, leaving the
                // constant part of the linearized model. With output 10, partial 4 and input 2 the
                // right side becomes 10 - 8 = 2, so an input of 2 solves to 4 * 2 + 2 = 10 again.
                if (!ac)
                    rhs[port->eqBranch] += port->output.rvalue;
            }
            if (!ac && ((conn->isOutput && (type == MIF_CURRENT || type == MIF_DIFF_CURRENT)) ||
                        type == MIF_CONDUCTANCE || type == MIF_DIFF_CONDUCTANCE)) {
                // A positive output current flows from the first node through the port to the
                // second, so it is taken from one equation and added to the other.
                rhs[port->eqNode1] -= port->output.rvalue;
                rhs[port->eqNode2] += port->output.rvalue;
            }
        }
    }
}

// Adds a real or, in AC, complex value at an element.
inline void add(double *element, double real, const CodeModelComplex *gain, bool ac)
{
    if (ac) {
        element[0] += real * gain->real;
        element[1] += real * gain->imag;
    } else {
        element[0] += real;
    }
}

// Event ports have no source kind, so they take no stamp.
void stamp_partials(SimCircuit *ckt, CodeModelInstance *inst, bool ac)
{
    double *rhs = ckt->rhs;
    mif_each_partial(inst, [&](CodeModelPort *o, int ic, int ip, CodeModelPort *k) {
        if (!o->partial)
            return;
        double p = o->partial[ic][ip];
        const CodeModelComplex *g = &o->acGain[ic][ip];
        double px = p * k->input.rvalue;
        double **e = o->partialElements[ic][ip].e;
        // in AC the unit factors scale the gain; otherwise they scale the partial
        double s = ac ? 1.0 : p;
        switch (MIFsource_kind(k->type, o->type)) {
        case MIF_VCVS:
            add(e[0], -s, g, ac);
            add(e[1], s, g, ac);
            if (!ac)
                rhs[o->eqBranch] -= px;
            break;
        case MIF_VCCS:
            // Two output nodes by two sensed nodes give four entries: a partial of 0.5 adds 0.5,
            // -0.5, -0.5 and 0.5.
            add(e[0], s, g, ac);
            add(e[1], -s, g, ac);
            add(e[2], -s, g, ac);
            add(e[3], s, g, ac);
            if (!ac) {
                rhs[o->eqNode1] += px;
                rhs[o->eqNode2] -= px;
            }
            break;
        case MIF_CCVS:
            // A sensed current is one unknown, its input branch, so one column replaces the node
            // pair.
            add(e[0], -s, g, ac);
            if (!ac)
                rhs[o->eqBranch] -= px;
            break;
        case MIF_CCCS:
            add(e[0], s, g, ac);
            add(e[1], -s, g, ac);
            if (!ac) {
                rhs[o->eqNode1] += px;
                rhs[o->eqNode2] -= px;
            }
            break;
        default:
            break;
        }
    });
}

}  // namespace

// Takes each analog instance through the same steps: read the inputs, clear the outputs, call the
// model, derive partials if asked, then stamp. The local info is the working copy, and g_mif_info
// is overwritten from it before and after the model call.
ErrorCode MIFload(Model *models, SimCircuit *ckt)
{
    MifInfo info = g_mif_info;
    if (!(ckt->mode & MODE_INITFLOAT))
        info.analysisInit = 1;
    CodeModelCall call;
    fill_call(call, info, ckt);
    bool ac = info.analysisKind == KIND_AC;

    for (Model *m = models; m; m = m->next) {
        CodeModelModel *model = (CodeModelModel *)m;
        if (!model->analog)
            continue;
        CodeModelFunction function = (CodeModelFunction)DEVices[m->type]->cmModelFunction;
        for (CodeModelInstance *inst = (CodeModelInstance *)m->instances; inst; inst = inst->next) {
            if (!inst->analog)
                continue;
            info.currentInstance = inst;
            info.message = empty_text;
            // Bit 1 marks the instance's first load, while bit 2 is carried over: flags 2 becomes
            // 3.
            if (!inst->initialized)
                info.flags = 1 | (info.flags & 2);
            else
                info.flags = 0;
            call.init = info.flags;

            // At the start of a transient the model's own states begin as copies of those in
            // states[1]. The index counts doubles, but the length is in bytes.
            if (info.analysisKind == KIND_TRAN && info.analysisInit)
                for (int s = 0; s < inst->stateCount; s++) {
                    const CodeModelState &entry = inst->state[s];
                    std::memcpy(ckt->states[0] + entry.index, ckt->states[1] + entry.index, (size_t)entry.bytes);
                }
            // In AC and pole-zero the inputs keep the values of the last other load, the point
            // around which the gains are taken.
            if (!ac)
                read_inputs(ckt, inst);
            clear_outputs(inst);

            mif_call_arrays(call, inst);
            call.info = &info;
            info.autoPartialCall = 0;
            g_mif_info = info;
            if (function)
                function(&call);
            // Must come before the next line, which overwrites whatever the model left in
            // g_mif_info.
            mif_keep_break_request(info, g_mif_info);
            g_mif_info = info;
            // The model can ask for this during its call by setting autoPartialCall, which is
            // cleared again for each instance. Stamping has to wait, since this fills the partials
            // and runs the model again.
            if (!ac && (info.autoPartial || info.autoPartialCall))
                MIFauto_partial(inst, function, &call);

            stamp_ports(ckt, inst, ac);
            stamp_partials(ckt, inst, ac);
            inst->initialized = 1;
        }
    }
    return OK;
}

ErrorCode MIFpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s)
{
    pz_sigma = s->real;
    ckt->omega = s->imag;
    // MIFload can leave the kind as AC in g_mif_info, so the caller's kind is saved and put back.
    int kind = g_mif_info.analysisKind;
    g_mif_info.analysisKind = KIND_PZ;
    MIFload(models, ckt);
    g_mif_info.analysisKind = kind;
    pz_sigma = 0.0;
    ckt->omega = 0.0;
    return OK;
}

// Calls the model once per analog input with that input stepped, then once with the inputs as
// they were, so that the outputs it leaves are those of the unchanged inputs.
void MIFauto_partial(CodeModelInstance *inst, CodeModelFunction function, CodeModelCall *call)
{
    // The model runs again at the same point, so none of these calls may look like an
    // initialization.
    call->init = 0;
    call->analysisInit = 0;
    call->info->flags = 0;
    call->info->analysisInit = 0;
    auto analog_outputs = [inst](auto &&visit) {
        mif_each_output(inst, [&](CodeModelPort *o) {
            if (mif_analog_type(o->type))
                visit(o);
        });
    };
    analog_outputs([](CodeModelPort *o) { o->savedOutput = o->output.rvalue; });
    mif_each_input(inst, [&](int ic, int ip, CodeModelPort *k) {
        if (!mif_analog_type(k->type))
            return;
        double step;
        switch (k->type) {
        case 0: case 1: case 5: case 6: step = 1e-6; break;
        case 2: case 3: case 4: case 7: case 8: step = 1e-12; break;
        default:
            std::printf("INTERNAL ERROR - MIFauto_partial.  Invalid port type\n");
            step = 1e-30;
            break;
        }
        double kept = k->input.rvalue;
        k->input.rvalue = kept + step;
        if (function)
            function(call);
        analog_outputs([&](CodeModelPort *o) {
            // Forward difference: an input stepped by 1e-6 that moves an output from 6 to 6.000003
            // gives 0.000003 / 0.000001 = 3.
            if (o->partial && o->partial[ic])
                o->partial[ic][ip] = (o->output.rvalue - o->savedOutput) / step;
            // Cleared so that the next run starts as after clear_outputs, even for outputs the
            // model does not write.
            o->output.rvalue = 0.0;
        });
        k->input.rvalue = kept;
    });
    if (function)
        function(call);
}

ErrorCode MIFconvTest(Model *models, SimCircuit *ckt)
{
    bool failed = false;
    for (Model *m = models; m; m = m->next) {
        for (CodeModelInstance *inst = (CodeModelInstance *)m->instances; inst; inst = inst->next) {
            for (int i = 0; i < inst->convCount; i++) {
                CodeModelConvEntry &entry = inst->conv[i];
                double current = *(double *)((char *)ckt->states[0] + entry.byteOffset);
                // Only the first failure is counted and reported, but the loops go on, since each
                // entry must take its current value for the next test.
                if (!failed) {
                    double larger = std::fmax(std::fabs(current), std::fabs(entry.last));
                    // With abstol 1e-12, reltol 0.001 and a last value of 1, a change to 1.0005
                    // passes and one to 1.002 fails.
                    if (std::fabs(current - entry.last) > ckt->abstol + ckt->reltol * larger) {
                        ckt->noncon++;
                        failed = true;
                        if (ckt->enh && ckt->enh->reportSwitch)
                            ENHreport_conv_prob(3, (const char *)inst->name, "");
                    }
                }
                entry.last = current;
            }
        }
    }
    return OK;
}

void ENHreport_conv_prob(int kind, const char *name, const char *text)
{
    const char *word;
    switch (kind) {
    case 0: case 1: word = "node"; break;
    case 2: word = "branch current"; break;
    case 3: case 4: case 5: word = "instance"; break;
    default:
        std::printf("\nERROR: Internal error in ENHreport_conv_prob - impossible type\n");
        return;
    }
    std::printf("\nWARNING: Convergence problems at %s (%s).  %s\n", word, name, text ? text : "");
}
