// The sensitivity analysis: the parameter generator's cursor, the accessors it perturbs through,
// the frequency helpers, and the sensitivity record that device slots consult.
#pragma once
#include <cstdint>

#include "kernel/cktdefs.h"

// Sensitivity tables a device's sens outputs read, each indexed [row][parameter]. The perturbation
// analysis of this system needs none, so ckt_sens_info stays null.
struct SensInfo {
    uint32_t mode;           // bit 2: transient sensitivity
    int32_t parmCount;       // sensitivity parameters numbered so far
    double **dcTable;
    double **realTable;
    double **imagTable;
};
extern SensInfo *ckt_sens_info;

// The cursor of the parameter generator.
struct SensParam {
    SimCircuit *circuit;
    Model **model_lists;
    Model *model;            // null between models
    Model *next_model;       // the model after it in the type's list
    Model *first_model;      // the type's list head before the walk
    Instance *instance;      // null between instances
    Instance *next_instance;
    Instance *first_instance;
    const ParmRow *parm_table;
    double value;
    int32_t type_index;      // -1 before the first
    int32_t saved_state;
    int32_t parm_index;
    int32_t parm_count;      // -1 when the type has no such table
    int32_t is_dc;
    int32_t is_instance_parm;
    int32_t query_seen;
    int32_t principal_count;
    int32_t zero_ok;
};

constexpr double SENS_REL_STEP = 1e-6;
constexpr double SENS_ABS_STEP = 1e-6;

ErrorCode sens_analysis(SimCircuit *ckt, int restart);
ErrorCode sens_query(SimCircuit *ckt, AnalysisJob *job, int id, ParmValue *value);

// A cursor at the first candidate, or null when there is none.
SensParam *sens_param_init(SimCircuit *ckt, int isDc);
// Next candidate; after the last the cursor is freed and cleared. 1.
int sens_param_next(SensParam **cursor);
// Puts the circuit's lists back and frees the cursor wherever it stands.
void sens_param_free(SensParam **cursor);
int sens_param_filter(SensParam *cursor);
ErrorCode sens_get_param(SensParam *cursor, SimCircuit *ckt, ParmValue *value);
ErrorCode sens_set_param(SensParam *cursor, SimCircuit *ckt, ParmValue *value);
ErrorCode sens_load_one(SensParam *cursor, SimCircuit *ckt, int isDc);
ErrorCode sens_temp_one(SensParam *cursor, SimCircuit *ckt);
// The frequency points of the sweep and the step between them; 0 when there are more than a run
// can count.
int sens_count_steps(int stepType, double start, double stop, int count, double *step);
double sens_next_freq(double freq, int stepType, double step);
void sens_matrix_scale(SparseMatrix *matrix, double factor);
