// The level-3 MOSFET's parameter tables and its DeviceType record.
#include "devices/mosfet/mos3/mos3defs.h"

const ParmRow MOS3pTable[] = {
    {"l", MOS3_L, 0x2003004, "Length"},
    {"w", MOS3_W, 0x2003004, "Width"},
    {"ad", MOS3_AD, 0x2003004, "Drain area"},
    {"as", MOS3_AS, 0x2003004, "Source area"},
    {"pd", MOS3_PD, 0x2003004, "Drain perimeter"},
    {"ps", MOS3_PS, 0x2003004, "Source perimeter"},
    {"id", MOS3_CD, 0x1004, "Drain current"},
    {"cd", MOS3_CD, 0x11004, "Drain current"},
    {"ibd", MOS3_CBD_ID, 0x2001004, "B-D junction current"},
    {"ibs", MOS3_CBS_ID, 0x2001004, "B-S junction current"},
    {"iss", MOS3_CS, 0x2001004, "Source current"},
    {"ig", MOS3_CG, 0x2001004, "Gate current"},
    {"ib", MOS3_CB, 0x2001004, "Bulk current"},
    {"vgs", 50, 0x1004, "Gate-Source voltage"},
    {"vds", 51, 0x1004, "Drain-Source voltage"},
    {"vbs", 49, 0x1004, "Bulk-Source voltage"},
    {"vbd", 48, 0x2001004, "Bulk-Drain voltage"},
    {"nrd", MOS3_NRD, 0x2003004, "Drain squares"},
    {"nrs", MOS3_NRS, 0x2003004, "Source squares"},
    {"off", MOS3_OFF, 0x2001, "Device initially off"},
    {"icvds", MOS3_IC_VDS, 0x2043004, "Initial D-S voltage"},
    {"icvgs", MOS3_IC_VGS, 0x2043004, "Initial G-S voltage"},
    {"icvbs", MOS3_IC_VBS, 0x2043004, "Initial B-S voltage"},
    {"ic", MOS3_IC, 0x220b004, "Vector of D-S, G-S, B-S voltages"},
    {"temp", MOS3_TEMP, 0x2003004, "Instance temperature"},
    {"sens_l", MOS3_L_SENS, 0x202001, "flag to request sensitivity WRT length"},
    {"sens_w", MOS3_W_SENS, 0x202001, "flag to request sensitivity WRT width"},
    {"dnode", MOS3_DNODE, 0x2001002, "Number of drain node"},
    {"gnode", MOS3_GNODE, 0x2001002, "Number of gate node"},
    {"snode", MOS3_SNODE, 0x2001002, "Number of source node"},
    {"bnode", MOS3_BNODE, 0x2001002, "Number of bulk node"},
    {"dnodeprime", MOS3_DNODEPRIME, 0x2001002, "Number of internal drain node"},
    {"snodeprime", MOS3_SNODEPRIME, 0x2001002, "Number of internal source node"},
    {"von", MOS3_VON, 0x1004, "Turn-on voltage"},
    {"vdsat", MOS3_VDSAT, 0x1004, "Saturation drain voltage"},
    {"sourcevcrit", MOS3_SOURCEVCRIT, 0x2001004, "Critical source voltage"},
    {"drainvcrit", MOS3_DRAINVCRIT, 0x2001004, "Critical drain voltage"},
    {"rs", MOS3_SOURCERESIST, 0x1004, "Source resistance"},
    {"gsource", MOS3_SOURCECONDUCT, 0x2001004, "Source conductance"},
    {"rd", MOS3_DRAINRESIST, 0x1004, "Drain resistance"},
    {"gdrain", MOS3_DRAINCONDUCT, 0x2001004, "Drain conductance"},
    {"gm", MOS3_GM, 0x1004, "Transconductance"},
    {"gds", MOS3_GDS, 0x1004, "Drain-Source conductance"},
    {"gmb", MOS3_GMBS, 0x1004, "Bulk-Source transconductance"},
    {"gmbs", MOS3_GMBS, 0x11004, "Bulk-Source transconductance"},
    {"gbd", MOS3_GBD, 0x2001004, "Bulk-Drain conductance"},
    {"gbs", MOS3_GBS, 0x2001004, "Bulk-Source conductance"},
    {"cbd", MOS3_CAPBD, 0x1004, "Bulk-Drain capacitance"},
    {"cbs", MOS3_CAPBS, 0x1004, "Bulk-Source capacitance"},
    {"cgs", 52, 0x1004, "Gate-Source capacitance"},
    {"cgd", 55, 0x1004, "Gate-Drain capacitance"},
    {"cgb", 58, 0x1004, "Gate-Bulk capacitance"},
    {"cqgs", 54, 0x2001004, "Capacitance due to gate-source charge storage"},
    {"cqgd", 57, 0x2001004, "Capacitance due to gate-drain charge storage"},
    {"cqgb", 60, 0x2001004, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", 62, 0x2001004, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", 64, 0x2001004, "Capacitance due to bulk-source charge storage"},
    {"cbd0", MOS3_CAPZEROBIASBD, 0x2001004, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", MOS3_CAPZEROBIASBDSW, 0x2001004, "Zero-Bias B-D sidewall capacitance"},
    {"cbs0", MOS3_CAPZEROBIASBS, 0x2001004, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", MOS3_CAPZEROBIASBSSW, 0x2001004, "Zero-Bias B-S sidewall capacitance"},
    {"qbs", 63, 0x2001004, "Bulk-Source charge storage"},
    {"qgs", 53, 0x2001004, "Gate-Source charge storage"},
    {"qgd", 56, 0x2001004, "Gate-Drain charge storage"},
    {"qgb", 59, 0x2001004, "Gate-Bulk charge storage"},
    {"qbd", 61, 0x2001004, "Bulk-Drain charge storage"},
    {"p", MOS3_POWER, 0x2001004, "Device power"},
    {"sens_l_dc", 76, 0x2201004, "dc sensitivity wrt length"},
    {"sens_l_real", 70, 0x2201004, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", 71, 0x2201004, "imag part of ac sensitivity wrt length"},
    {"sens_l_cplx", 74, 0x2201008, "ac sensitivity wrt length"},
    {"sens_l_mag", 72, 0x2201004, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", 73, 0x2201004, "sensitivity wrt l of ac phase"},
    {"sens_w_dc", 75, 0x2201004, "dc sensitivity wrt width"},
    {"sens_w_real", 65, 0x2201004, "real part of ac sensitivity wrt width"},
    {"sens_w_imag", 66, 0x2201004, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", 67, 0x2201004, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", 68, 0x2201004, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", 69, 0x2201008, "ac sensitivity wrt width"},
};

const ParmRow MOS3mPTable[] = {
    {"type", MOS3_MOD_TYPE, 0x1020, "N-channel or P-channel MOS"},
    {"nmos", MOS3_MOD_NMOS, 0x202001, "N type MOSfet model"},
    {"pmos", MOS3_MOD_PMOS, 0x202001, "P type MOSfet model"},
    {"vto", MOS3_MOD_VTO, 0x3004, "Threshold voltage"},
    {"vt0", MOS3_MOD_VTO, 0x203004, "Threshold voltage"},
    {"kp", MOS3_MOD_KP, 0x3004, "Transconductance parameter"},
    {"gamma", MOS3_MOD_GAMMA, 0x3004, "Bulk threshold parameter"},
    {"phi", MOS3_MOD_PHI, 0x3004, "Surface potential"},
    {"rd", MOS3_MOD_RD, 0x3004, "Drain ohmic resistance"},
    {"rs", MOS3_MOD_RS, 0x3004, "Source ohmic resistance"},
    {"cbd", MOS3_MOD_CBD, 0x43004, "B-D junction capacitance"},
    {"cbs", MOS3_MOD_CBS, 0x43004, "B-S junction capacitance"},
    {"is", MOS3_MOD_IS, 0x3004, "Bulk junction sat. current"},
    {"pb", MOS3_MOD_PB, 0x3004, "Bulk junction potential"},
    {"cgso", MOS3_MOD_CGSO, 0x43004, "Gate-source overlap capacitance"},
    {"cgdo", MOS3_MOD_CGDO, 0x43004, "Gate-drain overlap capacitance"},
    {"cgbo", MOS3_MOD_CGBO, 0x43004, "Gate-bulk overlap capacitance"},
    {"rsh", MOS3_MOD_RSH, 0x3004, "Sheet resistance"},
    {"cj", MOS3_MOD_CJ, 0x43004, "Bottom junction capacitance per area"},
    {"mj", MOS3_MOD_MJ, 0x3004, "Bottom grading coefficient"},
    {"cjsw", MOS3_MOD_CJSW, 0x43004, "Side junction capacitance per area"},
    {"mjsw", MOS3_MOD_MJSW, 0x3004, "Side grading coefficient"},
    {"js", MOS3_MOD_JS, 0x2003004, "Bulk junction saturation current density"},
    {"tox", MOS3_MOD_TOX, 0x3004, "Oxide thickness"},
    {"ld", MOS3_MOD_LD, 0x3004, "Lateral diffusion"},
    {"u0", MOS3_MOD_U0, 0x3004, "Surface mobility"},
    {"uo", MOS3_MOD_U0, 0x203004, "Surface mobility"},
    {"fc", MOS3_MOD_FC, 0x3004, "Forward bias junction fit parm."},
    {"nsub", MOS3_MOD_NSUB, 0x3004, "Substrate doping"},
    {"tpg", MOS3_MOD_TPG, 0x3002, "Gate type"},
    {"nss", MOS3_MOD_NSS, 0x3004, "Surface state density"},
    {"vmax", MOS3_MOD_VMAX, 0x3004, "Maximum carrier drift velocity"},
    {"xj", MOS3_MOD_XJ, 0x3004, "Junction depth"},
    {"nfs", MOS3_MOD_NFS, 0x3004, "Fast surface state density"},
    {"xd", MOS3_MOD_XD, 0x3004, "Depletion layer width"},
    {"alpha", MOS3_MOD_ALPHA, 0x3004, "Alpha"},
    {"eta", MOS3_MOD_ETA, 0x3004, "Vds dependence of threshold voltage"},
    {"delta", MOS3_MOD_DELTA, 0x3004, "Width effect on threshold"},
    {"input_delta", MOS3_MOD_INPUT_DELTA, 0x203004, ""},
    {"theta", MOS3_MOD_THETA, 0x3004, "Vgs dependence on mobility"},
    {"kappa", MOS3_MOD_KAPPA, 0x3004, "Kappa"},
    {"tnom", MOS3_MOD_TNOM, 0x2003004, "Parameter measurement temperature"},
    {"kf", MOS3_MOD_KF, 0x2004, "Flicker noise coefficient"},
    {"af", MOS3_MOD_AF, 0x2004, "Flicker noise exponent"},
};

static const char *MOS3names[] = {"Drain", "Gate", "Source", "Bulk"};

static int MOS3nSize = 4;
static int MOS3pTSize = sizeof(MOS3pTable) / sizeof(MOS3pTable[0]);
static int MOS3mPTSize = sizeof(MOS3mPTable) / sizeof(MOS3mPTable[0]);
static int MOS3iSize = sizeof(Mos3Instance);
static int MOS3mSize = sizeof(Mos3Model);

static_assert(sizeof(MOS3pTable) / sizeof(MOS3pTable[0]) == 79, "79 instance rows");
static_assert(sizeof(MOS3mPTable) / sizeof(MOS3mPTable[0]) == 44, "44 model rows");

DeviceType MOS3info = {
    "Mos3",
    "Level 3 MOSfet model with Meyer capacitance model",
    &MOS3nSize,
    &MOS3nSize,
    MOS3names,
    &MOS3pTSize,
    MOS3pTable,
    &MOS3mPTSize,
    MOS3mPTable,
    1,  // flag word

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    MOS3param,     // param
    MOS3mParam,    // mParam
    MOS3load,      // load
    MOS3setup,     // setup
    MOS3unsetup,   // unsetup
    MOS3setup,     // pzSetup
    MOS3temp,      // temp
    MOS3trunc,     // trunc
    nullptr,       // findBranch: no branch
    MOS3acLoad,    // acLoad
    nullptr,       // accept: nothing to do at a time point
    MOS3destroy,   // destroy
    nullptr,       // mDelete: not supported
    nullptr,       // delete: not supported
    MOS3setic,     // setic
    MOS3ask,       // ask
    MOS3mAsk,      // mAsk
    MOS3pzLoad,    // pzLoad
    MOS3convTest,  // convTest
    nullptr,       // sensitivity set-up: none
    nullptr,       // sensitivity load: none
    nullptr,       // sensitivity update: none
    nullptr,       // sensitivity AC load: none
    nullptr,       // sensitivity print: none
    nullptr,       // sensitivity trunc: none
    MOS3disto,     // disto
    MOS3noise,     // noise

    &MOS3iSize,
    &MOS3mSize,
};
