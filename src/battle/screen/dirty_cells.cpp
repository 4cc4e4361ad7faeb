// Marking and querying the screen cells to compose again, and the marking
// pass that starts every frame.
#include "battle/screen/dirty_cells.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/surface.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"

tDirtyCellHooks dirtyCellHooks;
cDirtyCells* dirtyCells = nullptr;

namespace {

constexpr uint32_t kDrawnCacheShift = 8;
constexpr uint32_t kDrawnCacheStale = 3;
constexpr uint16_t kAlwaysShownType = 187;
constexpr uint16_t kLineEffectType = 165;
constexpr uint16_t kPartShown = 1u << 13;
constexpr uint16_t kPartChanged = 1u << 14;
constexpr int kTypePartBytes = 14;

uint32_t drawnCache(const tObject& o) { return (o.flags >> kDrawnCacheShift) & 3; }
// A stale drawn-visibility cache counts as "drawn visible".
void resetStaleCache(tObject& o) {
    if (drawnCache(o) == kDrawnCacheStale) o.flags &= ~(3u << kDrawnCacheShift);
}

bool alwaysRedrawnEffect(uint16_t type) {
    return type == 165 || type == 169 || type == 170 || type == 201 || type == 204;
}

}  // namespace

void cDirtyCells::setup(int cols, int rows, int viewWidth, int viewHeight, int viewX) {
    cols_ = std::clamp(cols, 0, kScreenColumns);
    rows_ = std::clamp(rows, 0, kScreenRows);
    viewWidth_ = std::clamp(viewWidth, 0, cols_ * kScreenCellWidth);
    viewHeight_ = std::clamp(viewHeight, 0, rows_ * kScreenCellHeight);
    viewX_ = viewX;
    for (int c = 0; c < kScreenColumns; ++c) setRowRange(c, 0, rows_ - 1);
    std::memset(redrawGrid, 0, sizeof redrawGrid);
    std::memset(fogClass, 0, sizeof fogClass);
}

void cDirtyCells::setRowRange(int column, int first, int last) {
    if (column < 0 || column >= kScreenColumns) return;
    rowFirst[column] = uint8_t(std::clamp(first, 0, 255));
    rowLast[column] = uint8_t(std::clamp(last, 0, 255));
}

void cDirtyCells::setViewCells(int x0, int y0, int x1, int y1) {
    viewCellX0_ = std::clamp(x0, 0, kGridSize);
    viewCellY0_ = std::clamp(y0, 0, kGridSize);
    viewCellX1_ = std::clamp(x1, 0, kGridSize);
    viewCellY1_ = std::clamp(y1, 0, kGridSize);
}

void cDirtyCells::clearRedraw() { std::memset(redrawGrid, 0, sizeof redrawGrid); }

// A rectangle covers cells x / 48 .. (x + w - 1) / 48 and y / 24 .. (y + h - 1)
// / 24 after clipping; one whose right or bottom edge is 0 or less, or whose
// left or top edge is at or beyond the viewport's size, covers nothing.
bool cDirtyCells::span(const tBox& box, tSpan& out) const {
    if (box.w <= 0 || box.h <= 0) return false;
    int right = box.x + box.w - 1, bottom = box.y + box.h - 1;
    if (right <= 0 || bottom <= 0 || box.x >= viewWidth_ || box.y >= viewHeight_) return false;
    right = std::min(right, viewWidth_ - 1);
    bottom = std::min(bottom, viewHeight_ - 1);
    out = {std::max(box.x, 0) / kScreenCellWidth, std::min(right / kScreenCellWidth, cols_ - 1),
           std::max(box.y, 0) / kScreenCellHeight, std::min(bottom / kScreenCellHeight, rows_ - 1)};
    return out.c0 <= out.c1 && out.r0 <= out.r1;
}

template <class F>
void cDirtyCells::forCells(const tBox& box, Tests tests, F&& f) {
    tSpan s;
    if (!span(box, s)) return;
    for (int c = s.c0; c <= s.c1; ++c)
        for (int r = s.r0; r <= s.r1; ++r) {
            const int i = index(c, r);
            if (tests != Tests::None && (r < rowFirst[c] || r > rowLast[c])) continue;
            if (tests == Tests::MapRowsSeen && fogClass[i] == FOGCLASS_BLACK) continue;
            f(i);
        }
}

