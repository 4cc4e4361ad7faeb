// The computer player's view of the map in 8 x 8-cell blocks: building sites
// and their footprints, block scores from the player's survey, threat sums,
// and the choice of the main base.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "ai/ia.h"
#include "ai/ia_step_kinds.h"
#include "ai/ia_support.h"
#include "base/byte_codec.h"
#include "world/intel/reconnaissance.h"
#include "world/map/cell_grid.h"
#include "world/movement/move_grid.h"
#include "world/player_table.h"

using namespace iasupport;

namespace {

// The site masks, 7 x 7 cells, rows dy = -3..+3, each row dx = -3..+3:
// 1 a cell of the building (must be buildable), 2 a margin cell (no foreign
// object on it), 0 ignored. Classes 1, 3 and 5 are the rings of 0, 2 and 4
// (the building's own core left out) that exact sites check.
using tSiteMask = uint8_t[7][7];
constexpr tSiteMask kSiteMasks[6] = {
    {{0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0},
     {0, 0, 2, 2, 2, 0, 0},
     {0, 0, 2, 1, 2, 0, 0},
     {0, 0, 2, 2, 2, 0, 0},
     {0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0},
     {0, 0, 2, 2, 2, 0, 0},
     {0, 0, 2, 0, 2, 0, 0},
     {0, 0, 2, 2, 2, 0, 0},
     {0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 0, 0},
     {0, 0, 1, 1, 1, 0, 0},
     {0, 1, 1, 1, 1, 1, 0},
     {0, 1, 1, 1, 1, 1, 0},
     {0, 1, 1, 1, 1, 1, 0},
     {0, 0, 1, 1, 1, 0, 0},
     {0, 0, 0, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 0, 0},
     {0, 0, 1, 1, 1, 0, 0},
     {0, 1, 1, 0, 1, 1, 0},
     {0, 1, 0, 0, 0, 1, 0},
     {0, 1, 1, 0, 1, 1, 0},
     {0, 0, 1, 1, 1, 0, 0},
     {0, 0, 0, 0, 0, 0, 0}},
    {{0, 0, 1, 1, 1, 0, 0},
     {0, 1, 1, 1, 1, 1, 0},
     {1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1},
     {0, 1, 1, 1, 1, 1, 0},
     {0, 0, 1, 1, 1, 0, 0}},
    {{0, 0, 1, 1, 1, 0, 0},
     {0, 1, 1, 0, 1, 1, 0},
     {1, 1, 0, 0, 0, 1, 1},
     {1, 0, 0, 0, 0, 0, 1},
     {1, 1, 0, 0, 0, 1, 1},
     {0, 1, 1, 0, 1, 1, 0},
     {0, 0, 1, 1, 1, 0, 0}},
};

bool insideIaBorder(int32_t x, int32_t y) { return battleMapSize.interior(x, y); }

// The steps a reach search from the main base walks: a path across the
// largest map and round its obstacles.
constexpr int32_t kReachLimit = 1024;

const tReconSector* iaSectorOf(int32_t player, int32_t bx, int32_t by) {
    const tPlayerState* s = players ? players->state(player) : nullptr;
    return s ? &s->sectors[bx][by] : nullptr;
}
int32_t asU16(int16_t v) { return uint16_t(v); }
// Hostile firepower against ground and air targets (c14 + c16).
int32_t iaThreatOf(const tReconSector& s) { return asU16(s.hostileFireGround) + asU16(s.hostileFireAir); }
// Own and allied firepower less the hostile one (c30 + c32 - c16 - c14).
int32_t iaStrengthOf(const tReconSector& s) {
    return asU16(s.friendlyFireGround) + asU16(s.friendlyFireAir) - iaThreatOf(s);
}


// The weight a main-base candidate's buildings give it.
int32_t mainBaseWeight(int32_t type) {
    switch (type) {
    case 12: case 36: return 20;
    case 18: case 42: case 43: return 3;
    case 19: case 21: case 44: case 46: return 10;
    default: return 1;
    }
}

// Calls f for every base of every enemy the player has met that still plays
// and is not hidden: the bases its searches weigh and keep away from.
template <class F>
void forEachKnownEnemyBase(int32_t player, F f) {
    const tPlayerState* me = players ? players->state(player) : nullptr;
    for (int32_t e = 0; me && e < players->count(); ++e) {
        const tPlayerInfo* info = players->info(e);
        const tPlayerState* s = players->state(e);
        if (players->relation(e, player) != STATUS_ENEMY || me->met[e] == 0 || s->battleStatus != PLSTATUS_PLAYING ||
            info->hidden != 0)
            continue;
        const int32_t bases = s->numBases < kBases ? s->numBases : kBases;
        for (int32_t i = 0; i < bases; ++i) f(s->baseList[i]);
    }
}

}  // namespace

