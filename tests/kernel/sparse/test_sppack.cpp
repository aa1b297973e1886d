// The packed refactorisation and solve against the element-list path: the same factors and
// solutions to the bit on grids, ladders and random circuits, real and complex, across
// reorderings; and element addresses held by devices seeing the values the solver uses.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "tests/kernel/sparse/sphelp.h"

namespace {

// Positions of a circuit-like matrix; the values are drawn afresh for every load.
struct Shape {
    int size;
    int nodes;  // the equations after them are voltage-source branches
    std::vector<std::pair<int, int>> at;  // (row, col), each once
};

Shape grid_shape(int n, int sources)
{
    Shape s{n * n, n * n, {}};
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++) {
            int k = r * n + c + 1;
            s.at.push_back({k, k});
            if (c + 1 < n)
                s.at.insert(s.at.end(), {{k, k + 1}, {k + 1, k}});
            if (r + 1 < n)
                s.at.insert(s.at.end(), {{k, k + n}, {k + n, k}});
        }
    for (int i = 0; i < sources; i++) {
        int node = 1 + (i * 7919) % (n * n), branch = ++s.size;
        s.at.insert(s.at.end(), {{node, branch}, {branch, node}});
    }
    return s;
}

Shape ladder_shape(int n)
{
    Shape s{n + 1, n, {}};
    for (int k = 1; k <= n; k++) {
        s.at.push_back({k, k});
        if (k < n)
            s.at.insert(s.at.end(), {{k, k + 1}, {k + 1, k}});
    }
    s.at.insert(s.at.end(), {{1, n + 1}, {n + 1, 1}});
    return s;
}

// Off-diagonal values negative, diagonals dominant; the entry at `weak` is made huge.
std::vector<Entry> values(const Shape &s, std::mt19937 &rng, bool complex,
                          std::pair<int, int> weak = {0, 0})
{
    std::uniform_real_distribution<double> g(0.1, 10.0);
    std::vector<Entry> entries;
    std::map<int, double> row_sum;
    const int nodes = s.nodes;
    for (auto [row, col] : s.at)
        if (row != col) {
            bool branch = row > nodes || col > nodes;
            double v = -g(rng);
            if (branch)
                v = 1.0;
            if (std::make_pair(row, col) == weak)
                v = -1e6;
            entries.push_back({row, col, v, complex && !branch ? 0.25 * v : 0.0});
            row_sum[row] += std::fabs(v);
        }
    for (auto [row, col] : s.at)
        if (row == col)
            entries.push_back({row, col, row_sum[row] + g(rng), complex ? g(rng) : 0.0});
    return entries;
}

// The two matrices' elements, visited in the same column order, equal to the bit.
// An element below a pivot late in the order: made huge, it fails that pivot's test when the old
// order is tried, and the ordering starts again from the pivot's step.
std::pair<int, int> weak_pivot(SparseMatrix *m, const Shape &shape)
{
    for (int step = m->size * 2 / 3; step > 1; step--)
        for (MatrixElement *e = m->diag[step]->next_in_col; e; e = e->next_in_col) {
            std::pair<int, int> at{m->int_to_ext_row[e->row], m->int_to_ext_col[step]};
            if (std::find(shape.at.begin(), shape.at.end(), at) != shape.at.end())
                return at;  // loaded, not a fill-in
        }
    return {0, 0};
}

void expect_same_elements(SparseMatrix *a, SparseMatrix *b, const char *what)
{
    ASSERT_EQ(a->size, b->size) << what;
    for (int col = 1; col <= a->size; col++) {
        MatrixElement *x = a->first_in_col[col], *y = b->first_in_col[col];
        for (; x && y; x = x->next_in_col, y = y->next_in_col) {
            ASSERT_EQ(x->row, y->row) << what;
            ASSERT_EQ(std::memcmp(&x->real, &y->real, 2 * sizeof(double)), 0)
                << what << " at (" << x->row << ", " << col << "): " << x->real << " "
                << y->real;
        }
        ASSERT_TRUE(!x && !y) << what << " column " << col;
    }
}

