// Flight of effects: the integer line walk from start to end point, straight
// lines along a heading, homing and the turning guided missile. Only integer
// tables: every machine walks the same pixels.
#include "world/combat/effects.h"

#include <cstdlib>

#include "base/random.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/effects_internal.h"
#include "world/map/directions.h"
#include "world/orders/order_handlers.h"
#include "world/sight/lista.h"

namespace {

// Unit vectors x 256 of the 16 headings, clockwise from north (y grows down).
constexpr int16_t kUnit16X[16] = {0, 98, 181, 237, 256, 237, 181, 98, 0, -98, -181, -237, -256, -237, -181, -98};
constexpr int16_t kUnit16Y[16] = {-256, -237, -181, -98, 0, 98, 181, 237, 256, 237, 181, 98, 0, -98, -181, -237};
// The same for the 32 headings of guided missiles.
constexpr int16_t kSin32[9] = {0, 50, 98, 142, 181, 213, 237, 251, 256};
// Tangents x 256 of the half-way angles between headings, per octant.
constexpr int32_t kTan16[2] = {51, 171};
constexpr int32_t kTan32[4] = {25, 78, 137, 210};

int sin32(int h) {
    h &= 31;
    if (h <= 8) return kSin32[h];
    if (h <= 16) return kSin32[16 - h];
    return -sin32(h - 16);
}
int unit32X(int h) { return sin32(h); }
int unit32Y(int h) { return -sin32(h + 8); }

// The heading (of `count` = 16 or 32) from a difference, by the ratio of the
// smaller to the larger component against the octant thresholds.
int headingOf(int32_t dx, int32_t dy, const int32_t* tangents, int steps, int count) {
    const int64_t ax = dx < 0 ? -int64_t(dx) : dx, ay = dy < 0 ? -int64_t(dy) : dy;
    if (ax == 0 && ay == 0) return 0;
    const bool flat = ax >= ay;
    const int64_t ratio = flat ? ay * 256 / ax : ax * 256 / ay;
    int k = 0;
    while (k < steps && ratio > tangents[k]) ++k;
    const int quarter = count / 4;
    int h;
    if (flat) h = dx >= 0 ? (dy < 0 ? quarter - k : quarter + k) : (dy < 0 ? 3 * quarter + k : 3 * quarter - k);
    else h = dy < 0 ? (dx >= 0 ? k : count - k) : (dx >= 0 ? 2 * quarter - k : 2 * quarter + k);
    return h & (count - 1);
}

int16_t i16(const tObject& o, uint16_t ofs) { return o.get<int16_t>(ofs); }

// The sprite box around the walk point holds the end point (strictly), or the
// walk stands on the end point itself.
bool arrived(const tObject& o, const tTypeInfo& t) {
    const int ex = i16(o, OFS_FX_END_X), ey = i16(o, OFS_FX_END_Y);
    const int px = i16(o, OFS_FX_START_X), py = i16(o, OFS_FX_START_Y);
    if (ex == px && ey == py) return true;
    const int bx = px + t.originX, by = py + t.originY;
    return ex > bx && ex < bx + t.picWidth && ey > by && ey < by + t.picHeight;
}

void placeAtWalkPoint(tObject& o, const tTypeInfo& t) {
    o.xPix = int16_t(i16(o, OFS_FX_START_X) + t.originX);
    o.yPix = int16_t(i16(o, OFS_FX_START_Y) + t.originY);
    o.flags |= OBJF_REDRAW;
}

// One pixel of the line walk; returns its cost in half-steps.
int walkOnePixel(tObject& o) {
    int16_t err = o.get<int16_t>(OFS_FX_ERROR);
    const bool diagonal = err >= 0;
    const int dir = o.get<uint8_t>(diagonal ? OFS_FX_DIR_DIAG : OFS_FX_DIR_STRAIGHT) & 7;
    err = int16_t(err + o.get<int16_t>(diagonal ? OFS_FX_INC_DIAG : OFS_FX_INC_STRAIGHT));
    o.set<int16_t>(OFS_FX_ERROR, err);
    o.set<int16_t>(OFS_FX_START_X, int16_t(i16(o, OFS_FX_START_X) + kDirX[dir]));
    o.set<int16_t>(OFS_FX_START_Y, int16_t(i16(o, OFS_FX_START_Y) + kDirY[dir]));
    // Screen pixels are twice as wide as high on the map: a flat step costs half.
    return !diagonal && kDirY[dir] == 0 ? 1 : 2;
}

// The pixels of one step of a flight that leaves no trail, as walkOnePixel
// and arrived would take them one by one: 1 when the walk arrives.
int walkUntrailed(tObject& o, const tTypeInfo& t, int speed) {
    const int dirDiag = o.get<uint8_t>(OFS_FX_DIR_DIAG) & 7, dirStraight = o.get<uint8_t>(OFS_FX_DIR_STRAIGHT) & 7;
    const int16_t incDiag = o.get<int16_t>(OFS_FX_INC_DIAG), incStraight = o.get<int16_t>(OFS_FX_INC_STRAIGHT);
    const int ex = i16(o, OFS_FX_END_X), ey = i16(o, OFS_FX_END_Y);
    const int left = ex - t.originX - t.picWidth, right = ex - t.originX;
    const int top = ey - t.originY - t.picHeight, bottom = ey - t.originY;
    int16_t err = o.get<int16_t>(OFS_FX_ERROR);
    int16_t px = i16(o, OFS_FX_START_X), py = i16(o, OFS_FX_START_Y);
    int result = 0;
    for (int n = speed; n > 0;) {
        const bool diagonal = err >= 0;
        const int dir = diagonal ? dirDiag : dirStraight;
        err = int16_t(err + (diagonal ? incDiag : incStraight));
        px = int16_t(px + kDirX[dir]);
        py = int16_t(py + kDirY[dir]);
        n -= !diagonal && kDirY[dir] == 0 ? 1 : 2;
        // arrived: on the end point, or the sprite box around the walk point
        // holds it strictly.
        if ((px == ex && py == ey) || (px > left && px < right && py > top && py < bottom)) {
            result = 1;
            break;
        }
    }
    o.set<int16_t>(OFS_FX_ERROR, err);
    o.set<int16_t>(OFS_FX_START_X, px);
    o.set<int16_t>(OFS_FX_START_Y, py);
    placeAtWalkPoint(o, t);
    return result;
}

void leaveTrail(uint16_t fx, tObject& o, const tTypeInfo& t, int cost) {
    if (o.tipo != 140 && o.tipo != 148) return;
    const int travel = o.get<uint8_t>(OFS_FX_TRAVEL) + cost;
    const int distance = fxTrailDistance(t);
    if (distance == 0 || travel < distance) {
        o.set<uint8_t>(OFS_FX_TRAVEL, uint8_t(travel > 255 ? 255 : travel));
        return;
    }
    o.set<uint8_t>(OFS_FX_TRAVEL, 0);
    tFxSpawn s;
    s.type = fxTrailType(t);
    s.player = o.player;
    s.dxPix = i16(o, OFS_FX_START_X);
    s.dyPix = i16(o, OFS_FX_START_Y);
    if (isEffectType(s.type)) createFx(s);  // a trail that cannot be created is skipped
    (void)fx;
}

bool targetUsable(uint16_t target) {
    if (target == 0 || !objectLists || !objectLists->isUnit(target)) return false;
    const tObject& t = objectPool[target];
    return t.state != ST_DYING && !(t.flags & OBJF_OFF_MAP);
}

void aimAt(tObject& o, uint16_t target) {
    const tObject& t = objectPool[target];
    const tTypeInfo& ti = typeInfoOrEmpty(t.tipo);
    o.set<int16_t>(OFS_FX_END_X, int16_t(t.xPix + int16_t(ti.aimPointX)));
    o.set<int16_t>(OFS_FX_END_Y, int16_t(t.yPix + int16_t(ti.aimPointY)));
}

// The walk cost of the rest of the line: enough for any step to reach its end.
int restOfLine(const tObject& o) {
    const int dx = std::abs(i16(o, OFS_FX_END_X) - i16(o, OFS_FX_START_X));
    const int dy = std::abs(i16(o, OFS_FX_END_Y) - i16(o, OFS_FX_START_Y));
    return 2 * (dx + dy) + 2;
}

}  // namespace

