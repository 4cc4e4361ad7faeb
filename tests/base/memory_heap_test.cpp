#include "base/memory_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/system.h"

namespace {

constexpr int32_t kH = cMemoryHeap::kHeaderSize;
constexpr int32_t kSplit = cMemoryHeap::kMinSplitRemainder + kH;  // remainder that splits
const int32_t kStartSizesKb[5] = {24576, 4096, 4096, 4096, 24576};
constexpr int32_t kFirstArena = 24576 * 1024;

int32_t aligned(int32_t n) { return (n + cMemoryHeap::kAlign - 1) & ~(cMemoryHeap::kAlign - 1); }

uint8_t* bytes(void* p) { return static_cast<uint8_t*>(p); }

struct StartHeap {
    cMemoryHeap heap;
    StartHeap() { heap.init(5, kStartSizesKb); }
};

struct OneArena {
    cMemoryHeap heap;
    explicit OneArena(int32_t kb) { heap.init(1, &kb); }
};

TEST(MemoryHeap, FirstRequestCommitsFirstArenaAndLeavesTheRestFree) {
    OneArena h(24576);
    void* p = h.heap.alloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(h.heap.statistics().committed[0], kFirstArena);
    EXPECT_EQ(h.heap.statistics().allocated, aligned(100));

    // The free block behind it holds exactly the rest of the arena: a request of
    // that size takes it whole, right behind the first block, and nothing is left.
    const int32_t rest = kFirstArena - aligned(100) - 2 * kH;
    void* q = h.heap.alloc(rest);
    EXPECT_EQ(bytes(q), bytes(p) + aligned(100) + kH);
    EXPECT_EQ(h.heap.statistics().allocated, kFirstArena - 2 * kH);
    EXPECT_EQ(h.heap.alloc(1), nullptr);
}

TEST(MemoryHeap, StartArenasCommitOnlyTheFirst) {
    StartHeap h;
    ASSERT_NE(h.heap.alloc(100), nullptr);
    const tHeapStatistics& s = h.heap.statistics();
    EXPECT_EQ(s.committed[0], kFirstArena);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(s.committed[i], 0) << i;
}

TEST(MemoryHeap, FreshArenaSplitsOnlyWhenTheRestCanStandAlone) {
    struct Case {
        int32_t request;
        int32_t counted;  // bytes the statistics count
    } cases[] = {
        {kFirstArena - kH, kFirstArena - kH},                          // the whole arena
        {kFirstArena - kH - kSplit + 16, kFirstArena - kH},            // rest too small: whole
        {kFirstArena - kH - kSplit, kFirstArena - kH - kSplit},        // rest of 1024: split
    };
    for (const Case& c : cases) {
        StartHeap h;
        ASSERT_NE(h.heap.alloc(c.request), nullptr) << c.request;
        EXPECT_EQ(h.heap.statistics().allocated, c.counted) << c.request;
        EXPECT_EQ(h.heap.statistics().committed[0], kFirstArena) << c.request;
    }
}

TEST(MemoryHeap, RefusesSizesNoArenaCanHold) {
    const int32_t bad[] = {kFirstArena - kH + 1, 2147483647, 2147483647 - 15, -1, -16,
                           -2147483647 - 1};
    for (int32_t n : bad) {
        StartHeap h;
        EXPECT_EQ(h.heap.alloc(n), nullptr) << n;
        EXPECT_EQ(h.heap.statistics().committed[0], 0) << n;
        EXPECT_EQ(h.heap.statistics().blocks, 0) << n;
    }
}

TEST(MemoryHeap, RequestsAreAlignedUpwards) {
    struct Case {
        int32_t request, taken;
    } cases[] = {{1, 16}, {5, 16}, {16, 16}, {17, 32}, {100, 112}, {0, 16}};
    for (const Case& c : cases) {
        OneArena h(64);
        void* p = h.heap.alloc(c.request);
        void* q = h.heap.alloc(1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % cMemoryHeap::kAlign, 0u);
        EXPECT_EQ(bytes(q) - bytes(p), c.taken + kH) << c.request;
        EXPECT_EQ(h.heap.statistics().allocated, c.taken + 16) << c.request;
    }
}

TEST(MemoryHeap, FoundBlockIsSplitAtTheThreshold) {
    const int32_t n = 256;
    struct Case {
        int32_t freeBlock;
        bool split;
    } cases[] = {{n + kSplit - cMemoryHeap::kAlign, false}, {n + kSplit, true}};
    for (const Case& c : cases) {
        OneArena h(64);
        void* gap = h.heap.alloc(c.freeBlock);
        ASSERT_NE(h.heap.alloc(16), nullptr);  // fence: keeps the gap from merging
        h.heap.free(gap);
        const int32_t before = h.heap.statistics().allocated;

        void* p = h.heap.alloc(n);
        EXPECT_EQ(p, gap);
        EXPECT_EQ(h.heap.statistics().allocated - before, c.split ? n : c.freeBlock);
        if (c.split) {
            // The split-off block is free, 1024 bytes, right behind the new block.
            EXPECT_EQ(bytes(h.heap.alloc(cMemoryHeap::kMinSplitRemainder)), bytes(p) + n + kH);
        }
    }
}

TEST(MemoryHeap, FreeMergesNeighboursAndIgnoresRepeats) {
    OneArena h(64);
    void* a = h.heap.alloc(256);
    void* b = h.heap.alloc(256);
    void* c = h.heap.alloc(256);
    ASSERT_NE(h.heap.alloc(256), nullptr);  // fence
    h.heap.free(a);
    h.heap.free(c);
    h.heap.free(b);
    const tHeapStatistics after = h.heap.statistics();
    EXPECT_EQ(after.blocks, 1);
    EXPECT_EQ(after.allocated, 256);

    // Freeing again, whether the block was absorbed or absorbed others, changes nothing.
    h.heap.free(a);
    h.heap.free(b);
    h.heap.free(c);
    EXPECT_EQ(h.heap.statistics().blocks, after.blocks);
    EXPECT_EQ(h.heap.statistics().allocated, after.allocated);

    // One free block covers all three payloads and the two inner headers.
    const int32_t merged = 3 * 256 + 2 * kH;
    void* whole = h.heap.alloc(merged);
    EXPECT_EQ(whole, a);
    EXPECT_EQ(h.heap.statistics().allocated, 256 + merged);
}

TEST(MemoryHeap, IgnoresNullAndPointersItDoesNotHold) {
    OneArena h(64);
    void* a = h.heap.alloc(64);
    int local = 0;
    h.heap.free(nullptr);
    h.heap.free(&local);
    h.heap.free(bytes(a) + 8);  // inside a block, off the alignment
    EXPECT_EQ(h.heap.statistics().blocks, 1);
    EXPECT_EQ(h.heap.statistics().allocated, 64);
}

// A pointer on the alignment inside a block is not the start of a block, even
// when the bytes before it look like a header in use: freeing it must leave
// the chain and the statistics whole.
TEST(MemoryHeap, FreeIgnoresPointersThatDoNotStartABlock) {
    OneArena h(64);
    void* a = h.heap.alloc(256);
    void* b = h.heap.alloc(256);
    // Player data that happens to read as {prev: a's header, next: none, size: -64}.
    uint8_t* forged = bytes(a) + 64;
    void* prev = bytes(a) - kH;
    void* next = nullptr;
    const int32_t size = -64;
    std::memcpy(forged, &prev, sizeof prev);
    std::memcpy(forged + 8, &next, sizeof next);
    std::memcpy(forged + 16, &size, sizeof size);
    h.heap.free(forged + kH);
    EXPECT_EQ(h.heap.statistics().blocks, 2);
    EXPECT_EQ(h.heap.statistics().allocated, 512);
    // The chain still hands out what it should: all of the arena in one block.
    h.heap.free(a);
    h.heap.free(b);
    EXPECT_EQ(h.heap.alloc(64 * 1024 - kH), a);
}

// A commit the system refuses (strict overcommit) is no kill: the next arena
// is tried, and with none left the request is refused.
TEST(MemoryHeap, ARefusedCommitTakesTheNextArenaThenNull) {
    static int refusals = 0;
    static int calls = 0;
    const int32_t sizes[3] = {64, 64, 128};
    cMemoryHeap heap;
    heap.init(3, sizes);
    heap.setCommit([](void* memory, size_t size) {
        ++calls;
        return calls > refusals && plat::commitMemory(memory, size);
    });
    refusals = 1;
    calls = 0;
    void* p = heap.alloc(100);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 100);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(heap.statistics().committed[0], 0);
    EXPECT_EQ(heap.statistics().committed[1], 64 * 1024);

