// The level-1 MOSFET's parameter tables and its DeviceType record.
#include "devices/mosfet/mos1/mos1defs.h"

// Describes the level-1 MOSFET to the simulator as data: one table of instance parameters, one of
// model parameters, and a DeviceType record that joins them to the device's routines. Each row
// ties a keyword to an id, access flags and a description, and the same ids are what the param and
// ask routines receive. Row position carries no id: "l" comes first with id 2 and "w" second with
// id 1. The first sixteen rows can be set; the other 62 can only be asked. The sensitivity rows at
// the end use plain numbers, since the header has no enumerators for 247 to 254.
const ParmRow MOS1pTable[] = {
    {"l", MOS1_L, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Length"},
    {"w", MOS1_W, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Width"},
    {"ad", MOS1_AD, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Drain area"},
    {"as", MOS1_AS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Source area"},
    {"pd", MOS1_PD, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Drain perimeter"},
    {"ps", MOS1_PS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Source perimeter"},
    {"nrd", MOS1_NRD, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Drain squares"},
    {"nrs", MOS1_NRS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Source squares"},
    {"off", MOS1_OFF, PV_SET | PV_FLAG, "Device initially off"},
    {"icvds", MOS1_IC_VDS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Initial D-S voltage"},
    {"icvgs", MOS1_IC_VGS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Initial G-S voltage"},
    {"icvbs", MOS1_IC_VBS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Initial B-S voltage"},
    {"temp", MOS1_TEMP, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Instance temperature"},
    {"ic", MOS1_IC, PV_SET | PV_REAL | PV_VECTOR | PV_REDUNDANT, "Vector of D-S, G-S, B-S voltages"},
    {"sens_l", MOS1_L_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT length"},
    {"sens_w", MOS1_W_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT width"},

    {"id", MOS1_CD, PV_ASK | PV_REAL, "Drain current"},
    {"iss", MOS1_CS, PV_ASK | PV_REAL, "Source current"},
    {"ig", MOS1_CG, PV_ASK | PV_REAL, "Gate current "},
    {"ib", MOS1_CB, PV_ASK | PV_REAL, "Bulk current "},
    {"ibd", MOS1_CBD_ID, PV_ASK | PV_REAL | PV_MANY, "B-D junction current"},
    {"ibs", MOS1_CBS_ID, PV_ASK | PV_REAL | PV_MANY, "B-S junction current"},
    {"vgs", MOS1_VGS, PV_ASK | PV_REAL, "Gate-Source voltage"},
    {"vds", MOS1_VDS, PV_ASK | PV_REAL, "Drain-Source voltage"},
    {"vbs", MOS1_VBS, PV_ASK | PV_REAL, "Bulk-Source voltage"},
    {"vbd", MOS1_VBD, PV_ASK | PV_REAL | PV_MANY, "Bulk-Drain voltage"},
    {"dnode", MOS1_DNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of the drain node "},
    {"gnode", MOS1_GNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of the gate node "},
    {"snode", MOS1_SNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of the source node "},
    {"bnode", MOS1_BNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of the substrate node "},
    {"dnodeprime", MOS1_DNODEPRIME, PV_ASK | PV_INTEGER | PV_MANY, "Number of internal drain node"},
    {"snodeprime", MOS1_SNODEPRIME, PV_ASK | PV_INTEGER | PV_MANY, "Number of internal source node"},
    {"von", MOS1_VON, PV_ASK | PV_REAL, "Turn-on voltage"},
    {"vdsat", MOS1_VDSAT, PV_ASK | PV_REAL, "Saturation drain voltage"},
    {"sourcevcrit", MOS1_SOURCEVCRIT, PV_ASK | PV_REAL | PV_MANY, "Critical source voltage"},
    {"drainvcrit", MOS1_DRAINVCRIT, PV_ASK | PV_REAL | PV_MANY, "Critical drain voltage"},
    {"rs", MOS1_SOURCERESIST, PV_ASK | PV_REAL, "Source resistance"},
    {"gsource", MOS1_SOURCECONDUCT, PV_ASK | PV_REAL | PV_MANY, "Source conductance"},
    {"rd", MOS1_DRAINRESIST, PV_ASK | PV_REAL, "Drain resistance"},
    {"gdrain", MOS1_DRAINCONDUCT, PV_ASK | PV_REAL | PV_MANY, "Drain conductance"},
    {"gm", MOS1_GM, PV_ASK | PV_REAL, "Transconductance"},
    {"gds", MOS1_GDS, PV_ASK | PV_REAL, "Drain-Source conductance"},
    {"gmb", MOS1_GMBS, PV_ASK | PV_REAL, "Bulk-Source transconductance"},
    {"gmbs", MOS1_GMBS, PV_ASK | PV_REAL | PV_REDUNDANT, "Bulk-Source transconductance"},
    {"gbd", MOS1_GBD, PV_ASK | PV_REAL | PV_MANY, "Bulk-Drain conductance"},
    {"gbs", MOS1_GBS, PV_ASK | PV_REAL | PV_MANY, "Bulk-Source conductance"},
    {"cbd", MOS1_CAPBD, PV_ASK | PV_REAL, "Bulk-Drain capacitance"},
    {"cbs", MOS1_CAPBS, PV_ASK | PV_REAL, "Bulk-Source capacitance"},
    {"cgs", MOS1_CAPGS, PV_ASK | PV_REAL, "Gate-Source capacitance"},
    {"cgd", MOS1_CAPGD, PV_ASK | PV_REAL, "Gate-Drain capacitance"},
    {"cgb", MOS1_CAPGB, PV_ASK | PV_REAL, "Gate-Bulk capacitance"},
    {"cqgs", MOS1_CQGS, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to gate-source charge storage"},
    {"cqgd", MOS1_CQGD, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to gate-drain charge storage"},
    {"cqgb", MOS1_CQGB, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", MOS1_CQBD, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", MOS1_CQBS, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to bulk-source charge storage"},
    {"cbd0", MOS1_CAPZEROBIASBD, PV_ASK | PV_REAL, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", MOS1_CAPZEROBIASBDSW, PV_ASK | PV_REAL, "Zero-Bias B-D sidewall capacitance"},
    {"cbs0", MOS1_CAPZEROBIASBS, PV_ASK | PV_REAL, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", MOS1_CAPZEROBIASBSSW, PV_ASK | PV_REAL, "Zero-Bias B-S sidewall capacitance"},
    {"qgs", MOS1_QGS, PV_ASK | PV_REAL | PV_MANY, "Gate-Source charge storage"},
    {"qgd", MOS1_QGD, PV_ASK | PV_REAL | PV_MANY, "Gate-Drain charge storage"},
    {"qgb", MOS1_QGB, PV_ASK | PV_REAL | PV_MANY, "Gate-Bulk charge storage"},
    {"qbd", MOS1_QBD, PV_ASK | PV_REAL | PV_MANY, "Bulk-Drain charge storage"},
    {"qbs", MOS1_QBS, PV_ASK | PV_REAL | PV_MANY, "Bulk-Source charge storage"},
    {"p", MOS1_POWER, PV_ASK | PV_REAL | PV_MANY, "Device power"},
    {"sens_l_dc", 256, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "dc sensitivity wrt length"},
    {"sens_l_real", 246, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", 247, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "imag part of ac sensitivity wrt length"},
    {"sens_l_mag", 248, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", 249, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity wrt l of ac phase"},
    {"sens_l_cplx", 250, PV_ASK | PV_COMPLEX | PV_REDUNDANT | PV_MANY, "ac sensitivity wrt length"},
    {"sens_w_dc", 257, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "dc sensitivity wrt width"},
    {"sens_w_real", 251, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "real part of ac sensitivity wrt width"},
    {"sens_w_imag", 252, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", 253, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", 254, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", 255, PV_ASK | PV_COMPLEX | PV_REDUNDANT | PV_MANY, "ac sensitivity wrt width"},
};

// Model keywords use ids from 101 up, apart from the instance ids, so a name may appear in both
// tables: "rs" is 107 here and 258 for an instance. Aliases share an id and the second spelling is
// marked redundant, as with vto and vt0, or u0 and uo. Polarity is set through the nmos and pmos
// flags but read back as the string "type", which cannot be set. The kf and af rows can be set but
// carry no ask flag. PV_AC marks the capacitance values, not the grading coefficients or the
// junction potential.
const ParmRow MOS1mPTable[] = {
    {"type", MOS1_MOD_TYPE, PV_ASK | PV_STRING, "N-channel or P-channel MOS"},
    {"vto", MOS1_MOD_VTO, PV_SET | PV_ASK | PV_REAL, "Threshold voltage"},
    {"vt0", MOS1_MOD_VTO, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Threshold voltage"},
    {"kp", MOS1_MOD_KP, PV_SET | PV_ASK | PV_REAL, "Transconductance parameter"},
    {"gamma", MOS1_MOD_GAMMA, PV_SET | PV_ASK | PV_REAL, "Bulk threshold parameter"},
    {"phi", MOS1_MOD_PHI, PV_SET | PV_ASK | PV_REAL, "Surface potential"},
    {"lambda", MOS1_MOD_LAMBDA, PV_SET | PV_ASK | PV_REAL, "Channel length modulation"},
    {"rd", MOS1_MOD_RD, PV_SET | PV_ASK | PV_REAL, "Drain ohmic resistance"},
    {"rs", MOS1_MOD_RS, PV_SET | PV_ASK | PV_REAL, "Source ohmic resistance"},
    {"cbd", MOS1_MOD_CBD, PV_SET | PV_ASK | PV_REAL | PV_AC, "B-D junction capacitance"},
    {"cbs", MOS1_MOD_CBS, PV_SET | PV_ASK | PV_REAL | PV_AC, "B-S junction capacitance"},
    {"is", MOS1_MOD_IS, PV_SET | PV_ASK | PV_REAL, "Bulk junction sat. current"},
    {"pb", MOS1_MOD_PB, PV_SET | PV_ASK | PV_REAL, "Bulk junction potential"},
    {"cgso", MOS1_MOD_CGSO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Gate-source overlap capacitance"},
    {"cgdo", MOS1_MOD_CGDO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Gate-drain overlap capacitance"},
    {"cgbo", MOS1_MOD_CGBO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Gate-bulk overlap capacitance"},
    {"rsh", MOS1_MOD_RSH, PV_SET | PV_ASK | PV_REAL, "Sheet resistance"},
    {"cj", MOS1_MOD_CJ, PV_SET | PV_ASK | PV_REAL | PV_AC, "Bottom junction cap per area"},
    {"mj", MOS1_MOD_MJ, PV_SET | PV_ASK | PV_REAL, "Bottom grading coefficient"},
    {"cjsw", MOS1_MOD_CJSW, PV_SET | PV_ASK | PV_REAL | PV_AC, "Side junction capacitance per area"},
    {"mjsw", MOS1_MOD_MJSW, PV_SET | PV_ASK | PV_REAL, "Side grading coefficient"},
    {"js", MOS1_MOD_JS, PV_SET | PV_ASK | PV_REAL, "Bulk junction saturation current density"},
    {"tox", MOS1_MOD_TOX, PV_SET | PV_ASK | PV_REAL, "Oxide thickness"},
    {"ld", MOS1_MOD_LD, PV_SET | PV_ASK | PV_REAL, "Lateral diffusion"},
    {"u0", MOS1_MOD_U0, PV_SET | PV_ASK | PV_REAL, "Surface mobility"},
    {"uo", MOS1_MOD_U0, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Surface mobility"},
    {"fc", MOS1_MOD_FC, PV_SET | PV_ASK | PV_REAL, "Forward bias jct. fit parm."},
    {"nmos", MOS1_MOD_NMOS, PV_SET | PV_FLAG | PV_REDUNDANT, "N type MOSfet model"},
    {"pmos", MOS1_MOD_PMOS, PV_SET | PV_FLAG | PV_REDUNDANT, "P type MOSfet model"},
    {"nsub", MOS1_MOD_NSUB, PV_SET | PV_ASK | PV_REAL, "Substrate doping"},
    {"tpg", MOS1_MOD_TPG, PV_SET | PV_ASK | PV_INTEGER, "Gate type"},
    {"nss", MOS1_MOD_NSS, PV_SET | PV_ASK | PV_REAL, "Surface state density"},
    {"tnom", MOS1_MOD_TNOM, PV_SET | PV_ASK | PV_REAL, "Parameter measurement temperature"},
    {"kf", MOS1_MOD_KF, PV_SET | PV_REAL, "Flicker noise coefficient"},
    {"af", MOS1_MOD_AF, PV_SET | PV_REAL, "Flicker noise exponent"},
};

// Terminal names in connection order, the same order as the node ids MOS1_DNODE to MOS1_BNODE (203
// to 206). The array must keep as many entries as MOS1nSize says, because the record passes only a
// pointer and the separate count.
static const char *MOS1names[] = {"Drain", "Gate", "Source", "Bulk"};

// The record stores addresses of counts and sizes, not their values, so these need static storage
// that lasts as long as MOS1info. This one fills two slots there, and a change to it shows in
// both.
static int MOS1nSize = 4;
// The row count is taken from the array, so it follows when rows are added or removed. It has to
// be computed in this file, after the definition: the header declares the table without a bound,
// and sizeof cannot be applied to that.
static int MOS1pTSize = sizeof(MOS1pTable) / sizeof(MOS1pTable[0]);
static int MOS1mPTSize = sizeof(MOS1mPTable) / sizeof(MOS1mPTable[0]);
// Mos1Instance is an alias of the shared MosInstance, so this size grows with the common frame
// record, including the distortion coefficients kept in it.
static int MOS1iSize = sizeof(Mos1Instance);
// Full size of the level-1 model, not just of its generic Model head. The routines cast a Model
// pointer to Mos1Model, which works only if the whole record was allocated and head stays its
// first member.
static int MOS1mSize = sizeof(Mos1Model);

// Stops the build when a row is lost or added without notice. An intended change must update the
// number and the message together; the count in the record adjusts by itself.
static_assert(sizeof(MOS1pTable) / sizeof(MOS1pTable[0]) == 78, "78 instance rows");
// The 35 rows include the redundant spellings, so this is larger than the 33 distinct model ids.
static_assert(sizeof(MOS1mPTable) / sizeof(MOS1mPTable[0]) == 35, "35 model rows");

// The initialisers are positional, so every entry must stay in the order in which DeviceType
// declares its members. An unused slot needs its explicit nullptr: dropping one would move all
// later entries up by a place. MOS1setup appears twice because pole-zero analysis prepares the
// matrix with the same routine as the other analyses, while its load has its own function taking a
// complex frequency. The tables are passed with their row counts, as neither ends in a terminating
// row.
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
