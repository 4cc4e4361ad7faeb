// Installs the hooks that the reconnaissance, the base regions and the market
// answer, and what they ask of the command layer above the world.
#include "app/recon_market_hooks.h"

#include "battle/commands/multi.h"
#include "world/combat/impact.h"
#include "world/economy/base_regions.h"
#include "world/works/market.h"
#include "world/intel/reconnaissance.h"
#include "world/movement/move_grid.h"
#include "world/orders/movement_orders.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/life/object_timers.h"
#include "world/sight/sight_spy.h"

// Connects timers, impacts, object creation and removal, movement and spying to the functions that
// scan sectors, reveal cells, keep base regions and run the market. It only assigns hooks; the
// lambdas look up market and multi on each call, so either may still be null at installation.
void installReconMarketHooks() {
    timerHooks.market = [] {
        if (market) market->tick();
    };
    timerHooks.reconnaissance = scanAllSectors;
    scoutHooks.scoutScore = scoutScore;
    impactHooks.seeCell = seeCell;
    removalHooks.seeCell = seeCell;
    removalHooks.removeBaseBuilding = removeBaseBuilding;
    creationHooks.addBaseBuilding = addBaseBuilding;
    moveGridHooks.updateSector = [](int sx, int sy, int owner) { updateSector(sx, sy, owner); };
    // The argument order is turned round: the hook passes the spy first, refreshSitesOf() takes
    // the target first, so (2, 5) becomes refreshSitesOf(5, 2).
    sightSpyHooks.refreshRememberedSites = [](int32_t spy, int32_t target) { refreshSitesOf(target, spy); };
    // Without a command layer the tick reads as 0.
    reconHooks.currentTick = [] { return multi ? multi->tickObjAtual : 0; };
    marketHooks.queueOrder = [](uint16_t id, const tOrder& order) {
        if (multi) multi->queueOrder(id, order);
    };
}
