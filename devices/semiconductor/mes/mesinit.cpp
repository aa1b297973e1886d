// The MES device type's parameter tables and its DeviceType record.
#include "devices/semiconductor/mes/mesdefs.h"

const ParmRow MESparms[] = {
    {"off", MES_OFF, 0x2001001, "Device initially off"},
    {"area", MES_AREA, 0x2003004, "Area factor"},
    {"icvds", MES_IC_VDS, 0x2043004, "Initial D-S voltage"},
    {"icvgs", MES_IC_VGS, 0x2043004, "Initial G-S voltage"},
    {"dnode", MES_DRAINNODE, 0x2001002, "Number of drain node"},
    {"gnode", MES_GATENODE, 0x2001002, "Number of gate node"},
    {"snode", MES_SOURCENODE, 0x2001002, "Number of source node"},
    {"dprimenode", MES_DRAINPRIMENODE, 0x2001002, "Number of internal drain node"},
    {"sprimenode", MES_SOURCEPRIMENODE, 0x2001002, "Number of internal source node"},
    {"vgs", 206, 0x1004, "Gate-Source voltage"},
    {"vgd", 207, 0x1004, "Gate-Drain voltage"},
    {"cg", 208, 0x1004, "Gate capacitance"},
    {"cd", 209, 0x1004, "Drain capacitance"},
    {"cgd", 210, 0x1004, "Gate-Drain capacitance"},
    {"gm", 211, 0x1004, "Transconductance"},
    {"gds", 212, 0x1004, "Drain-Source conductance"},
    {"ggs", 213, 0x1004, "Gate-Source conductance"},
    {"ggd", 214, 0x1004, "Gate-Drain conductance"},
    {"cqgs", 216, 0x1004, "Capacitance due to gate-source charge storage"},
    {"cqgd", 218, 0x1004, "Capacitance due to gate-drain charge storage"},
    {"qgs", 215, 0x2001004, "Gate-Source charge storage"},
    {"qgd", 217, 0x2001004, "Gate-Drain charge storage"},
    {"iss", MES_CS, 0x1004, "Source current"},
    {"p", MES_POWER, 0x1004, "Device power"},
};

