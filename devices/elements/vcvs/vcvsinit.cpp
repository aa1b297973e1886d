// The VCVS's parameter table and its DeviceType record.
#include "devices/elements/vcvs/vcvsdefs.h"

const ParmRow VCVSparms[] = {
    {"gain", VCVS_GAIN, 0x2003004, "Voltage gain"},
    {"sens_gain", VCVS_GAIN_SENS, 0x202001, "flag to request sensitivity WRT gain"},
    {"pos_node", VCVS_POS_NODE, 0x2001002, "Positive node of source"},
    {"neg_node", VCVS_NEG_NODE, 0x2001002, "Negative node of source"},
    {"cont_p_node", VCVS_CONT_P_NODE, 0x2001002, "Positive node of contr. source"},
    {"cont_n_node", VCVS_CONT_N_NODE, 0x2001002, "Negative node of contr. source"},
    {"ic", VCVS_IC, 0x2004, "Initial condition of controlling source"},
    {"i", VCVS_CURRENT, 0x1004, "Output current"},
    {"v", VCVS_VOLTS, 0x1004, "Output voltage"},
    {"p", VCVS_POWER, 0x1004, "Power"},
    {"sens_dc", SENS_OUT_DC, 0x2201004, "dc sensitivity "},
    {"sens_real", SENS_OUT_REAL, 0x2201004, "real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, 0x2201004, "imag part of ac sensitivity"},
    {"sens_mag", SENS_OUT_MAG, 0x2201004, "sensitivity of ac magnitude"},
    {"sens_ph", SENS_OUT_PH, 0x2201004, "sensitivity of ac phase"},
    {"sens_cplx", SENS_OUT_CPLX, 0x2201008, "ac sensitivity"},
};

static const char *VCVSnames[] = {"V+", "V-", "VC+", "VC-"};

static int VCVSnSize = 4;
static int VCVSpTSize = sizeof(VCVSparms) / sizeof(VCVSparms[0]);
static int VCVSiSize = sizeof(VCVSinstance);
static int VCVSmSize = sizeof(VCVSmodel);

DeviceType VCVSinfo = {
    "VCVS",
    "Voltage controlled voltage source",
    &VCVSnSize,
    &VCVSnSize,
    VCVSnames,
    &VCVSpTSize,
    VCVSparms,
    nullptr,  // no model parameters
    nullptr,
    1,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    VCVSparam,  // param
    nullptr,  // mParam: models take no parameters
    VCVSload,  // load
    VCVSsetup,  // setup
    VCVSunsetup,  // unsetup
    VCVSsetup,  // pzSetup
    nullptr,  // temp
    nullptr,  // trunc
    VCVSfindBranch,  // findBranch
    VCVSload,  // acLoad: the DC stamp
    nullptr,  // accept
    VCVSdestroy,  // destroy
    nullptr,  // mDelete: code models only
    nullptr,  // delete: code models only
    nullptr,  // setic
    VCVSask,  // ask
    nullptr,  // mAsk
    VCVSpzLoad,  // pzLoad
    nullptr,  // convTest
    nullptr,  // senSetup
    nullptr,  // senSlot2
    nullptr,  // senSlot3
    nullptr,  // senSlot4
    nullptr,  // senPrint
    nullptr,  // senSlot6
    nullptr,  // disto
    nullptr,  // noise
    &VCVSiSize,
    &VCVSmSize,
};
