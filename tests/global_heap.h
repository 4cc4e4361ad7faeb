// The process heap for tests.
#pragma once
#include "base/memory_heap.h"

// Starts the process heap with one arena unless it already serves; tests that
// keep objects across a suite share it.
inline void ensureHeap() {
    if (void* probe = memoryHeap.alloc(1)) {
        memoryHeap.free(probe);
        return;
    }
    const int32_t sizesKb[1] = {16 * 1024};
    memoryHeap.init(1, sizesKb);
}

// The heap started with the game's arenas for one test and released after
// it, so every test begins with an empty heap.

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
