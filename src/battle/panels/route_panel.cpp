// The route editor: its buttons and texts, the edit copy that follows the
// route table while none of the player's own edits is in flight, and the
// route lines and waypoint markers over the map.
#include "battle/panels/route_panel.h"

#include <cstdio>
#include <cstring>

#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/input/command_orders.h"
#include "battle/commands/system_command_road.h"
#include "battle/input/interface_modes.h"
#include "battle/input/mouse_input.h"
#include "battle/input/selection.h"
#include "battle/commands/local_player.h"
#include "engine/hotspot_lib.h"
#include "world/map/map_size.h"
#include "world/player_table.h"

// Keeps an edit copy of the selected route and shows the player's changes in it before the route
// table has them. handleInput sends clicks as commands, predict applies a command to the copy and
// counts it, and editSettled takes one off the count. update reloads the copy from the table only
// while that count is zero, then brings buttons and texts in line with the state. Each change to
// the copy goes through afterEdit, which keeps count_ equal to the copy's number of points.
cRoutePanel* routePanel = nullptr;

namespace {

constexpr int32_t kTitleText = 279, kCountText = 282;

const char* routeString(int32_t n) { return strings ? (*strings)[n] : ""; }

bool routeButtonExists(int32_t n) { return hotspotLib && n >= 0 && n < hotspotLib->count(); }


}  // namespace

void cRoutePanel::init() {
    *this = cRoutePanel();
    std::snprintf(title_, sizeof title_, "%s A", routeString(kTitleText));
}

bool cRoutePanel::inEditor() const { return interf && interf->interfaceMode == IMODE_ROUTES; }
// Outside the editor no route counts as current, although selected_ is kept for the next visit.
int32_t cRoutePanel::currentRoute() const { return inEditor() ? selected_ : kNoEditedRoute; }
int32_t cRoutePanel::editedRoute() const { return currentRoute(); }
int32_t cRoutePanel::hoveredRoute() const {
    // The route index is in the low four bits: a hit value of 0x23 means route 3. The no-hit value
    // is tested first because masking would turn it into an index.
    return mouseState.hitRoute == kNoHitRoute ? kNoEditedRoute : int32_t(mouseState.hitRoute & 0x0F);
}

void cRoutePanel::setButtonState(int32_t hotspot, uint8_t state) {
    if (!routeButtonExists(hotspot)) return;
    hotspotLib->hotspot(hotspot).state = state;
    hotspotLib->markDirty(hotspot);
}

// Overwrites the whole copy, including any predicted change.
void cRoutePanel::loadFromTable() {
    edit_ = routeTable.at(localPlayerIndex(), selected_);
    count_ = edit_.passos;
    kind_ = edit_.tipo;
}

void cRoutePanel::enter() {
    for (int32_t n = ROUTEBTN_REMOVE_LAST; n <= ROUTEBTN_LAST; ++n) {
        if (!routeButtonExists(n)) continue;
        tHotspot& h = hotspotLib->hotspot(n);
        h.disabled = h.hidden = 0;
        setButtonState(n, HOT_NORMAL);
    }
    loadFromTable();
    // Comes after the loop that set every button to normal, and after loadFromTable, which
    // supplies kind_.
    setButtonState(ROUTEBTN_FIRST_ROUTE + selected_, HOT_DOWN);
    setButtonState(ROUTEBTN_FIRST_KIND + kind_, HOT_DOWN);
    // Tells update that the right kind button is already down.
    shownKind_ = kind_;
    if (interf) interf->boxSelectEnabled = 0;
    forceRedraw_ = true;
    shownHover_ = shownEdit_ = kNoEditedRoute;
    command_orders::cursorCell(previewToX_, previewToY_);
    // Start and end of the preview are the same cell, so no segment is left over from an earlier
    // visit.
    previewFromX_ = previewToX_;
    previewFromY_ = previewToY_;
    previewOn_ = false;
}

void cRoutePanel::leave() {
    for (int32_t n = ROUTEBTN_REMOVE_LAST; n <= ROUTEBTN_LAST; ++n) {
        if (!routeButtonExists(n)) continue;
        tHotspot& h = hotspotLib->hotspot(n);
        h.hidden = h.disabled = 1;
        hotspotLib->releaseClip(n);
        hotspotLib->markDirty(n);
    }
    if (interf) interf->boxSelectEnabled = 1;
    forceRedraw_ = true;
}

// Only places the command; the edit copy is not changed here. Operations that need no kind or cell
// pass zeros.
void cRoutePanel::send(uint8_t operation, uint8_t kind, uint8_t x, uint8_t y) {
    if (!interf) return;
    tRouteCommand c;
    c.operation = operation;
    c.player = uint8_t(localPlayerIndex());
    c.secondHuman = players && players->localController() == 1;
    c.route = uint8_t(selected_);
    c.kind = kind;
    c.x = x;
    c.y = y;
    uint8_t bytes[kRouteCommandBytes];
    encodeRouteCommand(c, bytes);
    placeSystemCommand(bytes, int32_t(kRouteCommandBytes));
}

