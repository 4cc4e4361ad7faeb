// Fuzzes the map body reader. A refused map leaves the battle world as it
// was; an accepted one keeps every object inside the map and on the grid, and
// its triggers run 20 evaluations that keep the trigger state's invariants.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/memory_heap.h"
#include "battle_world.h"
#include "guard_mask_writer.h"
#include "map_writer.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/rules/trigger_data.h"
#include "world/setup/battle_map_reader.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Evaluations with a turn of timers between them: results are settled within
// each evaluation, statuses stay known values, timer texts fit their buffer.
void evaluateTwentyTimes(cTriggers& t, const cPlayerTable& table) {
    for (int k = 0; k < 20; ++k) {
        t.evaluate();
        t.tickTimers();
        for (int p = 0; p < kTriggerPlayers; ++p) require(t.result[p] == BAT_CONTINUE);
        for (int p = 0; p < table.count(); ++p) require(table.battleStatus(p) >= 0 && table.battleStatus(p) <= 2);
        for (int i = 0; i < kTriggerTimers; ++i) require(std::strlen(t.formatTimer(i)) < kTimerTextBytes);
    }
}

// The fuzzed world: all types are simple, the masks are the data kit's.
struct World : BattleWorld {
    std::unique_ptr<tTypeInfo[]> types = std::make_unique<tTypeInfo[]>(kTypeCount);

    World() {
        const int32_t sizesKb[1] = {8 * 1024};
        memoryHeap.init(1, sizesKb);
        std::memset(types.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        for (int t = 0; t < kTypeCount; ++t) {
            types[t].kind = t < 12 || (t >= 25 && t <= 35) ? TYPEKIND_UNIT : t < 64 || t >= 255 ? TYPEKIND_BUILDING : TYPEKIND_OTHER;
            types[t].ground = 1;
            types[t].maxHp = 100;
            types[t].sight = 4;
            types[t].footprint[3][4] = types[t].footprint[5][6] = types[t].kind != TYPEKIND_UNIT;
        }
        typeInfoTable = types.get();
        table.allocate(3);
        table.setLocal(0, 0);
        const auto section = buildGuardMaskSection(makeGuardMasks());
        sight.adoptSightShapes(section.data(), section.size());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 1) return 0;
    world.map.gameType = data[0] % 3;
    world.clear();
    // Every input is a new battle, as battle set-up makes one: a skirmish map
    // reads no locations or triggers and must not meet the last scenario's.
    world.trig = cTriggers();
    world.locs.reset();
    const uint32_t before = world.grid->word(5, 5);
    std::string error;
    if (!cBattleMapReader(world.map).readBody(data + 1, size - 1, error)) {
        require(!error.empty());
        require(world.lists.units() == 0 && world.lists.effects() == 0);
        require(world.grid->word(5, 5) == before);
        return 0;
    }
    require(world.map.width >= 3 && world.map.width <= 256 && world.map.height >= 3 && world.map.height <= 256);
    for (uint16_t id = 1; id < kObjectPoolSize; ++id)
        if (world.lists.isUnit(id)) {
            const tObject& o = objectPool[id];
            require(o.xCel < world.map.width && o.yCel < world.map.height);
        }
    for (int id = world.locs.firstLocation, n = 0; id != 0; id = world.locs.locNext[id], ++n) {
        require(n < kLocationIds);
        require(world.locs.loc[id].right <= world.map.width && world.locs.loc[id].bottom <= world.map.height);
    }
    evaluateTwentyTimes(world.trig, world.table);
    // The next input starts with every player in the game again.
    for (int p = 0; p < world.table.count(); ++p) world.table.setBattleStatus(PLSTATUS_PLAYING, p);
    return 0;
}
