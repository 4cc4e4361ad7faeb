// The in-battle game menu: a panel of twelve pages that slides up from the
// bottom of the screen, its state machine and the actions of its buttons.
// The settings it changes are the player's (reached through hooks, since the
// settings file belongs to the application); speed changes go out as
// system commands like every other change of synchronised state.
#pragma once
#include <cstdint>

struct tPlayerSettings;

// Work the menu hands to the layers above the battle. An empty hook that
// would change a result reports itself ("gameMenu.<field>") and does nothing.
struct tGameMenuHooks {
    tPlayerSettings* (*settings)() = nullptr;
    // The player's settings changed: which of the GAME_MENU_APPLY_* to apply.
    void (*applySetting)(int32_t which) = nullptr;
    // Stores the brightness and sets the gamma (the settings store's "Brightness").
    void (*applyBrightness)(int32_t level) = nullptr;
    void (*switchDisplayMode)(int32_t mode) = nullptr;
    // Builds the battle anew from its map; called between passes, never
    // inside one, so nothing of the pass runs on the released battle.
    void (*restartBattle)() = nullptr;
    // Film capture rectangle of a display mode (mode 0..2).
    void (*setFilmCapture)(int32_t mode) = nullptr;
    // The save dialog's share of pages 2 and 3: its clicks, the rows of its
    // list that hold a name, and its list drawn over the page.
    void (*saveDialogInput)(int32_t hotspot) = nullptr;
    int32_t (*saveRowsInUse)() = nullptr;
    // A page of the list (save or load) comes up: the list is read again.
    void (*saveListOpened)() = nullptr;
    void (*drawSaveList)(int32_t page) = nullptr;
    // The frame's quick save and quick load (single player).
    void (*quickSave)() = nullptr;
    void (*quickLoad)() = nullptr;
};
extern tGameMenuHooks gameMenuHooks;

enum : int32_t {
    GAME_MENU_APPLY_MOUSE = 0,
    GAME_MENU_APPLY_SCROLL = 1,
    GAME_MENU_APPLY_VOICE = 2,
    GAME_MENU_APPLY_EFFECTS = 3,
    GAME_MENU_APPLY_MUSIC = 4,
};

enum : int32_t {
    MENU_CLOSED = 0,
    MENU_SETTING_UP = 1,
    MENU_SLIDING_OPEN = 2,
    MENU_OPEN = 3,
    MENU_CLOSING = 4,
    MENU_SLIDING_CLOSED = 5,
};
constexpr int kMenuButton = 175, kMenuBackground = 259;
constexpr int kMenuPages = 12;

// The hotspot range of a page 1..12 (false for another page).
bool menuPageRange(int32_t page, int& first, int& last);
// Closed, at its resting place below the screen (a new battle, a new display mode).
void resetGameMenu();
// Per frame, at timer reading `now`.
void runGameMenu(int32_t now);
void runGameMenu();
// The action of a button of the open menu; `xPercent` is where a slider was hit.
void gameMenuClick(int hotspot, int32_t xPercent);
// Opens page n: at once when the menu is closed, after the open page slides
// away when it is open, else (sliding) not at all.
void openMenuPage(int32_t page);
// Page n is shown or will be shown next.
bool menuPageShownOrRequested(int32_t page);
// A close request of the window: the menu asks "Leave the game?" (its page 8)
// as soon as it is closed or open, rather than the battle ending unasked.
void requestLeaveQuestion();
// The local player's battle is decided (won or lost).
bool localBattleDecided();
// Leaves for the results screen as a loss, unless the battle is already decided.
void quitToResults();
// The game speed command for `speed` from the local player (0..4).
void sendGameSpeed(int32_t speed);
// A restart asked for in this pass; taken (and cleared) between passes.
bool takeRestartRequest();
