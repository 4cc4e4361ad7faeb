// The route lines and waypoint markers over the map, the cells they mark for
// redrawing, and the editor's panel texts and buttons.
#include <algorithm>
#include <cstdio>

#include "base/const_table.h"
#include "battle/commands/bat_info.h"
#include "battle/input/command_orders.h"
#include "battle/screen/dirty_cells.h"
#include "battle/input/interface_modes.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/route_panel.h"
#include "battle/screen/screen_composition.h"
#include "battle/commands/local_player.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "world/player_table.h"

namespace {

// Shows the local player's routes over the map in two phases: refreshLines marks the cells that
// lines and markers cover, then the drawing methods paint there. Marking has to come first,
// because a marker is skipped where its cell is not dirty. In both phases the edited route comes
// from edit_ and the others from routeTable, and drawOnMap uses the preview ends that refreshLines
// stored. Positions stay in map cells until centreX and centreY turn them into pixels. The panel's
// texts and buttons are drawn separately, while the editor is open.
constexpr int kLineCellW = 48, kLineCellH = 24;
constexpr uint16_t kEditedLine = 0xFFFF, kOtherLine = 0x8410, kLineEdge = 0x4208, kLabelWhite = 0xFFFF;
constexpr int kWaypointFont = 5, kPanelTitleFont = 2, kPanelLabelFont = 0;
// Indices into the constant table: the marker's sprite, then two screen points packed the way
// pointX and pointY unpack them.
constexpr int kConstWaypointMarker = 208, kConstTitlePoint = 203, kConstCountPoint = 206;
constexpr int kEndMarkerLevel = 4;

// A packed point holds x in the low 16 bits and y in the high 16, both signed: 0x00640032 is x 50,
// y 100.
int pointX(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
int pointY(int32_t v) { return int16_t(uint32_t(v) >> 16); }

// A cell's centre on the screen.
int centreX(int cellX) { return videoControl->viewX + (cellX - videoControl->scrollCellX) * kLineCellW + kLineCellW / 2; }
// Unlike centreX this adds no view offset: the third row below the scroll row is centred at 3 * 24
// + 12 = 84.
int centreY(int cellY) { return (cellY - videoControl->scrollCellY) * kLineCellH + kLineCellH / 2; }

}  // namespace

// Marks the whole rectangle of cells around the segment, since its ends may come in either order:
// (2,7) to (5,3) marks columns 2..5 and rows 3..7.
void cRoutePanel::markSegment(int x0, int y0, int x1, int y1, bool full) const {
    if (!dirtyCells) return;
    if (full) dirtyCells->redrawMapCells(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), false);
    else dirtyCells->invalidateMapCells(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), false);
}

void cRoutePanel::markRoute(const tRoute& route, bool full) const {
    const int n = std::min<int>(route.passos, kRoutePoints);
    // A single waypoint has no segment for the loop below, yet its marker still needs its cell.
    if (n == 1) markSegment(route.points[0].x, route.points[0].y, route.points[0].x, route.points[0].y, full);
    for (int i = 1; i < n; ++i)
        markSegment(route.points[i - 1].x, route.points[i - 1].y, route.points[i].x, route.points[i].y, full);
}

void cRoutePanel::markPreview(bool full) const { markSegment(previewFromX_, previewFromY_, previewToX_, previewToY_, full); }

void cRoutePanel::redrawLines() {
    forceRedraw_ = true;
    refreshLines();
}

