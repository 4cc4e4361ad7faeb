// The unit market: the "[MARKET]" section, offers re-rolled from the weighted
// pool, prices on the stock curve with a normal deviation, purchases and
// sales, and the texts and command lists of the market page.
//
// Floating point appears only in gaussianDeviation: the first coordinate u is
// rounded to a 32-bit float, everything after it (v, s, the logarithm, the
// square root and the products) is double. The build uses -ffp-contract=off
// and no fast-math, and the logarithm is our own (the square root is exactly
// rounded by IEEE, a library's logarithm is not), so every machine gets the
// same bits.
#include "world/works/market.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/byte_codec.h"
#include "base/data_section.h"
#include "base/log_file.h"
#include "base/portable_log.h"
#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/combat/damage.h"
#include "world/economy/economy.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/life/object_timers.h"
#include "world/player_table.h"
#include "world/life/unit_behaviours.h"
#include "world/map/max_hit_points.h"

// Interface calls made from this file go through function pointers that may be null, so a process
// without an interface can still run the market. The market pointer is null until something
// assigns it, and the free functions at the end of the file then do nothing or return false.
tMarketHooks marketHooks;
cMarket* market = nullptr;

namespace {

constexpr int32_t kSoundRefused = 232;
constexpr int32_t kSoundSell = 234;
constexpr int32_t IAEVENT_UNIT_GIVEN = 19;

// Falls back to an empty string when the hook or the text is absent, because the result goes
// straight into snprintf as a %s argument, where a null pointer is undefined.
const char* text(int32_t n) {
    const char* s = upkeepHooks.gameString ? upkeepHooks.gameString(n) : nullptr;
    return s ? s : "";
}

// Shows the refusal only where the given player is the local one. It changes no market state, so
// the game result is the same whether or not the message appears.
void tellLocal(int32_t player, int32_t textIndex) {
    if (isLocalPlayer(player) && timerHooks.showMessage) timerHooks.showMessage(textIndex, kSoundRefused);
}

int32_t typePrice(int32_t good) { return typeInfoOrEmpty(good).price; }

// Accepts its two bounds in either order. The callers pass the prices at the two ends of the
// curve, and nothing obliges the curve to fall rather than rise.
int32_t clampRange(int32_t v, int32_t a, int32_t b) {
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    return v < lo ? lo : v > hi ? hi : v;
}

// Reads M ints into one level array.
bool readLevels(ByteReader& r, size_t& at, int32_t m, int32_t* out) {
    // The caller has already limited m to 1..16, the size of each level array. The offset is
    // advanced through the reference, so consecutive calls read consecutive arrays, and one ok()
    // check after the loop covers the reads.
    for (int32_t i = 0; i < m; ++i, at += 4) out[i] = r.i32(at);
    return r.ok();
}

}  // namespace

// --- the section ---------------------------------------------------------------------------

