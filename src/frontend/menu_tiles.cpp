// The dirty-tile grid of the menu frame.
#include "frontend/menu_tiles.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Clamps an inclusive rectangle to the screen; false when it lies off screen.
bool clampToScreen(int& left, int& top, int& right, int& bottom) {
    // The edges are inclusive, yet a right or bottom of exactly 0 already counts as off screen,
    // which is the rule the header gives for markRect.
    if (bottom <= 0 || top >= kMenuHeight || right <= 0 || left >= kMenuWidth) return false;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, kMenuWidth - 1);
    bottom = std::min(bottom, kMenuHeight - 1);
    return true;
}

}  // namespace

void cDirtyTiles::markRect(int left, int top, int right, int bottom) {
    if (!clampToScreen(left, top, right, bottom)) return;
    // Clamping comes first, so the divisions give columns 0..19 and rows 0..14 and no index leaves
    // flags_. A rectangle from x 30 to 65 marks columns 0, 1 and 2.
    for (int c = left / kTileSize; c <= right / kTileSize; ++c)
        for (int r = top / kTileSize; r <= bottom / kTileSize; ++r) flags_[c * kTileRows + r] = 1;
}

int cDirtyTiles::isAreaDirty(int x, int y, int w, int h) const {
    // The size becomes an inclusive edge: x 0 with w 32 ends at 31 and so tests column 0 alone.
    int left = x, top = y, right = x + w - 1, bottom = y + h - 1;
    if (!clampToScreen(left, top, right, bottom)) return 0;
    for (int c = left / kTileSize; c <= right / kTileSize; ++c)
        for (int r = top / kTileSize; r <= bottom / kTileSize; ++r)
            if (flags_[c * kTileRows + r]) return 1;
    return 0;
}

int cDirtyTiles::count() const {
    return int(std::count_if(std::begin(flags_), std::end(flags_), [](uint8_t f) { return f != 0; }));
}

void cDirtyTiles::clear() { std::memset(flags_, 0, sizeof flags_); }
