// The mutual type's parameter table and its DeviceType record.
#include "devices/elements/inductor/inddefs.h"

const ParmRow MUTparms[] = {
    {"coefficient", MUT_COEFF, PV_SET | PV_ASK | PV_REAL, "Mutual inductance"},
    {"inductor1", MUT_IND1, PV_SET | PV_ASK | PV_INSTANCE, "First coupled inductor"},
    {"inductor2", MUT_IND2, PV_SET | PV_ASK | PV_INSTANCE, "Second coupled inductor"},
    {"sens_coeff", MUT_COEFF_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT coupling factor"},
    {"sens_dc", MUT_SENS_DC, PV_ASK | PV_REAL | PV_REDUNDANT, "dc sensitivity "},
    {"sens_real", MUT_SENS_REAL, PV_ASK | PV_REAL | PV_REDUNDANT, "real part of ac sensitivity"},
    {"sens_imag", MUT_SENS_IMAG, PV_ASK | PV_REAL | PV_REDUNDANT, "dc sensitivity and imag part of ac sensitivty"},
    {"sens_mag", MUT_SENS_MAG, PV_ASK | PV_REAL | PV_REDUNDANT, "sensitivity of AC magnitude"},
    {"sens_ph", MUT_SENS_PH, PV_ASK | PV_REAL | PV_REDUNDANT, "sensitivity of AC phase"},
    {"sens_cplx", MUT_SENS_CPLX, PV_ASK | PV_COMPLEX | PV_REDUNDANT, "ac sensitivity"},
};

static int MUTpTSize = sizeof(MUTparms) / sizeof(MUTparms[0]);
static int MUTiSize = sizeof(MUTinstance);
static int MUTmSize = sizeof(MUTmodel);

DeviceType MUTinfo = {
    "mutual",
    "Mutual inductors",
    nullptr,  // no terminals
    nullptr,
    nullptr,
    &MUTpTSize,
    MUTparms,
    nullptr,  // no model parameters
    nullptr,
    0,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    MUTparam,    // param
    nullptr,     // mParam: models take no parameters
    nullptr,     // load: INDload applies the couplings
    MUTsetup,    // setup
    nullptr,     // unsetup: makes no equations
    MUTsetup,    // pzSetup
    nullptr,     // temp
    nullptr,     // trunc: the inductors' fluxes carry it
    nullptr,     // findBranch
    MUTacLoad,   // acLoad
    nullptr,     // accept
    MUTdestroy,  // destroy
    nullptr,     // mDelete: code models only
    nullptr,     // delete: code models only
    nullptr,     // setic
    MUTask,      // ask
    nullptr,     // mAsk
    MUTpzLoad,   // pzLoad
    nullptr,     // convTest
    MUTsenSetup, // senSetup
    nullptr,     // senSlot2
    nullptr,     // senSlot3
    nullptr,     // senSlot4
    MUTsenPrint, // senPrint
    nullptr,     // senSlot6
    nullptr,     // disto
    nullptr,     // noise
    &MUTiSize,
    &MUTmSize,
};
