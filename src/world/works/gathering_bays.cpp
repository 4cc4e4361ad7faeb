// Gathering, refining and processing: the gatherer's work at its site and at
// the drop-off, the drop-off's and the processor's earnings.
#include "world/works/gathering_bays.h"

#include <algorithm>

#include "base/saturate.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/damage.h"
#include "world/economy/economy.h"
#include "world/map/cell_grid.h"
#include "world/life/map_presence.h"
#include "world/sight/lista.h"
#include "objects/order_queue.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/movement/cell_search.h"
#include "world/map/map_size.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start.h"
#include "world/player_table.h"
#include "world/sight/targeting.h"
#include "world/looks/sprite_parts.h"
#include "world/life/unit_behaviours.h"

namespace {

constexpr uint32_t kWorkedFlag = OBJF_STATUS_DIRTY;

void markStatusChanged(tObject& o) { o.statusFlags |= STATUSF_LOOK_CHANGED; }

int64_t loadOf(const tObject& o, int kind) { return o.get<int32_t>(OFS_LOADS + 4 * size_t(kind)); }
void setLoad(tObject& o, int kind, int64_t v) { o.set<int32_t>(OFS_LOADS + 4 * size_t(kind), int32_t(v)); }
int64_t stockOf(const tObject& o, int kind) { return o.get<int32_t>(OFS_STORED + 4 * size_t(kind)); }
void setStock(tObject& o, int kind, int64_t v) { o.set<int32_t>(OFS_STORED + 4 * size_t(kind), int32_t(v)); }

// A site or building worked at: not gone for the worker's owner, neither under
// construction nor being demolished, not frozen.
bool workable(uint16_t building, const tObject& worker) {
    const tObject* b = findObject(building);
    if (!b || isInvalidTarget(building, worker.player)) return false;
    return b->state != ST_INCOMPLETE && b->state != ST_DEMOLISHED && b->freeze == 0;
}

// Facing from the worker toward a building: index 2 x (x < bx) + (y < by).
int dockIndex(const tObject& worker, const tObject& b) {
    return 2 * (worker.xCel < b.xCel ? 1 : 0) + (worker.yCel < b.yCel ? 1 : 0);
}
constexpr int kDockHeadings[4] = {6, 2, 10, 14};

// Heading toward a raw site by the signs of the differences (worker against site).
int rawSiteHeading(const tObject& worker, const tObject& site) {
    static constexpr int kTable[3][3] = {
        {14, 12, 10},  // worker x greater: y greater, equal, smaller
        {0, 0, 8},     // x equal
        {2, 4, 6},     // x smaller
    };
    const int dx = worker.xCel > site.xCel ? 0 : worker.xCel == site.xCel ? 1 : 2;
    const int dy = worker.yCel > site.yCel ? 0 : worker.yCel == site.yCel ? 1 : 2;
    return kTable[dx][dy];
}

// Turns the worker's body toward a heading; true once it faces it.
bool faceHeading(tObject& worker, int heading) {
    if (partHeading(worker, 0) == heading) return true;
    setPartWantedHeading(worker, 0, heading);
    return false;
}

// The depletion step of an extractor or processor: richness falls by one per
// `resourcePerLevel` units, never below 25, and the accumulator clears at 25.
void deplete(tObject& site, int64_t amount) {
    const int64_t step = typeInfoOrEmpty(site.tipo).resourcePerLevel();
    int64_t acc = int64_t(site.get<int32_t>(OFS_SITE_ACC)) + amount;
    const uint8_t richness = site.get<uint8_t>(OFS_SITE_RICHNESS);
    if (step > 0 && acc >= step) {
        markStatusChanged(site);
        site.set<uint8_t>(OFS_SITE_RICHNESS, uint8_t(richness - 1));
        acc = richness == kMinRichness + 1 ? 0 : acc - step;
    }
    site.set<int32_t>(OFS_SITE_ACC, saturateToInt32(acc));
}

void addExtracted(tObject& site, int64_t amount) {
    site.set<int32_t>(OFS_SITE_EXTRACTED, saturateToInt32(site.get<int32_t>(OFS_SITE_EXTRACTED) + amount));
}

// Takes from a raw site; the site dies when it is emptied.
int64_t takeFromRawSite(uint16_t id, tObject& site, int64_t amount) {
    const int64_t left = std::max<int64_t>(site.get<int32_t>(OFS_SITE_AMOUNT), 0);
    const int64_t t = std::min(amount, left);
    site.set<int32_t>(OFS_SITE_AMOUNT, int32_t(left - t));
    const int64_t perHp = std::max<int64_t>(typeInfoOrEmpty(site.tipo).depositPerHp(), 1);
    site.hp = uint16_t(std::clamp<int64_t>((left - t) / perHp, 1, 0xFFFF));
    site.flags |= kWorkedFlag;
    markStatusChanged(site);
    if (left - t == 0) killObject(id);
    return t;
}

// Credits worth `units` of a kind, paid from an accumulator that keeps the
// remainder; returns the credits paid.
int64_t payFromAccumulator(tObject& b, size_t accOffset, int32_t unitsPerCredit, int32_t kind) {
    const int64_t acc = b.get<int32_t>(accOffset);
    const int64_t credits = acc / unitsPerCredit;
    b.set<int32_t>(accOffset, int32_t(acc - credits * unitsPerCredit));
    if (credits > 0 && economy) economy->credit(b.player, saturateToInt32(credits), kind);
    return credits;
}

}  // namespace

