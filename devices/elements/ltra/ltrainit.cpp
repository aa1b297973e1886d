// The lossy transmission line's parameter tables and its DeviceType record.
#include "devices/elements/ltra/ltradefs.h"

// Ties the lossy line to the simulator's general device interface through static data alone. The
// two tables map keywords to the ids that the parameter and query routines take, with flags that
// tell whether a value can be set, asked for or both. The record at the end gathers the tables,
// their sizes, the terminal names and the routine pointers, so that LTRAinfo is the one object
// through which the device is reached.
const ParmRow LTRAparms[] = {
    {"v1", LTRA_V1, PV_SET | PV_ASK | PV_REAL, "Initial voltage at end 1"},
    {"v2", LTRA_V2, PV_SET | PV_ASK | PV_REAL, "Initial voltage at end 2"},
    {"i1", LTRA_I1, PV_SET | PV_ASK | PV_REAL, "Initial current at end 1"},
    {"i2", LTRA_I2, PV_SET | PV_ASK | PV_REAL, "Initial current at end 2"},
    {"ic", LTRA_IC, PV_SET | PV_REAL | PV_VECTOR | PV_REDUNDANT, "Initial condition vector:v1,i1,v2,i2"},
    {"pos_node1", LTRA_POS_NODE1, PV_ASK | PV_INTEGER, "Positive node of end 1 of t. line"},
    {"neg_node1", LTRA_NEG_NODE1, PV_ASK | PV_INTEGER, "Negative node of end 1 of t. line"},
    {"pos_node2", LTRA_POS_NODE2, PV_ASK | PV_INTEGER, "Positive node of end 2 of t. line"},
    {"neg_node2", LTRA_NEG_NODE2, PV_ASK | PV_INTEGER, "Negative node of end 2 of t. line"},
};

// Some ids double as stored modes: LTRAtrunc compares stepLimitMode with LTRA_MOD_STEPLIMIT, and
// find_delayed compares interpMode with the interpolation ids. Change an id in the enum only, so
// that the table and these comparisons stay in step.
const ParmRow LTRAmParms[] = {
    {"ltra", LTRA_MOD_LTRA, PV_SET | PV_ASK | PV_FLAG | PV_REDUNDANT, "LTRA model"},
    {"r", LTRA_MOD_R, PV_SET | PV_ASK | PV_REAL, "Resistance per meter"},
    {"l", LTRA_MOD_L, PV_SET | PV_ASK | PV_REAL, "Inductance per meter"},
    {"g", LTRA_MOD_G, PV_SET | PV_ASK | PV_REAL, "Conductance per meter"},
    {"c", LTRA_MOD_C, PV_SET | PV_ASK | PV_REAL, "Capacitance per meter"},
    {"len", LTRA_MOD_LEN, PV_SET | PV_ASK | PV_REAL, "Length of line"},
    {"rel", LTRA_MOD_RELTOL, PV_ASK | PV_REAL, "Rel. rate of change of deriv. for bkpt"},
    {"abs", LTRA_MOD_ABSTOL, PV_ASK | PV_REAL, "Abs. rate of change of deriv. for bkpt"},
    {"nocontrol", LTRA_MOD_NOCONTROL, PV_SET | PV_ASK | PV_FLAG, "No timestep control"},
    {"steplimit", LTRA_MOD_STEPLIMIT, PV_SET | PV_ASK | PV_FLAG, "Always limit timestep to 0.8*(delay of line)"},
    {"nosteplimit", LTRA_MOD_NOSTEPLIMIT, PV_SET | PV_ASK | PV_FLAG,
     "Don't always limit timestep to 0.8*(delay of line)"},
    {"lininterp", LTRA_MOD_LININTERP, PV_SET | PV_ASK | PV_FLAG, "Use linear interpolation"},
    {"quadinterp", LTRA_MOD_QUADINTERP, PV_SET | PV_ASK | PV_FLAG, "Use quadratic interpolation"},
    {"mixedinterp", LTRA_MOD_MIXEDINTERP, PV_SET | PV_ASK | PV_FLAG,
     "Use linear interpolation only if quadratic interpolation results look unacceptable"},
    {"truncnr", LTRA_MOD_TRUNCNR, PV_SET | PV_ASK | PV_FLAG, "Use N-R iterations for step calculation in LTRAtrunc"},
    {"truncdontcut", LTRA_MOD_TRUNCDONTCUT, PV_SET | PV_ASK | PV_FLAG,
     "Don't limit timestep to keep impulse response calculation  errors low"},
    {"compactrel", LTRA_MOD_RELTOL_COMPACT, PV_SET | PV_ASK | PV_REAL, "Special reltol for straight line checking"},
    {"compactabs", LTRA_MOD_ABSTOL_COMPACT, PV_SET | PV_ASK | PV_REAL, "Special abstol for straight line checking"},
};

// The order is that of the instance's nodes: the voltage of end 1 is nodes[0] - nodes[1], that of
// end 2 nodes[2] - nodes[3].
static const char *LTRAnames[] = {"P1+", "P1-", "P2+", "P2-"};

// The record holds the addresses of these sizes, not their values, so they need static storage.
static int LTRAnSize = 4;
// Counted from the table, so a new row needs no second edit.
static int LTRApTSize = sizeof(LTRAparms) / sizeof(LTRAparms[0]);
static int LTRAmPTSize = sizeof(LTRAmParms) / sizeof(LTRAmParms[0]);
// The full record sizes, not those of the heads: the routines cast a head pointer to the larger
// type, which relies on the head being the first member.
static int LTRAiSize = sizeof(LTRAinstance);
static int LTRAmSize = sizeof(LTRAmodel);

// Filled by position, so each routine must stay in its slot and an absent one needs its nullptr.
// The same terminal count fills two fields, and the pole-zero setup shares LTRAsetup.
DeviceType LTRAinfo = {
    "LTRA",
    "Lossy transmission line",
    &LTRAnSize,
    &LTRAnSize,
    LTRAnames,
    &LTRApTSize,
    LTRAparms,
    &LTRAmPTSize,
    LTRAmParms,
    0,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    LTRAparam,   // param
    LTRAmParam,  // mParam
    LTRAload,    // load
    LTRAsetup,   // setup
    LTRAunsetup, // unsetup
    LTRAsetup,   // pzSetup
    LTRAtemp,    // temp
    LTRAtrunc,   // trunc
    nullptr,     // findBranch: its branches carry no source name
    LTRAacLoad,  // acLoad
    LTRAaccept,  // accept
    LTRAdestroy, // destroy
    nullptr,     // mDelete: code models only
    nullptr,     // delete: code models only
    nullptr,     // setic: initial conditions are its own parameters
    LTRAask,     // ask
    LTRAmAsk,    // mAsk
    nullptr,     // pzLoad: the pole-zero analysis refuses lines
    nullptr,     // convTest: linear
    nullptr,     // senSetup
    nullptr,     // senSlot2
    nullptr,     // senSlot3
    nullptr,     // senSlot4
    nullptr,     // senPrint
    nullptr,     // senSlot6
    nullptr,     // disto
    nullptr,     // noise
    &LTRAiSize,
    &LTRAmSize,
};
