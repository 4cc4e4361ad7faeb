// The minimap's press, hold and right press, the panel's hotspot groups and
// the frame buttons' tail.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "battle/input/hotspot_groups.h"
#include "battle/frame/interface_frame.h"
#include "battle/panels/message_panel.h"
#include "battle/screen/order_effects.h"
#include "battle/screen/minimap.h"
#include "battle/input/mouse_input.h"
#include "battle/input/selection.h"
#include "battle_world.h"
#include "global_heap.h"
#include "interface_fixture.h"
#include "objects/type_info.h"

namespace {

// Checks how one interface pass turns mouse input into orders, view moves and panel changes. The
// minimap tests fill the mouse record by hand, run runMinimapInput and read the pending order or
// the view's corner; the waiting command, the selection and an already used press decide between
// the two. The hotspot tests shift, hide and restore the panel's controls and read the hotspots
// back. The last tests cover the blinking pause indicator and the order of the steps in
// runInterfaceFrame. Much of the state is reached through global pointers and hooks, which the
// tests set and put back.
constexpr uint16_t T_TANK = 3, T_FACTORY = 12;
// The value of orderMode while no command is waiting for a target.
constexpr int32_t kNoCommand = 0xFFFF;

constexpr int kMinimapLeft = 500, kMinimapTop = 40;

struct MinimapFixture : ::testing::Test {
    BattleWorld world;
    std::unique_ptr<tTypeInfo[]> types = std::make_unique<tTypeInfo[]>(kTypeCount);
    // Read when the fixture is built, before SetUp replaces the global table, so TearDown can put
    // the earlier one back.
    tTypeInfo* savedTypes = typeInfoTable;
    std::unique_ptr<InterfaceView> v;
    cMinimap minimap;

