/*
 * Registered blocks go back to memoryHeap together; the count then drops to zero, so a repeated
 * freeAll frees nothing twice.
 */
#include "base/block_list.h"

#include "base/memory_heap.h"

cBlockList* blockList = nullptr;

cBlockList::~cBlockList() { freeAll(); }

void* cBlockList::add(void* block) {
    if (count_ >= kCapacity) return nullptr;
    blocks_[count_++] = block;
    return block;
}

void cBlockList::freeAll() {
    for (int32_t i = 0; i < count_; ++i) {
        memoryHeap.free(blocks_[i]);
        blocks_[i] = nullptr;
    }
    count_ = 0;
}
