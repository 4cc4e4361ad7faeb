// Damage, kills and the ends of objects.
#include "world/combat/damage.h"

#include <cstdio>

#include "base/string_table.h"
#include "base/saturate.h"
#include "base/timer_lib.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/combat/effects.h"
#include "world/combat/impact.h"
#include "world/works/gathering_bays.h"
#include "world/economy/maintenance.h"
#include "world/economy/research_tree.h"
#include "world/movement/move_grid.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_start.h"
#include "world/map/hero_records.h"
#include "world/map/max_hit_points.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"
#include "world/life/unit_step.h"

// Takes a hit through to its consequences: damageObject checks the target, sends out the alerts,
// scales the damage, subtracts armour, lets shields absorb what they can and takes the rest from
// the hit points. From there the object either dies or reacts by striking back, retreating or
// scattering. killObject and destroyObject end an object without that arithmetic. Objects on the
// map end through an ORDEM_DIE order; destroyObject sets the dying state by hand for one that is
// off the map. Each hook in damageHooks is tested before it is called, so an empty one is skipped.
tDamageHooks damageHooks;
bool debugInvulnerable[kDamageDebugPlayers] = {};

namespace {

// Never shown yet: far enough back that the first message always passes.
constexpr int64_t kNeverShown = -(int64_t(kAttackMessageTicks) + 1);
// Indexed by the attacking player. The entries are written out because an omitted one would start
// at 0, and that player's messages would then be held back until tick 601.
int64_t lastAttackMessage[kDamageDebugPlayers] = {kNeverShown, kNeverShown, kNeverShown, kNeverShown, kNeverShown,
                                                  kNeverShown, kNeverShown, kNeverShown, kNeverShown};

// Also false while objectLists is null, so code that has passed this test may use objectLists
// without testing it again.
bool live(uint16_t id) { return id != 0 && objectLists && objectLists->isLive(id); }
const tTypeInfo& typeOf(const tObject& o) { return typeInfoOrEmpty(o.tipo); }
bool isBuilding(const tObject& o) { return typeOf(o).kind == TYPEKIND_BUILDING; }
bool isUnit(const tObject& o) { return typeOf(o).kind == TYPEKIND_UNIT; }
bool underWork(const tObject& o) { return o.state == ST_INCOMPLETE || o.state == ST_DEMOLISHED; }

const tHeroInfo* heroOf(const tObject& o) { return heroRecord(o.variant); }

// The old order is left before the new one starts, and both calls get the new order. The object's
// state and order may differ afterwards, so callers that go on must read them again.
void giveOrder(uint16_t id, uint8_t code, uint8_t x, uint8_t y, uint16_t obj) {
    tOrder order{code, x, y, obj, PATH_NONE};
    leaveOrder(id, order);
    startOrder(id, order);
}

// Armour researches by type: up to two research ids, 0 none.
void armourResearches(int type, int& a, int& b) {
    // Cleared first, so a type without a case yields two zeros, which armourOf skips.
    a = b = 0;
    switch (type) {
    case 0: case 3: case 5: case 9: case 10: a = 53; break;
    case 4: a = 54; break;
    case 6: case 7: a = 54; b = 55; break;
    case 27: case 28: a = 134; break;
    case 29: case 30: a = 134; b = 135; break;
    default: break;
    }
}

}  // namespace

// Saturates at 255 rather than wrapping to a weak value.
int armourOf(const tObject& o) {
    // A hero's own armour replaces that of its type; it is not added to it.
    const tHeroInfo* h = heroOf(o);
    int32_t a = h ? h->armour : typeOf(o).armour;
    int r1, r2;
    armourResearches(o.tipo, r1, r2);
    // Completion is looked up for techOwner, not for the player who holds the object now.
    for (int r : {r1, r2})
        if (r && researchTree && researchTree->isCompleted(r, o.techOwner)) a += researchTree->effectValue(r);
    // Scaled after the research bonuses are added, so the level acts on them too. Buildings keep
    // the plain sum.
    if (isUnit(o)) a = levelScaled(a, o.get<uint8_t>(OFS_MAINT));
    return a < 0 ? 0 : a > 255 ? 255 : a;
}

