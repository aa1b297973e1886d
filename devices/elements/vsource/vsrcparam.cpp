// Setting and asking the parameters of the independent voltage source.
#include "base/vtmem.h"
#include "devices/elements/srcwave/srcwave.h"
#include "devices/elements/vsource/vsrcdefs.h"

// Takes a time function from a real vector; fewer than two numbers are refused.
static ErrorCode take_function(VSRCinstance *here, int code, ParmValue *value)
{
    // The coefficients are taken before the type and flags change, so a refused vector leaves the
    // type and the given flags as they were.
    if (!SRCtakeCoeffs(value, &here->coeffs, &here->functionOrder, &here->timesRise)) return E_BADPARM;
    here->functionType = code;
    here->given |= SRC_GIVEN_FUNCTION | SRC_GIVEN_COEFFS;
    return OK;
}

ErrorCode VSRCparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<VSRCinstance *>(inst);
    switch (id) {
    case VSRC_DC:
        here->dcValue = value->rValue;
        here->given |= SRC_GIVEN_DC;
        return OK;
    case VSRC_AC: {
        int n = value->v.numValue;
        // The count is checked before anything is stored, so a vector of the wrong length changes
        // nothing in the record.
        if (n < 0 || n > 2) return E_BADPARM;
        // One number sets the magnitude and a second the phase. An empty vector is legal too: it
        // marks the source as an AC input and leaves VSRCtemp to supply magnitude 1 and phase 0.
        if (n >= 1) {
            here->acMag = value->v.vec.rVec[0];
            here->given |= SRC_GIVEN_AC_MAG;
        }
        if (n == 2) {
            here->acPhase = value->v.vec.rVec[1];
            here->given |= SRC_GIVEN_AC_PHASE;
        }
        here->given |= SRC_GIVEN_AC;
        return OK;
    }
    case VSRC_AC_MAG:
        here->acMag = value->rValue;
        // Setting the magnitude alone also marks the source as an AC input; the phase then
        // defaults to 0 in VSRCtemp. The phase case below works the same way, with magnitude 1 as
        // its default.
        here->given |= SRC_GIVEN_AC_MAG | SRC_GIVEN_AC;
        return OK;
    case VSRC_AC_PHASE:
        here->acPhase = value->rValue;
        here->given |= SRC_GIVEN_AC_PHASE | SRC_GIVEN_AC;
        return OK;
    case VSRC_PULSE: return take_function(here, SRC_PULSE, value);
    case VSRC_SINE: return take_function(here, SRC_SINE, value);
    case VSRC_EXP: return take_function(here, SRC_EXP, value);
    case VSRC_PWL: return take_function(here, SRC_PWL, value);
    case VSRC_SFFM: return take_function(here, SRC_SFFM, value);
    case VSRC_D_F1:
        here->given |= SRC_GIVEN_D_F1 | SRC_GIVEN_DISTO;
        return SRCtakeDisto(value, &here->distoF1Mag, &here->distoF1Phase);
    case VSRC_D_F2:
        here->given |= SRC_GIVEN_D_F2 | SRC_GIVEN_DISTO;
        return SRCtakeDisto(value, &here->distoF2Mag, &here->distoF2Phase);
    default:
        return E_BADPARM;
    }
}

// A new copy of n reals on the allocator, handed to the caller in a vector value.
static void give_vector(ParmValue *value, const double *data, int n)
{
    // At least one element is requested, so the allocation size is not zero even for n = 0. The
    // caller owns the block and has to release it.
    auto *copy = static_cast<double *>(vtmem_malloc(sizeof(double) * (n > 0 ? n : 1)));
    for (int k = 0; k < n; k++) copy[k] = data[k];
    value->v.numValue = n;
    value->v.vec.rVec = copy;
}

ErrorCode VSRCask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    auto *here = reinterpret_cast<VSRCinstance *>(inst);
    switch (id) {
    case VSRC_DC: value->rValue = here->dcValue; return OK;
    case VSRC_AC: {
        // The pair lives on the stack, so give_vector must copy it before this case returns.
        double pair[2] = {here->acMag, here->acPhase};
        give_vector(value, pair, 2);
        return OK;
    }
    case VSRC_AC_MAG: value->rValue = here->acMag; return OK;
    case VSRC_AC_PHASE: value->rValue = here->acPhase; return OK;
    case VSRC_PULSE:
    case VSRC_SINE:
    case VSRC_EXP:
    case VSRC_PWL:
    case VSRC_SFFM:
    case VSRC_FCN_COEFFS:
        // Every function id reads back the coefficients now held, whichever function they were set
        // for; VSRC_FCN_TYPE tells which one that is.
        if (here->coeffs && here->functionOrder > 0) give_vector(value, here->coeffs, here->functionOrder);
        return OK;
    case VSRC_FCN_TYPE: value->iValue = here->functionType; return OK;
    case VSRC_FCN_ORDER: value->iValue = here->functionOrder; return OK;
    case VSRC_AC_REAL: value->rValue = here->acReal; return OK;
    case VSRC_AC_IMAG: value->rValue = here->acImag; return OK;
    case VSRC_POS_NODE: value->iValue = here->head.nodes[0]; return OK;
    case VSRC_NEG_NODE: value->iValue = here->head.nodes[1]; return OK;
    case VSRC_CURRENT:
    case VSRC_POWER: {
        // The solution vector holds a DC or transient result at other times, so a current or power
        // read during an AC run is refused instead of being computed from it.
        if (elem_ac_running(ckt)) {
            return elem_refuse_ac("Current and power not available in ac analysis", "VSRCask",
                                  id == VSRC_CURRENT ? 111 : 112);
        }
        double current = elem_solution(ckt, here->branch);
        if (id == VSRC_CURRENT) {
            value->rValue = current;
        } else {
            // The branch current counts as positive when it enters the source at the positive
            // node, so the minus sign makes delivered power positive. A 5 V source feeding 1 kOhm
            // has a branch current of -5 mA and reports -(5 * -0.005) = 0.025 W.
            double v = elem_solution(ckt, here->head.nodes[0]) - elem_solution(ckt, here->head.nodes[1]);
            value->rValue = -(v * current);
        }
        return OK;
    }
    default:
        return E_BADPARM;
    }
}
