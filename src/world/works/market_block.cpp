// The market's saved-game block and its share of the world checksum.
#include <algorithm>
#include <iterator>
#include <string>

#include "world/works/market.h"
#include "world/checksum_hash.h"

namespace {

constexpr size_t kMarketBlockBytes = 792;

void putInts(cSaveBody& out, const int32_t* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out.bytes.i32(values[i]);
}
void takeInts(tSaveCursor& in, int32_t* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) values[i] = in.i32();
}
// Reads `count` ints of the field; refuses naming the first outside low .. high.
bool intsWithin(tSaveCursor& in, const char* field, int32_t count, int32_t low, int32_t high) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = in.i32();
        if (v < low || v > high) return in.refuseOutside(count == 1 ? field : savedItem(field, size_t(i)), v, low, high);
    }
    return true;
}

}  // namespace

// Pool, counters, the offers, the four per-good tables, then the live settings.
bool cMarket::saveBlock(cSaveBody& out) const {
    if (!out.reserve(kMarketBlockBytes)) return false;
    putInts(out, pool_, kMarketPoolSize);
    const int32_t counters[5] = {poolCount_, tickSubst_, contReposicao_, contNormalizacao_, quantVenda_};
    putInts(out, counters, 5);
    putInts(out, tipoVenda_, kMarketSlots);
    putInts(out, desvVenda_, kMarketGoods);
    putInts(out, precoVenda_, kMarketGoods);
    putInts(out, estoque_, kMarketGoods);
    putInts(out, estoqueTemp_, kMarketGoods);
    putInts(out, &live_.marketLevel, kMarketSettings);
    return true;
}

// Every value that later indexes a table (pool entries, offers, settings) is
// checked here; prices, stocks and counters are plain numbers.
bool cMarket::checkBlock(tSaveCursor& in) const {
    if (!in.fits(kMarketBlockBytes)) return in.refuse("the market's record is cut short");
    const size_t start = in.at;
    const int32_t poolCount = in.in.i32(start + 4 * kMarketPoolSize);
    if (poolCount < 0 || poolCount > kMarketPoolSize) return in.refuseOutside("poolCount", poolCount, 0, kMarketPoolSize);
    for (int32_t i = 0; i < kMarketPoolSize; ++i) {
        const int32_t good = in.i32();
        if (i < poolCount && (good < 0 || good >= kMarketGoods))
            return in.refuseOutside(savedItem("pool", size_t(i)), good, 0, kMarketGoods - 1);
    }
    in.skip(16);
    const int32_t onSale = in.i32();
    if (onSale < 0 || onSale > kMarketSlots) return in.refuseOutside("quantVenda", onSale, 0, kMarketSlots);
    if (!intsWithin(in, "tipoVenda", kMarketSlots, -1, kMarketGoods - 1)) return false;
    in.skip(4 * 4 * kMarketGoods);
    return intsWithin(in, "marketLevel", 1, 0, std::max(section_.levels - 1, 0)) &&
           intsWithin(in, "maxOffers", 1, 0, kMarketSlots) &&
           intsWithin(in, "goodWeights", kMarketGoods, 0, kMarketPoolSize) && in.ok();
}

bool cMarket::loadBlock(tSaveCursor& in) {
    takeInts(in, pool_, kMarketPoolSize);
    poolCount_ = in.i32();
    tickSubst_ = in.i32();
    contReposicao_ = in.i32();
    contNormalizacao_ = in.i32();
    quantVenda_ = in.i32();
    takeInts(in, tipoVenda_, kMarketSlots);
    takeInts(in, desvVenda_, kMarketGoods);
    takeInts(in, precoVenda_, kMarketGoods);
    takeInts(in, estoque_, kMarketGoods);
    takeInts(in, estoqueTemp_, kMarketGoods);
    takeInts(in, &live_.marketLevel, kMarketSettings);
    // What rebuildPool derives from the settings and the pool.
    level_ = live_.marketLevel;
    maxOffers_ = poolCount_ ? live_.maxOffers : 0;
    hideTooltip();
    refreshOfferTexts();
    buildCommandList();
    return in.ok();
}

// The texts, tooltip and command list are the page's; the rest is shared.
uint64_t cMarket::syncChecksum(uint64_t h) const {
    h = checksumBytes(h, &live_, sizeof live_);
    h = checksumBytes(h, pool_, sizeof pool_);
    const int32_t counters[8] = {poolCount_, tickSubst_, contReposicao_, contNormalizacao_,
                                 quantVenda_, level_, maxOffers_, h_};
    h = checksumBytes(h, counters, sizeof counters);
    h = checksumBytes(h, tipoVenda_, sizeof tipoVenda_);
    h = checksumBytes(h, desvVenda_, sizeof desvVenda_);
    h = checksumBytes(h, precoVenda_, sizeof precoVenda_);
    h = checksumBytes(h, estoque_, sizeof estoque_);
    return checksumBytes(h, estoqueTemp_, sizeof estoqueTemp_);
}
