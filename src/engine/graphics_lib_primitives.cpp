// cGraphicsLib: pictures, frames, the two smoothed lines and BMP screenshots.
#include <algorithm>
#include <cstdio>

#include "base/app_state.h"
#include "base/log_file.h"
#include "engine/bmp_file.h"
#include "engine/graphics_lib.h"
#include "engine/line_profiles.h"
#include "platform/disk_space.h"
#include "platform/files.h"

namespace {

// The highest number that fits the four digits of the file name.
constexpr int kLastShot = 9999;

// Steps per octant: 4 * (x0 < x1) + 2 * (y0 < y1) + (|dy| < |dx|).
constexpr int kStraightX[8] = {0, -1, 0, -1, 0, 1, 0, 1};
// y grows downwards, so -1 is up. For a line from (0, 0) to (10, 4) the octant is 4 + 2 + 1 = 7:
// its straight step is (1, 0), its diagonal (1, 1) and its across step (0, 1).
constexpr int kStraightY[8] = {-1, 0, 1, 0, -1, 0, 1, 0};
constexpr int kDiagonalX[8] = {-1, -1, -1, -1, 1, 1, 1, 1};
constexpr int kDiagonalY[8] = {-1, -1, 1, 1, -1, -1, 1, 1};
// The step at right angles to the major axis, towards the line's end. In each octant straight plus
// across gives diagonal, so the tables must be changed together.
constexpr int kAcrossX[8] = {-1, 0, -1, 0, 1, 0, 1, 0};
constexpr int kAcrossY[8] = {0, -1, 0, 1, 0, -1, 0, 1};

// int() drops the fraction, so 2.4 gives 2 and 2.5 gives 3. This holds for values from -0.5 up.
int roundHalfUp(double v) { return int(v + 0.5); }

}  // namespace

// Returns 0 for a bad index, no target or a failed lock. A picture wholly off the surface still
// returns 1. If the primary surface cannot be locked, the picture is drawn into the background
// page and that part is blitted across.
int cGraphicsLib::drawPicture(int n, int x, int y) {
    if (n < 0 || n >= pictureCount() || !target_) return 0;
    const tPicture& pic = pictures_[size_t(n)];
    cSurface* surface = target_;
    int pitch = 0;
    uint16_t* base = lockTarget(pitch, nullptr);
    if (!base && target_ == &primary_ && background_.exists()) {
        surface = &background_;
        base = lockBackground(pitch, nullptr);
    }
    if (!base) return 0;
    // Only the part on the surface is drawn.
    const int left = std::max(x, 0), top = std::max(y, 0);
    // Clipped to the surface that was really locked, which may be the background and not target_.
    const int right = std::min(x + pic.width, surface->width()), bottom = std::min(y + pic.height, surface->height());
    // A picture of no width has no pixels to point into.
    for (int row = top; row < bottom && right > left && pic.pixels; ++row) {
        // Skips what was cut off at the top and left. At x = -5, y = -2 the first pixel copied is
        // column 5 of picture row 2.
        const uint16_t* from = pic.pixels + size_t(row - y) * size_t(pic.width) + (left - x);
        std::copy(from, from + (right - left), surface->row(row) + left);
    }
    if (surface != target_ && right > left && bottom > top) {
        const tRect rect{left, top, right, bottom};
        blitSurface(primary_, left, top, background_, rect, false);
    }
    return 1;
}

void cGraphicsLib::drawFrame(int x, int y, int w, int h, uint16_t rgb565) {
    // Inclusive edges: x = 10 with w = 5 ends at column 14.
    const int right = x + w - 1, bottom = y + h - 1;
    if (x >= width_ || right < 0 || y >= height_ || bottom < 0) return;
    int pitch = 0;
    if (!lockTarget(pitch, nullptr)) return;
    const uint16_t c = format_.fromRgb565(rgb565);
    const int x0 = std::max(x, 0), x1 = std::min(right, width_ - 1);
    const int y0 = std::max(y, 0), y1 = std::min(bottom, height_ - 1);
    // An edge that lies off the screen is left out, not moved to the border. With x = -3 there is
    // no left edge, and the horizontal ones start at column 0.
    if (y >= 0) std::fill(target_->row(y) + x0, target_->row(y) + x1 + 1, c);
    if (bottom < height_) std::fill(target_->row(bottom) + x0, target_->row(bottom) + x1 + 1, c);
    for (int row = y0; row <= y1; ++row) {
        if (x >= 0) target_->row(row)[x] = c;
        if (right < width_) target_->row(row)[right] = c;
    }
}

