// The menu's 20 x 15 grid of dirty 32 x 32 tiles: everything on a menu screen
// is redrawn and presented through it, so a still menu costs nothing.
#pragma once
#include <cstdint>

constexpr int kMenuWidth = 640, kMenuHeight = 480;
constexpr int kTileSize = 32, kTileColumns = 20, kTileRows = 15;

class cDirtyTiles {
public:
    // Marks the tiles under the rectangle, right and bottom inclusive; a
    // rectangle wholly off screen (right or bottom at 0 or less) marks nothing.
    void markRect(int left, int top, int right, int bottom);
    void markArea(int x, int y, int w, int h) { markRect(x, y, x + w - 1, y + h - 1); }
    void markAll() { markRect(0, 0, kMenuWidth - 1, kMenuHeight - 1); }
    // 1 when the rectangle touches a marked tile.
    int isAreaDirty(int x, int y, int w, int h) const;
    bool tile(int column, int row) const { return flags_[column * kTileRows + row] != 0; }
    int count() const;
    void clear();

private:
    uint8_t flags_[kTileColumns * kTileRows] = {};
};
