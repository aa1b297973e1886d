// Expression evaluator: trees to temporary vectors of the current plot, with function calls,
// binary operators on operands of different lengths, indexing and scale ranges.
#include "output/ftparse.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"

// Evaluates parse trees recursively into vectors. ft_evaluate returns a leaf's own vector, sends
// functions to ft_apply and operators to their table routine; the op_ routines lead to ft_binop,
// ft_apply or the two indexing routines, which evaluate their operands through ft_evaluate again.
// Computed results are new vectors registered with vec_new once they are filled in. An error
// prints a message where it is found and travels up as null, so each caller tests for null. The
// flag bp_eval affects nothing but v().
static int bp_eval = 0;

// The flag stays as set until the next call, so whoever turns it on must turn it off again.
void ft_setbpeval(int flag) { bp_eval = flag; }

// Builds the name of a result from its operands' names: '+' with a and b gives (a)+(b), '[' gives
// a[b], and 'a' with a function name gives a call such as db(out). The caller owns the returned
// string.
char *ft_resultname(int character, const char *first, const char *second)
{
    std::string a = first ? first : "", b = second ? second : "", r;
    switch (character) {
    case 'a': r = a + "(" + b + ")"; break;
    case 'b': r = "-(" + a + ")"; break;
    case 'c': r = "~(" + a + ")"; break;
    case '[': r = a + "[" + b + "]"; break;
    case 'R': r = a + "[[" + b + "]]"; break;
    default: r = "(" + a + ")" + char(character) + "(" + b + ")"; break;
    }
    return dup_string(r.c_str());
}

// A new temporary without data, taking over `name`.
static DataVector *new_result(char *name, int32_t type, uint16_t flags)
{
    DataVector *v = vec_alloc("", type, flags, 0);
    // The name made by vec_alloc is freed before its pointer is replaced, or it would leak.
    vtmem_free(&v->name);
    v->name = name;
    return v;
}

static void take_looks(DataVector *to, const DataVector *from)
{
    to->gridType = from->gridType;
    to->plotStyle = from->plotStyle;
    // Each vector gets its own copy of the colour name, so freeing one leaves the other intact.
    to->colourName = from->colourName ? dup_string(from->colourName) : nullptr;
}

static void *data_of(const DataVector *v)
{
    // The VF_REAL or VF_COMPLEX flag decides which of the two pointers holds the data; pass
    // kind_of along with this so that the receiver reads the right type.
    return isreal(v) ? static_cast<void *>(v->realData) : static_cast<void *>(v->complexData);
}

static int kind_of(const DataVector *v) { return isreal(v) ? CX_REAL : CX_COMPLEX; }

// A double as an int, clamped into the int range; not-a-number counts as 0.
static int to_index(double x)
{
    // Converting a NaN or an out-of-range double to int is undefined, hence the tests first. Other
    // values truncate toward zero: 2.9 gives 2 and -0.5 gives 0.
    if (std::isnan(x))
        return 0;
    if (x >= double(INT_MAX))
        return INT_MAX;
    if (x <= double(INT_MIN))
        return INT_MIN;
    return int(x);
}

DataVector *ft_evaluate(ParseNode *node)
{
    if (!node)
        return nullptr;
    DataVector *d;
    if (node->value) {
        // A leaf yields the stored vector itself and not a copy, so operators must build new
        // results and leave their operands unchanged.
        d = node->value;
    } else if (node->function) {
        d = ft_apply(node->function, node->left);
    } else if (node->oper) {
        d = node->oper->arity == 1 ? node->oper->routine(node->left, nullptr)
                                   : node->oper->routine(node->left, node->right);
    } else {
        StreamPrintf(ErrorStream, "ft_evaluate: Internal Error: bad node\n");
        return nullptr;
    }
    if (!d)
        return nullptr;
    // A chain holds several vectors, which would all end up under one name, so just a single
    // result is renamed.
    if (node->name && !ft_debug.eval && !d->chain)
        vec_rename(d, node->name);
    // Length 0 marks a name that was not found; an op_range result that picked no points also ends
    // here.
    if (d->length == 0) {
        StreamPrintf(ErrorStream, "Error: no such vector %s\n", d->name ? d->name : "");
        return nullptr;
    }
    return d;
}

