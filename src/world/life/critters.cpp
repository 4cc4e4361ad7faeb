// Critter spawning, the critters' wander / fight / flee behaviour, their
// provocation, idle look and birth, the incubated critter's turn into a unit
// of its incubator, and the airstrike approach cell.
#include "world/life/critters.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/works/upkeep_production.h"
#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/movement/cell_search.h"
#include "world/map/map_size.h"
#include "world/life/map_presence.h"
#include "world/movement/move_grid.h"
#include "world/life/object_creation.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/looks/sprite_parts.h"
#include "world/life/unit_behaviours.h"
#include "world/looks/visual_state.h"
#include "world/map/max_hit_points.h"

// Runs the life of a critter step by step: spawning, wandering, fleeing, being provoked, idling,
// birth, and the change of an incubated critter into a unit of its incubator. The object's state
// picks the behaviour, and the mark byte beside it says whether the critter is provoked.
// provokeCritter raises the mark, and checkProvoked, calmDown and stepBirth put it back to 0.
// Movement is mostly asked for by writing a destination into the object's order. The short
// functions at the end are the entries the object passes use.
tCritterHooks critterHooks;

namespace {

constexpr int kCritterType = 50;
constexpr int kAbominableType = 51;
constexpr int kAbominableUnit = 11;
constexpr uint32_t kModeBits = OBJF_GUARD | OBJF_ASSIST;

// Without a generator every draw is 0, so tests for 0 then hold each time.
int32_t draw(int32_t n) { return rnd ? rnd->nextInt(n) : 0; }

// Keeps the cell off the outermost ring: on a map 64 wide, 1 to 62. The inner max stops the upper
// bound from falling below 1 on a tiny map, as std::clamp is undefined when its bounds cross.
int clampX(int x) { return std::clamp(x, 1, std::max(1, battleMapSize.width - 2)); }
int clampY(int y) { return std::clamp(y, 1, std::max(1, battleMapSize.height - 2)); }

uint8_t mark(const tObject& o) { return o.get<uint8_t>(OFS_CRITTER_MARK); }

// The wander destination: clamped into the border ring, then the nearest
// free ground cell.
void wanderTo(tObject& o, int x, int y) {
    x = clampX(x);
    y = clampY(y);
    if (cellGrid) findFreeGroundCell(x, y);
    o.order.x = uint8_t(x);
    o.order.y = uint8_t(y);
}

// The mark is a critter's attack class: each change of it tells the guard lists.
void setMark(uint16_t id, tObject& o, uint8_t value) {
    o.set<uint8_t>(OFS_CRITTER_MARK, value);
    if (lista) lista->noteAttackClassChanged(id);
}

// Undoes what stepCritter did at the start of a flight: the mark goes to 0 and the guard and
// assist bits come back.
void calmDown(uint16_t id, tObject& o) {
    o.state = ST_CRITTER;
    setMark(id, o, 0);
    o.flags |= kModeBits;
}

void wander(uint16_t id, tObject& o) {
    // The timer spaces out the decisions. One decision in four is an idle look followed by 128
    // steps of waiting, the others set a destination and wait 64 or more.
    if (o.stateTimer != 0) {
        --o.stateTimer;
        return;
    }
    if (draw(4) == 0) {
        o.stateTimer = 128;
        critterIdle(id, false);
        return;
    }
    o.stateTimer = uint8_t(64 + draw(64));
    if (const uint16_t c = nearestCritter(id)) {
        // Both draws are stored first, because C++ does not fix the order in which arguments are
        // evaluated and swapped draws would give another cell.
        const int dx = draw(5) - 2;
        const int dy = draw(5) - 2;
        wanderTo(o, objectPool[c].xCel + dx, objectPool[c].yCel + dy);
    } else {
        const int dx = draw(9) - 4;
        const int dy = draw(9) - 4;
        wanderTo(o, o.xCel + dx, o.yCel + dy);
    }
}

void flee(uint16_t id, tObject& o) {
    // Flight starts below a quarter of the hit points and ends above half, so a critter near one
    // limit does not flip back and forth. With a maximum of 100 it starts at 24 and ends at 51.
    if (o.hp > maxHpOf(o) / 2) {
        calmDown(id, o);
        return;
    }
    // A new destination is drawn only while the search finds a target in sight. Otherwise the old
    // one stands.
    if (!lista || lista->searchTargetAround(id, cLista::sightRadiusOf(id), 0) == 0) return;
    const int x = 1 + draw(battleMapSize.width - 2);
    const int y = 1 + draw(battleMapSize.height - 2);
    o.order.x = uint8_t(x);
    o.order.y = uint8_t(y);
}

void tellLocal(int32_t player, int32_t text) {
    if (isLocalPlayer(player) && critterHooks.tellLocal) critterHooks.tellLocal(text);
}

}  // namespace

