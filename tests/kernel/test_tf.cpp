// Transfer-function analysis: the transfer function and both impedances of a divider and of
// circuits with controlled sources, against hand values.
#include "kernel/tfdefs.h"
#include "tests/kernel/smallsig_bench.h"

using simbench::intern;
using smallsig::Bench;
using smallsig::PlotRecord;

namespace {

// Every instance owns a fresh circuit with one transfer-function job, created in the constructor
// so that voltage_out() and input() have a job to fill in. A test adds devices, names input and
// output, calls run(), then reads result().
struct Tf : Bench {
    TFJob *tf;
    Tf() { tf = (TFJob *)job(AN_TF, "tf1"); }
    void voltage_out(const char *pos, const char *neg, const char *name)
    {
        // A failed ASSERT leaves only this helper, not the calling test, so outName below would
        // then stay unset.
        ASSERT_EQ(set_node(&tf->head, 1, pos), OK);
        if (neg) {
            ASSERT_EQ(set_node(&tf->head, 2, neg), OK);
        }
        // The name is read back later to build the expected third vector name, so it must be set
        // before the results are compared.
        tf->outName = (char *)intern(name);
    }
    void input(const char *source) { tf->inSrc = intern(source); }
    const PlotRecord &result()
    {
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        // With no plot at all, at(0) throws instead of reading past the end.
        EXPECT_EQ(plots().size(), 1u);
        EXPECT_EQ(plots().at(0).points.size(), 1u);
        return plots().at(0);
    }
};

}  // namespace

TEST(TransferFunction, DividerAndControlledSources)
{
    struct Case {
        const char *what;
        // A plain function pointer is enough because the lambdas capture nothing; the circuit
        // reaches them only as the argument.
        void (*build)(Tf &);
        double tf, zin, zout;
    };
    const Case cases[] = {
        {"divider 1k/3k",
         [](Tf &c) {
             c.set(c.add("Vsource", "v1", {"in", "0"}), "dc", 1.0);
             // Ratio 3000 / 4000 = 0.75. The source sees 1k + 3k = 4000; with the source shorted,
             // the output sees 1k parallel to 3k = 750.
             c.set(c.add("Resistor", "r1", {"in", "out"}), "resistance", 1000.0);
             c.set(c.add("Resistor", "r2", {"out", "0"}), "resistance", 3000.0);
             c.input("v1");
             c.voltage_out("out", nullptr, "v(out)");
         },
         0.75, 4000, 750},
        {"equal divider, output against a reference",
         [](Tf &c) {
             // The transfer function is a slope, so a source at 0 V must still give 1/3.
             c.set(c.add("Vsource", "v1", {"in", "0"}), "dc", 0.0);
             c.set(c.add("Resistor", "r1", {"in", "mid"}), "resistance", 2000.0);
             // The output is taken across r2 alone: 2000 / 6000. With v1 shorted, r2 lies parallel
             // to r1 + r3 = 4000, giving 1333.3.
             c.set(c.add("Resistor", "r2", {"mid", "low"}), "resistance", 2000.0);
             c.set(c.add("Resistor", "r3", {"low", "0"}), "resistance", 2000.0);
             c.input("v1");
             c.voltage_out("mid", "low", "v(mid,low)");
         },
         1.0 / 3, 6000, 2000.0 * 4000 / 6000},
        {"current input into a vccs stage",
         [](Tf &c) {
             // 1 A into a gives 1 kV; the vccs draws 0.01 x v(a) out of b through 2k
             c.add("Isource", "i1", {"0", "a"});
             c.set(c.add("Resistor", "ra", {"a", "0"}), "resistance", 1000.0);
             // The factors multiply to 1000 x 0.01 x -2000 = -20000 V/A. The controlling pair
             // draws no current, so the two resistances are just ra and rb.
             c.set(c.add("VCCS", "g1", {"b", "0", "a", "0"}), "gain", 0.01);
             c.set(c.add("Resistor", "rb", {"b", "0"}), "resistance", 2000.0);
             c.input("i1");
             c.voltage_out("b", nullptr, "v(b)");
         },
         -20000, 1000, 2000},
        {"voltage input into a vcvs stage",
         [](Tf &c) {
             c.add("Vsource", "v1", {"a", "0"});
             c.set(c.add("Resistor", "ra", {"a", "0"}), "resistance", 500.0);
             // The controlled source fixes v(b) at 10 x v(a) whatever rb draws, hence an output
             // resistance of 0; the input sees only ra.
             c.set(c.add("VCVS", "e1", {"b", "0", "a", "0"}), "gain", 10.0);
             c.set(c.add("Resistor", "rb", {"b", "0"}), "resistance", 1000.0);
             c.input("v1");
             c.voltage_out("b", nullptr, "v(b)");
         },
         10, 500, 0},
        {"an unloaded voltage source",
         [](Tf &c) {
             // Nothing draws current from v1, so its input resistance has no finite value; the
             // expected result is the large number 1e20.
             c.add("Vsource", "v1", {"in", "0"});
             c.input("v1");
             c.voltage_out("in", nullptr, "v(in)");
         },
         1, 1e20, 0},
    };
    for (const Case &k : cases) {
        Tf c;
        k.build(c);
        ASSERT_EQ(c.run(), OK) << k.what;
        const PlotRecord &r = c.result();
        EXPECT_EQ(r.title, "tf1");
        EXPECT_EQ(r.refName, "");
        EXPECT_EQ(r.dataType, 4);
        ASSERT_EQ(r.names.size(), 3u);
        EXPECT_EQ(r.names[0], "Transfer_function");
        EXPECT_EQ(r.names[1], std::string((const char *)c.tf->inSrc) + "#Input_impedance");
        EXPECT_EQ(r.names[2], std::string("output_impedance_at_") + c.tf->outName);
        EXPECT_NEAR(r.points[0][0], k.tf, 1e-9 * std::abs(k.tf)) << k.what;
        EXPECT_NEAR(r.points[0][1], k.zin, 1e-9 * k.zin) << k.what;
        // Two cases expect exactly 0, where a relative tolerance would shrink to nothing; the
        // absolute 1e-12 keeps the comparison usable.
        EXPECT_NEAR(r.points[0][2], k.zout, 1e-9 * k.zout + 1e-12) << k.what;
        EXPECT_TRUE(r.ended);
    }
}

