// The guard map: the packed id-list pool, guard registration by 16 x 16 square,
// the in-range lists kept current as objects cross cells, the threat queries,
// and the "[GUARD_MSK]" masks and shapes every range and sight test uses.
#include "world/sight/lista.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/byte_codec.h"
#include "base/data_file.h"
#include "base/empty_hook.h"
#include "base/log_file.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/economy/research_tree.h"
#include "world/map/cell_grid.h"
#include "world/map/hero_records.h"
#include "world/sight/target_rules.h"
#include "world/sight/targeting.h"

cLista* lista = nullptr;
tListaHooks listaHooks;
tMapSize battleMapSize;

namespace {

constexpr uint8_t kNotRegistered = 255;

const tObject* objectAt(uint16_t id) {
    return isObjectIdInRange(id) ? &objectPool[id] : nullptr;
}

// Research that adds to the weapon range of a type: {type, research}.
constexpr int16_t kRangeResearch[][2] = {
    {4, 60}, {4, 61}, {10, 60}, {10, 61}, {18, 46}, {30, 141}, {33, 141}, {42, 124}, {43, 124},
};

// The place of the first `id` in `ids`, ids.size() when it is absent. A
// crowd's guard lists run to a hundred entries and more, and every cell
// change searches some of them: sixteen ids go to a compare.
size_t placeOf(const std::vector<uint16_t>& ids, uint16_t id) {
    const size_t n = ids.size();
    const uint16_t* const p = ids.data();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi16(int16_t(id));
    const auto hits = [&](size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, key)));
    };
    for (; i + 16 <= n; i += 16) {
        const unsigned low = hits(i), high = hits(i + 8);
        if ((low | high) == 0) continue;
        return low != 0 ? i + size_t(std::countr_zero(low)) / 2 : i + 8 + size_t(std::countr_zero(high)) / 2;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == id) return i;
    return n;
}

// The place of the last `id` in `ids`, ids.size() when it is absent. A
// list with no id twice is searched from its end: an object that moves
// along a guard's list comes last at each step, and mostly few objects
// have been put on after it.
size_t lastPlaceOf(const std::vector<uint16_t>& ids, uint16_t id) {
    const size_t n = ids.size();
    const uint16_t* const p = ids.data();
    size_t i = n;
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi16(int16_t(id));
    const auto hits = [&](size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, key)));
    };
    for (; i >= 8; i -= 8)
        if (const unsigned h = hits(i - 8); h != 0) return i - 8 + size_t(31 - std::countl_zero(h)) / 2;
#endif
    while (i > 0)
        if (p[--i] == id) return i;
    return n;
}

}  // namespace

cLista::cLista() {
    std::memset(circleMask, 0, sizeof circleMask);
    std::memset(shapeStart, 0, sizeof shapeStart);
    std::memset(shapeCount, 0, sizeof shapeCount);
    std::memset(sightGrid, kSightNeverExplored, sizeof sightGrid);
    std::memset(visionShare, 0, sizeof visionShare);
    buildRingRows();
    clearGuardLists();
}

void cLista::clearGuardLists() {
    std::memset(mapaGuard, 0, sizeof mapaGuard);
    std::memset(listaGuard, 0, sizeof listaGuard);
    std::memset(guardBest, 0, sizeof guardBest);
    std::memset(registeredRange_, kNotRegistered, sizeof registeredRange_);
    std::memset(listedIn_, 0, sizeof listedIn_);
    // Every node free, chained in number order from node 1, and the free
    // stack as freeFromChain reads that chain (its top node 1): made once and
    // copied, since a fuzz target or a test clears a world for every case.
    static const std::vector<tGuardNode> chained = [] {
        std::vector<tGuardNode> nodes(kGuardNodes, tGuardNode{0, 0});
        for (int n = 1; n < kGuardNodes - 1; ++n) setNext(nodes[size_t(n)], uint16_t(n + 1));
        return nodes;
    }();
    static const std::vector<uint16_t> stack = [] {
        std::vector<uint16_t> nodes(kGuardNodes - 1);
        for (size_t i = 0; i < nodes.size(); ++i) nodes[i] = uint16_t(kGuardNodes - 1 - i);
        return nodes;
    }();
    std::memcpy(idNodes, chained.data(), sizeof idNodes);
    nodeFree = 1;
    nodeCount = 0;
    freeStack_ = stack;
    pristineFree_ = freeStack_.size();
    for (tFlatList& f : flat_) {
        f.ids.clear();
        f.nodes.clear();
        f.valid = f.unique = true;
    }
    forgetAllFoes();
}

cLista::~cLista() = default;

// --- masks and shapes ---------------------------------------------------------

int cLista::loadSightShapes(const std::string& dataFile) {
    std::FILE* f = openDataSection(dataFile, "[GUARD_MSK]");
    if (!f) {
        logLine("Reading guard and fog masks: no [GUARD_MSK] section in %s", dataFile.c_str());
        return 0;
    }
    // The blob follows the fixed part; everything to the end of the file is the
    // most it may claim, and adoptSightShapes checks the claim.
    std::vector<uint8_t> bytes(kGuardMskBlobOffset);
    int32_t blobSize = 0;
    bool ok = readBytes(f, bytes.data(), bytes.size());
    if (ok) {
        blobSize = loadLe<int32_t>(bytes.data() + kGuardMskBlobSizeOffset);
        ok = blobSize >= 0 && blobSize <= bytesToEnd(f);
    }
    if (ok) {
        bytes.resize(kGuardMskBlobOffset + size_t(blobSize));
        ok = readBytes(f, bytes.data() + kGuardMskBlobOffset, size_t(blobSize));
    }
    std::fclose(f);
    if (!ok || !adoptSightShapes(bytes.data(), bytes.size())) {
        logLine("Reading guard and fog masks: [GUARD_MSK] in %s is malformed", dataFile.c_str());
        return 0;
    }
    return 1;
}

