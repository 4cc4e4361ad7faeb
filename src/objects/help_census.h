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

// Each pool record's bucket plus one, 0 for none: a call's scan reads this
// byte of a crowd's objects rather than their records.
constexpr int kRecords = 4096;
extern uint8_t slotsPlusOne[kRecords];
inline int slotOf(uint16_t id) { return int(slotsPlusOne[id & (kRecords - 1)]) - 1; }
// Each pool record's owner bucket (bucketOf), whether or not it could
// answer: the target searches pass a crowd's friends by this byte.
extern uint8_t ownerBuckets[kRecords];
inline int ownerBucketOf(uint16_t id) { return ownerBuckets[id & (kRecords - 1)]; }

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
// The id of a record that lies in the pool; defined with the pool too.
inline int idOf(const tObject* o);

inline void moveRecord(const tObject* o, int from, int to, int bucket) {
    const int id = idOf(o) & (kRecords - 1);
    slotsPlusOne[id] = uint8_t(to + 1);
    ownerBuckets[id] = uint8_t(bucket);
    move(from, to);
}

// Counts every record afresh: after the whole pool changed at once, and for
// the checking build's comparison.
void rebuild();
// Every bucket and every record's slot hold what a count of the pool finds
// now (the owner buckets are compared where they are read).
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
