// The minimap's targets of the waiting order modes that need what lies at the
// pressed cell: an object, a remembered building, or nothing.
#include <algorithm>

#include "battle/commands/bat_info.h"
#include "battle/input/command_orders.h"
#include "battle/input/map_targeting.h"
#include "battle/input/mouse_input.h"
#include "world/works/market.h"
#include "world/intel/intelligence.h"
#include "world/orders/order_handlers.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"

using namespace command_orders;

namespace {

constexpr int32_t kInvalid = 440;
constexpr int32_t kAcceptUnitSound = 234;

enum eWhat { AT_GHOST, AT_NOTHING, AT_OBJECT };

// `id` means something only when `what` is AT_OBJECT; for AT_GHOST the building's data is read
// from `mouseState.hitGhost`, which the minimap's hit test fills. `x, y` is the pressed cell, and
// the target may stand in a neighbouring one.
struct tPress {
    int32_t mode;
    eWhat what;
    uint16_t id;  // the object the hit test found
    int32_t x, y;
};

// Type 256 lies just outside this range, which matters to `gather`: it takes 256 as a target.
bool isDecoration(int32_t type) { return type >= 257 && type < 384; }
// The range ends at 62. Type 63 is not covered, so the rows of modes 30 and 94 test it themselves.
bool special(const tObject& o) { return o.tipo >= 54 && o.tipo <= 62; }
// The pool index comes from the address of `o`, so `o` must be a reference into `objectPool`, not
// a copy. It is true only for holograms allied to the local player; another side's hologram passes
// as an ordinary unit and gives nothing away.
bool hologram(const tObject& o) { return (o.flags & OBJF_HOLOGRAM) && isAlliedToPlayer(PLAYER_LOCAL, uint16_t(&o - objectPool)); }

// True tells the caller that the press was dealt with, not that an order was given. Unlike
// `given`, it does not call `finishTargeting`.
bool refused(int32_t text) {
    refuse(text);
    interf->minimapPressUsed = 1;
    return true;
}

// The common end of the accepted targets: it sets the order, marks the press as used and finishes
// the targeting. With `keep` the last step is skipped, as `copy`, `repairUnit` and `recycleUnit`
// ask.
bool given(uint8_t code, int32_t x, int32_t y, uint16_t obj, int32_t marker, bool keep = false) {
    setOrder(code, x, y, obj, kNoPath, marker);
    interf->minimapPressUsed = 1;
    if (!keep) finishTargeting();
    return true;
}

bool ground(const tPress& p, uint8_t code) { return given(code, p.x, p.y, 0, MARK_GROUND); }
// Only the marker differs from `ground`: the order carries the pressed cell and object 0, so
// nothing in it points at the remembered building.
bool ghostGround(const tPress& p, uint8_t code) { return given(code, p.x, p.y, 0, MARK_GHOST); }
// Replaces the pressed cell with the object's own, since the hit test may have found the object in
// a cell beside the pressed one. `atObject` keeps the pressed cell instead.
bool onObject(const tPress& p, uint8_t code, bool keep = false) {
    const tObject& o = objectPool[p.id];
    return given(code, o.xCel, o.yCel, p.id, MARK_OBJECT, keep);
}
bool atObject(const tPress& p, uint8_t code) { return given(code, p.x, p.y, p.id, MARK_OBJECT); }

// The press is used up either way, but only an accepted command finishes the targeting.
bool spy(int accepted) {
    interf->minimapPressUsed = 1;
    if (accepted) finishTargeting();
    return true;
}

// Expects `interf->selectionSingle` to be a fitting unit, which `applyMinimapTarget` checks with
// `singleRangeUnit` before the call. It returns true on every path, refusals included.
bool artilleryAttack(const tPress& p) {
    const tObject& o = objectPool[p.id];
    if (!canObjectAttack(interf->selectionSingle, p.id)) return refused(typeOf(o).ground ? 365 : 364);
    // Tested before the outer range, so a target that fails both tests gets text 367. Without
    // `lista` neither range is checked.
    if (lista && lista->inMinimumRange(interf->selectionSingle, p.id)) return refused(367);
    if (lista && !lista->inWeaponRange(interf->selectionSingle, p.id)) return refused(366);
    return atObject(p, ORDEM_ATTACK);
}

bool repair(const tPress& p) {
    if (p.what == AT_NOTHING) return refused(398);
    if (p.what == AT_GHOST) {
        const tGhostHit& g = mouseState.hitGhost;
        if (g.owner == kNeutralPlayer || isDecoration(g.type)) return refused(398);
        if (typeInfoOrEmpty(g.type).side == 1) return refused(399);
        // The remembered record holds no hit points, so damage cannot be judged from it; the units
        // are sent to the pressed cell instead.
        return ghostGround(p, ORDEM_MOVE);
    }
    const tObject& o = objectPool[p.id];
    if (!isBuilding(o) || o.player == kNeutralPlayer || isDecoration(o.tipo)) return refused(398);
    if (typeOf(o).side == 1) return refused(399);
    // A damaged building gets the repair order. An undamaged one falls through to a plain move,
    // and then only if the pressed cell's sight state is 1.
    if (o.hp < maxHpOf(o)) return onObject(p, ORDEM_REPAIR);
    if (cellSightState(p.x, p.y) != 1) return refused(462);
    // The move order below carries object 0, so the building has to be marked by its id
    // separately.
    markObject(p.id);
    return given(ORDEM_MOVE, p.x, p.y, 0, MARK_OBJECT);
}

// Shared by modes 47 and 101, which differ in the building type they accept beside type 256 and in
// their refusal texts. The tests run type, state, owner, and the first failure picks the text: in
// mode 47 an object of type 40 gets 404, while an incomplete one of type 16 gets 470 whoever owns
// it.
bool gather(const tPress& p, int32_t ownType, int32_t stateText, int32_t ownerText, int32_t typeText) {
    if (p.what == AT_NOTHING) return ground(p, ORDEM_GATHER);
    if (p.what == AT_GHOST) {
        const int32_t type = mouseState.hitGhost.type;
        // A remembered building of `ownType` is refused without a look at its recorded owner; only
        // a remembered type 256 gets the order.
        if (type == ownType) return refused(ownerText);
        return type == 256 ? ghostGround(p, ORDEM_GATHER) : refused(typeText);
    }
    const tObject& o = objectPool[p.id];
    if (special(o)) return refused(kInvalid);
    if (o.tipo != ownType && o.tipo != 256) return refused(typeText);
    if (o.state == ST_INCOMPLETE || o.state == ST_DEMOLISHED) return refused(stateText);
    // Neutral objects pass, so the owner text is for those held by another player.
    if (o.player != kNeutralPlayer && !isOwn(o)) return refused(ownerText);
    // The target is the object the hit test found (a site may lie beside the cell).
    return onObject(p, ORDEM_GATHER);
}

bool dominate(const tPress& p) {
    if (p.what != AT_OBJECT) return refused(p.what == AT_GHOST ? 411 : kInvalid);
    const tObject& o = objectPool[p.id];
    if (special(o) || isHero(o)) return refused(kInvalid);
    if (hologram(o)) return refused(414);
    if (isBuilding(o)) return refused(411);
    if (isOwn(o)) return refused(412);
    // An attached effect blocks the order, except on a type 51 that is not allied to the player.
    // An allied 51 with an effect falls through to text 413.
    if (!o.fxAttached || (o.tipo == 51 && !isAlliedToPlayer(PLAYER_LOCAL, p.id))) return onObject(p, ORDEM_DOMINATION);
    return refused(413);
}

bool incubate(const tPress& p) {
    if (p.what != AT_OBJECT) return refused(415);
    const tObject& o = objectPool[p.id];
    if (o.tipo != 50 && o.tipo != 51) return refused(415);
    if (hologram(o)) return refused(417);
    // The alliance test is for type 51 alone; a type 50 goes on to the flag test whoever owns it.
    if (o.tipo == 51 && isAlliedToPlayer(PLAYER_LOCAL, p.id)) return refused(427);
    if (o.flags & OBJF_INCUBATED) return refused(416);
    return onObject(p, ORDEM_INCUBATION);
}

bool load(const tPress& p, uint8_t code) {
    if (p.what != AT_OBJECT) return refused(p.what == AT_GHOST ? 422 : kInvalid);
    const tObject& o = objectPool[p.id];
    if (special(o)) return refused(kInvalid);
    if (isBuilding(o) || !typeOf(o).ground || !isOwn(o)) return refused(422);
    return onObject(p, code);
}

// `code` selects the refusal texts and the charge to read. Only cloning refuses an allied
// hologram.
bool copy(const tPress& p, uint8_t code) {
    const bool clone = code == ORDEM_CLONE;
    if (p.what != AT_OBJECT) return refused(p.what == AT_GHOST ? (clone ? 377 : 380) : kInvalid);
    const tObject& o = objectPool[p.id];
    if (special(o)) return refused(kInvalid);
    if (isBuilding(o)) return refused(clone ? 377 : 380);
    if (clone && hologram(o)) return refused(378);
    const uint16_t first = firstSelected();
    // The charge is read from the first selected unit alone, at an offset chosen by the order.
    // With nothing selected it counts as 0.
    const int32_t charge = first ? objectPool[first].get<int32_t>(clone ? OFS_MISSILE_CHARGE : OFS_HOLOGRAM_CHARGE) : 0;
    if (charge < kFull) return refused(clone ? 376 : 379);
    return onObject(p, code, true);
}

bool ownMobileOfSideOne(const tObject& o) { return isOwn(o) && !isBuilding(o) && typeOf(o).side == 1; }

bool repairUnit(const tPress& p) {
    if (p.what != AT_OBJECT) return refused(p.what == AT_GHOST ? 383 : kInvalid);
    const tObject& o = objectPool[p.id];
    if (special(o)) return refused(kInvalid);
    if (!ownMobileOfSideOne(o)) return refused(383);
    // The unit is already known to be the player's own, so the bare flag is tested without the
    // alliance check in `hologram`.
    if (o.flags & OBJF_HOLOGRAM) return refused(381);
    if (o.hp >= maxHpOf(o)) return refused(385);
    if (o.state == ST_GOTO_REPAIR) return refused(351);
    playConstSound(kAcceptUnitSound);
    return onObject(p, ORDEM_REPAIR_UNIT, true);
}

bool recycleUnit(const tPress& p) {
    if (p.what != AT_OBJECT) return refused(p.what == AT_GHOST ? 384 : kInvalid);
    const tObject& o = objectPool[p.id];
    if (special(o)) return refused(kInvalid);
    if (!ownMobileOfSideOne(o) || !isOwnWithOwnTechnology(o)) return refused(384);
    if (isHero(o)) return refused(386);
    if (o.flags & OBJF_HOLOGRAM) return refused(382);
    if (o.state == ST_GOTO_RECYCLE) return refused(352);
    playConstSound(kAcceptUnitSound);
    // The queue flag is combined with the order code in one value, which reaches `setOrder`
    // through a `uint8_t`; both must fit in those 8 bits.
    return onObject(p, ORDEM_RECYCLE_UNIT | ORDER_QUEUE_BEHIND, true);
}

bool espionage(const tPress& p) {
    if (!intelligence) return refused(kInvalid);
    const uint16_t centre = firstSelected();
    // These modes can be given on a cell with nothing in it. The others that arrive here, such as
    // 140 or 142, need a target and are refused with text 230.
    const bool cellOnly = p.mode == 141 || p.mode == 144 || p.mode == 147 || p.mode == 150 || p.mode == 151;
    if (p.what == AT_OBJECT) return spy(intelligence->issueSpyCommand(p.mode, centre, p.id, p.x, p.y));
    if (p.what == AT_GHOST) {
        const tGhostHit& g = mouseState.hitGhost;
        // Uses the remembered building's own cell, not the pressed one, and object 0. `cellOnly`
        // is not asked here, so every espionage mode may be tried on a remembered building.
        return spy(intelligence->issueSpyCommandAtCursor(p.mode, centre, 0, g.cellX, g.cellY));
    }
    if (!cellOnly) return refused(230);
    return spy(intelligence->issueSpyCommandAtCursor(p.mode, centre, 0, p.x, p.y));
}

// Sets the exit through `commandLinks` and shows the order with `markOrder`, without passing
// through `given`. A pressed object of any kind lends its cell; otherwise the pressed cell is
// taken.
bool exitPoint(const tPress& p) {
    const bool onObj = p.what == AT_OBJECT;
    const tObject* o = onObj ? &objectPool[p.id] : nullptr;
    const int32_t x = o ? o->xCel : p.x, y = o ? o->yCel : p.y;
    if (commandLinks.setExit) commandLinks.setExit(x, y, kNoPath);
    leaveOrderMode();
    interf->minimapPressUsed = 1;
    requestPanel(6);
    // Decides only what the marker shows: an own type 45, with a side 1 unit in the selection, is
    // marked as an object. The exit cell stays the same in both cases.
    const bool bay = o && isOwn(*o) && o->tipo == 45 && anySelected([](const tObject& s) { return typeOf(s).side == 1; });
    markOrder(tOrder{ORDEM_ADV_SETTINGS, uint8_t(x), uint8_t(y), bay ? p.id : uint16_t(0), kNoPath},
              bay ? MARK_OBJECT : MARK_GROUND);
    return true;
}

// A text of 0 means the press is not refused but becomes an order. False is left for presses on an
// object.
bool onlyObjects(const tPress& p, uint8_t code, int32_t ghostText, int32_t nothingText) {
    if (p.what == AT_GHOST) return ghostText ? refused(ghostText) : ghostGround(p, ORDEM_MOVE);
    if (p.what == AT_NOTHING) return nothingText ? refused(nothingText) : ground(p, code);
    return false;
}

bool objectRows(const tPress& p) {
    const tObject& o = objectPool[p.id];
    switch (p.mode) {
        case 24:
            if (special(o)) return refused(kInvalid);
            if (isBuilding(o)) return refused(368);
            // An object the player may attack cannot be escorted.
            if (canPlayerAttack(PLAYER_LOCAL, p.id)) return refused(369);
            return onObject(p, ORDEM_ESCORT);
        case 30:
            if (!isBuilding(o) || o.tipo == 63) return refused(kInvalid);
            if (!isOwn(o)) return refused(400);
            if (typeOf(o).side == 1) return refused(401);
            return onObject(p, ORDEM_DEMOLISH);
        case 49:
            if (special(o)) return refused(kInvalid);
            return isBuilding(o) ? onObject(p, ORDEM_SABOTAGE) : refused(409);
        case 55: return typeOf(o).ground ? atObject(p, ORDEM_INCENDIARY) : refused(364);
        case 94:
            if (isBuilding(o) && o.player != kNeutralPlayer && o.tipo != 63 && !isDecoration(o.tipo)) return onObject(p, ORDEM_ENERGY_STEAL);
            return refused(430);
        case 100:
            if (special(o)) return refused(kInvalid);
            return typeOf(o).ground ? onObject(p, ORDEM_INCINERATE) : refused(364);
        case 128:
            if (market) market->sellUnitCommand(p.id);
            interf->minimapPressUsed = 1;
            // The targeting is finished only if an order is pending after the sale command;
            // otherwise the mode is left as it is.
            if (interf->pendingOrder.order) finishTargeting();
            return true;
        case 137: return atObject(p, ORDEM_KAMIKAZE);
        default: return false;
    }
}

bool ghostRows(const tPress& p) {
    const tGhostHit& g = mouseState.hitGhost;
    switch (p.mode) {
        case 24: case 30: case 128: return refused(p.mode == 24 ? 368 : p.mode == 30 ? kInvalid : 224);
        case 94:
            if (g.owner != kNeutralPlayer && !isDecoration(g.type)) return ghostGround(p, ORDEM_MOVE);
            return refused(430);
        // Modes 49, 55, 100 and 137 end here: with a ghost text of 0 they become a move to the
        // pressed cell.
        default: return onlyObjects(p, 0, 0, 0);
    }
}

bool nothingRows(const tPress& p) {
    switch (p.mode) {
        case 24: return refused(368);
        case 30: case 100: return refused(kInvalid);
        case 94: return refused(430);
        case 128: return refused(224);
        case 49: return ground(p, ORDEM_SABOTAGE);
        case 55: return ground(p, ORDEM_INCENDIARY);
        case 137: return ground(p, ORDEM_KAMIKAZE);
        default: return false;
    }
}

// Sends each mode to its rule. False means the mode has no row here and the caller has to give the
// order itself.
bool tableRow(const tPress& p) {
    switch (p.mode) {
        case 29: return repair(p);
        case 47: return gather(p, 16, 470, 405, 404);
        case 101: return gather(p, 40, 471, 407, 406);
        case 52: return dominate(p);
        case 53: return incubate(p);
        case 59: return load(p, ORDEM_LOAD);
        case 103: return load(p, ORDEM_LOAD_RB);
        case 112: return copy(p, ORDEM_HOLOGRAM);
        case 113: return copy(p, ORDEM_CLONE);
        case 125: return repairUnit(p);
        case 126: return recycleUnit(p);
        case 349: return exitPoint(p);
        default: break;
    }
    if (p.mode >= 140 && p.mode <= 151 && p.mode != 145) return espionage(p);
    const bool rowed = p.mode == 24 || p.mode == 30 || p.mode == 49 || p.mode == 55 || p.mode == 94 || p.mode == 100 ||
                       p.mode == 128 || p.mode == 137;
    // Modes without a row must stop here: the default of `ghostRows` would otherwise turn them
    // into a move order over a remembered building.
    if (!rowed) return false;
    if (p.what == AT_OBJECT) return objectRows(p);
    return p.what == AT_GHOST ? ghostRows(p) : nothingRows(p);
}

}  // namespace

// Sorts the hit class into three cases: 0 and 1 are objects, 2 and 3 remembered buildings, the
// rest nothing. It must run while `mouseState.hitGhost` still holds the result of the same hit
// test.
bool applyMinimapTarget(int32_t mode, int32_t minimapClass, uint16_t object, int32_t x, int32_t y) {
    if (!interf) return false;
    const bool onObject = minimapClass == 0 || minimapClass == 1;
    const eWhat what = onObject ? AT_OBJECT : (minimapClass == 2 || minimapClass == 3) ? AT_GHOST : AT_NOTHING;
    // The one range check of the id; the rules behind it index `objectPool` with it directly.
    if (what == AT_OBJECT && !isObjectIdInRange(object)) return false;
    const tPress p{mode, what, object, x, y};
    // Mode 20 is handled only for an object with `singleRangeUnit` true. Otherwise false hands the
    // press back as an ordinary attack.
    if (mode == 20) return what == AT_OBJECT && singleRangeUnit() && artilleryAttack(p);
    return tableRow(p);
}
