// The movement grid's saved-game block: both layers' blocked-direction masks
// and danger costs, every unit's chain of path goals in chain order, the
// sectors the last search reached and the search budget's debt. The search
// workspace is not saved: every search clears it first.
#include <cstring>
#include <string>
#include <vector>

#include "world/movement/move_grid.h"
#include "world/checksum_hash.h"

namespace {
constexpr int kLayers = 2;
constexpr int32_t kMaxGoals = kGoalNodes - 1;  // node 0 ends a chain
// Each saved goal is its x byte, its y byte and a zero word where the node's link would be, as
// loadBlock relinks the chains itself.
constexpr size_t kGoalBytes = 4;
constexpr size_t kSectorBytes = kSectorsAcross * kSectorsAcross;

bool mapSide(int32_t v) { return v >= 1 && v <= kGridSize; }
}  // namespace

// Fails only when the space can't be reserved, before a byte is written. checkBlock and loadBlock
// read the fields in this same order, so a change here needs the same change in both.
bool cMoveGrid::saveBlock(cSaveBody& out) const {
    int32_t units = 0;
    for (uint16_t head : goalHead) units += head != 0;
    const size_t cells = size_t(width_) * size_t(height_);
    // Per cell, each layer takes a mask byte and a danger byte; a chain takes 6 bytes (id and
    // length) besides its goals. A 64 x 64 map needs 2 * 2 * 4096 = 16384 cell bytes. With no
    // goals this is 4 bytes too many, since the unit count is then not written.
    if (!out.reserve(8 + 2 * kLayers * cells + 8 + 6 * size_t(units) + kGoalBytes * size_t(goalCount) + kSectorBytes + 4))
        return false;
    ByteBuffer& b = out.bytes;
    b.i32(width_), b.i32(height_);
    for (int layer = 0; layer < kLayers; ++layer)
        for (int x = 0; x < width_; ++x) {
            // The cells of a column lie side by side in memory, so one copy from y = 0 takes
            // height_ of them.
            b.bytes(&blockMask[layer][cCellGrid::index(x, 0)], size_t(height_));
            b.bytes(&dangerCost[layer][cCellGrid::index(x, 0)], size_t(height_));
        }
    b.i32(goalCount);
    if (goalCount > 0) {
        b.i32(units);
        for (int id = 1; id < kObjectPoolSize; ++id) {
            if (goalHead[id] == 0) continue;
            int32_t k = 0;
            // The length precedes the goals, so the chain is walked twice. The cap at kMaxGoals
            // ends the walk even if the links formed a loop.
            for (uint16_t n = goalHead[id]; n != 0 && k < kMaxGoals; n = goalNodes[n].next) ++k;
            b.u16(uint16_t(id)), b.i32(k);
            for (uint16_t n = goalHead[id]; n != 0 && k-- > 0; n = goalNodes[n].next) b.u8(goalNodes[n].x), b.u8(goalNodes[n].y), b.u16(0);
        }
    }
    b.bytes(sectorReached, kSectorBytes);
    // chooseHeading compares this with kExpansionBudget to postpone idle units, so a loaded game
    // must go on from the same value.
    b.i32(expansions);
    return true;
}

