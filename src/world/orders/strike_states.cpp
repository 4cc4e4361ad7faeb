// Strike states: aiming and firing the one shot each order pays
// for with ability energy, the energy steal, and the automatic choice of
// targets and cells for units that use these orders by themselves.
#include "world/orders/strike_states.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/ability_energy.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/damage.h"
#include "world/combat/effects.h"
#include "world/combat/weapons.h"
#include "world/economy/power_grid.h"
#include "world/works/upkeep_production.h"
#include "world/map/cell_grid.h"
#include "world/life/map_presence.h"
#include "world/movement/move_grid.h"
#include "world/life/object_creation.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/orders/order_start_parts.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"
#include "world/looks/sprite_parts.h"
#include "world/life/unit_behaviours.h"

namespace {

// Converts whole points of ability energy to sp, a 16.16 fixed-point number that the steps and the
// automatic orders here share. An autoXxx function picks a target or cell and gives the order; the
// matching step is then called repeatedly, aims weapon 0, creates an effect and takes the price
// from sp. An aim that is not ready leaves the order standing for the next call. Energy is charged
// after the effect exists, so a failed createFx costs nothing.
constexpr int32_t kPoint = 65536;

tObject* liveObject(uint16_t id) { return isValidObjectId(id) ? &objectPool[id] : nullptr; }
const tTypeInfo& typeOf(const tObject& o) { return typeInfoOrEmpty(o.tipo); }
int32_t wholeSp(const tObject& o) { return o.sp >> 16; }
int32_t capacityOf(const tObject& o) { return abilityCapacity(o); }
// Compares whole points and ignores the fraction. The match is exact, so it relies on sp not
// passing the capacity, the same ceiling stealStep clamps to.
bool spFull(const tObject& o) { return wholeSp(o) == capacityOf(o); }

// Leaving must come before starting: cleanup such as leaveSteal reads the old order.obj, which the
// new order replaces.
void order(uint16_t id, tOrder next) {
    leaveOrder(id, next);
    startOrder(id, next);
}

void tellLimit(const tObject& o) {
    if (isLocalPlayer(o.player) && behaviourHooks.showText) behaviourHooks.showText(441, 232, false);
}

void fired(tObject& o) { o.statusFlags |= STATUSF_FIRED; }
void worked(tObject& o) { o.flags |= OBJF_STATUS_DIRTY; }

// Aims weapon 0 at the target object, or at the order cell when it is 0.
bool aim(uint16_t id, uint16_t target, tAim& a) {
    const tObject& o = objectPool[id];
    a.x = o.order.x;
    a.y = o.order.y;
    // Middle of the order cell, with cells 48 pixels wide and 24 high: cell (10, 5) gives pixel
    // (504, 132).
    a.xPix = int16_t(a.x * 48 + 24);
    a.yPix = int16_t(a.y * 24 + 12);
    if (target != 0) {
        // A target replaces the order cell with its next cell, while the pixels are those where it
        // is drawn now.
        a.x = objectPool[target].xNext;
        a.y = objectPool[target].yNext;
        a.xPix = objectPool[target].xPix;
        a.yPix = objectPool[target].yPix;
    }
    // On false the steps return with nothing spent and the order still in place, so the next call
    // aims again.
    return aimWeapon(id, target, 0, a, false);
}

// The shot: an effect from the unit toward the aim, carrying `value`.
uint16_t fire(uint16_t id, uint16_t type, uint16_t target, const tAim& a, uint16_t value) {
    const tObject& o = objectPool[id];
    const tTypeInfo& t = typeOf(o);
    tFxSpawn s;
    s.type = type;
    s.src = id;
    s.target = target;
    s.x = a.x;
    s.y = a.y;
    s.xPix = a.xPix;
    s.yPix = a.yPix;
    // The effect starts with the heading of the part that carries weapon 0. A part number outside
    // the table means there is no such part, and heading 0 is used.
    const uint8_t part = t.aimPart[0];
    s.paramB = part < kTypeParts ? uint8_t(o.parts[part].pose & POSE_HEADING) : 0;
    s.damage = value;
    s.player = o.player;
    // Answers 0 when no effect could be created; callers test this before they touch sp.
    return createFx(s);
}

// The byte naming the player that incubated a critter (8: none).
uint16_t incubatorOffset(const tObject& o) { return o.tipo == 50 ? OFS_INCUBATOR : OFS_CRITTER_MARK; }

}  // namespace

