// The attack strategies: their scores against the attack positions and the
// tables that combine two tactics' results into one.
#include <cstring>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "base/random.h"
#include "world/map/cell_grid.h"
#include "world/player_table.h"

using namespace iasupport;

namespace {

// Floors a score has to reach before it counts. The pair loops accept a basic attack at exactly
// 250, while the missile and lock floors, and the re-scoring half of scoreDoubleAttack, demand
// strictly more.
constexpr int32_t kPairFloor = 250;
constexpr int32_t kMissileDefenceFloor = 2500;
constexpr int32_t kLockFloor = 2000;
constexpr int32_t kDoubleFloor = 5000;
constexpr int32_t kTactic = IA_TACTIC_BYTES;

// Row: the missile's or the lock's result; column: the basic attack's.
// -1 stops both tactics.
constexpr int8_t kTableA[7][7] = {
    {0, 0, -1, -1, -1, 5, 6},   {0, 1, -1, -1, -1, 5, 6}, {-1, -1, 2, 2, -1, 5, 6}, {-1, -1, 2, 3, -1, 5, 6},
    {-1, -1, -1, 4, 4, 4, 4},   {0, 1, 2, 3, 4, 5, 6},    {0, 1, 2, 3, 4, 5, 6},
};
// Row: slot 0's result; column: slot 1's.
constexpr int8_t kTableB[7][7] = {
    {0, 0, -1, -1, -1, 0, 0},   {0, 1, -1, -1, -1, 1, 1}, {-1, -1, 2, 2, -1, 2, 2}, {-1, -1, 2, 3, -1, 3, 3},
    {-1, -1, -1, -1, 4, 4, 4},  {0, 1, 2, 3, 4, 5, 5},    {0, 1, 2, 3, 4, 5, 6},
};

// The order of the arguments matters, because the tables are not symmetric. Row 3 with column 5
// gives 5 in kTableA, where the basic attack's result wins, but 3 in kTableB. Any code outside 0
// to 6 yields -1, which runStrategy treats as a conflict and answers by stopping both tactics.
int32_t combined(const int8_t (&table)[7][7], int32_t row, int32_t column) {
    if (row < 0 || row > 6 || column < 0 || column > 6) return -1;
    return table[row][column];
}

// The positions in use, read by value from the packed block and kept to the table.
int32_t positionsHeld(const tIaAttackData& a) {
    const int32_t n = a.numPos;
    return n < 0 ? 0 : n > IA_MAX_ATTACK_POS ? IA_MAX_ATTACK_POS : n;
}

// Slots lie kTactic bytes apart whatever T is, so one slot can be viewed as any tactic type.
// Nothing checks the choice: the caller must use the type that the current strategy keeps in that
// slot.
template <class T>
T& recordAt(uint8_t* buffer, int32_t slot) {
    return *reinterpret_cast<T*>(buffer + slot * kTactic);
}

// The best and second scores of one player for one slot, with their records.
struct tRanked {
    // Zero also means an empty rank. cDoubleRanks::rank admits only strictly greater scores, so a
    // score of 0 or less never gets in, and readers test for 0 before they use the record.
    int32_t score = 0;
    int32_t pos = -1;
};
// Both arrays are indexed by tactic slot. Planning fills slot 0 only, re-scoring fills both.
struct tPlayerRanks {
    tRanked best[2];
    tRanked second[2];
};

}  // namespace

// The tactic calls go through attackTactics so tests can stand in for them.
namespace {
int32_t callBasic(cIA& ai, tTacticBasic& t, int32_t op) {
    return ai.attackTactics.basic ? ai.attackTactics.basic(ai, t, op) : ai.runBasicAttack(t, op);
}
int32_t callMissile(cIA& ai, tTacticIcbm& t, int32_t op) {
    return ai.attackTactics.missile ? ai.attackTactics.missile(ai, t, op) : ai.runMissile(t, op);
}
int32_t callLock(cIA& ai, tTacticLock& l, tTacticBasic& b, int32_t op) {
    return ai.attackTactics.lock ? ai.attackTactics.lock(ai, l, b, op) : ai.runLock(l, b, op);
}
int32_t callScoreBasic(cIA& ai, const tAttackPos& pos, tTacticBasic& t, int32_t* best, int32_t plan) {
    return ai.attackTactics.scoreBasic ? ai.attackTactics.scoreBasic(ai, pos, t, best, plan)
                                       : ai.scoreBasicAttack(pos, t, best, plan);
}
}  // namespace

