// Unit upkeep: charges, half payment, exemptions, the surcharge, the drift
// of each unit's maintenance state, and zero divisors from the constants.
#include "world/economy/maintenance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "battle_players_fixture.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/economy/economy.h"

namespace {

// Runs cMaintenance against a type table, an economy and a set of players of its own.
// typeInfoTable and economy are globals, so SetUp swaps in the test's own and TearDown puts the
// saved pointers back.
class MaintenanceTest : public testing::Test {
protected:
    void SetUp() override {
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        savedTypes_ = typeInfoTable;
        typeInfoTable = types_.get();
        savedEconomy_ = economy;
        economy = &eco_;
        tMaintenanceTuning tuning;
        // With this divisor a unit of price 500 at level 100 is charged (500 << 16) / 1000 =
        // 32768, half a credit in 16.16 fixed point, so two units or two turns make a whole one.
        tuning.divisor = 1000;
        maint_.setTuning(tuning);
        players->state(0)->maint = 100;
        players->state(1)->maint = 100;
        type(2, 500);
    }
    void TearDown() override {
        // objectPool outlives the test, so each record that unit() filled is reset here.
        for (uint16_t id : ids_) resetObjectRecord(objectPool[id]);
        typeInfoTable = savedTypes_;
        economy = savedEconomy_;
    }
    void type(uint16_t id, uint16_t price, uint8_t side = 0, uint8_t kind = TYPEKIND_UNIT) {
        types_[id].price = price;
        types_[id].side = side;
        types_[id].kind = kind;
    }
    uint16_t unit(uint16_t tipo, uint8_t player = 0, uint8_t level = 100) {
        // Ids run from 1 without gaps, and clearing ids_ starts them at 1 again; slot 0 of the
        // pool is left alone.
        const uint16_t id = uint16_t(ids_.size() + 1);
        ids_.push_back(id);
        tObject& o = objectPool[id];
        resetObjectRecord(o);
        o.setType(tipo);
        o.player = player;
        o.state = ST_GUARD;
        o.set<uint8_t>(OFS_MAINT, level);
        return id;
    }
    uint8_t level(uint16_t id) const { return objectPool[id].get<uint8_t>(OFS_MAINT); }
    // One turn of the per-turn update.
    void turn() {
        // The order matters: tick opens the turn, each chargeUnit adds to the player's fraction,
        // and collect then takes the whole credits and fixes the paid level the units drift
        // towards.
        maint_.tick();
        for (uint16_t id : ids_) maint_.chargeUnit(id);
        maint_.collect();
    }
    void giveCredits(int32_t p, int32_t credits) { players->info(p)->credits = credits; }

