// Where the computer player's units come from: the producing building of a
// unit type, cloning, the market, a robot building turned back into a builder,
// and the tests of usable buildings and affordable prices.
#include <climits>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "world/economy/economy.h"
#include "world/works/market.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/orders/order_handlers.h"
#include "world/works/building_work.h"

using namespace iasupport;

namespace {

constexpr int32_t kProdCloneResearch = 106;
constexpr int32_t kProdCloneCharge = 100 << 16;
constexpr int32_t kProdMarketType = 20;
// How long (ticks) the balance may take to pay for a producer that does not
// stand yet for its units to count as ones the player can make: thirty
// income windows.
constexpr int32_t kProducerAffordTicks = 1800;

int32_t creditsOfIa(int32_t player) { return economy ? economy->available(player) : 0; }
int32_t balanceOfIa(int32_t player) { return economy ? economy->averageBalance(player) : 0; }
bool researchedByIa(int32_t research, int32_t player) {
    return researchTree && researchTree->isCompleted(research, player) != 0;
}
bool poweredForIa(uint16_t id) {
    int32_t received = 0;
    if (powerGrid) powerGrid->query(id, nullptr, nullptr, &received);
    return received != 0;
}
// The sum of the living-object statistics of the types listed.
int32_t livingOfTypes(std::initializer_list<int32_t> types, int32_t player) {
    int32_t n = 0;
    for (int32_t t : types) n += players ? players->statistic(STAT_TOTAL, t, player) : 0;
    return n;
}

}  // namespace

// The first producer when its first unit is free or kept for this request;
// else the second when one of its units is free, kept for the request, or
// kept by a secondary work that makes this type; else the first.
int32_t cIA::pickProducer(int32_t first, int32_t second, int32_t unitType, uint16_t request) {
    const uint16_t head = cur().objType[first];
    if (isObjectIdInRange(head)) {
        const uint16_t a = uint16_t(objList[head].alloc);
        if (a == 0 || a == request || isSecondary(a)) return first;
    }
    int32_t walked = 0;
    for (uint16_t id = cur().objType[second]; isObjectIdInRange(id) && walked < kListGuard; id = objList[id].next, ++walked) {
        const uint16_t a = uint16_t(objList[id].alloc);
        if (a == 0 || a == request) return second;
        if (isSecondary(a) && objectPool[id].get<uint16_t>(OFS_PROD_QUEUE) == unitType) return second;
    }
    return first;
}

int32_t cIA::producerType(int32_t unitType, uint16_t request) {
    switch (unitType) {
    case 0: case 1: return pickProducer(12, 13, unitType, request);
    case 2: case 3: case 4: case 5: case 6: case 7: return 13;
    case 8: return pickProducer(12, 14, unitType, request);
    case 9: case 10: return 14;
    case 25: case 31: case 32: return pickProducer(36, 37, unitType, request);
    case 26: case 27: case 28: case 33: return 37;
    case 29: case 30: case 34: case 35: return 38;
    default: return -1;
    }
}

int32_t cIA::producersOf(int32_t unitType, int32_t out[2]) {
    switch (unitType) {
    case 0: case 1: out[0] = 12; out[1] = 13; return 2;
    case 8: out[0] = 12; out[1] = 14; return 2;
    case 25: case 31: case 32: out[0] = 36; out[1] = 37; return 2;
    default: break;
    }
    // The single producer of the other types; -1 for those nothing makes.
    out[0] = producerType(unitType, 0);
    return out[0] < 0 ? 0 : 1;
}

// Whether a building of the player's that makes the type stands, finished or
// going up.
bool cIA::producerStands(int32_t unitType) {
    int32_t producers[2] = {-1, -1};
    const int32_t n = producersOf(unitType, producers);
    for (int32_t k = 0; k < n; ++k)
        if (countUnits(producers[k]) > 0) return true;
    return false;
}

// Whether a work pays for a producer of the type: it builds one for a request
// whose credits hold the producer's price.
bool cIA::producerReserved(int32_t producer) {
    const int32_t price = priceOf(producer);
    for (const tIaWork& w : cur().reqWork) {
        const tIaStep& s0 = w.step[0];
        if (s0.next != 0 && (s0.request == IAREQ_BUILD || s0.request == IAREQ_FACTORY) && s0.tipo == producer &&
            s0.credits >= price)
            return true;
    }
    return false;
}