bool cDirtyCells::anyMarked(const tBox& box) const {
    tSpan s;
    if (!span(box, s)) return false;
    for (int c = s.c0; c <= s.c1; ++c)
        for (int r = s.r0; r <= s.r1; ++r)
            if (redrawGrid[index(c, r)]) return true;
    return false;
}

// The object's box in viewport pixels, at its position or at the position of
// its last drawing: its picture box grown to everything the object draws
// around it (parts lowered by altitude, the base sprite, the health bars), so
// that what it drew is composed again where it was. A line effect reaches to
// its second end.
bool cDirtyCells::objectBox(const tObject& o, bool old, tBox& out) const {
    const tTypeInfo* t = o.info();
    if (!t) return false;
    const int x = old ? o.xPixOld : o.xPix, y = old ? o.yPixOld : o.yPix;
    out = {x - scrollX_, y - scrollY_, t->picWidth, t->picHeight};
    if (o.tipo == kLineEffectType) {
        const int x2 = o.get<int16_t>(OFS_FX_LINE) - scrollX_, y2 = o.get<int16_t>(OFS_FX_LINE + 2) - scrollY_;
        grow(out, {x2, y2, 1, 1});
    }
    if (out.w <= 1 || out.h <= 1) return true;  // a point: nothing drawn around it
    const int parts = std::min<int>(t->partCount, kTypeParts);
    tBox part;
    for (int n = 0; n < parts; ++n)
        if (partBoxAt(o, n, x, y, part)) grow(out, part);
    if (t->hasBase && partBoxAt(o, kBasePartSlot, x, y, part)) grow(out, part);
    if (t->barClass != 255) {
        const int width = t->barClass == 0 ? 24 : t->barClass == 1 ? 36 : 90;
        grow(out, {x + t->barX - scrollX_, y + t->barY - scrollY_, width, 6});
    }
    return true;
}

// Widens `box` to cover `other` as well.
void cDirtyCells::grow(tBox& box, const tBox& other) {
    if (other.w <= 0 || other.h <= 0) return;
    const int left = std::min(box.x, other.x), top = std::min(box.y, other.y);
    const int right = std::max(box.x + box.w, other.x + other.w), bottom = std::max(box.y + box.h, other.y + other.h);
    box = {left, top, right - left, bottom - top};
}

bool cDirtyCells::typeBox(int32_t type, int x, int y, tBox& out) const {
    const tTypeInfo* t = typeInfo(type);
    if (!t) return false;
    out = {x - scrollX_, y - scrollY_, t->picWidth, t->picHeight};
    return true;
}

// Part n's box from the type's part record (slot 5, the base sprite, reads
// the record that follows the five parts) with the object at map pixel (x,
// y); parts 0..4 are drawn lower by the object's altitude, the base sprite is
// not.
bool cDirtyCells::partBoxAt(const tObject& o, int part, int x, int y, tBox& out) const {
    const tTypeInfo* t = o.info();
    if (!t || part < 0 || part >= kPartSlots) return false;
    const size_t at = size_t(part * kTypePartBytes);
    const int altitude = part < kBasePartSlot ? o.altitude : 0;
    out = {x + t->i16At(at + 4) - scrollX_, y + t->i16At(at + 6) + altitude - scrollY_, t->u8At(at + 8),
           t->u8At(at + 9)};
    // The base sprite's offsets sit where a part's would, but its record has
    // no box of its own: it covers the type's picture box.
    if (part == kBasePartSlot) out.w = t->picWidth, out.h = t->picHeight;
    return true;
}

bool cDirtyCells::partBox(const tObject& o, int part, tBox& out) const {
    return partBoxAt(o, part, o.xPix, o.yPix, out);
}

// Map cells (corners in any order) relative to the scroll origin.
bool cDirtyCells::mapCellBox(int x0, int y0, int x1, int y1, tBox& out) const {
    const int cx = std::min(x0, x1) - scrollX_ / kScreenCellWidth, cy = std::min(y0, y1) - scrollY_ / kScreenCellHeight;
    out = {cx * kScreenCellWidth, cy * kScreenCellHeight, (std::abs(x1 - x0) + 1) * kScreenCellWidth,
           (std::abs(y1 - y0) + 1) * kScreenCellHeight};
    return true;
}

bool cDirtyCells::hidden(const tObject& o, uint16_t id) const {
    return o.tipo != kAlwaysShownType && dirtyCellHooks.isHidden && dirtyCellHooks.isHidden(id) != 0;
}

