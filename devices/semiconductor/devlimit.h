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

// The pieces of the Meyer capacitances, by the gate overdrive vgst = vgs - von and, above the
// threshold, by the drain voltage against the saturation voltage.
enum DevMeyerPiece : int {
    MEYER_ACCUMULATION = 1,  // vgst <= -phi
    MEYER_DEPLETION = 2,     // vgst <= -phi / 2
    MEYER_WEAK = 3,          // vgst <= 0
    MEYER_SATURATION = 4,    // vds >= vdsat
    MEYER_LINEAR = 5,
};
int DEVmeyerPiece(double vgst, double vds, double vdsat, double phi);

// The capacitances of one piece's formulas at vgst and vds, which the caller keeps within the
// piece's bounds (the linear piece needs vds < vdsat or a positive vdsat).
void DEVmeyerCapsOnPiece(int piece, double vgst, double vds, double vdsat, double *capgs, double *capgd,
                         double *capgb, double phi, double cox);

// Meyer gate capacitances from the bias; vgb only keeps the argument list uniform. All three
// results are written on every call; gives the piece they come from.
int DEVmeyerCaps(double vgs, double vgd, double vgb, double von, double vdsat, double *capgs, double *capgd,
                 double *capgb, double phi, double cox);
