// cKeptCells: the screen cells that a frame does not compose but that its
// draw items reach, with their pixels kept while the layers are drawn. Only
// the marked cells get fresh terrain; an item is listed when its box touches
// one of them and is drawn whole. Over an unmarked cell it would lie on last
// frame's picture: a shadow or a translucent sprite darkens it once more every
// frame, and a lower layer covers what a higher one left there. Putting those
// cells back clips every item to the cells composed afresh.
#pragma once
#include <cstdint>
#include <vector>

#include "battle/screen/dirty_cells.h"

class cKeptCells {
public:
    cKeptCells();
    // Forgets the cells of the last frame.
    void clear();
    // The unmarked cells of the viewport box (x, y, w, h in viewport pixels,
    // any part of it outside the viewport ignored) are kept.
    void touch(const cDirtyCells& cells, int x, int y, int w, int h);
    int count() const { return count_; }
    // Copies the touched cells out of the page (its top-left pixel and pitch
    // in bytes; the viewport starts at viewX), and back into it.
    void save(const uint8_t* page, int pitch, int viewX);
    void restore(uint8_t* page, int pitch, int viewX) const;

private:
    static constexpr int kCellPixels = kScreenCellWidth * kScreenCellHeight;
    bool touched_[kScreenColumns * kScreenRows] = {};
    uint16_t cells_[kScreenColumns * kScreenRows] = {};  // column x 32 + row, in touch order
    int count_ = 0;
    std::vector<uint16_t> pixels_;  // count_ cells of 48 x 24, sized once
};
