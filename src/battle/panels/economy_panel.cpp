// The economy panel's frame step and drawing.
#include "battle/panels/economy_panel.h"

#include <algorithm>
#include <cstdio>

#include "base/const_table.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/running_battle.h"
#include "battle/panels/connection_panel.h"
#include "battle/commands/system_command_road.h"
#include "battle/frame/menu_draw.h"
#include "battle/input/mouse_input.h"
#include "battle/commands/multi.h"
#include "battle/screen/screen_composition.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "world/economy/economy.h"
#include "world/player_table.h"

namespace {

// Runs the economy panel each frame and paints the parts of it that are dirty. The frame step
// hands the click and a copy of the pending command to the economy, places a changed command in
// the shared slot, and on later frames watches that slot to tell the economy when the command has
// gone. Drawing reads the slide state and slider levels back from the economy. The functions at
// the end mark rows, switch hotspots and move the panel by shifting the same constants entries the
// drawing reads, so both must keep using the same entry numbers.
constexpr int kEconomyFont = 2;
constexpr int32_t kSliderSteps = 101;
constexpr int32_t kMaintLabel = 296, kResearchLabel = 297;

// What this step placed in the pending slot, to learn whether the send road took it.
tSystemCommand placedSlider;

// The 16-bit constant i (the table's halves counted one by one).

bool panelHotspot(int n) { return n >= HS_ECO_MONEY && n <= HS_ECO_CLOSE; }

// A placed command ends in one of three ways: still in the slot, keep waiting; slot empty, report
// it as sent; another command in the slot, forget it without a report.
void noteSentSlider() {
    // The send road empties the slot each pass: a slider command that is gone was sent.
    const uint8_t* slot = interf->pendingSystemCommand.bytes;
    if (placedSlider.code == 0) return;
    if (slot[0] == placedSlider.code && slot[1] == placedSlider.value) return;  // still waiting
    if (slot[0] == 0) economy->commandSent(placedSlider.code, placedSlider.value);
    // Cleared after either outcome, so one placed command is reported at most once.
    placedSlider = {};
}

void drawRightAligned(int right, int y, const char* s) {
    if (!fontLib || !interf) return;
    fontLib->drawText(kEconomyFont, right - fontLib->textWidth(kEconomyFont, s), y, s, interf->symbolColoursNormal,
                      interf->symbolColoursNormal);
}

bool hotspotIsDirty(int n) {
    // This also guards the callers: drawHotspotSprite reads hotspotLib without a check of its own
    // once this has returned true.
    if (!hotspotLib || !videoControl || n >= hotspotLib->count()) return false;
    const tHotspot& h = hotspotLib->hotspot(n);
    return videoControl->cells.hotspotDirty(h.disabled != 0, h.x, h.y, h.w, h.h);
}

void drawMoney() {
    if (!hotspotIsDirty(HS_ECO_MONEY) || !players) return;
    const tPlayerInfo* info = players->info(players->localPlayer());
    char s[16];
    // A missing player record shows as 0 credits.
    std::snprintf(s, sizeof s, "%d", info ? info->credits : 0);
    drawRightAligned(constant16(232), constant16(233), s);
}

void drawSliderRow(int32_t label, int xEntry, int valueEntry, int32_t level) {
    // Each entry number names a pair, x first and y in the next entry: row 240 takes its y from
    // 241, and value 244 its right edge from 244 and its y from 245.
    const int x = constant16(xEntry), y = constant16(xEntry + 1);
    // The dirty cells count from the view's left edge while the text is placed on the screen,
    // hence viewX is taken off for the test only. drawBackground does the reverse and adds it when
    // drawing.
    if (!videoControl || !videoControl->cells.rectDirty(x - videoControl->viewX, y, constant16(248), constant16(249))) return;
    if (fontLib && strings && label < strings->count())
        fontLib->drawText(kEconomyFont, x, y, (*strings)[label], interf->symbolColoursNormal, interf->symbolColoursNormal);
    char s[8];
    std::snprintf(s, sizeof s, "%d%%", level);
    drawRightAligned(constant16(valueEntry), constant16(valueEntry + 1), s);
}

void drawHotspotSprite(int n) {
    if (!hotspotIsDirty(n) || !graphicsLib) return;
    const tHotspot& h = hotspotLib->hotspot(n);
    if (h.cell[h.state & 3] >= 0) graphicsLib->drawCellClipped(h.cell[h.state & 3], h.x, h.y);
}

// The panel's background cells of each covered column; the open panel hangs
// above its lower edge.
void drawBackground(bool open) {
    const cVideoControl& v = *videoControl;
    // The open panel's cells slide with it: if panelY is 300 and entry 237 holds 340, the shift is
    // -40 and row 2 is drawn at 48 - 40 = 8.
    const int32_t shift = open ? economy->panelY() - constant16(237) : 0;
    for (int c = v.panel.econFirstColumn; c < v.panel.econFirstColumn + v.panel.econColumns && c < kScreenColumns; ++c) {
        const int rowsHere = open ? v.econRows2[c] : v.econRows1[c];
        for (int r = 0; r < rowsHere && r < kScreenRows; ++r) {
            // Cells are stored column by column, kScreenRows to a column, so r walks down
            // neighbouring entries.
            const int16_t cell = (open ? v.panel.econCells2 : v.panel.econCells1)[c * kScreenRows + r];
            const int y = r * 24 + shift;
            if (cell < 0 || !v.cells.rectDirty(c * 48, y, 48, 24)) continue;
            graphicsLib->drawCellClipped(cell, v.viewX + c * 48, y);
        }
    }
}

}  // namespace

