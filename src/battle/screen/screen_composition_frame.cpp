// The fog pass, the drawing of the layers and the frame in its order.
#include <algorithm>

#include "battle/commands/bat_info.h"
#include "battle/screen/debug_overlay.h"
#include "battle/screen/fog_mask.h"
#include "battle/screen/power_overlay_draw.h"
#include "battle/screen/screen_composition.h"
#include "battle/screen/tile_blitters.h"
#include "engine/graphics_lib.h"
#include "world/map/map_size.h"
#include "world/sight/lista.h"

namespace {

constexpr uint8_t kNeverSeen = 255;
constexpr uint8_t kSeenBefore = 0;
constexpr uint16_t kShadowPlaceholder = 0x2104;

// Runs `f` on the locked drawing target; false when it cannot be locked.
template <class F>
bool withLockedTarget(cGraphicsLib& lib, F&& f) {
    int pitch = 0;
    uint8_t* page = reinterpret_cast<uint8_t*>(lib.lockTarget(pitch, nullptr));
    if (!page) return false;
    f(page, pitch);
    lib.unlockTarget();
    return true;
}

}  // namespace

void buildCornerTable(uint8_t (&table)[256]) {
    static constexpr uint8_t neighbourMask[8] = {3, 11, 10, 14, 12, 13, 5, 7};
    for (int n = 0; n < 256; ++n) {
        uint8_t corners = 15;
        for (int k = 0; k < 8; ++k)
            if (!(n & (1 << k))) corners &= neighbourMask[k];
        table[n] = corners;
    }
}

uint8_t fogClassFor(uint8_t corners) {
    if (corners == 0x0F) return FOGCLASS_DARK;
    if (corners == 0xFF) return FOGCLASS_BLACK;
    return FOGCLASS_NORMAL;
}

uint8_t cVideoControl::fogByte(cLista& sight, int x, int y) const {
    const uint8_t b = sight.sightAt(x, y);
    if ((b != kSeenBefore && b != kNeverSeen) || localView.revealMap) return 0;
    uint8_t unexploredCode = 0, byte = 0;
    if (b == kNeverSeen) {
        unexploredCode = neighbourCode(x, y, [&](int nx, int ny) { return sight.sightAt(nx, ny) == kNeverSeen; });
        byte = uint8_t(cornerTable[unexploredCode] << 4);
        // No corner unexplored: the cell counts as explored from now on.
        if (byte == 0) sight.sightGrid[(x << 8) | y] = kSeenBefore;
    }
    if (localView.fogOfWar) {
        const uint8_t unseen = neighbourCode(x, y, [&](int nx, int ny) {
            const uint8_t s = sight.sightAt(nx, ny);
            return s == kSeenBefore || s == kNeverSeen;
        });
        return uint8_t(byte | cornerTable[unseen]);
    }
    return uint8_t(byte | cornerTable[unexploredCode]);
}

void cVideoControl::fogPass(cLista& sight) {
    for (int c = 0; c < cols; ++c)
        for (int r = cells.rowFirst[c]; r <= cells.rowLast[c] && r < rows; ++r) {
            const uint8_t byte = onMapCell(c, r) ? fogByte(sight, scrollCellX + c, scrollCellY + r) : 0xFF;
            uint8_t& stored = fogCorners[index(c, r)];
            if (byte != stored) {
                stored = byte;
                cells.redrawGrid[index(c, r)] = 1;
            }
            cells.setFog(c, r, fogClassFor(byte));
        }
}

// Palette blocks an item moves on over a darkened cell: 1 for layer class 2,
// 4 for the others, none for class 0 or outside the grid.
int cVideoControl::shadeOf(const tDrawItem& item) const {
    if (item.layer == 0 || item.x < 0 || item.y < 0) return 0;
    const int c = item.x / kScreenCellWidth, r = item.y / kScreenCellHeight;
    if (c >= cols || r >= rows || cells.fog(c, r) != FOGCLASS_DARK) return 0;
    return item.layer == 2 ? 1 : 4;
}

