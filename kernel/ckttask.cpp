// Tasks and analysis jobs: creation, parameters through the analysis records, lookup and deletion.
#include <cstring>

#include "base/shellsvc.h"
#include "kernel/pzdefs.h"
#include "kernel/simiface.h"

// Builds a Task with default solver settings and hangs analysis jobs on it as a singly linked
// list, which lookup walks and deletion frees. A job's type number indexes ckt_analyses, whose
// record gives the job's size and the functions that set and read its parameters. Options live in
// the task's own head, so they never join the list. A task must exist before its jobs can be
// created.
ErrorCode newTask(SimCircuit *, Task **out, void *name)
{
    Task *task = (Task *)vtmem_calloc(1, sizeof(Task));
    // Stored before the null test, so a failed allocation leaves the caller with null rather than
    // a stale pointer.
    if (out)
        *out = task;
    if (!task)
        return E_NOMEM;
    // Only the pointer is kept, so the name must stay valid as long as the task.
    task->name = name;
    task->temperature = 300.15;
    task->nominalTemp = 300.15;
    task->maxOrder = 2;
    task->method = 1;
    task->bypass = 1;
    task->dcMaxIter = 100;
    task->dcTrcvMaxIter = 50;
    task->tranMaxIter = 10;
    task->srcSteps = 10;
    task->gminSteps = 10;
    task->minBreak = 0;
    task->abstol = 1e-12;
    task->pivotAbsTol = 1e-13;
    task->pivotRelTol = 1e-3;
    task->reltol = 1e-3;
    task->chgtol = 1e-14;
    task->voltTol = 1e-6;
    task->gmin = 1e-12;
    task->delMin = 0;
    task->trtol = 7.0;
    task->defaultMosL = 1e-4;
    task->defaultMosW = 1e-4;
    task->defaultMosAD = 0;
    task->defaultMosAS = 0;
    task->altInit = 0;
    task->ranTime = 0;
    return OK;
}

// Gives null for a null job or a type out of range; a slot in range may also be null, so callers
// test the result.
static AnalysisType *analysis_of(AnalysisJob *job)
{
    if (!job || job->type < 0 || job->type >= CKT_ANALYSIS_COUNT)
        return nullptr;
    return ckt_analyses[job->type];
}

ErrorCode createAnalysis(SimCircuit *, int type, void *name, AnalysisJob **out, Task *task)
{
    if (type < 0 || type >= CKT_ANALYSIS_COUNT || !ckt_analyses[type] || !task)
        return E_BADPARM;
    if (type == AN_OPTIONS) {
        // the task is its own options job
        task->head.type = AN_OPTIONS;
        task->head.name = name;
        if (out)
            *out = &task->head;
        return OK;
    }
    // The record's size covers the analysis's own fields; it is raised to the common header's size
    // because type, name and next are written below.
    size_t size = (size_t)ckt_analyses[type]->jobSize;
    if (size < sizeof(AnalysisJob))
        size = sizeof(AnalysisJob);
    AnalysisJob *job = (AnalysisJob *)vtmem_calloc(1, size);
    if (out)
        *out = job;
    if (!job)
        return E_NOMEM;
    job->type = type;
    job->name = name;
    // Pushed at the front: of two jobs with the same name, findAnalysis returns the newer.
    job->next = task->jobs;
    task->jobs = job;
    return OK;
}

ErrorCode setAnalysisParm(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value)
{
    AnalysisType *analysis = analysis_of(job);
    if (!analysis || !analysis->set)
        return E_BADPARM;
    return analysis->set(ckt, job, id, value);
}

ErrorCode askAnalysisParm(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value)
{
    AnalysisType *analysis = analysis_of(job);
    if (!analysis || !analysis->query)
        return E_BADPARM;
    return analysis->query(ckt, job, id, value);
}

ErrorCode findAnalysis(SimCircuit *, int *, AnalysisJob **out, void *name, Task *task)
{
    if (!task || !name)
        return E_NOTFOUND;
    for (AnalysisJob *job = task->jobs; job; job = job->next)
        if (job->name && strcmp((const char *)job->name, (const char *)name) == 0) {
            if (out)
                *out = job;
            return OK;
        }
    return E_NOTFOUND;
}

ErrorCode findTask(SimCircuit *, Task **, void *)
{
    return E_UNSUPP;
}

ErrorCode deleteTask(SimCircuit *, Task *task)
{
    if (!task)
        return OK;
    // the Simulation Control window keeps its jobs by address; a task it still holds stays whole
    if (SimCtrlHoldsTask(task))
        return OK;
    // Every job is checked before the first free, so the task is deleted whole or not at all.
    for (AnalysisJob *job = task->jobs; job; job = job->next)
        if (SimCtrlHoldsTask(reinterpret_cast<Task *>(job)))
            return OK;
    AnalysisJob *job = task->jobs;
    while (job) {
        // Read first, since the job's memory is gone after the free.
        AnalysisJob *next = job->next;
        if (job->type == AN_PZ)
            pz_free_lists(reinterpret_cast<PZJob *>(job));  // the roots the last run found
        vtmem_free(&job);
        job = next;
    }
    vtmem_free(&task);
    return OK;
}
