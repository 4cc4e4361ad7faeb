// The multiplayer road through the front end on the demo installation,
// driven by scripted keys: the connection screen opens the local network and
// the session list shows a session hosted on this machine; back closes the
// connection. And logging in to the online service from the connection
// screen against the test server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "base/byte_codec.h"
#include "demo_copy.h"
#include "engine/hotspot_lib.h"
#include "frontend/connections.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "frontend/widget_support.h"
#include "net/communication_lib.h"
#include "net/lan_transport.h"
#include "net/ravix_client_lib.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "ravix_rig.h"
#include "ravix_test_server.h"
#include "test_support.h"

namespace connwalk {

constexpr uint32_t kLoopback = 0x7F000001;

void press(int dik) { plat::injectKey(plat::sdlScancodeFromDik(dik)); }

struct Walk {
    std::vector<int> screens;
    int passes = 0, acts = 0;
    bool online = false;
    bool done = false;
    int sessionsListed = -1;
    std::string sessionName;
    int loggedIn = 0;
} walk;

bool boxOpen() {
    for (int n : {0, 1, 2})
        if (const tHotspot* h = hot(n); h && !h->disabled) return true;
    return false;
}

// One step of the road each time the screen has settled for a few passes.
void act(cMenu& m) {
    const int step = walk.acts++;
    switch (m.currentScreen) {
        case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
        case SCREEN_MAIN: press(walk.done ? plat::DIK_Q : plat::DIK_M); break;
        case SCREEN_CONNECTION:
            if (walk.done) return press(plat::DIK_ESCAPE);
            if (!walk.online) return press(step == 0 ? plat::DIK_3 : plat::DIK_RETURN);
            if (step == 0) return press(plat::DIK_4);
            if (step == 1) return plat::injectText("secret1");
            press(plat::DIK_RETURN);
            break;
        case SCREEN_CHAT:
            // Logged in: the chat room logs out again (its Escape).
            if (walk.done) press(plat::DIK_ESCAPE);
            break;
        case SCREEN_SESSIONS:
            // The session list refreshes a few times before the player leaves.
            if (step < 6) return;
            walk.sessionsListed = listBox->list.count();
            if (walk.sessionsListed > 0) {
                char name[96] = {};
                listBox->select(0);
                listBox->getSelected(name);
                walk.sessionName = name;
            }
            walk.done = true;
            press(plat::DIK_ESCAPE);
            break;
        default: break;
    }
}

void script(cMenu& m) {
    if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
        if (m.currentScreen != SCREEN_NONE) walk.screens.push_back(m.currentScreen);
        walk.acts = 0;
        walk.passes = 0;
    }
    if (ravixClientLib && ravixClientLib->isLoggedIn()) walk.loggedIn = 1, walk.done = true;
    ++walk.passes;
    if (boxOpen()) {
        if (walk.passes % 8 == 0) press(plat::DIK_RETURN);
        return;
    }
    if (walk.passes % 8 == 4) act(m);
}

class ConnectionWalk : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        walk = Walk{};
        menuPassHook = script;
    }
    void TearDown() override { menuPassHook = nullptr; }

    std::vector<int> met() const {
        std::vector<int> out;
        for (int s : walk.screens)
            if (out.empty() || out.back() != s) out.push_back(s);
        return out;
    }

    apptest::KeepCurrentDirectory keep_;
    testsupport::VirtualClock clock_;
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

