// Vector expressions of the command language: the parse-tree record, the function and operator
// tables, the parser (words -> trees) and the evaluator (tree -> temporary vectors).
#pragma once
#include <cstdint>
#include <cstdio>

#include "output/cmath.h"
#include "output/vecdefs.h"

struct WordList;
struct ParseNode;

// One entry of the function table. Exactly one routine is set, except for "v", which has none
// (the evaluator looks the named vector up itself).
struct MathFunction {
    const char *name;
    CxFunction routine;
    CxPlotFunction plotRoutine;  // "interpolate" and "deriv": they also take the plots
};

// Operator routine: (left, right) for a binary operator, (operand, none) for a unary one.
using OperatorRoutine = DataVector *(*)(ParseNode *left, ParseNode *right);

struct MathOperator {
    int number;  // equals the lexer's token code of the operator
    const char *text;
    int arity;
    OperatorRoutine routine;
};

// A leaf has a value; a call has a function and its argument in left; an operator node has an
// operator and one (left) or two operands.
struct ParseNode {
    char *name;  // the expression's text, on the top node of each tree
    DataVector *value;
    const MathFunction *function;
    const MathOperator *oper;
    ParseNode *left;
    ParseNode *right;
    ParseNode *next;  // next tree when one text held several expressions
};

// The function table ending with "v" and then an entry with no name; the two entries of the
// unary operators; the binary and unary operator tables, each ending with number 0.
extern const MathFunction ft_funcs[];
extern const MathFunction ft_func_minus;
extern const MathFunction ft_func_not;
extern const MathOperator ft_ops[];
extern const MathOperator ft_uops[];

// Services of other front-end modules; an empty slot takes the plain path named beside it.
struct ParseSeams {
    WordList *(*valiasSubst)(WordList *words);                   // ft_valiassubst; empty: no aliases
    // ft_udfsubst: the expanded call as a new tree (copying what it needs of the argument, which
    // stays the caller's), or none; empty: no user-defined functions.
    ParseNode *(*udfSubst)(const char *name, ParseNode *argument);
};
extern ParseSeams ft_parse_seams;

// ---- parser ----
// The trees of every expression in the words, chained through next, or none after a message.
// With check set, every named leaf must have found its vector.
ParseNode *ft_parsewords(WordList *words, int check);
int checkvalid(ParseNode *chain);
// Frees the tree, its subtrees, its name and the trees chained after it; not the vectors.
void ft_freetree(ParseNode *tree);
double ft_pow10(int n);
// The two rewrites made before lexing: "][" becomes "] [" (a new text), and ft_normops turns
// "> =", "< =" and "! =" into ">=", "<=" and "<>" in place, keeping the length.
char *ft_splitbrackets(const char *text);
void ft_normops(char *text);

ParseNode *mkbnode(int number, ParseNode *left, ParseNode *right);
ParseNode *mkunode(int number, ParseNode *operand);
ParseNode *mkfnode(const char *name, ParseNode *argument);
ParseNode *mknnode(double value);
ParseNode *mksnode(const char *name);

// ---- evaluator ----
// The vector of the tree, possibly the head of a chain (wildcards); temporaries of the current
// plot. None after a message. Arithmetic faults are refused by the calculator's own checks, so
// an evaluation always returns.
DataVector *ft_evaluate(ParseNode *node);
DataVector *ft_apply(const MathFunction *function, ParseNode *argument);
DataVector *ft_binop(int character, CxOperator routine, ParseNode *left, ParseNode *right);
// A new text naming a result: 'a' "f(x)", 'b' "-(x)", 'c' "~(x)", '[' "v[i]", 'R' "v[[r]]",
// any other character "(l)c(r)".
char *ft_resultname(int character, const char *first, const char *second);
// While set, v(x) yields only the newest point of x (breakpoint conditions).
void ft_setbpeval(int flag);

DataVector *op_plus(ParseNode *left, ParseNode *right);
DataVector *op_minus(ParseNode *left, ParseNode *right);
DataVector *op_comma(ParseNode *left, ParseNode *right);
DataVector *op_times(ParseNode *left, ParseNode *right);
DataVector *op_mod(ParseNode *left, ParseNode *right);
DataVector *op_divide(ParseNode *left, ParseNode *right);
DataVector *op_power(ParseNode *left, ParseNode *right);
DataVector *op_eq(ParseNode *left, ParseNode *right);
DataVector *op_gt(ParseNode *left, ParseNode *right);
DataVector *op_lt(ParseNode *left, ParseNode *right);
DataVector *op_ge(ParseNode *left, ParseNode *right);
DataVector *op_le(ParseNode *left, ParseNode *right);
DataVector *op_ne(ParseNode *left, ParseNode *right);
DataVector *op_and(ParseNode *left, ParseNode *right);
DataVector *op_or(ParseNode *left, ParseNode *right);
DataVector *op_ind(ParseNode *left, ParseNode *right);
DataVector *op_range(ParseNode *left, ParseNode *right);
DataVector *op_uminus(ParseNode *operand, ParseNode *unused);
DataVector *op_not(ParseNode *operand, ParseNode *unused);

// ---- user-defined functions ----
void com_function(WordList *args);
void com_functionundef(WordList *args);
ParseNode *ft_udfsubst(const char *name, ParseNode *argument);
void ft_udfprint(const char *name);
void ft_printtree(const ParseNode *tree, FILE *stream);
