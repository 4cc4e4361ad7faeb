// Frame buttons, the bottom panel's slide and the camera bookmarks.
#include "battle/frame/frame_buttons.h"

#include <algorithm>
#include <cstring>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/const_table.h"
#include "base/empty_hook.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/local_player.h"
#include "battle/screen/battle_screen.h"
#include "battle/commands/running_battle.h"
#include "battle/commands/command_messages.h"
#include "battle/frame/game_menu.h"
#include "battle/commands/system_command_road.h"
#include "battle/input/hotspot_groups.h"
#include "battle/input/interface_modes.h"
#include "battle/screen/interface_sound.h"
#include "battle/screen/message_lines.h"
#include "battle/screen/minimap.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "battle/input/selection_objects.h"
#include "battle/panels/side_panel.h"
#include "battle/screen/view_scroll.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "world/player_table.h"

// Turns a clicked hotspot into its action and moves the bottom panel one step per frame.
// runFrameButtons handles the click first and the slide second, so a hide or show click only sets
// panelSlideState and slideBottomPanel picks it up in the same frame. In that state 0 is fully
// shown and 1 fully hidden; 2 and 3 lead down, 4 and 5 lead up. Pause and object debugging leave
// as system commands and change nothing here. Much of the code uses interf untested and relies on
// the check in runFrameButtons.
uint8_t cameraBookmarks[kBookmarks][2];
tFrameButtonHooks frameButtonHooks;

namespace {

constexpr int32_t kFramePanelRowsEntry = 6, kFramePanelSlideEntry = 7, kFrameClosedMenuEntry = 10, kFrameSlideSpeedEntry = 45;
constexpr int32_t kFrameHideSoundEntry = 236, kFrameShowSoundEntry = 237, kFrameRefusalSoundEntry = 232;
constexpr int32_t kNoPauseLeftText = 358, kNoPauseRuleText = 443;
constexpr int kFrameUnitPanelMode = 13, kFrameMessageMode = 15;
constexpr int32_t kFrameMaxSpeed = 4;
constexpr uint8_t kObjectDebugSubCode = 7;

// Reads the table in 16-bit halves and takes the second half of the entry: entry 10 is index 21.
int32_t frameConstantY(int32_t entry) { return constant16(2 * entry + 1); }

bool singlePlayerGame() { return appState.gameSetup.singlePlayer != 0; }

uint8_t ownSenderByte() { return players ? senderByteOf(players->localPlayer(), players->localController()) : 0; }

void refuseWithText(int32_t text, int32_t soundEntry) {
    if (messageLines && strings) messageLines->show((*strings)[text], interfaceSoundOf(soundEntry), true);
}

void pauseButton() {
    // Without a player table no ticks are left, so the press is refused and no command is built.
    const int32_t left = players ? players->pauseTicksLeft(players->localPlayer()) : 0;
    if (left < 1) return refuseWithText(appState.gameSetup.pauseRule != 0 ? kNoPauseLeftText : kNoPauseRuleText, kFrameRefusalSoundEntry);
    // The command names the state wanted, 0 to resume and 1 to pause, judged by what this machine
    // shows now.
    const uint8_t cmd[3] = {CMD_PAUSE, uint8_t(batInfo && batInfo->paused ? 0 : 1), ownSenderByte()};
    placeSystemCommand(cmd, 3);
}

// The object debug key: the selected object's debug command. Every machine
// runs it as a command of no effect; it exists for the debugging switch.
void objectDebugCommand() {
    if (!interf || !interf->objectDebugEnabled || interf->selectionKind != SELKIND_SINGLE || interf->selectionSingle == 0)
        return;
    uint8_t cmd[5] = {CMD_DEBUG, kObjectDebugSubCode, 0, 0, ownSenderByte()};
    storeLe<uint16_t>(cmd + 2, interf->selectionSingle);
    placeSystemCommand(cmd, 5);
}

// Only asks for the slide: state 2 is taken up by slideBottomPanel. previousMode keeps the mode to
// come back to.
void hidePanel() {
    interf->panelSlideState = 2;
    interf->panelHiddenByPlayer = 1;
    // The message mode is left at once and is not remembered, so a later return leads to the unit
    // panel instead.
    if (interf->interfaceMode == kFrameMessageMode) {
        enterInterfaceMode(kFrameUnitPanelMode);
        interf->previousMode = kFrameUnitPanelMode;
    } else {
        interf->previousMode = interf->interfaceMode;
    }
}

// Drops the selection and any order mode before the normal mode is entered, so no half-given order
// outlives the change of panel.
void backToUnitPanel(int32_t page, bool helpKeys) {
    clearSelection();
    updatePowerDisplay();
    interf->orderMode = selection_objects::kNoOrderMode;
    interf->boxSelectEnabled = 1;
    if (sidePanel) sidePanel->request(page);
    if (helpKeys && frameButtonHooks.resetHelpKeys) frameButtonHooks.resetHelpKeys();
    if (selectionHooks.redrawUnitPanel) selectionHooks.redrawUnitPanel();
    returnToNormalMode();
}

void openUnlessShown(int32_t page) {
    if (!menuPageShownOrRequested(page)) openMenuPage(page);
}

void stepSpeed(int step) {
    const int32_t speed = interf->gameSpeed + step;
    // Speeds run from 0 to 4; a step past either end sends nothing and leaves the display alone.
    if (speed < 0 || speed > kFrameMaxSpeed) return;
    sendGameSpeed(speed);
    if (hotspotLib && hotspotLib->count() > 238) hotspotLib->markDirty(238);
}

void redrawRouteLines() {
    if (frameButtonHooks.redrawRoutes) frameButtonHooks.redrawRoutes();
}

// True means the hotspot belongs here, even if its action was refused, as loading is in
// multiplayer. frameButtonAction then looks no further.
bool shortcutAction(int hotspot) {
    switch (hotspot) {
        case 274:
            // The first press opens the page; a second one, while the page is shown or requested,
            // ends the battle and the program mode with it.
            if (menuPageShownOrRequested(8)) {
                if (batInfo) batInfo->quit = 1;
                appState.appMode = APP_MODE_EXIT;
            } else {
                openMenuPage(8);
            }
            return true;
        case 276: objectDebugCommand(); return true;
        case 412: openMenuPage(2); return true;
        // Loading, and the quick keys, exist only in single player: a load
        // would take this machine out of step with its peers.
        case 413:
            if (singlePlayerGame()) openUnlessShown(3);
            return true;
        case 415:
            if (singlePlayerGame() && hookInstalled(gameMenuHooks.quickSave, "gameMenu.quickSave")) gameMenuHooks.quickSave();
            return true;
        case 416:
            if (singlePlayerGame() && hookInstalled(gameMenuHooks.quickLoad, "gameMenu.quickLoad")) gameMenuHooks.quickLoad();
            return true;
        case 414: openMenuPage(4); return true;
        case 417: stepSpeed(1); return true;
        case 418: stepSpeed(-1); return true;
        case 419: backToUnitPanel(0, false); return true;
        // Four neighbouring hotspots open four neighbouring pages: 420 gives page 9 and 423 gives
        // page 12.
        case 420: case 421: case 422: case 423: openUnlessShown(9 + hotspot - 420); return true;
        case 424:
            if (!singlePlayerGame()) return true;
            // With the page already up, the key stands for a click on hotspot 246.
            if (menuPageShownOrRequested(6)) gameMenuClick(246, 0);
            else openMenuPage(6);
            return true;
        case 425:
            if (menuPageShownOrRequested(7)) quitToResults();
            else openMenuPage(7);
            return true;
        default: return false;
    }
}

}  // namespace

