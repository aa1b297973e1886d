// Refactorisation in the existing order: same factors as the ordering, new values giving the
// answer of a fresh ordering, zero pivots, and the fall-back to ordering.
#include <gtest/gtest.h>

#include "tests/kernel/sparse/sphelp.h"

// A resistor grid with a capacitive part and one voltage source: its columns need both the
// direct and the indirect strategy.
static std::vector<Entry> grid(int n, double scale, bool complex)
{
    // The entries form a stamp list, not a matrix: one position can occur several times. A corner
    // node such as 1 gets three diagonal entries (the shunt plus two resistors) and an inner node
    // gets five, so a consumer has to sum them.
    std::vector<Entry> entries;
    // Stamps a conductance v between nodes a and b: +v on both diagonals, -v on both
    // off-diagonals. In complex mode every entry also gets 0.3 times its real part as imaginary
    // part, which keeps the stamp symmetric.
    auto g = [&](int a, int b, double v) {
        entries.push_back({a, a, v, complex ? 0.3 * v : 0.0});
        entries.push_back({b, b, v, complex ? 0.3 * v : 0.0});
        entries.push_back({a, b, -v, complex ? -0.3 * v : 0.0});
        entries.push_back({b, a, -v, complex ? -0.3 * v : 0.0});
    };
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++) {
            // Nodes are numbered row by row from 1, because index 0 is ground: with n = 8, r = 1,
            // c = 2 gives k = 11, whose right neighbour is 12 and lower neighbour 19.
            int k = r * n + c + 1;
            // The shunt's real part follows scale but its imaginary part stays 0.02, so in complex
            // mode two grids of different scale are not exact multiples of each other.
            entries.push_back({k, k, 0.01 * scale, complex ? 0.02 : 0.0});
            if (c + 1 < n)
                g(k, k + 1, scale * (1.0 + 0.1 * k));
            if (r + 1 < n)
                g(k, k + n, scale * (2.0 - 0.01 * k));
        }
    // The branch equation follows the nodes, 65 for n = 8. It has no diagonal entry, just the pair
    // of ones shared with node 1, which is why the tests using this grid call sparse_mna_preorder
    // before the first ordering.
    int branch = n * n + 1;
    entries.push_back({1, branch, 1.0, 0});
    entries.push_back({branch, 1, 1.0, 0});
    return entries;
}

static std::vector<Entry> factor_values(SparseMatrix *m)
{
    // The walk goes by internal column and follows each column's list, so two results can be
    // compared index by index only while the ordering and the element structure stay the same.
    std::vector<Entry> values;
    for (int col = 1; col <= m->size; col++)
        for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col)
            values.push_back({e->row, col, e->real, e->imag});
    return values;
}

TEST(SparseRefactor, SameValuesGiveSameFactors)
{
    for (bool complex : {false, true}) {
        std::vector<Entry> entries = grid(8, 1.0, complex);
        MatrixPtr m = new_matrix(complex);
        load(m.get(), entries);
        sparse_mna_preorder(m.get());
        ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
        // This snapshot has to be taken before sparse_clear, because the factors are stored in the
        // matrix elements themselves and the refactorisation overwrites them.
        std::vector<Entry> ordered = factor_values(m.get());

        sparse_clear(m.get());
        load(m.get(), entries);
        ASSERT_EQ(sparse_factor(nullptr, m.get()), OK);
        EXPECT_EQ(m->partitioned, 1);
        // The count must lie strictly between 0 and the 65 columns. At either end one of the two
        // strategies would not have run, and the comparison below would say nothing about it.
        int direct = 0, columns = m->size;
        for (int i = 1; i <= columns; i++)
            direct += complex ? m->do_complex_direct[i] : m->do_real_direct[i];
        EXPECT_GT(direct, 0) << "complex " << complex;
        EXPECT_LT(direct, columns) << "complex " << complex;

        std::vector<Entry> refactored = factor_values(m.get());
        ASSERT_EQ(refactored.size(), ordered.size());
        for (size_t i = 0; i < ordered.size(); i++) {
            EXPECT_EQ(refactored[i].row, ordered[i].row);
            // Both parts are measured against the modulus of the complex value, since a small part
            // next to a large one carries rounding errors of the large one's size. The 1e-300
            // keeps the tolerance above zero for an element that is exactly 0.
            double scale = std::abs(std::complex<double>(ordered[i].real, ordered[i].imag)) + 1e-300;
            EXPECT_NEAR(refactored[i].real, ordered[i].real, 1e-13 * scale);
            EXPECT_NEAR(refactored[i].imag, ordered[i].imag, 1e-13 * scale);
        }
    }
}

