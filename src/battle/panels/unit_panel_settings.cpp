// The unit panel's advanced settings (pages 6 and 7) and help-key list (page 4).
#include "battle/panels/unit_panel.h"

#include "battle/panels/unit_panel_bars.h"
#include "battle/panels/unit_panel_rules.h"
#include "battle/panels/unit_panel_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/input/command_orders.h"
#include "battle/screen/dirty_cells.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/side_panel.h"
#include "battle/panels/symbol_lib.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/tooltip_lib.h"
#include "objects/object.h"
#include "objects/order.h"

namespace {
namespace settings_page {

// Layout constants of the pages.
constexpr int32_t kPanelAt = 40, kPanelSize = 41;
constexpr int32_t kPercentAt = 199, kPercentEnd = 200, kValueAt = 201, kValueEnd = 202;
constexpr int32_t kKeyAt = 209, kMiddleAt = 210, kDescriptionAt = 211, kRowHeight = 212;
constexpr int32_t kThumbSprite = 213, kThumbHeight = 214;
// These number hotspots, while the constants above index the constant table. drawSettingsPages
// walks from the first to the last, so the range must stay unbroken.
constexpr int32_t kHotPercentUp = 342, kHotPercentDown = 343, kHotPercentSlider = 344, kHotValueUp = 345,
                  kHotValueDown = 346, kHotValueSlider = 347, kHotSwitch = 348, kHotApply = 350, kHotSettingsLast = 351;

// One table entry holds two signed 16-bit numbers, x in the low half and y in the high half:
// 0x00140064 is x 100, y 20. The casts keep negative offsets negative.
int32_t posX(int32_t n) { return int16_t(uint32_t(constant32(n)) & 0xFFFF); }
int32_t posY(int32_t n) { return int16_t(uint32_t(constant32(n)) >> 16); }
const char* text(int32_t n) {
    const char* t = strings ? (*strings)[n] : nullptr;
    // A missing table or entry becomes an empty string, so callers can hand the result straight to
    // snprintf or the font code.
    return t ? t : "";
}

tHotspot* hotspotAt(int32_t n) {
    // Null covers both a missing library and a number outside it, so callers need one test before
    // using the hotspot.
    return hotspotLib && n >= 0 && n < hotspotLib->count() ? &hotspotLib->hotspot(n) : nullptr;
}
void redrawHotspot(int32_t n) {
    if (hotspotAt(n)) hotspotLib->markDirty(n);
}
// A setting's text line: from its label to the right end of its number.
void markTextDirty(int32_t at, int32_t end, int32_t height) {
    if (graphicsLib) graphicsLib->addDirtyRect(posX(at), posY(at), std::max(0, posX(end) - posX(at)), height);
}
// Types that loadSettings leaves out of the value average; they still count for the percentage and
// the switch.
bool isWorkerType(uint16_t type) { return type == 0 || type == 1 || type == 25 || type == 31; }

// A button's background in its state and its symbol one pixel in, when due.
void drawButton(int32_t n) {
    const tHotspot* h = hotspotAt(n);
    // Draws only where dirtyCells reports a change, which is why the handlers mark whatever they
    // alter.
    if (!h || !graphicsLib || !dirtyCells || !dirtyCells->hotspotDirty(h->disabled != 0, h->x, h->y, h->w, h->h)) return;
    // The mask keeps the index within four cells whatever the state holds. A cell of -1 means no
    // background, but the symbol is still drawn.
    const int32_t cell = h->cell[h->state & 3];
    if (cell != -1) graphicsLib->drawCellClipped(cell, h->x, h->y);
    if (symbols) symbols->drawHotspotSymbol(n, h->x + 1, h->y + 1, 0);
    countPanelDrawCall();
}

}  // namespace settings_page
}  // namespace

// --- page lists -----------------------------------------------------------------

void cUnitPanel::settingsHotspots(uint16_t* list, int32_t* count) {
    // The caller's array needs room for ten entries; no size is passed in to check against.
    for (int32_t i = 0; i < 10; ++i) list[i] = uint16_t(kHotSettingsFirst + i);
    *count = 10;
}

