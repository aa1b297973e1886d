// Element lookup under external numbers, the trash element, stable addresses and clearing.
#include <gtest/gtest.h>

#include "tests/kernel/sparse/sphelp.h"

TEST(SparseBuild, LookupReturnsSamePointerAndNumbersByFirstUse)
{
    MatrixPtr m = new_matrix();
    double *a = sparse_element(m.get(), 3, 5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(sparse_element(m.get(), 3, 5), a);
    EXPECT_EQ(m->ext_to_int_row[3], 1);
    EXPECT_EQ(m->ext_to_int_col[3], 1);
    EXPECT_EQ(m->ext_to_int_row[5], 2);
    EXPECT_EQ(m->int_to_ext_col[2], 5);
    EXPECT_EQ(sparse_size(m.get(), 1), 5);
    EXPECT_EQ(sparse_size(m.get(), 0), 2);

    double *d = sparse_element(m.get(), 5, 5);
    EXPECT_NE(d, a);
    EXPECT_EQ(sparse_element(m.get(), 5, 5), d);
    EXPECT_EQ(&m->diag[2]->real, d);
    EXPECT_EQ(m->element_count, 2);
    // the imaginary part is the next word
    EXPECT_EQ(reinterpret_cast<MatrixElement *>(a)->imag, a[1]);
}

TEST(SparseBuild, GroundGivesTrashElement)
{
    MatrixPtr m = new_matrix();
    double *trash = &m->trash_element.real;
    EXPECT_EQ(sparse_element(m.get(), 0, 4), trash);
    EXPECT_EQ(sparse_element(m.get(), 4, 0), trash);
    EXPECT_EQ(sparse_element(m.get(), 0, 0), trash);
    EXPECT_EQ(sparse_size(m.get(), 1), 0);  // ground assigns nothing
    EXPECT_EQ(m->element_count, 0);

    // loads into the trash never reach the solution, and every clear empties it
    *sparse_element(m.get(), 1, 1) = 2.0;
    trash[0] = 1e9;
    trash[1] = -1e9;
    double b[2] = {0.0, 4.0};
    ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
    sparse_solve(m.get(), b, b, nullptr, nullptr);
    EXPECT_EQ(b[1], 2.0);
    EXPECT_EQ(b[0], 0.0);
    sparse_clear(m.get());
    EXPECT_EQ(trash[0], 0.0);
    EXPECT_EQ(trash[1], 0.0);
}

TEST(SparseBuild, AddressesStayThroughGrowthOrderingAndClear)
{
    // a 12 x 12 grid asked for node by node: the arrays grow several times and ordering adds
    // fill-ins, yet every handle taken at the start still reaches its own element
    const int n = 12, size = n * n;
    MatrixPtr m = new_matrix();
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++) {
            int k = r * n + c + 1;
            cells.push_back({k, k});
            if (c + 1 < n)
                cells.push_back({k, k + 1}), cells.push_back({k + 1, k});
            if (r + 1 < n)
                cells.push_back({k, k + n}), cells.push_back({k + n, k});
        }
    std::vector<double *> handles;
    for (auto [r, c] : cells)
        handles.push_back(sparse_element(m.get(), r, c));
    for (size_t i = 0; i < cells.size(); i++) {
        MatrixElement *e = reinterpret_cast<MatrixElement *>(handles[i]);
        e->real = cells[i].first == cells[i].second ? 4.5 : -1.0;
    }
    ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
    EXPECT_GT(m->fillin_count, 0);
    sparse_clear(m.get());
    for (size_t i = 0; i < cells.size(); i++) {
        EXPECT_EQ(sparse_element(m.get(), cells[i].first, cells[i].second), handles[i]);
        EXPECT_EQ(*handles[i], 0.0);
    }
    EXPECT_EQ(m->error, OK);
    EXPECT_EQ(m->factored, 0);
    EXPECT_EQ(sparse_size(m.get(), 0), size);
}

TEST(SparseBuild, ClearAfterComplexStillZeroesImaginary)
{
    MatrixPtr m = new_matrix(1);
    double *a = sparse_element(m.get(), 1, 1);
    a[0] = 1.0;
    a[1] = 2.0;
    ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
    sparse_set_real(m.get());
    sparse_clear(m.get());  // complex at the last clear
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[1], 0.0);

    a[1] = 5.0;  // real mode, real at the last clear: only real parts are zeroed
    sparse_clear(m.get());
    EXPECT_EQ(a[1], 5.0);
}

TEST(SparseBuild, NewStructureAfterOrderingNeedsOrdering)
{
    MatrixPtr m = new_matrix();
    *sparse_element(m.get(), 1, 1) = 1.0;
    *sparse_element(m.get(), 2, 2) = 1.0;
    ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
    EXPECT_EQ(m->needs_ordering, 0);
    sparse_clear(m.get());
    sparse_element(m.get(), 1, 1);  // existing: nothing changes
    EXPECT_EQ(m->needs_ordering, 0);
    double *e = sparse_element(m.get(), 2, 1);
    EXPECT_EQ(m->needs_ordering, 1);
    // the new element is in its row list too
    EXPECT_EQ(m->first_in_row[2], reinterpret_cast<MatrixElement *>(e));
    EXPECT_EQ(m->first_in_row[2]->next_in_row, m->diag[2]);
}

TEST(SparseBuild, DenseRowAndColumnInAnyOrder)
{
    // an arrow matrix: node 1 meets every other node, as a supply does. Whatever order asks for
    // its elements, every lookup finds the one element, the lists stay in order and it solves.
    const int n = 60;
    struct Case {
        const char *name;
        int (*node)(int k);  // the k-th node asked for, k = 0 .. n - 2, among 2 .. n
    };
    const Case cases[] = {
        {"ascending", [](int k) { return 2 + k; }},
        {"descending", [](int k) { return n - k; }},
        {"scattered", [](int k) { return 2 + (k * 37) % (n - 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MatrixPtr m = new_matrix();
        std::vector<double *> row(n + 1), col(n + 1), diag(n + 1);
        for (int k = 0; k < n - 1; k++) {
            int j = c.node(k);
            row[j] = sparse_element(m.get(), 1, j);
            col[j] = sparse_element(m.get(), j, 1);
            diag[j] = sparse_element(m.get(), j, j);
        }
        diag[1] = sparse_element(m.get(), 1, 1);
        EXPECT_EQ(m->element_count, 3 * (n - 1) + 1);
        for (int j = 2; j <= n; j++) {
            EXPECT_EQ(sparse_element(m.get(), 1, j), row[j]);
            EXPECT_EQ(sparse_element(m.get(), j, 1), col[j]);
            EXPECT_EQ(sparse_element(m.get(), j, j), diag[j]);
        }
        EXPECT_EQ(m->element_count, 3 * (n - 1) + 1);
        for (int internal = 1; internal <= m->size; internal++) {
            int last = 0;
            for (MatrixElement *e = m->first_in_col[internal]; e; e = e->next_in_col) {
                EXPECT_GT(e->row, last);
                last = e->row;
            }
        }
        // 1 on the off-diagonals, n on the diagonal; x_j = j
        std::vector<double> b(n + 1, 0.0), x(n + 1);
        for (int j = 2; j <= n; j++) {
            *row[j] = *col[j] = 1.0;
            *diag[j] = n;
            b[1] += j;
            b[j] = n * j + 1.0;
        }
        *diag[1] = n;
        b[1] += n;
        ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
        sparse_solve(m.get(), b.data(), x.data(), nullptr, nullptr);
        for (int j = 1; j <= n; j++)
            EXPECT_NEAR(x[j], j, 1e-9 * j);
    }
}
