// The campaign mission list (screen 19): what the player has reached on the
// current track, to replay a mission, a video or a text crawl.
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/empty_hook.h"
#include "engine/font_lib.h"
#include "frontend/campaign_start.h"
#include "frontend/connections.h"
#include "frontend/menu_objects.h"
#include "frontend/screens.h"
#include "frontend/widget_support.h"

namespace {

// enter and leave switch these two as a range, so they must stay neighbours.
constexpr int kChoose = 183, kBack = 184;

// Tracks count from 1, so track 1 is tracks[0]. Null means no lists or no campaign track, and
// callers must test for it.
const tCampaignTrack* currentTrack() {
    const int32_t track = appState.gameSetup.campaignTrack;
    const tCampaignLists* lists = menuHooks.campaignLists ? menuHooks.campaignLists() : nullptr;
    if (!lists || track < 1 || track > kCampaignTracks) return nullptr;
    return &lists->tracks[track - 1];
}

// Keeps a count from the campaign data within the entries array: -1 gives 0, and too large a count
// gives kCampaignEntries.
int32_t entryCount(const tCampaignTrack& t) { return t.count < 0 ? 0 : t.count > kCampaignEntries ? kCampaignEntries : t.count; }

// A record holds its file name in the first half of its name field and may
// hold a name to show in the second; without one the file name is shown.
void shownName(const tCampaignEntry& e, char* out, size_t size) {
    const char* display = e.name + kCampaignNameSize / 2;
    const char* name = display[0] ? display : e.name;
    // The precision stops the copy at half the field, because a name that fills its half has no
    // terminator of its own.
    std::snprintf(out, size, "%.*s", kCampaignNameSize / 2, name);
}

// Map set-up and entry lookup need this name, never the one shown in the list.
void fileName(const tCampaignEntry& e, char* out, size_t size) {
    std::snprintf(out, size, "%.*s", kCampaignNameSize / 2, e.name);
}

// Copying the bytes makes no demand on how the entry is aligned in the list.
tCampaignEntry entryAt(const tCampaignTrack& t, int32_t i) {
    tCampaignEntry e;
    std::memcpy(&e, &t.entries[i], sizeof e);
    return e;
}

// Rows of texts and videos carry their kind's icon and lighter colours.
void missionRow(int font, int x, int y, const char* text, uint16_t colour, int32_t value, int width) {
    const tCampaignTrack* t = currentTrack();
    // value is the entry's index in the track, as fillList stored it; an index out of range gives
    // kind 0.
    const int32_t kind = t && value >= 0 && value < entryCount(*t) ? entryAt(*t, value).kind : 0;
    if (kind != CAMPAIGN_ENTRY_MAP && kind != CAMPAIGN_ENTRY_MAP_B) {
        drawOwn(c32(267) + kind, x + 2, y + 1);
        // These compare with the selected and hovered colours set in enter, so a change there must
        // be made here too.
        colour = colour == 0x07FF ? 0xFFFF : colour == 0x071C ? 0xE71C : 0xCE59;
    }
    char shown[kCampaignNameSize];
    std::snprintf(shown, sizeof shown, "%s", text);
    cutToWidth(shown, font, width - c16(540) - 6);
    if (fontLib) fontLib->drawTextInColour(font, x + c16(540) + 4, y + 1, shown, colour, 0xFFFF);
}

void fillList(cMenu& m) {
    // Cleared first, so a missing track or missing settings leave an empty list instead of old
    // rows.
    listBox->clear();
    const tCampaignTrack* t = currentTrack();
    const tPlayerSettings* settings = menuHooks.playerSettings ? menuHooks.playerSettings() : nullptr;
    if (!t || !settings) return;
    const int32_t track = appState.gameSetup.campaignTrack;
    char name[kCampaignNameSize];
    for (int32_t i = 0; i < entryCount(*t); ++i) {
        if (settings->progress[track - 1][i].flag == CAMPAIGN_LOCKED) continue;
        shownName(entryAt(*t, i), name, sizeof name);
        // The entry's index goes along as the value, since locked entries make rows and indexes
        // differ: if entry 1 is locked, the second row carries 2.
        listBox->add(name, i);
    }
    tCampaignEntry current;
    std::memcpy(&current, m.currentCampaignEntry, sizeof current);
    shownName(current, name, sizeof name);
    // Selects the entry last played or chosen again; with no such entry the name is empty and
    // nothing is selected.
    if (name[0]) listBox->selectText(name);
}

void enter(cMenu& m) {
    m.enableHotspots(3, 6);
    m.enableHotspots(kChoose, kBack);
    tListBoxInit r;
    r.rowDrawer = missionRow, r.font = 1, r.track = 3, r.list = 4, r.downArrow = 5, r.upArrow = 6, r.order = LIST_APPEND;
    r.selectedColour = 0x07FF, r.hoveredColour = 0x071C, r.normalColour = 0x0514;
    r.knobW = c32(0), r.knobH = c32(14), r.knobSprite = c32(1), r.entrySize = kCampaignNameSize, r.capacity = kCampaignEntries + 1;
    listBox->init(r);
    // The list must be set up before it is filled, as the rows depend on its entry size and
    // capacity.
    fillList(m);
    const int32_t track = appState.gameSetup.campaignTrack;
    std::snprintf(m.title, sizeof m.title, "%s", menuText(122 + track));
    // Title and background both follow the track: track 2 takes text 124 and background 4.
    m.setBackground(2 + track);
}

void leave(cMenu& m) {
    m.disableHotspots(3, 6);
    m.disableHotspots(kChoose, kBack);
    listBox->clear();
}

int32_t modeMenu() { return appState.gameSetup.singlePlayer ? SCREEN_SINGLE : SCREEN_MULTI; }

void playMission(cMenu& m, const char* name) {
    // A mission that cannot be set up is reported, then the player returns to the menu of his
    // mode.
    if (!setupPackedMap(name)) {
        m.messageBox(menuText(142), 3, nullptr);
        return m.changeScreen(modeMenu());
    }
    // A replayed mission starts at its briefing.
    if (appState.gameSetup.singlePlayer) {
        // Alone, the player is his own host, so both ids are 0 before the briefing opens.
        appState.gameSetup.hostId = appState.gameSetup.localId = 0;
        return m.changeScreen(SCREEN_BRIEFING);
    }
    hostCoopGame(m, 0);
}

void showCrawl(cMenu& m, const char* name, int32_t kind) {
    // Setting up the map fills the map info from which the texts below are copied.
    if (!setupPackedMap(name)) return m.changeScreen(modeMenu());
    const tMapInfo& map = appState.mapInfo;
    const bool opening = kind == CAMPAIGN_ENTRY_TEXT;
    std::snprintf(appState.listCrawlText, sizeof appState.listCrawlText, "%.*s", 1535,
                  opening ? map.introText : map.outroText);
    std::snprintf(appState.listCrawlVoice, sizeof appState.listCrawlVoice, "%.*s", 63,
                  opening ? map.introVoice : map.outroVoice);
    appState.listCrawlBackground = opening ? map.introBackground : map.outroBackground;
    m.changeScreen(SCREEN_LIST_CRAWL);
}

void choose(cMenu& m) {
    const tCampaignTrack* t = currentTrack();
    const int32_t i = listBox->getSelected(nullptr);
    if (!t || i < 0 || i >= entryCount(*t)) return;
    const tCampaignEntry e = entryAt(*t, i);
    char name[kCampaignNameSize];
    fileName(e, name, sizeof name);
    // Remembered before leaving, so that fillList can select this entry when the player comes
    // back.
    findCampaignEntry(name, e.kind, m.currentCampaignEntry);
    switch (e.kind) {
        case CAMPAIGN_ENTRY_MAP:
        case CAMPAIGN_ENTRY_MAP_B: return playMission(m, name);
        case CAMPAIGN_ENTRY_TEXT:
        case CAMPAIGN_ENTRY_TEXT_B: return showCrawl(m, name, e.kind);
        case CAMPAIGN_ENTRY_VIDEO:
            std::snprintf(appState.listVideoName, sizeof appState.listVideoName, "%s", name);
            return m.changeScreen(SCREEN_LIST_VIDEO);
        default: return;
    }
}

void run(cMenu& m) {
    int n = m.hotspotEvent.hotspot;
    // A double click counts as the choose button; choose itself ignores an empty selection.
    if (listBox->handleInput(m.listInput(), m.hotspotEvent) == LIST_DOUBLE_CLICK) n = kChoose;
    // The online service's login comes with its client: none is logged in yet.
    if (n == kChoose) choose(m);
    else if (n == kBack) m.changeScreen(menuNetwork->isLoggedIn() ? SCREEN_MULTI : modeMenu());
}

void draw(cMenu&) { listBox->draw(); }

}  // namespace

tScreenRoutines missionListRoutines() { return {enter, leave, run, draw}; }
