// The CCVS's parameter table and its DeviceType record.
#include "devices/elements/ccvs/ccvsdefs.h"

const ParmRow CCVSparms[] = {
    {"gain", CCVS_TRANS, PV_SET | PV_ASK | PV_REAL, "Transresistance (gain)"},
    {"control", CCVS_CONTROL, PV_SET | PV_ASK | PV_INSTANCE, "Controlling voltage source"},
    {"sens_trans", CCVS_TRANS_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sens. WRT transimpedance"},
    {"pos_node", CCVS_POS_NODE, PV_ASK | PV_INTEGER, "Positive node of source"},
    {"neg_node", CCVS_NEG_NODE, PV_ASK | PV_INTEGER, "Negative node of source"},
    {"i", CCVS_CURRENT, PV_ASK | PV_REAL, "Device current"},
    {"p", CCVS_POWER, PV_ASK | PV_REAL, "Device power"},
    {"sens_dc", SENS_OUT_DC, PV_ASK | PV_REAL | PV_REDUNDANT, "dc sensitivity "},
    {"sens_real", SENS_OUT_REAL, PV_ASK | PV_REAL | PV_REDUNDANT, "real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, PV_ASK | PV_REAL | PV_REDUNDANT, "imag part of ac sensitivity"},
    {"sens_mag", SENS_OUT_MAG, PV_ASK | PV_REAL, "sensitivity of ac magnitude"},
    {"sens_ph", SENS_OUT_PH, PV_ASK | PV_REAL | PV_REDUNDANT, "sensitivity of ac phase"},
    {"sens_cplx", SENS_OUT_CPLX, PV_ASK | PV_COMPLEX | PV_REDUNDANT, "ac sensitivity"},
};

static const char *CCVSnames[] = {"H+", "H-"};

static int CCVSnSize = 2;
static int CCVSpTSize = sizeof(CCVSparms) / sizeof(CCVSparms[0]);
static int CCVSiSize = sizeof(CCVSinstance);
static int CCVSmSize = sizeof(CCVSmodel);

DeviceType CCVSinfo = {
    "CCVS",
    "Linear current controlled voltage source",
    &CCVSnSize,
    &CCVSnSize,
    CCVSnames,
    &CCVSpTSize,
    CCVSparms,
    nullptr,  // no model parameters
    nullptr,
    1,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    CCVSparam,  // param
    nullptr,  // mParam: models take no parameters
    CCVSload,  // load
    CCVSsetup,  // setup
    CCVSunsetup,  // unsetup
    CCVSsetup,  // pzSetup
    nullptr,  // temp
    nullptr,  // trunc
    CCVSfindBranch,  // findBranch
    CCVSload,  // acLoad: the DC stamp
    nullptr,  // accept
    CCVSdestroy,  // destroy
    nullptr,  // mDelete: code models only
    nullptr,  // delete: code models only
    nullptr,  // setic
    CCVSask,  // ask
    nullptr,  // mAsk
    CCVSpzLoad,  // pzLoad
    nullptr,  // convTest
    nullptr,  // senSetup
    nullptr,  // senSlot2
    nullptr,  // senSlot3
    nullptr,  // senSlot4
    nullptr,  // senPrint
    nullptr,  // senSlot6
    nullptr,  // disto
    nullptr,  // noise
    &CCVSiSize,
    &CCVSmSize,
};
