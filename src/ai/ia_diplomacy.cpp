// The computer player's diplomacy module: the two weakest eligible computer
// sides ally against the strongest once the battle has run long enough, and a
// rich computer side pays tribute to allies short of money. Every machine
// runs it alike, so stances and money change directly, without a command.
#include <climits>

#include "ai/ia_upkeep.h"
#include "battle/commands/multi.h"
#include "world/economy/economy.h"

using namespace iasupport;
using namespace iaupkeep;

namespace {

// Every way a tribute round can end (paid, failed, too little surplus, no ally in need, no request
// made) sets this same rest before the next round is planned.
constexpr int32_t kFreezeTicks = 750;
constexpr int64_t kTributeSurplusFrom = 10000;
// Keeps the budget within the 16-bit credits field of the request diploTribute posts, which holds
// at most 65535.
constexpr int64_t kBudgetCap = 65000;
constexpr int64_t kNeedBelow = 4000;
constexpr int32_t kAllianceTicks = 9000;

// Bounded by IA_PLAYERS, the size of the arrays indexed with it, and 0 without a player table, so
// the loops over it then do nothing.
int32_t playerCount() {
    const int32_t n = players ? players->count() : 0;
    return n < IA_PLAYERS ? n : IA_PLAYERS;
}
bool playing(int32_t p) { return players && players->battleStatus(p) == PLSTATUS_PLAYING; }
bool locked(int32_t p) {
    const tPlayerState* s = players ? players->state(p) : nullptr;
    return s && s->diplomacyLocked != 0;
}

// The sites term: what the player's own remembered sites are worth.
int32_t sitesTerm(const tPlayerState& s, int32_t player) {
    double sum = 0.0;
    const int32_t n = s.numOreList < kOreSites ? s.numOreList : kOreSites;
    for (int32_t k = 0; k < n; ++k) {
        const tOreSite& site = s.oreList[k];
        // Kinds without a rate (3 and up) are worth nothing.
        if (site.owner == player) sum += cIA::scaleByTable(site.siteB, site.siteA);
    }
    // The term rises by about 4 points per unit of site worth and stops at 2000: a sum of 125
    // gives about 500, anything above 500 gives the full 2000.
    return sum > 500 ? 2000 : int32_t(sum * 2000 * 0.002);
}

// Linear up to the limit, then flat. With credits of 30000, a limit and divisor of 75000 and full
// marks of 2000, the result is 30000 * 2000 / 75000 = 800. Passing the same number as limit and
// divisor makes the slope meet the cap without a jump.
int32_t capped(int64_t v, int64_t above, int32_t full, int64_t divisor) {
    return v > above ? full : int32_t(v * full / divisor);
}

}  // namespace

void cIA::diploModule() {
    tIaModule& m = module(IAMOD_DIPLO);
    if (m.st == 1) {
        // State 0 matches neither branch of this method, so a passive side gets no alliance and no
        // tribute from here.
        if (cur().agLev <= IALEVEL_PASSIVE) {
            m.st = 0;
            return;
        }
        m.st = 17;
        m.period = 10;
        m.prior = 50;
        m.intelMod.tipo = IA_NO_INTEL_WISH;
        m.pesqMod.pesq = 0;
        cur().diplo = tIaDiploData{};
        return;
    }
    if (m.st != 17) return;
    diploAlliance();
    diploTribute();
}

// Works in two passes, because allied strength can be summed once every value is known. A player's
// own value enters its allied sum through relation(i, i), like anyone else's. The four capped
// terms limit one value to 2000 + 2000 + 2000 + 1000 = 7000.
void cIA::diploStrength(int32_t* allied, int32_t* value) {
    const int32_t n = playerCount();
    for (int32_t i = 0; i < IA_PLAYERS; ++i) allied[i] = value[i] = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!playing(i)) continue;
        const tPlayerState& s = *players->state(i);
        int32_t v = sitesTerm(s, i);
        v += capped(creditsOf(i), 75000, 2000, 75000);
        const int64_t army = int64_t(players->statistic(STAT_TOTAL, STATROW_GROUND, i)) +
                             players->statistic(STAT_TOTAL, STATROW_AIR, i);
        // Side 1 gets full army marks at 100 units, the others at 150: an army of 75 is worth 1500
        // points to the first and 1000 to the second.
        const int64_t limit = sideOfPlayer(i) == 1 ? 100 : 150;
        v += capped(army, limit, 2000, limit);
        v += capped(players->statistic(STAT_TOTAL, STATROW_BUILDINGS, i), 100, 1000, 100);
        value[i] = v;
    }
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            const uint8_t r = players->relation(j, i);
            if (r == STATUS_ALLY) allied[i] += value[j];
            else if (r == STATUS_NEUTRAL) allied[i] += value[j] / 2;
        }
}

