// The per-owner sector occupancy that the reconnaissance's in-sight rebuild reads.
#include "world/intel/sector_occupancy.h"

#include <cstring>

#include "objects/object.h"
#include "objects/object_lists.h"
#include "world/mirror_check.h"

namespace {

// The map-wide sight effect: while one is out, its owner sees every sector.
constexpr uint16_t kBlanketSightFx = 188;

// A cell byte / 8 is at most 31: every object has a bit, also one beyond a
// small map's last sector (its neighbours may be inside).
[[gnu::always_inline]] inline void markSector(const tObject& o, cSectorOccupancy::tColumns (&columns)[kMaxPlayers]) {
    if (o.player < kMaxPlayers) columns[o.player][o.xCel / 8] |= uint32_t(1) << (o.yCel / 8);
}

}  // namespace

void cSectorOccupancy::take() {
    std::memset(blanket_, 0, sizeof blanket_);
    // Gathered in a local: a store into the members could alias the lists'
    // links, which would then be read again for every object.
    tColumns columns[kMaxPlayers] = {};
    if (objectLists && objectLists->beginNestedUnitWalk()) {
        // The take only reads, and what it takes does not depend on the
        // order of the list: the records are read in pool order, so that
        // they stream in rather than each waiting for its link.
        const cObjectLists& lists = *objectLists;
        for (int id = 1; id < kObjectPoolSize; ++id)
            if (lists.isUnit(id)) markSector(objectPool[id], columns);
        VESKARN_MIRROR_CHECK(
            [&] {
                tColumns walked[kMaxPlayers] = {};
                for (uint16_t id = lists.topoAllocUnit(); id; id = lists.link(id)) markSector(objectPool[id], walked);
                return std::memcmp(walked, columns, sizeof walked) == 0;
            }(),
            "the sectors of the unit list's objects taken in pool order");
        objectLists->endNestedUnitWalk();
    }
    std::memcpy(columns_, columns, sizeof columns_);
    if (!objectLists) return;
    if (objectLists->beginNestedFxWalk()) {
        for (uint16_t id = objectLists->nextFx(); id; id = objectLists->nextFx()) {
            const tObject& o = objectPool[id];
            if (o.tipo == kBlanketSightFx && o.player < kMaxPlayers) blanket_[o.player] = true;
        }
        objectLists->endNestedFxWalk();
    }
}

void cSectorOccupancy::sectorsOf(const bool owners[kMaxPlayers], tColumns& out) const {
    std::memset(out, 0, sizeof(tColumns));
    for (int j = 0; j < kMaxPlayers; ++j)
        if (owners[j])
            for (int sx = 0; sx < kSectorsPerSide; ++sx) out[sx] |= columns_[j][sx];
}

bool cSectorOccupancy::blanketsAny(const bool owners[kMaxPlayers]) const {
    for (int j = 0; j < kMaxPlayers; ++j)
        if (owners[j] && blanket_[j]) return true;
    return false;
}

bool cSectorOccupancy::operator==(const cSectorOccupancy& other) const {
    return std::memcmp(columns_, other.columns_, sizeof columns_) == 0 &&
           std::memcmp(blanket_, other.blanket_, sizeof blanket_) == 0;
}

void growByOneSector(const cSectorOccupancy::tColumns& in, cSectorOccupancy::tColumns& out) {
    for (int sx = 0; sx < kSectorsPerSide; ++sx) {
        uint32_t near = in[sx];
        if (sx > 0) near |= in[sx - 1];
        if (sx + 1 < kSectorsPerSide) near |= in[sx + 1];
        // Bits shifted past either end of a column fall off the grid.
        out[sx] = near | (near << 1) | (near >> 1);
    }
}
