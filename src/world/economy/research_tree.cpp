/*
 * Holds the research records, the research lists of the lab panel's commands, and one slot of
 * progress and flags per player and research. The two data sections are loaded first, records
 * before commands, and resetForBattle then fills the slots from the defaults or the map. Each turn
 * of lab work goes through advanceResearch, which works out a rate, charges whole credits through
 * the hooks and ends in completeResearch. A change of state derives the available flags again from
 * the prerequisites, then the upgrade flags of the local player. Labs, credits and guards are
 * reached only through researchTreeHooks.
 */
#include "world/economy/research_tree.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "base/byte_codec.h"
#include "base/data_section.h"
#include "base/empty_hook.h"
#include "base/log_file.h"
#include "base/memory_heap.h"
#include "base/saturate.h"
#include "world/player_table.h"
#include "world/economy/fast_work.h"

cResearchTree* researchTree = nullptr;
tResearchTreeHooks researchTreeHooks;

namespace {

// Type ids run 0..383; a record's unit types must name one.
constexpr int32_t kTypeIds = 384;

// Research needed for each unit type 0..51 (0 = none).
constexpr int32_t kRequiredResearchByType[] = {
    14, 15, 16, 18, 20, 19, 22, 24, 17, 21, 23, 0,  1,  5,  6,  8,  9,  10,
    7,  2,  4,  3,  12, 13, 11, 94, 96, 98, 99, 101, 103, 95, 97, 100, 102, 104,
    81, 85, 86, 89, 90, 91, 87, 88, 82, 84, 83, 92, 93, 0,  25, 96};
static_assert(sizeof kRequiredResearchByType / sizeof kRequiredResearchByType[0] == 52);

// The research tied to a unit kind 0..48 (the computer player's question and
// the upgrade flags): the same as above except type 11, which has its own.
int32_t researchByUnitKind(int32_t type) {
    // For type 11 the table holds 0, so requiredResearchForType(11) names no research while
    // unitTypeUnlocked asks for 35.
    if (type < 0 || type > 48) return 0;
    return type == 11 ? 35 : kRequiredResearchByType[type];
}

// Guard ranges grow with these researches, for the player's units of two types.
struct tRangeResearch {
    // A row for a single type names it twice, as research 46 does with type 18.
    int32_t research, typeA, typeB;
};
constexpr tRangeResearch kRangeResearch[] = {
    {46, 18, 18}, {60, 4, 10}, {61, 4, 10}, {124, 42, 43}, {141, 33, 30}};

// The lab panel's upgrade commands 432..490 and the unit types each covers.
constexpr int32_t kFirstUpgradeCommand = 432;
// Stands on no row of either table, so refreshUpgradeFlags sets its flag by hand.
constexpr int32_t kAllResearchCommand = 440;
// One flag per bit of a uint64_t mask; a larger count would need another mask type in
// tUpgradeMasks and refreshUpgradeFlags.
constexpr int32_t kUpgradeFlagCount = 64;   // commands 432..495
// The unused tail of types is 0, which is itself a unit type, so count must be right or type 0
// joins the row.
struct tUpgradeRow {
    int32_t command;
    int32_t types[9];
    int32_t count;
};
constexpr tUpgradeRow kUpgradeRows[] = {
    {432, {12, 13, 14, 18, 20, 19, 21}, 7},
    {433, {15, 16, 17, 22, 23, 24}, 6},
    {434, {0, 1, 2, 3, 5, 4, 6, 7, 50}, 9},
    {435, {8, 9, 10, 11}, 4},
    {436, {36, 37, 38, 42, 45, 44, 46, 43}, 8},
    {437, {39, 40, 41, 47, 48}, 5},
    {438, {25, 31, 26, 32, 27, 28, 33}, 7},
    {439, {29, 34, 30, 35}, 4},
};
// Commands 441..490 cover one unit type each, in this order.
constexpr int32_t kSingleUpgradeTypes[] = {
    12, 15, 16, 17, 13, 14, 18, 20, 19, 21, 22, 23, 24,       // 441..453
    0,  1,  2,  3,  4,  5,  6,  7,  50, 8,  9,  10, 11,       // 454..466
    36, 39, 40, 41, 37, 38, 42, 45, 44, 46, 47, 48, 43,       // 467..479
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};              // 480..490
// Entry i belongs to command 441 + i: command 454 is entry 13, type 0.
constexpr int32_t kFirstSingleUpgrade = 441;
static_assert(sizeof kSingleUpgradeTypes / sizeof kSingleUpgradeTypes[0] == 50);

// Slots of tPlayerState::keyBuildings (types 12, 19, 21, 36, 44, 46).
constexpr int32_t KEY_MAIN_HUMAN = 0;       // type 12
constexpr int32_t KEY_INTEL_HUMAN = 2;      // type 21
constexpr int32_t KEY_INTEL_ROBOT = 5;      // type 46

// Espionage research ranges: spy levels and counter-spy levels per side.
constexpr int32_t kSpyFirst[2] = {65, 142};
constexpr int32_t kCounterFirst[2] = {70, 147};
constexpr int32_t kEspionageLevels = 5;

// The offset is compared first, because the length given to memchr would wrap for an offset past
// the end. A text counts only if its closing zero lies inside the blob; an empty blob holds none.
bool textInBlob(const char* blob, int32_t blobSize, uint32_t offset) {
    return offset < uint32_t(blobSize) && std::memchr(blob + offset, 0, size_t(blobSize) - offset);
}

// Why a record cannot be used, or "" when it can.
const char* recordFault(const tResearchInfo& r, int32_t count, const char* blob, int32_t blobSize) {
    if (!textInBlob(blob, blobSize, r.nameOffset) || !textInBlob(blob, blobSize, r.listTextOffset) ||
        !textInBlob(blob, blobSize, r.thirdTextOffset))
        return "text offset outside the text blob";
    // Progress is kept as credits x 65536 in an int32_t. 32767 << 16 is 2147418112 and still fits;
    // 32768 << 16 would not.
    if (r.price > kMaxResearchPrice) return "price above 32767";
    // Both counts are checked before the loops that use them, since they index fixed arrays in the
    // record.
    if (r.prereqCount < 0 || r.prereqCount > kMaxPrerequisites) return "prerequisite count outside 0..20";
    // updateAvailability later uses these ids as slot indices without a test of its own, so this
    // is where they are held in range.
    for (int32_t i = 0; i < r.prereqCount; ++i)
        if (r.prereqs[i] >= count) return "prerequisite research id out of range";
    if (r.labKind > 1) return "lab kind not 0 or 1";
    if (r.unitTypeCount < 0 || r.unitTypeCount > kMaxResearchUnitTypes)
        return "unit type count outside 0..10";
    for (int32_t i = 0; i < r.unitTypeCount; ++i)
        if (r.unitTypes[i] >= kTypeIds) return "unit type id out of range";
    return "";
}

// True when `test` holds for some research of a command's list, which ends
// at the first -1. A command without a list has none.
template <class Test>
bool anyListedResearch(const tResearchButton* b, Test test) {
    // A command that was never loaded has a list of -1 throughout and ends at the first entry.
    if (!b) return false;
    for (int32_t id : b->research) {
        if (id == -1) break;
        if (test(id)) return true;
    }
    return false;
}

}  // namespace

