// The Resistor's parameter tables and its DeviceType record.
#include "devices/elements/resistor/resdefs.h"

// Describes the resistor to the simulator through two parameter tables and one DeviceType record
// of sizes, terminal names and entry points. A table row ties a name to the id that the set and
// ask routines receive, with flags telling whether it can be set, asked or both and what type it
// has. The record points at the tables and at counts computed from them, so these definitions must
// come before it.
const ParmRow RESparms[] = {
    {"resistance", RES_RESIST, PV_SET | PV_ASK | PV_REAL | PV_PRINCIPAL, "Resistance"},
    {"temp", RES_TEMP, PV_SET | PV_ASK | PV_REAL | PV_CHKQUERY | PV_MANY, "Instance temperature"},
    {"l", RES_LENGTH, PV_SET | PV_ASK | PV_REAL | PV_SETQUERY | PV_MANY, "Length"},
    {"w", RES_WIDTH, PV_SET | PV_ASK | PV_REAL | PV_CHKQUERY | PV_MANY, "Width"},
    {"sens_resist", RES_RESIST_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT resistance"},
    {"i", RES_CURRENT, PV_ASK | PV_REAL, "Current"},
    {"p", RES_POWER, PV_ASK | PV_REAL, "Device power"},
    {"sens_dc", SENS_OUT_DC, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "dc sensitivity "},
    {"sens_real", SENS_OUT_REAL, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY,
     "dc sensitivity and real part of ac sensitivity"},
    {"sens_imag", SENS_OUT_IMAG, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY,
     "dc sensitivity and imag part of ac sensitivity"},
    {"sens_mag", SENS_OUT_MAG, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "ac sensitivity of magnitude"},
    {"sens_ph", SENS_OUT_PH, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "ac sensitivity of phase"},
    {"sens_cplx", SENS_OUT_CPLX, PV_ASK | PV_COMPLEX | PV_REDUNDANT | PV_MANY, "ac sensitivity"},
};

// The row for "r" carries PV_FLAG and no PV_ASK: it can be set, but the table offers no way to ask
// for it.
const ParmRow RESmParms[] = {
    {"rsh", RES_MOD_RSH, PV_SET | PV_ASK | PV_REAL | PV_SETQUERY, "Sheet resistance"},
    {"narrow", RES_MOD_NARROW, PV_SET | PV_ASK | PV_REAL | PV_CHKQUERY, "Narrowing of resistor"},
    {"tc1", RES_MOD_TC1, PV_SET | PV_ASK | PV_REAL | PV_SETQUERY, "First order temp. coefficient"},
    {"tc2", RES_MOD_TC2, PV_SET | PV_ASK | PV_REAL | PV_ORQUERY, "Second order temp. coefficient"},
    {"defw", RES_MOD_DEFWIDTH, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Default device width"},
    {"tnom", RES_MOD_TNOM, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "Parameter measurement temperature"},
    {"r", RES_MOD_R, PV_SET | PV_FLAG | PV_REDUNDANT, "Device is a resistor model"},
};

// Listed in the order of the instance's nodes, so R+ is nodes[0] and R- is nodes[1].
static const char *RESnames[] = {"R+", "R-"};

// A variable and not a constant because the record stores its address, in two slots. It must match
// the length of RESnames.
static int RESnSize = 2;
// Bytes of the table divided by bytes of a row give the row count, so an added row is counted
// without further change.
static int RESpTSize = sizeof(RESparms) / sizeof(RESparms[0]);
static int RESmPTSize = sizeof(RESmParms) / sizeof(RESmParms[0]);
// Size of the whole record, head included; sizeof(Instance) would leave out the resistor's own
// fields.
static int RESiSize = sizeof(RESinstance);
static int RESmSize = sizeof(RESmodel);

// The initialisers are positional, so their order must follow the members of DeviceType, and a
// null fills a slot for which the resistor has no routine. RESsetup and RESload each fill two
// slots: the same cells serve pole-zero analysis, and a conductance does not vary with frequency.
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
