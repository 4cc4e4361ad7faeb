// Two machines through the multiplayer menus, each the whole game in a
// process of its own on the dummy video driver, over our LAN transport on
// 127.0.0.1: the host opens the connection, goes from the session list to
// the map choice and hosts with a password; the joiner, whose installation
// lacks the map, finds the session, is refused for a wrong password, joins
// with the right one (downloading the map) and lands in the host's room. Both mark themselves ready, the host starts, both pass the briefing
// and play the same battle: equal set-ups (but the map's path and the local
// id) and equal checksums on every turn. Each machine is driven by its own
// injected keys and clicks; the test starts both processes and ends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "frontend/join.h"
#include "frontend/menu.h"
#include "lan_walk.h"
#include "platform/files.h"
#include "test_support.h"
#include "tools/sim_time_scale.h"

namespace joinwalk {

using namespace lanwalk;

class JoinWalk : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(machines_.prepare()); }

    void play(Scenario what, int turns, int saveAt = 0) { machines_.play(what, turns, saveAt); }

    // The screens machine m met begin with `head`.
    static void expectRoad(int m, const std::vector<int>& head) {
        const std::vector<int> all(shared->screens[m], shared->screens[m] + shared->screenCount[m]);
        EXPECT_TRUE(all.size() >= head.size() && std::equal(head.begin(), head.end(), all.begin()))
            << TwoMachines::screenList(m);
    }

    // Both played every turn with the same checksums.
    static void expectOneBattle() {
        const tShared& s = *shared;
        const int turns = TwoMachines::turnsToPlay();
        ASSERT_GE(s.turns[kHost].load(), turns);
        ASSERT_GE(s.turns[kJoiner].load(), turns);
        for (int t = 0; t < turns; ++t) ASSERT_EQ(s.sums[kHost][t], s.sums[kJoiner][t]) << "turn " << t + 1;
    }

    TwoMachines machines_;
    testsupport::TempDir &hostDir_ = machines_.hostDir, &joinerDir_ = machines_.joinerDir;
};

TEST_F(JoinWalk, AJoinerDownloadsTheMapReachesTheHostsRoomAndBothPlayTheSameBattle) {
    play(NEW_GAME, turnsUnderSanitizers(500, 5));
    const tShared& s = *shared;
    expectRoad(kHost, {SCREEN_PROFILES, SCREEN_MAIN, SCREEN_CONNECTION, SCREEN_SESSIONS, SCREEN_MULTI,
                       SCREEN_MAP_MULTI, SCREEN_ROOM_NEW, SCREEN_BRIEFING});
    expectRoad(kJoiner, {SCREEN_PROFILES, SCREEN_MAIN, SCREEN_CONNECTION, SCREEN_SESSIONS, SCREEN_ROOM_NEW,
                         SCREEN_BRIEFING});

    // The joiner downloaded the map it lacked and sat in the host's table.
    EXPECT_EQ(s.sawDownload, 1) << "the session screen showed the download";
    EXPECT_TRUE(plat::fileExists(joinerDir_.file("Maps/Download/Duel.MAP")));
    EXPECT_EQ(s.joinerSeesHost, 1) << "the host's own seat, as the host's table says";
    EXPECT_EQ(s.joinerSeesSelf, 1) << "the joiner's seat beside it";

    // One battle: the same set-up on both, but where each keeps the map and who is local.
    tGameSetup host = s.setup[kHost], joiner = s.setup[kJoiner];
    EXPECT_STRCASEEQ(host.mapFile, "Duel.MAP");
    EXPECT_EQ(std::string(joiner.mapFile), std::string("Download/") + host.mapFile);
    EXPECT_EQ(host.localId, host.hostId);
    EXPECT_NE(joiner.localId, joiner.hostId);
    EXPECT_EQ(joiner.hostId, host.hostId);
    EXPECT_EQ(host.slotCount, 2);
    // The host's room said why Start was greyed until both were ready, and
    // what the ready marks are for.
    EXPECT_GT(s.waitLineBeforeReady, 0) << "a line beside the greyed Start";
    EXPECT_EQ(s.waitLineAtStart, 0) << "no such line once Start can be pressed";
    EXPECT_GT(s.readyLegend, 0) << "the ready marks' legend";
    EXPECT_EQ(s.nameFrameBroken, 0) << "the game's name is drawn across its frame";
    EXPECT_EQ(s.fieldsLabelled, 1) << "the name and password fields have labels";
    EXPECT_EQ(s.typedIntoName, 1) << "a letter typed as the box opened goes to the game's name";
    EXPECT_EQ(s.typedIntoPassword, 0) << "and not to the password";
    // The host's game has a password: the joiner's first, wrong one was
    // refused as such over the LAN, and the right one let it in.
    EXPECT_NE(s.statusesSeen & (1 << JOIN_WRONG_PASSWORD), 0) << "statuses seen " << std::hex << s.statusesSeen;
    std::memset(host.mapFile, 0, sizeof host.mapFile), std::memset(joiner.mapFile, 0, sizeof joiner.mapFile);
    host.localId = joiner.localId = 0;
    EXPECT_EQ(std::memcmp(&host, &joiner, sizeof host), 0) << "the set-ups differ";
    expectOneBattle();
}