void spawnCritter() {
    cBattleMap* map = battleMap;
    if (!map || map->numAbo >= map->maxAbo) return;
    // perAbo is a chance in a million per call: 5000 makes a critter in about one call of 200.
    if (draw(1000000) >= map->perAbo) return;
    // Summed in 64 bits: the corner and the draw are each a full int.
    const int64_t x = int64_t(map->xAbo) + draw(map->wAbo);
    const int64_t y = int64_t(map->yAbo) + draw(map->hAbo);
    // The map's area may reach into the border or past the map: the cell is
    // kept inside the border ring (the draws stay as they are).
    tUnitSpawn spawn;
    spawn.type = kCritterType;
    spawn.player = kNeutralPlayer;
    // Clamped to the map in 64 bits first, so that the narrowing to int cannot change the value,
    // and then moved inside the border.
    spawn.x = clampX(int(std::clamp<int64_t>(x, 0, battleMapSize.width)));
    spawn.y = clampY(int(std::clamp<int64_t>(y, 0, battleMapSize.height)));
    const uint16_t u = createUnit(spawn);
    if (u != 0 && typeInfoOrEmpty(kCritterType).makeSound != kNoneWord && upkeepHooks.critterAppears)
        upkeepHooks.critterAppears(u);
}

void airstrikeCell(tOrder& order) {
    if (const tObject* t = findObject(order.obj)) {
        order.x = t->xCel;
        order.y = t->yCel;
    }
    // The approach cell lies two rows above the target, but not above row 1: a target in row 10
    // gives 8, one in row 2 gives 1. The second max covers maps so low that height - 2 is below 1.
    const int y = std::min(std::max(1, order.y - 2), battleMapSize.height - 2);
    order.y = uint8_t(std::max(y, 1));
}

void stepCritter(uint16_t id) {
    tObject* o = findObject(id);
    if (!o) return;
    switch (o->state) {
    case ST_CRITTER:
        if (o->hp < maxHpOf(*o) / 4) {
            o->state = ST_ESCAPING;
            provokeCritter(id, 1);
            o->flags &= ~kModeBits;
            return;
        }
        wander(id, *o);
        return;
    case ST_ABOMINABLE:
        // An abominable goes back to wandering only once its mark is 0, which checkProvoked brings
        // about when the fight is over.
        if (mark(*o) == 0) calmDown(id, *o);
        return;
    case ST_ESCAPING: flee(id, *o); return;
    default: return;
    }
}

void critterIdle(uint16_t id, bool wanderFlag) {
    tObject* o = findObject(id);
    if (!o) return;
    if (wanderFlag && (o->order.order & 0x7F) == ORDEM_GUARD && draw(2) == 0) {
        int dx = 0, dy = 0;
        while (dx == 0 && dy == 0) {
            dx = draw(5) - 2;
            dy = draw(5) - 2;
            if (!rnd) break;
        }
        o->order.x = uint8_t(clampX(o->xCel + dx));
        o->order.y = uint8_t(clampY(o->yCel + dy));
        return;
    }
    const int current = partHeading(*o, 0);
    // Four times in five the heading goes to the middle of its group of four, so 5 becomes 6 and
    // 13 becomes 14. One time in five it is drawn freely. If that means a turn, only the turn is
    // started, and the animation waits for a later call.
    const int heading = draw(5) == 0 ? draw(16) : (current & ~3) | 2;
    if (heading != current) {
        setPartWantedHeading(*o, 0, heading);
        return;
    }
    const int part = (heading == 2 || heading == 14) ? 2 : 1;
    setPartAnim(*o, part, 3 + draw(3));
    o->statusFlags |= STATUSF_LOOK_CHANGED;
}

void provokeCritter(uint16_t id, int value) {
    tObject* o = findObject(id);
    // A repeated provocation with the same value stops here, so the guard lists are not told and
    // no target is picked anew.
    if (!o || mark(*o) == uint8_t(value)) return;
    setMark(id, *o, uint8_t(value));
    if (lista) lista->pickBestTarget(id);
}

uint16_t nearestCritter(uint16_t id) {
    const tObject* o = findObject(id);
    if (!o || !lista || !cellGrid) return 0;
    uint16_t best = 0;
    int bestDist = 0;
    bool bestIsAbominable = false;
    const int cx = o->xCel, cy = o->yCel;
    lista->forEachDiscCell(cx, cy, cLista::sightRadiusOf(id), [&](int x, int y) {
        const uint16_t c = cellGrid->objTer(x, y);
        if (c == 0 || c == id) return;
        const int tipo = objectPool[c].tipo;
        const int dist = std::abs(x - cx) + std::abs(y - cy);
        // An abominable beats a critter at any distance, so one 5 cells off wins over a critter
        // next door. Within a kind the nearer one wins by the sum of both axes, and a tie keeps
        // the first one visited.
        if (tipo == kAbominableType) {
            if (!bestIsAbominable || dist < bestDist) {
                best = c;
                bestDist = dist;
                bestIsAbominable = true;
            }
        } else if (tipo == kCritterType && !bestIsAbominable && (best == 0 || dist < bestDist)) {
            best = c;
            bestDist = dist;
        }
    });
    return best;
}

