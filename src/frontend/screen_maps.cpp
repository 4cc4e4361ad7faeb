// Map choice (screens 5 and 11) and the skirmish set-up (screen 6).
#include <cstdio>
#include <cstring>
#include <string>

#include "base/app_state.h"
#include "base/string_table.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "frontend/game_setup_fill.h"
#include "frontend/menu_objects.h"
#include "frontend/screens.h"
#include "frontend/widget_support.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "world/map/map_info_reader.h"
#include "world/rules/trigger_data.h"

namespace {

// The first pair belongs to the map choice, the second to the skirmish set-up. 164 and 165 also
// end the range 130 to 165 that enterSkirmish enables, so the two places must change together.
constexpr int kAccept = 51, kBack = 52, kStart = 164, kSkirmishBack = 165;

void rowOfMap(int font, int x, int y, const char* text, uint16_t colour, int32_t value, int width) {
    // Values from 8 upward share one icon: value 3 draws c32(266) + 3, value 11 draws c32(266) +
    // 8.
    drawOwn(c32(266) + std::min(value, 8), x, y);
    // cutToWidth shortens the string in place, so it works on a copy and the list's own text stays
    // whole.
    char shown[128];
    std::snprintf(shown, sizeof shown, "%s", text);
    cutToWidth(shown, font, width - c16(538) - 6);
    if (fontLib) fontLib->drawTextInColour(font, x + c16(538), y + 1, shown, colour, 0xFFFF);
}

// Reads the selected map's summary; a map that cannot be read leaves no
// stale summary behind: the summary is cleared and accept stays greyed.
void readSelectedMap(cMenu& m) {
    // Accept is greyed before anything can return, so the line after a successful read is the one
    // place that frees it again.
    setHotState(kAccept, HOT_UNAVAILABLE);
    groupBoxes[3].markDirty();
    // Only a value above zero stands for a map. For other entries the old summary stays in memory,
    // and drawMaps checks the selection too so that it is not drawn.
    if (mapBrowser->getSelected(nullptr) <= 0) return;
    char path[512];
    mapBrowser->selectedPath(path, sizeof path);
    std::memset(&appState.mapInfo, 0, sizeof appState.mapInfo);
    // Without this, a failed read would leave the previous map's description lines to be drawn.
    m.lineCounts[0] = 0;
    if (!readMapInfo(path, &appState.mapInfo, 0)) {
        // The failed read may have filled part of the record. Clearing it sets humanCount to 0,
        // which keeps drawMaps from showing a summary.
        std::memset(&appState.mapInfo, 0, sizeof appState.mapInfo);
        return;
    }
    setHotState(kAccept, HOT_NORMAL);
    // At most six lines, because drawMapSummary places its values below the space of exactly six.
    m.wrapText(appState.mapInfo.description, 0, 0, c16(218), 6);
}

// at and size are numbers that px and py look up, not pixels. A negative caption gives a box
// without one.
void box(int n, int at, int size, int caption) {
    tGroupBoxInit b;
    b.x = px(at), b.y = py(at), b.w = px(size), b.h = py(size), b.caption = caption >= 0 ? menuText(caption) : "";
    groupBoxes[n].init(b);
}

void enterMaps(cMenu&) {
    menu->enableHotspots(40, 43);
    menu->enableHotspots(51, 52);
    tListBoxInit r;
    r.rowDrawer = rowOfMap, r.font = 0, r.track = 40, r.list = 41, r.downArrow = 42, r.upArrow = 43;
    r.knobW = c32(0), r.knobH = c32(5), r.knobSprite = c32(1), r.order = LIST_BY_VALUE, r.entrySize = 96, r.capacity = 256;
    mapBrowser->init(r);
    mapBrowser->open(plat::joinPath(pathApp, "Maps").c_str());
    box(0, 92, 99, 17), box(1, 93, 100, -1), box(2, 94, 101, -1), box(3, 95, 102, 18);
    // An empty list, or a first entry that is not a map, leaves accept greyed through
    // readSelectedMap.
    if (mapBrowser->list.count() > 0) mapBrowser->select(0);
    readSelectedMap(*menu);
}

// The map info is left alone, since the skirmish set-up and the hosting code go on using it after
// this screen.
void leaveMaps(cMenu& m) {
    m.disableHotspots(40, 43);
    m.disableHotspots(51, 52);
    mapBrowser->clear();
    plat::setCurrentDirectory(pathApp);
}

void acceptMap(cMenu& m) {
    char path[512];
    mapBrowser->selectedPath(path, sizeof path);
    // The map is read again, with 1 where the preview passes 0, before any defaults are derived
    // from it. If that fails, the player stays on this screen.
    if (!readMapInfo(path, &appState.mapInfo, 1)) return;
    const int32_t difficulty = menuHooks.settingsDifficulty ? menuHooks.settingsDifficulty() : 0;
    setupSkirmishDefaults(path, difficulty, plat::tickCount());
    m.changeScreen(SCREEN_SKIRMISH);
}

void runMaps(cMenu& m) {
    const int answer = mapBrowser->handleInput(m.listInput(), m.hotspotEvent);
    int n = m.hotspotEvent.hotspot;
    if (answer == LIST_CHANGED) readSelectedMap(m);
    if (answer == LIST_DOUBLE_CLICK) {
        char name[256];
        // A double click on a map becomes a press of accept, so it passes the same test below and
        // cannot open a map whose summary could not be read.
        if (mapBrowser->getSelected(name) > 0) n = kAccept;
        else if (mapBrowser->enterFolder(name)) readSelectedMap(m);
    }
    if (n == kAccept && hot(kAccept) && hot(kAccept)->state != HOT_UNAVAILABLE) {
        // Both map screens share these routines, and the current screen decides whether the map is
        // hosted or goes to the skirmish set-up.
        if (mapBrowser->getSelected(nullptr) > 0) m.currentScreen == SCREEN_MAP_MULTI ? hostNewGame(m) : acceptMap(m);
        else {
            char name[256];
            mapBrowser->getSelected(name);
            if (mapBrowser->enterFolder(name)) readSelectedMap(m);
        }
    } else if (n == kBack) {
        m.changeScreen(m.currentScreen == SCREEN_MAP_MULTI ? SCREEN_MULTI : SCREEN_SINGLE);
    }
}

void drawMaps(cMenu& m) {
    for (int b = 0; b < 4; ++b) groupBoxes[b].draw();
    // c16(218) is also the wrapping width of the description, so half of it gives the centre: left
    // 300 and width 200 centre the text on 400.
    if (mapBrowser->getSelected(nullptr) > 0 && appState.mapInfo.humanCount > 0)
        drawMapSummary(m, c16(216) + c16(218) / 2, c16(217), appState.mapInfo.humanCount);
    mapBrowser->draw();
}

// --- skirmish set-up ---

tSkirmishRows rows;
// Passed to setSkirmishGameType on a change of type and shown by drawSkirmish.
int32_t maxPlayers = 0;

// One array holds all lists: sides from 0, players from 8, the game type at 16. Row 3 uses lists 3
// and 11, so more than eight rows would make the ranges overlap.
cChoiceList& sideList(int r) { return choiceLists[r]; }
cChoiceList& playerList(int r) { return choiceLists[8 + r]; }
cChoiceList& typeList() { return choiceLists[16]; }

// The lists show the rows: sides, who plays, and which lists can change.
void showRows() {
    // Rows beyond rows.used are visited too, so that lists shown under one game type disappear
    // when another uses fewer rows.
    for (int r = 0; r < kSkirmishRows; ++r) {
        if (r >= rows.used) {
            sideList(r).hide(), playerList(r).hide();
            continue;
        }
        sideList(r).show(), playerList(r).show();
        // Sides are picked by position but read back by value in runSkirmish. This works because
        // enterSkirmish adds them with values 0 and 1 in that order.
        sideList(r).selectIndex(rows.side[r]);
        if (rows.sideLocked) sideList(r).disable();
        else sideList(r).enable();
        playerList(r).selectValue(rows.kind[r]);
        // The player's own row cannot be changed directly: he moves by choosing his name in
        // another row, so he always keeps one.
        if (r == rows.localRow) playerList(r).disable();
        else playerList(r).enable();
    }
    // Tested again on each call, because a change of row or game type can make the set-up
    // startable or not.
    setHotState(kStart, skirmishCanStart(appState.mapInfo, rows) ? HOT_NORMAL : HOT_UNAVAILABLE);
}

constexpr int kSkirmishDescriptionLines = 6;

// The Description tells the game the set-up starts: the map's own summary
// for its scenario, else the objective every player gets under the built-in
// rules (the scenario's summary names another objective).
void describeGameType(cMenu& m, int32_t type) {
    const int32_t text = cTriggers::standardObjectiveText(type);
    const char* described = type == 0 || text < 0 || !strings || text >= strings->count() ? appState.mapInfo.description
                                                                                          : (*strings)[text];
    const int width = c16(306) - 12;
    const int height = kSkirmishDescriptionLines * (fontLib ? fontLib->lineHeight(0) : 0);
    // The whole six-line area is marked, one pixel wider on each side, so a short text also wipes
    // out a longer one. With a width of 200 centred on 400, it starts at 299 and is 202 wide.
    markArea(c16(328) - width / 2 - 1, c16(329), width + 2, height);
    m.wrapText(described, 0, 0, width, kSkirmishDescriptionLines);
}

void applyGameType(cMenu& m, int32_t type) {
    appState.gameSetup.gameType = uint8_t(type);
    // This comes before showRows, which copies the rows into the lists and would otherwise show
    // those of the previous type.
    setSkirmishGameType(appState.mapInfo, type, rows, maxPlayers);
    describeGameType(m, type);
    showRows();
}

void enterSkirmish(cMenu& m) {
    m.enableHotspots(130, 165);
    for (int r = 0; r < kSkirmishRows; ++r) {
        tChoiceListInit c;
        // Each list takes two hotspots, button then drop area. Row 2 has 134 and 135 for its side
        // and 150 and 151 for its player.
        c.font = 0, c.button = 130 + 2 * r, c.dropArea = 131 + 2 * r, c.entrySize = 32, c.capacity = 4;
        sideList(r).init(c);
        sideList(r).add(menuText(52), 0), sideList(r).add(menuText(53), 1);
        c.button = 146 + 2 * r, c.dropArea = 147 + 2 * r;
        playerList(r).init(c);
        playerList(r).add(appState.playerName, ROW_LOCAL);
        playerList(r).add(menuText(67), ROW_NOBODY);
        playerList(r).add(menuText(68), ROW_COMPUTER);
    }
    tChoiceListInit t;
    t.font = 0, t.button = 162, t.dropArea = 163, t.entrySize = 48, t.capacity = 5;
    typeList().init(t);
    for (int k = 0; k < 4; ++k) typeList().add(menuText(54 + k), k);
    typeList().selectIndex(0);
    box(0, 149, 152, 49), box(1, 150, 153, 18), box(2, 151, 154, 51);
    // Choices from an earlier visit are dropped here; applyGameType then fills the rows and shows
    // them, so the lists must be set up by now.
    rows = tSkirmishRows{};
    applyGameType(m, 0);
}

void leaveSkirmish(cMenu& m) {
    m.disableHotspots(130, 165);
    for (int l = 0; l <= 16; ++l) choiceLists[l].release();
}

void startSkirmish(cMenu& m) {
    // The slots are filled for every game type, before the paths part: type 0 goes through the
    // opening sequence, the others leave the menu for the battle at once.
    fillSkirmishSlots(appState.mapInfo, rows, appState.playerName, menuText(68), appState.gameSetup);
    if (appState.gameSetup.gameType != 0) {
        appState.appMode = APP_MODE_BATTLE;
        appState.startScreen = SCREEN_RESULTS;
        m.changeScreen(SCREEN_LEAVE);
        return;
    }
    openingSequence(m);
}

void runSkirmish(cMenu& m) {
    for (int r = 0; r < kSkirmishRows; ++r)
        if (sideList(r).handleInput(m.inputState, m.hotspotEvent) == CHOICE_CHOSEN)
            rows.side[r] = sideList(r).getSelected(nullptr);
    for (int r = 0; r < kSkirmishRows; ++r) {
        if (playerList(r).handleInput(m.inputState, m.hotspotEvent) != CHOICE_CHOSEN) continue;
        rows.kind[r] = playerList(r).getSelected(nullptr);
        // The name was chosen in a new row, so the local player moves there. That touches a second
        // row, which is why showRows refreshes them all.
        if (rows.kind[r] == ROW_LOCAL) moveLocalSkirmishRow(rows, r);
        showRows();
    }
    if (typeList().handleInput(m.inputState, m.hotspotEvent) == CHOICE_CHOSEN) applyGameType(m, typeList().getSelected(nullptr));
    const int n = m.hotspotEvent.hotspot;
    if (n == kStart && hot(kStart) && hot(kStart)->state != HOT_UNAVAILABLE) startSkirmish(m);
    else if (n == kSkirmishBack) m.changeScreen(SCREEN_MAP_SINGLE);
}

void drawSkirmish(cMenu& m) {
    for (int b = 0; b < 3; ++b) groupBoxes[b].draw();
    if (!fontLib) return;
    for (int r = 0; r < rows.used; ++r) {
        char label[48];
        // Text 62 serves as the format and must take one integer; rows count from 1 for the
        // player.
        std::snprintf(label, sizeof label, menuText(62), r + 1);
        if (areaDirty(px(155 + r), py(155 + r), 80, fontLib->lineHeight(2)))
            fontLib->drawTextInColour(2, px(155 + r), py(155 + r), label, 0x071C, 0xFFFF);
        sideList(r).drawButton();
        playerList(r).drawButton();
    }
    typeList().drawButton();
    const char* title = appState.mapInfo.title;
    const int tw = fontLib->textWidth(1, title);
    if (areaDirty(px(163) - tw / 2, py(163), tw, fontLib->lineHeight(1)))
        fontLib->drawTextInColour(1, px(163) - tw / 2, py(163), title, 0x071C, 0xFFFF);
    char values[3][32];
    std::snprintf(values[0], 32, "%s", menuText(19 + appState.mapInfo.terrainSet));
    // A size of 0 is shown as 256, so 0 by 128 reads 256x128.
    std::snprintf(values[1], 32, "%dx%d", appState.mapInfo.width ? appState.mapInfo.width : 256,
                  appState.mapInfo.height ? appState.mapInfo.height : 256);
    std::snprintf(values[2], 32, "%d", maxPlayers);
    for (int i = 0; i < 3; ++i) {
        const char* label = menuText(21 + i);
        const int x = px(165 + i), y = py(165 + i), lw = fontLib->textWidth(1, label);
        // The label ends at x and the value starts 4 pixels after it, so the tested area spans
        // both, with 200 pixels for the value.
        if (!areaDirty(x - lw, y, lw + 200, fontLib->lineHeight(1))) continue;
        fontLib->drawTextInColour(1, x - lw, y, label, 0xE71C, 0xFFFF);
        fontLib->drawTextInColour(1, x + 4, y, values[i], 0x071C, 0xFFFF);
    }
    for (int i = 0; i < m.lineCounts[0]; ++i) {
        const char* line = m.descriptionLines[0][i];
        const int lw = fontLib->textWidth(0, line), y = c16(329) + i * fontLib->lineHeight(0);
        if (areaDirty(c16(328) - lw / 2, y, lw, fontLib->lineHeight(0)))
            fontLib->drawTextInColour(0, c16(328) - lw / 2, y, line, 0x0618, 0xFFFF);
    }
    // Open lists are drawn after everything else, so they cover the rows and texts beneath them.
    for (int l = 0; l <= 16; ++l) choiceLists[l].drawDropDown();
}

}  // namespace

