// Curve drawing: one vector on the current graph against its scale, in straight segments,
// sliding polynomial fits or interpolated onto an even grid; and the range of a vector.
#include <cmath>
#include <vector>

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "output/cmath.h"
#include "output/graf.h"
#include "output/vecdefs.h"

// Draws one vector on the current graph as a run of gr_draw_segment calls, and finds the range of
// a vector. plotcurve reads the settings and picks the route: without a scale the vector is drawn
// against itself, degree 1 without a grid gives straight segments, a higher degree goes through
// draw_fitted, and a usable gridsize resamples the curve with ft_interpolate. draw_fitted slides a
// window along the points, has fit_window find a polynomial for it, and passes each new interval
// to draw_fit_interval. The degree is kept in the graph for redraws, while gridsize and polysteps
// are read from the variables at each drawing.
static int number_var(const char *name, int fallback)
{
    int32_t value = 0;
    return cp_getvar(name, VAR_NUMBER, &value, sizeof value) ? value : fallback;
}

static double real_part(const DataVector *v, int i) { return isreal(v) ? v->realData[i] : v->complexData[i].real; }

// An empty vector leaves lo at +HUGE_VAL and hi at -HUGE_VAL, so lo > hi tells that there was no
// data. fmin and fmax pass over NaN values. useReal matters for complex vectors alone.
void vec_min_max(DataVector *v, int useReal, double *lo, double *hi)
{
    *lo = HUGE_VAL;
    *hi = -HUGE_VAL;
    for (int i = 0; i < v->length; i++) {
        double value = isreal(v) ? v->realData[i] : useReal ? v->complexData[i].real : v->complexData[i].imag;
        *lo = std::fmin(*lo, value);
        *hi = std::fmax(*hi, value);
    }
}

// Samples the polynomial between lo and hi and joins the samples. When rotated, t runs along y and
// the polynomial gives x, so the coordinates are swapped back for drawing. lo may exceed hi; the
// step is then negative.
static void draw_fit_interval(DataVector *v, double lo, double hi, const double *c, int d, bool rotated)
{
    int s = number_var("polysteps", 10);
    if (s < 0)
        return;
    // polysteps counts the points between the ends: 10 gives 11 segments, 0 gives one straight
    // chord.
    double step = (hi - lo) / (s + 1);
    double penT = lo, penP = ft_peval(lo, c, d);
    for (int k = 1; k <= s + 1; k++) {
        double t = lo + k * step;
        double p = ft_peval(t, c, d);
        if (rotated)
            gr_draw_segment(v, p, t, penP, penT, -1);
        else
            gr_draw_segment(v, t, p, penT, penP, -1);
        penT = t;
        penP = p;
    }
}

// Fits the window, Y on X or else X on Y, lowering the degree until a fit is accepted; false when
// none is.
static bool fit_window(const std::vector<double> &X, const std::vector<double> &Y, int &d, std::vector<double> &c,
                       std::vector<double> &scratch, bool &rotated, int offset)
{
    while (d > 0) {
        const double *x = X.data() + offset, *y = Y.data() + offset;
        rotated = false;
        if (ft_polyfit(x, y, c.data(), d, scratch.data()))
            return true;
        rotated = true;
        // Points that share an x can't lie on a polynomial in x, but may still lie on one in y.
        if (ft_polyfit(y, x, c.data(), d, scratch.data()))
            return true;
        // d is the caller's variable, so the caller learns the degree that was accepted.
        d--;
        offset++;  // the window keeps its newest points
    }
    return false;
}

// Needs more than d points in both vectors, since the first window reads points 0 to d before any
// length is checked.
static void draw_fitted(DataVector *v, DataVector *scale, int d)
{
    int n = v->length;
    std::vector<double> X(size_t(d) + 1), Y(size_t(d) + 1), c(size_t(d) + 1), scratch(size_t(d + 1) * size_t(d + 2));
    for (int k = 0; k <= d; k++) {
        X[size_t(k)] = real_part(scale, k);
        Y[size_t(k)] = real_part(v, k);
    }
    bool rotated = false;
    int full = d;
    if (!fit_window(X, Y, d, c, scratch, rotated, 0)) {
        StreamPrintf(ErrorStream, "plotcurve: Internal Error: ack...\n");
        return;
    }
    // With a full degree of 3 lowered to 2, offset is 1 and the fit spans window points 1 to 3.
    int offset = full - d;
    for (int k = 0; k < d; k++) {
        const std::vector<double> &W = rotated ? Y : X;
        draw_fit_interval(v, W[size_t(offset + k)], W[size_t(offset + k + 1)], c.data(), d, rotated);
    }
    // Each further point shifts the window by one, and just the newest interval is drawn, as the
    // earlier ones are already on the page.
    for (int i = full + 1; i < n; i++) {
        for (int k = 0; k < full; k++) {
            X[size_t(k)] = X[size_t(k) + 1];
            Y[size_t(k)] = Y[size_t(k) + 1];
        }
        X[size_t(full)] = real_part(scale, i);
        Y[size_t(full)] = real_part(v, i);
        int dd = d;
        if (!fit_window(X, Y, dd, c, scratch, rotated, full - d)) {
            StreamPrintf(ErrorStream, "plotcurve: Internal Error: ack...\n");
            return;
        }
        // A lowered degree stays for the rest of the curve; later windows start from it and use
        // their newest d + 1 points.
        d = dd;
        const std::vector<double> &W = rotated ? Y : X;
        draw_fit_interval(v, W[size_t(full - 1)], W[size_t(full)], c.data(), d, rotated);
    }
}

