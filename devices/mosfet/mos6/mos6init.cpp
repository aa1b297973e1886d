// The level-6 MOSFET's parameter tables and its DeviceType record.
#include "devices/mosfet/mos6/mos6defs.h"
#include "devices/mosfet/mosframe/mosparam.h"

// Describes the level-6 MOSFET to the simulator as data: a table of instance parameters, a table
// of model parameters, and one record that ties both to the device's routines. A row joins a
// parameter name to the id its routines receive, with PV_ bits for what may be set or asked and
// for the kind of value. The instance rows use MOS1_ ids because MOS6param and MOS6ask forward the
// id to the shared MOSFET frame, whereas the model rows use the ids decoded in mos6param.cpp. The
// names id and cd carry the same id and so read the same quantity.
const ParmRow MOS6pTable[] = {
    {"l", MOS1_L, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Length"},
    {"w", MOS1_W, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Width"},
    {"ad", MOS1_AD, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Drain area"},
    {"as", MOS1_AS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Source area"},
    {"pd", MOS1_PD, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Drain perimeter"},
    {"ps", MOS1_PS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Source perimeter"},
    {"id", MOS1_CD, PV_ASK | PV_REAL, "Drain current"},
    {"cd", MOS1_CD, PV_ASK | PV_REAL | PV_UNINTERESTING, "Drain current"},
    {"iss", MOS1_CS, PV_ASK | PV_REAL, "Source current"},
    {"ig", MOS1_CG, PV_ASK | PV_REAL, "Gate current "},
    {"ib", MOS1_CB, PV_ASK | PV_REAL, "Bulk current "},
    {"ibs", MOS1_CBS_ID, PV_ASK | PV_REAL, "B-S junction current"},
    {"ibd", MOS1_CBD_ID, PV_ASK | PV_REAL, "B-D junction current"},
    {"vgs", MOS1_VGS, PV_ASK | PV_REAL, "Gate-Source voltage"},
    {"vds", MOS1_VDS, PV_ASK | PV_REAL, "Drain-Source voltage"},
    {"vbs", MOS1_VBS, PV_ASK | PV_REAL, "Bulk-Source voltage"},
    {"vbd", MOS1_VBD, PV_ASK | PV_REAL | PV_MANY, "Bulk-Drain voltage"},
    {"nrd", MOS1_NRD, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Drain squares"},
    {"nrs", MOS1_NRS, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Source squares"},
    {"off", MOS1_OFF, PV_SET | PV_FLAG, "Device initially off"},
    {"icvds", MOS1_IC_VDS, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial D-S voltage"},
    {"icvgs", MOS1_IC_VGS, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial G-S voltage"},
    {"icvbs", MOS1_IC_VBS, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial B-S voltage"},
    {"temp", MOS1_TEMP, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Instance temperature"},
    {"ic", MOS1_IC, PV_SET | PV_REAL | PV_VECTOR | PV_REDUNDANT, "Vector of D-S, G-S, B-S voltages"},
    {"sens_l", MOS1_L_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT length"},
    {"sens_w", MOS1_W_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT width"},
    {"dnode", MOS1_DNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of the drain node "},
    {"gnode", MOS1_GNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of the gate node "},
    {"snode", MOS1_SNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of the source node "},
    {"bnode", MOS1_BNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of the node "},
    {"dnodeprime", MOS1_DNODEPRIME, PV_ASK | PV_INTEGER | PV_MANY, "Number of int. drain node"},
    {"snodeprime", MOS1_SNODEPRIME, PV_ASK | PV_INTEGER | PV_MANY, "Number of int. source node "},
    {"rs", MOS1_SOURCERESIST, PV_ASK | PV_REAL, "Source resistance"},
    {"gsource", MOS1_SOURCECONDUCT, PV_ASK | PV_REAL | PV_MANY, "Source conductance"},
    {"rd", MOS1_DRAINRESIST, PV_ASK | PV_REAL, "Drain resistance"},
    {"gdrain", MOS1_DRAINCONDUCT, PV_ASK | PV_REAL | PV_MANY, "Drain conductance"},
    {"von", MOS1_VON, PV_ASK | PV_REAL, "Turn-on voltage"},
    {"vdsat", MOS1_VDSAT, PV_ASK | PV_REAL, "Saturation drain voltage"},
    {"sourcevcrit", MOS1_SOURCEVCRIT, PV_ASK | PV_REAL | PV_MANY, "Critical source voltage"},
    {"drainvcrit", MOS1_DRAINVCRIT, PV_ASK | PV_REAL | PV_MANY, "Critical drain voltage"},
    {"gmbs", MOS1_GMBS, PV_ASK | PV_REAL, "Bulk-Source transconductance"},
    {"gm", MOS1_GM, PV_ASK | PV_REAL, "Transconductance"},
    {"gds", MOS1_GDS, PV_ASK | PV_REAL, "Drain-Source conductance"},
    {"gbd", MOS1_GBD, PV_ASK | PV_REAL, "Bulk-Drain conductance"},
    {"gbs", MOS1_GBS, PV_ASK | PV_REAL, "Bulk-Source conductance"},
    {"cgs", MOS1_CAPGS, PV_ASK | PV_REAL, "Gate-Source capacitance"},
    {"cgd", MOS1_CAPGD, PV_ASK | PV_REAL, "Gate-Drain capacitance"},
    {"cgb", MOS1_CAPGB, PV_ASK | PV_REAL, "Gate-Bulk capacitance"},
    {"cbd", MOS1_CAPBD, PV_ASK | PV_REAL, "Bulk-Drain capacitance"},
    {"cbs", MOS1_CAPBS, PV_ASK | PV_REAL, "Bulk-Source capacitance"},
    {"cbd0", MOS1_CAPZEROBIASBD, PV_ASK | PV_REAL, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", MOS1_CAPZEROBIASBDSW, PV_ASK | PV_REAL, "Zero-Bias B-D sidewall capacitance"},
    {"cbs0", MOS1_CAPZEROBIASBS, PV_ASK | PV_REAL, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", MOS1_CAPZEROBIASBSSW, PV_ASK | PV_REAL, "Zero-Bias B-S sidewall capacitance"},
    {"cqgs", MOS1_CQGS, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to gate-source charge storage"},
    {"cqgd", MOS1_CQGD, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to gate-drain charge storage"},
    {"cqgb", MOS1_CQGB, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", MOS1_CQBD, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", MOS1_CQBS, PV_ASK | PV_REAL | PV_MANY, "Capacitance due to bulk-source charge storage"},
    {"qgs", MOS1_QGS, PV_ASK | PV_REAL | PV_MANY, "Gate-Source charge storage"},
    {"qgd", MOS1_QGD, PV_ASK | PV_REAL | PV_MANY, "Gate-Drain charge storage"},
    {"qgb", MOS1_QGB, PV_ASK | PV_REAL | PV_MANY, "Gate-Bulk charge storage"},
    {"qbd", MOS1_QBD, PV_ASK | PV_REAL | PV_MANY, "Bulk-Drain charge storage"},
    {"qbs", MOS1_QBS, PV_ASK | PV_REAL | PV_MANY, "Bulk-Source charge storage"},
    {"p", MOS1_POWER, PV_ASK | PV_REAL | PV_MANY, "Instaneous power"},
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

// The real-valued ids are resolved by model_field in mos6param.cpp, for setting and asking alike;
// type, nmos, pmos and tpg are handled in separate switches there. The polarity is split over
// three rows: the flags nmos and pmos can only be set, and type can only be asked, returning a
// string. vt0 and uo are second names for vto and u0, so writing either name fills the same field
// and sets the same given bit. A new real parameter needs a row here, an id and a given bit in
// mos6defs.h, and a case in model_field.
const ParmRow MOS6mPTable[] = {
    {"type", MOS6_MOD_TYPE, PV_ASK | PV_STRING, "N-channel or P-channel MOS"},
    {"vto", MOS6_MOD_VTO, PV_SET | PV_ASK | PV_REAL, "Threshold voltage"},
    {"vt0", MOS6_MOD_VTO, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Threshold voltage"},
    {"kv", MOS6_MOD_KV, PV_SET | PV_ASK | PV_REAL, "Saturation voltage factor"},
    {"nv", MOS6_MOD_NV, PV_SET | PV_ASK | PV_REAL, "Saturation voltage coefficient"},
    {"kc", MOS6_MOD_KC, PV_SET | PV_ASK | PV_REAL, "Saturation current factor"},
    {"nc", MOS6_MOD_NC, PV_SET | PV_ASK | PV_REAL, "Saturation current coefficient"},
    {"nvth", MOS6_MOD_NVTH, PV_SET | PV_ASK | PV_REAL, "Threshold voltage coefficient"},
    {"ps", MOS6_MOD_PS, PV_SET | PV_ASK | PV_REAL, "Saturation current modification  parameter"},
    {"gamma", MOS6_MOD_GAMMA, PV_SET | PV_ASK | PV_REAL, "Bulk threshold parameter"},
    {"gamma1", MOS6_MOD_GAMMA1, PV_SET | PV_ASK | PV_REAL, "Bulk threshold parameter 1"},
    {"sigma", MOS6_MOD_SIGMA, PV_SET | PV_ASK | PV_REAL, "Static feedback effect parameter"},
    {"phi", MOS6_MOD_PHI, PV_SET | PV_ASK | PV_REAL, "Surface potential"},
    {"lambda", MOS6_MOD_LAMBDA, PV_SET | PV_ASK | PV_REAL, "Channel length modulation parameter"},
    {"lambda0", MOS6_MOD_LAMBDA0, PV_SET | PV_ASK | PV_REAL, "Channel length modulation parameter 0"},
    {"lambda1", MOS6_MOD_LAMBDA1, PV_SET | PV_ASK | PV_REAL, "Channel length modulation parameter 1"},
    {"rd", MOS6_MOD_RD, PV_SET | PV_ASK | PV_REAL, "Drain ohmic resistance"},
    {"rs", MOS6_MOD_RS, PV_SET | PV_ASK | PV_REAL, "Source ohmic resistance"},
    {"cbd", MOS6_MOD_CBD, PV_SET | PV_ASK | PV_REAL | PV_AC, "B-D junction capacitance"},
    {"cbs", MOS6_MOD_CBS, PV_SET | PV_ASK | PV_REAL | PV_AC, "B-S junction capacitance"},
    {"is", MOS6_MOD_IS, PV_SET | PV_ASK | PV_REAL, "Bulk junction saturation current"},
    {"pb", MOS6_MOD_PB, PV_SET | PV_ASK | PV_REAL, "Bulk junction potential"},
    {"cgso", MOS6_MOD_CGSO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Gate-source overlap capacitance"},
    {"cgdo", MOS6_MOD_CGDO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Gate-drain overlap capacitance"},
    {"cgbo", MOS6_MOD_CGBO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Gate-bulk overlap capacitance"},
    {"rsh", MOS6_MOD_RSH, PV_SET | PV_ASK | PV_REAL, "Sheet resistance"},
    {"cj", MOS6_MOD_CJ, PV_SET | PV_ASK | PV_REAL | PV_AC, "Bottom junction capacitance per area"},
    {"mj", MOS6_MOD_MJ, PV_SET | PV_ASK | PV_REAL, "Bottom grading coefficient"},
    {"cjsw", MOS6_MOD_CJSW, PV_SET | PV_ASK | PV_REAL | PV_AC, "Side junction capacitance per area"},
    {"mjsw", MOS6_MOD_MJSW, PV_SET | PV_ASK | PV_REAL, "Side grading coefficient"},
    {"js", MOS6_MOD_JS, PV_SET | PV_ASK | PV_REAL, "Bulk junction saturation current density"},
    {"ld", MOS6_MOD_LD, PV_SET | PV_ASK | PV_REAL, "Lateral diffusion"},
    {"tox", MOS6_MOD_TOX, PV_SET | PV_ASK | PV_REAL, "Oxide thickness"},
    {"u0", MOS6_MOD_U0, PV_SET | PV_ASK | PV_REAL, "Surface mobility"},
    {"uo", MOS6_MOD_U0, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Surface mobility"},
    {"fc", MOS6_MOD_FC, PV_SET | PV_ASK | PV_REAL, "Forward bias jct. fit parameter"},
    {"nmos", MOS6_MOD_NMOS, PV_SET | PV_FLAG | PV_REDUNDANT, "N type MOSfet model"},
    {"pmos", MOS6_MOD_PMOS, PV_SET | PV_FLAG | PV_REDUNDANT, "P type MOSfet model"},
    {"tpg", MOS6_MOD_TPG, PV_SET | PV_ASK | PV_INTEGER, "Gate type"},
    {"nsub", MOS6_MOD_NSUB, PV_SET | PV_ASK | PV_REAL, "Substrate doping"},
    {"nss", MOS6_MOD_NSS, PV_SET | PV_ASK | PV_REAL, "Surface state density"},
    {"tnom", MOS6_MOD_TNOM, PV_SET | PV_ASK | PV_REAL, "Parameter measurement temperature"},
};

// The position in this list carries the meaning: it follows the node order of the instance record,
// which is drain, gate, source, bulk. Reordering the names alone would label the terminals wrongly
// without any error from the compiler.
static const char *MOS6names[] = {"Drain", "Gate", "Source", "Bulk"};

// Must equal the number of entries in MOS6names, since it is written by hand and no assertion ties
// the two together. The record points at this one variable from two neighbouring slots, so a
// change here shows in both.
static int MOS6nSize = 4;
// The count comes from the array itself, so it follows the table when a row is added. It has to be
// computed in this file after the table's definition: mos6defs.h declares the array without a
// bound, and sizeof does not compile on such an incomplete type.
static int MOS6pTSize = sizeof(MOS6pTable) / sizeof(MOS6pTable[0]);
// Counts rows and not distinct parameters, so the second names vt0 and uo are included in it.
static int MOS6mPTSize = sizeof(MOS6mPTable) / sizeof(MOS6mPTable[0]);
// Size of the whole instance record, including the common Instance head at its start. The device's
// routines receive an Instance pointer and cast it to Mos6Instance, so storage of only the head's
// size would be overrun as soon as they touch a field behind it.
static int MOS6iSize = sizeof(Mos6Instance);
// The same holds for models: MOS6mParam, MOS6setup and MOS6temp cast a Model pointer to Mos6Model,
// which relies on head staying the first member.
static int MOS6mSize = sizeof(Mos6Model);

// Pins the table's length, so a row dropped or added by accident stops the build. The count
// includes both rows of the drain current, id and cd; whoever changes the table on purpose has to
// update the number and its message together.
static_assert(sizeof(MOS6pTable) / sizeof(MOS6pTable[0]) == 78, "78 instance rows");
// The number can be checked against the enum in mos6defs.h: the ids run from 101 to 140, which
// makes 40, and the two second names vt0 and uo bring the rows to 42.
static_assert(sizeof(MOS6mPTable) / sizeof(MOS6mPTable[0]) == 42, "42 model rows");

// The initialiser is positional, so the entries must stay in the order in which DeviceType
// declares its members; the trailing comments name the slots but do not bind them. Load, unsetup,
// temp, setic and convTest all have the signature (Model *, SimCircuit *), so swapping two of them
// would still compile and run the wrong routine. The same goes for the runs of nullptr, where one
// entry too many or too few shifts what follows. Counts and sizes are passed as addresses, which
// is why they are static variables above and not literals written in place.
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
