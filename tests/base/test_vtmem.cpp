// Allocator: heap and pool back ends, refusal of a free under the wrong mode, the exhaustion
// report, and the module's small routines (math error hook, thunk registration).
#include "base/vtmem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "base/vtpool.h"
#include "base/vtslab.h"
#include "base/sharedconsole.h"

static unsigned char *bytes(void *p) { return static_cast<unsigned char *>(p); }

static bool all_equal(const void *p, size_t n, unsigned char value)
{
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; i++)
        if (b[i] != value)
            return false;
    return true;
}

// ---- heap back end ----

// Blocks grown one double at a time side by side, as the vectors of a run are, over heap memory
// that held other data: each keeps its values, reads zero where it grew, and (but under
// AddressSanitizer, which keeps blocks exact) mostly stays where it is.
TEST(HeapBackEnd, BlocksGrownALittleAtATimeMostlyStayInPlace)
{
    vtmem_shared_mode = 0;
    std::vector<void *> dirty;
    for (int i = 0; i < 64; i++) {
        dirty.push_back(vtmem_malloc(4096));
        std::memset(dirty.back(), 0xEE, 4096);
    }
    for (void *&d : dirty)
        vtmem_free(&d);
    constexpr int kBlocks = 3, kSteps = 1200;
    double *blocks[kBlocks] = {};
    int moves = 0;
    for (int n = 1; n <= kSteps; n++) {
        for (int b = 0; b < kBlocks; b++) {
            double *before = blocks[b];
            blocks[b] = static_cast<double *>(vtmem_realloc(blocks[b], size_t(n) * sizeof(double)));
            moves += before && blocks[b] != before;
            ASSERT_EQ(vtmem_size(blocks[b]), size_t(n) * sizeof(double));
            ASSERT_TRUE(all_equal(blocks[b] + (n - 1), sizeof(double), 0)) << b << " at " << n;
            blocks[b][n - 1] = b * 10000.0 + n;
        }
    }
    for (int b = 0; b < kBlocks; b++) {
        for (int n = 1; n <= kSteps; n++)
            ASSERT_EQ(blocks[b][n - 1], b * 10000.0 + n) << b << " at " << n;
        // shrunk and grown again: what it gave up reads zero
        blocks[b] = static_cast<double *>(vtmem_realloc(blocks[b], 100 * sizeof(double)));
        blocks[b] = static_cast<double *>(vtmem_realloc(blocks[b], 101 * sizeof(double)));
        EXPECT_EQ(blocks[b][99], b * 10000.0 + 100);
        EXPECT_TRUE(all_equal(blocks[b] + 100, sizeof(double), 0));
        vtmem_free(&blocks[b]);
    }
    if (!VX_EXACT_BLOCKS) {
        EXPECT_LT(moves, kBlocks * 60);  // slab classes every 8 bytes to 256, then a few on the heap
    }
}

