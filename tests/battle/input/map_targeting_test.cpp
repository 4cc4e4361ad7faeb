// Clicks on the map that become orders: the target clicks of the order modes
// on ground, objects of every owner, remembered buildings and waypoints;
// placing a building; and the right click's cancel and default orders.
#include <gtest/gtest.h>

#include "battle/input/command_orders.h"
#include "battle/input/map_targeting.h"
#include "command_fixture.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "world/map/cell_grid.h"
#include "world/movement/route_table.h"
#include "world/orders/order_handlers.h"

namespace {

// Plays single mouse clicks on the map against a small set of units and checks the order, refusal
// text, marker and panel request each leaves behind. Left clicks go through handleCommandPanel
// with an order mode waiting; right clicks go through handleMapTargeting and either cancel, step
// the panel back or give a default order. The helpers clear mouseState after the click, so details
// such as a remembered building or a waypoint must be set just before it. The tables then vary the
// mode, the selection and the target.
constexpr int kCursorX = 12, kCursorY = 14;

struct MapTargeting : CommandFixture {
    // These are indices into objectPool, with 0 standing for no object, as the click helpers and
    // the order checks use it.
    uint16_t tank = 0, enemy = 0, ally = 0, deposit = 0;

    void SetUp() override {
        // The base fixture goes first, since the objects and the selection below are made with its
        // helpers.
        CommandFixture::SetUp();
        tank = object(0, T_TANK, 10, 10);
        enemy = object(1, T_TANK, 20, 20);
        ally = object(2, T_TANK, 21, 20);
        deposit = object(kNeutralPlayer, T_DEPOSIT, 22, 22);
        select({tank});
    }
    // Writes only the fields named here, so a ghost or waypoint put into mouseState beforehand
    // still reaches the handler. A target of 0 makes an empty click list.
    void leftOn(int32_t kind, uint16_t target, int x = kCursorX, int y = kCursorY) {
        mouseState.clickKind = kind;
        mouseState.clickList[0] = target;
        mouseState.clickCount = target ? 1 : 0;
        mouseState.hitObject = target;
        cursorAt(x, y);
        handleCommandPanel();
        mouseState = {};
    }
    void leftOnGhost(int owner, int type) {
        mouseState.hitGhost.owner = uint8_t(owner);
        mouseState.hitGhost.type = type;
        leftOn(CLICK_GHOST, 0);
    }
    // The local player's route 3 with two points, cleared once before; the
    // cursor on its last (`last`) or first point. The byte it gives.
    uint8_t cursorOnRoutePoint(bool last) {
        // The table is global and may hold routes from before. Adding a point and clearing the
        // route moves its version off 0, so the byte's counter bits are really tested: the result
        // is 0x93 on the last point and 0x13 on the first.
        routeTable.clear();
        routeTable.addPoint(0, 3, 4, 4);
        routeTable.clearRoute(0, 3);
        for (int x : {4, 5}) routeTable.addPoint(0, 3, x, 4);
        mouseState.hitRoute = 3;
        mouseState.hitWaypoint = last ? 1 : 0;
        return uint8_t((last ? 0x80 : 0) | (routeTable.version(0, 3) & 7) << 4 | 3);
    }
    void TearDown() override {
        // The routes outlive the fixture, so they are emptied here for the next test.
        routeTable.clear();
        CommandFixture::TearDown();
    }
    void right(int32_t kind, uint16_t target = 0) {
        mouseState.clickKind = kind;
        mouseState.clickList[0] = target;
        mouseState.clickCount = target ? 1 : 0;
        mouseState.hitObject = target;
        // The kind stays HIT_GROUND even when a target is passed; the object is conveyed by
        // clickKind, the click list and hitObject.
        mouseState.hitKind = HIT_GROUND;
        mouseState.input.right = BUTTON_PRESSED;
        cursorAt(kCursorX, kCursorY);
        handleMapTargeting();
        mouseState = {};
    }
    // Puts an order mode in place without pressing its button. Box selection is switched off so
    // that expectOutcome can see it come back when the mode ends.
    void waiting(int32_t orderMode) {
        forget();
        v->view->orderMode = orderMode;
        v->view->boxSelectEnabled = 0;
    }
};

// What one target click left behind.
struct Outcome {
    uint8_t code;       // 0: no order
    int32_t text;       // refusal shown, 0 none
    bool ends;          // the order mode ended
    int32_t marker;
};

// A refusal keeps the mode waiting and box selection off, so the player can pick again; an order
// or a silent cancel ends both. The text is compared in the form "T368", and an empty string means
// nothing was shown.
void expectOutcome(const MapTargeting& f, const Outcome& o, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(f.order().order, o.code);
    EXPECT_EQ(f.shown(), o.text ? "T" + std::to_string(o.text) : "");
    EXPECT_EQ(f.mode() == CommandFixture::kNone, o.ends);
    EXPECT_EQ(f.v->view->boxSelectEnabled, o.ends ? 1 : 0);
    // The marker is compared only when an order was given, so the 0 in the other rows checks
    // nothing.
    if (o.code) {
        EXPECT_EQ(f.v->view->pendingMarkerKind, o.marker);
    }
}

// The tank at 10,10 is 2 columns and 4 rows from the cursor at 12,14, which counts as 4 cells and
// is far enough for the airstrike of mode 61. The tower shows that an attack on bare ground by a
// lone range unit ends the mode without a text.
TEST_F(MapTargeting, GroundClicksByOrderMode) {
    const uint16_t tower = object(0, T_TOWER, 5, 5);
    struct Case {
        int32_t mode;
        uint16_t selected;
        Outcome out;
    } const cases[] = {
        {17, tank, {ORDEM_MOVE, 0, true, 3}},      {20, tank, {ORDEM_ATTACK, 0, true, 3}},
        {20, tower, {0, 0, true, 0}},              // one range unit: cancelled
        {21, tank, {ORDEM_PATROL, 0, true, 3}},    {24, tank, {0, 368, false, 0}},
        {29, tank, {0, 398, false, 0}},            {30, tank, {0, 440, false, 0}},
        {47, tank, {ORDEM_GATHER, 0, true, 3}},    {53, tank, {0, 415, false, 0}},
        {61, tank, {ORDEM_AIRSTRIKE, 0, true, 3}}, // 4 cells away
        {128, tank, {0, 224, false, 0}},           {140, tank, {0, 230, false, 0}},
        {31, tank, {0, 0, true, 0}},               // no ground target: cancelled
    };
    for (const Case& c : cases) {
        waiting(c.mode);
        select({c.selected});
        leftOn(CLICK_GROUND, 0);
        expectOutcome(*this, c.out, "mode " + std::to_string(c.mode));
        if (c.out.code) {
            // Packs the cell into one number, here 1214, so a single comparison covers both
            // coordinates; this holds while y stays below 100.
            EXPECT_EQ(order().x * 100 + order().y, kCursorX * 100 + kCursorY) << c.mode;
            EXPECT_EQ(order().obj, 0);
            EXPECT_EQ(panels, std::vector<int32_t>{-1}) << "the side panel follows the selection";
        }
    }
    // Moves the tank to 10,16, two cells from the cursor both ways. The same airstrike that worked
    // from 4 cells is now refused, and the mode stays open for another pick.
    objectPool[tank].xCel = kCursorX - 2, objectPool[tank].yCel = kCursorY + 2;
    waiting(61);
    leftOn(CLICK_GROUND, 0);
    expectOutcome(*this, {0, 425, false, 0}, "airstrike two cells from the only unit");
}

TEST_F(MapTargeting, ObjectClicksByOwnerAndKind) {
    const uint16_t factory = object(0, T_FACTORY, 30, 30), enemyFactory = object(1, T_FACTORY, 40, 40),
                   robotBuilding = object(0, 36, 33, 33), flag = object(kNeutralPlayer, T_FLAG, 34, 34),
                   ownTank = object(0, T_TANK, 11, 11), plane = object(1, T_TRANSPORT, 25, 25),
                   enemyMine = object(1, T_MINE, 26, 26), ownMine = object(0, T_MINE, 27, 27),
                   hologram = object(0, T_TANK, 12, 12), robot = object(0, T_ROBOT, 13, 13),
                   site = object(kNeutralPlayer, T_SITE, 35, 35);
    // Recycling asks for the owner and the technology owner both.
    const uint16_t takenOver = object(0, T_ROBOT, 14, 14), ourTechnology = object(1, T_ROBOT, 15, 15);
    // Each of these two robots meets only one of the conditions, and mode 126 refuses both with
    // 384. The plain robot meets both and is recycled.
    objectPool[takenOver].techOwner = 1;
    objectPool[ourTechnology].techOwner = 0;
    // This tank differs from ownTank only in the flag, which is what changes the refusal in mode
    // 52 from 412 to 414.
    objectPool[hologram].flags |= OBJF_HOLOGRAM;
    objectPool[site].state = 25;
    // The unfinished state gives the player's own mine refusal 470 in mode 47, where the enemy's
    // mine gets 405.
    objectPool[ownMine].state = ST_INCOMPLETE;
    struct Case {
        int32_t mode;
        uint16_t target;
        bool damaged;
        Outcome out;
        bool onTarget;  // x, y the target's cell and obj the target
    } const cases[] = {
        {20, enemy, false, {ORDEM_ATTACK, 0, true, 1}, true},  {20, plane, false, {0, 364, false, 0}, false},
        {20, flag, false, {0, 440, false, 0}, false},
        {20, site, false, {ORDEM_MOVE, 0, true, 1}, false},  // a site is approached, not attacked
        {24, ally, false, {ORDEM_ESCORT, 0, true, 1}, true},   {24, enemy, false, {0, 369, false, 0}, false},
        {24, factory, false, {0, 368, false, 0}, false},
        {29, factory, true, {ORDEM_REPAIR, 0, true, 1}, true}, {29, factory, false, {0, 462, false, 0}, false},
        {29, deposit, true, {0, 398, false, 0}, false},        {29, robotBuilding, true, {0, 399, false, 0}, false},
        {30, factory, false, {ORDEM_DEMOLISH, 0, true, 1}, true}, {30, enemyFactory, false, {0, 400, false, 0}, false},
        {30, enemy, false, {0, 440, false, 0}, false},
        {47, deposit, false, {ORDEM_GATHER, 0, true, 1}, true}, {47, enemyMine, false, {0, 405, false, 0}, false},
        {47, ownMine, false, {0, 470, false, 0}, false},       {47, enemy, false, {0, 404, false, 0}, false},
        {52, hologram, false, {0, 414, false, 0}, false},      {52, ownTank, false, {0, 412, false, 0}, false},
        {52, enemy, false, {ORDEM_DOMINATION, 0, true, 1}, true},
        {59, ownTank, false, {ORDEM_LOAD, 0, true, 1}, true},  {59, enemy, false, {0, 422, false, 0}, false},
        {112, enemy, false, {0, 379, false, 0}, false},        {113, hologram, false, {0, 378, false, 0}, false},
        {125, robot, true, {ORDEM_REPAIR_UNIT, 0, true, 1}, false}, {125, ownTank, true, {0, 383, false, 0}, false},
        {125, robot, false, {0, 385, false, 0}, false},
        {126, robot, false, {ORDEM_RECYCLE_UNIT | 0x80, 0, true, 1}, false},
        {126, takenOver, false, {0, 384, false, 0}, false}, {126, ourTechnology, false, {0, 384, false, 0}, false},
        {17, enemy, false, {ORDEM_MOVE, 0, true, 3}, false},   {31, enemy, false, {0, 0, true, 0}, false},
    };
    for (const Case& c : cases) {
        waiting(c.mode);
        // A value no target here has as its column. Orders that name only an object must leave it
        // standing, which the last check in the loop reads back.
        v->view->pendingOrder.x = 3;
        tObject& t = objectPool[c.target];
        // Set for each row because objects recur in different conditions: the factory is first
        // repaired at 50 below its maximum and then refused with 462 at full hit points. The
        // type's maximum must be at least 50 for this.
        t.hp = uint16_t(types[t.tipo].maxHp - (c.damaged ? 50 : 0));
        leftOn(CLICK_OBJECT, c.target);
        const std::string what = "mode " + std::to_string(c.mode) + " on type " + std::to_string(t.tipo);
        expectOutcome(*this, c.out, what);
        if (c.out.code && c.onTarget) {
            EXPECT_EQ(order().obj, c.target) << what;
            EXPECT_EQ(order().x * 100 + order().y, t.xCel * 100 + t.yCel) << what;
        }
        // A move goes to the cell under the cursor, not to the object's own: the site stands at
        // 35,35, yet the order must say 12,14.
        if (c.out.code == ORDEM_MOVE) {
            EXPECT_EQ(order().x * 100 + order().y, kCursorX * 100 + kCursorY) << what;
        } else if (c.out.code && !c.onTarget && c.out.marker == 1) {
            EXPECT_EQ(order().obj, c.target) << what;
            EXPECT_EQ(order().x, 3) << what << ": the cell stays";
        }
    }
}

TEST_F(MapTargeting, AFullBuildingSeenOnlyUnderTheFogIsApproached) {
    const uint16_t factory = object(0, T_FACTORY, 30, 30);
    // Takes the factory's cell out of sight; the grid index is one coordinate times 256 plus the
    // other, 7710 here. In sight, mode 29 answers with a repair order or refusal 462, but under
    // the fog it must give a plain move.
    world.sight.sightGrid[(30 << 8) | 30] = 0;
    waiting(29);
    leftOn(CLICK_OBJECT, factory);
    EXPECT_EQ(order().order, ORDEM_MOVE);
    EXPECT_EQ(order().obj, 0);
    // The move leads to the building's cell 30,30 rather than to the cursor's, while obj stays 0
    // and the effect alone names the factory.
    EXPECT_EQ(order().x * 100 + order().y, 3030);
    EXPECT_EQ(v->view->pendingMarkerKind, 1);
    EXPECT_TRUE(effects.hasObject(factory));
    EXPECT_EQ(effects.count(), 1);
}

// A remembered building is known only by owner and type, so the order carries no object check
// here. Marker 2 goes with orders meant for the building, and marker 3 with those that treat the
// click as ground, as modes 17 and 61 do.
TEST_F(MapTargeting, RememberedBuildingClicks) {
    const uint16_t aa = object(0, T_AA, 10, 10);
    struct Case {
        int32_t mode;
        uint16_t selected;
        int owner, type;
        Outcome out;
    } const cases[] = {
        {20, tank, 1, T_FACTORY, {ORDEM_MOVE, 0, true, 2}}, {20, aa, 1, T_FACTORY, {0, 365, false, 0}},  // a ground type
        {47, tank, kNeutralPlayer, T_DEPOSIT, {ORDEM_GATHER, 0, true, 2}}, {47, tank, 1, T_MINE, {0, 405, false, 0}},
        {29, tank, kNeutralPlayer, T_FACTORY, {0, 398, false, 0}}, {29, tank, 1, T_FACTORY, {ORDEM_MOVE, 0, true, 2}},
        {30, tank, 1, T_FACTORY, {0, 440, false, 0}},       {17, tank, 1, T_FACTORY, {ORDEM_MOVE, 0, true, 3}},
        {61, tank, 1, T_FACTORY, {ORDEM_AIRSTRIKE, 0, true, 3}},  // no distance test
    };
    for (const Case& c : cases) {
        waiting(c.mode);
        select({c.selected});
        // Puts the unit right under the cursor. At distance 0 an airstrike on ground would be too
        // close, so the order in the last row shows that the distance is not tested here.
        objectPool[c.selected].xCel = kCursorX, objectPool[c.selected].yCel = kCursorY;
        leftOnGhost(c.owner, c.type);
        expectOutcome(*this, c.out, "mode " + std::to_string(c.mode) + " on " + std::to_string(c.type));
    }
}

TEST_F(MapTargeting, WaypointClicksCarryTheRouteReference) {
    const uint16_t tower = object(0, T_TOWER, 5, 5);
    for (int32_t m : {17, 20, 21, 25, 27}) {
        waiting(m);
        // Mode 21 takes the first point and the other modes the last, so the byte is seen with its
        // top bit both clear and set. This has to run before leftOn, which reads mouseState and
        // then wipes it.
        const uint8_t ref = cursorOnRoutePoint(m != 21);
        ASSERT_NE(ref & 0x70, 0) << "the route's change counter is in the byte";
        leftOn(CLICK_WAYPOINT, 0);
        EXPECT_NE(order().order, 0) << m;
        EXPECT_EQ(order().path, ref) << m;
        // The place is given by the route byte alone, so the cell and the object must remain 0.
        EXPECT_EQ(order().x + order().y + order().obj, 0) << m;
        EXPECT_EQ(v->view->pendingMarkerKind, 4) << m;
    }
    // On bare ground the same tower cancels the attack silently; on a waypoint it is refused with
    // 440 and the mode goes on waiting.
    select({tower});
    waiting(20);
    leftOn(CLICK_WAYPOINT, 0);
    expectOutcome(*this, {0, 440, false, 0}, "a range unit on a route");
}

// A placing ends with the order at an allowed site, and survives a refusal.
TEST_F(MapTargeting, PlacingEntersFromTheButtonAndPlacesOnlyWhereAllowed) {
    cCellGrid& grid = *world.grid;
    // The first footprint index runs along x and the second along y, with 3,4 as the anchor.
    // Placed at 12,14, the cell 4,4 therefore falls on 13,14, and the edge cell 3,5 on 12,15.
    types[T_FACTORY].footprint[3][4] = 1;  // the anchor cell
    types[T_FACTORY].footprint[4][4] = 1;
    types[T_FACTORY].footprint[3][5] = 2;  // an edge cell
    const uint16_t worker = object(0, T_WORKER, 2, 2);
    select({worker});
    press(38);  // type 13
    ASSERT_EQ(mode(), 38);
    EXPECT_EQ(v->view->placementActive, 1);
    EXPECT_EQ(v->view->buildType, T_FACTORY);
    // The foe stands on 13,14, the second footprint cell, while the anchor under the cursor is
    // free: the whole footprint has to be tested, not just the clicked cell.
    grid.setObjTer(kCursorX + 1, kCursorY, enemy);
    leftOn(CLICK_GROUND, 0);
    expectOutcome(*this, {0, 0, false, 0}, "a foe on a footprint cell");
    EXPECT_EQ(v->view->placementActive, 1);
    leftOn(CLICK_GROUND, 0, 63, 20);  // the second column lies off the map
    expectOutcome(*this, {0, 0, false, 0}, "off the map's edge");
    // Frees the cell again, so the click on the same spot that was refused before now succeeds.
    grid.setObjTer(kCursorX + 1, kCursorY, 0);
    v->view->pendingMarkerKind = 3;  // left by an earlier pick: a placement takes no marker
    leftOn(CLICK_GROUND, 0);
    EXPECT_EQ(order().order, ORDEM_BUILD);
    // For a build order obj holds the type to build and not an index into objectPool.
    EXPECT_EQ(order().obj, T_FACTORY);
    EXPECT_EQ(order().x * 100 + order().y, kCursorX * 100 + kCursorY);
    EXPECT_EQ(v->view->pendingMarkerKind, 0);
    EXPECT_EQ(v->view->placementActive, 0);
    EXPECT_EQ(mode(), kNone);
}

// Each reason a site is refused for, as the message line words it in the
// game's own texts: two reasons swapped in the table that maps them, or in
// the texts, give another line here.
TEST_F(MapTargeting, EachRefusedSiteSaysItsOwnWholeReason) {
    DataFileWriter data;
    addDemoStrings(data);
    ASSERT_TRUE(data.write(dir.file("game-texts.dat")));
    // Replaces the fixture's texts with the demo's, so the comparison below is with whole
    // sentences instead of "T" and a number.
    ASSERT_EQ(texts.load(dir.file("game-texts.dat"), "[STRING]"), 1);
    types[T_FACTORY].footprint[3][4] = 1;  // the anchor cell
    types[T_FACTORY].footprint[4][4] = 1;
    types[T_FACTORY].footprint[3][5] = 2;  // an edge cell, one row below the anchor
    const uint16_t worker = object(0, T_WORKER, 2, 2);
    constexpr int kFactoryButton = 38, kExtractorButton = 36;  // types 13 and 16
    // The first and last rows tell two map edges apart. At 63,20 the second footprint cell would
    // lie at 64,20, so the ground itself is off the map. At 20,63 both footprint cells fit, and
    // only the edge cell at 20,64 is missing.
    const struct {
        const char* cause;
        int button;
        int x, y;
        const char* said;
    } cases[] = {
        {"off the map's edge", kFactoryButton, 63, 20,
         "Cannot build there: that ground is off the map or not yet explored."},
        {"an extractor off every resource site", kExtractorButton, kCursorX, kCursorY,
         "Cannot build there: it stands only on a resource site."},
        {"a foe on a footprint cell", kFactoryButton, kCursorX, kCursorY,
         "Cannot build there: the ground is taken or cannot be built on."},
        {"the only edge cell off the map", kFactoryButton, 20, 63, "Cannot build there: it needs a free cell beside it."},
    };
    world.grid->setObjTer(kCursorX + 1, kCursorY, enemy);
    for (const auto& c : cases) {
        forget();
        select({worker});
        press(c.button);
        ASSERT_EQ(mode(), c.button) << c.cause;
        leftOn(CLICK_GROUND, 0, c.x, c.y);
        EXPECT_EQ(order().order, 0) << c.cause;
        EXPECT_EQ(shown(), c.said) << c.cause;
        // A refused site leaves the placing active, so a right click cancels it before the next
        // row presses its button.
        right(CLICK_GROUND_RIGHT);
    }
}

TEST_F(MapTargeting, ARightClickOnlyCancelsAWaitingOrder) {
    waiting(34);
    v->view->placementActive = 1;
    right(CLICK_GROUND_RIGHT);
    EXPECT_EQ(order().order, 0);
    EXPECT_EQ(mode(), kNone);
    EXPECT_EQ(v->view->placementActive, 0);
    EXPECT_EQ(panels, std::vector<int32_t>{-1});
    waiting(349);
    // The first cancel left a -1 in the list; without this the check that leaving mode 349 asks
    // for no side panel would fail.
    panels.clear();
    panel.request(7);
    // The click lands on an enemy that the selected tank would otherwise attack, which shows that
    // cancelling uses up the click.
    right(CLICK_OBJECT_RIGHT, enemy);
    EXPECT_EQ(order().order, 0);
    EXPECT_EQ(page(), 6) << "the exit pick returns to the settings page";
    EXPECT_TRUE(panels.empty());
}

TEST_F(MapTargeting, ARightClickStepsThePanelBackFirst) {
    // Page 13 steps back to the upgrade page set here, 11, while pages 10 and 14 return to 8.
    // Those three rows give no order, because stepping back uses up the click. On pages 2 and 0
    // the tank gets its move, and only page 2 asks for the panel again.
    labs.setUpgradePage(11);
    struct Case {
        int32_t page;
        int32_t after;  // the page shown then
        bool chosen;    // the selection chose it
        uint8_t code;
    } const cases[] = {{10, 8, false, 0}, {14, 8, false, 0}, {13, 11, false, 0}, {2, 2, true, ORDEM_MOVE}, {0, 0, false, ORDEM_MOVE}};
    for (const Case& c : cases) {
        forget();
        panel.request(c.page);
        right(CLICK_GROUND_RIGHT);
        EXPECT_EQ(page(), c.after) << c.page;
        EXPECT_EQ(panels, c.chosen ? std::vector<int32_t>{-1} : std::vector<int32_t>{}) << c.page;
        EXPECT_EQ(order().order, c.code) << c.page;
    }
}

TEST_F(MapTargeting, RightClickDefaults) {
    const uint16_t worker = object(0, T_WORKER, 9, 9), gatherer = object(0, T_GATHERER, 9, 9),
                   robot = object(0, T_ROBOT, 9, 9), transport = object(0, T_TRANSPORT, 9, 9),
                   factory = object(0, T_FACTORY, 30, 30), refinery = object(0, T_REFINERY, 31, 31),
                   bay = object(0, T_BAY, 32, 32), aa = object(0, T_AA, 9, 9);
    // Damaged on purpose, so the worker's default on the factory is a repair.
    objectPool[factory].hp = 10;
    // One capable unit decides for a mixed selection: tank and worker together attack. Worker and
    // aa have nobody who can hit the enemy, so they only move there.
    struct Case {
        std::vector<uint16_t> selection;
        int32_t kind;
        uint16_t target;
        uint8_t code;
        int32_t text;
    } const cases[] = {
        {{tank}, CLICK_OBJECT_RIGHT, enemy, ORDEM_ATTACK, 0},
        {{aa}, CLICK_OBJECT_RIGHT, enemy, ORDEM_MOVE, 0},  // cannot hit it: goes there
        {{tank}, CLICK_OBJECT_RIGHT, ally, ORDEM_ESCORT, 0},
        {{worker}, CLICK_OBJECT_RIGHT, factory, ORDEM_REPAIR, 0},
        {{gatherer}, CLICK_OBJECT_RIGHT, deposit, ORDEM_GATHER, 0},
        {{gatherer}, CLICK_OBJECT_RIGHT, refinery, 0, 408},  // carries nothing
        {{robot}, CLICK_OBJECT_RIGHT, bay, ORDEM_GOTO_REPAIR, 0},
        {{tank}, CLICK_OBJECT_RIGHT, bay, ORDEM_MOVE, 0},   // a side-0 unit is not repaired there
        {{tank}, CLICK_OBJECT_RIGHT, transport, ORDEM_TRANSPORT, 0},
        {{transport}, CLICK_OBJECT_RIGHT, tank, ORDEM_LOAD, 0},
        {{factory}, CLICK_OBJECT_RIGHT, enemy, 0, 0},       // a building alone does not move
        {{factory}, CLICK_GROUND_RIGHT, 0, 0, 0},
        {{tank}, CLICK_GROUND_RIGHT, 0, ORDEM_MOVE, 0},
        {{enemy}, CLICK_GROUND_RIGHT, 0, 0, 0},             // another player's unit
        {{tank, worker}, CLICK_OBJECT_RIGHT, enemy, ORDEM_ATTACK, 0},
        {{worker, aa}, CLICK_OBJECT_RIGHT, enemy, ORDEM_MOVE, 0},
    };
    for (const Case& c : cases) {
        forget();
        select(c.selection);
        // Marks the cell beforehand to tell two orders apart: a transport order leaves the 3
        // alone, while a load order must reset the cell to 0.
        v->view->pendingOrder.x = 3;
        right(c.kind, c.target);
        // Names the row by its first selected unit, so a row's selection must not be empty.
        const std::string what = std::to_string(objectPool[c.selection[0]].tipo) + " on " +
                                 (c.target ? std::to_string(objectPool[c.target].tipo) : "ground");
        EXPECT_EQ(order().order, c.code) << what;
        EXPECT_EQ(shown(), c.text ? "T" + std::to_string(c.text) : "") << what;
        if (c.code == ORDEM_TRANSPORT) {
            EXPECT_EQ(order().x, 3) << "the cell stays";
        }
        if (c.code == ORDEM_LOAD) {
            EXPECT_EQ(order().x + order().y, 0);
        }
    }
    // The same tank and ground click gave a move in the table above; the changed controlMode alone
    // must now hold it back.
    world.table.state(0)->controlMode = 1;
    forget();
    select({tank});
    right(CLICK_GROUND_RIGHT);
    EXPECT_EQ(order().order, 0) << "commands locked";
}

TEST_F(MapTargeting, RightClicksOnRememberedBuildingsAndWaypoints) {
    const uint16_t aa = object(0, T_AA, 9, 9), gatherer = object(0, T_GATHERER, 9, 9);
    struct Case {
        uint16_t selected;
        int owner, type;
        uint8_t code;
        int32_t marker;
    } const cases[] = {
        {tank, 1, T_FACTORY, ORDEM_MOVE, 2}, {aa, 1, T_FACTORY, ORDEM_MOVE, 3},
        {gatherer, kNeutralPlayer, T_DEPOSIT, ORDEM_GATHER, 2}, {tank, 2, T_FACTORY, ORDEM_MOVE, 3},
    };
    // The order is a move in three rows, so the marker tells them apart: 2 when the tank picks
    // player 1's building, but 3 when aa does or when the building belongs to player 2. Unlike the
    // left click in mode 20, aa is not refused with 365 but sent there.
    for (const Case& c : cases) {
        forget();
        select({c.selected});
        mouseState.hitGhost.owner = uint8_t(c.owner);
        mouseState.hitGhost.type = c.type;
        right(CLICK_GHOST_RIGHT);
        EXPECT_EQ(order().order, c.code) << c.type;
        EXPECT_EQ(v->view->pendingMarkerKind, c.marker) << c.type;
    }
    forget();
    select({tank});
    // Uses the route's first point, so the byte is 0x13 with the top bit clear. The call must come
    // before right, which clears mouseState after handling it.
    const uint8_t ref = cursorOnRoutePoint(false);
    right(CLICK_WAYPOINT_RIGHT);
    // With no mode waiting, a tank's right click on a waypoint becomes an attack along the route,
    // whereas on bare ground it is a move.
    EXPECT_EQ(order().order, ORDEM_ATTACK);
    EXPECT_EQ(order().path, ref);
    EXPECT_EQ(v->view->pendingMarkerKind, 4);
}

}  // namespace
