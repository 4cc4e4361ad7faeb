// The research slot table's saved-game block and its share of the world checksum.
#include "world/economy/research_tree.h"

#include <string>

#include "world/checksum_hash.h"

// The table goes out as it lies in memory, after the space for it is reserved.
bool cResearchTree::saveBlock(cSaveBody& out) const {
    if (!out.reserve(kResearchSlotTableSize)) return false;
    out.bytes.bytes(slotTable(), kResearchSlotTableSize);
    return true;
}

// The cursor moves only when the whole table has passed.
bool cResearchTree::checkBlock(tSaveCursor& in) const {
    const uint8_t* bytes = in.in.at(in.at, kResearchSlotTableSize);
    if (!bytes) return in.refuse("the research slots are cut short");
    // unsoundSlot packs both numbers into one index, player x kMaxResearch + research; the message
    // takes them apart again.
    if (const int32_t slot = unsoundSlot(bytes, kResearchSlotTableSize); slot >= 0)
        return in.refuse("player " + std::to_string(slot / kMaxResearch) + "'s research " + std::to_string(slot % kMaxResearch) +
                         ": its field progress lies outside 0 .. the research's price");
    return in.skip(kResearchSlotTableSize);
}

// The upgrade flags are derived again by restoreSlots.
bool cResearchTree::loadBlock(tSaveCursor& in) {
    const uint8_t* bytes = in.in.at(in.at, kResearchSlotTableSize);
    if (!bytes || !restoreSlots(bytes, kResearchSlotTableSize)) return false;
    return in.skip(kResearchSlotTableSize);
}

// Covers the flags with their skipped-advice counters too, so those must change alike on every
// machine.
uint64_t cResearchTree::syncChecksum(uint64_t h) const {
    return checksumBytes(h, slotTable(), kResearchSlotTableSize);
}