    BattlePlayers players_{2};
    std::unique_ptr<tTypeInfo[]> types_;
    tTypeInfo* savedTypes_ = nullptr;
    cEconomy eco_;
    cEconomy* savedEconomy_ = nullptr;
    cMaintenance maint_;
    std::vector<uint16_t> ids_;
};

TEST_F(MaintenanceTest, CollectionFollowsTheTableOfPaymentCases) {
    struct Case {
        const char* what;
        int32_t level;       // the player's maint
        int32_t units;       // units of price `price`
        uint16_t price;
        int32_t credits;     // available before the turn
        bool finished;
        int32_t debited;     // credits taken
        int32_t shortfall;   // booked in the cost window beyond what was paid
        int32_t paidLevel;
        int32_t fraction;    // accManutencao left
    };
    // Half payment: 4 units of price 1000 owe 4 credits with 2 at hand, so 2 are taken, 2 are
    // booked short and the level drops from 100 to 50. In the 64-bit row, 40000 << 16 is
    // 2,621,440,000, above INT32_MAX, and over 1000 it gives exactly 40 credits. At half the level
    // each unit of price 500 adds 16384, so four make one credit.
    const Case cases[] = {
        {"two half-credit units pay one credit", 100, 2, 500, 100, false, 1, 0, 100, 0},
        {"one unit leaves half a credit", 100, 1, 500, 100, false, 0, 0, 100, 32768},
        {"half the level, half the upkeep", 50, 4, 500, 100, false, 1, 0, 50, 0},
        {"level 0 pays nothing", 0, 4, 500, 100, false, 0, 0, 0, 0},
        {"half payment halves the level", 100, 4, 1000, 2, false, 2, 2, 50, 0},
        {"no credits pays nothing, level 0", 100, 1, 500, 0, false, 0, 0, 0, 32768},
        {"a debt pays nothing and gains nothing", 100, 4, 1000, -10, false, 0, 4, 0, 0},
        {"prices whose << 16 needs 64 bits", 100, 1, 40000, 1000, false, 40, 0, 100, 0},
        {"a finished player pays nothing", 100, 4, 1000, 100, true, 0, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Players, economy and maintenance are new for each case, because the expected totals and
        // the leftover fraction are those of a single turn.
        BattlePlayers fresh{2};
        cEconomy eco;
        economy = &eco;
        cMaintenance m;
        m.setTuning(maint_.tuning());
        players->state(0)->maint = c.level;
        players->state(0)->finished = c.finished ? 1 : 0;
        giveCredits(0, c.credits);
        type(3, c.price);
        for (int32_t i = 0; i < c.units; ++i) unit(3);
        m.tick();
        for (uint16_t id : ids_) m.chargeUnit(id);
        m.collect();
        EXPECT_EQ(eco.pendingCredits(0), -c.debited);
        // The cost window holds what was due in whole credits, paid or not: 2 + 2 = 4 in the
        // half-payment row, while pendingCredits moves by the 2 paid.
        EXPECT_EQ(eco.costWindow(0, kCurrentWindow), c.debited + c.shortfall);
        EXPECT_EQ(int32_t(players->state(0)->creditStats[CRED_MAINT]), c.debited);
        EXPECT_EQ(m.paidLevel(0), c.paidLevel);
        EXPECT_EQ(m.accumulated(0), c.fraction);
        // Without emptying the list, the next case would charge this case's units as well.
        for (uint16_t id : ids_) resetObjectRecord(objectPool[id]);
        ids_.clear();
    }
}

TEST_F(MaintenanceTest, EachChargeFollowsTheLevelPriceAndDivisorOfItsTurn) {
    struct Step {
        int32_t level;
        uint16_t price;
        int32_t divisor;
        int32_t perUnit;  // price << 16 / (divisor x 100 / level)
    };
    // One of the three changes at each turn; the last turn comes back to the first.
    const Step steps[] = {
        {100, 500, 1000, 32768}, {50, 500, 1000, 16384}, {50, 1000, 1000, 32768},
        {50, 1000, 250, 131072}, {100, 500, 1000, 32768},
    };
    // Enough credits that each turn is paid in full, so only the level, price and divisor of the
    // step can change the charge.
    giveCredits(0, 1000000);
    const uint16_t id = unit(2);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.perUnit);
        players->state(0)->maint = s.level;
        type(2, s.price);
        tMaintenanceTuning tuning = maint_.tuning();
        tuning.divisor = s.divisor;
        maint_.setTuning(tuning);
        maint_.tick();
        // The fraction left by the turn before is still there: the first turn leaves 32768 and the
        // second adds 16384, which makes 49152. Measuring the difference isolates this turn's
        // charge.
        const int32_t before = maint_.accumulated(0);
        maint_.chargeUnit(id);
        EXPECT_EQ(maint_.accumulated(0) - before, s.perUnit);
        maint_.collect();
    }
}

TEST_F(MaintenanceTest, ExemptObjectsNeitherPayNorDrift) {
    giveCredits(0, 1000);
    type(0, 500);
    type(25, 500);
    type(11, 500);
    type(49, 500);
    type(50, 500);
    type(30, 500, 0, TYPEKIND_BUILDING);
    // These two types pay their price but are not counted for the surcharge, hence counted(0, 0)
    // is 0 while sumPrices is 500 + 500.
    const uint16_t freeOfSurcharge[] = {unit(0), unit(25)};
    // The rest start at 50, away from both ends of the range, so that a step in either direction
    // would show.
    const uint16_t exempt[] = {unit(11, 0, 50), unit(49, 0, 50), unit(50, 0, 50), unit(30, 0, 50)};
    const uint16_t hologram = unit(2, 0, 50);
    objectPool[hologram].flags |= OBJF_HOLOGRAM;
    const uint16_t dying = unit(2, 0, 50);
    objectPool[dying].state = ST_DYING;
    const uint16_t neutral = unit(2, PLAYER_NEUTRAL, 50);
    turn();
    EXPECT_EQ(maint_.sumPrices(0), 1000) << "only the two surcharge-free units paid";
    EXPECT_EQ(maint_.counted(0, 0), 0);
    EXPECT_EQ(maint_.accumulated(0), 0) << "two half credits were collected";
    EXPECT_EQ(eco_.pendingCredits(0), -1);
    for (uint16_t id : exempt) EXPECT_EQ(level(id), 50);
    EXPECT_EQ(level(hologram), 50);
    EXPECT_EQ(level(dying), 50);
    EXPECT_EQ(level(neutral), 50);
    (void)freeOfSurcharge;
}