int cLista::adoptSightShapes(const uint8_t* section, size_t size) {
    ByteReader in(section, size);
    if (size < kGuardMskBlobOffset) return 0;
    const int32_t blobSize = in.i32(kGuardMskBlobSizeOffset);
    if (blobSize < 0 || size_t(blobSize) != size - kGuardMskBlobOffset) return 0;
    uint16_t counts[kMaskRadii][kShapeDirections];
    uint32_t starts[kMaskRadii][kShapeDirections];
    const uint8_t* blob = section + kGuardMskBlobOffset;
    for (int i = 0; i < kShapeCount; ++i) {
        const uint16_t c = in.u16(kGuardMskCountsOffset + 2 * size_t(i));
        const int32_t o = in.i32(kGuardMskOffsetsOffset + 4 * size_t(i));
        // Every pair of every shape must lie in the blob and inside the masks'
        // 32 x 32 square, so the inner loops can index without checks.
        if (o < 0 || int64_t(o) + 2 * int64_t(c) > blobSize) return 0;
        for (int k = 0; k < c; ++k) {
            const int dx = int8_t(blob[o + 2 * k]), dy = int8_t(blob[o + 2 * k + 1]);
            if (dx < -16 || dx > 15 || dy < -16 || dy > 15) return 0;
        }
        counts[i / kShapeDirections][i % kShapeDirections] = c;
        starts[i / kShapeDirections][i % kShapeDirections] = uint32_t(o);
    }
    std::memcpy(circleMask, section + kGuardMskCircleOffset, sizeof circleMask);
    buildRingRows();
    std::memcpy(shapeCount, counts, sizeof counts);
    std::memcpy(shapeStart, starts, sizeof starts);
    shapeBlob.assign(blob, blob + blobSize);
    shapesLoaded_ = true;
    std::memset(ringShapeBuilt_, 0, sizeof ringShapeBuilt_);
    return 1;
}

void cLista::buildRingRows() {
    // Each mask as rows of bits, once cut to the box of its own radius.
    uint32_t whole[kMaskRadii][kMaskSide], boxed[kMaskRadii][kMaskSide];
    for (int r = 0; r < kMaskRadii; ++r)
        for (int column = 0; column < kMaskSide; ++column) {
            uint32_t bits = 0;
            for (int row = 0; row < kMaskSide; ++row)
                if (circleMask[r][column * kMaskSide + row] != 0) bits |= 1u << row;
            whole[r][column] = bits;
            const bool inBox = column >= 16 - r && column <= 16 + r;
            const uint32_t rows = uint32_t((uint64_t(1) << (2 * r + 1)) - 1) << (16 - r);
            boxed[r][column] = inBox ? bits & rows : 0;
        }
    for (int r = 0; r < kMaskRadii; ++r)
        for (int m = 0; m < kMaskRadii; ++m)
            for (int column = 0; column < kMaskSide; ++column)
                ringRows_[r][m][column] = boxed[r][column] & ~whole[m][column];
}

void cLista::freeSightShapes() {
    shapesLoaded_ = false;
    std::memset(ringShapeBuilt_, 0, sizeof ringShapeBuilt_);
    shapeBlob.clear();
    shapeBlob.shrink_to_fit();
    std::memset(shapeStart, 0, sizeof shapeStart);
    std::memset(shapeCount, 0, sizeof shapeCount);
}

// --- id lists -------------------------------------------------------------------

void cLista::setNext(tGuardNode& n, uint16_t next) {
    n.w0 = (n.w0 & 0x00FFFFFFu) | (uint32_t(next & 0xFF) << 24);
    n.w1 = (n.w1 & 0x00FFFFFFu) | (uint32_t(next >> 8) << 24);
}

uint16_t cLista::slot(const tGuardNode& n, int s) {
    const uint32_t w = s < 2 ? n.w0 : n.w1;
    return uint16_t((s & 1 ? w >> 12 : w) & 0xFFF);
}

void cLista::setSlot(tGuardNode& n, int s, uint16_t id) {
    uint32_t& w = s < 2 ? n.w0 : n.w1;
    const int shift = s & 1 ? 12 : 0;
    w = (w & ~(0xFFFu << shift)) | (uint32_t(id & 0xFFF) << shift);
}

uint16_t cLista::takeNode() {
    const uint16_t n = freeStack_.back();
    freeStack_.pop_back();
    if (freeStack_.size() < pristineFree_) pristineFree_ = freeStack_.size();
    nodeFree = freeStack_.empty() ? 0 : freeStack_.back();
    if (++nodeCount > nodeHighWater_) nodeHighWater_ = nodeCount;
    return n;
}

uint16_t cLista::takeClearedNode() {
    const uint16_t n = takeNode();
    idNodes[n] = {0, 0};
    return n;
}

void cLista::giveNode(uint16_t n) {
    freeStack_.push_back(n);
    nodeFree = n;
    --nodeCount;
    VESKARN_MIRROR_CHECK(freeStack_.size() + size_t(nodeCount) == size_t(kGuardNodes - 1), "the guard lists' node pool");
}

void cLista::freeFromChain() {
    freeStack_.clear();
    for (uint16_t n = nodeFree; n != 0; n = nextNode(idNodes[n])) freeStack_.push_back(n);
    std::reverse(freeStack_.begin(), freeStack_.end());
    pristineFree_ = freeStack_.size();
}

void cLista::noteRefusal() {
    ++refusedInserts_;
    if (!refusalLogged_) {
        refusalLogged_ = true;
        logLine("Guard map: the id-list pool is full; an object was left off a list");
    }
}