// v(x): the vector of that name in the current plot, as a copy.
static DataVector *apply_v(ParseNode *argument)
{
    // The argument is used for its name and never evaluated, so it must be a bare leaf.
    if (!argument || !argument->value || argument->function || argument->oper) {
        StreamPrintf(ErrorStream, "Error: v() takes the name of a vector\n");
        return nullptr;
    }
    DataVector *leaf = argument->value;
    std::string name = leaf->name ? leaf->name : "";
    // A leaf of one point, such as the number 3, is looked up as v(3); one of another length is
    // looked up under its own name.
    if (leaf->length == 1)
        name = "v(" + name + ")";
    DataVector *found = vec_find_in_plot(name.c_str(), plot_cur);
    if (!found) {
        StreamPrintf(ErrorStream, "Error: no such vector %s\n", name.c_str());
        return nullptr;
    }
    // Working on a copy keeps the unchaining and trimming below away from the stored vector.
    DataVector *copy = vec_copy(found);
    copy->chain = nullptr;
    if (bp_eval && copy->length > 1) {
        // Only the newest point.
        if (isreal(copy))
            copy->realData[0] = copy->realData[copy->length - 1];
        else
            copy->complexData[0] = copy->complexData[copy->length - 1];
        // For 100 points, element 99 has just been moved to element 0, so the vector now holds
        // that single value.
        copy->length = 1;
    }
    vec_new(copy);
    return copy;
}

DataVector *ft_apply(const MathFunction *function, ParseNode *argument)
{
    if (!function)
        return nullptr;
    // Must come before the argument is evaluated, because apply_v needs the node itself.
    if (!function->routine && !function->plotRoutine)
        return apply_v(argument);
    DataVector *arg = ft_evaluate(argument);
    if (!arg)
        return nullptr;
    DataVector *head = nullptr, *tail = nullptr;
    // The function is applied to each vector of a chain, and the results are chained in the same
    // order; one failure makes the whole call return null.
    for (DataVector *v = arg; v; v = v->chain) {
        int newLength = 0, newType = 0;
        void *data;
        if (function->plotRoutine)
            data = function->plotRoutine(data_of(v), kind_of(v), v->length, &newLength, &newType, v->plot,
                                         plot_cur);
        else
            data = function->routine(data_of(v), kind_of(v), v->length, &newLength, &newType);
        if (!data)
            return nullptr;
        char *name;
        // Unary minus and not are ordinary function records, recognised by address so that they
        // get operator names such as -(a) instead of call names.
        if (function == &ft_func_minus)
            name = ft_resultname('b', v->name, nullptr);
        else if (function == &ft_func_not)
            name = ft_resultname('c', v->name, nullptr);
        else
            name = ft_resultname('a', function->name, v->name);
        // Real or complex comes from what the routine reported and not from the argument, since a
        // function may turn complex data into real.
        uint16_t flags = uint16_t((v->flags & 0x1c) | (newType == CX_REAL ? VF_REAL : VF_COMPLEX));
        DataVector *r = new_result(name, v->type, flags);
        if (newType == CX_REAL)
            r->realData = static_cast<double *>(data);
        else
            r->complexData = static_cast<VecComplex *>(data);
        r->length = newLength;
        r->scale = v->scale;
        take_looks(r, v);
        r->numDims = v->numDims;
        std::memcpy(r->dims, v->dims, sizeof r->dims);
        vec_new(r);
        if (tail)
            tail->chain = r;
        else
            head = r;
        tail = r;
    }
    return head;
}

static bool is_truth_operator(int c)
{
    return c == '=' || c == '>' || c == '<' || c == 'G' || c == 'L' || c == 'N' || c == '&' || c == '|';
}

// The operand's data extended to `length` points by repeating its last point.
static std::vector<VecComplex> extended_complex(const DataVector *v, int length)
{
    // Extending 1, 2, 3 to five points gives 1, 2, 3, 3, 3, so a scalar operand acts as a
    // constant.
    std::vector<VecComplex> out(size_t(length), VecComplex{0.0, 0.0});
    for (int i = 0; i < length && v->length > 0; i++)
        out[size_t(i)] = v->complexData[std::min(i, v->length - 1)];
    return out;
}

