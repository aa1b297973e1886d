// JFET small-signal stamps: the AC load with the frequency dependence of the drain feedback and
// the thermal reduction, and the pole-zero load with the capacitances times s.
#include "devices/semiconductor/jfet/jfetdefs.h"

namespace {

// Each transistor is linearised about its stored operating point and added to the complex matrix,
// where element 0 of a cell is the real part and element 1 the imaginary part. Both loads share
// one stamping routine and differ in what they pass it: the AC load works at a single angular
// frequency and corrects gm and gds for slow effects, while the pole-zero load takes a complex s.
// Both expect a small-signal pass to have left capacitances in the JFET_QGS and JFET_QGD slots.
struct Admittance {
    double re, im;
};

// The fifteen stamps of one instance with complex junction admittances ygs, ygd.
void stamp(JFETinstance *here, double gdpr, double gspr, double gm, double gds, Admittance ygs, Admittance ygd)
{
    here->drainDrainPtr[0] += gdpr;
    here->gateGatePtr[0] += ygd.re + ygs.re;
    here->gateGatePtr[1] += ygd.im + ygs.im;
    here->sourceSourcePtr[0] += gspr;
    here->drainPrimeDrainPrimePtr[0] += gdpr + ygd.re + gds;
    here->drainPrimeDrainPrimePtr[1] += ygd.im;
    here->sourcePrimeSourcePrimePtr[0] += gspr + ygs.re + gds + gm;
    here->sourcePrimeSourcePrimePtr[1] += ygs.im;
    here->drainDrainPrimePtr[0] -= gdpr;
    here->gateDrainPrimePtr[0] -= ygd.re;
    here->gateDrainPrimePtr[1] -= ygd.im;
    here->gateSourcePrimePtr[0] -= ygs.re;
    here->gateSourcePrimePtr[1] -= ygs.im;
    here->sourceSourcePrimePtr[0] -= gspr;
    here->drainPrimeDrainPtr[0] -= gdpr;
    // The channel current is controlled by the gate to internal source voltage, so gm enters the
    // gate and source prime columns of the two channel rows only. That makes the matrix
    // unsymmetric; the gate row has no gm.
    here->drainPrimeGatePtr[0] += gm - ygd.re;
    here->drainPrimeGatePtr[1] -= ygd.im;
    here->drainPrimeSourcePrimePtr[0] -= gds + gm;
    here->sourcePrimeGatePtr[0] -= ygs.re + gm;
    here->sourcePrimeGatePtr[1] -= ygs.im;
    here->sourcePrimeSourcePtr[0] -= gspr;
    here->sourcePrimeDrainPrimePtr[0] -= gds;
}

}  // namespace

ErrorCode JFETacLoad(Model *models, SimCircuit *ckt)
{
    const double *s0 = ckt->states[0];
    const double omega = ckt->omega;
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<JFETmodel *>(mm);
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<JFETinstance *>(i);
            const int q = i->stateOffset;
            const double gm = s0[q + JFET_GM], gds = s0[q + JFET_GDS];
            const double cd = s0[q + JFET_CD], vds = s0[q + JFET_VGS] - s0[q + JFET_VGD];
            // The slots hold capacitances here, so the products are susceptances.
            const double xgs = s0[q + JFET_QGS] * omega, xgd = s0[q + JFET_QGD] * omega;

            // drain feedback gm (hfgamma - lfgamma) j w tau / (1 + j w tau) between dp and sp
            const double wt = m->tau * omega;
            // Multiplying out j wt / (1 + j wt) gives (wt * wt + j wt) / (1 + wt * wt), so the
            // real part is the imaginary part times wt. At wt = 1 both are half of gm (hfgamma -
            // lfgamma); at zero frequency the term vanishes.
            const double fb = gm * (m->hfgamma - m->lfgamma) * wt / (1.0 + wt * wt);
            const Admittance yf = {fb * wt, fb};
            here->drainPrimeDrainPrimePtr[0] += yf.re;
            here->drainPrimeDrainPrimePtr[1] += yf.im;
            here->sourcePrimeSourcePrimePtr[0] += yf.re;
            here->sourcePrimeSourcePrimePtr[1] += yf.im;
            here->drainPrimeSourcePrimePtr[0] -= yf.re;
            here->drainPrimeSourcePrimePtr[1] -= yf.im;
            here->sourcePrimeDrainPrimePtr[0] -= yf.re;
            here->sourcePrimeDrainPrimePtr[1] -= yf.im;

            // the thermal reduction, which follows the signal only below 1 / taud
            const double wth = m->taud * omega;
            // The weight runs from 0 at low frequency through 0.5 at wth = 1 towards 1. At 0 the
            // stored gm and gds pass unchanged; near 1, with delta * cd * vds = 0.05, gm is raised
            // by 5 percent.
            const double h = wth * wth / (1.0 + wth * wth);
            const double delta = m->delta;
            const double gmr = gm * (1.0 + delta * cd * vds * h);
            const double gdsr = gds + delta * cd * h * (cd * (1.0 + delta * cd * vds) + gds * vds);

            stamp(here, m->gd * here->area, m->gs * here->area, gmr, gdsr, {s0[q + JFET_GGS], xgs},
                  {s0[q + JFET_GGD], xgd});
        }
    }
    return OK;
}

ErrorCode JFETpzLoad(Model *models, SimCircuit *ckt, ParmComplex *s)
{
    const double *s0 = ckt->states[0];
    for (Model *mm = models; mm; mm = mm->next) {
        auto *m = reinterpret_cast<JFETmodel *>(mm);
        for (Instance *i = mm->instances; i; i = i->next) {
            auto *here = reinterpret_cast<JFETinstance *>(i);
            const int q = i->stateOffset;
            const double capgs = s0[q + JFET_QGS], capgd = s0[q + JFET_QGD];
            // The stored gm and gds go in as they are, without the feedback and thermal terms of
            // the AC load. For a purely imaginary s the gate admittances equal those of the AC
            // load at that frequency.
            stamp(here, m->gd * here->area, m->gs * here->area, s0[q + JFET_GM], s0[q + JFET_GDS],
                  {s0[q + JFET_GGS] + capgs * s->real, capgs * s->imag},
                  {s0[q + JFET_GGD] + capgd * s->real, capgd * s->imag});
        }
    }
    return OK;
}
