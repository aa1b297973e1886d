// A value with all its partial derivatives up to the third order in three variables p, q, r,
// and the rules of differentiation that the device distortion set-ups evaluate their models with.
#pragma once

struct DistoDerivs {
    double value;
    double d1_p, d1_q, d1_r;
    double d2_p2, d2_q2, d2_r2;
    double d2_pq, d2_qr, d2_pr;
    double d3_p3, d3_q3, d3_r3;
    double d3_p2q, d3_p2r, d3_pq2, d3_q2r, d3_pr2, d3_qr2, d3_pqr;
};

static_assert(sizeof(DistoDerivs) == 20 * sizeof(double), "a derivative record is 20 doubles");

// Each writes the whole result record. The result may be the same record as an input: every
// routine reads its inputs completely before it writes. Nothing is checked: a zero divisor or
// base, or a negative square root, gives the machine's non-finite results.
void derivs_product(DistoDerivs *result, const DistoDerivs *a, const DistoDerivs *b);
void derivs_add(DistoDerivs *result, const DistoDerivs *a, const DistoDerivs *b);
void derivs_scale(DistoDerivs *result, const DistoDerivs *a, double k);
void derivs_inverse(DistoDerivs *result, const DistoDerivs *a);
void derivs_divide(DistoDerivs *result, const DistoDerivs *a, const DistoDerivs *b);
void derivs_copy(DistoDerivs *destination, const DistoDerivs *source);
// A value of exactly zero (either sign) gives the all-zero record.
void derivs_sqrt(DistoDerivs *result, const DistoDerivs *a);
void derivs_cube(DistoDerivs *result, const DistoDerivs *a);
void derivs_exp(DistoDerivs *result, const DistoDerivs *a);
// a^k for a constant k; the derivatives are formed from a^k / a.
void derivs_pow(DistoDerivs *result, const DistoDerivs *a, double k);
void derivs_cos(DistoDerivs *result, const DistoDerivs *a);
void derivs_atan(DistoDerivs *result, const DistoDerivs *a);
// The derivatives are formed from the computed tangent.
void derivs_tan(DistoDerivs *result, const DistoDerivs *a);
