// The per-turn pass over the battle's objects.
#include "world/life/object_timers.h"

#include "base/empty_hook.h"
#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/combat/ability_energy.h"
#include "world/economy/economy.h"
#include "world/economy/maintenance.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/mirror_check.h"
#include "world/movement/move_grid.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/orders/strike_states.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/sight_spy.h"
#include "world/sight/targeting.h"
#include "world/life/unit_behaviours.h"
#include "world/life/unit_step.h"

tTimerHooks timerHooks;
int32_t nextAdviceTurn = 0;

namespace {

bool odd(int32_t turn) { return (turn & 1) != 0; }

void perTurnJobs(int32_t turn) {
    if (economy) economy->tickHistory();
    // The low-power check speaks only to a view: a headless run leaves it out.
    if (timerHooks.lowPowerAlert) timerHooks.lowPowerAlert(turn);
    if (sightSpy) sightSpy->tick();
    if (passServices.wind) passServices.wind();
    if (timerHooks.messageBoxCountdown) timerHooks.messageBoxCountdown();
    if (maintenance) maintenance->tick();
    if (timerHooks.market) timerHooks.market();
    critterSpawnTurn();
    if (timerHooks.reconnaissance) timerHooks.reconnaissance();
    passPhases.targetPhase = (passPhases.targetPhase + 1) & 3;
}

// Smoke of type 98..100 at the object's pixel position plus an offset of its type.
void smokeAt(const tObject& o, int offX, int offY) {
    tFxSpawn s;
    s.type = uint16_t(98 + rnd->nextInt(3));  // draw: smoke type
    s.player = kNeutralPlayer;
    s.xPix = int16_t(o.xPix + offX);
    s.yPix = int16_t(o.yPix + offY);
    s.x = o.xCel;
    s.y = o.yCel;
    createFx(s);
}

void smokeAtHitPoint(const tObject& o) {
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    smokeAt(o, int16_t(t.aimPointX), int16_t(t.aimPointY));
}

// The type's two smoke points (types without one give no smoke there).
void smokeAtSmokePoints(const tObject& o) {
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    for (int k = 0; k < 2; ++k) {
        const int dx = int8_t(t.turnValues[2 * k]), dy = int8_t(t.turnValues[2 * k + 1]);
        if (dx != 0 || dy != 0) smokeAt(o, dx, dy);
    }
}

void freeDeadObject(uint16_t id) {
    if (timerHooks.clearMinimapBlink) timerHooks.clearMinimapBlink(id);
    if (passServices.clearOrders) passServices.clearOrders(id);
    if (lista) lista->removeGuard(id);
    objectLists->freeUnit(id);
}

}  // namespace

// A dying object counts down while nothing references it and is freed at 0.
// A timer already at 0 frees it at once instead of wrapping to 255.
void dyingTurn(uint16_t id) {
    tObject& o = objectPool[id];
    if (o.refCont != 0) return;
    if (o.stateTimer != 0) --o.stateTimer;
    if (o.stateTimer == 0) freeDeadObject(id);
}

