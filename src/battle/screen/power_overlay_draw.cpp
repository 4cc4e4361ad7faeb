// Drawing and marking the power overlay: icons, link lines and the
// placement preview's lines.
#include "battle/screen/power_overlay_draw.h"

#include <algorithm>

#include "battle/commands/bat_info.h"
#include "battle/screen/screen_composition.h"
#include "engine/graphics_lib.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/economy/power_grid.h"
#include "world/player_table.h"

namespace {

constexpr uint16_t kLinkEdge = 0x4208;
constexpr uint16_t kAlwaysIconType = 24;
constexpr uint8_t kNoGroup = 255;
constexpr int kIconSize = 12;  // the box a missing icon sprite is drawn as
constexpr int32_t kMineType = 79, kFreezeMineType = 205;
constexpr int32_t kMaxLinks = 256;  // links of one building that are looked at

// What the overlay showed of each building at the last marking: 0 shown,
// 1 hidden, 2 not yet marked.
uint8_t shownHidden[kPowerObjects];
bool shownHiddenReady = false;

int ownerColour(const tObject& o) {
    return o.player < 8 && players ? std::clamp(int(players->colour(o.player)), 0, 7) : 8;
}

// The centre of a building's anchor cell in view pixels.
void anchorCentre(const cVideoControl& v, int cellX, int cellY, int& x, int& y) {
    x = (cellX - v.scrollCellX) * kScreenCellWidth + kScreenCellWidth / 2;
    y = (cellY - v.scrollCellY) * kScreenCellHeight + kScreenCellHeight / 2;
}

// One line of the overlay in view pixels, in the colour of its lower member.
struct tLink {
    int x0, y0, x1, y1;
    uint16_t colour;
};

tLink linkFrom(const cVideoControl& v, uint16_t from, int toX, int toY) {
    const tObject& a = objectPool[from];
    tLink l{0, 0, 0, 0, v.playerColours[ownerColour(a)]};
    anchorCentre(v, a.xCel, a.yCel, l.x0, l.y0);
    anchorCentre(v, toX, toY, l.x1, l.y1);
    return l;
}

bool produces(uint16_t id) {
    int32_t production = 0;
    powerGrid->query(id, &production, nullptr, nullptr);
    return production != 0;
}

// The map cells between two anchor cells: composed again, or only their
// terrain refreshed.
void markBetween(uint16_t a, int x, int y, bool redraw) {
    if (!videoControl) return;
    const tObject& o = objectPool[a];
    if (redraw) videoControl->cells.redrawMapCells(o.xCel, o.yCel, x, y, false);
    else videoControl->cells.invalidateMapCells(o.xCel, o.yCel, x, y, false);
}

void markMember(uint16_t id, bool changed, bool visibilityChanged) {
    cDirtyCells& cells = videoControl->cells;
    if (produces(id)) {
        // The icon appears or goes: the building is composed again.
        if (changed) cells.markObjectCells(id);
        else cells.invalidateObjectTerrain(id);
    }
    uint16_t neighbours[kMaxLinks];
    const int32_t n = std::min<int32_t>(powerGrid->neighbours(id, neighbours, kMaxLinks), kMaxLinks);
    for (int32_t k = 0; k < n; ++k) {
        if (neighbours[k] < id && !visibilityChanged) continue;
        const tObject& b = objectPool[neighbours[k]];
        markBetween(id, b.xCel, b.yCel, changed);
    }
}

}  // namespace

bool powerIconItem(uint16_t id, tDrawItem& item) {
    if (!powerGrid || !powerGrid->overlayShows(id) || isObjectHidden(id)) return false;
    const tObject& o = objectPool[id];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    // Sprite 0 is the screen's fog sprite, so 0 names no icon as 0xFFFF does.
    if (t.powerIcon == 0 || t.powerIcon == kNoneWord) return false;
    if (o.tipo != kAlwaysIconType && !produces(id)) return false;
    item = {};
    item.sprite = t.powerIcon + (o.group != kNoGroup ? o.group + 1 : 0);
    item.colour = uint8_t(ownerColour(o));
    item.palette = item.colour;
    item.x = int16_t(o.xPix + t.overlayX);
    item.y = int16_t(o.yPix + t.overlayY);
    item.width = item.height = kIconSize;
    return true;
}

