// Effect creation by type: projectiles and their flight lines, instant hits,
// bound markers, clouds, timed effects and the plain animations.
#include "world/combat/object_creation_fx.h"

#include "base/random.h"
#include "objects/object_lists.h"
#include "world/combat/effects.h"
#include "world/economy/research_tree.h"
#include "world/intel/reconnaissance.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/movement/move_grid.h"
#include "world/sight/lista.h"

namespace {

// Turns a spawn request into a working effect object. setUpEffect, at the end, sets up hazards,
// markers, sweeps, clouds, the missile and bound effects by type, then offers what is left to the
// targeted, the timed and last the plain animation set-ups. The state written here selects the
// branch that effectTurnAction and effectStepAction run later, and the timer and line fields are
// what those branches count down and walk along. References taken through hold are given back when
// the effect ends, so a set-up must hold just what its state's ending releases.
int32_t effectValue(int32_t research) { return researchTree ? researchTree->effectValue(research) : 0; }

// Id 0 means no object, and the check also guards each later index into objectPool.
bool liveUnit(uint16_t id) { return id != 0 && objectLists && objectLists->isUnit(id); }
void hold(uint16_t id) {
    if (liveUnit(id)) objectPool[id].addRef();
}
// When source and target are the same object it is counted twice, which matches endHolding
// releasing the two fields one by one.
void holdBoth(const tFxSpawn& s) {
    hold(s.src);
    hold(s.target);
}

// The targeted effects' shared fields: owner, source, target, damage, cell.
void fxCommon(tObject& o, const tFxSpawn& s) {
    // Call this before any type-specific writes: several types afterwards replace the cell,
    // heading or parameter fields with values of their own.
    o.player = s.player;
    o.set<uint16_t>(OFS_FX_SOURCE, s.src);
    o.set<uint16_t>(OFS_FX_TARGET, s.target);
    o.set<uint16_t>(OFS_FX_WORD, s.damage);
    o.set<uint8_t>(OFS_FX_TARGET_X, s.x);
    o.set<uint8_t>(OFS_FX_TARGET_Y, s.y);
    o.set<uint8_t>(OFS_FX_PARAM, s.paramA);
    o.set<uint8_t>(OFS_FX_STEP, s.paramB);
    o.xCel = s.x;
    o.yCel = s.y;
}

struct tPoint {
    int16_t x, y;
};

// A shooter's firing point; without a live shooter, the spawn pixel.
tPoint firePoint(const tFxSpawn& s) {
    // The shooter may have died before its shot is created, so the line then starts at the spawn
    // pixel instead of reading a dead object's position.
    if (!liveUnit(s.src)) return {s.xPix, s.yPix};
    const tObject& src = objectPool[s.src];
    const tTypeInfo& st = typeInfoOrEmpty(src.tipo);
    return {int16_t(src.xPix + int16_t(st.firePointX)), int16_t(src.yPix + int16_t(st.firePointY))};
}
tPoint aimPoint(uint16_t id) {
    const tObject& o = objectPool[id];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    return {int16_t(o.xPix + int16_t(t.aimPointX)), int16_t(o.yPix + int16_t(t.aimPointY))};
}
// Cells are 48 pixels wide and 24 high: cell (10, 5) has its centre at (504, 132).
tPoint cellCentre(int x, int y) { return {int16_t(x * 48 + 24), int16_t(y * 24 + 12)}; }

// initFxLine receives only the id, so both end points have to be in the object before it is
// called.
void setLine(uint16_t id, tPoint from, tPoint to) {
    tObject& o = objectPool[id];
    o.set<int16_t>(OFS_FX_START_X, from.x);
    o.set<int16_t>(OFS_FX_START_Y, from.y);
    o.set<int16_t>(OFS_FX_END_X, to.x);
    o.set<int16_t>(OFS_FX_END_Y, to.y);
    initFxLine(id);
}

// The flight line set up, and its first step taken at the shooter's speed.
void launch(uint16_t id, tPoint from, tPoint to, const tFxSpawn& s) {
    setLine(id, from, to);
    // This is the shooter type's speed and serves the first step only; later steps in fly use the
    // effect type's own fxSpeed. Without a live shooter it is 0 and the effect stays at the start
    // until its first regular step.
    const int speed = liveUnit(s.src) ? typeInfoOrEmpty(objectPool[s.src].tipo).lineSpeed : 0;
    const tTypeInfo& t = typeInfoOrEmpty(objectPool[id].tipo);
    objectPool[id].xPix = int16_t(from.x + t.originX);
    objectPool[id].yPix = int16_t(from.y + t.originY);
    if (speed > 0) flyStep(id, speed);
}

// Square root rounded down, found one result bit at a time in integers only. For v = 10, bit drops
// to 4; 10 >= 4 leaves v = 6 and r = 4; with bit 1, 6 >= 5 leaves v = 1 and r = 3, the result. For
// v = 0, bit shifts down to 0 and the result is 0.
uint32_t isqrt(uint64_t v) {
    uint64_t r = 0, bit = uint64_t(1) << 62;
    while (bit > v) bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return uint32_t(r);
}

// A straight line along the heading: from the centre of the source's cell,
// as long as the way to the spawn pixel.
void straightLine(uint16_t id, tObject& o, const tFxSpawn& s) {
    const tObject* src = liveUnit(s.src) ? &objectPool[s.src] : nullptr;
    const int cx = src ? src->xCel : s.x, cy = src ? src->yCel : s.y;
    // The target cell written by fxCommon is replaced by the cell the line starts from, so this
    // method has to run after fxCommon.
    o.set<uint8_t>(OFS_FX_TARGET_X, uint8_t(cx));
    o.set<uint8_t>(OFS_FX_TARGET_Y, uint8_t(cy));
    const tPoint from = cellCentre(cx, cy);
    setLine(id, from, {s.xPix, s.yPix});
    const int64_t dx = int64_t(s.xPix) - from.x, dy = int64_t(s.yPix) - from.y;
    // From cell (10, 5), centre (504, 132), to spawn pixel (540, 180) the differences are 36 and
    // 48, so the length is 60. The 64-bit differences keep the squares from overflowing.
    const uint32_t length = isqrt(uint64_t(dx * dx + dy * dy));
    // The field has 16 bits; a longer line is cut to 65535 rather than wrapping to a short one.
    o.set<uint16_t>(OFS_FX_LINE_LENGTH, uint16_t(length > 0xFFFF ? 0xFFFF : length));
    // shardStep divides this distance by 48 to notice each new cell width, so it has to start at
    // 0.
    o.set<uint16_t>(OFS_FX_DISTANCE, 0);
    lineStep(id, 0);
}

bool isProjectile(int type) {
    switch (type) {
    case 66: case 68: case 70: case 72: case 104: case 106: case 108: case 126: case 128: case 130: case 132:
    case 138: case 140: case 148: case 149: case 151: case 153: case 155: case 157: case 160: case 166:
    case 174: case 176: case 74: case 91: case 114:
        return true;
    default:
        return false;
    }
}

void setUpProjectile(uint16_t id, tObject& o, const tTypeInfo& t, const tFxSpawn& s) {
    const int type = s.type;
    fxCommon(o, s);
    // Homing types get an extra effectStep before each flight step. Type 114 waits until
    // launchWait either switches it to FXST_FLIGHT or drops it.
    o.state = type == 74 || type == 91 ? FXST_HOMING : type == 114 ? FXST_LAUNCH_WAIT : FXST_FLIGHT;
    // For type 114 the timer is the wait before launch; for the others it is the interval at which
    // trailAt lays a trail.
    o.set<int32_t>(OFS_FX_TIMER, type == 114 ? t.fxTimer : t.fxFlightTime);
    // Hidden while it waits; launchWait clears the flag when the shot leaves.
    if (type == 114) o.flags |= OBJF_OFF_MAP;
    holdBoth(s);
    // These three types start at the offset pixel even when their shooter is alive.
    const bool fromOffsets = type == 153 || type == 155 || type == 157;
    launch(id, fromOffsets ? tPoint{s.dxPix, s.dyPix} : firePoint(s), {s.xPix, s.yPix}, s);
}

// Falls from the top of the map to the centre of the target cell.
void fallOnCell(uint16_t id, tObject& o, const tFxSpawn& s) {
    // The fall is vertical: for cell (10, 5) the line runs from (504, 0) to (504, 132). No first
    // step is taken here, unlike in launch.
    const tPoint top{int16_t(s.x * 48 + 24), 0};
    setLine(id, top, cellCentre(s.x, s.y));
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    o.xPix = int16_t(top.x + t.originX);
    o.yPix = int16_t(top.y + t.originY);
    o.set<uint16_t>(OFS_FX_AREA, s.area);
}

// Plain effects placed at the type's origin plus the spawn's offsets.
void atOffsets(tObject& o, const tTypeInfo& t, const tFxSpawn& s, uint8_t owner) {
    o.player = owner;
    o.xPix = int16_t(t.originX + s.dxPix);
    o.yPix = int16_t(t.originY + s.dyPix);
    // The cell comes from the offset pixel, not from the spawn's own cell fields: offset (504,
    // 132) gives 504 / 48 = 10 and 132 / 24 = 5.
    o.xCel = uint8_t(s.dxPix / 48);
    o.yCel = uint8_t(s.dyPix / 24);
}

// Bound effects drawn at the bound object's aim point plus its altitude.
void atBoundObject(tObject& o, const tTypeInfo& t, uint16_t bound) {
    // Without a live bound object the position and cell stay as they were.
    if (!liveUnit(bound)) return;
    const tPoint p = aimPoint(bound);
    o.xPix = int16_t(p.x + t.originX);
    o.yPix = int16_t(p.y + t.originY + objectPool[bound].altitude);
    o.xCel = objectPool[bound].xCel;
    o.yCel = objectPool[bound].yCel;
}

bool setUpMarker(uint16_t id, tObject& o, const tTypeInfo& t, const tFxSpawn& s) {
    o.player = s.player;
    // Only the low byte of the area is used, as the radius field is one byte.
    const int r = s.area & 0xFF;
    o.set<uint8_t>(OFS_FX_RADIUS, uint8_t(r));
    o.set<uint8_t>(OFS_FX_CELL_X, s.paramC);
    o.set<uint8_t>(OFS_FX_CELL_Y, s.paramD);
    o.xCel = s.paramC;
    o.yCel = s.paramD;
    if (s.type == 84) {
        // A non-zero paramE makes the marker wait; revealWait moves it on to FXST_REVEAL with the
        // timer set to 1, so the duration stored below applies in full only to a marker that does
        // not wait.
        o.state = s.paramE ? FXST_REVEAL_WAIT : FXST_REVEAL;
        o.set<int32_t>(OFS_FX_TIMER, s.timer ? s.timer : t.fxDuration);
        o.set<uint8_t>(85, s.paramE);
    }
    // The sight is added at once, even for a marker that still waits for its switch. A neutral
    // owner, or one whose sight does not count for this view, adds nothing.
    if (lista && o.player != kNeutralPlayer && lista->sightCounts(o.player)) lista->addSight(s.paramC, s.paramD, r, kFullDisc);
    (void)id;
    return true;
}

bool setUpSweep(tObject& o, const tTypeInfo& t, const tFxSpawn& s) {
    o.player = s.player;
    o.state = FXST_SWEEP;
    // Directions 0 and 1 sweep by rows, 2 and 3 by columns. A paramB of 6 gives 6 & 3 = 2, so the
    // start line goes into the column field.
    const int dir = s.paramB & 3;
    o.set<uint8_t>(OFS_FX_HEADING, uint8_t(dir));
    const int start = sweepStartLine(dir);
    const bool rows = dir < 2;
    o.set<uint8_t>(rows ? OFS_FX_CELL_Y : OFS_FX_CELL_X, uint8_t(start));
    o.set<int32_t>(OFS_FX_TIMER, t.fxDuration);
    if (lista && o.player != kNeutralPlayer && lista->sightCounts(o.player))
        lista->addSightLines(rows ? 0 : start, rows ? start : 0);
    shareSites(o.player);  // the sweep reveals the resource sites to the owner's allies
    // False although the sweep is fully set up; setUpEffect returns this result unchanged and
    // tries no other set-up.
    return false;
}

void setUpCloud(tObject& o, const tFxSpawn& s) {
    // The cloud itself is neutral; who caused it can be told only from the source field.
    o.player = kNeutralPlayer;
    o.state = FXST_CLOUD;
    o.set<uint16_t>(OFS_FX_SOURCE, s.src);
    o.set<uint16_t>(OFS_FX_TARGET, 0);
    o.set<uint16_t>(OFS_FX_WORD, s.damage);
    o.set<uint8_t>(OFS_FX_TARGET_X, s.x);
    o.set<uint8_t>(OFS_FX_TARGET_Y, s.y);
    o.set<uint8_t>(OFS_FX_PARAM, 9);
    const tPoint c = cellCentre(s.x, s.y);
    o.set<int16_t>(OFS_FX_START_X, c.x);
    o.set<int16_t>(OFS_FX_START_Y, c.y);
    o.set<uint16_t>(OFS_FX_AREA, s.area);
    o.set<int32_t>(OFS_FX_TIMER, s.timer);
    o.xCel = s.x;
    o.yCel = s.y;
    // Movement through the covered cells becomes dearer for ground and air alike. The cost is
    // raised only when the centre lies on the map.
    if (moveGrid && battleMapSize.onMap(s.x, s.y)) {
        moveGrid->raiseCost(s.x, s.y, s.area, LAYER_GROUND, 10);
        moveGrid->raiseCost(s.x, s.y, s.area, LAYER_AIR, 10);
    }
    // Only the source is held, matching the single release once FXST_CLOUD_END has played out.
    hold(s.src);
}

// Targeted effects other than plain projectiles; false when the type is not one.
bool setUpTargeted(uint16_t id, tObject& o, const tTypeInfo& t, const tFxSpawn& s) {
    const int type = s.type;
    switch (type) {
    case 64: case 76: case 78: case 81: case 163: case 202: case 203:
        fxCommon(o, s);
        o.state = FXST_IMPACT;
        // An FXST_IMPACT effect has no line; its first step explodes at this start point and
        // strikes.
        o.set<int16_t>(OFS_FX_START_X, s.xPix);
        o.set<int16_t>(OFS_FX_START_Y, s.yPix);
        holdBoth(s);
        return true;
    case 112: {
        fxCommon(o, s);
        o.state = FXST_MOUNTED;
        // The flame strikes once a turn while this timer is above 0. Its end comes from its
        // animation or the loss of its carrier, not from the timer.
        o.set<int32_t>(OFS_FX_TIMER, s.timer);
        holdBoth(s);  // its end gives both back
        const tPoint p = firePoint(s);
        o.xPix = int16_t(p.x + t.originX);
        o.yPix = int16_t(p.y + t.originY);
        return true;
    }
    case 165:
        fxCommon(o, s);
        o.state = FXST_BEAM;
        o.set<int32_t>(OFS_FX_TIMER, s.timer);
        // This is just the first placement: beamStep moves both ends to the current muzzle and aim
        // point on each step.
        setLine(id, firePoint(s), liveUnit(s.target) ? aimPoint(s.target) : tPoint{s.xPix, s.yPix});
        holdBoth(s);  // the beam follows its target, and its end gives both back
        return true;
    case 168: {
        fxCommon(o, s);
        o.state = FXST_GUIDED;
        const int h = s.paramB & 31;
        o.set<uint8_t>(OFS_FX_HEADING, uint8_t(h));
        // The low byte of the pose holds the same 4-bit facing twice, so facing 5 becomes 0x55;
        // the upper bits are kept.
        o.parts[0].pose = uint16_t((o.parts[0].pose & ~0xFF) | guidedFacing(h) | (guidedFacing(h) << 4));
        o.stateTimer = t.fxDuration;
        holdBoth(s);
        launch(id, firePoint(s), {s.xPix, s.yPix}, s);
        return true;
    }
    case 169: case 170: case 190: case 191: case 192:
        fxCommon(o, s);
        // Types 190 to 192 are shards that strike at every cell width they cross; 169 and 170 fly
        // the line and strike on arrival.
        o.state = type >= 190 ? FXST_SHARD : FXST_LINE;
        // A cone blast keeps twice the shooter's facing (0..31), its mask
        // direction being the half: cut to 0..15 it turned every shot aimed
        // south or west the other way, and a shooter beside its target hit
        // nothing for good.
        o.set<uint8_t>(OFS_FX_HEADING, uint8_t(type >= 190 ? s.paramB & 15 : (s.paramB * 2) & 31));
        if (type >= 190) o.set<uint16_t>(OFS_FX_AREA, s.area);
        holdBoth(s);
        // Runs last because it overwrites the target cell that fxCommon filled.
        straightLine(id, o, s);
        return true;
    case 172: case 189: case 208:
        fxCommon(o, s);
        o.state = FXST_DELAYED_IMPACT;
        // Replaces the paramA value that fxCommon stored in this field.
        o.set<uint8_t>(OFS_FX_PARAM, t.fxLayer);
        // Counted down per step, not per turn. At 0 the effect strikes, gives back both objects
        // and clears their ids, and then only plays out its animation.
        o.set<int32_t>(OFS_FX_TIMER, t.fxTimer);
        fallOnCell(id, o, s);
        holdBoth(s);
        return true;
    case 83:
        fxCommon(o, s);
        o.state = FXST_FOLLOW_SOURCE;
        // followSource copies the source's position again on each step until the animation has
        // played.
        if (liveUnit(s.src)) {
            o.xPix = objectPool[s.src].xPix;
            o.yPix = objectPool[s.src].yPix;
        }
        o.parts[0].pose = uint16_t((o.parts[0].pose & ~0xFF) | (s.paramB & 15) | ((s.paramB & 15) << 4));
        holdBoth(s);  // its impact gives both back
        return true;
    default:
        // False here means only that the type is not a targeted one, and setUpEffect goes on to
        // the timed types.
        if (!isProjectile(type)) return false;
        setUpProjectile(id, o, t, s);
        return true;
    }
}

// Effects bound to another object: domination, shields, carried markers.
bool setUpBound(uint16_t id, tObject& o, const tTypeInfo& t, const tFxSpawn& s) {
    o.player = s.player;
    switch (s.type) {
    case 89: case 90:
        o.state = FXST_DOMINATION;
        atBoundObject(o, t, s.target);
        // The effect takes the target's position first and is attached afterwards.
        attachDomination(id, s.target);
        return true;
    case 146: case 147:
        o.state = FXST_SHIELD;
        atBoundObject(o, t, s.target);
        attachShield(id, s.target);
        return true;
    default:  // 178..186
        o.state = FXST_CARRIED;
        atBoundObject(o, t, s.target);
        attachCarried(id, s.target, s.src);
        return true;
    }
}

// Timed effects placed at the origin plus the offsets.
bool setUpTimed(tObject& o, const tTypeInfo& t, const tFxSpawn& s) {
    switch (s.type) {
    case 94: case 95: case 96: case 97:
        atOffsets(o, t, s, kNeutralPlayer);
        o.state = FXST_ATTACHED;
        // The host is the spawn's target but is kept in the source field. effectTurnAction removes
        // the effect once effectLivesOn returns 0 for it.
        o.set<uint16_t>(OFS_FX_SOURCE, s.target);
        o.set<uint16_t>(OFS_FX_DAMAGE, s.damage);
        o.set<uint16_t>(OFS_FX_TURNS, s.timer);
        hold(s.target);
        return true;
    case 98: case 99: case 100:
        atOffsets(o, t, s, kNeutralPlayer);
        o.state = FXST_SMOKE;
        // With 1 the first step already brings the timer to 0 and lets the smoke drift; the step
        // action resets it to 1, so it drifts on every step.
        o.set<int32_t>(OFS_FX_TIMER, 1);
        return true;
    case 134: case 135:
        atOffsets(o, t, s, kNeutralPlayer);
        o.state = FXST_TIMED;
        // This first period uses fxDuration; when it runs out, effectTurnAction reloads the timer
        // from fxTimer instead.
        o.stateTimer = t.fxDuration;
        return true;
    case 197: case 198: case 199: case 200:
        atOffsets(o, t, s, kNeutralPlayer);
        o.state = FXST_CELL_WAIT;
        // The draw spreads the waits, so pieces created together need not end on the same turn.
        // Without a generator the wait is exactly fxDuration.
        o.set<uint16_t>(OFS_FX_TURNS, uint16_t(t.fxDuration + (rnd ? rnd->nextInt(t.fxDuration) : 0)));  // draw: debris time
        return true;
    case 164: {
        const tPoint p = firePoint(s);
        o.player = s.player;
        o.xPix = int16_t(p.x + t.originX);
        o.yPix = int16_t(p.y + t.originY);
        // Four steps of paramB share one frame: 22 / 4 = 5, which fills both halves of the low
        // pose byte as 0x55.
        const int frame = (s.paramB / 4) & 15;
        o.parts[0].pose = uint16_t((o.parts[0].pose & ~0xFF) | frame | (frame << 4));
        // Position, owner and frame are set but no state is; setUpEffect tests for type 164
        // itself, so it does not fall through to the plain animations.
        return false;
    }
    default:
        return false;
    }
}

// The plain animations, by owner and draw-level animation.
bool setUpAnimation(tObject& o, const tTypeInfo& t, const tFxSpawn& s) {
    const int type = s.type;
    const bool ownerKept = type == 92 || type == 113 || type == 116 || type == 196;
    atOffsets(o, t, s, ownerKept ? s.player : kNeutralPlayer);
    // Type 207 is only placed: it keeps the state and second animation it already had.
    if (type == 207) return true;
    o.state = FXST_ANIMATION;
    // Three outcomes for the second animation: types in noLevel lose it, type 139 and types 193 to
    // 195 keep what they have, and all others that get here are set to 1.
    const bool noLevel = ownerKept || type == 65 || type == 88 || (type >= 101 && type <= 103) || type == 204;
    const bool listed = noLevel || type == 139 || (type >= 193 && type <= 195);
    if (noLevel) o.parts[0].anim2 = ANIM_NONE;
    else if (!listed) o.parts[0].anim2 = 1;
    return true;
}

}  // namespace

