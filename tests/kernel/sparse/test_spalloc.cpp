// Matrix creation, growth of capacity, status queries and the package panic.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/kernel/sparse/sphelp.h"

// The panic line of a module, with any line number (checked without regular expressions, which
// differ between the native and the Windows builds of the test library).
static ::testing::Matcher<const std::string &> panic_line(const char *module)
{
    std::string head = std::string("sparse: panic in file `") + module + "' at line ";
    // Captures head by copy because the matcher is used after this function has returned.
    return ::testing::Truly([head](const std::string &text) {
        size_t at = text.find(head);
        if (at == std::string::npos)
            return false;
        size_t digits = at + head.size(), end = digits;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            end++;
        // Needs at least one digit, then a full stop and newline: "12.\n" after the head passes,
        // ".\n" alone does not.
        return end > digits && text.compare(end, 2, ".\n") == 0;
    });
}

TEST(SparseAlloc, CreationStatus)
{
    // Starts at a value other than OK, so the later check proves that creation wrote the status.
    ErrorCode status = -1;
    // A negative size yields no matrix, and the reason arrives through the status argument.
    EXPECT_EQ(sparse_create(-1, 0, &status), nullptr);
    EXPECT_EQ(status, 101);

    SparseMatrix *m = sparse_create(0, 1, &status);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(status, OK);
    EXPECT_EQ(m->identity, 0x772773u);
    // Size 0 still reserves room for six equations, while both reported sizes stay 0.
    EXPECT_EQ(m->allocated_size, 6);
    EXPECT_EQ(m->complex, 1);
    EXPECT_EQ(m->needs_ordering, 1);
    EXPECT_EQ(m->rel_threshold, 0.001);
    EXPECT_EQ(m->abs_threshold, 0.0);
    EXPECT_EQ(sparse_size(m, 0), 0);
    EXPECT_EQ(sparse_size(m, 1), 0);
    // External 0 is ground and maps to internal 0 from the start; numbers not yet used hold -1.
    EXPECT_EQ(m->ext_to_int_row[0], 0);
    EXPECT_EQ(m->ext_to_int_col[3], -1);
    sparse_destroy(m);

    m = sparse_create(10, 0, &status);
    ASSERT_NE(m, nullptr);
    // Above the minimum, the requested size serves as both the capacity and the initial size.
    EXPECT_EQ(m->allocated_size, 10);
    EXPECT_EQ(sparse_size(m, 0), 10);
    sparse_destroy(m);
}

TEST(SparseAlloc, CapacityGrowsByHalf)
{
    MatrixPtr m = new_matrix();
    for (int i = 1; i <= 6; i++)
        sparse_element(m.get(), i, i);
    // Six equations fill the initial capacity exactly, so no growth has happened yet.
    EXPECT_EQ(m->allocated_size, 6);
    sparse_element(m.get(), 7, 7);
    // The seventh equation forces growth by half: 6 * 1.5 = 9.
    EXPECT_EQ(m->allocated_size, 9);
    EXPECT_EQ(m->allocated_ext_size, 9);
    EXPECT_EQ(sparse_size(m.get(), 0), 7);

    // external numbers alone grow the translation arrays to the number asked for
    sparse_element(m.get(), 40, 1);
    // Growth by half from 9 would reach only 13, so the requested number 40 wins.
    EXPECT_EQ(m->allocated_ext_size, 40);
    EXPECT_EQ(sparse_size(m.get(), 1), 40);
    // Row 40 becomes the eighth internal equation; column 1 was already numbered. The external
    // size is the highest number seen, the internal size counts the numbers used.
    EXPECT_EQ(sparse_size(m.get(), 0), 8);
}

TEST(SparseAlloc, ManyElementsComeFromBlocks)
{
    // far more elements than the first block holds; the sanitizer build checks the frees
    MatrixPtr m = new_matrix();
    // A band three wide on each side of the diagonal. When j equals i, both calls ask for the same
    // element, which must be counted once.
    for (int i = 1; i <= 200; i++)
        for (int j = i; j <= i + 3 && j <= 200; j++) {
            sparse_element(m.get(), i, j);
            sparse_element(m.get(), j, i);
        }
    // There are 200 diagonal elements. Rows 1 to 197 have three right-hand neighbours, row 198 two
    // and row 199 one, making 594 mirrored pairs and 1388 elements in all.
    EXPECT_EQ(m->element_count, 200 + 2 * (197 * 3 + 3));
}

