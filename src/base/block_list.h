// Big blocks of a battle or the menu, freed all at once when it closes.
#pragma once
#include <cstdint>

class cBlockList {
public:
    static constexpr int kCapacity = 256;
    cBlockList() = default;
    ~cBlockList();
    cBlockList(const cBlockList&) = delete;
    cBlockList& operator=(const cBlockList&) = delete;

    // Registers the block and returns it; null (nothing registered) when full.
    void* add(void* block);
    // Frees every registered block through memoryHeap, oldest first.
    void freeAll();
    int32_t count() const { return count_; }

private:
    void* blocks_[kCapacity] = {};
    int32_t count_ = 0;
};

extern cBlockList* blockList;