TEST(HeapBackEnd, BlocksAreZeroFilledAndGrownPartsToo)
{
    vtmem_shared_mode = 0;
    EXPECT_EQ(vtmem_malloc(0), nullptr);

    char *p = static_cast<char *>(vtmem_malloc(100));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(all_equal(p, 100, 0));
    EXPECT_EQ(vtmem_size(p), 100u);
    std::memset(p, 0xFF, 100);
    p = static_cast<char *>(vtmem_realloc(p, 40));
    EXPECT_EQ(vtmem_size(p), 40u);
    p = static_cast<char *>(vtmem_realloc(p, 4000));
    EXPECT_TRUE(all_equal(p, 40, 0xFF));
    EXPECT_TRUE(all_equal(p + 40, 4000 - 40, 0));  // not the bytes the block held before its shrink

    void *c = vtmem_calloc(400, 8);
    EXPECT_EQ(vtmem_size(c), 3200u);
    EXPECT_TRUE(all_equal(c, 3200, 0));
    void *z = vtmem_zero(3, 5);
    EXPECT_TRUE(all_equal(z, 15, 0));
    void *fresh = vtmem_realloc(nullptr, 24);
    EXPECT_TRUE(all_equal(fresh, 24, 0));

    // blocks large enough to ask for large pages, and one that grows into that size
    const size_t large = size_t(6) << 20;
    char *big = static_cast<char *>(vtmem_zero(large, 1));
    EXPECT_TRUE(all_equal(big, large, 0));
    std::memset(big, 0x5A, large);
    big = static_cast<char *>(vtmem_realloc(big, 2 * large));
    EXPECT_TRUE(all_equal(big, large, 0x5A));
    EXPECT_TRUE(all_equal(big + large, large, 0));
    char *grown = static_cast<char *>(vtmem_malloc(1000));
    std::memset(grown, 0x11, 1000);
    grown = static_cast<char *>(vtmem_realloc(grown, large + 1));
    EXPECT_TRUE(all_equal(grown, 1000, 0x11));
    EXPECT_TRUE(all_equal(grown + 1000, large + 1 - 1000, 0));
    vtmem_free(&big);
    vtmem_free(&grown);

    vtmem_free(&p);
    EXPECT_EQ(p, nullptr);
    vtmem_free(&p);       // a variable holding NULL
    vtmem_free(nullptr);  // no variable at all
    vtmem_release(c);
    EXPECT_EQ(c, nullptr);
    vtmem_free_block(z);
    vtmem_free(&fresh);
}

TEST(HeapBackEnd, AddressTheHeapDoesNotKnowIsNotFreed)
{
    vtmem_shared_mode = 0;
    char *b = static_cast<char *>(vtmem_malloc(64));
    testing::internal::CaptureStderr();
    vtmem_free_block(b + 32);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vtmem_free: HeapFree failed\n");
    EXPECT_EQ(vtmem_size(b), 64u);
    vtmem_free(&b);
}

TEST(HeapBackEndDeathTest, ExhaustionReportsAndEndsTheProgram)
{
    vtmem_shared_mode = 0;
    EXPECT_EXIT(vtmem_malloc(SIZE_MAX - 4), testing::ExitedWithCode(1),
                "vtmem_malloc: Internal Error: can't allocate .* bytes.");
    EXPECT_EXIT(vtmem_calloc(SIZE_MAX / 2, 4), testing::ExitedWithCode(1), "vtmem_malloc: Heap Allocation error");
    void *p = vtmem_malloc(8);
    EXPECT_EXIT(vtmem_realloc(p, SIZE_MAX - 4), testing::ExitedWithCode(1),
                "   --> Available Physical Memory: .* bytes   --> Available Page File: .* bytes");
    vtmem_free(&p);
}

