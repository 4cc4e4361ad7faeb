// Espionage: the "[INTELLIGENCE]" tuning, the outcome deck and streak limiter,
// the durations and odds, the start of both kinds of mission and a centre's turn.
#include "world/intel/intelligence.h"

#include <vector>

#include "base/byte_codec.h"
#include "base/data_section.h"
#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/economy/economy.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence_internal.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/sight/targeting.h"

// Runs espionage missions from their tuning data to the turn on which they complete. A start
// checks target and price, then pays, writes the mission into the centre's object record and draws
// the outcome at once from a shuffled deck. Credit missions then gain progress in the centre's
// turn until they are resolved, while virus missions are resolved within the start call. Deck,
// positions and streaks live in the one cIntelligence object, and no mission starts or advances
// until a tuning has been set.
tIntelligenceHooks intelligenceHooks;
cIntelligence* intelligence = nullptr;

bool parseIntelligenceSection(const uint8_t* data, size_t size, tIntelligenceTuning& out, std::string& error) {
    ByteReader r(data, size);
    if (!r.fits(0, 36)) {
        error = "shorter than its 36-byte head";
        return false;
    }
    // The count follows the eight head values, at byte 32. With 12 operations the durations start
    // at byte 36, the costs at 84 and the odds at 132, and the section ends at byte 180.
    const int32_t count = r.i32(32);
    if (count != kSpyOps) {
        error = "operation count " + std::to_string(count) + " is not 12";
        return false;
    }
    if (!r.fits(36, size_t(3) * 4 * kSpyOps)) {
        error = "the operation arrays run past the end of the section";
        return false;
    }
    // Filled apart from out and copied over only at the end, so a refused section cannot leave a
    // half-read tuning behind.
    tIntelligenceTuning t;
    int32_t* head[8] = {&t.virusTicks, &t.virusPrice,  &t.followUpTicks, &t.lockTicks,
                        &t.sightTicks, &t.areaRadius, &t.fogRadius,     &t.identifyChance};
    for (int i = 0; i < 8; ++i) *head[i] = r.i32(size_t(i) * 4);
    for (int op = 0; op < kSpyOps; ++op) {
        t.opTicks[op] = r.i32(36 + size_t(op) * 4);
        t.opCost[op] = r.i32(36 + 4 * kSpyOps + size_t(op) * 4);
        t.opOdds[op] = r.i32(36 + 8 * kSpyOps + size_t(op) * 4);
    }
    out = t;
    return true;
}

// The steal list is one flat block of 8 players x 2 sides x 256 bytes, 4096 in all.
cIntelligence::cIntelligence() : stealList_(size_t(kSpyPlayers) * 2 * kStealListSize, 0) {
    // Gives ten cards of each value 0 to 99, so a card below the odds turns up in exactly that
    // percentage of the deck: odds of 35 win on 350 of the 1000 cards.
    for (int i = 0; i < kDeckSize; ++i) deck_[i] = uint8_t(i / 10);
    for (int p = 0; p < kDeckSize; ++p) {
        const int j = rnd ? rnd->nextInt(kDeckSize) : 0;  // draw: espionage deck shuffle
        const uint8_t card = deck_[p];
        deck_[p] = deck_[j];
        deck_[j] = card;
    }
    // Positions are drawn after the whole shuffle; swapping the two loops would give other decks
    // from the same random sequence. The streak starts at 1.0 because lastOutcome_ starts at 0: a
    // first failure counts as a repeat, and multiplying by 1.0 leaves just its own factor.
    for (int p = 0; p < kSpyPlayers; ++p) {
        deckPos_[p] = rnd ? rnd->nextInt(kDeckSize) : 0;  // draw: espionage deck position
        streakOdds_[p] = 1.0f;
    }
}

int cIntelligence::loadBytes(const uint8_t* data, size_t size) {
    tIntelligenceTuning t;
    if (!parseIntelligenceSection(data, size, t, error_)) return 0;
    setTuning(t);
    return 1;
}

int cIntelligence::load(const std::string& dataFile) {
    cDataSection section(dataFile, "[INTELLIGENCE]");
    if (!section.isOpen()) {
        error_ = "no section [INTELLIGENCE] in " + dataFile;
        return section.refuseUnopened();
    }
    // Reads at most the 180 bytes the parser needs; a longer section is cut there and a negative
    // remainder counts as empty.
    const int64_t left = section.remaining();
    const size_t want = left < int64_t(kIntelligenceSectionBytes) ? size_t(left < 0 ? 0 : left)
                                                                   : kIntelligenceSectionBytes;
    std::vector<uint8_t> bytes(want);
    // A failed read leaves an empty buffer, which the parser then refuses as too short, so both
    // failures take the same error path.
    if (want && !section.readBytes(bytes.data(), want)) bytes.clear();
    if (loadBytes(bytes.data(), bytes.size())) return 1;
    error_ = "section [INTELLIGENCE] of " + dataFile + " refused: " + error_;
    return section.refuse("%s", error_.c_str());
}