namespace {

// Each link between shown buildings once (from the lower id).
template <class Line>
void forEachShownLink(const cVideoControl& video, Line line) {
    if (!powerGrid || powerGrid->overlayNetwork() == OVERLAY_NONE) return;
    uint16_t neighbours[kMaxLinks];
    for (int32_t id = 1; id < kPowerObjects; ++id) {
        if (!powerGrid->overlayShows(uint16_t(id)) || isObjectHidden(id)) continue;
        const int32_t n = std::min<int32_t>(powerGrid->neighbours(uint16_t(id), neighbours, kMaxLinks), kMaxLinks);
        for (int32_t k = 0; k < n; ++k) {
            const uint16_t other = neighbours[k];
            if (other <= id || isObjectHidden(other)) continue;
            line(linkFrom(video, uint16_t(id), objectPool[other].xCel, objectPool[other].yCel));
        }
    }
}

// The placement preview's lines, only while the cursor lies inside the map
// area of its pixel column.
template <class Line>
void forEachPreviewLink(const cVideoControl& video, Line line) {
    if (!powerGrid || !interf || !interf->placementActive) return;
    const int32_t type = interf->buildType;
    if (type == kMineType || type == kFreezeMineType || typeInfoOrEmpty(type).side != 0) return;
    const int x = std::clamp(interf->placementCursorX + video.viewX, 0, 1023), y = interf->placementCursorY;
    if (!(video.panel.mapTop[x] < y && y < int(video.panel.mapBottom[x]))) return;
    for (int32_t i = 0; i < powerGrid->previewCount(); ++i)
        line(linkFrom(video, powerGrid->previewMember(i), powerGrid->previewX(), powerGrid->previewY()));
}

void drawLink(cGraphicsLib& lib, const cVideoControl& video, const tLink& l) {
    lib.drawSmoothLine(l.x0 + video.viewX, l.y0, l.x1 + video.viewX, l.y1, l.colour, kLinkEdge);
}

}  // namespace

void drawPowerLinks(cGraphicsLib& lib, const cVideoControl& video) {
    forEachShownLink(video, [&](const tLink& l) { drawLink(lib, video, l); });
}

void drawPowerPreviewLinks(cGraphicsLib& lib, const cVideoControl& video) {
    forEachPreviewLink(video, [&](const tLink& l) { drawLink(lib, video, l); });
}

// A line reaches the cells of its box widened by the two pixels the smooth
// line lays beside it; the side panel's cells among them are put back after
// the layers unless they are composed this frame.
void touchPowerLinks(cVideoControl& video) {
    const auto touch = [&](const tLink& l) {
        const int left = std::min(l.x0, l.x1), top = std::min(l.y0, l.y1);
        const int right = std::max(l.x0, l.x1), bottom = std::max(l.y0, l.y1);
        video.kept.touch(video.cells, left - 2, top - 2, right - left + 5, bottom - top + 5);
    };
    forEachShownLink(video, touch);
    forEachPreviewLink(video, touch);
}

void markPowerOverlay() {
    if (!powerGrid || !videoControl || powerGrid->overlayNetwork() == OVERLAY_NONE) return;
    if (!shownHiddenReady) {
        std::fill(std::begin(shownHidden), std::end(shownHidden), uint8_t(2));
        shownHiddenReady = true;
    }
    const int32_t before = powerGrid->overlayEfficiency();
    const int32_t efficiency = powerGrid->markOverlay();
    for (int32_t id = 1; id < kPowerObjects; ++id) {
        if (!powerGrid->overlayShows(uint16_t(id))) {
            shownHidden[id] = 2;
            continue;
        }
        const uint8_t hidden = uint8_t(isObjectHidden(id));
        const bool visibilityChanged = shownHidden[id] != hidden;
        shownHidden[id] = hidden;
        markMember(uint16_t(id), visibilityChanged || efficiency != before, visibilityChanged);
    }
}

void markPowerLinkCells(uint16_t a, uint16_t b) {
    if (!powerGrid || a == 0 || a >= kPowerObjects) return;
    if (b == 0) return markBetween(a, powerGrid->previewX(), powerGrid->previewY(), true);
    if (b < kPowerObjects) markBetween(a, objectPool[b].xCel, objectPool[b].yCel, true);
}
