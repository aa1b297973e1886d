// The BSIM1 MOSFET's parameter tables and its DeviceType record.
#include "devices/mosfet/bsim1/b1defs.h"


// Describes the BSIM1 device as data: the rows tie each model keyword to an id, its access flags
// and a description, and B1info joins them to the routines that do the work. A value set under an
// id goes through B1mParam into the model's array and is marked as given; B1setup then zeroes what
// was not given, and B1temp turns the array into sizes for each instance, which the evaluation
// reads. The ids are therefore the link between this table and the code: a row with the wrong id
// would store its value under another parameter without any error.
const ParmRow B1mPTable[] = {
    {"vfb", B1_MOD_VFB, PV_SET | PV_ASK | PV_REAL, "Flat band voltage"},
    {"lvfb", B1_MOD_LVFB, PV_SET | PV_ASK | PV_REAL, "Length dependence of vfb"},
    {"wvfb", B1_MOD_WVFB, PV_SET | PV_ASK | PV_REAL, "Width dependence of vfb"},
    {"phi", B1_MOD_PHI, PV_SET | PV_ASK | PV_REAL, "Strong inversion surface potential "},
    {"lphi", B1_MOD_LPHI, PV_SET | PV_ASK | PV_REAL, "Length dependence of phi"},
    {"wphi", B1_MOD_WPHI, PV_SET | PV_ASK | PV_REAL, "Width dependence of phi"},
    {"k1", B1_MOD_K1, PV_SET | PV_ASK | PV_REAL, "Bulk effect coefficient 1"},
    {"lk1", B1_MOD_LK1, PV_SET | PV_ASK | PV_REAL, "Length dependence of k1"},
    {"wk1", B1_MOD_WK1, PV_SET | PV_ASK | PV_REAL, "Width dependence of k1"},
    {"k2", B1_MOD_K2, PV_SET | PV_ASK | PV_REAL, "Bulk effect coefficient 2"},
    {"lk2", B1_MOD_LK2, PV_SET | PV_ASK | PV_REAL, "Length dependence of k2"},
    {"wk2", B1_MOD_WK2, PV_SET | PV_ASK | PV_REAL, "Width dependence of k2"},
    {"eta", B1_MOD_ETA, PV_SET | PV_ASK | PV_REAL, "VDS dependence of threshold voltage"},
    {"leta", B1_MOD_LETA, PV_SET | PV_ASK | PV_REAL, "Length dependence of eta"},
    {"weta", B1_MOD_WETA, PV_SET | PV_ASK | PV_REAL, "Width dependence of eta"},
    {"x2e", B1_MOD_X2E, PV_SET | PV_ASK | PV_REAL, "VBS dependence of eta"},
    {"lx2e", B1_MOD_LX2E, PV_SET | PV_ASK | PV_REAL, "Length dependence of x2e"},
    {"wx2e", B1_MOD_WX2E, PV_SET | PV_ASK | PV_REAL, "Width dependence of x2e"},
    {"x3e", B1_MOD_X3E, PV_SET | PV_ASK | PV_REAL, "VDS dependence of eta"},
    {"lx3e", B1_MOD_LX3E, PV_SET | PV_ASK | PV_REAL, "Length dependence of x3e"},
    {"wx3e", B1_MOD_WX3E, PV_SET | PV_ASK | PV_REAL, "Width dependence of x3e"},
    {"dl", B1_MOD_DL, PV_SET | PV_ASK | PV_REAL, "Channel length reduction in um"},
    {"dw", B1_MOD_DW, PV_SET | PV_ASK | PV_REAL, "Channel width reduction in um"},
    {"muz", B1_MOD_MUZ, PV_SET | PV_ASK | PV_REAL, "Zero field mobility at VDS=0 VGS=VTH"},
    {"x2mz", B1_MOD_X2MZ, PV_SET | PV_ASK | PV_REAL, "VBS dependence of muz"},
    {"lx2mz", B1_MOD_LX2MZ, PV_SET | PV_ASK | PV_REAL, "Length dependence of x2mz"},
    {"wx2mz", B1_MOD_WX2MZ, PV_SET | PV_ASK | PV_REAL, "Width dependence of x2mz"},
    {"mus", B1_MOD_MUS, PV_SET | PV_ASK | PV_REAL, "Mobility at VDS=VDD VGS=VTH, channel length modulation"},
    {"lmus", B1_MOD_LMUS, PV_SET | PV_ASK | PV_REAL, "Length dependence of mus"},
    {"wmus", B1_MOD_WMUS, PV_SET | PV_ASK | PV_REAL, "Width dependence of mus"},
    {"x2ms", B1_MOD_X2MS, PV_SET | PV_ASK | PV_REAL, "VBS dependence of mus"},
    {"lx2ms", B1_MOD_LX2MS, PV_SET | PV_ASK | PV_REAL, "Length dependence of x2ms"},
    {"wx2ms", B1_MOD_WX2MS, PV_SET | PV_ASK | PV_REAL, "Width dependence of x2ms"},
    {"x3ms", B1_MOD_X3MS, PV_SET | PV_ASK | PV_REAL, "VDS dependence of mus"},
    {"lx3ms", B1_MOD_LX3MS, PV_SET | PV_ASK | PV_REAL, "Length dependence of x3ms"},
    {"wx3ms", B1_MOD_WX3MS, PV_SET | PV_ASK | PV_REAL, "Width dependence of x3ms"},
    {"u0", B1_MOD_U0, PV_SET | PV_ASK | PV_REAL, "VGS dependence of mobility"},
    {"lu0", B1_MOD_LU0, PV_SET | PV_ASK | PV_REAL, "Length dependence of u0"},
    {"wu0", B1_MOD_WU0, PV_SET | PV_ASK | PV_REAL, "Width dependence of u0"},
    {"x2u0", B1_MOD_X2U0, PV_SET | PV_ASK | PV_REAL, "VBS dependence of u0"},
    {"lx2u0", B1_MOD_LX2U0, PV_SET | PV_ASK | PV_REAL, "Length dependence of x2u0"},
    {"wx2u0", B1_MOD_WX2U0, PV_SET | PV_ASK | PV_REAL, "Width dependence of x2u0"},
    {"u1", B1_MOD_U1, PV_SET | PV_ASK | PV_REAL, "VDS dependence of mobility, velocity saturation"},
    {"lu1", B1_MOD_LU1, PV_SET | PV_ASK | PV_REAL, "Length dependence of u1"},
    {"wu1", B1_MOD_WU1, PV_SET | PV_ASK | PV_REAL, "Width dependence of u1"},
    {"x2u1", B1_MOD_X2U1, PV_SET | PV_ASK | PV_REAL, "VBS dependence of u1"},
    {"lx2u1", B1_MOD_LX2U1, PV_SET | PV_ASK | PV_REAL, "Length dependence of x2u1"},
    {"wx2u1", B1_MOD_WX2U1, PV_SET | PV_ASK | PV_REAL, "Width dependence of x2u1"},
    {"x3u1", B1_MOD_X3U1, PV_SET | PV_ASK | PV_REAL, "VDS dependence of u1"},
    {"lx3u1", B1_MOD_LX3U1, PV_SET | PV_ASK | PV_REAL, "Length dependence of x3u1"},
    {"wx3u1", B1_MOD_WX3U1, PV_SET | PV_ASK | PV_REAL, "Width dependence of x3u1"},
    {"n0", B1_MOD_N0, PV_SET | PV_ASK | PV_REAL, "Subthreshold slope"},
    {"ln0", B1_MOD_LN0, PV_SET | PV_ASK | PV_REAL, "Length dependence of n0"},
    {"wn0", B1_MOD_WN0, PV_SET | PV_ASK | PV_REAL, "Width dependence of n0"},
    {"nb", B1_MOD_NB, PV_SET | PV_ASK | PV_REAL, "VBS dependence of subthreshold slope"},
    {"lnb", B1_MOD_LNB, PV_SET | PV_ASK | PV_REAL, "Length dependence of nb"},
    {"wnb", B1_MOD_WNB, PV_SET | PV_ASK | PV_REAL, "Width dependence of nb"},
    {"nd", B1_MOD_ND, PV_SET | PV_ASK | PV_REAL, "VDS dependence of subthreshold slope"},
    {"lnd", B1_MOD_LND, PV_SET | PV_ASK | PV_REAL, "Length dependence of nd"},
    {"wnd", B1_MOD_WND, PV_SET | PV_ASK | PV_REAL, "Width dependence of nd"},
    {"tox", B1_MOD_TOX, PV_SET | PV_ASK | PV_REAL, "Gate oxide thickness in um"},
    {"temp", B1_MOD_TEMP, PV_SET | PV_ASK | PV_REAL, "Temperature in degrees Celcius"},
    {"vdd", B1_MOD_VDD, PV_SET | PV_ASK | PV_REAL, "Supply voltage to specify mus"},
    {"cgso", B1_MOD_CGSO, PV_SET | PV_ASK | PV_REAL | PV_AC,
     "Gate source overlap capacitance per unit channel width(m)"},
    {"cgdo", B1_MOD_CGDO, PV_SET | PV_ASK | PV_REAL | PV_AC,
     "Gate drain overlap capacitance per unit channel width(m)"},
    {"cgbo", B1_MOD_CGBO, PV_SET | PV_ASK | PV_REAL | PV_AC,
     "Gate bulk overlap capacitance per unit channel length(m)"},
    {"xpart", B1_MOD_XPART, PV_SET | PV_ASK | PV_REAL, "Flag for channel charge partitioning"},
    {"rsh", B1_MOD_RSH, PV_SET | PV_ASK | PV_REAL, "Source drain diffusion sheet resistance in ohm per square"},
    {"js", B1_MOD_JS, PV_SET | PV_ASK | PV_REAL, "Source drain junction saturation current per unit area"},
    {"pb", B1_MOD_PB, PV_SET | PV_ASK | PV_REAL, "Source drain junction built in potential"},
    {"mj", B1_MOD_MJ, PV_SET | PV_ASK | PV_REAL | PV_AC,
     "Source drain bottom junction capacitance grading coefficient"},
    {"pbsw", B1_MOD_PBSW, PV_SET | PV_ASK | PV_REAL | PV_AC,
     "Source drain side junction capacitance built in potential"},
    {"mjsw", B1_MOD_MJSW, PV_SET | PV_ASK | PV_REAL | PV_AC,
     "Source drain side junction capacitance grading coefficient"},
    {"cj", B1_MOD_CJ, PV_SET | PV_ASK | PV_REAL | PV_AC, "Source drain bottom junction capacitance per unit area"},
    {"cjsw", B1_MOD_CJSW, PV_SET | PV_ASK | PV_REAL | PV_AC, "Source drain side junction capacitance per unit area"},
    {"wdf", B1_MOD_WDF, PV_SET | PV_ASK | PV_REAL, "Default width of source drain diffusion in um"},
    {"dell", B1_MOD_DELL, PV_SET | PV_ASK | PV_REAL, "Length reduction of source drain diffusion"},
    {"nmos", B1_MOD_NMOS, PV_SET | PV_FLAG | PV_REDUNDANT, "Flag to indicate NMOS"},
    {"pmos", B1_MOD_PMOS, PV_SET | PV_FLAG | PV_REDUNDANT, "Flag to indicate PMOS"},
};

