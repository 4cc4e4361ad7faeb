// Attack scoring: the approach blocks of a position, the weight of each
// enemy, what a unit type is worth, the battle estimate of a two-type army
// against what the player knows of an area, and the score of a basic attack.
// Scores are doubles truncated toward zero, the same on every machine.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/movement/move_grid.h"
#include "world/sight/lista.h"

// The estimates below pick armies and must give the same bits on every
// machine: a compiler that keeps doubles in wider registers (the x87 unit)
// would not.
static_assert(FLT_EVAL_METHOD == 0, "doubles must be computed in their own width (SSE2 on 32-bit x86)");

using namespace iasupport;

namespace {

// Candidate types of a basic attack by side, and the default pair's index.
constexpr int32_t kAttackTypes[2][9] = {{7, 10, 6, 9, 4, 5, 3, 2, 8}, {35, 30, 34, 29, 33, 28, 27, 26, 32}};
constexpr int32_t kDefaultAttackType = 7;
// 1/150 as the double the scores are computed with.
constexpr double kOneIn150 = 0.006666666666666667;
constexpr double kNoChance = -1e10;

bool atkResearchDone(int32_t research, int32_t player) {
    return researchTree && researchTree->isCompleted(research, player) != 0;
}
int32_t atkEffect(int32_t research) { return researchTree ? researchTree->effectValue(research) : 256; }
// v scaled by research k's effect (256 = unchanged) once k is completed.
int32_t atkScaled(int32_t v, int32_t research, int32_t player) {
    return atkResearchDone(research, player) ? (v * atkEffect(research)) >> 8 : v;
}
int32_t atkBonus(int32_t research, int32_t player, int32_t v) { return atkResearchDone(research, player) ? v : 0; }

bool atkGroundType(int32_t type) { return typeInfoOrEmpty(type).ground != 0; }

// A double truncated toward zero into an int; NaN gives 0 and the ends stay
// inside the int range (a NaN or out-of-range cast is undefined).
int32_t atkTruncate(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}
double atkClamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// Both layers of a block safe: surveyed and no hostile fire against it.
bool atkSafe(const tReconSector& s, bool air) {
    return s.lastSurvey != 0 && uint16_t(air ? s.hostileFireAir : s.hostileFireGround) == 0;
}

// The class of a block for one layer: 2 when the block and the blocks around
// it (those on the map) are safe, 1 when the block alone is, else 0.
int32_t atkEntryClass(const tPlayerState& known, int32_t bx, int32_t by, bool air) {
    if (!atkSafe(known.sectors[bx][by], air)) return 0;
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy)
            if (blockOnMap(bx + dx, by + dy) && !atkSafe(known.sectors[bx + dx][by + dy], air)) return 1;
    return 2;
}

// The value of the resource sites that `player` knows within 12 cells of
// (x, y), the secondary sites' at three quarters.
double siteWorthNear(int32_t player, int32_t x, int32_t y) {
    double sites = 0;
    const tPlayerState* known = players ? players->state(player) : nullptr;
    for (int32_t k = 0; known && lista && k < std::min<int32_t>(known->numOreList, kOreSites); ++k) {
        const tOreSite& site = known->oreList[k];
        if (!lista->inCircle(x, y, site.x, site.y, 12)) continue;
        const double worth = cIA::divideByTable(site.siteB, site.siteA, nullptr);
        sites += site.type == 17 || site.type == 41 ? worth * 0.75 : worth;
    }
    return sites;
}

// The product of the weights of the enemies among the owners met in a
// survey. The attack record is packed: its weights are read through the
// record, never through a float pointer of their own.
double enemyWeight(uint8_t ownersMet, int32_t player, const tIaAttackData& attack) {
    double w = 1.0;
    for (int32_t i = 0; i < IA_PLAYERS; ++i)
        if ((ownersMet & (1u << i)) && players && players->relation(player, i) == STATUS_ENEMY)
            w *= double(attack.plFactor[i]);
    return w;
}

}  // namespace

