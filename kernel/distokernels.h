// The distortion product kernels: from a device's Taylor coefficients and the circuit's lower-order
// responses, the real or imaginary part of the current it injects at one product frequency.
#pragma once

// Complex numbers go as two doubles, real part first. Second-order coefficients D come in the order
// pp, qq, rr, pq, qr, pr and third-order ones T in the order ppp, qqq, rrr, ppq, ppr, pqq, qqr, prr,
// qrr, pqr (the order of the derivative record). For a variable u, response U1 is its response at
// f1 and U2, U3, U4 the further responses the product needs (see the device disto slots).

// Building blocks: real or imaginary part of k times the complex expression.
double disto_mul2_re(double k, double ar, double ai, double br, double bi);  // k a b
double disto_mul2_im(double k, double ar, double ai, double br, double bi);
double disto_mul3_re(double k, double ar, double ai, double br, double bi, double cr, double ci);  // k a b c
double disto_mul3_im(double k, double ar, double ai, double br, double bi, double cr, double ci);
// k (a d + b c)
double disto_cross2_re(double k, double ar, double ai, double br, double bi, double cr, double ci, double dr,
                       double di);
double disto_cross2_im(double k, double ar, double ai, double br, double bi, double cr, double ci, double dr,
                       double di);
// k (a b f + b c d + a c e)
double disto_cross3_re(double k, double ar, double ai, double br, double bi, double cr, double ci, double dr,
                       double di, double er, double ei, double fr, double fi);
double disto_cross3_im(double k, double ar, double ai, double br, double bi, double cr, double ci, double dr,
                       double di, double er, double ei, double fr, double fi);
// k (d e + c f + 2 (b g + a h))
double disto_cross4_re(double k, double ar, double ai, double br, double bi, double cr, double ci, double dr,
                       double di, double er, double ei, double fr, double fi, double gr, double gi, double hr,
                       double hi);
double disto_cross4_im(double k, double ar, double ai, double br, double bi, double cr, double ci, double dr,
                       double di, double er, double ei, double fr, double fi, double gr, double gi, double hr,
                       double hi);

// ---- one controlling variable ----
// D P1^2
double disto1_2f1_re(double dpp, double p1r, double p1i);
double disto1_2f1_im(double dpp, double p1r, double p1i);
// T P1^3 + 2 D P1 P2
double disto1_3f1_re(double dpp, double tppp, double p1r, double p1i, double p2r, double p2i);
double disto1_3f1_im(double dpp, double tppp, double p1r, double p1i, double p2r, double p2i);
// D P1 P2; with the conjugate of P2 it serves f1 - f2
double disto1_f12_re(double dpp, double p1r, double p1i, double p2r, double p2i);
double disto1_f12_im(double dpp, double p1r, double p1i, double p2r, double p2i);
// (3 T P1^2 P2 + D (2 P2 P3 + 4 P1 P4)) / 3
double disto1_2f12_re(double dpp, double tppp, double p1r, double p1i, double p2r, double p2i, double p3r,
                      double p3i, double p4r, double p4i);
double disto1_2f12_im(double dpp, double tppp, double p1r, double p1i, double p2r, double p2i, double p3r,
                      double p3i, double p4r, double p4i);

// ---- three controlling variables ----
double disto3_2f1_re(double dpp, double dqq, double drr, double dpq, double dqr, double dpr, double p1r,
                     double p1i, double q1r, double q1i, double r1r, double r1i);
double disto3_2f1_im(double dpp, double dqq, double drr, double dpq, double dqr, double dpr, double p1r,
                     double p1i, double q1r, double q1i, double r1r, double r1i);
double disto3_3f1_re(double dpp, double dqq, double drr, double dpq, double dqr, double dpr, double tppp,
                     double tqqq, double trrr, double tppq, double tppr, double tpqq, double tqqr, double tprr,
                     double tqrr, double tpqr, double p1r, double p1i, double q1r, double q1i, double r1r,
                     double r1i, double p2r, double p2i, double q2r, double q2i, double r2r, double r2i);
double disto3_3f1_im(double dpp, double dqq, double drr, double dpq, double dqr, double dpr, double tppp,
                     double tqqq, double trrr, double tppq, double tppr, double tpqq, double tqqr, double tprr,
                     double tqrr, double tpqr, double p1r, double p1i, double q1r, double q1i, double r1r,
                     double r1i, double p2r, double p2i, double q2r, double q2i, double r2r, double r2i);
double disto3_f12_re(double dpp, double dqq, double drr, double dpq, double dqr, double dpr, double p1r,
                     double p1i, double q1r, double q1i, double r1r, double r1i, double p2r, double p2i,
                     double q2r, double q2i, double r2r, double r2i);
double disto3_f12_im(double dpp, double dqq, double drr, double dpq, double dqr, double dpr, double p1r,
                     double p1i, double q1r, double q1i, double r1r, double r1i, double p2r, double p2i,
                     double q2r, double q2i, double r2r, double r2i);

// Arguments of the three-variable 2f1 - f2 kernels, filled by the caller.
struct Disto2f12Args {
    double dpp, dqq, drr, dpq, dqr, dpr;
    double tppp, tqqq, trrr, tppq, tppr, tpqq, tqqr, tprr, tqrr, tpqr;
    double p1r, p1i, q1r, q1i, r1r, r1i;  // f1
    double p2r, p2i, q2r, q2i, r2r, r2i;  // conjugate of f2
    double p3r, p3i, q3r, q3i, r3r, r3i;  // 2 f1
    double p4r, p4i, q4r, q4i, r4r, r4i;  // f1 - f2
};

static_assert(sizeof(Disto2f12Args) == 40 * sizeof(double), "the 2f1-f2 argument record is 40 doubles");

double disto3_2f12_re(const Disto2f12Args *args);
double disto3_2f12_im(const Disto2f12Args *args);
