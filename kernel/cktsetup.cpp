// Set-up and its undoing, the temperature pass and the initial-condition pass of a circuit.
#include <cstring>

#include "base/shellsvc.h"
#include "kernel/evtckt.h"
#include "kernel/cktdefs.h"
#include "kernel/evthooks.h"
#include "kernel/smpdefs.h"

// Takes a circuit from its list of nodes and device models to a state ready for solving, and back
// again. Set-up makes the matrix, lets each device type claim its elements and states, and only
// then sizes the state and solution vectors. CKF_SETUP records that this has happened and lets the
// undoing run. The temperature and initial-condition passes work on a circuit already set up.
// While sens_mode is nonzero, set-up keeps an existing matrix and undoing leaves everything in
// place.
static int sens_mode;

int sens_set_mode(int value)
{
    sens_mode = value;
    return 0;
}

int sens_get_mode()
{
    return sens_mode;
}

// State vectors in use: order + 2, the order bounded to what the integration accepts.
static int state_vector_count(const SimCircuit *ckt)
{
    // A maxOrder of 2 gives 4 vectors, and 0 is raised to 1 and gives 3.
    int order = ckt->maxOrder;
    if (order < 1)
        order = 1;
    if (order > CKT_MAX_ORDER)
        order = CKT_MAX_ORDER;
    return order + 2;
}

// Goes over the whole array rather than the count in use, so vectors made under a higher maxOrder
// are released too.
static void free_states(SimCircuit *ckt)
{
    for (double *&state : ckt->states)
        ckt_release(state);
}

// Takes the equation count and clears one entry more, for the ground at index 0.
static void zero_vector(double *vector, int size)
{
    if (vector)
        memset(vector, 0, (size_t)(size + 1) * sizeof(double));
}

// Collects the diagonal element of every voltage node except ground. The first pass counts them to
// size the array and the second fills it. shuntCount moves only once an element is in hand, so it
// matches the filled entries even after a failure. The handles belong to the current matrix and
// the list must be rebuilt with it.
ErrorCode ckt_build_shunt_list(SimCircuit *ckt)
{
    EnhCktData *enh = ckt->enh;
    ckt_release(enh->shuntList);
    enh->shuntCount = 0;
    int count = 0;
    for (CircuitNode *node = ckt->nodes; node; node = node->next)
        if (node->type == NODE_VOLTAGE && node->number != 0)
            count++;
    if (count == 0)
        return OK;
    enh->shuntList = (double **)vtmem_calloc((size_t)count, sizeof(double *));
    if (!enh->shuntList)
        return E_NOMEM;
    for (CircuitNode *node = ckt->nodes; node; node = node->next) {
        if (node->type != NODE_VOLTAGE || node->number == 0)
            continue;
        double *element = smp_element(ckt->matrix, node->number, node->number);
        if (!element)
            return E_NOMEM;
        enh->shuntList[enh->shuntCount++] = element;
    }
    return OK;
}

ErrorCode ckt_setup(SimCircuit *ckt)
{
    ckt->stateCount = 0;
    if (sens_mode && ckt->matrix) {
        ckt->flags &= ~CKF_SETUP;
    } else if (sens_mode) {
        // nothing to keep: the devices still need a matrix to take their elements from
        ckt->flags &= ~CKF_SETUP;
        ErrorCode error = ckt_matrix_init(ckt);
        if (error)
            return error;
    } else {
        if (ckt->flags & CKF_SETUP)
            return E_NOCHANGE;
        // the matrix made at creation (or left by a failed unsetup) gives way to a fresh one
        if (ckt->matrix) {
            smp_destroy(ckt->matrix);
            ckt->matrix = nullptr;
        }
        // These pointers referred to elements of the matrix just destroyed.
        for (CircuitNode *node = ckt->nodes; node; node = node->next)
            node->diagonal = nullptr;
        ErrorCode error = ckt_matrix_init(ckt);
        if (error)
            return error;
        // Set before the devices run, so that after a failure among them ckt_unsetup still does
        // its work instead of returning at once.
        ckt->flags |= CKF_SETUP;
    }

    int count = ckt_type_count(ckt);
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        if (!type || !type->setup || !ckt->modelLists[i])
            continue;
        SimTimeSlice();
        // Each device type takes its share of the state vector by advancing stateCount, so the
        // total is known only after this loop.
        ErrorCode error = type->setup(ckt->matrix, ckt->modelLists[i], ckt, &ckt->stateCount);
        if (error)
            return error;
    }

    // An equation no device stamped (a node fed only by current sources) still gets its row, so
    // the solution vectors reach it and the factorisation reports it singular.
    for (CircuitNode *node = ckt->nodes; node; node = node->next) {
        if (node->number <= 0 || smp_has_equation(ckt->matrix, node->number))
            continue;
        if (!smp_element(ckt->matrix, node->number, node->number))
            return E_NOMEM;
    }

    free_states(ckt);
    // At least one slot is asked for, so a circuit without states does not request a zero-sized
    // block.
    size_t slots = ckt->stateCount > 0 ? (size_t)ckt->stateCount : 1;
    for (int i = 0; i < state_vector_count(ckt); i++) {
        ckt->states[i] = (double *)vtmem_calloc(slots, sizeof(double));
        if (!ckt->states[i] && ckt->stateCount)
            return E_NOMEM;
    }

    // ckt_matrix_init leaves this flag set, so a new matrix gets new vectors. This has to follow
    // the device loop and the row check above, which may add equations and so change the size. A
    // matrix that was kept has its vectors cleared instead.
    if (ckt->solverState & SOLVER_UNINIT) {
        ckt_free_vectors(ckt);
        ErrorCode error = ckt_alloc_vectors(ckt);
        if (error)
            return error;
    } else {
        int size = smp_size(ckt->matrix);
        zero_vector(ckt->rhs, size);
        zero_vector(ckt->rhsOld, size);
        zero_vector(ckt->rhsSpare, size);
        zero_vector(ckt->irhs, size);
        zero_vector(ckt->irhsOld, size);
        zero_vector(ckt->irhsSpare, size);
    }

    if (ckt->enh && ckt->enh->shuntOn)
        return ckt_build_shunt_list(ckt);
    return OK;
}