// Whether the money for a producer not standing yet is there: a work holds
// its price, the player's credits cover it (a builder pays the whole price
// from them when it lays the building down), or the balance brings them to it
// within a bounded time.
bool cIA::producerPaid(int32_t producer) {
    if (producerReserved(producer)) return true;
    const int64_t lacking = int64_t(priceOf(producer)) - creditsOfIa(curIa);
    if (lacking <= 0) return true;
    const int32_t balance = balanceOfIa(curIa);
    return balance > 0 && lacking * 60 / balance <= kProducerAffordTicks;
}

// A researched type is made only where a building makes it: one of its
// producers stands (finished or going up), or one that may be built is paid
// for. Counted as makeable by its research alone, a type whose producer
// nothing would pay for held an army waiting for the rest of the battle.
bool cIA::unitMakeable(int32_t unitType) {
    if (!researchTree || researchTree->unitTypeUnlocked(unitType, curIa) == 0) return false;
    if (producerStands(unitType)) return true;
    int32_t producers[2] = {-1, -1};
    const int32_t n = producersOf(unitType, producers);
    for (int32_t k = 0; k < n; ++k)
        if (researchTree->unitTypeUnlocked(producers[k], curIa) != 0 && producerPaid(producers[k])) return true;
    return false;
}

// Whether the player may have a unit of the researched type made: a producer
// stands, or one it may build (researched) can be put up. An army waits for
// a producer still to be built only for its requests' time-out.
bool cIA::producerCanBeHad(int32_t unitType) {
    if (!researchTree || researchTree->unitTypeUnlocked(unitType, curIa) == 0) return false;
    if (producerStands(unitType)) return true;
    int32_t producers[2] = {-1, -1};
    const int32_t n = producersOf(unitType, producers);
    for (int32_t k = 0; k < n; ++k)
        if (researchTree->unitTypeUnlocked(producers[k], curIa) != 0) return true;
    return false;
}

bool cIA::isSingleBuilding(int32_t type) {
    return type == 12 || type == 19 || type == 21 || type == 36 || type == 44 || type == 46;
}

bool cIA::builderAvailable(int32_t type, uint16_t request) {
    const auto anyFor = [&](int32_t t) {
        if (t < 0 || t >= IA_UNIT_TYPES) return false;
        int32_t walked = 0;
        for (uint16_t id = cur().objType[t]; isObjectIdInRange(id) && walked < kListGuard; id = objList[id].next, ++walked) {
            const uint16_t a = uint16_t(objList[id].alloc);
            if (a == 0 || a == request) return true;
        }
        return false;
    };
    return anyFor(type) || anyFor(producerType(type, request));
}

int32_t cIA::cloneUnit(int32_t type) {
    if (type < 0 || type >= IA_UNIT_TYPES) return 0;
    const uint16_t building = cur().objType[36];
    const uint16_t model = cur().objType[type];
    if (!isObjectIdInRange(building) || !isObjectIdInRange(model) || !researchedByIa(kProdCloneResearch, curIa)) return 0;
    const tObject& b = objectPool[building];
    if (!(b.flags & OBJF_COMMANDABLE) || b.freeze != 0 || b.get<int32_t>(OFS_MISSILE_CHARGE) < kProdCloneCharge) return 0;
    if (typeInfoOrEmpty(type).side == 0) {
        if (livingOfTypes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 49, 50}, curIa) > 149) return 0;
    } else if (livingOfTypes({25, 26, 27, 28, 29, 30, 31, 33, 34, 35}, curIa) > 99) {
        return 0;
    }
    const int32_t c = priceOf(31);
    if ((creditsOfIa(curIa) <= 5000 && c >= balanceOfIa(curIa)) || priceOf(type) >= c) {
        ::cloneUnit(building, model);
        return 1;
    }
    return 0;
}

// The player's market nearest to the place that can trade now.
uint16_t cIA::usableMarket(int32_t x, int32_t y) {
    uint16_t best = 0;
    int32_t bestDist = INT_MAX, walked = 0;
    for (uint16_t id = cur().objType[kProdMarketType]; isObjectIdInRange(id) && walked < kListGuard; id = objList[id].next, ++walked) {
        const tObject& m = objectPool[id];
        if (!poweredForIa(id) || m.state != ST_MARKET || insideCarrier(m) || m.freeze != 0) continue;
        const int32_t d = manhattan(m.xCel, m.yCel, x, y);
        if (d < bestDist) {
            bestDist = d;
            best = id;
        }
    }
    return best;
}

