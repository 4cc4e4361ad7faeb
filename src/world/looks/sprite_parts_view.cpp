// The local player's view of an object: whether it is hidden by fog or lies in
// unexplored land, with both answers cached in the object's flag bits.
#include <algorithm>

#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/map/map_size.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/looks/sprite_parts.h"

tLocalView localView;

namespace {

constexpr int kHiddenShift = 6;
constexpr int kUnexploredShift = 4;
constexpr uint32_t kStale = 3;
constexpr uint8_t kNeverSeen = 255;
constexpr uint8_t kSeenBefore = 0;
// Effects that follow another object share its visibility; a chain of them
// longer than this counts as hidden (it can only be a loop).
constexpr int kFollowDepth = 4;

struct tAnswer {
    int hidden, unexplored;
};

bool followsAnother(uint16_t type) {
    return type == 89 || type == 90 || (type >= 94 && type <= 97) || type == 146 || type == 147;
}

// Allied objects, boxes and the flag, and everything while the map is revealed.
bool alwaysShown(const tObject& o) {
    if (localView.revealMap || (o.tipo >= 54 && o.tipo <= 62)) return true;
    return o.tipo != 187 && players && players->relation(o.player, PLAYER_LOCAL) == STATUS_ALLY;
}

uint8_t sight(int x, int y) { return lista ? lista->sightAt(x, y) : 1; }

bool seenNow(uint8_t s) { return localView.fogOfWar ? (s != kNeverSeen && s != kSeenBefore) : s != kNeverSeen; }

// The cells under an object's picture.
tAnswer pictureAnswer(const tObject& o) {
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int x0 = std::max(1, o.xPix / 48), x1 = std::min(battleMapSize.width - 2, (o.xPix + t.picWidth) / 48);
    const int y0 = std::max(1, o.yPix / 24), y1 = std::min(battleMapSize.height - 2, (o.yPix + t.picHeight) / 24);
    tAnswer a{1, 1};
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            const uint8_t s = sight(x, y);
            if (s != kNeverSeen) a.unexplored = 0;
            if (seenNow(s)) return {0, 0};
        }
    return a;
}

tAnswer compute(tObject& o, int depth);

tAnswer cachedOrComputed(int32_t id, int depth) {
    if (!isObjectIdInRange(id) || !isValidObjectId(id) || depth >= kFollowDepth) return {1, 1};
    tObject& other = objectPool[id];
    if (alwaysShown(other)) return {0, 0};
    const uint32_t h = (other.flags >> kHiddenShift) & 3, u = (other.flags >> kUnexploredShift) & 3;
    if (h != kStale && u != kStale) return {int(h), int(u)};
    return compute(other, depth + 1);
}

tAnswer freshAnswer(tObject& o, int depth) {
    if (followsAnother(o.tipo)) return cachedOrComputed(o.get<uint16_t>(OFS_FX_TARGET), depth);
    if (o.tipo == 165) {
        // A line between two objects: shown while either end is.
        tAnswer a{1, 1};
        for (size_t ofs : {size_t(OFS_FX_SOURCE), size_t(OFS_FX_TARGET)}) {
            const uint16_t id = o.get<uint16_t>(ofs);
            if (id == 0) continue;
            const tAnswer end = cachedOrComputed(id, depth);
            a.hidden &= end.hidden;
            a.unexplored &= end.unexplored;
        }
        return a;
    }
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    if (t.kind == TYPEKIND_OTHER || (t.kind == TYPEKIND_BUILDING && (o.tipo < 52 || o.tipo == 255)))
        return pictureAnswer(o);
    const uint8_t s = sight(o.xCel, o.yCel);
    return {seenNow(s) ? 0 : 1, s == kNeverSeen ? 1 : 0};
}

tAnswer compute(tObject& o, int depth) {
    const tAnswer a = freshAnswer(o, depth);
    o.flags = (o.flags & ~(uint32_t(3) << kHiddenShift | uint32_t(3) << kUnexploredShift)) |
              uint32_t(a.hidden) << kHiddenShift | uint32_t(a.unexplored) << kUnexploredShift;
    return a;
}

}  // namespace

int isHidden(tObject& object) {
    if (alwaysShown(object)) {
        object.flags &= ~(uint32_t(3) << kHiddenShift);
        return 0;
    }
    const uint32_t cached = (object.flags >> kHiddenShift) & 3;
    if (cached != kStale) return int(cached);
    return compute(object, 0).hidden;
}

int isUnexplored(tObject& object) {
    if (alwaysShown(object)) {
        object.flags &= ~(uint32_t(3) << kUnexploredShift);
        return 0;
    }
    const uint32_t cached = (object.flags >> kUnexploredShift) & 3;
    if (cached != kStale) return int(cached);
    return compute(object, 0).unexplored;
}

int isObjectHidden(int32_t id) {
    if (!isObjectIdInRange(id) || !isValidObjectId(id)) return 1;
    return isHidden(objectPool[id]);
}
