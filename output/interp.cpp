// Polynomial fitting through windows of points, and the sliding-window interpolation of a vector
// onto a new scale that printing, plotting, differentiating and re-sampling share.
#include "output/cmath.h"

#include <cmath>
#include <cstdio>

#include "base/shellsvc.h"
#include "base/vtmem.h"

static const double FIT_TOLERANCE = 0.001;

int ft_polyfit(const double *x, const double *y, double *c, int d, double *scratch)
{
    if (d < 0)
        return 0;
    const int n = d + 1, cols = d + 2;
    for (int k = 0; k < n; k++)
        c[k] = 0.0;
    auto at = [&](int row, int col) -> double & { return scratch[row * cols + col]; };
    for (int k = 0; k < n; k++) {
        double p = 1.0;
        for (int col = 0; col < n; col++) {
            at(k, col) = p;
            p *= x[k];
        }
        at(k, n) = y[k];
    }

    // Gaussian elimination with partial pivoting; the first of equal pivots is taken.
    for (int col = 0; col < n; col++) {
        int pivot = col;
        for (int row = col + 1; row < n; row++)
            if (std::fabs(at(row, col)) > std::fabs(at(pivot, col)))
                pivot = row;
        if (at(pivot, col) == 0.0)
            return 0;
        if (pivot != col)
            for (int k = 0; k < cols; k++)
                std::swap(at(pivot, k), at(col, k));
        for (int row = col + 1; row < n; row++) {
            double f = at(row, col) / at(col, col);
            for (int k = col; k < cols; k++)
                at(row, k) -= f * at(col, k);
        }
    }
    for (int row = n - 1; row >= 0; row--) {
        double s = at(row, n);
        for (int k = row + 1; k < n; k++)
            s -= at(row, k) * c[k];
        c[row] = s / at(row, row);
    }

    // Accept only a fit that goes through every point, absolutely and relatively.
    for (int k = 0; k < n; k++) {
        double p = ft_peval(x[k], c, d);
        double e = std::fabs(p - y[k]);
        double scale = std::fabs(p) > FIT_TOLERANCE ? std::fabs(p) : FIT_TOLERANCE;
        if (!(e <= FIT_TOLERANCE) || !(e / scale <= FIT_TOLERANCE))
            return 0;
    }
    return 1;
}

double ft_peval(double x, const double *c, int d)
{
    if (!c || d < 0)
        return 0.0;
    double y = c[d];
    for (int i = d - 1; i >= 0; i--)
        y = y * x + c[i];
    return y;
}

void ft_poly_derivative(double *c, int d)
{
    for (int k = 0; k < d; k++)
        c[k] = double(k + 1) * c[k + 1];
}

int ft_interval_fill(const double *c, int d, double *out, int last, const double *s, int n,
                     double limit, int direction)
{
    int j = last + 1;
    for (; j < n && direction * s[j] <= direction * limit; j++)
        out[j] = ft_peval(s[j], c, d);
    return j - 1 > last ? j - 1 : last;
}

// Fits the window (wx, wy) with degree *d, lowering the degree (and so dropping the window's
// last points) until a fit is accepted. false when the degree reaches 0.
static bool fit_window(const double *wx, const double *wy, double *c, int *d, double *scratch)
{
    while (!ft_polyfit(wx, wy, c, *d, scratch)) {
        if (--*d <= 0)
            return false;
    }
    return true;
}

int ft_interpolate(const double *y, double *out, const double *x, int n, const double *s, int m,
                   int d)
{
    if (!y || !x || !out || !s) {
        StreamPrintf(ErrorStream, "interpolate: Internal Error.\n");
        return 0;
    }
    if (n <= 1 || m <= 1) {
        StreamPrintf(ErrorStream, "Error: lengths too small to interpolate.\n");
        return 0;
    }
    if (d <= 0 || d > n - 1) {
        StreamPrintf(ErrorStream, "Error: degree is %d, can't interpolate.\n", d);
        return 0;
    }

    // Scratch, coefficients and the window, once per call. An old scale running the other way
    // from the new one is walked from its end, so that the windows meet the new points in order.
    const int w = d + 1;
    size_t work = size_t(w) * size_t(w + 1) + size_t(w) * 3;
    bool reversed = (s[m - 1] >= s[0]) != (x[1] >= x[0]);
    if (reversed)
        work += size_t(n) * 2;
    double *buffer = static_cast<double *>(vtmem_calloc(work, sizeof(double)));
    double *scratch = buffer, *c = scratch + size_t(w) * size_t(w + 1), *wx = c + w, *wy = wx + w;
    if (reversed) {
        double *rx = wy + w, *ry = rx + n;
        for (int i = 0; i < n; i++) {
            rx[i] = x[n - 1 - i];
            ry[i] = y[n - 1 - i];
        }
        x = rx;
        y = ry;
    }
    const int direction = x[1] >= x[0] ? 1 : -1;

    for (int k = 0; k < w; k++) {
        wx[k] = x[k];
        wy[k] = y[k];
    }
    bool ok = fit_window(wx, wy, c, &d, scratch);
    if (!ok)
        StreamPrintf(ErrorStream, "ft_interpolate: Internal Error.\n");

    // The first window reaches to x[d], so that every new point up to there (and any before the
    // old scale's start) takes its polynomial.
    int last = -1;
    if (ok)
        last = ft_interval_fill(c, d, out, last, s, m, x[d], direction);
    for (int l = d + 1; ok && l < n; l++) {
        for (int k = 0; k < d; k++) {
            wx[k] = wx[k + 1];
            wy[k] = wy[k + 1];
        }
        wx[d] = x[l];
        wy[d] = y[l];
        if (!fit_window(wx, wy, c, &d, scratch)) {
            StreamPrintf(ErrorStream, "interpolate: Internal Error.\n");
            ok = false;
            break;
        }
        last = ft_interval_fill(c, d, out, last, s, m, x[l], direction);
    }
    if (ok && last < m - 1)
        out[m - 1] = y[n - 1];
    vtmem_free(&buffer);
    return ok ? 1 : 0;
}

DataVector *vec_resample(DataVector *v, const double *s, int m, DataVector *oldScale)
{
    if (!v || !oldScale)
        return nullptr;
    if (!isreal(v)) {
        StreamPrintf(ErrorStream, "Warning: %s is not real\n", v->name);
        return nullptr;
    }
    if (v->length < oldScale->length) {
        StreamPrintf(ErrorStream, "Warning: %s is too short\n", v->name);
        return nullptr;
    }
    DataVector *nv = vec_alloc(v->name, v->type, uint16_t(v->flags | VF_PERMANENT), m);
    if (m <= 0 || !ft_interpolate(v->realData, nv->realData, oldScale->realData, oldScale->length, s,
                                  m, 1)) {
        StreamPrintf(ErrorStream, "Error: can't interpolate %s\n", v->name);
        vtmem_free(&nv->name);
        vtmem_free(&nv->realData);
        vtmem_free(&nv);
        return nullptr;
    }
    vec_new(nv);
    return nv;
}
