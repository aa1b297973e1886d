// The bipolar transistor's parameter tables and its DeviceType record.
#include "devices/semiconductor/bjt/bjtdefs.h"

// Presents the transistor to the simulator as data: two tables of keyword parameters, one for
// instances and one for models, the terminal names, a few sizes, and a record that binds these to
// the device's functions. Each row gives a keyword, an integer id, flags and a description. PV_SET
// and PV_ASK tell which directions a keyword serves, so the node numbers, charges and conductances
// of an instance can be read back but not set. The record holds pointers to the tables and counts,
// so they must live as long as it does.
const ParmRow BJTparms[] = {
    {"off", 2, PV_SET | PV_ASK | PV_FLAG, "Device initially off"},
    {"icvbe", 3, PV_SET | PV_ASK | PV_REAL, "Initial B-E voltage"},
    {"icvce", 4, PV_SET | PV_ASK | PV_REAL, "Initial C-E voltage"},
    {"area", 1, PV_SET | PV_ASK | PV_REAL, "Area factor"},
    {"ic", 5, PV_SET | PV_REAL | PV_VECTOR | PV_REDUNDANT, "Initial condition vector"},
    {"sens_area", 6, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT area"},
    {"colnode", 202, PV_ASK | PV_INTEGER, "Number of collector node"},
    {"basenode", 203, PV_ASK | PV_INTEGER, "Number of base node"},
    {"emitnode", 204, PV_ASK | PV_INTEGER, "Number of emitter node"},
    {"substnode", 205, PV_ASK | PV_INTEGER, "Number of substrate node"},
    {"colprimenode", 206, PV_ASK | PV_INTEGER, "Internal collector node"},
    {"baseprimenode", 207, PV_ASK | PV_INTEGER, "Internal base node"},
    {"emitprimenode", 208, PV_ASK | PV_INTEGER, "Internal emitter node"},
    {"vbe", 209, PV_ASK | PV_REAL, "B-E voltage"},
    {"vbc", 210, PV_ASK | PV_REAL, "B-C voltage"},
    {"icc", 211, PV_ASK | PV_REAL, "Current at collector node"},
    {"ib", 212, PV_ASK | PV_REAL, "Current at base node"},
    {"gpi", 213, PV_ASK | PV_REAL, "Small signal input conductance - pi"},
    {"gmu", 214, PV_ASK | PV_REAL, "Small signal conductance - mu"},
    {"gm", 215, PV_ASK | PV_REAL, "Small signal transconductance"},
    {"go", 216, PV_ASK | PV_REAL, "Small signal output conductance"},
    {"qbe", 217, PV_ASK | PV_REAL, "Charge storage B-E junction"},
    {"cqbe", 218, PV_ASK | PV_REAL, "Cap. due to charge storage in B-E jct."},
    {"qbc", 219, PV_ASK | PV_REAL, "Charge storage B-C junction"},
    {"cqbc", 220, PV_ASK | PV_REAL, "Cap. due to charge storage in B-C jct."},
    {"qcs", 221, PV_ASK | PV_REAL, "Charge storage C-S junction"},
    {"cqcs", 222, PV_ASK | PV_REAL, "Cap. due to charge storage in C-S jct."},
    {"qbx", 223, PV_ASK | PV_REAL, "Charge storage B-X junction"},
    {"cqbx", 224, PV_ASK | PV_REAL, "Cap. due to charge storage in B-X jct."},
    {"gx", 225, PV_ASK | PV_REAL, "Conductance from base to internal base"},
    {"cexbc", 226, PV_ASK | PV_REAL, "Total Capacitance in B-X junction"},
    {"geqcb", 227, PV_ASK | PV_REAL, "d(Ibe)/d(Vbc)"},
    {"gccs", 228, PV_ASK | PV_REAL, "Internal C-S cap. equiv. cond."},
    {"geqbx", 229, PV_ASK | PV_REAL, "Internal C-B-base cap. equiv. cond."},
    {"ie", 236, PV_ASK | PV_REAL, "Emitter current"},
    {"cs", 237, PV_ASK | PV_REAL, "Substrate current"},
    {"p", 238, PV_ASK | PV_REAL, "Power dissipation"},
    {"sens_dc", 235, PV_ASK | PV_REAL | PV_REDUNDANT, "dc sensitivity "},
    {"sens_real", 230, PV_ASK | PV_REAL | PV_REDUNDANT, "real part of ac sensitivity"},
    {"sens_imag", 231, PV_ASK | PV_REAL | PV_REDUNDANT, "dc sens. & imag part of ac sens."},
    {"sens_mag", 232, PV_ASK | PV_REAL | PV_REDUNDANT, "sensitivity of ac magnitude"},
    {"sens_ph", 233, PV_ASK | PV_REAL | PV_REDUNDANT, "sensitivity of ac phase"},
    {"sens_cplx", 234, PV_ASK | PV_COMPLEX | PV_REDUNDANT, "ac sensitivity"},
    {"ft", 201, PV_ASK | PV_REAL, "Gain bandwidth product - Hz"},
    {"temp", 7, PV_SET | PV_ASK | PV_REAL, "instance temperature"},
};

// Model-level keywords. An alias can repeat the id of its main row and add PV_REDUNDANT: vje and
// pe both carry 124, so a value given under either keyword arrives under the same id. The obsolete
// c2 and c4 differ, as their ids 109 and 116 are not those of ise and isc, so the two meanings
// stay apart. The rows from 301 to 309 have PV_ASK without PV_SET, since they report derived
// quantities and the polarity string.
const ParmRow BJTmParms[] = {
    {"type", 309, PV_ASK | PV_STRING, "NPN or PNP"},
    {"npn", 101, PV_SET | PV_ASK | PV_FLAG, "NPN type device"},
    {"pnp", 102, PV_SET | PV_ASK | PV_FLAG, "PNP type device"},
    {"is", 103, PV_SET | PV_ASK | PV_REAL, "Saturation Current"},
    {"bf", 104, PV_SET | PV_ASK | PV_REAL, "Ideal forward beta"},
    {"nf", 105, PV_SET | PV_ASK | PV_REAL, "Forward emission coefficient"},
    {"vaf", 206, PV_SET | PV_ASK | PV_REAL, "Forward Early voltage"},
    {"va", 206, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Forward Early voltage"},
    {"ikf", 107, PV_SET | PV_ASK | PV_REAL, "Forward beta roll-off corner current"},
    {"ik", 107, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Forward beta roll-off corner current"},
    {"ise", 108, PV_SET | PV_ASK | PV_REAL, "B-E leakage saturation current"},
    {"c2", 109, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Obsolete parameter name"},
    {"ne", 110, PV_SET | PV_ASK | PV_REAL, "B-E leakage emission coefficient"},
    {"br", 111, PV_SET | PV_ASK | PV_REAL, "Ideal reverse beta"},
    {"nr", 112, PV_SET | PV_ASK | PV_REAL, "Reverse emission coefficient"},
    {"var", 113, PV_SET | PV_ASK | PV_REAL, "Reverse Early voltage"},
    {"vb", 113, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Reverse Early voltage"},
    {"ikr", 114, PV_SET | PV_ASK | PV_REAL, "reverse beta roll-off corner current"},
    {"isc", 115, PV_SET | PV_ASK | PV_REAL, "B-C leakage saturation current"},
    {"c4", 116, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Obsolete parameter name"},
    {"nc", 117, PV_SET | PV_ASK | PV_REAL, "B-C leakage emission coefficient"},
    {"rb", 118, PV_SET | PV_ASK | PV_REAL, "Zero bias base resistance"},
    {"irb", 119, PV_SET | PV_ASK | PV_REAL, "Current for base resistance=(rb+rbm)/2"},
    {"rbm", 120, PV_SET | PV_ASK | PV_REAL, "Minimum base resistance"},
    {"re", 121, PV_SET | PV_ASK | PV_REAL, "Emitter resistance"},
    {"rc", 122, PV_SET | PV_ASK | PV_REAL, "Collector resistance"},
    {"cje", 123, PV_SET | PV_ASK | PV_REAL, "Zero bias B-E depletion capacitance"},
    {"vje", 124, PV_SET | PV_ASK | PV_REAL, "B-E built in potential"},
    {"pe", 124, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "B-E built in potential"},
    {"mje", 125, PV_SET | PV_ASK | PV_REAL, "B-E junction grading coefficient"},
    {"me", 125, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "B-E junction grading coefficient"},
    {"tf", 126, PV_SET | PV_ASK | PV_REAL, "Ideal forward transit time"},
    {"xtf", 127, PV_SET | PV_ASK | PV_REAL, "Coefficient for bias dependence of TF"},
    {"vtf", 128, PV_SET | PV_ASK | PV_REAL, "Voltage giving VBC dependence of TF"},
    {"itf", 129, PV_SET | PV_ASK | PV_REAL, "High current dependence of TF"},
    {"ptf", 130, PV_SET | PV_ASK | PV_REAL, "Excess phase"},
    {"cjc", 131, PV_SET | PV_ASK | PV_REAL, "Zero bias B-C depletion capacitance"},
    {"vjc", 132, PV_SET | PV_ASK | PV_REAL, "B-C built in potential"},
    {"pc", 132, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "B-C built in potential"},
    {"mjc", 133, PV_SET | PV_ASK | PV_REAL, "B-C junction grading coefficient"},
    {"mc", 133, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "B-C junction grading coefficient"},
    {"xcjc", 134, PV_SET | PV_ASK | PV_REAL, "Fraction of B-C cap to internal base"},
    {"tr", 135, PV_SET | PV_ASK | PV_REAL, "Ideal reverse transit time"},
    {"cjs", 136, PV_SET | PV_ASK | PV_REAL, "Zero bias C-S capacitance"},
    {"ccs", 136, PV_SET | PV_ASK | PV_REAL, "Zero bias C-S capacitance"},
    {"vjs", 137, PV_SET | PV_ASK | PV_REAL, "Substrate junction built in potential"},
    {"ps", 137, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Substrate junction built in potential"},
    {"mjs", 138, PV_SET | PV_ASK | PV_REAL, "Substrate junction grading coefficient"},
    {"ms", 138, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Substrate junction grading coefficient"},
    {"xtb", 139, PV_SET | PV_ASK | PV_REAL, "Forward and reverse beta temp. exp."},
    {"eg", 140, PV_SET | PV_ASK | PV_REAL, "Energy gap for IS temp. dependency"},
    {"xti", 141, PV_SET | PV_ASK | PV_REAL, "Temp. exponent for IS"},
    {"fc", 142, PV_SET | PV_ASK | PV_REAL, "Forward bias junction fit parameter"},
    {"invearlyvoltf", 301, PV_ASK | PV_REAL, "Inverse early voltage:forward"},
    {"invearlyvoltr", 302, PV_ASK | PV_REAL, "Inverse early voltage:reverse"},
    {"invrollofff", 303, PV_ASK | PV_REAL, "Inverse roll off - forward"},
    {"invrolloffr", 304, PV_ASK | PV_REAL, "Inverse roll off - reverse"},
    {"collectorconduct", 305, PV_ASK | PV_REAL, "Collector conductance"},
    {"emitterconduct", 306, PV_ASK | PV_REAL, "Emitter conductance"},
    {"transtimevbcfact", 307, PV_ASK | PV_REAL, "Transit time VBC factor"},
    {"excessphasefactor", 308, PV_ASK | PV_REAL, "Excess phase fact."},
    {"tnom", 143, PV_SET | PV_ASK | PV_REAL, "Parameter measurement temperature"},
    {"kf", 145, PV_SET | PV_ASK | PV_REAL, "Flicker Noise Coefficient"},
    {"af", 144, PV_SET | PV_ASK | PV_REAL, "Flicker Noise Exponent"},
};

// The order is the terminal order of the device and matches the node indexes used by the load
// code: nodes[0] is the collector, nodes[1] the base, nodes[2] the emitter and nodes[3] the
// substrate. Changing it here alone would attach the wrong names to the terminals.
static const char *BJTnames[] = {"collector", "base", "emitter", "substrate"};

// Must equal the number of entries in BJTnames, as it is a literal and does not follow that array.
// The record stores its address in two fields, so this one value answers for both counts.
static int BJTnSize = 4;
// Dividing the array's bytes by those of one row gives the row count, so a row added to BJTparms
// is counted without a change here. The table has no end marker, so its length has to come from
// this number.
static int BJTpTSize = sizeof(BJTparms) / sizeof(BJTparms[0]);
// Counted in the same way for the model table. This works only where the array itself is visible,
// since a pointer to its first row would give a wrong quotient.
static int BJTmPTSize = sizeof(BJTmParms) / sizeof(BJTmParms[0]);
// In bytes, unlike the row counts above. The load casts a generic Instance pointer to BJTinstance,
// so the storage behind an instance has to span the whole structure and not just the common head.
static int BJTiSize = sizeof(BJTinstance);
// The same holds for models: the load reads transistor fields such as f2 or invEarlyVoltF through
// a cast from Model, so this has to be the size of the full BJTmodel.
static int BJTmSize = sizeof(BJTmodel);

// The entries are positional, so they must keep the order in which DeviceType declares its fields.
// Several functions share one signature, for example BJTload, BJTsetic and BJTconvTest, and
// swapping two of them would still compile but run the wrong step. A null pointer marks a hook the
// transistor does not supply. The sizes are given as addresses, not values, and each parameter
// table comes right after the address of its own row count.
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