// One bit a side: 4 left, 8 right, 1 above, 2 below, and 0 on the screen. Corners add up: (-5,
// 700) on 800 by 600 gives 6.
int cGraphicsLib::outcode(int x, int y) const {
    return (x < 0 ? 4 : 0) + (x >= width_ ? 8 : 0) + (y < 0 ? 1 : 0) + (y >= height_ ? 2 : 0);
}

// Cohen-Sutherland clipping, which moves the ends in place. False means that no part is visible,
// and the ends may have been moved by then.
bool cGraphicsLib::clipLine(int& x0, int& y0, int& x1, int& y1) const {
    int c0 = outcode(x0, y0), c1 = outcode(x1, y1);
    while (c0 || c1) {
        // Both ends lie beyond the same side, so the line cannot cross the screen. Past this test
        // the ends differ in the coordinate divided by below, so no divisor is zero.
        if (c0 & c1) return false;
        const bool first = c0 != 0;
        const int code = first ? c0 : c1;
        const double ax = x0, ay = y0, bx = x1, by = y1;
        int x, y;
        if (code & 2) {
            // At a height of 480, a line from (100, 0) to (300, 958) is cut at y = 479, where x =
            // 100 + 200 * 479 / 958 = 200.
            y = height_ - 1;
            x = roundHalfUp(ax + (bx - ax) * (y - ay) / (by - ay));
        } else if (code & 1) {
            y = 0;
            x = roundHalfUp(ax - ay * (bx - ax) / (by - ay));
        } else if (code & 8) {
            x = width_ - 1;
            y = roundHalfUp(ay + (by - ay) * (x - ax) / (bx - ax));
        } else {
            x = 0;
            y = roundHalfUp(ay - ax * (by - ay) / (bx - ax));
        }
        if (first) {
            // The new point may still be outside another side, so its code is taken again and the
            // loop goes on.
            x0 = x, y0 = y, c0 = outcode(x, y);
        } else {
            x1 = x, y1 = y, c1 = outcode(x, y);
        }
    }
    return true;
}

// Walks the major axis as Bresenham's algorithm does and shades the pixels beside it from two
// profiles. Thin sets a near and a far pixel at each step; otherwise a pixel of full colour lies
// between them.
template <bool Thin>
void cGraphicsLib::drawLine(int x0, int y0, int x1, int y1, uint16_t colour, uint16_t edge) {
    if (bitsPerPixel_ != 16 || !clipLine(x0, y0, x1, y1)) return;
    int pitch = 0;
    if (!lockTarget(pitch, nullptr)) return;
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    // Counts both ends, so a line from a point to itself still has one step.
    const int major = std::max(dx, dy), minor = std::min(dx, dy), length = major + 1;
    const int oct = 4 * (x0 < x1) + 2 * (y0 < y1) + (dy < dx);
    const uint16_t c = format_.fromRgb565(colour), e = format_.fromRgb565(edge);
    // Static, so the table outlives the call. The thin and the wide form each have their own.
    static tLineProfiles profiles;
    fillLineProfiles(profiles, length, c, e, format_);
    // Clipping keeps the line itself on the screen, but its side pixels can still fall one or two
    // outside.
    auto put = [&](int px, int py, uint16_t v) {
        if (px >= 0 && py >= 0 && px < width_ && py < height_) target_->row(py)[px] = v;
    };
    // The far edge starts empty: its zero means "leave the background", while a
    // zero anywhere else is a black line.
    auto putFar = [&](int px, int py, uint16_t v) {
        if (v != 0) put(px, py, v);
    };
    const int ax = kAcrossX[oct], ay = kAcrossY[oct];
    // t is 2 * major times the distance of the pixel from the true line, positive once the pixel
    // has gone past it in the across direction. From (0, 0) to (10, 4) it runs 0, -8, 4: at x = 2
    // the true y is 0.8 and the pixel is at 1, which gives 20 * 0.2 = 4.
    int err = 2 * minor - major, t = 0, x = x0, y = y0;
    for (int step = 0; step < length; ++step) {
        // The steps keep t between -major and major, and major is length - 1, so the distance
        // serves directly as the profile index.
        const int i = std::min(std::abs(t), length - 1);
        const int side = t <= 0 ? 1 : -1;  // which way the far edge lies
        if constexpr (Thin) {
            put(x, y, profiles.nearSide[i]);
            putFar(x + side * ax, y + side * ay, profiles.farSide[i]);
        } else if (t <= 0) {
            // Pixels x and x + across are set in both wide cases. The third goes to the side on
            // which the true line lies, and the near and far profiles swap ends with it.
            put(x, y, profiles.nearSide[i]);
            put(x + ax, y + ay, c);
            putFar(x + 2 * ax, y + 2 * ay, profiles.farSide[i]);
        } else {
            put(x + ax, y + ay, profiles.nearSide[i]);
            put(x, y, c);
            putFar(x - ax, y - ay, profiles.farSide[i]);
        }
        if (err < 0) {
            err += 2 * minor, t -= 2 * minor, x += kStraightX[oct], y += kStraightY[oct];
        } else {
            err += 2 * (minor - major), t += 2 * (major - minor), x += kDiagonalX[oct], y += kDiagonalY[oct];
        }
    }
}