bool effectTargetFails(uint16_t fx) {
    const uint16_t target = objectPool[fx].get<uint16_t>(OFS_FX_TARGET);
    return target != 0 && !targetUsable(target);
}

void releaseFxTarget(uint16_t fx) {
    tObject& o = objectPool[fx];
    const uint16_t target = o.get<uint16_t>(OFS_FX_TARGET);
    if (target != 0 && objectLists && objectLists->isLive(target)) objectPool[target].releaseRef();
    o.set<uint16_t>(OFS_FX_TARGET, 0);
}

void initFxLine(uint16_t fx) {
    tObject& o = objectPool[fx];
    const int32_t dx = int32_t(i16(o, OFS_FX_END_X)) - i16(o, OFS_FX_START_X);
    const int32_t dy = int32_t(i16(o, OFS_FX_END_Y)) - i16(o, OFS_FX_START_Y);
    const int32_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const bool flat = ax >= ay;
    const int32_t mx = flat ? ax : ay, mn = flat ? ay : ax;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const int straight = flat ? (sx > 0 ? 2 : 6) : (sy > 0 ? 4 : 0);
    const int diagonal = sx > 0 ? (sy > 0 ? 3 : 1) : (sy > 0 ? 5 : 7);
    o.set<uint8_t>(OFS_FX_DIR_DIAG, uint8_t(diagonal));
    o.set<uint8_t>(OFS_FX_DIR_STRAIGHT, uint8_t(straight));
    // The map is at most 256 x 48 pixels wide: the terms fit 16 bits.
    o.set<int16_t>(OFS_FX_ERROR, int16_t(2 * mn - mx));
    o.set<int16_t>(OFS_FX_INC_DIAG, int16_t(2 * (mn - mx)));
    o.set<int16_t>(OFS_FX_INC_STRAIGHT, int16_t(2 * mn));
}

