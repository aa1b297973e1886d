// Newton-step limiting of junction, FET gate and drain-source voltages, and the Meyer gate
// capacitances: plain functions of doubles that every semiconductor and MOSFET load shares.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

// Compresses a large forward step of a pn-junction voltage logarithmically. vt is the thermal
// voltage times the emission coefficient, vcrit the voltage above which steps are limited.
// *limited is always written: 1 when the voltage was changed, else 0.
double DEVlimitJunction(double vnew, double vold, double vt, double vcrit, int32_t *limited);

// Limits a FET gate voltage step relative to the threshold vto. Inline, as the Meyer capacitances:
// every MOSFET load of levels 1-3 calls it in every Newton iteration.
inline double DEVlimitFet(double vnew, double vold, double vto)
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

// Limits a MOSFET drain-source voltage step.
inline double DEVlimitVds(double vnew, double vold)
{
    if (vold >= 3.5) {
        if (vnew > vold) return std::min(vnew, 3.0 * vold + 2.0);
        if (vnew < 3.5) return std::max(vnew, 2.0);
        return vnew;
    }
    if (vnew > vold) return std::min(vnew, 4.0);
    return std::max(vnew, -0.5);
}

// Meyer gate capacitances from the bias; vgb only keeps the argument list uniform. All three
// results are written on every call.
inline void DEVmeyerCaps(double vgs, double vgd, double, double von, double vdsat, double *capgs, double *capgd,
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
