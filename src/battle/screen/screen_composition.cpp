// The battle screen's frame: modes, scrolling, draw lists from the world,
// terrain, layers and the copy of the marked cells to the screen.
#include "battle/screen/screen_composition.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "battle/screen/fog_mask.h"
#include "battle/screen/order_effects.h"
#include "battle/screen/power_overlay_draw.h"
#include "battle/screen/remembered_buildings.h"
#include "battle/screen/terrain_art.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/tile_blitters.h"
#include "engine/graphics_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/player_table.h"

cVideoControl* videoControl = nullptr;

namespace {

constexpr tScreenMode kModes[3] = {
    {13, 20, 624, 480, 8, 640, 480},
    {16, 25, 768, 600, 16, 800, 600},
    {21, 32, 1008, 768, 8, 1024, 768},
};
constexpr int kCellW = kScreenCellWidth, kCellH = kScreenCellHeight;
constexpr uint16_t kBlack = 0;
constexpr uint16_t kLineEffect = 165;

bool neverListedEffect(uint16_t type) {
    return type == 89 || type == 90 || (type >= 94 && type <= 97) || type == 146 || type == 147 || type == 164;
}

// How many rows above its footprint a building's picture may reach (its roof).
constexpr int kRoofRows = 2;
// The ground units listed after the map's rows in one frame; more than this
// many under roofs at once are listed in their rows.
constexpr int kMostUnderRoofs = 256;

bool picturesMeet(const tObject& a, const tObject& b) {
    const tTypeInfo& ta = typeInfoOrEmpty(a.tipo);
    const tTypeInfo& tb = typeInfoOrEmpty(b.tipo);
    return a.xPix < b.xPix + tb.picWidth && b.xPix < a.xPix + ta.picWidth && a.yPix < b.yPix + tb.picHeight &&
           b.yPix < a.yPix + ta.picHeight;
}

// Whether a ground unit stands where the roof of a building anchored in a
// lower row reaches over it. The rows are listed top to bottom, so that
// building would be drawn over the unit, hiding all of it but its shadow and
// bar: a builder left beside the top of the building it finished, a unit
// walking past a roof.
bool underARoof(uint16_t id) {
    const tObject& unit = objectPool[id];
    if (typeInfoOrEmpty(unit.tipo).kind != TYPEKIND_UNIT) return false;
    for (int dy = 1; dy <= kRoofRows; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = unit.xCel + dx, y = unit.yCel + dy;
            if (x < 0 || y < 0 || x >= battleMapSize.width || y >= battleMapSize.height) continue;
            const uint16_t b = cellGrid->objTer(x, y);
            if (b == 0 || b == id || !isObjectIdInRange(b)) continue;
            const tObject& building = objectPool[b];
            if (typeInfoOrEmpty(building.tipo).kind == TYPEKIND_BUILDING && building.yCel > unit.yCel &&
                picturesMeet(unit, building))
                return true;
        }
    return false;
}

void fillCell(uint8_t* dest, int pitch, uint16_t colour) {
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) std::memcpy(dest + y * pitch + x * 2, &colour, 2);
}

void shift(tDrawItem& item, int scrollX, int scrollY) {
    item.x = int16_t(item.x - scrollX);
    item.y = int16_t(item.y - scrollY);
    item.x2 = int16_t(item.x2 - scrollX);
    item.y2 = int16_t(item.y2 - scrollY);
}

}  // namespace

const tScreenMode& screenModeFor(int displayMode) { return kModes[std::clamp(displayMode, 0, 2)]; }

void cVideoControl::setup(int displayMode) {
    const tScreenMode& m = screenModeFor(displayMode);
    cols = m.cols;
    rows = m.rows;
    viewWidth = m.viewWidth;
    viewHeight = m.viewHeight;
    viewX = m.viewX;
    screenWidth = m.screenWidth;
    screenHeight = m.screenHeight;
    cells.setup(cols, rows, viewWidth, viewHeight, viewX);
    lists.clear();
    buildCornerTable(cornerTable);
    std::memset(fogCorners, 0, sizeof fogCorners);
    scrollTo(scrollCellX, scrollCellY);
    markWholeView();
}

