// Solution with the factors: hand-checked real and complex systems, in-place solves, gaps in
// the external numbering, transposed solves and a randomized residual check.
#include <gtest/gtest.h>

#include "tests/kernel/sparse/sphelp.h"

using cplx = std::complex<double>;

// 3 x 3 tridiagonal; 5 x 5 nodal system of two voltage sources (10 V at node 1, branch 4;
// 2 V at node 3, branch 5) and 1 ohm resistors 1-2, 2-0, 2-3. In the complex twin node 2 also
// has an admittance of j: V2 = 12 / (3 + j) = 3.6 - 1.2j.
static const std::vector<Entry> tri_real = {
    {1, 1, 4, 0}, {1, 2, -1, 0}, {2, 1, -1, 0}, {2, 2, 4, 0}, {2, 3, -1, 0}, {3, 2, -1, 0}, {3, 3, 4, 0}};
// With x = (1, j, 1 - j) the rows give (2 + j) - j = 2, then -1 + (2 + j)j - (1 - j) = -3 + 3j,
// and -j + (2 + j)(1 - j) = 3 - 2j, the right-hand side used below.
static const std::vector<Entry> tri_complex = {
    {1, 1, 2, 1}, {1, 2, -1, 0}, {2, 1, -1, 0}, {2, 2, 2, 1}, {2, 3, -1, 0}, {3, 2, -1, 0}, {3, 3, 2, 1}};
static std::vector<Entry> mna(double node2_imag)
{
    // Rows 1 to 3 are the node equations, rows 4 and 5 fix V1 and V3. Those two have no diagonal
    // entry, so the matrix goes through sparse_mna_preorder first. Node 2 sums three 1 ohm
    // resistors, hence the 3.
    return {{1, 1, 1, 0},  {1, 2, -1, 0}, {1, 4, 1, 0}, {2, 1, -1, 0}, {2, 2, 3, node2_imag},
            {2, 3, -1, 0}, {3, 2, -1, 0}, {3, 3, 1, 0}, {3, 5, 1, 0}, {4, 1, 1, 0},
            {5, 3, 1, 0}};
}

TEST(SparseSolve, HandCheckedSystems)
{
    struct Case {
        const char *what;
        std::vector<Entry> entries;
        bool complex;
        std::vector<cplx> rhs;       // entry 0 is ground
        std::vector<cplx> solution;
    };
    // The branch currents follow from the node rows. In the real system row 1 reads 10 - 4 + I4 =
    // 0, so I4 = -6, and row 3 reads -4 + 2 + I5 = 0, so I5 = 2. With V2 = 3.6 - 1.2j they become
    // -6.4 - 1.2j and 1.6 - 1.2j.
    const Case cases[] = {
        {"3x3 real", tri_real, false, {0, 2, 4, 10}, {0, 1, 2, 3}},
        {"5x5 real", mna(0), false, {0, 0, 0, 0, 10, 2}, {0, 10, 4, 2, -6, 2}},
        {"3x3 complex", tri_complex, true, {0, 2, {-3, 3}, {3, -2}}, {0, 1, {0, 1}, {1, -1}}},
        {"5x5 complex", mna(1), true, {0, 0, 0, 0, 10, 2},
         {0, 10, {3.6, -1.2}, 2, {-6.4, -1.2}, {1.6, -1.2}}},
    };
    for (const Case &c : cases) {
        MatrixPtr m = new_matrix(c.complex);
        load(m.get(), c.entries);
        sparse_mna_preorder(m.get());
        ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK) << c.what;
        size_t n = c.rhs.size();
        // The solution vectors start at -7, a value that no case has as a result, so an entry the
        // solve leaves alone can be recognised afterwards.
        std::vector<double> re(n), im(n), x(n, -7.0), xi(n, -7.0);
        for (size_t i = 0; i < n; i++) {
            re[i] = c.rhs[i].real();
            im[i] = c.rhs[i].imag();
        }
        sparse_solve(m.get(), re.data(), x.data(), im.data(), xi.data());
        EXPECT_EQ(x[0], -7.0) << c.what;  // ground is neither read nor written
        for (size_t i = 1; i < n; i++) {
            EXPECT_NEAR(x[i], c.solution[i].real(), 1e-13) << c.what << " x" << i;
            // The imaginary solution is checked for complex matrices only; in real mode nothing is
            // expected of xi.
            if (c.complex) {
                EXPECT_NEAR(xi[i], c.solution[i].imag(), 1e-13) << c.what << " x" << i;
            }
        }
        // in place gives the same
        sparse_solve(m.get(), re.data(), re.data(), im.data(), im.data());
        for (size_t i = 1; i < n; i++) {
            // Exact equality is intended: the same factors and the same arithmetic must give
            // identical bits, wherever the result is stored.
            EXPECT_EQ(re[i], x[i]) << c.what;
            if (c.complex) {
                EXPECT_EQ(im[i], xi[i]) << c.what;
            }
        }
    }
}

TEST(SparseSolve, GapsInExternalNumbering)
{
    // the tridiagonal system on equations 1, 5 and 9
    std::vector<Entry> entries;
    // Maps the tridiagonal's equations 1, 2, 3 to external numbers 1, 5, 9; slot 0 is ground.
    const int ext[4] = {0, 1, 5, 9};
    for (const Entry &e : tri_real)
        entries.push_back({ext[e.row], ext[e.col], e.real, 0});
    MatrixPtr m = new_matrix();
    load(m.get(), entries);
    ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
    // With 1 as second argument the size is the largest external number, with 0 the number of
    // equations really present. Vectors passed to the solve are indexed externally, so they need 9
    // + 1 entries.
    EXPECT_EQ(sparse_size(m.get(), 1), 9);
    EXPECT_EQ(sparse_size(m.get(), 0), 3);
    std::vector<double> b(10, 0.0), x(10, -7.0);
    b[1] = 2;
    b[5] = 4;
    b[9] = 10;
    b[3] = 1e6;  // not an equation: never read
    sparse_solve(m.get(), b.data(), x.data(), nullptr, nullptr);
    for (int i = 0; i < 10; i++) {
        // Slots 0, 2, 3, 4, 6, 7 and 8 belong to no equation and must still hold the -7 they
        // started with.
        double expected = i == 1 ? 1 : i == 5 ? 2 : i == 9 ? 3 : -7.0;
        EXPECT_NEAR(x[i], expected, 1e-14) << i;
    }
}

