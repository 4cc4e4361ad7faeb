// cGraphicsLib: run-length sprite drawing (plain, mirrored, translucent,
// shadows, distortion) and the clipped forms composed in the scratch surface.
#include <algorithm>

#include "engine/graphics_lib.h"
#include "engine/rle_blitters.h"

namespace {

// Displacements of the distortion effect: a square spiral out to distance 3,
// each ring starting straight above and running clockwise.
struct Offset {
    // In pixels, with y growing downwards.
    int8_t dx, dy;
};
// Indexed by the bytes of a sprite's stream: 0 is the pixel itself, 1 to 8 lie at distance 1, 9 to
// 24 at distance 2 and 25 to 48 at distance 3. The order is therefore part of the sprite data's
// meaning.
constexpr Offset kDistort[49] = {
    {0, 0},   {0, -1},  {1, -1},  {1, 0},   {1, 1},   {0, 1},   {-1, 1},  {-1, 0},  {-1, -1}, {0, -2},
    {1, -2},  {2, -2},  {2, -1},  {2, 0},   {2, 1},   {2, 2},   {1, 2},   {0, 2},   {-1, 2},  {-2, 2},
    {-2, 1},  {-2, 0},  {-2, -1}, {-2, -2}, {-1, -2}, {0, -3},  {1, -3},  {2, -3},  {3, -3},  {3, -2},
    {3, -1},  {3, 0},   {3, 1},   {3, 2},   {3, 3},   {2, 3},   {1, 3},   {0, 3},   {-1, 3},  {-2, 3},
    {-3, 3},  {-3, 2},  {-3, 1},  {-3, 0},  {-3, -1}, {-3, -2}, {-3, -3}, {-2, -3}, {-1, -3}};

}  // namespace

// Prepares one to eight eighths of the colour for rle::shadow. The terms are in display format, so
// they hold for the current format_ only.
void cGraphicsLib::setShadowColour(uint16_t rgb565) {
    shadowColour_ = rgb565;
    const tPixelFormat& f = format_;
    const uint16_t c = f.fromRgb565(rgb565);
    // Entry i stands for i + 1 eighths. Entry 2 is a quarter plus an eighth, and entry 5 is the
    // whole less a quarter, which is six eighths.
    const uint16_t terms[8] = {f.eighth(c),
                               f.quarter(c),
                               uint16_t(f.quarter(c) + f.eighth(c)),
                               f.half(c),
                               uint16_t(f.half(c) + f.eighth(c)),
                               uint16_t(c - f.quarter(c)),
                               uint16_t(c - f.eighth(c)),
                               c};
    std::copy(terms, terms + 8, shadowTerms_);
}

// True when the whole sprite lies on the target; touching the right or bottom border still fits.
// The unclipped forms rely on this, as the blitters are given no bounds.
bool cGraphicsLib::spriteFits(int n, int x, int y) const {
    if (!target_ || n < 0 || n >= spriteCount()) return false;
    const tRleSprite& s = sprites_[size_t(n)];
    return x >= 0 && y >= 0 && x + s.width <= target_->width() && y + s.height <= target_->height();
}

// Stored as given. spriteBounds cuts it to the screen at each draw.
void cGraphicsLib::setSpriteClip(const tRect& r) {
    spriteClip_ = r;
    spriteClipped_ = true;
}

// The screen, or the part of it inside the sprite clip.
tRect cGraphicsLib::spriteBounds() const {
    tRect b{0, 0, width_, height_};
    if (!spriteClipped_) return b;
    b.left = std::max(b.left, spriteClip_.left), b.top = std::max(b.top, spriteClip_.top);
    b.right = std::min(b.right, spriteClip_.right), b.bottom = std::min(b.bottom, spriteClip_.bottom);
    return b;
}

// On success x and y have moved to the first visible pixel on the screen, and local is the visible
// part in the sprite's own coordinates. A sprite 40 wide at x = -10 gives local.left = 10,
// local.right = 40 and x = 0. When inside is set, x and y are unchanged and the caller may draw
// directly.
bool cGraphicsLib::clipSprite(int n, int& x, int& y, tRect& local, bool& inside) const {
    if (!target_ || !source_ || n < 0 || n >= spriteCount()) return false;
    const tRleSprite& s = sprites_[size_t(n)];
    const int w = s.width, h = s.height;
    const tRect b = spriteBounds();
    // Right and bottom are exclusive, so a sprite that merely touches the border is not visible.
    if (x >= b.right || y >= b.bottom || x + w <= b.left || y + h <= b.top) return false;
    inside = x >= b.left && y >= b.top && x + w <= b.right && y + h <= b.bottom;
    // Larger sprites do not fit the scratch they are composed in.
    if (!inside && (w > kScratchSize || h > kScratchSize)) return false;
    local = {std::max(0, b.left - x), std::max(0, b.top - y), std::min(w, b.right - x), std::min(h, b.bottom - y)};
    x += local.left;
    y += local.top;
    return true;
}