void cVideoControl::drawPlaceholder(cGraphicsLib& lib, const tDrawItem& item) const {
    // A sprite the loaded banks do not hold: the picture box in the owner's
    // colour (a dark strip for a shadow, corners for a ring), clipped to the
    // viewport.
    if (item.part == kOverlayPart) return drawRingPlaceholder(lib, item);
    if (item.part == kMarkerPart) {
        if (item.x >= 0 && item.y >= 0 && item.x + item.width <= viewWidth && item.y + item.height <= viewHeight)
            lib.drawFrame(viewX + item.x + 1, item.y + 1, item.width - 2, item.height - 2, item.colourArg);
        return;
    }
    uint16_t colour = item.part == kBasePart ? kShadowPlaceholder : playerColours[std::min<int>(item.colour, 8)];
    if (shadeOf(item)) colour = uint16_t((colour >> 1) & 0x7BEF);
    int top = item.y, height = item.height;
    if (item.part == kBasePart) top += std::max(0, height - 4), height = std::min(height, 4);
    const tRect box{viewX + std::max<int>(item.x, 0), std::max(top, 0),
                    viewX + std::min<int>(item.x + item.width, viewWidth), std::min(top + height, viewHeight)};
    if (box.left < box.right && box.top < box.bottom) lib.fill(colour, &box);
}

void cVideoControl::drawItem(cGraphicsLib& lib, const tDrawItem& item) const {
    const bool known = item.sprite >= 0 && item.sprite < lib.spriteCount();
    const int x = item.x + viewX, y = item.y;
    switch (item.colourMode) {
    case DRAW_SPRITE: {
        const tRleSprite& s = known ? lib.sprite(item.sprite) : tRleSprite{};
        // A sprite without palettes (a shadow) darkens what lies under its
        // shape to level/8.
        if (known && s.paletteCount == 0 && item.level >= 1 && item.level <= 7) {
            if (item.mirrored) lib.drawSpriteMirroredTranslucentClipped(item.sprite, x, y, nullptr, item.level);
            else lib.drawSpriteTranslucentClipped(item.sprite, x, y, nullptr, item.level);
            return;
        }
        const int palette = item.palette + shadeOf(item);
        if (!known || !s.palette || palette >= s.paletteCount) return drawPlaceholder(lib, item);
        const uint16_t* p = s.palette + size_t(palette) * 256;
        if (item.mirrored) lib.drawSpriteMirroredTranslucentClipped(item.sprite, x, y, p, item.level);
        else lib.drawSpriteTranslucentClipped(item.sprite, x, y, p, item.level);
        return;
    }
    case DRAW_SHADOW:
        if (!known) return drawPlaceholder(lib, item);
        lib.setShadowColour(item.colourArg);
        lib.drawShadowClipped(item.sprite, x, y);
        return;
    case DRAW_DISTORTED:
        if (known) lib.drawSpriteDistorted(item.sprite, x, y);
        return;
    case DRAW_LINE:
        lib.drawSmoothLine(x, y, item.x2 + viewX, item.y2, item.colourArg, 0x4208);
        return;
    case DRAW_BAR: return drawBar(lib, item);
    default: return;
    }
}

// The map's pictures stay inside the view, and off the side panel while it
// is shown: a sprite at the view's edge would otherwise lie over the panel's
// buttons, which are redrawn only when they change.
void cVideoControl::drawLayers(cGraphicsLib& lib) const {
    lib.setSpriteClip(mapPictureBounds());
    drawLayersUnclipped(lib);
    lib.clearSpriteClip();
}

tRect cVideoControl::mapPictureBounds() const {
    const bool panelShown = !interf || interf->panelSlideState == 0;
    const int mapColumns = cols - (panelShown ? panelColumns() : 0);
    return {viewX, 0, viewX + std::min(viewWidth, mapColumns * kScreenCellWidth), viewHeight};
}

void cVideoControl::drawLayersUnclipped(cGraphicsLib& lib) const {
    for (int layer = 0; layer < kDrawLayers; ++layer) {
        // The power links lie over the sites and under everything else.
        if (layer == LAYER_GROUND_OVERLAYS) {
            drawPowerLinks(lib, *this);
            drawPowerPreviewLinks(lib, *this);
        }
        for (int i = 0; i < lists.count(layer); ++i) drawItem(lib, lists.item(layer, i));
    }
}

