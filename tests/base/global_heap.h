// The process heap, started with the game's arenas for one test and released
// after it, so every test begins with an empty heap.
#pragma once
#include "base/memory_heap.h"

class GlobalHeap {
public:
    GlobalHeap() {
        static const int32_t sizesKb[5] = {24576, 4096, 4096, 4096, 24576};
        memoryHeap.init(5, sizesKb);
    }
    ~GlobalHeap() { memoryHeap.releaseAll(); }
    GlobalHeap(const GlobalHeap&) = delete;
    GlobalHeap& operator=(const GlobalHeap&) = delete;
    int32_t blocksInUse() const { return memoryHeap.statistics().blocks; }
};
