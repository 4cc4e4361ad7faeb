// Writes the "[MARKET]" section: the settings header, the price curve, the
// base offset, the deviation and the four period arrays by market level.
#pragma once
#include <cstdint>
#include <vector>

#include "world/works/market.h"

struct MarketSectionDef {
    tMarketHeader header{};
    std::vector<int32_t> curve;          // odd count, highest percent first
    int32_t baseOffset = 0;
    int32_t deviation = 0;
    std::vector<int32_t> rerollPeriod;   // one per level; the four arrays share the count
    std::vector<int32_t> addPeriod;
    std::vector<int32_t> offersAdded;
    std::vector<int32_t> normalisePeriod;
};

// The section's bytes as written (no checks: tests write refused ones too).
std::vector<uint8_t> buildMarketSection(const MarketSectionDef& def);
// The demo market: goods 0..10 weighted, a nine-point curve, two levels.
MarketSectionDef demoMarket();
// The demo market's 13 settings, as a map header carries them.
void demoMarketSettings(int32_t (&settings)[kMarketSettings]);