// Draws all or nothing: 0 without a palette, for a sprite not wholly on the target, or when the
// lock fails. The sprite clip is not applied here.
template <bool Mirror>
int cGraphicsLib::drawColour(int n, int x, int y, const uint16_t* palette) {
    if (!palette || !spriteFits(n, x, y)) return 0;
    const tRleSprite& s = sprites_[size_t(n)];
    int pitch = 0;
    const tRect rect{x, y, x + s.width, y + s.height};
    uint16_t* origin = lockTarget(pitch, &rect);
    if (!origin) return 0;
    rle::plain<Mirror>(s.data, origin, target_->rows(), s.width, palette);
    return 1;
}

// A sprite wholly in bounds is drawn straight to the target. One that is cut goes through the
// scratch, because the blitter cannot skip parts of a stream.
template <bool Mirror>
void cGraphicsLib::drawColourClipped(int n, int x, int y, const uint16_t* palette) {
    tRect local;
    bool inside = false;
    if (!palette || !clipSprite(n, x, y, local, inside)) return;
    if (inside) {
        drawColour<Mirror>(n, x, y, palette);
        return;
    }
    const tRleSprite& s = sprites_[size_t(n)];
    // The sprite is composed over the colour key, then copied keyed.
    if (retryAfterRestore([&] { return fillSurface(*source_, colourKey_, &local); }) != SurfaceResult::ok) return;
    int pitch = 0;
    uint16_t* corner = lockSource(pitch, nullptr);
    if (!corner) return;
    // The whole sprite is written from the scratch's corner, so scratch and sprite coordinates
    // agree and local can serve as the source rectangle. clipSprite has made sure that it fits.
    rle::plain<Mirror>(s.data, corner, source_->rows(), s.width, palette);
    retryAfterRestore([&] { return blitSurface(*target_, x, y, *source_, local, true); });
}

// Runs blit on the target, or on a scratch copy when the sprite is cut. blit receives the address
// of the sprite's top left pixel and the row table of the surface it lies in.
template <class Blit>
void cGraphicsLib::drawBlendClipped(int n, int x, int y, Blit blit) {
    tRect local;
    bool inside = false;
    if (!clipSprite(n, x, y, local, inside)) return;
    const tRleSprite& s = sprites_[size_t(n)];
    int pitch = 0;
    if (inside) {
        const tRect rect{x, y, x + s.width, y + s.height};
        if (uint16_t* origin = lockTarget(pitch, &rect)) blit(origin, target_->rows());
        return;
    }
    // The screen under the sprite goes to the scratch, is blended there and comes back.
    const tRect under{x, y, x + local.width(), y + local.height()};
    // Copied to local.left, local.top and not to the corner, so that each screen pixel lies under
    // the sprite pixel that will blend with it.
    if (retryAfterRestore([&] { return blitSurface(*source_, local.left, local.top, *target_, under, false); }) !=
        SurfaceResult::ok) {
        return;
    }
    uint16_t* corner = lockSource(pitch, nullptr);
    if (!corner) return;
    blit(corner, source_->rows());
    // Copied without the key, as the scratch now holds finished screen pixels, including those the
    // sprite left alone.
    retryAfterRestore([&] { return blitSurface(*target_, x, y, *source_, local, false); });
}

// Level 0 is opaque, 1 to 7 blend, and other levels draw nothing.
template <bool Mirror>
void cGraphicsLib::drawTranslucent(int n, int x, int y, const uint16_t* palette, int level, bool clipped) {
    if (level == 0) {
        // Opaque; a missing palette draws the shape in black.
        const uint16_t* p = palette ? palette : defaultPalette_;
        if (clipped) drawColourClipped<Mirror>(n, x, y, p);
        else drawColour<Mirror>(n, x, y, p);
        return;
    }
    if (level < 1 || level > 7) return;
    // The unclipped form demands a sprite wholly on the target but then shares the clipped path,
    // so a sprite clip that has been set still cuts it.
    if (!clipped && !spriteFits(n, x, y)) return;
    const tRleSprite& s = sprites_[size_t(n)];
    drawBlendClipped(n, x, y, [&](uint16_t* origin, const int32_t* rows) {
        rle::translucent<Mirror>(s.data, origin, rows, s.width, palette, level, format_);
    });
}

