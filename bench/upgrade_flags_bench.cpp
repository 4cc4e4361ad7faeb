// The lab panel's upgrade flags refreshed after a completion, over a tree of
// 256 researches, each naming ten unit types and all open for the local player.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data_file_writer.h"
#include "global_heap.h"
#include "research_section_writer.h"
#include "test_support.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace {

class UpgradeWorld {
public:
    UpgradeWorld() {
        ensureHeap();
        ResearchSectionWriter writer;
        for (int r = 0; r < kMaxResearch; ++r) {
            tResearchDef d;
            d.name = "r";
            d.price = 100;
            d.duration = 10;
            d.labKind = uint8_t(r % 2);
            // Types spread over both sides' rows, some past the unit kinds.
            for (int i = 0; i < kMaxResearchUnitTypes; ++i) d.unitTypes.push_back(uint16_t((r * 7 + i * 5) % 51));
            d.defaultState = RSF_ALLOWED;
            writer.add(d);
        }
        DataFileWriter data;
        data.addSection("[RESEARCH]", writer.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        data.write(dir_.file("tree.dat"));
        tree_.load(dir_.file("tree.dat"));
        table_->allocate(2);
        table_->setLocal(0, 0);
        players = table_.get();
        tree_.resetForBattle(1, 2, nullptr);
    }
    ~UpgradeWorld() { players = saved_; }
    cResearchTree& tree() { return tree_; }

private:
    testsupport::TempDir dir_;
    cResearchTree tree_;
    std::unique_ptr<cPlayerTable> table_ = std::make_unique<cPlayerTable>();
    cPlayerTable* saved_ = players;
};

void BM_UpgradeFlags(benchmark::State& state) {
    UpgradeWorld world;
    cResearchTree& tree = world.tree();
    const std::vector<tResearchSlot> open(tree.slotTable(), tree.slotTable() + kResearchPlayers * kMaxResearch);
    int32_t r = 1;
    for (auto _ : state) {
        // A completion refreshes the flags; the slots are put back outside
        // the measurement so every pass finds the same work.
        tree.completeResearch(r, 0);
        state.PauseTiming();
        tree.restoreSlots(open.data(), kResearchSlotTableSize);
        state.ResumeTiming();
        benchmark::DoNotOptimize(tree.upgradeDone(434));
        r = r % (kMaxResearch - 1) + 1;
    }
}
BENCHMARK(BM_UpgradeFlags);

}  // namespace