int32_t cIA::footprintClass(int32_t type) {
    if (type == 18 || type == 24 || type == 42 || type == 43) return 0;
    if (type < 12 || type == 12 || (type >= 25 && type <= 36) || type > 48) return 4;
    return 2;
}

// An object on a site cell is in the way unless it is an obstacle the
// building's builder can clear or one of the player's own units, which make
// room. The builder is the one of the building's side, as the worker step
// sends it (a player may hold a builder of the other side). An obstacle no builder of the player can hit would hold the work that
// builds there until its request times out, and the same site would be chosen
// again.
bool cIA::footprintClear(int32_t x, int32_t y, int32_t cls, int32_t buildingType) {
    if (cls < 0 || cls > 5 || !cellGrid) return false;
    const int32_t builder = iasteps::stBuilderFor(buildingType);
    const tSiteMask& mask = kSiteMasks[cls];
    // Most cells a search tries are closed at their own core: look there first.
    if (mask[3][3] == 1 && (!insideIaBorder(x, y) || cellGrid->terrainClass(x, y) != 0 ||
                            (cellGrid->word(x, y) & CELL_KEEP_CLEAR)))
        return false;
    for (int32_t row = 0; row < 7; ++row)
        for (int32_t col = 0; col < 7; ++col) {
            const uint8_t v = mask[row][col];
            if (v == 0) continue;
            const int32_t cx = x + col - 3, cy = y + row - 3;
            const bool inside = insideIaBorder(cx, cy);
            if (v == 2 && !inside) continue;
            if (!inside) return false;
            if (v == 1 && ((cellGrid->word(cx, cy) & CELL_KEEP_CLEAR) || cellGrid->terrainClass(cx, cy) != 0))
                return false;
            const uint16_t id = cellGrid->objTer(cx, cy);
            if (id == 0) continue;
            const tObject& o = objectPool[id];
            if (isObstacleType(o.tipo) ? !builderCanClear(builder, id) : isBuildingObject(o) || o.player != curIa)
                return false;
        }
    return true;
}

void cIA::chooseSite(tIaStep& step) {
    if (step.x != 0 || step.y != 0) {
        const uint16_t there = cellGrid ? cellGrid->objTer(step.x, step.y) : 0;
        if (there != 0) {
            const tObject& o = objectPool[there];
            const uint16_t a = uint16_t(objList[there].alloc);
            if (o.tipo == step.tipo && o.player == curIa && (a == 0 || a == step.num)) return;
        }
        if (footprintClear(step.x, step.y, footprintClass(step.tipo), step.tipo)) return;
    }
    int32_t x = cur().mainX, y = cur().mainY;
    searchSite(x, y, step.tipo);
    step.x = uint8_t(x);
    step.y = uint8_t(y);
}

// The clear cell of the block nearest to (x, y); false when it has none.
bool cIA::searchBlockCells(int32_t bx, int32_t by, int32_t x, int32_t y, int32_t type, int32_t& bestX, int32_t& bestY) {
    const int32_t cls = footprintClass(type);
    int32_t bestDist = INT_MAX;
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 8; ++j) {
            const int32_t cx = bx * 8 + i, cy = by * 8 + j;
            const int32_t d = manhattan(cx, cy, x, y);
            if (d >= bestDist || !footprintClear(cx, cy, cls, type)) continue;
            bestDist = d;
            bestX = cx;
            bestY = cy;
        }
    return bestDist != INT_MAX;
}

