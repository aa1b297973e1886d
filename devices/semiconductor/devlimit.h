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
// results are written on every call.
void DEVmeyerCaps(double vgs, double vgd, double vgb, double von, double vdsat, double *capgs, double *capgd,
                  double *capgb, double phi, double cox);
