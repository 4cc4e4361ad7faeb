// Sound and film hooks answered by the shell: the player's volumes, the
// local player's side and the font that draws film subtitles; the battle's
// sounds and voices; and the intro.
#include "app/sound_hooks.h"

#include <string>

#include "app/configuration.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/running_battle.h"
#include "battle/frame/interface_frame.h"
#include "battle/screen/interface_sound.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "battle/input/unit_voices.h"
#include "battle/commands/local_player.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/paf_lib.h"
#include "engine/sound_manager.h"
#include "world/intel/intelligence.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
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

// The panel's full slide in pixels (battle constant 7).
constexpr int32_t kFullSlideEntry = 7;

// Only the local player hears a battle, and a headless one has nobody to.
bool battleHeard() { return soundManager && !soundManager->silent() && !battleHeadless(); }

// Where the view stands now: it moves with every scroll and origin jump.
bool battleSoundView(tSoundView& out) {
    if (!videoControl) return false;
    const cVideoControl& v = *videoControl;
    out.columns = v.cols;
    out.rows = v.rows;
    out.scrollColumn = v.scrollCellX;
    out.scrollRow = v.scrollCellY;
    out.coverableRows = v.panel.panelRows;
    out.slide = interf ? interf->panelOffset : 0;
    out.fullSlide = constant32(kFullSlideEntry);
    return true;
}

}  // namespace

void queueBattleSound(int32_t sound, int x, int y, uint16_t id) {
    if (soundManager) soundManager->playSoundAt(sound, x, y, id);
}

void flushBattleSounds() {
    if (soundManager) soundManager->flushQueue();
}

void playInterfaceSoundOf(int32_t soundConstant) {
    if (soundConstant > 0) playInterfaceSound(interfaceSoundOf(soundConstant));
}

void installBattleSoundHooks() {
    creationHooks.playSoundAt = [](int32_t sound, int x, int y, uint16_t id) {
        if (battleHeard()) queueBattleSound(sound, x, y, id);
    };
    actionHooks.flushSounds = [] {
        if (battleHeard()) flushBattleSounds();
    };
    intelligenceHooks.playSound = [](int32_t soundConstant) {
        if (battleHeard()) playInterfaceSoundOf(soundConstant);
    };
    soundManagerHooks().view = battleSoundView;
    selectionHooks.playSelectionSound = playSelectionSound;
    interfaceFrameHooks.orderAcknowledgement = acknowledgeOrderByVoice;
}

void installSoundHooks() {
    soundManagerHooks().volumes = playerVolumes;
    soundManagerHooks().localSide = localSide;
    videoHooks().subtitleDrawer = drawSubtitleLine;
    videoHooks().subtitleCharWidth = subtitleCharWidth;
    installBattleSoundHooks();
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
