// Analysis parameters set by keyword, and the copying of a task's options into another task.
#include <cstddef>
#include <cstring>

#include "input/inpdefs.h"
#include "input/inpsim.h"

ErrorCode inp_set_analysis_param(SimCircuit *ckt, int analysisType, AnalysisJob *job,
                                 const char *keyword, ParmValue *value)
{
    if (!keyword || analysisType < 0 || analysisType >= inp_analysis_count())
        return E_BADPARM;
    const AnalysisType *type = inp_analysis(analysisType);
    if (!type)
        return E_BADPARM;
    for (int i = 0; i < type->parmCount; i++)
        if (strcmp(type->parms[i].keyword, keyword) == 0)
            return inp_sim()->setAnalysisParm(ckt, job, type->parms[i].id, value);
    return E_BADPARM;
}

// Everything from the reserved word after the task name on is the task's options; the job
// head, job list and name stay the destination's own.
void inp_copy_task(const Task *source, Task *destination)
{
    if (!source || !destination || source == destination)
        return;
    constexpr size_t start = offsetof(Task, reserved1);
    memcpy((char *)destination + start, (const char *)source + start, sizeof(Task) - start);
}
