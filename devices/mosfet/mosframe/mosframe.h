// The frame shared by the level MOSFET types: state slots, instance flag bits, the noise and
// distortion blocks, and the slot routines that are one algorithm in every level, written once
// over each level's own records.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/vtmem.h"
#include "devices/semiconductor/devdisto.h"
#include "devices/semiconductor/devlimit.h"
#include "kernel/cktdefs.h"
#include "kernel/distoan.h"
#include "kernel/distokernels.h"
#include "kernel/noisedefs.h"
#include "kernel/smpdefs.h"

// Flag bits of a level instance.
enum : uint32_t {
    MOS_F_OFF = 1u << 0,
    MOS_G_TEMP = 1u << 1,
    MOS_G_L = 1u << 2,
    MOS_G_W = 1u << 3,
    MOS_G_AD = 1u << 4,
    MOS_G_AS = 1u << 5,
    MOS_G_NRD = 1u << 6,
    MOS_G_NRS = 1u << 7,
    MOS_G_PD = 1u << 8,
    MOS_G_PS = 1u << 9,
    MOS_G_ICVBS = 1u << 10,
    MOS_G_ICVDS = 1u << 11,
    MOS_G_ICVGS = 1u << 12,
    MOS_F_STEP_UNSEEN = 1u << 13,  // not yet evaluated at a point of the present time step
};

// Slots of the instance's 17 in each state vector.
enum : int {
    MOS_VBD = 0,
    MOS_VBS = 1,
    MOS_VGS = 2,
    MOS_VDS = 3,
    MOS_CAPGS = 4,
    MOS_QGS = 5,
    MOS_CQGS = 6,
    MOS_CAPGD = 7,
    MOS_QGD = 8,
    MOS_CQGD = 9,
    MOS_CAPGB = 10,
    MOS_QGB = 11,
    MOS_CQGB = 12,
    MOS_QBD = 13,
    MOS_CQBD = 14,
    MOS_QBS = 15,
    MOS_CQBS = 16,
    MOS_NUMSTATES = 17,
};

// Noise sources of an instance and the rows of the noise values.
enum : int {
    MOS_RDNOIZ = 0,
    MOS_RSNOIZ = 1,
    MOS_IDNOIZ = 2,
    MOS_FLNOIZ = 3,
    MOS_TOTNOIZ = 4,
    MOS_NSRCS = 5,
    MOS_LNLSTDENS = 0,
    MOS_OUTNOIZ = 1,
    MOS_INNOIZ = 2,
};

// The Taylor coefficients of the distortion slot, in block order.
struct MosDistoCoeffs {
    double cbs_2, cbs_3, cbd_2, cbd_3;
    double gbs_2, gbs_3, gbd_2, gbd_3;
    double cgb_2, cgb_3;
    double id_xx, id_yy, id_zz, id_xy, id_yz, id_xz;
    double id_xxx, id_yyy, id_zzz, id_xxz, id_xxy, id_yyz, id_xyy, id_xzz, id_yzz, id_xyz;
    double cgs_2, cgs_3, cgd_2, cgd_3;
};

// The instance record of the levels whose loads, parameters and set-up the frame writes once
// (1, 2 and 3); each level names it as its own.
struct MosInstance {
    Instance head;          // state index; nodes drain, gate, source, bulk
    int32_t dNodePrime;     // internal drain; the drain without series resistance
    int32_t sNodePrime;
    double l, w;            // m
    double drainArea, sourceArea;  // m^2
    double drainSquares, sourceSquares;
    double drainPerimiter, sourcePerimiter;  // m
    double sourceConductance, drainConductance;  // 0: no resistor
    double temp;            // kelvin
    double tTransconductance;
    double tSurfMob;
    double tPhi;
    double tVto;
    double tSatCur;
    double tSatCurDens;
    double tCbd;
    double tCbs;
    double tCj;
    double tCjsw;
    double tBulkPot;
    double tDepCap;
    double tVbi;
    double icVBS, icVDS, icVGS;
    double von;             // with polarity
    double vdsat;           // with polarity
    double sourceVcrit, drainVcrit;
    double cd;              // drain current at the internal drain
    double cbs, cbd;
    double gmbs, gm, gds, gbd, gbs;
    double capbd, capbs;
    double Cbd, Cbdsw, Cbs, Cbssw;
    double f2d, f3d, f4d, f2s, f3s, f4s;
    MosDistoCoeffs disto;
    double noiseVar[3][MOS_NSRCS];  // rows MOS_LNLSTDENS, MOS_OUTNOIZ, MOS_INNOIZ
    int32_t mode;           // +1 normal, -1 drain and source exchanged
    uint32_t flags;         // MOS_F_OFF, MOS_G_*

