// What the computer player's step kinds share: their limits and types, and
// the small unit walks and tests the binding, planning, executing and unit
// choosing of steps use.
#pragma once
#include <algorithm>
#include <climits>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "ai/ia_work_steps.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/map/max_hit_points.h"
#include "world/map/cell_grid.h"
#include "world/movement/move_grid.h"
#include "world/orders/transport_orders.h"
#include "world/sight/lista.h"
#include "world/looks/sprite_parts.h"

namespace iasteps {

using namespace iasupport;

inline constexpr int32_t kStNearRadius = 10;
inline constexpr int32_t kStHelperRadius = 16;
inline constexpr int32_t kStBuildingLimit = 100;
inline constexpr int32_t kStDefenceLimit = 94;
inline constexpr uint16_t kStHumanBuilder = 0;
inline constexpr uint16_t kStRobotBuilder = 25;
inline constexpr uint16_t kStHumanTransport = 8;
inline constexpr uint16_t kStRobotTransport = 32;
inline constexpr int32_t kStTransportPatience = 14;    // player ticks before another transport is made
inline constexpr uint32_t kStNoSelfRepair = 0x2000000;
inline constexpr int32_t kStUnloadRings = 254;
inline constexpr int32_t kStUnloadRingsPastFirst = 2;
inline constexpr int32_t kStUnloadReach = 5;

inline bool stIsDefence(int32_t type) { return type == 18 || type == 42 || type == 43; }
inline uint16_t stBuilderFor(int32_t type) {
    return typeInfoOrEmpty(type).side == 1 ? kStRobotBuilder : kStHumanBuilder;
}
inline bool stUnlocked(int32_t type, int32_t player) {
    return researchTree && researchTree->unitTypeUnlocked(type, player) != 0;
}
inline int32_t stCredits(int32_t player) { return economy ? economy->available(player) : 0; }
inline bool stDying(uint16_t id) { return !isObjectIdInRange(id) || objectPool[id].state == ST_DYING; }
inline bool stMoving(const tObject& o) { return o.stMoveGuard == ST_MOVE; }
inline uint16_t stGroundAt(int32_t x, int32_t y) {
    return cellGrid && battleMapSize.onMap(x, y) ? cellGrid->objTer(x, y) : 0;
}
inline bool stHasPlace(const tIaStep& s) { return s.x != 0 || s.y != 0; }

// The object at the cell is a building of the type, ours, that the step may claim through make.
inline bool stClaimableAt(const cIA& owner, const tIaStep& s, int32_t x, int32_t y) {
    const uint16_t id = stGroundAt(x, y);
    if (id == 0) return false;
    const tObject& o = objectPool[id];
    const int16_t make = owner.objList[id].make;
    return o.tipo == s.tipo && o.player == owner.curIa && (make == 0 || make == int16_t(s.num));
}

inline void stClaim(cIA& owner, tIaStep& s, uint16_t unit, bool throughMake) {
    tIaObjEntry& e = owner.objList[unit];
    (throughMake ? e.make : e.alloc) = int16_t(s.num);
    e.lastUp = tickNow();
    s.obj = unit;
}

// The player's buildings, counted over its unit lists.
inline int32_t stBuildingCount(cIA& owner) {
    int32_t n = 0;
    for (int32_t t = 0; t < IA_UNIT_TYPES; ++t)
        if (typeInfoOrEmpty(t).kind == TYPEKIND_BUILDING) n += owner.countUnits(t);
    return n;
}

template <typename Visit>
inline void stEachUnit(const cIA& owner, int32_t type, Visit visit) {
    if (type < 0 || type >= IA_UNIT_TYPES) return;
    int32_t walked = 0;
    for (uint16_t id = owner.cur().objType[type]; isObjectIdInRange(id) && walked < kListGuard;
         id = owner.objList[id].next, ++walked)
        if (!visit(id)) return;
}

// The nearest unit (|dx| + |dy|) that `candidate` accepts; the one already
// held by the request wins outright. Units in a carrier are never chosen.
template <typename Candidate>
inline uint16_t stNearest(const cIA& owner, int32_t type, uint16_t request, int32_t x, int32_t y, Candidate candidate) {
    if (x == 0 && y == 0) {
        x = owner.cur().mainX;
        y = owner.cur().mainY;
    }
    uint16_t held = 0, best = 0;
    int32_t bestDist = INT_MAX;
    stEachUnit(owner, type, [&](uint16_t id) {
        const tObject& o = objectPool[id];
        if (insideCarrier(o)) return true;
        if (uint16_t(owner.objList[id].alloc) == request) {
            held = id;
            return false;
        }
        if (!candidate(id)) return true;
        const int32_t d = manhattan(o.xCel, o.yCel, x, y);
        if (d < bestDist) {
            bestDist = d;
            best = id;
        }
        return true;
    });
    return held != 0 ? held : best;
}

inline uint16_t stTransportType(int32_t player) {
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    return info && info->side == 1 ? kStRobotTransport : kStHumanTransport;
}

}  // namespace iasteps
