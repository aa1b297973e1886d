// The voltage-controlled switch's parameter tables and its DeviceType record.
#include "devices/elements/sw/swdefs.h"

const ParmRow SWparms[] = {
    {"on", SW_IC_ON, 0x2001, "Switch initially closed"},
    {"off", SW_IC_OFF, 0x2001, "Switch initially open"},
    {"pos_node", SW_POS_NODE, 0x2003002, "Positive node of switch"},
    {"neg_node", SW_NEG_NODE, 0x2003002, "Negative node of switch"},
    {"cont_p_node", SW_POS_CONT_NODE, 0x2001002, "Positive contr. node of switch"},
    {"cont_n_node", SW_NEG_CONT_NODE, 0x2001002, "Negative contr. node of switch"},
    {"i", SW_CURRENT, 0x1004, "Device current"},
    {"p", SW_POWER, 0x1004, "Device power"},
};

const ParmRow SWmParms[] = {
    {"sw", SW_MOD_SW, 0x2003001, "Switch model"},
    {"vt", SW_MOD_VTH, 0x2003004, "Threshold voltage"},
    {"vh", SW_MOD_VHYS, 0x2003004, "Hysteresis voltage"},
    {"ron", SW_MOD_RON, 0x2003004, "Resistance when closed"},
    {"gon", SW_MOD_GON, 0x2001004, "Conductance when closed"},
    {"roff", SW_MOD_ROFF, 0x2003004, "Resistance when open"},
    {"goff", SW_MOD_GOFF, 0x2001004, "Conductance when open"},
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
