// Hosting from the menu: a new game on the map chosen on screen 11, a saved
// multiplayer game from screen 12, and the room of a co-op campaign.
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/player_settings.h"
#include "frontend/connections.h"
#include "frontend/game_room.h"
#include "frontend/game_setup_fill.h"
#include "frontend/menu_objects.h"
#include "frontend/profiles.h"
#include "frontend/screens.h"
#include "platform/clock.h"
#include "world/map/map_info_reader.h"

namespace {

// Without the hook, nothing counts as pending.
bool onlineRequestPending() { return menuHooks.onlineRequestPending && menuHooks.onlineRequestPending(); }

// The game's name (preset to the player's) and password; false when
// cancelled or refused.
bool askGameName(cMenu& m) {
    m.boxMode = 1;
    std::snprintf(m.nameText, sizeof m.nameText, "%s", appState.playerName);
    // The name is preset, but each prompt starts with an empty password.
    std::memset(m.passwordText, 0, sizeof m.passwordText);
    if (m.messageBox(menuText(212), 4, nullptr) != BOX_OK) return false;
    if (isSessionNameValid(m.nameText)) return true;
    m.messageBox(menuText(213), 3, nullptr);
    return false;
}

// The name and password leave the menu's fields once the room has them.
int hostRoom(cMenu& m, int savedGame) {
    // One byte longer than the field and zeroed, so a password that fills the field still ends
    // properly.
    char password[sizeof m.passwordText + 1] = {};
    std::memcpy(password, m.passwordText, sizeof m.passwordText);
    // Wiped before the first call that can fail, so no way out leaves the password in the menu;
    // the local copy is wiped on both paths as well.
    std::memset(m.passwordText, 0, sizeof m.passwordText);
    if (!announceHostedGame(m, m.nameText, password)) {
        std::memset(password, 0, sizeof password);
        return 0;
    }
    // Without a room object this gives 0 and takes the same path as a refused room.
    const int hosted = gameRoom && gameRoom->host(m.nameText, password, appState.mapInfo, savedGame);
    std::memset(password, 0, sizeof password);
    if (!hosted) {
        m.messageBox(menuText(46), 3, nullptr);
        m.changeScreen(SCREEN_MULTI);
    }
    return hosted;
}

}  // namespace

// True lets the caller open the room. Answer 45 sends the player to the connection screen, 69
// shows a message, and other failures return false silently.
bool announceHostedGame(cMenu& m, const char* name, const char* password) {
    const tPlayerSettings* settings = menuHooks.playerSettings ? menuHooks.playerSettings() : nullptr;
    // An online connection is opened before the request that needs it.
    if (settings && settings->connectionKind == CONNECTION_ONLINE) openConnection(m);
    uint8_t applicationId[16];
    menuNetwork->applicationId(applicationId);
    char title[33] = {};
    std::memcpy(title, appState.mapInfo.title, 32);
    const int32_t answer =
        requestCreateGame(m, name, password, title, applicationId, appState.sessionMaxPlayers, 0);
    if (answer == BOX_OK || answer == 60) return true;  // nothing to announce, or the game is there
    if (answer == 45) {
        m.messageBox(menuText(260), 3, nullptr);
        m.changeScreen(SCREEN_CONNECTION);
    } else if (answer == 69) {
        m.messageBox(menuText(46), 3, nullptr);
    }
    return false;
}

void hostNewGame(cMenu& m) {
    if (onlineRequestPending()) return;
    char path[512];
    mapBrowser->selectedPath(path, sizeof path);
    if (!readMapInfo(path, &appState.mapInfo, 1)) return;
    const int32_t difficulty = menuHooks.settingsDifficulty ? menuHooks.settingsDifficulty() : 0;
    setupSkirmishDefaults(path, difficulty, plat::tickCount());
    if (!askGameName(m)) return;
    tGameSetup& s = appState.gameSetup;
    // Set after the skirmish defaults, which would otherwise have the last word on these fields.
    s.gameType = 0, s.pauseRule = 2, s.fromSave = 0, s.singlePlayer = 0, s.campaignTrack = 0, s.packedMapFlag = 0;
    // Twice the map's human count: a map for 3 gives a session limit of 6. A saved game instead
    // counts its human slots.
    appState.sessionMaxPlayers = 2 * appState.mapInfo.humanCount;
    appState.isHost = 1;
    if (hostRoom(m, 0)) m.changeScreen(SCREEN_ROOM_NEW);
}

void hostSavedGame(cMenu& m) {
    if (onlineRequestPending() || !askGameName(m)) return;
    const tGameSetup& s = appState.gameSetup;
    int32_t humans = 0;
    // The slot count comes from the set-up, so it is capped at the size of the array.
    for (int i = 0; i < std::min<int>(s.slotCount, kPlayerSlots); ++i)
        if (s.slots[i].kind == PLKIND_HUMAN) ++humans;
    appState.sessionMaxPlayers = humans;
    if (!hostRoom(m, 1)) return;
    if (s.campaignTrack == 0) return m.changeScreen(SCREEN_ROOM_SAVED);
    // A successful hostRoom proves that gameRoom exists, so it needs no test here.
    appState.gameSetup.hostId = gameRoom->hostId;
    appState.gameSetup.localId = gameRoom->localId;
    gameRoom->playIntro = 0;
    m.changeScreen(SCREEN_COOP_WAIT);
}

// Returns 1 once the room is open. On failure it returns 0 and leaves both ids untouched; either
// pointer may be null.
int hostCoopRoom(const char* name, const char* password, int32_t playIntro, int32_t* hostId, int32_t* localId) {
    if (!gameRoom || !gameRoom->host(name, password, appState.mapInfo, 0)) return 0;
    if (hostId) *hostId = gameRoom->hostId;
    if (localId) *localId = gameRoom->localId;
    gameRoom->playIntro = playIntro;
    return 1;
}
