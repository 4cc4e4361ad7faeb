// The command-button hand: select, open a page, rest on each button, read
// the hover box, the help box and the message line; or place a building
// beside an object, select that object and watch its power line change, then
// once more after the object made a unit.
#include "command_button_walk.h"

#include <algorithm>
#include <cstdlib>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/help_tips.h"
#include "battle/panels/side_panel.h"
#include "battle/panels/unit_panel.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/dirty_cells.h"
#include "battle/screen/message_lines.h"
#include "battle/screen/minimap.h"
#include "battle/screen/placement_overlay.h"
#include "battle/screen/screen_composition.h"
#include "battle_look.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/tooltip_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "platform/script_input.h"
#include "world/player_table.h"

namespace buttonwalk {

tButtonWalk walk;

namespace {

constexpr int kWaitLimit = 600, kPassLimit = 40000;
constexpr int kLongWaits = 20;
constexpr int32_t kResourceSite = 255;  // waits of kWaitLimit passes for a builder to walk and build
constexpr uint16_t kBoxFrame = 0xFFFF;
constexpr int kFirstInfoLine = 312, kInfoLines = 6;
// The power line's label, the slots' text places, the frames watched.
constexpr int32_t kPowerLabel = 97, kSlotTextAt = 55;
constexpr size_t kFramesWatched = 8;
constexpr int kFramesAfterTip = 4;
// The rings of cells around an object where a site beside it is looked for.
constexpr int kSiteRingFirst = 3, kSiteRingLast = 5;
constexpr int kViewMargin = 16;  // the view's scroll strips lie within it
int32_t turnNow = 0;

void endTheGame() {
    walk.done = walk.stoppedAt.empty();
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

void stop(const std::string& why) {
    walk.stoppedAt = why;
    endTheGame();
}

void go(int step) { walk.step = step, walk.waited = 0; }

void pointAt(int hotspot) {
    const tHotspot& h = hotspotLib->hotspot(hotspot);
    plat::injectMousePosition(h.x + h.w / 2, h.y + h.h / 2);
}

void clickAt(int x, int y) {
    plat::injectMousePosition(x, y);
    plat::injectMouseButton(1, true);
    plat::injectMouseButton(1, false);
}

void click(int hotspot) {
    const tHotspot& h = hotspotLib->hotspot(hotspot);
    clickAt(h.x + h.w / 2, h.y + h.h / 2);
}

// A point of the map view with no control on it.
void pointAway() { plat::injectMousePosition(battleScreen()->viewX + 40, 40); }

bool ownOfType(uint16_t id, int32_t type) {
    if (!objectLists->isLive(id)) return false;
    const tObject& o = objectPool[id];
    return o.player == players->localPlayer() && o.tipo == type;
}

// The screen point that picks object `id`, when it stands in the view.
bool pointOf(uint16_t id, int& x, int& y) {
    const cVideoControl& v = *battleScreen();
    const tObject& o = objectPool[id];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int px = o.xPix + t.picWidth / 2, py = o.yPix + o.altitude + t.picHeight / 2;
    const int sx = px - v.scrollCellX * kScreenCellWidth, sy = py - v.scrollCellY * kScreenCellHeight;
    if (sx < 0 || sy < 0 || sx >= v.viewWidth || sy >= v.viewHeight) return false;
    if (!typeClickHit(o.tipo, o.xPix, o.yPix + o.altitude, px, py)) return false;
    x = sx + v.viewX, y = sy;
    return true;
}

uint16_t firstOwn(int32_t type) {
    for (uint16_t id = 1; id < kObjectPoolSize; ++id)
        if (ownOfType(id, type)) return id;
    return 0;
}

std::string joined(int count, const char* (*line)(int), const char* between) {
    std::string t;
    for (int i = 0; i < count; ++i) t += (i ? between : "") + std::string(line(i));
    return t;
}

std::vector<std::string> messagesShown() {
    std::vector<std::string> out;
    for (int n = 0; messageLines && n < kMessageSlots; ++n)
        if (const char* line = messageLines->slotText(n)) out.emplace_back(line);
    return out;
}

// The live resource site nearest the selected object.
uint16_t nearestSite() {
    const tObject& from = objectPool[walk.selected];
    uint16_t best = 0;
    int bestDistance = 0;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        if (!objectLists->isLive(id) || objectPool[id].tipo != kResourceSite) continue;
        const int d = std::max(std::abs(objectPool[id].xCel - from.xCel), std::abs(objectPool[id].yCel - from.yCel));
        if (!best || d < bestDistance) best = id, bestDistance = d;
    }
    return best;
}

bool isPageButton(int n) { return (n >= 17 && n <= 32) || n == 77 || n == 78 || n == 139; }

void chooseButtons() {
    tButtonWalk& w = walk;
    for (int32_t i = 0; i < sidePanel->count(); ++i) {
        const int n = sidePanel->command(i);
        const tHotspot& h = hotspotLib->hotspot(n);
        if (h.disabled || h.hidden || isPageButton(n)) continue;
        if (w.greyedOnly && h.state != HOT_UNAVAILABLE) continue;
        w.buttons.push_back(n);
    }
    for (int n = kFirstInfoLine; w.infoLines && n < kFirstInfoLine + kInfoLines; ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        if (!h.disabled && !h.hidden && h.text && h.text[0]) w.buttons.push_back(n);
    }
}

// The screen point of a map cell's middle; false when it lies outside the view.
bool cellOnScreen(int cx, int cy, int& x, int& y) {
    const cVideoControl& v = *battleScreen();
    const int sx = (cx - v.scrollCellX) * kScreenCellWidth + kScreenCellWidth / 2;
    const int sy = (cy - v.scrollCellY) * kScreenCellHeight + kScreenCellHeight / 2;
    x = sx + v.viewX, y = sy;
    return sx >= kViewMargin && sy >= kViewMargin && sx < v.viewWidth - kViewMargin && sy < v.viewHeight - kViewMargin;
}

// The shown line whose label is the power's; -1 for none.
int powerSlot() {
    if (!unitPanel || !strings) return -1;
    for (int k = 0; k < std::min<int>(unitPanel->lineCount, kInfoLines); ++k) {
        const tHotspot& h = hotspotLib->hotspot(kFirstInfoLine + k);
        if (!h.disabled && h.text && std::string(h.text) == (*strings)[kPowerLabel]) return k;
    }
    return -1;
}

int queued() { return objectPool[walk.selected].get<uint8_t>(OFS_PROD_COUNT); }

std::string powerValue() {
    const int k = powerSlot();
    return k < 0 ? "" : unitPanel->lineValue[k];
}

tLineSeen powerLineSeen() {
    tLineSeen seen;
    const int k = powerSlot();
    if (k < 0) return seen;
    const cUnitPanel& p = *unitPanel;
    seen.value = p.lineValue[k];
    const uint32_t at = uint32_t(constants->value32(kSlotTextAt + k));
    seen.shown = apptest::textShownAt(p.lineFont, int16_t(at & 0xFFFF), int16_t(at >> 16), seen.value, p.whitePalette[0]);
    return seen;
}

// The lines of the unit panel that do not stand whole at their places, as
// "value" texts one after another.
std::string linesNotShownWhole() {
    const cUnitPanel& p = *unitPanel;
    std::string cut;
    for (int k = 0; k < std::min<int>(p.lineCount, kInfoLines); ++k) {
        if (!p.lineValue[k][0]) continue;
        const uint32_t at = uint32_t(constants->value32(kSlotTextAt + k));
        if (!apptest::textShownAt(p.lineFont, int16_t(at & 0xFFFF), int16_t(at >> 16), p.lineValue[k], p.whitePalette[0]))
            cut += "\"" + std::string(p.lineValue[k]) + "\" ";
    }
    return cut;
}

// A click on an object of the player's own of `type`, then step `next`; the
// minimap brings it into view first when none is in view.
void clickOwn(int32_t type, int next) {
    tButtonWalk& w = walk;
    int x = 0, y = 0;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        if (!ownOfType(id, type) || !pointOf(id, x, y)) continue;
        w.selected = id;
        clickAt(x, y);
        return go(next);
    }
    const uint16_t id = firstOwn(type);
    if (!id) return stop("the player has no object of type " + std::to_string(type));
    if (w.waited % 20 != 1) return;
    const cMinimap* mini = battleMinimap();
    const tObject& o = objectPool[id];
    clickAt(mini->originX() + mini->cellToPixelX(o.xCel), mini->originY() + mini->cellToPixelY(o.yCel));
}

void step() {
    tButtonWalk& w = walk;
    ++w.waited;
    if (++w.passes > kPassLimit) return stop("too many passes at step " + std::to_string(w.step));
    if (w.waited > kWaitLimit) return stop("waited too long at step " + std::to_string(w.step));
    switch (w.step) {
    case 0:  // the object, by a click on it; by the minimap first when out of view
        if (turnNow < w.startTurn) return;
        if (!w.restOn.empty()) return w.buttons = w.restOn, go(3);
        return clickOwn(w.selectType, 1);
    case 1:
        if (interf->selectionSingle != w.selected || !sidePanel || sidePanel->count() == 0) return;
        if (w.page >= 0) click(w.page);
        return go(2);
    case 2:
        if (w.waited < 5 || (w.page >= 0 && sidePanel->page() == 0)) return;
        w.pageShown = sidePanel->page();
        if (w.buildButton >= 0) return go(w.siteCentre ? 40 : 20);
        chooseButtons();
        if (w.buttons.empty()) return stop("no button to rest on");
        return go(3);
    case 3:  // rest on the next button
        if (w.next >= w.buttons.size()) return w.readLines ? go(11) : endTheGame();
        w.seen.push_back(tSeen{});
        w.seen.back().button = w.buttons[w.next];
        w.seen.back().greyed = hotspotLib->hotspot(w.buttons[w.next]).state == HOT_UNAVAILABLE;
        pointAt(w.buttons[w.next]);
        return go(4);
    case 4: {  // its hover box, drawn
        tSeen& s = w.seen.back();
        if (!tooltipLib->shown() || tooltipLib->current() != s.button) return;
        s.hover = joined(tooltipLib->lineCount(), [](int i) { return tooltipLib->line(i); }, "|");
        const cTooltipLib::tRect4 box = tooltipLib->box();
        s.framed = graphicsLib->screen().pixel(box.left, box.top) == kBoxFrame &&
                   graphicsLib->screen().pixel(box.right, box.bottom) == kBoxFrame;
        if (!s.framed) return;
        if (s.button == w.openWith) {
            click(s.button);
            return go(9);
        }
        if (w.readLines) {
            pointAway();
            return go(10);
        }
        if (!s.greyed) {
            ++w.next;
            return go(3);
        }
        pointAway();
        click(kHelpButtonHotspot);
        return go(5);
    }
    case 5:  // help mode over the greyed button
        if (!helpModeChoosing()) return;
        pointAt(w.seen.back().button);
        return go(6);
    case 6:
        if (helpTips->subject() == kNoHelp || helpTips->lineCount() == 0 || w.waited < 3) return;
        w.seen.back().help = joined(helpTips->lineCount(), [](int i) { return helpTips->line(i); }, " ");
        click(w.seen.back().button);  // the press ends help mode
        return go(7);
    case 7:  // a click on it
        if (helpModeChoosing() || w.waited < 3) return;
        w.messagesBefore = messagesShown();
        click(w.seen.back().button);
        return go(8);
    case 8: {
        if (w.waited < 3) return;
        for (const std::string& m : messagesShown())
            if (std::find(w.messagesBefore.begin(), w.messagesBefore.end(), m) == w.messagesBefore.end())
                w.seen.back().message = m;
        ++w.next;
        return go(3);
    }
    case 9: {  // the controls it opened, shown and standing still
        if (w.next + 1 >= w.buttons.size()) return endTheGame();
        const tHotspot& h = hotspotLib->hotspot(w.buttons[w.next + 1]);
        if (h.disabled || h.hidden || h.y != w.lastY) {
            w.lastY = h.y;
            w.waited = 0;
            return;
        }
        if (w.waited < 3) return;  // still for a few passes
        ++w.next;
        return go(3);
    }
    case 10:  // the hover box gone and a few frames drawn: every line the panel shows, read
        if (tooltipLib->shown() || w.waited < kFramesAfterTip) return;
        w.seen.back().cutLines = linesNotShownWhole();
        ++w.next;
        return go(3);
    case 11: {  // the pointer on the last character of the next line's value
        const size_t k = w.cutAfterText.size();
        if (int(k) >= std::min<int>(unitPanel->lineCount, kInfoLines)) return endTheGame();
        const cUnitPanel& p = *unitPanel;
        const uint32_t at = uint32_t(constants->value32(kSlotTextAt + int(k)));
        const int width = fontLib->textWidth(p.lineFont, p.lineValue[k]);
        plat::injectMousePosition(int16_t(at & 0xFFFF) + std::max(width - 2, 0), int16_t(at >> 16) + 2);
        return go(12);
    }
    case 12:  // resting there a few frames, then away
        if (w.waited < kFramesAfterTip) return;
        pointAway();
        return go(13);
    case 13:
        if (w.waited < kFramesAfterTip) return;
        w.cutAfterText.push_back(linesNotShownWhole());
        return go(11);
    case 20: {  // the view over the object the building goes beside, as the minimap centres it
        const uint16_t beside = firstOwn(w.besideType);
        if (!beside) return stop("the player has no object of type " + std::to_string(w.besideType));
        const cMinimap* mini = battleMinimap();
        clickAt(mini->originX() + mini->cellToPixelX(objectPool[beside].xCel),
                mini->originY() + mini->cellToPixelY(objectPool[beside].yCel));
        return go(21);
    }
    case 21:  // the building's button
        if (w.waited < 5) return;
        click(w.buildButton);
        return go(22);
    case 22: {  // sites around the object it goes beside, nearest first
        if (!interf->placementActive) return;
        const uint16_t beside = firstOwn(w.besideType);
        if (!beside) return stop("the player has no object of type " + std::to_string(w.besideType));
        const int bx = objectPool[beside].xCel, by = objectPool[beside].yCel;
        for (int r = kSiteRingFirst; r <= kSiteRingLast; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (std::max(std::abs(dx), std::abs(dy)) == r) w.sites.push_back({bx + dx, by + dy});
        return go(23);
    }
    case 23: {  // the pointer over the next site in view
        int x = 0, y = 0;
        while (w.tries < w.sites.size() && !cellOnScreen(w.sites[w.tries].first, w.sites[w.tries].second, x, y)) ++w.tries;
        if (w.tries >= w.sites.size()) return stop("no site in view beside the object");
        plat::injectMousePosition(x, y);
        return go(24);
    }
    case 24: {  // pressed where the preview allows the building
        const cPlacementOverlay& preview = battleScreen()->placement;
        if (w.waited < 3) return;
        // Ground the pointer hits: the panels stand over parts of the view.
        if (mouseState.hitKind != HIT_GROUND || !preview.shown() || !preview.allowed()) return ++w.tries, go(23);
        w.siteX = w.sites[w.tries].first, w.siteY = w.sites[w.tries].second;
        plat::injectMouseButton(1, true);
        return go(25);
    }
    case 25:  // and released on a pass of its own
        plat::injectMouseButton(1, false);
        return go(26);
    case 26:  // the site given: the object it stands beside, selected
        if (interf->placementActive) return;
        return clickOwn(w.besideType, 27);
    case 27:  // the pointer leaves the panel and stays still from here on
        if (interf->selectionSingle != w.selected || powerSlot() < 0) return;
        w.powerBefore = powerValue();
        pointAway();
        return go(28);
    case 28:  // until the line's value changes: the building stands and feeds it
        if (powerValue() == w.powerBefore) return void(w.waited = 0);
        return go(29);
    case 29:  // the power line, frame after frame
        w.powerAfter.push_back(powerLineSeen());
        if (w.powerAfter.size() < kFramesWatched) return;
        if (w.makeButton < 0) return endTheGame();
        click(w.makeButton);  // the pointer rests on the button from here on
        return go(30);
    case 30:  // the unit ordered
        if (queued() == 0) return;
        return go(31);
    case 31:  // until it is out
        if (queued() != 0) return void(w.waited = 0);
        return go(32);
    case 32:  // the power line, frame after frame
        w.powerAfterMade.push_back(powerLineSeen());
        if (w.powerAfterMade.size() >= kFramesWatched) return endTheGame();
        return;
    case 40: {  // the view over the resource site nearest the selected builder
        const uint16_t site = nearestSite();
        if (!site) return stop("no resource site");
        const cMinimap* mini = battleMinimap();
        clickAt(mini->originX() + mini->cellToPixelX(objectPool[site].xCel),
                mini->originY() + mini->cellToPixelY(objectPool[site].yCel));
        w.siteX = objectPool[site].xCel, w.siteY = objectPool[site].yCel;
        return go(41);
    }
    case 41:  // the building's button
        if (w.waited < 5) return;
        click(w.buildButton);
        return go(42);
    case 42: {  // the pointer on the middle of the site's own picture
        if (!interf->placementActive) return;
        const cVideoControl& v = *battleScreen();
        const tTypeInfo& t = typeInfoOrEmpty(kResourceSite);
        const tTypePart& look = t.parts[0];
        const int x = w.siteX * kScreenCellWidth + t.originX + look.x + look.width / 2 - v.scrollCellX * kScreenCellWidth;
        const int y = w.siteY * kScreenCellHeight + t.originY + look.y + look.height / 2 - v.scrollCellY * kScreenCellHeight;
        if (x < kViewMargin || y < kViewMargin || x >= v.viewWidth - kViewMargin || y >= v.viewHeight - kViewMargin)
            return stop("the site is not in view");
        plat::injectMousePosition(x + v.viewX, y);
        return go(43);
    }
    case 43: {  // what the preview says there, and a press
        if (w.waited < 3) return;
        const cPlacementOverlay& preview = battleScreen()->placement;
        w.previewAllowed = preview.shown() && preview.allowed();
        w.previewX = preview.anchorX(), w.previewY = preview.anchorY();
        plat::injectMouseButton(1, true);
        return go(44);
    }
    case 44:
        plat::injectMouseButton(1, false);
        return go(45);
    case 45:  // the order given, or the press refused
        if (interf->placementActive) return w.waited > 30 ? endTheGame() : void();
        w.placed = true;
        return go(46);
    case 46: {  // the builder walks there and puts the building up
        if (const uint16_t built = firstOwn(interf->buildType)) {
            w.orderX = objectPool[built].xCel, w.orderY = objectPool[built].yCel;
            return endTheGame();
        }
        if (w.waited >= kWaitLimit - 1) w.waited = 0, ++w.longWaits;
        if (w.longWaits > kLongWaits) return stop("the building never went up");
        return;
    }
    default: return;
    }
}

}  // namespace

void noteTurn(int32_t turn) { turnNow = turn; }

void walkPass() {
    step();
    readMouseInput();
}

}  // namespace buttonwalk
