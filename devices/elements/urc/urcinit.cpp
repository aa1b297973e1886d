// The uniform RC line's parameter tables and its DeviceType record.
#include "devices/elements/urc/urcdefs.h"

const ParmRow URCparms[] = {
    {"l", URC_LEN, PV_SET | PV_ASK | PV_REAL, "Length of transmission line"},
    {"n", URC_LUMPS, PV_SET | PV_ASK | PV_REAL, "Number of lumps"},
    {"pos_node", URC_POS_NODE, PV_ASK | PV_INTEGER, "Positive node of URC"},
    {"neg_node", URC_NEG_NODE, PV_ASK | PV_INTEGER, "Negative node of URC"},
    {"gnd", URC_GND_NODE, PV_ASK | PV_INTEGER, "Ground node of URC"},
};

const ParmRow URCmParms[] = {
    {"k", URC_MOD_K, PV_SET | PV_ASK | PV_REAL, "Propagation constant"},
    {"fmax", URC_MOD_FMAX, PV_SET | PV_ASK | PV_REAL, "Maximum frequency of interest"},
    {"rperl", URC_MOD_RPERL, PV_SET | PV_ASK | PV_REAL, "Resistance per unit length"},
    {"cperl", URC_MOD_CPERL, PV_SET | PV_ASK | PV_REAL, "Capacitance per unit length"},
    {"isperl", URC_MOD_ISPERL, PV_SET | PV_ASK | PV_REAL, "Saturation current per length"},
    {"rsperl", URC_MOD_RSPERL, PV_SET | PV_ASK | PV_REAL, "Diode resistance per length"},
    {"urc", URC_MOD_URC, PV_SET | PV_FLAG | PV_REDUNDANT, "Uniform R.C. line model"},
};

static const char *URCnames[] = {"P1", "P2", "Ref"};

static int URCnSize = 3;
static int URCpTSize = sizeof(URCparms) / sizeof(URCparms[0]);
static int URCmPTSize = sizeof(URCmParms) / sizeof(URCmParms[0]);
static int URCiSize = sizeof(URCinstance);
static int URCmSize = sizeof(URCmodel);

DeviceType URCinfo = {
    "URC",
    "Uniform R.C. line",
    &URCnSize,
    &URCnSize,
    URCnames,
    &URCpTSize,
    URCparms,
    &URCmPTSize,
    URCmParms,
    0,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    URCparam,   // param
    URCmParam,  // mParam
    nullptr,    // load: the lumps load themselves
    URCsetup,   // setup
    URCunsetup, // unsetup
    URCsetup,   // pzSetup
    nullptr,    // temp: the lumps have their own
    nullptr,    // trunc: the lumps have their own
    nullptr,    // findBranch: no branch
    nullptr,    // acLoad: the lumps load themselves
    nullptr,    // accept
    URCdestroy, // destroy
    nullptr,    // mDelete: code models only
    nullptr,    // delete: code models only
    nullptr,    // setic
    URCask,     // ask
    URCmAsk,    // mAsk
    nullptr,    // pzLoad: the lumps load themselves
    nullptr,    // convTest
    nullptr,    // senSetup
    nullptr,    // senSlot2
    nullptr,    // senSlot3
    nullptr,    // senSlot4
    nullptr,    // senPrint
    nullptr,    // senSlot6
    nullptr,    // disto
    nullptr,    // noise: the lumps have their own
    &URCiSize,
    &URCmSize,
};
