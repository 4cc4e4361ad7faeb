// The per-turn and per-step actions of effects by their state: timers,
// flight, impacts and the ends of the effects the object passes drive.
#include "base/random.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/effects.h"
#include "world/lista.h"
#include "world/mines_barriers.h"
#include "world/object_actions.h"
#include "world/object_creation.h"
#include "world/sprite_parts.h"
#include "world/wind_fire.h"

namespace {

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

// Spawns the explosion kind (follow-up 0) at the aim point.
void explode(const tObject& fx) {
    const uint16_t kind = typeInfoOrEmpty(fx.tipo).fxFollowUp[0];
    if (kind == 0 || kind == kNoneWord) return;
    tFxSpawn s;
    s.type = kind;
    s.player = fx.player;
    // Targeted kinds read the spawn pixel, animations the offset pixel.
    s.xPix = s.dxPix = fx.get<int16_t>(OFS_FX_END_X);
    s.yPix = s.dyPix = fx.get<int16_t>(OFS_FX_END_Y);
    s.x = fx.get<uint8_t>(OFS_FX_TARGET_X);
    s.y = fx.get<uint8_t>(OFS_FX_TARGET_Y);
    createFx(s);
}

// While flying, a type with a trail kind counts its timer down and spawns the
// trail at the walk point when it runs out (types 140 and 148 lay their trail
// by distance inside the line walk instead).
void trail(tObject& fx, int heading) {
    const tTypeInfo& t = typeInfoOrEmpty(fx.tipo);
    const uint16_t kind = t.fxFollowUp[1];
    if (kind == 0 || kind == kNoneWord || fx.tipo == 140 || fx.tipo == 148) return;
    setFxTimer(fx, fxTimer(fx) - 1);
    if (fxTimer(fx) > 0) return;
    setFxTimer(fx, t.fxFlightTime);
    tFxSpawn s;
    s.type = kind;
    s.player = fx.player;
    s.xPix = s.dxPix = fx.get<int16_t>(OFS_FX_START_X);
    s.yPix = s.dyPix = fx.get<int16_t>(OFS_FX_START_Y);
    s.x = fx.xCel;
    s.y = fx.yCel;
    s.paramB = uint8_t(heading);
    if (isEffectType(kind)) createFx(s);  // a trail that cannot be created is skipped
}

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
    case FXST_IMPACT: explode(fx); impact(id); break;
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
        if (animationDone(fx)) endHolding(id);
        break;
    case FXST_DELAYED_IMPACT:
        setFxTimer(fx, fxTimer(fx) - 1);
        if (fxTimer(fx) <= 0) {
            impact(id);
            releaseObject(fx.get<uint16_t>(OFS_FX_SOURCE));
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
