// The market's and the espionage panel's cursor tooltips.
#include "battle/panels/panel_tooltips.h"

#include <string>
#include <vector>

#include "battle/commands/bat_info.h"
#include "battle/screen/dirty_cells.h"
#include "battle/panels/help_tips.h"
#include "battle/input/mouse_input.h"
#include "battle/input/recycle_tag.h"
#include "battle/screen/screen_composition.h"
#include "battle/panels/spy_panel_draw.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "world/works/market.h"
#include "world/intel/intelligence.h"

namespace {

// Draws the sale and espionage boxes at the cursor once a frame, between the help tips and the
// recycle tag. Each box has a rectangle that outlives the frame; it tells clearBox which part of
// the view to compose again once the box is gone. drawPanelTooltips picks the boxes by order mode,
// and drawBox either draws the lines or clears the old rectangle.
constexpr uint16_t kFill = 0x2104, kFrame = 0xFFFF;

tRect marketShown{}, spyShown{};

// Turns position and size into edges: x 10 with width 50 gives a right edge of 60.
tRect clipRect(const tTooltipClip& c) { return {c.x, c.y, c.x + c.width, c.y + c.height}; }

tMarketDrawStyle style() {
    tMarketDrawStyle s;
    s.fill = kFill;
    s.outline = kFrame;
    s.text = interf ? interf->whiteTextColours[0] : nullptr;
    s.highlight = interf ? interf->yellowTextColours : nullptr;
    return s;
}

// A box that went away: the view under it is composed again.
void clearBox(tRect& shown) {
    if (dirtyCells && shown.width() > 0 && shown.height() > 0)
        dirtyCells->redrawScreenRect(shown.left, shown.top, shown.width(), shown.height());
    // Emptying the rectangle makes repeated calls harmless: the next one finds no width and asks
    // for no redraw.
    shown = {};
}

// The map cell under the cursor.
void cursorCell(int& x, int& y) {
    const cVideoControl* v = videoControl;
    const int px = mouseState.input.x - (v ? v->viewX : 0), py = mouseState.input.y;
    // Division rounds towards zero, so a small negative offset would land in cell 0; it is set to
    // -1 before the scroll position is added.
    x = (px < 0 ? -1 : px / kScreenCellWidth) + (v ? v->scrollCellX : 0);
    y = (py < 0 ? -1 : py / kScreenCellHeight) + (v ? v->scrollCellY : 0);
}

// The caller must have checked market. A hidden tooltip gives no lines, which makes drawBox clear
// the box.
std::vector<std::string> marketLines() {
    const tMarketTooltip& t = market->tooltip();
    std::vector<std::string> lines;
    if (!t.shown) return lines;
    for (int32_t i = 0; i < t.lineCount && i < kMarketTooltipLines; ++i) lines.emplace_back(t.lines[i]);
    return lines;
}

void drawBox(const std::vector<std::string>& lines, const tTooltipClip& clip, tRect& shown) {
    if (lines.empty() || !graphicsLib) {
        clearBox(shown);
        return;
    }
    drawTargetingTooltip(*graphicsLib, fontLib, lines, style(), mouseState.input.x, mouseState.input.y,
                         clipRect(clip), shown, dirtyCells);
}

}  // namespace

void drawPanelTooltips() {
    drawHelpTips();
    // Without interf the mode is 0xFFFF, outside the spy range, so the later reads through interf
    // are not reached.
    const int32_t mode = interf ? interf->orderMode : 0xFFFF;
    if (market && mode == kSellOrderMode) {
        // The text must be built before marketLines reads the tooltip.
        market->buildSaleText(mouseState.hitObject);
        drawBox(marketLines(), market->tooltipClip(), marketShown);
    } else {
        clearBox(marketShown);
    }
    if (intelligence && mode >= kFirstSpyOrderMode && mode <= kLastSpyOrderMode && interf->selectionCount == 1) {
        int x = 0, y = 0;
        cursorCell(x, y);
        const std::vector<std::string> lines =
            intelligence->tooltipLines(mode, interf->selectionIds[0], mouseState.hitObject, x, y);
        drawBox(lines, intelligence->tooltipClip(), spyShown);
    } else {
        // Also reached when the selection is not exactly one unit, so the old box goes away then
        // too.
        clearBox(spyShown);
    }
    drawRecycleTag();
}

void forgetMarketTooltip() { clearBox(marketShown); }

const tRect& shownMarketTooltip() { return marketShown; }
const tRect& shownSpyTooltip() { return spyShown; }
