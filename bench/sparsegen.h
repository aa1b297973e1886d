// Circuit-like matrices for the sparse benchmarks: stamps of an RC ladder, square resistor grids
// and a grid with voltage-source branch rows, in the order a circuit's devices would make them.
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

}  // namespace sparsegen
