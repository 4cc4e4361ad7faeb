// The per-owner count of pool records that could answer a call for help.
#include "objects/help_census.h"

#include <cstdint>

#include "objects/object.h"

namespace helpcensus {

int32_t counts[kBuckets];

namespace {

void countPool(int32_t (&out)[kBuckets]) {
    for (int32_t& n : out) n = 0;
    for (const tObject& o : objectPool) {
        const int slot = censusSlot(o);
        if (slot != kNone) ++out[slot];
    }
}

}  // namespace

void rebuild() { countPool(counts); }

bool matchesPool() {
    int32_t fresh[kBuckets];
    countPool(fresh);
    for (int b = 0; b < kBuckets; ++b)
        if (fresh[b] != counts[b]) return false;
    return true;
}

}  // namespace helpcensus
