// The condition codes of the triggers, and the player masks and unit
// selectors that conditions and actions share.
#include <cstring>

#include "base/app_state.h"
#include "base/empty_hook.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/map/locations.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"
#include "world/rules/trigger_evaluation.h"

namespace {

// Without a player table the count is 0, so the loops over players do nothing.
int32_t playerCount() { return players ? players->count() : 0; }

// The range tests come first, so callers may pass any number, including kNoTriggerPlayer or a mask
// bit beyond the players in the battle.
bool isPlaying(int32_t p) {
    return p >= 0 && p < playerCount() && p < kTriggerPlayers && players->battleStatus(p) == PLSTATUS_PLAYING;
}

// 0 at least, 2 exactly, anything else at most.
bool compares(int64_t measured, int64_t value, uint8_t comparison) {
    if (comparison == 0) return measured >= value;
    if (comparison == 2) return measured == value;
    return measured <= value;
}

int32_t credits(int32_t p) { return economy ? economy->available(p) : 0; }
// players is not tested here; testCondition returns before any measure when it is null.
int32_t kills(int32_t p, uint16_t row) { return players->statistic(STAT_KILL, row, p); }

int32_t countAt(uint8_t location, uint16_t selector, int32_t p) {
    return locations ? locations->countUnits(location, selector, p) : 0;
}

// A's measure against every other playing player: `most` fails at the first
// one strictly above A, otherwise at the first strictly below. Ties pass.
template <typename Measure>
bool standsOut(int32_t a, bool most, Measure measure) {
    // With 5 for A and 5 and 3 for the others, `most` holds, since nobody exceeds 5, while the
    // opposite fails at the 3. When no other player is playing, both hold.
    const int64_t mine = measure(a);
    for (int32_t i = 0; i < playerCount(); ++i) {
        if (i == a || !isPlaying(i)) continue;
        const int64_t theirs = measure(i);
        if (most ? theirs > mine : theirs < mine) return false;
    }
    return true;
}

// Every player of the set compares with v; an empty set holds.
template <typename Measure>
bool everyPlayerCompares(const bool set[kTriggerPlayers], const tItemFields& f, Measure measure) {
    for (int32_t i = 0; i < kTriggerPlayers; ++i)
        if (set[i] && !compares(measure(i), f.value, f.comparison)) return false;
    return true;
}

int32_t otherPlayers(int32_t a) {
    int32_t n = 0;
    for (int32_t i = 0; i < playerCount(); ++i)
        if (i != a && isPlaying(i)) ++n;
    return n;
}

bool allAllied(uint8_t wanted) {
    // 0 asks for at least STATUS_ALLY between all playing players, any other value for at least
    // STATUS_NEUTRAL. Each pair is tested in both directions, so a one-sided relation fails; with
    // fewer than two playing players the result is true.
    const uint8_t least = wanted == 0 ? STATUS_ALLY : STATUS_NEUTRAL;
    for (int32_t a = 0; a < playerCount(); ++a)
        for (int32_t b = 0; b < playerCount(); ++b)
            if (a != b && isPlaying(a) && isPlaying(b) && players->relation(a, b) < least) return false;
    return true;
}

// These codes differ from those of compares: here 0 is strictly less and 2 is at most. An unknown
// code is false, whereas compares takes it as at most.
bool countersCompare(int32_t a, int32_t b, uint8_t how) {
    switch (how) {
    case 0: return a < b;
    case 1: return a > b;
    case 2: return a <= b;
    case 3: return a >= b;
    case 4: return a == b;
    default: return false;
    }
}

// The battle clock, as hours x 60 + minutes and seconds, has reached
// minutes:seconds.
bool elapsed(uint8_t minutes, uint8_t seconds) {
    // Without a clock the condition stays false.
    if (!hookInstalled(triggerResultHooks.clockSeconds, "triggerResult.clockSeconds")) return false;
    const int64_t totalSeconds = triggerResultHooks.clockSeconds();
    const int64_t clockMinutes = totalSeconds / 60, clockSeconds = totalSeconds % 60;
    // Seconds count only within the same minute. For 3:20 a clock of 199 s is 3:19 and fails, 200
    // s holds, and 240 s is 4:00 and holds by its minutes although 0 is below 20.
    return clockMinutes > minutes || (clockMinutes == minutes && clockSeconds >= seconds);
}

}  // namespace

