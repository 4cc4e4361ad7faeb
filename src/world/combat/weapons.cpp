// Weapons: reload and damage values, aiming, the attack step and firing.
#include "world/combat/weapons.h"

#include <array>
#include <cstdlib>
#include <iterator>

#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/ability_handlers.h"
#include "world/economy/maintenance.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/map/cell_grid.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"
#include "world/looks/sprite_parts.h"

namespace {

constexpr int32_t kOneShot = 65536;  // ammunition of projectile 168, 16.16

// Aiming heading by row (quadrant and dominant axis) and ratio column.
constexpr uint8_t kAimHeading[8][3] = {
    {0, 15, 14}, {12, 13, 14}, {8, 9, 10}, {12, 11, 10},
    {0, 1, 2},   {4, 3, 2},    {8, 7, 6},  {4, 5, 6},
};

// Weapon damage research by effect type: {effect, research}.
constexpr uint16_t kDamageResearch[][2] = {
    {64, 56},  {163, 56},  {202, 56},  {203, 56}, {66, 57},   {68, 57},   {70, 63},
    {74, 63},  {104, 63},  {106, 63},  {76, 62},  {81, 58},   {128, 131}, {132, 131},
    {138, 131}, {130, 132}, {165, 132}, {151, 133}, {168, 120},
};

// The same rows by effect type, so that a damage reading (recon asks it of
// every armed object it counts) looks its row up instead of walking them.
constexpr size_t kDamageResearchFx = 256;
constexpr auto kDamageResearchByFx = [] {
    std::array<uint16_t, kDamageResearchFx> byFx{};
    for (const auto& row : kDamageResearch) byFx[row[0]] = row[1];
    return byFx;
}();

// One row per effect type at most, all below the lookup's size: the lookup
// applies the rows the walk would.
constexpr bool damageRowsDistinct() {
    for (size_t i = 0; i < std::size(kDamageResearch); ++i) {
        if (kDamageResearch[i][0] >= kDamageResearchFx || kDamageResearch[i][1] == 0) return false;
        for (size_t j = i + 1; j < std::size(kDamageResearch); ++j)
            if (kDamageResearch[i][0] == kDamageResearch[j][0]) return false;
    }
    return true;
}
static_assert(damageRowsDistinct(), "a damage research row per effect type, below the lookup's size");

tObject* liveObject(uint16_t id) { return isValidObjectId(id) ? &objectPool[id] : nullptr; }

bool researched(const tObject& o, int32_t research) {
    return researchTree && researchTree->isCompleted(research, o.techOwner) != 0;
}

int32_t researchValue(int32_t research) { return researchTree ? researchTree->effectValue(research) : 0; }

bool isBuildingType(const tTypeInfo& t) { return t.kind == TYPEKIND_BUILDING; }

bool isUnitTypeId(int32_t type) {
    return (type >= 0 && type <= 11) || (type >= 25 && type <= 35) || (type >= 49 && type <= 51);
}

bool kindByteSet(const tObject& o) { return o.get<uint8_t>(OFS_ABILITY_ON) != 0; }

// received x 256 / demand (256 without a demand), limited by damage.
int32_t powerEfficiency(uint16_t id) {
    int32_t demand = 0, received = 0;
    if (powerGrid) powerGrid->query(id, nullptr, &demand, &received);
    int32_t efficiency = demand == 0 ? 256 : int32_t(int64_t(received) * 256 / demand);
    clampRateByDamage(id, efficiency);
    return efficiency < 1 ? 1 : efficiency;
}

// The effect type that weapon w fires (type 10 without its research fires weapon 0's).
int weaponSlot(const tObject& o, int w) { return o.tipo == 10 && !researched(o, 43) ? 0 : (w & 1); }

// Weapon 168 spends ammunition: a real shooter needs a whole shot loaded.
bool hasAmmunition(const tObject& o, const tTypeInfo& t, int w) {
    if (t.weaponFx[w] != 168 || (o.flags & OBJF_HOLOGRAM)) return true;
    return o.get<int32_t>(OFS_UNIT_KIND) >= kOneShot;
}

int targetLayerBit(const tObject& target) {
    const tTypeInfo& t = typeInfoOrEmpty(target.tipo);
    if (isBuildingType(t)) return 4;
    return t.ground ? 1 : 2;
}

}  // namespace

