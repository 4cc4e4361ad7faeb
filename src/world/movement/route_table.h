// The routes each player draws on the map: 8 players x 12 routes of up to 99
// waypoint cells with a kind and a version. They change only through the
// route command, which every machine runs in the same turn, so all machines
// hold the same routes; the table is saved with the battle.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/save_body.h"

constexpr int kRoutePlayers = 8;
constexpr int kRoutesPerPlayer = 12;
constexpr int kRoutePoints = 99;
constexpr uint8_t kRouteKinds = 3;       // route kinds 0..2
constexpr uint8_t kRouteVersionMask = 7;  // versions 0..7, then 0 again

// The route command (CMD_PATH, 112) and its operations.
constexpr uint8_t CMD_PATH = 112;
constexpr size_t kRouteCommandBytes = 7;
enum : uint8_t {
    ROUTE_ADD_POINT = 0,
    ROUTE_REMOVE_LAST = 1,
    ROUTE_CLEAR = 2,
    ROUTE_SET_KIND = 3,
};

#pragma pack(push, 1)
struct tRoutePoint {
    uint8_t x;
    uint8_t y;
};
// One route as it is saved: the waypoints, the kind, the count, the version.
struct tRoute {
    tRoutePoint points[kRoutePoints];
    uint8_t tipo;    // route kind 0..2
    uint8_t passos;  // waypoints 0..99
    uint8_t version; // 0..7, advanced when the route becomes empty
};
#pragma pack(pop)
static_assert(sizeof(tRoutePoint) == 2);
static_assert(sizeof(tRoute) == 201);

constexpr size_t kRouteTableSavedBytes = sizeof(tRoute) * kRoutePlayers * kRoutesPerPlayer;

// A decoded route command.
struct tRouteCommand {
    uint8_t operation = 0;
    uint8_t player = 0;        // 0..7
    bool secondHuman = false;  // sent by the second human at that player
    uint8_t route = 0;         // 0..11
    uint8_t kind = 0;          // ROUTE_SET_KIND
    uint8_t x = 0, y = 0;      // ROUTE_ADD_POINT
};

// Calls into the interface: the route panel is redrawn before and after a
// change to the local player's routes, and a landed command of this machine's
// human leaves the panel's count of commands in flight. Neither changes a
// synchronised result, so empty hooks just do nothing.
struct tRouteTableHooks {
    void (*panelChanged)(int32_t player) = nullptr;
    void (*ownCommandLanded)() = nullptr;
};
extern tRouteTableHooks routeTableHooks;

class cRouteTable {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    // Continues the world checksum over the synchronised part of this state.
    uint64_t syncChecksum(uint64_t h) const;
    // All routes empty, kind 0, version 0 (battle initialisation).
    void clear();
    // Appends a waypoint; a full route (99 points) is left as it is.
    void addPoint(int player, int route, int x, int y);
    // Drops the last waypoint; emptying the route advances its version.
    void removeLast(int player, int route);
    // Empties a route with waypoints and advances its version; an empty route
    // stays as it is.
    void clearRoute(int player, int route);
    void setKind(int player, int route, int kind);

    int length(int player, int route) const;
    int kind(int player, int route) const;
    int version(int player, int route) const;
    // Waypoint i (0 .. length - 1); false and out untouched otherwise.
    bool point(int player, int route, int i, tRoutePoint& out) const;

    // The saved form: every route in order, player by player.
    void save(std::vector<uint8_t>& out) const;
    // Reads the saved form; refuses (false, the table untouched) a short block
    // or a route whose count, kind or version is out of range.
    bool load(const uint8_t* data, size_t size);

    // The synchronisation dump's "Paths" section.
    void dump(std::FILE* out) const;

    static bool isRoute(int player, int route) {
        return player >= 0 && player < kRoutePlayers && route >= 0 && route < kRoutesPerPlayer;
    }
    const tRoute& at(int player, int route) const { return routes_[player][route]; }

private:
    tRoute routes_[kRoutePlayers][kRoutesPerPlayer] = {};
};

// The battle's route table.
extern cRouteTable routeTable;

// Reads a route command message (7 bytes, code CMD_PATH). False for a short
// message, another code, an unknown operation, a player above 7, a route
// number of 12 or more, a kind above 2 (set kind) or a cell outside a map of
// mapWidth x mapHeight (add point); every machine refuses the same messages.
bool decodeRouteCommand(const uint8_t* message, size_t size, int mapWidth, int mapHeight,
                        tRouteCommand& out);
// Writes a route command message (the interface's sender and the tests).
void encodeRouteCommand(const tRouteCommand& command, uint8_t out[kRouteCommandBytes]);
// Runs a decoded command on the table. `localPlayer` and `fromThisMachine`
// only steer the interface hooks.
void applyRouteCommand(cRouteTable& table, const tRouteCommand& command, int localPlayer,
                       bool fromThisMachine);
