// The running game answers the reconnaissance's, the base regions' and the
// market's hooks.
#include <gtest/gtest.h>

#include "app/world_hooks.h"
#include "world/combat/impact.h"
#include "world/intel/reconnaissance.h"
#include "world/movement/move_grid.h"
#include "world/orders/movement_orders.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/life/object_timers.h"
#include "world/sight/sight_spy.h"

// The installer runs once and each pointer is then compared with null, never called through, so no
// world has to be set up first. The checks are EXPECTs, so one run names every hook left empty.
TEST(ReconMarketHooks, TheRunningGameInstallsEveryHookTheyAnswer) {
    installWorldHooks();
    EXPECT_NE(timerHooks.market, nullptr);
    EXPECT_NE(timerHooks.reconnaissance, nullptr);
    EXPECT_NE(scoutHooks.scoutScore, nullptr);
    EXPECT_NE(impactHooks.seeCell, nullptr);
    // Impact and removal each hold their own seeCell pointer, and filling one does not fill the
    // other.
    EXPECT_NE(removalHooks.seeCell, nullptr);
    EXPECT_NE(removalHooks.removeBaseBuilding, nullptr);
    EXPECT_NE(creationHooks.addBaseBuilding, nullptr);
    EXPECT_NE(moveGridHooks.updateSector, nullptr);
    EXPECT_NE(sightSpyHooks.refreshRememberedSites, nullptr);
    EXPECT_NE(reconHooks.currentTick, nullptr);
}