void cVideoControl::scrollTo(int cellX, int cellY) {
    // The border rows and columns never show above the panel, so the fog's
    // neighbour reads stay inside the map; the rows the panel covers may lie
    // past the map's bottom (they are drawn as off the map).
    cellX = std::clamp(cellX, 1, std::max(1, battleMapSize.width - 1 - cols + panelColumns()));
    cellY = std::clamp(cellY, 1, std::max(1, battleMapSize.height - 1 - rows + panel.panelRows));
    const bool moved = cellX != scrollCellX || cellY != scrollCellY;
    scrollCellX = cellX;
    scrollCellY = cellY;
    cells.setScroll(scrollCellX * kCellW, scrollCellY * kCellH);
    updateViewCells();
    if (moved) markWholeView();
}

void cVideoControl::updateViewCells() {
    cells.setViewCells(std::max(0, scrollCellX - 6), std::max(0, scrollCellY - 6),
                       std::min(battleMapSize.width, scrollCellX + cols + 3),
                       std::min(battleMapSize.height, scrollCellY + rows + 3));
}

void cVideoControl::markWholeView() {
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) cells.redrawGrid[index(c, r)] = 1;
}

int cVideoControl::panelColumns() const {
    int n = 0;
    while (n < cols && n < kScreenColumns && panelTopRow[cols - 1 - n] == 0) ++n;
    return n < cols ? n : 0;  // a panel over the whole view covers no map
}

bool cVideoControl::onMapCell(int c, int r) const {
    return battleMapSize.interior(scrollCellX + c, scrollCellY + r);
}

// --- draw lists -------------------------------------------------------------------

void cVideoControl::buildDrawLists() {
    addEffects();
    if (!cellGrid) return;
    int y0, y1, x0, x1;
    y0 = std::max(0, scrollCellY - 6);
    y1 = std::min(battleMapSize.height, scrollCellY + rows + 3);
    x0 = std::max(0, scrollCellX - 6);
    x1 = std::min(battleMapSize.width, scrollCellX + cols + 3);
    // Units under a roof come after the rows, over the buildings.
    uint16_t underRoofs[kMostUnderRoofs];
    int underRoofCount = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t word = cellGrid->word(x, y);
            if (word & CELL_AIR_ANCHOR) addObject(cellGrid->object(LAYER_AIR, x, y), true);
            if (orderEffects && orderEffects->count())
                orderEffects->drawGhostMarker(x, y, LAYER_GROUND_OVERLAYS, lists, scrollCellX * kCellW, scrollCellY * kCellH);
            if (!(word & CELL_GROUND_ANCHOR)) continue;
            const uint16_t id = cellGrid->object(LAYER_GROUND, x, y);
            if (id != 0 && underRoofCount < kMostUnderRoofs && underARoof(id)) underRoofs[underRoofCount++] = id;
            else addObject(id, false);
        }
    for (int n = 0; n < underRoofCount; ++n) addObject(underRoofs[n], false);
    if (interf && interf->placementActive) placement.draw(interf->buildType, *this);
    if (ghostBuildings)
        ghostBuildings->addDrawItems(lists, x0, y0, x1, y1, scrollCellX * kCellW, scrollCellY * kCellH,
                                     [](int x, int y, int w, int h) {
                                         return videoControl && videoControl->cells.rectDirty(x, y, w, h);
                                     });
}

void cVideoControl::addEffects() {
    if (!objectLists) return;
    const int sx = scrollCellX * kCellW, sy = scrollCellY * kCellH;
    for (uint16_t id = objectLists->topoAllocFx(); id != 0; id = objectLists->link(id)) {
        tObject& fx = objectPool[id];
        if (neverListedEffect(fx.tipo) || isHidden(fx)) continue;
        const tTypeInfo& t = typeInfoOrEmpty(fx.tipo);
        if (fx.tipo == kLineEffect) {
            tDrawItem line;
            line.x = int16_t(fx.get<int16_t>(OFS_FX_LINE));
            line.y = int16_t(fx.get<int16_t>(OFS_FX_LINE + 2));
            line.x2 = int16_t(fx.get<int16_t>(OFS_FX_LINE + 4));
            line.y2 = int16_t(fx.get<int16_t>(OFS_FX_LINE + 6));
            line.colourMode = DRAW_LINE;
            line.colourArg = 0xFFE0;
            line.part = 9;
            shift(line, sx, sy);
            lists.add(LAYER_LINES, line);
        }
        for (int n = 0; n < std::min<int>(t.partCount, kTypeParts); ++n) {
            tDrawItem item;
            if (!cells.isPartDirty(id, n) || !partDrawItem(fx, n, item)) continue;
            shift(item, sx, sy);
            lists.add(t.fxLayer, item);
        }
    }
}

