// The screens around a mission's battle: the opening and closing text crawls
// (23, 24), a crawl chosen in the mission list (21), and the rules that
// decide where the chain goes after a battle.
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/empty_hook.h"
#include "frontend/campaign_start.h"
#include "frontend/connections.h"
#include "frontend/screens.h"
#include "frontend/text_crawl.h"
#include "frontend/widget_support.h"
#include "platform/key_codes.h"

namespace {

// Home is the online chat room for a player logged in to the service.
void home(cMenu& m) { m.changeScreen(menuNetwork->isLoggedIn() ? SCREEN_CHAT : SCREEN_MAIN); }

// Sets up nextMapName; a map that cannot be set up says so and goes home.
bool setUpNextMap(cMenu& m) {
    const int32_t result = continueWithNextMap(appState.nextMapName);
    if (result == NEXT_MAP_OK) return true;
    m.messageBox(menuText(result == NEXT_MAP_UNREADABLE ? 149 : 150), 3, nullptr);
    home(m);
    return false;
}

// A lost mission is retried from its briefing.
void retry(cMenu& m) {
    if (setUpNextMap(m)) m.changeScreen(SCREEN_BRIEFING);
}

// The map's name as its campaign entries spell it.
void mapName(char* out, size_t size) {
    if (appState.gameSetup.packedMapFlag) std::snprintf(out, size, "%.*s", 255, appState.gameSetup.mapFile);
    else std::snprintf(out, size, "%.*s", 63, appState.mapInfo.fileName);
}

// Marks the mission's entry of that kind reached and remembers it.
void noteCampaignEntry(cMenu& m, int32_t kind) {
    char name[256];
    mapName(name, sizeof name);
    const int32_t track = appState.gameSetup.campaignTrack;
    if (track >= 1 && track <= 3) {
        if (menuHooks.setCampaignFlag) menuHooks.setCampaignFlag(track, name, kind, 1);
        else reportEmptyHook("menu.setCampaignFlag");
        if (menuHooks.savePlayerSettings) menuHooks.savePlayerSettings();
    }
    findCampaignEntry(name, kind, m.currentCampaignEntry);
}

// --- text crawls ---

void startCrawl(cMenu& m, int32_t background, const char* text, const char* voice) {
    // The background comes from the map: only one the menu has is taken.
    if (background >= 0 && background < int32_t(m.info.backgrounds.size())) m.setBackground(background);
    if (textCrawl) textCrawl->init({96, 0, 448, 480}, text, voice, m.currentScreen, 2);
}

void enterCrawl(cMenu& m, bool opening) {
    const tMapInfo& map = appState.mapInfo;
    startCrawl(m, opening ? map.introBackground : map.outroBackground, opening ? map.introText : map.outroText,
               opening ? map.introVoice : map.outroVoice);
    noteCampaignEntry(m, opening ? CAMPAIGN_ENTRY_TEXT : CAMPAIGN_ENTRY_TEXT_B);
}
void enterIntroCrawl(cMenu& m) { enterCrawl(m, true); }
void enterOutroCrawl(cMenu& m) { enterCrawl(m, false); }

// A crawl chosen in the mission list: its texts were copied when chosen.
void enterListCrawl(cMenu& m) {
    startCrawl(m, appState.listCrawlBackground, appState.listCrawlText, appState.listCrawlVoice);
    char name[256];
    mapName(name, sizeof name);
    findCampaignEntry(name, CAMPAIGN_ENTRY_TEXT, m.currentCampaignEntry);
}

void leaveCrawl(cMenu&) {
    if (textCrawl) textCrawl->release();
}

void endCrawl(cMenu& m) {
    if (m.currentScreen == SCREEN_LIST_CRAWL) return m.changeScreen(SCREEN_MISSIONS);
    if (m.currentScreen == SCREEN_INTRO_CRAWL) return m.changeScreen(SCREEN_BRIEFING);
    afterBattle(m, SCREEN_OUTRO_CRAWL);
}

// A held key starts the crawl again; a released button, Escape or the end
// of the crawl leaves.
void runCrawl(cMenu& m) {
    const bool ends = !textCrawl || textCrawl->step() == 0;
    const tInputState& in = m.inputState;
    const bool click = in.left == BUTTON_RELEASED || in.right == BUTTON_RELEASED;
    const bool escape = takeEscape(m);
    if (m.polledKey != NO_KEY && !escape && textCrawl) textCrawl->start();
    if (ends || click || escape) {
        m.inputState.left = m.inputState.right = BUTTON_UP;
        endCrawl(m);
    }
}

void drawCrawl(cMenu&) {
    if (textCrawl) textCrawl->draw();
    for (int i = 0; i < 20; ++i) {
        if (areaDirty(32 * i, 0, 32, 32)) drawOwn(c32(69), 32 * i, 0);
        if (areaDirty(32 * i, 448, 32, 32)) drawOwn(c32(69) + 1, 32 * i, 448);
    }
}

}  // namespace

void nextMission(cMenu& m) {
    if (setUpNextMap(m)) openingSequence(m);
}

AfterBattle afterBattleStep(int32_t from) {
    const tGameSetup& s = appState.gameSetup;
    const tMapInfo& map = appState.mapInfo;
    const bool lost = appState.battleResult[0] == 1;
    const bool outroVideo = appState.afterBattleText[0] || map.hasOutroVideo;
    const AfterBattle last = appState.nextMapName[0] ? AFTER_NEXT_MISSION : map.creditsAfter ? AFTER_CREDITS : AFTER_HOME;
    if (from == SCREEN_OUTRO_VIDEO) return last;
    if (from == SCREEN_RESULTS) {
        if (s.campaignTrack && lost) return AFTER_RETRY;
        if (s.gameType != 0 || lost) return AFTER_HOME;
        if (map.outroBackground != -1 && map.outroText[0]) return AFTER_OUTRO_CRAWL;
    }
    return outroVideo ? AFTER_OUTRO_VIDEO : last;
}

void afterBattle(cMenu& m, int32_t from) {
    switch (afterBattleStep(from)) {
        case AFTER_RETRY: return retry(m);
        case AFTER_HOME: return home(m);
        case AFTER_OUTRO_CRAWL: return m.changeScreen(SCREEN_OUTRO_CRAWL);
        case AFTER_OUTRO_VIDEO: return m.changeScreen(SCREEN_OUTRO_VIDEO);
        case AFTER_CREDITS: return m.changeScreen(SCREEN_CREDITS);
        case AFTER_NEXT_MISSION: return nextMission(m);
    }
}

void noteMissionReached(cMenu& m) { noteCampaignEntry(m, CAMPAIGN_ENTRY_MAP); }

tScreenRoutines introCrawlRoutines() { return {enterIntroCrawl, leaveCrawl, runCrawl, drawCrawl}; }
tScreenRoutines outroCrawlRoutines() { return {enterOutroCrawl, leaveCrawl, runCrawl, drawCrawl}; }
tScreenRoutines listCrawlRoutines() { return {enterListCrawl, leaveCrawl, runCrawl, drawCrawl}; }