int cLista::listInsert(uint16_t& head, uint16_t id) {
    const int list = flatOf(head);
    if (nodeFree == 0) {
        // A move refused its insert still took the object off the list.
        if (moveOnInsert_) removeFlat(head, list, id);
        noteRefusal();
        return 0;
    }
    if (list < 0 || !flat_[list].valid) return insertByNodes(head, id);
    // An id whose stored 12 bits are zero would leave an empty slot: the
    // list goes back to its nodes for it.
    if ((id & 0xFFF) == 0) {
        writeListNodes(list, idNodes);
        flat_[list].valid = false;
        const int inserted = insertByNodes(head, id);
        flat_[list] = flatFromNodes(head);
        return inserted;
    }
    tFlatList& f = flat_[list];
    VESKARN_MIRROR_CHECK(flatSound(list), "a flat guard list");
    VESKARN_MIRROR_CHECK(!insertKnownAbsent_ || placeOf(f.ids, id) == f.ids.size(), "a list the object just left");
    if (moveOnInsert_) {
        const size_t at = lastPlaceOf(f.ids, id);
        if (at != f.ids.size()) {
            moveToEnd(head, f, at, id);
            return 1;
        }
    } else if (!insertKnownAbsent_ && placeOf(f.ids, id) != f.ids.size()) {
        // An id past 12 bits never matches its stored form and is appended.
        return 1;
    }
    if (id > 0xFFF && placeOf(f.ids, id & 0xFFF) != f.ids.size()) f.unique = false;
    noteListedIn(list, id, 1);
    if (f.ids.size() % 4 == 0) {
        const uint16_t fresh = takeNode();
        if (f.nodes.empty()) head = fresh;
        f.nodes.push_back(fresh);
    }
    f.ids.push_back(uint16_t(id & 0xFFF));
    noteFoeAppended(head, id, true);
    return 1;
}

int cLista::insertByNodes(uint16_t& head, uint16_t id) {
    if (head == 0) {
        head = takeClearedNode();
        setSlot(idNodes[head], 0, id);
        noteListed(head, id, 1);
        noteFoeAppended(head, id, true);
        return 1;
    }
    uint16_t last = head;
    for (uint16_t n = head; n != 0; n = nextNode(idNodes[n])) {
        for (int s = 0; s < 4; ++s)
            if (slot(idNodes[n], s) == id) return 1;
        last = n;
    }
    appendAfter(head, last, id);
    return 1;
}

void cLista::countListed() {
    std::memset(listedIn_, 0, sizeof listedIn_);
    for (const uint16_t& head : listaGuard) forEachId(head, [&](uint16_t id) { ++listedIn_[id]; });
}

bool cLista::appendAfter(const uint16_t& head, uint16_t last, uint16_t id) {
    noteListed(head, id, 1);
    for (int s = 1; s < 4; ++s) {
        if (slot(idNodes[last], s) == 0) {
            setSlot(idNodes[last], s, id);
            // Lists fill their last node from the front; only one written
            // with an empty id can hold an id behind the gap.
            bool atEnd = true;
            for (int k = s + 1; k < 4; ++k)
                if (slot(idNodes[last], k) != 0) atEnd = false;
            noteFoeAppended(head, id, atEnd);
            return atEnd;
        }
    }
    const uint16_t fresh = takeClearedNode();
    setSlot(idNodes[fresh], 0, id);
    setNext(idNodes[last], fresh);
    noteFoeAppended(head, id, true);
    return true;
}

void cLista::listRemove(uint16_t& head, uint16_t id) {
    const int list = flatOf(head);
    if (list >= 0 && flat_[list].valid) {
        if (id != 0) return removeFlat(head, list, id);
        writeListNodes(list, idNodes);
    }
    removeByNodes(head, id);
    if (list >= 0) flat_[list] = flatFromNodes(head);
}

void cLista::removeByNodes(uint16_t& head, uint16_t id) {
    uint16_t found = 0, prev = 0, last = head;
    int foundSlot = 0;
    // The found id's place in walk order and the list's length, for the
    // attackable entries kept beside a guard's list.
    uint16_t at = 0, length = 0;
    for (uint16_t n = head; n != 0;) {
        const tGuardNode node = idNodes[n];
        uint16_t ids[4];
        idsOf(node, ids);
        for (int s = 0; s < 4; ++s) {
            if (found == 0 && ids[s] == id) found = n, foundSlot = s, at = length;
            if (ids[s] != 0) ++length;
        }
        const uint16_t next = nextNode(node);
        if (next != 0) prev = n;
        last = n;
        n = next;
    }
    if (found == 0) return;
    noteListed(head, id, -1);
    noteFoeRemoved(head, id, at, length);
    int lastSlot = 3;
    while (slot(idNodes[last], lastSlot) == 0) --lastSlot;
    setSlot(idNodes[found], foundSlot, slot(idNodes[last], lastSlot));
    setSlot(idNodes[last], lastSlot, 0);
    if (lastSlot != 0) return;
    if (prev == 0) head = 0; else setNext(idNodes[prev], 0);
    giveNode(last);
}

void cLista::listFree(uint16_t& head) {
    forEachId(head, [&](uint16_t id) { noteListed(head, id, -1); });
    const int list = flatOf(head);
    if (list >= 0 && flat_[list].valid) {
        for (const uint16_t n : flat_[list].nodes) giveNode(n);
    } else {
        for (uint16_t n = head; n != 0;) {
            const uint16_t next = nextNode(idNodes[n]);
            giveNode(n);
            n = next;
        }
    }
    head = 0;
    forgetFoes(head);
    if (list >= 0) {
        // Emptied in place: a guard registered again soon fills its list
        // anew, and keeps the room it had.
        tFlatList& f = flat_[list];
        f.ids.clear();
        f.nodes.clear();
        f.valid = true;
        f.unique = true;
    }
}

// --- flat lists and their nodes ---------------------------------------------------

int cLista::flatOf(const uint16_t& head) const {
    // The head's distance from each array as an unsigned number: one compare
    // each, sound for a head that lies elsewhere (before the array it wraps
    // to a huge distance).
    const uintptr_t at = reinterpret_cast<uintptr_t>(&head);
    const uintptr_t inSquares = at - reinterpret_cast<uintptr_t>(mapaGuard);
    if (inSquares < sizeof mapaGuard) return int(inSquares / sizeof(uint16_t));
    const uintptr_t inGuards = at - reinterpret_cast<uintptr_t>(listaGuard);
    if (inGuards < sizeof listaGuard) return kGuardSquares + int(inGuards / sizeof(uint16_t));
    return -1;
}

