// The BSIM2 value table: the evaluator over a grid of biases for several models, geometries,
// temperatures and both channel types, and whole load passes (stamps, right-hand side, state
// slots, small-signal stamps) of two transistors with series resistance and junctions, each
// written as a line of hex floats. The recording program writes the lines to a file; the test
// compares today's lines with it, so a faster evaluator or frame keeps every last bit.
#pragma once
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "devices/mosfet/bsim2/b2defs.h"
#include "tests/devices/mosfet/mos1bench.h"

namespace bsim2grid {

using Parms = std::initializer_list<std::pair<const char *, double>>;

inline void put(std::string *line, double x)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, " %a", x);
    *line += buf;
}

// Drain, gate, source and bulk each held by a source; the device's own names for them.
struct Bench : mos1test::Bench {
    Instance *held(Model *m, const std::string &n, double w, double l)
    {
        const std::string d = n + "d", g = n + "g", s = n + "s", b = n + "b";
        Instance *i = device(m, n.c_str(), d.c_str(), g.c_str(), s.c_str(), b.c_str(), w, l);
        for (const std::string &t : {d, g, s, b}) vsource(("v" + t).c_str(), t.c_str(), "0", 0.0);
        return i;
    }
    ErrorCode op()
    {
        job(AN_DCOP, "op");
        return run();
    }
};

// n-channel second-order effects of every kind.
#define BSIM2GRID_EVERY_EFFECT                                                                                   \
    {"k2", 0.05}, {"eta0", 0.02}, {"etab", -0.003}, {"mu0b", 2}, {"musb", -3}, {"mu2b", 0.1}, {"mu2g", 0.05},   \
        {"mu3b", 1}, {"mu3g", 0.5}, {"mu40", 0.2}, {"uab", 0.01}, {"ub0", 0.02}, {"u1b", 0.01}, {"u1d", 0.1},   \
        {"nd", 0.05}, {"vofb", 0.1}, {"vofd", 0.05}, {"ai0", 1.5}, {"aib", 0.1}, {"bi0", 20}, {"bib", 1}
// A short p-channel device with strong subthreshold and hot-electron terms.
#define BSIM2GRID_SHORT_P                                                                                        \
    {"n0", 1.8}, {"nb", 0.2}, {"nd", 0.1}, {"vghigh", 0.2}, {"vglow", -0.12}, {"ai0", 3}, {"bi0", 12},          \
        {"mu0", 150}, {"mus0", 180}, {"k1", 0.6}, {"phi", 0.8}

// The evaluator's 18 outputs at every bias of the grid, one line per bias, for each model,
// geometry and temperature; vds, vbs and vgs past the clamps (2 vdd, 2 vbb, 2 vgg) included. A
// line also says where the evaluation without charges parts from the full one.
inline std::vector<std::string> evaluator_lines()
{
    struct Config {
        const char *what;
        int polarity;
        Parms parms;
        double temp, w, l;
    };
    const Config configs[] = {
        {"defaults", 1, {}, 27, 10e-6, 2e-6},
        {"every effect", 1, {BSIM2GRID_EVERY_EFFECT}, 27, 10e-6, 2e-6},
        {"every effect, wide and short, cold", 1, {BSIM2GRID_EVERY_EFFECT}, -40, 50e-6, 0.8e-6},
        {"every effect, narrow and long, hot", 1, {BSIM2GRID_EVERY_EFFECT}, 125, 2e-6, 20e-6},
        {"short p", -1, {BSIM2GRID_SHORT_P}, 27, 25e-6, 0.8e-6},
        {"short p, square, warm", -1, {BSIM2GRID_SHORT_P}, 85, 4e-6, 4e-6},
    };
    const double vdsGrid[] = {0.0, 0.05, 0.6, 3.0, 11.0};
    const double vbsGrid[] = {-12.0, -1.5, 0.0, 0.25, 0.6};
    const double vgsGrid[] = {-1.0, 0.25, 0.5, 0.62, 1.0, 2.5, 11.0};
    std::vector<std::string> lines;
    for (const Config &c : configs) {
        Bench b;
        Model *m = b.model_of("BSIM2", "b2", c.polarity, c.parms);
        ParmValue t{};
        t.rValue = c.temp;
        EXPECT_EQ(ckt_set_model_param("temp", &t, b.ckt, m->type, nullptr, &m), OK);
        Instance *i = b.held(m, "m1", c.w, c.l);
        EXPECT_EQ(b.op(), OK) << c.what;
        for (double vds : vdsGrid)
            for (double vbs : vbsGrid)
                for (double vgs : vgsGrid) {
                    BsimEval e{}, dc{};
                    bsim2_evaluate(vds, vbs, vgs, b2_inst(i), b2_model(m), &e);
                    bsim2_evaluate(vds, vbs, vgs, b2_inst(i), b2_model(m), &dc, false);
                    std::string line = std::string("e ") + c.what + " |";
                    for (double x : {vds, vbs, vgs})
                        put(&line, x);
                    line += " |";
                    for (double x : {e.cdrain, e.gm, e.gds, e.gmbs, e.qg, e.qb, e.qd, e.cggb, e.cgdb, e.cgsb, e.cbgb,
                                     e.cbdb, e.cbsb, e.cdgb, e.cddb, e.cdsb, e.von, e.vdsat})
                        put(&line, x);
                    // the DC modes' evaluation without charges: the same current, conductances and voltages
                    const double pairs[][2] = {{e.cdrain, dc.cdrain}, {e.gm, dc.gm},   {e.gds, dc.gds},
                                               {e.gmbs, dc.gmbs},     {e.von, dc.von}, {e.vdsat, dc.vdsat}};
                    for (const auto &p : pairs)
                        if (p[0] != p[1]) line += " | dc differs";
                    if (dc.qg != 0.0 || dc.cdsb != 0.0) line += " | dc has charges";
                    lines.push_back(line);
                }
    }
    return lines;
}

