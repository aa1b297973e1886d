// Pole-zero analysis: the refusals of the small-signal analyses with their pending messages, the
// listing text, the drive and solution positions of the set-up, and the query.
#include <cstring>
#include <functional>
#include <utility>

#include "base/shellsvc.h"
#include "kernel/noisedefs.h"
#include "kernel/pzdefs.h"
#include "tests/kernel/smallsig_bench.h"

using simbench::intern;
using smallsig::Bench;

namespace {

// v1 (ac 1) at in, r1 from in to out, r2 from out to ground.
struct Divider : Bench {
    // Kept for the listing test, which gives the source a dc value.
    Instance *v1;
    Divider()
    {
        v1 = add("Vsource", "v1", {"in", "0"});
        set(v1, "acmag", 1.0);
        set(add("Resistor", "r1", {"in", "out"}), "resistance", 1000.0);
        set(add("Resistor", "r2", {"out", "0"}), "resistance", 1000.0);
    }
    // Ids 1 to 4 are the input pair and then the output pair. inputId is 5 for a voltage input or
    // 6 for a current input; whichId is 7 for poles, 8 for zeros or 9 for both. Parameters go
    // through the same setters a caller uses, so a refused one fails the test here, before the
    // run.
    PZJob *pz(const char *ip, const char *in, const char *op, const char *on, int inputId, int whichId)
    {
        PZJob *job = (PZJob *)this->job(AN_PZ, "pz1");
        const char *nodes[] = {ip, in, op, on};
        for (int id = 1; id <= 4; id++)
            EXPECT_EQ(set_node(&job->head, id, nodes[id - 1]), OK);
        ParmValue on_{};
        on_.iValue = 1;
        EXPECT_EQ(setAnalysisParm(ckt, &job->head, inputId, &on_), OK);
        EXPECT_EQ(setAnalysisParm(ckt, &job->head, whichId, &on_), OK);
        return job;
    }
    // Fills the job directly and by name, without looking anything up, so an unknown node or an
    // unsuitable source comes to light in the run. A null argument leaves that name unset.
    NoiseJob *noise(const char *output, const char *ref, const char *input)
    {
        NoiseJob *job = (NoiseJob *)this->job(AN_NOISE, "noise1");
        job->output = output ? (char *)intern(output) : nullptr;
        job->outputRef = ref ? (char *)intern(ref) : nullptr;
        job->input = input ? (char *)intern(input) : nullptr;
        job->stepType = STEP_DECADE;
        job->startFreq = 1;
        job->stopFreq = 10;
        job->numSteps = 1;
        return job;
    }
};

const char *pending()
{
    // A null message is turned into an empty string because EXPECT_STREQ treats the two as
    // different; the table can then write "" for no message.
    return ckt_pending_message ? ckt_pending_message : "";
}

}  // namespace

