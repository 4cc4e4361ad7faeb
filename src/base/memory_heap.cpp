#include "base/memory_heap.h"

#include <cstdio>

#include "platform/system.h"

// GCC says __SANITIZE_ADDRESS__, clang __has_feature(address_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_ASAN 1
#endif
#endif
#if defined(HEAP_ASAN)
#include <sanitizer/asan_interface.h>
// Free payloads are poisoned so that AddressSanitizer catches a use after free
// inside our arenas as it would with malloc. Headers always stay readable, also
// those absorbed by a merge: a second free of a merged block reads its old
// header, finds it free and does nothing.
#define HEAP_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define HEAP_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define HEAP_POISON(p, n) ((void)(p), (void)(n))
#define HEAP_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

cMemoryHeap memoryHeap;

// The header before every block. The size counts the payload after the header:
// positive while free, negated while in use. Blocks of an arena lie back to
// back in address order and the chain follows that order.
struct cMemoryHeap::Block {
    Block* prev;
    Block* next;
    int32_t size;
    uint32_t mark;  // markFor(this) while the header starts a block
    int32_t padding[2];

    uint8_t* payload() { return reinterpret_cast<uint8_t*>(this) + kHeaderSize; }
    static Block* of(void* payload) {
        return reinterpret_cast<Block*>(static_cast<uint8_t*>(payload) - kHeaderSize);
    }
};

namespace {

constexpr int32_t kMaxArenaKb = 2147483647 / 1024;
// Free remainder needed before a found block is split: its own header and
// kMinSplitRemainder payload bytes.
constexpr int64_t kSplitThreshold = cMemoryHeap::kMinSplitRemainder + cMemoryHeap::kHeaderSize;

// The mark of a live header depends on its address, so a pointer into the
// middle of a block (or a copy of a header elsewhere) does not pass for one.
uint32_t markFor(const void* header) {
    return 0x5EB1AC3Du ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(header) >> 4);
}

bool systemCommit(void* memory, size_t bytes) { return plat::commitMemory(memory, bytes); }

}  // namespace

cMemoryHeap::cMemoryHeap() : physicalMemory_(plat::physicalMemoryBytes()), commit_(systemCommit) {
    static_assert(sizeof(Block) == kHeaderSize);
    static_assert(kHeaderSize % kAlign == 0 && kMinSplitRemainder % kAlign == 0);
}

cMemoryHeap::~cMemoryHeap() { releaseAll(); }

int cMemoryHeap::init(int count, const int32_t* sizesKb) {
    std::lock_guard<std::mutex> guard(lock_);
    releaseArenas();
    if (count < 0 || !sizesKb) count = 0;
    if (count > kMaxArenas) count = kMaxArenas;
    for (int i = 0; i < count; ++i) {
        int32_t kb = sizesKb[i];
        // An impossible size leaves an arena that can never be committed.
        arenas_[i].size = (kb > 0 && kb <= kMaxArenaKb) ? kb * 1024 : 0;
        // Only address space: nothing is charged until an arena is committed.
        if (arenas_[i].size > 0)
            arenas_[i].memory = static_cast<Block*>(plat::reserveMemory(static_cast<size_t>(arenas_[i].size)));
    }
    arenaCount_ = count;
    return 1;
}

void* cMemoryHeap::alloc(int32_t bytes) {
    // The alignment below would wrap negative and near-maximal sizes into small
    // ones; no arena holds them anyway.
    if (bytes < 0 || bytes > 2147483647 - kAlign) return nullptr;
    if (bytes == 0) bytes = 1;  // a zero-size block would look free
    const int32_t aligned = (bytes + kAlign - 1) & ~(kAlign - 1);

    std::lock_guard<std::mutex> guard(lock_);
    for (int i = 0; i < arenaCount_; ++i) {
        if (!arenas_[i].committed) continue;
        for (Block* b = arenas_[i].memory; b; b = b->next) {
            if (b->size >= aligned) return takeFrom(b, aligned)->payload();
        }
    }
    for (int i = 0; i < arenaCount_; ++i) {
        if (arenas_[i].committed || !arenas_[i].memory) continue;
        if (Block* b = commitArena(i, aligned)) return b->payload();
    }
    return nullptr;
}

// Hands out a free block of at least `aligned` bytes, splitting off the rest
// when the rest can stand as a block of its own.
cMemoryHeap::Block* cMemoryHeap::takeFrom(Block* block, int32_t aligned) {
    const int32_t size = block->size;
    if (int64_t(size) >= int64_t(aligned) + kSplitThreshold) {
        auto* rest = reinterpret_cast<Block*>(block->payload() + aligned);
        HEAP_UNPOISON(rest, kHeaderSize);
        rest->prev = block;
        rest->next = block->next;
        rest->size = size - aligned - kHeaderSize;
        rest->mark = markFor(rest);
        if (rest->next) rest->next->prev = rest;
        block->next = rest;
        block->size = -aligned;
        HEAP_UNPOISON(block->payload(), aligned);
        count(aligned);
    } else {
        block->size = -size;
        HEAP_UNPOISON(block->payload(), size);
        count(size);
    }
    return block;
}