    double *DdPtr, *GgPtr, *SsPtr, *BbPtr, *DPdpPtr, *SPspPtr, *DdpPtr, *GbPtr, *GdpPtr, *GspPtr, *SspPtr;
    double *BdpPtr, *BspPtr, *DPspPtr, *DPdPtr, *BgPtr, *DPgPtr, *SPgPtr, *SPsPtr, *DPbPtr, *SPbPtr, *SPdpPtr;
};
static_assert(sizeof(MosDistoCoeffs) == 30 * sizeof(double), "the distortion block is 30 doubles");

// ---- the shared slot routines, over a level's model type M and instance type I ----
// I has: head, dNodePrime, sNodePrime, l, w, sourceConductance, drainConductance, icVBS, icVDS,
// icVGS, flags, cd, cbs, cbd, gmbs, gm, gds, gbd, gbs, capbd, capbs, mode and the 22 pointers;
// M has: head, type, latDiff and the three overlap factors.

template <class I> inline I *mos_inst(Instance *i) { return reinterpret_cast<I *>(i); }
template <class M> inline M *mos_model(Model *m) { return reinterpret_cast<M *>(m); }

// The gate's overlap capacitances to the source, the drain and the bulk.
struct MosOverlaps {
    double gs, gd, gb;
};
template <class M, class I> inline MosOverlaps mos_overlaps(const M *model, const I *here)
{
    return {model->gateSourceOverlapCapFactor * here->w, model->gateDrainOverlapCapFactor * here->w,
            model->gateBulkOverlapCapFactor * (here->l - 2.0 * model->latDiff)};
}

// Internal nodes and the 22 matrix elements of one instance; the node of an earlier set-up stays.
template <class I>
ErrorCode mos_frame_setup_instance(SparseMatrix *matrix, SimCircuit *ckt, I *here, bool drainRes, bool sourceRes,
                                   const char *drainSuffix, const char *sourceSuffix)
{
    const int d = here->head.nodes[0], g = here->head.nodes[1], s = here->head.nodes[2], b = here->head.nodes[3];
    if (drainRes) {
        if (here->dNodePrime == 0) {
            CircuitNode *node = nullptr;
            ErrorCode err = ckt_make_volt_node(ckt, &node, here->head.name, drainSuffix);
            if (err != OK) return err;
            here->dNodePrime = node->number;
        }
    } else {
        here->dNodePrime = d;
    }
    if (sourceRes) {
        if (here->sNodePrime == 0) {
            CircuitNode *node = nullptr;
            ErrorCode err = ckt_make_volt_node(ckt, &node, here->head.name, sourceSuffix);
            if (err != OK) return err;
            here->sNodePrime = node->number;
        }
    } else {
        here->sNodePrime = s;
    }
    const int dp = here->dNodePrime, sp = here->sNodePrime;
    struct Cell {
        double **ptr;
        int row, col;
    };
    const Cell cells[] = {
        {&here->DdPtr, d, d},     {&here->GgPtr, g, g},     {&here->SsPtr, s, s},     {&here->BbPtr, b, b},
        {&here->DPdpPtr, dp, dp}, {&here->SPspPtr, sp, sp}, {&here->DdpPtr, d, dp},   {&here->GbPtr, g, b},
        {&here->GdpPtr, g, dp},   {&here->GspPtr, g, sp},   {&here->SspPtr, s, sp},   {&here->BdpPtr, b, dp},
        {&here->BspPtr, b, sp},   {&here->DPspPtr, dp, sp}, {&here->DPdPtr, dp, d},   {&here->BgPtr, b, g},
        {&here->DPgPtr, dp, g},   {&here->SPgPtr, sp, g},   {&here->SPsPtr, sp, s},   {&here->DPbPtr, dp, b},
        {&here->SPbPtr, sp, b},   {&here->SPdpPtr, sp, dp},
    };
    for (const Cell &c : cells)
        if (!(*c.ptr = smp_element(matrix, c.row, c.col))) return E_NOMEM;
    return OK;
}

