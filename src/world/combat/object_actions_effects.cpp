// The per-turn and per-step actions of effects by their state: timers,
// flight, impacts and the ends of the effects the object passes drive.
#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/effects.h"
#include "world/combat/mines_barriers.h"
#include "world/combat/object_actions_effects.h"
#include "world/combat/wind_fire.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/life/object_timers.h"
#include "world/orders/order_handlers.h"
#include "world/sight/lista.h"
#include "world/looks/sprite_parts.h"

namespace {

struct tPoint16 {
    int16_t x, y;
};

int32_t fxTimer(const tObject& fx) { return fx.get<int32_t>(OFS_FX_TIMER); }
void setFxTimer(tObject& fx, int32_t v) { fx.set<int32_t>(OFS_FX_TIMER, v); }

void impact(uint16_t id) {
    if (passServices.impact) passServices.impact(id);
}

void releaseObject(uint16_t id) {
    if (isObjectIdInRange(id)) objectPool[id].releaseRef();
}

// The effect gives back its carrier and second object and ends.
void endHolding(uint16_t id) {
    const tObject& fx = objectPool[id];
    releaseObject(fx.get<uint16_t>(OFS_FX_SOURCE));
    releaseObject(fx.get<uint16_t>(OFS_FX_TARGET));
    removeEffect(id);
}

bool animationDone(const tObject& fx) { return partAnim(fx, 0, PART_FRAME_CHANNEL) == ANIM_NONE; }

void showFrame(tObject& fx, int frame) {
    if (partAnim(fx, 0, PART_FRAME_CHANNEL) != frame) setPartAnim(fx, 0, frame);
}

// Mines and freeze fields show whether they are armed, in the owner's view.
void armedLook(tObject& fx) {
    const bool sees = fx.player != kNeutralPlayer && lista && lista->sightCounts(fx.player);
    const int running = fxTimer(fx) > 0 ? 0 : 1;
    showFrame(fx, sees ? running : 2 + running);
}

// Spawns the explosion kind (follow-up 0) at the aim point; an effect that
// strikes where it is created has its point in the line's start instead.
void explode(const tObject& fx, uint16_t pointOfs = OFS_FX_END_X) {
    const uint16_t kind = typeInfoOrEmpty(fx.tipo).fxFollowUp[0];
    if (kind == 0 || kind == kNoneWord) return;
    tFxSpawn s;
    s.type = kind;
    s.player = fx.player;
    // Targeted kinds read the spawn pixel, animations the offset pixel.
    s.xPix = s.dxPix = fx.get<int16_t>(pointOfs);
    s.yPix = s.dyPix = fx.get<int16_t>(uint16_t(pointOfs + 2));
    s.x = fx.get<uint8_t>(OFS_FX_TARGET_X);
    s.y = fx.get<uint8_t>(OFS_FX_TARGET_Y);
    createFx(s);
}

// While flying, a type with a trail kind counts its timer down and spawns the
// trail at the walk point when it runs out (types 140 and 148 lay their trail
// by distance inside the line walk instead).
void trailAt(tObject& fx, int heading, uint16_t pointOfs) {
    const tTypeInfo& t = typeInfoOrEmpty(fx.tipo);
    const uint16_t kind = t.fxFollowUp[1];
    if (kind == 0 || kind == kNoneWord || fx.tipo == 140 || fx.tipo == 148) return;
    setFxTimer(fx, fxTimer(fx) - 1);
    if (fxTimer(fx) > 0) return;
    setFxTimer(fx, t.fxFlightTime);
    tFxSpawn s;
    s.type = kind;
    s.player = fx.player;
    s.xPix = s.dxPix = fx.get<int16_t>(pointOfs);
    s.yPix = s.dyPix = fx.get<int16_t>(uint16_t(pointOfs + 2));
    s.x = fx.xCel;
    s.y = fx.yCel;
    s.paramB = uint8_t(heading);
    if (isEffectType(kind)) createFx(s);  // a trail that cannot be created is skipped
}

void trail(tObject& fx, int heading) { trailAt(fx, heading, OFS_FX_START_X); }

// One step of flight by the effect's state (the line walk, the straight line
// or the guided missile); on arrival the explosion kind and the impact.
void fly(uint16_t id) {
    tObject& fx = objectPool[id];
    const uint8_t state = fx.state;
    if (flightStep(id, typeInfoOrEmpty(fx.tipo).fxSpeed) == 0) {
        if (state == FXST_FLIGHT || state == FXST_HOMING) trail(fx, fx.get<uint8_t>(OFS_FX_HEADING));
        else if (state == FXST_GUIDED) trail(fx, 0);
        return;
    }
    explode(fx);
    impact(id);
}


bool liveObject(uint16_t id) { return id != 0 && objectLists && objectLists->isLive(id); }

void markCells(uint16_t id) {
    if (effectHooks.markObjectCells) effectHooks.markObjectCells(id);
}

// The missile leaves the battle's list of missiles in flight; the last entry
// moves into its place.
void unlistMissile(uint16_t id) {
    const tMissileList& list = battleMissiles();
    for (int i = 0; i < list.count; ++i)
        if (list.ids[i] == id) return unlistMissileAt(i);
}

// The missile's wait ends: it comes out of hiding and falls on its cell, which
// its owner sees from then on (the radius is the last byte of the launcher's
// type record).
void missileWait(uint16_t id) {
    tObject& fx = objectPool[id];
    setFxTimer(fx, fxTimer(fx) - 1);
    if (fxTimer(fx) > 0) return;
    const uint16_t launcher = fx.get<uint16_t>(OFS_FX_SOURCE);
    if (liveObject(launcher) && objectPool[launcher].get<uint16_t>(OFS_LAUNCHED_MISSILE) == id)
        objectPool[launcher].set<uint16_t>(OFS_LAUNCHED_MISSILE, 0);
    unlistMissile(id);
    fx.state = FXST_FLIGHT;
    fx.flags &= ~OBJF_OFF_MAP;
    setFxTimer(fx, typeInfoOrEmpty(fx.tipo).fxFlightTime);
    if (fx.player == kNeutralPlayer || !lista || !lista->sightCounts(fx.player)) return;
    const int radius = cLista::sourceRadius(typeInfoOrEmpty(12).blastOuterRadius());
    lista->addSight(fx.get<uint8_t>(OFS_FX_TARGET_X), fx.get<uint8_t>(OFS_FX_TARGET_Y), radius, kFullDisc);
}

// A reveal marker held by a trigger switch starts shrinking once it is set.
void revealWait(tObject& fx) {
    if (!timerHooks.switchSet || !timerHooks.switchSet(fx.get<uint8_t>(OFS_FX_WORD))) return;
    fx.state = FXST_REVEAL;
    setFxTimer(fx, 1);
}

tPoint16 muzzleOf(const tObject& carrier) {
    const tTypeInfo& t = typeInfoOrEmpty(carrier.tipo);
    return {int16_t(carrier.xPix + int16_t(t.firePointX)), int16_t(carrier.yPix + int16_t(t.firePointY))};
}

void placeSprite(tObject& fx, tPoint16 p) {
    const tTypeInfo& t = typeInfoOrEmpty(fx.tipo);
    fx.xPix = int16_t(p.x + t.originX);
    fx.yPix = int16_t(p.y + t.originY);
}

// A mounted flame rides on its carrier's muzzle and turns and moves with it.
void stickToCarrier(uint16_t id) {
    tObject& fx = objectPool[id];
    const uint16_t c = fx.get<uint16_t>(OFS_FX_SOURCE);
    if (!liveObject(c)) return;
    const tObject& carrier = objectPool[c];
    const tTypeInfo& ct = typeInfoOrEmpty(carrier.tipo);
    const uint8_t part = ct.aimPart[0] < kTypeParts ? ct.aimPart[0] : 0;
    fx.set<uint8_t>(OFS_FX_HEADING, uint8_t(carrier.parts[part].pose & POSE_HEADING));
    fx.set<uint8_t>(OFS_FX_TARGET_X, carrier.xCel);
    fx.set<uint8_t>(OFS_FX_TARGET_Y, carrier.yCel);
    fx.xCel = carrier.xCel;
    fx.yCel = carrier.yCel;
    const tPoint16 m = muzzleOf(carrier);
    fx.set<int16_t>(OFS_FX_START_X, m.x);
    fx.set<int16_t>(OFS_FX_START_Y, m.y);
    fx.set<int16_t>(OFS_FX_END_X, m.x);
    fx.set<int16_t>(OFS_FX_END_Y, m.y);
    placeSprite(fx, m);
    markCells(id);
}

bool carrierGone(const tObject& fx) {
    const uint16_t c = fx.get<uint16_t>(OFS_FX_SOURCE);
    return !liveObject(c) || objectPool[c].state == ST_DYING;
}

// The carrier still plays one of its type's fire animations (a type without
// any counts as showing one, so its shots are not lost).
bool showsAttackFrame(const tObject& carrier) {
    const tTypeInfo& t = typeInfoOrEmpty(carrier.tipo);
    bool any = false;
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 6 && i < kTypeParts; ++i) {
            const uint8_t anim = t.fireAnim[w][i];
            if (anim == kNoAnim) continue;
            any = true;
            if (partAnim(carrier, i, PART_FRAME_CHANNEL) == anim) return true;
        }
    return !any;
}

