// The computer player's maintenance module: repairs of damaged buildings,
// robot vehicles sent to the repair building, and on the hardest difficulty
// the maintenance level dropped to 0 % while money runs short.
#include <climits>

#include "objects/object_lists.h"
#include "ai/ia_upkeep.h"
#include "world/economy/economy.h"
#include "world/works/upkeep_production.h"
#include "world/map/max_hit_points.h"

using namespace iasupport;
using namespace iaupkeep;

namespace {

constexpr uint16_t kRepairBuilding = 45;
constexpr int32_t kRepairWorks = 4;
constexpr int32_t kVehicleWorks = 6;
// New works are started only while credits / 100 plus the average balance, less the value of the
// works already running, stays above these thresholds.
constexpr int32_t kBuildingBudgetAbove = 250;
constexpr int32_t kVehicleBudgetAbove = 400;
constexpr int32_t kSliderBalanceBelow = 250;
// Once any of the player's units has sunk to this maint value, the level goes back up.
constexpr int32_t kSliderRaiseAtMost = 90;
// Vehicle work states.
constexpr uint16_t kBringingToRepair = 3, kRepairing = 4;


// The lowest maint byte among the player's units, 100 without units.
int32_t lowestUnitMaint(int32_t player) {
    int32_t lowest = 100;
    // Without a walk the answer is 100, which the slider reads as nothing having worn down.
    if (!objectLists || !objectLists->beginNestedUnitWalk()) return lowest;
    for (uint16_t id = objectLists->nextUnit(); id; id = objectLists->nextUnit()) {
        const tObject& o = objectPool[id];
        if (o.player != player || !isUnitObject(o)) continue;
        const int32_t m = o.get<uint8_t>(OFS_MAINT);
        if (m < lowest) lowest = m;
    }
    objectLists->endNestedUnitWalk();
    return lowest;
}

void setMaintLevel(int32_t player, int32_t level) {
    if (tPlayerState* s = players ? players->state(player) : nullptr) s->maint = level;
}

}  // namespace

// State 1 only sets the module up, and the work begins on a later run in state 14. A disabled or
// passive player falls to state 0, where the module does nothing.
void cIA::maintModule() {
    tIaModule& m = module(IAMOD_MAINT);
    if (m.st == 1) {
        if (cur().agLev <= IALEVEL_PASSIVE) {
            m.st = 0;
            return;
        }
        m.st = 14;
        m.period = 6;
        m.prior = 15;
        m.intelMod.tipo = IA_NO_INTEL_WISH;
        m.pesqMod.pesq = 0;
        cur().maint = tIaMaintData{};
        return;
    }
    if (m.st != 14) return;
    maintSlider();
    maintBuildings();
    maintVehicles();
}

int32_t cIA::repairPriority(int32_t type) {
    switch (type) {
    case 16: case 17: case 22: case 23: case 40: case 41: case 47: case 48: return 1;
    case 12: case 13: case 14: case 15: case 36: case 37: case 38: case 39: return 2;
    default: return 3;
    }
}

// Returns the credits' worth of the missing hit points, or 0 for an object that must not be
// repaired. Both searches pick the highest value, and both budgets subtract the value of objects
// already in work.
int32_t cIA::repairValue(uint16_t id) {
    if (!isObjectIdInRange(id)) return 0;
    const tObject& o = objectPool[id];
    const tTypeInfo& type = typeInfoOrEmpty(o.tipo);
    if (type.side != sideOfPlayer(curIa)) return 0;
    // 64 bits keep price times hit points from overflowing before the division.
    const int64_t maxHp = maxHpOf(o), hp = o.hp;
    // No hit points to restore: a type (or hero record) without any is never
    // repaired, and nothing is divided by it.
    if (maxHp == 0 || hp >= maxHp || insideCarrier(o) || o.freeze != 0) return 0;
    if (type.kind == TYPEKIND_BUILDING) {
        if (o.state == ST_DYING || o.state == ST_INCOMPLETE || o.state == ST_DEMOLISHED) return 0;
        // On side 0 a building is passed over while the survey around its 8-cell block finds
        // hostile units.
        if (sideOfPlayer(curIa) == 0) {
            tBlockSurvey around;
            surveyBlocks(o.xCel / 8, o.yCel / 8, around, false);
            if (around.hostileUnits != 0) return 0;
        }
        // A building counts a twentieth of its lost worth: price 4000 with 150 of 200 hit points
        // gives 4000 * 50 / 200 / 20 = 50. Integer division turns slight damage to a cheap
        // building into 0, so it waits until more is lost.
        return int32_t(int64_t(type.price) * (maxHp - hp) / maxHp / 20);
    }
    if (type.kind != TYPEKIND_UNIT) return 0;
    if (objList[id].alloc != 0 || o.variant != kNoHero || !(o.flags & OBJF_COMMANDABLE) ||
        (o.flags & OBJF_HOLOGRAM) || o.state == ST_DYING)
        return 0;
    // Units count their full lost worth, so the same figures give 1000 here.
    return int32_t(int64_t(type.price) * (maxHp - hp) / maxHp);
}

