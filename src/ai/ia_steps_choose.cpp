// The computer player's unit choosers for its steps, and the search for a
// place where a transport unloads.
#include <algorithm>
#include <climits>

#include "ai/ia_step_kinds.h"

using namespace iasupport;
using namespace iasteps;
using iawork::stepsOf;

// --- Unloading ---

namespace {

// A cell where a transport may set units down; an obstacle on it is handed back.
bool stUnloadFree(int32_t x, int32_t y, uint16_t& obstacle) {
    // Cleared first, so a refused or empty cell reports no obstacle. The grid is used unchecked
    // here, which is why unloadSpot tests cellGrid before anything else.
    obstacle = 0;
    if (!battleMapSize.interior(x, y) || cellGrid->terrainClass(x, y) != 0) return false;
    const uint32_t word = cellGrid->word(x, y);
    if (word & 0x80000000u) return false;
    const uint16_t id = cellGrid->objTer(x, y);
    // An empty cell is still refused while it is reserved. An occupied one passes only if its
    // object is an obstacle type.
    if (id == 0) return (word & CELL_RESERV_TER) == 0;
    if (!isObstacleType(objectPool[id].tipo)) return false;
    obstacle = id;
    return true;
}

// All eight neighbours must pass the same test as the cell itself. Obstacles among them are
// accepted but not reported, since only the one on the chosen cell is handed back.
bool stUnloadRoomy(int32_t x, int32_t y) {
    uint16_t ignored = 0;
    for (int32_t d = 0; d < 8; ++d)
        if (!stUnloadFree(x + kNeighbourX[d], y + kNeighbourY[d], ignored)) return false;
    return true;
}

// The search starts from a cell, not from a unit. Without moveGrid nothing counts as reachable, so
// unloadSpot can then only use its fallback cell.
bool stReachableFrom(int32_t fromX, int32_t fromY, int32_t x, int32_t y) {
    if (!moveGrid) return false;
    tPathQuery q;
    q.mode = SEARCH_PATH_FROM;
    q.startX = fromX;
    q.startY = fromY;
    q.targetX = x;
    q.targetY = y;
    q.limit = -kStUnloadReach;
    return moveGrid->search(q) != 0;
}

// The cells of the square ring at radius r, from its corner (-r, -r) along
// increasing x, increasing y, decreasing x, then decreasing y.
template <typename Visit>
void stEachRingCell(int32_t cx, int32_t cy, int32_t r, Visit visit) {
    // Each side visits 2 * r cells and leaves its end corner to the next side, so no cell comes
    // twice: r = 1 gives 4 * 2 = 8 cells. A radius of 0 visits nothing.
    int32_t x = cx - r, y = cy - r;
    const int32_t dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    for (int32_t side = 0; side < 4; ++side)
        for (int32_t k = 0; k < 2 * r; ++k) {
            visit(x, y);
            x += dx[side];
            y += dy[side];
        }
}

}  // namespace

// Takes the wanted cell in x and y and replaces it with the chosen one. The result is the obstacle
// on that cell, or 0; 0 also comes back when no cell was found, with x and y unchanged, so it does
// not tell success from failure.
uint16_t cIA::unloadSpot(uint16_t transport, int32_t& x, int32_t& y) {
    if (!cellGrid || !isObjectIdInRange(transport)) return 0;
    uint16_t obstacle = 0;
    if (stUnloadFree(x, y, obstacle)) return obstacle;
    const tObject& t = objectPool[transport];
    int32_t firstRing = -1, keptX = 0, keptY = 0;
    uint16_t keptObstacle = 0;
    for (int32_t r = 1; r <= kStUnloadRings; ++r) {
        // Once some ring has offered a free cell, only a few more rings are searched for a roomy,
        // reachable one before the kept cell is used.
        if (firstRing >= 0 && r > firstRing + kStUnloadRingsPastFirst) break;
        int32_t bestDist = INT_MAX, bestX = 0, bestY = 0, keptDist = INT_MAX;
        uint16_t bestObstacle = 0;
        stEachRingCell(x, y, r, [&](int32_t cx, int32_t cy) {
            uint16_t here = 0;
            if (!stUnloadFree(cx, cy, here)) return;
            const int32_t d = chebyshev(cx, cy, t.xCel, t.yCel);
            // firstRing is set only after the whole ring is walked, so the fallback is the cell of
            // that ring closest to the transport. On a tie the earlier cell stays.
            if (firstRing < 0 && d < keptDist) {
                keptDist = d;
                keptX = cx;
                keptY = cy;
                keptObstacle = here;
            }
            // The cheap distance test comes first and the path search last. The path starts at the
            // wanted cell, so x and y must not change until the ring is done.
            if (d < bestDist && stUnloadRoomy(cx, cy) && stReachableFrom(x, y, cx, cy)) {
                bestDist = d;
                bestX = cx;
                bestY = cy;
                bestObstacle = here;
            }
        });
        // The innermost ring with a good cell wins, even if a wider ring has one closer to the
        // transport.
        if (bestDist != INT_MAX) {
            x = bestX;
            y = bestY;
            return bestObstacle;
        }
        if (firstRing < 0 && keptDist != INT_MAX) firstRing = r;
    }
    if (firstRing < 0) return 0;
    x = keptX;
    y = keptY;
    return keptObstacle;
}