static std::vector<double> extended_real(const DataVector *v, int length)
{
    std::vector<double> out(size_t(length), 0.0);
    for (int i = 0; i < length && v->length > 0; i++)
        out[size_t(i)] = v->realData[std::min(i, v->length - 1)];
    return out;
}

DataVector *ft_binop(int character, CxOperator routine, ParseNode *left, ParseNode *right)
{
    DataVector *l = ft_evaluate(left);
    if (!l)
        return nullptr;
    DataVector *r = ft_evaluate(right);
    if (!r)
        return nullptr;
    if (l->chain || r->chain) {
        StreamPrintf(ErrorStream, "Warning: no operations on wildcards yet.\n");
        if (l->chain && r->chain)
            StreamPrintf(ErrorStream, "\t(You couldn't do that one anyway)\n");
        return nullptr;
    }
    int length = std::max(l->length, r->length);
    // These buffers must live until routine has run, since ld and rd may point into them.
    std::vector<double> lr, rr;
    std::vector<VecComplex> lc, rc;
    void *ld = data_of(l), *rd = data_of(r);
    if (l->length < length) {
        if (isreal(l))
            ld = (lr = extended_real(l, length)).data();
        else
            ld = (lc = extended_complex(l, length)).data();
    }
    if (r->length < length) {
        if (isreal(r))
            rd = (rr = extended_real(r, length)).data();
        else
            rd = (rc = extended_complex(r, length)).data();
    }
    void *data = routine(ld, rd, kind_of(l), kind_of(r), length);
    if (!data)
        return nullptr;
    // This must agree with the kind of array the routine returned, because it chooses the pointer
    // that takes the data. Comparisons and logical operators give real results even for complex
    // operands, while cx_comma joins two real values into complex ones.
    bool real = is_truth_operator(character) || (isreal(l) && isreal(r) && routine != cx_comma);
    // The permanent flag is dropped so that a result does not inherit it from a stored operand.
    uint16_t flags = uint16_t((l->flags | r->flags) & ~(VF_REAL | VF_COMPLEX | VF_PERMANENT));
    flags = uint16_t(flags | (real ? VF_REAL : VF_COMPLEX));
    DataVector *res = new_result(ft_resultname(character, l->name, r->name), l->type, flags);
    if (real)
        res->realData = static_cast<double *>(data);
    else
        res->complexData = static_cast<VecComplex *>(data);
    res->length = length;
    take_looks(res, l);
    // The result keeps a scale only if both operands share it; otherwise neither could be chosen
    // over the other.
    res->scale = l->scale == r->scale ? l->scale : nullptr;
    vec_new(res);
    return res;
}

// The character settles the result's name and whether it is a truth value, the cx_ routine does
// the arithmetic; the two must be changed together.
DataVector *op_plus(ParseNode *l, ParseNode *r) { return ft_binop('+', cx_add, l, r); }
DataVector *op_minus(ParseNode *l, ParseNode *r) { return ft_binop('-', cx_sub, l, r); }
DataVector *op_comma(ParseNode *l, ParseNode *r) { return ft_binop(',', cx_comma, l, r); }
DataVector *op_times(ParseNode *l, ParseNode *r) { return ft_binop('*', cx_mul, l, r); }
DataVector *op_mod(ParseNode *l, ParseNode *r) { return ft_binop('%', cx_mod, l, r); }
DataVector *op_divide(ParseNode *l, ParseNode *r) { return ft_binop('/', cx_div, l, r); }
DataVector *op_power(ParseNode *l, ParseNode *r) { return ft_binop('^', cx_power, l, r); }
DataVector *op_eq(ParseNode *l, ParseNode *r) { return ft_binop('=', cx_eq, l, r); }
DataVector *op_gt(ParseNode *l, ParseNode *r) { return ft_binop('>', cx_gt, l, r); }
DataVector *op_lt(ParseNode *l, ParseNode *r) { return ft_binop('<', cx_lt, l, r); }
DataVector *op_ge(ParseNode *l, ParseNode *r) { return ft_binop('G', cx_ge, l, r); }
DataVector *op_le(ParseNode *l, ParseNode *r) { return ft_binop('L', cx_le, l, r); }
DataVector *op_ne(ParseNode *l, ParseNode *r) { return ft_binop('N', cx_ne, l, r); }
DataVector *op_and(ParseNode *l, ParseNode *r) { return ft_binop('&', cx_and, l, r); }
DataVector *op_or(ParseNode *l, ParseNode *r) { return ft_binop('|', cx_or, l, r); }
// The unused second parameter gives unary operators the same type as binary ones in the operator
// table; ft_evaluate passes null for it.
DataVector *op_uminus(ParseNode *operand, ParseNode *) { return ft_apply(&ft_func_minus, operand); }
DataVector *op_not(ParseNode *operand, ParseNode *) { return ft_apply(&ft_func_not, operand); }

