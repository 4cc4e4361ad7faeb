// The size of the battle's map, which the spatial services clip to: cells
// 0..width-1 x 0..height-1 inside the 256 x 256 grid, the interior being the
// cells off the border.
#pragma once
#include <cstdint>

constexpr int kGridCellsForSight = 256 * 256;

struct tMapSize {
    int32_t width = 256;
    int32_t height = 256;
    // Keeps the size inside the grid: 3..256 on each axis.
    void set(int32_t w, int32_t h) {
        width = w < 3 ? 3 : w > 256 ? 256 : w;
        height = h < 3 ? 3 : h > 256 ? 256 : h;
    }
    bool interior(int x, int y) const { return x > 0 && x < width - 1 && y > 0 && y < height - 1; }
    bool onMap(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
};

// Set by battle set-up from the map header.
extern tMapSize battleMapSize;
