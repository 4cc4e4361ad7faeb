// Writes the "[MARKET]" section and defines the demo market.
#include "market_section_writer.h"

#include <cstring>

#include "base/byte_codec.h"

std::vector<uint8_t> buildMarketSection(const MarketSectionDef& def) {
    // The level count comes from rerollPeriod alone; the other three arrays are fitted to it.
    const size_t levels = def.rerollPeriod.size();
    // Sized exactly, because put() writes at fixed positions: the curve count, the curve, three
    // single values and four arrays. The demo's nine points and two levels give 1 + 9 + 3 + 8 = 21
    // words, 84 bytes after the header.
    std::vector<uint8_t> out(sizeof(tMarketHeader) + 4 * (1 + def.curve.size() + 3 + 4 * levels));
    ByteWriter w(out);
    w.record(0, def.header);
    size_t at = sizeof(tMarketHeader);
    auto put = [&](int32_t v) {
        w.i32(at, v);
        at += 4;
    };
    put(int32_t(def.curve.size()));
    for (int32_t v : def.curve) put(v);
    put(def.baseOffset);
    put(def.deviation);
    put(int32_t(levels));
    // Arrays go out one after another, not level by level; a short one is filled with 0 and a long
    // one cut.
    for (const std::vector<int32_t>* a : {&def.rerollPeriod, &def.addPeriod, &def.offersAdded, &def.normalisePeriod})
        for (size_t l = 0; l < levels; ++l) put(l < a->size() ? (*a)[l] : 0);
    return out;
}

MarketSectionDef demoMarket() {
    MarketSectionDef m;
    m.header.marketLevel = 0;
    m.header.maxOffers = 6;
    const int32_t weights[kMarketGoods] = {12, 10, 8, 10, 8, 8, 6, 8, 6, 8, 6};
    for (int32_t g = 0; g < kMarketGoods; ++g) m.header.goodWeights[g] = weights[g];
    m.curve = {160, 140, 125, 110, 100, 90, 80, 70, 60};
    m.baseOffset = 20;
    m.deviation = 10;
    m.rerollPeriod = {150, 90};
    m.addPeriod = {2, 1};
    m.offersAdded = {1, 2};
    m.normalisePeriod = {3, 2};
    return m;
}

void demoMarketSettings(int32_t (&settings)[kMarketSettings]) {
    // Copies the leading bytes of the header, so its settings must stay first and in order.
    const tMarketHeader h = demoMarket().header;
    std::memcpy(settings, &h, sizeof settings);
}
