// The compose command: a new vector stacked from the values of others, or made from the
// description of a sweep (start, stop, step, number of points).
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/cmath.h"
#include "output/ftparse.h"
#include "output/veccmds.h"
#include "output/vecdefs.h"

// Builds a new one-dimensional vector in one of two ways and hands it to add_result. com_compose
// strips quotes from the name, calls vec_unlet on it and picks the path from the second word. For
// "values", expressions are evaluated, a shape large enough for all their vectors is worked out,
// and compose_place copies them into consecutive blocks of that shape. Otherwise the words become
// name and value pairs, then a SweepParms, from which compose_sweep derives the point count and
// the limits left out.
static int dimensionality(const DataVector *v)
{
    if (v->numDims >= 2)
        return v->numDims;
    return v->length > 1 ? 1 : 0;
}

// Copies v into block blockIndex of result, a block having the first d extents of shape. An
// element's position is decoded with v's own extents and encoded again with the shared ones, so a
// smaller vector keeps its index layout. With v 2 by 2, shape 2 by 3 and block 1, element 2 has
// index (1, 0), offset 3 and position 6 + 3 = 9.
void compose_place(DataVector *result, const DataVector *v, int blockIndex, const int32_t *shape, int d)
{
    int blockSize = 1;
    for (int k = 0; k < d; k++)
        blockSize *= shape[k];
    int dims[MAXDIMS];
    int nd = v->numDims >= 2 ? v->numDims : 1;
    for (int k = 0; k < nd; k++)
        dims[k] = v->numDims >= 2 ? v->dims[k] : v->length;
    std::vector<int> index(size_t(nd), 0);
    for (int e = 0; e < v->length; e++) {
        // e runs through the vector's own indices, last index fastest
        int rest = e, offset = 0, stride = 1;
        for (int k = nd - 1; k >= 0; k--) {
            index[size_t(k)] = dims[k] ? rest % dims[k] : 0;
            rest = dims[k] ? rest / dims[k] : 0;
        }
        for (int k = d - 1; k >= 0; k--) {
            offset += index[size_t(k)] * stride;
            stride *= shape[k];
        }
        int pos = blockIndex * blockSize + (d ? offset : 0);
        if (pos >= result->length)
            continue;
        // A real result implies that v is real too, since compose_values makes the result complex
        // as soon as one vector is.
        if (isreal(result))
            result->realData[pos] = v->realData[e];
        else if (isreal(v))
            result->complexData[pos] = {v->realData[e], 0.0};
        else
            result->complexData[pos] = v->complexData[e];
    }
}

static void add_result(DataVector *v)
{
    vec_new(v);
    cp_addkword(14, v->name);
}

static void compose_values(const char *name, WordList *words)
{
    ParseNode *trees = words ? ft_parsewords(words, 0) : nullptr;
    if (!trees)
        return;
    std::vector<DataVector *> vectors;
    for (ParseNode *t = trees; t; t = t->next) {
        DataVector *v = ft_evaluate(t);
        if (!v) {
            ft_freetree(trees);
            return;
        }
        // One expression may yield several vectors linked by chain; each becomes a block of its
        // own.
        for (; v; v = v->chain)
            vectors.push_back(v);
    }
    ft_freetree(trees);

    // vectors is not empty here: there is at least one tree, and a tree without a vector has
    // already ended the function. A plain vector of at most one element counts as 0 dimensions, so
    // it cannot be combined with a longer one, which counts as 1.
    int d = dimensionality(vectors[0]);
    if (d == MAXDIMS) {
        StreamPrintf(ErrorStream, "Error: max dimensionality is %d\n", MAXDIMS);
        return;
    }
    int32_t shape[MAXDIMS] = {};
    bool complex = false;
    for (DataVector *v : vectors) {
        if (dimensionality(v) != d) {
            StreamPrintf(ErrorStream, "Error: all vectors must be of the same dimensionality\n");
            return;
        }
        if (!isreal(v))
            complex = true;
        // An extent grows to the largest seen: lengths 3 and 5 give shape 5 and a total of 10,
        // with the second vector starting at position 5. For single values d is 0 and a block is
        // one element.
        for (int k = 0; k < d; k++) {
            int extent = v->numDims >= 2 ? v->dims[k] : v->length;
            if (extent > shape[k])
                shape[k] = extent;
        }
    }
    int blockSize = 1;
    for (int k = 0; k < d; k++)
        blockSize *= shape[k];
    int total = int(vectors.size()) * blockSize;
    DataVector *result = vec_alloc(name, SV_NOTYPE, uint16_t((complex ? VF_COMPLEX : VF_REAL) | VF_PERMANENT), total);
    result->numDims = 1;
    result->dims[0] = total;
    for (size_t i = 0; i < vectors.size(); i++)
        compose_place(result, vectors[i], int(i), shape, d);
    add_result(result);
}

