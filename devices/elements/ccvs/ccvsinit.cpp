// The CCVS's parameter table and its DeviceType record.
#include "devices/elements/ccvs/ccvsdefs.h"

const ParmRow CCVSparms[] = {
    {"gain", CCVS_TRANS, 0x3004, "Transresistance (gain)"},
    {"control", CCVS_CONTROL, 0x3040, "Controlling voltage source"},
    {"sens_trans", CCVS_TRANS_SENS, 0x202001, "flag to request sens. WRT transimpedance"},
    {"pos_node", CCVS_POS_NODE, 0x1002, "Positive node of source"},
    {"neg_node", CCVS_NEG_NODE, 0x1002, "Negative node of source"},
    {"i", CCVS_CURRENT, 0x1004, "Device current"},
    {"p", CCVS_POWER, 0x1004, "Device power"},
    {"sens_dc", SENS_OUT_DC, 0x201004, "dc sensitivity "},
    {"sens_real", SENS_OUT_REAL, 0x201004, "real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, 0x201004, "imag part of ac sensitivity"},
    {"sens_mag", SENS_OUT_MAG, 0x1004, "sensitivity of ac magnitude"},
    {"sens_ph", SENS_OUT_PH, 0x201004, "sensitivity of ac phase"},
    {"sens_cplx", SENS_OUT_CPLX, 0x201008, "ac sensitivity"},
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
