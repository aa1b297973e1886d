// Expression parse trees: evaluation of a tree and its derivative trees, the routine of every
// operator and function with its guards, the conditional's state and the logic settings.
#include <cmath>
#include <cstring>

#include "base/shellsvc.h"
#include "input/inpaskpart.h"
#include "input/ptree.h"
#include "kernel/cktext.h"
#include "kernel/devdefs.h"

// Computes the value of a parse tree and of its derivative trees by recursion, each operator or
// function node calling the routine stored in it. Many routines bend arguments or cap results, and
// the evaluator replaces NaN or positive infinity by a large finite number after reporting it, so
// a bad operand does not end the evaluation. The conditional's progress, the atanh margin and the
// logic settings are shared by all evaluations, so two must not overlap. A run over a tree and its
// derivatives resets the conditional state before each tree.
double ptree_lone = 3.5;
double ptree_lzero = 0.3;
// With these defaults a comparison's 3.5 lies above the threshold and its 0.3 below, so its result
// can feed another logic operator. New settings must keep that order.
double ptree_lthresh = 1.5;

void ptree_set_lone(double value) { ptree_lone = value; }
void ptree_set_lzero(double value) { ptree_lzero = value; }
void ptree_set_lthresh(double value) { ptree_lthresh = value; }

// The options reach the logic settings through the kernel's hooks; this unit is linked with
// every parse tree, so the hooks are set before any option is read.
static const bool logic_hooks_installed = [] {
    ckt_neighbours.ptreeSetLone = ptree_set_lone;
    ckt_neighbours.ptreeSetLzero = ptree_set_lzero;
    ckt_neighbours.ptreeSetLthresh = ptree_set_lthresh;
    return true;
}();

namespace {

constexpr double HUGE_VALUE = 1e100;
// e^230.26 is about 1e100, so the exponential turns linear near HUGE_VALUE.
constexpr double EXP_LIMIT = 230.26;

double small_value = 0.0;  // only atanh reads it

// Carries a conditional from its "?" to its ":", which are separate nodes: selected is the branch
// value seen, taking tells whether it still applies.
struct CondState {
    int taking = 1;
    int depth = 0;
    int active = 0;
    double selected = 0.0;
};
CondState cond;

// Negative infinity is not caught and passes through unchanged.
bool out_of_range(double value)
{
    return std::isnan(value) || (std::isinf(value) && value > 0);
}

}  // namespace

int ptree_cond_pending() { return cond.active && cond.taking; }
void ptree_cond_clear() { cond = CondState{}; }

double ptree_plus(double a, double b) { return a + b; }
double ptree_minus(double a, double b) { return a - b; }
double ptree_times(double a, double b) { return a * b; }
double ptree_divide(double a, double b) { return b == 0.0 ? HUGE_VALUE : a / b; }

double ptree_power(double a, double b)
{
    // Must come before the zero-base case below, which would give 1e100 for an exponent of 0.
    if (a == 0.0 && b == 0.0)
        return 0.0;
    if (a < 0.0) {
        // A negative base has a real power only for whole exponents, so one within 1e-13 of a
        // whole number is rounded: (-2)^3 is -8. Otherwise the base becomes 1e-100, and (-2)^0.5
        // gives 1e-50.
        double whole = std::round(b);
        if (std::fabs(b - whole) <= 1e-13)
            b = whole;
        else
            a = 1e-100;
    }
    if (a == 0.0)
        return b > 0.0 ? 0.0 : HUGE_VALUE;
    double result = std::pow(a, b);
    return result > HUGE_VALUE ? HUGE_VALUE : result;
}

double ptree_gt(double a, double b) { return a > b ? ptree_lone : ptree_lzero; }
double ptree_lt(double a, double b) { return a < b ? ptree_lone : ptree_lzero; }
double ptree_and(double a, double b) { return a > ptree_lthresh && b > ptree_lthresh ? ptree_lone : ptree_lzero; }
double ptree_or(double a, double b) { return a > ptree_lthresh || b > ptree_lthresh ? ptree_lone : ptree_lzero; }

