// The matrix interface: element handles, gmin on the diagonal, the factor and solve calls in
// real and complex mode, the singular position and the circuit's solution vectors.
#include <gtest/gtest.h>

#include <complex>
#include <cstring>

#include "kernel/cktdefs.h"
#include "kernel/smpdefs.h"
#include "kernel/sparse/spdefs.h"

namespace {

struct SmpTest : ::testing::Test {
    SimCircuit *ckt = nullptr;
    void SetUp() override
    {
        ckt = static_cast<SimCircuit *>(vtmem_zero(1, sizeof(SimCircuit)));
        ASSERT_EQ(ckt_matrix_init(ckt), OK);
    }
    void TearDown() override
    {
        smp_destroy(ckt->matrix);
        ckt_free_vectors(ckt);
        vtmem_free(&ckt);
    }
    // A resistor of conductance g between equations a and b, as a device stamps it.
    void stamp(int a, int b, double g)
    {
        double *aa = smp_element(ckt->matrix, a, a), *bb = smp_element(ckt->matrix, b, b);
        double *ab = smp_element(ckt->matrix, a, b), *ba = smp_element(ckt->matrix, b, a);
        *aa += g;
        *bb += g;
        *ab -= g;
        *ba -= g;
    }
    // A grounded voltage source at node n with branch equation br.
    void source(int n, int br)
    {
        *smp_element(ckt->matrix, n, br) += 1.0;
        *smp_element(ckt->matrix, br, n) += 1.0;
    }
    // An odd ring of inverting stages: each node has g to ground and is driven by gain from the
    // node before it. With 1 mA into every node, every node sits at 1 mA / (g + gain).
    static constexpr int ringSize = 17;
    static constexpr double ringG = 16.2e-6, ringGm = 900e-6, ringInject = 1e-3;
    void load_ring(double gain) { load_ring(ckt->matrix, gain); }
    static void load_ring(SparseMatrix *m, double gain)
    {
        smp_clear(m);
        for (int k = 1; k <= ringSize; k++) {
            *smp_element(m, k, k) += ringG;
            *smp_element(m, k, k == 1 ? ringSize : k - 1) += gain;
        }
    }
};

}  // namespace

TEST_F(SmpTest, MatrixInitAndSolutionVectors)
{
    EXPECT_EQ(ckt->solverState, 0x4u);
    ASSERT_NE(ckt->matrix, nullptr);
    EXPECT_EQ(ckt->matrix->complex, 1);
    EXPECT_EQ(smp_size(ckt->matrix), 0);

    stamp(1, 2, 1.0);
    stamp(2, 0, 1.0);
    source(1, 7);
    EXPECT_EQ(smp_size(ckt->matrix), 7);
    ASSERT_EQ(ckt_alloc_vectors(ckt), OK);
    EXPECT_EQ(ckt->solverState, 0x211u);
    double *vectors[15] = {ckt->rhs,         ckt->rhsOld,      ckt->rhsSpare,    ckt->irhs,
                           ckt->irhsOld,     ckt->irhsSpare,   ckt->predicted,   ckt->savedSol[0],
                           ckt->savedSol[1], ckt->savedSol[2], ckt->savedSol[3], ckt->savedSol[4],
                           ckt->savedSol[5], ckt->savedSol[6], ckt->savedSol[7]};
    for (double *v : vectors) {
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(vtmem_size(v), 8 * sizeof(double));
        for (int i = 0; i <= 7; i++)
            EXPECT_EQ(v[i], 0.0);
    }

    // a larger matrix later gets vectors of its own size in place of the old ones
    stamp(9, 0, 1.0);
    ckt->solverState = 0;
    ASSERT_EQ(ckt_alloc_vectors(ckt), OK);
    EXPECT_EQ(vtmem_size(ckt->savedSol[7]), 10 * sizeof(double));
    EXPECT_EQ(ckt->solverState, 0x211u);
}

