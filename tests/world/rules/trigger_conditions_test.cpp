// Trigger conditions: every code against one prepared world, the comparison
// rule, players A and B, the other players, and index fields out of range.
#include <climits>

#include "trigger_eval_fixture.h"

namespace {

// Builds one fixed world of three players in SetUp, then puts single condition records to it and
// compares each answer with 0 or 1. Small builders fill in the fields a condition reads, the tests
// list the records as Case rows, and check runs each row through the fixture for a chosen
// evaluated player. The first test uses the prepared world as it is; later ones first change
// statuses, stances or tied amounts. The expected answers rest on the numbers in SetUp, so a
// change there can turn rows in several tests.
constexpr uint16_t kCritter = 50;
constexpr int32_t W_BUY = 0, W_DEATH = 2, W_KILL = 3, W_SELL = 5;

class TriggerConditions : public TriggerEvalFixture {
protected:
    void SetUp() override {
        TriggerEvalFixture::SetUp();
        // With 500, 800 and 500 credits, player 1 alone is richest while players 0 and 2 tie for
        // fewest, so the credit rows cover a clear lead, a loss and a tie.
        players->info(0)->credits = 500;
        players->info(1)->credits = 800;
        players->info(2)->credits = 500;
        players->info(0)->kind = PLKIND_HUMAN;
        players->info(0)->tribute[1] = 300;
        types_[kCritter].ground = 1;
        // Two tanks for player 0, one for player 1 and none for player 2: "bring at least 1" holds
        // for players 0 and 1 together, "at least 2" fails on player 1.
        place(T_TANK, 0, 11, 11);
        place(T_TANK, 0, 12, 12);
        place(T_TANK, 1, 13, 13);
        place(kCritter, PLAYER_NEUTRAL, 14, 14);
        // Kills of 3, 3 and 1 tie players 0 and 1 for the most and leave player 2 alone with the
        // fewest.
        setStat(0, W_KILL, T_TANK, 3);
        setStat(1, W_KILL, T_TANK, 3);
        setStat(2, W_KILL, T_TANK, 1);
        setStat(0, W_BUY, T_TANK, 2);
        setStat(0, W_SELL, T_TANK, 1);
        setStat(0, W_DEATH, SEL_ANY, 4);
        // Counters 3 and 5 hold the same 7, so comparing them passes for equal and at least but
        // fails for below. Counter 5 is also what index 3 reaches when player 2's number is added.
        triggers_.counter[3] = 7;
        triggers_.counter[5] = 7;
        // Timer 2 has run down and timer 3 is still running. Timer 4 is not set here, because the
        // rows need one that is stopped.
        triggers_.cdTimer[2] = 0;
        triggers_.cdTimer[3] = 5;
        triggers_.sw[9] = 1;
        clockSeconds_ = 65;  // 1:05 of game time
        appState.gameSetup.aiDifficulty = 1;
    }
    // Comparison 0 asks for at least the value, 2 for exactly the value, and other numbers for at
    // most the value, as the row with 7 shows. The defaults therefore ask for at least 0.
    static tItemFields at(uint8_t code, uint16_t a, uint16_t selector, int32_t value = 0, uint8_t comparison = 0) {
        tItemFields f = item(code, value, comparison);
        f.playersA = a;
        f.selector = selector;
        return f;
    }
    // The selector is fixed to the tank. The critter row gets it too and still expects a count of
    // exactly 1 beside three tanks, so that condition must not count by this selector.
    tItemFields inArea(uint8_t code, uint16_t a, int32_t value = 0, uint8_t comparison = 0) {
        tItemFields f = at(code, a, T_TANK, value, comparison);
        f.location = uint8_t(area_);
        return f;
    }
    // Takes the record by value, so calls can be nested around a fresh record without changing a
    // shared one.
    static tItemFields withByte(tItemFields f, uint8_t b) {
        f.valueByte = b;
        return f;
    }
    static tItemFields withB(tItemFields f, uint16_t b) {
        f.playersB = b;
        return f;
    }
    // Comparison 2 makes the match exact. With perPlayer set, the evaluated player's number is
    // added to the index: index 3 reads counter 5 for player 2 and counter 4 for player 1.
    static tItemFields counterAt(uint8_t index, uint8_t perPlayer, int32_t value) {
        tItemFields f = item(TRIGCOND_COUNTER, value, 2);
        f.index = index;
        f.perPlayer = perPlayer;
        return f;
    }
    // The condition holds once the game clock has reached the given time. At 65 seconds 1:05 (60 +
    // 5) passes and 1:06 (66) does not.
    static tItemFields clock(uint8_t minutes, uint8_t seconds) {
        tItemFields f = item(TRIGCOND_ELAPSED);
        f.minutes = minutes;
        f.seconds = seconds;
        return f;
    }
    // The first counter index travels in the 32-bit value and the second in a byte field. An
    // unknown comparison such as 9 is false here, unlike in the value conditions, where it means
    // at most.
    static tItemFields compare(int32_t a, uint8_t b, uint8_t how) {
        tItemFields f = withByte(item(TRIGCOND_COUNTERS_COMPARE, a), how);
        f.index = b;
        return f;
    }
    struct Case {
        const char* what;
        tItemFields f;
        int32_t player;
        int expected;
    };
    // Uses EXPECT rather than ASSERT, so one wrong row is reported by its text and the remaining
    // rows still run.
    void check(std::initializer_list<Case> cases) {
        for (const Case& c : cases) EXPECT_EQ(test(c.f, c.player), c.expected) << c.what;
    }
};

TEST_F(TriggerConditions, EveryCodeAnswersFromTheWorldItReads) {
    // A player mask has one bit per player, 1 << p. The event bit instead names the evaluated
    // player, so the same record reads 800 credits when player 1 is evaluated.
    const uint16_t P0 = 1, P1 = 2, P2 = 4, EV = TRIGPL_EVENT_PLAYER;
    // A set passes when each of its players does: deaths of exactly 4 hold for player 0 but fail
    // for players 0 and 1 together. The opponents row expects 2 for player 0, so his ally, player
    // 2, is counted as well. The last two masks name no existing player and are false even though
    // "at least 0" would suit anyone.
    check({
        {"credits at least", at(TRIGCOND_CREDITS, P0, 0, 500, 0), 0, 1},
        {"credits exactly", at(TRIGCOND_CREDITS, P0, 0, 500, 2), 0, 1},
        {"credits at most", at(TRIGCOND_CREDITS, P0, 0, 499, 1), 0, 0},
        {"other comparison values mean at most", at(TRIGCOND_CREDITS, P0, 0, 500, 7), 0, 1},
        {"the event player is A", at(TRIGCOND_CREDITS, EV, 0, 800, 0), 1, 1},
        {"stance of A toward B", withB(at(TRIGCOND_STANCE, P0, 0), P1), 0, 1},
        {"stance of A toward an ally", withB(at(TRIGCOND_STANCE, P0, 0), P2), 0, 0},
        {"bring: every player of the set", inArea(TRIGCOND_BRING, P0 | P1, 1, 0), 0, 1},
        {"bring: one player short", inArea(TRIGCOND_BRING, P0 | P1, 2, 0), 0, 0},
        {"bring none: a player without any", inArea(TRIGCOND_BRING, P2, 0, 1), 0, 1},
        {"most at", inArea(TRIGCOND_MOST_AT, P0), 0, 1},
        {"most at: another has more", inArea(TRIGCOND_MOST_AT, P1), 0, 0},
        {"fewest at", inArea(TRIGCOND_FEWEST_AT, P2), 0, 1},
        {"fewest at: another has fewer", inArea(TRIGCOND_FEWEST_AT, P0), 0, 0},
        {"bought", at(TRIGCOND_BOUGHT, P0, T_TANK, 2, 2), 0, 1},
        {"counter", counterAt(3, 0, 7), 0, 1},
        {"counter plus the evaluated player", counterAt(3, 1, 7), 2, 1},
        {"counter plus another player", counterAt(3, 1, 7), 1, 0},
        {"timer run down", item(TRIGCOND_TIMER_EXPIRED, 2), 0, 1},
        {"timer still running", item(TRIGCOND_TIMER_EXPIRED, 3), 0, 0},
        {"timer stopped", item(TRIGCOND_TIMER_EXPIRED, 4), 0, 0},
        {"most credits", at(TRIGCOND_MOST_CREDITS, P1, 0), 0, 1},
        {"most credits: another has more", at(TRIGCOND_MOST_CREDITS, P0, 0), 0, 0},
        {"most kills: a tie passes", at(TRIGCOND_MOST_KILLS, P0, T_TANK), 0, 1},
        {"most kills: fewer", at(TRIGCOND_MOST_KILLS, P2, T_TANK), 0, 0},
        {"kills", at(TRIGCOND_KILLS, P2, T_TANK, 1, 2), 0, 1},
        {"fewest credits: a tie passes", at(TRIGCOND_FEWEST_CREDITS, P0, 0), 0, 1},
        {"fewest credits: the tie holds for the other too", at(TRIGCOND_FEWEST_CREDITS, P2, 0), 0, 1},
        {"fewest credits: more", at(TRIGCOND_FEWEST_CREDITS, P1, 0), 0, 0},
        {"fewest kills", at(TRIGCOND_FEWEST_KILLS, P2, T_TANK), 0, 1},
        {"fewest kills: more", at(TRIGCOND_FEWEST_KILLS, P0, T_TANK), 0, 0},
        {"always", item(TRIGCOND_ALWAYS), 0, 1},
        {"opponents", at(TRIGCOND_OPPONENTS, P0, 0, 2, 2), 0, 1},
        {"deaths", at(TRIGCOND_DEATHS, P0, SEL_ANY, 4, 2), 0, 1},
        {"deaths: one of the set fails", at(TRIGCOND_DEATHS, P0 | P1, SEL_ANY, 4, 2), 0, 0},
        {"research without a research tree", at(TRIGCOND_RESEARCHED, P0, 0), 0, 0},
        {"switch", withByte(item(TRIGCOND_SWITCH, 9), 1), 0, 1},
        {"switch of another value", withByte(item(TRIGCOND_SWITCH, 9), 0), 0, 0},
        {"elapsed 0:00", clock(0, 0), 0, 1},
        {"elapsed 0:59", clock(0, 59), 0, 1},
        {"elapsed 1:05", clock(1, 5), 0, 1},
        {"elapsed 1:06", clock(1, 6), 0, 0},
        {"transferred", withB(at(TRIGCOND_TRANSFERRED, P0, 0, 300, 2), P1), 0, 1},
        {"transferred to another", withB(at(TRIGCOND_TRANSFERRED, P0, 0, 300, 2), P2), 0, 0},
        {"sold", at(TRIGCOND_SOLD, P0, T_TANK, 1, 2), 0, 1},
        {"player kind", withByte(at(TRIGCOND_PLAYER_STATE, P0, 0), PLKIND_HUMAN), 0, 1},
        {"player kind of a computer", withByte(at(TRIGCOND_PLAYER_STATE, P1, 0), PLKIND_HUMAN), 0, 0},
        {"counters equal", compare(3, 5, 4), 0, 1},
        {"counters below", compare(3, 5, 0), 0, 0},
        {"counters at least", compare(3, 5, 3), 0, 1},
        {"counters: unknown comparison", compare(3, 5, 9), 0, 0},
        {"all allied with an enemy pair", withByte(item(TRIGCOND_ALL_ALLIED), 0), 0, 0},
        {"all at least neutral with an enemy pair", withByte(item(TRIGCOND_ALL_ALLIED), 1), 0, 0},
        {"critters in the location", inArea(TRIGCOND_CRITTERS_AT, 0, 1, 2), 0, 1},
        {"difficulty", withByte(item(TRIGCOND_DIFFICULTY), 1), 0, 1},
        {"another difficulty", withByte(item(TRIGCOND_DIFFICULTY), 2), 0, 0},
        {"code 0", item(0), 0, 0},
        {"code 27", item(27), 0, 0},
        {"a mask naming nobody", at(TRIGCOND_CREDITS, 0x0E00, 0, 0, 0), 0, 0},
        {"a mask bit beyond the player count", at(TRIGCOND_CREDITS, 1u << 5, 0, 0, 0), 0, 0},
    });
}

TEST_F(TriggerConditions, LostPlayersLeaveTheSetsAndTheOtherPlayers) {
    // With both others out, player 0 has nobody to be compared with, so the most and the fewest
    // conditions hold for him alike.
    players->setBattleStatus(PLSTATUS_LOST, 1);
    players->setBattleStatus(PLSTATUS_LOST, 2);
    const uint16_t P0 = 1, P1 = 2;
    // Bring and deaths are true over a set emptied by defeat, even with amounts the player does
    // not have. Credits needs one player out of the mask and is false instead, even for at least
    // 0. The event bit skips the status check, so lost player 1 still answers with his 800.
    check({
        {"most at with no other player", inArea(TRIGCOND_MOST_AT, P0), 0, 1},
        {"fewest at with no other player", inArea(TRIGCOND_FEWEST_AT, P0), 0, 1},
        {"most credits with no other player", at(TRIGCOND_MOST_CREDITS, P0, 0), 0, 1},
        {"fewest credits with no other player", at(TRIGCOND_FEWEST_CREDITS, P0, 0), 0, 1},
        {"most kills with no other player", at(TRIGCOND_MOST_KILLS, P0, T_TANK), 0, 1},
        {"fewest kills with no other player", at(TRIGCOND_FEWEST_KILLS, P0, T_TANK), 0, 1},
        {"no opponents left", at(TRIGCOND_OPPONENTS, P0, 0, 0, 2), 0, 1},
        {"one player left is all allied", withByte(item(TRIGCOND_ALL_ALLIED), 0), 0, 1},
        {"bring over an empty set", inArea(TRIGCOND_BRING, P1, 5, 0), 0, 1},
        {"deaths over an empty set", at(TRIGCOND_DEATHS, P1, SEL_ANY, 9, 2), 0, 1},
        {"A names only a lost player", at(TRIGCOND_CREDITS, P1, 0, 0, 0), 0, 0},
        {"the event bit names a lost player unchecked", at(TRIGCOND_CREDITS, TRIGPL_EVENT_PLAYER, 0, 800, 2), 1, 1},
    });
}

TEST_F(TriggerConditions, AllAlliedAsksForAlliesAndAtLeastNeutralAcceptsNeutrals) {
    // Every pair neutral, then every pair allied; one pair of stances is
    // one-way and the lower stance is the pair's relation.
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t b = 0; b < 3; ++b)
            if (a != b) players->setStance(STATUS_NEUTRAL, b, a);
    check({
        {"all allied with only neutral pairs", withByte(item(TRIGCOND_ALL_ALLIED), 0), 0, 0},
        {"all at least neutral with only neutral pairs", withByte(item(TRIGCOND_ALL_ALLIED), 1), 0, 1},
    });
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t b = 0; b < 3; ++b)
            if (a != b) players->setStance(STATUS_ALLY, b, a);
    // Lowers one direction between players 1 and 2 and leaves the other allied; the pair then
    // counts as neutral, which is enough to fail the whole condition.
    players->setStance(STATUS_NEUTRAL, 2, 1);
    check({{"all allied with one pair allied one way only", withByte(item(TRIGCOND_ALL_ALLIED), 0), 0, 0}});
    // Undoing just that one stance shows that it alone caused the failure before.
    players->setStance(STATUS_ALLY, 2, 1);
    check({{"all allied with every pair allied", withByte(item(TRIGCOND_ALL_ALLIED), 0), 0, 1}});
}