int32_t requiredResearchForType(int32_t type) {
    return (type >= 0 && type < 52) ? kRequiredResearchByType[type] : 0;
}

int32_t researchTiedToUnitType(int32_t type) {
    // Types past the unit kinds (the critters) are tied through the production table.
    return type <= 48 ? researchByUnitKind(type) : requiredResearchForType(type);
}

// Bytes of 0xFF make each int32_t id -1, the end of a list, so commands read as empty before
// loading. The upgrade flags read 0 until the first refreshUpgradeFlags.
cResearchTree::cResearchTree() {
    std::memset(static_cast<void*>(records_), 0, sizeof records_);
    std::memset(static_cast<void*>(slots_), 0, sizeof slots_);
    std::memset(static_cast<void*>(buttons_), 0xFF, sizeof buttons_);  // every id -1
    std::memset(upgradeDone_, 0, sizeof upgradeDone_);
}

// --- loading -----------------------------------------------------------------

int cResearchTree::load(const std::string& dataFilePath) {
    // The order is fixed: the command lists are checked against the research count that
    // loadResearch sets. When only the commands fail, the answer is 0 but the records stay loaded.
    return loadResearch(dataFilePath, "[RESEARCH]") && loadButtons(dataFilePath, "[RESEARCH_BUTTON]");
}

int cResearchTree::loadResearch(const std::string& dataFilePath, const char* tag) {
    // The old records go before the new section is opened, so a failed load leaves an empty tree.
    // Text pointers handed out earlier are dead from here on.
    release();
    cDataSection section(dataFilePath, tag);
    if (!section.isOpen()) return section.refuseUnopened();

    int32_t count = 0;
    if (!section.readCount(count, kMaxResearch, sizeof(tResearchInfo), "record count")) return 0;
    // Staged, so that a refused section leaves nothing half-read in the tree.
    std::vector<tResearchInfo> loaded(static_cast<size_t>(count));
    if (!section.readBytes(loaded.data(), sizeof(tResearchInfo) * size_t(count)))
        return section.refuse("section too short");
    int32_t blobSize = 0;
    // One byte more than the blob, always 0, so that every text ends.
    char* blob = reinterpret_cast<char*>(section.readBlob(blobSize, 1, "text blob"));
    if (!blob) return 0;
    section.close();

    // Summed in 64 bits for averageRate_, which is price sum x 300 / duration sum: prices of 6000
    // in all over durations of 90000 give 20.
    int64_t priceSum = 0;
    int64_t durationSum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* fault = recordFault(loaded[i], count, blob, blobSize);
        if (*fault) {
            // The blob belongs to this function until textBlob_ takes it below, so a refusal must
            // free it here.
            memoryHeap.free(blob);
            return section.refuse("research %d: %s", i, fault);
        }
        priceSum += loaded[i].price;
        durationSum += loaded[i].duration;
    }

    // Nothing after this point can fail, so records, texts and count change together. The test
    // spares memcpy an empty vector's pointer, which may be null.
    if (count > 0) std::memcpy(static_cast<void*>(records_), loaded.data(), sizeof(tResearchInfo) * size_t(count));
    textBlob_ = blob;
    textBlobSize_ = blobSize;
    researchCount_ = count;
    // Guarded: a tree whose durations add up to nothing has no average rate.
    averageRate_ = durationSum > 0 ? saturateToInt32(priceSum * 300 / durationSum) : 0;
    return 1;
}

