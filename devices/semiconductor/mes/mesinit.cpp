// The MES device type's parameter tables and its DeviceType record.
#include "devices/semiconductor/mes/mesdefs.h"

// Static data describes the device to the simulator: two tables list the parameter names of an
// instance and of a model, and one record joins them to sizes and functions. A row ties a name to
// a numeric id, flags and a help text. PV_SET marks what can be assigned and PV_ASK what can be
// read, so node numbers and operating-point results carry only the latter. The ids are the
// contract with the functions that set and report values, so the bare numbers 206 to 218 must
// match the ones used there and stay distinct from the MES_ ids in the same table.
const ParmRow MESparms[] = {
    {"off", MES_OFF, PV_ASK | PV_FLAG | PV_MANY, "Device initially off"},
    {"area", MES_AREA, PV_SET | PV_ASK | PV_REAL | PV_MANY, "Area factor"},
    {"icvds", MES_IC_VDS, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial D-S voltage"},
    {"icvgs", MES_IC_VGS, PV_SET | PV_ASK | PV_REAL | PV_AC | PV_MANY, "Initial G-S voltage"},
    {"dnode", MES_DRAINNODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of drain node"},
    {"gnode", MES_GATENODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of gate node"},
    {"snode", MES_SOURCENODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of source node"},
    {"dprimenode", MES_DRAINPRIMENODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of internal drain node"},
    {"sprimenode", MES_SOURCEPRIMENODE, PV_ASK | PV_INTEGER | PV_MANY, "Number of internal source node"},
    {"vgs", 206, PV_ASK | PV_REAL, "Gate-Source voltage"},
    {"vgd", 207, PV_ASK | PV_REAL, "Gate-Drain voltage"},
    {"cg", 208, PV_ASK | PV_REAL, "Gate capacitance"},
    {"cd", 209, PV_ASK | PV_REAL, "Drain capacitance"},
    {"cgd", 210, PV_ASK | PV_REAL, "Gate-Drain capacitance"},
    {"gm", 211, PV_ASK | PV_REAL, "Transconductance"},
    {"gds", 212, PV_ASK | PV_REAL, "Drain-Source conductance"},
    {"ggs", 213, PV_ASK | PV_REAL, "Gate-Source conductance"},
    {"ggd", 214, PV_ASK | PV_REAL, "Gate-Drain conductance"},
    {"cqgs", 216, PV_ASK | PV_REAL, "Capacitance due to gate-source charge storage"},
    {"cqgd", 218, PV_ASK | PV_REAL, "Capacitance due to gate-drain charge storage"},
    {"qgs", 215, PV_ASK | PV_REAL | PV_MANY, "Gate-Source charge storage"},
    {"qgd", 217, PV_ASK | PV_REAL | PV_MANY, "Gate-Drain charge storage"},
    {"iss", MES_CS, PV_ASK | PV_REAL, "Source current"},
    {"p", MES_POWER, PV_ASK | PV_REAL, "Device power"},
};

// Several names may lead to one id: vt0 and vto both use MES_MOD_VTO, so either spelling addresses
// the same parameter, and the second is flagged PV_REDUNDANT. The rows for b and alpha also occur
// twice with an unchanged id, so a search by name reaches the same parameter whichever row it
// finds. Polarity is set through nmf or pmf but read back through type. The conductances gd and gs
// can only be read, while the resistances rd and rs can also be set. A new row needs an id that
// the model's set and ask functions handle.
const ParmRow MESmParms[] = {
    {"type", MES_MOD_TYPE, PV_ASK | PV_FLAG, "N-type or P-type MESfet model"},
    {"nmf", MES_MOD_NMF, PV_SET | PV_FLAG | PV_REDUNDANT, "N type MESfet model"},
    {"pmf", MES_MOD_PMF, PV_SET | PV_FLAG | PV_REDUNDANT, "P type MESfet model"},
    {"vt0", MES_MOD_VTO, PV_SET | PV_ASK | PV_REAL, "Pinch-off voltage"},
    {"vto", MES_MOD_VTO, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Pinch-off voltage"},
    {"alpha", MES_MOD_ALPHA, PV_SET | PV_ASK | PV_REAL, "Saturation voltage parameter"},
    {"beta", MES_MOD_BETA, PV_SET | PV_ASK | PV_REAL, "Transconductance parameter"},
    {"lambda", MES_MOD_LAMBDA, PV_SET | PV_ASK | PV_REAL, "Channel length modulation parm."},
    {"b", MES_MOD_B, PV_SET | PV_ASK | PV_REAL, "Doping tail extending parameter"},
    {"rd", MES_MOD_RD, PV_SET | PV_ASK | PV_REAL, "Drain ohmic resistance"},
    {"gd", MES_MOD_GD, PV_ASK | PV_REAL | PV_MANY, "Drain conductance"},
    {"rs", MES_MOD_RS, PV_SET | PV_ASK | PV_REAL, "Source ohmic resistance"},
    {"gs", MES_MOD_GS, PV_ASK | PV_REAL | PV_MANY, "Source conductance"},
    {"cgs", MES_MOD_CGS, PV_SET | PV_ASK | PV_REAL | PV_AC, "G-S junction capacitance"},
    {"cgd", MES_MOD_CGD, PV_SET | PV_ASK | PV_REAL | PV_AC, "G-D junction capacitance"},
    {"pb", MES_MOD_PB, PV_SET | PV_ASK | PV_REAL, "Gate junction potential"},
    {"is", MES_MOD_IS, PV_SET | PV_ASK | PV_REAL, "Junction saturation current"},
    {"fc", MES_MOD_FC, PV_SET | PV_ASK | PV_REAL, "Forward bias junction fit parm."},
    {"depl_cap", MES_MOD_DEPLETIONCAP, PV_ASK | PV_REAL, "Depletion capacitance"},
    {"vcrit", MES_MOD_VCRIT, PV_ASK | PV_REAL, "Critical voltage"},
    {"a", MES_MOD_A, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "1st electron density parameter 2DEG"},
    {"b", MES_MOD_B, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT,
     "MESFET Doping tail or 2nd electron density parameter 2DEG"},
    {"c", MES_MOD_C, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "3rd electron density parameter 2DEG"},
    {"level", MES_MOD_LEVEL, PV_SET | PV_ASK | PV_INTEGER | PV_REDUNDANT, "Order of ns polynomial 2DEG"},
    {"ma", MES_MOD_MA, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "1st electron density parameter Parasitic MESFET"},
    {"mb", MES_MOD_MB, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "2nd electron density parameter Parasitic MESFET"},
    {"length", MES_MOD_LENGTH, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Gate length"},
    {"alpha", MES_MOD_ALPHA, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT,
     "Saturation voltage parameter or Vdssadjustment factor"},
    {"malpha", MES_MOD_MALPHA, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "mVdss adjustment factor"},
    {"vpoly", MES_MOD_VPOLY, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Order of Vdss polynomial 2DEG"},
    {"vgg", MES_MOD_VGG, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Root of Vdss polynomial 2DEG"},
    {"vpoly", MES_MOD_VPOLY, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Vdss polynomial adjustment factor 2DEG"},
    {"ec", MES_MOD_EC, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Critical electric field for velocitysaturation 2DEG"},
    {"vsat", MES_MOD_VSAT, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Saturated electron velocity 2DEG"},
    {"mvpoly", MES_MOD_MVPOLY, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Order of mVdss polynomial Parasitic MESFET"},
    {"mvgg", MES_MOD_MVGG, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Root of mVdss polynomial Parasitic MESFET"},
    {"mvpoly", MES_MOD_MVPOLY, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT,
     "mVdss polynomial adjustment factor Parasitic MESFET"},
    {"mec", MES_MOD_MEC, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT,
     "Critical electric field for velocity saturation Parasitic MESFET"},
    {"mvsat", MES_MOD_MVSAT, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Saturated electron velocity Parasitic MESFET"},
    {"n", MES_MOD_N, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Emission coefficient"},
    {"gamma", MES_MOD_GAMMA, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT,
     "Vds-saturation smoothing parameter for capacitance 2DEG"},
    {"mgamma", MES_MOD_MGAMMA, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT,
     "Vds-saturation smoothing parameter for capacitance Parasitic MESFET"},
    {"eta", MES_MOD_ETA, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Second gate effect parameter 2DEG"},
    {"meta", MES_MOD_META, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Second gate effect parameter Parasitic MESFET"},
    {"mlambda", MES_MOD_MLAMBDA, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT,
     "Par. MESFET channel length modulation parm."},
    {"mvt0", MES_MOD_MVTO, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Pinch-off voltage Parasitic MESFET"},
    {"mvto", MES_MOD_MVTO, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Pinch-off voltage Parasitic MESFET"},
    {"mlinpow", MES_MOD_MLINPOW, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT,
     "Power for linear region approximation Parasitic MESFET"},
    {"linpow", MES_MOD_LINPOW, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "Power for linear region approximation"},
    {"cgsp", MES_MOD_CGSP, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "G-S Peripheral capacitance"},
    {"cgdp", MES_MOD_CGDP, PV_SET | PV_ASK | PV_REAL | PV_REDUNDANT, "G-D Peripheral capacitance"},
    {"nht", MES_MOD_NHT, PV_ASK | PV_FLAG | PV_REDUNDANT, "N type HEMT model"},
    {"pht", MES_MOD_PHT, PV_ASK | PV_FLAG | PV_REDUNDANT, "P type HEMT model"},
    {"kf", MES_MOD_KF, PV_REAL, "Flicker noise coefficient"},
    {"af", MES_MOD_AF, PV_REAL, "Flicker noise exponent"},
};

// The order is that of the instance's node array: MESsetic takes nodes[0] as drain and nodes[2] as
// source, and MESload takes nodes[1] as gate. Changing the order here alone would label the
// terminals wrongly.
static const char *MESnames[] = {"Drain", "Gate", "Source"};

// This must equal the number of entries in MESnames. The record stores addresses instead of
// values, so the number needs a variable of its own; both terminal-count slots of MESinfo point to
// this one.
static int MESnSize = 3;
// The row count comes from the array itself, so an added or removed row needs no change here. The
// division works only while MESparms is visible as an array; applied to a pointer it would give a
// wrong count.
static int MESpTSize = sizeof(MESparms) / sizeof(MESparms[0]);
// This counts rows, not distinct parameters: vt0 and vto add two although they share an id.
static int MESmPTSize = sizeof(MESmParms) / sizeof(MESmParms[0]);
// The size is that of the full MES structure, not of the generic Instance. The device functions
// cast each Instance pointer to MESinstance, so a smaller block would let them write past its end;
// the cast also requires the generic part to come first in the structure.
static int MESiSize = sizeof(MESinstance);
// The same rule holds for models, which are cast from Model to MESmodel.
static int MESmSize = sizeof(MESmodel);

// The initialiser is positional: each entry gets its role from its place alone, so the null
// entries must stay as placeholders and a new function has to go into its exact slot. MESsetup
// fills both the setup and the pzSetup slot, so it has to suit both uses. There is no separate
// convergence test, because MESload itself raises the circuit's noncon count when a device has not
// settled. MESdisto fills one slot for setup as well as for all product modes, which it tells
// apart by its mode argument. The two structure sizes close the record.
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
