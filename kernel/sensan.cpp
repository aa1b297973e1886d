// The SENS analysis: the sensitivity of one output to every perturbable parameter, by
// perturbing each in turn and solving for the change with the circuit's existing LU factors.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "kernel/acan.h"
#include "kernel/cktnewton.h"
#include "kernel/feback.h"
#include "kernel/sensdefs.h"
#include "kernel/smpdefs.h"
#include "kernel/sparse/spmatrix.h"

// Computes how one output voltage or current changes with each device parameter, at the operating
// point or over a frequency sweep. A cursor walks the parameters and, while it stands on one,
// relinks the type's lists so that a device call reaches a single instance. sens_analysis walks
// once to name the results, then walks again at each point and calls perturb, which loads the
// instance before and after a small step and solves for the difference. Matrix and vectors of the
// circuit are exchanged meanwhile, so every way out of the run passes through restore, which also
// relinks the lists.
SensInfo *ckt_sens_info;

// ---- parameter generator ----

static const char *text_of(void *name)
{
    return name ? (const char *)name : "";
}

// Restores the links and state offset of the current instance, then those of its model.
static void leave_instance(SensParam *p)
{
    // A null instance means the links are already whole, so a second call does nothing.
    if (!p->instance)
        return;
    // With instances A, B, C and the cursor on B, B's link to C comes back here and the model's
    // head returns to A below.
    p->instance->next = p->next_instance;
    p->instance->stateOffset = p->saved_state;
    p->model->instances = p->first_instance;
    p->instance = nullptr;
}

static void leave_model(SensParam *p)
{
    // The instance goes first, because leave_instance writes the saved head back through p->model.
    leave_instance(p);
    if (!p->model)
        return;
    p->model->next = p->next_model;
    p->model_lists[p->type_index] = p->first_model;
    p->model = nullptr;
}

// The type's model list is rewired to hold only this model, and the model only this instance.
static void enter(SensParam *p, Model *model, Instance *inst)
{
    // The list heads are saved once per model. Moving on within the same model keeps them, since
    // leave_instance has just put the full instance list back.
    if (p->model != model) {
        leave_model(p);
        p->model = model;
        p->next_model = model->next;
        p->first_instance = model->instances;
        model->next = nullptr;
        p->model_lists[p->type_index] = model;
    }
    p->instance = inst;
    p->next_instance = inst->next;
    p->saved_state = inst->stateOffset;
    inst->next = nullptr;
    model->instances = inst;

    const DeviceType *type = DEVices[p->type_index];
    p->query_seen = 0;
    p->principal_count = 0;
    // advance increments before it reads, so -1 makes row 0 the first one tried.
    p->parm_index = -1;
    // Model rows come before instance rows, and they are walked again for every instance. Two
    // instances of one model thus get separate results for the same model parameter, each for its
    // own instance alone.
    if (type->modelParmCount && type->modelParms) {
        p->is_instance_parm = 0;
        p->parm_table = type->modelParms;
        p->parm_count = *type->modelParmCount;
    } else {
        p->is_instance_parm = 1;
        p->parm_table = type->instanceParms;
        // A count of -1 lets advance pass over a type without an instance table.
        p->parm_count = type->instanceParmCount && type->instanceParms ? *type->instanceParmCount : -1;
    }
}

static Model *first_populated(Model *model)
{
    while (model && !model->instances)
        model = model->next;
    return model;
}

// Moves to the next instance in the circuit's own order; false after the last.
static bool next_instance(SensParam *p)
{
    if (p->instance && p->next_instance) {
        Instance *inst = p->next_instance;
        Model *model = p->model;
        leave_instance(p);
        enter(p, model, inst);
        return true;
    }
    // Models without instances are skipped, since a cursor position needs an instance.
    Model *model = p->model ? first_populated(p->next_model) : nullptr;
    if (model) {
        leave_model(p);
        enter(p, model, model->instances);
        return true;
    }
    // This must run before type_index changes, because leave_model puts the saved head back under
    // the current type.
    leave_model(p);
    const int count = ckt_type_count(p->circuit);
    for (int t = p->type_index + 1; t < count; t++) {
        p->type_index = t;
        if (!DEVices[t])
            continue;
        // The true head is saved, not the first populated model. If M1 has no instances, enter
        // lists M2 alone, and leave_model must still bring M1 back.
        p->first_model = p->model_lists[t];
        if (Model *first = first_populated(p->first_model)) {
            enter(p, first, first->instances);
            return true;
        }
    }
    // Parked past the last type, the cursor finds nothing if it is moved again.
    p->type_index = count;
    return false;
}

