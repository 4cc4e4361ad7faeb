// 16-bit surfaces and the plain, keyed and filling copies between them.
#include "engine/surface.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps each surface as one block of 16-bit pixels and checks rectangles before touching it.
// create() sets the padded pitch that row() and the row table both step by; blitSurface() and
// fillSurface() ask contains() first and then address pixels by row. Once marked lost, a surface
// turns away locks, blits and fills until restore() or create().
constexpr int kMaxSide = 4096;

}  // namespace

bool cSurface::create(int width, int height, bool videoMemory) {
    // Runs before the size check, so a refused size leaves no surface at all, not the old one.
    destroy();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    width_ = width;
    height_ = height;
    // Rows start on 4-byte boundaries so the blitters can store pixel pairs.
    pitch_ = (width * 2 + 3) & ~3;
    // The pitch counts bytes, the vector pixels: width 5 gives (10 + 3) & ~3 = 12 bytes, so 6
    // pixels are stored per row, the last one padding.
    pixels_.assign(size_t(pitch_ / 2) * size_t(height), 0);
    rows_.resize(size_t(height));
    for (int y = 0; y < height; ++y) rows_[size_t(y)] = y * pitch_;
    videoMemory_ = videoMemory;
    lost_ = false;
    return true;
}

void cSurface::destroy() {
    std::vector<uint16_t>().swap(pixels_);
    std::vector<int32_t>().swap(rows_);
    width_ = height_ = pitch_ = 0;
    lost_ = false;
}

bool cSurface::contains(const tRect& r) const {
    // Right and bottom may equal the size because they are exclusive; empty rectangles pass,
    // reversed ones do not.
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= width_ &&
           r.bottom <= height_;
}

// On failure pitch keeps the caller's value, so test the pointer first.
uint16_t* cSurface::lock(const tRect* rect, int& pitch) {
    if (!exists() || lost_ || !lockable_) return nullptr;
    const tRect whole{0, 0, width_, height_};
    const tRect& r = rect ? *rect : whole;
    if (!contains(r)) return nullptr;
    pitch = pitch_;
    return row(r.top) + r.left;
}

bool cSurface::restore() {
    if (!exists()) return false;
    std::fill(pixels_.begin(), pixels_.end(), uint16_t(0));
    lost_ = false;
    return true;
}

SurfaceResult blitSurface(cSurface& dst, int x, int y, cSurface& src, const tRect& rect, bool keyed) {
    if (dst.lost() || src.lost()) return SurfaceResult::lost;
    // Nothing is clipped: a copy reaching over an edge is refused whole.
    const tRect to{x, y, x + rect.width(), y + rect.height()};
    if (!src.contains(rect) || !dst.contains(to)) return SurfaceResult::invalid;
    const size_t w = size_t(rect.width());
    const uint16_t key = src.colourKey();
    for (int r = 0; r < rect.height(); ++r) {
        const uint16_t* s = src.row(rect.top + r) + rect.left;
        uint16_t* d = dst.row(y + r) + x;
        if (!keyed) {
            // Plain row copies: measured far faster than a streaming blitter
            // for the narrow cell rectangles the screens are built from.
            std::memmove(d, s, w * 2);
            continue;
        }
        for (size_t i = 0; i < w; ++i) {
            if (s[i] != key) d[i] = s[i];
        }
    }
    return SurfaceResult::ok;
}

SurfaceResult fillSurface(cSurface& dst, uint16_t colour, const tRect* rect) {
    if (dst.lost()) return SurfaceResult::lost;
    const tRect whole{0, 0, dst.width(), dst.height()};
    const tRect& r = rect ? *rect : whole;
    if (!dst.contains(r)) return SurfaceResult::invalid;
    for (int y = r.top; y < r.bottom; ++y) std::fill_n(dst.row(y) + r.left, r.width(), colour);
    return SurfaceResult::ok;
}
