// The level-6 MOSFET's parameter tables and its DeviceType record.
#include "devices/mosfet/mos6/mos6defs.h"
#include "devices/mosfet/mosframe/mosparam.h"

const ParmRow MOS6pTable[] = {
    {"l", MOS1_L, 0x2003004, "Length"},
    {"w", MOS1_W, 0x2003004, "Width"},
    {"ad", MOS1_AD, 0x2003004, "Drain area"},
    {"as", MOS1_AS, 0x2003004, "Source area"},
    {"pd", MOS1_PD, 0x2003004, "Drain perimeter"},
    {"ps", MOS1_PS, 0x2003004, "Source perimeter"},
    {"id", MOS1_CD, 0x1004, "Drain current"},
    {"cd", MOS1_CD, 0x11004, "Drain current"},
    {"iss", MOS1_CS, 0x1004, "Source current"},
    {"ig", MOS1_CG, 0x1004, "Gate current "},
    {"ib", MOS1_CB, 0x1004, "Bulk current "},
    {"ibs", MOS1_CBS_ID, 0x1004, "B-S junction current"},
    {"ibd", MOS1_CBD_ID, 0x1004, "B-D junction current"},
    {"vgs", MOS1_VGS, 0x1004, "Gate-Source voltage"},
    {"vds", MOS1_VDS, 0x1004, "Drain-Source voltage"},
    {"vbs", MOS1_VBS, 0x1004, "Bulk-Source voltage"},
    {"vbd", MOS1_VBD, 0x2001004, "Bulk-Drain voltage"},
    {"nrd", MOS1_NRD, 0x2003004, "Drain squares"},
    {"nrs", MOS1_NRS, 0x2003004, "Source squares"},
    {"off", MOS1_OFF, 0x2001, "Device initially off"},
    {"icvds", MOS1_IC_VDS, 0x2043004, "Initial D-S voltage"},
    {"icvgs", MOS1_IC_VGS, 0x2043004, "Initial G-S voltage"},
    {"icvbs", MOS1_IC_VBS, 0x2043004, "Initial B-S voltage"},
    {"temp", MOS1_TEMP, 0x2003004, "Instance temperature"},
    {"ic", MOS1_IC, 0x20a004, "Vector of D-S, G-S, B-S voltages"},
    {"sens_l", MOS1_L_SENS, 0x202001, "flag to request sensitivity WRT length"},
    {"sens_w", MOS1_W_SENS, 0x202001, "flag to request sensitivity WRT width"},
    {"dnode", MOS1_DNODE, 0x2001002, "Number of the drain node "},
    {"gnode", MOS1_GNODE, 0x2001002, "Number of the gate node "},
    {"snode", MOS1_SNODE, 0x2001002, "Number of the source node "},
    {"bnode", MOS1_BNODE, 0x2001002, "Number of the node "},
    {"dnodeprime", MOS1_DNODEPRIME, 0x2001002, "Number of int. drain node"},
    {"snodeprime", MOS1_SNODEPRIME, 0x2001002, "Number of int. source node "},
    {"rs", MOS1_SOURCERESIST, 0x1004, "Source resistance"},
    {"gsource", MOS1_SOURCECONDUCT, 0x2001004, "Source conductance"},
    {"rd", MOS1_DRAINRESIST, 0x1004, "Drain resistance"},
    {"gdrain", MOS1_DRAINCONDUCT, 0x2001004, "Drain conductance"},
    {"von", MOS1_VON, 0x1004, "Turn-on voltage"},
    {"vdsat", MOS1_VDSAT, 0x1004, "Saturation drain voltage"},
    {"sourcevcrit", MOS1_SOURCEVCRIT, 0x2001004, "Critical source voltage"},
    {"drainvcrit", MOS1_DRAINVCRIT, 0x2001004, "Critical drain voltage"},
    {"gmbs", MOS1_GMBS, 0x1004, "Bulk-Source transconductance"},
    {"gm", MOS1_GM, 0x1004, "Transconductance"},
    {"gds", MOS1_GDS, 0x1004, "Drain-Source conductance"},
    {"gbd", MOS1_GBD, 0x1004, "Bulk-Drain conductance"},
    {"gbs", MOS1_GBS, 0x1004, "Bulk-Source conductance"},
    {"cgs", MOS1_CAPGS, 0x1004, "Gate-Source capacitance"},
    {"cgd", MOS1_CAPGD, 0x1004, "Gate-Drain capacitance"},
    {"cgb", MOS1_CAPGB, 0x1004, "Gate-Bulk capacitance"},
    {"cbd", MOS1_CAPBD, 0x1004, "Bulk-Drain capacitance"},
    {"cbs", MOS1_CAPBS, 0x1004, "Bulk-Source capacitance"},
    {"cbd0", MOS1_CAPZEROBIASBD, 0x1004, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", MOS1_CAPZEROBIASBDSW, 0x1004, "Zero-Bias B-D sidewall capacitance"},
    {"cbs0", MOS1_CAPZEROBIASBS, 0x1004, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", MOS1_CAPZEROBIASBSSW, 0x1004, "Zero-Bias B-S sidewall capacitance"},
    {"cqgs", MOS1_CQGS, 0x2001004, "Capacitance due to gate-source charge storage"},
    {"cqgd", MOS1_CQGD, 0x2001004, "Capacitance due to gate-drain charge storage"},
    {"cqgb", MOS1_CQGB, 0x2001004, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", MOS1_CQBD, 0x2001004, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", MOS1_CQBS, 0x2001004, "Capacitance due to bulk-source charge storage"},
    {"qgs", MOS1_QGS, 0x2001004, "Gate-Source charge storage"},
    {"qgd", MOS1_QGD, 0x2001004, "Gate-Drain charge storage"},
    {"qgb", MOS1_QGB, 0x2001004, "Gate-Bulk charge storage"},
    {"qbd", MOS1_QBD, 0x2001004, "Bulk-Drain charge storage"},
    {"qbs", MOS1_QBS, 0x2001004, "Bulk-Source charge storage"},
    {"p", MOS1_POWER, 0x2001004, "Instaneous power"},
    {"sens_l_dc", 256, 0x2201004, "dc sensitivity wrt length"},
    {"sens_l_real", 246, 0x2201004, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", 247, 0x2201004, "imag part of ac sensitivity wrt length"},
    {"sens_l_mag", 248, 0x2201004, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", 249, 0x2201004, "sensitivity wrt l of ac phase"},
    {"sens_l_cplx", 250, 0x2201008, "ac sensitivity wrt length"},
    {"sens_w_dc", 257, 0x2201004, "dc sensitivity wrt width"},
    {"sens_w_real", 251, 0x2201004, "real part of ac sensitivity wrt width"},
    {"sens_w_imag", 252, 0x2201004, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", 253, 0x2201004, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", 254, 0x2201004, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", 255, 0x2201008, "ac sensitivity wrt width"},
};

const ParmRow MOS6mPTable[] = {
    {"type", MOS6_MOD_TYPE, 0x1020, "N-channel or P-channel MOS"},
    {"vto", MOS6_MOD_VTO, 0x3004, "Threshold voltage"},
    {"vt0", MOS6_MOD_VTO, 0x203004, "Threshold voltage"},
    {"kv", MOS6_MOD_KV, 0x3004, "Saturation voltage factor"},
    {"nv", MOS6_MOD_NV, 0x3004, "Saturation voltage coefficient"},
    {"kc", MOS6_MOD_KC, 0x3004, "Saturation current factor"},
    {"nc", MOS6_MOD_NC, 0x3004, "Saturation current coefficient"},
    {"nvth", MOS6_MOD_NVTH, 0x3004, "Threshold voltage coefficient"},
    {"ps", MOS6_MOD_PS, 0x3004, "Saturation current modification  parameter"},
    {"gamma", MOS6_MOD_GAMMA, 0x3004, "Bulk threshold parameter"},
    {"gamma1", MOS6_MOD_GAMMA1, 0x3004, "Bulk threshold parameter 1"},
    {"sigma", MOS6_MOD_SIGMA, 0x3004, "Static feedback effect parameter"},
    {"phi", MOS6_MOD_PHI, 0x3004, "Surface potential"},
    {"lambda", MOS6_MOD_LAMBDA, 0x3004, "Channel length modulation parameter"},
    {"lambda0", MOS6_MOD_LAMBDA0, 0x3004, "Channel length modulation parameter 0"},
    {"lambda1", MOS6_MOD_LAMBDA1, 0x3004, "Channel length modulation parameter 1"},
    {"rd", MOS6_MOD_RD, 0x3004, "Drain ohmic resistance"},
    {"rs", MOS6_MOD_RS, 0x3004, "Source ohmic resistance"},
    {"cbd", MOS6_MOD_CBD, 0x43004, "B-D junction capacitance"},
    {"cbs", MOS6_MOD_CBS, 0x43004, "B-S junction capacitance"},
    {"is", MOS6_MOD_IS, 0x3004, "Bulk junction saturation current"},
    {"pb", MOS6_MOD_PB, 0x3004, "Bulk junction potential"},
    {"cgso", MOS6_MOD_CGSO, 0x43004, "Gate-source overlap capacitance"},
    {"cgdo", MOS6_MOD_CGDO, 0x43004, "Gate-drain overlap capacitance"},
    {"cgbo", MOS6_MOD_CGBO, 0x43004, "Gate-bulk overlap capacitance"},
    {"rsh", MOS6_MOD_RSH, 0x3004, "Sheet resistance"},
    {"cj", MOS6_MOD_CJ, 0x43004, "Bottom junction capacitance per area"},
    {"mj", MOS6_MOD_MJ, 0x3004, "Bottom grading coefficient"},
    {"cjsw", MOS6_MOD_CJSW, 0x43004, "Side junction capacitance per area"},
    {"mjsw", MOS6_MOD_MJSW, 0x3004, "Side grading coefficient"},
    {"js", MOS6_MOD_JS, 0x3004, "Bulk junction saturation current density"},
    {"ld", MOS6_MOD_LD, 0x3004, "Lateral diffusion"},
    {"tox", MOS6_MOD_TOX, 0x3004, "Oxide thickness"},
    {"u0", MOS6_MOD_U0, 0x3004, "Surface mobility"},
    {"uo", MOS6_MOD_U0, 0x203004, "Surface mobility"},
    {"fc", MOS6_MOD_FC, 0x3004, "Forward bias jct. fit parameter"},
    {"nmos", MOS6_MOD_NMOS, 0x202001, "N type MOSfet model"},
    {"pmos", MOS6_MOD_PMOS, 0x202001, "P type MOSfet model"},
    {"tpg", MOS6_MOD_TPG, 0x3002, "Gate type"},
    {"nsub", MOS6_MOD_NSUB, 0x3004, "Substrate doping"},
    {"nss", MOS6_MOD_NSS, 0x3004, "Surface state density"},
    {"tnom", MOS6_MOD_TNOM, 0x3004, "Parameter measurement temperature"},
};

static const char *MOS6names[] = {"Drain", "Gate", "Source", "Bulk"};

static int MOS6nSize = 4;
static int MOS6pTSize = sizeof(MOS6pTable) / sizeof(MOS6pTable[0]);
static int MOS6mPTSize = sizeof(MOS6mPTable) / sizeof(MOS6mPTable[0]);
static int MOS6iSize = sizeof(Mos6Instance);
static int MOS6mSize = sizeof(Mos6Model);

static_assert(sizeof(MOS6pTable) / sizeof(MOS6pTable[0]) == 78, "78 instance rows");
static_assert(sizeof(MOS6mPTable) / sizeof(MOS6mPTable[0]) == 42, "42 model rows");

DeviceType MOS6info = {
    "Mos6",
    "Level 6 MOSfet model with Meyer capacitance model",
    &MOS6nSize,
    &MOS6nSize,
    MOS6names,
    &MOS6pTSize,
    MOS6pTable,
    &MOS6mPTSize,
    MOS6mPTable,
    1,  // flag word

    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // code-model part

    MOS6param,     // param
    MOS6mParam,    // mParam
    MOS6load,      // load
    MOS6setup,     // setup
    MOS6unsetup,   // unsetup
    nullptr,       // pzSetup: no pole-zero contribution
    MOS6temp,      // temp
    MOS6trunc,     // trunc
    nullptr,       // findBranch: no branch
    nullptr,       // acLoad: no small-signal contribution
    nullptr,       // accept: nothing to do at a time point
    MOS6destroy,   // destroy
    nullptr,       // mDelete: not supported
    nullptr,       // delete: not supported
    MOS6setic,     // setic
    MOS6ask,       // ask
    MOS6mAsk,      // mAsk
    nullptr,       // pzLoad: no pole-zero contribution
    MOS6convTest,  // convTest
    nullptr,       // sensitivity set-up: none
    nullptr,       // sensitivity load: none
    nullptr,       // sensitivity update: none
    nullptr,       // sensitivity AC load: none
    nullptr,       // sensitivity print: none
    nullptr,       // sensitivity trunc: none
    nullptr,       // disto: none
    nullptr,       // noise: none
    &MOS6iSize,
    &MOS6mSize,
};
