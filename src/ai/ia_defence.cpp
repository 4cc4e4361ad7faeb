// The computer player's defence module: its entry, the base area around the
// player's buildings and gathering sites, the known enemy strength, towers
// firing at critters inside the base, and the research of the unit ladder.
#include <cstring>
#include <iterator>

#include "ai/ia_defence.h"
#include "objects/object_lists.h"
#include "world/economy/research_advice.h"
#include "world/map/cell_grid.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"

using namespace iasupport;
using namespace iadefence;

namespace {

// Entries with the same index form one step. Diagonals are included, so a flood distance counts
// king's moves.
constexpr int32_t kDefFloodDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kDefFloodDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

bool isCritterType(int32_t type) { return type == 50 || type == 51; }

// Reads cellGrid unchecked, so callers must test it first.
bool groundPasses(int32_t x, int32_t y) { return cellGrid->terrainClass(x, y) == 0; }

}  // namespace

// State 1 is a set-up run that only prepares the data; the work starts with the next call. In the
// running state computeBaseArea comes before cleanCritters, which reads the blocks it has just
// counted.
void cIA::defModule() {
    tIaModule& m = module(IAMOD_DEF);
    if (m.st == 1) {
        if (cur().agLev <= IALEVEL_PASSIVE) {
            m.st = 0;
            return;
        }
        m.st = kDefRunning;
        m.period = 1;
        m.prior = kDefPrior;
        m.intelMod.tipo = IA_NO_INTEL_WISH;
        m.pesqMod.pesq = 0;
        tIaDefData& d = cur().def;
        std::memset(&d, 0, sizeof d);
        // Set after the memset, which would wipe it. At 1, the first cleanCritters call counts
        // down to 0 and so already uses the low threshold.
        d.aboClean = 1;
        // The clamped difficulty 0 to 2 gives one to three turret works, and below none to two
        // mine works.
        d.numTurretWork = uint8_t(difficultyIndex(difficulty) + 1);
        for (int32_t k = 0; k < d.numTurretWork; ++k) d.turretWork[k].state = 1;
        d.numMineWork = uint8_t(difficultyIndex(difficulty));
        for (int32_t k = 0; k < d.numMineWork; ++k) d.mineWork[k].state = 1;
        return;
    }
    if (m.st != kDefRunning) return;
    computeBaseArea(4);
    sumEnemyStrength();
    cleanCritters();
    turretWorks();
    mineWorks();
    troopWorks();
    defResearch();
    if (module(IAMOD_DEF_AUX).st == kDefRunning) {
        auxTroops();
        placeQueuedUnits();
    }
}

