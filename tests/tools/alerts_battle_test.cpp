// The local player's alerts and notices over demo battles drawn on a screen:
// they fire, and the world's checksums turn for turn are the same with them
// installed as without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screen_hooks.h"
#include "base/random.h"
#include "battle/screen/battle_screen.h"
#include "demo_copy.h"
#include "engine/graphics_lib.h"
#include "frontend/game_setup_fill.h"
#include "platform/window.h"
#include "sim/battle_runner.h"
#include "sim_time_scale.h"
#include "test_support.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/damage.h"
#include "world/works/building_work.h"
#include "world/works/upkeep_production.h"
#include "world/intel/intelligence.h"
#include "world/map/battle_map.h"
#include "world/orders/route_following.h"
#include "world/life/object_creation.h"
#include "world/life/object_timers.h"
#include "world/player_table.h"
#include "world/rules/trigger_actions.h"
#include "world/sight/lista.h"

namespace {

using testsupport::TempDir;

// Each demo battle is played twice with the same orders, once with the alert hooks wrapped in
// counters and once with them emptied, and the world's checksums are compared turn by turn.
// Counted wraps whatever function a hook holds, countOrEmptyAlertHooks puts the wrappers or nulls
// in place, and run loads, steps and draws one battle and returns its checksums. The counts gather
// in callsOf across the battles and are read at the end to show that alerts did fire. The hooks
// must hold their real functions before they are wrapped, since a wrapper hands on to what it
// found there.
constexpr int kCountedHooks = 16;
int callsOf[kCountedHooks] = {};

// A hook that counts its calls and hands them on to the answer it replaced.
template <class Fn>
struct Counted;
// Only hooks returning void have a body here, so a hook that returns a value fails to compile
// instead of losing its answer.
template <class... A>
struct Counted<void (*)(A...)> {
    using tFn = void (*)(A...);
    // There is one static per signature and N, so two hooks of the same type keep separate answers
    // only while their numbers differ.
    template <int N>
    static tFn& answer() {
        static tFn fn = nullptr;
        return fn;
    }
    // N is part of the function's type, so the plain address fits the hook's pointer and still
    // knows which counter is its own. A call is counted even if the hook was empty before.
    template <int N>
    static void call(A... a) {
        ++callsOf[N];
        if (answer<N>()) answer<N>()(a...);
    }
};

// Reads withAlerts from the place of use. The old pointer is saved before the hook is overwritten;
// wrapping a hook that already holds its wrapper would store the wrapper as its own answer, and
// the first call would recurse without end.
#define VESKARN_COUNT_HOOK(hook, n)                              \
    do {                                                         \
        using tCounted = Counted<decltype(hook)>;                \
        tCounted::template answer<n>() = (hook);                 \
        (hook) = withAlerts ? &tCounted::template call<n> : nullptr; \
    } while (0)

// Every hook of the alerts and notices counted, or emptied.
void countOrEmptyAlertHooks(bool withAlerts) {
    // The number is the index into callsOf, unique and below kCountedHooks. The test reads 2, 4,
    // 5, 8 and 13 to 15 by number, so renumbering here changes what it checks.
    VESKARN_COUNT_HOOK(damageHooks.attackAlert, 0);
    VESKARN_COUNT_HOOK(behaviourHooks.attackAlert, 1);
    VESKARN_COUNT_HOOK(timerHooks.lowPowerAlert, 2);
    VESKARN_COUNT_HOOK(timerHooks.clearMinimapBlink, 3);
    VESKARN_COUNT_HOOK(upkeepHooks.unitProduced, 4);
    VESKARN_COUNT_HOOK(upkeepHooks.buildingCompleted, 5);
    VESKARN_COUNT_HOOK(upkeepHooks.critterAppears, 6);
    VESKARN_COUNT_HOOK(buildingWorkHooks.labStopped, 7);
    VESKARN_COUNT_HOOK(buildingWorkHooks.researchCompleted, 8);
    VESKARN_COUNT_HOOK(routeHooks.flagTaken, 9);
    VESKARN_COUNT_HOOK(creationHooks.announceMissile, 10);
    VESKARN_COUNT_HOOK(triggerShowHooks.centreView, 11);
    VESKARN_COUNT_HOOK(triggerShowHooks.blinkObject, 12);
    VESKARN_COUNT_HOOK(intelligenceHooks.setLastEvent, 13);
    VESKARN_COUNT_HOOK(intelligenceHooks.minimapPing, 14);
    VESKARN_COUNT_HOOK(intelligenceHooks.refreshRemembered, 15);
}

class AlertsBattle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("alerts", plat::defaultWindowProc));
        // Set last: a failed ASSERT returns early, and TearDown then does not try to destroy a
        // window that was never made.
        windowOpen = true;
    }
    void TearDown() override {
        if (!windowOpen) return;
        plat::destroyWindow();
        plat::quitVideo();
    }

    // The world's checksum after each turn of a battle on a 640 x 480 screen.
    std::vector<uint64_t> run(const char* map, const char* orderFile, int turns, bool withAlerts) {
        std::vector<uint64_t> sums;
        BattleRunner runner;
        installScreenHooks();
        if (!runner.load(dir.path(), map, 0, error)) {
            ADD_FAILURE() << error;
            return sums;
        }
        countOrEmptyAlertHooks(withAlerts);
        std::vector<tScriptedOrder> orders;
        if (orderFile) {
            EXPECT_TRUE(parseOrderStream(testsupport::readFile(dir.file(orderFile)), orders, error)) << error;
            runner.setOrders(orders);
        }
        cGraphicsLib lib;
        EXPECT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
        EXPECT_EQ(lib.setDisplayMode(640, 480, 16), 1);
        EXPECT_EQ(lib.loadSpriteBank(dir.file("Veskarn.dat"), "[GRAPH_SPR]"), 1);
        // The side and the terrain set come from the loaded battle, so the screen can open only
        // after runner.load.
        const int32_t side = players->info(PLAYER_LOCAL)->side;
        EXPECT_TRUE(openBattleScreenFrom({dir.file("Veskarn.dat"), battleMap->terrainSet, &lib, side}, error)) << error;
        for (int turn = 1; turn <= turns; ++turn) {
            // The checksum is taken before the turn is drawn, so a change made by drawing would
            // show from the next turn on. Both runs draw, which leaves the hooks as the only
            // difference between them.
            sums.push_back(runner.runTurn());
            drawBattleScreenWith(*lista);
        }
        // The screen was given a pointer to lib, so it closes before lib is released.
        closeBattleScreen();
        lib.release();
        return sums;
    }

    TempDir dir;
    std::string error;
    bool windowOpen = false;
};