void runEconomyPanel(int32_t now) {
    if (!economy || !interf) return;
    // Must come before the tick: a command placed below overwrites placedSlider, and the fate of
    // the earlier one would be lost.
    noteSentSlider();
    tPanelClick click;
    const bool clicked = mouseState.clickKind == CLICK_HOTSPOT && panelHotspot(mouseState.event.hotspot);
    if (clicked) click.hotspot = mouseState.event.hotspot, click.xPercent = mouseState.event.xPercent;
    const uint8_t* slot = interf->pendingSystemCommand.bytes;
    // The economy works on a copy; the slot itself changes only through placeSystemCommand below.
    tSystemCommand pending;
    pending.code = slot[0];
    pending.value = slot[1];
    pending.playerByte = slot[2];
    const tSystemCommand before = pending;
    economy->panelTick(now, clicked ? &click : nullptr, multi ? multi->tickSyncAtual : 0, pending);
    // An untouched copy is not placed again. Otherwise a command waiting from elsewhere would be
    // taken for the panel's own and reported to the economy as sent.
    if (pending.code == before.code && pending.value == before.value && pending.playerByte == before.playerByte) return;
    const uint8_t cmd[3] = {uint8_t(pending.code), uint8_t(pending.value), pending.playerByte};
    // Remembered only if the slot took it, so a refused command is never reported as sent.
    if (placeSystemCommand(cmd, 3)) placedSlider = pending;
}

void runEconomyPanel() { runEconomyPanel(battleTimer() ? int32_t(battleTimer()->getTicks()) : 0); }

void drawEconomyPanel() {
    if (!economy || !interf || !videoControl || !graphicsLib) return;
    const bool open = economy->panelState() != PANEL_CLOSED;
    // Background first, then sprites and bars, then the numbers and labels, since each is painted
    // over the one before.
    drawBackground(open);
    if (!open) {
        drawHotspotSprite(HS_ECO_MONEY);
        drawHotspotSprite(HS_ECO_OPEN);
        return drawMoney();
    }
    for (int n = HS_ECO_MONEY; n <= HS_ECO_CLOSE; ++n)
        if (hotspotLib && n < hotspotLib->count() && !hotspotLib->hotspot(n).disabled) drawHotspotSprite(n);
    drawHotspotBar(HS_ECO_MAINT_BAR, economy->maintSlider(), kSliderSteps);
    drawHotspotBar(HS_ECO_RES_BAR, economy->resSlider(), kSliderSteps);
    drawMoney();
    drawSliderRow(kMaintLabel, 240, 244, economy->maintSlider());
    drawSliderRow(kResearchLabel, 242, 246, economy->resSlider());
}