// Runs a cycle: a low average balance drops the level to 0, the first unit worn to 90 or less
// brings it back to 100, and no new drop comes until every unit of the player is at 100 again.
void cIA::maintSlider() {
    if (difficulty != 2) return;
    tIaMaintData& d = cur().maint;
    switch (d.stSlider) {
    case 0:
        if (averageBalanceOf(curIa) < kSliderBalanceBelow) {
            setMaintLevel(curIa, 0);
            d.stSlider = 1;
        }
        break;
    case 1:
        if (lowestUnitMaint(curIa) <= kSliderRaiseAtMost) {
            setMaintLevel(curIa, 100);
            d.stSlider = 2;
        }
        break;
    case 2:
        if (lowestUnitMaint(curIa) == 100) d.stSlider = 0;
        break;
    default: d.stSlider = 0; break;
    }
}

void cIA::maintBuildings() {
    tIaMaintData& d = cur().maint;
    if (d.numWorkConstr > kRepairWorks) d.numWorkConstr = kRepairWorks;
    // With 20000 credits and an average balance of 100 the budget is 300; a running work worth 40
    // leaves 260, still enough to look for one more building worth less than 260.
    int64_t budget = creditsOf(curIa) / 100 + averageBalanceOf(curIa);
    for (int32_t k = 0; k < d.numWorkConstr; ++k)
        if (const tIaStep* q = requestAt(*this, d.workConstr[k].nReq)) budget -= repairValue(q->transp[0]);
    if (budget > kBuildingBudgetAbove && d.numWorkConstr < kRepairWorks && objectLists &&
        objectLists->beginNestedUnitWalk()) {
        uint16_t best = 0;
        int32_t bestValue = 0;
        for (uint16_t id = objectLists->nextUnit(); id; id = objectLists->nextUnit()) {
            const tObject& o = objectPool[id];
            if (o.player != curIa || !isBuildingObject(o)) continue;
            const int32_t v = repairValue(id);
            // Starting from 0 with a strict comparison leaves out objects worth nothing and keeps
            // the first one found on ties.
            if (v > bestValue && v < budget) {
                best = id;
                bestValue = v;
            }
        }
        objectLists->endNestedUnitWalk();
        if (best != 0) {
            const tObject& o = objectPool[best];
            tIaStep r{};
            r.request = IAREQ_REPAIR;
            r.num = uint16_t(repairPriority(o.tipo));
            r.transp[0] = best;
            r.numTransp = 1;
            r.tipo = o.tipo;
            r.x = o.xCel;
            r.y = o.yCel;
            // The work is recorded only if the request was accepted, so a recorded work starts
            // with a real request number.
            if (const uint16_t q = addRequest(curIa, IAMOD_MAINT, r)) d.workConstr[d.numWorkConstr++] = {0, q};
        }
    }
    // A granted repair needs no further steps here, so its work is dropped just like a failed or
    // vanished one. k stays put after a drop because another work may now occupy that slot.
    for (int32_t k = 0; k < d.numWorkConstr;) {
        const int32_t s = requestStatus(*this, d.workConstr[k].nReq);
        if (s == IAREQST_GRANTED || s == IAREQST_FAILED || s == IAREQST_FINISHED || s < 0) dropMaintWork(false, k);
        else ++k;
    }
}

