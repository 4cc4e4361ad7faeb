// The route table's saved-game block (its saved form, every route whole) and
// its share of the world checksum.
#include <memory>

#include "world/movement/route_table.h"
#include "world/checksum_hash.h"

bool cRouteTable::saveBlock(cSaveBody& out) const {
    if (!out.reserve(kRouteTableSavedBytes)) return false;
    std::vector<uint8_t> bytes;
    save(bytes);
    out.bytes.bytes(bytes);
    return true;
}

bool cRouteTable::checkBlock(tSaveCursor& in) const {
    const uint8_t* bytes = in.in.at(in.at, kRouteTableSavedBytes);
    const auto scratch = std::make_unique<cRouteTable>();
    if (!bytes || !scratch->load(bytes, kRouteTableSavedBytes)) return false;
    return in.skip(kRouteTableSavedBytes);
}

bool cRouteTable::loadBlock(tSaveCursor& in) {
    const uint8_t* bytes = in.in.at(in.at, kRouteTableSavedBytes);
    if (!bytes || !load(bytes, kRouteTableSavedBytes)) return false;
    return in.skip(kRouteTableSavedBytes);
}

uint64_t cRouteTable::syncChecksum(uint64_t h) const { return checksumBytes(h, routes_, sizeof routes_); }