namespace {

// Takes a plain function pointer, so the lambdas passed in may not capture anything. Each hotspot
// is marked dirty after its change so that the drawing picks it up.
void forPanelHotspots(int first, int last, void (*op)(tHotspot&)) {
    if (!hotspotLib) return;
    for (int n = first; n <= last && n < hotspotLib->count(); ++n) {
        op(hotspotLib->hotspot(n));
        hotspotLib->markDirty(n);
    }
}

// The map's top edge under the panel follows it while it is open, so clicks
// there reach the panel and not the map.
void coverViewColumns(bool open) {
    if (!videoControl) return;
    // Opening adds this drop and closing takes the same amount off, so the calls must alternate;
    // two openings in a row would leave the map's edge too low. moveEconomyPanel does not shift
    // entries 234 to 238, which keeps the two amounts equal across a slide.
    const int32_t drop = constant16(237) - constant16(235);
    const int32_t x0 = constant16(234), w = constant16(238);
    for (int32_t x = std::max(0, x0); x < x0 + w && x < 1024; ++x) videoControl->panel.mapTop[x] += open ? drop : -drop;
}

}  // namespace

void markEconomyRow(int32_t row) {
    if (!graphicsLib) return;
    // Any row other than PANEL_ROW_MAINT counts as the research row. The rectangle uses the same
    // entries that drawSliderRow tests.
    const int32_t x = row == PANEL_ROW_MAINT ? 240 : 242;
    graphicsLib->addDirtyRect(constant16(x), constant16(x + 1), constant16(248), constant16(249));
}

// Expects the steps in the order opening, opened, closing, closed. Hotspots are hidden while the
// panel slides and shown again when it rests; the map's edge changes on opened and closing, so the
// wider cover lasts only while the panel is fully open.
void showEconomyHotspots(int32_t step) {
    switch (step) {
        case PANEL_SHOW_OPENING:
            forPanelHotspots(HS_ECO_MONEY, HS_ECO_OPEN, [](tHotspot& h) { h.disabled = 0, h.state = 0, h.hidden = 1; });
            forPanelHotspots(HS_ECO_CLOSE, HS_ECO_CLOSE, [](tHotspot& h) { h.hidden = 1; });
            break;
        case PANEL_SHOW_OPENED:
            forPanelHotspots(HS_ECO_MONEY, HS_ECO_OPEN, [](tHotspot& h) { h.hidden = 0; });
            forPanelHotspots(HS_ECO_CLOSE, HS_ECO_CLOSE, [](tHotspot& h) { h.disabled = 0, h.state = 0, h.hidden = 0; });
            forPanelHotspots(HS_ECO_OPEN, HS_ECO_OPEN, [](tHotspot& h) { h.disabled = 1; });
            coverViewColumns(true);
            break;
        case PANEL_SHOW_CLOSING:
            forPanelHotspots(HS_ECO_MONEY, HS_ECO_CLOSE, [](tHotspot& h) { h.hidden = 1, h.state = 0; });
            coverViewColumns(false);
            break;
        case PANEL_SHOW_CLOSED:
            // Disables the whole range first and then brings back the money and the open button,
            // so this order matters.
            forPanelHotspots(HS_ECO_MONEY, HS_ECO_CLOSE, [](tHotspot& h) { h.disabled = 1; });
            forPanelHotspots(HS_ECO_MONEY, HS_ECO_MONEY, [](tHotspot& h) { h.disabled = 0, h.state = 0, h.hidden = 0; });
            forPanelHotspots(HS_ECO_OPEN, HS_ECO_OPEN, [](tHotspot& h) { h.disabled = 0, h.state = 0, h.hidden = 0; });
            break;
        default: break;
    }
}

void moveEconomyPanel(int32_t dy) {
    if (connectionPanel) connectionPanel->shift(dy);
    // These are the y entries of the money, the two labels and the two values; their x entries
    // stay. The hotspots below move by the same dy, so texts and click areas stay aligned, and
    // successive calls add up.
    for (int32_t i : {233, 241, 243, 245, 247}) shiftConstant16(i, dy);
    if (!hotspotLib) return;
    for (int n = HS_ECO_MONEY; n <= HS_ECO_CLOSE && n < hotspotLib->count(); ++n) hotspotLib->hotspot(n).y += dy;
}
