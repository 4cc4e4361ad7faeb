// How many records of the object pool could answer a call for help now, by
// owner: a call whose caller has no such friend skips its scan of the sight
// square. The count is kept by the record fields it reads (see tCensusField)
// and by the few writes of whole records, so it is exact at every moment.
#pragma once
#include <cstdint>

#include "objects/order.h"

struct tObject;

namespace helpcensus {

// Owner bytes 0..8 of objects whose friendship follows from the owner alone;
// the other bucket takes the critters, the flag and any larger owner byte,
// whose friendship the call must always ask object by object.
constexpr int kPlainOwners = 9;
constexpr int kOtherBucket = kPlainOwners;
constexpr int kBuckets = kPlainOwners + 1;
constexpr uint16_t kCritterType = 50;
constexpr uint16_t kDisguisedCritterType = 51;
constexpr uint16_t kFlagType = 62;
constexpr uint32_t kTrackedFlags = OBJF_ASSIST | OBJF_COMMANDABLE | OBJF_GUARD;
constexpr int kNone = -1;

extern int32_t counts[kBuckets];

// The part of the answer test that reads only the record's flag bits and
// guard sub-state: every object that answers passes it.
inline bool couldAnswer(uint32_t flags, uint8_t moveGuard) {
    if ((flags & (OBJF_ASSIST | OBJF_COMMANDABLE)) != (OBJF_ASSIST | OBJF_COMMANDABLE)) return false;
    if (moveGuard == ST_GUARD_ATACANDO_INDEFESO) return true;
    const bool idle = moveGuard == ST_GUARD_WAITING || moveGuard == ST_GUARD_BLOCKED || moveGuard == ST_MOVE;
    return idle && (flags & OBJF_GUARD) != 0;
}

inline int bucketOf(uint16_t type, uint8_t owner) {
    const bool plain = owner < kPlainOwners && (type | 1) != kDisguisedCritterType && type != kFlagType;
    return plain ? owner : kOtherBucket;
}

inline void move(int from, int to) {
    if (from == to) return;
    if (from != kNone) --counts[from];
    if (to != kNone) ++counts[to];
}

// The record lies in objectPool (copies elsewhere are not counted); defined
// with the pool in objects/object.h.
inline bool inPool(const tObject* o);

// Counts every record afresh: after the whole pool changed at once, and for
// the checking build's comparison.
void rebuild();
// Every bucket holds what a count of the pool finds now.
bool matchesPool();
// No answer is possible for a caller whose friends among plain owners are
// the bits of `alliedOwners`.
inline bool nobodyCanAnswer(uint32_t alliedOwners) {
    if (counts[kOtherBucket] != 0) return false;
    for (int p = 0; p < kPlainOwners; ++p)
        if (((alliedOwners >> p) & 1) && counts[p] != 0) return false;
    return true;
}

}  // namespace helpcensus
