// Where the order road and the per-turn pass reach espionage: the starts of
// the spy orders, the centre's turn, the validation of spy orders, and the
// world's hooks that espionage answers.
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/economy/research_advice.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/intel/intelligence_internal.h"
#include "world/life/object_removal.h"
#include "world/orders/order_handlers.h"
#include "world/player_table.h"
#include "world/life/unit_behaviours.h"

// Passes spy orders, the turn of a centre and the questions of other systems on to the shared
// intelligence object, which does the actual work. Each call that needs that object tests it
// first, so without one an order does nothing and a query answers 0. The hooks installed at the
// end let object removal, the research tree and research advice reach the same object.
void startSpyOperation(uint16_t centre, int operation, int32_t targetPlayer, int x, int y) {
    if (!intelligence) return;
    // Operations 0 to 5 become 42 to 47 and start as credit missions; 6 becomes 48 and starts as a
    // virus mission.
    if (operation < 6) intelligence->startCreditMission(centre, 42 + operation, targetPlayer, x, y);
    else intelligence->startVirusMission(centre, 42 + operation, targetPlayer, x, y);
}

void stealSpyResearch(uint16_t centre, int research) {
    if (intelligence) intelligence->stealResearch(centre, research);
}

void cancelSpyOperation(uint16_t centre) {
    if (intelligence) intelligence->cancelMission(centre);
}

void queueVirus(uint16_t centre) {
    if (intelligence) intelligence->makeVirus(centre, true);
}

void cancelVirus(uint16_t centre, int index) {
    if (intelligence) intelligence->cancelVirus(centre, index);
}

// Zero counts as a found missile, so the result is compared with 0 rather than tested for truth.
int hasUnmarkedHostileMissile(int32_t player) { return intelligence && intelligence->hostileMissile(player) >= 0; }

void intelligenceStep(uint16_t id) {
    if (intelligence) intelligence->espionageTurn(id);
}

// The liveness test comes before the pool is indexed; a frozen centre counts as inactive.
int intelligenceCentreActive(uint16_t centre) {
    if (!spy::liveCentre(centre)) return 0;
    const tObject& c = objectPool[centre];
    return c.state == ST_INTELLIGENCE && c.freeze == 0;
}

// The lambdas look the object up at each call, so hooks can be installed before it exists.
void installIntelligenceHooks() {
    removalHooks.endMission = [](uint16_t centre) {
        if (intelligence) intelligence->endMission(centre);
    };
    removalHooks.resetVirusBuild = [](uint16_t centre) {
        if (intelligence) intelligence->resetVirusBuild(centre);
    };
    researchTreeHooks.intelligenceCentreActive = intelligenceCentreActive;
    // Research advice weighs espionage researches by the player's successful operations.
    adviceHooks.spySuccesses = [](int32_t player) { return intelligence ? intelligence->stats(player).success : 0; };
}