// A co-op campaign: the host starts the first mission from the multiplayer
// menu and waits; the partner joins from the session list; both share the
// mission's side and play it alike.
TEST_F(JoinWalk, ACoopPartnerJoinsTheHostsMissionAndBothPlayIt) {
    play(COOP, turnsUnderSanitizers(300, 5));
    const tShared& s = *shared;
    expectRoad(kHost, {SCREEN_PROFILES, SCREEN_MAIN, SCREEN_CONNECTION, SCREEN_SESSIONS, SCREEN_MULTI,
                       SCREEN_COOP_WAIT});
    expectRoad(kJoiner, {SCREEN_PROFILES, SCREEN_MAIN, SCREEN_CONNECTION, SCREEN_SESSIONS});
    EXPECT_EQ(s.sawDownload, 0) << "the campaign's maps come with the game";
    tGameSetup host = s.setup[kHost], joiner = s.setup[kJoiner];
    EXPECT_EQ(host.campaignTrack, 1);
    EXPECT_STREQ(joiner.mapFile, host.mapFile);
    ASSERT_EQ(host.slotCount, 2);
    EXPECT_EQ(host.slots[0].mapPlayer, host.slots[1].mapPlayer) << "the two play one side";
    EXPECT_EQ(joiner.hostId, host.hostId);
    EXPECT_NE(joiner.localId, host.localId);
    host.localId = joiner.localId = 0;
    EXPECT_EQ(std::memcmp(&host, &joiner, sizeof host), 0) << "the set-ups differ";
    expectOneBattle();
}

// A saved game resumed: the two machines play a new game and save it
// through the turns; then the host offers the save from the saved-game list
// (12) and its room (14), the joiner comes back under its saved name into
// its own place, and both resume the battle where it was saved, alike.
TEST_F(JoinWalk, ASavedGameResumesThroughItsRoomOnBothMachines) {
    const int saveAt = 20;
    play(NEW_GAME, saveAt + 10, saveAt);
    ASSERT_TRUE(plat::fileExists(hostDir_.file("Players/Player/Quick save.SAV")));
    ASSERT_TRUE(plat::fileExists(joinerDir_.file("Players/Guest/Quick save.SAV")));

    play(SAVED_GAME, turnsUnderSanitizers(100, 5));
    const tShared& s = *shared;
    expectRoad(kHost, {SCREEN_PROFILES, SCREEN_MAIN, SCREEN_CONNECTION, SCREEN_SESSIONS, SCREEN_MULTI,
                       SCREEN_LOAD_MULTI, SCREEN_ROOM_SAVED});
    expectRoad(kJoiner, {SCREEN_PROFILES, SCREEN_MAIN, SCREEN_CONNECTION, SCREEN_SESSIONS, SCREEN_ROOM_SAVED});
    const tGameSetup &host = s.setup[kHost], &joiner = s.setup[kJoiner];
    EXPECT_EQ(host.fromSave, 1);
    EXPECT_EQ(joiner.fromSave, 1);
    EXPECT_GT(s.firstTurn[kHost], saveAt) << "the battle goes on from the save";
    EXPECT_EQ(s.firstTurn[kHost], s.firstTurn[kJoiner]);
    expectOneBattle();
}

// The joiner leaves the battle: the host is told who left (a line that stays
// beside the result box until it is answered), wins, answers its result box with OK and reaches the results and the menu after them; a
// joiner that gave up through its game menu goes the same way. Rows: the
// built-in Standard rules, and the room's first game type, the map's own
// scenario (Duel's), left through the game menu and by a process that dies.
// Under the sanitizers the table takes one row of each game type and each
// way of leaving (the Standard rules quit, the scenario killed).
TEST_F(JoinWalk, WhenTheJoinerLeavesTheHostWinsAndBothReachTheResultsAndTheMenu) {
    const struct {
        const char* name;
        int gameType;
        Leaving how;
        bool sanitized;  // run under the sanitizers too
    } kRows[] = {
        {"Standard rules, Quit", 1, QUIT_BY_MENU, true},
        {"the map's scenario, Quit", 0, QUIT_BY_MENU, false},
        {"the map's scenario, the process killed", 0, PROCESS_KILLED, true},
    };
    for (const auto& row : kRows) {
        if (kSimSanitized && !row.sanitized) continue;
        SCOPED_TRACE(row.name);
        machines_.playAndLeave(turnsUnderSanitizers(40, 5), row.gameType, row.how);
        const tShared& s = *shared;
        EXPECT_EQ(s.setup[kHost].gameType, row.gameType);
        EXPECT_GT(s.leftAtTurn, 0) << "the joiner left";
        // The history's line (after its time) names who left.
        EXPECT_TRUE(std::string(s.leftLine).ends_with(" Guest has left the game.")) << s.leftLine;
        // And the host's log keeps it after the line has faded.
        const std::string log = testsupport::readFile(hostDir_.file("Veskarn.log"));
        EXPECT_NE(log.find("\nGuest has left the game.\n"), std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
        // The line stays on the host's screen beside its result box, read
        // longer than a line lasts on its own.
        EXPECT_EQ(s.leftLineOnScreen, 1) << "the line about the one who left, over the map under the result box";
        EXPECT_GE(s.resultBoxes, 1) << "the host's result box: " << s.resultTitle << " / " << s.resultText;
        EXPECT_STREQ(s.resultTitle, "Victory");
        EXPECT_EQ(s.resultLost[kHost], 0) << "the host won";
        const bool killed = row.how == PROCESS_KILLED;
        EXPECT_EQ(s.resultLost[kJoiner], killed ? -1 : 1) << "the joiner gave up, or died before any results";
        for (int m : {kHost, kJoiner}) {
            if (m == kJoiner && killed) continue;
            SCOPED_TRACE(m == kHost ? "host" : "joiner");
            const std::vector<int> all(shared->screens[m], shared->screens[m] + shared->screenCount[m]);
            EXPECT_NE(std::find(all.begin(), all.end(), SCREEN_RESULTS), all.end()) << TwoMachines::screenList(m);
            EXPECT_NE(s.afterResults[m], 0) << "a menu screen after the results: " << TwoMachines::screenList(m);
        }
    }
}

}  // namespace joinwalk
