// The players' routes and the route command.
#include "world/route_table.h"

tRouteTableHooks routeTableHooks;
cRouteTable routeTable;

// filled below
void cRouteTable::clear() {}
void cRouteTable::addPoint(int, int, int, int) {}
void cRouteTable::removeLast(int, int) {}
void cRouteTable::clearRoute(int, int) {}
void cRouteTable::setKind(int, int, int) {}
// Length 0 agrees with point(), which has no point to give for any index.
int cRouteTable::length(int, int) const { return 0; }
int cRouteTable::kind(int, int) const { return 0; }
int cRouteTable::version(int, int) const { return 0; }
// The output point is left untouched, so a caller must test the result before reading it.
bool cRouteTable::point(int, int, int, tRoutePoint&) const { return false; }
// Appends nothing to the buffer, and load() answers false for any bytes, empty ones included.
void cRouteTable::save(std::vector<uint8_t>&) const {}
bool cRouteTable::load(const uint8_t*, size_t) { return false; }
void cRouteTable::dump(std::FILE*) const {}
// On false the command is not filled in.
bool decodeRouteCommand(const uint8_t*, size_t, int, int, tRouteCommand&) { return false; }
void encodeRouteCommand(const tRouteCommand&, uint8_t*) {}
void applyRouteCommand(cRouteTable&, const tRouteCommand&, int, bool) {}
