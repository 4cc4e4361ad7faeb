// The route table: waypoint limits, versions, the saved form and the route
// command that other players send.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "world/movement/route_table.h"

namespace {

// Checks a route table on its own, without a running battle: tests call it directly, then read
// back length, version, kind and saved bytes. A second group passes seven-byte commands through
// decoding, encoding and application, with the map size below bounding the waypoint cells. A
// route's version moves on when the route becomes empty, so a holder of an older version can
// notice. The hook test changes global hooks and resets them at its end.
constexpr int kMapW = 64, kMapH = 40;

std::vector<uint8_t> message(uint8_t operation, uint8_t player, uint8_t route, uint8_t kind = 0, uint8_t x = 0,
                             uint8_t y = 0) {
    return {CMD_PATH, operation, player, route, kind, x, y};
}

TEST(RouteTable, TheHundredthWaypointChangesNothing) {
    cRouteTable t;
    for (int i = 0; i < kRoutePoints; ++i) t.addPoint(3, 11, i, i + 1);
    EXPECT_EQ(t.length(3, 11), kRoutePoints);
    const tRoute before = t.at(3, 11);
    t.addPoint(3, 11, 200, 200);
    EXPECT_EQ(std::memcmp(&before, &t.at(3, 11), sizeof(tRoute)), 0);
    tRoutePoint p{};
    ASSERT_TRUE(t.point(3, 11, kRoutePoints - 1, p));
    EXPECT_EQ(p.x, kRoutePoints - 1);
    EXPECT_FALSE(t.point(3, 11, kRoutePoints, p));
}

TEST(RouteTable, EmptyingARouteAdvancesItsVersionAndAnEmptyRouteStaysAsItIs) {
    cRouteTable t;
    t.removeLast(0, 0);
    t.clearRoute(0, 0);
    EXPECT_EQ(t.version(0, 0), 0) << "nothing to remove or clear";

    t.addPoint(0, 0, 5, 6);
    // Removing the only waypoint empties the route, which takes the version from 0 to 1; further
    // down, removing one of two leaves it at 1, and clearing two at once adds just one more.
    t.removeLast(0, 0);
    EXPECT_EQ(t.length(0, 0), 0);
    EXPECT_EQ(t.version(0, 0), 1);

    t.addPoint(0, 0, 5, 6);
    t.addPoint(0, 0, 7, 8);
    t.removeLast(0, 0);
    EXPECT_EQ(t.length(0, 0), 1);
    EXPECT_EQ(t.version(0, 0), 1) << "the route is not empty yet";
    t.addPoint(0, 0, 9, 9);
    t.clearRoute(0, 0);
    EXPECT_EQ(t.length(0, 0), 0);
    EXPECT_EQ(t.version(0, 0), 2);
    EXPECT_EQ(t.version(0, 1), 0) << "other routes keep theirs";
}

TEST(RouteTable, TheVersionWrapsFromSevenToZero) {
    cRouteTable t;
    for (int i = 0; i < 8; ++i) {
        // Each round needs a waypoint first, since clearing an empty route leaves the version
        // alone. Eight rounds give 1, 2, up to 7, then 0.
        t.addPoint(7, 4, 1, 1);
        t.clearRoute(7, 4);
    }
    EXPECT_EQ(t.version(7, 4), 0);
    t.addPoint(7, 4, 1, 1);
    t.removeLast(7, 4);
    EXPECT_EQ(t.version(7, 4), 1);
}

TEST(RouteTable, SetKindAndClearTouchOnlyWhatTheyName) {
    cRouteTable t;
    t.setKind(2, 5, 2);
    t.setKind(2, 5, 3);  // not a kind
    t.setKind(8, 5, 1);  // not a player
    t.addPoint(2, 12, 1, 1);  // not a route
    EXPECT_EQ(t.kind(2, 5), 2);
    EXPECT_EQ(t.length(2, 12), 0);
    t.addPoint(2, 5, 1, 1);
    // Unlike clearRoute, which advances the version, this puts kind, length and version all back
    // to 0.
    t.clear();
    EXPECT_EQ(t.kind(2, 5), 0);
    EXPECT_EQ(t.length(2, 5), 0);
    EXPECT_EQ(t.version(2, 5), 0);
}

TEST(RouteTable, EveryRefusedCommandIsRefusedAndLeavesTheOutputAlone) {
    // Values sit just past a limit where there is one: route 12 fails while 11 is accepted below,
    // and x = 64 fails while 63 passes. In 0x88 the high bit is separate from the player number,
    // which is still 8; the accepted 0x85 is player 5.
    const struct {
        const char* why;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"short", {CMD_PATH, ROUTE_ADD_POINT, 0, 0, 0, 1}},
        {"another code", {111, ROUTE_CLEAR, 0, 0, 0, 0, 0}},
        {"unknown operation", message(4, 0, 0)},
        {"player 8", message(ROUTE_CLEAR, 8, 0)},
        {"player 8 of the second human", message(ROUTE_CLEAR, 0x88, 0)},
        {"route 12", message(ROUTE_CLEAR, 0, 12)},
        {"route 255", message(ROUTE_REMOVE_LAST, 0, 255)},
        {"kind 3", message(ROUTE_SET_KIND, 0, 0, 3)},
        {"x outside the map", message(ROUTE_ADD_POINT, 0, 0, 0, kMapW, 3)},
        {"y outside the map", message(ROUTE_ADD_POINT, 0, 0, 0, 3, kMapH)},
    };
    for (const auto& r : refused) {
        tRouteCommand out;
        // A marker that no valid route number equals, so a partial write before the refusal would
        // show.
        out.route = 99;
        EXPECT_FALSE(decodeRouteCommand(r.bytes.data(), r.bytes.size(), kMapW, kMapH, out)) << r.why;
        EXPECT_EQ(out.route, 99) << r.why;
    }
    tRouteCommand none;
    EXPECT_FALSE(decodeRouteCommand(nullptr, 7, kMapW, kMapH, none));
}