void cUnitPanel::exitPickHotspots(uint16_t* list, int32_t* count) {
    list[0] = uint16_t(kHotExitPick);
    *count = 1;
}

void cUnitPanel::helpKeyHotspots(uint16_t* list, int32_t* count) {
    list[0] = uint16_t(kHotHelpKeysUp), list[1] = uint16_t(kHotHelpKeysDown), list[2] = uint16_t(kHotHelpKeysTrack);
    *count = 3;
}

// --- page 6 ---------------------------------------------------------------------

void cUnitPanel::loadSettings(const uint16_t* ids, int32_t count) {
    using namespace settings_page;
    int32_t units = 0, percentSum = 0, valueSum = 0, valued = 0, switched = 0;
    // A null list or a count of zero skips the loop, and a selection without valid ids then leaves
    // the page's earlier values as they were.
    for (int32_t i = 0; ids && i < std::min(count, kMaxSelection); ++i) {
        if (!isObjectIdInRange(ids[i])) continue;
        const tObject& o = objectPool[ids[i]];
        // The first valid unit alone supplies the exit cell and route. Apply sends them along with
        // the settings unless setExit has replaced them.
        if (units++ == 0) exitX = o.xHome, exitY = o.yHome, exitRoute = o.homeRoute;
        percentSum += o.retreatPercent;
        if (!isWorkerType(o.tipo)) valueSum += o.chasePercent, ++valued;
        if (o.flags & OBJF_AUTO_ABILITIES) ++switched;
    }
    if (units == 0) return;
    // Each sum is cut to a whole average before it is rounded: 45, 50 and 47 add up to 142,
    // average 47 and show 45.
    settingPercent = roundPercentSetting(percentSum / units);
    // With only worker types selected, valued is 0, so this test also prevents a division by zero.
    settingValue = valued ? roundValueSetting(valueSum / valued) : 0;
    // Needs a strict majority: three of four units turn the switch on, two of four leave it off.
    settingSwitch = 2 * switched > units ? 1 : 0;
    updateSwitchText();
}

void cUnitPanel::settingsControl(int32_t hotspot) {
    using namespace settings_page;
    // The old numbers are kept so that only a line that really changed is repainted; a click on a
    // button already at its limit marks nothing.
    const int32_t percent = settingPercent, value = settingValue;
    const int32_t click = mouseState.event.xPercent;
    switch (hotspot) {
        // One comparison is enough because loadSettings and the sliders store multiples of the
        // step, and the step divides the maximum: 95 goes to 100, never past it.
        case kHotPercentUp: if (settingPercent < kSettingPercentMax) settingPercent += kSettingPercentStep; break;
        case kHotPercentDown: if (settingPercent > 0) settingPercent -= kSettingPercentStep; break;
        case kHotPercentSlider: settingPercent = percentFromSlider(click); break;
        case kHotValueUp: if (settingValue < kSettingValueMax) settingValue += kSettingValueStep; break;
        case kHotValueDown: if (settingValue > 0) settingValue -= kSettingValueStep; break;
        case kHotValueSlider: settingValue = valueFromSlider(click); break;
        case kHotSwitch:
            settingSwitch = settingSwitch ? 0 : 1;
            // The hotspot's state must change first, since updateSwitchText words the text from
            // it.
            if (tHotspot* h = hotspotAt(kHotSwitch)) h->state = settingSwitch ? HOT_DOWN : HOT_NORMAL;
            updateSwitchText();
            break;
        case kHotApply:
            // The only case that issues an order; the others change just the panel's own fields
            // until apply is clicked.
            if (interf)
                command_orders::setOrder(ORDEM_ADV_SETTINGS, exitX, exitY, packAdvancedSettings(settingPercent, settingValue, settingSwitch),
                         uint8_t(exitRoute), 0);
            break;
        default: break;
    }
    if (settingPercent != percent) {
        markTextDirty(kPercentAt, kPercentEnd, lineHeight);
        redrawHotspot(kHotPercentSlider);
    }
    if (settingValue != value) {
        markTextDirty(kValueAt, kValueEnd, lineHeight);
        redrawHotspot(kHotValueSlider);
    }
}

