// Which cursor the battle shows: help, box, scroll arrows that the view can
// still follow, and the waiting command's meaning for what is under it.
#include <algorithm>

#include "battle/screen/battle_screen.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/screen_composition.h"
#include "battle/screen/view_scroll.h"
#include "battle/commands/local_player.h"
#include "engine/anim_sequencer.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/map/map_size.h"
#include "world/player_table.h"
#include "world/sight/targeting.h"

namespace cursor_table {

// Picks the mouse cursor for each update and steps its animation. chooseCursor settles the cases
// in order of rank (help, box, hotspots) and hands the rest to cursorForCommand, which reads a
// table of waiting order against what lies under the mouse. Its columns are spread over
// friendCursor, foeCursor and ghostCursor, while ground and waypoints are answered directly. A hit
// on the minimap is first turned into the matching map hit, so both use the same table. Everything
// is read from mouseState and interf, and no order is given here.
constexpr int32_t T = CURSOR_TARGET, G = CURSOR_GROUND, A = CURSOR_ATTACK, C = CURSOR_ACTION, N = CURSOR_NORMAL;
// Stands in when there is no interface; it is not in the table, so it ends in the normal cursor.
constexpr int32_t kNoOrder = 0xFFFF;

// Edge hotspot 0..11 to its arrow direction (0 up, then clockwise).
constexpr int32_t kEdgeDirection[kEdgeHotspots] = {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7};
// Direction to its x and y components.
constexpr int kDirDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// y grows downwards, so up is -1.
constexpr int kDirDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The eight directions cover all pairs of -1, 0 and 1 except (0, 0), which gives -1: no movement
// is left.
int32_t directionOf(int dx, int dy) {
    for (int32_t d = 0; d < 8; ++d)
        if (kDirDx[d] == dx && kDirDy[d] == dy) return d;
    return -1;
}

// The arrow of an edge hotspot less the components the view cannot follow.
int32_t scrollCursor(int32_t hotspot) {
    // A diagonal can shrink to a straight arrow. Hotspot 1 points up and right; with the view
    // already at the top dy becomes 0, and (1, 0) is direction 2, right.
    const int32_t dir = kEdgeDirection[hotspot];
    int dx = kDirDx[dir], dy = kDirDy[dir];
    if (const cVideoControl* v = videoControl) {
        // The limit is at least 1, the same as the lower stop. On a map too low to scroll, each
        // position then meets one of the stops, and both vertical arrows vanish.
        const int maxX = viewScroll().limitX(), maxY = std::max(1, battleMapSize.height - 1 - v->rows);
        if ((dx < 0 && v->scrollCellX <= 1) || (dx > 0 && v->scrollCellX >= maxX)) dx = 0;
        if ((dy < 0 && v->scrollCellY <= 1) || (dy > 0 && v->scrollCellY >= maxY)) dy = 0;
    }
    const int32_t d = directionOf(dx, dy);
    // Relies on the eight scroll cursors being numbered in a row, clockwise from up.
    return d < 0 ? CURSOR_NORMAL : CURSOR_SCROLL_UP + d;
}

// Facts about the object under the mouse, gathered once for the table's rules. `type` is a
// reference, so the struct is meant for use on the spot and not for keeping.
struct tTarget {
    uint16_t id;
    const tTypeInfo& type;
    int32_t tipo;
    bool bldg, own, neutral, allied;
    bool is(int32_t t) const { return tipo == t; }
};

// An id out of range is never looked up in the pool: type and owner become -1 and the type info is
// the empty one.
tTarget targetOf(uint16_t id) {
    const bool valid = isObjectIdInRange(id);
    const int32_t tipo = valid ? objectPool[id].tipo : -1;
    const int32_t owner = valid ? objectPool[id].player : -1;
    const int32_t local = localPlayerIndex();
    const tTypeInfo& t = typeInfoOrEmpty(tipo);
    return {id, t, tipo, t.kind == TYPEKIND_BUILDING, owner == local, owner == PLAYER_NEUTRAL,
            valid && isAlliedToPlayer(PLAYER_LOCAL, id) != 0};
}

// Column "not attackable object" (4) of the table.
int32_t friendCursor(int32_t order, const tTarget& o) {
    // In most rows C marks an object the order can act on and T one that it cannot use, so the
    // mouse keeps asking for a target.
    switch (order) {
    case 20: case 55: case 137: case 100: return C;
    case 49: case 61: return o.bldg ? C : G;
    case 140: case 142: case 146: case 148: return o.own ? T : C;
    case 143: case 144: case 149: case 150: return o.allied ? T : C;
    case 24: return o.bldg ? T : C;
    case 29: return o.bldg && !o.neutral && o.type.side == 0 ? C : T;
    case 30: return o.bldg && o.own ? C : T;
    case 47: return (o.is(256) || o.is(16)) && (o.neutral || o.own) ? C : T;
    case 101: return (o.is(256) || o.is(40)) && (o.neutral || o.own) ? C : T;
    case 52: return !o.bldg && !o.own ? C : T;
    // The order of the tests counts: the player's own type 50 is taken first, so the second test
    // for 50 meets only those of others.
    case 53: return o.own && o.is(50) ? C : o.is(50) || (o.is(51) && !o.allied) ? A : T;
    case 59: case 103: return o.own && o.type.ground == 1 && !o.bldg ? C : T;
    case 94: return o.bldg && !o.neutral ? C : T;
    case 112: case 113: return !o.bldg ? C : T;
    case 125: case 126: return !o.bldg && o.type.side == 1 ? C : T;
    case 128: return !o.bldg && o.type.side == 0 && !o.is(11) && !o.is(49) && !o.is(50) ? C : T;
    default: return T;
    }
}

// Column "attackable object" (5).
int32_t foeCursor(int32_t order, const tTarget& o) {
    switch (order) {
    case 20: case 55: case 137: case 100: case 140: case 142: case 146: case 148:
    case 143: case 144: case 149: case 150: return A;
    case 49: case 61: return o.bldg ? A : G;
    // These two depend on building, owner and side alone, so the answer is the same whether the
    // object can be attacked or not.
    case 29: case 30: return friendCursor(order, o);
    case 52: return o.bldg ? T : A;
    case 53: return o.is(50) || o.is(51) ? A : T;
    case 94: return o.bldg ? A : T;
    case 112: case 113: return o.bldg ? T : C;
    default: return T;
    }
}

// Columns "remembered building" (6 non-enemy, 7 enemy).
int32_t ghostCursor(int32_t order, const tGhostHit& g, bool foe) {
    const bool neutral = g.owner == PLAYER_NEUTRAL;
    switch (order) {
    case 20: case 55: case 137: case 100: case 140: case 142: case 146: case 148:
    case 143: case 144: case 149: case 150: case 49: case 61: return foe ? A : C;
    case 29: return neutral ? T : C;
    case 47: case 101: return !foe && g.type == 256 ? C : T;
    case 94: return foe ? A : (neutral ? T : C);
    default: return T;
    }
}

// The gate to the whole table: an order given a row in one of the functions above must be listed
// here too, or cursorForCommand returns the normal cursor before reaching it.
bool inTable(int32_t order) {
    switch (order) {
    case 17: case 27: case 349: case 60: case 104: case 105: case 141: case 147: case 20: case 21: case 25:
    case 64: case 99: case 151: case 55: case 137: case 49: case 61: case 100: case 140: case 142: case 146:
    case 148: case 143: case 144: case 149: case 150: case 24: case 29: case 30: case 47: case 101: case 52:
    case 53: case 59: case 103: case 94: case 112: case 113: case 125: case 126: case 128: return true;
    default: return false;
    }
}

// The minimap's classes stand for the map's hit kinds.
int32_t kindOfMinimapClass(int32_t c) {
    // The position in this list is the minimap class, so its order must follow the classes. A
    // class outside 0..4 counts as ground.
    static constexpr int32_t kinds[5] = {HIT_FRIEND, HIT_FOE, HIT_GHOST, HIT_GHOST_FOE, HIT_GROUND};
    return c >= 0 && c < 5 ? kinds[c] : HIT_GROUND;
}

bool minimapAlwaysGround(int32_t order) {
    return order == 20 || order == 21 || order == 25 || order == 64 || order == 99 || order == 151;
}

}  // namespace cursor_table