TEST_F(ConnectionWalk, TheLocalNetworkListsAHostedSessionAndBackClosesIt) {
    ASSERT_EQ(initApplication(), INIT_READY);
    // A host of the same game on this machine, and discovery pointed at it
    // (never the broadcast address).
    tLanSettings settings;
    settings.bindAddress = kLoopback;
    settings.hostPort = 0;
    settings.discovery = {{kLoopback, 1}};
    cLanTransport host(communicationLib->applicationId(), settings);
    char packed[128];
    packSessionName("Evening game", "Ann", "Duel", packed);
    ASSERT_EQ(host.host("Ann", packed, "", 4, 0), 1);
    settings.discovery = {{kLoopback, host.enumerationPort()}};
    communicationLib->setLanSettings(settings);

    // The host answers from a thread of its own, as its own process would.
    std::atomic<bool> stop{false};
    std::thread answering([&] {
        while (!stop) host.poll(), std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    stop = true;
    answering.join();
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    EXPECT_EQ(met(), (std::vector<int>{SCREEN_PROFILES, SCREEN_MAIN, SCREEN_CONNECTION, SCREEN_SESSIONS,
                                       SCREEN_CONNECTION, SCREEN_MAIN}));
    EXPECT_EQ(walk.sessionsListed, 1);
    EXPECT_EQ(walk.sessionName, "Evening game") << "the packed name's first text";
    EXPECT_EQ(communicationLib->connectionKind(), CONN_NONE) << "back closed the connection";
    host.leave();
    shutdownApplication();
    closeMainWindow();
}

TEST_F(ConnectionWalk, LoggingInToTheOnlineServiceLeadsToItsChatRoom) {
    cRavixTestServer server(std::vector<tTestAccount>{{"Player", "secret1"}});
    ASSERT_TRUE(server.ok());
    server.startThread();
    apptest::writeMachineValues({{"OnlineHost", server.addressText()}});
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(appState.onlineAvailable, 1);
    walk.online = true;
    press(plat::DIK_ESCAPE);
    runApplication();
    EXPECT_EQ(walk.loggedIn, 1);
    const std::vector<int> screens = met();
    EXPECT_NE(std::find(screens.begin(), screens.end(), int(SCREEN_CHAT)), screens.end())
        << "a successful login goes on to the chat room";
    EXPECT_EQ(menuOnline.loginPassword[0], 0) << "the password is not kept";
    shutdownApplication();
    closeMainWindow();
    server.stopThread();
}

// ---- The chat room, reached from the credits while logged in ----------------

// Shorter than the 16 keys a field takes in one pass.
constexpr const char* kChatLine = "hello, Bob";

struct ChatWalk {
    std::vector<int> screens;
    int passes = 0, acts = 0;
    int chatVisits = 0;
    bool lineSent = false, roomsSeen = false;
    std::string heard;      // what the second client heard from this player
    std::string heardFrom;  // and under whose name
    int heardWaits = 0;
    std::string title;      // the chat room's title
    std::string roomTitle;  // the title the room "Lobby" has
    int usersListed = 0;
    RavixClientRig* bob = nullptr;
} chat;

// Takes what the second client got: the room line, by its sender's name.
void listenAsBob() {
    tRavixEvent e;
    while (chat.bob && chat.bob->client.takeEvent(e))
        if (e.code == RAVIXEV_TEXT_TO_ROOM) {
            chat.heardFrom = eventName(e);
            chat.heard = reinterpret_cast<const char*>(e.body + 32);
        }
}

void chatAct(cMenu& m) {
    const int step = chat.acts++;
    switch (m.currentScreen) {
        case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
        case SCREEN_MAIN: press(chat.screens.size() > 3 ? plat::DIK_Q : plat::DIK_C); break;
        case SCREEN_CREDITS: press(plat::DIK_ESCAPE); break;
        case SCREEN_CHAT:
            if (chat.chatVisits > 1) return press(plat::DIK_ESCAPE);  // back from the rooms: log out
            if (!chat.lineSent) {
                if (step == 0) return plat::injectText(kChatLine);
                chat.title = m.title;
                chat.roomTitle = onlineText(248, {"Lobby"});
                chat.lineSent = true;
                return press(plat::DIK_RETURN);
            }
            // The line crosses to the other client before the rooms are asked for.
            if (chat.heard.empty() && chat.heardWaits++ < 300) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return;
            }
            press(plat::DIK_F3);
            break;
        case SCREEN_ROOMS:
            chat.roomsSeen = listBox->list.count() >= 2;
            press(plat::DIK_ESCAPE);
            break;
        case SCREEN_CONNECTION: press(plat::DIK_ESCAPE); break;
        default: break;
    }
}

void chatScript(cMenu& m) {
    if (chat.screens.empty() || chat.screens.back() != m.currentScreen) {
        if (m.currentScreen != SCREEN_NONE) chat.screens.push_back(m.currentScreen);
        if (m.currentScreen == SCREEN_CHAT) ++chat.chatVisits;
        chat.acts = 0;
        chat.passes = 0;
    }
    listenAsBob();
    if (m.currentScreen == SCREEN_CHAT && listBox) chat.usersListed = std::max(chat.usersListed, listBox->list.count());
    ++chat.passes;
    if (boxOpen()) {
        // Waiting boxes end by themselves; a question is answered with Enter.
        if (chat.passes % 8 == 0 && m.currentScreen == SCREEN_MAIN) press(plat::DIK_RETURN);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    if (chat.passes % 8 == 4) chatAct(m);
}

// Logs a client in through its worker, waiting in real time.
bool loginAndWait(cRavixClientLib& client, const char* name, const char* password) {
    if (!client.postRequest(RavixClientRig::request(RAVIXREQ_LOGIN, name, password))) return false;
    for (int i = 0; i < 500 && !client.isLoggedIn(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return client.isLoggedIn() == 1;
}

TEST_F(ConnectionWalk, FromTheCreditsALoggedInPlayerChatsVisitsTheRoomsAndLogsOut) {
    cRavixTestServer server(std::vector<tTestAccount>{{"Player", "secret1"}, {"Bob", "builder2"}});
    ASSERT_TRUE(server.ok());
    // The room list the service gives: two rooms, the player's own first.
    std::vector<uint8_t> rooms(4 + 2 * kRoomEntryBytes);
    storeLe<int32_t>(rooms.data(), 2);
    std::memcpy(rooms.data() + 4, "Lobby", 5);
    std::memcpy(rooms.data() + 4 + kRoomEntryBytes, "Arena", 5);
    tScriptAnswer roomList;
    roomList.kind = tScriptAnswer::Code, roomList.code = 0x4004, roomList.payload = rooms;
    server.script(9, roomList);
    server.startThread();
    RavixClientRig bob(server.addressText(), true);
    ASSERT_TRUE(bob.ok);
    ASSERT_TRUE(loginAndWait(bob.client, "Bob", "builder2"));
    apptest::writeMachineValues({{"OnlineHost", server.addressText()}});
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_TRUE(loginAndWait(*ravixClientLib, "Player", "secret1"));
    chat = ChatWalk{};
    chat.bob = &bob;
    menuPassHook = chatScript;
    press(plat::DIK_ESCAPE);
    runApplication();
    chat.bob = nullptr;
    EXPECT_EQ(appState.appMode, APP_MODE_EXIT);
    EXPECT_EQ(chat.screens, (std::vector<int>{SCREEN_PROFILES, SCREEN_MAIN, SCREEN_CREDITS, SCREEN_CHAT, SCREEN_ROOMS,
                                              SCREEN_CHAT, SCREEN_CONNECTION, SCREEN_MAIN}));
    EXPECT_EQ(chat.title, chat.roomTitle) << "the room the service put the player in";
    EXPECT_NE(chat.title.find("Lobby"), std::string::npos);
    EXPECT_EQ(chat.usersListed, 2) << "both players of the room";
    EXPECT_EQ(chat.heard, kChatLine);
    EXPECT_EQ(chat.heardFrom, "Player") << "the line carries its sender's own name";
    EXPECT_TRUE(chat.roomsSeen) << "the rooms and the new-room row";
    EXPECT_EQ(ravixClientLib ? ravixClientLib->isLoggedIn() : 0, 0) << "the log-out ended the session";
    EXPECT_TRUE(server.loggedOut("Player"));
    shutdownApplication();
    closeMainWindow();
    bob.client.stop();
    server.stopThread();
}

}  // namespace connwalk
