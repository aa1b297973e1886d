// The built-in code model "poly": its descriptor tables and its DeviceType record, whose slots
// hold the generic code-model routines.
#include "events/mifdefs.h"
#include "events/poly/polydefs.h"

static const ParmRow POLYinstParms[] = {
    {"acgains", 1, PV_ASK | PV_STRING, "Partial derivatives from DC analysis used for AC gains"},
};
static const ParmRow POLYmodelParms[] = {
    {"coef", 0, PV_SET | PV_ASK | PV_REAL | PV_VECTOR, "2G6 compatible spice card coefficient list"},
};

static const int32_t in_types[] = {MIF_VOLTAGE, MIF_DIFF_VOLTAGE, MIF_CURRENT, MIF_DIFF_CURRENT,
                                   MIF_VSOURCE_CURRENT};
static const char *const in_type_names[] = {"v", "vd", "i", "id", "vnam"};
static const int32_t out_types[] = {MIF_VOLTAGE, MIF_DIFF_VOLTAGE, MIF_CURRENT, MIF_DIFF_CURRENT};
static const char *const out_type_names[] = {"v", "vd", "i", "id"};

static const CodeModelConnInfo POLYconnections[] = {
    {"in", "input", MIF_IN, MIF_VOLTAGE, "v", 5, in_types, in_type_names, 1, 1, 1, 0, 0, 0},
    {"out", "output", MIF_OUT, MIF_VOLTAGE, "v", 4, out_types, out_type_names, 0, 1, 1, 1, 1, 0},
};

static CodeModelParamInfo poly_param()
{
    CodeModelParamInfo info{};
    info.name = "coef";
    info.description = "2G6 compatible spice card coefficient list";
    info.dataType = MIF_REAL;
    info.isArray = 1;
    info.hasLowerBound = 1;
    info.lowerBound = 2;
    return info;
}
static const CodeModelParamInfo POLYparams[] = {poly_param()};

static const CodeModelInstVarInfo POLYinstVars[] = {
    {"acgains", "Partial derivatives from DC analysis used for AC gains", MIF_STRING, 0},
};

static int POLYinstParmCount = 1;
static int POLYmodelParmCount = 1;
static int POLYconnCount = 2;
static int POLYparamCount = 1;
static int POLYinstVarCount = 1;
static int POLYiSize = sizeof(CodeModelInstance);
static int POLYmSize = sizeof(CodeModelModel);

DeviceType POLYinfo = {
    "poly",
    "2G6 compatible polynomial controlled sourc",
    nullptr,  // no terminals: ports come from the card's connections
    nullptr,
    nullptr,
    &POLYinstParmCount,
    POLYinstParms,
    &POLYmodelParmCount,
    POLYmodelParms,
    1,  // class flag

    (void *)poly_model_function,
    &POLYconnCount,
    (void *)POLYconnections,
    &POLYparamCount,
    (void *)POLYparams,
    &POLYinstVarCount,
    (void *)POLYinstVars,

    nullptr,  // param: code models take no instance parameters on the card
    MIFmParam,  // mParam
    MIFload,  // load
    MIFsetup,  // setup
    MIFunsetup,  // unsetup
    nullptr,  // pzSetup: the set-up serves
    nullptr,  // temp
    MIFtrunc,  // trunc
    nullptr,  // findBranch
    MIFload,  // acLoad
    nullptr,  // accept
    MIFdestroy,  // destroy
    MIFmDelete,  // mDelete
    MIFdelete,  // delete
    nullptr,  // setic
    MIFask,  // ask
    MIFmAsk,  // mAsk
    MIFpzLoad,  // pzLoad
    MIFconvTest,  // convTest
    nullptr,  // senSetup
    nullptr,  // senSlot2
    nullptr,  // senSlot3
    nullptr,  // senSlot4
    nullptr,  // senPrint
    nullptr,  // senSlot6
    nullptr,  // disto
    nullptr,  // noise
    &POLYiSize,
    &POLYmSize,
};
