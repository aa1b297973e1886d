// What the BSIM tests share: finite differences of an evaluator's output in (vds, vbs, vgs).
#pragma once
#include <functional>

namespace bsimtest {

// Central difference of f along argument k of (vds, vbs, vgs), or of any three voltages.
inline double slope(const std::function<double(double, double, double)> &f, double a0, double a1, double a2, int k,
                    double h)
{
    double up[3] = {a0, a1, a2}, down[3] = {a0, a1, a2};
    up[k] += h;
    down[k] -= h;
    return (f(up[0], up[1], up[2]) - f(down[0], down[1], down[2])) / (2 * h);
}

}  // namespace bsimtest
