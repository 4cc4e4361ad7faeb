// The players' routes, their saved form and dump, and the route command that
// changes them on every machine in the same turn.
#include "world/movement/route_table.h"

#include <cstring>

#include "base/byte_codec.h"

// Holds the battle's route table and the path by which a command edits it: message bytes are
// decoded and bounds-checked, then applied through one table method, with the interface hooks
// called around the edit. The editing methods ignore a player, route or kind out of range and keep
// the count within 0..99, the kind within 0..2 and the version within 0..7. Saving writes the
// route structs in array order, and loading holds each of them to those same bounds.
tRouteTableHooks routeTableHooks;
cRouteTable routeTable;

namespace {

// The mask makes the counter wrap: version 7 becomes 8, and 8 & 7 is 0.
void advanceVersion(tRoute& r) { r.version = uint8_t((r.version + 1) & kRouteVersionMask); }

// A saved route must fit the rules every change keeps.
bool routeFits(const tRoute& r) {
    return r.passos <= kRoutePoints && r.tipo < kRouteKinds && r.version <= kRouteVersionMask;
}

}  // namespace

void cRouteTable::clear() { std::memset(routes_, 0, sizeof routes_); }

void cRouteTable::addPoint(int player, int route, int x, int y) {
    if (!isRoute(player, route)) return;
    tRoute& r = routes_[player][route];
    if (r.passos >= kRoutePoints) return;
    // The cast keeps the low byte, so an x of 256 would be stored as 0; decoded commands already
    // carry byte coordinates.
    r.points[r.passos] = {uint8_t(x), uint8_t(y)};
    ++r.passos;
}

void cRouteTable::removeLast(int player, int route) {
    if (!isRoute(player, route)) return;
    tRoute& r = routes_[player][route];
    if (r.passos == 0) return;
    // Only the count shrinks; the dropped waypoint's bytes stay in their slot until a later add
    // overwrites them. The version moves only on the step from 1 to 0.
    if (--r.passos == 0) advanceVersion(r);
}

void cRouteTable::clearRoute(int player, int route) {
    if (!isRoute(player, route)) return;
    tRoute& r = routes_[player][route];
    // Without this return, clearing twice in a row would advance the version twice for one
    // emptying.
    if (r.passos == 0) return;
    r.passos = 0;
    advanceVersion(r);
}

void cRouteTable::setKind(int player, int route, int kind) {
    if (!isRoute(player, route) || kind < 0 || kind >= kRouteKinds) return;
    routes_[player][route].tipo = uint8_t(kind);
}

int cRouteTable::length(int player, int route) const {
    return isRoute(player, route) ? routes_[player][route].passos : 0;
}
int cRouteTable::kind(int player, int route) const {
    return isRoute(player, route) ? routes_[player][route].tipo : 0;
}
int cRouteTable::version(int player, int route) const {
    return isRoute(player, route) ? routes_[player][route].version : 0;
}

bool cRouteTable::point(int player, int route, int i, tRoutePoint& out) const {
    // The bound is the count, not the array size, because slots past it can still hold dropped
    // waypoints.
    if (!isRoute(player, route) || i < 0 || i >= routes_[player][route].passos) return false;
    out = routes_[player][route].points[i];
    return true;
}

void cRouteTable::save(std::vector<uint8_t>& out) const {
    ByteBuffer buffer;
    for (const auto& player : routes_)
        for (const tRoute& r : player) buffer.record(r);
    out.insert(out.end(), buffer.data().begin(), buffer.data().end());
}

bool cRouteTable::load(const uint8_t* data, size_t size) {
    // The size must match exactly, 8 * 12 * 201 = 19296 bytes, so a longer block is refused as
    // well as a short one.
    if (!data || size != kRouteTableSavedBytes) return false;
    // Routes are read into a local copy first, so a bad route halfway through leaves the live
    // table as it was.
    tRoute loaded[kRoutePlayers][kRoutesPerPlayer];
    ByteReader reader(data, size);
    size_t offset = 0;
    for (auto& player : loaded)
        for (tRoute& r : player) {
            reader.record(offset, r);
            offset += sizeof(tRoute);
            // Units index the waypoints up to passos and read the kind as
            // one of three, so a saved route outside the rules is refused.
            if (!routeFits(r)) return false;
        }
    std::memcpy(routes_, loaded, sizeof routes_);
    return reader.ok();
}

