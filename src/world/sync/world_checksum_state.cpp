// The synchronised state beside the map and the objects that the world
// checksum also covers: a split in any of it must show on the turn it happens.
#include "world/sync/world_checksum.h"

#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/combat/damage.h"
#include "world/combat/wind_fire.h"
#include "world/economy/economy.h"
#include "world/economy/maintenance.h"
#include "world/works/market.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/map/battle_map.h"
#include "world/map/locations.h"
#include "world/movement/move_grid.h"
#include "world/movement/route_table.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"
#include "world/sight/lista.h"
#include "world/sight/sight_spy.h"

namespace {

uint64_t mix(uint64_t h, int32_t value) { return checksumWord(h, uint32_t(value)); }

// Orders wait here a turn or more before they start: a machine that queued
// another order has split even while the units still look the same.
uint64_t orderQueueChecksum(uint64_t h) {
    if (!orderQueue || !objectLists) return h;
    h = mix(h, orderQueue->count());
    // An empty queue adds nothing more: the walk over the pool is left out.
    if (orderQueue->count() == 0) return h;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        if (!objectLists->isLive(id)) continue;
        orderQueue->forEach(id, [&](const tOrder& order, bool holdsRef) {
            h = mix(h, id);
            h = checksumBytes(h, &order, sizeof order);
            h = mix(h, holdsRef ? 1 : 0);
        });
    }
    return h;
}

// Both records of every player as the saved game holds them; the local seat
// is left out, it differs by machine on purpose.
uint64_t playerTableChecksum(uint64_t h) {
    if (!players) return h;
    h = mix(h, players->count());
    for (int32_t p = 0; p < players->count(); ++p) {
        h = checksumBytes(h, players->info(p), sizeof(tPlayerInfo));
        h = checksumBytes(h, players->state(p), sizeof(tPlayerState));
    }
    h = checksumBytes(h, players->nodes(), sizeof(tBaseNode) * kBaseNodes);
    return mix(h, players->nodeFreeHead());
}

// Credits still counting in and the income history; the panel and its
// sliders are the local player's view.
uint64_t economyChecksum(uint64_t h) {
    if (!economy) return h;
    for (int32_t p = 0; p < kEconomyPlayers; ++p) {
        h = mix(h, economy->pendingCredits(p));
        for (int32_t w = 0; w < kHistoryWindows; ++w) {
            h = mix(h, economy->incomeWindow(p, w));
            h = mix(h, economy->costWindow(p, w));
        }
    }
    return mix(h, economy->windowTicks());
}

// Field by field: the record has padding that no machine writes alike.
uint64_t triggerChecksum(uint64_t h) {
    if (!triggers) return h;
    const tTriggerState& t = *triggers;
    h = checksumBytes(h, t.cdTimer, sizeof t.cdTimer);
    h = checksumBytes(h, t.sw, sizeof t.sw);
    h = checksumBytes(h, t.counter, sizeof t.counter);
    h = checksumBytes(h, t.result, sizeof t.result);
    h = checksumBytes(h, t.flagArea, sizeof t.flagArea);
    h = checksumBytes(h, t.capturer, sizeof t.capturer);
    h = checksumBytes(h, t.timerText, sizeof t.timerText);
    return checksumBytes(h, t.fired, sizeof t.fired);
}

// The map's size and terrain, and the critters' cap, count, pace, revolt
// and area. Pings, blinks and the minimap belong to this machine's screen.
uint64_t battleMapChecksum(uint64_t h) {
    if (!battleMap) return h;
    const cBattleMap& m = *battleMap;
    const int32_t fields[] = {m.terrainSet, m.width, m.height, m.maxAbo, m.numAbo, m.perAbo,
                              m.revoltAbo,  m.xAbo,  m.yAbo,   m.wAbo,   m.hAbo};
    return checksumBytes(h, fields, sizeof fields);
}

// Missiles in flight and which of them espionage took over: its operations
// choose their targets from this list.
uint64_t missileChecksum(uint64_t h) {
    const tMissileList& list = battleMissiles();
    return checksumBytes(h, &list, sizeof list);
}

// The cheats that change the simulation (invulnerability, fast work) hold on every machine.
uint64_t windAndCheatChecksum(uint64_t h) {
    h = checksumBytes(h, &wind, sizeof wind);
    h = checksumBytes(h, debugInvulnerable, sizeof debugInvulnerable);
    return checksumBytes(h, &fastWorkPlayers, sizeof fastWorkPlayers);
}

// The rules' and the bookkeeping's state that the saved game holds, each
// owner giving its synchronised part (what it leaves out is said beside it).
uint64_t savedStateChecksum(uint64_t h) {
    if (market) h = market->syncChecksum(h);
    if (intelligence) h = intelligence->syncChecksum(h);
    if (researchTree) h = researchTree->syncChecksum(h);
    if (powerGrid) h = powerGrid->syncChecksum(h);
    if (maintenance) h = maintenance->syncChecksum(h);
    if (sightSpy) h = sightSpy->syncChecksum(h);
    h = routeTable.syncChecksum(h);
    if (lista) h = lista->syncChecksum(h);
    if (moveGrid) h = moveGrid->syncChecksum(h);
    if (triggers) h = triggers->syncChecksum(h);
    if (locations) h = locations->syncChecksum(h);
    return h;
}

}  // namespace

uint64_t sharedStateChecksum(uint64_t h) {
    h = orderQueueChecksum(h);
    h = playerTableChecksum(h);
    h = economyChecksum(h);
    h = triggerChecksum(h);
    h = savedStateChecksum(h);
    h = battleMapChecksum(h);
    h = missileChecksum(h);
    return windAndCheatChecksum(h);
}
