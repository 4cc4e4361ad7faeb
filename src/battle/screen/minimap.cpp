// Minimap layout and scale tables, the terrain image, dots, fog, blinks,
// pings, alerts and drawing.
#include "battle/screen/minimap.h"

#include <algorithm>
#include <cstring>

#include "battle/screen/terrain_art.h"
#include "battle/screen/tile_blitters.h"
#include "engine/graphics_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/movement/route_table.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/looks/sprite_parts.h"

namespace {

// [n / 32 - 2][display mode]: class 1..2, class 3..4, class 5, view frame.
constexpr tDotSize kSizes[7][3][4] = {
    {{{2, 2}, {6, 5}, {10, 7}, {27, 22}}, {{3, 3}, {7, 6}, {13, 9}, {40, 33}}, {{4, 4}, {10, 10}, {16, 14}, {66, 54}}},
    {{{2, 2}, {4, 3}, {7, 5}, {20, 15}}, {{2, 2}, {5, 4}, {9, 7}, {28, 24}}, {{3, 3}, {6, 5}, {13, 7}, {48, 37}}},
    {{{1, 1}, {3, 2}, {5, 4}, {15, 12}}, {{2, 2}, {4, 3}, {6, 5}, {23, 18}}, {{2, 2}, {5, 4}, {9, 6}, {36, 28}}},
    {{{1, 1}, {3, 2}, {4, 3}, {13, 9}}, {{1, 1}, {3, 2}, {5, 4}, {20, 15}}, {{2, 2}, {4, 3}, {6, 5}, {29, 24}}},
    {{{1, 1}, {2, 2}, {4, 3}, {11, 8}}, {{1, 1}, {2, 2}, {4, 3}, {16, 13}}, {{1, 1}, {3, 2}, {5, 4}, {25, 20}}},
    {{{1, 1}, {2, 2}, {3, 2}, {10, 7}}, {{1, 1}, {2, 2}, {3, 2}, {14, 11}}, {{1, 1}, {3, 2}, {5, 3}, {22, 17}}},
    {{{1, 1}, {2, 2}, {3, 2}, {9, 7}}, {{1, 1}, {2, 2}, {3, 2}, {13, 11}}, {{1, 1}, {2, 2}, {4, 3}, {19, 15}}},
};
// Colours here are 16-bit 5-6-5: red in the top five bits, green in the middle six, blue in the
// low five.
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kRouteEdge = 0x8410;
// A blink flag byte holds three flags in its low bits and a step count from bit 3 up, so adding
// kStepUnit counts one step without touching the flags.
constexpr uint8_t kBlinking = 1, kPhase = 2, kKind = 4, kStepUnit = 8;
constexpr uint8_t kPerCell = 255;  // minimap mode: drawn into the terrain image
constexpr uint16_t kFlagBase = 187;

// The mask clears the bits that the shift pushes from one channel into the next: 0xF800, red 31,
// becomes 0x7800, red 15.
uint16_t half565(uint16_t c) { return uint16_t((c >> 1) & 0x7BEF); }
// Half plus a quarter, each rounded down per channel, so no sum can carry into the neighbouring
// channel: red 31 gives 15 + 7 = 22.
uint16_t threeQuarters(uint16_t c) { return uint16_t(half565(c) + ((c >> 2) & 0x39E7)); }

std::vector<int> scaleTable(int count, int numerator, int denominator) {
    std::vector<int> t(size_t(std::max(count, 0)));
    // The step is a fixed-point number with 8 fraction bits. For 128 cells on 192 pixels it is
    // 384, and cell 3 lands on pixel 1152 >> 8 = 4. Rounding down keeps each entry below the
    // numerator, so the results can index the other axis without a check.
    const int q = denominator > 0 ? numerator * 256 / denominator : 0;  // computed once
    for (int i = 0; i < count; ++i) t[size_t(i)] = (i * q) >> 8;
    return t;
}

bool allied(const tObject& o) { return players && players->relation(o.player, PLAYER_LOCAL) == STATUS_ALLY; }

// Gives -1 for a type painted into the terrain image, 0 for one that gets no dot, and otherwise
// its dot class. The flag base has a fixed class whatever its type entry says.
int sizeClassOf(uint16_t type) {
    if (type == kFlagBase) return 3;
    const tTypeInfo& t = typeInfoOrEmpty(type);
    return t.minimapMode == kPerCell ? -1 : t.minimapMode;
}

}  // namespace

