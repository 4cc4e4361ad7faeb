// The attack scores: the battle estimate bit for bit against values worked
// by hand from its rules, the unit values after research, the weights of the
// enemies, the approach blocks and their danger walk, and the basic attack's
// score with the army it plans.
#include <cmath>
#include <cstring>
#include <utility>

#include "ia_attack_world.h"

namespace {

class IaAttackScoreTest : public IaAttackWorld {
protected:
    static constexpr int32_t kEnemy = 1, kFriend = 2;

    // The enemy's forces as the reconnaissance module estimated them.
    void enemyEstimates() {
        tIaReconData& r = block().recon;
        r.hpAer[kEnemy] = 800;
        r.damAerTer[kEnemy] = 30;
        r.damAerAer[kEnemy] = 15;
        r.hpAerTer[kEnemy] = 400;
        r.hpAerAer[kEnemy] = 250;
    }
    static tIaSurveySums survey(int32_t hpGround, int32_t hpAir, int32_t fireGround, int32_t fireAir,
                                int32_t defGround, int32_t defAir, int32_t enemyBuildings, int32_t buildings) {
        tIaSurveySums s;
        s.counter[0] = hpGround;
        s.counter[1] = hpAir;
        s.counter[3] = fireGround;
        s.counter[4] = fireAir;
        s.counter[5] = defGround;
        s.counter[6] = defAir;
        s.enemyBuildings = enemyBuildings;
        s.buildings = buildings;
        s.ownersMet = 1 << kEnemy;
        return s;
    }
    // The researches that let the human side build its attack types, and
    // the two factories that make them.
    void unlockArmies() {
        useResearch({{24, 256}, {23, 256}, {22, 256}, {21, 256}, {20, 256}, {19, 256}, {18, 256}, {16, 256}, {17, 256}});
        factories();
    }
    void factories() {
        unit(13, kAi, 60, 60);
        unit(14, kAi, 60, 62);
    }
    static uint64_t bitsOf(double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
};

// Each value below was worked by hand (in double precision, in the order of
// the rules) for the fixture's types: 7 ground 200 hp range 6, 4 air 120 hp
// range 5, 2 ground 80 hp range 4, 6 ground 300 hp range 10; the enemy's
// reach 9 (type 42), the map 64 cells wide.
TEST_F(IaAttackScoreTest, TheBattleEstimateMatchesHandWorkedValuesBitForBit) {
    enemyEstimates();
    const tIaSurveySums area = survey(1500, 300, 60, 40, 20, 10, 3, 2);
    const tIaSurveySums defenceAboveFire = survey(1500, 300, 0, 40, 50, 10, 3, 2);
    const tIaSurveySums airArea = survey(1500, 600, 60, 40, 20, 10, 3, 2);
    struct Case {
        const char* name;
        int32_t t1, c1, t2, c2;
        const tIaSurveySums& s;
        int32_t staticOnly;
        double expected;
    };
    const Case cases[] = {
        {"mixed army, the enemy's mobile forces count", 7, 4, 4, 2, area, 0, 0x1.f0efae97fe570p+4},
        {"the same army against the area's defences only", 7, 4, 4, 2, area, 1, 0x1.2d09b3aca4334p+4},
        {"one type twice is one group", 7, 3, 7, 2, area, 0, 0x1.9247161af4211p+4},
        {"a group that outranges the defences", 6, 3, 2, 2, area, 0, -0x1.f7a3138090eaap+3},
        {"defences above the fire leave the group standing", 7, 4, 4, 2, defenceAboveFire, 1, 0x1.17da03075364ap+13},
        {"no air weapon against 600 air hit points", 7, 4, 2, 0, airArea, 1, -1e10},
    };
    useResearch({});
    for (const Case& c : cases) {
        const double v = ai().estimateCombat(c.t1, c.c1, c.t2, c.c2, c.s, c.staticOnly);
        EXPECT_EQ(bitsOf(v), bitsOf(c.expected)) << c.name << ": " << v;
    }
}

TEST_F(IaAttackScoreTest, AnArmyWithoutAGroundWeaponCannotTakeBuildings) {
    const tIaSurveySums buildingOnly = survey(0, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(ai().estimateCombat(4, 5, 4, 0, buildingOnly, 1), -1e10);
    // No enemy at all: a ground army faces nothing, finite and no discount for NB.
    const double empty = ai().estimateCombat(7, 2, 7, 0, survey(0, 0, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(std::isfinite(empty));
}

TEST_F(IaAttackScoreTest, WeaponValuesHitPointsAndRangesFollowResearch) {
    useResearch({{58, 512}, {45, 256}, {41, 256}, {40, 256}, {56, 512}, {63, 512}, {43, 256},
                 {115, 256}, {114, 256}, {42, 256}, {136, 256}, {60, 3}, {124, 2}});
    struct Case {
        int32_t type, ground, air;
    };
    const Case weapons[] = {
        {7, 90 * 512 / 256 + 10, 0},           // scaled by 58, plus 10 with 45
        {9, 25 * 2 + 30 + 15, 30},             // 41: 63-scaled 25 plus A; 40: +15; A = 15 scaled by 56
        {10, 32, 110},                         // 43 gives the air value its own
        {28, 0, 165},                          // 115 and 114
        {33, 0, 60},                           // without 116 no ground weapon
        {5, 35, 0},                            // without 38
        {50, 60, 60},
        {12, 0, 0},                            // a type the attack never plans
    };
    for (const Case& c : weapons) {
        int32_t g = -1, a = -1;
        ai().unitWeaponValues(c.type, g, a);
        EXPECT_EQ(g, c.ground) << "type " << c.type;
        EXPECT_EQ(a, c.air) << "type " << c.type;
    }
    types_[6].setU16At(613, 41);
    types_[8].maxHp = 201;
    types_[34].maxHp = 100;
    types_[34].abilityCost = 61;
    EXPECT_EQ(ai().unitHitValue(6), 300 + 20);
    EXPECT_EQ(ai().unitHitValue(8), 150);
    EXPECT_EQ(ai().unitHitValue(34), 130);
    EXPECT_EQ(ai().unitHitValue(7), 200);
    types_[4].range = 250;
    EXPECT_EQ(ai().unitRange(4, kAi), uint8_t(250 + 3));  // 60 only: 61 is open; a byte
    EXPECT_EQ(ai().unitRange(42, kAi), 9 + 2);
    types_[4].range = 255;
    EXPECT_EQ(ai().unitRange(4, kAi), 2);                 // taken modulo 256
}

TEST_F(IaAttackScoreTest, EnemiesWeighByResourcesAttacksHumansAndRelations) {
    // Own sites worth 60, the enemy's 45 + 90, nobody's (8) left out.
    site(0, kAi, 10, 10, 1, 60);
    site(1, kEnemy, 20, 10, 0, 30);
    site(2, kEnemy, 30, 10, 2, 40);
    site(3, 8, 40, 10, 2, 200);
    table_->state(kAi)->lastBuildingKiller = kEnemy;
    table_->info(kEnemy)->kind = PLKIND_HUMAN;
    ai().computePlayerFactors();
    // g = trunc(75 x 2 x 2000 / 195) + 1000 (attacker) + 1000 (human) + 500 x 2 (its own alliance).
    EXPECT_EQ(block().attack.plFactor[kEnemy], float(1.0 + 4538 / 12000.0));
    EXPECT_EQ(block().attack.plFactor[kFriend], 0.0f);
    EXPECT_EQ(block().attack.plFactor[kAi], 0.0f);

    table_->state(kAi)->lastBuildingKiller = kFriend;
    table_->info(kEnemy)->kind = PLKIND_COMPUTER;
    ai().computePlayerFactors();
    EXPECT_EQ(block().attack.plFactor[kEnemy], float(1.0 + 2538 / 12000.0));

    // A neutral partner and a large share of the resources reach the cap.
    stance(1, 2, STATUS_NEUTRAL);
    stance(2, 1, STATUS_NEUTRAL);
    table_->info(kEnemy)->kind = PLKIND_HUMAN;
    table_->state(kAi)->lastBuildingKiller = kEnemy;
    site(0, kEnemy, 10, 10, 1, 250);
    site(3, kFriend, 40, 10, 0, 1);
    ai().computePlayerFactors();
    EXPECT_EQ(block().attack.plFactor[kEnemy], 1.5f);
}

TEST_F(IaAttackScoreTest, ApproachBlocksAreWalkedRingByRingUpTo48) {
    tAttackPos pos = positionAt(36, 36);
    tIaEntry out[IA_MAX_ENTRIES];
    ASSERT_EQ(ai().findEntryBlocks(pos, out), 48);
    const int expected[][2] = {{4, 4}, {3, 3}, {4, 3}, {5, 3}, {5, 4}, {5, 5}, {4, 5}, {3, 5}, {3, 4}, {2, 2}, {3, 2}};
    for (int i = 0; i < 11; ++i) EXPECT_EQ((std::pair<int, int>(out[i].bx, out[i].by)), (std::pair<int, int>(expected[i][0], expected[i][1]))) << i;
    // Ring 3 ends at (1, 3): its last block (1, 2) does not fit in 48.
    EXPECT_EQ(out[47].bx, 1);
    EXPECT_EQ(out[47].by, 3);
    EXPECT_EQ(pos.numEntryAer, 48);
    EXPECT_EQ(out[0].air, 2);
    EXPECT_EQ(out[0].ground, 2);
}

TEST_F(IaAttackScoreTest, ApproachClassesFollowTheKnownFire) {
    known(5, 4).hostileFireAir = 10;      // air-unsafe: not listed, its neighbours class 1
    known(3, 4).hostileFireGround = 5;    // ground-unsafe: ground class 0 there
    known(2, 2).lastSurvey = 0;           // never surveyed: not listed
    tAttackPos pos = positionAt(36, 36);
    tIaEntry out[IA_MAX_ENTRIES];
    const int32_t n = ai().findEntryBlocks(pos, out);
    const auto find = [&](int bx, int by) -> const tIaEntry* {
        for (int i = 0; i < n; ++i)
            if (out[i].bx == bx && out[i].by == by) return &out[i];
        return nullptr;
    };
    EXPECT_EQ(find(5, 4), nullptr);
    EXPECT_EQ(find(2, 2), nullptr);
    ASSERT_NE(find(4, 4), nullptr);
    EXPECT_EQ(find(4, 4)->air, 1);
    EXPECT_EQ(find(4, 4)->ground, 1);
    ASSERT_NE(find(3, 4), nullptr);
    EXPECT_EQ(find(3, 4)->ground, 0);
    EXPECT_EQ(find(3, 4)->air, 2);
    EXPECT_EQ(find(1, 4)->air, 2);  // (2,2) unsurveyed is not in its 3x3
    EXPECT_EQ(find(1, 3)->air, 1);  // (2,2) is
    int32_t withGround = 0;
    for (int i = 0; i < n; ++i) withGround += out[i].ground != 0;
    EXPECT_EQ(pos.numEntryAer, n);
    EXPECT_EQ(pos.numEntryTer, withGround);
    EXPECT_LT(withGround, n);
}

TEST_F(IaAttackScoreTest, DangerWeighsTheFiveByFiveBlocksAroundABlock) {
    known(4, 4).hostileFireGround = 30;
    known(4, 4).hostileFireAir = 20;
    EXPECT_EQ(ai().entryDanger(4, 4), 50 * 3 / 25);
    EXPECT_EQ(ai().entryDanger(5, 4), 50 * 2 / 25);
    EXPECT_EQ(ai().entryDanger(2, 2), 50 * 1 / 25);
    EXPECT_EQ(ai().entryDanger(1, 1), 0);
    known(4, 4) = tReconSector{};
    known(1, 1).hostileFireGround = 50;
    EXPECT_EQ(ai().entryDanger(0, 0), 50 * 2 / 9);  // only the 9 blocks on the map count
}

TEST_F(IaAttackScoreTest, EntriesFartherThanTheLimitFromTheBaseLoseTheirClasses) {
    tIaEntry list[] = {{2, 2, 2, 1}, {3, 0, 1, 1}, {2, 0, 2, 2}, {0, 3, 1, 0}};
    ai().dropDistantEntries(4, 4, list, 4, 2);  // no danger: a block costs its step count
    EXPECT_EQ(list[0].air + list[0].ground, 3);
    EXPECT_EQ(list[1].air + list[1].ground, 0);
    EXPECT_EQ(list[2].air + list[2].ground, 4);
    EXPECT_EQ(list[3].air + list[3].ground, 0);
    // Fire along column 4 makes the blocks within two of it dear: a near
    // block there is dropped while a farther one away from it is kept.
    for (int b = 0; b < 8; ++b) known(4, b).hostileFireGround = 400;
    tIaEntry far[] = {{2, 0, 1, 1}, {0, 7, 1, 1}, {1, 0, 1, 1}};
    ai().dropDistantEntries(4, 4, far, 3, 20);
    EXPECT_EQ(far[0].air, 0);
    EXPECT_EQ(far[1].air, 1);
    EXPECT_EQ(far[2].air, 1);
}

TEST_F(IaAttackScoreTest, NineBlockSurveySumsDoNotWrap) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            known(4 + dx, 4 + dy).hostileGround = int16_t(0xF000);
            known(4 + dx, 4 + dy).hostileUnits = 200;
        }
    tIaSurveySums s;
    ai().surveySums(4, 4, s, false);
    EXPECT_EQ(s.hpGround(), 9 * 0xF000);
    EXPECT_EQ(s.units, 9 * 200);
    tBlockSurvey narrow;
    ai().surveyBlocks(4, 4, narrow, false);
    EXPECT_EQ(uint16_t(narrow.hostileGround), uint16_t(9 * 0xF000));
}

TEST_F(IaAttackScoreTest, APlanPicksTheBestArmyAndFillsTheRecordOnlyWhenBetter) {
    unlockArmies();
    tAttackPos pos = positionAt(36, 36, 4, 0);  // ground approaches only
    known(4, 4).hostileGround = 400;
    known(4, 4).hostileDefences = 2;
    known(4, 4).hostileUnits = 3;
    tTacticBasic t;
    std::memset(&t, 0xAB, sizeof t);
    int32_t best = 0;
    const int32_t score = ai().scoreBasicAttack(pos, t, &best, 1);
    EXPECT_GT(score, 0);
    EXPECT_EQ(best, score);
    EXPECT_TRUE(typeInfoOrEmpty(t.tipo1).ground && typeInfoOrEmpty(t.tipo2).ground) << t.tipo1 << " " << t.tipo2;
    EXPECT_GE(t.ratio, 1);
    EXPECT_LE(t.ratio, 3);
    EXPECT_EQ(t.num1, 0);
    EXPECT_EQ(t.numEnemy, 5);
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.veicReq[0], 0);
    EXPECT_EQ(std::memcmp(&t.position, &pos, sizeof pos), 0);
    // The same score again does not replace the record.
    tTacticBasic kept = t;
    kept.tipo1 = 99;
    EXPECT_EQ(ai().scoreBasicAttack(pos, kept, &best, 1), score);
    EXPECT_EQ(kept.tipo1, 99);
    // Neither kind of approach: nothing fits, every score is 0.
    tAttackPos closed = positionAt(36, 36, 0, 0);
    EXPECT_EQ(ai().scoreBasicAttack(closed, t, nullptr, 1), 0);
}

TEST_F(IaAttackScoreTest, FreeTypesArePlannedWithoutDividingByZero) {
    for (int type : {7, 10, 6, 9, 4, 5, 3, 2, 8}) types_[type].price = 0;
    setCredits(0);
    unlockArmies();
    tTacticBasic t{};
    const int32_t score = ai().scoreBasicAttack(positionAt(36, 36), t, nullptr, 1);
    EXPECT_GT(score, 0);
    EXPECT_NE(t.tipo1, 0);
}

// A player whose credits and balance buy nothing (upkeep eats the whole
// income) plans its army from the armed units it holds, researched or not;
// with money to spend, or with no unit of the list at home, the plan keeps to
// the researched types. Planned from the researched types alone, the broke
// player asked for units it could never pay and waited for them for good
// while the battle tank the map gave it stood at home.
TEST_F(IaAttackScoreTest, ABrokePlayerPlansItsArmyFromTheUnitsItHolds) {
    useResearch({{16, 256}});  // the trooper (2) only
    known(4, 4).hostileGround = 400;
    known(4, 4).hostileUnits = 3;
    const auto plan = [&] {
        tTacticBasic t{};
        ai().scoreBasicAttack(positionAt(36, 36, 4, 0), t, nullptr, 1);
        return std::make_pair(int32_t(t.tipo1), int32_t(t.tipo2));
    };
    factories();
    setWindows(100, 300);
    setCredits(0);
    EXPECT_EQ(plan(), std::make_pair(2, 2)) << "nothing held: the researched type, as ever";
    for (int i = 0; i < 3; ++i) unit(6, kAi, 20 + 2 * i, 20);
    EXPECT_EQ(plan(), std::make_pair(6, 6)) << "broke: the tanks it holds";
    setCredits(2000);  // 2,000 + 10 x (-200) buys nothing either
    EXPECT_EQ(plan(), std::make_pair(6, 6));
    setCredits(2001);
    const auto paid = plan();
    EXPECT_TRUE(paid.first != 6 && paid.second != 6) << "money: no unresearched type " << paid.first << "/" << paid.second;
}

// The army is planned from the researched types the player can have: more of
// a type only where a building makes it, or where the money for one is there
// (the factory costs 1,200 here), and the units of it the player holds. With
// none of them, from the types whose factory the player may build (its
// requests plan the factory); with none of those either there is no army to
// plan: the score is 0. Planned from the research alone, the army asked for units that
// nothing made and waited for them for the rest of the battle.
TEST_F(IaAttackScoreTest, AnArmyIsPlannedOnlyFromTypesABuildingMakesOrThePlayerHolds) {
    types_[13].price = 1200;
    known(4, 4).hostileGround = 400;
    known(4, 4).hostileUnits = 3;
    struct Case {
        const char* name;
        bool factoryResearched, factoryStands;
        int32_t credits, held;
        int32_t tipo;  // 0: nothing planned (a score of 0 never starts an attack)
    };
    const Case cases[] = {
        {"researched only", false, false, 5000, 0, 0},
        {"its factory stands", false, true, 0, 0, 2},
        {"money for its factory", true, false, 1200, 0, 2},
        {"too little money for its factory, nothing else", true, false, 1199, 0, 2},
        {"two troopers held", false, false, 5000, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.factoryResearched) useResearch({{16, 256}, {5, 256}});  // the trooper (2) and its factory
        else useResearch({{16, 256}});
        if (c.factoryStands) unit(13, kAi, 60, 60);
        for (int i = 0; i < c.held; ++i) unit(2, kAi, 20 + 2 * i, 20);
        setCredits(c.credits);
        tTacticBasic t{};
        const int32_t score = ai().scoreBasicAttack(positionAt(36, 36, 4, 0), t, nullptr, 1);
        if (c.tipo == 0) {
            EXPECT_EQ(score, 0);
        } else {
            EXPECT_GT(score, 0);
            EXPECT_EQ(t.tipo1, c.tipo);
            EXPECT_EQ(t.tipo2, c.tipo);
        }
        TearDown();
        SetUp();
        types_[13].price = 1200;
        known(4, 4).hostileGround = 400;
        known(4, 4).hostileUnits = 3;
    }
}

TEST_F(IaAttackScoreTest, AReScoreWeighsTheArmyAgainstTheTargetsValue) {
    // Two sites within 12 cells (one a recorded type 17), one beyond.
    site(0, kEnemy, 40, 36, 1, 90, 17);
    site(1, kEnemy, 36, 44, 0, 30);
    site(2, kEnemy, 36, 60, 0, 200);
    block().mainX = 10;
    block().mainY = 20;
    known(4, 4).hostileBuildings = 7;
    known(4, 5).hostileDefences = 4;
    known(3, 4).hostileUnits = 9;
    known(4, 4).ownersMet = 1 << kEnemy;
    block().attack.plFactor[kEnemy] = 1.25f;
    const tAttackPos pos = positionAt(36, 36);
    tTacticBasic t{};
    t.tipo1 = 7;
    t.tipo2 = 4;
    t.num1 = 6;
    t.num2 = 2;
    t.ratio = 3;
    tIaSurveySums s;
    ai().surveySums(4, 4, s, false);
    const double v = ai().estimateCombat(7, 6, 4, 2, s, 0);
    // q = trunc(90 x 60 / 90 x 0.75 + 30 x 60 / 60) = 75; dist = 26 + 16.
    const int32_t need = 30 * 75 + 6 * (250 - 42) + 500 + 50 * 7 + 200 * (20 - 13);
    const double f = std::min(std::max(v + 75, 30.0), 150.0);
    EXPECT_EQ(ai().scoreBasicAttack(pos, t, nullptr, 0), int32_t(f * 0.006666666666666667 * need * 1.25));
    EXPECT_EQ(t.tipo1, 7);  // a re-score keeps the army
    EXPECT_EQ(t.num1, 6);
    // A listed type that no longer fits the approaches scores 0.
    EXPECT_EQ(ai().scoreBasicAttack(positionAt(36, 36, 5, 0), t, nullptr, 0), 0);
}

}  // namespace
