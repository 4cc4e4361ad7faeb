// The game room screens on the demo installation's menu data: the rows each
// machine may change, the start button, the ready marks and the map offered
// to the joiners.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "data_file_writer.h"
#include "demo_menu.h"
#include "engine/hotspot_lib.h"
#include "frontend/connections.h"
#include "frontend/game_room.h"
#include "frontend/join.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "frontend/widget_support.h"
#include "global_heap.h"
#include "room_session.h"
#include "demo_menu_libraries.h"
#include "test_support.h"

namespace {

// Runs the room screens on demo menu data against a scripted session. A test sets up the room's
// records, opens the screen, then reads the hotspot states and choice lists; arriving messages and
// button presses take effect in pass.
class RoomScreen : public testing::Test, protected DemoMenuLibraries {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadMenuLibraries(dir));
        createMenuObjects();
        menu = &m;
        // The link refers to the fixture's session rather than copying it, so a test can change
        // the session later and the room sees it.
        gameRoom->setLink(std::make_unique<ScriptedLink>(session));
        appState.gameSetup = tGameSetup{};
        appState.mapInfo = tMapInfo{};
        appState.lobbyLaunched = 0, appState.isHost = 0;
        std::snprintf(appState.playerName, sizeof appState.playerName, "Host");
        std::snprintf(appState.gameSetup.mapFile, sizeof appState.gameSetup.mapFile, "DUEL.MAP");
        map.humanCount = 3, map.playableCount = 3;
        // Gives the three slots the pairs {0, 0}, {1, 1} and {2, 0}.
        for (uint8_t i = 0; i < 3; ++i) map.humanSlots[i] = map.playableSlots[i] = {i, uint8_t(i & 1)};
        appState.mapInfo = map;
        // Host has id 1, the session's default local id, so this machine is the host unless a test
        // changes that.
        session.add("Host", 1), session.add("Bea", 2);
    }
    void TearDown() override {
        m.changeScreen(SCREEN_NONE);
        menu = nullptr;
        destroyMenuObjects();
        unloadMenuLibraries();
    }
    // The room as its host sees it: the host in record 0, Bea in record 1.
    void hostWithBea() {
        appState.sessionMaxPlayers = 6;
        ASSERT_EQ(gameRoom->host("Game", "", map, 0), 1);
        gameRoom->records[1].pos[0] = {2, ROOMPOS_TAKEN, 0};
        gameRoom->addPeer(2);
        gameRoom->playerCount();
    }
    // Lists start at 8 with two per record, so record 0 position 1 is list 9 and record 1 position
    // 0 is list 10.
    std::vector<std::string> items(int r, int p) {
        std::vector<std::string> out;
        cChoiceList& list = choiceLists[8 + 2 * r + p];
        for (int i = 0; i < list.count(); ++i) out.emplace_back(list.textAt(i));
        return out;
    }
    // A hotspot that does not exist answers 255 instead of being read through a null pointer.
    uint8_t state(int n) { return hot(n) ? hot(n)->state : 255; }
    void pass(int hotspot = NO_HOTSPOT) {
        m.hotspotEvent = tHotspotEvent{};
        m.hotspotEvent.hotspot = hotspot;
        m.runScreen();
    }

    testsupport::TempDir dir;
    cMenu m;
    RoomSession session;
    tMapInfo map{};
};

using Items = std::vector<std::string>;

