#include "world/map/cell_grid.h"

#include <cstring>

cCellGrid* cellGrid = nullptr;

void cCellGrid::clear() {
    if (cells == helpcensus::blockCells) helpcensus::dropBlocks();
    std::memset(cells, 0, sizeof(cells));
    std::memset(terrainPlane, 0, sizeof(terrainPlane));
}

namespace {
void markBorderCell(cCellGrid& grid, int x, int y) {
    grid.set(x, y, CELL_RESERV_TER | CELL_RESERV_AER);
    grid.setTerrainClass(x, y, TERRAIN_CLASS_BORDER);
}
}  // namespace

void cCellGrid::markBorder(int width, int height) {
    // The map header has been checked to at most 256 x 256; clamp anyway so a
    // bad size can only mark fewer cells, never wrap onto the other edge.
    if (width > kGridSize) width = kGridSize;
    if (height > kGridSize) height = kGridSize;
    if (width <= 0 || height <= 0) return;
    for (int x = 0; x < width; ++x) {
        markBorderCell(*this, x, 0);
        markBorderCell(*this, x, height - 1);
    }
    for (int y = 0; y < height; ++y) {
        markBorderCell(*this, 0, y);
        markBorderCell(*this, width - 1, y);
    }
}
