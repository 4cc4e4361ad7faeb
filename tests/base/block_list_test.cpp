#include "base/block_list.h"

#include <gtest/gtest.h>

#include "global_heap.h"

namespace {

TEST(BlockList, HoldsAtMost256BlocksAndFreesOnlyThose) {
    GlobalHeap heap;
    cBlockList list;
    for (int i = 0; i < cBlockList::kCapacity; ++i) {
        void* block = memoryHeap.alloc(64);
        ASSERT_EQ(list.add(block), block);
    }
    void* extra = memoryHeap.alloc(64);
    EXPECT_EQ(list.add(extra), nullptr);
    EXPECT_EQ(list.count(), cBlockList::kCapacity);

    list.freeAll();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(heap.blocksInUse(), 1);  // the refused block stays the caller's
    memoryHeap.free(extra);

    // The list is usable again after being emptied.
    void* again = memoryHeap.alloc(64);
    EXPECT_EQ(list.add(again), again);
    list.freeAll();
    EXPECT_EQ(heap.blocksInUse(), 0);
}

TEST(BlockList, DestructorFreesTheBlocks) {
    GlobalHeap heap;
    {
        cBlockList list;
        list.add(memoryHeap.alloc(100));
        list.add(memoryHeap.alloc(2000));
        list.add(nullptr);  // a failed allocation registered as is: harmless
        EXPECT_EQ(heap.blocksInUse(), 2);
    }
    EXPECT_EQ(heap.blocksInUse(), 0);
}

}  // namespace
