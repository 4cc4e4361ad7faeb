// The mouse pass: what the cursor hits and in which order, the box gesture
// and click kinds, the cursor at the view's limits and under waiting commands.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "battle/commands/bat_info.h"
#include "battle/screen/battle_screen.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/remembered_buildings.h"
#include "battle/screen/screen_composition.h"
#include "battle_world.h"
#include "data_file_writer.h"
#include "global_heap.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "test_support.h"
#include "type_section_writer.h"
#include "world/map/map_size.h"
#include "world/movement/route_table.h"

namespace mouse_input_test {

// The fixture loads one record for each of these ids. The records of T_TANK and T_MINER are equal,
// as are those of T_JET and T_CLOAKER, so where a pair behaves differently the cause is the id or
// the object's own state, not the loaded data.
constexpr uint16_t T_TANK = 3, T_JET = 9, T_CLOAKER = 10, T_FACTORY = 12, T_MINER = 50;
constexpr uint32_t kHiddenYes = 1u << 6;  // the hidden cache saying "hidden"
// Values of a sight grid cell. The grid is indexed as (x << 8) | y, with the column in the high
// byte.
constexpr uint8_t kUnexplored = 255, kFogged = 0, kSeen = 1;
// The cursor's viewport point; with the view at cell (1, 1) it is map pixel
// (5 * 48 + 10, 5 * 24 + 10), inside cell (5, 5).
constexpr int kCursorX = 4 * 48 + 10, kCursorY = 4 * 24 + 10;

// The width stays at 48, one cell, so a test object's picture is one cell wide; all fields not set
// here keep what makeTypeRecord gives them.
tTypeInfo typeOf(uint8_t kind, uint8_t ground, uint8_t height) {
    tTypeInfo t = makeTypeRecord();
    t.kind = kind;
    t.ground = ground;
    t.picWidth = 48;
    t.picHeight = height;
    return t;
}

// The code under test works on globals (interf, videoControl, mouseState, battleMapSize), so the
// fixture owns the view and screen and points the globals at them for the length of one test.
// Tests then either run the hit test alone through hitAt, or a whole input frame through frame.
struct MouseFixture : ::testing::Test {
    BattleWorld world;
    testsupport::TempDir dir;
    std::unique_ptr<tInterf> view = std::make_unique<tInterf>();
    std::unique_ptr<cVideoControl> screen = std::make_unique<cVideoControl>();
    // Taken while the fixture is constructed, before SetUp changes the global to 64 x 64, so
    // TearDown can put the earlier size back.
    tMapSize savedSize = battleMapSize;

    void SetUp() override {
        ensureHeap();
        loadTypes();
        ASSERT_EQ(world.table.allocate(3), 1);
        // Side 0 becomes the local one: the tests expect objects of player 0 to be hit as friends
        // and those of player 1 as foes.
        world.table.setLocal(0, 0);
        battleMapSize.set(64, 64);
        // Every cell starts in sight, so a test that needs fog or unexplored ground changes just
        // the one cell it is about.
        std::memset(world.sight.sightGrid, kSeen, sizeof world.sight.sightGrid);
        // Must run before the two assignments below, which it would otherwise wipe. It also leaves
        // revealMap and the box gesture's fields at zero.
        std::memset(view.get(), 0, sizeof(tInterf));
        // 0xFFFF stands for no command waiting; with it a foe under the cursor gives the normal
        // cursor.
        view->orderMode = 0xFFFF;
        view->boxSelectEnabled = 1;
        interf = view.get();
        // The view measures agree with each other: 13 columns of 48 pixels are 624 and 20 rows of
        // 24 are 480.
        screen->cols = 13;
        screen->rows = 20;
        screen->viewWidth = 624;
        screen->viewHeight = 480;
        // For each screen column, the first row that no longer belongs to the map. 480 is the full
        // view height, so the panel covers nothing until a test lowers a column.
        for (int c = 0; c < 1024; ++c) screen->panel.mapBottom[c] = 480;
        screen->scrollCellX = screen->scrollCellY = 1;
        videoControl = screen.get();
        // The state is global and carries over from frame to frame, so without this a test would
        // begin with the buttons, hits and clicks of the one before.
        mouseState = tMouseState{};
    }
    // The globals are cleared here because the view and screen they point to are destroyed with
    // the fixture right after.
    void TearDown() override {
        interf = nullptr;
        videoControl = nullptr;
        releaseTypeInfo();
        battleMapSize = savedSize;
    }

