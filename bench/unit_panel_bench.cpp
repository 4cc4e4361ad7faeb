// The unit panel's per-frame refresh on a steady selection: a full mixed
// selection of 256 objects in 40 kinds (collecting and sorting the kinds),
// and a selected factory with a full queue in production (status bar, lines,
// queue buttons, progress line).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/bat_info.h"
#include "battle/selection.h"
#include "battle/unit_panel.h"
#include "battle_world.h"
#include "engine/hotspot_lib.h"
#include "global_heap.h"
#include "objects/object.h"
#include "objects/type_info.h"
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
        for (int i = 0; i < kMaxSelection; ++i) mixed_.push_back(unit(uint16_t(i % kPanelBenchKinds + (i % kPanelBenchKinds >= 12 ? 13 : 0))));
        factory_ = unit(kPanelBenchFactory);
        tObject& f = objectPool[factory_];
        f.set<uint8_t>(OFS_PROD_COUNT, 6);
        for (int k = 0; k < 6; ++k) f.set<uint16_t>(uint16_t(OFS_PROD_QUEUE + 2 * k), 3);
        f.set<uint16_t>(OFS_PROD_SHOWN, 3);
        f.set<int32_t>(OFS_PROD_PROGRESS, 90 << 8);
    }
    ~UnitPanelBench() {
        clearSelection();
        unitPanel = nullptr;
        hotspotLib = nullptr;
        interf = nullptr;
        typeInfoTable = savedTypes_;
    }
    void selectMixed() { select(mixed_); }
    void selectFactory() { select({factory_}); }
    cUnitPanel& panel() { return panel_; }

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

    BattleWorld world_;
    std::unique_ptr<tTypeInfo[]> types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
    std::unique_ptr<tInterf> view_ = std::make_unique<tInterf>();
    cHotspotLib hotspots_;
    cUnitPanel panel_;
    std::vector<uint16_t> mixed_;
    uint16_t factory_ = 0;
    tTypeInfo* savedTypes_ = nullptr;
};

void BM_UnitPanel(benchmark::State& state) {
    UnitPanelBench bench;
    if (state.range(0) == 0) bench.selectMixed();
    else bench.selectFactory();
    bench.panel().refresh();  // the first frame builds everything
    for (auto _ : state) {
        bench.panel().refresh();
        benchmark::DoNotOptimize(bench.panel().lineCount);
    }
    state.SetLabel(state.range(0) == 0 ? "256 objects, 40 kinds" : "busy factory");
}
BENCHMARK(BM_UnitPanel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