// The buffer holds four records: the resulting pair T0, T1 and the work pair W0, W1. With plan at
// 0 the pair strategies score again from the pair already in the buffer, so the caller must have
// filled it. The winning records stay in the buffer and only the score is returned.
int32_t cIA::scoreStrategy(uint8_t* buffer, int32_t plan) {
    computePlayerFactors();
    tIaAttackData& a = cur().attack;
    const int32_t numPos = positionsHeld(a);
    uint8_t* const pair = buffer;                  // T0, T1
    uint8_t* const work = buffer + 2 * kTactic;    // W0, W1
    int32_t value = 0;
    switch (a.curStrat) {
    case ATKSTRAT_BASIC:
        // The returned score is ignored here; value changes only through the pointer handed to the
        // scorer, which also shows it the best so far.
        for (int32_t i = 0; i < numPos; ++i)
            callScoreBasic(*this, a.posAttack[i], recordAt<tTacticBasic>(buffer, 0), &value, plan);
        break;
    case ATKSTRAT_MISSILE: {
        const tPlayerState* s = players ? players->state(curIa) : nullptr;
        const int32_t sites = s ? (s->numOreList < kOreSites ? s->numOreList : kOreSites) : 0;
        for (int32_t k = 0; k < sites && cellGrid; ++k) {
            const tOreSite& site = s->oreList[k];
            if (site.type == 255) continue;
            const uint16_t on = cellGrid->objTer(site.x, site.y);
            // A site with no object on it, or whose object is not an enemy's, gives the missile
            // nothing to score.
            if (on == 0 || players->relation(curIa, objectPool[on].player) != STATUS_ENEMY) continue;
            scoreMissileOnSite(site, recordAt<tTacticIcbm>(buffer, 0), &value, plan);
        }
        break;
    }
    case ATKSTRAT_MISSILE_BASIC:
        for (int32_t i = 0; i < numPos; ++i) {
            // Scoring writes into the work records, so each position starts from a fresh copy of
            // the pair rather than from what the previous position left behind.
            if (plan == 0) std::memcpy(work, pair, 2 * kTactic);
            const int32_t c = callScoreBasic(*this, a.posAttack[i], recordAt<tTacticBasic>(buffer, 3), nullptr, plan);
            if (c < kPairFloor) continue;
            const int32_t d = scoreMissileOnDefences(a.posAttack[i], recordAt<tTacticIcbm>(buffer, 2), plan);
            // The missile goes to W0 and the basic attack to W1, the order runStrategy expects in
            // slots 0 and 1. With c = 250 and d = 2501 the pair scores 2751; with d = 2500 it is
            // dropped however high c is.
            if (d > kMissileDefenceFloor && c + d > value) {
                value = c + d;
                std::memcpy(pair, work, 2 * kTactic);
            }
        }
        break;
    case ATKSTRAT_DOUBLE: value = scoreDoubleAttack(buffer, plan); break;
    case ATKSTRAT_BASIC_LOCK:
        for (int32_t i = 0; i < numPos; ++i) {
            if (plan == 0) std::memcpy(work, pair, 2 * kTactic);
            tTacticBasic& basic = recordAt<tTacticBasic>(buffer, 2);
            const int32_t c = callScoreBasic(*this, a.posAttack[i], basic, nullptr, plan);
            if (c < kPairFloor) continue;
            // The lock is scored against the basic record just filled for the same position, so
            // this call has to follow the basic one.
            const int32_t d = scoreLock(a.posAttack[i], recordAt<tTacticLock>(buffer, 3), basic, plan);
            // Re-scoring waives the lock floor. With c = 300 and d = 1500 the pair is refused
            // while planning, but counts as 1800 when plan is 0.
            if ((d > kLockFloor || plan == 0) && c + d > value) {
                value = c + d;
                std::memcpy(pair, work, 2 * kTactic);
            }
        }
        break;
    default: break;
    }
    // The random part is added after the choice, so it never affects which position wins. It is
    // also added when nothing was found, so a small result does not prove that the buffer holds a
    // target.
    return (rnd ? rnd->nextInt(100) : 0) + value;
}