// The terminal names, in the order drain, gate, source, bulk. Their number has to agree with
// B1nSize, which is written out by hand, so a change to one needs the same change to the other.
static const char *B1names[] = {"Drain", "Gate", "Source", "Bulk"};

// The sizes are variables rather than literals because the record below holds their addresses.
// This one serves two neighbouring entries of the record, so changing it changes both.
static int B1nSize = 4;
// The instance rows come from BSIMpTable, which is not specific to BSIM1, and B1param and B1ask
// likewise hand instance parameters straight to the common bsim_param and bsim_ask. The count
// therefore comes from the common code too.
static int B1pTSize = BSIM_NUM_IPARMS;
// Taken from the array itself, so it follows the table when rows are added or removed.
static int B1mPTSize = sizeof(B1mPTable) / sizeof(B1mPTable[0]);
// This has to be the full B1Instance and not just the BsimInstance inside it, because B1temp also
// writes the size parameters, the overlap capacitances and vt0 that lie outside that common part.
static int B1iSize = sizeof(B1Instance);
// The full B1Model again, with its parameter values and given flags. B1setup reads typeGiven and
// the given flags to decide on defaults, so a new record must start with them false, or an unset
// parameter would keep whatever its memory held.
static int B1mSize = sizeof(B1Model);

// The 79 rows are 19 sized parameters with three rows each (57), 20 single values and the two
// channel flags. A row dropped or added by accident stops the build here, but two rows with
// exchanged ids would still pass. A deliberate new row needs this number raised, and its id must
// also fall in the range that B1mParam and B1mAsk accept.
static_assert(sizeof(B1mPTable) / sizeof(B1mPTable[0]) == 79, "79 model rows");

