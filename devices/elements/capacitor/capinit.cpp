// The Capacitor's parameter tables and its DeviceType record.
#include "devices/elements/capacitor/capdefs.h"

// The flags have to agree with the switches: a PV_SET row needs a case in CAPparam, a PV_ASK row
// one in CAPask. Thus i and p can only be asked and sens_cap only set.
const ParmRow CAPparms[] = {
    {"capacitance", CAP_CAP, PV_SET | PV_ASK | PV_REAL | PV_PRINCIPAL, "Device capacitance"},
    {"ic", CAP_IC, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial capacitor voltage"},
    {"w", CAP_WIDTH, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Device width"},
    {"l", CAP_LENGTH, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Device length"},
    {"sens_cap", CAP_CAP_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sens. WRT cap."},
    {"i", CAP_CURRENT, PV_ASK | PV_REAL, "Device current"},
    {"p", CAP_POWER, PV_ASK | PV_REAL, "Instantaneous device power"},
    {"sens_dc", SENS_OUT_DC, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "dc sensitivity "},
    {"sens_real", SENS_OUT_REAL, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "dc sens. & imag part of ac sens."},
    {"sens_mag", SENS_OUT_MAG, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity of ac magnitude"},
    {"sens_ph", SENS_OUT_PH, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity of ac phase"},
    {"sens_cplx", SENS_OUT_CPLX, PV_ASK | PV_COMPLEX | PV_REDUNDANT | PV_MANY, "ac sensitivity"},
};

// The c row only marks the model type: CAPmParam accepts it without storing anything, and CAPmAsk
// has no case for it, hence no PV_ASK.
const ParmRow CAPmParms[] = {
    {"cj", CAP_MOD_CJ, PV_SET | PV_ASK | PV_REAL | PV_AC, "Bottom Capacitance per area"},
    {"cjsw", CAP_MOD_CJSW, PV_SET | PV_ASK | PV_REAL | PV_AC, "Sidewall capacitance per meter"},
    {"defw", CAP_MOD_DEFWIDTH, PV_SET | PV_ASK | PV_REAL, "Default width"},
    {"c", CAP_MOD_C, PV_SET | PV_FLAG | PV_REDUNDANT, "Capacitor model"},
    {"narrow", CAP_MOD_NARROW, PV_SET | PV_ASK | PV_REAL | PV_AC, "width correction factor"},
};

// In the order of head.nodes: entry 0 is the positive terminal in the loads, entry 1 the negative
// one.
static const char *CAPnames[] = {"C+", "C-"};

// The record points to this one count twice.
static int CAPnSize = 2;
// Both table sizes are computed from the arrays, so a row can be added without changing a count:
// 13 instance rows and 5 model rows as they stand.
static int CAPpTSize = sizeof(CAPparms) / sizeof(CAPparms[0]);
static int CAPmPTSize = sizeof(CAPmParms) / sizeof(CAPmParms[0]);
// The record sizes include the fields behind the common heads; a field added to either struct is
// covered by sizeof.
static int CAPiSize = sizeof(CAPinstance);
static int CAPmSize = sizeof(CAPmodel);

// The entries are matched by position, so each unused slot needs its nullptr to keep the later
// ones in place. CAPload, CAPacLoad, CAPtemp and CAPsetic have the same signature, so swapping two
// of them would still compile. CAPsetup stands in twice because pole-zero analysis needs the same
// cells as the others.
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
