// The per-unit order queues: one pool of nodes, linked per unit in order of
// arrival, with a free list; counts and references kept with every change.
#include "objects/order_queue.h"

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

cOrderQueue::cOrderQueue() { reset(); }

void cOrderQueue::reset() {
    for (int i = 0; i < kMaxQueuedOrders; ++i) nodes_[i] = tNode{{}, 0, uint16_t(i + 1)};
    nodes_[kMaxQueuedOrders] = tNode{{}, 0, 0};
    nodes_[0].next = 0;
    freeHead_ = 1;
    for (int i = 0; i < kObjectPoolSize; ++i) head_[i] = tail_[i] = 0;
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
