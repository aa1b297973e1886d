// The parse tree of an arbitrary source as the devices see it: its variables and the routine
// that evaluates it with its derivatives. Trees are built by the deck reader.
#pragma once
#include <cstdint>

#include "kernel/devdefs.h"

struct PtreeNode;

// Variable kinds, the ParmRow type codes of what a variable names.
enum : int32_t {
    PT_VAR_NODE = 0x10,
    PT_VAR_SIGNAL = 0x20,
    PT_VAR_CURRENT = 0x40,
};

struct Ptree;
typedef int (*PtreeEvalFn)(Ptree *tree, double small, double *value, double *vals, double *derivs);

struct Ptree {
    int32_t numVars;
    int32_t *varTypes;
    ParmValue *vars;      // node (0x10), interned source name (0x40), signal name (0x20)
    PtreeEvalFn eval;     // ptree_eval_derivs
    PtreeNode *tree;
    PtreeNode **derivs;   // entry i: partial derivative with respect to variable i
};
