// The vector calculator's arithmetic: one routine per function and operator of the expression
// language, working on raw data arrays, plus the polynomial fitting and interpolation kernel.
#pragma once
#include <cstdint>

#include "output/vecdefs.h"

// Data kinds of the calculator routines (the DataVector flag bits VF_REAL and VF_COMPLEX).
enum : int {
    CX_REAL = 1,
    CX_COMPLEX = 2,
};

// Front-end flag kept by cp_usrset: nonzero while "units" begins with 'd' or 'D', so that
// sin, cos and tan take degrees and ph and atan give degrees.
extern int g_degree_units;

// Function routine: (data, kind, length, &new length, &new kind) -> new array owned by the
// caller, or none after a message. data is double[length] for CX_REAL, VecComplex[length] for
// CX_COMPLEX.
using CxFunction = void *(*)(void *data, int type, int length, int *newLength, int *newType);
// The same for the two routines that also need the argument's plot and the current plot.
using CxPlotFunction = void *(*)(void *data, int type, int length, int *newLength, int *newType,
                                 Plot *argPlot, Plot *curPlot);
// Operator routine: both operands have `length` elements; the result has `length` elements.
// Comparisons and logical operators give real data; the others complex data when either
// operand is complex, except "," which always gives complex data.
using CxOperator = void *(*)(void *data1, void *data2, int type1, int type2, int length);

// A count of real points asked for (whole, not negative) as an int, or false after
// "Error: <who>: can't allocate <m> points." when it cannot be had.
bool cx_point_count(const char *who, double m, int *count);

// ---- functions ----
void *cx_mag(void *data, int type, int length, int *newLength, int *newType);
void *cx_ph(void *data, int type, int length, int *newLength, int *newType);
void *cx_j(void *data, int type, int length, int *newLength, int *newType);
void *cx_real(void *data, int type, int length, int *newLength, int *newType);
void *cx_imag(void *data, int type, int length, int *newLength, int *newType);
void *cx_db(void *data, int type, int length, int *newLength, int *newType);
void *cx_log(void *data, int type, int length, int *newLength, int *newType);
void *cx_ln(void *data, int type, int length, int *newLength, int *newType);
void *cx_exp(void *data, int type, int length, int *newLength, int *newType);
void *cx_sqrt(void *data, int type, int length, int *newLength, int *newType);
void *cx_sin(void *data, int type, int length, int *newLength, int *newType);
void *cx_cos(void *data, int type, int length, int *newLength, int *newType);
void *cx_tan(void *data, int type, int length, int *newLength, int *newType);
void *cx_atan(void *data, int type, int length, int *newLength, int *newType);
void *cx_norm(void *data, int type, int length, int *newLength, int *newType);
void *cx_rnd(void *data, int type, int length, int *newLength, int *newType);
void *cx_pos(void *data, int type, int length, int *newLength, int *newType);
void *cx_mean(void *data, int type, int length, int *newLength, int *newType);
void *cx_vector(void *data, int type, int length, int *newLength, int *newType);
void *cx_unitvec(void *data, int type, int length, int *newLength, int *newType);
void *cx_length(void *data, int type, int length, int *newLength, int *newType);
void *cx_minus(void *data, int type, int length, int *newLength, int *newType);
void *cx_not(void *data, int type, int length, int *newLength, int *newType);
void *cx_interpolate(void *data, int type, int length, int *newLength, int *newType,
                     Plot *argPlot, Plot *curPlot);
void *cx_deriv(void *data, int type, int length, int *newLength, int *newType,
               Plot *argPlot, Plot *curPlot);

// ---- operators ----
void *cx_add(void *data1, void *data2, int type1, int type2, int length);
void *cx_sub(void *data1, void *data2, int type1, int type2, int length);
void *cx_mul(void *data1, void *data2, int type1, int type2, int length);
void *cx_div(void *data1, void *data2, int type1, int type2, int length);
void *cx_mod(void *data1, void *data2, int type1, int type2, int length);
void *cx_power(void *data1, void *data2, int type1, int type2, int length);
void *cx_comma(void *data1, void *data2, int type1, int type2, int length);
void *cx_eq(void *data1, void *data2, int type1, int type2, int length);
void *cx_gt(void *data1, void *data2, int type1, int type2, int length);
void *cx_lt(void *data1, void *data2, int type1, int type2, int length);
void *cx_ge(void *data1, void *data2, int type1, int type2, int length);
void *cx_le(void *data1, void *data2, int type1, int type2, int length);
void *cx_ne(void *data1, void *data2, int type1, int type2, int length);
void *cx_and(void *data1, void *data2, int type1, int type2, int length);
void *cx_or(void *data1, void *data2, int type1, int type2, int length);

// ---- complex arithmetic on one pair ----
VecComplex cmath_exp(VecComplex z);
VecComplex cmath_log(VecComplex z);
VecComplex cmath_mul(VecComplex a, VecComplex b);
// Smith's method. A zero denominator prints "Error: divide by 0" and leaves the result
// untouched; returns 1 when the quotient was stored, 0 otherwise.
int cmath_div(double nr, double ni, double dr, double di, double *rr, double *ri);

// The program's pseudo-random generator (linear congruential, outputs 0 to 32767). One state
// for every user, so that both builds give the same numbers from the same seed.
void cx_srand(uint32_t seed);
int cx_rand();

// ---- polynomial fitting and interpolation ----
// Fit of degree d through the d+1 points (x[k], y[k]); c receives d+1 coefficients, lowest power
// first, whether or not the fit is accepted. scratch holds (d+1)*(d+2) doubles. 1: accepted.
int ft_polyfit(const double *x, const double *y, double *c, int d, double *scratch);
// p(x) by Horner's rule; no coefficients, or a negative degree, gives 0.
double ft_peval(double x, const double *c, int d);
// c[0..d-1] become the coefficients of the derivative; c[d] is left as it was.
void ft_poly_derivative(double *c, int d);
// Evaluates the polynomial at s[j] for j = last+1 ... while j < n and direction*s[j] <=
// direction*limit; returns the last index filled, or last when none was.
int ft_interval_fill(const double *c, int d, double *out, int last, const double *s, int n,
                     double limit, int direction);
// Interpolates y (over the old scale x of n points) onto the new scale s of m points with
// sliding windows of degree d. 1 on success, 0 after a message.
int ft_interpolate(const double *y, double *out, const double *x, int n, const double *s, int m,
                   int d);
// A permanent copy of the real vector v re-sampled linearly onto s (m points), added to the
// current plot; none after a warning or error.
DataVector *vec_resample(DataVector *v, const double *s, int m, DataVector *oldScale);