// Bits 0..7 name fixed players, bit 8 the evaluated player and bit 12 everyone; bits 9..11 add
// nobody. Only playing players enter the set: mask 0x0105 with player 3 gives 0, 2 and 3 if all
// three are playing.
void cTriggers::playerSet(uint16_t mask, int32_t player, bool out[kTriggerPlayers]) const {
    for (int32_t i = 0; i < kTriggerPlayers; ++i) out[i] = false;
    for (int b = 0; b <= 12; ++b) {
        if (!(mask & (1u << b))) continue;
        if (b == 8) {
            if (isPlaying(player)) out[player] = true;
        } else if (b == 12) {
            for (int32_t i = 0; i < kTriggerPlayers; ++i) out[i] = out[i] || isPlaying(i);
        } else if (b < 8 && isPlaying(b)) {
            out[b] = true;
        }
    }
}

// Reduces a mask to one player. The event bit wins over all others; without it the lowest named
// player still playing is taken, so bits 1 and 2 give 2 once player 1 is out.
int32_t cTriggers::firstPlayer(uint16_t mask, int32_t player) const {
    // The event bit names the evaluated player whatever his status.
    if (mask & TRIGPL_EVENT_PLAYER)
        return player >= 0 && player < kTriggerPlayers ? player : kNoTriggerPlayer;
    for (int32_t b = 0; b < kTriggerPlayers; ++b)
        if ((mask & (1u << b)) && isPlaying(b)) return b;
    return kNoTriggerPlayer;
}

// Returns an empty text for a bad item or offset, never null. The pointer leads into textBlob and
// must not be kept across a load, which replaces the blob.
const char* cTriggers::itemText(uint16_t item) const {
    if (item == 0 || item >= itemPool.size()) return "";
    const int32_t at = itemPool[item].textOffset;
    // The blob always ends in a NUL, so any offset inside it is a terminated text.
    if (at < 0 || size_t(at) >= textBlob.size()) return "";
    return textBlob.data() + at;
}

// The result is more than a yes or no: box and flag selectors return the id of the carried object,
// the others 1. Callers should test for nonzero, not for 1.
uint16_t cTriggers::matchesSelector(uint16_t object, uint16_t selector, int32_t player) const {
    if (!isObjectIdInRange(object)) return 0;
    const tObject& o = objectPool[object];
    if (o.state == ST_DYING) return 0;
    const uint16_t type = o.tipo;
    const tTypeInfo* info = o.info();
    if (!info) return 0;
    const uint8_t kind = info->kind, ground = info->ground;
    const bool own = o.player == player && player != PLAYER_NEUTRAL;
    // The tests climb through rising selector ranges, and each relies on the ones before it having
    // returned; reordering them would misread a selector.
    if (selector < SEL_GROUND) return own && type == selector;
    if (selector <= SEL_ANY) {
        if (!own || type >= SEL_GROUND) return 0;
        if (selector == SEL_GROUND) return kind == TYPEKIND_UNIT && ground;
        if (selector == SEL_AIR) return kind == TYPEKIND_UNIT && !ground;
        if (selector == SEL_BUILDING) return kind == TYPEKIND_BUILDING;
        return 1;
    }
    // Group and hero selectors ignore the owner, so a unit that has changed hands still matches.
    if (selector < SEL_HERO) return kind == TYPEKIND_UNIT && o.trigGroup == selector - SEL_GROUP;
    if (selector < SEL_BOX) return kind == TYPEKIND_UNIT && o.variant == selector - SEL_HERO;
    if (selector > SEL_FLAG || (type != 1 && type != 31)) return 0;
    const uint16_t carried = o.get<uint16_t>(OFS_CARRIED_OBJECT);
    if (!isObjectIdInRange(carried)) return 0;
    const uint16_t carriedType = objectPool[carried].tipo;
    // The offset within the box range picks the carried type: SEL_BOX + 2 looks for type 180.
    // Owners don't matter for boxes; for the flag selector the carried object must belong to the
    // player, whoever carries it.
    if (selector < SEL_FLAG) return carriedType == 178 + (selector - SEL_BOX) ? carried : 0;
    return carriedType == 186 && objectPool[carried].player == player ? carried : 0;
}

