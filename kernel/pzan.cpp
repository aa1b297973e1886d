// The PZ analysis: the checks of its ports, the operating point, the pole-zero form of the
// matrix, the root search and the listing and plot of the pole and zero lists.
#include <cstdio>
#include <string>
#include <vector>

#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "kernel/cktnewton.h"
#include "kernel/feback.h"
#include "kernel/mifinfo.h"
#include "kernel/pzdefs.h"
#include "kernel/smpdefs.h"

// Runs a pole-zero analysis on the circuit's current job and answers queries about that job.
// pz_analysis checks the ports, solves the operating point, then for poles and zeros in turn
// rebuilds the matrix and hands it to pz_find_roots, which appends its roots to the job's lists.
// The port checks empty those lists first, so roots from an earlier run do not mix in. The set-up
// leaves column numbers and drive cells in the job, and the search reads them to shape the
// determinant. Listing and plot come last, from the finished lists; a failed search leaves both
// lists empty.
static ErrorCode refuse(const char *message, ErrorCode code)
{
    ckt_set_pending_message(message);
    return code;
}

void pz_free_lists(PZJob *job)
{
    for (PoleZero **list : {&job->poles, &job->zeros})
        while (*list) {
            // The link is read before the entry is freed, since the entry cannot be read
            // afterwards.
            PoleZero *next = (*list)->next;
            vtmem_free(list);
            *list = next;
        }
    job->poleCount = 0;
    job->zeroCount = 0;
}

static bool has_models(SimCircuit *ckt, const char *typeName)
{
    // A negative index means the type is not known; the upper bound keeps the lookup inside this
    // circuit's modelLists.
    int type = ckt_type_index(typeName);
    return type >= 0 && type < ckt_type_count(ckt) && ckt->modelLists[type];
}

ErrorCode pz_check_setup(SimCircuit *ckt)
{
    PZJob *job = (PZJob *)ckt->curJob;
    if (has_models(ckt, "Tranline") || has_models(ckt, "LTRA"))
        return refuse("Transmission lines not supported", 107);
    // pz_find_roots appends at the tail and adds to the counts, so both lists must start empty
    // here.
    pz_free_lists(job);
    if (job->inPos == job->inNeg)
        return refuse("Input is shorted", 109);
    if (job->outPos == job->outNeg)
        return refuse("Output is shorted", 109);
    // These two refusals hold for a voltage input alone: with input and output both on nodes 1 and
    // 0 the ratio is 1, and with the output on 0 and 1 it is -1. A current input on the same nodes
    // gives an impedance, which has poles and zeros worth finding.
    if (job->inputType == PZ_IN_VOLTAGE) {
        if (job->inPos == job->outPos && job->inNeg == job->outNeg)
            return refuse("Transfer function is unity", 110);
        if (job->inPos == job->outNeg && job->inNeg == job->outPos)
            return refuse("Transfer function is -1", 110);
    }
    return OK;
}

// Number of state vectors to allocate: the order, held between 1 and CKT_MAX_ORDER, plus two. An
// order of 0 gives 3 vectors.
static int state_vector_count(const SimCircuit *ckt)
{
    int order = ckt->maxOrder;
    if (order < 1)
        order = 1;
    if (order > CKT_MAX_ORDER)
        order = CKT_MAX_ORDER;
    return order + 2;
}

static double *drive_element(SparseMatrix *matrix, int row, int column)
{
    // Row 0 is ground and has no equation, so that side of the drive gets a null cell, which the
    // determinant code skips.
    return row ? smp_element(matrix, row, column) : nullptr;
}