// Tests the pair itself first, then everyone either partner is not at war with, since
// diploAlliance later joins the friends of both as well.
bool cIA::canFormAlliance(int32_t a, int32_t b) {
    if (!players || !playing(a) || !playing(b) || locked(a) || locked(b)) return false;
    if (players->relation(a, b) != STATUS_ENEMY) return false;
    if (level(a) <= IALEVEL_PASSIVE || level(b) <= IALEVEL_PASSIVE) return false;
    // No human and no locked player is pulled into the alliance through a
    // partner's friends; each partner needs two enemies left to face.
    const int32_t n = playerCount();
    // Since a regards b as an enemy, a playing and visible b is itself part of a's count; a total
    // of 2 then means one more enemy besides b.
    int32_t enemies[2] = {0, 0};
    const int32_t pair[2] = {a, b};
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t j = 0; j < n; ++j) {
            const tPlayerInfo* info = players->info(j);
            if (!playing(j) || !info || info->hidden != 0) continue;
            const int32_t p = pair[side];
            if (players->relation(p, j) == STATUS_ENEMY) {
                ++enemies[side];
                continue;
            }
            if (j != p && (level(j) == IALEVEL_DISABLED || locked(j))) return false;
        }
    return enemies[0] >= 2 && enemies[1] >= 2;
}

// Ranks the players by allied strength, strongest first, then looks for partners from the bottom
// of that ranking. On equal strength the lower player index ranks first, and players with no
// strength are left out.
void cIA::diploAlliance() {
    if (locked(curIa) || !players) return;
    int32_t allied[IA_PLAYERS], value[IA_PLAYERS], order[IA_PLAYERS];
    diploStrength(allied, value);
    bool ranked[IA_PLAYERS] = {};
    int32_t n = 0;
    for (;;) {
        int32_t best = -1;
        for (int32_t i = 0; i < IA_PLAYERS; ++i)
            if (!ranked[i] && allied[i] > 0 && (best < 0 || allied[i] > allied[best])) best = i;
        if (best < 0) break;
        ranked[best] = true;
        order[n++] = best;
    }
    if (n < 3) return;
    const int32_t strongest = order[0];
    // The wider the gap between strongest and weakest, the earlier alliances begin. With 9000
    // against 3000 half the gap is 3000, so they start at tick 6000 instead of 9000.
    if (tickNow() < kAllianceTicks - (allied[strongest] - allied[order[n - 1]]) / 2) return;
    int32_t a = -1, b = -1;
    // Rank 0 is the strongest and is not tried as a partner. With four ranked players the pairs
    // are tried as (3,2), (3,1), (2,1), and the first that fits ends the search.
    for (int32_t ai = n - 1; ai >= 2 && a < 0; --ai)
        for (int32_t bi = ai - 1; bi >= 1; --bi) {
            const int32_t A = order[ai], B = order[bi];
            if (int64_t(allied[A]) + allied[B] < allied[strongest] && canFormAlliance(A, B) &&
                players->relation(strongest, B) == STATUS_ENEMY) {
                a = A;
                b = B;
                break;
            }
        }
    // Only the weaker partner acts; the other's module leaves it to it.
    if (a < 0 || a != curIa || !multi) return;
    // Joins the two blocs, not just the pair: each player allied to a is allied in both directions
    // with each player allied to b. Pairs already allied are skipped.
    const int32_t count = playerCount();
    for (int32_t i = 0; i < count; ++i) {
        if (players->relation(i, a) != STATUS_ALLY) continue;
        for (int32_t j = 0; j < count; ++j) {
            if (players->relation(j, b) != STATUS_ALLY || players->relation(j, i) == STATUS_ALLY) continue;
            multi->applyStance(i, 0, j, STATUS_ALLY, 0);
            multi->applyStance(j, 0, i, STATUS_ALLY, 0);
        }
    }
}