int cResearchTree::loadButtons(const std::string& dataFilePath, const char* tag) {
    // Cleared before the section is opened: after a failure every list is empty, and
    // buttonRequirementsMet then holds for every command.
    std::memset(static_cast<void*>(buttons_), 0xFF, sizeof buttons_);
    buttonCount_ = 0;
    cDataSection section(dataFilePath, tag);
    if (!section.isOpen()) return section.refuseUnopened();

    int32_t count = 0;
    if (!section.readCount(count, kMaxResearchButtons, sizeof(tResearchButton), "record count")) return 0;
    std::vector<tResearchButton> loaded(static_cast<size_t>(count));
    if (!section.readBytes(loaded.data(), sizeof(tResearchButton) * size_t(count)))
        return section.refuse("section too short");
    section.close();

    for (int32_t i = 0; i < count; ++i) {
        for (int32_t id : loaded[i].research) {
            if (id == -1) break;
            // The index i is the command number itself. Entries after the first -1 are not
            // checked, as anyListedResearch never reads them.
            if (!validResearch(id)) return section.refuse("command %d: research id %d out of range", i, id);
        }
    }
    if (count > 0) std::memcpy(static_cast<void*>(buttons_), loaded.data(), sizeof(tResearchButton) * size_t(count));
    buttonCount_ = count;
    return 1;
}

// Slots and command lists are left alone; the next resetForBattle empties the slots past the new
// count.
void cResearchTree::release() {
    memoryHeap.free(textBlob_);
    textBlob_ = nullptr;
    textBlobSize_ = 0;
    std::memset(static_cast<void*>(records_), 0, sizeof records_);
    researchCount_ = 0;
    averageRate_ = 0;
}

// --- battle state ------------------------------------------------------------

void cResearchTree::resetForBattle(int useDefaults, int32_t playerCount, const uint8_t* const* mapResearch) {
    // The count is brought into 0..kResearchPlayers, so an odd count from a caller cannot lead
    // past the slot table.
    if (playerCount < 0) playerCount = 0;
    if (playerCount > kResearchPlayers) playerCount = kResearchPlayers;
    for (int32_t p = 0; p < kResearchPlayers; ++p) {
        // Null means that the map says nothing for this player; his allowed and completed bits
        // then stay as they were, unless the defaults are used.
        const uint8_t* mapBytes = (!useDefaults && mapResearch && p < playerCount) ? mapResearch[p] : nullptr;
        for (int32_t r = 0; r < kMaxResearch; ++r) {
            tResearchSlot& s = slots_[p][r];
            // Unused slots are emptied whole, as the saved block and the checksum take in the
            // entire table and unsoundSlot demands progress 0 past the last research.
            if (p >= playerCount || r >= researchCount_) {
                s = tResearchSlot{};
                continue;
            }
            s.progress = 0;
            s.percent = 0;
            // Only these two bits are carried over. The available bit is derived again below, and
            // the skipped-advice counter starts at 0.
            uint8_t bits = s.flags & (RSF_ALLOWED | RSF_COMPLETED);
            if (useDefaults) {
                bits = records_[r].defaultState & (RSF_ALLOWED | RSF_COMPLETED);
            } else if (mapBytes) {
                // A completed research is marked allowed as well. A byte with none of the three
                // states leaves the earlier bits in place.
                if (mapBytes[r] == RSTATE_ALLOW) bits = RSF_ALLOWED;
                else if (mapBytes[r] == RSTATE_COMPLETE) bits = RSF_ALLOWED | RSF_COMPLETED;
                else if (mapBytes[r] == RSTATE_FORBID) bits = 0;
            }
            s.flags = bits;
        }
        // Waits until all slots of the player are set, because a prerequisite may have a higher id
        // than the research that needs it.
        if (p < playerCount) updateAvailability(p);
    }
    refreshUpgradeFlags();
}

void cResearchTree::resetForBattle(int useDefaults) {
    const uint8_t* mapBytes[kResearchPlayers] = {};
    // Without a player table the count is 0, and the reset below empties every slot.
    int32_t count = players ? players->count() : 0;
    if (count > kResearchPlayers) count = kResearchPlayers;
    for (int32_t p = 0; p < count; ++p) {
        const tPlayerInfo* info = players->info(p);
        mapBytes[p] = info ? info->research : nullptr;
    }
    resetForBattle(useDefaults, count, mapBytes);
}