cLista::tFlatList cLista::flatFromNodes(uint16_t head) const {
    tFlatList f;
    for (uint16_t n = head; n != 0; n = nextNode(idNodes[n])) {
        uint16_t ids[4];
        idsOf(idNodes[n], ids);
        // Every node but the last is full, and the last fills from the
        // front: the n-th id then lies in node n / 4, slot n % 4.
        const bool full = ids[0] && ids[1] && ids[2] && ids[3];
        const bool lastNode = nextNode(idNodes[n]) == 0;
        const bool front = ids[0] && (ids[1] || !ids[2]) && (ids[2] || !ids[3]);
        if (!(full || (lastNode && front))) f.valid = false;
        f.nodes.push_back(n);
        for (uint16_t v : ids)
            if (v != 0) f.ids.push_back(v);
    }
    if (!f.valid) f.ids.clear(), f.nodes.clear();
    std::vector<uint16_t> sorted = f.ids;
    std::sort(sorted.begin(), sorted.end());
    f.unique = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    return f;
}

bool cLista::flatSound(int list) const {
    const uint16_t head = list < kGuardSquares ? mapaGuard[list] : listaGuard[list - kGuardSquares];
    const tFlatList& f = flat_[list];
    if (!f.valid || f.nodes.size() != (f.ids.size() + 3) / 4) return false;
    if (head != (f.nodes.empty() ? 0 : f.nodes.front())) return false;
    return std::find(f.ids.begin(), f.ids.end(), uint16_t(0)) == f.ids.end();
}

void cLista::rebuildAllFlat() {
    for (int i = 0; i < kGuardSquares; ++i) flat_[i] = flatFromNodes(mapaGuard[i]);
    for (int i = 0; i < kGuardObjects; ++i) flat_[kGuardSquares + i] = flatFromNodes(listaGuard[i]);
}

void cLista::writeListNodes(int list, tGuardNode* nodes) const {
    const tFlatList& f = flat_[list];
    for (size_t k = 0; k < f.nodes.size(); ++k) {
        tGuardNode& node = nodes[f.nodes[k]];
        node = {0, 0};
        for (size_t s = 0; s < 4 && 4 * k + s < f.ids.size(); ++s) setSlot(node, int(s), f.ids[4 * k + s]);
        setNext(node, k + 1 < f.nodes.size() ? f.nodes[k + 1] : 0);
    }
}

void cLista::writeNodesTo(tGuardNode* nodes) const {
    for (int list = 0; list < kFlatLists; ++list)
        if (flat_[list].valid) writeListNodes(list, nodes);
    // Free nodes given back since the pool was last written hold nothing
    // and point to the one below them; those below were never taken since.
    for (size_t i = pristineFree_; i < freeStack_.size(); ++i) {
        tGuardNode& node = nodes[freeStack_[i]];
        node = {0, 0};
        setNext(node, i == 0 ? 0 : freeStack_[i - 1]);
    }
}

bool cLista::poolSound() const {
    size_t inFlatLists = 0;
    for (const tFlatList& f : flat_) inFlatLists += f.valid ? f.nodes.size() : 0;
    return freeStack_.size() + size_t(nodeCount) == size_t(kGuardNodes - 1) && inFlatLists <= size_t(nodeCount) &&
           nodeFree == (freeStack_.empty() ? 0 : freeStack_.back()) && pristineFree_ <= freeStack_.size();
}

void cLista::writeNodes() {
    writeNodesTo(idNodes);
    pristineFree_ = freeStack_.size();
}

// The node walk's removal, read off the flat list: the last id takes the
// removed one's place, and a node left empty goes back to the pool.
void cLista::removeFlat(uint16_t& head, int list, uint16_t id) {
    tFlatList& f = flat_[list];
    VESKARN_MIRROR_CHECK(flatSound(list), "a flat guard list");
    const size_t at = f.unique ? lastPlaceOf(f.ids, id) : placeOf(f.ids, id);
    const size_t length = f.ids.size();
    if (at == length) return;
    noteListedIn(list, id, -1);
    noteFoeRemoved(head, id, uint16_t(at), uint16_t(length));
    f.ids[at] = f.ids[length - 1];
    f.ids.pop_back();
    if ((length - 1) % 4 != 0) return;
    const uint16_t last = f.nodes.back();
    f.nodes.pop_back();
    if (f.nodes.empty()) head = 0;
    giveNode(last);
}

// removeFlat then the append of listInsert, for a list of at least two ids
// whose removal gives no node back: the last id takes the object's place and
// the object comes last.
void cLista::moveToEnd(const uint16_t& head, tFlatList& f, size_t at, uint16_t id) {
    const size_t length = f.ids.size();
    VESKARN_MIRROR_CHECK(f.unique && length % 4 != 1 && f.ids[at] == id, "a guard list the object moves along");
    f.ids[at] = f.ids[length - 1];
    f.ids[length - 1] = id;
    noteFoeMoved(head, id, uint16_t(at), uint16_t(length));
}

bool cLista::listContains(const uint16_t& head, uint16_t id) const {
    bool found = false;
    // A zero id is an empty slot, which forEachId never hands out.
    forEachId(head, [&](uint16_t v) { found = found || (v == id && v != 0); });
    return found;
}

std::vector<uint16_t> cLista::listIds(const uint16_t& head) const {
    std::vector<uint16_t> ids;
    forEachId(head, [&](uint16_t v) { ids.push_back(v); });
    return ids;
}

bool cLista::headOfFlatList(uint16_t head) const {
    if (head == 0) return false;
    for (const tFlatList& f : flat_)
        if (f.valid && !f.nodes.empty() && f.nodes.front() == head) return true;
    return false;
}

// --- geometry -----------------------------------------------------------------

int cLista::inCircle(int centreX, int centreY, int x, int y, int radius) const {
    const int dx = x - centreX, dy = y - centreY;
    if (dx > radius || dx < -radius || dy > radius || dy < -radius) return 0;
    if (radius > kMaskRadii - 1) return 1;
    return circleMask[radius][(dx + 16) * kMaskSide + dy + 16] != 0;
}

int cLista::inRangeRing(uint16_t id, int x, int y, int r, int m) const {
    const tObject* o = objectAt(id);
    return o && ringHolds(*o, o->info(), x, y, r, m);
}