// Small blocks come from slabs (not in a build with AddressSanitizer, which keeps them apart):
// no header per block, yet the sizes asked for are kept, moves between size classes keep the
// contents and zero-fill the rest, and a wrong or repeated free is refused.
TEST(HeapBackEnd, SmallBlocksInSlabs)
{
    vtmem_shared_mode = 0;
    std::vector<unsigned char *> blocks;
    for (size_t size = 1; size <= 300; size++) {
        auto *b = static_cast<unsigned char *>(vtmem_malloc(size));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(all_equal(b, size, 0)) << size;
        EXPECT_EQ(vtmem_size(b), size);
        if (SlabRegion(b)) {  // what any record of the size can need
            const size_t room = (size + 7) / 8 * 8;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % (room % 16 ? 8 : 16), 0u) << size;
        }
        std::memset(b, int(size), size);
        blocks.push_back(b);
    }
    for (size_t size = 1; size <= 300; size++)
        EXPECT_TRUE(all_equal(blocks[size - 1], size, (unsigned char)size)) << size;

    struct Case {
        size_t from, to;
    };
    const Case cases[] = {{17, 23}, {20, 30}, {30, 20}, {20, 200}, {200, 20}, {100, 3000}, {3000, 100}, {250, 257}, {10, 0}};
    for (const Case &c : cases) {
        auto *b = static_cast<unsigned char *>(vtmem_malloc(c.from));
        std::memset(b, 0xA5, c.from);
        b = static_cast<unsigned char *>(vtmem_realloc(b, c.to));
        size_t kept = c.from < c.to ? c.from : c.to;
        EXPECT_EQ(vtmem_size(b), c.to) << c.from << " -> " << c.to;
        EXPECT_TRUE(all_equal(b, kept, 0xA5)) << c.from << " -> " << c.to;
        EXPECT_TRUE(all_equal(b + kept, c.to - kept, 0)) << c.from << " -> " << c.to;
        if (c.to) {  // back to the first size: what the shrink gave up reads zero
            b = static_cast<unsigned char *>(vtmem_realloc(b, c.from));
            EXPECT_TRUE(all_equal(b + kept, c.from - kept, 0)) << c.from << " -> " << c.to;
        }
        vtmem_free(&b);
    }

    unsigned char *b = blocks[47];
    unsigned char *copy = b;
    bool slab = SlabRegion(b);
    testing::internal::CaptureStderr();
    vtmem_free_block(b + 16);  // inside a block
    vtmem_free(&b);
    if (slab)
        vtmem_free_block(copy);  // a second time (a heap block's header would be gone)
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              slab ? "vtmem_free: HeapFree failed\nvtmem_free: HeapFree failed\n"
                   : "vtmem_free: HeapFree failed\n");
    blocks[47] = nullptr;
    void *again = vtmem_malloc(48);  // the freed block is used again, zero-filled
    EXPECT_TRUE(all_equal(again, 48, 0));
    vtmem_free(&again);
    for (unsigned char *&block : blocks)
        vtmem_free(&block);
}

// ---- pool back end ----

// Every test starts on an empty shared object with no pools, in shared mode.
class PoolBackEnd : public testing::Test {
protected:
    void SetUp() override
    {
        SharedArenaReset();
        PoolReset();
        vtmem_shared_mode = 1;
    }
    void TearDown() override
    {
        vtmem_shared_mode = 0;
        PoolReset();
        SharedArenaReset();
    }
    static PoolBlockHeader *hdr(void *data) { return PoolHeaderOf(data); }
    static PoolBlockHeader *next_of(void *data) { return hdr(data)->next.get(); }
    static void *data_of(PoolBlockHeader *h) { return bytes(h) + 8; }
    // Allocates the free block that follows the block, whole; the search resumes there.
    void *fill_after(void *data)
    {
        PoolBlockHeader *rest = next_of(data);
        EXPECT_EQ(rest->tag, POOL_TAG_FREE);
        void *fill = vtmem_malloc(rest->size);
        EXPECT_EQ(fill, data_of(rest));
        return fill;
    }
    // The shared heap's header of the block at the address.
    static uint32_t shared_size(void *block)
    {
        uint32_t size;
        std::memcpy(&size, bytes(block) - 14 + 6, 4);
        return size;
    }
    static int shared_in_use(void *block) { return bytes(block)[-14 + 1]; }
    unsigned char *first_pool() { return SharedArenaBase() + 14; }
};

TEST_F(PoolBackEnd, FreshPoolAndTheEmptyBlock)
{
    void *p = vtmem_malloc(0);  // a valid block of footprint 8 in pool mode
    ASSERT_EQ(p, first_pool() + 24 + 8);
    EXPECT_EQ(shared_size(first_pool()), POOL_BYTES);
    EXPECT_EQ(hdr(p)->size, 0);
    EXPECT_EQ(hdr(p)->slack, 8);
    EXPECT_EQ(hdr(p)->tag, POOL_TAG_USED);
    PoolBlockHeader *rest = next_of(p);
    EXPECT_EQ(bytes(rest), bytes(hdr(p)) + 8);
    EXPECT_EQ(rest->size, 15000 - 8 - 8);
    EXPECT_EQ(rest->tag, POOL_TAG_FREE);
    EXPECT_EQ(rest->next.get(), hdr(p));  // circular
    EXPECT_TRUE(PoolOwns(p));
    vtmem_free(&p);
    EXPECT_EQ(p, nullptr);
}

