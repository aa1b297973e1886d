// Instance record of the current-controlled switch, its parameter ids and routines; the model
// record and the state logic are the voltage-controlled switch's.
#pragma once
#include <cstdint>

#include "devices/elements/sw/swdefs.h"

struct CSWinstance {
    Instance head;         // terminals W+, W-
    int32_t contBranch;    // equation of the controlling source's current
    void *contName;        // the controlling source's name
    SWcommon sw;
};

typedef SWmodel CSWmodel;

enum : int {
    CSW_CONTROL = 1,
    CSW_IC_ON = 2,
    CSW_IC_OFF = 3,
    CSW_POS_NODE = 4,
    CSW_NEG_NODE = 5,
    CSW_CURRENT = 6,
    CSW_POWER = 7,
};

extern const ParmRow CSWparms[];
extern const ParmRow CSWmParms[];
extern DeviceType CSWinfo;

ErrorCode CSWparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode CSWmParam(int id, ParmValue *value, Model *model);
ErrorCode CSWask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode CSWmAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode CSWsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode CSWload(Model *models, SimCircuit *ckt);
ErrorCode CSWacLoad(Model *models, SimCircuit *ckt);
ErrorCode CSWpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode CSWdestroy(Model **models);
ErrorCode CSWnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens);
