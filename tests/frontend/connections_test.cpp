// The menu's connections and online requests against a fake network: packed
// session names, the session list, the session screen's join states, chat
// commands, logging in, and the online events.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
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
#include "frontend/join.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "frontend/text_log.h"
#include "frontend/widget_support.h"
#include "global_heap.h"
#include "platform/key_codes.h"
#include "demo_menu_libraries.h"
#include "test_support.h"

namespace conntest {

// Tests script the menu's network through the public fields and read back what the menu asked for
// from the vectors and counters. Events have two separate queues: takeEvent drains clientEvents
// and nextOnlineEvent drains serviceEvents, so a test must fill the one its code path reads.
class FakeNetwork : public cMenuNetwork {
public:
    void availableProviders(int32_t table[8]) override {
        for (int k = 0; k < 8; ++k) table[k] = k == 2 || k == 3;
    }
    int openConnection(int32_t kind, const void*) override { return opened.push_back(kind), 1; }
    // A failure is -1, which differs from 0 for an empty list. The copy has no bound of its own,
    // so a test must not script more sessions than the caller's array can hold.
    int enumSessions(tSessionEntry* out) override {
        if (enumFails) return -1;
        for (size_t i = 0; i < sessions.size(); ++i) out[i] = sessions[i];
        return int(sessions.size());
    }
    int nextOnlineEvent(tRavixEvent& e) override { return take(serviceEvents, e); }
    int32_t playerIdByName(const char*) override { return 0; }
    int reinitialise() override { return ++reinits, 1; }
    int lobbyLaunchInfo(char[40], int32_t*) override { return 0; }
    void setSessionStatus(int32_t word) override { statusWords.push_back(word); }
    int32_t connectionKind() override { return kind; }
    void applicationId(uint8_t out[16]) override { std::memset(out, 0, 16); }
    bool hasOnlineClient() override { return true; }
    // A refused request is not recorded, so posted holds accepted requests alone. The request is
    // copied, so tests can still read its bytes after the menu has wiped its own copy.
    int postRequest(const tRavixRequest& r) override {
        if (!accepts) return 0;
        posted.push_back(r);
        return 1;
    }
    int takeEvent(tRavixEvent& e) override { return take(clientEvents, e); }
    int isLoggedIn() override { return loggedIn; }
    int32_t pendingType() override { return 0; }
    int32_t gameId() override { return 0; }
    void gameDescription(uint8_t out[kGameDescriptionBytes]) override { std::memset(out, 0, kGameDescriptionBytes); }
    int userList(std::vector<tRavixUser>& out) override { return out.clear(), 0; }
    int gameList(std::vector<tRavixGame>& out) override { return out.clear(), 0; }
    void resetSession() override { ++resets; }

    // Hands out the oldest event and removes it, so events arrive in the order a test queued them.
    // On an empty queue it returns 0 and leaves e as it was.
    static int take(std::deque<tRavixEvent>& q, tRavixEvent& e) {
        if (q.empty()) return 0;
        e = q.front();
        q.pop_front();
        return 1;
    }