bool populationFull(int32_t player, int side) { return atUnitLimit(player, side); }

// --- domination and incubation ----------------------------------------------------------

namespace {

// The victim is taken over: a hologram vanishes, a disguise falls, a
// critter changes sides, anything else gets a domination marker. False when
// the marker could not be created (nothing is spent then).
bool dominate(uint16_t id, uint16_t victim) {
    tObject& v = objectPool[victim];
    // Tested before the type, so a hologram of a type 50 or 51 unit dies here and does not change
    // sides or drop a disguise.
    if (v.flags & OBJF_HOLOGRAM) {
        deathEffects(victim);
        killObject(victim);
    } else if (v.tipo == 51 && v.fxAttached != 0) {
        endDisguise(victim);
    } else if (v.tipo == 50) {
        changeOwner(victim, objectPool[id].player);
    } else {
        tFxSpawn s;
        // The branches above succeed without creating a marker; from here on success depends on
        // createFx.
        s.type = typeOf(v).ground ? 89 : 90;
        s.src = id;
        s.target = victim;
        s.player = objectPool[id].player;
        return createFx(s) != 0;
    }
    return true;
}

}  // namespace

// Runs one domination attempt. A vanished victim, a full population, missing energy or an
// unsuitable victim ends the order unpaid; an unfinished aim is the one exit that keeps it.
void dominationStep(uint16_t id) {
    tObject* o = liveObject(id);
    const uint16_t victim = o ? o->order.obj : 0;
    if (!o) return;
    const tObject* v = liveObject(victim);
    if (!v) {
        sendToGuard(id);
        return;
    }
    // The limit is checked for the victim's side, since that is the count the captured unit would
    // join.
    if (populationFull(o->player, typeSide(*v))) {
        tellLimit(*o);
        sendToGuard(id);
        return;
    }
    const int32_t cost = typeOf(*o).u16At(613);
    const bool hostileDisguise = v->tipo == 51 && !isAllied(id, victim);
    // A victim with an attached effect is refused, except a type 51 unit that is not allied: there
    // dominate answers the effect by ending the disguise.
    if (wholeSp(*o) < cost || (v->fxAttached != 0 && !hostileDisguise)) {
        sendToGuard(id);
        return;
    }
    tAim a;
    if (!aim(id, victim, a)) return;
    // Widened to 64 bits because the cost is a 16-bit field: 65535 * 65536 is 4294901760, beyond
    // int32_t. If dominate fails the energy stays, but the order still ends below.
    if (dominate(id, victim)) o->sp = int32_t(int64_t(o->sp) - int64_t(cost) * kPoint);
    sendToGuard(id);
    setPartAnim(*o, 0, 2);
    fired(*o);
    playAt(*o, 275);
}

