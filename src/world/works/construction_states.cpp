// Construction, repair, demolition and morph states of workers and the
// buildings they work on.
#include "world/works/construction_states.h"

#include <algorithm>

#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/combat/impact.h"
#include "world/economy/economy.h"
#include "world/economy/power_grid.h"
#include "world/works/upkeep_production.h"
#include "world/map/cell_grid.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/orders/order_handlers.h"
#include "world/player_table.h"
#include "world/looks/sprite_parts.h"
#include "world/life/unit_behaviours.h"
#include "world/map/max_hit_points.h"

// Turns the orders of workers and morphing units into changes on a building record. An arrival
// step waits until the worker faces its cell, puts worker and building into their work states and
// starts the animation; the matching work step then moves hit points and credits a little each
// turn. Both find the building through the id in OFS_WORK_TARGET, checked again on every call.
// OFS_BUILD_PROGRESS is shared with two meanings: the whole progress x 256 during construction,
// but only the fraction of a hit point during repair and demolition, so it must be reset between
// them. A morph needs no arrival step and swaps unit for building in one call.
const uint8_t kWorkHeading[4] = {14, 10, 2, 6};
// Both animation tables are indexed by workQuadrant, like the headings. Only the y half of the
// index matters here: entries 0 and 2 are equal, and so are 1 and 3.
const uint8_t kBuildAnim[4] = {3, 2, 3, 2};
const uint8_t kDemolishAnim[4] = {5, 4, 5, 4};