const char* parseMarketSection(const uint8_t* bytes, size_t size, tMarketSection& out) {
    ByteReader r(bytes, size);
    // Parsing fills a local copy, and the output is assigned only after the last check, so a
    // refused section leaves the caller's structure as it was.
    tMarketSection s{};
    size_t at = 0;
    if (!r.record(0, s.header)) return "the header is short";
    at = sizeof(tMarketHeader);
    int32_t weights = 0;
    for (int32_t g = 0; g < kMarketGoods; ++g) {
        const int32_t w = s.header.goodWeights[g];
        // Each weight is limited before it is added, so the sum of 11 weights stays at or below
        // 1408 and cannot overflow before the total is checked.
        if (w < 0 || w > kMarketPoolSize) return "a good weight lies outside 0..128";
        weights += w;
    }
    if (weights > kMarketPoolSize) return "the good weights pass 128 pool entries";
    s.curveCount = r.i32(at);
    at += 4;
    // An odd count gives the curve a middle point for stock 0 and equally many points on both
    // sides. With 21 points the half length is 10, and stocks -10..10 map to indices 0..20.
    if (!r.ok() || s.curveCount <= 0 || s.curveCount % 2 == 0) return "the price curve is empty or even";
    if (s.curveCount > kMarketMaxCurve) return "the price curve is longer than 127 points";
    for (int32_t i = 0; i < s.curveCount; ++i, at += 4) s.curve[i] = r.i32(at);
    for (int32_t i = 0; i < s.curveCount; ++i)
        if (s.curve[i] < 0 || s.curve[i] > 10000) return "a curve point lies outside 0..10000 percent";
    s.baseOffset = r.i32(at);
    s.deviation = r.i32(at + 4);
    s.levels = r.i32(at + 8);
    at += 12;
    if (!r.ok()) return "the section ends inside the curve or its settings";
    if (s.baseOffset < 0 || s.baseOffset > 10000) return "the base offset lies outside 0..10000";
    if (s.deviation < 0 || s.deviation > 100) return "the deviation lies outside 0..100 percent";
    if (s.levels <= 0 || s.levels > kMarketMaxLevels) return "the level count lies outside 1..16";
    // The level count must be validated before this, since it decides how many values are written
    // into arrays of 16. The four arrays lie one after the other, so the order of these calls is
    // the file format.
    if (!readLevels(r, at, s.levels, s.rerollPeriod) || !readLevels(r, at, s.levels, s.addPeriod) ||
        !readLevels(r, at, s.levels, s.offersAdded) || !readLevels(r, at, s.levels, s.normalisePeriod))
        return "the level arrays leave the section";
    for (int32_t l = 0; l < s.levels; ++l)
        if (s.rerollPeriod[l] < 0 || s.rerollPeriod[l] > 1000000 || s.addPeriod[l] < 0 || s.offersAdded[l] < 0 ||
            s.offersAdded[l] > kMarketSlots || s.normalisePeriod[l] < 0)
            return "a level's period or offer count is out of range";
    out = s;
    return "";
}

cMarket::cMarket() { std::fill(std::begin(tipoVenda_), std::end(tipoVenda_), -1); }

int cMarket::load(const std::string& dataFilePath, const char* tag) {
    cDataSection section(dataFilePath, tag);
    if (!section.isOpen()) return section.refuseUnopened();
    // The section runs on into the next ones: read at most what a market can hold.
    constexpr int64_t kLargest = int64_t(sizeof(tMarketHeader)) + 4 * (1 + kMarketMaxCurve + 3 + 4 * kMarketMaxLevels);
    // The limit works out at 52 + 4 * 195 = 832 bytes. The parser stops after the last level
    // array, so bytes read from a following section are ignored.
    const int64_t size = std::min(section.remaining(), kLargest);
    if (size < 0) return section.refuse("cannot read the section");
    std::vector<uint8_t> bytes(size_t(size), 0);
    if (!section.readBytes(bytes.data(), bytes.size())) return section.refuse("cannot read the section");
    tMarketSection parsed;
    const char* why = parseMarketSection(bytes.data(), bytes.size(), parsed);
    if (*why) return section.refuse("%s", why);
    return take(parsed);
}

// Only the section and the half curve length change here. The live settings and the pool keep
// their old values until resetForBattle copies the header and rebuilds the pool.
int cMarket::take(const tMarketSection& section) {
    section_ = section;
    h_ = section.curveCount / 2;
    return 1;
}

void cMarket::resetForBattle(const int32_t* headerInts) {
    // The copy is 13 consecutive ints, so a non-null pointer must address at least that many.
    if (headerInts) std::memcpy(&live_, headerInts, sizeof live_);
    else live_ = section_.header;
    clampSettings();
    std::fill(std::begin(tipoVenda_), std::end(tipoVenda_), -1);
    for (int32_t g = 0; g < kMarketGoods; ++g) desvVenda_[g] = precoVenda_[g] = estoque_[g] = estoqueTemp_[g] = 0;
    // Zero counters make the first tick re-roll at once. Until then the slots stay empty and the
    // stored prices are 0.
    tickSubst_ = contReposicao_ = contNormalizacao_ = 0;
    rebuildPool();
    // Must follow rebuildPool, which works out maxOffers_ and sets it to 0 when no good can be
    // drawn. The battle thus starts with the full number of offers instead of growing towards it.
    quantVenda_ = maxOffers_;
}

