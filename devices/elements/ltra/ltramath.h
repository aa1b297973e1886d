// The lossy line's numerical routines: interpolation weights, integrals of straight segments,
// the modified Bessel functions I0 and I1, the error function, the RLC response tail, the
// straight-line test and the convolution coefficient builders. Plain functions of doubles; none
// allocates or keeps state.
#pragma once

// Lagrange weights at t over three abscissae; 1 (weights untouched) when two coincide.
int LTRAquadInterp(double t, double t1, double t2, double t3, double *w1, double *w2, double *w3);
// Linear weights at t over two abscissae; 1 (weights untouched) when they coincide.
int LTRAlinInterp(double t, double t1, double t2, double *w1, double *w2);
// Integral from lo to hi of the line through (xLo, yLo) and (xHi, yHi).
double LTRAintegLinear(double lo, double hi, double yLo, double yHi, double xLo, double xHi);
// Integral over tau from lo to hi of the integral of that line from a to tau.
double LTRAintegQuadratic(double lo, double hi, double a, double yLo, double yHi, double xLo, double xHi);
double LTRAbessI0(double x);
double LTRAbessI1(double x);
double LTRAbessI1xOverX(double x);
// For x >= 0.
double LTRAerf(double x);
// The continuous part of the RLC line's propagation response at time x, for delay T.
double LTRArlcTail(double x, double T, double alpha, double beta);
// 1 when the three points lie on a straight line within the tolerances.
int LTRAlineCheck(double x1, double y1, double x2, double y2, double x3, double y3, double reltol,
                  double abstol);

// Convolution coefficients of the present step over the time points t[0..n]: the first ones
// for the step from t[n] to time, entry k of each array for the interval t[k-1] to t[k]. The
// arrays have room for indices 1 to n.
void LTRArcCoeffs(double *h1First, double *h2First, double *h3First, double *h1, double *h2, double *h3,
                  int size, double cByR, double rclsqr, double time, const double *t, int n, double cutTolerance);
void LTRArlcCoeffs(double *h1First, double *h2First, double *h3First, double *h1, double *h2, double *h3,
                   int size, double T, double alpha, double beta, double time, const double *t, int n,
                   double cutTolerance, int *auxIndex);