bool cLista::ringHolds(const tObject& o, const tTypeInfo* t, int x, int y, int r, int m) const {
    r = clampRadius(r);
    m = clampRadius(m);
    auto holds = [&](int cx, int cy) { return ringAround(cx, cy, x, y, r, m); };
    if (!t || t->kind != TYPEKIND_BUILDING) return holds(o.xCel, o.yCel);
    for (int j = 0; j < kFootprintColumns; ++j)
        for (int i = 0; i < kFootprintRows; ++i)
            if (t->footprint[j][i] == 1 && holds(o.xCel + j - 3, o.yCel + i - 4)) return true;
    return false;
}

int cLista::guardRangeOf(uint16_t id) {
    const tObject* o = objectAt(id);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (!t) return 0;
    int range = t->range;
    if (o->variant != kNoHero) range = heroRange(o->variant);
    if (researchTree) {
        for (const auto& rr : kRangeResearch)
            if (rr[0] == o->tipo && researchTree->isCompleted(rr[1], o->techOwner))
                range += researchTree->effectValue(rr[1]);
    }
    return clampRadius(uint8_t(range));
}

int cLista::guardMinRangeOf(uint16_t id) {
    const tObject* o = objectAt(id);
    const tTypeInfo* t = o ? o->info() : nullptr;
    return t ? clampRadius(t->minRange) : 0;
}

int cLista::sightRadiusOf(uint16_t id) {
    const tObject* o = objectAt(id);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (!t) return 0;
    int sight = t->sight;
    if (o->variant != kNoHero) sight = heroSight(o->variant);
    return clampRadius(sight);
}

// --- guards -------------------------------------------------------------------

template <class F>
void cLista::forEachSquare(int x, int y, int r, F&& f) const {
    const int x0 = (x - r < 0 ? 0 : x - r) / 16;
    const int x1 = (x + r > battleMapSize.width - 1 ? battleMapSize.width - 1 : x + r) / 16;
    const int y0 = (y - r < 0 ? 0 : y - r) / 16;
    const int y1 = (y + r > battleMapSize.height - 1 ? battleMapSize.height - 1 : y + r) / 16;
    for (int sx = x0; sx <= x1; ++sx)
        for (int sy = y0; sy <= y1; ++sy) f(sx * 16 + sy);
}

void cLista::addGuard(uint16_t id, int r, int m) {
    const tObject* o = objectAt(id);
    if (!o) return;
    r = clampRadius(r);
    // A guard registered again with another range (a research widened it)
    // keeps its old squares until it is removed, so it is removed from the union.
    const uint8_t before = registeredRange_[id];
    registeredRange_[id] = uint8_t(before == kNotRegistered || r > before ? r : before);
    forEachSquare(o->xCel, o->yCel, r, [&](int sq) { listInsert(mapaGuard[sq], id); });
    scanGuardRange(id, r, m);
}

void cLista::scanGuardRange(uint16_t id, int r, int m) {
    const tObject* o = objectAt(id);
    if (!o) return;
    const cRulesBatch batch(*this);
    const int cx = o->xCel, cy = o->yCel;
    m = clampRadius(m);
    // The ids a flat list holds and those this scan puts on it are stamped,
    // so the insert of any other id needs no search of the list; a building
    // met in several cells is put on once. Nothing frees a node during the
    // scan, so once the pool is full every insert is refused as listInsert
    // refuses it.
    const bool stamped = flat_[kGuardSquares + id].valid;
    if (++scanStamp_ == 0) std::fill(scanSeen_.begin(), scanSeen_.end(), 0u), scanStamp_ = 1;
    if (stamped)
        for (const uint16_t v : flat_[kGuardSquares + id].ids) scanSeen_[v & 0xFFF] = scanStamp_;
    const targetrules::cActorRules rules = keptRulesOf(id);
    insertRules_ = &rules;
    const auto put = [&](uint16_t v) {
        if (!stamped || nodeFree == 0) {
            listInsert(listaGuard[id], v);
            return;
        }
        if (scanSeen_[v] == scanStamp_) return;
        scanSeen_[v] = scanStamp_;
        insertKnownAbsent_ = true;
        listInsert(listaGuard[id], v);
        insertKnownAbsent_ = false;
    };
    if (!hasSightShapes()) {
        insertRules_ = nullptr;
        pickBestTarget(id);
        return;
    }
    // The disc's cells outside the minimum range, in the shape's order; the
    // interior test is needed only where the disc's box may leave it.
    const std::vector<tShapeCell>& ring = ringShape(clampRadius(r), m);
    const bool inside =
        cx - 16 > 0 && cx + 15 < battleMapSize.width - 1 && cy - 16 > 0 && cy + 15 < battleMapSize.height - 1;
    for (const tShapeCell c : ring) {
        const int x = cx + c.dx, y = cy + c.dy;
        if (!inside && !battleMapSize.interior(x, y)) continue;
        const uint32_t w = cellGrid->word(x, y);
        const uint16_t air = uint16_t((w & CELL_OBJ_AER_MASK) >> CELL_OBJ_AER_SHIFT);
        const uint16_t ground = uint16_t(w & CELL_OBJ_TER_MASK);
        if (air != 0 && air != id) put(air);
        if (ground != 0 && ground != id) put(ground);
    }
    insertRules_ = nullptr;
    pickBestTarget(id);
}

const std::vector<tShapeCell>& cLista::ringShape(int r, int m) {
    std::vector<tShapeCell>& ring = ringShapes_[r][m];
    if (!ringShapeBuilt_[r][m]) {
        ring.clear();
        const tShapeCell* s = shape(r, kFullDisc);
        for (int k = 0; k < shapeCount[r][kFullDisc]; ++k)
            if (!inCircle(0, 0, s[k].dx, s[k].dy, m)) ring.push_back(s[k]);
        ringShapeBuilt_[r][m] = true;
    }
    VESKARN_MIRROR_CHECK(ring.size() == size_t(std::count_if(shape(r, kFullDisc), shape(r, kFullDisc) + shapeCount[r][kFullDisc],
                                                              [&](const tShapeCell& c) { return !inCircle(0, 0, c.dx, c.dy, m); })),
                         "a ring's cells kept from its shape");
    return ring;
}

