// The game room screens: 13 (a new game) and 14 (a saved game), their rows
// of side records and player positions, the chat, and the start.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/log_file.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "frontend/connections.h"
#include "frontend/game_room.h"
#include "frontend/game_setup_fill.h"
#include "frontend/join.h"
#include "frontend/menu_objects.h"
#include "frontend/screens.h"
#include "frontend/text_log.h"
#include "frontend/widget_support.h"

namespace roomscreen {

constexpr int kFirstHot = 53, kLastHot = 126;
constexpr int kChatUp = 53, kChatDown = 54, kChatTrack = 55, kChatInput = 56;
constexpr int kStart = 109, kLeave = 110, kFirstReady = 111;
constexpr int kSideList = 0, kPositionList = 8, kTypeList = 24, kPauseList = 25, kRoomLists = 26;
// The legend of the ready marks, and what Start waits for.
constexpr int kTextReadyLegend = 291, kTextWaitReady = 292, kTextWaitOpponent = 293, kTextHostStarts = 294;
constexpr uint16_t kHintColour = 0xE71C;
// The legend's mark stands this far left of its text; the text wraps to at
// most this many lines, and keeps this far inside a free area's edges.
constexpr int kLegendMarkGap = 6, kLegendMaxLines = 4, kLegendInset = 8;

cTextLog chatLog;
bool chatOpen = false;

bool savedRoom(const cMenu& m) { return m.currentScreen == SCREEN_ROOM_SAVED; }
bool inRoom(const cMenu& m) { return m.currentScreen == SCREEN_ROOM_NEW || m.currentScreen == SCREEN_ROOM_SAVED; }
cChoiceList& sideList(int r) { return choiceLists[kSideList + r]; }
cChoiceList& positionList(int r, int p) { return choiceLists[kPositionList + 2 * r + p]; }
cChoiceList& typeList() { return choiceLists[kTypeList]; }
cChoiceList& pauseList() { return choiceLists[kPauseList]; }

void box(int n, int at, int size, int caption) {
    tGroupBoxInit b;
    b.x = px(at), b.y = py(at), b.w = px(size), b.h = py(size), b.caption = menuText(caption);
    groupBoxes[n].init(b);
}

// A list of up to `items` entries (the string list keeps one node for none).
void listAt(cChoiceList& list, int button, int items) {
    tChoiceListInit c;
    c.font = 0, c.button = button, c.dropArea = button + 1, c.entrySize = 40, c.capacity = items + 1;
    list.init(c);
}

// The host's first line: the password shows as stars (it stays a secret on
// a screen others may see).
void firstChatLine(cMenu&) {
    char line[200];
    if (!appState.isHost) {
        std::snprintf(line, sizeof line, menuText(48), appState.playerName);
    } else if (gameRoom->password[0]) {
        const std::string stars(std::strlen(gameRoom->password), '*');
        std::snprintf(line, sizeof line, menuText(156), appState.playerName, stars.c_str());
    } else {
        std::snprintf(line, sizeof line, menuText(47), appState.playerName);
    }
    chatLog.addText(line, kRoomNotice);
}

void openChat(cMenu& m) {
    tTextLogInit r;
    r.x = px(130), r.y = py(130), r.w = px(131), r.h = py(131), r.font = 0;
    r.track = kChatTrack, r.downArrow = kChatDown, r.upArrow = kChatUp;
    r.knobW = px(129), r.knobH = py(129), r.knobSprite = c32(1), r.entrySize = 160, r.capacity = 128;
    chatLog.init(r);
    chatOpen = true;
    roomChatLog = &chatLog;  // the online service's room lines show here
    firstChatLine(m);
}

// The map is offered to the players who join and lack it.
void offerMap() {
    std::string path = appState.gameSetup.mapFile;
    if (menuHooks.findMapFile && !menuHooks.findMapFile(path)) return;
    if (!gameRoom->link().startFileTransfer(0, path.c_str())) logLine("The map %s cannot be offered\n", path.c_str());
}

void enter(cMenu& m) {
    const bool saved = savedRoom(m), host = appState.isHost != 0;
    m.enableHotspots(kFirstHot, kLastHot);
    openChat(m);
    box(0, 110, 114, 49), box(1, 111, 115, 18), box(2, 112, 116, 50), box(3, 113, 117, 51), box(4, 139, 140, 144);
    for (int r = 0; r < kRoomRecords; ++r) {
        listAt(sideList(r), 57 + 2 * r, 2);
        sideList(r).add(menuText(52), 0), sideList(r).add(menuText(53), 1);
        for (int p = 0; p < 2; ++p) listAt(positionList(r, p), 73 + 2 * (2 * r + p), 5);
    }
    listAt(typeList(), 105, 5), listAt(pauseList(), 107, 5);
    for (int k = 0; k < 5; ++k) typeList().add(menuText(54 + k), k), pauseList().add(menuText(126 + k), k);
    typeList().selectIndex(saved ? gameRoom->gameType : 0);
    pauseList().selectIndex(saved ? gameRoom->pauseRule : 2);
    // Items come in enabled: only the host of a new game changes these two.
    if (saved || !host) typeList().disable(), pauseList().disable();
    refreshRoomRows(m);
    if (host) setHotState(kStart, HOT_UNAVAILABLE);
    else switchOffHotspot(kStart);
    if (hotspotLib) hotspotLib->setFocus(FOCUS_DROP, kChatInput, nullptr);
    if (!saved && host) offerMap();
    m.wrapText(appState.mapInfo.description, 0, 0, c16(230) - 12, 6);
}

void leave(cMenu& m) {
    if (!savedRoom(m)) gameRoom->link().cancelFileTransfer();
    chatOpen = false;
    roomChatLog = nullptr;
    chatLog.release();
    for (int l = 0; l < kRoomLists; ++l) choiceLists[l].release();
    m.disableHotspots(kFirstHot, kLastHot);
}

// Leaving the room: the connection's own road decides where to. Both roads
// also leave the game on the online service.
void leaveRoom(cMenu& m) {
    const int32_t kind = communicationLib ? communicationLib->connectionKind() : CONN_NONE;
    // Closing asks the lobby afresh: where to go is decided before.
    const bool lobby = appState.lobbyLaunched != 0;
    if (lobby || kind == CONN_MODEM) {
        closeConnection(m, 0);
        return m.changeScreen(lobby ? SCREEN_MAIN : SCREEN_CONNECTION);
    }
    leaveSession(m, 0);
    m.changeScreen(SCREEN_SESSIONS);
}

// The online service is lost: the connection goes and the connection
// screen follows.
void onlineLost(cMenu& m) {
    closeConnection(m, 0);
    m.messageBox(menuText(260), 3, nullptr);
    m.changeScreen(SCREEN_CONNECTION);
}

void startBattle(cMenu& m) {
    appState.appMode = APP_MODE_BATTLE;
    appState.startScreen = SCREEN_RESULTS;
    m.changeScreen(SCREEN_LEAVE);
}

void gameStarts(cMenu& m) {
    if (appState.isHost && gameRoom->link().connectionKind() != CONN_ONLINE) {
        const uint32_t word = 1u | uint32_t(appState.gameSetup.campaignTrack) << 8;
        gameRoom->link().setSessionStatus(int32_t(word));
    } else if (appState.isHost && !appState.lobbyLaunched) {
        // Browsing players of the service see the game running.
        announceGameStatus(m, 1);
    }
    if (!savedRoom(m) && appState.gameSetup.gameType == 0) return openingSequence(m);
    startBattle(m);
}

void changeGameType(cMenu& m, int32_t type) {
    if (gameRoom->ruleSetFits(type) || m.messageBox(menuText(59), 1, roomPollCallback) == BOX_YES)
        gameRoom->setGameType(type);
    refreshRoomRows(m);
}

void runLists(cMenu& m) {
    const bool saved = savedRoom(m);
    const int32_t n = gameRoom->usedRecords();
    for (int r = 0; r < n; ++r)
        if (sideList(r).handleInput(m.inputState, m.hotspotEvent) == CHOICE_CHOSEN && !saved)
            gameRoom->requestSide(r, sideList(r).getSelected(nullptr));
    for (int k = 0; k < 2 * n; ++k) {
        cChoiceList& list = positionList(k / 2, k % 2);
        if (list.handleInput(m.inputState, m.hotspotEvent) != CHOICE_CHOSEN) continue;
        const int32_t wanted = list.getSelected(nullptr);
        if (saved) gameRoom->requestSavedPosition(k / 2, k % 2, wanted);
        else gameRoom->requestPosition(k / 2, k % 2, wanted);
        refreshRoomRows(m);
    }
    const bool chosenType = typeList().handleInput(m.inputState, m.hotspotEvent) == CHOICE_CHOSEN;
    const bool chosenPause = pauseList().handleInput(m.inputState, m.hotspotEvent) == CHOICE_CHOSEN;
    if (saved) return;
    if (chosenType) changeGameType(m, typeList().getSelected(nullptr));
    if (chosenPause) gameRoom->setPauseRule(pauseList().getSelected(nullptr));
}

// Enter in the chat field sends its text.
void chatInput(cMenu& m) {
    if (hotspotLib && hotspotLib->focus() == kChatInput) return;
    tHotspot* h = hot(kChatInput);
    if (!h || !h->editBuffer) return;
    char line[160];
    std::snprintf(line, sizeof line, "%s", h->editBuffer);
    h->editBuffer[0] = 0;
    if (hotspotLib) hotspotLib->setFocus(FOCUS_DROP, kChatInput, nullptr);
    markHot(kChatInput);
    // A private-line command goes to one player (through the service when
    // logged in); any other line to the whole room.
    if (line[0]) handleRoomChatLine(m, line);
}

// One event of the room's pump; false when the screen has changed.
bool roomEvent(cMenu& m) {
    const uint32_t event = savedRoom(m) ? gameRoom->pumpSavedRoom(0) : gameRoom->pumpNewRoom(0);
    switch (event) {
    case ROOMEV_LOST:
    case ROOMEV_REMOVED:
        m.messageBox(menuText(event == ROOMEV_LOST ? 60 : 61), 3, nullptr);
        leaveRoom(m);
        return false;
    case ROOMEV_START: gameStarts(m); return false;
    case ROOMEV_CHANGED: refreshRoomRows(m); return true;
    default: return true;
    }
}

void run(cMenu& m) {
    chatLog.handleInput(m.inputState, m.hotspotEvent);
    runLists(m);
    const int n = m.hotspotEvent.hotspot;
    if (n == kChatInput) chatInput(m);
    else if (n == kStart && appState.isHost && hot(kStart) && hot(kStart)->state != HOT_UNAVAILABLE) {
        gameRoom->start(savedRoom(m) ? 1 : 0);
        if (!savedRoom(m)) return;
    } else if (n == kLeave) {
        return leaveRoom(m);
    } else if (n >= kFirstReady && n < kFirstReady + 16) {
        const tHotspot* h = hot(n);
        gameRoom->requestReady((n - kFirstReady) / 2, (n - kFirstReady) % 2, h && h->state == HOT_DOWN ? 1 : 0);
        if (!appState.isHost) refreshRoomRows(m);
    }
    if (!roomEvent(m)) return;
    if (appState.isHost) setHotState(kStart, gameRoom->canStart() ? HOT_NORMAL : HOT_UNAVAILABLE);
    if (pumpOnlineEvents(m) == RAVIXEV_TIMED_OUT) onlineLost(m);
}

void drawLabels() {
    const int32_t n = gameRoom->usedRecords();
    for (int j = 0; j < n; ++j) {
        char label[48];
        std::snprintf(label, sizeof label, menuText(62), j + 1);
        const int w = fontLib->textWidth(2, label);
        if (areaDirty(px(118 + j) - w, py(118 + j), w, fontLib->lineHeight(2)))
            fontLib->drawTextInColour(2, px(118 + j) - w, py(118 + j), label, 0x071C, 0xFFFF);
    }
    for (int j = 0; j < 2 * n; ++j) {
        const tRoomPosition& at = gameRoom->records[j / 2].pos[j % 2];
        const tHotspot* h = hot(kFirstReady + j);
        if (at.state != ROOMPOS_TAKEN || !h) continue;
        drawOwn(c32(236) + at.ready + (gameRoom->localId != 0 ? 2 : 0), h->x, h->y);
    }
}

bool everyoneReady() {
    for (int32_t r = 0; r < gameRoom->usedRecords(); ++r)
        for (const tRoomPosition& p : gameRoom->records[r].pos)
            if (p.state == ROOMPOS_TAKEN && !p.ready) return false;
    return true;
}

// What Start waits for (the host's reason it is greyed; a joined player's
// host), 0 once the host can start.
int startWaitText() {
    if (!appState.isHost) return kTextHostStarts;
    if (gameRoom->canStart()) return 0;
    return everyoneReady() ? kTextWaitOpponent : kTextWaitReady;
}

// The ready marks' legend laid out: the mark at its corner, the text
// beside it in lines one font line apart.
struct tLegend {
    int x = 0, y = 0, textX = 0, textY = 0, w = 0, h = 0;
    std::vector<std::string> lines;
};

// The legend in the rectangle (x, y, w, h), its text wrapped to the width
// beside the mark; false when it does not fit there.
bool layLegend(int x, int y, int w, int h, const tHotspot& mark, tLegend& out) {
    const int lh = fontLib->lineHeight(0), textX = x + mark.w + kLegendMarkGap;
    if (textX >= x + w) return false;
    out = tLegend{};
    wrapWalk(menuText(kTextReadyLegend), tWrapRule{0, x + w - textX, 256, false}, [&](const char* line) {
        out.lines.emplace_back(line);
        return out.lines.size() <= size_t(kLegendMaxLines);
    });
    if (out.lines.empty() || out.lines.size() > size_t(kLegendMaxLines)) return false;
    out.x = x, out.y = y, out.textX = textX, out.textY = y + (mark.h - lh) / 2;
    out.h = std::max(mark.h, out.textY - y + int(out.lines.size()) * lh);
    for (const std::string& line : out.lines) out.w = std::max(out.w, textX - x + fontLib->textWidth(0, line.c_str()));
    return out.h <= h;
}

// Under the rows, inside the players' box, when they leave room for it;
// else in the fifth box's area under the description, which the room
// lays out but never draws, so nothing else stands there.
bool placeLegend(tLegend& out) {
    const int32_t n = gameRoom->usedRecords();
    const tHotspot* lastRow = hot(73 + 4 * (n > 0 ? n - 1 : 0));
    const tHotspot* mark = hot(kFirstReady);
    if (!lastRow || !mark) return false;
    const int underRows = lastRow->y + lastRow->h + 8, boxBottom = py(110) + py(114) - 4;
    if (layLegend(px(110) + 10, underRows, px(114) - 20, boxBottom - underRows, *mark, out)) return true;
    return layLegend(px(139) + kLegendInset, py(139) + kLegendInset, px(140) - 2 * kLegendInset,
                     py(140) - 2 * kLegendInset, *mark, out);
}

void drawReadyLegend() {
    tLegend legend;
    if (!placeLegend(legend) || !areaDirty(legend.x, legend.y, legend.w, legend.h)) return;
    drawOwn(c32(236) + 1 + (gameRoom->localId != 0 ? 2 : 0), legend.x, legend.y);
    const int lh = fontLib->lineHeight(0);
    for (size_t i = 0; i < legend.lines.size(); ++i)
        fontLib->drawTextInColour(0, legend.textX, legend.textY + int(i) * lh, legend.lines[i].c_str(), kHintColour,
                                  0xFFFF);
}

// Beside Start, ending just left of it: why it cannot be pressed yet.
void drawStartWait() {
    const int text = startWaitText();
    const tHotspot* start = hot(kStart);
    const tHotspot* leave = hot(kLeave);
    if (!text || !start || !leave) return;
    const char* line = menuText(text);
    const int lh = fontLib->lineHeight(0), w = fontLib->textWidth(0, line);
    const int x = std::max(leave->x + leave->w + 8, start->x - 12 - w), y = start->y + (start->h - lh) / 2;
    if (areaDirty(x, y, w, lh)) fontLib->drawTextInColour(0, x, y, line, kHintColour, 0xFFFF);
}

void drawSummary(cMenu& m) {
    const tMapInfo& map = appState.mapInfo;
    char title[33] = {};
    std::memcpy(title, map.title, 32);
    const int tw = fontLib->textWidth(1, title), lh1 = fontLib->lineHeight(1), lh0 = fontLib->lineHeight(0);
    if (areaDirty(px(133) - tw / 2, py(133), tw, lh1))
        fontLib->drawTextInColour(1, px(133) - tw / 2, py(133), title, 0x071C, 0xFFFF);
    char values[3][32];
    std::snprintf(values[0], 32, "%s", menuText(19 + map.terrainSet));
    std::snprintf(values[1], 32, "%dx%d", mapSide(map.width), mapSide(map.height));
    std::snprintf(values[2], 32, "%d", appState.sessionMaxPlayers);
    for (int i = 0; i < 3; ++i) {
        const char* label = menuText(21 + i);
        const int x = px(135 + i), y = py(135 + i), lw = fontLib->textWidth(1, label);
        if (!areaDirty(x - lw, y, lw + 200, lh1)) continue;
        fontLib->drawTextInColour(1, x - lw, y, label, 0xE71C, 0xFFFF);
        fontLib->drawTextInColour(1, x + 4, y, values[i], 0x071C, 0xFFFF);
    }
    for (int i = 0; i < m.lineCounts[0]; ++i) {
        const char* line = m.descriptionLines[0][i];
        const int lw = fontLib->textWidth(0, line), y = c16(269) + i * lh0;
        if (areaDirty(c16(268) - lw / 2, y, lw, lh0)) fontLib->drawTextInColour(0, c16(268) - lw / 2, y, line, 0x0618, 0xFFFF);
    }
}

void draw(cMenu& m) {
    for (int b = 0; b < 4; ++b) groupBoxes[b].draw();
    const int32_t n = gameRoom->usedRecords();
    for (int r = 0; r < n; ++r) sideList(r).drawButton();
    for (int k = 0; k < 2 * n; ++k) positionList(k / 2, k % 2).drawButton();
    typeList().drawButton(), pauseList().drawButton();
    drawTranslucent(c32(22), px(127), py(127), 2);
    drawTranslucent(c32(23), px(128), py(128), 2);
    drawTranslucent(c32(28), px(126), py(126), 2);
    if (fontLib) drawLabels(), drawSummary(m), drawReadyLegend(), drawStartWait();
    chatLog.draw();
    if (const tHotspot* h = hot(kChatInput); h && !h->disabled && hotspotLib && areaDirty(h->x, h->y, h->w, h->h))
        hotspotLib->drawEditField(kChatInput, h->x + 4, h->y + 1, false, m.fontPalettes[0]);
    for (int l = 0; l < kRoomLists; ++l) choiceLists[l].drawDropDown();
}

// --- the rows ---

// A side list: the scenario fixes the sides; a rule-set record's players
// (or the host, for a computer record) choose theirs, never in a saved room.
void showSide(cMenu& m, int r) {
    cChoiceList& list = sideList(r);
    const tRoomRecord& rec = gameRoom->records[r];
    list.show();
    list.selectIndex(rec.side & 1);
    bool unlocked = false;
    if (gameRoom->gameType != 0 && !savedRoom(m)) {
        int32_t at = -1;
        unlocked = gameRoom->findPlayer(gameRoom->localId, &at, nullptr) && at == r;
        unlocked = unlocked || (appState.isHost && rec.pos[0].state == ROOMPOS_COMPUTER);
    }
    if (unlocked) list.enable();
    else list.disable();
}

// A ready mark can be used only by the local player on its own position.
void showReady(int r, int p) {
    const tRoomPosition& at = gameRoom->records[r].pos[p];
    const int h = kFirstReady + 2 * r + p;
    tHotspot* spot = hot(h);
    if (!spot) return;
    if (at.state == ROOMPOS_TAKEN && at.id == gameRoom->localId) {
        spot->disabled = 0, spot->state = at.ready ? HOT_DOWN : HOT_NORMAL;
    } else {
        spot->disabled = 0, spot->state = HOT_UNAVAILABLE;
    }
    markHot(h);
}

}  // namespace roomscreen

