// What the battle screen shows of the local player's selection: selection
// rings and health bars of selected and hovered objects, the selection box,
// and the screenshot and film steps of the frame.
#include <algorithm>

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/interface_sound.h"
#include "battle/screen/message_lines.h"
#include "battle/screen/order_effects.h"
#include "battle/screen/screen_composition.h"
#include "engine/graphics_lib.h"
#include "engine/video_recording_lib.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/player_table.h"

namespace {

constexpr int kBarSpritesConstant = 4, kSecondBarSpritesConstant = 5;
constexpr int kBarSpriteStart[3] = {0, 9, 22};
constexpr int32_t kSpyAreaOrders[2] = {144, 150};
constexpr uint8_t kHoverLevel = 4;
constexpr int kHoverPaletteSteps = 4;
constexpr uint8_t kNoGroup = 255;

// What the screenshot and film steps tell the player.
constexpr int32_t kScreenshotSavedSound = 235, kScreenshotFailedSound = 232;
constexpr int32_t kTextNoScreenshot = 350, kTextFilmFull = 435;


void showScreenMessage(int32_t text, uint16_t sound) {
    if (messageLines && strings) messageLines->show((*strings)[text], sound, true);
}

// The object the interface marks as under the cursor, or, for ground objects,
// any marked object while a spy order waits for its target area.
bool hovered(const tObject& o, uint16_t id, bool air) {
    if (!interf || !(o.flags & OBJF_HOVER) || interf->boxDragging || interf->placementActive) return false;
    const bool areaOrder = interf->orderMode == kSpyAreaOrders[0] || interf->orderMode == kSpyAreaOrders[1];
    return interf->hoverObject == id || (!air && areaOrder);
}

}  // namespace

void cVideoControl::addSelection(uint16_t id, bool air, bool powerIcon) {
    tObject& o = objectPool[id];
    const int overlayLayer = air ? LAYER_AIR_OVERLAYS : LAYER_GROUND_OVERLAYS;
    tDrawItem ring;
    const bool hasRing = overlayDrawItem(o, ring);
    shiftByScroll(ring);
    if (o.flags & OBJF_PARTNER_SELECTED) {
        tDrawItem partner = ring;
        ++partner.sprite;
        if (hasRing) lists.add(overlayLayer, partner);
        cells.invalidateObjectTerrain(id);
    }
    const bool selected = (o.flags & OBJF_SELECTED) != 0;
    const bool hover = !selected && hovered(o, id, air);
    // An order marker blinking on the object draws its ring in place of the
    // normal one; the bars stay.
    const bool marked = orderEffects && orderEffects->drawObjectOverlay(id, overlayLayer, lists,
                                                                        scrollCellX * kScreenCellWidth,
                                                                        scrollCellY * kScreenCellHeight);
    if (marked) cells.invalidateObjectTerrain(id);
    if (!selected && !hover) return;
    if (marked) {
        addHealthBars(o, air ? LAYER_AIR_OBJECTS : LAYER_GROUND_OBJECTS, hover ? kHoverLevel : 0);
        return;
    }
    if (o.group != kNoGroup) ring.sprite += o.group + 2;
    if (hover) {
        ring.level = kHoverLevel;
        ring.palette += kHoverPaletteSteps;
    }
    if (hasRing && !powerIcon) lists.add(overlayLayer, ring);
    addHealthBars(o, air ? LAYER_AIR_OBJECTS : LAYER_GROUND_OBJECTS, hover ? kHoverLevel : 0);
    cells.invalidateObjectTerrain(id);
}

void cVideoControl::addHealthBars(tObject& o, int layer, uint8_t level) {
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    if (t.barClass == 255) return;
    const int sizeClass = std::min<int>(t.barClass, 2);
    const tBarSize size = kBarSizes[sizeClass];
    int health = 0, second = 255;
    barValues(o, health, second);
    tDrawItem bar;
    bar.colourMode = DRAW_BAR;
    bar.sprite = constant32(kBarSpritesConstant, -1000) + kBarSpriteStart[sizeClass] + health;
    bar.palette = level ? 1 : 0;
    bar.level = level;
    bar.x = int16_t(t.barX + o.xPix - scrollCellX * kScreenCellWidth);
    bar.y = int16_t(t.barY + o.yPix - scrollCellY * kScreenCellHeight);
    bar.x2 = int16_t(health);
    bar.y2 = int16_t(size.steps);
    bar.width = uint8_t(size.width);
    bar.height = 3;
    lists.add(layer, bar);
    if (second != 255) {
        bar.sprite = constant32(kSecondBarSpritesConstant, -1000) + kBarSpriteStart[sizeClass] + second;
        bar.y = int16_t(bar.y + 3);
        bar.x2 = int16_t(second);
        lists.add(layer, bar);
    }
    o.barShown = uint8_t(health);
    o.secondBarShown = uint8_t(second);
}

void cVideoControl::markHealthBarCells(uint16_t id) {
    if (!isObjectIdInRange(id)) return;
    tObject& o = objectPool[id];
    o.flags &= ~OBJF_STATUS_DIRTY;
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    if (t.barClass == 255 || isHidden(o)) return;
    int health = 0, second = 255;
    barValues(o, health, second);
    if (health == o.barShown && second == o.secondBarShown) return;
    const int x = t.barX + o.xPix - scrollCellX * kScreenCellWidth;
    const int y = t.barY + o.yPix - scrollCellY * kScreenCellHeight;
    cells.redrawScreenRect(x + viewX, y, kBarSizes[std::min<int>(t.barClass, 2)].width, second != 255 ? 6 : 3);
}