TEST_F(PoolBackEnd, CallocReusesDirtyMemoryZeroed)
{
    void *p = vtmem_malloc(3200);
    fill_after(p);
    std::memset(p, 0xFF, 3200);
    void *dirty = p;
    vtmem_free(&p);
    void *c = vtmem_calloc(400, 8);
    EXPECT_EQ(c, dirty);
    EXPECT_TRUE(all_equal(c, 3200, 0));
    void *z = vtmem_zero(2, 8);
    EXPECT_TRUE(all_equal(z, 16, 0));
}

TEST_F(PoolBackEnd, ExactlyFifteenThousandFillsAFreshPool)
{
    void *a = vtmem_malloc(15000);
    EXPECT_EQ(a, first_pool() + 32);
    EXPECT_EQ(hdr(a)->size, 15000);
    EXPECT_EQ(hdr(a)->slack, 8);
    EXPECT_EQ(next_of(a), hdr(a));  // nothing split off
    void *b = vtmem_malloc(1);      // needs a second pool, cut right after the first
    EXPECT_EQ(b, first_pool() + POOL_BYTES + 14 + 32);
}

TEST_F(PoolBackEnd, FirstFitSkipsSmallHolesAndSplits)
{
    void *a = vtmem_malloc(100);
    vtmem_malloc(8);
    void *c = vtmem_malloc(200);
    void *d = vtmem_malloc(8);
    fill_after(d);
    void *hole_a = a, *hole_c = c;
    vtmem_free(&a);
    vtmem_free(&c);

    void *x = vtmem_malloc(150);  // footprint 160: a's 112 is too small
    EXPECT_EQ(x, hole_c);
    EXPECT_EQ(hdr(x)->size, 150);
    EXPECT_EQ(hdr(x)->slack, 10);
    PoolBlockHeader *rest = next_of(x);
    EXPECT_EQ(bytes(rest), bytes(hdr(x)) + 160);
    EXPECT_EQ(rest->size, 200 - 160 - 8);
    void *y = vtmem_malloc(20);  // the search resumes at the split-off rest, which fits
    EXPECT_EQ(y, data_of(rest));
    EXPECT_EQ(hdr(hole_a)->tag, POOL_TAG_FREE);
}

TEST_F(PoolBackEnd, FreeNeighboursAreJoinedBySearch)
{
    void *a = vtmem_malloc(100);
    void *b = vtmem_malloc(100);
    void *c = vtmem_malloc(8);
    fill_after(c);
    void *start = a;
    vtmem_free(&a);
    vtmem_free(&b);
    void *x = vtmem_malloc(200);  // fits only in the two 112-byte footprints joined
    EXPECT_EQ(x, start);
    EXPECT_EQ(hdr(x)->size, 200);
    EXPECT_EQ(hdr(x)->slack, 8);
    EXPECT_EQ(next_of(x), hdr(c));
}

// A search that begins at a free block right after another free block must not let that
// neighbour swallow its start block, or it would never come back round to end.
TEST_F(PoolBackEnd, SearchNeverSwallowsItsStartBlock)
{
    void *a = vtmem_malloc(100);
    void *s = vtmem_malloc(100);
    void *b = vtmem_malloc(8);
    fill_after(b);
    vtmem_free(&a);
    vtmem_free(&s);
    a = vtmem_malloc(100);  // joins the two, takes the front, leaves the rest as the scan position
    PoolBlockHeader *rest = next_of(a);
    ASSERT_EQ(rest->tag, POOL_TAG_FREE);
    void *front = a;
    vtmem_free(&a);

    void *big = vtmem_malloc(5000);  // fits nowhere in the first pool
    EXPECT_EQ(big, first_pool() + POOL_BYTES + 14 + 32);
    EXPECT_EQ(next_of(front), rest);
    EXPECT_EQ(rest->next.get(), hdr(b));
}

