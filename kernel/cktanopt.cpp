// The options record: the 80 option keywords of an options card, set into the task (a few at
// once into the circuit) and the run statistics read back through the same table.
#include <cstdio>
#include <cstring>

#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "kernel/cktext.h"
#include "kernel/evtckt.h"
#include "kernel/mifinfo.h"
#include "kernel/simiface.h"

// Turns option keywords into simulator settings and reads run statistics back through the same
// table. options_set sends most values to the Task, which is itself the job, and some to the
// circuit's event or enhancement data, to the viewer or to program-wide state. options_query
// answers the two temperatures from the task and everything else from the circuit and its
// statistics. The hooks in this object pass logic levels on to the expression code and may be
// null.
CktNeighbours ckt_neighbours;

// The flags say which direction a keyword works in: PV_SET rows are handled by options_set and
// PV_ASK rows by options_query. Rows with id 0 are known words without an action, and options_set
// answers -1 for them. Two keywords may share an id, as itl6 and srcsteps do with 36.
static const ParmRow option_parms[] = {
    {"noopiter", 39, PV_SET | PV_FLAG, "Go directly to gmin stepping"},
    {"gmin", 1, PV_SET | PV_REAL, "Minimum conductance"},
    {"reltol", 2, PV_SET | PV_REAL, "Relative error tolerence"},
    {"abstol", 3, PV_SET | PV_REAL, "Absolute error tolerence"},
    {"vntol", 4, PV_SET | PV_REAL, "Voltage error tolerence"},
    {"trtol", 5, PV_SET | PV_REAL, "Truncation error overestimation factor"},
    {"chgtol", 6, PV_SET | PV_REAL, "Charge error tolerence"},
    {"pivtol", 7, PV_SET | PV_REAL, "Minimum acceptable pivot"},
    {"pivrel", 8, PV_SET | PV_REAL, "Minimum acceptable ratio of pivot"},
    {"tnom", 9, PV_SET | PV_ASK | PV_REAL, "Nominal temperature"},
    {"temp", 33, PV_SET | PV_ASK | PV_REAL, "Operating temperature"},
    {"itl1", 10, PV_SET | PV_INTEGER, "DC iteration limit"},
    {"itl2", 11, PV_SET | PV_INTEGER, "DC transfer curve iteration limit"},
    {"itl3", 12, PV_INTEGER, "Lower transient iteration limit"},
    {"itl4", 13, PV_SET | PV_INTEGER, "Upper transient iteration limit"},
    {"itl5", 14, PV_INTEGER, "Total transient iteration limit"},
    {"itl6", 36, PV_SET | PV_INTEGER, "number of source steps"},
    {"srcsteps", 36, PV_SET | PV_INTEGER, "number of source steps"},
    {"gminsteps", 37, PV_SET | PV_INTEGER, "number of Gmin steps"},
    {"acct", 0, PV_FLAG, "Print accounting"},
    {"list", 0, PV_FLAG, "Print a listing"},
    {"nomod", 0, PV_FLAG, "Don't print a model summary"},
    {"nopage", 0, PV_FLAG, "Don't insert page breaks"},
    {"node", 0, PV_FLAG, "Print a node connection summary"},
    {"opts", 0, PV_FLAG, "Print a list of the options"},
    {"oldlimit", 34, PV_SET | PV_FLAG, "use SPICE2 MOSfet limiting"},
    {"numdgt", 51, PV_SET | PV_INTEGER, "Set number of digits printed"},
    {"cptime", 0, PV_REAL, "Total cpu time in seconds"},
    {"limtim", 0, PV_INTEGER, "Time to reserve for output"},
    {"limpts", 0, PV_INTEGER, "Maximum points per analysis"},
    {"lvlcod", 0, PV_INTEGER, "Generate machine code"},
    {"lvltim", 0, PV_INTEGER, "Type of timestep control"},
    {"method", 42, PV_SET | PV_STRING, "Integration method"},
    {"maxord", 20, PV_SET | PV_INTEGER, "Maximum integration order"},
    {"defl", 15, PV_SET | PV_REAL, "Default MOSfet length"},
    {"defw", 16, PV_SET | PV_REAL, "Default MOSfet width"},
    {"minbreak", 38, PV_SET | PV_REAL, "Minimum time between breakpoints"},
    {"defad", 17, PV_SET | PV_REAL, "Default MOSfet area of drain"},
    {"defas", 18, PV_SET | PV_REAL, "Default MOSfet area of source"},
    {"bypass", 19, PV_SET | PV_INTEGER, "Allow bypass of unchanging elements"},
    {"totiter", 21, PV_ASK | PV_INTEGER, "Total iterations"},
    {"traniter", 22, PV_ASK | PV_INTEGER, "Transient iterations"},
    {"equations", 40, PV_ASK | PV_INTEGER, "Circuit Equations"},
    {"tranpoints", 23, PV_ASK | PV_INTEGER, "Transient timepoints"},
    {"accept", 24, PV_ASK | PV_INTEGER, "Accepted timepoints"},
    {"rejected", 25, PV_ASK | PV_INTEGER, "Rejected timepoints"},
    {"time", 26, PV_ASK | PV_REAL, "Total Analysis Time"},
    {"trantime", 27, PV_ASK | PV_REAL, "Transient time"},
    {"reordertime", 41, PV_ASK | PV_REAL, "matrix reordering time"},
    {"lutime", 29, PV_ASK | PV_REAL, "L-U decomposition time"},
    {"solvetime", 30, PV_ASK | PV_REAL, "Matrix solve time"},
    {"tranlutime", 31, PV_ASK | PV_REAL, "transient L-U decomp time"},
    {"transolvetime", 32, PV_ASK | PV_REAL, "Transient solve time"},
    {"trancuriters", 35, PV_ASK | PV_INTEGER, "Transient iters per point"},
    {"loadtime", 28, PV_ASK | PV_REAL, "Load time"},
    {"trytocompact", 43, PV_SET | PV_FLAG, "Try compaction for LTRA lines"},
    {"interporder", 44, PV_SET | PV_INTEGER, "Interpolation order for .print"},
    {"iscale", 45, PV_SET | PV_REAL, "Default view scale for Current "},
    {"vscale", 46, PV_SET | PV_REAL, "Default view scale for Voltage "},
    {"logscale", 47, PV_SET | PV_REAL, "Default view scale for log scaling in db "},
    {"lone", 48, PV_SET | PV_REAL, "Value for logic one"},
    {"lzero", 49, PV_SET | PV_REAL, "Value for logic zero"},
    {"lthresh", 50, PV_SET | PV_REAL, "Value for logic threshold"},
    {"altinit", 52, PV_SET | PV_INTEGER, "Flag to skip uic initialization"},
    {"rantime", 53, PV_SET | PV_REAL, "Size of random time variation"},
    {"badmos3", 54, PV_SET | PV_FLAG, "use old mos3 model (discontinuous with respect to kappa)"},
    {"keepopinfo", 55, PV_SET | PV_FLAG, "Record operating point for each small-signal analysis"},
    {"minstep", 56, PV_SET | PV_REAL, "Minumum tran step time"},
    {"multithread", 66, PV_SET | PV_INTEGER, "Number of multithreaded circuits as binary radix"},
    {"maxopalter", 60, PV_SET | PV_INTEGER, "Maximum analog/event alternations in DCOP"},
    {"maxevtiter", 59, PV_SET | PV_INTEGER, "Maximum event iterations at analysis point"},
    {"noopalter", 57, PV_SET | PV_FLAG, "Do not do analog/event alternation in DCOP"},
    {"ramptime", 58, PV_SET | PV_REAL, "Transient analysis supply ramping time"},
    {"convlimit", 61, PV_SET | PV_FLAG, "Enable convergence assistance on code models"},
    {"convstep", 63, PV_SET | PV_REAL, "Fractional step allowed by code model inputs between iterations"},
    {"convabsstep", 62, PV_SET | PV_REAL, "Absolute step allowed by code model inputs between iterations"},
    {"autopartial", 64, PV_SET | PV_FLAG, "Use auto-partial computation for all models"},
    {"rshunt", 65, PV_SET | PV_REAL, "Shunt resistance from analog nodes to ground"},
    {"cml", 68, PV_SET | PV_STRING, "String of DLL's to be loaded, delimited by '+'"},
    {"ole", 67, PV_SET | PV_INTEGER, "Flag to initialize OLE"},
};
// Adding or removing a row stops the build until the count here is changed as well.
static_assert(sizeof(option_parms) / sizeof(option_parms[0]) == 80, "80 option keywords");

