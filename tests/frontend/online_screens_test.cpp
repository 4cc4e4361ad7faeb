// The online service's chat room and room list, the credits' way back to the
// chat room, the profile screen's lobby pass-through and the announcement of
// a hosted game, against a fake network.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/const_table.h"
#include "base/player_settings.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "data_file_writer.h"
#include "demo_menu.h"
#include "engine/hotspot_lib.h"
#include "frontend/connections.h"
#include "frontend/game_room.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "frontend/screens.h"
#include "frontend/text_log.h"
#include "frontend/widget_support.h"
#include "global_heap.h"
#include "room_session.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "demo_menu_libraries.h"
#include "test_support.h"

namespace onlinescreens {

// Stands in for the network: answers come from the public fields that a test sets beforehand, and
// the requests and opened connections are recorded for it to check afterwards.
class FakeService : public cMenuNetwork {
public:
    void availableProviders(int32_t table[8]) override {
        for (int k = 0; k < 8; ++k) table[k] = 1;
    }
    // The comma operator records the kind first and then yields 1, so each opening succeeds.
    int openConnection(int32_t kind, const void*) override { return opened.push_back(kind), 1; }
    int enumSessions(tSessionEntry*) override { return 0; }
    // Hands out one event per call in the order queued and answers 0 once the queue is empty.
    // Nothing here queues an event by itself, so a test must push the service's answer before the
    // pass that needs it.
    int nextOnlineEvent(tRavixEvent& e) override {
        if (events.empty()) return 0;
        e = events.front();
        events.pop_front();
        return 1;
    }
    // While inGame is set, every name is found with the id 5; otherwise the answer is 0. The
    // announcement test uses this to let the player appear in the hosted game.
    int32_t playerIdByName(const char*) override { return inGame ? 5 : 0; }
    int reinitialise() override { return 1; }
    int lobbyLaunchInfo(char name[40], int32_t* isHost) override {
        std::memset(name, 0, 40);
        if (isHost) *isHost = 0;
        return 0;
    }
    void setSessionStatus(int32_t) override {}
    int32_t connectionKind() override { return CONN_ONLINE; }
    void applicationId(uint8_t out[16]) override { std::memset(out, 7, 16); }
    bool hasOnlineClient() override { return true; }
    // A refused request is not recorded, so posted holds accepted requests only. A log-out clears
    // loggedIn at once unless logoutEnds is false, which leaves the player logged in with the
    // request still under way.
    int postRequest(const tRavixRequest& r) override {
        if (!accepts) return 0;
        posted.push_back(r);
        if (ravixRequestType(r) == RAVIXREQ_LOGOUT && logoutEnds) loggedIn = 0;
        return 1;
    }
    int takeEvent(tRavixEvent&) override { return 0; }
    int isLoggedIn() override { return loggedIn; }
    int32_t pendingType() override { return pending; }
    int32_t gameId() override { return game; }
    void gameDescription(uint8_t out[kGameDescriptionBytes]) override { std::memset(out, 0, kGameDescriptionBytes); }
    // The assignment runs before the size is read, so the returned count is that of the copied
    // list.
    int userList(std::vector<tRavixUser>& out) override { return out = users, int(out.size()); }
    int gameList(std::vector<tRavixGame>& out) override { return out.clear(), 0; }
    void resetSession() override {}
    void roomNames(char name[32], char text[32]) override {
        std::snprintf(name, 32, "%s", room.c_str());
        std::snprintf(text, 32, "%s", roomText.c_str());
    }

