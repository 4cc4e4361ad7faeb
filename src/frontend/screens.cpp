// The screen table and the main menus: main (2), single player (3) and
// multiplayer (10), the opening sequence, and the screens that later work
// builds, which say so in a message box.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/app_state.h"
#include "base/log_file.h"
#include "engine/sound_manager.h"
#include "base/player_settings.h"
#include "frontend/campaign_start.h"
#include "frontend/connections.h"
#include "frontend/menu.h"
#include "frontend/join.h"
#include "frontend/screens.h"
#include "platform/key_codes.h"

namespace {

void decorations(cMenu&, int delta) {
    drawOwnCell(c32(209) + delta, px(211), py(211));
    drawOwnCell(c32(210) + delta, px(212), py(212));
}

void enterMain(cMenu& m) {
    m.enableHotspots(13, 18);
    if (soundManager) soundManager->closeVoiceClips();
}
void leaveMain(cMenu& m) { m.disableHotspots(13, 18); }
void drawMain(cMenu& m) { decorations(m, 0); }

// The editor takes the screen: the game's window gives way to it.
void startMapEditor(cMenu& m) {
    std::string why = "no map editor is set up";
    if (!menuHooks.startMapEditor || !menuHooks.startMapEditor(why)) {
        const std::string text = std::string(menuText(16)) + " " + why;
        m.messageBox(text.c_str(), 3, nullptr);
        return;
    }
    m.editorStarted = 1;
    if (menuHooks.minimiseWindow) menuHooks.minimiseWindow();
}

void runMain(cMenu& m) {
    switch (m.hotspotEvent.hotspot) {
        case 13: m.changeScreen(SCREEN_SINGLE); break;
        case 14:
            if (appState.lobbyLaunched) m.changeScreen(appState.lobbyHost ? SCREEN_MULTI : SCREEN_LOBBY_JOIN);
            else m.changeScreen(SCREEN_CONNECTION);
            break;
        case 15: startMapEditor(m); break;
        case 16: m.changeScreen(SCREEN_PROFILES); break;
        case 17: m.changeScreen(SCREEN_CREDITS); break;
        case 18:
            if (m.messageBox(menuText(15), 1, nullptr) == BOX_YES) {
                m.changeScreen(SCREEN_LEAVE);
                appState.appMode = APP_MODE_EXIT;
            }
            break;
        default: break;
    }
}

void enterSingle(cMenu& m) {
    m.enableHotspots(19, 24);
    appState.isHost = 1;
    appState.gameSetup.singlePlayer = 1;
    appState.gameSetup.localId = appState.gameSetup.hostId = 0;
    if (soundManager) soundManager->closeVoiceClips();
    std::memset(m.currentCampaignEntry, 0, sizeof m.currentCampaignEntry);
}
void leaveSingle(cMenu& m) { m.disableHotspots(19, 24); }

void runSingle(cMenu& m) {
    switch (m.hotspotEvent.hotspot) {
        case 19:
        case 20:
        case 21: startCampaign(m, m.hotspotEvent.hotspot - 18); break;
        case 22: m.changeScreen(SCREEN_MAP_SINGLE); break;
        case 23: m.changeScreen(SCREEN_LOAD_SINGLE); break;
        case 24: m.changeScreen(SCREEN_MAIN); break;
        default: break;
    }
}

void enterMulti(cMenu& m) {
    m.enableHotspots(19, 24);
    appState.isHost = 1;
    appState.gameSetup.singlePlayer = 0;
    if (soundManager) soundManager->closeVoiceClips();
    std::memset(m.currentCampaignEntry, 0, sizeof m.currentCampaignEntry);
}
void drawMulti(cMenu& m) {
    if (appState.lobbyLaunched) decorations(m, 1);
}
}  // namespace

