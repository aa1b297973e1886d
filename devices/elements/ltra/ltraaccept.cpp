// Lossy transmission line after an accepted time point: the coefficient and port histories,
// breakpoints where a wave turns, the dropping of straight middle points ("trytocompact"), and
// the step limits.
#include <algorithm>
#include <cmath>

#include "devices/elements/ltra/ltradefs.h"
#include "devices/elements/ltra/ltramath.h"

namespace {

// Keeps the lossy line's record of its past. After a time point is accepted, LTRAaccept sizes the
// arrays, stores the voltage and current of both ports at index n, looks for a turn in either
// outgoing wave and may at last merge the two newest points. LTRAtrunc makes a similar slope test
// on a solution not yet stored, and only ever lowers the step. The histories share their index
// with the circuit's time-point list, so a point has to leave both together; the transient load
// reads them by that index.
constexpr int LTRA_FIRST_SIZE = 10;

// Arrays of 'size' entries made fresh at the run's first point, grown while index n has no room.
bool fit_arrays(double **arrays[], int count, int32_t *size, int n, bool fresh, int growth)
{
    // The first array stands for the whole set, whose members are allocated and grown together
    // under one size. A fresh start discards the arrays of an earlier run, since its time points
    // no longer apply.
    if (fresh || !*arrays[0]) {
        for (int k = 0; k < count; k++) {
            ckt_release(*arrays[k]);
            *arrays[k] = static_cast<double *>(vtmem_calloc(LTRA_FIRST_SIZE, sizeof(double)));
            if (!*arrays[k]) return false;
        }
        *size = LTRA_FIRST_SIZE;
    }
    // With size 10, growth 4 and n = 10 the size becomes 14. A growth of zero or less falls back
    // to the first size, so that the loop ends.
    if (n < *size) return true;
    while (n >= *size) *size += growth > 0 ? growth : LTRA_FIRST_SIZE;
    for (int k = 0; k < count; k++) {
        // The old pointer is replaced only once the new block is known to exist.
        auto *grown = static_cast<double *>(vtmem_realloc(*arrays[k], (size_t)*size * sizeof(double)));
        if (!grown) return false;
        *arrays[k] = grown;
    }
    return true;
}

// Whether a wave turned at t[n-1] by more than the line's tolerances, over more than noise.
// Before the first point the circuit rested at its operating point: a wave that starts to move
// there turned at it, as a source's first corner at time 0 does.
bool wave_turned(const LTRAmodel *model, const SimCircuit *ckt, const double w[3])
{
    const double *t = ckt->timePoints;
    const int n = ckt->timeIndex;
    const double d1 = (w[2] - w[1]) / (t[n] - t[n - 1]);
    const double d2 = n < 2 ? 0.0 : (w[1] - w[0]) / (t[n - 1] - t[n - 2]);
    // With rel 0.5, abs 0 and a slope of 3 after 1, the difference 2 exceeds 1.5 and is a turn; 3
    // after 2 differs by 1 and is not.
    if (std::fabs(d1 - d2) < model->rel * std::max(std::fabs(d1), std::fabs(d2)) + model->abs) return false;
    // The spread of the three values must reach 50 times the solver's tolerance at their mean. For
    // 0, 0, 3 with reltol 0.001 and abstol 0 that is 0.05.
    const double range = std::max({w[0], w[1], w[2]}) - std::min({w[0], w[1], w[2]});
    return range >= std::fabs(50.0 * (ckt->reltol * (w[0] + w[1] + w[2]) / 3.0 + ckt->abstol));
}

// The outgoing wave of one end at points n-2, n-1, n (n-2 read as n-1 at n = 1).
void waves(const LTRAmodel *model, const double *v, const double *i, int n, double w[3])
{
    for (int k = 0; k < 3; k++) {
        int at = n - 2 + k;
        if (at < 0) at = 0;
        w[k] = (i[at] * model->z0 + v[at]) * model->attenuation;
    }
}

}  // namespace

