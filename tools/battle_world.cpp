// The headless battle world that map loads in tests and fuzz targets share.
#include "battle_world.h"

#include "ai/ia.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/combat/wind_fire.h"
#include "world/life/object_actions.h"
#include "world/life/object_timers.h"
#include "world/looks/visual_state.h"

tCreationHooks installCreationStandIns() {
    const tCreationHooks saved = creationHooks;
    creationHooks.windValue = windValue;
    creationHooks.addBaseBuilding = [](uint16_t, int32_t, int, int, int32_t) {};
    // Missile launches reach the computer player of the world's battle, if any.
    creationHooks.aiEvent = forwardCreationEvent;
    creationHooks.clearOrders = [](uint16_t id) {
        if (orderQueue) orderQueue->clearOrders(id);
    };
    // Sites show their stock as in a battle.
    creationHooks.siteVisualState = [](uint16_t id) { updateVisualState(id, false, 0); };
    return saved;
}

BattleWorld::BattleWorld() : savedHooks_(installCreationStandIns()) {
    cellGrid = grid.get();
    objectLists = &lists;
    players = &table;
    lista = &sight;
    triggers = &trig;
    locations = &locs;
    battleMap = &map;
    rnd = &random;
    // A moderate wind, as a battle set-up would start it.
    wind = tWind{};
    wind.windStrength = wind.windStrengthGoal = 50;
    orderQueue = &orders;
    // The counters a battle set-up starts from zero, so that a world does not
    // inherit the phases of the one before it.
    passPhases = {};
    nextAdviceTurn = 0;
    fastWorkPlayers = 0;
    clearObjectPool();
}

BattleWorld::~BattleWorld() {
    table.release();
    cellGrid = nullptr;
    objectLists = nullptr;
    players = nullptr;
    lista = nullptr;
    triggers = nullptr;
    locations = nullptr;
    battleMap = nullptr;
    rnd = nullptr;
    orderQueue = nullptr;
    clearObjectPool();
    creationHooks = savedHooks_;
}

void BattleWorld::clear() {
    grid->clear();
    lists.reset();
    orders.reset();
    clearObjectPool();
    // A battle set-up starts from a new guard map; the last load's guard
    // lists name records the pool no longer holds. The shapes stay, and so
    // does the sight the caller set up.
    sight.clearGuardLists();
}