int32_t cIA::buyUnit(int32_t type, uint16_t request, int32_t x, int32_t y) {
    if (type < 0 || typeInfoOrEmpty(type).side != 0 || difficulty == 0 || countUnits(kProdMarketType) == 0 || !market) return 0;
    if (x == 0 && y == 0) {
        x = cur().mainX;
        y = cur().mainY;
    }
    const uint16_t m = usableMarket(x, y);
    int32_t slot = 0, price = 0;
    if (m == 0 || !market->findOffer(type, &slot, &price) || creditsOfIa(curIa) < price) return 0;
    // Making it is cheaper while a producer is at hand.
    const int32_t producer = producerType(type, request);
    if (priceOf(type) < price && producer >= 0) {
        int32_t walked = 0;
        for (uint16_t id = cur().objType[producer]; isObjectIdInRange(id) && walked < kListGuard; id = objList[id].next, ++walked) {
            const uint16_t a = uint16_t(objList[id].alloc);
            if (a == 0 || a == request) return 0;
        }
    }
    market->orderBuyOffer(m, slot);
    return 1;
}

int32_t cIA::recycleForBuilder() {
    for (int32_t t = 0; t < IA_UNIT_TYPES; ++t) {
        const tTypeInfo& info = typeInfoOrEmpty(t);
        if (info.side != 1 || info.kind != TYPEKIND_BUILDING) continue;
        int32_t walked = 0;
        for (uint16_t id = cur().objType[t]; isObjectIdInRange(id) && walked < kListGuard; id = objList[id].next, ++walked)
            if (objectPool[id].state == ST_DEMOLISHED) return 0;
    }
    const int32_t pool = kFirstPowerPool + curIa;
    const int32_t demand = powerGrid ? powerGrid->networkDemand(pool) : 0;
    const int32_t production = powerGrid ? powerGrid->networkProduction(pool) : 0;
    const int32_t r = demand == 0 ? 0xFFFF : int32_t(int64_t(production) * 256 / demand);
    static constexpr int32_t kOrder[] = {47, 48, 43, 42, 45, 38, 44, 46, 39, 40, 41};
    for (size_t k = r <= 282 ? 0 : 2; k < std::size(kOrder); ++k) {
        const uint16_t id = cur().objType[kOrder[k]];
        if (!isObjectIdInRange(id)) continue;
        queueIaOrder(id, ORDEM_DEMOLISH_RB, objectPool[id].xCel, objectPool[id].yCel, 0);
        return 0;
    }
    return 3;
}

bool cIA::isBuildingUsable(uint16_t obj) {
    if (!isObjectIdInRange(obj)) return false;
    const tObject& o = objectPool[obj];
    if (insideCarrier(o) || !(o.flags & OBJF_COMMANDABLE) || o.freeze != 0) return false;
    if (o.state == ST_INCOMPLETE || o.state == ST_DEMOLISHED) return false;
    return o.tipo != kProdMarketType || (poweredForIa(obj) && o.state == ST_MARKET);
}

uint16_t cIA::nearestBuilding(int32_t type, int32_t x, int32_t y) {
    if (type < 0 || type >= IA_UNIT_TYPES) return 0;
    uint16_t best = 0;
    int32_t bestDist = INT_MAX, walked = 0;
    for (uint16_t id = cur().objType[type]; isObjectIdInRange(id) && walked < kListGuard; id = objList[id].next, ++walked) {
        const tObject& o = objectPool[id];
        if (isBuildingObject(o) && !isBuildingUsable(id)) continue;
        const int32_t d = manhattan(o.xCel, o.yCel, x, y);
        if (d < bestDist) {
            bestDist = d;
            best = id;
        }
    }
    return best;
}

int32_t cIA::ticksToAfford(int32_t amount) {
    const int32_t have = creditsOfIa(curIa);
    const int32_t committed = cur().commitCred;
    if (int64_t(have) - committed >= amount) return 0;
    const int32_t b = balanceOfIa(curIa);
    if (b <= 0) return INT_MAX;
    const int64_t ticks = (int64_t(amount) + committed - have) * 60 / b;
    return ticks > INT_MAX ? INT_MAX : int32_t(ticks);
}
