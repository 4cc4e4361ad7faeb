// The per-type ability handlers: toggles that drain ability energy, charges
// that refill, the automatic rules that switch them, and the instant
// abilities (teleport, nova, disguise), bombs, the countdown and the volley.
#include "world/combat/ability_handlers.h"

#include <algorithm>

#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/combat/effects.h"
#include "world/combat/weapons.h"
#include "world/economy/power_grid.h"
#include "world/map/map_size.h"
#include "world/life/map_presence.h"
#include "world/movement/route_table.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/orders/order_start_parts.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"

tBehaviourHooks behaviourHooks;

namespace {

constexpr int32_t kPoint = 65536;
constexpr int32_t kFull = 100 * kPoint;

tObject* liveObject(uint16_t id) { return isValidObjectId(id) ? &objectPool[id] : nullptr; }

const tTypeInfo& typeOf(const tObject& o) { return typeInfoOrEmpty(o.tipo); }

uint8_t abilityOn(const tObject& o) { return o.get<uint8_t>(OFS_ABILITY_ON); }
void setAbilityOn(tObject& o, uint8_t on) { o.set<uint8_t>(OFS_ABILITY_ON, on); }

// The panels show the real toggle only while none of this machine's toggle
// orders is in flight and no order waits in the queue.
void echoToggle(tObject& o) {
    if (o.abilityBytes[0] == 0 && o.contOrders == 0) o.abilityBytes[1] = abilityOn(o);
}

bool moving(const tObject& o) { return o.stMoveGuard == ST_MOVE; }
int32_t wholeSp(const tObject& o) { return o.sp >> 16; }
int32_t capacityOf(const tObject& o) { return abilityCapacity(o); }
bool spFull(const tObject& o) { return wholeSp(o) == capacityOf(o); }

bool isGuard(uint16_t id) { return lista && lista->isGuard(id) != 0; }
int32_t targetCount(uint16_t id) { return lista ? lista->countTargets(id) : 0; }

void worked(tObject& o) { o.flags |= OBJF_STATUS_DIRTY; }

// rate x maint / 100 in 64 bits (x 16 under the owner's fast-work switch),
// added up to the capacity; frozen objects gain nothing.
void refill(tObject& o, uint16_t field, int32_t rate, int64_t capacity) {
    int32_t charge = o.get<int32_t>(field);
    if (charge >= capacity || o.freeze != 0) return;
    int64_t r = rate;
    if (fastWorkFor(o.player)) r *= 16;
    const int64_t next = int64_t(charge) + r * o.get<uint8_t>(OFS_MAINT) / 100;
    o.set<int32_t>(field, int32_t(next > capacity ? capacity : next < 0 ? 0 : next));
}

// The drain of a toggle: true when the energy ran out (the toggle then ends).
bool drain(tObject& o, int32_t amount, bool markWorked) {
    if (o.sp < amount) {
        o.sp = 0;
        return true;
    }
    o.sp -= amount;
    if (markWorked) worked(o);
    return false;
}

void switchOff(tObject& o, bool look, int sound) {
    setAbilityOn(o, 0);
    if (look) lookChanged(o);
    if (sound) playAt(o, sound);
}

void coolDown(tObject& o) { o.reload[0] = o.reload[1] = typeOf(o).u8At(617); }

// A toggle drained while on; `end` is how it ends when the energy runs out.
template <class End>
void drainToggle(uint16_t id, int32_t amount, bool markWorked, End end) {
    tObject* o = liveObject(id);
    if (!o) return;
    echoToggle(*o);
    if (abilityOn(*o) != 1) return;
    if (drain(*o, amount, markWorked)) end(*o);
}

// A building's power factor in 1/256, damage taken into account.
int32_t powerFactor(uint16_t id) {
    int32_t demand = 0, received = 0;
    if (powerGrid) powerGrid->query(id, nullptr, &demand, &received);
    int32_t f = demand == 0 ? 256 : int32_t(int64_t(received) * 256 / demand);
    clampRateByDamage(id, f);
    return f;
}

// A launch charge of a refining building; the local player hears and reads
// that it is ready, and the minimap pings the building.
void chargeLaunch(uint16_t id, uint16_t field, int32_t rate, int64_t capacity, int text, int sound) {
    tObject* o = liveObject(id);
    if (!o) return;
    const int32_t charge = o->get<int32_t>(field);
    if (charge >= capacity) return;
    int64_t r = rate;
    if (fastWorkFor(o->player)) r *= 16;
    const int64_t next = charge + r * powerFactor(id) / 256;
    if (next < capacity) {
        o->set<int32_t>(field, int32_t(next < 0 ? 0 : next));
        return;
    }
    o->set<int32_t>(field, int32_t(capacity));
    if (!isLocalPlayer(o->player)) return;
    if (behaviourHooks.showText) behaviourHooks.showText(text, sound, true);
    if (behaviourHooks.ping) behaviourHooks.ping(o->xCel, o->yCel);
}

}  // namespace

