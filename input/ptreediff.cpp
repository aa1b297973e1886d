// Expression parse trees: the folding constructors and the symbolic differentiation that gives
// every variable of a tree its derivative tree. Subtrees are shared, never copied.
#include <cmath>

#include "base/shellsvc.h"
#include "input/ptree.h"

namespace {

// Builds simplified expression trees and derives new ones from them. The differentiation walks a
// tree recursively and assembles each calculus rule through the two folding constructors, so
// constants collapse and neutral operands vanish while the derivative grows. A part that cannot be
// made is null, and the constructors pass that null up to the root. Operands are linked in as they
// are and a constructor may return its own argument, so a node must not be altered once it is part
// of a tree.
bool is_const(const PtreeNode *node) { return node->type == PT_CONSTANT; }
bool is_zero(const PtreeNode *node) { return is_const(node) && node->constant == 0.0; }
bool is_one(const PtreeNode *node) { return is_const(node) && node->constant == 1.0; }

// The conditional operators and "," are left out, so they remain nodes even over two constants.
bool folds(int op)
{
    switch (op) {
    case PT_PLUS: case PT_MINUS: case PT_TIMES: case PT_DIVIDE: case PT_POWER:
    case PT_GT: case PT_LT: case PT_AND: case PT_OR:
        return true;
    default:
        return false;
    }
}

// Must be called only for operators that folds accepts; that leaves "|" as the one case reaching
// the default.
double fold(int op, double a, double b)
{
    switch (op) {
    case PT_PLUS: return a + b;
    case PT_MINUS: return a - b;
    case PT_TIMES: return a * b;
    case PT_DIVIDE: return a / b;
    case PT_POWER: return std::pow(a, b);
    case PT_GT: return a > b ? ptree_lone : ptree_lzero;
    case PT_LT: return a >= b ? ptree_lzero : ptree_lone;
    case PT_AND: return a > ptree_lthresh && b > ptree_lthresh ? ptree_lone : ptree_lzero;
    default: return a > ptree_lthresh || b > ptree_lthresh ? ptree_lone : ptree_lzero;  // "|"
    }
}

PtreeNode *constant(double value) { return ptree_make_const(value); }
PtreeNode *op(int number, PtreeNode *left, PtreeNode *right) { return ptree_make_binop(number, left, right); }
PtreeNode *fn(int number, PtreeNode *arg) { return ptree_make_function(number, arg); }
PtreeNode *square(PtreeNode *x) { return op(PT_POWER, x, constant(2.0)); }
PtreeNode *reciprocal(PtreeNode *x) { return op(PT_DIVIDE, constant(1.0), x); }

// f'(x) of a function node; null when the rule is not defined.
PtreeNode *function_slope(const PtreeNode *node)
{
    // Only the outer slope is built here, in terms of the argument x; the caller multiplies by the
    // derivative of x.
    PtreeNode *x = node->left;
    switch (node->funcNumber) {
    case PTF_ACOS: return op(PT_DIVIDE, constant(-1.0), fn(PTF_SQRT, op(PT_MINUS, constant(1.0), square(x))));
    case PTF_ACOSH: return reciprocal(fn(PTF_SQRT, op(PT_MINUS, square(x), constant(1.0))));
    case PTF_ASIN: return reciprocal(fn(PTF_SQRT, op(PT_MINUS, constant(1.0), square(x))));
    case PTF_ASINH: return reciprocal(fn(PTF_SQRT, op(PT_PLUS, square(x), constant(1.0))));
    case PTF_ATAN: return reciprocal(op(PT_PLUS, square(x), constant(1.0)));
    case PTF_ATANH: return reciprocal(op(PT_MINUS, constant(1.0), square(x)));
    case PTF_COS: return fn(PTF_UMINUS, fn(PTF_SIN, x));
    case PTF_COSH: return fn(PTF_SINH, x);
    case PTF_EXP: return fn(PTF_EXP, x);
    case PTF_LN: return reciprocal(x);
    // log is base 10, so its slope is 1 / (x ln 10); the constant is 1 / ln 10.
    case PTF_LOG: return op(PT_DIVIDE, constant(0.4342944819032518), x);
    case PTF_SIN: return fn(PTF_COS, x);
    case PTF_SINH: return fn(PTF_COSH, x);
    case PTF_SQRT: return reciprocal(op(PT_TIMES, fn(PTF_SQRT, x), constant(2.0)));
    case PTF_TAN: return reciprocal(square(fn(PTF_COS, x)));
    case PTF_TANH: return reciprocal(square(fn(PTF_COSH, x)));
    case PTF_UMINUS: return constant(-1.0);
    case PTF_ABS: return fn(PTF_SGN, x);
    default:
        return nullptr;
    }
}

}  // namespace