namespace {

// Alerts for the local player and its allies (local view only).
void raiseAlerts(uint16_t t, const tObject& o, uint16_t fx) {
    if (!players) return;
    const int32_t local = players->localPlayer();
    const bool alertable = isBuilding(o) && fx && objectPool[fx].tipo != 171;
    int kind = -1;
    // Kind 1 is an own building struck by an effect other than type 171, kind 2 is any other hit
    // on an own object, and kind 0 is an ally's building. Type 63 raises nothing. Kind 2 pings the
    // minimap but gives no attack alert.
    if (o.player == local && o.tipo != 63) kind = alertable ? 1 : 2;
    else if (players->relation(o.player, local) == STATUS_ALLY && alertable && o.tipo != 63) kind = 0;
    if (kind < 0) return;
    if (damageHooks.ping) damageHooks.ping(o.xCel, o.yCel, t);
    if (kind != 2 && damageHooks.attackAlert) damageHooks.attackAlert(o.xCel, o.yCel, t, kind);
}

bool isCritterType(int type) { return type == 50 || type == 51; }

// "<attacked> <player> (<enemy|ally>)", at most once in 600 ticks per attacker.
void attackMessage(uint16_t t, uint16_t s) {
    const tObject& to = objectPool[t];
    const tObject& so = objectPool[s];
    // Only attackers that the victim may not attack in return are reported. The upper limit on
    // so.player also protects the index into lastAttackMessage below.
    if (!players || canAttack(t, s) || so.player == to.player || !isLocalPlayer(to.player) ||
        so.player == kNeutralPlayer || so.player >= kDamageDebugPlayers || isCritterType(so.tipo) ||
        isCritterType(to.tipo))
        return;
    const int64_t now = timerLib ? timerLib->getTicks() : 0;
    // A message shown at tick 1000 blocks this attacker up to and including tick 1600; 1601 is the
    // first that passes.
    if (now - lastAttackMessage[so.player] <= kAttackMessageTicks) return;
    lastAttackMessage[so.player] = now;
    const bool allied = isAllied(t, s) != 0;
    const tPlayerInfo* who = players->info(so.player);
    const char* attacked = strings ? (*strings)[444] : "";
    const char* side = strings ? (*strings)[allied ? 288 : 287] : "";
    char text[160];
    // A shared player slot shows both names. Each name is cut at 31 characters, and snprintf keeps
    // the whole line within the buffer.
    if (who && who->shared)
        std::snprintf(text, sizeof text, "%s %.31s & %.31s (%s)", attacked, who->name, who->secondName, side);
    else
        std::snprintf(text, sizeof text, "%s %.31s (%s)", attacked, who ? who->name : "", side);
    if (damageHooks.showMessage) damageHooks.showMessage(text, allied ? 252 : 251);
}

// Step 6: the multipliers of the damage before armour.
int32_t baseDamage(const tObject& o, int32_t damage, uint16_t s) {
    // A zero from here stays zero: armouredDamage returns before its minimum of 1 applies.
    if (o.player < kDamageDebugPlayers && debugInvulnerable[o.player]) return 0;
    if (s && (objectPool[s].flags & OBJF_HOLOGRAM)) return 0;
    if (o.state == ST_TELEPORT) damage *= 10;
    if (typeOf(o).side == 1 && underWork(o)) damage *= 10;
    return damage;
}

// Steps 12: resource sites lose amount or levels instead of hit points.
void damageResource(tObject& o, int32_t d) {
    const tTypeInfo& t = typeOf(o);
    // Multiplied in 64 bits, as resource per damage times a large hit can exceed 32 bits.
    const int64_t amount = int64_t(t.resourcePerDamage()) * d;
    if (o.tipo == 256) {
        const int64_t left = int64_t(o.get<int32_t>(OFS_SITE_AMOUNT)) - amount;
        o.set<int32_t>(OFS_SITE_AMOUNT, int32_t(left < 0 ? 0 : left));
        o.flags |= OBJF_STATUS_DIRTY;
        o.statusFlags |= STATUSF_LOOK_CHANGED;
    } else if (o.tipo == 255 && o.get<uint8_t>(OFS_SITE_RICHNESS) > 25) {
        // Damage gathers in a store until it is worth a level. With 1000 per level, a store of 900
        // and a loss of 300, the level drops by one and 200 stays. One hit takes at most one
        // level; a larger rest waits for the next hit. At level 25 the store is emptied and the
        // site loses no more.
        int64_t store = int64_t(o.get<int32_t>(OFS_SITE_ACC)) + amount;
        if (store >= int64_t(t.resourcePerLevel())) {
            o.statusFlags |= STATUSF_LOOK_CHANGED;
            const uint8_t level = uint8_t(o.get<uint8_t>(OFS_SITE_RICHNESS) - 1);
            o.set<uint8_t>(OFS_SITE_RICHNESS, level);
            store = level == 25 ? 0 : store - t.resourcePerLevel();
        }
        o.set<int32_t>(OFS_SITE_ACC, saturateToInt32(store));
    }
}

// A 16.16 store absorbs h whole points; d loses what it held.
void absorb(int32_t& store, int32_t& d, int32_t h, bool keepFraction) {
    // With 5.5 points stored and a hit of 8, the 5 whole points are used: 3 damage gets through
    // and the half point is kept or dropped as keepFraction says. With a hit of 3 nothing gets
    // through and 2.5 points remain.
    const int32_t whole = store >> 16;
    if (whole < h) {
        d -= whole;
        store = keepFraction ? (store & 0xFFFF) : 0;
    } else {
        d = 0;
        store -= h << 16;
    }
}

// Steps 13 and 14: the research shield of type 6 and an ability shield.
int32_t shieldsAbsorb(uint16_t t, tObject& o, int32_t d, int32_t h) {
    if (o.tipo == 6 && researchTree && researchTree->isCompleted(42, o.techOwner)) {
        int32_t shield = o.get<int32_t>(OFS_UNIT_KIND);
        absorb(shield, d, h, true);
        o.set<int32_t>(OFS_UNIT_KIND, shield);
    }
    // The id must still name a live effect before the unit's energy is spent on its shield.
    // shieldHit is called even when the shield lets part of the damage through.
    if (o.holdFx && live(o.holdFx) && objectLists->isFx(o.holdFx)) {
        int32_t energy = o.sp;  // the record is packed: no reference to its fields
        absorb(energy, d, h, false);
        o.sp = energy;
        shieldHit(o.holdFx);
    }
    (void)t;
    return d;
}

// Step 15: the last hit point.
void dies(uint16_t t, tObject& o, uint16_t s, uint16_t fx) {
    // An effect of type 79 can kill with no live source; the kill then goes to the player stored
    // in the effect itself.
    const bool mine = fx && objectPool[fx].tipo == 79;
    if (players) {
        if (!s && mine) players->countEvent(STATEV_KILL, t, objectPool[fx].player);
        if (s) {
            const uint8_t killer = objectPool[s].player;
            players->countEvent(STATEV_KILL, t, killer);
            if (isBuilding(o) && o.player != kNeutralPlayer && killer != kNeutralPlayer)
                if (tPlayerState* ps = players->state(o.player)) ps->lastBuildingKiller = killer;
        }
    }
    // Called while the object still has its old order and state, before the die order replaces
    // them.
    if (damageHooks.spawnDeathEffect) damageHooks.spawnDeathEffect(t);
    // Holograms, and unfinished or demolished buildings of a side other than 1, do not count as
    // deaths. The kill above is counted all the same.
    const bool uncounted = (isBuilding(o) && typeOf(o).side != 1 && underWork(o)) || (o.flags & OBJF_HOLOGRAM);
    if (players && !uncounted) players->countEvent(STATEV_DEATH, t, -1);
    giveOrder(t, ORDEM_DIE, 0, 0, mine ? DEATH_MINE : DEATH_DESTROYED);
}

// Step 17: critters turn on whoever hurt them or run.
void critterReacts(uint16_t t, tObject& o, uint16_t s) {
    if (o.tipo != 50) return;
    if ((o.flags & OBJF_COMMANDABLE) && damageHooks.setCritterHostile) damageHooks.setCritterHostile(t, 1);
    if (o.player != kNeutralPlayer) return;
    if (!s || objectPool[s].tipo != 50) {
        // The attack is left through a proper order first; only then is the state set by hand
        // below.
        if (o.state == ST_ATTACK) giveOrder(t, ORDEM_GUARD, o.xNext, o.yNext, 0);
        // Out of 100 hit points a critter flees at 24 but not at 25.
        if (o.hp < maxHpOf(o) / 4) {
            o.state = ST_ESCAPING;
            o.flags &= ~(OBJF_GUARD | OBJF_ASSIST);
        } else if (o.state == ST_CRITTER) {
            o.state = ST_ABOMINABLE;
            o.flags |= OBJF_GUARD | OBJF_ASSIST;
        }
    } else if (!(o.state == ST_ATTACK && o.order.obj == s)) {
        // Reached only when the critter is not already attacking this source, so repeated hits do
        // not restart the same attack.
        giveOrder(t, ORDEM_ATTACK, objectPool[s].xNext, objectPool[s].yNext, s);
    }
}

// Step 18.
void strikeBack(uint16_t t, tObject& o, uint16_t s) {
    if (!s || !canAttack(t, s)) return;
    // An object already fighting from guard does not call again at each hit.
    if (o.stMoveGuard != ST_GUARD_ATACANDO) callForHelp(t, s);
    // A unit waiting on guard with no target in guardBest scatters instead of standing still under
    // fire.
    if (isUnit(o) && o.stMoveGuard == ST_GUARD_WAITING && orderCode(o.order.order) == ORDEM_GUARD &&
        (o.flags & OBJF_COMMANDABLE) && lista && lista->guardBest[t] == 0)
        giveOrder(t, ORDEM_SCATTER_AUTO, 0, 0, 0);
}

// Step 19.
void retreatIfHurt(uint16_t t, tObject& o) {
    // OBJF_RETREATED keeps later hits from giving the retreat order again while it is set. Units
    // told to hold position and neutral critters never retreat from here.
    if (!isUnit(o) || (o.tipo == 50 && o.player == kNeutralPlayer) || !(o.flags & OBJF_COMMANDABLE) ||
        orderCode(o.order.order) == ORDEM_HOLD_POS || o.hp >= o.retreatHp || (o.flags & OBJF_RETREATED))
        return;
    o.flags |= OBJF_RETREATED;
    const bool local = isLocalPlayer(o.player);
    // The local player's selection lets go of the unit before it retreats, unless the selection
    // kind is 1.
    if (local && (o.flags & OBJF_SELECTED) && damageHooks.toggleSelection &&
        !(damageHooks.selectionKind && damageHooks.selectionKind() == 1))
        damageHooks.toggleSelection(t);
    if (local && (o.flags & OBJF_PARTNER_SELECTED) && damageHooks.partnerSelectionCount &&
        damageHooks.partnerSelectionCount() > 1 && damageHooks.removePartnerSelection)
        damageHooks.removePartnerSelection(t);
    giveOrder(t, ORDEM_RETREAT, 0, 0, 0);
}

bool isAreaCloud(uint16_t fx) { return fx && (objectPool[fx].tipo == 93 || objectPool[fx].tipo == 171); }

// Step 11: a hidden type 7 takes nothing but may leave the cloud and call for help.
void hiddenTakesNothing(uint16_t t, tObject& o, uint16_t s, uint16_t fx) {
    if (isAreaCloud(fx)) scatterFromDanger(t, false);
    if (s && canAttack(t, s) && o.stMoveGuard != ST_GUARD_ATACANDO) callForHelp(t, s);
}

// Steps 16..20 after a survived hit.
void survives(uint16_t t, tObject& o, uint16_t s, uint16_t fx) {
    o.flags |= OBJF_STATUS_DIRTY;
    if (isBuilding(o)) o.statusFlags |= STATUSF_LOOK_CHANGED;
    // Each of these calls may give a new order and the next one judges the object as it then
    // stands, so a retreat overrides a scatter given by strikeBack.
    critterReacts(t, o, s);
    strikeBack(t, o, s);
    retreatIfHurt(t, o);
    if (isAreaCloud(fx) && isUnit(o)) scatterFromDanger(t, true);
}

}  // namespace

