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
// Bit b set while counts[b] is not 0: a call asks it with one test.
extern uint32_t liveBuckets;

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

inline void noteLive(int bucket) {
    const uint32_t bit = 1u << bucket;
    liveBuckets = counts[bucket] != 0 ? liveBuckets | bit : liveBuckets & ~bit;
}
inline void move(int from, int to) {
    if (from == to) return;
    if (from != kNone) --counts[from], noteLive(from);
    if (to != kNone) ++counts[to], noteLive(to);
}

// The record lies in objectPool (copies elsewhere are not counted); defined
// with the pool in objects/object.h.
inline bool inPool(const tObject* o);
// The id of a record that lies in the pool; defined with the pool too.
inline int idOf(const tObject* o);

// Where the objects that could answer stand in one cell grid, by blocks of
// 8 x 8 cells: each block's count of layer entries per census slot (and a
// bit per slot it holds), kept by the grid's object writes (noteCell) and
// by every slot change. A call for help whose square's blocks hold no
// friend's slot passes its cells by. The counts follow the grid whose cell
// words are `blockCells`; a change they cannot follow (a whole grid written,
// the slot of an object on several cells) drops them (blockCells null), and
// the next call counts them afresh (countBlocks).
constexpr int kBlockShift = 3;
constexpr int kBlocksPerSide = 256 >> kBlockShift;
constexpr int kBlocks = kBlocksPerSide * kBlocksPerSide;
extern const uint32_t* blockCells;
extern uint16_t blockCounts[kBlocks][kBuckets];
extern uint16_t blockMasks[kBlocks];
// Each record's count of layer entries in the followed grid, and the cell
// index (x * 256 + y) of its last entry while that entry stands, else -1.
extern uint16_t gridRefs[kRecords];
extern int32_t lastCell[kRecords];

// The block of cell index x * 256 + y.
inline int blockOf(int cell) { return ((cell >> 8) >> kBlockShift) * kBlocksPerSide + ((cell & 0xFF) >> kBlockShift); }
inline void countInBlock(int block, int slot, int delta) {
    uint16_t& n = blockCounts[block][slot];
    n = uint16_t(n + delta);
    const uint16_t bit = uint16_t(1u << slot);
    blockMasks[block] = uint16_t(n != 0 ? blockMasks[block] | bit : blockMasks[block] & ~bit);
}
// Counts the objects of every cell of the grid afresh and follows it.
void countBlocks(const uint32_t* cells);
inline void dropBlocks() { blockCells = nullptr; }
// A layer of cell index `cell` of the grid `cells` changed from object
// `before` to `after` (0: none).
inline void noteCell(const uint32_t* cells, int cell, uint16_t before, uint16_t after) {
    if (cells != blockCells || before == after) return;
    if (before != 0) {
        if (gridRefs[before] == 0) return dropBlocks();
        --gridRefs[before];
        if (lastCell[before] == cell) lastCell[before] = -1;
        if (const int s = slotOf(before); s != kNone) countInBlock(blockOf(cell), s, -1);
    }
    if (after != 0) {
        ++gridRefs[after];
        lastCell[after] = cell;
        if (const int s = slotOf(after); s != kNone) countInBlock(blockOf(cell), s, +1);
    }
}
// The slot of record `id` changed from `from` to `to`.
inline void moveInBlocks(int id, int from, int to) {
    if (gridRefs[id] != 1 || lastCell[id] < 0) return dropBlocks();
    const int block = blockOf(lastCell[id]);
    if (from != kNone) countInBlock(block, from, -1);
    if (to != kNone) countInBlock(block, to, +1);
}

// Record `id` of the pool moved from slot `from` to `to`, in owner bucket `bucket`.
inline void moveRecord(int id, int from, int to, int bucket) {
    id &= kRecords - 1;
    slotsPlusOne[id] = uint8_t(to + 1);
    ownerBuckets[id] = uint8_t(bucket);
    move(from, to);
    if (from != to && blockCells && gridRefs[id] != 0) moveInBlocks(id, from, to);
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
    const uint32_t asked = (alliedOwners & ((1u << kPlainOwners) - 1)) | (1u << kOtherBucket);
    return (liveBuckets & asked) == 0;
}

}  // namespace helpcensus