double ptree_cond_test(double condition, double branch)
{
    cond.active = 1;
    if (cond.depth == 0)
        cond.taking = 1;
    cond.depth++;
    // Stored before the condition is looked at; that is harmless, as ptree_cond_select checks
    // taking first.
    if (cond.taking)
        cond.selected = branch;
    if (condition <= ptree_lthresh)
        cond.taking = 0;
    return branch;
}

// The left value is ignored in favour of the recorded branch. For c ? 5 : 7, a c of 3.5 leaves
// taking at 1 and gives 5; a c of 0.3 clears it and gives 7. Both branches have been evaluated by
// then.
double ptree_cond_select(double, double right)
{
    cond.depth--;
    return cond.taking ? cond.selected : right;
}

double ptree_abs(double x, double) { return std::fabs(x); }
double ptree_sgn(double x, double) { return x > 0.0 ? 1.0 : x < 0.0 ? -1.0 : 0.0; }
double ptree_not(double x, double) { return x > ptree_lthresh ? ptree_lzero : ptree_lone; }
double ptree_uminus(double x, double) { return -x; }
double ptree_sqrt(double x, double) { return x < 0.0 ? 0.0 : std::sqrt(x); }

double ptree_exp(double x, double)
{
    if (x <= EXP_LIMIT)
        return std::exp(x);
    // At the limit the factor is 1 and at 231.26 it is 2, so value and slope join without a jump.
    return std::exp(EXP_LIMIT) * (x - (EXP_LIMIT - 1.0));  // continued along the tangent
}

double ptree_expl(double x, double limit)
{
    if (x < limit)
        return ptree_exp(x, 0.0);
    // Linear beyond the limit: x = limit + 1 gives twice e^limit.
    return ptree_exp(limit, 0.0) * (x - limit + 1.0);
}

// The slope of ptree_expl: it stays at e^limit once x passes the limit.
double ptree_expld(double x, double limit)
{
    return ptree_exp(x < limit ? x : limit, 0.0);
}

static double log_argument(double x)
{
    // Confining the argument to 1e-100 ... 1e100 keeps ln within about -230.26 ... 230.26.
    if (x <= 0.0)
        return 1e-100;
    return x > 1e100 ? 1e100 : x;
}
double ptree_ln(double x, double) { return std::log(log_argument(x)); }
double ptree_log(double x, double) { return std::log10(log_argument(x)); }

static constexpr double PI = 3.141592653589793;
// Whole periods are removed first, keeping the sign: 7 becomes about 0.717. The tangent below uses
// a period of PI.
double ptree_sin(double x, double) { return std::sin(x - 2.0 * PI * std::trunc(x / (2.0 * PI))); }
double ptree_cos(double x, double) { return std::cos(x - 2.0 * PI * std::trunc(x / (2.0 * PI))); }
double ptree_tan(double x, double) { return std::tan(x - PI * std::trunc(x / PI)); }
// Outside -1 ... 1 this and acos give NaN, which ptree_eval reports and replaces.
double ptree_asin(double x, double) { return std::asin(x); }
double ptree_acos(double x, double) { return std::acos(x); }
double ptree_atan(double x, double) { return std::atan(x); }
double ptree_sinh(double x, double) { return std::sinh(x); }
double ptree_cosh(double x, double) { return std::cosh(x); }
double ptree_tanh(double x, double) { return std::tanh(x); }
double ptree_asinh(double x, double) { return std::log(x + std::sqrt(x * x + 1.0)); }

double ptree_acosh(double x, double)
{
    if (x < 1.0)
        x = 1.0;
    return std::log(x + std::sqrt(x * x - 1.0));
}

double ptree_atanh(double x, double)
{
    // Arguments at or past either pole are moved inside it by the margin of the latest ptree_eval
    // call.
    if (x >= 1.0)
        x = 1.0 - small_value;
    else if (x <= -1.0)
        x = small_value - 1.0;
    return 0.5 * std::log((1.0 + x) / (1.0 - x));
}