// A shot that waits for its launcher's fire animation: launched when the wait
// ends, dropped when the launcher died or stopped firing meanwhile.
void launchWait(uint16_t id) {
    tObject& fx = objectPool[id];
    setFxTimer(fx, fxTimer(fx) - 1);
    if (fxTimer(fx) > 0) return;
    const uint16_t c = fx.get<uint16_t>(OFS_FX_SOURCE);
    if (!liveObject(c) || objectPool[c].state == ST_DYING || !showsAttackFrame(objectPool[c])) {
        endHolding(id);
        return;
    }
    fx.state = FXST_FLIGHT;
    fx.flags &= ~OBJF_OFF_MAP;
}

// A muzzle flash that rides on its source and strikes when it has played.
void followSource(uint16_t id) {
    tObject& fx = objectPool[id];
    if (animationDone(fx)) {
        impact(id);
        return;
    }
    const uint16_t c = fx.get<uint16_t>(OFS_FX_SOURCE);
    if (!liveObject(c)) return;
    fx.xPix = objectPool[c].xPix;
    fx.yPix = objectPool[c].yPix;
    fx.flags |= OBJF_REDRAW;
}

// A nova shard flies outward and strikes each time it crosses another cell
// width; its trail is laid at its end point.
void shardStep(uint16_t id) {
    tObject& fx = objectPool[id];
    const int before = fx.get<uint16_t>(OFS_FX_DISTANCE) / 48;
    if (lineStep(id, lineSpeed(id, typeInfoOrEmpty(fx.tipo).fxSpeed)) != 0) {
        explode(fx);
        endHolding(id);
        return;
    }
    trailAt(fx, fx.get<uint8_t>(OFS_FX_HEADING), OFS_FX_END_X);
    if (fx.get<uint16_t>(OFS_FX_DISTANCE) / 48 != before) impact(id);
}

