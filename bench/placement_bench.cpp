// BM_Placement: one frame of placing a site-bound building while the cursor
// moves over 32 remembered sites of the view and the ground between them:
// the site test, the overlay's blink and marking, and its draw items.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "battle/commands/bat_info.h"
#include "battle/screen/placement_overlay.h"
#include "battle/screen/remembered_buildings.h"
#include "battle/screen/screen_composition.h"
#include "bench_world.h"
#include "world/map/cell_grid.h"

namespace {

constexpr uint16_t kMineBuilding = 16;
constexpr int kSites = 32;

void BM_Placement(benchmark::State& state) {
    BenchWorld w(128);
    std::memset(w.world.sight.sightGrid, 1, sizeof w.world.sight.sightGrid);  // all in sight
    tTypeInfo& mine = typeInfoTable[kMineBuilding];
    mine.kind = TYPEKIND_BUILDING;
    mine.ground = 1;
    mine.footprint[3][4] = mine.footprint[4][4] = mine.footprint[3][3] = 1;
    mine.footprint[3][5] = 2;
    auto video = std::make_unique<cVideoControl>();
    video->setup(0);
    video->scrollTo(20, 20);
    cVideoControl* savedVideo = videoControl;
    videoControl = video.get();
    auto view = std::make_unique<tInterf>();
    interf = view.get();
    interf->placementActive = 1;
    interf->buildType = kMineBuilding;
    cGhostBuildings ghosts;
    cGhostBuildings* savedGhosts = ghostBuildings;
    ghostBuildings = &ghosts;
    int siteX[kSites], siteY[kSites];
    for (int i = 0; i < kSites; ++i) {
        siteX[i] = video->scrollCellX + 1 + (i % 8) * 1 + (i / 8) % 2;
        siteY[i] = video->scrollCellY + 2 + (i / 8) * 4;
        const uint16_t id = w.world.lists.allocUnit();
        objectPool[id].setType(kBenchSite);
        objectPool[id].player = kNeutralPlayer;
        objectPool[id].xCel = uint8_t(siteX[i]), objectPool[id].yCel = uint8_t(siteY[i]);
        ghosts.add(id);
    }
    int frame = 0, allowed = 0;
    for (auto _ : state) {
        // Every other frame the cursor lies between the sites.
        const int i = (frame / 2) % kSites, off = frame % 2;
        const int x = siteX[i] + off, y = siteY[i];
        allowed += video->placement.isSiteAllowed(kMineBuilding, x, y, *video);
        video->placement.update(kMineBuilding, (x - video->scrollCellX) * 48 + 10, (y - video->scrollCellY) * 24 + 5,
                                frame * 4, false, *video);
        video->placement.draw(kMineBuilding, *video);
        video->lists.clear();
        ++frame;
    }
    benchmark::DoNotOptimize(allowed);
    state.counters["sites"] = video->placement.siteCount();
    ghostBuildings = savedGhosts;
    videoControl = savedVideo;
    interf = nullptr;
}
BENCHMARK(BM_Placement);

}  // namespace