// Runs in two stages across module runs: first it works out the shares and requests the credits,
// then, with credSt at 1, it waits for the grant and pays. credPl carries the shares from one
// stage to the other.
void cIA::diploTribute() {
    tIaDiploData& d = cur().diplo;
    const int32_t now = tickNow();
    if (d.credSt == 1) {
        const tIaStep* q = requestAt(*this, d.credReq);
        const int32_t s = q ? q->status : IAREQST_FAILED;
        if (s == IAREQST_GRANTED) {
            // Granted, but the balance does not yet exceed the requested sum: the request and
            // shares stay as they are and the next run checks again.
            if (creditsOf(curIa) <= q->credits) return;
            // Relations are checked again at payment, since an ally may have dropped out or
            // changed stance while the request was waiting. Such a share is not paid and is not
            // spread over the others.
            for (int32_t i = 0; i < playerCount(); ++i)
                if (d.credPl[i] > 0 && playing(i) && players->relation(i, curIa) == STATUS_ALLY && multi)
                    multi->payTribute(curIa, 0, i, d.credPl[i]);
        } else if (s != IAREQST_FAILED) {
            return;
        }
        removeRequest(curIa, IAMOD_DIPLO, d.credReq);
        d.credReq = 0;
        d.credFreeze = now + kFreezeTicks;
        d.credSt = 0;
        return;
    }
    if (now < d.credFreeze) return;
    // With 20000 credits, an average balance of 1500 and 2000 committed, the surplus is 20000 +
    // 3000 - 1000 - 2000 = 20000, which gives a budget of 3000.
    const int64_t surplus = creditsOf(curIa) + 2 * averageBalanceOf(curIa) - 1000 - cur().commitCred;
    if (surplus < kTributeSurplusFrom) {
        d.credFreeze = now + kFreezeTicks;
        return;
    }
    int64_t budget = surplus * 15 / 100;
    if (budget > kBudgetCap) budget = kBudgetCap;
    // The record is packed: its words are read and written by index, never by reference.
    for (int32_t i = 0; i < IA_PLAYERS; ++i) d.credPl[i] = 0;
    int64_t sum = 0;
    for (int32_t i = 0; i < playerCount(); ++i) {
        if (i == curIa || !playing(i) || players->relation(i, curIa) != STATUS_ALLY) continue;
        const int64_t committed = level(i) != IALEVEL_DISABLED ? dataIA[i].commitCred : 0;
        const int64_t need = creditsOf(i) + 2 * averageBalanceOf(i) - 1000 - committed;
        if (need >= kNeedBelow) continue;
        // A shortfall too large for the record still gets a share below the budget.
        const int64_t shortfall = kNeedBelow - need;
        // The share weight is the distance to 4000, so it grows with debt: a need figure of 1500
        // weighs 2500, one of -3000 weighs 7000.
        d.credPl[i] = shortfall > INT32_MAX ? INT32_MAX : int32_t(shortfall);
        sum += d.credPl[i];
    }
    if (sum == 0) {
        d.credFreeze = now + kFreezeTicks;
        return;
    }
    // All shares come from the whole budget; the cuts to hundreds come off it after.
    for (int32_t i = 0; i < IA_PLAYERS; ++i)
        if (d.credPl[i] != 0) d.credPl[i] = int32_t(int64_t(d.credPl[i]) * budget / sum);
    // Continuing with 750 and 2250, the shares become 700 and 2200 and the budget 2900, so the
    // request matches what will be paid. A share below 100 drops to 0 and is skipped at payment.
    for (int32_t i = 0; i < IA_PLAYERS; ++i) {
        const int32_t cut = d.credPl[i] % 100;
        budget -= cut;
        d.credPl[i] -= cut;
    }
    tIaStep r{};
    r.request = IAREQ_CREDITS;
    r.num = 1;
    r.credits = uint16_t(budget);
    const uint16_t q = addRequest(curIa, IAMOD_DIPLO, r);
    if (q == 0) {
        d.credFreeze = now + kFreezeTicks;
        return;
    }
    d.credReq = q;
    d.credSt = 1;
}
