// The per-step pass over the battle's objects and the per-unit order step.
#include "world/combat/object_actions_effects.h"
#include "world/life/object_actions.h"

#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "objects/order_queue.h"
#include "world/combat/ability_energy.h"
#include "world/combat/damage.h"
#include "world/combat/effects.h"
#include "world/combat/impact.h"
#include "world/combat/weapons.h"
#include "world/combat/wind_fire.h"
#include "world/economy/research_tree.h"
#include "world/mirror_check.h"
#include "world/movement/move_grid.h"
#include "world/life/object_timers.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"
#include "world/looks/sprite_parts.h"
#include "world/looks/visual_state.h"
#include "world/life/unit_behaviours.h"
#include "world/life/unit_step.h"

tPassPhases passPhases;
tPassServices passServices;
tActionHooks actionHooks;

void installPassServices() {
    passServices.stepOrder = stepOrder;
    passServices.leaveOrder = [](uint16_t u, const tOrder& next) { leaveOrder(u, next); };
    passServices.startOrder = [](uint16_t u, const tOrder& next) {
        tOrder copy = next;
        startOrder(u, copy);
    };
    passServices.weaponRange = weaponRange;
    passServices.canAttackLayer = canAttackLayer;
    passServices.isInvalidTarget = isInvalidTarget;
    passServices.clearOrders = [](uint16_t id) {
        if (orderQueue) orderQueue->clearOrders(id);
    };
    passServices.fireAt = [](uint16_t u, uint16_t t, int moving) { attackStep(u, t, moving != 0); };
    passServices.abilityTurn = abilityTurn;
    passServices.killObject = killObject;
    passServices.destroyObject = [](uint16_t id, int32_t p, uint16_t cause) { destroyObject(id, p, cause); };
    passServices.impact = impactEffect;
    passServices.wind = updateWind;
    passServices.spreadFire = spreadFire;
    passServices.smokeDrift = driftSmoke;
    passServices.effectTurn = effectTurnAction;
    passServices.effectStep = effectStepAction;
    passServices.followStep = followStep;
    passServices.setEffectStrength = [](uint16_t fx, uint16_t v) { objectPool[fx].set<uint16_t>(FXOFS_STRENGTH, v); };
    passServices.animateObject = stepObjectParts;
    passServices.restartPartAnimations = [](uint16_t id) {
        tObject& o = objectPool[id];
        const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
        for (int n = 0; n < t.partCount && n < kTypeParts; ++n) setPartAnim(o, n, t.idleAnim[n] & ANIM_INDEX);
    };
    passServices.turnPartRandomly = [](uint16_t id, int part, int heading) {
        setPartWantedHeading(objectPool[id], part, heading);
    };
}

void stepObjectParts(uint16_t id) { stepParts(objectPool[id]); }

tPhaseWraps advanceStepPhases(tPassPhases& phases) {
    tPhaseWraps w;
    phases.stepPhase = (phases.stepPhase + 1) & 31;
    if (++phases.moveCount >= 32) {
        phases.moveCount = 0;
        phases.movePhase = (phases.movePhase + 1) & 15;
        w.move32 = true;
    }
    if (++phases.bobCount >= 2) {
        phases.bobCount = 0;
        phases.bobPhase = (phases.bobPhase + 1) & 15;
        w.bob2 = true;
    }
    if (++phases.animCount >= 4) {
        phases.animCount = 0;
        phases.animPhase = (phases.animPhase + 1) & 15;
        w.anim4 = true;
    }
    return w;
}