void cUnitPanel::setExit(int32_t x, int32_t y, int32_t route) {
    // The order carries the exit in bytes; anything else is no cell.
    if (x < 0 || x > 255 || y < 0 || y > 255) return;
    exitX = x, exitY = y;
    // A route outside a byte doesn't reject the cell: -1 or 300 is stored as 255, so the cast to
    // uint8_t in the order loses nothing.
    exitRoute = route >= 0 && route <= 255 ? route : 255;
}

void cUnitPanel::refreshSettingsPage() {
    using namespace settings_page;
    // Brings the button in line with settingSwitch before the text is rebuilt from its state
    // below.
    if (tHotspot* h = hotspotAt(kHotSwitch)) h->state = settingSwitch == 1 ? HOT_DOWN : HOT_NORMAL;
    redrawHotspot(kHotSwitch);
    markTextDirty(kPercentAt, kPercentEnd, lineHeight);
    markTextDirty(kValueAt, kValueEnd, lineHeight);
    updateSwitchText();
}

void cUnitPanel::updateSwitchText() {
    using namespace settings_page;
    const tHotspot* h = hotspotAt(kHotSwitch);
    if (!h) return;
    // Reads the hotspot's state rather than settingSwitch, so a caller that flips the switch has
    // to set the state beforehand.
    const bool pressed = h->state == HOT_DOWN;
    // Byte 2 separates the first text from the rest. The hex escape ends at the percent sign; a
    // digit or a letter from a to f placed right after it would be read as part of the escape.
    // Text too long for scratch is cut but stays terminated.
    std::snprintf(scratch, sizeof scratch, "%s\x02%s: %s", text(275), text(276), text(pressed ? 277 : 278));
    hotspotLib->setText(kHotSwitch, scratch);
    if (tooltipLib) tooltipLib->refresh();
}

void cUnitPanel::drawSettingsPages() {
    using namespace settings_page;
    const int32_t page = sidePanel ? sidePanel->page() : SIDEPAGE_DEFAULT;
    if (page == SIDEPAGE_EXIT_POINT) drawButton(kHotExitPick);
    if (page != SIDEPAGE_SETTINGS) return;
    const uint16_t* palette = whitePalette[0];
    auto line = [&](int32_t label, int32_t at, int32_t end, int32_t number) {
        if (!fontLib || !dirtyCells || !dirtyCells->hotspotDirty(false, posX(at), posY(at), posX(end) - posX(at), lineHeight)) return;
        fontLib->drawText(lineFont, posX(at), posY(at), text(label), palette, palette);
        // Room for any 32-bit number with its sign, the percent sign and the terminator.
        char shown[16];
        std::snprintf(shown, sizeof shown, "%d%%", int(number));
        // The number is right-aligned: its measured width is taken off the end position, so 5% and
        // 100% finish at the same x.
        fontLib->drawText(lineFont, posX(end) - fontLib->textWidth(lineFont, shown), posY(end), shown, palette, palette);
        countPanelDrawCall();
    };
    line(273, kPercentAt, kPercentEnd, settingPercent);
    line(274, kValueAt, kValueEnd, settingValue);
    // The exit pick, apply and back buttons (349..351) are drawn too: no
    // panel artwork shows them.
    for (int32_t n = kHotPercentUp; n <= kHotSettingsLast; ++n)
        if (n != kHotPercentSlider && n != kHotValueSlider) drawButton(n);
    // The step count is one above the maximum because zero is a position too: 0..100 makes 101.
    drawSlider(kHotPercentSlider, settingPercent, kSettingPercentMax + 1, true);
    const tHotspot* valueSlider = hotspotAt(kHotValueSlider);
    // A disabled value slider loses the side colours and is drawn grey. A missing one passes true
    // here, but drawSlider returns before using it.
    drawSlider(kHotValueSlider, settingValue, kSettingValueMax + 1, !valueSlider || valueSlider->disabled == 0);
}

void cUnitPanel::drawSlider(int32_t hotspot, int32_t value, int32_t steps, bool sideColours) {
    const tHotspot* h = settings_page::hotspotAt(hotspot);
    if (!h || !graphicsLib || !dirtyCells || !dirtyCells->hotspotDirty(false, h->x, h->y, h->w, h->h)) return;
    // The rectangle takes right and bottom edges, not sizes: a 100 by 8 slider at 10,20 becomes
    // 10,20,110,28.
    const tRect area{h->x, h->y, h->x + h->w, h->y + h->h};
    drawBarSegments(*graphicsLib, planBar(area, value, steps, 0, sideColours ? localBarRamp() : BAR_GREY));
}

