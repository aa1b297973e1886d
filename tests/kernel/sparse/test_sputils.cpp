// Pre-ordering of zero diagonals with unit twin pairs, and matrix times vector.
#include <gtest/gtest.h>

#include "tests/kernel/sparse/sphelp.h"

using cplx = std::complex<double>;

static bool all_diagonals(SparseMatrix *m)
{
    for (int i = 1; i <= m->size; i++)
        if (!m->diag[i])
            return false;
    return true;
}

// The column of unknown `unknown` now stands where equation `equation` is: their element is on
// the diagonal.
static bool on_diagonal(SparseMatrix *m, int equation, int unknown)
{
    return m->ext_to_int_row[equation] == m->ext_to_int_col[unknown];
}

TEST(SparseUtils, LoneTwinsSwappedInOnePass)
{
    // two grounded voltage sources: branch 4 at node 1 (+1 pair), branch 5 at node 3 (-1 pair)
    MatrixPtr m = new_matrix();
    load(m.get(), {{1, 1, 1, 0}, {1, 2, -1, 0}, {1, 4, 1, 0}, {2, 1, -1, 0}, {2, 2, 3, 0},
                   {2, 3, -1, 0}, {3, 2, -1, 0}, {3, 3, 1, 0}, {3, 5, -1, 0}, {4, 1, 1, 0},
                   {5, 3, -1, 0}});
    EXPECT_FALSE(all_diagonals(m.get()));
    sparse_mna_preorder(m.get());
    EXPECT_TRUE(all_diagonals(m.get()));
    EXPECT_TRUE(on_diagonal(m.get(), 4, 1));
    EXPECT_TRUE(on_diagonal(m.get(), 1, 4));
    EXPECT_TRUE(on_diagonal(m.get(), 5, 3));
    EXPECT_TRUE(on_diagonal(m.get(), 3, 5));
    EXPECT_EQ(m->interchanges_odd, 0);  // two exchanges
    EXPECT_EQ(m->reordered, 1);

    ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
    double b[6] = {0, 0, 0, 0, 10, -2};
    sparse_solve(m.get(), b, b, nullptr, nullptr);
    const double expected[6] = {0, 10, 4, 2, -6, -2};
    for (int i = 1; i <= 5; i++)
        EXPECT_NEAR(b[i], expected[i], 1e-13) << i;
}

TEST(SparseUtils, TwoPairsInOneColumnNeedSecondPass)
{
    // a floating source V1 - V2 = 5 (branch 3) between two nodes with 1 S to ground and 1 S
    // between them: column 3 has two twin pairs
    MatrixPtr m = new_matrix();
    load(m.get(), {{1, 1, 2, 0}, {1, 2, -1, 0}, {2, 1, -1, 0}, {2, 2, 2, 0}, {1, 3, 1, 0},
                   {2, 3, -1, 0}, {3, 1, 1, 0}, {3, 2, -1, 0}});
    sparse_mna_preorder(m.get());
    EXPECT_TRUE(all_diagonals(m.get()));
    EXPECT_TRUE(on_diagonal(m.get(), 3, 1));  // the first pair of the column is used
    EXPECT_TRUE(on_diagonal(m.get(), 1, 3));
    EXPECT_EQ(m->interchanges_odd, 1);

    ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
    double b[4] = {0, 0, 0, 5};
    sparse_solve(m.get(), b, b, nullptr, nullptr);
    // V1 + V2 = 0 from the two node equations' sum, V1 - V2 = 5
    EXPECT_NEAR(b[1], 2.5, 1e-14);
    EXPECT_NEAR(b[2], -2.5, 1e-14);
    EXPECT_NEAR(b[3], -(2 * 2.5 + 2.5), 1e-13);
}

TEST(SparseUtils, PreorderLeavesOtherMatricesAlone)
{
    struct Case {
        const char *what;
        std::vector<Entry> entries;
        bool factor_first;
    };
    const Case cases[] = {
        {"pair of 2s is no twin", {{1, 1, 1, 0}, {1, 2, 2, 0}, {2, 1, 2, 0}}, false},
        {"one-sided unit", {{1, 1, 1, 0}, {1, 2, 1, 0}, {2, 1, 0.5, 0}}, false},
        {"after the first ordering", {{1, 1, 1, 0}, {1, 2, 1, 0}, {2, 1, 1, 0}}, true},
    };
    for (const Case &c : cases) {
        MatrixPtr m = new_matrix();
        load(m.get(), c.entries);
        if (c.factor_first) {
            ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
            sparse_clear(m.get());
            load(m.get(), c.entries);
        }
        std::vector<int32_t> cols(m->int_to_ext_col, m->int_to_ext_col + 3);
        MatrixElement *d2 = m->diag[2];
        sparse_mna_preorder(m.get());
        EXPECT_EQ(std::vector<int32_t>(m->int_to_ext_col, m->int_to_ext_col + 3), cols) << c.what;
        EXPECT_EQ(m->diag[2], d2) << c.what;
    }
}

TEST(SparseUtils, MultiplyMatchesDenseProduct)
{
    std::mt19937 rng(11);
    for (bool complex : {false, true}) {
        int size = 0;
        std::vector<Entry> entries = random_circuit(rng, 9, 2, 8, complex, &size);
        for (Entry &e : entries) {  // equations 2, 4, 6 ...
            e.row *= 2;
            e.col *= 2;
        }
        int last = 2 * size;
        std::vector<cplx> x(last + 1);
        std::vector<double> re(last + 1), im(last + 1), r(last + 1, -7.0), ri(last + 1, -7.0);
        for (int i = 2; i <= last; i += 2) {
            x[i] = {0.5 * i, complex ? 1.0 - i : 0.0};
            re[i] = x[i].real();
            im[i] = x[i].imag();
        }
        MatrixPtr m = new_matrix(complex);
        load(m.get(), entries);
        sparse_multiply(m.get(), r.data(), re.data(), ri.data(), im.data());
        std::vector<cplx> b = dense_product(entries, x);
        for (int i = 0; i <= last; i++) {
            if (i % 2) {
                EXPECT_EQ(r[i], -7.0);  // not an equation
                continue;
            }
            if (i == 0)
                continue;
            EXPECT_NEAR(r[i], b[i].real(), 1e-12 * (1 + std::abs(b[i])));
            if (complex) {
                EXPECT_NEAR(ri[i], b[i].imag(), 1e-12 * (1 + std::abs(b[i])));
            }
        }
        // the product leaves the matrix ready to factor
        ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
    }
}