int32_t cIA::findEntryBlocks(tAttackPos& pos, tIaEntry* out) {
    pos.numEntryTer = 0;
    pos.numEntryAer = 0;
    const tPlayerState* known = players ? players->state(curIa) : nullptr;
    if (!known) return 0;
    if (moveGrid) {
        tPathQuery q;
        q.mode = SEARCH_SECTORS_FROM;
        q.limit = -32;
        q.startX = pos.xMed;
        q.startY = pos.yMed;
        moveGrid->search(q);
    }
    tIaEntry list[IA_MAX_ENTRIES];
    int32_t n = 0;
    const int32_t cx = pos.xMed / 8, cy = pos.yMed / 8;
    static constexpr int32_t kRingDx[4] = {1, 0, -1, 0};
    static constexpr int32_t kRingDy[4] = {0, 1, 0, -1};
    for (int32_t r = 0; r <= 3; ++r) {
        int32_t dx = -r, dy = -r;
        const int32_t sides = r == 0 ? 1 : 4;
        for (int32_t side = 0; side < sides; ++side)
            for (int32_t k = 0; k < (r == 0 ? 1 : 2 * r); ++k) {
                const int32_t bx = cx + dx, by = cy + dy;
                if (r > 0) {
                    dx += kRingDx[side];
                    dy += kRingDy[side];
                }
                if (!blockOnMap(bx, by)) continue;
                const int32_t air = atkEntryClass(*known, bx, by, true);
                if (air == 0) continue;
                const int32_t ground =
                    moveGrid && moveGrid->isSectorOpen(bx, by) ? atkEntryClass(*known, bx, by, false) : 0;
                if (n < IA_MAX_ENTRIES) list[n++] = {uint8_t(bx), uint8_t(by), uint8_t(air), uint8_t(ground)};
            }
    }
    dropDistantEntries(cur().mainX, cur().mainY, list, n, 100);
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (list[i].air == 0 && list[i].ground == 0) continue;
        if (out) out[kept] = list[i];
        ++kept;
        if (list[i].ground != 0) ++pos.numEntryTer;
        if (list[i].air != 0) ++pos.numEntryAer;
    }
    return kept;
}

// A cheapest-first walk over the blocks from the player's main base, each
// step costing 1 plus the danger of the block entered; entries farther than
// the limit lose both classes.
void cIA::dropDistantEntries(int32_t x, int32_t y, tIaEntry* list, int32_t count, int32_t limit) {
    std::fill(std::begin(blockPathGrid), std::end(blockPathGrid), uint16_t(0xFFFF));
    const auto costAt = [&](int32_t bx, int32_t by) -> uint16_t& { return blockPathGrid[bx * 32 + by]; };
    const auto costOf = [&](const tIaBlockCell& c) { return costAt(c.x, c.y); };
    const int32_t sx = x / 8, sy = y / 8;
    if (blockOnMap(sx, sy)) {
        costAt(sx, sy) = 0;
        blockPathQueue[0] = {uint8_t(sx), uint8_t(sy)};
        int32_t read = 0, write = 1;
        constexpr int32_t kWrap = IA_BLOCK_PATH_QUEUE - 1;
        while (read != write) {
            const tIaBlockCell b = blockPathQueue[read];
            read = (read + 1) & kWrap;
            const int32_t own = costOf(b);
            if (own > limit) break;
            for (int32_t k = 0; k < 8; ++k) {
                const int32_t nx = b.x + kNeighbourX[k], ny = b.y + kNeighbourY[k];
                if (!blockOnMap(nx, ny) || costAt(nx, ny) != 0xFFFF) continue;
                const int32_t c = std::min(own + entryDanger(nx, ny) + 1, 0xFFFE);
                costAt(nx, ny) = uint16_t(c);
                // Sorted insert: entries of equal cost keep their arrival order.
                int32_t at = write;
                while (at != read && costOf(blockPathQueue[(at - 1) & kWrap]) > c) {
                    blockPathQueue[at] = blockPathQueue[(at - 1) & kWrap];
                    at = (at - 1) & kWrap;
                }
                blockPathQueue[at] = {uint8_t(nx), uint8_t(ny)};
                write = (write + 1) & kWrap;
            }
        }
    }
    for (int32_t i = 0; i < count; ++i)
        if (costAt(list[i].bx & 31, list[i].by & 31) > limit) list[i].air = list[i].ground = 0;
}