namespace {

// Which enemies each position belongs to: only enemies with two positions or
// more count, each position lists at most 8 of them.
struct tDoubleLists {
    // Only the first count[i] entries of a row are set; the rest are uninitialised.
    int32_t players[IA_MAX_ATTACK_POS][IA_PLAYERS];
    int32_t count[IA_MAX_ATTACK_POS] = {};
};

// Gathers the positions of each enemy first, then turns that into the enemies of each position. If
// enemy 2 was met at positions 0 and 3 and enemy 5 only at 3, both positions list enemy 2 and
// enemy 5 is dropped. The caller must have checked players and the current player's state, since
// both are dereferenced here.
void buildDoubleLists(const cIA& ai, const tIaAttackData& a, int32_t numPos, tDoubleLists& out) {
    const tPlayerState* own = players->state(ai.curIa);
    int32_t posOf[IA_PLAYERS][IA_MAX_ATTACK_POS];
    int32_t posCount[IA_PLAYERS] = {};
    for (int32_t i = 0; i < numPos; ++i) {
        const tAttackPos& p = a.posAttack[i];
        // Sectors are 8 by 8 cells, so a position at x = 20 reads sector column 2. Bit j of
        // ownersMet stands for player j.
        const uint8_t met = own->sectors[p.xMed / 8][p.yMed / 8].ownersMet;
        for (int32_t j = 0; j < IA_PLAYERS; ++j)
            if ((met >> j & 1) && players->relation(ai.curIa, j) == STATUS_ENEMY && posCount[j] < IA_MAX_ATTACK_POS)
                posOf[j][posCount[j]++] = i;
    }
    for (int32_t j = 0; j < IA_PLAYERS; ++j) {
        if (posCount[j] < 2) continue;
        for (int32_t k = 0; k < posCount[j]; ++k) {
            const int32_t d = posOf[j][k];
            if (out.count[d] < IA_PLAYERS) out.players[d][out.count[d]++] = j;
        }
    }
}

// The per-player best and second of each slot; the records are kept in the
// scratch of 8 x 4,800 bytes as [best 0, second 0, best 1, second 1].
class cDoubleRanks {
public:
    explicit cDoubleRanks(uint8_t (&scratch)[IA_PLAYERS][IA_SCORE_BUFFER_BYTES]) : scratch_(scratch) {
        // scratch_ is a reference to the array, so sizeof covers all of it and not just a pointer.
        // The clearing also means that only one instance at a time can use a given scratch.
        std::memset(scratch_, 0, sizeof scratch_);
    }
    uint8_t* kept(int32_t j, int32_t rank) { return scratch_[j] + rank * kTactic; }
    // Strictly greater scores move in; a new best pushes the old one to second.
    void rank(int32_t j, int32_t slot, int32_t e, const uint8_t* record, int32_t pos) {
        tRanked& best = ranks_[j].best[slot];
        tRanked& second = ranks_[j].second[slot];
        if (e > best.score) {
            // The old best must move down, score and record alike, before it is overwritten.
            // Scores 700, 900, 800 end as best 900 and second 800; another 900 would then replace
            // the 800, because a tie with the best still beats the second.
            second = best;
            std::memcpy(kept(j, 2 * slot + 1), kept(j, 2 * slot), kTactic);
            best = {e, pos};
            std::memcpy(kept(j, 2 * slot), record, kTactic);
        } else if (e > second.score) {
            second = {e, pos};
            std::memcpy(kept(j, 2 * slot + 1), record, kTactic);
        }
    }
    const tPlayerRanks& of(int32_t j) const { return ranks_[j]; }

private:
    uint8_t (&scratch_)[IA_PLAYERS][IA_SCORE_BUFFER_BYTES];
    tPlayerRanks ranks_[IA_PLAYERS];
};

// Re-scoring: the best pair of one player over both slots, preferring two
// different positions; `alt` keeps a pair on one position as the fallback.
void pickRescoredPair(cDoubleRanks& r, int32_t j, uint8_t* buffer, int32_t& ret, int32_t& alt) {
    uint8_t* const t0 = buffer;
    uint8_t* const t1 = buffer + kTactic;
    const tPlayerRanks& p = r.of(j);
    const int32_t b0 = p.best[0].score, b1 = p.best[1].score, s0 = p.second[0].score, s1 = p.second[1].score;
    if (b0 == 0 || b1 == 0) return;
    auto take = [&](int32_t score, int32_t rank0, int32_t rank1) {
        ret = score;
        std::memcpy(t0, r.kept(j, rank0), kTactic);
        std::memcpy(t1, r.kept(j, rank1), kTactic);
    };
    // On different positions the two bests already form the highest sum, so the seconds need no
    // look.
    if (p.best[0].pos != p.best[1].pos) {
        if (b0 + b1 > ret) take(b0 + b1, 0, 2);
        return;
    }
    // Both bests share a position, so one slot falls back to its second, which lies elsewhere
    // because a position is ranked once per slot and player. With b0 = 900, b1 = 800, s0 = 600 and
    // s1 = 300, the first line takes 1400 and the second's 1200 fails to beat it.
    if (s0 != 0 && s0 + b1 > ret) take(s0 + b1, 1, 2);
    if (s1 != 0 && b0 + s1 > ret) take(b0 + s1, 0, 3);
    if (s0 == 0 && s1 == 0 && b0 + b1 > alt) {
        alt = b0 + b1;
        // The work half is free to reuse here: ranking is over and the ranked records live in the
        // scratch.
        std::memcpy(buffer + 2 * kTactic, r.kept(j, 0), kTactic);
        std::memcpy(buffer + 3 * kTactic, r.kept(j, 2), kTactic);
    }
}

}  // namespace