// Must run before the other steps, since it sizes the images, scale tables and dot lists they
// index. The longer map side fills the panel and the shorter one is scaled and centred: a 256 x
// 128 map in a 200 x 150 panel becomes 200 x 100 with 25 pixels above it. A square map fills the
// whole panel, even one that is not square.
void cMinimap::layout(int mapW, int mapH, int panelW, int panelH, int panelX, int panelY, int displayMode) {
    displayMode_ = std::clamp(displayMode, 0, 2);
    mapW_ = std::clamp(mapW, 1, 256);
    mapH_ = std::clamp(mapH, 1, 256);
    width_ = mapW_ > mapH_ ? panelW : mapH_ > mapW_ ? mapW_ * panelH / mapH_ : panelW;
    height_ = mapW_ > mapH_ ? mapH_ * panelW / mapW_ : panelH;
    width_ = std::max(width_, 1), height_ = std::max(height_, 1);
    originX_ = panelX + (panelW - width_) / 2;
    originY_ = panelY + (panelH - height_) / 2;
    pixToCellX_ = scaleTable(width_, mapW_, width_);
    pixToCellY_ = scaleTable(height_, mapH_, height_);
    cellToPixX_ = scaleTable(mapW_, width_, mapW_);
    cellToPixY_ = scaleTable(mapH_, height_, mapH_);
    // Maps smaller than the table's first row take that row.
    const int row = std::clamp(std::max(mapW_, mapH_) / 32 - 2, 0, 6);
    const int mode = std::clamp(displayMode, 0, 2);
    // The first three columns are dot sizes and the fourth is the view frame. A 128 x 96 map in
    // display mode 1 uses row 2: dots of 2 x 2, 4 x 3 and 6 x 5, and a frame of 23 x 18.
    for (int k = 0; k < 3; ++k) sizes_[k] = kSizes[row][mode][k];
    frame_ = kSizes[row][mode][3];
    terrain_.assign(size_t(width_ * height_), 0);
    image_ = terrain_;
    for (auto& layer : dots_) layer.assign(kMinimapLayerDots, {});
}

const tDotSize& cMinimap::dotSize(int sizeClass) const { return sizes_[sizeClass <= 2 ? 0 : sizeClass <= 4 ? 1 : 2]; }

// A pixel of the terrain image: the per-cell colour of the ground object
// there, else the cell's tile's minimap colour.
void cMinimap::renderTerrain(const cTerrainArt& art) {
    for (int py = 0; py < height_; ++py) {
        uint16_t* row = terrain_.data() + size_t(py * width_);
        // Neighbouring pixel rows often fall on the same cell row; such a row is copied from the
        // one above instead of being looked up again.
        if (py > 0 && pixToCellY_[size_t(py)] == pixToCellY_[size_t(py - 1)]) {
            std::memcpy(row, row - width_, size_t(width_) * 2);
            continue;
        }
        const int cy = pixToCellY_[size_t(py)];
        for (int px = 0; px < width_; ++px) {
            const int cx = pixToCellX_[size_t(px)];
            // The pixel stays black without loaded art or when the tile number lies beyond it.
            uint16_t colour = 0;
            const int tile = cellGrid ? cellGrid->tile(cx, cy) : 0;
            if (art.loaded() && tile < art.tileCount()) {
                const tTerrainTile& t = art.tile(tile);
                // Drops the low bits of each 8-bit channel to fit 5-6-5: 255, 128, 0 becomes
                // 0xFC00.
                colour = uint16_t((t.red >> 3) << 11 | (t.green >> 2) << 5 | (t.blue >> 3));
            }
            const uint16_t id = cellGrid ? cellGrid->objTer(cx, cy) : 0;
            if (id && objectLists && objectLists->isUnit(id) && sizeClassOf(objectPool[id].tipo) < 0) {
                const tObject& o = objectPool[id];
                // The type's colours form a table of 6 columns with 8 entries each, two bytes
                // apiece from byte 604. The object's own cell is column 3, entry 4, so it reads
                // byte 604 + 28 * 2 = 660. Cells farther out take the nearest edge entry.
                const int k = std::clamp(cx - o.xCel + 3, 0, 5), i = std::clamp(cy - o.yCel + 4, 0, 7);
                colour = typeInfoOrEmpty(o.tipo).u16At(604 + size_t(k * 8 + i) * 2);
            }
            row[px] = colour;
        }
    }
}