// Clearing loaded_ stops new missions and the centres' turns until setTuning runs again. Deck,
// streaks and steal lists are kept.
void cIntelligence::release() {
    tuning_ = {};
    loaded_ = false;
}

namespace {

// Durations of 0 or less count as one turn, so no progress divides by zero.
int32_t atLeastOne(int32_t ticks) { return ticks < 1 ? 1 : ticks; }

// Fast build shortens the durations of the player who set it (only).
int32_t forPlayer(int32_t ticks, int32_t player) {
    // Divides by 16: 320 turns become 20, and 10 become 0, which atLeastOne raises to 1.
    if (fastWorkFor(player)) ticks >>= 4;
    return atLeastOne(ticks);
}

int32_t capOdds(int64_t v) { return v > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(v); }

}  // namespace

int32_t cIntelligence::operationTicks(int op, int32_t player) const {
    return forPlayer(op >= 0 && op < kSpyOps ? tuning_.opTicks[op] : 1, player);
}
int32_t cIntelligence::followUpTicks(int32_t player) const { return forPlayer(tuning_.followUpTicks, player); }
int32_t cIntelligence::virusBuildTicks(int32_t player) const { return forPlayer(tuning_.virusTicks, player); }

// Returns an index into the missile list, not an object id; callers look the id up through it.
// Entries with a nonzero value are passed over, as are ids that are no longer effects.
int cIntelligence::hostileMissile(int32_t player) const {
    const int n = battleMissiles().count < kMaxMissiles ? battleMissiles().count : kMaxMissiles;
    for (int i = 0; i < n; ++i) {
        const uint16_t id = battleMissiles().ids[i];
        if (battleMissiles().values[i] != 0 || !objectLists || !objectLists->isFx(id)) continue;
        if (!isAlliedToPlayer(player, id)) return i;
    }
    return -1;
}

// Odds are percentages, and research factors scale them with 100 as neutral. For a base of 60, a
// spy factor of 120 and a counter factor of 50, the result is 50 * 60 * 120 / 10000 = 36. The
// products are formed in 64 bits and capped only at the top, so results above 100 are possible.
int32_t cIntelligence::operationOdds(int op, int32_t spy, int32_t side, int32_t target) const {
    if (op < 0 || op >= kSpyOps) return 0;
    const int64_t base = tuning_.opOdds[op];
    const int64_t s = researchTree ? researchTree->spyFactor(spy, side) : 100;
    auto counter = [](int32_t p) -> int64_t { return researchTree ? researchTree->counterSpyFactor(p) : 100; };
    auto against = [&](int32_t t) { return capOdds(counter(t) * base * s / 10000); };
    switch (op % 6) {
    case SPYOP_INFO:
    case SPYOP_RESEARCH:
        if (players && players->relation(spy, target) == STATUS_ALLY) return 100;
        return against(target);
    case SPYOP_FOG: return capOdds(s * base / 100);
    case SPYOP_SIGHT: return against(target);
    case SPYOP_LOCK: {
        // For a LOCK the target is a bit mask of building owners, not a player number. An empty
        // mask has nobody to counter the spy, so only the spy's own factor counts.
        if (target == 0) return capOdds(s * base / 100);
        // The best defended owner decides: with 70 against one and 40 against another the odds are
        // 40. Starting from 100 also caps the result there.
        int32_t best = 100;
        for (int i = 0; i < kSpyPlayers; ++i)
            if ((uint32_t(target) >> i & 1) && i != spy && against(i) < best) best = against(i);
        return best;
    }
    default: {
        // The missile is looked up afresh and its owner does the countering; the target argument
        // is not used here.
        const int slot = hostileMissile(spy);
        if (slot < 0) return capOdds(s * base / 100);
        return against(objectPool[battleMissiles().ids[slot]].player);
    }
    }
}