// Moves to the next row that is a candidate; false after the last.
static bool advance(SensParam *p)
{
    for (;;) {
        if (p->instance) {
            p->parm_index++;
            if (p->parm_index < p->parm_count) {
                if (sens_param_filter(p))
                    return true;
                continue;
            }
            // The model table is done, so the same instance goes on with its own table before the
            // walk moves to another instance.
            if (!p->is_instance_parm) {
                const DeviceType *type = DEVices[p->type_index];
                p->is_instance_parm = 1;
                p->parm_table = type->instanceParms;
                p->parm_count = type->instanceParmCount && type->instanceParms ? *type->instanceParmCount : -1;
                p->parm_index = -1;
                continue;
            }
        }
        if (!next_instance(p))
            return false;
    }
}

SensParam *sens_param_init(SimCircuit *ckt, int isDc)
{
    SensParam *p = (SensParam *)vtmem_calloc(1, sizeof(SensParam));
    if (!p)
        return nullptr;
    p->circuit = ckt;
    p->model_lists = ckt->modelLists;
    // The type scan starts one past this, at type 0. With no instance entered yet, advance goes
    // straight to that scan and the parm fields are not read.
    p->type_index = -1;
    p->parm_index = 99999;
    p->parm_count = -1;
    p->is_dc = isDc;
    // When the walk ends without a candidate the lists are already relinked, so just the cursor is
    // freed.
    if (!advance(p))
        vtmem_free(&p);
    return p;
}

// The return value carries nothing; callers loop until the cursor itself is null.
int sens_param_next(SensParam **cursor)
{
    if (*cursor && !advance(*cursor))
        sens_param_free(cursor);
    return 1;
}

void sens_param_free(SensParam **cursor)
{
    if (!*cursor)
        return;
    // Relinks the lists even when the walk is broken off half way, so a cursor must be ended
    // through here and not simply dropped.
    leave_model(*cursor);
    vtmem_free(cursor);
}

// Decides whether the current row is perturbed. It also updates query_seen and principal_count, so
// it must be called once per row and in table order.
int sens_param_filter(SensParam *p)
{
    const ParmRow *row = &p->parm_table[p->parm_index];
    if (!row->keyword)
        return 0;
    const uint32_t type = row->type;
    // All three bits are needed: the value has to be a real that can be read and then written
    // back.
    if ((type & (PV_REAL | PV_ASK | PV_SET)) != (PV_REAL | PV_ASK | PV_SET))
        return 0;
    if (type & (PV_VECTOR | PV_UNINTERESTING | PV_REDUNDANT))
        return 0;
    if (p->is_dc && (type & (PV_AC | PV_AC_ONLY)))
        return 0;
    // Such a row counts only after an earlier row of the table has set query_seen with a nonzero
    // value.
    if ((type & PV_CHKQUERY) && !p->query_seen)
        return 0;
    ParmValue value{};
    if (sens_get_param(p, p->circuit, &value))
        return 0;
    // Magnitudes below 1e-30 count as zero. A nonzero row of either query kind sets the flag; a
    // zero PV_SETQUERY row clears it, while a zero PV_ORQUERY row leaves it as it was.
    if (std::fabs(value.rValue) >= 1e-30) {
        if (type & (PV_SETQUERY | PV_ORQUERY))
            p->query_seen = 1;
    } else {
        if (type & PV_SETQUERY)
            p->query_seen = 0;
        // A principal parameter stays a candidate at zero; others are dropped unless zero_ok is
        // set.
        if (!(type & PV_PRINCIPAL) && !p->zero_ok)
            return 0;
    }
    if (type & PV_PRINCIPAL)
        p->principal_count++;
    // perturb takes this as the base value to step from and to write back.
    p->value = value.rValue;
    return 1;
}

