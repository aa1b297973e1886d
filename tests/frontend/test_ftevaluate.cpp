// Expression evaluator: expression -> value tables (precedence, unary minus, complex results,
// comparisons), operands of different lengths, indexing and ranges, functions reading plot
// scales, result names, wildcards, and the evaluation errors with their messages.
#include "output/ftparse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "ftexprtest.h"
#include "output/vecdefs.h"

namespace {

// tran1 (current): time 0..4u in steps of 1u, v(1) = 1..5, v(2) = (k, -k).
// tran2: time 0, 2u, 4u and v(1) = 0, 20, 40.
class EvalTest : public ExprTest {
protected:
    void SetUp() override
    {
        ExprTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so this one has
        // to stop by itself.
        if (HasFatalFailure())
            return;
        g_degree_units = 0;
        ft_debug.eval = 0;

        Plot *pl = new_plot("tran1");
        Plot *other = new_plot("tran2");
        // Names without a plot prefix are looked up in the current plot, so it is set to tran1
        // after both plots are made.
        plot_cur = pl;
        first = pl;
        second = other;
        add_real(pl, "time", {0, 1e-6, 2e-6, 3e-6, 4e-6});
        add_real(pl, "v(1)", {1, 2, 3, 4, 5});
        // Two complex points against five real ones: the tests use v(2) for mixed lengths and for
        // complex results.
        DataVector *c = vec_alloc("v(2)", SV_VOLTAGE, VF_COMPLEX | VF_PERMANENT, 2);
        c->complexData[0] = VecComplex{1, -1};
        c->complexData[1] = VecComplex{2, -2};
        c->plot = pl;
        vec_new(c);
        add_real(other, "time", {0, 2e-6, 4e-6});
        add_real(other, "v(1)", {0, 20, 40});
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test before it resets these switches, and they are global.
        ft_setbpeval(0);
        ft_debug.eval = 0;
        g_degree_units = 0;
        ExprTest::TearDown();
    }
    static void add_real(Plot *pl, const char *name, std::vector<double> values)
    {
        // The type follows from the first letter: a name that begins with "t" is a time, others
        // are voltages.
        DataVector *v = vec_alloc(name, name[0] == 't' ? SV_TIME : SV_VOLTAGE, VF_REAL | VF_PERMANENT,
                                  int(values.size()));
        for (size_t i = 0; i < values.size(); i++)
            v->realData[i] = values[i];
        v->plot = pl;
        vec_new(v);
    }
    Plot *first = nullptr;
    Plot *second = nullptr;
};

// The vector of the first expression of the text, or none.
DataVector *eval(const char *text)
{
    WordList *w = words_of(text);
    ParseNode *p = ft_parsewords(w, 0);
    // The words are freed before the evaluation, so the tree must not depend on them.
    cp_wlfree(w);
    // A text that can't be parsed gives null just like a failed evaluation; the messages tell the
    // two apart.
    if (!p)
        return nullptr;
    DataVector *d = ft_evaluate(p);
    // The result must outlive the tree, as callers read it after this.
    ft_freetree(p);
    return d;
}

VecComplex at(const DataVector *v, int i)
{
    // Lets real and complex results be compared alike. The index is not checked, so callers test
    // the length first.
    if (isreal(v))
        return VecComplex{v->realData[i], 0.0};
    return v->complexData[i];
}

const double PI = 3.141592653589793;

}  // namespace

