// Drawing of the targeting tooltip, the ICBM button and the steal list of the
// espionage panel.
#include "battle/panels/spy_panel_draw.h"

#include <algorithm>
#include <string>

#include "battle/screen/dirty_cells.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "objects/type_info.h"

namespace {

// These functions paint parts of the espionage interface and return the rectangle they covered.
// They keep no state of their own: the tooltip's previous rectangle lives with the caller in
// `shown`, and the list's count, scroll and rows come from the intelligence object through
// drawStealPanel. The list is painted back to front, first the panel, then each row with its name,
// then the bar and its thumb, so a changed order would hide the upper layers. In the button and
// the list the fills are drawn even without fonts or a text palette; only the text is left out.
constexpr uint16_t kPanelFill = 0x18C3;
constexpr uint16_t kRowFill = 0x2945;
constexpr uint16_t kBarFill = 0x4208;
constexpr uint16_t kThumbFill = 0xC618;

// Research 12 reads "#12" when there is no lookup or the lookup answers null. The string is
// returned by value, so a caller may use its c_str() only within the same full expression.
std::string rowName(const tStealPanelLayout& layout, int32_t research) {
    if (layout.researchName)
        if (const char* n = layout.researchName(research)) return n;
    return "#" + std::to_string(research);
}

}  // namespace

tRect drawTargetingTooltip(cGraphicsLib& lib, cFontLib* fonts, const std::vector<std::string>& lines,
                           const tMarketDrawStyle& style, int cursorX, int cursorY, const tRect& clip, tRect& shown,
                           cDirtyCells* cells) {
    // These pointers borrow the strings' own buffers, so `lines` must stay unchanged until the
    // tooltip is drawn.
    std::vector<const char*> text;
    text.reserve(lines.size());
    for (const std::string& line : lines) text.push_back(line.c_str());
    const tRect box = drawCursorTooltip(lib, fonts, text.data(), int(text.size()), style, cursorX, cursorY, clip);
    // All four edges are compared, so a box that only grew or shrank counts as moved too.
    const bool moved = box.left != shown.left || box.top != shown.top || box.right != shown.right ||
                       box.bottom != shown.bottom;
    // An empty old rectangle means that nothing was on screen last time, so there is nothing to
    // restore.
    if (moved && cells && shown.width() > 0 && shown.height() > 0)
        cells->redrawScreenRect(shown.left, shown.top, shown.width(), shown.height());
    shown = box;
    return box;
}

tRect drawIcbmButton(cGraphicsLib& lib, cFontLib* fonts, const std::string& text, const tMarketDrawStyle& style,
                     const tRect& button) {
    lib.fill(style.fill, &button);
    lib.drawFrame(button.left, button.top, button.width(), button.height(), style.outline);
    if (!fonts || !style.text) return button;
    // Starting with one empty line keeps lines.back() valid from the first character on. Two
    // breaks in a row leave a blank line between them.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\x02') lines.emplace_back();
        else lines.back() += c;
    }
    // With a font height of 12 a line takes 14 pixels, so two lines in a button 40 high start (40
    // - 28) / 2 = 6 pixels below its top.
    const int lineHeight = fonts->lineHeight(style.font) + 2;
    const int top = button.top + (button.height() - int(lines.size()) * lineHeight) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int w = fonts->textWidth(style.font, lines[i].c_str());
        fonts->drawText(style.font, button.left + (button.width() - w) / 2, top + int(i) * lineHeight,
                        lines[i].c_str(), style.text, style.highlight ? style.highlight : style.text);
    }
    return button;
}

int updateScrollThumbs(int32_t count, int32_t scroll, int trackHeight, int thumbHeight) {
    // With 12 entries the last scroll position is 7. On a track of 80 with a thumb of 16 the
    // travel is 64, so scroll 3 puts the thumb at 64 * 3 / 7 = 27.
    const int32_t last = count - kStealPanelRows;
    const int travel = std::max(0, trackHeight - thumbHeight);
    if (last <= 0) return 0;
    return int(int64_t(travel) * std::clamp(scroll, 0, last) / last);
}

tRect drawStealRows(cGraphicsLib& lib, cFontLib* fonts, const tStealPanelLayout& layout,
                    const std::vector<int32_t>& rows, int32_t count, int32_t scroll) {
    const bool scrolls = count > kStealPanelRows;
    const int height = kStealPanelRows * layout.rowHeight;
    const tRect panel{layout.x, layout.y, layout.x + layout.rowWidth + (scrolls ? layout.barWidth : 0),
                      layout.y + height};
    lib.fill(kPanelFill, &panel);
    // `rows` is read from its first entry, so it must already begin at the scroll position;
    // `scroll` only places the thumb. With fewer than five rows the rest stays plain panel.
    const int shown = std::min<int>(int(rows.size()), kStealPanelRows);
    for (int i = 0; i < shown; ++i) {
        const int top = layout.y + i * layout.rowHeight;
        const tRect row{layout.x + 1, top + 1, layout.x + layout.rowWidth - 1, top + layout.rowHeight - 1};
        lib.fill(kRowFill, &row);
        if (fonts && layout.text)
            fonts->drawText(layout.font, row.left + 3, row.top + 2, rowName(layout, rows[size_t(i)]).c_str(),
                            layout.text, layout.text);
    }
    if (scrolls) {
        const int barX = layout.x + layout.rowWidth;
        const tRect bar{barX, layout.y, barX + layout.barWidth, layout.y + height};
        lib.fill(kBarFill, &bar);
        const int thumbTop = layout.y + updateScrollThumbs(count, scroll, height, layout.thumbHeight);
        const tRect thumb{barX + 1, thumbTop, barX + layout.barWidth - 1, thumbTop + layout.thumbHeight};
        lib.fill(kThumbFill, &thumb);
    }
    return panel;
}

tRect drawStealPanel(cGraphicsLib& lib, cFontLib* fonts, const tStealPanelLayout& layout, const cIntelligence& intel,
                     int32_t player, int32_t side) {
    return drawStealRows(lib, fonts, layout, intel.refreshStealListRows(player, side), intel.stealCount(player, side),
                         intel.stealScroll(side));
}