template <class I> ErrorCode mos_frame_unsetup(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            I *here = mos_inst<I>(i);
            if (here->dNodePrime && here->dNodePrime != i->nodes[0]) ckt_delete_node(ckt, here->dNodePrime);
            here->dNodePrime = 0;
            if (here->sNodePrime && here->sNodePrime != i->nodes[2]) ckt_delete_node(ckt, here->sNodePrime);
            here->sNodePrime = 0;
        }
    }
    return OK;
}

template <class I> ErrorCode mos_frame_setic(Model *models, SimCircuit *ckt)
{
    const double *v = ckt->rhs;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            I *here = mos_inst<I>(i);
            const int d = i->nodes[0], g = i->nodes[1], s = i->nodes[2], b = i->nodes[3];
            if (!(here->flags & MOS_G_ICVBS)) here->icVBS = v[b] - v[s];
            if (!(here->flags & MOS_G_ICVDS)) here->icVDS = v[d] - v[s];
            if (!(here->flags & MOS_G_ICVGS)) here->icVGS = v[g] - v[s];
        }
    }
    return OK;
}

// Only the gate charges limit the step. A step's charge takes the mean of its ends'
// capacitances, so where the capacitance moves within the step (a piece left, or a capacitance
// that vanishes and is still charged at half its start value) the charge is off by up to the
// change of the half times the voltage step, which the charge's history cannot show: twice that
// is judged against the charge tolerance. The capacitance and the voltage both move with the
// step, so the error goes with its square.
inline ErrorCode mos_frame_trunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    const double *s0 = ckt->states[0], *s1 = ckt->states[1];
    const bool judged = ckt->delta > 0.0;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            const int q = i->stateOffset;
            ckt_trunc_error(q + MOS_QGS, ckt, timeStep);
            ckt_trunc_error(q + MOS_QGD, ckt, timeStep);
            ckt_trunc_error(q + MOS_QGB, ckt, timeStep);
            if (!judged) continue;
            const double dgs = s0[q + MOS_VGS] - s1[q + MOS_VGS];
            const double dv[3] = {dgs, dgs - (s0[q + MOS_VDS] - s1[q + MOS_VDS]),
                                  dgs - (s0[q + MOS_VBS] - s1[q + MOS_VBS])};
            const int cap[3] = {MOS_CAPGS, MOS_CAPGD, MOS_CAPGB}, charge[3] = {MOS_QGS, MOS_QGD, MOS_QGB};
            for (int k = 0; k < 3; k++) {
                const double shift = 2.0 * std::fabs((s1[q + cap[k]] - s0[q + cap[k]]) * dv[k]);
                if (shift == 0.0) continue;
                const double tol = std::max(ckt->reltol * std::max(std::fabs(s0[q + charge[k]]), std::fabs(s1[q + charge[k]])),
                                            ckt->chgtol);
                *timeStep = std::min(*timeStep, ckt->delta * std::sqrt(ckt->trtol * tol / shift));
            }
        }
    }
    return OK;
}