// A breadth-first flood from the seeds: each cell of the grid enters the
// queue at most once (a seed is not added twice), so the queue never wraps
// whatever the size of the base.
void cIA::computeBaseArea(int32_t maxDist) {
    std::memset(quadBase, 0, sizeof quadBase);
    // 255 marks a cell the flood has not reached, so maxDist has to stay below it.
    std::memset(baseDist, 255, sizeof baseDist);
    int32_t tail = 0;
    const auto seed = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x > 255 || y > 255) return;
        uint8_t& d = baseDist[x * 256 + y];
        if (d == 0) return;
        d = 0;
        baseQueue[tail++] = {uint8_t(x), uint8_t(y)};
    };
    if (!cellGrid || !objectLists || !objectLists->beginNestedUnitWalk()) return;
    for (uint16_t id = objectLists->nextUnit(); id; id = objectLists->nextUnit()) {
        const tObject& o = objectPool[id];
        if (isCritterType(o.tipo)) {
            // Blocks are stored 32 to a column: a critter at cell (20, 9) is in block (2, 1),
            // index 65.
            if (!insideCarrier(o) && !isAlliedToPlayer(curIa, id)) ++quadBase[(o.xCel / 8) * 32 + o.yCel / 8].critters;
            continue;
        }
        if (o.player != curIa || !isBuildingObject(o)) continue;
        // 18, 42 and 43 are the tower types. Together with 24 they seed nothing, so towers do not
        // push the base area outwards.
        if (o.tipo == 18 || o.tipo == 24 || o.tipo == 42 || o.tipo == 43) continue;
        const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
        // The footprint is anchored at row 3, column 4, so footprint[3][4] seeds the building's
        // own cell. Building seeds skip the ground test, since the flood only has to start from
        // them.
        for (int32_t row = 0; row < kFootprintColumns; ++row)
            for (int32_t col = 0; col < kFootprintRows; ++col)
                if (t.footprint[row][col] == 1) seed(o.xCel + row - 3, o.yCel + col - 4);
    }
    objectLists->endNestedUnitWalk();
    const tIaGatherData& g = cur().gather;
    if (module(IAMOD_GATHER).st != 0) {
        const int32_t slots = int32_t(std::size(g.workList));
        const int32_t works = g.numWork < slots ? g.numWork : slots;
        for (int32_t w = 0; w < works; ++w) {
            const uint16_t site = cellGrid->objTer(g.workList[w].x, g.workList[w].y);
            if (site == 0 || objectPool[site].player != PLAYER_NEUTRAL) continue;
            const int32_t sx = objectPool[site].xCel, sy = objectPool[site].yCel;
            // The 3 by 3 cells around the site are clipped to stay one cell inside the map border.
            const int32_t x0 = sx - 1 > 1 ? sx - 1 : 1, y0 = sy - 1 > 1 ? sy - 1 : 1;
            const int32_t x1 = sx + 1 < battleMapSize.width - 2 ? sx + 1 : battleMapSize.width - 2;
            const int32_t y1 = sy + 1 < battleMapSize.height - 2 ? sy + 1 : battleMapSize.height - 2;
            for (int32_t i = x0; i <= x1; ++i)
                for (int32_t j = y0; j <= y1; ++j)
                    if (baseDist[i * 256 + j] == 255 && groundPasses(i, j)) seed(i, j);
        }
    }
    for (int32_t head = 0; head < tail; ++head) {
        const tIaBlockCell c = baseQueue[head];
        const int32_t next = baseDist[c.x * 256 + c.y] + 1;
        // All seeds enter at distance 0 before the flood starts, so distances in the queue never
        // fall. The first cell too far out therefore ends the whole flood.
        if (next > maxDist) break;
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t nx = c.x + kDefFloodDx[k], ny = c.y + kDefFloodDy[k];
            if (nx < 0 || ny < 0 || nx > 255 || ny > 255) continue;
            uint8_t& d = baseDist[nx * 256 + ny];
            if (d != 255 || !groundPasses(nx, ny)) continue;
            d = uint8_t(next);
            baseQueue[tail++] = {uint8_t(nx), uint8_t(ny)};
        }
    }
    for (int32_t x = 0; x < battleMapSize.width; ++x)
        for (int32_t y = 0; y < battleMapSize.height; ++y) {
            const uint8_t d = baseDist[x * 256 + y];
            if (d == 255) continue;
            tIaQuadBase& q = quadBase[(x / 8) * 32 + y / 8];
            ++q.cells;
            // With the maxDist of 4 that defModule passes, the ring is the cells at distance 3 and
            // 4.
            if (d > 2) ++q.ring;
        }
}

void cIA::sumEnemyStrength() {
    tIaDefData& d = cur().def;
    // The sums are rebuilt on each run, and stay at zero when the player has no state to read.
    d.sumEnemyHpTer = d.sumEnemyHpAer = d.sumEnemyDamTer = d.sumEnemyDamAer = d.sumEnemyTurret = 0;
    const tPlayerState* known = players ? players->state(curIa) : nullptr;
    if (!known) return;
    for (int32_t bx = 0; bx < blocksWide(); ++bx)
        for (int32_t by = 0; by < blocksHigh(); ++by) {
            const tReconSector& s = known->sectors[bx][by];
            // The counters are signed in storage but read as unsigned: 40,000 is held as -25,536
            // and would otherwise lower the sum.
            d.sumEnemyHpTer += u16Of(s.hostileGround);
            d.sumEnemyHpAer += u16Of(s.hostileAir);
            d.sumEnemyDamTer += u16Of(s.hostileFireGround);
            d.sumEnemyDamAer += u16Of(s.hostileFireAir);
            d.sumEnemyTurret += s.hostileDefences;
        }
}

