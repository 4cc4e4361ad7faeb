// The side panel's modes: tab clicks, the message toggle on a shown and a
// hidden panel, going back to the unit panel; and the shared order helpers
// (attack voices, maximum hit points, the route reference byte).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/input/interface_modes.h"
#include "battle/input/mouse_input.h"
#include "battle_world.h"
#include "global_heap.h"
#include "interface_fixture.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/movement/route_table.h"

namespace {

// Drives the panel's mode switches by writing mouseState and the interface fields directly, then
// compares the fields and a log of the hooks that ran. The log is a global because the hook
// lambdas capture nothing; an entry such as "L13 E14 " also proves that the old mode is left
// before the new one is entered. The later tests need no panel mode: they check how a route, its
// version and its end are packed into one byte, and where a unit's maximum hit points come from.
std::string modeLog;

struct ModeFixture : ::testing::Test {
    InterfaceView screen;
    // Copied while the fixture is constructed, before SetUp replaces two of the hooks, so TearDown
    // can restore the originals.
    tInterfaceModeHooks saved = interfaceModeHooks;

    void SetUp() override {
        modeLog.clear();
        interfaceModeHooks.enterMode = [](int32_t m) { modeLog += "E" + std::to_string(m) + " "; };
        interfaceModeHooks.leaveMode = [](int32_t m) { modeLog += "L" + std::to_string(m) + " "; };
        interf->interfaceMode = interf->previousMode = IMODE_UNIT_PANEL;
        mouseState = tMouseState{};
    }
    void TearDown() override { interfaceModeHooks = saved; }

