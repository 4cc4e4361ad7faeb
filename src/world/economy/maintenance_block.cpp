// Upkeep's saved-game block: what each player owes, the level he pays and the
// step timers. The per-turn unit counts start again empty.
#include "world/economy/maintenance.h"

#include <string>

#include "world/checksum_hash.h"

namespace {
constexpr int32_t kSavedWords = 2 * kMaintenancePlayers + 4;
constexpr size_t kMaintenanceBlockBytes = 4 * kSavedWords;
// Where the saved words sit among the 44 of saveWords.
constexpr int32_t kFirstTimerWord = cMaintenance::kWords - 4;
}  // namespace

bool cMaintenance::saveBlock(cSaveBody& out) const {
    if (!out.reserve(kMaintenanceBlockBytes)) return false;
    int32_t words[kWords];
    saveWords(words);
    for (int32_t i = 0; i < 2 * kMaintenancePlayers; ++i) out.bytes.i32(words[i]);
    for (int32_t i = kFirstTimerWord; i < kWords; ++i) out.bytes.i32(words[i]);
    return true;
}

// What is due is never negative and a paid level is a percent.
bool cMaintenance::checkBlock(tSaveCursor& in) const {
    if (!in.fits(kMaintenanceBlockBytes)) return in.refuse("the upkeep record is cut short");
    for (int32_t p = 0; p < kMaintenancePlayers; ++p)
        if (const int32_t owed = in.i32(); owed < 0)
            return in.refuse("player " + std::to_string(p) + ": its field accManutencao " + std::to_string(owed) + " lies below 0");
    for (int32_t p = 0; p < kMaintenancePlayers; ++p)
        if (const int32_t level = in.i32(); level < 0 || level > 100)
            return in.refuse("player " + std::to_string(p) + ": its field manutencaoReal " + std::to_string(level) + " lies outside 0 .. 100");
    in.skip(16);
    return in.ok();
}

bool cMaintenance::loadBlock(tSaveCursor& in) {
    int32_t words[kWords] = {};
    for (int32_t i = 0; i < 2 * kMaintenancePlayers; ++i) words[i] = in.i32();
    for (int32_t i = kFirstTimerWord; i < kWords; ++i) words[i] = in.i32();
    loadWords(words);
    return in.ok();
}

// The unit counts and price sums are refilled by every turn's unit pass
// before they are read, and a load clears them: they stay out.
uint64_t cMaintenance::syncChecksum(uint64_t h) const {
    h = checksumBytes(h, accManutencao_, sizeof accManutencao_);
    h = checksumBytes(h, manutencaoReal_, sizeof manutencaoReal_);
    const int32_t timers[4] = {tickManutencaoMelhor_, tickManutencaoPior_, flagTickManutencaoMelhor_,
                               flagTickManutencaoPior_};
    return checksumBytes(h, timers, sizeof timers);
}
