// Installs the game menu, the frame buttons and the economy panel. All of it
// is the local player's view: nothing here moves the world checksum.
#include "app/game_menu_hooks.h"

#include "app/application.h"
#include "app/configuration.h"
#include "base/app_state.h"
#include "base/player_settings.h"
#include "battle/frame/display_switch.h"
#include "battle/panels/economy_panel.h"
#include "battle/frame/frame_buttons.h"
#include "battle/frame/game_menu.h"
#include "battle/frame/interface_frame.h"
#include "battle/screen/interface_sound.h"
#include "battle/frame/menu_draw.h"
#include "battle/screen/minimap.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/sound_manager.h"
#include "engine/video_recording_lib.h"
#include "world/economy/economy.h"

namespace {

// Connects the panels to the interface frame and the screen, and gives them their way back to the
// settings, graphics, sound and film recorder. The hooks look up globals such as configuration and
// graphicsLib at each call, so they can be installed before those objects exist. Menu changes go
// into the live settings record returned here, and applySetting then derives the working values
// from it.
tPlayerSettings* menuPlayerSettings() { return configuration ? &configuration->settings() : nullptr; }

// The new level or speed must already be in the settings record, since only the kind of setting is
// passed.
void applySetting(int32_t which) {
    if (!configuration) return;
    switch (which) {
        case GAME_MENU_APPLY_MOUSE: configuration->applyMouseSpeed(); break;
        case GAME_MENU_APPLY_SCROLL: configuration->applyScrollSpeed(); break;
        case GAME_MENU_APPLY_VOICE: configuration->applyVoiceVolume(); break;
        case GAME_MENU_APPLY_EFFECTS: configuration->applyEffectsVolume(); break;
        case GAME_MENU_APPLY_MUSIC:
            configuration->applyMusicVolume();
            // The configuration only computes the music volume; the sound manager has to be told
            // to take it up.
            if (soundManager) soundManager->updateMusicVolume();
            break;
        default: break;
    }
}

void applyBrightness(int32_t level) {
    // Set before the write, because writeUserSetting is given only which setting to store, not the
    // level.
    appState.brightness = level;
    writeUserSetting(USER_SETTING_BRIGHTNESS);
    if (graphicsLib) graphicsLib->setGamma(cGraphicsLib::gammaByBrightness(level));
}

// The film's capture rectangle: the map view of the display mode.
void setFilmCapture(int32_t mode) {
    // Each row is x, y, width and height for one display mode, with equal margins left and right:
    // mode 1 gives 16 + 768 + 16 = 800.
    static constexpr int kCapture[3][4] = {{8, 0, 624, 480}, {16, 0, 768, 600}, {8, 0, 1008, 768}};
    // A mode outside 0..2 takes the first row instead of reading past the table.
    const int* r = kCapture[mode >= 0 && mode < 3 ? mode : 0];
    videoRecording.setCapture(r[0], r[1], r[2], r[3], appState.filmScale);
}

bool startFilm() {
    // False tells the caller that no film can start, and the capture rectangle is left as it was.
    if (!appState.filmRecording) return false;
    setFilmCapture(appState.displayMode);
    return true;
}

void jumpToLastEvent() {
    int x = 0, y = 0;
    // Without a minimap or a recorded event the view stays where it is.
    if (const cMinimap* m = battleMinimap(); m && m->lastEvent(x, y)) centreViewOn(x, y);
}

void toggleShowRoutes() {
    if (tPlayerSettings* s = menuPlayerSettings()) s->showRoutes = s->showRoutes ? 0 : 1;
}

void installEconomyPanelHooks() {
    economyPanelHooks.markRectDirty = [](int32_t x, int32_t y, int32_t w, int32_t h) {
        if (graphicsLib) graphicsLib->addDirtyRect(x, y, w, h);
    };
    economyPanelHooks.markHotspotDirty = [](int32_t n) {
        // The hotspot number is checked against the present count, so a number that is not in the
        // list is ignored.
        if (hotspotLib && n >= 0 && n < hotspotLib->count()) hotspotLib->markDirty(n);
    };
    economyPanelHooks.markRowDirty = markEconomyRow;
    economyPanelHooks.showHotspots = showEconomyHotspots;
    economyPanelHooks.panelMoved = moveEconomyPanel;
    economyPanelHooks.playSound = [](int32_t sound) {
        // The range is checked before the value is narrowed to 16 bits: otherwise 65536 would wrap
        // to sound 0. Anything outside, such as -1, becomes kNoInterfaceSound.
        playInterfaceSound(sound >= 0 && sound < kNoInterfaceSound ? uint16_t(sound) : kNoInterfaceSound);
    };
    economyPanelHooks.moneyChanged = [] {
        // The money hotspot exists only when the list reaches past its index.
        if (hotspotLib && hotspotLib->count() > HS_ECO_MONEY) hotspotLib->markDirty(HS_ECO_MONEY);
    };
}

}  // namespace

void installGameMenuHooks() {
    interfaceFrameHooks.gameMenu = [] { runGameMenu(); };
    interfaceFrameHooks.economyPanel = [] { runEconomyPanel(); };
    interfaceFrameHooks.frameButtons = [] { runFrameButtons(); };
    // Counted-in credits redraw the money display, open or closed.
    interfaceFrameHooks.refreshMoneyDisplay = [] {
        if (economy) economy->refreshMoneyDisplay();
    };
    screenInterfaceHooks.drawGameMenu = drawGameMenu;
    screenInterfaceHooks.drawHotspotCaption = drawHotspotCaption;
    screenInterfaceHooks.drawEconomyPanel = drawEconomyPanel;
    gameMenuHooks.settings = menuPlayerSettings;
    gameMenuHooks.applySetting = applySetting;
    gameMenuHooks.applyBrightness = applyBrightness;
    gameMenuHooks.setFilmCapture = setFilmCapture;
    gameMenuHooks.switchDisplayMode = switchDisplayMode;
    frameButtonHooks.startFilm = startFilm;
    frameButtonHooks.jumpToLastEvent = jumpToLastEvent;
    frameButtonHooks.toggleShowRoutes = toggleShowRoutes;
    // Route lines, and the route ends a waypoint order picks, follow the setting.
    mouseInputHooks.showRoutes = [] {
        // Read afresh at each call, so a toggle shows at once; without settings the routes stay
        // hidden.
        const tPlayerSettings* s = menuPlayerSettings();
        return s && s->showRoutes != 0;
    };
    installEconomyPanelHooks();
}