TEST_F(EvalTest, ScalarValues)
{
    struct Case {
        const char *text;
        bool complex;
        double re, im;
    };
    // Several rows fix the binding order. In "-2^2" the minus goes first and gives 4. In "1,2+3"
    // the comma comes last, so the imaginary part is 5. "~2+3" negates the whole sum and gives 0,
    // where (~2)+3 would be 3. The remainder cuts its operands to whole numbers: 7.9 % -3.2 works
    // with 7 and 3 and leaves 1.
    const Case cases[] = {
        {"1+2*3", false, 7, 0},
        {"2*3^2^2", false, 162, 0},
        {"-2^2", false, 4, 0},
        {"-(2^2)", false, -4, 0},
        {"10-4-3", false, 3, 0},
        {"2^-1", false, 0.5, 0},
        {"8/2/2", false, 2, 0},
        {"7%3", false, 1, 0},
        {"7.9 % -3.2", false, 1, 0},
        {"1+2", false, 3, 0},
        {"1,2", true, 1, 2},
        {"1,2+3", true, 1, 5},
        {"(1,2)*(3,4)", true, -5, 10},
        {"(1,2)/(3,4)", true, 0.44, 0.08},
        {"-(1,2)", true, -1, -2},
        {"(0,1)^2", true, -1, 0},
        {"3>2", false, 1, 0},
        {"2>=3", false, 0, 0},
        {"2 > = 2", false, 1, 0},
        {"2 < = 1", false, 0, 0},
        {"1<>2", false, 1, 0},
        {"1 ! = 1", false, 0, 0},
        {"2 gt 1 and 0", false, 0, 0},
        {"0 or 1", false, 1, 0},
        {"not 0", false, 1, 0},
        {"~2+3", false, 0, 0},
        {"1 & 2 | 0", false, 1, 0},
        {"(1,2)=(1,2)", false, 1, 0},
        {"(1,2)=(1,3)", false, 0, 0},
        {"(1,2)<>(1,3)", false, 0, 0},
        {"mag(3,4)", false, 5, 0},
        {"MAG(-3)", false, 3, 0},
        {"j(2)", true, 0, 2},
        {"sqrt(-4)", true, 0, 2},
        {"sqrt(3,4)", true, 2, 1},
        {"db(100)", false, 40, 0},
        {"ph(0,1)", false, PI / 2, 0},
        {"exp(0,3.141592653589793)", true, -1, 0},
        {"mean(v(1))", false, 3, 0},
        {"length(v(1))", false, 5, 0},
        {"2k*2", false, 4000, 0},
        {"1meg", false, 1e6, 0},
        {"v(1)[2]", false, 3, 0},
        {"v(1)[1,3][1]", false, 3, 0},
        {"mean(v(1)[1,3])", false, 3, 0},
        {"v(2)[1]", true, 2, -2},
        {"\"v(1)\"[4]", false, 5, 0},
    };
    for (const Case &c : cases) {
        DataVector *d = eval(c.text);
        ASSERT_NE(d, nullptr) << c.text;
        ASSERT_EQ(d->length, 1) << c.text;
        EXPECT_EQ(!isreal(d), c.complex) << c.text;
        EXPECT_NEAR(at(d, 0).real, c.re, 1e-12) << c.text;
        EXPECT_NEAR(at(d, 0).imag, c.im, 1e-12) << c.text;
    }
    // Checked once after the loop, so a warning from any of the expressions fails the test even if
    // its value was right.
    EXPECT_EQ(messages(), "");

    // The same kind of angle as in the table, now in degrees: j(1) points straight up, which is
    // 90.
    g_degree_units = 1;
    DataVector *d = eval("ph(j(1))");
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->realData[0], 90, 1e-12);
}

TEST_F(EvalTest, VectorValues)
{
    struct Case {
        const char *text;
        std::vector<VecComplex> want;
        double tol;
    };
    // Single brackets take positions, double brackets take values of the scale. [[0.5u,2.5u]]
    // keeps the points at 1u and 2u, which are 2 and 3, and swapped limits give them in reverse.
    // For interpolate, tran2 has 0 at time 0 and 20 at 2u, so tran1's point at 1u gets 10. A
    // tolerance of 0 asks for the exact value.
    const Case cases[] = {
        {"v(1)+1", {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}, 0},
        {"1+v(1)", {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}, 0},
        {"v(1)*v(1)", {{1, 0}, {4, 0}, {9, 0}, {16, 0}, {25, 0}}, 0},
        {"v(1)>2", {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}}, 0},
        {"-v(1)", {{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {-5, 0}}, 0},
        // The shorter operand repeats its last point.
        {"v(1)+v(2)", {{2, -1}, {4, -2}, {5, -2}, {6, -2}, {7, -2}}, 0},
        {"v(1)[2,0]", {{3, 0}, {2, 0}, {1, 0}}, 0},
        {"v(1)[1,3]", {{2, 0}, {3, 0}, {4, 0}}, 0},
        {"v(1)[[0.5u,2.5u]]", {{2, 0}, {3, 0}}, 0},
        {"v(1)[[2.5u,0.5u]]", {{3, 0}, {2, 0}}, 0},
        {"v(1)[[0]]", {{1, 0}}, 0},
        {"time[[1.5u,10]]", {{2e-6, 0}, {3e-6, 0}, {4e-6, 0}}, 0},
        {"vector(3.7)", {{0, 0}, {1, 0}, {2, 0}}, 0},
        {"unitvec(2)*7", {{7, 0}, {7, 0}}, 0},
        {"deriv(v(1))", {{1e6, 0}, {1e6, 0}, {1e6, 0}, {1e6, 0}, {1e6, 0}}, 1e-3},
        // tran2's v(1) put on tran1's time scale (degree 1).
        {"interpolate(tran2.v(1))", {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, 1e-9},
    };
    for (const Case &c : cases) {
        DataVector *d = eval(c.text);
        ASSERT_NE(d, nullptr) << c.text;
        // A wrong length must stop the test here, or the loop below would read past the end of the
        // result.
        ASSERT_EQ(d->length, int(c.want.size())) << c.text;
        for (size_t i = 0; i < c.want.size(); i++) {
            EXPECT_NEAR(at(d, int(i)).real, c.want[i].real, c.tol) << c.text << " [" << i << "]";
            EXPECT_NEAR(at(d, int(i)).imag, c.want[i].imag, c.tol) << c.text << " [" << i << "]";
        }
    }
    EXPECT_EQ(messages(), "");
}

TEST_F(EvalTest, ResultRecords)
{
    // Without the "eval" debug class the result takes the expression's words as its name.
    DataVector *d = eval("v(1) + 1");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "v(1) + 1");
    EXPECT_EQ(d->plot, first);
    // Results are temporary, unlike the vectors made in SetUp.
    EXPECT_FALSE(d->flags & VF_PERMANENT);
    EXPECT_EQ(d->type, SV_VOLTAGE);

    // From here on names are built from the parsed expression, with one letter for a two-character
    // comparison: G for >=, L for <=, N for <>. Numbers appear without their fraction, so 0.5 and
    // 1u both show as 0.
    ft_debug.eval = 1;
    struct Case {
        const char *text;
        const char *name;
    };
    const Case cases[] = {
        {"v(1)>0.5", "(v(1))>(0)"},   {"v(1)>=2", "(v(1))G(2)"},      {"v(1)<=2", "(v(1))L(2)"},
        {"v(1)<>2", "(v(1))N(2)"},    {"-v(1)", "-(v(1))"},           {"~v(1)", "~(v(1))"},
        {"mag(v(2))", "mag(v(2))"},   {"v(1)[2]", "v(1)[2]"},         {"v(1)[[0,1u]]", "v(1)[[(0),(0)]]"},
        {"1,2", "(1),(2)"},
    };
    for (const Case &c : cases) {
        DataVector *r = eval(c.text);
        ASSERT_NE(r, nullptr) << c.text;
        EXPECT_STREQ(r->name, c.name) << c.text;
    }

    // A function result keeps the argument's scale; an index result is its own scale; a range
    // result has the scale it was cut by.
    DataVector *scale = first->scale;
    ASSERT_NE(scale, nullptr);
    // The cut result has two points but still refers to the full time vector of five.
    DataVector *r = eval("v(1)[[0.5u,2.5u]]");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->scale, scale);
    r = eval("v(1)[1,2]");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->scale, r);
    EXPECT_EQ(messages(), "");
}