TEST_F(TriggerConditions, TiesPassTheMostAndFewestComparisonsForEveryTiedPlayer) {
    // Every player: 500 credits, 3 kills and two tanks in the location.
    players->info(1)->credits = 500;
    setStat(2, W_KILL, T_TANK, 3);
    // Raises player 1 from one tank to two and player 2 from none to two, level with the two that
    // player 0 has from SetUp.
    place(T_TANK, 1, 15, 15);
    place(T_TANK, 2, 16, 16);
    place(T_TANK, 2, 17, 17);
    const uint8_t codes[] = {TRIGCOND_MOST_AT,      TRIGCOND_FEWEST_AT,      TRIGCOND_MOST_CREDITS,
                             TRIGCOND_FEWEST_CREDITS, TRIGCOND_MOST_KILLS, TRIGCOND_FEWEST_KILLS};
    for (uint8_t code : codes)
        for (uint16_t a : {1, 2, 4}) EXPECT_EQ(test(inArea(code, a), 0), 1) << "code " << int(code) << " mask " << a;
    // One more tank for player 2 breaks the tie both ways (a new evaluation
    // counts again).
    place(T_TANK, 2, 18, 18);
    // Location counts are kept from one condition to the next. Without clearing them the new tank
    // would go unseen and the old tie of two each would still pass.
    locations_.clearCounts(-1);
    // Player 2 now has three tanks against two, so player 0 no longer has the most and player 2 no
    // longer the fewest.
    EXPECT_EQ(test(inArea(TRIGCOND_MOST_AT, 1), 0), 0);
    EXPECT_EQ(test(inArea(TRIGCOND_FEWEST_AT, 4), 0), 0);
}

TEST_F(TriggerConditions, IndexFieldsOutsideTheirTablesAreFalse) {
    // Several rows ask for the value 0, so an index that was quietly read as 0 would pass and be
    // noticed. Counter 31 plus player 2 gives 33, and 256 cut to a byte would become switch 0. The
    // selector row differs: 500 counts as no kills at all, so "exactly 0" is true.
    check({
        {"counter index plus player past the table", counterAt(31, 1, 0), 2, 0},
        {"timer 32", item(TRIGCOND_TIMER_EXPIRED, 32), 0, 0},
        {"timer -1", item(TRIGCOND_TIMER_EXPIRED, -1), 0, 0},
        {"timer INT_MAX", item(TRIGCOND_TIMER_EXPIRED, INT_MAX), 0, 0},
        {"switch 256", withByte(item(TRIGCOND_SWITCH, 256), 0), 0, 0},
        {"switch -5", withByte(item(TRIGCOND_SWITCH, -5), 0), 0, 0},
        {"counters compared past the table", compare(40, 3, 4), 0, 0},
        {"counters compared with index 200", compare(3, 200, 4), 0, 0},
        {"selector past the count rows", at(TRIGCOND_KILLS, 1, 500, 0, 2), 0, 1},
    });
}

}  // namespace