// The predicted drain and bulk currents from the stored linearisation.
template <class I>
inline void mos_frame_predict(const I *here, double delvbs, double delvbd, double delvgs, double delvds,
                              double delvgd, double *cdhat, double *cbhat)
{
    if (here->mode >= 0)
        *cdhat = here->cd - here->gbd * delvbd + here->gmbs * delvbs + here->gm * delvgs + here->gds * delvds;
    else
        *cdhat = here->cd - (here->gbd - here->gmbs) * delvbd - here->gm * delvgd + here->gds * delvds;
    *cbhat = here->cbs + here->cbd + here->gbd * delvbd + here->gbs * delvbs;
}

// The bulk junctions' saturation currents: from the density over the areas when all are given.
template <class I> inline void mos_sat_currents(const I *here, double *drain, double *source)
{
    if (here->tSatCurDens == 0.0 || here->drainArea == 0.0 || here->sourceArea == 0.0) {
        *drain = *source = here->tSatCur;
    } else {
        *drain = here->tSatCurDens * here->drainArea;
        *source = here->tSatCurDens * here->sourceArea;
    }
}

template <class M, class I> ErrorCode mos_frame_convtest(Model *models, SimCircuit *ckt)
{
    const double *v = ckt->rhs;
    const double *s0 = ckt->states[0];
    // a device held off by the fix state is not tested, as its load does not count it
    const bool fix = (ckt->mode & MODE_INITFIX) != 0;
    for (Model *m = models; m; m = m->next) {
        const double p = mos_model<M>(m)->type;
        for (Instance *i = m->instances; i; i = i->next) {
            I *here = mos_inst<I>(i);
            if (fix && (here->flags & MOS_F_OFF)) continue;
            const int q = i->stateOffset, sp = here->sNodePrime;
            const double vbs = p * (v[i->nodes[3]] - v[sp]);
            const double vgs = p * (v[i->nodes[1]] - v[sp]);
            const double vds = p * (v[here->dNodePrime] - v[sp]);
            const double vbd = vbs - vds;
            const double vgd = vgs - vds;
            const double vgdo = s0[q + MOS_VGS] - s0[q + MOS_VDS];
            double cdhat, cbhat;
            mos_frame_predict(here, vbs - s0[q + MOS_VBS], vbd - s0[q + MOS_VBD], vgs - s0[q + MOS_VGS],
                              vds - s0[q + MOS_VDS], vgd - vgdo, &cdhat, &cbhat);
            double tol = ckt->reltol * std::max(std::fabs(cdhat), std::fabs(here->cd)) + ckt->abstol;
            if (std::fabs(cdhat - here->cd) >= tol) {
                ckt->noncon++;
                ckt->troubleElt = i;
                return OK;
            }
            const double cb = here->cbs + here->cbd;
            tol = ckt->reltol * std::max(std::fabs(cbhat), std::fabs(cb)) + ckt->abstol;
            if (std::fabs(cbhat - cb) > tol) {
                ckt->noncon++;
                ckt->troubleElt = i;
                return OK;
            }
        }
    }
    return OK;
}

// The real parts of the small-signal stamp: series, junction and channel conductances, with the
// channel's roles by the instance's mode. Any record with the frame's 22 element pointers.
template <class I>
void mos_small_signal_conductances(I *here, double gm, double gds, double gmbs, double gbd, double gbs)
{
    const double xnrm = here->mode >= 0 ? 1.0 : 0.0;
    const double xrev = 1.0 - xnrm;
    const double gd = here->drainConductance, gs = here->sourceConductance;
    here->DdPtr[0] += gd;
    here->SsPtr[0] += gs;
    here->BbPtr[0] += gbd + gbs;
    here->DPdpPtr[0] += gd + gds + gbd + xrev * (gm + gmbs);
    here->SPspPtr[0] += gs + gds + gbs + xnrm * (gm + gmbs);
    here->DdpPtr[0] -= gd;
    here->SspPtr[0] -= gs;
    here->BdpPtr[0] -= gbd;
    here->BspPtr[0] -= gbs;
    here->DPdPtr[0] -= gd;
    here->DPgPtr[0] += (xnrm - xrev) * gm;
    here->DPbPtr[0] += -gbd + (xnrm - xrev) * gmbs;
    here->DPspPtr[0] -= gds + xnrm * (gm + gmbs);
    here->SPgPtr[0] -= (xnrm - xrev) * gm;
    here->SPsPtr[0] -= gs;
    here->SPbPtr[0] -= gbs + (xnrm - xrev) * gmbs;
    here->SPdpPtr[0] -= gds + xrev * (gm + gmbs);
}

