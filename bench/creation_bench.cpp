// Creation under load: a full 256 x 256 map with 4,000 objects and 200
// markers read into a battle world, 500 effects created per step while the
// order queue is half full, and 200 units created into a crowded area.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_world.h"
#include "map_writer.h"
#include "world/life/object_creation.h"
#include "world/setup/battle_map_reader.h"

namespace {

std::vector<uint8_t> bigMap() {
    MapFileParts m;
    m.header = makeMapHeader(256, 256);
    for (int p = 0; p < 2; ++p) m.players.push_back(makeMapPlayer(p, PLKIND_COMPUTER, 0, 20 + 200 * p, 20));
    MapBody body;
    body.scenario = true;
    for (int k = 0; k < 4000; ++k) {
        tMapObject r;
        r.player = kNeutralPlayer;
        r.type = k % 10 == 0 ? kBenchSite : kBenchTree;
        r.x = uint8_t(2 + (k % 63) * 4);
        r.y = uint8_t(2 + (k / 63) * 4);
        body.objects.push_back(r);
    }
    for (int k = 0; k < 200; ++k) {
        tMapObject r;
        r.player = uint8_t(k % 2);
        r.type = 136;
        r.x = uint8_t(3 + (k % 20) * 12);
        r.y = uint8_t(3 + (k / 20) * 24);
        r.index = 1;
        r.value = 4;
        body.markers.push_back(r);
    }
    setMapBody(m, body);
    return buildMapFile(m);
}

void BM_MapLoad256(benchmark::State& state) {
    BenchWorld bench(256);
    for (int p = 0; p < 2; ++p) bench.world.table.info(p)->kind = PLKIND_COMPUTER;
    const std::vector<uint8_t> bytes = bigMap();
    std::string error;
    for (auto _ : state) {
        bench.world.clear();
        if (!cBattleMapReader(bench.world.map).readBody(bytes.data(), bytes.size(), error)) state.SkipWithError(error.c_str());
    }
    state.counters["objects"] = double(bench.world.lists.units() + bench.world.lists.effects());
}
BENCHMARK(BM_MapLoad256)->Unit(benchmark::kMillisecond);

// Every step creates 500 shells from shooters to targets; the step after, they
// are freed again, so the pool stays at its working size.
void BM_CreateFx500PerStep(benchmark::State& state) {
    BenchWorld bench;
    std::vector<uint16_t> units;
    for (int k = 0; k < 400; ++k) {
        tUnitSpawn s{kBenchUnit, k % 2, 5 + (k % 40) * 3, 5 + (k / 40) * 6, kNoHero};
        units.push_back(createUnit(s));
    }
    // Half of the queue's capacity waits in the units' queues.
    const tOrder order{uint8_t(ORDEM_MOVE | ORDER_QUEUE_BEHIND), 10, 10, 0, 255};
    for (int k = 0; k < kMaxQueuedOrders / 2; ++k) orderQueue->queueOrder(units[size_t(k) % units.size()], order);
    std::vector<uint16_t> made;
    for (auto _ : state) {
        made.clear();
        for (int k = 0; k < 500; ++k) {
            const uint16_t src = units[size_t(k) % units.size()], target = units[size_t(k * 7 + 1) % units.size()];
            tFxSpawn s;
            s.type = kBenchShell;
            s.src = src;
            s.target = target;
            s.player = objectPool[src].player;
            s.xPix = objectPool[target].xPix;
            s.yPix = objectPool[target].yPix;
            made.push_back(createFx(s));
        }
        for (uint16_t id : made) {
            objectPool[objectPool[id].get<uint16_t>(OFS_FX_SOURCE)].releaseRef();
            objectPool[objectPool[id].get<uint16_t>(OFS_FX_TARGET)].releaseRef();
            bench.world.lists.freeFx(id);
        }
    }
    state.counters["queued"] = double(orderQueue->count());
}
BENCHMARK(BM_CreateFx500PerStep)->Unit(benchmark::kMicrosecond);

// 200 units asked for the same cell of a crowded quarter: each one searches
// outward for the nearest free cell.
void BM_CreateUnit200Crowded(benchmark::State& state) {
    std::unique_ptr<BenchWorld> bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.reset();
        bench = std::make_unique<BenchWorld>();
        for (int x = 30; x < 60; ++x)
            for (int y = 30; y < 60; ++y)
                if ((x + y) % 3 != 0) {
                    tUnitSpawn s{kBenchUnit, 1, x, y, kNoHero};
                    createUnit(s);
                }
        state.ResumeTiming();
        for (int k = 0; k < 200; ++k) {
            tUnitSpawn s{kBenchUnit, 0, 45, 45, kNoHero};
            benchmark::DoNotOptimize(createUnit(s));
        }
    }
}
BENCHMARK(BM_CreateUnit200Crowded)->Unit(benchmark::kMicrosecond);

}  // namespace