int64_t gatherLoad(const tObject& unit) {
    int64_t sum = 0;
    for (int k = 0; k < kResourceKinds; ++k) sum += loadOf(unit, k);
    return sum;
}

int32_t powerFactor(uint16_t building) {
    int32_t f = powerGrid ? powerGrid->workRate(building) : 256;
    clampRateByDamage(building, f);
    return f;
}

int64_t rateOf(uint16_t site) {
    const tObject& o = objectPool[site];
    const int64_t rate = typeInfoOrEmpty(o.tipo).workRate();
    int research = -1;
    switch (o.tipo) {
    case 16: research = researchDone(o, 48) ? 48 : 47; break;
    case 17: research = 49; break;
    case 40: research = researchDone(o, 126) ? 126 : 125; break;
    case 41: research = 127; break;
    default: break;
    }
    if (research < 0 || !researchDone(o, research)) return rate;
    return rate * researchBonus(research) / 16;
}

int64_t extract(uint16_t site, int64_t room) {
    tObject& s = objectPool[site];
    const bool raw = s.tipo == 256;
    const int64_t y = raw ? 100 : s.get<uint8_t>(OFS_SITE_RICHNESS);
    const int64_t yield = y * rateOf(site) * powerFactor(site) / 25600;
    int64_t amount = std::max<int64_t>(std::min(room, yield), 0);
    addExtracted(s, amount);
    if (raw) return takeFromRawSite(site, s, amount);
    if (s.get<uint8_t>(OFS_SITE_RICHNESS) > kMinRichness) deplete(s, amount);
    return amount;
}

uint16_t findGatherSite(uint16_t unit, int x, int y) {
    const tObject* u = findObject(unit);
    if (!u || !lista || !cellGrid) return 0;
    const int extractorType = typeSide(*u) == 1 ? 40 : 16;
    uint16_t raw = 0, extractor = 0;
    int rawDist = INT32_MAX, extractorDist = INT32_MAX;
    lista->forEachDiscCell(x, y, cLista::sightRadiusOf(unit), [&](int cx, int cy) {
        const uint16_t id = cellGrid->objTer(cx, cy);
        const tObject* o = findObject(id);
        // A heap emptied by another gatherer stays on its cells while it dies.
        if (!o || o->state == ST_DYING) return;
        const int d = std::abs(o->xCel - u->xCel) + std::abs(o->yCel - u->yCel);
        if (o->tipo == 256 && d < rawDist) {
            raw = id;
            rawDist = d;
        } else if (o->tipo == extractorType && o->player == u->player && o->state != ST_INCOMPLETE &&
                   o->state != ST_DEMOLISHED && o->freeze == 0 && d < extractorDist) {
            extractor = id;
            extractorDist = d;
        }
    });
    return raw ? raw : extractor;
}