void cVideoControl::addObject(uint16_t id, bool air) {
    if (id == 0 || !cells.isObjectDirty(id)) return;
    tObject& o = objectPool[id];
    if (isHidden(o)) return;
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int partLayer = air ? LAYER_AIR_OBJECTS : o.tipo == 255 ? LAYER_SITES : LAYER_GROUND_OBJECTS;
    const int baseLayer = air ? LAYER_AIR_SHADOWS : partLayer;
    tDrawItem icon;
    const bool powerIcon = !air && powerIconItem(id, icon);
    if (powerIcon) {
        shiftByScroll(icon);
        lists.add(LAYER_GROUND_OVERLAYS, icon);
    }
    addSelection(id, air, powerIcon);
    if (t.kind == TYPEKIND_BUILDING) addBuildingCells(id, partLayer);
    tDrawItem item;
    if (cells.isPartDirty(id, kBasePart) && baseDrawItem(o, item)) {
        shiftByScroll(item);
        lists.add(baseLayer, item);
    }
    for (int n = 0; n < std::min<int>(t.partCount, kTypeParts); ++n) {
        if (!cells.isPartDirty(id, n) || !partDrawItem(o, n, item)) continue;
        shiftByScroll(item);
        lists.add(partLayer, item);
    }
    addAttachedEffects(id, air ? LAYER_AIR_OBJECTS : LAYER_GROUND_OBJECTS);
}

// The parts of one bound effect whose boxes touch a marked cell; with a
// shade, each at that level and as many palette blocks on.
void cVideoControl::addEffectParts(uint16_t fx, int layer, int shade) {
    if (fx == 0 || !isObjectIdInRange(fx) || !isValidObjectId(fx)) return;
    const tObject& e = objectPool[fx];
    const int parts = std::min<int>(typeInfoOrEmpty(e.tipo).partCount, kTypeParts);
    tDrawItem item;
    for (int n = 0; n < parts; ++n) {
        if (!cells.isPartDirty(fx, n) || !partDrawItem(e, n, item)) continue;
        if (shade > 0) {
            item.level = uint8_t(shade);
            item.palette += shade;
        }
        shiftByScroll(item);
        lists.add(layer, item);
    }
}

// The effects bound to an object: its attached effect in the object's own
// shade (not on a disguised enemy critter), the ability's effect, the impact
// effects, and a type 27 object's beam.
void cVideoControl::addAttachedEffects(uint16_t id, int layer) {
    const tObject& o = objectPool[id];
    const bool allied = players && players->relation(o.player, PLAYER_LOCAL) == STATUS_ALLY;
    if (o.fxAttached != 0 && (o.tipo != 51 || allied)) {
        int shade = 0;
        for (int n = 0; n < 3; ++n) {
            if (!(o.parts[n].pose & (1u << 13))) continue;
            tDrawItem first;
            shade = partDrawItem(o, n, first) ? first.level : kDrawLevelNone;
            break;
        }
        if (shade != kDrawLevelNone) addEffectParts(o.fxAttached, layer, shade);
    }
    addEffectParts(o.holdFx, layer, 0);
    for (int k = 0; k < 4; ++k) addEffectParts(o.impactFx[k], layer, 0);
    if (o.tipo == 27) addEffectParts(o.get<uint16_t>(160), layer, 0);
}

// The footprint cells of a building composed this frame: each cell's shadow
// and picture at the cell's corner, the picture in the owner's colours (or the
// frozen ones) unless the type draws its cells without them.
void cVideoControl::addBuildingCells(uint16_t id, int layer) {
    tObject& o = objectPool[id];
    if (isHidden(o)) return;
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int piece = o.get<uint8_t>(OFS_DAMAGE_FRAME);
    const int colour = players && o.player < 8 ? std::clamp(int(players->colour(o.player)), 0, 7) : 8;
    const int32_t blocks = t.cellColourMode ? 0 : o.freeze ? t.shadeLevels * 8 : colour * t.shadeLevels;
    for (int row = 0; row < kFootprintRows; ++row)
        for (int column = 0; column < kFootprintColumns; ++column) {
            const int c = o.xCel + column - scrollCellX - 3, r = o.yCel + row - scrollCellY - 4;
            if (c < 0 || c >= cols || r < 0 || r >= rows || r < cells.rowFirst[c] || r > cells.rowLast[c]) continue;
            if (!cells.redraw(c, r) || cells.fog(c, r) == FOGCLASS_BLACK) continue;
            tDrawItem item;
            for (bool shadow : {true, false}) {
                if (!cellDrawItem(t, column, row, piece, shadow, item)) continue;
                item.x = int16_t(c * kCellW);
                item.y = int16_t(r * kCellH);
                if (!shadow) item.palette = blocks;
                lists.add(layer, item);
            }
        }
}