void incubationStep(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return;
    const uint16_t victim = o->order.obj;
    const tObject* v = liveObject(victim);
    if (!v) {
        sendToGuard(id);
        return;
    }
    // A critter the player already owns adds nobody to the population, so the limit does not stop
    // its incubation.
    if (populationFull(o->player, 0) && v->player != o->player) {
        tellLimit(*o);
        sendToGuard(id);
        return;
    }
    const int32_t cost = typeOf(*o).u16At(615);
    // Types other than 50 and 51 pass without a look at the byte; for those two it must still hold
    // 8, meaning no player has incubated them.
    const bool wild = (v->tipo != 50 && v->tipo != 51) || v->get<uint8_t>(incubatorOffset(*v)) == 8;
    if (wholeSp(*o) < cost || (v->flags & OBJF_INCUBATED) || !wild) {
        sendToGuard(id);
        return;
    }
    tAim a;
    if (!aim(id, victim, a)) return;
    // Payment and mark both hang on the effect being created. The order ends either way, so
    // another try takes a new order.
    if (fire(id, 91, victim, a, 0) != 0) {
        o->sp = int32_t(int64_t(o->sp) - int64_t(cost) * kPoint);
        // Only a shot that flew marks the critter, so a failed one can be tried again.
        objectPool[victim].set<uint8_t>(incubatorOffset(objectPool[victim]), o->player);
    }
    worked(*o);
    fired(*o);
    sendToGuard(id);
}

// --- incendiary, fog, incineration --------------------------------------------------------

void incendiaryStep(uint16_t id) {
    tObject* o = liveObject(id);
    // Too little energy returns without ending the order, so the unit holds it and fires once the
    // energy is full.
    if (!o || !spFull(*o)) return;
    // A target that is no longer valid becomes 0, which makes aim and the shot use the order's
    // cell.
    const uint16_t target = isValidObjectId(o->order.obj) ? o->order.obj : 0;
    tAim a;
    if (!aim(id, target, a)) return;
    // Offset 613 is the value the shot carries here; dominationStep reads the same offset as its
    // energy cost. What these fields mean depends on the unit type.
    if (fire(id, 108, target, a, typeOf(*o).u16At(613)) == 0) return;
    // The whole charge is spent and this step does not send the unit to guard. With sp at 0,
    // spFull holds back the next shot until the energy has refilled.
    o->sp = 0;
    worked(*o);
    fired(*o);
}

void radioactiveFogStep(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || !spFull(*o)) return;
    tAim a;
    // Fog is aimed at the ground: target 0 selects the order cell even if the order names an
    // object.
    if (!aim(id, 0, a)) return;
    if (fire(id, 160, 0, a, typeOf(*o).u16At(615)) == 0) return;
    o->sp = 0;
    // Set by hand because the shot goes through createFx and not through an ordinary weapon 0
    // attack.
    o->reload[0] = uint8_t(weaponReload(id, 0));
    worked(*o);
    fired(*o);
}

void incinerateStep(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return;
    const uint16_t target = isValidObjectId(o->order.obj) ? o->order.obj : 0;
    // Unlike the two steps above, a missing target or too little energy falls through to
    // sendToGuard, so this order does not wait for a refill.
    if (target != 0 && wholeSp(*o) >= capacityOf(*o)) {
        tAim a;
        // Leaves before sendToGuard on purpose of the order: while the weapon is still turning,
        // the order has to survive.
        if (!aim(id, target, a)) return;
        if (fire(id, 166, target, a, typeOf(*o).u16At(617)) != 0) {
            o->sp = 0;
            fired(*o);
            o->reload[0] = uint8_t(weaponReload(id, 0));
        }
    }
    sendToGuard(id);
}

// --- energy steal -------------------------------------------------------------------------

namespace {

// Headings toward the building, indexed by 2 * (unit not right of it) + (unit not below it). A
// unit at (12, 8) and a building at (10, 10) give 2 * 0 + 1, so heading 10. Equal coordinates
// count as left of or above.
constexpr int kStealHeadings[4] = {14, 10, 2, 6};

}  // namespace