namespace {

constexpr int kQueueSlots = 6;
constexpr int32_t kBuildingLimit = 100;
constexpr int32_t IAEVENT_BUILD_STARTED = 2;
constexpr int32_t IAEVENT_BUILD_DONE = 3;
constexpr int32_t IAEVENT_NO_CREDITS_BUILD = 4;
constexpr int32_t IAEVENT_MORPHED = 6;
constexpr int32_t IAEVENT_NO_CREDITS_MORPH = 8;
constexpr int32_t IAEVENT_DEMOLISH_STARTED = 18;

void aiEvent(int32_t player, int32_t event, uint16_t a, uint16_t b) {
    if (removalHooks.aiEvent) removalHooks.aiEvent(player, event, a, b);
}

void tellOwner(const tObject& worker, int32_t text) {
    if (isLocalPlayer(worker.player) && upkeepHooks.tellOwner) upkeepHooks.tellOwner(text);
}

// The guard order takes the cell of the current order and is built before leaveOrder runs, so
// nothing that call does to the worker's order can change it.
void sendToGuard(uint16_t worker) {
    const tObject& o = objectPool[worker];
    const tOrder guard{ORDEM_GUARD, o.order.x, o.order.y, 0, 255};
    if (passServices.leaveOrder) passServices.leaveOrder(worker, guard);
    if (passServices.startOrder) passServices.startOrder(worker, guard);
}

// A main part number outside the part table falls back to part 0, so the result can index the
// parts.
int turningPart(const tObject& o) { return o.mainPart < kTypeParts ? o.mainPart : 0; }

// The common start-up step: false while the worker still turns toward the
// target cell. On true, `quadrant` picks the work animation.
bool facesTarget(tObject& w, int tx, int ty, int& quadrant) {
    // The quadrant is written even when the answer is false. A worker at (10,10) with its target
    // at (12,9) gets 2 + 0 = 2, so it must reach heading 2 exactly before work starts.
    quadrant = workQuadrant(w.xCel, w.yCel, tx, ty);
    const int part = turningPart(w);
    if (partHeading(w, part) == kWorkHeading[quadrant]) return true;
    // Only the wanted heading is set here; the part turns elsewhere, and the caller asks again on
    // its next step.
    setPartWantedHeading(w, part, kWorkHeading[quadrant]);
    return false;
}

void startWorkAnim(tObject& w, int anim) {
    setPartAnim(w, turningPart(w), anim);
    w.flags |= OBJF_REDRAW;
}

// The work-animation hold of a worker waiting for credits.
void setHold(tObject& w, bool on) {
    // Only the frozen bit changes, so the rest of the pose survives and repeated calls do no harm.
    if (on) w.parts[1].pose = uint16_t(w.parts[1].pose | POSE_FROZEN);
    else w.parts[1].pose = uint16_t(w.parts[1].pose & ~POSE_FROZEN);
}

// The worker's target when it is still a live building of the right kind: a
// freed and reused id, or one the worker no longer works on, gives 0.
uint16_t workTargetOf(const tObject& w) {
    // The range and liveness tests come first because the id is used as an index into the pool
    // right after them.
    const uint16_t b = w.get<uint16_t>(OFS_WORK_TARGET);
    if (!isObjectIdInRange(b) || !objectLists || !objectLists->isLive(b)) return 0;
    const tObject& t = objectPool[b];
    if (t.state == ST_DYING || typeInfoOrEmpty(t.tipo).kind != TYPEKIND_BUILDING) return 0;
    // A build order names the type it puts up, so a live building of another type under the same
    // id is refused. Other orders carry no such check.
    if (w.order.order == ORDEM_BUILD && w.order.obj != 0 && t.tipo != w.order.obj) return 0;
    return b;
}

// The worker's live target building once the worker faces it, or 0.
uint16_t facedWorkTarget(tObject& w, int& quadrant) {
    // Without a target the quadrant stays untouched, so callers must test for 0 before they use
    // it.
    const uint16_t id = workTargetOf(w);
    if (id == 0) return 0;
    const tObject& b = objectPool[id];
    return facesTarget(w, b.xCel, b.yCel, quadrant) ? id : 0;
}

// Without an economy there are no credits, so anything with a price above 0 is refused or waits.
int32_t available(int32_t player) { return economy ? economy->available(player) : 0; }

void debit(int32_t player, int64_t amount) {
    if (economy && amount != 0) economy->debit(player, int32_t(amount), CRED_BUILD);
}

// Object creation needs a free id; the site or unit is killed only then.
bool hasFreeId() { return objectLists && objectLists->topoFree() != objectLists->lastFree(); }

void setPercent(tObject& b, int64_t hp, int64_t maxHp) {
    // The floor of 1 keeps a nearly destroyed building from showing 0: 3 of 1000 hit points give
    // 0, shown as 1. maxHp must not be 0, which the callers test first.
    b.set<uint8_t>(OFS_PERCENT_SHOWN, uint8_t(std::max<int64_t>(1, hp * 100 / maxHp)));
}

void markWorked(tObject& b) {
    b.flags |= OBJF_STATUS_DIRTY;
    b.statusFlags |= STATUSF_LOOK_CHANGED;
}

// A new construction: one eighth of its hit points, prepaid, no commands.
void startConstruction(uint16_t id) {
    tObject& b = objectPool[id];
    const int64_t maxHp = maxHpOf(b);
    // One eighth of maxHp x 256 is maxHp x 32. With 400 hit points and a price of 800, progress is
    // 12800, hp 50 and the paid share 100.
    const int64_t progress = maxHp * 32;
    b.set<int32_t>(OFS_BUILD_PROGRESS, int32_t(progress));
    b.hp = uint16_t(progress / 256);
    b.set<int32_t>(OFS_BUILD_PAID, maxHp ? int32_t(typeInfoOrEmpty(b.tipo).price * progress / maxHp / 256) : 0);
    b.set<uint8_t>(OFS_PERCENT_SHOWN, 12);
    b.state = ST_INCOMPLETE;
    b.set<uint8_t>(OFS_BUILDERS, 1);
    // Callers debit the full price around this call; the flag makes stepBuild skip its credit test
    // and its debit.
    b.flags |= OBJF_PREPAID;
    b.flags &= ~OBJF_COMMANDABLE;
    b.statusFlags |= STATUSF_LOOK_CHANGED;
}

// Types 16, 17, 40 and 41 stand on the resource site of the cell, which
// gives its amount and kind bytes and dies.
uint16_t createOnSite(int type, int32_t player, int x, int y) {
    if (!cellGrid) return 0;
    const uint16_t site = cellGrid->objTer(x, y);
    if (!isObjectIdInRange(site) || objectPool[site].tipo != 255 || objectPool[site].state == ST_DYING) return 0;
    const tObject& s = objectPool[site];
    // The site's values are copied out before it is killed, since its record cannot be relied on
    // for them afterwards.
    const int32_t amount = s.get<int32_t>(OFS_SITE_AMOUNT);
    const uint8_t kind = s.get<uint8_t>(OFS_SITE_KIND), kind2 = s.get<uint8_t>(OFS_SITE_RICHNESS);
    if (passServices.killObject) passServices.killObject(site);
    return createSite(type, player, x, y, amount, kind, kind2, false);
}

// Unique buildings the player has already, and the building limit: the text
// that refuses, or 0.
int32_t refusal(const tObject& w, int type, const int (&types)[3], const int32_t (&texts)[3], int firstSlot) {
    // The three types, their texts and three consecutive key building slots run in parallel from
    // firstSlot. Building type 19 with firstSlot 0 looks at slot 1 and refuses with 389; morphing
    // into type 46 with firstSlot 3 looks at slot 5 and refuses with 393. The limit is tested
    // last, and constructions count toward it.
    const tPlayerState* s = players ? players->state(w.player) : nullptr;
    for (int k = 0; k < 3; ++k)
        if (type == types[k] && s && s->keyBuildings[firstSlot + k] != 0) return texts[k];
    if (buildingCount(w.player) >= kBuildingLimit) return 464;
    return 0;
}

}  // namespace

