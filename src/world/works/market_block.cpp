// The market's saved-game block and its share of the world checksum.
#include <algorithm>
#include <iterator>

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
bool intsWithin(tSaveCursor& in, int32_t count, int32_t low, int32_t high) {
    bool ok = true;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = in.i32();
        ok = ok && v >= low && v <= high;
    }
    return ok;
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
    if (!in.fits(kMarketBlockBytes)) return false;
    const size_t start = in.at;
    const int32_t poolCount = in.in.i32(start + 4 * kMarketPoolSize);
    bool ok = poolCount >= 0 && poolCount <= kMarketPoolSize;
    for (int32_t i = 0; i < kMarketPoolSize; ++i) {
        const int32_t good = in.i32();
        ok = ok && (i >= poolCount || (good >= 0 && good < kMarketGoods));
    }
    in.skip(16);
    const int32_t onSale = in.i32();
    ok = ok && onSale >= 0 && onSale <= kMarketSlots;
    ok = intsWithin(in, kMarketSlots, -1, kMarketGoods - 1) && ok;
    in.skip(4 * 4 * kMarketGoods);
    ok = intsWithin(in, 1, 0, std::max(section_.levels - 1, 0)) && ok;
    ok = intsWithin(in, 1, 0, kMarketSlots) && ok;
    ok = intsWithin(in, kMarketGoods, 0, kMarketPoolSize) && ok;
    return ok && in.ok();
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
