// Fuzz target: the research state of every player as a saved game holds it,
// restored into the demo research tree. Input: the slot table (shorter
// inputs are padded with zeros, longer ones cut).
// A refused table leaves the state as it was; an accepted one is the saved
// bytes and answers every question within range.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "world/economy/research_tree.h"

namespace {

std::vector<uint8_t> slotBytes(const cResearchTree& t) {
    const auto* p = reinterpret_cast<const uint8_t*>(t.slotTable());
    return std::vector<uint8_t>(p, p + kResearchSlotTableSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzStartHeap();
    cResearchTree& t = demoResearchTree();
    const std::vector<uint8_t> before = slotBytes(t);
    if (size != size_t(kResearchSlotTableSize)) {
        FUZZ_CHECK(t.restoreSlots(data, int32_t(size)) == 0);
        FUZZ_CHECK(slotBytes(t) == before);
    }
    std::vector<uint8_t> table(kResearchSlotTableSize, 0);
    std::memcpy(table.data(), data, size < table.size() ? size : table.size());
    if (!t.restoreSlots(table.data(), int32_t(table.size()))) {
        FUZZ_CHECK(slotBytes(t) == before);
        return 0;
    }
    FUZZ_CHECK(slotBytes(t) == table);
    for (int32_t p = 0; p < kResearchPlayers; ++p) {
        for (int32_t r = 0; r < t.researchCount(); ++r) {
            const int32_t percent = t.progressPercent(r, p);
            FUZZ_CHECK(percent >= 0 && percent <= 100);
            FUZZ_CHECK(t.remainingCredits(r, p) >= 0 && t.remainingCredits(r, p) <= t.record(r)->price);
            const int32_t step = t.nextStepToward(r, p);
            FUZZ_CHECK(step >= 0 && step < t.researchCount());
        }
        FUZZ_CHECK(t.hasOpenResearch(p, 0) >= 0 && t.hasOpenResearch(p, 1) >= 0);
    }
    // Back to a clean battle, so that the next input starts from the same state.
    t.resetForBattle(1, kResearchPlayers, nullptr);
    return 0;
}
