// The bipolar transistor's parameter tables and its DeviceType record.
#include "devices/semiconductor/bjt/bjtdefs.h"

const ParmRow BJTparms[] = {
    {"off", 2, 0x3001, "Device initially off"},
    {"icvbe", 3, 0x3004, "Initial B-E voltage"},
    {"icvce", 4, 0x3004, "Initial C-E voltage"},
    {"area", 1, 0x3004, "Area factor"},
    {"ic", 5, 0x20a004, "Initial condition vector"},
    {"sens_area", 6, 0x202001, "flag to request sensitivity WRT area"},
    {"colnode", 202, 0x1002, "Number of collector node"},
    {"basenode", 203, 0x1002, "Number of base node"},
    {"emitnode", 204, 0x1002, "Number of emitter node"},
    {"substnode", 205, 0x1002, "Number of substrate node"},
    {"colprimenode", 206, 0x1002, "Internal collector node"},
    {"baseprimenode", 207, 0x1002, "Internal base node"},
    {"emitprimenode", 208, 0x1002, "Internal emitter node"},
    {"vbe", 209, 0x1004, "B-E voltage"},
    {"vbc", 210, 0x1004, "B-C voltage"},
    {"icc", 211, 0x1004, "Current at collector node"},
    {"ib", 212, 0x1004, "Current at base node"},
    {"gpi", 213, 0x1004, "Small signal input conductance - pi"},
    {"gmu", 214, 0x1004, "Small signal conductance - mu"},
    {"gm", 215, 0x1004, "Small signal transconductance"},
    {"go", 216, 0x1004, "Small signal output conductance"},
    {"qbe", 217, 0x1004, "Charge storage B-E junction"},
    {"cqbe", 218, 0x1004, "Cap. due to charge storage in B-E jct."},
    {"qbc", 219, 0x1004, "Charge storage B-C junction"},
    {"cqbc", 220, 0x1004, "Cap. due to charge storage in B-C jct."},
    {"qcs", 221, 0x1004, "Charge storage C-S junction"},
    {"cqcs", 222, 0x1004, "Cap. due to charge storage in C-S jct."},
    {"qbx", 223, 0x1004, "Charge storage B-X junction"},
    {"cqbx", 224, 0x1004, "Cap. due to charge storage in B-X jct."},
    {"gx", 225, 0x1004, "Conductance from base to internal base"},
    {"cexbc", 226, 0x1004, "Total Capacitance in B-X junction"},
    {"geqcb", 227, 0x1004, "d(Ibe)/d(Vbc)"},
    {"gccs", 228, 0x1004, "Internal C-S cap. equiv. cond."},
    {"geqbx", 229, 0x1004, "Internal C-B-base cap. equiv. cond."},
    {"ie", 236, 0x1004, "Emitter current"},
    {"cs", 237, 0x1004, "Substrate current"},
    {"p", 238, 0x1004, "Power dissipation"},
    {"sens_dc", 235, 0x201004, "dc sensitivity "},
    {"sens_real", 230, 0x201004, "real part of ac sensitivity"},
    {"sens_imag", 231, 0x201004, "dc sens. & imag part of ac sens."},
    {"sens_mag", 232, 0x201004, "sensitivity of ac magnitude"},
    {"sens_ph", 233, 0x201004, "sensitivity of ac phase"},
    {"sens_cplx", 234, 0x201008, "ac sensitivity"},
    {"ft", 201, 0x1004, "Gain bandwidth product - Hz"},
    {"temp", 7, 0x3004, "instance temperature"},
};