// Derives the available bit of each allowed, uncompleted research. With one prerequisite completed
// and another forbidden it is available; a third that is allowed but not completed blocks it. One
// pass is enough in any order, since the test reads only the allowed and completed bits, which
// this method never changes.
void cResearchTree::updateAvailability(int32_t player) {
    if (!validPlayer(player)) return;
    for (int32_t r = 0; r < researchCount_; ++r) {
        tResearchSlot& s = slots_[player][r];
        // Skipped slots keep their old available bit, so a completed or forbidden research may
        // still carry it.
        if (!(s.flags & RSF_ALLOWED) || (s.flags & RSF_COMPLETED)) continue;
        bool blocked = false;
        const tResearchInfo& rec = records_[r];
        for (int32_t i = 0; i < rec.prereqCount && !blocked; ++i) {
            const uint8_t f = slots_[player][rec.prereqs[i]].flags;
            // Forbidden prerequisites do not block.
            blocked = (f & RSF_ALLOWED) && !(f & RSF_COMPLETED);
        }
        s.flags = blocked ? (s.flags & ~RSF_AVAILABLE) : (s.flags | RSF_AVAILABLE);
    }
}

// Each state touches a single bit: completing does not allow, and forbidding does not undo a
// completion. Progress stays as it is.
void cResearchTree::setResearchState(int32_t research, int32_t state, int32_t player) {
    if (!validResearch(research) || !validPlayer(player)) return;
    tResearchSlot& s = slotRef(research, player);
    if (state == RSTATE_ALLOW) s.flags |= RSF_ALLOWED;
    else if (state == RSTATE_COMPLETE) s.flags |= RSF_COMPLETED;
    else if (state == RSTATE_FORBID) s.flags &= ~RSF_ALLOWED;
    // Availability is settled before the panel callbacks run, so that they find the new state.
    updateAvailability(player);
    afterStateChange(research, player);
}

// Sets the flag but not the progress: advanceResearch fills the progress beforehand, grantResearch
// afterwards.
void cResearchTree::completeResearch(int32_t research, int32_t player) {
    if (!validResearch(research) || !validPlayer(player)) return;
    slotRef(research, player).flags |= RSF_COMPLETED;
    updateAvailability(player);
    // Comes after the completed flag is set, so guards that are registered anew can already find
    // the research done.
    for (const tRangeResearch& r : kRangeResearch) {
        if (r.research == research &&
            hookInstalled(researchTreeHooks.reregisterGuards, "researchTree.reregisterGuards"))
            researchTreeHooks.reregisterGuards(player, r.typeA, r.typeB);
    }
    afterStateChange(research, player);
    // Only a player who has the building in that slot is reported; id 0 means that he has none.
    if (research == RESEARCH_REFINERY_CHARGE && players) {
        const tPlayerState* st = players->state(player);
        const uint16_t building = st ? st->keyBuildings[KEY_MAIN_HUMAN] : 0;
        if (building && hookInstalled(researchTreeHooks.refineryResearchDone, "researchTree.refineryResearchDone"))
            researchTreeHooks.refineryResearchDone(player, building);
    }
}

void cResearchTree::grantResearch(int32_t research, int32_t player) {
    if (!validResearch(research) || !validPlayer(player)) return;
    completeResearch(research, player);
    // Without this the research would be completed while remainingCredits still named the open
    // price.
    setProgress(research, int32_t(records_[research].price) << 16, player);
}

// Progress is fixed point with 16 fraction bits and is held within 0 and the full price. For a
// price of 300, a progress of 150 << 16 stores 50 percent. A progress of 1 << 16 comes to 0 and is
// stored as 1, so a slot that went through here never shows 0.
void cResearchTree::setProgress(int32_t research, int32_t progress, int32_t player) {
    if (!validResearch(research) || !validPlayer(player)) return;
    const int32_t price = records_[research].price;
    const int32_t full = price << 16;
    if (progress < 0) progress = 0;
    if (progress > full) progress = full;
    tResearchSlot& s = slotRef(research, player);
    s.progress = progress;
    // Guarded: a free research is done as soon as it starts.
    const int32_t percent = price ? (progress >> 16) * 100 / price : 100;
    s.percent = uint8_t(percent < 1 ? 1 : percent);
}

// The list callback is for the local player's lab kind only, while the panel is marked for any
// player. Both hooks may be empty without a report.
void cResearchTree::afterStateChange(int32_t research, int32_t player) {
    refreshUpgradeFlags();
    if (isLocalPlayer(player) && researchTreeHooks.labListChanged)
        researchTreeHooks.labListChanged(records_[research].labKind);
    if (researchTreeHooks.markLabPanelDirty) researchTreeHooks.markLabPanelDirty();
}

// --- questions ---------------------------------------------------------------