int32_t cIA::entryDanger(int32_t bx, int32_t by) {
    const tPlayerState* known = players ? players->state(curIa) : nullptr;
    if (!known) return 0;
    int64_t sum = 0;
    int32_t blocks = 0;
    for (int32_t i = -2; i <= 2; ++i)
        for (int32_t j = -2; j <= 2; ++j) {
            if (!blockOnMap(bx + i, by + j)) continue;
            const tReconSector& s = known->sectors[bx + i][by + j];
            const int32_t ring = chebyshev(i, j, 0, 0);
            sum += int64_t(uint16_t(s.hostileFireGround) + uint16_t(s.hostileFireAir)) * (3 - ring);
            ++blocks;
        }
    return blocks == 0 ? 0 : int32_t(sum / blocks);
}

void cIA::computePlayerFactors() {
    // The block is packed: the floats are written through the field, never a pointer.
    tIaAttackData& attack = cur().attack;
    for (int32_t i = 0; i < IA_PLAYERS; ++i) attack.plFactor[i] = 0.0f;
    const tPlayerState* known = players ? players->state(curIa) : nullptr;
    if (!known) return;
    double sum[IA_PLAYERS] = {};
    double total = 0.0;
    int32_t owners = 0;
    for (int32_t k = 0; k < std::min<int32_t>(known->numOreList, kOreSites); ++k) {
        const tOreSite& site = known->oreList[k];
        if (site.owner >= IA_PLAYERS) continue;  // nobody's (8) or not a player
        const double v = scaleByTable(site.siteB, site.siteA);
        if (sum[site.owner] == 0.0) ++owners;
        sum[site.owner] += v;
        total += v;
    }
    for (int32_t i = 0; i < IA_PLAYERS; ++i) {
        if (players->relation(i, curIa) != STATUS_ENEMY) continue;
        int32_t g = 0;
        if (total > 0) g = atkTruncate(std::fabs(sum[curIa] - sum[i]) * owners * 2000.0 / total);
        if (i == known->lastBuildingKiller) g += 1000;
        if (players->kind(i) == PLKIND_HUMAN) g += 1000;
        int32_t m = 0;
        for (int32_t j = 0; j < players->count(); ++j) {
            const uint8_t r = players->relation(j, i);
            m += r == STATUS_NEUTRAL ? 1 : r == STATUS_ALLY ? 2 : 0;
        }
        g += 500 * m;
        attack.plFactor[i] = float(std::min(1.0 + double(g) / 12000.0, 1.5));
    }
}

int32_t cIA::unitHitValue(int32_t type) {
    const tTypeInfo& info = typeInfoOrEmpty(type);
    const int32_t hp = info.maxHp;
    if (type == 6) return hp + atkBonus(42, curIa, info.u16At(613) / 2);
    if (type == 8 || type == 32) return hp * 3 / 4;
    if (type >= 33 && type <= 35) return hp + atkBonus(136, curIa, info.abilityCost / 2);
    return hp;
}

