// The per-owner count of pool records that could answer a call for help.
#include "objects/help_census.h"

#include <cstdint>
#include <cstring>

#include "objects/object.h"

namespace helpcensus {

int32_t counts[kBuckets];
uint32_t liveBuckets = 0;
uint8_t slotsPlusOne[kRecords];
uint8_t ownerBuckets[kRecords];
const uint32_t* blockCells = nullptr;
uint16_t blockCounts[kBlocks][kBuckets];
uint16_t blockMasks[kBlocks];
uint16_t gridRefs[kRecords];
int32_t lastCell[kRecords];

namespace {

struct tPoolCount {
    int32_t counts[kBuckets] = {};
    uint8_t slots[kRecords];
    uint8_t owners[kRecords];
};

void countPool(tPoolCount& out) {
    for (int id = 0; id < kRecords; ++id) {
        const tObject& o = objectPool[id];
        const int slot = censusSlot(o);
        out.slots[id] = uint8_t(slot + 1);
        out.owners[id] = uint8_t(bucketOf(o.tipo, o.player));
        if (slot != kNone) ++out.counts[slot];
    }
}

}  // namespace

void rebuild() {
    dropBlocks();  // the slots the blocks counted may all have changed
    tPoolCount fresh;
    countPool(fresh);
    std::memcpy(counts, fresh.counts, sizeof counts);
    for (int b = 0; b < kBuckets; ++b) noteLive(b);
    std::memcpy(slotsPlusOne, fresh.slots, sizeof slotsPlusOne);
    std::memcpy(ownerBuckets, fresh.owners, sizeof ownerBuckets);
}

bool matchesPool() {
    tPoolCount fresh;
    countPool(fresh);
    uint32_t live = 0;
    for (int b = 0; b < kBuckets; ++b) live |= uint32_t(fresh.counts[b] != 0) << b;
    return std::memcmp(fresh.counts, counts, sizeof counts) == 0 && live == liveBuckets &&
           std::memcmp(fresh.slots, slotsPlusOne, sizeof slotsPlusOne) == 0;
}

void countBlocks(const uint32_t* cells) {
    std::memset(blockCounts, 0, sizeof blockCounts);
    std::memset(blockMasks, 0, sizeof blockMasks);
    std::memset(gridRefs, 0, sizeof gridRefs);
    std::memset(lastCell, 0xFF, sizeof lastCell);
    blockCells = cells;
    // The cell word holds the ground object in bits 0..11 and the air
    // object in bits 12..23; the grid is 256 x 256.
    for (int cell = 0; cell < 256 * 256; ++cell) {
        const uint32_t w = cells[cell];
        if ((w & 0x00FFFFFFu) == 0) continue;
        noteCell(cells, cell, 0, uint16_t(w & 0xFFF));
        noteCell(cells, cell, 0, uint16_t((w >> 12) & 0xFFF));
    }
}

}  // namespace helpcensus
