// The money layer of a battle: every payment, refund and income of a player,
// the pending credit that rolls into the shown credits step by step, the
// income and running-cost history in 300-turn windows, and the state of the
// economy panel with its two sliders (maintenance and research level) and the
// system commands they send.
//
// The panel's drawing belongs to the battle screen, which reads this state;
// the interface side effects (dirty marks, hotspot states, sounds) go through
// tEconomyPanelHooks.
#pragma once
#include <cstdint>

#include "base/save_body.h"

constexpr int32_t kEconomyPlayers = 8;
constexpr int32_t kHistoryWindows = 5;
constexpr int32_t kCurrentWindow = 4;
constexpr int32_t kHistoryWindowTurns = 300;

// System command codes of the two sliders.
constexpr int32_t CMD_MAINT = 100;
constexpr int32_t CMD_RES = 101;
// Levels are percent; a command with a value outside is refused.
constexpr int32_t kMinLevel = 0;
constexpr int32_t kMaxLevel = 100;

// Hotspots of the panel.
enum : int32_t {
    HS_ECO_MONEY = 278,
    HS_ECO_MAINT_UP = 279,
    HS_ECO_MAINT_DOWN = 280,
    HS_ECO_MAINT_BAR = 281,
    HS_ECO_RES_UP = 282,
    HS_ECO_RES_DOWN = 283,
    HS_ECO_RES_BAR = 284,
    HS_ECO_OPEN = 285,
    HS_ECO_CLOSE = 286,
};

// Panel states.
enum : int32_t {
    PANEL_CLOSED = 0,
    PANEL_OPENING = 1,
    PANEL_SLIDING_OPEN = 2,
    PANEL_OPEN = 3,
    PANEL_CLOSING = 4,
    PANEL_SLIDING_CLOSED = 5,
};

// Panel layout from the constants table.
struct tEconomyPanelLayout {
    int32_t x = 0;             // 16-bit constant 234
    int32_t width = 0;         // 16-bit constant 238
    int32_t closedY = 0;       // 16-bit constant 235
    int32_t openY = 0;         // 16-bit constant 237
    int32_t slideSpeed = 0;    // 32-bit constant 45, pixels per timer tick
    int32_t openSound = 0;     // 32-bit constant 237
    int32_t closeSound = 0;    // 32-bit constant 236
};
// Reads the layout from `constants`; all zero without a table.
tEconomyPanelLayout loadEconomyPanelLayout();

// A pending system command of the interface: {code, value, player byte};
// code 0 = the slot is empty.
struct tSystemCommand {
    int32_t code = 0;
    int32_t value = 0;
    uint8_t playerByte = 0;
};

// A hotspot click on the panel (click kind 1 of the mouse state).
struct tPanelClick {
    int32_t hotspot = 0;
    int32_t xPercent = 0;      // horizontal position of the click in the hotspot, percent
};

// Panel rows whose rectangles are marked dirty.
enum : int32_t { PANEL_ROW_MAINT = 0, PANEL_ROW_RES = 1 };

// What the panel's steps ask of the interface and the screen. All may be null
// (headless battles, tests): the panel state is kept all the same.
enum : int32_t {
    PANEL_SHOW_OPENING = 0,    // 278..285 enabled, normal, hidden, highlight dropped, dirty; 286 hidden
    PANEL_SHOW_OPENED = 1,     // 278..285 unhidden; 286 enabled and shown; 285 disabled; view columns open
    PANEL_SHOW_CLOSING = 2,    // 278..286 hidden, highlight dropped; view columns closed
    PANEL_SHOW_CLOSED = 3,     // 278..286 disabled; 278 and 285 enabled, normal and shown
};
struct tEconomyPanelHooks {
    void (*markRectDirty)(int32_t x, int32_t y, int32_t w, int32_t h) = nullptr;
    void (*markHotspotDirty)(int32_t hotspot) = nullptr;
    void (*markRowDirty)(int32_t row) = nullptr;
    void (*showHotspots)(int32_t step) = nullptr;
    // The panel moved by dy pixels: connection panel, text rows and hotspots follow.
    void (*panelMoved)(int32_t dy) = nullptr;
    void (*playSound)(int32_t sound) = nullptr;
    // The local player's shown credits changed (hotspot 278 is marked dirty).
    void (*moneyChanged)() = nullptr;
};
extern tEconomyPanelHooks economyPanelHooks;

