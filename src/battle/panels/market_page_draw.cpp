// Drawing of the market page's offers and the sell mode's sale tooltip.
#include "battle/panels/market_page_draw.h"

#include <algorithm>
#include <cstdio>

#include "engine/font_lib.h"
#include "engine/graphics_lib.h"

namespace {

// Width and height are the grid's pitch; the drawn button is one pixel smaller on each side.
constexpr int kButtonWidth = 56;
constexpr int kButtonHeight = 64;
constexpr int kButtonsPerRow = 4;
constexpr int kCursorHeight = 20;  // the box below the cursor starts under it

// A distinct colour per good so plain badges tell the goods apart.
uint16_t goodColour(int32_t good) {
    static const uint16_t colours[kMarketGoods] = {0x051F, 0x07E0, 0xF800, 0xFFE0, 0xF81E, 0x07FF,
                                                   0xFC00, 0x8010, 0x0410, 0x8400, 0x041F};
    // The clamp keeps the index inside the table for any good number.
    return colours[std::clamp<int32_t>(good, 0, kMarketGoods - 1)];
}

void drawBadge(cGraphicsLib& lib, int32_t good, int x, int y) {
    const tRect r{x, y, x + kOfferSymbolSize, y + kOfferSymbolSize};
    lib.fill(goodColour(good), &r);
    lib.drawFrame(x, y, kOfferSymbolSize, kOfferSymbolSize, 0xFFFF);
    // The good's number as pips, so the badge reads without a font.
    for (int32_t i = 0; i <= good; ++i) {
        // Six pips to a row, each 4 pixels square and 6 apart. Good 7 gets eight pips, the last at
        // column 1 of the second row, from (x + 10, y + 10) to (x + 14, y + 14).
        const tRect pip{x + 4 + (i % 6) * 6, y + 4 + (i / 6) * 6, x + 8 + (i % 6) * 6, y + 8 + (i / 6) * 6};
        lib.fill(0x0000, &pip);
    }
}

// Without a font every line measures 0, so a tooltip box shrinks to its margins.
int lineWidth(cFontLib* fonts, int font, const char* line) {
    return fonts ? fonts->textWidth(font, line) : 0;
}

}  // namespace

// The result also tells drawMarketPage whether the slot has an offer to price. Button 131 is slot
// 2.
int drawOfferSymbol(cGraphicsLib& lib, const cMarket& market, const tMarketDrawStyle& style, int button, int x,
                    int y) {
    const int slot = button - kFirstOfferButton;
    if (slot < 0 || slot >= kMarketSlots) return 0;
    const int32_t good = market.offer(slot);
    if (good < 0 || good >= kMarketGoods) return 0;
    const int cell = style.symbolCell ? style.symbolCell(good) : -1;
    // No callback, -1 or a cell beyond the loaded ones all fall back to the badge, so an offer is
    // never left without a symbol.
    if (cell >= 0 && cell < lib.cellCount())
        lib.drawCellKeyed(cell, x, y);
    else
        drawBadge(lib, good, x, y);
    return 1;
}

tRect drawMarketPage(cGraphicsLib& lib, cFontLib* fonts, const cMarket& market, const tMarketDrawStyle& style, int x,
                     int y) {
    for (int slot = 0; slot < kMarketSlots; ++slot) {
        // Slot 5 falls in column 1 of row 1, at (x + 56, y + 64).
        const int bx = x + (slot % kButtonsPerRow) * kButtonWidth;
        const int by = y + (slot / kButtonsPerRow) * kButtonHeight;
        const tRect r{bx + 1, by + 1, bx + kButtonWidth - 1, by + kButtonHeight - 1};
        lib.fill(style.fill, &r);
        lib.drawFrame(r.left, r.top, r.width(), r.height(), style.outline);
        const int sx = bx + (kButtonWidth - kOfferSymbolSize) / 2;
        // The button's background and frame are already drawn, so an empty slot still shows as a
        // blank button. Going on also means that goodPrice is asked only about a good that has
        // passed the range check.
        if (!drawOfferSymbol(lib, market, style, kFirstOfferButton + slot, sx, by + 4)) continue;
        if (!fonts || !style.text) continue;
        char price[16];
        std::snprintf(price, sizeof price, "$%d", market.goodPrice(market.offer(slot)));
        const int w = fonts->textWidth(style.font, price);
        // The symbol ends at by + 44, which leaves 4 pixels above the price.
        fonts->drawText(style.font, bx + (kButtonWidth - w) / 2, by + kOfferSymbolSize + 8, price, style.text,
                        style.highlight ? style.highlight : style.text);
    }
    // Rounds up, so a partly filled last row still counts in the returned rectangle.
    const int rows = (kMarketSlots + kButtonsPerRow - 1) / kButtonsPerRow;
    return {x, y, x + kButtonsPerRow * kButtonWidth, y + rows * kButtonHeight};
}

tRect placeMarketTooltip(int lineCount, int width, int lineHeight, int cursorX, int cursorY, const tRect& clip) {
    const int height = lineCount * lineHeight + 6;
    int left = cursorX + 8;
    // Two lines of height 12 at cursor y 100 give a box 30 high with its top at 52. If the clip
    // rectangle starts at 60, the top moves to 120, below the cursor.
    int top = cursorY - ((lineCount + 1) * lineHeight + 12);
    if (top < clip.top) top = cursorY + kCursorHeight;
    // The lower limit is applied last, so a box larger than the clip rectangle keeps its left and
    // top edges inside and runs over on the right or bottom.
    left = std::max(clip.left, std::min(left, clip.right - width));
    top = std::max(clip.top, std::min(top, clip.bottom - height));
    return {left, top, left + width, top + height};
}

tRect drawCursorTooltip(cGraphicsLib& lib, cFontLib* fonts, const char* const* lines, int lineCount,
                        const tMarketDrawStyle& style, int cursorX, int cursorY, const tRect& clip) {
    if (lineCount <= 0) return {};
    const int lineHeight = fonts ? fonts->lineHeight(style.font) + 2 : 10;
    int widest = 0;
    for (int i = 0; i < lineCount; ++i) widest = std::max(widest, lineWidth(fonts, style.font, lines[i]));
    // The 6 extra pixels are the side margins: text starts 4 from the left, which leaves 2 on the
    // right of the widest line.
    const tRect box = placeMarketTooltip(lineCount, widest + 6, lineHeight, cursorX, cursorY, clip);
    if (box.width() <= 0 || box.height() <= 0) return {};
    lib.fill(style.fill, &box);
    lib.drawFrame(box.left, box.top, box.width(), box.height(), style.outline);
    for (int i = 0; fonts && style.text && i < lineCount; ++i)
        fonts->drawText(style.font, box.left + 4, box.top + 3 + i * lineHeight, lines[i], style.text,
                        style.highlight ? style.highlight : style.text);
    return box;
}

tRect drawMarketTooltip(cGraphicsLib& lib, cFontLib* fonts, const tMarketTooltip& tooltip,
                        const tMarketDrawStyle& style, int cursorX, int cursorY, const tRect& clip) {
    // The clamp bounds the loop that fills the fixed array below. A count of 0 passes through and
    // drawCursorTooltip then returns an empty rectangle.
    const int lines = std::clamp<int32_t>(tooltip.lineCount, 0, kMarketTooltipLines);
    if (!tooltip.shown) return {};
    const char* text[kMarketTooltipLines];
    for (int i = 0; i < lines; ++i) text[i] = tooltip.lines[i];
    return drawCursorTooltip(lib, fonts, text, lines, style, cursorX, cursorY, clip);
}