    void SetUp() override {
        ensureHeap();
        std::memset(types.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        // These two fields are what sets the types apart in the tests: the factory is a building
        // and cannot be sent anywhere, the tank is a ground unit and can.
        types[T_FACTORY].kind = TYPEKIND_BUILDING;
        types[T_TANK].ground = 1;
        typeInfoTable = types.get();
        ASSERT_EQ(world.table.allocate(2), 1);
        world.table.setLocal(0, 0);
        v = std::make_unique<InterfaceView>();
        // One pixel a cell; view frame 27 x 22; away from the screen's corner.
        minimap.layout(64, 64, 64, 64, kMinimapLeft, kMinimapTop, 0);
        mouseState = tMouseState{};
    }
    void TearDown() override {
        mouseState = tMouseState{};
        v.reset();
        typeInfoTable = savedTypes;
    }
    uint16_t object(int player, uint16_t type, int x = 5, int y = 5) {
        const uint16_t id = world.lists.allocUnit();
        tObject& o = objectPool[id];
        o.player = uint8_t(player);
        o.tipo = type;
        // The next cell equals the current one, so the object stands still.
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        return id;
    }
    void selectOne(uint16_t id) {
        v->view->selectionKind = SELKIND_SINGLE;
        v->view->selectionSingle = id;
    }
    // The mouse pass's record for a press at pixel (px, py) of the minimap
    // image: its x is the viewport's, the image stands on the screen.
    void press(int32_t kind, int px, int py, int32_t what = MINI_NOTHING) {
        mouseState.clickKind = kind;
        // With the image at (500, 40), pixel (30, 30) is screen point (530, 70). Only x is then
        // made relative to the viewport; y stays a screen coordinate.
        mouseState.input.x = minimap.originX() + px - v->video->viewX;
        mouseState.input.y = minimap.originY() + py;
        mouseState.minimapClass = what;
        runMinimapInput(&minimap);
    }
    const tOrder& order() const { return v->view->pendingOrder; }
};

TEST_F(MinimapFixture, APressWithoutACommandCentresTheViewFrameOnTheCursor) {
    press(CLICK_MINIMAP, 30, 30);
    // Half of the 27 x 22 frame, rounded down, is 13 x 11, so a press on cell (30, 30) puts the
    // corner at (17, 19).
    EXPECT_EQ(v->x(), 30 - 13);
    EXPECT_EQ(v->y(), 30 - 11);
    press(CLICK_MINIMAP_DRAG, 40, 25);  // holding keeps moving it
    EXPECT_EQ(v->x(), 40 - 13);
    EXPECT_EQ(v->y(), 25 - 11);
    // y 200 is first held at row 63, and 63 - 11 = 52 is then cut to the view's limit of 43. x
    // gives 2 - 13 = -11, which is raised to the lower limit of 1.
    press(CLICK_MINIMAP, 2, 200);  // clamped to the minimap, then to the view limits
    EXPECT_EQ(v->x(), 1);
    EXPECT_EQ(v->y(), 43);
    EXPECT_EQ(order().order, 0) << "no order";
}

TEST_F(MinimapFixture, APressThatGaveACommandDoesNotMoveTheViewWhileHeld) {
    v->video->scrollTo(5, 5);
    v->view->orderMode = 17;
    press(CLICK_MINIMAP, 30, 31);
    EXPECT_EQ(order().order, 2);
    EXPECT_EQ(order().x, 30);
    EXPECT_EQ(order().y, 31);
    EXPECT_EQ(order().obj, 0);
    EXPECT_EQ(order().path, 255);
    EXPECT_EQ(v->view->pendingMarkerKind, 3);
    EXPECT_EQ(v->view->orderMode, kNoCommand);
    EXPECT_EQ(v->view->boxSelectEnabled, 1);
    // The command has ended by now, so orderMode alone would let this drag move the view; the
    // record that the press was used is what stops it.
    press(CLICK_MINIMAP_DRAG, 40, 40);
    EXPECT_EQ(v->x(), 5);
    EXPECT_EQ(v->y(), 5);
}

TEST_F(MinimapFixture, NoViewJumpWhileAGlideRuns) {
    v->video->scrollTo(5, 5);
    // A press that jumped here would put x at 30 - 13 = 17; it has to stay at 5 and leave the view
    // to the glide.
    viewScroll().requestGlide(50, 50);
    press(CLICK_MINIMAP, 30, 30);
    EXPECT_EQ(v->x(), 5);
}

struct CommandCase {
    int32_t orderMode;
    // The kind of thing under the cursor, as the mouse pass classes it; press() copies it into
    // minimapClass.
    int32_t what;
    uint8_t code;      // 0: refused
    bool commandEnds;
};

TEST_F(MinimapFixture, AWaitingCommandGoesToTheCellUnderTheCursor) {
    const uint16_t tank = object(0, T_TANK, 30, 30);
    const CommandCase cases[] = {
        {17, MINI_NOTHING, 2, true},  {17, 1, 2, true},  {21, 2, 19, true},  {25, 3, 25, true},
        {27, MINI_NOTHING, 13, true}, {20, 1, 3, true},  {60, 0, 22, true},  {104, 4, 67, true},
        {105, 4, 76, true},              {64, 4, 60, true}, {99, 2, 79, true},  {61, 2, 27, true},
        {61, 4, 27, true},               // the tank is far from (10, 12)
        {9999, 4, 0, false},             // no such command: refused
    };
    for (const CommandCase& c : cases) {
        // The row before may have left an order, a used press and an ended command behind, so
        // these are set afresh for each row.
        std::memset(&v->view->pendingOrder, 0, sizeof(tOrder));
        v->view->minimapPressUsed = 0;
        v->view->orderMode = c.orderMode;
        selectOne(tank);
        press(CLICK_MINIMAP, 10, 12, c.what);
        EXPECT_EQ(order().order, c.code) << "command " << c.orderMode;
        if (c.code) {
            // Packs both coordinates into one number: 10 * 100 + 12 = 1012. Cells stay below 64,
            // so two different cells cannot give the same number.
            EXPECT_EQ(order().x * 100 + order().y, 1012) << "command " << c.orderMode;
        }
        EXPECT_EQ(v->view->orderMode == kNoCommand, c.commandEnds) << "command " << c.orderMode;
        // Even the refused command uses up the press, so holding the button on afterwards does not
        // start moving the view.
        EXPECT_EQ(v->view->minimapPressUsed, 1) << "command " << c.orderMode;
    }
}

TEST_F(MinimapFixture, AnAirstrikeNearTheSelectionIsRefused) {
    // One cell away from the target in both directions, whereas in the table above the tank at
    // (30, 30) is far enough for command 61 to go through.
    selectOne(object(0, T_TANK, 11, 13));
    v->view->orderMode = 61;
    press(CLICK_MINIMAP, 10, 12, MINI_NOTHING);
    EXPECT_EQ(order().order, 0);
    EXPECT_EQ(v->view->orderMode, 61) << "the command stays selected";
}

TEST_F(MinimapFixture, PlacingABuildingOrAnUnsendableCommandMovesTheViewInstead) {
    // -1 stands for a building being placed: it runs with the sendable command 17 and
    // placementActive set, while 31 and 32 are blocked by their own number.
    for (int32_t blocked : {31, 32, -1}) {
        v->video->scrollTo(1, 1);
        v->view->orderMode = blocked < 0 ? 17 : blocked;
        v->view->placementActive = blocked < 0;
        std::memset(&v->view->pendingOrder, 0, sizeof(tOrder));
        press(CLICK_MINIMAP, 30, 30);
        EXPECT_EQ(order().order, 0) << blocked;
        EXPECT_EQ(v->x(), 17) << blocked;
    }
}

TEST_F(MinimapFixture, MinimapCommandBlockedTable) {
    struct {
        int32_t mode, placing;
        // 30 and 33 enclose the blocked pair 31 and 32, and 17 appears twice to show that placing
        // a building blocks a command that otherwise goes through.
        bool blocked;
    } const cases[] = {{17, 0, false}, {31, 0, true}, {32, 0, true}, {30, 0, false}, {33, 0, false}, {17, 1, true}};
    for (const auto& c : cases) {
        v->view->orderMode = c.mode;
        v->view->placementActive = c.placing;
        EXPECT_EQ(minimapCommandBlocked(), c.blocked) << c.mode << " " << c.placing;
    }
}

TEST_F(MinimapFixture, ARightPressSendsTheSelectionUnlessItCannotGo) {
    const uint16_t tank = object(0, T_TANK), factory = object(0, T_FACTORY), enemy = object(1, T_TANK);
    struct {
        uint16_t selected;  // 0: nothing selected
        uint8_t code;
    } const cases[] = {{tank, 2}, {factory, 0}, {enemy, 0}, {0, 0}};
    for (const auto& c : cases) {
        std::memset(&v->view->pendingOrder, 0, sizeof(tOrder));
        // The row with no object never calls selectOne, so without this it would still have the
        // enemy tank selected.
        v->view->selectionKind = SELKIND_NONE;
        if (c.selected) selectOne(c.selected);
        press(CLICK_MINIMAP_RIGHT, 20, 21);
        EXPECT_EQ(order().order, c.code) << "selected " << c.selected;
        if (c.code) {
            EXPECT_EQ(order().x * 100 + order().y, 2021);
        }
    }
}

// A map twice as wide as tall fills the minimap's width and stands in the
// middle of its height: the cursor's screen point is read against the image.
TEST_F(MinimapFixture, TheCellUnderTheCursorIsReadAgainstTheImageNotItsPanel) {
    minimap.layout(64, 32, 64, 64, kMinimapLeft, kMinimapTop, 0);  // 64 x 32 from y 40 + 16
    selectOne(object(0, T_TANK));
    // The image covers screen rows 56 to 87. Point (510, 61) is cell (510 - 500, 61 - 56) = (10,
    // 5); row 45 gives -11 and is held at 0; (600, 100) lies beyond both edges and is held at (63,
    // 31).
    const struct {
        int screenX, screenY;  // the cursor on the screen
        int cellX, cellY;
    } cases[] = {
        {500, 56, 0, 0},   {510, 61, 10, 5},  {563, 87, 63, 31},
        {510, 45, 10, 0},  // above the image, on its panel: its top row
        {600, 100, 63, 31},
    };
    for (const auto& c : cases) {
        std::memset(&v->view->pendingOrder, 0, sizeof(tOrder));
        // Filled in here instead of through press(), which adds the image's origin itself and
        // would hide an error in that origin.
        mouseState.clickKind = CLICK_MINIMAP_RIGHT;
        mouseState.input.x = c.screenX - v->video->viewX;  // the record's x is the viewport's
        mouseState.input.y = c.screenY;
        runMinimapInput(&minimap);
        EXPECT_EQ(order().order, 2) << c.screenX << "," << c.screenY;
        EXPECT_EQ(order().x * 100 + order().y, c.cellX * 100 + c.cellY) << c.screenX << "," << c.screenY;
    }
}

TEST_F(MinimapFixture, ARightPressCancelsAWaitingCommandAndSendsNothing) {
    // The tank could take a move order, as the test above shows, so the missing order proves that
    // cancelling used up the right press.
    selectOne(object(0, T_TANK));
    v->view->orderMode = 20;
    press(CLICK_MINIMAP_RIGHT, 20, 21);
    EXPECT_EQ(v->view->orderMode, kNoCommand);
    EXPECT_EQ(order().order, 0);
}

TEST_F(MinimapFixture, ACursorOffTheMinimapReadsItsEdge) {
    v->view->orderMode = 17;
    press(CLICK_MINIMAP, -40, 9000);
    EXPECT_EQ(order().x, 0);
    EXPECT_EQ(order().y, 63);
}

// --- the panel's hotspot groups ---------------------------------------------------

struct HotspotGroups : ::testing::Test {
    InterfaceView v;
    // Takes the y of every hotspot, so a shift can be compared over the whole set and not just
    // over the numbers a test lists.
    std::vector<int> ys() {
        std::vector<int> out;
        for (int n = 0; n < InterfaceView::kHotspots; ++n) out.push_back(v.hotspots.hotspot(n).y);
        return out;
    }
    bool hidden(int n) { return v.hotspots.hotspot(n).hidden != 0; }
    bool disabled(int n) { return v.hotspots.hotspot(n).disabled != 0; }
};

TEST_F(HotspotGroups, ResetHotspotEnablesShowsAndClearsTheState) {
    tHotspot& h = v.hotspots.hotspot(40);
    h.disabled = h.hidden = 1;
    h.state = 3;
    resetHotspot(v.hotspots, 40);
    EXPECT_EQ(h.disabled + h.hidden + h.state, 0);
    // The number lies past the end of the table; the call has to return without touching it.
    resetHotspot(v.hotspots, 9999);  // no such hotspot: nothing
}

TEST_F(HotspotGroups, AShiftMovesThePanelAndItsControlsButNotTheFixedButtons) {
    const std::vector<int> before = ys();
    v.view->menuTop = 300;
    shiftPanelHotspots(7);
    const std::vector<int> after = ys();
    // Most of these numbers are the ends of the moving runs, and the list below holds their
    // neighbours: 273 moves and 274 stays, 312 moves and 311 stays. 341 is a gap of one, staying
    // put between 340 and 342.
    for (int n : {12, 16, 171, 259, 17, 170, 260, 273, 312, 340, 342, 352, 375, 397, 407, 410, 426, 495})
        EXPECT_EQ(after[size_t(n)], before[size_t(n)] + 7) << "hotspot " << n;
    for (int n : {0, 11, 274, 311, 341, 353, 374, 398, 406, 411, 425, 496, 507})
        EXPECT_EQ(after[size_t(n)], before[size_t(n)]) << "hotspot " << n;
    // The menu's top moves with the panel, so an open menu keeps its place relative to it.
    EXPECT_EQ(v.view->menuTop, 307);
    shiftPanelHotspots(-7);
    EXPECT_EQ(ys(), before) << "a full slide out and back puts everything where it was";
}

TEST_F(HotspotGroups, HidingThenRestoringBringsTheUnitPanelBack) {
    v.view->interfaceMode = 13;
    hidePanelHotspots();
    for (int n : {173, 174, 175, 13, 16, 159, 170, 312, 317, 392, 397, 426, 431, 407, 171, 172, 12})
        EXPECT_TRUE(hidden(n)) << "hotspot " << n;
    // Unlike the controls above, 277 is checked for being disabled, not hidden.
    EXPECT_TRUE(disabled(277));
    EXPECT_FALSE(hidden(260)) << "the message panel's controls belong to mode 15";
    // The argument is the slide button just used, which ends up disabled while its counterpart is
    // offered: after 173 sends the panel away, 174 can bring it back.
    restorePanelHotspots(173);  // the panel is now away
    EXPECT_TRUE(disabled(173));
    EXPECT_FALSE(hidden(174) || disabled(174));
    EXPECT_TRUE(hidden(159)) << "the mode's controls stay away with the panel";
    EXPECT_FALSE(hidden(12) || hidden(175) || hidden(13) || disabled(277));
    // Hides again from the half-restored state, the same two calls in the order that the way back
    // needs.
    hidePanelHotspots();
    restorePanelHotspots(174);  // the panel is back
    EXPECT_TRUE(disabled(174));
    EXPECT_FALSE(hidden(173) || disabled(173));
    for (int n : {159, 170, 312, 317, 392, 397, 426, 431, 407, 12, 171, 172, 175, 13, 16})
        EXPECT_FALSE(hidden(n)) << "hotspot " << n;
    EXPECT_FALSE(disabled(277));
}

TEST_F(HotspotGroups, InAnotherModeOnlyThePanelFrameHides) {
    // Mode 14 is neither the unit panel (13) nor the message panel (15), so neither group of
    // controls belongs to it and they stay as they were.
    v.view->interfaceMode = 14;
    hidePanelHotspots();
    for (int n : {159, 260, 273, 407}) EXPECT_FALSE(hidden(n)) << "hotspot " << n;
    EXPECT_TRUE(hidden(12));
}

TEST_F(HotspotGroups, TheMessagePanelKeepsTheFilmButtonDisabledWhenThePanelReturns) {
    v.view->interfaceMode = 15;
    hidePanelHotspots();
    EXPECT_TRUE(hidden(260) && hidden(265) && hidden(273));
    restorePanelHotspots(174);
    EXPECT_FALSE(hidden(260) || hidden(273));
    // In mode 13 the same call enables 277 again; here the button must stay out of use although
    // the panel is back.
    EXPECT_TRUE(disabled(277));
}

// The recipient buttons the message panel shows (one per other human) slide
// away and come back with its other controls; the ones it does not show stay.
TEST_F(HotspotGroups, TheMessagePanelsRecipientButtonsGoAndComeWithThePanel) {
    BattleWorld world;
    ASSERT_EQ(world.table.allocate(3), 1);
    world.table.setLocal(0, 0);
    // The kinds have to be set before initRecipients, which counts the human players other than
    // the local one: three humans give two recipients, on buttons 266 and 267.
    for (int p = 0; p < 3; ++p) world.table.info(p)->kind = PLKIND_HUMAN;
    cMessagePanel panel;
    panel.initRecipients();
    ASSERT_EQ(panel.otherCount(), 2);
    messagePanel = &panel;
    v.view->interfaceMode = 15;
    hidePanelHotspots();
    EXPECT_TRUE(hidden(266) && hidden(267));
    EXPECT_FALSE(hidden(268)) << "no third recipient is shown";
    restorePanelHotspots(174);
    EXPECT_FALSE(hidden(266) || hidden(267));
    // The panel is a local object, so the global pointer may not outlive this test.
    messagePanel = nullptr;
}

// --- the frame buttons' tail -----------------------------------------------------

TEST(FrameButtonsTail, ThePauseIndicatorBlinksEverySixtyTicksWhilePaused) {
    InterfaceView v;
    tBatInfo info{};
    batInfo = &info;
    // A pass without a pause turns the indicator on and restarts its clock, here at 100. At 159
    // only 59 ticks have passed; at 160 the sixty are up and it goes off, and at 220 it comes on
    // again.
    runFrameButtonsTail(100);
    EXPECT_EQ(v.view->pauseBlinkOn, 1);
    info.paused = 1;
    runFrameButtonsTail(159);
    EXPECT_EQ(v.view->pauseBlinkOn, 1);
    runFrameButtonsTail(160);
    EXPECT_EQ(v.view->pauseBlinkOn, 0);
    runFrameButtonsTail(220);
    EXPECT_EQ(v.view->pauseBlinkOn, 1);
    info.paused = 0;
    // Ten ticks after the last change, the end of the pause keeps the indicator on and sets its
    // clock to 230, so the next pause starts with a full sixty ticks.
    runFrameButtonsTail(230);
    EXPECT_EQ(v.view->pauseBlinkOn, 1);
    EXPECT_EQ(v.view->pauseBlinkTime, 230);
    batInfo = nullptr;
}

TEST(InterfaceFrame, RunsItsStepsInOrderAfterScrolling) {
    InterfaceView v;
    static std::vector<int> calls;
    calls.clear();
    const tInterfaceFrameHooks saved = interfaceFrameHooks;
    // Starts with no hooks set, so those not filled in below stay empty and the frame has to run
    // without them.
    interfaceFrameHooks = {};
    // The selection step counts the ticks since the last click: it ran when
    // the count moved.
    interfaceFrameHooks.commandInput = [] {
        // clickTimer is the tick count less clickTime: 0 - (-5) = 5. The 3 is recorded only if the
        // selection step updated the timer before this hook ran.
        if (interf->clickTimer == 5) calls.push_back(3);
        calls.push_back(4);
    };
    interfaceFrameHooks.gameMenu = [] { calls.push_back(5); };
    interfaceFrameHooks.economyPanel = [] { calls.push_back(6); };
    interfaceFrameHooks.connectionPanel = [] { calls.push_back(7); };
    interfaceFrameHooks.messageBoxes = [] { calls.push_back(71); };
    interfaceFrameHooks.frameButtons = [] { calls.push_back(8); };
    interfaceFrameHooks.layoutStatusBox = [] { calls.push_back(81); };
    interfaceFrameHooks.orderAcknowledgement = [] { calls.push_back(9); };
    interfaceFrameHooks.scrollSpeed = [] { return int32_t(5); };
    v.video->scrollTo(10, 10);
    v.view->clickTime = -5;  // the frame reads 0 ticks without a battle timer
    mouseState = tMouseState{};
    mouseState.clickKind = CLICK_HOTSPOT;
    // Hotspot 6 is the bottom edge of the screen, which moves the view down by one row, from 10 to
    // 11.
    mouseState.event.hotspot = 6;
    runInterfaceFrame();
    mouseState = tMouseState{};
    interfaceFrameHooks = saved;
    // 71 and 81 mark steps that come between 7 and 8 and between 8 and 9.
    EXPECT_EQ(calls, (std::vector<int>{3, 4, 5, 6, 7, 71, 8, 81, 9}));
    EXPECT_EQ(v.y(), 11) << "the bottom edge scrolled first";
}

TEST(InterfaceFrame, TheOrderMarkersAgeBeforeTheCommandStepMayAddNewOnes) {
    InterfaceView v;
    cOrderEffects markers;
    orderEffects = &markers;
    markers.addObject(7);
    markers.dropObject(7);  // ended: the next update removes it
    static int32_t seen;
    // -1 tells a hook that never ran from one that found no markers.
    seen = -1;
    const tInterfaceFrameHooks saved = interfaceFrameHooks;
    interfaceFrameHooks = {};
    // The dropped marker still counts until the next update. Seeing 0 here means the update ran
    // earlier in the same frame; a command step placed before it would see the old marker.
    interfaceFrameHooks.commandInput = [] { seen = orderEffects->count(); };
    runInterfaceFrame();
    interfaceFrameHooks = saved;
    orderEffects = nullptr;
    EXPECT_EQ(seen, 0);
}

}  // namespace
