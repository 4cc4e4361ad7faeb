// The computer player's garbage module: once the side's research and its
// disposal building (market or recycler) are had, idle units are sold or
// recycled and surplus buildings demolished.
#include <climits>

#include "ai/ia_upkeep.h"
#include "base/log_file.h"
#include "world/economy/economy.h"
#include "world/works/market.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_advice.h"

using namespace iasupport;
using namespace iaupkeep;

namespace {

// Caps on the works followed at once. The code below clamps the stored counts to them before using
// a count as an index.
constexpr int32_t kDemolitionWorks = 3;
constexpr int32_t kUnitWorks = 6;
constexpr int32_t kTowerBuildingsFrom = 97;
// Unit work states.
constexpr uint16_t kBringingToDisposal = 1, kDisposalOrdered = 2;

// What differs between the sides.
struct tDisposalSide {
    // The research that must be completed before the building is asked for. Until then the module
    // only puts forward a research wish.
    int32_t research;
    uint16_t building;
    uint8_t order;
    // Both ranges are inclusive, and they only say which types are scanned. disposalScore decides
    // what may go, so a type inside a range can still never be chosen, such as 0, 25 or the
    // disposal buildings 20 and 45.
    int32_t firstUnit, lastUnit;
    int32_t firstBuilding, lastBuilding;
};
constexpr tDisposalSide kSides[2] = {
    {4, 20, ORDEM_BUY_UNIT, 0, 10, 12, 24},
    {84, 45, ORDEM_RECYCLE_UNIT, 25, 35, 36, 48},
};
// Every side other than 1 uses the first row, so the index stays within the table.
const tDisposalSide& sideRules(int32_t player) { return kSides[sideOfPlayer(player) == 1 ? 1 : 0]; }

// Ticks taken off a unit type's patience in disposalScore. A larger value makes the type due for
// disposal sooner, whatever the name suggests.
int32_t keepBonus(int32_t type) {
    switch (type) {
    case 2: return 50;
    case 3: return 40;
    case 4: return 10;
    case 5: return 20;
    case 6: return 5;
    case 9: return 10;
    case 26: return 40;
    case 27: return 30;
    case 28: case 29: case 33: return 10;
    default: return 0;
    }
}

// Types 0 and 25, the two builders, are left out. They fall through disposalScore to 0 and are
// never sold or recycled.
bool disposableUnitType(int32_t t) { return (t >= 1 && t <= 10) || (t >= 26 && t <= 35); }
bool factoryType(int32_t t) { return t == 13 || t == 14 || t == 37 || t == 38; }
bool economyBuildingType(int32_t t) {
    switch (t) {
    case 15: case 16: case 17: case 19: case 39: case 40: case 41: case 44: return true;
    default: return false;
    }
}
bool towerType(int32_t t) { return t == 18 || t == 42 || t == 43; }

// The sale price goes into the order's two cell bytes; a price that does not
// fit them is logged once and the unit is not sent.
bool salePriceFits(int32_t price) {
    // One flag serves all computer players, so the message is not repeated for each of them.
    static bool logged = false;
    if (price >= 0 && price <= 0xFFFF) return true;
    if (!logged && logFile) logFile->write("Computer player: a unit's sale price does not fit an order; the unit is kept\n");
    logged = true;
    return false;
}

}  // namespace

void cIA::garbageModule() {
    tIaModule& m = module(IAMOD_GARBAGE);
    // State 1 is the start and 16 the running state. The start turn only sets up; work begins on
    // the next call.
    if (m.st == 1) {
        if (cur().agLev <= IALEVEL_PASSIVE) {
            m.st = 0;
            return;
        }
        m.st = 16;
        m.period = 6;
        m.prior = 35;
        m.intelMod.tipo = IA_NO_INTEL_WISH;
        m.pesqMod.pesq = 0;
        cur().garbage = tIaGarbageData{};
        cur().garbage.tickRes = tickNow();
        return;
    }
    if (m.st != 16) return;
    // The recycler step goes first because disposalScore rates units only while the request for
    // the disposal building is granted, and this step may just have put that request back to
    // waiting.
    garbageRecycler();
    garbageBuildings();
    garbageUnits();
}

