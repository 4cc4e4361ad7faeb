// The command-button hand: select, open a page, rest on each button, read
// the hover box, the help box and the message line.
#include "command_button_walk.h"

#include <algorithm>

#include "base/app_state.h"
#include "battle/commands/bat_info.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/help_tips.h"
#include "battle/panels/side_panel.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/dirty_cells.h"
#include "battle/screen/message_lines.h"
#include "battle/screen/minimap.h"
#include "battle/screen/screen_composition.h"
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
constexpr uint16_t kBoxFrame = 0xFFFF;
constexpr int kFirstInfoLine = 312, kInfoLines = 6;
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

void step() {
    tButtonWalk& w = walk;
    ++w.waited;
    if (++w.passes > kPassLimit) return stop("too many passes at step " + std::to_string(w.step));
    if (w.waited > kWaitLimit) return stop("waited too long at step " + std::to_string(w.step));
    switch (w.step) {
    case 0: {  // the object, by a click on it; by the minimap first when out of view
        if (turnNow < w.startTurn) return;
        int x = 0, y = 0;
        for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
            if (!ownOfType(id, w.selectType) || !pointOf(id, x, y)) continue;
            w.selected = id;
            clickAt(x, y);
            return go(1);
        }
        const uint16_t id = firstOwn(w.selectType);
        if (!id) return stop("the player has no object of type " + std::to_string(w.selectType));
        if (w.waited % 20 != 1) return;
        const cMinimap* mini = battleMinimap();
        const tObject& o = objectPool[id];
        clickAt(mini->originX() + mini->cellToPixelX(o.xCel), mini->originY() + mini->cellToPixelY(o.yCel));
        return;
    }
    case 1:
        if (interf->selectionSingle != w.selected || !sidePanel || sidePanel->count() == 0) return;
        if (w.page >= 0) click(w.page);
        return go(2);
    case 2:
        if (w.waited < 5 || (w.page >= 0 && sidePanel->page() == 0)) return;
        w.pageShown = sidePanel->page();
        chooseButtons();
        if (w.buttons.empty()) return stop("no button to rest on");
        return go(3);
    case 3:  // rest on the next button
        if (w.next >= w.buttons.size()) return endTheGame();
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