void clearBookmarks() { std::memset(cameraBookmarks, 0, sizeof cameraBookmarks); }

// Stores the cell at the middle of the visible map, not the view's corner, so that recallBookmark
// can centre on it.
void storeBookmark(int slot) {
    if (slot < 0 || slot >= kBookmarks || !videoControl) return;
    const cVideoControl& v = *videoControl;
    // Rows under the panel do not count. With 14 rows of which 4 are covered, the middle is 10 >>
    // 1, five rows below the top; with the panel away it is seven.
    const int32_t rows = panelShownOrReturning() ? v.rows - constant32(kFramePanelRowsEntry) : v.rows;
    cameraBookmarks[slot][0] = uint8_t(v.scrollCellX + (v.cols >> 1));
    cameraBookmarks[slot][1] = uint8_t(v.scrollCellY + (rows >> 1));
}

void recallBookmark(int slot) {
    if (slot < 0 || slot >= kBookmarks) return;
    const uint8_t x = cameraBookmarks[slot][0], y = cameraBookmarks[slot][1];
    // Cell 0,0 marks an empty slot, the state clearBookmarks leaves, so recalling one does not
    // move the view.
    if (x == 0 && y == 0) return;
    centreViewOn(x, y);
}

// Expects interf to be set. Shortcuts are tried first; a hotspot that matches nothing falls
// through without effect.
void frameButtonAction(int hotspot, int32_t now) {
    (void)now;
    if (shortcutAction(hotspot)) return;
    if (hotspot == 171 || hotspot == 341) return pauseButton();
    if (hotspot == 172) {
        if (frameButtonHooks.toggleHelpMode) frameButtonHooks.toggleHelpMode();
        return redrawRouteLines();
    }
    if (hotspot == 173) return hidePanel();
    if (hotspot == 174) {
        interf->panelSlideState = 4;
        interf->panelHiddenByPlayer = 0;
        return;
    }
    if (hotspot == 275) {
        // A film is tried first; if the hook is absent or returns false, the press asks for a
        // screenshot.
        if (frameButtonHooks.startFilm && frameButtonHooks.startFilm()) interf->filmCaptureOn = 1;
        else interf->screenshotRequested = 1;
        return;
    }
    // While the view glides the press is dropped: the test fails and no later one matches 311.
    if (hotspot == 311 && !viewScroll().gliding()) {
        if (frameButtonHooks.editingRoute && frameButtonHooks.editingRoute()) {
            if (frameButtonHooks.jumpToEditedRoute) frameButtonHooks.jumpToEditedRoute();
        } else if (frameButtonHooks.jumpToLastEvent) {
            frameButtonHooks.jumpToLastEvent();
        }
        return;
    }
    if (hotspot == 398) {
        // Redrawn on both sides of the toggle, since the hook may depend on whether routes are
        // shown: once for the old state and once for the new.
        redrawRouteLines();
        if (frameButtonHooks.toggleShowRoutes) frameButtonHooks.toggleShowRoutes();
        return redrawRouteLines();
    }
    if (hotspot >= 399 && hotspot <= 402) return storeBookmark(hotspot - 399);
    if (hotspot >= 403 && hotspot <= 406) {
        if (!viewScroll().gliding()) recallBookmark(hotspot - 403);
        return;
    }
    if (hotspot == 411) {
        backToUnitPanel(4, true);
        // Only a fully hidden panel is called back; a slide already under way is left to finish.
        if (interf->panelSlideState == 1) interf->panelSlideState = 4;
        return;
    }
    if (hotspot >= 496 && hotspot <= 507 && frameButtonHooks.sendChatMacro) frameButtonHooks.sendChatMacro(hotspot - 496);
}