// --- the gatherer at its site ----------------------------------------------------------

namespace {

// The gatherer's site while it still is one: a raw site or an extractor. An id
// freed and given to another object gives null.
tObject* gatherSiteOf(const tObject& u) {
    tObject* site = findObject(u.get<uint16_t>(OFS_GATHER_SITE));
    if (!site || (site->tipo != 256 && site->tipo != 16 && site->tipo != 40)) return nullptr;
    return site;
}

}  // namespace

void arriveGather(uint16_t id) {
    tObject& u = objectPool[id];
    tObject* site = gatherSiteOf(u);
    if (!site) return;
    const bool extractor = site->tipo != 256;
    const int dock = dockIndex(u, *site);
    if (!faceHeading(u, extractor ? kDockHeadings[dock] : rawSiteHeading(u, *site))) return;
    u.state = ST_GATHER;
    if (!extractor) {
        setPartAnim(u, 0, 2);
        return;
    }
    site->set<uint8_t>(OFS_SITE_DOCK_BITS, uint8_t(site->get<uint8_t>(OFS_SITE_DOCK_BITS) | 1u << dock));
    markStatusChanged(*site);
    const tTypeInfo& t = typeInfoOrEmpty(u.tipo);
    for (int p = 0; p < t.partCount && p < kTypeParts; ++p) setPartAnim(u, p, t.gatherAnim());
}

void gatherStep(uint16_t id) {
    tObject& u = objectPool[id];
    const uint16_t siteId = u.get<uint16_t>(OFS_GATHER_SITE);
    if (!gatherSiteOf(u) || !workable(siteId, u)) return;
    const uint8_t kind = objectPool[siteId].get<uint8_t>(OFS_SITE_KIND);
    if (kind >= kResourceKinds) return;  // a site of no known kind yields nothing
    const int64_t room = int64_t(typeInfoOrEmpty(u.tipo).gatherCapacity()) - gatherLoad(u);
    if (room <= 0) return;
    const int64_t units = extract(siteId, room);
    setLoad(u, kind, loadOf(u, kind) + units);
    u.flags |= kWorkedFlag;
}

// --- the gatherer at the drop-off ------------------------------------------------------

void arriveDropOff(uint16_t id) {
    tObject& u = objectPool[id];
    tObject* b = findObject(u.order.obj);
    if (!b) return;
    const int dock = dockIndex(u, *b);
    if (!faceHeading(u, kDockHeadings[dock])) return;
    u.state = ST_RETURN;
    b->set<uint8_t>(OFS_DOCK_BITS, uint8_t(b->get<uint8_t>(OFS_DOCK_BITS) | 1u << dock));
    markStatusChanged(*b);
}

void dropOffStep(uint16_t id) {
    tObject& u = objectPool[id];
    const uint16_t dropOff = u.order.obj;
    if (!workable(dropOff, u)) return;
    tObject& b = objectPool[dropOff];
    int64_t stocked = 0;
    for (int k = 0; k < kResourceKinds; ++k) stocked += stockOf(b, k);
    for (int k = 0; k < kResourceKinds; ++k) {
        if (loadOf(u, k) <= 0) continue;
        const int64_t room = int64_t(typeInfoOrEmpty(b.tipo).stockCapacity()) - stocked;
        const int64_t o = std::min({loadOf(u, k), int64_t(typeInfoOrEmpty(u.tipo).unloadRate()), room});
        if (o <= 0) return;
        setStock(b, k, stockOf(b, k) + o);
        setLoad(u, k, loadOf(u, k) - o);
        u.flags |= kWorkedFlag;
        return;  // one kind per turn
    }
}