// The small-signal stamp: capacitive terms C enter as C (sr + j si); AC passes s = j omega.
template <class M, class I> void mos_frame_small_signal(Model *models, SimCircuit *ckt, double sr, double si)
{
    const double *s0 = ckt->states[0];
    for (Model *m = models; m; m = m->next) {
        M *model = mos_model<M>(m);
        for (Instance *i = m->instances; i; i = i->next) {
            I *here = mos_inst<I>(i);
            const int q = i->stateOffset;
            const MosOverlaps ov = mos_overlaps(model, here);
            const double capgs = 2.0 * s0[q + MOS_CAPGS] + ov.gs;
            const double capgd = 2.0 * s0[q + MOS_CAPGD] + ov.gd;
            const double capgb = 2.0 * s0[q + MOS_CAPGB] + ov.gb;
            const double cgs = capgs, cgd = capgd, cgb = capgb, cbd = here->capbd, cbs = here->capbs;
            // (element, capacitance, sign)
            struct Term {
                double *ptr;
                double c;
            };
            const Term terms[] = {
                {here->GgPtr, cgd + cgs + cgb}, {here->BbPtr, cgb + cbd + cbs}, {here->DPdpPtr, cgd + cbd},
                {here->SPspPtr, cgs + cbs},     {here->GbPtr, -cgb},            {here->GdpPtr, -cgd},
                {here->GspPtr, -cgs},           {here->BgPtr, -cgb},            {here->BdpPtr, -cbd},
                {here->BspPtr, -cbs},           {here->DPgPtr, -cgd},           {here->DPbPtr, -cbd},
                {here->SPgPtr, -cgs},           {here->SPbPtr, -cbs},
            };
            for (const Term &t : terms) {
                t.ptr[0] += t.c * sr;
                t.ptr[1] += t.c * si;
            }
            mos_small_signal_conductances(here, here->gm, here->gds, here->gmbs, here->gbd, here->gbs);
        }
    }
}

template <class I> ErrorCode mos_frame_destroy(Model **models)
{
    Model *m = *models;
    while (m) {
        Model *nextModel = m->next;
        Instance *i = m->instances;
        while (i) {
            Instance *nextInst = i->next;
            vtmem_free(&i);
            i = nextInst;
        }
        vtmem_free(&m);
        m = nextModel;
    }
    *models = nullptr;
    return OK;
}

// ---- noise ----
inline ErrorCode mos_noise_name(SimCircuit *ckt, NoiseData *data, const char *format, const char *name,
                                const char *suffix)
{
    char text[256];
    std::snprintf(text, sizeof text, format, name, suffix);
    return noise_add_name(ckt, data, "%s", text);
}

