// The attack module: strategy tables with stand-in tactics, attack
// positions, the strategy choice, the waits after an attack, the missile and
// lock tactics, the area-ability strike and the load check of its fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ia_modules_world.h"
#include "ai/ia_support.h"
#include "base/byte_codec.h"
#include "battle/commands/bat_info.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/damage.h"
#include "world/combat/effects.h"
#include "world/combat/impact.h"
#include "world/combat/object_actions_effects.h"
#include "world/intel/intelligence.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/map/cell_grid.h"

namespace {

// What the stand-in tactics return and the calls they saw.
struct tTacticCall {
    char kind;  // 'b' basic, 'm' missile, 'l' lock
    int32_t slot;
    int32_t op;
};
struct tStandIns {
    int32_t basic[2] = {0, 0};  // by slot
    int32_t missile = 0;
    int32_t lock = 0;
    std::vector<tTacticCall> calls;
    std::vector<int32_t> scores;  // scoreBasic results, one per call (the last repeats)
    int32_t scoreCalls = 0;
    int32_t waypointCalls = 0;
};
tStandIns stand;

int32_t slotOf(cIA& ai, const void* record) {
    const uint8_t* base = &ai.cur().attack.tactic[0][0];
    return int32_t((static_cast<const uint8_t*>(record) - base) / IA_TACTIC_BYTES);
}

void useStandIns(cIA& ai) {
    stand = tStandIns{};
    ai.attackTactics.basic = [](cIA& a, tTacticBasic& t, int32_t op) {
        const int32_t slot = slotOf(a, &t);
        stand.calls.push_back({'b', slot, op});
        return stand.basic[slot & 1];
    };
    ai.attackTactics.missile = [](cIA& a, tTacticIcbm& t, int32_t op) {
        stand.calls.push_back({'m', slotOf(a, &t), op});
        return stand.missile;
    };
    ai.attackTactics.lock = [](cIA& a, tTacticLock& l, tTacticBasic&, int32_t op) {
        stand.calls.push_back({'l', slotOf(a, &l), op});
        return stand.lock;
    };
    ai.attackTactics.scoreBasic = [](cIA&, const tAttackPos&, tTacticBasic& t, int32_t* best, int32_t) {
        const size_t i = size_t(stand.scoreCalls++);
        const int32_t s = stand.scores.empty() ? 0 : stand.scores[std::min(i, stand.scores.size() - 1)];
        if (best && s <= *best) return s;
        t.ratio = s;  // marks the record that won
        if (best) *best = s;
        return s;
    };
}

bool called(char kind, int32_t slot, int32_t op) {
    for (const tTacticCall& c : stand.calls)
        if (c.kind == kind && c.slot == slot && c.op == op) return true;
    return false;
}

// The combination tables as the module must apply them (-1 stops both).
constexpr int8_t kExpectedA[7][7] = {
    {0, 0, -1, -1, -1, 5, 6}, {0, 1, -1, -1, -1, 5, 6}, {-1, -1, 2, 2, -1, 5, 6}, {-1, -1, 2, 3, -1, 5, 6},
    {-1, -1, -1, 4, 4, 4, 4}, {0, 1, 2, 3, 4, 5, 6},    {0, 1, 2, 3, 4, 5, 6},
};
constexpr int8_t kExpectedB[7][7] = {
    {0, 0, -1, -1, -1, 0, 0}, {0, 1, -1, -1, -1, 1, 1}, {-1, -1, 2, 2, -1, 2, 2}, {-1, -1, 2, 3, -1, 3, 3},
    {-1, -1, -1, -1, 4, 4, 4}, {0, 1, 2, 3, 4, 5, 5},   {0, 1, 2, 3, 4, 5, 6},
};

}  // namespace

class IaAttackTest : public IaModulesWorld {
protected:
    static constexpr int32_t kEnemy = 1;

    void SetUp() override {
        IaModulesWorld::SetUp();
        stance(kAi, kEnemy, STATUS_ENEMY);
        stance(kAi, 2, STATUS_ALLY);
        block().agLev = IALEVEL_AGGRESSIVE_EXP;
        savedBatInfo_ = batInfo;
        bat_ = tBatInfo{};
        batInfo = &bat_;
        savedIntel_ = intelligence;
    }
    void TearDown() override {
        batInfo = savedBatInfo_;
        intelligence = savedIntel_;
        IaModulesWorld::TearDown();
    }

    tIaAttackData& atk() { return block().attack; }
    template <class T>
    T& slot(int32_t k) {
        return *reinterpret_cast<T*>(&atk().tactic[k][0]);
    }
    void addPos(int x, int y) {
        tAttackPos p{};
        p.xMin = uint8_t(x - 2);
        p.xMax = uint8_t(x + 2);
        p.yMin = uint8_t(y - 2);
        p.yMax = uint8_t(y + 2);
        p.xMed = uint8_t(x);
        p.yMed = uint8_t(y);
        atk().posAttack[atk().numPos++] = p;
    }
    // The enemy's base 0 with buildings at the cells given (node pool from 1).
    void enemyBase(const std::vector<std::pair<int, int>>& cells, int32_t base = 0, uint16_t firstNode = 1) {
        tPlayerState& s = *table_->state(kEnemy);
        tBaseNode* nodes = table_->nodes();
        uint16_t n = firstNode;
        s.baseList[base].ptConstr = n;
        for (size_t i = 0; i < cells.size(); ++i, ++n) {
            nodes[n] = tBaseNode{uint16_t(100 + n), 18, uint8_t(cells[i].first), uint8_t(cells[i].second),
                                 uint16_t(i + 1 < cells.size() ? n + 1 : 0)};
        }
        s.numBases = uint8_t(std::max<int32_t>(s.numBases, base + 1));
        meet(kEnemy);
    }
    uint16_t launcher(int32_t charge) {
        const uint16_t id = unit(12, kAi, 20, 20);
        objectPool[id].set<int32_t>(OFS_MISSILE_CHARGE, charge << 16);
        return id;
    }
    void runCycle() {
        ai().curIa = kAi;
        ai().runAttackCycle();
    }

    tBatInfo bat_{};
    tBatInfo* savedBatInfo_ = nullptr;
    cIntelligence* savedIntel_ = nullptr;
};

// --- Strategy tables ---

TEST_F(IaAttackTest, MissileAndLockStrategiesCombineTheirTacticsByTableA) {
    useStandIns(ai());
    for (int32_t strat : {ATKSTRAT_MISSILE_BASIC, ATKSTRAT_BASIC_LOCK}) {
        atk().curStrat = strat;
        const int32_t basicSlot = strat == ATKSTRAT_MISSILE_BASIC ? 1 : 0;
        const char other = strat == ATKSTRAT_MISSILE_BASIC ? 'm' : 'l';
        for (int32_t r = 0; r < 7; ++r)
            for (int32_t b = 0; b < 7; ++b) {
                useStandIns(ai());
                stand.basic[basicSlot] = b;
                (other == 'm' ? stand.missile : stand.lock) = r;
                const int32_t got = ai().runStrategy(TACOP_STEP);
                const int32_t want = kExpectedA[r][b];
                SCOPED_TRACE(testing::Message() << "strategy " << strat << " row " << r << " column " << b);
                EXPECT_EQ(got, want == -1 ? TACTIC_FAILED : want);
                EXPECT_EQ(called('b', basicSlot, TACOP_STOP), want == -1);
                EXPECT_EQ(called(other, 1 - basicSlot, TACOP_STOP), want == -1);
                // The army in position engages once the other tactic has ended.
                EXPECT_EQ(called('b', basicSlot, TACOP_ENGAGE), (r == 5 || r == 6) && b == 3);
            }
    }
}