// --- page 4 ---------------------------------------------------------------------

void cUnitPanel::resetHelpKeys() {
    helpKeyScroll = 0;
    helpKeyThumb = 0;
    // The count is copied here and the scrolling code relies on that copy, so a list loaded later
    // needs another reset. Without a list it is 0 and nothing scrolls.
    helpKeyCount = helpKeys_ ? helpKeys_->count() : 0;
}

namespace {
namespace settings_page {
int32_t trackHeight() {
    const tHotspot* h = hotspotAt(kHotHelpKeysTrack);
    // A missing track gives height 0, which leaves the thumb no room and keeps it at the top.
    return h ? h->h : 0;
}
int32_t thumbHeight() { return posY(kThumbHeight); }
}  // namespace settings_page
}  // namespace

void cUnitPanel::helpKeysUp() {
    using namespace settings_page;
    if (helpKeyScroll > 0) --helpKeyScroll;
    // Every visible row shifts by one entry, so the whole panel area is marked rather than a
    // single row.
    markConstRect(kPanelAt, kPanelSize);
    helpKeyThumb = helpKeyThumbFor(helpKeyScroll, helpKeyCount, trackHeight(), thumbHeight());
}

void cUnitPanel::helpKeysDown() {
    using namespace settings_page;
    // Stops once the last entry stands on the bottom row; a list that fits on one page never
    // moves.
    if (helpKeyScroll + kHelpKeyRows < helpKeyCount) ++helpKeyScroll;
    markConstRect(kPanelAt, kPanelSize);
    helpKeyThumb = helpKeyThumbFor(helpKeyScroll, helpKeyCount, trackHeight(), thumbHeight());
}

void cUnitPanel::helpKeysDrag() {
    using namespace settings_page;
    // Marked before the early return and even when the row stays the same, because the thumb can
    // move by less than one row.
    redrawHotspot(kHotHelpKeysTrack);
    const int32_t last = helpKeyCount - kHelpKeyRows;
    // A list that fits on the page has nowhere to go: the thumb stays at the top.
    if (last <= 0) return;
    // With 30 possible scroll positions beyond the first, a click halfway down gives row 15, and
    // 100 percent lands exactly on the last.
    const int32_t target = last * std::clamp(mouseState.event.yPercent, 0, 100) / 100;
    // One row per step, as the buttons move it; each step moves or the list ends.
    for (int32_t guard = helpKeyCount; helpKeyScroll != target && guard > 0; --guard) {
        if (helpKeyScroll < target) helpKeysDown();
        else helpKeysUp();
    }
    // Never below zero, because std::clamp requires its upper bound not to lie under the lower
    // one.
    const int32_t room = std::max(0, trackHeight() - thumbHeight());
    // Replaces the thumb offset the steps computed, so it follows the pointer instead of jumping
    // from row to row. Half the height centres it: with track 100 and thumb 20, dy 55 gives 45, dy
    // 5 gives 0 and dy 98 gives 80.
    helpKeyThumb = std::clamp(mouseState.event.dy - thumbHeight() / 2, 0, room);
}

