// The data kit's writer of "[INTELLIGENCE]" and the demo's espionage tuning.
#include "intelligence_section_writer.h"

#include "base/byte_codec.h"

// Writes the espionage tuning as int32 values: the single settings, the operation count, then
// durations, costs and odds as three whole arrays. The overload without a count passes kSpyOps,
// and demoIntelligenceTuning supplies values to write.
std::vector<uint8_t> buildIntelligenceSection(const tIntelligenceTuning& t, int32_t count) {
    ByteBuffer out;
    for (int32_t v : {t.virusTicks, t.virusPrice, t.followUpTicks, t.lockTicks, t.sightTicks, t.areaRadius,
                      t.fogRadius, t.identifyChance})
        out.i32(v);
    out.i32(count);
    for (const auto* array : {&t.opTicks, &t.opCost, &t.opOdds})
        for (int32_t i = 0; i < count; ++i) out.i32(i < kSpyOps ? (*array)[size_t(i)] : 0);
    return out.data();
}

std::vector<uint8_t> buildIntelligenceSection(const tIntelligenceTuning& tuning) {
    return buildIntelligenceSection(tuning, kSpyOps);
}

tIntelligenceTuning demoIntelligenceTuning() {
    tIntelligenceTuning t;
    t.virusTicks = 150;
    t.virusPrice = 200;
    t.followUpTicks = 100;
    t.lockTicks = 150;
    t.sightTicks = 300;
    t.areaRadius = 4;
    t.fogRadius = 6;
    t.identifyChance = 30;
    // The same index in all three lists means one operation: the first takes 100, costs 300 and
    // has odds 70.
    t.opTicks = {100, 60, 150, 120, 120, 40, 0, 0, 0, 0, 0, 0};
    t.opCost = {300, 200, 600, 400, 500, 800, 1, 1, 2, 2, 2, 3};
    t.opOdds = {70, 80, 50, 60, 60, 50, 70, 80, 50, 60, 60, 50};
    return t;
}