    std::vector<tSessionEntry> sessions;
    bool enumFails = false;
    std::deque<tRavixEvent> clientEvents, serviceEvents;
    std::vector<tRavixRequest> posted;
    std::vector<int32_t> opened;
    bool accepts = true;
    int loggedIn = 1;
    int32_t kind = CONN_LAN;
    int reinits = 0, resets = 0;
    std::vector<int32_t> statusWords;
};

// The body carries two texts, the first at byte 0 and the second at byte 32. strncpy writes no
// terminator when it cuts a text at its limit, so the end of a 31-character first text comes from
// zeroing the event beforehand.
tRavixEvent event(int32_t code, const char* first = "", const char* second = "") {
    tRavixEvent e = {};
    e.code = code;
    std::strncpy(reinterpret_cast<char*>(e.body), first, 31);
    std::strncpy(reinterpret_cast<char*>(e.body) + 32, second, 1000);
    return e;
}

// The id goes into the first instance byte so that sessions can be told apart even when their
// counts change. In status the low byte says running and the next one holds the track: 0x0201 is a
// running session on track 2.
tSessionEntry lanEntry(const char* name, uint8_t id, int players, int most, int status = 0) {
    tSessionEntry e = {};
    packSessionName(name, "Host", "Duel", e.name);
    e.instance[0] = id;
    e.players = players, e.maxPlayers = most, e.status = status;
    return e;
}

std::string text(const tRavixRequest& r, int at) { return reinterpret_cast<const char*>(r.bytes + at); }

// The lambdas installed as hooks capture nothing, so the state they touch has to live at namespace
// scope. It outlasts a single test, which is why SetUp resets it. A joinState of -1 means no join
// is under way.
tPlayerSettings settings{};
tRoomLink testRoom;
int32_t joinState = -1;
int closesStarted = 0;

// What the boxes showed, and how the scripted player answers them.
// (Boxes in a row with the same text count once.)
std::vector<std::string> boxTexts;
std::string lastBoxText;
// The key that answers a box: Return accepts, and a test sets Escape to decline a question.
int32_t boxKey = plat::DIK_RETURN;

// The last text has to go as well. Otherwise a box repeating the text shown just before the
// clearing would count as the same box and never be recorded.
void clearBoxes() { boxTexts.clear(), lastBoxText.clear(); }

// Runs as menuPassHook. It takes the box's caption or, when that is empty, its description lines
// joined by single spaces, and records the text when it differs from the last one. The pass
// counter is static and never reset, so a box may start on either the released or the pressed half
// of the key's rhythm.
void answerBoxes(cMenu& m) {
    static int pass = 0;
    const char* caption = m.boxFrames[0].captionText();
    std::string shown = caption && caption[0] ? caption : "";
    if (shown.empty())
        for (int i = 0; i < m.lineCounts[0]; ++i) shown += (i ? " " : "") + std::string(m.descriptionLines[0][i]);
    if (shown != lastBoxText) boxTexts.push_back(shown), lastBoxText = shown;
    // Every key is let go once before the box takes one.
    m.inputState.key = pass++ % 2 == 0 ? NO_KEY : boxKey;
}

// Each test gets a menu wired to the fake network and to a room link with three working entries.
// The menu code reaches these through globals, so SetUp replaces the globals and TearDown puts
// them back. Tests add further room functions by assigning to roomLink, which is the copy in use,
// not to testRoom.
class Connections : public testing::Test, protected DemoMenuLibraries {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadMenuLibraries(dir, 1000));
        createMenuObjects();
        menu = &m;
        // The hooks must be saved before the first one is replaced below, or TearDown would
        // restore the test's own lambdas. The same holds for savedRoom and roomLink further down.
        savedHooks = menuHooks;
        menuHooks.playerSettings = [] { return &settings; };
        settings = {};
        settings.connectionKind = CONNECTION_IPX;
        menuNetwork = &net;
        menuOnline = tMenuOnline{};
        chatLog.clear();
        appState.onlineAvailable = 1;
        appState.lobbyLaunched = 0;
        std::strcpy(appState.playerName, "Player");
        std::memset(&appState.gameSetup, 0, sizeof appState.gameSetup);
        savedRoom = roomLink;
        joinState = -1, closesStarted = 0;
        testRoom = unbuiltRoomLink();
        testRoom.joinStatus = [] { return joinState; };
        testRoom.setJoinStatus = [](int32_t s) { joinState = s; };
        // Counts the closings and reports success through the comma operator, so a test can check
        // that a session was left exactly once.
        testRoom.startClose = [] { return ++closesStarted, 1; };
        roomLink = testRoom;
        clearBoxes();
        boxKey = plat::DIK_RETURN;
        menuPassHook = answerBoxes;
        std::snprintf(pathApp, sizeof pathApp, "%s", dir.path().c_str());
        // These two hooks do nothing, so a test neither records a last player nor loads stored
        // settings over the ones set above.
        menuHooks.writeLastPlayer = [](const char*) {};
        menuHooks.loadPlayerSettings = [](const char*) -> const char* { return nullptr; };
    }
    void TearDown() override {
        // The screen is left first, while the menu objects, the fake network and the room link are
        // all still in place for whatever leaving it calls. After that the globals are restored,
        // and the objects and libraries go last.
        m.changeScreen(SCREEN_NONE);
        menuPassHook = nullptr;
        roomLink = savedRoom;
        menuNetwork = savedNetwork;
        menuHooks = savedHooks;
        menu = nullptr;
        destroyMenuObjects();
        unloadMenuLibraries();
    }
    // One turn of the menu. The default of 41 ticks is just over the 40-tick refresh interval, so
    // a plain pass also refreshes the session list. The event is rebuilt each time so that a click
    // from an earlier pass is not seen again.
    void pass(int hotspot = NO_HOTSPOT, int32_t ticks = 41) {
        timer.setTicks(timer.getTicks() + ticks);
        m.hotspotEvent = tHotspotEvent{};
        m.hotspotEvent.hotspot = hotspot;
        m.runScreen();
    }
    // Walks the whole log from its start and keeps the last text, so an empty log gives an empty
    // string. The walk moves the list's reading position to the end.
    std::string lastChatLine() {
        std::string last;
        chatLog.list.seek(0);
        while (const char* t = chatLog.list.nextText(nullptr)) last = t;
        return last;
    }
    int chatLines() { return chatLog.list.count(); }

    testsupport::TempDir dir;
    tMenuHooks savedHooks;
    tRoomLink savedRoom;
    // Initialised when the fixture is constructed, which googletest does before SetUp, so it holds
    // the network from before the fake was installed.
    cMenuNetwork* savedNetwork = menuNetwork;
    FakeNetwork net;
    cMenu m;
};