void cUnitPanel::drawHelpKeys() {
    using namespace settings_page;
    if (!sidePanel || sidePanel->page() != SIDEPAGE_HELP_KEYS || !graphicsLib || !dirtyCells) return;
    for (int32_t n = kHotHelpKeysUp; n <= kHotHelpKeysTrack; ++n) {
        const tHotspot* h = hotspotAt(n);
        if (!h || !dirtyCells->hotspotDirty(h->disabled != 0, h->x, h->y, h->w, h->h)) continue;
        const int32_t cell = h->cell[h->state & 3];
        if (cell != -1) graphicsLib->drawCellClipped(cell, h->x, h->y);
        // The thumb keeps its own colours; its number comes from a data file.
        const int32_t thumb = constant32(kThumbSprite);
        // Drawn after the track's cell so that it lies on top, and only when the number is a valid
        // sprite index.
        if (n == kHotHelpKeysTrack && thumb >= 0 && thumb < graphicsLib->spriteCount())
            graphicsLib->drawSpriteClipped(thumb, h->x, h->y + helpKeyThumb, graphicsLib->sprite(thumb).palette);
        countPanelDrawCall();
    }
    // Rows are tested one by one at this spacing, so a small dirty area redraws only the rows it
    // touches.
    const int32_t step = constant32(kRowHeight);
    const int32_t width = int16_t(uint32_t(constant32(kPanelSize)) & 0xFFFF);
    for (int32_t row = 0; row < kHelpKeyRows; ++row)
        if (dirtyCells->hotspotDirty(false, posX(kPanelAt), posY(kKeyAt) + row * step, width, step)) drawHelpKeyRow(row);
}

void cUnitPanel::drawHelpKeyRow(int32_t row) {
    using namespace settings_page;
    const int32_t entry = helpKeyScroll + row;
    // Rows past the end of a short list are left empty. The test asks the list itself, not the
    // stored helpKeyCount, so an outdated count can't index beyond it.
    if (!helpKeys_ || !fontLib || row < 0 || row >= kHelpKeyRows || entry < 0 || entry >= helpKeys_->count()) return;
    const tHelpKeyFields f = splitHelpKeyRow((*helpKeys_)[entry]);
    const int32_t dy = row * constant32(kRowHeight);
    const uint16_t* colours = interf ? interf->whiteTextColours[0] : whitePalette[0];
    const uint16_t* alternate = whitePalette[0];
    const int32_t keyWidth = fontLib->textWidth(0, f.key.c_str());
    const int32_t middleWidth = fontLib->textWidth(0, f.middle.c_str());
    // The three fields align differently: the key ends at its x, the middle is centred on its x
    // and the description starts at its x.
    fontLib->drawText(0, posX(kKeyAt) - keyWidth, posY(kKeyAt) + dy, f.key.c_str(), colours, alternate);
    fontLib->drawText(0, posX(kMiddleAt) - middleWidth / 2, posY(kMiddleAt) + dy, f.middle.c_str(), colours, alternate);
    fontLib->drawText(0, posX(kDescriptionAt), posY(kDescriptionAt) + dy, f.description.c_str(), colours, alternate);
    countPanelDrawCall();
}

void cUnitPanel::releaseHelpKeys() {
    if (helpKeys_) {
        // The list's contents are released before the object is deleted; clearing the pointer
        // makes a second call harmless and stops drawHelpKeyRow.
        helpKeys_->release();
        delete helpKeys_;
        helpKeys_ = nullptr;
    }
    // A zero count also keeps the scroll buttons and the drag from moving through a list that is
    // gone.
    helpKeyScroll = helpKeyCount = helpKeyThumb = 0;
}

// --- the links ------------------------------------------------------------------

bool unitPanelSettingsControl(int32_t button) {
    if (!unitPanel) return false;
    if (button == 28) {
        uint16_t ids[kMaxSelection];
        // The inner call fills ids and returns how many it wrote, so the array is ready when
        // loadSettings reads it.
        unitPanel->loadSettings(ids, command_orders::selected(ids));
    } else if ((button >= kHotSettingsFirst && button <= 348) || button == 350) {
        unitPanel->settingsControl(button);
    } else if (button == kHotHelpKeysUp) {
        unitPanel->helpKeysUp();
    } else if (button == kHotHelpKeysDown) {
        unitPanel->helpKeysDown();
    } else if (button == kHotHelpKeysTrack) {
        unitPanel->helpKeysDrag();
    } else {
        // False tells the caller that the button was not handled here; 349 and 351 fall outside
        // the settings test above.
        return false;
    }
    return true;
}

void unitPanelSetExit(int32_t x, int32_t y, uint8_t route) {
    // The route arrives as a byte, so setExit's fallback to 255 never applies on this path; its
    // check of x and y still does.
    if (unitPanel) unitPanel->setExit(x, y, route);
}

void refreshUnitPanelSettingsPage() {
    if (unitPanel) unitPanel->refreshSettingsPage();
}