    int click(int32_t hotspot) {
        mouseState.event.hotspot = hotspot;
        mouseState.clickKind = CLICK_HOTSPOT;
        return checkModeTabClick();
    }
    uint8_t tabState(int n) { return screen.hotspots.hotspot(n).state; }
};

// A tab's hotspot number is also its mode number, while 277 toggles the messages. A hidden panel
// (slide 1) starts to slide in (4) on a tab or on opening the messages. Leaving the messages
// slides it out (2) only from rest and when the player had hidden it; a slide under way (3) is
// kept. The toggle leaves hiddenByPlayer alone, whereas a tab overwrites it.
TEST_F(ModeFixture, TabsAndTheMessageToggleSwitchModesByTheTable) {
    const struct {
        const char* what;
        int32_t mode, previous, slide, hiddenByPlayer;
        int32_t hotspot;
        int result;
        int32_t modeAfter, previousAfter, slideAfter, hiddenAfter;
        const char* log;
    } cases[] = {
        {"the active tab on a hidden panel", 13, 14, 1, 1, 13, 0, 13, 13, 4, 0, ""},
        {"another tab", 13, 13, 0, 0, 14, 1, 14, 14, 0, 174, "L13 E14 "},
        {"another tab on a hidden panel", 13, 13, 1, 1, 16, 1, 16, 16, 4, 174, "L13 E16 "},
        {"the toggle from the routes", 14, 14, 0, 174, 277, 1, 15, 14, 0, 174, "L14 E15 "},
        {"the toggle on a hidden panel", 13, 13, 1, 1, 277, 1, 15, 13, 4, 1, "L13 E15 "},
        {"the toggle in the messages, panel hidden by the player", 15, 14, 0, 1, 277, 1, 14, 14, 2, 1, "L15 E14 "},
        {"the toggle in the messages, panel the player keeps", 15, 14, 0, 174, 277, 1, 14, 14, 0, 174, "L15 E14 "},
        {"the toggle in the messages while the panel slides", 15, 16, 3, 1, 277, 1, 16, 16, 3, 1, "L15 E16 "},
        {"the toggle in the messages entered by their tab", 15, 15, 0, 174, 277, 1, 15, 15, 0, 174, "L15 E15 "},
        {"a command button is no tab", 13, 13, 0, 0, 40, 0, 13, 13, 0, 0, ""},
    };
    for (const auto& c : cases) {
        interf->interfaceMode = c.mode, interf->previousMode = c.previous;
        interf->panelSlideState = c.slide, interf->panelHiddenByPlayer = c.hiddenByPlayer;
        modeLog.clear();
        EXPECT_EQ(click(c.hotspot), c.result) << c.what;
        EXPECT_EQ(interf->interfaceMode, c.modeAfter) << c.what << ": never left at 277";
        EXPECT_EQ(interf->previousMode, c.previousAfter) << c.what;
        EXPECT_EQ(interf->panelSlideState, c.slideAfter) << c.what;
        EXPECT_EQ(interf->panelHiddenByPlayer, c.hiddenAfter) << c.what;
        EXPECT_EQ(modeLog, c.log) << c.what;
    }
}

// The hotspot under the cursor is not enough; the switch also depends on clickKind being
// CLICK_HOTSPOT.
TEST_F(ModeFixture, ATabPressedButNotReleasedSwitchesNothing) {
    mouseState.event.hotspot = 14;
    mouseState.clickKind = CLICK_NONE;
    EXPECT_EQ(checkModeTabClick(), 0);
    EXPECT_EQ(interf->interfaceMode, IMODE_UNIT_PANEL);
}

TEST_F(ModeFixture, TheToggleOpensTheMessagesOverAHiddenPanelAndClosesThemAgain) {
    interf->panelSlideState = 1;
    interf->interfaceMode = IMODE_ROUTES;
    returnToNormalMode();  // the player had hidden the panel
    EXPECT_EQ(interf->panelHiddenByPlayer, 1);
    EXPECT_EQ(tabState(13), HOT_DOWN);
    ASSERT_EQ(click(277), 1);
    EXPECT_EQ(interf->interfaceMode, IMODE_MESSAGES);
    EXPECT_EQ(interf->panelSlideState, 4) << "slides in";
    EXPECT_EQ(tabState(15), HOT_DOWN);
    // Nothing runs the slide in this test, so its end is set by hand. Leaving the messages starts
    // a slide out only from a resting panel, and the 1 recorded in panelHiddenByPlayer asks for
    // it.
    interf->panelSlideState = 0;  // the slide ended
    EXPECT_EQ(leaveMessageMode(), 1);
    EXPECT_EQ(interf->interfaceMode, IMODE_UNIT_PANEL);
    EXPECT_EQ(interf->panelSlideState, 2) << "slides out again";
    EXPECT_EQ(tabState(13), HOT_DOWN);
    EXPECT_EQ(modeLog, "L14 E13 L13 E15 L15 E13 ");
    // With the messages as their own previous mode leaveMessageMode refuses, although the toggle
    // in the table above reports 1 for the same state.
    interf->interfaceMode = interf->previousMode = IMODE_MESSAGES;
    EXPECT_EQ(leaveMessageMode(), 0) << "nothing to go back to";
}

// SetUp already put the interface in the unit panel, so the call must stop before it runs a hook
// or records the hidden panel as the player's choice.
TEST_F(ModeFixture, ReturningToTheUnitPanelFromItDoesNothing) {
    interf->panelSlideState = 1;
    returnToNormalMode();
    EXPECT_EQ(modeLog, "");
    EXPECT_EQ(interf->panelHiddenByPlayer, 0);
}

TEST_F(ModeFixture, AModeSwitchWithoutAnOrderLeavesNoMarkerKindBehind) {
    interf->pendingMarkerKind = 3;  // a pick that gave no order
    click(14);
    EXPECT_EQ(interf->pendingMarkerKind, 0);
    interf->pendingMarkerKind = 1;
    interf->pendingOrder.order = ORDEM_ATTACK;
    returnToNormalMode();
    EXPECT_EQ(interf->pendingMarkerKind, 1) << "an order keeps its marker";
}

TEST(RouteReference, TheChangeCounterNeverReachesTheLastPointBit) {
    // Counting to 15 sets bit 3 of the version, which unmasked would land on 0x80. Route 11 at
    // version 9 must give 0x1B, or 0x9B on the last point.
    for (int32_t version = 0; version <= 15; ++version)
        for (bool last : {false, true}) {
            const uint8_t byte = routeRefByte(11, version, last);
            EXPECT_EQ(byte & 0x0F, 11) << version;
            EXPECT_EQ((byte >> 4) & 7, version & 7) << version;
            EXPECT_EQ((byte & 0x80) != 0, last) << "version " << version << " must not say which end";
        }
}

TEST(RouteReference, TheWaypointUnderTheCursorNamesItsRouteItsVersionAndItsEnd) {
    ensureHeap();
    BattleWorld world;
    ASSERT_EQ(world.table.allocate(2), 1);
    world.table.setLocal(0, 0);
    routeTable.clear();
    for (int i = 0; i < 3; ++i) {  // three times emptied: version 3
        routeTable.addPoint(0, 5, 4, 4);
        routeTable.clearRoute(0, 5);
    }
    for (int x : {4, 5, 6}) routeTable.addPoint(0, 5, x, 4);
    mouseState = tMouseState{};
    // Waypoints count from 0, so 2 is the last of the three points and adds 0x80: version 3 and
    // route 5 give 0xB5 here and 0x35 on the first point.
    mouseState.hitRoute = 5, mouseState.hitWaypoint = 2;
    EXPECT_EQ(waypointRouteRef(), 0x80 | 0x30 | 5);
    mouseState.hitWaypoint = 0;
    EXPECT_EQ(waypointRouteRef(), 0x30 | 5);
    mouseState.hitRoute = kNoHitRoute;
    EXPECT_EQ(waypointRouteRef(), PATH_NONE);
    routeTable.clear();
}

struct VoiceFixture : ::testing::Test {
    BattleWorld world;
    InterfaceView screen;
    std::unique_ptr<tTypeInfo[]> types = std::make_unique<tTypeInfo[]>(kTypeCount);
    tTypeInfo* savedTypes = typeInfoTable;
    tInterfaceModeHooks saved = interfaceModeHooks;
    tObject unit{};

    void SetUp() override {
        ensureHeap();
        // make_unique zeroes the array, so type 3 is the only one with hit points. TearDown must
        // put the old table pointer back before this array is freed with the fixture.
        types[3].maxHp = 250;
        typeInfoTable = types.get();
        unit.tipo = 3;
        unit.variant = kNoHero;
    }
    void TearDown() override {
        interfaceModeHooks = saved;
        typeInfoTable = savedTypes;
    }
};

// Only hero 2 is given hit points here, so variants 1 and 9 must fall back to the type's 250, just
// as a unit without a hero does.
TEST_F(VoiceFixture, MaximumHitPointsComeFromAHeroRecordThatHasThem) {
    world.trig.heroes[2].maxHp = 900;
    const struct {
        uint8_t variant;
        uint16_t hp;
    } cases[] = {{kNoHero, 250}, {2, 900}, {1, 250}, {9, 250}};
    for (const auto& c : cases) {
        unit.variant = c.variant;
        EXPECT_EQ(unitMaxHp(unit), c.hp) << int(c.variant);
    }
}

}  // namespace