// Starts the steal over several calls: first the unit turns, then the beam is created, and then
// the state changes and the building gets one more drain step. leaveSteal undoes the last parts.
void arriveSteal(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return;
    tObject* b = liveObject(o->order.obj);
    if (!b) return;
    const int heading = kStealHeadings[2 * (o->xCel <= b->xCel) + (o->yCel <= b->yCel)];
    // Asks for the heading and returns; later calls come back here until the part has turned to
    // it.
    if (partHeading(*o, 0) != heading) {
        setPartWantedHeading(*o, 0, heading);
        return;
    }
    tFxSpawn s;
    s.type = 164;
    s.src = id;
    s.target = o->order.obj;
    s.x = b->xCel;
    s.y = b->yCel;
    s.player = o->player;
    const uint16_t beam = createFx(s);
    // Without a beam the state and the drain count stay untouched, so the next call can try again
    // and leaveSteal has nothing to undo.
    if (beam == 0) return;
    o->set<uint16_t>(OFS_STEAL_FX, beam);
    o->state = ST_STEAL;
    // A byte: the count stops at its top rather than wrapping to no stealers.
    const uint8_t steps = b->get<uint8_t>(OFS_POWER_STEPS);
    if (steps < 255) b->set<uint8_t>(OFS_POWER_STEPS, uint8_t(steps + 1));
    // Must follow the new count, as the building's demand is worked out again from it.
    refreshDemand(o->order.obj);
}

// Moves energy from a building to the unit for one turn, at the rate the building is supplied, and
// then warns the building's side. The blink and the alert happen even if the unit gains nothing.
void stealStep(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return;
    const uint16_t building = o->order.obj;
    const tObject* b = liveObject(building);
    if (!b) return;
    int32_t demand = 0, received = 0;
    if (powerGrid) powerGrid->query(building, nullptr, &demand, &received);
    // Supply as a fraction of 256: 50 received of 100 demanded gives 128, half rate. No demand, or
    // no power grid, counts as full supply and avoids dividing by zero.
    int32_t f = demand == 0 ? 256 : int32_t(int64_t(received) * 256 / demand);
    clampRateByDamage(building, f);
    const int32_t cap = capacityOf(*o);
    if (researchDone(*o, 113) && wholeSp(*o) < cap) {
        const int32_t before = wholeSp(*o);
        // The field is already in sp units. A value of 32768 (half a point) at rate 128 adds
        // 16384, a quarter point. The product is taken in 64 bits so that it cannot overflow.
        const int64_t sp = int64_t(o->sp) + int64_t(typeOf(*o).i32At(622)) * f / 256;
        // A capacity of 32768 or more, shifted by 16, would not fit in int32_t, hence the second
        // bound.
        const int64_t full = std::min<int64_t>(int64_t(cap) << 16, INT32_MAX);
        o->sp = int32_t(std::clamp<int64_t>(sp, 0, full));
        // Fractions do not show, so the status is marked dirty when the whole number changes.
        if (wholeSp(*o) != before) worked(*o);
    }
    if (behaviourHooks.blinkObject) behaviourHooks.blinkObject(building);
    // Nobody is warned when the stealer takes from its own or an allied building.
    if (!players || b->player == o->player || isAllied(building, id)) return;
    // The ping and alert go to the local player if the building is on that side; the last argument
    // of the alert tells an own building (1) from an ally's (0).
    if (!isAlliedToPlayer(players->localPlayer(), building)) return;
    if (behaviourHooks.ping) behaviourHooks.ping(b->xCel, b->yCel);
    if (behaviourHooks.attackAlert)
        behaviourHooks.attackAlert(b->xCel, b->yCel, building, isLocalPlayer(b->player) ? 1 : 0);
}

// Must run once for a steal that arriveSteal completed, while order.obj still names the building.
// A second call would take away another unit's drain step, since the count drops without regard to
// the beam.
void leaveSteal(uint16_t id) {
    tObject& u = objectPool[id];
    const uint16_t building = u.order.obj;
    if (isObjectIdInRange(building) && objectLists && objectLists->isUnit(building)) {
        tObject& b = objectPool[building];
        const uint8_t steps = b.get<uint8_t>(OFS_POWER_STEPS);
        // Stops at 0, because a byte going below it would wrap to 255 drain steps.
        if (steps > 0) b.set<uint8_t>(OFS_POWER_STEPS, uint8_t(steps - 1));
        refreshDemand(building);
    }
    // The stored id may have been freed and reused: only a beam of the unit's
    // player ends (the beam keeps no link back to its unit).
    const uint16_t beam = u.get<uint16_t>(OFS_STEAL_FX);
    if (objectLists && objectLists->isFx(beam) && objectPool[beam].tipo == 164 && objectPool[beam].player == u.player)
        removeEffect(beam);
    u.set<uint16_t>(OFS_STEAL_FX, 0);
}

