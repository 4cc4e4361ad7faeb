// A pass over a full unit list, as the per-turn and per-step updates make
// one, with and without objects dying and being born during the pass.
#include <benchmark/benchmark.h>

#include <memory>

#include "objects/object_lists.h"

namespace {

std::unique_ptr<cObjectLists> fullUnitList() {
    auto lists = std::make_unique<cObjectLists>();
    while (lists->allocUnit() != 0) {
    }
    return lists;
}

void BM_WalkFullUnitList(benchmark::State& state) {
    auto lists = fullUnitList();
    for (auto _ : state) {
        uint32_t sum = 0;
        lists->beginUnitWalk();
        for (uint16_t id = lists->nextUnit(); id != 0; id = lists->nextUnit()) sum += id;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * lists->units());
}
BENCHMARK(BM_WalkFullUnitList);

// Every third visited object is freed and a new one takes an id at once, so
// the list stays full (4,094 objects) from pass to pass.
void BM_WalkFullUnitListFreeingEveryThird(benchmark::State& state) {
    auto lists = fullUnitList();
    for (auto _ : state) {
        int n = 0;
        lists->beginUnitWalk();
        for (uint16_t id = lists->nextUnit(); id != 0; id = lists->nextUnit()) {
            if (++n % 3 != 0) continue;
            lists->freeUnit(id);
            benchmark::DoNotOptimize(lists->allocUnit());
        }
    }
    state.SetItemsProcessed(state.iterations() * lists->units());
}
BENCHMARK(BM_WalkFullUnitListFreeingEveryThird);

}  // namespace
