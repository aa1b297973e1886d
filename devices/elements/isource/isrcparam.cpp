// Setting and asking the parameters of the independent current source.
#include "base/vtmem.h"
#include "devices/elements/isource/isrcdefs.h"
#include "devices/elements/srcwave/srcwave.h"

// Stores and reports the current source's parameters. Every time function goes through one helper,
// and the instance holds a single function, so the one set last counts. The given bits recorded
// here steer the rest: ISRCtemp fills in AC defaults by them and ISRCload chooses between DC value
// and waveform. Asking returns stored values, apart from the power, which is worked out from the
// node voltages.
static ErrorCode take_function(ISRCinstance *here, int code, ParmValue *value)
{
    // Type and flags change only after the coefficients are accepted, so a refused vector does not
    // switch the function.
    if (!SRCtakeCoeffs(value, &here->coeffs, &here->functionOrder, &here->timesRise)) return E_BADPARM;
    here->functionType = code;
    here->given |= SRC_GIVEN_FUNCTION | SRC_GIVEN_COEFFS;
    return OK;
}

ErrorCode ISRCparam(int id, ParmValue *value, Instance *inst, ParmValue *)
{
    auto *here = reinterpret_cast<ISRCinstance *>(inst);
    switch (id) {
    case ISRC_DC:
        here->dcValue = value->rValue;
        here->given |= SRC_GIVEN_DC;
        return OK;
    case ISRC_AC_MAG:
        here->acMag = value->rValue;
        here->given |= SRC_GIVEN_AC_MAG | SRC_GIVEN_AC;
        return OK;
    case ISRC_AC_PHASE:
        here->acPhase = value->rValue;
        here->given |= SRC_GIVEN_AC_PHASE | SRC_GIVEN_AC;
        return OK;
    case ISRC_AC: {
        int n = value->v.numValue;
        // A count outside 0 to 2 is refused before anything is stored. One number sets the
        // magnitude alone; with none just the AC flag is set, and ISRCtemp supplies magnitude 1
        // and phase 0 where they were never given.
        if (n < 0 || n > 2) return E_BADPARM;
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
    case ISRC_PULSE: return take_function(here, SRC_PULSE, value);
    case ISRC_SINE: return take_function(here, SRC_SINE, value);
    case ISRC_EXP: return take_function(here, SRC_EXP, value);
    case ISRC_PWL: return take_function(here, SRC_PWL, value);
    case ISRC_SFFM: return take_function(here, SRC_SFFM, value);
    case ISRC_D_F1:
        here->given |= SRC_GIVEN_D_F1 | SRC_GIVEN_DISTO;
        return SRCtakeDisto(value, &here->distoF1Mag, &here->distoF1Phase);
    case ISRC_D_F2:
        here->given |= SRC_GIVEN_D_F2 | SRC_GIVEN_DISTO;
        return SRCtakeDisto(value, &here->distoF2Mag, &here->distoF2Phase);
    default:
        return E_BADPARM;
    }
}

ErrorCode ISRCask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *)
{
    auto *here = reinterpret_cast<ISRCinstance *>(inst);
    switch (id) {
    case ISRC_DC: value->rValue = here->dcValue; return OK;
    case ISRC_AC_MAG: value->rValue = here->acMag; return OK;
    case ISRC_AC_PHASE: value->rValue = here->acPhase; return OK;
    case ISRC_PULSE:
    case ISRC_SINE:
    case ISRC_EXP:
    case ISRC_PWL:
    case ISRC_SFFM:
    case ISRC_FCN_COEFFS:
        // The caller gets a copy, as the instance's own array is freed by ISRCdestroy. Without
        // coefficients, value is left untouched.
        if (here->coeffs && here->functionOrder > 0) {
            auto *copy = static_cast<double *>(vtmem_malloc(sizeof(double) * here->functionOrder));
            for (int k = 0; k < here->functionOrder; k++) copy[k] = here->coeffs[k];
            value->v.numValue = here->functionOrder;
            value->v.vec.rVec = copy;
        }
        return OK;
    case ISRC_NEG_NODE: value->iValue = here->head.nodes[1]; return OK;
    case ISRC_POS_NODE: value->iValue = here->head.nodes[0]; return OK;
    case ISRC_AC_REAL: value->rValue = here->acReal; return OK;
    case ISRC_AC_IMAG: value->rValue = here->acImag; return OK;
    case ISRC_FCN_TYPE: value->iValue = here->functionType; return OK;
    case ISRC_FCN_ORDER: value->iValue = here->functionOrder; return OK;
    case ISRC_POWER:
        if (elem_ac_running(ckt)) {
            return elem_refuse_ac("Current and power not available in ac analysis", "ISRCask", 112);
        }
        // Equals (V(I+) - V(I-)) times the DC value, positive when the source absorbs power: 5 V
        // at I+, 0 V at I- and 2 mA give 10 mW.
        value->rValue = -(elem_solution(ckt, here->head.nodes[1]) - elem_solution(ckt, here->head.nodes[0])) * here->dcValue;
        return OK;
    // This is what ISRCload last stamped, so it can differ from the DC value: 2 mA at a source
    // factor of 0.5 and a ramp of 1 reads 1 mA.
    case ISRC_CURRENT: value->rValue = here->current; return OK;
    default:
        return E_BADPARM;
    }
}