class cEconomy {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    // Continues the world checksum over the synchronised part of this state.
    uint64_t syncChecksum(uint64_t h) const;
    cEconomy();

    // --- money ---
    int32_t available(int32_t player) const;
    void credit(int32_t player, int32_t amount, int32_t kind);
    void debit(int32_t player, int32_t amount, int32_t kind);
    void bookShortfall(int32_t player, int32_t amount, int32_t kind);
    // Once per game step: rolls a part of every pending credit into the shown credits.
    void countUp();
    void refreshMoneyDisplay();

    // --- history ---
    void tickHistory();
    int32_t averageIncome(int32_t player) const;
    int32_t averageBalance(int32_t player) const;
    int32_t currentBalance(int32_t player) const;

    // --- panel ---
    void setLayout(const tEconomyPanelLayout& layout) { layout_ = layout; }
    void resetPanel();
    // Once per frame; `click` is null when no hotspot was clicked.
    // `now` is the timer tick. Ends with sendSliderChange.
    void panelTick(int32_t now, const tPanelClick* click, int32_t turn, tSystemCommand& pending);
    void panelClick(const tPanelClick& click);
    // Places at most one slider command per turn into the interface's pending
    // system command. Returns 1 when a command was placed.
    int sendSliderChange(int32_t turn, tSystemCommand& pending);
    // The command layer sent a CMD_MAINT or CMD_RES with `value` from the
    // pending slot. The change stays pending when the slider has moved on
    // since the command was placed, so the newer value goes out next turn.
    void commandSent(int32_t code, int32_t value);
    void applyMaintSlider(int32_t value, int32_t human);
    void applyResearchSlider(int32_t value, int32_t human);
    // Executes a CMD_MAINT or CMD_RES of any player, on every machine: stores
    // the level in the player table and, for the local player, moves the
    // slider. A value outside 0..100, another code or a player without a row
    // is refused (0) on every machine alike.
    int executeLevelCommand(int32_t code, int32_t value, uint8_t playerByte);

    // --- state (saved games, the screen, tests) ---
    int32_t pendingCredits(int32_t player) const;
    int32_t incomeWindow(int32_t player, int32_t window) const;
    int32_t costWindow(int32_t player, int32_t window) const;
    int32_t windowTicks() const { return windowTicks_; }
    int32_t panelState() const { return panelState_; }
    int32_t panelY() const { return panelY_; }
    int32_t maintSlider() const { return maintSlider_; }
    int32_t resSlider() const { return resSlider_; }
    bool maintPending() const { return maintPending_ != 0; }
    bool resPending() const { return resPending_ != 0; }
    bool moneyDirty() const { return moneyDirty_ != 0; }

private:
    static bool validPlayer(int32_t p) { return p >= 0 && p < kEconomyPlayers; }
    int32_t resolve(int32_t player) const;
    int32_t localHuman() const;
    void bookStats(int32_t player, int64_t spent, int32_t kind);
    int32_t stepFor(int32_t pending) const;
    bool slide(int32_t now);
    void openStep(int32_t now);
    void closeStep(int32_t now);
    void changeSlider(int32_t& slider, int32_t value, int32_t row);
    void takeSliderValue(int32_t& slider, int32_t& guard, int32_t value, int32_t human, int32_t row);

    int32_t pendingCredits_[kEconomyPlayers];
    int32_t incomeWindows_[kEconomyPlayers][kHistoryWindows];
    int32_t costWindows_[kEconomyPlayers][kHistoryWindows];
    int32_t windowTicks_ = 0;
    int32_t panelState_ = 0;
    int32_t panelY_ = 0;
    int32_t panelTargetY_ = 0;
    int32_t panelSlideTime_ = 0;
    int32_t maintSlider_ = 100;
    int32_t resSlider_ = 100;
    int32_t maintEchoGuard_ = 1;
    int32_t resEchoGuard_ = 1;
    int32_t moneyDirty_ = 0;
    int32_t lastSentTurn_ = 0;
    int32_t maintPending_ = 0;
    int32_t resPending_ = 0;
    tEconomyPanelLayout layout_;
};

extern cEconomy* economy;
