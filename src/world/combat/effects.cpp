// Effects that ride on another object: carried box and flag markers,
// domination markers and shields. Each holds a reference on the object it
// rides on and gives it back on every road that ends it.
#include "world/combat/effects.h"

#include "base/empty_hook.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/effects_internal.h"
#include "world/map/map_size.h"
#include "world/movement/move_grid.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/sight/lista.h"

tEffectHooks effectHooks;

namespace {

bool liveUnit(uint16_t id) { return id != 0 && objectLists && objectLists->isUnit(id); }
bool dying(uint16_t id) { return objectPool[id].state == ST_DYING; }
uint16_t source(const tObject& fx) { return fx.get<uint16_t>(OFS_FX_SOURCE); }

void markCells(uint16_t id) {
    if (effectHooks.markObjectCells) effectHooks.markObjectCells(id);
}

bool sightCountsFor(int32_t player) {
    return lista && player != kNeutralPlayer && lista->sightCounts(player);
}

// The rider's pixel on its host: the host's pixel, the host type's firing
// point and the effect type's origin (plus the host's altitude when asked),
// and the host's off-map flag.
void rideOn(uint16_t fx, uint16_t host, bool withAltitude) {
    tObject& o = objectPool[fx];
    const tObject& h = objectPool[host];
    const tTypeInfo& ht = typeInfoOrEmpty(h.tipo);
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int16_t x = int16_t(h.xPix + int16_t(ht.firePointX) + t.originX);
    const int16_t y = int16_t(h.yPix + int16_t(ht.firePointY) + t.originY + (withAltitude ? h.altitude : 0));
    if (x != o.xPix || y != o.yPix) {
        o.xPix = x;
        o.yPix = y;
        o.flags |= OBJF_REDRAW;
    }
    if ((h.flags ^ o.flags) & OBJF_OFF_MAP) {
        markCells(fx);
        o.flags = (o.flags & ~OBJF_OFF_MAP) | (h.flags & OBJF_OFF_MAP);
    }
}

// A cloud raised the danger of both layers over its area when it was made;
// whichever way it goes, the cost goes with it, or routes would avoid old
// battle sites for good.
void takeBackCloudDanger(const tObject& o) {
    if (o.state != FXST_CLOUD && o.state != FXST_CLOUD_END) return;
    const int x = o.get<uint8_t>(OFS_FX_TARGET_X), y = o.get<uint8_t>(OFS_FX_TARGET_Y);
    if (!moveGrid || !battleMapSize.onMap(x, y)) return;
    const int area = o.get<uint16_t>(OFS_FX_AREA);
    moveGrid->lowerCost(x, y, area, LAYER_GROUND, 10);
    moveGrid->lowerCost(x, y, area, LAYER_AIR, 10);
}

}  // namespace

void effectSound(int32_t sound, int x, int y, uint16_t id) {
    if (creationHooks.playSoundAt) creationHooks.playSoundAt(sound, x, y, id);
}

void removeEffect(uint16_t fx) {
    if (!objectLists || !objectLists->isFx(fx)) return;
    takeBackCloudDanger(objectPool[fx]);
    markCells(fx);
    releaseLauncher(fx);
    objectLists->freeFx(fx);
}

// --- carried box and flag markers ---

void attachCarried(uint16_t fx, uint16_t carrier, uint16_t carried) {
    if (!liveUnit(carrier) || !liveUnit(carried)) return;
    tObject& o = objectPool[fx];
    tObject& c = objectPool[carrier];
    tObject& k = objectPool[carried];
    c.addRef();
    c.set<uint16_t>(OFS_CARRIED_COUNT, fx);
    c.set<uint16_t>(OFS_CARRIED_OBJECT, carried);
    k.addRef();
    k.xCel = k.xNext = c.xCel;
    k.yCel = k.yNext = c.yCel;
    o.xCel = c.xCel;
    o.yCel = c.yCel;
    o.set<uint16_t>(OFS_FX_TARGET, carried);
    o.set<uint16_t>(OFS_FX_SOURCE, carrier);
    if (sightCountsFor(o.player)) lista->addSight(c.xCel, c.yCel, cLista::sightRadiusOf(carrier), kFullDisc);
}