TEST_F(IaAttackTest, DoubleAttackCombinesItsTwoBasicAttacksByTableB) {
    useStandIns(ai());
    atk().curStrat = ATKSTRAT_DOUBLE;
    for (int32_t b0 = 0; b0 < 7; ++b0)
        for (int32_t b1 = 0; b1 < 7; ++b1) {
            useStandIns(ai());
            stand.basic[0] = b0;
            stand.basic[1] = b1;
            const int32_t want = kExpectedB[b0][b1];
            EXPECT_EQ(ai().runStrategy(TACOP_STEP), want == -1 ? TACTIC_FAILED : want) << b0 << "," << b1;
            EXPECT_EQ(called('b', 0, TACOP_STOP) && called('b', 1, TACOP_STOP), want == -1) << b0 << "," << b1;
        }
}

TEST_F(IaAttackTest, EngagingAPairedStrategyFiresOrLocksFirstAndLeavesTheArmyWaiting) {
    useStandIns(ai());
    atk().curStrat = ATKSTRAT_MISSILE_BASIC;
    EXPECT_EQ(ai().runStrategy(TACOP_ENGAGE), TACTIC_ENGAGED);
    EXPECT_TRUE(called('m', 0, TACOP_ENGAGE));
    EXPECT_EQ(stand.calls.size(), 1u);
    useStandIns(ai());
    atk().curStrat = ATKSTRAT_BASIC_LOCK;
    EXPECT_EQ(ai().runStrategy(TACOP_ENGAGE), TACTIC_ENGAGED);
    EXPECT_TRUE(called('l', 1, TACOP_ENGAGE));
    EXPECT_EQ(stand.calls.size(), 1u);
    EXPECT_EQ(ai().runStrategy(5), TACTIC_FAILED);
    atk().curStrat = ATKSTRAT_FLAG;
    EXPECT_EQ(ai().runStrategy(TACOP_STEP), TACTIC_FAILED);
}

// --- Attack positions ---

TEST_F(IaAttackTest, AWideBaseIsHalvedAlongItsLongerSideIntoBoxesUnderSixteenCells) {
    std::vector<std::pair<int, int>> cells;
    for (int x = 10; x <= 50; x += 4) cells.push_back({x, 20});
    enemyBase(cells);
    ai().curIa = kAi;
    ASSERT_EQ(ai().findAttackPositions(), 4);
    struct tBox {
        int xMin, xMax, xMed, n;
    };
    const tBox want[] = {{10, 18, 14, 3}, {22, 30, 26, 3}, {34, 42, 38, 3}, {46, 50, 48, 2}};
    for (int i = 0; i < 4; ++i) {
        const tAttackPos& p = atk().posAttack[i];
        EXPECT_EQ(p.xMin, want[i].xMin) << i;
        EXPECT_EQ(p.xMax, want[i].xMax) << i;
        EXPECT_EQ(p.xMed, want[i].xMed) << i;
        EXPECT_EQ(p.numConstr, want[i].n) << i;
        EXPECT_EQ(p.yMin, 20);
        EXPECT_EQ(p.yMed, 20);
    }
}

TEST_F(IaAttackTest, ThirtyTwoBasePositionsLeaveNoRoomForSitesOrUnits) {
    tPlayerState& s = *table_->state(kEnemy);
    for (int b = 0; b < 40; ++b) enemyBase({{4 + b, 4 + (b % 2) * 30}}, b, uint16_t(1 + b));
    s.numBases = 40;
    tPlayerState& own = *table_->state(kAi);
    own.oreList[0] = tOreSite{0, 0, 255, PLAYER_NEUTRAL, 60, 60, 0, 50};
    own.numOreList = 1;
    sector(kAi, 7, 7).hostileUnits = 3;
    unit(T_TANK, kEnemy, 50, 50);
    ai().curIa = kAi;
    ASSERT_EQ(ai().findAttackPositions(), 32);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(atk().posAttack[i].numConstr, 1) << i;
}

TEST_F(IaAttackTest, UnheldSitesComeBeforeUnitsAndUnitsOnlyWhenNothingElseIsKnown) {
    tPlayerState& own = *table_->state(kAi);
    own.oreList[0] = tOreSite{0, 0, 255, PLAYER_NEUTRAL, 60, 5, 0, 50};
    own.numOreList = 1;
    sector(kAi, 7, 0).hostileUnits = 2;
    sector(kAi, 7, 0).ownersMet = 1u << kEnemy;
    unit(T_TANK, kEnemy, 30, 30);
    ai().curIa = kAi;
    ASSERT_EQ(ai().findAttackPositions(), 1);
    const tAttackPos& site = atk().posAttack[0];
    EXPECT_EQ(site.xMin, 52);
    EXPECT_EQ(site.xMax, 62);  // width - 2
    EXPECT_EQ(site.yMin, 1);
    EXPECT_EQ(site.yMax, 13);
    EXPECT_EQ(site.xMed, 60);
    // A held site (hostile building there) gives no position: the units do.
    sector(kAi, 7, 0).hostileBuildings = 1;
    const uint16_t carried = unit(T_TANK, kEnemy, 40, 40);
    objectPool[carried].flags |= OBJF_OFF_MAP;
    unit(T_TANK, 2, 44, 44);  // an ally's
    ASSERT_EQ(ai().findAttackPositions(), 1);
    EXPECT_EQ(atk().posAttack[0].xMed, 30);
    EXPECT_EQ(atk().posAttack[0].xMin, 22);
    EXPECT_EQ(atk().posAttack[0].yMax, 38);
}

// Past the 32nd position no box is added, but every hostile unit still gets
// its look: the last one walked (the first placed, since new units go to the
// head of the list) stands alone in a far corner, so only its own look can
// tell the player about it. The others stand 9 cells apart, each outside the
// boxes of the others: no box is given up for the far one.
TEST_F(IaAttackTest, EveryHostileUnitIsLookedAtEvenPastTheLastPosition) {
    const uint16_t far = unit(T_TANK, kEnemy, 54, 54);
    for (int k = 0; k < 32; ++k) unit(T_TANK, kEnemy, 4 + 9 * (k % 7), 4 + 9 * (k / 7));
    clearSectors();
    ai().curIa = kAi;
    ASSERT_EQ(ai().findAttackPositions(), 32);
    for (int i = 0; i < 32; ++i) EXPECT_LE(atk().posAttack[i].yMed, 40) << "the spread units' boxes, " << i;
    const tReconSector& seen = sector(kAi, objectPool[far].xCel / 8, objectPool[far].yCel / 8);
    EXPECT_EQ(int(seen.hostileUnits), 1) << "the unit beyond the 32nd was looked at";
}

// With nothing else known, each hostile unit gives a box while the list has
// room. A full list that leaves a unit outside every box gives it the last
// box whose middle lies inside another box. A box per unit and no more, a
// side's crowd filled the list in the unit list's order and left out every
// side whose units came before it: on the crossroads the idle person's few
// units, made first, were nobody's target until the computers had met its
// base.
TEST_F(IaAttackTest, AUnitLeftOutOfAFullListTakesTheLastBoxOfACrowd) {
    unit(T_TANK, kEnemy, 50, 50);  // placed first: walked last
    for (int k = 0; k < 40; ++k) unit(T_TANK, kEnemy, 4 + k % 8, 4 + k / 8);
    ai().curIa = kAi;
    ASSERT_EQ(ai().findAttackPositions(), 32);
    EXPECT_EQ(atk().posAttack[0].xMed, 11) << "the crowd's last placed unit, walked first";
    EXPECT_EQ(atk().posAttack[0].yMed, 8);
    EXPECT_EQ(atk().posAttack[31].xMed, 50) << "the lone unit far from the crowd";
    EXPECT_EQ(atk().posAttack[31].yMed, 50);
    EXPECT_EQ(atk().posAttack[31].xMin, 42);
}

