// The saved-game choice: screen 4 loads one of the player's single-player
// games, screen 12 hosts one of its multiplayer games in a game room.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/empty_hook.h"
#include "base/log_file.h"
#include "engine/font_lib.h"
#include "frontend/menu_objects.h"
#include "frontend/saved_games.h"
#include "frontend/screens.h"
#include "frontend/widget_support.h"
#include "save/save_rows.h"

namespace {

constexpr int kDelete = 50, kLoad = 51, kBack = 52;
// "This saved game cannot be loaded."
constexpr int kTextSaveCannotLoad = 113;

std::vector<tListedSave> saves;
// The set-up holds the selected save's header: a damaged save's has none, and
// the summary then shows nothing rather than the last save's details.
bool summaryRead = false;

bool singleScreen(const cMenu& m) { return m.currentScreen == SCREEN_LOAD_SINGLE; }

// The selected row's save, or null.
const tListedSave* selectedSave() {
    const int32_t i = listBox->getSelected(nullptr);
    return i >= 0 && size_t(i) < saves.size() ? &saves[size_t(i)] : nullptr;
}

// The selected save's header into the set-up, which the summary shows; a
// save whose header cannot be read any more cannot be loaded.
void showSelected() {
    const tListedSave* save = selectedSave();
    const bool usable = save && setupFromSave(save->fileName.c_str());
    summaryRead = usable;
    setHotState(kLoad, usable ? HOT_NORMAL : HOT_UNAVAILABLE);
    setHotState(kDelete, save ? HOT_NORMAL : HOT_UNAVAILABLE);
    groupBoxes[3].markDirty();
}

void selectFirst() {
    if (listBox->select(listBox->list.count() > 0 ? 0 : -1) < 0) {
        summaryRead = false;
        setHotState(kLoad, HOT_UNAVAILABLE);
        setHotState(kDelete, HOT_UNAVAILABLE);
        groupBoxes[3].markDirty();
        return;
    }
    showSelected();
}

void box(int n, int at, int size, int caption) {
    tGroupBoxInit b;
    b.x = px(at), b.y = py(at), b.w = px(size), b.h = py(size), b.caption = caption >= 0 ? menuText(caption) : "";
    groupBoxes[n].init(b);
}

void enter(cMenu& m) {
    m.enableHotspots(40, 43);
    m.enableHotspots(kDelete, kBack);
    tListBoxInit r;
    r.font = 0, r.track = 40, r.list = 41, r.downArrow = 42, r.upArrow = 43;
    r.knobW = c32(0), r.knobH = c32(5), r.knobSprite = c32(1), r.entrySize = 96, r.capacity = 256;
    listBox->init(r);
    box(0, 92, 99, 25), box(1, 93, 100, -1), box(2, 94, 101, -1), box(3, 95, 102, 18);
    listSavedGames(singleScreen(m) ? 1 : 0, saves, listBox);
    selectFirst();
}

void leave(cMenu& m) {
    m.disableHotspots(40, 43);
    m.disableHotspots(kDelete, kBack);
    listBox->clear();
    saves.clear();
}

void deleteSelected(cMenu& m) {
    const tListedSave* save = selectedSave();
    if (!save) return;
    char question[256];
    std::snprintf(question, sizeof question, menuText(122), save->shownName.c_str());
    if (m.messageBox(question, 1, nullptr) != BOX_YES) return;
    if (!deleteSavedGame(save->fileName.c_str())) logLine("The saved game %s cannot be deleted\n", save->fileName.c_str());
    listSavedGames(singleScreen(m) ? 1 : 0, saves, listBox);
    selectFirst();
}

// Resuming the battle of a save belongs to the saved games of the battle;
// until the battle can, the player is told the game cannot be loaded.
bool battleResumesSaves() {
    if (menuHooks.battleResumesSaves) return menuHooks.battleResumesSaves();
    reportEmptyHook("menu.battleResumesSaves");
    return false;
}

// The box names the refused file and why, as the battle's load page does;
// the set-up is read again from the save, so the refused adaptation is not kept.
void refuseLoad(cMenu& m, const std::string& file, const std::string& why) {
    m.messageBox(refusedLoadText(menuText(kTextSaveCannotLoad), file, why).c_str(), 3, nullptr);
    showSelected();
}

void loadSingle(cMenu& m) {
    const tListedSave* save = selectedSave();
    if (!save) return;
    const std::string file = save->fileName;
    if (!appState.gameSetup.singlePlayer && m.messageBox(menuText(112), 0, nullptr) != BOX_OK) return;
    appState.carrySwitches = 0;
    std::string why;
    if (!adaptSaveToSinglePlayer(&why)) return refuseLoad(m, file, why);
    if (!battleResumesSaves()) return refuseLoad(m, file, "saved battles cannot be resumed");
    appState.appMode = APP_MODE_BATTLE;
    appState.startScreen = SCREEN_RESULTS;
    m.changeScreen(SCREEN_LEAVE);
}


void run(cMenu& m) {
    const int answer = listBox->handleInput(m.listInput(), m.hotspotEvent);
    if (answer == LIST_CHANGED) showSelected();
    int n = m.hotspotEvent.hotspot;
    if (answer == LIST_DOUBLE_CLICK) n = kLoad;
    const tHotspot* load = hot(kLoad);
    if (n == kDelete) deleteSelected(m);
    else if (n == kLoad && load && load->state != HOT_UNAVAILABLE) singleScreen(m) ? loadSingle(m) : hostSavedGame(m);
    else if (n == kBack) m.changeScreen(singleScreen(m) ? SCREEN_SINGLE : SCREEN_MULTI);
}

// One summary row: its label right-aligned to end left of x, its value after.
void summaryRow(int x, int y, int label, const char* value) {
    const char* text = menuText(label);
    const int w = fontLib->textWidth(1, text), h = fontLib->lineHeight(1);
    if (!areaDirty(x - w - 12, y, w + 12 + 16 + fontLib->textWidth(1, value), h)) return;
    fontLib->drawTextInColour(1, x + 12 - w, y, text, 0xE71C, 0xFFFF);
    fontLib->drawTextInColour(1, x + 16, y, value, 0x071C, 0xFFFF);
}

void centred(int x, int y, const char* text, uint16_t colour) {
    const int w = fontLib->textWidth(1, text);
    if (areaDirty(x - w / 2, y, w, fontLib->lineHeight(1))) fontLib->drawTextInColour(1, x - w / 2, y, text, colour, 0xFFFF);
}

void drawSummary() {
    const tMapInfo& map = appState.mapInfo;
    const tGameSetup& s = appState.gameSetup;
    const int x = c16(216) + c16(218) / 2, line = fontLib->lineHeight(1);
    char title[33] = {};
    std::memcpy(title, map.title, 32);
    centred(x, c16(217) + 10, title, 0x07FF);
    char values[4][32];
    std::snprintf(values[0], 32, "%s", menuText(19 + map.terrainSet));
    std::snprintf(values[1], 32, "%dx%d", map.width ? map.width : 256, map.height ? map.height : 256);
    std::snprintf(values[2], 32, "%d", int(map.humanCount));
    std::snprintf(values[3], 32, "%.*s", 8, appState.battleTimeText);
    const int labels[4] = {21, 22, 23, 121};
    int y = c16(217) + line + 22;
    for (int i = 0; i < 4; ++i, y += line + 2) summaryRow(x, y, labels[i], values[i]);
    y += 10;
    centred(x, y, menuText(115 + s.campaignTrack), 0x071C);
    centred(x, y + line + 2, menuText(119 + (s.singlePlayer ? 1 : 0)), 0x071C);
}

void draw(cMenu&) {
    for (int b = 0; b < 4; ++b) groupBoxes[b].draw();
    if (fontLib && selectedSave() && summaryRead) drawSummary();
    listBox->draw();
}

}  // namespace

tScreenRoutines loadGameRoutines() { return {enter, leave, run, draw}; }