int workQuadrant(int workerX, int workerY, int targetX, int targetY) {
    // Equal coordinates count as the target's greater side, so a worker on the target cell gets 3.
    // The dock index of the gatherers compares strictly and is not interchangeable with this one.
    return (workerX <= targetX ? 2 : 0) + (workerY <= targetY ? 1 : 0);
}

uint8_t stateAfterConstruction(int type) {
    // A type without a case goes to ST_MAKING, so a building with work of its own needs an entry
    // here.
    switch (type) {
    case 12: case 15: return ST_REFINING;
    case 16: return ST_EXTRACTING;
    case 17: return ST_PROCESSING;
    case 18: return ST_GUARD;
    case 19: return ST_RESEARCH;
    case 20: return ST_MARKET;
    case 21: return ST_INTELLIGENCE;
    case 22: case 23: case 47: return ST_GENERATING_ENERGY;
    default: return ST_MAKING;
    }
}

int32_t buildingCount(int32_t player) {
    if (!objectLists) return 0;
    int32_t n = 0;
    // Walks the whole allocated list on each call. Buildings being demolished still count until
    // they are dying.
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) {
        const tObject& o = objectPool[id];
        if (o.player == player && o.tipo < 52 && o.state != ST_DYING && typeInfoOrEmpty(o.tipo).kind == TYPEKIND_BUILDING)
            ++n;
    }
    return n;
}

int32_t constructionTime(const tObject& b) {
    const tTypeInfo& t = typeInfoOrEmpty(b.tipo);
    // Research scales the time before fast work does, in 64 bits so the product cannot overflow; a
    // bonus of 12 would turn 160 turns into 120. The work steps divide by the result without
    // testing it, so it has to stay above 0.
    int64_t time = t.buildTime;
    if (t.side == 0 && researchDone(b, 27)) time = time * researchBonus(27) / 16;
    return workTime(int32_t(std::clamp<int64_t>(time, 0, INT32_MAX)), fastWorkFor(b.player));
}

// --- building -----------------------------------------------------------------------

void stepInitBuild(uint16_t worker) {
    tObject& w = objectPool[worker];
    const int bx = w.get<uint8_t>(OFS_WORK_X), by = w.get<uint8_t>(OFS_WORK_Y);
    int quadrant = 0;
    if (!facesTarget(w, bx, by, quadrant)) return;
    const int type = w.order.obj;
    const tTypeInfo& t = typeInfoOrEmpty(type);
    // Refusals come before anything is created or charged, and they end the order by sending the
    // worker to guard.
    if (const int32_t text = refusal(w, type, {12, 19, 21}, {388, 389, 390}, 0)) {
        tellOwner(w, text);
        sendToGuard(worker);
        return;
    }
    if (available(w.player) < t.price) {
        tellOwner(w, 394);
        sendToGuard(worker);
        aiEvent(w.player, IAEVENT_NO_CREDITS_BUILD, worker, 0);
        return;
    }
    // This return and the one on a failed creation leave the state unchanged and no credits spent,
    // so the same step simply tries again.
    if (!hasFreeId()) return;
    const uint16_t b = (type == 16 || type == 17) ? createOnSite(type, w.player, bx, by)
                                                   : createBuilding(type, w.player, bx, by, false);
    if (b == 0) return;
    w.set<uint16_t>(OFS_WORK_TARGET, b);
    debit(w.player, t.price);
    w.state = ST_BUILD;
    startWorkAnim(w, kBuildAnim[quadrant]);
    startConstruction(b);
    // The id the worker keeps in OFS_WORK_TARGET counts as a reference to the building.
    objectPool[b].addRef();
    aiEvent(w.player, IAEVENT_BUILD_STARTED, b, worker);
}

