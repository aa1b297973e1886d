// The level-2 MOSFET's parameter tables and its DeviceType record.
#include "devices/mosfet/mos2/mos2defs.h"

const ParmRow MOS2pTable[] = {
    {"l", 2, 0x2003004, "Length"},
    {"w", 1, 0x2003004, "Width"},
    {"ad", 4, 0x2003004, "Drain area"},
    {"as", 3, 0x2003004, "Source area"},
    {"pd", 6, 0x2003004, "Drain perimeter"},
    {"ps", 5, 0x2003004, "Source perimeter"},
    {"id", 34, 0x1004, "Drain current"},
    {"cd", 34, 0x201004, ""},
    {"ibd", 36, 0x1004, "B-D junction current"},
    {"ibs", 35, 0x1004, "B-S junction current"},
    {"iss", 18, 0x1004, "Source current "},
    {"ig", 17, 0x1004, "Gate current "},
    {"ib", 16, 0x1004, "Bulk current "},
    {"vgs", 50, 0x1004, "Gate-Source voltage"},
    {"vds", 51, 0x1004, "Drain-Source voltage"},
    {"vbs", 49, 0x1004, "Bulk-Source voltage"},
    {"vbd", 48, 0x2001004, "Bulk-Drain voltage"},
    {"nrd", 8, 0x2003004, "Drain squares"},
    {"nrs", 7, 0x2003004, "Source squares"},
    {"off", 9, 0x2001, "Device initially off"},
    {"icvds", 12, 0x2043004, "Initial D-S voltage"},
    {"icvgs", 13, 0x2043004, "Initial G-S voltage"},
    {"icvbs", 11, 0x2043004, "Initial B-S voltage"},
    {"temp", 77, 0x2003004, "Instance operating temperature"},
    {"ic", 10, 0x20a004, "Vector of D-S, G-S, B-S voltages"},
    {"sens_l", 15, 0x202001, "flag to request sensitivity WRT length"},
    {"sens_w", 14, 0x202001, "flag to request sensitivity WRT width"},
    {"dnode", 22, 0x2001002, "Number of drain node"},
    {"gnode", 23, 0x2001002, "Number of gate node"},
    {"snode", 24, 0x2001002, "Number of source node"},
    {"bnode", 25, 0x2001002, "Number of bulk node"},
    {"dnodeprime", 26, 0x2001002, "Number of internal drain node"},
    {"snodeprime", 27, 0x2001002, "Number of internal source node"},
    {"von", 30, 0x1004, "Turn-on voltage"},
    {"vdsat", 31, 0x1004, "Saturation drain voltage"},
    {"sourcevcrit", 32, 0x2001004, "Critical source voltage"},
    {"drainvcrit", 33, 0x2001004, "Critical drain voltage"},
    {"rs", 78, 0x1004, "Source resistance"},
    {"gsource", 28, 0x2001004, "Source conductance"},
    {"rd", 79, 0x1004, "Drain resistance"},
    {"gdrain", 29, 0x2001004, "Drain conductance"},
    {"gm", 38, 0x1004, "Transconductance"},
    {"gds", 39, 0x1004, "Drain-Source conductance"},
    {"gmb", 37, 0x1004, "Bulk-Source transconductance"},
    {"gmbs", 37, 0x201004, ""},
    {"gbd", 40, 0x2001004, "Bulk-Drain conductance"},
    {"gbs", 41, 0x2001004, "Bulk-Source conductance"},
    {"cbd", 42, 0x1004, "Bulk-Drain capacitance"},
    {"cbs", 43, 0x1004, "Bulk-Source capacitance"},
    {"cgs", 52, 0x1004, "Gate-Source capacitance"},
    {"cgd", 55, 0x1004, "Gate-Drain capacitance"},
    {"cgb", 58, 0x1004, "Gate-Bulk capacitance"},
    {"cbd0", 44, 0x2001004, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", 45, 0x2001004, "Zero-Bias B-D sidewall capacitance"},
    {"cbs0", 46, 0x2001004, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", 47, 0x2001004, "Zero-Bias B-S sidewall capacitance"},
    {"cqgs", 54, 0x2001004, "Capacitance due to gate-source charge storage"},
    {"cqgd", 57, 0x2001004, "Capacitance due to gate-drain charge storage"},
    {"cqgb", 60, 0x2001004, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", 62, 0x2001004, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", 64, 0x2001004, "Capacitance due to bulk-source charge storage"},
    {"qgs", 53, 0x2001004, "Gate-Source charge storage"},
    {"qgd", 56, 0x2001004, "Gate-Drain charge storage"},
    {"qgb", 59, 0x2001004, "Gate-Bulk charge storage"},
    {"qbd", 61, 0x2001004, "Bulk-Drain charge storage"},
    {"qbs", 63, 0x2001004, "Bulk-Source charge storage"},
    {"p", 19, 0x2001004, "Device power "},
    {"sens_l_dc", 75, 0x2201004, "dc sensitivity wrt length"},
    {"sens_l_real", 70, 0x2201004, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", 71, 0x2201004, "imag part of ac sensitivity wrt length"},
    {"sens_l_cplx", 74, 0x2201008, "ac sensitivity wrt length"},
    {"sens_l_mag", 72, 0x2201004, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", 73, 0x2201004, "sensitivity wrt l of ac phase"},
    {"sens_w_dc", 76, 0x2201004, "dc sensitivity wrt width"},
    {"sens_w_real", 65, 0x2201004, "dc sensitivity and real part of ac sensitivity wrt width"},
    {"sens_w_imag", 66, 0x2201004, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", 67, 0x2201004, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", 68, 0x2201004, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", 69, 0x2201008, "ac sensitivity wrt width"},
};

const ParmRow MOS2mPTable[] = {
    {"type", MOS2_MOD_TYPE, 0x1020, "N-channel or P-channel MOS"},
    {"vto", MOS2_MOD_VTO, 0x3004, "Threshold voltage"},
    {"vt0", MOS2_MOD_VTO, 0x203004, "Threshold voltage"},
    {"kp", MOS2_MOD_KP, 0x3004, "Transconductance parameter"},
    {"gamma", MOS2_MOD_GAMMA, 0x3004, "Bulk threshold parameter"},
    {"phi", MOS2_MOD_PHI, 0x3004, "Surface potential"},
    {"lambda", MOS2_MOD_LAMBDA, 0x3004, "Channel length modulation"},
    {"rd", MOS2_MOD_RD, 0x3004, "Drain ohmic resistance"},
    {"rs", MOS2_MOD_RS, 0x3004, "Source ohmic resistance"},
    {"cbd", MOS2_MOD_CBD, 0x3004, "B-D junction capacitance"},
    {"cbs", MOS2_MOD_CBS, 0x3004, "B-S junction capacitance"},
    {"is", MOS2_MOD_IS, 0x3004, "Bulk junction sat. current"},
    {"pb", MOS2_MOD_PB, 0x3004, "Bulk junction potential"},
    {"cgso", MOS2_MOD_CGSO, 0x43004, "Gate-source overlap capacitance"},
    {"cgdo", MOS2_MOD_CGDO, 0x43004, "Gate-drain overlap capacitance"},
    {"cgbo", MOS2_MOD_CGBO, 0x43004, "Gate-bulk overlap capacitance"},
    {"rsh", MOS2_MOD_RSH, 0x3004, "Sheet resistance"},
    {"cj", MOS2_MOD_CJ, 0x43004, "Bottom junction capacitance per area"},
    {"mj", MOS2_MOD_MJ, 0x3004, "Bottom grading coefficient"},
    {"cjsw", MOS2_MOD_CJSW, 0x43004, "Side junction capacitance per area"},
    {"mjsw", MOS2_MOD_MJSW, 0x3004, "Side grading coefficient"},
    {"js", MOS2_MOD_JS, 0x3004, "Bulk junction saturation current density"},
    {"tox", MOS2_MOD_TOX, 0x3004, "Oxide thickness"},
    {"ld", MOS2_MOD_LD, 0x3004, "Lateral diffusion"},
    {"u0", MOS2_MOD_U0, 0x3004, "Surface mobility"},
    {"uo", MOS2_MOD_U0, 0x203004, "Surface mobility"},
    {"fc", MOS2_MOD_FC, 0x3004, "Forward bias jct. fit parm."},
    {"nmos", MOS2_MOD_NMOS, 0x202001, "N type MOSfet model"},
    {"pmos", MOS2_MOD_PMOS, 0x202001, "P type MOSfet model"},
    {"nsub", MOS2_MOD_NSUB, 0x3004, "Substrate doping"},
    {"tpg", MOS2_MOD_TPG, 0x3002, "Gate type"},
    {"nss", MOS2_MOD_NSS, 0x3004, "Surface state density"},
    {"delta", MOS2_MOD_DELTA, 0x3004, "Width effect on threshold"},
    {"uexp", MOS2_MOD_UEXP, 0x3004, "Critical field exp for mob. degradation"},
    {"ucrit", MOS2_MOD_UCRIT, 0x3004, "Critical field for mob. degradation"},
    {"vmax", MOS2_MOD_VMAX, 0x3004, "Maximum carrier drift velocity"},
    {"xj", MOS2_MOD_XJ, 0x3004, "Junction depth"},
    {"neff", MOS2_MOD_NEFF, 0x3004, "Total channel charge coeff."},
    {"nfs", MOS2_MOD_NFS, 0x3004, "Fast surface state density"},
    {"tnom", MOS2_MOD_TNOM, 0x2003004, "Parameter measurement temperature"},
    {"kf", MOS2_MOD_KF, 0x3004, "Flicker noise coefficient"},
    {"af", MOS2_MOD_AF, 0x3004, "Flicker noise exponent"},
};

static const char *MOS2names[] = {"Drain", "Gate", "Source", "Bulk"};

static int MOS2nSize = 4;
static int MOS2pTSize = sizeof(MOS2pTable) / sizeof(MOS2pTable[0]);
static int MOS2mPTSize = sizeof(MOS2mPTable) / sizeof(MOS2mPTable[0]);
static int MOS2iSize = sizeof(Mos2Instance);
static int MOS2mSize = sizeof(Mos2Model);

static_assert(sizeof(MOS2pTable) / sizeof(MOS2pTable[0]) == 79, "79 instance rows");
static_assert(sizeof(MOS2mPTable) / sizeof(MOS2mPTable[0]) == 42, "42 model rows");

DeviceType MOS2info = {
    "Mos2",
    "Level 2 MOSfet model with Meyer capacitance model",
    &MOS2nSize,
    &MOS2nSize,
    MOS2names,
    &MOS2pTSize,
    MOS2pTable,
    &MOS2mPTSize,
    MOS2mPTable,
    1,  // flag word

    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // code-model part

    MOS2param,     // param
    MOS2mParam,    // mParam
    MOS2load,      // load
    MOS2setup,     // setup
    MOS2unsetup,   // unsetup
    MOS2setup,     // pzSetup
    MOS2temp,      // temp
    MOS2trunc,     // trunc
    nullptr,       // findBranch: no branch
    MOS2acLoad,    // acLoad
    nullptr,       // accept: nothing to do at a time point
    MOS2destroy,   // destroy
    nullptr,       // mDelete: not supported
    nullptr,       // delete: not supported
    MOS2setic,     // setic
    MOS2ask,       // ask
    MOS2mAsk,      // mAsk
    MOS2pzLoad,    // pzLoad
    MOS2convTest,  // convTest
    nullptr,       // sensitivity set-up: none
    nullptr,       // sensitivity load: none
    nullptr,       // sensitivity update: none
    nullptr,       // sensitivity AC load: none
    nullptr,       // sensitivity print: none
    nullptr,       // sensitivity trunc: none
    MOS2disto,     // disto
    MOS2noise,     // noise

    &MOS2iSize,
    &MOS2mSize,
};
