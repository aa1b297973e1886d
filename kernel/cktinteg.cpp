// Integration coefficients of the present step, order and method; the companion model of a charge
// that device loads integrate with them is inline in cktinteg.h.
#include "kernel/cktdefs.h"

// Solves m x = x in place by LU decomposition without pivoting; n is at most 7.
static void solve_no_pivot(double m[7][7], double *x, int n)
{
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            m[j][i] /= m[i][i];
            for (int c = i + 1; c < n; c++)
                m[j][c] -= m[j][i] * m[i][c];
        }
    for (int i = 1; i < n; i++)
        for (int j = 0; j < i; j++)
            x[i] -= m[i][j] * x[j];
    for (int i = n - 1; i >= 0; i--) {
        for (int j = i + 1; j < n; j++)
            x[i] -= m[i][j] * x[j];
        x[i] /= m[i][i];
    }
}

ErrorCode ckt_integration_coeffs(SimCircuit *ckt)
{
    double h = ckt->delta;
    int k = ckt->order;
    if (ckt->method == 1) {
        if (k == 1) {
            ckt->integCoeff[0] = 1.0 / h;
            ckt->integCoeff[1] = -1.0 / h;
        } else if (k == 2) {
            ckt->integCoeff[0] = 2.0 / h;
            ckt->integCoeff[1] = 1.0;
        } else {
            return E_ORDER;
        }
        ckt->predCoeff[0] = 1.0 + h / (2.0 * ckt->oldDelta[1]);
        ckt->predCoeff[1] = -h / (2.0 * ckt->oldDelta[1]);
        return OK;
    }
    if (ckt->method != 2)
        return E_METHOD;
    if (k < 1 || k > CKT_MAX_ORDER)
        return E_ORDER;

    // coefficients: row 0 sums them to 0, row j matches the j-th power of the past point spacing
    double m[7][7];
    double *ag = ckt->integCoeff;
    for (int i = 0; i < 7; i++)
        ag[i] = 0;
    ag[1] = -1.0 / h;
    for (int i = 0; i <= k; i++)
        m[0][i] = 1.0;
    for (int j = 1; j <= k; j++)
        m[j][0] = 0;
    double t = 0;
    for (int i = 1; i <= k; i++) {
        t += ckt->oldDelta[i - 1];
        double r = t / h, power = 1.0;
        for (int j = 1; j <= k; j++) {
            power *= r;
            m[j][i] = power;
        }
    }
    solve_no_pivot(m, ag, k + 1);

    // predictor: extrapolates from the accepted points before the present one
    double *agp = ckt->predCoeff;
    for (int i = 0; i < 7; i++)
        agp[i] = 0;
    agp[0] = 1.0;
    t = 0;
    for (int i = 0; i <= k; i++) {
        t += ckt->oldDelta[i];
        double r = t / h, power = 1.0;
        m[0][i] = 1.0;
        for (int j = 1; j <= k; j++) {
            power *= r;
            m[j][i] = power;
        }
    }
    solve_no_pivot(m, agp, k + 1);
    return OK;
}