void cIA::garbageRecycler() {
    tIaModule& m = module(IAMOD_GARBAGE);
    tIaGarbageData& g = cur().garbage;
    const tDisposalSide& side = sideRules(curIa);
    const int32_t now = tickNow();
    if (!researchDone(side.research, curIa)) {
        if (m.pesqMod.pesq == 0) {
            m.pesqMod.pesq = uint8_t(side.research);
            m.pesqMod.prior = uint16_t(researchScore(side.research, curIa));
            // The wait is counted from the turn the wish is first made, not from the start of the
            // module.
            g.tickRes = now;
        } else {
            const int64_t waited = int64_t(now) - g.tickRes;
            // The wish gains one point for every 200 ticks waited, so 6000 ticks add 30. Research
            // that scores low still comes up in the end.
            m.pesqMod.prior = uint16_t(researchScore(side.research, curIa) + waited * 30 / 6000);
        }
    } else {
        m.pesqMod.pesq = 0;
        m.pesqMod.prior = 0;
        // The request is kept after it is granted, as its status later tells whether the building
        // still stands. A 0 from addRequest leaves the field empty, and the next turn tries again.
        if (g.reqConstr == 0) {
            tIaStep r{};
            r.request = IAREQ_FACTORY;
            r.num = 1;
            r.tipo = side.building;
            g.reqConstr = addRequest(curIa, IAMOD_GARBAGE, r);
        }
    }
    tIaStep* q = requestAt(*this, g.reqConstr);
    if (!q) return;
    if (q->status == IAREQST_FAILED) {
        // The cell is cleared so that the request looks as it did when first posted, without a
        // place. A failed one pauses before its next try, while a finished one waits again at
        // once.
        q->x = q->y = 0;
        q->status = IAREQST_DEFERRED;
        q->timeOut = 15;
    } else if (q->status == IAREQST_FINISHED) {
        q->x = q->y = 0;
        q->status = IAREQST_WAITING;
        q->timeOut = 0;
    }
}

// Rates how overdue an object is for disposal. 0 means it must stay, and the callers take the
// highest score above 0. Except for towers, the score is the idle time beyond a patience that
// grows with the average balance, so a poor player disposes sooner.
int32_t cIA::disposalScore(uint16_t id) {
    if (!isObjectIdInRange(id)) return 0;
    const tObject& o = objectPool[id];
    const tIaObjEntry& entry = objList[id];
    const int64_t idle = int64_t(tickNow()) - entry.lastUp;
    const int64_t b = economy ? economy->averageBalance(curIa) : 0;
    const bool building = isBuildingObject(o);
    // Only side 0 keeps its buildings while hostile units are found in the surveyed blocks around
    // them.
    if (building && sideOfPlayer(curIa) == 0) {
        tBlockSurvey around;
        surveyBlocks(o.xCel / 8, o.yCel / 8, around, false);
        if (around.hostileUnits != 0) return 0;
    }
    // Free means held by no request, neither as a worker nor for production, not carried, open to
    // commands and not frozen.
    const auto free = [&](uint16_t other) {
        const tObject& x = objectPool[other];
        return objList[other].alloc == 0 && objList[other].make == 0 && !insideCarrier(x) &&
               (x.flags & OBJF_COMMANDABLE) && x.freeze == 0;
    };
    if (!free(id)) return 0;
    // The sums are 64-bit, and the result is cut to 0..INT32_MAX so that it fits the score.
    const auto overdue = [&](int64_t patience) {
        const int64_t s = idle - patience;
        return s <= 0 ? 0 : s > INT32_MAX ? INT32_MAX : int32_t(s);
    };
    const int32_t t = o.tipo;
    if (disposableUnitType(t)) {
        const tIaGarbageData& g = cur().garbage;
        if (requestStatus(*this, g.reqConstr) != IAREQST_GRANTED) return 0;
        if ((o.flags & OBJF_HOLOGRAM) || o.variant != kNoHero) return 0;
        int32_t same = 0;
        // The unit counts itself, so same is at least 1.
        forEachOwned(*this, t, [&](uint16_t other) { same += free(other) && objectPool[other].variant == kNoHero; });
        // With a balance of 500, five free units of type 26 and no sale price term, patience is
        // 600 - 100 - 40 = 460 ticks. A unit idle for 500 ticks then scores 40.
        int64_t patience = halfFloor(b - 500) + 600 - 20 * same - keepBonus(t);
        // Twice the loss on the sale is added: a unit selling for 50 below its price is kept 100
        // ticks longer. Without a market the whole price counts as loss.
        if (typeInfoOrEmpty(t).side == 0)
            patience += 2 * (int64_t(priceOf(t)) - (market ? market->unitSalePrice(id) : 0));
        return overdue(patience);
    }
    if (factoryType(t)) {
        int32_t n = 0;
        forEachOwned(*this, t, [&](uint16_t) { ++n; });
        const tIaGarbageData& g = cur().garbage;
        // Factories this module is already demolishing no longer count, so several works at once
        // can't take the last one of a type.
        for (int32_t k = 0; k < g.numWorkConstr && k < kDemolitionWorks; ++k)
            if (const tIaStep* q = requestAt(*this, g.workConstr[k].nReq))
                n -= isObjectIdInRange(q->transp[0]) && objectPool[q->transp[0]].tipo == t;
        if (n < 2) return 0;
        // Each factory up to the fourth takes 800 ticks off: two give the balance plus 6900, four
        // or more the balance plus 5300.
        int64_t patience = b + 8500 - 800 * (n < 4 ? n : 4);
        const int32_t net = powerGrid ? powerGrid->group(id) : 0;
        const int64_t need = net != 0 ? powerGrid->networkDemand(net) : 0;
        // A power shortage shortens the patience and a surplus lengthens it. Producing 50 of 100
        // needed gives 256 - 128 = 128, half of which, 64 ticks, comes off.
        if (need != 0) patience -= halfFloor(256 - int64_t(powerGrid->networkProduction(net)) * 256 / need);
        return overdue(patience);
    }
    if (economyBuildingType(t)) return overdue(halfFloor(b - 500) + 600);
    if (towerType(t)) {
        int32_t buildings = 0;
        for (int32_t type = 0; type < IA_UNIT_TYPES; ++type)
            if (typeInfoOrEmpty(type).kind == TYPEKIND_BUILDING) forEachOwned(*this, type, [&](uint16_t) { ++buildings; });
        // Towers go only when at least 97 buildings remain after subtracting the demolitions under
        // way.
        if (buildings - cur().garbage.numWorkConstr < kTowerBuildingsFrom) return 0;
        int32_t score = 2000;
        forEachOwned(*this, t, [&](uint16_t other) {
            const int32_t d = chebyshev(o.xCel, o.yCel, objectPool[other].xCel, objectPool[other].yCel);
            // Crowding decides here, not idle time. The tower itself adds 16, so a lone one scores
            // 2016, and another of its type 4 cells away makes that 2028.
            if (d < 16) score += 16 - d;
        });
        return score;
    }
    return 0;
}

