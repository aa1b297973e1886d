// Lossless transmission line: the DC and transient load, the AC load, and the history the
// transient keeps (accept with its breakpoint rule, and the step limit).
#include <algorithm>
#include <cmath>

#include "devices/elements/tranline/tradefs.h"

// The sixteen cells every load shares: z0 at each end and the two branch rows' own terminals.
static void load_ends(TRAinstance *here)
{
    const double g = here->conductance;
    *here->pos1Pos1Ptr += g;
    *here->int1Int1Ptr += g;
    *here->pos2Pos2Ptr += g;
    *here->int2Int2Ptr += g;
    *here->pos1Int1Ptr -= g;
    *here->int1Pos1Ptr -= g;
    *here->pos2Int2Ptr -= g;
    *here->int2Pos2Ptr -= g;
    *here->int1Br1Ptr += 1.0;
    *here->br1Int1Ptr += 1.0;
    *here->int2Br2Ptr += 1.0;
    *here->br2Int2Ptr += 1.0;
    *here->neg1Br1Ptr -= 1.0;
    *here->br1Neg1Ptr -= 1.0;
    *here->neg2Br2Ptr -= 1.0;
    *here->br2Neg2Ptr -= 1.0;
}

// The history's two waves at time t by the Lagrange parabola through the entries around t;
// false when two of those entries share a time.
static bool interpolate(const TRAinstance *here, double t, double *wave1, double *wave2)
{
    const double *h = here->history;
    int last = here->historyLast;
    int i = 2;
    if (last > 2) {
        i = last;
        for (int k = 2; k < last; k++)
            if (h[3 * k] > t) {
                i = k;
                break;
            }
    }
    const double t0 = h[3 * (i - 2)], t1 = h[3 * (i - 1)], t2 = h[3 * i];
    if (t1 - t0 == 0.0 || t2 - t1 == 0.0) return false;
    const double w0 = (t - t1) * (t - t2) / ((t0 - t1) * (t0 - t2));
    const double w1 = (t - t0) * (t - t2) / ((t1 - t0) * (t1 - t2));
    const double w2 = (t - t0) * (t - t1) / ((t2 - t0) * (t2 - t1));
    *wave1 = w0 * h[3 * (i - 2) + 1] + w1 * h[3 * (i - 1) + 1] + w2 * h[3 * i + 1];
    *wave2 = w0 * h[3 * (i - 2) + 2] + w1 * h[3 * (i - 1) + 2] + w2 * h[3 * i + 2];
    return true;
}

ErrorCode TRAload(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<TRAinstance *>(i);
            load_ends(here);
            if (ckt->mode & MODE_DC) {
                // the ends tied to each other, z0 (less gmin) in series
                *here->br1Pos2Ptr -= 1.0;
                *here->br2Pos1Ptr -= 1.0;
                *here->br1Neg2Ptr += 1.0;
                *here->br2Neg1Ptr += 1.0;
                *here->br1Br2Ptr -= (1.0 - ckt->gmin) * here->z0;
                *here->br2Br1Ptr -= (1.0 - ckt->gmin) * here->z0;
                continue;
            }
            const int *n = here->head.nodes;
            if (ckt->mode & MODE_INITTRAN) {
                if (ckt->mode & MODE_UIC) {
                    here->input1 = here->v2 + here->z0 * here->i2;
                    here->input2 = here->v1 + here->z0 * here->i1;
                } else {
                    here->input1 = tra_wave(ckt->rhsOld, n[2], n[3], here->br2, here->z0);
                    here->input2 = tra_wave(ckt->rhsOld, n[0], n[1], here->br1, here->z0);
                }
                double *h = here->history;
                for (int k = 0; k < 3; k++) {
                    h[3 * k] = (k - 2) * here->td;
                    h[3 * k + 1] = here->input1;
                    h[3 * k + 2] = here->input2;
                }
                here->historyLast = 2;
            } else if (ckt->mode & MODE_INITPRED) {
                if (!interpolate(here, ckt->time - here->td, &here->input1, &here->input2)) continue;
            }
            ckt->rhs[here->br1] += here->input1;
            ckt->rhs[here->br2] += here->input2;
        }
    }
    return OK;
}

ErrorCode TRAacLoad(Model *models, SimCircuit *ckt)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<TRAinstance *>(i);
            load_ends(here);
            const double re = std::cos(-ckt->omega * here->td);
            const double im = std::sin(-ckt->omega * here->td);
            here->br1Pos2Ptr[0] -= re;
            here->br1Pos2Ptr[1] -= im;
            here->br2Pos1Ptr[0] -= re;
            here->br2Pos1Ptr[1] -= im;
            here->br1Neg2Ptr[0] += re;
            here->br1Neg2Ptr[1] += im;
            here->br2Neg1Ptr[0] += re;
            here->br2Neg1Ptr[1] += im;
            here->br1Br2Ptr[0] -= here->z0 * re;
            here->br1Br2Ptr[1] -= here->z0 * im;
            here->br2Br1Ptr[0] -= here->z0 * re;
            here->br2Br1Ptr[1] -= here->z0 * im;
        }
    }
    return OK;
}