// The steps depend on each other: the old matrix goes first, the device set-ups then create cells
// and count states, and the state vectors can be sized only after that. The drive cells are taken
// last, in the new matrix.
ErrorCode pz_setup_devices(SimCircuit *ckt, int kind)
{
    PZJob *job = (PZJob *)ckt->curJob;
    ErrorCode error = ckt_unsetup(ckt);
    if (error)
        return error;
    if (ckt->matrix) {
        // sensitivity mode keeps the matrix through an unsetup; the fresh one replaces it here
        if (ckt->enh) {
            // The shunt list holds pointers to matrix cells, which would dangle once the matrix is
            // destroyed; it is built again below if shunts are on.
            ckt_release(ckt->enh->shuntList);
            ckt->enh->shuntCount = 0;
        }
        for (CircuitNode *node = ckt->nodes; node; node = node->next)
            node->diagonal = nullptr;
        smp_destroy(ckt->matrix);
        ckt->matrix = nullptr;
    }
    error = ckt_matrix_init(ckt);
    if (error)
        return error;
    ckt->flags |= CKF_SETUP;

    g_mif_info.analysisInit = 1;
    // Kind 3 stays in force after the return. pz_find_roots saves it, switches to 0 for its
    // operating point and puts it back before the search.
    g_mif_info.analysisKind = 3;
    // Each set-up advances the count through the pointer it is given, so it has to start from 0.
    ckt->stateCount = 0;
    const int count = ckt_type_count(ckt);
    for (int i = 0; i < count; i++) {
        DeviceType *type = DEVices[i];
        if (!type || !ckt->modelLists[i])
            continue;
        // A device's own pole-zero set-up is preferred; without one its ordinary set-up makes the
        // cells.
        DevSetupFn setup = type->pzSetup ? type->pzSetup : type->setup;
        if (!setup)
            continue;
        error = setup(ckt->matrix, ckt->modelLists[i], ckt, &ckt->stateCount);
        if (error)
            return error;
    }

    // All old vectors are dropped, not just those refilled below, because their length belongs to
    // the previous state count.
    for (double *&state : ckt->states)
        ckt_release(state);
    // At least one slot is requested, so a circuit without states does not ask for a block of zero
    // bytes.
    const size_t slots = ckt->stateCount > 0 ? (size_t)ckt->stateCount : 1;
    for (int i = 0; i < state_vector_count(ckt); i++) {
        ckt->states[i] = (double *)vtmem_calloc(slots, sizeof(double));
        if (!ckt->states[i] && ckt->stateCount)
            return E_NOMEM;
    }
    error = ckt_alloc_vectors(ckt);
    if (error)
        return error;
    if (ckt->enh && ckt->enh->shuntOn) {
        error = ckt_build_shunt_list(ckt);
        if (error)
            return error;
    }
    error = ckt_temp(ckt);
    if (error)
        return error;

    // Picks the column the drive will replace. Zeros use the output pair. Poles under a voltage
    // input use the input pair itself, because a voltage ratio has its poles where the response at
    // the input vanishes.
    int ip = job->inPos;
    int in = job->inNeg;
    int op = 0;
    int on = 0;
    if (kind == PZ_ZEROS) {
        op = job->outPos;
        on = job->outNeg;
    } else if (job->inputType == PZ_IN_VOLTAGE) {
        op = ip;
        on = in;
    } else {
        // With all four numbers 0 the lower branch yields solution column 0 and null drives, and
        // the search then leaves the columns alone.
        ip = in = 0;  // a current drive leaves the poles' matrix untouched
    }
    // Input 1,0 and output 5,3 for zeros: column 5 is the solution, column 3 the balance it is
    // added to, drive1 sits at row 1, column 5, and drive2 is null.
    if (op != 0) {
        job->solutionColumn = op;
        job->balanceColumn = on;
        job->drive1 = drive_element(ckt->matrix, ip, op);
        job->drive2 = drive_element(ckt->matrix, in, op);
    } else {
        job->solutionColumn = on;
        job->balanceColumn = 0;
        // With the positive output at ground the negative node carries the unknown, so the drive
        // rows trade places to keep the sign. The search writes +1 through drive1 and -1 through
        // drive2.
        job->drive1 = drive_element(ckt->matrix, in, on);
        job->drive2 = drive_element(ckt->matrix, ip, on);
    }
    job->swapCount = 1;
    return OK;
}

// Prints one row per root with its multiplicity but appends one value per repetition. An entry
// -1+2i with multiplicity 2 prints two rows, for itself and its conjugate, and appends four
// values.
static void print_list(const char *heading, const PoleZero *list, std::vector<ParmComplex> &values)
{
    StreamPrintf(stdout, "%s", heading);
    StreamPrintf(stdout, "\t\t\t------\t\t\t------\t\t------\n");
    for (const PoleZero *entry = list; entry; entry = entry->next) {
        for (int k = 0; k < entry->multiplicity; k++) {
            values.push_back({entry->real, entry->imag});
            if (entry->imag != 0.0)
                values.push_back({entry->real, -entry->imag});
        }
        // ft_fmtnumber returns one shared buffer: keep the first text
        std::string re = ft_fmtnumber(entry->real);
        StreamPrintf(stdout, "\t\t%s\t%s\t  %d\n", re.c_str(), ft_fmtnumber(entry->imag), entry->multiplicity);
        if (entry->imag != 0.0) {
            re = ft_fmtnumber(entry->real);
            StreamPrintf(stdout, "\t\t%s\t%s\t  %d\n", re.c_str(), ft_fmtnumber(-entry->imag),
                         entry->multiplicity);
        }
    }
}

