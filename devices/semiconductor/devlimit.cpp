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

void DEVmeyerCaps(double vgs, double vgd, double, double von, double vdsat, double *capgs, double *capgd,
                  double *capgb, double phi, double cox)
{
    const double third = 1.0 / 3.0;
    const double vgst = vgs - von;
    if (vgst <= -phi) {
        *capgb = cox / 2.0;
        *capgs = 0.0;
        *capgd = 0.0;
    } else if (vgst <= -phi / 2.0) {
        *capgb = -vgst * cox / (2.0 * phi);
        *capgs = 0.0;
        *capgd = 0.0;
    } else if (vgst <= 0.0) {
        *capgb = -vgst * cox / (2.0 * phi);
        *capgs = cox * (vgst / (1.5 * phi) + third);
        *capgd = 0.0;
    } else {
        const double vds = vgs - vgd;
        *capgb = 0.0;
        if (vds >= vdsat) {
            *capgs = cox * third;
            *capgd = 0.0;
        } else {
            const double vddif = 2.0 * vdsat - vds;
            const double vddif1 = vdsat - vds;
            const double vddif2 = vddif * vddif;
            *capgs = cox * (1.0 - vddif1 * vddif1 / vddif2) * third;
            *capgd = cox * (1.0 - vdsat * vdsat / vddif2) * third;
        }
    }
}