TEST_F(AlertsBattle, TheAlertsFireAndLeaveTheWorldsChecksumsAsTheyWere) {
    const struct {
        const char* map;
        const char* orders;
        int turns;
    } battles[] = {{"Skirmish.MAP", "Maps/Skirmish.orders", 400}, {"Works.MAP", "Maps/Works.orders", 400},
                   {"Effects.MAP", "Maps/Effects.orders", 600}, {"Abilities.MAP", "Maps/Abilities.orders", 400},
                   {"Melee.MAP", "Maps/Melee.orders", 600}, {"Wilds.MAP", "Maps/Wilds.orders", 600},
                   {"Market.MAP", "Maps/Market.orders", 600}, {"Frontier.MAP", "Maps/Frontier.orders", 600}};
    // The spies of the demo battles tell computer players that are not built yet.
    testsupport::AllowEmptyHook noComputerPlayers("intelligence.aiEvent");
    // The counters are file-wide and would carry over if the test were repeated in one process.
    std::fill(std::begin(callsOf), std::end(callsOf), 0);
    for (const auto& b : battles) {
        // Under the sanitizers the battles run a quarter of their turns, but
        // for the one whose works finish late.
        const int turns = std::string(b.map) == "Works.MAP" ? b.turns : turnsUnderSanitizers(b.turns, 4);
        const std::vector<uint64_t> with = run(b.map, b.orders, turns, true);
        const std::vector<uint64_t> without = run(b.map, b.orders, turns, false);
        ASSERT_EQ(with.size(), size_t(turns)) << b.map;
        // Stops at the first turn that differs, which is where the worlds part. Index 0 holds the
        // sum after turn 1, hence the t + 1.
        for (int t = 0; t < turns; ++t) ASSERT_EQ(with[size_t(t)], without[size_t(t)]) << b.map << ", turn " << t + 1;
    }
    std::string calls;
    int fired = 0;
    for (int n = 0; n < kCountedHooks; ++n) {
        calls += std::to_string(callsOf[n]) + " ";
        // Counts hooks, not calls: one hook called 900 times adds one.
        if (callsOf[n] > 0) ++fired;
    }
    EXPECT_GE(fired, 4) << "calls per hook: " << calls;
    EXPECT_GT(callsOf[2], 0) << "the low-power check runs every turn";
    // One hook of the group is enough: counts of 0, 3 and 0 pass.
    EXPECT_GT(callsOf[4] + callsOf[5] + callsOf[8], 0) << "work finished for the local player";
    EXPECT_GT(callsOf[13] + callsOf[14] + callsOf[15], 0) << "the local player's spies";
}

}  // namespace