// Needed when the tick count starts again: old stamps would lie in the future and hold back
// messages until the clock passed them.
void resetAttackMessages() {
    for (int64_t& t : lastAttackMessage) t = kNeverShown;
}

// Returns true only if the scatter order was given. Objects on the move, not commandable or busy
// with other orders are left alone.
bool scatterFromDanger(uint16_t id, bool includeAbominable) {
    if (!live(id) || !moveGrid) return false;
    tObject& o = objectPool[id];
    const uint8_t code = orderCode(o.order.order);
    const bool fighting = code == ORDEM_GUARD || code == ORDEM_HELP || code == ORDEM_ATTACK ||
                          (includeAbominable && code == ORDEM_ABOMINABLE);
    if (!fighting || o.stMoveGuard == ST_MOVE || !(o.flags & OBJF_COMMANDABLE)) return false;
    int x = 0, y = 0;
    if (!moveGrid->findSafeCell(id, x, y)) return false;
    // An attacker gives way only if its target would still be in weapon range from the safe cell.
    if (code == ORDEM_ATTACK) {
        const uint16_t target = o.order.obj;
        if (!live(target) || !lista) return false;
        const tObject& to = objectPool[target];
        if (!lista->inCircle(x, y, to.xCel, to.yCel, weaponRange(id))) return false;
    }
    // The cell found above only decides whether to scatter; the order itself carries no
    // coordinates.
    giveOrder(id, ORDEM_SCATTER_AUTO, 0, 0, 0);
    return true;
}