int cResearchTree::isAllowed(int32_t research, int32_t player) const {
    if (!validResearch(research) || !validPlayer(player)) return 0;
    return (slots_[player][research].flags & RSF_ALLOWED) ? 1 : 0;
}

// The bit alone does not mean that the research can be started, as it may linger after a
// completion or a ban. Callers that need to know ask isCompleted and isAllowed too.
int cResearchTree::isAvailable(int32_t research, int32_t player) const {
    if (!validResearch(research) || !validPlayer(player)) return 0;
    return (slots_[player][research].flags & RSF_AVAILABLE) ? 1 : 0;
}

// Worked out from the progress and not read from the slot's percent, so it can be 0 where the slot
// holds at least 1.
int32_t cResearchTree::progressPercent(int32_t research, int32_t player) const {
    if (!validResearch(research) || !validPlayer(player)) return 0;
    const int32_t price = records_[research].price;
    return price ? (slots_[player][research].progress >> 16) * 100 / price : 100;
}

int32_t cResearchTree::researchDuration(int32_t research, int32_t player) const {
    if (!validResearch(research)) return 0;
    // The switch cuts the duration to a sixteenth: 900 becomes 56.
    const int32_t duration = records_[research].duration;
    // The switch speeds up the player who set it, on every machine alike.
    return fastWorkFor(player) ? duration >> 4 : duration;
}

int32_t cResearchTree::remainingCredits(int32_t research, int32_t player) const {
    if (!validResearch(research) || !validPlayer(player)) return 0;
    // The fraction is dropped before subtracting: at a price of 500 and a progress of 120.5
    // credits, 380 remain.
    return records_[research].price - (slots_[player][research].progress >> 16);
}

int32_t cResearchTree::remainingCreditsForObject(int32_t research, uint16_t object) const {
    return remainingCredits(research, objectPlayer(object));
}

// The rate is in 1/65536 credit per turn. Level 100 gives 256 and full power is 256, so together
// they make one whole credit: a price of 300 over a duration of 600 gives 300 x 65536 / 600 =
// 32768, half a credit per turn. Half the power gives 16384.
int32_t cResearchTree::researchRate(int32_t research, int32_t player, int32_t powerRate) const {
    if (!validResearch(research) || !validPlayer(player)) return 0;
    const int64_t level = int64_t(researchLevel(player)) * 256 / 100;
    int32_t duration = researchDuration(research, player);
    // Guarded: a duration of 0 (or one that the fast switch shifts to 0)
    // finishes in one turn instead of dividing by zero.
    if (duration < 1) duration = 1;
    // Multiplied in 64 bits before the one division, so that small rates are not rounded away
    // early.
    const int64_t rate = int64_t(records_[research].price) * level * powerRate / duration;
    return rate < 0 ? 0 : saturateToInt32(rate);
}

// Without the power hook the lab is taken to run at full power. With 380 credits left and a rate
// of 32768 the answer is 760 turns; -1 means that the research stands still, as with no power.
int32_t cResearchTree::remainingTicks(int32_t research, uint16_t lab) const {
    const int32_t player = objectPlayer(lab);
    const bool powerKnown = hookInstalled(researchTreeHooks.labPowerRate, "researchTree.labPowerRate");
    const int32_t power = powerKnown ? researchTreeHooks.labPowerRate(lab) : 256;
    const int32_t rate = researchRate(research, player, power);
    if (rate <= 0) return -1;
    return saturateToInt32(int64_t(remainingCredits(research, player)) * 65536 / rate);
}

// Looks at the target and its direct prerequisites only. A prerequisite that is itself blocked is
// no candidate, so 0 can come back although the target is still open.
int32_t cResearchTree::nextStepToward(int32_t target, int32_t player) const {
    if (!validResearch(target) || !validPlayer(player)) return 0;
    // Research 0 is a candidate like any other (it is never completed); when it
    // comes first the answer is 0, the same as no candidate at all.
    int32_t best = -1;
    auto consider = [&](int32_t r) {
        // Falling priority; equal priorities keep the order of consideration.
        if (best < 0 || records_[r].priority > records_[best].priority) best = r;
    };
    if (!isCompleted(target, player) && isAvailable(target, player)) consider(target);
    const tResearchInfo& rec = records_[target];
    for (int32_t i = 0; i < rec.prereqCount; ++i) {
        const int32_t q = rec.prereqs[i];
        // All three questions are needed, because the available bit is not cleared when a research
        // is completed or forbidden.
        if (!isCompleted(q, player) && isAllowed(q, player) && isAvailable(q, player)) consider(q);
    }
    return best < 0 ? 0 : best;
}