static void report(const char *what, SensParam *p, const ParmRow *row)
{
    StreamPrintf(stdout, "%s ERROR: %s:%s:%s -> %s %s (%d)\n", what, DEVices[p->type_index]->name,
                 text_of(p->model->name), text_of(p->instance->name), p->is_instance_parm ? "param" : "mparam",
                 row->keyword, row->id);
}

ErrorCode sens_get_param(SensParam *p, SimCircuit *ckt, ParmValue *value)
{
    const DeviceType *type = DEVices[p->type_index];
    const ParmRow *row = &p->parm_table[p->parm_index];
    // Starts as an error, so a type without the needed function is reported and counts as a
    // failure.
    ErrorCode error = 1;
    if (p->is_instance_parm) {
        if (type->ask)
            error = type->ask(ckt, p->instance, row->id, value, nullptr);
    } else if (type->mAsk) {
        error = type->mAsk(ckt, p->model, row->id, value);
    }
    if (error)
        report("GET", p, row);
    return error;
}

ErrorCode sens_set_param(SensParam *p, SimCircuit *, ParmValue *value)
{
    const DeviceType *type = DEVices[p->type_index];
    const ParmRow *row = &p->parm_table[p->parm_index];
    ErrorCode error = 1;
    if (p->is_instance_parm) {
        if (type->param)
            error = type->param(row->id, value, p->instance, nullptr);
    } else if (type->mParam) {
        error = type->mParam(row->id, value, p->model);
    }
    if (error)
        report("SET", p, row);
    return error;
}

// Loads through the rewired list, so while a cursor is placed just its one instance is stamped. A
// type without the load returns 1, which perturb treats as a skipped candidate.
ErrorCode sens_load_one(SensParam *p, SimCircuit *ckt, int isDc)
{
    const DeviceType *type = DEVices[p->type_index];
    DevLoadFn load = isDc ? type->load : type->acLoad;
    return load ? load(p->model_lists[p->type_index], ckt) : 1;
}

// Returns 1 also when the type has no such function; perturb checks type->temp to tell that apart
// from a real failure.
ErrorCode sens_temp_one(SensParam *p, SimCircuit *ckt)
{
    const DeviceType *type = DEVices[p->type_index];
    return type->temp ? type->temp(p->model_lists[p->type_index], ckt) : 1;
}

// ---- frequencies ----

// The sweep's own start and stop: a decade or octave sweep needs a positive start and a stop above it.
static void sweep_ends(int stepType, double *start, double *stop)
{
    if (stepType != SENS_STEP_DECADE && stepType != SENS_STEP_OCTAVE)
        return;
    // A start of 0 becomes 0.001, as a logarithmic sweep cannot leave 0. A decade sweep from 10 to
    // 5 gets the stop 100.
    if (*start <= 0)
        *start = 0.001;
    if (*stop <= *start)
        *stop = (stepType == SENS_STEP_DECADE ? 10.0 : 2.0) * *start;
}

int sens_count_steps(int stepType, double start, double stop, int n, double *step)
{
    if (n < 1)
        n = 1;
    sweep_ends(stepType, &start, &stop);
    double count = 0.0;
    switch (stepType) {
    case SENS_STEP_DECADE:
        // From 1 to 1000 with n = 10 this gives 10 * 3 + 1.01 = 31.01, cut to 31 points with both
        // ends included. The extra 0.01 keeps a logarithm rounded slightly low from losing the
        // last point.
        count = n * std::log10(stop / start) + 1.01;
        *step = std::pow(10.0, 1.0 / n);
        break;
    case SENS_STEP_OCTAVE:
        // From 1 to 8 with n = 2 this gives 2 * 3 + 1.01, so 7 points, each a factor of the square
        // root of 2 above the last.
        count = n * std::log2(stop / start) + 1.01;
        *step = std::pow(2.0, 1.0 / n);
        break;
    case SENS_STEP_LINEAR:
        count = n;
        *step = (stop - start) / n;
        break;
    // A DC run lands here; its count stays 0 and is returned as one point.
    default:
        *step = 0.0;
        break;
    }
    // Written as a negated comparison so that a NaN count is refused as well as one that is too
    // large.
    if (!(count <= INT32_MAX))
        return 0;  // more points than a run can count
    return count < 1 ? 1 : (int)count;
}