void followCarrier(uint16_t fx) {
    tObject& o = objectPool[fx];
    const uint16_t carrier = source(o);
    if (!liveUnit(carrier)) return;
    rideOn(fx, carrier, true);
    const tObject& c = objectPool[carrier];
    if (c.xCel == o.xCel && c.yCel == o.yCel) return;
    if (sightCountsFor(o.player)) {
        const int r = cLista::sightRadiusOf(carrier);
        lista->removeSight(o.xCel, o.yCel, r, kFullDisc);
        lista->addSight(c.xCel, c.yCel, r, kFullDisc);
    }
    o.xCel = c.xCel;
    o.yCel = c.yCel;
    const uint16_t carried = o.get<uint16_t>(OFS_FX_TARGET);
    if (liveUnit(carried)) {
        tObject& k = objectPool[carried];
        k.xCel = k.xNext = c.xCel;
        k.yCel = k.yNext = c.yCel;
    }
}

namespace {

void carriedObjectDies(uint16_t carried) {
    tObject& k = objectPool[carried];
    if (effectHooks.leaveUnitGroups) effectHooks.leaveUnitGroups(carried);
    k.flags &= ~(OBJF_COMMANDABLE | OBJF_ASSIST | OBJF_REDRAW | OBJF_READY);
    k.state = ST_DYING;
    k.stMoveGuard = 0;
    k.order.order = ORDEM_DIE;
    k.stateTimer = 150;
}

}  // namespace

void dropCarriedObject(uint16_t fx, bool putBack) {
    if (!objectLists || !objectLists->isFx(fx)) return;
    tObject& o = objectPool[fx];
    const uint16_t carrier = source(o), carried = o.get<uint16_t>(OFS_FX_TARGET);
    const int radius = liveUnit(carrier) ? cLista::sightRadiusOf(carrier) : 0;
    if (liveUnit(carrier)) {
        tObject& c = objectPool[carrier];
        c.releaseRef();
        if (c.state != ST_DYING) {
            c.set<uint16_t>(OFS_CARRIED_COUNT, 0);
            c.set<uint16_t>(OFS_CARRIED_OBJECT, 0);
            c.set<uint8_t>(OFS_PICKUP_DELAY, 25);
        }
    }
    tFxSpawn reveal;
    reveal.type = 84;
    reveal.paramC = o.xCel;
    reveal.paramD = o.yCel;
    reveal.area = uint16_t(radius);
    reveal.player = o.player;
    createFx(reveal);  // a reveal that cannot be created is skipped
    if (sightCountsFor(o.player)) lista->removeSight(o.xCel, o.yCel, radius, kFullDisc);
    if (liveUnit(carried)) {
        if (!putBack) carriedObjectDies(carried);
        else if (hookInstalled(effectHooks.putOnMap, "effects.putOnMap")) effectHooks.putOnMap(carried, o.xCel, o.yCel);
        objectPool[carried].releaseRef();
    }
    removeEffect(fx);
}

int stepCarried(uint16_t fx) {
    const tObject& o = objectPool[fx];
    const uint16_t carrier = source(o), carried = o.get<uint16_t>(OFS_FX_TARGET);
    // A holder that is gone (it cannot be while the reference is held, but a
    // saved game may say so) ends the marker the same way on every machine.
    if (!liveUnit(carrier) || dying(carrier)) {
        dropCarriedObject(fx, true);
        return 0;
    }
    if (liveUnit(carried) && dying(carried)) {
        dropCarriedObject(fx, false);
        return 0;
    }
    if (o.tipo == 186 && players && players->relation(o.player, objectPool[carrier].player) != STATUS_ENEMY) {
        dropCarriedObject(fx, true);
        return 0;
    }
    return 1;
}

// --- domination ---