    std::deque<tRavixEvent> events;
    std::vector<tRavixRequest> posted;
    std::vector<int32_t> opened;
    std::vector<tRavixUser> users;
    std::string room = "Lobby", roomText = "The service's own room";
    bool accepts = true, logoutEnds = true, inGame = false;
    int loggedIn = 1;
    int32_t pending = 0, game = 0;
};

tRavixEvent event(int32_t code) {
    tRavixEvent e = {};
    e.code = code;
    return e;
}

tRavixUser user(const char* name, uint16_t status = 1) {
    tRavixUser u = {};
    std::snprintf(u.name, sizeof u.name, "%s", name);
    u.status = status;
    u.latency = -1;
    return u;
}

// A room-list event: `count` as the service says it, the entries given.
tRavixEvent roomListEvent(int32_t count, const std::vector<std::string>& names) {
    // The count is written apart from the names, so a test can claim 1000 rooms over 24 entries,
    // or -5 over one.
    tRavixEvent e = event(25);
    storeLe<int32_t>(e.body, count);
    // Entries past kMaxRoomEntries are dropped, which keeps the writes within the records while
    // the claimed count stays as given.
    for (size_t i = 0; i < names.size() && i < size_t(kMaxRoomEntries); ++i) {
        uint8_t* entry = e.body + 4 + i * kRoomEntryBytes;
        // Copies up to a whole record, so a long name runs past its 32-byte field. Only a name
        // shorter than 32 bytes gets a terminator below; the 46-character names of a later test
        // arrive without one.
        std::memcpy(entry, names[i].data(), std::min<size_t>(names[i].size(), kRoomEntryBytes));
        if (names[i].size() < 32) entry[names[i].size()] = 0;
        // Written after the name, so it replaces whatever a long name left in bytes 40 and 41.
        // Entry 0 carries 10, entry 1 carries 11.
        storeLe<uint16_t>(entry + 40, uint16_t(10 + i));
    }
    return e;
}

// Reads the string at a byte offset of the request up to its terminating zero, so the offset must
// be the start of a text field.
std::string text(const tRavixRequest& r, int at) { return reinterpret_cast<const char*>(r.bytes + at); }

tPlayerSettings settings{};
std::vector<std::string> boxTexts;
std::string lastBoxText;

// Runs as the menu's pass hook and does the player's part at a message box: it notes the text
// shown and presses Return. The text is the caption of box 0 or, when that is empty, its
// description lines joined by spaces.
void answerBoxes(cMenu& m) {
    static int pass = 0;
    const char* caption = m.boxFrames[0].captionText();
    std::string shown = caption && caption[0] ? caption : "";
    if (shown.empty())
        for (int i = 0; i < m.lineCounts[0]; ++i) shown += (i ? " " : "") + std::string(m.descriptionLines[0][i]);
    // A box that stays up for several passes is noted once, because only a text that differs from
    // the last one is added.
    if (shown != lastBoxText) boxTexts.push_back(shown), lastBoxText = shown;
    // Passes alternate between no key and Return, so the key is seen released between presses. The
    // counter runs on across tests, so the first pass of a box may get either; Return follows by
    // the second.
    m.inputState.key = pass++ % 2 == 0 ? NO_KEY : plat::DIK_RETURN;
}

// Puts the menu on demo data with the fake service behind it. SetUp redirects the global hooks,
// network and paths to the fixture's own objects, and TearDown puts the hooks and network back.
class OnlineScreens : public testing::Test, protected DemoMenuLibraries {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadMenuLibraries(dir, 1000));
        createMenuObjects();
        menu = &m;
        savedHooks = menuHooks;
        // The lambda captures nothing and returns the address of the file's settings, so a later
        // change to them is seen at the next call.
        menuHooks.playerSettings = [] { return &settings; };
        menuHooks.writeLastPlayer = [](const char*) {};
        menuHooks.loadPlayerSettings = [](const char*) -> const char* { return nullptr; };
        menuHooks.readLastPlayer = [](char* name, size_t) { name[0] = 0; };
        settings = {};
        settings.connectionKind = CONNECTION_ONLINE;
        menuNetwork = &net;
        menuOnline = tMenuOnline{};
        // The login name and the player name below agree, so the user "Ann" in a service list is
        // the player's own row.
        std::strcpy(menuOnline.loginName, "Ann");
        // The room list test expects this value to come back as the selected row of the filter
        // list.
        menuOnline.roomFilter = 2;
        layOutChatLog();
        appState.onlineAvailable = 1;
        appState.lobbyLaunched = 0;
        std::strcpy(appState.playerName, "Ann");
        // The application path points into the temporary folder, so player folders made by the
        // profile screen land there.
        std::snprintf(pathApp, sizeof pathApp, "%s", dir.path().c_str());
        boxTexts.clear(), lastBoxText.clear();
        menuPassHook = answerBoxes;
    }
    void TearDown() override {
        // The current screen is left first, while the menu objects, the fake network and the pass
        // hook are still in place for it.
        m.changeScreen(SCREEN_NONE);
        menuPassHook = nullptr;
        menuNetwork = savedNetwork;
        menuHooks = savedHooks;
        appState.lobbyLaunched = 0;
        menu = nullptr;
        destroyMenuObjects();
        unloadMenuLibraries();
    }
    // Plays one pass of the current screen with the given hotspot pressed, or none. The clock
    // moves on by 41 ticks first, so no two passes see the same time, and the event is rebuilt so
    // that nothing is left of the previous press.
    void pass(int hotspot = NO_HOTSPOT) {
        timer.setTicks(timer.getTicks() + 41);
        m.hotspotEvent = tHotspotEvent{};
        m.hotspotEvent.hotspot = hotspot;
        m.runScreen();
    }
    // A click on a row of the list box (its list hotspot).
    void clickRow(int list, int row) {
        m.inputState = tInputState{};
        m.inputState.left = BUTTON_PRESSED;
        timer.setTicks(timer.getTicks() + 41);
        m.hotspotEvent = tHotspotEvent{};
        m.hotspotEvent.hotspot = list;
        m.hotspotEvent.dy = row * listBox->rowHeight + 1;
        m.runScreen();
        m.inputState = tInputState{};
    }
    // The line as if typed and committed (the field no longer edits it).
    void type(const char* line) {
        hotspots.setFocus(FOCUS_DROP, NO_HOTSPOT, nullptr);
        tHotspot* h = hot(193);
        ASSERT_TRUE(h && h->editBuffer);
        std::snprintf(h->editBuffer, size_t(h->editCapacity), "%s", line);
    }
    // Walks the log from its start and keeps the last text; an empty log gives an empty string.
    std::string lastChatLine() {
        std::string last;
        chatLog.list.seek(0);
        while (const char* t = chatLog.list.nextText(nullptr)) last = t;
        return last;
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        listBox->list.seek(0);
        while (const char* t = listBox->list.nextText(nullptr)) out.push_back(t);
        return out;
    }
    // Opens the room list with these rooms (the chat room asks for them).
    void openRoomList(const std::vector<std::string>& rooms) {
        m.changeScreen(SCREEN_CHAT);
        net.events.push_back(roomListEvent(int32_t(rooms.size()), rooms));
        pass(201);
        ASSERT_EQ(m.currentScreen, SCREEN_ROOMS);
        net.posted.clear();
    }

    testsupport::TempDir dir;
    tMenuHooks savedHooks;
    // Initialised when the fixture is constructed, before SetUp installs the fake, so it holds the
    // network to put back.
    cMenuNetwork* savedNetwork = menuNetwork;
    FakeService net;
    cMenu m;
};