TEST_F(IaAttackTest, AListWithRoomKeepsABoxPerUnitHoweverClose) {
    for (int k = 0; k < 3; ++k) unit(T_TANK, kEnemy, 20 + k, 20);
    ai().curIa = kAi;
    EXPECT_EQ(ai().findAttackPositions(), 3);
}

// A box's edge is inside it: a unit left out 8 cells off in both directions
// takes no box, one 9 cells off in one direction takes one of its own.
TEST_F(IaAttackTest, AUnitOnTheEdgeOfAListedBoxIsCoveredAndOneCellBeyondIsNot) {
    unit(T_TANK, kEnemy, 44, 20);
    unit(T_TANK, kEnemy, 20, 29);  // one row below the box of (20, 20)
    unit(T_TANK, kEnemy, 28, 28);  // that box's corner
    unit(T_TANK, kEnemy, 20, 20);
    for (int k = 0; k < 40; ++k) unit(T_TANK, kEnemy, 50 + k % 8, 50 + k / 8);  // walked first
    ai().curIa = kAi;
    ASSERT_EQ(ai().findAttackPositions(), 32);
    const std::pair<int, int> expected[4] = {{57, 54}, {44, 20}, {20, 29}, {20, 20}};
    for (int i = 0; i < 4; ++i) {
        const int slot = i == 0 ? 0 : 28 + i;
        EXPECT_EQ(atk().posAttack[slot].xMed, expected[i].first) << slot;
        EXPECT_EQ(atk().posAttack[slot].yMed, expected[i].second) << slot;
    }
    EXPECT_GE(atk().posAttack[28].xMed, 50) << "a crowd's box is left";
}

TEST_F(IaAttackTest, PruningMovesTheLastPositionIntoAnEmptyOneAndLooksAgain) {
    addPos(12, 12);  // nothing known: pruned
    addPos(44, 44);  // a defence known: kept
    addPos(28, 52);  // nothing known: pruned
    clearSectors();
    sector(kAi, 5, 5).hostileDefences = 1;
    sector(kAi, 5, 5).ownersMet = 1u << kEnemy;
    ai().curIa = kAi;
    ASSERT_EQ(ai().prunePositions(), 1);
    EXPECT_EQ(atk().posAttack[0].xMed, 44);
    EXPECT_EQ(atk().numPos, 1);
}

// What the player remembers of a side that has lost (its units by a site,
// its sites alone) is no target: a site's block and a kept position count
// only while a side still playing against the player stands there.
TEST_F(IaAttackTest, BlocksHoldingOnlyABeatenSideGiveNoPositionAndArePruned) {
    tPlayerState& own = *table_->state(kAi);
    own.oreList[0] = tOreSite{0, 0, 255, PLAYER_NEUTRAL, 60, 5, 0, 50};
    own.numOreList = 1;
    sector(kAi, 7, 0).hostileUnits = 2;
    sector(kAi, 7, 0).ownersMet = 1u << kEnemy | 1u << kAi;
    table_->state(kEnemy)->battleStatus = PLSTATUS_LOST;
    ai().curIa = kAi;
    EXPECT_EQ(ai().findAttackPositions(), 0) << "the beaten side's units by the site";
    table_->state(kEnemy)->battleStatus = PLSTATUS_PLAYING;
    ASSERT_EQ(ai().findAttackPositions(), 1) << "the same units of a side still playing";
    EXPECT_EQ(atk().posAttack[0].xMed, 60);
    // The same block kept from an earlier look, once its side has lost.
    table_->state(kEnemy)->battleStatus = PLSTATUS_LOST;
    EXPECT_EQ(ai().prunePositions(), 0);
    // An ally's or the player's own bit alone holds no target either.
    table_->state(kEnemy)->battleStatus = PLSTATUS_PLAYING;
    sector(kAi, 7, 0).ownersMet = 1u << 2 | 1u << kAi;
    EXPECT_EQ(ai().findAttackPositions(), 0);
}

// --- Strategy choice ---

TEST_F(IaAttackTest, EachStrategyIsFeasibleOnlyUnderItsOwnConditions) {
    struct tCase {
        const char* name;
        int32_t strat, difficulty, charge;  // charge -1: no launcher
        bool want;
    };
    const tCase cases[] = {
        {"basic always", 0, 0, -1, true},
        {"missile charged to 96", 1, 0, 96, true},
        {"missile at 95", 1, 2, 95, false},
        {"missile without launcher", 1, 2, -1, false},
        {"missile and basic at 81", 2, 1, 81, true},
        {"missile and basic at 80", 2, 2, 80, false},
        {"missile and basic at difficulty 0", 2, 0, 100, false},
        {"double without money", 3, 2, -1, false},
        {"lock at difficulty 1", 4, 1, -1, true},
        {"lock at difficulty 0", 4, 0, -1, false},
        {"flag never", 5, 2, 100, false},
    };
    for (const tCase& c : cases) {
        freshWorld();
        block().agLev = IALEVEL_AGGRESSIVE_EXP;
        if (c.charge >= 0) launcher(c.charge);
        ai().difficulty = c.difficulty;
        atk().curStrat = c.strat;
        EXPECT_EQ(ai().strategyFeasible(), c.want ? 1 : 0) << c.name;
    }
    // The lock research of the robot side is another one.
    openTree({{83, 1}});
    setSide(kAi, 1);
    ai().difficulty = 2;
    atk().curStrat = ATKSTRAT_BASIC_LOCK;
    EXPECT_EQ(ai().strategyFeasible(), 0);
    setSide(kAi, 0);
    EXPECT_EQ(ai().strategyFeasible(), 1);
    // The double attack needs credits above 30,000 and a balance above 500.
    atk().curStrat = ATKSTRAT_DOUBLE;
    setCredits(30001);
    setIncome(600);
    EXPECT_EQ(ai().strategyFeasible(), 1);
    setCredits(30000);
    EXPECT_EQ(ai().strategyFeasible(), 0);
}

TEST_F(IaAttackTest, ChoosingScoresOneFeasibleStrategyPerTickAndSkipsTheOthers) {
    useStandIns(ai());
    ai().difficulty = 1;  // basic and lock feasible; no launcher, no double attack
    addPos(44, 44);
    stand.scores = {5000};
    atk().state = ATK_CHOOSE;
    atk().curStrat = 0;
    atk().bestStrat = -1;
    atk().bestNota = 0;
    runCycle();
    EXPECT_EQ(stand.scoreCalls, 1);
    EXPECT_EQ(atk().curStrat, 1);
    EXPECT_EQ(atk().bestStrat, 0);
    EXPECT_EQ(slot<tTacticBasic>(0).ratio, 5000);  // the scoring buffer went over the slots
    runCycle();  // 1..3 skipped, 4 scored: the lock scores nothing, so it stays below
    EXPECT_EQ(atk().curStrat, 5);
    EXPECT_EQ(stand.scoreCalls, 2);
    EXPECT_EQ(atk().state, ATK_CHOOSE);
    runCycle();
    EXPECT_EQ(atk().state, ATK_RUN);
    EXPECT_EQ(atk().curStrat, 0);
    EXPECT_TRUE(called('b', 0, TACOP_START));
}