TEST(RouteTable, AcceptedCommandsRoundTripAndOnlyTheirOwnFieldsAreChecked) {
    // Fields an operation doesn't use must pass unchecked and still survive the round trip: kind
    // 200 when adding a waypoint, kind 9 and cell (255, 255) when removing one.
    const std::vector<uint8_t> accepted[] = {
        message(ROUTE_ADD_POINT, 0x85, 11, 200, kMapW - 1, kMapH - 1),
        message(ROUTE_REMOVE_LAST, 7, 0, 9, 255, 255),  // kind and cell unused
        message(ROUTE_SET_KIND, 2, 3, 2),
    };
    for (const auto& bytes : accepted) {
        tRouteCommand c;
        ASSERT_TRUE(decodeRouteCommand(bytes.data(), bytes.size(), kMapW, kMapH, c));
        uint8_t back[kRouteCommandBytes];
        encodeRouteCommand(c, back);
        EXPECT_EQ(std::vector<uint8_t>(back, back + kRouteCommandBytes), bytes);
    }
}

struct HookLog {
    static inline std::vector<std::string> calls;
};

TEST(RouteTable, ApplyingACommandRedrawsTheLocalPanelAndCountsOwnCommands) {
    routeTableHooks.panelChanged = [](int32_t p) { HookLog::calls.push_back("panel " + std::to_string(p)); };
    routeTableHooks.ownCommandLanded = [] { HookLog::calls.push_back("landed"); };
    cRouteTable t;
    tRouteCommand c;
    c.operation = ROUTE_ADD_POINT;
    c.player = 1;
    c.route = 2;
    c.x = 4;
    c.y = 5;
    applyRouteCommand(t, c, 0, false);
    EXPECT_TRUE(HookLog::calls.empty()) << "another player's route";
    applyRouteCommand(t, c, 1, true);
    EXPECT_EQ(HookLog::calls, (std::vector<std::string>{"panel 1", "panel 1", "landed"}));
    // The first call passed 0, which differs from c.player, so it logged nothing yet still added
    // its waypoint; that is why the length is 2.
    EXPECT_EQ(t.length(1, 2), 2);
    c.operation = ROUTE_CLEAR;
    applyRouteCommand(t, c, 0, false);
    EXPECT_EQ(t.length(1, 2), 0);
    EXPECT_EQ(t.version(1, 2), 1);
    routeTableHooks = {};
    HookLog::calls.clear();
}

TEST(RouteTable, TheSavedFormRoundTripsAndRefusesRoutesOutsideTheRules) {
    cRouteTable t;
    t.addPoint(0, 0, 1, 2);
    t.addPoint(7, 11, 3, 4);
    t.setKind(7, 11, 2);
    t.clearRoute(0, 0);
    std::vector<uint8_t> saved;
    t.save(saved);
    ASSERT_EQ(saved.size(), kRouteTableSavedBytes);
    cRouteTable back;
    ASSERT_TRUE(back.load(saved.data(), saved.size()));
    std::vector<uint8_t> again;
    back.save(again);
    EXPECT_EQ(again, saved);
    EXPECT_EQ(back.version(0, 0), 1);

    // The last route's count, kind and version bytes.
    const size_t last = kRouteTableSavedBytes - 3;
    // Going by these offsets, a route's record ends with the kind at last, the count at last + 1
    // and the version at last + 2. Each row sets one byte to the first value past its range.
    const struct {
        const char* why;
        size_t offset;
        uint8_t value;
    } bad[] = {{"100 waypoints", last + 1, 100}, {"kind 3", last, 3}, {"version 8", last + 2, 8}};
    for (const auto& b : bad) {
        std::vector<uint8_t> broken = saved;
        broken[b.offset] = b.value;
        // Starts from a filled table, so a load that wrote some routes before finding the bad last
        // one would differ from saved.
        cRouteTable kept = back;
        EXPECT_FALSE(kept.load(broken.data(), broken.size())) << b.why;
        std::vector<uint8_t> unchanged;
        kept.save(unchanged);
        EXPECT_EQ(unchanged, saved) << b.why;
    }
    EXPECT_FALSE(back.load(saved.data(), saved.size() - 1));
}

TEST(RouteTable, TheDumpListsOnlyRoutesWithWaypoints) {
    cRouteTable t;
    t.addPoint(1, 3, 10, 20);
    t.addPoint(1, 3, 11, 21);
    t.setKind(1, 3, 1);
    t.setKind(1, 4, 2);  // a kind without waypoints is not listed
    char buffer[4096] = {};
    // One byte is held back so the zeroed buffer still ends in a terminator, and the stream must
    // be closed before the text is read because it is buffered.
    std::FILE* f = fmemopen(buffer, sizeof buffer - 1, "w");
    ASSERT_NE(f, nullptr);
    t.dump(f);
    std::fclose(f);
    const std::string text = buffer;
    EXPECT_NE(text.find("paths do pl[1]\n3 1: 10,20 11,21\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\n4 "), std::string::npos) << text;
}

}  // namespace