void cIA::searchSite(int32_t& x, int32_t& y, int32_t type) {
    sectorCacheX = sectorCacheY = -1;
    const int32_t cbx = x / 8, cby = y / 8;
    for (int32_t r = 0; r < 32; ++r) {
        int32_t best = -1, siteX = 0, siteY = 0;
        const auto visit = [&](int32_t bx, int32_t by) {
            if (!blockOnMap(bx, by)) return;
            const int32_t score = blockScore(bx, by);
            int32_t cx = 0, cy = 0;
            if (score > best && searchBlockCells(bx, by, x, y, type, cx, cy)) {
                best = score;
                siteX = cx;
                siteY = cy;
            }
        };
        if (r == 0) {
            visit(cbx, cby);
        } else {
            // From the corner (-r, -r): along x, down y, back along x, up y.
            for (int32_t k = -r; k < r; ++k) visit(cbx + k, cby - r);
            for (int32_t k = -r; k < r; ++k) visit(cbx + r, cby + k);
            for (int32_t k = r; k > -r; --k) visit(cbx + k, cby + r);
            for (int32_t k = r; k > -r; --k) visit(cbx - r, cby + k);
        }
        if (best >= 0) {
            x = siteX;
            y = siteY;
            return;
        }
    }
}

// 10 x the distance of every known, still playing enemy's bases weighed by
// their buildings, in blocks (divisor 8) or cells (divisor 1).
int32_t cIA::enemyBaseSum(int32_t px, int32_t py, int32_t divisor) {
    int32_t sum = 0;
    forEachKnownEnemyBase(curIa, [&](const tBase& b) {
        sum += (absInt(px - b.xMed / divisor) + absInt(py - b.yMed / divisor)) * b.numConstr;
    });
    return sum;
}

int32_t cIA::enemyBaseWeight(int32_t x, int32_t y) { return enemyBaseSum(x, y, 1); }

int32_t cIA::nearestEnemyBase(int32_t x, int32_t y) {
    int32_t nearest = INT32_MAX;
    forEachKnownEnemyBase(curIa, [&](const tBase& b) {
        if (b.numConstr == 0) return;
        nearest = std::min(nearest, std::max(absInt(x - b.xMed), absInt(y - b.yMed)));
    });
    return nearest;
}

int32_t cIA::blockScore(int32_t bx, int32_t by) {
    const int32_t v = sectorValue(bx, by, nullptr);
    if (v < 0) return -1;
    int32_t score = v;
    if (bx == 0 || bx == blocksWide() - 1) score += 4000;
    if (by == 0 || by == blocksHigh() - 1) score += 4000;
    return score + 10 * enemyBaseSum(bx, by, 8);
}

// A block's own strength: firepower balance and buildings, own less hostile.
int32_t cIA::blockValue(const tReconSector& s) {
    return iaStrengthOf(s) + 5 * (int32_t(s.friendlyBuildings) - int32_t(s.hostileBuildings));
}

int32_t cIA::sectorValue(int32_t bx, int32_t by, int32_t* extra) {
    if (extra) {
        *extra = 0;
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const tReconSector* s = blockOnMap(bx + dx, by + dy) ? iaSectorOf(curIa, bx + dx, by + dy) : nullptr;
                if (s) *extra += int32_t(s->friendlyBuildings) - int32_t(s->ownBuildings);
            }
    }
    if (bx == sectorCacheX && by == sectorCacheY) return sectorCacheValue;
    int32_t value = 0;
    const tPlayerState* known = players ? players->state(curIa) : nullptr;
    for (int32_t dx = -2; dx <= 2 && known; ++dx)
        for (int32_t dy = -2; dy <= 2; ++dy) {
            if (!blockOnMap(bx + dx, by + dy)) continue;
            const int32_t ring = chebyshev(dx, dy, 0, 0);
            value += (ring == 0 ? 750 : ring == 1 ? 125 : 60) * blockValue(known->sectors[bx + dx][by + dy]);
        }
    sectorCacheX = bx;
    sectorCacheY = by;
    sectorCacheValue = value;
    return value;
}

void cIA::surveySums(int32_t bx, int32_t by, tIaSurveySums& out, bool refresh) {
    out = tIaSurveySums{};
    for (int32_t k = 0; k < 9; ++k) {
        const int32_t nx = bx + (k < 8 ? kNeighbourX[k] : 0), ny = by + (k < 8 ? kNeighbourY[k] : 0);
        if (!blockOnMap(nx, ny)) continue;
        if (refresh) updateSector(nx, ny, curIa);
        const tReconSector* s = iaSectorOf(curIa, nx, ny);
        if (!s) continue;
        out.aiValue = int32_t(uint32_t(out.aiValue) + uint32_t(s->aiValue));
        // The eight hostile 16-bit counters at offsets 8..22.
        const uint8_t* from = reinterpret_cast<const uint8_t*>(s);
        for (int32_t c = 0; c < 8; ++c) out.counter[c] += loadLe<uint16_t>(from + 8 + 2 * c);
        out.buildings += s->hostileBuildings;
        out.defences += s->hostileDefences;
        out.units += s->hostileUnits;
        out.ownersMet |= s->ownersMet;
        for (int32_t e = 0; players && e < players->count(); ++e)
            if (players->relation(e, curIa) == STATUS_ENEMY) out.enemyBuildings += players->state(e)->minesPerSector[nx][ny];
    }
}