TEST_F(IaAttackTest, ATieWithTheBestOrAScoreOfAThousandNeverReplacesIt) {
    useStandIns(ai());
    addPos(44, 44);
    struct tCase {
        int32_t value;     // the basic score before the rnd draw
        int32_t bestNota;  // -1: set to the coming score (a tie)
        bool replaces;
    };
    for (const tCase c : {tCase{2000, -1, false}, tCase{2000, 0, true}, tCase{0, 0, false}}) {
        cRandom copy = random_;
        const int32_t coming = c.value + copy.nextInt(100);
        stand.scores = {c.value};
        stand.scoreCalls = 0;
        atk().state = ATK_CHOOSE;
        atk().curStrat = 0;
        atk().bestStrat = -1;
        atk().bestNota = c.bestNota == -1 ? coming : c.bestNota;
        if (c.value == 0) atk().bestNota = 0;
        runCycle();
        EXPECT_EQ(atk().bestStrat, c.replaces ? 0 : -1) << c.value << " " << c.bestNota;
        if (c.replaces) {
            EXPECT_EQ(atk().bestNota, coming);
        }
    }
}

// --- The cycle's waits ---

// A failed attack (its army could not be had, found no approach, or fell)
// waits at least the idle wait at every difficulty before it is planned
// again: planned again at once, an army that could never be served was asked
// for and given up hundreds of times and never fought.
TEST_F(IaAttackTest, AfterAnAttackEndsTheNextCycleWaitsByDifficulty) {
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t end : {TACTIC_DONE, TACTIC_FAILED}) {
            const int32_t waits[3] = {1200, 600, end == TACTIC_FAILED ? 600 : 0};
            useStandIns(ai());
            ai().difficulty = d;
            setTurn(5000);
            atk().freeze = 0;
            atk().state = ATK_RUN;
            atk().curStrat = ATKSTRAT_BASIC;
            stand.basic[0] = end;
            runCycle();
            EXPECT_EQ(atk().state, ATK_IDLE);
            EXPECT_EQ(atk().freeze, 5000 + waits[d]) << d;
            EXPECT_TRUE(called('b', 0, TACOP_STOP));
        }
}

TEST_F(IaAttackTest, AReadyArmyIsReScoredAndStoppedWithoutWaitBelowTwoHundredFifty) {
    useStandIns(ai());
    setTurn(700);
    addPos(44, 44);
    sector(kAi, 5, 5).hostileUnits = 1;
    sector(kAi, 5, 5).ownersMet = 1u << kEnemy;
    atk().state = ATK_RUN;
    atk().curStrat = ATKSTRAT_BASIC;
    stand.basic[0] = TACTIC_READY;
    stand.scores = {5000};
    runCycle();
    EXPECT_TRUE(called('b', 0, TACOP_PLAN));
    EXPECT_EQ(atk().state, ATK_RUN);
    // A weak re-score: stopped, back to idle at once.
    useStandIns(ai());
    stand.basic[0] = TACTIC_READY;
    stand.scores = {-1000};
    runCycle();
    EXPECT_TRUE(called('b', 0, TACOP_STOP));
    EXPECT_FALSE(called('b', 0, TACOP_PLAN));
    EXPECT_EQ(atk().state, ATK_IDLE);
    EXPECT_EQ(atk().freeze, 0);
    // No position left: stopped with the idle wait.
    useStandIns(ai());
    atk().state = ATK_RUN;
    stand.basic[0] = TACTIC_READY;
    clearSectors();
    runCycle();
    EXPECT_EQ(atk().numPos, 0);
    EXPECT_EQ(atk().state, ATK_IDLE);
    EXPECT_EQ(atk().freeze, 700 + 600);
}

TEST_F(IaAttackTest, APoorPlayerWithAFreeSiteWaitsWithoutLookingForTargets) {
    enemyBase({{30, 30}});
    tPlayerState& own = *table_->state(kAi);
    own.oreList[0] = tOreSite{0, 0, 16, PLAYER_NEUTRAL, 10, 10, 0, 100};  // worth 150
    own.numOreList = 1;
    mod(IAMOD_GATHER).st = 11;
    ai().difficulty = 2;  // a cap of 150 a site: the player will take it
    atk().state = ATK_IDLE;
    atk().numPos = 7;
    setTurn(100);
    runCycle();
    EXPECT_EQ(atk().numPos, 7);  // no search was made
    EXPECT_EQ(atk().freeze, 700);
    EXPECT_EQ(atk().state, ATK_IDLE);
    setIncome(3000);
    setTurn(699);
    runCycle();  // the wait holds until the tick is reached
    EXPECT_EQ(atk().numPos, 7);
    // A rich player looks.
    setTurn(700);
    runCycle();
    EXPECT_EQ(atk().numPos, 1);
    EXPECT_EQ(atk().state, ATK_SCAN);
}

