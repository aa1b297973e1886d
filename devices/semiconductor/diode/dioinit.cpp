// The Diode's parameter tables and its DeviceType record.
#include "devices/semiconductor/diode/diodefs.h"

const ParmRow DIOparms[] = {
    {"off", DIO_OFF, 0x2003001, "Initially off"},
    {"temp", DIO_TEMP, 0x2003004, "Instance temperature"},
    {"ic", DIO_IC, 0x2043004, "Initial device voltage"},
    {"area", DIO_AREA, 0x2003004, "Area factor"},
    {"sens_area", DIO_AREA_SENS, 0x202001, "flag to request sensitivity WRT area"},
    {"vd", DIO_VOLTAGE_ID, 0x1004, "Diode voltage"},
    {"id", DIO_CURRENT_ID, 0x1004, "Diode current"},
    {"c", DIO_CURRENT_ID, 0x201004, "Diode current"},
    {"gd", DIO_CONDUCT_ID, 0x1004, "Diode conductance"},
    {"cd", DIO_CAP, 0x1004, "Diode capacitance"},
    {"charge", DIO_CHARGE, 0x2001004, "Diode capacitor charge"},
    {"capcur", DIO_CAPCUR, 0x2001004, "Diode capacitor current"},
    {"p", DIO_POWER, 0x2001004, "Diode power"},
    {"sens_dc", DIO_QUEST_SENS_DC, 0x2201004, "dc sensitivity "},
    {"sens_real", DIO_QUEST_SENS_REAL, 0x2201004, "dc sens. and real part of ac sensitivity"},
    {"sens_imag", DIO_QUEST_SENS_IMAG, 0x2201004, "imag part of ac sensitivity "},
    {"sens_mag", DIO_QUEST_SENS_MAG, 0x2201004, "sensitivity of ac magnitude"},
    {"sens_ph", DIO_QUEST_SENS_PH, 0x2201004, "sensitivity of ac phase"},
    {"sens_cplx", DIO_QUEST_SENS_CPLX, 0x2201008, "ac sensitivity"},
};

const ParmRow DIOmParms[] = {
    {"is", DIO_MOD_IS, 0x3004, "Saturation current"},
    {"tnom", DIO_MOD_TNOM, 0x2003004, "Parameter measurement temperature"},
    {"rs", DIO_MOD_RS, 0x3004, "Ohmic resistance"},
    {"n", DIO_MOD_N, 0x3004, "Emission Coefficient"},
    {"tt", DIO_MOD_TT, 0x43004, "Transit Time"},
    {"cjo", DIO_MOD_CJO, 0x43004, "Junction capacitance"},
    {"cj0", DIO_MOD_CJO, 0x203004, "Junction capacitance"},
    {"vj", DIO_MOD_VJ, 0x3004, "Junction potential"},
    {"m", DIO_MOD_M, 0x3004, "Grading coefficient"},
    {"eg", DIO_MOD_EG, 0x3004, "Activation energy"},
    {"xti", DIO_MOD_XTI, 0x3004, "Saturation current temperature exp."},
    {"kf", DIO_MOD_KF, 0x3004, "Flicker noise coefficient"},
    {"af", DIO_MOD_AF, 0x3004, "Flicker noise exponent"},
    {"fc", DIO_MOD_FC, 0x3004, "Forward bias junction fit parameter"},
    {"bv", DIO_MOD_BV, 0x3004, "Reverse breakdown voltage"},
    {"ibv", DIO_MOD_IBV, 0x3004, "Current at reverse breakdown voltage"},
    {"cond", DIO_MOD_COND, 0x2001004, "Ohmic conductance"},
    {"d", DIO_MOD_D, 0x202001, "Diode model"},
};

static const char *DIOnames[] = {"D+", "D-"};

static int DIOnSize = 2;
static int DIOpTSize = sizeof(DIOparms) / sizeof(DIOparms[0]);
static int DIOmPTSize = sizeof(DIOmParms) / sizeof(DIOmParms[0]);
static int DIOiSize = sizeof(DIOinstance);
static int DIOmSize = sizeof(DIOmodel);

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