void cIA::maintVehicles() {
    if (sideOfPlayer(curIa) != 1) return;
    tIaMaintData& d = cur().maint;
    if (d.numWorkVeic > kVehicleWorks) d.numWorkVeic = kVehicleWorks;
    int64_t budget = creditsOf(curIa) / 100 + averageBalanceOf(curIa);
    for (int32_t k = 0; k < d.numWorkVeic; ++k)
        if (const tIaStep* q = requestAt(*this, d.workVeic[k].nReq)) budget -= repairValue(q->transp[0]);
    if (budget > kVehicleBudgetAbove && d.numWorkVeic < kVehicleWorks && objectLists &&
        objectLists->beginNestedUnitWalk()) {
        uint16_t best = 0;
        int32_t bestValue = 0;
        for (uint16_t id = objectLists->nextUnit(); id; id = objectLists->nextUnit()) {
            const tObject& o = objectPool[id];
            if (o.player != curIa || !isUnitObject(o)) continue;
            const int32_t v = repairValue(id);
            if (v > bestValue && v < budget) {
                best = id;
                bestValue = v;
            }
        }
        objectLists->endNestedUnitWalk();
        // The best == 0 check comes first so that no position is read when no vehicle was chosen.
        const uint16_t shop = best != 0 ? nearestBuilding(kRepairBuilding, objectPool[best].xCel, objectPool[best].yCel) : 0;
        if (shop != 0) {
            if (const uint16_t q = addRequest(curIa, IAMOD_MAINT, moveUnitToBuilding(best, shop))) d.workVeic[d.numWorkVeic++] = {kBringingToRepair, q};
        }
    }
    for (int32_t k = 0; k < d.numWorkVeic;) followMaintVehicle(k);
}

// One vehicle work; k moves on unless the work was dropped (the last one
// then stands in slot k).
void cIA::followMaintVehicle(int32_t& k) {
    tIaMaintData& d = cur().maint;
    const tIaStep* q = requestAt(*this, d.workVeic[k].nReq);
    // A request that no longer exists is treated as failed, which frees the slot.
    const int32_t s = q ? q->status : IAREQST_FAILED;
    if (s == IAREQST_FAILED || s == IAREQST_FINISHED) return dropMaintWork(true, k);
    if (s != IAREQST_GRANTED) {
        ++k;
        return;
    }
    const uint16_t unit = q->obj;
    if (!isObjectIdInRange(unit)) return dropMaintWork(true, k);
    const tObject& u = objectPool[unit];
    if (d.workVeic[k].state == kBringingToRepair) {
        // The repair building is looked up afresh, since the one chosen at the request may be gone
        // or no longer the nearest.
        const uint16_t shop = nearestBuilding(kRepairBuilding, u.xCel, u.yCel);
        if (shop == 0 || !isBuildingUsable(shop)) return dropMaintWork(true, k);
        const tObject& b = objectPool[shop];
        if (!isNear(unit, b.xCel, b.yCel, 10)) return dropMaintWork(true, k);
        giveOrder(unit, ORDEM_GOTO_REPAIR, b.xCel, b.yCel, shop);
        // Changing the state makes sure the repair order is given only once.
        d.workVeic[k].state = kRepairing;
        ++k;
        return;
    }
    // The work lasts while the vehicle has the repair order, has no order or is inside a carrier;
    // any other order ends it.
    if (u.order.order == ORDEM_GOTO_REPAIR || u.order.order == ORDEM_NONE || insideCarrier(u)) {
        ++k;
        return;
    }
    dropMaintWork(true, k);
}

// Removes the request, then fills the gap with the last work: dropping slot 0 of 3 moves slot 2
// into 0, clears slot 2 and leaves a count of 2. Order in the list is not kept, so callers must
// look at slot k again.
void cIA::dropMaintWork(bool vehicles, int32_t k) {
    tIaMaintData& d = cur().maint;
    tIaStateReq* list = vehicles ? d.workVeic : d.workConstr;
    uint8_t& count = vehicles ? d.numWorkVeic : d.numWorkConstr;
    if (k < 0 || k >= count) return;
    if (list[k].nReq != 0) removeRequest(curIa, IAMOD_MAINT, list[k].nReq);
    list[k] = list[count - 1];
    list[count - 1] = tIaStateReq{};
    --count;
}