int32_t cursorForCommand(int32_t order, int32_t hitKind, uint16_t object, const tGhostHit& ghost) {
    using namespace cursor_table;
    // The range test needs the map's hit kinds to be numbered in a row from HIT_GROUND to
    // HIT_WAYPOINT; other kinds give the normal cursor.
    if (!inTable(order) || hitKind < HIT_GROUND || hitKind > HIT_WAYPOINT) return N;
    if (order == 17 || order == 27 || order == 349) return T;
    if (order == 21 || order == 25) return G;
    const bool groundFirst = order == 20 || order == 64 || order == 99 || order == 151 || order == 55 ||
                             order == 137 || order == 49 || order == 61;
    // Comes after the orders with one fixed cursor, which therefore keep it over a waypoint too.
    if (hitKind == HIT_WAYPOINT) return order == 20 ? A : N;
    if (hitKind == HIT_GROUND) return groundFirst ? G : T;
    if (order == 64 || order == 99 || order == 151) return G;
    if (order == 60 || order == 104 || order == 105 || order == 141 || order == 147) return T;
    // Remembered buildings must branch off before targetOf, which needs an object id.
    if (hitKind == HIT_GHOST || hitKind == HIT_GHOST_FOE) return ghostCursor(order, ghost, hitKind == HIT_GHOST_FOE);
    const tTarget o = targetOf(object);
    return hitKind == HIT_FOE ? foeCursor(order, o) : friendCursor(order, o);
}

int32_t chooseCursor() {
    using namespace cursor_table;
    const tMouseState& m = mouseState;
    if (mouseInputHooks.helpChoosing && mouseInputHooks.helpChoosing()) return CURSOR_HELP;
    if (interf && interf->boxDragging) return CURSOR_BOX;
    if (m.hitKind == HIT_NONE) return CURSOR_NORMAL;
    if (m.hitKind == HIT_HOTSPOT) {
        // The hotspot of the mouse event goes before the one merely under the cursor. Ids below
        // kEdgeHotspots are the scroll edges and index the direction table.
        const int32_t h = m.event.hotspot != NO_HOTSPOT ? m.event.hotspot : m.hotspotUnder;
        return h >= 0 && h < kEdgeHotspots ? scrollCursor(h) : CURSOR_CONTROL;
    }
    const int32_t order = interf ? interf->orderMode : kNoOrder;
    if (m.hitKind != HIT_MINIMAP) return cursorForCommand(order, m.hitKind, m.hitObject, m.hitGhost);
    // These orders show ground wherever the minimap is hit, though on the map order 20 tells
    // friend from foe.
    if (minimapAlwaysGround(order)) return CURSOR_GROUND;
    return cursorForCommand(order, kindOfMinimapClass(m.minimapClass), m.hitObject, m.hitGhost);
}

void updateCursorIcon() {
    using namespace cursor_table;
    const int32_t cursor = chooseCursor();
    if (!mouseAnim) return;
    // select is called only when the cursor changes, while step runs on every call and moves the
    // animation on.
    if (mouseAnim->currentAnim() != cursor) mouseAnim->select(cursor);
    mouseAnim->step();
}