// Copies the lowest bit of value into the flag and leaves the other flags of the word alone. A
// value of 1 sets it, 0 clears it, and 2 clears it too, since 2 & 1 is 0.
static void copy_bit(uint32_t &word, uint32_t bit, int value)
{
    if (value & 1)
        word |= bit;
    else
        word &= ~bit;
}

// The job pointer is the Task itself. It must be present even for options that go to the circuit
// alone, because the null test comes before the switch. An option whose target part of the circuit
// is absent is dropped and still returns OK.
static ErrorCode options_set(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value)
{
    Task *task = (Task *)job;
    if (!task || !value)
        return -1;
    switch (id) {
    case 1: task->gmin = value->rValue; break;
    case 2: task->reltol = value->rValue; break;
    case 3: task->abstol = value->rValue; break;
    case 4: task->voltTol = value->rValue; break;
    case 5: task->trtol = value->rValue; break;
    case 6: task->chgtol = value->rValue; break;
    case 7: task->pivotAbsTol = value->rValue; break;
    case 8: task->pivotRelTol = value->rValue; break;
    // Given in Celsius and stored with the offset added; options_query subtracts the same
    // constant, so the user reads back the number that was set. Both places must change together.
    case 9: task->nominalTemp = value->rValue + CKT_CELSIUS_OFFSET; break;
    case 10: task->dcMaxIter = value->iValue; break;
    case 11: task->dcTrcvMaxIter = value->iValue; break;
    case 12: break;  // itl3: accepted, no effect
    case 13: task->tranMaxIter = value->iValue; break;
    case 14: break;  // itl5: accepted, no effect
    case 15: task->defaultMosL = value->rValue; break;
    case 16: task->defaultMosW = value->rValue; break;
    case 17: task->defaultMosAD = value->rValue; break;
    case 18: task->defaultMosAS = value->rValue; break;
    case 19: task->bypass = value->iValue; break;
    case 20:
        // Orders 2 to 7 are taken. With 1 or 8 the message is printed, the earlier order stays and
        // the result is still OK, so the rest of the options card is not refused.
        if (value->iValue >= 2 && value->iValue <= 7)
            task->maxOrder = value->iValue;
        else
            StreamPrintf(ErrorStream, "Error: Bad maxord value in options, ignored\n");
        break;
    case 33: task->temperature = value->rValue + CKT_CELSIUS_OFFSET; break;
    case 34: copy_bit(task->optBits, TOPT_OLDLIMIT, value->iValue); break;
    case 36: task->srcSteps = value->iValue; break;
    case 37: task->gminSteps = value->iValue; break;
    case 38: task->minBreak = value->rValue; break;
    case 39: copy_bit(task->optBits, TOPT_NOOPITER, value->iValue); break;
    case 42:
        // Four characters are compared, so trap and trapezoidal both match, while gear must match
        // exactly. A missing string or another word gives E_METHOD and leaves the method
        // unchanged.
        if (value->sValue && strncmp(value->sValue, "trap", 4) == 0) {
            task->method = 1;
            // Trapezoidal resets the order, so the sequence of options counts: maxord=4 followed
            // by method=trap ends at 2, the reverse ends at 4. Gear leaves the order as it was.
            task->maxOrder = 2;
        } else if (value->sValue && strcmp(value->sValue, "gear") == 0) {
            task->method = 2;
        } else {
            return E_METHOD;
        }
        break;
    case 43: task->optBits |= TOPT_TRYTOCOMPACT; break;
    case 44: task->interpOrder = value->iValue; break;
    case 45:
        // Kept in the task and passed to the viewer at once; the two scales below work the same
        // way.
        task->iscale = value->rValue;
        ViewSetIscale(value->rValue);
        break;
    case 46:
        task->vscale = value->rValue;
        ViewSetVscale(value->rValue);
        break;
    case 47:
        task->logscale = value->rValue;
        ViewSetLogscale(value->rValue);
        break;
    case 48:
        task->lone = value->rValue;
        // The task keeps the level whether or not the hook is installed. The same holds for lzero
        // and lthresh.
        if (ckt_neighbours.ptreeSetLone)
            ckt_neighbours.ptreeSetLone(value->rValue);
        break;
    case 49:
        task->lzero = value->rValue;
        if (ckt_neighbours.ptreeSetLzero)
            ckt_neighbours.ptreeSetLzero(value->rValue);
        break;
    case 50:
        task->lthresh = value->rValue;
        if (ckt_neighbours.ptreeSetLthresh)
            ckt_neighbours.ptreeSetLthresh(value->rValue);
        break;
    // Goes straight to the number formatting and is not stored in the task.
    case 51: ft_setnumdigits(value->iValue); break;
    case 52: task->altInit = value->iValue; break;
    case 53: task->ranTime = value->rValue; break;
    // These flags live in optBits2, a separate word from the one that oldlimit and noopiter use.
    case 54: copy_bit(task->optBits2, TOPT2_BADMOS3, value->iValue); break;
    case 55: copy_bit(task->optBits2, TOPT2_KEEPOPINFO, value->iValue); break;
    case 56: task->minStep = value->rValue; break;
    case 57:
        // The keyword is a negative, so giving it clears the field. The event data exists per
        // circuit, hence both pointers are tested.
        if (ckt && ckt->evt)
            ckt->evt->alternate_at_op = 0;
        break;
    case 58:
        if (ckt && ckt->enh)
            ckt->enh->rampTime = value->rValue;
        break;
    case 59:
        if (ckt && ckt->evt)
            ckt->evt->pass_limit = value->iValue;
        break;
    case 60:
        if (ckt && ckt->evt)
            ckt->evt->alternation_limit = value->iValue;
        break;
    case 61:
        if (ckt && ckt->enh)
            ckt->enh->convLimit = 1;
        break;
    case 62:
        // Giving a step limit also switches the convergence help on, so convlimit need not be
        // given as well; convstep does the same with the fractional limit.
        if (ckt && ckt->enh) {
            ckt->enh->absStepLimit = value->rValue;
            ckt->enh->convLimit = 1;
        }
        break;
    case 63:
        if (ckt && ckt->enh) {
            ckt->enh->fracStepLimit = value->rValue;
            ckt->enh->convLimit = 1;
        }
        break;
    // Held in the global code model data, so it is not tied to the circuit passed in.
    case 64: g_mif_info.autoPartial = 1; break;
    case 65:
        // The limit keeps the reciprocal finite and rejects zero and negative resistances. A value
        // of 1e12 ohms is stored as a conductance of 1e-12, which ckt_ac_load adds to the listed
        // matrix entries. A refused value prints the warning and leaves an earlier shunt in place.
        if (value->rValue > 1e-30) {
            if (ckt && ckt->enh) {
                ckt->enh->shuntOn = 1;
                ckt->enh->shuntConductance = 1.0 / value->rValue;
            }
        } else {
            StreamPrintf(stdout, "WARNING - Rshunt option too small.  Ignored.\n");
        }
        break;
    case 66: task->multithread = value->iValue; break;
    case 67: task->ole = value->iValue; break;
    case 68: break;  // cml: the libraries were loaded while the deck was read
    default:
        // id 0 keywords, the read-only statistics and anything unknown
        return -1;
    }
    return OK;
}

