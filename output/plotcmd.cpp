// The plot, hardcopy and asciiplot commands: one body that takes the plot keywords out of the
// words, evaluates the vectors, brings them onto their scales, works out the limits and then
// draws a graph on the current display device or prints a character-cell plot.
#include "output/plotcmd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/ftpaths.h"
#include "base/ftnumber.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/ftparse.h"
#include "input/inpckt.h"
#include "output/cmath.h"
#include "output/display.h"
#include "output/graf.h"
#include "output/outhooks.h"
#include "output/vecdefs.h"

namespace {

using Words = std::vector<std::string>;
using Pair = std::optional<std::pair<double, double>>;
using Single = std::optional<double>;

// The options of the last plot command, kept for "samep".
struct PlotOptions {
    // An empty optional means the option was not given, which later code treats differently from a
    // given 0.
    Single xcompress;
    // First index kept and the index just past the last, as vec_thin reads them.
    Pair xindices;
    // Stored as typed; the swapping and widening of limits work on local copies.
    Pair xlimits;
    Pair ylimits;
    Single xdelta;
    Single ydelta;
    std::optional<std::string> xlabel;
    std::optional<std::string> ylabel;
    std::optional<std::string> title;
    int nointerp = 0;
    // What the keyword or the variable gave; a type suggested by the vectors themselves is not
    // stored here.
    int gridType = GRID_LIN;
    int plotType = PLOT_LIN;
};
// Each command without "samep" overwrites or clears these options, even if it fails later on.
PlotOptions kept;

// Characters kept of the text handed to gr_init, the leading "plot" included.
constexpr size_t COMMAND_LINE_MAX = 511;

// The numbers after a keyword, taken out of the words with it; none when it is absent or bad.
std::optional<std::vector<double>> plot_getlims(Words &words, const char *keyword, int count)
{
    for (size_t i = 0; i < words.size(); i++) {
        if (words[i] != keyword)
            continue;
        std::vector<double> values;
        bool bad = false;
        size_t k = 1;
        for (; k <= size_t(count); k++) {
            if (i + k >= words.size()) {
                StreamPrintf(ErrorStream, "Syntax error.\n");
                // With too few words left, everything from the keyword on goes, so no stray number
                // is later evaluated as a vector.
                words.erase(words.begin() + long(i), words.end());
                return std::nullopt;
            }
            std::string text = words[i + k];
            char *cursor = text.data();
            double *number = numparse(&cursor, 1);
            // A bad number does not stop the loop: all the keyword's words must still be counted
            // for the erase below.
            if (!number)
                bad = true;
            else
                values.push_back(*number);
        }
        words.erase(words.begin() + long(i), words.begin() + long(i + k));
        if (bad) {
            StreamPrintf(ErrorStream, "Error: bad %s parameters.\n", keyword);
            return std::nullopt;
        }
        return values;
    }
    return std::nullopt;
}

// Takes the keyword and the word after it out of the words. A keyword standing last is removed
// alone, with a message.
std::optional<std::string> plot_getword(Words &words, const char *keyword)
{
    for (size_t i = 0; i < words.size(); i++) {
        if (words[i] != keyword)
            continue;
        if (i + 1 >= words.size()) {
            StreamPrintf(ErrorStream, "Syntax error.\n");
            words.erase(words.begin() + long(i));
            return std::nullopt;
        }
        std::string word = words[i + 1];
        words.erase(words.begin() + long(i), words.begin() + long(i + 2));
        return word;
    }
    return std::nullopt;
}

// Removes just the first occurrence; a repeated flag stays among the words.
int plot_getflag(Words &words, const char *keyword)
{
    for (size_t i = 0; i < words.size(); i++)
        if (words[i] == keyword) {
            words.erase(words.begin() + long(i));
            return 1;
        }
    return 0;
}

// One option with a short and a long keyword: kept under "samep", else taken from the words.
template <typename T> void numeric_option(Words &words, bool same, T &option, const char *shortName,
                                          const char *longName, int count)
{
    // A Pair reads two numbers, so count must be 2 for it and at least 1 for a Single.
    auto take = [&](const char *name) -> T {
        auto values = plot_getlims(words, name, count);
        if (!values)
            return std::nullopt;
        if constexpr (std::is_same_v<T, Pair>)
            return std::make_pair((*values)[0], (*values)[1]);
        else
            return (*values)[0];
    };
    // The kept value wins over a new one, yet the keywords are still taken out, or they would be
    // parsed as vector expressions.
    if (same && option) {
        take(shortName);
        take(longName);
        return;
    }
    // Both spellings are taken before choosing, so neither is left behind; the short one wins when
    // both are valid.
    T s = take(shortName);
    T l = take(longName);
    option = s ? s : l;
}

// Describes one choice for style_option. Each word array runs parallel to its value array, and
// both pairs hold count entries.
struct StyleTable {
    const char *const *keywords;  // in the order they are looked for
    const int *values;
    int count;
    const char *const *settingWords;  // the values the variable may hold, in its own order
    const int *settingValues;
    // Used when the variable is unset or holds an unknown word.
    int fallback;
    const char *variable;
    const char *tooMany;
    // A format with one %s, which receives the variable's text.
    const char *strange;
};

// A grid or plot type from the keywords, or else from its variable; *chosen tells whether either
// gave it (under "samep" the kept one counts as chosen).
void style_option(Words &words, bool same, const StyleTable &t, int &option, bool *chosen)
{
    int found = -1;
    for (int i = 0; i < t.count; i++)
        if (plot_getflag(words, t.keywords[i])) {
            // The first match in table order wins, not the first typed. For "xlog loglog" the grid
            // table finds loglog first, so that is used and xlog only brings the warning. The loop
            // runs on so that the surplus keywords leave the words too.
            if (found < 0)
                found = t.values[i];
            else
                StreamPrintf(ErrorStream, "%s", t.tooMany);
        }
    *chosen = true;
    if (found >= 0) {
        option = found;
        return;
    }
    if (same)
        return;
    char style[64];
    if (!cp_getvar(t.variable, VAR_STRING, style, sizeof style)) {
        // Reporting "not chosen" lets ft_plot_common take the type from the vectors instead.
        option = t.fallback;
        *chosen = false;
        return;
    }
    option = t.fallback;
    for (int i = 0; i < t.count; i++)
        if (std::strcmp(style, t.settingWords[i]) == 0) {
            option = t.settingValues[i];
            return;
        }
    StreamPrintf(ErrorStream, t.strange, style);
}

void grid_type_option(Words &words, bool same, bool *chosen)
{
    static const char *const names[] = {"lingrid", "loglog", "nogrid", "xlog", "ylog", "polar", "smith"};
    static const int values[] = {GRID_LIN, GRID_LOGLOG, GRID_NONE, GRID_XLOG, GRID_YLOG, GRID_POLAR, GRID_SMITH};
    static const char *const styles[] = {"lingrid", "loglog", "xlog", "ylog", "smith", "polar", "nogrid"};
    static const int styleValues[] = {GRID_LIN, GRID_LOGLOG, GRID_XLOG, GRID_YLOG, GRID_SMITH, GRID_POLAR, GRID_NONE};
    static const StyleTable table = {names, values, 7, styles, styleValues, GRID_LIN, "gridstyle",
                                     "Warning: too many grid types given\n", "Warning: strange grid type %s\n"};
    style_option(words, same, table, kept.gridType, chosen);
}

void plot_type_option(Words &words, bool same, bool *chosen)
{
    static const char *const names[] = {"linplot", "combplot", "pointplot"};
    static const int values[] = {PLOT_LIN, PLOT_COMB, PLOT_POINT};
    static const StyleTable table = {names, values, 3, names, values, PLOT_LIN, "plotstyle",
                                     "Warning: too many plot types given\n", "Warning: strange plot type %s\n"};
    style_option(words, same, table, kept.plotType, chosen);
}

// The word is taken out even when the kept text is used, so it cannot be mistaken for a vector.
// Without "samep" an absent keyword clears the option.
void text_option(Words &words, bool same, std::optional<std::string> &option, const char *keyword)
{
    auto word = plot_getword(words, keyword);
    if (same && option)
        return;
    option = word;
}

// "plot " and the words without the first pair of limits of each keyword, bounded.
std::string command_line(const Words &words)
{
    Words copy = words;
    for (const char *k : {"xl", "xlimit", "yl", "ylimit"})
        for (size_t i = 0; i < copy.size(); i++)
            if (copy[i] == k) {
                // The end is clamped because the keyword may have fewer than two words after it.
                copy.erase(copy.begin() + long(i), copy.begin() + long(std::min(copy.size(), i + 3)));
                break;
            }
    std::string text = "plot";
    for (size_t i = 0; i < copy.size(); i++)
        text += (i ? " " : " ") + copy[i];
    if (text.size() > COMMAND_LINE_MAX)
        text.resize(COMMAND_LINE_MAX);
    return text;
}

// Builds a new list from the words in [from, to), null when the range is empty. The caller frees
// it.
WordList *to_wordlist(const Words &words, size_t from, size_t to)
{
    WordList *head = nullptr;
    for (size_t i = from; i < to; i++)
        head = cp_wlappend(head, cp_wlsingle(words[i].c_str()));
    return head;
}

// The parser delivers "vs" as an ordinary name. The zero length tells it from a real vector called
// vs that holds data.
bool is_vs(const ParseNode *t)
{
    return t->value && !t->oper && !t->function && t->value->name && std::strcmp(t->value->name, "vs") == 0 &&
           t->value->length == 0;
}

// The vectors of the words, each with the scale a "vs" gave it; false after a message.
bool evaluate_vectors(const Words &words, std::vector<DataVector *> &vectors)
{
    WordList *list = to_wordlist(words, 0, words.size());
    ParseNode *trees = ft_parsewords(list, 0);
    cp_wlfree(list);
    if (!trees)
        return false;
    // Index of the first vector not yet covered by a "vs". For "a b vs c d", a and b get c as
    // scale, the index moves to 2, and d keeps its own scale.
    size_t sinceVs = 0;
    bool ok = true;
    for (ParseNode *t = trees; t && ok; t = t->next) {
        if (is_vs(t)) {
            // No vector has come since the start or the previous "vs", so there is nothing to give
            // a scale to.
            if (vectors.size() == sinceVs) {
                StreamPrintf(ErrorStream, "Error: misplaced vs arg\n");
                ok = false;
                break;
            }
            if (!t->next) {
                StreamPrintf(ErrorStream, "Error: missing vs arg\n");
                ok = false;
                break;
            }
            // Steps onto the scale's own tree, so the loop does not evaluate it again as a vector
            // to plot.
            t = t->next;
            DataVector *scale = ft_evaluate(t);
            if (!scale) {
                ok = false;
                break;
            }
            for (size_t k = sinceVs; k < vectors.size(); k++)
                vectors[k]->scale = scale;
            sinceVs = vectors.size();
            continue;
        }
        DataVector *v = ft_evaluate(t);
        if (!v) {
            ok = false;
            break;
        }
        // One expression may yield several vectors linked by chain; each becomes an entry of its
        // own.
        for (; v; v = v->chain)
            vectors.push_back(v);
    }
    // Errors leave the loop by break rather than return, so the trees are freed on this one path.
    ft_freetree(trees);
    return ok;
}

double real_at(const DataVector *v, int i) { return isreal(v) ? v->realData[i] : v->complexData[i].real; }

// A temporary copy of a vector in the current plot, freed with the command's other temporaries.
DataVector *temporary_copy(DataVector *v)
{
    DataVector *c = vec_copy(v);
    c->plot = nullptr;
    vec_new(c);
    return c;
}

// fmin and fmax ignore a nan operand, so a vector without usable limits does not spoil the range
// found so far.
void widen(double &lo, double &hi, double a, double b)
{
    lo = std::fmin(lo, a);
    hi = std::fmax(hi, b);
}

void smith_widen(double &lo, double &hi, DataVector *v, int imaginary)
{
    double a, b;
    vec_smith_min_max(v, imaginary, &a, &b);
    // The factor depends on the sign so that the range grows outwards by a tenth: a low end of -2
    // becomes -2.2, one of 2 becomes 1.8.
    a *= a < 0 ? 1.1 : 0.9;
    b *= b < 0 ? 0.9 : 1.1;
    widen(lo, hi, a, b);
}

// Pushes two equal limits apart by a tenth each way: 5 and 5 become 4.5 and 5.5, -5 and -5 become
// -5.5 and -4.5. Zeros stay equal, so the caller replaces a pair of zeros first.
void spread_equal(double &lo, double &hi)
{
    lo *= lo <= 0 ? 1.1 : 0.9;
    hi *= hi <= 0 ? 0.9 : 1.1;
}

// The limits of one axis (1: y): the given ones, on a Smith grid mapped with the other axis's given
// limits (0 when none); else the range of the data, narrowed to the vectors' own minimum and maximum.
void axis_limits(const std::vector<DataVector *> &vectors, int yAxis, bool smith, bool oneValue, double *lims)
{
    const Pair &given = yAxis ? kept.ylimits : kept.xlimits;
    const Pair &other = yAxis ? kept.xlimits : kept.ylimits;
    if (given) {
        lims[0] = given->first;
        lims[1] = given->second;
        if (smith) {
            double x[2], y[2];
            for (int k = 0; k < 2; k++) {
                // A Smith point needs both coordinates, so low is paired with low and high with
                // high, and just this axis's half of the result is kept.
                double o = other ? (k ? other->second : other->first) : 0;
                double g = k ? given->second : given->first;
                smith_transform(yAxis ? o : g, yAxis ? g : o, &x[k], &y[k]);
                lims[k] = yAxis ? y[k] : x[k];
            }
        }
        return;
    }
    // An inverted infinite range is the neutral start for widen. If no vector yields a number it
    // stays infinite, and the caller's finiteness check stops the plot.
    lims[0] = HUGE_VAL;
    lims[1] = -HUGE_VAL;
    for (DataVector *v : vectors) {
        if (smith) {
            smith_widen(lims[0], lims[1], v, yAxis);
            continue;
        }
        // With oneValue both axes come from the vector itself, told apart by the flag passed to
        // vec_min_max; otherwise x comes from its scale.
        DataVector *of = yAxis || oneValue ? v : v->scale;
        double lo, hi;
        vec_min_max(of, yAxis && oneValue ? 0 : 1, &lo, &hi);
        widen(lims[0], lims[1], lo, hi);
    }
    if (oneValue || smith)
        return;
    for (DataVector *v : vectors) {
        DataVector *of = yAxis ? v : v->scale;
        // A declared minimum or maximum can only narrow the data's range, never extend it.
        if ((of->flags & VF_MINGIVEN) && lims[0] < of->minimum)
            lims[0] = of->minimum;
        if ((of->flags & VF_MAXGIVEN) && lims[1] > of->maximum)
            lims[1] = of->maximum;
    }
}

// Re-samples the vectors of a transient plot onto the analysis's own even time steps; false
// after a message.
bool even_time_rows(std::vector<DataVector *> &vectors, int *nointerp)
{
    LoadedCircuit *ckt = ft_curckt;
    double tstart, tstop, tstep;
    Plot *pl = plot_cur;
    if (!ckt || !ckt->ckt || !pl || !pl->title || !ckt->name || std::strcmp(pl->title, ckt->name) != 0 ||
        !g_output_hooks.tranParams || !g_output_hooks.tranParams(ckt, &tstart, &tstop, &tstep))
        return true;
    // Rejects a zero span or step, which would break the division below, and a step longer than
    // the span.
    if (!((tstop - tstart) * tstep > 0) || tstep > tstop - tstart || !pl->vectors || !pl->scale ||
        !isreal(pl->scale) || !pl->typeName || !prefix_nocase("tran", pl->typeName))
        return true;
    // a "vs" scale is plotted against as it is
    for (DataVector *v : vectors)
        if (v->scale != pl->scale)
            return true;
    // One point more than the number of steps, rounded to the nearest: 0 to 10 by 1 gives
    // int(11.5), which is 11 points.
    int n = int((tstop - tstart) / tstep + 1.5);
    DataVector *first = vectors[0]->scale;
    // the command's own temporary: the plot keeps its scale
    DataVector *scale = vec_alloc(first->name, first->type, uint16_t(first->flags & ~VF_PERMANENT), n);
    scale->gridType = first->gridType;
    double t = tstart;
    for (int i = 0; i < n; i++, t += tstep)
        scale->realData[i] = t;
    vec_new(scale);
    for (DataVector *v : vectors) {
        DataVector *old = v->scale;
        std::vector<double> ys(static_cast<size_t>(v->length)), xs(static_cast<size_t>(old->length));
        // Vector and scale may differ in length; only the points both have are used.
        int m = std::min(v->length, old->length);
        for (int i = 0; i < m; i++) {
            ys[size_t(i)] = real_at(v, i);
            xs[size_t(i)] = real_at(old, i);
        }
        auto *out = static_cast<double *>(vtmem_calloc(size_t(n), sizeof(double)));
        if (!isreal(v) || m < 1 || !ft_interpolate(ys.data(), out, xs.data(), m, scale->realData, n, 1)) {
            StreamPrintf(ErrorStream, "Error: can't interpolate %s\n", v->name);
            vtmem_free(&out);
            return false;
        }
        // The old data are released only once the interpolation has succeeded, so a failing vector
        // keeps its own.
        vtmem_free(&v->realData);
        vtmem_free(&v->complexData);
        v->realData = out;
        v->flags = uint16_t((v->flags & ~VF_COMPLEX) | VF_REAL);
        v->length = n;
    }
    vectors[0]->scale = scale;
    for (DataVector *v : vectors)
        v->scale = scale;
    *nointerp = 1;
    return true;
}

}  // namespace

