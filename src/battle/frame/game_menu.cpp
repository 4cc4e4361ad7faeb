// The game menu's slide, its pages and its buttons.
#include "battle/frame/game_menu.h"

#include <algorithm>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/empty_hook.h"
#include "base/player_settings.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/command_messages.h"
#include "battle/commands/local_player.h"
#include "battle/screen/battle_screen.h"
#include "battle/battle.h"
#include "battle/commands/running_battle.h"
#include "battle/commands/system_command_road.h"
#include "battle/input/hotspot_groups.h"
#include "battle/input/interface_modes.h"
#include "battle/screen/interface_sound.h"
#include "battle/screen/message_lines.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "battle/input/selection_objects.h"
#include "battle/panels/side_panel.h"
#include "base/timer_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "world/player_table.h"

// Runs the sliding in-battle menu as a state machine kept in interf, one state per call of
// runGameMenu. A page goes from setting up through sliding open to open, then through closing and
// sliding closed, and from there either to rest or to setting up the page in nextMenuPage. Clicks
// count only while a page is fully open, apart from the menu button while the menu is closed.
// Buttons change a setting, place a command, raise a request or name the next page through
// closeThen. While a page slides, menuTop, the layout constants, the hotspots and the map's lower
// edge move together in moveMenu.
tGameMenuHooks gameMenuHooks;