void cLista::removeGuard(uint16_t id) {
    if (!isObjectIdInRange(id)) return;
    const uint8_t r = registeredRange_[id];
    if (r != kNotRegistered) {
        const tObject& o = objectPool[id];
        forEachSquare(o.xCel, o.yCel, r, [&](int sq) { listRemove(mapaGuard[sq], id); });
    } else {
        // Registered before this run knew its range (a restored game): every
        // square is cleared, so no stale entry can outlive the guard.
        for (uint16_t& head : mapaGuard) listRemove(head, id);
    }
    registeredRange_[id] = kNotRegistered;
    listFree(listaGuard[id]);
    guardBest[id] = 0;
}

void cLista::removeGuard(uint16_t id, int /*r*/) { removeGuard(id); }

int cLista::isGuard(uint16_t id) const {
    const tObject* o = objectAt(id);
    return o && listContains(mapaGuard[squareOf(o->xCel, o->yCel)], id);
}

void cLista::rescanGuardsOfTypes(int32_t player, int32_t typeA, int32_t typeB) {
    if (!objectLists) return;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        if (!objectLists->isUnit(id)) continue;
        const tObject& o = objectPool[id];
        if (o.player != player || (o.tipo != typeA && o.tipo != typeB) || !isGuard(id)) continue;
        addGuard(id, guardRangeOf(id), guardMinRangeOf(id));
    }
}

namespace {

// The cells of one step (or one cell twice) as a box, for a first test of
// many guards in a row: a guard whose footprint box widened by its range
// meets neither cell is skipped after two compares. It skips only guards
// the full test would refuse; a guard of unknown range is always tested.
class tReachBox {
public:
    tReachBox(int x, int y, int x2, int y2)
        : maxX_(std::max(x, x2)), maxY_(std::max(y, y2)), spanX_(std::abs(x - x2)), spanY_(std::abs(y - y2)) {}
    [[gnu::always_inline]] bool mayReach(uint8_t range, const tObject& o) const {
        if (range == kNotRegistered) return true;
        // A footprint box reaches columns xCel - 3 .. xCel + kFootprintColumns - 4 and rows yCel - 4 ..
        // yCel + kFootprintRows - 5; widened by the range r it meets the cells' columns when
        // 0 <= maxX - (xCel - 3 - r) <= kFootprintColumns - 1 + 2r + spanX, and likewise the rows.
        const int r = range;
        const unsigned fromLeft = unsigned(maxX_ - o.xCel + 3 + r), fromTop = unsigned(maxY_ - o.yCel + 4 + r);
        return fromLeft <= unsigned(kFootprintColumns - 1 + 2 * r + spanX_) &&
               fromTop <= unsigned(kFootprintRows - 1 + 2 * r + spanY_);
    }

    // Writes to `out`, in list order, the guards of `guards` (n of them)
    // that mayReach passes, and returns their count; of eight guards tested
    // at once, a unit's box is its own cell widened by its range, since its
    // ring holds no other cells. The cells, ranges and kinds go into 16-bit lanes, where the
    // sums stay exact while the box lies within a few thousand cells of the
    // map.
    [[gnu::noinline]] size_t inReach(const uint16_t* guards, size_t n, const uint8_t* ranges, uint16_t* out) const {
        size_t i = 0, found = 0;
#if defined(__SSE2__)
        constexpr size_t kAhead = 8;
        static_assert(offsetof(tObject, yCel) == offsetof(tObject, xCel) + 1);
        const tTypeInfo* const types = typeInfoTable;
        if (types && std::abs(maxX_) <= 4096 && std::abs(maxY_) <= 4096) {
            const __m128i fromX = _mm_set1_epi16(int16_t(maxX_)), fromY = _mm_set1_epi16(int16_t(maxY_));
            const __m128i spanX = _mm_set1_epi16(int16_t(spanX_)), spanY = _mm_set1_epi16(int16_t(spanY_));
            // What a footprint box adds: 3 columns to the left and 4 rows
            // above, kFootprintColumns - 1 columns and kFootprintRows - 1 rows in all.
            const __m128i leftOfAnchor = _mm_set1_epi16(3), aboveAnchor = _mm_set1_epi16(4);
            const __m128i footprintX = _mm_set1_epi16(kFootprintColumns - 1);
            const __m128i footprintY = _mm_set1_epi16(kFootprintRows - 1);
            const __m128i lowByte = _mm_set1_epi16(0xFF), unknown = _mm_set1_epi16(kNotRegistered);
            const __m128i zero = _mm_setzero_si128();
            for (; i + 8 <= n; i += 8) {
                // The records a block ahead are fetched (at the end, this block's again):
                // the type and the cell lie on two cache lines in about half the records.
                const uint16_t* const next = guards + (i + 8 + kAhead <= n ? i + kAhead : i);
                __m128i cells = zero, range = zero, building = zero;
                // The cell's two bytes (x, then y) read as one word; a guard
                // without a type record has a unit's ring (as info() gives it).
#define VESKARN_GUARD_LANE(k)                                                                          \
    {                                                                                                  \
        const uint16_t g = guards[i + k];                                                              \
        __builtin_prefetch(&objectPool[next[k]].xCel);                                                 \
        __builtin_prefetch(&objectPool[next[k]].tipo);                                                 \
        const uint8_t* const record = reinterpret_cast<const uint8_t*>(objectPool) + size_t(g) * sizeof(tObject); \
        uint16_t xy, type;                                                                             \
        std::memcpy(&xy, record + offsetof(tObject, xCel), 2);                                         \
        std::memcpy(&type, record + offsetof(tObject, tipo), 2);                                       \
        cells = _mm_insert_epi16(cells, xy, k);                                                        \
        range = _mm_insert_epi16(range, ranges[g], k);                                                 \
        building = _mm_insert_epi16(building, isTypeId(type) && types[type].kind == TYPEKIND_BUILDING ? -1 : 0, k); \
    }
                VESKARN_GUARD_LANE(0) VESKARN_GUARD_LANE(1) VESKARN_GUARD_LANE(2) VESKARN_GUARD_LANE(3)
                VESKARN_GUARD_LANE(4) VESKARN_GUARD_LANE(5) VESKARN_GUARD_LANE(6) VESKARN_GUARD_LANE(7)
#undef VESKARN_GUARD_LANE
                const __m128i x = _mm_and_si128(cells, lowByte), y = _mm_srli_epi16(cells, 8);
                const __m128i twice = _mm_add_epi16(range, range);
                // fromLeft <= width as unsigned: the saturated difference is zero.
                const __m128i left =
                    _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(fromX, range), _mm_and_si128(building, leftOfAnchor)), x);
                const __m128i top =
                    _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(fromY, range), _mm_and_si128(building, aboveAnchor)), y);
                const __m128i width = _mm_add_epi16(_mm_add_epi16(spanX, twice), _mm_and_si128(building, footprintX));
                const __m128i height = _mm_add_epi16(_mm_add_epi16(spanY, twice), _mm_and_si128(building, footprintY));
                const __m128i over = _mm_or_si128(_mm_subs_epu16(left, width), _mm_subs_epu16(top, height));
                const __m128i pass = _mm_or_si128(_mm_cmpeq_epi16(over, zero), _mm_cmpeq_epi16(range, unknown));
                for (unsigned bits = unsigned(_mm_movemask_epi8(pass)) & 0x5555u; bits != 0; bits &= bits - 1)
                    out[found++] = guards[i + size_t(std::countr_zero(bits)) / 2];
            }
        }