// Takes the player's next card, then limits streaks by the running probability of equal outcomes.
// At odds of 50, successes in a row give 0.5, 0.25, 0.125 and 0.0625; a fifth would give 0.03125,
// below 0.05, so it is turned into a failure and the product restarts at 0.5.
int cIntelligence::drawOutcome(int32_t spy, int32_t odds) {
    // Keeps the index within the eight player slots.
    const int p = spy & 7;
    const int card = deck_[deckPos_[p] % kDeckSize];
    // Each player walks the common deck from their own position, wrapping from 999 to 0; the deck
    // is not shuffled again here.
    deckPos_[p] = deckPos_[p] >= kDeckSize - 1 ? 0 : deckPos_[p] + 1;
    int success = card < odds ? 1 : 0;
    // The factor is worked out in double and the running product kept in a
    // float, as every machine must do it alike.
    auto factor = [odds](int outcome) { return outcome ? double(odds) / 100.0 : double(100 - odds) / 100.0; };
    if (success == lastOutcome_[p]) {
        streakOdds_[p] = float(double(streakOdds_[p]) * factor(success));
        if (streakOdds_[p] < 0.05f) {
            success = 1 - success;
            streakOdds_[p] = float(factor(success));
        }
    } else {
        // An outcome that differs from the last one begins a new run and stands however unlikely
        // it was; the 0.05 limit is tested on repeats only.
        streakOdds_[p] = float(factor(success));
    }
    // Stores the outcome after any reversal, so the next draw is compared with what the player
    // really got.
    lastOutcome_[p] = success;
    return success;
}

// --- mission start ---------------------------------------------------------------------

namespace spy {

bool liveCentre(uint16_t id) {
    if (id == 0 || !objectLists || !objectLists->isLive(id)) return false;
    const uint16_t t = objectPool[id].tipo;
    return t == 21 || t == 46;
}

int32_t ownerOf(uint16_t id) { return objectPool[id].player; }

int32_t sideOf(uint16_t id) {
    const tTypeInfo* t = objectPool[id].info();
    return t ? t->side : 0;
}

void tellLocal(int32_t player, tText text, tSound sound) {
    if (isLocalPlayer(player) && intelligenceHooks.showMessage) intelligenceHooks.showMessage(text.index, sound.constant);
}

void soundLocal(int32_t player, tSound sound) {
    if (isLocalPlayer(player) && intelligenceHooks.playSound) intelligenceHooks.playSound(sound.constant);
}

void redraw(uint16_t id) { objectPool[id].flags |= OBJF_REDRAW; }

}  // namespace spy

// Steps 1 and 2 of a start: the LOCK mask, the ICBM's owner, and the price
// check of a credit mission. false when the mission does not start.
bool cIntelligence::prepareMission(uint16_t centre, int op, int32_t& target, int x, int y) {
    // Nothing is paid or written to the centre here, so a refusal leaves it as it was. For LOCK
    // and ICBM the caller's target is replaced, and beginMission must be given the new value.
    const int32_t s = spy::ownerOf(centre);
    if (op % 6 == SPYOP_LOCK) {
        uint32_t mask = 0;
        // The result is not tested: a LOCK with no building in reach still goes on, with an empty
        // mask.
        findAreaBuilding(s, x, y, mask);
        target = int32_t(mask);
    } else if (op % 6 == SPYOP_ICBM) {
        const int slot = hostileMissile(s);
        if (slot < 0) {
            spy::tellLocal(s, spy::tText(234), spy::tSound(232));
            return false;
        }
        target = objectPool[battleMissiles().ids[slot]].player;
    }
    // Operations 0 to 5 cost credits. Operations 6 to 11 are the same six kinds paid in finished
    // viruses, so opCost is then a number of viruses.
    if (op < 6) {
        if (!economy || economy->available(s) < tuning_.opCost[op]) {
            spy::tellLocal(s, spy::tText(361), spy::tSound(232));
            return false;
        }
        return true;
    }
    const int ready = objectPool[centre].get<uint8_t>(OFS_VIRUS_READY);
    if (ready < tuning_.opCost[op]) {
        spy::tellLocal(s, spy::tText(239), spy::tSound(232));
        return false;
    }
    return true;
}