int32_t cResearchTree::listStealableResearch(int32_t spy, int32_t target, int32_t labKind, uint8_t* out,
                                             int32_t capacity) const {
    if (!validPlayer(spy) || !validPlayer(target) || !out) return 0;
    int32_t n = 0;
    // Starts at 1, as research 0 stands for none. The list stops at the capacity, so the lowest
    // ids are kept.
    for (int32_t r = 1; r < researchCount_ && n < capacity; ++r) {
        if (records_[r].labKind != labKind) continue;
        // The target must have finished it, and the spy must be able to start it at once.
        if (isCompleted(r, target) && !isCompleted(r, spy) && isAllowed(r, spy) && isAvailable(r, spy))
            out[n++] = uint8_t(r);
    }
    return n;
}

int32_t cResearchTree::countCompleted(int32_t first, int32_t last, int32_t player) const {
    int32_t n = 0;
    for (int32_t r = first; r <= last; ++r) n += isCompleted(r, player);
    return n;
}

// Counts the completed levels instead of looking for the highest, so a gap in the range lowers the
// result.
int32_t cResearchTree::spyLevel(int32_t player, int32_t side) const {
    if (side != 0 && side != 1) return 0;
    return countCompleted(kSpyFirst[side], kSpyFirst[side] + kEspionageLevels - 1, player);
}

// The researches count only while the player has an intelligence centre of that side and the hook
// calls it active; without the hook the level is 0.
int32_t cResearchTree::counterSpyLevel(int32_t player, int32_t side) const {
    if ((side != 0 && side != 1) || player < 0 || !players) return 0;
    const tPlayerState* st = players->state(player);
    if (!st) return 0;
    const uint16_t centre = st->keyBuildings[side == 0 ? KEY_INTEL_HUMAN : KEY_INTEL_ROBOT];
    if (!centre) return 0;
    if (!hookInstalled(researchTreeHooks.intelligenceCentreActive, "researchTree.intelligenceCentreActive") ||
        !researchTreeHooks.intelligenceCentreActive(centre))
        return 0;
    return countCompleted(kCounterFirst[side], kCounterFirst[side] + kEspionageLevels - 1, player);
}

// The level picks the record whose effect is used: level 3 of side 0 reads research 67, level 3 of
// side 1 reads 144. No level means the neutral 100.
int32_t cResearchTree::spyFactor(int32_t player, int32_t side) const {
    const int32_t level = spyLevel(player, side);
    if (level == 0) return 100;
    return effectValue((side == 0 ? 64 : 141) + level);
}

// The side with the higher level decides and a tie goes to side 1: levels 3 and 1 read research
// 72, levels 2 and 2 read 148. Two zeros give 100.
int32_t cResearchTree::counterSpyFactor(int32_t player) const {
    const int32_t a = counterSpyLevel(player, 0);
    const int32_t b = counterSpyLevel(player, 1);
    if (b < a) return effectValue(69 + a);
    if (b > 0) return effectValue(146 + b);
    return 100;
}

int cResearchTree::unitTypeUnlocked(int32_t unitType, int32_t player) const {
    if (unitType < 0 || unitType > 48) return 0;
    return isCompleted(researchByUnitKind(unitType), player);
}

// Searches for a listed research that is not completed. A command with an empty list, or one out
// of range, has nothing missing and passes.
int cResearchTree::buttonRequirementsMet(int32_t command, int32_t player) const {
    return !anyListedResearch(button(command), [&](int32_t id) { return !isCompleted(id, player); });
}

int32_t cResearchTree::firstMissingResearch(int32_t command, int32_t player) const {
    int32_t missing = -1;
    // The result of the search is not needed: the test itself notes the id, and its true ends the
    // walk at the first one missing.
    anyListedResearch(button(command), [&](int32_t id) {
        if (isCompleted(id, player)) return false;
        missing = id;
        return true;
    });
    return missing;
}

// One forbidden research in the list is enough.
int cResearchTree::buttonForbidden(int32_t command, int32_t player) const {
    return anyListedResearch(button(command), [&](int32_t id) { return !isAllowed(id, player); });
}

// Open means allowed and not completed; a research still blocked by its prerequisites counts too.
int cResearchTree::hasOpenResearch(int32_t player, int32_t labKind) const {
    if (!validPlayer(player)) return 0;
    for (int32_t r = 0; r < researchCount_; ++r) {
        const uint8_t f = slots_[player][r].flags;
        if (records_[r].labKind == labKind && (f & RSF_ALLOWED) && !(f & RSF_COMPLETED)) return 1;
    }
    return 0;
}

// --- labs --------------------------------------------------------------------

