// The BSIM2 MOSFET's parameter tables and its DeviceType record.
#include "devices/mosfet/bsim2/b2defs.h"


// Binds the BSIM2 code to the simulator's device interface: a table of model parameters, the
// terminal names, some sizes, and the record B2info that points at them and at the set-up, load
// and query functions. A table row pairs an input keyword with the id by which B2mParam and B2mAsk
// find the model's slot, plus flags and a help text; no value is stored here. Defaults for
// parameters not given come from B2setup, and units such as um are converted in B2temp and
// b2_size. B2info holds addresses of the tables and of their counts, so a table and its count must
// change together.
const ParmRow B2mPTable[] = {
    {"vfb", B2_MOD_VFB, PV_SET | PV_ASK | PV_REAL, "Flat band voltage"},
    {"lvfb", B2_MOD_LVFB, PV_SET | PV_ASK | PV_REAL, "Length dependence of vfb"},
    {"wvfb", B2_MOD_WVFB, PV_SET | PV_ASK | PV_REAL, "Width dependence of vfb"},
    {"phi", B2_MOD_PHI, PV_SET | PV_ASK | PV_REAL, "Strong inversion surface potential "},
    {"lphi", B2_MOD_LPHI, PV_SET | PV_ASK | PV_REAL, "Length dependence of phi"},
    {"wphi", B2_MOD_WPHI, PV_SET | PV_ASK | PV_REAL, "Width dependence of phi"},
    {"k1", B2_MOD_K1, PV_SET | PV_ASK | PV_REAL, "Bulk effect coefficient 1"},
    {"lk1", B2_MOD_LK1, PV_SET | PV_ASK | PV_REAL, "Length dependence of k1"},
    {"wk1", B2_MOD_WK1, PV_SET | PV_ASK | PV_REAL, "Width dependence of k1"},
    {"k2", B2_MOD_K2, PV_SET | PV_ASK | PV_REAL, "Bulk effect coefficient 2"},
    {"lk2", B2_MOD_LK2, PV_SET | PV_ASK | PV_REAL, "Length dependence of k2"},
    {"wk2", B2_MOD_WK2, PV_SET | PV_ASK | PV_REAL, "Width dependence of k2"},
    {"eta0", B2_MOD_ETA0, PV_SET | PV_ASK | PV_REAL, "VDS dependence of threshold voltage at VDD=0"},
    {"leta0", B2_MOD_LETA0, PV_SET | PV_ASK | PV_REAL, "Length dependence of eta0"},
    {"weta0", B2_MOD_WETA0, PV_SET | PV_ASK | PV_REAL, "Width dependence of eta0"},
    {"etab", B2_MOD_ETAB, PV_SET | PV_ASK | PV_REAL, "VBS dependence of eta"},
    {"letab", B2_MOD_LETAB, PV_SET | PV_ASK | PV_REAL, "Length dependence of etab"},
    {"wetab", B2_MOD_WETAB, PV_SET | PV_ASK | PV_REAL, "Width dependence of etab"},
    {"dl", B2_MOD_DL, PV_SET | PV_ASK | PV_REAL, "Channel length reduction in um"},
    {"dw", B2_MOD_DW, PV_SET | PV_ASK | PV_REAL, "Channel width reduction in um"},
    {"mu0", B2_MOD_MU0, PV_SET | PV_ASK | PV_REAL, "Low-field mobility, at VDS=0 VGS=VTH"},
    {"mu0b", B2_MOD_MU0B, PV_SET | PV_ASK | PV_REAL, "VBS dependence of low-field mobility"},
    {"lmu0b", B2_MOD_LMU0B, PV_SET | PV_ASK | PV_REAL, "Length dependence of mu0b"},
    {"wmu0b", B2_MOD_WMU0B, PV_SET | PV_ASK | PV_REAL, "Width dependence of mu0b"},
    {"mus0", B2_MOD_MUS0, PV_SET | PV_ASK | PV_REAL, "Mobility at VDS=VDD VGS=VTH"},
    {"lmus0", B2_MOD_LMUS0, PV_SET | PV_ASK | PV_REAL, "Length dependence of mus0"},
    {"wmus0", B2_MOD_WMUS0, PV_SET | PV_ASK | PV_REAL, "Width dependence of mus"},
    {"musb", B2_MOD_MUSB, PV_SET | PV_ASK | PV_REAL, "VBS dependence of mus"},
    {"lmusb", B2_MOD_LMUSB, PV_SET | PV_ASK | PV_REAL, "Length dependence of musb"},
    {"wmusb", B2_MOD_WMUSB, PV_SET | PV_ASK | PV_REAL, "Width dependence of musb"},
    {"mu20", B2_MOD_MU20, PV_SET | PV_ASK | PV_REAL, "VDS dependence of mu in tanh term"},
    {"lmu20", B2_MOD_LMU20, PV_SET | PV_ASK | PV_REAL, "Length dependence of mu20"},
    {"wmu20", B2_MOD_WMU20, PV_SET | PV_ASK | PV_REAL, "Width dependence of mu20"},
    {"mu2b", B2_MOD_MU2B, PV_SET | PV_ASK | PV_REAL, "VBS dependence of mu2"},
    {"lmu2b", B2_MOD_LMU2B, PV_SET | PV_ASK | PV_REAL, "Length dependence of mu2b"},
    {"wmu2b", B2_MOD_WMU2B, PV_SET | PV_ASK | PV_REAL, "Width dependence of mu2b"},
    {"mu2g", B2_MOD_MU2G, PV_SET | PV_ASK | PV_REAL, "VGS dependence of mu2"},
    {"lmu2g", B2_MOD_LMU2G, PV_SET | PV_ASK | PV_REAL, "Length dependence of mu2g"},
    {"wmu2g", B2_MOD_WMU2G, PV_SET | PV_ASK | PV_REAL, "Width dependence of mu2g"},
    {"mu30", B2_MOD_MU30, PV_SET | PV_ASK | PV_REAL, "VDS dependence of mu in linear term"},
    {"lmu30", B2_MOD_LMU30, PV_SET | PV_ASK | PV_REAL, "Length dependence of mu30"},
    {"wmu30", B2_MOD_WMU30, PV_SET | PV_ASK | PV_REAL, "Width dependence of mu30"},
    {"mu3b", B2_MOD_MU3B, PV_SET | PV_ASK | PV_REAL, "VBS dependence of mu3"},
    {"lmu3b", B2_MOD_LMU3B, PV_SET | PV_ASK | PV_REAL, "Length dependence of mu3b"},
    {"wmu3b", B2_MOD_WMU3B, PV_SET | PV_ASK | PV_REAL, "Width dependence of mu3b"},
    {"mu3g", B2_MOD_MU3G, PV_SET | PV_ASK | PV_REAL, "VGS dependence of mu3"},
    {"lmu3g", B2_MOD_LMU3G, PV_SET | PV_ASK | PV_REAL, "Length dependence of mu3g"},
    {"wmu3g", B2_MOD_WMU3G, PV_SET | PV_ASK | PV_REAL, "Width dependence of mu3g"},
    {"mu40", B2_MOD_MU40, PV_SET | PV_ASK | PV_REAL, "VDS dependence of mu in linear term"},
    {"lmu40", B2_MOD_LMU40, PV_SET | PV_ASK | PV_REAL, "Length dependence of mu40"},
    {"wmu40", B2_MOD_WMU40, PV_SET | PV_ASK | PV_REAL, "Width dependence of mu40"},
    {"mu4b", B2_MOD_MU4B, PV_SET | PV_ASK | PV_REAL, "VBS dependence of mu4"},
    {"lmu4b", B2_MOD_LMU4B, PV_SET | PV_ASK | PV_REAL, "Length dependence of mu4b"},
    {"wmu4b", B2_MOD_WMU4B, PV_SET | PV_ASK | PV_REAL, "Width dependence of mu4b"},
    {"mu4g", B2_MOD_MU4G, PV_SET | PV_ASK | PV_REAL, "VGS dependence of mu4"},
    {"lmu4g", B2_MOD_LMU4G, PV_SET | PV_ASK | PV_REAL, "Length dependence of mu4g"},
    {"wmu4g", B2_MOD_WMU4G, PV_SET | PV_ASK | PV_REAL, "Width dependence of mu4g"},
    {"ua0", B2_MOD_UA0, PV_SET | PV_ASK | PV_REAL, "Linear VGS dependence of mobility"},
    {"lua0", B2_MOD_LUA0, PV_SET | PV_ASK | PV_REAL, "Length dependence of ua0"},
    {"wua0", B2_MOD_WUA0, PV_SET | PV_ASK | PV_REAL, "Width dependence of ua0"},
    {"uab", B2_MOD_UAB, PV_SET | PV_ASK | PV_REAL, "VBS dependence of ua"},
    {"luab", B2_MOD_LUAB, PV_SET | PV_ASK | PV_REAL, "Length dependence of uab"},
    {"wuab", B2_MOD_WUAB, PV_SET | PV_ASK | PV_REAL, "Width dependence of uab"},
    {"ub0", B2_MOD_UB0, PV_SET | PV_ASK | PV_REAL, "Quadratic VGS dependence of mobility"},
    {"lub0", B2_MOD_LUB0, PV_SET | PV_ASK | PV_REAL, "Length dependence of ub0"},
    {"wub0", B2_MOD_WUB0, PV_SET | PV_ASK | PV_REAL, "Width dependence of ub0"},
    {"ubb", B2_MOD_UBB, PV_SET | PV_ASK | PV_REAL, "VBS dependence of ub"},
    {"lubb", B2_MOD_LUBB, PV_SET | PV_ASK | PV_REAL, "Length dependence of ubb"},
    {"wubb", B2_MOD_WUBB, PV_SET | PV_ASK | PV_REAL, "Width dependence of ubb"},
    {"u10", B2_MOD_U10, PV_SET | PV_ASK | PV_REAL, "VDS dependence of mobility"},
    {"lu10", B2_MOD_LU10, PV_SET | PV_ASK | PV_REAL, "Length dependence of u10"},
    {"wu10", B2_MOD_WU10, PV_SET | PV_ASK | PV_REAL, "Width dependence of u10"},
    {"u1b", B2_MOD_U1B, PV_SET | PV_ASK | PV_REAL, "VBS dependence of u1"},
    {"lu1b", B2_MOD_LU1B, PV_SET | PV_ASK | PV_REAL, "Length dependence of u1b"},
    {"wu1b", B2_MOD_WU1B, PV_SET | PV_ASK | PV_REAL, "Width dependence of u1b"},
    {"u1d", B2_MOD_U1D, PV_SET | PV_ASK | PV_REAL, "VDS dependence of u1"},
    {"lu1d", B2_MOD_LU1D, PV_SET | PV_ASK | PV_REAL, "Length dependence of u1d"},
    {"wu1d", B2_MOD_WU1D, PV_SET | PV_ASK | PV_REAL, "Width dependence of u1d"},
    {"n0", B2_MOD_N0, PV_SET | PV_ASK | PV_REAL, "Subthreshold slope at VDS=0 VBS=0"},
    {"ln0", B2_MOD_LN0, PV_SET | PV_ASK | PV_REAL, "Length dependence of n0"},
    {"wn0", B2_MOD_WN0, PV_SET | PV_ASK | PV_REAL, "Width dependence of n0"},
    {"nb", B2_MOD_NB, PV_SET | PV_ASK | PV_REAL, "VBS dependence of n"},
    {"lnb", B2_MOD_LNB, PV_SET | PV_ASK | PV_REAL, "Length dependence of nb"},
    {"wnb", B2_MOD_WNB, PV_SET | PV_ASK | PV_REAL, "Width dependence of nb"},
    {"nd", B2_MOD_ND, PV_SET | PV_ASK | PV_REAL, "VDS dependence of n"},
    {"lnd", B2_MOD_LND, PV_SET | PV_ASK | PV_REAL, "Length dependence of nd"},
    {"wnd", B2_MOD_WND, PV_SET | PV_ASK | PV_REAL, "Width dependence of nd"},
    {"vof0", B2_MOD_VOF0, PV_SET | PV_ASK | PV_REAL, "Threshold voltage offset AT VDS=0 VBS=0"},
    {"lvof0", B2_MOD_LVOF0, PV_SET | PV_ASK | PV_REAL, "Length dependence of vof0"},
    {"wvof0", B2_MOD_WVOF0, PV_SET | PV_ASK | PV_REAL, "Width dependence of vof0"},
    {"vofb", B2_MOD_VOFB, PV_SET | PV_ASK | PV_REAL, "VBS dependence of vof"},
    {"lvofb", B2_MOD_LVOFB, PV_SET | PV_ASK | PV_REAL, "Length dependence of vofb"},
    {"wvofb", B2_MOD_WVOFB, PV_SET | PV_ASK | PV_REAL, "Width dependence of vofb"},
    {"vofd", B2_MOD_VOFD, PV_SET | PV_ASK | PV_REAL, "VDS dependence of vof"},
    {"lvofd", B2_MOD_LVOFD, PV_SET | PV_ASK | PV_REAL, "Length dependence of vofd"},
    {"wvofd", B2_MOD_WVOFD, PV_SET | PV_ASK | PV_REAL, "Width dependence of vofd"},
    {"ai0", B2_MOD_AI0, PV_SET | PV_ASK | PV_REAL, "Pre-factor of hot-electron effect."},
    {"lai0", B2_MOD_LAI0, PV_SET | PV_ASK | PV_REAL, "Length dependence of ai0"},
    {"wai0", B2_MOD_WAI0, PV_SET | PV_ASK | PV_REAL, "Width dependence of ai0"},
    {"aib", B2_MOD_AIB, PV_SET | PV_ASK | PV_REAL, "VBS dependence of ai"},
    {"laib", B2_MOD_LAIB, PV_SET | PV_ASK | PV_REAL, "Length dependence of aib"},
    {"waib", B2_MOD_WAIB, PV_SET | PV_ASK | PV_REAL, "Width dependence of aib"},
    {"bi0", B2_MOD_BI0, PV_SET | PV_ASK | PV_REAL, "Exponential factor of hot-electron effect."},
    {"lbi0", B2_MOD_LBI0, PV_SET | PV_ASK | PV_REAL, "Length dependence of bi0"},
    {"wbi0", B2_MOD_WBI0, PV_SET | PV_ASK | PV_REAL, "Width dependence of bi0"},
    {"bib", B2_MOD_BIB, PV_SET | PV_ASK | PV_REAL, "VBS dependence of bi"},
    {"lbib", B2_MOD_LBIB, PV_SET | PV_ASK | PV_REAL, "Length dependence of bib"},
    {"wbib", B2_MOD_WBIB, PV_SET | PV_ASK | PV_REAL, "Width dependence of bib"},
    {"vghigh", B2_MOD_VGHIGH, PV_SET | PV_ASK | PV_REAL, "Upper bound of the cubic spline function."},
    {"lvghigh", B2_MOD_LVGHIGH, PV_SET | PV_ASK | PV_REAL, "Length dependence of vghigh"},
    {"wvghigh", B2_MOD_WVGHIGH, PV_SET | PV_ASK | PV_REAL, "Width dependence of vghigh"},
    {"vglow", B2_MOD_VGLOW, PV_SET | PV_ASK | PV_REAL, "Lower bound of the cubic spline function."},
    {"lvglow", B2_MOD_LVGLOW, PV_SET | PV_ASK | PV_REAL, "Length dependence of vglow"},
    {"wvglow", B2_MOD_WVGLOW, PV_SET | PV_ASK | PV_REAL, "Width dependence of vglow"},
    {"tox", B2_MOD_TOX, PV_SET | PV_ASK | PV_REAL, "Gate oxide thickness in um"},
    {"temp", B2_MOD_TEMP, PV_SET | PV_ASK | PV_REAL, "Temperature in degree Celcius"},
    {"vdd", B2_MOD_VDD, PV_SET | PV_ASK | PV_REAL, "Maximum Vds "},
    {"vgg", B2_MOD_VGG, PV_SET | PV_ASK | PV_REAL, "Maximum Vgs "},
    {"vbb", B2_MOD_VBB, PV_SET | PV_ASK | PV_REAL, "Maximum Vbs "},
    {"cgso", B2_MOD_CGSO, PV_SET | PV_ASK | PV_REAL | PV_AC,
     "Gate source overlap capacitance per unit channel width(m)"},
    {"cgdo", B2_MOD_CGDO, PV_SET | PV_ASK | PV_REAL | PV_AC,
     "Gate drain overlap capacitance per unit channel width(m)"},
    {"cgbo", B2_MOD_CGBO, PV_SET | PV_ASK | PV_REAL | PV_AC,
     "Gate bulk overlap capacitance per unit channel length(m)"},
    {"xpart", B2_MOD_XPART, PV_SET | PV_ASK | PV_REAL, "Flag for channel charge partitioning"},
    {"rsh", B2_MOD_RSH, PV_SET | PV_ASK | PV_REAL, "Source drain diffusion sheet resistance in ohm per square"},
    {"js", B2_MOD_JS, PV_SET | PV_ASK | PV_REAL, "Source drain junction saturation current per unit area"},
    {"pb", B2_MOD_PB, PV_SET | PV_ASK | PV_REAL, "Source drain junction built in potential"},
    {"mj", B2_MOD_MJ, PV_SET | PV_ASK | PV_REAL | PV_AC,
     "Source drain bottom junction capacitance grading coefficient"},
    {"pbsw", B2_MOD_PBSW, PV_SET | PV_ASK | PV_REAL | PV_AC,
     "Source drain side junction capacitance built in potential"},
    {"mjsw", B2_MOD_MJSW, PV_SET | PV_ASK | PV_REAL | PV_AC,
     "Source drain side junction capacitance grading coefficient"},
    {"cj", B2_MOD_CJ, PV_SET | PV_ASK | PV_REAL | PV_AC, "Source drain bottom junction capacitance per unit area"},
    {"cjsw", B2_MOD_CJSW, PV_SET | PV_ASK | PV_REAL | PV_AC, "Source drain side junction capacitance per unit area"},
    {"wdf", B2_MOD_WDF, PV_SET | PV_ASK | PV_REAL, "Default width of source drain diffusion in um"},
    {"dell", B2_MOD_DELL, PV_SET | PV_ASK | PV_REAL, "Length reduction of source drain diffusion"},
    {"nmos", B2_MOD_NMOS, PV_SET | PV_FLAG | PV_REDUNDANT, "Flag to indicate NMOS"},
    {"pmos", B2_MOD_PMOS, PV_SET | PV_FLAG | PV_REDUNDANT, "Flag to indicate PMOS"},
};