// Steps 3 to 5: payment, the centre's mission fields and the outcome draw.
void cIntelligence::beginMission(uint16_t centre, int op, int32_t target, int x, int y) {
    // Call only after prepareMission has returned true: economy is used without a null test, and
    // the virus count is reduced without checking that enough are ready.
    tObject& c = objectPool[centre];
    const int32_t s = c.player;
    if (op < 6) {
        economy->debit(s, tuning_.opCost[op], CRED_INTEL);
    } else {
        c.set<uint8_t>(OFS_VIRUS_READY, uint8_t(c.get<uint8_t>(OFS_VIRUS_READY) - tuning_.opCost[op]));
    }
    if (isLocalPlayer(s) && intelligenceHooks.withdrawBoxes) intelligenceHooks.withdrawBoxes(2, centre);
    c.set<uint8_t>(OFS_SPY_OP, uint8_t(op));
    c.set<uint16_t>(OFS_SPY_PROGRESS, 0);
    // One byte is enough for a LOCK mask too, as there are eight players with one bit each.
    c.set<uint8_t>(OFS_SPY_TARGET, uint8_t(target));
    c.set<uint8_t>(OFS_SPY_PHASE, SPYPHASE_RUNNING);
    c.set<uint8_t>(OFS_SPY_X, uint8_t(x));
    c.set<uint8_t>(OFS_SPY_Y, uint8_t(y));
    c.flags |= OBJF_READY | OBJF_STATUS_DIRTY | OBJF_REDRAW;
    // The outcome is settled now and stored in the centre, so research finished while the mission
    // runs no longer changes these odds.
    const int odds = operationOdds(op, s, spy::sideOf(centre), target);
    c.set<uint8_t>(OFS_SPY_SUCCESS, uint8_t(drawOutcome(s, odds)));
    const int kind = op % 6;
    const bool neverIdentified = kind == SPYOP_FOG || kind == SPYOP_RESEARCH;
    // draw: espionage identification roll
    const int identified = neverIdentified ? 0 : (rnd && rnd->nextInt(101) < tuning_.identifyChance ? 1 : 0);
    c.set<uint8_t>(OFS_SPY_IDENTIFIED, uint8_t(identified));
}

void cIntelligence::startCreditMission(uint16_t centre, int code, int32_t target, int x, int y) {
    // Command codes 42 to 47 map to operations 0 to 5; codes 48 to 53 map to 6 to 11 and are
    // accepted only by startVirusMission.
    const int op = code - 42;
    if (!spy::liveCentre(centre) || op < 0 || op > 5 || !loaded_) return;
    if (!prepareMission(centre, op, target, x, y)) return;
    beginMission(centre, op, target, x, y);
}

void cIntelligence::startVirusMission(uint16_t centre, int code, int32_t target, int x, int y) {
    const int op = code - 42;
    if (!spy::liveCentre(centre) || op < 6 || op >= kSpyOps || !loaded_) return;
    if (!prepareMission(centre, op, target, x, y)) return;
    beginMission(centre, op, target, x, y);
    // A virus mission does not wait for progress: it is resolved in the same call, after
    // beginMission has stored the target, cell and outcome in the centre.
    resolveMission(centre);
}

// --- the centre's turn -----------------------------------------------------------------

namespace {

// 256 is the full rate. Each turn adds work * 100 / ticks towards 25600, so at 256 a duration of
// 100 gives steps of 256 and takes 100 turns; a lower rate takes longer.
int32_t workOf(uint16_t centre) {
    int32_t work = powerGrid ? powerGrid->workRate(centre) : 256;
    clampRateByDamage(centre, work);
    return work;
}

// Without a player table nobody counts as having left, so missions run on.
bool targetLeft(int32_t target) { return players && players->battleStatus(target) != PLSTATUS_PLAYING; }

}  // namespace

