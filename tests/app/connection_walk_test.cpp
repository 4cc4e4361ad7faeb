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

}  // namespace connwalk
