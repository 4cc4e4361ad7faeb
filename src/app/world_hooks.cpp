// Installs the hooks through which the records reach the battle world's
// services: the economy, the power grid, the guard map and shared sight.
#include "app/world_hooks.h"

#include "app/lab_hooks.h"
#include "app/save_hooks.h"
#include "app/recon_market_hooks.h"

#include "ai/ia.h"

#include "battle/commands/multi.h"
#include "battle/screen/remembered_buildings.h"
#include "objects/object.h"
#include "world/combat/ability_handlers.h"
#include "world/economy/economy.h"
#include "world/intel/intelligence.h"
#include "world/movement/move_grid.h"
#include "world/sight/lista.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/combat/damage.h"
#include "world/combat/effects.h"
#include "world/combat/impact.h"
#include "world/combat/weapons.h"
#include "world/combat/wind_fire.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/life/map_presence.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/life/object_timers.h"
#include "world/orders/order_dispatch.h"
#include "world/player_table.h"
#include "world/combat/effect_sight.h"
#include "world/sight/sight_spy.h"
#include "world/sight/targeting.h"
#include "world/looks/sprite_parts.h"
#include "world/setup/world_services.h"
#include "app/trigger_hooks.h"
#include "app/box_hooks.h"
#include "app/panel_hooks.h"
#include "app/route_hooks.h"
#include "app/sync_hooks.h"
#include "world/life/critters.h"
#include "world/looks/visual_state.h"

namespace {

// Outside a battle there is no economy: nobody can pay for research.
int32_t availableCredits(int32_t player) { return economy ? economy->available(player) : 0; }

void debitResearch(int32_t player, int32_t credits) {
    if (economy) economy->debit(player, credits, CRED_RESEARCH);
}

void bookResearchShortfall(int32_t player, int32_t credits) {
    if (economy) economy->bookShortfall(player, credits, CRED_RESEARCH);
}

// received x 256 / demand (256 without a demand), limited by the lab's damage.
int32_t labPowerRate(uint16_t lab) {
    int32_t rate = powerGrid ? powerGrid->workRate(lab) : 256;
    clampRateByDamage(lab, rate);
    return rate;
}

void setVisionShared(int32_t player, int32_t shared) {
    if (lista) lista->setVisionShareCount(player, shared ? 1 : 0);
}

void reregisterGuards(int32_t player, int32_t typeA, int32_t typeB) {
    if (lista) lista->rescanGuardsOfTypes(player, typeA, typeB);
}

// A dominated target is rated by its marker's strength counter, the damage
// the marker can still take.
uint16_t attachedStrength(uint16_t fx) { return isObjectIdInRange(fx) ? objectPool[fx].get<uint16_t>(FXOFS_STRENGTH) : 0; }

int critterHostileTo(uint16_t critter, uint16_t other) {
    if (!isObjectIdInRange(critter) || !isObjectIdInRange(other)) return 0;
    return isCritterHostileTo(objectPool[critter], objectPool[other]) ? 1 : 0;
}

// Whether the local player treats `owner` as a friend: its own units, and
// those of players it holds as allies (its own stance, not the other's).
bool friendlyToLocal(int32_t owner) {
    if (!players) return true;
    const int32_t local = players->localPlayer();
    return owner == local || players->stance(owner, local) == STATUS_ALLY;
}

void forgetRememberedBuildings(int32_t player) {
    if (ghostBuildings) ghostBuildings->forgetPlayer(player);
}

// The local player and `partner` became allies (or stopped being allies): the
// partner's sight, and the sight its spies were granted, count for this
// machine's view (or no longer do); its objects' visibility is worked out
// anew, and buildings remembered from before give way to the ones now seen.
void allianceChanged(int32_t partner, int32_t allied) {
    if (allied) {
        if (lista) lista->shareVision(partner);
        if (sightSpy) sightSpy->reapply(partner);
    } else {
        if (lista) lista->unshareVision(partner);
        if (sightSpy) sightSpy->revoke(partner);
    }
    if (lista) lista->markPlayerObjects(partner);
    if (allied) forgetRememberedBuildings(partner);
}

}  // namespace

void installWorldHooks() {
    installComputerPlayerHooks();
    playerTableHooks.setVisionShared = setVisionShared;
    researchTreeHooks.reregisterGuards = reregisterGuards;
    installBattleWorldServices();
    researchTreeHooks.availableCredits = availableCredits;
    researchTreeHooks.debitResearch = debitResearch;
    researchTreeHooks.bookResearchShortfall = bookResearchShortfall;
    researchTreeHooks.labPowerRate = labPowerRate;
    installLabHooks();
    installSaveHooks();
    creationHooks.windValue = windValue;
    listaHooks.isCritterHostileTo = critterHostileTo;
    // Combat reach and the order step come from the order dispatch.
    listaHooks.canAttackLayer = canAttackLayer;
    moveGridHooks.weaponRange = [](uint16_t unit) { return int(weaponRange(unit)); };
    moveGridHooks.stepOrder = [](uint16_t unit) { return stepOrder(unit); };
    moveGridHooks.orderWaits = [](uint16_t unit) { return orderQueue && orderQueue->peekOrder(unit, nullptr); };
    creationHooks.clearOrders = [](uint16_t id) {
        if (orderQueue) orderQueue->clearOrders(id);
    };
    installPassServices();
    installIntelligenceHooks();
    listaHooks.weaponDamage = [](uint16_t id, int w) { return uint16_t(weaponDamage(id, w)); };
    listaHooks.effectStrength = attachedStrength;
    // Sharing a player's vision adds the sight its effects hold.
    listaHooks.effectSight = effectSightOf;
    effectHooks.endDisguise = endDisguise;
    // Owner change, map presence and death effects.
    effectHooks.changeOwner = [](uint16_t id, int32_t player, int32_t techPlayer) { changeOwner(id, player, techPlayer); };
    effectHooks.putOnMap = [](uint16_t id, int x, int y) { putOnMap(id, x, y, false); };
    damageHooks.spawnDeathEffect = deathEffects;
    // A disguised critter that is hit shows itself.
    damageHooks.unmaskCritter = endDisguise;
    // The drop-off search weighs each drop-off type by its own path weight.
    moveGridHooks.dropOffWeight = [](int type) { return typeInfoOrEmpty(type).dropOffWeight(); };
    installTriggerHooks();
    installReconMarketHooks();
    installPanelHooks();
    installBoxHooks();
    installRouteHooks();
    installSyncHooks();
    // Damage provokes a critter; the visual state reads the battle's wind.
    damageHooks.setCritterHostile = provokeCritter;
    visualStateHooks.windDirection = [] { return wind.windDir; };
    visualStateHooks.windStrength = [] { return wind.windStrength; };
    visualStateHooks.friendlyToLocal = friendlyToLocal;
    researchTreeHooks.refineryResearchDone = [](int32_t, uint16_t building) { fillMissileCharge(building); };
    timerHooks.researchCostConstant = [] { return researchTree ? researchTree->averageRate() : 0; };
    // Resource buildings and sites show their stock from the moment they exist.
    creationHooks.siteVisualState = [](uint16_t id) { updateVisualState(id, false, 0); };
    sightSpyHooks.forgetGhostBuildings = forgetRememberedBuildings;
    multiHooks.allianceChanged = allianceChanged;
    // The world tells the battle's computer players what happens to their objects.
    installComputerPlayerEventHooks();
}
