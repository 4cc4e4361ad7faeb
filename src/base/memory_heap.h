// The game's own first-fit heap over a few large, lazily committed arenas.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

struct tHeapStatistics {
    int32_t maxAllocated = 0;
    int32_t allocated = 0;
    int32_t maxBlocks = 0;
    int32_t blocks = 0;
    int32_t largestBlock = 0;
    int32_t smallestBlock = 2147483647;
    int32_t committed[8] = {};
};

class cMemoryHeap {
public:
    // Blocks are aligned for any type on a 64-bit machine; each block is
    // preceded by a header of this size. A free remainder is split off only when
    // it leaves at least kMinSplitRemainder bytes after its own header.
    static constexpr int32_t kAlign = 16;
    static constexpr int32_t kHeaderSize = 32;
    static constexpr int32_t kMinSplitRemainder = 1024;
    static constexpr int kMaxArenas = 8;

    cMemoryHeap();
    ~cMemoryHeap();
    cMemoryHeap(const cMemoryHeap&) = delete;
    cMemoryHeap& operator=(const cMemoryHeap&) = delete;

    // Releases every arena and takes up to kMaxArenas sizes in KB (1..2097151;
    // other sizes give an arena that never commits); returns 1. Each arena's
    // address space is reserved here and committed whole on first need.
    int init(int count, const int32_t* sizesKb);
    // A block of at least `bytes` bytes, aligned to kAlign, or null when no
    // arena can hold it or the size is negative. A request of 0 gets kAlign bytes.
    void* alloc(int32_t bytes);
    // Releases a block. Null, a block that is already free and a pointer that
    // is not the start of a block in use are ignored.
    void free(void* block);
    void releaseAll();
    void setWorkingSet(uint32_t minimum, uint32_t maximum);

    // Commits an arena's reserved memory; false when the system refuses (the
    // allocation then tries the next arena). Tests replace it; null restores
    // the system's.
    using CommitFn = bool (*)(void* memory, size_t bytes);
    void setCommit(CommitFn commit);

    const tHeapStatistics& statistics() const { return stats_; }
    // The seven statistics lines of the shutdown, in order.
    void writeStatistics(void (*writeLine)(const char* line)) const;
    uint64_t physicalMemory() const { return physicalMemory_; }

private:
    struct Block;
    struct Arena {
        int32_t size = 0;
        Block* memory = nullptr;  // reserved address space, null when none
        bool committed = false;
    };
    void count(int32_t bytes);
    Block* takeFrom(Block* block, int32_t aligned);
    Block* commitArena(int index, int32_t aligned);
    void releaseArenas();
    bool isBlockInUse(const Block* block) const;
    const Arena* arenaOf(const Block* block) const;

    // The front end's game-room join thread allocates and frees too; the lock
    // keeps the chains whole. Allocation is rare, so the cost is not felt.
    mutable std::mutex lock_;
    Arena arenas_[kMaxArenas];
    int arenaCount_ = 0;
    tHeapStatistics stats_;
    uint64_t physicalMemory_ = 0;
    CommitFn commit_;
};

extern cMemoryHeap memoryHeap;

// Allocation of the process's objects from the heap: construct in place,
// null when the heap is full.
template <class T, class... Args>
T* heapNew(Args&&... args) {
    void* p = memoryHeap.alloc(static_cast<int32_t>(sizeof(T)));
    return p ? new (p) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void heapDelete(T*& object) {
    if (object) {
        object->~T();
        memoryHeap.free(object);
        object = nullptr;
    }
}