TEST_F(SmpTest, GroundHandlesAndSharedElements)
{
    double *trash = smp_element(ckt->matrix, 0, 3);
    EXPECT_EQ(smp_element(ckt->matrix, 3, 0), trash);
    EXPECT_EQ(smp_element(ckt->matrix, 0, 0), trash);

    // two 1 S resistors from node 1 to ground share (1,1); 2 A into node 1 gives 1 V
    stamp(1, 0, 1.0);
    stamp(1, 0, 1.0);
    ASSERT_EQ(ckt_alloc_vectors(ckt), OK);
    EXPECT_EQ(smp_preorder(ckt->matrix), OK);
    ASSERT_EQ(smp_reorder(ckt, ckt->matrix, 1e-13, 1e-3, 0.0), OK);
    ckt->rhs[1] = 2.0;
    smp_solve(ckt, ckt->matrix, ckt->rhs, ckt->rhsSpare);
    EXPECT_DOUBLE_EQ(ckt->rhs[1], 1.0);
    EXPECT_EQ(ckt->rhs[0], 0.0);
}

TEST_F(SmpTest, GminOnExistingDiagonalsOnly)
{
    struct Case {
        double gmin;
        double first, second;
    };
    const Case cases[] = {{0.0, 2.0, 3.0}, {-0.0, 2.0, 3.0}, {1e-12, 2.0 + 1e-12, 3.0 + 1e-12}};
    for (const Case &c : cases) {
        smp_clear(ckt->matrix);
        *smp_element(ckt->matrix, 1, 1) = 2.0;
        *smp_element(ckt->matrix, 2, 2) = 3.0;
        *smp_element(ckt->matrix, 1, 3) = 1.0;
        *smp_element(ckt->matrix, 3, 1) = 1.0;
        int elements = ckt->matrix->element_count;
        smp_add_gmin(ckt->matrix, c.gmin);
        EXPECT_EQ(*smp_element(ckt->matrix, 1, 1), c.first) << c.gmin;
        EXPECT_EQ(*smp_element(ckt->matrix, 2, 2), c.second) << c.gmin;
        EXPECT_EQ(*smp_element(ckt->matrix, 1, 3), 1.0);
        EXPECT_EQ(ckt->matrix->element_count, elements);  // (3,3) was not created
    }
}

TEST_F(SmpTest, RealFactorisationsAddGminComplexOnesDoNot)
{
    *smp_element(ckt->matrix, 1, 1) = 1.0;
    *smp_element(ckt->matrix, 2, 2) = 3.0;
    ASSERT_EQ(ckt_alloc_vectors(ckt), OK);
    struct Case {
        const char *what;
        ErrorCode (*factor)(SimCircuit *, SparseMatrix *, double gmin);
        double gmin;
        bool complex;
    };
    const Case cases[] = {
        {"reorder", [](SimCircuit *c, SparseMatrix *m, double g) { return smp_reorder(c, m, 1e-13, 1e-3, g); },
         1.0, false},
        {"factor", [](SimCircuit *c, SparseMatrix *m, double g) { return smp_factor(c, m, 1e-13, g); },
         0.5, false},
        {"reorder complex",
         [](SimCircuit *c, SparseMatrix *m, double) {
             int swaps = 0;
             ErrorCode e = smp_reorder_complex(c, m, 1e-13, 1e-3, &swaps);
             EXPECT_EQ(swaps, 1);
             return e;
         },
         0.0, true},
        {"factor complex", [](SimCircuit *c, SparseMatrix *m, double) { return smp_factor_complex(c, m); },
         0.0, true},
    };
    for (const Case &c : cases) {
        smp_clear(ckt->matrix);
        *smp_element(ckt->matrix, 1, 1) = 1.0;
        *smp_element(ckt->matrix, 2, 2) = 3.0;
        ASSERT_EQ(c.factor(ckt, ckt->matrix, c.gmin), OK) << c.what;
        EXPECT_EQ(ckt->matrix->complex, c.complex ? 1 : 0) << c.what;
        ckt->rhs[1] = 6.0;
        ckt->rhs[2] = 6.0;
        ckt->irhs[1] = c.complex ? 3.0 : 0.0;
        ckt->irhs[2] = 0.0;
        if (c.complex)
            smp_solve_complex(ckt, ckt->matrix, ckt->rhs, ckt->irhs, ckt->rhsSpare, ckt->irhsSpare);
        else
            smp_solve(ckt, ckt->matrix, ckt->rhs, ckt->rhsSpare);
        EXPECT_DOUBLE_EQ(ckt->rhs[1], 6.0 / (1.0 + c.gmin)) << c.what;
        EXPECT_DOUBLE_EQ(ckt->rhs[2], 6.0 / (3.0 + c.gmin)) << c.what;
        if (c.complex) {
            EXPECT_DOUBLE_EQ(ckt->irhs[1], 3.0) << c.what;
        }
    }
}