int32_t weaponReload(uint16_t id, int w) {
    const tObject* o = liveObject(id);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (!t) return 0;
    int64_t delay = t->reloadDelay[w & 1];
    switch (o->tipo) {
    case 4:
        if (kindByteSet(*o)) delay = delay * t->u16At(613) / 16;
        break;
    case 18:
        delay = delay * 256 / powerEfficiency(id);
        break;
    case 42:
    case 43:
        if (researched(*o, 123)) delay = delay * researchValue(123) / 16;
        delay = delay * 256 / powerEfficiency(id);
        break;
    default:
        break;
    }
    // The countdown is a byte: a slow weapon waits 255 steps rather than wrapping.
    return delay < 0 ? 0 : delay > 255 ? 255 : int32_t(delay);
}

int32_t weaponDamage(uint16_t id, int w) {
    const tObject* o = liveObject(id);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (!t) return 0;
    w = weaponSlot(*o, w);
    // Hero records carry no weapon damage of their own: a hero fires its type's.
    int64_t damage = t->weaponDamage[w];
    const uint16_t fx = t->weaponFx[w];
    const uint16_t research = fx < kDamageResearchFx ? kDamageResearchByFx[fx] : 0;
    if (research != 0 && researched(*o, research)) damage = damage * researchValue(research) / 256;
    if (kindByteSet(*o) && fx == 140) damage = damage * researchValue(115) / 256;
    if (kindByteSet(*o) && fx == 169) damage = damage * researchValue(118) / 256;
    if (damage < 0) damage = 0;
    if (damage > 65535) damage = 65535;
    if (isBuildingType(*t)) return int32_t(damage);
    return levelScaled(int32_t(damage), o->get<uint8_t>(OFS_MAINT));
}

int aimHeading(int dx, int dy) {
    if (dx == 0 && dy == 0) return 0;
    const int ax = std::abs(dx), ay = std::abs(dy);
    const int larger = ax > ay ? ax : ay, smaller = ax > ay ? ay : ax;
    const int ratio = int(int64_t(smaller) * 256 / larger);
    const int row = (ax > ay) + 2 * (2 * (dx > 0) + (dy > 0));
    const int column = ratio <= 51 ? 0 : ratio <= 171 ? 1 : 2;
    return kAimHeading[row][column];
}

namespace {

// The target point of a shot at an object (without scatter). False when the
// target stands on the shooter's own cell.
bool aimAtObject(uint16_t id, uint16_t target, uint16_t fx, tAim& aim) {
    const tObject& o = objectPool[id];
    const tObject& tg = objectPool[target];
    if (tg.xCel == o.xCel && tg.yCel == o.yCel) return false;
    const tTypeInfo& tt = typeInfoOrEmpty(tg.tipo);
    const bool centred = fx == 169 || fx == 170 || fx == 112;
    if (isBuildingType(tt) && !((tg.state == 71 || tg.state == 72) && !centred)) {
        aimCellOnBuilding(id, target, aim.x, aim.y);
        aim.xPix = int16_t(aim.x * 48 + 24);
        aim.yPix = int16_t(aim.y * 24);
        return true;
    }
    aim.x = tg.xCel;
    aim.y = tg.yCel;
    if (centred && !isBuildingType(tt)) {
        aim.xPix = int16_t(tg.xPix - tt.originX + 24);
        aim.yPix = int16_t(tg.yPix - tt.originY + 12);
    } else {
        aim.xPix = int16_t(tg.xPix + int16_t(tt.aimPointX));
        aim.yPix = int16_t(tg.yPix + int16_t(tt.aimPointY));
    }
    return true;
}

// Shots at a ground target leave effects 114 and 76 from the second offset pair.
void firingOffset(const tTypeInfo& t, uint16_t fx, uint16_t target, int& x, int& y) {
    const bool groundTarget = target == 0 || targetLayerBit(objectPool[target]) != 2;
    if ((fx == 114 || fx == 76) && groundTarget) {
        x = int16_t(t.aimPointX);
        y = int16_t(t.aimPointY);
    } else {
        x = int16_t(t.firePointX);
        y = int16_t(t.firePointY);
    }
}

}  // namespace

