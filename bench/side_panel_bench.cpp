// The side panel's pass on a 256-unit selection of four types: the pages
// intersected, the toggles counted and, with the shown list forgotten each
// time, every button enabled and its greyed state worked out again.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <utility>

#include "battle/commands/bat_info.h"
#include "battle/input/selection.h"
#include "battle/panels/side_panel.h"
#include "battle_world.h"
#include "engine/hotspot_lib.h"
#include "global_heap.h"
#include "objects/type_info.h"

namespace {

// Times a full recomputation of the command buttons for a mixed selection. The fixture puts a
// command page function of its own into the panel's hooks, loads blank hotspots and selects units
// of alternating types. Each pass then makes the panel forget its list and update, reading the
// selection and hotspots through globals. These are set before the first pass and put back or
// cleared when the fixture goes, so only one fixture may exist at a time.
constexpr int kPanelUnits = kMaxSelection;
constexpr uint16_t kPanelTypes[4] = {2, 3, 4, 5};
constexpr int kPanelHotspots = 508;

// Every type shares 17..24 and has four commands of its own.
int32_t benchPage(int32_t type, int32_t, uint16_t* out) {
    // Writes 12 ids without a bounds check, so `out` must have room for them.
    int32_t n = 0;
    for (uint16_t c = 17; c <= 24; ++c) out[n++] = c;
    // Blocks of four per type never overlap: type 2 gets 108 to 111, type 3 gets 112 to 115. The
    // intersection therefore drops all of these.
    for (uint16_t c = 0; c < 4; ++c) out[n++] = uint16_t(100 + type * 4 + c);
    return n;
}

class SidePanelBench {
public:
    SidePanelBench() {
        ensureHeap();
        savedTypes_ = typeInfoTable;
        // The hooks are one global struct, so they are copied here and restored by the destructor.
        savedHooks_ = sidePanelHooks;
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        typeInfoTable = types_.get();
        world_.table.allocate(2);
        world_.table.setLocal(0, 0);
        std::memset(view_.get(), 0, sizeof(tInterf));
        view_->interfaceMode = 13;
        view_->orderMode = 0xFFFF;
        interf = view_.get();
        loadHotspots();
        // Emptied first, so no hook set earlier takes part in the measurement.
        sidePanelHooks = {};
        sidePanelHooks.commandPage = benchPage;
        uint16_t ids[kPanelUnits];
        for (int i = 0; i < kPanelUnits; ++i) {
            ids[i] = world_.lists.allocUnit();
            tObject& o = objectPool[ids[i]];
            // The types take turns, so each has a quarter of the selection.
            o.tipo = kPanelTypes[i % 4];
            o.variant = 15;
            // Set on every third unit. Since 3 and 4 share no factor, each type has units both
            // with and without it: of type 2, i = 0 has it and i = 4 does not.
            o.abilityBytes[1] = uint8_t(i % 3 == 0);
        }
        setSelection(ids, kPanelUnits, false);
    }
    ~SidePanelBench() {
        // Cleared before the members are destroyed, as both globals point into this object.
        hotspotLib = nullptr;
        interf = nullptr;
        sidePanelHooks = savedHooks_;
        typeInfoTable = savedTypes_;
    }
    void pass() {
        // Has to come before the update, which would otherwise start from the list of the previous
        // pass.
        panel_.forgetShown();
        panel_.update();
    }
    const cSidePanel& panel() const { return panel_; }

private:
    void loadHotspots() {
        tHotspotSection section;
        // A single terminator serves as the text of all hotspots, each with offset 0. The three
        // lists grow together, one entry per hotspot.
        section.pool.push_back('\0');
        for (int n = 0; n < kPanelHotspots; ++n) {
            section.hotspots.push_back(tHotspot{});
            section.textAt.push_back(0);
            section.editAt.push_back(-1);
        }
        hotspots_.loadSection(std::move(section));
        hotspotLib = &hotspots_;
    }

    BattleWorld world_;
    std::unique_ptr<tTypeInfo[]> types_;
    tTypeInfo* savedTypes_ = nullptr;
    tSidePanelHooks savedHooks_;
    std::unique_ptr<tInterf> view_ = std::make_unique<tInterf>();
    cHotspotLib hotspots_;
    cSidePanel panel_;
};

void BM_SidePanel(benchmark::State& state) {
    SidePanelBench bench;
    for (auto _ : state) {
        bench.pass();
        benchmark::DoNotOptimize(bench.panel().count());
    }
    // The eight shared commands survive the intersection; 21 goes, its
    // several-object form 22 being there already.
    if (bench.panel().count() != 7) state.SkipWithError("the mixed selection did not keep the common commands");
    // Counts selected units, so the rate is units per second, not passes.
    state.SetItemsProcessed(state.iterations() * kPanelUnits);
}

}  // namespace

BENCHMARK(BM_SidePanel);