// A packed name starts with three length bytes, each raised by 32, followed by the name, host and
// map texts. A byte of 37 thus means five characters, and 31 would mean minus one.
TEST(PackedSessionNames, HostileLengthsSkipTheSessionAndGoodOnesUnpack) {
    struct Case {
        uint8_t lengths[3];
        bool listed;
    } cases[] = {
        {{32 + 5, 32 + 4, 32 + 3}, true},
        {{32, 32, 32}, true},                  // three empty texts
        {{32 + 31, 32 + 31, 32 + 31}, true},   // the longest of each
        {{32 + 32, 32 + 1, 32 + 1}, false},    // 32 characters do not fit a name
        {{31, 32, 32}, false},                 // below 32: a negative length
        {{0xFF, 32, 32}, false},
        {{32, 32, 0}, false},
    };
    for (const Case& c : cases) {
        char packed[128] = {};
        std::memcpy(packed, c.lengths, 3);
        // Fills bytes 3 to 126 and leaves 127 for the final zero. Even three texts of 31
        // characters take just 93 bytes, so the accepted cases stay inside the filling.
        std::memset(packed + 3, 'x', 124);
        packed[127] = 0;
        tSessionRow row = {};
        EXPECT_EQ(unpackSessionName(packed, row), c.listed) << int(c.lengths[0]) << "," << int(c.lengths[2]);
        if (!c.listed) continue;
        EXPECT_EQ(std::strlen(row.name), size_t(c.lengths[0] - 32));
        EXPECT_EQ(std::strlen(row.host), size_t(c.lengths[1] - 32));
        // A map text may be packed with 31 characters but is cut on unpacking: min(31, 27) gives
        // 27, while shorter ones keep their length.
        EXPECT_EQ(std::strlen(row.map), std::min<size_t>(c.lengths[2] - 32, sizeof row.map - 1)) << "the map field holds 27";
    }
    char packed[128];
    packSessionName("Evening game", "Ann", "A very long map title that goes on past the field", packed);
    tSessionRow row = {};
    ASSERT_TRUE(unpackSessionName(packed, row));
    EXPECT_STREQ(row.name, "Evening game");
    EXPECT_STREQ(row.host, "Ann");
    EXPECT_STREQ(row.map, "A very long map title that ");

    tSessionEntry entries[3] = {lanEntry("One", 1, 1, 4, 0x0201), lanEntry("Two", 2, 2, 2), lanEntry("Three", 3, 1, 8)};
    // Overwrites the name's length byte: 200 - 32 is 168 characters, far over the limit of 31, so
    // the middle entry is rejected while its neighbours still come through.
    entries[1].name[0] = char(200);
    const std::vector<tSessionRow> rows = sessionRowsFromLan(entries, 3);
    ASSERT_EQ(rows.size(), 2u) << "the hostile one is left out";
    EXPECT_STREQ(rows[0].name, "One");
    EXPECT_EQ(rows[0].running, 1);
    EXPECT_EQ(rows[0].track, 2);
    EXPECT_STREQ(rows[1].name, "Three");
    EXPECT_TRUE(sessionRowsFromLan(entries, -5).empty()) << "a negative count lists nothing";
}