TEST(SmallSignal, Refusals)
{
    struct Case {
        const char *what;
        std::function<void(Divider &)> build;
        ErrorCode code;
        const char *message;   // pending message, or the warning for the transfer function
    };
    // Identical input and output ports are trivial for a voltage input, where the ratio is 1, or
    // -1 with the output reversed. With a current input the same ports give a voltage over a
    // current, an impedance worth analysing, so that row expects OK.
    const Case cases[] = {
        {"noise output", [](Divider &c) { c.noise("nosuch", nullptr, "v1"); }, 113,
         "noise output node is not defined"},
        {"noise reference", [](Divider &c) { c.noise("out", "nosuch", "v1"); }, 113,
         "noise output node is not defined"},
        {"noise input", [](Divider &c) { c.noise("out", nullptr, "r1"); }, 114,
         "no AC input source for noise analysis"},
        {"noise input without ac",
         [](Divider &c) {
             // This is a source, but its acmag is never set, so it cannot serve as the AC input.
             c.add("Isource", "i2", {"0", "out"});
             c.noise("out", nullptr, "i2");
         },
         114, "no AC input source for noise analysis"},
        {"noise step type", [](Divider &c) { c.noise("out", nullptr, "v1")->stepType = 0; }, 7, ""},
        {"noise decade from 0", [](Divider &c) { c.noise("out", nullptr, "v1")->startFreq = 0; }, 7, ""},
        {"tf source",
         [](Divider &c) {
             TFJob *tf = (TFJob *)c.job(AN_TF, "tf1");
             // No element named vx is added; the output is valid, which leaves the source as the
             // reason for the refusal.
             tf->inSrc = intern("vx");
             tf->outPos = c.node("out");
             tf->flags = TF_OUT_VOLTAGE;
         },
         E_NOTFOUND, "Warning: Transfer function source vx not in circuit"},
        {"pz input shorted", [](Divider &c) { c.pz("in", "in", "in", "in", 5, 9); }, 109, "Input is shorted"},
        {"pz output shorted", [](Divider &c) { c.pz("in", "0", "out", "out", 5, 9); }, 109, "Output is shorted"},
        {"pz unity", [](Divider &c) { c.pz("in", "0", "in", "0", 5, 7); }, 110, "Transfer function is unity"},
        {"pz minus one", [](Divider &c) { c.pz("in", "0", "0", "in", 5, 7); }, 110, "Transfer function is -1"},
        {"pz current input, same ports", [](Divider &c) { c.pz("in", "0", "in", "0", 6, 7); }, OK, ""},
        {"pz lossless line",
         [](Divider &c) {
             // A model without an instance is enough to have the analysis refused.
             Model *m = nullptr;
             EXPECT_EQ(newModel(c.ckt, ckt_type_index("Tranline"), &m, intern("t")), OK);
             c.pz("in", "0", "out", "0", 5, 9);
         },
         107, "Transmission lines not supported"},
        {"pz lossy line",
         [](Divider &c) {
             Model *m = nullptr;
             EXPECT_EQ(newModel(c.ckt, ckt_type_index("LTRA"), &m, intern("l")), OK);
             // a line set-up accepts (l, c and len by their ids): the refusal is the analysis's
             for (auto [id, value] : {std::pair{2, 250e-9}, std::pair{4, 100e-12}, std::pair{5, 1.0}}) {
                 ParmValue v{};
                 v.rValue = value;
                 EXPECT_EQ(setModelParm(c.ckt, m, id, &v), OK);
             }
             c.pz("in", "0", "out", "0", 5, 9);
         },
         107, "Transmission lines not supported"},
    };
    for (const Case &k : cases) {
        Divider c;
        k.build(c);
        // Released after the build and before the run, so that the text compared below can come
        // only from this run and not from an earlier case.
        ckt_release(ckt_pending_message);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.run(), k.code) << k.what;
        fflush(stdout);
        const std::string listing = testing::internal::GetCapturedStdout();
        // The transfer function reports its missing source as a recorded warning, whereas the
        // other rows are checked against the pending message.
        if (k.code == E_NOTFOUND) {
            ASSERT_FALSE(simbench::record().messages.empty());
            EXPECT_EQ(simbench::record().messages.back(), k.message);
        } else {
            EXPECT_STREQ(pending(), k.message) << k.what;
        }
        // a refusal lists and plots nothing
        if (k.code != OK) {
            EXPECT_TRUE(c.plots().empty()) << k.what;
            EXPECT_EQ(listing.find("Pole - Zero"), std::string::npos);
        }
    }
    // The last case may leave a message pending; later tests should not find it.
    ckt_release(ckt_pending_message);
}

TEST(PoleZero, Listing)
{
    struct Case {
        int inputId;
        const char *text;
    };
    const Case cases[] = {
        {5, "-------------- Pole - Zero Analysis ------------- \n\n"
            "\t Transfer function of (V(out) - V(0)) / (V(in) - V(0)) in Volts / Volt\n\n"
            "\n\n"},
        {6, "-------------- Pole - Zero Analysis ------------- \n\n"
            "\t Transfer function of (V(out) - V(0)) / I[node(in) to node(0)] in Volts / Amp\n\n"
            "\n\n"},
    };
    for (const Case &k : cases) {
        Divider c;
        // Has no part in the listing. It gives the operating point at the end of the loop a known
        // answer.
        c.set(c.v1, "dc", 2.0);
        PZJob *job = c.pz("in", "0", "out", "0", k.inputId, 9);
        testing::internal::CaptureStdout();
        ASSERT_EQ(c.run(), OK);
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), k.text);
        ASSERT_EQ(c.plots().size(), 1u);
        EXPECT_EQ(c.plots()[0].title, "pz1");
        EXPECT_EQ(c.plots()[0].dataType, 8);
        EXPECT_TRUE(c.plots()[0].names.empty());
        // The circuit has resistors and no storage element, so there are no poles or zeros: the
        // plot still gets its one point, but with no values in it, and the listing ends in blank
        // lines.
        ASSERT_EQ(c.plots()[0].points.size(), 1u);
        EXPECT_TRUE(c.plots()[0].points[0].empty());
        EXPECT_EQ(job->poleCount + job->zeroCount, 0);

        // the pole-zero matrix gives way to a fresh set-up for the next run
        c.plots().clear();
        // The plots were cleared, so index 0 is now the operating point's. A matrix left over from
        // the pole-zero run would spoil this solution; 2 V over two equal resistors must give 1 V
        // at out.
        ASSERT_EQ(c.op(), OK);
        EXPECT_NEAR(c.plots().at(0).value("out"), 1.0, 1e-12);
    }
}