// Returns the circuit to its state before set-up. When the flag is clear there is nothing to undo,
// and sens_mode clears it on purpose, which keeps states and matrix for the next ckt_setup.
ErrorCode ckt_unsetup(SimCircuit *ckt)
{
    if (sens_mode)
        ckt->flags &= ~CKF_SETUP;
    if (!(ckt->flags & CKF_SETUP))
        return OK;
    free_states(ckt);
    ErrorCode first = OK;
    int count = ckt_type_count(ckt);
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        if (!type || !type->unsetup || !ckt->modelLists[i])
            continue;
        // An error does not stop the loop, so the other types still get undone; the first error is
        // the one reported.
        ErrorCode error = type->unsetup(ckt->modelLists[i], ckt);
        if (error && !first)
            first = error;
    }
    ckt->flags &= ~CKF_SETUP;
    // After a device error the matrix stays, but the flag is already clear, so the next ckt_setup
    // replaces it.
    if (first)
        return first;
    if (ckt->enh) {
        // its handles point into the matrix about to go
        ckt_release(ckt->enh->shuntList);
        ckt->enh->shuntCount = 0;
    }
    for (CircuitNode *node = ckt->nodes; node; node = node->next)
        node->diagonal = nullptr;
    if (ckt->matrix) {
        smp_destroy(ckt->matrix);
        ckt->matrix = nullptr;
    }
    return OK;
}

// vt is brought up to date first so that the device temp slots can read it. The pass ends at the
// first device error.
ErrorCode ckt_temp(SimCircuit *ckt)
{
    ckt->vt = ckt->temperature * CKT_K_OVER_Q;
    int count = ckt_type_count(ckt);
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        if (!type || !type->temp || !ckt->modelLists[i])
            continue;
        ErrorCode error = type->temp(ckt->modelLists[i], ckt);
        if (error)
            return error;
    }
    return OK;
}

// Puts the nodesets and initial conditions into rhs as starting values. Entries of other nodes are
// zero.
ErrorCode ckt_ic(SimCircuit *ckt)
{
    int size = ckt->matrix ? smp_size(ckt->matrix) : 0;
    zero_vector(ckt->rhs, size);
    for (CircuitNode *node = ckt->nodes; node; node = node->next) {
        if (!(node->flags & (NODEF_NODESET | NODEF_IC)))
            continue;
        if (!ckt->matrix)
            return E_PANIC;
        // taken afresh each time: the matrix may have been rebuilt since the last pass
        node->diagonal = smp_element(ckt->matrix, node->number, node->number);
        if (!node->diagonal)
            return E_NOMEM;
        bool inVector = ckt->rhs && node->number <= size;
        if (node->flags & NODEF_NODESET) {
            ckt->flags |= CKF_NODESETS;
            if (inVector)
                ckt->rhs[node->number] = node->nodeset;
        }
        // Comes after the nodeset so that it wins: a node with nodeset 1 and initial condition 2.5
        // ends with 2.5.
        if ((node->flags & NODEF_IC) && inVector)
            ckt->rhs[node->number] = node->ic;
    }
    // The device slots run last, when rhs already holds the node values.
    if (ckt->mode & MODE_UIC) {
        int count = ckt_type_count(ckt);
        for (int i = 0; i < count; i++) {
            DeviceType *type = DEVices[i];
            if (!type || !type->setic || !ckt->modelLists[i])
                continue;
            ErrorCode error = type->setic(ckt->modelLists[i], ckt);
            if (error)
                return error;
        }
    }
    return OK;
}

// Rebuilds a circuit that has event-driven instances, and returns OK untouched for one without.
// The order matters: unsetup clears the flag that would make ckt_setup return E_NOCHANGE, and
// temperature needs the devices set up. Each step runs only if the one before succeeded.
ErrorCode ckt_reset(SimCircuit *ckt)
{
    if (!ckt->evt || ckt->evt->inst_count == 0)
        return OK;
    ErrorCode error = ckt_unsetup(ckt);
    if (!error)
        error = ckt_setup(ckt);
    if (!error)
        error = ckt_temp(ckt);
    if (!error)
        error = evt_hooks.setup(ckt);
    return error;
}
