// The local player's alerts: the attack alert's kinds and throttle, the low
// power check, blinks, pings, the last event and the view's jump, each only
// while the battle has a view.
#include "battle/panels/battle_alerts.h"

#include "alert_fixture.h"
#include "interface_fixture.h"
#include "world/economy/power_grid.h"

namespace {

cMinimap* testMinimap = nullptr;

class BattleAlerts : public AlertWorld {
protected:
    void SetUp() override {
        AlertWorld::SetUp();
        testMinimap = &minimap_;
        alerts_.setMinimapSource([] { return testMinimap; });
    }
    void TearDown() override {
        testMinimap = nullptr;
        AlertWorld::TearDown();
    }
    cBattleAlerts alerts_;
};

TEST_F(BattleAlerts, EachAttackKindSpeaksAtMostOncePer300Turns) {
    struct Step {
        int32_t turn;
        int kind;
        const char* shown;  // null: nothing new
    };
    const Step steps[] = {
        {10, ALERT_OWN, "Our base is under attack"},
        {11, ALERT_ALLY, "An ally is under attack"},  // the kinds keep apart
        {309, ALERT_OWN, nullptr},
        {310, ALERT_OWN, "Our base is under attack"},
        {310, ALERT_ALLY, nullptr},  // its own 300 turns from 11
        {311, ALERT_ALLY, "An ally is under attack"},
        {400, 2, nullptr},  // a kind of its own: no alert
        {400, -1, nullptr},
    };
    int expected = 0;
    for (const Step& s : steps) {
        multi_.tickSyncAtual = s.turn;
        alerts_.attackAlert(s.kind);
        if (s.shown) ++expected;
        ASSERT_EQ(lines_.count(), expected) << "turn " << s.turn << ", kind " << s.kind;
        if (s.shown) {
            EXPECT_STREQ(lines_.slotText(expected - 1), s.shown) << s.turn;
        }
    }
    EXPECT_EQ(lineSoundsPlayed().front(), kAlertSound);
    EXPECT_EQ(history_.lines(), 0) << "alerts are not kept";
}

TEST_F(BattleAlerts, WithoutAViewNothingIsShownOrMarked) {
    testMinimap = nullptr;
    alerts_.attackAlert(ALERT_OWN);
    alerts_.ping(5, 5);
    alerts_.setLastEvent(5, 5);
    alerts_.markObject(1);
    alerts_.stopBlink(1);
    alerts_.centreView(10, 10);
    EXPECT_TRUE(shownLines().empty());
    int x = 0, y = 0;
    EXPECT_FALSE(minimap_.lastEvent(x, y));
    // The throttle was not spent either: the first alert with a view speaks.
    testMinimap = &minimap_;
    alerts_.attackAlert(ALERT_OWN);
    EXPECT_EQ(shownLines().size(), 1u);
}

TEST_F(BattleAlerts, TheLowPowerCheckRunsForTheLocalPlayerOnlyWithAView) {
    cPowerGrid grid;
    ASSERT_TRUE(grid.init());
    powerGrid = &grid;
    table_.info(0)->side = 1;  // a pool player: the pool's supply decides
    table_.info(2)->side = 1;
    const uint16_t hungry = place(T_DEPOT, 2, 20, 20);
    ASSERT_NE(grid.addUnlinked(hungry, 0, 10), 0);
    alerts_.lowPowerAlert(50);
    EXPECT_EQ(grid.nextAlertTurn(), 0) << "the short pool is the enemy's";
    const uint16_t ours = place(T_DEPOT, 0, 30, 30);
    ASSERT_NE(grid.addUnlinked(ours, 0, 10), 0);
    testMinimap = nullptr;
    alerts_.lowPowerAlert(60);
    EXPECT_EQ(grid.nextAlertTurn(), 0) << "no view: no check";
    testMinimap = &minimap_;
    alerts_.lowPowerAlert(70);
    EXPECT_EQ(grid.nextAlertTurn(), 70 + 900);
    powerGrid = nullptr;
}

TEST_F(BattleAlerts, PingsAndEventsSetTheLastEventAndFreedIdsStopBlinking) {
    alerts_.ping(12, 30);
    int x = 0, y = 0;
    ASSERT_TRUE(minimap_.lastEvent(x, y));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(minimap_.pingAt(0).state, 1);
    EXPECT_EQ(minimap_.pingAt(0).colour, 0xF800) << "red, the world's colour";
    alerts_.ping(14, 32);  // within the display mode's 5 cells: no second ping
    EXPECT_EQ(minimap_.pingAt(1).state, 0);
    alerts_.setLastEvent(40, 41);
    ASSERT_TRUE(minimap_.lastEvent(x, y));
    EXPECT_EQ(x, 40);

    // The trigger's marker blinks any owner's dot at three quarters.
    const uint16_t enemy = place(T_TANK, 2, 5, 5);
    const uint16_t normal = minimap_.dotColour(enemy);
    alerts_.markObject(enemy);
    EXPECT_NE(minimap_.dotColour(enemy), normal);
    alerts_.markObject(enemy);
    alerts_.stopBlink(enemy);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(minimap_.dotColour(enemy), normal) << i;
}

TEST(BattleAlertsView, TheViewCentresOnTheCellKeptOnTheMap) {
    struct Case {
        int x, y, originX, originY;
    };
    // A 13 x 20 view over 64 x 64 cells, the panel hidden.
    const Case cases[] = {{32, 32, 26, 22}, {0, 0, 1, 1}, {63, 63, 50, 43}};
    for (const Case& c : cases) {
        InterfaceView view;
        view.view->panelSlideState = 2;
        cBattleAlerts alerts;
        alerts.centreView(c.x, c.y);
        EXPECT_EQ(view.x(), c.originX) << c.x;
        EXPECT_EQ(view.y(), c.originY) << c.y;
    }
}

}  // namespace