void sendToGuard(uint16_t id) {
    tOrder guard{ORDEM_GUARD, objectPool[id].order.x, objectPool[id].order.y, 0, PATH_NONE};
    leaveOrder(id, guard);
    startOrder(id, guard);
}

bool thresholdRule(int32_t targets, int threshold, int32_t hp, int32_t maxHp) {
    return targets > threshold || (targets >= 1 && int64_t(hp) * 8 < maxHp);
}

// --- upkeep ---------------------------------------------------------------------------

void chargeAirstrike(uint16_t id) {
    if (tObject* o = liveObject(id)) refill(*o, OFS_STRIKE_CHARGE, typeOf(*o).i32At(618), kFull);
}

void chargeArmour(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return;
    const int64_t cap = researchDone(*o, 42) ? int64_t(typeOf(*o).u16At(613)) << 16 : 0;
    refill(*o, OFS_ARMOUR_CHARGE, typeOf(*o).i32At(615), cap);
    worked(*o);
}

void chargeReserve(uint16_t id) {
    if (tObject* o = liveObject(id))
        refill(*o, OFS_SABOTAGE_CHARGE, typeOf(*o).i32At(622), int64_t(typeOf(*o).u8At(626)) * 100 * kPoint);
}

void chargeArmourFixed(uint16_t id) {
    if (tObject* o = liveObject(id))
        refill(*o, OFS_ARMOUR_CHARGE, typeOf(*o).i32At(613), int64_t(typeOf(*o).u16At(617)) << 16);
}

void drainNitro(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return;
    echoToggle(*o);
    // Standing still costs nothing.
    if (abilityOn(*o) != 1 || !moving(*o) || o->freeze != 0) return;
    if (drain(*o, typeOf(*o).i32At(614), true)) switchOff(*o, true, 281);
}

void drainFastRepeat(uint16_t id) {
    const tObject* o = liveObject(id);
    if (o) drainToggle(id, typeOf(*o).i32At(614), false, [](tObject& u) { switchOff(u, false, 0); });
}

void drainInvulnerability(uint16_t id) {
    const tObject* o = liveObject(id);
    if (o) drainToggle(id, typeOf(*o).i32At(613), true, [](tObject& u) { switchOff(u, true, 0); });
}

void drainStealth(uint16_t id) {
    const tObject* o = liveObject(id);
    if (o)
        drainToggle(id, typeOf(*o).i32At(613), true, [](tObject& u) {
            coolDown(u);
            switchOff(u, true, 285);
        });
}

void drainNapalm(uint16_t id) {
    const tObject* o = liveObject(id);
    if (o) drainToggle(id, typeOf(*o).i32At(619), true, [](tObject& u) { switchOff(u, false, 0); });
}

void drainQuadDamage(uint16_t id) {
    const tObject* o = liveObject(id);
    if (o) drainToggle(id, typeOf(*o).i32At(613), true, [](tObject& u) { switchOff(u, false, 0); });
}

void drainDisguise(uint16_t id) {
    const tObject* o = liveObject(id);
    if (o) drainToggle(id, typeOf(*o).i32At(613), true, [id](tObject&) { endDisguise(id); });
}

void upkeepAmplify(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return;
    echoToggle(*o);
    const tTypeInfo& t = typeOf(*o);
    if (abilityOn(*o) != 1) {
        refill(*o, OFS_AMPLIFY_CHARGE, t.i32At(613), kFull);
        return;
    }
    // The drain is paid first; a rest too small for the next turn's drain is
    // dropped and the amplifier goes off.
    const int32_t amount = t.i32At(617);
    const int64_t left = int64_t(o->get<int32_t>(OFS_AMPLIFY_CHARGE)) - amount;
    if (left < amount) {
        o->set<int32_t>(OFS_AMPLIFY_CHARGE, 0);
        setAbilityOn(*o, 0);
    } else {
        o->set<int32_t>(OFS_AMPLIFY_CHARGE, int32_t(left));
    }
}

