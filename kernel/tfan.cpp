// The TF analysis: small-signal DC transfer function, input and output impedance, from unit
// excitations solved with the operating point's LU factors.
#include <cmath>
#include <cstdio>

#include "kernel/cktnewton.h"
#include "kernel/feback.h"
#include "kernel/simiface.h"
#include "kernel/smpdefs.h"
#include "kernel/tfdefs.h"

// Finds the operating point, then reuses its factored matrix to solve for unit excitations and
// writes three numbers as a single plot point. The first solve drives the input source and yields
// both the transfer function and the input impedance; a second one drives the output for its
// impedance. Excitation and solution share ckt->rhs, so the first results must be read before the
// vector is cleared again. The query routine has nothing to report and refuses each request.
ErrorCode tf_query(SimCircuit *, AnalysisJob *, int, ParmValue *)
{
    return E_BADPARM;
}

static void zero_rhs(SimCircuit *ckt)
{
    // The bound is inclusive because entry 0 belongs to ground and the equations are numbered from
    // 1.
    const int size = smp_size(ckt->matrix);
    for (int i = 0; i <= size; i++)
        ckt->rhs[i] = 0.0;
}

static void solve(SimCircuit *ckt)
{
    smp_solve(ckt, ckt->matrix, ckt->rhs, ckt->rhsSpare);
    // Excitations with a grounded terminal are also added to entry 0, so it is reset to make
    // ground read as zero volts.
    ckt->rhs[0] = 0.0;
}

static ErrorCode name(SimCircuit *ckt, void **uid, void *prefix, const char *text)
{
    return ckt_front_end->newUid(ckt, uid, prefix, text, UID_OTHER, nullptr);
}

// A unit voltage in a source's branch row drives the current i into its + terminal; the
// circuit it sees is -1 / i, limited where no current flows.
static double branch_impedance(double i)
{
    // A unit voltage across 50 ohms gives i = -0.02, and -1 / -0.02 is 50.
    return std::fabs(i) < 1e-20 ? 1e20 : -1.0 / i;
}

static int node_number(const CircuitNode *node)
{
    return node ? node->number : 0;
}

ErrorCode tf_analysis(SimCircuit *ckt, int)
{
    TFJob *job = (TFJob *)ckt->curJob;
    const uint32_t uic = ckt->mode & MODE_UIC;
    ErrorCode error = ckt_op(ckt, MODE_DCOP | MODE_INITJCT | uic, MODE_DCOP | MODE_INITFLOAT | uic, ckt->dcMaxIter);
    if (error)
        return error;

    Instance *input = nullptr;
    int type = ckt_type_index("Isource");
    // The name is tried as a current source first, then as a voltage source. Each success sets its
    // own flag and clears the other, so the flags match the source found in this run.
    if (type >= 0 && findInstance(ckt, &type, &input, job->inSrc, nullptr, nullptr) == OK && input) {
        job->flags = (job->flags | TF_IN_CURRENT) & ~TF_IN_VOLTAGE;
    } else {
        input = nullptr;
        type = ckt_type_index("Vsource");
        if (type >= 0 && findInstance(ckt, &type, &input, job->inSrc, nullptr, nullptr) == OK && input) {
            job->flags = (job->flags | TF_IN_VOLTAGE) & ~TF_IN_CURRENT;
        } else {
            const char *args[1] = {job->inSrc ? (const char *)job->inSrc : ""};
            if (ckt_front_end->OUTerror)
                ckt_front_end->OUTerror(ERR_WARNING, "Transfer function source %s not in circuit", args);
            job->flags &= ~TF_IN_VOLTAGE;
            return E_NOTFOUND;
        }
    }
    const bool inCurrent = (job->flags & TF_IN_CURRENT) != 0;
    const bool outCurrent = (job->flags & TF_OUT_CURRENT) != 0;

    zero_rhs(ckt);
    int inBranch = 0;
    if (inCurrent) {
        // A unit current leaves the + node and enters the - node through the source. The input
        // impedance is therefore V(-) minus V(+): with + grounded and 1000 ohms at the - node, it
        // reads 1000.
        ckt->rhs[input->nodes[0]] -= 1.0;
        ckt->rhs[input->nodes[1]] += 1.0;
    } else {
        inBranch = ckt_find_branch(ckt, job->inSrc);
        ckt->rhs[inBranch] += 1.0;
    }
    solve(ckt);

    void *names[3] = {};
    // The names are in the same order as the entries of `results`: transfer function, input
    // impedance, output impedance.
    error = name(ckt, &names[0], nullptr, "Transfer_function");
    if (!error)
        error = name(ckt, &names[1], job->inSrc, "Input_impedance");
    if (!error) {
        if (outCurrent) {
            error = name(ckt, &names[2], job->outSrc, "Output_impedance");
        } else {
            char text[512];
            snprintf(text, sizeof text, "output_impedance_at_%s", job->outName ? job->outName : "");
            error = name(ckt, &names[2], nullptr, text);
        }
    }
    if (error)
        return error;
    void *run = nullptr;
    error = ckt_front_end->OUTbeginPlot(ckt, ckt->curJob, (const char *)job->head.name, nullptr, 0, 3, names, 4, &run);
    if (error)
        return error;

    const int outPos = node_number(job->outPos);
    const int outNeg = node_number(job->outNeg);
    const int outBranch = outCurrent ? ckt_find_branch(ckt, job->outSrc) : 0;

    double results[3];
    results[0] = outCurrent ? ckt->rhs[outBranch] : ckt->rhs[outPos] - ckt->rhs[outNeg];
    if (inCurrent) {
        results[1] = ckt->rhs[input->nodes[1]] - ckt->rhs[input->nodes[0]];
    } else {
        results[1] = branch_impedance(ckt->rhs[inBranch]);
    }

    // For a voltage source that is both input and output, the second excitation would equal the
    // first, so its result is reused. The test compares name pointers, not their text.
    if (outCurrent && job->outSrc == job->inSrc) {
        results[2] = results[1];
    } else {
        zero_rhs(ckt);
        if (outCurrent) {
            ckt->rhs[outBranch] += 1.0;
            solve(ckt);
            results[2] = branch_impedance(ckt->rhs[outBranch]);
        } else {
            // This has the same sign convention as the current input: current is drawn from the
            // positive output node, so the impedance is V(neg) minus V(pos).
            ckt->rhs[outPos] -= 1.0;
            ckt->rhs[outNeg] += 1.0;
            solve(ckt);
            results[2] = ckt->rhs[outNeg] - ckt->rhs[outPos];
        }
    }

    ParmValue ref{};
    ParmValue values{};
    values.v.numValue = 3;
    values.v.vec.rVec = results;
    ckt_front_end->OUTpData(run, &ref, &values);
    ckt_front_end->OUTendPlot(run);
    return OK;
}