TEST(PoleZero, DrivePositions)
{
    struct Case {
        const char *ip, *in, *op, *on;
        int inputId, kind;
        // Nodes whose equation numbers the set-up must store as solution and balance columns; "0"
        // stands for ground.
        const char *solution, *balance;
        // Whether each drive pointer is set. It is null on a grounded side: input (in, 0) sets the
        // first alone, the exchanged (0, in) the second alone, and (in, out) both.
        bool drive1, drive2;
        // Defaults to OK, so a row names a code only where the search itself fails.
        ErrorCode run = OK;
    };
    const Case cases[] = {
        {"in", "0", "out", "0", 5, PZ_ZEROS, "out", "0", true, false},
        {"in", "0", "0", "out", 5, PZ_ZEROS, "out", "0", false, true},   // inputs exchanged: (0, out), (in, out)
        {"in", "0", "out", "0", 5, PZ_POLES, "in", "0", true, false},    // poles of a voltage drive: the input port
        {"in", "0", "out", "0", 6, PZ_POLES, "0", "0", false, false},    // a current drive marks nothing
        // the drive's current passes r1 and leaves at out: v(out) stays 0, the search refuses
        {"in", "out", "out", "0", 6, PZ_ZEROS, "out", "0", true, true, E_SINGULAR},
    };
    for (const Case &k : cases) {
        Divider c;
        // The job asks for the same kind that is set up by hand below: id 7 for poles, 8 for
        // zeros.
        PZJob *job = c.pz(k.ip, k.in, k.op, k.on, k.inputId, k.kind == PZ_POLES ? 7 : 8);
        // pz_setup_devices is passed the circuit and the kind but no job, so the job has to be
        // current in the circuit; its fields are what the checks read afterwards.
        c.ckt->curJob = &job->head;
        ASSERT_EQ(c.run(), k.run);
        // Called again after the complete run, even one that ended in E_SINGULAR, so the positions
        // checked belong to exactly this kind.
        ASSERT_EQ(pz_setup_devices(c.ckt, k.kind), OK);
        EXPECT_EQ(job->solutionColumn, c.node(k.solution)->number) << k.ip << k.in << k.op << k.on << k.kind;
        EXPECT_EQ(job->balanceColumn, c.node(k.balance)->number);
        EXPECT_EQ(job->drive1 != nullptr, k.drive1);
        EXPECT_EQ(job->drive2 != nullptr, k.drive2);
        // Expected to be 1 in each row, whether or not the ports were exchanged.
        EXPECT_EQ(job->swapCount, 1);
    }
}

TEST(PoleZero, Query)
{
    Divider c;
    PZJob *job = c.pz("in", "0", "out", "0", 5, 9);
    struct Case {
        int id;
        int expected;
    };
    // Ids 5 and 6 exclude each other, and so do 7, 8 and 9: asking for both kinds answers 1 on 9
    // alone, with 7 and 8 at 0.
    const Case flags[] = {{5, 1}, {6, 0}, {7, 0}, {8, 0}, {9, 1}};
    ParmValue v{};
    for (const Case &k : flags) {
        ASSERT_EQ(askAnalysisParm(c.ckt, &job->head, k.id, &v), OK);
        EXPECT_EQ(v.iValue, k.expected) << k.id;
    }
    const char *nodes[] = {"in", "0", "out", "0"};
    for (int id = 1; id <= 4; id++) {
        ASSERT_EQ(askAnalysisParm(c.ckt, &job->head, id, &v), OK);
        // The answer is the circuit's own node, compared by pointer and not by name.
        EXPECT_EQ(v.nValue, c.node(nodes[id - 1])) << id;
    }
    EXPECT_EQ(askAnalysisParm(c.ckt, &job->head, 10, &v), E_BADPARM);

    ParmValue on{};
    on.iValue = 1;
    ASSERT_EQ(setAnalysisParm(c.ckt, &job->head, 8, &on), OK);  // zeros only
    // The new choice replaces the earlier one instead of adding to it, so 9 now answers 0 and 8
    // answers 1.
    ASSERT_EQ(askAnalysisParm(c.ckt, &job->head, 9, &v), OK);
    EXPECT_EQ(v.iValue, 0);
    ASSERT_EQ(askAnalysisParm(c.ckt, &job->head, 8, &v), OK);
    EXPECT_EQ(v.iValue, 1);
}