namespace {

bool researchDone(int32_t research, int32_t player) {
    return researchTree && researchTree->isCompleted(research, player) != 0;
}

const tTypeInfo& typeOf(const tObject& o) { return typeInfoOrEmpty(o.tipo); }

bool ownerLost(int32_t player) { return players && players->hasLost(player); }

// Can the object fire at air targets (the attack choice's own copy of the rule).
bool hitsAir(const tObject& b) {
    if (passServices.canAttackLayer) return passServices.canAttackLayer(uint16_t(&b - objectPool), WEAPON_LAYER_AIR) != 0;
    switch (b.tipo) {
    case 10: return true;
    case 9: return researchDone(41, b.techOwner);
    case 28: return researchDone(114, b.techOwner);
    case 33: return researchDone(116, b.techOwner);
    default: return false;
    }
}

void stopHelping(uint16_t id, tObject& u) {
    giveBackCurrentOrderRef(u, u.order.obj);
    u.order = u.savedOrder;
    if (moveGrid) moveGrid->stopUnit(id);
}

void fallBackToGuard(uint16_t id, tObject& u) {
    u.flags |= OBJF_READY;
    const tOrder guard{ORDEM_GUARD, u.xNext, u.yNext, 0, PATH_NONE};
    if (passServices.leaveOrder) passServices.leaveOrder(id, guard);
    if (passServices.startOrder) passServices.startOrder(id, guard);
}

// The unit leaves the guard map to move toward its order cell.
void startMoving(uint16_t id, tObject& u) {
    if (lista) lista->removeGuard(id);
    u.stMoveGuard = ST_MOVE;
    if (moveGrid) moveGrid->detachUnit(id);
}

// A random heading for one sprite part of an idle unit or building.
void idleLook(uint16_t id, const tObject& u, bool wrapped32, int32_t movePhase) {
    if (u.tipo == 50 || u.tipo == 51) {
        if (wrapped32 && ((id ^ movePhase) & 7) == 0) idleAbility(id);
        return;
    }
    // The phase first: it lets one unit in 512 steps through, and the
    // other tests only read.
    if (!wrapped32 || (id & 15) != movePhase) return;
    const tTypeInfo& t = typeOf(u);
    const bool turret = u.tipo == 18 || u.tipo == 42 || u.tipo == 43;
    if (turret && (u.state == ST_INCOMPLETE || u.state == ST_DEMOLISHED)) return;
    if (!turret && t.kind != TYPEKIND_UNIT) return;
    const int part = turret ? 0 : (t.mainPart == kNoPart ? 0 : t.mainPart);
    const int heading = rnd->nextInt(16);  // draw: idle look
    if (passServices.turnPartRandomly) passServices.turnPartRandomly(id, part, heading);
}

void guardMachine(uint16_t id, tObject& u, bool wrapped32, int32_t movePhase, int32_t stepPhase) {
    uint16_t b = lista ? lista->guardBest[id] : 0;
    // A best target that is no longer on the unit list counts as gone.
    if (b != 0 && (!objectLists || !objectLists->isUnit(b))) b = 0;
    switch (u.stMoveGuard) {
    case ST_GUARD_WAITING:
        if (b != 0) u.stMoveGuard = canStrikeBack(b, id) ? ST_GUARD_ATACANDO : ST_GUARD_ATACANDO_INDEFESO;
        else if (!(u.flags & OBJF_OFF_MAP)) idleLook(id, u, wrapped32, movePhase);
        break;
    case ST_GUARD_ATACANDO:
    case ST_GUARD_ATACANDO_INDEFESO:
        if (b == 0) {
            u.stMoveGuard = ST_GUARD_WAITING;
            break;
        }
        u.stMoveGuard = canStrikeBack(b, id) ? ST_GUARD_ATACANDO : ST_GUARD_ATACANDO_INDEFESO;
        if (passServices.fireAt) passServices.fireAt(id, b, 0);
        break;
    case ST_GUARD_BLOCKED: u.stMoveGuard = ST_GUARD_WAITING; break;
    case ST_MOVE: stepMovement(id, stepPhase); break;
    default: break;
    }
}

}  // namespace

bool canStrikeBack(uint16_t target, uint16_t unit) {
    if (!isObjectIdInRange(target) || !isObjectIdInRange(unit)) return false;
    const tObject& b = objectPool[target];
    if (ownerLost(b.player)) return false;
    const uint8_t c = uint8_t(layerClass(unit));
    const tTypeInfo& t = typeOf(b);
    if (isCombatObject(target) && (t.weaponMask[0] & c)) return true;
    return hitsAir(b) && (t.weaponMask[1] & c) != 0;
}