// Ordered while the gains are 0, the ring's diagonal pivots later close the cycle with a factor
// gm/g per step, 55^16 in all, and the solution would be rounding noise.
TEST_F(SmpTest, RingWhosePivotsGrowIsReorderedToTheRightAnswer)
{
    const double v = ringInject / (ringG + ringGm);
    auto solve_and_check = [&](bool complex, const char *what) {
        for (int k = 1; k <= ringSize; k++) {
            ckt->rhs[k] = ringInject;
            ckt->irhs[k] = 0.0;
        }
        if (complex)
            smp_solve_complex(ckt, ckt->matrix, ckt->rhs, ckt->irhs, ckt->rhsSpare, ckt->irhsSpare);
        else
            smp_solve(ckt, ckt->matrix, ckt->rhs, ckt->rhsSpare);
        for (int k = 1; k <= ringSize; k++) {
            EXPECT_NEAR(ckt->rhs[k], v, 1e-12 * v) << what << " node " << k;
            if (complex) {
                EXPECT_NEAR(ckt->irhs[k], 0.0, 1e-12 * v) << what << " node " << k;
            }
        }
    };
    for (bool complex : {false, true}) {
        if (complex) {
            // a fresh matrix, whose threshold the real case did not raise
            TearDown();
            SetUp();
        }
        load_ring(0.0);
        ASSERT_EQ(ckt_alloc_vectors(ckt), OK);
        int swaps = 0;
        auto reorder = [&] {
            return complex ? smp_reorder_complex(ckt, ckt->matrix, 1e-13, 1e-3, &swaps)
                           : smp_reorder(ckt, ckt->matrix, 1e-13, 1e-3, 0.0);
        };
        auto factor = [&] {
            return complex ? smp_factor_complex(ckt, ckt->matrix) : smp_factor(ckt, ckt->matrix, 1e-13, 0.0);
        };
        const char *what = complex ? "complex" : "real";
        ASSERT_EQ(reorder(), OK) << what;
        // the old order refactors without a zero pivot, but its pivots grew: reload and reorder
        load_ring(ringGm);
        EXPECT_EQ(factor(), E_SINGULAR) << what;
        load_ring(ringGm);
        ASSERT_EQ(reorder(), OK) << what;
        solve_and_check(complex, what);
        // the order chosen stays good for later refactorisations
        load_ring(ringGm);
        ASSERT_EQ(factor(), OK) << what;
        solve_and_check(complex, what);
    }
}