// Commits arena `index` when it can hold `aligned` bytes and returns its
// first block, in use; null when it is too small or the system refuses. A fresh
// arena is one free block, handed out (and split) as any found block is.
cMemoryHeap::Block* cMemoryHeap::commitArena(int index, int32_t aligned) {
    Arena& arena = arenas_[index];
    if (int64_t(arena.size) < int64_t(aligned) + kHeaderSize) return nullptr;
    if (!commit_(arena.memory, static_cast<size_t>(arena.size))) return nullptr;
    arena.committed = true;
    stats_.committed[index] = arena.size;

    Block* first = arena.memory;
    first->prev = nullptr;
    first->next = nullptr;
    first->size = arena.size - kHeaderSize;
    first->mark = markFor(first);
    HEAP_POISON(first->payload(), first->size);
    return takeFrom(first, aligned);
}

void cMemoryHeap::count(int32_t bytes) {
    stats_.allocated += bytes;
    if (stats_.allocated > stats_.maxAllocated) stats_.maxAllocated = stats_.allocated;
    if (bytes < stats_.smallestBlock) stats_.smallestBlock = bytes;
    if (bytes > stats_.largestBlock) stats_.largestBlock = bytes;
    stats_.blocks += 1;
    if (stats_.blocks > stats_.maxBlocks) stats_.maxBlocks = stats_.blocks;
}

void cMemoryHeap::free(void* payload) {
    if (!payload) return;
    std::lock_guard<std::mutex> guard(lock_);
    Block* h = Block::of(payload);
    // A pointer from elsewhere, into the middle of a block, to a block that
    // is already free, or freed after releaseAll (a static destroyed late)
    // must not be written through.
    if (!isBlockInUse(h)) return;

    h->size = -h->size;
    stats_.allocated -= h->size;
    stats_.blocks -= 1;
    HEAP_POISON(h->payload(), h->size);

    if (h->prev && h->prev->size > 0) {
        Block* prev = h->prev;
        h->mark = 0;  // no longer the start of a block
        prev->size += h->size + kHeaderSize;
        prev->next = h->next;
        if (h->next) h->next->prev = prev;
        h = prev;
    }
    if (h->next && h->next->size > 0) {
        Block* next = h->next;
        next->mark = 0;
        h->size += next->size + kHeaderSize;
        h->next = next->next;
        if (next->next) next->next->prev = h;
    }
}

// The committed arena whose memory holds the header on a block boundary's
// alignment, or null.
const cMemoryHeap::Arena* cMemoryHeap::arenaOf(const Block* block) const {
    const auto address = reinterpret_cast<uintptr_t>(block);
    for (int i = 0; i < arenaCount_; ++i) {
        const Arena& arena = arenas_[i];
        if (!arena.committed) continue;
        const auto start = reinterpret_cast<uintptr_t>(arena.memory);
        if (address >= start && address + kHeaderSize <= start + uintptr_t(arena.size))
            return (address - start) % kAlign == 0 ? &arena : nullptr;
    }
    return nullptr;
}

// True when `block` is the header of a block in use: inside an arena, marked
// for its address and linked from its neighbour. Cheap enough for every free.
bool cMemoryHeap::isBlockInUse(const Block* block) const {
    const Arena* arena = arenaOf(block);
    if (!arena) return false;
#if defined(__SANITIZE_ADDRESS__)
    // Inside a free payload: poisoned, and certainly no header.
    if (__asan_region_is_poisoned(const_cast<Block*>(block), kHeaderSize)) return false;
#endif
    if (block->mark != markFor(block) || block->size >= 0) return false;
    return block->prev ? block->prev->next == block : block == arena->memory;
}

void cMemoryHeap::setCommit(CommitFn commit) {
    std::lock_guard<std::mutex> guard(lock_);
    commit_ = commit ? commit : systemCommit;
}

void cMemoryHeap::releaseAll() {
    std::lock_guard<std::mutex> guard(lock_);
    releaseArenas();
}

void cMemoryHeap::releaseArenas() {
    for (int i = 0; i < kMaxArenas; ++i) {
        Arena& arena = arenas_[i];
        if (arena.memory) {
            // The system may hand these addresses out again; stale poison must go.
            if (arena.committed) HEAP_UNPOISON(arena.memory, arena.size);
            plat::releaseMemory(arena.memory, static_cast<size_t>(arena.size));
        }
        arena = Arena{};
    }
    arenaCount_ = 0;
    stats_ = tHeapStatistics{};
}

void cMemoryHeap::setWorkingSet(uint32_t minimum, uint32_t maximum) {
    // Only machines with more memory than the maximum get their working set
    // bounded. Linux keeps no per-process working-set bounds to set (the kernel
    // pages by global pressure alone), so there is nothing to do past the test;
    // a platform with such bounds would set minimum..maximum here.
    if (physicalMemory_ <= maximum) return;
    (void)minimum;
}

void cMemoryHeap::writeStatistics(void (*writeLine)(const char* line)) const {
    if (!writeLine) return;
    tHeapStatistics s;
    {
        std::lock_guard<std::mutex> guard(lock_);
        s = stats_;
    }
    const std::pair<const char*, int32_t> counters[] = {
        {"Maximum Allocated Memory: ", s.maxAllocated}, {"Atual Allocated Memory:   ", s.allocated},
        {"Maximum Number of Blocks: ", s.maxBlocks},    {"Number of Blocks:         ", s.blocks},
        {"Maximum Block Allocated:  ", s.largestBlock}, {"Minimum Block Allocated:  ", s.smallestBlock},
    };
    char line[128];
    for (const auto& [label, value] : counters) {
        std::snprintf(line, sizeof line, "%s%d\n", label, value);
        writeLine(line);
    }
    std::snprintf(line, sizeof line, "Heaps Allocated:          %d %d %d %d %d\n",
                  s.committed[0], s.committed[1], s.committed[2], s.committed[3],
                  s.committed[4]);
    writeLine(line);
}
