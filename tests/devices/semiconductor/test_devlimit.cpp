// Newton-step limiting of junction, FET gate and drain-source voltages, and the Meyer gate
// capacitances, each against a table of hand-worked cases.
#include <gtest/gtest.h>

#include <cmath>

#include "devices/semiconductor/devlimit.h"

TEST(DevLimit, JunctionLimitingCases)
{
    struct Case {
        const char *what;
        double vnew, vold, vt, vcrit;
        double expected;
        int32_t limited;
    };
    // In the boundary rows 0.25, 0.5, 1.0 and 1.5 are exact in binary, so the step equals 2 vt
    // without rounding and 1e-9 more crosses it.
    const Case cases[] = {
        {"at or below vcrit: unchanged however large the step", 0.5, -40.0, 0.025, 0.5, 0.5, 0},
        {"below vcrit", -30.0, 0.7, 0.025, 0.5, -30.0, 0},
        {"a step of exactly 2 vt is not limited", 1.5, 1.0, 0.25, 0.5, 1.5, 0},
        {"just above 2 vt: logarithmic compression", 1.5 + 1e-9, 1.0, 0.25, 0.5,
         1.0 + 0.25 * std::log(1.0 + (0.5 + 1e-9) / 0.25), 1},
        {"large forward step", 5.0, 0.6, 0.025, 0.6, 0.6 + 0.025 * std::log(1.0 + 4.4 / 0.025), 1},
        {"a fall that still ends above vcrit (arg <= 0) gives vcrit", 0.6, 1.0, 0.1, 0.5, 0.5, 1},
        {"a fall from a positive voltage far below the new one", 0.55, 3.0, 0.2, 0.5, 0.5, 1},
        {"from 0: vt ln(new / vt)", 2.0, 0.0, 0.25, 0.5, 0.25 * std::log(8.0), 1},
        {"from a reverse bias", 2.0, -3.0, 0.25, 0.5, 0.25 * std::log(8.0), 1},
    };
    for (const Case &k : cases) {
        // -7 is neither flag value, so rows expecting 0 also check that the flag is written when
        // nothing is limited.
        int32_t limited = -7;
        EXPECT_DOUBLE_EQ(DEVlimitJunction(k.vnew, k.vold, k.vt, k.vcrit, &limited), k.expected) << k.what;
        EXPECT_EQ(limited, k.limited) << k.what;
    }
}

TEST(DevLimit, FetLimitingCases)
{
    // vto = 1: vtox = 4.5; from 6: vtsthi = 12, vtstlo = 8; from 0: vtsthi = 4, vtstlo = 4
    struct Case {
        const char *what;
        double vnew, vold, expected;
    };
    // The previous voltage picks the region. From 6, vtsthi is 2 (6 - 1) + 2 = 12, so the rise of
    // 14 to 20 stops at 6 + 12 = 18.
    const Case cases[] = {
        {"well on, rising by vtsthi or more", 20.0, 6.0, 18.0},
        {"well on, rising less", 10.0, 6.0, 10.0},
        {"well on, falling but staying above vtox", 5.0, 6.0, 5.0},
        {"well on, falling below vtox: not below vto + 2", 2.0, 6.0, 3.0},
        {"well on, falling to just above vto + 2", 3.5, 6.0, 3.5},
        {"previous = vto is the middle region: rise capped at vto + 4", 10.0, 1.0, 5.0},
        {"middle region, falling: not below vto - 0.5", -5.0, 1.0, 0.5},
        {"middle region, equal counts as a fall", 2.0, 2.0, 2.0},
        {"off, falling by more than vtsthi", -10.0, 0.0, -4.0},
        {"off, falling less", -3.0, 0.0, -3.0},
        {"off, rising to below vto + 0.5", 1.2, 0.0, 1.2},
        {"off, rising past vto + 0.5", 3.0, 0.0, 1.5},
    };
    for (const Case &k : cases) EXPECT_DOUBLE_EQ(DEVlimitFet(k.vnew, k.vold, 1.0), k.expected) << k.what;
}

TEST(DevLimit, DrainSourceLimitingCases)
{
    struct Case {
        double vnew, vold, expected;
    };
    // From 3.5 up, a rise is capped at 3 vold + 2 (20 from 4 gives 14) and a fall stops at 2; from
    // below, the bounds are 4 and -0.5.
    const Case cases[] = {
        {10.0, 2.0, 4.0},  {20.0, 4.0, 14.0}, {1.0, 4.0, 2.0},   {-3.0, 1.0, -0.5}, {-1.0, -1.0, -0.5},
        {5.0, 4.0, 5.0},   {3.6, 4.0, 3.6},   {4.0, 4.0, 4.0},   {2.5, 1.0, 2.5},   {0.2, 1.0, 0.2},
        {3.0, 3.5, 3.0},   // previous exactly 3.5 falls into the upper branch
    };
    for (const Case &k : cases)
        EXPECT_DOUBLE_EQ(DEVlimitVds(k.vnew, k.vold), k.expected) << k.vnew << " from " << k.vold;
}

TEST(DevLimit, MeyerCapacitancesByRegion)
{
    // cox 3, phi 0.6, von 1, vdsat 1
    struct Case {
        const char *region;
        double vgs, vgd;
        double capgs, capgd, capgb;
    };
    // With vgst = vgs - von, weak inversion at 0.85 has vgst -0.15: capgb = 0.15 x 3 / 1.2 = 0.375
    // and capgs = 1 - 0.15 x 3 / 0.9 = 0.5.
    const Case cases[] = {
        {"accumulation at vgst = -phi", 0.4, 0.4, 0.0, 0.0, 1.5},
        {"deep accumulation", -5.0, -5.0, 0.0, 0.0, 1.5},
        {"depletion", 0.6, 0.6, 0.0, 0.0, 1.0},
        {"weak inversion", 0.85, 0.85, 0.5, 0.0, 0.375},
        {"weak inversion at vgst = 0", 1.0, 1.0, 1.0, 0.0, 0.0},
        {"saturation at vds = vdsat", 2.0, 1.0, 1.0, 0.0, 0.0},
        {"saturation", 2.0, 0.0, 1.0, 0.0, 0.0},
        {"linear at vds = 0", 2.0, 2.0, 0.75, 0.75, 0.0},
        // vds 0.5: vddif 1.5, vddif1 0.5
        {"linear", 2.0, 1.5, 3.0 * (1.0 - 0.25 / 2.25) / 3.0, 3.0 * (1.0 - 1.0 / 2.25) / 3.0, 0.0},
    };
    for (const Case &k : cases) {
        double capgs = -1, capgd = -1, capgb = -1;
        // The expected values use only vgs, vgd, von, vdsat, phi and cox, so a result that
        // depended on the 123.0 would fail.
        DEVmeyerCaps(k.vgs, k.vgd, 123.0, 1.0, 1.0, &capgs, &capgd, &capgb, 0.6, 3.0);
        EXPECT_DOUBLE_EQ(capgs, k.capgs) << k.region;
        EXPECT_DOUBLE_EQ(capgd, k.capgd) << k.region;
        EXPECT_DOUBLE_EQ(capgb, k.capgb) << k.region;
    }
}
