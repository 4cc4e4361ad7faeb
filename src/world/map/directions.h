// The eight step directions of the cell grid and the cell offsets of shapes.
#pragma once
#include <cstdint>

// Directions 0..7 clockwise from (0, -1), north first.
constexpr int kDirX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDirY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// One cell of a shape (a disc, a sight edge), relative to its centre; the
// shapes of "[GUARD_MSK]" store exactly these two bytes per cell.
struct tCellOffset {
    int8_t dx;
    int8_t dy;
};
static_assert(sizeof(tCellOffset) == 2);
