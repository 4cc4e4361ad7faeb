// The saved form of the guard map and the sight grid, and the checks a
// restored state must pass before its lists are walked.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_codec.h"
#include "world/sight/lista.h"
#include "world/mirror_check.h"
#include "world/checksum_hash.h"

namespace {

// Offsets of the saved fields.
constexpr size_t kOfsNodes = 0;
constexpr size_t kOfsMasks = kOfsNodes + kGuardNodes * 8;
constexpr size_t kOfsSquares = kOfsMasks + kMaskRadii * kMaskBytes;
constexpr size_t kOfsLists = kOfsSquares + 2 * kGuardSquares;
constexpr size_t kOfsBest = kOfsLists + 2 * kGuardObjects;
constexpr size_t kOfsNodeFree = kOfsBest + 2 * kGuardObjects;
constexpr size_t kOfsNodeCount = kOfsNodeFree + 2;
constexpr size_t kOfsShapeStart = kOfsNodeCount + 4;
constexpr size_t kOfsShapeCount = kOfsShapeStart + 4 * kShapeCount;
constexpr size_t kOfsSight = kOfsShapeCount + 2 * kShapeCount;
constexpr size_t kOfsShare = kOfsSight + kGridCellsForSight;
static_assert(kOfsShare + 4 * kSightPlayers == cLista::kSavedBytes);

}  // namespace

// Walks one chain of the saved nodes, marking and counting them; false when
// it leaves the pool, meets a node already marked or (for an id list) breaks
// the packing. A whole pool's walk runs for every save checked, so a node
// costs a bound, a mark and its link.
bool cLista::walkSavedChain(const uint8_t* savedNodes, uint16_t head, uint8_t* seen, bool idList, int32_t& marked) {
    int32_t count = 0;
    for (uint16_t n = head; n != 0;) {
        if (n >= kGuardNodes || seen[n] != 0) return false;
        seen[n] = 1;
        ++count;
        tGuardNode here;  // a packed record: two little-endian words
        std::memcpy(&here, savedNodes + 8 * size_t(n), sizeof here);
        n = nextNode(here);
        if (!idList) continue;
        const bool last = n == 0;
        for (int s = 0; s < 4; ++s)
            if (slot(here, s) == 0 && (s == 0 || !last)) return false;
        for (int s = 1; s < 3; ++s)  // a packed last node fills its slots in order
            if (slot(here, s) == 0 && slot(here, s + 1) != 0) return false;
    }
    marked += count;
    return true;
}

std::vector<uint8_t> cLista::save() const {
    std::vector<uint8_t> out(kSavedBytes);
    ByteWriter w(out.data(), out.size());
    std::vector<tGuardNode> nodes(idNodes, idNodes + kGuardNodes);
    writeNodesTo(nodes.data());
    w.bytes(kOfsNodes, nodes.data(), sizeof idNodes);  // packed: two little-endian words a node
    w.bytes(kOfsMasks, circleMask, sizeof circleMask);
    for (int i = 0; i < kGuardSquares; ++i) w.u16(kOfsSquares + 2 * size_t(i), mapaGuard[i]);
    for (int i = 0; i < kGuardObjects; ++i) {
        w.u16(kOfsLists + 2 * size_t(i), listaGuard[i]);
        w.u16(kOfsBest + 2 * size_t(i), guardBest[i]);
    }
    w.u16(kOfsNodeFree, nodeFree);
    w.i32(kOfsNodeCount, nodeCount);
    for (int i = 0; i < kShapeCount; ++i) {
        w.u32(kOfsShapeStart + 4 * size_t(i), shapeStart[i / kShapeDirections][i % kShapeDirections]);
        w.u16(kOfsShapeCount + 2 * size_t(i), shapeCount[i / kShapeDirections][i % kShapeDirections]);
    }
    w.bytes(kOfsSight, sightGrid, sizeof sightGrid);
    for (int p = 0; p < kSightPlayers; ++p) w.i32(kOfsShare + 4 * size_t(p), visionShare[p]);
    VESKARN_MIRROR_CHECK(poolSound(), "the guard lists' node pool");
    return out;
}

bool cLista::savedFormSound(const uint8_t* bytes, size_t size) { return savedFormFault(bytes, size).empty(); }