// The flags record what the user gave, because 0 is a legitimate start or stop and cannot mark a
// missing value.
struct SweepParms {
    double start = 0, stop = 0, step = 0, lin = 0;
    bool hasStart = false, hasStop = false, hasStep = false, hasLin = false;
    int otherKinds = 0;  // log, dec, gauss, random: read and counted only
};

// The value after an '=': the rest of its word, or the next word when the rest is empty.
static bool value_after(const std::string &rest, WordList *&w, std::string &value)
{
    value = rest;
    if (!value.empty())
        return true;
    if (!w)
        return false;
    value = w->word;
    // w is the caller's own position, so this word is not read again as the next name.
    w = w->next;
    return true;
}

// Splits the parameter words into name and value pairs; false after "bad syntax".
static bool parameter_pairs(WordList *w, std::vector<std::pair<std::string, std::string>> &pairs)
{
    while (w) {
        std::string word = w->word;
        std::string name, value;
        size_t eq = word.find('=');
        // Stepping on first lets value_after take the following word. Together the two branches
        // accept a=1, a= 1, a =1 and a = 1, splitting a word at its first '='.
        w = w->next;
        if (eq != std::string::npos) {
            name = word.substr(0, eq);
            if (!value_after(word.substr(eq + 1), w, value))
                return false;
        } else {
            name = word;
            if (!w || w->word[0] != '=')
                return false;
            std::string rest = w->word + 1;
            w = w->next;
            if (!value_after(rest, w, value))
                return false;
        }
        if (name.empty())
            return false;
        pairs.emplace_back(name, value);
    }
    return true;
}

static bool read_parameters(WordList *words, SweepParms &p)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!parameter_pairs(words, pairs)) {
        StreamPrintf(ErrorStream, "Error: bad syntax\n");
        return false;
    }
    for (auto &[name, value] : pairs) {
        char *cursor = value.data();
        double *number = numparse(&cursor, 1);
        if (!number) {
            StreamPrintf(ErrorStream, "Error: bad parm %s = %s\n", name.c_str(), value.c_str());
            return false;
        }
        // Ties a name to its value and its flag. A repeated name overwrites the earlier value, so
        // the last one counts.
        struct Slot { const char *name; double *value; bool *given; };
        const Slot slots[] = {{"start", &p.start, &p.hasStart}, {"stop", &p.stop, &p.hasStop},
                              {"step", &p.step, &p.hasStep}, {"lin", &p.lin, &p.hasLin}};
        bool kept = false;
        for (const Slot &s : slots)
            if (equal_nocase(name.c_str(), s.name)) {
                *s.value = *number;
                *s.given = true;
                kept = true;
            }
        if (kept)
            continue;
        for (const char *kind : {"log", "dec", "gauss", "random"})
            if (equal_nocase(name.c_str(), kind))
                p.otherKinds++;
        // center, span, mean, sd, pool and unknown names are read and not used
    }
    return true;
}