// The result is false for a sweep, for types 164 and 137 and for a type that is no effect. For the
// sweep and type 164 the fields have been written all the same, so false does not mean an
// untouched object.
bool setUpEffect(uint16_t id, tObject& o, const tTypeInfo& t, const tFxSpawn& s) {
    const int type = s.type;
    switch (type) {
    case 79: case 205:  // mine, freeze field
        o.player = s.player;
        o.state = type == 79 ? FXST_MINE : FXST_FREEZE_FIELD;
        o.xCel = s.x;
        o.yCel = s.y;
        o.xPix = s.xPix;
        o.yPix = s.yPix;
        // The impact that ends a hazard strikes its own cell with the value
        // its layer gave it; without them a mine would go off harmlessly.
        o.set<uint16_t>(OFS_FX_WORD, s.damage);
        o.set<uint8_t>(OFS_FX_TARGET_X, s.x);
        o.set<uint8_t>(OFS_FX_TARGET_Y, s.y);
        // The timer starts above 0, so armedLook shows a new hazard as not yet armed.
        // effectTurnAction takes 1 off each turn.
        o.set<int32_t>(OFS_FX_TIMER, 1 + (rnd ? rnd->nextInt(t.fxDuration) : 0));  // draw: mine timer
        // The cell is marked as mined, and an explode bit still set from earlier is cleared so
        // that it does not carry over to the new hazard.
        if (cellGrid && battleMapSize.onMap(s.x, s.y)) {
            cellGrid->set(s.x, s.y, CELL_HAS_MINE);
            cellGrid->clearBits(s.x, s.y, CELL_EXPLODE_MINE);
        }
        if (type == 205) {
            // The area is read from research at creation and stored, so the field keeps the value
            // it was laid with. Without a research tree it is 0.
            o.set<uint16_t>(OFS_FX_AREA, uint16_t(effectValue(29)));
            if (lista && lista->sightCounts(o.player)) lista->addSight(s.x, s.y, cLista::sourceRadius(effectValue(29)), kFullDisc);
        }
        return true;
    case 84: case 136:
        return setUpMarker(id, o, t, s);
    case 187:  // keep-clear ring
        o.set<uint8_t>(81, s.paramC);
        o.set<uint8_t>(82, s.paramD);
        // Marks the centre and its neighbours, up to nine cells; those off the map are skipped, so
        // a ring at corner (0, 0) marks four.
        if (cellGrid)
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (battleMapSize.onMap(s.paramC + dx, s.paramD + dy))
                        cellGrid->set(s.paramC + dx, s.paramD + dy, CELL_KEEP_CLEAR);
        o.xCel = s.paramC;
        o.yCel = s.paramD;
        return true;
    case 188:
        return setUpSweep(o, t, s);
    case 201:  // ambient creature
        o.player = kNeutralPlayer;
        o.state = FXST_AMBIENT;
        o.set<uint8_t>(81, 0);
        o.set<uint8_t>(OFS_FX_CELL_X, s.paramC);
        o.set<uint8_t>(OFS_FX_CELL_Y, s.paramD);
        o.set<int32_t>(OFS_FX_TIMER, rnd ? rnd->nextInt(t.fxDuration * 10) : 0);  // draw: scenery timer
        // Placed from the lower right corner of the cell, not its centre: cell (10, 5) gives (528,
        // 144) before the type's origin is added.
        o.xPix = int16_t(s.paramC * 48 + 48 + t.originX);
        o.yPix = int16_t(s.paramD * 24 + 24 + t.originY);
        o.xCel = s.paramC;
        o.yCel = s.paramD;
        return true;
    case 110:  // the missile
        fxCommon(o, s);
        o.state = FXST_MISSILE_WAIT;
        // missileWait counts this down per turn with the missile hidden, then clears the flag and
        // starts the flight along the line that fallOnCell lays now.
        o.set<int32_t>(OFS_FX_TIMER, s.timer);
        o.flags |= OBJF_OFF_MAP;
        // Needs the object's type record for the sprite origin and also stores the blast area. No
        // reference is taken on the launcher, so missileWait checks that it is still live before
        // touching it.
        fallOnCell(id, o, s);
        return true;
    case 93: case 162: case 171:
        setUpCloud(o, s);
        return true;
    case 89: case 90: case 146: case 147:
    case 178: case 179: case 180: case 181: case 182: case 183: case 184: case 185: case 186:
        return setUpBound(id, o, t, s);
    default:
        break;
    }
    // The order matters only in that the plain animations come last: setUpAnimation refuses
    // nothing and would accept any type passed to it.
    if (setUpTargeted(id, o, t, s)) return true;
    if (setUpTimed(o, t, s)) return true;
    if (s.type == 164 || s.type == 137 || !isEffectType(type)) return false;
    return setUpAnimation(o, t, s);
}
