// The per-unit order queues: one pool of nodes, linked per unit in order of
// arrival, with a free list; counts and references kept with every change.
#include "objects/order_queue.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "objects/object_lists.h"

cOrderQueue* orderQueue = nullptr;

// Only objects of the unit list are held: an effect is freed whatever its
// count, and its id may come back as an object that never had the reference.
bool holdOrderRef(const tOrder& order) {
    if (order.obj == 0 || !orderHoldsReference(order.order)) return false;
    if (!objectLists || !objectLists->isUnit(order.obj)) return false;
    objectPool[order.obj].addRef();
    return true;
}

void releaseOrderRef(const tOrder& order) {
    if (order.obj == 0 || !orderHoldsReference(order.order)) return;
    if (objectLists && objectLists->isUnit(order.obj)) objectPool[order.obj].releaseRef();
}

namespace {

// The three places of the ids a current order holds (uint16 each): a
// gathering site, a drop-off and, while it answers a call for help, the
// enemy besides the saved order's own.
constexpr size_t kOrderRefPlaces[] = {offsetof(tObject, orderRefs), offsetof(tObject, orderRefs) + 2,
                                      offsetof(tObject, orderRefThird)};

// The place holding `id`; -1 when none does.
int placeOf(const tObject& holder, uint16_t id) {
    for (int k = 0; k < 3; ++k)
        if (holder.get<uint16_t>(kOrderRefPlaces[k]) == id) return k;
    return -1;
}

}  // namespace

void takeCurrentOrderRef(tObject& holder, uint16_t id) {
    if (id == 0 || !objectLists || !objectLists->isUnit(id)) return;
    objectPool[id].addRef();
    if (!holder.orderRefsKept) return;
    // Were all three places taken, the reference would stay held rather
    // than be given back early.
    const int k = placeOf(holder, 0);
    if (k >= 0) holder.set<uint16_t>(kOrderRefPlaces[k], id);
}

void giveBackCurrentOrderRef(tObject& holder, uint16_t id) {
    if (id == 0) return;
    if (!holder.orderRefsKept) {
        if (objectLists && objectLists->isUnit(id)) objectPool[id].releaseRef();
        return;
    }
    const int k = placeOf(holder, id);
    if (k < 0) return;
    holder.set<uint16_t>(kOrderRefPlaces[k], 0);
    if (isObjectIdInRange(id)) objectPool[id].releaseRef();
}

void passOnCurrentOrderRef(tObject& holder, uint16_t id) {
    const int k = id != 0 && holder.orderRefsKept ? placeOf(holder, id) : -1;
    if (k >= 0) holder.set<uint16_t>(kOrderRefPlaces[k], 0);
}

cOrderQueue::cOrderQueue() { reset(); }

void cOrderQueue::reset() {
    // Every node free, chained in number order from node 1: made once and
    // copied, since a fuzz target or a test empties a world for every case.
    static const std::vector<tNode> emptyNodes = [] {
        std::vector<tNode> nodes(kMaxQueuedOrders + 1);
        for (int i = 0; i < kMaxQueuedOrders; ++i) nodes[size_t(i)] = tNode{{}, 0, uint16_t(i + 1)};
        nodes[kMaxQueuedOrders] = tNode{{}, 0, 0};
        nodes[0].next = 0;
        return nodes;
    }();
    std::copy(emptyNodes.begin(), emptyNodes.end(), nodes_);
    freeHead_ = 1;
    std::fill(std::begin(head_), std::end(head_), uint16_t(0));
    std::fill(std::begin(tail_), std::end(tail_), uint16_t(0));
    count_ = 0;
}

uint16_t cOrderQueue::allocNode(uint16_t unit, const tOrder& order) {
    if (!isObjectIdInRange(unit) || freeHead_ == 0) return 0;
    if (objectPool[unit].contOrders >= kMaxContOrders) return 0;
    const uint16_t n = freeHead_;
    freeHead_ = nodes_[n].next;
    nodes_[n].order = order;
    nodes_[n].holdsRef = holdOrderRef(order) ? 1 : 0;
    nodes_[n].next = 0;
    ++count_;
    ++objectPool[unit].contOrders;
    return n;
}

void cOrderQueue::freeNode(uint16_t node) {
    if (nodes_[node].holdsRef) releaseOrderRef(nodes_[node].order);
    nodes_[node].holdsRef = 0;
    nodes_[node].next = freeHead_;
    freeHead_ = node;
    --count_;
}

bool cOrderQueue::restoreOrder(uint16_t unit, const tOrder& order, bool holdsRef) {
    const uint16_t n = freeHead_;
    if (!isObjectIdInRange(unit) || n == 0) return false;
    freeHead_ = nodes_[n].next;
    nodes_[n] = tNode{order, uint8_t(holdsRef ? 1 : 0), 0};
    if (tail_[unit]) nodes_[tail_[unit]].next = n;
    else head_[unit] = n;
    tail_[unit] = n;
    ++count_;
    return true;
}

bool cOrderQueue::queueOrder(uint16_t unit, const tOrder& order) {
    if (!isObjectIdInRange(unit)) return false;
    if (!isQueuedBehind(order.order)) clearOrders(unit);
    const uint16_t n = allocNode(unit, order);
    if (n == 0) return false;
    if (tail_[unit]) nodes_[tail_[unit]].next = n;
    else head_[unit] = n;
    tail_[unit] = n;
    return true;
}

bool cOrderQueue::queueOrderFront(uint16_t unit, const tOrder& order) {
    const uint16_t n = allocNode(unit, order);
    if (n == 0) return false;
    nodes_[n].next = head_[unit];
    head_[unit] = n;
    if (tail_[unit] == 0) tail_[unit] = n;
    return true;
}

bool cOrderQueue::peekOrder(uint16_t unit, tOrder* out) const {
    if (!isObjectIdInRange(unit) || head_[unit] == 0) return false;
    const tOrder& first = nodes_[head_[unit]].order;
    if (isQueuedBehind(first.order)) return false;
    if (out) *out = first;
    return true;
}

bool cOrderQueue::popOrder(uint16_t unit, tOrder& out) {
    if (!isObjectIdInRange(unit) || head_[unit] == 0) return false;
    const uint16_t n = head_[unit];
    if (isQueuedBehind(nodes_[n].order.order) && !(objectPool[unit].flags & OBJF_READY)) return false;
    out = nodes_[n].order;
    out.order = orderCode(out.order);
    head_[unit] = nodes_[n].next;
    if (head_[unit] == 0) tail_[unit] = 0;
    if (objectPool[unit].contOrders) --objectPool[unit].contOrders;
    freeNode(n);
    return true;
}

void cOrderQueue::clearOrders(uint16_t unit) {
    if (!isObjectIdInRange(unit)) return;
    for (uint16_t n = head_[unit]; n != 0;) {
        const uint16_t next = nodes_[n].next;
        freeNode(n);
        n = next;
    }
    head_[unit] = tail_[unit] = 0;
    objectPool[unit].contOrders = 0;
}