// The record form keeps the low 16 (or 8) bits of each sum.
void cIA::surveyBlocks(int32_t bx, int32_t by, tBlockSurvey& out, bool refresh) {
    tIaSurveySums sums;
    surveySums(bx, by, sums, refresh);
    out = tBlockSurvey{};
    out.aiValue = sums.aiValue;
    uint8_t* to = reinterpret_cast<uint8_t*>(&out);
    for (int32_t c = 0; c < 8; ++c) storeLe<uint16_t>(to + 8 + 2 * c, uint16_t(sums.counter[c]));
    out.hostileBuildings = uint8_t(sums.buildings);
    out.hostileDefences = uint8_t(sums.defences);
    out.hostileUnits = uint8_t(sums.units);
    out.ownersMet = sums.ownersMet;
    out.friendlyGround = int16_t(uint16_t(sums.enemyBuildings));
}

int32_t cIA::blockThreat(int32_t bx, int32_t by) {
    int32_t sum = 0;
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy)
            if (const tReconSector* s = blockOnMap(bx + dx, by + dy) ? iaSectorOf(curIa, bx + dx, by + dy) : nullptr)
                sum += iaThreatOf(*s);
    return sum;
}

int32_t cIA::blockDanger(int32_t bx, int32_t by) {
    int32_t sum = 0;
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy)
            if (const tReconSector* s = blockOnMap(bx + dx, by + dy) ? iaSectorOf(curIa, bx + dx, by + dy) : nullptr)
                sum += iaStrengthOf(*s);
    return sum;
}

bool cIA::refuseDangerousSite(tIaStep& step, bool searched) {
    uint8_t& refusals = dangerRefusals[curIa];
    uint8_t* place = dangerPlace[curIa];
    if (blockDanger(step.x / 8, step.y / 8) >= 0) {
        // Only the refused place itself turning safe starts the count again.
        if (blockDanger(place[0] / 8, place[1] / 8) >= 0) refusals = 0;
        return false;
    }
    if (refusals < kDangerRefusalBound) {
        ++refusals;
        place[0] = step.x;
        place[1] = step.y;
        return true;
    }
    // Enemies that stand by the base for good would hold every building
    // back: past the bound the step builds where the danger is least.
    if (!searched) return false;
    int32_t x = 0, y = 0;
    if (!leastDangerousSite(step.tipo, x, y)) return true;
    step.x = uint8_t(x);
    step.y = uint8_t(y);
    return false;
}

bool cIA::leastDangerousSite(int32_t type, int32_t& x, int32_t& y) {
    const int32_t fromX = cur().mainX, fromY = cur().mainY;
    if (moveGrid) {
        tPathQuery q;
        q.mode = SEARCH_SECTORS_FROM;
        q.limit = -kReachLimit;  // every step costs 1, however dangerous
        q.startX = fromX;
        q.startY = fromY;
        moveGrid->search(q);
    }
    const int32_t cbx = fromX / 8, cby = fromY / 8;
    bool found = false;
    int32_t best = 0;
    // The enemies' fire alone: the player's own would draw the building to
    // wherever its army stands, as far as the enemy's base.
    const auto visit = [&](int32_t bx, int32_t by) {
        if (!blockOnMap(bx, by) || (moveGrid && !moveGrid->sectorFlag(bx, by))) return;
        const int32_t threat = blockThreat(bx, by);
        if (found && threat >= best) return;
        int32_t cx = 0, cy = 0;
        if (!searchBlockCells(bx, by, fromX, fromY, type, cx, cy)) return;
        found = true;
        best = threat;
        x = cx;
        y = cy;
    };
    for (int32_t r = 0; r < 32; ++r) {
        if (r == 0) visit(cbx, cby);
        for (int32_t k = -r; k < r; ++k) visit(cbx + k, cby - r);
        for (int32_t k = -r; k < r; ++k) visit(cbx + r, cby + k);
        for (int32_t k = r; k > -r; --k) visit(cbx + k, cby + r);
        for (int32_t k = r; k > -r; --k) visit(cbx - r, cby + k);
    }
    return found;
}

