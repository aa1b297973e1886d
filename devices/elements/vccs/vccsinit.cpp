// The VCCS's parameter table and its DeviceType record.
#include "devices/elements/vccs/vccsdefs.h"

const ParmRow VCCSparms[] = {
    {"gain", VCCS_TRANS, 0x2003004, "Transconductance of source (gain)"},
    {"sens_trans", VCCS_TRANS_SENS, 0x202001, "flag to request sensitivity WRT transconductance"},
    {"pos_node", VCCS_POS_NODE, 0x2001002, "Positive node of source"},
    {"neg_node", VCCS_NEG_NODE, 0x2001002, "Negative node of source"},
    {"cont_p_node", VCCS_CONT_P_NODE, 0x2001002, "Positive node of contr. source"},
    {"cont_n_node", VCCS_CONT_N_NODE, 0x2001002, "Negative node of contr. source"},
    {"ic", VCCS_IC, 0x2004, "Initial condition of controlling source"},
    {"i", VCCS_CURRENT, 0x1004, "Output current"},
    {"v", VCCS_VOLTS, 0x1004, "Output voltage"},
    {"p", VCCS_POWER, 0x1004, "Power"},
    {"sens_dc", SENS_OUT_DC, 0x2201004, "dc sensitivity "},
    {"sens_real", SENS_OUT_REAL, 0x2201004, "real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, 0x2201004, "imag part of ac sensitivity"},
    {"sens_mag", SENS_OUT_MAG, 0x2201004, "sensitivity of ac magnitude"},
    {"sens_ph", SENS_OUT_PH, 0x2201004, "sensitivity of ac phase"},
    {"sens_cplx", SENS_OUT_CPLX, 0x2201008, "ac sensitivity"},
};

static const char *VCCSnames[] = {"V+", "V-", "VC+", "VC-"};

static int VCCSnSize = 4;
static int VCCSpTSize = sizeof(VCCSparms) / sizeof(VCCSparms[0]);
static int VCCSiSize = sizeof(VCCSinstance);
static int VCCSmSize = sizeof(VCCSmodel);

DeviceType VCCSinfo = {
    "VCCS",
    "Voltage controlled current source",
    &VCCSnSize,
    &VCCSnSize,
    VCCSnames,
    &VCCSpTSize,
    VCCSparms,
    nullptr,  // no model parameters
    nullptr,
    1,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    VCCSparam,  // param
    nullptr,  // mParam: models take no parameters
    VCCSload,  // load
    VCCSsetup,  // setup
    nullptr,  // unsetup: no branch of its own
    VCCSsetup,  // pzSetup
    nullptr,  // temp
    nullptr,  // trunc
    nullptr,  // findBranch: no branch of its own
    VCCSload,  // acLoad: the DC stamp
    nullptr,  // accept
    VCCSdestroy,  // destroy
    nullptr,  // mDelete: code models only
    nullptr,  // delete: code models only
    nullptr,  // setic
    VCCSask,  // ask
    nullptr,  // mAsk
    VCCSpzLoad,  // pzLoad
    nullptr,  // convTest
    nullptr,  // senSetup
    nullptr,  // senSlot2
    nullptr,  // senSlot3
    nullptr,  // senSlot4
    nullptr,  // senPrint
    nullptr,  // senSlot6
    nullptr,  // disto
    nullptr,  // noise
    &VCCSiSize,
    &VCCSmSize,
};
