// Installs the battle's alerts and notices as the answers to the world's
// reports for the local view. The world has already chosen whom an event
// concerns; none of the answers reaches the simulation, so a battle's
// checksums are the same with or without them.
#include "app/alert_hooks.h"

#include "battle/panels/battle_alerts.h"
#include "battle/panels/event_notices.h"
#include "battle/screen/order_effects.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/damage.h"
#include "world/works/building_work.h"
#include "world/works/market.h"
#include "world/works/upkeep_production.h"
#include "world/intel/intelligence.h"
#include "world/orders/route_following.h"
#include "world/life/object_creation.h"
#include "world/life/object_timers.h"
#include "world/rules/trigger_actions.h"

namespace {

void alertOfAttack(int, int, uint16_t, int kind) { battleAlerts().attackAlert(kind); }
void alertLastEventAt(int x, int y) { battleAlerts().setLastEvent(x, y); }
void alertRefreshRemembered() { battleAlerts().refreshRemembered(); }

void installWorkNotices() {
    upkeepHooks.unitProduced = [](uint16_t factory, uint16_t unit) { eventNotices().unitProduced(factory, unit); };
    // Both completions play the type's sound and no message sound, whichever
    // road the building took.
    upkeepHooks.buildingCompleted = [](uint16_t building, int32_t text, bool) {
        eventNotices().buildingCompleted(building, text);
    };
    marketHooks.unitReady = [](uint16_t unit, uint16_t market) { eventNotices().unitBought(market, unit); };
    upkeepHooks.critterAppears = [](uint16_t unit) { eventNotices().critterAppeared(unit); };
    buildingWorkHooks.labStopped = [](uint16_t lab, int32_t research) { eventNotices().labStopped(lab, research); };
    buildingWorkHooks.researchCompleted = [](uint16_t lab, int32_t research, bool goesOn) {
        eventNotices().researchCompleted(lab, research, goesOn);
    };
}

}  // namespace

void installAlertHooks() {
    damageHooks.attackAlert = alertOfAttack;
    behaviourHooks.attackAlert = alertOfAttack;
    timerHooks.lowPowerAlert = [](int32_t turn) { battleAlerts().lowPowerAlert(turn); };
    timerHooks.clearMinimapBlink = [](uint16_t id) { battleAlerts().stopBlink(id); };
    installWorkNotices();
    routeHooks.flagTaken = [](uint16_t flag, uint16_t) { eventNotices().flagTaken(flag); };
    creationHooks.announceMissile = [](int32_t player) { eventNotices().missileLaunched(player); };
    triggerShowHooks.centreView = [](int x, int y) { battleAlerts().centreView(x, y); };
    // A blinking marker over the object; the minimap stays as it is.
    triggerShowHooks.blinkObject = [](uint16_t id) {
        if (orderEffects) orderEffects->addObject(id);
    };
    intelligenceHooks.setLastEvent = alertLastEventAt;
    intelligenceHooks.minimapPing = [](int x, int y) { battleAlerts().ping(x, y); };
    intelligenceHooks.refreshRemembered = alertRefreshRemembered;
}