// The noise slot of levels 1 to 3; csq(model) gives the squared oxide capacitance per area that the
// flicker term divides by (each level has its own rule for it).
template <class M, class I, class Csq>
ErrorCode mos_frame_noise(int mode, int operation, Model *models, SimCircuit *ckt, NoiseData *data,
                          double *outNdens, Csq csq)
{
    static const char *const suffix[MOS_NSRCS] = {".rd", ".rs", ".id", ".1overf", ""};
    const NoiseJob *job = reinterpret_cast<const NoiseJob *>(ckt->curJob);
    if (operation == N_CLOSE) return OK;
    for (Model *m = models; m; m = m->next) {
        M *model = mos_model<M>(m);
        const double coxSquared = csq(model);
        for (Instance *i = m->instances; i; i = i->next) {
            I *here = mos_inst<I>(i);
            const char *name = i->name ? static_cast<const char *>(i->name) : "";
            if (operation == N_OPEN) {
                if (!job->ptsPerSum) continue;
                for (int k = 0; k < MOS_NSRCS; k++) {
                    ErrorCode err = OK;
                    if (mode == N_DENS) {
                        err = mos_noise_name(ckt, data, "onoise.%s%s", name, suffix[k]);
                    } else if (mode == INT_NOIZ) {
                        err = mos_noise_name(ckt, data, "onoise_total.%s%s", name, suffix[k]);
                        if (err == OK) err = mos_noise_name(ckt, data, "inoise_total.%s%s", name, suffix[k]);
                    }
                    if (err != OK) return err;
                }
                continue;
            }
            if (operation != N_CALC) continue;
            if (mode == N_DENS) {
                const int d = i->nodes[0], s = i->nodes[2], dp = here->dNodePrime, sp = here->sNodePrime;
                double dens[MOS_NSRCS] = {};
                double lnDens[MOS_NSRCS] = {};
                noise_eval_source(&dens[MOS_RDNOIZ], &lnDens[MOS_RDNOIZ], ckt, THERMNOISE, dp, d,
                                  here->drainConductance);
                noise_eval_source(&dens[MOS_RSNOIZ], &lnDens[MOS_RSNOIZ], ckt, THERMNOISE, sp, s,
                                  here->sourceConductance);
                noise_eval_source(&dens[MOS_IDNOIZ], &lnDens[MOS_IDNOIZ], ckt, THERMNOISE, dp, sp,
                                  2.0 / 3.0 * std::fabs(here->gm));
                noise_eval_source(&dens[MOS_FLNOIZ], nullptr, ckt, N_GAIN, dp, sp, 0.0);
                dens[MOS_FLNOIZ] *= model->fNcoef *
                                    std::exp(model->fNexp * std::log(std::max(std::fabs(here->cd), NOISE_LOG_FLOOR))) /
                                    (data->freq * here->w * (here->l - 2.0 * model->latDiff) * coxSquared);
                lnDens[MOS_FLNOIZ] = std::log(std::max(dens[MOS_FLNOIZ], NOISE_LOG_FLOOR));
                dens[MOS_TOTNOIZ] = dens[MOS_RDNOIZ] + dens[MOS_RSNOIZ] + dens[MOS_IDNOIZ] + dens[MOS_FLNOIZ];
                lnDens[MOS_TOTNOIZ] = std::log(std::max(dens[MOS_TOTNOIZ], NOISE_LOG_FLOOR));
                *outNdens += dens[MOS_TOTNOIZ];

                if (data->delta_freq == 0.0) {
                    for (int k = 0; k < MOS_NSRCS; k++) here->noiseVar[MOS_LNLSTDENS][k] = lnDens[k];
                    if (data->freq == job->startFreq) {
                        for (int k = 0; k < MOS_NSRCS; k++) {
                            here->noiseVar[MOS_OUTNOIZ][k] = 0.0;
                            here->noiseVar[MOS_INNOIZ][k] = 0.0;
                        }
                    }
                } else {
                    noise_integrate_sources(data, dens, lnDens, here->noiseVar[MOS_LNLSTDENS],
                                            here->noiseVar[MOS_OUTNOIZ], here->noiseVar[MOS_INNOIZ], MOS_TOTNOIZ,
                                            job->ptsPerSum != 0);
                }
                if (data->print_summary)
                    for (int k = 0; k < MOS_NSRCS; k++) noise_put_value(data, dens[k]);
            } else if (mode == INT_NOIZ && job->ptsPerSum) {
                for (int k = 0; k < MOS_NSRCS; k++) {
                    noise_put_value(data, here->noiseVar[MOS_OUTNOIZ][k]);
                    noise_put_value(data, here->noiseVar[MOS_INNOIZ][k]);
                }
            }
        }
    }
    return OK;
}