// A bar sprite of the loaded banks through its own palette (the hovered
// level one palette on), else a plain bar: the filled share over a dark back.
void cVideoControl::drawBar(cGraphicsLib& lib, const tDrawItem& item) const {
    const int x = item.x + viewX, y = item.y;
    if (item.sprite >= 0 && item.sprite < lib.spriteCount()) {
        const tRleSprite& s = lib.sprite(item.sprite);
        if (s.palette && item.palette < s.paletteCount) {
            lib.drawSpriteTranslucentClipped(item.sprite, x, y, s.palette + size_t(item.palette) * 256, item.level);
            return;
        }
    }
    constexpr uint16_t kBarEmpty = 0x2104, kBarFull = 0x07E0, kBarLow = 0xF800;
    const int filled = item.y2 > 0 ? item.width * item.x2 / item.y2 : 0;
    const tRect back{std::max(x, viewX), std::max(y, 0), std::min(x + item.width, viewX + viewWidth),
                     std::min(y + item.height, viewHeight)};
    const tRect full{back.left, back.top, std::min(x + filled, back.right), back.bottom};
    if (back.left >= back.right || back.top >= back.bottom) return;
    lib.fill(kBarEmpty, &back);
    if (full.left < full.right) lib.fill(item.x2 * 3 <= item.y2 ? kBarLow : kBarFull, &full);
}

// A selection ring the loaded banks lack: the picture box's four corners in
// the owner's colour.
void cVideoControl::drawRingPlaceholder(cGraphicsLib& lib, const tDrawItem& item) const {
    const uint16_t colour = playerColours[std::min<int>(item.colour, 8)];
    const int left = item.x + viewX, top = item.y, right = left + item.width - 1, bottom = top + item.height - 1;
    const int arm = std::max(2, std::min<int>(item.width, item.height) / 4);
    const auto line = [&](int x0, int y0, int x1, int y1) {
        const tRect r{std::max(x0, viewX), std::max(y0, 0), std::min(x1 + 1, viewX + viewWidth), std::min(y1 + 1, viewHeight)};
        if (r.left < r.right && r.top < r.bottom) lib.fill(colour, &r);
    };
    for (int y : {top, bottom}) {
        line(left, y, left + arm, y);
        line(right - arm, y, right, y);
    }
    for (int x : {left, right}) {
        line(x, top, x, top + arm);
        line(x, bottom - arm, x, bottom);
    }
}

// The selection box while the interface has one armed: one pixel wide, each
// edge only where it lies inside the viewport. Its cells (this frame's and the
// last frame's) are marked in the frame's marking.
void cVideoControl::drawSelectionBox(cGraphicsLib& lib, uint16_t colour) const {
    if (!interf || !interf->boxArmed) return;
    const int ax = interf->boxAnchorX - scrollCellX * kScreenCellWidth, ay = interf->boxAnchorY - scrollCellY * kScreenCellHeight;
    const int x0 = std::min(ax, interf->boxCursorX), x1 = std::max(ax, interf->boxCursorX);
    const int y0 = std::min(ay, interf->boxCursorY), y1 = std::max(ay, interf->boxCursorY);
    const int left = std::max(x0, 0), right = std::min(x1, viewWidth - 1);
    const int top = std::max(y0, 0), bottom = std::min(y1, viewHeight - 1);
    if (left > right || top > bottom) return;
    const auto edge = [&](int l, int t, int r, int b) {
        const tRect rect{viewX + l, t, viewX + r + 1, b + 1};
        lib.fill(colour, &rect);
    };
    if (x0 >= 0) edge(x0, top, x0, bottom);
    if (x1 < viewWidth) edge(x1, top, x1, bottom);
    if (y0 >= 0) edge(left, y0, right, y0);
    if (y1 < viewHeight) edge(left, y1, right, y1);
}

// The box takes the local player's brightest highlight shade.
uint16_t cVideoControl::selectionColour() const {
    return players ? highlightColours[0][std::clamp(int(players->localPlayer()), 0, 8)] : 0xFFFF;
}

void cVideoControl::markSelectionBox() {
    const bool armed = interf && interf->boxArmed;
    if (boxShown) cells.markBoxOutline(shownBox[0], shownBox[1], shownBox[2], shownBox[3]);
    boxShown = armed;
    if (!armed) return;
    shownBox[0] = interf->boxAnchorX, shownBox[1] = interf->boxAnchorY;
    shownBox[2] = interf->boxCursorX, shownBox[3] = interf->boxCursorY;
    cells.markBoxOutline(shownBox[0], shownBox[1], shownBox[2], shownBox[3]);
}

// A screenshot, or a film frame once per game step: the whole view is
// composed for it.
bool cVideoControl::wantsWholeFrame() const {
    if (!interf) return false;
    return interf->screenshotRequested || (interf->filmCaptureOn && batInfo && batInfo->stepCount != lastFilmStep);
}

void cVideoControl::takeScreenshotOrFilm(cGraphicsLib& lib) {
    if (!interf) return;
    if (interf->screenshotRequested) {
        interf->screenshotRequested = 0;
        lastScreenshot = lib.saveScreenshot(0);
        if (lastScreenshot) playInterfaceSound(interfaceSoundOf(kScreenshotSavedSound));
        else showScreenMessage(kTextNoScreenshot, interfaceSoundOf(kScreenshotFailedSound));
        return;
    }
    if (!interf->filmCaptureOn || !batInfo || batInfo->stepCount == lastFilmStep) return;
    lastFilmStep = batInfo->stepCount;
    interf->filmCaptureOn = videoRecording.captureFrame();
    if (!interf->filmCaptureOn) showScreenMessage(kTextFilmFull, kNoMessageSound);
}