namespace {

// The view's last shown row per column while the panel is away.
uint8_t savedLastRows[kScreenColumns];
// The frame row's buttons that slide with the panel: the pause button with
// the clock, help, hide, show and the menu opener. They may stand beside the
// panel, over the map.
constexpr int kFrameRowFirst = 171, kFrameRowLast = 175;

// Each frame-row button's column from its top to the screen's foot. Called
// before a step down and after a step up, so that it covers the place the
// button leaves as well as the one it takes: the map under the place it left
// is drawn anew, and the button at its new place.
void redrawFrameRowButtons(const cVideoControl& v) {
    if (!hotspotLib) return;
    // The bound on count keeps a layout with fewer hotspots from being read past its end.
    for (int n = kFrameRowFirst; n <= kFrameRowLast && n < hotspotLib->count(); ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        if (h.w > 0 && h.y < v.screenHeight) graphicsLib->addDirtyRect(h.x, h.y, h.w, v.screenHeight - h.y);
    }
}

// The strip the panel slides through, the open menu, the frame row's
// buttons beside the panel, and every screen cell the panel covers while
// shown: a panel that reaches above the strip (a side column) leaves map
// there that must be drawn anew, not what the panel drew.
void redrawPanelStrip() {
    if (!graphicsLib || !videoControl) return;
    const cVideoControl& v = *videoControl;
    const int32_t top = frameConstantY(kFrameClosedMenuEntry);
    graphicsLib->addDirtyRect(0, top, v.screenWidth, std::max(0, v.screenHeight - top));
    for (int c = 0; c < v.cols; ++c) {
        // panelTopRow is in cells, while the strip's top is in pixels. Only the part above the
        // strip is added here, as the rest is already marked.
        const int y = v.panelTopRow[c] * kScreenCellHeight;
        if (y < top) graphicsLib->addDirtyRect(v.viewX + c * kScreenCellWidth, y, kScreenCellWidth, top - y);
    }
    redrawFrameRowButtons(v);
    if (interf->menuState != MENU_CLOSED) graphicsLib->addDirtyRect(0, interf->menuTop, videoControl->screenWidth, std::max(0, videoControl->screenHeight - interf->menuTop));
}

// Held at 0 because the fields are unsigned: 10 moved by -30 would otherwise wrap to 65516.
void shiftMapBottoms(int32_t dy) {
    if (!videoControl) return;
    for (uint16_t& bottom : videoControl->panel.mapBottom) bottom = uint16_t(std::max(0, int32_t(bottom) + dy));
}

// Pixels to move since the last step, speed times elapsed ticks, capped at the room left. With
// speed 3, 10 ticks and 20 pixels of room, the answer is 20 and not 30. The product is taken in 64
// bits so a long pause between frames cannot overflow it, and a clock that ran backwards gives 0.
int32_t slideReach(int32_t now, int32_t room) {
    const int64_t reach = int64_t(constant32(kFrameSlideSpeedEntry)) * std::max(0, now - interf->panelSlideTime);
    return int32_t(std::min<int64_t>(reach, room));
}

void startHiding(int32_t now) {
    interf->panelSlideState = 3;
    interf->panelOffset = 0;
    interf->panelSlideTime = now;
    // The map gets its full height at once, before the panel has moved, so there is map to draw
    // wherever the panel uncovers the screen. showingStep takes the same amount back in pieces.
    shiftMapBottoms(constant32(kFramePanelSlideEntry));
    if (videoControl) {
        cVideoControl& v = *videoControl;
        // Must come before the fill, which overwrites the only other copy of these rows;
        // showingStep puts them back.
        std::copy(std::begin(v.rowLastShown), std::end(v.rowLastShown), std::begin(savedLastRows));
        std::fill(std::begin(v.rowLastShown), std::end(v.rowLastShown), uint8_t(v.rows > 0 ? v.rows - 1 : 0));
    }
    hidePanelHotspots();
    playInterfaceSound(interfaceSoundOf(kFrameHideSoundEntry));
}

void clampViewAfterSlide() {
    if (!videoControl) return;
    // Sets the same origin again, so that it is held inside the map for the rows now visible.
    viewScroll().setViewOrigin(videoControl->scrollCellX, videoControl->scrollCellY);
}

void hidingStep(int32_t now) {
    // Marked before the move, while the panel is still at its higher place, so the area it is
    // about to leave is covered.
    redrawPanelStrip();
    const int32_t full = constant32(kFramePanelSlideEntry);
    const int32_t step = slideReach(now, full - interf->panelOffset);
    // A step of 0 leaves the time alone, so elapsed ticks keep counting towards the next step.
    if (step != 0) {
        interf->panelSlideTime = now;
        interf->panelOffset += step;
        shiftPanelHotspots(step);
    }
    // The step was capped at the room left, so the offset ends exactly at full and never beyond
    // it.
    if (interf->panelOffset >= full) {
        interf->panelSlideState = 1;
        restorePanelHotspots(173);
        if (cMinimap* m = battleMinimap()) m->clearMarks();
    }
    clampViewAfterSlide();
}

// The reverse of hidingStep: the room is the offset itself, so it runs down to exactly 0, and the
// steps add up to the shift that startHiding gave the map bottoms.
void showingStep(int32_t now) {
    const int32_t step = slideReach(now, interf->panelOffset);
    if (step != 0) {
        interf->panelSlideTime = now;
        interf->panelOffset -= step;
        shiftMapBottoms(-step);
        shiftPanelHotspots(-step);
    }
    if (interf->panelOffset < 1) {
        interf->panelSlideState = 0;
        if (videoControl) {
            cVideoControl& v = *videoControl;
            // The saved rows return only once the panel is fully up; until then the map is shown
            // down to the last row.
            std::copy(std::begin(savedLastRows), std::end(savedLastRows), std::begin(v.rowLastShown));
        }
        restorePanelHotspots(174);
        viewScroll().refreshScrollHotspots();
    }
    // Marked after the move, when the panel stands at its higher place, so both the old and the
    // new position are covered.
    redrawPanelStrip();
}

}  // namespace

