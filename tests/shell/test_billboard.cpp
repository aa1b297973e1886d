// The billboard's fields over a plain 1032-byte buffer: taking and releasing the simulator's slot,
// the foreground request, the sibling request codes.
#include "shell/billboard.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "base/shellsvc.h"

namespace {

using Board = std::array<unsigned char, BILLBOARD_BYTES>;

TEST(Billboard, ClaimBySlotState)
{
    struct Case { unsigned char state; int result; unsigned char after; };
    const Case cases[] = {
        {0, 0, 1},    // fresh: taken
        {7, 0, 1},    // another simulator left it with the free bit: taken
        {4, 0, 1},
        {3, -1, 3},   // a simulator that died holding it: refused, left as it was
        {1, -1, 1},
        {2, -1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.state));
        Board b{};
        b[BB_SIM_STATE] = c.state;
        b[100] = 0x5a;
        EXPECT_EQ(BillboardClaim(b.data()), c.result);
        EXPECT_EQ(b[BB_SIM_STATE], c.after);
        EXPECT_EQ(b[BB_OPENED], c.result == 0 ? 1 : 0);
        EXPECT_EQ(b[100], 0x5a);  // the siblings' bytes are not touched
    }
}

TEST(Billboard, AliveAndRelease)
{
    Board b{};
    ASSERT_EQ(BillboardClaim(b.data()), 0);
    BillboardSetAlive(b.data());
    EXPECT_EQ(b[BB_SIM_STATE] & 3, 3);
    b[BB_CIRCUIT_LOADED] = 1;
    b[BB_RUN_STATE] = 0x0c;
    b[BB_COMMAND] = 'q';
    b[BB_STATUS] = 'e';
    BillboardRelease(b.data());
    EXPECT_EQ(b[BB_SIM_STATE], 0);
    EXPECT_EQ(b[BB_CIRCUIT_LOADED], 0);
    EXPECT_EQ(b[BB_RUN_STATE], 0);
    EXPECT_EQ(b[BB_STATUS], 'e');  // status stays for the siblings to read
    // a new simulator may take the released slot
    EXPECT_EQ(BillboardClaim(b.data()), 0);
}

TEST(Billboard, ForegroundRequestHeldByBlockingSibling)
{
    struct Case { unsigned char request, presentA, stateA, presentB, stateB; bool due; };
    const Case cases[] = {
        {3, 0, 0, 0, 0, true},
        {3, 0, 2, 0, 2, true},  // states of absent programs do not count
        {3, 0, 0, 1, 2, false},
        {3, 1, 2, 0, 0, false},
        {3, 1, 1, 1, 3, true},
        {1, 0, 0, 0, 0, false},  // addressed to another program
    };
    for (const Case &c : cases) {
        Board b{};
        b[BB_FOREGROUND] = c.request;
        b[BB_WATCHED_A] = c.presentA;
        b[BB_WATCHED_A_STATE] = c.stateA;
        b[BB_WATCHED_B] = c.presentB;
        b[BB_WATCHED_B_STATE] = c.stateB;
        EXPECT_EQ(BillboardForegroundDue(b.data()), c.due);
    }
}

TEST(Billboard, SiblingRequests)
{
    EXPECT_EQ(SiblingRequestCode("ORVA"), 1);
    EXPECT_EQ(SiblingRequestCode("VXAB"), 2);
    EXPECT_EQ(SiblingRequestCode("VXAC"), 4);
    EXPECT_EQ(SiblingRequestCode("VXAD"), 5);
    EXPECT_EQ(SiblingRequestCode("VXAA"), 0);
    EXPECT_EQ(SiblingRequestCode(nullptr), 0);

    Board b{};
    billboard = b.data();
    RequestSiblingForeground("VXAC");
    EXPECT_EQ(b[BB_FOREGROUND], 4);
    RequestSiblingForeground("XXXX");
    EXPECT_EQ(b[BB_FOREGROUND], 4);
    BillboardMarkError();
    EXPECT_EQ(b[BB_STATUS], 'e');

    // without a billboard the request is reported on the error stream
    billboard = nullptr;
    FILE *saved = ErrorStream;
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ErrorStream = f;
    RequestSiblingForeground("ORVA");
    BillboardMarkError();
    ErrorStream = saved;
    std::rewind(f);
    char text[64] = {};
    ASSERT_NE(std::fgets(text, sizeof text, f), nullptr);
    std::fclose(f);
    EXPECT_STREQ(text, "Target task is not running.\n");
}

}  // namespace