// Settings from a map header or a trigger are kept to what the data holds:
// a level that exists, 0..8 offers, weights whose pool fits 128 entries.
void cMarket::clampSettings() {
    // The inner max keeps the upper bound at 0 when no section is loaded, because std::clamp is
    // undefined if the upper bound lies below the lower one.
    live_.marketLevel = std::clamp(live_.marketLevel, 0, std::max(section_.levels - 1, 0));
    live_.maxOffers = std::clamp(live_.maxOffers, 0, kMarketSlots);
    for (int32_t& w : live_.goodWeights) w = std::clamp(w, 0, kMarketPoolSize);
}

void cMarket::setSetting(int32_t word, int32_t value) {
    // The header is edited as a flat array, so word 5 is the weight of good 3. A new value reaches
    // level_, maxOffers_ and the pool only at the next rebuildPool, which a re-rolling tick calls
    // first.
    if (word < 0 || word >= kMarketSettings) return;
    int32_t words[kMarketSettings];
    std::memcpy(words, &live_, sizeof words);
    words[word] = value;
    std::memcpy(&live_, words, sizeof words);
    clampSettings();
}

void cMarket::rebuildPool() {
    poolCount_ = 0;
    // Each available good is entered as often as its weight, so one uniform draw is a weighted
    // draw: weight 2 for good 10 and 1 for good 3 give the pool 10, 10, 3. Goods go in from the
    // highest number down, so if the live weights add up to more than 128, the lowest goods are
    // the ones cut off.
    for (int32_t n = kMarketGoods - 1; n >= 0; --n) {
        bool buildable = false;
        // Without a research tree the requirement is 0, and the test below then short-circuits
        // before it touches the null tree. One player with the research completed makes the good
        // available to the shared market, but with no players no good is available.
        const int32_t research = researchTree ? researchTree->requiredResearch(n) : 0;
        for (int32_t p = 0; players && p < players->count() && !buildable; ++p)
            buildable = research == 0 || researchTree->isCompleted(research, p);
        for (int32_t k = 0; buildable && k < live_.goodWeights[n] && poolCount_ < kMarketPoolSize; ++k)
            pool_[poolCount_++] = n;
    }
    level_ = live_.marketLevel;
    maxOffers_ = poolCount_ ? live_.maxOffers : 0;
    if (!poolCount_) quantVenda_ = 0;
}

// Runs the market's periodic work when the countdown expires: new pool, restocking, stock drift,
// new offers, then prices. The steps share one random generator, so moving a draw changes the
// numbers that later steps receive.
void cMarket::tick() {
    // The value before the decrement is tested, so a countdown of N expires on the Nth call; with
    // 3, two calls return early and the third re-rolls.
    const int32_t before = tickSubst_--;
    if (before > 1 || section_.levels <= 0) return;
    rebuildPool();
    // Read after rebuildPool, which has just refreshed level_ from the live settings.
    const int32_t l = std::clamp(level_, 0, section_.levels - 1);
    const int32_t period = section_.rerollPeriod[l];
    // The random part spreads re-rolls between one and two periods: a period of 100 gives a
    // countdown of 100 to 200 calls.
    tickSubst_ = period + (rnd ? rnd->nextInt(period + 1) : 0);
    // This counter and the next one count re-rolls, not ticks. Periods of 0 and 1 both act at
    // every re-roll.
    if (contReposicao_-- <= 1) {
        contReposicao_ = section_.addPeriod[l];
        // Grows once per reload; an added value of 0 adds nothing.
        if (quantVenda_ < maxOffers_) quantVenda_ = std::min(quantVenda_ + section_.offersAdded[l], maxOffers_);
    }
    if (contNormalizacao_-- <= 1) {
        contNormalizacao_ = section_.normalisePeriod[l];
        normaliseStock();
    }
    // Each slot draws independently, so the same good can be on offer several times. Slots beyond
    // quantVenda_ keep old values here and are emptied by sortOffers.
    for (int32_t i = 0; i < quantVenda_ && i < kMarketSlots; ++i)
        tipoVenda_[i] = poolCount_ ? pool_[rnd ? rnd->nextInt(poolCount_) : 0] : -1;
    sortOffers();
    // Prices come before the texts, which print them. The tooltip is dropped as well, since it may
    // quote a sale price that no longer holds.
    updatePrices();
    refreshOfferTexts();
    hideTooltip();
    buildCommandList();
}