void cIA::garbageBuildings() {
    tIaGarbageData& g = cur().garbage;
    if (g.numWorkConstr > kDemolitionWorks) g.numWorkConstr = kDemolitionWorks;
    // At most one new demolition is posted per turn. On equal scores the first building found
    // wins.
    if (g.numWorkConstr < kDemolitionWorks) {
        const tDisposalSide& side = sideRules(curIa);
        uint16_t best = 0;
        int32_t bestScore = 0;
        for (int32_t t = side.firstBuilding; t <= side.lastBuilding; ++t)
            forEachOwned(*this, t, [&](uint16_t id) {
                const int32_t s = disposalScore(id);
                if (s > bestScore) {
                    best = id;
                    bestScore = s;
                }
            });
        if (best != 0) {
            tIaStep r{};
            r.request = IAREQ_DEMOLISH;
            r.num = 2;
            // The building to demolish travels in the transport slot. tipo stays 0, which
            // eventUnitReplaces takes as a demolition with no building to follow.
            r.transp[0] = best;
            r.numTransp = 1;
            r.x = objectPool[best].xCel;
            r.y = objectPool[best].yCel;
            if (const uint16_t q = addRequest(curIa, IAMOD_GARBAGE, r)) g.workConstr[g.numWorkConstr++] = {0, q};
        }
    }
    for (int32_t k = 0; k < g.numWorkConstr;) {
        const int32_t s = requestStatus(*this, g.workConstr[k].nReq);
        // Granted also ends the work here, as nothing is left to do after the demolition. k stays
        // put after a drop because another entry has moved into its place.
        if (s == IAREQST_GRANTED || s == IAREQST_FAILED || s == IAREQST_FINISHED || s < 0) dropGarbageWork(false, k);
        else ++k;
    }
}