namespace {

struct tMenuPage {
    // The hotspot range includes both ends. topEntry is the table entry holding the height at
    // which the open page comes to rest.
    int first, last, topEntry;
};
// Page numbers start at 1, so page n is kPages[n - 1]: page 5 has hotspots 181..184 and rests at
// entry 15. pageAfter, kLeavePage and openMenuPage rely on this order, so a page inserted in the
// middle would shift them all.
constexpr tMenuPage kPages[kMenuPages] = {
    {176, 180, 11}, {185, 200, 12}, {201, 214, 13}, {215, 219, 14}, {181, 184, 15}, {246, 248, 16},
    {220, 222, 17}, {223, 225, 18}, {226, 230, 19}, {231, 235, 20}, {236, 245, 21}, {249, 258, 22},
};
constexpr int32_t kClosedTopEntry = 10, kBottomEntry = 23, kSlideSpeedEntry = 45;
constexpr int32_t kOpenSoundEntry = 237, kCloseSoundEntry = 236;
constexpr int kMessageMode = 15, kMessageEditField = 273, kSaveNameField = 185;
constexpr int32_t kMaxSpeed = 4, kMaxBrightness = 8, kMaxMouseSpeed = 4, kMaxScrollSpeed = 5, kMaxVolume = 16;
constexpr int32_t kMaxGameSpeedPercent = 100;
constexpr int32_t kEscapeKey = 0x01;  // scan code
// Applying the mode the screen already shows changes nothing; the line says so.
constexpr int32_t kSameResolutionText = 605;

bool restartRequested = false;
bool leaveQuestionRequested = false;
constexpr int32_t kLeavePage = 8;

// An entry spans two 16-bit constants and the second one is read here: entry 10 is constant16(21).
// moveMenu shifts the same odd indices.
int32_t constantY(int32_t entry) { return constant16(2 * entry + 1); }

// True also means hotspotLib is set, so callers use the library without another test.
bool hasHotspot(int n) { return hotspotLib && n >= 0 && n < hotspotLib->count(); }

void setState(int n, uint8_t state) {
    if (!hasHotspot(n)) return;
    hotspotLib->hotspot(n).state = state;
    hotspotLib->markDirty(n);
}

// The band from `top` down to the bottom of the menu area; a band that moved
// down passes `top` from before the move, so the map it uncovered is drawn again.
void markMenuArea(int32_t top) {
    if (!graphicsLib || !interf) return;
    // The smaller of the old and new top covers both directions: sliding up, the new top is the
    // higher one; sliding down, the old one is.
    top = std::min(top, interf->menuTop);
    const int32_t bottom = std::max(constantY(kBottomEntry), interf->menuTop);
    const int32_t width = videoControl ? videoControl->screenWidth : 0;
    graphicsLib->addDirtyRect(0, std::min(top, bottom), width, std::abs(bottom - top) + 1);
}
void markMenuArea() { markMenuArea(interf ? interf->menuTop : 0); }

// setUpPage disables these and slideOpen leaves them out when it shows the page, so they stay away
// after the slide.
bool isHiddenDuringSave(int n) { return (n >= 196 && n <= 199) || n == 212 || n == 213; }

// Mode 0 needs no capability flag, so one resolution can be chosen on any machine.
bool displayModeAvailable(int mode) {
    if (mode == 1) return appState.has800x600 != 0;
    if (mode == 2) return appState.has1024x768 != 0;
    return true;
}

// Prepares the page while it is still below: hotspots are hidden until slideOpen reaches the
// target, and the first step comes with the next pass. interf->menuPage must be 1..kMenuPages,
// since it indexes kPages; runGameMenu sees to that before the call.
void setUpPage(int32_t now) {
    const tMenuPage& p = kPages[interf->menuPage - 1];
    // The list is read again before slideOpen asks saveRowsInUse which rows to show.
    if ((interf->menuPage == 2 || interf->menuPage == 3) &&
        hookInstalled(gameMenuHooks.saveListOpened, "gameMenu.saveListOpened"))
        gameMenuHooks.saveListOpened();
    interf->menuTargetTop = constantY(p.topEntry);
    interf->menuFirstHotspot = p.first;
    interf->menuLastHotspot = p.last;
    for (int n = p.first; n <= p.last; ++n) {
        if (!hotspotLib) break;
        resetHotspot(*hotspotLib, n);
        hideHotspot(*hotspotLib, n);
    }
    if (!appState.gameSetup.singlePlayer) setState(177, HOT_UNAVAILABLE), setState(181, HOT_UNAVAILABLE);
    // Button 182 leads to page 7, whose button 220 calls quitToResults. That does nothing once the
    // battle is decided, so the way there is barred as well.
    if (localBattleDecided()) setState(182, HOT_UNAVAILABLE);
    for (int n : {196, 197, 198, 199, 212, 213})
        if (hotspotLib) disableHotspot(*hotspotLib, n);
    // Buttons 226..228 stand for modes 0..2. The running mode is shown pressed even if another was
    // chosen earlier and never applied.
    for (int mode = 0; mode < 3; ++mode) {
        if (appState.displayMode == mode) setState(226 + mode, HOT_DOWN);
        else if (!displayModeAvailable(mode)) setState(226 + mode, HOT_UNAVAILABLE);
    }
    if (hotspotLib) {
        disableHotspot(*hotspotLib, kMenuButton);
        // The background starts exactly at menuTop, because moveMenu only adds the same step to
        // both and would carry any difference along.
        if (hasHotspot(kMenuBackground)) hotspotLib->hotspot(kMenuBackground).y = interf->menuTop;
        resetHotspot(*hotspotLib, kMenuBackground);
    }
    markMenuArea();
    interf->menuState = MENU_SLIDING_OPEN;
    interf->menuSlideTime = now;
    playInterfaceSound(interfaceSoundOf(kOpenSoundEntry));
}

// Moves the menu by dy (negative is up) with everything drawn on it.
void moveMenu(int32_t dy) {
    const int32_t before = interf->menuTop;
    interf->menuTop += dy;
    for (int32_t entry : {26, 32, 33, 34, 35, 36, 37}) shiftConstant16(2 * entry + 1, dy);
    if (hotspotLib) {
        for (int n = interf->menuFirstHotspot; n <= interf->menuLastHotspot; ++n)
            if (hasHotspot(n)) hotspotLib->hotspot(n).y += dy;
        if (hasHotspot(kMenuBackground)) hotspotLib->hotspot(kMenuBackground).y += dy;
    }
    // The bottoms are unsigned, so the sum is formed as int32_t and stopped at 0: 10 moved by -15
    // gives 0 instead of wrapping to 65531.
    if (videoControl)
        for (uint16_t& bottom : videoControl->panel.mapBottom) bottom = uint16_t(std::max(0, int32_t(bottom) + dy));
    markMenuArea(before);
}

// The step of a slide towards the target: never past it.
int32_t slideStep(int32_t distance, int32_t now) {
    const int64_t reach = int64_t(constant32(kSlideSpeedEntry)) * std::max(0, now - interf->menuSlideTime);
    return int32_t(std::min<int64_t>(distance, reach));
}

// Of the save list's five rows only those holding a name come up with the page.
bool saveRowShown(int n) {
    const int first = n >= 188 && n <= 192 ? 188 : n >= 204 && n <= 208 ? 204 : -1;
    if (first < 0) return true;
    const int32_t rows = hookInstalled(gameMenuHooks.saveRowsInUse, "gameMenu.saveRowsInUse") ? gameMenuHooks.saveRowsInUse() : 0;
    return n - first < rows;
}

void slideOpen(int32_t now) {
    const int32_t d = slideStep(interf->menuTop - interf->menuTargetTop, now);
    // menuSlideTime advances only with a real step, so each step is measured from the one before
    // it.
    if (d != 0) {
        interf->menuSlideTime = now;
        moveMenu(-d);
    }
    if (interf->menuTop != interf->menuTargetTop) return;
    // Reached once per opening, on the pass where the top meets the target; the state change below
    // keeps it from running again.
    for (int n = interf->menuFirstHotspot; n <= interf->menuLastHotspot; ++n)
        if (!isHiddenDuringSave(n) && saveRowShown(n) && hotspotLib) showHotspot(*hotspotLib, n);
    interf->menuState = MENU_OPEN;
    if (interf->menuPage == 2 && hotspotLib && hasHotspot(kSaveNameField)) hotspotLib->setFocus(FOCUS_COMMIT, kSaveNameField, nullptr);
}

// Runs one pass after closeThen. Typing focus goes back to the message field if a message is being
// written, otherwise to nothing. The page's hotspots are hidden before the first step down, while
// the range of the old page is still in interf.
void startClosing(int32_t now) {
    if (hotspotLib) hotspotLib->setFocus(FOCUS_COMMIT, interf->interfaceMode == kMessageMode ? kMessageEditField : NO_HOTSPOT, nullptr);
    interf->menuTargetTop = constantY(kClosedTopEntry);
    interf->menuState = MENU_SLIDING_CLOSED;
    interf->menuSlideTime = now;
    for (int n = interf->menuFirstHotspot; n <= interf->menuLastHotspot; ++n)
        if (hotspotLib) hideHotspot(*hotspotLib, n);
    playInterfaceSound(interfaceSoundOf(kCloseSoundEntry));
}

void slideClosed(int32_t now) {
    const int32_t d = slideStep(interf->menuTargetTop - interf->menuTop, now);
    if (d != 0) {
        interf->menuSlideTime = now;
        moveMenu(d);
    }
    if (interf->menuTop != interf->menuTargetTop) return;
    for (int n = interf->menuFirstHotspot; n <= interf->menuLastHotspot; ++n)
        if (hotspotLib) disableHotspot(*hotspotLib, n);
    // The requested page is taken over and the request cleared, so it opens once. A page
    // 1..kMenuPages is set up on the next pass; 0 or any other value leaves the menu closed and
    // brings back the menu button that setUpPage disabled.
    interf->menuPage = interf->nextMenuPage;
    interf->nextMenuPage = 0;
    if (interf->menuPage >= 1 && interf->menuPage <= kMenuPages) {
        interf->menuState = MENU_SETTING_UP;
        return;
    }
    interf->menuPage = 0;
    interf->menuState = MENU_CLOSED;
    if (hotspotLib) {
        disableHotspot(*hotspotLib, kMenuBackground);
        resetHotspot(*hotspotLib, kMenuButton);
    }
}

// Only records the wish; startClosing does the work when runGameMenu next handles the state. Page
// 0 means that nothing follows.
void closeThen(int32_t page) {
    interf->nextMenuPage = page;
    interf->menuState = MENU_CLOSING;
}

void redraw(int n) {
    if (hasHotspot(n)) hotspotLib->markDirty(n);
}

// A setting stepped by a button or set by its slider, held to 0..max.
int32_t steppedSetting(int32_t value, int step, int32_t xPercent, int32_t max) {
    // Multiplying by max + 1 gives each value an equal share of the slider. With max 16, 50
    // percent gives 50 * 17 / 100 = 8, and 100 percent gives 17, which is cut to 16.
    if (step == 0) return std::min(xPercent * (max + 1) / 100, max);
    return std::clamp(value + step, 0, max);
}

// The up, down and slider buttons of one setting: step +1, -1 or 0 (slider).
int buttonStep(int hotspot, int up) { return hotspot == up ? 1 : hotspot == up + 1 ? -1 : 0; }

// `up` is the first of three adjoining hotspots and picks the field, its maximum and what to
// apply. An unknown group returns before the null field can be written. The value is stored before
// applySetting is called, since that hook is told only which setting changed.
void changeSetting(int hotspot, int up, int32_t xPercent) {
    tPlayerSettings* s = hookInstalled(gameMenuHooks.settings, "gameMenu.settings") ? gameMenuHooks.settings() : nullptr;
    if (!s) return;
    const int step = buttonStep(hotspot, up);
    int32_t* field = nullptr;
    int32_t max = kMaxVolume, apply = 0;
    switch (up) {
        case 239: field = &s->mouseSpeed, max = kMaxMouseSpeed, apply = GAME_MENU_APPLY_MOUSE; break;
        case 242: field = &s->scrollSpeed, max = kMaxScrollSpeed, apply = GAME_MENU_APPLY_SCROLL; break;
        case 249: field = &s->voiceLevel, apply = GAME_MENU_APPLY_VOICE; break;
        case 252: field = &s->effectsLevel, apply = GAME_MENU_APPLY_EFFECTS; break;
        case 255: field = &s->musicLevel, apply = GAME_MENU_APPLY_MUSIC; break;
        default: return;
    }
    *field = steppedSetting(*field, step, xPercent, max);
    if (hookInstalled(gameMenuHooks.applySetting, "gameMenu.applySetting")) gameMenuHooks.applySetting(apply);
    redraw(up + 2);
}

// The speed is not changed here, only asked for by command, so interf->gameSpeed may still hold
// the old value afterwards. Nothing is sent at the limits or when the slider lands on the present
// speed.
void changeGameSpeed(int hotspot, int32_t xPercent) {
    const int32_t speed = interf->gameSpeed;
    if (hotspot == 236 && speed < kMaxSpeed) sendGameSpeed(speed + 1);
    if (hotspot == 237 && speed > 0) sendGameSpeed(speed - 1);
    if (hotspot == 238) {
        // Five equal parts for speeds 0..4: 59 percent gives 2, 60 gives 3, and 100 gives 5, which
        // is cut to 4.
        const int32_t wanted = std::min(std::clamp(xPercent, 0, kMaxGameSpeedPercent) * 5 / 100, kMaxSpeed);
        if (wanted != speed) sendGameSpeed(wanted);
    }
    redraw(238);
}

// The stored brightness changes only here: the applied level is the one the player saw.
void changeBrightness(int hotspot, int32_t xPercent) {
    int32_t& level = appState.brightness;
    if (hotspot == 231) level = std::min(level + 1, kMaxBrightness);
    if (hotspot == 232) level = std::max(level - 1, 0);
    // Nine equal parts for levels 0..8: 50 percent gives 4, and 100 gives 9, which is cut to 8.
    // The new level reaches the screen only through button 234.
    if (hotspot == 233) level = std::min(std::clamp(xPercent, 0, 100) * 9 / 100, kMaxBrightness);
    if (hotspot == 234 && hookInstalled(gameMenuHooks.applyBrightness, "gameMenu.applyBrightness"))
        gameMenuHooks.applyBrightness(level);
    redraw(233);
}

void applyResolution() {
    tPlayerSettings* s = gameMenuHooks.settings ? gameMenuHooks.settings() : nullptr;
    // The chosen resolution is held to the three known modes. Without settings the current mode
    // stands in, which leads to the message below.
    const int32_t mode = s ? std::clamp(s->resolution, 0, 2) : appState.displayMode;
    if (mode == appState.displayMode && messageLines && strings)
        messageLines->show((*strings)[kSameResolutionText], kNoMessageSound, true);
    if (hookInstalled(gameMenuHooks.switchDisplayMode, "gameMenu.switchDisplayMode")) gameMenuHooks.switchDisplayMode(mode);
    // Reads appState.displayMode after the switch rather than `mode`, so the capture rectangle
    // follows the mode in force even if the switch did not take place.
    if (appState.filmRecording && gameMenuHooks.setFilmCapture) gameMenuHooks.setFilmCapture(appState.displayMode);
    interf->filmCaptureOn = 0;
}

// Only notes the choice in the settings; applyResolution acts on it when 229 is clicked. The three
// buttons act as one group, and an unavailable one keeps its state.
void chooseResolution(int hotspot) {
    tPlayerSettings* s = hookInstalled(gameMenuHooks.settings, "gameMenu.settings") ? gameMenuHooks.settings() : nullptr;
    if (s) s->resolution = hotspot - 226;
    for (int n = 226; n <= 228; ++n)
        if (hasHotspot(n) && hotspotLib->hotspot(n).state != HOT_UNAVAILABLE) setState(n, n == hotspot ? HOT_DOWN : HOT_NORMAL);
}

void deselectAll() {
    clearSelection();
    interf->orderMode = selection_objects::kNoOrderMode;
    interf->boxSelectEnabled = 1;
    if (sidePanel) sidePanel->request(0);
    if (selectionHooks.redrawUnitPanel) selectionHooks.redrawUnitPanel();
    returnToNormalMode();
}

// Page moves of the buttons that only close or turn the page.
int32_t pageAfter(int hotspot) {
    switch (hotspot) {
        case 178: return 4;
        case 180: return 5;
        case 181: return 6;
        case 182: return 7;
        case 183: return 8;
        case 184: case 219: return 1;
        case 215: case 216: case 217: case 218: return 9 + (hotspot - 215);
        case 221: case 224: case 247: return 0;
        case 222: case 225: case 248: return 5;
        case 230: case 235: case 245: case 258: return 4;
        default: return -1;
    }
}

}  // namespace

