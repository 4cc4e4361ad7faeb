// Trigger sets played through evaluation with their actions: keeping a
// trigger alive, results that stop later triggers, the zero timer, and the
// built-in rule sets' edge cases.
#include <string>
#include <vector>

#include "base/string_table.h"
#include "data_file_writer.h"
#include "test_support.h"
#include "trigger_eval_fixture.h"
#include "world/rules/trigger_actions.h"

namespace {

// Plays triggers through complete evaluations, conditions and actions together, and reads the
// outcome from counters, timers and player statuses. Tests add a trigger, attach its actions in
// the order they should run and call evaluate once or more; a counter raised by an action shows
// how often and for whom it ran. Several tests need a second evaluation because an expired timer
// or a last remaining player is noticed only there. The built-in rule sets are driven by the
// clock, a timer and statistics set by hand.
class TriggerPlay : public TriggerEvalFixture {
protected:
    // An action of `code` for the evaluated player.
    void action(uint16_t t, tItemFields f) {
        f.kind = uint8_t(f.kind | 0x80);
        // An action without players is given to the evaluated player, so a bare item acts for
        // whichever player its trigger fires for.
        if (f.playersA == 0) f.playersA = TRIGPL_EVENT_PLAYER;
        // Encoding comes last because the stored body is written from the fields as they stand,
        // including the defaults filled in above.
        f.encode(triggers_.itemPool[triggers_.addAction(t)].body);
    }
    // With perPlayer set, the evaluated player's number is added to the counter index, so counter
    // 0 becomes counter 2 for player 2.
    static tItemFields addTo(uint8_t counter, int32_t amount, uint8_t perPlayer = 0) {
        tItemFields f = item(TRIGACT_COUNTER, amount);
        f.index = counter;
        f.perPlayer = perPlayer;
        return f;
    }
    bool done(uint16_t t, int p) const { return (triggers_.triggerPool[t].isExec >> p) & 1; }
    // Writes the amount straight into the statistics, so the built-in rules find something for the
    // player although no object is on the map.
    void haveSomething(int p, uint16_t row, uint16_t n) { setStat(p, 6, row, n); }
};

TEST_F(TriggerPlay, PreserveRunsTheActionsAtEveryEvaluationItsConditionsHold) {
    const uint16_t t = trigger(1);
    action(t, addTo(0, 1));
    // Keeps the trigger from being marked done; without it the second evaluation would skip the
    // trigger and the counter would stay at 1.
    action(t, item(TRIGACT_PRESERVE));
    triggers_.evaluate();
    triggers_.evaluate();
    EXPECT_EQ(triggers_.counter[0], 2);
    EXPECT_FALSE(done(t, 0));
}

TEST_F(TriggerPlay, AResultStopsThePlayersLaterTriggersButNotTheRestOfTheDecidingOne) {
    const uint16_t deciding = trigger(1);
    // Placed before the counter action on purpose: the counter still rises, which shows that a
    // result does not cut short the trigger that decided it.
    action(deciding, item(TRIGACT_VICTORY));
    action(deciding, addTo(0, 1));
    const uint16_t later = trigger(1);
    action(later, addTo(1, 1));
    triggers_.evaluate();
    EXPECT_EQ(triggers_.counter[0], 1);
    EXPECT_EQ(triggers_.counter[1], 0);
    EXPECT_EQ(players->battleStatus(0), PLSTATUS_WON);
    // The skipped trigger is left undone rather than marked as having run.
    EXPECT_FALSE(done(later, 0));
}

TEST_F(TriggerPlay, OneTriggerFiredForTwoPlayersRunsItsActionsForEachAndIsDoneForBoth) {
    // Each player tests his own counter, so the action of player 0 on counter 0 leaves the
    // condition of player 2 on counter 2 untouched.
    tItemFields none = item(TRIGCOND_COUNTER, 0, 2);  // counter[p] == 0
    none.perPlayer = 1;
    const uint16_t t = trigger(0x5, {none});
    action(t, addTo(0, 1, 1));
    action(t, addTo(5, 10));
    triggers_.evaluate();
    EXPECT_EQ(triggers_.counter[0], 1);
    EXPECT_EQ(triggers_.counter[2], 1);
    EXPECT_EQ(triggers_.counter[5], 20) << "both players ran the actions";
    EXPECT_TRUE(done(t, 0) && done(t, 2));
    EXPECT_FALSE(done(t, 1));
}

TEST_F(TriggerPlay, ATimerSetToZeroExpiresAtTheNextEvaluation) {
    const uint16_t setter = trigger(1);
    // With no minutes or seconds given the timer is set to 0, which means run down, whereas -1
    // would mean stopped.
    action(setter, item(TRIGACT_SET_TIMER, 3));
    const uint16_t watcher = trigger(1, {item(TRIGCOND_TIMER_EXPIRED, 3)});
    action(watcher, addTo(0, 1));
    triggers_.evaluate();
    EXPECT_EQ(triggers_.counter[0], 0) << "conditions were tested before the timer was set";
    EXPECT_EQ(triggers_.cdTimer[3], 0) << "a timer set during this evaluation stays for the next";
    // The setter is already done and does not set the timer again, so the watcher sees the 0 once
    // and the timer is then stopped.
    triggers_.evaluate();
    EXPECT_EQ(triggers_.counter[0], 1);
    EXPECT_EQ(triggers_.cdTimer[3], -1);
}

// A repeating alarm: the trigger that watches timer 3 sets it again. The
// restarted timer keeps running (it is not stopped as one that ran down), is
// not seen again before its new count has run down, and then is.
TEST_F(TriggerPlay, ATimerRestartedByTheActionOfItsOwnExpiryRunsItsNewCountAndExpiresAgain) {
    constexpr int32_t kTimer = 3, kRestartTurns = 1 * kTurnsPerSecond;
    const uint16_t watcher = trigger(1, {item(TRIGCOND_TIMER_EXPIRED, kTimer)});
    action(watcher, addTo(0, 1));
    tItemFields restart = item(TRIGACT_SET_TIMER, kTimer);
    // Must match the factor 1 in kRestartTurns, which the checks below use as the new count.
    restart.seconds = 1;
    action(watcher, restart);
    action(watcher, item(TRIGACT_PRESERVE));
    // Starts with the timer already run down, so the first alarm comes without any ticks.
    triggers_.cdTimer[kTimer] = 0;
    triggers_.evaluate();
    EXPECT_EQ(triggers_.counter[0], 1);
    EXPECT_EQ(triggers_.cdTimer[kTimer], kRestartTurns) << "restarted, not stopped";
    // Starting at 1 ticks one turn less than the full count, so exactly one turn remains.
    // Evaluating after each tick shows that a running timer sets nothing off.
    for (int t = 1; t < kRestartTurns; ++t) {
        triggers_.tickTimers();
        triggers_.evaluate();
    }
    EXPECT_EQ(triggers_.counter[0], 1) << "a turn is left on the new count";
    EXPECT_EQ(triggers_.cdTimer[kTimer], 1);
    triggers_.tickTimers();
    triggers_.evaluate();
    EXPECT_EQ(triggers_.counter[0], 2);
    EXPECT_EQ(triggers_.cdTimer[kTimer], kRestartTurns);
}

// In the map's own game, when a player has left and the players who stay are
// allies with a human among them, those who stay win with the allies' text;
// a player who left or lost before is not told of that victory.
TEST_F(TriggerPlay, ThoseWhoStayAfterALeaverWinAndNobodyElse) {
    constexpr int32_t kOtherWon = 446, kAlliesLeft = 448;
    // One entry more than the highest index used, so that text 448 exists; the rest stay empty.
    std::vector<std::string> texts(kAlliesLeft + 1, "");
    // A text of its own for the other outcome lets the comparison tell a wrong message from the
    // right one.
    texts[kOtherWon] = "Another side won.";
    texts[kAlliesLeft] = "Your enemies left: you and your allies win.";
    DataFileWriter data;
    data.addSection("[STRING]", buildStringSection(texts));
    testsupport::TempDir dir;
    ASSERT_TRUE(data.write(dir.file("strings.dat")));
    cStringTable table;
    ASSERT_EQ(table.load(dir.file("strings.dat"), "[STRING]"), 1);
    // Puts the global string table back on any way out of the test. Being declared after the
    // table, it is destroyed first, so the global does not point at a table that is gone.
    struct Use {
        cStringTable* saved;
        ~Use() { strings = saved; }
    } use{strings};
    strings = &table;
    const struct {
        const char* what;
        int32_t lost;  // a player the scenario beat before, -1 none
    } cases[] = {{"player 2 left", -1}, {"player 2 left, player 1 was beaten", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        players->info(0)->kind = PLKIND_HUMAN;
        // Both cases run in one fixture, so statuses, quit marks and result texts of the first
        // must be wiped before the second.
        for (int32_t p = 0; p < 3; ++p) {
            players->setBattleStatus(PLSTATUS_PLAYING, p);
            players->state(p)->quit[0] = 0;
            players->state(p)->resultText[0] = 0;
        }
        // Both directions are set, because one call changes the stance of one player toward the
        // other only.
        players->setStance(STATUS_ALLY, 1, 0);
        players->setStance(STATUS_ALLY, 0, 1);
        // The quit mark is what sets a leaver apart from a beaten player, since both have the
        // status lost.
        players->state(2)->quit[0] = 1;
        players->setBattleStatus(PLSTATUS_LOST, 2);
        if (c.lost >= 0) players->setBattleStatus(PLSTATUS_LOST, c.lost);
        triggers_.evaluate();
        for (int32_t p = 0; p < 3; ++p) {
            SCOPED_TRACE(testing::Message() << "player " << p);
            const bool stayed = p != 2 && p != c.lost;
            EXPECT_EQ(players->battleStatus(p), stayed ? PLSTATUS_WON : PLSTATUS_LOST);
            // Compares two truth values, so it fails both when a staying player lacks the text and
            // when someone else received it.
            EXPECT_EQ(std::string(players->state(p)->resultText) == texts[kAlliesLeft], stayed)
                << players->state(p)->resultText;
        }
    }
}

TEST_F(TriggerPlay, GameTypeThreeDefeatsAnEmptyPlayerAndTheLastOneWinsAtTheNextEvaluation) {
    players->setBattleStatus(PLSTATUS_LOST, 2);
    // Player 1 is given nothing, which makes him the empty player these rules defeat; player 0
    // needs an entry to survive.
    haveSomething(0, SEL_ANY, 3);
    triggers_.buildStandardRules(3);
    triggers_.evaluate();
    EXPECT_EQ(players->battleStatus(1), PLSTATUS_LOST);
    EXPECT_EQ(players->battleStatus(0), PLSTATUS_PLAYING) << "nobody wins when the last opponent loses";
    // The defeat is settled by the first call, so the rule for a last remaining player can hold
    // only from the second.
    triggers_.evaluate();
    EXPECT_EQ(players->battleStatus(0), PLSTATUS_WON);
}

TEST_F(TriggerPlay, GameTypeOneDefeatsAPlayerWithoutBuildingsOnlyFromFiveMinutes) {
    players->setBattleStatus(PLSTATUS_LOST, 2);
    for (int p = 0; p < 2; ++p) haveSomething(p, SEL_ANY, 3);
    // Both players own something, but only player 0 has a building, so the lack of buildings alone
    // can defeat player 1.
    haveSomething(0, SEL_BUILDING, 1);
    triggers_.buildStandardRules(1);
    // 299 seconds is 4:59 and 300 is 5:00, the two sides of the limit.
    clockSeconds_ = 299;
    triggers_.evaluate();
    EXPECT_EQ(players->battleStatus(1), PLSTATUS_PLAYING);
    clockSeconds_ = 300;
    triggers_.evaluate();
    EXPECT_EQ(players->battleStatus(1), PLSTATUS_LOST) << "units left do not save him";
}

TEST_F(TriggerPlay, GameTypeFourGivesFlagsAtTenMinutesOnlyToThePlayersStillPlayingEachForHimself) {
    types_[62].kind = TYPEKIND_UNIT;
    types_[62].ground = 1;
    // Three different places, so a flag area that ended up at another player's start would be
    // noticed.
    const int starts[3][2] = {{12, 12}, {30, 12}, {30, 30}};
    for (int p = 0; p < 3; ++p) {
        players->info(p)->startX = starts[p][0];
        players->info(p)->startY = starts[p][1];
        haveSomething(p, SEL_ANY, 3);
        // Replaces the stances from the fixture, alliance included, so that each player stands
        // alone.
        for (int q = 0; q < 3; ++q)
            if (q != p) players->info(p)->stance[q] = STATUS_ENEMY;
    }
    triggers_.buildStandardRules(4);
    // Player 1 is out before the ten minutes run down.
    players->setBattleStatus(PLSTATUS_LOST, 1);
    triggers_.evaluate();
    EXPECT_EQ(triggers_.flagArea[0].location, 0) << "no flag area before the ten minutes";
    // Puts the timer at run down by hand instead of ticking through ten minutes.
    triggers_.cdTimer[1] = 0;
    triggers_.evaluate();
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE("player " + std::to_string(p));
        int flags = 0;
        // The walk keeps its position in the lists, so it is started again for each player; id 0
        // marks its end.
        lists_->beginUnitWalk();
        for (uint16_t id = lists_->nextUnit(); id != 0; id = lists_->nextUnit()) {
            const tObject& o = objectPool[id];
            if (o.tipo == 62 && o.player == p) ++flags;
        }
        const bool playing = p != 1;
        EXPECT_EQ(flags, playing ? 1 : 0);
        EXPECT_EQ(triggers_.flagArea[p].location != 0, playing);
        if (!playing) continue;
        int32_t x = 0, y = 0;
        triggers_.flagAreaCentre(p, x, y);
        EXPECT_EQ(x, starts[p][0]);
        EXPECT_EQ(y, starts[p][1]);
    }
}

}  // namespace
