// Helpers of the sparse package's tests: matrices given as lists of entries, dense reference
// products and a generator of circuit-like systems.
#pragma once
#include <cmath>
#include <complex>
#include <cstdint>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/sparse/spdefs.h"

struct Entry {
    int row;
    int col;
    double real;
    double imag;
};

struct MatrixDeleter {
    void operator()(SparseMatrix *m) const { sparse_destroy(m); }
};
using MatrixPtr = std::unique_ptr<SparseMatrix, MatrixDeleter>;

inline MatrixPtr new_matrix(int complex = 0)
{
    ErrorCode status = -1;
    SparseMatrix *m = sparse_create(0, complex, &status);
    EXPECT_EQ(status, OK);
    return MatrixPtr(m);
}

// Adds each entry into its element (entries may repeat, as device stamps do).
inline void load(SparseMatrix *m, const std::vector<Entry> &entries)
{
    for (const Entry &e : entries) {
        double *p = sparse_element(m, e.row, e.col);
        p[0] += e.real;
        p[1] += e.imag;
    }
}

// Dense product A x over external numbers 0..n (entry 0 ignored).
inline std::vector<std::complex<double>> dense_product(const std::vector<Entry> &entries,
                                                       const std::vector<std::complex<double>> &x)
{
    std::vector<std::complex<double>> b(x.size());
    for (const Entry &e : entries)
        if (e.row != 0 && e.col != 0)
            b[e.row] += std::complex<double>(e.real, e.imag) * x[e.col];
    return b;
}

inline std::vector<Entry> transposed(const std::vector<Entry> &entries)
{
    std::vector<Entry> t;
    for (const Entry &e : entries)
        t.push_back({e.col, e.row, e.real, e.imag});
    return t;
}

// Solves A x = b in real mode through order, factor and solve; x is indexed externally.
inline std::vector<double> solve_real(const std::vector<Entry> &entries, std::vector<double> b,
                                      ErrorCode *status = nullptr)
{
    MatrixPtr m = new_matrix();
    load(m.get(), entries);
    sparse_mna_preorder(m.get());
    ErrorCode st = sparse_order_and_factor(nullptr, m.get(), nullptr, 1e-3, 0.0, 1);
    if (status)
        *status = st;
    if (st == OK)
        sparse_solve(m.get(), b.data(), b.data(), nullptr, nullptr);
    return b;
}

// A random circuit of resistors between nodes 1..nodes and to ground, capacitors to ground,
// and voltage sources (branch rows with +-1 pairs) from distinct random nodes to ground. Diagonally
// dominant in the node block; equations are numbered 1..nodes+sources.
inline std::vector<Entry> random_circuit(std::mt19937 &rng, int nodes, int sources, int links,
                                         bool complex, int *size)
{
    std::uniform_real_distribution<double> g(0.1, 10.0);
    std::uniform_int_distribution<int> pick(1, nodes);
    std::vector<Entry> entries;
    auto conductance = [&](int a, int b, double re, double im) {
        entries.push_back({a, a, re, im});
        entries.push_back({b, b, re, im});
        entries.push_back({a, b, -re, -im});
        entries.push_back({b, a, -re, -im});
    };
    for (int i = 1; i < nodes; i++)
        conductance(i, i + 1, g(rng), 0.0);  // a chain keeps the network connected
    for (int k = 0; k < links; k++) {
        int a = pick(rng), b = pick(rng);
        if (a != b)
            conductance(a, b, g(rng), complex ? g(rng) : 0.0);
    }
    for (int i = 1; i <= nodes; i++)
        entries.push_back({i, i, g(rng), complex ? g(rng) : 0.0});  // to ground
    std::vector<int> order(nodes);
    for (int i = 0; i < nodes; i++)
        order[i] = i + 1;
    std::shuffle(order.begin(), order.end(), rng);  // one source per node at most
    for (int s = 0; s < sources && s < nodes; s++) {
        int node = order[s], branch = nodes + 1 + s;
        entries.push_back({node, branch, 1.0, 0.0});
        entries.push_back({branch, node, 1.0, 0.0});
    }
    *size = nodes + sources;
    return entries;
}