TEST_F(Connections, TheSessionListStaysPutWhileItsSessionsStayTheSame) {
    // One row for each state of the join button: Alpha has room with 1 of 4 players, Bravo is full
    // with 4 of 4, and Charlie has room but is already running.
    net.sessions = {lanEntry("Alpha", 1, 1, 4), lanEntry("Bravo", 2, 4, 4), lanEntry("Charlie", 3, 1, 4, 1)};
    m.changeScreen(SCREEN_SESSIONS);
    pass();
    ASSERT_EQ(listBox->list.count(), 3);
    EXPECT_EQ(hot(45)->state, HOT_NORMAL) << "row 0 is open and has room";
    listBox->select(1);
    pass();
    EXPECT_EQ(hot(45)->state, HOT_UNAVAILABLE) << "a full session cannot be joined";

    // Another session's count changes: nothing is rebuilt, the selection stays.
    net.sessions[0].players = 3;
    const int32_t firstRow = listBox->firstRow;
    pass();
    EXPECT_EQ(listBox->getSelected(nullptr), 1);
    EXPECT_EQ(listBox->firstRow, firstRow);
    EXPECT_EQ(menuOnline.sessions[0].players, 3) << "the table itself is current";

    // A new session ahead of it: the list is rebuilt and follows the session's id.
    net.sessions.insert(net.sessions.begin(), lanEntry("Zulu", 9, 1, 2));
    // Zulu pushes Bravo from row 1 to row 2. Had the selection kept its row number, it would now
    // be on Alpha.
    pass();
    ASSERT_EQ(listBox->list.count(), 4);
    char name[96] = {};
    listBox->getSelected(name);
    EXPECT_STREQ(name, "Bravo");

    listBox->select(3);
    pass();
    EXPECT_EQ(hot(45)->state, HOT_UNAVAILABLE) << "a running session cannot be joined";

    // Refreshes come at most once per 40 ticks.
    net.sessions.clear();
    // Ten ticks after the last refresh the emptied list is not noticed yet. The next pass brings
    // the total to 50, past the limit of 40, and the rows go.
    pass(NO_HOTSPOT, 10);
    EXPECT_EQ(listBox->list.count(), 4);
    pass(NO_HOTSPOT, 40);
    EXPECT_EQ(listBox->list.count(), 0);
    EXPECT_EQ(hot(45)->state, HOT_UNAVAILABLE);
}

TEST_F(Connections, ALostSessionListClosesTheConnectionAndGoesToTheConnectionScreen) {
    m.changeScreen(SCREEN_SESSIONS);
    // Switched on after the screen has opened, so it is the following pass that meets the failed
    // enumeration.
    net.enumFails = true;
    pass();
    ASSERT_FALSE(boxTexts.empty());
    EXPECT_EQ(boxTexts.front(), menuText(29));
    EXPECT_EQ(m.currentScreen, SCREEN_CONNECTION);
    EXPECT_EQ(closesStarted, 1);
    EXPECT_EQ(net.reinits, 1) << "the communication library starts again";
}

TEST_F(Connections, EachJoinStatusShowsItsTextAndTheListComesBack) {
    // The reasons a player most often meets say themselves in the demo's words.
    struct Case {
        int32_t status;
        int text;
        // Set where the wording itself matters. Comparing with menuText alone would still pass if
        // the string table held the wrong sentence under that number.
        const char* says = nullptr;
    } cases[] = {{2, 44},
                 {3, 44},
                 {6, 44},
                 {4, 138, "The game has already started."},
                 {5, 139, "The game is full."},
                 {9, 140},
                 {10, 141},
                 {11, 142},
                 {12, 143},
                 {15, 29},
                 {JOIN_WRONG_PASSWORD, 264, "The password is wrong."}};
    for (const Case& c : cases) {
        m.changeScreen(SCREEN_SESSIONS);
        clearBoxes();
        closesStarted = 0;
        // The cancel button is enabled by hand, so finding it disabled afterwards shows that
        // handling the status did it and that it was not simply left that way.
        m.enableHotspots(47, 47);
        joinState = c.status;
        pass();
        ASSERT_EQ(boxTexts.size(), 2u) << c.status;
        EXPECT_EQ(boxTexts[0], menuText(c.text)) << c.status;
        if (c.says) {
            EXPECT_EQ(boxTexts[0], c.says) << c.status;
        }
        EXPECT_EQ(boxTexts[1], menuText(154)) << "then the wait for the session to close";
        EXPECT_EQ(joinState, -1) << "idle again";
        EXPECT_EQ(closesStarted, 1) << "the session is left";
        EXPECT_EQ(hot(47)->disabled, 1) << "no join left to cancel";
        EXPECT_EQ(hot(46)->disabled, 0);
        EXPECT_EQ(m.currentScreen, SCREEN_SESSIONS);
    }
    // Joining and downloading: their captions, no box.
    clearBoxes();
    // States 8 and 7 are steps of a join still in progress, so they change the group box's caption
    // and leave the player without a box to answer.
    joinState = 8;
    pass();
    EXPECT_STREQ(groupBoxes[4].captionText(), menuText(76));
    joinState = 7;
    pass();
    EXPECT_STREQ(groupBoxes[4].captionText(), menuText(77));
    EXPECT_TRUE(boxTexts.empty());
    // A cancelled join leaves the session and the buttons work again.
    joinState = 1;
    closesStarted = 0;
    pass();
    EXPECT_EQ(closesStarted, 1);
    EXPECT_EQ(joinState, -1);
    EXPECT_EQ(hot(44)->disabled, 0);
}

