// Newton-step limiting and the Meyer capacitances shared by the semiconductor device loads.
#include "devices/semiconductor/devlimit.h"

#include <algorithm>
#include <cmath>

double DEVlimitJunction(double vnew, double vold, double vt, double vcrit, int32_t *limited)
{
    if (vnew > vcrit && std::fabs(vnew - vold) > vt + vt) {
        double result;
        if (vold > 0.0) {
            const double arg = 1.0 + (vnew - vold) / vt;
            result = arg > 0.0 ? vold + vt * std::log(arg) : vcrit;
        } else {
            result = vt * std::log(vnew / vt);
        }
        *limited = 1;
        return result;
    }
    *limited = 0;
    return vnew;
}

double DEVlimitFet(double vnew, double vold, double vto)
{
    const double vtsthi = std::fabs(2.0 * (vold - vto)) + 2.0;
    const double vtstlo = vtsthi / 2.0 + 2.0;
    const double vtox = vto + 3.5;
    const double delv = vnew - vold;

    if (vold >= vto) {
        if (vold >= vtox) {
            if (delv <= 0.0) {
                // going off
                if (vnew >= vtox) return -delv > vtstlo ? vold - vtstlo : vnew;
                return std::max(vnew, vto + 2.0);
            }
            // staying on
            return delv >= vtsthi ? vold + vtsthi : vnew;
        }
        // middle region
        return delv <= 0.0 ? std::max(vnew, vto - 0.5) : std::min(vnew, vto + 4.0);
    }
    // off
    if (delv <= 0.0) return -delv > vtsthi ? vold - vtsthi : vnew;
    const double vtemp = vto + 0.5;
    if (vnew <= vtemp) return delv > vtstlo ? vold + vtstlo : vnew;
    return vtemp;
}

double DEVlimitVds(double vnew, double vold)
{
    if (vold >= 3.5) {
        if (vnew > vold) return std::min(vnew, 3.0 * vold + 2.0);
        if (vnew < 3.5) return std::max(vnew, 2.0);
        return vnew;
    }
    if (vnew > vold) return std::min(vnew, 4.0);
    return std::max(vnew, -0.5);
}