// --- automatic special orders ------------------------------------------------------------

namespace {

// Whole energy for the cost, a waiting or patrolling state, standing still.
bool readyForAuto(const tObject& o, int32_t cost) {
    const bool waiting = o.state == ST_GUARD || o.state == ST_PATROL || o.state == ST_HARASS_ATTACKING ||
                         o.state == ST_HARASS_WAIT;
    return wholeSp(o) >= cost && waiting && o.stMoveGuard != ST_MOVE;
}

bool ownerPlaying(int32_t player) {
    // A missing player table, and the neutral player and numbers above it, count as playing. The
    // order of the tests keeps battleStatus from being asked about them.
    return !players || player >= kNeutralPlayer || players->battleStatus(player) != PLSTATUS_LOST;
}

bool isTurret(const tObject& o) {
    // A turret being built or already demolished cannot shoot, so it does not count as a fighter.
    return (o.tipo == 18 || o.tipo == 42 || o.tipo == 43) && o.state != ST_INCOMPLETE && o.state != ST_DEMOLISHED;
}

bool fightingKind(const tObject& o) {
    const int t = o.tipo;
    return (t <= 11) || (t >= 25 && t <= 35) || (t >= 49 && t <= 51) || isTurret(o);
}

// Occupants the area shots weigh: players' objects and wild critters.
bool weighed(const tObject& o) { return o.player != kNeutralPlayer || o.tipo == 50; }

// Points of one occupant for a firebomb fired by an attacker of class c.
int incendiaryPoints(const tObject& v, int c) {
    const tTypeInfo& t = typeOf(v);
    if (ownerPlaying(v.player) && fightingKind(v)) {
        // The subtraction recovers the object's id, so v must be a reference into objectPool; a
        // copy would give a meaningless index.
        if (cLista::groundMask(uint16_t(&v - objectPool)) & c) return 10;
        // Type 10 has its air mask counted outright, while types 9, 28 and 33 need their research
        // first.
        const bool second = v.tipo == 10 || (v.tipo == 9 && researchDone(v, 41)) ||
                            (v.tipo == 28 && researchDone(v, 114)) || (v.tipo == 33 && researchDone(v, 116));
        if (second && (cLista::airMask(uint16_t(&v - objectPool)) & c)) return 10;
    }
    // Reached by victims that cannot hit the attacker, do not fight or belong to a beaten player:
    // 1 for a building, 5 for anything else.
    return t.kind == TYPEKIND_BUILDING ? 1 : 5;
}

// Candidate cells: the weapon-range disc without the minimum range.
template <class F>
void forCandidates(uint16_t id, F&& f) {
    const tObject& o = objectPool[id];
    const int cx = o.xNext, cy = o.yNext;
    // A minimum range of 0 skips the inner circle test, so the unit's own cell remains a
    // candidate.
    const int m = typeOf(o).minRange;
    lista->forEachDiscCell(cx, cy, cLista::clampRadius(weaponRange(id)), [&](int x, int y) {
        if (m > 0 && lista->inCircle(cx, cy, x, y, m)) return;
        f(x, y);
    });
}

}  // namespace

