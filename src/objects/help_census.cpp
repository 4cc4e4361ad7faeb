// The per-owner count of pool records that could answer a call for help.
#include "objects/help_census.h"

#include <cstdint>
#include <cstring>

#include "objects/object.h"

namespace helpcensus {

int32_t counts[kBuckets];
uint8_t slotsPlusOne[kRecords];
uint8_t ownerBuckets[kRecords];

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
    tPoolCount fresh;
    countPool(fresh);
    std::memcpy(counts, fresh.counts, sizeof counts);
    std::memcpy(slotsPlusOne, fresh.slots, sizeof slotsPlusOne);
    std::memcpy(ownerBuckets, fresh.owners, sizeof ownerBuckets);
}

bool matchesPool() {
    tPoolCount fresh;
    countPool(fresh);
    return std::memcmp(fresh.counts, counts, sizeof counts) == 0 &&
           std::memcmp(fresh.slots, slotsPlusOne, sizeof slotsPlusOne) == 0;
}

}  // namespace helpcensus