int lineSpeed(uint16_t fx, int typeSpeed) {
    return typeSpeed > 0 ? typeSpeed : objectPool[fx].get<uint16_t>(OFS_FX_LINE_LENGTH) + 1;
}

int lineStep(uint16_t fx, int speed) {
    tObject& o = objectPool[fx];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const uint32_t length = uint32_t(o.get<uint16_t>(OFS_FX_DISTANCE)) + uint32_t(speed < 0 ? 0 : speed);
    o.set<uint16_t>(OFS_FX_DISTANCE, uint16_t(length > 0xFFFF ? 0xFFFF : length));
    const int h = o.get<uint8_t>(OFS_FX_HEADING) & 15;
    // 64 bits: a long line times a unit vector must not wrap.
    const int64_t x = i16(o, OFS_FX_START_X) + int64_t(length) * kUnit16X[h] / 256;
    const int64_t y = i16(o, OFS_FX_START_Y) + int64_t(length) * kUnit16Y[h] / 256;
    o.xPix = int16_t(x + t.originX);
    o.yPix = int16_t(y + t.originY);
    o.flags |= OBJF_REDRAW;
    return length > o.get<uint16_t>(OFS_FX_LINE_LENGTH) ? 1 : 0;
}

int flyStep(uint16_t fx, int speed) {
    tObject& o = objectPool[fx];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    // A type without a flight speed (a type file that leaves it 0, or names
    // no such type) would fly for ever and hold its place in the effect pool:
    // it covers the rest of its line at once.
    if (speed <= 0) speed = restOfLine(o);
    if (effectTargetFails(fx)) releaseFxTarget(fx);
    // Already there (a shot at point-blank range): no step past the end.
    if (arrived(o, t)) {
        placeAtWalkPoint(o, t);
        return 1;
    }
    // A flight without a trail walks its pixels in registers: only the walk
    // point and the error term change, and the record takes them at the end.
    if (o.tipo != 140 && o.tipo != 148) return walkUntrailed(o, t, speed);
    int n = speed;
    while (n > 0) {
        const int cost = walkOnePixel(o);
        n -= cost;
        leaveTrail(fx, o, t, cost);
        if (arrived(o, t)) {
            placeAtWalkPoint(o, t);
            return 1;
        }
    }
    placeAtWalkPoint(o, t);
    return 0;
}