// Two basic attacks on two positions of the same enemy.
int32_t cIA::scoreDoubleAttack(uint8_t* buffer, int32_t plan) {
    tIaAttackData& a = cur().attack;
    const int32_t numPos = positionsHeld(a);
    if (!players || !players->state(curIa)) return 0;
    tDoubleLists lists;
    buildDoubleLists(*this, a, numPos, lists);
    cDoubleRanks ranks(doubleAttackScratch);
    uint8_t* const w0 = buffer + 2 * kTactic;
    uint8_t* const w1 = buffer + 3 * kTactic;
    // Planning scores each position once and ranks it in slot 0 only. The best and second of one
    // enemy then become the two tactics, so two positions at 7000 and 6000 give 13000.
    if (plan != 0) {
        for (int32_t i = 0; i < numPos; ++i) {
            if (lists.count[i] == 0) continue;
            const int32_t e = callScoreBasic(*this, a.posAttack[i], *reinterpret_cast<tTacticBasic*>(w0), nullptr, 1);
            if (e < kDoubleFloor) continue;
            for (int32_t k = 0; k < lists.count[i]; ++k) ranks.rank(lists.players[i][k], 0, e, w0, i);
        }
        int32_t result = 0;
        for (int32_t j = 0; j < IA_PLAYERS; ++j) {
            const int32_t b = ranks.of(j).best[0].score, s = ranks.of(j).second[0].score;
            // A second of 0 means that only one position of this enemy passed the floor, which
            // makes no double attack.
            if (b == 0 || s == 0 || b + s <= result) continue;
            result = b + s;
            std::memcpy(buffer, ranks.kept(j, 0), kTactic);
            std::memcpy(buffer + kTactic, ranks.kept(j, 1), kTactic);
        }
        return result;
    }
    for (int32_t i = 0; i < numPos; ++i) {
        if (lists.count[i] == 0) continue;
        // Each of the two existing tactics is tried at each position. T0 and T1 must stay
        // untouched until the loop ends, as they are the source of every copy.
        std::memcpy(w0, buffer, 2 * kTactic);
        const int32_t e0 = callScoreBasic(*this, a.posAttack[i], *reinterpret_cast<tTacticBasic*>(w0), nullptr, 0);
        if (e0 > kPairFloor)
            for (int32_t k = 0; k < lists.count[i]; ++k) ranks.rank(lists.players[i][k], 0, e0, w0, i);
        const int32_t e1 = callScoreBasic(*this, a.posAttack[i], *reinterpret_cast<tTacticBasic*>(w1), nullptr, 0);
        if (e1 > kPairFloor)
            for (int32_t k = 0; k < lists.count[i]; ++k) ranks.rank(lists.players[i][k], 1, e1, w1, i);
    }
    int32_t ret = 0, alt = 0;
    for (int32_t j = 0; j < IA_PLAYERS; ++j) pickRescoredPair(ranks, j, buffer, ret, alt);
    if (ret > 0) return ret;
    // No pair on two positions was found, so the fallback kept in the work half moves to where the
    // caller reads the result.
    std::memcpy(buffer, w0, 2 * kTactic);
    return alt;
}

