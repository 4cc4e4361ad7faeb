// The side panel's command buttons: which page shows (the selection's
// command pages, a laboratory's list, the market, espionage, the settings
// pages), which buttons of the battle's hotspots are present this frame, and
// which are greyed because no selected player has their research. Local view
// only: nothing here reaches the simulation.
#pragma once
#include <cstdint>

constexpr int32_t kSidePanelCommands = 32;
constexpr int32_t kTypeCommandPageSize = 12;

// Page ids.
enum : int32_t {
    SIDEPAGE_DEFAULT = 0,
    SIDEPAGE_TARGETING = 1,  // an order waits for its map target
    SIDEPAGE_HELP_KEYS = 4,
    SIDEPAGE_SETTINGS = 6,
    SIDEPAGE_EXIT_POINT = 7,
    SIDEPAGE_LAB_FIRST = 8,
    SIDEPAGE_LAB_LAST = 14,
    SIDEPAGE_LAB_BUSY = 15,
    SIDEPAGE_MARKET = 16,
    SIDEPAGE_MARKET_SELL = 17,
    SIDEPAGE_SPY_TARGET = 20,
    SIDEPAGE_SPY_BUSY = 21,
    SIDEPAGE_SPY_STEAL = 22,
};

// What the panel reads from modules above or beside it. Empty hooks give no
// commands and refresh nothing (only the local panel shows less).
struct tSidePanelHooks {
    // Command page 0..3 of a unit type: the count (at most 12) into `out`.
    int32_t (*commandPage)(int32_t type, int32_t page, uint16_t* out) = nullptr;
    // The selected laboratory's list page (the page id, 8..14) and its fixed
    // commands while it researches; the count into `out` (at most 32).
    int32_t (*labCommands)(uint16_t lab, int32_t page, uint16_t* out) = nullptr;
    int32_t (*labFixedCommands)(uint16_t lab, uint16_t* out) = nullptr;
    // Opening actions of pages: the lab list's visible rows (lab kind), the
    // settings page; and the hover texts for the players in the set (9 bytes).
    void (*refreshLabRows)(int32_t labKind) = nullptr;
    void (*refreshSettingsPage)() = nullptr;
    void (*refreshButtonTexts)(const uint8_t* playerSet) = nullptr;
};
extern tSidePanelHooks sidePanelHooks;

class cSidePanel {
public:
    cSidePanel() { reset(); }
    void reset();
    int32_t request(int32_t page) { return panel_ = page; }
    // The page that suits the selection.
    void chooseForSelection();
    // Once per battle-loop pass: the list, the buttons, a newly opened page.
    void update();
    // Every button of the next list counts as new (display-mode change).
    void forgetShown() { previousCount_ = 0; }

    void buildCommandList();
    void syncButtons();

    int32_t page() const { return panel_; }
    int32_t count() const { return count_; }
    uint16_t command(int32_t i) const { return commands_[i]; }
    bool shows(uint16_t id) const;

private:
    void clearPage();
    bool pageBlocked() const;
    void correctSinglePage();
    void buildUnitPage();
    void buildOtherPage();
    void openPage();
    void append(uint16_t id);
    void remove(uint16_t id);
    void replace(uint16_t from, uint16_t to);
    void intersectWith(const uint16_t* page, int32_t n);
    void applyHolograms();
    void applyToggles();
    bool wasShown(uint16_t id) const;

    uint16_t commands_[kSidePanelCommands] = {};
    uint16_t previousCommands_[kSidePanelCommands] = {};
    int32_t count_ = 0, previousCount_ = 0;
    int32_t panel_ = 0, previousPanel_ = 0;
};

// The battle's side panel while a battle runs; null otherwise.
extern cSidePanel* sidePanel;
// The selection's and the world's hook: the running battle's panel follows
// the selection.
void chooseSidePanelForSelection();

// What a greyed command button of the shown list waits for: the value line of
// its hover text (what follows the title's break, the research it needs);
// null for any other hotspot.
const char* greyedCommandReason(int32_t hotspot);
