// Drawing of the espionage panel: the LOCK area preview over the battle view
// and the steal list with its scroll bar.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/surface.h"
#include "world/intelligence.h"

class cGraphicsLib;
class cFontLib;

constexpr int kStealPanelRows = 5;

// The screen rectangle of a previewed building's footprint in a view whose
// top-left map pixel is (viewX, viewY).
tRect areaObjectRect(const tAreaPreview& preview, int viewX, int viewY);
// Draws one previewed building highlighted (a live one in red, a remembered
// one in amber); returns the rectangle drawn so its tiles can be redrawn.
tRect drawAreaObject(cGraphicsLib& lib, const tAreaPreview& preview, int viewX, int viewY);
// Draws every record of the preview; the rectangles drawn, for marking tiles.
std::vector<tRect> drawAreaPreview(cGraphicsLib& lib, const std::vector<tAreaPreview>& preview, int viewX, int viewY);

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