// Clamps a block bound into 0 .. blocks-1 with the warning of its kind.
static int clamp_bound(int bound, int blocks, const char *which)
{
    if (bound < 0) {
        StreamPrintf(ErrorStream, "Warning: %s limit %d should be 0\n", which, bound);
        return 0;
    }
    // With 10 blocks a bound of 12 becomes 9, the last valid index.
    if (bound >= blocks) {
        StreamPrintf(ErrorStream, "Warning: %s limit %d should be %d\n", which, bound, blocks - 1);
        return blocks - 1;
    }
    return bound;
}

DataVector *op_ind(ParseNode *left, ParseNode *right)
{
    DataVector *v = ft_evaluate(left);
    if (!v)
        return nullptr;
    DataVector *ind = ft_evaluate(right);
    if (!ind)
        return nullptr;
    int numDims = v->numDims;
    int dims[MAXDIMS] = {};
    // A vector without several dimensions is treated as one dimension of single-point blocks.
    if (numDims < 2) {
        numDims = 1;
        dims[0] = v->length;
        if (v->length <= 1) {
            StreamPrintf(ErrorStream, "Error: no indexing on a scalar (%s)\n", v->name);
            return nullptr;
        }
    } else {
        numDims = std::min(numDims, MAXDIMS);
        long product = 1;
        for (int i = 0; i < numDims; i++) {
            dims[i] = v->dims[i];
            product *= v->dims[i];
        }
        // The block size comes from dividing the length by the last dimension, so the dimensions
        // must account for every point.
        if (product != v->length) {
            StreamPrintf(ErrorStream, "op_ind: Internal Error: len %d should be %ld\n", v->length, product);
            return nullptr;
        }
    }
    if (ind->length != 1) {
        StreamPrintf(ErrorStream, "Error: index %s is not of length 1\n", ind->name);
        return nullptr;
    }
    // Indexing selects along the last dimension, whose blocks lie one after another. With dims 3
    // and 4 and length 12 there are 4 blocks of 3 points, and index 2 copies points 6 to 8.
    int blocks = dims[numDims - 1];
    if (blocks <= 0) {
        StreamPrintf(ErrorStream, "Error: no indexing on a scalar (%s)\n", v->name);
        return nullptr;
    }
    int blockSize = v->length / blocks;
    // A complex index is a range, with the start in its real part and the end in its imaginary
    // part, as the comma operator builds it from two real values.
    bool range = !isreal(ind);
    int first, second;
    if (range) {
        first = to_index(ind->complexData[0].real);
        second = to_index(ind->complexData[0].imag);
    } else {
        first = second = to_index(ind->realData[0]);
    }
    int upper = clamp_bound(std::max(first, second), blocks, "upper");
    int lower = clamp_bound(std::min(first, second), blocks, "lower");
    // A range of 5,2 gives upper 5 and lower 2 and copies blocks 5, 4, 3, 2.
    bool reverse = second < first;

    int count = upper - lower + 1;
    DataVector *res = new_result(ft_resultname('[', v->name, ind->name), v->type,
                                 uint16_t(v->flags & ~VF_PERMANENT));
    res->length = count * blockSize;
    if (isreal(v))
        res->realData = static_cast<double *>(vtmem_calloc(size_t(std::max(res->length, 1)), sizeof(double)));
    else
        res->complexData =
            static_cast<VecComplex *>(vtmem_calloc(size_t(std::max(res->length, 1)), sizeof(VecComplex)));
    for (int k = 0; k < count; k++) {
        int block = reverse ? upper - k : lower + k;
        for (int i = 0; i < blockSize; i++) {
            // Reversal applies to whole blocks; the points inside a block keep their order.
            int from = block * blockSize + i, to = k * blockSize + i;
            if (isreal(v))
                res->realData[to] = v->realData[from];
            else
                res->complexData[to] = v->complexData[from];
        }
    }
    take_looks(res, v);
    if (range) {
        res->numDims = v->numDims;
        std::memcpy(res->dims, v->dims, sizeof res->dims);
    } else {
        // A single index removes the last dimension: dims 3 and 4 leave 3, and a flat vector ends
        // with none.
        res->numDims = std::max(numDims - 1, 0);
        for (int i = 0; i < res->numDims; i++)
            res->dims[i] = dims[i];
    }
    // The old scale need not line up with the selected points, so the result serves as its own.
    res->scale = res;
    vec_new(res);
    return res;
}