// For a page out of range, first and last are left as they were.
bool menuPageRange(int32_t page, int& first, int& last) {
    if (page < 1 || page > kMenuPages) return false;
    first = kPages[page - 1].first, last = kPages[page - 1].last;
    return true;
}

bool localBattleDecided() {
    if (!players) return false;
    const int32_t me = players->localPlayer();
    return players->hasFinished(me) || players->battleStatus(me) != 0;
}

// The command carries the clamped speed and a byte naming the sender, which is 0 when there is no
// player table.
void sendGameSpeed(int32_t speed) {
    speed = std::clamp(speed, 0, kMaxSpeed);
    const uint8_t cmd[3] = {CMD_SPEED, uint8_t(speed),
                            players ? senderByteOf(players->localPlayer(), players->localController()) : uint8_t(0)};
    placeSystemCommand(cmd, 3);
    // Alone, the player's choice becomes the setting the next battle (and a
    // restart) starts at; a networked battle's speed is the session's.
    if (!appState.gameSetup.singlePlayer || !gameMenuHooks.settings) return;
    if (tPlayerSettings* s = gameMenuHooks.settings()) s->gameSpeed = speed;
}

void quitToResults() {
    // A player whose battle is decided keeps that result: a winner is never recorded as lost.
    if (localBattleDecided() || !batInfo) return;
    batInfo->quit = 1;
    appState.appMode = APP_MODE_MENU;
    appState.startScreen = 17;
    appState.battleResult[0] = 1;
    appState.battleResult[1] = 1;
    quitRunningBattleAsLost();
}