void cRoutePanel::refreshLines() {
    const int32_t owner = localPlayerIndex();
    auto routeOf = [&](int32_t r) -> const tRoute* {
        // The hover and edit slots use kNoEditedRoute for "none", which yields no route to mark.
        if (r == kNoEditedRoute || r < 0 || r >= kRoutesPerPlayer) return nullptr;
        return r == editedRoute() ? &edit_ : &routeTable.at(owner, r);
    };
    const int32_t hovered = hoveredRoute(), edited = editedRoute();
    // A slot that changed gets the old route's cells redrawn in full to wipe it, then the new
    // route's; an unchanged one is marked the lighter way.
    for (auto [now, shown] : {std::pair<int32_t, int32_t*>{hovered, &shownHover_}, {edited, &shownEdit_}}) {
        const bool changed = now != *shown || forceRedraw_;
        if (changed) {
            if (const tRoute* old = routeOf(*shown)) markRoute(*old, true);
            *shown = now;
        }
        if (const tRoute* r = routeOf(now)) markRoute(*r, changed);
    }
    // The preview segment from the last waypoint to the cursor.
    int32_t cx = 0, cy = 0;
    command_orders::cursorCell(cx, cy);
    const bool onGround = mouseState.hitKind == HIT_GROUND || mouseState.hotspotUnder < kMinimapHotspot;
    bool taken = false;
    // A cell that already holds a waypoint gets no preview.
    for (int i = 0; i < edit_.passos && i < kRoutePoints; ++i) taken |= edit_.points[i].x == cx && edit_.points[i].y == cy;
    const bool on = inEditor() && onGround && edit_.passos < kRoutePoints && !taken;
    // With no waypoints yet the preview starts at the cursor too, so it shrinks to one cell.
    const int32_t fromX = edit_.passos ? edit_.points[edit_.passos - 1].x : cx;
    const int32_t fromY = edit_.passos ? edit_.points[edit_.passos - 1].y : cy;
    if (on != previewOn_ || fromX != previewFromX_ || fromY != previewFromY_ || cx != previewToX_ || cy != previewToY_ ||
        forceRedraw_) {
        // The first call still sees the old ends and clears the old preview; the second marks the
        // new one. Storing the ends before the first call would leave the old line behind.
        markPreview(true);
        previewOn_ = on;
        previewFromX_ = fromX, previewFromY_ = fromY, previewToX_ = cx, previewToY_ = cy;
        markPreview(true);
    } else if (previewOn_) {
        markPreview(false);
    }
    // The remaining routes show just their first and last markers, so two cells each are enough.
    for (int32_t r = 0; r < kRoutesPerPlayer; ++r) {
        const tRoute& route = routeTable.at(owner, r);
        if (r == edited || r == hovered || route.passos < 2) continue;
        for (int i : {0, route.passos - 1}) markSegment(route.points[i].x, route.points[i].y, route.points[i].x, route.points[i].y, forceRedraw_);
    }
    // Cleared last, because the hover, preview and end marker steps above all read it.
    forceRedraw_ = false;
}

void cRoutePanel::drawLines(const tRoute& route, uint16_t core) const {
    for (int i = 1; i < route.passos && i < kRoutePoints; ++i)
        graphicsLib->drawSmoothLine(centreX(route.points[i - 1].x), centreY(route.points[i - 1].y), centreX(route.points[i].x),
                                    centreY(route.points[i].y), core, kLineEdge);
}

void cRoutePanel::drawMarkers(const tRoute& route, int32_t routeIndex, int level) const {
    for (int i = 0; i < route.passos && i < kRoutePoints; ++i)
        const_cast<cRoutePanel*>(this)->drawWaypointMarker(route.points[i].x, route.points[i].y, routeIndex, i + 1, level);
}

void cRoutePanel::drawWaypointMarker(int32_t cellX, int32_t cellY, int32_t route, int32_t number, int32_t level) {
    if (!graphicsLib || !fontLib || !videoControl || !dirtyCells) return;
    const int left = centreX(cellX) - kLineCellW / 2, top = centreY(cellY) - kLineCellH / 2;
    // The sprite is translucent, so painting it again over a cell whose map was not redrawn would
    // blend it twice.
    if (!dirtyCells->rectDirty(left, top, kLineCellW, kLineCellH)) return;
    graphicsLib->drawSpriteTranslucentClipped(constant32(kConstWaypointMarker), left, top, nullptr, level);
    char label[8];
    // Route 2, waypoint 7 gives the control byte and "C07"; the two remainders keep the label
    // within its buffer.
    std::snprintf(label, sizeof label, "\001%c%02d", 'A' + int(route % kRoutesPerPlayer), int(number % 100));
    const int w = fontLib->textWidth(kWaypointFont, label);
    fontLib->drawTextInColour(kWaypointFont, centreX(cellX) - w / 2, top + (kLineCellH - fontLib->lineHeight(kWaypointFont)) / 2,
                              label, kLabelWhite, kLabelWhite);
}

