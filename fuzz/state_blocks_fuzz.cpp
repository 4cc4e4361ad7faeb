// Fuzzes the check pass of the battle state's saved-game blocks: the first
// byte picks the block, the rest is its bytes. Whatever the check accepts
// must load, to the same length, and save again to bytes the check accepts.
#include <cstdint>
#include <memory>

#include "battle/screen/remembered_buildings.h"
#include "battle/input/unit_groups.h"
#include "battle_world.h"
#include "fuzz_support.h"
#include "save/save_blocks_state.h"
#include "world/economy/economy.h"
#include "world/economy/maintenance.h"
#include "world/works/market.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/movement/move_grid.h"
#include "world/sight/sight_spy.h"

namespace {

// The first input byte modulo the table size picks the entry: 16 with these 14 entries gives 2,
// kResearchSaveBlock. Inserting or removing a block shifts that mapping, so stored inputs would
// then reach other blocks.
const tSaveBlockEntry* const kBlocks[] = {
    &kMarketSaveBlock,      &kIntelligenceSaveBlock, &kResearchSaveBlock, &kGhostBuildingsSaveBlock,
    &kUnitGroupsSaveBlock,  &kPowerGridSaveBlock,    &kEconomySaveBlock,  &kMaintenanceSaveBlock,
    &kSightSpySaveBlock,    &kRouteSaveBlock,        &kGuardSightSaveBlock, &kMovementSaveBlock,
    &kTriggerSaveBlock,     &kLocationSaveBlock,
};
constexpr size_t kBlockCount = sizeof kBlocks / sizeof kBlocks[0];

// The battle's objects, installed once for the process.
struct tStateObjects {
    BattleWorld world;
    cMarket trade;
    cResearchTree research;
    std::unique_ptr<cIntelligence> spies = std::make_unique<cIntelligence>();
    std::unique_ptr<cGhostBuildings> ghosts = std::make_unique<cGhostBuildings>();
    cUnitGroups groups;
    cPowerGrid power;
    cEconomy money;
    cMaintenance upkeep;
    cSightSpy spy;
    std::unique_ptr<cMoveGrid> move = std::make_unique<cMoveGrid>();

    // Prepares the market, power grid and triggers, then points the globals at the members. Those
    // are plain pointers into this struct, so it must outlive every check, load and save.
    tStateObjects() {
        tMarketSection section;
        section.curveCount = 9;
        section.levels = 2;
        trade.take(section);
        FUZZ_CHECK(power.init());
        world.trig.allocate(6, 4);
        for (int t = 0; t < 3; ++t) world.trig.addTrigger(0xFF);
        market = &trade;
        researchTree = &research;
        intelligence = spies.get();
        ghostBuildings = ghosts.get();
        unitGroups = &groups;
        powerGrid = &power;
        economy = &money;
        maintenance = &upkeep;
        sightSpy = &spy;
        moveGrid = move.get();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzStartHeap();
    // Built on the first non-empty input and never deleted, which keeps the globals valid until
    // the process ends. Nothing resets it between inputs, so a load works on whatever earlier
    // inputs left.
    static tStateObjects* objects = new tStateObjects;
    (void)objects;
    const tSaveBlockEntry& block = *kBlocks[data[0] % kBlockCount];
    tSaveCursor check;
    check.in = ByteReader(data + 1, size - 1);
    if (!block.check(check)) return 0;
    // A fresh cursor over the same bytes, because the check has already moved its own.
    tSaveCursor in;
    in.in = ByteReader(data + 1, size - 1);
    FUZZ_CHECK(block.load(in));
    // Compares the two cursors, not the input's size, so bytes left over after the block are
    // tolerated.
    FUZZ_CHECK(in.at == check.at);
    cSaveBody body;
    FUZZ_CHECK(block.save(body));
    tSaveCursor again;
    again.in = ByteReader(body.bytes.data().data(), body.bytes.size());
    FUZZ_CHECK(block.check(again));
    // Here the check must use up the whole body, since it holds nothing but this block.
    FUZZ_CHECK(again.at == body.bytes.size());
    return 0;
}