TEST_F(MaintenanceTest, SurchargeGrowsWithTheSquareOfEachClass) {
    tMaintenanceTuning tuning = maint_.tuning();
    tuning.surchargeClass0 = 256;
    tuning.surchargeClass1 = 64;
    maint_.setTuning(tuning);
    giveCredits(0, 100000);
    // Price 0 leaves the surcharge as the only source of cost; the third argument, the side, picks
    // the class the units count in.
    type(5, 0, 0);
    type(6, 0, 1);
    for (int i = 0; i < 4; ++i) unit(5);
    for (int i = 0; i < 3; ++i) unit(6);
    maint_.tick();
    for (uint16_t id : ids_) maint_.chargeUnit(id);
    EXPECT_EQ(maint_.counted(0, 0), 4);
    EXPECT_EQ(maint_.counted(0, 1), 3);
    maint_.collect();
    // Class 0: h = 16 x 256 x 256 = 1,048,576 -> 16 price, 1048 accumulated
    // over base 1000; class 1: h = 9 x 64 x 256 = 147,456 -> 2 price, 147.
    EXPECT_EQ(maint_.sumPrices(0), 18);
    EXPECT_EQ(eco_.pendingCredits(0), 0) << "1195 / 65536 is no whole credit yet";
    EXPECT_EQ(maint_.accumulated(0), 1195);
    // The divisor of the rate is worked out in integers: 1000 / (3 x 100) is 3, and 18 / 3 gives
    // 6.
    EXPECT_EQ(maint_.costRate(0), 18 / (1000 / 300));
}

TEST_F(MaintenanceTest, UnitsDriftOnePointPerPeriodNeverPastThePaidLevel) {
    tMaintenanceTuning tuning = maint_.tuning();
    tuning.upwardPeriod = 3;
    tuning.downwardPeriod = 2;
    maint_.setTuning(tuning);
    giveCredits(0, 1000000);
    const uint16_t rising = unit(2, 0, 97);
    const uint16_t falling = unit(2, 1, 3);   // player 1 has no credits: pays level 0
    std::vector<int> up, down;
    for (int t = 0; t < 9; ++t) {
        turn();
        up.push_back(level(rising));
        down.push_back(level(falling));
    }
    // The paid level is known after the first collection; the periods end on
    // turns 3, 6, 9 (up) and 2, 4, 6, 8 (down).
    EXPECT_EQ(up, (std::vector<int>{97, 97, 98, 98, 98, 99, 99, 99, 100}));
    EXPECT_EQ(down, (std::vector<int>{3, 2, 2, 1, 1, 0, 0, 0, 0}));
    // Two more upward periods end, on turns 12 and 15, yet the state stays at the paid level of
    // 100.
    for (int t = 0; t < 6; ++t) turn();
    EXPECT_EQ(level(rising), 100);
}

TEST_F(MaintenanceTest, ZeroDivisorsFromTheConstantsCountAsOne) {
    tMaintenanceTuning tuning;
    tuning.divisor = 0;
    tuning.upwardPeriod = 0;
    tuning.downwardPeriod = 0;
    maint_.setTuning(tuning);
    giveCredits(0, 1000000);
    unit(2);
    turn();
    EXPECT_TRUE(maint_.stepsUp()) << "a period of 0 steps every turn";
    EXPECT_TRUE(maint_.stepsDown());
    // D counts as 1: a unit of price 500 costs price x m / 100 = 500 credits.
    EXPECT_EQ(eco_.pendingCredits(0), -500);
    EXPECT_EQ(maint_.costRate(0), 500) << "D / (3 m) = 0 counts as 1";
}

TEST_F(MaintenanceTest, SavedWordsRoundTripAndStrayValuesAreHeld) {
    giveCredits(0, 50);
    unit(2);
    turn();
    int32_t words[cMaintenance::kWords];
    maint_.saveWords(words);
    cMaintenance copy;
    copy.loadWords(words);
    int32_t again[cMaintenance::kWords];
    copy.saveWords(again);
    EXPECT_EQ(0, std::memcmp(words, again, sizeof words));
    // Loading holds values to their range: a negative fraction becomes 0 and a paid level above
    // 100 becomes 100.
    words[0] = -5;          // accManutencao of player 0
    words[8] = 400;         // manutencaoReal of player 0
    copy.loadWords(words);
    EXPECT_EQ(copy.accumulated(0), 0);
    EXPECT_EQ(copy.paidLevel(0), 100);
}

TEST(LevelScaled, KeepsAQuarterAndScalesTheRest) {
    struct Case { int32_t value, level, expected; };
    // A quarter is kept and the rest scaled, each part dropping its fraction: 100 at 50 gives 25 +
    // 37 = 62, and 7 at 10 gives 1 + 0 = 1. Negative values round towards zero too, hence -62.
    const Case cases[] = {{100, 0, 25}, {100, 100, 100}, {100, 50, 62}, {7, 10, 1}, {-100, 50, -62}, {0, 80, 0}};
    for (const Case& c : cases) EXPECT_EQ(levelScaled(c.value, c.level), c.expected) << c.value << " " << c.level;
}

}  // namespace
