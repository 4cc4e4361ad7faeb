// Where the multiplayer menu's back leads, and whether it closes the connection.
#include <gtest/gtest.h>

#include "base/app_state.h"
#include "base/player_settings.h"
#include "frontend/menu.h"
#include "frontend/screens.h"

namespace {

tPlayerSettings backSettings{};

TEST(MultiMenuBack, LobbyAndModemCloseTheConnectionOtherConnectionsKeepIt) {
    struct Case {
        int32_t lobby, kind;
        int32_t screen;
        bool closes;
    };
    // A lobby launch leads to the main screen and closes the connection whatever the kind; without
    // one, only the modem kind closes it, and the others go back to the sessions.
    const Case cases[] = {
        {1, CONNECTION_MODEM, SCREEN_MAIN, true},
        {1, 2, SCREEN_MAIN, true},
        {0, CONNECTION_MODEM, SCREEN_CONNECTION, true},
        {0, 0, SCREEN_SESSIONS, false},
        {0, 2, SCREEN_SESSIONS, false},
        {0, 3, SCREEN_SESSIONS, false},
    };
    // The hooks and the lobby flag are globals, so both are saved here and put back after the
    // loop.
    const tMenuHooks saved = menuHooks;
    const int32_t lobby = appState.lobbyLaunched;
    menuHooks.playerSettings = [] { return &backSettings; };
    for (const Case& c : cases) {
        appState.lobbyLaunched = c.lobby;
        backSettings.connectionKind = c.kind;
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails: the case {0, 3} expects false and goes in as true.
        bool closes = !c.closes;
        EXPECT_EQ(multiBackScreen(closes), c.screen) << c.lobby << " " << c.kind;
        EXPECT_EQ(closes, c.closes) << c.lobby << " " << c.kind;
    }
    menuHooks = saved;
    appState.lobbyLaunched = lobby;
}

}  // namespace