TEST_F(RoomScreen, TheHostsListsOfferWhatEachPositionMayBecome) {
    hostWithBea();
    m.changeScreen(SCREEN_ROOM_NEW);
    EXPECT_EQ(items(0, 0), (Items{"Host", "Open", "Nobody", "Computer"}));
    // Position hotspots run from 73, four per record and two per position: 77 is record 1 position
    // 0, and 79 is its position 1. The side hotspots go up by two per record, 57, 59, 61.
    EXPECT_EQ(state(73), HOT_UNAVAILABLE) << "the host's own position is locked";
    EXPECT_EQ(items(0, 1), (Items{"Host", "Open", "Nobody"})) << "no computer beside the host";
    EXPECT_EQ(items(1, 0), (Items{"Bea", "Host", "Open", "Nobody", "Computer"}));
    EXPECT_NE(state(77), HOT_UNAVAILABLE);
    EXPECT_EQ(state(57), HOT_UNAVAILABLE) << "the scenario fixes the sides";
    EXPECT_EQ(state(111), HOT_NORMAL) << "the host's own ready mark";
    EXPECT_EQ(state(113), HOT_UNAVAILABLE) << "Bea's mark is Bea's";
    EXPECT_EQ(session.offered, "DUEL.MAP") << "the map is offered to the joiners";

    // A ready Bea cannot be swapped away; in type 4 nobody offers a computer.
    gameRoom->records[1].pos[0].ready = 1;
    ASSERT_EQ(gameRoom->setGameType(4), 1);
    // The records were changed directly rather than by a message, so the rows must be rebuilt
    // before the lists are read.
    refreshRoomRows(m);
    EXPECT_EQ(items(1, 0), (Items{"Bea", "Open", "Nobody"}));
    EXPECT_NE(state(57), HOT_UNAVAILABLE) << "a rule-set record's side is its players' to choose";
    EXPECT_EQ(state(59), HOT_UNAVAILABLE) << "Bea's record is hers";
    EXPECT_EQ(state(61), HOT_UNAVAILABLE) << "nobody sits in record 2";
}

TEST_F(RoomScreen, TheStartWaitsForEveryHumanToBeReady) {
    hostWithBea();
    m.changeScreen(SCREEN_ROOM_NEW);
    pass();
    EXPECT_EQ(state(109), HOT_UNAVAILABLE);
    // Bea says she is ready; the host presses its own mark.
    session.arriveCode(2, ROOMMSG_SET_READY, {1});
    // The mark's new state is set by hand, since pass only reports which hotspot was pressed and
    // does not change its state.
    hot(111)->state = HOT_DOWN;
    pass(111);
    EXPECT_EQ(gameRoom->records[0].pos[0].ready, 1);
    EXPECT_EQ(gameRoom->records[1].pos[0].ready, 1);
    EXPECT_EQ(state(109), HOT_NORMAL);
    // Cleared so that the last message sent is the one caused by the start button.
    session.sent.clear();
    pass(109);
    ASSERT_FALSE(session.sent.empty());
    EXPECT_EQ(session.sent.back().code(), ROOMMSG_SETTINGS);
    pass();  // the start reaches the screen: the mission's opening follows
    EXPECT_NE(m.currentScreen, SCREEN_ROOM_NEW);
    EXPECT_EQ(session.cancels, 1) << "leaving the room stops offering the map";
}

TEST_F(RoomScreen, AJoinedPlayerChangesOnlyItsOwnPlace) {
    gameRoom->map = map;
    // The room and the session must agree that this machine is player 2, because the link answers
    // with the session's own id.
    gameRoom->localId = 2, gameRoom->hostId = 1;
    session.localId = 2;
    gameRoom->playerCount();
    // Record 0 holds the host and an open place, record 1 holds Bea and a closed place, and record
    // 2 holds two computers, so each kind of position is checked once from Bea's side.
    gameRoom->records[0].pos[0] = {1, ROOMPOS_TAKEN, 0};
    gameRoom->records[0].pos[1] = {0, ROOMPOS_OPEN, 0};
    gameRoom->records[1].pos[0] = {2, ROOMPOS_TAKEN, 0};
    gameRoom->records[1].pos[1] = {0, ROOMPOS_CLOSED, 0};
    gameRoom->records[2].pos[0] = gameRoom->records[2].pos[1] = {0, ROOMPOS_COMPUTER, 0};
    std::snprintf(appState.playerName, sizeof appState.playerName, "Bea");
    m.changeScreen(SCREEN_ROOM_NEW);
    // Beside the present state of a place the joiner is offered only her own name; her own place
    // lists nothing else.
    EXPECT_EQ(items(0, 0), (Items{"Host", "Bea"}));
    EXPECT_NE(state(73), HOT_UNAVAILABLE);
    EXPECT_EQ(items(0, 1), (Items{"Open", "Bea"}));
    EXPECT_EQ(items(1, 0), (Items{"Bea"}));
    EXPECT_EQ(state(77), HOT_UNAVAILABLE) << "its own place";
    EXPECT_EQ(state(79), HOT_UNAVAILABLE) << "closed";
    EXPECT_EQ(state(81), HOT_UNAVAILABLE) << "a computer";
    EXPECT_EQ(state(105), HOT_UNAVAILABLE) << "the game type is the host's";
    EXPECT_EQ(state(107), HOT_UNAVAILABLE);
    ASSERT_NE(hot(109), nullptr);
    EXPECT_TRUE(hot(109)->disabled) << "only the host starts";
    EXPECT_TRUE(session.offered.empty()) << "a joined machine offers no map";
    // Marked ready, it changes nothing more.
    gameRoom->records[1].pos[0].ready = 1;
    refreshRoomRows(m);
    EXPECT_EQ(state(73), HOT_UNAVAILABLE);
}