// Advances the current strategy by one operation and folds two tactics' results into one code. The
// references below overlap: basic0 and missile are the same bytes, as are basic1 and lock, and
// curStrat decides which view is valid.
int32_t cIA::runStrategy(int32_t op) {
    tIaAttackData& a = cur().attack;
    uint8_t* const slots = &a.tactic[0][0];
    tTacticBasic& basic0 = recordAt<tTacticBasic>(slots, 0);
    tTacticBasic& basic1 = recordAt<tTacticBasic>(slots, 1);
    tTacticIcbm& missile = recordAt<tTacticIcbm>(slots, 0);
    tTacticLock& lock = recordAt<tTacticLock>(slots, 1);
    int32_t result = -1;
    switch (a.curStrat) {
    case ATKSTRAT_BASIC: return callBasic(*this, basic0, op);
    case ATKSTRAT_MISSILE: return callMissile(*this, missile, op);
    case ATKSTRAT_MISSILE_BASIC: {
        if (op > TACOP_STOP) return TACTIC_FAILED;
        // Only the missile is engaged; the basic attack waits in position until the missile has
        // ended.
        if (op == TACOP_ENGAGE) {
            callMissile(*this, missile, TACOP_ENGAGE);
            return TACTIC_ENGAGED;
        }
        const int32_t r = callMissile(*this, missile, op);
        int32_t b = callBasic(*this, basic1, op);
        // Once the missile is done or has failed, nothing holds back a basic attack that stands
        // ready. Its new result replaces b, so the table judges the state after engaging.
        if ((r == TACTIC_DONE || r == TACTIC_FAILED) && b == TACTIC_IN_POSITION) b = callBasic(*this, basic1, TACOP_ENGAGE);
        result = combined(kTableA, r, b);
        if (result == -1) {
            callMissile(*this, missile, TACOP_STOP);
            callBasic(*this, basic1, TACOP_STOP);
        }
        break;
    }
    case ATKSTRAT_DOUBLE: {
        // Both attacks get the operation before their results are compared, so the second one runs
        // even when the first has failed.
        const int32_t b0 = callBasic(*this, basic0, op);
        const int32_t b1 = callBasic(*this, basic1, op);
        result = combined(kTableB, b0, b1);
        if (result == -1) {
            callBasic(*this, basic0, TACOP_STOP);
            callBasic(*this, basic1, TACOP_STOP);
        }
        break;
    }
    case ATKSTRAT_BASIC_LOCK: {
        if (op > TACOP_STOP) return TACTIC_FAILED;
        if (op == TACOP_ENGAGE) {
            callLock(*this, lock, basic0, TACOP_ENGAGE);
            return TACTIC_ENGAGED;
        }
        // The basic attack moves first because the lock is handed its record. In the table the
        // lock is still the row, so the arguments run opposite to the calls.
        int32_t b = callBasic(*this, basic0, op);
        const int32_t l = callLock(*this, lock, basic0, op);
        if ((l == TACTIC_DONE || l == TACTIC_FAILED) && b == TACTIC_IN_POSITION) b = callBasic(*this, basic0, TACOP_ENGAGE);
        result = combined(kTableA, l, b);
        if (result == -1) {
            callBasic(*this, basic0, TACOP_STOP);
            callLock(*this, lock, basic0, TACOP_STOP);
        }
        break;
    }
    default: return TACTIC_FAILED;  // the flag tactic has no machine
    }
    return result == -1 ? TACTIC_FAILED : result;
}
