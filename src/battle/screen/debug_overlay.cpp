// The debug overlay: text pages and cell frames over the battle view.
#include "battle/screen/debug_overlay.h"

#include <cstdio>

#include "base/const_table.h"
#include "base/random.h"
#include "base/timer_lib.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/multi.h"
#include "battle/screen/screen_composition.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/sight/lista.h"

namespace {

// Shows one debug page over the battle view, chosen by interf->debugOverlayMode. drawDebugOverlay
// splits on that mode: the two cell modes go to frameCells, which outlines screen cells, and the
// others take label and value pairs from debugOverlayLines and draw them as two columns.
// frameUncomposedCells runs the same framing again, limited to cells without a redraw mark. The
// line builders read the global objects on each call and test them for null, so an absent one
// gives zeros or an empty page.
constexpr int kOverlayFont = 3;
constexpr int32_t kTextPoint = 42;
constexpr uint16_t kRed = 0xF800, kDarkGrey = 0x4208, kLightGrey = 0xC618;
// Must match kScreenCellWidth and kScreenCellHeight, or the frames drift away from the cells whose
// marks they show.
constexpr int32_t kCellWidth = 48, kCellHeight = 24;
// A byte offset into the tObject record, so a change to that record's layout must be carried over
// here.
constexpr int32_t kBuildingCounterByte = 161;

// The arguments must fit the pattern's conversions, since nothing converts them. Text beyond 95
// characters is cut off.
template <class... Args>
std::string format(const char* pattern, Args... args) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// withName must hold one %s and without one %d. A null name means the value has no known name, and
// its number is shown instead.
std::string named(const char* name, int32_t n, const char* withName, const char* without) {
    return name ? format(withName, name) : format(without, n);
}

std::vector<tDebugLine> objectLines() {
    // The fields of one object would tell a player of a shared game more
    // than the game shows: only where cheats count.
    if (!interf || interf->selectionKind != 1 || (multi && !multi->cheatsAllowed())) return {};
    const uint16_t id = interf->selectionSingle;
    // Id 0 stands for no object, and the upper bound keeps the pool access in range.
    if (id == 0 || id >= kObjectPoolSize) return {};
    const tObject& o = objectPool[id];
    const tOrder& order = o.order;
    const char* orderText = orderName(order.order);
    const std::string orderValue =
        orderText ? format("= %s %d (%d,%d) %X", orderText, order.obj, order.x, order.y, order.path)
                  : format("= %d? %d (%d,%d) %X", order.order, order.obj, order.x, order.y, order.path);
    const bool building = typeInfoOrEmpty(o.tipo).kind == TYPEKIND_BUILDING;
    // Read for every kind of object, but shown only for buildings, as the second number of
    // contOrders.
    const uint8_t counter = reinterpret_cast<const uint8_t*>(&o)[kBuildingCounterByte];
    return {
        {"obj", format("= %d", id)},
        {"order", orderValue},
        {"state", named(unitStateName(o.state), o.state, "= %s", "= %d ???")},
        {"stMoveGuard", named(guardStateName(o.stMoveGuard), o.stMoveGuard, "= %s", "= %d?")},
        {"xCel,yCel", format("= %d,%d", o.xCel, o.yCel)},
        {"xMem,yMem", format("= %d,%d", o.xMem, o.yMem)},
        {"refCont", format("= %d", o.refCont)},
        {"tipo", format("= %d", o.tipo)},
        {"contOrders", building ? format("= %d %d", o.contOrders, counter) : format("= %d", o.contOrders)},
    };
}

std::vector<tDebugLine> memoryLines() {
    return {
        {"Total units", format("= %d", objectLists ? objectLists->units() : 0)},
        {"Total FXs", format("= %d", objectLists ? objectLists->effects() : 0)},
        {"rnd->seed", format("= %.1f", rnd ? double(rnd->seed()) : 0.0)},
        {"Allocated nodes", format("= %d", lista ? lista->nodeCount : 0)},
    };
}

std::vector<tDebugLine> networkLines() {
    if (!batInfo) return {};
    const tProtocolStats& s = batInfo->netStats;
    // Without a multi object the second page is used, as on a machine that is not the host.
    if (multi && multi->isHost)
        return {
            {"ordersSent", format("= %d", s.ordersSent)},   {"ordersReceived", format("= %d", s.ordersReceived)},
            {"ordersRepeated", format("= %d", s.ordersRepeated)}, {"waitSync", format("= %d", s.waitSync)},
            {"accTicks", format("= %d", s.accTicks)},       {"accTimer", format("= %d", s.accTimer)},
            {"maxTick", format("= %d", s.maxTick)},         {"avgRefresh", format("= %4.6f", double(s.avgRefresh))},
            {"avgRepOrder", format("= %4.2f", double(s.avgRepOrder))},
        };
    // Timer ticks to milliseconds, truncated.
    const int32_t latencyMs = int32_t(double(s.avgLatency) * 8.333333);
    return {
        {"ordersSent", format("= %d", s.ordersSent)},   {"waitSync", format("= %d", s.waitSync)},
        {"accTicks", format("= %d", s.accTicks)},       {"accTimer", format("= %d", s.accTimer)},
        {"ticksFailed", format("= %d", s.ticksFailed)}, {"maxTick", format("= %d", s.maxTick)},
        {"avgRefresh", format("= %4.6f", double(s.avgRefresh))}, {"avgLatency", format("= %dms", latencyMs)},
        {"avgPacketLoss", format("= %d%%", int32_t(s.avgPacketLoss))}, {"numPend", format("= %d", s.numPend)},
    };
}

// The frame colour of a cell in modes 2 and 3; 0 for none.
uint16_t cellFrameColour(int32_t mode, const cVideoControl& v, int c, int r) {
    if (mode == DEBUG_REDRAW_CELLS) return v.cells.redraw(c, r) ? kRed : kDarkGrey;
    const uint8_t fog = v.cells.fog(c, r);
    // Black cells get 0, which frameCells takes as no frame at all.
    return fog == FOGCLASS_NORMAL ? kLightGrey : fog == FOGCLASS_DARK ? kDarkGrey : 0;
}

// Modes 2 and 3 frame the view's screen cells by their redraw mark or fog
// class; `uncomposedOnly` keeps to the cells not composed this frame.
void frameCells(int32_t mode, bool uncomposedOnly) {
    if (!videoControl || !graphicsLib) return;
    const cVideoControl& v = *videoControl;
    // The grid is indexed column x 32 + row, so a row of 32 would read the next column; both
    // bounds hold whatever the mode's size.
    for (int c = 0; c < v.cols && c < kScreenColumns; ++c)
        for (int r = 0; r < v.rows && r < kScreenRows; ++r) {
            if (uncomposedOnly && v.cells.redraw(c, r)) continue;
            const uint16_t colour = cellFrameColour(mode, v, c, r);
            // Only x needs the view's offset, as rows count from the top of the screen. With viewX
            // 0, column 2 and row 3 give a 48 x 24 frame at (96, 72).
            if (colour) graphicsLib->drawFrame(v.viewX + c * kCellWidth, r * kCellHeight, kCellWidth, kCellHeight, colour);
        }
}

}  // namespace