// Orders the offers by good number and closes gaps: with three offers, 5, -1, 2 becomes 2, 5, -1.
// Entries at or beyond quantVenda_ are discarded even if they still name a good.
void cMarket::sortOffers() {
    int32_t drawn[kMarketSlots];
    int32_t n = 0;
    for (int32_t i = 0; i < quantVenda_ && i < kMarketSlots; ++i)
        if (tipoVenda_[i] >= 0) drawn[n++] = tipoVenda_[i];
    std::stable_sort(drawn, drawn + n);
    for (int32_t i = 0; i < kMarketSlots; ++i) tipoVenda_[i] = i < n ? drawn[i] : -1;
}

// Moves each stock one step towards 0, so 3 becomes 2 and -2 becomes -1, and the effect of past
// trades on the price fades when nobody trades.
void cMarket::normaliseStock() {
    for (int32_t& s : estoque_) s += s > 0 ? -1 : s < 0 ? 1 : 0;
}

int32_t cMarket::curveAt(int32_t index) const {
    // With no section loaded the curve counts as a flat 100 percent. Otherwise an index past
    // either end takes the end point, which unitSalePrice needs because pending sales can push its
    // index beyond the curve.
    if (section_.curveCount <= 0) return 100;
    return section_.curve[std::clamp(index, 0, 2 * h_)];
}

// The polar method on rnd: u is a float, the rest double (see the top).
int32_t cMarket::gaussianDeviation(int32_t scale) {
    if (!rnd) return 0;
    // A point falls inside the circle with odds of about 4 in 5: missing it
    // this often only happens to a generator that returns one value for ever,
    // and then the price keeps no deviation rather than the turn never ending.
    constexpr int kMaxTries = 64;
    double s = 0, u = 0;
    int tries = 0;
    do {
        if (++tries > kMaxTries) return 0;
        // The narrowing to float is part of the result: keeping u as a double would change some
        // deviations. u must also be drawn before v, because both take from the same generator.
        u = float(double(rnd->nextInt(1000000)) / 999999.0 * 2.0 - 1.0);
        const double v = double(rnd->nextInt(1000000)) / 999999.0 * 2.0 - 1.0;
        // s must lie strictly between 0 and 1. At 0 the formula below would take the logarithm of
        // 0 and divide by it, and above 1 the root would be of a negative number.
        s = v * v + u * u;
    } while (s >= 1.0 || s == 0.0);
    // The cast cuts towards 0. With u and v near 0.5, s is 0.5, the root is about 1.665 and the
    // factor about 0.833, so a scale of 60 gives 49.
    return int32_t(u * std::sqrt(-2.0 * portableLog(s) / s) * double(scale));
}

// Recomputes the price from the current stock but keeps the deviation already drawn, so a trade
// moves the price along the curve without adding fresh noise. The result is held between the
// prices at the two curve ends, however large the deviation.
void cMarket::updatePrice(int32_t good) {
    if (!validGood(good)) return;
    const int32_t price = typePrice(good);
    const int32_t p = price * curveAt(estoque_[good] + h_) / 100;
    precoVenda_[good] = clampRange(p + desvVenda_[good], price * curveAt(2 * h_) / 100, price * curveAt(0) / 100);
}

