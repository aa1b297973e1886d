// Calculator functions that read plot scales: interpolation onto the current plot's scale and
// the derivative against the argument's scale.
#include "output/cmath.h"

#include <algorithm>
#include <cstdio>

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/cmathint.h"

// Rising when the second value is above the first; a rising scale must rise at every step,
// any other scale must never rise.
static bool monotonic(const DataVector *s)
{
    if (s->length < 2 || !s->realData)
        return true;
    const double *x = s->realData;
    bool rising = x[1] > x[0];
    for (int i = 0; i + 1 < s->length; i++) {
        if (rising ? !(x[i + 1] > x[i]) : (x[i + 1] > x[i]))
            return false;
    }
    return true;
}

void *cx_interpolate(void *data, int type, int length, int *newLength, int *newType, Plot *argPlot,
                     Plot *curPlot)
{
    if (!argPlot || !argPlot->scale || !curPlot || !curPlot->scale) {
        StreamPrintf(ErrorStream, "Internal error: cx_interpolate: bad scale\n");
        return nullptr;
    }
    DataVector *oldScale = argPlot->scale, *newScale = curPlot->scale;
    if (!isreal(newScale)) {
        StreamPrintf(ErrorStream, "Error: new scale has complex data\n");
        return nullptr;
    }
    if (!isreal(oldScale)) {
        StreamPrintf(ErrorStream, "Error: old scale has complex data\n");
        return nullptr;
    }
    if (length != oldScale->length) {
        StreamPrintf(ErrorStream, "Error: lengths don't match\n");
        return nullptr;
    }
    if (type != CX_REAL) {
        StreamPrintf(ErrorStream, "Error: argument has complex data\n");
        return nullptr;
    }
    if (!monotonic(oldScale)) {
        StreamPrintf(ErrorStream, "Error: old scale not monotonic\n");
        return nullptr;
    }
    if (!monotonic(newScale)) {
        StreamPrintf(ErrorStream, "Error: new scale not monotonic\n");
        return nullptr;
    }
    int degree = 1;
    if (!cp_getvar("polydegree", VAR_NUMBER, &degree, sizeof degree))
        degree = 1;
    double *d = cx_alloc_real(newScale->length);
    if (!ft_interpolate(static_cast<const double *>(data), d, oldScale->realData, oldScale->length,
                        newScale->realData, newScale->length, degree)) {
        vtmem_free(&d);
        return nullptr;
    }
    *newLength = newScale->length;
    *newType = CX_REAL;
    return d;
}

// Differentiates y over the abscissae x (n points each) into out: polynomials of degree d
// through windows of d+1 points, each point taking the window that centres on it where one fits.
static void derive(const double *x, const double *y, double *out, int n, int d, double *coeffs,
                   double *scratch)
{
    int fitted = -1;
    for (int j = 0; j < n; j++) {
        int w = std::min(std::max(j + d / 2, d), n - 1);
        if (w != fitted) {
            if (!ft_polyfit(x + (w - d), y + (w - d), coeffs, d, scratch))
                StreamPrintf(stderr, "ft_polyfit @ %d failed\n", w);
            ft_poly_derivative(coeffs, d);
            fitted = w;
        }
        out[j] = ft_peval(x[j], coeffs, d - 1);
    }
}

void *cx_deriv(void *data, int type, int length, int *newLength, int *newType, Plot *argPlot,
               Plot *curPlot)
{
    if (!argPlot || !argPlot->scale || !curPlot || !curPlot->scale) {
        StreamPrintf(ErrorStream, "Internal error: cx_deriv: bad scale\n");
        return nullptr;
    }
    DataVector *scale = argPlot->scale;
    // The abscissae could not cover the points: there is nothing sound to differentiate against.
    if (scale->length < length) {
        StreamPrintf(ErrorStream, "Error: lengths don't match\n");
        return nullptr;
    }
    int d = 2;
    if (!cp_getvar("dpolydegree", VAR_NUMBER, &d, sizeof d))
        d = 2;
    if (d < 0) {
        StreamPrintf(ErrorStream, "Error: degree is %d, can't differentiate.\n", d);
        return nullptr;
    }
    int n = length;
    *newLength = n;
    *newType = type;
    double *outReal = nullptr;
    VecComplex *outComplex = nullptr;
    if (type == CX_REAL)
        outReal = cx_alloc_real(n);
    else
        outComplex = cx_alloc_complex(n);
    if (n <= d)
        return type == CX_REAL ? static_cast<void *>(outReal) : static_cast<void *>(outComplex);

    // One allocation per call: abscissae, the parts of a complex argument, results, coefficients
    // and the fit's scratch matrix.
    size_t work = size_t(n) * 5 + size_t(d + 1) + size_t(d + 1) * size_t(d + 2);
    double *buffer = static_cast<double *>(vtmem_calloc(work, sizeof(double)));
    double *x = buffer, *yr = x + n, *yi = yr + n, *dr = yi + n, *di = dr + n;
    double *coeffs = di + n, *scratch = coeffs + (d + 1);
    for (int i = 0; i < n; i++)
        x[i] = isreal(scale) ? scale->realData[i] : scale->complexData[i].real;
    if (type == CX_REAL) {
        derive(x, static_cast<const double *>(data), outReal, n, d, coeffs, scratch);
    } else {
        const VecComplex *cc = static_cast<const VecComplex *>(data);
        for (int i = 0; i < n; i++) {
            yr[i] = cc[i].real;
            yi[i] = cc[i].imag;
        }
        derive(x, yr, dr, n, d, coeffs, scratch);
        derive(x, yi, di, n, d, coeffs, scratch);
        for (int i = 0; i < n; i++)
            outComplex[i] = VecComplex{dr[i], di[i]};
    }
    vtmem_free(&buffer);
    return type == CX_REAL ? static_cast<void *>(outReal) : static_cast<void *>(outComplex);
}