void cIA::unitWeaponValues(int32_t type, int32_t& ground, int32_t& air) {
    const int32_t p = curIa;
    int32_t g = 0, a = 0;
    switch (type) {
    case 0: case 1: case 8: g = a = atkScaled(5, 56, p); break;
    case 2: g = a = atkScaled(12, 56, p); break;
    case 3: g = a = atkScaled(20, 57, p) + atkBonus(37, p, 5); break;
    case 4: a = atkScaled(50, 63, p) + atkBonus(39, p, 50); break;
    case 5: g = atkResearchDone(38, p) ? 45 : 35; break;
    case 6: g = atkScaled(50, 57, p); break;
    case 7: g = atkScaled(90, 58, p) + atkBonus(45, p, 10); break;
    case 9:
        a = atkScaled(15, 56, p);
        g = (atkResearchDone(41, p) ? atkScaled(25, 63, p) + a : a) + atkBonus(40, p, 15);
        break;
    case 10:
        g = atkScaled(16, 63, p);
        a = atkResearchDone(43, p) ? atkScaled(55, 63, p) : g;
        break;
    case 11: g = a = atkResearchDone(36, p) ? 100 : 70; break;
    case 25: case 31: case 32: g = a = atkScaled(5, 131, p); break;
    case 26: g = a = atkScaled(18, 131, p); break;
    case 27:
        a = atkScaled(22, 131, p);
        g = a + atkBonus(113, p, 5);
        break;
    case 28: a = (atkResearchDone(115, p) ? 150 : 65) + atkBonus(114, p, 15); break;
    case 29: g = atkScaled(60, 133, p) + atkBonus(117, p, 20); break;
    case 30: g = atkScaled(90, 132, p) + atkBonus(119, p, 15); break;
    case 33:
        g = atkBonus(116, p, 20);
        a = atkScaled(60, 132, p);
        break;
    case 34: g = atkResearchDone(118, p) ? 96 : 64; break;
    case 35: g = atkScaled(90, 120, p); break;
    case 50: g = a = 60; break;
    default: break;
    }
    ground = g;
    air = a;
}

uint8_t cIA::unitRange(int32_t type, int32_t player) {
    int32_t r = typeInfoOrEmpty(type).range;
    const auto add = [&](int32_t research) {
        if (atkResearchDone(research, player)) r += atkEffect(research);
    };
    if (type == 4 || type == 10) {
        add(60);
        add(61);
    } else if (type == 18) {
        add(46);
    } else if (type == 30 || type == 33) {
        add(141);
    } else if (type == 42 || type == 43) {
        add(124);
    }
    return uint8_t(r);
}

