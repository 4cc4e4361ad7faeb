// Storing, recalling and cleaning the local player's unit groups.
#include "battle/input/unit_groups.h"

#include <bitset>
#include <cstring>

#include "battle/screen/dirty_cells.h"
#include "objects/object.h"
#include "objects/order.h"

// Keeps ten groups of object ids in step with the group number stored on the pool objects. Filling
// a group first empties it through leave, while remove takes an object out of the groups that hold
// it. An object may sit in several groups but shows one number. Members fill the first slots of a
// group without gaps or repeats.
cUnitGroups* unitGroups = nullptr;

namespace {

// The object shows its group number: the screen draws it again.
void markChanged(uint16_t id) {
    objectPool[id].flags |= OBJF_REDRAW;
    if (dirtyCells) dirtyCells->markObjectCells(id);
}

}  // namespace

void cUnitGroups::clear() {
    std::memset(groups_, 0, sizeof groups_);
    lastKeyTime_ = 0;
    lastKey_ = 255;
    lastCentred_ = 0;
}

bool cUnitGroups::holds(int32_t g, uint16_t id) const {
    const tKeyGroup& grp = groups_[g];
    for (int i = 0; i < grp.count; ++i)
        if (grp.objects[i] == id) return true;
    return false;
}

uint8_t cUnitGroups::groupOf(uint16_t id) const {
    for (int32_t g = 0; g < kUnitGroupCount; ++g)
        if (holds(g, id)) return uint8_t(g);
    return kNoUnitGroup;
}

// The old members go; each shows the first other group that still holds it.
void cUnitGroups::leave(int32_t g) {
    tKeyGroup& grp = groups_[g];
    const int count = grp.count;
    // Emptied before the loop so that groupOf no longer finds the old members here: a unit in
    // groups 2 and 5 that leaves 2 shows 5.
    grp.count = 0;
    for (int i = 0; i < count; ++i) {
        const uint16_t id = grp.objects[i];
        grp.objects[i] = 0;
        objectPool[id].group = groupOf(id);
        markChanged(id);
    }
}

bool cUnitGroups::assign(const uint16_t* ids, int32_t count, uint8_t kind, int32_t group) {
    if (group < 0 || group >= kUnitGroupCount || count < 0 || (count > 0 && !ids)) return false;
    // Checked before leave runs, so a refused call keeps the old group. The ids must not point
    // into this group's own list, which leave zeroes.
    for (int32_t i = 0; i < count; ++i)
        if (!isObjectIdInRange(ids[i])) return false;
    leave(group);
    tKeyGroup& grp = groups_[group];
    std::bitset<kObjectPoolSize> taken;
    // The limit counts stored members, so repeats use no slot, and the byte count cannot wrap to
    // 0.
    for (int32_t i = 0; i < count && grp.count < kUnitGroupMaxMembers; ++i) {
        const uint16_t id = ids[i];
        if (taken[id]) continue;
        taken[id] = true;
        grp.objects[grp.count++] = id;
        objectPool[id].group = uint8_t(group);
        markChanged(id);
    }
    grp.kind = kind;
    return true;
}

// The last member fills the gap, so order is not kept: 7, 9, 12 without 7 becomes 12, 9. The kind
// is then narrowed to fit the rest.
void cUnitGroups::removeFrom(int32_t g, uint16_t id) {
    tKeyGroup& grp = groups_[g];
    for (int i = 0; i < grp.count; ++i) {
        if (grp.objects[i] != id) continue;
        grp.objects[i] = grp.objects[grp.count - 1];
        grp.objects[--grp.count] = 0;
        break;
    }
    if (grp.count == 1) grp.kind = SELKIND_SINGLE;
    if (grp.kind != SELKIND_MIXED || grp.count == 0) return;
    const uint16_t type = objectPool[grp.objects[0]].tipo;
    for (int i = 1; i < grp.count; ++i)
        if (objectPool[grp.objects[i]].tipo != type) return;
    grp.kind = SELKIND_SAME_TYPE;
}

void cUnitGroups::remove(uint16_t id) {
    if (!isObjectIdInRange(id)) return;
    bool held = false;
    for (int32_t g = 0; g < kUnitGroupCount; ++g)
        if (holds(g, id)) {
            removeFrom(g, id);
            held = true;
        }
    // A unit that changed owner or transformed lives on: it shows no group.
    if (held && objectPool[id].group != kNoUnitGroup) {
        objectPool[id].group = kNoUnitGroup;
        markChanged(id);
    }
}

// The limit is exclusive: after a press at 1000, 1119 is double and 1120 is not.
bool cUnitGroups::isDoublePress(int32_t key, int32_t now) {
    const bool twice = key == lastKey_ && now - lastKeyTime_ < kDoublePressTicks;
    lastKey_ = key;
    lastKeyTime_ = now;
    return twice;
}