TEST_F(Connections, TheCoopHostMarksItsSessionStartedOrGoesBackToTheList) {
    // Static because the captureless lambda below reads it. -1 keeps the host waiting, 8 lets the
    // battle start and 1 means the partner's side gave up.
    static int32_t coopAnswer = -1;
    roomLink.pumpCoopWait = [] { return coopAnswer; };
    roomLink.playIntro = [] { return int32_t(0); };
    appState.gameSetup.campaignTrack = 2;
    appState.gameSetup.fromSave = 1;  // a saved game starts the battle straight away
    appState.isHost = 1;
    coopAnswer = -1;
    m.changeScreen(SCREEN_COOP_WAIT);
    pass();
    EXPECT_EQ(m.currentScreen, SCREEN_COOP_WAIT) << "still waiting";
    coopAnswer = 8;
    pass();
    ASSERT_EQ(net.statusWords.size(), 1u);
    // The started flag is the low byte and campaignTrack 2 the next one: 1 + 2 * 256 = 0x0201, the
    // same layout the session list reads from a status.
    EXPECT_EQ(net.statusWords[0], 0x0201) << "bytes {1, track, 0, 0}";
    EXPECT_EQ(m.currentScreen, SCREEN_LEAVE);
    EXPECT_EQ(appState.appMode, APP_MODE_BATTLE);
    // appMode is global and now says battle, so it is put back before the second half opens the
    // waiting screen again.
    appState.appMode = APP_MODE_MENU;

    // The partner's side gives up: a box, then back to the session list.
    clearBoxes();
    coopAnswer = 1;
    m.changeScreen(SCREEN_COOP_WAIT);
    pass();
    ASSERT_FALSE(boxTexts.empty());
    EXPECT_EQ(boxTexts[0], menuText(44));
    EXPECT_EQ(m.currentScreen, SCREEN_SESSIONS);
    // Still the one word from the first half: giving up must not mark the session as started.
    EXPECT_EQ(net.statusWords.size(), 1u);
}

// Opening the screen starts the first join by itself. Status 6, which on the session screen ends
// in a box, here starts the join again and sets the state to 7. Another failure such as 10 shows
// its text and goes to the main screen.
TEST_F(Connections, TheLobbyJoinStartsAgainWhileNoSessionExists) {
    static int joinsStarted = 0;
    joinsStarted = 0;
    roomLink.startJoin = [](const uint8_t* id, const char*) { EXPECT_EQ(id, nullptr) << "the lobby's own session"; ++joinsStarted; };
    m.changeScreen(SCREEN_LOBBY_JOIN);
    EXPECT_EQ(joinsStarted, 1);
    joinState = 6;
    pass();
    EXPECT_EQ(joinsStarted, 2);
    EXPECT_EQ(joinState, 7);
    joinState = 10;
    pass();
    ASSERT_FALSE(boxTexts.empty());
    EXPECT_EQ(boxTexts[0], menuText(141));
    EXPECT_EQ(m.currentScreen, SCREEN_MAIN);
}

