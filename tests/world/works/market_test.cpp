// The market: the section and its refusals, offers, the stock curve, purchases
// and sales, the order road's repricing and the page's lists.
#include "world/works/market.h"

#include <string>
#include <vector>

#include "base/random.h"
#include "market_section_writer.h"
#include "order_fixture.h"
#include "world/life/object_timers.h"

namespace {

// The message hook is a plain function pointer, so the lambda put there cannot capture the
// fixture. The text numbers are collected here instead, and SetUp empties the list for each test.
std::vector<int32_t> gMessages;

// A small market with one level. Goods 0, 2 and 3 have weights 3, 2 and 1, which makes a pool of
// six entries for at most four offers. With no deviation, prices follow the curve exactly and can
// be worked out by hand.
MarketSectionDef testMarket() {
    MarketSectionDef m;
    m.header.marketLevel = 0;
    m.header.maxOffers = 4;
    for (int32_t& w : m.header.goodWeights) w = 0;
    m.header.goodWeights[0] = 3;
    m.header.goodWeights[2] = 2;
    m.header.goodWeights[3] = 1;
    m.curve = {150, 125, 100, 75, 20};  // h = 2
    m.baseOffset = 20;
    m.deviation = 0;
    m.rerollPeriod = {10};
    m.addPeriod = {1};
    m.offersAdded = {2};
    m.normalisePeriod = {1};
    return m;
}

// Puts its own market and random generator behind the global pointers for the length of a test.
// The building it places belongs to player 0 and is the one purchases are made at.
class MarketTest : public OrderFixture {
protected:
    void SetUp() override {
        OrderFixture::SetUp();
        savedMarket_ = market;
        savedRnd_ = rnd;
        savedShow_ = timerHooks.showMessage;
        rnd = &random_;
        market = &market_;
        timerHooks.showMessage = [](int32_t text, int32_t) { gMessages.push_back(text); };
        gMessages.clear();
        take(testMarket());
        market_.resetForBattle(nullptr);
        building_ = place(20, 0, 20, 20);
    }
    // The globals are put back before the fixture goes away, because market_ and random_ are its
    // members and the pointers would be left dangling.
    void TearDown() override {
        market = savedMarket_;
        rnd = savedRnd_;
        timerHooks.showMessage = savedShow_;
        OrderFixture::TearDown();
    }
    // Goes through the section's byte form, so each test also runs the parser. An empty string
    // from the parser means that the section was accepted.
    void take(const MarketSectionDef& def) {
        const std::vector<uint8_t> bytes = buildMarketSection(def);
        tMarketSection s;
        ASSERT_STREQ(parseMarketSection(bytes.data(), bytes.size(), s), "");
        ASSERT_EQ(market_.take(s), 1);
    }
    // Offers as they stand after the first turn's re-roll.
    void reroll() {
        // A counter at 0 makes the next tick the one that re-rolls.
        market_.setTickSubst(0);
        market_.tick();
    }
    // What the player may spend becomes `credits` (the fixture's economy holds some apart).
    void setCredits(int p, int32_t credits) {
        // The difference is added because credits and available() need not be equal. With 1000
        // held and 900 available, asking for 500 adds -400, and 500 can then be spent.
        players->info(p)->credits += credits - economy->available(p);
    }