// --- refining and processing -----------------------------------------------------------

int refiningStep(uint16_t id) {
    tObject& b = objectPool[id];
    int kind = -1;
    for (int k = 0; k < kResourceKinds && kind < 0; ++k)
        if (stockOf(b, k) / kUnitsPerCredit[k] > 0) kind = k;
    if (kind < 0) {
        b.set<uint8_t>(OFS_REFINE_KIND, 255);
        return 0;
    }
    const int64_t add = int64_t(typeInfoOrEmpty(b.tipo).workRate()) * powerFactor(id) / 256;
    b.set<int32_t>(OFS_REFINE_ACC, int32_t(std::min(b.get<int32_t>(OFS_REFINE_ACC) + add, stockOf(b, kind))));
    const int64_t credits = payFromAccumulator(b, OFS_REFINE_ACC, kUnitsPerCredit[kind], CRED_INCOME);
    setStock(b, kind, stockOf(b, kind) - credits * kUnitsPerCredit[kind]);
    if (credits > 0) b.flags |= kWorkedFlag;
    b.set<uint8_t>(OFS_REFINE_KIND, uint8_t(kind));
    return 1;
}

void processingStep(uint16_t id) {
    tObject& b = objectPool[id];
    const uint8_t kind = b.get<uint8_t>(OFS_SITE_KIND);
    if (kind >= kResourceKinds) return;
    const uint8_t richness = b.get<uint8_t>(OFS_SITE_RICHNESS);
    const int64_t d = rateOf(id) * richness * powerFactor(id) / 25600;
    b.set<int32_t>(OFS_PROCESS_ACC, saturateToInt32(b.get<int32_t>(OFS_PROCESS_ACC) + d));
    addExtracted(b, d);
    payFromAccumulator(b, OFS_PROCESS_ACC, kUnitsPerCredit[kind], CRED_INCOME);
    if (richness > kMinRichness) deplete(b, d);
}

// --- the recycler ----------------------------------------------------------------------

