// Creation of a circuit's matrix and of the solution vectors sized by it.
#include "kernel/cktdefs.h"
#include "kernel/smpdefs.h"

// Creates the circuit's matrix and the fifteen real vectors that go with it, each with one entry
// per equation plus the ground. All vectors are allocated before any is installed, so running out
// of memory leaves the circuit's pointers as they were. solverState links the two steps: creating
// a matrix marks it uninitialised, and installing vectors replaces that mark with requests for
// reordering.
ErrorCode ckt_alloc_vectors(SimCircuit *ckt)
{
    const size_t entries = static_cast<size_t>(smp_size(ckt->matrix)) + 1;
    double **slots[15] = {&ckt->rhs,         &ckt->rhsOld,      &ckt->rhsSpare,    &ckt->irhs,
                          &ckt->irhsOld,     &ckt->irhsSpare,   &ckt->predicted,   &ckt->savedSol[0],
                          &ckt->savedSol[1], &ckt->savedSol[2], &ckt->savedSol[3], &ckt->savedSol[4],
                          &ckt->savedSol[5], &ckt->savedSol[6], &ckt->savedSol[7]};
    double *fresh[15] = {};
    for (int i = 0; i < 15; i++) {
        fresh[i] = static_cast<double *>(vtmem_calloc(entries, sizeof(double)));
        if (!fresh[i]) {
            for (int j = 0; j < i; j++)
                vtmem_free(&fresh[j]);
            return E_NOMEM;
        }
    }
    // vectors of an earlier size are replaced, not leaked
    for (int i = 0; i < 15; i++) {
        ckt_release(*slots[i]);
        *slots[i] = fresh[i];
    }
    ckt->solverState = SOLVER_REORDER | SOLVER_REORDER_COMPLEX | SOLVER_REORDER_PZ;
    return OK;
}

// The mark makes ckt_setup allocate vectors afresh.
ErrorCode ckt_matrix_init(SimCircuit *ckt)
{
    ckt->solverState = SOLVER_UNINIT;
    return smp_create(&ckt->matrix);
}