double sens_next_freq(double freq, int stepType, double step)
{
    return stepType == SENS_STEP_LINEAR ? freq + step : freq * step;
}

// perturb scales by -1 between its two loads, so that the second load, which adds to the cells,
// leaves the difference.
void sens_matrix_scale(SparseMatrix *matrix, double factor)
{
    for (int col = 1; col <= matrix->size; col++)
        for (MatrixElement *e = matrix->first_in_col[col]; e; e = e->next_in_col) {
            e->real *= factor;
            e->imag *= factor;
        }
}

ErrorCode sens_query(SimCircuit *, AnalysisJob *anJob, int id, ParmValue *value)
{
    const SensJob *job = (const SensJob *)anJob;
    switch (id) {
    case 10: value->rValue = job->startFreq; return OK;
    case 11: value->rValue = job->stopFreq; return OK;
    case 12: value->iValue = job->numSteps; return OK;
    case 13:
    // The step type codes are these ids themselves, so each id answers whether it is the chosen
    // type.
    case 14:
    case 15:
    case 16: value->iValue = job->stepType == id ? 1 : 0; return OK;
    default: return E_BADPARM;
    }
}

// ---- the run ----

// What the run exchanges in the circuit, kept to be put back on every way out.
struct SensRun {
    // Belongs to the circuit and holds the LU factors that perturb solves with.
    SparseMatrix *ownMatrix;
    // Belongs to the run; it receives the stamps of one instance at a time and is destroyed by
    // free_work.
    SparseMatrix *privateMatrix;
    double *rhs, *rhsOld, *rhsSpare, *irhs, *irhsOld, *irhsSpare;
    int32_t bypass;
    int32_t stateCount;
    int savedMode;
    bool swapped;            // the vectors and bypass are exchanged
    double *work[5];         // change of the right-hand side (re, im), product (re, im), bias point
    SensParam *cursor;
    void *run;
};

static void free_work(SensRun &s)
{
    for (double *&w : s.work)
        ckt_release(w);
    if (s.privateMatrix) {
        sparse_destroy(s.privateMatrix);
        s.privateMatrix = nullptr;
    }
}

// Puts everything back. The devices took element handles in the private matrix; they take them
// again in the circuit's own one, in the order of set-up so that state offsets come out the same.
static ErrorCode restore(SimCircuit *ckt, SensRun &s, ErrorCode status)
{
    // The cursor goes first: the set-ups below walk the model lists, and a list still narrowed to
    // one instance would leave the others with handles in the private matrix.
    sens_param_free(&s.cursor);
    if (s.swapped) {
        ckt->matrix = s.ownMatrix;
        ckt->bypass = s.bypass;
        ckt->rhs = s.rhs;
        ckt->rhsOld = s.rhsOld;
        ckt->rhsSpare = s.rhsSpare;
        ckt->irhs = s.irhs;
        ckt->irhsOld = s.irhsOld;
        ckt->irhsSpare = s.irhsSpare;
        ckt->stateCount = 0;
        const int count = ckt_type_count(ckt);
        for (int i = 0; i < count; i++) {
            DeviceType *type = DEVices[i];
            if (!type || !type->setup || !ckt->modelLists[i])
                continue;
            ErrorCode error = type->setup(ckt->matrix, ckt->modelLists[i], ckt, &ckt->stateCount);
            // An error that is already being returned wins over a later one from the set-ups.
            if (error && !status)
                status = error;
        }
        ckt->stateCount = s.stateCount;
        ckt->solverState |= SOLVER_REORDER | SOLVER_REORDER_COMPLEX;
    }
    // Comes after the set-ups, so the private matrix is destroyed when the devices no longer point
    // into it.
    free_work(s);
    if (s.run) {
        ckt_front_end->OUTendPlot(s.run);
        s.run = nullptr;
    }
    sens_set_mode(s.savedMode);
    return status;
}

