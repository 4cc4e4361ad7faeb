// Route following, the harass cycle, and flag and box pickup.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "behaviour_fixture.h"
#include "world/combat/effects.h"
#include "world/life/map_presence.h"
#include "world/orders/route_following.h"
#include "world/movement/route_table.h"

namespace {

// Packs a path byte: the route in bits 0 to 3, its version in bits 4 to 6 and the backward flag in
// bit 7. Route 3 in version 1 gives 0x13, and route 2 in version 0 walked backward gives 0x82. The
// route must stay below 16 and the version below 8, or they run into the neighbouring bits.
uint8_t pathOf(int route, int version, bool backward = false) {
    return uint8_t(route | (version << 4) | (backward ? 0x80 : 0));
}

// Adds an empty route table, two carrier types (1 and 31) and the box and flag types (54 and 62)
// to the behaviour fixture. The tests write an object's order, waypoint and state directly and
// then call a single step of the route, harass or pickup code.
class Routes : public BehaviourFixture {
protected:
    void SetUp() override {
        BehaviourFixture::SetUp();
        // The route table is global and outlives a test, so it is emptied on both sides. The tests
        // count on a freshly drawn route having version 0.
        routeTable.clear();
        for (uint16_t t : {1, 31}) {
            types_[t].kind = TYPEKIND_UNIT;
            types_[t].ground = 1;
        }
        for (uint16_t t : {54, 62}) {
            types_[t].kind = TYPEKIND_OTHER;
            types_[t].ground = 1;
        }
    }
    void TearDown() override {
        routeTable.clear();
        BehaviourFixture::TearDown();
    }
    // Route `route` of player 0 along row 10 at x = 10, 12, 14, ...
    void drawRoute(int route, int points, int kind) {
        // Waypoint k lies at x = 10 + 2k, so the tests can work out an expected x from an index:
        // waypoint 3 is at 16.
        for (int k = 0; k < points; ++k) routeTable.addPoint(0, route, 10 + 2 * k, 10);
        routeTable.setKind(0, route, kind);
    }
    // The type of the carried marker a transport holds, 0 for none.
    int markerOf(uint16_t carrier) const {
        // The carrier stores the id of its marker object, and the marker's type tells what is
        // carried: 62 + 124 = 186 for a flag, 54 + 124 = 178 for a box.
        const uint16_t fx = objectPool[carrier].get<uint16_t>(OFS_FLAG_CARRIED);
        return fx == 0 ? 0 : int(objectPool[fx].tipo);
    }
    // Copies the unit's waiting orders, front first, so they can be compared by index after the
    // queue has changed.
    std::vector<tOrder> queued(uint16_t id) const {
        std::vector<tOrder> out;
        queue_->forEach(id, [&](const tOrder& q, bool) { out.push_back(q); });
        return out;
    }
};

// A path byte keeps the version of the route it was taken from, and an edit raises the version of
// the table's route. An older byte then no longer matches, even if the points are the same as
// before.
TEST_F(Routes, AnEditedRouteLosesHomeRoutesRallyRoutesAndRouteStarts) {
    drawRoute(3, 4, 0);
    const uint16_t u = place(2, 0, 30, 30);
    const uint16_t b = place(13, 0, 40, 40);
    types_[13].exitX = 30;  // the exit cell lies past the map edge: clamped
    types_[13].exitY = 1;
    objectPool[u].homeRoute = pathOf(3, 0);
    objectPool[b].set<uint8_t>(OFS_RALLY_ROUTE, pathOf(3, 0));
    // With the versions still equal the check must leave the routes alone; the real test comes
    // after the edit.
    checkRoutes(u);
    checkRoutes(b);
    EXPECT_EQ(int(objectPool[u].homeRoute), pathOf(3, 0));
    routeTable.clearRoute(0, 3);
    drawRoute(3, 4, 0);  // same points, version 1
    tOrder order{ORDEM_PATROL, 0, 0, 0, pathOf(3, 0)};
    // The order still names version 0 while the table holds version 1, so the patrol must not
    // start.
    EXPECT_FALSE(startRoute(u, order));
    EXPECT_TRUE(routeChanged(u, pathOf(3, 0)));
    EXPECT_FALSE(routeChanged(u, pathOf(3, 1)));
    checkRoutes(u);
    checkRoutes(b);
    // The two fields have different values for a lost route: 254 for the home route, 255 for the
    // rally route.
    EXPECT_EQ(int(objectPool[u].homeRoute), 254);
    EXPECT_EQ(int(objectPool[b].get<uint8_t>(OFS_RALLY_ROUTE)), 255);
    // Without its route the building rallies at its exit cell. In x that is 40 + 30 = 70, clamped
    // to kMapSide - 2, and in y it is 40 + 1 = 41.
    EXPECT_EQ(int(objectPool[b].get<uint8_t>(OFS_RALLY_X)), kMapSide - 2);
    EXPECT_EQ(int(objectPool[b].get<uint8_t>(OFS_RALLY_Y)), 41);
}

TEST_F(Routes, RouteNumbersTwelveToFifteenAndIndicesPastTheEndAreGoneRoutes) {
    drawRoute(0, 3, 0);
    const uint16_t u = place(2, 0, 30, 30);
    // Four bits can name routes up to 15, but those from 12 on must be reported as changed and
    // never looked up as real routes.
    for (int route : {12, 13, 15}) EXPECT_TRUE(routeChanged(u, pathOf(route, 0))) << route;
    objectPool[u].order = {ORDEM_PATROL, 10, 10, 0, pathOf(0, 0)};
    // Route 0 has three points, so the valid indices are 0 to 2 and 3 is the first one past the
    // end. The unit then loses its path instead of reading a waypoint that is not there.
    objectPool[u].set<uint8_t>(OFS_WAYPOINT, 3);
    EXPECT_FALSE(nextRouteWaypoint(u, 2, 2, 2));
    EXPECT_EQ(int(objectPool[u].order.path), PATH_NONE);
}

TEST_F(Routes, WaypointsFollowTheModeOfTheRouteKind) {
    struct Case { int points, mode, index; bool backward; int nextIndex; bool nextBackward; bool ends; };
    // There and back turns round at either end, so index 4 of five goes to 3 backward. A loop
    // wraps, so 0 backward goes to 4. One way ends at the last point in the direction of travel. A
    // route of one point only flips its direction.
    const Case cases[] = {
        {5, ROUTE_THERE_AND_BACK, 4, false, 3, true, false},
        {5, ROUTE_THERE_AND_BACK, 0, true, 1, false, false},
        {5, ROUTE_THERE_AND_BACK, 2, false, 3, false, false},
        {1, ROUTE_THERE_AND_BACK, 0, false, 0, true, false},
        {5, ROUTE_LOOP, 4, false, 0, false, false},
        {5, ROUTE_LOOP, 0, true, 4, true, false},
        {5, ROUTE_ONE_WAY, 4, false, 0, false, true},
        {5, ROUTE_ONE_WAY, 0, true, 0, false, true},
    };
    for (const Case& c : cases) {
        routeTable.clear();
        drawRoute(1, c.points, 0);
        const uint16_t u = place(2, 0, 30, 30);
        objectPool[u].order = {ORDEM_PATROL, uint8_t(10 + 2 * c.index), 10, 0, pathOf(1, 0, c.backward)};
        objectPool[u].set<uint8_t>(OFS_WAYPOINT, uint8_t(c.index));
        // The three arguments give the mode for the route kinds. Passing the same mode three times
        // makes the result independent of the kind drawn.
        const bool moved = nextRouteWaypoint(u, c.mode, c.mode, c.mode);
        const tObject& o = objectPool[u];
        if (c.ends) {
            EXPECT_FALSE(moved);
            EXPECT_EQ(int(o.order.path), PATH_NONE) << c.points << " " << c.mode << " " << c.index;
            continue;
        }
        // The return value says whether the index changed. For the route of one point it is false
        // although the route goes on, so false alone does not mean that the route has ended; a
        // path of PATH_NONE does.
        EXPECT_EQ(moved, c.nextIndex != c.index) << c.points << " " << c.mode << " " << c.index;
        EXPECT_EQ(int(o.get<uint8_t>(OFS_WAYPOINT)), c.nextIndex) << c.points << " " << c.mode << " " << c.index;
        EXPECT_EQ(int(o.order.path), int(pathOf(1, 0, c.nextBackward))) << c.points << " " << c.mode;
        EXPECT_EQ(int(o.order.x), 10 + 2 * c.nextIndex);
    }
}

TEST_F(Routes, APatrolGoesOnToItsFarEndOrAlongTheRestOfItsRoute) {
    const uint16_t u = place(2, 0, 30, 30);
    objectPool[u].order = {ORDEM_PATROL, 30, 30, 0, PATH_NONE};
    objectPool[u].set<uint8_t>(OFS_FAR_X, 40);
    objectPool[u].set<uint8_t>(OFS_FAR_Y, 41);
    // Without a route the patrol has just two ends, and the follow-up is a patrol to the far one,
    // kept in OFS_FAR_X and OFS_FAR_Y.
    queueRouteFollowUp(u);
    auto q = queued(u);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(int(q[0].order), ORDEM_PATROL | 0x80);
    EXPECT_EQ(std::pair(int(q[0].x), int(q[0].y)), std::pair(40, 41));

    // Drops the follow-up of the first half, which would otherwise be counted among the three
    // orders expected below.
    queue_->clearOrders(u);
    drawRoute(2, 4, 1);  // kind 1 walks mode 1 here
    objectPool[u].order = {ORDEM_PATROL, 12, 10, 0, pathOf(2, 0)};
    objectPool[u].set<uint8_t>(OFS_WAYPOINT, 1);
    queueRouteFollowUp(u);
    q = queued(u);
    // The current waypoint, waypoint 2, then the turnaround.
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(int(q[0].order), ORDEM_ATTACK | 0x80);
    EXPECT_EQ(int(q[0].x), 12);
    EXPECT_EQ(int(q[1].order), ORDEM_ATTACK | 0x80);
    EXPECT_EQ(int(q[1].x), 14);
    EXPECT_EQ(int(q[2].order), ORDEM_PATROL | 0x80);
    // The last waypoint, at x = 16, gets no attack order of its own. The closing patrol carries
    // the route with its direction flipped.
    EXPECT_EQ(int(q[2].path), int(pathOf(2, 0, true)));
}

// Walks one full cycle: attack at (30, 30), retreat to (40, 41), wait there, then attack again.
// harassPhaseStart enters a phase on arrival, and harassTurnStep decides whether to leave it.
TEST_F(Routes, TheHarassCycleAttacksUntilItFiresThenWaitsAndTurnsBack) {
    const uint16_t u = place(2, 0, 30, 30);
    tObject& o = objectPool[u];
    o.order = {ORDEM_HARASS, 30, 30, 0, PATH_NONE};
    o.set<uint8_t>(OFS_FAR_X, 40);
    o.set<uint8_t>(OFS_FAR_Y, 41);
    o.state = ST_HARASS_ATTACK;
    harassPhaseStart(u);
    EXPECT_EQ(int(o.state), ST_HARASS_ATTACKING);
    EXPECT_EQ(int(o.stateTimer), 10);
    harassTurnStep(u);
    EXPECT_EQ(int(o.state), ST_HARASS_ATTACKING);
    // Set by hand in place of a real shot. Until then the step above must leave the unit
    // attacking.
    o.statusFlags |= STATUSF_FIRED;
    harassTurnStep(u);
    EXPECT_EQ(int(o.state), ST_HARASS_RETREAT);
    // The retreat puts the far point into the order, and the end of the wait puts the first cell
    // back, so the unit swings between the two.
    EXPECT_EQ(std::pair(int(o.order.x), int(o.order.y)), std::pair(40, 41));
    harassPhaseStart(u);
    EXPECT_EQ(int(o.state), ST_HARASS_WAIT);
    EXPECT_NE(o.flags & OBJF_GUARD, 0u);
    // The reference at 109 names an id freed and used again by an object that
    // holds no reference: giving it back must not wrap its count.
    const uint16_t reused = place(2, 1, 50, 50);
    // Written without counting a reference, so refCont of the new object is still 0. Taking one
    // off would wrap the count to a huge value.
    o.moveTarget = reused;
    // Fifty steps are enough to end the wait. The new round must also start with the fired flag
    // cleared, or the unit would retreat before it had shot.
    for (int k = 0; k < 50; ++k) harassTurnStep(u);
    EXPECT_EQ(int(o.state), ST_HARASS_ATTACK);
    EXPECT_EQ(int(o.moveTarget), 0);
    EXPECT_EQ(int(objectPool[reused].refCont), 0);
    EXPECT_EQ(o.statusFlags & STATUSF_FIRED, 0);
    EXPECT_EQ(std::pair(int(o.order.x), int(o.order.y)), std::pair(30, 30));
}

// A stealthed harasser leaves stealth at each phase with the stealth-off sound
// at its own cell, whether or not a target is in reach.
TEST_F(Routes, AStealthedHarasserUncloaksWithItsSoundAtItsOwnCell) {
    // Static so that the hook's lambda can reach it without a capture. It keeps its contents
    // between runs, hence the clear.
    static std::vector<std::vector<int>> sounds;
    sounds.clear();
    creationHooks.playSoundAt = [](int32_t sound, int x, int y, uint16_t) { sounds.push_back({sound, x, y}); };
    types_[10].kind = TYPEKIND_UNIT;
    types_[10].ground = 0;
    const uint16_t u = place(10, 0, 30, 30);
    tObject& o = objectPool[u];
    o.order = {ORDEM_HARASS, 30, 30, 0, PATH_NONE};
    o.state = ST_HARASS_ATTACK;
    o.set<uint8_t>(OFS_ABILITY_ON, 1);
    harassPhaseStart(u);
    EXPECT_EQ(o.get<uint8_t>(OFS_ABILITY_ON), 0);
    // Comparing the whole list also proves that the sound plays exactly once.
    EXPECT_EQ(sounds, (std::vector<std::vector<int>>{{285, 30, 30}}));
}

// The neighbours are tried north, east, south. The northern transport belongs to the flag's owner
// and is passed over, so the eastern one wins although an enemy also stands to the south.
TEST_F(Routes, AFlagGoesToTheFirstEnemyTransportNorthFirst) {
    stance(0, 1, STATUS_ENEMY);
    stance(0, 2, STATUS_ENEMY);
    const uint16_t flag = place(62, 0, 20, 20);
    place(1, 0, 20, 19);                          // own transport, north: ignored
    const uint16_t east = place(31, 2, 21, 20);   // enemy, east
    const uint16_t south = place(1, 1, 20, 21);   // enemy, south
    (void)south;
    flagPickup(flag);
    EXPECT_NE(objectPool[flag].flags & OBJF_OFF_MAP, 0u);
    EXPECT_EQ(markerOf(east), 186);
    EXPECT_EQ(int(objectPool[east].get<uint16_t>(OFS_CARRIED_OBJECT)), flag);
}

TEST_F(Routes, ACarrierReleasesItsFlagOntoTheMapByOrder) {
    const tEffectHooks saved = effectHooks;
    // Releasing a flag goes through this hook. It is pointed at the real putOnMap so that the
    // flag's off-map bit is really cleared, which is checked below.
    effectHooks.putOnMap = [](uint16_t id, int x, int y) { putOnMap(id, x, y, false); };
    stance(0, 1, STATUS_ENEMY);
    const uint16_t flag = place(62, 0, 20, 20);
    const uint16_t carrier = place(1, 1, 21, 20);
    flagPickup(flag);
    ASSERT_EQ(markerOf(carrier), 186);
    tOrder release{ORDEM_RELEASE_FLAG, 0, 0, 0, PATH_NONE};
    // The order is only valid while something is carried, so it passes here and fails once the
    // flag is gone.
    ASSERT_EQ(isOrderValid(carrier, release), 1);
    give(carrier, release);
    EXPECT_EQ(markerOf(carrier), 0);
    EXPECT_EQ(int(objectPool[carrier].get<uint16_t>(OFS_CARRIED_OBJECT)), 0);
    EXPECT_EQ(objectPool[flag].flags & OBJF_OFF_MAP, 0u) << "the flag is back on the map";
    tOrder again{ORDEM_RELEASE_FLAG, 0, 0, 0, PATH_NONE};
    EXPECT_EQ(isOrderValid(carrier, again), 0) << "nothing left to release";
    effectHooks = saved;
}

// The hologram stands north, where the search begins, and the busy transport east. Both must be
// skipped and not end the search, and the box stays until a free transport stands to the south.
TEST_F(Routes, AnyTransportPicksUpABoxButHologramsAndBusyOnesDoNot) {
    const uint16_t box = place(54, kNeutralPlayer, 20, 20);
    const uint16_t holo = place(1, 0, 20, 19);
    objectPool[holo].flags |= OBJF_HOLOGRAM;
    const uint16_t busy = place(1, 0, 21, 20);
    objectPool[busy].set<uint8_t>(OFS_PICKUP_DELAY, 3);
    boxPickup(box);
    EXPECT_EQ(objectPool[box].flags & OBJF_OFF_MAP, 0u);
    const uint16_t own = place(1, 0, 20, 21);
    boxPickup(box);
    EXPECT_NE(objectPool[box].flags & OBJF_OFF_MAP, 0u);
    EXPECT_EQ(markerOf(own), 54 + 124);
    EXPECT_EQ(markerOf(holo), 0);
    EXPECT_EQ(markerOf(busy), 0);
}

// With every id in use the marker cannot be made: the box stays where it lay,
// and the next pickup after an id came free takes it.
TEST_F(Routes, ABoxStaysOnTheMapWhenItsMarkerCannotBeMade) {
    // Gives the box a cell in the grid, without which the objTer check below could not tell
    // whether it was still there.
    types_[54].footprint[3][4] = 1;  // one cell, as the boxes of the data have
    const uint16_t box = place(54, kNeutralPlayer, 20, 20);
    // Only the bits that a pickup could change are compared.
    const uint32_t flagsBefore = objectPool[box].flags & (OBJF_OFF_MAP | OBJF_COMMANDABLE | OBJF_READY);
    const uint16_t carrier = place(1, 0, 20, 19);
    std::vector<uint16_t> filler;
    // allocUnit returns 0 when no id is left, so this loop uses up the whole pool and keeps the
    // ids to give them back later.
    for (uint16_t id = objectLists->allocUnit(); id != 0; id = objectLists->allocUnit()) filler.push_back(id);
    boxPickup(box);
    // A failed pickup must leave no trace: flags, cell, grid entry and reference count stay as
    // they were, and the carrier holds nothing.
    EXPECT_EQ(objectPool[box].flags & (OBJF_OFF_MAP | OBJF_COMMANDABLE | OBJF_READY), flagsBefore);
    EXPECT_EQ(std::pair(int(objectPool[box].xCel), int(objectPool[box].yCel)), std::pair(20, 20));
    EXPECT_EQ(cellGrid->objTer(20, 20), box);
    EXPECT_EQ(markerOf(carrier), 0);
    EXPECT_EQ(int(objectPool[box].refCont), 0);
    // Two ids: the box leaves its sight marker behind when it leaves the map.
    objectLists->freeUnit(filler.back());
    filler.pop_back();
    objectLists->freeUnit(filler.back());
    filler.pop_back();
    boxPickup(box);
    EXPECT_NE(objectPool[box].flags & OBJF_OFF_MAP, 0u);
    EXPECT_EQ(markerOf(carrier), 54 + 124);
    for (uint16_t id : filler) objectLists->freeUnit(id);
}

// Starts at waypoint 2 of 5 and expects only what lies ahead: 3 and 4 forward, 1 and 0 backward.
// Unlike queueRouteFollowUp, queueRouteRest does not queue the current waypoint again. There and
// back leaves out the last waypoint and closes with the path flipped, while a loop closes with the
// path unchanged.
TEST_F(Routes, TheRestOfARouteIsQueuedInRouteOrderInBothDirections) {
    constexpr uint8_t W = ORDEM_MOVE | 0x80, T = ORDEM_PATROL | 0x80;
    struct Case {
        int mode;
        bool backward;
        std::vector<int> waypoints;  // the queued waypoint orders, front first
        int turn;                    // -1: no turnaround; 0: same path; 1: flipped
    };
    const Case cases[] = {
        {ROUTE_ONE_WAY, true, {1, 0}, -1},        {ROUTE_THERE_AND_BACK, true, {1}, 1},
        {ROUTE_LOOP, true, {1, 0}, 0},            {ROUTE_ONE_WAY, false, {3, 4}, -1},
        {ROUTE_THERE_AND_BACK, false, {3}, 1},    {ROUTE_LOOP, false, {3, 4}, 0},
    };
    for (const Case& c : cases) {
        routeTable.clear();
        // The mode also serves as the route's kind, and the three modes passed to queueRouteRest
        // are listed by kind, so the kind picks the mode under test.
        drawRoute(1, 5, c.mode);
        const uint16_t u = place(2, 0, 30, 30);
        const uint8_t path = pathOf(1, 0, c.backward);
        objectPool[u].order = {ORDEM_PATROL, 14, 10, 0, path};
        objectPool[u].set<uint8_t>(OFS_WAYPOINT, 2);
        queueRouteRest(u, W, T, ROUTE_ONE_WAY, ROUTE_THERE_AND_BACK, ROUTE_LOOP);
        std::vector<tOrder> expected;
        for (int k : c.waypoints) expected.push_back({W, uint8_t(10 + 2 * k), 10, 0, PATH_NONE});
        // The closing order has no cell of its own, only the path. The waypoint orders are the
        // reverse: a cell and PATH_NONE.
        if (c.turn >= 0) expected.push_back({T, 0, 0, 0, uint8_t(c.turn ? pathOf(1, 0, !c.backward) : path)});
        const std::vector<tOrder> got = queued(u);
        // Stops on a wrong length, since the loop below reads both lists by the same index.
        ASSERT_EQ(got.size(), expected.size()) << c.mode << (c.backward ? " backward" : " forward");
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(int(got[k].order), int(expected[k].order)) << c.mode << " " << c.backward << " #" << k;
            EXPECT_EQ(std::make_pair(int(got[k].x), int(got[k].y)), std::make_pair(int(expected[k].x), int(expected[k].y)))
                << c.mode << " " << c.backward << " #" << k;
            EXPECT_EQ(int(got[k].path), int(expected[k].path)) << c.mode << " " << c.backward << " #" << k;
        }
    }
}