using namespace roomscreen;

void refreshRoomRows(cMenu& m) {
    if (!gameRoom || !choiceLists || !inRoom(m)) return;
    typeList().selectIndex(gameRoom->gameType);
    pauseList().selectIndex(gameRoom->pauseRule);
    const int32_t n = gameRoom->usedRecords();
    appState.sessionMaxPlayers = n;
    for (int r = 0; r < kRoomRecords; ++r) {
        if (r >= n) {
            sideList(r).hide(), positionList(r, 0).hide(), positionList(r, 1).hide();
            for (int p = 0; p < 2; ++p) switchOffHotspot(kFirstReady + 2 * r + p);
            continue;
        }
        showSide(m, r);
        for (int p = 0; p < 2; ++p) {
            positionList(r, p).show();
            if (savedRoom(m)) fillSavedPositionList(m, r, p);
            else fillPositionList(m, r, p);
            showReady(r, p);
        }
    }
    m.markAll();
}

namespace roomscreen {

int32_t stateItem(uint8_t state) { return state == ROOMPOS_OPEN ? 66 : state == ROOMPOS_CLOSED ? 67 : 68; }

void fillHostList(cChoiceList& list, int32_t r, int32_t p) {
    const tRoomRecord& rec = gameRoom->records[r];
    const tRoomPosition& at = rec.pos[p];
    const int32_t me = gameRoom->localId;
    if (at.state == ROOMPOS_TAKEN) {
        list.add(gameRoom->playerName(at.id), ROOMPOS_TAKEN);
        if (at.id != me && !at.ready) list.add(appState.playerName, ROOMPOS_TAKEN);
    } else {
        list.add(appState.playerName, ROOMPOS_TAKEN);
    }
    list.add(menuText(66), ROOMPOS_OPEN);
    list.add(menuText(67), ROOMPOS_CLOSED);
    const tRoomPosition& other = rec.pos[1 - p];
    const bool hostBeside = other.state == ROOMPOS_TAKEN && other.id == me;
    if (gameRoom->gameType != 4 && !hostBeside) list.add(menuText(68), ROOMPOS_COMPUTER);
    if (at.state == ROOMPOS_TAKEN) list.selectIndex(0);
    else list.selectText(menuText(stateItem(at.state)));
    if (at.state == ROOMPOS_TAKEN && at.id == me) list.disable();
    else list.enable();
}

void fillJoinedList(cChoiceList& list, int32_t r, int32_t p) {
    const tRoomPosition& at = gameRoom->records[r].pos[p];
    const int32_t me = gameRoom->localId;
    if (at.state == ROOMPOS_TAKEN) {
        list.add(gameRoom->playerName(at.id), ROOMPOS_TAKEN);
        if (at.id != me) list.add(appState.playerName, ROOMPOS_TAKEN);
    } else if (at.state == ROOMPOS_OPEN) {
        list.add(menuText(66), ROOMPOS_OPEN);
        list.add(appState.playerName, ROOMPOS_TAKEN);
    } else {
        list.add(menuText(stateItem(at.state)), at.state);
    }
    list.selectIndex(0);
    int32_t mr = -1, mp = -1;
    const bool ownReady = gameRoom->findPlayer(me, &mr, &mp) && gameRoom->records[mr].pos[mp].ready;
    const bool locked = at.state == ROOMPOS_CLOSED || at.state == ROOMPOS_COMPUTER ||
                        (at.state == ROOMPOS_TAKEN && (at.id == me || at.ready)) || ownReady;
    if (locked) list.disable();
    else list.enable();
}

}  // namespace roomscreen

