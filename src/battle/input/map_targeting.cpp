// The target clicks of the order modes, by what lies under the cursor.
#include "battle/input/map_targeting.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "base/empty_hook.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/input/command_orders.h"
#include "battle/input/interface_modes.h"
#include "battle/panels/lab_panel.h"
#include "battle/screen/message_lines.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "battle/commands/local_player.h"
#include "world/works/market.h"
#include "world/intel/intelligence.h"
#include "world/orders/order_handlers.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"

using namespace command_orders;

namespace {

// Turns map clicks into orders for the selection. With an order mode active, handleTargetClick
// passes the click to the ground, object, remembered building or waypoint branch, which sets an
// order, refuses with a text number or cancels. Without one, handleMapTargeting picks a default
// order for a right click from the selected and clicked types. Both work on one tTarget read from
// the mouse state, and orders go out through setOrder into `interf->pendingOrder`. Targeting
// clicks that set an order then end the mode with finishTargeting; right-click defaults have no
// mode to end.
constexpr int32_t kTextInvalid = 440;
constexpr int32_t kAcceptPlacementSound = 233, kAcceptUnitSound = 234;
constexpr int32_t kRepairBay = 45;

// One click's target, read once by cursorTarget and passed down, so the branches agree on cell and
// object. The object id has meaning just for object clicks.
struct tTarget {
    int32_t x = 0, y = 0;  // the cursor cell
    uint16_t object = 0;
};

// The range is 257 to 383. Type 256, which the gather checks accept, is not a decoration.
bool isDecoration(int32_t type) { return type >= 257 && type < 384; }
bool isHologram(const tObject& o) { return (o.flags & OBJF_HOLOGRAM) != 0; }
// Works by pointer distance, so the reference must point into objectPool; a copy of an object
// would give a meaningless id.
uint16_t idOf(const tObject& o) { return uint16_t(&o - objectPool); }
// Limited to allied holograms: the refusals built on this let a hostile one pass, so the click
// does not reveal it as a hologram.
bool friendlyHologram(const tObject& o) { return isHologram(o) && isAlliedToPlayer(PLAYER_LOCAL, idOf(o)); }
int32_t sideOfType(int32_t type) { return typeInfoOrEmpty(type).side; }

// --- endings ---

void orderAt(uint8_t code, const tTarget& t, int32_t marker = MARK_GROUND) {
    // Object 0 means the order names a cell and no object.
    setOrder(code, t.x, t.y, 0, kNoPath, marker);
    finishTargeting();
}

// Uses the object's own cell, not the cursor's, so a click on the far edge of a large building
// still sends its xCel and yCel.
void orderOn(uint8_t code, uint16_t object) {
    const tObject& o = objectPool[object];
    setOrder(code, o.xCel, o.yCel, object, kNoPath, MARK_OBJECT);
    finishTargeting();
}

// The order names the object but keeps the cell of the last order.
void orderNaming(uint8_t code, uint16_t object) {
    setOrder(code, interf->pendingOrder.x, interf->pendingOrder.y, object, kNoPath, MARK_OBJECT);
    finishTargeting();
}

// Ends targeting without an order and without a message, unlike refuse.
void cancel() { finishTargeting(); }

// What the message line says of a refused site, by the overlay's reason.
constexpr int32_t kRefusalTexts[] = {-1, 600, 601, 602, 603};

void sayWhyRefused(uint8_t why) {
    // Reason 0 maps to -1 and says nothing; reason 2 shows text 601. A reason past the table is
    // silent too.
    if (why >= std::size(kRefusalTexts) || kRefusalTexts[why] < 0 || !messageLines || !strings) return;
    messageLines->show((*strings)[kRefusalTexts[why]], kNoMessageSound, true);
}

// A placement gives its order only where the building may stand; it leaves
// no marker kind (the overlay marks the site). A refused site says why.
void place(uint8_t code, const tTarget& t) {
    // Without videoControl the site counts as refused, which is why the code after the refusal may
    // use the pointer untested.
    const bool allowed = videoControl && videoControl->placement.isSiteAllowed(interf->buildType, t.x, t.y, *videoControl);
    if (!allowed) {
        sayWhyRefused(videoControl ? videoControl->placement.refusal() : uint8_t(REFUSED_NOT));
        // Returns without finishTargeting, so the player can point at another site.
        return playRefusalClick();
    }
    playConstSound(kAcceptPlacementSound);
    const bool mine = code == ORDEM_INSTALL_MINE || code == ORDEM_INSTALL_FREEZE;
    // Where the preview showed it: a site-bound building takes the site pointed at.
    const cPlacementOverlay& site = videoControl->placement;
    // For buildings the object field carries the building type, not an object id; mines carry 0
    // there.
    setOrder(code, site.anchorX(), site.anchorY(), mine ? 0 : uint16_t(interf->buildType), kNoPath, 0);
    finishTargeting();
}

// Expects a mode that isPlacementMode has accepted, since whatever the tests do not match becomes
// a morph.
uint8_t placementCode(int32_t mode) {
    if (mode == 33) return ORDEM_INSTALL_MINE;
    if (mode == 156) return ORDEM_INSTALL_FREEZE;
    if (mode >= 34 && mode <= 46) return ORDEM_BUILD;
    return ORDEM_MORPH;  // 79..90, 96
}

// The advanced settings' exit point; the marker is shown without a pending
// order, so no marker kind is left behind for the next order.
void pickExit(int32_t x, int32_t y, uint8_t route, int32_t markerKind, uint16_t markerObject) {
    // The exit is handed over through an optional hook, before the order mode is left. `route` is
    // kNoPath for a plain cell.
    if (commandLinks.setExit) commandLinks.setExit(x, y, route);
    leaveOrderMode();
    requestPanel(6);
    // The tOrder here serves the marker alone; setOrder is not called. Its cell is stored in
    // bytes, hence the casts.
    markOrder(tOrder{ORDEM_ADV_SETTINGS, uint8_t(x), uint8_t(y), markerObject, route}, markerKind);
}

void spyResult(int accepted) {
    // A spy command that was not accepted leaves the order mode on.
    if (accepted) leaveOrderMode();
}

// --- ground ---

bool everySelectedNear(const tTarget& t) {
    uint16_t ids[kMaxSelection];
    const int32_t n = selected(ids);
    for (int32_t i = 0; i < n; ++i) {
        const tObject& o = objectPool[ids[i]];
        // The distance is the larger of the two axis differences. A unit 2 cells off on both axes
        // is near; one 3 off on x alone is not, and a single such unit makes the answer false.
        if (std::max(std::abs(o.xCel - t.x), std::abs(o.yCel - t.y)) >= 3) return false;
    }
    return true;
}

// The modes whose ground click is a plain order at the cell. 0 means the mode is not one of them,
// and callers use that as the test; targetObject also reads it to let a click on an object count
// as ground.
uint8_t groundCode(int32_t mode) {
    switch (mode) {
        case 17: return ORDEM_MOVE;
        case 21: return ORDEM_PATROL;
        case 25: return ORDEM_HARASS;
        case 27: return ORDEM_EXIT_POINT;
        case 47: case 101: return ORDEM_GATHER;
        case 49: return ORDEM_SABOTAGE;
        case 55: return ORDEM_INCENDIARY;
        case 60: return ORDEM_UNLOAD;
        case 64: return ORDEM_ICBM;
        case 99: return ORDEM_RADIOACTIVE_FOG;
        case 104: return ORDEM_UNLOAD_RB;
        case 105: return ORDEM_TELEPORT;
        case 137: return ORDEM_KAMIKAZE;
        default: return 0;
    }
}

// The text for modes that need an object and got bare ground; 0 means no refusal from this table.
int32_t groundRefusal(int32_t mode) {
    switch (mode) {
        case 24: return 368;
        case 29: return 398;
        case 30: case 52: case 59: case 100: case 103: case 112: case 113: case 125: case 126: return kTextInvalid;
        case 53: return 415;
        case 94: return 430;
        case 128: return 224;
        case 140: case 142: case 143: case 146: case 148: case 149: return 230;
        default: return 0;
    }
}

// The spy modes that accept a bare cell. Other spy modes are refused by the table above, which
// targetGround asks first.
bool spyAtCell(int32_t mode) { return mode == 141 || mode == 144 || mode == 147 || mode == 150 || mode == 151; }

void targetGround(int32_t mode, const tTarget& t, bool testDistance) {
    // The tables are tried in turn, and 0 from one passes the mode to the next. A new mode needs
    // an entry in one of them or a test below, or its ground click cancels.
    if (const uint8_t code = groundCode(mode)) return orderAt(code, t);
    if (const int32_t text = groundRefusal(mode)) return refuse(text);
    if (isPlacementMode(mode)) return place(placementCode(mode), t);
    if (mode == 20) return singleRangeUnit() ? cancel() : orderAt(ORDEM_ATTACK, t);
    // Refused when the whole selection stands within 2 cells of the target; one unit farther away
    // is enough to allow it. targetGhost passes false for this mode, so a remembered building
    // skips the test.
    if (mode == 61) return testDistance && everySelectedNear(t) ? refuse(425) : orderAt(ORDEM_AIRSTRIKE, t);
    if (mode == 349) return pickExit(t.x, t.y, kNoPath, MARK_GROUND, 0);
    // Without the intelligence module this falls through to the cancel below.
    if (spyAtCell(mode) && intelligence) return spyResult(intelligence->issueSpyCommandAtCursor(mode, firstSelected(), 0, t.x, t.y));
    cancel();
}

// --- objects ---

bool anyCanAttack(uint16_t target) {
    // One capable unit is enough, and the order then goes to the selection as a whole. With
    // nothing selected the answer is false.
    uint16_t ids[kMaxSelection];
    const int32_t n = selected(ids);
    for (int32_t i = 0; i < n; ++i)
        if (canObjectAttack(ids[i], target)) return true;
    return false;
}

// The same test by type, for remembered buildings, where no object is at hand to test.
bool anyCanAttackType(int32_t type) {
    uint16_t ids[kMaxSelection];
    const int32_t n = selected(ids);
    for (int32_t i = 0; i < n; ++i)
        if (canObjectAttackType(ids[i], type)) return true;
    return false;
}

bool ownedByLocalOrNeutral(const tObject& o) { return isOwn(o) || o.player == kNeutralPlayer; }
bool playerBuilding(const tObject& o) { return isBuilding(o) && o.player != kNeutralPlayer && !isDecoration(o.tipo); }
// Demolished buildings count as incomplete, so the gather checks refuse them too.
bool incomplete(const tObject& o) { return o.state == ST_INCOMPLETE || o.state == ST_DEMOLISHED; }
int32_t chargeOfFirst(size_t offset) {
    const uint16_t f = firstSelected();
    // `offset` is a byte offset into the object's raw data. With nothing selected the charge reads
    // as 0.
    return f ? objectPool[f].get<int32_t>(offset) : 0;
}

// The first failing test picks the text, so the order goes from the general to the particular:
// invalid type, nobody able to attack, then range.
void attackObject(const tObject& o, const tTarget& t) {
    const uint16_t id = idOf(o);
    if (isInvalidTargetType(o.tipo)) return refuse(kTextInvalid);
    if (!anyCanAttack(id)) return refuse(command_orders::standsOnGround(o) ? 365 : 364);
    // Range matters here for a lone range unit; without `lista` the distance is not tested. Too
    // near gives 367, too far 366.
    if (singleRangeUnit() && lista) {
        if (lista->inMinimumRange(interf->selectionSingle, id)) return refuse(367);
        if (!lista->inWeaponRange(interf->selectionSingle, id)) return refuse(366);
    }
    // This type in this state is walked to instead of attacked. The move names no object, so the
    // object is marked separately.
    if (o.tipo == 255 && o.state == 25) {
        markObject(id);
        return orderAt(ORDEM_MOVE, t, MARK_OBJECT);
    }
    orderOn(ORDEM_ATTACK, id);
}

void repairObject(const tObject& o) {
    if (!playerBuilding(o)) return refuse(398);
    // Own and foreign buildings alike are refused on side 1; ownership is not tested here.
    if (typeOf(o).side == 1) return refuse(399);
    // Damaged buildings get the repair order. At full hit points the click becomes a move to the
    // building, provided its cell has sight state 1.
    if (o.hp < maxHpOf(o)) return orderOn(ORDEM_REPAIR, idOf(o));
    if (cellSightState(o.xCel, o.yCel) != 1) return refuse(462);
    markObject(idOf(o));
    setOrder(ORDEM_MOVE, o.xCel, o.yCel, 0, kNoPath, MARK_OBJECT);
    finishTargeting();
}

// `ownType` is the building that yields the resource, beside type 256. In mode 47 (ownType 16), a
// type 40 building gives 404, an unfinished 16 gives 470, and another player's finished 16 gives
// 405.
void gatherObject(const tObject& o, int32_t ownType, int32_t typeText, int32_t stateText, int32_t ownerText) {
    if (isInvalidTargetType(o.tipo)) return refuse(kTextInvalid);
    if (o.tipo != 256 && o.tipo != ownType) return refuse(typeText);
    if (incomplete(o)) return refuse(stateText);
    if (!ownedByLocalOrNeutral(o)) return refuse(ownerText);
    orderOn(ORDEM_GATHER, idOf(o));
}

// The hologram test comes before the building and owner tests, so an allied hologram gets its own
// text, 414.
void dominate(const tObject& o) {
    const uint16_t id = idOf(o);
    if (isInvalidTargetType(o.tipo) || isHero(o)) return refuse(kTextInvalid);
    if (friendlyHologram(o)) return refuse(414);
    if (isBuilding(o)) return refuse(411);
    if (isOwn(o)) return refuse(412);
    // A target with an attached effect is refused, except a type 51 that is not allied.
    if (o.fxAttached && !(o.tipo == 51 && !isAlliedToPlayer(PLAYER_LOCAL, id))) return refuse(413);
    orderOn(ORDEM_DOMINATION, id);
}

void incubate(const tObject& o) {
    const uint16_t id = idOf(o);
    if (o.tipo != 50 && o.tipo != 51) return refuse(415);
    if (friendlyHologram(o)) return refuse(417);
    // Type 50 may be anyone's; type 51 must not be allied.
    if (o.tipo == 51 && isAlliedToPlayer(PLAYER_LOCAL, id)) return refuse(427);
    if (o.flags & OBJF_INCUBATED) return refuse(416);
    orderOn(ORDEM_INCUBATION, id);
}

bool ownMobileOfSideOne(const tObject& o) { return typeOf(o).side == 1 && !isBuilding(o) && isOwn(o); }

void repairUnit(const tObject& o) {
    if (isInvalidTargetType(o.tipo)) return refuse(kTextInvalid);
    // Ownership is tested before the hologram flag, so another player's hologram is refused with
    // 383, just as a real unit of that player would be.
    if (!ownMobileOfSideOne(o)) return refuse(383);
    if (isHologram(o)) return refuse(381);
    if (o.hp >= maxHpOf(o)) return refuse(385);
    // A unit already on its way to repair is not ordered again.
    if (o.state == ST_GOTO_REPAIR) return refuse(351);
    playConstSound(kAcceptUnitSound);
    // The order carries the cell of the last order; the unit is identified by its id alone.
    orderNaming(ORDEM_REPAIR_UNIT, idOf(o));
}

void recycleUnit(const tObject& o) {
    if (isInvalidTargetType(o.tipo)) return refuse(kTextInvalid);
    // Stricter than repair: the unit must also be of the player's own technology. Hit points do
    // not matter here.
    if (typeOf(o).side != 1 || isBuilding(o) || !isOwnWithOwnTechnology(o)) return refuse(384);
    if (isHero(o)) return refuse(386);
    if (isHologram(o)) return refuse(382);
    if (o.state == ST_GOTO_RECYCLE) return refuse(352);
    playConstSound(kAcceptUnitSound);
    // The queue bit is joined into the code itself, so whoever reads the order must mask it off
    // before comparing with ORDEM_RECYCLE_UNIT.
    orderNaming(ORDEM_RECYCLE_UNIT | ORDER_QUEUE_BEHIND, idOf(o));
}

// Shared by hologram and clone, which differ in code, texts and charge field. An allied hologram
// may be the model for another hologram but not for a clone.
void copyObject(const tObject& o, uint8_t code, int32_t buildingText, size_t chargeOffset, int32_t chargeText) {
    if (isInvalidTargetType(o.tipo)) return refuse(kTextInvalid);
    if (isBuilding(o)) return refuse(buildingText);
    if (code == ORDEM_CLONE && friendlyHologram(o)) return refuse(378);
    // The first selected unit's charge decides for the whole selection.
    if (chargeOfFirst(chargeOffset) < kFull) return refuse(chargeText);
    orderNaming(code, idOf(o));
}

void onGroundUnit(const tObject& o, uint8_t code, int32_t text, bool mustBeOwn) {
    if (code != ORDEM_INCENDIARY && isInvalidTargetType(o.tipo)) return refuse(kTextInvalid);
    // Loading requires an own unit, while incineration accepts anyone's; other targets get the
    // caller's text.
    if (command_orders::standsOnGround(o) && (!mustBeOwn || isOwn(o))) return orderOn(code, idOf(o));
    refuse(text);
}

// True for an own repair bay when at least one selected object is of side 1; the exit marker then
// goes on the bay instead of the ground.
bool repairBayExit(const tObject& target) {
    return isOwn(target) && isBuilding(target) && target.tipo == kRepairBay &&
           anySelected([](const tObject& s) { return typeOf(s).side == 1; });
}

// Returns true when the mode belongs to this table, even if the click was refused; false hands it
// to objectRowB.
bool objectRowA(int32_t mode, const tObject& o, const tTarget& t) {
    const uint16_t id = idOf(o);
    switch (mode) {
        case 20: attackObject(o, t); return true;
        case 24:
            // An escort target must be a mobile object that the local player cannot attack.
            if (isInvalidTargetType(o.tipo)) refuse(kTextInvalid);
            else if (isBuilding(o)) refuse(368);
            else if (canPlayerAttack(PLAYER_LOCAL, id)) refuse(369);
            else orderOn(ORDEM_ESCORT, id);
            return true;
        case 29: repairObject(o); return true;
        case 30:
            // Type 63 is kept out of demolition, and of energy theft in the other table.
            if (!isBuilding(o) || o.tipo == 63) refuse(kTextInvalid);
            else if (!isOwn(o)) refuse(400);
            else if (typeOf(o).side == 1) refuse(401);
            else orderOn(ORDEM_DEMOLISH, id);
            return true;
        case 47: gatherObject(o, 16, 404, 470, 405); return true;
        case 101: gatherObject(o, 40, 406, 471, 407); return true;
        case 49:
            if (isInvalidTargetType(o.tipo)) refuse(kTextInvalid);
            else if (isBuilding(o)) orderOn(ORDEM_SABOTAGE, id);
            else refuse(409);
            return true;
        case 52: dominate(o); return true;
        case 53: incubate(o); return true;
        default: return false;
    }
}

bool objectRowB(int32_t mode, const tObject& o, const tTarget& t) {
    const uint16_t id = idOf(o);
    switch (mode) {
        case 55:
            // Names the object but keeps the clicked cell, so the fire lands where the player
            // pointed.
            if (command_orders::standsOnGround(o)) setOrder(ORDEM_INCENDIARY, t.x, t.y, id, kNoPath, MARK_OBJECT), finishTargeting();
            else refuse(364);
            return true;
        case 59: onGroundUnit(o, ORDEM_LOAD, 422, true); return true;
        case 103: onGroundUnit(o, ORDEM_LOAD_RB, 422, true); return true;
        case 100: onGroundUnit(o, ORDEM_INCINERATE, 364, false); return true;
        case 94:
            if (playerBuilding(o) && o.tipo != 63) orderOn(ORDEM_ENERGY_STEAL, id);
            else refuse(430);
            return true;
        case 112: copyObject(o, ORDEM_HOLOGRAM, 380, OFS_HOLOGRAM_CHARGE, 379); return true;
        case 113: copyObject(o, ORDEM_CLONE, 377, OFS_MISSILE_CHARGE, 376); return true;
        case 125: repairUnit(o); return true;
        case 126: recycleUnit(o); return true;
        case 128:
            if (market) market->sellUnitCommand(id);
            // The market sets the order itself. Targeting ends when an order is pending after the
            // call; otherwise the mode stays on.
            if (interf->pendingOrder.order) finishTargeting();
            return true;
        // Takes whatever object was clicked, without a target test, and keeps the clicked cell.
        case 137: setOrder(ORDEM_KAMIKAZE, t.x, t.y, id, kNoPath, MARK_OBJECT); finishTargeting(); return true;
        case 349:
            // An object that is not a suitable repair bay counts as the ground under the cursor.
            if (repairBayExit(o)) pickExit(t.x, t.y, kNoPath, MARK_OBJECT, id);
            else pickExit(t.x, t.y, kNoPath, MARK_GROUND, 0);
            return true;
        default: return false;
    }
}

void targetObject(int32_t mode, uint16_t id, const tTarget& t) {
    // The range test must come first, since the id indexes the object pool directly.
    if (!isObjectIdInRange(id)) return cancel();
    const tObject& o = objectPool[id];
    // The second table runs when the first did not know the mode, so a click is handled once.
    if (objectRowA(mode, o, t) || objectRowB(mode, o, t)) return;
    // Spy modes go to the intelligence module with the object's id. Without that module the click
    // does nothing and the mode stays on.
    if (mode >= 140 && mode <= 151) {
        if (intelligence) spyResult(intelligence->issueSpyCommand(mode, firstSelected(), id, t.x, t.y));
        return;
    }
    // Modes that want a cell treat the object as the ground beneath it; the rest cancel.
    if (mode == 61 || groundCode(mode) || isPlacementMode(mode)) return targetGround(mode, t, true);
    cancel();
}

// --- remembered buildings ---

bool ghostAsGround(int32_t mode) {
    // These modes need a cell alone, so what stood there does not matter.
    switch (mode) {
        case 17: case 21: case 25: case 27: case 60: case 61: case 64: case 99: case 104: case 105: case 349: return true;
        default: return isPlacementMode(mode);
    }
}

// Mostly the texts that a building gives in the object tables, so a remembered building is refused
// like a visible one. 0 passes the mode on to targetGhost's own cases.
int32_t ghostRefusal(int32_t mode) {
    switch (mode) {
        case 24: return 368;
        case 30: return kTextInvalid;
        case 52: return 411;
        case 53: return 415;
        case 59: case 103: return 422;
        case 112: return 380;
        case 113: return 377;
        case 125: return 383;
        case 126: return 384;
        case 128: return 224;
        default: return 0;
    }
}

void ghostGather(int32_t type, int32_t ownType, int32_t ownText, int32_t otherText, const tTarget& t) {
    // A remembered building of the own type is refused whoever owned it; type 256 is the one that
    // can be gathered from here.
    if (type == ownType) return refuse(ownText);
    if (type != 256) return refuse(otherText);
    // No object id is known, so the gather order names the cell.
    orderAt(ORDEM_GATHER, t, MARK_GHOST);
}

// Of a remembered building just the type and owner are known. Where a visible one would be
// attacked, repaired or sabotaged, the units are sent to its cell with a move order instead.
void targetGhost(int32_t mode, const tTarget& t) {
    const tGhostHit& g = mouseState.hitGhost;
    if (ghostAsGround(mode)) return targetGround(mode, t, mode != 61);
    if (const int32_t text = ghostRefusal(mode)) return refuse(text);
    switch (mode) {
        case 20:
            // The ability to attack is judged by type, with the same two texts as for visible
            // targets.
            if (!anyCanAttackType(g.type)) return refuse(typeInfoOrEmpty(g.type).ground ? 365 : 364);
            // A lone range unit is refused as out of range instead of being moved.
            if (singleRangeUnit()) return refuse(366);
            return orderAt(ORDEM_MOVE, t, MARK_GHOST);
        case 29:
            if (g.owner == kNeutralPlayer || isDecoration(g.type)) return refuse(398);
            if (sideOfType(g.type) == 1) return refuse(399);
            setOrder(ORDEM_MOVE, t.x, t.y, 0, interf->pendingOrder.path, MARK_GHOST);
            return finishTargeting();
        case 47: return ghostGather(g.type, 16, 405, 404, t);
        case 101: return ghostGather(g.type, 40, 407, 406, t);
        case 49: case 55: case 100: case 137: return orderAt(ORDEM_MOVE, t, MARK_GHOST);
        case 94:
            if (g.owner != kNeutralPlayer && !isDecoration(g.type)) return orderAt(ORDEM_MOVE, t, MARK_GHOST);
            return refuse(430);
        default: break;
    }
    if (mode >= 140 && mode <= 151) {
        if (intelligence) spyResult(intelligence->issueSpyCommandAtCursor(mode, firstSelected(), 0, t.x, t.y));
        return;
    }
    cancel();
}

// --- route waypoints ---

uint8_t routeRef() { return waypointRouteRef(); }

// The cell is left at 0, 0 because the route byte carries the target.
void waypointOrder(uint8_t code) {
    setOrder(code, 0, 0, 0, routeRef(), MARK_WAYPOINT);
    finishTargeting();
}

void targetWaypoint(int32_t mode) {
    switch (mode) {
        case 17: return waypointOrder(ORDEM_MOVE);
        // A lone range unit is refused with a text here, while on bare ground the same mode
        // cancels silently.
        case 20: return singleRangeUnit() ? refuse(kTextInvalid) : waypointOrder(ORDEM_ATTACK);
        case 21: return waypointOrder(ORDEM_PATROL);
        case 25: return waypointOrder(ORDEM_HARASS);
        case 27: return waypointOrder(ORDEM_EXIT_POINT);
        case 349: return pickExit(0, 0, routeRef(), MARK_WAYPOINT, 0);
        default: return cancel();
    }
}

// --- right click ---

bool commandsLocked() {
    // A missing player table or state counts as not locked.
    const tPlayerState* s = players ? players->state(localPlayerIndex()) : nullptr;
    return s && s->controlMode != 0;
}

bool selectionTakesOrders() {
    if (!interf || interf->selectionKind == SELKIND_NONE || commandsLocked()) return false;
    if (interf->selectionKind != SELKIND_SINGLE) return true;
    // A single selection must be a valid object of the local player, so another player's unit can
    // be selected but not commanded. Group selections are accepted without this test.
    return isObjectIdInRange(interf->selectionSingle) && isOwn(objectPool[interf->selectionSingle]);
}

bool singleNonUnit() {
    // Indexes the pool without a range test and relies on selectionTakesOrders having checked the
    // id.
    return interf->selectionKind == SELKIND_SINGLE && typeOf(objectPool[interf->selectionSingle]).kind != TYPEKIND_UNIT;
}

// The right press steps the side panel back; true when that was all it did.
bool stepPanelBack() {
    const int32_t page = panelPage();
    // The comma sends the page request and then returns true, so the press is used up.
    if ((page >= 9 && page <= 12) || page == 14) return requestPanel(8), true;
    if (page == 13) {
        if (labPanel) requestPanel(labPanel->upgradePage());
        // The press is used up even when there is no lab panel to name the page.
        return true;
    }
    if (page == 2 || page == 3) {
        chooseForSelection();
        // Over the map the press does double duty: the page steps back and the default order still
        // follows. Over nothing or a hotspot it ends here.
        return mouseState.hitKind == HIT_NONE || mouseState.hitKind == HIT_HOTSPOT;
    }
    return false;
}

// Types 54 to 62 stand on the ground but cannot be carried.
bool isTransportable(const tObject& o) { return command_orders::standsOnGround(o) && !(o.tipo >= 54 && o.tipo <= 62); }
bool hostileTo(const tObject& o) {
    const uint16_t id = idOf(o);
    if (canPlayerAttack(PLAYER_LOCAL, id) || isSpecialHostileType(o.tipo)) return true;
    // Types 50 and 51 are hostile unless allied, even if canPlayerAttack says no.
    return (o.tipo == 50 || o.tipo == 51) && !isAlliedToPlayer(PLAYER_LOCAL, id);
}

// These helpers set the order without finishTargeting, because a right click reaches them with no
// order mode active.
void moveHere(const tTarget& t, int32_t marker = MARK_GROUND) { setOrder(ORDEM_MOVE, t.x, t.y, 0, kNoPath, marker); }
void onTarget(uint8_t code, const tObject& o) { setOrder(code, o.xCel, o.yCel, idOf(o), kNoPath, MARK_OBJECT); }
void naming(uint8_t code, const tObject& o) {
    setOrder(code, interf->pendingOrder.x, interf->pendingOrder.y, idOf(o), kNoPath, MARK_OBJECT);
}

void attackDefault(const tObject& o, const tTarget& t, bool rangeChecks) {
    const uint16_t id = idOf(o), first = firstSelected();
    // The first selected unit stands for the whole selection when all are of one type; mixed
    // selections come with rangeChecks off.
    if (rangeChecks && first && isRangeType(objectPool[first].tipo) && lista) {
        if (lista->inMinimumRange(first, id)) return refuse(367);
        if (!lista->inWeaponRange(first, id)) return refuse(366);
    }
    // One able attacker is enough. If none can attack, units walk to the clicked cell, while a
    // lone building gets no order.
    if (anyCanAttack(id)) return onTarget(ORDEM_ATTACK, o);
    if (rangeChecks && singleNonUnit()) return;
    moveHere(t);
}

bool gathersFrom(const tObject& f, const tObject& o) {
    // Type 1 gathers from 16 and type 31 from 40; -1 marks a type that gathers nothing.
    const int32_t own = f.tipo == 1 ? 16 : f.tipo == 31 ? 40 : -1;
    if (own < 0) return false;
    // Type 256 is accepted whoever owns it; the gatherer's building must be own and complete.
    return o.tipo == 256 || (o.tipo == own && isOwn(o) && !incomplete(o));
}

// The own buildings that take a gatherer's load: 12 or 15 for type 1, 36 or 39 for type 31.
bool returnsTo(const tObject& f, const tObject& o) {
    if (!isOwn(o) || !isBuilding(o)) return false;
    if (f.tipo == 1) return o.tipo == 12 || o.tipo == 15;
    return f.tipo == 31 && (o.tipo == 36 || o.tipo == 39);
}

bool carrying(const tObject& o) {
    if (o.tipo != 1 && o.tipo != 31) return false;
    // A load is a nonzero value in one of three consecutive 32-bit fields. They are read for the
    // two gatherer types alone.
    return o.get<int32_t>(OFS_UNIT_KIND) || o.get<int32_t>(OFS_UNIT_KIND + 4) || o.get<int32_t>(OFS_UNIT_KIND + 8);
}

// The orders a carrier, a passenger, an ally or a repair bay suggest.
bool friendlyDefault(const tObject& f, const tObject& o) {
    // Works from both ends: a carrier clicking a passenger loads it, and a passenger clicking a
    // carrier boards it. Type 8 and type 32 carriers have their own pairs of orders.
    if (f.tipo == 8 && isOwn(o) && isTransportable(o)) return setOrder(ORDEM_LOAD, 0, 0, idOf(o), kNoPath, MARK_OBJECT), true;
    if (isOwn(o) && o.tipo == 8 && isTransportable(f)) return naming(ORDEM_TRANSPORT, o), true;
    if (f.tipo == 32 && isOwn(o) && isTransportable(o)) return naming(ORDEM_LOAD_RB, o), true;
    if (isOwn(o) && o.tipo == 32 && isTransportable(f)) return naming(ORDEM_TRANSPORT_RB, o), true;
    return false;
}

void otherDefault(const tObject& f, const tObject& o, const tTarget& t) {
    // The first match wins, so special uses come before the general ones: repair, gather, return,
    // carriers, escort, repair bay, and last a plain move.
    if (f.tipo == 0 && isBuilding(o) && o.hp < maxHpOf(o) && isAlliedToPlayer(PLAYER_LOCAL, idOf(o)) && !isDecoration(o.tipo))
        return onTarget(ORDEM_REPAIR, o);
    if (gathersFrom(f, o)) return onTarget(ORDEM_GATHER, o);
    if (returnsTo(f, o)) {
        // One loaded gatherer is enough for the return order; with none loaded the click is
        // refused with 408.
        if (anySelected(carrying)) return onTarget(ORDEM_RETURN, o);
        return refuse(408);
    }
    // A lone building stops here, since the remaining orders all need something that can move.
    if (friendlyDefault(f, o) || singleNonUnit()) return;
    if (isAlliedToPlayer(PLAYER_LOCAL, idOf(o)) && !isBuilding(o) && !(o.tipo >= 54 && o.tipo <= 62)) return onTarget(ORDEM_ESCORT, o);
    if (typeOf(f).side == 1 && isOwn(f) && isOwn(o) && o.tipo == kRepairBay) return onTarget(ORDEM_GOTO_REPAIR, o);
    moveHere(t);
}

// With several types selected, the first unit cannot speak for the rest, so repair, gathering and
// loads are not considered, and range is not tested.
void mixedDefault(const tObject& o, const tTarget& t) {
    if (hostileTo(o)) return attackDefault(o, t, false);
    if (isOwn(o) && o.tipo == 8) return naming(ORDEM_TRANSPORT, o);
    if (isOwn(o) && o.tipo == 32) return naming(ORDEM_TRANSPORT_RB, o);
    if (isAlliedToPlayer(PLAYER_LOCAL, idOf(o)) && !isBuilding(o)) return onTarget(ORDEM_ESCORT, o);
    if (isOwn(o) && o.tipo == kRepairBay) return onTarget(ORDEM_GOTO_REPAIR, o);
    moveHere(t);
}

void objectDefault(uint16_t id, const tTarget& t) {
    const uint16_t first = firstSelected();
    // First selected id 0 means an empty selection; otherBranches below index the pool with it.
    if (!isObjectIdInRange(id) || !first) return;
    const tObject& o = objectPool[id];
    // Must come before the hostile test below, which would apply the first unit's range to the
    // whole group.
    if (interf->selectionKind == SELKIND_MIXED) return mixedDefault(o, t);
    if (hostileTo(o)) return attackDefault(o, t, true);
    otherDefault(objectPool[first], o, t);
}

void ghostDefault(const tTarget& t) {
    if (singleNonUnit()) return;
    const tGhostHit& g = mouseState.hitGhost;
    const uint16_t first = firstSelected();
    const bool oneType = interf->selectionKind != SELKIND_MIXED;
    // Without a player table the owner is not taken as an enemy; the special hostile types still
    // count.
    const bool enemy = players && players->relation(localPlayerIndex(), g.owner) == STATUS_ENEMY;
    if (enemy || isSpecialHostileType(g.type)) {
        if (oneType && first && isRangeType(objectPool[first].tipo)) return refuse(366);
        // The order is a move either way; the marker tells whether someone selected could attack
        // such a building.
        return moveHere(t, anyCanAttackType(g.type) ? MARK_GHOST : MARK_GROUND);
    }
    const bool gatherer = first && (objectPool[first].tipo == 1 || objectPool[first].tipo == 31);
    // Given by cell, because no object id is known.
    if (oneType && gatherer && g.type == 256) return setOrder(ORDEM_GATHER, t.x, t.y, 0, kNoPath, MARK_GHOST);
    moveHere(t);
}

// Relies on the order of the selection kinds: those numbered above SELKIND_MIXED get no ground
// orders.
bool groundMovers() { return !singleNonUnit() && interf->selectionKind <= SELKIND_MIXED; }

void rightClickOn(int32_t kind, const tTarget& t) {
    switch (kind) {
        case CLICK_GROUND_RIGHT:
            if (groundMovers()) moveHere(t);
            return;
        case CLICK_WAYPOINT_RIGHT:
            // A right click on a waypoint attacks along the route, while on bare ground it moves.
            if (groundMovers()) setOrder(ORDEM_ATTACK, 0, 0, 0, routeRef(), MARK_WAYPOINT);
            return;
        case CLICK_OBJECT_RIGHT: return objectDefault(t.object, t);
        case CLICK_GHOST_RIGHT: return ghostDefault(t);
        default: return;
    }
}

tTarget cursorTarget() {
    tTarget t;
    cursorCell(t.x, t.y);
    // The first entry of the click list wins; the object under the cursor serves when the list is
    // empty.
    t.object = mouseState.clickCount > 0 ? mouseState.clickList[0] : mouseState.hitObject;
    return t;
}

}  // namespace