// The same ring reordered straight from the stale order: the old order passes its column tests,
// so only the growth shows it up, and the ordering is done again within the one call.
TEST_F(SmpTest, ReorderFromAStaleOrderCatchesPivotGrowth)
{
    const double v = ringInject / (ringG + ringGm);
    load_ring(0.0);
    ASSERT_EQ(ckt_alloc_vectors(ckt), OK);
    ASSERT_EQ(smp_reorder(ckt, ckt->matrix, 1e-13, 1e-3, 0.0), OK);
    load_ring(ringGm);
    ASSERT_EQ(smp_reorder(ckt, ckt->matrix, 1e-13, 1e-3, 0.0), OK);
    // the values saved for ordering again go with the ordering, the column scales stay
    EXPECT_EQ(ckt->matrix->guard_saved, nullptr);
    EXPECT_EQ(ckt->matrix->guard_count, 0);
    EXPECT_NE(ckt->matrix->guard_scale, nullptr);
    for (int k = 1; k <= ringSize; k++) ckt->rhs[k] = ringInject;
    smp_solve(ckt, ckt->matrix, ckt->rhs, ckt->rhsSpare);
    for (int k = 1; k <= ringSize; k++) EXPECT_NEAR(ckt->rhs[k], v, 1e-12 * v) << "node " << k;
}

// Once the guard has ordered the ring again, the packed refactorisation and solve still leave the
// values of the element-list path, to the bit.
TEST_F(SmpTest, RefactorAfterTheGuardsReorderingMatchesTheElementLists)
{
    for (bool complex : {false, true}) {
        const char *what = complex ? "complex" : "real";
        SparseMatrix *packed = nullptr, *lists = nullptr;
        ASSERT_EQ(smp_create(&packed), OK);
        ASSERT_EQ(smp_create(&lists), OK);
        int swaps = 0;
        auto reorder = [&](SparseMatrix *m) {
            return complex ? smp_reorder_complex(ckt, m, 1e-13, 1e-3, &swaps)
                           : smp_reorder(ckt, m, 1e-13, 1e-3, 0.0);
        };
        for (SparseMatrix *m : {packed, lists}) {
            load_ring(m, 0.0);
            ASSERT_EQ(reorder(m), OK) << what;
            load_ring(m, ringGm);
            EXPECT_EQ(complex ? smp_factor_complex(ckt, m) : smp_factor(ckt, m, 1e-13, 0.0),
                      E_SINGULAR) << what << ": the pivots grew";
            load_ring(m, ringGm);
            ASSERT_EQ(reorder(m), OK) << what;
            EXPECT_EQ(m->guard_threshold, 0.5) << what << ": the guard ordered again";
        }
        ASSERT_TRUE(packed->packed_ready) << what;
        for (double gain : {ringGm, 0.7 * ringGm, 1.3 * ringGm}) {
            load_ring(packed, gain);
            load_ring(lists, gain);
            ASSERT_EQ(complex ? smp_factor_complex(ckt, packed) : smp_factor(ckt, packed, 1e-13, 0.0),
                      OK) << what;
            complex ? sparse_set_complex(lists) : sparse_set_real(lists);
            ASSERT_EQ(sparse_factor_linked(lists), OK) << what;
            for (int col = 1; col <= ringSize; col++) {
                MatrixElement *x = packed->first_in_col[col], *y = lists->first_in_col[col];
                for (; x && y; x = x->next_in_col, y = y->next_in_col)
                    EXPECT_EQ(std::memcmp(&x->real, &y->real, 2 * sizeof(double)), 0)
                        << what << " column " << col;
                EXPECT_TRUE(!x && !y) << what << " column " << col;
            }
            double re1[ringSize + 1], im1[ringSize + 1], re2[ringSize + 1], im2[ringSize + 1];
            for (int k = 0; k <= ringSize; k++) {
                re1[k] = re2[k] = k == 0 ? 0.0 : ringInject * k;
                im1[k] = im2[k] = complex ? 1e-4 : 0.0;
            }
            if (complex)
                smp_solve_complex(ckt, packed, re1, im1, nullptr, nullptr);
            else
                smp_solve(ckt, packed, re1, nullptr);
            sparse_solve_linked(lists, re2, re2, im2, im2);
            EXPECT_EQ(std::memcmp(re1, re2, sizeof re1), 0) << what;
            EXPECT_EQ(std::memcmp(im1, im2, sizeof im1), 0) << what;
        }
        smp_destroy(packed);
        smp_destroy(lists);
    }
}