namespace {

// Tree thresholds: a tree starts to burn below its damage threshold and burns
// down to a dead tree below the dead tree's hit points.
void treeTurn(uint16_t id, tObject& o, int32_t turn) {
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    switch (o.state) {
    case ST_TREE:
        if (o.hp < t.smokeThreshold) {
            if (moveGrid) moveGrid->raiseCost(o.xCel, o.yCel, 1, LAYER_GROUND, 10);
            o.state = ST_TREE_BURNING;
            if (passServices.restartPartAnimations) passServices.restartPartAnimations(id);
        }
        break;
    case ST_TREE_BURNING:
        if (odd(turn)) {
            if (passServices.spreadFire) passServices.spreadFire(id);
            smokeAtHitPoint(o);
        }
        if (o.hp < t.deadTreeHp()) {
            deadTreeLook(id);
            if (passServices.restartPartAnimations) passServices.restartPartAnimations(id);
            o.state = ST_DEAD_TREE_BURNING;
            o.stateTimer = uint8_t(t.smokeTimer);
        }
        break;
    case ST_DEAD_TREE_BURNING:
        if (o.stateTimer == 0) {
            if (moveGrid) moveGrid->lowerCost(o.xCel, o.yCel, 1, LAYER_GROUND, 10);
            o.state = ST_DEAD_TREE_SMOKING;
            o.flags |= OBJF_REDRAW;
        } else {
            --o.stateTimer;
        }
        if (odd(turn)) {
            if (passServices.spreadFire) passServices.spreadFire(id);
            smokeAtHitPoint(o);
        }
        break;
    case ST_DEAD_TREE_SMOKING:
        if (o.stateTimer == 0) o.state = ST_DEAD_TREE;
        else --o.stateTimer;
        if (odd(turn)) smokeAtHitPoint(o);
        break;
    default: break;
    }
}

void calcReturnTurn(uint16_t id, tObject& o) {
    if (o.stateTimer != 0) {
        --o.stateTimer;
        return;
    }
    o.stateTimer = 16;
    if (!moveGrid) return;
    tPathQuery q;
    q.object = id;
    q.mode = typeInfoOrEmpty(o.tipo).side == 1 ? SEARCH_DROPOFF_B : SEARCH_DROPOFF_A;
    const uint16_t dropOff = moveGrid->search(q);
    if (dropOff == 0) return;
    o.order.obj = dropOff;
    takeCurrentOrderRef(o, dropOff);
    o.state = ST_INIT_RETURN;
}

void switchTest(uint16_t id, const tObject& o) {
    if (timerHooks.switchSet && timerHooks.switchSet(o.get<uint8_t>(OFS_DD_SWITCH)) && passServices.destroyObject)
        passServices.destroyObject(id, kNeutralPlayer, DEATH_DESTROYED);
}

void unfreeze(tObject& o) {
    if (o.stateTimer != 0) {
        --o.stateTimer;
        return;
    }
    o.state = ST_GUARD;
    o.order.order = ORDEM_GUARD;
    o.flags |= OBJF_COMMANDABLE;
}

// hp x 4 / maximum above 2 (a type without a maximum never smokes).
bool lightlyDamaged(const tObject& o) {
    const uint16_t maxHp = typeInfoOrEmpty(o.tipo).maxHp;
    return maxHp != 0 && o.hp * 4 / maxHp > 2;
}

bool robotSide(const tObject& o) { return typeInfoOrEmpty(o.tipo).side == 1; }

void workStateTurn(uint16_t id, tObject& o) {
    switch (o.state) {
    case ST_MAKING:
        if (productionStep(id) && lightlyDamaged(o)) smokeAtSmokePoints(o);
        break;
    case ST_REFINING:
        productionStep(id);
        if (refiningStep(id)) smokeAtSmokePoints(o);
        break;
    case ST_BUILD: constructionStep(id); break;
    case ST_INCOMPLETE: if (robotSide(o)) selfBuildStep(id); break;
    case ST_REPAIR:
        if (isObjectIdInRange(o.order.obj) && objectPool[o.order.obj].state == ST_INCOMPLETE) constructionStep(id);
        else repairStep(id);
        break;
    case ST_DEMOLISH: demolitionStep(id); break;
    case ST_DEMOLISHED: if (robotSide(o)) takeDownStep(id); break;
    case ST_GATHER: gatherStep(id); break;
    case ST_PROCESSING: processingStep(id); break;
    case ST_RETURN: dropOffStep(id); break;
    case ST_CALC_RETURN: calcReturnTurn(id, o); break;
    case ST_GENERATING_ENERGY: energyStep(id); break;
    case ST_COUNTDOWN: countdownStep(id); break;
    case ST_INSTALL_MINE: installMineStep(id); break;
    case ST_RESEARCH: researchStep(id); break;
    case ST_INTELLIGENCE: intelligenceStep(id); break;
    case ST_RECYCLE: recycleStep(id); break;
    case ST_STEAL: stealStep(id); break;
    case ST_HARASS_ATTACKING: case ST_HARASS_WAIT: harassTurn(id); break;
    case ST_FLAG: flagStep(id); break;
    case ST_BOX: boxStep(id); break;
    default:
        if (o.state >= ST_INSTALL_FREEZE && o.state <= ST_INSTALL_FREEZE_END) installFreezeTurn(id);
        break;
    }
}

void timerStateTurn(uint16_t id, tObject& o, int32_t turn) {
    switch (o.state) {
    case ST_DYING: dyingTurn(id); return;
    case ST_TREE: case ST_TREE_BURNING: case ST_DEAD_TREE_BURNING: case ST_DEAD_TREE_SMOKING:
        treeTurn(id, o, turn);
        return;
    case ST_TELEPORT: case ST_FREEZE: unfreeze(o); return;
    case ST_EXTRACTING:
        if (o.get<uint8_t>(OFS_UNIT_KIND) != 0) smokeAtSmokePoints(o);
        return;
    case ST_DD_STATIC:
        smokeAtSmokePoints(o);
        switchTest(id, o);
        return;
    case ST_DD_SMOKE:
        if (odd(turn)) smokeAtSmokePoints(o);
        switchTest(id, o);
        return;
    case ST_DD_EXPLO: switchTest(id, o); return;
    default: workStateTurn(id, o); return;
    }
}

void effectPass() {
    objectLists->beginFxWalk();
    for (uint16_t fx = objectLists->nextFx(); fx != 0; fx = objectLists->nextFx())
        if (passServices.effectTurn) passServices.effectTurn(fx);
}

bool ownerLost(const tObject& o) { return players && players->hasLost(o.player); }

// Clears the retreat flag once the unit has healed to twice its threshold (or
// its maximum, when that is lower).
void retreatHealed(tObject& o) {
    // Nothing to clear (most units): asked first, the rest only reads.
    if (!(o.flags & OBJF_RETREATED)) return;
    if (o.tipo == 50 && o.player == kNeutralPlayer) return;
    const uint32_t twice = 2u * o.retreatHp;
    const uint32_t maxHp = typeInfoOrEmpty(o.tipo).maxHp;
    if (o.hp >= (twice < maxHp ? twice : maxHp)) o.flags &= ~OBJF_RETREATED;
}

// Only a unit on its way home or a building with a rally route has a route
// whose change checkRoute must note; a standing crowd has none, so the pass
// asks here before the call.
bool mayFollowRoute(const tObject& o, const tTypeInfo& type) {
    // The home route byte: 254 a retreat that is over, 255 none.
    return o.homeRoute < 254 || type.kind == TYPEKIND_BUILDING;
}

void automaticTargetChoice(uint16_t id, const tObject& o) {
    // The phase first: three units in four wait for another turn, and the
    // other tests only read.
    if ((id & 3) != passPhases.targetPhase) return;
    if (o.stMoveGuard == ST_MOVE || ownerLost(o) || !isCombatObject(id) || (o.flags & OBJF_OFF_MAP)) return;
    searchTarget(id);
}

void unitTurn(uint16_t id, int32_t turn) {
    tObject& o = objectPool[id];
    o.flags = ageTurnLatches(o.flags);
    // The upkeep and the energy read the same type record: it is looked up
    // once for both (the upkeep changes no type), and the installed energy
    // step is called directly when it is the game's own.
    VESKARN_MIRROR_CHECK(isValidObjectId(id), "a unit of the turn pass's walk is live");
    const uint16_t typeId = o.tipo;
    const tTypeInfo* type = typeInfo(typeId);
    const tTypeInfo& typeRecord = type ? *type : emptyTypeRecord;
    // The later tests read the type record again only where a step changed the type.
    const auto typeNow = [&]() -> const tTypeInfo& {
        return o.tipo == typeId ? typeRecord : typeInfoOrEmpty(o.tipo);
    };
    if (maintenance && type) maintenance->chargeUnit(o, *type);
    if (passServices.abilityTurn == static_cast<void (*)(uint16_t)>(abilityTurn)) {
        if (type) abilityTurn(id, o, *type);
    } else if (passServices.abilityTurn) {
        passServices.abilityTurn(id);
    }
    if (o.freeze != 0) freezeCountdown(id);
    if (typeNow().kind == TYPEKIND_UNIT) {
        if (mayRegenerate(o)) regenerate(id);
        retreatHealed(o);
    } else {
        powerNeed(id);
        damageEffects(id);
    }
    if (mayFollowRoute(o, typeNow())) checkRoute(id);
    if (o.tipo == 50) {
        metamorphosisCountdown(id);
        critterTurn(id);
    }
    if ((o.tipo == 1 || o.tipo == 31) && o.get<uint8_t>(OFS_STRIKE_COUNT) > 0)
        o.set<uint8_t>(OFS_STRIKE_COUNT, uint8_t(o.get<uint8_t>(OFS_STRIKE_COUNT) - 1));
    if (mayRunAutoAbilities(o.tipo) && autoAbilitiesMayAct(o)) autoAbilities(id);
    if (hasAutoSpecialOrders(o.tipo)) autoSpecialOrders(id);
    if (o.freeze != 0) return;  // OBJF_HIT stays until an unfrozen turn
    automaticTargetChoice(id, o);
    timerStateTurn(id, o, turn);
    o.flags &= ~OBJF_HIT;
}

}  // namespace