    // The types go through a real data file in the temporary directory and the normal reader, so
    // the type table is filled by readTypeInfo rather than by hand.
    void loadTypes() {
        TypeSectionWriter w;
        w.add(T_TANK, typeOf(TYPEKIND_UNIT, 1, 24), rectClickShape(48, 24));
        w.add(T_JET, typeOf(TYPEKIND_UNIT, 0, 24), rectClickShape(48, 24));
        w.add(T_CLOAKER, typeOf(TYPEKIND_UNIT, 0, 24), rectClickShape(48, 24));
        w.add(T_FACTORY, typeOf(TYPEKIND_BUILDING, 1, 24), rectClickShape(48, 24));
        w.add(T_MINER, typeOf(TYPEKIND_UNIT, 1, 24), rectClickShape(48, 24));
        DataFileWriter data;
        data.addSection("[INFOTIPO]", w.build());
        const std::string path = dir.file("types.dat");
        ASSERT_TRUE(data.write(path));
        ASSERT_EQ(readTypeInfo(path, "[INFOTIPO]", 6), 1);
    }

    // An object standing in cell (x, y) whose picture covers the cursor's
    // cell, so only the pick order decides.
    uint16_t object(int player, uint16_t type, int x, int y, bool air = false) {
        const uint16_t id = world.lists.allocUnit();
        tObject& o = objectPool[id];
        o.player = uint8_t(player);
        o.tipo = type;
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        // The picture's corner is always that of cell (5, 5), pixel (240, 120), whatever x and y
        // say. The default cursor at map pixel (250, 130) is thus 10 pixels inside it both ways. A
        // test about pictures elsewhere must overwrite xPix and yPix after this call.
        o.xPix = 5 * 48;
        o.yPix = 5 * 24;
        // Air and ground objects sit in separate layers of the grid, so one cell can hold one of
        // each.
        if (air) world.grid->setObjAer(x, y, id);
        else world.grid->setObjTer(x, y, id);
        return id;
    }
    // Runs only the hit test, without buttons or clicks. Both hotspot fields are emptied first
    // because either one would be answered before the map is looked at.
    void hitAt(int x = kCursorX, int y = kCursorY) {
        mouseState.input.x = x;
        mouseState.input.y = y;
        mouseState.event.hotspot = NO_HOTSPOT;
        mouseState.hotspotUnder = NO_HOTSPOT;
        mapHitTest();
    }
    // One frame with the buttons in the given states.
    void frame(int x, int y, int32_t left, int32_t right = BUTTON_UP) {
        // A gesture is a series of these calls: the press point and the armed box live on in the
        // globals between them, so the order of the calls matters.
        mouseState.input.x = x;
        mouseState.input.y = y;
        mouseState.input.left = left;
        mouseState.input.right = right;
        readMouseInput();
    }
    std::vector<uint16_t> clicked() const {
        return std::vector<uint16_t>(mouseState.clickList, mouseState.clickList + mouseState.clickCount);
    }
};

// All the pictures cover the cursor, so the expected winner shows the order in which cells are
// tried. Where two neighbours compete, the loser is placed first, so a pick by placing order would
// fail. In the third case (6, 5) is placed before (5, 6), yet index 1, the cell at (0, +1), must
// win.
TEST_F(MouseFixture, TheCursorCellsAirObjectWinsThenItsGroundObjectThenNeighboursInOrder) {
    struct tCase {
        const char* what;
        std::vector<std::pair<int, int>> groundCells, airCells;  // placed in this order
        int winner;  // index into ground cells then air cells, -1 none
    };
    const tCase cases[] = {
        {"air over ground in the cursor cell", {{5, 5}}, {{5, 5}}, 1},
        {"the cursor cell before a neighbour's air", {{5, 5}}, {{5, 6}}, 0},
        {"(0,+1) before (+1,0)", {{6, 5}, {5, 6}}, {}, 1},
        {"(+1,0) before (-1,0)", {{4, 5}, {6, 5}}, {}, 1},
        {"(-1,0) before (+1,+1)", {{6, 6}, {4, 5}}, {}, 1},
        {"(+1,-1) before (0,-1)", {{5, 4}, {6, 4}}, {}, 1},
        {"(0,-1) before (-1,-1)", {{4, 4}, {5, 4}}, {}, 1},
        {"two cells away is never tried", {{7, 5}}, {}, -1},
    };
    for (const tCase& c : cases) {
        world.clear();
        std::vector<uint16_t> ids;
        for (auto [x, y] : c.groundCells) ids.push_back(object(1, T_TANK, x, y));
        for (auto [x, y] : c.airCells) ids.push_back(object(1, T_JET, x, y, true));
        hitAt();
        // The ids were collected ground first, then air, to match the winner index: in the first
        // case they are tank, jet, and 1 names the jet. Id 0 means no object.
        const uint16_t want = c.winner < 0 ? 0 : ids[size_t(c.winner)];
        EXPECT_EQ(mouseState.hitObject, want) << c.what;
        EXPECT_EQ(mouseState.hitKind, c.winner < 0 ? HIT_GROUND : HIT_FOE) << c.what;
    }
}

TEST_F(MouseFixture, HiddenCloakedDecorationsAndFoggedFlagsAreSkipped) {
    // A local tank below a foe's jet: the hit kind alone tells which of the two was picked.
    const uint16_t ground = object(0, T_TANK, 5, 5);
    const uint16_t air = object(1, T_JET, 5, 5, true);
    hitAt();
    EXPECT_EQ(mouseState.hitObject, air);
    EXPECT_EQ(mouseState.hitKind, HIT_FOE);
    objectPool[air].flags |= kHiddenYes;
    hitAt();
    EXPECT_EQ(mouseState.hitObject, ground) << "a hidden air object lets the ground one through";
    EXPECT_EQ(mouseState.hitKind, HIT_FRIEND);

    world.clear();
    const uint16_t cloaker = object(1, T_CLOAKER, 5, 5, true);
    // A non-zero first byte of kindArea1 marks this type as cloaked. Clearing it below makes the
    // same object hittable again, which proves that nothing else was hiding it.
    objectPool[cloaker].kindArea1[0] = 1;
    hitAt();
    EXPECT_EQ(mouseState.hitObject, 0) << "another side's cloaked unit";
    objectPool[cloaker].kindArea1[0] = 0;
    hitAt();
    EXPECT_EQ(mouseState.hitObject, cloaker);

    world.clear();
    const uint16_t deco = object(8, T_TANK, 5, 5);
    objectPool[deco].state = ST_DD_STATIC;
    hitAt();
    EXPECT_EQ(mouseState.hitObject, 0) << "decorations only in help mode";

    world.clear();
    const uint16_t flag = object(8, T_TANK, 5, 5);
    objectPool[flag].state = ST_FLAG;
    hitAt();
    EXPECT_EQ(mouseState.hitObject, flag);
    world.sight.sightGrid[(5 << 8) | 5] = kFogged;
    hitAt();
    EXPECT_EQ(mouseState.hitObject, 0) << "a flag in fog";
    world.sight.sightGrid[(5 << 8) | 5] = kUnexplored;
    hitAt();
    EXPECT_EQ(mouseState.hitKind, HIT_GROUND);
    // The cell is still marked unexplored at this point, so the hit comes from revealMap alone.
    view->revealMap = 1;
    hitAt();
    EXPECT_EQ(mouseState.hitObject, flag) << "the fog-off cheat sees everything";
}

TEST_F(MouseFixture, HotspotsTheMinimapAndThePanelRowsComeBeforeTheMap) {
    // A foe stands under the cursor throughout, so any result other than HIT_FOE was settled
    // before the map was searched.
    object(1, T_TANK, 5, 5);
    mouseState.input.x = kCursorX;
    mouseState.input.y = kCursorY;
    mouseState.event.hotspot = NO_HOTSPOT;
    mouseState.hotspotUnder = 40;
    mapHitTest();
    EXPECT_EQ(mouseState.hitKind, HIT_HOTSPOT);
    EXPECT_EQ(mouseState.hitObject, 0);
    mouseState.hotspotUnder = NO_HOTSPOT;
    mouseState.event.hotspot = kMinimapHotspot;
    mapHitTest();
    EXPECT_EQ(mouseState.hitKind, HIT_MINIMAP) << "the fired hotspot counts before the one under the cursor";
    // A row belongs to the map while it is less than mapBottom. The cursor is on row 106: a bottom
    // of 106 puts it behind the panel, and 107 below gives it back to the map.
    screen->panel.mapBottom[kCursorX] = uint16_t(kCursorY);
    hitAt();
    EXPECT_EQ(mouseState.hitKind, HIT_NONE) << "rows behind the panel";
    screen->panel.mapBottom[kCursorX] = uint16_t(kCursorY + 1);
    hitAt();
    EXPECT_EQ(mouseState.hitKind, HIT_FOE);
}

TEST_F(MouseFixture, OnAMapSmallerThanTheViewNoCellOutsideTheMapIsRead) {
    battleMapSize.set(8, 6);
    // Left in the grid's cells past the map's edge: never the map's.
    const uint16_t stray = object(1, T_TANK, 10, 3);
    // The picture is moved to the object's own cell so that it does lie under the cursor: map
    // pixel (490, 82) is inside the picture starting at (480, 72). Only the check against the 8 x
    // 6 map keeps it from being hit.
    objectPool[stray].xPix = 10 * 48;
    objectPool[stray].yPix = 3 * 24;
    hitAt(9 * 48 + 10, 2 * 24 + 10);  // map pixel in cell (10, 3)
    EXPECT_EQ(mouseState.hitKind, HIT_GROUND);
    EXPECT_EQ(mouseState.hitObject, 0);
    // Next to the border column a picture reaching in from it is not hit;
    // one from the last inner column is.
    const uint16_t border = object(1, T_TANK, 7, 4);
    // The object stands in column 7, the border of an 8 wide map, but its picture is drawn over
    // cell (6, 4), where the cursor is. It is a direct neighbour at (+1, 0), so only the border
    // rule can exclude it.
    objectPool[border].xPix = 6 * 48;
    objectPool[border].yPix = 4 * 24;
    hitAt(5 * 48 + 10, 3 * 24 + 10);  // cell (6, 4)
    EXPECT_EQ(mouseState.hitObject, 0);
    // Column 6 is the last inner one. From (6, 3) the object is the neighbour at (0, -1), and its
    // picture is drawn over the cursor's cell in the same way.
    const uint16_t inner = object(1, T_TANK, 6, 3);
    objectPool[inner].xPix = 6 * 48;
    objectPool[inner].yPix = 4 * 24;
    hitAt(5 * 48 + 10, 3 * 24 + 10);
    EXPECT_EQ(mouseState.hitObject, inner);
}

TEST_F(MouseFixture, ArrowKeysStandForEdgeHotspotsAndOppositesCancel) {
    // Edge hotspots run clockwise from 0 at the top: right is 3, down 6, left 9, with diagonals
    // between. Opposite keys are removed first and the rest decides: up, right and down leave
    // right, 3; all four leave nothing.
    struct {
        bool up, right, down, left;
        int32_t hotspot;
    } cases[] = {
        {false, false, false, false, NO_HOTSPOT}, {true, false, false, false, 0}, {false, true, false, false, 3},
        {false, false, true, false, 6},          {false, false, false, true, 9},  {true, true, false, false, 1},
        {false, true, true, false, 5},           {false, false, true, true, 8},   {true, false, false, true, 11},
        {true, false, true, false, NO_HOTSPOT},  {false, true, false, true, NO_HOTSPOT},
        {true, true, true, false, 3},            {true, true, false, true, 0},    {false, true, true, true, 6},
        {true, false, true, true, 9},            {true, true, true, true, NO_HOTSPOT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(arrowKeyHotspot(c.up, c.right, c.down, c.left), c.hotspot) << c.up << c.right << c.down << c.left;
}

TEST_F(MouseFixture, ABoxGestureClicksWhenSmallAndSelectsWhenDragged) {
    const uint16_t tank = object(0, T_TANK, 5, 5);
    // A press and release without moving 4 pixels is a click on the unit.
    frame(kCursorX, kCursorY, BUTTON_PRESSED);
    EXPECT_EQ(view->boxArmed, 1);
    EXPECT_EQ(mouseState.clickKind, CLICK_NONE);
    // Three pixels on both axes stay below the drag limit; further down, four pixels on one axis
    // are enough.
    frame(kCursorX + 3, kCursorY + 3, BUTTON_HELD);
    EXPECT_EQ(view->boxDragging, 0);
    frame(kCursorX + 3, kCursorY + 3, BUTTON_RELEASED);
    EXPECT_EQ(mouseState.clickKind, CLICK_OBJECT);
    EXPECT_EQ(clicked(), std::vector<uint16_t>{tank});
    EXPECT_EQ(view->boxArmed, 0);

    // Dragged from empty ground over the unit: a box.
    frame(kCursorX - 60, kCursorY - 30, BUTTON_PRESSED);
    EXPECT_EQ(mouseState.clickKind, CLICK_NONE);
    frame(kCursorX - 56, kCursorY - 30, BUTTON_HELD);
    EXPECT_EQ(view->boxDragging, 1) << "4 pixels start the drag";
    EXPECT_EQ(chooseCursor(), CURSOR_BOX);
    frame(kCursorX, kCursorY, BUTTON_HELD, BUTTON_PRESSED);
    EXPECT_EQ(mouseState.clickKind, CLICK_NONE) << "no right click while a box is armed";
    // The box now spans map pixels (190, 100) to (250, 130) and covers only the top left corner of
    // the tank's picture at (240, 120). Touching the picture is enough to select it, and the right
    // press in the frame before has not cancelled the box.
    frame(kCursorX, kCursorY, BUTTON_RELEASED);
    EXPECT_EQ(mouseState.clickKind, CLICK_BOX);
    EXPECT_EQ(clicked(), std::vector<uint16_t>{tank});

    // A box over empty ground selects nothing.
    frame(10, 10, BUTTON_PRESSED);
    frame(60, 40, BUTTON_HELD);
    frame(60, 40, BUTTON_RELEASED);
    EXPECT_EQ(mouseState.clickKind, CLICK_NONE);
    EXPECT_EQ(mouseState.clickCount, 0);
}

TEST_F(MouseFixture, WithoutBoxSelectionPressesAreTargetClicks) {
    const uint16_t foe = object(1, T_TANK, 5, 5);
    // With the box off there is no gesture to wait for, so the press itself is the click. A held
    // button reports nothing, which keeps one press from clicking again each frame.
    view->boxSelectEnabled = 0;
    struct {
        int x, y;
        int32_t left, right, kind;
        std::vector<uint16_t> list;
    } cases[] = {
        {kCursorX, kCursorY, BUTTON_PRESSED, BUTTON_UP, CLICK_OBJECT, {foe}},
        {kCursorX, kCursorY, BUTTON_UP, BUTTON_PRESSED, CLICK_OBJECT_RIGHT, {foe}},
        {10, 10, BUTTON_PRESSED, BUTTON_UP, CLICK_GROUND, {}},
        {10, 10, BUTTON_UP, BUTTON_PRESSED, CLICK_GROUND_RIGHT, {}},
        {10, 10, BUTTON_HELD, BUTTON_HELD, CLICK_NONE, {}},
    };
    for (const auto& c : cases) {
        frame(c.x, c.y, c.left, c.right);
        EXPECT_EQ(mouseState.clickKind, c.kind) << c.x << " " << c.left << c.right;
        EXPECT_EQ(clicked(), c.list);
        EXPECT_EQ(view->boxArmed, 0);
    }
}

TEST_F(MouseFixture, ScrollArrowsLoseTheDirectionsTheViewCannotFollow) {
    // The last scroll positions, 50 and 43. With 13 columns shown from 50 the view ends at column
    // 62, so border column 63 stays out of sight; at the other end the view stops at cell 1.
    const int maxX = 64 - 1 - 13, maxY = 64 - 1 - 20;
    // The cursors after CURSOR_SCROLL_UP go clockwise in eighths: +2 right, +4 down, +6 left, +7
    // up-left. A blocked direction is dropped and the other one stays: hotspot 7, down-left, in
    // the far corner cannot go down and becomes left, +6. If nothing is left, the normal cursor
    // shows.
    struct {
        int cellX, cellY, hotspot;
        int32_t cursor;
    } cases[] = {
        {1, 1, 0, CURSOR_NORMAL},           // up at the top
        {1, 1, 1, CURSOR_SCROLL_UP + 2},    // up-right at the top: right
        {1, 1, 11, CURSOR_NORMAL},          // up-left in the corner
        {1, 1, 6, CURSOR_SCROLL_UP + 4},    // down
        {1, 1, 8, CURSOR_SCROLL_UP + 4},    // down-left at the left: down
        {maxX, maxY, 4, CURSOR_NORMAL},     // down-right in the far corner
        {maxX, maxY, 7, CURSOR_SCROLL_UP + 6},
        {maxX, maxY, 2, CURSOR_SCROLL_UP},  // up-right at the right: up
        {maxX, 5, 5, CURSOR_SCROLL_UP + 4}, // down-right at the right: down
        {5, 5, 10, CURSOR_SCROLL_UP + 7},   // free: up-left
        {5, 5, 3, CURSOR_SCROLL_UP + 2},
        {5, 5, 40, CURSOR_CONTROL},
    };
    for (const auto& c : cases) {
        screen->scrollCellX = c.cellX;
        screen->scrollCellY = c.cellY;
        // The hit is written straight into the state without running the hit test, so only the
        // choice of cursor is tested.
        mouseState.hitKind = HIT_HOTSPOT;
        mouseState.event.hotspot = c.hotspot;
        EXPECT_EQ(chooseCursor(), c.cursor) << c.cellX << "," << c.cellY << " hotspot " << c.hotspot;
    }
}

TEST_F(MouseFixture, TheWaitingCommandPicksTheCursorForWhatIsUnderIt) {
    // These objects only supply an owner and a type; where they stand does not matter, as the hit
    // is passed in by hand.
    const uint16_t ownTank = object(0, T_TANK, 5, 5), ownFactory = object(0, T_FACTORY, 6, 6);
    const uint16_t foeMiner = object(1, T_MINER, 7, 7), foeTank = object(1, T_TANK, 8, 8);
    const tGhostHit neutralGhost{8, 256, 0, 0, 0, 0, 0}, foeGhost{1, 12, 0, 0, 0, 0, 0};
    const tGhostHit none{};
    // Kind and object are separate inputs, and some rows pair them freely, such as HIT_FRIEND with
    // a foe's miner, so a row is not always a scene from the map. Order 100 shows the kind
    // deciding: target on ground, action on a friend, attack on a foe. Order 49 shows the object
    // deciding: ground for the own tank, action for the own factory.
    struct {
        int32_t order, kind;
        uint16_t object;
        const tGhostHit& ghost;
        int32_t cursor;
    } cases[] = {
        {0xFFFF, HIT_FOE, foeTank, none, CURSOR_NORMAL},
        {17, HIT_WAYPOINT, 0, none, CURSOR_TARGET},
        {20, HIT_WAYPOINT, 0, none, CURSOR_ATTACK},
        {64, HIT_WAYPOINT, 0, none, CURSOR_NORMAL},
        {20, HIT_GROUND, 0, none, CURSOR_GROUND},
        {100, HIT_GROUND, 0, none, CURSOR_TARGET},
        {100, HIT_FRIEND, ownTank, none, CURSOR_ACTION},
        {100, HIT_FOE, foeTank, none, CURSOR_ATTACK},
        {55, HIT_GHOST, 0, neutralGhost, CURSOR_ACTION},
        {128, HIT_FRIEND, ownTank, none, CURSOR_ACTION},
        {128, HIT_FRIEND, foeMiner, none, CURSOR_TARGET},
        {20, HIT_FRIEND, ownTank, none, CURSOR_ACTION},
        {49, HIT_FRIEND, ownTank, none, CURSOR_GROUND},
        {49, HIT_FRIEND, ownFactory, none, CURSOR_ACTION},
        {49, HIT_FOE, foeTank, none, CURSOR_GROUND},
        {140, HIT_FRIEND, ownTank, none, CURSOR_TARGET},
        {24, HIT_FRIEND, ownFactory, none, CURSOR_TARGET},
        {24, HIT_FRIEND, ownTank, none, CURSOR_ACTION},
        {30, HIT_FRIEND, ownFactory, none, CURSOR_ACTION},
        {30, HIT_FOE, ownTank, none, CURSOR_TARGET},
        {52, HIT_FOE, foeTank, none, CURSOR_ATTACK},
        {53, HIT_FRIEND, foeMiner, none, CURSOR_ATTACK},
        {53, HIT_FOE, foeTank, none, CURSOR_TARGET},
        {59, HIT_FRIEND, ownTank, none, CURSOR_ACTION},
        {112, HIT_FOE, foeTank, none, CURSOR_ACTION},
        {47, HIT_GHOST, 0, neutralGhost, CURSOR_ACTION},
        {47, HIT_GHOST_FOE, 0, foeGhost, CURSOR_TARGET},
        {94, HIT_GHOST, 0, neutralGhost, CURSOR_TARGET},
        {94, HIT_GHOST_FOE, 0, foeGhost, CURSOR_ATTACK},
        {29, HIT_GHOST_FOE, 0, foeGhost, CURSOR_ACTION},
        {21, HIT_FOE, foeTank, none, CURSOR_GROUND},
        {7, HIT_FOE, foeTank, none, CURSOR_NORMAL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cursorForCommand(c.order, c.kind, c.object, c.ghost), c.cursor) << "order " << c.order << " kind " << c.kind;

    // The minimap stands for the map's kinds; some commands always take ground there.
    mouseState.hitKind = HIT_MINIMAP;
    mouseState.hitObject = foeTank;
    mouseState.minimapClass = MINI_FOE;
    view->orderMode = 100;
    EXPECT_EQ(chooseCursor(), CURSOR_ATTACK);
    view->orderMode = 20;
    EXPECT_EQ(chooseCursor(), CURSOR_GROUND);
    view->orderMode = 100;
    // The hit object is still the foe tank, yet the cursor is the one order 100 has for plain
    // ground: the minimap class decides.
    mouseState.minimapClass = MINI_NOTHING;
    EXPECT_EQ(chooseCursor(), CURSOR_TARGET);
}

TEST_F(MouseFixture, TheMinimapLooksClockwiseFromAboveAndStaysInsideTheBorder) {
    const uint16_t above = object(1, T_TANK, 5, 4), right = object(0, T_TANK, 6, 5);
    EXPECT_EQ(minimapHitTest(5, 5), MINI_FOE);
    EXPECT_EQ(mouseState.hitObject, above);
    // Column 5, row 4: the cell of the foe above. With it skipped, the search goes on clockwise to
    // the friend on the right.
    world.sight.sightGrid[(5 << 8) | 4] = kUnexplored;
    EXPECT_EQ(minimapHitTest(5, 5), MINI_FRIEND) << "an unexplored cell is skipped";
    EXPECT_EQ(mouseState.hitObject, right);
    // An object in the asked cell itself comes before all neighbours.
    const uint16_t centre = object(1, T_JET, 5, 5, true);
    EXPECT_EQ(minimapHitTest(5, 5), MINI_FOE);
    EXPECT_EQ(mouseState.hitObject, centre);

    world.clear();
    object(1, T_TANK, 0, 0);
    object(1, T_TANK, 63, 63);
    EXPECT_EQ(minimapHitTest(0, 0), MINI_NOTHING) << "border cells are never read";
    EXPECT_EQ(minimapHitTest(63, 63), MINI_NOTHING);
    EXPECT_EQ(mouseState.hitObject, 0);
    // The pictures of these objects are still at cell (5, 5), so the minimap goes by the grid's
    // cells and not by pixels. From (63, 63) this is the neighbour at (-1, -1), the nearest cell
    // inside the border.
    const uint16_t corner = object(1, T_TANK, 62, 62);
    EXPECT_EQ(minimapHitTest(63, 63), MINI_FOE);
    EXPECT_EQ(mouseState.hitObject, corner);
    const uint16_t first = object(1, T_TANK, 1, 1);
    EXPECT_EQ(minimapHitTest(0, 0), MINI_FOE);
    EXPECT_EQ(mouseState.hitObject, first);
}

TEST(RouteHandles, OnlyCommandsThatTakeAPlaceLetHandlesBeHit) {
    // The second list holds direct neighbours of accepted numbers, such as 16 and 18 around 17, or
    // 348 and 350 around 349, so a test for a range in place of the exact numbers would fail.
    // 0xFFFF, no waiting command, also allows handles.
    for (int32_t order : {17, 20, 21, 25, 27, 349, 0xFFFF}) EXPECT_EQ(routeHandlesHittable(order), 1) << order;
    for (int32_t order : {0, 16, 18, 24, 26, 348, 350, 0xFFFE}) EXPECT_EQ(routeHandlesHittable(order), 0) << order;
}

}  // namespace mouse_input_test

namespace mouse_input_test {

// The remembered buildings under the cursor: a building still standing is hit
// as itself while its memory is current; hidden, or gone, its remembered
// picture is hit with its owner, type and cell.
TEST_F(MouseFixture, ARememberedBuildingIsHitAsItselfOrAsItsMemory) {
    cGhostBuildings ghosts;
    // The global points at a local object, so it must be set back to null before the test returns.
    ghostBuildings = &ghosts;
    const uint16_t factory = object(1, T_FACTORY, 5, 5);
    ASSERT_TRUE(ghosts.add(factory));
    ghosts.refresh(false);
    objectPool[factory].flags |= kHiddenYes;  // in fog now; the memory was made in sight
    // The hit test skips hidden objects found in the grid, so this hit can only come through the
    // remembered entry, which was last refreshed while the building was in sight.
    hitAt();
    EXPECT_EQ(mouseState.hitKind, HIT_FOE) << "the remembered entry still names the building";
    EXPECT_EQ(mouseState.hitObject, factory);
    ghosts.refresh(false);  // the memory learns it is hidden
    hitAt();
    EXPECT_EQ(mouseState.hitKind, HIT_GHOST_FOE);
    EXPECT_EQ(mouseState.hitObject, 0);
    EXPECT_EQ(mouseState.hitGhost.owner, 1);
    EXPECT_EQ(mouseState.hitGhost.type, T_FACTORY);
    // Checks both coordinates at once: 5 * 100 + 5.
    EXPECT_EQ(mouseState.hitGhost.cellX * 100 + mouseState.hitGhost.cellY, 505);
    ghosts.remove(factory, false);  // destroyed out of sight: a ghost
    // The building is taken out of the grid too, so what is hit next can only be the memory.
    world.grid->setObjTer(5, 5, 0);
    hitAt();
    EXPECT_EQ(mouseState.hitKind, HIT_GHOST_FOE);
    EXPECT_EQ(mouseState.hitObject, 0);
    world.sight.sightGrid[(5 << 8) | 5] = kUnexplored;
    hitAt();
    EXPECT_EQ(mouseState.hitKind, HIT_GROUND) << "nothing is hit on a cell never explored";
    ghostBuildings = nullptr;
}

// Route handles: the first and last waypoint of the local player's routes of
// two or more points, inside the handle's mask (the whole cell in the route
// editor), only while routes are shown and the waiting command allows it.
TEST_F(MouseFixture, RouteHandlesAreHitInsideTheirMaskWhileRoutesShow) {
    // Route 3 gets waypoints 0 to 2, of which only the first, at (5, 5), and the last, at (6, 5),
    // have handles. Route 4 shares cell (5, 5), so a handle wrongly given to it could show up as a
    // hit on route 4.
    routeTable.clear();
    routeTable.addPoint(0, 3, 5, 5);
    routeTable.addPoint(0, 3, 9, 9);
    routeTable.addPoint(0, 3, 6, 5);
    routeTable.addPoint(0, 4, 5, 5);  // one point: no handle
    // Static because the hook's lambda captures nothing: it can read a static local, but not an
    // ordinary one.
    static bool shown = true;
    mouseInputHooks.showRoutes = [] { return shown; };
    const int cellX = 4 * 48, cellY = 4 * 24;  // viewport pixel of cell (5, 5)'s corner
    // No objects are placed, so a missed handle gives HIT_GROUND with route 255, meaning none.
    // Interface mode 14 is the route editor: its row hits at column 1 of row 23, outside the
    // normal mask, and does so with routes hidden. The last two rows differ only in the waiting
    // command, 17 against 24.
    const struct {
        const char* what;
        int x, y;  // viewport pixel
        bool show;
        int32_t orderMode, interfaceMode;
        int32_t kind;
        uint8_t route, waypoint;
    } cases[] = {
        {"the first point's middle", cellX + 24, cellY + 12, true, 0xFFFF, 13, HIT_WAYPOINT, 3, 0},
        {"the last point's", cellX + 48 + 24, cellY + 12, true, 0xFFFF, 13, HIT_WAYPOINT, 3, 2},
        {"row 1 starts at column 14", cellX + 14, cellY + 1, true, 0xFFFF, 13, HIT_WAYPOINT, 3, 0},
        {"column 13 of row 1 is outside", cellX + 13, cellY + 1, true, 0xFFFF, 13, HIT_GROUND, 255, 0},
        {"row 23 is outside", cellX + 24, cellY + 23, true, 0xFFFF, 13, HIT_GROUND, 255, 0},
        {"row 15 ends at column 45", cellX + 45, cellY + 15, true, 0xFFFF, 13, HIT_WAYPOINT, 3, 0},
        {"column 46 of row 15 is outside", cellX + 46, cellY + 15, true, 0xFFFF, 13, HIT_GROUND, 255, 0},
        {"the editor takes the whole cell", cellX + 1, cellY + 23, false, 0xFFFF, 14, HIT_WAYPOINT, 3, 0},
        {"routes hidden", cellX + 24, cellY + 12, false, 0xFFFF, 13, HIT_GROUND, 255, 0},
        {"a move waits", cellX + 24, cellY + 12, true, 17, 13, HIT_WAYPOINT, 3, 0},
        {"an attack on a unit waits", cellX + 24, cellY + 12, true, 24, 13, HIT_GROUND, 255, 0},
    };
    for (const auto& c : cases) {
        shown = c.show;
        view->orderMode = c.orderMode;
        view->interfaceMode = c.interfaceMode;
        hitAt(c.x, c.y);
        EXPECT_EQ(mouseState.hitKind, c.kind) << c.what;
        EXPECT_EQ(mouseState.hitRoute, c.route) << c.what;
        EXPECT_EQ(mouseState.hitWaypoint, c.waypoint) << c.what;
    }
    // TearDown touches neither the hook nor the route table, so both are put back here, or later
    // tests would still see routes shown.
    mouseInputHooks.showRoutes = nullptr;
    routeTable.clear();
}

}  // namespace mouse_input_test
