// What lies under the cursor on a crowded 1024 x 768 view: every visible cell
// holds a ground and an air unit whose pictures overlap their neighbours, so
// most points try several cells before a hit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "battle/commands/bat_info.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/screen_composition.h"
#include "battle_world.h"
#include "data_file_writer.h"
#include "global_heap.h"
#include "objects/type_info.h"
#include "test_support.h"
#include "type_section_writer.h"
#include "world/map/map_size.h"

namespace {

// Type numbers of the two units placed in every cell. Their records differ only in the ground flag
// that unitType sets, 1 for kTank and 0 for kJet.
constexpr uint16_t kTank = 3, kJet = 9;
// The view is a whole number of cells of 48 x 24 pixels: 21 * 48 = 1008 and 32 * 24 = 768.
// fillView uses the same cell size, so change these together.
constexpr int kCols = 21, kRows = 32, kViewW = 1008, kViewH = 768;

// Narrow at the top, wide at the bottom: the rows of a unit's picture.
std::vector<uint8_t> taperedShape(int height) {
    std::vector<uint8_t> s;
    for (int r = 0; r < height; ++r) {
        // Each row adds two bytes, its left and right column. With height 36 the top row gives 18
        // and 29, the bottom row 0 and 47. From height 48 on, the left column would pass the right
        // one in the top row.
        const int inset = (height - r) / 2;
        s.push_back(uint8_t(inset));
        s.push_back(uint8_t(47 - inset));
    }
    return s;
}

tTypeInfo unitType(uint8_t ground) {
    tTypeInfo t = makeTypeRecord();
    t.kind = TYPEKIND_UNIT;
    t.ground = ground;
    // The picture size must agree with taperedShape(36), which has 36 rows and columns up to 47.
    t.picWidth = 48;
    t.picHeight = 36;
    return t;
}

class HitTestBench {
public:
    HitTestBench() {
        ensureHeap();
        TypeSectionWriter w;
        w.add(kTank, unitType(1), taperedShape(36));
        w.add(kJet, unitType(0), taperedShape(36));
        DataFileWriter data;
        data.addSection("[INFOTIPO]", w.build());
        const std::string path = dir_.file("types.dat");
        // The types go through a real file, so both the write and the read must succeed;
        // bench.loaded() reports the result to the benchmark.
        loaded_ = data.write(path) && readTypeInfo(path, "[INFOTIPO]", 6) == 1;
        battleMapSize.set(64, 64);
        world_.table.allocate(2);
        world_.table.setLocal(0, 0);
        std::memset(world_.sight.sightGrid, 1, sizeof world_.sight.sightGrid);
        std::memset(view_.get(), 0, sizeof(tInterf));
        view_->orderMode = 0xFFFF;
        interf = view_.get();
        screen_->cols = kCols;
        screen_->rows = kRows;
        screen_->viewWidth = kViewW;
        screen_->viewHeight = kViewH;
        // The map reaches down to the full view height in every pixel column, so no panel covers
        // any of the test points.
        for (int c = 0; c < 1024; ++c) screen_->panel.mapBottom[c] = kViewH;
        videoControl = screen_.get();
        fillView();
    }
    // The globals point into objects owned here, so they are cleared before the members are
    // destroyed.
    ~HitTestBench() {
        interf = nullptr;
        videoControl = nullptr;
        releaseTypeInfo();
    }
    bool loaded() const { return loaded_; }

private:
    // Pictures rise 12 pixels above their cell, air units 24 more.
    void fillView() {
        // The filled area runs two cells past the view on the right and at the bottom: 34 rows of
        // 23 cells with two units each, 1,564 units in all.
        for (int y = 1; y <= kRows + 2; ++y)
            for (int x = 1; x <= kCols + 2; ++x)
                for (bool air : {false, true}) {
                    const uint16_t id = world_.lists.allocUnit();
                    tObject& o = objectPool[id];
                    o.player = uint8_t((x + y) % 2);
                    o.tipo = air ? kJet : kTank;
                    o.xCel = uint8_t(x);
                    o.yCel = uint8_t(y);
                    o.xPix = int16_t(x * 48);
                    // Rows are 24 pixels apart but pictures are 36 high, so each overlaps the next
                    // row by 12. In row 2 the ground unit gets 48 - 12 = 36 and the air unit 48 -
                    // 36 = 12.
                    o.yPix = int16_t(y * 24 - (air ? 36 : 12));
                    if (air) world_.grid->setObjAer(x, y, id);
                    else world_.grid->setObjTer(x, y, id);
                }
    }

    testsupport::TempDir dir_;
    BattleWorld world_;
    bool loaded_ = false;
    std::unique_ptr<tInterf> view_ = std::make_unique<tInterf>();
    std::unique_ptr<cVideoControl> screen_ = std::make_unique<cVideoControl>();
};

void BM_HitTest(benchmark::State& state) {
    HitTestBench bench;
    if (!bench.loaded()) {
        state.SkipWithError("the types did not load");
        return;
    }
    int32_t objects = 0, points = 0;
    for (auto _ : state) {
        // A 7 x 7 pixel lattice walked over the whole view.
        for (int y = 3; y < kViewH; y += 7 * 16)
            for (int x = 5; x < kViewW; x += 7 * 16) {
                // The 112 pixel steps give 9 x 7 = 63 points a pass, and the running count shifts
                // each one by 0 to 6 pixels. Point 10 moves by 3 across and 1 down.
                mouseState.input.x = x + (points % 7);
                mouseState.input.y = y + (points / 7 % 7);
                mouseState.event.hotspot = mouseState.hotspotUnder = NO_HOTSPOT;
                mapHitTest();
                objects += mouseState.hitObject != 0;
                ++points;
            }
    }
    // Without a single hit the timing would cover only misses, so the run is reported as an error.
    if (objects == 0) state.SkipWithError("nothing was hit");
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_HitTest);

}  // namespace
