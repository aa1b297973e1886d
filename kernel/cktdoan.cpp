// Running a task: the options go into the circuit, a fresh run sets the circuit up, and every job
// runs in the order of the analysis table.
#include <cstring>

#include "base/shellsvc.h"
#include "kernel/evthooks.h"
#include "kernel/simiface.h"
#include "kernel/feback.h"

// Carries a task out on a circuit. doAnalyses copies the options in, on a restart tears down and
// rebuilds the circuit's set-up, then scans the analysis table and hands each matching job to
// run_job. The first result other than OK, a pause included, ends the scan. Both globals are
// written here for code elsewhere to read.
int32_t ckt_min_break_flag;
int32_t ckt_ole_switch;

static double seconds()
{
    return ckt_front_end && ckt_front_end->OUTseconds ? ckt_front_end->OUTseconds() : 0.0;
}

// Passing the test as a bool lets the task's bit and the circuit's bit sit at different positions,
// and a cleared option also clears the bit left by an earlier task.
static void copy_bit(uint32_t &word, uint32_t bit, bool on)
{
    if (on)
        word |= bit;
    else
        word &= ~bit;
}

static void copy_options(SimCircuit *ckt, const Task *task)
{
    ckt->temperature = task->temperature;
    ckt->nominalTemp = task->nominalTemp;
    ckt->maxOrder = task->maxOrder;
    ckt->method = task->method;
    ckt->bypass = task->bypass;
    ckt->altInit = task->altInit;
    ckt->ranTime = task->ranTime;
    ckt->dcMaxIter = task->dcMaxIter;
    ckt->dcTrcvMaxIter = task->dcTrcvMaxIter;
    ckt->tranMaxIter = task->tranMaxIter;
    ckt->srcSteps = task->srcSteps;
    ckt->gminSteps = task->gminSteps;
    ckt->abstol = task->abstol;
    ckt->pivotAbsTol = task->pivotAbsTol;
    ckt->pivotRelTol = task->pivotRelTol;
    ckt->reltol = task->reltol;
    ckt->chgtol = task->chgtol;
    ckt->voltTol = task->voltTol;
    ckt->gmin = task->gmin;
    ckt->delMin = task->delMin;
    ckt->trtol = task->trtol;
    ckt->defaultMosL = task->defaultMosL;
    ckt->defaultMosW = task->defaultMosW;
    ckt->defaultMosAD = task->defaultMosAD;
    ckt->defaultMosAS = task->defaultMosAS;
    ckt->minStep = task->minStep;
    ckt->multithread = task->multithread;
    copy_bit(ckt->flags, CKF_OLDLIMIT, task->optBits & TOPT_OLDLIMIT);
    copy_bit(ckt->flags, CKF_NOOPITER, task->optBits & TOPT_NOOPITER);
    copy_bit(ckt->flags2, CKF2_TRYTOCOMPACT, task->optBits & TOPT_TRYTOCOMPACT);
    copy_bit(ckt->flags2, CKF2_BADMOS3, task->optBits2 & TOPT2_BADMOS3);
    copy_bit(ckt->flags2, CKF2_KEEPOPINFO, task->optBits2 & TOPT2_KEEPOPINFO);
    // A minBreak of -1 is a marker, not a length: the circuit gets 0 and the flag says so. Any
    // other value is copied and the flag dropped, so an earlier task's marker does not linger.
    if (task->minBreak == -1) {
        ckt_min_break_flag = 1;
        ckt->minBreak = 0;
    } else {
        ckt_min_break_flag = 0;
        ckt->minBreak = task->minBreak;
    }
    ckt->troubleNode = 0;
    ckt->troubleElt = nullptr;
    ckt->troubleSeen = 0;
}

static int sens_index()
{
    // -2 means not searched yet, -1 searched and absent; the table is therefore scanned once per
    // process.
    static int index = -2;
    if (index == -2) {
        index = -1;
        for (int i = 0; i < CKT_ANALYSIS_COUNT; i++)
            if (ckt_analyses[i] && strcmp(ckt_analyses[i]->name, "SENS") == 0)
                index = i;
    }
    return index;
}

// Set-up steps run in a fixed order and the first failure returns before JobBegins, so a refused
// job gets neither JobEnds nor the front end's analysisDone.
static ErrorCode run_job(SimCircuit *ckt, int type, AnalysisJob *job, int restart)
{
    AnalysisType *analysis = ckt_analyses[type];
    if (type == sens_index())
        sens_set_mode(1);
    ckt->curJob = job;
    // every analysis of a fresh run starts from empty event queues, histories and counters, as
    // though it ran alone; a resumed one goes on from its own
    ErrorCode error = restart ? evt_hooks.setup(ckt) : OK;
    // a job its set-up refuses is not run
    if (!error && analysis->setup)
        error = analysis->setup(ckt, job);
    if (!error && analysis->icFlag)
        error = ckt_ic(ckt);
    if (error) {
        MarkRunError();
        return error;
    }
    JobBegins(type);
    error = analysis->run ? analysis->run(ckt, restart) : E_UNSUPP;
    // A pause is no run error, yet it is returned as it stands, which keeps doAnalyses from
    // starting the jobs after it.
    if (error != OK && error != E_PAUSE)
        MarkRunError();
    JobEnds(type, error);
    if (ckt_front_end && ckt_front_end->analysisDone)
        ckt_front_end->analysisDone(ckt);
    return error;
}

void ckt_job_point(SimCircuit *ckt, const char *stage)
{
    // -1 stands for no current job.
    JobPoint(ckt && ckt->curJob ? ckt->curJob->type : -1, stage);
}

ErrorCode doAnalyses(SimCircuit *ckt, int restart, Task *task)
{
    if (!ckt || !task)
        return E_PANIC;
    sens_index();
    double start = seconds();
    if (task->ole)
        ckt_ole_switch = 1;
    // This overwrites the defaults CKTinit put in the same fields, and comes before the set-up
    // calls so that they work on the task's values.
    copy_options(ckt, task);

    ErrorCode error = OK;
    // A resumed run skips all of this and keeps its time, step and existing set-up.
    if (restart) {
        ckt->time = 0;
        ckt->delta = 0;
        ckt->runningAnalysis = 0;
        if (task->jobs)
            ViewResetTiles();
        sens_set_mode(task->jobs && task->jobs->type == sens_index() ? 1 : 0);
        error = ckt_unsetup(ckt);
        if (!error)
            error = ckt_setup(ckt);
        if (!error)
            error = ckt_temp(ckt);
    }

    for (int type = 0; type < CKT_ANALYSIS_COUNT && !error; type++) {
        if (!ckt_analyses[type])
            continue;
        // The whole job list is walked once per type: jobs listed with types 3, 1, 3 run as 1, 3,
        // 3, equal types keeping their list order.
        for (AnalysisJob *job = task->jobs; job && !error; job = job->next)
            if (job->type == type)
                error = run_job(ckt, type, job, restart);
    }

    // Failed and paused runs are timed too; without a front-end clock the difference is zero.
    if (ckt->stats)
        ckt->stats->totalTime += seconds() - start;
    return error;
}
