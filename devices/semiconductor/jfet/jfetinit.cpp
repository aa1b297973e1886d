// The JFET's parameter tables, its settable model fields with their defaults, and its DeviceType record.
#include "devices/semiconductor/jfet/jfetdefs.h"

const ParmRow JFETparms[] = {
    {"off", JFET_OFF, 0x2003001, "Device initially off"},
    {"ic", JFET_IC, 0x204b004, "Initial VDS,VGS vector"},
    {"area", JFET_AREA, 0x2003004, "Area factor"},
    {"ic-vds", JFET_IC_VDS, 0x2043004, "Initial D-S voltage"},
    {"ic-vgs", JFET_IC_VGS, 0x2043004, "Initial G-S voltage"},
    {"temp", JFET_TEMP, 0x2003004, "Instance temperature"},
    {"drain-node", JFET_DRAINNODE, 0x2001002, "Number of drain node"},
    {"gate-node", JFET_GATENODE, 0x2001002, "Number of gate node"},
    {"source-node", JFET_SOURCENODE, 0x2001002, "Number of source node"},
    {"drain-prime-node", JFET_DRAINPRIMENODE, 0x2001002, "Internal drain node"},
    {"source-prime-node", JFET_SOURCEPRIMENODE, 0x2001002, "Internal source node"},
    {"vgs", 306, 0x1004, "Voltage G-S"},
    {"vgd", 307, 0x1004, "Voltage G-D"},
    {"ig", 308, 0x1004, "Current at gate node"},
    {"id", 309, 0x1004, "Current at drain node"},
    {"iss", JFET_QUEST_IS, 0x1004, "Source current"},
    {"igd", 310, 0x1004, "Current G-D"},
    {"gm", 311, 0x1004, "Transconductance"},
    {"gds", 312, 0x1004, "Conductance D-S"},
    {"ggs", 313, 0x1004, "Conductance G-S"},
    {"ggd", 314, 0x1004, "Conductance G-D"},
    {"qgs", 315, 0x2001004, "Charge storage G-S junction"},
    {"qgd", 317, 0x2001004, "Charge storage G-D junction"},
    {"cqgs", 316, 0x2001004, "Capacitance due to charge storage G-S junction"},
    {"cqgd", 318, 0x2001004, "Capacitance due to charge storage G-D junction"},
    {"vdf", JFET_QUEST_VDF, 0x2001004, "Quiescent drain feedback potential"},
    {"p", JFET_QUEST_POWER, 0x2001004, "Device power"},
};

const ParmRow JFETmParms[] = {
    {"type", JFET_MOD_TYPE, 0x1020, "N-type or P-type JFET model"},
    {"njf", JFET_MOD_NJF, 0x3001, "N type JFET model"},
    {"pjf", JFET_MOD_PJF, 0x3001, "P type JFET model"},
    {"vt0", JFET_MOD_VT0, 0x3004, "Threshold voltage"},
    {"vto", JFET_MOD_VT0, 0x203004, "Threshold voltage"},
    {"beta", JFET_MOD_BETA, 0x3004, "Transconductance parameter"},
    {"lambda", JFET_MOD_LAMBDA, 0x3004, "Channel length modulation param."},
    {"rd", JFET_MOD_RD, 0x3004, "Drain ohmic resistance"},
    {"gd", JFET_MOD_GD, 0x2001004, "Drain conductance"},
    {"rs", JFET_MOD_RS, 0x3004, "Source ohmic resistance"},
    {"gs", JFET_MOD_GS, 0x2001004, "Source conductance"},
    {"cgs", JFET_MOD_CGS, 0x43004, "G-S junction capacitance"},
    {"cgd", JFET_MOD_CGD, 0x43004, "G-D junction capacitance"},
    {"pb", JFET_MOD_PB, 0x3004, "Gate junction potential"},
    {"is", JFET_MOD_IS, 0x3004, "Gate junction saturation current"},
    {"fc", JFET_MOD_FC, 0x3004, "Forward bias junction fit parm."},
    {"b", JFET_MOD_B, 0x3004, "Doping tail parameter"},
    {"p", JFET_MOD_P, 0x3004, "Power law (triode region)"},
    {"xc", JFET_MOD_XC, 0x3004, "Amount of cap. reduced at pinch-off"},
    {"cmod", JFET_MOD_CMOD, 0x3004, "Select capacitance model to use"},
    {"mxi", JFET_MOD_MXI, 0x3004, "Saturation potential modulation parameter"},
    {"n", JFET_MOD_N, 0x3004, "Gate junction ideality factor"},
    {"vbd", JFET_MOD_VBD, 0x3004, "Breakdown potential of diode jnc"},
    {"ibd", JFET_MOD_IBD, 0x3004, "Breakdown current of diode jnc"},
    {"xi", JFET_MOD_XI, 0x3004, "Velocity saturation index"},
    {"lfgamma", JFET_MOD_LFGAMMA, 0x3004, "Drain feedback parameter"},
    {"delta", JFET_MOD_DELTA, 0x3004, "Coef of thermal current reduction"},
    {"vst", JFET_MOD_VST, 0x3004, "Critical potential subthreshold conductn"},
    {"hfgamma", JFET_MOD_HFGAMMA, 0x3004, "High freq drain feedback parm"},
    {"z", JFET_MOD_Z, 0x3004, "Exponent of vel sat formula"},
    {"tau", JFET_MOD_TAU, 0x3004, "Drain feedback relaxation time"},
    {"taud", JFET_MOD_TAUD, 0x3004, "Thermal relaxation time"},
    {"tnom", JFET_MOD_TNOM, 0x2003004, "Parameter measurement temperature"},
    {"kf", JFET_MOD_KF, 0x3004, "Flicker Noise Coefficient"},
    {"af", JFET_MOD_AF, 0x3004, "Flicker Noise Exponent"},
};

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
const int JFETmodelFieldCount = sizeof(JFETmodelFields) / sizeof(JFETmodelFields[0]);

static const char *JFETnames[] = {"Drain", "Gate", "Source"};

static int JFETnSize = 3;
static int JFETpTSize = sizeof(JFETparms) / sizeof(JFETparms[0]);
static int JFETmPTSize = sizeof(JFETmParms) / sizeof(JFETmParms[0]);
static int JFETiSize = sizeof(JFETinstance);
static int JFETmSize = sizeof(JFETmodel);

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