uint16_t cIA::nearestObstacle(int32_t type, int32_t x, int32_t y, uint16_t unit) {
    if (!cellGrid || !isObjectIdInRange(unit)) return 0;
    const tSiteMask& mask = kSiteMasks[footprintClass(type)];
    const tObject& u = objectPool[unit];
    uint16_t best = 0;
    int32_t bestDist = INT_MAX;
    for (int32_t row = 0; row < 7; ++row)
        for (int32_t col = 0; col < 7; ++col) {
            const int32_t cx = x + col - 3, cy = y + row - 3;
            if (mask[row][col] == 0 || !insideIaBorder(cx, cy)) continue;
            const uint16_t id = cellGrid->objTer(cx, cy);
            if (id == 0 || !isObstacleType(objectPool[id].tipo)) continue;
            const int32_t d = chebyshev(cx, cy, u.xCel, u.yCel);
            if (d < bestDist) {
                bestDist = d;
                best = id;
            }
        }
    return best;
}

// While the player has no base building at all, its first builder on the map
// stands for the base; otherwise the base with the most weight and the
// farthest from the known hostile buildings.
void cIA::findMainBase(int32_t player) {
    if (player < 0 || player >= IA_PLAYERS || !players || !players->info(player)) return;
    tDataIA& d = dataIA[player];
    const tPlayerInfo& info = *players->info(player);
    const bool robot = info.side == 1;
    const auto owns = [&](std::initializer_list<int32_t> types) {
        for (int32_t t : types)
            if (d.objType[t] != 0) return true;
        return false;
    };
    if (robot ? !owns({32, 36, 37}) : !owns({8, 12, 13, 14})) {
        int32_t walked = 0;
        for (uint16_t id = d.objType[robot ? 25 : 0]; isObjectIdInRange(id) && walked < IA_OBJECTS; id = objList[id].next, ++walked)
            if (!insideCarrier(objectPool[id])) {
                d.mainX = objectPool[id].xCel;
                d.mainY = objectPool[id].yCel;
                return;
            }
    }
    chooseMainBase(player);
}

void cIA::chooseMainBase(int32_t player) {
    tDataIA& d = dataIA[player];
    const tPlayerInfo& info = *players->info(player);
    const tPlayerState& s = *players->state(player);
    d.mainX = uint8_t(info.startX);
    d.mainY = uint8_t(info.startY);
    d.mainBase = IA_NO_BASE;
    int32_t best = 0;
    const int32_t bases = s.numBases < kBases ? s.numBases : kBases;
    for (int32_t i = 0; i < bases; ++i) {
        const tBase& b = s.baseList[i];
        if (b.numConstr == 0) continue;
        int32_t w = 0, walked = 0;
        for (uint16_t n = b.ptConstr; n != 0 && n < kBaseNodes && walked < kBaseNodes; n = players->nodes()[n].next, ++walked)
            w += mainBaseWeight(players->nodes()[n].type);
        int32_t far = 0;
        for (int32_t bx = 0; bx < blocksWide(); ++bx)
            for (int32_t by = 0; by < blocksHigh(); ++by)
                if (s.sectors[bx][by].hostileBuildings != 0) far += chebyshev(bx, by, b.xMed / 8, b.yMed / 8);
        const int32_t score = far + 5 * w;
        if (score > best) {
            // The best so far stays the bar the next base has to pass.
            best = score;
            d.mainBase = uint8_t(i);
            d.mainX = b.xMed;
            d.mainY = b.yMed;
        }
    }
}

int32_t cIA::scaleByTable(int32_t a, int32_t i) {
    static constexpr int32_t kUnitsPerCredit[3] = {60, 90, 40};
    return i >= 0 && i < 3 ? a * 90 / kUnitsPerCredit[i] : 0;
}

int32_t cIA::divideByTable(int32_t a, int32_t i, int32_t* remainder) {
    static constexpr int32_t kUnitsPerCredit[3] = {60, 90, 40};
    const bool known = i >= 0 && i < 3;
    if (remainder) *remainder = known ? a * 60 % kUnitsPerCredit[i] : 0;
    return known ? a * 60 / kUnitsPerCredit[i] : 0;
}