// A poor player holding free fighters worth the largest army any difficulty
// plans (15,000 credits) has units to fight with, as one at its unit limit
// has: a free site does not hold it back, at any difficulty. Fighters a
// request holds, or units of no attack type (builders), do not count, nor is
// the army of the player's own difficulty the mark.
TEST_F(IaAttackTest, APoorPlayerHoldingAFreeArmyLooksForTargetsDespiteAFreeSite) {
    constexpr uint16_t kTank = 6, kBuilder = 0;
    struct Case {
        const char* what;
        int32_t difficulty;
        uint16_t type;
        int32_t price;      // of each of ten units
        bool heldByRequest;
        bool looks;
    } const cases[] = {
        {"free tanks worth 15,000", 2, kTank, 1500, false, true},
        {"free tanks worth a credit less", 2, kTank, 1499, false, false},
        {"tanks an army request holds", 2, kTank, 1500, true, false},
        {"builders worth 15,000", 2, kBuilder, 1500, false, false},
        {"the easiest: free tanks worth 15,000", 0, kTank, 1500, false, true},
        {"the easiest: worth its own army of 2,500", 0, kTank, 250, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld(0);
        block().agLev = IALEVEL_AGGRESSIVE_EXP;
        enemyBase({{30, 30}});
        tPlayerState& own = *table_->state(kAi);
        own.oreList[0] = tOreSite{0, 0, 16, PLAYER_NEUTRAL, 10, 10, 0, 100};  // worth 150
        own.numOreList = 1;
        mod(IAMOD_GATHER).st = 11;
        ai().difficulty = c.difficulty;
        if (c.difficulty == 0) table_->info(kEnemy)->kind = PLKIND_COMPUTER;  // no human enemy caps the claims
        const auto price = types_[c.type].price;
        types_[c.type].price = c.price;
        for (int k = 0; k < 10; ++k) {
            const uint16_t u = unit(c.type, kAi, 40 + k, 40);
            if (c.heldByRequest) ai().objList[u].alloc = 1;
        }
        atk().state = ATK_IDLE;
        atk().numPos = 7;
        setTurn(100);
        runCycle();
        EXPECT_EQ(atk().numPos != 7, c.looks);
        EXPECT_EQ(atk().state, c.looks ? ATK_SCAN : ATK_IDLE);
        types_[c.type].price = price;
    }
}

// A site the player will never take holds nothing back: at difficulty 0 a
// human enemy without sites caps the claims at 100, and a site worth 150
// stays free for good while the income never reaches 2,500.
TEST_F(IaAttackTest, APoorPlayerLooksForTargetsWhenItWillNeverTakeTheFreeSite) {
    enemyBase({{30, 30}});
    tPlayerState& own = *table_->state(kAi);
    own.oreList[0] = tOreSite{0, 0, 16, PLAYER_NEUTRAL, 10, 10, 0, 100};
    own.numOreList = 1;
    table_->info(kEnemy)->kind = PLKIND_HUMAN;
    table_->state(kEnemy)->numOreList = 0;
    mod(IAMOD_GATHER).st = 11;
    ai().difficulty = 0;
    atk().state = ATK_IDLE;
    setTurn(100);
    runCycle();
    EXPECT_EQ(atk().numPos, 1);
    EXPECT_EQ(atk().state, ATK_SCAN);
}

// A free site the player means to take holds a poor player back only for a
// bounded time (3,800 ticks from the first look that found it waiting): a
// claim that never ends (a site its builder never reaches) would hold it for
// good. A site claimed meanwhile starts a new wait; an income past the mark
// ends the wait, so a later poor spell waits afresh.
TEST_F(IaAttackTest, AFreeSiteHoldsAPoorPlayerBackOnlyForABoundedTimeWithoutAClaim) {
    constexpr int32_t kClaimWait = 3800;
    struct Case {
        const char* what;
        int32_t claimedAt;   // the turn a site becomes the player's own, 0 never
        int32_t richAt;      // the turn the income passes the mark for one look, 0 never
        int32_t waitFrom;    // the wait's start at the last look
    } const cases[] = {
        {"no claim: the wait ends", 0, 0, 100},
        {"a claim starts a new wait", 3000, 0, 3000},
        {"a rich spell ends the wait", 0, 3000, 3500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld(0);
        block().agLev = IALEVEL_AGGRESSIVE_EXP;
        enemyBase({{30, 30}});
        tPlayerState& own = *table_->state(kAi);
        own.oreList[0] = tOreSite{0, 0, 16, PLAYER_NEUTRAL, 10, 10, 0, 100};  // worth 150
        own.numOreList = 1;
        mod(IAMOD_GATHER).st = 11;
        ai().difficulty = 2;  // a cap of 150 a site: the player means to take it
        atk().state = ATK_IDLE;
        const auto look = [&](int32_t turn) {
            setTurn(turn);
            atk().freeze = 0;
            atk().numPos = 7;
            runCycle();
            return atk().numPos == 7;  // held: no search was made
        };
        EXPECT_TRUE(look(100));
        EXPECT_EQ(ai().claimWait[kAi].since, 100);
        if (c.claimedAt != 0) {
            own.oreList[1] = tOreSite{0, 0, 16, kAi, 50, 50, 0, 100};
            own.numOreList = 2;
            EXPECT_TRUE(look(c.claimedAt));
        }
        if (c.richAt != 0) {
            setIncome(3000);
            EXPECT_FALSE(look(c.richAt));
            atk().state = ATK_IDLE;
            setIncome(0);
            EXPECT_TRUE(look(c.waitFrom));
        }
        EXPECT_TRUE(look(c.waitFrom + kClaimWait - 1));
        EXPECT_EQ(ai().claimWait[kAi].since, c.waitFrom);
        EXPECT_FALSE(look(c.waitFrom + kClaimWait));
        EXPECT_EQ(atk().state, ATK_SCAN);
    }
}

TEST_F(IaAttackTest, TheModuleStaysOffBelowTheAggressiveLevelsAndStartsCleanAbove) {
    block().agLev = IALEVEL_EXPANSIONIST;
    mod(IAMOD_ATTACK).st = 1;
    run(IAMOD_ATTACK);
    EXPECT_EQ(mod(IAMOD_ATTACK).st, 0);
    block().agLev = IALEVEL_AGGRESSIVE;
    mod(IAMOD_ATTACK).st = 1;
    atk().numPos = 9;
    setTurn(321);
    run(IAMOD_ATTACK);
    EXPECT_EQ(mod(IAMOD_ATTACK).st, 15);
    EXPECT_EQ(mod(IAMOD_ATTACK).period, 1);
    EXPECT_EQ(mod(IAMOD_ATTACK).prior, 60);
    EXPECT_EQ(atk().numPos, 0);
    EXPECT_EQ(atk().state, ATK_IDLE);
    EXPECT_EQ(atk().mineState, STRIKE_WAIT_RESEARCH);
    EXPECT_EQ(atk().mineFreeze, 321);
}

// --- Missile ---

// The world tells the battle's computer player of each launch, as the program does.
struct LaunchNews {
    decltype(creationHooks.aiEvent) kept = creationHooks.aiEvent;
    LaunchNews() { creationHooks.aiEvent = forwardCreationEvent; }
    ~LaunchNews() { creationHooks.aiEvent = kept; }
};

// ... and of each missile's landing, from the world's own blast at the end of
// its fall; the landings are kept.
std::vector<uint16_t> landings;
struct LandingNews {
    decltype(damageHooks.aiEvent) kept = damageHooks.aiEvent;
    decltype(passServices.impact) keptImpact = passServices.impact;
    LandingNews() {
        landings.clear();
        passServices.impact = impactEffect;
        damageHooks.aiEvent = [](int32_t p, int32_t e, uint16_t id, int x, int y) {
            if (e == IAEVENT_ICBM_RESULT) landings.push_back(id);
            if (ia) ia->handleEvent(p, e, id, x, y);
        };
    }
    ~LandingNews() {
        damageHooks.aiEvent = kept;
        passServices.impact = keptImpact;
    }
};

// The missile comes from the world's own launch, waits hidden, leaves the
// world's list of missiles in flight when it starts to fall, and only then
// lands: the tactic waits for the landing all that time.
TEST_F(IaAttackTest, TheMissileWaitsForItsChargeFiresAndEndsByWhereItLanded) {
    const LaunchNews news;
    const LandingNews landed;
    const uint16_t l = launcher(50);
    atk().state = ATK_RUN;
    atk().curStrat = ATKSTRAT_MISSILE;
    tTacticIcbm& t = slot<tTacticIcbm>(0);
    t.xTarget = 40;
    t.yTarget = 41;
    EXPECT_EQ(ai().runMissile(t, TACOP_START), TACTIC_ASSEMBLING);
    EXPECT_EQ(ai().runMissile(t, TACOP_STEP), TACTIC_ASSEMBLING);
    objectPool[l].set<int32_t>(OFS_MISSILE_CHARGE, 100 << 16);
    EXPECT_EQ(ai().runMissile(t, TACOP_STEP), TACTIC_READY);
    EXPECT_EQ(ai().runMissile(t, TACOP_PLAN), TACTIC_IN_POSITION);
    EXPECT_EQ(ai().runMissile(t, TACOP_ENGAGE), TACTIC_ENGAGED);
    ASSERT_EQ(recorder.of(l).size(), 1u);
    EXPECT_EQ(recorder.of(l)[0].order, ORDEM_ICBM);
    EXPECT_EQ(recorder.of(l)[0].x, 40);
    EXPECT_EQ(recorder.of(l)[0].y, 41);
    // Not in flight yet: the order is given again, replacing the first.
    EXPECT_EQ(ai().runMissile(t, TACOP_STEP), TACTIC_ENGAGED);
    EXPECT_EQ(recorder.of(l).size(), 1u);

    battleMissiles() = {};
    const uint16_t missile = launchIcbm(l, 40, 41, kAi);
    ASSERT_NE(missile, 0);
    EXPECT_EQ(ai().runMissile(t, TACOP_STEP), TACTIC_ENGAGED);
    EXPECT_EQ(t.objIcbm, missile);
    objectPool[missile].set<int32_t>(OFS_FX_TIMER, 1);
    types_[objectPool[missile].tipo].fxSpeed = 24;  // pixels a step
    effectTurnAction(missile);  // the wait ends: off the list, falling
    ASSERT_TRUE(objectLists->isFx(missile));
    EXPECT_EQ(battleMissiles().count, 0);
    // The world's fall runs to its blast, which tells the player where it landed.
    int steps = 0;
    for (; steps < 1000 && t.status == TACTIC_ENGAGED && objectLists->isFx(missile); ++steps) {
        EXPECT_EQ(ai().runMissile(t, TACOP_STEP), TACTIC_ENGAGED) << "falling, step " << steps;
        effectStepAction(missile);
    }
    EXPECT_GT(steps, 1) << "the fall takes its time";
    EXPECT_EQ(t.status, TACTIC_DONE) << "landed after " << steps << " steps";
    EXPECT_EQ(landings.size(), 1u);
    EXPECT_EQ(ai().runMissile(t, TACOP_STOP), TACTIC_DONE);
    t.status = TACTIC_ENGAGED;
    ai().handleEvent(kAi, IAEVENT_ICBM_RESULT, missile, 0, 0);  // destroyed by espionage
    EXPECT_EQ(t.status, TACTIC_FAILED);
    // Without the launcher or its charge the tactic fails.
    t.status = TACTIC_IN_POSITION;
    objectPool[l].set<int32_t>(OFS_MISSILE_CHARGE, 99 << 16);
    EXPECT_EQ(ai().runMissile(t, TACOP_ENGAGE), TACTIC_FAILED);
    battleMissiles() = {};
}

// Once its missile is no longer the player's missile effect no landing will be
// reported for the tactic: it ends at once.
TEST_F(IaAttackTest, AMissileGoneOrTakenOverEndsTheTactic) {
    const LaunchNews news;
    const uint16_t l = launcher(0);
    const uint16_t notAMissile = unit(T_FLYER, kAi, 5, 5);
    tTacticIcbm& t = slot<tTacticIcbm>(0);
    struct Case {
        const char* name;
        int32_t want;
    };
    const Case cases[] = {{"on its way", TACTIC_ENGAGED}, {"taken over", TACTIC_FAILED},
                          {"gone without a landing", TACTIC_FAILED}, {"a unit, not a missile", TACTIC_FAILED}};
    for (int c = 0; c < 4; ++c) {
        battleMissiles() = {};
        uint16_t missile = launchIcbm(l, 9, 9, kAi);
        ASSERT_NE(missile, 0);
        if (c == 1) objectPool[missile].player = kEnemy;
        if (c == 2) removeEffect(missile);
        if (c == 3) missile = notAMissile;
        t = tTacticIcbm{1, 1, missile, TACTIC_ENGAGED};
        EXPECT_EQ(ai().runMissile(t, TACOP_STEP), cases[c].want) << cases[c].name;
        if (c != 2 && c != 3) removeEffect(missile);
    }
    battleMissiles() = {};
}

TEST_F(IaAttackTest, AMissileAtASiteAimsAtTheCornerThatHurtsMostAndSurvivesZeroMaximumHitPoints) {
    types_[12].missileDamage = 100;
    types_[12].missileArea = 2;
    types_[12].setU16At(902, 2);
    types_[12].setU16At(904, 5);
    types_[12].setU8At(906, 40);  // past the largest shape
    types_[T_WALL].price = 300;
    types_[T_WALL].maxHp = 0;     // a bad record adds nothing
    types_[T_TOWER].price = 1000;
    types_[T_TOWER].maxHp = 500;
    unit(T_WALL, kEnemy, 30, 30);
    objectPool[unit(T_TOWER, kEnemy, 34, 34)].hp = 400;  // near the (+2, +2) corner
    atk().plFactor[kEnemy] = 1.5f;
    const tOreSite site{0, 0, 16, uint8_t(kEnemy), 32, 32, 1, 90};
    tTacticIcbm t{};
    int32_t best = 0;
    const int32_t score = ai().scoreMissileOnSite(site, t, &best, 1);
    // min(400, 110) x 1000 / 500 = 220, halved 110; 4,500 + 32 x 90 - 800.
    EXPECT_EQ(score, int32_t(1.5 * (110 + 4500 + 32 * 90 - 800)));
    EXPECT_EQ(best, score);
    EXPECT_EQ(t.xTarget, 34);
    EXPECT_EQ(t.yTarget, 34);
    // A lower score leaves the record alone.
    tTacticIcbm kept{1, 2, 0, 0};
    int32_t higher = score + 1;
    ai().scoreMissileOnSite(site, kept, &higher, 1);
    EXPECT_EQ(kept.xTarget, 1);
}

// --- Lock ---

class IaLockTest : public IaAttackTest {
protected:
    void SetUp() override {
        IaAttackTest::SetUp();
        tIntelligenceTuning tuning;
        tuning.areaRadius = 3;
        intel_.setTuning(tuning);
        intelligence = &intel_;
        army_ = tTacticBasic{};
        army_.position.xMed = 44;
        army_.position.yMed = 44;
        army_.entryX = 5;
        army_.entryY = 5;
        army_.tipo1 = T_TANK;
        army_.tipo2 = T_TANK;
        army_.ratio = 1;
    }
    cIntelligence intel_;
    tTacticBasic army_;
};

// The defences' fire the lock would silence is summed wide over the nine
// blocks: 65,537 is not 1.
TEST_F(IaLockTest, TheLockScoreReadsTheDefencesFireSummedWide) {
    clearSectors();
    for (auto [bx, by] : {std::pair{5, 5}, {5, 6}}) {
        tReconSector& s = sector(kAi, bx, by);
        s.hostileDefenceFireGround = s.hostileDefenceFireAir = bx == by ? int16_t(-1) : 2;  // 65,535 + 2
    }
    tTacticLock l{};
    ai().curIa = kAi;
    army_.tipo1 = army_.tipo2 = 2;  // outranged by the towers
    ASSERT_LE(ai().unitRange(2, kAi), ai().unitRange(18, kAi));
    // Both halves of the army are outranged by the towers: the whole fire counts, capped.
    EXPECT_EQ(ai().scoreLock(army_.position, l, army_, 1), 10000);
    for (auto [bx, by] : {std::pair{5, 5}, {5, 6}}) sector(kAi, bx, by) = tReconSector{};
    sector(kAi, 5, 5).hostileDefenceFireGround = sector(kAi, 5, 5).hostileDefenceFireAir = 300;
    const int32_t g = researchTree->spyLevel(kAi, 0);  // nobody met: no counter-espionage
    EXPECT_EQ(ai().scoreLock(army_.position, l, army_, 1), 600 * (g + 2) / 2);
}

TEST_F(IaLockTest, TheLockAsksEspionageForTheCellNearTwoThreateningTowersAndWaitsForTheAnswer) {
    unit(T_TOWER, kEnemy, 42, 42);
    tTacticLock l{};
    EXPECT_EQ(ai().runLock(l, army_, TACOP_START), TACTIC_READY);
    EXPECT_EQ(ai().runLock(l, army_, TACOP_PLAN), TACTIC_IN_POSITION);
    tTacticLock once = l;
    EXPECT_EQ(ai().runLock(once, army_, TACOP_ENGAGE), TACTIC_FAILED);  // one tower is not enough
    unit(T_TOWER, kEnemy, 45, 45);
    setTurn(2000);
    EXPECT_EQ(ai().runLock(l, army_, TACOP_ENGAGE), TACTIC_ENGAGED);
    const tIaIntelWish& wish = mod(IAMOD_ATTACK).intelMod;
    EXPECT_EQ(wish.tipo, 4);
    EXPECT_EQ(wish.plAlvo, 1 << kEnemy);
    EXPECT_EQ(wish.prior, 1750);
    EXPECT_EQ(l.startTime, 2000);
    EXPECT_GE(wish.x, 40);
    EXPECT_LE(wish.x, 47);
    setTurn(3500);
    EXPECT_EQ(ai().runLock(l, army_, TACOP_STEP), TACTIC_ENGAGED);
    setTurn(3501);
    EXPECT_EQ(ai().runLock(l, army_, TACOP_STEP), TACTIC_FAILED);
    EXPECT_EQ(wish.tipo, IA_NO_INTEL_WISH);
    // Answered in time.
    l.status = TACTIC_ENGAGED;
    mod(IAMOD_ATTACK).intelMod.tipo = 4;
    mod(IAMOD_ATTACK).intelMod.st = 1;
    EXPECT_EQ(ai().runLock(l, army_, TACOP_STEP), TACTIC_DONE);
    EXPECT_EQ(ai().runLock(l, army_, TACOP_STOP), TACTIC_DONE);
    EXPECT_EQ(wish.tipo, IA_NO_INTEL_WISH);
}

TEST_F(IaLockTest, ARouteThatNeverArrivesStopsAfterTheMapsBlocksAsIfAtTheTarget) {
    unit(T_TOWER, kEnemy, 42, 42);
    unit(T_TOWER, kEnemy, 45, 45);
    army_.entryX = 1;
    army_.entryY = 1;
    stand = tStandIns{};
    // A route that goes back and forth between two empty blocks.
    ai().attackTactics.waypoint = [](cIA&, tTacticBasic& t, int32_t, int32_t, int32_t) {
        ++stand.waypointCalls;
        t.xDest = t.xAtual / 8 == 1 ? 20 : 12;
        t.yDest = 12;
        return 0;
    };
    int32_t x = 0, y = 0;
    EXPECT_EQ(ai().chooseLockCell(x, y, army_), 1 << kEnemy);
    EXPECT_EQ(stand.waypointCalls, 1024);
    EXPECT_EQ(x / 8, 5);
    EXPECT_EQ(y / 8, 5);
    // A defended block met on the way is the one chosen.
    stand.waypointCalls = 0;
    sector(kAi, 2, 1).hostileDefences = 1;
    unit(T_TOWER, kEnemy, 17, 9);
    unit(T_TOWER, kEnemy, 20, 12);
    EXPECT_EQ(ai().chooseLockCell(x, y, army_), 1 << kEnemy);
    EXPECT_EQ(stand.waypointCalls, 1);
    EXPECT_EQ(x / 8, 2);
}

TEST_F(IaLockTest, AnOperationAreaPastTheLargestShapeCountsWithTheLargestDisc) {
    unit(T_TOWER, kEnemy, 40, 40);
    unit(T_TOWER, kEnemy, 46, 46);
    int32_t x = 0, y = 0;
    EXPECT_EQ(ai().chooseLockCell(x, y, army_), 0);  // radius 3: never both towers
    tIntelligenceTuning wide;
    wide.areaRadius = 1000;
    intel_.setTuning(wide);
    EXPECT_EQ(ai().chooseLockCell(x, y, army_), 1 << kEnemy);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 40);
}

// --- Strike ---

class IaStrikeTest : public IaAttackTest {
protected:
    void SetUp() override {
        IaAttackTest::SetUp();
        clearSectors();
        table_->state(kEnemy)->minesPerSector[5][5] = 6;
        atk().mineState = STRIKE_WAIT_TARGETS;
        striker_ = unit(T_FLYER, kAi, 30, 30);
        objectPool[striker_].sp = 10 << 16;  // type 9's full charge
    }
    void step() {
        ai().curIa = kAi;
        ai().runAbilityStrike();
    }
    void grantStrikeUnit() {
        req(atk().mineReq).status = IAREQST_GRANTED;
        req(atk().mineReq).obj = striker_;
    }
    void mine(int x, int y) { grid_->setWord(x, y, grid_->word(x, y) | CELL_HAS_MINE); }
    uint16_t striker_ = 0;
};

TEST_F(IaStrikeTest, TheStrikeWalksFromRequestToFireToReturnAndKeepsItsUnit) {
    for (auto [x, y] : {std::pair{42, 42}, {42, 43}, {42, 44}, {41, 43}, {43, 43}}) mine(x, y);
    step();
    ASSERT_EQ(atk().mineState, STRIKE_WAIT_UNIT);
    const tIaStep& r = req(atk().mineReq);
    EXPECT_EQ(r.tipo, T_FLYER);
    EXPECT_EQ(r.request, IAREQ_WORKER);
    EXPECT_EQ(r.num, 0) << "ahead of the army's batch";
    EXPECT_EQ(r.x, 32);
    grantStrikeUnit();
    objectPool[striker_].sp = 9 << 16;
    step();  // not fully charged
    EXPECT_EQ(atk().mineState, STRIKE_WAIT_UNIT);
    objectPool[striker_].sp = 10 << 16;
    step();
    ASSERT_EQ(atk().mineState, STRIKE_MOVING);
    EXPECT_EQ(atk().mineX, 42);
    EXPECT_EQ(atk().mineY, 43);
    const tIaStep& move = req(atk().mineReqTr);
    EXPECT_EQ(move.request, IAREQ_GROUP);
    EXPECT_EQ(move.transp[0], atk().mineReq);
    EXPECT_EQ(move.x, 44);  // the first safe neighbour: block (5, 4)
    EXPECT_EQ(move.y, 36);
    req(atk().mineReqTr).status = IAREQST_GRANTED;
    recorder.clear();
    step();
    ASSERT_EQ(atk().mineState, STRIKE_FIRED);
    ASSERT_EQ(recorder.of(striker_).size(), 1u);
    EXPECT_EQ(recorder.of(striker_)[0].order, ORDEM_INCENDIARY);
    EXPECT_EQ(recorder.of(striker_)[0].x, 42);
    EXPECT_EQ(recorder.of(striker_)[0].y, 43);
    step();  // still fully charged: the ability is not used yet
    EXPECT_EQ(atk().mineState, STRIKE_FIRED);
    objectPool[striker_].sp = 0;
    step();
    ASSERT_EQ(atk().mineState, STRIKE_RETURNING);
    EXPECT_EQ(req(atk().mineReqTr).x, 32);
    req(atk().mineReqTr).status = IAREQST_FAILED;
    const uint16_t kept = atk().mineReq;
    step();
    EXPECT_EQ(atk().mineState, STRIKE_WAIT_TARGETS);
    EXPECT_EQ(atk().mineReqTr, 0);
    EXPECT_EQ(atk().mineReq, kept);
}

TEST_F(IaStrikeTest, WithoutAMinedCellOrASafeNeighbourThereIsNoTarget) {
    setTurn(50);
    step();
    grantStrikeUnit();
    step();  // difficulty 2, nothing mined: request dropped
    EXPECT_EQ(atk().mineState, STRIKE_WAIT_TARGETS);
    EXPECT_EQ(atk().mineReq, 0);
    EXPECT_EQ(atk().mineFreeze, 950);
    // Every neighbour under fire: no target at any difficulty.
    ai().difficulty = 1;
    for (int k = 0; k < 8; ++k) sector(kAi, 5 + iasupport::kNeighbourX[k], 5 + iasupport::kNeighbourY[k]).hostileFireAir = 40;
    int32_t tx, ty, sx, sy;
    ai().curIa = kAi;
    EXPECT_EQ(ai().chooseStrikeTarget(tx, ty, sx, sy), 0);
    // Five buildings are no cluster.
    clearSectors();
    table_->state(kEnemy)->minesPerSector[5][5] = 5;
    EXPECT_EQ(ai().enemyBuildingCluster(), 0);
    EXPECT_EQ(ai().chooseStrikeTarget(tx, ty, sx, sy), 0);
}

TEST_F(IaStrikeTest, BelowDifficultyTwoTheTargetIsARandomCellOrTheKthMinedOne) {
    ai().difficulty = 1;
    ai().curIa = kAi;
    int32_t tx = 0, ty = 0, sx = 0, sy = 0;
    cRandom copy = random_;
    const int32_t rx = copy.nextInt(8), ry = copy.nextInt(8);
    RndDrawCounter draws;
    ASSERT_EQ(ai().chooseStrikeTarget(tx, ty, sx, sy), 1);
    EXPECT_EQ(draws.count(), 3);
    EXPECT_EQ(tx, 40 + rx);
    EXPECT_EQ(ty, 40 + ry);
    // Six mined cells: the k-th in the block's order (k below the building count 6).
    const std::pair<int, int> mined[] = {{40, 41}, {40, 47}, {42, 40}, {43, 45}, {46, 46}, {47, 40}};
    for (auto [x, y] : mined) mine(x, y);
    copy = random_;
    copy.nextInt(8);
    copy.nextInt(8);
    const int32_t k = copy.nextInt(6);
    ASSERT_EQ(ai().chooseStrikeTarget(tx, ty, sx, sy), 1);
    EXPECT_EQ(tx, mined[k].first);
    EXPECT_EQ(ty, mined[k].second);
}

// The strike stays in its fired state only while the area order waits or
// runs and the unit keeps its full charge, and at most the strike's own wait.
TEST_F(IaStrikeTest, AFiredStrikeWhoseOrderEndsOrThatWaitsTooLongSendsItsUnitHome) {
    for (auto [x, y] : {std::pair{42, 42}, {42, 43}, {42, 44}, {41, 43}, {43, 43}}) mine(x, y);
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "order replaced" : "the wait is over");
        atk().mineState = STRIKE_WAIT_TARGETS;
        atk().mineReq = atk().mineReqTr = 0;
        atk().mineFreeze = 0;
        setTurn(1000);
        step();
        grantStrikeUnit();
        step();
        ASSERT_EQ(atk().mineState, STRIKE_MOVING);
        req(atk().mineReqTr).status = IAREQST_GRANTED;
        step();
        ASSERT_EQ(atk().mineState, STRIKE_FIRED);
        setTurn(1500);
        step();  // the order still waits in the unit's queue
        EXPECT_EQ(atk().mineState, STRIKE_FIRED);
        recorder.clear();
        objectPool[striker_].contOrders = 0;
        objectPool[striker_].order.order = replaced ? ORDEM_GUARD : ORDEM_INCENDIARY;
        setTurn(replaced ? 1500 : 1899);
        step();
        EXPECT_EQ(atk().mineState, replaced ? STRIKE_RETURNING : STRIKE_FIRED);
        if (!replaced) {
            setTurn(1900);  // 900 ticks after the order
            step();
            EXPECT_EQ(atk().mineState, STRIKE_RETURNING);
        }
        ASSERT_NE(atk().mineReqTr, 0);
        EXPECT_EQ(req(atk().mineReqTr).x, 32);
        EXPECT_LE(atk().mineFreeze, multi_->tickObjAtual);
        // Home: the machine takes up the next strike without a pause.
        req(atk().mineReqTr).status = IAREQST_GRANTED;
        step();
        EXPECT_EQ(atk().mineState, STRIKE_WAIT_TARGETS);
    }
}