bool aimWeapon(uint16_t id, uint16_t target, int w, tAim& aim, bool keepHeading) {
    tObject* o = liveObject(id);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (!t) return false;
    w &= 1;
    const uint8_t partIndex = t->aimPart[w];
    if (partIndex >= kTypeParts) return true;  // no aiming part (255) points everywhere
    const uint16_t anim0 = o->parts[0].anim & ANIM_INDEX;
    if (o->tipo == 50 && anim0 != ANIM_NONE && (anim0 & 7) == (t->fireAnim[w][0] & 7)) return false;
    const uint16_t fx = t->weaponFx[w];
    if (target != 0 && isValidObjectId(target)) {
        if (!aimAtObject(id, target, fx, aim)) return false;
    } else {
        target = 0;
        aim.xPix = int16_t(aim.x * 48 + 24);
        aim.yPix = int16_t(aim.y * 24 + 12);
    }
    if (fx != 108 && fx != 81 && rnd) {
        aim.xPix = int16_t(aim.xPix + rnd->nextInt(24) - 12);  // draw: scatter x
        aim.yPix = int16_t(aim.yPix + rnd->nextInt(12) - 6);   // draw: scatter y
    }
    int offX = 0, offY = 0;
    firingOffset(*t, fx, target, offX, offY);
    const int heading = aimHeading(aim.xPix - offX - o->xPix, (aim.yPix - offY - o->yPix) * 2);
    tSpritePart& part = o->parts[partIndex];
    if ((part.pose & POSE_HEADING) == heading) return true;
    const bool setWanted = fx == 168 ? !keepHeading : !(keepHeading && w == 0);
    if (setWanted) part.pose = uint16_t((part.pose & ~POSE_WANTED) | (heading << 4));
    return fx == 168;
}

void aimCellOnBuilding(uint16_t id, uint16_t building, uint8_t& x, uint8_t& y) {
    const tObject* o = liveObject(id);
    const tObject* b = liveObject(building);
    const tTypeInfo* bt = b ? b->info() : nullptr;
    if (!o || !bt || !lista) return;
    const int range = cLista::guardRangeOf(id), minRange = cLista::guardMinRangeOf(id);
    int best = -1, bestAnchor = 0, bestShooter = 0;
    for (int j = 0; j < kFootprintColumns; ++j)
        for (int i = 0; i < kFootprintRows; ++i) {
            if (bt->footprint[j][i] != 1) continue;
            const int cx = b->xCel + j - 3, cy = b->yCel + i - 4;
            if (!lista->inRangeRing(id, cx, cy, range, minRange)) continue;
            const int anchor = std::abs(j - 3) + std::abs(i - 4);
            const int shooter = std::abs(cx - o->xCel) + std::abs(cy - o->yCel);
            if (best < 0 || anchor < bestAnchor || (anchor == bestAnchor && shooter < bestShooter)) {
                best = j * kFootprintRows + i;
                bestAnchor = anchor;
                bestShooter = shooter;
                x = uint8_t(cx);
                y = uint8_t(cy);
            }
        }
}

