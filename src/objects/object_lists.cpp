// Object ids: the unit, effect and free lists over one link array.
#include "objects/object_lists.h"

#include <bit>
#include <cstring>

#include "base/byte_codec.h"
#include "base/log_file.h"

cObjectLists* objectLists = nullptr;

namespace {

constexpr uint16_t kLastId = kObjectPoolSize - 1;


}  // namespace

cObjectLists::cObjectLists() { reset(); }

void cObjectLists::reset() {
    next_[0] = 0;
    for (int i = 1; i < kLastId; ++i) next_[i] = uint16_t(i + 1);
    next_[kLastId] = 0;
    head_[kUnits] = head_[kFxs] = 0;
    topoFree_ = 1;
    lastFree_ = kLastId;
    cursor_[kUnits] = cursor_[kFxs] = 0;
    count_[kUnits] = count_[kFxs] = 0;
    rebuildIndex();
    exhaustionLogged_ = false;
    refused_ = 0;
}

uint16_t cObjectLists::allocUnit() { return alloc(kUnits); }
uint16_t cObjectLists::allocFx() { return alloc(kFxs); }
bool cObjectLists::freeUnit(int id) { return release(kUnits, id); }
bool cObjectLists::freeFx(int id) { return release(kFxs, id); }

uint16_t cObjectLists::alloc(int list) {
    // The last free id is never handed out, so the free list is never empty
    // and a freed id always has a tail to go behind.
    if (topoFree_ == lastFree_) {
        ++refused_;
        if (!exhaustionLogged_) {
            logLine("Object pool full: %d units, %d effects", int(count_[kUnits]),
                    int(count_[kFxs]));
            exhaustionLogged_ = true;
        }
        return 0;
    }
    const uint16_t id = topoFree_;
    topoFree_ = next_[id];
    const uint16_t head = head_[list];
    next_[id] = head;
    prev_[id] = 0;
    if (head != 0) prev_[head] = id;
    head_[list] = id;
    where_[id] = list == kUnits ? kOnUnits : kOnFxs;
    ++count_[list];
    return id;
}

bool cObjectLists::release(int list, int id) {
    const uint8_t onList = list == kUnits ? kOnUnits : kOnFxs;
    if (!inRange(id) || where_[id] != onList) {
        logLine("Refused to free object %d: not on the %s list", id,
                list == kUnits ? "unit" : "effect");
        return false;
    }
    const uint16_t after = next_[id];
    // A walk that would visit the id next goes on with the one after it,
    // and so does every outer walk waiting to be resumed.
    if (cursor_[list] == id) cursor_[list] = after;
    for (int i = 0; i < depth_[list]; ++i) {
        if (saved_[list][i] == id) saved_[list][i] = after;
    }

    const uint16_t before = prev_[id];
    if (before == 0) head_[list] = after;
    else next_[before] = after;
    if (after != 0) prev_[after] = before;

    // Freed ids queue behind every id freed before them: oldest first.
    next_[lastFree_] = uint16_t(id);
    next_[id] = 0;
    lastFree_ = uint16_t(id);
    prev_[id] = 0;
    where_[id] = kFree;
    --count_[list];
    return true;
}

bool cObjectLists::pushWalk(int list) {
    if (depth_[list] >= kMaxNestedWalks) return false;
    saved_[list][depth_[list]++] = cursor_[list];
    cursor_[list] = head_[list];
    return true;
}

void cObjectLists::popWalk(int list) {
    if (depth_[list] == 0) return;
    cursor_[list] = saved_[list][--depth_[list]];
}

void cObjectLists::rebuildIndex() {
    std::memset(where_, kFree, sizeof(where_));
    std::memset(prev_, 0, sizeof(prev_));
    for (int list : {kUnits, kFxs}) {
        uint16_t before = 0;
        for (uint16_t id = head_[list]; id != 0; id = next_[id]) {
            where_[id] = list == kUnits ? kOnUnits : kOnFxs;
            prev_[id] = before;
            before = id;
        }
    }
    depth_[kUnits] = depth_[kFxs] = 0;
}

void cObjectLists::save(uint8_t out[kSavedBytes]) const {
    ByteWriter w(out, kSavedBytes);
    // The links lie in memory as the saved form has them (little-endian
    // 16-bit words): one copy, since every turn's checksum saves them.
    static_assert(std::endian::native == std::endian::little && sizeof next_ == 2 * kObjectPoolSize);
    w.bytes(0, next_, sizeof next_);
    size_t at = sizeof next_;
    for (uint16_t v : {head_[kUnits], head_[kFxs], topoFree_, lastFree_, cursor_[kUnits],
                       cursor_[kFxs]}) {
        w.u16(at, v);
        at += 2;
    }
    w.i32(at, count_[kUnits]);
    w.i32(at + 4, count_[kFxs]);
}

bool cObjectLists::load(const uint8_t* in, size_t size) {
    if (!in || size != kSavedBytes) return false;
    // The size is checked: the fields are read straight from their offsets
    // (every save checked reads all 4,096 links).
    uint16_t next[kObjectPoolSize];
    size_t at = 0;
    for (int i = 0; i < kObjectPoolSize; ++i, at += 2) next[i] = loadLe<uint16_t>(in + at);
    uint16_t fields[6];
    for (uint16_t& f : fields) {
        f = loadLe<uint16_t>(in + at);
        at += 2;
    }
    const uint16_t heads[2] = {fields[0], fields[1]};
    const uint16_t topoFree = fields[2], lastFree = fields[3];
    const uint16_t cursors[2] = {fields[4], fields[5]};
    const int32_t counts[2] = {loadLe<int32_t>(in + at), loadLe<int32_t>(in + at + 4)};

    if (next[0] != 0) return false;
    // Every id on exactly one list, each list ending with a 0 link; a link
    // outside the pool or back to a visited id (a cycle) is refused.
    uint8_t seen[kObjectPoolSize] = {};
    auto walk = [&](uint16_t first, uint8_t mark, uint16_t& last) -> int {
        int length = 0;
        last = 0;
        for (uint16_t id = first; id != 0; id = next[id]) {
            if (id >= kObjectPoolSize || seen[id] != 0) return -1;
            seen[id] = mark;
            last = id;
            ++length;
        }
        return length;
    };
    uint16_t tail = 0;
    for (int list : {kUnits, kFxs}) {
        const int length = walk(heads[list], uint8_t(list + 1), tail);
        if (length < 0 || length != counts[list]) return false;
    }
    if (topoFree == 0 || walk(topoFree, 3, tail) < 1 || tail != lastFree) return false;
    for (int id = 1; id < kObjectPoolSize; ++id) {
        if (seen[id] == 0) return false;
    }
    for (int list : {kUnits, kFxs}) {
        const uint16_t c = cursors[list];
        if (c != 0 && (c >= kObjectPoolSize || seen[c] != list + 1)) return false;
    }

    std::memcpy(next_, next, sizeof(next_));
    head_[kUnits] = heads[kUnits];
    head_[kFxs] = heads[kFxs];
    topoFree_ = topoFree;
    lastFree_ = lastFree;
    cursor_[kUnits] = cursors[kUnits];
    cursor_[kFxs] = cursors[kFxs];
    count_[kUnits] = counts[kUnits];
    count_[kFxs] = counts[kFxs];
    rebuildIndex();
    exhaustionLogged_ = false;
    refused_ = 0;
    return true;
}

