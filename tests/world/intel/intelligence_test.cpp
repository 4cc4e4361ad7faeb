// Espionage: the section, the deck and its streak limiter, the odds, mission
// lives of both kinds, LOCK, the ICBM operations and the order checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "intelligence_fixture.h"
#include "test_support.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/combat/ability_handlers.h"
#include "world/map/cell_grid.h"
#include "world/orders/order_validation.h"

namespace {

// --- "[INTELLIGENCE]" -----------------------------------------------------------------

TEST(IntelligenceSection, WhatTheDataKitWritesLoadsBackField_by_field) {
    // Comparing the rebuilt section with the original bytes checks the whole layout at once, so a
    // field written to one place and read from another shows up. The two literal checks below pin
    // real values as well, because a round trip alone would accept a field that the writer and the
    // reader both ignore.
    const tIntelligenceTuning t = demoIntelligenceTuning();
    const std::vector<uint8_t> bytes = buildIntelligenceSection(t);
    ASSERT_EQ(bytes.size(), kIntelligenceSectionBytes);
    cIntelligence spies;
    ASSERT_EQ(spies.loadBytes(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(buildIntelligenceSection(spies.tuning()), bytes);
    EXPECT_EQ(spies.tuning().opCost[5], 800);
    EXPECT_EQ(spies.tuning().identifyChance, 30);
}

// Each case breaks one size rule: the count must be exactly 12, and the arrays must end inside the
// bytes supplied. A refused load must return 0, leave a reason in lastError and keep the tuning
// that was set before it.
TEST(IntelligenceSection, ACountOtherThanTwelveOrArraysLeavingTheSectionAreRefusedAndChangeNothing) {
    const tIntelligenceTuning demo = demoIntelligenceTuning();
    const std::vector<uint8_t> whole = buildIntelligenceSection(demo);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The second argument of the builder replaces the stored count, while the other cases cut a
    // valid section at different depths: by one byte, at byte 36 and at byte 20. The empty vector
    // checks a length of zero.
    const Case cases[] = {
        {"count 11", buildIntelligenceSection(demo, 11)},
        {"count 13", buildIntelligenceSection(demo, 13)},
        {"count 0", buildIntelligenceSection(demo, 0)},
        {"count -1", buildIntelligenceSection(demo, -1)},
        {"last array one byte short", std::vector<uint8_t>(whole.begin(), whole.end() - 1)},
        {"no arrays", std::vector<uint8_t>(whole.begin(), whole.begin() + 36)},
        {"head cut", std::vector<uint8_t>(whole.begin(), whole.begin() + 20)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        cIntelligence spies;
        tIntelligenceTuning before;
        // 77 is a marker. If a refused load had already written part of its data, or had reset the
        // tuning, the marker would be gone afterwards.
        before.virusPrice = 77;
        spies.setTuning(before);
        EXPECT_EQ(spies.loadBytes(c.bytes.data(), c.bytes.size()), 0) << c.what;
        EXPECT_EQ(spies.tuning().virusPrice, 77) << c.what;
        EXPECT_FALSE(spies.lastError().empty()) << c.what;
    }
}

TEST(IntelligenceSection, AMissingSectionFailsTheLoadWithItsName) {
    testsupport::TempDir dir;
    DataFileWriter data;
    data.addSection("[OTHER]", {1, 2, 3, 4});
    const std::string path = dir.file("none.dat");
    ASSERT_TRUE(data.write(path));
    cIntelligence spies;
    EXPECT_EQ(spies.load(path), 0);
    EXPECT_NE(spies.lastError().find("[INTELLIGENCE]"), std::string::npos);
    // The same path and the same object are used again, so this also shows that a failed load does
    // not block a later good one.
    DataFileWriter good;
    good.addSection("[INTELLIGENCE]", buildIntelligenceSection(demoIntelligenceTuning()));
    ASSERT_TRUE(good.write(path));
    EXPECT_EQ(spies.load(path), 1);
}

// --- the deck --------------------------------------------------------------------------

TEST(IntelligenceDeck, HoldsEveryCardTenTimesAndDraws1008NumbersAtConstruction) {
    // The constructor shuffles with the global generator, so the test puts its own seeded one in
    // place for that single step. The old pointer goes back before the first check, since r lives
    // on this stack frame and must not stay reachable through the global.
    cRandom* saved = rnd;
    cRandom r;
    r.setSeed(4242);
    rnd = &r;
    cIntelligence spies;
    rnd = saved;
    // The number of draws is part of the contract, because one draw more or less would shift
    // whatever the shared generator produces next. 1008 fits 1000 deck places (100 cards, ten
    // times each) plus 8 starting positions.
    EXPECT_EQ(r.draws(), 1008);
    int counts[100] = {};
    for (int i = 0; i < kDeckSize; ++i) ++counts[spies.deckCard(i)];
    for (int c = 0; c < 100; ++c) EXPECT_EQ(counts[c], 10) << c;
    // Golden dump: an FNV-1a hash of the shuffled deck and the eight positions.
    uint32_t h = 2166136261u;
    // One step XORs a whole value into the hash and then multiplies. The uint32_t product wraps
    // modulo 2^32, which is well defined. The result depends on order, so the deck has to go in
    // before the positions to reach the same number.
    auto mix = [&h](uint32_t v) { h = (h ^ v) * 16777619u; };
    for (int i = 0; i < kDeckSize; ++i) mix(spies.deckCard(i));
    for (int p = 0; p < kSpyPlayers; ++p) mix(uint32_t(spies.deckPos(p)));
    EXPECT_EQ(h, 3497349562u) << h;
    // A streak value of 1 means that no outcome has been counted yet: the first factor multiplied
    // into it is kept unchanged.
    EXPECT_EQ(spies.streakOdds(3), 1.0f);
}

TEST(IntelligenceDeck, TwoMissionsOfOnePlayerDrawConsecutiveCardsAndThePositionWraps) {
    cIntelligence spies;  // no generator: cards in order, 0 ten times, 1 ten times, ...
    // Starting two places before the end lets the second draw cross it: 998 goes to 999, then to 0
    // and not to 1000, which would index past the deck.
    spies.setDeckPos(2, 998);
    spies.drawOutcome(2, 50);
    EXPECT_EQ(spies.deckPos(2), 999);
    spies.drawOutcome(2, 50);
    EXPECT_EQ(spies.deckPos(2), 0);
    EXPECT_EQ(spies.deckPos(1), 0) << "other players keep their place";
}

// Streak limiter: {odds, last outcome, streak before, card, outcome, streak after}.
TEST(IntelligenceDeck, TheStreakLimiterBreaksRunsBelowFivePercent) {
    // The streak value is the product of the probabilities of the equal outcomes in a row, and an
    // outcome that would push it below 0.05 is reversed. At odds of 50, 0.125 x 0.5 = 0.0625
    // stands, but 0.0625 x 0.5 = 0.03125 does not. After a reversal or a natural change the
    // product restarts at the probability of the new outcome.
    struct Case {
        int odds, last;
        float before;
        int card, success;
        float after;
    };
    const Case cases[] = {
        {50, 0, 0.0625f, 60, 1, 0.5f},    // the fifth failure in a row succeeds
        {50, 1, 0.0625f, 10, 0, 0.5f},    // the fifth success in a row fails
        {50, 0, 0.125f, 60, 0, 0.0625f},  // the fourth failure stands
        {50, 1, 0.5f, 70, 0, 0.5f},       // a change restarts the streak at q
        {80, 1, 0.06f, 10, 1, 0.048f},    // 0.06 x 0.8 = 0.048 < 0.05: reversed...
    };
    for (const Case& c : cases) {
        cIntelligence spies;
        // Without a generator each card fills ten neighbouring places, so card 60 begins at place
        // 600. Multiplying by ten therefore chooses the card that the next draw sees.
        spies.setDeckPos(0, c.card * 10);
        spies.setStreak(0, c.last, c.before);
        const int got = spies.drawOutcome(0, c.odds);
        // This row of the table holds the result as it would be without the limiter, success and
        // 0.048, so it can't go through the common checks. The reversed outcome is a failure,
        // whose probability at odds of 80 is 1 - 0.8 = 0.2.
        if (c.odds == 80) {
            // ...into a failure whose q is 0.2.
            EXPECT_EQ(got, 0);
            EXPECT_FLOAT_EQ(spies.streakOdds(0), 0.2f);
            continue;
        }
        EXPECT_EQ(got, c.success) << c.odds << " " << c.card;
        EXPECT_FLOAT_EQ(spies.streakOdds(0), c.after) << c.odds << " " << c.card;
        // The stored outcome has to be the one handed out after a reversal, not the one the card
        // showed, or the next draw would extend the wrong streak.
        EXPECT_EQ(spies.lastOutcome(0), got);
    }
}

// A certain outcome has probability 1, so the streak product never shrinks and the limiter must
// stay out of the way. At odds of 50 a fifth equal outcome is already reversed, so runs this long
// would expose any interference. Each loop uses another player, because the deck place and the
// streak are kept per player.
TEST(IntelligenceDeck, OddsOfHundredAlwaysSucceedAndOddsOfZeroAlwaysFail) {
    cIntelligence spies;
    for (int i = 0; i < 300; ++i) ASSERT_EQ(spies.drawOutcome(0, 100), 1) << i;
    for (int i = 0; i < 300; ++i) ASSERT_EQ(spies.drawOutcome(1, 0), 0) << i;
    for (int i = 0; i < 50; ++i) ASSERT_EQ(spies.drawOutcome(2, 250), 1) << "above 100 is certain";
}

// --- odds and durations -----------------------------------------------------------------

class IntelligenceOdds : public IntelligenceFixture {};

TEST_F(IntelligenceOdds, FollowTheTableOfOperations) {
    tIntelligenceTuning t = testTuning();
    // The first six odds all differ, so reading a neighbouring entry gives a wrong number. The _RB
    // operations use the second half: SPYOP_FOG_RB is entry 7 and yields 80, just as SPYOP_FOG
    // does from entry 1.
    t.opOdds = {70, 80, 60, 40, 30, 20, 70, 80, 60, 40, 30, 20};
    spies_->setTuning(t);
    EXPECT_EQ(spies_->operationOdds(SPYOP_INFO, 0, 0, 2), 100) << "against an ally";
    EXPECT_EQ(spies_->operationOdds(SPYOP_INFO, 0, 0, 1), 70);
    EXPECT_EQ(spies_->operationOdds(SPYOP_RESEARCH_RB, 0, 1, 2), 100);
    EXPECT_EQ(spies_->operationOdds(SPYOP_FOG, 0, 0, 1), 80);
    EXPECT_EQ(spies_->operationOdds(SPYOP_SIGHT, 0, 0, 2), 40) << "SIGHT has no ally rule";
    EXPECT_EQ(spies_->operationOdds(SPYOP_LOCK, 0, 0, 0), 30) << "an empty mask as FOG";
    // For LOCK the last argument is a bit mask of players and not a player number: 0b10 stands for
    // player 1. An empty mask must still give the plain odds.
    EXPECT_EQ(spies_->operationOdds(SPYOP_LOCK, 0, 0, 0b10), 30);
    EXPECT_EQ(spies_->operationOdds(SPYOP_ICBM, 0, 0, 0), 20) << "no missile";
    // 150 in the table would come out above certainty, so the result is capped and the caller gets
    // 100.
    t.opOdds[SPYOP_LOCK] = 150;
    spies_->setTuning(t);
    EXPECT_EQ(spies_->operationOdds(SPYOP_LOCK, 0, 0, 0b10), 100) << "LOCK stops at 100";
    EXPECT_EQ(spies_->operationOdds(SPYOP_FOG_RB, 0, 1, 0), 80);
}

TEST_F(IntelligenceOdds, ResearchOfTheSpyAndTheTargetScaleTheOdds) {
    // The first spy level of the human side and the first counter level.
    tree_->grantResearch(65, 0);
    tree_->grantResearch(70, 1);
    // Both factors are percentages. INFO is aimed at a player, so it is scaled by the spy's factor
    // and the target's counter factor; FOG uses the spy's alone. The products are formed before
    // the single integer division, which matters for rounding: with factors of 110 and 90, 90 x 50
    // x 110 / 10000 gives 49, whereas dividing earlier could lose more.
    const int32_t s = tree_->spyFactor(0, 0), c = tree_->counterSpyFactor(1);
    EXPECT_EQ(spies_->operationOdds(SPYOP_INFO, 0, 0, 1), c * 50 * s / 10000);
    EXPECT_EQ(spies_->operationOdds(SPYOP_FOG, 0, 0, 1), s * 50 / 100);
}

TEST_F(IntelligenceOdds, FastBuildShortensOnlyThePlayerWhoSetItAndNoDurationIsZero) {
    tIntelligenceTuning t = testTuning();
    t.opTicks[0] = 160;
    t.followUpTicks = 0;
    t.virusTicks = -5;
    spies_->setTuning(t);
    // The switch is a bit mask with one bit per player, so only player 1 is set here. His 160
    // ticks shrink to 10, a sixteenth, while player 0 keeps the full time.
    fastWorkPlayers = 1u << 1;  // the one fast switch of player 1
    EXPECT_EQ(spies_->operationTicks(0, 1), 10);
    EXPECT_EQ(spies_->operationTicks(0, 0), 160) << "the local player is not the one who set it";
    // Durations of 0 and -5 in the tuning both come out as 1, with or without the fast switch, so
    // callers can rely on a positive number.
    EXPECT_EQ(spies_->followUpTicks(0), 1);
    EXPECT_EQ(spies_->virusBuildTicks(1), 1);
}

// --- mission lives -----------------------------------------------------------------------

class IntelligenceMissions : public IntelligenceFixture {};

TEST_F(IntelligenceMissions, ACreditMissionIsPaidRunsItsTurnsAndIsRefundedWhenCancelled) {
    const uint16_t c = centre(0, 10, 10);
    const int32_t before = economy->available(0);
    // The price of 100 is taken at the start and not at the end, which is why a later cancel has
    // something to pay back.
    spies_->startCreditMission(c, ORDEM_SPY_INFO, 1, 0, 0);
    EXPECT_EQ(phase(c), SPYPHASE_RUNNING);
    EXPECT_EQ(economy->available(0), before - 100);
    for (int i = 0; i < 3; ++i) spies_->espionageTurn(c);
    // A full mission is 25600 progress units. At ten turns each turn adds 2560, so three turns
    // give 7680.
    EXPECT_EQ(objectPool[c].get<uint16_t>(OFS_SPY_PROGRESS), 3 * 2560);
    // The remaining time is kept in steps of five turns and rounded down: 17920 / 12800 gives 1
    // after three turns.
    EXPECT_EQ(objectPool[c].get<uint16_t>(OFS_SPY_REMAINING), (25600 - 3 * 2560) / (2560 * 5));
    spies_->cancelMission(c);
    EXPECT_EQ(phase(c), SPYPHASE_IDLE);
    // The refund is the whole price even though three of the ten turns have passed; it is not
    // reduced by the progress made.
    EXPECT_EQ(economy->available(0), before);
    spies_->cancelMission(c);
    EXPECT_EQ(economy->available(0), before) << "a second cancel refunds nothing";
}

// The panel copies follow the mission only while none of the owner's
// commands for the centre is in flight: a click the panel already shows is
// not undone before its turn.
TEST_F(IntelligenceMissions, ThePanelCopiesWaitWhileTheOwnersCommandsAreInFlight) {
    // The two panel copies are held back separately: a pending mission command stops only the
    // phase copy, a pending virus command only the queue copy. A queued order stops both, since it
    // could turn out to be of either kind.
    struct Case {
        const char* name;
        uint8_t pending, virusPending, contOrders;
        bool missionCopied, queueCopied;
    } cases[] = {
        {"nothing in flight", 0, 0, 0, true, true},
        {"a mission command in flight", 1, 0, 0, false, true},
        {"a virus command in flight", 0, 1, 0, true, false},
        {"an order queued", 0, 0, 1, false, false},
    };
    // 0xEE matches neither a phase used here nor the queue length of 2, so a copy that still holds
    // it was certainly not written this turn.
    constexpr uint8_t kUntouched = 0xEE;
    const uint16_t c = centre(0, 10, 10);
    spies_->startCreditMission(c, ORDEM_SPY_INFO, 1, 0, 0);
    ASSERT_EQ(phase(c), SPYPHASE_RUNNING);
    tObject& o = objectPool[c];
    for (const Case& k : cases) {
        // The fields are set again for each case, since espionageTurn also advances the mission
        // and the virus queue. Four turns are fewer than the ten the mission takes, so it is still
        // running at the last case.
        o.set<uint8_t>(OFS_VIRUS_QUEUED, 2);
        o.set<uint8_t>(OFS_SPY_SHOWN, kUntouched);
        o.set<uint8_t>(OFS_VIRUS_QUEUED_SHOWN, kUntouched);
        o.set<uint8_t>(OFS_PROD_PENDING, k.pending);
        o.set<uint8_t>(OFS_VIRUS_PENDING, k.virusPending);
        o.contOrders = k.contOrders;
        spies_->espionageTurn(c);
        EXPECT_EQ(o.get<uint8_t>(OFS_SPY_SHOWN), k.missionCopied ? phase(c) : kUntouched) << k.name;
        EXPECT_EQ(o.get<uint8_t>(OFS_VIRUS_QUEUED_SHOWN), k.queueCopied ? o.get<uint8_t>(OFS_VIRUS_QUEUED) : kUntouched)
            << k.name;
        o.contOrders = 0;
    }
}

TEST_F(IntelligenceMissions, RefusedStartsChangeNothing) {
    const uint16_t c = centre(0, 10, 10);
    const uint16_t r = centre(1, 20, 20, 46);
    // Leaving exactly 50 credits puts the account below the price of 100, so the start must be
    // refused without touching the rest.
    economy->debit(0, economy->available(0) - 50, CRED_NONE);
    spies_->startCreditMission(c, ORDEM_SPY_INFO, 1, 0, 0);
    EXPECT_EQ(phase(c), SPYPHASE_IDLE);
    EXPECT_EQ(economy->available(0), 50);
    // Refusal texts are meant for the local player, so player 1 has to become local before his
    // centre is refused.
    table_->setLocal(1, 0);
    spies_->startVirusMission(r, ORDEM_SPY_INFO_RB, 0, 0, 0);
    spies_->startVirusMission(r, ORDEM_SPY_ICBM_RB, 0, 0, 0);
    EXPECT_EQ(phase(r), SPYPHASE_IDLE);
    // The texts come in the order of the three attempts: too few credits, no virus in stock, no
    // hostile missile. The centre has no virus at the last attempt either, yet the text is the one
    // for the missile, so that check comes before the stock check.
    EXPECT_EQ(spyEvents.messages, (std::vector<int32_t>{361, 239, 234}));
}

TEST_F(IntelligenceMissions, AMissionAgainstAPlayerWhoLeftIsRefundedInFull) {
    const uint16_t c = centre(0, 10, 10);
    const int32_t before = economy->available(0);
    spies_->startCreditMission(c, ORDEM_SPY_RESEARCH, 1, 0, 0);
    stance(0, 2, STATUS_NEUTRAL);  // with only allies left the box stays away
    // The target drops out after the mission was paid for. The next espionage turn must notice
    // this by itself, end the mission and return the price without a cancel command.
    table_->setBattleStatus(PLSTATUS_LOST, 1);
    spies_->espionageTurn(c);
    EXPECT_EQ(phase(c), SPYPHASE_IDLE);
    EXPECT_EQ(economy->available(0), before);
    EXPECT_EQ(spyEvents.boxes, (std::vector<int32_t>{4}));
}

TEST_F(IntelligenceMissions, AnIdentifiedSpyKeepsTheCentreBusyForTheFollowUp) {
    tIntelligenceTuning t = testTuning();
    // 101 lies above a full 100 percent, so the spy is identified whatever the roll gives, and the
    // test depends on the chosen card alone.
    t.identifyChance = 101;
    spies_->setTuning(t);
    const uint16_t c = centre(0, 10, 10);
    table_->setLocal(1, 0);  // the victim's view: he gets the report
    nextCard(0, 10);
    spies_->startCreditMission(c, ORDEM_SPY_INFO, 1, 0, 0);
    // The helper returns the number of turns it took. The mission and the follow-up last ten turns
    // each, so an identified spy blocks the centre for twenty turns instead of ten.
    EXPECT_EQ(runUntilPhaseLeaves(c, SPYPHASE_RUNNING), 10);
    EXPECT_EQ(phase(c), SPYPHASE_FOLLOW_UP);
    EXPECT_EQ(spies_->stats(0).success, 1);
    // One mission is counted twice, as a success of the player who sent the spy and as an enemy
    // success for the victim.
    EXPECT_EQ(spies_->stats(1).enemySuccess, 1);
    ASSERT_EQ(spyEvents.reports.size(), 1u);
    EXPECT_EQ(runUntilPhaseLeaves(c, SPYPHASE_FOLLOW_UP), 10);
    EXPECT_EQ(phase(c), SPYPHASE_IDLE);
}

TEST_F(IntelligenceMissions, RefusalsAreTextsWithASoundAndTheReadyNoticesAreSoundsAlone) {
    table_->setLocal(1, 0);
    const uint16_t r = centre(1, 20, 20, 46);
    objectPool[r].set<uint8_t>(OFS_VIRUS_READY, 1);
    spies_->startVirusMission(r, ORDEM_SPY_ICBM_RB, 0, 0, 0);  // no hostile missile
    EXPECT_EQ(spyEvents.messages, (std::vector<int32_t>{234}));
    EXPECT_EQ(spyEvents.sounds, (std::vector<int32_t>{232}));

    spyEvents = {};
    // The stock goes from 1 to 2 after ten turns. Completion must add a sound only: a text here
    // would be mistaken for a refusal.
    spies_->makeVirus(r, true);
    for (int i = 0; i < 10; ++i) spies_->espionageTurn(r);
    ASSERT_EQ(objectPool[r].get<uint8_t>(OFS_VIRUS_READY), 2);
    EXPECT_EQ(spyEvents.messages, std::vector<int32_t>{});
    EXPECT_EQ(spyEvents.sounds, (std::vector<int32_t>{469})) << "virus ready";

    tIntelligenceTuning t = testTuning();
    t.identifyChance = 101;
    spies_->setTuning(t);
    spyEvents = {};
    nextCard(1, 99);
    spies_->startVirusMission(r, ORDEM_SPY_INFO_RB, 0, 0, 0);
    // A virus mission resolves within its call, so the follow-up phase has to be set by hand.
    // Progress starts at 0 to run the full follow-up, and the events are cleared once more so that
    // the mission's own reports don't mix with the closing sound.
    objectPool[r].set<uint8_t>(OFS_SPY_PHASE, SPYPHASE_FOLLOW_UP);  // as a credit mission would leave it
    objectPool[r].set<uint16_t>(OFS_SPY_PROGRESS, 0);
    spyEvents = {};
    runUntilPhaseLeaves(r, SPYPHASE_FOLLOW_UP);
    EXPECT_EQ(spyEvents.messages, std::vector<int32_t>{});
    EXPECT_EQ(spyEvents.sounds, (std::vector<int32_t>{477})) << "follow-up over";
}

TEST_F(IntelligenceMissions, AResearchMissionCountsStatisticsOnlyAtATheft) {
    // The victim owns a research that player 0 lacks, so there is something to steal, and the
    // mission fails only because of card 99.
    tree_->grantResearch(3, 1);
    const uint16_t c = centre(0, 10, 10);
    nextCard(0, 99);
    spies_->startCreditMission(c, ORDEM_SPY_RESEARCH, 1, 0, 0);
    runUntilPhaseLeaves(c, SPYPHASE_RUNNING);
    ASSERT_NE(phase(c), SPYPHASE_STEAL);
    // Statistics for research wait for stealResearch. A mission that ends before a theft must
    // leave the counters of both players alone, so sums are checked to cover success and failure
    // together.
    EXPECT_EQ(spies_->stats(0).success + spies_->stats(0).fail, 0);
    EXPECT_EQ(spies_->stats(1).enemySuccess + spies_->stats(1).enemyFail, 0);
}

TEST_F(IntelligenceMissions, EmptyHooksThatWouldChangeAResultReportAndTheOthersStayQuiet) {
    table_->setLocal(1, 0);
    const uint16_t r = centre(1, 20, 20, 46);
    const uint16_t enemy = place(2, 0, 30, 30);
    objectPool[r].set<uint8_t>(OFS_VIRUS_READY, 5);
    // Clearing the whole structure leaves each hook empty. The helper then names the empty ones
    // that a call reached and that would have changed the game, while purely visual ones are
    // expected to stay silent.
    intelligenceHooks = {};
    using Names = std::vector<std::string>;
    EXPECT_EQ(testsupport::emptyHooksReachedBy([&] { spies_->startVirusMission(r, ORDEM_SPY_INFO_RB, 0, 0, 0); }),
              Names{"intelligence.aiEvent"})
        << "the computer player would miss the result";
    EXPECT_EQ(testsupport::emptyHooksReachedBy([&] { spies_->issueSpyCommand(146, r, enemy, 0, 0); }),
              Names{"intelligence.sendOrder"})
        << "an accepted command would be lost";
    uint32_t mask = 0;
    // The grid has 256 cells to a row, so the row is shifted by eight bits and the column is
    // added: (40 << 8) | 40 is 10280.
    lista_->sightGrid[(40 << 8) | 40] = 0;  // explored, out of sight: memory answers
    EXPECT_EQ(testsupport::emptyHooksReachedBy([&] { spies_->checkTargetArea(1, 40, 40, mask); }),
              Names{"intelligence.rememberedAt"});
    // No hostile missile exists, so the start ends in a refusal before it reaches a hook that
    // matters.
    EXPECT_EQ(testsupport::emptyHooksReachedBy([&] { spies_->startVirusMission(r, ORDEM_SPY_ICBM_RB, 0, 0, 0); }),
              Names{})
        << "a refusal only shows";
}

TEST_F(IntelligenceMissions, InfoAgainstAnAllyCountsNoStatistics) {
    const uint16_t c = centre(0, 10, 10);
    // Player 2 is an ally, and INFO against an ally succeeds at odds of 100. Counting such certain
    // successes would inflate the statistics, so neither field may move.
    spies_->startCreditMission(c, ORDEM_SPY_INFO, 2, 0, 0);
    runUntilPhaseLeaves(c, SPYPHASE_RUNNING);
    EXPECT_EQ(spies_->stats(0).success + spies_->stats(0).fail, 0);
}

TEST_F(IntelligenceMissions, ASuccessfulResearchMissionLetsOnlyAListedResearchBeStolen) {
    // The list holds what the victim has and the thief lacks: 3, 5 and 7 without 7 leaves two
    // entries, kept in ascending order here.
    for (int r : {3, 5, 7}) tree_->grantResearch(r, 1);
    tree_->grantResearch(7, 0);
    const uint16_t c = centre(0, 10, 10);
    nextCard(0, 0);
    spies_->startCreditMission(c, ORDEM_SPY_RESEARCH, 1, 0, 0);
    runUntilPhaseLeaves(c, SPYPHASE_RUNNING);
    ASSERT_EQ(phase(c), SPYPHASE_STEAL);
    ASSERT_EQ(spies_->stealCount(0, 0), 2);
    EXPECT_EQ(spies_->stealEntry(0, 0, 0), 3);
    EXPECT_EQ(spies_->stealEntry(0, 0, 1), 5);
    // The choice arrives as a number from outside, so it is checked against the list. A refused
    // one must leave the phase at STEAL so that a valid choice can still follow.
    spies_->stealResearch(c, 9);  // not on the list: a modified client
    EXPECT_FALSE(tree_->isCompleted(9, 0));
    EXPECT_EQ(phase(c), SPYPHASE_STEAL);
    spies_->stealResearch(c, 5);
    EXPECT_TRUE(tree_->isCompleted(5, 0));
    EXPECT_EQ(phase(c), SPYPHASE_IDLE);
    EXPECT_EQ(spies_->stats(0).success, 1);
}

TEST_F(IntelligenceMissions, AStealListPrunedEmptyEndsTheMission) {
    tree_->grantResearch(3, 1);
    const uint16_t c = centre(0, 10, 10);
    nextCard(0, 0);
    spies_->startCreditMission(c, ORDEM_SPY_RESEARCH, 1, 0, 0);
    runUntilPhaseLeaves(c, SPYPHASE_RUNNING);
    ASSERT_EQ(phase(c), SPYPHASE_STEAL);
    // This first turn is the control: the list still holds research 3, so a turn alone doesn't end
    // the phase. Entries are tested again each turn, and once the last one is dropped there is
    // nothing left to choose, so the centre must be released instead of waiting forever.
    spies_->espionageTurn(c);
    EXPECT_EQ(phase(c), SPYPHASE_STEAL);
    tree_->grantResearch(3, 0);  // researched meanwhile
    spies_->espionageTurn(c);
    EXPECT_EQ(phase(c), SPYPHASE_IDLE);
    EXPECT_EQ(spies_->stealCount(0, 0), 0);
    EXPECT_EQ(spyEvents.messages.back(), 237);
}

TEST_F(IntelligenceMissions, VirusesAreBuiltPaidCappedAndSpentByVirusOperations) {
    table_->setLocal(1, 0);
    const uint16_t r = centre(1, 20, 20, 46);
    const int32_t before = economy->available(1);
    // The fourth order exceeds the limit of three and must cost nothing: three viruses at 50 make
    // 150, and only the refusal text 238 is left behind.
    for (int i = 0; i < 4; ++i) spies_->makeVirus(r, true);
    EXPECT_EQ(objectPool[r].get<uint8_t>(OFS_VIRUS_QUEUED), 3);
    EXPECT_EQ(economy->available(1), before - 150);
    EXPECT_EQ(spyEvents.messages, (std::vector<int32_t>{238}));
    for (int i = 0; i < 10; ++i) spies_->espionageTurn(r);
    EXPECT_EQ(objectPool[r].get<uint8_t>(OFS_VIRUS_READY), 1);
    EXPECT_EQ(objectPool[r].get<uint8_t>(OFS_VIRUS_QUEUED), 2);
    // -1 cancels the whole queue. The two unbuilt viruses return 100 of the 150 paid, while the
    // finished one stays in stock and stays paid.
    spies_->cancelVirus(r, -1);
    EXPECT_EQ(objectPool[r].get<uint8_t>(OFS_VIRUS_QUEUED), 0);
    EXPECT_EQ(economy->available(1), before - 50);
    // A virus INFO resolves in the same call and leaves the centre idle.
    spies_->startVirusMission(r, ORDEM_SPY_INFO_RB, 0, 0, 0);
    EXPECT_EQ(phase(r), SPYPHASE_IDLE);
    EXPECT_EQ(objectPool[r].get<uint8_t>(OFS_VIRUS_READY), 0);
    // No card is fixed for this mission, so it may succeed or fail. The sum must be 1 in either
    // case.
    EXPECT_EQ(spies_->stats(1).success + spies_->stats(1).fail, 1);
}

TEST_F(IntelligenceMissions, AStockAlreadyAboveTheMaximumIsRefusedToo) {
    const uint16_t r = centre(1, 20, 20, 46);
    // 7 is written straight into the stock, past the limit of three. A check for equality with the
    // limit would let this through, so the comparison has to cover larger stocks too.
    objectPool[r].set<uint8_t>(OFS_VIRUS_READY, 7);
    spies_->makeVirus(r, true);
    EXPECT_EQ(objectPool[r].get<uint8_t>(OFS_VIRUS_QUEUED), 0);
}

// --- LOCK ------------------------------------------------------------------------------

class IntelligenceLock : public IntelligenceFixture {};

TEST_F(IntelligenceLock, FindsOnlyLockableBuildingsOfPlayersStillInTheGame) {
    types_[300].kind = TYPEKIND_BUILDING;
    // A single occupied footprint cell makes type 300 a building that really covers ground, so its
    // refusal rests on its type and not on an empty footprint.
    types_[300].footprint[3][4] = 1;
    struct Case {
        const char* what;
        uint16_t type;
        uint8_t owner;
        int result;
        uint32_t mask;
    };
    const Case cases[] = {
        {"an enemy factory", 13, 1, 1, 0b10},
        {"an allied factory", 13, 2, 0, 0},
        {"an enemy intelligence centre", 21, 1, 0, 0},
        {"a decoration type", 300, 1, 0, 0},
        {"a neutral building", 13, kNeutralPlayer, 0, 0},
        {"a unit", 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const uint16_t id = place(c.type, c.owner, 30, 30);
        // 99 is a marker: a search that finds nothing must clear the mask itself and not leave the
        // caller's old value in it.
        uint32_t mask = 99;
        EXPECT_EQ(spies_->findAreaBuilding(0, 31, 30, mask), c.result) << c.what;
        EXPECT_EQ(mask, c.mask) << c.what;
        // The cell is cleared before the object is freed. Otherwise the grid would keep pointing
        // at a freed id, and the next case, placed on the same cell, would no longer start from
        // empty ground.
        grid_->setObjTer(30, 30, 0);
        lists_->freeUnit(id);
    }
    place(13, 1, 30, 30);
    table_->setBattleStatus(PLSTATUS_LOST, 1);
    uint32_t mask = 0;
    // Result 2 differs from 0: a lockable building is there, but its owner is out of the game, so
    // the caller can tell this from an empty area.
    EXPECT_EQ(spies_->findAreaBuilding(0, 30, 30, mask), 2) << "its owner has lost";
    // Putting the status back first makes sure that the second result of 2 comes from the hidden
    // flag alone.
    table_->setBattleStatus(PLSTATUS_PLAYING, 1);
    table_->info(1)->hidden = 1;
    EXPECT_EQ(spies_->findAreaBuilding(0, 30, 30, mask), 2) << "its owner is hidden";
}

TEST_F(IntelligenceLock, ASuccessfulLockFreezesTheEnemyBuildingsOfTheArea) {
    const uint16_t c = centre(0, 10, 10);
    const uint16_t enemy = place(13, 1, 30, 30);
    const uint16_t ally = place(13, 2, 31, 31);
    nextCard(0, 0);
    spies_->startCreditMission(c, ORDEM_SPY_LOCK, 0, 30, 30);
    // LOCK is started with target 0 and works out its own: the field holds the mask of owners
    // found in the area, here bit 1 for player 1. The ally's building next to it adds no bit and
    // must not freeze later.
    EXPECT_EQ(objectPool[c].get<uint8_t>(OFS_SPY_TARGET), 0b10);
    runUntilPhaseLeaves(c, SPYPHASE_RUNNING);
    EXPECT_EQ(int(objectPool[enemy].freeze), 30);
    EXPECT_EQ(int(objectPool[ally].freeze), 0);
    EXPECT_EQ(spies_->stats(1).enemySuccess, 1);
    EXPECT_EQ(spies_->stats(0).success, 1);
}

// --- ICBM ------------------------------------------------------------------------------

class IntelligenceIcbm : public IntelligenceFixture {};

TEST_F(IntelligenceIcbm, ACreditOperationDestroysTheFirstHostileMissile) {
    const uint16_t c = centre(0, 10, 10);
    const uint16_t own = missileOf(0, 5, 5);
    const uint16_t hostile = missileOf(1, 12, 12);
    nextCard(0, 0);
    spies_->startCreditMission(c, ORDEM_SPY_ICBM, 0, 0, 0);
    // For ICBM the target field holds an index into the missile list. The player's own missile was
    // added first and sits at 0, so the search has to skip it and return 1.
    EXPECT_EQ(objectPool[c].get<uint8_t>(OFS_SPY_TARGET), 1);
    runUntilPhaseLeaves(c, SPYPHASE_RUNNING);
    EXPECT_EQ(battleMissiles().count, 1);
    // Removing an entry must leave the list usable, with the count lowered and the remaining
    // missile still at index 0.
    EXPECT_EQ(battleMissiles().ids[0], own);
    EXPECT_FALSE(lists_->isFx(hostile));
    EXPECT_EQ(phase(c), SPYPHASE_IDLE);
}

TEST_F(IntelligenceIcbm, ALaunchedMissileHoldsItsLauncherUntilItIsDestroyed) {
    testsupport::AllowEmptyHook news("creation.aiEvent");
    const uint16_t c = centre(0, 10, 10);
    const uint16_t launcher = place(12, 1, 30, 30);
    const uint16_t missile = launchIcbm(launcher, 12, 12, 1);
    ASSERT_NE(missile, 0);
    // The launcher stores the id of its missile, and 0 means none. If the destruction left the id
    // in place, the launcher would stay tied to an object that no longer exists.
    EXPECT_EQ(objectPool[launcher].get<uint16_t>(OFS_LAUNCHED_MISSILE), missile);
    nextCard(0, 0);
    spies_->startCreditMission(c, ORDEM_SPY_ICBM, 0, 0, 0);
    runUntilPhaseLeaves(c, SPYPHASE_RUNNING);
    ASSERT_FALSE(lists_->isFx(missile));
    EXPECT_EQ(objectPool[launcher].get<uint16_t>(OFS_LAUNCHED_MISSILE), 0);
}

TEST_F(IntelligenceIcbm, ATakenOverMissileLandsWithinTheScatterOfItsTargetCell) {
    tIntelligenceTuning t = testTuning();
    // At odds of 50 the limiter would turn a fifth success in a row into a failure, and the
    // ownership check in the loop would stop the test.
    t.opOdds[11] = 100;  // every take-over succeeds, without the streak limiter
    spies_->setTuning(t);
    const uint16_t r = centre(1, 20, 20, 46);
    int lowX = 99, highX = -99, lowY = 99, highY = -99;
    for (int i = 0; i < 60; ++i) {
        // Each round starts with an empty list, a fresh missile and one virus, because a mission
        // spends its virus and a captured missile no longer counts as hostile.
        battleMissiles() = {};
        const uint16_t m = missileOf(0, 5, 5);
        objectPool[r].set<uint8_t>(OFS_VIRUS_READY, 1);
        nextCard(1, 0);
        // Cell 30, 40 is far enough from the edges of the 64-cell map that keeping the target
        // inside the map cannot cut off the scatter.
        spies_->startVirusMission(r, ORDEM_SPY_ICBM_RB, 0, 30, 40);
        ASSERT_EQ(objectPool[m].player, 1);
        const int dx = objectPool[m].get<uint8_t>(OFS_FX_TARGET_X) - 30;
        const int dy = objectPool[m].get<uint8_t>(OFS_FX_TARGET_Y) - 40;
        lowX = std::min(lowX, dx), highX = std::max(highX, dx);
        lowY = std::min(lowY, dy), highY = std::max(highY, dy);
    }
    // Type 12's area of 3: offsets -3..3 both ways, the ends reached.
    EXPECT_EQ(lowX, -3);
    EXPECT_EQ(highX, 3);
    EXPECT_EQ(lowY, -3);
    EXPECT_EQ(highY, 3);
}

TEST_F(IntelligenceIcbm, AVirusTakesTheMissileOverIntoTheInteriorEvenFromACornerCell) {
    const uint16_t r = centre(1, 20, 20, 46);
    objectPool[r].set<uint8_t>(OFS_VIRUS_READY, 3);
    const uint16_t first = missileOf(0, 5, 5);
    const uint16_t second = missileOf(0, 6, 6);
    nextCard(1, 0);
    spies_->startVirusMission(r, ORDEM_SPY_ICBM_RB, 0, 255, 255);  // far outside a 64-cell map
    EXPECT_EQ(objectPool[first].player, 1);
    EXPECT_EQ(battleMissiles().values[0], 1);
    const int tx = objectPool[first].get<uint8_t>(OFS_FX_TARGET_X), ty = objectPool[first].get<uint8_t>(OFS_FX_TARGET_Y);
    // Cells on the outermost ring are excluded, so on a side of 64 valid targets run from 1 to 62,
    // even after the scatter has been added.
    EXPECT_TRUE(tx >= 1 && tx <= kMapSide - 2 && ty >= 1 && ty <= kMapSide - 2) << tx << "," << ty;
    // The lower bound, 62 - 3 - 3 = 56, shows that the missile still goes to the requested corner
    // and is not sent elsewhere on the map.
    EXPECT_GE(tx, kMapSide - 2 - 3 - 3);
    // The next operation skips the missile already taken.
    EXPECT_EQ(spies_->hostileMissile(1), 1);
    EXPECT_EQ(battleMissiles().ids[1], second);
}

// --- order checks on every machine --------------------------------------------------------

TEST_F(IntelligenceMissions, ValidationRefusesWhatTheInterfaceRefusesWhereItChangesTheOutcome) {
    const uint16_t c = centre(0, 10, 10);
    // Player 1 moves to the other side, since RESEARCH is only accepted between players of one
    // side. Player 2 stays on the side of player 0 and serves as the accepted target.
    table_->info(1)->side = 1;
    struct Case {
        const char* what;
        int code;
        int target;
        bool allowed;
    };
    const Case cases[] = {
        {"INFO on an enemy", ORDEM_SPY_INFO, 1, true},
        {"INFO on oneself", ORDEM_SPY_INFO, 0, false},
        {"RESEARCH on the other side", ORDEM_SPY_RESEARCH, 1, false},
        {"RESEARCH on the same side", ORDEM_SPY_RESEARCH, 2, true},
        {"SIGHT on a player beyond the table", ORDEM_SPY_SIGHT, 7, false},
        {"FOG names no player", ORDEM_SPYFOG, 0, true},
    };
    for (const Case& k : cases) {
        // The order carries a cell and a target together, and which of them counts depends on the
        // code. FOG with target 0 passes although 0 is the sender himself, while INFO with the
        // same target is refused.
        const tOrder o{uint8_t(k.code), 3, 3, uint16_t(k.target), PATH_NONE};
        EXPECT_EQ(spyOrderAllowed(c, k.code, o), k.allowed) << k.what;
    }
    table_->setBattleStatus(PLSTATUS_LOST, 2);
    EXPECT_FALSE(spyOrderAllowed(c, ORDEM_SPY_RESEARCH, tOrder{ORDEM_SPY_RESEARCH, 0, 0, 2, PATH_NONE}));
    // Player 2 is put back into the game first, so the last refusal can only come from his being
    // hidden.
    table_->setBattleStatus(PLSTATUS_PLAYING, 2);
    table_->info(2)->hidden = 1;
    EXPECT_FALSE(spyOrderAllowed(c, ORDEM_SPY_INFO, tOrder{ORDEM_SPY_INFO, 0, 0, 2, PATH_NONE}));
}

TEST_F(IntelligenceMissions, TheResearchTreeSeesALockedCentreAsIdle) {
    const uint16_t c = centre(0, 10, 10);
    // The centre has no mission at this point and still counts as active: the answer depends on
    // the freeze and not on the mission phase. Object id 0 means no centre and must give 0 too.
    EXPECT_EQ(intelligenceCentreActive(c), 1);
    objectPool[c].freeze = 5;
    EXPECT_EQ(intelligenceCentreActive(c), 0);
    EXPECT_EQ(intelligenceCentreActive(0), 0);
}

}  // namespace