// The neighbour of the cluster must be surveyed below the side's threat limit
// (enemy fire against air for the humans, against ground for the robots),
// summed wide: a survey of 65,536 and more is no safe neighbour.
TEST_F(IaStrikeTest, TheSafeNeighbourStaysBelowTheSidesThreatLimitSummedWide) {
    struct Case {
        int32_t side;
        int32_t fire;  // in the cluster's block, so in every neighbour's survey
        int32_t want;
    };
    const Case cases[] = {{0, 99, 1}, {0, 100, 0}, {1, 299, 1}, {1, 300, 0}, {0, 65536 + 4, 0}, {1, 65536 + 4, 0}};
    ai().difficulty = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << ", fire " << c.fire);
        setSide(kAi, c.side);
        clearSectors();
        table_->state(kEnemy)->minesPerSector[5][5] = 6;
        int16_t& centre = c.side == 0 ? sector(kAi, 5, 5).hostileFireAir : sector(kAi, 5, 5).hostileFireGround;
        if (c.fire > 65535) {
            centre = int16_t(-1);  // 65,535, and 1 in each neighbour: 65,540 at most
            for (int k = 0; k < 8; ++k) {
                tReconSector& n = sector(kAi, 5 + iasupport::kNeighbourX[k], 5 + iasupport::kNeighbourY[k]);
                (c.side == 0 ? n.hostileFireAir : n.hostileFireGround) = 1;
            }
        } else {
            centre = int16_t(c.fire);
        }
        int32_t tx, ty, sx, sy;
        ai().curIa = kAi;
        EXPECT_EQ(ai().chooseStrikeTarget(tx, ty, sx, sy), c.want);
    }
}