TEST_F(PoolBackEnd, ReallocMovedBySmallGrowthGetsHeadroom)
{
    char *p = static_cast<char *>(vtmem_malloc(300));
    vtmem_malloc(8);  // in use right after p
    void *d = vtmem_malloc(400);
    void *e = vtmem_malloc(8);
    fill_after(e);
    std::memset(p, 0x5A, 300);
    std::memset(d, 0xEE, 400);
    void *hole = d;
    vtmem_free(&d);

    char *r = static_cast<char *>(vtmem_realloc(p, 310));
    EXPECT_EQ(r, hole);  // allocated for 358 bytes, footprint 368
    EXPECT_EQ(hdr(r)->size, 310);
    EXPECT_EQ(hdr(r)->slack, 58);
    EXPECT_TRUE(all_equal(r, 300, 0x5A));
    EXPECT_TRUE(all_equal(r + 300, 10, 0));  // the dirty hole does not show through
    EXPECT_EQ(hdr(p)->tag, POOL_TAG_FREE);

    char *s = static_cast<char *>(vtmem_realloc(r, 340));
    EXPECT_EQ(s, r);
    EXPECT_EQ(hdr(s)->size, 340);
    EXPECT_TRUE(all_equal(s + 310, 30, 0));
}

TEST_F(PoolBackEnd, ShrinkBy63StaysBy64Moves)
{
    char *p = static_cast<char *>(vtmem_malloc(400));
    vtmem_malloc(8);
    for (int i = 0; i < 400; i++)
        p[i] = static_cast<char>(i);
    EXPECT_EQ(vtmem_realloc(p, 337), p);
    EXPECT_EQ(hdr(p)->size, 400);
    char *q = static_cast<char *>(vtmem_realloc(p, 336));
    EXPECT_NE(q, p);
    EXPECT_EQ(hdr(q)->size, 336);
    EXPECT_EQ(hdr(q)->slack, 56);  // footprint of 336 + 48 headroom
    for (int i = 0; i < 336; i++)
        ASSERT_EQ(q[i], static_cast<char>(i));
}

TEST_F(PoolBackEnd, GrowthInPlaceZeroFillsTheJoinedSpace)
{
    unsigned char *p = bytes(vtmem_malloc(100));
    void *q = vtmem_malloc(100);
    void *r = vtmem_malloc(8);
    std::memset(p, 0xFF, 100);
    std::memset(q, 0xFF, 100);
    vtmem_free(&q);
    EXPECT_EQ(vtmem_realloc(p, 200), p);
    EXPECT_EQ(hdr(p)->size, 200);
    EXPECT_TRUE(all_equal(p, 100, 0xFF));
    EXPECT_TRUE(all_equal(p + 100, 100, 0));
    EXPECT_EQ(next_of(p), hdr(r));
}

TEST_F(PoolBackEnd, ShrinkInPlaceGivesJoinedSpaceBack)
{
    void *p = vtmem_malloc(200);
    void *q = vtmem_malloc(200);
    void *r = vtmem_malloc(8);
    vtmem_free(&q);
    EXPECT_EQ(vtmem_realloc(p, 150), p);  // by less than 64: kept as it was
    EXPECT_EQ(hdr(p)->size, 200);
    EXPECT_EQ(hdr(p)->slack, 8);
    PoolBlockHeader *freed = next_of(p);
    EXPECT_EQ(bytes(freed), bytes(hdr(p)) + 208);
    EXPECT_EQ(freed->tag, POOL_TAG_FREE);
    EXPECT_EQ(freed->next.get(), hdr(r));
}