void plotcurve(DataVector *v, DataVector *scale, int redraw)
{
    listgraph *graph = current_graph;
    if (!graph)
        return;
    int d;
    if (!redraw) {
        // Stored in the graph so that a redraw keeps the degree of the first drawing even if
        // polydegree has changed since.
        d = number_var("polydegree", 1);
        graph->degree = d;
    } else {
        d = graph->degree;
    }
    // An empty vector brings the degree to 0 and ends in the error below.
    if (v->length < d)
        d = v->length;
    if (d < 1) {
        StreamPrintf(ErrorStream, "Error: polydegree is %d, can't plot...\n", d);
        return;
    }
    int g = number_var("gridsize", 0);
    if (g < 0 || g > 10000) {
        StreamPrintf(ErrorStream, "Error: bad grid size %d\n", g);
        return;
    }
    if (g != 0 && scale && scale->length > 1) {
        // The first two points set the direction, and equal ones count as rising. Later equal
        // steps are accepted either way; a step against the direction turns the grid off.
        bool rising = real_part(scale, 1) >= real_part(scale, 0);
        for (int i = 2; i < scale->length; i++) {
            double step = real_part(scale, i) - real_part(scale, i - 1);
            if (rising ? step < 0 : step > 0) {
                StreamPrintf(ErrorStream, "Warning: scale not monotonic, gridsize not relevant.\n");
                g = 0;
                break;
            }
        }
    }
    if (!redraw)
        gr_begin_curve(v);

    auto xy = [&](int i, double &x, double &y) {
        if (isreal(v)) {
            x = y = v->realData[i];
        } else {
            x = v->complexData[i].real;
            y = v->complexData[i].imag;
        }
    };
    if (!scale) {
        // A single point has no predecessor, so it is drawn as a segment of zero length.
        if (v->length == 1) {
            double x, y;
            xy(0, x, y);
            gr_draw_segment(v, x, y, x, y, 1);
        }
        for (int i = 1; i < v->length; i++) {
            double x, y, ox, oy;
            xy(i, x, y);
            xy(i - 1, ox, oy);
            gr_draw_segment(v, x, y, ox, oy, i);
        }
        gr_update();
        return;
    }
    scale->flags |= VF_PERMANENT;
    int n = v->length < scale->length ? v->length : scale->length;
    if (d == 1 && g == 0) {
        double ox = 0, oy = 0;
        // For point 0 the previous point is the placeholder (0, 0), not data.
        for (int i = 0; i < n; i++) {
            double x = real_part(scale, i), y = real_part(v, i);
            gr_draw_segment(v, x, y, ox, oy, i);
            ox = x;
            oy = y;
        }
        if (n == 1)
            gr_draw_segment(v, ox, oy, ox, oy, 1);
        gr_update();
        return;
    }
    // A polynomial of degree d needs d + 1 points, so a smaller grid is dropped and the curve is
    // fitted instead.
    if (g < d + 1)
        g = 0;
    if (g == 0) {
        if (n > d)
            draw_fitted(v, scale, d);
        gr_update();
        return;
    }
    double lo, hi;
    vec_min_max(scale, 1, &lo, &hi);
    double step = (hi - lo) / g;
    // The grid runs in the direction of the scale, so a falling scale gets a falling grid.
    bool rising = scale->length < 2 || real_part(scale, 1) >= real_part(scale, 0);
    std::vector<double> grid(static_cast<size_t>(g)), out(grid.size()), xs(static_cast<size_t>(n)), ys(xs.size());
    for (int k = 0; k < g; k++)
        grid[size_t(k)] = rising ? lo + k * step : hi - k * step;
    for (int i = 0; i < n; i++) {
        xs[size_t(i)] = real_part(scale, i);
        ys[size_t(i)] = real_part(v, i);
    }
    if (!ft_interpolate(ys.data(), out.data(), xs.data(), n, grid.data(), g, d)) {
        StreamPrintf(ErrorStream, "Error: can't put %s on gridsize %d\n", v->name, g);
        return;
    }
    // Point 0 is paired with itself, which gives a first segment of zero length.
    for (int k = 0; k < g; k++) {
        int p = k ? k - 1 : 0;
        gr_draw_segment(v, grid[size_t(k)], out[size_t(k)], grid[size_t(p)], out[size_t(p)], -1);
    }
    gr_update();
}