// Evaluates one condition for player p. The early return for a missing player table is what lets
// the helpers use players directly.
int cTriggers::testCondition(uint16_t item, int32_t p) {
    if (item == 0 || item >= itemPool.size() || !players) return 0;
    const tItemFields f = fields(item);
    // Either may be kNoTriggerPlayer, so each case that uses a or b tests hasA or hasB first.
    const int32_t a = firstPlayer(f.playersA, p);
    const int32_t b = firstPlayer(f.playersB, p);
    const bool hasA = a != kNoTriggerPlayer, hasB = b != kNoTriggerPlayer;
    bool set[kTriggerPlayers];
    switch (f.code()) {
    case TRIGCOND_CREDITS: return hasA && compares(credits(a), f.value, f.comparison);
    case TRIGCOND_STANCE: return hasA && hasB && players->stance(b, a) == f.valueByte;
    case TRIGCOND_BRING:
        playerSet(f.playersA, p, set);
        // A set without playing players holds here, while the conditions on a single player fail
        // when their mask finds nobody.
        return everyPlayerCompares(set, f, [&](int32_t i) { return countAt(f.location, f.selector, i); });
    case TRIGCOND_MOST_AT:
    case TRIGCOND_FEWEST_AT:
        return hasA && standsOut(a, f.code() == TRIGCOND_MOST_AT,
                                 [&](int32_t i) { return countAt(f.location, f.selector, i); });
    case TRIGCOND_BOUGHT: return hasA && compares(players->statistic(STAT_BUY, f.selector, a), f.value, f.comparison);
    case TRIGCOND_COUNTER: {
        // A per-player counter lies p places after its base: index 10 for player 3 reads counter
        // 13. The sum is range-checked before it is used.
        const int64_t i = int64_t(f.index) + (f.perPlayer ? p : 0);
        return counterIndex(i) && compares(counter[i], f.value, f.comparison);
    }
    // Exactly 0 counts as expired; a timer at -1 does not.
    case TRIGCOND_TIMER_EXPIRED: return timerIndex(f.value) && cdTimer[f.value] == 0;
    case TRIGCOND_MOST_CREDITS:
    case TRIGCOND_FEWEST_CREDITS: return hasA && standsOut(a, f.code() == TRIGCOND_MOST_CREDITS, credits);
    case TRIGCOND_MOST_KILLS:
    case TRIGCOND_FEWEST_KILLS:
        return hasA && standsOut(a, f.code() == TRIGCOND_MOST_KILLS, [&](int32_t i) { return kills(i, f.selector); });
    case TRIGCOND_KILLS: return hasA && compares(kills(a, f.selector), f.value, f.comparison);
    case TRIGCOND_ALWAYS: return 1;
    case TRIGCOND_OPPONENTS: return hasA && compares(otherPlayers(a), f.value, f.comparison);
    case TRIGCOND_DEATHS:
        playerSet(f.playersA, p, set);
        return everyPlayerCompares(set, f, [&](int32_t i) { return players->statistic(STAT_DEATH, f.selector, i); });
    case TRIGCOND_RESEARCHED: return hasA && researchTree && researchTree->isCompleted(f.research, a);
    case TRIGCOND_SWITCH: return switchIndex(f.value) && sw[f.value] == f.valueByte;
    case TRIGCOND_ELAPSED: return elapsed(f.minutes, f.seconds);
    case TRIGCOND_TRANSFERRED: {
        // giver stays null when either player is missing, which keeps kNoTriggerPlayer from
        // indexing tribute.
        const tPlayerInfo* giver = hasA && hasB ? players->info(a) : nullptr;
        return giver && compares(giver->tribute[b], f.value, f.comparison);
    }
    case TRIGCOND_SOLD: return hasA && compares(players->statistic(STAT_SELL, f.selector, a), f.value, f.comparison);
    case TRIGCOND_PLAYER_STATE: return hasA && players->kind(a) == f.valueByte;
    case TRIGCOND_COUNTERS_COMPARE:
        // The counter named by value is the left side: with 3 there and 5 in the one named by
        // index, code 0 (less) holds.
        return counterIndex(f.value) && counterIndex(f.index) &&
               countersCompare(counter[f.value], counter[f.index], f.valueByte);
    case TRIGCOND_ALL_ALLIED: return allAllied(f.valueByte);
    case TRIGCOND_CRITTERS_AT: return compares(countAt(f.location, SEL_CRITTER, 0), f.value, f.comparison);
    case TRIGCOND_DIFFICULTY: {
        // An installed hook takes precedence over the game setup's difficulty.
        const int32_t difficulty = triggerResultHooks.computerDifficulty ? triggerResultHooks.computerDifficulty()
                                                                         : appState.gameSetup.aiDifficulty;
        return difficulty == f.valueByte;
    }
    default: return 0;
    }
}
