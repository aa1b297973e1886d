// The Vsource's parameter table and its DeviceType record.
#include "devices/elements/vsource/vsrcdefs.h"

const ParmRow VSRCparms[] = {
    {"dc", VSRC_DC, 0x3004, "D.C. source value"},
    {"acmag", VSRC_AC_MAG, 0x3004, "A.C. Magnitude"},
    {"acphase", VSRC_AC_PHASE, 0x3004, "A.C. Phase"},
    {"pulse", VSRC_PULSE, 0xa004, "Pulse description"},
    {"sine", VSRC_SINE, 0x20a004, "Sinusoidal source description"},
    {"sin", VSRC_SINE, 0xa004, "Sinusoidal source description"},
    {"exp", VSRC_EXP, 0xa004, "Exponential source description"},
    {"pwl", VSRC_PWL, 0xa004, "Piecewise linear description"},
    {"sffm", VSRC_SFFM, 0xa004, "Single freq. FM descripton"},
    {"pos_node", VSRC_POS_NODE, 0x1002, "Positive node of source"},
    {"neg_node", VSRC_NEG_NODE, 0x1002, "Negative node of source"},
    {"function", VSRC_FCN_TYPE, 0x1002, "Function of the source"},
    {"order", VSRC_FCN_ORDER, 0x1002, "Order of the source function"},
    {"coeffs", VSRC_FCN_COEFFS, 0x9004, "Coefficients for the function"},
    {"acreal", VSRC_AC_REAL, 0x1004, "AC real part"},
    {"acimag", VSRC_AC_IMAG, 0x1004, "AC imaginary part"},
    {"ac", VSRC_AC, 0xa004, "AC magnitude, phase vector"},
    {"i", VSRC_CURRENT, 0x1004, "Voltage source current"},
    {"p", VSRC_POWER, 0x1004, "Power"},
    {"distof1", VSRC_D_F1, 0xa004, "f1 input for distortion"},
    {"distof2", VSRC_D_F2, 0xa004, "f2 input for distortion"},
};

static const char *VSRCnames[] = {"V+", "V-"};

static int VSRCnSize = 2;
static int VSRCpTSize = sizeof(VSRCparms) / sizeof(VSRCparms[0]);
static int VSRCiSize = sizeof(VSRCinstance);
static int VSRCmSize = sizeof(VSRCmodel);

DeviceType VSRCinfo = {
    "Vsource",
    "Independent voltage source",
    &VSRCnSize,
    &VSRCnSize,
    VSRCnames,
    &VSRCpTSize,
    VSRCparms,
    nullptr,  // no model parameters
    nullptr,
    1,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    VSRCparam,       // param
    nullptr,         // mParam: models take no parameters
    VSRCload,        // load
    VSRCsetup,       // setup
    VSRCunsetup,     // unsetup
    VSRCpzSetup,     // pzSetup: one more cell than setup
    VSRCtemp,        // temp
    nullptr,         // trunc
    VSRCfindBranch,  // findBranch
    VSRCacLoad,      // acLoad
    VSRCaccept,      // accept
    VSRCdestroy,     // destroy
    nullptr,         // mDelete: code models only
    nullptr,         // delete: code models only
    nullptr,         // setic
    VSRCask,         // ask
    nullptr,         // mAsk
    VSRCpzLoad,      // pzLoad
    nullptr,         // convTest
    nullptr,         // senSetup
    nullptr,         // senSlot2
    nullptr,         // senSlot3
    nullptr,         // senSlot4
    nullptr,         // senPrint
    nullptr,         // senSlot6
    nullptr,         // disto
    nullptr,         // noise
    &VSRCiSize,
    &VSRCmSize,
};
