// The Isource's parameter table and its DeviceType record.
#include "devices/elements/isource/isrcdefs.h"

const ParmRow ISRCparms[] = {
    {"dc", ISRC_DC, 0x3004, "DC value of source"},
    {"acmag", ISRC_AC_MAG, 0x3004, "AC magnitude"},
    {"acphase", ISRC_AC_PHASE, 0x3004, "AC phase"},
    {"pulse", ISRC_PULSE, 0xa004, "Pulse description"},
    {"sine", ISRC_SINE, 0x20a004, "Sinusoidal source description"},
    {"sin", ISRC_SINE, 0xa004, "Sinusoidal source description"},
    {"exp", ISRC_EXP, 0xa004, "Exponential source description"},
    {"pwl", ISRC_PWL, 0xa004, "Piecewise linear description"},
    {"sffm", ISRC_SFFM, 0xa004, "single freq. FM description"},
    {"neg_node", ISRC_NEG_NODE, 0x1002, "Negative node of source"},
    {"pos_node", ISRC_POS_NODE, 0x1002, "Positive node of source"},
    {"acreal", ISRC_AC_REAL, 0x1004, "AC real part"},
    {"acimag", ISRC_AC_IMAG, 0x1004, "AC imaginary part"},
    {"function", ISRC_FCN_TYPE, 0x1002, "Function of the source"},
    {"order", ISRC_FCN_ORDER, 0x1002, "Order of the source function"},
    {"coeffs", ISRC_FCN_COEFFS, 0x9004, "Coefficients of the source"},
    {"ac", ISRC_AC, 0xa004, "AC magnitude, phase vector"},
    {"p", ISRC_POWER, 0x1004, "Power"},
    {"i", ISRC_DC, 0x2004, "Current through current source"},
    {"distof1", ISRC_D_F1, 0xa004, "f1 input for distortion"},
    {"distof2", ISRC_D_F2, 0xa004, "f2 input for distortion"},
    {"current", ISRC_CURRENT, 0x1004, "Current in DC or Transient mode"},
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
