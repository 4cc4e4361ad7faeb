#include "world/sight/targeting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/memory_heap.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "test_support.h"
#include "world/player_table.h"
#include "world/sight/target_rules.h"
#include "world/rules/trigger_data.h"

#include "global_heap.h"

namespace {

// Objects of the fixture, one per kind of target class.
enum : uint16_t {
    UNIT_P0 = 1,        // player 0 unit (class 5)
    UNIT_P0_B = 2,      // another player 0 unit
    UNIT_P1 = 3,        // player 1 unit (class 5)
    TREE = 4,           // neutral scenery (class 4)
    WILD_HOSTILE = 5,   // type 50 of the neutral owner, provoked (class 0)
    WILD_CALM = 6,      // type 50 of the neutral owner, calm (class 4)
    OWNED_HOSTILE = 7,  // type 50 of player 1, provoked (class 3)
    OWNED_CALM = 8,     // type 50 of player 1, calm (class 2)
    DISGUISED_P1 = 9,   // type 51 of player 1 (class 2)
    DISGUISED_N = 10,   // type 51 of the neutral owner, marked (still class 2)
    FLAG_P0 = 11,       // type 62 of player 0 (class 4)
    OWNED_HOSTILE_P0 = 12,  // type 50 of player 0, provoked (class 3)
    STRAY_OWNER = 13,   // a unit whose owner byte (9) names no player: neutral (class 4)
    OUT_OF_POOL = 4096,
};

class TargetingTest : public testing::Test {
protected:
    void SetUp() override {
        ensureHeap();
        table_ = std::make_unique<cPlayerTable>();
        ASSERT_EQ(table_->allocate(2), 1);
        savedPlayers_ = players;
        players = table_.get();
        place(UNIT_P0, 0, 0, 0);
        place(UNIT_P0_B, 14, 0, 0);
        place(UNIT_P1, 25, 1, 0);
        place(TREE, 224, PLAYER_NEUTRAL, 0);
        place(WILD_HOSTILE, 50, PLAYER_NEUTRAL, 1);
        place(WILD_CALM, 50, PLAYER_NEUTRAL, 0);
        place(OWNED_HOSTILE, 50, 1, 1);
        place(OWNED_CALM, 50, 1, 0);
        place(DISGUISED_P1, 51, 1, 0);
        place(DISGUISED_N, 51, PLAYER_NEUTRAL, 8);
        place(FLAG_P0, 62, 0, 0);
        place(OWNED_HOSTILE_P0, 50, 0, 1);
        place(STRAY_OWNER, 0, 9, 0);
        stances(STATUS_ENEMY, STATUS_ENEMY);
    }
    void TearDown() override {
        players = savedPlayers_;
        for (uint16_t id = 1; id <= STRAY_OWNER; ++id) resetObjectRecord(objectPool[id]);
    }
    static void place(uint16_t id, uint16_t type, uint8_t owner, uint8_t critterMark) {
        tObject& o = objectPool[id];
        resetObjectRecord(o);
        o.setType(type);
        o.player = owner;
        o.variant = kNoHero;
        o.set<uint8_t>(OFS_CRITTER_MARK, critterMark);
    }
    // Stance of 0 toward 1 and of 1 toward 0; each player allied with itself.
    void stances(uint8_t zeroToOne, uint8_t oneToZero) {
        table_->setStance(zeroToOne, 1, 0);
        table_->setStance(oneToZero, 0, 1);
        table_->setStance(STATUS_ALLY, 0, 0);
        table_->setStance(STATUS_ALLY, 1, 1);
    }