// The layer is not checked here; a dot for a full layer is dropped with false.
bool cMinimap::addDot(int layer, const tMinimapDot& dot) {
    if (dotCounts_[layer] >= kMinimapLayerDots) return false;
    dots_[layer][size_t(dotCounts_[layer]++)] = dot;
    return true;
}

// Rebuilds the dot lists from the object lists. Each dot asks dotColour for its colour, which also
// advances that object's blink, so one call is one blink step and the rate of calls sets the
// blinking speed. Objects skipped here keep their blink where it stands.
void cMinimap::collectDots() {
    std::fill(std::begin(dotCounts_), std::end(dotCounts_), 0);
    if (!objectLists || dots_[0].empty()) return;
    for (uint16_t id = objectLists->topoAllocFx(); id != 0; id = objectLists->link(id)) {
        tObject& fx = objectPool[id];
        if (fx.tipo != kFlagBase || isUnexplored(fx)) continue;
        // A flag base out of sight keeps its dot, only darkened, while an unexplored one has none.
        addDot(0, {fx.xCel, fx.yCel, dotColour(id), 3, uint8_t(isHidden(fx))});
    }
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        tObject& o = objectPool[id];
        const int sizeClass = sizeClassOf(o.tipo);
        // Class 0 has no dot, and class -1 is already part of the terrain image.
        if (sizeClass <= 0 || (o.flags & OBJF_OFF_MAP) || isUnexplored(o) || isHidden(o)) continue;
        // Dying, cloaked allied and untargetable objects show only to those
        // sharing their owner's sight, and never the neutral player's.
        const bool guarded = o.state == ST_DYING || ((o.flags & OBJF_CLOAKED) && allied(o)) ||
                             (o.flags & OBJF_UNTARGETABLE_NOW);
        if (guarded && (o.player >= 8 || !lista || !lista->sightCounts(o.player))) continue;
        const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
        // compose paints the layers in rising order, so buildings cover flag bases, ground objects
        // cover buildings, and the rest lie on top.
        const int layer = t.kind == TYPEKIND_BUILDING ? 1 : t.ground ? 2 : 3;
        addDot(layer, {o.xCel, o.yCel, dotColour(id), uint8_t(std::min(sizeClass, 5)), 0});
    }
}

void cMinimap::fillDot(const tMinimapDot& dot) {
    const tDotSize s = dotSize(dot.sizeClass);
    // Larger dots start one or two cells up and left of the object, so that they spread around it:
    // class 5 at cell (10, 10) starts at cell (8, 8). Near the map's edge the start is held inside
    // the map.
    const int back = dot.sizeClass <= 2 ? 0 : dot.sizeClass <= 4 ? 1 : 2;
    const int cx = std::clamp(dot.x - back, 0, mapW_ - 1), cy = std::clamp(dot.y - back, 0, mapH_ - 1);
    const int x0 = cellToPixX_[size_t(cx)], y0 = cellToPixY_[size_t(cy)];
    const uint16_t colour = dot.darken ? half565(dot.colour) : dot.colour;
    for (int y = std::max(y0, 0); y < std::min(y0 + s.h, height_); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + s.w, width_); ++x) image_[size_t(y * width_ + x)] = colour;
}