void cMarket::updatePrices() {
    for (int32_t g = 0; g < kMarketGoods; ++g) {
        const int32_t p = typePrice(g) * curveAt(estoque_[g] + h_) / 100;
        // The spread is proportional to the price at the current stock: type price 1000, curve
        // value 120 and deviation 5 percent give 1200 and a scale of 60. The deviation must be
        // stored before updatePrice reads it.
        desvVenda_[g] = gaussianDeviation(p * section_.deviation / 100);
        updatePrice(g);
    }
}

// --- prices --------------------------------------------------------------------------------

int32_t cMarket::unitSalePrice(uint16_t id) const {
    if (!isObjectIdInRange(id)) return 0;
    const tObject& o = objectPool[id];
    const int32_t g = o.tipo;
    if (!validGood(g)) return 0;
    const int32_t price = typePrice(g);
    // Units already on their way to be sold count as stock, so their effect on the price is felt
    // before they arrive.
    const int32_t i = estoque_[g] + estoqueTemp_[g] + h_;
    const int32_t maxHp = maxHpOf(o);
    // Health in percent, not below 10; a unit without maximum hit points counts as whole.
    const int32_t q = std::max(maxHp ? int32_t(o.hp) * 100 / maxHp : 100, 10);
    const int32_t base = section_.baseOffset;
    // With curve value 100, base offset 25, half health and type price 800, this is 75 * 50 * 800
    // / 10000 = 300 plus the deviation. The limits below ignore health: if the curve's lowest end
    // is 50, the floor is 25 * 800 / 100 = 200, so at 10 percent health the computed 60 is raised
    // to 200.
    const int32_t v = desvVenda_[g] + (curveAt(i) - base) * q * price / 10000;
    return clampRange(v, (curveAt(2 * h_) - base) * price / 100, (curveAt(0) - base) * price / 100);
}

int32_t cMarket::goodPrice(int32_t good) const { return validGood(good) ? precoVenda_[good] : 0; }

int32_t cMarket::offerPrice(int32_t slot) const { return goodPrice(offer(slot)); }

// Reports the lowest slot that shows the good. Either output pointer may be null, and both targets
// stay untouched when nothing is found.
int cMarket::findOffer(int32_t good, int32_t* slot, int32_t* price) const {
    for (int32_t i = 0; i < kMarketSlots; ++i)
        if (validGood(good) && tipoVenda_[i] == good) {
            if (slot) *slot = i;
            if (price) *price = precoVenda_[good];
            return 1;
        }
    return 0;
}

int cMarket::offerHolds(int32_t good, int32_t slot) const {
    return validGood(good) && slot >= 0 && slot < kMarketSlots && tipoVenda_[slot] == good ? 1 : 0;
}

void cMarket::setStock(int32_t good, int32_t v) {
    // Keeps the stock within half a curve length of 0. The stored price still reflects the old
    // stock until updatePrice runs.
    if (validGood(good)) estoque_[good] = std::clamp(v, -h_, h_);
}

// --- unit flow -----------------------------------------------------------------------------

void cMarket::addPendingSale(int32_t good) {
    if (validGood(good)) ++estoqueTemp_[good];
}

void cMarket::cancelPendingSale(int32_t good) {
    // Stops at 0, so a cancellation without a matching pending sale cannot turn the count negative
    // and distort the sale price.
    if (validGood(good) && estoqueTemp_[good] > 0) --estoqueTemp_[good];
}

void cMarket::afterStockChange(int32_t good) {
    updatePrice(good);
    refreshOfferTexts();
    hideTooltip();
}