namespace {

uint16_t bayUnit(const tObject& r, int index) { return r.get<uint16_t>(OFS_PROD_QUEUE + 2 * size_t(index)); }
int bayCount(const tObject& r) { return std::min<int>(r.get<uint8_t>(OFS_PROD_COUNT), kBaySlots); }

// The copy of the bay the local interface shows follows the bay while no bay
// change of the local player is still on its way.
void refreshShownBay(tObject& r) {
    if (!isLocalPlayer(r.player) || r.get<uint8_t>(OFS_PROD_PENDING) != 0 || r.contOrders != 0) return;
    const int n = bayCount(r);
    r.set<uint8_t>(OFS_PROD_SHOWN_COUNT, uint8_t(n));
    for (int k = 0; k < kBaySlots; ++k)
        r.set<uint16_t>(OFS_PROD_SHOWN + 2 * size_t(k), k < n ? bayUnit(r, k) : uint16_t(0));
}

void giveOrder(uint16_t unit, tOrder order) {
    leaveOrder(unit, order);
    startOrder(unit, order);
}

// Build time of a repaired unit in turns (0 counts as 1), faster with the
// fast-work switch of the recycler's owner and with research 122.
int64_t repairTurns(const tObject& recycler, const tObject& unit) {
    int64_t c = typeInfoOrEmpty(unit.tipo).buildTime;
    if (fastWorkFor(recycler.player)) c >>= 4;
    if (researchDone(recycler, 122)) c = c * researchBonus(122) / 16;
    return std::max<int64_t>(c, 1);
}

// One turn of repair for the unit in bay slot `index`; true when it left the bay.
bool repairInBay(uint16_t recyclerId, int index, int32_t f) {
    tObject& r = objectPool[recyclerId];
    tObject* u = findObject(bayUnit(r, index));
    if (!u || !(u->flags & OBJF_OFF_MAP)) return releaseFromBay(recyclerId, index);
    const int64_t maxHp = std::max<int64_t>(typeInfoOrEmpty(u->tipo).maxHp, 1);
    const int64_t price = typeInfoOrEmpty(u->tipo).price;
    const int64_t step = maxHp * f / repairTurns(r, *u);
    const int64_t acc = u->get<uint16_t>(OFS_MAINT_ACC) & 0xFF;
    const int64_t hp = u->hp;
    const int64_t next = std::min(hp + (step + acc) / 256, maxHp);
    const int64_t k = researchDone(r, 121) ? researchBonus(121) : researchBonus(84);
    const int64_t perHp = price * k / 16;
    const int64_t cost = next * perHp / maxHp - hp * perHp / maxHp;
    if (!economy || economy->available(r.player) < cost) return false;  // waits for credits
    u->set<uint16_t>(OFS_MAINT_ACC, uint16_t((step + acc) & 255));
    u->hp = uint16_t(next);
    economy->debit(r.player, saturateToInt32(cost), CRED_UNIT);
    if (next < maxHp) return false;
    u->set<uint16_t>(OFS_MAINT_ACC, 0);
    return releaseFromBay(recyclerId, index);
}

void recycleMaterial(tObject& r, int32_t f) {
    const int64_t stock = r.get<int32_t>(OFS_RECYCLE_STOCK);
    if (stock / kMaterialUnitsPerCredit <= 0) return;
    const int64_t add = int64_t(typeInfoOrEmpty(r.tipo).workRate()) * f / 256;
    r.set<int32_t>(OFS_REFINE_ACC, int32_t(std::min(r.get<int32_t>(OFS_REFINE_ACC) + add, stock)));
    const int64_t credits = payFromAccumulator(r, OFS_REFINE_ACC, kMaterialUnitsPerCredit, CRED_UNIT);
    const int64_t left = stock - credits * kMaterialUnitsPerCredit;
    r.set<int32_t>(OFS_RECYCLE_STOCK, int32_t(left));
    if (credits > 0) r.flags |= kWorkedFlag;
    if (left < kMaterialUnitsPerCredit) markStatusChanged(r);
}

}  // namespace

int recycleArrive(uint16_t recycler, uint16_t unit) {
    tObject* r = findObject(recycler);
    tObject* u = findObject(unit);
    if (!r || !u) return 0;
    const tTypeInfo& t = typeInfoOrEmpty(u->tipo);
    const int64_t value = int64_t(u->hp) * kMaterialUnitsPerCredit * t.price / std::max<int64_t>(t.maxHp, 1);
    const int64_t stock = r->get<int32_t>(OFS_RECYCLE_STOCK);
    if (stock + value > int64_t(typeInfoOrEmpty(r->tipo).stockCapacity())) return 0;
    r->set<int32_t>(OFS_RECYCLE_STOCK, int32_t(stock + value));
    markStatusChanged(*r);
    if (u->tipo == 32) ejectPassengers(unit);
    if (players) players->countEvent(STATEV_REMOVE, unit, -1);
    giveOrder(unit, tOrder{ORDEM_DIE, 0, 0, 0, PATH_NONE});
    return 1;
}

