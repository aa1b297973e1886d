// The level-3 MOSFET's parameter tables and its DeviceType record.
#include "devices/mosfet/mos3/mos3defs.h"

// Describes the level-3 MOSFET to the simulator as data: parameter tables, terminal names, record
// sizes and a table of function pointers, gathered in one DeviceType record. A table row gives a
// parameter's name, the numeric id the set and ask functions switch on, flags for direction and
// value type, and a description. Two names may share an id, as "id" and "cd" do, and then reach
// the same value. The bare numbers 48 to 76 are ids too, each used once, so a new row must not
// reuse one. Row counts and struct sizes are computed by the compiler, and the record holds
// pointers to them.
const ParmRow MOS3pTable[] = {
    {"l", MOS3_L, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Length"},
    {"w", MOS3_W, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Width"},
    {"ad", MOS3_AD, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Drain area"},
    {"as", MOS3_AS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Source area"},
    {"pd", MOS3_PD, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Drain perimeter"},
    {"ps", MOS3_PS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Source perimeter"},
    {"id", MOS3_CD, PV_ASK | PV_REAL, "Drain current"},
    {"cd", MOS3_CD, PV_ASK | PV_REAL | PV_UNINTERESTING, "Drain current"},
    {"ibd", MOS3_CBD_ID, PV_ASK | PV_REAL | PV_MANY, "B-D junction current"},
    {"ibs", MOS3_CBS_ID, PV_ASK | PV_REAL | PV_MANY, "B-S junction current"},
    {"iss", MOS3_CS, PV_ASK | PV_REAL | PV_MANY, "Source current"},
    {"ig", MOS3_CG, PV_ASK | PV_REAL | PV_MANY, "Gate current"},
    {"ib", MOS3_CB, PV_ASK | PV_REAL | PV_MANY, "Bulk current"},
    {"vgs", 50, PV_ASK | PV_REAL, "Gate-Source voltage"},
    {"vds", 51, PV_ASK | PV_REAL, "Drain-Source voltage"},
    {"vbs", 49, PV_ASK | PV_REAL, "Bulk-Source voltage"},
    {"vbd", 48, PV_ASK | PV_REAL | PV_MANY, "Bulk-Drain voltage"},
    {"nrd", MOS3_NRD, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Drain squares"},
    {"nrs", MOS3_NRS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Source squares"},
    {"off", MOS3_OFF, PV_SET | PV_FLAG, "Device initially off"},
    {"icvds", MOS3_IC_VDS, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial D-S voltage"},
    {"icvgs", MOS3_IC_VGS, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial G-S voltage"},
    {"icvbs", MOS3_IC_VBS, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial B-S voltage"},
    {"ic", MOS3_IC, PV_SET | PV_ASK | PV_REAL | PV_VECTOR | PV_REDUNDANT | PV_MANY, "Vector of D-S, G-S, B-S voltages"},
    {"temp", MOS3_TEMP, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Instance temperature"},
    {"sens_l", MOS3_L_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT length"},
    {"sens_w", MOS3_W_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT width"},
    {"dnode", MOS3_DNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of drain node"},
    {"gnode", MOS3_GNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of gate node"},
    {"snode", MOS3_SNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of source node"},
    {"bnode", MOS3_BNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of bulk node"},
    {"dnodeprime", MOS3_DNODEPRIME, PV_ASK | PV_INTEGER | PV_MANY, "Number of internal drain node"},
    {"snodeprime", MOS3_SNODEPRIME, PV_ASK | PV_INTEGER | PV_MANY, "Number of internal source node"},
    {"von", MOS3_VON, PV_ASK | PV_REAL, "Turn-on voltage"},
    {"vdsat", MOS3_VDSAT, PV_ASK | PV_REAL, "Saturation drain voltage"},
    {"sourcevcrit", MOS3_SOURCEVCRIT, PV_ASK | PV_REAL | PV_MANY, "Critical source voltage"},
    {"drainvcrit", MOS3_DRAINVCRIT, PV_ASK | PV_REAL | PV_MANY, "Critical drain voltage"},
    {"rs", MOS3_SOURCERESIST, PV_ASK | PV_REAL, "Source resistance"},
    {"gsource", MOS3_SOURCECONDUCT, PV_ASK | PV_REAL | PV_MANY, "Source conductance"},
    {"rd", MOS3_DRAINRESIST, PV_ASK | PV_REAL, "Drain resistance"},
    {"gdrain", MOS3_DRAINCONDUCT, PV_ASK | PV_REAL | PV_MANY, "Drain conductance"},
    {"gm", MOS3_GM, PV_ASK | PV_REAL, "Transconductance"},
    {"gds", MOS3_GDS, PV_ASK | PV_REAL, "Drain-Source conductance"},
    {"gmb", MOS3_GMBS, PV_ASK | PV_REAL, "Bulk-Source transconductance"},
    {"gmbs", MOS3_GMBS, PV_ASK | PV_REAL | PV_UNINTERESTING, "Bulk-Source transconductance"},
    {"gbd", MOS3_GBD, PV_ASK | PV_REAL | PV_MANY, "Bulk-Drain conductance"},
    {"gbs", MOS3_GBS, PV_ASK | PV_REAL | PV_MANY, "Bulk-Source conductance"},
    {"cbd", MOS3_CAPBD, PV_ASK | PV_REAL, "Bulk-Drain capacitance"},
    {"cbs", MOS3_CAPBS, PV_ASK | PV_REAL, "Bulk-Source capacitance"},
    {"cgs", 52, PV_ASK | PV_REAL, "Gate-Source capacitance"},
    {"cgd", 55, PV_ASK | PV_REAL, "Gate-Drain capacitance"},
    {"cgb", 58, PV_ASK | PV_REAL, "Gate-Bulk capacitance"},
    {"cqgs", 54, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to gate-source charge storage"},
    {"cqgd", 57, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to gate-drain charge storage"},
    {"cqgb", 60, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", 62, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", 64, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to bulk-source charge storage"},
    {"cbd0", MOS3_CAPZEROBIASBD, PV_ASK | PV_REAL | PV_MANY, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", MOS3_CAPZEROBIASBDSW, PV_ASK | PV_REAL | PV_MANY, "Zero-Bias B-D sidewall capacitance"},
    {"cbs0", MOS3_CAPZEROBIASBS, PV_ASK | PV_REAL | PV_MANY, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", MOS3_CAPZEROBIASBSSW, PV_ASK | PV_REAL | PV_MANY, "Zero-Bias B-S sidewall capacitance"},
    {"qbs", 63, PV_ASK | PV_REAL | PV_MANY, "Bulk-Source charge storage"},
    {"qgs", 53, PV_ASK | PV_REAL | PV_MANY, "Gate-Source charge storage"},
    {"qgd", 56, PV_ASK | PV_REAL | PV_MANY, "Gate-Drain charge storage"},
    {"qgb", 59, PV_ASK | PV_REAL | PV_MANY, "Gate-Bulk charge storage"},
    {"qbd", 61, PV_ASK | PV_REAL | PV_MANY, "Bulk-Drain charge storage"},
    {"p", MOS3_POWER, PV_ASK | PV_REAL | PV_MANY, "Device power"},
    {"sens_l_dc", 76, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "dc sensitivity wrt length"},
    {"sens_l_real", 70, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", 71, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "imag part of ac sensitivity wrt length"},
    {"sens_l_cplx", 74, PV_ASK | PV_COMPLEX | PV_REDUNDANT | PV_MANY, "ac sensitivity wrt length"},
    {"sens_l_mag", 72, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", 73, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity wrt l of ac phase"},
    {"sens_w_dc", 75, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "dc sensitivity wrt width"},
    {"sens_w_real", 65, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "real part of ac sensitivity wrt width"},
    {"sens_w_imag", 66, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", 67, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", 68, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", 69, PV_ASK | PV_COMPLEX | PV_REDUNDANT | PV_MANY, "ac sensitivity wrt width"},
};

// Model-card rows, whose ids are handled by MOS3mParam and MOS3mAsk. A new real parameter needs a
// row here and a case in model_field; without the case both functions answer E_BADPARM. The value
// type in the flags must match the ParmValue member the code uses: tpg travels as an integer, type
// as a string, and the plain numbers as reals. Spelling variants share an id, with the later one
// marked redundant: vto and vt0 write one field, and so do u0 and uo. The kf and af rows lack
// PV_ASK because MOS3mAsk refuses both.
const ParmRow MOS3mPTable[] = {
    {"type", MOS3_MOD_TYPE, PV_ASK | PV_STRING, "N-channel or P-channel MOS"},
    {"nmos", MOS3_MOD_NMOS, PV_SET | PV_FLAG | PV_REDUNDANT, "N type MOSfet model"},
    {"pmos", MOS3_MOD_PMOS, PV_SET | PV_FLAG | PV_REDUNDANT, "P type MOSfet model"},
    {"vto", MOS3_MOD_VTO, PV_SET | PV_ASK | PV_REAL, "Threshold voltage"},
    {"vt0", MOS3_MOD_VTO, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Threshold voltage"},
    {"kp", MOS3_MOD_KP, PV_SET | PV_ASK | PV_REAL, "Transconductance parameter"},
    {"gamma", MOS3_MOD_GAMMA, PV_SET | PV_ASK | PV_REAL, "Bulk threshold parameter"},
    {"phi", MOS3_MOD_PHI, PV_SET | PV_ASK | PV_REAL, "Surface potential"},
    {"rd", MOS3_MOD_RD, PV_SET | PV_ASK | PV_REAL, "Drain ohmic resistance"},
    {"rs", MOS3_MOD_RS, PV_SET | PV_ASK | PV_REAL, "Source ohmic resistance"},
    {"cbd", MOS3_MOD_CBD, PV_SET | PV_ASK | PV_REAL | PV_AC, "B-D junction capacitance"},
    {"cbs", MOS3_MOD_CBS, PV_SET | PV_ASK | PV_REAL | PV_AC, "B-S junction capacitance"},
    {"is", MOS3_MOD_IS, PV_SET | PV_ASK | PV_REAL, "Bulk junction sat. current"},
    {"pb", MOS3_MOD_PB, PV_SET | PV_ASK | PV_REAL, "Bulk junction potential"},
    {"cgso", MOS3_MOD_CGSO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Gate-source overlap capacitance"},
    {"cgdo", MOS3_MOD_CGDO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Gate-drain overlap capacitance"},
    {"cgbo", MOS3_MOD_CGBO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Gate-bulk overlap capacitance"},
    {"rsh", MOS3_MOD_RSH, PV_SET | PV_ASK | PV_REAL, "Sheet resistance"},
    {"cj", MOS3_MOD_CJ, PV_SET | PV_ASK | PV_REAL | PV_AC, "Bottom junction capacitance per area"},
    {"mj", MOS3_MOD_MJ, PV_SET | PV_ASK | PV_REAL, "Bottom grading coefficient"},
    {"cjsw", MOS3_MOD_CJSW, PV_SET | PV_ASK | PV_REAL | PV_AC, "Side junction capacitance per area"},
    {"mjsw", MOS3_MOD_MJSW, PV_SET | PV_ASK | PV_REAL, "Side grading coefficient"},
    {"js", MOS3_MOD_JS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Bulk junction saturation current density"},
    {"tox", MOS3_MOD_TOX, PV_SET | PV_ASK | PV_REAL, "Oxide thickness"},
    {"ld", MOS3_MOD_LD, PV_SET | PV_ASK | PV_REAL, "Lateral diffusion"},
    {"u0", MOS3_MOD_U0, PV_SET | PV_ASK | PV_REAL, "Surface mobility"},
    {"uo", MOS3_MOD_U0, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Surface mobility"},
    {"fc", MOS3_MOD_FC, PV_SET | PV_ASK | PV_REAL, "Forward bias junction fit parm."},
    {"nsub", MOS3_MOD_NSUB, PV_SET | PV_ASK | PV_REAL, "Substrate doping"},
    {"tpg", MOS3_MOD_TPG, PV_SET | PV_ASK | PV_INTEGER, "Gate type"},
    {"nss", MOS3_MOD_NSS, PV_SET | PV_ASK | PV_REAL, "Surface state density"},
    {"vmax", MOS3_MOD_VMAX, PV_SET | PV_ASK | PV_REAL, "Maximum carrier drift velocity"},
    {"xj", MOS3_MOD_XJ, PV_SET | PV_ASK | PV_REAL, "Junction depth"},
    {"nfs", MOS3_MOD_NFS, PV_SET | PV_ASK | PV_REAL, "Fast surface state density"},
    {"xd", MOS3_MOD_XD, PV_SET | PV_ASK | PV_REAL, "Depletion layer width"},
    {"alpha", MOS3_MOD_ALPHA, PV_SET | PV_ASK | PV_REAL, "Alpha"},
    {"eta", MOS3_MOD_ETA, PV_SET | PV_ASK | PV_REAL, "Vds dependence of threshold voltage"},
    {"delta", MOS3_MOD_DELTA, PV_SET | PV_ASK | PV_REAL, "Width effect on threshold"},
    {"input_delta", MOS3_MOD_INPUT_DELTA, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, ""},
    {"theta", MOS3_MOD_THETA, PV_SET | PV_ASK | PV_REAL, "Vgs dependence on mobility"},
    {"kappa", MOS3_MOD_KAPPA, PV_SET | PV_ASK | PV_REAL, "Kappa"},
    {"tnom", MOS3_MOD_TNOM, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Parameter measurement temperature"},
    {"kf", MOS3_MOD_KF, PV_SET | PV_REAL, "Flicker noise coefficient"},
    {"af", MOS3_MOD_AF, PV_SET | PV_REAL, "Flicker noise exponent"},
};

// Terminal names in the order drain, gate, source, bulk. The array carries no end marker, so
// whoever walks it depends on MOS3nSize for its length, and the two must be changed together.
static const char *MOS3names[] = {"Drain", "Gate", "Source", "Bulk"};

// Written by hand, unlike the row counts below, and not covered by a static_assert. It is a
// variable rather than a literal because the record stores addresses. MOS3info points at it from
// two neighbouring slots, so changing it changes both of them at once.
static int MOS3nSize = 4;
// Total bytes divided by the bytes of one row, here 79. This works because the array itself is in
// scope; the same expression on a pointer to the rows would give a meaningless number. The table
// has no closing sentinel row, so the count is the only thing that says where it ends.
static int MOS3pTSize = sizeof(MOS3pTable) / sizeof(MOS3pTable[0]);
// Counts rows, not distinct parameters: the 44 rows carry 42 different ids, since vto/vt0 and
// u0/uo are pairs. Code that loops over ids instead of rows must not use this as its bound.
static int MOS3mPTSize = sizeof(MOS3mPTable) / sizeof(MOS3mPTable[0]);
// The device functions take a generic Instance pointer and cast it to Mos3Instance, which holds
// only if the block behind the pointer is at least this large. Taking sizeof keeps the number
// right when a field is added to the struct.
static int MOS3iSize = sizeof(Mos3Instance);
// The same holds for the cast from Model to Mos3Model. Size alone is not enough, though: MOS3setup
// tests the given bits of parameters nobody has set, so both given words must start out as zero or
// defaults would be skipped.
static int MOS3mSize = sizeof(Mos3Model);

// Adding or dropping a row stops the build until this number is changed as well, which makes an
// accidental edit visible. The division is spelled out again because MOS3pTSize is a non-const
// variable and cannot appear in a constant expression.
static_assert(sizeof(MOS3pTable) / sizeof(MOS3pTable[0]) == 79, "79 instance rows");
// Checks the count only. A row with the wrong id, or one row replaced by a copy of another, still
// passes, so compare ids with model_field by eye after an edit.
static_assert(sizeof(MOS3mPTable) / sizeof(MOS3mPTable[0]) == 44, "44 model rows");

// Filled by position, so every nullptr is a placeholder that keeps the later entries in their
// slots. Take care when moving entries: MOS3load, MOS3unsetup and MOS3temp have the same
// signature, so swapping them would compile and only fail at run time. MOS3setup stands in two
// slots, and pole-zero analysis therefore gets the same nodes and matrix cells as the others. The
// pointers to the counts and sizes stay valid for the whole run because those variables have
// static storage.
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
