// Object ids and the two lists every pass over a battle's objects runs along:
// the unit list (units, buildings, trees, decorations, resource sites) and the
// effect list. The order of ids on the lists and the order in which freed ids
// come back are synchronised state: every machine makes the same choices.
#pragma once
#include <cstddef>
#include <cstdint>

#include "objects/object.h"

class cObjectLists {
public:
    // Bytes of the saved record: next[4096], the four heads, the two cursors
    // and the two counts, little-endian, in that order.
    static constexpr size_t kSavedBytes = 2 * kObjectPoolSize + 6 * 2 + 2 * 4;
    // Walks of one list that may run inside another walk of the same list.
    static constexpr int kMaxNestedWalks = 4;
    // Objects that may live at once: every id but 0 and the one that always
    // stays on the free list.
    static constexpr int32_t kCapacity = kObjectPoolSize - 2;

    cObjectLists();
    // Every id 1..4095 free again, oldest first from 1; both lists empty.
    void reset();

    // A new id pushed at the head of the list, or 0 when none may be handed
    // out (one id always stays on the free list, so at most 4094 objects live
    // at once, units and effects together). The record is left to the caller.
    uint16_t allocUnit();
    uint16_t allocFx();
    // Unlinks the id (moving a walk's cursor past it) and appends it to the
    // free list. An id that is not on that list is refused: false, nothing
    // changes.
    bool freeUnit(int id);
    bool freeFx(int id);

    // A walk: begin, then take ids until 0. The cursor is always one ahead of
    // the id handed out, so the visit may free the visited object or the one
    // after it; objects created during the walk are not visited.
    void beginUnitWalk() { cursor_[kUnits] = head_[kUnits]; }
    uint16_t nextUnit() { return take(kUnits); }
    void beginFxWalk() { cursor_[kFxs] = head_[kFxs]; }
    uint16_t nextFx() { return take(kFxs); }
    // A walk inside a walk of the same list saves the outer cursor and starts
    // its own; the end restores the outer one (moved past any object freed in
    // between). false, and nothing changes, when walks nest too deep.
    bool beginNestedUnitWalk() { return pushWalk(kUnits); }
    void endNestedUnitWalk() { popWalk(kUnits); }
    bool beginNestedFxWalk() { return pushWalk(kFxs); }
    void endNestedFxWalk() { popWalk(kFxs); }

    bool isLive(int id) const { return inRange(id) && where_[id] != kFree; }
    bool isUnit(int id) const { return inRange(id) && where_[id] == kOnUnits; }
    bool isFx(int id) const { return inRange(id) && where_[id] == kOnFxs; }

    // Whether an alloc would hand out an id.
    bool hasRoom() const { return topoFree_ != lastFree_; }
    // Allocations refused for want of an id since the last reset or load
    // (not saved state: it tells a loader that something was left out).
    int32_t refusedAllocations() const { return refused_; }
    int32_t units() const { return count_[kUnits]; }
    int32_t effects() const { return count_[kFxs]; }
    // The fields as the sync dump prints them.
    uint16_t topoAllocUnit() const { return head_[kUnits]; }
    uint16_t topoAllocFx() const { return head_[kFxs]; }
    uint16_t topoFree() const { return topoFree_; }
    uint16_t lastFree() const { return lastFree_; }
    uint16_t unitAtual() const { return cursor_[kUnits]; }
    uint16_t fxAtual() const { return cursor_[kFxs]; }
    // The link of an id (0 ends a list).
    uint16_t link(int id) const { return inRange(id) ? next_[id] : 0; }

    // The saved-game form. load() checks that every id 1..4095 is on exactly
    // one list, the counts match, the free list is not empty and the cursors
    // are on their lists; otherwise it refuses (false) and keeps the current
    // state.
    void save(uint8_t out[kSavedBytes]) const;
    bool load(const uint8_t* in, size_t size);

private:
    enum { kUnits = 0, kFxs = 1 };
    enum : uint8_t { kFree = 0, kOnUnits = 1, kOnFxs = 2 };

    static bool inRange(int id) { return id > 0 && id < kObjectPoolSize; }
    uint16_t alloc(int list);
    bool release(int list, int id);
    uint16_t take(int list) {
        const uint16_t id = cursor_[list];
        cursor_[list] = next_[id];  // entry 0 holds 0: the cursor stays 0 at the end
        return id;
    }
    bool pushWalk(int list);
    void popWalk(int list);
    void rebuildIndex();

    // The synchronised (saved) state.
    uint16_t next_[kObjectPoolSize];
    uint16_t head_[2];
    uint16_t topoFree_;
    uint16_t lastFree_;
    uint16_t cursor_[2];
    int32_t count_[2];

    // Derived from the links, rebuilt on load: the list each id is on and its
    // predecessor there, so that liveness checks and unlinking take constant
    // time instead of a walk from the head.
    uint8_t where_[kObjectPoolSize];
    uint16_t prev_[kObjectPoolSize];
    // Outer cursors of nested walks.
    uint16_t saved_[2][kMaxNestedWalks];
    int depth_[2];
    bool exhaustionLogged_;
    int32_t refused_;
};

// Created by battle set-up; null outside a battle.
extern cObjectLists* objectLists;

// An id from outside (a map file, a saved game, another player's message)
// names a live object: 1..4095 and on a list of objectLists.
// Inline, as findObject(): the passes ask them for almost every object.
inline bool isValidObjectId(int id) { return objectLists && objectLists->isLive(id); }
// The record of a live object, or null.
inline tObject* findObject(int id) { return isValidObjectId(id) ? &objectPool[id] : nullptr; }