// ---- distortion ----
inline MosPhasor mos_phasor(const double *re, const double *im, int pos, int neg)
{
    if (!re || !im) return {0.0, 0.0};
    return {re[pos] - re[neg], im[pos] - im[neg]};
}

// The phasors of x, y, z (and of vbd, vgd, vgb) for one response.
struct MosPhasors {
    MosPhasor x, y, z, bd, gd, gb;
};

inline MosPhasors mos_phasors(const double *re, const double *im, int g, int b, int dp, int sp, bool conjugate)
{
    MosPhasors p;
    p.x = mos_phasor(re, im, g, sp);
    p.y = mos_phasor(re, im, b, sp);
    p.z = mos_phasor(re, im, dp, sp);
    if (conjugate) {
        p.x.im = -p.x.im;
        p.y.im = -p.y.im;
        p.z.im = -p.z.im;
    }
    p.bd = {p.y.re - p.z.re, p.y.im - p.z.im};
    p.gd = {p.x.re - p.z.re, p.x.im - p.z.im};
    p.gb = {p.x.re - p.y.re, p.x.im - p.y.im};
    return p;
}

// The drain-current product from the block's sixteen coefficients.
inline MosPhasor mos_disto3(int mode, const MosDistoCoeffs &c, const MosPhasors &a, const MosPhasors &b,
                            const MosPhasors &c3, const MosPhasors &d4)
{
    switch (mode) {
    case DISTO_2F1:
        return {disto3_2f1_re(c.id_xx, c.id_yy, c.id_zz, c.id_xy, c.id_yz, c.id_xz, a.x.re, a.x.im, a.y.re, a.y.im,
                              a.z.re, a.z.im),
                disto3_2f1_im(c.id_xx, c.id_yy, c.id_zz, c.id_xy, c.id_yz, c.id_xz, a.x.re, a.x.im, a.y.re, a.y.im,
                              a.z.re, a.z.im)};
    case DISTO_3F1:
        return {disto3_3f1_re(c.id_xx, c.id_yy, c.id_zz, c.id_xy, c.id_yz, c.id_xz, c.id_xxx, c.id_yyy, c.id_zzz,
                              c.id_xxy, c.id_xxz, c.id_xyy, c.id_yyz, c.id_xzz, c.id_yzz, c.id_xyz, a.x.re, a.x.im,
                              a.y.re, a.y.im, a.z.re, a.z.im, c3.x.re, c3.x.im, c3.y.re, c3.y.im, c3.z.re, c3.z.im),
                disto3_3f1_im(c.id_xx, c.id_yy, c.id_zz, c.id_xy, c.id_yz, c.id_xz, c.id_xxx, c.id_yyy, c.id_zzz,
                              c.id_xxy, c.id_xxz, c.id_xyy, c.id_yyz, c.id_xzz, c.id_yzz, c.id_xyz, a.x.re, a.x.im,
                              a.y.re, a.y.im, a.z.re, a.z.im, c3.x.re, c3.x.im, c3.y.re, c3.y.im, c3.z.re, c3.z.im)};
    case DISTO_F1PLUSF2:
    case DISTO_F1MINUSF2:
        return {disto3_f12_re(c.id_xx, c.id_yy, c.id_zz, c.id_xy, c.id_yz, c.id_xz, a.x.re, a.x.im, a.y.re, a.y.im,
                              a.z.re, a.z.im, b.x.re, b.x.im, b.y.re, b.y.im, b.z.re, b.z.im),
                disto3_f12_im(c.id_xx, c.id_yy, c.id_zz, c.id_xy, c.id_yz, c.id_xz, a.x.re, a.x.im, a.y.re, a.y.im,
                              a.z.re, a.z.im, b.x.re, b.x.im, b.y.re, b.y.im, b.z.re, b.z.im)};
    default: {
        const Disto2f12Args args = {
            c.id_xx, c.id_yy, c.id_zz, c.id_xy, c.id_yz, c.id_xz,
            c.id_xxx, c.id_yyy, c.id_zzz, c.id_xxy, c.id_xxz, c.id_xyy, c.id_yyz, c.id_xzz, c.id_yzz, c.id_xyz,
            a.x.re, a.x.im, a.y.re, a.y.im, a.z.re, a.z.im,
            b.x.re, b.x.im, b.y.re, b.y.im, b.z.re, b.z.im,
            c3.x.re, c3.x.im, c3.y.re, c3.y.im, c3.z.re, c3.z.im,
            d4.x.re, d4.x.im, d4.y.re, d4.y.im, d4.z.re, d4.z.im,
        };
        return {disto3_2f12_re(&args), disto3_2f12_im(&args)};
    }
    }
}

