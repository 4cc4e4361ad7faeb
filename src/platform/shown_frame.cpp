// Change detection between frames and the row conversion for the window: an
// idle screen redraws cells that look as before (the cursor, a still film),
// and comparing a frame costs far less than scaling it to the window.
#include "platform/shown_frame.h"

#include <cstring>

namespace plat {

void ShownFrame::reset(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    rows_.assign(size_t(width_) * size_t(height_), 0);
    known_ = false;
}

bool ShownFrame::rowDiffers(const uint16_t* pixels, int pitchPixels, int y) const {
    const uint16_t* in = pixels + size_t(y) * size_t(pitchPixels);
    return std::memcmp(in, row(y), size_t(width_) * 2) != 0;
}

bool ShownFrame::take(const uint16_t* pixels, int pitchPixels, int& first, int& last) {
    if (!pixels || width_ <= 0 || pitchPixels < width_) return false;
    first = 0, last = height_ - 1;
    if (known_) {
        while (first < height_ && !rowDiffers(pixels, pitchPixels, first)) ++first;
        if (first == height_) return false;
        while (last > first && !rowDiffers(pixels, pitchPixels, last)) --last;
    }
    for (int y = first; y <= last; ++y)
        std::memcpy(rows_.data() + size_t(y) * size_t(width_), pixels + size_t(y) * size_t(pitchPixels),
                    size_t(width_) * 2);
    known_ = true;
    return true;
}

void convertRows(const uint16_t* in, int inPitch, uint32_t* out, int outPitch, int width, int rows,
                 const uint32_t* table) {
    for (int y = 0; y < rows; ++y) {
        const uint16_t* from = in + size_t(y) * size_t(inPitch);
        uint32_t* to = out + size_t(y) * size_t(outPitch);
        for (int x = 0; x < width; ++x) to[x] = table[from[x]];
    }
}

}  // namespace plat
