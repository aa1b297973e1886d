// The pz command: the roots the pole-zero analysis finds against hand-derived poles and zeros,
// against an AC sweep of a transistor stage, and its refusals when no root search can succeed.
#include "tests/frontend/cptest.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "kernel/cktdefs.h"

namespace {

using Complex = std::complex<double>;

class PoleZeroRoots : public FrontEnd {
protected:
    // The values of the current plot's vectors pole(1).. or zero(1).., conjugates included.
    std::vector<Complex> roots(const char *kind)
    {
        std::vector<Complex> found;
        for (int k = 1;; k++) {
            DataVector *v = vec_get((std::string(kind) + "(" + std::to_string(k) + ")").c_str());
            if (!v)
                break;
            EXPECT_FALSE(isreal(v));
            found.emplace_back(v->complexData[0].real, v->complexData[0].imag);
        }
        return found;
    }
    std::string pz(const std::string &deck, const char *command)
    {
        load(deck);
        take_output();
        take_errors();
        run({command});
        return take_errors();
    }
};

// Every expected root matched by one found root, within the relative tolerance.
void expect_roots(std::vector<Complex> found, std::vector<Complex> expected, const std::string &what,
                  double tolerance = 1e-6)
{
    ASSERT_EQ(found.size(), expected.size()) << what;
    for (const Complex &e : expected) {
        auto best = std::min_element(found.begin(), found.end(), [&](const Complex &a, const Complex &b) {
            return std::abs(a - e) < std::abs(b - e);
        });
        EXPECT_LE(std::abs(*best - e), tolerance * std::max(std::abs(e), 1.0))
            << what << ": expected " << e << ", nearest " << *best;
        found.erase(best);
    }
}

TEST_F(PoleZeroRoots, HandDerivedCircuits)
{
    // series R-L-C into 10 ohms: s/L / (s^2 + s R/L + 1/LC), R = 110
    const double a = 110.0 / (2 * 10e-3), w = std::sqrt(1.0 / (10e-3 * 1e-6) - a * a);
    // notch: L || C in series with 1k to ground; poles of s^2 + s/RC + 1/LC, zeros at +-j/sqrt(LC)
    const double na = 1.0 / (2 * 1e3 * 1e-6), nw = std::sqrt(1.0 / (10e-3 * 1e-6) - na * na);
    // n sections of 1k and 1u: poles at -(2/RC)(1 - cos((2k - 1)pi/(2n + 1)))
    std::string ladder = "ladder\nv1 n0 0 dc 0 ac 1\n";
    std::vector<Complex> ladderPoles;
    for (int k = 1; k <= 12; k++) {
        ladder += "r" + std::to_string(k) + " n" + std::to_string(k - 1) + " n" + std::to_string(k) + " 1k\n";
        ladder += "c" + std::to_string(k) + " n" + std::to_string(k) + " 0 1u\n";
        ladderPoles.push_back(-2e3 * (1 - std::cos((2 * k - 1) * M_PI / 25)));
    }
    ladder += ".end\n";
    struct Case {
        const char *what;
        const char *deck;
        const char *command;
        std::vector<Complex> poles, zeros;
    };
    const Case cases[] = {
        {"rc low-pass", "rc\nv1 in 0 dc 0 ac 1\nr1 in out 1k\nc1 out 0 1u\n.end\n", "pz in 0 out 0 vol pz",
         {-1000.0}, {}},
        {"series rlc", "rlc\nv1 in 0 dc 0 ac 1\nr1 in a 100\nl1 a b 10m\nc1 b out 1u\nr2 out 0 10\n.end\n",
         "pz in 0 out 0 vol pz", {Complex(-a, w), Complex(-a, -w)}, {0.0}},
        {"parallel notch", "notch\nv1 in 0 dc 0 ac 1\nl1 in out 10m\nc1 in out 1u\nr1 out 0 1k\n.end\n",
         "pz in 0 out 0 vol pz", {Complex(-na, nw), Complex(-na, -nw)},
         {Complex(0, 1e4), Complex(0, -1e4)}},
        // RC, a gain-10 buffer, RC: the sections do not load each other
        {"buffered two-pole stage",
         "two poles\nv1 in 0 dc 0 ac 1\nr1 in a 1k\nc1 a 0 1u\ne1 b 0 a 0 10\nr2 b out 10k\nc2 out 0 1n\n.end\n",
         "pz in 0 out 0 vol pz", {-1e3, -1e5}, {}},
        // two identical sections from the input: the pole of one section twice
        {"repeated pole",
         "twins\nv1 in 0 dc 0 ac 1\nr1 in a 1k\nc1 a 0 1u\nr2 in b 1k\nc2 b 0 1u\n.end\n",
         "pz in 0 a 0 vol pol", {-1e3, -1e3}, {}},
        // a current into R || C: one pole, the input port open
        {"current drive", "rc\ni1 0 out dc 0 ac 1\nr1 out 0 1k\nc1 out 0 1u\n.end\n", "pz out 0 out 0 cur pol",
         {-1000.0}, {}},
        // the output named the other way round has the same zeros
        {"output reversed", "notch\nv1 in 0 dc 0 ac 1\nl1 in out 10m\nc1 in out 1u\nr1 out 0 1k\n.end\n",
         "pz in 0 0 out vol zer", {}, {Complex(0, 1e4), Complex(0, -1e4)}},
        // doubly terminated third-order Butterworth at 10^4 rad/s
        {"butterworth", "bw\nv1 in 0 dc 0 ac 1\nrs in a 1\nc1 a 0 100u\nl2 a b 200u\nc3 b 0 100u\nrl b 0 1\n.end\n",
         "pz in 0 b 0 vol pol", {-1e4, Complex(-5e3, 5e3 * std::sqrt(3.0)), Complex(-5e3, -5e3 * std::sqrt(3.0))}, {}},
        {"twelve-section rc ladder", ladder.c_str(), "pz n0 0 n12 0 vol pol", ladderPoles, {}},
        // resistors only: nothing to find, and the listing says so
        {"divider", "div\nv1 in 0 dc 1 ac 1\nr1 in out 1k\nr2 out 0 1k\n.end\n", "pz in 0 out 0 vol pz", {}, {}},
    };
    for (const Case &k : cases) {
        const std::string errors = pz(k.deck, k.command);
        EXPECT_EQ(errors, "") << k.what;
        expect_roots(roots("pole"), k.poles, std::string(k.what) + " poles");
        expect_roots(roots("zero"), k.zeros, std::string(k.what) + " zeros");
    }
}

TEST_F(PoleZeroRoots, RepeatedPoleIsListedOnceWithItsMultiplicity)
{
    testing::internal::CaptureStdout();
    pz("twins\nv1 in 0 dc 0 ac 1\nr1 in a 1k\nc1 a 0 1u\nr2 in b 1k\nc2 b 0 1u\n.end\n", "pz in 0 a 0 vol pol");
    fflush(stdout);
    const std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_NE(listing.find("Poles\t\tReal\t\t\tImag\t\tNumber\n\t\t\t------\t\t\t------\t\t------\n"
                           "\t\t-1.00000e+03\t0.000000e+00\t  2\n"),
              std::string::npos)
        << listing;
}

// The poles and zeros of a common-emitter stage give back the AC sweep's response up to a gain.
TEST_F(PoleZeroRoots, TransistorStageMatchesTheAcSweep)
{
    const char *deck = "ce stage\n"
                       "vcc vcc 0 5\n"
                       "vin in 0 dc 0 ac 1\n"
                       "rs in b1 1k\n"
                       "cin b1 b 1u\n"
                       "rb1 vcc b 50k\n"
                       "rb2 b 0 10k\n"
                       "rc vcc c 2k\n"
                       "re e 0 500\n"
                       "ce e 0 10u\n"
                       "cl c 0 2p\n"
                       "q1 c b e qn\n"
                       ".model qn npn bf=100 is=1e-15 rb=50 cje=2p cjc=1p tf=0.2n vaf=50\n"
                       ".end\n";
    EXPECT_EQ(pz(deck, "pz in 0 c 0 vol pz"), "");
    const std::vector<Complex> poles = roots("pole"), zeros = roots("zero");
    ASSERT_FALSE(poles.empty());
    for (const Complex &p : poles)
        EXPECT_LT(p.real(), 0.0) << "stable stage, pole " << p;

    run({"ac dec 10 1 10g"});
    DataVector *out = vec_get("v(c)");
    DataVector *freq = vec_get("frequency");
    ASSERT_TRUE(out && freq);
    ASSERT_EQ(out->length, 101);
    auto model = [&](double f) {
        const Complex s(0.0, 2 * M_PI * f);
        Complex h = 1.0;
        for (const Complex &z : zeros)
            h *= s - z;
        for (const Complex &p : poles)
            h /= s - p;
        return h;
    };
    const Complex gain = Complex(out->complexData[0].real, out->complexData[0].imag) /
                         model(freq->complexData[0].real);
    for (int k = 0; k < out->length; k++) {
        const double f = freq->complexData[k].real;
        const Complex ac(out->complexData[k].real, out->complexData[k].imag);
        EXPECT_LE(std::abs(gain * model(f) / ac - 1.0), 0.01) << "at " << f << " Hz";
    }
}

TEST_F(PoleZeroRoots, RefusesWhatItCannotSearch)
{
    struct Case {
        const char *what;
        const char *deck;
        const char *command;
        const char *message;
    };
    const Case cases[] = {
        // the output hangs on the input through nothing: no zeros can exist
        {"output cut off", "cut\nv1 in 0 dc 0 ac 1\nr1 in 0 1k\nr2 out 0 1k\nc2 out 0 1u\n.end\n",
         "pz in 0 out 0 vol zer", "Transfer function is zero at every frequency"},
    };
    for (const Case &k : cases) {
        const std::string errors = pz(k.deck, k.command);
        EXPECT_NE(errors.find(k.message), std::string::npos) << k.what << ": " << errors;
        EXPECT_EQ(take_output().find("Pole - Zero"), std::string::npos) << k.what;
    }
}

}  // namespace