// --- Unit choosers ---

uint16_t cIA::nearestFree(int32_t type, uint16_t request, int32_t x, int32_t y) {
    return stNearest(*this, type, request, x, y, [&](uint16_t id) { return objList[id].alloc == 0; });
}

// A factory held by secondary work also qualifies if its queue entry already equals the product.
// stBindFactory drops that work before claiming the factory.
uint16_t cIA::nearestFactory(int32_t product, int32_t type, uint16_t request, int32_t x, int32_t y) {
    return stNearest(*this, type, request, x, y, [&](uint16_t id) {
        const uint16_t holder = uint16_t(objList[id].alloc);
        return holder == 0 || (isSecondary(holder) && objectPool[id].get<uint16_t>(OFS_PROD_QUEUE) == product);
    });
}

uint16_t cIA::chooseHumanBuilder(int32_t product, uint16_t request, int32_t x, int32_t y) {
    int32_t builders = 0;
    stEachUnit(*this, kStHumanBuilder, [&](uint16_t id) {
        if (objList[id].alloc != -1) ++builders;
        return true;
    });
    // Products 12 and 13 are exempt, as the wait could otherwise block the very buildings it waits
    // for. With 3 builders and neither finished, any other product gets 0; with 4 the choice goes
    // ahead.
    if (builders <= 3 && product != 12 && product != 13) {
        // The last builders wait for a finished base or factory to build from.
        const uint16_t base = cur().objType[12];
        bool finished = isObjectIdInRange(base) && objectPool[base].state != ST_INCOMPLETE;
        stEachUnit(*this, 13, [&](uint16_t id) {
            finished = finished || objectPool[id].state != ST_INCOMPLETE;
            return !finished;
        });
        if (!finished) return 0;
    }
    return nearestFree(kStHumanBuilder, request, x, y);
}

uint16_t cIA::chooseRobotBuilder(int32_t product, uint16_t request, int32_t x, int32_t y) {
    // The last free robot builder is kept for the first factory.
    if (countFreeUnits(kStRobotBuilder) <= 1 && product != 36 && product != 37 && countUnits(36) == 0 && countUnits(37) == 0)
        return 0;
    return nearestFree(kStRobotBuilder, request, x, y);
}

namespace {

// Whether our passenger may ride in a transport another step has bound; its
// distance to us through `dist` (0 when it already lists our passenger).
bool stShareable(cIA& owner, uint16_t transport, const tIaStep& step, int32_t& dist) {
    const tIaStep* carrier = owner.findTransportStep(transport);
    const uint16_t ours = step.transp[0];
    if (!carrier || carrier == &step || !isObjectIdInRange(ours) || carrier->numTransp == 0) return false;
    const tObject& t = objectPool[transport];
    const tObject& p = objectPool[ours];
    const int32_t load = t.get<uint16_t>(OFS_CARRIED_WEIGHT) + passengerWeight(ours);
    if (load > transportCapacity(transport) || typeInfoOrEmpty(t.tipo).passengerLimit() <= carrier->numTransp) return false;
    const uint16_t first = carrier->transp[0];
    if (!isObjectIdInRange(first) || manhattan(objectPool[first].xCel, objectPool[first].yCel, p.xCel, p.yCel) > kStNearRadius)
        return false;
    // Both destinations must lie within 5 cells, counted as dx + dy: (10, 10) and (13, 12) give 5
    // and pass, (13, 13) gives 6 and fails.
    if (manhattan(carrier->x, carrier->y, step.x, step.y) > 5) return false;
    dist = manhattan(t.xCel, t.yCel, p.xCel, p.yCel);
    // Distance 0 beats any other shared transport, so a passenger already listed keeps its place
    // when the step is bound again.
    for (int32_t k = 0; k < carrier->numTransp && k < IA_MAX_TRANSP; ++k)
        if (carrier->transp[k] == ours) dist = 0;
    return true;
}

}  // namespace

uint16_t cIA::chooseTransport(int32_t type, uint16_t request, tIaStep& step, bool mayShare) {
    const uint16_t ours = step.transp[0];
    const int32_t px = isObjectIdInRange(ours) ? objectPool[ours].xCel : cur().mainX;
    const int32_t py = isObjectIdInRange(ours) ? objectPool[ours].yCel : cur().mainY;
    uint16_t held = 0, shared = 0, free = 0;
    int32_t sharedDist = INT_MAX, freeDist = INT_MAX;
    stEachUnit(*this, type, [&](uint16_t id) {
        const tObject& t = objectPool[id];
        if (insideCarrier(t)) return true;
        const int16_t holder = objList[id].alloc;
        // A transport already held by this request ends the search at once, whatever its distance.
        if (holder == int16_t(request)) {
            held = id;
            return false;
        }
        int32_t d = INT_MAX;
        if (holder == 0) {
            d = manhattan(t.xCel, t.yCel, px, py);
            if (d < freeDist) {
                freeDist = d;
                free = id;
            }
        } else if (mayShare && stShareable(*this, id, step, d) && d < sharedDist) {
            sharedDist = d;
            shared = id;
        }
        return true;
    });
    // A shared transport is preferred to a free one even when farther away: shared at 30 and free
    // at 5 still gives the shared one. stBindTransport tells the cases apart by the holder in
    // objList.
    return held != 0 ? held : shared != 0 ? shared : free;
}
