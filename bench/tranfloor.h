// The floor of an RC-ladder transient: a plain loop over flat arrays that does the work the
// simulator's run of the same ladder counts, and nothing else. Per Newton iteration it clears
// and stamps the resistors and trapezoidal capacitors into a tridiagonal matrix, factors it and
// solves; per accepted step it makes one truncation estimate per capacitor and rotates the
// states. What the simulator spends beyond this is its overhead.
#pragma once
#include <cmath>
#include <vector>

namespace tranfloor {

// The larger of two magnitudes, inline where std::fmax is a call.
inline double larger(double a, double b)
{
    return a < b ? b : a;
}

struct Ladder {
    int n;           // sections: node k (0 .. n - 1) is the far end of resistor k
    double g;        // siemens, every resistor
    double c;        // farad, every capacitor
    double abstol = 1e-12, reltol = 1e-3, chgtol = 1e-14, trtol = 7.0;

    std::vector<double> diag, upper, lower, rhs, v;  // matrix of node k, row k
    std::vector<double> state[4];                     // charges and currents: [2k], [2k + 1]

    Ladder(int sections, double ohms, double farads)
        : n(sections), g(1.0 / ohms), c(farads), diag(sections), upper(sections), lower(sections),
          rhs(sections), v(sections)
    {
        for (auto &s : state) s.assign(2 * (size_t)sections, 0.0);
    }

    // One Newton iteration at step h (trapezoidal, order 2) with the input at vin.
    void iterate(double h, double vin)
    {
        const double a0 = 2.0 / h, a1 = 1.0;
        double *s0 = state[0].data();
        const double *s1 = state[1].data();
        for (int k = 0; k < n; k++) {
            diag[k] = 0.0;
            upper[k] = 0.0;
            lower[k] = 0.0;
            rhs[k] = 0.0;
        }
        // resistor k from node k - 1 (the input for k = 0) to node k
        diag[0] += g;
        rhs[0] += g * vin;
        for (int k = 1; k < n; k++) {
            diag[k - 1] += g;
            diag[k] += g;
            upper[k - 1] -= g;
            lower[k] -= g;
        }
        for (int k = 0; k < n; k++) {
            const double q = c * v[k];
            s0[2 * k] = q;
            const double i = a0 * (q - s1[2 * k]) - a1 * s1[2 * k + 1];
            s0[2 * k + 1] = i;
            diag[k] += a0 * c;
            rhs[k] -= i - a0 * q;
        }
        // factor with reciprocal pivots, then forward and back substitution
        diag[0] = 1.0 / diag[0];
        for (int k = 1; k < n; k++) {
            lower[k] *= diag[k - 1];
            diag[k] = 1.0 / (diag[k] - lower[k] * upper[k - 1]);
        }
        for (int k = 1; k < n; k++) rhs[k] -= lower[k] * rhs[k - 1];
        v[n - 1] = rhs[n - 1] * diag[n - 1];
        for (int k = n - 2; k >= 0; k--) v[k] = (rhs[k] - upper[k] * v[k + 1]) * diag[k];
    }

    // The step the charges allow after an accepted step h with the last three steps given
    // (second order: the divided differences of four charges), at most twice h; then the states
    // move one place back.
    double accept(const double *steps, double h)
    {
        const double r0 = 1.0 / steps[0], r1 = 1.0 / steps[1], r2 = 1.0 / steps[2];
        const double r01 = 1.0 / (steps[0] + steps[1]), r12 = 1.0 / (steps[1] + steps[2]);
        const double r012 = 1.0 / (steps[0] + steps[1] + steps[2]);
        const double limit = 2.0 * h, constant = 0.08333333333;
        const double chargeScale = reltol / h;
        const double *s0 = state[0].data(), *s1 = state[1].data(), *s2 = state[2].data(),
                     *s3 = state[3].data();
        double shortest = limit * limit;  // compared squared: the estimate's square root is not taken
        for (int k = 0; k < n; k++) {
            const double q0 = s0[2 * k], q1 = s1[2 * k], q2 = s2[2 * k], q3 = s3[2 * k];
            const double d0 = (q0 - q1) * r0, d1 = (q1 - q2) * r1, d2 = (q2 - q3) * r2;
            const double e0 = (d0 - d1) * r01, e1 = (d1 - d2) * r12;
            const double f = (e0 - e1) * r012;
            const double currentTol =
                reltol * larger(std::fabs(s0[2 * k + 1]), std::fabs(s1[2 * k + 1])) + abstol;
            const double chargeTol = chargeScale * larger(larger(std::fabs(q0), std::fabs(q1)), chgtol);
            const double tol = larger(currentTol, chargeTol);
            const double error = larger(std::fabs(f) * constant, abstol);
            // the charge allows sqrt(trtol tol / error): shorter than the shortest so far?
            if (trtol * tol < shortest * error) shortest = trtol * tol / error;
        }
        state[3].swap(state[2]);
        state[2].swap(state[1]);
        state[1].swap(state[0]);
        return std::sqrt(shortest) < limit ? std::sqrt(shortest) : limit;
    }
};

// Runs `steps` accepted steps of length h and `iterations` Newton iterations among them, the
// input a 1 V pulse with 1 ns edges; returns the sum of the steps allowed, so that nothing is
// left out.
inline double run(Ladder &ladder, int steps, int iterations, double h)
{
    double past[3] = {h, h, h};
    double t = 0.0, sum = 0.0;
    for (int s = 0; s < steps; s++) {
        t += h;
        const double vin = t < 1e-9 ? t * 1e9 : 1.0;
        const int here = iterations / steps + (s < iterations % steps ? 1 : 0);
        for (int i = 0; i < here; i++) ladder.iterate(h, vin);
        sum += ladder.accept(past, h);
    }
    return sum;
}

}  // namespace tranfloor