std::string cLista::savedFormFault(const uint8_t* bytes, size_t size) {
    if (!bytes || size != kSavedBytes) return "the guard and sight record is cut short";
    // The nodes are checked where they lie and copied whole once sound; the
    // size is checked, so the fields are read straight from their offsets.
    const uint8_t* nodes = bytes + kOfsNodes;
    std::vector<uint8_t> seen(kGuardNodes, 0);
    seen[0] = 1;  // node 0 is never part of a chain
    int32_t freeNodes = 0, used = 0;
    auto head = [&](size_t ofs) { return loadLe<uint16_t>(bytes + ofs); };
    const char* const kBadChain = "'s chain loops, leaves the node pool, shares a node or leaves a slot empty";
    if (!walkSavedChain(nodes, head(kOfsNodeFree), seen.data(), false, freeNodes))
        return "its free node chain loops, leaves the node pool or shares a node";
    for (int i = 0; i < kGuardSquares; ++i)
        if (!walkSavedChain(nodes, head(kOfsSquares + 2 * size_t(i)), seen.data(), true, used))
            return "guard square " + std::to_string(i) + kBadChain;
    for (int i = 0; i < kGuardObjects; ++i) {
        if (!walkSavedChain(nodes, head(kOfsLists + 2 * size_t(i)), seen.data(), true, used))
            return "object " + std::to_string(i) + "'s guard list" + kBadChain;
        if (const uint16_t best = head(kOfsBest + 2 * size_t(i)); best >= kGuardObjects)
            return "its field guardBest[" + std::to_string(i) + "] " + std::to_string(best) + " lies at " +
                   std::to_string(kGuardObjects) + " or above";
    }
    // No node was marked twice, so the chains hold every node once exactly
    // when they mark as many as the pool has.
    if (freeNodes + used != kGuardNodes - 1)
        return "its chains hold " + std::to_string(freeNodes + used) + " nodes, not the pool's " + std::to_string(kGuardNodes - 1);
    if (const int32_t count = loadLe<int32_t>(bytes + kOfsNodeCount); count != used)
        return "its field nodeCount " + std::to_string(count) + " differs from the " + std::to_string(used) + " nodes in use";
    for (int p = 0; p < kSightPlayers; ++p)
        if (const int32_t share = loadLe<int32_t>(bytes + kOfsShare + 4 * size_t(p)); share < 0)
            return "its field visionShare[" + std::to_string(p) + "] " + std::to_string(share) + " lies below 0";
    return {};
}

int cLista::restore(const uint8_t* bytes, size_t size) {
    if (!savedFormSound(bytes, size)) return 0;
    ByteReader in(bytes, size);
    auto head = [&](size_t ofs) { return in.u16(ofs); };
    const int32_t used = in.i32(kOfsNodeCount);
    in.bytes(kOfsNodes, idNodes, sizeof idNodes);
    for (int i = 0; i < kGuardSquares; ++i) mapaGuard[i] = head(kOfsSquares + 2 * size_t(i));
    for (int i = 0; i < kGuardObjects; ++i) {
        listaGuard[i] = head(kOfsLists + 2 * size_t(i));
        guardBest[i] = head(kOfsBest + 2 * size_t(i));
    }
    nodeFree = head(kOfsNodeFree);
    nodeCount = used;
    in.bytes(kOfsSight, sightGrid, sizeof sightGrid);
    for (int p = 0; p < kSightPlayers; ++p) visionShare[p] = in.i32(kOfsShare + 4 * size_t(p));
    // The ranges guards were registered with are not part of the saved form;
    // removeGuard clears every square for a guard it does not know.
    std::memset(registeredRange_, 255, sizeof registeredRange_);
    freeFromChain();
    rebuildAllFlat();
    countListed();
    forgetAllFoes();
    return 1;
}

bool cLista::saveBlock(cSaveBody& out) const {
    if (!out.reserve(kSavedBytes)) return false;
    out.bytes.bytes(save());
    return true;
}

bool cLista::checkBlock(tSaveCursor& in) const {
    std::string fault = savedFormFault(in.in.at(in.at, kSavedBytes), kSavedBytes);
    if (!fault.empty()) return in.refuse(std::move(fault));
    return in.skip(kSavedBytes);
}

bool cLista::loadBlock(tSaveCursor& in) {
    const uint8_t* bytes = in.in.at(in.at, kSavedBytes);
    return bytes && restore(bytes, kSavedBytes) && in.skip(kSavedBytes);
}

// The guard lists' ids in list order (from the flat copies, or node by node
// for a list whose nodes hold a gap) and the guards' choices. Which nodes
// hold a list is the saved form's business: the pool's use is counted by
// the node count. The sight grid and the share counts are the local
// player's view and stay out.
uint64_t cLista::syncChecksum(uint64_t h) const {
    // A list is hashed as one piece of its ids (or node by node while its
    // flat copy is not valid), then its number.
    auto listed = [&](uint16_t head, int list) {
        if (flat_[size_t(list)].valid) {
            const std::vector<uint16_t>& ids = flat_[size_t(list)].ids;
            return checksumBytes(h, ids.data(), ids.size() * sizeof ids[0]);
        }
        for (uint16_t n = head; n != 0; n = nextNode(idNodes[n])) h = checksumBytes(h, &idNodes[n], sizeof idNodes[n]);
        return h;
    };
    for (int i = 0; i < kGuardSquares; ++i)
        if (mapaGuard[i] != 0) h = checksumWord(listed(mapaGuard[i], i), uint32_t(i));
    for (int i = 0; i < kGuardObjects; ++i)
        if (listaGuard[i] != 0) h = checksumWord(listed(listaGuard[i], kGuardSquares + i), uint32_t(i));
    h = checksumBytes(h, guardBest, sizeof guardBest);
    const int32_t heads[2] = {nodeFree, nodeCount};
    return checksumBytes(h, heads, sizeof heads);
}