void drawMapSummary(cMenu& m, int centreX, int top, int32_t players) {
    if (!fontLib) return;
    const tMapInfo& info = appState.mapInfo;
    char title[33] = {};
    // The array is one byte longer than the copy and zeroed, so the title ends properly even when
    // it fills all 32 bytes.
    std::memcpy(title, info.title, 32);
    const int tw = fontLib->textWidth(1, title);
    if (areaDirty(centreX - tw / 2, top + 8, tw, fontLib->lineHeight(1)))
        fontLib->drawTextInColour(1, centreX - tw / 2, top + 8, title, 0x07FF, 0xFFFF);
    const int lh0 = fontLib->lineHeight(0), lh1 = fontLib->lineHeight(1);
    for (int i = 0; i < m.lineCounts[0]; ++i) {
        const char* line = m.descriptionLines[0][i];
        const int lw = fontLib->textWidth(0, line);
        if (areaDirty(centreX - lw / 2, top + 29 + i * lh0, lw, lh0))
            fontLib->drawTextInColour(0, centreX - lw / 2, top + 29 + i * lh0, line, 0x0618, 0xFFFF);
    }
    char values[3][32];
    std::snprintf(values[0], 32, "%s", menuText(19 + info.terrainSet));
    std::snprintf(values[1], 32, "%dx%d", info.width ? info.width : 256, info.height ? info.height : 256);
    std::snprintf(values[2], 32, "%d", players);
    for (int i = 0; i < 3; ++i) {
        // The rows start 6 pixels below the space for six description lines. With top 100, lh0 12
        // and lh1 16, they lie at 207, 225 and 243, however many lines the description has.
        const int y = top + 6 * lh0 + 35 + i * (lh1 + 2);
        const char* label = menuText(21 + i);
        const int lw = fontLib->textWidth(1, label);
        if (!areaDirty(centreX - 200, y, 400, lh1)) continue;
        fontLib->drawTextInColour(1, centreX + 6 - lw, y, label, 0xE71C, 0xFFFF);
        fontLib->drawTextInColour(1, centreX + 10, y, values[i], 0x071C, 0xFFFF);
    }
}

tScreenRoutines mapChoiceRoutines() { return {enterMaps, leaveMaps, runMaps, drawMaps}; }
tScreenRoutines skirmishRoutines() { return {enterSkirmish, leaveSkirmish, runSkirmish, drawSkirmish}; }
