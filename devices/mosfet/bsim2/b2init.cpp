// The BSIM2 MOSFET's parameter tables and its DeviceType record.
#include "devices/mosfet/bsim2/b2defs.h"


const ParmRow B2mPTable[] = {
    {"vfb", B2_MOD_VFB, 0x3004, "Flat band voltage"},
    {"lvfb", B2_MOD_LVFB, 0x3004, "Length dependence of vfb"},
    {"wvfb", B2_MOD_WVFB, 0x3004, "Width dependence of vfb"},
    {"phi", B2_MOD_PHI, 0x3004, "Strong inversion surface potential "},
    {"lphi", B2_MOD_LPHI, 0x3004, "Length dependence of phi"},
    {"wphi", B2_MOD_WPHI, 0x3004, "Width dependence of phi"},
    {"k1", B2_MOD_K1, 0x3004, "Bulk effect coefficient 1"},
    {"lk1", B2_MOD_LK1, 0x3004, "Length dependence of k1"},
    {"wk1", B2_MOD_WK1, 0x3004, "Width dependence of k1"},
    {"k2", B2_MOD_K2, 0x3004, "Bulk effect coefficient 2"},
    {"lk2", B2_MOD_LK2, 0x3004, "Length dependence of k2"},
    {"wk2", B2_MOD_WK2, 0x3004, "Width dependence of k2"},
    {"eta0", B2_MOD_ETA0, 0x3004, "VDS dependence of threshold voltage at VDD=0"},
    {"leta0", B2_MOD_LETA0, 0x3004, "Length dependence of eta0"},
    {"weta0", B2_MOD_WETA0, 0x3004, "Width dependence of eta0"},
    {"etab", B2_MOD_ETAB, 0x3004, "VBS dependence of eta"},
    {"letab", B2_MOD_LETAB, 0x3004, "Length dependence of etab"},
    {"wetab", B2_MOD_WETAB, 0x3004, "Width dependence of etab"},
    {"dl", B2_MOD_DL, 0x3004, "Channel length reduction in um"},
    {"dw", B2_MOD_DW, 0x3004, "Channel width reduction in um"},
    {"mu0", B2_MOD_MU0, 0x3004, "Low-field mobility, at VDS=0 VGS=VTH"},
    {"mu0b", B2_MOD_MU0B, 0x3004, "VBS dependence of low-field mobility"},
    {"lmu0b", B2_MOD_LMU0B, 0x3004, "Length dependence of mu0b"},
    {"wmu0b", B2_MOD_WMU0B, 0x3004, "Width dependence of mu0b"},
    {"mus0", B2_MOD_MUS0, 0x3004, "Mobility at VDS=VDD VGS=VTH"},
    {"lmus0", B2_MOD_LMUS0, 0x3004, "Length dependence of mus0"},
    {"wmus0", B2_MOD_WMUS0, 0x3004, "Width dependence of mus"},
    {"musb", B2_MOD_MUSB, 0x3004, "VBS dependence of mus"},
    {"lmusb", B2_MOD_LMUSB, 0x3004, "Length dependence of musb"},
    {"wmusb", B2_MOD_WMUSB, 0x3004, "Width dependence of musb"},
    {"mu20", B2_MOD_MU20, 0x3004, "VDS dependence of mu in tanh term"},
    {"lmu20", B2_MOD_LMU20, 0x3004, "Length dependence of mu20"},
    {"wmu20", B2_MOD_WMU20, 0x3004, "Width dependence of mu20"},
    {"mu2b", B2_MOD_MU2B, 0x3004, "VBS dependence of mu2"},
    {"lmu2b", B2_MOD_LMU2B, 0x3004, "Length dependence of mu2b"},
    {"wmu2b", B2_MOD_WMU2B, 0x3004, "Width dependence of mu2b"},
    {"mu2g", B2_MOD_MU2G, 0x3004, "VGS dependence of mu2"},
    {"lmu2g", B2_MOD_LMU2G, 0x3004, "Length dependence of mu2g"},
    {"wmu2g", B2_MOD_WMU2G, 0x3004, "Width dependence of mu2g"},
    {"mu30", B2_MOD_MU30, 0x3004, "VDS dependence of mu in linear term"},
    {"lmu30", B2_MOD_LMU30, 0x3004, "Length dependence of mu30"},
    {"wmu30", B2_MOD_WMU30, 0x3004, "Width dependence of mu30"},
    {"mu3b", B2_MOD_MU3B, 0x3004, "VBS dependence of mu3"},
    {"lmu3b", B2_MOD_LMU3B, 0x3004, "Length dependence of mu3b"},
    {"wmu3b", B2_MOD_WMU3B, 0x3004, "Width dependence of mu3b"},
    {"mu3g", B2_MOD_MU3G, 0x3004, "VGS dependence of mu3"},
    {"lmu3g", B2_MOD_LMU3G, 0x3004, "Length dependence of mu3g"},
    {"wmu3g", B2_MOD_WMU3G, 0x3004, "Width dependence of mu3g"},
    {"mu40", B2_MOD_MU40, 0x3004, "VDS dependence of mu in linear term"},
    {"lmu40", B2_MOD_LMU40, 0x3004, "Length dependence of mu40"},
    {"wmu40", B2_MOD_WMU40, 0x3004, "Width dependence of mu40"},
    {"mu4b", B2_MOD_MU4B, 0x3004, "VBS dependence of mu4"},
    {"lmu4b", B2_MOD_LMU4B, 0x3004, "Length dependence of mu4b"},
    {"wmu4b", B2_MOD_WMU4B, 0x3004, "Width dependence of mu4b"},
    {"mu4g", B2_MOD_MU4G, 0x3004, "VGS dependence of mu4"},
    {"lmu4g", B2_MOD_LMU4G, 0x3004, "Length dependence of mu4g"},
    {"wmu4g", B2_MOD_WMU4G, 0x3004, "Width dependence of mu4g"},
    {"ua0", B2_MOD_UA0, 0x3004, "Linear VGS dependence of mobility"},
    {"lua0", B2_MOD_LUA0, 0x3004, "Length dependence of ua0"},
    {"wua0", B2_MOD_WUA0, 0x3004, "Width dependence of ua0"},
    {"uab", B2_MOD_UAB, 0x3004, "VBS dependence of ua"},
    {"luab", B2_MOD_LUAB, 0x3004, "Length dependence of uab"},
    {"wuab", B2_MOD_WUAB, 0x3004, "Width dependence of uab"},
    {"ub0", B2_MOD_UB0, 0x3004, "Quadratic VGS dependence of mobility"},
    {"lub0", B2_MOD_LUB0, 0x3004, "Length dependence of ub0"},
    {"wub0", B2_MOD_WUB0, 0x3004, "Width dependence of ub0"},
    {"ubb", B2_MOD_UBB, 0x3004, "VBS dependence of ub"},
    {"lubb", B2_MOD_LUBB, 0x3004, "Length dependence of ubb"},
    {"wubb", B2_MOD_WUBB, 0x3004, "Width dependence of ubb"},
    {"u10", B2_MOD_U10, 0x3004, "VDS dependence of mobility"},
    {"lu10", B2_MOD_LU10, 0x3004, "Length dependence of u10"},
    {"wu10", B2_MOD_WU10, 0x3004, "Width dependence of u10"},
    {"u1b", B2_MOD_U1B, 0x3004, "VBS dependence of u1"},
    {"lu1b", B2_MOD_LU1B, 0x3004, "Length dependence of u1b"},
    {"wu1b", B2_MOD_WU1B, 0x3004, "Width dependence of u1b"},
    {"u1d", B2_MOD_U1D, 0x3004, "VDS dependence of u1"},
    {"lu1d", B2_MOD_LU1D, 0x3004, "Length dependence of u1d"},
    {"wu1d", B2_MOD_WU1D, 0x3004, "Width dependence of u1d"},
    {"n0", B2_MOD_N0, 0x3004, "Subthreshold slope at VDS=0 VBS=0"},
    {"ln0", B2_MOD_LN0, 0x3004, "Length dependence of n0"},
    {"wn0", B2_MOD_WN0, 0x3004, "Width dependence of n0"},
    {"nb", B2_MOD_NB, 0x3004, "VBS dependence of n"},
    {"lnb", B2_MOD_LNB, 0x3004, "Length dependence of nb"},
    {"wnb", B2_MOD_WNB, 0x3004, "Width dependence of nb"},
    {"nd", B2_MOD_ND, 0x3004, "VDS dependence of n"},
    {"lnd", B2_MOD_LND, 0x3004, "Length dependence of nd"},
    {"wnd", B2_MOD_WND, 0x3004, "Width dependence of nd"},
    {"vof0", B2_MOD_VOF0, 0x3004, "Threshold voltage offset AT VDS=0 VBS=0"},
    {"lvof0", B2_MOD_LVOF0, 0x3004, "Length dependence of vof0"},
    {"wvof0", B2_MOD_WVOF0, 0x3004, "Width dependence of vof0"},
    {"vofb", B2_MOD_VOFB, 0x3004, "VBS dependence of vof"},
    {"lvofb", B2_MOD_LVOFB, 0x3004, "Length dependence of vofb"},
    {"wvofb", B2_MOD_WVOFB, 0x3004, "Width dependence of vofb"},
    {"vofd", B2_MOD_VOFD, 0x3004, "VDS dependence of vof"},
    {"lvofd", B2_MOD_LVOFD, 0x3004, "Length dependence of vofd"},
    {"wvofd", B2_MOD_WVOFD, 0x3004, "Width dependence of vofd"},
    {"ai0", B2_MOD_AI0, 0x3004, "Pre-factor of hot-electron effect."},
    {"lai0", B2_MOD_LAI0, 0x3004, "Length dependence of ai0"},
    {"wai0", B2_MOD_WAI0, 0x3004, "Width dependence of ai0"},
    {"aib", B2_MOD_AIB, 0x3004, "VBS dependence of ai"},
    {"laib", B2_MOD_LAIB, 0x3004, "Length dependence of aib"},
    {"waib", B2_MOD_WAIB, 0x3004, "Width dependence of aib"},
    {"bi0", B2_MOD_BI0, 0x3004, "Exponential factor of hot-electron effect."},
    {"lbi0", B2_MOD_LBI0, 0x3004, "Length dependence of bi0"},
    {"wbi0", B2_MOD_WBI0, 0x3004, "Width dependence of bi0"},
    {"bib", B2_MOD_BIB, 0x3004, "VBS dependence of bi"},
    {"lbib", B2_MOD_LBIB, 0x3004, "Length dependence of bib"},
    {"wbib", B2_MOD_WBIB, 0x3004, "Width dependence of bib"},
    {"vghigh", B2_MOD_VGHIGH, 0x3004, "Upper bound of the cubic spline function."},
    {"lvghigh", B2_MOD_LVGHIGH, 0x3004, "Length dependence of vghigh"},
    {"wvghigh", B2_MOD_WVGHIGH, 0x3004, "Width dependence of vghigh"},
    {"vglow", B2_MOD_VGLOW, 0x3004, "Lower bound of the cubic spline function."},
    {"lvglow", B2_MOD_LVGLOW, 0x3004, "Length dependence of vglow"},
    {"wvglow", B2_MOD_WVGLOW, 0x3004, "Width dependence of vglow"},
    {"tox", B2_MOD_TOX, 0x3004, "Gate oxide thickness in um"},
    {"temp", B2_MOD_TEMP, 0x3004, "Temperature in degree Celcius"},
    {"vdd", B2_MOD_VDD, 0x3004, "Maximum Vds "},
    {"vgg", B2_MOD_VGG, 0x3004, "Maximum Vgs "},
    {"vbb", B2_MOD_VBB, 0x3004, "Maximum Vbs "},
    {"cgso", B2_MOD_CGSO, 0x43004, "Gate source overlap capacitance per unit channel width(m)"},
    {"cgdo", B2_MOD_CGDO, 0x43004, "Gate drain overlap capacitance per unit channel width(m)"},
    {"cgbo", B2_MOD_CGBO, 0x43004, "Gate bulk overlap capacitance per unit channel length(m)"},
    {"xpart", B2_MOD_XPART, 0x3004, "Flag for channel charge partitioning"},
    {"rsh", B2_MOD_RSH, 0x3004, "Source drain diffusion sheet resistance in ohm per square"},
    {"js", B2_MOD_JS, 0x3004, "Source drain junction saturation current per unit area"},
    {"pb", B2_MOD_PB, 0x3004, "Source drain junction built in potential"},
    {"mj", B2_MOD_MJ, 0x43004, "Source drain bottom junction capacitance grading coefficient"},
    {"pbsw", B2_MOD_PBSW, 0x43004, "Source drain side junction capacitance built in potential"},
    {"mjsw", B2_MOD_MJSW, 0x43004, "Source drain side junction capacitance grading coefficient"},
    {"cj", B2_MOD_CJ, 0x43004, "Source drain bottom junction capacitance per unit area"},
    {"cjsw", B2_MOD_CJSW, 0x43004, "Source drain side junction capacitance per unit area"},
    {"wdf", B2_MOD_WDF, 0x3004, "Default width of source drain diffusion in um"},
    {"dell", B2_MOD_DELL, 0x3004, "Length reduction of source drain diffusion"},
    {"nmos", B2_MOD_NMOS, 0x202001, "Flag to indicate NMOS"},
    {"pmos", B2_MOD_PMOS, 0x202001, "Flag to indicate PMOS"},
};