// The distortion slot of levels 1 to 3 for the product modes; setup(models, ckt) fills the block.
template <class I>
ErrorCode mos_frame_disto(int mode, Model *models, SimCircuit *ckt, ErrorCode (*setup)(Model *, SimCircuit *))
{
    if (mode == DISTO_SETUP) return setup(models, ckt);
    if (mode < DISTO_2F1 || mode > DISTO_2F1MINUSF2) return E_BADPARM;
    const auto *job = reinterpret_cast<const DistoJob *>(ckt->curJob);
    const double omega = ckt->omega;
    const bool needF2 = mode >= DISTO_F1PLUSF2;
    const bool conj = mode == DISTO_F1MINUSF2 || mode == DISTO_2F1MINUSF2;
    const bool need2F1 = mode == DISTO_3F1 || mode == DISTO_2F1MINUSF2;
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            I *here = mos_inst<I>(i);
            const int g = i->nodes[1], b = i->nodes[3], dp = here->dNodePrime, sp = here->sNodePrime;
            const MosPhasors none{};
            const MosPhasors p1 = mos_phasors(job->f1Re, job->f1Im, g, b, dp, sp, false);
            const MosPhasors p2 = needF2 ? mos_phasors(job->f2Re, job->f2Im, g, b, dp, sp, conj) : none;
            const MosPhasors p3 = need2F1 ? mos_phasors(job->twoF1Re, job->twoF1Im, g, b, dp, sp, false) : none;
            const MosPhasors p4 =
                mode == DISTO_2F1MINUSF2 ? mos_phasors(job->diffRe, job->diffIm, g, b, dp, sp, false) : none;
            const MosDistoCoeffs &c = here->disto;

            auto stamp = [ckt](int first, int second, MosPhasor k) {
                ckt->rhs[first] -= k.re;
                ckt->irhs[first] -= k.im;
                ckt->rhs[second] += k.re;
                ckt->irhs[second] += k.im;
            };
            auto charge = [omega](MosPhasor k) { return MosPhasor{-omega * k.im, omega * k.re}; };

            stamp(dp, sp, mos_disto3(mode, c, p1, p2, p3, p4));
            stamp(b, sp, mos_disto1(mode, c.gbs_2, c.gbs_3, p1.y, p2.y, p3.y, p4.y));
            stamp(b, dp, mos_disto1(mode, c.gbd_2, c.gbd_3, p1.bd, p2.bd, p3.bd, p4.bd));
            stamp(g, sp, charge(mos_disto1(mode, c.cgs_2, c.cgs_3, p1.x, p2.x, p3.x, p4.x)));
            stamp(g, dp, charge(mos_disto1(mode, c.cgd_2, c.cgd_3, p1.gd, p2.gd, p3.gd, p4.gd)));
            stamp(g, b, charge(mos_disto1(mode, c.cgb_2, c.cgb_3, p1.gb, p2.gb, p3.gb, p4.gb)));
            stamp(b, sp, charge(mos_disto1(mode, c.cbs_2, c.cbs_3, p1.y, p2.y, p3.y, p4.y)));
            stamp(b, dp, charge(mos_disto1(mode, c.cbd_2, c.cbd_3, p1.bd, p2.bd, p3.bd, p4.bd)));
        }
    }
    return OK;
}