// Completes a sale: the unit moves from pending to stock, its owner is paid and the unit is
// removed. Usually one count falls as the other rises, so the total that unitSalePrice looks up
// stays the same. A type outside the goods is still paid for and removed, but leaves the stock
// alone.
void cMarket::receiveUnit(uint16_t id) {
    if (!isObjectIdInRange(id)) return;
    tObject& o = objectPool[id];
    const int32_t g = o.tipo;
    if (validGood(g)) {
        cancelPendingSale(g);
        estoque_[g] = std::min(estoque_[g] + 1, h_);
        afterStockChange(g);
    }
    // The amount paid is the one stored on the unit, not a price worked out on arrival. It has to
    // be read before the field is cleared below.
    const int32_t price = o.marketPrice;
    if (economy) economy->credit(o.player, price, CRED_UNIT);
    if (players) players->countEvent(STATEV_SELL, id, -1);
    // Cleared first: the order's leave would otherwise count the sale off again.
    o.marketPrice = 0;
    killObject(id);
}

// The market sells, so the building's owner is the buyer. Funds, unit limit and offer are checked
// in that order before anything changes, and the first failure decides the message.
void cMarket::sellOffer(uint16_t building, int32_t good, int32_t slot, int32_t price) {
    if (!isObjectIdInRange(building) || !validGood(good)) return;
    const tObject& b = objectPool[building];
    const int32_t owner = b.player;
    if (!economy || economy->available(owner) < price) return tellLocal(owner, 361);
    // The unit limit stops the purchase (and rebuilds the page's list).
    if (atUnitLimit(owner, 0)) {
        tellLocal(owner, 441);
        return buildCommandList();
    }
    // Offers can be re-rolled or bought by another player between the click and the order's
    // execution, so the slot must still hold the good that was ordered.
    if (!offerHolds(good, slot)) return tellLocal(owner, 228);
    estoque_[good] = std::max(estoque_[good] - 1, -h_);
    tipoVenda_[slot] = -1;
    quantVenda_ = std::max(quantVenda_ - 1, 0);
    afterStockChange(good);
    // Needed because the bought slot is now empty and its button must leave the list.
    buildCommandList();
    const uint16_t u = spawnAtExit(b, good);
    if (!u) return;
    // Credits are taken only once the unit exists, so a purchase for which no unit could be placed
    // is not charged.
    economy->debit(owner, price, CRED_UNIT);
    if (players) players->countEvent(STATEV_BUY, u, -1);
    equipAsProduced(b, u);
    if (removalHooks.aiEvent) removalHooks.aiEvent(owner, IAEVENT_UNIT_GIVEN, u, 0);
    if (isLocalPlayer(owner) && marketHooks.unitReady) marketHooks.unitReady(u, building);
}

// --- the page ------------------------------------------------------------------------------

void cMarket::refreshOfferTexts() {
    for (int32_t i = 0; i < kMarketSlots; ++i) {
        const int32_t g = tipoVenda_[i];
        char* out = offerTexts_[i];
        if (!validGood(g)) {
            out[0] = 0;
            continue;
        }
        // Shows the market price beside the type's own price. The text is cut to the 160 bytes of
        // the slot's buffer.
        std::snprintf(out, sizeof offerTexts_[i], "\x03%s\x03\x02%s $%d\x02%s $%d", typeInfoOrEmpty(g).name, text(222),
                      precoVenda_[g], text(223), typePrice(g));
        if (marketHooks.offerTextChanged) marketHooks.offerTextChanged(MARKETCMD_OFFER + i, out);
    }
}

const char* cMarket::offerText(int32_t slot) const {
    return slot >= 0 && slot < kMarketSlots ? offerTexts_[slot] : "";
}

void cMarket::buildCommandList() {
    commandCount_ = 0;
    // Empty slots are skipped, but an offer keeps the number of its slot, so the one in slot 2 is
    // always command 131. Eight offers and three fixed commands make at most 11 entries, which fit
    // the array of 12.
    for (int32_t j = 0; j < kMarketSlots; ++j)
        if (tipoVenda_[j] >= 0) commands_[commandCount_++] = MARKETCMD_OFFER + j;
    commands_[commandCount_++] = MARKETCMD_SELL;
    commands_[commandCount_++] = 27;
    commands_[commandCount_++] = 28;
}