TEST_F(OnlineScreens, TheChatRoomNamesItsRoomAndSendsLinesToTheRoomOrTheChosenUser) {
    net.users = {user("Ann"), user("Bob")};
    m.changeScreen(SCREEN_CHAT);
    EXPECT_EQ(std::string(m.title), onlineText(248, {"Lobby"}));
    pass();
    ASSERT_EQ(rows(), (std::vector<std::string>{"Ann", "Bob"}));
    // Row 1 is Bob, another user, which enables the private button 199.
    clickRow(197, 1);
    EXPECT_EQ(hot(199)->state, HOT_NORMAL);
    // The player's own row: no private line to oneself.
    clickRow(197, 0);
    EXPECT_EQ(hot(199)->state, HOT_UNAVAILABLE);

    type("hello room");
    ASSERT_EQ(hot(198)->state, HOT_NORMAL);
    pass(198);
    ASSERT_EQ(net.posted.size(), 1u);
    EXPECT_EQ(ravixRequestType(net.posted[0]), RAVIXREQ_TEXT_TO_ROOM);
    EXPECT_EQ(text(net.posted[0], 36), "hello room");
    EXPECT_STREQ(hot(193)->editBuffer, "") << "the input line is emptied";
    EXPECT_EQ(lastChatLine(), onlineText(241, {"Ann", "hello room"}));

    // Another user chosen: the private button sends to that user by name.
    pass(199);
    // The own row is still selected, so the press must add no request to the one already posted.
    EXPECT_EQ(net.posted.size(), 1u) << "the greyed button does nothing";
    clickRow(197, 1);
    // The line is typed anew because sending the first one emptied the field.
    type("just you");
    pass(199);
    ASSERT_EQ(net.posted.size(), 2u);
    EXPECT_EQ(ravixRequestType(net.posted[1]), 6);
    // The request carries the receiver's name at byte 4 and the line at byte 36, the same place as
    // in a line to the room.
    EXPECT_EQ(text(net.posted[1], 4), "Bob");
    EXPECT_EQ(text(net.posted[1], 36), "just you");
}