void cMinimap::compose(const cLista& sight, bool fogOfWar, bool unitFog) {
    // Starting again from the untouched terrain removes last time's dots and fog.
    image_ = terrain_;
    for (int layer = 0; layer < kMinimapLayers; ++layer)
        for (int i = 0; i < dotCounts_[layer]; ++i) fillDot(dots_[layer][size_t(i)]);
    if (!fogOfWar) return;
    for (int py = 0; py < height_; ++py)
        for (int px = 0; px < width_; ++px) {
            // The fog comes after the dots and so covers them too. Sight 255 is unexplored and
            // turns black; 0 is out of sight and halves the brightness, but only with unitFog.
            const uint8_t s = sight.sightAt(pixToCellX_[size_t(px)], pixToCellY_[size_t(py)]);
            uint16_t& p = image_[size_t(py * width_ + px)];
            if (s == 255) p = 0;
            else if (s == 0 && unitFog) p = half565(p);
        }
}

void cMinimap::setView(int cellX, int cellY, int viewCols, int viewRows) {
    (void)viewCols, (void)viewRows;
    // Only the frame's corner follows the view; its size was fixed by layout, so the column and
    // row counts go unused.
    frameX_ = cellToPixX_.empty() ? 0 : cellToPixX_[size_t(std::clamp(cellX, 0, mapW_ - 1))];
    frameY_ = cellToPixY_.empty() ? 0 : cellToPixY_[size_t(std::clamp(cellY, 0, mapH_ - 1))];
}

void cMinimap::draw(uint8_t* screen, int pitch, int screenWidth, int screenHeight, int shiftY) const {
    const int top = originY_ + std::max(shiftY, 0);
    if (image_.empty() || originX_ < 0 || originY_ < 0) return;
    // Clips the right and bottom edges only; a negative origin has already returned.
    const int w = std::min(width_, screenWidth - originX_), h = std::min(height_, screenHeight - top);
    if (w <= 0 || h <= 0) return;
    // The block copier moves whole 32-bit words: an odd last pixel is copied apart.
    copyBlockWidth = (w & ~1) * 2;
    // The copier takes its size from these two globals, so both must be set before the call. Its
    // last two arguments are the bytes to skip after each row: for a 5-pixel image drawn whole, 8
    // bytes are copied and 2 skipped in the source.
    copyBlockHeight = h;
    uint8_t* dest = screen + size_t(top) * size_t(pitch) + size_t(originX_) * 2;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(image_.data());
    if (copyBlockWidth > 0) copyBlockWH(src, dest, width_ * 2 - copyBlockWidth, pitch - copyBlockWidth);
    if (w & 1)
        for (int y = 0; y < h; ++y) std::memcpy(dest + y * pitch + (w - 1) * 2, src + (y * width_ + w - 1) * 2, 2);
    // The view frame can reach past the image near the map's far edges, so each of its pixels is
    // clipped on its own.
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h) std::memcpy(dest + y * pitch + x * 2, &frameColour_, 2);
    };
    for (int x = frameX_; x < frameX_ + frame_.w; ++x) put(x, frameY_), put(x, frameY_ + frame_.h - 1);
    for (int y = frameY_; y < frameY_ + frame_.h; ++y) put(frameX_, y), put(frameX_ + frame_.w - 1, y);
}

void cMinimap::drawRoute(cGraphicsLib& lib, const cRouteTable& routes, int player, int route, uint16_t colour) const {
    if (image_.empty() || !cRouteTable::isRoute(player, route)) return;
    // The centre of a waypoint's cell on the screen.
    const auto at = [&](const tRoutePoint& p, int& x, int& y) {
        const int cx = std::min<int>(p.x, mapW_ - 1), cy = std::min<int>(p.y, mapH_ - 1);
        x = originX_ + cellToPixX_[size_t(cx)];
        y = originY_ + cellToPixY_[size_t(cy)];
    };
    tRoutePoint from{}, to{};
    // Joins each waypoint to the next without closing the loop: n points give n - 1 lines, and
    // fewer than two give none.
    for (int i = 0; i + 1 < routes.length(player, route); ++i) {
        if (!routes.point(player, route, i, from) || !routes.point(player, route, i + 1, to)) break;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        at(from, x0, y0);
        at(to, x1, y1);
        lib.drawSmoothLineThin(x0, y0, x1, y1, colour, kRouteEdge);
    }
}

