// Fuzz target: the espionage tuning "[INTELLIGENCE]". Input: the section's bytes.
// A refused section leaves the tuning loaded before; an accepted one writes
// back through the data kit as the same leading bytes.
#include <cstring>

#include "fuzz_support.h"
#include "intelligence_section_writer.h"
#include "world/intel/intelligence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cIntelligence spies;  // no generator: the deck stays unshuffled
    const tIntelligenceTuning before = demoIntelligenceTuning();
    spies.setTuning(before);
    if (!spies.loadBytes(data, size)) {
        const std::vector<uint8_t> a = buildIntelligenceSection(spies.tuning());
        const std::vector<uint8_t> b = buildIntelligenceSection(before);
        FUZZ_CHECK(a == b);
        FUZZ_CHECK(!spies.lastError().empty());
        return 0;
    }
    FUZZ_CHECK(size >= kIntelligenceSectionBytes);
    const std::vector<uint8_t> again = buildIntelligenceSection(spies.tuning());
    FUZZ_CHECK(again.size() == kIntelligenceSectionBytes);
    FUZZ_CHECK(std::memcmp(again.data(), data, again.size()) == 0);
    // Durations of any value give at least one turn, so progress never divides by 0.
    for (int op = 0; op < kSpyOps; ++op) FUZZ_CHECK(spies.operationTicks(op, 0) >= 1);
    FUZZ_CHECK(spies.followUpTicks(0) >= 1 && spies.virusBuildTicks(0) >= 1);
    return 0;
}