void cMarket::removeCommand(int32_t c) {
    for (int32_t i = 0; i < commandCount_; ++i)
        if (commands_[i] == c) {
            // The last command fills the gap, so removal does not keep the order of the list.
            commands_[i] = commands_[--commandCount_];
            return;
        }
}

// Any non-zero amount of received power is enough; the building's demand plays no part. A building
// in group 0, or a game without a power grid, counts as unpowered.
int cMarket::marketPowered(uint16_t building) {
    if (!powerGrid || !isObjectIdInRange(building) || powerGrid->group(building) == 0) return 0;
    int32_t received = 0;
    powerGrid->query(building, nullptr, nullptr, &received);
    return received != 0 ? 1 : 0;
}

// The answer depends on who the local player is, so it differs between machines and suits only
// interface decisions. The first failing test picks the text, and objects that can never be sold
// are sorted out before ownership is looked at.
int32_t cMarket::saleRefusal(uint16_t id) {
    const tObject* o = findObject(id);
    const int32_t local = players ? players->localPlayer() : -1;
    if (!o) return 224;
    const int t = o->tipo;
    const tTypeInfo& info = typeInfoOrEmpty(t);
    if (info.kind != TYPEKIND_UNIT || o->player == kNeutralPlayer || t == 11 || t == 49 || t == 50 || t == 62 ||
        info.side != 0)
        return 224;
    if (o->player != local || o->techOwner != local) return 225;
    if (o->variant != kNoHero) return 226;
    if (o->state == ST_GOTO_MARKET) return 227;
    return 0;
}

void cMarket::sellUnitCommand(uint16_t id) {
    const int32_t refusal = saleRefusal(id);
    if (refusal) {
        if (timerHooks.showMessage) timerHooks.showMessage(refusal, kSoundRefused);
        return;
    }
    if (marketHooks.playSound) marketHooks.playSound(kSoundSell);
    // The order carries the price as two bytes, low byte first, so it is limited to 16 bits: 1000
    // travels as 232 and 3. repriceMarketOrder replaces both bytes later.
    const int32_t price = std::clamp(unitSalePrice(id), 0, 65535);
    const tOrder order{uint8_t(ORDEM_BUY_UNIT | 0x80), uint8_t(price & 0xFF), uint8_t(price >> 8), id, PATH_NONE};
    if (marketHooks.setPendingOrder) marketHooks.setPendingOrder(order);
}

void cMarket::buyOfferCommand(int32_t button) {
    const int32_t slot = button - MARKETCMD_OFFER;
    if (slot < 0 || slot >= kMarketSlots || tipoVenda_[slot] < 0) return;
    const int32_t g = tipoVenda_[slot];
    // A purchase uses the order fields differently from a sale: the good and slot sit in the two
    // byte fields and the price takes the place of the object number.
    const tOrder order{ORDEM_SELL_UNIT, uint8_t(g), uint8_t(slot), uint16_t(std::clamp(precoVenda_[g], 0, 65535)),
                       PATH_NONE};
    if (marketHooks.setPendingOrder) marketHooks.setPendingOrder(order);
}

// Builds the same purchase as buyOfferCommand but queues it for the building directly instead of
// leaving it pending in the interface. It also sets the 0x80 bit, which repriceMarketOrder masks
// off.
void cMarket::orderBuyOffer(uint16_t building, int32_t slot) {
    if (slot < 0 || slot >= kMarketSlots || tipoVenda_[slot] < 0) return;
    const int32_t g = tipoVenda_[slot];
    const tOrder order{uint8_t(ORDEM_SELL_UNIT | 0x80), uint8_t(g), uint8_t(slot),
                       uint16_t(std::clamp(precoVenda_[g], 0, 65535)), PATH_NONE};
    if (marketHooks.queueOrder) marketHooks.queueOrder(building, order);
}

