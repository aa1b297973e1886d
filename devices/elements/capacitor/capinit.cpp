// The Capacitor's parameter tables and its DeviceType record.
#include "devices/elements/capacitor/capdefs.h"

const ParmRow CAPparms[] = {
    {"capacitance", CAP_CAP, 0x23004, "Device capacitance"},
    {"ic", CAP_IC, 0x2043004, "Initial capacitor voltage"},
    {"w", CAP_WIDTH, 0x2043004, "Device width"},
    {"l", CAP_LENGTH, 0x2043004, "Device length"},
    {"sens_cap", CAP_CAP_SENS, 0x202001, "flag to request sens. WRT cap."},
    {"i", CAP_CURRENT, 0x1004, "Device current"},
    {"p", CAP_POWER, 0x1004, "Instantaneous device power"},
    {"sens_dc", SENS_OUT_DC, 0x2201004, "dc sensitivity "},
    {"sens_real", SENS_OUT_REAL, 0x2201004, "real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, 0x2201004, "dc sens. & imag part of ac sens."},
    {"sens_mag", SENS_OUT_MAG, 0x2201004, "sensitivity of ac magnitude"},
    {"sens_ph", SENS_OUT_PH, 0x2201004, "sensitivity of ac phase"},
    {"sens_cplx", SENS_OUT_CPLX, 0x2201008, "ac sensitivity"},
};

const ParmRow CAPmParms[] = {
    {"cj", CAP_MOD_CJ, 0x43004, "Bottom Capacitance per area"},
    {"cjsw", CAP_MOD_CJSW, 0x43004, "Sidewall capacitance per meter"},
    {"defw", CAP_MOD_DEFWIDTH, 0x3004, "Default width"},
    {"c", CAP_MOD_C, 0x202001, "Capacitor model"},
    {"narrow", CAP_MOD_NARROW, 0x43004, "width correction factor"},
};

static const char *CAPnames[] = {"C+", "C-"};

static int CAPnSize = 2;
static int CAPpTSize = sizeof(CAPparms) / sizeof(CAPparms[0]);
static int CAPmPTSize = sizeof(CAPmParms) / sizeof(CAPmParms[0]);
static int CAPiSize = sizeof(CAPinstance);
static int CAPmSize = sizeof(CAPmodel);

DeviceType CAPinfo = {
    "Capacitor",
    "Fixed capacitor",
    &CAPnSize,
    &CAPnSize,
    CAPnames,
    &CAPpTSize,
    CAPparms,
    &CAPmPTSize,
    CAPmParms,
    0,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    CAPparam,   // param
    CAPmParam,  // mParam
    CAPload,    // load
    CAPsetup,   // setup
    nullptr,    // unsetup: no internal nodes or branches
    CAPsetup,   // pzSetup
    CAPtemp,    // temp
    CAPtrunc,   // trunc
    nullptr,    // findBranch: no branch
    CAPacLoad,  // acLoad
    nullptr,    // accept
    CAPdestroy, // destroy
    nullptr,    // mDelete: code models only
    nullptr,    // delete: code models only
    CAPsetic,   // setic
    CAPask,     // ask
    CAPmAsk,    // mAsk
    CAPpzLoad,  // pzLoad
    nullptr,    // convTest: linear
    nullptr,    // senSetup
    nullptr,    // senSlot2
    nullptr,    // senSlot3
    nullptr,    // senSlot4
    nullptr,    // senPrint
    nullptr,    // senSlot6
    nullptr,    // disto
    nullptr,    // noise: noiseless
    &CAPiSize,
    &CAPmSize,
};
