// cUnitPanel: the side panel of interface mode 13. It describes the
// selection (title, portrait, health, status bar, up to six information
// lines, the kind lines of a mixed selection, queues and progress line), the
// advanced settings pages (6, 7) and the help-key list (page 4).
//
// Local view only: nothing here feeds synchronised state; the settings and
// narrowing reach the world through the command road.
//
// Code, by file:
//   unit_panel.cpp           construction, loadHelpKeys, setUp, reset, enter, leave
//   unit_panel_refresh.cpp   refresh, change detection, layout, title, health,
//                            addLine and line states, list buttons, progress
//                            sources, selectFromLine, showsStatusBar
//   unit_panel_lines.cpp     the unit and building line catalogue, lineWeapon,
//                            lineArmour, time texts, progressOperation,
//                            progressCharge, weaponEffectType
//   unit_panel_draw.cpp      draw and its parts, drawProgressBar
//   unit_panel_settings.cpp  pages 6 and 7, the help-key list
#pragma once
#include <cstdint>
#include <string>

class cStringTable;

constexpr int kPanelLines = 6;
constexpr int kPanelObjectives = 6;
constexpr int kPanelKindLinesShown = 5;   // with the others line
constexpr int kPanelLayoutWords = 10;
constexpr int kPanelTextSize = 500;
constexpr int kPanelValueSize = 80;
constexpr int kPanelTitleSize = 50;
constexpr int kPanelLabelSize = 40;
constexpr int kPanelProgressTextSize = 20;
constexpr int kHelpKeyRows = 6;
constexpr int kHelpKeyFieldMax = 499;
constexpr int kPanelFrameMaxTiles = 64;
// Control hotspots.
constexpr int kHotLineFirst = 312;       // 312..317: information / kind lines
constexpr int kHotOthersLine = 317;
constexpr int kHotProgress = 318;
constexpr int kHotQueueFirst = 159;      // 159..164
constexpr int kHotCargoFirst = 165;      // 165..170
constexpr int kHotRepairFirst = 392;     // 392..397
constexpr int kHotVirusFirst = 426;      // 426..431
constexpr int kHotListControl = 407;
constexpr int kHotSettingsFirst = 342;   // 342..351
constexpr int kHotExitPick = 352;
constexpr int kHotHelpKeysUp = 408;
constexpr int kHotHelpKeysDown = 409;
constexpr int kHotHelpKeysTrack = 410;
constexpr uint16_t kNoPanelObject = 0xFFFF;
// A line's research id when it is available.
constexpr int32_t kLineAvailable = -1;

// One information line as the panel shows it.
struct tPanelLine {
    int32_t icon = 0;
    int32_t active = 0;              // 1 normal, 0 unavailable (drawn disabled)
    char value[kPanelValueSize] = {};
};

// One kind line of a mixed selection (line 0 of a one-kind selection too).
struct tPanelKindLine {
    uint16_t firstId = kNoPanelObject;  // 0 on the others line
    int32_t countShown = 0;
};

// What a catalogue line is made of before addLine: label (a `strings`
// entry), icon, and the research id (kLineAvailable or the missing one).
struct tLineDef {
    int32_t label = 0;
    int32_t icon = 0;
    int32_t research = kLineAvailable;
};

// Change detection of a single selection: a difference resets the panel.
struct tPanelWatch {
    int32_t state = -1;
    int32_t constructionState = -1;
    uint16_t object = kNoPanelObject;
    int32_t selectionKind = -1;
    int32_t constructionBar = -1;
    int32_t siteSeenExhausted = 0;
    int32_t labView = -1;
    int32_t spyView = -1;
    int32_t holoByte = -1;
    int32_t owner = -1;
    int32_t relation = -1;
    int32_t frozen = -1;
};

// The status bar's labels measured at set-up: "%s 255" of text 96, then
// "%s 100%%" of texts 92, 94, 93, 95, and text 204.
enum ePanelLabelWidth : int { PLW_COUNT, PLW_MAINT, PLW_PRODUCTION, PLW_POWER, PLW_CONSTRUCTION, PLW_FROZEN, PLW_N };

// The frame's tiles: four corners, then the edges.
enum ePanelFrameTile : int {
    FRAME_TOP_LEFT, FRAME_TOP_RIGHT, FRAME_BOTTOM_LEFT, FRAME_BOTTOM_RIGHT,
    FRAME_TOP, FRAME_BOTTOM, FRAME_LEFT, FRAME_RIGHT, FRAME_TILES
};

class cUnitPanel {
public:
    cUnitPanel();
    ~cUnitPanel();
    cUnitPanel(const cUnitPanel&) = delete;
    cUnitPanel& operator=(const cUnitPanel&) = delete;

    // --- set-up and mode 13 ---
    // 0 when the table cannot be made or the tagged section is refused;
    // without a tag the table is empty.
    int loadHelpKeys(const std::string& dataFile, const char* tag);
    void setUp();
    void reset();
    void enter();
    void leave();

    // --- refresh (every frame in mode 13) ---
    void refresh();
    void detectChange();
    void chooseLayout();
    // The frame's size and tiles from the layout block.
    void adoptFrameLayout();
    bool titleIsNarrow(uint16_t object) const;
    void refreshTitle();
    void refreshHealth(uint16_t object);
    // Breaks `text` into lines of the objectives' width at its spaces (a
    // line break code in place of the space); a word wider than a line is cut.
    void fitTextToWidth(char* text) const;
    // The objectives' text column: it starts where the layout puts it, or
    // further right when the widest status word would reach it, and keeps
    // its right edge.
    int32_t objectiveTextX() const;
    int32_t objectiveTextWidth() const;
    // `value` null: no value text.
    void addLine(int32_t icon, int32_t label, const char* value, int32_t research);
    void addLine(const tLineDef& line, const char* value) { addLine(line.icon, line.label, value, line.research); }
    void selectFromLine(int32_t hotspot);
    void centreOnNextSelected();
    bool showsStatusBar(uint16_t object) const;