void handleTargetClick(int32_t clickKind) {
    // Without an active order mode these clicks are not target clicks and are ignored here.
    if (!interf || interf->orderMode == kNoMode) return;
    const tTarget t = cursorTarget();
    const int32_t mode = interf->orderMode;
    switch (clickKind) {
        case CLICK_GROUND: return targetGround(mode, t, true);
        case CLICK_OBJECT: return targetObject(mode, t.object, t);
        case CLICK_GHOST: return targetGhost(mode, t);
        case CLICK_WAYPOINT: return targetWaypoint(mode);
        default: return;
    }
}

void handleMapTargeting() {
    if (!selectionTakesOrders()) return;
    // A right press first backs out of an order mode and gives no order; the return keeps this
    // press from also moving the units.
    if (mouseState.input.right == BUTTON_PRESSED) {
        if (interf->orderMode != kNoMode) {
            // Read before leaveOrderMode, so the decision rests on the page shown at the press.
            // From page 7 the player goes back to page 6, as after picking an exit.
            const bool exitPage = panelPage() == 7;
            leaveOrderMode();
            if (exitPage) requestPanel(6);
            else chooseForSelection();
            return;
        }
        if (stepPanelBack()) return;
    }
    // Also reached in frames without a right press; rightClickOn ignores click kinds other than
    // the right-button ones.
    rightClickOn(mouseState.clickKind, cursorTarget());
}
