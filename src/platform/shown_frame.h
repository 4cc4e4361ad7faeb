// The frame the window last showed: finds the rows a new frame changes, so
// that an unchanged frame is not presented and a changed one is converted only
// where it differs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

class ShownFrame {
public:
    // Sizes the kept frame and forgets it: the next frame counts as changed
    // in every row.
    void reset(int width, int height);
    // Forgets what was shown (the window lost its picture, the colours changed).
    void forget() { known_ = false; }
    // Compares `pixels` (pitch in pixels) with the kept frame and keeps it.
    // False when no row changed; else [first, last] holds the changed rows.
    bool take(const uint16_t* pixels, int pitchPixels, int& first, int& last);
    const uint16_t* row(int y) const { return rows_.data() + std::size_t(y) * std::size_t(width_); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    bool rowDiffers(const uint16_t* pixels, int pitchPixels, int y) const;

    int width_ = 0;
    int height_ = 0;
    bool known_ = false;
    std::vector<uint16_t> rows_;
};

// Converts `rows` rows of 16-bit pixels into 32-bit window pixels through
// `table` (one entry for each 16-bit value). Pitches are in pixels.
void convertRows(const uint16_t* in, int inPitch, uint32_t* out, int outPitch, int width, int rows,
                 const uint32_t* table);

}  // namespace plat
