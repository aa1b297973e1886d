// The level-1 MOSFET's parameter tables and its DeviceType record.
#include "devices/mosfet/mos1/mos1defs.h"

const ParmRow MOS1pTable[] = {
    {"l", MOS1_L, 0x2003004, "Length"},
    {"w", MOS1_W, 0x2003004, "Width"},
    {"ad", MOS1_AD, 0x2003004, "Drain area"},
    {"as", MOS1_AS, 0x2003004, "Source area"},
    {"pd", MOS1_PD, 0x2003004, "Drain perimeter"},
    {"ps", MOS1_PS, 0x2003004, "Source perimeter"},
    {"nrd", MOS1_NRD, 0x2003004, "Drain squares"},
    {"nrs", MOS1_NRS, 0x2003004, "Source squares"},
    {"off", MOS1_OFF, 0x2001, "Device initially off"},
    {"icvds", MOS1_IC_VDS, 0x2003004, "Initial D-S voltage"},
    {"icvgs", MOS1_IC_VGS, 0x2003004, "Initial G-S voltage"},
    {"icvbs", MOS1_IC_VBS, 0x2003004, "Initial B-S voltage"},
    {"temp", MOS1_TEMP, 0x2003004, "Instance temperature"},
    {"ic", MOS1_IC, 0x20a004, "Vector of D-S, G-S, B-S voltages"},
    {"sens_l", MOS1_L_SENS, 0x202001, "flag to request sensitivity WRT length"},
    {"sens_w", MOS1_W_SENS, 0x202001, "flag to request sensitivity WRT width"},

    {"id", MOS1_CD, 0x1004, "Drain current"},
    {"iss", MOS1_CS, 0x1004, "Source current"},
    {"ig", MOS1_CG, 0x1004, "Gate current "},
    {"ib", MOS1_CB, 0x1004, "Bulk current "},
    {"ibd", MOS1_CBD_ID, 0x2001004, "B-D junction current"},
    {"ibs", MOS1_CBS_ID, 0x2001004, "B-S junction current"},
    {"vgs", MOS1_VGS, 0x1004, "Gate-Source voltage"},
    {"vds", MOS1_VDS, 0x1004, "Drain-Source voltage"},
    {"vbs", MOS1_VBS, 0x1004, "Bulk-Source voltage"},
    {"vbd", MOS1_VBD, 0x2001004, "Bulk-Drain voltage"},
    {"dnode", MOS1_DNODE, 0x2001002, "Number of the drain node "},
    {"gnode", MOS1_GNODE, 0x2001002, "Number of the gate node "},
    {"snode", MOS1_SNODE, 0x2001002, "Number of the source node "},
    {"bnode", MOS1_BNODE, 0x2001002, "Number of the substrate node "},
    {"dnodeprime", MOS1_DNODEPRIME, 0x2001002, "Number of internal drain node"},
    {"snodeprime", MOS1_SNODEPRIME, 0x2001002, "Number of internal source node"},
    {"von", MOS1_VON, 0x1004, "Turn-on voltage"},
    {"vdsat", MOS1_VDSAT, 0x1004, "Saturation drain voltage"},
    {"sourcevcrit", MOS1_SOURCEVCRIT, 0x2001004, "Critical source voltage"},
    {"drainvcrit", MOS1_DRAINVCRIT, 0x2001004, "Critical drain voltage"},
    {"rs", MOS1_SOURCERESIST, 0x1004, "Source resistance"},
    {"gsource", MOS1_SOURCECONDUCT, 0x2001004, "Source conductance"},
    {"rd", MOS1_DRAINRESIST, 0x1004, "Drain resistance"},
    {"gdrain", MOS1_DRAINCONDUCT, 0x2001004, "Drain conductance"},
    {"gm", MOS1_GM, 0x1004, "Transconductance"},
    {"gds", MOS1_GDS, 0x1004, "Drain-Source conductance"},
    {"gmb", MOS1_GMBS, 0x1004, "Bulk-Source transconductance"},
    {"gmbs", MOS1_GMBS, 0x201004, "Bulk-Source transconductance"},
    {"gbd", MOS1_GBD, 0x2001004, "Bulk-Drain conductance"},
    {"gbs", MOS1_GBS, 0x2001004, "Bulk-Source conductance"},
    {"cbd", MOS1_CAPBD, 0x1004, "Bulk-Drain capacitance"},
    {"cbs", MOS1_CAPBS, 0x1004, "Bulk-Source capacitance"},
    {"cgs", MOS1_CAPGS, 0x1004, "Gate-Source capacitance"},
    {"cgd", MOS1_CAPGD, 0x1004, "Gate-Drain capacitance"},
    {"cgb", MOS1_CAPGB, 0x1004, "Gate-Bulk capacitance"},
    {"cqgs", MOS1_CQGS, 0x2001004, "Capacitance due to gate-source charge storage"},
    {"cqgd", MOS1_CQGD, 0x2001004, "Capacitance due to gate-drain charge storage"},
    {"cqgb", MOS1_CQGB, 0x2001004, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", MOS1_CQBD, 0x2001004, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", MOS1_CQBS, 0x2001004, "Capacitance due to bulk-source charge storage"},
    {"cbd0", MOS1_CAPZEROBIASBD, 0x1004, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", MOS1_CAPZEROBIASBDSW, 0x1004, "Zero-Bias B-D sidewall capacitance"},
    {"cbs0", MOS1_CAPZEROBIASBS, 0x1004, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", MOS1_CAPZEROBIASBSSW, 0x1004, "Zero-Bias B-S sidewall capacitance"},
    {"qgs", MOS1_QGS, 0x2001004, "Gate-Source charge storage"},
    {"qgd", MOS1_QGD, 0x2001004, "Gate-Drain charge storage"},
    {"qgb", MOS1_QGB, 0x2001004, "Gate-Bulk charge storage"},
    {"qbd", MOS1_QBD, 0x2001004, "Bulk-Drain charge storage"},
    {"qbs", MOS1_QBS, 0x2001004, "Bulk-Source charge storage"},
    {"p", MOS1_POWER, 0x2001004, "Device power"},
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

const ParmRow MOS1mPTable[] = {
    {"type", MOS1_MOD_TYPE, 0x1020, "N-channel or P-channel MOS"},
    {"vto", MOS1_MOD_VTO, 0x3004, "Threshold voltage"},
    {"vt0", MOS1_MOD_VTO, 0x203004, "Threshold voltage"},
    {"kp", MOS1_MOD_KP, 0x3004, "Transconductance parameter"},
    {"gamma", MOS1_MOD_GAMMA, 0x3004, "Bulk threshold parameter"},
    {"phi", MOS1_MOD_PHI, 0x3004, "Surface potential"},
    {"lambda", MOS1_MOD_LAMBDA, 0x3004, "Channel length modulation"},
    {"rd", MOS1_MOD_RD, 0x3004, "Drain ohmic resistance"},
    {"rs", MOS1_MOD_RS, 0x3004, "Source ohmic resistance"},
    {"cbd", MOS1_MOD_CBD, 0x43004, "B-D junction capacitance"},
    {"cbs", MOS1_MOD_CBS, 0x43004, "B-S junction capacitance"},
    {"is", MOS1_MOD_IS, 0x3004, "Bulk junction sat. current"},
    {"pb", MOS1_MOD_PB, 0x3004, "Bulk junction potential"},
    {"cgso", MOS1_MOD_CGSO, 0x43004, "Gate-source overlap capacitance"},
    {"cgdo", MOS1_MOD_CGDO, 0x43004, "Gate-drain overlap capacitance"},
    {"cgbo", MOS1_MOD_CGBO, 0x43004, "Gate-bulk overlap capacitance"},
    {"rsh", MOS1_MOD_RSH, 0x3004, "Sheet resistance"},
    {"cj", MOS1_MOD_CJ, 0x43004, "Bottom junction cap per area"},
    {"mj", MOS1_MOD_MJ, 0x3004, "Bottom grading coefficient"},
    {"cjsw", MOS1_MOD_CJSW, 0x43004, "Side junction capacitance per area"},
    {"mjsw", MOS1_MOD_MJSW, 0x3004, "Side grading coefficient"},
    {"js", MOS1_MOD_JS, 0x3004, "Bulk junction saturation current density"},
    {"tox", MOS1_MOD_TOX, 0x3004, "Oxide thickness"},
    {"ld", MOS1_MOD_LD, 0x3004, "Lateral diffusion"},
    {"u0", MOS1_MOD_U0, 0x3004, "Surface mobility"},
    {"uo", MOS1_MOD_U0, 0x203004, "Surface mobility"},
    {"fc", MOS1_MOD_FC, 0x3004, "Forward bias jct. fit parm."},
    {"nmos", MOS1_MOD_NMOS, 0x202001, "N type MOSfet model"},
    {"pmos", MOS1_MOD_PMOS, 0x202001, "P type MOSfet model"},
    {"nsub", MOS1_MOD_NSUB, 0x3004, "Substrate doping"},
    {"tpg", MOS1_MOD_TPG, 0x3002, "Gate type"},
    {"nss", MOS1_MOD_NSS, 0x3004, "Surface state density"},
    {"tnom", MOS1_MOD_TNOM, 0x3004, "Parameter measurement temperature"},
    {"kf", MOS1_MOD_KF, 0x2004, "Flicker noise coefficient"},
    {"af", MOS1_MOD_AF, 0x2004, "Flicker noise exponent"},
};

static const char *MOS1names[] = {"Drain", "Gate", "Source", "Bulk"};

static int MOS1nSize = 4;
static int MOS1pTSize = sizeof(MOS1pTable) / sizeof(MOS1pTable[0]);
static int MOS1mPTSize = sizeof(MOS1mPTable) / sizeof(MOS1mPTable[0]);
static int MOS1iSize = sizeof(Mos1Instance);
static int MOS1mSize = sizeof(Mos1Model);

static_assert(sizeof(MOS1pTable) / sizeof(MOS1pTable[0]) == 78, "78 instance rows");
static_assert(sizeof(MOS1mPTable) / sizeof(MOS1mPTable[0]) == 35, "35 model rows");

DeviceType MOS1info = {
    "Mos1",
    "Level 1 MOSfet model with Meyer capacitance model",
    &MOS1nSize,
    &MOS1nSize,
    MOS1names,
    &MOS1pTSize,
    MOS1pTable,
    &MOS1mPTSize,
    MOS1mPTable,
    1,  // flag word

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    MOS1param,     // param
    MOS1mParam,    // mParam
    MOS1load,      // load
    MOS1setup,     // setup
    MOS1unsetup,   // unsetup
    MOS1setup,     // pzSetup
    MOS1temp,      // temp
    MOS1trunc,     // trunc
    nullptr,       // findBranch: no branch
    MOS1acLoad,    // acLoad
    nullptr,       // accept: nothing to do at a time point
    MOS1destroy,   // destroy
    nullptr,       // mDelete: not supported
    nullptr,       // delete: not supported
    MOS1setic,     // setic
    MOS1ask,       // ask
    MOS1mAsk,      // mAsk
    MOS1pzLoad,    // pzLoad
    MOS1convTest,  // convTest
    nullptr,       // sensitivity set-up: none
    nullptr,       // sensitivity load: none
    nullptr,       // sensitivity update: none
    nullptr,       // sensitivity AC load: none
    nullptr,       // sensitivity print: none
    nullptr,       // sensitivity trunc: none
    MOS1disto,     // disto
    MOS1noise,     // noise

    &MOS1iSize,
    &MOS1mSize,
};