void chargeMissile(uint16_t id) {
    const tObject* o = liveObject(id);
    if (!o) return;
    // One missile at a time: the charge waits while the last one still flies.
    const uint16_t launched = o->get<uint16_t>(OFS_LAUNCHED_MISSILE);
    if (launched != 0 && objectLists && objectLists->isFx(launched)) return;
    chargeLaunch(id, OFS_MISSILE_CHARGE, typeOf(*o).abilityValue, kFull, 454, 244);
}

void fillMissileCharge(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || o->tipo != 12 || o->state != ST_REFINING) return;
    o->set<int32_t>(OFS_MISSILE_CHARGE, int32_t(kFull));
    if (!isLocalPlayer(o->player)) return;
    if (behaviourHooks.showText) behaviourHooks.showText(454, kNoSound, true);
    if (behaviourHooks.ping) behaviourHooks.ping(o->xCel, o->yCel);
}

void chargeSilo(uint16_t id) {
    if (const tObject* o = liveObject(id))
        chargeLaunch(id, OFS_CLONE_CHARGE, typeOf(*o).abilityValue, int64_t(typeOf(*o).missileArea) * 100 * kPoint,
                     456, 246);
}

void chargeSilo2(uint16_t id) {
    if (const tObject* o = liveObject(id))
        chargeLaunch(id, OFS_SILO_CHARGE2, typeOf(*o).i32At(897), int64_t(typeOf(*o).abilityValue902) * 100 * kPoint,
                     455, 245);
}

// --- automatic rules ------------------------------------------------------------------

namespace {

void autoSwitchOn(tObject& o, int sound, bool mark, bool look) {
    setAbilityOn(o, 1);
    if (mark) o.flags |= OBJF_AUTO_SWITCHED;
    if (look) lookChanged(o);
    playAt(o, sound);
}

bool hit(const tObject& o) { return (o.flags & OBJF_HIT) != 0; }

// Guards with the ability off and a full charge switch it on by the threshold rule.
void autoByThreshold(uint16_t id, bool full, int threshold, int sound) {
    tObject& o = objectPool[id];
    if (abilityOn(o) != 0 || !full || !isGuard(id)) return;
    if (thresholdRule(targetCount(id), threshold, o.hp, typeOf(o).maxHp)) autoSwitchOn(o, sound, false, false);
}

}  // namespace

void autoNitro(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return;
    const uint8_t order = o->order.order;
    if (abilityOn(*o) == 1) {
        const bool calm = order == ORDEM_GUARD || order == ORDEM_RETREAT || order == ORDEM_HARASS;
        if ((o->flags & OBJF_AUTO_SWITCHED) && !moving(*o) && calm) {
            o->flags &= ~uint32_t(OBJF_AUTO_SWITCHED);
            switchOff(*o, true, 281);
        }
        return;
    }
    if (wholeSp(*o) < capacityOf(*o) / 16) return;
    const bool fleeing = o->state == ST_RETREAT && moving(*o);
    const bool raiding = hit(*o) && (order == ORDEM_SCOUT || order == ORDEM_HARASS || order == ORDEM_SABOTAGE);
    if (fleeing || raiding) autoSwitchOn(*o, 280, true, true);
}

void autoFastRepeat(uint16_t id) {
    tObject* o = liveObject(id);
    if (o && o->state != ST_HARASS_ATTACKING) autoByThreshold(id, spFull(*o), typeOf(*o).u8At(618), 283);
}

void autoNapalm(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || abilityOn(*o) != 0 || wholeSp(*o) <= capacityOf(*o) / 10 || !lista) return;
    const uint16_t t = lista->searchTargetAround(id, weaponRange(id), 0);
    if (t == 0) return;
    const tObject& target = objectPool[t];
    if (target.fxAttached == 0 && target.impactFx[0] == 0) autoSwitchOn(*o, 282, false, false);
}