namespace {

// States and types that hold their fire this step.
bool holdsFire(const tObject& o, uint16_t target) {
    const bool orderTarget = o.order.obj == target;
    if (o.state == ST_INCINERATE && orderTarget && objectPool[target].tipo == 7) return true;
    if (o.state == ST_DOMINATION && orderTarget) return true;
    if (o.state == ST_RADIOACTIVE_FOG) return true;
    const bool walker = o.tipo == 25 || o.tipo == 26 || o.tipo == 27 || o.tipo == 29 || o.tipo == 49;
    return o.stMoveGuard == ST_MOVE && walker;
}

bool usesWeapon0(const tObject& o) {
    if (o.tipo == 18 || o.tipo == 42 || o.tipo == 43) return o.state != ST_INCOMPLETE && o.state != ST_DEMOLISHED;
    return isUnitTypeId(o.tipo);
}

bool usesWeapon1(const tObject& o) {
    return (o.tipo == 9 && researched(o, 41)) || o.tipo == 10 || (o.tipo == 33 && researched(o, 116));
}

void aimAndFire(uint16_t id, uint16_t target, int w, bool keepHeading) {
    const tObject& o = objectPool[id];
    const tTypeInfo& t = *o.info();
    tAim aim{objectPool[target].xCel, objectPool[target].yCel, 0, 0};
    if (!aimWeapon(id, target, w, aim, keepHeading)) return;
    if (o.reload[w] == 0 && hasAmmunition(o, t, w)) fireWeapon(id, target, w, aim);
}

}  // namespace

void attackStep(uint16_t id, uint16_t target, bool keepHeading) {
    const tObject* o = liveObject(id);
    if (!o || !o->info() || !isValidObjectId(target)) return;
    if (holdsFire(*o, target)) return;
    // The neutral owner (critters) never loses.
    if (players && o->player < kNeutralPlayer && players->battleStatus(o->player) == PLSTATUS_LOST) return;
    const tTypeInfo& t = *o->info();
    const int layer = targetLayerBit(objectPool[target]);
    if (usesWeapon0(*o) && (t.weaponMask[0] & layer)) aimAndFire(id, target, 0, keepHeading);
    if (usesWeapon1(*o) && (t.weaponMask[1] & layer)) aimAndFire(id, target, 1, keepHeading);
}

