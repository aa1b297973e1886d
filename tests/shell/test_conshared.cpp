// Console shared-object heap: blocks cut from the top with their 14-byte headers, freed
// blocks reused whole by first fit, and the two error words.
#include "base/sharedconsole.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/shellsvc.h"

namespace {

class SharedHeap : public testing::Test {
protected:
    void SetUp() override { SharedArenaReset(); }
    void TearDown() override { SharedArenaReset(); }

    static unsigned char *header(void *block) { return static_cast<unsigned char *>(block) - SHARED_HEADER_BYTES; }
    static uint32_t word_at(void *block, int offset)
    {
        uint32_t word;
        std::memcpy(&word, header(block) + offset, 4);
        return word;
    }
    // What an address field holds for the address: the address itself in a 32-bit build,
    // its offset from the arena's base in a 64-bit one.
    static uint32_t address_word(void *address)
    {
        uintptr_t a = reinterpret_cast<uintptr_t>(address);
        if (sizeof(void *) == 4)
            return static_cast<uint32_t>(a);
        return static_cast<uint32_t>(a - reinterpret_cast<uintptr_t>(SharedArenaBase()));
    }
    static uint32_t left_after(void *block, uint32_t size)
    {
        unsigned char *end = static_cast<unsigned char *>(block) + size;
        return SHARED_OBJECT_BYTES - static_cast<uint32_t>(end - SharedArenaBase());
    }
};

}  // namespace

TEST_F(SharedHeap, BlocksAreCutFromTheTopWithHeaders)
{
    unsigned char *a = static_cast<unsigned char *>(SharedAlloc(100));
    unsigned char *b = static_cast<unsigned char *>(SharedAlloc(50));
    ASSERT_EQ(a, SharedArenaBase() + 14);
    EXPECT_EQ(b, a + 100 + 14);
    EXPECT_EQ(g_shared_error, 0);
    EXPECT_EQ(header(a)[0], 0xAA);
    EXPECT_EQ(header(a)[1], 1);
    EXPECT_EQ(word_at(a, 2), address_word(a));
    EXPECT_EQ(word_at(a, 6), 100u);
    EXPECT_EQ(word_at(a, 10), address_word(header(b)));
}

TEST_F(SharedHeap, TopMustHoldMoreThanSizePlusHeader)
{
    void *a = SharedAlloc(1000);
    uint32_t left = left_after(a, 1000);
    EXPECT_EQ(SharedAlloc(left - 14), nullptr);
    EXPECT_EQ(g_shared_error, -4097);
    EXPECT_NE(SharedAlloc(left - 15), nullptr);
    EXPECT_EQ(g_shared_error, 0);
}

TEST_F(SharedHeap, NothingCarvedAndNoRoomFailsAtOnce)
{
    EXPECT_EQ(SharedAlloc(SHARED_OBJECT_BYTES), nullptr);
    EXPECT_EQ(g_shared_error, -4097);
    EXPECT_EQ(SharedAlloc(0xffffffffu), nullptr);  // size + header does not wrap round
    EXPECT_EQ(SharedAlloc(SHARED_OBJECT_BYTES - 15), SharedArenaBase() + 14);
}

TEST_F(SharedHeap, FreedBlocksAreReusedWholeFirstFit)
{
    void *a = SharedAlloc(100);
    void *b = SharedAlloc(200);
    void *fill = SharedAlloc(left_after(b, 200) - 15);
    ASSERT_NE(fill, nullptr);  // one byte is left above the top
    SharedFree(a);
    SharedFree(b);
    EXPECT_EQ(header(a)[1], 0);
    EXPECT_EQ(SharedAlloc(250), nullptr);
    EXPECT_EQ(g_shared_error, -4097);
    EXPECT_EQ(SharedAlloc(150), b);  // a is too small
    EXPECT_EQ(SharedAlloc(60), a);   // and keeps its 100 bytes
    EXPECT_EQ(word_at(a, 6), 100u);
    EXPECT_EQ(header(a)[1], 1);
    EXPECT_EQ(SharedAlloc(1), nullptr);
}

TEST_F(SharedHeap, FreeingWhatWasNotAllocatedChangesNothing)
{
    unsigned char *a = static_cast<unsigned char *>(SharedAlloc(100));
    int outside = 0;
    struct Case {
        void *address;
    };
    const Case cases[] = {{a + 1}, {a + 50}, {&outside}, {SharedArenaBase()}, {SharedArenaBase() + 500000}};
    for (const Case &c : cases) {
        g_shared_error = 0;
        SharedFree(c.address);
        EXPECT_EQ(g_shared_error, -4096);
        EXPECT_EQ(header(a)[1], 1);
    }
    g_shared_error = 0;
    SharedFree(nullptr);
    EXPECT_EQ(g_shared_error, 0);
    SharedFree(a);
    EXPECT_EQ(header(a)[1], 0);
}
