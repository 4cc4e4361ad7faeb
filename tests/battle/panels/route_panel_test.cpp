// The route editor: the waypoint limit and the preview, the buttons' route
// commands, the edit copy against the table while own edits are in flight
// (and when one is dropped on the send road), and the jump key.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "battle/commands/bat_info.h"
#include "battle/commands/command_messages.h"
#include "battle/input/interface_modes.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/route_panel.h"
#include "battle/screen/screen_composition.h"
#include "battle_world.h"
#include "global_heap.h"
#include "world/map/map_size.h"

namespace {

struct RoutePanel : ::testing::Test {
    BattleWorld world;
    std::unique_ptr<tInterf> view = std::make_unique<tInterf>();
    std::unique_ptr<cVideoControl> screen = std::make_unique<cVideoControl>();
    tMapSize savedSize = battleMapSize;
    cRoutePanel panel;

    void SetUp() override {
        ensureHeap();
        ASSERT_EQ(world.table.allocate(2), 1);
        world.table.setLocal(0, 0);
        battleMapSize.set(64, 64);
        std::memset(view.get(), 0, sizeof(tInterf));
        view->interfaceMode = IMODE_ROUTES;
        interf = view.get();
        screen->cols = 13;
        screen->rows = 20;
        screen->scrollCellX = screen->scrollCellY = 0;
        videoControl = screen.get();
        routeTable.clear();
        mouseState = tMouseState();
        panel.init();
        panel.enter();
    }
    void TearDown() override {
        interf = nullptr;
        videoControl = nullptr;
        battleMapSize = savedSize;
        routeTable.clear();
        mouseState = tMouseState();
    }
    // The cursor over cell (x, y) of the ground; the preview follows it.
    void hover(int x, int y) {
        mouseState.input.x = x * 48 + 10;
        mouseState.input.y = y * 24 + 5;
        mouseState.hitKind = HIT_GROUND;
        panel.refreshLines();
    }
    void clickGround(int x, int y) {
        hover(x, y);
        mouseState.clickKind = CLICK_GROUND;
        panel.handleInput();
    }
    void clickButton(int32_t hotspot) {
        mouseState.clickKind = CLICK_HOTSPOT;
        mouseState.event.hotspot = hotspot;
        panel.handleInput();
    }
    const uint8_t* pending() const { return view->pendingSystemCommand.bytes; }
    void fillTable(int points) {
        for (int i = 0; i < points; ++i) routeTable.addPoint(0, 0, i % 60, i / 60);
        panel.update();
    }
};

TEST_F(RoutePanel, AGroundClickAddsTheCursorCellUntilTheRouteIsFull) {
    fillTable(98);
    ASSERT_EQ(panel.count(), 98);
    clickGround(7, 9);
    ASSERT_TRUE(panel.previewOn());
    ASSERT_EQ(pending()[0], CMD_PATH);
    tRouteCommand c;
    ASSERT_TRUE(decodeRouteCommand(pending(), kRouteCommandBytes, 64, 64, c));
    EXPECT_EQ(c.operation, ROUTE_ADD_POINT);
    EXPECT_EQ(c.x, 7);
    EXPECT_EQ(c.y, 9);
    EXPECT_EQ(c.route, 0);
    view->pendingSystemCommand.bytes[0] = 0;
    // The 99th waypoint lands: the preview goes and a click adds nothing.
    routeTable.addPoint(0, 0, 7, 9);
    panel.update();
    clickGround(8, 9);
    EXPECT_FALSE(panel.previewOn());
    EXPECT_EQ(pending()[0], 0);
}

TEST_F(RoutePanel, ACellAlreadyOnTheRouteGetsNoPreviewAndNoWaypoint) {
    routeTable.addPoint(0, 0, 4, 4);
    routeTable.addPoint(0, 0, 6, 4);
    panel.update();
    clickGround(4, 4);
    EXPECT_FALSE(panel.previewOn());
    EXPECT_EQ(pending()[0], 0);
    clickGround(5, 4);
    EXPECT_TRUE(panel.previewOn());
    EXPECT_EQ(pending()[0], CMD_PATH);
}

TEST_F(RoutePanel, RemoveAndClearSendNothingForAnEmptyRoute) {
    struct Case {
        int points;
        int32_t button;
        int operation;  // -1: nothing sent
    } cases[] = {
        {0, ROUTEBTN_REMOVE_LAST, -1},
        {0, ROUTEBTN_CLEAR, -1},
        {2, ROUTEBTN_REMOVE_LAST, ROUTE_REMOVE_LAST},
        {2, ROUTEBTN_CLEAR, ROUTE_CLEAR},
        {0, ROUTEBTN_FIRST_KIND + 2, ROUTE_SET_KIND},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button * 10 + k.points);
        routeTable.clear();
        fillTable(k.points);
        view->pendingSystemCommand.bytes[0] = 0;
        clickButton(k.button);
        if (k.operation < 0) {
            EXPECT_EQ(pending()[0], 0);
            continue;
        }
        tRouteCommand c;
        ASSERT_TRUE(decodeRouteCommand(pending(), kRouteCommandBytes, 64, 64, c));
        EXPECT_EQ(c.operation, k.operation);
        if (k.operation == ROUTE_SET_KIND) {
            EXPECT_EQ(c.kind, 2);
        }
    }
}

