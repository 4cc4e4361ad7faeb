// The local player's ten unit groups (keys 0..9): their members and selection
// kinds, the group number each object shows, and the last group key for the
// double press. They belong to this machine's interface and stay out of the
// world checksum.
#pragma once
#include <cstdint>

#include "base/save_body.h"
#include "battle/input/selection.h"  // the selection kinds a group keeps

constexpr int kUnitGroupCount = 10;
constexpr int kUnitGroupSlots = 256;
// The count is a byte, so a group keeps the first 255 objects of a larger
// selection.
constexpr int kUnitGroupMaxMembers = 255;
constexpr int32_t kDoublePressTicks = 120;

struct tKeyGroup {
    uint8_t kind;
    uint8_t count;
    uint16_t objects[kUnitGroupSlots];
};

class cUnitGroups {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    cUnitGroups() { clear(); }
    // Every group empty, no key pressed.
    void clear();
    // The group's old members leave it and `ids` become its members in their
    // order. False (nothing changes) for a group outside 0..9 or an id that
    // names no object of the pool; ids past 255 are left out, repeats kept once.
    bool assign(const uint16_t* ids, int32_t count, uint8_t kind, int32_t group);
    // The object leaves every group that holds it.
    void remove(uint16_t id);
    // The first group 0..9 that holds the object, else 255.
    uint8_t groupOf(uint16_t id) const;
    // The same key again within 120 ticks; the key and time are kept either way.
    bool isDoublePress(int32_t key, int32_t now);

    const tKeyGroup& group(int32_t g) const { return groups_[g]; }
    // The object the last double press centred on (0 none): the next one
    // goes on from it.
    uint16_t lastCentred() const { return lastCentred_; }
    void setLastCentred(uint16_t id) { lastCentred_ = id; }

private:
    bool holds(int32_t g, uint16_t id) const;
    void leave(int32_t g);
    void removeFrom(int32_t g, uint16_t id);

    tKeyGroup groups_[kUnitGroupCount];
    int32_t lastKeyTime_ = 0;
    int32_t lastKey_ = 255;
    uint16_t lastCentred_ = 0;
};

// The running battle's groups; null outside a battle.
extern cUnitGroups* unitGroups;