void cMarket::buildSaleText(uint16_t id) {
    tooltip_ = tMarketTooltip{};
    tooltip_.object = id;
    // The object and its hit points at this moment are kept with the text, because the quoted
    // price depends on health.
    tooltip_.objectHp = isObjectIdInRange(id) ? objectPool[id].hp : -1;
    tooltip_.shown = 1;
    const int32_t refusal = saleRefusal(id);
    if (refusal) {
        std::snprintf(tooltip_.lines[0], kMarketTooltipLineSize, "%s", text(refusal));
        tooltip_.lineCount = 1;
        return;
    }
    // Indexing the pool is valid here because saleRefusal returns 0 only for an object it has
    // found.
    const int32_t g = objectPool[id].tipo;
    std::snprintf(tooltip_.lines[0], kMarketTooltipLineSize, "%s", displayName(id));
    std::snprintf(tooltip_.lines[1], kMarketTooltipLineSize, "%s $%d", text(222), unitSalePrice(id));
    std::snprintf(tooltip_.lines[2], kMarketTooltipLineSize, "%s $%d", text(223), typePrice(g));
    tooltip_.lineCount = 3;
}

void cMarket::hideTooltip() {
    // The redraw is requested only if a tooltip was showing, so repeated calls cost nothing.
    // Resetting the structure also forgets which object it described.
    if (tooltip_.shown && marketHooks.tooltipHidden) marketHooks.tooltipHidden();
    tooltip_ = tMarketTooltip{};
}

std::string cMarket::dump() const {
    std::string out;
    char line[160];
    auto row = [&](const char* name, const int32_t* v, int32_t n) {
        out += name;
        for (int32_t i = 0; i < n; ++i) std::snprintf(line, sizeof line, " %d", v[i]), out += line;
        out += "\n";
    };
    // Prints the header as a run of ints starting at its first field, which relies on the size
    // assertion in the header file ruling out padding.
    row("header", &live_.marketLevel, kMarketSettings);
    row("substTipo", pool_, poolCount_);
    std::snprintf(line, sizeof line, "tickSubst %d contReposicao %d contNormalizacao %d level %d maxOffers %d quantVenda %d\n",
                  tickSubst_, contReposicao_, contNormalizacao_, level_, maxOffers_, quantVenda_);
    out += line;
    row("tipoVenda", tipoVenda_, kMarketSlots);
    row("desvVenda", desvVenda_, kMarketGoods);
    row("precoVenda", precoVenda_, kMarketGoods);
    row("estoque", estoque_, kMarketGoods);
    row("estoqueTemp", estoqueTemp_, kMarketGoods);
    return out;
}

// --- the order road's entry points -----------------------------------------------------------

void marketSellOffer(uint16_t building, int good, int slot, uint16_t price) {
    if (market) market->sellOffer(building, good, slot, price);
}

void marketCountSale(uint16_t, int type, int delta) {
    if (!market) return;
    // Only the sign of delta counts: a positive value adds one pending sale, and zero or a
    // negative value cancels one.
    if (delta > 0) market->addPendingSale(type);
    else market->cancelPendingSale(type);
}

// Prices named in an order are recomputed here on every machine; good and
// slot are compared as the unsigned bytes they are (255 is no good).
bool repriceMarketOrder(uint16_t unit, tOrder& order) {
    if (!market) return false;
    const int code = order.order & 0x7F;
    if (code == ORDEM_SELL_UNIT) {
        // Only the ranges are checked here. Whether the slot still holds the good is left to
        // sellOffer when the purchase is carried out.
        if (order.x >= kMarketGoods || order.y >= kMarketSlots) return false;
        order.obj = uint16_t(std::clamp(market->goodPrice(order.x), 0, 65535));
        return true;
    }
    // A buy order names the unit being sold in its object field; for the other codes the unit that
    // received the order is itself the one for sale.
    const uint16_t seller = code == ORDEM_BUY_UNIT ? order.obj : unit;
    if (!isObjectIdInRange(seller)) return false;
    const int32_t price = std::clamp(market->unitSalePrice(seller), 0, 65535);
    order.x = uint8_t(price & 0xFF);
    order.y = uint8_t(price >> 8);
    return true;
}

void marketReceives(uint16_t id) {
    if (market) market->receiveUnit(id);
}