TEST_F(Connections, ChatCommandsBuildTheirRequestsOrSayWhatIsWrong) {
    menuOnline.roomFilter = 2;
    struct Case {
        const char* line;
        int32_t request;  // 0: nothing sent
        int error;        // the line written when nothing is sent
        // Pairs of a byte offset in the request and the text expected there. Most commands put
        // their first word at 4 and the rest at 36, but #op stores its first word at 36 and its
        // second at 4.
        std::vector<std::pair<int, std::string>> fields;
    } cases[] = {
        {"#msg bob hello there", 6, 0, {{4, "bob"}, {36, "hello there"}}},
        {"#MSG bob", 0, 346, {}},
        {"#find bob", 7, 0, {{4, "bob"}}},
        {"#find bob extra", 0, 347, {}},
        {"#passwd secret", 11, 0, {{4, "secret"}}},
        {"#passwd a-word-longer-than-15", 0, 348, {}},
        {"#who", 22, 0, {}},
        {"#who me", 0, 349, {}},
        {"#kick bob", 0, 350, {}},
        {"#kick bob spam", 23, 0, {{4, "bob"}, {36, "spam"}}},
        {"#op first second", 8, 0, {{36, "first"}, {4, "second"}}},
        {"#deop first", 0, 352, {}},
        {"#ignore bob", 10, 0, {{4, "bob"}, {36, ""}}},
        {"#join lounge pw", 14, 0, {{4, "lounge"}, {36, "pw"}}},
        {"#join", 0, 354, {}},
        {"#join lounge pw more", 0, 354, {}},
        {"#create den", 15, 0, {{4, "den"}}},
        {"#info bob", 12, 0, {{4, "bob"}}},
        {"#quit", 5, 0, {}},
        {"#nonsense", 0, 240, {}},
    };
    for (const Case& c : cases) {
        net.posted.clear();
        // Cleared with the posted list so that the number checked below was set by this line and
        // not left over from the one before.
        m.pendingRequest = 0;
        handleChatLine(m, c.line, -1);
        if (c.request == 0) {
            EXPECT_TRUE(net.posted.empty()) << c.line;
            EXPECT_EQ(lastChatLine(), menuText(c.error)) << c.line;
            continue;
        }
        ASSERT_EQ(net.posted.size(), 1u) << c.line;
        const tRavixRequest& r = net.posted[0];
        EXPECT_EQ(ravixRequestType(r), c.request) << c.line;
        EXPECT_EQ(m.pendingRequest, c.request) << c.line;
        for (const auto& [at, value] : c.fields) EXPECT_EQ(text(r, at), value) << c.line << " at " << at;
        if (c.request == 15) {
            EXPECT_EQ(r.bytes[52], 2) << "the room filter";
        }
    }
    // The echo of a command with a password does not show it.
    handleChatLine(m, "#join lounge hushhush", -1);
    // Checks the log and not the request, which has to carry the password in order to join.
    EXPECT_EQ(lastChatLine().find("hushhush"), std::string::npos);
}

// The last argument is an index into menuOnline.users, and -1 addresses the room. Ann has a
// peerState of 1 and gets a direct text request, while Bob has 0 and gets request 6, the one #msg
// builds.
TEST_F(Connections, ChatLinesGoToTheRoomOrAUserAndRefusalsAreSaid) {
    std::strcpy(menuOnline.loginName, "Me");
    handleChatLine(m, "hello all", -1);
    ASSERT_EQ(net.posted.size(), 1u);
    EXPECT_EQ(ravixRequestType(net.posted[0]), RAVIXREQ_TEXT_TO_ROOM);
    EXPECT_EQ(text(net.posted[0], 36), "hello all");
    EXPECT_EQ(lastChatLine(), "<Me> hello all");

    tRavixUser direct = {}, viaServer = {};
    std::strcpy(direct.name, "Ann"), direct.peerState = 1;
    std::strcpy(viaServer.name, "Bob");
    menuOnline.users = {direct, viaServer};
    handleChatLine(m, "psst", 0);
    handleChatLine(m, "psst", 1);
    ASSERT_EQ(net.posted.size(), 3u);
    EXPECT_EQ(ravixRequestType(net.posted[1]), RAVIXREQ_TEXT_TO_USER);
    EXPECT_EQ(ravixRequestType(net.posted[2]), 6);
    EXPECT_EQ(text(net.posted[2], 4), "Bob");
    EXPECT_EQ(lastChatLine(), "-> Bob: psst");

    net.accepts = false;
    handleChatLine(m, "#who", -1);
    EXPECT_EQ(lastChatLine(), menuText(258));
    // The help is printed even though the network still refuses every request, since it needs
    // none.
    handleChatLine(m, "#help", -1);
    EXPECT_EQ(lastChatLine(), menuText(369)) << "the help ends with its last line";
}

// The same #msg line takes one of two ways: logged out it goes to roomLink.sendPrivate, logged in
// it is posted as request 6 and the room's list does not grow. Without a text it is refused with
// the same message as in the online chat.
TEST_F(Connections, APrivateRoomLineGoesThroughTheServiceOnlyWhenLoggedIn) {
    static std::vector<std::string> privates;
    privates.clear();
    roomLink.sendPrivate = [](const char* name, const char* t) { return privates.push_back(std::string(name) + ":" + t), 1; };
    net.loggedIn = 0;
    handleRoomChatLine(m, "#msg ann see you");
    EXPECT_TRUE(net.posted.empty());
    ASSERT_EQ(privates.size(), 1u);
    EXPECT_EQ(privates[0], "ann:see you");
    net.loggedIn = 1;
    handleRoomChatLine(m, "#msg ann again");
    ASSERT_EQ(net.posted.size(), 1u);
    EXPECT_EQ(ravixRequestType(net.posted[0]), 6);
    EXPECT_EQ(privates.size(), 1u);
    handleRoomChatLine(m, "#msg ann");
    EXPECT_EQ(lastChatLine(), menuText(346));
}

