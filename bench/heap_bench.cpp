// The first-fit heap against the C library's malloc on the same work. First
// fit walks the block chain from the start, so its cost grows with the number
// of blocks held; these runs show by how much at the block counts the game
// reaches at set-up time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/memory_heap.h"

namespace {

constexpr int kBatch = 64;

// Mixed sizes: mostly small records, now and then a table of some kilobytes.
int32_t sizeAt(uint32_t i) {
    uint32_t h = i * 2654435761u;
    h ^= h >> 15;
    return (h & 3) ? int32_t(16 + (h >> 4) % 241) : int32_t(1024 + (h >> 4) % 15361);
}

struct HeapOps {
    cMemoryHeap heap;
    HeapOps() {
        static const int32_t sizesKb[5] = {24576, 4096, 4096, 4096, 24576};
        heap.init(5, sizesKb);
    }
    void* alloc(int32_t n) { return heap.alloc(n); }
    void free(void* p) { heap.free(p); }
};

struct MallocOps {
    void* alloc(int32_t n) { return std::malloc(size_t(n)); }
    void free(void* p) { std::free(p); }
};

// N blocks held, every other one freed again so that holes of all sizes sit
// among the blocks in use, as after a battle set-up that released scratch blocks.
template <class Ops>
class Workload {
public:
    explicit Workload(int n) {
        for (int i = 0; i < n; ++i) held_.push_back(ops_.alloc(sizeAt(uint32_t(i))));
        for (size_t i = 1; i < held_.size(); i += 2) {
            ops_.free(held_[i]);
            held_[i] = nullptr;
        }
    }
    ~Workload() {
        for (void* p : held_) ops_.free(p);
    }
    Workload(const Workload&) = delete;
    Workload& operator=(const Workload&) = delete;

    // Allocates a batch of mixed blocks among the held ones and frees it again.
    void allocFreeBatch(uint32_t salt) {
        void* batch[kBatch];
        for (int j = 0; j < kBatch; ++j) batch[j] = ops_.alloc(sizeAt(salt + uint32_t(j)));
        benchmark::DoNotOptimize(batch);
        for (int j = kBatch - 1; j >= 0; --j) ops_.free(batch[j]);
    }

    // Fills `n` more blocks behind the held ones, then frees them.
    void fillAndEmpty(int n, std::vector<void*>& scratch) {
        scratch.clear();
        for (int i = 0; i < n; ++i) scratch.push_back(ops_.alloc(sizeAt(uint32_t(i) * 7u)));
        benchmark::DoNotOptimize(scratch.data());
        for (void* p : scratch) ops_.free(p);
    }

private:
    Ops ops_;
    std::vector<void*> held_;
};

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Times `work(heap)` as the benchmark's own time and `work(libc)` beside it;
// the counters give both per operation and their ratio.
template <class Work>
void compare(benchmark::State& state, Workload<HeapOps>& heap, Workload<MallocOps>& libc,
             int opsPerRound, Work work) {
    double heapTotal = 0, mallocTotal = 0;
    uint32_t salt = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        work(heap, salt);
        const auto t1 = std::chrono::steady_clock::now();
        work(libc, salt);
        const auto t2 = std::chrono::steady_clock::now();
        state.SetIterationTime(seconds(t0, t1));
        heapTotal += seconds(t0, t1);
        mallocTotal += seconds(t1, t2);
        salt += kBatch;
    }
    const double ops = double(state.iterations()) * opsPerRound;
    state.counters["heap_ns_per_op"] = heapTotal * 1e9 / ops;
    state.counters["malloc_ns_per_op"] = mallocTotal * 1e9 / ops;
    state.counters["heap_over_malloc"] = mallocTotal > 0 ? heapTotal / mallocTotal : 0;
}

void BM_HeapAllocFreeAmongBlocks(benchmark::State& state) {
    const int n = int(state.range(0));
    Workload<HeapOps> heap(n);
    Workload<MallocOps> libc(n);
    compare(state, heap, libc, 2 * kBatch,
            [](auto& w, uint32_t salt) { w.allocFreeBatch(salt); });
}
BENCHMARK(BM_HeapAllocFreeAmongBlocks)->RangeMultiplier(4)->Range(64, 4096)->UseManualTime();

void BM_HeapFillBlocks(benchmark::State& state) {
    const int n = int(state.range(0));
    Workload<HeapOps> heap(0);
    Workload<MallocOps> libc(0);
    std::vector<void*> scratch;
    scratch.reserve(size_t(n));
    compare(state, heap, libc, 2 * n,
            [&](auto& w, uint32_t) { w.fillAndEmpty(n, scratch); });
}
BENCHMARK(BM_HeapFillBlocks)->RangeMultiplier(4)->Range(64, 4096)->UseManualTime();

}  // namespace