void autoInvulnerability(uint16_t id) {
    tObject* o = liveObject(id);
    if (o && abilityOn(*o) == 0 && hit(*o) && spFull(*o)) autoSwitchOn(*o, 286, true, true);
}

void autoStealth(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return;
    if (abilityOn(*o) == 1) {
        if ((o->flags & OBJF_AUTO_SWITCHED) && lista && lista->findTargetAround(id, cLista::sightRadiusOf(id)) == 0) {
            o->flags &= ~uint32_t(OBJF_AUTO_SWITCHED);
            coolDown(*o);
            switchOff(*o, true, 285);
        }
        return;
    }
    if (wholeSp(*o) < capacityOf(*o) / 16 || !hit(*o)) return;
    const bool fleeing = o->state == ST_RETREAT && moving(*o);
    if (!fleeing && o->order.order != ORDEM_SCOUT && o->state != ST_HARASS_RETREAT) return;
    coolDown(*o);
    if (o->moveTarget) objectPool[o->moveTarget].releaseRef();
    o->moveTarget = 0;
    autoSwitchOn(*o, 284, true, true);
    if (!players || !canPlayerAttack(players->localPlayer(), id)) return;
    if ((o->flags & OBJF_SELECTED) && behaviourHooks.toggleSelection) behaviourHooks.toggleSelection(id);
    if ((o->flags & OBJF_PARTNER_SELECTED) && behaviourHooks.removePartnerSelection)
        behaviourHooks.removePartnerSelection(id);
}

void autoNova(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || wholeSp(*o) < typeOf(*o).u16At(617) || !isGuard(id) || !lista) return;
    if (thresholdRule(lista->countSurfaceTargets(id), typeOf(*o).u8At(619), o->hp, typeOf(*o).maxHp)) nova(id);
}

void autoQuadDamage(uint16_t id) {
    if (tObject* o = liveObject(id)) autoByThreshold(id, spFull(*o), typeOf(*o).u8At(617), 292);
}

void autoAmplify(uint16_t id) {
    if (tObject* o = liveObject(id))
        autoByThreshold(id, o->get<int32_t>(OFS_AMPLIFY_CHARGE) >= kFull, typeOf(*o).u8At(621), 293);
}

namespace {

// Where a retreating teleporter goes: its home cell, or an end of its home
// route while that route still is the one the setting was made for.
bool homeDestination(const tObject& o, int& x, int& y) {
    const uint8_t home = o.homeRoute;
    if (home == 255) {
        x = o.xHome;
        y = o.yHome;
        return true;
    }
    const int route = home & 15;
    // Routes are numbered 0..11; a higher number names no route.
    if (!cRouteTable::isRoute(o.player, route) || routeTable.length(o.player, route) == 0) return false;
    if (routeTable.version(o.player, route) != ((home >> 4) & 7)) return false;
    const int index = (home & 0x80) ? 0 : routeTable.length(o.player, route) - 1;
    tRoutePoint p{};
    if (!routeTable.point(o.player, route, index, p)) return false;
    x = p.x;
    y = p.y;
    return true;
}

}  // namespace

void autoTeleportHome(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || o->order.order != ORDEM_RETREAT || !hit(*o) || wholeSp(*o) < typeOf(*o).i32At(616)) return;
    int x = 0, y = 0;
    if (!homeDestination(*o, x, y) || (x == o->xNext && y == o->yNext)) return;
    teleport(id, x, y);
}

// --- instant abilities ----------------------------------------------------------------

