// Ordering and factorisation: pivot stages and scan order, thresholds, partial reordering,
// singular matrices and the Markowitz product rule.
#include <gtest/gtest.h>

#include "tests/sparse/sphelp.h"

static ErrorCode order(SparseMatrix *m, double rel = 0.001, double abs = 0.0)
{
    return sparse_order_and_factor(nullptr, m, nullptr, rel, abs, 1);
}

TEST(SparseFactor, DiagonalMatrixTakesSingletonsInPlace)
{
    MatrixPtr m = new_matrix();
    load(m.get(), {{1, 1, 2.0, 0}, {2, 2, 4.0, 0}, {3, 3, -8.0, 0}});
    ASSERT_EQ(order(m.get()), OK);
    EXPECT_EQ(m->pivot_method, 's');
    EXPECT_EQ(m->fillin_count, 0);
    EXPECT_EQ(m->interchanges_odd, 0);
    for (int i = 1; i <= 3; i++) {
        EXPECT_EQ(m->int_to_ext_row[i], i);
        EXPECT_EQ(m->int_to_ext_col[i], i);
    }
    EXPECT_EQ(m->diag[3]->real, -0.125);  // the factor holds the reciprocal pivot
    EXPECT_EQ(m->factored, 1);
    EXPECT_EQ(m->needs_ordering, 0);
    EXPECT_EQ(m->reordered, 1);
}

