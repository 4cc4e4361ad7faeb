// The video screens: the mission's opening (15) and closing (18) videos and
// a video chosen in the mission list (20). Each plays its film full screen in
// one pass and goes on; a film that cannot be found plays nothing.
#include <cstdio>

#include "base/app_state.h"
#include "base/empty_hook.h"
#include "base/error_reporter.h"
#include "base/log_file.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/input_lib.h"
#include "engine/paf_lib.h"
#include "engine/sound_manager.h"
#include "frontend/campaign_start.h"
#include "frontend/menu_info.h"
#include "frontend/screens.h"

namespace {

// Bank 1 holds the menu's art with the glyphs of its fonts; the subtitles
// are drawn in its first font.
constexpr int kMenuArtBank = 1;
constexpr int kSubtitleFont = 0;

const char* filmOf(int32_t screen) {
    if (screen == SCREEN_INTRO_VIDEO) return appState.mapInfo.introVideo;
    if (screen == SCREEN_OUTRO_VIDEO) return appState.mapInfo.outroVideo;
    return appState.listVideoName;
}

// The mission's own videos count as seen on its campaign track.
void noteVideoSeen(cMenu& m, const char* name) {
    const int32_t track = appState.gameSetup.campaignTrack;
    if (m.currentScreen != SCREEN_LIST_VIDEO && track >= 1 && track <= 3) {
        if (menuHooks.setCampaignFlag) menuHooks.setCampaignFlag(track, name, CAMPAIGN_ENTRY_VIDEO, 1);
        else reportEmptyHook("menu.setCampaignFlag");
        if (menuHooks.savePlayerSettings) menuHooks.savePlayerSettings();
    }
    findCampaignEntry(name, CAMPAIGN_ENTRY_VIDEO, m.currentCampaignEntry);
}

// The film needs the memory of the menu's pictures; they are read again
// after it, and the screen is black until the next screen draws. The menu's
// own art stays: its font draws the film's subtitles.
void playFullScreen(cMenu& m, const char* name) {
    if (graphicsLib) graphicsLib->releaseSpriteBanks(kMenuArtBank + 1, 1);
    // The picture background went with its bank: the next screen loads it again.
    if (m.currentBackground >= kFirstPictureBackground) m.currentBackground = -1;
    if (fontLib && fontLib->hasFont(kSubtitleFont)) videoHooks().subtitleLineHeight = fontLib->lineHeight(kSubtitleFont);
    char film[128];
    std::snprintf(film, sizeof film, "%s", name);
    if (!film[0] || !playVideo(film, nullptr)) logLine("Video %s not played\n", film);
    if (!graphicsLib) return;
    if (graphicsLib->bankCount() <= kMenuArtBank)
        fatalUnlessBankAdded(graphicsLib->addSpriteBank("[GRAPH_MENU]"), "[GRAPH_MENU]");
    graphicsLib->setColourKey(0xF81F);
    if (inputLib && inputLib->initialised()) inputLib->setCursorPos(320, 240);
    graphicsLib->selectScreenTarget();
    graphicsLib->fill(0);
    m.markAll();
    if (soundManager) soundManager->playMusic(0);
}

void runVideo(cMenu& m) {
    if (soundManager) soundManager->stopMusic();
    const int32_t screen = m.currentScreen;
    const char* name = filmOf(screen);
    noteVideoSeen(m, name);
    playFullScreen(m, name);
    if (screen == SCREEN_LIST_VIDEO) return m.changeScreen(SCREEN_MISSIONS);
    if (screen == SCREEN_OUTRO_VIDEO) return afterBattle(m, SCREEN_OUTRO_VIDEO);
    const tMapInfo& map = appState.mapInfo;
    m.changeScreen(map.introBackground != -1 && map.introText[0] ? SCREEN_INTRO_CRAWL : SCREEN_BRIEFING);
}

void drawBlack(cMenu&) {
    if (graphicsLib) graphicsLib->fill(0);
}

}  // namespace

tScreenRoutines videoRoutines(bool black) { return {nullptr, nullptr, runVideo, black ? drawBlack : nullptr}; }
