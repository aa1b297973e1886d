// The CCCS's parameter table and its DeviceType record.
#include "devices/elements/cccs/cccsdefs.h"

const ParmRow CCCSparms[] = {
    {"gain", CCCS_GAIN, PV_SET | PV_ASK | PV_REAL, "Gain of source"},
    {"control", CCCS_CONTROL, PV_SET | PV_ASK | PV_INSTANCE, "Name of controlling source"},
    {"sens_gain", CCCS_GAIN_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT gain"},
    {"neg_node", CCCS_NEG_NODE, PV_ASK | PV_INTEGER, "Negative node of source"},
    {"pos_node", CCCS_POS_NODE, PV_ASK | PV_INTEGER, "Positive node of source"},
    {"i", CCCS_CURRENT, PV_ASK | PV_REAL, "Device current"},
    {"p", CCCS_POWER, PV_ASK | PV_REAL, "Device power"},
    {"sens_dc", SENS_OUT_DC, PV_ASK | PV_REAL | PV_REDUNDANT, "dc sensitivity "},
    {"sens_real", SENS_OUT_REAL, PV_ASK | PV_REAL | PV_REDUNDANT, "real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, PV_ASK | PV_REAL | PV_REDUNDANT, "imag part of ac sensitivity"},
    {"sens_mag", SENS_OUT_MAG, PV_ASK | PV_REAL | PV_REDUNDANT, "sensitivity of ac magnitude"},
    {"sens_ph", SENS_OUT_PH, PV_ASK | PV_REAL | PV_REDUNDANT, "sensitivity of ac phase"},
    {"sens_cplx", SENS_OUT_CPLX, PV_ASK | PV_COMPLEX | PV_REDUNDANT, "ac sensitivity"},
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
