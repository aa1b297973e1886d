// The VCCS's parameter table and its DeviceType record.
#include "devices/elements/vccs/vccsdefs.h"

const ParmRow VCCSparms[] = {
    {"gain", VCCS_TRANS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Transconductance of source (gain)"},
    {"sens_trans", VCCS_TRANS_SENS, PV_SET | PV_FLAG | PV_REDUNDANT,
     "flag to request sensitivity WRT transconductance"},
    {"pos_node", VCCS_POS_NODE, PV_ASK | PV_INTEGER | PV_MANY, "Positive node of source"},
    {"neg_node", VCCS_NEG_NODE, PV_ASK | PV_INTEGER | PV_MANY, "Negative node of source"},
    {"cont_p_node", VCCS_CONT_P_NODE, PV_ASK | PV_INTEGER | PV_MANY, "Positive node of contr. source"},
    {"cont_n_node", VCCS_CONT_N_NODE, PV_ASK | PV_INTEGER | PV_MANY, "Negative node of contr. source"},
    {"ic", VCCS_IC, PV_SET | PV_REAL, "Initial condition of controlling source"},
    {"i", VCCS_CURRENT, PV_ASK | PV_REAL, "Output current"},
    {"v", VCCS_VOLTS, PV_ASK | PV_REAL, "Output voltage"},
    {"p", VCCS_POWER, PV_ASK | PV_REAL, "Power"},
    {"sens_dc", SENS_OUT_DC, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "dc sensitivity "},
    {"sens_real", SENS_OUT_REAL, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "imag part of ac sensitivity"},
    {"sens_mag", SENS_OUT_MAG, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity of ac magnitude"},
    {"sens_ph", SENS_OUT_PH, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity of ac phase"},
    {"sens_cplx", SENS_OUT_CPLX, PV_ASK | PV_COMPLEX | PV_REDUNDANT | PV_MANY, "ac sensitivity"},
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
