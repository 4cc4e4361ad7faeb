// The locations' saved-game block: every slot, the links and the list heads,
// as the triggers left them. The count caches and the object walk start afresh.
#include <bitset>

#include "world/map/locations.h"
#include "world/checksum_hash.h"

namespace {

constexpr size_t kLocationsBlockBytes = 16 * kLocationIds + 4 * kLocationIds + 12;
constexpr int32_t kMapCells = 256;

bool isSlot(int32_t id) { return id >= 0 && id < kLocationIds; }

// Walks a list of the saved links; its length, or -1 when it loops or leaves the pool.
int32_t listLength(const int32_t* links, int32_t head) {
    std::bitset<kLocationIds> seen;
    int32_t n = 0;
    for (int32_t id = head; id != 0; id = links[id]) {
        if (!isSlot(id) || seen[size_t(id)]) return -1;
        seen.set(size_t(id));
        ++n;
    }
    return n;
}

}  // namespace

bool cLocations::saveBlock(cSaveBody& out) const {
    if (!out.reserve(kLocationsBlockBytes)) return false;
    for (const tLocationRect& r : loc) out.bytes.i32(r.left), out.bytes.i32(r.top), out.bytes.i32(r.right), out.bytes.i32(r.bottom);
    for (int32_t link : locNext) out.bytes.i32(link);
    out.bytes.i32(firstLocation);
    out.bytes.i32(freeLocation);
    out.bytes.i32(locationCount);
    return true;
}

bool cLocations::checkBlock(tSaveCursor& in) const {
    if (!in.fits(kLocationsBlockBytes)) return false;
    bool ok = true;
    for (int i = 0; i < kLocationIds; ++i) {
        const int32_t left = in.i32(), top = in.i32(), right = in.i32(), bottom = in.i32();
        ok = ok && left >= 0 && top >= 0 && left <= right && top <= bottom && right <= kMapCells && bottom <= kMapCells;
    }
    int32_t links[kLocationIds];
    for (int32_t& link : links) {
        link = in.i32();
        ok = ok && isSlot(link);
    }
    const int32_t first = in.i32(), free = in.i32(), count = in.i32();
    if (!ok || !isSlot(first) || !isSlot(free) || count < 0 || count >= kLocationIds) return false;
    // Both lists must end, and the used one hold as many as the count says.
    return listLength(links, first) == count && listLength(links, free) >= 0 && in.ok();
}

bool cLocations::loadBlock(tSaveCursor& in) {
    for (tLocationRect& r : loc) r.left = in.i32(), r.top = in.i32(), r.right = in.i32(), r.bottom = in.i32();
    for (int32_t& link : locNext) link = in.i32();
    firstLocation = in.i32();
    freeLocation = in.i32();
    locationCount = in.i32();
    clearCounts(-1);
    scanX = scanY = scanPhase = 0;
    return in.ok();
}

uint64_t cLocations::syncChecksum(uint64_t h) const {
    h = checksumBytes(h, loc, sizeof loc);
    h = checksumBytes(h, locNext, sizeof locNext);
    const int32_t heads[3] = {firstLocation, freeLocation, locationCount};
    return checksumBytes(h, heads, sizeof heads);
}
