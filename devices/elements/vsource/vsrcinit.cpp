// The Vsource's parameter table and its DeviceType record.
#include "devices/elements/vsource/vsrcdefs.h"

// Describes the independent voltage source to the simulator: a table of parameters, and a record
// that ties this table, the terminal names, the structure sizes and the VSRC routines together.
// Each row pairs a name with the id that VSRCparam and VSRCask take, and its flags say whether it
// can be set, asked or both. The waveform rows can only be set; function, order and coeffs are the
// rows for asking. Both sine and sin lead to VSRC_SINE.
const ParmRow VSRCparms[] = {
    {"dc", VSRC_DC, PV_SET | PV_ASK | PV_REAL, "D.C. source value"},
    {"acmag", VSRC_AC_MAG, PV_SET | PV_ASK | PV_REAL, "A.C. Magnitude"},
    {"acphase", VSRC_AC_PHASE, PV_SET | PV_ASK | PV_REAL, "A.C. Phase"},
    {"pulse", VSRC_PULSE, PV_SET | PV_REAL | PV_VECTOR, "Pulse description"},
    {"sine", VSRC_SINE, PV_SET | PV_REAL | PV_VECTOR | PV_REDUNDANT, "Sinusoidal source description"},
    {"sin", VSRC_SINE, PV_SET | PV_REAL | PV_VECTOR, "Sinusoidal source description"},
    {"exp", VSRC_EXP, PV_SET | PV_REAL | PV_VECTOR, "Exponential source description"},
    {"pwl", VSRC_PWL, PV_SET | PV_REAL | PV_VECTOR, "Piecewise linear description"},
    {"sffm", VSRC_SFFM, PV_SET | PV_REAL | PV_VECTOR, "Single freq. FM descripton"},
    {"pos_node", VSRC_POS_NODE, PV_ASK | PV_INTEGER, "Positive node of source"},
    {"neg_node", VSRC_NEG_NODE, PV_ASK | PV_INTEGER, "Negative node of source"},
    {"function", VSRC_FCN_TYPE, PV_ASK | PV_INTEGER, "Function of the source"},
    {"order", VSRC_FCN_ORDER, PV_ASK | PV_INTEGER, "Order of the source function"},
    {"coeffs", VSRC_FCN_COEFFS, PV_ASK | PV_REAL | PV_VECTOR, "Coefficients for the function"},
    {"acreal", VSRC_AC_REAL, PV_ASK | PV_REAL, "AC real part"},
    {"acimag", VSRC_AC_IMAG, PV_ASK | PV_REAL, "AC imaginary part"},
    {"ac", VSRC_AC, PV_SET | PV_REAL | PV_VECTOR, "AC magnitude, phase vector"},
    {"i", VSRC_CURRENT, PV_ASK | PV_REAL, "Voltage source current"},
    {"p", VSRC_POWER, PV_ASK | PV_REAL, "Power"},
    {"distof1", VSRC_D_F1, PV_SET | PV_REAL | PV_VECTOR, "f1 input for distortion"},
    {"distof2", VSRC_D_F2, PV_SET | PV_REAL | PV_VECTOR, "f2 input for distortion"},
};

// Same order as the terminals at the start of the instance, V+ first.
static const char *VSRCnames[] = {"V+", "V-"};

// The record holds addresses of counts and sizes, not the numbers, so they need static variables;
// this one serves two entries.
static int VSRCnSize = 2;
// Follows the table when a row is added or removed; the rows above give 21.
static int VSRCpTSize = sizeof(VSRCparms) / sizeof(VSRCparms[0]);
static int VSRCiSize = sizeof(VSRCinstance);
static int VSRCmSize = sizeof(VSRCmodel);

// Filled by position, so order matters: load, temp, acLoad and unsetup share one signature, and
// swapping two of them would still compile. Unlike the controlled sources, this one has separate
// routines for the AC stamp and for pole-zero set-up.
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