// The unmarked cells that an item's drawing can reach: its sprite's box, the
// box it gives for a placeholder or a bar, or a line with the two pixels the
// smooth line lays beside it.
void cVideoControl::touchItem(const cGraphicsLib& lib, const tDrawItem& item) {
    if (item.colourMode == DRAW_LINE) {
        const int left = std::min(item.x, item.x2), top = std::min(item.y, item.y2);
        const int right = std::max(item.x, item.x2), bottom = std::max(item.y, item.y2);
        kept.touch(cells, left - 2, top - 2, right - left + 5, bottom - top + 5);
        return;
    }
    if (item.sprite >= 0 && item.sprite < lib.spriteCount()) {
        const tRleSprite& s = lib.sprite(item.sprite);
        kept.touch(cells, item.x, item.y, s.width, s.height);
    }
    kept.touch(cells, item.x, item.y, item.width, item.height);
}

// The layers reach only the cells composed this frame: the unmarked ones
// under them are put back as they were.
void cVideoControl::drawLayersInMarkedCells(cGraphicsLib& lib) {
    kept.clear();
    for (int layer = 0; layer < kDrawLayers; ++layer)
        for (int i = 0; i < lists.count(layer); ++i) touchItem(lib, lists.item(layer, i));
    touchPowerLinks(*this);
    const bool saved = kept.count() > 0 && withLockedTarget(lib, [&](uint8_t* page, int pitch) {
        kept.save(page, pitch, viewX);
    });
    drawLayers(lib);
    if (saved) withLockedTarget(lib, [&](uint8_t* page, int pitch) { kept.restore(page, pitch, viewX); });
}

void cVideoControl::drawFrame(cGraphicsLib& lib, cLista& sight) {
    fogPass(sight);
    markSelectionBox();
    tFrameMarks marks;
    marks.wholeView = wantsWholeFrame();
    lib.takeFullRedrawFrame();
    marks.rects = lib.dirtyCurrent();
    marks.rectCount = lib.dirtyCurrentCount();
    cells.markFrame(marks);
    buildDrawLists();
    const bool page = lib.hasBackgroundPage();
    if (page) lib.selectBackgroundTarget();
    int pitch = 0;
    if (uint8_t* target = reinterpret_cast<uint8_t*>(lib.lockTarget(pitch, nullptr))) {
        drawTerrain(target, pitch);
        lib.unlockTarget();
    }
    drawLayersInMarkedCells(lib);
    if (uint8_t* target = reinterpret_cast<uint8_t*>(lib.lockTarget(pitch, nullptr))) {
        drawFog(target, pitch);
        lib.unlockTarget();
    }
    drawMapOverlays();
    drawPanels(lib);
    takeScreenshotOrFilm(lib);
    lastCopied = 0;
    if (page) copyPage(lib);
    frameUncomposedCells();
    fillScreenBorders(lib);
    lib.swapDirtyLists();
    endFrame();
}

// The locked block copy when the screen can be locked, else one blit per
// marked cell (a lost surface is restored and the blit tried once more).
void cVideoControl::copyPage(cGraphicsLib& lib) {
    cSurface* pageSurface = lib.target();
    lib.selectScreenTarget();
    int pagePitch = 0, screenPitch = 0;
    const uint8_t* from = reinterpret_cast<const uint8_t*>(lib.lockBackground(pagePitch, nullptr));
    uint8_t* to = reinterpret_cast<uint8_t*>(lib.lockTarget(screenPitch, nullptr));
    lib.unlockBackground();
    lib.unlockTarget();
    if (from && to) {
        lastCopied = copyToScreen(from, pagePitch, to, screenPitch);
        return;
    }
    if (!pageSurface || !lib.target()) return;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            if (!cells.redraw(c, r)) continue;
            const tRect cell{viewX + c * kScreenCellWidth, r * kScreenCellHeight, viewX + (c + 1) * kScreenCellWidth,
                             (r + 1) * kScreenCellHeight};
            if (blitSurface(*lib.target(), cell.left, cell.top, *pageSurface, cell, false) == SurfaceResult::lost) {
                lib.restoreSurfaces();
                blitSurface(*lib.target(), cell.left, cell.top, *pageSurface, cell, false);
            }
            ++lastCopied;
        }
}