namespace {

// The checking build steps the order anyway and stops where that would have
// answered otherwise, changed the record or drawn a number.
void checkOrderMovesOn(uint16_t id) {
    if constexpr (world::kCheckMirrors) {
        const tObject before = objectPool[id];
        const int64_t draws = rnd ? rnd->draws() : 0;
        const int r = stepOrder(id);
        const bool same = std::memcmp(&before, &objectPool[id], sizeof before) == 0;
        VESKARN_MIRROR_CHECK(r == STEP_MOVE && same && (rnd ? rnd->draws() : 0) == draws,
                             "the order step of a unit on its way to a guard cell");
    }
}

// What the step pass knows of every unit of one step: the wrapped phases,
// whether the installed order step and part stepper are the game's own (no
// hook changes within a step), and whether the unit is known to be a live
// unit of the walk (nothing before its order step could free it).
struct tUnitStepContext {
    tPhaseWraps w;
    bool ownOrderStep = false;
    bool ownPartsStep = false;
    bool walkedLive = false;
};

// The unit's order step. A unit on a guard order whose order cell lies two
// cells or more ahead, most of a crowd on its way, is answered here: the
// guard handler would only tell it to move on. Tests that install their own
// order step take it. Inline: the step pass asks it for most units.
[[gnu::always_inline]] inline int orderStep(uint16_t id, const tObject& u, const tUnitStepContext& c) {
    if (!c.ownOrderStep) return passServices.stepOrder ? passServices.stepOrder(id) : 0;
    if (u.freeze == 0 && isGuardCode(u.order.order) && guardFarFromOrderCell(u) &&
        (c.walkedLive || isValidObjectId(id))) {
        checkOrderMovesOn(id);
        return STEP_MOVE;
    }
    return stepOrder(id);
}

// The order step's answers other than a move of a unit already on its way;
// kept out of line so that the common case takes no frame of its own.
[[gnu::noinline]] int unitOrderResult(uint16_t id, tObject& u, int r, bool wrapped32, int32_t movePhase,
                                      int32_t stepPhase) {
    int result = 0;
    switch (r) {
    case 3:
        if (u.order.order == ORDEM_HELP) {
            stopHelping(id, u);
        } else {
            fallBackToGuard(id, u);
            result = 1;
        }
        break;
    case 0:
        if (u.stMoveGuard == ST_MOVE) {
            stepMovement(id, stepPhase);
        } else {
            u.stMoveGuard = ST_GUARD_WAITING;
            result = 1;
        }
        break;
    case 2:
        if (u.stMoveGuard == ST_MOVE || u.stMoveGuard == ST_GUARD_BLOCKED) {
            if (!blockedWaits(id, u, stepPhase)) stepMovement(id, stepPhase);
        } else {
            startMoving(id, u);
        }
        break;
    case 1:
        if (u.freeze == 0) guardMachine(id, u, wrapped32, movePhase, stepPhase);
        break;
    default: break;
    }
    if (!noGuardPositionToReset(u)) resetGuardPosition(id);
    return result;
}

// Inline: the step pass runs it for every unit in the frame of its own walk.
[[gnu::always_inline]] inline int unitOrderStep(uint16_t id, tObject& u, const tUnitStepContext& c,
                                                 int32_t movePhase, int32_t stepPhase) {
    const bool wrapped32 = c.w.move32;
    const int r = orderStep(id, u, c);
    // Most of a crowd on its way: told to move on while it moves or waits blocked.
    if (r == STEP_MOVE && (u.stMoveGuard == ST_MOVE || u.stMoveGuard == ST_GUARD_BLOCKED)) {
        if (!blockedWaits(id, u, stepPhase)) stepMovement(id, stepPhase);
        if (!noGuardPositionToReset(u)) resetGuardPosition(id);
        return 0;
    }
    return unitOrderResult(id, u, r, wrapped32, movePhase, stepPhase);
}

}  // namespace

namespace {

tUnitStepContext contextOfStep(const tPhaseWraps& w) {
    tUnitStepContext c;
    c.w = w;
    c.ownOrderStep = passServices.stepOrder == stepOrder;
    c.ownPartsStep = passServices.animateObject == stepObjectParts;
    return c;
}

}  // namespace

int stepUnitOrder(uint16_t id, bool wrapped32, int32_t movePhase, int32_t stepPhase) {
    tPhaseWraps w;
    w.move32 = wrapped32;
    checkStandingMoveTarget(objectPool[id]);
    return unitOrderStep(id, objectPool[id], contextOfStep(w), movePhase, stepPhase);
}