int32_t bestIncendiaryCell(uint16_t id, tOrder& out) {
    if (!liveObject(id) || !lista || !cellGrid) return 0;
    const tObject& o = objectPool[id];
    // The attacker's class as a bit for the masks in incendiaryPoints: 4 for a building, 1 for a
    // ground unit, 2 for the rest.
    const int c = typeOf(o).kind == TYPEKIND_BUILDING ? 4 : typeOf(o).ground ? 1 : 2;
    // S is the score of occupants not yet hit and B that of occupants already under an impact
    // effect; B merely breaks ties.
    int32_t bestS = 0, bestB = 0;
    bool found = false;
    forCandidates(id, [&](int x, int y) {
        int32_t s = 0, b = 0;
        bool refused = false;
        // Scores the 3 by 3 block around the candidate. Points are given per cell, so an object
        // found on two of the nine cells counts twice: a 5-point unit would bring 10.
        for (int dy = -1; dy <= 1 && !refused; ++dy)
            for (int dx = -1; dx <= 1 && !refused; ++dx) {
                if (!battleMapSize.onMap(x + dx, y + dy)) continue;
                const uint16_t g = cellGrid->objTer(x + dx, y + dy);
                if (!isValidObjectId(g) || !weighed(objectPool[g])) continue;
                // One occupant the unit may not attack rules out the whole cell, however good its
                // neighbours are. An invalid target, tested next, is merely left out of the score.
                if (!canAttack(id, g)) {
                    refused = true;
                    s = 0;
                    continue;
                }
                if (isInvalidTarget(g, o.player)) continue;
                const int p = incendiaryPoints(objectPool[g], c);
                (objectPool[g].impactFx[0] != 0 ? b : s) += p;
            }
        // The first candidate is taken even with score 0, so out may be written when the answer is
        // 0; callers must test the result before using the cell. On a full tie the earlier cell
        // stays.
        if (!found || s > bestS || (s == bestS && b > bestB)) {
            found = true;
            bestS = s;
            bestB = b;
            out.x = uint8_t(x);
            out.y = uint8_t(y);
        }
    });
    return bestS;
}

int32_t bestFogCell(uint16_t id, tOrder& out) {
    if (!liveObject(id) || !lista || !cellGrid) return 0;
    const tObject& o = objectPool[id];
    int32_t bestN = 0, bestD = 0;
    bool found = false;
    forCandidates(id, [&](int x, int y) {
        int32_t n = 0, d = 0;
        bool refused = false;
        lista->forEachDiscCell(x, y, 2, [&](int cx, int cy) {
            // The disc walk cannot be broken off from inside the callback, so the remaining cells
            // are skipped one by one.
            if (refused) return;
            const uint16_t g = cellGrid->objTer(cx, cy);
            if (!isValidObjectId(g) || !weighed(objectPool[g])) return;
            if (!canAttack(id, g)) {
                refused = true;
                n = 0;
                return;
            }
            const tObject& v = objectPool[g];
            // An occupant counts where the ground layer's danger is 1; without a move grid this
            // test is passed.
            const bool safe = !moveGrid || moveGrid->danger(LAYER_GROUND, cx, cy) == 1;
            if (!safe || isInvalidTarget(g, o.player) || !ownerPlaying(v.player) || !fightingKind(v)) return;
            ++n;
            // Sum of distances from the centre, which settles equal counts: two targets at
            // distances 1 and 2 (sum 3) beat two at 2 and 2 (sum 4).
            d += std::abs(cx - x) + std::abs(cy - y);
        });
        if (!found || n > bestN || (n == bestN && d < bestD)) {
            found = true;
            bestN = n;
            bestD = d;
            out.x = uint8_t(x);
            out.y = uint8_t(y);
        }
    });
    return bestN;
}

void autoDomination(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || !lista || !readyForAuto(*o, typeOf(*o).u16At(613))) return;
    const uint16_t target = lista->pickStrongestTarget(id);
    const tObject* t = liveObject(target);
    // Repeats the population test of dominationStep, so that no order is given that would end at
    // its first step.
    if (!t || typeOf(*t).kind != TYPEKIND_UNIT || populationFull(o->player, typeSide(*t))) return;
    order(id, tOrder{ORDEM_DOMINATION_AUTO, t->xCel, t->yCel, target, PATH_NONE});
}

