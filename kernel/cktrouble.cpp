// The non-convergence message: where the present analysis stood and what it last blamed.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/simiface.h"

#if defined(__GNUC__)
// Builds the text that tells the user where an analysis stopped converging. troubleMessage starts
// with the analysis name and the caller's text, adds the time, frequency or swept source values
// according to the analysis domain, and ends with the node or device instance last blamed. The
// pieces are gathered in a std::string through a printf-like append, and the result is handed out
// as a separate C string.
__attribute__((format(printf, 2, 3)))
#endif
static void append(std::string &text, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // real formatting.
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        size_t start = text.size();
        // One extra character makes room for the terminating zero vsnprintf writes; the second
        // resize cuts it off again.
        text.resize(start + (size_t)length + 1);
        vsnprintf(&text[start], (size_t)length + 1, format, args);
        text.resize(start + (size_t)length);
    }
    va_end(args);
}

static const char *name_text(void *name)
{
    return name ? (const char *)name : "";
}

// The present DC value of a swept source, asked through its type's "dc" parameter.
static bool source_value(SimCircuit *ckt, Instance *source, double *value)
{
    // The type number indexes DEVices, so it is checked against the table's range first.
    if (!source || !source->model || source->model->type < 0 || source->model->type >= DEVcount)
        return false;
    DeviceType *type = DEVices[source->model->type];
    if (!type || !type->ask || !type->instanceParms || !type->instanceParmCount)
        return false;
    for (int i = 0; i < *type->instanceParmCount; i++) {
        const ParmRow &row = type->instanceParms[i];
        if (row.keyword && strcmp(row.keyword, "dc") == 0 && (row.type & PV_ASK)) {
            ParmValue v = {};
            // A failed query ends the search; the caller then leaves this source out of the
            // message.
            if (type->ask(ckt, source, row.id, &v, nullptr) != OK)
                return false;
            *value = v.rValue;
            return true;
        }
    }
    return false;
}

static const char *node_name(SimCircuit *ckt, int number)
{
    CircuitNode *node = ckt_find_node(ckt, number);
    return node && node->name ? (const char *)node->name : "UNKNOWN NODE";
}

char *troubleMessage(SimCircuit *ckt, const char *text)
{
    if (!ckt || !ckt->curJob)
        return nullptr;
    AnalysisJob *job = ckt->curJob;
    // A job type out of range leaves analysis null, which gives an empty name and DOMAIN_NONE, so
    // no position is printed.
    AnalysisType *analysis =
        job->type >= 0 && job->type < CKT_ANALYSIS_COUNT ? ckt_analyses[job->type] : nullptr;
    const char *analysisName = analysis ? analysis->name : "";

    std::string message;
    if (text && *text)
        append(message, "%s:  %s; ", analysisName, text);
    else
        append(message, "%s:  ", analysisName);

    switch (analysis ? analysis->domain : DOMAIN_NONE) {
    case DOMAIN_TIME:
        if (ckt->time == 0)
            message += "initial timepoint";
        else
            append(message, "time = %g, timestep = %g", ckt->time, ckt->delta);
        break;
    case DOMAIN_FREQUENCY:
        // omega is an angular frequency, and the factor is 1 / (2 * pi): 6283.19 prints as 1000.
        append(message, "frequency = %g", ckt->omega * 0.15915494309189535);
        break;
    case DOMAIN_SWEEP: {
        DCTJob *sweep = (DCTJob *)job;
        // nesting counts from 0, so 0 means one source and 1 means two; the second test keeps the
        // index within the two handled here.
        for (int i = 0; i <= sweep->nesting && i < 2; i++) {
            double value;
            if (source_value(ckt, sweep->source[i], &value))
                append(message, " %s = %g", name_text(sweep->name[i]), value);
        }
        break;
    }
    default:
        break;
    }

    // Node number 0 stands for no node, so the blame then passes to the device instance. A node
    // takes precedence when both are recorded.
    if (ckt->troubleNode)
        append(message, ": trouble with node \"%s\"\n", node_name(ckt, ckt->troubleNode));
    else if (ckt->troubleElt && ckt->troubleElt->model)
        append(message, ": trouble with %s-instance %s\n", name_text(ckt->troubleElt->model->name),
               name_text(ckt->troubleElt->name));
    else
        message += ": cause unrecorded.\n";

    // The text must be copied because message is destroyed on return.
    return dup_string(message.c_str());
}