void cRoutePanel::handleInput() {
    if (mouseState.clickKind == CLICK_GROUND && previewOn_) {
        // A full route ignores the click, so no command is sent that could not add a point.
        if (count_ >= kRoutePoints) return;
        int32_t x = 0, y = 0;
        command_orders::cursorCell(x, y);
        if (battleMapSize.onMap(x, y)) send(ROUTE_ADD_POINT, 0, uint8_t(x), uint8_t(y));
        return;
    }
    if (mouseState.clickKind != CLICK_HOTSPOT) return;
    const int32_t h = mouseState.event.hotspot;
    // Nothing is sent for an empty route, as there is no point to remove.
    if ((h == ROUTEBTN_REMOVE_LAST || h == ROUTEBTN_CLEAR) && count_ > 0)
        send(h == ROUTEBTN_CLEAR ? ROUTE_CLEAR : ROUTE_REMOVE_LAST, 0, 0, 0);
    if (h >= ROUTEBTN_FIRST_KIND && h < ROUTEBTN_FIRST_KIND + kRouteKinds) {
        kind_ = h - ROUTEBTN_FIRST_KIND;
        send(ROUTE_SET_KIND, uint8_t(kind_), 0, 0);
    }
    if (h >= ROUTEBTN_FIRST_ROUTE && h <= ROUTEBTN_LAST) {
        // Only notes the wish; update switches the route, so buttons, title and copy change
        // together. The next jump then starts at the new route's first point.
        requested_ = h - ROUTEBTN_FIRST_ROUTE;
        jumpToFirst_ = true;
    }
}

void cRoutePanel::afterEdit() {
    count_ = edit_.passos;
    // Each counted edit has to be matched by one editSettled call, or update would stop following
    // the table.
    ++localEdits_;
    refreshLines();
}

void cRoutePanel::applyAddPoint(int x, int y) {
    forceRedraw_ = true;
    // Runs once with the old points and again in afterEdit with the new ones, so both courses of
    // the route are covered. The other apply methods keep the same order.
    refreshLines();
    // A full copy is left unchanged, but the edit is still counted by afterEdit.
    if (edit_.passos < kRoutePoints) edit_.points[edit_.passos++] = {uint8_t(x), uint8_t(y)};
    afterEdit();
}

void cRoutePanel::applyRemovePoint() {
    forceRedraw_ = true;
    refreshLines();
    if (edit_.passos > 0) --edit_.passos;
    afterEdit();
}

void cRoutePanel::applyClear() {
    forceRedraw_ = true;
    refreshLines();
    edit_.passos = 0;
    afterEdit();
}

void cRoutePanel::applySetKind(int kind) {
    forceRedraw_ = true;
    refreshLines();
    edit_.tipo = uint8_t(kind);
    kind_ = kind;
    afterEdit();
}

void cRoutePanel::editSettled() {
    // Stops at zero, so a settled command that was never counted here cannot make the count
    // negative.
    if (localEdits_ > 0) --localEdits_;
}

// Only the edited route of the local player is predicted; a command for
// another route still counts as one in flight until it lands. A command the
// turn will refuse (a cell off this map) is not predicted: it never lands.
void cRoutePanel::predict(const uint8_t* command) {
    tRouteCommand c;
    if (!command || !decodeRouteCommand(command, kRouteCommandBytes, battleMapSize.width, battleMapSize.height, c))
        return;
    if (c.route != selected_) {
        ++localEdits_;
        return;
    }
    switch (c.operation) {
    case ROUTE_ADD_POINT: applyAddPoint(c.x, c.y); break;
    case ROUTE_REMOVE_LAST: applyRemovePoint(); break;
    case ROUTE_CLEAR: applyClear(); break;
    default: applySetKind(c.kind); break;
    }
}

bool cRoutePanel::tableDiffers() const {
    const tRoute& t = routeTable.at(localPlayerIndex(), selected_);
    if (t.passos != edit_.passos || t.tipo != edit_.tipo) return true;
    // Only the points in use are compared. Removing a point just lowers the count, so old values
    // behind it may differ without meaning anything.
    return std::memcmp(t.points, edit_.points, sizeof(tRoutePoint) * t.passos) != 0;
}

void cRoutePanel::update() {
    // While edits are in flight the table is behind the copy, and loading it would undo the
    // predicted changes on screen.
    if (localEdits_ == 0 && tableDiffers()) {
        forceRedraw_ = true;
        refreshLines();
        loadFromTable();
        refreshLines();
    }
    if (requested_ != selected_) {
        // Uses the old selected_, so it must come before the assignment below.
        setButtonState(ROUTEBTN_FIRST_ROUTE + selected_, HOT_NORMAL);
        setButtonState(ROUTEBTN_FIRST_ROUTE + requested_, HOT_DOWN);
        selected_ = requested_;
        // Route index 2 gives the letter C.
        std::snprintf(title_, sizeof title_, "%s %c", routeString(kTitleText), 'A' + selected_);
        loadFromTable();
        forceRedraw_ = true;
    }
    if (shownKind_ != kind_) {
        setButtonState(ROUTEBTN_FIRST_KIND + shownKind_, HOT_NORMAL);
        setButtonState(ROUTEBTN_FIRST_KIND + kind_, HOT_DOWN);
        shownKind_ = kind_;
    }
    if (shownCount_ != count_) {
        std::snprintf(countText_, sizeof countText_, "%s %d", routeString(kCountText), count_);
        shownCount_ = count_;
    }
}

void cRoutePanel::jump() {
    if (count_ > 0) {
        // Calls alternate between the ends: with 4 points the view goes to point 0, then to point
        // 3. The flag flips even for an empty route.
        const tRoutePoint p = edit_.points[jumpToFirst_ ? 0 : count_ - 1];
        centreViewOn(p.x, p.y);
    }
    jumpToFirst_ = !jumpToFirst_;
    forceRedraw_ = true;
}
