// The Isource's parameter table and its DeviceType record.
#include "devices/elements/isource/isrcdefs.h"

const ParmRow ISRCparms[] = {
    {"dc", ISRC_DC, PV_SET | PV_ASK | PV_REAL, "DC value of source"},
    {"acmag", ISRC_AC_MAG, PV_SET | PV_ASK | PV_REAL, "AC magnitude"},
    {"acphase", ISRC_AC_PHASE, PV_SET | PV_ASK | PV_REAL, "AC phase"},
    {"pulse", ISRC_PULSE, PV_SET | PV_REAL | PV_VECTOR, "Pulse description"},
    {"sine", ISRC_SINE, PV_SET | PV_REAL | PV_VECTOR | PV_REDUNDANT, "Sinusoidal source description"},
    {"sin", ISRC_SINE, PV_SET | PV_REAL | PV_VECTOR, "Sinusoidal source description"},
    {"exp", ISRC_EXP, PV_SET | PV_REAL | PV_VECTOR, "Exponential source description"},
    {"pwl", ISRC_PWL, PV_SET | PV_REAL | PV_VECTOR, "Piecewise linear description"},
    {"sffm", ISRC_SFFM, PV_SET | PV_REAL | PV_VECTOR, "single freq. FM description"},
    {"neg_node", ISRC_NEG_NODE, PV_ASK | PV_INTEGER, "Negative node of source"},
    {"pos_node", ISRC_POS_NODE, PV_ASK | PV_INTEGER, "Positive node of source"},
    {"acreal", ISRC_AC_REAL, PV_ASK | PV_REAL, "AC real part"},
    {"acimag", ISRC_AC_IMAG, PV_ASK | PV_REAL, "AC imaginary part"},
    {"function", ISRC_FCN_TYPE, PV_ASK | PV_INTEGER, "Function of the source"},
    {"order", ISRC_FCN_ORDER, PV_ASK | PV_INTEGER, "Order of the source function"},
    {"coeffs", ISRC_FCN_COEFFS, PV_ASK | PV_REAL | PV_VECTOR, "Coefficients of the source"},
    {"ac", ISRC_AC, PV_SET | PV_REAL | PV_VECTOR, "AC magnitude, phase vector"},
    {"p", ISRC_POWER, PV_ASK | PV_REAL, "Power"},
    {"i", ISRC_DC, PV_SET | PV_REAL, "Current through current source"},
    {"distof1", ISRC_D_F1, PV_SET | PV_REAL | PV_VECTOR, "f1 input for distortion"},
    {"distof2", ISRC_D_F2, PV_SET | PV_REAL | PV_VECTOR, "f2 input for distortion"},
    {"current", ISRC_CURRENT, PV_ASK | PV_REAL, "Current in DC or Transient mode"},
};

static const char *ISRCnames[] = {"I+", "I-"};

static int ISRCnSize = 2;
static int ISRCpTSize = sizeof(ISRCparms) / sizeof(ISRCparms[0]);
static int ISRCiSize = sizeof(ISRCinstance);
static int ISRCmSize = sizeof(ISRCmodel);

DeviceType ISRCinfo = {
    "Isource",
    "Independent current source",
    &ISRCnSize,
    &ISRCnSize,
    ISRCnames,
    &ISRCpTSize,
    ISRCparms,
    nullptr,  // no model parameters
    nullptr,
    1,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    ISRCparam,    // param
    nullptr,      // mParam: models take no parameters
    ISRCload,     // load
    nullptr,      // setup: no matrix cells, no branch
    nullptr,      // unsetup
    nullptr,      // pzSetup
    ISRCtemp,     // temp
    nullptr,      // trunc
    nullptr,      // findBranch: no branch
    ISRCacLoad,   // acLoad
    ISRCaccept,   // accept
    ISRCdestroy,  // destroy
    nullptr,      // mDelete: code models only
    nullptr,      // delete: code models only
    nullptr,      // setic
    ISRCask,      // ask
    nullptr,      // mAsk
    nullptr,      // pzLoad: an open circuit
    nullptr,      // convTest
    nullptr,      // senSetup
    nullptr,      // senSlot2
    nullptr,      // senSlot3
    nullptr,      // senSlot4
    nullptr,      // senPrint
    nullptr,      // senSlot6
    nullptr,      // disto
    nullptr,      // noise
    &ISRCiSize,
    &ISRCmSize,
};
