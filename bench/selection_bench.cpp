// The selection box released over a whole 256 x 256 map of 4,000 units (the
// scan, the pick priority, the new selection), and the category button that
// takes every own unit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "battle/commands/bat_info.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "battle_world.h"
#include "global_heap.h"
#include "objects/type_info.h"
#include "world/map/map_size.h"

namespace {

// Times two ways of building a selection from a crowded map. A fixture fills a battle world and
// points the global type table, interface and video control at its own objects, since the
// selection functions work on those globals. One benchmark arms, releases and applies a box on
// each iteration; the other calls the category selection directly. The fixture must outlive the
// loop, and two must not overlap, because they would share the same globals.
constexpr int kUnits = 4000;
constexpr uint16_t kTank = 3;

// Owns everything the globals are pointed at. The destructor body runs before the members are
// freed, so no global is left pointing into them.
class SelectionBench {
public:
    SelectionBench() {
        ensureHeap();
        savedTypes_ = typeInfoTable;
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        // The rest of the table stays zero; the units placed below are all of this one type.
        types_[kTank].ground = 1;
        typeInfoTable = types_.get();
        battleMapSize.set(256, 256);
        world_.table.allocate(2);
        world_.table.setLocal(0, 0);
        std::memset(view_.get(), 0, sizeof(tInterf));
        interf = view_.get();
        screen_->cols = 21;
        screen_->rows = 32;
        videoControl = screen_.get();
        // Own and foreign units alternate over the whole map.
        for (int i = 0; i < kUnits; ++i) {
            const uint16_t id = world_.lists.allocUnit();
            tObject& o = objectPool[id];
            // Even numbers go to player 0 and odd ones to player 1, 2,000 units each.
            o.player = uint8_t(i % 2);
            o.tipo = kTank;
            o.variant = 15;
            // Gives 16 rows of 250 units, 15 cells apart: i = 249 stands at (250, 1), i = 250 at
            // (1, 16), and the last row is at 226. Positions never repeat, so no unit overwrites
            // another's cell.
            o.xCel = uint8_t(1 + i % 250);
            o.yCel = uint8_t(1 + (i / 250) * 15);
            world_.grid->setObjTer(o.xCel, o.yCel, id);
        }
    }
    ~SelectionBench() {
        interf = nullptr;
        videoControl = nullptr;
        typeInfoTable = savedTypes_;
    }
    // Anchor at the map's top-left pixel, released at its bottom-right.
    int32_t releaseWholeMapBox(uint16_t* list) {
        // Armed and anchored again on each call, so every release starts from the same state.
        view_->boxArmed = 1;
        view_->boxAnchorX = view_->boxAnchorY = 0;
        // `list` must have room for kBoxListLimit + 3 ids, the capacity passed here. The release
        // point works out to (12240, 6120).
        const int32_t n = endSelectionBox(256 * 48 - 48, 256 * 24 - 24, list, kBoxListLimit + 3);
        return applySelectionClick(list, n, true, {}, 0);
    }
    tInterf& view() { return *view_; }

private:
    BattleWorld world_;
    std::unique_ptr<tTypeInfo[]> types_;
    tTypeInfo* savedTypes_ = nullptr;
    std::unique_ptr<tInterf> view_ = std::make_unique<tInterf>();
    std::unique_ptr<cVideoControl> screen_ = std::make_unique<cVideoControl>();
};

void BM_SelectionBox(benchmark::State& state) {
    SelectionBench bench;
    std::vector<uint16_t> list(kBoxListLimit + 3);
    for (auto _ : state) benchmark::DoNotOptimize(bench.releaseWholeMapBox(list.data()));
    // A smaller selection would mean a different amount of work was timed, so the result is
    // rejected.
    if (bench.view().selectionCount != kMaxSelection) state.SkipWithError("the box did not fill the selection");
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_SelectionBox);

void BM_SelectionCategoryZero(benchmark::State& state) {
    SelectionBench bench;
    // `bench` is not named in the loop, but it has to stay alive: the call works on the globals it
    // set.
    for (auto _ : state) benchmark::DoNotOptimize(selectByCategory(0, 0));
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_SelectionCategoryZero);

}  // namespace