// Whether the slope of one wave turned at the middle of its three newest entries, by more than
// the line's tolerances and over a range that is more than noise.
static bool slope_turned(const TRAinstance *here, const SimCircuit *ckt, int which)
{
    const double *h = here->history;
    const int n = here->historyLast;
    const double a0 = h[3 * (n - 2) + which], a1 = h[3 * (n - 1) + which], a2 = h[3 * n + which];
    const double d1 = (a2 - a1) / ckt->oldDelta[0];
    const double d2 = (a1 - a0) / ckt->oldDelta[1];
    if (std::fabs(d1 - d2) < here->rel * 0.5 * (std::fabs(d1) + std::fabs(d2)) + here->abs) return false;
    const double range = std::max({a0, a1, a2}) - std::min({a0, a1, a2});
    return range >= std::fabs(50.0 * (ckt->reltol * (a0 + a1 + a2) / 3.0 + ckt->abstol));
}

ErrorCode TRAaccept(SimCircuit *ckt, Model *models)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<TRAinstance *>(i);
            if (!here->history) continue;
            double *h = here->history;
            const double t = ckt->time - here->td;

            // keep the two entries before t ahead of the first at or after it
            if (t > h[3 * 2]) {
                int k = here->historyLast;
                for (int j = 2; j < here->historyLast; j++)
                    if (h[3 * j] >= t) {
                        k = j;
                        break;
                    }
                const int shift = k - 2;
                for (int j = 0; j + shift <= here->historyLast; j++)
                    for (int c = 0; c < 3; c++) h[3 * j + c] = h[3 * (j + shift) + c];
                here->historyLast -= shift;
            }

            if (ckt->time - h[3 * here->historyLast] <= ckt->minBreak) continue;
            if (here->historyLast >= here->historyCapacity) {
                here->historyCapacity += 5;
                h = static_cast<double *>(
                    vtmem_realloc(here->history, (size_t)(here->historyCapacity + 1) * 3 * sizeof(double)));
                if (!h) return E_NOMEM;
                here->history = h;
            }
            const int n = ++here->historyLast;
            const int *nd = here->head.nodes;
            h[3 * n] = ckt->time;
            h[3 * n + 1] = tra_wave(ckt->rhsOld, nd[2], nd[3], here->br2, here->z0);
            h[3 * n + 2] = tra_wave(ckt->rhsOld, nd[0], nd[1], here->br1, here->z0);

            if (slope_turned(here, ckt, 1) || slope_turned(here, ckt, 2)) {
                // the turn was at the previous point; it reaches the far end one delay later
                double turn = ckt->timeIndex >= 1 ? ckt->timePoints[ckt->timeIndex - 1] : h[3 * (n - 1)];
                elem_line_break(ckt, turn, here->td);
            }
        }
    }
    return OK;
}

ErrorCode TRAtrunc(Model *models, SimCircuit *ckt, double *timeStep)
{
    for (Model *m = models; m; m = m->next) {
        for (Instance *i = m->instances; i; i = i->next) {
            auto *here = reinterpret_cast<TRAinstance *>(i);
            if (!here->history) continue;
            const double *h = here->history;
            const int n = here->historyLast;
            const int *nd = here->head.nodes;
            const double v1now = tra_wave(ckt->rhsOld, nd[2], nd[3], here->br2, here->z0);
            const double v2now = tra_wave(ckt->rhsOld, nd[0], nd[1], here->br1, here->z0);
            const double h1 = ckt->oldDelta[1], h2 = ckt->oldDelta[2];
            const double d1 = (v1now - h[3 * n + 1]) / h1, d2 = (h[3 * n + 1] - h[3 * (n - 1) + 1]) / h2;
            const double d3 = (v2now - h[3 * n + 2]) / h1, d4 = (h[3 * n + 2] - h[3 * (n - 1) + 2]) / h2;
            const bool limited =
                std::fabs(d1 - d2) >= here->rel * std::max(std::fabs(d1), std::fabs(d2)) + here->abs ||
                std::fabs(d3 - d4) >= here->rel * std::max(std::fabs(d3), std::fabs(d4)) + here->abs;
            if (!limited) continue;
            // the far end sees the turn one delay after the last stored point: the next step stops
            // there, and a step that already went past it is taken again up to it
            const double reach = here->td + h[3 * n];
            double step = reach - ckt->time;
            if (step <= 0.0) step = reach - (ckt->time - ckt->delta);
            if (step > 0.0) *timeStep = std::min(*timeStep, step);
        }
    }
    return OK;
}