// Walks the block without changing the grid, so a refusal leaves the grid as it was. loadBlock
// repeats none of these range tests and relies on them.
bool cMoveGrid::checkBlock(tSaveCursor& in) const {
    const int32_t w = in.i32(), h = in.i32();
    if (!in.ok()) return in.refuse("the movement grid's sides are cut short");
    if (!mapSide(w)) return in.refuseOutside("width", w, 1, kGridSize);
    if (!mapSide(h)) return in.refuseOutside("height", h, 1, kGridSize);
    for (int layer = 0; layer < kLayers; ++layer)
        for (int x = 0; x < w; ++x) {
            // Skips the column's mask bytes, which may hold any value, and looks at the danger
            // bytes without moving past them; the skip after the loop does that.
            const uint8_t* danger = in.skip(size_t(h)) ? in.in.at(in.at, size_t(h)) : nullptr;
            if (!danger) return in.refuse("the movement grid's layer " + std::to_string(layer) + " is cut short");
            for (int y = 0; y < h; ++y)
                if (danger[y] < kDangerFloor || danger[y] > kDangerCap)
                    return in.refuse("its field dangerCost of layer " + std::to_string(layer) + " at " + std::to_string(x) +
                                     ", " + std::to_string(y) + " (" + std::to_string(danger[y]) + ") lies outside " +
                                     std::to_string(kDangerFloor) + " .. " + std::to_string(kDangerCap));
            in.skip(size_t(h));
        }
    const int32_t goals = in.i32();
    if (!in.ok()) return in.refuse("the movement grid's goal count is cut short");
    if (goals < 0 || goals > kMaxGoals) return in.refuseOutside("goalCount", goals, 0, kMaxGoals);
    if (goals > 0) {
        const int32_t units = in.i32();
        if (!in.ok()) return in.refuse("the movement grid's unit count is cut short");
        // Every listed unit has at least one goal, so there can't be more units than goals.
        if (units < 1 || units > goals) return in.refuseOutside("units", units, 1, goals);
        int32_t previous = 0, total = 0;
        for (int32_t u = 0; u < units; ++u) {
            const uint16_t id = in.u16();
            const int32_t k = in.i32();
            // Ids rise, so none comes twice; the chains add up to the count.
            const std::string chain = "goal chain " + std::to_string(u);
            if (!in.ok()) return in.refuse(chain + " is cut short");
            // As previous starts at 0, this also refuses id 0.
            if (id <= previous || id >= kObjectPoolSize)
                return in.refuse(chain + ": its unit " + std::to_string(id) + " does not rise past " + std::to_string(previous) +
                                 " below " + std::to_string(kObjectPoolSize));
            // With 5 goals and a first chain of 3, the next may hold 1 or 2. This also keeps a
            // negative length out of the size_t cast below.
            if (k < 1 || k > goals - total)
                return in.refuse(chain + ": its length " + std::to_string(k) + " lies outside 1 .. " + std::to_string(goals - total));
            if (!in.skip(kGoalBytes * size_t(k))) return in.refuse(chain + " is cut short");
            previous = id;
            total += k;
        }
        // Chains can only fall short here: 2 + 2 against a count of 5 is refused.
        if (total != goals)
            return in.refuse("its field goalCount " + std::to_string(goals) + " differs from the " + std::to_string(total) +
                             " goals of its chains");
    }
    return in.skip(kSectorBytes + 4) || in.refuse("the movement grid's sectors are cut short");
}

bool cMoveGrid::loadBlock(tSaveCursor& in) {
    const int32_t w = in.i32(), h = in.i32();
    for (int layer = 0; layer < kLayers; ++layer)
        for (int x = 0; x < w; ++x) {
            in.bytes(&blockMask[layer][cCellGrid::index(x, 0)], size_t(h));
            in.bytes(&dangerCost[layer][cCellGrid::index(x, 0)], size_t(h));
        }
    // A fresh node pool: 1..8190 chained in order, 8191 last.
    std::memset(goalHead, 0, sizeof goalHead);
    for (int i = 0; i < kGoalNodes; ++i) goalNodes[i] = {0, 0, uint16_t(i + 1 < kGoalNodes ? i + 1 : 0)};
    // The loop linked node 0 to node 1, but 0 ends a chain and must lead nowhere.
    goalNodes[0].next = 0;
    goalFree = 1;
    goalCount = 0;
    // Only tells whether a unit count follows; goalCount restarts from 0 instead of taking this
    // value.
    const int32_t goals = in.i32();
    const int32_t units = goals > 0 ? in.i32() : 0;
    std::vector<tCellNode> chain;
    for (int32_t u = 0; u < units; ++u) {
        const uint16_t id = in.u16();
        chain.resize(size_t(in.i32()));
        for (tCellNode& c : chain) c.x = in.u8(), c.y = in.u8(), c.next = in.u16();
        // Goals go in at the head, so the last is pushed first.
        for (size_t i = chain.size(); i-- > 0;) pushGoal(id, chain[i].x, chain[i].y);
    }
    in.bytes(sectorReached, kSectorBytes);
    expansions = in.i32();
    return in.ok();
}

// The search workspace (searchGrid, the queue and its buckets) is cleared by
// every search before it is read, and stays out.
uint64_t cMoveGrid::syncChecksum(uint64_t h) const {
    h = checksumBytes(h, blockMask, sizeof blockMask);
    h = checksumBytes(h, dangerCost, sizeof dangerCost);
    h = checksumBytes(h, &goalCount, sizeof goalCount);
    if (goalCount > 0) {
        // The ids that hold goals first, without a branch per id, so that the
        // chain of hashes through them runs without mispredictions.
        uint16_t holders[kObjectPoolSize];
        size_t count = 0;
        for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
            holders[count] = id;
            // A slot is kept only if its id has a chain, otherwise the next id overwrites it. With
            // chains at 2 and 5, holders begins 2, 5 and count is 2.
            count += goalHead[id] != 0;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint16_t id = holders[i];
            // Hashes goals in chain order but not node numbers, so the same chains in other nodes
            // give the same sum. Unit 3 with a goal at 10, 20 gives 0x00030A14.
            for (uint16_t n = goalHead[id]; n != 0; n = goalNodes[n].next)
                h = checksumWord(h, uint32_t(id) << 16 | uint32_t(goalNodes[n].x) << 8 | goalNodes[n].y);
        }
    }
    h = checksumBytes(h, sectorReached, sizeof sectorReached);
    return checksumWord(h, uint32_t(expansions));
}