void fillPositionList(cMenu&, int32_t record, int32_t position) {
    cChoiceList& list = positionList(record, position);
    list.clear();
    if (appState.isHost) fillHostList(list, record, position);
    else fillJoinedList(list, record, position);
}

void fillSavedPositionList(cMenu&, int32_t record, int32_t position) {
    cChoiceList& list = positionList(record, position);
    list.clear();
    const tRoomPosition& at = gameRoom->records[record].pos[position];
    if (at.state == ROOMPOS_TAKEN) {
        list.add(gameRoom->playerName(at.id), ROOMPOS_TAKEN);
        list.add(menuText(66), ROOMPOS_OPEN);
    } else {
        list.add(menuText(stateItem(at.state)), at.state);
    }
    list.selectIndex(0);
    if (!appState.isHost || gameRoom->isPositionLocked(record, position)) list.disable();
    else list.enable();
}

// The room lives with the menu; what it shows and asks goes through the
// screens here.
void createGameRoom() {
    gameRoom = new cGameRoom;
    gameRoom->chatLine = [](const char* line, uint16_t colour) {
        if (chatOpen) roomscreen::chatLog.addText(line, colour);
    };
    gameRoom->askYesNo = [](const char* question) {
        return menu && menu->messageBox(question, 1, roomPollCallback) == BOX_YES;
    };
    gameRoom->refreshRows = [] {
        if (menu) refreshRoomRows(*menu);
    };
    // The host tells the online service how many places its game has.
    gameRoom->reportGameStatus = [](int32_t places) {
        if (menu) reportGameStatus(*menu, places);
    };
}

void destroyGameRoom() {
    chatOpen = false;
    roomscreen::chatLog.release();
    releaseMenuRoomJoin();
    delete gameRoom, gameRoom = nullptr;
}

tScreenRoutines roomRoutines() { return {roomscreen::enter, roomscreen::leave, roomscreen::run, roomscreen::draw}; }