// A beam between its carrier and its target, kept while it lasts and the
// target may still be hit.
void beamStep(uint16_t id) {
    tObject& fx = objectPool[id];
    const uint16_t c = fx.get<uint16_t>(OFS_FX_SOURCE), target = fx.get<uint16_t>(OFS_FX_TARGET);
    if (fxTimer(fx) == 0 || !liveObject(c) || isInvalidTarget(target, fx.player)) {
        endHolding(id);
        return;
    }
    const tObject& t = objectPool[target];
    const tTypeInfo& tt = typeInfoOrEmpty(t.tipo);
    const tPoint16 m = muzzleOf(objectPool[c]);
    const tPoint16 a{int16_t(t.xPix + int16_t(tt.aimPointX)), int16_t(t.yPix + int16_t(tt.aimPointY))};
    fx.set<int16_t>(OFS_FX_START_X, m.x);
    fx.set<int16_t>(OFS_FX_START_Y, m.y);
    fx.set<int16_t>(OFS_FX_END_X, a.x);
    fx.set<int16_t>(OFS_FX_END_Y, a.y);
    placeSprite(fx, a);
    fx.flags |= OBJF_REDRAW;
}
}  // namespace

void effectTurnAction(uint16_t id) {
    tObject& fx = objectPool[id];
    switch (fx.state) {
    case FXST_ATTACHED:
        if (effectLivesOn(id) == 0) removeEffect(id);  // the host is gone or the damage ran out
        break;
    case FXST_REVEAL: case FXST_SWEEP: case FXST_SWEEP_HOLD: case FXST_SWEEP_CLEAR: case FXST_CELL_WAIT:
    case FXST_AMBIENT:
        effectTurnStep(id);
        break;
    case FXST_MINE: case FXST_FREEZE_FIELD:
        if (fxTimer(fx) > 0) setFxTimer(fx, fxTimer(fx) - 1);
        armedLook(fx);
        break;
    case FXST_CLOUD:
        impact(id);
        setFxTimer(fx, fxTimer(fx) - 1);
        if (fxTimer(fx) <= 0) {
            setPartAnim(fx, 0, 2);
            fx.state = FXST_CLOUD_END;
        }
        break;
    case FXST_MOUNTED: case FXST_BEAM:
        if (fxTimer(fx) > 0) {
            impact(id);
            setFxTimer(fx, fxTimer(fx) - 1);
        }
        break;
    case FXST_MISSILE_WAIT: missileWait(id); break;
    case FXST_REVEAL_WAIT: revealWait(fx); break;
    case FXST_TIMED:
        if (fx.stateTimer != 0 && --fx.stateTimer == 0) {
            fx.stateTimer = typeInfoOrEmpty(fx.tipo).fxTimer;
            setPartAnim(fx, 0, partAnim(fx, 0, PART_FRAME_CHANNEL));
            if (animationDone(fx)) removeEffect(id);
        }
        break;
    default: break;
    }
}