    cMarket market_;
    cRandom random_;
    uint16_t building_ = 0;
    cMarket* savedMarket_ = nullptr;
    cRandom* savedRnd_ = nullptr;
    void (*savedShow_)(int32_t, int32_t) = nullptr;
};

TEST_F(MarketTest, TheFirstTurnRerollsSortedOffersFromThePool) {
    EXPECT_EQ(market_.poolCount(), 6);
    // The pool is filled from the highest good down, so the single entry of good 3 comes before
    // those of goods 2 and 0.
    EXPECT_EQ(market_.poolEntry(0), 3);  // goods 10 down to 0, each by its weight
    EXPECT_EQ(market_.offersOnSale(), 4);
    reroll();
    EXPECT_GE(market_.tickSubst(), 10);
    EXPECT_LE(market_.tickSubst(), 20);
    int32_t last = -1;
    for (int slot = 0; slot < 4; ++slot) {
        // Equal neighbours are allowed, as a good may be in the pool more than once.
        EXPECT_GE(market_.offer(slot), last);
        last = market_.offer(slot);
    }
    EXPECT_EQ(market_.offer(4), -1);
    // The four offers come first and three fixed commands follow, so selling is at index 4 here
    // and moves down as offers are bought.
    EXPECT_EQ(market_.commandCount(), 4 + 3);
    EXPECT_EQ(market_.command(4), MARKETCMD_SELL);
    const int32_t before = market_.tickSubst();
    market_.tick();  // counting down only
    EXPECT_EQ(market_.tickSubst(), before - 1);
}

TEST_F(MarketTest, AnEmptyPoolOffersNothingAndARerollChangesNothing) {
    MarketSectionDef none = testMarket();
    for (int32_t& w : none.header.goodWeights) w = 0;
    take(none);
    market_.resetForBattle(nullptr);
    reroll();
    EXPECT_EQ(market_.poolCount(), 0);
    EXPECT_EQ(market_.offersOnSale(), 0);
    // The limit drops to 0 as well, although the header still asks for 4.
    EXPECT_EQ(market_.maxOffers(), 0);
    for (int slot = 0; slot < kMarketSlots; ++slot) EXPECT_EQ(market_.offer(slot), -1);
    EXPECT_EQ(market_.commandCount(), 3);
}

TEST_F(MarketTest, StockMovesThePriceAlongTheCurveAndStopsAtItsEnds) {
    // Type 0 lists at 300: the curve 150, 125, 100, 75, 20 percent.
    struct Row {
        int32_t stock, price;
    };
    // The curve is read at stock + 2, held within 0 to 4. A stock of 1 gives 75 percent of 300 =
    // 225, and 5 stays at the last point, 20 percent = 60.
    for (const Row r : {Row{-2, 450}, Row{-1, 375}, Row{0, 300}, Row{1, 225}, Row{2, 60}, Row{5, 60}, Row{-9, 450}}) {
        market_.setStock(0, r.stock);
        market_.updatePrice(0);
        EXPECT_EQ(market_.goodPrice(0), r.price) << r.stock;
    }
    market_.setStock(0, 0);
    for (int k = 0; k < 3; ++k) {
        const uint16_t u = place(0, 1, 10 + k, 10);
        objectPool[u].marketPrice = 100;
        // Each sale is announced before the unit arrives, so that the arrival has a pending sale
        // to count off.
        market_.addPendingSale(0);
        market_.receiveUnit(u);
        EXPECT_EQ(+objectPool[u].marketPrice, 0);
        EXPECT_EQ(objectPool[u].state, ST_DYING);
    }
    EXPECT_EQ(market_.stock(0), 2);  // three sales, never past h
    EXPECT_EQ(market_.pending(0), 0);
    EXPECT_EQ(market_.goodPrice(0), 60);
}

TEST_F(MarketTest, ASaleIsPricedByHealthWithFivePercentAsTen) {
    // (100 - 20) x q x 300 / 10000 at neutral stock, clamped to 0..390.
    struct Row {
        uint16_t hp;
        int32_t price;
    };
    // Hit points are taken as a percentage of 200, fractions dropped. 22 is 11 percent: 80 x 11 x
    // 300 / 10000 = 26. 10 is 5 percent and is priced as 10, giving 24, and lower values come to
    // the same.
    for (const Row r : {Row{200, 240}, Row{22, 26}, Row{20, 24}, Row{10, 24}, Row{1, 24}}) {
        const uint16_t u = place(0, 0, 12, 12);
        objectPool[u].hp = r.hp;
        EXPECT_EQ(market_.unitSalePrice(u), r.price) << r.hp;
    }
    // Units on their way count as stock already.
    const uint16_t u = place(0, 0, 14, 12);
    objectPool[u].hp = 200;
    market_.addPendingSale(0);
    // One unit on its way moves the curve from 100 to 75 percent, so the price at full health
    // falls from 240 to 165.
    EXPECT_EQ(market_.unitSalePrice(u), (75 - 20) * 300 / 100);
}

TEST_F(MarketTest, APurchaseNeedsThePriceTheUnitLimitAndTheSameOffer) {
    reroll();
    const int32_t good = market_.offer(0);
    const int32_t price = market_.offerPrice(0);
    ASSERT_GT(price, 0);
    tStatRow& total = players->state(0)->stats[good];
    struct Row {
        int32_t credits;
        uint16_t alive;
        int32_t slot;
        int32_t message;  // 0: bought
    };
    // Each refused row breaks one condition: a credit short, 150 units alive, a slot without this
    // offer. Refusals change nothing, so the last row can still buy the same offer, with 149 alive
    // as the highest count allowed.
    const Row rows[] = {{price - 1, 0, 0, 361}, {price, 150, 0, 441}, {price, 0, 5, 228}, {price, 149, 0, 0}};
    for (const Row& r : rows) {
        gMessages.clear();
        setCredits(0, r.credits);
        total.words[6] = r.alive;
        const int32_t units = objectLists->units();
        market_.sellOffer(building_, good, r.slot, price);
        EXPECT_EQ(gMessages, r.message ? std::vector<int32_t>{r.message} : std::vector<int32_t>{}) << r.credits;
        EXPECT_EQ(objectLists->units(), units + (r.message ? 0 : 1));
    }
    EXPECT_EQ(economy->available(0), 0);
    // The bought slot stays empty and the other offers keep their slots, so a slot number already
    // sent in an order still means the same offer.
    EXPECT_EQ(market_.offer(0), -1);
    EXPECT_EQ(market_.offersOnSale(), 3);
    // Buying takes the stock below neutral, which moves the price up the curve.
    EXPECT_EQ(market_.stock(good), -1);
    EXPECT_EQ(market_.commandCount(), 3 + 3);
}

TEST_F(MarketTest, ABoughtUnitTakesTheBuildingsSettingsAsAProducedUnitWould) {
    reroll();
    tObject& b = objectPool[building_];
    b.flags &= ~OBJF_AUTO_ABILITIES;
    b.chasePercent = 80;
    b.retreatPercent = 50;
    b.set<uint8_t>(OFS_RALLY_X, 30);
    b.set<uint8_t>(OFS_RALLY_Y, 31);
    setCredits(0, 100000);
    bool worker = false, other = false;
    for (int32_t slot = 0; slot < kMarketSlots; ++slot) {
        const int32_t good = market_.offer(slot);
        if (good < 0) continue;
        // sellOffer does not hand back the new unit's id, so it is found by comparing which ids
        // are live before and after.
        std::vector<bool> before(kObjectPoolSize);
        for (uint16_t id = 1; id < kObjectPoolSize; ++id) before[id] = objectLists->isLive(id);
        market_.sellOffer(building_, good, slot, market_.offerPrice(slot));
        uint16_t u = 0;
        for (uint16_t id = 1; id < kObjectPoolSize; ++id)
            if (objectLists->isLive(id) && !before[id]) u = id;
        ASSERT_NE(u, 0) << "slot " << slot;
        ASSERT_EQ(int(objectPool[u].tipo), good);
        const tObject& o = objectPool[u];
        EXPECT_FALSE(o.flags & OBJF_AUTO_ABILITIES) << good;
        // Workers (good 0) never chase; the others chase as far as the setting says.
        EXPECT_EQ(int(o.chasePercent), good == 0 ? 0 : 80) << good;
        EXPECT_EQ(int(o.chaseRange), good == 0 ? 0 : 4) << good;
        EXPECT_EQ(int(o.retreatHp), o.hp / 2) << good;
        (good == 0 ? worker : other) = true;
    }
    // The offers are drawn at random. Without this check, a draw of one sort alone would leave
    // half of the rules above untested.
    EXPECT_TRUE(worker && other) << "the offers hold a worker and another good";
}

TEST_F(MarketTest, APriceNamedInAnOrderIsWorkedOutAgain) {
    reroll();
    const int32_t good = market_.offer(1);
    // The order names take the market's side: ORDEM_SELL_UNIT carries a player's purchase, with
    // the good in x, the slot in y and the price in obj.
    tOrder buy{ORDEM_SELL_UNIT, uint8_t(good), 1, 1, PATH_NONE};  // a sender who names 1 credit
    ASSERT_TRUE(repriceMarketOrder(building_, buy));
    EXPECT_EQ(+buy.obj, market_.goodPrice(good));
    // An impossible good, a slot one past the last, and a good one past the last, since goods run
    // from 0 to 10.
    for (tOrder bad : {tOrder{ORDEM_SELL_UNIT, 255, 1, 0, PATH_NONE}, tOrder{ORDEM_SELL_UNIT, 0, 8, 0, PATH_NONE},
                       tOrder{ORDEM_SELL_UNIT, 11, 0, 0, PATH_NONE}})
        EXPECT_FALSE(repriceMarketOrder(building_, bad)) << int(bad.x) << " " << int(bad.y);
    const uint16_t u = place(0, 0, 12, 12);
    objectPool[u].hp = 200;
    // For a sale, obj is the unit and the price is split over x as the low byte and y as the high
    // byte. Both at 0xFF claim 65535 credits.
    tOrder sell{ORDEM_BUY_UNIT, 0xFF, 0xFF, u, PATH_NONE};
    ASSERT_TRUE(repriceMarketOrder(building_, sell));
    EXPECT_EQ(sell.x + 256 * sell.y, market_.unitSalePrice(u));
}

struct tRefusal {
    const char* what;
    void (*change)(MarketSectionDef&);
};

TEST_F(MarketTest, TheSectionIsRefusedWhenItCannotHoldAMarket) {
    // Each row spoils one thing in a market that is otherwise accepted. An even curve has no
    // middle point for neutral stock, and the weight of 126 brings the pool to 132 entries.
    const tRefusal rows[] = {
        {"even curve", [](MarketSectionDef& m) { m.curve.pop_back(); }},
        {"empty curve", [](MarketSectionDef& m) { m.curve.clear(); }},
        {"no levels", [](MarketSectionDef& m) {
             m.rerollPeriod.clear();
             m.addPeriod.clear();
             m.offersAdded.clear();
             m.normalisePeriod.clear();
         }},
        {"pool past 128", [](MarketSectionDef& m) { m.header.goodWeights[4] = 126; }},
        {"negative weight", [](MarketSectionDef& m) { m.header.goodWeights[4] = -1; }},
    };
    for (const tRefusal& r : rows) {
        MarketSectionDef def = testMarket();
        r.change(def);
        const std::vector<uint8_t> bytes = buildMarketSection(def);
        tMarketSection s;
        // A marker value: a refused section must leave the caller's structure untouched, so 99 has
        // to survive the call.
        s.curveCount = 99;
        EXPECT_STRNE(parseMarketSection(bytes.data(), bytes.size(), s), "") << r.what;
        EXPECT_EQ(s.curveCount, 99) << r.what;
    }
    const std::vector<uint8_t> bytes = buildMarketSection(testMarket());
    tMarketSection s;
    EXPECT_STRNE(parseMarketSection(bytes.data(), bytes.size() - 4, s), "");  // arrays leave the section
}

TEST_F(MarketTest, SettingsFromMapsAndTriggersAreClampedToTheData) {
    // Word 0 is the level, word 1 the number of offers, and the weights of the goods follow from
    // word 2. Unlike a section from the data, which is refused, values out of range are brought
    // back into it here.
    int32_t header[kMarketSettings] = {7, 12, 200};
    market_.resetForBattle(header);
    EXPECT_EQ(market_.liveHeader().marketLevel, 0);  // one level in the data
    EXPECT_EQ(market_.liveHeader().maxOffers, 8);
    EXPECT_EQ(market_.liveHeader().goodWeights[0], kMarketPoolSize);
    EXPECT_EQ(market_.poolCount(), kMarketPoolSize);
    market_.setSetting(1, -4);
    EXPECT_EQ(market_.liveHeader().maxOffers, 0);
    market_.setSetting(13, 5);  // no such word
    // Word 12 is the last weight, good 10, since the weights begin at word 2.
    market_.setSetting(12, 9);
    EXPECT_EQ(market_.liveHeader().goodWeights[10], 9);
}

TEST_F(MarketTest, TwoHundredTurnsGiveTheSameOffersPricesAndDraws) {
    MarketSectionDef def = testMarket();
    def.deviation = 12;
    take(def);
    market_.resetForBattle(nullptr);
    uint64_t hash = 1469598103934665603ull;
    for (int turn = 0; turn < 200; ++turn) {
        market_.tick();
        // Buys at turns 5, 42, 79, 116, 153 and 190, so that changes of stock and emptied slots
        // are part of the run.
        if (turn % 37 == 5) market_.sellOffer(building_, market_.offer(0), 0, market_.offerPrice(0));
        // The whole state goes into the hash on every turn, so a difference that evens out later
        // still changes the result.
        for (const char c : market_.dump()) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    }
    // The generator's final seed shows an extra or a missing draw even where no offer or price was
    // affected.
    hash = (hash ^ uint64_t(rnd->seed())) * 1099511628211ull;
    testsupport::checkGolden("market_200_turns", hash);
}

TEST_F(MarketTest, TheSellCommandNamesTheSalePriceOrTheReason) {
    // Static, because the hook's lambda captures nothing and could not reach a local variable.
    static tOrder pending{};
    marketHooks.setPendingOrder = [](const tOrder& o) { pending = o; };
    const uint16_t u = place(0, 0, 12, 12);
    objectPool[u].hp = 200;
    market_.sellUnitCommand(u);
    EXPECT_EQ(pending.order, ORDEM_BUY_UNIT | 0x80);
    EXPECT_EQ(pending.x + 256 * pending.y, 240);
    EXPECT_EQ(+pending.obj, u);
    struct Row {
        uint16_t type;
        uint8_t owner;
        uint8_t hero;
        uint8_t state;
        int32_t text;
    };
    // Each row gives one reason: a type that is not traded, another player's unit, a hero, a unit
    // already on its way to the market. A state of 0 leaves the state that place() gave.
    for (const Row r : {Row{20, 0, kNoHero, 0, 224}, Row{11, 0, kNoHero, 0, 224}, Row{26, 0, kNoHero, 0, 224},
                        Row{0, 1, kNoHero, 0, 225}, Row{0, 0, 2, 0, 226}, Row{0, 0, kNoHero, ST_GOTO_MARKET, 227}}) {
        const uint16_t id = place(r.type, r.owner, 30, 30);
        objectPool[id].variant = r.hero;
        if (r.state) objectPool[id].state = r.state;
        EXPECT_EQ(cMarket::saleRefusal(id), r.text) << r.type;
        market_.buildSaleText(id);
        EXPECT_EQ(market_.tooltip().lineCount, 1);
    }
    EXPECT_EQ(cMarket::saleRefusal(0), 224);
    market_.buildSaleText(u);
    EXPECT_EQ(market_.tooltip().lineCount, 3);
    // TearDown does not restore these hooks, so they are emptied here to keep later tests from
    // calling into this one.
    marketHooks = {};
}


TEST_F(MarketTest, AUnitLeavingItsMarketTripTakesBackOnlyItsOwnPendingSale) {
    const uint16_t a = place(0, 0, 12, 12), b = place(0, 0, 14, 12), probe = place(0, 0, 16, 12);
    objectPool[probe].hp = 200;
    // Giving the order is what counts the sale as pending; nothing is announced by hand here.
    for (uint16_t u : {a, b}) give(u, tOrder{ORDEM_GOTO_MARKET, 40, 0, building_, PATH_NONE});
    ASSERT_EQ(market_.pending(0), 2);
    // Two pending sales read the curve at its last point, 20 percent, and the offset of 20 takes
    // all of that away.
    EXPECT_EQ(market_.unitSalePrice(probe), 0) << "two on the way: the curve's end";
    // Any other order ends the trip, and the count must fall by one, not to zero, as b is still on
    // its way.
    give(a, tOrder{ORDEM_GUARD, 12, 12, 0, PATH_NONE});
    EXPECT_EQ(market_.pending(0), 1) << "one trip given up";
    EXPECT_EQ(market_.unitSalePrice(probe), (75 - 20) * 300 / 100) << "the price goes back up";
    market_.receiveUnit(b);
    EXPECT_EQ(market_.pending(0), 0) << "the arrival counts the sale off";
    // The pending sale of b has become real stock, so it is counted once and not twice.
    EXPECT_EQ(market_.stock(0), 1);
}

}  // namespace