const ParmRow MESmParms[] = {
    {"type", MES_MOD_TYPE, 0x1001, "N-type or P-type MESfet model"},
    {"nmf", MES_MOD_NMF, 0x202001, "N type MESfet model"},
    {"pmf", MES_MOD_PMF, 0x202001, "P type MESfet model"},
    {"vt0", MES_MOD_VTO, 0x3004, "Pinch-off voltage"},
    {"vto", MES_MOD_VTO, 0x203004, "Pinch-off voltage"},
    {"alpha", MES_MOD_ALPHA, 0x3004, "Saturation voltage parameter"},
    {"beta", MES_MOD_BETA, 0x3004, "Transconductance parameter"},
    {"lambda", MES_MOD_LAMBDA, 0x3004, "Channel length modulation parm."},
    {"b", MES_MOD_B, 0x3004, "Doping tail extending parameter"},
    {"rd", MES_MOD_RD, 0x3004, "Drain ohmic resistance"},
    {"gd", MES_MOD_GD, 0x2001004, "Drain conductance"},
    {"rs", MES_MOD_RS, 0x3004, "Source ohmic resistance"},
    {"gs", MES_MOD_GS, 0x2001004, "Source conductance"},
    {"cgs", MES_MOD_CGS, 0x43004, "G-S junction capacitance"},
    {"cgd", MES_MOD_CGD, 0x43004, "G-D junction capacitance"},
    {"pb", MES_MOD_PB, 0x3004, "Gate junction potential"},
    {"is", MES_MOD_IS, 0x3004, "Junction saturation current"},
    {"fc", MES_MOD_FC, 0x3004, "Forward bias junction fit parm."},
    {"depl_cap", MES_MOD_DEPLETIONCAP, 0x1004, "Depletion capacitance"},
    {"vcrit", MES_MOD_VCRIT, 0x1004, "Critical voltage"},
    {"a", MES_MOD_A, 0x203004, "1st electron density parameter 2DEG"},
    {"b", MES_MOD_B, 0x203004, "MESFET Doping tail or 2nd electron density parameter 2DEG"},
    {"c", MES_MOD_C, 0x203004, "3rd electron density parameter 2DEG"},
    {"level", MES_MOD_LEVEL, 0x203002, "Order of ns polynomial 2DEG"},
    {"ma", MES_MOD_MA, 0x203004, "1st electron density parameter Parasitic MESFET"},
    {"mb", MES_MOD_MB, 0x203004, "2nd electron density parameter Parasitic MESFET"},
    {"length", MES_MOD_LENGTH, 0x203004, "Gate length"},
    {"alpha", MES_MOD_ALPHA, 0x203004, "Saturation voltage parameter or Vdssadjustment factor"},
    {"malpha", MES_MOD_MALPHA, 0x203004, "mVdss adjustment factor"},
    {"vpoly", MES_MOD_VPOLY, 0x203004, "Order of Vdss polynomial 2DEG"},
    {"vgg", MES_MOD_VGG, 0x203004, "Root of Vdss polynomial 2DEG"},
    {"vpoly", MES_MOD_VPOLY, 0x203004, "Vdss polynomial adjustment factor 2DEG"},
    {"ec", MES_MOD_EC, 0x203004, "Critical electric field for velocitysaturation 2DEG"},
    {"vsat", MES_MOD_VSAT, 0x203004, "Saturated electron velocity 2DEG"},
    {"mvpoly", MES_MOD_MVPOLY, 0x203004, "Order of mVdss polynomial Parasitic MESFET"},
    {"mvgg", MES_MOD_MVGG, 0x203004, "Root of mVdss polynomial Parasitic MESFET"},
    {"mvpoly", MES_MOD_MVPOLY, 0x203004, "mVdss polynomial adjustment factor Parasitic MESFET"},
    {"mec", MES_MOD_MEC, 0x203004, "Critical electric field for velocity saturation Parasitic MESFET"},
    {"mvsat", MES_MOD_MVSAT, 0x203004, "Saturated electron velocity Parasitic MESFET"},
    {"n", MES_MOD_N, 0x203004, "Emission coefficient"},
    {"gamma", MES_MOD_GAMMA, 0x203004, "Vds-saturation smoothing parameter for capacitance 2DEG"},
    {"mgamma", MES_MOD_MGAMMA, 0x203004, "Vds-saturation smoothing parameter for capacitance Parasitic MESFET"},
    {"eta", MES_MOD_ETA, 0x203004, "Second gate effect parameter 2DEG"},
    {"meta", MES_MOD_META, 0x203004, "Second gate effect parameter Parasitic MESFET"},
    {"mlambda", MES_MOD_MLAMBDA, 0x203004, "Par. MESFET channel length modulation parm."},
    {"mvt0", MES_MOD_MVTO, 0x203004, "Pinch-off voltage Parasitic MESFET"},
    {"mvto", MES_MOD_MVTO, 0x203004, "Pinch-off voltage Parasitic MESFET"},
    {"mlinpow", MES_MOD_MLINPOW, 0x203004, "Power for linear region approximation Parasitic MESFET"},
    {"linpow", MES_MOD_LINPOW, 0x203004, "Power for linear region approximation"},
    {"cgsp", MES_MOD_CGSP, 0x203004, "G-S Peripheral capacitance"},
    {"cgdp", MES_MOD_CGDP, 0x203004, "G-D Peripheral capacitance"},
    {"nht", MES_MOD_NHT, 0x201001, "N type HEMT model"},
    {"pht", MES_MOD_PHT, 0x201001, "P type HEMT model"},
    {"kf", MES_MOD_KF, 0x4, "Flicker noise coefficient"},
    {"af", MES_MOD_AF, 0x4, "Flicker noise exponent"},
};

static const char *MESnames[] = {"Drain", "Gate", "Source"};

static int MESnSize = 3;
static int MESpTSize = sizeof(MESparms) / sizeof(MESparms[0]);
static int MESmPTSize = sizeof(MESmParms) / sizeof(MESmParms[0]);
static int MESiSize = sizeof(MESinstance);
static int MESmSize = sizeof(MESmodel);

DeviceType MESinfo = {
    "MES",
    "GaAs MESFET model",
    &MESnSize,
    &MESnSize,
    MESnames,
    &MESpTSize,
    MESparms,
    &MESmPTSize,
    MESmParms,
    1,  // class flag: listed by "show"

    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // code-model part

    MESparam,     // param
    MESmParam,    // mParam
    MESload,      // load
    MESsetup,     // setup
    MESunsetup,   // unsetup
    MESsetup,     // pzSetup
    MEStemp,      // temp
    MEStrunc,     // trunc
    nullptr,      // findBranch: no branch
    MESacLoad,    // acLoad
    nullptr,      // accept
    MESdestroy,   // destroy
    nullptr,      // mDelete
    nullptr,      // delete
    MESsetic,     // setic
    MESask,       // ask
    MESmAsk,      // mAsk
    MESpzLoad,    // pzLoad
    nullptr,      // convTest
    nullptr,      // senSetup: no sensitivity
    nullptr,      // senSlot2
    nullptr,      // senSlot3
    nullptr,      // senSlot4
    nullptr,      // senPrint
    nullptr,      // senSlot6
    MESdisto,     // disto
    MESnoise,     // noise
    &MESiSize,
    &MESmSize,
};