// --- Saved block ---

TEST_F(IaAttackTest, ASavedBlockWhoseAttackCountsLeaveTheirTablesIsRefused) {
    std::vector<uint8_t> good;
    ai().save(good);
    const size_t at = cIA::kSavedTailBytes + 4 + offsetof(tDataIA, attack);
    struct tCase {
        const char* name;
        size_t field;
        uint32_t value;
        bool loads;
    };
    const tCase cases[] = {
        {"32 positions", offsetof(tIaAttackData, numPos), 32, true},
        {"33 positions", offsetof(tIaAttackData, numPos), 33, false},
        {"negative positions", offsetof(tIaAttackData, numPos), 0xFFFFFFFF, false},
        {"cursor 32", offsetof(tIaAttackData, curPos), 32, true},
        {"cursor 33", offsetof(tIaAttackData, curPos), 33, false},
        {"strategy 5", offsetof(tIaAttackData, curStrat), 5, true},
        {"strategy 6", offsetof(tIaAttackData, curStrat), 6, false},
        {"strike request 4096", offsetof(tIaAttackData, mineReq), 4096, false},
    };
    for (const tCase& c : cases) {
        std::vector<uint8_t> bytes = good;
        ByteWriter w(bytes.data(), bytes.size());
        if (c.field == offsetof(tIaAttackData, mineReq)) w.u16(at + c.field, uint16_t(c.value));
        else w.u32(at + c.field, c.value);
        ASSERT_TRUE(w.ok());
        auto loaded = std::make_unique<cIA>();
        EXPECT_EQ(loaded->load(bytes.data(), bytes.size()), c.loads ? 1 : 0) << c.name;
    }
}