// Returns 1 when drawn and 0 when not. The clipped forms report nothing.
int cGraphicsLib::drawSprite(int n, int x, int y, const uint16_t* palette) {
    return drawColour<false>(n, x, y, palette);
}
void cGraphicsLib::drawSpriteClipped(int n, int x, int y, const uint16_t* palette) {
    drawColourClipped<false>(n, x, y, palette);
}
int cGraphicsLib::drawSpriteMirrored(int n, int x, int y, const uint16_t* palette) {
    return drawColour<true>(n, x, y, palette);
}
void cGraphicsLib::drawSpriteMirroredClipped(int n, int x, int y, const uint16_t* palette) {
    drawColourClipped<true>(n, x, y, palette);
}
void cGraphicsLib::drawSpriteTranslucent(int n, int x, int y, const uint16_t* palette, int level) {
    drawTranslucent<false>(n, x, y, palette, level, false);
}
void cGraphicsLib::drawSpriteTranslucentClipped(int n, int x, int y, const uint16_t* palette, int level) {
    drawTranslucent<false>(n, x, y, palette, level, true);
}
void cGraphicsLib::drawSpriteMirroredTranslucent(int n, int x, int y, const uint16_t* palette, int level) {
    drawTranslucent<true>(n, x, y, palette, level, false);
}
void cGraphicsLib::drawSpriteMirroredTranslucentClipped(int n, int x, int y, const uint16_t* palette, int level) {
    drawTranslucent<true>(n, x, y, palette, level, true);
}

// All or nothing with regard to the target. The clipped path then does the work, so the sprite
// clip applies here too.
void cGraphicsLib::drawShadow(int n, int x, int y) {
    if (!spriteFits(n, x, y)) return;
    drawShadowClipped(n, x, y);
}

void cGraphicsLib::drawShadowClipped(int n, int x, int y) {
    // Tested here because the sprite is looked up before clipSprite checks the index.
    if (n < 0 || n >= spriteCount()) return;
    const tRleSprite& s = sprites_[size_t(n)];
    drawBlendClipped(n, x, y, [&](uint16_t* origin, const int32_t* rows) {
        rle::shadow(s.data, origin, rows, s.width, shadowTerms_, format_);
    });
}

// Fills the sprite's shape with screen pixels taken from up to 3 pixels away. The result is
// composed in the scratch even when nothing is cut, because drawing in place would change pixels
// that later ones still have to read.
void cGraphicsLib::drawSpriteDistorted(int n, int x, int y) {
    // clipSprite moves x and y to the visible part, but the walk below starts at the sprite's own
    // corner.
    const int spriteX = x, spriteY = y;
    tRect local;
    bool inside = false;
    if (!clipSprite(n, x, y, local, inside)) return;
    const tRleSprite& s = sprites_[size_t(n)];
    // clipSprite lets a large sprite pass when it is wholly visible, but here the scratch is used
    // in that case as well.
    if (s.width > kScratchSize || s.height > kScratchSize) return;
    if (retryAfterRestore([&] { return fillSurface(*source_, colourKey_, &local); }) != SurfaceResult::ok) return;
    int pitch = 0, scratchPitch = 0;
    uint16_t* screen = lockTarget(pitch, nullptr);
    uint16_t* out = lockSource(scratchPitch, nullptr);
    if (!screen || !out) return;
    const int32_t* rows = source_->rows();
    const cSurface& from = *target_;
    int column = spriteX, row = spriteY;
    auto* at = reinterpret_cast<uint8_t*>(out);
    // Each run is a four-byte head, a count byte and then one displacement index a pixel. A head
    // of -1 ends the stream.
    for (const uint8_t* p = s.data; rle::head(p) != -1;) {
        const int32_t h = rle::head(p);
        // The low half of the head is the number of rows to go down, the high half a signed move
        // in bytes counted from the end of the previous run. After a run that ended at column 30,
        // a run at column 12 of the next row has 1 row and a move of -36, or -18 pixels.
        const int32_t move = int16_t(uint32_t(h) >> 16);
        at += rows[uint32_t(h) & 0xFFFF] + move;
        row += int(uint32_t(h) & 0xFFFF);
        column += move >> 1;
        const int count = p[4];
        auto* px = reinterpret_cast<uint16_t*>(at);
        for (int i = 0; i < count; ++i, ++column) {
            // Bytes past the table's end take its last displacement.
            const Offset o = kDistort[std::min<int>(p[5 + i], 48)];
            // Samples beyond the screen take the nearest border pixel.
            const int sx = std::clamp(column + o.dx, 0, width_ - 1);
            const int sy = std::clamp(row + o.dy, 0, height_ - 1);
            px[i] = from.pixel(sx, sy);
        }
        // Only the address needs this step, as column was advanced inside the loop.
        at += 2 * count;
        p += 5 + count;
    }
    // Keyed, so scratch pixels that no run has written leave the screen as it is.
    retryAfterRestore([&] { return blitSurface(*target_, x, y, *source_, local, true); });
}