namespace {

// A flash at the unit's sprite as it leaves or arrives.
void flashAt(const tObject& o) {
    const tTypeInfo& t = typeOf(o);
    tFxSpawn s;
    s.type = 144;
    s.xPix = s.dxPix = int16_t(o.xPix - t.originX + 24);
    s.yPix = s.dyPix = int16_t(o.yPix - t.originY + 12);
    s.x = o.xCel;
    s.y = o.yCel;
    s.player = o.player;
    createFx(s);
}

// Carried flags fall where the teleporter stands. A carrier names its flag's
// marker in its flag word, not among its attached effects.
void dropCarriedFlags(const tObject& o) {
    for (int slot = 0; slot < 6; ++slot) {
        const uint16_t c = o.get<uint16_t>(OFS_UNIT_KIND + 2 * slot);
        const tObject* carried = liveObject(c);
        if (!carried || (carried->tipo != 1 && carried->tipo != 31)) continue;
        const uint16_t marker = carried->get<uint16_t>(OFS_FLAG_CARRIED);
        if (marker && objectLists && objectLists->isFx(marker) && objectPool[marker].tipo == 186)
            dropCarriedObject(marker, true);
    }
}

// The unit takes another type's record; its sprite keeps its place.
void takeType(uint16_t id, tObject& o, uint16_t type) {
    const tTypeInfo& from = typeOf(o);
    const tTypeInfo& to = typeInfoOrEmpty(type);
    o.xPix = int16_t(o.xPix - from.originX + to.originX);
    o.yPix = int16_t(o.yPix - from.originY + to.originY);
    o.setType(type);
    if (lista) lista->noteAttackClassChanged(id);
    if (passServices.restartPartAnimations) passServices.restartPartAnimations(id);
    o.flags |= OBJF_REDRAW;
}

}  // namespace

void teleport(uint16_t id, int x, int y) {
    tObject* o = liveObject(id);
    if (!o) return;
    const int32_t cost = typeOf(*o).i32At(616);
    if (wholeSp(*o) < cost) {
        sendToGuard(id);
        return;
    }
    o->sp = int32_t(int64_t(o->sp) - int64_t(cost) * kPoint);
    dropCarriedFlags(*o);
    const bool selected = (o->flags & OBJF_SELECTED) != 0, partner = (o->flags & OBJF_PARTNER_SELECTED) != 0;
    removeFromMap(id, true);
    flashAt(*o);
    putOnMap(id, x, y);
    o->order.order = ORDEM_TELEPORT;
    o->state = ST_TELEPORT;
    o->flags = (o->flags & ~uint32_t(OBJF_COMMANDABLE)) | OBJF_UNTARGETABLE;
    o->stateTimer = typeOf(*o).u8At(620);
    if (selected && behaviourHooks.toggleSelection) behaviourHooks.toggleSelection(id);
    if (partner && behaviourHooks.addPartnerSelection) behaviourHooks.addPartnerSelection(id);
    flashAt(*o);
}

void nova(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return;
    const tTypeInfo& t = typeOf(*o);
    const int32_t cost = t.u16At(617);
    if (wholeSp(*o) < cost) return;
    // Always 32 shards and 32 draws, however many ids are free.
    for (int i = 0; i < 32; ++i) {
        tFxSpawn s;
        s.type = uint16_t(190 + (rnd ? rnd->nextInt(3) : 0));  // draw: nova shard kind
        s.src = id;
        s.paramB = uint8_t(i);
        s.damage = t.u16At(613);
        s.area = t.u16At(615);
        s.x = o->xCel;
        s.y = o->yCel;
        s.player = o->player;
        createFx(s);
    }
    o->sp = int32_t(int64_t(o->sp) - int64_t(cost) * kPoint);
    worked(*o);
    playAt(*o, 276);
}

void disguise(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || abilityOn(*o) == 1) return;
    if (lista && lista->findTargetAround(id, cLista::sightRadiusOf(id)) != 0) return;
    takeType(id, *o, 51);
    setAbilityOn(*o, 1);
    o->set<uint8_t>(OFS_CRITTER_MARK, 8);
    if (lista) lista->noteAttackClassChanged(id);
    playAt(*o, 288);
    if (o->order.order == ORDEM_ATTACK) sendToGuard(id);
}

void endDisguise(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o || abilityOn(*o) != 1) return;
    o->flags |= OBJF_REDRAW;
    if (behaviourHooks.markObjectCells) behaviourHooks.markObjectCells(id);
    takeType(id, *o, 26);
    setAbilityOn(*o, 0);
    playAt(*o, 289);
}

void critterFired(uint16_t) {}