namespace {

void constructionDone(uint16_t worker, uint16_t id, tObject& b) {
    if (powerGrid) powerGrid->connect(id, powerAmount(id), powerDemandOf(id));
    b.state = stateAfterConstruction(b.tipo);
    // Repair and demolition add this field to their step as a carry. Left at 400 x 256, it would
    // be worth 400 hit points in the first turn of either.
    b.set<int32_t>(OFS_BUILD_PROGRESS, 0);
    // With the flag gone, a wreck that goes back to construction later is charged step by step.
    b.flags &= ~OBJF_PREPAID;
    b.flags |= OBJF_COMMANDABLE;
    if (isLocalPlayer(b.player) && upkeepHooks.buildingCompleted) upkeepHooks.buildingCompleted(id, 395, false);
    if (players) players->countEvent(STATEV_MAKE, id, PLAYER_LOCAL);
    aiEvent(b.player, IAEVENT_BUILD_DONE, id, worker);
}

}  // namespace

void stepBuild(uint16_t worker) {
    tObject& w = objectPool[worker];
    const uint16_t id = workTargetOf(w);
    // When several workers share a building, the one that completes it changes its state, and the
    // others stop here.
    if (id == 0 || objectPool[id].state != ST_INCOMPLETE) return;
    tObject& b = objectPool[id];
    const int64_t maxHp = maxHpOf(b), price = typeInfoOrEmpty(b.tipo).price;
    if (maxHp == 0) return;
    const int64_t progress = b.get<int32_t>(OFS_BUILD_PROGRESS);
    // Each worker adds a full step of its own. With 400 hit points and 100 turns a step is 1024,
    // or 4 hit points, so one worker needs 88 turns from the starting 12800. The cap makes the
    // equality test for completion below hold exactly.
    const int64_t p = std::min(progress + maxHp * 256 / constructionTime(b), maxHp * 256);
    // The charge is the price of all whole hit points reached less what is already paid, so
    // rounding does not pile up and the total ends at the price. At a price of 800, going from 50
    // to 54 of 400 costs 108 - 100 = 8.
    const int64_t due = price * (p / 256) / maxHp - b.get<int32_t>(OFS_BUILD_PAID);
    const bool prepaid = (b.flags & OBJF_PREPAID) != 0;
    if (!prepaid && available(w.player) < due) {
        // Nothing has been written to the building yet, so the same step is worked out again next
        // turn.
        setHold(w, true);
        return;
    }
    setHold(w, false);
    // Only the gain is added, so damage taken meanwhile stays: a site shot down from 54 to 30 goes
    // to 34. Completion depends on progress, and a finished building can stand below full health.
    b.hp = uint16_t(b.hp + p / 256 - progress / 256);
    if (!prepaid) debit(w.player, due);
    b.set<int32_t>(OFS_BUILD_PROGRESS, int32_t(p));
    // The paid share advances for prepaid buildings too, which keeps it in line with progress.
    b.set<int32_t>(OFS_BUILD_PAID, int32_t(b.get<int32_t>(OFS_BUILD_PAID) + due));
    setPercent(b, b.hp, maxHp);
    markWorked(b);
    if (p == maxHp * 256) constructionDone(worker, id, b);
}

// --- repair -------------------------------------------------------------------------

