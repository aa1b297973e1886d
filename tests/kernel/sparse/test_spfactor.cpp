// Ordering and factorisation: pivot stages and scan order, thresholds, partial reordering,
// singular matrices and the Markowitz product rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/sparsegen.h"
#include "tests/kernel/sparse/sphelp.h"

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

// ---- the order, fill and factors of circuit-like matrices, to the bit ----
// Each case's pivot order, fill-in positions and factor values are folded into fingerprints
// recorded from the element-list ordering, so that any change to how the ordering keeps its
// active submatrix must reproduce them exactly.
namespace {

// Fixed values on every build: a 64-bit linear congruential generator, no library distribution.
struct Values {
    uint64_t state;
    double next()  // in [0.5, 1.5)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return 0.5 + static_cast<double>(state >> 11) * 0x1p-53;
    }
};

std::vector<Entry> from_stamps(const sparsegen::Circuit &c)
{
    std::vector<Entry> entries;
    for (const sparsegen::Stamp &s : c.stamps)
        entries.push_back({s.row, s.col, s.value, 0.0});
    return entries;
}

// The generated circuit's values spread out (and given imaginary parts), keeping its signs.
std::vector<Entry> spread(std::vector<Entry> entries, uint64_t seed, bool complex)
{
    Values v{seed};
    for (Entry &e : entries) {
        e.real *= v.next();
        if (complex)
            e.imag = 0.3 * e.real * v.next();
    }
    return entries;
}

// 2 x 2 blocks of equal products, chained so that eliminating them fills: ties everywhere, and
// every first diagonal of a block too small for the quick search.
std::vector<Entry> tied_blocks(int blocks)
{
    std::vector<Entry> e;
    for (int b = 0; b < blocks; b++) {
        int k = 2 * b + 1;
        e.insert(e.end(), {{k, k, b % 3 == 0 ? 1e-6 : 2.0, 0}, {k, k + 1, 1, 0}, {k + 1, k, 1, 0},
                           {k + 1, k + 1, 2.0 + (b % 4), 0}});
        if (b + 1 < blocks)
            e.insert(e.end(), {{k + 1, k + 3, 0.5, 0}, {k + 3, k + 1, 0.5, 0}});
    }
    return e;
}

// Rows with three random columns and diagonals present only now and then: the diagonal searches
// often find nothing (or only diagonals too small) and the entire matrix is searched. With `matched`, each row also has an
// element in a column of its own, so that the matrix is not structurally singular.
std::vector<Entry> scattered(int size, uint64_t seed, bool matched)
{
    Values v{seed};
    std::vector<Entry> e;
    for (int row = 1; row <= size; row++) {
        if (row % 3 == 0)
            e.push_back({row, row, v.next() * (row % 2 ? 1e-5 : 1.0), 0});
        if (matched)
            e.push_back({row, 1 + (row * 37) % size, v.next(), 0});
        for (int k = 0; k < 3; k++)
            e.push_back({row, 1 + static_cast<int>((v.next() - 0.5) * size), v.next() - 1.0, 0});
    }
    return e;
}

struct Fingerprint {
    ErrorCode status;
    int32_t fillins;
    uint64_t order;     // the pivot order and the last pivot's record
    uint64_t fill;      // every element's position, column by column
    uint64_t factors;   // every element's value, bit for bit, in the same order
};

void fold(uint64_t *hash, uint64_t word)
{
    for (int k = 0; k < 8; k++, word >>= 8)
        *hash = (*hash ^ (word & 0xff)) * 1099511628211ULL;
}

