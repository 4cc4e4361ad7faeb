// The player profiles screen (1): choose, create or delete a player and set
// its difficulty.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/surface.h"
#include "frontend/menu_objects.h"
#include "frontend/profiles.h"
#include "frontend/screens.h"
#include "frontend/widget_support.h"
#include "platform/text.h"

namespace {

constexpr int kNameField = 7, kDelete = 11, kAccept = 12;
// The name field's box: a dark fill, a grey frame, and the selected row's
// colour for the frame while the field has the focus.
constexpr uint16_t kNameFieldFill = 0x0841, kNameFieldFrame = 0x8430, kNameFieldFocus = 0x071C;

const char* profileName(const cMenu& m, int32_t entry) {
    return reinterpret_cast<const char*>(m.profiles + entry * kProfileEntrySize);
}

void profileRow(int font, int x, int y, const char* text, uint16_t colour, int32_t value, int width) {
    const uint8_t difficulty = menu && value >= 0 && value < kMaxProfiles ? menu->profiles[value * kProfileEntrySize + 32] : 0;
    drawOwn(c32(207) + difficulty, x + 2, y + 2);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%s", text);
    cutToWidth(shown, font, width - c32(208) - 6);
    if (fontLib) fontLib->drawTextInColour(font, x + c32(208), y + 1, shown, colour, 0xFFFF);
}

void setNameField(const char* name) {
    if (tHotspot* h = hot(kNameField); h && h->editBuffer)
        std::snprintf(h->editBuffer, size_t(h->editCapacity), "%s", name);
    if (hotspotLib) hotspotLib->setFocus(FOCUS_DROP, kNameField, nullptr);
}

// Commits the field and takes its text.
void takeNameField(char* out) {
    if (hotspotLib && hotspotLib->focus() == kNameField) hotspotLib->setFocus(FOCUS_COMMIT, NO_HOTSPOT, nullptr);
    const tHotspot* h = hot(kNameField);
    std::snprintf(out, 32, "%s", h && h->editBuffer ? h->editBuffer : "");
}

void fillList(cMenu& m) {
    m.profileCount = std::max(0, listProfiles(m.profiles));
    listBox->clear();
    for (int d = 0; d < 3; ++d)
        for (int i = 0; i < m.profileCount; ++i)
            if (m.profiles[i * kProfileEntrySize + 32] == d) listBox->add(profileName(m, i), i);
}

void showSelected(cMenu& m) {
    const int32_t entry = listBox->getSelected(nullptr);
    if (entry < 0 || entry >= m.profileCount) return;
    setNameField(profileName(m, entry));
    choiceLists[0].selectIndex(m.profiles[entry * kProfileEntrySize + 32]);
}

// Where a chosen profile leads: the main menu, or on a lobby launch the
// lobby's own game (hosted here or joined).
int32_t afterProfile() {
    if (!appState.lobbyLaunched) return SCREEN_MAIN;
    return appState.lobbyHost ? SCREEN_MULTI : SCREEN_LOBBY_JOIN;
}

// A lobby launch names the player: that profile is chosen (made when new)
// without asking. A name that does not fit a folder leaves the choice to the
// player.
void lobbyProfile(cMenu& m) {
    m.setBackground(0);
    if (strnlen(appState.lobbyPlayerName, sizeof appState.lobbyPlayerName) >= 32) return;
    char name[32] = {};
    std::memcpy(name, appState.lobbyPlayerName, strnlen(appState.lobbyPlayerName, sizeof name - 1));
    if (!isPlayerNameValid(name) || !selectProfile(m.profiles, name, 1)) return;
    std::snprintf(appState.lastId, sizeof appState.lastId, "%s", name);
    fillList(m);
    if (listBox->selectText(name) >= 0) showSelected(m);
    m.lobbyProfileChosen = 1;
}

void enter(cMenu& m) {
    m.enableHotspots(3, 12);
    m.disableHotspots(10, 10);
    tListBoxInit r;
    r.rowDrawer = profileRow, r.font = 2, r.track = 3, r.list = 4, r.downArrow = 5, r.upArrow = 6;
    r.knobW = c32(0), r.knobH = c32(2), r.knobSprite = c32(1), r.entrySize = 32, r.capacity = kMaxProfiles + 1;
    listBox->init(r);
    tChoiceListInit c;
    c.font = 1, c.button = 8, c.dropArea = 9, c.entrySize = 32, c.capacity = 4;
    choiceLists[0].init(c);
    for (int d = 0; d < 3; ++d) choiceLists[0].add(menuText(103 + d), d);
    choiceLists[0].selectIndex(1);
    fillList(m);
    if (m.profileCount == 0) {
        setNameField("");
    } else {
        char last[32] = {};
        if (menuHooks.readLastPlayer) menuHooks.readLastPlayer(last, sizeof last);
        if (listBox->selectText(last) < 0) listBox->select(0);
        showSelected(m);
    }
    m.lobbyProfileChosen = 0;
    if (appState.lobbyLaunched) lobbyProfile(m);
}

void leave(cMenu& m) {
    m.disableHotspots(3, 12);
    listBox->clear();
    choiceLists[0].release();
}

void deleteProfile(cMenu& m) {
    char name[32];
    takeNameField(name);
    setNameField("");
    if (listBox->selectText(name) < 0) return;
    char question[160];
    std::snprintf(question, sizeof question, menuText(14), name);
    if (m.messageBox(question, 1, nullptr) == BOX_YES && menuHooks.deletePlayerFolder)
        menuHooks.deletePlayerFolder(name);
    fillList(m);
    listBox->select(-1);
}

void accept(cMenu& m) {
    char name[32];
    takeNameField(name);
    if (!isPlayerNameValid(name)) return void(m.messageBox(menuText(106), 3, nullptr));
    const int32_t difficulty = std::max(0, choiceLists[0].getSelected(nullptr));
    int32_t entry = -1;
    for (int i = 0; i < m.profileCount; ++i)
        if (plat::equalsIgnoringCase(profileName(m, i), name)) entry = i;
    if (entry < 0 && m.profileCount >= kMaxProfiles) return void(m.messageBox(menuText(134), 3, nullptr));
    if (entry >= 0 && m.profiles[entry * kProfileEntrySize + 32] != difficulty) {
        char question[160];
        std::snprintf(question, sizeof question, menuText(135), name);
        if (m.messageBox(question, 1, nullptr) != BOX_YES || !deletePlayerSaves(profileName(m, entry))) return;
    }
    if (!selectProfile(m.profiles, name, 1)) {
        // The text blames the name; a folder that cannot be made is said too.
        char text[400];
        if (profileProblem().empty()) std::snprintf(text, sizeof text, "%s", menuText(106));
        else std::snprintf(text, sizeof text, "%s (%s)", menuText(106), profileProblem().c_str());
        return void(m.messageBox(text, 3, nullptr));
    }
    std::snprintf(appState.lastId, sizeof appState.lastId, "%s", name);
    if (!profileProblem().empty()) {
        // The player hears of it before playing on with the defaults; nothing
        // was deleted, and the next choice of the profile goes on.
        return void(m.messageBox(damagedProfileText(name).c_str(), 3, nullptr));
    }
    if (menuHooks.storeDifficulty) menuHooks.storeDifficulty(difficulty);
    m.changeScreen(afterProfile());
}

void run(cMenu& m) {
    if (m.lobbyProfileChosen) return m.changeScreen(afterProfile());
    choiceLists[0].handleInput(m.inputState, m.hotspotEvent);
    const int answer = listBox->handleInput(m.listInput(), m.hotspotEvent);
    if (answer == LIST_CHANGED) showSelected(m);
    int n = m.hotspotEvent.hotspot;
    if (answer == LIST_DOUBLE_CLICK) n = kAccept;
    // Enter in the name field ends its editing: that accepts the name.
    if (n == kNameField && hotspotLib && hotspotLib->focus() != kNameField) n = kAccept;
    if (n == kDelete) deleteProfile(m);
    else if (n == kAccept) accept(m);
}

// The name field stands in a box of its own, framed in the focus colour
// while it takes the keys; the caret shows where they go.
void drawNameField(cMenu& m) {
    const tHotspot* h = hot(kNameField);
    if (!h || h->disabled || !hotspotLib || !graphicsLib || !areaDirty(h->x, h->y, h->w, h->h)) return;
    const tRect box{h->x, h->y, h->x + h->w, h->y + h->h};
    graphicsLib->fill(kNameFieldFill, &box);
    graphicsLib->drawFrame(h->x, h->y, h->w, h->h, hotspotLib->focus() == kNameField ? kNameFieldFocus : kNameFieldFrame);
    hotspotLib->drawEditField(kNameField, h->x + 4, h->y + (h->h - c32(64)) / 2 + 3, false, m.fontPalettes[0]);
}

void draw(cMenu& m) {
    const int lobby = appState.lobbyLaunched ? 1 : 0;
    drawOwnCell(c32(209) + lobby, px(211), py(211));
    drawOwnCell(c32(210) + lobby, px(212), py(212));
    listBox->draw();
    drawNameField(m);
    choiceLists[0].drawButton();
    choiceLists[0].drawDropDown();
}

}  // namespace

tScreenRoutines profileRoutines() { return {enter, leave, run, draw}; }
