// Circuit-like matrices for the sparse benchmarks and tests: stamps of an RC ladder, square
// resistor grids, a grid with voltage-source branch rows and a CMOS inverter chain, in the order
// a circuit's devices would make them.
#pragma once
#include <vector>

namespace sparsegen {

struct Stamp {
    int row, col;
    double value;
};

struct Circuit {
    int size = 0;
    std::vector<Stamp> stamps;
    void conductance(int a, int b, double g)
    {
        stamps.push_back({a, a, g});
        stamps.push_back({b, b, g});
        stamps.push_back({a, b, -g});
        stamps.push_back({b, a, -g});
    }
    // a voltage source from node to ground, with its branch equation
    void source(int node)
    {
        int branch = ++size;
        stamps.push_back({node, branch, 1.0});
        stamps.push_back({branch, node, 1.0});
    }
};

// n sections of series resistor and shunt capacitor (its companion conductance for a 1 ns step)
inline Circuit rc_ladder(int n)
{
    Circuit c;
    c.size = n;
    for (int i = 1; i <= n; i++) {
        c.conductance(i, i == n ? 0 : i + 1, 1e-3);
        c.stamps.push_back({i, i, 1e-12 / 1e-9});
    }
    c.source(1);
    return c;
}

// n x n nodes, 1 kohm between neighbours, every node grounded through 1 Mohm
inline Circuit grid(int n)
{
    Circuit c;
    c.size = n * n;
    for (int r = 0; r < n; r++)
        for (int k = 0; k < n; k++) {
            int node = r * n + k + 1;
            c.stamps.push_back({node, node, 1e-6});
            if (k + 1 < n)
                c.conductance(node, node + 1, 1e-3);
            if (r + 1 < n)
                c.conductance(node, node + n, 1e-3);
        }
    return c;
}

// the grid with a voltage source at every tenth node of every tenth row
inline Circuit mna_grid(int n)
{
    Circuit c = grid(n);
    for (int r = 0; r < n; r += 10)
        for (int k = 0; k < n; k += 10)
            c.source(r * n + k + 1);
    return c;
}

// n CMOS inverters in a chain: node 1 the supply, node 2 the input, node k + 2 the output of stage
// k; each transistor stamps its output conductance and its transconductance (not symmetric),
// each gate its capacitances to the output and to ground, for a 1 ns step
inline Circuit mos_chain(int n)
{
    Circuit c;
    c.size = n + 2;
    auto stamp = [&c](int row, int col, double g) {
        if (row && col)
            c.stamps.push_back({row, col, g});
    };
    for (int k = 1; k <= n; k++) {
        int in = k == 1 ? 2 : k + 1, out = k + 2;
        // stages differ, as their biases would; most gain less than one, as settled stages do
        double scale = 1.0 + 0.125 * (k % 7), gain = 0.25 * (1 + k % 5);
        struct Side {
            int source;
            double gds, gm;
        };
        for (const Side &side : {Side{0, 2e-5 * scale, 2e-5 * scale * gain}, Side{1, 3e-5 * scale, 3e-5 * scale * gain}}) {
            c.conductance(out, side.source, side.gds);
            // the drain current gm (v_in - v_source) leaves the output and enters the source
            stamp(out, in, side.gm);
            stamp(out, side.source, -side.gm);
            stamp(side.source, in, -side.gm);
            stamp(side.source, side.source, side.gm);
        }
        c.conductance(in, out, 2e-15 / 1e-9);
        stamp(in, in, 5e-15 / 1e-9);
    }
    stamp(n + 2, n + 2, 1e-14 / 1e-9);  // the last stage's load
    c.source(1);
    c.source(2);
    return c;
}

}  // namespace sparsegen