// Changes the vector in place to exactly this length. Longer repeats the last value, so {1, 2, 3}
// padded to 5 becomes 1, 2, 3, 3, 3; shorter cuts the tail, and an empty vector is filled with
// zeros. A negative length is ignored.
void vec_pad_to_length(DataVector *v, int length)
{
    if (v->length == length || length < 0)
        return;
    if (isreal(v)) {
        // At least one element is requested, so a length of 0 still asks for a real block.
        auto *data = static_cast<double *>(vtmem_calloc(size_t(length ? length : 1), sizeof(double)));
        for (int i = 0; i < length; i++)
            data[i] = v->length ? v->realData[i < v->length ? i : v->length - 1] : 0.0;
        vtmem_free(&v->realData);
        v->realData = data;
    } else {
        auto *data = static_cast<VecComplex *>(vtmem_calloc(size_t(length ? length : 1), sizeof(VecComplex)));
        for (int i = 0; i < length; i++)
            data[i] = v->length ? v->complexData[i < v->length ? i : v->length - 1] : VecComplex{0, 0};
        vtmem_free(&v->complexData);
        v->complexData = data;
    }
    v->length = length;
}

// Applies the index range first and then keeps every n-th of what remains. With 10 points, indices
// 2 and 8 leave points 2 to 7, and a compression of 2 then leaves points 2, 4 and 6. Values that
// fail the range checks leave the vector as it is.
void vec_thin(DataVector *v, const double *compression, const double *indices)
{
    // Moves kept points to the front of the same array. The write index never passes the read
    // index, so no point is overwritten before it is read.
    auto keep = [&](int from, int to, int step) {
        int n = 0;
        for (int i = from; i < to; i += step) {
            if (isreal(v))
                v->realData[n] = v->realData[i];
            else
                v->complexData[n] = v->complexData[i];
            n++;
        }
        v->length = n;
    };
    if (indices) {
        int lo = int(indices[0]), hi = int(indices[1]);
        if (hi >= lo && lo > 0 && lo < v->length && hi > 1 && hi <= v->length)
            keep(lo, hi, 1);
    }
    if (compression) {
        int n = int(*compression);
        if (n > 1 && n < v->length)
            keep(0, v->length, n);
    }
}