const ParmRow BJTmParms[] = {
    {"type", 309, 0x1020, "NPN or PNP"},
    {"npn", 101, 0x3001, "NPN type device"},
    {"pnp", 102, 0x3001, "PNP type device"},
    {"is", 103, 0x3004, "Saturation Current"},
    {"bf", 104, 0x3004, "Ideal forward beta"},
    {"nf", 105, 0x3004, "Forward emission coefficient"},
    {"vaf", 206, 0x3004, "Forward Early voltage"},
    {"va", 206, 0x203004, "Forward Early voltage"},
    {"ikf", 107, 0x3004, "Forward beta roll-off corner current"},
    {"ik", 107, 0x203004, "Forward beta roll-off corner current"},
    {"ise", 108, 0x3004, "B-E leakage saturation current"},
    {"c2", 109, 0x203004, "Obsolete parameter name"},
    {"ne", 110, 0x3004, "B-E leakage emission coefficient"},
    {"br", 111, 0x3004, "Ideal reverse beta"},
    {"nr", 112, 0x3004, "Reverse emission coefficient"},
    {"var", 113, 0x3004, "Reverse Early voltage"},
    {"vb", 113, 0x203004, "Reverse Early voltage"},
    {"ikr", 114, 0x3004, "reverse beta roll-off corner current"},
    {"isc", 115, 0x3004, "B-C leakage saturation current"},
    {"c4", 116, 0x203004, "Obsolete parameter name"},
    {"nc", 117, 0x3004, "B-C leakage emission coefficient"},
    {"rb", 118, 0x3004, "Zero bias base resistance"},
    {"irb", 119, 0x3004, "Current for base resistance=(rb+rbm)/2"},
    {"rbm", 120, 0x3004, "Minimum base resistance"},
    {"re", 121, 0x3004, "Emitter resistance"},
    {"rc", 122, 0x3004, "Collector resistance"},
    {"cje", 123, 0x3004, "Zero bias B-E depletion capacitance"},
    {"vje", 124, 0x3004, "B-E built in potential"},
    {"pe", 124, 0x203004, "B-E built in potential"},
    {"mje", 125, 0x3004, "B-E junction grading coefficient"},
    {"me", 125, 0x203004, "B-E junction grading coefficient"},
    {"tf", 126, 0x3004, "Ideal forward transit time"},
    {"xtf", 127, 0x3004, "Coefficient for bias dependence of TF"},
    {"vtf", 128, 0x3004, "Voltage giving VBC dependence of TF"},
    {"itf", 129, 0x3004, "High current dependence of TF"},
    {"ptf", 130, 0x3004, "Excess phase"},
    {"cjc", 131, 0x3004, "Zero bias B-C depletion capacitance"},
    {"vjc", 132, 0x3004, "B-C built in potential"},
    {"pc", 132, 0x203004, "B-C built in potential"},
    {"mjc", 133, 0x3004, "B-C junction grading coefficient"},
    {"mc", 133, 0x203004, "B-C junction grading coefficient"},
    {"xcjc", 134, 0x3004, "Fraction of B-C cap to internal base"},
    {"tr", 135, 0x3004, "Ideal reverse transit time"},
    {"cjs", 136, 0x3004, "Zero bias C-S capacitance"},
    {"ccs", 136, 0x3004, "Zero bias C-S capacitance"},
    {"vjs", 137, 0x3004, "Substrate junction built in potential"},
    {"ps", 137, 0x203004, "Substrate junction built in potential"},
    {"mjs", 138, 0x3004, "Substrate junction grading coefficient"},
    {"ms", 138, 0x203004, "Substrate junction grading coefficient"},
    {"xtb", 139, 0x3004, "Forward and reverse beta temp. exp."},
    {"eg", 140, 0x3004, "Energy gap for IS temp. dependency"},
    {"xti", 141, 0x3004, "Temp. exponent for IS"},
    {"fc", 142, 0x3004, "Forward bias junction fit parameter"},
    {"invearlyvoltf", 301, 0x1004, "Inverse early voltage:forward"},
    {"invearlyvoltr", 302, 0x1004, "Inverse early voltage:reverse"},
    {"invrollofff", 303, 0x1004, "Inverse roll off - forward"},
    {"invrolloffr", 304, 0x1004, "Inverse roll off - reverse"},
    {"collectorconduct", 305, 0x1004, "Collector conductance"},
    {"emitterconduct", 306, 0x1004, "Emitter conductance"},
    {"transtimevbcfact", 307, 0x1004, "Transit time VBC factor"},
    {"excessphasefactor", 308, 0x1004, "Excess phase fact."},
    {"tnom", 143, 0x3004, "Parameter measurement temperature"},
    {"kf", 145, 0x3004, "Flicker Noise Coefficient"},
    {"af", 144, 0x3004, "Flicker Noise Exponent"},
};

static const char *BJTnames[] = {"collector", "base", "emitter", "substrate"};

static int BJTnSize = 4;
static int BJTpTSize = sizeof(BJTparms) / sizeof(BJTparms[0]);
static int BJTmPTSize = sizeof(BJTmParms) / sizeof(BJTmParms[0]);
static int BJTiSize = sizeof(BJTinstance);
static int BJTmSize = sizeof(BJTmodel);

DeviceType BJTinfo = {
    "BJT",
    "Bipolar Junction Transistor",
    &BJTnSize,
    &BJTnSize,
    BJTnames,
    &BJTpTSize,
    BJTparms,
    &BJTmPTSize,
    BJTmParms,
    0,  // class flag: not listed by "show" by default

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    BJTparam,     // param
    BJTmParam,    // mParam
    BJTload,      // load
    BJTsetup,     // setup
    BJTunsetup,   // unsetup
    BJTsetup,     // pzSetup: the same cells serve the pole-zero load
    BJTtemp,      // temp
    BJTtrunc,     // trunc
    nullptr,      // findBranch: no branch equations
    BJTacLoad,    // acLoad
    nullptr,      // accept: nothing to do at an accepted point
    BJTdestroy,   // destroy
    nullptr,      // mDelete: code models only
    nullptr,      // delete: code models only
    BJTsetic,     // setic
    BJTask,       // ask
    BJTmAsk,      // mAsk
    BJTpzLoad,    // pzLoad
    BJTconvTest,  // convTest
    nullptr,      // senSetup
    nullptr,      // senSlot2
    nullptr,      // senSlot3
    nullptr,      // senSlot4
    nullptr,      // senPrint
    nullptr,      // senSlot6
    BJTdisto,     // disto
    BJTnoise,     // noise
    &BJTiSize,
    &BJTmSize,
};
