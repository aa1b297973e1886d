// The Inductor's parameter table and its DeviceType record.
#include "devices/elements/inductor/inddefs.h"

const ParmRow INDparms[] = {
    {"inductance", IND_IND, 0x23004, "Inductance"},
    {"ic", IND_IC, 0x3004, "Initial current"},
    {"sens_ind", IND_IND_SENS, 0x202001, "flag to request sensitivity WRT inductance"},
    {"flux", IND_FLUX, 0x1004, "Flux through inductor"},
    {"volt", IND_VOLT, 0x1004, "Terminal voltage"},
    {"i", IND_CURRENT, 0x1004, "Device current"},
    {"p", IND_POWER, 0x1004, "Instantaneous power"},
    {"sens_dc", SENS_OUT_DC, 0x201004, "dc sensitivity sensitivity"},
    {"sens_real", SENS_OUT_REAL, 0x201004, "real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, 0x201004, "dc sensitivity and imag part of ac sensitivty"},
    {"sens_mag", SENS_OUT_MAG, 0x201004, "sensitivity of AC magnitude"},
    {"sens_ph", SENS_OUT_PH, 0x201004, "sensitivity of AC phase"},
    {"sens_cplx", SENS_OUT_CPLX, 0x201008, "ac sensitivity"},
};

static const char *INDnames[] = {"L+", "L-"};

static int INDnSize = 2;
static int INDpTSize = sizeof(INDparms) / sizeof(INDparms[0]);
static int INDiSize = sizeof(INDinstance);
static int INDmSize = sizeof(INDmodel);

DeviceType INDinfo = {
    "Inductor",
    "Inductors",
    &INDnSize,
    &INDnSize,
    INDnames,
    &INDpTSize,
    INDparms,
    nullptr,  // no model parameters
    nullptr,
    0,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    INDparam,   // param
    nullptr,    // mParam: models take no parameters
    INDload,    // load: also applies every mutual coupling
    INDsetup,   // setup
    INDunsetup, // unsetup
    INDsetup,   // pzSetup
    nullptr,    // temp: nothing depends on temperature
    INDtrunc,   // trunc
    nullptr,    // findBranch: not a controlling source
    INDacLoad,  // acLoad
    nullptr,    // accept
    INDdestroy, // destroy
    nullptr,    // mDelete: code models only
    nullptr,    // delete: code models only
    nullptr,    // setic: the load takes "ic" itself
    INDask,     // ask
    nullptr,    // mAsk
    INDpzLoad,  // pzLoad
    nullptr,    // convTest: linear
    nullptr,    // senSetup
    nullptr,    // senSlot2
    nullptr,    // senSlot3
    nullptr,    // senSlot4
    nullptr,    // senPrint
    nullptr,    // senSlot6
    nullptr,    // disto
    nullptr,    // noise: noiseless
    &INDiSize,
    &INDmSize,
};
