// Fuzz target: the market section "[MARKET]". Input: the section's bytes.
// A refused section leaves the parsed record untouched; an accepted one has an
// odd curve, 1..16 levels and a pool that fits, writes back to the same
// record, and a market that takes it runs turns with offers of goods only.
#include <cstring>
#include <vector>

#include "base/random.h"
#include "fuzz_support.h"
#include "market_section_writer.h"
#include "world/works/market.h"

namespace {

MarketSectionDef defOf(const tMarketSection& s) {
    MarketSectionDef d;
    d.header = s.header;
    d.curve.assign(s.curve, s.curve + s.curveCount);
    d.baseOffset = s.baseOffset;
    d.deviation = s.deviation;
    d.rerollPeriod.assign(s.rerollPeriod, s.rerollPeriod + s.levels);
    d.addPeriod.assign(s.addPeriod, s.addPeriod + s.levels);
    d.offersAdded.assign(s.offersAdded, s.offersAdded + s.levels);
    d.normalisePeriod.assign(s.normalisePeriod, s.normalisePeriod + s.levels);
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzStartHeap();
    tMarketSection parsed;
    parsed.curveCount = -7;
    if (*parseMarketSection(data, size, parsed)) {
        FUZZ_CHECK(parsed.curveCount == -7);
        return 0;
    }
    FUZZ_CHECK(parsed.curveCount % 2 == 1 && parsed.curveCount <= kMarketMaxCurve);
    FUZZ_CHECK(parsed.levels >= 1 && parsed.levels <= kMarketMaxLevels);
    int32_t weights = 0;
    for (int32_t w : parsed.header.goodWeights) weights += w;
    FUZZ_CHECK(weights <= kMarketPoolSize);
    const std::vector<uint8_t> again = buildMarketSection(defOf(parsed));
    tMarketSection reread;
    FUZZ_CHECK(*parseMarketSection(again.data(), again.size(), reread) == 0);
    FUZZ_CHECK(std::memcmp(&reread, &parsed, sizeof parsed) == 0);

    cRandom random;
    cRandom* saved = rnd;
    rnd = &random;
    cMarket m;
    FUZZ_CHECK(m.take(parsed) == 1);
    m.resetForBattle(nullptr);
    FUZZ_CHECK(m.level() >= 0 && m.level() < parsed.levels && m.maxOffers() >= 0 && m.maxOffers() <= kMarketSlots);
    for (int turn = 0; turn < 50; ++turn) {
        m.tick();
        for (int32_t slot = 0; slot < kMarketSlots; ++slot) FUZZ_CHECK(m.offer(slot) >= -1 && m.offer(slot) < kMarketGoods);
        for (int32_t g = 0; g < kMarketGoods; ++g)
            FUZZ_CHECK(m.stock(g) >= -m.halfCurve() && m.stock(g) <= m.halfCurve());
    }
    rnd = saved;
    return 0;
}