TEST(SparseAlloc, ErrorAndSingularQueries)
{
    // A null matrix is answered with an error code instead of a panic.
    EXPECT_EQ(sparse_error(nullptr), 8);
    MatrixPtr m = new_matrix();
    // Starting at -1 shows that the query writes zeros when nothing was singular.
    int32_t row = -1, col = -1;
    sparse_singular_at(m.get(), &row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(sparse_error(m.get()), OK);
}

TEST(SparseAllocDeathTest, PanicMessageAndModule)
{
    // Vectors are indexed by external number, so a 2 x 2 system uses entries 1 and 2.
    double x[4] = {};
    struct Case {
        const char *what;
        const char *module;
        // A plain function pointer, so the lambdas cannot capture and take the matrix and vector
        // as arguments.
        void (*call)(SparseMatrix *, double *);
    };
    const Case cases[] = {
        {"size of a non-matrix", SP_ALLOC,
         [](SparseMatrix *, double *) {
             SparseMatrix f{};  // identity does not hold
             sparse_size(&f, 1);
         }},
        {"lookup in null", SP_BUILD, [](SparseMatrix *, double *) { sparse_element(nullptr, 1, 1); }},
        {"negative row", SP_BUILD,
         [](SparseMatrix *m, double *) { sparse_element(m, -1, 1); }},
        {"order a non-matrix", SP_FACTOR,
         [](SparseMatrix *, double *) {
             SparseMatrix f{};
             sparse_order_and_factor(nullptr, &f, nullptr, 0.001, 0.0, 1);
         }},
        {"solve unfactored", SP_SOLVE,
         [](SparseMatrix *m, double *v) { sparse_solve(m, v, v, nullptr, nullptr); }},
        {"refactor a factored matrix", SP_FACTOR,
         [](SparseMatrix *m, double *) {
             // The first call factors the matrix; repeating it without a clear in between is the
             // misuse under test.
             sparse_factor(nullptr, m);
             sparse_factor(nullptr, m);
         }},
        {"preorder a factored matrix", SP_UTILS,
         [](SparseMatrix *m, double *) {
             // A panic in this preparatory call would name the factor module and fail the match,
             // so the case proves that the preorder itself panics.
             sparse_factor(nullptr, m);
             sparse_mna_preorder(m);
         }},
        {"multiply a factored matrix", SP_UTILS,
         [](SparseMatrix *m, double *v) {
             sparse_factor(nullptr, m);
             sparse_multiply(m, v, v, nullptr, nullptr);
         }},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh diagonal matrix with 2 and 3. The death test runs the call in a
        // child process, so this copy is never factored.
        MatrixPtr m = new_matrix();
        *sparse_element(m.get(), 1, 1) = 2.0;
        *sparse_element(m.get(), 2, 2) = 3.0;
        EXPECT_DEATH(c.call(m.get(), x), panic_line(c.module)) << c.what;
    }
}

TEST(SparseAllocDeathTest, FatalStatusMustBeCleared)
{
    // a singular result is fatal until the caller clears the matrix
    MatrixPtr m = new_matrix();
    // Both elements lie in column 1, so column 2 is empty and no ordering can find a second pivot.
    sparse_element(m.get(), 1, 1);
    sparse_element(m.get(), 2, 1);
    ASSERT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), E_SINGULAR);
    // The error left by the first attempt turns the same call into a panic instead of a second
    // E_SINGULAR.
    EXPECT_DEATH(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1),
                 panic_line(SP_FACTOR));
    // Clearing resets the error as well as the values. The new element at (2, 2) then fills the
    // empty column, so the same matrix can be ordered again.
    sparse_clear(m.get());
    *sparse_element(m.get(), 2, 2) = 1.0;
    *sparse_element(m.get(), 1, 1) = 1.0;
    EXPECT_EQ(sparse_order_and_factor(nullptr, m.get(), nullptr, 0.001, 0.0, 1), OK);
}