void cGraphicsLib::drawSmoothLine(int x0, int y0, int x1, int y1, uint16_t colour, uint16_t edgeColour) {
    drawLine<false>(x0, y0, x1, y1, colour, edgeColour);
}

void cGraphicsLib::drawSmoothLineThin(int x0, int y0, int x1, int y1, uint16_t colour, uint16_t edgeColour) {
    drawLine<true>(x0, y0, x1, y1, colour, edgeColour);
}

// Writes the rectangle as a 24-bit BMP. An empty rectangle, or one not wholly inside the target,
// returns 0 before a file is made.
int cGraphicsLib::saveBmp(const std::string& path, const tRect& rect) {
    const int w = rect.width(), h = rect.height();
    if (!target_ || w <= 0 || h <= 0 || !target_->contains(rect)) return 0;
    const int64_t size = bmpFileSize(w, h);
    const int64_t free = plat::freeDiskBytes(path);
    // Twice the file size must be free. A negative figure also ends the save.
    if (free < 0 || free < 2 * size) return 0;
    std::FILE* file = plat::openFile(path, "wb");
    if (!file) return 0;
    const std::vector<uint8_t> header = bmpHeader(w, h);
    int pitch = 0;
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size() && lockTarget(pitch, nullptr);
    // The row length includes the BMP padding to four bytes: 5 pixels are 15 bytes and take 16.
    // The buffer starts as zeros and the loop does not touch the padding.
    std::vector<uint8_t> row(size_t(bmpRowBytes(w)), 0);
    // BMP rows run from bottom to top, and each pixel is stored blue, green, red, hence the
    // indexes 2, 1, 0 below.
    for (int y = rect.bottom - 1; ok && y >= rect.top; --y) {
        const uint16_t* in = target_->row(y) + rect.left;
        for (int x = 0; x < w; ++x) format_.toRgb888(in[x], row[size_t(x) * 3 + 2], row[size_t(x) * 3 + 1], row[size_t(x) * 3]);
        ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    // fclose stands first so that it runs even after a failed write. Its own failure counts too,
    // since buffered data may be written only then.
    ok = std::fclose(file) == 0 && ok;
    // A file with only its headers is no picture: it goes again.
    if (!ok) plat::removeFile(path);
    return ok ? 1 : 0;
}

// Takes the lowest free number, so gaps are filled: with 0000 and 0002 present the next shot is
// 0001.
int cGraphicsLib::saveScreenshot(int fullScreen) {
    const std::string folder = screenshotFolder_.empty() ? plat::joinPath(pathApp, "Screenshots") : screenshotFolder_;
    if (!plat::directoryExists(folder)) plat::createDirectory(folder);
    std::string path;
    for (int i = 0; i <= kLastShot && path.empty(); ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "SHOT%04d.BMP", i);
        const std::string candidate = plat::joinPath(folder, name);
        if (!plat::fileExists(candidate)) path = candidate;
    }
    if (path.empty()) {
        logLine("No screenshot saved: SHOT0000.BMP to SHOT9999.BMP already exist in %s\n", folder.c_str());
        return 0;
    }
    // The full form has a fixed size, and saveBmp declines it if the target is smaller.
    tRect rect{0, 0, 640, 480};
    if (!fullScreen) {
        // Leaves a strip out at both sides: at a width of 800 columns 16 to 783 are saved, at 640
        // columns 8 to 631.
        const int margin = width_ == 800 ? 16 : 8;
        rect = {margin, 0, width_ - margin, height_};
    }
    return saveBmp(path, rect);
}
