// The mutual type's parameter table and its DeviceType record.
#include "devices/elements/inductor/inddefs.h"

const ParmRow MUTparms[] = {
    {"coefficient", MUT_COEFF, 0x3004, "Mutual inductance"},
    {"inductor1", MUT_IND1, 0x3040, "First coupled inductor"},
    {"inductor2", MUT_IND2, 0x3040, "Second coupled inductor"},
    {"sens_coeff", MUT_COEFF_SENS, 0x202001, "flag to request sensitivity WRT coupling factor"},
    {"sens_dc", MUT_SENS_DC, 0x201004, "dc sensitivity "},
    {"sens_real", MUT_SENS_REAL, 0x201004, "real part of ac sensitivity"},
    {"sens_imag", MUT_SENS_IMAG, 0x201004, "dc sensitivity and imag part of ac sensitivty"},
    {"sens_mag", MUT_SENS_MAG, 0x201004, "sensitivity of AC magnitude"},
    {"sens_ph", MUT_SENS_PH, 0x201004, "sensitivity of AC phase"},
    {"sens_cplx", MUT_SENS_CPLX, 0x201008, "ac sensitivity"},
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