void expect_same_solutions(SparseMatrix *packed, SparseMatrix *linked, std::mt19937 &rng,
                           const char *what)
{
    int n = sparse_size(packed, 1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> b(n + 1), ib(n + 1), x1(n + 1), ix1(n + 1), x2(n + 1), ix2(n + 1);
    for (int i = 1; i <= n; i++) {
        b[i] = i % 5 == 0 ? 0.0 : u(rng);  // zeros take the forward skip
        ib[i] = u(rng);
    }
    sparse_solve(packed, b.data(), x1.data(), ib.data(), ix1.data());
    sparse_solve_linked(linked, b.data(), x2.data(), ib.data(), ix2.data());
    EXPECT_EQ(std::memcmp(x1.data(), x2.data(), x1.size() * sizeof(double)), 0) << what;
    if (packed->complex) {
        EXPECT_EQ(std::memcmp(ix1.data(), ix2.data(), ix1.size() * sizeof(double)), 0) << what;
    }
}

}  // namespace

TEST(SparsePack, RefactorAndSolveMatchTheElementListsBitForBit)
{
    struct Case {
        const char *name;
        Shape shape;
    };
    const Case cases[] = {
        {"grid 12x12", grid_shape(12, 0)},
        {"grid 15x15 with sources", grid_shape(15, 9)},
        {"ladder 400", ladder_shape(400)},
    };
    for (const Case &c : cases)
        for (bool complex : {false, true}) {
            std::string what = std::string(c.name) + (complex ? " complex" : " real");
            std::mt19937 rng(7);
            MatrixPtr a = new_matrix(complex), b = new_matrix(complex ? 1 : 0);
            std::vector<Entry> first = values(c.shape, rng, complex);
            load(a.get(), first);
            load(b.get(), first);
            for (SparseMatrix *m : {a.get(), b.get()}) {
                sparse_mna_preorder(m);
                ASSERT_EQ(sparse_order_and_factor(nullptr, m, nullptr, 1e-3, 0.0, 1), OK);
            }
            ASSERT_TRUE(a->packed_ready) << what;
            expect_same_solutions(a.get(), b.get(), rng, what.c_str());

            // refactors, then a reordering from a weak pivot's step on, then refactors again
            const std::pair<int, int> weak = weak_pivot(a.get(), c.shape);
            for (int round = 0; round < 6; round++) {
                std::vector<Entry> next =
                    values(c.shape, rng, complex, round == 3 ? weak : std::make_pair(0, 0));
                for (SparseMatrix *m : {a.get(), b.get()}) {
                    sparse_clear(m);
                    load(m, next);
                }
                if (round == 3) {
                    std::vector<int32_t> before(a->int_to_ext_col, a->int_to_ext_col + a->size + 1);
                    for (SparseMatrix *m : {a.get(), b.get()})
                        ASSERT_EQ(sparse_order_and_factor(nullptr, m, nullptr, 1e-3, 0.0, 1), OK);
                    EXPECT_TRUE(a->packed_ready) << what;
                    EXPECT_NE(before, std::vector<int32_t>(a->int_to_ext_col,
                                                           a->int_to_ext_col + a->size + 1))
                        << what << ": the weak pivot moved";
                } else {
                    ASSERT_EQ(sparse_factor(nullptr, a.get()), OK) << what;
                    ASSERT_EQ(sparse_factor_linked(b.get()), OK) << what;
                }
                expect_same_elements(a.get(), b.get(), what.c_str());
                expect_same_solutions(a.get(), b.get(), rng, what.c_str());
            }
        }
}

// Clearing a packed matrix, which goes through the packed addresses, zeroes every element its
// lists hold, fill-ins included, after an ordering and after refactorisations.
TEST(SparsePack, ClearZeroesEveryElementOfTheLists)
{
    struct Case {
        Shape shape;
        bool fills;  // the ordering makes fill-ins
    };
    for (const Case &c : {Case{grid_shape(9, 4), true}, Case{ladder_shape(60), false}}) {
        const Shape &shape = c.shape;
        std::mt19937 rng(3);
        MatrixPtr m = new_matrix();
        load(m.get(), values(shape, rng, false));
        sparse_mna_preorder(m.get());
        ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 1e-3, 0.0, 1), OK);
        ASSERT_TRUE(m->packed_ready);
        for (int round = 0; round < 3; round++) {
            sparse_clear(m.get());
            int elements = 0;
            for (int32_t col = 1; col <= m->size; col++)
                for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col, elements++)
                    ASSERT_EQ(e->real, 0.0) << "round " << round << " at " << e->row << "," << col;
            EXPECT_EQ(elements, m->packed_count);
            EXPECT_EQ(m->fillin_count > 0, c.fills);
            load(m.get(), values(shape, rng, false));
            ASSERT_EQ(sparse_factor(nullptr, m.get()), OK);
        }
    }
}

