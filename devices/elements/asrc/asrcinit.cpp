// The arbitrary source's parameter table and its DeviceType record.
#include "devices/elements/asrc/asrcdefs.h"

const ParmRow ASRCparms[] = {
    {"i", ASRC_I, PV_SET | PV_PARSETREE, "Current source "},
    {"v", ASRC_V, PV_SET | PV_PARSETREE, "Voltage source"},
    {"pos_node", ASRC_POS_NODE, PV_ASK | PV_INTEGER, "Positive Node"},
    {"neg_node", ASRC_NEG_NODE, PV_ASK | PV_INTEGER, "Negative Node"},
};

static const char *ASRCnames[] = {"src+", "src-"};

static int ASRCnSize = 2;
static int ASRCpTSize = sizeof(ASRCparms) / sizeof(ASRCparms[0]);
static int ASRCiSize = sizeof(ASRCinstance);
static int ASRCmSize = sizeof(ASRCmodel);

DeviceType ASRCinfo = {
    "ASRC",
    "Arbitrary Source ",
    &ASRCnSize,
    &ASRCnSize,
    ASRCnames,
    &ASRCpTSize,
    ASRCparms,
    nullptr,  // no model parameters
    nullptr,
    1,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    ASRCparam,  // param
    nullptr,  // mParam: models take no parameters
    ASRCload,  // load
    ASRCsetup,  // setup
    ASRCunsetup,  // unsetup
    ASRCsetup,  // pzSetup
    nullptr,  // temp
    nullptr,  // trunc
    ASRCfindBranch,  // findBranch
    ASRCacLoad,  // acLoad: the derivatives kept at the small-signal point
    nullptr,  // accept
    ASRCdestroy,  // destroy
    nullptr,  // mDelete: code models only
    nullptr,  // delete: code models only
    nullptr,  // setic
    nullptr,  // ask: none, every query is refused
    nullptr,  // mAsk
    ASRCpzLoad,  // pzLoad
    ASRCconvTest,  // convTest
    nullptr,  // senSetup
    nullptr,  // senSlot2
    nullptr,  // senSlot3
    nullptr,  // senSlot4
    nullptr,  // senPrint
    nullptr,  // senSlot6
    nullptr,  // disto
    nullptr,  // noise
    &ASRCiSize,
    &ASRCmSize,
};
