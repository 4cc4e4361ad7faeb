// The research advice: each research's score from the player's own situation
// (units owned, kills and losses, power shortage, espionage, free sites), the
// best open research of a lab kind, and the skipped-advice counters.
#include "world/economy/research_advice.h"

#include <algorithm>

#include "base/empty_hook.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

tAdviceHooks adviceHooks;

namespace {

// Indexed by the skipped-advice counter. A counter of 3 costs 18 points, and from 9 on the cost
// stays at 100, as much as kNone takes away.
constexpr int32_t kPenalty[16] = {0, -4, -10, -18, -28, -40, -54, -70, -88, -100, -100, -100, -100, -100, -100, -100};
// An ordinary summand, not a marker that anyone tests for: researchScore adds the priority to it
// and lifts a sum of 0 or less to 1.
constexpr int32_t kNone = -100;

int32_t T(int32_t type, int32_t p) { return players->statistic(STAT_TOTAL, type, p); }
int32_t K(int32_t row, int32_t p) { return players->statistic(STAT_KILL, row, p); }
int32_t D(int32_t row, int32_t p) { return players->statistic(STAT_DEATH, row, p); }

// Without a unit of the type the base is kNone, not 0, so that the priority alone does not carry
// the research. Three units of type 9 at multiplier 4 give 12.
int32_t scale(int32_t t, int32_t m, int32_t p) { return T(t, p) ? T(t, p) * m : kNone; }
// Ground kills raise the base and air kills lower it. Four units at multiplier 6 with 10 ground
// and 3 air kills give 10 + 24 - 3 = 31. The result may be negative.
int32_t scaleKills(int32_t t, int32_t m, int32_t p) {
    return T(t, p) ? K(STATROW_GROUND, p) + T(t, p) * m - K(STATROW_AIR, p) : kNone;
}
// The mirror of scaleKills: air kills raise the base and ground kills lower it.
int32_t scaleKillsB(int32_t t, int32_t m, int32_t p) {
    return T(t, p) ? K(STATROW_AIR, p) + T(t, p) * m - K(STATROW_GROUND, p) : kNone;
}
int32_t sum(int32_t base, int32_t t, int32_t m, int32_t p) {
    const int32_t v = base + T(t, p) * m;
    return v ? v : kNone;
}
int32_t orNone(int32_t v) { return v ? v : kNone; }

// Power shortage of the linked grid (side 0) or of the player's pool (side 1).
int32_t powerShortage(int32_t p, bool pool) {
    // Without a grid both stay 0, which reads as a full supply below.
    int32_t production = 0, demand = 0;
    if (powerGrid && pool) {
        production = powerGrid->networkProduction(240 + p);
        demand = powerGrid->networkDemand(240 + p);
    } else if (powerGrid) {
        production = powerGrid->playerProduction(p);
        demand = powerGrid->playerDemand(p);
    }
    // No demand counts as 100 percent, which also keeps the division away from zero. At 60 percent
    // the last term below adds 20; a surplus of 150 percent takes 25 away.
    const int32_t e = demand ? production * 100 / demand : 100;
    return pool ? T(48, p) * 3 + T(47, p) + (100 - e) / 2 : T(23, p) * 3 + T(22, p) + (100 - e) / 2;
}

// Without the key building or the hook the base is 0, not kNone, so the priority still counts in
// full. The cap holds the base at 100: 13 successes at weight 8 make 104 and count as 100.
int32_t espionage(int32_t r, int32_t p) {
    const tPlayerState* s = players->state(p);
    if (!s || !s->keyBuildings[2]) return 0;
    if (!hookInstalled(adviceHooks.spySuccesses, "advice.spySuccesses")) return 0;
    const int32_t weight = (r == 72 || r == 74 || r == 149 || r == 151) ? 8 : 4;
    return std::min(adviceHooks.spySuccesses(p) * weight, 100);
}

// Researches 10 and 91 only ask whether a free site exists and then leave the score to the
// priority. The others grow with units and sites: research 49 with two units of type 17 and three
// sites gives 50 + 15 = 65.
int32_t resources(int32_t r, int32_t p) {
    const int32_t sites = countNeutralSites(p);
    if (r == 10 || r == 91) return sites ? 0 : kNone;
    if (sites == 0) return kNone;
    return (r == 49 ? T(17, p) : T(41, p)) * 25 + 5 * sites;
}

// The rows left to tuning, in the shapes of the fixed rows: Scale, ScaleKills,
// ScaleKillsB over a unit type with a multiplier. Chosen so that each side's
// unit upgrades follow how many of those units the player fields.
enum tShape : uint8_t { SHAPE_SCALE, SHAPE_KILLS, SHAPE_KILLS_B };
struct tTunedRow {
    uint8_t research;
    tShape shape;
    uint8_t type;
    uint8_t multiplier;
};
constexpr tTunedRow kTunedRows[] = {
    {27, SHAPE_SCALE, 0, 2},    {28, SHAPE_SCALE, 1, 3},    {29, SHAPE_SCALE, 3, 2},
    {32, SHAPE_SCALE, 9, 4},    {34, SHAPE_SCALE, 8, 5},    {36, SHAPE_KILLS, 3, 6},
    {37, SHAPE_KILLS_B, 9, 8},  {40, SHAPE_SCALE, 10, 10},  {41, SHAPE_SCALE, 9, 8},
    {112, SHAPE_SCALE, 28, 5},  {113, SHAPE_SCALE, 29, 5},  {114, SHAPE_SCALE, 28, 6},
    {115, SHAPE_KILLS, 30, 10}, {117, SHAPE_KILLS_B, 31, 12},
};

// A research on no row gets 0, so its score is its priority, less the skip penalty for a human.
int32_t tunedBase(int32_t r, int32_t p) {
    for (const tTunedRow& row : kTunedRows) {
        if (row.research != r) continue;
        switch (row.shape) {
        case SHAPE_SCALE: return scale(row.type, row.multiplier, p);
        case SHAPE_KILLS: return scaleKills(row.type, row.multiplier, p);
        case SHAPE_KILLS_B: return scaleKillsB(row.type, row.multiplier, p);
        }
    }
    return 0;
}

int32_t fixedBase(int32_t r, int32_t p) {
    switch (r) {
    case 13: case 50: case 51: case 52: return powerShortage(p, false);
    case 93: case 128: case 129: case 130: return powerShortage(p, true);
    case 67: case 69: case 72: case 74: case 144: case 146: case 149: case 151: return espionage(r, p);
    case 10: case 49: case 91: case 127: return resources(r, p);
    case 25: return researchTree && researchTree->isCompleted(35, p) ? T(3, p) * 3 : 0;
    case 26: return (D(STATROW_GROUND, p) + D(STATROW_AIR, p)) / 2;
    case 30: case 31: return scale(2, 2, p);
    case 33: return D(8, p) == 0 && T(8, p) == 0 ? kNone : D(8, p) * 5 + T(8, p) * 5;
    case 38: return scaleKills(5, 8, p);
    case 39: return scaleKillsB(4, 10, p);
    case 42: return scale(6, 15, p);
    case 45: case 58: return T(7, p) * 7;
    case 46: case 62: return T(18, p) ? T(18, p) * 4 - 20 : kNone;
    case 53: return sum(T(3, p) * 3 + T(9, p) * 3 + T(5, p) * 4 + T(0, p) * 2, 10, 5, p);
    case 108: return orNone(T(26, p) * 5);
    case 109: case 110: case 111: return orNone(T(32, p) * 5);
    case 116: return scaleKills(33, 27, p);
    default: return tunedBase(r, p);
    }
}

// Reads researchTree without a test, so callers must have made sure that it exists. The counter
// sits in the upper four bits of the slot's flags.
int32_t skipCounter(int32_t r, int32_t p) {
    const tResearchSlot* slot = researchTree->slot(r, p);
    return slot ? (slot->flags & RSF_SKIP_MASK) >> 4 : 0;
}

}  // namespace