TEST_F(EvalTest, BreakpointEvaluationTakesTheNewestPoint)
{
    // In this mode a vector stands for its last point, here 5 of 1 to 5.
    ft_setbpeval(1);
    DataVector *d = eval("v(1)");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->length, 1);
    EXPECT_EQ(d->realData[0], 5);
    // Switching the mode off must bring back all five points, so the stored vector was not
    // shortened.
    ft_setbpeval(0);
    d = eval("v(1)");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->length, 5);
}

TEST_F(EvalTest, Errors)
{
    struct Case {
        const char *text;
        const char *message;
    };
    // The divisor 0.5 is cut to 0 and so fails like a plain 0. The index v(1) has five points
    // where one is needed. interpolate fails because v(2) has two points and its scale has five.
    const Case cases[] = {
        {"1 % 0", "Error: remainder of a division by 0 (%)\n"},
        {"v(1) % 0.5", "Error: remainder of a division by 0 (%)\n"},
        {"norm(0)", "Error: can't normalize a 0 vector\n"},
        {"nosuch", "Error: no such vector nosuch\n"},
        {"nosuch+1", "Error: no such vector nosuch\n"},
        {"v(3)", "Error: no such vector v(3)\n"},
        {"v(1+2)", "Error: v() takes the name of a vector\n"},
        {"v(1)[v(1)]", "Error: index v(1) is not of length 1\n"},
        {"2[0]", "Error: no indexing on a scalar (2)\n"},
        {"v(1)[[v(1)]]", "Error: strange range specification\n"},
        {"vector(1e300)", "Error: vector: can't allocate 1e+300 points.\n"},
        {"interpolate(v(2))", "Error: lengths don't match\n"},
        {"all.v(1)+1", "Warning: no operations on wildcards yet.\n"},
        {"all.v(1)*all.v(1)",
         "Warning: no operations on wildcards yet.\n\t(You couldn't do that one anyway)\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(eval(c.text), nullptr) << c.text;
        // Taking the messages also clears them, so each case is compared with its own text alone.
        EXPECT_EQ(messages(), c.message) << c.text;
    }
    EXPECT_EQ(ft_evaluate(nullptr), nullptr);
    // A zeroed node has no value, function or operator, so there is nothing to evaluate.
    ParseNode bad{};
    EXPECT_EQ(ft_evaluate(&bad), nullptr);
    EXPECT_EQ(messages(), "ft_evaluate: Internal Error: bad node\n");

    // Out-of-range indexes are clamped with warnings.
    DataVector *d = eval("v(1)[7]");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->realData[0], 5);
    EXPECT_EQ(messages(), "Warning: upper limit 7 should be 4\nWarning: lower limit 7 should be 4\n");
    // Just the lower limit is outside: -1 becomes 0, and positions 0 and 1 remain.
    d = eval("v(1)[-1,1]");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->length, 2);
    EXPECT_EQ(messages(), "Warning: lower limit -1 should be 0\n");
}

TEST_F(EvalTest, WildcardsApplyFunctionsToEveryVector)
{
    DataVector *d = eval("mag(all.v(1))");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->chain, nullptr);
    EXPECT_EQ(d->chain->chain, nullptr);
    // One result for tran1 with 5 points and one for tran2 with 3. The sum is compared because the
    // order of the chain is left open.
    EXPECT_EQ(d->length + d->chain->length, 8);
    EXPECT_EQ(messages(), "");
}