TEST_F(OnlineScreens, TheChatRoomsButtonsWaitForAnOutstandingRequest) {
    m.changeScreen(SCREEN_CHAT);
    // Any request outstanding is enough: both buttons stay on the chat screen, write text 258 into
    // the log and post nothing.
    net.pending = 14;
    for (int button : {200, 201}) {
        pass(button);
        EXPECT_EQ(m.currentScreen, SCREEN_CHAT) << button;
        EXPECT_EQ(lastChatLine(), menuText(258)) << button;
    }
    EXPECT_TRUE(net.posted.empty());
    net.pending = 0;
    // The same button works once nothing is pending, which shows that the pending request alone
    // held it back.
    pass(200);
    EXPECT_EQ(m.currentScreen, SCREEN_SESSIONS) << "the service's games";
}

TEST_F(OnlineScreens, LoggingOutLeavesOnlyOnceTheLogoutIsDone) {
    // The service answers at once: the connection screen follows.
    m.changeScreen(SCREEN_CHAT);
    // The answer is queued ahead of the press, because the log-out box takes it during that same
    // pass.
    net.events.push_back(event(2));
    pass(202);
    ASSERT_FALSE(net.posted.empty());
    EXPECT_EQ(ravixRequestType(net.posted.back()), RAVIXREQ_LOGOUT);
    EXPECT_EQ(m.currentScreen, SCREEN_CONNECTION);

    // Still under way when the box goes: the room stays until the service's
    // answer comes through the pump.
    net.loggedIn = 1, net.logoutEnds = false;
    m.changeScreen(SCREEN_CHAT);
    net.events.push_back(event(3));  // the box ends without the log-out's own answer
    pass(202);
    EXPECT_EQ(m.currentScreen, SCREEN_CHAT);
    // Event 7 reaches the chat room in an ordinary pass with no button pressed, and that alone now
    // leads to the connection screen.
    net.events.push_back(event(7));
    pass();
    EXPECT_EQ(m.currentScreen, SCREEN_CONNECTION);
}

TEST_F(OnlineScreens, ALostServiceEndsOnTheConnectionScreen) {
    for (int32_t screen : {SCREEN_CHAT, SCREEN_ROOMS}) {
        m.changeScreen(screen);
        // lastBoxText must be cleared as well: both rounds show the same text, and the second
        // would otherwise pass for a repeat and not be noted.
        boxTexts.clear(), lastBoxText.clear();
        net.events.push_back(event(RAVIXEV_TIMED_OUT));
        pass();
        EXPECT_EQ(m.currentScreen, SCREEN_CONNECTION) << screen;
        ASSERT_FALSE(boxTexts.empty());
        EXPECT_EQ(boxTexts.back(), menuText(260));
    }
}

