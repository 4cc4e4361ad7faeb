// The route table's saved-game block (its saved form, every route whole) and
// its share of the world checksum.
#include <memory>
#include <string>

#include "world/movement/route_table.h"
#include "world/checksum_hash.h"

// Ties the route table to the saved game and the world checksum. Saving, checking and loading all
// work on one block of kRouteTableSavedBytes, and the latter two move the cursor past it only once
// its routes are accepted.
bool cRouteTable::saveBlock(cSaveBody& out) const {
    if (!out.reserve(kRouteTableSavedBytes)) return false;
    std::vector<uint8_t> bytes;
    save(bytes);
    out.bytes.bytes(bytes);
    return true;
}

bool cRouteTable::checkBlock(tSaveCursor& in) const {
    const uint8_t* bytes = in.in.at(in.at, kRouteTableSavedBytes);
    if (!bytes) return in.refuse("the routes are cut short");
    // The fields load() bounds, named where one is refused.
    for (size_t n = 0; n < size_t(kRoutePlayers) * kRoutesPerPlayer; ++n) {
        tRoute r;
        // Route n starts at n * 201: n = 13 reads from byte 2613, which is player 1's route 1.
        ByteReader(bytes, kRouteTableSavedBytes).record(n * sizeof(tRoute), r);
        const std::string route = "player " + std::to_string(n / kRoutesPerPlayer) + "'s route " + std::to_string(n % kRoutesPerPlayer);
        if (r.passos > kRoutePoints) return in.refuse(route + ": its field passos " + std::to_string(r.passos) + " lies above " + std::to_string(kRoutePoints));
        if (r.tipo >= kRouteKinds) return in.refuse(route + ": its field tipo " + std::to_string(r.tipo) + " lies outside 0 .. " + std::to_string(kRouteKinds - 1));
        if (r.version > kRouteVersionMask) return in.refuse(route + ": its field version " + std::to_string(r.version) + " lies above " + std::to_string(kRouteVersionMask));
    }
    // load() overwrites the table it runs on, so the trial goes to a temporary one on the heap.
    const auto scratch = std::make_unique<cRouteTable>();
    if (!scratch->load(bytes, kRouteTableSavedBytes)) return in.refuse("the routes are refused");
    return in.skip(kRouteTableSavedBytes);
}

bool cRouteTable::loadBlock(tSaveCursor& in) {
    const uint8_t* bytes = in.in.at(in.at, kRouteTableSavedBytes);
    if (!bytes || !load(bytes, kRouteTableSavedBytes)) return false;
    return in.skip(kRouteTableSavedBytes);
}

// The hash covers whole routes, including slots past the count, so machines agree only if those
// leftover bytes match too.
uint64_t cRouteTable::syncChecksum(uint64_t h) const { return checksumBytes(h, routes_, sizeof routes_); }