    refusals = 100;
    EXPECT_EQ(heap.alloc(100 * 1024), nullptr) << "the only arena that fits refuses";
    EXPECT_EQ(heap.statistics().committed[2], 0);
    heap.setCommit(nullptr);
}

TEST(MemoryHeap, ReleaseAllNeedsInitBeforeTheNextAllocation) {
    StartHeap h;
    void* p = h.heap.alloc(100);
    h.heap.releaseAll();
    EXPECT_EQ(h.heap.alloc(100), nullptr);
    h.heap.free(p);  // stale pointer after the release: ignored
    const tHeapStatistics& s = h.heap.statistics();
    EXPECT_EQ(s.smallestBlock, 2147483647);
    EXPECT_EQ(s.committed[0], 0);
    EXPECT_EQ(s.maxAllocated, 0);

    h.heap.init(5, kStartSizesKb);
    EXPECT_NE(h.heap.alloc(100), nullptr);
}

TEST(MemoryHeap, PrefersCommittedArenasThenTheFirstUncommittedThatFits) {
    const int32_t sizes[3] = {4, 8, 16};
    cMemoryHeap heap;
    heap.init(3, sizes);
    ASSERT_NE(heap.alloc(10000), nullptr);  // only the third arena can hold it
    EXPECT_EQ(heap.statistics().committed[0], 0);
    EXPECT_EQ(heap.statistics().committed[1], 0);
    EXPECT_EQ(heap.statistics().committed[2], 16384);

    ASSERT_NE(heap.alloc(100), nullptr);  // fits the third arena's rest
    EXPECT_EQ(heap.statistics().committed[0], 0);

    ASSERT_NE(heap.alloc(7000), nullptr);  // the rest is too small: second arena
    EXPECT_EQ(heap.statistics().committed[0], 0);
    EXPECT_EQ(heap.statistics().committed[1], 8192);
}

std::string statisticsText;
void collectLine(const char* line) { statisticsText += line; }

TEST(MemoryHeap, WritesTheSevenStatisticsLines) {
    StartHeap h;
    void* a = h.heap.alloc(100);
    h.heap.alloc(16);
    h.heap.free(a);
    statisticsText.clear();
    h.heap.writeStatistics(collectLine);
    EXPECT_EQ(statisticsText,
              "Maximum Allocated Memory: 128\n"
              "Atual Allocated Memory:   16\n"
              "Maximum Number of Blocks: 2\n"
              "Number of Blocks:         1\n"
              "Maximum Block Allocated:  112\n"
              "Minimum Block Allocated:  16\n"
              "Heaps Allocated:          25165824 0 0 0 0\n");
}

}  // namespace
