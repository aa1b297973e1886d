// Newton-step limiting of junction, FET gate and drain-source voltages, and the Meyer gate
// capacitances: plain functions of doubles that every semiconductor and MOSFET load shares.
#pragma once
#include <cstdint>

// Compresses a large forward step of a pn-junction voltage logarithmically. vt is the thermal
// voltage times the emission coefficient, vcrit the voltage above which steps are limited.
// *limited is always written: 1 when the voltage was changed, else 0.
double DEVlimitJunction(double vnew, double vold, double vt, double vcrit, int32_t *limited);

// Limits a FET gate voltage step relative to the threshold vto.
double DEVlimitFet(double vnew, double vold, double vto);

// Limits a MOSFET drain-source voltage step.
double DEVlimitVds(double vnew, double vold);

// Meyer gate capacitances from the bias; vgb only keeps the argument list uniform. All three
// results are written on every call. Inline: every MOSFET load of levels 1-3 calls it once or twice.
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