// Works in two stages: the temperatures need the task but no circuit, so they are answered first;
// the rest needs a circuit with statistics. A missing source gives -1 and leaves value untouched.
static ErrorCode options_query(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value)
{
    Task *task = (Task *)job;
    if (!value)
        return -1;
    switch (id) {
    case 9:
        if (!task)
            return -1;
        value->rValue = task->nominalTemp - CKT_CELSIUS_OFFSET;
        return OK;
    case 33:
        if (!task)
            return -1;
        value->rValue = task->temperature - CKT_CELSIUS_OFFSET;
        return OK;
    default:
        break;
    }
    // Guards every id below, including the equation count, which is read from the circuit and not
    // from the statistics.
    if (!ckt || !ckt->stats)
        return -1;
    const SimStats &stats = *ckt->stats;
    switch (id) {
    case 21: value->iValue = stats.totalIter; break;
    case 22: value->iValue = stats.tranIter; break;
    case 23: value->iValue = stats.tranPoints; break;
    case 24: value->iValue = stats.acceptedPoints; break;
    case 25: value->iValue = stats.rejectedPoints; break;
    case 26: value->rValue = stats.totalTime; break;
    case 27: value->rValue = stats.tranTime; break;
    case 28: value->rValue = stats.loadTime; break;
    case 29: value->rValue = stats.factorTime; break;
    case 30: value->rValue = stats.solveTime; break;
    case 31: value->rValue = stats.tranFactorTime; break;
    case 32: value->rValue = stats.tranSolveTime; break;
    // Iterations spent since the current point began: a total of 120 with 115 at the start of the
    // point gives 5.
    case 35: value->iValue = stats.totalIter - stats.pointStartIter; break;
    // This count includes ground, so it is one more than the number of values ckt_ac_output sends.
    case 40: value->iValue = ckt->eqCount; break;
    case 41: value->rValue = stats.reorderTime; break;
    // Options that can be set but not asked, such as gmin, end here, as do unknown ids.
    default: return -1;
    }
    return OK;
}

// Shares the record type of the analyses so that options go through the same set and query calls.
// The job size of 0 and the null run routine mark the difference: there is no job to allocate and
// nothing to run.
AnalysisType ckt_an_options = {
    "options",
    "Task option selection",
    sizeof(option_parms) / sizeof(option_parms[0]),
    option_parms,
    0,            // the job is the task
    DOMAIN_NONE,
    0,
    options_set,
    options_query,
    nullptr,
    nullptr,      // options are never run
    nullptr,          // set by .options cards
    nullptr,          // the task is its own job
    nullptr,          // makes no plot
    nullptr,
    0,                // no radio
    nullptr,          // no tiles
    VALUES_REAL,
    0,
};