static double output_change(const SensJob *job, const double *delta, int branch)
{
    if (!job->outIsVoltage)
        return delta[branch];
    // An output node left null means ground, entry 0, which perturb clears before the solve.
    const int pos = job->outPos ? job->outPos->number : 0;
    const int neg = job->outNeg ? job->outNeg->number : 0;
    return delta[pos] - delta[neg];
}

// One candidate's sensitivity into value (and ivalue in AC); a skipped candidate leaves them 0.
static ErrorCode perturb(SimCircuit *ckt, SensRun &s, const SensJob *job, int isDc, int branch, int size,
                         const double *eRe, const double *eIm, double *value, double *ivalue)
{
    SensParam *p = s.cursor;
    double *dRe = s.work[0], *dIm = s.work[1], *yRe = s.work[2], *yIm = s.work[3];
    const DeviceType *type = DEVices[p->type_index];

    sparse_clear(s.privateMatrix);
    for (int i = 0; i <= size; i++)
        dRe[i] = dIm[i] = 0.0;
    // Set-up hands out state slots from this count, so starting at the instance's saved offset
    // gives it the same slots again.
    ckt->stateCount = p->saved_state;
    if (type->setup) {
        ErrorCode error = type->setup(s.privateMatrix, p->model_lists[p->type_index], ckt, &ckt->stateCount);
        if (error)
            return error;
    }
    ckt->solverState = SOLVER_REORDER | SOLVER_REORDER_COMPLEX;

    ErrorCode error = sens_temp_one(p, ckt);
    // An error from a type with no temperature function is just the default 1 and is let through.
    if (error && type->temp)
        return error;
    // Nothing has been changed in the device yet, so leaving here needs no undoing.
    if (sens_load_one(p, ckt, isDc))
        return OK;  // skipped: its value stays 0

    const double base = p->value;
    // A relative step would be 0 for a base of 0, and the division at the end needs a nonzero
    // delta.
    const double delta = base != 0.0 ? base * SENS_REL_STEP : SENS_ABS_STEP;
    ParmValue v{};
    v.rValue = base + delta;
    // If the device refuses the value, the second load repeats the first, the difference cancels
    // and the sensitivity comes out 0.
    const bool changed = sens_set_param(p, ckt, &v) == OK;

    // The matrix now holds minus the base stamps, and the second load adds the stepped ones. A
    // conductance going from 2 to 2.002 leaves -2 + 2.002 = 0.002. The right-hand side is treated
    // the same way.
    sens_matrix_scale(s.privateMatrix, -1.0);
    for (int i = 0; i <= size; i++) {
        dRe[i] = -dRe[i];
        dIm[i] = -dIm[i];
    }
    error = sens_temp_one(p, ckt);
    if (!error || !type->temp)
        error = sens_load_one(p, ckt, isDc);
    // The base value and what is derived from it are put back before the load's error is looked
    // at, so a failure does not leave the device stepped.
    v.rValue = base;
    if (changed)
        sens_set_param(p, ckt, &v);
    ErrorCode tempError = sens_temp_one(p, ckt);
    if (error)
        return error;
    if (tempError && type->temp)
        return tempError;

    for (int i = 0; i <= size; i++)
        yRe[i] = yIm[i] = 0.0;
    // Multiplies the matrix change by the solution E. The change of the solution, dE, follows from
    // Y dE = dJ - dY E, with second-order terms dropped.
    sparse_multiply(s.privateMatrix, yRe, const_cast<double *>(eRe), yIm, const_cast<double *>(eIm));
    // Take 1 A into a conductance of 2, so E = 0.5, with a step of 0.002: the product is 0.001 and
    // the right side -0.001. The solve gives -0.0005, and divided by the step that is -0.25.
    for (int i = 1; i <= size; i++) {
        dRe[i] -= yRe[i];
        dIm[i] -= yIm[i];
    }
    dRe[0] = dIm[0] = 0.0;
    // Uses the factors already in the circuit's matrix, so each candidate costs one solve and no
    // factorisation. The result overwrites the right-hand side.
    sparse_solve(s.ownMatrix, dRe, dRe, dIm, dIm);
    *value = output_change(job, dRe, branch) / delta;
    if (ivalue)
        *ivalue = output_change(job, dIm, branch) / delta;
    return OK;
}