void cRouteTable::dump(std::FILE* out) const {
    std::fprintf(out, "Paths\n");
    for (int p = 0; p < kRoutePlayers; ++p) {
        std::fprintf(out, "paths do pl[%d]\n", p);
        for (int n = 0; n < kRoutesPerPlayer; ++n) {
            const tRoute& r = routes_[p][n];
            // A gap in the printed route numbers therefore means an empty route, whatever its
            // kind.
            if (r.passos == 0) continue;
            std::fprintf(out, "%d %d:", n, r.tipo);
            for (int i = 0; i < r.passos; ++i) std::fprintf(out, " %d,%d", r.points[i].x, r.points[i].y);
            std::fprintf(out, "\n");
        }
    }
}

bool decodeRouteCommand(const uint8_t* message, size_t size, int mapWidth, int mapHeight, tRouteCommand& out) {
    // The length is tested before the code byte is read; bytes after the seventh are ignored.
    if (!message || size < kRouteCommandBytes || message[0] != CMD_PATH) return false;
    ByteReader reader(message, size);
    tRouteCommand c;
    c.operation = reader.u8(1);
    const uint8_t playerByte = reader.u8(2);
    // One byte carries two values: 0x83 gives player 3 with the second human's flag set.
    c.player = playerByte & 0x7F;
    c.secondHuman = (playerByte & 0x80) != 0;
    c.route = reader.u8(3);
    c.kind = reader.u8(4);
    c.x = reader.u8(5);
    c.y = reader.u8(6);
    // The command comes from another machine: what it names must exist, and
    // every machine refuses the same messages, so the routes stay the same.
    if (c.operation > ROUTE_SET_KIND || c.player >= kRoutePlayers || c.route >= kRoutesPerPlayer) return false;
    // The kind matters only to this operation and the cell only to adding a point, so other
    // operations pass with any value there.
    if (c.operation == ROUTE_SET_KIND && c.kind >= kRouteKinds) return false;
    if (c.operation == ROUTE_ADD_POINT && (c.x >= mapWidth || c.y >= mapHeight)) return false;
    out = c;
    return true;
}

void encodeRouteCommand(const tRouteCommand& command, uint8_t out[kRouteCommandBytes]) {
    ByteWriter writer(out, kRouteCommandBytes);
    writer.u8(0, CMD_PATH);
    writer.u8(1, command.operation);
    // Masking the player keeps it out of the flag bit; player 3 sent by the second human is
    // written as 0x83.
    writer.u8(2, uint8_t((command.player & 0x7F) | (command.secondHuman ? 0x80 : 0)));
    writer.u8(3, command.route);
    writer.u8(4, command.kind);
    writer.u8(5, command.x);
    writer.u8(6, command.y);
}

void applyRouteCommand(cRouteTable& table, const tRouteCommand& command, int localPlayer, bool fromThisMachine) {
    const bool local = command.player == localPlayer;
    if (local && routeTableHooks.panelChanged) routeTableHooks.panelChanged(command.player);
    switch (command.operation) {
    case ROUTE_ADD_POINT: table.addPoint(command.player, command.route, command.x, command.y); break;
    case ROUTE_REMOVE_LAST: table.removeLast(command.player, command.route); break;
    case ROUTE_CLEAR: table.clearRoute(command.player, command.route); break;
    case ROUTE_SET_KIND: table.setKind(command.player, command.route, command.kind); break;
    default: break;
    }
    if (local && routeTableHooks.panelChanged) routeTableHooks.panelChanged(command.player);
    // This runs even when the table method changed nothing, such as adding to a full route,
    // because the command has still landed.
    if (fromThisMachine && routeTableHooks.ownCommandLanded) routeTableHooks.ownCommandLanded();
}