int repairArrive(uint16_t recycler, uint16_t unit) {
    tObject* r = findObject(recycler);
    tObject* u = findObject(unit);
    if (!r || !u) return 0;
    const int n = r->get<uint8_t>(OFS_PROD_COUNT);
    if (u->hp >= typeInfoOrEmpty(u->tipo).maxHp || n >= kBaySlots) return 0;
    if (u->holdFx != 0) giveOrder(unit, tOrder{ORDEM_SHIELD, 0, 0, 0, PATH_NONE});
    removeFromMap(unit, false);
    u->addRef();
    u->xCel = u->xNext = r->xCel;
    u->yCel = u->yNext = r->yCel;
    if (tPlayerState* s = players ? players->state(u->player) : nullptr) ++s->treatedUnits;
    r->set<uint16_t>(OFS_PROD_QUEUE + 2 * size_t(n), unit);
    r->set<uint8_t>(OFS_PROD_COUNT, uint8_t(n + 1));
    markStatusChanged(*r);
    refreshShownBay(*r);
    return 1;
}

namespace {

// Closes the bay list up over slot `index`.
void closeUpBay(tObject& r, int index) {
    const int n = bayCount(r);
    for (int k = index; k + 1 < n; ++k) r.set<uint16_t>(OFS_PROD_QUEUE + 2 * size_t(k), bayUnit(r, k + 1));
    r.set<uint16_t>(OFS_PROD_QUEUE + 2 * size_t(n - 1), 0);
    r.set<uint8_t>(OFS_PROD_COUNT, uint8_t(n - 1));
    markStatusChanged(r);
    refreshShownBay(r);
}

}  // namespace

bool dropFromBay(uint16_t recycler, uint16_t unit) {
    tObject* r = findObject(recycler);
    if (!r || r->tipo != 45 || unit == 0) return false;
    for (int k = 0; k < bayCount(*r); ++k) {
        if (bayUnit(*r, k) != unit) continue;
        closeUpBay(*r, k);
        objectPool[unit].releaseRef();
        return true;
    }
    return false;
}

bool releaseFromBay(uint16_t recycler, int index) {
    tObject* r = findObject(recycler);
    if (!r || index < 0 || index >= bayCount(*r)) return false;
    const uint16_t unit = bayUnit(*r, index);
    tObject* u = findObject(unit);
    // An id that names no unit off the map any more is only dropped from the list.
    if (u && (u->flags & OBJF_OFF_MAP)) {
        const tTypeInfo& rt = typeInfoOrEmpty(r->tipo);
        // An exit point past the map's edge would leave no cell to take the
        // unit, and the bay would keep it for good: the nearest interior cell.
        int x = std::clamp(r->xCel + rt.exitX, 1, battleMapSize.width - 2);
        int y = std::clamp(r->yCel + rt.exitY, 1, battleMapSize.height - 2);
        const bool air = typeInfoOrEmpty(u->tipo).ground == 0;
        if (air) findAirDropCell(unit, x, y);
        if (!putOnMap(unit, x, y)) return false;  // no cell: the bay keeps it
        u->releaseRef();
        if (air) {
            u->state = ST_TAKEOFF;
            u->altitude = 48;
            u->order.order = 0;
            u->flags &= ~OBJF_COMMANDABLE;
        }
        const tOrder rally{uint8_t(ORDEM_ATTACK | ORDER_QUEUE_BEHIND), r->get<uint8_t>(OFS_RALLY_X),
                           r->get<uint8_t>(OFS_RALLY_Y), 0, r->get<uint8_t>(OFS_RALLY_ROUTE)};
        if (orderQueue) orderQueue->queueOrderFront(unit, rally);
    }
    closeUpBay(*r, index);
    return true;
}

void releaseHeldUnit(uint16_t building, int slot) { releaseFromBay(building, slot); }

void gotoRecycleStep(uint16_t id) { recycleArrive(objectPool[id].order.obj, id); }

void gotoRepairStep(uint16_t id) { repairArrive(objectPool[id].order.obj, id); }

void recycleStep(uint16_t id) {
    tObject& r = objectPool[id];
    const int32_t f = powerFactor(id);
    recycleMaterial(r, f);
    for (int index = 0; index < bayCount(r);) {
        // A unit that left closes the list up: the same index holds the next one.
        if (!repairInBay(id, index, f)) ++index;
    }
}