PtreeNode *ptree_make_binop(int number, PtreeNode *left, PtreeNode *right)
{
    if (!left || !right)
        return nullptr;  // an operand that could not be made was reported already
    // Done before the identities below, so for a folding operator at most one operand is still
    // constant there.
    if (folds(number) && is_const(left) && is_const(right))
        return constant(fold(number, left->constant, right->constant));
    switch (number) {
    case PT_PLUS:
        if (is_zero(left))
            return right;
        if (is_zero(right))
            return left;
        break;
    case PT_MINUS:
        if (is_zero(right))
            return left;
        if (is_zero(left))
            return fn(PTF_UMINUS, right);
        break;
    case PT_TIMES:
        // Returns the zero node itself. This is what prunes derivatives: for 3 * x the product
        // rule gives 0 * x + 3 * 1, which becomes 0 + 3 and then the single constant 3.
        if (is_zero(left))
            return left;
        if (is_zero(right))
            return right;
        if (is_one(left))
            return right;
        if (is_one(right))
            return left;
        break;
    case PT_DIVIDE:
        // 0 / x becomes 0 without regard to the value x takes later.
        if (is_zero(left) || is_one(right))
            return left;
        break;
    case PT_POWER:
        if (is_zero(right))
            return constant(1.0);
        if (is_one(right))
            return left;
        break;
    default:
        break;
    }
    const PtreeOpRow *row = ptree_find_op(number);
    if (!row) {
        StreamPrintf(ErrorStream, "Internal Error: bad type %d\n", number);
        return nullptr;
    }
    // The memory comes zero-filled, so the fields an operator does not use stay zero.
    PtreeNode *node = (PtreeNode *)ptree_alloc(sizeof(PtreeNode));
    node->type = number;
    node->text = row->text;
    node->routine = row->routine;
    node->left = left;
    node->right = right;
    return node;
}

PtreeNode *ptree_make_function(int number, PtreeNode *arg)
{
    const PtreeFuncRow *row = ptree_find_function(number);
    if (!row) {
        StreamPrintf(ErrorStream, "Internal Error: bad type %d\n", number);
        return nullptr;
    }
    if (!arg)
        return nullptr;
    // The function runs at once and only its value is kept; 0.0 fills the second parameter.
    if (is_const(arg))
        return constant(row->routine(arg->constant, 0.0));
    PtreeNode *node = (PtreeNode *)ptree_alloc(sizeof(PtreeNode));
    node->type = PT_FUNCTION;
    node->left = arg;
    node->text = row->name;
    node->funcNumber = row->number;
    node->routine = row->routine;
    return node;
}

