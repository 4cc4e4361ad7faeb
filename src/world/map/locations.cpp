// Locations: reset, the checked load of a scenario map's locations block, and
// the lookups the triggers use.
#include "world/map/locations.h"

// Keeps a fixed pool of rectangles, with the used and the free slots chained through one array of
// links and 0 ending either chain. A map's block is decoded into a separate object and replaces
// the current state only after its checks pass. Lookups then go by the used chain, not by the
// contents of a slot.
cLocations* locations = nullptr;

void cLocations::reset() {
    for (int i = 0; i < kLocationIds; ++i) {
        loc[i] = tLocationRect{};
        // Chains the free slots 1, 2 and so on up to 127, whose link is 0.
        locNext[i] = i + 1 < kLocationIds ? i + 1 : 0;
    }
    locNext[0] = 0;
    firstLocation = 0;
    freeLocation = 1;
    locationCount = 0;
    locationCursor = 0;
    clearCounts(-1);
}

bool cLocations::load(tMapCursor& in, int32_t mapWidth, int32_t mapHeight, std::string& error) {
    tMapCursor r = in;
    // A new object also has empty count caches and no walk under way, so the final assignment
    // clears those too.
    cLocations fresh;
    int32_t unused = 0;
    if (!r.i32(unused) || !r.i32(fresh.locationCount) || !r.i32(fresh.firstLocation) || !r.i32(fresh.freeLocation))
        return error = "locations block: cut short", false;
    for (auto& link : fresh.locNext)
        if (!r.i32(link)) return error = "locations block: links cut short", false;
    auto isId = [](int32_t v) { return v >= 0 && v < kLocationIds; };
    if (fresh.locationCount < 0 || fresh.locationCount >= kLocationIds || !isId(fresh.firstLocation) ||
        !isId(fresh.freeLocation))
        return error = "locations block: count or list head out of range", false;
    for (int32_t link : fresh.locNext)
        if (!isId(link)) return error = "locations block: a link leaves the pool", false;
    for (int32_t k = 0; k < fresh.locationCount; ++k) {
        int32_t v[5];
        for (auto& f : v)
            if (!r.i32(f)) return error = "locations block: entry cut short", false;
        if (v[0] <= 0 || v[0] >= kLocationIds) return error = "locations block: entry id out of range", false;
        // File coordinates are divided down to cells, 48 across and 24 down: left 480 becomes 10,
        // top 480 becomes 20.
        const tLocationRect c{v[1] / 48, v[2] / 24, v[3] / 48, v[4] / 24};
        if (c.left < 0 || c.top < 0 || c.left > c.right || c.top > c.bottom || c.right > mapWidth ||
            c.bottom > mapHeight)
            return error = "locations block: a rectangle leaves the map", false;
        fresh.loc[v[0]] = c;
    }
    // The used list must be a chain of distinct ids of the stated length.
    bool seen[kLocationIds] = {};
    int32_t n = 0;
    // Stops at a repeated id or as soon as the chain outgrows the stated count, so a looping list
    // cannot hang the load.
    for (int32_t id = fresh.firstLocation; id != 0; id = fresh.locNext[id]) {
        if (seen[id] || ++n > fresh.locationCount) return error = "locations block: the list does not hold together", false;
        seen[id] = true;
    }
    if (n != fresh.locationCount) return error = "locations block: the list is shorter than its count", false;
    *this = fresh;
    in = r;
    return true;
}

bool cLocations::exists(int32_t id) const {
    if (id <= 0 || id >= kLocationIds) return false;
    // The step bound ends the search after 128 links at the latest, even on a loop.
    for (int32_t k = firstLocation, n = 0; k != 0 && n < kLocationIds; k = locNext[k], ++n)
        if (k == id) return true;
    return false;
}

tLocationRect cLocations::rect(int32_t id, int32_t mapWidth, int32_t mapHeight) const {
    if (exists(id)) return loc[id];
    // The whole map leaves out its border: width 64 gives edges 1 and 63, so cells 1 to 62.
    return {1, 1, mapWidth - 1, mapHeight - 1};
}

int32_t cLocations::nextLocationId() {
    const int32_t id = locationCursor;
    // Once the list has ended the cursor stays at 0, and further calls return 0 until
    // rewindLocationIds.
    if (id <= 0 || id >= kLocationIds) return locationCursor = 0;
    locationCursor = locNext[id];
    return id;
}
