// Records of the voltage-controlled switch (and the model record the current-controlled switch
// shares), parameter ids, routines, and the helpers both switch types use.
#pragma once
#include <cstdint>

#include "devices/elements/elemdefs.h"
#include "kernel/cktdefs.h"

struct NoiseData;

// Model record of both switch types.
struct SWmodel {
    Model head;
    double onResistance;
    double offResistance;
    double threshold;      // vt or it
    double hysteresis;     // vh or ih, a magnitude
    double onConduct;
    double offConduct;
    uint32_t given;        // SW_GIVEN_*
};

enum : uint32_t {
    SW_GIVEN_RON = 1,
    SW_GIVEN_ROFF = 2,
    SW_GIVEN_THRESH = 4,
    SW_GIVEN_HYST = 8,
};

// The part of an instance the two types share, after their own heads.
struct SWcommon {
    double *posPosPtr;     // (S+, S+)
    double *negPosPtr;     // (S-, S+)
    double *posNegPtr;     // (S+, S-)
    double *negNegPtr;     // (S-, S-)
    double conduct;        // the on or off conductance last loaded
    uint32_t zeroState;    // bit 1: initially closed
    double noiseLogDensity;
    double outNoise;
    double inNoise;
};

struct SWinstance {
    Instance head;         // terminals S+, S-, SC+, SC-
    SWcommon sw;
};

enum : int {
    SW_IC_ON = 1,
    SW_IC_OFF = 2,
    SW_POS_NODE = 3,
    SW_NEG_NODE = 4,
    SW_POS_CONT_NODE = 5,
    SW_NEG_CONT_NODE = 6,
    SW_CURRENT = 7,
    SW_POWER = 8,
    SW_MOD_SW = 101,
    SW_MOD_RON = 102,
    SW_MOD_ROFF = 103,
    SW_MOD_VTH = 104,
    SW_MOD_VHYS = 105,
    SW_MOD_GON = 106,
    SW_MOD_GOFF = 107,
};

extern const ParmRow SWparms[];
extern const ParmRow SWmParms[];
extern DeviceType SWinfo;

ErrorCode SWparam(int id, ParmValue *value, Instance *inst, ParmValue *select);
ErrorCode SWmParam(int id, ParmValue *value, Model *model);
ErrorCode SWask(SimCircuit *ckt, Instance *inst, int id, ParmValue *value, ParmValue *select);
ErrorCode SWmAsk(SimCircuit *ckt, Model *model, int id, ParmValue *value);
ErrorCode SWsetup(SparseMatrix *matrix, Model *models, SimCircuit *ckt, int *states);
ErrorCode SWload(Model *models, SimCircuit *ckt);
ErrorCode SWacLoad(Model *models, SimCircuit *ckt);
ErrorCode SWpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s);
ErrorCode SWdestroy(Model **models);
ErrorCode SWnoise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data, double *outNdens);

// ---- shared by both switch types ----
// Model parameters 101 to 107 (the same ids in both types).
ErrorCode sw_model_param(int id, ParmValue *value, SWmodel *model);
ErrorCode sw_model_ask(int id, ParmValue *value, const SWmodel *model);
// Fills the defaults of every model not given.
void sw_model_defaults(Model *models, SimCircuit *ckt);
// Takes the four cells between the two switch terminals.
ErrorCode sw_cells(SparseMatrix *matrix, SWcommon *sw, int pos, int neg);
// One instance's state decision for the present mode; returns 1 when a float iteration flipped it.
int sw_decide(SimCircuit *ckt, const SWmodel *model, SWcommon *sw, int stateOffset, double control);
// Stamps the conductance chosen by state 0 (AC and pole-zero loads).
void sw_stamp_state(SimCircuit *ckt, const SWmodel *model, SWcommon *sw, int stateOffset);
// The thermal noise of one instance's present conductance.
ErrorCode sw_noise(int mode, int operation, SimCircuit *ckt, NoiseData *data, double *outNdens,
                   Instance *inst, const SWmodel *model, SWcommon *sw);
// Current (keyword i) or power (p) of a switch from the previous solution.
double sw_current_or_power(SimCircuit *ckt, const Instance *inst, const SWcommon *sw, bool power);