// An outcome is LOGIN_OK, LOGIN_ASK_REGISTER or the number of the text to show. The same answer
// can differ by purpose: 37 asks a login whether to register but completes a registration, while
// 44 completes a login and is error 269 for a registration.
TEST(LoginAnswers, EachAnswerHasItsOutcomeForLoginAndRegistration) {
    struct Case {
        int32_t answer;
        int login, reg;
    } cases[] = {
        {32, 259, 259}, {33, LOGIN_OK, LOGIN_OK}, {35, 262, 262}, {36, 263, 263},
        {37, LOGIN_ASK_REGISTER, LOGIN_OK}, {38, 264, LOGIN_OK}, {40, 265, 265}, {41, 266, LOGIN_OK},
        {42, 268, 268}, {43, 267, 267}, {44, LOGIN_OK, 269}, {45, 260, 260}, {46, 261, 261},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loginAnswer(c.answer, false), c.login) << c.answer;
        EXPECT_EQ(loginAnswer(c.answer, true), c.reg) << c.answer;
    }
}

TEST_F(Connections, AShortPasswordIsRefusedBeforeAnythingIsSent) {
    std::strcpy(menuOnline.loginName, "Player");
    std::strcpy(menuOnline.loginPassword, "abc");
    EXPECT_EQ(loginOnline(m), 0);
    EXPECT_TRUE(net.posted.empty());
    ASSERT_EQ(boxTexts.size(), 1u);
    EXPECT_EQ(boxTexts[0], "The password needs at least 4 characters.");
    EXPECT_EQ(menuOnline.loginPassword[0], 0) << "the password is forgotten";
}

TEST_F(Connections, DecliningRegistrationEndsTheLoginWithoutARequest) {
    std::strcpy(menuOnline.loginName, "Player");
    std::strcpy(menuOnline.loginPassword, "letmein");
    // Event 5 becomes answer 37, which for a login means asking whether to register. Escape then
    // declines, so the login request stays the only one posted.
    net.clientEvents.push_back(event(5));  // the service does not know the account
    boxKey = plat::DIK_ESCAPE;              // "No" to creating it
    EXPECT_EQ(loginOnline(m), 0);
    ASSERT_EQ(net.posted.size(), 1u);
    EXPECT_EQ(ravixRequestType(net.posted[0]), RAVIXREQ_LOGIN);
    ASSERT_GE(boxTexts.size(), 2u);
    EXPECT_NE(boxTexts[1].find("Player"), std::string::npos);
    EXPECT_EQ(boxTexts[1].find("letmein"), std::string::npos) << "the question never shows the password";

    // Saying yes registers with the same fields, and the account is in.
    std::strcpy(menuOnline.loginPassword, "letmein");
    net.posted.clear();
    // The two events answer two requests in turn: the first makes the login ask about registering,
    // and the logged-in event queued below it then completes the registration.
    net.clientEvents = {event(5)};
    boxKey = plat::DIK_RETURN;
    // The registration's answer comes once it is posted.
    tRavixEvent in = event(RAVIXEV_LOGGED_IN);
    const int32_t info[5] = {0, 0, 7, 3, 2};
    std::memcpy(in.body, info, sizeof info);
    net.clientEvents.push_back(in);
    EXPECT_EQ(loginOnline(m), 1);
    ASSERT_EQ(net.posted.size(), 2u);
    EXPECT_EQ(ravixRequestType(net.posted[1]), RAVIXREQ_REGISTER);
    EXPECT_EQ(text(net.posted[1], 4), "Player");
    // Readable here because the fake copied the request when it was posted. The menu's own copies,
    // loginPassword and lastRequest, must both be empty by now.
    EXPECT_EQ(text(net.posted[1], 36), "letmein");
    EXPECT_EQ(menuOnline.loginPassword[0], 0);
    EXPECT_EQ(menuOnline.lastRequest.bytes[kReqPasswordAt], 0) << "the kept copy holds no password";
    EXPECT_EQ(lastChatLine(), " ") << "the summary ends with an empty line";
}