namespace {

// Type 10 with its kind byte set spends the shot reloading.
void reloadInsteadOfFiring(uint16_t id, tObject& o, const tTypeInfo& t) {
    o.set<uint8_t>(OFS_ABILITY_ON, 0);
    o.statusFlags |= STATUSF_LOOK_CHANGED;
    o.reload[0] = o.reload[1] = t.u8At(617);
    if (creationHooks.playSoundAt) creationHooks.playSoundAt(285, o.xCel, o.yCel, id);
}

// A shooter beyond its target's sight gives itself away to the target's owner.
void revealShooter(uint16_t id, tObject& o, uint16_t targetId) {
    const tObject& target = objectPool[targetId];
    if (!lista || lista->inCircle(target.xCel, target.yCel, o.xCel, o.yCel, cLista::sightRadiusOf(targetId))) return;
    tFxSpawn s;
    s.type = 84;
    s.src = id;
    s.x = s.paramC = o.xCel;
    s.y = s.paramD = o.yCel;
    s.area = 1;
    s.player = target.player;
    createFx(s);
    if (o.flags & OBJF_HIDDEN_CACHE) o.resetVisibility();
}

void startFireAnimations(tObject& o, const tTypeInfo& t, int w) {
    for (int i = 0; i < kTypeParts && i < 6; ++i) {
        const uint8_t anim = t.fireAnim[w][i];
        if (anim == kNoAnim) continue;
        if ((o.parts[i].anim & ANIM_INDEX) != anim) setPartAnim(o, i, anim);
        o.parts[i].pose |= POSE_CHANGED;
    }
}

// The effect type that leaves the weapon (kind byte 160 switches two of them).
uint16_t firedEffect(const tObject& o, const tTypeInfo& t, int w) {
    const uint16_t fx = t.weaponFx[w];
    if (kindByteSet(o) && fx == 140) return 148;
    if (kindByteSet(o) && fx == 169) return 170;
    return fx;
}

// A ground shot from low ground at a target on high ground loses a quarter.
int32_t terrainScaled(const tObject& o, const tTypeInfo& t, const tObject& target, int32_t damage) {
    if (!cellGrid || !t.ground || targetLayerBit(target) == 2 || !typeInfoOrEmpty(target.tipo).ground) return damage;
    if (cellGrid->highGround(target.xCel, target.yCel) && !cellGrid->highGround(o.xCel, o.yCel))
        return damage - damage / 4;
    return damage;
}

// Projectile 168: five pieces at 32-step headings (h - 6) x 2, +5, +7, +7, +5.
uint16_t fireFan(tObject& o, tFxSpawn& s) {
    static constexpr int kSteps[5] = {0, 5, 7, 7, 5};
    int heading = (s.paramB - 6) * 2;
    uint16_t first = 0;
    for (int step : kSteps) {
        heading = ((heading + step) % 32 + 32) % 32;
        s.paramB = uint8_t(heading);
        const uint16_t fx = createFx(s);
        if (first == 0) first = fx;
    }
    if (!(o.flags & OBJF_HOLOGRAM)) o.set<int32_t>(OFS_UNIT_KIND, o.get<int32_t>(OFS_UNIT_KIND) - kOneShot);
    return first;
}

tFxSpawn projectileSpawn(uint16_t id, const tObject& o, const tTypeInfo& t, uint16_t target, int w,
                         const tAim& aim) {
    tFxSpawn s;
    s.type = firedEffect(o, t, weaponSlot(o, w));
    s.src = id;
    s.target = target;
    s.x = aim.x;
    s.y = aim.y;
    s.xPix = aim.xPix;
    s.yPix = aim.yPix;
    const uint8_t part = t.aimPart[w];
    s.paramB = part < kTypeParts ? uint8_t(o.parts[part].pose & POSE_HEADING) : 0;
    s.paramA = target != 0 && targetLayerBit(objectPool[target]) == 2 ? 9 : 4;
    s.player = o.player;
    int32_t damage = weaponDamage(id, w);
    if (target != 0) damage = terrainScaled(o, t, objectPool[target], damage);
    s.damage = uint16_t(damage);
    if (s.type == 112 || s.type == 165) {
        // The count is the effect's duration in turns, one piece of damage a
        // turn; a count of 0 deals it all at once rather than dividing by 0.
        const uint8_t count = t.u8At(613) == 0 ? 1 : t.u8At(613);
        s.timer = count;
        s.damage = uint16_t(damage / count);
    }
    if (s.type == 169) s.area = uint16_t(cLista::guardRangeOf(id) * 48);  // flight length in pixels
    return s;
}

}  // namespace

uint16_t fireWeapon(uint16_t id, uint16_t target, int w, const tAim& aim) {
    tObject* o = liveObject(id);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (!t) return 0;
    w &= 1;
    if (!isValidObjectId(target)) target = 0;
    if (o->tipo == 10 && kindByteSet(*o)) {
        reloadInsteadOfFiring(id, *o, *t);
        return 0;
    }
    if (target != 0) revealShooter(id, *o, target);
    if (o->tipo == 51) endDisguise(id);
    if (o->tipo == 50) critterFired(id);
    startFireAnimations(*o, *t, w);
    o->reload[w] = uint8_t(weaponReload(id, w));
    tFxSpawn s = projectileSpawn(id, *o, *t, target, w, aim);
    const uint16_t fx = s.type == 168 ? fireFan(*o, s) : createFx(s);
    if (fx != 0) o->statusFlags |= STATUSF_FIRED;
    return fx;
}
