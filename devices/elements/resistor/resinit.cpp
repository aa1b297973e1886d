// The Resistor's parameter tables and its DeviceType record.
#include "devices/elements/resistor/resdefs.h"

const ParmRow RESparms[] = {
    {"resistance", RES_RESIST, 0x23004, "Resistance"},
    {"temp", RES_TEMP, 0x3003004, "Instance temperature"},
    {"l", RES_LENGTH, 0x2403004, "Length"},
    {"w", RES_WIDTH, 0x3003004, "Width"},
    {"sens_resist", RES_RESIST_SENS, 0x202001, "flag to request sensitivity WRT resistance"},
    {"i", RES_CURRENT, 0x1004, "Current"},
    {"p", RES_POWER, 0x1004, "Device power"},
    {"sens_dc", SENS_OUT_DC, 0x2201004, "dc sensitivity "},
    {"sens_real", SENS_OUT_REAL, 0x2201004, "dc sensitivity and real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, 0x2201004, "dc sensitivity and imag part of ac sensitivity"},
    {"sens_mag", SENS_OUT_MAG, 0x2201004, "ac sensitivity of magnitude"},
    {"sens_ph", SENS_OUT_PH, 0x2201004, "ac sensitivity of phase"},
    {"sens_cplx", SENS_OUT_CPLX, 0x2201008, "ac sensitivity"},
};

const ParmRow RESmParms[] = {
    {"rsh", RES_MOD_RSH, 0x403004, "Sheet resistance"},
    {"narrow", RES_MOD_NARROW, 0x1003004, "Narrowing of resistor"},
    {"tc1", RES_MOD_TC1, 0x403004, "First order temp. coefficient"},
    {"tc2", RES_MOD_TC2, 0x803004, "Second order temp. coefficient"},
    {"defw", RES_MOD_DEFWIDTH, 0x203004, "Default device width"},
    {"tnom", RES_MOD_TNOM, 0x2203004, "Parameter measurement temperature"},
    {"r", RES_MOD_R, 0x202001, "Device is a resistor model"},
};

static const char *RESnames[] = {"R+", "R-"};

static int RESnSize = 2;
static int RESpTSize = sizeof(RESparms) / sizeof(RESparms[0]);
static int RESmPTSize = sizeof(RESmParms) / sizeof(RESmParms[0]);
static int RESiSize = sizeof(RESinstance);
static int RESmSize = sizeof(RESmodel);

DeviceType RESinfo = {
    "Resistor",
    "Simple linear resistor",
    &RESnSize,
    &RESnSize,
    RESnames,
    &RESpTSize,
    RESparms,
    &RESmPTSize,
    RESmParms,
    0,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    RESparam,   // param
    RESmParam,  // mParam
    RESload,    // load
    RESsetup,   // setup
    nullptr,    // unsetup: no internal nodes or branches
    RESsetup,   // pzSetup
    REStemp,    // temp
    nullptr,    // trunc: no charge
    nullptr,    // findBranch: no branch
    RESload,    // acLoad: the DC stamp
    nullptr,    // accept
    RESdestroy, // destroy
    nullptr,    // mDelete: code models only
    nullptr,    // delete: code models only
    nullptr,    // setic
    RESask,     // ask
    RESmAsk,    // mAsk
    RESpzLoad,  // pzLoad
    nullptr,    // convTest: linear
    nullptr,    // senSetup
    nullptr,    // senSlot2
    nullptr,    // senSlot3
    nullptr,    // senSlot4
    nullptr,    // senPrint
    nullptr,    // senSlot6
    nullptr,    // disto
    RESnoise,   // noise
    &RESiSize,
    &RESmSize,
};
