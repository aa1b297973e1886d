// The level-2 MOSFET's parameter tables and its DeviceType record.
#include "devices/mosfet/mos2/mos2defs.h"

// Describes the level-2 MOSFET to the simulator as data: which keywords an instance and a model
// accept or report, the terminal names, the sizes of both structures and the functions that do the
// work. Control enters through the DeviceType record at the end, which points at both tables,
// their row counts and the entry points. A row ties a keyword to a number, flags and a help text;
// rows without PV_SET can only be read back. The numbers, not the row order, identify a quantity:
// the 79 instance rows hold 77 different ones, since id and cd share 34, and gmb and gmbs share
// 37.
const ParmRow MOS2pTable[] = {
    {"l", 2, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Length"},
    {"w", 1, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Width"},
    {"ad", 4, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Drain area"},
    {"as", 3, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Source area"},
    {"pd", 6, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Drain perimeter"},
    {"ps", 5, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Source perimeter"},
    {"id", 34, PV_ASK | PV_REAL, "Drain current"},
    {"cd", 34, PV_ASK | PV_REAL | PV_REDUNDANT, ""},
    {"ibd", 36, PV_ASK | PV_REAL, "B-D junction current"},
    {"ibs", 35, PV_ASK | PV_REAL, "B-S junction current"},
    {"iss", 18, PV_ASK | PV_REAL, "Source current "},
    {"ig", 17, PV_ASK | PV_REAL, "Gate current "},
    {"ib", 16, PV_ASK | PV_REAL, "Bulk current "},
    {"vgs", 50, PV_ASK | PV_REAL, "Gate-Source voltage"},
    {"vds", 51, PV_ASK | PV_REAL, "Drain-Source voltage"},
    {"vbs", 49, PV_ASK | PV_REAL, "Bulk-Source voltage"},
    {"vbd", 48, PV_ASK | PV_REAL | PV_MANY, "Bulk-Drain voltage"},
    {"nrd", 8, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Drain squares"},
    {"nrs", 7, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Source squares"},
    {"off", 9, PV_SET | PV_FLAG, "Device initially off"},
    {"icvds", 12, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial D-S voltage"},
    {"icvgs", 13, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial G-S voltage"},
    {"icvbs", 11, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial B-S voltage"},
    {"temp", 77, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Instance operating temperature"},
    {"ic", 10, PV_SET | PV_REAL | PV_VECTOR | PV_REDUNDANT, "Vector of D-S, G-S, B-S voltages"},
    {"sens_l", 15, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT length"},
    {"sens_w", 14, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT width"},
    {"dnode", 22, PV_ASK | PV_INTEGER | PV_MANY, "Number of drain node"},
    {"gnode", 23, PV_ASK | PV_INTEGER | PV_MANY, "Number of gate node"},
    {"snode", 24, PV_ASK | PV_INTEGER | PV_MANY, "Number of source node"},
    {"bnode", 25, PV_ASK | PV_INTEGER | PV_MANY, "Number of bulk node"},
    {"dnodeprime", 26, PV_ASK | PV_INTEGER | PV_MANY, "Number of internal drain node"},
    {"snodeprime", 27, PV_ASK | PV_INTEGER | PV_MANY, "Number of internal source node"},
    {"von", 30, PV_ASK | PV_REAL, "Turn-on voltage"},
    {"vdsat", 31, PV_ASK | PV_REAL, "Saturation drain voltage"},
    {"sourcevcrit", 32, PV_ASK | PV_REAL | PV_MANY, "Critical source voltage"},
    {"drainvcrit", 33, PV_ASK | PV_REAL | PV_MANY, "Critical drain voltage"},
    {"rs", 78, PV_ASK | PV_REAL, "Source resistance"},
    {"gsource", 28, PV_ASK | PV_REAL | PV_MANY, "Source conductance"},
    {"rd", 79, PV_ASK | PV_REAL, "Drain resistance"},
    {"gdrain", 29, PV_ASK | PV_REAL | PV_MANY, "Drain conductance"},
    {"gm", 38, PV_ASK | PV_REAL, "Transconductance"},
    {"gds", 39, PV_ASK | PV_REAL, "Drain-Source conductance"},
    {"gmb", 37, PV_ASK | PV_REAL, "Bulk-Source transconductance"},
    {"gmbs", 37, PV_ASK | PV_REAL | PV_REDUNDANT, ""},
    {"gbd", 40, PV_ASK | PV_REAL | PV_MANY, "Bulk-Drain conductance"},
    {"gbs", 41, PV_ASK | PV_REAL | PV_MANY, "Bulk-Source conductance"},
    {"cbd", 42, PV_ASK | PV_REAL, "Bulk-Drain capacitance"},
    {"cbs", 43, PV_ASK | PV_REAL, "Bulk-Source capacitance"},
    {"cgs", 52, PV_ASK | PV_REAL, "Gate-Source capacitance"},
    {"cgd", 55, PV_ASK | PV_REAL, "Gate-Drain capacitance"},
    {"cgb", 58, PV_ASK | PV_REAL, "Gate-Bulk capacitance"},
    {"cbd0", 44, PV_ASK | PV_REAL | PV_MANY, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", 45, PV_ASK | PV_REAL | PV_MANY, "Zero-Bias B-D sidewall capacitance"},
    {"cbs0", 46, PV_ASK | PV_REAL | PV_MANY, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", 47, PV_ASK | PV_REAL | PV_MANY, "Zero-Bias B-S sidewall capacitance"},
    {"cqgs", 54, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to gate-source charge storage"},
    {"cqgd", 57, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to gate-drain charge storage"},
    {"cqgb", 60, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", 62, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", 64, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to bulk-source charge storage"},
    {"qgs", 53, PV_ASK | PV_REAL | PV_MANY, "Gate-Source charge storage"},
    {"qgd", 56, PV_ASK | PV_REAL | PV_MANY, "Gate-Drain charge storage"},
    {"qgb", 59, PV_ASK | PV_REAL | PV_MANY, "Gate-Bulk charge storage"},
    {"qbd", 61, PV_ASK | PV_REAL | PV_MANY, "Bulk-Drain charge storage"},
    {"qbs", 63, PV_ASK | PV_REAL | PV_MANY, "Bulk-Source charge storage"},
    {"p", 19, PV_ASK | PV_REAL | PV_MANY, "Device power "},
    {"sens_l_dc", 75, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "dc sensitivity wrt length"},
    {"sens_l_real", 70, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", 71, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "imag part of ac sensitivity wrt length"},
    {"sens_l_cplx", 74, PV_ASK | PV_COMPLEX | PV_REDUNDANT | PV_MANY, "ac sensitivity wrt length"},
    {"sens_l_mag", 72, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", 73, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity wrt l of ac phase"},
    {"sens_w_dc", 76, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "dc sensitivity wrt width"},
    {"sens_w_real", 65, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY,
     "dc sensitivity and real part of ac sensitivity wrt width"},
    {"sens_w_imag", 66, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", 67, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", 68, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", 69, PV_ASK | PV_COMPLEX | PV_REDUNDANT | PV_MANY, "ac sensitivity wrt width"},
};

// Model keywords use named constants where the instance rows above have plain numbers. Two pairs
// of spellings lead to one constant each, vto with vt0 and u0 with uo, so the 42 rows stand for 40
// quantities; the second spelling carries PV_REDUNDANT, and a new alias should follow the same
// pattern. Polarity is split by direction: nmos and pmos are flags that can be set but not asked
// for, while type can be asked for, as a string, but not set. Of the remaining rows tpg alone is
// an integer; the others are reals that can be both set and asked for.
const ParmRow MOS2mPTable[] = {
    {"type", MOS2_MOD_TYPE, PV_ASK | PV_STRING, "N-channel or P-channel MOS"},
    {"vto", MOS2_MOD_VTO, PV_SET | PV_ASK | PV_REAL, "Threshold voltage"},
    {"vt0", MOS2_MOD_VTO, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Threshold voltage"},
    {"kp", MOS2_MOD_KP, PV_SET | PV_ASK | PV_REAL, "Transconductance parameter"},
    {"gamma", MOS2_MOD_GAMMA, PV_SET | PV_ASK | PV_REAL, "Bulk threshold parameter"},
    {"phi", MOS2_MOD_PHI, PV_SET | PV_ASK | PV_REAL, "Surface potential"},
    {"lambda", MOS2_MOD_LAMBDA, PV_SET | PV_ASK | PV_REAL, "Channel length modulation"},
    {"rd", MOS2_MOD_RD, PV_SET | PV_ASK | PV_REAL, "Drain ohmic resistance"},
    {"rs", MOS2_MOD_RS, PV_SET | PV_ASK | PV_REAL, "Source ohmic resistance"},
    {"cbd", MOS2_MOD_CBD, PV_SET | PV_ASK | PV_REAL, "B-D junction capacitance"},
    {"cbs", MOS2_MOD_CBS, PV_SET | PV_ASK | PV_REAL, "B-S junction capacitance"},
    {"is", MOS2_MOD_IS, PV_SET | PV_ASK | PV_REAL, "Bulk junction sat. current"},
    {"pb", MOS2_MOD_PB, PV_SET | PV_ASK | PV_REAL, "Bulk junction potential"},
    {"cgso", MOS2_MOD_CGSO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Gate-source overlap capacitance"},
    {"cgdo", MOS2_MOD_CGDO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Gate-drain overlap capacitance"},
    {"cgbo", MOS2_MOD_CGBO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Gate-bulk overlap capacitance"},
    {"rsh", MOS2_MOD_RSH, PV_SET | PV_ASK | PV_REAL, "Sheet resistance"},
    {"cj", MOS2_MOD_CJ, PV_SET | PV_ASK | PV_REAL | PV_AC, "Bottom junction capacitance per area"},
    {"mj", MOS2_MOD_MJ, PV_SET | PV_ASK | PV_REAL, "Bottom grading coefficient"},
    {"cjsw", MOS2_MOD_CJSW, PV_SET | PV_ASK | PV_REAL | PV_AC, "Side junction capacitance per area"},
    {"mjsw", MOS2_MOD_MJSW, PV_SET | PV_ASK | PV_REAL, "Side grading coefficient"},
    {"js", MOS2_MOD_JS, PV_SET | PV_ASK | PV_REAL, "Bulk junction saturation current density"},
    {"tox", MOS2_MOD_TOX, PV_SET | PV_ASK | PV_REAL, "Oxide thickness"},
    {"ld", MOS2_MOD_LD, PV_SET | PV_ASK | PV_REAL, "Lateral diffusion"},
    {"u0", MOS2_MOD_U0, PV_SET | PV_ASK | PV_REAL, "Surface mobility"},
    {"uo", MOS2_MOD_U0, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Surface mobility"},
    {"fc", MOS2_MOD_FC, PV_SET | PV_ASK | PV_REAL, "Forward bias jct. fit parm."},
    {"nmos", MOS2_MOD_NMOS, PV_SET | PV_FLAG | PV_REDUNDANT, "N type MOSfet model"},
    {"pmos", MOS2_MOD_PMOS, PV_SET | PV_FLAG | PV_REDUNDANT, "P type MOSfet model"},
    {"nsub", MOS2_MOD_NSUB, PV_SET | PV_ASK | PV_REAL, "Substrate doping"},
    {"tpg", MOS2_MOD_TPG, PV_SET | PV_ASK | PV_INTEGER, "Gate type"},
    {"nss", MOS2_MOD_NSS, PV_SET | PV_ASK | PV_REAL, "Surface state density"},
    {"delta", MOS2_MOD_DELTA, PV_SET | PV_ASK | PV_REAL, "Width effect on threshold"},
    {"uexp", MOS2_MOD_UEXP, PV_SET | PV_ASK | PV_REAL, "Critical field exp for mob. degradation"},
    {"ucrit", MOS2_MOD_UCRIT, PV_SET | PV_ASK | PV_REAL, "Critical field for mob. degradation"},
    {"vmax", MOS2_MOD_VMAX, PV_SET | PV_ASK | PV_REAL, "Maximum carrier drift velocity"},
    {"xj", MOS2_MOD_XJ, PV_SET | PV_ASK | PV_REAL, "Junction depth"},
    {"neff", MOS2_MOD_NEFF, PV_SET | PV_ASK | PV_REAL, "Total channel charge coeff."},
    {"nfs", MOS2_MOD_NFS, PV_SET | PV_ASK | PV_REAL, "Fast surface state density"},
    {"tnom", MOS2_MOD_TNOM, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Parameter measurement temperature"},
    {"kf", MOS2_MOD_KF, PV_SET | PV_ASK | PV_REAL, "Flicker noise coefficient"},
    {"af", MOS2_MOD_AF, PV_SET | PV_ASK | PV_REAL, "Flicker noise exponent"},
};

// The order is the terminal order, drain first and bulk last, so an entry's position matters as
// much as its text. Only the four external terminals belong here; the internal drain and source
// nodes, which the instance table reports as dnodeprime and snodeprime, have no entry. The array
// carries no end marker, so its length must agree with the count below.
static const char *MOS2names[] = {"Drain", "Gate", "Source", "Bulk"};

// Written by hand, not derived from the names array, and no assertion ties the two together: a
// change to the terminal list has to be made in both places. It is a variable and not a literal
// because the record stores its address, and static storage keeps that address valid for the whole
// run.
static int MOS2nSize = 4;
// Total bytes divided by the bytes of one row gives the row count, here 79, so adding a row
// updates it without further edits. The division works only because the array itself is visible
// here; on a pointer to its first row it would give a meaningless number. The result is converted
// from size_t to the int whose address the record holds.
static int MOS2pTSize = sizeof(MOS2pTable) / sizeof(MOS2pTable[0]);
// The same division for the model table gives 42, with the two alias rows counted like any others,
// because the count has to cover each row of the array and not each distinct quantity.
static int MOS2mPTSize = sizeof(MOS2mPTable) / sizeof(MOS2mPTable[0]);
// Taking sizeof needs the complete structure, which is why a forward declaration of Mos2Instance
// would not be enough here. The value follows the structure by itself when a field is added,
// provided that everything using the structure is rebuilt with the same definition.
static int MOS2iSize = sizeof(Mos2Instance);
// Size of one model structure, in bytes as for the instance, and likewise handed to the record by
// address.
static int MOS2mSize = sizeof(Mos2Model);

// Stops the build when an instance row is added or lost by accident; an intended change must
// update the number and the message together. The division is repeated because MOS2pTSize is a
// plain variable, which a constant expression cannot read. Only the number of rows is checked: a
// wrong id or a duplicated keyword still compiles.
static_assert(sizeof(MOS2pTable) / sizeof(MOS2pTable[0]) == 79, "79 instance rows");
// The same guard for the model rows, aliases included: adding another spelling of an existing
// parameter raises the 42 as well.
static_assert(sizeof(MOS2mPTable) / sizeof(MOS2mPTable[0]) == 42, "42 model rows");

// The entries are matched to DeviceType's members by position, so a nullptr dropped or added
// shifts everything after it, and neighbours with the same function type could trade places
// without a compile error. Keep the name beside each entry in step when editing. A nullptr fills
// the place of an operation this device does not provide. MOS2setup is entered twice, so a change
// to it affects pole-zero set-up as well as the ordinary one. MOS2nSize also fills two places, and
// changing that variable changes both counts.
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