void dropBomb(uint16_t plane, uint16_t value) {
    tObject* o = liveObject(plane);
    if (!o) return;
    const tTypeInfo& t = typeOf(*o);
    const uint8_t dropped = uint8_t(o->get<uint8_t>(OFS_STRIKE_COUNT) + 1);
    o->set<uint8_t>(OFS_STRIKE_COUNT, dropped);
    if (dropped == 3) o->set<int32_t>(OFS_STRIKE_CHARGE, 0);
    tFxSpawn s;
    s.type = 72;
    s.src = value;
    s.x = o->xCel;
    s.y = uint8_t(std::min(o->yCel + 2, battleMapSize.height - 2));
    s.damage = t.u16At(616);
    s.xPix = s.dxPix = int16_t(o->xPix + int16_t(t.firePointX));
    s.yPix = s.dyPix = int16_t(o->yPix + int16_t(t.firePointY) + 48);
    s.paramB = uint8_t(o->parts[0].pose & POSE_HEADING);
    s.player = o->player;
    createFx(s);
}

void stepCountdown(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return;
    const uint16_t left = uint16_t(o->get<uint16_t>(OFS_COUNTDOWN_A) - 1);
    o->set<uint16_t>(OFS_COUNTDOWN_A, left);
    lookChanged(*o);
    if (left != 0) return;
    o->state = ST_NONE;
    const tTypeInfo& t = typeOf(*o);
    tFxSpawn s;
    s.type = 78;
    // The explosion starts at the type's fire point.
    s.xPix = s.dxPix = int16_t(o->xPix + int16_t(t.firePointX));
    s.yPix = s.dyPix = int16_t(o->yPix + int16_t(t.firePointY));
    s.x = o->xCel;
    s.y = o->yCel;
    s.damage = o->get<uint16_t>(OFS_COUNTDOWN_B);
    s.player = o->player;
    createFx(s);
}

void autoVolley(uint16_t id) {
    tObject* o = liveObject(id);
    if (!o) return;
    uint16_t target = 0;
    // Type 28 keeps no ammunition: the projectile-168 ammunition test does not
    // apply to it (its 32 bits at 160 are the toggle and the last target).
    if (isGuard(id) && researchDone(*o, 114) && o->reload[1] == 0 && lista) {
        // The last target's id only marks the place in id order: one that has
        // gone since still hands on to the next id above it.
        target = lista->nextTargetAfter(id, o->get<uint16_t>(OFS_VOLLEY_TARGET));
    }
    o->set<uint16_t>(OFS_VOLLEY_TARGET, target);
    if (target == 0) return;
    const tObject& v = objectPool[target];
    const tTypeInfo& vt = typeOf(v);
    tAim aim;
    aim.x = v.xNext;
    aim.y = v.yNext;
    const int dx = rnd ? rnd->nextInt(24) - 12 : 0;  // draw: volley scatter x
    const int dy = rnd ? rnd->nextInt(12) - 6 : 0;   // draw: volley scatter y
    aim.xPix = int16_t(v.xPix - vt.originX + int16_t(vt.aimPointX) + dx);
    aim.yPix = int16_t(v.yPix - vt.originY + int16_t(vt.aimPointY) + dy);
    fireWeapon(id, target, 1, aim);
}

// --- the names the order start and the passes call ----------------------------------

void teleportTo(uint16_t unit, int x, int y) { teleport(unit, x, y); }
void novaBlast(uint16_t unit) { nova(unit); }

void setCamouflage(uint16_t unit, bool on) {
    if (on) disguise(unit);
    else endDisguise(unit);
}

// Shields of types 33..35: the effect binds itself to the unit.
void raiseShield(uint16_t unit) {
    tObject* o = liveObject(unit);
    if (!o || o->holdFx != 0) return;
    tFxSpawn s;
    s.type = o->tipo == 35 ? 146 : 147;
    s.src = unit;
    s.target = unit;
    s.player = o->player;
    createFx(s);
}

void removeUnitShield(uint16_t unit) {
    const tObject* o = liveObject(unit);
    if (o && o->holdFx != 0) removeShield(o->holdFx);
}

// The marker of what the gatherer carries ends with the object put back on
// the map where the carrier stands.
void releaseCarriedFlag(uint16_t unit) {
    const tObject* o = liveObject(unit);
    if (!o) return;
    const uint16_t marker = o->get<uint16_t>(OFS_FLAG_CARRIED);
    if (marker && objectLists && objectLists->isFx(marker) && objectPool[marker].get<uint16_t>(OFS_FX_SOURCE) == unit)
        dropCarriedObject(marker, true);
}

void countdownStep(uint16_t id) { stepCountdown(id); }
void stepAbility(uint16_t id) { autoVolley(id); }