#endif
        for (; i < n; ++i) {
            const uint16_t g = guards[i];
            out[found] = g;
            found += mayReach(ranges[g], objectPool[g]) ? 1 : 0;
        }
        return found;
    }

    // Calls visit(g), in list order, for each guard of `guards` (n of them)
    // that inReach lets through, and ahead(g) for the guard a few visits
    // later (to fetch what its visit reads). The test runs apart from the
    // visits, so its loop keeps what it reads in registers.
    template <class F, class A>
    [[gnu::always_inline]] void forEachInReach(const uint16_t* guards, size_t n, const uint8_t* ranges, F&& visit,
                                               A&& ahead) const {
        constexpr size_t kChunk = 512, kVisitsAhead = 4;
        uint16_t near[kChunk];
        for (size_t from = 0; from < n; from += kChunk) {
            const size_t count = inReach(guards + from, std::min(kChunk, n - from), ranges, near);
            for (size_t k = 0; k < std::min(count, kVisitsAhead); ++k) ahead(near[k]);
            for (size_t k = 0; k < count; ++k) {
                if (k + kVisitsAhead < count) ahead(near[k + kVisitsAhead]);
                visit(near[k]);
            }
        }
    }

private:
    int maxX_, maxY_, spanX_, spanY_;
};

}  // namespace

// The guards of the square of (x, y), other than `id`, whose ring holds (x, y).
template <class F>
void cLista::forEachGuardAt(uint16_t id, int x, int y, F&& f) const {
    const uint16_t& head = mapaGuard[squareOf(x, y)];
    const int list = flatOf(head);
    if (list < 0 || !flat_[list].valid) return forEachId(head, [&](uint16_t g) __attribute__((always_inline)) { guardHolding(id, g, x, y, f); });
    VESKARN_MIRROR_CHECK(flatSound(list), "a flat guard list");
    // A crowded square lists a hundred guards and more, most of them out of
    // reach, and each test reads the guard's record: the records a few
    // places ahead are fetched while the current one is tested.
    const std::vector<uint16_t>& guards = flat_[list].ids;
    tReachBox(x, y, x, y).forEachInReach(guards.data(), guards.size(), registeredRange_,
                                         [&](uint16_t g) __attribute__((always_inline)) { guardHolding(id, g, x, y, f); },
                                         [](uint16_t) {});
}

// Calls f(g) when g, other than `id`, is a guard whose ring holds (x, y).
template <class F>
void cLista::guardHolding(uint16_t id, uint16_t g, int x, int y, F& f) const {
    if (g != id && guardRingHolds(g, x, y)) f(g);
}

bool cLista::guardRingHolds(uint16_t g, int x, int y) const {
    const uint8_t registered = registeredRange_[g];
    const int r = registered == kNotRegistered ? guardRangeOf(g) : registered;
    // A ring holds no cell farther than the range from the guard's
    // footprint box, so the guards clearly out of reach are passed by.
    const tObject& o = objectPool[g];
    // A registered range was clamped when it was kept, and guardRangeOf clamps.
    const int reach = r;
    VESKARN_MIRROR_CHECK(reach == clampRadius(r), "a guard's clamped range");
    // inRangeRing(g, x, y, r, guardMinRangeOf(g)), reading the type once.
    // Callers have passed the guards clearly out of reach (tReachBox), and
    // a unit's ring tests its own square box first.
    const tTypeInfo* t = o.info();
    if (t && t->kind != TYPEKIND_BUILDING) return ringAround(o.xCel, o.yCel, x, y, reach, clampRadius(t->minRange));
    // A ring holds no cell farther than the range from the guard's
    // footprint box.
    const int dx = x - o.xCel, dy = y - o.yCel;
    if (dx < -3 - reach || dx > kFootprintColumns - 4 + reach || dy < -4 - reach ||
        dy > kFootprintRows - 5 + reach)
        return false;
    return ringHolds(o, t, x, y, r, t ? t->minRange : 0);
}

unsigned cLista::guardRingsHold(uint16_t g, int x, int y, int x2, int y2) const {
    const uint8_t registered = registeredRange_[g];
    const int r = registered == kNotRegistered ? guardRangeOf(g) : registered;
    const tObject& o = objectPool[g];
    const int reach = r;  // clamped, as in guardRingHolds
    VESKARN_MIRROR_CHECK(reach == clampRadius(r), "a guard's clamped range");
    // guardRingHolds for two cells, reading the guard's record once.
    const tTypeInfo* t = o.info();
    const int m = t ? t->minRange : 0;
    if (t && t->kind != TYPEKIND_BUILDING) {
        // Most guards are units: their ring is tested here, without the call.
        const int mm = clampRadius(m);
        return ringsAround(o.xCel, o.yCel, x, y, x2, y2, reach, mm);
    }
    const auto mayHold = [&](int cx, int cy) {
        const int dx = cx - o.xCel, dy = cy - o.yCel;
        return !(dx < -3 - reach || dx > kFootprintColumns - 4 + reach || dy < -4 - reach ||
                 dy > kFootprintRows - 5 + reach);
    };
    return (mayHold(x, y) && ringHolds(o, t, x, y, r, m) ? 1u : 0u) |
           (mayHold(x2, y2) && ringHolds(o, t, x2, y2, r, m) ? 2u : 0u);
}