TEST_F(PoolBackEnd, LargeBlockStubAndRegion)
{
    unsigned char *p = bytes(vtmem_malloc(15001));
    void *stub = first_pool() + 32;
    PoolLargeStub *s = static_cast<PoolLargeStub *>(stub);
    EXPECT_EQ(hdr(stub)->size, POOL_LARGE_MARK);
    EXPECT_EQ(hdr(stub)->slack, 24);
    EXPECT_EQ(s->capacity, 15104u);
    EXPECT_EQ(s->size, 15001u);
    unsigned char *region = p - 8;
    EXPECT_EQ(region, first_pool() + POOL_BYTES + 14);  // cut from the shared heap after the pool
    EXPECT_EQ(shared_size(region), 15104u + 8);
    EXPECT_EQ(reinterpret_cast<PoolRegionHeader *>(region)->mark, POOL_LARGE_MARK);
    EXPECT_EQ(reinterpret_cast<PoolRegionHeader *>(region)->stub.get(), s);
    EXPECT_TRUE(all_equal(p, 15001, 0));
    EXPECT_EQ(vtmem_size(p), 15001u);
    EXPECT_TRUE(PoolOwns(p));

    fill_after(stub);
    void *large = p;
    vtmem_free(&large);
    EXPECT_EQ(shared_in_use(region), 0);  // the region went back to the shared heap
    EXPECT_EQ(hdr(stub)->size, 0);
    EXPECT_EQ(hdr(stub)->tag, POOL_TAG_FREE);
    EXPECT_EQ(vtmem_malloc(16), stub);    // the stub serves up to 16 bytes
    EXPECT_NE(bytes(vtmem_malloc(1)), bytes(stub) + 24);
}

TEST_F(PoolBackEnd, LargeBlockGrowthIsZeroFilled)
{
    unsigned char *p = bytes(vtmem_malloc(15100));
    std::memset(p, 0xFF, 15100);
    EXPECT_EQ(vtmem_realloc(p, 15001), p);  // within the capacity of 15104
    EXPECT_EQ(vtmem_realloc(p, 15100), p);
    EXPECT_TRUE(all_equal(p, 15001, 0xFF));
    EXPECT_TRUE(all_equal(p + 15001, 99, 0));

    unsigned char *old_region = p - 8;
    unsigned char *q = bytes(vtmem_realloc(p, 20000));
    EXPECT_NE(q, p);
    EXPECT_EQ(shared_in_use(old_region), 0);
    EXPECT_EQ(vtmem_size(q), 20000u);
    EXPECT_EQ(reinterpret_cast<PoolRegionHeader *>(q - 8)->stub.get()->capacity, 20224u);
    EXPECT_TRUE(all_equal(q, 15001, 0xFF));
    EXPECT_TRUE(all_equal(q + 15001, 20000 - 15001, 0));

    unsigned char *small = bytes(vtmem_malloc(100));
    std::memset(small, 0x11, 100);
    unsigned char *grown = bytes(vtmem_realloc(small, 16000));  // an ordinary block becomes large
    EXPECT_EQ(vtmem_size(grown), 16000u);
    EXPECT_TRUE(all_equal(grown, 100, 0x11));
    EXPECT_TRUE(all_equal(grown + 100, 16000 - 100, 0));
    EXPECT_EQ(hdr(small)->tag, POOL_TAG_FREE);
}

TEST_F(PoolBackEnd, FullSharedObjectGivesNullQuietly)
{
    int pools = 0;
    testing::internal::CaptureStderr();
    while (vtmem_malloc(15000))
        pools++;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(pools, int(SHARED_OBJECT_BYTES / (POOL_BYTES + 14)));
    EXPECT_EQ(g_shared_error, -4097);
    EXPECT_EQ(vtmem_malloc(15001), nullptr);  // no pool for the stub either
}