TEST(TransferFunction, CurrentOutputs)
{
    // v1 drives r1 + r2 = 4k; the current of v1 itself, and that of a zero source in series
    Tf c;
    c.add("Vsource", "v1", {"in", "0"});
    c.set(c.add("Resistor", "r1", {"in", "mid"}), "resistance", 1000.0);
    // A source without a value acts as an ammeter between r1 and r2: it adds no voltage but has a
    // branch current to ask for.
    c.add("Vsource", "vm", {"mid", "low"});
    c.set(c.add("Resistor", "r2", {"low", "0"}), "resistance", 3000.0);
    c.input("v1");
    c.tf->outSrc = intern("v1");
    c.tf->flags = TF_OUT_CURRENT;
    ASSERT_EQ(c.run(), OK);
    const PlotRecord &same = c.result();
    EXPECT_EQ(same.names[2], "v1#Output_impedance");
    // the branch current flows into v1 at its + node: -1/4k per volt
    EXPECT_NEAR(same.points[0][0], -1.0 / 4000, 1e-15);
    EXPECT_NEAR(same.points[0][1], 4000, 1e-9);
    // Input and output are the same branch here, so the two impedances must agree exactly, not
    // just within a tolerance.
    EXPECT_EQ(same.points[0][2], same.points[0][1]);

    // result() expects exactly one plot, so the first is dropped before the second run. The
    // reference same points into this list and must not be used from here on.
    c.plots().clear();
    c.tf->outSrc = intern("vm");
    ASSERT_EQ(c.run(), OK);
    EXPECT_EQ(c.result().names[2], "vm#Output_impedance");
    // Current enters vm at its + node mid, so the sign is opposite to that of v1's own branch.
    EXPECT_NEAR(c.result().points[0][0], 1.0 / 4000, 1e-15);
    // a unit current in vm's branch row sees r1 + r2
    EXPECT_NEAR(c.result().points[0][2], 4000, 1e-9);
}