// Picks the base block with the most critters and orders at most one tower shot per run. A block
// needs three critters, except when the countdown runs out, when one is enough.
void cIA::cleanCritters() {
    int32_t best = -1, bestBx = 0, bestBy = 0;
    for (int32_t bx = 0; bx < blocksWide(); ++bx)
        for (int32_t by = 0; by < blocksHigh(); ++by) {
            const tIaQuadBase& q = quadBase[bx * 32 + by];
            if (q.cells > 0 && q.critters > best) {
                best = q.critters;
                bestBx = bx;
                bestBy = by;
            }
        }
    tIaDefData& d = cur().def;
    int32_t threshold = 3;
    if (--d.aboClean <= 0) {
        const int32_t reload = kCleanReload[difficultyIndex(difficulty)];
        // The random part spreads the next low-threshold run: a reload of 60 gives a wait from 60
        // to just under 120 runs.
        d.aboClean = (rnd ? rnd->nextInt(reload) : 0) + reload;
        threshold = 1;
    }
    if (best < threshold || !cellGrid || !lista) return;
    const int32_t tower = sideOf(curIa) == 1 ? kTowerRobot : kTowerHuman;
    for (int32_t x = bestBx * 8; x < bestBx * 8 + 8; ++x)
        for (int32_t y = bestBy * 8; y < bestBy * 8 + 8; ++y) {
            // The last blocks can reach past the map edge.
            if (!battleMapSize.onMap(x, y)) continue;
            const uint16_t critter = cellGrid->objTer(x, y);
            if (critter == 0 || !isCritterType(objectPool[critter].tipo) || isAlliedToPlayer(curIa, critter)) continue;
            // A critter that no tower of this type guards is passed over, and the search goes on
            // to the next cell.
            const uint16_t guard = lista->isCellGuardedByType(x, y, curIa, tower);
            if (guard == 0) continue;
            queueIaOrder(guard, ORDEM_ATTACK, x, y, critter);
            return;
        }
}

int32_t cIA::ladderResearch(int32_t level, int32_t side) {
    const int32_t l = level < 0 ? 0 : level > 8 ? 8 : level;
    return kTechLadder[side == 1 ? 1 : 0][l];
}

// Searching downwards makes the first hit the highest level. This matters where a ladder repeats
// an entry: 24 stands at levels 7 and 8 of the first row, so completing it counts as level 8. Both
// ladders are tried whatever the player's side.
int32_t cIA::unitTechLevel(int32_t player) {
    for (int32_t n = 8; n >= 1; --n)
        if (completed(kTechLadder[0][n], player) || completed(kTechLadder[1][n], player)) return n;
    return 0;
}

void cIA::defResearch() {
    tIaResearchWish& wish = module(IAMOD_DEF).pesqMod;
    const int32_t own = unitTechLevel(curIa);
    int32_t enemy = 0;
    for (int32_t p = 0; p < IA_PLAYERS; ++p)
        if (weighedRival(curIa, p, true)) {
            const int32_t level = unitTechLevel(p);
            if (level > enemy) enemy = level;
        }
    // Level with or ahead of the strongest rival, the player drops any earlier wish.
    if (own >= enemy) {
        wish.pesq = 0;
        wish.prior = 0;
        return;
    }
    const int32_t side = sideOf(curIa);
    // Starts at the rival's level and steps down to the nearest research that is allowed. With own
    // level 2, a rival at 5 and only level 4 allowed, n becomes 4 and the priority gains 30 * 2 =
    // 60.
    int32_t n = enemy;
    while (!allowed(ladderResearch(n, side), curIa) && n >= 1) --n;
    const int32_t research = ladderResearch(n, side);
    wish.pesq = uint8_t(research);
    wish.prior = uint16_t(researchScore(research, curIa) + 30 * (n - own));
}
