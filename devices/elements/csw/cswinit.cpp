// The current-controlled switch's parameter tables and its DeviceType record.
#include "devices/elements/csw/cswdefs.h"

const ParmRow CSWparms[] = {
    {"control", CSW_CONTROL, 0x3040, "Name of controlling source"},
    {"on", CSW_IC_ON, 0x2001, "Initially closed"},
    {"off", CSW_IC_OFF, 0x2001, "Initially open"},
    {"pos_node", CSW_POS_NODE, 0x1002, "Positive node of switch"},
    {"neg_node", CSW_NEG_NODE, 0x1002, "Negative node of switch"},
    {"i", CSW_CURRENT, 0x1004, "Switch current"},
    {"p", CSW_POWER, 0x1004, "Instantaneous power"},
};

const ParmRow CSWmParms[] = {
    {"csw", SW_MOD_SW, 0x203001, "Current controlled switch model"},
    {"it", SW_MOD_VTH, 0x3004, "Threshold current"},
    {"ih", SW_MOD_VHYS, 0x3004, "Hysterisis current"},
    {"ron", SW_MOD_RON, 0x3004, "Closed resistance"},
    {"roff", SW_MOD_ROFF, 0x3004, "Open resistance"},
    {"gon", SW_MOD_GON, 0x1004, "Closed conductance"},
    {"goff", SW_MOD_GOFF, 0x1004, "Open conductance"},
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
