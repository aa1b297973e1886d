// Expression parse trees of arbitrary sources: records, building, evaluation, folding and
// differentiation.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kernel/ptreedefs.h"

struct SimCircuit;
struct SymbolTables;

// Node types of a PtreeNode.
enum : int32_t {
    PT_NAME = 0,  // plain name, only meaningful as an operand of "," inside param
    PT_PLUS = 1,
    PT_MINUS = 2,
    PT_TIMES = 3,
    PT_DIVIDE = 4,
    PT_POWER = 5,
    PT_FUNCTION = 6,
    PT_CONSTANT = 7,
    PT_VARIABLE = 8,
    PT_COMMA = 10,
    PT_GT = 11,
    PT_LT = 12,
    PT_AND = 13,
    PT_OR = 14,
    PT_TERN = 16,   // "?"
    PT_COLON = 17,  // ":"
};

// Function numbers.
enum : int32_t {
    PTF_ACOS = 0, PTF_ACOSH = 1, PTF_ASIN = 2, PTF_ASINH = 3, PTF_ATAN = 4, PTF_ATANH = 5,
    PTF_COS = 6, PTF_COSH = 7, PTF_EXP = 8, PTF_LN = 9, PTF_LOG = 10, PTF_SIN = 11,
    PTF_SINH = 12, PTF_SQRT = 13, PTF_TAN = 14, PTF_TANH = 15, PTF_UMINUS = 16, PTF_ABS = 17,
    PTF_SGN = 18, PTF_NOT = 19, PTF_PARAM = 20, PTF_EXPL = 21, PTF_EXPLD = 22,
};

// Operators take both operands; functions of one argument ignore the second.
typedef double (*PtreeFn)(double a, double b);

struct PtreeNode {
    int32_t type;
    PtreeNode *left;   // left operand, or a function's argument
    PtreeNode *right;
    double constant;
    int32_t varIndex;
    const char *text;  // operator text, function name, or a plain name
    int32_t funcNumber;
    PtreeFn routine;   // none for ","
};

// ---- building ----
// Zero-filled memory of parse trees and their texts. Trees share subtrees and live as long as
// the program, so every block stays linked in one program-wide chain.
void *ptree_alloc(size_t size);
char *ptree_strdup(const char *text);
// Frees every tree made so far: for a harness, once no circuit holds a tree.
void ptree_free_blocks();

void ptree_build(char **line, Ptree **result, SimCircuit *ckt, SymbolTables *tables);
PtreeNode *ptree_parse(char **line);
int ptree_check(PtreeNode *node);
PtreeNode *ptree_make_const(double value);
PtreeNode *ptree_number_node(double value);
PtreeNode *ptree_name_node(const char *name);
PtreeNode *ptree_make_node(const char *name, PtreeNode *arg);
PtreeNode *ptree_make_opnode(int op, PtreeNode *left, PtreeNode *right);

// Operator and function rows shared by the builder and the folding constructors.
struct PtreeOpRow {
    int32_t number;
    const char *text;
    PtreeFn routine;
};
struct PtreeFuncRow {
    const char *name;
    int32_t number;
    PtreeFn routine;
};
const PtreeOpRow *ptree_find_op(int number);
const PtreeFuncRow *ptree_find_function(int number);

// ---- folding and differentiation ----
PtreeNode *ptree_make_binop(int op, PtreeNode *left, PtreeNode *right);
PtreeNode *ptree_make_function(int number, PtreeNode *arg);
PtreeNode *ptree_differentiate(PtreeNode *node, int varIndex);

// ---- evaluation ----
int ptree_eval_derivs(Ptree *tree, double small, double *value, double *vals, double *derivs);
int ptree_eval(PtreeNode *node, double small, double *result, double *vals);
int ptree_cond_pending();
void ptree_cond_clear();

// Logic settings: the value of true, of false, and the threshold above which an operand is true.
extern double ptree_lone, ptree_lzero, ptree_lthresh;
void ptree_set_lone(double value);
void ptree_set_lzero(double value);
void ptree_set_lthresh(double value);

double ptree_plus(double a, double b);
double ptree_minus(double a, double b);
double ptree_times(double a, double b);
double ptree_divide(double a, double b);
double ptree_power(double a, double b);
double ptree_gt(double a, double b);
double ptree_lt(double a, double b);
double ptree_and(double a, double b);
double ptree_or(double a, double b);
double ptree_cond_test(double condition, double branch);
double ptree_cond_select(double left, double right);

double ptree_abs(double x, double);
double ptree_sgn(double x, double);
double ptree_not(double x, double);
double ptree_uminus(double x, double);
double ptree_acos(double x, double);
double ptree_acosh(double x, double);
double ptree_asin(double x, double);
double ptree_asinh(double x, double);
double ptree_atan(double x, double);
double ptree_atanh(double x, double);
double ptree_cos(double x, double);
double ptree_cosh(double x, double);
double ptree_exp(double x, double);
double ptree_ln(double x, double);
double ptree_log(double x, double);
double ptree_sin(double x, double);
double ptree_sinh(double x, double);
double ptree_sqrt(double x, double);
double ptree_tan(double x, double);
double ptree_tanh(double x, double);
double ptree_expl(double x, double limit);
double ptree_expld(double x, double limit);
double ptree_param_number(double, double);  // param given anything but two names: 0
// The named instance's or model's parameter; 0 when it cannot be read.
double ptree_param(const char *device, const char *parameter);