static const char *B2names[] = {"Drain", "Gate", "Source", "Bulk"};

static int B2nSize = 4;
static int B2pTSize = BSIM_NUM_IPARMS;
static int B2mPTSize = sizeof(B2mPTable) / sizeof(B2mPTable[0]);
static int B2iSize = sizeof(B2Instance);
static int B2mSize = sizeof(B2Model);

static_assert(sizeof(B2mPTable) / sizeof(B2mPTable[0]) == 135, "135 model rows");

DeviceType B2info = {
    "BSIM2",
    "Short-channel IGFET model",
    &B2nSize,
    &B2nSize,
    B2names,
    &B2pTSize,
    BSIMpTable,
    &B2mPTSize,
    B2mPTable,
    1,  // flag word

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    B2param,     // param
    B2mParam,    // mParam
    B2load,      // load
    B2setup,     // setup
    B2unsetup,   // unsetup
    B2setup,     // pzSetup
    B2temp,      // temp
    B2trunc,     // trunc
    nullptr,     // findBranch: no branch
    B2acLoad,    // acLoad
    nullptr,     // accept: nothing to do at a time point
    B2destroy,   // destroy
    nullptr,     // mDelete: not supported
    nullptr,     // delete: not supported
    B2setic,     // setic
    B2ask,       // ask
    B2mAsk,      // mAsk
    B2pzLoad,    // pzLoad
    B2convTest,  // convTest
    nullptr,     // sensitivity set-up: none
    nullptr,     // sensitivity load: none
    nullptr,     // sensitivity update: none
    nullptr,     // sensitivity AC load: none
    nullptr,     // sensitivity print: none
    nullptr,     // sensitivity trunc: none
    nullptr,     // disto: none
    nullptr,     // noise: none

    &B2iSize,
    &B2mSize,
};
