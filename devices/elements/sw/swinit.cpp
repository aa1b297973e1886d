// The voltage-controlled switch's parameter tables and its DeviceType record.
#include "devices/elements/sw/swdefs.h"

const ParmRow SWparms[] = {
    {"on", SW_IC_ON, PV_SET | PV_FLAG, "Switch initially closed"},
    {"off", SW_IC_OFF, PV_SET | PV_FLAG, "Switch initially open"},
    {"pos_node", SW_POS_NODE, PV_SET | PV_ASK | PV_INTEGER | PV_MANY, "Positive node of switch"},
    {"neg_node", SW_NEG_NODE, PV_SET | PV_ASK | PV_INTEGER | PV_MANY, "Negative node of switch"},
    {"cont_p_node", SW_POS_CONT_NODE, PV_ASK | PV_INTEGER | PV_MANY, "Positive contr. node of switch"},
    {"cont_n_node", SW_NEG_CONT_NODE, PV_ASK | PV_INTEGER | PV_MANY, "Negative contr. node of switch"},
    {"i", SW_CURRENT, PV_ASK | PV_REAL, "Device current"},
    {"p", SW_POWER, PV_ASK | PV_REAL, "Device power"},
};

const ParmRow SWmParms[] = {
    {"sw", SW_MOD_SW, PV_SET | PV_ASK | PV_FLAG | PV_MANY, "Switch model"},
    {"vt", SW_MOD_VTH, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Threshold voltage"},
    {"vh", SW_MOD_VHYS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Hysteresis voltage"},
    {"ron", SW_MOD_RON, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Resistance when closed"},
    {"gon", SW_MOD_GON, PV_ASK | PV_REAL | PV_MANY, "Conductance when closed"},
    {"roff", SW_MOD_ROFF, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Resistance when open"},
    {"goff", SW_MOD_GOFF, PV_ASK | PV_REAL | PV_MANY, "Conductance when open"},
};

static const char *SWnames[] = {"S+", "S-", "SC+", "SC-"};

static int SWnSize = 4;
static int SWpTSize = sizeof(SWparms) / sizeof(SWparms[0]);
static int SWmPTSize = sizeof(SWmParms) / sizeof(SWmParms[0]);
static int SWiSize = sizeof(SWinstance);
static int SWmSize = sizeof(SWmodel);

DeviceType SWinfo = {
    "Switch",
    "Ideal voltage controlled switch",
    &SWnSize,
    &SWnSize,
    SWnames,
    &SWpTSize,
    SWparms,
    &SWmPTSize,
    SWmParms,
    0,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    SWparam,  // param
    SWmParam,  // mParam
    SWload,  // load
    SWsetup,  // setup
    nullptr,  // unsetup: no branch
    SWsetup,  // pzSetup
    nullptr,  // temp
    nullptr,  // trunc
    nullptr,  // findBranch
    SWacLoad,  // acLoad
    nullptr,  // accept
    SWdestroy,  // destroy
    nullptr,  // mDelete: code models only
    nullptr,  // delete: code models only
    nullptr,  // setic
    SWask,  // ask
    SWmAsk,  // mAsk
    SWpzLoad,  // pzLoad
    nullptr,  // convTest
    nullptr,  // senSetup
    nullptr,  // senSlot2
    nullptr,  // senSlot3
    nullptr,  // senSlot4
    nullptr,  // senPrint
    nullptr,  // senSlot6
    nullptr,  // disto
    SWnoise,  // noise
    &SWiSize,
    &SWmSize,
};