// Takes the damage before armour; fx is the effect that caused it, or 0. A negative damage counts
// as 0, but the hit is still marked and reported.
void damageObject(uint16_t t, int damage, uint16_t fx) {
    if (!live(t)) return;
    tObject& o = objectPool[t];
    if (o.state == ST_DYING || o.state == ST_DD_STATIC || o.state == ST_FLAG || o.state == ST_BOX ||
        o.state == ST_DD_INFRA)
        return;
    if (fx && !objectLists->isFx(fx)) fx = 0;
    // Area clouds name no source, so their hits earn no kill for a unit, send no attack message
    // and provoke no counterattack.
    uint16_t s = fx && !isAreaCloud(fx) ? objectPool[fx].get<uint16_t>(FXOFS_SOURCE) : 0;
    // The shooter may have died before its shot landed.
    if (!live(s)) s = 0;
    // The automatic ability rules read this flag, so it is set even if armour, shields or
    // invulnerability leave no damage.
    o.flags |= OBJF_HIT;
    o.hitClock = 0;
    if (s && players) players->noteMet(objectPool[s].player, o.player);
    if (damageHooks.struck) damageHooks.struck(t, s);
    if (damageHooks.blinkObject) damageHooks.blinkObject(t);
    raiseAlerts(t, o, fx);
    if (s) attackMessage(t, s);
    int32_t d = baseDamage(o, damage < 0 ? 0 : damage, s);
    // Comes before the armour is worked out, because armourOf goes by the type the object has at
    // that moment.
    if (o.tipo == 51 && damageHooks.unmaskCritter) damageHooks.unmaskCritter(t);
    if (o.fxAttached && objectLists->isFx(o.fxAttached)) {
        // The attached effect loses strength by the damage before armour; the object's own damage
        // is not reduced by it.
        tObject& a = objectPool[o.fxAttached];
        const int32_t left = int32_t(a.get<uint16_t>(FXOFS_STRENGTH)) - d;
        a.set<uint16_t>(FXOFS_STRENGTH, uint16_t(left < 0 ? 0 : left));
    }
    int32_t h = armouredDamage(t, d, fx);
    d = d < 1 ? 0 : h;
    if (fx && objectPool[fx].tipo == 83 && s) {
        tObject& so = objectPool[s];
        // Effect 83 gives its source half the armoured damage, even if a shield absorbs it
        // afterwards. At 95 of 100 hit points a hit of 20 heals to 100, not 105; a source already
        // above its maximum keeps what it has.
        const int32_t healed = so.hp + h / 2, top = maxHpOf(so);
        so.hp = uint16_t(healed > top ? (so.hp > top ? so.hp : top) : healed);
    }
    if (o.tipo == 7 && o.get<uint8_t>(OFS_ABILITY_ON) != 0) {
        hiddenTakesNothing(t, o, s, fx);
        return;
    }
    damageResource(o, d);
    d = shieldsAbsorb(t, o, d, h);
    // Type 255 has only its richness to lose, so it never dies here.
    if (o.tipo != 255) {
        // Compared before subtracting, because hp is unsigned and would wrap. Damage equal to the
        // hit points kills.
        if (d >= o.hp) {
            o.hp = 0;
            dies(t, o, s, fx);
            return;
        }
        o.hp = uint16_t(o.hp - d);
    }
    survives(t, o, s, fx);
}

