// A small battle world whose rules and bookkeeping objects hold some state of
// every kind their saved-game blocks carry, installed as the battle's globals.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../global_heap.h"
#include "../world/power_grid_fixture.h"
#include "base/save_body.h"
#include "battle/screen/remembered_buildings.h"
#include "battle/input/unit_groups.h"
#include "battle_world.h"
#include "world/economy/economy.h"
#include "world/economy/maintenance.h"
#include "world/works/market.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/movement/move_grid.h"
#include "world/movement/route_table.h"
#include "world/sight/sight_spy.h"
#include "world/sync/world_checksum.h"

namespace statetest {

// The bytes a saver appends.
inline std::vector<uint8_t> saved(bool (*save)(cSaveBody&)) {
    cSaveBody body;
    // A failed save gives an empty vector, the same as a save that wrote nothing; the round-trip
    // test takes empty bytes as a failure.
    if (!save(body)) return {};
    return body.bytes.data();
}

// The cursor starts at the front of the bytes, so after a full check or load its at can be
// compared with their size. Callers keep the vector in a local that outlives the cursor.
inline tSaveCursor cursorOver(const std::vector<uint8_t>& bytes) {
    tSaveCursor in;
    in.in = ByteReader(bytes.data(), bytes.size());
    return in;
}

// One remembered building of player 1 at (x, y), as the saved form holds it.
inline std::vector<uint8_t> ghostForm(std::initializer_list<std::pair<int, int>> cells) {
    // A four-byte count comes first, then one record of kGhostSavedSize bytes for each cell.
    // Everything starts at zero, so the fields not written below are saved as zero.
    std::vector<uint8_t> out(4 + cells.size() * kGhostSavedSize, 0);
    ByteWriter w(out.data(), out.size());
    w.i32(0, int32_t(cells.size()));
    size_t at = 4;
    for (auto [x, y] : cells) {
        w.i32(at + 142, 1);            // one part
        w.u8(at + 146, 1);             // owner
        w.u8(at + 147, 1);             // destroyed out of sight
        w.u16(at + 148, 12);           // type
        // The cells have to be given in rising row order, as the block's check refuses a row that
        // falls back. The fixture's rows 9, 9 and 20 pass; with the first row raised to 30, the
        // second record breaks the order.
        w.u8(at + 157, uint8_t(x)), w.u8(at + 158, uint8_t(y));
        w.u8(at + 163, 7);             // look
        at += kGhostSavedSize;
    }
    return out;
}

// Owns the objects behind the battle's globals and points the globals at them for its own
// lifetime. Only one may live at a time, since a second would take over the same globals and clear
// them when it goes.
class StateWorld {
public:
    StateWorld() {
        ensureHeap();
        // The route table is a global object and no member of this class, so routes left by an
        // earlier world must be cleared by hand, here and in the destructor.
        routeTable.clear();
        market = &trade;
        researchTree = &research;
        // Made here and not in a member initialiser, so that its constructor runs after
        // ensureHeap(), while the other members are built before this body starts.
        spies = std::make_unique<cIntelligence>();
        intelligence = spies.get();
        ghostBuildings = ghosts.get();
        unitGroups = &groups;
        powerGrid = &power;
        economy = &money;
        maintenance = &upkeep;
        sightSpy = &spy;
        moveGrid = move.get();
        fill();
    }
    // The body runs before the members are destroyed, so no global set by the constructor is left
    // pointing at a dead object.
    ~StateWorld() {
        routeTable.clear();
        market = nullptr;
        researchTree = nullptr;
        intelligence = nullptr;
        ghostBuildings = nullptr;
        unitGroups = nullptr;
        powerGrid = nullptr;
        economy = nullptr;
        maintenance = nullptr;
        sightSpy = nullptr;
        moveGrid = nullptr;
    }
    // A copy would leave the globals pointing at the members of the first object, and its
    // destructor would clear them while the first is still in use.
    StateWorld(const StateWorld&) = delete;
    StateWorld& operator=(const StateWorld&) = delete;