// A zero pivot leaves the same values in the elements as the lists do: the direct strategy keeps
// the pivot as loaded, the indirect one updates it in place. A matrix of ones (1 + j in complex)
// factors exactly and meets its zero at step 2.
TEST(SparsePack, ZeroPivotLeavesWhatTheListsLeave)
{
    for (bool complex : {false, true})
        for (int direct : {0, 1}) {
            std::string what = std::string(complex ? "complex" : "real") +
                               (direct ? " direct" : " indirect");
            MatrixPtr a = new_matrix(complex), b = new_matrix(complex ? 1 : 0);
            std::vector<Entry> dominant, ones;
            for (int r = 1; r <= 4; r++)
                for (int c = 1; c <= 4; c++) {
                    dominant.push_back({r, c, r == c ? 4.0 : 1.0, 0.0});
                    ones.push_back({r, c, 1.0, complex ? 1.0 : 0.0});
                }
            for (SparseMatrix *m : {a.get(), b.get()}) {
                load(m, dominant);
                ASSERT_EQ(sparse_order_and_factor(nullptr, m, nullptr, 1e-3, 0.0, 1), OK);
                sparse_clear(m);
                load(m, ones);
                sparse_partition(m);
                for (int i = 1; i <= 4; i++)
                    m->do_real_direct[i] = m->do_complex_direct[i] = direct;
            }
            EXPECT_EQ(sparse_factor(nullptr, a.get()), E_SINGULAR) << what;
            EXPECT_EQ(sparse_factor_linked(b.get()), E_SINGULAR) << what;
            expect_same_elements(a.get(), b.get(), what.c_str());
            EXPECT_EQ(a->diag[2]->real, direct ? 1.0 : 0.0) << what;
            int32_t r1, c1, r2, c2;
            sparse_singular_at(a.get(), &r1, &c1);
            sparse_singular_at(b.get(), &r2, &c2);
            EXPECT_EQ(r1, r2) << what;
            EXPECT_EQ(c1, c2) << what;
            EXPECT_EQ(r1, a->int_to_ext_row[2]) << what;
        }
}

// The address a device keeps writes the value the next refactorisation uses and, once factored,
// reads the factor entry the solve uses. [[4, 1], [2, 3]] orders its diagonal as it stands.
TEST(SparsePack, DeviceAddressesSeeTheSolversValues)
{
    MatrixPtr m = new_matrix();
    double *a11 = sparse_element(m.get(), 1, 1), *a12 = sparse_element(m.get(), 1, 2);
    double *a21 = sparse_element(m.get(), 2, 1), *a22 = sparse_element(m.get(), 2, 2);
    *a11 = 1.0, *a12 = 1.0, *a21 = 1.0, *a22 = 5.0;
    ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 1e-3, 0.0, 1), OK);
    ASSERT_TRUE(m->packed_ready);
    ASSERT_EQ(m->int_to_ext_col[1], 1);

    sparse_clear(m.get());
    *a11 = 4.0, *a12 = 1.0, *a21 = 2.0, *a22 = 3.0;
    ASSERT_EQ(sparse_factor(nullptr, m.get()), OK);
    // pivot 1/4; upper 1/4; lower 2; pivot 1/(3 - 2/4)
    EXPECT_EQ(*a11, 0.25);
    EXPECT_EQ(*a12, 0.25);
    EXPECT_EQ(*a21, 2.0);
    EXPECT_EQ(*a22, 1.0 / 2.5);
    double rhs[3] = {0.0, 6.0, 7.0}, x[3] = {};
    sparse_solve(m.get(), rhs, x, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(x[1], 1.1);  // 4x + y = 6, 2x + 3y = 7
    EXPECT_DOUBLE_EQ(x[2], 1.6);

}

// A circuit with no analog equation (all of it event-driven) orders, factors and solves an empty
// matrix; nothing is packed and nothing is touched.
TEST(SparsePack, EmptyMatrixFactorsAndSolves)
{
    for (bool complex : {false, true}) {
        MatrixPtr m = new_matrix(complex ? 1 : 0);
        ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 1e-3, 0.0, 1), OK);
        sparse_clear(m.get());
        ASSERT_EQ(sparse_factor(nullptr, m.get()), OK);
        double rhs[2] = {0.0, 0.0}, x[2] = {0.0, 0.0};
        sparse_solve(m.get(), rhs, x, complex ? rhs : nullptr, complex ? x : nullptr);
        EXPECT_EQ(x[0], 0.0);
    }
}