void cDirtyCells::markObjectCells(uint16_t id) {
    if (!isObjectIdInRange(id)) return;
    tObject& o = objectPool[id];
    tBox box;
    resetStaleCache(o);
    if (drawnCache(o) == 0 && objectBox(o, true, box)) forCells(box, Tests::MapRowsSeen, [&](int i) { redrawGrid[i] = 1; });
    if (objectBox(o, false, box) && box.w > 1 && box.h > 1)
        forCells(box, Tests::MapRowsSeen, [&](int i) { redrawGrid[i] = 1; });
}

void cDirtyCells::invalidateObjectTerrain(uint16_t id) {
    tBox box;
    if (isObjectIdInRange(id) && objectBox(objectPool[id], false, box))
        forCells(box, Tests::MapRowsSeen, [&](int i) { fogClass[i] = FOGCLASS_NORMAL; });
}

void cDirtyCells::invalidateTypeTerrain(int32_t type, int x, int y) {
    tBox box;
    if (typeBox(type, x, y, box)) forCells(box, Tests::MapRowsSeen, [&](int i) { fogClass[i] = FOGCLASS_NORMAL; });
}

void cDirtyCells::invalidateMapCells(int x0, int y0, int x1, int y1, bool skipBlack) {
    tBox box;
    mapCellBox(x0, y0, x1, y1, box);
    forCells(box, skipBlack ? Tests::MapRowsSeen : Tests::MapRows, [&](int i) { fogClass[i] = FOGCLASS_NORMAL; });
}

void cDirtyCells::redrawMapCells(int x0, int y0, int x1, int y1, bool skipBlack) {
    tBox box;
    mapCellBox(x0, y0, x1, y1, box);
    forCells(box, skipBlack ? Tests::MapRowsSeen : Tests::MapRows, [&](int i) {
        fogClass[i] = FOGCLASS_NORMAL;
        redrawGrid[i] = 1;
    });
}

void cDirtyCells::invalidateScreenRect(int x, int y, int w, int h) {
    forCells({x - viewX_, y, w, h}, Tests::MapRows, [&](int i) { fogClass[i] = FOGCLASS_NORMAL; });
}

void cDirtyCells::redrawScreenRect(int x, int y, int w, int h) {
    forCells({x - viewX_, y, w, h}, Tests::MapRows, [&](int i) {
        redrawGrid[i] = 1;
        fogClass[i] = FOGCLASS_NORMAL;
    });
}

void cDirtyCells::markRectDirty(int x, int y, int w, int h) {
    forCells({x, y, w, h}, Tests::None, [&](int i) { redrawGrid[i] = 1; });
}

void cDirtyCells::markGraphicsRect(tRect& rect) {
    rect.top = std::max(rect.top, 0);
    rect.bottom = std::min(rect.bottom, viewHeight_);
    forCells({rect.left - viewX_, rect.top, rect.right - rect.left, rect.bottom - rect.top}, Tests::None,
             [&](int i) { redrawGrid[i] = 1; });
}

void cDirtyCells::markTypeBox(int32_t type, int x, int y) {
    tBox box;
    if (typeBox(type, x, y, box)) forCells(box, Tests::MapRowsSeen, [&](int i) { redrawGrid[i] = 1; });
}

void cDirtyCells::markBoxOutline(int anchorX, int anchorY, int cursorX, int cursorY) {
    const int ax = anchorX - scrollX_, ay = anchorY - scrollY_;
    const int x0 = std::min(ax, cursorX), x1 = std::max(ax, cursorX);
    const int y0 = std::min(ay, cursorY), y1 = std::max(ay, cursorY);
    // The outline is drawn over unexplored black as well: those cells go too.
    auto mark = [&](const tBox& edge) { forCells(edge, Tests::MapRows, [&](int i) { redrawGrid[i] = 1; }); };
    const auto insideX = [&](int x) { return x >= 0 && x < viewWidth_; };
    const auto insideY = [&](int y) { return y >= 0 && y < viewHeight_; };
    if (insideX(x0)) mark({x0, y0, 1, y1 - y0 + 1});
    if (insideX(x1)) mark({x1, y0, 1, y1 - y0 + 1});
    if (insideY(y0)) mark({x0, y0, x1 - x0 + 1, 1});
    if (insideY(y1)) mark({x0, y1, x1 - x0 + 1, 1});
}

bool cDirtyCells::rectDirty(int x, int y, int w, int h) const { return anyMarked({x, y, w, h}); }

