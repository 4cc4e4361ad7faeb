// Small shared helpers of the computer player's request pool, searches and
// events: holder words, object tests and the one road of its orders.
#pragma once
#include <cstdint>

#include "ai/ia_records.h"
#include "battle/commands/multi.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/life/unit_step.h"
#include "world/map/map_size.h"

namespace iasupport {

// A list walk never runs longer than the pool has objects, whatever a list holds.
constexpr int32_t kListGuard = IA_OBJECTS;

// The neighbour blocks in the order the surveys and routes use.
constexpr int32_t kNeighbourX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kNeighbourY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

inline int32_t tickNow() { return multi ? multi->tickObjAtual : 0; }

// A holder word (alloc or a step's num) names a secondary work 0x8000 + s.
inline bool isSecondary(uint16_t holder) {
    return holder >= IA_SECONDARY_BASE && holder < IA_SECONDARY_BASE + IA_WORKS;
}
inline bool isRequest(uint16_t holder) { return holder >= 1 && holder < IA_REQUESTS; }

inline bool isObstacleType(int32_t type) { return (type >= 224 && type <= 254) || type == 256; }
// A builder clears an obstacle off its site by attacking it: that takes a
// ground-layer weapon whose mask holds the obstacle's layer class (builders
// never fire at air targets). The world turns an attack on anything else into
// a walk to the obstacle's cell, and the obstacle stays for good.
inline bool builderCanClear(int32_t builderType, uint16_t obstacle) {
    return (typeInfoOrEmpty(builderType).weaponMask[0] & layerClass(obstacle)) != 0;
}
inline bool isUnitObject(const tObject& o) { return typeInfoOrEmpty(o.tipo).kind == TYPEKIND_UNIT; }
inline bool isBuildingObject(const tObject& o) { return typeInfoOrEmpty(o.tipo).kind == TYPEKIND_BUILDING; }
inline bool insideCarrier(const tObject& o) { return (o.flags & OBJF_OFF_MAP) != 0; }
inline int32_t priceOf(int32_t type) { return typeInfoOrEmpty(type).price; }

inline int32_t absInt(int32_t v) { return v < 0 ? -v : v; }
inline int32_t manhattan(int32_t ax, int32_t ay, int32_t bx, int32_t by) { return absInt(ax - bx) + absInt(ay - by); }
inline int32_t chebyshev(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const int32_t dx = absInt(ax - bx), dy = absInt(ay - by);
    return dx > dy ? dx : dy;
}

// Blocks of 8 x 8 cells that hold at least one cell of the map.
inline int32_t blocksWide() { return (battleMapSize.width + 7) / 8; }
inline int32_t blocksHigh() { return (battleMapSize.height + 7) / 8; }
inline bool blockOnMap(int32_t bx, int32_t by) { return bx >= 0 && by >= 0 && bx < blocksWide() && by < blocksHigh(); }

// Every order of the computer player goes through the command layer's queue
// with no route (path 255); without a command layer nothing is ordered.
inline void queueIaOrder(uint16_t unit, uint8_t code, int32_t x, int32_t y, uint16_t target) {
    if (!multi || !isObjectIdInRange(unit)) return;
    multi->queueOrder(unit, tOrder{code, uint8_t(x), uint8_t(y), target, PATH_NONE});
}

// Takes the unit out of a step's transp list (swap with the last); false
// when the list did not hold it.
inline bool dropIaPassenger(tIaStep& s, uint16_t unit) {
    const int32_t n = s.numTransp < IA_MAX_TRANSP ? s.numTransp : IA_MAX_TRANSP;
    for (int32_t k = 0; k < n; ++k)
        if (s.transp[k] == unit) {
            s.transp[k] = s.transp[n - 1];
            s.transp[n - 1] = 0;
            s.numTransp = uint8_t(n - 1);
            return true;
        }
    return false;
}

}  // namespace iasupport