void checkProvoked(uint16_t id) {
    tObject* o = findObject(id);
    if (!o || mark(*o) == 0 || o->stMoveGuard == ST_MOVE) return;
    // The mark stays while a guard target is known or the critter is frozen. After that only an
    // attack on a target in weapon range keeps it.
    if ((lista && lista->guardBest[id] != 0) || o->freeze != 0) return;
    if (o->state != ST_ATTACK || !lista || !lista->inWeaponRange(id, o->order.obj)) setMark(id, *o, 0);
}

void stepIncubated(uint16_t id) {
    tObject* o = findObject(id);
    if (!o || !(o->flags & OBJF_INCUBATED)) return;
    if ((o->order.order & 0x7F) == ORDEM_MORPH_VAMPIRE || o->state == ST_DYING) return;
    const uint16_t countdown = o->get<uint16_t>(OFS_INCUBATION_COUNTDOWN);
    // The countdown runs off the map too, but the morph waits until the critter is on the map. A
    // count of 1 becomes 0 in this step, and the order follows in the next.
    if (countdown != 0 || (o->flags & OBJF_OFF_MAP)) {
        if (countdown != 0) o->set<uint16_t>(OFS_INCUBATION_COUNTDOWN, uint16_t(countdown - 1));
        return;
    }
    tOrder morph{ORDEM_MORPH_VAMPIRE, o->xNext, o->yNext, 0, PATH_NONE};
    leaveOrder(id, morph);
    startOrder(id, morph);
}

void stepBirth(uint16_t id) {
    tObject* o = findObject(id);
    // Nothing changes until part 1 reaches its hold mark, so this may be called every step of the
    // birth.
    if (!o || !partAtHoldMark(*o, 1)) return;
    for (int n = 0; n < 5; ++n) setPartAnim(*o, n, ANIM_NONE);
    setPartHeading(*o, 0, 6);
    setMark(id, *o, 0);
    if (o->player == kNeutralPlayer) {
        o->state = ST_CRITTER;
        o->order.order = ORDEM_ABOMINABLE;
        o->stateTimer = 64;
        o->flags &= ~OBJF_READY;
        o->flags |= kModeBits | OBJF_COMMANDABLE;
    } else {
        o->state = ST_GUARD;
        o->order.order = ORDEM_GUARD;
        o->flags |= OBJF_ASSIST | OBJF_COMMANDABLE;
    }
    o->statusFlags |= STATUSF_LOOK_CHANGED;
}

void stepMorphAbominable(uint16_t id) {
    tObject* o = findObject(id);
    if (!o) return;
    int x = o->xNext, y = o->yNext;
    // The search may move x and y. If it does, the critter walks there first and the step is tried
    // again on later calls, with a new move only when its order does not already lead to that
    // cell.
    if (cellGrid) findCellWithFreeAirAbove(id, x, y);
    if (x != o->xNext || y != o->yNext) {
        if (o->order.x != x || o->order.y != y) goToward(id, x, y);
        return;
    }
    const int incubator = o->get<uint8_t>(OFS_INCUBATOR);
    // An incubator byte outside the players makes no unit.
    if (incubator < kNeutralPlayer) {
        // At the unit limit the change is still allowed when the incubator owns the critter,
        // because the critter dies below and makes room.
        if (!atUnitLimit(incubator, 0) || incubator == o->player) {
            tUnitSpawn spawn;
            spawn.type = kAbominableUnit;
            spawn.player = incubator;
            spawn.x = x;
            spawn.y = std::max(1, y - 2);
            const uint16_t u = createUnit(spawn);
            if (players) players->countEvent(STATEV_DEATH, id, PLAYER_LOCAL);
            if (u != 0 && players) players->countEvent(STATEV_MAKE, u, PLAYER_LOCAL);
        } else {
            tellLocal(incubator, 441);
        }
    }
    // Reached on each path that has found its cell: the critter dies even when the limit or the
    // incubator byte kept a unit from being made.
    deathEffects(id);
    tOrder die{ORDEM_DIE, o->xNext, o->yNext, 0, PATH_NONE};
    leaveOrder(id, die);
    startOrder(id, die);
}

// The names the object passes call.
void critterSpawnTurn() { spawnCritter(); }
void critterStep(uint16_t id) { stepCritter(id); }
void aboBirthStep(uint16_t id) { stepBirth(id); }
void morphAbominableStep(uint16_t id) { stepMorphAbominable(id); }
void setCritterHostile(uint16_t critter, int value) { provokeCritter(critter, value); }
void critterTurn(uint16_t id) { checkProvoked(id); }
void metamorphosisCountdown(uint16_t id) { stepIncubated(id); }
// Passing true lets a unit on guard order step to a nearby cell half the time, which the idle look
// inside wander does not do.
void idleAbility(uint16_t id) { critterIdle(id, true); }
