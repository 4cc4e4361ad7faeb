// Fuzzes the route command decoder and the route table's saved form. A
// refused command leaves its output untouched; an accepted one names a real
// player, route and (for a waypoint) a cell of the map, writes back to the
// same bytes, and applying it keeps every route inside the rules. A refused
// saved table leaves the table as it was; an accepted one saves back to the
// same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "world/movement/route_table.h"

namespace {

constexpr int kMapW = 100, kMapH = 80;

void checkRules(const cRouteTable& table) {
    for (int p = 0; p < kRoutePlayers; ++p)
        for (int r = 0; r < kRoutesPerPlayer; ++r) {
            const tRoute& route = table.at(p, r);
            if (route.passos > kRoutePoints || route.tipo >= kRouteKinds || route.version > kRouteVersionMask)
                std::abort();
        }
}

void fuzzCommands(const uint8_t* data, size_t size) {
    static cRouteTable table;
    for (size_t at = 0; at < size; at += kRouteCommandBytes) {
        const size_t left = size - at;
        tRouteCommand out;
        out.route = 200;
        if (!decodeRouteCommand(data + at, left, kMapW, kMapH, out)) {
            if (out.route != 200) std::abort();
            continue;
        }
        if (out.player >= kRoutePlayers || out.route >= kRoutesPerPlayer) std::abort();
        if (out.operation == ROUTE_ADD_POINT && (out.x >= kMapW || out.y >= kMapH)) std::abort();
        uint8_t back[kRouteCommandBytes];
        encodeRouteCommand(out, back);
        if (std::memcmp(back, data + at, kRouteCommandBytes) != 0) std::abort();
        applyRouteCommand(table, out, 0, false);
        checkRules(table);
    }
}

void fuzzSavedTable(const uint8_t* data, size_t size) {
    static cRouteTable table;
    std::vector<uint8_t> before;
    table.save(before);
    if (!table.load(data, size)) {
        std::vector<uint8_t> after;
        table.save(after);
        if (after != before) std::abort();
        return;
    }
    checkRules(table);
    std::vector<uint8_t> again;
    table.save(again);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
}

}  // namespace

// The first byte picks the reader: even for commands, odd for a saved table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0) fuzzCommands(data + 1, size - 1);
    else fuzzSavedTable(data + 1, size - 1);
    return 0;
}
