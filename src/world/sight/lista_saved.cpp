// The saved form of the guard map and the sight grid, and the checks a
// restored state must pass before its lists are walked.
#include <cstring>

#include "base/byte_codec.h"
#include "world/sight/lista.h"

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

// Walks one chain, marking its nodes; false when it leaves the pool, meets a
// node already marked or (for an id list) breaks the packing.
bool cLista::walkSavedChain(const tGuardNode* nodes, uint16_t head, std::vector<uint8_t>& seen, bool idList,
                            int32_t& used) {
    for (uint16_t n = head; n != 0; n = nextNode(nodes[n])) {
        if (n >= kGuardNodes || seen[n]) return false;
        seen[n] = 1;
        if (!idList) continue;
        ++used;
        const bool last = nextNode(nodes[n]) == 0;
        for (int s = 0; s < 4; ++s)
            if (slot(nodes[n], s) == 0 && (s == 0 || !last)) return false;
        for (int s = 1; s < 3; ++s)  // a packed last node fills its slots in order
            if (slot(nodes[n], s) == 0 && slot(nodes[n], s + 1) != 0) return false;
    }
    return true;
}

std::vector<uint8_t> cLista::save() const {
    std::vector<uint8_t> out(kSavedBytes);
    ByteWriter w(out.data(), out.size());
    for (int n = 0; n < kGuardNodes; ++n) {
        w.u32(kOfsNodes + 8 * size_t(n), idNodes[n].w0);
        w.u32(kOfsNodes + 8 * size_t(n) + 4, idNodes[n].w1);
    }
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
    return out;
}

int cLista::restore(const uint8_t* bytes, size_t size) {
    if (size != kSavedBytes) return 0;
    ByteReader in(bytes, size);
    std::vector<tGuardNode> nodes(kGuardNodes);
    for (int n = 0; n < kGuardNodes; ++n)
        nodes[size_t(n)] = {in.u32(kOfsNodes + 8 * size_t(n)), in.u32(kOfsNodes + 8 * size_t(n) + 4)};
    std::vector<uint8_t> seen(kGuardNodes, 0);
    seen[0] = 1;  // node 0 is never part of a chain
    int32_t used = 0;
    auto head = [&](size_t ofs) { return in.u16(ofs); };
    bool ok = walkSavedChain(nodes.data(), head(kOfsNodeFree), seen, false, used);
    for (int i = 0; ok && i < kGuardSquares; ++i)
        ok = walkSavedChain(nodes.data(), head(kOfsSquares + 2 * size_t(i)), seen, true, used);
    for (int i = 0; ok && i < kGuardObjects; ++i)
        ok = walkSavedChain(nodes.data(), head(kOfsLists + 2 * size_t(i)), seen, true, used) &&
             head(kOfsBest + 2 * size_t(i)) < kGuardObjects;
    for (int n = 0; ok && n < kGuardNodes; ++n) ok = seen[size_t(n)] != 0;
    ok = ok && used == in.i32(kOfsNodeCount);
    for (int p = 0; ok && p < kSightPlayers; ++p) ok = in.i32(kOfsShare + 4 * size_t(p)) >= 0;
    if (!ok) return 0;
    std::memcpy(idNodes, nodes.data(), sizeof idNodes);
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
    countListed();
    return 1;
}
