// The Inductor's parameter table and its DeviceType record.
#include "devices/elements/inductor/inddefs.h"

const ParmRow INDparms[] = {
    {"inductance", IND_IND, PV_SET | PV_ASK | PV_REAL | PV_PRINCIPAL, "Inductance"},
    {"ic", IND_IC, PV_SET | PV_ASK | PV_REAL, "Initial current"},
    {"sens_ind", IND_IND_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT inductance"},
    {"flux", IND_FLUX, PV_ASK | PV_REAL, "Flux through inductor"},
    {"volt", IND_VOLT, PV_ASK | PV_REAL, "Terminal voltage"},
    {"i", IND_CURRENT, PV_ASK | PV_REAL, "Device current"},
    {"p", IND_POWER, PV_ASK | PV_REAL, "Instantaneous power"},
    {"sens_dc", SENS_OUT_DC, PV_ASK | PV_REAL | PV_REDUNDANT, "dc sensitivity sensitivity"},
    {"sens_real", SENS_OUT_REAL, PV_ASK | PV_REAL | PV_REDUNDANT, "real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, PV_ASK | PV_REAL | PV_REDUNDANT, "dc sensitivity and imag part of ac sensitivty"},
    {"sens_mag", SENS_OUT_MAG, PV_ASK | PV_REAL | PV_REDUNDANT, "sensitivity of AC magnitude"},
    {"sens_ph", SENS_OUT_PH, PV_ASK | PV_REAL | PV_REDUNDANT, "sensitivity of AC phase"},
    {"sens_cplx", SENS_OUT_CPLX, PV_ASK | PV_COMPLEX | PV_REDUNDANT, "ac sensitivity"},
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
