// The BSIM1 MOSFET's parameter tables and its DeviceType record.
#include "devices/mosfet/bsim1/b1defs.h"


const ParmRow B1mPTable[] = {
    {"vfb", B1_MOD_VFB, 0x3004, "Flat band voltage"},
    {"lvfb", B1_MOD_LVFB, 0x3004, "Length dependence of vfb"},
    {"wvfb", B1_MOD_WVFB, 0x3004, "Width dependence of vfb"},
    {"phi", B1_MOD_PHI, 0x3004, "Strong inversion surface potential "},
    {"lphi", B1_MOD_LPHI, 0x3004, "Length dependence of phi"},
    {"wphi", B1_MOD_WPHI, 0x3004, "Width dependence of phi"},
    {"k1", B1_MOD_K1, 0x3004, "Bulk effect coefficient 1"},
    {"lk1", B1_MOD_LK1, 0x3004, "Length dependence of k1"},
    {"wk1", B1_MOD_WK1, 0x3004, "Width dependence of k1"},
    {"k2", B1_MOD_K2, 0x3004, "Bulk effect coefficient 2"},
    {"lk2", B1_MOD_LK2, 0x3004, "Length dependence of k2"},
    {"wk2", B1_MOD_WK2, 0x3004, "Width dependence of k2"},
    {"eta", B1_MOD_ETA, 0x3004, "VDS dependence of threshold voltage"},
    {"leta", B1_MOD_LETA, 0x3004, "Length dependence of eta"},
    {"weta", B1_MOD_WETA, 0x3004, "Width dependence of eta"},
    {"x2e", B1_MOD_X2E, 0x3004, "VBS dependence of eta"},
    {"lx2e", B1_MOD_LX2E, 0x3004, "Length dependence of x2e"},
    {"wx2e", B1_MOD_WX2E, 0x3004, "Width dependence of x2e"},
    {"x3e", B1_MOD_X3E, 0x3004, "VDS dependence of eta"},
    {"lx3e", B1_MOD_LX3E, 0x3004, "Length dependence of x3e"},
    {"wx3e", B1_MOD_WX3E, 0x3004, "Width dependence of x3e"},
    {"dl", B1_MOD_DL, 0x3004, "Channel length reduction in um"},
    {"dw", B1_MOD_DW, 0x3004, "Channel width reduction in um"},
    {"muz", B1_MOD_MUZ, 0x3004, "Zero field mobility at VDS=0 VGS=VTH"},
    {"x2mz", B1_MOD_X2MZ, 0x3004, "VBS dependence of muz"},
    {"lx2mz", B1_MOD_LX2MZ, 0x3004, "Length dependence of x2mz"},
    {"wx2mz", B1_MOD_WX2MZ, 0x3004, "Width dependence of x2mz"},
    {"mus", B1_MOD_MUS, 0x3004, "Mobility at VDS=VDD VGS=VTH, channel length modulation"},
    {"lmus", B1_MOD_LMUS, 0x3004, "Length dependence of mus"},
    {"wmus", B1_MOD_WMUS, 0x3004, "Width dependence of mus"},
    {"x2ms", B1_MOD_X2MS, 0x3004, "VBS dependence of mus"},
    {"lx2ms", B1_MOD_LX2MS, 0x3004, "Length dependence of x2ms"},
    {"wx2ms", B1_MOD_WX2MS, 0x3004, "Width dependence of x2ms"},
    {"x3ms", B1_MOD_X3MS, 0x3004, "VDS dependence of mus"},
    {"lx3ms", B1_MOD_LX3MS, 0x3004, "Length dependence of x3ms"},
    {"wx3ms", B1_MOD_WX3MS, 0x3004, "Width dependence of x3ms"},
    {"u0", B1_MOD_U0, 0x3004, "VGS dependence of mobility"},
    {"lu0", B1_MOD_LU0, 0x3004, "Length dependence of u0"},
    {"wu0", B1_MOD_WU0, 0x3004, "Width dependence of u0"},
    {"x2u0", B1_MOD_X2U0, 0x3004, "VBS dependence of u0"},
    {"lx2u0", B1_MOD_LX2U0, 0x3004, "Length dependence of x2u0"},
    {"wx2u0", B1_MOD_WX2U0, 0x3004, "Width dependence of x2u0"},
    {"u1", B1_MOD_U1, 0x3004, "VDS dependence of mobility, velocity saturation"},
    {"lu1", B1_MOD_LU1, 0x3004, "Length dependence of u1"},
    {"wu1", B1_MOD_WU1, 0x3004, "Width dependence of u1"},
    {"x2u1", B1_MOD_X2U1, 0x3004, "VBS dependence of u1"},
    {"lx2u1", B1_MOD_LX2U1, 0x3004, "Length dependence of x2u1"},
    {"wx2u1", B1_MOD_WX2U1, 0x3004, "Width dependence of x2u1"},
    {"x3u1", B1_MOD_X3U1, 0x3004, "VDS dependence of u1"},
    {"lx3u1", B1_MOD_LX3U1, 0x3004, "Length dependence of x3u1"},
    {"wx3u1", B1_MOD_WX3U1, 0x3004, "Width dependence of x3u1"},
    {"n0", B1_MOD_N0, 0x3004, "Subthreshold slope"},
    {"ln0", B1_MOD_LN0, 0x3004, "Length dependence of n0"},
    {"wn0", B1_MOD_WN0, 0x3004, "Width dependence of n0"},
    {"nb", B1_MOD_NB, 0x3004, "VBS dependence of subthreshold slope"},
    {"lnb", B1_MOD_LNB, 0x3004, "Length dependence of nb"},
    {"wnb", B1_MOD_WNB, 0x3004, "Width dependence of nb"},
    {"nd", B1_MOD_ND, 0x3004, "VDS dependence of subthreshold slope"},
    {"lnd", B1_MOD_LND, 0x3004, "Length dependence of nd"},
    {"wnd", B1_MOD_WND, 0x3004, "Width dependence of nd"},
    {"tox", B1_MOD_TOX, 0x3004, "Gate oxide thickness in um"},
    {"temp", B1_MOD_TEMP, 0x3004, "Temperature in degrees Celcius"},
    {"vdd", B1_MOD_VDD, 0x3004, "Supply voltage to specify mus"},
    {"cgso", B1_MOD_CGSO, 0x43004, "Gate source overlap capacitance per unit channel width(m)"},
    {"cgdo", B1_MOD_CGDO, 0x43004, "Gate drain overlap capacitance per unit channel width(m)"},
    {"cgbo", B1_MOD_CGBO, 0x43004, "Gate bulk overlap capacitance per unit channel length(m)"},
    {"xpart", B1_MOD_XPART, 0x3004, "Flag for channel charge partitioning"},
    {"rsh", B1_MOD_RSH, 0x3004, "Source drain diffusion sheet resistance in ohm per square"},
    {"js", B1_MOD_JS, 0x3004, "Source drain junction saturation current per unit area"},
    {"pb", B1_MOD_PB, 0x3004, "Source drain junction built in potential"},
    {"mj", B1_MOD_MJ, 0x43004, "Source drain bottom junction capacitance grading coefficient"},
    {"pbsw", B1_MOD_PBSW, 0x43004, "Source drain side junction capacitance built in potential"},
    {"mjsw", B1_MOD_MJSW, 0x43004, "Source drain side junction capacitance grading coefficient"},
    {"cj", B1_MOD_CJ, 0x43004, "Source drain bottom junction capacitance per unit area"},
    {"cjsw", B1_MOD_CJSW, 0x43004, "Source drain side junction capacitance per unit area"},
    {"wdf", B1_MOD_WDF, 0x3004, "Default width of source drain diffusion in um"},
    {"dell", B1_MOD_DELL, 0x3004, "Length reduction of source drain diffusion"},
    {"nmos", B1_MOD_NMOS, 0x202001, "Flag to indicate NMOS"},
    {"pmos", B1_MOD_PMOS, 0x202001, "Flag to indicate PMOS"},
};

static const char *B1names[] = {"Drain", "Gate", "Source", "Bulk"};

static int B1nSize = 4;
static int B1pTSize = BSIM_NUM_IPARMS;
static int B1mPTSize = sizeof(B1mPTable) / sizeof(B1mPTable[0]);
static int B1iSize = sizeof(B1Instance);
static int B1mSize = sizeof(B1Model);

static_assert(sizeof(B1mPTable) / sizeof(B1mPTable[0]) == 79, "79 model rows");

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