    std::unique_ptr<cPlayerTable> table_;
    cPlayerTable* savedPlayers_ = nullptr;
};

TEST_F(TargetingTest, TargetClasses) {
    const struct {
        uint16_t id;
        int cls;
    } cases[] = {
        {UNIT_P0, TCLASS_PLAYER},       {UNIT_P1, TCLASS_PLAYER},      {TREE, TCLASS_NEUTRAL},
        {WILD_HOSTILE, TCLASS_HOSTILE_WILD}, {WILD_CALM, TCLASS_NEUTRAL}, {OWNED_HOSTILE, TCLASS_HOSTILE_OWNED},
        {OWNED_CALM, TCLASS_TAME},      {DISGUISED_P1, TCLASS_TAME},   {DISGUISED_N, TCLASS_TAME},
        {FLAG_P0, TCLASS_NEUTRAL},      {OUT_OF_POOL, TCLASS_NEUTRAL}, {STRAY_OWNER, TCLASS_NEUTRAL},
    };
    for (const auto& c : cases) EXPECT_EQ(targetClass(c.id), c.cls) << "object " << c.id;
}

TEST_F(TargetingTest, AttackAndFriendshipBetweenObjects) {
    constexpr uint8_t E = STATUS_ENEMY, N = STATUS_NEUTRAL, A = STATUS_ALLY;
    const struct Case {
        uint16_t a, b;
        uint8_t zeroToOne, oneToZero;
        int attack, allied;
    } cases[] = {
        // Players fight only at war; a neutral stance on either side is peace.
        {UNIT_P0, UNIT_P1, E, N, 1, 0},
        {UNIT_P1, UNIT_P0, E, N, 1, 0},
        {UNIT_P0, UNIT_P1, N, N, 0, 0},
        {UNIT_P0, UNIT_P1, A, N, 0, 0},
        {UNIT_P0, UNIT_P1, A, A, 0, 1},
        {UNIT_P0, UNIT_P0_B, E, E, 0, 1},  // own objects, own stance ally
        // Provoked wild critters and players attack each other whatever the stances.
        {UNIT_P0, WILD_HOSTILE, A, A, 1, 0},
        {WILD_HOSTILE, UNIT_P1, A, A, 1, 0},
        {WILD_HOSTILE, WILD_HOSTILE, E, E, 0, 0},
        {WILD_HOSTILE, TREE, E, E, 0, 0},
        // Calm wild critters, scenery and the flag are nobody's target and attack nothing.
        {UNIT_P0, WILD_CALM, E, E, 0, 0},
        {UNIT_P0, TREE, E, E, 0, 0},
        {UNIT_P1, FLAG_P0, E, E, 0, 0},
        {TREE, UNIT_P0, E, E, 0, 0},
        {FLAG_P0, UNIT_P1, E, E, 0, 0},
        // Tame critters and type 51 are never attacked and attack nothing.
        {UNIT_P0, OWNED_CALM, E, E, 0, 0},
        {UNIT_P0, DISGUISED_P1, E, E, 0, 0},
        {UNIT_P0, DISGUISED_N, E, E, 0, 0},
        {UNIT_P0, DISGUISED_P1, A, A, 0, 1},
        {OWNED_CALM, UNIT_P0, E, E, 0, 0},
        {DISGUISED_P1, UNIT_P0, E, E, 0, 0},
        // A provoked owned critter fights everyone who is not an ally.
        {UNIT_P0, OWNED_HOSTILE, N, N, 1, 0},
        {UNIT_P0, OWNED_HOSTILE, A, A, 0, 1},
        {OWNED_HOSTILE, UNIT_P0, N, E, 1, 0},
        {OWNED_HOSTILE, UNIT_P0, A, A, 0, 1},
        {OWNED_HOSTILE, WILD_HOSTILE, A, A, 0, 0},  // owned critters leave wild ones alone
        // Between critters: provoked ones of non-allies fight, tame ones are only friends.
        {OWNED_HOSTILE, OWNED_HOSTILE_P0, N, N, 1, 0},
        {OWNED_HOSTILE, OWNED_HOSTILE_P0, A, A, 0, 1},
        {OWNED_HOSTILE, OWNED_CALM, E, E, 0, 1},     // same owner: its own stance is ally
        {OWNED_CALM, OWNED_HOSTILE_P0, E, E, 0, 0},
        {OWNED_CALM, OWNED_HOSTILE_P0, A, A, 0, 1},
        // Ids outside the pool take part in nothing.
        {UNIT_P0, OUT_OF_POOL, E, E, 0, 0},
        {OUT_OF_POOL, UNIT_P0, E, E, 0, 0},
        {UNIT_P0, 65535, A, A, 0, 0},
    };
    for (const Case& c : cases) {
        stances(c.zeroToOne, c.oneToZero);
        SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b << " stances " << int(c.zeroToOne)
                                        << "/" << int(c.oneToZero));
        EXPECT_EQ(canAttack(c.a, c.b), c.attack);
        EXPECT_EQ(isAllied(c.a, c.b), c.allied);
    }
}

TEST_F(TargetingTest, PlayerRules) {
    ASSERT_EQ(table_->setLocal(0, 0), 1);
    stances(STATUS_ENEMY, STATUS_NEUTRAL);
    for (int32_t p : {0, -1}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(canPlayerAttack(p, UNIT_P1), 1);
        EXPECT_EQ(canPlayerAttack(p, WILD_HOSTILE), 1);
        EXPECT_EQ(canPlayerAttack(p, OWNED_HOSTILE), 1);
        EXPECT_EQ(canPlayerAttack(p, WILD_CALM), 0);
        EXPECT_EQ(canPlayerAttack(p, DISGUISED_P1), 0);
        EXPECT_EQ(isAlliedToPlayer(p, UNIT_P0), 1);
        EXPECT_EQ(isAlliedToPlayer(p, UNIT_P1), 0);
    }
    stances(STATUS_ALLY, STATUS_ALLY);
    EXPECT_EQ(canPlayerAttack(1, UNIT_P0), 0);
    EXPECT_EQ(isAlliedToPlayer(1, UNIT_P0), 1);
    EXPECT_EQ(isAlliedToPlayer(1, OWNED_CALM), 1);
    // The neutral owner, or a player without a row, is at peace with everyone.
    for (int32_t p : {PLAYER_NEUTRAL, 5, 200}) {
        EXPECT_EQ(canPlayerAttack(p, UNIT_P0), 0) << p;
        EXPECT_EQ(isAlliedToPlayer(p, UNIT_P0), 0) << p;
        EXPECT_EQ(canPlayerAttack(p, WILD_HOSTILE), 1) << p;
    }
    EXPECT_EQ(canPlayerAttack(0, OUT_OF_POOL), 0);
}