DataVector *op_range(ParseNode *left, ParseNode *right)
{
    DataVector *v = ft_evaluate(left);
    if (!v)
        return nullptr;
    DataVector *ind = ft_evaluate(right);
    if (!ind)
        return nullptr;
    // The vector's own scale takes precedence over that of its plot.
    DataVector *scale = v->scale ? v->scale : (v->plot ? v->plot->scale : nullptr);
    if (!scale) {
        StreamPrintf(ErrorStream, "Error: no scale for vector %s\n", v->name);
        return nullptr;
    }
    if (ind->length != 1) {
        StreamPrintf(ErrorStream, "Error: strange range specification\n");
        return nullptr;
    }
    double from, to;
    // A single value picks the points whose scale equals it exactly.
    if (isreal(ind)) {
        from = to = ind->realData[0];
    } else {
        from = ind->complexData[0].real;
        to = ind->complexData[0].imag;
    }
    double lo = std::min(from, to), hi = std::max(from, to);
    // For a complex scale the real part alone is compared.
    auto scale_at = [&](int i) { return isreal(scale) ? scale->realData[i] : scale->complexData[i].real; };
    auto inside = [&](int i) { return scale_at(i) >= lo && scale_at(i) <= hi; };

    int expected = 0;
    for (int i = 0; i < scale->length; i++)
        if (inside(i))
            expected++;
    // Only points that have a scale value can be tested.
    int n = std::min(v->length, scale->length);
    std::vector<int> picked;
    for (int k = 0; k < n; k++) {
        // With scale values 0 to 4 and the range 3,1 the points are visited from the end, so they
        // are picked in the order 3, 2, 1.
        int i = from > to ? n - 1 - k : k;
        if (inside(i))
            picked.push_back(i);
    }
    // The counts differ when the scale has matching points beyond the vector's end; the message is
    // printed, but the points found are still returned.
    if (int(picked.size()) != expected)
        StreamPrintf(ErrorStream, "Error: something funny..\n");

    DataVector *res = new_result(ft_resultname('R', v->name, ind->name), v->type,
                                 uint16_t(v->flags & ~VF_PERMANENT));
    res->length = int(picked.size());
    if (isreal(v)) {
        // At least one element is requested, so an empty selection does not ask for a zero-size
        // block.
        res->realData = static_cast<double *>(vtmem_calloc(std::max<size_t>(picked.size(), 1), sizeof(double)));
        for (size_t k = 0; k < picked.size(); k++)
            res->realData[k] = v->realData[picked[k]];
    } else {
        res->complexData =
            static_cast<VecComplex *>(vtmem_calloc(std::max<size_t>(picked.size(), 1), sizeof(VecComplex)));
        for (size_t k = 0; k < picked.size(); k++)
            res->complexData[k] = v->complexData[picked[k]];
    }
    take_looks(res, v);
    res->numDims = v->numDims;
    std::memcpy(res->dims, v->dims, sizeof res->dims);
    res->scale = scale;
    vec_new(res);
    return res;
}