    void syncQueueButtons(uint16_t object);
    void syncCargoButtons(uint16_t object);
    void syncRepairButtons(uint16_t object);
    void syncVirusButtons(uint16_t object);
    void refreshQueueTexts(uint16_t object);
    void refreshCargoTexts(uint16_t object);
    void refreshRepairTexts(uint16_t object);

    void progressProduction(uint16_t object);
    void progressResearch(uint16_t object);
    void progressOperation(uint16_t object);
    void progressCharge(uint16_t object);
    // Shows the progress line with `name` at `percent`, or hides it.
    void showProgress(const char* name, int32_t percent);
    void hideProgress();

    // --- the line catalogue ---
    void addUnitLines(uint16_t object);
    void addBuildingLines(uint16_t object);
    void lineWeapon(uint16_t object, int32_t slot, int32_t label, int32_t icon, int32_t research);
    void lineArmour(uint16_t object);

    // --- drawing ---
    void draw();
    void drawFrame();
    void drawProgress();
    void drawProgressBar(int32_t hotspot, int32_t value, int32_t steps);
    void drawRepairBayQueue(uint16_t object);
    void drawFactoryQueue(uint16_t object);
    void drawCargo(uint16_t object);
    void drawIntelligenceQueue(uint16_t object);
    void drawGathererLoad(uint16_t object);

    // --- advanced settings (pages 6, 7) ---
    // The page's hotspot ids into `list`; `count` gets how many.
    static void settingsHotspots(uint16_t* list, int32_t* count);
    static void exitPickHotspots(uint16_t* list, int32_t* count);
    static void helpKeyHotspots(uint16_t* list, int32_t* count);
    void loadSettings(const uint16_t* ids, int32_t count);
    void settingsControl(int32_t hotspot);
    void setExit(int32_t x, int32_t y, int32_t route);
    void refreshSettingsPage();
    void updateSwitchText();
    void drawSettingsPages();
    void drawSlider(int32_t hotspot, int32_t value, int32_t steps, bool sideColours);

    // --- help keys (page 4) ---
    void resetHelpKeys();
    void helpKeysUp();
    void helpKeysDown();
    void helpKeysDrag();
    void drawHelpKeys();
    void drawHelpKeyRow(int32_t row);
    void releaseHelpKeys();
    const cStringTable* helpKeys() const { return helpKeys_; }

    // --- what the panel shows (read by the drawing and the tests) ---
    char scratch[kPanelTextSize] = {};
    char unavailableText[kPanelTextSize] = {};
    char hotspotTextCopy[kPanelTextSize] = {};
    uint16_t whitePalette[2][256] = {};
    int32_t lineFont = 0;
    int32_t titleFont = 2;
    int32_t lineHeight = 0;
    int32_t titleHeight = 0;

    char objectiveText[kPanelObjectives][100] = {};
    int32_t objectiveStatus[kPanelObjectives] = {};
    int32_t objectiveCountSeen = -1;

    int32_t lineCount = 0;               // lines shown (0..6)
    int32_t lineIcon[kPanelLines] = {};
    int32_t lineActive[kPanelLines] = {};
    int32_t newLineCount = 0;            // lines built this refresh

    char title[kPanelTitleSize] = {};
    int32_t titlePosConst = 64;
    int32_t titleWidthConst = 65;

    tPanelWatch watch;

    int32_t selectionCountSeen = -1;
    tPanelKindLine kindLine[kPanelLines];
    int32_t kindsShown = 0;              // 0..6; 5 with the others line
    int32_t othersLineShown = 0;
    int32_t othersCount = 0;

    int32_t hpShown = -1;
    int32_t maxHpShown = -1;

    char statusLabel[kPanelLabelSize] = {};
    int32_t statusPercent = -1;
    int32_t statusHalfWidth = 0;
    int32_t labelHalfWidth[PLW_N] = {};

    char lineValue[kPanelLines][kPanelValueSize] = {};   // the slot texts

    int32_t cargoButtons = 0;
    int32_t queueButtons = 0;
    int32_t repairButtons = 0;
    int32_t virusButtons = 0;

    int32_t progressPercent = 0;         // 0 none
    int32_t progressShown = 0;
    char progressName[kPanelValueSize] = {};
    char progressText[kPanelProgressTextSize] = {};

    int32_t layout[kPanelLayoutWords] = {};
    uint16_t lastCentred = kNoPanelObject;

    // Frame tiles of the panel (set up from the constants).
    int32_t frameColumns = 0;
    int32_t frameRows = 0;
    int32_t frameTile[FRAME_TILES] = {-1, -1, -1, -1, -1, -1, -1, -1};  // sprites, -1 none

    // Page 6.
    int32_t exitX = 0;
    int32_t exitY = 0;
    int32_t exitRoute = 255;
    int32_t settingPercent = 0;
    int32_t settingValue = 0;
    int32_t settingSwitch = 0;

    // Page 4.
    int32_t helpKeyScroll = 0;
    int32_t helpKeyCount = 0;
    int32_t helpKeyThumb = 0;

private:
    cStringTable* helpKeys_ = nullptr;
};

extern cUnitPanel* unitPanel;

// The effect type weapon slot `slot` of the object fires.
int32_t weaponEffectType(uint16_t object, int32_t slot);
// Ticks as the panel shows them: "mm:ss", or "h:mm:ss" from an hour on when
// `withHours`.
std::string panelTimeText(int32_t ticks, bool withHours);