// Returns 1 when something was drawn and 0 after a failure; com_hardcopy relies on this. All
// option keywords must be taken out before evaluate_vectors, because whatever remains is parsed as
// expressions.
int ft_plot_common(WordList *args, const char *hcopy, const char *device)
{
    Words words;
    for (WordList *w = args; w; w = w->next)
        words.push_back(w->word ? w->word : "");
    // Must come before the options are taken, which removes words.
    std::string commandLine = command_line(words);
    // A placeholder that matches no keyword and is erased again after the options; without it that
    // erase would drop the first real word.
    words.insert(words.begin(), "");

    bool same = plot_getflag(words, "samep");
    numeric_option(words, same, kept.xlimits, "xl", "xlimit", 2);
    numeric_option(words, same, kept.ylimits, "yl", "ylimit", 2);
    numeric_option(words, same, kept.xcompress, "xcompress", "xcomp", 1);
    numeric_option(words, same, kept.xindices, "xindices", "xind", 2);
    numeric_option(words, same, kept.xdelta, "xdelta", "xdel", 1);
    numeric_option(words, same, kept.ydelta, "ydelta", "ydel", 1);
    bool gridChosen, typeChosen;
    grid_type_option(words, same, &gridChosen);
    plot_type_option(words, same, &typeChosen);
    text_option(words, same, kept.xlabel, "xlabel");
    text_option(words, same, kept.ylabel, "ylabel");
    text_option(words, same, kept.title, "title");
    // Under "samep" the flag can be switched on but not off.
    if (same)
        kept.nointerp |= plot_getflag(words, "nointerp");
    else
        kept.nointerp = plot_getflag(words, "nointerp");

    words.erase(words.begin());
    if (words.empty()) {
        StreamPrintf(ErrorStream, "Error: no vectors given\n");
        return 0;
    }
    std::vector<DataVector *> found;
    if (!evaluate_vectors(words, found))
        return 0;
    std::vector<DataVector *> vectors;
    for (DataVector *v : found) {
        if (v->length == 0) {
            StreamPrintf(ErrorStream, "Error: %s: no such vector\n", v->name);
            return 0;
        }
        if (v->numDims >= 2) {
            // A vector of two or more dimensions is drawn as one curve per row. The next row is
            // read before the chain is cut, since the cut loses the link.
            for (DataVector *row = vec_expand_dims(v), *next; row; row = next) {
                next = row->chain;
                row->chain = nullptr;
                row->flags &= uint16_t(~VF_PERMANENT);
                row->plot = nullptr;
                vec_new(row);
                vectors.push_back(row);
            }
            continue;
        }
        vectors.push_back(v);
    }
    // A "vs" scale stays, then the plot's scale is used, and failing that the vector serves as its
    // own. From here on every scale pointer is set, and the code below uses it unchecked.
    for (DataVector *v : vectors)
        if (!v->scale)
            v->scale = v->plot && v->plot->scale ? v->plot->scale : v;

    // A local copy, so a type suggested by these vectors is not carried into a later "samep".
    int gridType = kept.gridType;
    if (!gridChosen) {
        for (DataVector *v : vectors)
            if (v->scale->gridType == GRID_XLOG)
                gridType = GRID_XLOG;
        // A logarithmic y joins a logarithmic x: a GRID_XLOG scale with a GRID_YLOG vector gives
        // GRID_LOGLOG.
        for (DataVector *v : vectors)
            if (v->gridType == GRID_YLOG)
                gridType = gridType == GRID_XLOG || gridType == GRID_LOGLOG ? GRID_LOGLOG : GRID_YLOG;
        // Runs last because a Smith or polar vector overrides the logarithmic choices; the first
        // such vector decides.
        for (DataVector *v : vectors)
            if (v->gridType == GRID_SMITH || v->gridType == GRID_POLAR) {
                gridType = v->gridType;
                break;
            }
    }
    // Without a chosen type, the first vector with a style other than PLOT_LIN sets it for the
    // whole graph.
    int plotType = kept.plotType;
    if (!typeChosen) {
        plotType = PLOT_LIN;
        for (DataVector *v : vectors)
            if (v->plotStyle != PLOT_LIN) {
                plotType = v->plotStyle;
                break;
            }
    }

    // Pole-zero vectors draw both axes from their own values, so they cannot share a graph with
    // vectors plotted against a scale.
    auto polezero = [](const DataVector *v) { return v->type == 11 || v->type == 12; };
    bool pz = polezero(vectors[0]);
    for (DataVector *v : vectors)
        if (polezero(v) != pz) {
            StreamPrintf(ErrorStream, "Error: plot must be either all pole-zero or contain no poles or zeros\n");
            return 0;
        }
    // True when each vector supplies both coordinates itself; its scale is then left out of the
    // limits and of the drawing.
    bool oneValue = pz || gridType == GRID_POLAR || gridType == GRID_SMITH;

    // Curves need one value per scale point, so this comes before thinning, which then cuts vector
    // and scale alike.
    for (DataVector *v : vectors)
        if (v->length != v->scale->length && v->scale != v)
            vec_pad_to_length(v, v->scale->length);
    if (kept.xcompress || kept.xindices) {
        const double *comp = kept.xcompress ? &*kept.xcompress : nullptr;
        double ind[2] = {kept.xindices ? kept.xindices->first : 0, kept.xindices ? kept.xindices->second : 0};
        for (DataVector *v : vectors) {
            bool selfScaled = v->scale == v;
            vec_thin(v, comp, kept.xindices ? ind : nullptr);
            if (selfScaled)
                continue;
            // Several vectors may share one scale. Thinning it directly would cut it once per
            // vector, and would change the plot's own data.
            DataVector *scale = temporary_copy(v->scale);
            vec_thin(scale, comp, kept.xindices ? ind : nullptr);
            v->scale = scale;
        }
    }

    bool smith = gridType == GRID_SMITH;
    double ylims[2], xlims[2];
    // Taken after padding and thinning, so the limits cover just the points that will be drawn.
    axis_limits(vectors, 1, smith, oneValue, ylims);
    axis_limits(vectors, 0, smith, oneValue, xlims);
    // data of inf or nan alone give no limits to lay a grid out in
    for (double *l : {ylims, xlims}) {
        if (!std::isfinite(l[0]) || !std::isfinite(l[1])) {
            StreamPrintf(ErrorStream, "Error: %c values are not finite: no limits to plot them in\n",
                         l == xlims ? 'x' : 'y');
            return 0;
        }
    }

    for (double *l : {xlims, ylims}) {
        // Two zeros cannot be spread by a factor, so they get a range of their own.
        if (l[0] == 0 && l[1] == 0) {
            l[0] = -1;
            l[1] = 1;
        }
        // Limits given backwards, such as 5 and 0, are accepted; everything below counts on low
        // before high.
        if (l[0] > l[1])
            std::swap(l[0], l[1]);
    }
    // limits whose distance overflows leave no grid step to lay out, and no file is begun
    for (double *l : {xlims, ylims}) {
        // Both ends can be finite while their distance is not: -1e308 and 1e308 lie 2e308 apart,
        // beyond the range of a double.
        if (!std::isfinite(l[1] - l[0])) {
            StreamPrintf(ErrorStream, "Error: %c limits %g and %g are too far apart to plot\n",
                         l == xlims ? 'x' : 'y', l[0], l[1]);
            return 0;
        }
    }
    if (xlims[0] == xlims[1])
        spread_equal(xlims[0], xlims[1]);
    double ydiff = std::fabs(ylims[1] - ylims[0]);
    // A y range tiny beside its values is treated as flat. Limits of 5 and 5 + 1e-10 differ by
    // 1e-10, and 5 exceeds 0.1, so they are spread to about 4.5 and 5.5.
    if (ylims[0] == ylims[1] || std::fabs(ylims[0]) > 1e9 * ydiff || std::fabs(ylims[1]) > 1e9 * ydiff)
        spread_equal(ylims[0], ylims[1]);
    if (gridType != GRID_LOGLOG) {
        if (gridType != GRID_XLOG && !smith) {
            // The width is saved before either end moves, so both move by the same amount: 0 to 10
            // becomes 0.01 to 9.99. Logarithmic axes and Smith grids are left out.
            double w = xlims[1] - xlims[0];
            xlims[0] += w * 0.001;
            xlims[1] -= w * 0.001;
        }
        if (gridType != GRID_YLOG && !smith) {
            double w = ylims[1] - ylims[0];
            ylims[0] += w * 0.001;
            ylims[1] -= w * 0.001;
        }
    }
    // Only negative limits are refused; a lower limit of exactly 0 passes.
    if ((gridType == GRID_XLOG || gridType == GRID_LOGLOG) && xlims[0] < 0) {
        StreamPrintf(ErrorStream, "Error: X values must be >= 0 for log scale\n");
        return 0;
    }
    if ((gridType == GRID_YLOG || gridType == GRID_LOGLOG) && ylims[0] < 0) {
        StreamPrintf(ErrorStream, "Error: Y values must be >= 0 for log scale\n");
        return 0;
    }
    if (!kept.xlimits && !kept.ylimits) {
        if (gridType == GRID_POLAR) {
            // A polar grid gets one square window centred on the origin, as wide as the farthest
            // limit: x from -1 to 3 with y from -2 to 2 gives -3 to 3 on both axes. A limit given
            // for either axis turns this off.
            double m = std::fmax(std::fmax(std::fabs(xlims[0]), std::fabs(xlims[1])),
                                 std::fmax(std::fabs(ylims[0]), std::fabs(ylims[1])));
            xlims[0] = ylims[0] = -m;
            xlims[1] = ylims[1] = m;
        } else if (smith) {
            // The Smith transform maps into the unit circle, so the full chart fits between -1 and
            // 1.
            xlims[0] = ylims[0] = -1;
            xlims[1] = ylims[1] = 1;
        }
    }

    if (device && std::strcmp(device, "lpr") == 0) {
        // A local copy, because even_time_rows may set it for this print alone and the kept option
        // must not change.
        int nointerp = kept.nointerp;
        if (!even_time_rows(vectors, &nointerp))
            return 0;
        DataVector *chain = nullptr;
        // Walks backwards so that the relinked chain has the vectors in the order they were given;
        // old links from evaluation are overwritten.
        for (size_t i = vectors.size(); i-- > 0;) {
            vectors[i]->chain = chain;
            chain = vectors[i];
        }
        ft_agraf(xlims, ylims, vectors[0]->scale, vectors[0]->plot ? vectors[0]->plot : plot_cur, chain,
                 kept.xdelta ? *kept.xdelta : 0, kept.ydelta ? *kept.ydelta : 0,
                 gridType == GRID_XLOG || gridType == GRID_LOGLOG, gridType == GRID_YLOG || gridType == GRID_LOGLOG,
                 nointerp);
        return 1;
    }

    // The y axis gets a type only if all vectors share it; a mixture is passed on as 0.
    int ytype = vectors[0]->type;
    for (DataVector *v : vectors)
        if (v->type != ytype)
            ytype = 0;
    std::string title = kept.title ? *kept.title
                                   : vectors[0]->plot && vectors[0]->plot->title ? vectors[0]->plot->title : "";
    // the graph keeps pointers to its labels: they live in the kept options until the next command
    static std::string xlabel, ylabel;
    xlabel = kept.xlabel ? *kept.xlabel : "";
    ylabel = kept.ylabel ? *kept.ylabel : "";
    int widest = 0;
    for (DataVector *v : vectors)
        widest = std::max(widest, int(std::strlen(v->name)));
    if (!gr_init(xlims, ylims, oneValue ? nullptr : vectors[0]->scale->name, title.c_str(), hcopy,
                 int(vectors.size()), widest, kept.xdelta ? *kept.xdelta : 0, kept.ydelta ? *kept.ydelta : 0, gridType,
                 plotType, kept.xlabel ? xlabel.c_str() : nullptr, kept.ylabel ? ylabel.c_str() : nullptr,
                 vectors[0]->scale->type, ytype, plot_cur ? plot_cur->typeName : nullptr, commandLine.c_str()))
        return 0;
    for (DataVector *v : vectors) {
        // Mapping waits until here because axis_limits reads the unmapped vectors.
        if (smith)
            smith_map(v);
        plotcurve(v, oneValue ? nullptr : v->scale, 0);
    }
    gr_flush();
    return 1;
}

