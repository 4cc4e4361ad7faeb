// The unit groups' saved-game block: for each of the ten groups its member
// count, then (when it has members) its kind and the member ids.
#include "battle/input/unit_groups.h"

#include <string>

#include "objects/object.h"

// Saving marks nothing: the members already carry their group in their
// records, and a save must leave the world as it found it.
bool cUnitGroups::saveBlock(cSaveBody& out) const {
    size_t bytes = 0;
    for (const tKeyGroup& g : groups_) bytes += 1 + (g.count ? 1 + 2 * size_t(g.count) : 0);
    if (!out.reserve(bytes)) return false;
    for (const tKeyGroup& g : groups_) {
        out.bytes.u8(g.count);
        if (g.count == 0) continue;
        out.bytes.u8(g.kind);
        for (int i = 0; i < g.count; ++i) out.bytes.u16(g.objects[i]);
    }
    return true;
}

bool cUnitGroups::checkBlock(tSaveCursor& in) const {
    for (int g = 0; g < kUnitGroupCount; ++g) {
        const std::string group = "unit group " + std::to_string(g);
        const uint8_t n = in.u8();
        if (!in.ok()) return in.refuse(group + " is cut short");
        if (n > kUnitGroupMaxMembers)
            return in.refuse(group + ": its field count " + std::to_string(n) + " lies above " + std::to_string(kUnitGroupMaxMembers));
        if (n == 0) continue;
        in.u8();
        for (size_t i = 0; i < n; ++i)
            if (const uint16_t id = in.u16(); !isObjectIdInRange(id))
                return in.refuse(group + ": its field " + savedItem("objects", i) + " " + std::to_string(id) +
                                 " is no object id");
    }
    return in.ok() || in.refuse("the unit groups are cut short");
}

bool cUnitGroups::loadBlock(tSaveCursor& in) {
    for (int g = 0; g < kUnitGroupCount; ++g) {
        const uint8_t n = in.u8();
        const uint8_t kind = n ? in.u8() : 0;
        uint16_t ids[kUnitGroupSlots];
        for (int i = 0; i < n; ++i) ids[i] = in.u16();
        if (!assign(ids, n, kind, g)) return false;
    }
    // No key pressed yet: the next press of a group key is not a double press.
    lastKeyTime_ = 0;
    lastKey_ = 255;
    return in.ok();
}
