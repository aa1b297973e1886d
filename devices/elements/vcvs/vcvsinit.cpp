// The VCVS's parameter table and its DeviceType record.
#include "devices/elements/vcvs/vcvsdefs.h"

const ParmRow VCVSparms[] = {
    {"gain", VCVS_GAIN, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Voltage gain"},
    {"sens_gain", VCVS_GAIN_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT gain"},
    {"pos_node", VCVS_POS_NODE, PV_ASK | PV_INTEGER | PV_MANY, "Positive node of source"},
    {"neg_node", VCVS_NEG_NODE, PV_ASK | PV_INTEGER | PV_MANY, "Negative node of source"},
    {"cont_p_node", VCVS_CONT_P_NODE, PV_ASK | PV_INTEGER | PV_MANY, "Positive node of contr. source"},
    {"cont_n_node", VCVS_CONT_N_NODE, PV_ASK | PV_INTEGER | PV_MANY, "Negative node of contr. source"},
    {"ic", VCVS_IC, PV_SET | PV_REAL, "Initial condition of controlling source"},
    {"i", VCVS_CURRENT, PV_ASK | PV_REAL, "Output current"},
    {"v", VCVS_VOLTS, PV_ASK | PV_REAL, "Output voltage"},
    {"p", VCVS_POWER, PV_ASK | PV_REAL, "Power"},
    {"sens_dc", SENS_OUT_DC, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "dc sensitivity "},
    {"sens_real", SENS_OUT_REAL, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "imag part of ac sensitivity"},
    {"sens_mag", SENS_OUT_MAG, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity of ac magnitude"},
    {"sens_ph", SENS_OUT_PH, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity of ac phase"},
    {"sens_cplx", SENS_OUT_CPLX, PV_ASK | PV_COMPLEX | PV_REDUNDANT | PV_MANY, "ac sensitivity"},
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