void effectStepAction(uint16_t id) {
    tObject& fx = objectPool[id];
    switch (fx.state) {
    case FXST_IMPACT: explode(fx, OFS_FX_START_X); impact(id); break;
    case FXST_FLIGHT: case FXST_LINE: case FXST_GUIDED: fly(id); break;
    case FXST_HOMING:
        effectStep(id);
        fly(id);
        break;
    case FXST_SMOKE:
        setFxTimer(fx, fxTimer(fx) - 1);
        if (fxTimer(fx) <= 0) {
            setFxTimer(fx, 1);
            if (passServices.smokeDrift) passServices.smokeDrift(id);
        }
        if (animationDone(fx)) removeEffect(id);
        break;
    case FXST_ANIMATION: case FXST_FADE:
        if (animationDone(fx)) removeEffect(id);
        break;
    case FXST_MINE: case FXST_FREEZE_FIELD: stepHazard(id); break;
    case FXST_DOMINATION: case FXST_SHIELD: case FXST_CARRIED:
        effectStep(id);
        break;
    case FXST_CLOUD_END:
        if (animationDone(fx)) {
            releaseObject(fx.get<uint16_t>(OFS_FX_SOURCE));
            removeEffect(id);
        }
        break;
    case FXST_MOUNTED:
        stickToCarrier(id);
        // A flame cannot ride on a carrier that died, and its reference would
        // keep the dead carrier from being freed: it ends with its carrier.
        if (animationDone(fx) || carrierGone(fx)) endHolding(id);
        break;
    case FXST_LAUNCH_WAIT: launchWait(id); break;
    case FXST_FOLLOW_SOURCE: followSource(id); break;
    case FXST_SHARD: shardStep(id); break;
    case FXST_BEAM: beamStep(id); break;
    case FXST_DELAYED_IMPACT:
        setFxTimer(fx, fxTimer(fx) - 1);
        if (fxTimer(fx) <= 0) {
            impact(id);
            // Both held objects go back here: the animation that follows
            // ends without releasing anything.
            releaseObject(fx.get<uint16_t>(OFS_FX_SOURCE));
            releaseObject(fx.get<uint16_t>(OFS_FX_TARGET));
            fx.set<uint16_t>(OFS_FX_SOURCE, 0);
            fx.set<uint16_t>(OFS_FX_TARGET, 0);
            fx.state = FXST_ANIMATION;
        }
        break;
    case FXST_AMBIENT_ANIM:
        if (animationDone(fx)) {
            const int d = typeInfoOrEmpty(fx.tipo).fxDuration;
            fx.state = FXST_AMBIENT;
            setFxTimer(fx, (d > 0 ? rnd->nextInt(5 * d) : 0) + 5 * d);  // draw: ambient delay
        }
        break;
    default: break;
    }
}