int32_t armouredDamage(uint16_t t, int32_t d, uint16_t fx) {
    if (d < 1) return 0;
    const int type = fx ? objectPool[fx].tipo : 0;
    // These effect types ignore armour.
    if (type == 70 || type == 93 || type == 162 || type == 171) return d;
    const int a = armourOf(objectPool[t]);
    // Damage 10 against armour 4 leaves 6; damage 5 against armour 20 still costs 1.
    return d - a < 1 ? 1 : d - a;
}

// Counts no kill or death and spawns no death effect itself, unlike destroyObject.
void killObject(uint16_t id) {
    if (!live(id) || objectPool[id].state == ST_DYING) return;
    giveOrder(id, ORDEM_DIE, 0, 0, 0);
}

namespace {

// A carried unit leaves its carrier's slots, count and load, and the
// carrier's reference on it is given back. A unit in a repair bay leaves the
// bay the same way, or it would stay pinned there for good.
void leaveCarrier(uint16_t id) {
    // The nested walk must be closed on both ways out, the early return as well as the end of the
    // function.
    objectLists->beginNestedUnitWalk();
    for (uint16_t c = objectLists->nextUnit(); c != 0; c = objectLists->nextUnit()) {
        if (dropFromBay(c, id)) break;
        tObject& carrier = objectPool[c];
        const uint8_t count = carrier.get<uint8_t>(OFS_CARRIED_COUNT);
        if (!isUnit(carrier) || count == 0) continue;
        // The carrier has six slots, so a larger count must not lead the loop past them.
        const int n = count < 6 ? count : 6;
        for (int k = 0; k < n; ++k) {
            if (carrier.get<uint16_t>(OFS_UNIT_KIND + 2 * k) != id) continue;
            // Later entries move down to keep the slots without gaps: removing the first of A, B,
            // C leaves B, C, 0.
            for (int m = k; m + 1 < n; ++m)
                carrier.set<uint16_t>(OFS_UNIT_KIND + 2 * m, carrier.get<uint16_t>(OFS_UNIT_KIND + 2 * (m + 1)));
            carrier.set<uint16_t>(OFS_UNIT_KIND + 2 * (n - 1), 0);
            carrier.set<uint8_t>(OFS_CARRIED_COUNT, uint8_t(count - 1));
            const int32_t load = carrier.get<uint16_t>(OFS_CARRIED_WEIGHT) - objectSize(id);
            carrier.set<uint16_t>(OFS_CARRIED_WEIGHT, uint16_t(load < 0 ? 0 : load));
            objectPool[id].releaseRef();
            objectLists->endNestedUnitWalk();
            return;
        }
    }
    objectLists->endNestedUnitWalk();
}

}  // namespace