ErrorCode sens_analysis(SimCircuit *ckt, int)
{
    SensJob *job = (SensJob *)ckt->curJob;
    SensRun s{};
    // Saved before anything can fail, because restore sets this mode again on every way out.
    s.savedMode = sens_get_mode();
    sens_set_mode(1);

    const int isDc = job->stepType == SENS_STEP_DC;
    double step = 0.0;
    const int points = sens_count_steps(job->stepType, job->startFreq, job->stopFreq, job->numSteps, &step);
    if (points == 0) {
        ckt_sweep_refuse(".sens frequency sweep", SWEEP_TOO_MANY, 0.0);
        return restore(ckt, s, E_REFUSED);
    }
    double freq = 0.0;
    if (!isDc) {
        double stop = job->stopFreq;
        freq = job->startFreq;
        // sens_count_steps adjusted its own copies of the ends, so the same adjustment is made
        // here for the first frequency to fit the count.
        sweep_ends(job->stepType, &freq, &stop);
        // the count is the sweep's own; only frequencies that stand still are refused here
        double counted = 0.0;
        double stall = 0.0;
        if (points > 1 && ckt_sweep_count(job->stepType != SENS_STEP_LINEAR, freq, stop, step, &counted, &stall) ==
                              SWEEP_STALLS) {
            ckt_sweep_refuse(".sens frequency sweep", SWEEP_STALLS, stall);
            return restore(ckt, s, E_REFUSED);
        }
    }

    const uint32_t uic = ckt->mode & MODE_UIC;
    ErrorCode error = ckt_op(ckt, MODE_DCOP | MODE_INITJCT | uic, MODE_DCOP | MODE_INITFLOAT | uic, ckt->dcMaxIter);
    if (error)
        return restore(ckt, s, error);

    const int size = smp_size(ckt->matrix);
    s.privateMatrix = sparse_create(size, isDc ? 0 : 1, &error);
    if (!s.privateMatrix)
        return restore(ckt, s, error ? error : E_NOMEM);
    for (double *&w : s.work) {
        // One entry more than the matrix size, as index 0 stands for ground.
        w = (double *)vtmem_calloc((size_t)size + 1, sizeof(double));
        if (!w)
            return restore(ckt, s, E_NOMEM);
    }

    int candidates = 0;
    std::vector<void *> names;
    // This first walk just names and counts. The order of names is the order of the results in
    // each data row.
    for (SensParam *p = sens_param_init(ckt, isDc); p; sens_param_next(&p)) {
        const ParmRow *row = &p->parm_table[p->parm_index];
        const char *inst = text_of(p->instance->name);
        std::string text;
        // For an instance r1, a model keyword k gives r1.m.k and an instance keyword w gives r1.w.
        // The first principal parameter, if it is an instance one, is named plain r1.
        if (!p->is_instance_parm)
            text = std::string(inst) + ".m." + row->keyword;
        else if ((row->type & PV_PRINCIPAL) && p->principal_count == 1)
            text = inst;
        else
            text = std::string(inst) + "." + row->keyword;
        void *uid = nullptr;
        error = ckt_front_end->newUid(ckt, &uid, nullptr, text.c_str(), UID_OTHER, nullptr);
        if (error) {
            // Handing the cursor to the run lets restore relink the lists that this unfinished
            // walk has narrowed.
            s.cursor = p;
            return restore(ckt, s, error);
        }
        names.push_back(uid);
        candidates++;
    }
    if (candidates == 0)
        return restore(ckt, s, OK);

    void *scale = nullptr;
    if (!isDc) {
        error = ckt_front_end->newUid(ckt, &scale, nullptr, "frequency", UID_OTHER, nullptr);
        if (error)
            return restore(ckt, s, error);
    }
    error = ckt_front_end->OUTbeginPlot(ckt, ckt->curJob, text_of(job->head.name), scale, 4, candidates,
                                        names.data(), isDc ? 4 : 8, &s.run);
    if (error)
        return restore(ckt, s, error);

    const int branch = job->outIsVoltage ? 0 : ckt_find_branch(ckt, job->outSrc);

    // E is the operating point; loads read it through the previous-solution vectors
    s.ownMatrix = ckt->matrix;
    s.rhs = ckt->rhs;
    s.rhsOld = ckt->rhsOld;
    s.rhsSpare = ckt->rhsSpare;
    s.irhs = ckt->irhs;
    s.irhsOld = ckt->irhsOld;
    s.irhsSpare = ckt->irhsSpare;
    s.bypass = ckt->bypass;
    s.stateCount = ckt->stateCount;
    // Set once all the originals are saved and before any is replaced, so restore never puts back
    // an empty field.
    s.swapped = true;
    // Bypass lets a device reuse its last evaluation while its voltages hold still. They do hold
    // still between the two loads of perturb, where the changed parameter must show.
    ckt->bypass = 0;
    double *eRe = s.rhs;
    double *eIm = s.irhs;
    double *bias = s.work[4];
    // A copy is needed because the AC solutions are written over this vector at later points.
    memcpy(bias, eRe, ((size_t)size + 1) * sizeof(double));
    ckt->rhsOld = eRe;
    ckt->irhsOld = eIm;

    // AC results are interleaved as real and imaginary part: candidate 3 uses entries 6 and 7,
    // where DC uses entry 3.
    std::vector<double> values((size_t)candidates * (isDc ? 1 : 2));
    for (int point = 0; point < points; point++) {
        if (ckt_front_end->OUTstopTest && ckt_front_end->OUTstopTest())
            return restore(ckt, s, E_PAUSE);
        for (int i = 0; i <= size; i++)
            s.work[0][i] = s.work[1][i] = 0.0;

        // At frequency 0, which includes the DC run, E stays the operating point and its factors
        // are used as they are.
        if (freq != 0.0) {
            // The previous point left the circuit on the private matrix and work vectors, so its
            // own are put back before it is set up and solved at the new frequency.
            ckt->rhs = eRe;
            ckt->irhs = eIm;
            ckt->rhsOld = eRe;
            ckt->irhsOld = eIm;
            ckt->matrix = s.ownMatrix;
            ckt->omega = 6.283185307179586 * freq;
            error = ckt_setup(ckt);
            if (!error)
                error = ckt_temp(ckt);
            if (!error) {
                // the small-signal values come from the bias point, not from the last frequency's solution
                ckt->rhsOld = bias;
                ckt->mode = MODE_DCOP | MODE_INITSMSIG | uic;
                error = ckt_load(ckt);
                ckt->rhsOld = eRe;
            }
            if (!error) {
                ckt->mode = MODE_AC | uic;
                // Leaves both things perturb needs: the solution E in eRe and eIm, and the factors
                // in the circuit's own matrix.
                error = ckt_ac_iterate(ckt);
            }
            if (error)
                return restore(ckt, s, error);
        }

        // From here device loads write into the work vectors and the private matrix, the same
        // storage perturb negates and solves with.
        ckt->rhs = s.work[0];
        ckt->irhs = s.work[1];
        ckt->matrix = s.privateMatrix;
        std::fill(values.begin(), values.end(), 0.0);
        int k = 0;
        // This walk must meet the same candidates in the same order as the naming walk, because k
        // indexes values sized from that count. Putting each parameter back in perturb keeps it
        // so.
        for (s.cursor = sens_param_init(ckt, isDc); s.cursor; sens_param_next(&s.cursor), k++) {
            double *re = isDc ? &values[k] : &values[2 * k];
            error = perturb(ckt, s, job, isDc, branch, size, eRe, eIm, re, isDc ? nullptr : re + 1);
            if (error)
                return restore(ckt, s, error);
            SimTimeSlice();
        }

        ParmValue ref{};
        ref.rValue = freq;
        ParmValue data{};
        data.v.numValue = candidates;
        data.v.vec.rVec = values.data();
        // For DC the reference stays 0, and the plot was opened without a scale.
        ckt_front_end->OUTpData(s.run, &ref, &data);
        freq = sens_next_freq(freq, job->stepType, step);
        SimTimeSlice();
    }
    return restore(ckt, s, OK);
}