int cResearchTree::advanceResearch(int32_t research, int32_t player, int32_t powerRate) {
    // One turn of work: 0 when nothing moved for want of credits or through bad ids, 1 when the
    // research goes on, 2 when it is completed, even if that happened earlier.
    if (!validResearch(research) || !validPlayer(player)) return 0;
    const tResearchSlot& s = slotRef(research, player);
    if (s.flags & RSF_COMPLETED) return 2;
    const int32_t full = int32_t(records_[research].price) << 16;
    const int32_t before = s.progress;
    // Capped at the full price, so the last step never charges more than is left.
    const int32_t after = saturateToInt32(std::min<int64_t>(int64_t(before) + researchRate(research, player, powerRate), full));
    // Only whole credits passed in this step are due. From 10.75 to 11.25 one credit is charged,
    // from 11.25 to 11.75 none; over the whole research the charges add up to the price.
    const int32_t credits = (after >> 16) - (before >> 16);
    if (credits > 0 && hookInstalled(researchTreeHooks.availableCredits, "researchTree.availableCredits")) {
        // Returns before the progress is stored, so the same step falls due again the next turn
        // and nothing is gained unpaid.
        if (researchTreeHooks.availableCredits(player) < credits) {
            if (hookInstalled(researchTreeHooks.bookResearchShortfall, "researchTree.bookResearchShortfall"))
                researchTreeHooks.bookResearchShortfall(player, credits);
            return 0;
        }
        if (hookInstalled(researchTreeHooks.debitResearch, "researchTree.debitResearch"))
            researchTreeHooks.debitResearch(player, credits);
    }
    // Stored before completeResearch, whose callbacks then see the full progress.
    setProgress(research, after, player);
    // A price of 0 makes full 0, so a free research completes on its first turn without a charge.
    if (after >= full) {
        completeResearch(research, player);
        return 2;
    }
    return 1;
}

void cResearchTree::startLabResearch(uint16_t lab, int32_t research) {
    if (research == 0 || !validResearch(research)) return;
    const int32_t player = labPlayer(lab);
    if (!validPlayer(player)) return;
    // The lab gets both the goal and the step to do now; the step is 0 when nothing toward the
    // goal can be started.
    if (hookInstalled(researchTreeHooks.beginLabResearch, "researchTree.beginLabResearch"))
        researchTreeHooks.beginLabResearch(lab, research, nextStepToward(research, player));
}

// A lab at work keeps its present research and is only switched to automatic. Without the
// labIsResearching hook it is taken to be idle.
void cResearchTree::setAutoResearch(uint16_t lab, int32_t research) {
    if (research == 0 || !validResearch(research)) return;
    if (!validPlayer(labPlayer(lab))) return;
    const bool busy = hookInstalled(researchTreeHooks.labIsResearching, "researchTree.labIsResearching") &&
                      researchTreeHooks.labIsResearching(lab);
    if (!busy) startLabResearch(lab, research);
    if (hookInstalled(researchTreeHooks.setLabAutomatic, "researchTree.setLabAutomatic"))
        researchTreeHooks.setLabAutomatic(lab);
}

// With no hook the answer is -1, which callers turn away with validPlayer.
int32_t cResearchTree::labPlayer(uint16_t lab) {
    if (!hookInstalled(researchTreeHooks.labPlayer, "researchTree.labPlayer")) return -1;
    return researchTreeHooks.labPlayer(lab);
}

int32_t cResearchTree::objectPlayer(uint16_t id) {
    if (!hookInstalled(researchTreeHooks.objectPlayer, "researchTree.objectPlayer")) return -1;
    return researchTreeHooks.objectPlayer(id);
}

// --- upgrade flags -----------------------------------------------------------

namespace {

// Per unit type 0..50, bit i set when command 432 + i covers it: the rows are
// searched once, not for every type of every open research.
struct tUpgradeMasks {
    uint64_t ofType[51] = {};
    constexpr tUpgradeMasks() {
        // A type gathers the bits of its group row and of its single command: type 12 is covered
        // by 432 and 441, so bits 0 and 9 are set.
        for (const tUpgradeRow& row : kUpgradeRows)
            for (int32_t i = 0; i < row.count; ++i)
                ofType[row.types[i]] |= uint64_t(1) << (row.command - kFirstUpgradeCommand);
        for (int32_t i = 0; i < 50; ++i)
            ofType[kSingleUpgradeTypes[i]] |= uint64_t(1) << (kFirstSingleUpgrade + i - kFirstUpgradeCommand);
    }
};
constexpr tUpgradeMasks kUpgradeMasks;

}  // namespace

// Works for the local player only. Every flag starts as done, and each open research then clears
// the commands that cover its unit types.
void cResearchTree::refreshUpgradeFlags() {
    std::memset(upgradeDone_, 1, sizeof upgradeDone_);
    // The command for all researches is never shown as done.
    upgradeDone_[kAllResearchCommand - kFirstUpgradeCommand] = 0;
    const int32_t local = localPlayer();
    // Without a local player the other flags stay at done.
    if (!validPlayer(local)) return;
    uint64_t open = 0;
    for (int32_t r = 0; r < researchCount_; ++r) {
        const uint8_t f = slots_[local][r].flags;
        if (!(f & RSF_ALLOWED) || (f & RSF_COMPLETED)) continue;
        const tResearchInfo& rec = records_[r];
        for (int32_t i = 0; i < rec.unitTypeCount; ++i) {
            // A type whose commands are all marked already is passed over, which spares the
            // question below.
            const int32_t type = rec.unitTypes[i];
            // Types past 50 are on no row.
            if (type > 50 || (open | kUpgradeMasks.ofType[type]) == open) continue;
            // A type whose own research is forbidden to the player leaves its commands untouched.
            if (isAllowed(researchTiedToUnitType(type), local)) open |= kUpgradeMasks.ofType[type];
        }
    }
    for (int32_t i = 0; i < kUpgradeFlagCount; ++i)
        if (open >> i & 1) upgradeDone_[i] = 0;
}