void cLista::objectEntersCell(uint16_t id, int x, int y) {
    const cRulesBatch batch(*this);
    // An object no guard list holds (one just made, mostly) is absent from
    // each list it now joins: a square lists each of its guards once, so
    // each list gains it here only once, and no insert needs to search.
    const int list = flatOf(mapaGuard[squareOf(x, y)]);
    const bool absent = !mayBeListed(id) && list >= 0 && flat_[list].valid && flat_[list].unique;
    forEachGuardAt(id, x, y, [&](uint16_t g) {
        insertKnownAbsent_ = absent;
        insertAndPick(g, id);
        insertKnownAbsent_ = false;
    });
}

void cLista::objectLeavesCell(uint16_t id, int x, int y) {
    const cRulesBatch batch(*this);
    forEachGuardAt(id, x, y, [&](uint16_t g) {
        listRemove(listaGuard[g], id);
        if (guardBest[g] == id) pickBestTarget(g);
    });
}

void cLista::objectCrossesCell(uint16_t id, int fromX, int fromY, int toX, int toY) {
    const cRulesBatch batch(*this);
    const uint16_t& head = mapaGuard[squareOf(fromX, fromY)];
    const int list = flatOf(head);
    if (squareOf(toX, toY) != squareOf(fromX, fromY) || list < 0 || !flat_[list].valid) {
        objectLeavesCell(id, fromX, fromY);
        objectEntersCell(id, toX, toY);
        return;
    }
    VESKARN_MIRROR_CHECK(flatSound(list), "a flat guard list");
    // Both cells lie in one square: its guards are read once for both
    // rings. Taking the object off the lists and putting it on them changes
    // no guard's place, range or type, nor the square's list, so the guards
    // found here are those each walk would find, and the lists change in
    // the walks' order: every removal first, then every insert.
    const std::vector<uint16_t>& guards = flat_[list].ids;
    leaving_.clear();
    entering_.clear();
    if (++crossing_ == 0) {
        std::fill(leftStamp_.begin(), leftStamp_.end(), 0u);
        std::fill(movingStamp_.begin(), movingStamp_.end(), 0u);
        crossing_ = 1;
    }
    // A guard whose ring holds both cells takes the object off its list and
    // puts it back last; when the square lists each guard once, that is one
    // move done at the insert (see listInsert).
    const bool mayMove = flat_[list].unique && id != 0 && id <= 0xFFF;
    tReachBox(fromX, fromY, toX, toY).forEachInReach(guards.data(), guards.size(), registeredRange_,
                                                     [&](uint16_t g) __attribute__((always_inline)) {
        if (g == id) return;
        const unsigned holds = guardRingsHold(g, fromX, fromY, toX, toY);
        // The move leaves the pool alone only when the removal would give
        // no node back (and the insert then take none): the lists' nodes
        // and the free stack stay as the two steps leave them. Its choice
        // is made again at the insert, so the removal's is not needed, and
        // the guard joins only the inserts. No removal of the walk below
        // changes this guard's list, which the square lists once.
        if (holds == 3 && mayMove) {
            const tFlatList& f = flat_[kGuardSquares + g];
            if (f.valid && f.unique && f.ids.size() % 4 != 1) {
                movingStamp_[g] = crossing_;
                entering_.push_back(g);
                return;
            }
        }
        if (holds & 1) leaving_.push_back(g);
        if (holds & 2) entering_.push_back(g);
    }, [&](uint16_t g) __attribute__((always_inline)) {
        // The guard's list records are read at once when the object moves
        // along its list, and after the walk otherwise.
        prefetchListOf(g);
    });
    // Each change reads the next guard's list: its arrays are fetched one
    // guard ahead.
    if (!leaving_.empty()) prefetchListArrays(leaving_[0]);
    if (!entering_.empty()) prefetchListArrays(entering_[0]);
    // A list with no id twice that the removal shortened lacks the object
    // until it is put back, the only change to that list in between.
    for (size_t k = 0; k < leaving_.size(); ++k) {
        const uint16_t g = leaving_[k];
        if (k + 1 < leaving_.size()) prefetchListArrays(leaving_[k + 1]);
        const tFlatList& f = flat_[kGuardSquares + g];
        VESKARN_MIRROR_CHECK(movingStamp_[g] != crossing_, "a guard list the object moves along");
        const size_t before = f.valid && f.unique ? f.ids.size() : 0;
        listRemove(listaGuard[g], id);
        if (f.valid && f.ids.size() < before) leftStamp_[g] = crossing_;
        if (guardBest[g] == id) pickBestTarget(g);
    }
    for (size_t k = 0; k < entering_.size(); ++k) {
        const uint16_t g = entering_[k];
        if (k + 1 < entering_.size()) prefetchListArrays(entering_[k + 1]);
        insertKnownAbsent_ = leftStamp_[g] == crossing_;
        moveOnInsert_ = movingStamp_[g] == crossing_;
        leftStamp_[g] = 0;
        movingStamp_[g] = 0;
        insertAndPick(g, id);
        insertKnownAbsent_ = false;
        moveOnInsert_ = false;
    }
}

void cLista::retargetGuardsAt(uint16_t id, int x, int y) {
    const cRulesBatch batch(*this);
    forEachGuardAt(id, x, y, [&](uint16_t g) { pickBestTarget(g); });
}

int cLista::isCellThreatened(int x, int y, int32_t player) const {
    int threatened = 0;
    forEachGuardAt(0, x, y, [&](uint16_t g) {
        if (canPlayerAttack(player, g)) threatened = 1;
    });
    return threatened;
}

uint16_t cLista::isCellGuardedByType(int x, int y, int32_t player, int32_t type) const {
    uint16_t first = 0;
    forEachGuardAt(0, x, y, [&](uint16_t g) {
        if (first == 0 && objectPool[g].player == player && objectPool[g].tipo == type) first = g;
    });
    return first;
}
