// The order-feedback markers: which orders get one, equal markers, the full
// table, the blink's timing, and markers ending with their targets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "battle/screen/draw_lists.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/order_effects.h"
#include "battle/input/selection.h"
#include "battle/screen/area_preview.h"
#include "battle_world.h"
#include "global_heap.h"
#include "interface_fixture.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/movement/route_table.h"

namespace {

constexpr uint16_t T_MARK_TANK = 3, T_MARK_DEPOT = 14;
int32_t markerNow = 1000;

// The markers reach the dirty cells, mouse state, types and routes through globals. SetUp points
// these at the fixture's own members or clears them, and TearDown lets go of the members before
// they are destroyed.
struct MarkerFixture : ::testing::Test {
    BattleWorld world;
    InterfaceView screen;
    std::unique_ptr<tTypeInfo[]> types = std::make_unique<tTypeInfo[]>(kTypeCount);
    tTypeInfo* savedTypes = typeInfoTable;
    cOrderEffects effects;

    void SetUp() override {
        ensureHeap();
        std::memset(types.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        types[T_MARK_TANK].ground = 1;
        types[T_MARK_TANK].picWidth = 40, types[T_MARK_TANK].picHeight = 20;
        types[T_MARK_DEPOT].kind = TYPEKIND_BUILDING;
        types[T_MARK_DEPOT].picWidth = 90, types[T_MARK_DEPOT].picHeight = 50;
        for (int k : {3, 4})
            for (int i : {4, 5}) types[T_MARK_DEPOT].footprint[k][i] = 1;  // cells (0, 0) .. (1, 1)
        typeInfoTable = types.get();
        ASSERT_EQ(world.table.allocate(3), 1);
        world.table.setLocal(0, 0);
        dirtyCells = &screen.video->cells;
        orderEffects = &effects;
        markerNow = 1000;
        // Time moves only when a test raises markerNow: the lambda captures nothing and reads the
        // variable at each call, which is why it is set back to 1000 for each test.
        effects.clock = [] { return markerNow; };
        mouseState = tMouseState{};
        routeTable.clear();
    }
    void TearDown() override {
        orderEffects = nullptr;
        dirtyCells = nullptr;
        typeInfoTable = savedTypes;
        routeTable.clear();
    }

    uint16_t unit(int x, int y, int player = 1) {
        const uint16_t id = world.lists.allocUnit();
        tObject& o = objectPool[id];
        o.player = uint8_t(player);
        o.tipo = T_MARK_TANK;
        o.variant = kNoHero;
        o.group = kNoUnitGroup;
        o.xCel = o.xNext = uint8_t(x);
        o.yCel = o.yNext = uint8_t(y);
        o.xPix = int16_t(x * 48), o.yPix = int16_t(y * 24);
        return id;
    }
    // A ground order at the cursor's viewport pixel.
    int groundAt(int px, int py) {
        mouseState.input.x = px, mouseState.input.y = py;
        return effects.add(ORDEM_MOVE, MARKER_GROUND, 0, 0, 0, nullptr);
    }
    // One call makes one update however many ticks it skips, so tick(59) is a single jump and not
    // 59 steps.
    void tick(int32_t ticks = 1) {
        markerNow += ticks;
        effects.update(markerNow);
    }
    cDirtyCells& cells() { return screen.video->cells; }
    std::vector<uint8_t> marked() const {
        return std::vector<uint8_t>(std::begin(screen.video->cells.redrawGrid), std::end(screen.video->cells.redrawGrid));
    }
};

TEST_F(MarkerFixture, AnEqualMarkerAnswersItsSlotEvenAtTheFirstAndOnlyAFullTableAnswersZero) {
    EXPECT_EQ(groundAt(100, 60), 1) << "the first marker is told apart from a full table";
    EXPECT_EQ(groundAt(100, 60), 1) << "clicking the same point again adds nothing";
    EXPECT_EQ(effects.count(), 1);
    // The answer is the slot plus one, which leaves 0 for no marker. The 3-pixel spacing keeps
    // each point different from the ones before, so the 31 further markers fill slots 1 to 31 and
    // are answered with 2 to 32.
    for (int i = 1; i < kOrderMarkerCapacity; ++i) EXPECT_EQ(groundAt(100 + 3 * i, 60), i + 1);
    EXPECT_EQ(effects.count(), kOrderMarkerCapacity);
    EXPECT_EQ(groundAt(10, 10), 0) << "with 32 held a further order shows none";
    EXPECT_EQ(effects.count(), kOrderMarkerCapacity);
    const tOrderMarker& first = effects.marker(0);
    EXPECT_EQ(first.x, 48 + 100 - 24) << "the cursor's map pixel less half a cell";
    EXPECT_EQ(first.y, 24 + 60 - 12);
    EXPECT_EQ(first.level, 0);
}

TEST_F(MarkerFixture, AnObjectAlreadyMarkedAtTheFirstSlotAnswersThatSlot) {
    const uint16_t a = unit(5, 5), b = unit(6, 6);
    EXPECT_EQ(effects.add(ORDEM_ATTACK, MARKER_OBJECT, 0, 0, a, nullptr), 1);
    EXPECT_EQ(effects.add(ORDEM_ATTACK, MARKER_OBJECT, 0, 0, b, nullptr), 2);
    EXPECT_EQ(effects.add(ORDEM_ATTACK, MARKER_OBJECT, 0, 0, a, nullptr), 1) << "not a full table";
    EXPECT_EQ(effects.add(ORDEM_ATTACK, MARKER_OBJECT, 0, 0, b, nullptr), 2);
    EXPECT_EQ(effects.count(), 2);
}

TEST_F(MarkerFixture, WhichOrdersGetAMarkerAndTheKindIsSpentEitherWay) {
    const uint16_t tank = unit(5, 5, 0), foe = unit(8, 8);
    uint16_t self = tank;
    setSelection(&self, 1, false);
    ASSERT_EQ(interf->selectionKind, SELKIND_SINGLE);
    // The view starts at map cell (1, 1), so this puts the cursor inside cell (5, 5), on the
    // selected unit. It stays there for all the rows, yet the last one, aimed at cell (6, 5), gets
    // its marker: the cell arguments decide whether an order points at the unit's own cell.
    mouseState.input.x = 5 * 48 - 48 + 10, mouseState.input.y = 5 * 24 - 24 + 5;
    const struct {
        const char* what;
        int32_t order, kind, x, y;
        uint16_t object;
        int added;
    } cases[] = {
        {"no order: a pick that gave none", 0, MARKER_GROUND, 9, 9, 0, 0},
        {"a placement shows its site instead", ORDEM_BUILD, MARKER_GROUND, 9, 9, 0, 0},
        {"a queued placement too", ORDEM_BUILD | ORDER_QUEUE_BEHIND, MARKER_OBJECT, 9, 9, foe, 0},
        {"the single selected object itself", ORDEM_ATTACK, MARKER_OBJECT, 5, 5, tank, 0},
        {"the single selected object's own cell", ORDEM_MOVE, MARKER_GROUND, 5, 5, 0, 0},
        {"no kind", ORDEM_MOVE, MARKER_NONE, 9, 9, 0, 0},
        {"an attack on another object", ORDEM_ATTACK, MARKER_OBJECT, 8, 8, foe, 1},
        {"a move to another cell", ORDEM_MOVE, MARKER_GROUND, 6, 5, 0, 2},
    };
    // The rows share one marker table and depend on their order: the last expects 2 because the
    // attack marker of the row before still holds the first slot.
    for (const auto& c : cases) {
        interf->pendingMarkerKind = c.kind;
        EXPECT_EQ(effects.add(c.order, c.kind, c.x, c.y, c.object, nullptr), c.added) << c.what;
        EXPECT_EQ(interf->pendingMarkerKind, MARKER_NONE) << c.what << ": the kind never outlives its frame";
    }
    clearSelection();
    EXPECT_EQ(effects.add(ORDEM_ATTACK, MARKER_OBJECT, 1, 1, 0, nullptr), 0) << "an object marker needs an object";
}

TEST_F(MarkerFixture, AMinimapOrderMarksTheCellsCornerNotTheCursor) {
    // Taken from this cursor, a ground marker would stand at (324, 212). The minimap click kind
    // makes add use the corner of cell (20, 30) instead, map pixel (960, 720), without taking off
    // half a cell.
    mouseState.input.x = 300, mouseState.input.y = 200;
    mouseState.clickKind = CLICK_MINIMAP;
    ASSERT_EQ(effects.add(ORDEM_MOVE, MARKER_GROUND, 20, 30, 0, nullptr), 1);
    EXPECT_EQ(effects.marker(0).x, 20 * 48);
    EXPECT_EQ(effects.marker(0).y, 30 * 24);
}

TEST_F(MarkerFixture, ABlinkRunsThreeCyclesOfEightStepsDownAndUpThenEnds) {
    const uint16_t foe = unit(8, 8);
    ASSERT_EQ(effects.addObject(foe), 1);
    std::vector<int> levels;
    int endedAt = 0;
    // A step lasts 60 / 18, about 3.3 ticks, so sixteen steps fill a 53-tick cycle and three
    // cycles end at tick 159. The limit of 170 leaves room for the removal one update later and
    // still stops the loop if the marker stays.
    for (int t = 1; t <= 170 && effects.count() > 0; ++t) {
        tick();
        if (effects.count() && !endedAt && effects.marker(0).ended) endedAt = t;
        // levels[n] holds the level after tick n + 1, for the first cycle only.
        if (effects.count() && t <= 53) levels.push_back(effects.marker(0).level);
    }
    // One step every 60/18 ticks: 8 down to full, 8 back up, in 53 ticks.
    EXPECT_EQ(levels[2], 7) << "the first step at tick 3";
    EXPECT_EQ(levels[24], 1);
    EXPECT_EQ(levels[25], 0) << "full shade after eight steps (tick 26)";
    EXPECT_EQ(levels[26], 0);
    EXPECT_EQ(levels[28], 0);
    EXPECT_EQ(levels[29], 1) << "then back up, one step every 60/18 ticks (tick 30)";
    EXPECT_EQ(levels[52], 8) << "back to faint at tick 53, the cycle's end";
    EXPECT_EQ(endedAt, 3 * 53);
    EXPECT_EQ(effects.count(), 0) << "removed at the update after it ended";
}

TEST_F(MarkerFixture, AGroundAnimationWithoutAFrameCountEndsAfterOnePhase) {
    ASSERT_EQ(groundAt(100, 60), 1);
    // A single update one tick short of the 60-tick phase leaves the marker running; the next tick
    // completes it.
    tick(59);
    EXPECT_FALSE(effects.marker(0).ended);
    tick(1);
    EXPECT_TRUE(effects.marker(0).ended) << "a frame count of 0 or none plays a single frame";
}

TEST_F(MarkerFixture, AMarkerOnADyingObjectEndsAndItsCellsAreComposedOnceMore) {
    const uint16_t foe = unit(5, 5);
    ASSERT_EQ(effects.add(ORDEM_ATTACK, MARKER_OBJECT, 5, 5, foe, nullptr), 1);
    tick();
    EXPECT_TRUE(effects.hasObject(foe));
    objectPool[foe].state = ST_DYING;
    tick();
    EXPECT_FALSE(effects.hasObject(foe)) << "the target check ends it";
    EXPECT_EQ(effects.count(), 1);
    // Ending and removal take two updates. The marks are wiped between them, so the one found
    // afterwards must come from the update that removed the marker.
    cells().clearRedraw();
    tick();
    EXPECT_EQ(effects.count(), 0);
    EXPECT_TRUE(cells().redraw(4, 4)) << "the object's cell (map 5, 5 under a view at 1, 1)";
}

TEST_F(MarkerFixture, AWaypointMarkerEndsWhenItsPointIsNoLongerThatEndOfTheRoute) {
    enum Change { NONE, MOVE_LAST, APPEND, CLEAR };
    const struct {
        const char* what;
        int waypoint;
        Change change;
        bool runs;
    } cases[] = {
        {"untouched", 2, NONE, true},
        {"its last point moved", 2, MOVE_LAST, false},
        {"a point appended: no longer the last", 2, APPEND, false},
        {"the route cleared", 2, CLEAR, false},
        {"the first point while one is appended", 0, APPEND, true},
    };
    for (const auto& c : cases) {
        routeTable.clear();
        effects.reset();
        for (int x : {10, 11, 12}) routeTable.addPoint(0, 2, x, 10);
        // A waypoint marker takes its cell from the route point the mouse state names, not from
        // the zeros passed to add: point 2 of the route is (12, 10), hence cellX 12.
        mouseState.hitRoute = 2, mouseState.hitWaypoint = uint8_t(c.waypoint);
        ASSERT_EQ(effects.add(ORDEM_MOVE, MARKER_WAYPOINT, 0, 0, 0, nullptr), 1) << c.what;
        EXPECT_EQ(effects.marker(0).cellX, 10 + c.waypoint) << c.what;
        tick();
        // Removing and adding keeps the route three points long, so the marker has to notice the
        // changed position, (12, 10) to (13, 11), and not just a changed length. Appending does
        // the reverse: point 2 keeps its place but is no longer last, while point 0 is still the
        // first.
        if (c.change == MOVE_LAST) routeTable.removeLast(0, 2), routeTable.addPoint(0, 2, 13, 11);
        if (c.change == APPEND) routeTable.addPoint(0, 2, 14, 10);
        if (c.change == CLEAR) routeTable.clearRoute(0, 2);
        tick();
        EXPECT_EQ(effects.hasRoutePointAt(2, c.waypoint), c.runs) << c.what;
    }
}

TEST_F(MarkerFixture, ARememberedBuildingsMarkerMarksItsFootprintAndDrawingMarksTheSameCells) {
    const tGhostHit ghost{1, T_MARK_DEPOT, 6, 6, 6 * 48, 6 * 24, 0};
    ASSERT_EQ(effects.add(ORDEM_ATTACK, MARKER_GHOST, 6, 6, 0, &ghost), 1);
    // Copying the live grid carries over its scroll and view settings, so both grids turn a map
    // cell into the same view cell and can be compared cell by cell.
    cDirtyCells expected = cells();
    expected.clearRedraw();
    markObjectTiles(expected, tAreaPreview{0, T_MARK_DEPOT, 6, 6, true});
    cells().clearRedraw();
    // Drawing needs a marked cell under the sprite; it marks the footprint again.
    cells().redrawGrid[5 * kScreenRows + 5] = 1;
    cDrawLists lists;
    effects.drawGhostMarker(6, 6, LAYER_GROUND_OVERLAYS, lists, 48, 24);
    ASSERT_EQ(lists.count(LAYER_GROUND_OVERLAYS), 1);
    // The mark set by hand to let the sprite be drawn is added here too, so any difference comes
    // from the footprint marks. The grid is stored column by column, which makes this index view
    // cell (5, 5), map cell (6, 6).
    expected.redrawGrid[5 * kScreenRows + 5] = 1;
    EXPECT_EQ(marked(), std::vector<uint8_t>(std::begin(expected.redrawGrid), std::end(expected.redrawGrid)));
    cells().clearRedraw();
    tick();  // no remembered buildings: the building is gone, but its cells are marked first
    expected.clearRedraw();
    markObjectTiles(expected, tAreaPreview{0, T_MARK_DEPOT, 6, 6, true});
    EXPECT_EQ(marked(), std::vector<uint8_t>(std::begin(expected.redrawGrid), std::end(expected.redrawGrid)));
    EXPECT_TRUE(effects.marker(0).ended);
}

TEST_F(MarkerFixture, AMarkedObjectDrawsItsRingAtTheMarkersShadeInsteadOfTheNormalOne) {
    const uint16_t foe = unit(5, 5);
    objectPool[foe].group = 3;
    cDrawLists lists;
    // Without a marker the call answers false and adds nothing, which the later count of 1 relies
    // on.
    EXPECT_FALSE(effects.drawObjectOverlay(foe, LAYER_GROUND_OVERLAYS, lists, 48, 24));
    ASSERT_EQ(effects.addObject(foe), 1);
    // The ordinary ring serves as the yardstick: the marked one shifts its sprite by the group and
    // its palette by the level, and its x is less by the view origin of 48.
    tDrawItem plain;
    ASSERT_TRUE(overlayDrawItem(objectPool[foe], plain));
    EXPECT_TRUE(effects.drawObjectOverlay(foe, LAYER_GROUND_OVERLAYS, lists, 48, 24));
    ASSERT_EQ(lists.count(LAYER_GROUND_OVERLAYS), 1);
    const tDrawItem& item = lists.item(LAYER_GROUND_OVERLAYS, 0);
    EXPECT_EQ(item.sprite, plain.sprite + 3 + 2) << "its group's ring";
    EXPECT_EQ(item.palette, plain.palette + kMarkerFaintLevel);
    EXPECT_EQ(item.level, kMarkerFaintLevel);
    EXPECT_EQ(item.x, plain.x - 48);
}

}  // namespace