void cMinimap::drawPings(cGraphicsLib& lib, int firstSprite, int halfW, int halfH) const {
    if (firstSprite < 0) return;
    for (const tMinimapPing& p : pings_) {
        if (p.state == 0) continue;
        // The shadow colour is set anew for each ping, because the sprite is drawn in it and pings
        // differ in colour.
        lib.setShadowColour(p.colour);
        lib.drawShadowClipped(firstSprite + p.step, originX_ + p.x - halfW, originY_ + p.y - halfH);
    }
}

// One blink step of a flag byte: after three steps it ends; on the phase
// where it was clear the colour changes.
uint16_t cMinimap::blink(uint8_t& flags, uint16_t colour) {
    if (!(flags & kBlinking)) return colour;
    // From a fresh flag byte of 1 the calls give the changed colour, the plain one, then the
    // changed one again; the fourth brings the count to 4, clears the byte and returns the plain
    // colour.
    flags = uint8_t(flags + kStepUnit);
    if ((flags >> 3) > 3) {
        flags = 0;
        return colour;
    }
    const bool wasClear = !(flags & kPhase);
    flags ^= kPhase;
    if (!wasClear) return colour;
    return (flags & kKind) ? threeQuarters(colour) : kRed;
}

uint16_t cMinimap::dotColour(uint16_t id) {
    const tObject& o = objectPool[id];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    // Entry 8 of the colours serves objects without one of the eight players, or a missing player
    // table.
    const uint16_t owner = playerColours[o.player < 8 && players ? std::clamp<int>(players->colour(o.player), 0, 7) : 8];
    uint16_t colour = t.minimapValue ? t.minimapValue : owner;
    // Types 50 and 51 that are not allied take the type's value even when it is 0, so the owner's
    // colour does not show.
    if (t.kind == TYPEKIND_UNIT && (o.tipo == 50 || o.tipo == 51) && !allied(o)) colour = t.minimapValue;
    if (o.tipo == 255) colour = (o.get<uint8_t>(OFS_SITE_KIND) ? typeInfoOrEmpty(256).minimapValue : t.minimapValue);
    // The blink is advanced by this very call, so asking twice in a frame would blink twice as
    // fast.
    return blink(blinks_[id & 0x0FFF], colour);
}

void cMinimap::blinkObject(uint16_t id, int kind, bool anyOwner) {
    if (width_ == 0 || !isObjectIdInRange(id)) return;
    if (!anyOwner && !allied(objectPool[id])) return;
    uint8_t& b = blinks_[id];
    // Starts the step count again but keeps the phase, so a blink renewed midway goes on
    // alternating instead of jumping.
    b = uint8_t(kBlinking | (kind ? kKind : 0) | (b & kPhase));
}

void cMinimap::stopBlink(uint16_t id) {
    if (isObjectIdInRange(id)) blinks_[id] &= uint8_t(~kBlinking);
}

void cMinimap::blinkCell(int x, int y) {
    if (width_ == 0) return;
    tMarker* free = nullptr;
    for (tMarker& m : markers_) {
        if ((m.flags & kBlinking) && m.x == x && m.y == y) {
            // A cell that already blinks starts over in its own marker rather than taking a second
            // one. With no marker free, a new cell is ignored.
            m.flags = uint8_t(kBlinking | kKind);
            return;
        }
        if (!(m.flags & kBlinking) && !free) free = &m;
    }
    if (free) *free = {uint8_t(kBlinking | kKind), uint8_t(x), uint8_t(y)};
}

void cMinimap::stopCellBlink(int x, int y) {
    for (tMarker& m : markers_)
        if ((m.flags & kBlinking) && m.x == x && m.y == y) m.flags = 0;
}

