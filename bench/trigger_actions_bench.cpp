// Scripted building placement at its worst: a building asked for on a
// 256 x 256 map where no footprint fits, so createBuildingAt walks all 254
// rings before it gives up.
#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "world/map/cell_grid.h"
#include "world/rules/trigger_actions.h"

namespace {

constexpr int32_t kBenchBuilding = 18;

void BM_CreateBuildingAt(benchmark::State& state) {
    BenchWorld bench(256);
    tTypeInfo& t = typeInfoTable[kBenchBuilding];
    t.kind = TYPEKIND_BUILDING;
    t.ground = 1;
    for (int k = 2; k <= 4; ++k)
        for (int i = 3; i <= 5; ++i) t.footprint[k][i] = 1;
    // Every other cell is rocky: no 3 x 3 footprint fits anywhere.
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y)
            if ((x + y) % 2 == 0) cellGrid->setTerrainClass(x, y, 1);
    int64_t created = 0;
    for (auto _ : state) created += createBuildingAt(kBenchBuilding, 0, 128, 128, 0, 0);
    if (created != 0) state.SkipWithError("a building found a place");
    state.counters["cells_tried"] = double(1 + 4 * 254 * 255);
}
BENCHMARK(BM_CreateBuildingAt)->Unit(benchmark::kMillisecond);

}  // namespace
