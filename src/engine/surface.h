// One 16-bit drawing surface of our own: pixels, pitch, row-offset table,
// source colour key and the "lost" state a display change can leave it in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle with right and bottom exclusive.
struct tRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// Results of surface operations, as the drawing code distinguishes them.
enum class SurfaceResult { ok, lost, invalid };

class cSurface {
public:
    // Allocates w x h pixels (cleared to 0); false for an impossible size.
    bool create(int width, int height, bool videoMemory);
    void destroy();
    bool exists() const { return !pixels_.empty(); }

    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }  // bytes per row
    bool inVideoMemory() const { return videoMemory_; }
    // Byte offset of each row: the blitters never multiply.
    const int32_t* rows() const { return rows_.data(); }

    // The first pixel of `rect` (the whole surface for null) and the pitch in
    // bytes; null when the surface is lost, missing or the rect lies outside.
    uint16_t* lock(const tRect* rect, int& pitch);
    void unlock() {}

    // Some drivers refuse to lock the primary; tests switch this to take that road.
    void setLockable(bool lockable) { lockable_ = lockable; }

    bool lost() const { return lost_; }
    // A lost surface keeps no pixels worth showing; restoring gives it back
    // its memory cleared, and the owner refills it.
    void markLost() { if (exists()) lost_ = true; }
    bool restore();

    void setColourKey(uint16_t key) { colourKey_ = key; }
    uint16_t colourKey() const { return colourKey_; }

    // Direct pixel access for tests and the presenter.
    uint16_t* row(int y) { return pixels_.data() + size_t(y) * size_t(pitch_ / 2); }
    const uint16_t* row(int y) const { return pixels_.data() + size_t(y) * size_t(pitch_ / 2); }
    uint16_t pixel(int x, int y) const { return row(y)[x]; }

    // Whether rect lies inside the surface.
    bool contains(const tRect& rect) const;

private:
    std::vector<uint16_t> pixels_;
    std::vector<int32_t> rows_;
    int width_ = 0, height_ = 0, pitch_ = 0;
    uint16_t colourKey_ = 0;
    bool videoMemory_ = false;
    bool lost_ = false;
    bool lockable_ = true;
};

// Copies src's rect to (x, y) of dst, leaving out pixels equal to src's
// colour key when `keyed`. Both rectangles must lie on their surfaces
// (SurfaceResult::invalid otherwise); a lost surface gives SurfaceResult::lost.
SurfaceResult blitSurface(cSurface& dst, int x, int y, cSurface& src, const tRect& rect, bool keyed);
// Fills rect (the whole surface for null) with a colour in the display format.
SurfaceResult fillSurface(cSurface& dst, uint16_t colour, const tRect* rect);
