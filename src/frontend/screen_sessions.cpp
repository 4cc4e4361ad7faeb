// The session screens: the session list that joins a game (9), the lobby's
// join (22) and the co-op host waiting for its partner (25).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/player_settings.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/sound_manager.h"
#include "frontend/campaign_start.h"
#include "frontend/connections.h"
#include "frontend/join.h"
#include "frontend/menu_objects.h"
#include "frontend/screens.h"
#include "frontend/widget_support.h"

namespace {

// Runs three screens that wait on other players. The session list and the lobby join poll
// roomLink.joinStatus once a pass and keep the value in sessionScreen, which tells a new status
// from a repeated one and is what their draw functions read; the co-op wait polls pumpCoopWait
// instead. On the session list joinSelected only starts the join, and later passes carry it to
// joined or back to the idle list. The screens share one clock, restarted on entry, whose whole
// seconds decide when its box is redrawn.
constexpr int kSessionHost = 44, kSessionJoin = 45, kSessionBack = 46, kSessionCancel = 47;
constexpr int kWaitCancel = 185;

// What the session screens keep between passes.
struct tSessionScreen {
    int32_t clockStart = 0;
    // -1 never equals a fresh elapsed time, so the first clockTicked after a restart reports a
    // change.
    int32_t shownSeconds = -1;
    // Holds the status of the last pass; -1 is also the status with no join under way.
    int32_t lastStatus = -1;
};
tSessionScreen sessionScreen;

// The menu clock runs at 120 ticks a second: 600 ticks give 5.
int32_t elapsedSeconds() { return (menuNow() - sessionScreen.clockStart) / 120; }
void restartClock() {
    sessionScreen.clockStart = menuNow();
    sessionScreen.shownSeconds = -1;
}
// True once per change of the whole seconds.
bool clockTicked() {
    // Asking uses up the change, so a second call within the same second returns false. Call it
    // once per pass.
    const int32_t s = elapsedSeconds();
    if (s == sessionScreen.shownSeconds) return false;
    sessionScreen.shownSeconds = s;
    return true;
}

// Null when no hook is set; modemConnection then answers false.
tPlayerSettings* sessionScreenSettings() { return menuHooks.playerSettings ? menuHooks.playerSettings() : nullptr; }
bool modemConnection() {
    const tPlayerSettings* s = sessionScreenSettings();
    return s && s->connectionKind == CONNECTION_MODEM;
}
bool onlineConnection() { return menuNetwork->connectionKind() == CONN_ONLINE; }

void sessionGroupBox(int n, int at, int size, const char* caption) {
    tGroupBoxInit b;
    b.x = px(at), b.y = py(at), b.w = px(size), b.h = py(size), b.caption = caption;
    groupBoxes[n].init(b);
}

void drawClock(int centreX, int y) {
    if (!fontLib) return;
    const int32_t s = elapsedSeconds();
    char text[16];
    // Minutes wrap at 100 to keep two digits: 125 seconds show as 02:05, 6000 as 00:00.
    std::snprintf(text, sizeof text, "%02d:%02d", s / 60 % 100, s % 60);
    const int w = fontLib->textWidth(2, text);
    if (areaDirty(centreX - w / 2, y, w, fontLib->lineHeight(2)))
        fontLib->drawTextInColour(2, centreX - w / 2, y, text, 0xE71C, 0xFFFF);
}

void drawProgress(int32_t sprite, int x, int y, int width, int centreX, int textY) {
    // Clamped so that a percentage out of range can't lengthen the bar or the text.
    const int32_t percent = std::clamp(roomLink.downloadPercent(), 0, 100);
    // The bar is made of cells two pixels wide. A width of 200 at 50 percent gives 50 cells, or
    // 100 pixels.
    const int cells = std::min(width / 2, percent * (width / 2) / 100);
    for (int i = 0; i < cells; ++i) drawTranslucent(sprite, x + i * 2, y, 2);
    if (!fontLib) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", int(percent));
    const int w = fontLib->textWidth(2, text);
    if (areaDirty(centreX - w / 2, textY, w, fontLib->lineHeight(2)))
        fontLib->drawTextInColour(2, centreX - w / 2, textY, text, 0xE71C, 0xFFFF);
}

// The failure text of a join status, 0 when the status is no failure.
int joinFailureText(int32_t status) {
    // Several statuses share one text. Callers put text 44 in place of a 0 when they must report
    // something.
    switch (status) {
        case 2: case 3: case 6: return 44;
        case 4: return 138;
        case 5: return 139;
        case 9: return 140;
        case 10: return 141;
        case 11: return 142;
        case 12: return 143;
        // A refused password says so, in the words the login uses.
        case JOIN_WRONG_PASSWORD: return 264;
        case 15: return 29;
        default: return 0;
    }
}

// A joined game goes on: a campaign to its opening (a saved one straight
// into the battle), any other game into its room.
void joined(cMenu& m) {
    const tGameSetup& s = appState.gameSetup;
    if (s.campaignTrack != 0) {
        // A saved campaign skips the opening and briefing: mode and start screen are set first,
        // then the menu is left.
        if (s.fromSave == 1) {
            appState.appMode = APP_MODE_BATTLE;
            appState.startScreen = SCREEN_RESULTS;
            return m.changeScreen(SCREEN_LEAVE);
        }
        if (roomLink.playIntro()) return openingSequence(m);
        return m.changeScreen(SCREEN_BRIEFING);
    }
    if (s.fromSave == 1) return m.changeScreen(SCREEN_ROOM_SAVED);
    // Taken before the new-game room opens; a saved game goes to its own room without it.
    roomLink.takeMapSummary();
    m.changeScreen(SCREEN_ROOM_NEW);
}

// ---- Session list (9) ---------------------------------------------------------

void sessionRow(int font, int x, int y, const char* text, uint16_t colour, int32_t, int width) {
    // cutToWidth shortens the text in place, so it works on a copy and the list's own row text
    // stays whole. The 8 pixels are the left inset of 4 and the same on the right.
    char shown[64];
    std::snprintf(shown, sizeof shown, "%s", text);
    cutToWidth(shown, font, width - 8);
    if (fontLib) fontLib->drawTextInColour(font, x + 4, y + 1, shown, colour, 0xFFFF);
}

// The pointer goes into menuOnline.sessions and is good only until that vector changes, so don't
// keep it between passes.
const tSessionRow* selectedSession() {
    const int32_t row = listBox ? listBox->getSelected(nullptr) : -1;
    return row >= 0 && size_t(row) < menuOnline.sessions.size() ? &menuOnline.sessions[size_t(row)] : nullptr;
}

// Takes null, so an empty selection is simply not joinable. With three of four players a session
// that isn't running can be joined; with four of four it can't.
bool joinable(const tSessionRow* row) { return row && row->running != 1 && row->players < row->maxPlayers; }

void buttonsUsable(cMenu& m) {
    // Switches all three buttons on first; the lines below then take back the ones that don't
    // apply.
    m.enableHotspots(kSessionHost, kSessionBack);
    if (modemConnection()) switchOffHotspot(kSessionHost);
    setHotState(kSessionJoin, joinable(selectedSession()) ? HOT_NORMAL : HOT_UNAVAILABLE);
}

void enterSessions(cMenu& m) {
    // Stops at 46: the cancel button, 47, comes on only while a join runs.
    m.enableHotspots(40, 46);
    if (modemConnection()) switchOffHotspot(kSessionHost);
    setHotState(kSessionJoin, HOT_UNAVAILABLE);
    if (soundManager) soundManager->closeVoiceClips();
    tListBoxInit r;
    r.rowDrawer = sessionRow, r.selectedColour = 0x071C, r.hoveredColour = 0x05D7, r.normalColour = 0x0430;
    r.font = 0, r.track = 40, r.list = 41, r.downArrow = 42, r.upArrow = 43, r.order = LIST_APPEND;
    r.knobW = c32(0), r.knobH = c32(5), r.knobSprite = c32(1), r.entrySize = 32, r.capacity = kMaxSessionRows + 1;
    listBox->init(r);
    sessionGroupBox(0, 92, 99, menuText(43));
    sessionGroupBox(1, 93, 100, "");
    sessionGroupBox(2, 94, 101, "");
    sessionGroupBox(3, 95, 102, menuText(200));
    sessionGroupBox(4, 96, 103, menuText(77));
    sessionGroupBox(5, 97, 104, "");
    menuOnline.sessions.clear();
    menuOnline.sessionCount = 0;
    // Backdated by a full refresh interval, so the emptied list is already due for a refresh on
    // the first pass.
    menuOnline.sessionsRefreshed = menuNow() - kSessionRefreshTicks;
    restartClock();
    // Clears a status left by an earlier join, which the first pass would otherwise act on.
    roomLink.setJoinStatus(-1);
    sessionScreen.lastStatus = -1;
    appState.carrySwitches = 0;
}

void leaveSessions(cMenu& m) {
    m.disableHotspots(40, 47);
    listBox->clear();
    roomLink.setJoinStatus(-1);
}

void joinSelected(cMenu& m) {
    const int32_t row = listBox->getSelected(nullptr);
    // Nothing starts while a request is pending. The row is also an index into the sessions, so it
    // is checked against their current number.
    if (menuNetwork->pendingType() != 0 || row < 0 || size_t(row) >= menuOnline.sessions.size()) return;
    // A copy, so the name and id stay usable if the session list changes during the message box or
    // the request.
    const tSessionRow session = menuOnline.sessions[size_t(row)];
    std::snprintf(m.nameText, sizeof m.nameText, "%s", session.name);
    // An earlier password must not go out with this join. It is wiped again on each way out below.
    forgetTypedPassword(m);
    if (session.password) {
        m.boxMode = 1;
        if (m.messageBox(menuText(201), 5, nullptr) != BOX_OK) return forgetTypedPassword(m);
    }
    appState.gameSetup.singlePlayer = 0;
    appState.isHost = 0;
    if (onlineConnection()) openConnection(m);
    const int32_t answer = requestJoinGame(m, row, m.passwordText);
    int text = 0;
    // These answers refuse the join, and 45 also leaves for the connection screen. Any other
    // answer leaves text at 0 and the join starts.
    if (answer == 7 || answer == 58 || answer == 59 || answer == 69) text = 44;
    else if (answer == 41) text = 266;
    else if (answer == 45) text = 260;
    if (text) {
        forgetTypedPassword(m);
        m.messageBox(menuText(text), 3, nullptr);
        if (answer == 45) m.changeScreen(SCREEN_CONNECTION);
        return;
    }
    // The join thread takes its own copy of the password.
    roomLink.startJoin(session.id, m.passwordText);
    forgetTypedPassword(m);
    // While the join runs only cancel can be pressed; host, join and back return through
    // buttonsUsable.
    m.enableHotspots(kSessionCancel, kSessionCancel);
    m.disableHotspots(kSessionHost, kSessionBack);
    groupBoxes[4].markDirty();
}

void sessionsBack(cMenu& m) {
    // An online player goes back to the chat with the connection kept. Otherwise, or after a lobby
    // launch, the connection is closed.
    if (onlineConnection() && !appState.lobbyLaunched) return m.changeScreen(SCREEN_CHAT);
    closeConnection(m, 0);
    m.changeScreen(SCREEN_CONNECTION);
}

void idlePass(cMenu& m) {
    const int answer = listBox->handleInput(m.listInput(), m.hotspotEvent);
    if (answer == LIST_CHANGED) {
        setHotState(kSessionJoin, joinable(selectedSession()) ? HOT_NORMAL : HOT_UNAVAILABLE);
        markHot(kSessionJoin);
        groupBoxes[3].markDirty();
    }
    // Turns the double click into a press of the join button. runSessions reads the hotspot after
    // this pass, so both ways end in joinSelected.
    if (answer == LIST_DOUBLE_CLICK && joinable(selectedSession())) m.hotspotEvent.hotspot = kSessionJoin;
    // -2 ends the connection: the player is told, then it is closed and the screen left.
    if (refreshSessionList(m) == -2) {
        m.messageBox(menuText(29), 3, nullptr);
        closeConnection(m, 0);
        m.changeScreen(SCREEN_CONNECTION);
    }
}

// Acts on the join thread's status; false when the screen changed.
bool sessionStatusPass(cMenu& m) {
    const int32_t status = roomLink.joinStatus();
    // Captions and the clock are set on the first pass of a status only; restarting each pass
    // would hold the clock at zero.
    const bool first = status != sessionScreen.lastStatus;
    sessionScreen.lastStatus = status;
    switch (status) {
        // The idle pass may itself leave the screen, so the result is read from currentScreen
        // afterwards.
        case -1: idlePass(m); return m.currentScreen == SCREEN_SESSIONS;
        case 0: joined(m); return false;
        // Ends the join without a message, unlike the failures below, and gives the list its
        // buttons back.
        case 1:
            groupBoxes[4].markDirty();
            leaveSession(m, 0);
            roomLink.setJoinStatus(-1);
            switchOffHotspot(kSessionCancel);
            buttonsUsable(m);
            return true;
        case 7:
            if (first) groupBoxes[4].setCaption(menuText(77)), restartClock();
            return true;
        case 8:
            if (first) groupBoxes[4].setCaption(menuText(76));
            // Marked on every pass, since the percentage moves while the status stays 8.
            markArea(px(106), py(106), px(107), py(107));
            return true;
        case 13: case 14: return true;
        default: break;
    }
    const int text = joinFailureText(status);
    groupBoxes[4].markDirty();
    switchOffHotspot(kSessionCancel);
    // Both statuses return to -1 before the message box, so the failure isn't reported again and
    // the next pass is idle.
    roomLink.setJoinStatus(-1);
    sessionScreen.lastStatus = -1;
    // A status with no text of its own gets the general text 44.
    m.messageBox(menuText(text ? text : 44), 3, nullptr);
    leaveSession(m, 0);
    buttonsUsable(m);
    return true;
}

void runSessions(cMenu& m) {
    // Comes before anything else in the pass: a cancelled wait or answer 45 leaves the screen
    // before the join status is looked at.
    const int32_t waited = waitLeaveGame(m);
    if (waited == BOX_CANCEL) return m.changeScreen(SCREEN_CONNECTION);
    if (waited == 45) {
        m.messageBox(menuText(260), 3, nullptr);
        return m.changeScreen(SCREEN_CONNECTION);
    }
    // The screen has changed, so this pass's button press must not be acted on.
    if (!sessionStatusPass(m)) return;
    switch (m.hotspotEvent.hotspot) {
        case kSessionHost: return m.changeScreen(SCREEN_MULTI);
        case kSessionJoin:
            // The state is checked here too, so a press on a switched-off button does nothing.
            if (const tHotspot* h = hot(kSessionJoin); h && h->state != HOT_UNAVAILABLE) joinSelected(m);
            break;
        case kSessionBack: return sessionsBack(m);
        case kSessionCancel:
            groupBoxes[4].markDirty();
            roomLink.cancelJoin(1);
            switchOffHotspot(kSessionCancel);
            buttonsUsable(m);
            break;
        default: break;
    }
    // A join attempt or its message boxes may have left the screen; the clock and events then no
    // longer concern this one.
    if (m.currentScreen != SCREEN_SESSIONS) return;
    if (clockTicked()) groupBoxes[4].markDirty();
    // Events are pumped on every kind of connection, but a timeout counts only on the online one.
    if (pumpOnlineEvents(m) == RAVIXEV_TIMED_OUT && onlineConnection()) {
        m.messageBox(menuText(260), 3, nullptr);
        m.changeScreen(SCREEN_CONNECTION);
    }
}

void drawSessionDetails(const tSessionRow& s) {
    if (!fontLib) return;
    const int x = c16(216) + c16(218) / 2;
    const int nameW = fontLib->textWidth(1, s.name);
    fontLib->drawTextInColour(1, x - nameW / 2, c16(217) + 4, s.name, 0x07FF, 0xFFFF);
    char players[16], most[16], trip[24];
    std::snprintf(players, sizeof players, "%d", int(s.players));
    std::snprintf(most, sizeof most, "%d", int(s.maxPlayers));
    // Dividing by 10000 gives milliseconds: a roundTrip of 500000 shows as 50 ms.
    std::snprintf(trip, sizeof trip, "%d ms", int(s.roundTrip / 10000));
    // The rows only point at the text buffers above, which must outlive the loop.
    const std::pair<int, const char*> rows[7] = {
        {202, s.host}, {203, s.map}, {204, players}, {205, most},
        {206, menuText(s.password ? 207 : 208)}, {209, menuText(s.running ? 211 : 210)}, {158, trip},
    };
    int y = c16(217) + fontLib->lineHeight(1) + 18;
    for (const auto& [label, value] : rows) {
        const char* text = menuText(label);
        fontLib->drawTextInColour(0, x - 34 - fontLib->textWidth(0, text), y, text, 0xE71C, 0xFFFF);
        fontLib->drawTextInColour(0, x - 31, y, value, 0x071C, 0xFFFF);
        y += fontLib->lineHeight(0) + 2;
    }
}

void drawSessions(cMenu&) {
    // Boxes 4 and 5 belong to a running join and are drawn further down, by status.
    for (int b = 0; b < 4; ++b) groupBoxes[b].draw();
    listBox->draw();
    if (const tSessionRow* s = selectedSession(); s && areaDirty(groupBoxes[3].x, groupBoxes[3].y, groupBoxes[3].w, groupBoxes[3].h))
        drawSessionDetails(*s);
    // Uses the status kept by the last pass rather than asking roomLink again, so the picture
    // matches the captions that pass set.
    const int32_t status = sessionScreen.lastStatus;
    const int centreX = c16(212) + c16(214) / 2;
    if (status == 7) {
        groupBoxes[4].draw();
        drawClock(centreX, c16(213) + 5);
    } else if (status == 8) {
        groupBoxes[4].draw(), groupBoxes[5].draw();
        drawProgress(c32(46), px(106), py(106), c16(214), centreX, c16(213) + 5);
    }
}

// ---- Lobby join (22) -------------------------------------------------------------

void enterLobbyJoin(cMenu& m) {
    m.enableHotspots(kWaitCancel, kWaitCancel);
    sessionGroupBox(0, 221, 223, menuText(136));
    sessionGroupBox(1, 222, 224, "");
    // Unlike joinSelected, this passes neither a session id nor a password.
    roomLink.startJoin(nullptr, nullptr);
    sessionScreen.lastStatus = -1;
    restartClock();
}

// Ends the lobby join for good: the status is cleared, the player told, the connection closed and
// the main menu shown.
void lobbyFails(cMenu& m, int text) {
    groupBoxes[0].markDirty();
    roomLink.setJoinStatus(-1);
    m.messageBox(menuText(text), 3, nullptr);
    closeConnection(m, 0);
    m.changeScreen(SCREEN_MAIN);
}

void runLobbyJoin(cMenu& m) {
    const int32_t status = roomLink.joinStatus();
    const bool first = status != sessionScreen.lastStatus;
    sessionScreen.lastStatus = status;
    switch (status) {
        case 0:
            groupBoxes[0].markDirty();
            if (appState.gameSetup.fromSave == 1) return m.changeScreen(SCREEN_ROOM_SAVED);
            roomLink.takeMapSummary();
            return m.changeScreen(SCREEN_ROOM_NEW);
        case 1:
            groupBoxes[0].markDirty();
            closeConnection(m, 0);
            return m.changeScreen(SCREEN_MAIN);
        case 6:
            // No session yet: whatever half-open session there is goes, and
            // the join starts again.
            if (menuNetwork->connectionKind() != CONN_ONLINE && communicationLib && communicationLib->sessionOpen()) {
                communicationLib->cancelSends();
                communicationLib->destroyLocalPlayer();
                communicationLib->closeSession();
            }
            groupBoxes[0].markDirty();
            roomLink.startJoin(nullptr, nullptr);
            // lastStatus is still 6 here, so a 7 read on the next pass counts as new and sets the
            // waiting caption again.
            roomLink.setJoinStatus(7);
            break;
        case 7: if (first) groupBoxes[0].setCaption(menuText(136)); break;
        case 8:
            if (first) groupBoxes[0].setCaption(menuText(76));
            markArea(px(226), py(226), px(227), py(227));
            break;
        // Nothing to do but wait; -1 is also the state after a cancel.
        case -1: case 13: case 14: break;
        default: return lobbyFails(m, joinFailureText(status) ? joinFailureText(status) : 44);
    }
    // Cancelling doesn't leave the screen by itself. The button goes off, the caption changes and
    // the clock restarts; a later status such as 1 closes the connection and leads to the main
    // menu.
    if (m.hotspotEvent.hotspot == kWaitCancel) {
        roomLink.cancelJoin(0);
        roomLink.setJoinStatus(-1);
        setHotState(kWaitCancel, HOT_UNAVAILABLE);
        restartClock();
        groupBoxes[0].setCaption(menuText(137));
    }
    if (clockTicked()) groupBoxes[1].markDirty();
}

void drawLobbyJoin(cMenu&) {
    drawOwnCell(c32(209) + 1, px(211), py(211));
    drawOwnCell(c32(210) + 1, px(212), py(212));
    groupBoxes[0].draw();
    const int32_t status = sessionScreen.lastStatus;
    // -1 is included so the clock keeps running after a cancel. During a download, status 8, the
    // percentage takes its place.
    if (status == -1 || status == 7) drawClock(px(225), py(225));
    if (status == 8) {
        groupBoxes[1].draw();
        drawProgress(c32(45), px(226), py(226), c16(454), px(225), py(225));
    }
}

void leaveWait(cMenu& m) { m.disableHotspots(kWaitCancel, kWaitCancel); }

// ---- Co-op wait (25) ---------------------------------------------------------------

void enterCoopWait(cMenu& m) {
    m.enableHotspots(kWaitCancel, kWaitCancel);
    sessionGroupBox(0, 221, 223, menuText(147));
    restartClock();
    findCampaignEntry(appState.gameSetup.mapFile, 0, m.currentCampaignEntry);
    // A new campaign picks its background by track, so track 1 uses 3; a saved game keeps the
    // present one.
    if (!appState.gameSetup.fromSave) m.setBackground(appState.gameSetup.campaignTrack + 2);
}

void coopCancel(cMenu& m) {
    // Tested first: a game launched from a lobby returns to the main menu whatever the connection.
    // A modem connection is closed too, while the remaining kinds leave only the session and
    // return to the list.
    if (appState.lobbyLaunched) {
        closeConnection(m, 0);
        return m.changeScreen(SCREEN_MAIN);
    }
    if (modemConnection()) {
        closeConnection(m, 0);
        return m.changeScreen(SCREEN_CONNECTION);
    }
    leaveSession(m, 0);
    m.changeScreen(SCREEN_SESSIONS);
}

void coopStarts(cMenu& m) {
    if (appState.isHost) {
        if (!onlineConnection()) {
            // The low byte is 1 and the next byte holds the track, so track 2 gives 1 + 512 = 513.
            // The cast to eight bits keeps the track out of the higher bytes.
            const uint32_t word = 1u | uint32_t(uint8_t(appState.gameSetup.campaignTrack)) << 8;
            menuNetwork->setSessionStatus(int32_t(word));
        } else if (!appState.lobbyLaunched) {
            announceGameStatus(m, 1);
        }
    }
    if (appState.gameSetup.fromSave == 1) {
        appState.appMode = APP_MODE_BATTLE;
        appState.startScreen = SCREEN_RESULTS;
        return m.changeScreen(SCREEN_LEAVE);
    }
    if (roomLink.playIntro()) return openingSequence(m);
    m.changeScreen(SCREEN_BRIEFING);
}

void runCoopWait(cMenu& m) {
    // The answer is handled before the cancel button, so a game that starts in the same pass as a
    // press still starts.
    const int32_t answer = roomLink.pumpCoopWait();
    if (answer == 1) {
        m.messageBox(menuText(44), 3, nullptr);
        return coopCancel(m);
    }
    if (answer == 8) return coopStarts(m);
    if (m.hotspotEvent.hotspot == kWaitCancel) return coopCancel(m);
    if (clockTicked()) groupBoxes[0].markDirty();
}

void drawCoopWait(cMenu&) {
    groupBoxes[0].draw();
    drawClock(px(225), py(225));
}

}  // namespace

tScreenRoutines sessionListRoutines() { return {enterSessions, leaveSessions, runSessions, drawSessions}; }
tScreenRoutines lobbyJoinRoutines() { return {enterLobbyJoin, leaveWait, runLobbyJoin, drawLobbyJoin}; }
// Shares leaveWait with the lobby join, as both screens have just the one cancel button to switch
// off.
tScreenRoutines coopWaitRoutines() { return {enterCoopWait, leaveWait, runCoopWait, drawCoopWait}; }