TEST_F(RoutePanel, ARouteButtonSwitchesTheEditedRouteNextFrame) {
    routeTable.addPoint(0, 4, 3, 3);
    clickButton(ROUTEBTN_FIRST_ROUTE + 4);
    EXPECT_EQ(panel.selectedRoute(), 0);
    panel.update();
    EXPECT_EQ(panel.selectedRoute(), 4);
    EXPECT_EQ(panel.count(), 1);
    EXPECT_EQ(std::string(panel.titleText()).back(), 'E');
    EXPECT_EQ(panel.currentRoute(), 4);
    view->interfaceMode = IMODE_UNIT_PANEL;
    EXPECT_EQ(panel.currentRoute(), kNoEditedRoute);
}

TEST_F(RoutePanel, OwnEditsShowAtOnceAndAPartnersOnlyWhileNoneIsInFlight) {
    // The partner's edit lands while we have none in flight: the editor follows.
    routeTable.addPoint(0, 0, 2, 2);
    panel.update();
    EXPECT_EQ(panel.count(), 1);
    // Our own edit shows before its turn.
    uint8_t add[kRouteCommandBytes];
    tRouteCommand c;
    c.operation = ROUTE_ADD_POINT;
    c.x = 9, c.y = 9;
    encodeRouteCommand(c, add);
    panel.predict(add);
    EXPECT_EQ(panel.count(), 2);
    EXPECT_EQ(panel.localEdits(), 1);
    // The partner edits meanwhile: our copy stays until ours has landed.
    routeTable.addPoint(0, 0, 5, 5);
    panel.update();
    EXPECT_EQ(panel.editRoute().points[1].x, 9);
    routeTable.addPoint(0, 0, 9, 9);  // ours lands
    panel.editSettled();
    panel.update();
    EXPECT_EQ(panel.localEdits(), 0);
    EXPECT_EQ(panel.count(), 3);
    EXPECT_EQ(panel.editRoute().points[1].x, 5);
}

// A waypoint off this map is refused when its turn runs: it is neither sent
// from a click nor predicted, so the editor keeps following the table.
TEST_F(RoutePanel, AWaypointOffTheMapIsNeitherSentNorPredicted) {
    for (const auto& [x, y] : {std::pair{64, 9}, std::pair{9, 64}, std::pair{200, 200}}) {
        SCOPED_TRACE(x * 1000 + y);
        uint8_t add[kRouteCommandBytes];
        tRouteCommand c;
        c.operation = ROUTE_ADD_POINT;
        c.x = uint8_t(x), c.y = uint8_t(y);
        encodeRouteCommand(c, add);
        panel.predict(add);
        EXPECT_EQ(panel.localEdits(), 0);
        EXPECT_EQ(panel.count(), 0);
    }
    screen->scrollCellX = 60;  // the view's right part lies off the map
    clickGround(5, 3);
    EXPECT_EQ(pending()[0], 0);
    clickGround(3, 3);
    EXPECT_EQ(pending()[0], CMD_PATH) << "cell 63 is the map's last column";
    routeTable.addPoint(0, 0, 5, 5);  // the partner's edit
    panel.update();
    EXPECT_EQ(panel.count(), 1) << "the editor still follows the table";
}

// The send road predicts a route command and then the protocol refuses it:
// the edit never lands, and the editor must go back to the table.
TEST_F(RoutePanel, ARouteCommandDroppedOnTheSendRoadLeavesTheEditCopy) {
    static cRoutePanel* subject = nullptr;
    subject = &panel;
    tSendRoad road;
    road.sendOrders = [](void*, const void*, int32_t) { return 0; };
    road.predictSystemCommand = [](void*, const uint8_t* command) { subject->predict(command); };
    road.discardSystemCommand = [](void*, const uint8_t*) { subject->editSettled(); };
    clickGround(3, 3);
    ASSERT_EQ(pending()[0], CMD_PATH);
    ASSERT_EQ(sendSystemCommand(pending(), road), 1);
    EXPECT_EQ(panel.localEdits(), 0);
    panel.update();
    EXPECT_EQ(panel.count(), 0) << "the edit copy follows the table again";
    // A command the protocol takes stays in flight.
    road.sendOrders = [](void*, const void*, int32_t) { return 1; };
    ASSERT_EQ(sendSystemCommand(pending(), road), 1);
    EXPECT_EQ(panel.localEdits(), 1);
    panel.update();
    EXPECT_EQ(panel.count(), 1);
}

TEST_F(RoutePanel, TheJumpKeyAlternatesBetweenTheEnds) {
    panel.jump();  // no waypoints: the view stays
    EXPECT_EQ(screen->scrollCellX, 0);
    routeTable.addPoint(0, 0, 10, 30);
    routeTable.addPoint(0, 0, 40, 50);
    panel.update();
    clickButton(ROUTEBTN_FIRST_ROUTE);  // picking a route starts at its first waypoint
    panel.jump();
    const int firstX = screen->scrollCellX, firstY = screen->scrollCellY;
    panel.jump();
    EXPECT_GT(screen->scrollCellX, firstX) << "the last waypoint lies right of the first";
    EXPECT_GT(screen->scrollCellY, firstY);
    panel.jump();
    EXPECT_EQ(screen->scrollCellX, firstX);
    EXPECT_EQ(screen->scrollCellY, firstY);
}

}  // namespace