double ptree_param_number(double, double) { return 0.0; }

double ptree_param(const char *device, const char *parameter)
{
    // Starts zeroed, so a request that stores nothing yields 0.
    ParmValue value{};
    char *name = const_cast<char *>(device);
    inp_ask_part_param(&name, parameter, &value);
    return value.rValue;
}

// Returns 0 on success and 1 for a node it cannot evaluate. An out-of-range result is no failure:
// it is reported, replaced and used.
int ptree_eval(PtreeNode *node, double small, double *result, double *vals)
{
    small_value = small;
    switch (node->type) {
    case PT_PLUS: case PT_MINUS: case PT_TIMES: case PT_DIVIDE: case PT_POWER:
    case PT_GT: case PT_LT: case PT_AND: case PT_OR: case PT_TERN: case PT_COLON: {
        double left = 0.0;
        double right = 0.0;
        if (ptree_eval(node->left, small, &left, vals))
            return 1;
        // In ((c1 ? a) : (c2 ? b)) : d with c1 true, the inner ":" returns early without writing
        // *result. The outer ":" takes a from cond.selected, so the missing value is not used.
        if (node->type == PT_COLON && node->right->type == PT_TERN) {
            // a chained conditional whose first test already chose its branch
            if (ptree_cond_pending())
                return 0;
            // When c1 failed, depth is still 1 and taking 0; without the reset the next test would
            // not set taking again and b could never be chosen.
            ptree_cond_clear();
        }
        if (ptree_eval(node->right, small, &right, vals))
            return 1;
        double value = node->routine(left, right);
        if (out_of_range(value)) {
            StreamPrintf(ErrorStream, "Error: %lg, %lg out of range for %s\n", left, right, node->text);
            value = HUGE_VALUE;
        }
        *result = value;
        return 0;
    }
    case PT_FUNCTION: {
        PtreeNode *arg = node->left;
        double first = 0.0;
        double second = 0.0;
        double value;
        // Plain names have no value, and evaluating one is an error, so a pair of names is caught
        // first and read as a device and its parameter.
        if (arg->type == PT_COMMA && arg->left->type == PT_NAME && arg->right->type == PT_NAME) {
            *result = ptree_param(arg->left->text, arg->right->text);
            return 0;
        }
        // Only a pair supplies a second argument; otherwise second stays 0.0.
        if (arg->type == PT_COMMA) {
            if (ptree_eval(arg->left, small, &first, vals) || ptree_eval(arg->right, small, &second, vals))
                return 1;
        } else if (ptree_eval(arg, small, &first, vals)) {
            return 1;
        }
        value = node->routine(first, second);
        if (out_of_range(value)) {
            StreamPrintf(ErrorStream, "Error: %lg out of range for %s\n", first, node->text);
            value = HUGE_VALUE;
        }
        *result = value;
        return 0;
    }
    case PT_CONSTANT:
        *result = node->constant;
        return 0;
    case PT_VARIABLE:
        *result = vals[node->varIndex];
        return 0;
    default:
        StreamPrintf(ErrorStream, "Internal Error: bad node type %d\n", node->type);
        return 1;
    }
}

int ptree_eval_derivs(Ptree *tree, double small, double *value, double *vals, double *derivs)
{
    ptree_cond_clear();
    if (int error = ptree_eval(tree->tree, small, value, vals))
        return error;
    for (int v = 0; v < tree->numVars; v++) {
        // State left by the previous tree would otherwise influence this one's conditionals.
        ptree_cond_clear();
        if (!tree->derivs[v]) {
            derivs[v] = 0.0;  // no derivative tree: the rule is undefined there
            continue;
        }
        // On failure *value and the earlier derivatives have already been written; only a return
        // of 0 means all of them are filled.
        if (int error = ptree_eval(tree->derivs[v], small, &derivs[v], vals))
            return error;
    }
    return 0;
}
