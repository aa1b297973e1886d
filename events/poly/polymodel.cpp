// The model function of "poly" and its term order.
#include "base/vtmem.h"
#include "events/poly/polydefs.h"
#include "kernel/mifinfo.h"

// Evaluates a polynomial of the input ports and its partial derivatives. poly_model_function walks
// the coefficients while poly_next_exponents supplies the powers belonging to each, so coefficient
// order and exponent order must agree. The derivatives of an analysisKind 0 call are stored in the
// gains block and handed out when analysisKind is 1. A power of zero is 1, even for x = 0.
double poly_power(double x, int n)
{
    double result = 1.0;
    for (int i = 0; i < n; i++)
        result *= x;
    return result;
}

// Goes through the terms by rising total degree. Two inputs give (0,0), (1,0), (0,1), (2,0),
// (1,1), (0,2), (3,0).
void poly_next_exponents(int *e, int n)
{
    if (n == 1) {
        e[0]++;
        return;
    }
    int last = -1;
    for (int i = 0; i < n; i++)
        if (e[i] != 0)
            last = i;
    if (last < 0) {
        e[0] = 1;
        return;
    }
    if (last != n - 1) {
        e[last]--;
        e[last + 1]++;
        return;
    }
    bool othersZero = true;
    for (int i = 0; i < n - 1; i++)
        othersZero = othersZero && e[i] == 0;
    if (othersZero) {
        e[0] = e[n - 1] + 1;
        e[n - 1] = 0;
        return;
    }
    // Moves one unit rightwards from the last nonzero place before the end and gathers the tail
    // behind it: (1,0,2) becomes (0,3,0).
    int a = 1;
    int pos = n - 1;
    while (e[pos - 1] == 0) {
        a += e[pos];
        e[pos] = 0;
        pos--;
    }
    e[pos] += a;
    e[pos - 1]--;
}

static void release_gains(void *block)
{
    vtmem_free(&block);
}

// The gains block holds n doubles (the AC gains) and, behind them, n exponents the model works
// in, so that no load allocates. The block ends in zero bytes: the cell is a string variable, and
// a reader that takes it as text stops inside the block.
static double *new_gains(CodeModelCall *call, int n)
{
    CodeModelValue *cell = call->instVar[0]->element;
    CodeModelInstance *inst = (CodeModelInstance *)call->info->currentInstance;
    if (cell->svalue) {
        // The registered cleanup would free this block a second time.
        if (inst && inst->cleanupArg == cell->svalue)
            inst->cleanup = nullptr;
        vtmem_free(&cell->svalue);
    }
    size_t count = n > 0 ? (size_t)n : 1;
    // For two inputs this is 2 * 12 + 8 = 32 bytes: gains, exponents, zero tail.
    double *gains = (double *)vtmem_calloc(1, count * (sizeof(double) + sizeof(int)) + sizeof(double));
    cell->svalue = (char *)gains;
    if (inst) {
        inst->cleanupArg = gains;
        inst->cleanup = release_gains;
    }
    return gains;
}

void poly_model_function(CodeModelCall *call)
{
    CodeModelConnection *in = call->conn[0];
    CodeModelPort *out = call->conn[1]->port[0];
    int n = in->size;
    double *gains = call->init ? new_gains(call, n) : (double *)call->instVar[0]->element->svalue;
    if (!gains)
        gains = new_gains(call, n);
    int *e = (int *)(gains + (n > 0 ? n : 1));

    if (call->analysisKind == 1) {
        for (int k = 0; k < n; k++)
            out->acGain[0][k] = {gains[k], 0.0};
        return;
    }

    const CodeModelParamValue *coef = call->param[0];
    int m = coef->size;
    double output = m > 0 ? coef->element[0].rvalue : 0.0;
    double *partial = out->partial[0];
    for (int t = 0; t < n; t++) {
        partial[t] = 0.0;
        e[t] = 0;
    }
    for (int g = 1; g < m; g++) {
        poly_next_exponents(e, n);
        double c = coef->element[g].rvalue;
        double term = c;
        for (int k = 0; k < n; k++)
            term *= poly_power(in->port[k]->input.rvalue, e[k]);
        output += term;
        for (int t = 0; t < n; t++) {
            // Such a term does not depend on input t. For 3*x*x*y at x = 2, y = 5 the partials are
            // 60 and 12.
            if (e[t] == 0)
                continue;
            double d = c * e[t] * poly_power(in->port[t]->input.rvalue, e[t] - 1);
            for (int k = 0; k < n; k++)
                if (k != t)
                    d *= poly_power(in->port[k]->input.rvalue, e[k]);
            partial[t] += d;
        }
    }
    if (call->analysisKind == 0)
        for (int t = 0; t < n; t++)
            gains[t] = partial[t];
    out->output.rvalue = output;
}