// Virus building and the mission advance side by side, each with the full work rate. The mission
// phase is read after the virus step, and the panel's copies are made last so that they show this
// turn's result.
void cIntelligence::espionageTurn(uint16_t centre) {
    if (!spy::liveCentre(centre) || !loaded_) return;
    tObject& c = objectPool[centre];
    const int32_t s = c.player;
    const int32_t work = workOf(centre);
    if (c.get<uint8_t>(OFS_VIRUS_QUEUED) > 0) {
        c.flags |= OBJF_STATUS_DIRTY;
        const int32_t p = c.get<uint16_t>(OFS_VIRUS_PROGRESS) + work * 100 / virusBuildTicks(s);
        if (p > kSpyComplete - 1) {
            c.set<uint8_t>(OFS_VIRUS_READY, uint8_t(c.get<uint8_t>(OFS_VIRUS_READY) + 1));
            c.set<uint8_t>(OFS_VIRUS_QUEUED, uint8_t(c.get<uint8_t>(OFS_VIRUS_QUEUED) - 1));
            // Progress beyond the finishing mark is dropped, not carried into the next virus in
            // the queue.
            c.set<uint16_t>(OFS_VIRUS_PROGRESS, 0);
            c.statusFlags |= 2;
            spy::soundLocal(s, spy::tSound(469));  // the virus is ready
            if (isLocalPlayer(s) && intelligenceHooks.setLastEvent) intelligenceHooks.setLastEvent(c.xCel, c.yCel);
        } else {
            c.set<uint16_t>(OFS_VIRUS_PROGRESS, uint16_t(p));
        }
    }
    const int phase = c.get<uint8_t>(OFS_SPY_PHASE);
    const int op = c.get<uint8_t>(OFS_SPY_OP);
    if (phase == SPYPHASE_RUNNING) {
        const int kind = op % 6;
        // These kinds aim at a single player, so the target byte can be read as a player number;
        // for a LOCK it would be a mask. When that player is out of the game the mission ends
        // unresolved and its full cost is credited back.
        if ((kind == SPYOP_INFO || kind == SPYOP_RESEARCH || kind == SPYOP_SIGHT) &&
            targetLeft(c.get<uint8_t>(OFS_SPY_TARGET))) {
            if (economy && op < kSpyOps) economy->credit(s, tuning_.opCost[op], CRED_INTEL);
            c.set<uint8_t>(OFS_SPY_PHASE, SPYPHASE_IDLE);
            c.statusFlags |= 2;
            if (isLocalPlayer(s) && !(players && players->onlyAlliesLeft()) && intelligenceHooks.postBox)
                intelligenceHooks.postBox(4, centre, 0, 342);
        } else if (advance(centre, work, operationTicks(op, s))) {
            resolveMission(centre);
        }
    } else if (phase == SPYPHASE_FOLLOW_UP) {
        // The follow-up counts in the same progress field as the mission itself, only against its
        // own duration.
        if (advance(centre, work, followUpTicks(s))) {
            c.set<uint8_t>(OFS_SPY_PHASE, SPYPHASE_IDLE);
            c.statusFlags |= 2;
            spy::soundLocal(s, spy::tSound(477));  // the follow-up is over
            if (isLocalPlayer(s) && intelligenceHooks.setLastEvent) intelligenceHooks.setLastEvent(c.xCel, c.yCel);
        }
    } else if (phase == SPYPHASE_STEAL) {
        pruneStealList(centre);
    }
    // The panel copies wait while the owner's own commands for the centre
    // are in flight, so a click already shown is not undone before it runs.
    if (c.contOrders != 0) return;
    if (c.get<uint8_t>(OFS_PROD_PENDING) == 0) {
        // The shown copy is three bytes in a row: phase, operation and target.
        c.set<uint8_t>(OFS_SPY_SHOWN, c.get<uint8_t>(OFS_SPY_PHASE));
        c.set<uint8_t>(OFS_SPY_SHOWN + 1, c.get<uint8_t>(OFS_SPY_OP));
        c.set<uint8_t>(OFS_SPY_SHOWN + 2, c.get<uint8_t>(OFS_SPY_TARGET));
    }
    if (c.get<uint8_t>(OFS_VIRUS_PENDING) == 0)
        c.set<uint8_t>(OFS_VIRUS_QUEUED_SHOWN, c.get<uint8_t>(OFS_VIRUS_QUEUED));
}

// Adds one turn of work to the mission's progress and the turns left shown;
// true once it is complete. An increment of 0 leaves the time left unknown
// (0xFFFF) rather than dividing by it.
bool cIntelligence::advance(uint16_t centre, int32_t work, int32_t ticks) {
    tObject& c = objectPool[centre];
    const int32_t step = work * 100 / atLeastOne(ticks);
    int32_t p = c.get<uint16_t>(OFS_SPY_PROGRESS) + step;
    // Holds the sum within the 16-bit field; a wrapped value could fall below 25600 and make a
    // finished mission look unfinished.
    if (p > 0xFFFF) p = 0xFFFF;
    c.set<uint16_t>(OFS_SPY_PROGRESS, uint16_t(p));
    // The time left is counted in groups of five turns: with steps of 256 and progress at 12800,
    // the result is 12800 / 1280 = 10, for 50 turns. Overshoot makes it negative, which is stored
    // as 0.
    const int32_t left = step > 0 ? (kSpyComplete - p) / (step * 5) : 0xFFFF;
    c.set<uint16_t>(OFS_SPY_REMAINING, uint16_t(left < 0 ? 0 : left));
    c.flags |= OBJF_STATUS_DIRTY;
    return p > kSpyComplete - 1;
}