ErrorCode pz_print_results(SimCircuit *ckt)
{
    PZJob *job = (PZJob *)ckt->curJob;
    StreamPrintf(stdout, "-------------- Pole - Zero Analysis ------------- \n\n");
    // ckt_node_name's results stay valid: they are the nodes' own names
    const char *outPos = ckt_node_name(ckt, job->outPos);
    const char *outNeg = ckt_node_name(ckt, job->outNeg);
    const char *inPos = ckt_node_name(ckt, job->inPos);
    const char *inNeg = ckt_node_name(ckt, job->inNeg);
    if (job->inputType == PZ_IN_VOLTAGE)
        StreamPrintf(stdout, "\t Transfer function of (V(%s) - V(%s)) / (V(%s) - V(%s)) in Volts / Volt\n\n",
                     outPos, outNeg, inPos, inNeg);
    else
        StreamPrintf(stdout,
                     "\t Transfer function of (V(%s) - V(%s)) / I[node(%s) to node(%s)] in Volts / Amp\n\n",
                     outPos, outNeg, inPos, inNeg);

    // Names are made for poles first and then zeros, the order in which the values are appended
    // below. The counts include conjugates and repetitions, so there are as many names as values.
    std::vector<void *> names;
    char text[64];
    for (const char *format : {"pole(%-u)", "zero(%-u)"}) {
        const int count = format[0] == 'p' ? job->poleCount : job->zeroCount;
        for (int i = 1; i <= count; i++) {
            snprintf(text, sizeof text, format, (unsigned)i);
            void *uid = nullptr;
            ErrorCode error = ckt_front_end->newUid(ckt, &uid, nullptr, text, UID_OTHER, nullptr);
            if (error)
                return error;
            names.push_back(uid);
        }
    }
    void *run = nullptr;
    ErrorCode error = ckt_front_end->OUTbeginPlot(ckt, ckt->curJob, (const char *)job->head.name, nullptr, 0,
                                                  (int)names.size(), names.data(), 8, &run);
    if (error)
        return error;

    std::vector<ParmComplex> values;
    if (job->poles)
        print_list("Poles\t\tReal\t\t\tImag\t\tNumber\n", job->poles, values);
    if (job->zeros)
        print_list("\nZeros\t\tReal\t\t\tImag\t\tNumber\n", job->zeros, values);
    StreamPrintf(stdout, "\n\n");

    // All roots go out as one data row with no reference value, since the plot was opened without
    // a scale.
    ParmValue data{};
    data.v.numValue = (int)values.size();
    data.v.vec.cVec = values.data();
    ckt_front_end->OUTpData(run, nullptr, &data);
    ckt_front_end->OUTendPlot(run);
    return OK;
}

// A type that stamps the matrix (it has a set-up and a load) but has no pole-zero stamp is left
// out of the determinants: the run says which instances, or its roots would seem the circuit's.
static void warn_left_out(SimCircuit *ckt)
{
    for (int t = 0; t < ckt_type_count(ckt); t++) {
        const DeviceType *type = DEVices[t];
        // Types without a set-up or a load are passed over, as they put nothing in the matrix that
        // could be missing.
        if (!type || !ckt->modelLists[t] || type->pzLoad || !type->setup || !type->load)
            continue;
        std::string text = std::string(type->name) + " devices have no pole-zero load; left out of the analysis:";
        for (Model *m = ckt->modelLists[t]; m; m = m->next)
            for (Instance *i = m->instances; i; i = i->next)
                text += std::string(" ") + (const char *)i->name;
        // The text is passed as an argument to %s, so a percent sign in an instance name is
        // printed as it stands.
        const char *args[1] = {text.c_str()};
        if (ckt_front_end && ckt_front_end->OUTerror)
            ckt_front_end->OUTerror(ERR_WARNING, "%s", args);
    }
}

ErrorCode pz_analysis(SimCircuit *ckt, int)
{
    PZJob *job = (PZJob *)ckt->curJob;
    ErrorCode error = pz_check_setup(ckt);
    if (error)
        return error;
    warn_left_out(ckt);
    g_mif_info.analysisInit = 1;
    g_mif_info.analysisKind = 0;
    // The bit is picked out first because every mode set below has to carry it on.
    const uint32_t uic = ckt->mode & MODE_UIC;
    error = ckt_op(ckt, MODE_DCOP | MODE_INITJCT | uic, MODE_DCOP | MODE_INITFLOAT | uic, ckt->dcMaxIter);
    if (error)
        return error;
    ckt->mode = MODE_DCOP | MODE_INITSMSIG | uic;
    // each set-up replaces the matrix, so its roots are found before the next one
    for (int kind : {PZ_POLES, PZ_ZEROS}) {
        // The field works as a mask: 1 asks for poles, 2 for zeros and 3 for both.
        if (!(job->which & kind))
            continue;
        error = pz_setup_devices(ckt, kind);
        if (!error)
            error = pz_find_roots(ckt, kind);
        if (error) {
            // If the zeros fail, poles already found are dropped too, so no half result remains in
            // the job.
            pz_free_lists(job);
            return error;
        }
    }
    return pz_print_results(ckt);
}

ErrorCode pz_query(SimCircuit *ckt, AnalysisJob *anJob, int id, ParmValue *value)
{
    const PZJob *job = (const PZJob *)anJob;
    switch (id) {
    case 1:
    case 2:
    case 3:
    case 4: {
        // The array follows the order of ids 1 to 4, so id 3 reads entry 2, the positive output.
        const int numbers[] = {job->inPos, job->inNeg, job->outPos, job->outNeg};
        value->nValue = ckt_find_node(ckt, numbers[id - 1]);
        return OK;
    }
    // Ids 5 and 6 map to input types 1 and 2, so each answers whether that type is set.
    case 5:
    case 6: value->iValue = job->inputType == id - 4 ? 1 : 0; return OK;
    // Ids 7, 8 and 9 map to 1, 2 and 3: poles alone, zeros alone, or both. A job asking for both
    // answers 0 to ids 7 and 8.
    case 7:
    case 8:
    case 9: value->iValue = job->which == id - 6 ? 1 : 0; return OK;
    default: return E_BADPARM;
    }
}