void homeOnTarget(uint16_t fx) {
    tObject& o = objectPool[fx];
    const uint16_t target = o.get<uint16_t>(OFS_FX_TARGET);
    const bool building = target != 0 && objectLists && objectLists->isUnit(target) &&
                          typeInfoOrEmpty(objectPool[target].tipo).kind == TYPEKIND_BUILDING;
    if (!targetUsable(target) || building) {
        releaseFxTarget(fx);
        return;
    }
    aimAt(o, target);
    o.set<uint8_t>(OFS_FX_TARGET_X, objectPool[target].xCel);
    o.set<uint8_t>(OFS_FX_TARGET_Y, objectPool[target].yCel);
    const int32_t dx = int32_t(i16(o, OFS_FX_END_X)) - i16(o, OFS_FX_START_X);
    const int32_t dy = int32_t(i16(o, OFS_FX_END_Y)) - i16(o, OFS_FX_START_Y);
    o.set<uint8_t>(OFS_FX_HEADING, uint8_t(headingOf(dx, dy, kTan16, 2, 16)));
    initFxLine(fx);
}

namespace {

// A target the guided missile gives up: one that fails the common target
// test for the missile's player (a hostile type-10 unit with its stealth on
// is unseen there), or a type-7 unit with its invulnerability on. The cloak
// latch of a type-10 unit is no stealth: a unit just taken over carries it.
bool guidedLoses(uint16_t target, int32_t player) {
    if (!targetUsable(target) || isInvalidTarget(target, player)) return true;
    const tObject& t = objectPool[target];
    return t.tipo == 7 && t.get<uint8_t>(OFS_ABILITY_ON) != 0;
}

void reacquire(uint16_t fx) {
    tObject& o = objectPool[fx];
    releaseFxTarget(fx);
    const uint16_t launcher = o.get<uint16_t>(OFS_FX_SOURCE);
    if (!lista || !objectLists || !objectLists->isUnit(launcher) || objectPool[launcher].state == ST_DYING) return;
    const uint16_t found = lista->searchTargetAround(launcher, lista->sightRadiusOf(launcher), 0);
    if (found == 0) return;
    objectPool[found].addRef();
    o.set<uint16_t>(OFS_FX_TARGET, found);
}

}  // namespace

int guidedFacing(int heading) { return heading < 17 ? 4 : 12; }

int steerGuided(uint16_t fx, int speed) {
    tObject& o = objectPool[fx];
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    if (guidedLoses(o.get<uint16_t>(OFS_FX_TARGET), o.player)) reacquire(fx);
    const uint16_t target = o.get<uint16_t>(OFS_FX_TARGET);
    if (target != 0) aimAt(o, target);
    if (arrived(o, t)) return 1;
    const int32_t dx = int32_t(i16(o, OFS_FX_END_X)) - i16(o, OFS_FX_START_X);
    const int32_t dy = int32_t(i16(o, OFS_FX_END_Y)) - i16(o, OFS_FX_START_Y);
    const int wanted = headingOf(dx, dy, kTan32, 4, 32);
    int h = o.get<uint8_t>(OFS_FX_HEADING) & 31;
    if (o.stateTimer > 0) --o.stateTimer;
    if (o.stateTimer == 0 && h != wanted) {
        o.stateTimer = t.fxDuration;
        h = (h + (((wanted - h) & 31) < 16 ? 1 : 31)) & 31;
        o.set<uint8_t>(OFS_FX_HEADING, uint8_t(h));
        o.parts[0].pose = uint16_t((o.parts[0].pose & ~0xFF) | guidedFacing(h) | (guidedFacing(h) << 4) | POSE_CHANGED);
    }
    if (h == wanted) {
        initFxLine(fx);
        return flyStep(fx, speed);
    }
    const int64_t mx = int64_t(unit32X(h)) * speed / 256, my = int64_t(unit32Y(h)) * speed / 256;
    o.set<int16_t>(OFS_FX_START_X, int16_t(i16(o, OFS_FX_START_X) + mx));
    o.set<int16_t>(OFS_FX_START_Y, int16_t(i16(o, OFS_FX_START_Y) + my));
    placeAtWalkPoint(o, t);
    return arrived(o, t) ? 1 : 0;
}

int headingOf16(int32_t dx, int32_t dy) { return headingOf(dx, dy, kTan16, 2, 16); }
int headingOf32(int32_t dx, int32_t dy) { return headingOf(dx, dy, kTan32, 4, 32); }