void attachDomination(uint16_t fx, uint16_t victim) {
    if (!liveUnit(victim)) return;
    tObject& v = objectPool[victim];
    tObject& o = objectPool[fx];
    if (v.fxAttached != 0) {
        // A marker that holds nothing would be released later: free it now.
        removeEffect(fx);
        return;
    }
    if (hookInstalled(effectHooks.changeOwner, "effects.changeOwner")) effectHooks.changeOwner(victim, o.player, v.player);
    v.addRef();
    v.fxAttached = fx;
    o.set<uint16_t>(OFS_FX_SOURCE, victim);
    o.set<uint16_t>(OFS_FX_TARGET, fxActiveValue(typeInfoOrEmpty(o.tipo)));
    if (v.tipo == 51 && effectHooks.endDisguise) effectHooks.endDisguise(victim);
}

void followVictim(uint16_t fx) {
    const uint16_t victim = source(objectPool[fx]);
    if (liveUnit(victim)) rideOn(fx, victim, true);
}

void endDomination(uint16_t fx) {
    const uint16_t victim = source(objectPool[fx]);
    if (!liveUnit(victim)) return;
    tObject& v = objectPool[victim];
    v.releaseRef();
    if (v.state == ST_DYING) return;
    v.fxAttached = 0;
    if (hookInstalled(effectHooks.changeOwner, "effects.changeOwner")) effectHooks.changeOwner(victim, v.techOwner, -1);
}

namespace {
bool hasLeft(int32_t player) { return players && players->hasRow(player) && players->battleStatus(player) != PLSTATUS_PLAYING; }
}  // namespace

int stepDomination(uint16_t fx) {
    tObject& o = objectPool[fx];
    const uint16_t victim = source(o);
    if (!liveUnit(victim)) {
        removeEffect(fx);
        return 0;
    }
    tObject& v = objectPool[victim];
    if (v.techOwner != kNeutralPlayer && hasLeft(v.techOwner)) {
        // The former owner left: the victim stays with the dominating player.
        o.set<uint16_t>(OFS_FX_TARGET, 0);
        v.techOwner = o.player;
    }
    if (hasLeft(o.player)) o.set<uint16_t>(OFS_FX_TARGET, 0);
    if (o.get<uint16_t>(OFS_FX_TARGET) != 0) return 1;
    endDomination(fx);
    removeEffect(fx);
    return 0;
}

// --- shields ---

bool attachShield(uint16_t fx, uint16_t unit) {
    if (!liveUnit(unit) || objectPool[unit].holdFx != 0) {
        removeEffect(fx);
        return false;
    }
    tObject& u = objectPool[unit];
    u.addRef();
    u.holdFx = fx;
    objectPool[fx].set<uint16_t>(OFS_FX_SOURCE, unit);
    effectSound(290, u.xCel, u.yCel, fx);
    return true;
}

void stepShield(uint16_t fx) {
    tObject& o = objectPool[fx];
    const uint16_t unit = source(o);
    if (!liveUnit(unit) || objectPool[unit].sp == 0 || dying(unit)) {
        removeShield(fx);
        return;
    }
    // The hit animation played out: the shield's idle look starts again.
    if ((o.parts[0].anim & ANIM_INDEX) == ANIM_NONE) o.parts[0].anim = uint16_t(o.parts[0].anim & ~(ANIM_INDEX | ANIM_STEP));
}

void followShielded(uint16_t fx) {
    const uint16_t unit = source(objectPool[fx]);
    if (liveUnit(unit)) rideOn(fx, unit, false);
}

void removeShield(uint16_t id) {
    // Order code passes the unit, the effect code the shield itself.
    const uint16_t fx = objectLists && objectLists->isUnit(id) ? objectPool[id].holdFx : id;
    if (!objectLists || !objectLists->isFx(fx)) return;
    const uint16_t unit = source(objectPool[fx]);
    if (liveUnit(unit)) {
        tObject& u = objectPool[unit];
        effectSound(291, u.xCel, u.yCel, fx);
        if (u.holdFx == fx) u.holdFx = 0;
        u.releaseRef();
    }
    removeEffect(fx);
}

void shieldHit(uint16_t fx) {
    if (!objectLists || !objectLists->isFx(fx)) return;
    tSpritePart& p = objectPool[fx].parts[0];
    p.anim = uint16_t((p.anim & ~(ANIM_INDEX | ANIM_STEP)) | 1);
    p.pose |= POSE_CHANGED;
}