double cIA::estimateCombat(int32_t t1, int32_t count1, int32_t t2, int32_t count2, const tIaSurveySums& s,
                           int32_t staticOnly) {
    // 1. The enemies' reach and their forces as the reconnaissance estimates them.
    int32_t reach = 15;
    double hpAer = 0, damAerTer = 0, damAerAer = 0, hpAerTer = 0, hpAerAer = 0;
    if (!staticOnly) {
        reach = typeInfoOrEmpty(18).range;
        const tIaReconData& rec = cur().recon;
        for (int32_t i = 0; i < IA_PLAYERS; ++i) {
            if (!players || players->relation(curIa, i) != STATUS_ENEMY || !(s.ownersMet & (1u << i))) continue;
            reach = std::max({reach, int32_t(unitRange(18, i)), int32_t(unitRange(42, i))});
            hpAer += rec.hpAer[i];
            damAerTer += rec.damAerTer[i];
            damAerAer += rec.damAerAer[i];
            hpAerTer += rec.hpAerTer[i];
            hpAerAer += rec.hpAerAer[i];
        }
    }
    // 2, 3. The map's depth and the army's weapons.
    const double depth = double(battleMapSize.width >> 4) * 5.0;
    int32_t c[2] = {std::max(count1, 0), std::max(count2, 0)};
    const int32_t type[2] = {t1, t2};
    if (t1 == t2) {
        c[0] += c[1];
        c[1] = 0;
    }
    double gv[2], av[2];
    for (int32_t k = 0; k < 2; ++k) {
        int32_t g = 0, a = 0;
        unitWeaponValues(type[k], g, a);
        gv[k] = double(g) * c[k];
        av[k] = double(a) * c[k];
    }
    const double groundTotal = gv[0] + gv[1] + 0.001, airTotal = av[0] + av[1] + 0.001;
    // 4. Each group's staying power under the fire it meets.
    double value[2] = {0, 0};
    int32_t mode = 0;
    static constexpr double kEpsilon[2] = {0.1, 0.001};
    for (int32_t k = 0; k < 2; ++k) {
        if (c[k] <= 0) continue;
        const double hp = double(unitHitValue(type[k])) * c[k];
        const int32_t range = unitRange(type[k], curIa);
        const bool ground = atkGroundType(type[k]);
        mode |= ground ? 1 : 2;
        const double fire = ground ? s.fireGround() : s.fireAir();
        const double defence = ground ? s.defenceFireGround() : s.defenceFireAir();
        const double mobile = ground ? damAerTer : damAerAer;
        double u, t;
        if (range > reach) {
            u = fire + kEpsilon[k] - defence;
            t = mobile;
        } else {
            u = fire + kEpsilon[k] - 0.667 * defence;
            t = 0.333 * defence + mobile;
        }
        const double hits = staticOnly ? u : std::max(u, t);
        // No fire at all (possible only with inconsistent counters): the
        // group stands as long as the estimate allows.
        value[k] = hits <= 0 ? 300.0 : std::min(hp / hits, 300.0) + (hits - u) * depth / hits;
    }
    // 5, 6. What the enemy has in the area against what the army can hit.
    double air = mode == 1 ? hpAerTer : mode == 2 ? hpAerAer : hpAer;
    air = std::max(air, double(s.hpAir()));
    const double hard = double(s.hpGround()) + 1000.0 * s.buildings;
    if (av[0] == 0 && av[1] == 0 && air > 500) return kNoChance;
    const double a = std::min(air / airTotal, 300.0);
    if (gv[0] == 0 && gv[1] == 0 && hard > 0) return kNoChance;
    const double g = std::min(hard / groundTotal, 300.0);
    // 7, 8. How long each group needs, and how much it counts.
    double need[2], weight[2];
    for (int32_t k = 0; k < 2; ++k) need[k] = (gv[k] != 0 ? g : 0.0) + (av[k] != 0 ? a : 0.0);
    const double most = std::max(need[0], need[1]);
    for (int32_t k = 0; k < 2; ++k) {
        const bool full = g > a ? gv[k] != 0 : av[k] != 0;
        weight[k] = full ? 1.0 : need[k] / (most + 0.001);
    }
    if (weight[0] + weight[1] < 0.1) return kNoChance;
    // 9..11. Staying power against the time needed, and the discounts.
    const double power = weight[0] * value[0] + weight[1] * value[1];
    double result = (power - most) * (power > most ? power / (most + 0.001) : most / (power + 0.001));
    if (mode & 1) result = result - std::fabs(result) * s.enemyBuildings * 0.005;
    if (!staticOnly) {
        if (t1 == t2) result = result - std::fabs(result) * 0.025;
        if (airTotal < 1) result = result - std::fabs(result) * 0.3;
        if (groundTotal < 1) result = result - std::fabs(result) * 0.5;
    }
    return result;
}

int32_t cIA::freeArmyWorth() {
    const int32_t side = players && players->info(curIa) && players->info(curIa)->side == 1 ? 1 : 0;
    int64_t worth = 0;
    for (const int32_t type : kAttackTypes[side]) worth += int64_t(countFreeUnits(type)) * priceOf(type);
    return worth > INT32_MAX ? INT32_MAX : int32_t(worth);
}