TEST_F(OnlineScreens, TheRoomListMarksTheOwnRoomAndOffersANewOne) {
    // The fake names its current room "Lobby", which makes row 1 the player's own room; the
    // new-room row follows the three rooms as row 3.
    openRoomList({"Arena", "Lobby", "Quiet"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"Arena", "Lobby", "Quiet", menuText(247)}));
    // The own room cannot be selected: the attempt leaves no selection at all, hence -1.
    listBox->select(1);
    EXPECT_EQ(listBox->getSelected(nullptr), -1) << "the room the player is in";
    listBox->select(0);
    EXPECT_EQ(hot(44)->state, HOT_UNAVAILABLE) << "row 0 is a room: nothing to create";
    // The create button follows the new-room row.
    clickRow(41, 3);
    EXPECT_EQ(hot(44)->state, HOT_NORMAL);
    clickRow(41, 2);
    EXPECT_EQ(hot(44)->state, HOT_UNAVAILABLE);
    EXPECT_EQ(choiceLists[0].getSelected(nullptr), 2) << "the filter shows the value asked for";

    // Entering the own room asks the service nothing.
    clickRow(41, 1);
    pass(45);
    EXPECT_EQ(m.currentScreen, SCREEN_CHAT);
    EXPECT_TRUE(net.posted.empty());
}

TEST_F(OnlineScreens, EnteringAListedRoomAsksForItByNameAndEmptiesTheLog) {
    openRoomList({"Arena", "Lobby"});
    // Puts a line in the log first, so that the count of zero after entering shows it was emptied.
    writeChatLog(false, "an old line", 0x0700);
    listBox->select(0);
    // Event 17 is the answer that lets the player into the room, and it must be waiting when the
    // enter button 45 is pressed.
    net.events.push_back(event(17));
    pass(45);
    ASSERT_EQ(net.posted.size(), 1u);
    EXPECT_EQ(ravixRequestType(net.posted[0]), 14);
    EXPECT_EQ(text(net.posted[0], 4), "Arena");
    EXPECT_EQ(text(net.posted[0], 36), "") << "a listed room is asked for without a password";
    EXPECT_EQ(m.currentScreen, SCREEN_CHAT);
    EXPECT_EQ(chatLog.list.count(), 0);

    // The service cannot be reached: the connection screen.
    openRoomList({"Arena"});
    listBox->select(0);
    net.events.push_back(event(RAVIXEV_TIMED_OUT));
    pass(45);
    EXPECT_EQ(m.currentScreen, SCREEN_CONNECTION);
}

TEST_F(OnlineScreens, TheCreateButtonServesOnlyTheNewRoomRow) {
    openRoomList({"Arena"});
    listBox->select(0);
    // Pressing the greyed button directly checks that the handler itself refuses, not only that
    // the button looks unavailable.
    pass(44);
    EXPECT_TRUE(net.posted.empty()) << "a listed room is not made again";
    EXPECT_EQ(m.currentScreen, SCREEN_ROOMS);
    // With no room listed the only row is the new one, and it can be made.
    openRoomList({});
    EXPECT_EQ(rows(), std::vector<std::string>{menuText(247)});
    EXPECT_EQ(hot(44)->state, HOT_NORMAL);
}

TEST_F(OnlineScreens, HostileRoomListsAreHeldToTheirRecords) {
    // A count far past the 24 records and names that fill their field.
    const std::string longName(46, 'R');
    std::vector<std::string> names(24, longName);
    m.changeScreen(SCREEN_CHAT);
    // The count is held to the 24 records, so the list shows 25 rows with the new-room row. Each
    // name has no terminator in its 32-byte field and must be cut to 31 characters.
    net.events.push_back(roomListEvent(1000, names));
    pass(201);
    ASSERT_EQ(m.currentScreen, SCREEN_ROOMS);
    EXPECT_EQ(menuOnline.roomCount, kMaxRoomEntries);
    const std::vector<std::string> shown = rows();
    ASSERT_EQ(shown.size(), size_t(kMaxRoomEntries + 1));
    EXPECT_EQ(shown[0], std::string(31, 'R')) << "a name ends within its field";
    // A negative count lists no room.
    m.changeScreen(SCREEN_CHAT);
    // The entry itself is well formed; only the negative count keeps it from being listed.
    net.events.push_back(roomListEvent(-5, {"Arena"}));
    pass(201);
    EXPECT_EQ(rows(), std::vector<std::string>{menuText(247)});
}