TEST_F(Routes, ABoxGoesToTheFirstTransportNorthThenClockwiseThenTheCorners) {
    using Cell = std::pair<int, int>;
    struct Case {
        std::vector<Cell> carriers;
        Cell taker;
    };
    const std::vector<Cell> all = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    // The first case surrounds the box with eight carriers and the north one must win. The later
    // cases take away the carriers that come earlier in the search, so the next in line has to
    // take the box, down to the north-west corner alone.
    const Case cases[] = {
        {all, {0, -1}},
        {{{-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}}, {-1, 0}},
        {{{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}, {1, -1}},
        {{{1, 1}, {-1, 1}, {-1, -1}}, {1, 1}},
        {{{-1, 1}, {-1, -1}}, {-1, 1}},
        {{{-1, -1}}, {-1, -1}},
    };
    int bx = 10;
    for (const Case& c : cases) {
        const uint16_t box = place(54, kNeutralPlayer, bx, 20);
        uint16_t taker = 0;
        for (const Cell& d : c.carriers) {
            const uint16_t t = place(1, 0, bx + d.first, 20 + d.second);
            if (d == c.taker) taker = t;
        }
        boxPickup(box);
        EXPECT_EQ(markerOf(taker), 54 + 124) << c.taker.first << "," << c.taker.second;
        // Carriers stay on the map between cases. A step of 5 keeps the groups apart: a box at x =
        // 10 has neighbours up to 11, and the next one, at 15, starts at 14.
        bx += 5;
    }
}

}  // namespace
