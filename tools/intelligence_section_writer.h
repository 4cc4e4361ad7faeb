// Builds "[INTELLIGENCE]": eight int32 tuning values, the operation count (12)
// and the int32 arrays of durations, costs and odds.
#pragma once
#include <cstdint>
#include <vector>

#include "world/intel/intelligence.h"

std::vector<uint8_t> buildIntelligenceSection(const tIntelligenceTuning& tuning);
// The same with another count and arrays of that length, for refused fixtures.
std::vector<uint8_t> buildIntelligenceSection(const tIntelligenceTuning& tuning, int32_t count);
// The demo installation's espionage tuning.
tIntelligenceTuning demoIntelligenceTuning();