namespace {

bool isWreck(const tObject& b) {
    const bool rebuilt = b.tipo == 23 || ((b.tipo == 16 || b.tipo == 17) && b.get<uint8_t>(OFS_SITE_KIND) == 0);
    // The threshold itself still counts as a wreck.
    return rebuilt && b.hp <= typeInfoOrEmpty(b.tipo).smokeThreshold;
}

// A wreck becomes a construction again, charged step by step.
void backToConstruction(uint16_t id, tObject& b) {
    const int64_t maxHp = maxHpOf(b);
    // Current health becomes the progress and its worth the paid share, so only the missing part
    // is charged: 100 of 400 hit points at a price of 800 counts as 200 paid and leaves 600.
    b.set<int32_t>(OFS_BUILD_PROGRESS, int32_t(int64_t(b.hp) * 256));
    b.set<int32_t>(OFS_BUILD_PAID, maxHp ? int32_t(typeInfoOrEmpty(b.tipo).price * int64_t(b.hp) / maxHp) : 0);
    b.state = ST_INCOMPLETE;
    b.set<uint8_t>(OFS_DEMOLISHERS, 0);
    b.statusFlags |= STATUSF_LOOK_CHANGED;
    if (players) players->countEvent(STATEV_REMOVE, id, PLAYER_LOCAL);
    // Off the grid until constructionDone connects it again.
    if (powerGrid) powerGrid->remove(id);
}

}  // namespace

void stepInitRepair(uint16_t worker) {
    tObject& w = objectPool[worker];
    int quadrant = 0;
    const uint16_t id = facedWorkTarget(w, quadrant);
    if (id == 0) return;
    tObject& b = objectPool[id];
    // Must come before the next test, so that a wreck converted here is taken up as a
    // construction.
    if (b.state != ST_INCOMPLETE && isWreck(b)) backToConstruction(id, b);
    if (b.state == ST_INCOMPLETE) {
        b.set<uint8_t>(OFS_BUILDERS, uint8_t(b.get<uint8_t>(OFS_BUILDERS) + 1));
        w.state = ST_BUILD;
        w.order.order = ORDEM_BUILD;
        // stepBuild finds its target through workTargetOf, which compares the building's type with
        // the object of a build order; the old repair order must not leave another value there.
        w.order.obj = b.tipo;
    } else {
        w.state = ST_REPAIR;
    }
    startWorkAnim(w, kBuildAnim[quadrant]);
}

void stepRepair(uint16_t worker) {
    tObject& w = objectPool[worker];
    const uint16_t id = workTargetOf(w);
    if (id == 0) return;
    tObject& b = objectPool[id];
    const int64_t maxHp = maxHpOf(b), price = typeInfoOrEmpty(b.tipo).price;
    // As written: only a demolished building at full health is left alone.
    if (maxHp == 0 || (b.hp == maxHp && b.state == ST_DEMOLISHED)) return;
    // The fraction carried over lets slow repairs advance. With 300 hit points and 1000 turns a
    // step is 76, so the sums run 76, 152, 228, 304: the fourth turn gives one hit point and
    // carries 48.
    const int64_t step = maxHp * 256 / constructionTime(b) + b.get<int32_t>(OFS_BUILD_PROGRESS);
    const int64_t h = std::min<int64_t>(b.hp + step / 256, maxHp);
    // Subtracting two rounded totals, not rounding each step, keeps the sum of the charges exact.
    // At a price of 100 for 300 hit points, going from 10 to 11 costs 0 and from 11 to 12 costs 1.
    const int64_t cost = h * price / maxHp - int64_t(b.hp) * price / maxHp;
    if (available(w.player) < cost) {
        // The carry is not stored while waiting, so this turn's work is dropped and no hit points
        // are gained unpaid.
        setHold(w, true);
        return;
    }
    setHold(w, false);
    b.set<int32_t>(OFS_BUILD_PROGRESS, int32_t(step & 255));
    b.hp = uint16_t(h);
    debit(w.player, cost);
    markWorked(b);
}

// --- demolition ---------------------------------------------------------------------

