// The CCCS's parameter table and its DeviceType record.
#include "devices/elements/cccs/cccsdefs.h"

const ParmRow CCCSparms[] = {
    {"gain", CCCS_GAIN, 0x3004, "Gain of source"},
    {"control", CCCS_CONTROL, 0x3040, "Name of controlling source"},
    {"sens_gain", CCCS_GAIN_SENS, 0x202001, "flag to request sensitivity WRT gain"},
    {"neg_node", CCCS_NEG_NODE, 0x1002, "Negative node of source"},
    {"pos_node", CCCS_POS_NODE, 0x1002, "Positive node of source"},
    {"i", CCCS_CURRENT, 0x1004, "Device current"},
    {"p", CCCS_POWER, 0x1004, "Device power"},
    {"sens_dc", SENS_OUT_DC, 0x201004, "dc sensitivity "},
    {"sens_real", SENS_OUT_REAL, 0x201004, "real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, 0x201004, "imag part of ac sensitivity"},
    {"sens_mag", SENS_OUT_MAG, 0x201004, "sensitivity of ac magnitude"},
    {"sens_ph", SENS_OUT_PH, 0x201004, "sensitivity of ac phase"},
    {"sens_cplx", SENS_OUT_CPLX, 0x201008, "ac sensitivity"},
};

static const char *CCCSnames[] = {"F+", "F-"};

static int CCCSnSize = 2;
static int CCCSpTSize = sizeof(CCCSparms) / sizeof(CCCSparms[0]);
static int CCCSiSize = sizeof(CCCSinstance);
static int CCCSmSize = sizeof(CCCSmodel);

DeviceType CCCSinfo = {
    "CCCS",
    "Current controlled current source",
    &CCCSnSize,
    &CCCSnSize,
    CCCSnames,
    &CCCSpTSize,
    CCCSparms,
    nullptr,  // no model parameters
    nullptr,
    1,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    CCCSparam,  // param
    nullptr,  // mParam: models take no parameters
    CCCSload,  // load
    CCCSsetup,  // setup
    nullptr,  // unsetup: no branch of its own
    CCCSsetup,  // pzSetup
    nullptr,  // temp
    nullptr,  // trunc
    nullptr,  // findBranch: no branch of its own
    CCCSload,  // acLoad: the DC stamp
    nullptr,  // accept
    CCCSdestroy,  // destroy
    nullptr,  // mDelete: code models only
    nullptr,  // delete: code models only
    nullptr,  // setic
    CCCSask,  // ask
    nullptr,  // mAsk
    CCCSpzLoad,  // pzLoad
    nullptr,  // convTest
    nullptr,  // senSetup
    nullptr,  // senSlot2
    nullptr,  // senSlot3
    nullptr,  // senSlot4
    nullptr,  // senPrint
    nullptr,  // senSlot6
    nullptr,  // disto
    nullptr,  // noise
    &CCCSiSize,
    &CCCSmSize,
};