int32_t multiBackScreen(bool& closesConnection) {
    closesConnection = false;
    if (appState.lobbyLaunched) {
        closesConnection = true;
        return SCREEN_MAIN;
    }
    const tPlayerSettings* settings = menuHooks.playerSettings ? menuHooks.playerSettings() : nullptr;
    if (settings && settings->connectionKind == CONNECTION_MODEM) {
        closesConnection = true;
        return SCREEN_CONNECTION;
    }
    return SCREEN_SESSIONS;
}

namespace {

void runMulti(cMenu& m) {
    switch (m.hotspotEvent.hotspot) {
        case 19:
        case 20:
        case 21: startCampaign(m, m.hotspotEvent.hotspot - 18); break;
        case 22: m.changeScreen(SCREEN_MAP_MULTI); break;
        case 23: m.changeScreen(SCREEN_LOAD_MULTI); break;
        case 24: {
            bool closes = false;
            const int32_t back = multiBackScreen(closes);
            // Closing also leaves the online game and starts the link afresh.
            if (closes) closeConnection(m, 0);
            m.changeScreen(back);
            break;
        }
        default: break;
    }
}

tScreenRoutines table[32];

bool buildTable() {
    table[SCREEN_PROFILES] = profileRoutines();
    table[SCREEN_MAIN] = {enterMain, leaveMain, runMain, drawMain};
    table[SCREEN_SINGLE] = {enterSingle, leaveSingle, runSingle, drawMain};
    table[SCREEN_MAP_SINGLE] = mapChoiceRoutines();
    table[SCREEN_MAP_MULTI] = mapChoiceRoutines();
    table[SCREEN_ROOM_NEW] = roomRoutines();
    table[SCREEN_ROOM_SAVED] = roomRoutines();
    table[SCREEN_SKIRMISH] = skirmishRoutines();
    table[SCREEN_MULTI] = {enterMulti, leaveSingle, runMulti, drawMulti};
    table[SCREEN_RESULTS] = resultsRoutines();
    table[SCREEN_CREDITS] = creditsRoutines();
    table[SCREEN_BRIEFING] = briefingRoutines();
    table[SCREEN_INTRO_CRAWL] = introCrawlRoutines();
    table[SCREEN_OUTRO_CRAWL] = outroCrawlRoutines();
    table[SCREEN_LIST_CRAWL] = listCrawlRoutines();
    table[SCREEN_MISSIONS] = missionListRoutines();
    table[SCREEN_INTRO_VIDEO] = videoRoutines(true);
    table[SCREEN_OUTRO_VIDEO] = videoRoutines(false);
    table[SCREEN_LIST_VIDEO] = videoRoutines(true);
    table[SCREEN_LOAD_SINGLE] = loadGameRoutines();
    table[SCREEN_LOAD_MULTI] = loadGameRoutines();
    table[SCREEN_CONNECTION] = connectionRoutines();
    table[SCREEN_SESSIONS] = sessionListRoutines();
    table[SCREEN_LOBBY_JOIN] = lobbyJoinRoutines();
    table[SCREEN_COOP_WAIT] = coopWaitRoutines();
    table[SCREEN_CHAT] = chatRoomRoutines();
    table[SCREEN_ROOMS] = roomListRoutines();
    return true;
}

}  // namespace

const tScreenRoutines& screenRoutines(int n) {
    static const bool built = buildTable();
    static const tScreenRoutines none;
    (void)built;
    return n >= 0 && n < 32 ? table[n] : none;
}

bool takeEscape(cMenu& m) {
    if (m.polledKey != plat::DIK_ESCAPE) return false;
    if (m.hotspotEvent.hotspot == kMenuHotQuit) m.hotspotEvent.hotspot = NO_HOTSPOT;
    return true;
}

// The mission's opening: its video, else its text crawl, else the briefing.
void openingSequence(cMenu& m) {
    if (appState.mapInfo.hasIntroVideo) m.changeScreen(SCREEN_INTRO_VIDEO);
    else if (appState.mapInfo.introBackground != -1 && appState.mapInfo.introText[0]) m.changeScreen(SCREEN_INTRO_CRAWL);
    else m.changeScreen(SCREEN_BRIEFING);
}