// Only the width of this text is used. The host test must stay the same as in networkLines, or the
// values are placed by a label from the other page.
const char* debugReferenceLabel(int32_t mode) {
    switch (mode) {
    case DEBUG_OBJECT: return "stMoveGuard ";
    case DEBUG_MEMORY: return "Allocated Nodes ";
    case DEBUG_NETWORK: return multi && multi->isHost ? "ordersRepeated " : "avgPacketLoss ";
    default: return "";
    }
}

std::vector<tDebugLine> debugOverlayLines(int32_t mode) {
    switch (mode) {
    // The whole text goes into the label and the value stays empty, so the line is drawn in one
    // piece. A rate of 7 shows as 07.
    case DEBUG_FPS: return {{format("FPS = %02d", batInfo ? batInfo->fps : 0), ""}};
    case DEBUG_OBJECT: return objectLines();
    case DEBUG_MEMORY: return memoryLines();
    case DEBUG_NETWORK: return networkLines();
    case DEBUG_TIMER: return {{format("timer = %d", timerLib ? timerLib->getTicks() : 0), ""}};
    default: return {};
    }
}

void drawDebugOverlay() {
    if (!interf) return;
    const int32_t mode = interf->debugOverlayMode;
    // Leaves before the font and text position are tested, so frames need neither.
    if (mode == DEBUG_REDRAW_CELLS || mode == DEBUG_FOG_CLASSES) return frameCells(mode, false);
    if (!fontLib || !hasConstant(kTextPoint)) return;
    // One constant packs both coordinates as signed 16-bit halves, x low and y high: 0x000A0014
    // gives x 20 and y 10.
    const int32_t point = constant32(kTextPoint);
    const int x = int16_t(point & 0xFFFF);
    int y = int16_t(uint32_t(point) >> 16);
    // Computed once per page, so that all values start in one column however long their own labels
    // are.
    const int valueX = x + fontLib->textWidth(kOverlayFont, debugReferenceLabel(mode));
    for (const tDebugLine& line : debugOverlayLines(mode)) {
        fontLib->drawText(kOverlayFont, x, y, line.label.c_str(), nullptr, nullptr);
        if (!line.value.empty()) fontLib->drawText(kOverlayFont, valueX, y, line.value.c_str(), nullptr, nullptr);
        y += fontLib->lineHeight(kOverlayFont);
    }
}

// Needs this frame's redraw marks still in place; once they are cleared, no cell would be skipped.
// In the redraw mode the marked cells drop out, so only dark grey frames remain.
void frameUncomposedCells() {
    if (interf && (interf->debugOverlayMode == DEBUG_REDRAW_CELLS || interf->debugOverlayMode == DEBUG_FOG_CLASSES))
        frameCells(interf->debugOverlayMode, true);
}