TEST(SparseFactor, LoneOffDiagonalInColumnIsTakenAsSingleton)
{
    // column 1 holds only (2,1): the singleton stage takes it before any diagonal search,
    // which would have chosen (2,2) and left the rows in place
    MatrixPtr m = new_matrix();
    load(m.get(), {{1, 2, 3.0, 0}, {2, 1, 4.0, 0}, {2, 2, 1.0, 0}});
    ASSERT_EQ(order(m.get()), OK);
    EXPECT_EQ(m->int_to_ext_row[1], 2);
    EXPECT_EQ(m->int_to_ext_col[1], 1);
    EXPECT_EQ(m->interchanges_odd, 1);
    double b[3] = {0.0, 6.0, 9.0};  // 3 x2 = 6, 4 x1 + x2 = 9
    sparse_solve(m.get(), b, b, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(b[1], 1.75);
    EXPECT_DOUBLE_EQ(b[2], 2.0);
}

TEST(SparseFactor, QuickDiagonalScansFromTheTop)
{
    // a three-node chain whose middle node was numbered first: the end node with the highest
    // position is taken at once (product 1, symmetric neighbours it dominates)
    MatrixPtr m = new_matrix();
    load(m.get(), {{1, 1, 2.0, 0}, {1, 2, -1.0, 0}, {2, 1, -1.0, 0}, {2, 2, 2.0, 0},
                   {1, 3, -1.0, 0}, {3, 1, -1.0, 0}, {3, 3, 2.0, 0}});
    ASSERT_EQ(order(m.get()), OK);
    EXPECT_EQ(m->int_to_ext_row[1], 3);
    EXPECT_EQ(m->int_to_ext_col[1], 3);
    EXPECT_EQ(m->fillin_count, 0);
}

TEST(SparseFactor, DiagonalTiesGoToSmallerRatioUntilFiveTimesProduct)
{
    // in both the first diagonal is too small for the quick search, so the thorough one decides
    std::vector<Entry> full{{1, 1, 1e-6, 0}, {1, 2, 1, 0}, {1, 3, 1, 0}, {2, 1, 1, 0}, {2, 2, 10, 0},
                            {2, 3, 1, 0},   {3, 1, 1, 0}, {3, 2, 1, 0}, {3, 3, 2, 0}};
    // 2 x 2 blocks of product 1: the search stops after five ties, before it reaches the
    // block of the first diagonal whose partner has the best ratio
    std::vector<Entry> blocks{{1, 1, 1e-6, 0}, {1, 2, 1, 0}, {2, 1, 1, 0}, {2, 2, 100, 0}};
    for (int k = 3; k < 15; k += 2) {
        blocks.push_back({k, k, 2, 0});
        blocks.push_back({k, k + 1, 1, 0});
        blocks.push_back({k + 1, k, 1, 0});
        blocks.push_back({k + 1, k + 1, 2, 0});
    }
    struct Case {
        const char *what;
        const std::vector<Entry> &entries;
        int32_t first_pivot;
    };
    const Case cases[] = {{"equal products, smaller ratio wins", full, 2},
                          {"early end of the tie search", blocks, 14}};
    for (const Case &c : cases) {
        MatrixPtr m = new_matrix();
        load(m.get(), c.entries);
        ASSERT_EQ(order(m.get()), OK) << c.what;
        EXPECT_EQ(m->int_to_ext_row[1], c.first_pivot) << c.what;
        EXPECT_EQ(m->int_to_ext_col[1], c.first_pivot) << c.what;
    }
}

TEST(SparseFactor, StarEliminatesHubLastWithoutFillins)
{
    MatrixPtr m = new_matrix();
    const int leaves = 5;
    std::vector<Entry> entries{{1, 1, 2.0 * leaves, 0}};
    for (int k = 2; k <= leaves + 1; k++) {
        entries.push_back({1, k, -1.0, 0});
        entries.push_back({k, 1, -1.0, 0});
        entries.push_back({k, k, 2.0, 0});
    }
    load(m.get(), entries);
    ASSERT_EQ(order(m.get()), OK);
    EXPECT_EQ(m->fillin_count, 0);
    EXPECT_EQ(m->int_to_ext_row[leaves + 1], 1);
    EXPECT_EQ(m->int_to_ext_col[leaves + 1], 1);
}

TEST(SparseFactor, StructurallySingularReportsPosition)
{
    // unknown 2 appears in no equation: after the pivots (2,5) and (5,9) the empty column of
    // unknown 2 is left facing equation 9
    MatrixPtr m = new_matrix();
    load(m.get(), {{2, 5, 1.0, 0}, {5, 9, 1.0, 0}, {9, 9, 1.0, 0}});
    EXPECT_EQ(order(m.get()), E_SINGULAR);
    EXPECT_EQ(sparse_error(m.get()), E_SINGULAR);
    EXPECT_EQ(m->factored, 0);
    int32_t row = 0, col = 0;
    sparse_singular_at(m.get(), &row, &col);
    EXPECT_EQ(row, 9);
    EXPECT_EQ(col, 2);

    sparse_clear(m.get());  // the position is forgotten with the status
    sparse_singular_at(m.get(), &row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
}

TEST(SparseFactor, NumericallySingularAndTinyElements)
{
    struct Case {
        const char *what;
        std::vector<Entry> entries;
        double abs;
        ErrorCode status;
        char method;
    };
    const Case cases[] = {
        {"rank one", {{4, 4, 1, 0}, {4, 7, 1, 0}, {7, 4, 1, 0}, {7, 7, 1, 0}}, 0.0, E_SINGULAR, 'e'},
        {"all zero", {{4, 4, 0, 0}}, 0.0, E_SINGULAR, 'e'},
        {"tiny below the absolute threshold", {{4, 4, 1e-20, 0}}, 1e-13, OK, 'e'},
        {"tiny but above it", {{4, 4, 1e-20, 0}}, 0.0, OK, 's'},
    };
    for (const Case &c : cases) {
        MatrixPtr m = new_matrix();
        load(m.get(), c.entries);
        EXPECT_EQ(order(m.get(), 0.001, c.abs), c.status) << c.what;
        EXPECT_EQ(m->pivot_method, c.method) << c.what;
        if (c.status == E_SINGULAR) {
            int32_t row, col;
            sparse_singular_at(m.get(), &row, &col);
            EXPECT_EQ(row, 7 - 3 * (c.entries.size() == 1)) << c.what;
            EXPECT_EQ(col, row) << c.what;
        }
    }

    // a system of tiny values still solves
    MatrixPtr m = new_matrix();
    load(m.get(), {{1, 1, 1e-20, 0}, {1, 2, 2e-20, 0}, {2, 1, 3e-20, 0}, {2, 2, 1e-20, 0}});
    ASSERT_EQ(order(m.get(), 0.001, 1e-13), OK);
    double b[3] = {0.0, 5e-20, 5e-20};  // x = (1, 2)
    sparse_solve(m.get(), b, b, nullptr, nullptr);
    EXPECT_NEAR(b[1], 1.0, 1e-12);
    EXPECT_NEAR(b[2], 2.0, 1e-12);
}

TEST(SparseFactor, ThresholdsOutOfRangeKeepStoredValues)
{
    struct Case {
        double rel, abs;
        double stored_rel, stored_abs;
    };
    const Case cases[] = {
        {0.01, 1e-10, 0.01, 1e-10},  // both valid: stored
        {0.0, -1.0, 0.01, 1e-10},    // zero relative, negative absolute: kept
        {-0.5, 0.0, 0.01, 0.0},
        {1.5, 2e-9, 0.01, 2e-9},     // above 1: kept
        {1.0, 0.0, 1.0, 0.0},        // exactly 1 is valid
    };
    MatrixPtr m = new_matrix();
    for (const Case &c : cases) {
        sparse_clear(m.get());
        load(m.get(), {{1, 1, 3.0, 0}, {2, 2, 5.0, 0}, {1, 2, 1.0, 0}});
        ASSERT_EQ(order(m.get(), c.rel, c.abs), OK);
        EXPECT_EQ(m->rel_threshold, c.stored_rel);
        EXPECT_EQ(m->abs_threshold, c.stored_abs);
    }
}

TEST(SparseFactor, FailingOldPivotReordersFromThatStepOnly)
{
    std::vector<Entry> first{{1, 1, 4, 0}, {1, 2, 1, 0}, {1, 3, 1, 0}, {2, 1, 1, 0}, {2, 2, 4, 0},
                             {2, 3, 1, 0}, {3, 1, 1, 0}, {3, 2, 1, 0}, {3, 3, 4, 0}};
    MatrixPtr m = new_matrix();
    load(m.get(), first);
    ASSERT_EQ(order(m.get()), OK);
    for (int i = 1; i <= 3; i++)
        ASSERT_EQ(m->int_to_ext_row[i], i);

    // pivot 2 becomes 1e-6 after step 1 while 0.75 lies below it: steps 2 and 3 reorder
    std::vector<Entry> second = first;
    second[4].real = 0.25 + 1e-6;
    sparse_clear(m.get());
    load(m.get(), second);
    ASSERT_EQ(order(m.get()), OK);
    EXPECT_EQ(m->diag[1]->real, 0.25);  // step 1 kept its place and its factor
    EXPECT_EQ(m->int_to_ext_row[1], 1);
    EXPECT_EQ(m->int_to_ext_row[2], 3);
    EXPECT_EQ(m->int_to_ext_col[2], 3);
    EXPECT_EQ(m->int_to_ext_row[3], 2);

    std::vector<std::complex<double>> x{0, 1, -2, 3};
    auto product = dense_product(second, x);
    double b[4] = {0, product[1].real(), product[2].real(), product[3].real()};
    sparse_solve(m.get(), b, b, nullptr, nullptr);
    for (int i = 1; i <= 3; i++)
        EXPECT_NEAR(b[i], x[i].real(), 1e-9);
}

TEST(SparseFactor, MarkowitzProductSaturates)
{
    struct Case {
        int32_t row, col, product;
    };
    const Case cases[] = {
        {3, 4, 12},
        {-1, 5, -5},                     // an empty active row counts -1
        {32768, 65535, 2147450880},
        {32768, 65536, 2147483647},      // would be 2^31
        {100000, 100000, 2147483647},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sparse_product(c.row, c.col), c.product) << c.row << " x " << c.col;
}

TEST(SparseFactor, ListsStayOrderedThroughExchanges)
{
    // after an ordering with many exchanges and fill-ins every list is sorted, each element sits
    // in the lists its numbers name, and lookups still find the elements handed out before
    std::mt19937 rng(99);
    int size = 0;
    std::vector<Entry> entries = random_circuit(rng, 300, 10, 400, false, &size);
    MatrixPtr m = new_matrix();
    std::vector<double *> handles;
    for (const Entry &e : entries) {
        handles.push_back(sparse_element(m.get(), e.row, e.col));
        *handles.back() += e.real;
    }
    sparse_mna_preorder(m.get());
    ASSERT_EQ(order(m.get(), 0.001, 1e-13), OK);
    ASSERT_GT(m->fillin_count, 0);
    EXPECT_NE(m->interchanges_odd + m->pivot_orig_row, 0);

    int32_t in_cols = 0, in_rows = 0;
    for (int i = 1; i <= m->size; i++) {
        int32_t last = 0;
        for (MatrixElement *e = m->first_in_col[i]; e; e = e->next_in_col, in_cols++) {
            EXPECT_EQ(e->col, i);
            EXPECT_GT(e->row, last);
            last = e->row;
        }
        last = 0;
        for (MatrixElement *e = m->first_in_row[i]; e; e = e->next_in_row, in_rows++) {
            EXPECT_EQ(e->row, i);
            EXPECT_GT(e->col, last);
            last = e->col;
        }
        ASSERT_NE(m->diag[i], nullptr);
        EXPECT_EQ(m->diag[i]->row, i);
        EXPECT_EQ(m->diag[i]->col, i);
    }
    EXPECT_EQ(in_cols, m->element_count);
    EXPECT_EQ(in_rows, m->element_count);
    int32_t elements = m->element_count;
    for (size_t k = 0; k < entries.size(); k++)
        EXPECT_EQ(sparse_element(m.get(), entries[k].row, entries[k].col), handles[k]);
    EXPECT_EQ(m->element_count, elements);
    EXPECT_EQ(m->needs_ordering, 0);
}
