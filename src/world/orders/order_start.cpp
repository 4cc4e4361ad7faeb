// Order start: the per-turn start of queued orders, and per code the state,
// flags, fields and references with which an order becomes a unit's current
// order. Instant orders act at once and leave the current order running.
#include "world/orders/order_start.h"

#include <algorithm>

#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/economy/economy.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/movement/cell_search.h"
#include "world/map/map_size.h"
#include "world/movement/move_grid.h"
#include "world/life/object_actions.h"
#include "world/life/object_creation.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/orders/order_start_parts.h"
#include "world/orders/order_validation.h"
#include "world/player_table.h"
#include "world/sight/lista.h"

// --- common rules --------------------------------------------------------------------

void pursuitOff(tObject& o) { o.flags &= ~(OBJF_GUARD | OBJF_ASSIST | OBJF_READY); }

// Effects are never held (see holdOrderRef): their ids are freed regardless.
// The holder records what it took, so only that is given back.
void takeRef(tObject& holder, uint16_t id) { takeCurrentOrderRef(holder, id); }

void storeOrder(tObject& o, const tOrder& order) {
    o.order = order;
    o.order.order = orderCode(order.order);
}

void playAt(const tObject& o, int sound) {
    if (creationHooks.playSoundAt) creationHooks.playSoundAt(sound, o.xCel, o.yCel, uint16_t(&o - objectPool));
}

void lookChanged(tObject& o) { o.statusFlags |= STATUSF_LOOK_CHANGED; }

void setCell(tOrder& order, int x, int y) {
    order.x = uint8_t(x);
    order.y = uint8_t(y);
}

int clampRow(int y) { return std::clamp(y, 1, std::max(1, battleMapSize.height - 2)); }

// Route start; on failure the unit keeps to its next cell without a route.
bool routeOrStay(uint16_t id, tOrder& order) {
    if (order.path == PATH_NONE || startRoute(id, order)) return true;
    const tObject& o = objectPool[id];
    setCell(order, o.xNext, o.yNext);
    order.path = PATH_NONE;
    return false;
}

void idleFrames(tObject& o) {
    const tTypeInfo* t = o.info();
    if (!t) return;
    for (int p = 0; p < kTypeParts && p < t->partCount; ++p)
        o.parts[p].anim = uint16_t((o.parts[p].anim & ~(ANIM_INDEX | ANIM_STEP)) | (t->idleAnim[p] & ANIM_INDEX));
}

// The interface's copy of a factory's list follows the real one while no
// local prediction is pending and nothing is queued.
void showProduction(tObject& o) {
    if (o.get<uint8_t>(OFS_PROD_PENDING) != 0 || o.contOrders != 0) return;
    for (int i = 0; i < 6; ++i) o.set<uint16_t>(OFS_PROD_SHOWN + 2 * i, o.get<uint16_t>(OFS_PROD_QUEUE + 2 * i));
    o.set<uint8_t>(OFS_PROD_SHOWN_COUNT, o.get<uint8_t>(OFS_PROD_COUNT));
}

void orderTail(uint16_t id) {
    tObject& o = objectPool[id];
    o.flags &= ~(OBJF_BLOCKED | OBJF_STEPPING);
    if (isUnitKind(o) && moveGrid) moveGrid->stopUnit(id);
}

bool isCritter(const tObject& o) { return o.tipo == 50 && o.player == kNeutralPlayer; }

void critterGuard(tObject& o, tOrder& order) {
    o.state = o.get<uint8_t>(OFS_CRITTER_GROWN) ? ST_ABOMINABLE : ST_CRITTER;
    o.flags = (o.flags | OBJF_GUARD | OBJF_ASSIST) & ~OBJF_READY;
    order.order = ORDEM_ABOMINABLE;
    order.obj = 0;
}

// --- per-turn start --------------------------------------------------------------------

namespace {

void startWaitingOrders() {
    objectLists->beginUnitWalk();
    for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit()) {
        tObject& o = objectPool[id];
        if (!(o.flags & OBJF_COMMANDABLE) || o.contOrders == 0) continue;
        tOrder order;
        if (!orderQueue->popOrder(id, order)) continue;
        if (!isOrderValid(id, order)) continue;
        leaveOrder(id, order);
        startOrder(id, order);
    }
}

}  // namespace

void startQueuedOrders() {
    if (!objectLists || !orderQueue) return;
    // With no order waiting anywhere no unit can start one: the walk, which
    // reads every unit's record, is left out.
    if (orderQueue->count() > 0) startWaitingOrders();
    // The sounds of the orders that started are heard together.
    if (actionHooks.flushSounds) actionHooks.flushSounds();
}

// --- start -------------------------------------------------------------------------------

void startOrder(uint32_t unit, tOrder& order) {
    const uint16_t id = uint16_t(unit & 0xFFFF);
    if (!findObject(id)) return;
    order.order = orderCode(order.order);
    if (order.order >= kOrderCodeCount) return;
    const bool tail = order.order < ORDEM_SPY_INFO ? startLowCode(id, order) : startHighCode(id, order);
    if (tail) orderTail(id);
}