TEST_F(OnlineScreens, HomeIsTheChatRoomWhileLoggedIn) {
    for (int logged : {1, 0}) {
        net.loggedIn = logged;
        const int32_t home = logged ? SCREEN_CHAT : SCREEN_MAIN;
        m.changeScreen(SCREEN_CREDITS);
        m.polledKey = plat::DIK_ESCAPE;
        pass();
        EXPECT_EQ(m.currentScreen, home) << "the credits' end";
        // A skirmish's results lead home too.
        std::memset(&appState.gameSetup, 0, sizeof appState.gameSetup);
        appState.gameSetup.gameType = 1;
        appState.battleResult[0] = 0;
        appState.nextMapName[0] = 0;
        // The credits have just ended on the home screen, so the menu moves elsewhere first;
        // otherwise the check would hold even if afterBattle changed nothing.
        m.changeScreen(SCREEN_MULTI);
        afterBattle(m, SCREEN_RESULTS);
        EXPECT_EQ(m.currentScreen, home) << "after a battle";
    }
}

TEST_F(OnlineScreens, ALobbyLaunchPassesTheProfileScreenUnderTheLobbysName) {
    appState.lobbyLaunched = 1;
    struct Case {
        const char* name;
        int32_t host;
        int32_t next;
    } cases[] = {{"Lobbyist", 1, SCREEN_MULTI}, {"Joiner", 0, SCREEN_LOBBY_JOIN}};
    for (const Case& c : cases) {
        std::snprintf(appState.lobbyPlayerName, sizeof appState.lobbyPlayerName, "%s", c.name);
        appState.lobbyHost = c.host;
        m.changeScreen(SCREEN_PROFILES);
        EXPECT_STREQ(appState.playerName, c.name);
        EXPECT_TRUE(plat::directoryExists(plat::joinPath(plat::joinPath(dir.path(), "Players"), c.name))) << "made when new";
        // The screen change takes over the name and makes the folder; going on to the next screen
        // takes this further pass.
        pass();
        EXPECT_EQ(m.currentScreen, c.next) << c.name;
    }
    // A name no folder can take leaves the choice to the player.
    std::memset(appState.lobbyPlayerName, 'x', 39);
    appState.lobbyPlayerName[39] = 0;
    m.changeScreen(SCREEN_PROFILES);
    pass();
    EXPECT_EQ(m.currentScreen, SCREEN_PROFILES);
}

TEST_F(OnlineScreens, AHostedGameIsAnnouncedToTheServiceFirst) {
    std::snprintf(appState.mapInfo.title, sizeof appState.mapInfo.title, "Duel");
    appState.sessionMaxPlayers = 4;
    // Each case lists the events the service sends, whether hosting may go on, the screen reached
    // and the box text, with 0 for no text to check.
    struct Case {
        std::vector<int32_t> events;
        bool hosts;
        int32_t screen;
        int text;
    } cases[] = {
        {{}, true, SCREEN_MULTI, 0},                       // the player appears in the game: 60
        {{RAVIXEV_TIMED_OUT}, false, SCREEN_CONNECTION, 260},
        {{RAVIXEV_GAME_SOCKET_FAILED}, false, SCREEN_MULTI, 46},
    };
    for (const Case& c : cases) {
        // Each case starts again from the multiplayer screen, since the timed-out case ends on the
        // connection screen.
        m.changeScreen(SCREEN_MULTI);
        net.posted.clear(), net.opened.clear();
        boxTexts.clear(), lastBoxText.clear();
        // Only the case without events lets the player appear in the game; the other two must end
        // through their event.
        net.inGame = c.events.empty();
        for (int32_t code : c.events) net.events.push_back(event(code));
        EXPECT_EQ(announceHostedGame(m, "Evening", "pw12"), c.hosts);
        EXPECT_EQ(net.opened, std::vector<int32_t>{CONNECTION_ONLINE}) << "the connection opens first";
        ASSERT_EQ(net.posted.size(), 1u);
        const tRavixRequest& r = net.posted[0];
        EXPECT_EQ(ravixRequestType(r), RAVIXREQ_CREATE_GAME);
        EXPECT_EQ(text(r, 4), "Evening");
        EXPECT_EQ(text(r, 52), "Duel");
        // The fake fills the id with sevens, so a 7 here shows that the id was copied into the
        // request.
        EXPECT_EQ(r.bytes[80], 7) << "the application's id";
        EXPECT_EQ(loadLe<uint16_t>(r.bytes + 98), 4);
        EXPECT_EQ(m.currentScreen, c.screen);
        if (c.text) {
            ASSERT_FALSE(boxTexts.empty());
            EXPECT_EQ(boxTexts.back(), menuText(c.text));
        }
    }
    // Refused by the busy client: no game, no word.
    net.accepts = false;
    boxTexts.clear();
    EXPECT_FALSE(announceHostedGame(m, "Evening", "pw12"));
    EXPECT_TRUE(boxTexts.empty());
    // Not logged in: nothing to announce, the game is hosted as it is.
    net.loggedIn = 0;
    // The fake still refuses requests here, so the true answer shows that hosting does not depend
    // on a posted request when logged out.
    EXPECT_TRUE(announceHostedGame(m, "Evening", "pw12"));
}

