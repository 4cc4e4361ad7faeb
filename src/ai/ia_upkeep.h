// What the computer player's upkeep modules (energy, maintenance, garbage,
// diplomacy) share: the power analysis record, the side's player facts, the
// request status read safely and the floor division of their patience rules.
#pragma once
#include <cstdint>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"

// The energy module's analysis of one base, or of a robot player's whole
// balance (scratch, never saved).
struct tIaPowerRecord {
    static constexpr int32_t kNetworks = 16;
    int32_t net[kNetworks] = {};   // sorted by the network's ratio, ascending
    int32_t numNet = 0;
    int32_t ratio = 0;             // production x 256 / demand, 0xFFFF without demand
    int32_t production = 0;
    int32_t need = 0;
    int32_t flag = 0;              // 1: the base's own totals apply
};

namespace iaupkeep {

// Production x 256 / demand, 0xFFFF when nothing is demanded. 64 bits: a
// production summed from many plants times 256 passes 32 bits.
inline int32_t powerRatio(int64_t production, int64_t demand) {
    if (demand <= 0) return 0xFFFF;
    const int64_t r = production * 256 / demand;
    return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : int32_t(r);
}

// Halved toward minus infinity: -501 / 2 is -251, where C++ gives -250.
inline int64_t halfFloor(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

inline int32_t sideOfPlayer(int32_t player) {
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    return info ? info->side : 0;
}

inline int64_t creditsOf(int32_t p) { return economy ? economy->available(p) : 0; }
inline int64_t averageBalanceOf(int32_t p) { return economy ? economy->averageBalance(p) : 0; }

inline bool researchDone(int32_t research, int32_t player) {
    return researchTree && researchTree->isCompleted(research, player);
}

// The request's record when the index names one of the pool, else null
// (a work whose index came from a damaged block reads nothing).
inline tIaStep* requestAt(cIA& ai, uint16_t r) { return iasupport::isRequest(r) ? &ai.reqList[r] : nullptr; }
inline int32_t requestStatus(cIA& ai, uint16_t r) {
    const tIaStep* q = requestAt(ai, r);
    return q ? q->status : -1;
}

// Calls fn(id) for each object in the current player's list of `type`, in
// list order; fn must leave the list as it is.
template <class Fn>
void forEachOwned(cIA& ai, int32_t type, Fn fn) {
    if (type < 0 || type >= IA_UNIT_TYPES) return;
    int32_t walked = 0;
    for (uint16_t id = ai.cur().objType[type]; isObjectIdInRange(id) && walked < iasupport::kListGuard;
         id = ai.objList[id].next, ++walked)
        fn(id);
}

// The request that sends `unit` to the cell of `building` (a repair bay, a
// market or a recycler).
inline tIaStep moveUnitToBuilding(uint16_t unit, uint16_t building) {
    tIaStep r{};
    r.request = IAREQ_MOVE_UNIT;
    r.num = 2;
    r.transp[0] = unit;
    r.numTransp = 1;
    r.x = objectPool[building].xCel;
    r.y = objectPool[building].yCel;
    return r;
}

}  // namespace iaupkeep