// Called once per frame. States 0 and 1 are at rest and do nothing.
void slideBottomPanel(int32_t now) {
    switch (interf->panelSlideState) {
        // Falls through so the strip is marked in the same frame. That first step is 0 pixels,
        // since startHiding has just set the slide time to now.
        case 2: startHiding(now); [[fallthrough]];
        case 3: hidingStep(now); break;
        case 4:
            interf->panelSlideState = 5;
            // Starts from the full offset even if the panel was still on its way down. The first
            // move up comes with the next call, in state 5.
            interf->panelOffset = constant32(kFramePanelSlideEntry);
            interf->panelSlideTime = now;
            hidePanelHotspots();
            playInterfaceSound(interfaceSoundOf(kFrameShowSoundEntry));
            break;
        case 5: showingStep(now); break;
        default: break;
    }
}

void runFrameButtons(int32_t now) {
    if (!interf) return;
    // Comes before the slide, so a click on hide or show takes effect in this frame.
    if (mouseState.clickKind == CLICK_HOTSPOT) frameButtonAction(mouseState.event.hotspot, now);
    slideBottomPanel(now);
}

// Without a battle clock the time is 0, so clicks still work but a slide makes no headway.
void runFrameButtons() { runFrameButtons(battleTimer() ? int32_t(battleTimer()->getTicks()) : 0); }