TEST_F(SmpTest, ComplexAndTransposedSolves)
{
    // node 1 at 1 V through branch 3, (1 + j) S from 1 to 2, 2 S from 2 to ground, and an
    // unsymmetric 0.5 S transconductance from node 1 into node 2
    using cplx = std::complex<double>;
    auto load = [this]() {
        double *e;
        e = smp_element(ckt->matrix, 1, 1), e[0] += 1, e[1] += 1;
        e = smp_element(ckt->matrix, 2, 2), e[0] += 3, e[1] += 1;
        e = smp_element(ckt->matrix, 1, 2), e[0] -= 1, e[1] -= 1;
        e = smp_element(ckt->matrix, 2, 1), e[0] -= 0.5, e[1] -= 1;
        source(1, 3);
    };
    load();
    ASSERT_EQ(ckt_alloc_vectors(ckt), OK);
    ASSERT_EQ(smp_preorder(ckt->matrix), OK);
    int swaps = 0;
    ASSERT_EQ(smp_reorder_complex(ckt, ckt->matrix, 1e-13, 1e-3, &swaps), OK);
    ckt->rhs[3] = 1.0;
    smp_solve_complex(ckt, ckt->matrix, ckt->rhs, ckt->irhs, ckt->rhsSpare, ckt->irhsSpare);
    // node 2: (3 + j) V2 = (0.5 + j) V1
    cplx v2 = cplx(0.5, 1) / cplx(3, 1);
    EXPECT_NEAR(ckt->rhs[1], 1.0, 1e-15);
    EXPECT_NEAR(ckt->rhs[2], v2.real(), 1e-15);
    EXPECT_NEAR(ckt->irhs[2], v2.imag(), 1e-15);

    // refactored with the same values, then the transposed system A^T y = e2, checked
    // through the product with the plain (not conjugated) transpose
    smp_clear_complex(ckt->matrix);
    load();
    ASSERT_EQ(smp_factor_complex(ckt, ckt->matrix), OK);
    double re[4] = {0, 0, 1, 0}, im[4] = {0, 0, 0, 0};
    smp_solve_transposed(ckt->matrix, re, im, nullptr, nullptr);
    cplx y[4] = {0, {re[1], im[1]}, {re[2], im[2]}, {re[3], im[3]}};
    const cplx a[4][4] = {{0, 0, 0, 0},
                          {0, {1, 1}, {-1, -1}, 1},
                          {0, {-0.5, -1}, {3, 1}, 0},
                          {0, 1, 0, 0}};
    for (int col = 1; col <= 3; col++) {
        cplx sum = 0;
        for (int row = 1; row <= 3; row++)
            sum += a[row][col] * y[row];
        EXPECT_NEAR(std::abs(sum - cplx(col == 2 ? 1 : 0, 0)), 0.0, 1e-14) << col;
    }
}

TEST_F(SmpTest, SingularPositionColumnFirst)
{
    // unknown 2 appears in no equation; equation 9 is left over
    *smp_element(ckt->matrix, 2, 5) = 1.0;
    *smp_element(ckt->matrix, 5, 9) = 1.0;
    *smp_element(ckt->matrix, 9, 9) = 1.0;
    ASSERT_EQ(smp_preorder(ckt->matrix), OK);
    EXPECT_EQ(smp_reorder(ckt, ckt->matrix, 1e-13, 1e-3, 0.0), E_SINGULAR);
    int column = 0, row = 0;
    smp_singular_at(ckt->matrix, &column, &row);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 9);
    smp_clear(ckt->matrix);
    smp_singular_at(ckt->matrix, &column, &row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
}

TEST(Smp, DestroyNullIsHarmless)
{
    smp_destroy(nullptr);
    SparseMatrix *m = nullptr;
    ASSERT_EQ(smp_create(&m), OK);
    ASSERT_NE(m, nullptr);
    smp_destroy(m);
}