bool cDirtyCells::hotspotDirty(bool disabled, int x, int y, int w, int h) const {
    return !disabled && rectDirty(x - viewX_, y, w, h);
}

bool cDirtyCells::isObjectDirty(uint16_t id) const {
    tBox box;
    if (!isObjectIdInRange(id) || !objectBox(objectPool[id], false, box)) return false;
    return !hidden(objectPool[id], id) && anyMarked(box);
}

bool cDirtyCells::isPartDirty(uint16_t id, int part) const {
    tBox box;
    if (!isObjectIdInRange(id) || !partBox(objectPool[id], part, box)) return false;
    return !hidden(objectPool[id], id) && anyMarked(box);
}

void cDirtyCells::redrawObject(uint16_t id) {
    if (!isObjectIdInRange(id)) return;
    tObject& o = objectPool[id];
    o.flags &= ~OBJF_REDRAW;
    tBox box;
    tSpan s;
    if (objectBox(o, true, box) && span(box, s)) {
        resetStaleCache(o);
        if (drawnCache(o) == 0) forCells(box, Tests::MapRowsSeen, [&](int i) { redrawGrid[i] = 1; });
    }
    o.xPixOld = o.xPix;
    o.yPixOld = o.yPix;
    if (objectBox(o, false, box) && !hidden(o, id))
        forCells(box, Tests::MapRowsSeen, [&](int i) {
            redrawGrid[i] = 1;
            fogClass[i] = FOGCLASS_NORMAL;
        });
}

void cDirtyCells::redrawChangedParts(uint16_t id) {
    if (!isObjectIdInRange(id)) return;
    tObject& o = objectPool[id];
    if (hidden(o, id)) return;
    for (int n = 0; n < kPartSlots; ++n) {
        // Slot 5's pose word is drawFlags: bit 13 has a base, bit 14 changed.
        const size_t at = size_t(n) * sizeof(tSpritePart);
        const uint16_t pose = o.get<uint16_t>(at);
        if (!(pose & kPartShown)) continue;
        tBox box;
        if (partBox(o, n, box))
            forCells(box, Tests::MapRowsSeen, [&](int i) {
                fogClass[i] = FOGCLASS_NORMAL;
                if (pose & kPartChanged) redrawGrid[i] = 1;
            });
        o.set<uint16_t>(at, uint16_t(pose & ~kPartChanged));
    }
}

// The frame's choice for one object: the whole object when it moved, its
// drawn visibility is unknown or changed, or it is an effect that always
// redraws; otherwise only its changed parts.
void cDirtyCells::redrawOrParts(uint16_t id, bool effect) {
    const tObject& o = objectPool[id];
    const uint32_t cache = drawnCache(o);
    const bool whole = (o.flags & OBJF_REDRAW) || cache == kDrawnCacheStale ||
                       uint32_t(hidden(o, id) ? 1 : 0) != cache || (effect && alwaysRedrawnEffect(o.tipo));
    if (whole) redrawObject(id);
    else redrawChangedParts(id);
}

void cDirtyCells::markFrame(const tFrameMarks& marks) {
    if (marks.wholeView) markRectDirty(0, 0, viewWidth_, viewHeight_);
    if (dirtyCellHooks.markPowerOverlay) dirtyCellHooks.markPowerOverlay();
    if (objectLists)
        for (uint16_t id = objectLists->topoAllocFx(); id != 0; id = objectLists->link(id)) redrawOrParts(id, true);
    if (cellGrid) {
        for (int y = viewCellY0_; y < viewCellY1_; ++y)
            for (int x = viewCellX0_; x < viewCellX1_; ++x) {
                const uint32_t word = cellGrid->word(x, y);
                for (int layer : {LAYER_AIR, LAYER_GROUND}) {
                    if (!(word & cCellGrid::anchorBit(layer))) continue;
                    const uint16_t id = cellGrid->object(layer, x, y);
                    if (id == 0) continue;
                    redrawOrParts(id, false);
                    const uint32_t flags = objectPool[id].flags;
                    if ((flags & (OBJF_SELECTED | OBJF_HOVER)) && (flags & OBJF_STATUS_DIRTY) && dirtyCellHooks.markHealthBarCells)
                        dirtyCellHooks.markHealthBarCells(id);
                }
            }
    }
    if (dirtyCellHooks.markPlacementOverlay) dirtyCellHooks.markPlacementOverlay();
    for (int i = 0; i < marks.rectCount; ++i) {
        tRect r = marks.rects[i];
        markGraphicsRect(r);
    }
}