bool cMinimap::ping(int x, int y, bool alternative, uint16_t object, bool force, int displayMode) {
    // The event's place is remembered even when the ping itself is refused below.
    setLastEvent(x, y);
    if (width_ == 0) return false;
    // The distance in cells, on both axes at once, within which a new ping counts as a repeat: 5
    // in display mode 0, 7 in mode 2.
    const int near = displayMode + 5;
    int freeSlot = -1, leastAdvanced = -1;
    for (int i = 0; i < kMinimapPings; ++i) {
        const tMinimapPing& p = pings_[i];
        if (p.state == 0) {
            if (freeSlot < 0) freeSlot = i;
            continue;
        }
        // Unless forced, a ping is refused when one is running for the same object or close by.
        // Stored places are pixels, so they are turned back into cells to compare.
        if (!force && ((object && p.object == object) ||
                       (std::abs(pixToCellX_[size_t(std::clamp<int>(p.x, 0, width_ - 1))] - x) <= near &&
                        std::abs(pixToCellY_[size_t(std::clamp<int>(p.y, 0, height_ - 1))] - y) <= near)))
            return false;
        if (leastAdvanced < 0 || p.step < pings_[leastAdvanced].step) leastAdvanced = i;
    }
    if (freeSlot < 0 && !force) return false;
    // Only a forced ping gets here without a free slot; it replaces the one with the lowest step,
    // the first of these on a tie.
    const int slot = freeSlot >= 0 ? freeSlot : leastAdvanced;
    int sizeClass = 0;
    if (object && isObjectIdInRange(object)) sizeClass = sizeClassOf(objectPool[object].tipo);
    const tDotSize s = sizeClass > 0 ? dotSize(sizeClass) : tDotSize{1, 1};
    const int cx = std::clamp(x, 0, mapW_ - 1), cy = std::clamp(y, 0, mapH_ - 1);
    pings_[slot] = {1, object, alternative ? kGreen : kRed, int16_t(cellToPixX_[size_t(cx)] + s.w / 2),
                    int16_t(cellToPixY_[size_t(cy)] + s.h / 2), 0, 0};
    return true;
}

void cMinimap::updatePings(int32_t nowMs, int32_t stepMs, int steps) {
    for (tMinimapPing& p : pings_) {
        if (p.state == 1) {
            // The clock starts at the first update after the ping was made, so its first picture
            // gets the full step time.
            p.state = 2;
            p.lastTime = nowMs;
        } else if (p.state == 2 && nowMs - p.lastTime >= stepMs) {
            p.lastTime = nowMs;
            // Pictures 0 to steps - 1 are shown; the next advance resets the ping, which frees its
            // slot.
            if (++p.step >= steps) p = {};
        }
    }
}

bool cMinimap::attackAlert(int kind, int32_t turn) {
    const int k = kind ? 1 : 0;
    // Each of the two kinds has its own waiting time. After an alert at turn 100, the next of that
    // kind passes from turn 100 + kAttackAlertTurns on.
    if (turn < alertTurn_[k]) return false;
    alertTurn_[k] = turn + kAttackAlertTurns;
    return true;
}

bool cMinimap::lastEvent(int& x, int& y) const {
    x = lastEventX_;
    y = lastEventY_;
    // Place (0, 0) stands for no event yet.
    return x != 0 || y != 0;
}

uint16_t cMinimap::ghostDotColour(int x, int y, uint16_t colour) {
    // Like dotColour, this advances the cell's blink by one step per call.
    for (tMarker& m : markers_)
        if ((m.flags & kBlinking) && m.x == x && m.y == y) return blink(m.flags, colour);
    return colour;
}

void cMinimap::clearMarks() {
    // The alert waiting times and the last event's place are left as they are.
    std::fill(std::begin(blinks_), std::end(blinks_), uint8_t(0));
    for (tMarker& m : markers_) m = tMarker{};
    for (tMinimapPing& p : pings_) p = tMinimapPing{};
}