// The position in this list is the terminal's number: 0 is the drain, 1 the gate, 2 the source and
// 3 the bulk. The list has to hold as many names as B2nSize says, and reordering it would attach
// the names to the wrong terminals. Internal nodes made at set-up have no entry here.
static const char *B2names[] = {"Drain", "Gate", "Source", "Bulk"};

// B2info takes the address of this one variable for two of its fields, so both read 4 and cannot
// drift apart. The number is written by hand and not derived from B2names; if it were raised
// without adding a name, a reader going by it would run past the end of the list.
static int B2nSize = 4;
// The instance parameters are not BSIM2's own: this count belongs to BSIMpTable, the shared table
// that B2info names right after it. B2param hands its ids unchanged to bsim_param, but B2ask
// answers id 9 itself and renumbers the higher ones before it calls bsim_ask: 250 becomes 210, and
// 269 becomes 231.
static int B2pTSize = BSIM_NUM_IPARMS;
// The bytes of the table divided by those of one row give the number of rows, so the count follows
// the table without being edited. That works because B2mPTable is a true array in this file; taken
// through a pointer, sizeof would yield the size of the pointer.
static int B2mPTSize = sizeof(B2mPTable) / sizeof(B2mPTable[0]);
// The size is that of the full B2Instance, not of the shared BsimInstance part inside it. It
// therefore includes what the evaluator keeps per instance: the terms of vbs alone and the two exp
// memos. A record allocated with only the shared size would be overrun when b2_free_sizes resets
// those fields or the evaluator fills them.
static int B2iSize = sizeof(B2Instance);
// This covers the model's own fields but not the size records, which hang from its sizes pointer
// and are allocated one at a time in B2temp. Freeing a model record alone would lose them, which
// is why B2destroy runs b2_free_sizes over the models before it calls bsim_destroy.
static int B2mSize = sizeof(B2Model);

// Of the 135 rows 133 carry a value; the last two, nmos and pmos, are flags that can be set but
// not asked. The check stops the build when a row is added or dropped without changing the number.
// It does not see a wrong or repeated id: a new value row also needs an id between B2_MOD_VFB and
// B2_MOD_DELL, the range B2mParam accepts, and length and width rows need the ids one and two
// above their base, because b2_size reads them by that offset.
static_assert(sizeof(B2mPTable) / sizeof(B2mPTable[0]) == 135, "135 model rows");

// The fields are filled by position, so the order must follow DeviceType: B2load, B2temp,
// B2convTest and B2setic share one signature, and swapping them would compile unnoticed. A null
// slot marks an operation this device does not provide. B2setup fills two slots, so pole-zero
// analysis gets the same nodes and matrix elements as the others, and B2pzLoad differs from
// B2acLoad only in taking a complex frequency instead of 0 and omega. Set-up has to come before
// the temperature pass, which needs the defaults, and that pass before any load, which reads the
// size records through the instances.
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