uint64_t bits(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

Fingerprint fingerprint(SparseMatrix *m, ErrorCode status)
{
    Fingerprint f{status, m->fillin_count, 14695981039346656037ULL, 14695981039346656037ULL,
                  14695981039346656037ULL};
    int32_t row = 0, col = 0;
    sparse_singular_at(m, &row, &col);
    for (int64_t word : {int64_t(m->interchanges_odd), int64_t(m->pivot_method), int64_t(m->pivot_orig_row),
                         int64_t(m->pivot_orig_col), int64_t(row), int64_t(col)})
        fold(&f.order, word);
    for (int i = 1; i <= m->size; i++) {
        fold(&f.order, m->int_to_ext_row[i]);
        fold(&f.order, m->int_to_ext_col[i]);
        for (MatrixElement *e = m->first_in_col[i]; e; e = e->next_in_col) {
            fold(&f.fill, (uint64_t(e->row) << 32) | uint32_t(e->col));
            fold(&f.factors, bits(e->real));
            fold(&f.factors, bits(e->imag));
        }
        fold(&f.fill, m->diag[i] ? uint64_t(m->diag[i]->row) : 0);
    }
    return f;
}

// The packed form the ordering laid out is the one packing its lists gives.
void expect_packed_as_lists(SparseMatrix *m, const std::string &what)
{
    ASSERT_TRUE(m->packed_ready) << what;
    int32_t n = m->size, count = m->packed_count, values = m->packed_values;
    auto copy = [](const auto *from, int32_t entries) {
        return std::vector<std::remove_const_t<std::remove_pointer_t<decltype(from)>>>(from, from + entries);
    };
    auto col_start = copy(m->packed_col_start, n + 2), diag = copy(m->packed_diag, n + 1);
    auto row = copy(m->packed_row, count), upper_start = copy(m->packed_upper_start, n + 2);
    auto element = copy(m->packed_element, count);
    auto value = copy(m->packed_value, m->complex ? 2 * count : count);
    int32_t uppers = m->packed_upper_start[n + 1];
    auto upper_pos = copy(m->packed_upper_pos, uppers), upper_col = copy(m->packed_upper_col, uppers);
    sparse_pack(m);
    ASSERT_TRUE(m->packed_ready) << what;
    EXPECT_EQ(m->packed_count, count) << what;
    EXPECT_EQ(m->packed_values, values) << what;
    EXPECT_EQ(copy(m->packed_col_start + 1, n + 1), std::vector<int32_t>(col_start.begin() + 1, col_start.end())) << what;
    EXPECT_EQ(copy(m->packed_diag + 1, n), std::vector<int32_t>(diag.begin() + 1, diag.end())) << what;
    EXPECT_EQ(copy(m->packed_row, count), row) << what;
    EXPECT_EQ(copy(m->packed_element, count), element) << what;
    EXPECT_EQ(copy(m->packed_upper_start + 1, n + 1), std::vector<int32_t>(upper_start.begin() + 1, upper_start.end())) << what;
    EXPECT_EQ(copy(m->packed_upper_pos, uppers), upper_pos) << what;
    EXPECT_EQ(copy(m->packed_upper_col, uppers), upper_col) << what;
    EXPECT_EQ(std::memcmp(m->packed_value, value.data(), value.size() * sizeof(double)), 0) << what;
}

}  // namespace

TEST(SparseFactor, OrderFillAndFactorsAreTheRecordedOnes)
{
    struct Case {
        const char *name;
        std::vector<Entry> entries;
        bool complex;
        bool preorder;
        double abs;
        Fingerprint expected;
        // a second load (values only) that makes an old pivot fail: the ordering restarts there
        std::vector<Entry> second;
        Fingerprint expected_second;
    };
    using namespace sparsegen;
    std::vector<Entry> mna = spread(from_stamps(mna_grid(30)), 3, false);
    std::vector<Entry> mna_weak = mna;
    for (Entry &e : mna_weak)
        if (e.row == e.col && e.row % 97 == 0)
            e.real *= 1e-9;
    const Case cases[] = {
        {"equal grid 30x30", from_stamps(grid(30)), false, false, 1e-13,
         {0, 16340, 0xa7f8759e8143c3a6ULL, 0xd1fa2b5e4a935324ULL, 0x83bd3696ba6d81c6ULL}, {}, {}},
        {"grid 24x24", spread(from_stamps(grid(24)), 1, false), false, false, 1e-13,
         {0, 8816, 0x10bc9e467a0e5d16ULL, 0x63d12d60f3e6a133ULL, 0x9a2cb64ebdca593eULL}, {}, {}},
        {"mna grid 30x30, then weak pivots", mna, false, true, 1e-13,
         {0, 15346, 0x6bcd1755c194a0e6ULL, 0x6a746baff91cd749ULL, 0x082641f1af3ac480ULL}, mna_weak,
         {0, 15374, 0xd0badb1cbed5aa76ULL, 0xced3b85ca26c6257ULL, 0x7df3e5f800a43c53ULL}},
        {"complex mna grid 20x20", spread(from_stamps(mna_grid(20)), 5, true), true, true, 1e-13,
         {0, 4987, 0xa2e095fe7e2fd3b6ULL, 0xc1a2bca2b24e0ec3ULL, 0x1049425cc66e77a3ULL}, {}, {}},
        {"rc ladder 3000", from_stamps(rc_ladder(3000)), false, true, 1e-13,
         {0, 0, 0x34e61a28f7a88b17ULL, 0xcb017aabc830fc44ULL, 0xac142b6091e6f10cULL}, {}, {}},
        {"mos chain 300", from_stamps(mos_chain(300)), false, true, 1e-13,
         {0, 0, 0xd47b1e61eb0ff436ULL, 0x6e83145b3a4a3077ULL, 0x722aef9a573bd72aULL}, {}, {}},
        {"tied blocks", tied_blocks(60), false, false, 0.0,
         {0, 110, 0xc4540a8b41d8d2f6ULL, 0x0bec52d635f1c4ddULL, 0xe8f67db6dceb43e7ULL}, {}, {}},
        {"scattered 400, singular", scattered(400, 11, false), false, false, 0.0,
         {102, 12049, 0x2f8eeeb57d70ecefULL, 0x51b7f2fa3443b914ULL, 0xc8c57344ad951db0ULL}, {}, {}},
        {"scattered 400", scattered(400, 14, true), false, false, 0.0,
         {0, 53578, 0x2894880765eb7cbaULL, 0x9e3d2b9f9782b5caULL, 0x20d325b892ae9c7cULL}, {}, {}},
        {"scattered complex 300", spread(scattered(300, 12, true), 13, true), true, false, 0.0,
         {0, 32368, 0x4f3e2aaa068f2a63ULL, 0x7f579b2c2fc69c65ULL, 0x5160950b01e40fe6ULL}, {}, {}},
    };
    auto expect = [](const Fingerprint &got, const Fingerprint &want, const std::string &what) {
        EXPECT_EQ(got.status, want.status) << what;
        EXPECT_EQ(got.fillins, want.fillins) << what;
        EXPECT_EQ(got.order, want.order) << what << ": pivot order";
        EXPECT_EQ(got.fill, want.fill) << what << ": fill";
        EXPECT_EQ(got.factors, want.factors) << what << ": factors";
    };
    // by the matrix's density, then each ordering forced: both give the recorded results
    for (int engine : {0, 1, 2})
        for (const Case &c : cases) {
            MatrixPtr m = new_matrix(c.complex);
            m->ordering_engine = engine;
            load(m.get(), c.entries);
            if (c.preorder)
                sparse_mna_preorder(m.get());
            const std::string name = std::string(c.name) + ", ordering " + std::to_string(engine);
            expect(fingerprint(m.get(), order(m.get(), 0.001, c.abs)), c.expected, name);
            if (c.expected.status == OK)
                expect_packed_as_lists(m.get(), name);
            if (c.second.empty())
                continue;
            sparse_clear(m.get());
            load(m.get(), c.second);
            const std::string second = name + ", second";
            expect(fingerprint(m.get(), order(m.get(), 0.001, c.abs)), c.expected_second, second);
            expect_packed_as_lists(m.get(), second);
        }
}