TEST(SparseRefactor, NewValuesMatchFreshOrdering)
{
    for (bool complex : {false, true}) {
        MatrixPtr m = new_matrix(complex);
        load(m.get(), grid(7, 1.0, complex));
        sparse_mna_preorder(m.get());
        ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
        // Taken after the ordering, so the count includes its fill-ins. It must not change during
        // the refactorisation.
        int32_t elements = m->element_count;

        std::vector<Entry> changed = grid(7, 3.7, complex);
        // Position (5, 5) already holds the diagonal of node 5, so this changes a value but not
        // the structure. A new position would set needs_ordering and send sparse_factor to the
        // ordering instead of the path under test.
        changed.push_back({5, 5, 2.5, complex ? -1.0 : 0.0});  // not uniform: the order differs
        sparse_clear(m.get());
        load(m.get(), changed);
        ASSERT_EQ(sparse_factor(nullptr, m.get()), OK);
        EXPECT_EQ(m->element_count, elements);  // no structure was added

        int n = m->size;
        std::vector<double> re(n + 1), im(n + 1);
        for (int i = 1; i <= n; i++) {
            re[i] = std::sin(i);
            im[i] = complex ? std::cos(i) : 0.0;
        }
        // The solves run in place, so each gets its own copy; re and im must survive as the
        // right-hand side for the second matrix.
        std::vector<double> x = re, xi = im;
        sparse_solve(m.get(), x.data(), x.data(), xi.data(), xi.data());

        // The reference matrix sees the changed values first and may choose other pivots. The
        // factors are then not comparable element by element, so the two solutions are compared
        // instead.
        MatrixPtr fresh = new_matrix(complex);
        load(fresh.get(), changed);
        sparse_mna_preorder(fresh.get());
        ASSERT_EQ(sparse_order_and_factor(nullptr, fresh.get(), nullptr, 0.001, 0.0, 1), OK);
        std::vector<double> y = re, yi = im;
        sparse_solve(fresh.get(), y.data(), y.data(), yi.data(), yi.data());
        for (int i = 1; i <= n; i++) {
            EXPECT_NEAR(x[i], y[i], 1e-12 * (std::fabs(y[i]) + 1.0));
            EXPECT_NEAR(xi[i], yi[i], 1e-12 * (std::fabs(yi[i]) + 1.0));
        }
    }
}

TEST(SparseRefactor, ZeroPivotReportsItsPosition)
{
    struct Case {
        const char *what;
        std::vector<Entry> values;
        // External equation number expected from sparse_singular_at. With equations 4 and 7 the
        // internal positions are 1 and 2, so an untranslated internal index would not pass.
        int32_t position;
    };
    const Case cases[] = {
        {"first pivot zero", {{4, 4, 0, 0}, {4, 7, 1, 0}, {7, 4, 1, 0}, {7, 7, 1, 0}}, 4},
        {"second pivot cancels", {{4, 4, 1, 0}, {4, 7, 1, 0}, {7, 4, 1, 0}, {7, 7, 1, 0}}, 7},
    };
    for (bool complex : {false, true})
        for (const Case &c : cases) {
            MatrixPtr m = new_matrix(complex);
            // These well-conditioned values fix the pivot order, 4 and then 7. In the second case
            // the refactorisation then meets 1 - 1 * 1 / 1 = 0 at the second pivot.
            load(m.get(), {{4, 4, 2, 0}, {4, 7, 1, 0}, {7, 4, 1, 0}, {7, 7, 2, 0}});
            ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
            ASSERT_EQ(m->int_to_ext_row[1], 4);
            sparse_clear(m.get());
            load(m.get(), c.values);
            EXPECT_EQ(sparse_factor(nullptr, m.get()), E_SINGULAR) << c.what;
            EXPECT_EQ(m->factored, 0);
            int32_t row, col;
            sparse_singular_at(m.get(), &row, &col);
            EXPECT_EQ(row, c.position) << c.what;
            EXPECT_EQ(col, c.position) << c.what;

            // the caller's answer: reload and reorder
            sparse_clear(m.get());
            load(m.get(), c.values);
            // A new ordering can rescue the first case: [0 1; 1 1] has determinant -1 and needs
            // just another pivot. [1 1; 1 1] has determinant 0 and stays singular in any order.
            EXPECT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1),
                      c.position == 4 ? OK : E_SINGULAR)
                << c.what;
        }
}

