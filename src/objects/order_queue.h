// The per-unit queues of waiting orders: orders given by players, the computer
// player and scripts wait here until the per-turn start takes them, one per
// unit and turn. The queue also keeps the references its orders hold.
#pragma once
#include <cstdint>

#include "objects/object.h"

// At most this many orders wait in all; a unit holds at most kMaxContOrders.
constexpr int kMaxQueuedOrders = 8191;

class cOrderQueue {
public:
    cOrderQueue();
    // Empties every queue without touching any object (battle set-up).
    void reset();

    // Without the queue-behind flag the unit's waiting orders are dropped
    // first; then the order goes behind the unit's others. false (dropped) when
    // the queue or the unit's share is full or the id names no pool slot.
    bool queueOrder(uint16_t unit, const tOrder& order);
    // The order goes in front of the unit's others; nothing is dropped.
    bool queueOrderFront(uint16_t unit, const tOrder& order);
    // Takes the unit's first order unless it waits behind the current work
    // while the unit lacks OBJF_READY. The returned order has the
    // queue-behind flag cleared and no longer holds its reference.
    bool popOrder(uint16_t unit, tOrder& out);
    // True when the unit's first order may start now (no queue-behind flag).
    bool peekOrder(uint16_t unit, tOrder* out) const;
    // Every waiting order of the unit leaves, giving back its reference.
    void clearOrders(uint16_t unit);
    // A saved game's waiting order, put back behind the unit's others as it
    // was: the unit's order count and the target's reference came back with
    // the object records, so neither is counted again. false when full.
    bool restoreOrder(uint16_t unit, const tOrder& order, bool holdsRef);

    int count() const { return count_; }
    // Visits the unit's waiting orders front to back (audits and dumps).
    template <class Visit>
    void forEach(uint16_t unit, Visit visit) const {
        if (!isObjectIdInRange(unit)) return;
        for (uint16_t n = head_[unit]; n != 0; n = nodes_[n].next) visit(nodes_[n].order, nodes_[n].holdsRef != 0);
    }

private:
    struct tNode {
        tOrder order;
        uint8_t holdsRef;  // the reference was taken (obj was a live object then)
        uint16_t next;
    };
    uint16_t allocNode(uint16_t unit, const tOrder& order);
    void freeNode(uint16_t node);

    tNode nodes_[kMaxQueuedOrders + 1];  // node 0 ends a list
    uint16_t head_[kObjectPoolSize];
    uint16_t tail_[kObjectPoolSize];
    uint16_t freeHead_;
    int count_;
};

// Created by battle set-up; null outside a battle.
extern cOrderQueue* orderQueue;

// refCont of the order's obj + 1 / - 1 unless obj is 0 or the code's obj is an
// operand (orderHoldsReference). holdOrderRef answers whether it took one:
// only a live object is held, so an id that names no object is never counted.
bool holdOrderRef(const tOrder& order);
void releaseOrderRef(const tOrder& order);

// The references of a unit's current order, recorded with the unit as the
// queue records its own: a reference is given back only when it was taken,
// whatever the id names by then (an effect's id comes back as a unit that
// never had it). A record without the bookkeeping (orderRefsKept 0, from an
// older saved game) judges by the lists at the moment, as before.
// Takes a reference on a unit of the unit list; nothing for anything else.
void takeCurrentOrderRef(tObject& holder, uint16_t id);
// Gives back the reference the holder's order took on `id`, if it took one.
void giveBackCurrentOrderRef(tObject& holder, uint16_t id);
// The reference on `id` moved elsewhere (a carrier's cargo list): forgotten
// here without giving it back.
void passOnCurrentOrderRef(tObject& holder, uint16_t id);