// Circuits numbered in no useful order, as netlists come: the two orderings still agree to the
// bit, the ladders' (three elements per column) and the meshes' alike.
TEST(SparseFactor, BothOrderingsAgreeOnRenumberedCircuits)
{
    using namespace sparsegen;
    auto renumbered = [](std::vector<Entry> entries, int size, uint64_t seed) {
        std::vector<int> to(size + 1);
        for (int i = 0; i <= size; i++)
            to[i] = i;
        Values v{seed};
        for (int i = size; i > 1; i--)
            std::swap(to[i], to[1 + int(v.next() * 1e9) % i]);
        for (Entry &e : entries) {
            e.row = to[e.row];
            e.col = to[e.col];
        }
        return entries;
    };
    struct Case {
        const char *name;
        std::vector<Entry> entries;
        bool complex;
    };
    const Circuit ladder = rc_ladder(4000), chain = mos_chain(400), mesh = mna_grid(18);
    const Case cases[] = {
        {"rc ladder 4000", renumbered(from_stamps(ladder), ladder.size, 21), false},
        {"mos chain 400", renumbered(from_stamps(chain), chain.size, 22), false},
        {"mna grid 18x18", renumbered(from_stamps(mesh), mesh.size, 23), false},
        {"complex rc ladder 4000", renumbered(spread(from_stamps(ladder), 24, true), ladder.size, 25), true},
    };
    for (const Case &c : cases) {
        Fingerprint got[2];
        for (int engine : {1, 2}) {
            MatrixPtr m = new_matrix(c.complex);
            m->ordering_engine = engine;
            load(m.get(), c.entries);
            sparse_mna_preorder(m.get());
            got[engine - 1] = fingerprint(m.get(), order(m.get(), 0.001, 1e-13));
        }
        EXPECT_EQ(got[0].status, OK) << c.name;
        EXPECT_EQ(got[0].fillins, got[1].fillins) << c.name;
        EXPECT_EQ(got[0].order, got[1].order) << c.name << ": pivot order";
        EXPECT_EQ(got[0].fill, got[1].fill) << c.name << ": fill";
        EXPECT_EQ(got[0].factors, got[1].factors) << c.name << ": factors";
    }
}
