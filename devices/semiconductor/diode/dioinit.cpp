// The Diode's parameter tables and its DeviceType record.
#include "devices/semiconductor/diode/diodefs.h"

// Describes the diode to the simulator as data: two tables tie parameter names to ids, access
// flags and help texts, and one record gathers these tables, the terminal names, the record sizes
// and the routines. A name is looked up in a table, and its id is what DIOparam, DIOmParam, DIOask
// and DIOmAsk receive, so several names may share one id, as "id" and "c" do. The ids come from
// the header and must stay in step with those routines.
const ParmRow DIOparms[] = {
    {"off", DIO_OFF, PV_SET | PV_ASK | PV_FLAG | PV_MANY, "Initially off"},
    {"temp", DIO_TEMP, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Instance temperature"},
    {"ic", DIO_IC, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial device voltage"},
    {"area", DIO_AREA, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Area factor"},
    {"sens_area", DIO_AREA_SENS, PV_SET | PV_FLAG | PV_REDUNDANT, "flag to request sensitivity WRT area"},
    {"vd", DIO_VOLTAGE_ID, PV_ASK | PV_REAL, "Diode voltage"},
    {"id", DIO_CURRENT_ID, PV_ASK | PV_REAL, "Diode current"},
    {"c", DIO_CURRENT_ID, PV_ASK | PV_REAL | PV_REDUNDANT, "Diode current"},
    {"gd", DIO_CONDUCT_ID, PV_ASK | PV_REAL, "Diode conductance"},
    {"cd", DIO_CAP, PV_ASK | PV_REAL, "Diode capacitance"},
    {"charge", DIO_CHARGE, PV_ASK | PV_REAL | PV_MANY, "Diode capacitor charge"},
    {"capcur", DIO_CAPCUR, PV_ASK | PV_REAL | PV_MANY, "Diode capacitor current"},
    {"p", DIO_POWER, PV_ASK | PV_REAL | PV_MANY, "Diode power"},
    {"sens_dc", DIO_QUEST_SENS_DC, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "dc sensitivity "},
    {"sens_real", DIO_QUEST_SENS_REAL, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY,
     "dc sens. and real part of ac sensitivity"},
    {"sens_imag", DIO_QUEST_SENS_IMAG, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "imag part of ac sensitivity "},
    {"sens_mag", DIO_QUEST_SENS_MAG, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity of ac magnitude"},
    {"sens_ph", DIO_QUEST_SENS_PH, PV_ASK | PV_REAL | PV_REDUNDANT | PV_MANY, "sensitivity of ac phase"},
    {"sens_cplx", DIO_QUEST_SENS_CPLX, PV_ASK | PV_COMPLEX | PV_REDUNDANT | PV_MANY, "ac sensitivity"},
};

// "cjo" and "cj0" are two spellings of one parameter and share its id. "cond" can only be asked
// for, as it follows from rs, while "d" can only be set.
const ParmRow DIOmParms[] = {
    {"is", DIO_MOD_IS, PV_SET | PV_ASK | PV_REAL, "Saturation current"},
    {"tnom", DIO_MOD_TNOM, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Parameter measurement temperature"},
    {"rs", DIO_MOD_RS, PV_SET | PV_ASK | PV_REAL, "Ohmic resistance"},
    {"n", DIO_MOD_N, PV_SET | PV_ASK | PV_REAL, "Emission Coefficient"},
    {"tt", DIO_MOD_TT, PV_SET | PV_ASK | PV_REAL | PV_AC, "Transit Time"},
    {"cjo", DIO_MOD_CJO, PV_SET | PV_ASK | PV_REAL | PV_AC, "Junction capacitance"},
    {"cj0", DIO_MOD_CJO, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Junction capacitance"},
    {"vj", DIO_MOD_VJ, PV_SET | PV_ASK | PV_REAL, "Junction potential"},
    {"m", DIO_MOD_M, PV_SET | PV_ASK | PV_REAL, "Grading coefficient"},
    {"eg", DIO_MOD_EG, PV_SET | PV_ASK | PV_REAL, "Activation energy"},
    {"xti", DIO_MOD_XTI, PV_SET | PV_ASK | PV_REAL, "Saturation current temperature exp."},
    {"kf", DIO_MOD_KF, PV_SET | PV_ASK | PV_REAL, "Flicker noise coefficient"},
    {"af", DIO_MOD_AF, PV_SET | PV_ASK | PV_REAL, "Flicker noise exponent"},
    {"fc", DIO_MOD_FC, PV_SET | PV_ASK | PV_REAL, "Forward bias junction fit parameter"},
    {"bv", DIO_MOD_BV, PV_SET | PV_ASK | PV_REAL, "Reverse breakdown voltage"},
    {"ibv", DIO_MOD_IBV, PV_SET | PV_ASK | PV_REAL, "Current at reverse breakdown voltage"},
    {"cond", DIO_MOD_COND, PV_ASK | PV_REAL | PV_MANY, "Ohmic conductance"},
    {"d", DIO_MOD_D, PV_SET | PV_FLAG | PV_REDUNDANT, "Diode model"},
};

// The order is that of the instance's nodes: D+ is nodes[0] and D- is nodes[1], which DIOdisto
// reads as the cathode.
static const char *DIOnames[] = {"D+", "D-"};

// Fills two slots of DIOinfo by address, so it must match the number of entries in DIOnames.
static int DIOnSize = 2;
// Counted from the array itself, so a new row needs no other change; the 19 rows above give 19. It
// has to follow the definition, because the header declares the array without a size.
static int DIOpTSize = sizeof(DIOparms) / sizeof(DIOparms[0]);
static int DIOmPTSize = sizeof(DIOmParms) / sizeof(DIOmParms[0]);
// The size of the whole record, not of its Instance head. The head comes first in DIOinstance,
// which lets the routines cast an Instance pointer to the full type.
static int DIOiSize = sizeof(DIOinstance);
static int DIOmSize = sizeof(DIOmodel);

// Initialized by position, so a slot without a routine still needs its nullptr, or every later
// routine would move into the wrong slot. DIOsetup stands in both the setup and the pole-zero
// setup slot, so both analyses prepare the instance in the same way. DIOdistoSetup has no slot: it
// is reached through DIOdisto with the mode DISTO_SETUP.
DeviceType DIOinfo = {
    "Diode",
    "Junction Diode model",
    &DIOnSize,
    &DIOnSize,
    DIOnames,
    &DIOpTSize,
    DIOparms,
    &DIOmPTSize,
    DIOmParms,
    1,  // class flag: listed by "show"

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    DIOparam,     // param
    DIOmParam,    // mParam
    DIOload,      // load
    DIOsetup,     // setup
    DIOunsetup,   // unsetup
    DIOsetup,     // pzSetup
    DIOtemp,      // temp
    DIOtrunc,     // trunc
    nullptr,      // findBranch: no branch
    DIOacLoad,    // acLoad
    nullptr,      // accept: nothing to do at an accepted point
    DIOdestroy,   // destroy
    nullptr,      // mDelete: code models only
    nullptr,      // delete: code models only
    DIOsetic,     // setic
    DIOask,       // ask
    DIOmAsk,      // mAsk
    DIOpzLoad,    // pzLoad
    DIOconvTest,  // convTest
    nullptr,      // senSetup: no sensitivity
    nullptr,      // senSlot2
    nullptr,      // senSlot3
    nullptr,      // senSlot4
    nullptr,      // senPrint
    nullptr,      // senSlot6
    DIOdisto,     // disto
    DIOnoise,     // noise
    &DIOiSize,
    &DIOmSize,
};
