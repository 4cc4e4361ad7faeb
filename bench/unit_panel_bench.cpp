// The unit panel's frame on a steady selection: a full mixed selection of
// 256 objects in 40 kinds (collecting and sorting the kinds), and a selected
// factory with a full queue in production (status bar, lines, queue buttons,
// progress line). Each frame refreshes and draws on a headless display; the
// counter draw_calls is the draws a frame made (0 on a clean frame, the
// panel's whole set when every cell is due).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/commands/bat_info.h"
#include "battle/screen/dirty_cells.h"
#include "battle/input/selection.h"
#include "battle/panels/unit_panel.h"
#include "battle/panels/unit_panel_bars.h"
#include "battle_world.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "global_heap.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "platform/window.h"
#include "widget_section_writer.h"
#include "world/map/map_size.h"

namespace {

constexpr int kPanelBenchKinds = 40;
constexpr int kPanelBenchFactory = 12;

class UnitPanelBench {
public:
    UnitPanelBench() {
        ensureHeap();
        savedTypes_ = typeInfoTable;
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        for (int t = 0; t < kTypeCount; ++t) {
            types_[t].kind = t == kPanelBenchFactory ? TYPEKIND_BUILDING : TYPEKIND_UNIT;
            types_[t].maxHp = 200;
            std::strcpy(types_[t].name, "unit");
        }
        typeInfoTable = types_.get();
        battleMapSize.set(64, 64);
        world_.table.allocate(2);
        world_.table.setLocal(0, 0);
        std::memset(view_.get(), 0, sizeof(tInterf));
        view_->orderMode = 0xFFFF;
        interf = view_.get();
        std::vector<HotspotSpec> specs(512);
        for (HotspotSpec& s : specs) s.textCapacity = 500, s.w = s.h = 10;
        const std::vector<uint8_t> bytes = buildHotspotSection(specs, {});
        tHotspotSection section;
        std::string why;
        parseHotspotSection(bytes.data(), bytes.size(), section, why);
        hotspots_.loadSection(std::move(section));
        hotspotLib = &hotspots_;
        unitPanel = &panel_;
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        display_ = plat::initVideo() && plat::createWindow("bench", plat::defaultWindowProc) &&
                   lib_.init(cGraphicsLib::MODE_PRIMARY_ONLY) && lib_.setDisplayMode(640, 480, 16);
        if (display_) lib_.selectScreenTarget();
        graphicsLib = display_ ? &lib_ : nullptr;
        cells_.setup(13, 20, 624, 480, 8);
        dirtyCells = &cells_;
        for (int i = 0; i < kMaxSelection; ++i) mixed_.push_back(unit(uint16_t(i % kPanelBenchKinds + (i % kPanelBenchKinds >= 12 ? 13 : 0))));
        factory_ = unit(kPanelBenchFactory);
        tObject& f = objectPool[factory_];
        f.set<uint8_t>(OFS_PROD_COUNT, 6);
        for (int k = 0; k < 6; ++k) f.set<uint16_t>(uint16_t(OFS_PROD_QUEUE + 2 * k), 3);
        f.set<uint16_t>(OFS_PROD_SHOWN, 3);
        f.set<int32_t>(OFS_PROD_PROGRESS, 90 << 8);
    }
    ~UnitPanelBench() {
        dirtyCells = nullptr;
        graphicsLib = nullptr;
        if (display_) {
            lib_.release();
            plat::destroyWindow();
            plat::quitVideo();
        }
        clearSelection();
        unitPanel = nullptr;
        hotspotLib = nullptr;
        interf = nullptr;
        typeInfoTable = savedTypes_;
    }
    void selectMixed() { select(mixed_); }
    void selectFactory() { select({factory_}); }
    cUnitPanel& panel() { return panel_; }
    bool drawing() const { return display_; }
    // One frame: the refresh, then the draw of what is due (everything when
    // `dirty`); the draws it made.
    int32_t frame(bool dirty) {
        cells_.clearRedraw();
        if (dirty) cells_.markRectDirty(0, 0, 640, 480);
        panel_.refresh();
        clearPanelDrawCalls();
        panel_.draw();
        return panelDrawCalls();
    }

private:
    uint16_t unit(uint16_t type) {
        const uint16_t id = world_.lists.allocUnit();
        tObject& o = objectPool[id];
        o.setType(type);
        o.player = 0;
        o.variant = kNoHero;
        o.hp = 100;
        return id;
    }
    static void select(const std::vector<uint16_t>& ids) {
        clearSelection();
        setSelection(ids.data(), int32_t(ids.size()), false);
    }

    cGraphicsLib lib_;
    bool display_ = false;
    cDirtyCells cells_;
    BattleWorld world_;
    std::unique_ptr<tTypeInfo[]> types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
    std::unique_ptr<tInterf> view_ = std::make_unique<tInterf>();
    cHotspotLib hotspots_;
    cUnitPanel panel_;
    std::vector<uint16_t> mixed_;
    uint16_t factory_ = 0;
    tTypeInfo* savedTypes_ = nullptr;
};

// Arg 0: the selection (0 mixed, 1 factory); arg 1: 1 when every cell is due.
void BM_UnitPanel(benchmark::State& state) {
    UnitPanelBench bench;
    if (state.range(0) == 0) bench.selectMixed();
    else bench.selectFactory();
    const bool dirty = state.range(1) != 0;
    bench.frame(true);  // the first frame builds and draws everything
    int64_t draws = 0, frames = 0;
    for (auto _ : state) {
        draws += bench.frame(dirty);
        ++frames;
    }
    state.counters["draw_calls"] = frames ? double(draws) / double(frames) : 0;
    state.counters["drawn"] = bench.drawing() ? 1 : 0;
    state.SetLabel(std::string(state.range(0) == 0 ? "256 objects, 40 kinds" : "busy factory") +
                   (dirty ? ", all due" : ", clean frame"));
}
BENCHMARK(BM_UnitPanel)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
