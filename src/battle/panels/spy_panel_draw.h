// Drawing of the espionage panel: the targeting tooltip, the ICBM button and
// the steal list with its scroll bar (the LOCK area preview over the battle
// view is the screen's: battle/screen/area_preview.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle/panels/market_page_draw.h"
#include "engine/surface.h"
#include "world/intel/intelligence.h"

class cGraphicsLib;
class cFontLib;
class cDirtyCells;

constexpr int kStealPanelRows = 5;

// The targeting tooltip: the lines (the reason or the odds) in a box beside
// the cursor, kept inside the clip. `shown` is the rectangle it covered last
// frame; when the box moves or goes, that rectangle's screen cells are
// composed again (with `cells`). Returns the new rectangle, also kept in
// `shown` (empty for no lines).
tRect drawTargetingTooltip(cGraphicsLib& lib, cFontLib* fonts, const std::vector<std::string>& lines,
                           const tMarketDrawStyle& style, int cursorX, int cursorY, const tRect& clip, tRect& shown,
                           cDirtyCells* cells);
// The ICBM operation's button: its text split at the line breaks (byte 2),
// each line centred in the button; returns the button's rectangle.
tRect drawIcbmButton(cGraphicsLib& lib, cFontLib* fonts, const std::string& text, const tMarketDrawStyle& style,
                     const tRect& button);

// The steal list's place on the screen and its look.
struct tStealPanelLayout {
    int x = 0, y = 0;
    int rowWidth = 160, rowHeight = 16;
    int barWidth = 12, thumbHeight = 16;
    int font = 0;
    const uint16_t* text = nullptr;  // font palette; null draws no names
    // A research's name; null or a null answer shows its number.
    const char* (*researchName)(int32_t research) = nullptr;
};

// The thumb's top on a track of `trackHeight` pixels: 0 at the first scroll
// position, trackHeight - thumbHeight at the last (count - 5).
int updateScrollThumbs(int32_t count, int32_t scroll, int trackHeight, int thumbHeight);
// Draws the rows from `scroll` on (at most five), and the scroll bar with its
// thumb when there are more than five; returns the rectangle covered.
tRect drawStealRows(cGraphicsLib& lib, cFontLib* fonts, const tStealPanelLayout& layout,
                    const std::vector<int32_t>& rows, int32_t count, int32_t scroll);
// The centre's steal list for the local player and the centre's side.
tRect drawStealPanel(cGraphicsLib& lib, cFontLib* fonts, const tStealPanelLayout& layout, const cIntelligence& intel,
                     int32_t player, int32_t side);