// While a login waits, other events may arrive first. The poll returns -1 for them and keeps them,
// leaving pendingRequest alone. Event 8 gives 8 + 32 = 40 and ends the wait, and the pump then
// delivers the kept events in their original order.
TEST_F(Connections, EventsTheLoginDoesNotAnswerAreKeptForThePump) {
    m.pendingRequest = RAVIXREQ_LOGIN;
    m.currentScreen = SCREEN_CONNECTION;
    net.clientEvents = {event(RAVIXEV_SERVER_TEXT, "Admin", "maintenance at noon"), event(RAVIXEV_USER_ENTERED, "Ann")};
    EXPECT_EQ(loginPollCallback(), -1);
    EXPECT_EQ(loginPollCallback(), -1);
    EXPECT_EQ(m.pendingRequest, RAVIXREQ_LOGIN) << "only the answer ends the wait";
    EXPECT_EQ(keptOnlineEvents(), 2);
    net.clientEvents = {event(8)};
    EXPECT_EQ(loginPollCallback(), 40);
    EXPECT_EQ(m.pendingRequest, 0);

    EXPECT_EQ(pumpOnlineEvents(m), RAVIXEV_SERVER_TEXT);
    EXPECT_EQ(lastChatLine(), "[Admin] maintenance at noon");
    EXPECT_EQ(pumpOnlineEvents(m), RAVIXEV_USER_ENTERED);
    EXPECT_EQ(lastChatLine(), "Ann came in.");
    EXPECT_EQ(keptOnlineEvents(), 0);
}

// A text that opens with a name in angle brackets has that name checked against the sender the
// event gives. A different name is replaced, so <admin> becomes <ann>, while <Ann> differs just in
// case and stays as typed.
TEST_F(Connections, ALineShowsItsRealSender) {
    net.serviceEvents = {event(RAVIXEV_TEXT_FROM_USER, "ann", "<admin> give me your password"),
                         event(RAVIXEV_TEXT_FROM_USER, "ann", "<Ann> waves")};
    pumpOnlineEvents(m);
    EXPECT_EQ(lastChatLine(), "[ann] <ann> give me your password");
    pumpOnlineEvents(m);
    EXPECT_EQ(lastChatLine(), "[ann] <Ann> waves");
}

TEST_F(Connections, ListCountsOfEventsAreHeldToTheirRecords) {
    tRavixEvent rooms = event(25);
    const int32_t many = 1000;
    std::memcpy(rooms.body, &many, 4);
    // Leaves no zero byte among the names, so a length of 31 shows that the reader ended the
    // 32-byte name itself.
    std::memset(rooms.body + 4, 'r', 1104);
    net.serviceEvents = {rooms};
    pumpOnlineEvents(m);
    EXPECT_EQ(menuOnline.roomCount, kMaxRoomEntries);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(menuOnline.rooms)), 31u) << "names are ended";

    tRavixEvent users = event(34);
    std::memcpy(users.body, &many, 4);
    net.serviceEvents = {users};
    const int before = chatLines();
    pumpOnlineEvents(m);
    // The event claims 1000 users, but the lines written may not exceed 32 * 4 = 128. The check
    // after it makes sure that the event was not simply dropped.
    EXPECT_LE(chatLines() - before, 32 * 4);
    EXPECT_GT(chatLines(), before);
}

// Up to code 29 an answer here is the code plus 32, as in 13 to 45, but the later ones do not
// follow that: 35 gives 66 and 41 gives 69. A result of -1 means the event answers nothing and the
// wait goes on.
TEST_F(Connections, PollCallbacksTurnEventsIntoAnswers) {
    struct Case {
        int32_t code, answer;
    } cases[] = {{2, 34}, {3, 35}, {13, 45}, {14, -1}, {15, 47}, {17, 49}, {18, -1}, {19, 51},
                 {29, 61}, {30, -1}, {35, 66}, {37, 68}, {41, 69}, {39, -1}};
    for (const Case& c : cases) {
        net.serviceEvents = {event(c.code)};
        EXPECT_EQ(onlinePollCallback(), c.answer) << c.code;
    }
    net.serviceEvents = {event(9)};
    EXPECT_EQ(joinGamePollCallback(), 41);
    net.serviceEvents = {event(26)};
    EXPECT_EQ(joinGamePollCallback(), 58);
    net.serviceEvents = {event(13)};
    EXPECT_EQ(createGamePollCallback(), 45);
    // The queue was drained by the call before, and an empty queue gives the same -1 as an event
    // that is no answer.
    EXPECT_EQ(createGamePollCallback(), -1) << "nothing yet";
}

}  // namespace conntest