void autoIncubation(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || !lista || !readyForAuto(*o, typeOf(*o).u16At(615)) || populationFull(o->player, 0)) return;
    const uint16_t target = lista->findCritterInRange(id);
    if (const tObject* t = liveObject(target))
        order(id, tOrder{ORDEM_INCUBATION_AUTO, t->xCel, t->yCel, target, PATH_NONE});
}

void autoIncendiary(uint16_t id) {
    tObject* o = liveObject(id);
    // With no ground target in range the scan of candidate cells is skipped.
    if (!o || !lista || !readyForAuto(*o, capacityOf(*o)) || lista->findGroundTargetInRange(id) == 0) return;
    // Object 0 makes incendiaryStep aim at the cell that bestIncendiaryCell writes into x and y.
    tOrder next{ORDEM_INCENDIARY_AUTO, 0, 0, 0, PATH_NONE};
    if (bestIncendiaryCell(id, next) > 0) order(id, next);
}

void autoRadioactiveFog(uint16_t id) {
    tObject* o = liveObject(id);
    // Uses the target already stored for the unit in guardBest as the sign that a scan is
    // worthwhile.
    if (!o || !lista || !readyForAuto(*o, capacityOf(*o)) || lista->guardBest[id] == 0) return;
    tOrder next{ORDEM_RADIOACTIVE_FOG_AUTO, 0, 0, 0, PATH_NONE};
    if (bestFogCell(id, next) > 0) order(id, next);
}

void autoIncinerate(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || !lista || !readyForAuto(*o, capacityOf(*o))) return;
    const uint16_t target = lista->pickStrongestGroundTarget(id);
    const tObject* t = liveObject(target);
    // A type 7 unit with its ability on is passed over, and no second choice is looked for this
    // turn.
    if (!t || (t->tipo == 7 && t->get<uint8_t>(OFS_ABILITY_ON) != 0)) return;
    order(id, tOrder{ORDEM_INCINERATE_AUTO, t->xCel, t->yCel, target, PATH_NONE});
}

namespace {

// Whether any research behind the type's automatic orders is done.
bool autoOrderResearched(const tObject& o) {
    // Must agree with the research numbers in autoSpecialOrders: a type missing here returns early
    // there.
    switch (o.tipo) {
    case 3: return researchDone(o, 37) || researchDone(o, 35);
    case 9: return researchDone(o, 40);
    case 29: return researchDone(o, 117);
    case 30: return researchDone(o, 119);
    default: return false;
    }
}

}  // namespace

void autoSpecialOrders(uint16_t id) {
    tObject* o = liveObject(id);
    // Four types have an automatic order; the other tests only read.
    if (!o || !hasAutoSpecialOrders(o->tipo)) return;
    // Until its research is done a type has no automatic order to give.
    if (!autoOrderResearched(*o)) return;
    if (typeOf(*o).kind != TYPEKIND_UNIT || !(o->flags & OBJF_AUTO_ABILITIES) || o->freeze != 0) return;
    if ((o->flags & (OBJF_OFF_MAP | OBJF_HOLOGRAM)) || !ownerPlaying(o->player)) return;
    // Research is tested again because type 3 has two orders and either research lets it get this
    // far.
    switch (o->tipo) {
    case 3:
        // Domination has the first chance; readyForAuto then judges incubation by the state
        // domination left behind.
        if (researchDone(*o, 37)) autoDomination(id);
        if (researchDone(*o, 35)) autoIncubation(id);
        break;
    case 9: if (researchDone(*o, 40)) autoIncendiary(id); break;
    case 29: if (researchDone(*o, 117)) autoRadioactiveFog(id); break;
    case 30: if (researchDone(*o, 119)) autoIncinerate(id); break;
    default: break;
    }
}