int32_t cIA::scoreBasicAttack(const tAttackPos& pos, tTacticBasic& t, int32_t* best, int32_t plan) {
    tIaSurveySums s;
    surveySums(pos.xMed / 8, pos.yMed / 8, s, false);
    const auto fits = [&](int32_t type) {
        return atkGroundType(type) ? pos.numEntryTer > 0 : pos.numEntryAer > 0;
    };
    const int32_t side = players && players->info(curIa) && players->info(curIa)->side == 1 ? 1 : 0;
    const int32_t* list = kAttackTypes[side];
    int32_t tipo1 = list[kDefaultAttackType], tipo2 = tipo1, ratio = 1;
    double v = kNoChance;
    bool anyAllowed = !plan;
    if (plan) {
        const int64_t money = economy ? int64_t(economy->available(curIa)) + 10 * int64_t(economy->averageBalance(curIa)) : 0;
        // Credits and ten windows of the balance that come to nothing (no
        // money, and upkeep eats the whole income) buy no unit: a player that
        // holds free units of the list plans its army from those alone, of
        // any type of the list, researched or not. Planned from the
        // researched types with a budget it never has, the army asked for
        // units it could never pay and waited for them for the rest of the
        // battle, while the armed units the map gave it stood idle at home
        // and their upkeep kept the balance down.
        bool holdsFree = false;
        for (int32_t i = 0; i < 9 && !holdsFree; ++i) holdsFree = countFreeUnits(list[i]) > 0 && fits(list[i]);
        const bool broke = money <= 0 && holdsFree;
        const int32_t budget = broke ? 0 : int32_t(std::clamp<int64_t>(money / 2, 2000, 10000));
        // Otherwise the army is planned from the researched types it can
        // have: the units of them it holds free, and more only where a
        // building makes them (or one is paid for). A type merely researched
        // was asked for and waited for with nothing to make it.
        // With none of them, it is planned from the researched types whose
        // producer the player may build: the army's requests plan the
        // producer, and the army waits for it once, for their time-out.
        bool makes[9] = {}, allowed[9] = {};
        for (int32_t i = 0; i < 9; ++i) {
            const int32_t type = list[i];
            const bool held = countFreeUnits(type) > 0;
            makes[i] = !broke && unitMakeable(type);
            allowed[i] = fits(type) && (broke ? held
                                              : makes[i] || (held && researchTree &&
                                                             researchTree->unitTypeUnlocked(type, curIa) != 0));
            anyAllowed = anyAllowed || allowed[i];
        }
        for (int32_t i = 0; i < 9 && !anyAllowed && !broke; ++i)
            if (fits(list[i]) && producerCanBeHad(list[i])) allowed[i] = makes[i] = true;
        for (int32_t i = 0; i < 9; ++i) anyAllowed = anyAllowed || allowed[i];
        for (int32_t i = 0; i < 9; ++i) {
            const int32_t a = list[i];
            if (!allowed[i]) continue;
            for (int32_t j = 0; j < 9; ++j) {
                const int32_t b = list[j];
                if (!allowed[j]) continue;
                for (int32_t k = a == b ? 1 : 3; k >= 1; --k) {
                    // A type without a price counts as costing one credit.
                    const int64_t price = std::max<int64_t>(int64_t(priceOf(a)) * k + priceOf(b), 1);
                    const int32_t per = int32_t(budget / price);
                    const int32_t count1 = countFreeUnits(a) + (makes[i] ? per * k : 0);
                    const int32_t count2 = (makes[j] ? per : 0) + (b != a ? countFreeUnits(b) : 0);
                    const double e = estimateCombat(a, count1, b, count2, s, 0);
                    if (e > v) {
                        v = e;
                        tipo1 = a;
                        tipo2 = b;
                        ratio = k;
                    }
                }
            }
        }
    } else {
        tipo1 = t.tipo1;
        tipo2 = t.tipo2;
        ratio = t.ratio;
        if ((t.num1 > 0 && !fits(tipo1)) || (t.num2 > 0 && !fits(tipo2))) return 0;
        v = estimateCombat(tipo1, t.num1, tipo2, t.num2, s, 0);
    }
    const int32_t q = std::min(atkTruncate(siteWorthNear(curIa, pos.xMed, pos.yMed)), 100);
    const int32_t dist = std::min(manhattan(cur().mainX, cur().mainY, pos.xMed, pos.yMed), 250);
    const int32_t need = 30 * q + 6 * (250 - dist) + 500 + 50 * std::min(s.buildings, 20) +
                         200 * (20 - std::min(s.defences + s.units, 20));
    const double w = enemyWeight(s.ownersMet, curIa, cur().attack);
    const double f = atkClamp(v + 75, 30, 150);
    int32_t score = atkTruncate(f * kOneIn150 * need * w);
    // No army can be had: nothing to plan.
    if (!fits(tipo1) || !fits(tipo2) || !anyAllowed) score = 0;
    if (best && score <= *best) return score;
    if (plan) {
        std::memset(&t, 0, sizeof t);
        t.tipo1 = uint16_t(tipo1);
        t.tipo2 = uint16_t(tipo2);
        t.ratio = ratio;
        t.numEnemy = s.defences + s.units;
    }
    t.position = pos;
    if (best) *best = score;
    return score;
}
