// Trigger evaluation, timers, switch words, flag areas and the resolution of
// battle results, on the map fixture with recording result hooks.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "trigger_eval_fixture.h"

namespace {

// Runs whole evaluations and result resolutions, then checks what they leave in the triggers, the
// players and a shared record of hook calls. SetUp points the result hooks at lambdas that capture
// nothing, so they write to the global record, which is emptied for each test. Tests either add
// triggers and call evaluate, or write results by hand and call resolveResults. The flag tests
// build on the same setup with one capture area for player 0. The current turn is fixed at 40,
// which the expected end ticks and decision lines rely on.
struct Recorded {
    std::vector<std::string> announced;
    std::vector<std::string> decided;  // "p won@turn"
    std::vector<uint16_t> guarded;
    // INT_MAX stands for an end tick that was never set, and tests compare with it to show that
    // the battle goes on.
    int32_t endTick = INT_MAX;
    // localDefeat stays at -1 until the hook runs; after that 0 is a win and 1 a defeat.
    int32_t localEnds = 0, localDefeat = -1, victories = 0;
    std::string nextMap;
} seen;

class TriggerEvaluation : public TriggerEvalFixture {
protected:
    void SetUp() override {
        TriggerEvalFixture::SetUp();
        // The record outlives the fixture, so without this reset the calls of one test would be
        // counted in the next.
        seen = Recorded{};
        tTriggerResultHooks& h = triggerResultHooks;
        // A constant turn makes results predictable: an end tick 25 turns on is 65, and decisions
        // read "@40".
        h.currentTurn = [] { return 40; };
        h.setEndTick = [](int32_t t) { seen.endTick = t; };
        h.announce = [](const char* line) { seen.announced.emplace_back(line); };
        h.endLocalBattle = [](int32_t, const char*, int32_t defeat) {
            ++seen.localEnds;
            seen.localDefeat = defeat;
        };
        h.queueGuard = [](uint16_t id) { seen.guarded.push_back(id); };
        h.recordVictory = [](const char* next) {
            ++seen.victories;
            seen.nextMap = next;
        };
        h.resultDecided = [](int32_t p, int32_t won, int32_t turn) {
            seen.decided.push_back(std::to_string(p) + (won ? " won@" : " lost@") + std::to_string(turn));
        };
    }
    // isExec holds one bit per player, so a trigger done for players 0 and 2 has bits 0x5.
    bool done(uint16_t t, int p) const { return (triggers_.triggerPool[t].isExec >> p) & 1; }
    int32_t status(int p) const { return players->battleStatus(p); }
};

TEST_F(TriggerEvaluation, ATriggerWithoutConditionsOrActionsFiresOnceForEachPlayerOfItsMask) {
    const uint16_t t = trigger(0x5);                      // players 0 and 2
    const uint16_t ev = trigger(TRIGPL_EVENT_PLAYER);     // the event bit of a trigger mask is player 0
    const uint16_t failing = trigger(0x7, {item(TRIGCOND_SWITCH, 3)});
    triggers_.sw[3] = 1;  // valueByte 0 wanted: never holds
    triggers_.evaluate();
    EXPECT_TRUE(done(t, 0) && done(t, 2));
    EXPECT_FALSE(done(t, 1));
    EXPECT_TRUE(done(ev, 0));
    EXPECT_FALSE(done(ev, 1) || done(ev, 2));
    EXPECT_EQ(triggers_.triggerPool[failing].isExec, 0);
    // fired describes the latest evaluation by trigger and player, while isExec lasts. That is why
    // this entry falls back to 0 after the second call although the trigger remains done.
    EXPECT_EQ(triggers_.fired[t][0], 1);
    triggers_.evaluate();
    EXPECT_EQ(triggers_.fired[t][0], 0) << "a done trigger is not evaluated again";
}

TEST_F(TriggerEvaluation, ConditionsStopAtTheFirstThatFails) {
    // The second condition would read the location counts; the first already fails.
    const uint16_t t = trigger(1, {item(TRIGCOND_SWITCH, 1), item(TRIGCOND_ALWAYS)});
    // The condition wants the switch at 0, so 1 fails it, and the condition after it, which holds,
    // cannot save the trigger.
    triggers_.sw[1] = 1;
    triggers_.evaluate();
    EXPECT_EQ(triggers_.fired[t][0], 0);
    triggers_.sw[1] = 0;
    // A trigger whose conditions failed is not marked done, so the next evaluation tests it again
    // and it can still fire.
    triggers_.evaluate();
    EXPECT_EQ(triggers_.fired[t][0], 1);
}

TEST_F(TriggerEvaluation, ATimerThatRanDownIsSeenByExactlyOneEvaluation) {
    // One tick takes the timer from 2 to 1, still running. The next takes it to 0, and a further
    // one must not push it to -1, because that value means stopped and would hide the expiry.
    triggers_.cdTimer[1] = 2;
    triggers_.tickTimers();
    const uint16_t early = trigger(1, {item(TRIGCOND_TIMER_EXPIRED, 1)});
    triggers_.evaluate();
    EXPECT_EQ(triggers_.fired[early][0], 0) << "a running timer has not expired";
    triggers_.tickTimers();
    triggers_.tickTimers();  // stays at 0
    EXPECT_EQ(triggers_.cdTimer[1], 0);
    triggers_.evaluate();
    EXPECT_EQ(triggers_.fired[early][0], 1);
    // The evaluation that saw the timer at 0 also stops it, so one expiry is not reported twice.
    EXPECT_EQ(triggers_.cdTimer[1], -1);
    // Added only after the timer was stopped; had it stayed at 0, this fresh trigger would fire.
    const uint16_t late = trigger(1, {item(TRIGCOND_TIMER_EXPIRED, 1)});
    triggers_.evaluate();
    EXPECT_EQ(triggers_.fired[late][0], 0);
}

TEST_F(TriggerEvaluation, FormatTimerShowsMinutesAndSecondsWithinNineBytes) {
    struct Case {
        int32_t turns;
        const char* text;
    };
    // Five turns make a second and the rest is dropped: 7499 / 5 = 1499 seconds, or 24:59, and 4
    // turns still show 00:00. Negative values, such as a stopped timer, show zero. INT_MAX would
    // be over seven million minutes and is capped at 99999:59, whose eight characters and
    // terminator exactly fill the nine bytes.
    const Case cases[] = {{7500, "25:00"}, {7499, "24:59"}, {-1, "00:00"}, {0, "00:00"}, {4, "00:00"},
                          {5, "00:01"}, {-7, "00:00"}, {INT_MAX, "99999:59"}};
    for (const Case& c : cases) {
        triggers_.cdTimer[6] = c.turns;
        // Four spare bytes filled with a marker let a write past the promised size show up instead
        // of damaging the stack.
        char copy[kTimerTextBytes + 4];
        std::memset(copy, 'x', sizeof copy);
        EXPECT_STREQ(triggers_.formatTimer(6, copy), c.text) << c.turns;
        EXPECT_STREQ(copy, c.text);
        EXPECT_EQ(copy[kTimerTextBytes], 'x') << "nothing written past the 9 bytes";
    }
    EXPECT_STREQ(triggers_.formatTimer(32), "00:00") << "a timer index out of range";
    EXPECT_STREQ(triggers_.formatTimer(-3), "00:00");
}

TEST_F(TriggerEvaluation, SwitchesTwoFortyOnTravelAsOneWord) {
    triggers_.sw[240] = 1;
    triggers_.sw[241] = 2;
    triggers_.sw[255] = 1;
    triggers_.sw[239] = 1;
    // Bit n stands for switch 240 + n, so switches 240, 241 and 255 give 0x0001 + 0x0002 + 0x8000
    // = 0x8003. Switch 239 is left out, and the 2 in switch 241 shrinks to a single bit.
    EXPECT_EQ(triggers_.packCampaignSwitches(), 0x8003);
    cTriggers next;
    next.sw[10] = 4;
    // Set beforehand to show that unpacking also clears the switches whose bit is 0, rather than
    // just adding the ones that are set.
    next.sw[242] = 1;
    next.unpackCampaignSwitches(0x8003);
    EXPECT_EQ(next.sw[241], 1) << "a switch at 2 arrives as 1";
    EXPECT_EQ(next.sw[242], 0);
    EXPECT_EQ(next.sw[255], 1);
    EXPECT_EQ(next.sw[10], 4) << "switches below 240 stay";
}

TEST_F(TriggerEvaluation, ALoadedMapTakesTheCampaignWordOrTheCarriedOneAndConsumesTheCarry) {
    // Answers 0x0004 for one track and map name and 0 for anything else, so a wrong track or name
    // passed on would show in the packed word.
    triggerResultHooks.campaignSwitches = [](int32_t track, const char* name) {
        return uint16_t(track == 2 && std::strcmp(name, "M2.MAP") == 0 ? 0x0004 : 0);
    };
    appState.carrySwitches = 1;
    appState.carriedSwitches = 0x0001;
    presetCarriedSwitches(triggers_, 2, "M2.MAP");
    // Had the stored and the carried word been merged, this would read 0x0005. The carry is
    // consumed even though its word was not used.
    EXPECT_EQ(triggers_.packCampaignSwitches(), 0x0004) << "a campaign map takes its stored word";
    EXPECT_EQ(appState.carrySwitches, 0);
    appState.carrySwitches = 1;
    presetCarriedSwitches(triggers_, 0, "Next.MAP");
    EXPECT_EQ(triggers_.packCampaignSwitches(), 0x0001) << "outside a campaign the carried word";
    EXPECT_EQ(appState.carrySwitches, 0);
    // Switch 250 is not in the carried word 0x0001, so applying that word a second time would
    // clear it.
    triggers_.sw[250] = 1;
    presetCarriedSwitches(triggers_, 0, "Again.MAP");
    EXPECT_EQ(triggers_.sw[250], 1) << "a consumed carry presets nothing";
}

TEST_F(TriggerEvaluation, TwoWinnersWinAndEveryoneElseLosesSilently) {
    players->info(1)->name[0] = 'B';
    triggers_.result[0] = BAT_VITORIA;
    triggers_.result[2] = BAT_VITORIA;
    std::strcpy(appState.nextMapName, "Next.MAP");
    // Player 1 has no result of his own; he loses because others won.
    triggers_.resolveResults();
    EXPECT_EQ(status(0), PLSTATUS_WON);
    EXPECT_EQ(status(2), PLSTATUS_WON);
    EXPECT_EQ(status(1), PLSTATUS_LOST);
    EXPECT_EQ(int32_t{players->state(1)->resultCode}, 52);
    EXPECT_EQ(int32_t{players->state(1)->outcome}, 1);
    EXPECT_EQ(int32_t{players->state(0)->controlMode}, 2);
    EXPECT_TRUE(seen.announced.empty()) << "no defeat is announced when someone won";
    EXPECT_EQ(seen.endTick, 65) << "the end tick is the turn of the win + 25";
    EXPECT_EQ(seen.localEnds, 1);
    EXPECT_EQ(seen.localDefeat, 0);
    EXPECT_EQ(appState.battleResult[0], 0);
    EXPECT_EQ(seen.victories, 1);
    EXPECT_EQ(seen.nextMap, "Next.MAP");
    // Decisions are reported once per player in player order, not winners first.
    EXPECT_EQ(seen.decided, (std::vector<std::string>{"0 won@40", "1 lost@40", "2 won@40"}));
    // Resolving resets the results, so a later resolution does not act on the same ones again.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(triggers_.result[p], BAT_CONTINUE);
}

TEST_F(TriggerEvaluation, ADefeatWithoutAWinnerIsAnnouncedUnlessThePlayerIsHidden) {
    std::strcpy(players->info(1)->name, "Ann");
    std::strcpy(players->info(1)->secondName, "Bob");
    players->info(1)->shared = 1;
    std::strcpy(players->info(2)->name, "Cid");
    // Hiding a player suppresses just the announcement; he is still marked as lost.
    players->info(2)->hidden = 1;
    triggers_.result[1] = BAT_DERROTA;
    triggers_.result[2] = BAT_DERROTA;
    triggers_.resolveResults();
    ASSERT_EQ(seen.announced.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so the wording after the
    // names stays free to change.
    EXPECT_EQ(seen.announced[0].rfind("Ann & Bob ", 0), 0u) << "the shared player's line names both";
    EXPECT_EQ(status(1), PLSTATUS_LOST);
    EXPECT_EQ(status(2), PLSTATUS_LOST);
    EXPECT_EQ(status(0), PLSTATUS_PLAYING) << "nobody wins when the last opponent loses";
    EXPECT_EQ(seen.endTick, INT_MAX);
    EXPECT_EQ(seen.localEnds, 0);
}

TEST_F(TriggerEvaluation, TheLocalPlayersDefeatEndsHisBattleAndBuiltInGamesStandHisUnitsDown) {
    map_.gameType = 3;
    const uint16_t a = place(T_TANK, 0, 3, 3);
    place(T_TANK, 1, 4, 4);
    triggers_.result[0] = BAT_DERROTA;
    triggers_.resolveResults();
    EXPECT_EQ(seen.localEnds, 1);
    EXPECT_EQ(seen.localDefeat, 1);
    EXPECT_EQ(appState.battleResult[0], 1);
    // Only the tank of the defeated local player is put on guard; the one of player 1 is not in
    // the list.
    EXPECT_EQ(seen.guarded, std::vector<uint16_t>{a});
    EXPECT_EQ(seen.victories, 0);
}

// A defeat with no winner stops the battle 25 turns on only when it takes the
// last human out: computers fight on among themselves, and so do humans
// while one of them still plays.
TEST_F(TriggerEvaluation, TheLastHumansDefeatEndsTheBattleAsAWinDoes) {
    struct tCase {
        const char* what;
        // Bit p makes player p human: 0x3 means players 0 and 1, and 0x0 leaves computers only.
        int32_t humans;  // bit per player
        int32_t loser;
        bool ends;
    };
    const tCase kCases[] = {
        {"the only human loses", 0x1, 0, true},
        {"a computer loses beside a human", 0x1, 1, false},
        {"a computer loses among computers", 0x0, 1, false},
        {"one of two humans loses", 0x3, 0, false},
    };
    for (const tCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture. Without this reset the end tick of 65 from the first case
        // would fail the cases that expect none.
        seen = Recorded{};
        for (int p = 0; p < 3; ++p) {
            players->info(p)->kind = (c.humans >> p) & 1 ? PLKIND_HUMAN : PLKIND_COMPUTER;
            players->setBattleStatus(PLSTATUS_PLAYING, p);
        }
        triggers_.result[c.loser] = BAT_DERROTA;
        triggers_.resolveResults();
        EXPECT_EQ(status(c.loser), PLSTATUS_LOST);
        EXPECT_EQ(seen.endTick, c.ends ? 65 : INT_MAX);
    }
}

TEST_F(TriggerEvaluation, AResultOfAPlayerAlreadyOutChangesNothing) {
    players->setBattleStatus(PLSTATUS_LOST, 1);
    triggers_.result[0] = BAT_VITORIA;
    triggers_.resolveResults();
    EXPECT_EQ(status(1), PLSTATUS_LOST);
    // Player 1 is absent because his defeat was settled earlier, while player 2, still playing,
    // loses to the winner.
    EXPECT_EQ(seen.decided, (std::vector<std::string>{"0 won@40", "2 lost@40"}));
}

class FlagAreas : public TriggerEvaluation {
protected:
    void SetUp() override {
        TriggerEvaluation::SetUp();
        types_[62].kind = TYPEKIND_UNIT;
        types_[62].ground = 1;
        types_[1].ground = 1;
        // Area 0 is the one belonging to player 0. Its second field is the switch, and with 0
        // there a capture defeats the flag's owner instead of setting a switch.
        triggers_.flagArea[0] = {uint8_t(area_), 0};
    }
    // A unit of type 1 of `owner` carrying `flagOwner`'s flag.
    uint16_t carrier(uint8_t owner, uint8_t flagOwner, int x, int y) {
        const uint16_t unit = place(1, owner, x, y);
        const uint16_t fx = lists_->allocFx();
        objectPool[fx].setType(186);
        objectPool[fx].player = flagOwner;
        // The unit refers to the carried flag by its object id. Whose flag it is comes from the
        // player of that object, not from the owner of the unit.
        objectPool[unit].set<uint16_t>(OFS_CARRIED_OBJECT, fx);
        return unit;
    }
};

TEST_F(FlagAreas, AnEnemyFlagInsideDefeatsItsOwner) {
    place(62, 1, 12, 12);
    triggers_.evaluate();
    EXPECT_EQ(status(1), PLSTATUS_LOST);
    EXPECT_EQ(status(0), PLSTATUS_PLAYING);
    // Indexed by the defeated player and holding the one who took his flag.
    EXPECT_EQ(triggers_.capturer[1], 0);
    EXPECT_EQ(seen.announced.size(), 1u);
}

TEST_F(FlagAreas, AFlagOfANonEnemyLyingInsideIsLeftAlone) {
    place(62, 2, 12, 12);  // player 2 is allied to 0
    triggers_.evaluate();
    EXPECT_EQ(status(2), PLSTATUS_PLAYING);
}

TEST_F(FlagAreas, WithASwitchACaptureOnlySetsItWhileTheFlagStaysInside) {
    triggers_.flagArea[0].sw = 7;
    carrier(0, 2, 15, 15);  // a carried flag counts whatever the relation
    triggers_.evaluate();
    EXPECT_EQ(triggers_.sw[7], 1);
    EXPECT_EQ(status(2), PLSTATUS_PLAYING);
    // The carrier stays where it is while the area loses its location, so a switch that came back
    // to 1 would mean the area was still being checked.
    triggers_.sw[7] = 0;
    triggers_.flagArea[0].location = 0;
    triggers_.evaluate();
    EXPECT_EQ(triggers_.sw[7], 0);
}

TEST_F(FlagAreas, InGameTypeFourACapturedPlayerLosesEveryObject) {
    map_.gameType = 4;
    const uint16_t c = carrier(0, 1, 15, 15);
    const uint16_t victim = place(T_TANK, 1, 30, 30);
    triggers_.evaluate();
    EXPECT_EQ(status(1), PLSTATUS_LOST);
    EXPECT_EQ(objectPool[c].state == ST_DYING, false) << "the carrier lives";
    // The tank was lost without a fight, yet it counts as a kill for player 0, whose unit brought
    // the flag in.
    EXPECT_EQ(players->statistic(STAT_KILL, T_TANK, 0), 1) << "the loss is credited to the capturer";
    (void)victim;
}

TEST_F(FlagAreas, TheFlagAreaCentreFallsBackToTheMapCentre) {
    int32_t x = 0, y = 0;
    triggers_.flagAreaCentre(0, x, y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 15);
    // SetUp gives a location to area 0 alone, so area 1 has none, and index 9 lies past the three
    // players; both fall back to the middle of the map.
    triggers_.flagAreaCentre(1, x, y);
    EXPECT_EQ(x, kMapSide / 2);
    triggers_.flagAreaCentre(9, x, y);
    EXPECT_EQ(y, kMapSide / 2);
}

}  // namespace
