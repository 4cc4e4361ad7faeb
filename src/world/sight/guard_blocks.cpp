// The 4 x 4 blocks kept beside the guard squares, in step with every append,
// removal and rebuild of a square list, so a cell change visits only the
// guards whose reach box meets its block, in the square list's order.
#include <algorithm>

#include "objects/object.h"
#include "objects/type_info.h"
#include "world/sight/lista.h"

namespace {

constexpr uint8_t kNoRangeKnown = 255;
constexpr int kBlocksPerSquareSide = 4;

template <class F>
void forEachBlockOf(int square, F&& f) {
    const int bx0 = (square / 16) * kBlocksPerSquareSide, by0 = (square % 16) * kBlocksPerSquareSide;
    for (int bx = bx0; bx < bx0 + kBlocksPerSquareSide; ++bx)
        for (int by = by0; by < by0 + kBlocksPerSquareSide; ++by) f(bx * 64 + by);
}

void forgetSquare(std::vector<uint16_t>& squares, int square) {
    const auto it = std::find(squares.begin(), squares.end(), uint16_t(square));
    if (it != squares.end()) squares.erase(it);
}

}  // namespace

int cLista::rangeAtVisit(uint16_t g) const {
    const uint8_t registered = registeredRange_[g];
    return registered == kNoRangeKnown ? guardRangeOf(g) : registered;
}

// A ring holds no cell farther than the range from the guard's footprint
// box, so the guards clearly out of reach are passed by.
bool cLista::withinReach(const tObject& o, int reach, int x, int y) {
    const int dx = x - o.xCel, dy = y - o.yCel;
    return !(dx < -3 - reach || dx > kFootprintColumns - 4 + reach || dy < -4 - reach ||
             dy > kFootprintRows - 5 + reach);
}

cLista::tGuardBox cLista::boxNow(uint16_t g) const {
    // The range of a guard this run did not register is read at each visit
    // and may change, so such a guard stays in every block.
    if (!isObjectIdInRange(g) || registeredRange_[g] == kNoRangeKnown) return tGuardBox{};
    const tObject& o = objectPool[g];
    return tGuardBox{o.xCel, o.yCel, uint8_t(clampRadius(registeredRange_[g]))};
}

bool cLista::boxMeetsBlock(const tGuardBox& box, int block) {
    if (box.reach == kAnyReach) return true;
    const int x0 = (block / kBlocksPerSide) * 4, y0 = (block % kBlocksPerSide) * 4;
    const int r = box.reach;
    const int gx0 = box.x - 3 - r, gx1 = box.x + kFootprintColumns - 4 + r;
    const int gy0 = box.y - 4 - r, gy1 = box.y + kFootprintRows - 5 + r;
    return gx0 <= x0 + 3 && x0 <= gx1 && gy0 <= y0 + 3 && y0 <= gy1;
}

bool cLista::blocksReadable(int square, int x, int y) const {
    // A cell off the 256 x 256 grid lands in a square by its low bits only.
    return blocksUsable_[square] && x >= 0 && x <= 0xFF && y >= 0 && y <= 0xFF;
}

bool cLista::blockMatchesSquare(int x, int y) const {
    const int square = squareOf(x, y);
    if (!flat_[square].valid) return false;
    const std::vector<uint16_t>& ids = flat_[square].ids;
    const std::vector<tBlockGuard>& block = blocks_[blockOf(x, y)];
    for (size_t k = 0; k < block.size(); ++k) {
        if (block[k].at >= ids.size() || ids[block[k].at] != block[k].id) return false;
        if (k > 0 && block[k - 1].at >= block[k].at) return false;
    }
    for (size_t at = 0; at < ids.size(); ++at) {
        const uint16_t g = ids[at];
        const bool needed = registeredRange_[g] == kNoRangeKnown ||
                            withinReach(objectPool[g], clampRadius(registeredRange_[g]), x, y);
        const bool held = std::any_of(block.begin(), block.end(), [&](const tBlockGuard& e) { return e.at == at; });
        if (needed && !held) return false;
    }
    return true;
}

void cLista::dropSquareBlocks(int square) {
    if (!blocksUsable_[square]) return;
    for (uint16_t id : flat_[square].ids) {
        forgetSquare(squaresOf_[id], square);
    }
    forEachBlockOf(square, [&](int b) { blocks_[b].clear(); });
    blocksUsable_[square] = false;
}

void cLista::buildSquareBlocks(int square) {
    if (blocksUsable_[square] || !flat_[square].valid) return;
    const std::vector<uint16_t>& ids = flat_[square].ids;
    std::vector<uint16_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return;
    blocksUsable_[square] = true;
    for (size_t at = 0; at < ids.size(); ++at) noteSquareAppendedAt(square, ids[at], uint16_t(at));
}

void cLista::noteSquareAppended(int square, uint16_t id) {
    if (!blocksUsable_[square]) return;
    noteSquareAppendedAt(square, id, uint16_t(flat_[square].ids.size() - 1));
}

void cLista::noteSquareAppendedAt(int square, uint16_t id, uint16_t at) {
    std::vector<uint16_t>& squares = squaresOf_[id];
    squares.push_back(uint16_t(square));
    if (squares.size() == 1) boxes_[id] = boxNow(id);
    placeInBlocks(id, square, at, false);
    keepBlocksOf(id);
}

void cLista::noteSquareSwapped(int square, uint16_t removed, uint16_t moved, uint16_t at) {
    if (!blocksUsable_[square]) return;
    forgetSquare(squaresOf_[removed], square);
    const auto byPlace = [](const tBlockGuard& e, uint16_t place) { return e.at < place; };
    forEachBlockOf(square, [&](int b) {
        std::vector<tBlockGuard>& block = blocks_[b];
        if (boxMeetsBlock(boxes_[removed], b)) {
            const auto gone = std::lower_bound(block.begin(), block.end(), at, byPlace);
            if (gone != block.end() && gone->id == removed) block.erase(gone);
        }
        // The moved guard came from the list's end, so it is the block's last.
        if (moved == removed || block.empty() || block.back().id != moved) return;
        block.back().at = at;
        const auto place = std::lower_bound(block.begin(), block.end() - 1, at, byPlace);
        std::rotate(place, block.end() - 1, block.end());
    });
}

void cLista::placeInBlocks(uint16_t g, int square, uint16_t at, bool drop) {
    forEachBlockOf(square, [&](int b) {
        std::vector<tBlockGuard>& block = blocks_[b];
        if (drop) {
            const auto old = std::find_if(block.begin(), block.end(), [&](const tBlockGuard& e) { return e.id == g; });
            if (old != block.end()) block.erase(old);
        }
        if (!boxMeetsBlock(boxes_[g], b)) return;
        // Appends, the common case, go last without a search.
        if (block.empty() || block.back().at < at) return block.push_back(tBlockGuard{g, at});
        const auto place = std::lower_bound(block.begin(), block.end(), at,
                                            [](const tBlockGuard& e, uint16_t p) { return e.at < p; });
        block.insert(place, tBlockGuard{g, at});
    });
}

void cLista::keepBlocksOf(uint16_t g) {
    if (g >= kGuardObjects || squaresOf_[g].empty()) return;
    const tGuardBox box = boxNow(g);
    if (box == boxes_[g]) return;
    boxes_[g] = box;
    for (uint16_t square : squaresOf_[g]) {
        const std::vector<uint16_t>& ids = flat_[square].ids;
        const uint16_t at = uint16_t(std::find(ids.begin(), ids.end(), g) - ids.begin());
        placeInBlocks(g, square, at, true);
    }
}