void cIA::garbageUnits() {
    tIaGarbageData& g = cur().garbage;
    if (g.numWorkVeic > kUnitWorks) g.numWorkVeic = kUnitWorks;
    const tDisposalSide& side = sideRules(curIa);
    if (g.numWorkVeic < kUnitWorks) {
        uint16_t best = 0;
        int32_t bestScore = 0;
        for (int32_t t = side.firstUnit; t <= side.lastUnit; ++t) {
            // Units of types the player has not unlocked are kept, and without a research tree
            // nothing is chosen.
            if (!researchTree || !researchTree->unitTypeUnlocked(t, curIa)) continue;
            forEachOwned(*this, t, [&](uint16_t id) {
                const int32_t s = disposalScore(id);
                if (s > bestScore) {
                    best = id;
                    bestScore = s;
                }
            });
        }
        const uint16_t shop = best != 0 ? nearestBuilding(side.building, objectPool[best].xCel, objectPool[best].yCel) : 0;
        if (shop != 0) {
            if (const uint16_t q = addRequest(curIa, IAMOD_GARBAGE, moveUnitToBuilding(best, shop))) g.workVeic[g.numWorkVeic++] = {kBringingToDisposal, q};
        }
    }
    for (int32_t k = 0; k < g.numWorkVeic;) followGarbageUnit(k);
}

// One unit disposal; k moves on unless the work was dropped.
void cIA::followGarbageUnit(int32_t& k) {
    tIaGarbageData& g = cur().garbage;
    const tIaStep* q = requestAt(*this, g.workVeic[k].nReq);
    // A request that is no longer there is treated as failed, so the work is dropped.
    const int32_t s = q ? q->status : IAREQST_FAILED;
    if (s == IAREQST_FAILED || s == IAREQST_FINISHED) return dropGarbageWork(true, k);
    if (s != IAREQST_GRANTED) {
        ++k;
        return;
    }
    const uint16_t unit = q->obj;
    if (!isObjectIdInRange(unit)) return dropGarbageWork(true, k);
    if (g.workVeic[k].state == kBringingToDisposal) {
        // sendToDisposal may drop the work itself. An unchanged count shows that it stayed, and
        // only then may k advance.
        const uint8_t before = g.numWorkVeic;
        sendToDisposal(k, unit);
        if (g.numWorkVeic == before) ++k;
        return;
    }
    const uint8_t state = objectPool[unit].state;
    // On later turns the unit must be on its way to the market or recycler. Any other state ends
    // the work, whether the disposal is over or was broken off.
    if (state == ST_GOTO_MARKET || state == ST_GOTO_RECYCLE) ++k;
    else dropGarbageWork(true, k);
}

// The unit stands near the disposal building: the building is told to take
// it (queued behind its current orders). The caller's k moves on only when
// the work stays.
void cIA::sendToDisposal(int32_t k, uint16_t unit) {
    tIaGarbageData& g = cur().garbage;
    const tDisposalSide& side = sideRules(curIa);
    const tObject& u = objectPool[unit];
    const uint16_t shop = nearestBuilding(side.building, u.xCel, u.yCel);
    // The building is looked up again because the one chosen at the start may be gone or unusable
    // by now.
    if (shop == 0 || !isBuildingUsable(shop) || !isNear(unit, objectPool[shop].xCel, objectPool[shop].yCel, 10))
        return dropGarbageWork(true, k);
    int32_t x = 0, y = 0;
    if (side.order == ORDEM_BUY_UNIT) {
        const int32_t price = market ? market->unitSalePrice(unit) : 0;
        if (!salePriceFits(price)) return dropGarbageWork(true, k);
        // Low byte in x, high byte in y: a price of 1000 is sent as 232 and 3. Recycling orders
        // carry 0 in both.
        x = price & 0xFF;
        y = (price >> 8) & 0xFF;
    }
    giveOrder(shop, uint8_t(side.order | 0x80), x, y, unit);
    g.workVeic[k].state = kDisposalOrdered;
}

// Removes the request, then fills the gap with the last entry. The order of the list is not kept,
// and a caller walking it must look at index k again.
void cIA::dropGarbageWork(bool units, int32_t k) {
    tIaGarbageData& g = cur().garbage;
    tIaStateReq* list = units ? g.workVeic : g.workConstr;
    // A reference, so the decrement below reaches the stored count that the callers' loops test.
    uint8_t& count = units ? g.numWorkVeic : g.numWorkConstr;
    if (k < 0 || k >= count) return;
    if (list[k].nReq != 0) removeRequest(curIa, IAMOD_GARBAGE, list[k].nReq);
    list[k] = list[count - 1];
    list[count - 1] = tIaStateReq{};
    --count;
}