// Load passes of an n- and a p-channel transistor (series resistance, junction areas and
// perimeters, overlaps) and a plain n-channel one at a sequence of node voltages, each in the operating point's iteration,
// the transient's (and their first iterations) and the small-signal set-up followed by the AC
// stamp; the 22 stamps, the six right-hand-side entries, the 35 state slots, von, vdsat, the mode
// and the non-convergence count after each pass. The state carries from pass to pass, so the
// limiting of the steps is covered.
// The 22 matrix elements of an instance.
inline std::array<double *, 22> cells(const BsimInstance *h)
{
    return {h->DdPtr,   h->GgPtr,   h->SsPtr,  h->BbPtr,   h->DPdpPtr, h->SPspPtr, h->DdpPtr, h->GbPtr,
            h->GdpPtr,  h->GspPtr,  h->SspPtr, h->BdpPtr,  h->BspPtr,  h->DPspPtr, h->DPdPtr, h->BgPtr,
            h->DPgPtr,  h->SPgPtr,  h->SPsPtr, h->DPbPtr,  h->SPbPtr,  h->SPdpPtr};
}

inline std::vector<std::string> load_lines()
{
    Bench b;
    Model *nm = b.model_of("BSIM2", "bn", 1,
                           {BSIM2GRID_EVERY_EFFECT, {"rsh", 20}, {"js", 1e-4}, {"cj", 3e-4}, {"cjsw", 3e-10},
                            {"mj", 0.5}, {"mjsw", 0.33}, {"pb", 0.8}, {"pbsw", 0.9}, {"cgso", 3e-10},
                            {"cgdo", 2.5e-10}, {"cgbo", 2e-10}});
    Model *pm = b.model_of("BSIM2", "bp", -1,
                           {BSIM2GRID_SHORT_P, {"rsh", 35}, {"js", 2e-4}, {"cj", 5e-4}, {"cjsw", 4e-10},
                            {"mj", 1.0}, {"mjsw", 0.5}, {"cgso", 2e-10}, {"cgdo", 3e-10}, {"cgbo", 1e-10},
                            {"temp", 85}});
    // and one without series resistance, sidewalls or grading, its bulk on its source
    Model *zm = b.model_of("BSIM2", "bz", 1, {{"js", 1e-4}, {"cj", 3e-4}, {"cjsw", 3e-10}, {"cgso", 3e-10}});
    Instance *devs[] = {b.held(nm, "mn", 20e-6, 1.2e-6), b.held(pm, "mp", 30e-6, 0.9e-6),
                        b.held(zm, "mz", 10e-6, 2e-6)};
    const double areas[3][6] = {{40e-12, 35e-12, 30e-6, 28e-6, 1.5, 2.0},
                                {60e-12, 50e-12, 36e-6, 32e-6, 0.7, 1.1},
                                {50e-12, 50e-12, 0.0, 0.0, 1.0, 1.0}};
    const char *keys[] = {"ad", "as", "pd", "ps", "nrd", "nrs"};
    for (int d = 0; d < 3; d++)
        for (int k = 0; k < 6; k++) EXPECT_EQ(b.set(devs[d], keys[k], areas[d][k]), OK);
    EXPECT_EQ(b.op(), OK);
    SimCircuit *ckt = b.ckt;
    Model *models = ckt->modelLists[nm->type];
    ckt->bypass = 0;
    ckt->method = 1;
    ckt->order = 1;
    ckt->integCoeff[0] = 2e9;
    ckt->integCoeff[1] = -2e9;
    ckt->omega = 2e7;

    // (vgs, vds, vbs) of the n device, with the drain and source resistors' drops; the p device
    // takes them negated
    const double bias[][3] = {
        {2.0, 3.0, -1.0},  {2.5, 0.4, -1.0}, {0.75, 1.0, -0.5}, {0.1, 1.0, 0.0},  {-0.5, 1.0, -1.0}, {-2.0, 1.0, 0.0},
        {2.0, 4.0, -1.0},  {1.5, -0.8, -0.3}, {0.3, -2.0, 0.4}, {3.0, 0.0, 0.0},  {1.2, 0.05, 0.3},  {0.6, 2.2, 0.55},
        {4.0, 4.5, -3.0},  {1.0, -3.5, -2.0}, {2.2, 1.1, 0.7},  {0.45, 0.2, -0.1},
    };
    struct Pass {
        const char *what;
        uint32_t mode;
    };
    const Pass passes[] = {
        {"initjct", MODE_DCOP | MODE_INITJCT},
        {"op", MODE_DCOP | MODE_INITFLOAT},
        {"inittran", MODE_TRAN | MODE_INITTRAN},
        {"tran", MODE_TRAN | MODE_INITFLOAT},
        {"smsig", MODE_DCOP | MODE_INITSMSIG},
    };
    std::vector<std::string> lines;
    auto record = [&](const char *what, int k) {
        for (Instance *i : devs) {
            BsimInstance *h = bsim_inst(i);
            std::string line = std::string("l ") + static_cast<const char *>(i->name) + " " + what + " " +
                               std::to_string(k) + " |";
            for (double *c : cells(h)) {
                put(&line, c[0]);
                if (std::string(what) == "ac") put(&line, c[1]);
            }
            line += " |";
            for (int n : {i->nodes[0], i->nodes[1], i->nodes[2], i->nodes[3], h->dNodePrime, h->sNodePrime})
                put(&line, ckt->rhs[n]);
            line += " |";
            const double *s0 = ckt->states[0] + i->stateOffset;
            for (int s = 0; s < BSIM_NUMSTATES; s++) put(&line, s0[s]);
            line += " |";
            for (double x : {h->von, h->vdsat, double(h->mode), double(ckt->noncon)}) put(&line, x);
            lines.push_back(line);
        }
    };
    auto clear = [&]() {
        for (Instance *i : devs) {
            BsimInstance *h = bsim_inst(i);
            for (double *c : cells(h))
                c[0] = c[1] = 0.0;
            for (int n : {i->nodes[0], i->nodes[1], i->nodes[2], i->nodes[3], h->dNodePrime, h->sNodePrime})
                ckt->rhs[n] = 0.0;
        }
        ckt->noncon = 0;
    };
    for (int k = 0; k < int(sizeof bias / sizeof bias[0]); k++) {
        for (int d = 0; d < 3; d++) {
            const Instance *i = devs[d];
            const BsimInstance *h = bsim_inst(const_cast<Instance *>(i));
            const double sgn = d == 1 ? -1.0 : 1.0, vs = 0.3 * sgn;
            const double vgs = sgn * bias[k][0], vds = sgn * bias[k][1], vbs = sgn * bias[k][2];
            double *v = ckt->rhsOld;
            v[h->sNodePrime] = vs;
            v[i->nodes[2]] = vs - 0.01 * sgn;
            v[i->nodes[1]] = vs + vgs;
            v[h->dNodePrime] = vs + vds;
            v[i->nodes[0]] = vs + vds + 0.02 * sgn;
            v[i->nodes[3]] = d == 2 ? v[i->nodes[2]] : vs + vbs;  // the plain one's bulk on its source
        }
        for (const Pass &p : passes) {
            clear();
            ckt->mode = p.mode;
            EXPECT_EQ(B2load(models, ckt), OK);
            record(p.what, k);
            if (p.mode & MODE_INITSMSIG) {
                clear();
                ckt->mode = MODE_AC;
                EXPECT_EQ(B2acLoad(models, ckt), OK);
                record("ac", k);
            }
        }
    }
    return lines;
}

}  // namespace bsim2grid