namespace {

void stopWorkForDemolition(uint16_t id, tObject& b) {
    const int count = b.get<uint8_t>(OFS_PROD_COUNT);
    // The slot bound keeps a larger stored count from reading past the queue. These credits go to
    // the building's owner, not to the worker's.
    for (int k = 0; k < count && k < kQueueSlots; ++k)
        if (economy) economy->credit(b.player, typeInfoOrEmpty(b.get<uint16_t>(OFS_PROD_QUEUE + 2 * k)).price, CRED_UNIT);
    b.set<uint8_t>(OFS_PROD_COUNT, 0);
    b.set<uint16_t>(OFS_PROD_QUEUE, 0);
    b.set<int32_t>(OFS_PROD_PROGRESS, 0);
    if (b.tipo == 21) cancelSpyOperation(id);
    if (b.tipo == 19 && b.get<uint8_t>(OFS_LAB_RESEARCHING) != 0) {
        b.set<uint8_t>(OFS_LAB_RESEARCHING, 0);
        b.set<uint8_t>(OFS_LAB_AUTO, 0);
        b.set<int32_t>(OFS_LAB_GOAL, 0);
    }
}

}  // namespace

void stepInitDemolish(uint16_t worker) {
    tObject& w = objectPool[worker];
    int quadrant = 0;
    const uint16_t id = facedWorkTarget(w, quadrant);
    if (id == 0) return;
    tObject& b = objectPool[id];
    w.state = ST_DEMOLISH;
    startWorkAnim(w, kDemolishAnim[quadrant]);
    // The first worker has already switched the building over; later ones only add themselves to
    // the count.
    if (b.state == ST_DEMOLISHED) {
        b.set<uint8_t>(OFS_DEMOLISHERS, uint8_t(b.get<uint8_t>(OFS_DEMOLISHERS) + 1));
        return;
    }
    // A construction is not connected to the grid yet, so there is nothing to take off.
    if (b.state != ST_INCOMPLETE) {
        stopWorkForDemolition(id, b);
        b.flags &= ~OBJF_COMMANDABLE;
        if (players) players->countEvent(STATEV_REMOVE, id, PLAYER_LOCAL);
        if (powerGrid) powerGrid->remove(id);
    }
    // A construction holds its whole progress here, and stepDemolish would take it for a carry:
    // 12800 would tear down 50 hit points in the first turn.
    b.set<int32_t>(OFS_BUILD_PROGRESS, 0);
    b.state = ST_DEMOLISHED;
    b.statusFlags |= STATUSF_LOOK_CHANGED;
    aiEvent(w.player, IAEVENT_DEMOLISH_STARTED, id, worker);
}

void stepDemolish(uint16_t worker) {
    tObject& w = objectPool[worker];
    const uint16_t id = workTargetOf(w);
    if (id == 0 || isInvalidTarget(id, w.player)) return;
    tObject& b = objectPool[id];
    const int64_t maxHp = maxHpOf(b), price = typeInfoOrEmpty(b.tipo).price;
    if (maxHp == 0) return;
    const int64_t g = maxHp * 256 / constructionTime(b) + b.get<int32_t>(OFS_BUILD_PROGRESS);
    const int64_t oldHp = b.hp;
    const int64_t remaining = std::max<int64_t>(0, oldHp - g / 256);
    b.set<int32_t>(OFS_BUILD_PROGRESS, int32_t(g & 255));
    b.hp = uint16_t(remaining);
    // The same difference of rounded totals as in repair, so the refunds add up to the worth of
    // the health at the start: 50 of 400 hit points at a price of 800 return 100 in all. They go
    // to the worker's player.
    const int64_t refund = oldHp * price / maxHp - price * remaining / maxHp;
    if (economy && refund != 0) economy->credit(w.player, int32_t(refund), CRED_BUILD);
    setPercent(b, remaining, maxHp);
    markWorked(b);
    // The kill comes last, after the refund and the last writes to the building. A building
    // already at 0 hit points is killed as well.
    if (g / 256 >= oldHp && passServices.killObject) passServices.killObject(id);
}

// --- morph --------------------------------------------------------------------------