TEST_F(PoolBackEnd, FreeOrResizeUnderTheWrongModeIsRefused)
{
    vtmem_shared_mode = 0;
    void *heap = vtmem_malloc(64);
    vtmem_shared_mode = 1;
    void *pool = vtmem_malloc(64);
    std::memset(pool, 0x33, 64);

    void *variable = heap;
    testing::internal::CaptureStderr();
    vtmem_free(&variable);
    EXPECT_EQ(vtmem_realloc(heap, 128), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vtmem_free: Internal Error: heap block freed in shared mode\n"
              "vtmem_realloc: Internal Error: heap block resized in shared mode\n");
    EXPECT_EQ(variable, nullptr);

    vtmem_shared_mode = 0;
    variable = pool;
    testing::internal::CaptureStderr();
    vtmem_free(&variable);
    EXPECT_EQ(vtmem_realloc(pool, 128), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vtmem_free: Internal Error: shared block freed in heap mode\n"
              "vtmem_realloc: Internal Error: shared block resized in heap mode\n");
    EXPECT_EQ(variable, nullptr);

    // Both blocks are untouched and go back under their own mode.
    EXPECT_EQ(vtmem_size(heap), 64u);
    EXPECT_EQ(hdr(pool)->tag, POOL_TAG_USED);
    EXPECT_TRUE(all_equal(pool, 64, 0x33));
    vtmem_free(&heap);
    vtmem_shared_mode = 1;
    vtmem_free(&pool);
    EXPECT_EQ(hdr(first_pool() + 32)->tag, POOL_TAG_FREE);
}

TEST_F(PoolBackEnd, ReallocOfNullAllocates)
{
    void *p = vtmem_realloc(nullptr, 40);
    EXPECT_TRUE(PoolOwns(p));
    EXPECT_TRUE(all_equal(p, 40, 0));
}

// ---- the module's small routines ----

TEST(MathErrorHook, AnswersByKind)
{
    struct Case {
        int kind;
        const char *name;
        double arg1;
        double retval;
        int handled;
        double answer;
    };
    const Case cases[] = {
        {1, "log10", -100.0, 0.0, 1, 2.0},   // log10 of the magnitude
        {1, "log", -100.0, 7.0, 0, 7.0},     // other domain errors keep the default
        {2, "log10", 0.0, -5.0, 0, -5.0},
        {3, "exp", 1000.0, 1.0, 1, 1e200},
        {3, "exp", 1000.0, -1.0, 1, -1e200},
        {4, "exp", -1000.0, 1e-310, 1, 0.0},
        {5, "sin", 1e300, 0.25, 1, 0.25},
        {6, "sin", 1e20, 0.5, 1, 0.5},
        {9, "sin", 0.0, 3.0, 0, 3.0},
    };
    for (const Case &c : cases) {
        MathError error{c.kind, c.name, c.arg1, 0.0, c.retval};
        EXPECT_EQ(MathErrorHook(&error), c.handled) << c.kind << " " << c.name;
        EXPECT_DOUBLE_EQ(error.retval, c.answer) << c.kind << " " << c.name;
    }
}

#if defined(_WIN32)
// The C run time of the Windows build calls the hook.
TEST(MathErrorHook, RegisteredWithTheRunTime)
{
    volatile double x = -100.0;
    EXPECT_DOUBLE_EQ(std::log10(x), 2.0);
}
#endif

TEST(VtmemModule, ThunkRegistrationAndSmallRoutines)
{
    EXPECT_EQ(RegisterMemoryThunk(nullptr, 1, nullptr), 1);
    EXPECT_EQ(RegisterMemoryThunk(nullptr, 1, nullptr), 1);
    EXPECT_EQ(RegisterMemoryThunk(nullptr, 0, nullptr), 1);
    EXPECT_EQ(RegisterMemoryThunk(nullptr, 0, nullptr), 1);
    EXPECT_EQ(RegisterMemoryThunk(nullptr, 3, nullptr), 3);
    EXPECT_EQ(null_routine(), 0);
    EXPECT_GT(vtmem_available(), 0u);
}