void cRoutePanel::drawOnMap() {
    if (!graphicsLib || !videoControl || !interf) return;
    const int32_t owner = localPlayerIndex();
    const int32_t edited = editedRoute();
    const int32_t hovered = hoveredRoute();
    const bool showAll = inEditor() || (mouseInputHooks.showRoutes && mouseInputHooks.showRoutes());
    // Counting down leaves the lower route on top where end markers share a cell. Hovered and
    // edited routes are skipped here, as they get all their markers below.
    for (int32_t r = kRoutesPerPlayer - 1; r >= 0 && showAll; --r) {
        const tRoute& route = routeTable.at(owner, r);
        if (r == edited || r == hovered || route.passos < 2) continue;
        drawWaypointMarker(route.points[0].x, route.points[0].y, r, 1, kEndMarkerLevel);
        drawWaypointMarker(route.points[route.passos - 1].x, route.points[route.passos - 1].y, r, route.passos, kEndMarkerLevel);
    }
    // This comes before the edited route so that the edited one lies on top; if both are the same
    // route, the edit copy alone is drawn.
    if (hovered != kNoEditedRoute && hovered != edited) {
        const tRoute& route = routeTable.at(owner, hovered);
        drawLines(route, kOtherLine);
        drawMarkers(route, hovered, 0);
    }
    if (edited == kNoEditedRoute) return;
    drawLines(edit_, kEditedLine);
    if (previewOn_)
        graphicsLib->drawSmoothLine(centreX(previewFromX_), centreY(previewFromY_), centreX(previewToX_), centreY(previewToY_),
                                    kEditedLine, kLineEdge);
    drawMarkers(edit_, edited, 0);
    // The preview carries the number the next waypoint would get: 4 after three waypoints.
    if (previewOn_) drawWaypointMarker(previewToX_, previewToY_, edited, edit_.passos + 1, 0);
}

void cRoutePanel::drawEndMarkers() {
    const bool showAll = inEditor() || (mouseInputHooks.showRoutes && mouseInputHooks.showRoutes());
    if (!showAll) return;
    const int32_t owner = localPlayerIndex();
    // Unlike drawOnMap this leaves out no hovered or edited route and reads the table alone.
    for (int32_t r = 0; r < kRoutesPerPlayer; ++r) {
        const tRoute& route = routeTable.at(owner, r);
        if (route.passos < 2) continue;
        drawWaypointMarker(route.points[0].x, route.points[0].y, r, 1, kEndMarkerLevel);
        drawWaypointMarker(route.points[route.passos - 1].x, route.points[route.passos - 1].y, r, route.passos, kEndMarkerLevel);
    }
}

void cRoutePanel::markWaypointCell(int32_t route, int32_t index) {
    if (!dirtyCells || route < 0 || route >= kRoutesPerPlayer) return;
    tRoutePoint p{};
    // An index the table has no waypoint for marks nothing.
    if (routeTable.point(localPlayerIndex(), route, index, p)) markSegment(p.x, p.y, p.x, p.y, true);
}

void cRoutePanel::draw() {
    if (!graphicsLib || !fontLib || !inEditor()) return;
    const int32_t title = constant32(kConstTitlePoint);
    const int titleWidth = fontLib->textWidth(kPanelTitleFont, titleText());
    // The title is centred on its point, while the count text below starts at its own.
    fontLib->drawTextInColour(kPanelTitleFont, pointX(title) - titleWidth / 2, pointY(title), titleText(), kLabelWhite, kLabelWhite);
    const int32_t count = constant32(kConstCountPoint);
    fontLib->drawTextInColour(kPanelLabelFont, pointX(count), pointY(count), countText(), kLabelWhite, kLabelWhite);
    for (int32_t n = ROUTEBTN_REMOVE_LAST; hotspotLib && n <= ROUTEBTN_LAST && n < hotspotLib->count(); ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        // The low two bits of the state pick one of four pictures, and -1 means that state has
        // none.
        if (h.disabled || h.cell[h.state & 3] == -1) continue;
        graphicsLib->drawCellClipped(h.cell[h.state & 3], h.x, h.y);
    }
}