TEST_F(RoomScreen, ASavedRoomKeepsItsSidesAndGameType) {
    // Two saved slots, named for the host and Bea, go with two places. Type 2 must later show as
    // the selection of list 24.
    appState.gameSetup.fromSave = 1, appState.gameSetup.gameType = 2, appState.gameSetup.slotCount = 2;
    std::snprintf(appState.gameSetup.slots[0].name, 32, "Host");
    std::snprintf(appState.gameSetup.slots[1].name, 32, "Bea");
    appState.gameSetup.slots[1].mapPlayer = 1;
    appState.sessionMaxPlayers = 2;
    ASSERT_EQ(gameRoom->host("Game", "", map, 1), 1);
    m.changeScreen(SCREEN_ROOM_SAVED);
    EXPECT_EQ(state(57), HOT_UNAVAILABLE);
    EXPECT_EQ(state(59), HOT_UNAVAILABLE);
    EXPECT_EQ(state(105), HOT_UNAVAILABLE);
    EXPECT_EQ(choiceLists[24].selected(), 2);
    // Bea has not joined this room, so her saved place is open, and a saved game offers no other
    // choice for it.
    EXPECT_EQ(items(1, 0), (Items{"Open"}));
    EXPECT_TRUE(session.offered.empty()) << "a saved game's joiners have its map";
}

}  // namespace

// The room's chat field: a private-line command reaches only the named
// player as a private line; anything else is the room's chat.
TEST_F(RoomScreen, TheChatFieldSendsPrivateLinesToTheNamedPlayerOnly) {
    // roomLink is a global, so it is kept here and restored at the end of the test.
    const tRoomLink saved = roomLink;
    roomLink = joinRoomLink();
    hostWithBea();
    m.changeScreen(SCREEN_ROOM_NEW);
    pass();
    auto type = [&](const char* text) {
        tHotspot* field = hot(56);
        ASSERT_TRUE(field && field->editBuffer);
        std::snprintf(field->editBuffer, 64, "%s", text);
        // Emptied for each line, so that the counts below belong to that line alone.
        session.sent.clear();
        hotspots.setFocus(FOCUS_DROP, NO_HOTSPOT, nullptr);  // Enter has left the field
        pass(56);
        EXPECT_EQ(field->editBuffer[0], 0) << "the field was read: " << text;
    };
    type("#msg Bea meet at the bridge");
    // Exactly one message, addressed to Bea's id 2, shows that nobody else received the private
    // line.
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0].to, 2);
    EXPECT_EQ(session.sent[0].code(), ROOMMSG_PRIVATE);
    type("hello all");
    ASSERT_FALSE(session.sent.empty());
    EXPECT_EQ(session.sent.back().code(), ROOMMSG_CHAT);
    roomLink = saved;
}