void com_plot(WordList *words) { ft_plot_common(words, nullptr, nullptr); }

// The device name "lpr" selects the character-cell branch of ft_plot_common, which never calls
// gr_init.
void com_asciiplot(WordList *words) { ft_plot_common(words, nullptr, "lpr"); }

// The first word is the output file and the rest is an ordinary plot command; with nothing after
// the file name, nothing is done.
void com_hardcopy(WordList *words)
{
    char printer[512] = "";
    bool hasPrinter = cp_getvar("hcopydev", VAR_STRING, printer, sizeof printer) != 0;
    std::string file;
    if (words) {
        file = words->word;
    } else {
        char *name = ft_tempname("hc");
        file = name ? name : "hc.tmp";
        vtmem_free(&name);
    }
    WordList *plotWords = words ? words->next : nullptr;
    if (!plotWords)
        return;
    char type[512] = "plot5";
    // Puts the default back, whatever the failed lookup left in the buffer.
    if (!cp_getvar("hcopydevtype", VAR_STRING, type, sizeof type))
        std::strcpy(type, "plot5");
    if (DevSwitch(type))
        return;
    int drawn = ft_plot_common(plotWords, file.c_str(), nullptr);
    // The switch back is tested first so that it happens even when nothing was drawn; otherwise
    // later plots would still go to the hardcopy device.
    if (DevSwitch(nullptr) || !drawn)
        return;
    if (hasPrinter)
        StreamPrintf(OutputStream, "Printing %s on the %s printer.\n", file.c_str(), printer);
    if (std::strcmp(type, "plot5") == 0)
        StreamPrintf(OutputStream,
                     "The file \"%s\" may be printed with the Unix \"plot(1)\" command,\n\tor by using the '-g' "
                     "flag to lpr.\n",
                     file.c_str());
    else
        StreamPrintf(OutputStream, "The file \"%s\" may be printed on a postscript printer.\n", file.c_str());
}

// After this a "samep" finds nothing kept and takes its options from the words.
void plot_reset_options() { kept = PlotOptions{}; }