void updateObjectTimers(int32_t turn) {
    if (!objectLists) return;
    perTurnJobs(turn);
    effectPass();
    objectLists->beginUnitWalk();
    for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit()) unitTurn(id, turn);
    if (maintenance) maintenance->collect();
    adviseSpending(turn);
}

// The research spending of one lab: researching x percentage x cost x ratio / 25,600.
static int64_t labSpending(uint16_t lab, int32_t player) {
    if (!isObjectIdInRange(lab)) return 0;
    int32_t ratio = powerGrid ? powerGrid->workRate(lab) : 256;
    clampRateByDamage(lab, ratio);
    const tPlayerState* state = players ? players->state(player) : nullptr;
    const int64_t percent = state ? state->res : 0;
    const int64_t cost = hookInstalled(timerHooks.researchCostConstant, "timers.researchCostConstant")
                             ? timerHooks.researchCostConstant()
                             : 0;
    return int64_t(objectPool[lab].get<uint8_t>(OFS_LAB_RESEARCHING)) * percent * cost * ratio / 25600;
}

void adviseSpending(int32_t turn) {
    if (!players || !maintenance || !economy || turn <= nextAdviceTurn) return;
    const int32_t p = players->localPlayer();
    const int32_t upkeep = maintenance->costRate(p);
    int64_t spending = 0;
    if (const tPlayerState* s = players->state(p))
        for (uint16_t lab : {s->keyBuildings[1], s->keyBuildings[4]}) spending += lab ? labSpending(lab, p) : 0;
    if ((upkeep > 1000 || spending > 0) && economy->averageBalance(p) < 100) {
        if (timerHooks.showMessage) {
            if (upkeep < spending) timerHooks.showMessage(479, 242);
            else timerHooks.showMessage(478, 241);
        }
        nextAdviceTurn = turn + 300;
    }
}
