// The current-controlled switch's parameter tables and its DeviceType record.
#include "devices/elements/csw/cswdefs.h"

const ParmRow CSWparms[] = {
    {"control", CSW_CONTROL, PV_SET | PV_ASK | PV_INSTANCE, "Name of controlling source"},
    {"on", CSW_IC_ON, PV_SET | PV_FLAG, "Initially closed"},
    {"off", CSW_IC_OFF, PV_SET | PV_FLAG, "Initially open"},
    {"pos_node", CSW_POS_NODE, PV_ASK | PV_INTEGER, "Positive node of switch"},
    {"neg_node", CSW_NEG_NODE, PV_ASK | PV_INTEGER, "Negative node of switch"},
    {"i", CSW_CURRENT, PV_ASK | PV_REAL, "Switch current"},
    {"p", CSW_POWER, PV_ASK | PV_REAL, "Instantaneous power"},
};

const ParmRow CSWmParms[] = {
    {"csw", SW_MOD_SW, PV_SET | PV_ASK | PV_FLAG | PV_REDUNDANT, "Current controlled switch model"},
    {"it", SW_MOD_VTH, PV_SET | PV_ASK | PV_REAL, "Threshold current"},
    {"ih", SW_MOD_VHYS, PV_SET | PV_ASK | PV_REAL, "Hysterisis current"},
    {"ron", SW_MOD_RON, PV_SET | PV_ASK | PV_REAL, "Closed resistance"},
    {"roff", SW_MOD_ROFF, PV_SET | PV_ASK | PV_REAL, "Open resistance"},
    {"gon", SW_MOD_GON, PV_ASK | PV_REAL, "Closed conductance"},
    {"goff", SW_MOD_GOFF, PV_ASK | PV_REAL, "Open conductance"},
};

static const char *CSWnames[] = {"W+", "W-"};

static int CSWnSize = 2;
static int CSWpTSize = sizeof(CSWparms) / sizeof(CSWparms[0]);
static int CSWmPTSize = sizeof(CSWmParms) / sizeof(CSWmParms[0]);
static int CSWiSize = sizeof(CSWinstance);
static int CSWmSize = sizeof(CSWmodel);

DeviceType CSWinfo = {
    "CSwitch",
    "Current controlled ideal switch",
    &CSWnSize,
    &CSWnSize,
    CSWnames,
    &CSWpTSize,
    CSWparms,
    &CSWmPTSize,
    CSWmParms,
    0,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    CSWparam,  // param
    CSWmParam,  // mParam
    CSWload,  // load
    CSWsetup,  // setup
    nullptr,  // unsetup: no branch
    CSWsetup,  // pzSetup
    nullptr,  // temp
    nullptr,  // trunc
    nullptr,  // findBranch
    CSWacLoad,  // acLoad
    nullptr,  // accept
    CSWdestroy,  // destroy
    nullptr,  // mDelete: code models only
    nullptr,  // delete: code models only
    nullptr,  // setic
    CSWask,  // ask
    CSWmAsk,  // mAsk
    CSWpzLoad,  // pzLoad
    nullptr,  // convTest
    nullptr,  // senSetup
    nullptr,  // senSlot2
    nullptr,  // senSlot3
    nullptr,  // senSlot4
    nullptr,  // senPrint
    nullptr,  // senSlot6
    nullptr,  // disto
    CSWnoise,  // noise
    &CSWiSize,
    &CSWmSize,
};