int32_t skippedAdvicePenalty(int32_t counter) { return counter >= 0 && counter < 16 ? kPenalty[counter] : 0; }

// The floor of 1 matters to bestResearch: its search starts at score 0, so a research that
// qualifies can win however poor its base is.
int32_t researchScore(int32_t research, int32_t player) {
    const tResearchInfo* info = researchTree ? researchTree->record(research) : nullptr;
    if (!info || !players || !players->hasRow(player)) return 1;
    int32_t score = fixedBase(research, player);
    if (players->kind(player) == PLKIND_HUMAN) score += skippedAdvicePenalty(skipCounter(research, player));
    score += info->priority;
    return score > 0 ? score : 1;
}

// Asks for allowed and not completed, not for available, so the advice may name a research whose
// prerequisites are still open.
int32_t bestResearch(int32_t player, int32_t labKind, int32_t* score) {
    int32_t best = 0, bestScore = 0;
    const tResearchInfo* first = researchTree ? researchTree->record(0) : nullptr;
    int32_t bestPriority = first ? first->priority : 0;
    for (int32_t r = 0; researchTree && r < researchTree->researchCount(); ++r) {
        const tResearchInfo* info = researchTree->record(r);
        if (!info || info->labKind != labKind || !researchTree->isAllowed(r, player) ||
            researchTree->isCompleted(r, player))
            continue;
        const int32_t s = researchScore(r, player);
        const int32_t priority = info->priority;
        // On equal scores the higher priority wins, and on equal priorities the lower id stays.
        if (s > bestScore || (s == bestScore && priority > bestPriority)) {
            best = r;
            bestScore = s;
            bestPriority = priority;
        }
    }
    if (score) *score = bestScore;
    return best;
}

// Must run before the order changes what bestResearch would answer, since the advice is worked out
// afresh here. The raised counter lowers the score of that research for a human player the next
// time.
void noteSkippedAdvice(int32_t ordered, int32_t player, int32_t labKind) {
    const int32_t best = bestResearch(player, labKind);
    if (best == 0 || best == ordered || !researchTree) return;
    const int32_t counter = skipCounter(best, player);
    if (counter < 15) researchTree->setSkipCounter(best, player, counter + 1);
}