    BattleWorld world;
    powertest::PowerWorld powerWorld;
    cMarket trade;
    cResearchTree research;
    std::unique_ptr<cIntelligence> spies;
    std::unique_ptr<cGhostBuildings> ghosts = std::make_unique<cGhostBuildings>();
    cUnitGroups groups;
    cPowerGrid power;
    cEconomy money;
    cMaintenance upkeep;
    cSightSpy spy;
    std::unique_ptr<cMoveGrid> move = std::make_unique<cMoveGrid>();
    // Kept from addTrigger() so that a test can reach a trigger without assuming its index.
    uint16_t firstTrigger = 0, secondTrigger = 0;

private:
    void fill() {
        world.table.allocate(2);
        tMarketSection section;
        section.header = {0, 4, {3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0}};
        section.curveCount = 9;  // stocks of -4..4
        // With a single level, 0 is the only market level the block's check accepts.
        section.levels = 1;
        trade.take(section);
        trade.resetForBattle(nullptr);
        trade.setStock(1, 4);
        trade.setTickSubst(17);

        spies->setDeckPos(2, 640);
        spies->setStreak(3, 1, 0.5f);

        std::vector<uint8_t> slots(kResearchSlotTableSize, 0);
        // The four bytes before these hold the progress and stay zero; the bad-input test writes 1
        // there and expects a refusal.
        slots[4] = 60, slots[5] = 1;  // player 0, research 0: 60 %, a flag
        research.restoreSlots(slots.data(), kResearchSlotTableSize);

        const std::vector<uint8_t> ghostBytes = ghostForm({{3, 9}, {7, 9}, {2, 20}});
        ghosts->load(ghostBytes.data(), ghostBytes.size());

        const uint16_t members[3] = {40, 41, 44};
        groups.assign(members, 3, SELKIND_MIXED, 2);
        groups.assign(members + 2, 1, SELKIND_SINGLE, 7);

        // A failed assertion leaves fill() only, and the constructor then returns as usual.
        // ASSERT_TRUE needs a function returning void, so it could not stand in the constructor
        // itself.
        ASSERT_TRUE(power.init());
        powerWorld.placeWithRadius(300, 4, 0, 10, 10);
        powerWorld.placeWithRadius(301, 4, 0, 12, 10);
        powerWorld.placeWithRadius(302, 4, 0, 12, 12);
        powerWorld.placeWithRadius(303, 4, 1, 40, 40);
        power.connect(300, 50, 10);
        power.connect(301, 0, 20);
        power.connect(302, 0, 15);
        power.addUnlinked(303, 5, 5);

        money.credit(0, 250, 0);
        money.credit(1, 75, 0);
        money.tickHistory();

        int32_t words[cMaintenance::kWords] = {};
        words[0] = 12, words[9] = 80, words[41] = 1;
        upkeep.loadWords(words);

        spy.grant(0, 1, 30);
        spy.grant(2, 0, 5);

        routeTable.addPoint(1, 3, 10, 11);
        routeTable.addPoint(1, 3, 12, 11);
        routeTable.setKind(1, 3, 2);

        // Three inserts fill two lists, which the bad-input table expects to take up 2 nodes.
        world.sight.listInsert(world.sight.listaGuard[300], 41);
        world.sight.listInsert(world.sight.listaGuard[300], 44);
        world.sight.listInsert(world.sight.mapaGuard[17], 300);
        world.sight.guardBest[300] = 41;

        move->blockMask[0][cCellGrid::index(5, 6)] = 0x0F;
        move->dangerCost[1][cCellGrid::index(6, 5)] = 40;
        // Unit 41 gets a chain of two goals and unit 44 a chain of one, so the saved goal count
        // must be 3.
        move->pushGoal(41, 20, 21);
        move->pushGoal(41, 22, 23);
        move->pushGoal(44, 1, 2);
        move->expansions = 900;

        world.trig.allocate(4, 4);
        firstTrigger = world.trig.addTrigger(0xFF);
        secondTrigger = world.trig.addTrigger(0x03);
        world.trig.triggerPool[secondTrigger].isExec = 0x02;
        world.trig.addGroupUnit(3, 41);
        world.trig.sw[9] = 1;
        world.trig.counter[2] = -6;
        world.trig.cdTimer[4] = 33;

        world.locs.add(2, 3, 10, 5);
        world.locs.add(0, 0, 4, 4);
    }
};

}  // namespace statetest
