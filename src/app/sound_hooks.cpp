// Sound and film hooks answered by the shell: the player's volumes, the
// local player's side and the font that draws film subtitles; and the intro
// that uses them.
#include "app/sound_hooks.h"

#include <string>

#include "app/configuration.h"
#include "base/app_state.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/paf_lib.h"
#include "engine/sound_manager.h"
#include "world/player_table.h"

namespace {

constexpr int kSubtitleFont = 0;
constexpr uint16_t kWhite = 0xFFFF;

bool playerVolumes(tSoundVolumes& out) {
    if (!configuration) return false;
    const tPlayerSettings& settings = configuration->settings();
    out = {settings.voiceVolume, settings.effectsVolume, settings.musicVolume};
    return true;
}

// The side of the local player picks the battle's playlist.
int localSide() {
    const tPlayerInfo* info = players ? players->info(PLAYER_LOCAL) : nullptr;
    return info ? info->side : 0;
}

bool subtitleFontLoaded() { return fontLib && graphicsLib && fontLib->hasFont(kSubtitleFont); }

void drawSubtitleLine(const char* text, size_t length, int x, int y) {
    if (!subtitleFontLoaded()) return;
    const std::string line(text, length);
    fontLib->drawTextInColour(kSubtitleFont, x, y, line.c_str(), kWhite, kWhite);
}

int subtitleCharWidth(uint8_t ch) {
    if (!subtitleFontLoaded()) return 0;
    return fontLib->charWidth(kSubtitleFont, ch) + fontLib->spacing(kSubtitleFont);
}

}  // namespace

void installSoundHooks() {
    soundManagerHooks().volumes = playerVolumes;
    soundManagerHooks().localSide = localSide;
    videoHooks().subtitleDrawer = drawSubtitleLine;
    videoHooks().subtitleCharWidth = subtitleCharWidth;
}

void playIntro() {
    // The menu's font draws the subtitles; its glyphs live in the menu bank,
    // which follows the battle sprites as in the menu.
    const bool font = graphicsLib->loadSpriteBank(dataFilePath, "[GRAPH_SPR]") &&
                      graphicsLib->addSpriteBank("[GRAPH_MENU]") &&
                      fontLib->load(dataFilePath, "[FONT_MENU]", graphicsLib);
    if (font) videoHooks().subtitleLineHeight = fontLib->lineHeight(kSubtitleFont);
    playVideo("ANIM00.PAF", nullptr);
    fontLib->unload();
    graphicsLib->releaseSpriteBanks(0, 0);
}