// The entries are matched by position, so an entry added or left out shifts all that follow.
// B1load, B1unsetup, B1temp, B1acLoad, B1setic and B1convTest take the same arguments and return
// the same type, so their signatures would not reveal an exchange; check the order by hand.
// Pole-zero analysis reuses B1setup, and its load stamps through the same routine as the AC load:
// B1acLoad passes 0 and omega where B1pzLoad passes the real and imaginary parts of s. A null
// entry marks an operation this device does not provide.
DeviceType B1info = {
    "BSIM1",
    "Short-channel IGFET model",
    &B1nSize,
    &B1nSize,
    B1names,
    &B1pTSize,
    BSIMpTable,
    &B1mPTSize,
    B1mPTable,
    1,  // flag word

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    B1param,     // param
    B1mParam,    // mParam
    B1load,      // load
    B1setup,     // setup
    B1unsetup,   // unsetup
    B1setup,     // pzSetup
    B1temp,      // temp
    B1trunc,     // trunc
    nullptr,     // findBranch: no branch
    B1acLoad,    // acLoad
    nullptr,     // accept: nothing to do at a time point
    B1destroy,   // destroy
    nullptr,     // mDelete: not supported
    nullptr,     // delete: not supported
    B1setic,     // setic
    B1ask,       // ask
    B1mAsk,      // mAsk
    B1pzLoad,    // pzLoad
    B1convTest,  // convTest
    nullptr,     // sensitivity set-up: none
    nullptr,     // sensitivity load: none
    nullptr,     // sensitivity update: none
    nullptr,     // sensitivity AC load: none
    nullptr,     // sensitivity print: none
    nullptr,     // sensitivity trunc: none
    B1disto,     // disto
    nullptr,     // noise: none

    &B1iSize,
    &B1mSize,
};