namespace {

void takeoffStep(tObject& u) {
    if (u.altitude == 0) {
        u.flags |= OBJF_COMMANDABLE;
        u.state = ST_GUARD;
        u.order.order = ORDEM_GUARD;
        return;
    }
    u.altitude = uint8_t(u.altitude > 2 ? u.altitude - 2 : 0);
    u.flags |= OBJF_REDRAW;
}

void stateAction(uint16_t id, tObject& u) {
    switch (u.state) {
    case ST_ATTACK: case ST_INCINERATE:
        if (u.state == ST_INCINERATE) incinerateStep(id);
        else if (passServices.fireAt) passServices.fireAt(id, u.order.obj, 0);
        break;
    case ST_INIT_BUILD: arriveBuildSite(id); break;
    case ST_INIT_REPAIR: arriveRepair(id); break;
    case ST_INIT_DEMOLISH: arriveDemolish(id); break;
    case ST_INIT_GATHER: arriveGather(id); break;
    case ST_INIT_RETURN: arriveDropOff(id); break;
    case ST_CRITTER: case ST_ABOMINABLE: case ST_ESCAPING: critterStep(id); break;
    case ST_LOAD: case ST_LOAD_DOWN: case ST_LOAD_UP: loadStep(id); break;
    case ST_UNLOAD: case ST_UNLOAD_DOWN: case ST_UNLOAD_UP: unloadStep(id); break;
    case ST_TAKEOFF: takeoffStep(u); break;
    case ST_HARASS_ATTACK: case ST_HARASS_RETREAT: harassStep(id); break;
    case ST_GOTO_MARKET: marketReceives(id); break;
    case ST_DOMINATION: dominationStep(id); break;
    case ST_INCUBATION: incubationStep(id); break;
    case ST_MORPH_ABOMINABLE: morphAbominableStep(id); break;
    case ST_INCENDIARY: incendiaryStep(id); break;
    case ST_ABO_BIRTH: aboBirthStep(id); break;
    case ST_MORPH: morphStep(id); break;
    case ST_RADIOACTIVE_FOG: radioactiveFogStep(id); break;
    case ST_INIT_STEAL: arriveSteal(id); break;
    case ST_GOTO_RECYCLE: gotoRecycleStep(id); break;
    case ST_GOTO_REPAIR: gotoRepairStep(id); break;
    case ST_UNLOAD_RB: unloadRbStep(id); break;
    case ST_DD_INFRA: infraStep(id); break;
    case ST_LOAD_RB: case ST_LOADING_RB: loadRbStep(id); break;
    case ST_KAMIKAZE:
        if (passServices.destroyObject) passServices.destroyObject(id, kNeutralPlayer, DEATH_DESTROYED);
        break;
    default:
        if (u.state >= ST_INSTALL_FREEZE && u.state <= ST_INSTALL_FREEZE_END) installFreezeStep(id);
        break;
    }
}

bool hovers(const tObject& u) {
    switch (u.tipo) {
    case 9: case 10: case 30: case 31: case 32: case 33: case 34: case 35: return true;
    case 8:
        return u.state != ST_LOAD_DOWN && u.state != ST_LOAD_UP && u.state != ST_UNLOAD_DOWN &&
               u.state != ST_UNLOAD_UP;
    default: return false;
    }
}

// The weapons' reload countdowns run every step, so a weapon fires again
// its reload delay in steps after the last shot; stealth's fade counters are
// these same two bytes.
void reloadCountdowns(tObject& u) {
    // Both bytes at once: most units have no countdown running.
    uint16_t both;
    std::memcpy(&both, u.reload, sizeof both);
    if (both == 0) return;
    for (int w = 0; w < 2; ++w)
        if (u.reload[w] > 0) u.reload[w] = uint8_t(u.reload[w] - 1);
}

// A unit standing guard on its own cell with nothing to do: no target, no
// route, no cell to return to, and its idle look not due this step. Its order
// step would change nothing and leave the state's action out, so most of a
// standing crowd skips it. Tests that install their own order step take the
// whole road.
bool standsIdle(uint16_t id, const tObject& u, const tUnitStepContext& c) {
    if (u.order.order != ORDEM_GUARD || u.stMoveGuard != ST_GUARD_WAITING || u.freeze != 0) return false;
    if (u.xMem != 0 || u.yMem != 0 || !c.ownOrderStep) return false;
    if (!lista || lista->guardBest[id] != 0 || (!c.walkedLive && !objectLists->isUnit(id))) return false;
    const tPhaseWraps& w = c.w;
    if (w.move32 && ((id & 15) == passPhases.movePhase || u.tipo == 50 || u.tipo == 51)) return false;
    return guardStandsStill(u);
}

// The checking build runs the skipped step anyway and stops where it would
// have changed the record, drawn a number or asked for the state's action.
void checkIdleSkip(uint16_t id, const tUnitStepContext& c) {
    if constexpr (world::kCheckMirrors) {
        const tObject before = objectPool[id];
        const int64_t draws = rnd ? rnd->draws() : 0;
        const int result = stepUnitOrder(id, c.w.move32, passPhases.movePhase, passPhases.stepPhase);
        const bool same = std::memcmp(&before, &objectPool[id], sizeof before) == 0;
        VESKARN_MIRROR_CHECK(result == 0 && same && (rnd ? rnd->draws() : 0) == draws,
                             "a standing unit's skipped order step");
    }
}

// The parts of each unit with its type as they stood still, and the step
// that saw them so. Whether parts may step depends on nothing else but the
// type's record, so parts and type found the same one step later still stand
// still, and most of a standing crowd skips the walk over its parts. A record
// seen two steps ago or more, or under another type table, is asked again.
// Two keys to a cache line and none across two; their steps lie apart, in a
// small table the pass reads first.
struct alignas(32) tRestingKey {
    uint64_t key[4];
};
tRestingKey restingKeys[kObjectPoolSize];
uint32_t restingSeen[kObjectPoolSize];
uint32_t restingStep = 2;  // entries start at step 0: none is taken as seen
const tTypeInfo* restingTable = nullptr;

// The record's first 32 bytes are the parts and the two bytes of drawFlags:
// four plain loads, with the type in place of drawFlags.
void restingPartsKey(const tObject& u, uint64_t (&key)[4]) {
    static_assert(offsetof(tObject, parts) == 0 && sizeof u.parts == 30 && offsetof(tObject, drawFlags) == 30,
                  "the parts and the type fill four words");
    std::memcpy(key, u.bytes(), sizeof key);
    key[3] = (key[3] & 0x0000FFFFFFFFFFFFull) | uint64_t(u.tipo) << 48;
}

// Whether the unit's parts and type are the ones of the key, compared in
// place: the record's first 32 bytes, with the type in place of drawFlags.
bool sameRestingKey(const tObject& u, const tRestingKey& k) {
#if defined(__SSE2__)
    const auto* bytes = reinterpret_cast<const __m128i*>(u.bytes());
    const auto* words = reinterpret_cast<const __m128i*>(k.key);
    const __m128i low = _mm_loadu_si128(bytes);
    const __m128i high = _mm_insert_epi16(_mm_loadu_si128(bytes + 1), u.tipo, 7);
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(low, _mm_load_si128(words)),
                                       _mm_cmpeq_epi8(high, _mm_load_si128(words + 1)));
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    uint64_t now[4];
    restingPartsKey(u, now);
    return ((now[0] ^ k.key[0]) | (now[1] ^ k.key[1]) | (now[2] ^ k.key[2]) | (now[3] ^ k.key[3])) == 0;
#endif
}

