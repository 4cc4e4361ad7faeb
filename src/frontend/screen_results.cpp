// The results screen (17), the briefing (16) and the credits (7).
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/player_settings.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "frontend/connections.h"
#include "frontend/credits.h"
#include "frontend/game_room.h"
#include "frontend/join.h"
#include "frontend/scroll_text.h"
#include "frontend/menu_objects.h"
#include "frontend/screens.h"
#include "frontend/widget_support.h"
#include "platform/key_codes.h"
#include "world/map/map_info_reader.h"

namespace {

constexpr int kContinue = 174;
constexpr int kBriefingReplay = 127, kBriefingStart = 128, kBriefingBack = 129;

void enterResults(cMenu& m) {
    m.enableHotspots(174, 174);
    m.disableHotspots(166, 173);
    // The battle may have changed the ids and who hosts now.
    if (!appState.gameSetup.singlePlayer)
        if (cRoomJoin* join = menuRoomJoin()) join->restoreIds(), join->electHost();
    // A lost campaign mission is played again.
    if (appState.gameSetup.campaignTrack && appState.battleResult[0] == 1)
        std::snprintf(appState.nextMapName, sizeof appState.nextMapName, "%.*s", 127, appState.gameSetup.mapFile);
    resultsTable->fill();
    m.resultsEntryTick = menuNow();
}

void leaveResults(cMenu& m) {
    m.disableHotspots(166, 174);
    resultsTable->reset();
}

void runResults(cMenu& m) {
    resultsTable->step();
    const int n = m.hotspotEvent.hotspot;
    if (n >= kFirstResultHotspot && n < kFirstResultHotspot + kResultRows) resultsTable->chooseRow(n - kFirstResultHotspot);
    if (n == kContinue) afterBattle(m, SCREEN_RESULTS);
}

void drawResults(cMenu&) { resultsTable->draw(); }

// The briefing: the player's briefing scrolls in the first box, the map's
// objectives stand in the second, then the battle.
constexpr uint16_t kBriefingColour = 0x0618;

void initBox(int box, int at, int size, const char* caption) {
    tGroupBoxInit b;
    b.x = px(at), b.y = py(at), b.w = px(size), b.h = py(size), b.caption = caption;
    groupBoxes[box].init(b);
}

void enterBriefing(cMenu& m) {
    m.enableHotspots(kBriefingReplay, kBriefingBack);
    noteMissionReached(m);
    loadBriefingFromMap(0);  // the local player's own briefing; a refused one is logged
    initBox(0, 142, 144, menuText(63));
    initBox(1, 143, 145, menuText(64));
    // Without a briefing the scroll area says so.
    if (briefingText) briefingText->init({px(146), py(146), px(147), py(147)}, kBriefingColour, 2);
    m.wrapText(appState.mapInfo.description, 1, 0, px(145) - 12, 7);
    // The players of a multiplayer game say again that they are ready.
    if (!appState.gameSetup.singlePlayer)
        if (cRoomJoin* join = menuRoomJoin()) join->resetReadyTable();
}

void leaveBriefing(cMenu& m) {
    m.disableHotspots(kBriefingReplay, kBriefingBack);
    if (briefingText) briefingText->release();
}

void enterBattle(cMenu& m) {
    appState.appMode = APP_MODE_BATTLE;
    appState.startScreen = SCREEN_RESULTS;
    m.changeScreen(SCREEN_LEAVE);
}

// Everyone is ready: the battle runs with the ids the room settled.
void enterBattleFromRoom(cMenu& m) {
    if (gameRoom) appState.gameSetup.hostId = gameRoom->hostId, appState.gameSetup.localId = gameRoom->localId;
    enterBattle(m);
}

// Start: the voice falls silent and replay and start grey out at once, so
// a multiplayer player waiting for the others cannot press them again.
void startFromBriefing(cMenu& m) {
    // Skipped: silent, and in a multiplayer game blinking that it waits for
    // the other players until the battle begins.
    if (briefingText) briefingText->skip();
    m.setHotspotState(kBriefingReplay, HOT_UNAVAILABLE);
    m.setHotspotState(kBriefingStart, HOT_UNAVAILABLE);
    if (groupBoxes) groupBoxes[0].markDirty();
    // Alone the player hosts the game; together the battle begins once
    // every player has said so.
    if (appState.gameSetup.singlePlayer) {
        appState.gameSetup.hostId = appState.gameSetup.localId = 0;
        return enterBattle(m);
    }
    cRoomJoin* join = menuRoomJoin();
    if (!join || join->declareReady() == READY_GO) enterBattleFromRoom(m);
}

// Back: alone, to the campaign's mission list or the single-player menu;
// in a multiplayer game, to where that game was joined from.
int32_t briefingBackScreen() {
    const tGameSetup& s = appState.gameSetup;
    if (s.singlePlayer) return s.campaignTrack >= 1 && s.campaignTrack <= 3 ? SCREEN_MISSIONS : SCREEN_SINGLE;
    if (appState.lobbyLaunched) return SCREEN_MAIN;
    const tPlayerSettings* settings = menuHooks.playerSettings ? menuHooks.playerSettings() : nullptr;
    return settings && settings->connectionKind == CONNECTION_MODEM ? SCREEN_CONNECTION : SCREEN_SESSIONS;
}

// A multiplayer game left from the briefing: a lobby's or a modem's
// connection closes, any other leaves its session.
void leaveBriefingGame(cMenu& m) {
    const int32_t to = briefingBackScreen();
    if (to == SCREEN_SESSIONS) leaveSession(m, 0);
    else closeConnection(m, 0);
    m.changeScreen(to);
}

// The ready exchange of a multiplayer game; true when the screen changed.
bool briefingRoomPoll(cMenu& m) {
    cRoomJoin* join = appState.gameSetup.singlePlayer ? nullptr : menuRoomJoin();
    if (!join) return false;
    const int32_t answer = join->pumpReady();
    if (answer == READY_GO) {
        enterBattleFromRoom(m);
        return true;
    }
    if (answer != READY_HOST_GONE && answer != READY_TOO_FEW) return false;
    m.messageBox(menuText(answer == READY_HOST_GONE ? 60 : 148), 3, nullptr);
    leaveBriefingGame(m);
    return true;
}

void runBriefing(cMenu& m) {
    const int n = m.hotspotEvent.hotspot;
    if (n == kBriefingStart) return startFromBriefing(m);
    if (n == kBriefingBack) {
        if (appState.gameSetup.singlePlayer) return m.changeScreen(briefingBackScreen());
        return leaveBriefingGame(m);
    }
    if (briefingRoomPoll(m) || !briefingText) return;
    if (n == kBriefingReplay) briefingText->start();
    briefingText->step();
}

void drawBriefing(cMenu& m) {
    groupBoxes[0].draw();
    groupBoxes[1].draw();
    if (briefingText && briefingText->lines.capacity() > 0) briefingText->draw();
    if (!fontLib) return;
    const int lh = fontLib->lineHeight(0), x = px(143) + 8;
    for (int i = 0; i < m.lineCounts[1]; ++i) {
        const char* line = m.descriptionLines[1][i];
        const int w = fontLib->textWidth(0, line), y = py(143) + 13 + i * lh;
        if (areaDirty(x, y, w, lh)) fontLib->drawTextInColour(0, x, y, line, kBriefingColour, 0xFFFF);
    }
}

void enterCredits(cMenu&) {
    if (credits) credits->restart();
}

// Any held key starts the credits again; a released button, Escape or the
// end of the credits leaves.
void runCredits(cMenu& m) {
    const bool ends = !credits || credits->step() == 0;
    const bool click = m.inputState.left == BUTTON_RELEASED || m.inputState.right == BUTTON_RELEASED;
    const bool escape = takeEscape(m);
    if (m.polledKey != NO_KEY && !escape && credits) credits->restart();
    if (ends || click || escape) {
        m.inputState.left = m.inputState.right = BUTTON_UP;
        // A player logged in to the online service goes back to its chat room.
        m.changeScreen(menuNetwork->isLoggedIn() ? SCREEN_CHAT : SCREEN_MAIN);
    }
}

void drawCredits(cMenu&) {
    if (credits) credits->draw();
}

}  // namespace

tScreenRoutines resultsRoutines() { return {enterResults, leaveResults, runResults, drawResults}; }
tScreenRoutines briefingRoutines() { return {enterBriefing, leaveBriefing, runBriefing, drawBriefing}; }
tScreenRoutines creditsRoutines() { return {enterCredits, nullptr, runCredits, drawCredits}; }

void drawOwnCell(int32_t sprite, int x, int y) {
    drawOwn(sprite, x, y);
}
