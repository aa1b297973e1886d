// The lossless transmission line's parameter table and its DeviceType record.
#include "devices/elements/tranline/tradefs.h"

const ParmRow TRAparms[] = {
    {"z0", TRA_Z0, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Characteristic impedance"},
    {"zo", TRA_Z0, PV_SET | PV_ASK | PV_REAL, "Characteristic impedance"},
    {"f", TRA_FREQ, PV_SET | PV_ASK | PV_REAL, "Frequency"},
    {"td", TRA_TD, PV_SET | PV_ASK | PV_REAL, "Transmission delay"},
    {"nl", TRA_NL, PV_SET | PV_ASK | PV_REAL, "Normalized length at frequency given"},
    {"v1", TRA_V1, PV_SET | PV_ASK | PV_REAL, "Initial voltage at end 1"},
    {"v2", TRA_V2, PV_SET | PV_ASK | PV_REAL, "Initial voltage at end 2"},
    {"i1", TRA_I1, PV_SET | PV_ASK | PV_REAL, "Initial current at end 1"},
    {"i2", TRA_I2, PV_SET | PV_ASK | PV_REAL, "Initial current at end 2"},
    {"ic", TRA_IC, PV_SET | PV_REAL | PV_VECTOR | PV_REDUNDANT, "Initial condition vector:v1,i1,v2,i2"},
    {"rel", TRA_RELTOL, PV_ASK | PV_REAL, "Rel. rate of change of deriv. for bkpt"},
    {"abs", TRA_ABSTOL, PV_ASK | PV_REAL, "Abs. rate of change of deriv. for bkpt"},
    {"pos_node1", TRA_POS_NODE1, PV_ASK | PV_INTEGER, "Positive node of end 1 of t. line"},
    {"neg_node1", TRA_NEG_NODE1, PV_ASK | PV_INTEGER, "Negative node of end 1 of t. line"},
    {"pos_node2", TRA_POS_NODE2, PV_ASK | PV_INTEGER, "Positive node of end 2 of t. line"},
    {"neg_node2", TRA_NEG_NODE2, PV_ASK | PV_INTEGER, "Negative node of end 2 of t. line"},
    {"delays", TRA_DELAY, PV_ASK | PV_REAL | PV_VECTOR, "Delayed values of excitation"},
};

static const char *TRAnames[] = {"P1+", "P1-", "P2+", "P2-"};

static int TRAnSize = 4;
static int TRApTSize = sizeof(TRAparms) / sizeof(TRAparms[0]);
static int TRAmPTSize = 0;
static int TRAiSize = sizeof(TRAinstance);
static int TRAmSize = sizeof(Model);

DeviceType TRAinfo = {
    "Tranline",
    "Lossless transmission line",
    &TRAnSize,
    &TRAnSize,
    TRAnames,
    &TRApTSize,
    TRAparms,
    &TRAmPTSize,
    nullptr,
    0,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    TRAparam,   // param
    nullptr,    // mParam: the line has no model parameters
    TRAload,    // load
    TRAsetup,   // setup
    TRAunsetup, // unsetup
    TRAsetup,   // pzSetup
    TRAtemp,    // temp
    TRAtrunc,   // trunc
    nullptr,    // findBranch: its branches carry no source name
    TRAacLoad,  // acLoad
    TRAaccept,  // accept
    TRAdestroy, // destroy
    nullptr,    // mDelete: code models only
    nullptr,    // delete: code models only
    nullptr,    // setic: initial conditions are its own parameters
    TRAask,     // ask
    nullptr,    // mAsk: no model parameters
    nullptr,    // pzLoad: the pole-zero analysis refuses lines
    nullptr,    // convTest: linear
    nullptr,    // senSetup
    nullptr,    // senSlot2
    nullptr,    // senSlot3
    nullptr,    // senSlot4
    nullptr,    // senPrint
    nullptr,    // senSlot6
    nullptr,    // disto
    nullptr,    // noise: lossless, noiseless
    &TRAiSize,
    &TRAmSize,
};