// Solves with entries in the given mode and returns x for the rhs.
static std::vector<cplx> solve_with(const std::vector<Entry> &entries, bool complex,
                                    const std::vector<cplx> &rhs, bool transposed)
{
    MatrixPtr m = new_matrix(complex);
    load(m.get(), entries);
    sparse_mna_preorder(m.get());
    // EXPECT instead of ASSERT, because gtest's fatal assertions return without a value and cannot
    // be used in a function that returns one.
    EXPECT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
    size_t n = rhs.size();
    std::vector<double> re(n), im(n);
    for (size_t i = 0; i < n; i++) {
        re[i] = rhs[i].real();
        im[i] = rhs[i].imag();
    }
    // Both directions use the factors of the same matrix; the entries are not transposed here.
    if (transposed)
        sparse_solve_transposed(m.get(), re.data(), re.data(), im.data(), im.data());
    else
        sparse_solve(m.get(), re.data(), re.data(), im.data(), im.data());
    std::vector<cplx> x(n);
    // Slot 0 stays zero, and in real mode the imaginary part is set to zero instead of being taken
    // from im.
    for (size_t i = 1; i < n; i++)
        x[i] = {re[i], complex ? im[i] : 0.0};
    return x;
}

TEST(SparseSolve, TransposedSolveIsPlainTranspose)
{
    // unsymmetric entries so that A, its transpose and its conjugate transpose all differ
    std::mt19937 rng(7);
    int size = 0;
    for (bool complex : {false, true}) {
        std::vector<Entry> entries = random_circuit(rng, 12, 2, 10, complex, &size);
        // Each of these two entries has no mirrored partner of its own, which makes the matrix
        // unsymmetric. On a symmetric matrix a transposed solve that ignored the transposition
        // would pass.
        entries.push_back({3, 7, 0.8, complex ? 0.5 : 0.0});
        entries.push_back({9, 2, -1.3, complex ? -0.7 : 0.0});
        std::vector<cplx> rhs(size + 1);
        for (int i = 1; i <= size; i++)
            rhs[i] = {std::sin(1.0 * i), complex ? std::cos(2.0 * i) : 0.0};

        std::vector<cplx> x = solve_with(entries, complex, rhs, true);
        std::vector<cplx> y = solve_with(transposed(entries), complex, rhs, false);
        for (int i = 1; i <= size; i++)
            EXPECT_NEAR(std::abs(x[i] - y[i]), 0.0, 1e-12 * (1 + std::abs(y[i]))) << i;

        // Solving with the conjugate transpose must give a clearly different answer. Otherwise the
        // comparison above could not tell the plain transpose from the conjugate one.
        if (complex) {
            std::vector<Entry> conjugate = transposed(entries);
            for (Entry &e : conjugate)
                e.imag = -e.imag;
            std::vector<cplx> z = solve_with(conjugate, true, rhs, false);
            double difference = 0;
            for (int i = 1; i <= size; i++)
                difference += std::abs(x[i] - z[i]);
            EXPECT_GT(difference, 1e-3);
        }
    }
}

TEST(SparseSolve, RandomCircuitResidual)
{
    // One generator serves all cases in turn, so inserting or changing a case also changes the
    // circuits of those after it.
    std::mt19937 rng(20240601);
    struct Case {
        int nodes, sources, links;
        bool complex;
    };
    const Case cases[] = {{20, 2, 15, false}, {150, 6, 200, false}, {600, 12, 900, false},
                          {80, 3, 100, true},  {400, 8, 500, true}};
    for (const Case &c : cases) {
        int size = 0;
        std::vector<Entry> entries = random_circuit(rng, c.nodes, c.sources, c.links, c.complex, &size);
        // scatter the equations over external numbers with gaps
        std::vector<int> ext(size + 1);
        // Gives 2, 5, 8 and so on, leaving two unused numbers between neighbours. The shuffle then
        // also breaks the link between external order and circuit order.
        for (int i = 1; i <= size; i++)
            ext[i] = 3 * i - 1;
        std::shuffle(ext.begin() + 1, ext.end(), rng);
        // Rows and columns go through the same map, so diagonal entries stay on the diagonal.
        for (Entry &e : entries) {
            e.row = ext[e.row];
            e.col = ext[e.col];
        }
        int last = 3 * size;
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::vector<cplx> b(last + 1);
        for (int i = 1; i <= size; i++)
            b[ext[i]] = {u(rng), c.complex ? u(rng) : 0.0};

        std::vector<cplx> x = solve_with(entries, c.complex, b, false);
        // The exact solution is unknown for a random circuit, so A x is formed from the original
        // entries, independently of the factors, and compared with b. At unused numbers both sides
        // are zero, so the loop can run over the gaps.
        std::vector<cplx> ax = dense_product(entries, x);
        double residual = 0, norm = 0;
        for (int i = 1; i <= last; i++) {
            residual = std::max(residual, std::abs(ax[i] - b[i]));
            norm = std::max(norm, std::abs(b[i]));
        }
        EXPECT_LT(residual / norm, 1e-12) << c.nodes << " nodes, complex " << c.complex;
    }
}