static void compose_sweep(const char *name, WordList *words)
{
    SweepParms p;
    if (!read_parameters(words, p))
        return;
    if (p.hasStep && p.step == 0.0) {
        StreamPrintf(ErrorStream, "Error: step cannot = 0.0\n");
        return;
    }
    bool downward = false;
    if (p.hasStart && p.hasStop && p.start > p.stop) {
        // From here on start is the lower limit, and downward remembers the direction the user
        // asked for.
        std::swap(p.start, p.stop);
        downward = true;
    }
    int kinds = (p.hasLin ? 1 : 0) + p.otherKinds;
    if (kinds > 1) {
        StreamPrintf(ErrorStream, "Error: can have at most one of (lin, log, dec, random, gauss)\n");
        return;
    }
    int n = 0;
    if (kinds == 0) {
        if (!p.hasStart || !p.hasStop || !p.hasStep) {
            StreamPrintf(ErrorStream, "Error: either one of (lin, log, dec, random, gauss) must be given, or all\n");
            StreamPrintf(ErrorStream, "\tof (start, stop, and step) must be given.\n");
            return;
        }
        double m = std::trunc((p.stop - p.start) / p.step + 1);
        if (m < 0)
            m = 0;  // a step away from stop makes no points
        if (!cx_point_count("compose", m, &n))
            return;
        p.hasStep = false;
    } else if (p.hasLin) {
        if (!cx_point_count("compose", std::trunc(p.lin), &n))
            return;
        if (p.hasStep && p.hasStart && p.hasStop && n != 0) {
            // Dividing by n, not n - 1, leaves stop itself out of the points: 0 to 10 with lin 5
            // implies a step of 2 and gives 0, 2, 4, 6, 8. A differing step is dropped with a
            // warning and derived again below.
            double implied = (p.stop - p.start) / n;
            if (downward)
                implied = -implied;
            if (implied != p.step) {
                StreamPrintf(ErrorStream, "Warning: bad step -- should be %lg\n", implied);
                p.hasStep = false;
            }
        }
    } else {
        // The other distributions are recognised but make no points: say so.
        StreamPrintf(ErrorStream, "Error: compose %s: log, dec, gauss and random produce no values\n", name);
        return;
    }
    if (n < 0)
        n = 0;
    // The order matters: start is settled first, then stop from start, then step from both.
    // Without a step, a missing limit is placed for a spacing of 1, so lin=4 alone gives 0, 1, 2,
    // 3, and stop=10 with lin=4 gives 6, 7, 8, 9.
    if (!p.hasStart)
        p.start = p.hasStop ? (p.hasStep ? p.stop - n * p.step : p.stop - n) : 0.0;
    if (!p.hasStop)
        p.stop = p.hasStep ? p.start + n * p.step : p.start + n;
    if (!p.hasStep)
        p.step = n ? (p.stop - p.start) / n : 0.0;

    DataVector *result = vec_alloc(name, SV_NOTYPE, VF_REAL | VF_PERMANENT, n);
    result->numDims = 1;
    result->dims[0] = n;
    // A downward sweep begins at the larger limit: start 10, stop 0 and lin 5 give 10, 8, 6, 4, 2.
    double x = downward ? p.stop : p.start;
    for (int i = 0; i < n; i++) {
        result->realData[i] = x;
        x += downward ? -p.step : p.step;
    }
    add_result(result);
}

void com_compose(WordList *words)
{
    if (!words || !words->next)
        return;
    std::string name = words->word;
    if (!name.empty() && name.front() == '"')
        name.erase(0, 1);
    if (!name.empty() && name.back() == '"')
        name.pop_back();
    // This runs before the remaining words are examined, so it has taken place even when they turn
    // out to be wrong.
    vec_unlet(name.c_str());
    if (std::strcmp(words->next->word, "values") == 0)
        compose_values(name.c_str(), words->next->next);
    else
        compose_sweep(name.c_str(), words->next);
}
