// The JFET's parameter tables, its settable model fields with their defaults, and its DeviceType record.
#include "devices/semiconductor/jfet/jfetdefs.h"

// Instance parameters. Rows with PV_SET can be given on an instance; those with PV_ASK alone, from
// the node numbers down to the power, can only be read. The ids written as plain numbers do not
// follow the row order: qgs is 315 and cqgs is 316, yet qgd with 317 stands between them. An id
// therefore cannot be worked out from a row's place, and a new quantity needs one that is not
// taken.
const ParmRow JFETparms[] = {
    {"off", JFET_OFF, PV_SET | PV_ASK | PV_FLAG | PV_MANY, "Device initially off"},
    {"ic", JFET_IC, PV_SET | PV_ASK | PV_REAL | PV_VECTOR | PV_AC | PV_MANY, "Initial VDS,VGS vector"},
    {"area", JFET_AREA, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Area factor"},
    {"ic-vds", JFET_IC_VDS, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial D-S voltage"},
    {"ic-vgs", JFET_IC_VGS, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial G-S voltage"},
    {"temp", JFET_TEMP, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Instance temperature"},
    {"drain-node", JFET_DRAINNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of drain node"},
    {"gate-node", JFET_GATENODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of gate node"},
    {"source-node", JFET_SOURCENODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of source node"},
    {"drain-prime-node", JFET_DRAINPRIMENODE, PV_ASK | PV_INTEGER | PV_MANY, "Internal drain node"},
    {"source-prime-node", JFET_SOURCEPRIMENODE, PV_ASK | PV_INTEGER | PV_MANY, "Internal source node"},
    {"vgs", 306, PV_ASK | PV_REAL, "Voltage G-S"},
    {"vgd", 307, PV_ASK | PV_REAL, "Voltage G-D"},
    {"ig", 308, PV_ASK | PV_REAL, "Current at gate node"},
    {"id", 309, PV_ASK | PV_REAL, "Current at drain node"},
    {"iss", JFET_QUEST_IS, PV_ASK | PV_REAL, "Source current"},
    {"igd", 310, PV_ASK | PV_REAL, "Current G-D"},
    {"gm", 311, PV_ASK | PV_REAL, "Transconductance"},
    {"gds", 312, PV_ASK | PV_REAL, "Conductance D-S"},
    {"ggs", 313, PV_ASK | PV_REAL, "Conductance G-S"},
    {"ggd", 314, PV_ASK | PV_REAL, "Conductance G-D"},
    {"qgs", 315, PV_ASK | PV_REAL | PV_MANY, "Charge storage G-S junction"},
    {"qgd", 317, PV_ASK | PV_REAL | PV_MANY, "Charge storage G-D junction"},
    {"cqgs", 316, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to charge storage G-S junction"},
    {"cqgd", 318, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to charge storage G-D junction"},
    {"vdf", JFET_QUEST_VDF, PV_ASK | PV_REAL | PV_MANY, "Quiescent drain feedback potential"},
    {"p", JFET_QUEST_POWER, PV_ASK | PV_REAL | PV_MANY, "Device power"},
};

// Model parameters. vt0 and vto share one id, so either spelling reaches the same value, and
// PV_REDUNDANT marks the second as the alias. type, gd and gs lack PV_SET: polarity is given
// through njf and pjf, the series resistances through rd and rs. Of the settable real parameters,
// tnom alone has no row in JFETmodelFields, so its default cannot come from there.
const ParmRow JFETmParms[] = {
    {"type", JFET_MOD_TYPE, PV_ASK | PV_STRING, "N-type or P-type JFET model"},
    {"njf", JFET_MOD_NJF, PV_SET | PV_ASK | PV_FLAG, "N type JFET model"},
    {"pjf", JFET_MOD_PJF, PV_SET | PV_ASK | PV_FLAG, "P type JFET model"},
    {"vt0", JFET_MOD_VT0, PV_SET | PV_ASK | PV_REAL, "Threshold voltage"},
    {"vto", JFET_MOD_VT0, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Threshold voltage"},
    {"beta", JFET_MOD_BETA, PV_SET | PV_ASK | PV_REAL, "Transconductance parameter"},
    {"lambda", JFET_MOD_LAMBDA, PV_SET | PV_ASK | PV_REAL, "Channel length modulation param."},
    {"rd", JFET_MOD_RD, PV_SET | PV_ASK | PV_REAL, "Drain ohmic resistance"},
    {"gd", JFET_MOD_GD, PV_ASK | PV_REAL | PV_MANY, "Drain conductance"},
    {"rs", JFET_MOD_RS, PV_SET | PV_ASK | PV_REAL, "Source ohmic resistance"},
    {"gs", JFET_MOD_GS, PV_ASK | PV_REAL | PV_MANY, "Source conductance"},
    {"cgs", JFET_MOD_CGS, PV_SET | PV_ASK | PV_REAL | PV_AC, "G-S junction capacitance"},
    {"cgd", JFET_MOD_CGD, PV_SET | PV_ASK | PV_REAL | PV_AC, "G-D junction capacitance"},
    {"pb", JFET_MOD_PB, PV_SET | PV_ASK | PV_REAL, "Gate junction potential"},
    {"is", JFET_MOD_IS, PV_SET | PV_ASK | PV_REAL, "Gate junction saturation current"},
    {"fc", JFET_MOD_FC, PV_SET | PV_ASK | PV_REAL, "Forward bias junction fit parm."},
    {"b", JFET_MOD_B, PV_SET | PV_ASK | PV_REAL, "Doping tail parameter"},
    {"p", JFET_MOD_P, PV_SET | PV_ASK | PV_REAL, "Power law (triode region)"},
    {"xc", JFET_MOD_XC, PV_SET | PV_ASK | PV_REAL, "Amount of cap. reduced at pinch-off"},
    {"cmod", JFET_MOD_CMOD, PV_SET | PV_ASK | PV_REAL, "Select capacitance model to use"},
    {"mxi", JFET_MOD_MXI, PV_SET | PV_ASK | PV_REAL, "Saturation potential modulation parameter"},
    {"n", JFET_MOD_N, PV_SET | PV_ASK | PV_REAL, "Gate junction ideality factor"},
    {"vbd", JFET_MOD_VBD, PV_SET | PV_ASK | PV_REAL, "Breakdown potential of diode jnc"},
    {"ibd", JFET_MOD_IBD, PV_SET | PV_ASK | PV_REAL, "Breakdown current of diode jnc"},
    {"xi", JFET_MOD_XI, PV_SET | PV_ASK | PV_REAL, "Velocity saturation index"},
    {"lfgamma", JFET_MOD_LFGAMMA, PV_SET | PV_ASK | PV_REAL, "Drain feedback parameter"},
    {"delta", JFET_MOD_DELTA, PV_SET | PV_ASK | PV_REAL, "Coef of thermal current reduction"},
    {"vst", JFET_MOD_VST, PV_SET | PV_ASK | PV_REAL, "Critical potential subthreshold conductn"},
    {"hfgamma", JFET_MOD_HFGAMMA, PV_SET | PV_ASK | PV_REAL, "High freq drain feedback parm"},
    {"z", JFET_MOD_Z, PV_SET | PV_ASK | PV_REAL, "Exponent of vel sat formula"},
    {"tau", JFET_MOD_TAU, PV_SET | PV_ASK | PV_REAL, "Drain feedback relaxation time"},
    {"taud", JFET_MOD_TAUD, PV_SET | PV_ASK | PV_REAL, "Thermal relaxation time"},
    {"tnom", JFET_MOD_TNOM, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Parameter measurement temperature"},
    {"kf", JFET_MOD_KF, PV_SET | PV_ASK | PV_REAL, "Flicker Noise Coefficient"},
    {"af", JFET_MOD_AF, PV_SET | PV_ASK | PV_REAL, "Flicker Noise Exponent"},
};

// Ties a parameter id to the JFETmodel member that holds it and to its default. The defaults leave
// the optional effects out of JFETload: lambda 0 keeps the current factor at 1, ibd 0 removes
// breakdown, delta 0 the thermal reduction and vst 0 the subthreshold tail. With b = 1 and p = 2
// the channel exponents 3 - b and p are both 2, which gives a square law. vbd must stay nonzero
// even when ibd is 0, because the load divides by it.
const JFETmodelField JFETmodelFields[] = {
    {JFET_MOD_VT0, &JFETmodel::vt0, -2.0},       {JFET_MOD_BETA, &JFETmodel::beta, 1e-4},
    {JFET_MOD_LAMBDA, &JFETmodel::lambda, 0.0},  {JFET_MOD_RD, &JFETmodel::rd, 0.0},
    {JFET_MOD_RS, &JFETmodel::rs, 0.0},          {JFET_MOD_CGS, &JFETmodel::cgs, 0.0},
    {JFET_MOD_CGD, &JFETmodel::cgd, 0.0},        {JFET_MOD_PB, &JFETmodel::pb, 1.0},
    {JFET_MOD_IS, &JFETmodel::is, 1e-14},        {JFET_MOD_FC, &JFETmodel::fc, 0.5},
    {JFET_MOD_B, &JFETmodel::b, 1.0},            {JFET_MOD_P, &JFETmodel::p, 2.0},
    {JFET_MOD_XC, &JFETmodel::xc, 0.0},          {JFET_MOD_CMOD, &JFETmodel::cmod, 1.0},
    {JFET_MOD_MXI, &JFETmodel::mxi, 0.0},        {JFET_MOD_N, &JFETmodel::n, 1.0},
    {JFET_MOD_VBD, &JFETmodel::vbd, 1.0},        {JFET_MOD_IBD, &JFETmodel::ibd, 0.0},
    {JFET_MOD_XI, &JFETmodel::xi, 1000.0},       {JFET_MOD_LFGAMMA, &JFETmodel::lfgamma, 0.0},
    {JFET_MOD_DELTA, &JFETmodel::delta, 0.0},    {JFET_MOD_VST, &JFETmodel::vst, 0.0},
    {JFET_MOD_HFGAMMA, &JFETmodel::hfgamma, 0.0}, {JFET_MOD_Z, &JFETmodel::z, 2.0},
    {JFET_MOD_TAU, &JFETmodel::tau, 0.0},        {JFET_MOD_TAUD, &JFETmodel::taud, 0.0},
    {JFET_MOD_KF, &JFETmodel::kf, 0.0},          {JFET_MOD_AF, &JFETmodel::af, 1.0},
};
// A pointer to the rows carries no length, so a loop over the table needs this count; sizeof keeps
// it right when a row is added.
const int JFETmodelFieldCount = sizeof(JFETmodelFields) / sizeof(JFETmodelFields[0]);

// The order is the terminal numbering: Gate sits at index 1, matching nodes[1], which the load and
// distortion code read as the gate.
static const char *JFETnames[] = {"Drain", "Gate", "Source"};

// These counts and sizes are variables because JFETinfo stores their addresses, and static storage
// keeps those addresses valid for the whole run.
static int JFETnSize = 3;
// The division works only where the array's full definition is visible, so it belongs after the
// table in the same file.
static int JFETpTSize = sizeof(JFETparms) / sizeof(JFETparms[0]);
static int JFETmPTSize = sizeof(JFETmParms) / sizeof(JFETmParms[0]);
// The load receives generic Instance and Model pointers and casts them to the JFET types, so
// storage for them must have these full sizes.
static int JFETiSize = sizeof(JFETinstance);
static int JFETmSize = sizeof(JFETmodel);

// Slots are filled by position. A nullptr fits any pointer slot, so one too many or too few shifts
// the later entries, and the compiler notices only where the types clash. There is no separate
// slot for distortion setup, since JFETdisto does that work itself when called with DISTO_SETUP.
DeviceType JFETinfo = {
    "JFET",
    "Junction Field effect transistor",
    &JFETnSize,
    &JFETnSize,
    JFETnames,
    &JFETpTSize,
    JFETparms,
    &JFETmPTSize,
    JFETmParms,
    1,  // class flag

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    JFETparam,    // param
    JFETmParam,   // mParam
    JFETload,     // load
    JFETsetup,    // setup
    JFETunsetup,  // unsetup
    JFETsetup,    // pzSetup: the same cells serve the pole-zero load
    JFETtemp,     // temp
    JFETtrunc,    // trunc
    nullptr,      // findBranch: no branch equations
    JFETacLoad,   // acLoad
    nullptr,      // accept: nothing to do at an accepted point
    JFETdestroy,  // destroy
    nullptr,      // mDelete: code models only
    nullptr,      // delete: code models only
    JFETsetic,    // setic
    JFETask,      // ask
    JFETmAsk,     // mAsk
    JFETpzLoad,   // pzLoad
    nullptr,      // convTest: convergence follows the load's limited flag
    nullptr,      // senSetup
    nullptr,      // senSlot2
    nullptr,      // senSlot3
    nullptr,      // senSlot4
    nullptr,      // senPrint
    nullptr,      // senSlot6
    JFETdisto,    // disto
    JFETnoise,    // noise
    &JFETiSize,
    &JFETmSize,
};
