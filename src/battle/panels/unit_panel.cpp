// The unit panel's life: construction, the help-key table, the set-up for a
// display mode, the reset of its controls and interface mode 13's enter and
// leave.
#include "battle/panels/unit_panel.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/panels/side_panel.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"

cUnitPanel* unitPanel = nullptr;

namespace {

constexpr int kProgressText = 105;
// The controls the panel owns, as runs of hotspot ids.
constexpr int kPanelRuns[][2] = {{kHotLineFirst, kHotOthersLine},
                                 {kHotQueueFirst, kHotQueueFirst + 5},
                                 {kHotCargoFirst, kHotCargoFirst + 5},
                                 {kHotRepairFirst, kHotRepairFirst + 5},
                                 {kHotVirusFirst, kHotVirusFirst + 5}};

const char* text(int32_t k) { return strings ? (*strings)[k] : ""; }

tHotspot* control(int n) { return hotspotLib && n >= 0 && n < hotspotLib->count() ? &hotspotLib->hotspot(n) : nullptr; }

// A control going away gives back the cursor clip a drag on it holds.
void disableControl(int n) {
    tHotspot* h = control(n);
    if (!h) return;
    hotspotLib->releaseClip(n);
    h->disabled = 1;
    hotspotLib->markDirty(n);
}

void disablePanelControls() {
    for (const auto& run : kPanelRuns)
        for (int n = run[0]; n <= run[1]; ++n) disableControl(n);
    disableControl(kHotProgress);
}

int halfWidth(const char* format, int32_t label, int font) {
    char measured[kPanelTextSize];
    std::snprintf(measured, sizeof measured, format, text(label));
    return fontLib ? fontLib->textWidth(font, measured) / 2 : 0;
}

}  // namespace

cUnitPanel::cUnitPanel() {
    exitRoute = 255;
    std::snprintf(progressText, sizeof progressText, "%d%% %s", 0, "");
}

cUnitPanel::~cUnitPanel() {
    delete helpKeys_;
    helpKeys_ = nullptr;
}

int cUnitPanel::loadHelpKeys(const std::string& dataFile, const char* tag) {
    delete helpKeys_;
    helpKeys_ = new (std::nothrow) cStringTable;
    if (!helpKeys_) return 0;
    // A refused section leaves the table empty; the battle's set-up ends on it.
    const int loaded = tag ? helpKeys_->load(dataFile, tag) : 1;
    helpKeyCount = helpKeys_->count();
    return loaded;
}

void cUnitPanel::setUp() {
    lineFont = 0;
    titleFont = 2;
    lineHeight = fontLib ? fontLib->lineHeight(lineFont) : 0;
    titleHeight = fontLib ? fontLib->lineHeight(titleFont) : 0;
    if (fontLib)
        for (uint16_t* palette : whitePalette) fontLib->makeColourPalette(255, 255, 255, palette, 0);
    labelHalfWidth[PLW_COUNT] = halfWidth("%s 255", 96, lineFont);
    labelHalfWidth[PLW_MAINT] = halfWidth("%s 100%%", 92, lineFont);
    labelHalfWidth[PLW_PRODUCTION] = halfWidth("%s 100%%", 94, lineFont);
    labelHalfWidth[PLW_POWER] = halfWidth("%s 100%%", 93, lineFont);
    labelHalfWidth[PLW_CONSTRUCTION] = halfWidth("%s 100%%", 95, lineFont);
    labelHalfWidth[PLW_FROZEN] = halfWidth("%s", 204, lineFont);
    reset();
    // The frame of the display mode's constants, before the first refresh.
    chooseLayout();
}

namespace {

// Every cached line, count and value: the next refresh rebuilds them all.
void clearShown(cUnitPanel& p) {
    p.lineCount = p.newLineCount = 0;
    for (int k = 0; k < kPanelLines; ++k) {
        p.lineIcon[k] = p.lineActive[k] = 0;
        p.lineValue[k][0] = 0;
        p.kindLine[k] = tPanelKindLine{};
    }
    for (int k = 0; k < kPanelObjectives; ++k) p.objectiveText[k][0] = 0, p.objectiveStatus[k] = 0;
    p.objectiveCountSeen = -1;
    p.title[0] = 0;
    p.selectionCountSeen = -1;
    p.kindsShown = p.othersLineShown = p.othersCount = 0;
    p.hpShown = p.maxHpShown = -1;
    p.statusLabel[0] = 0;
    p.statusPercent = -1;
    p.statusHalfWidth = 0;
    p.cargoButtons = p.queueButtons = p.repairButtons = p.virusButtons = 0;
    p.progressPercent = p.progressShown = 0;
    p.progressName[0] = 0;
}

}  // namespace

void cUnitPanel::reset() {
    clearShown(*this);
    std::snprintf(progressText, sizeof progressText, "%d%% %s", 0, text(kProgressText));
    disablePanelControls();
}

void cUnitPanel::enter() {
    if (interf && interf->selectionCount > 0)
        if (tHotspot* h = control(kHotListControl)) {
            h->disabled = h->hidden = 0;
            h->state = HOT_NORMAL;
            hotspotLib->markDirty(kHotListControl);
        }
    if (sidePanel) sidePanel->chooseForSelection();
    reset();
    refresh();
}

void cUnitPanel::leave() {
    disablePanelControls();
    disableControl(kHotListControl);
}
