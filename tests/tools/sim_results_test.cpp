// The headless runner plays the demo scenario to its decided results: the
// result lines, the 25 turns after a win, and the checksums of both runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_copy.h"
#include "sim/battle_runner.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

struct Played {
    std::vector<BattleRunner::tDecided> results;
    uint64_t last = 0;
    int32_t turns = 0;
};

// Plays the stream until the battle stands still after a win, or `limit` turns.
Played play(const std::string& folder, const char* map, const char* stream, int limit) {
    std::vector<tScriptedOrder> orders;
    std::string error;
    EXPECT_TRUE(parseOrderStream(testsupport::readFile(folder + "/Maps/" + stream), orders, error)) << error;
    BattleRunner runner;
    // The map's opponent would be a computer player; the stream plays both
    // sides itself, so both get human slots.
    tRunnerSlots humans;
    humans.given = true;
    EXPECT_TRUE(runner.load(folder, map, 0, error, humans)) << error;
    runner.setOrders(orders);
    Played p;
    for (int t = 0; t < limit && !runner.finished(); ++t) p.last = runner.runTurn();
    p.results = runner.results();
    p.turns = runner.turn();
    return p;
}

TEST(SimBattle, TheScenarioIsWonByItsVictoryStreamAndStopsTwentyFiveTurnsLater) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    const Played first = play(dir.path(), "Beacon.MAP", "Beacon.win.orders", 800);
    ASSERT_FALSE(first.results.empty());
    const BattleRunner::tDecided win = first.results.front();
    EXPECT_EQ(win.player, 0);
    EXPECT_EQ(win.won, 1);
    EXPECT_EQ(first.turns, win.turn + 26) << "the runner stops once the 25 turns after the win have run";
    bool opponentLost = false;
    for (const auto& r : first.results) opponentLost = opponentLost || (r.player == 1 && !r.won);
    EXPECT_TRUE(opponentLost) << "a winner makes everyone else lose";
    const Played second = play(dir.path(), "Beacon.MAP", "Beacon.win.orders", 800);
    EXPECT_EQ(second.last, first.last);
    testsupport::checkGolden("battle_outpost_win", first.last);
}

TEST(SimBattle, TheScenarioIsLostByItsDefeatStreamOnTimeByBothSeats) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    const Played p = play(dir.path(), "Beacon.MAP", "Beacon.lose.orders", 650);
    // Nobody reached the beacon before the clock ran out: both seats lose on time, together.
    ASSERT_EQ(p.results.size(), 2u);
    for (int32_t seat : {0, 1}) {
        EXPECT_EQ(p.results[seat].player, seat);
        EXPECT_EQ(p.results[seat].won, 0);
        EXPECT_EQ(p.results[seat].turn, p.results[0].turn);
    }
    EXPECT_EQ(p.turns, p.results[0].turn + 26) << "with every seated person decided the world stands still 25 turns later";
    testsupport::checkGolden("battle_outpost_lose", p.last);
}

}  // namespace
