// The espionage state's saved-game block, field by field, and its share of
// the world checksum.
#include <cmath>
#include <cstring>
#include <string>

#include "world/intel/intelligence.h"
#include "world/checksum_hash.h"

namespace {

constexpr size_t kStealBytes = size_t(kSpyPlayers) * 2 * kStealListSize;
// Statistics (4 ints a player), the stolen-research lists and their counts,
// the deck, the deck positions, the last outcomes, the streak odds (float
// bits) and the two list scrolls.
constexpr size_t kIntelligenceBlockBytes =
    16 * kSpyPlayers + kStealBytes + 4 * 2 * kSpyPlayers + kDeckSize + 3 * 4 * kSpyPlayers + 4 * 2;

uint32_t floatBits(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
float bitsFloat(uint32_t bits) {
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

bool cIntelligence::saveBlock(cSaveBody& out) const {
    if (!out.reserve(kIntelligenceBlockBytes)) return false;
    ByteBuffer& b = out.bytes;
    for (const tStats& s : stats_) b.i32(s.success), b.i32(s.fail), b.i32(s.enemySuccess), b.i32(s.enemyFail);
    b.bytes(stealList_.data(), kStealBytes);
    for (int32_t n : stealCount_) b.i32(n);
    b.bytes(deck_.data(), deck_.size());
    for (int32_t p : deckPos_) b.i32(p);
    for (int32_t o : lastOutcome_) b.i32(o);
    for (float o : streakOdds_) b.u32(floatBits(o));
    for (int32_t s : stealScroll_) b.i32(s);
    return true;
}

bool cIntelligence::checkBlock(tSaveCursor& in) const {
    if (stealList_.size() != kStealBytes) return in.refuse("the espionage state has no stolen-research lists");
    if (!in.fits(kIntelligenceBlockBytes)) return in.refuse("the espionage record is cut short");
    in.skip(16 * kSpyPlayers + kStealBytes);
    for (size_t i = 0; i < 2 * kSpyPlayers; ++i)
        if (const int32_t n = in.i32(); n < 0 || n > kStealListSize)
            return in.refuseOutside(savedItem("stealCount", i), n, 0, kStealListSize);
    in.skip(kDeckSize);
    for (size_t p = 0; p < kSpyPlayers; ++p)
        if (const int32_t pos = in.i32(); pos < 0 || pos >= kDeckSize)
            return in.refuseOutside(savedItem("deckPos", p), pos, 0, kDeckSize - 1);
    in.skip(4 * kSpyPlayers);
    // The odds feed the outcome draws: a value no game can reach is refused.
    for (size_t p = 0; p < kSpyPlayers; ++p)
        if (const float odds = bitsFloat(in.u32()); !std::isfinite(odds) || odds < 0.0f)
            return in.refuse("its field " + savedItem("streakOdds", p) + " is not a number of 0 or more");
    for (size_t side = 0; side < 2; ++side)
        if (const int32_t scroll = in.i32(); scroll < 0)
            return in.refuse("its field " + savedItem("stealScroll", side) + " " + std::to_string(scroll) + " lies below 0");
    return in.ok();
}

bool cIntelligence::loadBlock(tSaveCursor& in) {
    for (tStats& s : stats_) s.success = in.i32(), s.fail = in.i32(), s.enemySuccess = in.i32(), s.enemyFail = in.i32();
    in.bytes(stealList_.data(), kStealBytes);
    for (int32_t& n : stealCount_) n = in.i32();
    in.bytes(deck_.data(), deck_.size());
    for (int32_t& p : deckPos_) p = in.i32();
    for (int32_t& o : lastOutcome_) o = in.i32();
    for (float& o : streakOdds_) o = bitsFloat(in.u32());
    for (int32_t& s : stealScroll_) s = in.i32();
    // The button's odds text is built again when the panel next asks.
    icbmShownOdds_ = -2;
    icbmText_.clear();
    preview_.clear();
    return in.ok();
}

// The list scrolls, the button text and the area preview are the panel's.
uint64_t cIntelligence::syncChecksum(uint64_t h) const {
    h = checksumBytes(h, stats_.data(), sizeof stats_);
    h = checksumBytes(h, stealList_.data(), stealList_.size());
    h = checksumBytes(h, stealCount_.data(), sizeof stealCount_);
    h = checksumBytes(h, deck_.data(), sizeof deck_);
    h = checksumBytes(h, deckPos_.data(), sizeof deckPos_);
    h = checksumBytes(h, lastOutcome_.data(), sizeof lastOutcome_);
    return checksumBytes(h, streakOdds_.data(), sizeof streakOdds_);
}