void cVideoControl::shiftByScroll(tDrawItem& item) const { shift(item, scrollCellX * kCellW, scrollCellY * kCellH); }

// --- drawing ----------------------------------------------------------------------

void cVideoControl::drawTerrain(uint8_t* page, int pitch) const {
    for (int c = 0; c < cols; ++c)
        for (int r = cells.rowFirst[c]; r <= cells.rowLast[c] && r < rows; ++r) {
            if (!cells.redraw(c, r)) continue;
            uint8_t* dest = page + size_t(r) * kCellH * size_t(pitch) + size_t(viewX + c * kCellW) * 2;
            const uint8_t fogClass = cells.fog(c, r);
            if (fogClass == FOGCLASS_BLACK) continue;
            const uint16_t word = onMapCell(c, r) && cellGrid ? cellGrid->terrain(scrollCellX + c, scrollCellY + r) : 0;
            const int tile = word & TERRAIN_TILE_MASK;
            if (!onMapCell(c, r) || !terrain || tile >= terrain->tileCount()) {
                fillCell(dest, pitch, kBlack);
                continue;
            }
            const tTerrainTile& t = terrain->tile(tile);
            const uint16_t* palette = t.palette + (fogClass == FOGCLASS_DARK ? 256 : 0);
            if (word & 0x4000) blitTileMirrored(t.pixels, dest, palette, pitch);
            else blitTile(t.pixels, dest, palette, pitch);
        }
}

void cVideoControl::drawFog(uint8_t* page, int pitch) const {
    static const auto halfMask = [] {
        std::array<uint8_t, kFogMaskBytes> m;
        m.fill(4);
        return m;
    }();
    for (int c = 0; c < cols; ++c)
        for (int r = cells.rowFirst[c]; r <= cells.rowLast[c] && r < rows; ++r) {
            if (!cells.redraw(c, r)) continue;
            uint8_t* dest = page + size_t(r) * kCellH * size_t(pitch) + size_t(viewX + c * kCellW) * 2;
            const uint8_t corners = fogCorners[index(c, r)];
            if (cells.fog(c, r) == FOGCLASS_BLACK) {
                fillCell(dest, pitch, kBlack);
                continue;
            }
            // A fully unseen cell whose class an object's marking lowered to 0.
            if (cells.fog(c, r) == FOGCLASS_NORMAL && corners == 0x0F) blitFogCell(halfMask.data(), dest, pitch);
            const uint8_t* mask = fog ? fog->mask(corners) : nullptr;
            if (mask) blitFogCell(mask, dest, pitch);
        }
}

int cVideoControl::copyToScreen(const uint8_t* page, int pagePitch, uint8_t* screen, int screenPitch) const {
    int copied = 0;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            if (!cells.redraw(c, r)) continue;
            const size_t x = size_t(viewX + c * kCellW) * 2, y = size_t(r) * kCellH;
            copyBlock48x24(page + y * size_t(pagePitch) + x, screen + y * size_t(screenPitch) + x, pagePitch,
                           screenPitch);
            ++copied;
        }
    return copied;
}

void cVideoControl::fillScreenBorders(cGraphicsLib& lib) const {
    const tRect left{0, 0, viewX, screenHeight};
    const tRect right{viewX + viewWidth, 0, screenWidth, screenHeight};
    lib.fill(kBlack, &left);
    lib.fill(kBlack, &right);
}

void cVideoControl::endFrame() {
    cells.clearRedraw();
    lists.clear();
    if (!stepRan || !objectLists) return;
    for (uint16_t id = objectLists->topoAllocFx(); id != 0; id = objectLists->link(id)) objectPool[id].resetVisibility();
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id))
        objectPool[id].resetVisibility();
    stepRan = false;
}