// Sets menuTop but does not move the constants and hotspots that moveMenu shifts, so the layout
// must already be in its closed position. A waiting leave question is dropped even when interf is
// missing.
void resetGameMenu() {
    leaveQuestionRequested = false;
    if (!interf) return;
    interf->menuState = MENU_CLOSED;
    interf->menuPage = interf->nextMenuPage = 0;
    interf->menuTop = interf->menuTargetTop = constantY(kClosedTopEntry);
}

bool takeRestartRequest() {
    const bool r = restartRequested;
    restartRequested = false;
    return r;
}

// The page is not checked here. From the closed state a number outside 1..12 ends up as page 1 in
// runGameMenu; from an open page it simply closes the menu.
void openMenuPage(int32_t page) {
    if (!interf) return;
    if (interf->menuState == MENU_CLOSED) {
        interf->menuPage = page;
        interf->menuState = MENU_SETTING_UP;
    } else if (interf->menuState == MENU_OPEN) {
        closeThen(page);
    }
}

bool menuPageShownOrRequested(int32_t page) {
    return interf && ((interf->menuState != MENU_CLOSED && interf->menuPage == page) || interf->nextMenuPage == page);
}

void gameMenuClick(int hotspot, int32_t xPercent) {
    // Page buttons are sorted out first, so the ranges below see only what pageAfter answers with
    // -1. A hotspot that matches nothing at all has no effect.
    if (const int32_t page = pageAfter(hotspot); page >= 0) return closeThen(page);
    if (hotspot == 176 || hotspot == 177 || (hotspot >= 185 && hotspot <= 214)) {
        if (hookInstalled(gameMenuHooks.saveDialogInput, "gameMenu.saveDialogInput")) gameMenuHooks.saveDialogInput(hotspot);
        return;
    }
    if (hotspot == 179) return deselectAll(), closeThen(0);
    // Only raises the flag that takeRestartRequest hands out later; the menu closes as usual
    // meanwhile.
    if (hotspot == 246) return restartRequested = true, closeThen(0);
    if (hotspot == 220) return quitToResults();
    if (hotspot == 223) {
        if (batInfo) batInfo->quit = 1;
        appState.appMode = APP_MODE_EXIT;
        return;
    }
    if (hotspot >= 226 && hotspot <= 228) return chooseResolution(hotspot);
    if (hotspot == 229) return applyResolution();
    if (hotspot >= 231 && hotspot <= 234) return changeBrightness(hotspot, xPercent);
    if (hotspot >= 236 && hotspot <= 238) return changeGameSpeed(hotspot, xPercent);
    for (int up : {239, 242, 249, 252, 255})
        if (hotspot >= up && hotspot <= up + 2) return changeSetting(hotspot, up, xPercent);
}

