// The locations' saved-game block: every slot, the links and the list heads,
// as the triggers left them. The count caches and the object walk start afresh.
#include <bitset>
#include <string>

#include "world/map/locations.h"
#include "world/checksum_hash.h"

namespace {

// Writes, checks and restores the pool as 2048 bytes of rectangles, 512 of links and 12 of heads
// and count, 2572 in all. The three methods must agree on the order of these values, since nothing
// in the block labels them. checkBlock reads into local variables and does the range and list
// tests; loadBlock stores what it reads without them, so it must follow a passed check of the same
// bytes.
constexpr size_t kLocationsBlockBytes = 16 * kLocationIds + 4 * kLocationIds + 12;
// Edges are held to the grid's side, not to the size of the current map; 256 is allowed because
// right and bottom are exclusive.
constexpr int32_t kMapCells = 256;

bool isSlot(int32_t id) { return id >= 0 && id < kLocationIds; }

// Walks a list of the saved links; its length, or -1 when it loops or leaves the pool.
int32_t listLength(const int32_t* links, int32_t head) {
    std::bitset<kLocationIds> seen;
    int32_t n = 0;
    for (int32_t id = head; id != 0; id = links[id]) {
        // The range test must come first, as the id indexes the set; a second visit to an id means
        // a loop.
        if (!isSlot(id) || seen[size_t(id)]) return -1;
        seen.set(size_t(id));
        ++n;
    }
    return n;
}

}  // namespace

bool cLocations::saveBlock(cSaveBody& out) const {
    // The whole size is reserved before anything is written, so a refusal leaves no partial block.
    if (!out.reserve(kLocationsBlockBytes)) return false;
    for (const tLocationRect& r : loc) out.bytes.i32(r.left), out.bytes.i32(r.top), out.bytes.i32(r.right), out.bytes.i32(r.bottom);
    for (int32_t link : locNext) out.bytes.i32(link);
    out.bytes.i32(firstLocation);
    out.bytes.i32(freeLocation);
    out.bytes.i32(locationCount);
    return true;
}

bool cLocations::checkBlock(tSaveCursor& in) const {
    if (!in.fits(kLocationsBlockBytes)) return in.refuse("the locations' record is cut short");
    for (size_t i = 0; i < kLocationIds; ++i) {
        // Declarators are initialised from left to right, which gives the saved order left, top,
        // right, bottom.
        const int32_t left = in.i32(), top = in.i32(), right = in.i32(), bottom = in.i32();
        const std::string rect = "its field " + savedItem("loc", i);
        if (left < 0 || left > right || right > kMapCells) return in.refuse(rect + ": left and right lie outside 0 .. 256 or apart");
        if (top < 0 || top > bottom || bottom > kMapCells) return in.refuse(rect + ": top and bottom lie outside 0 .. 256 or apart");
    }
    int32_t links[kLocationIds];
    // All links are known to be slots before listLength follows them.
    for (size_t i = 0; i < kLocationIds; ++i)
        if (links[i] = in.i32(); !isSlot(links[i])) return in.refuseOutside(savedItem("locNext", i), links[i], 0, kLocationIds - 1);
    const int32_t first = in.i32(), free = in.i32(), count = in.i32();
    if (!isSlot(first)) return in.refuseOutside("firstLocation", first, 0, kLocationIds - 1);
    if (!isSlot(free)) return in.refuseOutside("freeLocation", free, 0, kLocationIds - 1);
    if (count < 0 || count >= kLocationIds) return in.refuseOutside("locationCount", count, 0, kLocationIds - 1);
    // Both lists must end, and the used one hold as many as the count says.
    const int32_t used = listLength(links, first);
    if (used < 0) return in.refuse("its list from firstLocation loops or leaves the pool");
    if (used != count)
        return in.refuse("its field locationCount " + std::to_string(count) + " differs from the " + std::to_string(used) +
                         " locations of its list");
    // The free list only has to end; its length is not compared with anything.
    if (listLength(links, free) < 0) return in.refuse("its list from freeLocation loops or leaves the pool");
    return in.ok();
}

bool cLocations::loadBlock(tSaveCursor& in) {
    for (tLocationRect& r : loc) r.left = in.i32(), r.top = in.i32(), r.right = in.i32(), r.bottom = in.i32();
    for (int32_t& link : locNext) link = in.i32();
    firstLocation = in.i32();
    freeLocation = in.i32();
    locationCount = in.i32();
    // Cached counts belong to the rectangles just replaced and would answer for the wrong cells.
    clearCounts(-1);
    // An interrupted object walk is not resumed; it needs a new beginObjects.
    scanX = scanY = scanPhase = 0;
    return in.ok();
}

// Chains rectangles, links and heads into the running sum in a fixed order, as another order would
// give another sum. Caches, walk position and listing cursor are left out, so a query that merely
// fills a cache does not change the result.
uint64_t cLocations::syncChecksum(uint64_t h) const {
    h = checksumBytes(h, loc, sizeof loc);
    h = checksumBytes(h, locNext, sizeof locNext);
    const int32_t heads[3] = {firstLocation, freeLocation, locationCount};
    return checksumBytes(h, heads, sizeof heads);
}