// Variables other than varIndex count as constants. The result can share subtrees with the input,
// so both must stay alive together.
PtreeNode *ptree_differentiate(PtreeNode *node, int varIndex)
{
    if (!node)
        return nullptr;
    PtreeNode *left = node->left;
    PtreeNode *right = node->right;
    switch (node->type) {
    case PT_CONSTANT:
        return constant(0.0);
    case PT_VARIABLE:
        return constant(node->varIndex == varIndex ? 1.0 : 0.0);
    case PT_PLUS:
    case PT_MINUS:
        return op(node->type, ptree_differentiate(left, varIndex), ptree_differentiate(right, varIndex));
    case PT_TIMES:
        // Product rule: u'v + uv'.
        return op(PT_PLUS, op(PT_TIMES, ptree_differentiate(left, varIndex), right),
                  op(PT_TIMES, left, ptree_differentiate(right, varIndex)));
    case PT_DIVIDE:
        // Quotient rule: (u'v - uv') / v^2.
        return op(PT_DIVIDE,
                  op(PT_MINUS, op(PT_TIMES, ptree_differentiate(left, varIndex), right),
                     op(PT_TIMES, left, ptree_differentiate(right, varIndex))),
                  square(right));
    case PT_POWER:
        // A constant exponent keeps ln of the base out of the result, so it also serves negative
        // bases. For x^2 this gives 2 * x^1 * 1, which the constructor reduces to 2 * x.
        if (is_const(right)) {
            double c = right->constant;
            return op(PT_TIMES, op(PT_TIMES, constant(c), op(PT_POWER, left, constant(c - 1.0))),
                      ptree_differentiate(left, varIndex));
        }
        // With a constant base the term holding the base's derivative is dropped, and ln of the
        // base folds to a number: 2^x gives 2^x * ln 2.
        if (is_const(left)) {
            return op(PT_TIMES, op(PT_TIMES, op(PT_POWER, left, right), fn(PTF_LN, left)),
                      ptree_differentiate(right, varIndex));
        }
        // General case u^v: u^v * ln(u) * v' + v * u^(v-1) * u'.
        return op(PT_PLUS,
                  op(PT_TIMES, op(PT_TIMES, op(PT_POWER, left, right), fn(PTF_LN, left)),
                     ptree_differentiate(right, varIndex)),
                  op(PT_TIMES, op(PT_TIMES, right, op(PT_POWER, left, op(PT_MINUS, right, constant(1.0)))),
                     ptree_differentiate(left, varIndex)));
    case PT_GT:
    case PT_LT:
    case PT_AND:
    case PT_OR:
    case PT_COLON:
        return op(node->type, ptree_differentiate(left, varIndex), ptree_differentiate(right, varIndex));
    case PT_TERN:
        // The condition is kept as it is, so the derivative switches branches exactly where the
        // function does; only the branch is differentiated. (c ? x*x) : 0 becomes (c ? x+x) : 0.
        return op(PT_TERN, left, ptree_differentiate(right, varIndex));
    case PT_FUNCTION:
        switch (node->funcNumber) {
        // These are treated as flat, so the argument's own derivative is not needed.
        case PTF_SGN:
        case PTF_NOT:
        case PTF_PARAM:
            return constant(0.0);
        case PTF_EXPL: {
            // The argument may be a pair "x , limit". Only x is differentiated, the limit counting
            // as constant, but the whole pair goes to PTF_EXPLD, which needs the limit too.
            PtreeNode *x = left->type == PT_COMMA ? left->left : left;
            return op(PT_TIMES, fn(PTF_EXPLD, left), ptree_differentiate(x, varIndex));
        }
        default:
            break;
        }
        // Stops numbers without a rule before function_slope is asked; the functions handled in
        // the switch above never get this far.
        if (node->funcNumber > PTF_EXPL || node->funcNumber < 0) {
            StreamPrintf(ErrorStream, "Internal Error: bad function # %d\n", node->funcNumber);
            return nullptr;
        }
        // Chain rule: sin(2*x) gives cos(2*x) * 2, the inner 2*x having collapsed to 2. A null
        // slope makes the whole product null.
        return op(PT_TIMES, function_slope(node), ptree_differentiate(left, varIndex));
    default:
        StreamPrintf(ErrorStream, "Internal error: bad node type %d\n", node->type);
        return nullptr;
    }
}