void requestLeaveQuestion() { leaveQuestionRequested = true; }

namespace {

// A page sliding in or out takes no other page: the question waits for it.
void askLeaveWhenRequested() {
    if (!leaveQuestionRequested || (interf->menuState != MENU_CLOSED && interf->menuState != MENU_OPEN)) return;
    leaveQuestionRequested = false;
    // A second request while the question is up or already next is dropped, so the page does not
    // close and open again.
    if (!menuPageShownOrRequested(kLeavePage)) openMenuPage(kLeavePage);
}

}  // namespace

void runGameMenu(int32_t now) {
    if (!interf) return;
    // Comes before the switch, so a page requested here is set up, or the open one starts closing,
    // in the same pass.
    askLeaveWhenRequested();
    switch (interf->menuState) {
        case MENU_CLOSED:
            if (mouseState.clickKind == CLICK_HOTSPOT && mouseState.event.hotspot == kMenuButton) {
                interf->menuPage = 1;
                interf->menuState = MENU_SETTING_UP;
            }
            break;
        case MENU_SETTING_UP:
            // Catches page numbers that openMenuPage passed on unchecked, before setUpPage indexes
            // kPages with them.
            if (interf->menuPage < 1 || interf->menuPage > kMenuPages) interf->menuPage = 1;
            setUpPage(now);
            break;
        case MENU_SLIDING_OPEN: slideOpen(now); break;
        case MENU_OPEN:
            // Escape puts the open page away, whichever page it is.
            if (mouseState.keyPressed == kEscapeKey) closeThen(0);
            else if (mouseState.clickKind == CLICK_HOTSPOT) gameMenuClick(mouseState.event.hotspot, mouseState.event.xPercent);
            break;
        case MENU_CLOSING: startClosing(now); break;
        case MENU_SLIDING_CLOSED: slideClosed(now); break;
        default: interf->menuState = MENU_CLOSED; break;
    }
}

// Without a timer the reading stays 0, so no time passes for slideStep and a slide waits where it
// is.
void runGameMenu() { runGameMenu(battleTimer() ? int32_t(battleTimer()->getTicks()) : 0); }