namespace {

// What must outlive the unit: taken before it is killed, then handed to the building that replaces
// it.
struct tMorphMemory {
    uint16_t hp;
    uint8_t tech;
    uint16_t dominationStrength;
    bool selected;
    bool partnerSelected;
};

// What is left of a domination marker's strength: the building's removal
// gives the unit back under a new marker of that strength. The marker's
// target word holds its active value, not the strength.
uint16_t dominationLeft(const tObject& u) {
    // The attached id is checked to be an effect before its type is read; 0 stands for no
    // domination marker.
    if (!objectLists || !objectLists->isFx(u.fxAttached)) return 0;
    const tObject& marker = objectPool[u.fxAttached];
    if (marker.tipo != 89 && marker.tipo != 90) return 0;
    return marker.get<uint16_t>(FXOFS_STRENGTH);
}

tMorphMemory remember(const tObject& u) {
    return {u.hp, u.techOwner, dominationLeft(u), (u.flags & OBJF_SELECTED) != 0,
            (u.flags & OBJF_PARTNER_SELECTED) != 0};
}

// Types 40 and 41 need the resource site of the cell to exist before the
// unit dies.
bool siteReady(int type, int x, int y) {
    if (type != 40 && type != 41) return true;
    if (!cellGrid) return false;
    // The same conditions as in createOnSite, tested without using up the site. The two must stay
    // in step, or the unit could die for a building that is then refused.
    const uint16_t site = cellGrid->objTer(x, y);
    return isObjectIdInRange(site) && objectPool[site].tipo == 255 && objectPool[site].state != ST_DYING;
}

uint16_t createMorphed(int type, int32_t player, int x, int y) {
    if (type == 40 || type == 41) return createOnSite(type, player, x, y);
    // Type 45 also goes through createSite, but with fixed values and without consuming a site on
    // the cell.
    if (type == 45) return createSite(45, player, x, y, 0, 2, 100, false);
    return createBuilding(type, player, x, y, false);
}

void takeOverSelection(uint16_t b, const tMorphMemory& m) {
    if (m.selected && removalHooks.toggleSelection) {
        removalHooks.toggleSelection(b);
        if (removalHooks.chooseForSelection) removalHooks.chooseForSelection();
    }
    if (m.partnerSelected && removalHooks.addPartnerSelection) removalHooks.addPartnerSelection(b);
}

}  // namespace

void stepMorph(uint16_t unit) {
    tObject& u = objectPool[unit];
    // Cell, type and player are copied into locals because they are needed after the unit is
    // killed.
    const int x = u.get<uint8_t>(OFS_WORK_X), y = u.get<uint8_t>(OFS_WORK_Y);
    const int type = u.order.obj;
    const int32_t player = u.player;
    const tTypeInfo& t = typeInfoOrEmpty(type);
    if (const int32_t text = refusal(u, type, {36, 44, 46}, {391, 392, 393}, 3)) {
        tellOwner(u, text);
        sendToGuard(unit);
        return;
    }
    if (available(player) < t.price) {
        tellOwner(u, 394);
        sendToGuard(unit);
        aiEvent(player, IAEVENT_NO_CREDITS_MORPH, unit, 0);
        return;
    }
    // The unit dies before the building is made: make sure it can be.
    if (!hasFreeId() || !siteReady(type, x, y)) return;
    // Has to run before the kill, while the health, marker and selection flags are still the
    // unit's own.
    const tMorphMemory m = remember(u);
    if (players) players->countEvent(STATEV_REMOVE, unit, PLAYER_LOCAL);
    if (passServices.killObject) passServices.killObject(unit);
    const uint16_t b = createMorphed(type, player, x, y);
    if (b == 0) return;
    // Charged in full only once the building exists; startConstruction then marks it prepaid.
    debit(player, t.price);
    startConstruction(b);
    tObject& o = objectPool[b];
    // The unit's health, tech owner and marker strength stay with the building, from which its
    // removal can give the unit back.
    o.set<uint16_t>(OFS_BUILDER_HP, m.hp);
    o.set<uint8_t>(OFS_BUILD_OWNER, m.tech);
    o.set<uint16_t>(OFS_BUILDER_FX, m.dominationStrength);
    if (players) players->countEvent(STATEV_MAKE, b, PLAYER_LOCAL);
    aiEvent(player, IAEVENT_MORPHED, b, 0);
    takeOverSelection(b, m);
}

// The entry points the object passes call.
void arriveBuildSite(uint16_t id) { stepInitBuild(id); }
void constructionStep(uint16_t id) { stepBuild(id); }
void arriveRepair(uint16_t id) { stepInitRepair(id); }
void repairStep(uint16_t id) { stepRepair(id); }
void arriveDemolish(uint16_t id) { stepInitDemolish(id); }
void demolitionStep(uint16_t id) { stepDemolish(id); }
void morphStep(uint16_t id) { stepMorph(id); }