// The kill is credited to the player passed in, as there need be no attacking object. An object
// already dying is left alone, so nothing is counted twice.
void destroyObject(uint16_t id, int32_t player, int32_t cause) {
    if (!live(id)) return;
    tObject& o = objectPool[id];
    if (o.state == ST_DYING) return;
    if (players) {
        players->countEvent(STATEV_KILL, id, player);
        const bool uncounted = (isBuilding(o) && typeOf(o).side != 1 && underWork(o)) || (o.flags & OBJF_HOLOGRAM);
        if (!uncounted) players->countEvent(STATEV_DEATH, id, -1);
    }
    if (!(o.flags & OBJF_OFF_MAP)) {
        if (damageHooks.spawnDeathEffect) damageHooks.spawnDeathEffect(id);
        giveOrder(id, ORDEM_DIE, 0, 0, uint16_t(cause));
        return;
    }
    // Off the map no die order is given, so group, carrier, order reference and queue are released
    // here one by one.
    if (damageHooks.unitGroupsRemove) damageHooks.unitGroupsRemove(id);
    leaveCarrier(id);
    // Must come before order.order and order.obj are overwritten below, or the reference could no
    // longer be found.
    if (orderHoldsReference(o.order.order)) giveBackCurrentOrderRef(o, o.order.obj);
    if (orderQueue) orderQueue->clearOrders(id);
    o.flags &= ~(OBJF_COMMANDABLE | OBJF_ASSIST | OBJF_REDRAW | OBJF_READY);
    // From here on the other ways to end or damage this object return early.
    o.state = ST_DYING;
    o.stMoveGuard = 0;
    o.order.order = ORDEM_DIE;
    o.order.obj = 0;
    o.stateTimer = kDyingTimer;
    if (damageHooks.aiEvent) damageHooks.aiEvent(o.player, 11, id, 0, 0);
}