// Called once a step, before the walk.
void advanceRestingStep() {
    restingStep += 1;
    if (restingTable != typeInfoTable) {
        restingTable = typeInfoTable;
        restingStep += 2;
    }
}

}  // namespace

void forgetRestingParts() {
    std::memset(restingKeys, 0, sizeof restingKeys);
    std::memset(restingSeen, 0, sizeof restingSeen);
    restingStep = 2;
    restingTable = nullptr;
}

namespace {

bool partsStillRest(uint16_t id, const tObject& u) {
    if (restingSeen[id] + 1 != restingStep || !sameRestingKey(u, restingKeys[id])) return false;
    restingSeen[id] = restingStep;
    return true;
}

void notePartsRest(uint16_t id, const tObject& u) {
    restingPartsKey(u, restingKeys[id].key);
    restingSeen[id] = restingStep;
}

// The step of a unit's parts; the installed stepper is asked inline whether
// the parts have anything to do, and the checking build steps the skipped
// ones anyway and stops where that would have changed the record.
void animateUnit(uint16_t id, tObject& u, const tUnitStepContext& c) {
    if (!c.ownPartsStep) {
        if (passServices.animateObject) passServices.animateObject(id);
        return;
    }
    if (partsStillRest(id, u)) {
        VESKARN_MIRROR_CHECK(!partsMayStep(u, typeOf(u)), "parts seen standing still a step ago");
    } else if (partsMayStep(u, typeOf(u))) {
        stepParts(u);
        return;
    } else if (!(u.flags & OBJF_OFF_MAP)) {
        notePartsRest(id, u);
    }
    if constexpr (world::kCheckMirrors) {
        const tObject before = u;
        stepParts(u);
        VESKARN_MIRROR_CHECK(std::memcmp(&before, &u, sizeof before) == 0, "the parts of a unit that skipped its step");
    }
}

void unitStep(uint16_t id, tUnitStepContext& c) {
    tObject& u = objectPool[id];
    if (u.tipo >= 224 && u.tipo <= 254) {
        if (passServices.animateObject) passServices.animateObject(id);
        return;
    }
    reloadCountdowns(u);
    if (u.freeze != 0 && typeOf(u).kind == TYPEKIND_UNIT) return;
    // A unit handed out by the walk is live; only its ability step could
    // free it before its order step.
    c.walkedLive = u.tipo != 28;
    if (!c.walkedLive) stepAbility(id);
    VESKARN_MIRROR_CHECK(!c.walkedLive || (isValidObjectId(id) && objectLists->isUnit(id)),
                         "a unit of the step pass's walk is live");
    VESKARN_MIRROR_CHECK(c.ownOrderStep == (passServices.stepOrder == stepOrder) &&
                             c.ownPartsStep == (passServices.animateObject == stepObjectParts),
                         "the step pass's installed steps");
    const tPhaseWraps& w = c.w;
    // Given back here for every unit, before the skip: a standing guard
    // whose order step is skipped would otherwise hold a dying target for
    // good.
    checkStandingMoveTarget(u);
    if (standsIdle(id, u, c)) checkIdleSkip(id, c);
    else if (unitOrderStep(id, u, c, passPhases.movePhase, passPhases.stepPhase) == 1) stateAction(id, u);
    if (w.bob2 && (id & 15) == passPhases.bobPhase && u.stMoveGuard != ST_MOVE && u.state != ST_TAKEOFF &&
        hovers(u)) {
        u.altitude ^= 1;
        u.flags |= OBJF_REDRAW;
    }
    if (u.statusFlags & STATUSF_LOOK_CHANGED) updateLook(id, w.anim4, passPhases.animPhase);
    animateUnit(id, u, c);
}

}  // namespace

void updateObjectActions() {
    if (!objectLists) return;
    if (moveGrid) moveGrid->payExpansionDebt();
    tUnitStepContext c = contextOfStep(advanceStepPhases(passPhases));
    advanceRestingStep();
    objectLists->beginFxWalk();
    for (uint16_t fx = objectLists->nextFx(); fx != 0; fx = objectLists->nextFx()) {
        if (passServices.effectStep) passServices.effectStep(fx);
        // An effect that ended in its action is not animated any more.
        if (objectLists->isFx(fx) && passServices.animateObject) passServices.animateObject(fx);
    }
    objectLists->beginUnitWalk();
    for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit()) unitStep(id, c);
    objectLists->beginFxWalk();
    for (uint16_t fx = objectLists->nextFx(); fx != 0; fx = objectLists->nextFx()) {
        const uint8_t st = objectPool[fx].state;
        if ((st == 133 || st == 136 || st == 144 || st == 150) && passServices.followStep) passServices.followStep(fx);
    }
    if (actionHooks.flushSounds) actionHooks.flushSounds();
}