TEST_F(OnlineScreens, AHostedOnlineRoomReportsItsPlacesItsStartAndItsEnd) {
    RoomSession session;
    session.kind = CONN_ONLINE;
    session.add("Ann", 1);
    gameRoom->setLink(std::make_unique<ScriptedLink>(session));
    tMapInfo map{};
    map.humanCount = 2, map.playableCount = 2;
    // Pairs each index with its parity: slot 0 gets {0, 0} and slot 1 gets {1, 1}, in both the
    // human and the playable table.
    for (uint8_t i = 0; i < 2; ++i) map.humanSlots[i] = map.playableSlots[i] = {i, uint8_t(i & 1)};
    appState.mapInfo = map;
    std::memset(&appState.gameSetup, 0, sizeof appState.gameSetup);
    net.game = 500;
    menuOnline.lastReportedCount = 4;  // as the create request announced it
    // Hosts a fresh room with four places and opens its screen. The requests are cleared last, so
    // the checks count only what happens in the room from then on.
    auto hostRoom = [&] {
        appState.sessionMaxPlayers = 4;
        ASSERT_EQ(gameRoom->host("Evening", "", map, 0), 1);
        m.changeScreen(SCREEN_ROOM_NEW);
        net.posted.clear();
    };
    // Picks the type 18 requests out of everything posted, so other requests from the same passes
    // do not disturb the counts.
    auto statusRequests = [&] {
        std::vector<tRavixRequest> out;
        for (const tRavixRequest& r : net.posted)
            if (ravixRequestType(r) == 18) out.push_back(r);
        return out;
    };

    // A place closed: the service hears of three.
    hostRoom();
    // Closing one of the four places leaves three, which the request carries at byte 8 behind the
    // game's id, 500, at byte 4.
    gameRoom->requestPosition(1, 1, ROOMPOS_CLOSED);
    pass();
    ASSERT_EQ(statusRequests().size(), 1u);
    EXPECT_EQ(loadLe<int32_t>(statusRequests()[0].bytes + 4), 500);
    EXPECT_EQ(loadLe<uint16_t>(statusRequests()[0].bytes + 8), 3);
    pass();
    EXPECT_EQ(statusRequests().size(), 1u) << "an unchanged count is not sent again";

    // The start: the game shows as running to the service's browsers.
    gameRoom->start(0);
    pass();
    ASSERT_EQ(statusRequests().size(), 2u);
    // The second status request differs in byte 54, which is 1 once the game has started.
    EXPECT_EQ(statusRequests()[1].bytes[54], 1);
    EXPECT_NE(m.currentScreen, SCREEN_ROOM_NEW);

    // Leaving the room leaves the service's game too.
    hostRoom();
    pass(110);
    ASSERT_FALSE(net.posted.empty());
    EXPECT_EQ(ravixRequestType(net.posted.back()), RAVIXREQ_LEAVE_GAME);
    EXPECT_EQ(loadLe<int32_t>(net.posted.back().bytes + 4), 500);
    EXPECT_EQ(m.currentScreen, SCREEN_SESSIONS);
}

}  // namespace onlinescreens