TEST(SparseRefactor, NewStructureIsOrderedWithStoredRelativeThreshold)
{
    MatrixPtr m = new_matrix();
    load(m.get(), {{1, 1, 2, 0}, {2, 2, 2, 0}, {1, 2, 1, 0}});
    // Both thresholds differ from the values used elsewhere, so the checks below can tell a stored
    // value from a default: the relative 0.01 must be kept, while the absolute 1e-3 must be back
    // at 0.
    ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.01, 1e-3, 1), OK);
    sparse_clear(m.get());
    // Entry (2, 1) was absent from the first load, so creating it marks the matrix for ordering.
    load(m.get(), {{1, 1, 2, 0}, {2, 2, 2, 0}, {1, 2, 1, 0}, {2, 1, 1, 0}});
    ASSERT_EQ(m->needs_ordering, 1);
    ASSERT_EQ(sparse_factor(nullptr, m.get()), OK);
    EXPECT_EQ(m->needs_ordering, 0);
    EXPECT_EQ(m->rel_threshold, 0.01);
    EXPECT_EQ(m->abs_threshold, 0.0);
    EXPECT_EQ(m->partitioned, 0);  // the strategies are chosen at the first true refactor

    // The right-hand side is 2 * 1 + 1 * 2 = 4 and 1 * 1 + 2 * 2 = 5; b[0] belongs to ground.
    double b[3] = {0, 4, 5};  // x = (1, 2)
    sparse_solve(m.get(), b, b, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(b[1], 1.0);
    EXPECT_DOUBLE_EQ(b[2], 2.0);
}

TEST(SparseRefactor, ReorderingKeepsEarlierFillinsInPlace)
{
    // a fill-in looked up after the first ordering is a handle like any other: a later
    // reordering that makes fill-ins of its own must leave it where it is
    std::mt19937 rng(5);
    int size = 0;
    std::vector<Entry> entries = random_circuit(rng, 40, 0, 30, false, &size);
    MatrixPtr m = new_matrix();
    load(m.get(), entries);
    ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
    // Without fill-ins from the first ordering the handle check further down would pass without
    // testing anything.
    ASSERT_GT(m->fillin_count, 0);

    std::vector<std::pair<int, int>> original;
    for (const Entry &e : entries)
        original.push_back({e.row, e.col});
    std::vector<std::pair<std::pair<int, int>, double *>> fillins;
    for (int col = 1; col <= m->size; col++)
        for (MatrixElement *e = m->first_in_col[col]; e; e = e->next_in_col) {
            // The lists hold internal indices while the original entries are external, so both are
            // translated before the lookup. Whatever the circuit did not list was created by the
            // factorisation.
            std::pair<int, int> at{m->int_to_ext_row[e->row], m->int_to_ext_col[col]};
            if (std::find(original.begin(), original.end(), at) == original.end())
                fillins.push_back({at, sparse_element(m.get(), at.first, at.second)});
        }
    ASSERT_EQ(static_cast<int32_t>(fillins.size()), m->fillin_count);

    // the first pivot becomes tiny: everything is reordered, with fill-ins of its own
    int32_t first = m->int_to_ext_row[1], before = m->fillin_count;
    // The diagonal entry of this equation is replaced below, which disturbs the first pivot only
    // if that pivot lies on the external diagonal.
    ASSERT_EQ(m->int_to_ext_col[1], first);
    std::vector<Entry> changed;
    // Every entry at this position is dropped, not just one, so that 1e-9 becomes the whole value
    // instead of a small addition to the old sum.
    for (const Entry &e : entries)
        if (e.row != first || e.col != first)
            changed.push_back(e);
    changed.push_back({first, first, 1e-9, 0});
    sparse_clear(m.get());
    load(m.get(), changed);
    ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
    EXPECT_NE(m->int_to_ext_row[1], first);
    EXPECT_GT(m->fillin_count, before);
    for (auto &[at, handle] : fillins)
        EXPECT_EQ(sparse_element(m.get(), at.first, at.second), handle);

    // Handles that stay in place are not enough, the factors must also be right: b is built as A x
    // from a known x with the changed entries, and the solve has to return that x.
    std::vector<std::complex<double>> x(size + 1);
    for (int i = 1; i <= size; i++)
        x[i] = std::cos(1.0 * i);
    std::vector<std::complex<double>> ax = dense_product(changed, x);
    std::vector<double> b(size + 1);
    for (int i = 1; i <= size; i++)
        b[i] = ax[i].real();
    sparse_solve(m.get(), b.data(), b.data(), nullptr, nullptr);
    for (int i = 1; i <= size; i++)
        EXPECT_NEAR(b[i], x[i].real(), 1e-9) << i;
}