uint8_t cResearchTree::upgradeDone(int32_t command) const {
    const int32_t i = command - kFirstUpgradeCommand;
    return (i >= 0 && i < kUpgradeFlagCount) ? upgradeDone_[i] : 0;
}

// --- records -----------------------------------------------------------------

const tResearchInfo* cResearchTree::record(int32_t research) const {
    return validResearch(research) ? &records_[research] : nullptr;
}

const char* cResearchTree::text(uint32_t offset) const {
    // Offsets were checked against the blob at load.
    return textBlob_ ? textBlob_ + offset : "";
}

const char* cResearchTree::name(int32_t research) const {
    return validResearch(research) ? text(records_[research].nameOffset) : "";
}

const char* cResearchTree::listText(int32_t research) const {
    return validResearch(research) ? text(records_[research].listTextOffset) : "";
}

const char* cResearchTree::thirdText(int32_t research) const {
    return validResearch(research) ? text(records_[research].thirdTextOffset) : "";
}

int32_t cResearchTree::effectValue(int32_t research) const {
    return validResearch(research) ? records_[research].effect : 0;
}

// Valid for every command number in the table, loaded or not; one that was not loaded has an empty
// list.
const tResearchButton* cResearchTree::button(int32_t command) const {
    return (command >= 0 && command < kMaxResearchButtons) ? &buttons_[command] : nullptr;
}

const tResearchSlot* cResearchTree::slot(int32_t research, int32_t player) const {
    return (validResearch(research) && validPlayer(player)) ? &slots_[player][research] : nullptr;
}

bool cResearchTree::slotBytesSound(const void* bytes, int32_t size) const {
    return bytes && size == kResearchSlotTableSize && unsoundSlot(bytes, size) < 0;
}

// Gives the index player x kMaxResearch + research of the first slot whose progress is out of
// range, or -1 when there is none. A null pointer or wrong size answers 0, the first slot, and so
// counts as a fault. The bounds come from the loaded prices, so the records must be loaded before
// a saved table is judged.
int32_t cResearchTree::unsoundSlot(const void* bytes, int32_t size) const {
    if (!bytes || size != kResearchSlotTableSize) return 0;
    // The size is checked: each slot's progress is read straight from its offset.
    const uint8_t* table = static_cast<const uint8_t*>(bytes);
    for (int32_t p = 0; p < kResearchPlayers; ++p) {
        for (int32_t r = 0; r < kMaxResearch; ++r) {
            // Past the last research the only progress accepted is 0, which is what resetForBattle
            // leaves there.
            const int32_t full = r < researchCount_ ? int32_t(records_[r].price) << 16 : 0;
            const size_t at = (size_t(p) * kMaxResearch + size_t(r)) * sizeof(tResearchSlot);
            const int32_t progress = loadLe<int32_t>(table + at + offsetof(tResearchSlot, progress));
            if (progress < 0 || progress > full) return p * kMaxResearch + r;
        }
    }
    return -1;
}

// The table is checked whole before the first slot is written, so a refused one leaves the present
// slots as they were.
int cResearchTree::restoreSlots(const void* bytes, int32_t size) {
    if (!slotBytesSound(bytes, size)) return 0;
    ByteReader saved(static_cast<const uint8_t*>(bytes), size_t(size));
    saved.record(0, slots_);
    // The flags are not part of the saved bytes and must follow from the restored slots.
    refreshUpgradeFlags();
    return 1;
}

// --- players -----------------------------------------------------------------

int32_t cResearchTree::researchLevel(int32_t player) const {
    // Without a player table (tools, tests) research runs at the default 100 %.
    if (!players) return 100;
    // A player without a state gets level 0 and with it a rate of 0, so his research stands still.
    const tPlayerState* st = player >= 0 ? players->state(player) : nullptr;
    // A level from a saved game may hold anything up to 255.
    return st ? std::clamp<int32_t>(int32_t(st->res), 0, 100) : 0;  // a copy: the record is packed
}

int32_t cResearchTree::localPlayer() const {
    return players ? players->resolve(PLAYER_LOCAL) : -1;
}

// Replaces the counter and keeps the other flag bits. It has four bits: 5 is stored as 0x50, and a
// value above 15 would run out of the byte, so it is refused.
void cResearchTree::setSkipCounter(int32_t research, int32_t player, int32_t counter) {
    if (!validResearch(research) || !validPlayer(player) || counter < 0 || counter > 15) return;
    tResearchSlot& s = slotRef(research, player);
    s.flags = uint8_t((s.flags & ~RSF_SKIP_MASK) | (counter << 4));
}
