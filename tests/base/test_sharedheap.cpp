// The shared block heap over a buffer standing for a view mapped at a 32-bit address: header
// contents, bump then first fit without splitting, and what it refuses to trust or free.
#include "base/sharedheap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t BASE = 0x30010000u;  // where a 32-bit process would see the view

class BlockHeap : public testing::Test {
protected:
    static constexpr uint32_t SIZE = 4096;
    std::vector<unsigned char> view = std::vector<unsigned char>(SIZE, 0);
    SharedBlockHeap heap;
    void SetUp() override { SharedHeapInit(&heap, view.data(), BASE, SIZE); }

    unsigned char *alloc(uint32_t size) { return static_cast<unsigned char *>(SharedHeapAlloc(&heap, size)); }
    uint32_t offset(const unsigned char *p) const { return static_cast<uint32_t>(p - view.data()); }
    static unsigned char *header(unsigned char *data) { return data - SHARED_HEADER_BYTES; }
};

}  // namespace

TEST_F(BlockHeap, HeadersHoldAbsoluteLittleEndianAddresses)
{
    unsigned char *a = alloc(100);
    unsigned char *b = alloc(50);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(offset(a), 14u);
    EXPECT_EQ(offset(b), 14u + 100 + 14);
    const unsigned char *h = header(b);
    const unsigned char expected[14] = {0xAA, 1,
                                        0x80, 0x00, 0x01, 0x30,   // data BASE + 128
                                        50, 0, 0, 0,              // size
                                        0xB2, 0x00, 0x01, 0x30};  // next BASE + 178
    EXPECT_EQ(std::memcmp(h, expected, 14), 0);
    EXPECT_EQ(get_le32(header(a) + SH_NEXT), BASE + offset(header(b)));
    EXPECT_EQ(SharedHeapAddress(&heap, b), BASE + 128);
    EXPECT_EQ(SharedHeapPointer(&heap, BASE + 128), b);
    EXPECT_EQ(SharedHeapPointer(&heap, BASE + SIZE), nullptr);
    EXPECT_EQ(SharedHeapPointer(&heap, BASE - 1), nullptr);
}

TEST_F(BlockHeap, TopFitNeedsMoreThanSizePlusHeader)
{
    unsigned char *a = alloc(1000);
    ASSERT_NE(a, nullptr);
    uint32_t left = SIZE - heap.top;
    EXPECT_EQ(alloc(left - 14), nullptr);
    EXPECT_EQ(heap.lastError, SHARED_NO_ROOM);
    EXPECT_NE(alloc(left - 15), nullptr);
    EXPECT_EQ(heap.lastError, 0);
    EXPECT_EQ(heap.top, SIZE - 1);
}

TEST_F(BlockHeap, FullHeapReusesFreedBlocksWholeFirstFit)
{
    unsigned char *a = alloc(100);
    unsigned char *b = alloc(200);
    unsigned char *fill = alloc(SIZE - heap.top - 15);
    ASSERT_NE(fill, nullptr);
    SharedHeapFree(&heap, a);
    SharedHeapFree(&heap, b);
    EXPECT_EQ(header(a)[SH_IN_USE], 0);
    struct Case {
        uint32_t size;
        unsigned char *expected;
    };
    // 120 skips a; then 60 takes a and it keeps its 100 bytes; nothing is left after that
    const Case cases[] = {{250, nullptr}, {120, b}, {60, a}, {1, nullptr}};
    for (const Case &c : cases) {
        EXPECT_EQ(alloc(c.size), c.expected) << c.size;
        EXPECT_EQ(heap.lastError, c.expected ? 0 : SHARED_NO_ROOM) << c.size;
    }
    EXPECT_EQ(get_le32(header(a) + SH_SIZE), 100u);
    EXPECT_EQ(get_le32(header(a) + SH_DATA), BASE + 14);
    EXPECT_EQ(header(a)[SH_IN_USE], 1);
}

TEST_F(BlockHeap, OversizedRequestsAreRefused)
{
    EXPECT_EQ(alloc(0xffffffffu), nullptr);  // size + 14 does not wrap round
    EXPECT_EQ(heap.lastError, SHARED_NO_ROOM);
    EXPECT_EQ(alloc(0xfffffff2u), nullptr);
    EXPECT_EQ(alloc(SIZE), nullptr);
    EXPECT_EQ(heap.top, 0u);
    // nothing carved yet and no room at the top: no header to walk
    EXPECT_NE(view[0], SHARED_MARK);
}

TEST_F(BlockHeap, StaleHeadersAboveTheTopAreNeverHandedOut)
{
    unsigned char *a = alloc(100);
    unsigned char *fill = alloc(SIZE - heap.top - 34);
    ASSERT_NE(fill, nullptr);
    ASSERT_EQ(heap.top, SIZE - 20);
    // a free block left at the top by an earlier process, its links reaching past the mapping
    unsigned char *stale = view.data() + heap.top;
    const unsigned char old[14] = {0xAA, 0, 0, 0, 0, 0, 0xD0, 0x07, 0, 0, 0, 0, 0, 0};
    std::memcpy(stale, old, 14);
    put_le32(stale + SH_DATA, BASE + heap.top + 14);
    put_le32(stale + SH_NEXT, BASE + heap.top + 14 + 2000);
    EXPECT_EQ(alloc(500), nullptr);
    EXPECT_EQ(heap.lastError, SHARED_NO_ROOM);
    EXPECT_EQ(stale[SH_IN_USE], 0);
    // a freed block whose next link leaves the live region ends the walk before it is taken
    SharedHeapFree(&heap, a);
    put_le32(header(a) + SH_NEXT, BASE + SIZE + 100);
    EXPECT_EQ(alloc(50), nullptr);
    put_le32(header(a) + SH_NEXT, BASE + 14 + 100);
    EXPECT_EQ(alloc(50), a);
}

TEST_F(BlockHeap, FreeRefusesForeignAndStaleAddresses)
{
    unsigned char *a = alloc(100);
    unsigned char *b = alloc(40);
    // a copy of a's header inside b's data: looks live, but the chain never reaches it
    std::memcpy(b + 4, header(a), 14);
    put_le32(b + 4 + SH_DATA, SharedHeapAddress(&heap, b + 18));
    int local = 0;
    unsigned char *cases[] = {a + 1, a + 50, b + 18, view.data(), view.data() + 3000,
                              reinterpret_cast<unsigned char *>(&local)};
    for (unsigned char *address : cases) {
        heap.lastError = 0;
        SharedHeapFree(&heap, address);
        EXPECT_EQ(heap.lastError, SHARED_BAD_BLOCK);
        EXPECT_EQ(header(a)[SH_IN_USE], 1);
        EXPECT_EQ(header(b)[SH_IN_USE], 1);
    }
    heap.lastError = 0;
    SharedHeapFree(&heap, nullptr);
    EXPECT_EQ(heap.lastError, 0);
    SharedHeapFree(&heap, b);
    EXPECT_EQ(heap.lastError, 0);
    EXPECT_EQ(header(b)[SH_IN_USE], 0);
    EXPECT_EQ(header(a)[SH_IN_USE], 1);
}