TEST_F(TargetingTest, AnActorThatKeepsItsRelationsAnswersAsTheRulesDo) {
    constexpr uint8_t kStances[] = {STATUS_ENEMY, STATUS_NEUTRAL, STATUS_ALLY};
    for (uint8_t zeroToOne : kStances)
        for (uint8_t oneToZero : kStances) {
            stances(zeroToOne, oneToZero);
            for (uint16_t a = UNIT_P0; a <= STRAY_OWNER; ++a) {
                targetrules::cActorRules kept(objectPool[a]);
                kept.keepRelations();
                for (uint16_t b = UNIT_P0; b <= STRAY_OWNER; ++b) {
                    SCOPED_TRACE(testing::Message() << "a " << a << " b " << b << " stances " << int(zeroToOne)
                                                    << "/" << int(oneToZero));
                    EXPECT_EQ(kept.mayAttack(objectPool[b]), canAttack(a, b) != 0);
                    EXPECT_EQ(kept.allied(objectPool[b]), isAllied(a, b) != 0);
                }
            }
        }
}

// --- damage levels ---

class DamageTest : public testing::Test {
protected:
    static constexpr uint16_t kId = 20;
    static constexpr uint16_t kType = 3;

    void SetUp() override {
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        types_[kType].maxHp = 12;
        savedTypes_ = typeInfoTable;
        typeInfoTable = types_.get();
        resetObjectRecord(objectPool[kId]);
        objectPool[kId].setType(kType);
        objectPool[kId].variant = kNoHero;
    }
    void TearDown() override {
        typeInfoTable = savedTypes_;
        resetObjectRecord(objectPool[kId]);
    }
    static void hp(uint16_t value) { objectPool[kId].hp = value; }

    std::unique_ptr<tTypeInfo[]> types_;
    tTypeInfo* savedTypes_ = nullptr;
};

TEST_F(DamageTest, LevelsScaleAndLimit) {
    const struct Case {
        uint16_t hp;
        int level;
        uint16_t scaled100;   // scaleByDamage of 100
        int32_t rate256;      // clampRateByDamage of 256
        int32_t percent100;   // clampPercentByDamage of 100
    } cases[] = {
        {12, 4, 100, 256, 100}, {9, 3, 100, 256, 100}, {8, 2, 75, 192, 75}, {6, 2, 75, 192, 75},
        {3, 1, 75, 192, 75},    {2, 0, 25, 64, 25},    {0, 0, 25, 64, 25},
        {40, 4, 100, 256, 100},  // above the maximum: treated as full health
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        hp(c.hp);
        EXPECT_EQ(damageLevel(kId), c.level);
        EXPECT_EQ(scaleByDamage(kId, 100), c.scaled100);
        int32_t rate = 256;
        clampRateByDamage(kId, rate);
        EXPECT_EQ(rate, c.rate256);
        int32_t percent = 100;
        clampPercentByDamage(kId, percent);
        EXPECT_EQ(percent, c.percent100);
    }
}

TEST_F(DamageTest, SmallValuesAreRaisedAtAnyLevel) {
    for (uint16_t h : {12, 3, 0}) {
        hp(h);
        int32_t rate = 40;
        clampRateByDamage(kId, rate);
        EXPECT_EQ(rate, 64) << h;
        int32_t mid = 100;
        clampRateByDamage(kId, mid);
        EXPECT_EQ(mid, h == 0 ? 64 : 100) << h;
        for (int32_t low : {20, 24}) {
            int32_t percent = low;
            clampPercentByDamage(kId, percent);
            EXPECT_EQ(percent, 25) << h;
        }
    }
}

TEST_F(DamageTest, HeroMaximumAndMissingMaximum) {
    hp(12);
    objectPool[kId].variant = 2;
    cTriggers heroes;
    heroes.heroes[2].maxHp = 40;
    cTriggers* const savedTriggers = triggers;
    triggers = &heroes;
    EXPECT_EQ(damageLevel(kId), 1) << "12 of the hero's 40";
    objectPool[kId].variant = 3;  // a record without a maximum: the type's maximum
    EXPECT_EQ(damageLevel(kId), 4);

    // Without the hero records the type's maximum stands in.
    triggers = nullptr;
    objectPool[kId].variant = 2;
    EXPECT_EQ(damageLevel(kId), 4);
    triggers = savedTriggers;
    objectPool[kId].variant = kNoHero;
    EXPECT_TRUE(testsupport::emptyHooksReachedBy([] { damageLevel(kId); }).empty()) << "no hero, no question";

    // A type without hit points, or an id outside the pool, is never weakened.
    types_[kType].maxHp = 0;
    EXPECT_EQ(damageLevel(kId), 4);
    EXPECT_EQ(scaleByDamage(kId, 100), 100);
    EXPECT_EQ(damageLevel(OUT_OF_POOL), 4);
}

}  // namespace
