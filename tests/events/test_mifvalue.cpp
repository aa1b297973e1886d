// Code-model value readers, the controlled-source kinds, the poly term order and the code-model
// truncation error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/vtmem.h"
#include "events/poly/polydefs.h"
#include "input/inpacard.h"

namespace {

// Checks the readers that turn code-model text into values, the pairing of port types into
// controlled-source kinds, the order of polynomial terms, the step limit from truncation error and
// the convergence messages. Most tests walk a table of literal cases, while the truncation tests
// build a small circuit by hand and compare the step with a worked figure. The integer, boolean,
// real and complex readers report through an error pointer that is null on success. Tokens handed
// out by the classifier belong to the caller, which frees each with vtmem_free.
TEST(MifReaders, IntegerBooleanRealAndComplex)
{
    struct IntCase {
        const char *token;
        int32_t value;
        const char *error;
    };
    // The prefix picks the base: 0x1F is hex and 017 is octal, giving 15. Other numbers may carry
    // a fraction or a scale suffix and are rounded, halves away from zero, so 2.5 gives 3 and -2.5
    // gives -3. 1e99 does not fit in 32 bits and fails like a word, with 0 as the value.
    const IntCase ints[] = {
        {"0x1F", 31, nullptr}, {"017", 15, nullptr},  {"2.5", 3, nullptr},   {"-2.5", -3, nullptr},
        {"1k", 1000, nullptr}, {"42", 42, nullptr},   {"-7", -7, nullptr},   {"2.4", 2, nullptr},
        {"abc", 0, "Bad integer, octal, or hex value"}, {"1e99", 0, "Bad integer, octal, or hex value"},
    };
    for (const IntCase &c : ints) {
        // Starts non-null so that the good rows prove the reader stores null itself.
        const char *error = "stale";
        EXPECT_EQ(MIFget_integer(c.token, &error), c.value) << c.token;
        EXPECT_STREQ(error, c.error) << c.token;
    }

    struct BoolCase {
        const char *token;
        int32_t value;
        bool bad;
    };
    // A rejected word gives -1, which keeps it apart from a valid false; upper case is rejected
    // too.
    const BoolCase bools[] = {{"t", 1, false},     {"true", 1, false}, {"f", 0, false},
                              {"false", 0, false}, {"TRUE", -1, true}, {"yes", -1, true}};
    for (const BoolCase &c : bools) {
        const char *error = "stale";
        EXPECT_EQ(MIFget_boolean(c.token, &error), c.value) << c.token;
        EXPECT_STREQ(error, c.bad ? "Bad boolean value" : nullptr) << c.token;
    }

    const char *error = nullptr;
    EXPECT_DOUBLE_EQ(MIFget_real("2.2meg", &error), 2.2e6);
    EXPECT_EQ(error, nullptr);
    MIFget_real("x1", &error);
    EXPECT_STREQ(error, "Bad real value");

    struct ComplexCase {
        const char *text;  // from the "<" on
        double real, imag;
        bool bad;
    };
    const ComplexCase complexes[] = {
        {"< 1 2 >", 1, 2, false},
        {"<-1.5 1k>", -1.5, 1000, false},
        {"< 1 2", 1, 2, true},      // the parts read so far are kept
        {"< 1 x >", 1, 0, true},
        {"1 2 >", 0, 0, true},
    };
    for (const ComplexCase &c : complexes) {
        char *text = dup_string(c.text);
        char *cursor = text;
        int kind;
        // The complex reader takes a first token that is already classified and continues from the
        // cursor. The cursor moves on, so text keeps the start of the copy for freeing.
        char *first = MIFclassify_token(&cursor, &kind);
        ParmComplex value = {};
        MIFget_complex(&value, first, kind, &cursor, &error);
        EXPECT_DOUBLE_EQ(value.real, c.real) << c.text;
        EXPECT_DOUBLE_EQ(value.imag, c.imag) << c.text;
        EXPECT_STREQ(error, c.bad ? "Bad complex value" : nullptr) << c.text;
        vtmem_free(&first);
        vtmem_free(&text);
    }
}

TEST(MifReaders, TokensAndKinds)
{
    // Blanks, parentheses, the comma and the equals sign only separate tokens. The quoted string
    // loses its quotes, keeps its blank and has the same kind as a plain word, 6.
    char text[] = "a1 %vd[1 ~2](x,y)=\"q r\" null <>";
    char *cursor = text;
    std::vector<std::string> tokens;
    std::vector<int> kinds;
    int kind;
    while (char *token = MIFclassify_token(&cursor, &kind)) {
        tokens.push_back(token);
        kinds.push_back(kind);
        vtmem_free(&token);
    }
    // The call that returns null still sets the kind, so the end mark can be read after the loop.
    EXPECT_EQ(kind, MIF_TOK_END);
    const std::vector<std::string> expected = {"a1", "%", "vd", "[", "1", "~", "2", "]", "x", "y", "q r", "null", "<", ">"};
    EXPECT_EQ(tokens, expected);
    const std::vector<int> expectedKinds = {6, 4, 6, 0, 6, 5, 6, 1, 6, 6, 6, 7, 2, 3};
    EXPECT_EQ(kinds, expectedKinds);
}

TEST(MifSourceKind, EveryPairOfPortTypes)
{
    for (int in = -1; in <= 11; in++) {
        for (int out = -1; out <= 11; out++) {
            bool voltageIn = in == 0 || in == 1 || in == 5 || in == 6;
            bool currentIn = in == 2 || in == 3 || in == 4 || in == 7 || in == 8;
            bool currentOut = out == 2 || out == 3 || out == 5 || out == 6;
            bool voltageOut = out == 0 || out == 1 || out == 7 || out == 8;
            int expected = -1;
            // A current input counts 2 and a current output 1: in 4 with out 3 gives 3, in 0 with
            // out 7 gives 0. Type 4 is accepted only as an input, so out 4 gives -1 whatever the
            // input is.
            if ((voltageIn || currentIn) && (currentOut || voltageOut))
                expected = (currentIn ? 2 : 0) + (currentOut ? 1 : 0);
            EXPECT_EQ(MIFsource_kind(in, out), expected) << in << " " << out;
        }
    }
}

std::string term_order(int inputs, int terms)
{
    // All zeros stands for the constant term, and each call steps the same array in place, so the
    // text begins with the first term after the constant. One character per exponent is enough
    // only below 10.
    std::vector<int> e((size_t)inputs, 0);
    std::string out;
    for (int g = 1; g <= terms; g++) {
        poly_next_exponents(e.data(), inputs);
        for (int x : e)
            out += char('0' + x);
        out += ' ';
    }
    return out;
}

TEST(Poly, TermOrderFollowsThePolySource)
{
    EXPECT_EQ(term_order(1, 4), "1 2 3 4 ");
    // x, y, x^2, xy, y^2, x^3, x^2y, xy^2, y^3
    EXPECT_EQ(term_order(2, 9), "10 01 20 11 02 30 21 12 03 ");
    // x, y, z, x^2, xy, xz, y^2, yz, z^2, x^3, x^2y, x^2z, xy^2
    EXPECT_EQ(term_order(3, 13), "100 010 001 200 110 101 020 011 002 300 210 201 120 ");
    EXPECT_DOUBLE_EQ(poly_power(1.5, 3), 3.375);
    EXPECT_DOUBLE_EQ(poly_power(7.0, 0), 1.0);
    // A negative exponent gives 1.0 like zero does, not a reciprocal.
    EXPECT_DOUBLE_EQ(poly_power(7.0, -2), 1.0);
}

// A circuit with just what the truncation estimate reads.
struct TruncCircuit {
    SimCircuit ckt{};
    double states[CKT_MAX_STATES][2]{};
    // Takes the charges newest first and stores them at index 1 of each state row, which is why
    // the tests pass sizeof(double) as the offset. Rows beyond the list hold 0.
    TruncCircuit(int order, int method, std::vector<double> q)
    {
        for (int k = 0; k < CKT_MAX_STATES; k++) {
            // The circuit points into this object's own array, so a copied TruncCircuit would
            // still refer to the first one's states.
            ckt.states[k] = states[k];
            states[k][1] = k < (int)q.size() ? q[(size_t)k] : 0.0;
        }
        ckt.order = order;
        ckt.method = method;
        ckt.delta = 1e-9;
        for (double &h : ckt.oldDelta)
            h = 1e-9;
        ckt.chgtol = 1e-14;
        ckt.reltol = 1e-3;
        ckt.abstol = 1e-12;
        ckt.trtol = 7;
    }
};

TEST(MifTrunc, DividedDifferenceEstimate)
{
    TruncCircuit t(1, 1, {1e-12, 0, 0});
    double step = 1.0;
    MIFtrunc_inst(sizeof(double), &t.ckt, &step);
    EXPECT_NEAR(step, 2.800003e-11, 2.800003e-11 * 1e-6);
    // The second difference is (1e-12 / 1e-9) / 2e-9 = 5e5, halved to 2.5e5; the numerator is
    // trtol, 7, times the tolerance.
    EXPECT_DOUBLE_EQ(step, 7 * (1e-6 + 1e-12) / 2.5e5);

    // a larger proposal is never raised
    double small = 1e-12;
    MIFtrunc_inst(sizeof(double), &t.ckt, &small);
    EXPECT_EQ(small, 1e-12);

    // a quantity that does not change: the divisor is abstol and the step stays
    TruncCircuit flat(2, 2, {1e-12, 1e-12, 1e-12, 1e-12});
    double kept = 1e-9;
    MIFtrunc_inst(sizeof(double), &flat.ckt, &kept);
    EXPECT_EQ(kept, 1e-9);

    // order 2 trapezoidal takes the square root: q = t^3 sampled at steps of 1e-9
    TruncCircuit cubic(2, 1, {27e-27, 8e-27, 1e-27, 0});
    double second = 1.0;
    MIFtrunc_inst(sizeof(double), &cubic.ckt, &second);
    // d(0) = 6e-27 / (1e-9 * 2e-9 * 3e-9) = 1; the charge tolerance 1e-3 * chgtol / 1e-9 dominates
    double tol = 1e-8;
    // This is the square root of 8.4e-7, about 9.17e-4, which is below the proposed 1.0 and so
    // replaces it.
    EXPECT_NEAR(second, std::sqrt(7 * tol / (1.0 * 0.08333333333)), 1e-12);
}

}  // namespace

namespace {

TEST(MifReport, ConvergenceWarnings)
{
    struct Case {
        int kind;
        const char *text;
        const char *printed;
    };
    // A null text prints like an empty one, and kind 6 gives the internal error without naming the
    // node.
    const Case cases[] = {
        {0, "", "\nWARNING: Convergence problems at node (a1).  \n"},
        {2, "step", "\nWARNING: Convergence problems at branch current (a1).  step\n"},
        {5, nullptr, "\nWARNING: Convergence problems at instance (a1).  \n"},
        {6, "", "\nERROR: Internal error in ENHreport_conv_prob - impossible type\n"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        ENHreport_conv_prob(c.kind, "a1", c.text);
        // Pushes buffered stdio text out before the capture is read.
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.kind;
    }
}

}  // namespace
