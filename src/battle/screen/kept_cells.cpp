// Keeping the pixels of the cells a frame does not compose while its layers
// are drawn over them.
#include "battle/screen/kept_cells.h"

#include <algorithm>
#include <cstring>

// Lists the unmarked cells that a frame's draw items reach and copies their pixels out and back. A
// frame runs clear, touch for each box, save before the layers are drawn and restore after them.
// The list must not change between save and restore, because the k-th listed cell has its pixels
// in slot k of pixels_.
cKeptCells::cKeptCells() : pixels_(size_t(kScreenColumns) * kScreenRows * kCellPixels) {}

void cKeptCells::clear() {
    // Only listed cells carry a flag, so the rest of the table needs no sweep.
    for (int k = 0; k < count_; ++k) touched_[cells_[k]] = false;
    count_ = 0;
}

void cKeptCells::touch(const cDirtyCells& cells, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    const int left = std::max(x, 0), top = std::max(y, 0);
    // Both are the last pixels inside the box: x 40 and w 20 cover pixels 40 to 59, so columns 0
    // and 1.
    const int right = std::min(x + w, cells.viewWidth()) - 1, bottom = std::min(y + h, cells.viewHeight()) - 1;
    if (left > right || top > bottom) return;
    for (int c = left / kScreenCellWidth; c <= right / kScreenCellWidth; ++c)
        for (int r = top / kScreenCellHeight; r <= bottom / kScreenCellHeight; ++r) {
            const int i = c * kScreenRows + r;
            // The flag keeps overlapping boxes from listing a cell twice, so count_ cannot outgrow
            // cells_.
            if (cells.redraw(c, r) || touched_[i]) continue;
            touched_[i] = true;
            cells_[count_++] = uint16_t(i);
        }
}

void cKeptCells::save(const uint8_t* page, int pitch, int viewX) {
    for (int k = 0; k < count_; ++k) {
        const int c = cells_[k] / kScreenRows, r = cells_[k] % kScreenRows;
        const uint8_t* from = page + size_t(r) * kScreenCellHeight * size_t(pitch) + size_t(viewX + c * kScreenCellWidth) * 2;
        uint16_t* to = pixels_.data() + size_t(k) * kCellPixels;
        for (int y = 0; y < kScreenCellHeight; ++y)
            std::memcpy(to + y * kScreenCellWidth, from + size_t(y) * size_t(pitch), kScreenCellWidth * 2);
    }
}

void cKeptCells::restore(uint8_t* page, int pitch, int viewX) const {
    for (int k = 0; k < count_; ++k) {
        const int c = cells_[k] / kScreenRows, r = cells_[k] % kScreenRows;
        uint8_t* to = page + size_t(r) * kScreenCellHeight * size_t(pitch) + size_t(viewX + c * kScreenCellWidth) * 2;
        const uint16_t* from = pixels_.data() + size_t(k) * kCellPixels;
        for (int y = 0; y < kScreenCellHeight; ++y)
            std::memcpy(to + size_t(y) * size_t(pitch), from + y * kScreenCellWidth, kScreenCellWidth * 2);
    }
}