ErrorCode LTRAaccept(SimCircuit *ckt, Model *models)
{
    const int n = ckt->timeIndex;
    const bool fresh = ckt->mode & MODE_INITTRAN;
    const bool compact = ckt->flags2 & CKF2_TRYTOCOMPACT;
    // One flag serves all instances of all models: they share the time list, so a single bent
    // curve keeps the point for everyone.
    bool straight = true;
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<LTRAmodel *>(m);
        // A negative index means that no time point is recorded, and storing at [n] would write
        // before the arrays.
        if (n < 0) {
            elem_message(2, "%s: lossy line needs the transient's list of time points", model->head.name);
            return E_BADPARM;
        }
        double **coeffs[] = {&model->h1Coeffs, &model->h2Coeffs, &model->h3Coeffs};
        if (!fit_arrays(coeffs, 3, &model->coeffSize, n, fresh, ckt->timePointGrowth)) return E_NOMEM;
        const double *t = ckt->timePoints;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<LTRAinstance *>(i);
            double **hists[] = {&here->v1Hist, &here->i1Hist, &here->v2Hist, &here->i2Hist};
            if (!fit_arrays(hists, 4, &here->histSize, n, fresh, ckt->timePointGrowth)) return E_NOMEM;
            const double *s = ckt->rhsOld;
            const int *nd = here->head.nodes;
            here->v1Hist[n] = s[nd[0]] - s[nd[1]];
            here->v2Hist[n] = s[nd[2]] - s[nd[3]];
            here->i1Hist[n] = s[here->br1];
            here->i2Hist[n] = s[here->br2];

            // A middle point needs three points, and after one failure the remaining instances
            // skip the test.
            if (compact && n >= 2 && straight) {
                for (double *x : {here->v1Hist, here->v2Hist, here->i1Hist, here->i2Hist}) {
                    if (!LTRAlineCheck(t[n - 2], x[n - 2], t[n - 1], x[n - 1], t[n], x[n], model->compactrel,
                                       model->compactabs)) {
                        straight = false;
                        break;
                    }
                }
            }
            if (n > 0) {
                double w1[3], w2[3];
                waves(model, here->v1Hist, here->i1Hist, n, w1);
                waves(model, here->v2Hist, here->i2Hist, n, w2);
                if (wave_turned(model, ckt, w1) || wave_turned(model, ckt, w2)) {
                    // A turn at t[n-1] reaches the other end one delay later, hence both values
                    // are passed. This comes before the compaction below, while index n-1 still
                    // names the middle point.
                    ErrorCode err = elem_line_break(ckt, t[n - 1], model->td);
                    if (err != OK) return err;
                }
            }
        }
    }
    if (compact && straight && n >= 2) {
        // the middle point carries nothing a straight line through its neighbours does not
        for (Model *m = models; m; m = m->next)
            for (Instance *i = m->instances; i; i = i->next) {
                auto *here = reinterpret_cast<LTRAinstance *>(i);
                // The newest values move into the middle slot, so that the last history entry
                // still matches the last time point after the drop.
                for (double *x : {here->v1Hist, here->v2Hist, here->i1Hist, here->i2Hist}) x[n - 1] = x[n];
            }
        ckt_drop_time_point(ckt);
    }
    return OK;
}

// Lowers the proposed step where needed. A step of at most td keeps the delayed time at or before
// the last accepted point, where stored values exist.
ErrorCode LTRAtrunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    for (Model *m = models; m; m = m->next) {
        auto *model = reinterpret_cast<LTRAmodel *>(m);
        const int lineCase = model->lineCase;
        // td is only filled for the RLC and LC cases, so these two have no delay to respect.
        if (lineCase == LTRA_CASE_RC || lineCase == LTRA_CASE_RG) continue;
        if (lineCase != LTRA_CASE_RLC && lineCase != LTRA_CASE_LC) return E_BADPARM;
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<LTRAinstance *>(i);
            if (model->stepLimitMode == LTRA_MOD_STEPLIMIT) {
                *timeStep = std::min(*timeStep, model->td);
            } else if (ckt->timeIndex >= 1 && here->v1Hist) {
                const double *t = ckt->timePoints, *s = ckt->rhsOld;
                const int n = ckt->timeIndex;
                const int *nd = here->head.nodes;
                // The wave of waves() scaled by y0 into a current, so model->abs bounds a slope in
                // amperes per second here and in volts per second there.
                auto wave = [&](double v, double i) { return (v * model->y0 + i) * model->attenuation; };
                const double u1now = wave(s[nd[0]] - s[nd[1]], s[here->br1]);
                const double u2now = wave(s[nd[2]] - s[nd[3]], s[here->br2]);
                const double u1n = wave(here->v1Hist[n], here->i1Hist[n]);
                const double u2n = wave(here->v2Hist[n], here->i2Hist[n]);
                const double u1p = wave(here->v1Hist[n - 1], here->i1Hist[n - 1]);
                const double u2p = wave(here->v2Hist[n - 1], here->i2Hist[n - 1]);
                // End 2 first, then end 1: the slope of the step just solved against that of the
                // last accepted interval. The present solution is not in the histories yet, hence
                // time - t[n].
                const double d1 = (u2now - u2n) / (ckt->time - t[n]), d2 = (u2n - u2p) / (t[n] - t[n - 1]);
                const double d3 = (u1now - u1n) / (ckt->time - t[n]), d4 = (u1n - u1p) / (t[n] - t[n - 1]);
                if (std::fabs(d1 - d2) >= model->rel * std::max(std::fabs(d1), std::fabs(d2)) + model->abs ||
                    std::fabs(d3 - d4) >= model->rel * std::max(std::fabs(d3), std::fabs(d4)) + model->abs)
                    *timeStep = std::min(*timeStep, model->td);
            }
            // A second bound for RLC lines, applied whatever the step-limit mode and the slope
            // test decided.
            if (lineCase == LTRA_CASE_RLC) *timeStep = std::min(*timeStep, model->maxSafeStep);
        }
    }
    return OK;
}
