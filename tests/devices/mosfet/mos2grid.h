// The level-2 value table: the drain current with its partials (the load's) and the plain
// evaluation's, each with von, vdsat and the path, at random biases for the 64 combinations of
// weak inversion, velocity limit, doping, lambda, junction depth and mobility exponent, written as
// lines of hex floats. The test compares the
// first lines of every combination with the recorded file; the recording program's digest mode
// runs many more biases, with the second and third derivatives of the distortion, so two builds
// can be compared at a million points.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "devices/mosfet/mos2/mos2defs.h"

namespace mos2grid {

constexpr int kCombinations = 64;
constexpr int kRecordedBiases = 16;

// splitmix64: the same sequence on every compiler and library
struct Random {
    uint64_t s;
    explicit Random(uint64_t seed) : s(seed) {}
    uint64_t next()
    {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double in(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // spread over the decades between lo and hi, drawn without the math library, whose last bits
    // differ between systems
    double log_in(double lo, double hi)
    {
        const double u = unit();
        return lo + (hi - lo) * (u * u * u * u);
    }
    int pick(int n) { return int(next() % uint64_t(n)); }
};

// Combination k: bit 0 weak inversion, 1 velocity limit, 2 doping (and so xd and the computed
// lambda), 3 lambda given, 4 junction depth, 5 a mobility exponent. The other values are drawn.
inline Mos2Inputs inputs(int k)
{
    Random r(0x6d6f7332u + 7919u * uint64_t(k));
    Mos2Inputs in{};
    in.vbi = r.in(-1.0, 1.2);
    in.phi = r.in(0.45, 0.95);
    in.pb = r.in(0.6, 0.95);
    in.vt = r.in(0.0205, 0.0345);
    in.leff = r.log_in(0.6e-6, 20e-6);
    in.w = r.log_in(1e-6, 100e-6);
    in.cox = 3.45314379969e-11 / r.log_in(1e-8, 1e-7);
    in.oxideCap = in.w * in.cox * in.leff;
    in.beta = r.log_in(1e-5, 2e-3);
    in.gamma = r.pick(5) == 0 ? 0.0 : r.in(0.05, 1.4);
    in.delta = r.pick(3) == 0 ? 0.0 : r.in(0.1, 2.5);
    in.u0 = r.in(150.0, 900.0);
    in.ucrit = r.log_in(2e3, 1e5);
    in.neff = r.in(0.5, 6.0);
    if (k & 1) in.nfs = r.log_in(1e10, 5e12);
    if (k & 2) in.vmax = r.log_in(1e4, 2e5);
    if (k & 4) {
        in.nsub = r.log_in(1e14, 5e17);
        in.xd = std::sqrt(2.0718862798139998e-10 / (in.nsub * 1.6021918000000002e-13));
    }
    if (k & 8) in.lambda = r.in(0.001, 0.1);
    if (k & 16) in.xj = r.log_in(0.05e-6, 1.5e-6);
    if (k & 32) in.uexp = r.in(0.02, 0.4);
    return in;
}

struct Bias {
    double vg, vb, vd;
};

// The n-th bias of combination k. Some sit on the edges the evaluation decides on: the drain at
// or within 1e-10 V of the source, at the bulk, the gate at or next to von, the drain at or next to
// vdsat, a forward-biased bulk.
inline Bias bias(const Mos2Inputs &in, int k, long n)
{
    Random r(0x67726964u ^ (uint64_t(k) << 40) ^ uint64_t(n) * 0x100000001b3ull);
    Bias b{r.in(-3.0, 10.0), r.pick(6) == 0 ? r.in(0.0, 0.8) : r.in(-8.0, 0.0), r.in(0.0, 10.0)};
    const double near[] = {0.0, 1e-12, -1e-12, 1e-9, -1e-9, 1e-6, -1e-6, 1e-3};
    switch (r.pick(12)) {
    case 0: b.vd = 0.0; break;
    case 1: b.vd = r.pick(2) ? 1e-10 : r.in(0.0, 3e-10); break;
    case 2: b.vd = b.vb > 0.0 ? b.vb : r.in(0.0, 0.3); break;
    case 3:
    case 4: b.vg = mos2_evaluate<double>(in, 0.0, b.vb, b.vd).von + near[r.pick(8)]; break;
    case 5:
    case 6: {
        const double vdsat = mos2_evaluate<double>(in, b.vg, b.vb, 1.0).vdsat;
        b.vd = vdsat * (1.0 + near[r.pick(8)]);
        if (!(b.vd >= 0.0)) b.vd = 0.0;
        break;
    }
    case 7: b.vg = r.in(-0.5, 1.5); b.vd = r.in(0.0, 0.2); break;
    default: break;
    }
    return b;
}

inline void put(std::string *line, double x)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, " %a", x);
    *line += buf;
}

// Everything the evaluations give at one bias: the load's and the plain one's, and with derivs the
// distortion's too (whose higher derivatives differ between systems' math libraries in their last
// bits, so the table shared by both builds leaves them out).
inline std::string line(int k, const Mos2Inputs &in, const Bias &b, bool derivs)
{
    std::string s = "c" + std::to_string(k);
    for (double x : {b.vg, b.vb, b.vd}) put(&s, x);
    s += " |";
    const MosChannel c = mos2_channel(in, b.vg, b.vb, b.vd);
    for (double x : {c.cdrain, c.gm, c.gds, c.gmbs, c.von, c.vdsat}) put(&s, x);
    s += " |";
    const Mos2Result<double> e = mos2_evaluate<double>(in, b.vg, b.vb, b.vd);
    for (double x : {e.cdrain, e.gds, e.von, e.vdsat, double(int(e.path))}) put(&s, x);
    if (!derivs) return s;
    s += " |";
    const Mos2Derivs d = mos2_channel_derivs(in, b.vg, b.vb, b.vd);
    for (double x : d.d2) put(&s, x);
    for (double x : d.d3) put(&s, x);
    for (double x : {d.von, d.vdsat, d.gds, double(int(d.path))}) put(&s, x);
    return s;
}

// The first count lines of every combination.
inline std::vector<std::string> lines(long count = kRecordedBiases)
{
    std::vector<std::string> out;
    for (int k = 0; k < kCombinations; k++) {
        const Mos2Inputs in = inputs(k);
        for (long n = 0; n < count; n++) out.push_back(line(k, in, bias(in, k, n), false));
    }
    return out;
}

// A 64-bit digest of the first count lines of combination k, the distortion's derivatives with them.
inline uint64_t digest(int k, long count)
{
    uint64_t h = 0xcbf29ce484222325ull;
    const Mos2Inputs in = inputs(k);
    for (long n = 0; n < count; n++) {
        for (char c : line(k, in, bias(in, k, n), true)) h = (h ^ uint8_t(c)) * 0x100000001b3ull;
        h = (h ^ '\n') * 0x100000001b3ull;
    }
    return h;
}

}  // namespace mos2grid
