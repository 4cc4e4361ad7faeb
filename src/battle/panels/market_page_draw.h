// Drawing of the market page: the offer symbols on their buttons, the page's
// offer grid and the sale tooltip of the sell mode.
#pragma once
#include <cstdint>

#include "engine/surface.h"
#include "world/works/market.h"

class cGraphicsLib;
class cFontLib;

constexpr int kOfferSymbolSize = 40;
constexpr int kFirstOfferButton = 129;

// Colours and font of the page and tooltip. The palettes are font palettes
// (entries 1..255); null palettes draw no text.
struct tMarketDrawStyle {
    int font = 0;
    uint16_t fill = 0x2945;      // tooltip and button background
    uint16_t outline = 0xC618;
    const uint16_t* text = nullptr;
    const uint16_t* highlight = nullptr;
    // The picture cell of a good's symbol, or -1 to draw the plain badge.
    int (*symbolCell)(int32_t good) = nullptr;
};

// Draws the symbol of the offer behind button 129..136 at (x, y); 0 (nothing
// drawn) for another button or an empty slot.
int drawOfferSymbol(cGraphicsLib& lib, const cMarket& market, const tMarketDrawStyle& style, int button, int x, int y);
// The page's eight offer buttons from (x, y), two rows of four, each with its
// symbol and price; returns the rectangle covered.
tRect drawMarketPage(cGraphicsLib& lib, cFontLib* fonts, const cMarket& market, const tMarketDrawStyle& style, int x,
                     int y);

// The tooltip box of `lineCount` lines of `width` pixels beside the cursor:
// above it by (lines + 1) line heights + 12, below it when that leaves the
// clip rectangle, and always inside the clip rectangle.
tRect placeMarketTooltip(int lineCount, int width, int lineHeight, int cursorX, int cursorY, const tRect& clip);
// Draws a box of text lines beside the cursor, placed as above: filled,
// outlined, each line at (left + 4, top + 3 + line x line height), the width
// the widest line + 6. Returns its rectangle (empty for no lines).
tRect drawCursorTooltip(cGraphicsLib& lib, cFontLib* fonts, const char* const* lines, int lineCount,
                        const tMarketDrawStyle& style, int cursorX, int cursorY, const tRect& clip);
// Draws the shown tooltip at the cursor; returns its rectangle (empty when hidden).
tRect drawMarketTooltip(cGraphicsLib& lib, cFontLib* fonts, const tMarketTooltip& tooltip,
                        const tMarketDrawStyle& style, int cursorX, int cursorY, const tRect& clip);
