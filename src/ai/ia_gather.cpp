// The computer player's resource gathering module: the list of site works
// (choice of a new site, which installation to build, the requests that
// build and man it, re-placing lost buildings) and the salvage of wrecks by
// one gatherer, and idle builders stepping away from a gatherer they shut in
// or from the entry a gatherer waits for.
#include <climits>
#include <cstring>
#include <iterator>

#include "objects/object_lists.h"
#include "ai/ia.h"
#include "ai/ia_scout_gather.h"
#include "ai/ia_step_kinds.h"
#include "ai/ia_support.h"
#include "base/log_file.h"
#include "world/economy/economy.h"
#include "world/economy/research_advice.h"
#include "world/economy/research_tree.h"
#include "world/economy/resource_units.h"
#include "world/intel/reconnaissance.h"
#include "world/map/cell_grid.h"
#include "world/map/directions.h"
#include "world/movement/cell_search.h"

namespace {

constexpr int32_t kGatherRunning = 11;
constexpr uint16_t kGatherPriorRunning = 95;
constexpr uint16_t kGatherPriorIdle = 100;
constexpr int32_t kDropOffReach = 12;
constexpr uint16_t kGatherRetryTicks = 10;
// nReq[2..7] of a work are its gatherers.
constexpr int32_t kFirstGatherer = 2;
constexpr int32_t kWreckPause = 600;
// How long (ticks) a site claim may wait for the money for its building
// before the site stops holding the attack back: ten income windows.
constexpr int32_t kSiteClaimAffordTicks = 600;
// How long (tickObjAtual) free sites may keep a poor player from attacking
// without one of them being claimed: a request's time-out (600 player
// ticks) and one more look of the attack's idle state.
constexpr int32_t kClaimWaitTurns = 3800;
// How near (cells from its centre) an enemy base's guards reach a building
// put up by it.
constexpr int32_t kEnemyBaseGuardReach = 6;

// Placement rings around a cell, tried ring by ring.
struct tPlacementOffset {
    int8_t dx, dy;
};
constexpr tPlacementOffset kPlaceRing0[] = {{0, -4}, {4, 0}, {0, 4}, {-4, 0}};
constexpr tPlacementOffset kPlaceRing1[] = {{2, -3}, {3, -2}, {3, 2}, {2, 3}, {-2, 3}, {-3, 2}, {-3, -2}, {-2, -3}};
constexpr tPlacementOffset kPlaceRing2[] = {{1, -4}, {4, -1}, {4, 1}, {1, 4}, {-1, 4}, {-4, 1}, {-4, -1}, {-1, -4}};
constexpr tPlacementOffset kPlaceRing3[] = {{3, -3}, {3, 3}, {-3, 3}, {-3, -3}};
constexpr tPlacementOffset kPlaceRing4[] = {{0, -5}, {5, 0}, {0, 5}, {-5, 0}};
constexpr tPlacementOffset kPlaceRing5[] = {{2, -4}, {4, -2}, {4, 2}, {2, 4}, {-2, 4}, {-4, 2}, {-4, -2}, {-2, -4}};
constexpr tPlacementOffset kPlaceRing6[] = {{1, -5}, {5, -1}, {5, 1}, {1, 5}, {-1, 5}, {-5, 1}, {-5, -1}, {-1, -5}};
constexpr tPlacementOffset kPlaceRing7[] = {{3, -4}, {4, -3}, {4, 3}, {3, 4}, {-3, 4}, {-4, 3}, {-4, -3}, {-3, -4}};
struct tPlacementRing {
    const tPlacementOffset* cells;
    int32_t count;
};
constexpr tPlacementRing kPlacementRings[8] = {{kPlaceRing0, 4}, {kPlaceRing1, 8}, {kPlaceRing2, 8}, {kPlaceRing3, 4},
                                      {kPlaceRing4, 4}, {kPlaceRing5, 8}, {kPlaceRing6, 8}, {kPlaceRing7, 8}};
constexpr tPlacementOffset kSiteApproach[4] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
constexpr tPlacementOffset kWreckApproach[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
// How far (rings of cells around a waited-for entry) an idle builder looks
// for an open cell to park on, and how many builders one entry moves.
constexpr int32_t kParkRingsFirst = 2;
constexpr int32_t kParkRingsLast = 6;
constexpr int32_t kParkedAtOnce = 9;

int32_t gatherTick() { return iasupport::tickNow(); }

bool gatherResearched(int32_t research, int32_t player) {
    return researchTree && researchTree->isCompleted(research, player) != 0;
}

bool gatherOnMap(int32_t x, int32_t y) { return battleMapSize.onMap(x, y); }

uint16_t gatherGroundObject(int32_t x, int32_t y) { return cellGrid && gatherOnMap(x, y) ? cellGrid->objTer(x, y) : 0; }

// The owner of the ground object at a cell; a cell without one is nobody's.
int32_t siteOwnerAt(int32_t x, int32_t y) {
    const uint16_t id = gatherGroundObject(x, y);
    return id != 0 ? int32_t(objectPool[id].player) : PLAYER_NEUTRAL;
}

// The scaled value of the site object at a cell (0 without one).
int32_t siteObjectValue(int32_t x, int32_t y) {
    const uint16_t id = gatherGroundObject(x, y);
    if (id == 0) return 0;
    const tObject& o = objectPool[id];
    return cIA::scaleByTable(o.get<uint8_t>(OFS_SITE_RICHNESS), o.get<uint8_t>(OFS_SITE_KIND));
}

int32_t scaledSiteValue(const tOreSite& s) { return cIA::scaleByTable(s.siteB, s.siteA); }

tPlayerState* gatherStateOf(int32_t player) { return players ? players->state(player) : nullptr; }

int32_t oreSiteCount(const tPlayerState& s) { return s.numOreList < kOreSites ? s.numOreList : kOreSites; }

// The remembered sites the player owns.
int32_t ownedSiteCount(int32_t player) {
    const tPlayerState* s = gatherStateOf(player);
    int32_t n = 0;
    for (int32_t i = 0; s && i < oreSiteCount(*s); ++i)
        if (s->oreList[i].owner == player) ++n;
    return n;
}

// Batch number of request slot k of work w: earlier works come first.
uint16_t gatherBatch(int32_t w, int32_t k) { return uint16_t(2 * w + (k == 0 ? 3 : k <= 3 ? 4 : 5)); }

tIaStep gatherTemplate(uint8_t kind, uint16_t num, uint16_t tipo, int32_t x, int32_t y) {
    tIaStep r{};
    r.request = kind;
    r.num = num;
    r.tipo = tipo;
    r.x = uint8_t(x);
    r.y = uint8_t(y);
    return r;
}

bool siteApproachUsable(int32_t x, int32_t y, int32_t player) {
    if (!gatherOnMap(x, y) || cellGrid->terrainClass(x, y) != 0 || (cellGrid->word(x, y) & CELL_KEEP_CLEAR)) return false;
    const uint16_t id = cellGrid->objTer(x, y);
    if (id == 0) return (cellGrid->word(x, y) & CELL_RESERV_TER) == 0;
    const tObject& o = objectPool[id];
    if (o.tipo == iascout::kWreckType || (o.tipo >= 224 && o.tipo <= 254)) return true;
    return o.player == player && !iasupport::isBuildingObject(o);
}

// Whether a gatherer can come up to the site: one of its approach cells is open.
bool siteApproachable(const tOreSite& o, int32_t player) {
    for (const tPlacementOffset& a : kSiteApproach)
        if (siteApproachUsable(o.x + a.dx, o.y + a.dy, player)) return true;
    return false;
}

// A request that failed, or whose unit or building was lost (status 3 or 4).
bool failedOrEnded(uint8_t status) { return status == IAREQST_FAILED || status == IAREQST_FINISHED; }

// A gatherer at work that wants to move and cannot.
bool gathererBlocked(const tObject& o) {
    const uint8_t code = orderCode(o.order.order);
    return (code == ORDEM_GATHER || code == ORDEM_RETURN) && o.stMoveGuard == ST_GUARD_BLOCKED;
}

// Blocked, with no open cell around it.
bool gathererShutIn(const tObject& o) { return gathererBlocked(o) && !hasFreeGroundCellAround(o.xNext, o.yNext); }

// One of the player's builders with nothing to do: guarding where it stands.
bool idleBuilderOf(const tObject& o, int32_t player) {
    const bool builder = o.tipo == iasteps::kStHumanBuilder || o.tipo == iasteps::kStRobotBuilder;
    return o.player == player && builder && orderCode(o.order.order) == ORDEM_GUARD &&
           o.stMoveGuard == ST_GUARD_WAITING;
}

// A cell a builder may park on: free ground whose every neighbour is free
// ground too, so nobody's way runs through it.
bool openParkingCell(int32_t x, int32_t y) {
    if (!isFreeGroundCell(x, y)) return false;
    for (int d = 0; d < 8; ++d)
        if (!isFreeGroundCell(x + kDirX[d], y + kDirY[d])) return false;
    return true;
}

int32_t gathererCargo(const tObject& o) {
    return o.get<int32_t>(OFS_UNIT_KIND) + o.get<int32_t>(OFS_UNIT_KIND + 4) + o.get<int32_t>(OFS_UNIT_KIND + 8);
}

}  // namespace

void cIA::gatherModule() {
    tIaModule& m = module(IAMOD_GATHER);
    tIaGatherData& g = cur().gather;
    if (m.st == 1) {
        if (cur().agLev <= IALEVEL_PASSIVE) {
            m.st = 0;
            return;
        }
        m.st = kGatherRunning;
        m.period = 2;
        m.prior = kGatherPriorRunning;
        m.intelMod.tipo = IA_NO_INTEL_WISH;
        m.pesqMod.pesq = 0;
        std::memset(g.workList, 0, sizeof(g.workList));
        g.numWork = 0;
        g.wreckReq = g.wreckTransp = 0;
        g.wreckState = 0;
        g.wreckFreeze = gatherTick();
        return;
    }
    if (m.st != kGatherRunning) return;
    const int32_t candidate = chooseNewSite();
    const bool settled = updateSiteWorks() == 1;
    const uint8_t level = cur().agLev;
    const tPlayerState* s = gatherStateOf(curIa);
    if (settled && candidate >= 0 && s && level != IALEVEL_CONSERVATIVE && level != IALEVEL_AGGRESSIVE)
        appendSiteWork(s->oreList[candidate].x, s->oreList[candidate].y, uint16_t(chooseSiteBuilding(candidate)));
    runWreckSalvage();
    freeShutInGatherers();
    gatherResearchWish();
    m.prior = gatherRunning() || gatherUnpayable() ? kGatherPriorRunning : kGatherPriorIdle;
}

// Whether the module's requests wait for money that will not come: some wait,
// none is under way, and neither the credits nor the balance (income less
// upkeep and research) will ever pay for any of them. At
// priority 100 the module shuts every other module out of the pool; held
// there by requests that can never be paid (a side left with a builder and no
// money, or a small income that upkeep eats), the player would never do
// anything again, so it gives way as a running module does.
bool cIA::gatherUnpayable() {
    if (!economy) return false;
    bool waits = false;
    cRequestWalk walk(*this, curIa, IAMOD_GATHER);
    for (uint16_t r = walk.next(); r != 0; r = walk.next()) {
        const uint8_t st = reqList[r].status;
        if (st == IAREQST_TAKEN) return false;  // under way, already paid
        if (st != IAREQST_WAITING && st != IAREQST_DEFERRED) continue;
        if (ticksToAfford(requestCost(r)) != INT_MAX) return false;
        waits = true;
    }
    return waits;
}

bool cIA::appendSiteWork(int32_t x, int32_t y, uint16_t building) {
    tIaGatherData& g = cur().gather;
    if (g.numWork >= iascout::kGatherWorks) {
        logLine("Computer player %d: the site work list is full; site %d,%d is not added", curIa, x, y);
        return false;
    }
    tIaGatherWork& w = g.workList[g.numWork++];
    w = tIaGatherWork{};
    w.x = uint8_t(x);
    w.y = uint8_t(y);
    w.tipoConstr = building;
    return true;
}

void cIA::gatherResearchWish() {
    const iascout::tGatherTypes& t = iascout::gatherTypesOf(curIa);
    const uint8_t level = cur().agLev;
    if (gatherResearched(t.siteResearch, curIa) || level == IALEVEL_CONSERVATIVE || level == IALEVEL_AGGRESSIVE) return;
    tIaResearchWish& wish = module(IAMOD_GATHER).pesqMod;
    const tIaGatherData& g = cur().gather;
    for (int32_t w = 0; w < g.numWork; ++w) {
        const uint16_t id = gatherGroundObject(g.workList[w].x, g.workList[w].y);
        if (g.workList[w].tipoConstr == t.siteStandalone && id != 0 && objectPool[id].tipo == iascout::kFreeSiteType) {
            wish.pesq = uint8_t(t.siteResearch);
            wish.prior = uint16_t(iascout::wrap16(researchScore(t.siteResearch, curIa) + 300));
            return;
        }
    }
    wish.pesq = 0;
}

// The greatest scaled value of a site the player takes next: against a human
// enemy it keeps to that enemy's own sites plus a margin, less what its works
// already hold; else (and at difficulty 2) a fixed value per site.
int32_t cIA::newSiteCap() {
    const tIaGatherData& g = cur().gather;
    const int32_t richest = difficulty == 2 ? -1 : richestHumanEnemy();
    if (richest == -1) return scaleByTable(100, 0);
    int32_t cap = richest + (difficulty == 0 ? 100 : 200);
    for (int32_t w = 0; w < g.numWork; ++w) cap -= siteObjectValue(g.workList[w].x, g.workList[w].y);
    return cap;
}

int32_t cIA::chooseNewSite() {
    tPlayerState* s = gatherStateOf(curIa);
    if (!s) return -1;
    const int32_t cap = newSiteCap();
    int32_t best = -1, bestScore = -1;
    for (int32_t i = 0; i < oreSiteCount(*s); ++i) {
        const tOreSite& site = s->oreList[i];
        if (findSiteWork(site.x, site.y) >= 0) continue;
        if (site.owner == PLAYER_NEUTRAL && scaledSiteValue(site) <= cap) {
            const int32_t score = siteScore(i);
            if (score > bestScore) {
                bestScore = score;
                best = i;
            }
        } else if (site.owner == curIa) {
            appendSiteWork(site.x, site.y, site.type);
        }
    }
    return best >= 0 || holdsUsableSite() ? best : bestSitePastCap();
}

// Whether one of the player's site works stands on a site it can use and
// that has not run dry: a site at its richness floor yields a fraction of
// its first income for the rest of the battle, and a player holding only
// such sites under a cap that counts them would never gather more.
bool cIA::holdsUsableSite() {
    for (int32_t w = 0; w < cur().gather.numWork; ++w) {
        const uint16_t id = gatherGroundObject(cur().gather.workList[w].x, cur().gather.workList[w].y);
        const bool dry = id != 0 && objectPool[id].get<uint8_t>(OFS_SITE_RICHNESS) <= kMinRichness;
        if (!dry && workSiteScore(w) >= 0) return true;
    }
    return false;
}

// The cap keeps an easy player from out-gathering a human enemy; against an
// enemy who holds no site it may leave only sites the player cannot use (an
// enemy stands by them), and the player would gather nothing for the rest
// of the battle. While it holds no usable site it takes the best usable
// free site past the cap, one at a time.
int32_t cIA::bestSitePastCap() {
    const tPlayerState* s = gatherStateOf(curIa);
    int32_t best = -1, bestScore = -1;
    for (int32_t i = 0; s && i < oreSiteCount(*s); ++i) {
        const tOreSite& site = s->oreList[i];
        if (site.owner != PLAYER_NEUTRAL || findSiteWork(site.x, site.y) >= 0) continue;
        const int32_t score = siteScore(i);
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best >= 0 || cur().gather.numWork != 0 ? best : siteDespiteDanger();
}

// A player that holds no site and finds enemies by every free site it knows
// would never gather. Those refusals count with the building sites', under
// the same bound: past it the player takes the free site under the least
// enemy fire, the nearest to its base on ties.
int32_t cIA::siteDespiteDanger() {
    const tPlayerState* s = gatherStateOf(curIa);
    if (!s || !cellGrid) return -1;
    int32_t best = -1, bestThreat = 0, bestDist = 0;
    for (int32_t i = 0; i < oreSiteCount(*s); ++i) {
        const tOreSite& site = s->oreList[i];
        if (site.owner != PLAYER_NEUTRAL || findSiteWork(site.x, site.y) >= 0 || !siteApproachable(site, curIa))
            continue;
        const int32_t threat = blockThreat(site.x / 8, site.y / 8);  // the enemies' fire alone
        const int32_t dist = iasupport::chebyshev(cur().mainX, cur().mainY, site.x, site.y);
        if (best < 0 || threat < bestThreat || (threat == bestThreat && dist < bestDist)) {
            best = i;
            bestThreat = threat;
            bestDist = dist;
        }
    }
    if (best < 0) return -1;
    uint8_t& refusals = dangerRefusals[curIa];
    if (refusals < kDangerRefusalBound) {
        ++refusals;
        dangerPlace[curIa][0] = s->oreList[best].x;
        dangerPlace[curIa][1] = s->oreList[best].y;
        return -1;
    }
    return best;
}

int32_t cIA::findSiteWork(int32_t x, int32_t y) {
    const tIaGatherData& g = cur().gather;
    for (int32_t w = 0; w < g.numWork; ++w)
        if (g.workList[w].x == x && g.workList[w].y == y) return w;
    return -1;
}

int32_t cIA::richestHumanEnemy() {
    if (!players) return -1;
    int32_t best = -1;
    for (int32_t i = 0; i < players->count() && i < IA_PLAYERS; ++i) {
        if (players->kind(i) != PLKIND_HUMAN || players->relation(i, curIa) != STATUS_ENEMY) continue;
        const tPlayerState* s = players->state(i);
        int32_t sum = 0;
        for (int32_t k = 0; s && k < oreSiteCount(*s); ++k)
            if (s->oreList[k].owner == i) sum += scaledSiteValue(s->oreList[k]);
        if (sum > best) best = sum;
    }
    return best;
}

int32_t cIA::countFreeSites() { return countNeutralSites(curIa); }

// The free sites the player will still claim: those its works already hold,
// and, while its gathering adds works, those within its cap that it can use.
// A free site it would never take (past the cap that a human enemy without
// sites sets, unusable, or at a level that adds no works) is not counted,
// nor one whose work waits for a site building that the money will not pay.
int32_t cIA::countSitesToClaim() {
    const tPlayerState* s = gatherStateOf(curIa);
    if (!s) return 0;
    const uint8_t level = cur().agLev;
    const bool adds = module(IAMOD_GATHER).st != 0 && level != IALEVEL_CONSERVATIVE && level != IALEVEL_AGGRESSIVE;
    const int32_t cap = adds ? newSiteCap() : 0;
    int32_t n = 0;
    for (int32_t i = 0; i < oreSiteCount(*s); ++i) {
        const tOreSite& site = s->oreList[i];
        if (site.owner != PLAYER_NEUTRAL) continue;
        const int32_t work = findSiteWork(site.x, site.y);
        const bool wanted = work >= 0 || (adds && scaledSiteValue(site) <= cap && siteScore(i) >= 0);
        if (wanted && (work < 0 || siteClaimGoesOn(work))) ++n;
    }
    return n;
}

// Free sites keep a poor player from attacking while it claims them, but
// only for a bounded time: a claim can stay under way for good (a site
// across the map that its builder and transport never reach, a work taken
// again after each time-out), and a player that waits for it would never
// attack. A site claimed in the meantime starts a new wait for the others.
bool cIA::sitesHoldAttack() {
    tIaClaimWait& w = claimWait[curIa];
    if (countSitesToClaim() == 0) {
        w = {};
        return false;
    }
    const int32_t owned = ownedSiteCount(curIa);
    const int32_t now = iasupport::tickNow();
    if (w.since == 0 || owned > w.owned) {
        w.since = now > 0 ? now : 1;
        w.owned = owned;
    }
    return int64_t(now) - w.since < kClaimWaitTurns;
}

// Whether the claim of work `work` goes on: its site building is being
// made, or the player's money and balance (income less upkeep and research)
// pay for it within a bounded time. A player whose whole income goes to
// upkeep and research never pays for it, and waiting for the site would keep
// it from attacking for the rest of the battle.
bool cIA::siteClaimGoesOn(int32_t work) {
    int32_t type = iascout::gatherTypesOf(curIa).siteProcessing;
    if (work >= 0 && work < iascout::kGatherWorks) {
        const uint16_t r = cur().gather.workList[work].nReq[0];
        if (r != 0 && r < IA_REQUESTS) {
            const uint8_t st = reqList[r].status;
            if (st == IAREQST_TAKEN || st == IAREQST_GRANTED) return true;
            type = reqList[r].tipo;
        }
    }
    return ticksToAfford(iasupport::priceOf(type)) <= kSiteClaimAffordTicks;
}

int32_t cIA::siteScore(int32_t site) {
    const tPlayerState* s = gatherStateOf(curIa);
    if (!s || !cellGrid || site < 0 || site >= oreSiteCount(*s)) return -1;
    const tOreSite& o = s->oreList[site];
    if (!siteApproachable(o, curIa)) return -1;
    sectorCacheX = sectorCacheY = -1;
    int32_t allied = 0;
    const int32_t value = sectorValue(o.x / 8, o.y / 8, &allied);
    tBlockSurvey survey;
    surveyBlocks(o.x / 8, o.y / 8, survey, false);
    if (survey.hostileDefences != 0 || survey.hostileUnits != 0 || allied > 3) return -1;
    const int32_t d = iasupport::chebyshev(cur().mainX, cur().mainY, o.x, o.y);
    const int64_t score = int64_t(2 * scaledSiteValue(o) - d) * 500 - o.zero + value;
    return score < 0 ? 0 : score > INT32_MAX ? INT32_MAX : int32_t(score);
}

int32_t cIA::chooseSiteBuilding(int32_t site) {
    const iascout::tGatherTypes& t = iascout::gatherTypesOf(curIa);
    const tPlayerState* s = gatherStateOf(curIa);
    if (!s || site < 0 || site >= oreSiteCount(*s)) return t.siteStandalone;
    const tOreSite& o = s->oreList[site];
    const tDataIA& d = cur();
    const bool hasM = d.objType[t.siteProcessing] != 0;
    const bool hasS = d.objType[t.siteStandalone] != 0;
    if (hasM || hasS || gatherResearched(t.siteResearch, curIa)) {
        if ((difficulty != 2 && hasM) || divideByTable(o.siteB, o.siteA, nullptr) < 35 ||
            (economy && economy->averageBalance(curIa) < 500) || ownBuildingCount() > 90 || siteScore(site) < 75000)
            return t.siteStandalone;
    }
    int32_t x = o.x, y = o.y;
    if (!placeNear(x, y, t.processing)) return t.siteStandalone;
    if ((cellGrid->terrain(o.x, o.y) & TERRAIN_HIGH_GROUND) != (cellGrid->terrain(x, y) & TERRAIN_HIGH_GROUND)) return t.siteStandalone;
    return t.siteProcessing;
}

int32_t cIA::ownBuildingCount() {
    int32_t n = 0;
    for (int32_t type = 0; type < IA_UNIT_TYPES; ++type) {
        if (typeInfoOrEmpty(type).kind != TYPEKIND_BUILDING) continue;
        int32_t walked = 0;
        for (uint16_t u = cur().objType[type]; u != 0 && walked < IA_OBJECTS; u = objList[u].next, ++walked) ++n;
    }
    return n;
}

// The first own unit of the type within 5 cells of (x, y) that makes
// nothing, 0 none.
uint16_t cIA::reusableNear(int32_t x, int32_t y, int32_t type) {
    if (type < 0 || type >= IA_UNIT_TYPES) return 0;
    int32_t walked = 0;
    for (uint16_t u = cur().objType[type]; u != 0 && walked < IA_OBJECTS; u = objList[u].next, ++walked) {
        const tObject& o = objectPool[u];
        if (iasupport::chebyshev(o.xCel, o.yCel, x, y) < 6 && objList[u].make == 0) return u;
    }
    return 0;
}

namespace {

// Where a site work's processing building goes, from its site's cell: the
// free place nearest the site, or, where the player's own buildings crowd
// the site, the free place nearest its main base. Left on the site's cell
// (under the site's own building) it could never be put up: its request was
// taken, failed and posted again for the rest of the battle, and gathering
// never counted as running.
//
// Nor does it go within its guards' reach of a known enemy base while a place
// farther off is free: in a ring of places around a site, the one towards the
// enemy scores lower only against free ones away from it, and with those taken
// for a moment (a unit standing there) the building went up by an enemy's
// guards, fell, and was paid for again and again.
void processingPlace(cIA& owner, int32_t& x, int32_t& y) {
    const int32_t type = iascout::gatherTypesOf(owner.curIa).processing;
    int32_t kx = x, ky = y;
    if (owner.placeNear(kx, ky, type, kEnemyBaseGuardReach)) {
        x = kx;
        y = ky;
        return;
    }
    if (owner.placeNear(x, y, type)) return;
    int32_t bx = owner.cur().mainX, by = owner.cur().mainY;
    if (!owner.placeNear(bx, by, type)) return;
    x = bx;
    y = by;
}

}  // namespace

int32_t cIA::placeNear(int32_t& x, int32_t& y, int32_t type, int32_t keepOff) {
    if (type < 0 || type >= IA_UNIT_TYPES || !cellGrid) return 0;
    if (const uint16_t u = reusableNear(x, y, type)) {
        x = objectPool[u].xCel;
        y = objectPool[u].yCel;
        return 1;
    }
    const int32_t cls = footprintClass(type);
    for (const tPlacementRing& ring : kPlacementRings) {
        int32_t best = -1, bestX = 0, bestY = 0;
        for (int32_t k = 0; k < ring.count; ++k) {
            const int32_t cx = x + ring.cells[k].dx, cy = y + ring.cells[k].dy;
            if (!footprintClear(cx, cy, cls, type)) continue;
            if (keepOff > 0 && nearestEnemyBase(cx, cy) < keepOff) continue;
            const int32_t score = enemyBaseWeight(cx, cy) + 512 - iasupport::absInt(cx - cur().mainX) -
                                  iasupport::absInt(cy - cur().mainY);
            if (score > best) {
                best = score;
                bestX = cx;
                bestY = cy;
            }
        }
        if (best >= 0) {
            x = bestX;
            y = bestY;
            return 1;
        }
    }
    return 0;
}

int32_t cIA::updateSiteWorks() {
    tIaGatherData& g = cur().gather;
    int32_t result = 1;
    for (int32_t w = 0; w < g.numWork;) {
        tIaGatherWork& work = g.workList[w];
        const int32_t owner = siteOwnerAt(work.x, work.y);
        if (owner != curIa && owner != PLAYER_NEUTRAL) {
            dropSiteWork(w);
            continue;
        }
        if (work.nReq[0] == 0) {
            postSiteRequests(w);
            result = 0;
            ++w;
            continue;
        }
        const tIaStep& building = reqList[work.nReq[0]];
        switch (building.status) {
        case IAREQST_GRANTED: {
            const int32_t settled = runSiteWork(w);
            if (siteWorkStalled(w)) {
                if (!gathererAtWork(w)) {
                    dropSiteWork(w);
                    continue;
                }
                leaveLostGatherers(w);
            }
            result &= settled;
            break;
        }
        case IAREQST_FINISHED: noteSiteLoss(work.x, work.y, building.tipo); [[fallthrough]];
        case IAREQST_FAILED: dropSiteWork(w); continue;
        case IAREQST_WAITING:
        case IAREQST_TAKEN: result = 0; break;
        default: break;
        }
        ++w;
    }
    return result;
}

// Nothing to gather: no work of its own and no free site on the map that the
// player could take. A free site it knows but cannot use (an enemy's
// buildings or guards stand in its blocks) counts as none: waiting for it
// kept the player's research, attack and disposal off for good, while the
// gathering still takes the site once it can be used.
bool cIA::nothingToGather() {
    if (cur().gather.numWork != 0 || !cellGrid) return false;
    for (int32_t x = 0; x < battleMapSize.width; ++x)
        for (int32_t y = 0; y < battleMapSize.height; ++y) {
            const uint16_t id = gatherGroundObject(x, y);
            if (id != 0 && objectPool[id].tipo == iascout::kFreeSiteType && !knownUnusableSite(x, y)) return false;
        }
    return true;
}

// Whether the player remembers a site at (x, y) and cannot use it now.
bool cIA::knownUnusableSite(int32_t x, int32_t y) {
    const tPlayerState* s = gatherStateOf(curIa);
    for (int32_t i = 0; s && i < oreSiteCount(*s); ++i)
        if (s->oreList[i].x == x && s->oreList[i].y == y) return siteScore(i) < 0;
    return false;
}

void cIA::dropSiteWork(int32_t w) {
    tIaGatherData& g = cur().gather;
    for (int32_t k = 0; k < 8; ++k)
        if (g.workList[w].nReq[k] != 0) removeRequest(curIa, IAMOD_GATHER, g.workList[w].nReq[k]);
    for (int32_t k = w; k + 1 < g.numWork; ++k) g.workList[k] = g.workList[k + 1];
    g.workList[g.numWork - 1] = tIaGatherWork{};
    --g.numWork;
    renumberWorks(w);
}

void cIA::renumberWorks(int32_t from) {
    tIaGatherData& g = cur().gather;
    for (int32_t w = from < 0 ? 0 : from; w < g.numWork; ++w)
        for (int32_t k = 0; k < 8; ++k)
            if (g.workList[w].nReq[k] != 0) reorderRequest(curIa, IAMOD_GATHER, g.workList[w].nReq[k], gatherBatch(w, k));
}

void cIA::postSiteRequests(int32_t w) {
    const iascout::tGatherTypes& t = iascout::gatherTypesOf(curIa);
    tIaGatherWork& work = cur().gather.workList[w];
    work.nReq[0] = addRequest(curIa, IAMOD_GATHER, gatherTemplate(IAREQ_BUILD, gatherBatch(w, 0), work.tipoConstr, work.x, work.y));
    if (work.nReq[0] == 0 || work.tipoConstr != t.siteProcessing) return;
    if (work.nReq[1] == 0) postProcessing(w);
    for (int32_t k = kFirstGatherer; k < kFirstGatherer + difficulty + 4 && k < 8; ++k)
        if (work.nReq[k] == 0) postGatherer(w, k);
}

int32_t cIA::runSiteWork(int32_t w) {
    const iascout::tGatherTypes& t = iascout::gatherTypesOf(curIa);
    tIaGatherWork& work = cur().gather.workList[w];
    if (work.tipoConstr != t.siteProcessing) return 1;
    const int32_t processing = processingState(w);
    if (processing != kProcessingReady) {
        const tIaStep& site = reqList[work.nReq[0]];
        int32_t bx = work.x, by = work.y, dist = 256;
        if (isObjectIdInRange(site.obj)) {
            bx = objectPool[site.obj].xCel;
            by = objectPool[site.obj].yCel;
        }
        // While the processing building is on its way the gatherers wait for a
        // drop-off near the site; while none can be placed (the site is not
        // safe now) they carry to the nearest one, however far.
        if (nearestDropOff(bx, by, &dist) == 0) return 0;
        if (processing == kProcessingNotYet && dist > kDropOffReach) return 0;
    }
    const uint16_t building = reqList[work.nReq[0]].obj;
    const int32_t bx = isObjectIdInRange(building) ? objectPool[building].xCel : work.x;
    const int32_t by = isObjectIdInRange(building) ? objectPool[building].yCel : work.y;
    int32_t granted = 0;
    bool scored = false;
    int32_t score = 0;
    const auto siteUsable = [&] {
        if (!scored) score = workSiteScore(w);
        scored = true;
        return score >= 0;
    };
    for (int32_t k = kFirstGatherer; k < 8; ++k) {
        if (work.nReq[k] == 0) {
            // A gatherer whose request left the list while the site could not
            // be used (or found no room in the pool) is asked for again.
            if (k < kFirstGatherer + difficulty + 4 && siteUsable()) postGatherer(w, k);
            continue;
        }
        tIaStep& q = reqList[work.nReq[k]];
        if (q.status == IAREQST_GRANTED) {
            ++granted;
            if (isObjectIdInRange(q.obj) && objectPool[q.obj].order.order == ORDEM_GUARD)
                giveOrder(q.obj, ORDEM_GATHER, bx, by, building);
        } else if (failedOrEnded(q.status)) {
            if (q.status == IAREQST_FINISHED) noteSiteLoss(work.x, work.y, q.tipo);
            if (siteUsable()) {
                q.status = IAREQST_DEFERRED;
                q.timeOut = kGatherRetryTicks;
            }
        }
    }
    return granted > 1 ? 1 : 0;
}

void cIA::postGatherer(int32_t w, int32_t k) {
    tIaGatherWork& work = cur().gather.workList[w];
    const uint16_t type = iascout::gatherTypesOf(curIa).gatherer;
    work.nReq[k] = addRequest(curIa, IAMOD_GATHER, gatherTemplate(IAREQ_WORKER, gatherBatch(w, k), type, work.x, work.y));
}

// Whether the processing building of an M work counts as ready; a lost one
// is charged to the site and placed again while the site stays usable, and
// given up for now on a site that is not.
int32_t cIA::processingState(int32_t w) {
    tIaGatherWork& work = cur().gather.workList[w];
    if (work.nReq[1] == 0) return askProcessingAgain(w) ? kProcessingNotYet : kProcessingGivenUp;
    tIaStep& p = reqList[work.nReq[1]];
    switch (p.status) {
    case IAREQST_WAITING:
    case IAREQST_TAKEN: return kProcessingNotYet;
    case IAREQST_GRANTED: return kProcessingReady;
    case IAREQST_FINISHED: noteSiteLoss(work.x, work.y, p.tipo); [[fallthrough]];
    case IAREQST_FAILED: {
        if (workSiteScore(w) < 0) {
            // Kept failed in the list, the request would hold the work's later
            // gatherers back for good (the module serves its batches in
            // order), and dropping the work would only bring an own site back
            // at once to fail again: the request goes, and askProcessingAgain
            // posts it anew when that can succeed or holds nothing back.
            removeRequest(curIa, IAMOD_GATHER, work.nReq[1]);
            work.nReq[1] = 0;
            return kProcessingGivenUp;
        }
        int32_t x = work.x, y = work.y;
        processingPlace(*this, x, y);
        p.x = uint8_t(x);
        p.y = uint8_t(y);
        p.state = gatherGroundObject(x, y) == 0 ? 1 : 0;
        p.status = IAREQST_DEFERRED;
        p.timeOut = kGatherRetryTicks;
        return kProcessingNotYet;
    }
    default: return kProcessingReady;
    }
}

// The processing building of an M work whose request is not in the list
// (given up on a site that was not safe, or never posted for want of room
// in the pool) is asked for again once the site can be used, once one of
// the player's own stands by the site (one finished after its request
// failed would stand idle, held by nothing), or once every gatherer of the
// work is granted: waiting then holds no later request of the work back,
// and an enemy who stays near the site for good would otherwise leave the
// gatherers on the long way for the rest of the battle.
bool cIA::askProcessingAgain(int32_t w) {
    const tIaGatherWork& work = cur().gather.workList[w];
    const bool standing = reusableNear(work.x, work.y, iascout::gatherTypesOf(curIa).processing) != 0;
    if (!standing && workSiteScore(w) < 0 && !gatherersAllGranted(w)) return false;
    postProcessing(w);
    return cur().gather.workList[w].nReq[1] != 0;
}

bool cIA::gatherersAllGranted(int32_t w) {
    const tIaGatherWork& work = cur().gather.workList[w];
    bool any = false;
    for (int32_t k = 2; k < 8; ++k) {
        if (work.nReq[k] == 0) continue;
        if (reqList[work.nReq[k]].status != IAREQST_GRANTED) return false;
        any = true;
    }
    return any;
}

// Posts the processing building of work w at a place near its site.
void cIA::postProcessing(int32_t w) {
    const uint16_t type = iascout::gatherTypesOf(curIa).processing;
    tIaGatherWork& work = cur().gather.workList[w];
    int32_t x = work.x, y = work.y;
    processingPlace(*this, x, y);
    tIaStep p = gatherTemplate(IAREQ_BUILD, gatherBatch(w, 1), type, x, y);
    p.state = gatherGroundObject(x, y) == 0 ? 1 : 0;
    work.nReq[1] = addRequest(curIa, IAMOD_GATHER, p);
}

// A request of the work that failed or ended and is not asked again (its site
// is no longer usable) would stay first in the module's list for good: the
// module serves only its first batch not yet granted, so every later batch,
// and with them every later site, would wait for ever. A work with nothing
// at work any more is dropped; a site that is the player's own comes back as a
// new work at the end of the list, asking for its buildings and gatherers
// anew. Only the gatherers' requests are looked at: a failed processing
// request never waits here, as runSiteWork's processingState has taken it
// off (or asked again) the same turn, before this check.
bool cIA::siteWorkStalled(int32_t w) {
    const tIaGatherWork& work = cur().gather.workList[w];
    bool failed = false;
    for (int32_t k = kFirstGatherer; k < 8 && !failed; ++k) {
        const uint16_t r = work.nReq[k];
        failed = r != 0 && failedOrEnded(reqList[r].status);
    }
    return failed && workSiteScore(w) < 0;
}

// Some gatherer of the work is granted and the work's own processing building
// stands to take its loads.
bool cIA::gathererAtWork(int32_t w) {
    const tIaGatherWork& work = cur().gather.workList[w];
    if (work.nReq[1] == 0 || reqList[work.nReq[1]].status != IAREQST_GRANTED) return false;
    for (int32_t k = kFirstGatherer; k < 8; ++k)
        if (work.nReq[k] != 0 && reqList[work.nReq[k]].status == IAREQST_GRANTED) return true;
    return false;
}

// Dropping a work whose gatherers are still at work would send them home idle
// and its site to the end of the list, behind works that may wait for money
// only those gatherers bring in (a player who lost all but one gatherer to
// raiders stood idle with its site building and drop-off beside it). Only the
// lost gatherers' requests go; runSiteWork asks for them again once the site
// can be used.
void cIA::leaveLostGatherers(int32_t w) {
    tIaGatherWork& work = cur().gather.workList[w];
    for (int32_t k = kFirstGatherer; k < 8; ++k) {
        const uint16_t r = work.nReq[k];
        if (r == 0 || !failedOrEnded(reqList[r].status)) continue;
        removeRequest(curIa, IAMOD_GATHER, r);
        work.nReq[k] = 0;
    }
}

// Idle builders of ours (made at the depot, they stay at its entry) can shut
// a gatherer in for good: nothing orders an idle builder on, so the gatherer
// never reaches its site or its drop-off again and the income stops. Each
// idle builder beside a gatherer of ours that is shut in steps one cell away
// from it.
void cIA::freeShutInGatherers() {
    if (!cellGrid) return;
    const tIaGatherData& g = cur().gather;
    for (int32_t w = 0; w < g.numWork && w < int32_t(std::size(g.workList)); ++w)
        for (int32_t k = kFirstGatherer; k < 8; ++k) {
            const uint16_t r = g.workList[w].nReq[k];
            if (r == 0 || reqList[r].status != IAREQST_GRANTED || !isObjectIdInRange(reqList[r].obj)) continue;
            const tObject& gatherer = objectPool[reqList[r].obj];
            if (gatherer.player != curIa) continue;
            if (gathererShutIn(gatherer)) stepAsideFrom(gatherer.xNext, gatherer.yNext);
            else if (gathererBlocked(gatherer)) clearEntryOfBuilders(gatherer.order.x, gatherer.order.y);
        }
}

// A gatherer waiting for the entry of its drop-off or site waits for good
// while an idle builder of ours stands on it: builders made at the main
// building stay at its entry, which is the drop-off's too, and those beside
// them box them in (the crossroads' top-left base carried from one gatherer
// of four for the whole battle). The builder on the entry and the idle
// builders around it each park on an open cell farther off.
void cIA::clearEntryOfBuilders(int32_t ex, int32_t ey) {
    if (!cellGrid || !gatherOnMap(ex, ey)) return;
    const uint16_t onEntry = gatherGroundObject(ex, ey);
    if (onEntry == 0 || !idleBuilderOf(objectPool[onEntry], curIa)) return;
    int32_t parked[kParkedAtOnce][2];
    int32_t numParked = 0;
    auto nearParked = [&](int32_t x, int32_t y) {
        for (int32_t i = 0; i < numParked; ++i)
            if (iasupport::chebyshev(x, y, parked[i][0], parked[i][1]) <= 1) return true;
        return false;
    };
    for (int d = -1; d < 8 && numParked < kParkedAtOnce; ++d) {
        const int32_t bx = d < 0 ? ex : ex + kDirX[d], by = d < 0 ? ey : ey + kDirY[d];
        const uint16_t id = gatherGroundObject(bx, by);
        if (id == 0 || !idleBuilderOf(objectPool[id], curIa)) continue;
        bool found = false;
        for (int32_t k = kParkRingsFirst; k <= kParkRingsLast && !found; ++k)
            for (int32_t i = 0; i < 8 * k && !found; ++i) {
                int px = 0, py = 0;
                ringCell(ex, ey, k, i, px, py);
                if (!openParkingCell(px, py) || nearParked(px, py)) continue;
                iasupport::queueIaOrder(id, ORDEM_MOVE, px, py, 0);
                parked[numParked][0] = px;
                parked[numParked][1] = py;
                ++numParked;
                found = true;
            }
    }
}

void cIA::stepAsideFrom(int32_t gx, int32_t gy) {
    for (int d = 0; d < 8; ++d) {
        const int32_t x = gx + kDirX[d], y = gy + kDirY[d];
        const uint16_t id = gatherGroundObject(x, y);
        if (id == 0) continue;
        if (!idleBuilderOf(objectPool[id], curIa)) continue;
        int ax = 0, ay = 0;
        if (findFreeGroundCellAside(x, y, gx, gy, ax, ay)) iasupport::queueIaOrder(id, ORDEM_MOVE, ax, ay, 0);
    }
}

void cIA::noteSiteLoss(int32_t x, int32_t y, int32_t type) {
    tPlayerState* s = gatherStateOf(curIa);
    for (int32_t i = 0; s && i < oreSiteCount(*s); ++i)
        if (s->oreList[i].x == x && s->oreList[i].y == y) {
            s->oreList[i].zero += iasupport::priceOf(type);
            return;
        }
}

int32_t cIA::workSiteScore(int32_t w) {
    const tPlayerState* s = gatherStateOf(curIa);
    const tIaGatherWork& work = cur().gather.workList[w];
    for (int32_t i = 0; s && i < oreSiteCount(*s); ++i)
        if (s->oreList[i].x == work.x && s->oreList[i].y == work.y) return siteScore(i);
    return -1;
}

uint16_t cIA::nearestDropOff(int32_t& x, int32_t& y, int32_t* dist) {
    const iascout::tGatherTypes& t = iascout::gatherTypesOf(curIa);
    uint16_t best = 0;
    int32_t bestDist = 256;
    const uint16_t main = cur().objType[t.mainBuilding];
    if (isObjectIdInRange(main)) {
        best = main;
        bestDist = iasupport::chebyshev(objectPool[main].xCel, objectPool[main].yCel, x, y);
    }
    int32_t walked = 0;
    for (uint16_t u = cur().objType[t.processing]; u != 0 && walked < IA_OBJECTS; u = objList[u].next, ++walked) {
        const int32_t d = iasupport::chebyshev(objectPool[u].xCel, objectPool[u].yCel, x, y);
        if (d < bestDist) {
            bestDist = d;
            best = u;
        }
    }
    if (best != 0) {
        x = objectPool[best].xCel;
        y = objectPool[best].yCel;
    }
    if (dist) *dist = bestDist;
    return best;
}

// --- Salvage of wrecks -----------------------------------------------------------------

void cIA::runWreckSalvage() {
    if (difficulty == 0) return;
    tIaGatherData& g = cur().gather;
    if (g.wreckReq != 0) {
        if (failedOrEnded(reqList[g.wreckReq].status)) {
            if (g.wreckTransp != 0) removeRequest(curIa, IAMOD_GATHER, g.wreckTransp);
            removeRequest(curIa, IAMOD_GATHER, g.wreckReq);
            g.wreckTransp = g.wreckReq = 0;
            g.wreckState = 0;
            g.wreckFreeze = gatherTick() + kWreckPause;
        }
    }
    switch (g.wreckState) {
    case 0: return wreckChoose();
    case 1:
        if (g.wreckReq == 0) {
            if (gatherTick() >= g.wreckFreeze) {
                tIaStep r{};
                r.num = 1;
                r.tipo = iascout::gatherTypesOf(curIa).gatherer;
                r.request = IAREQ_WORKER;
                g.wreckReq = addRequest(curIa, IAMOD_GATHER, r);
            }
        } else if (reqList[g.wreckReq].status == IAREQST_GRANTED) {
            g.wreckState = 0;
        }
        return;
    case 2:
    case 3: return wreckTravel();
    case 4: return wreckSalvaging();
    case 5:
        if (g.wreckReq == 0 || !isObjectIdInRange(reqList[g.wreckReq].obj) || gathererCargo(objectPool[reqList[g.wreckReq].obj]) == 0)
            g.wreckState = 0;
        return;
    default: g.wreckState = 0; return;
    }
}

bool cIA::gathererHeld() const {
    const tIaGatherData& g = cur().gather;
    return g.wreckReq != 0 && reqList[g.wreckReq].status == IAREQST_GRANTED && isObjectIdInRange(reqList[g.wreckReq].obj);
}

void cIA::postBringAlong(int32_t x, int32_t y) {
    tIaGatherData& g = cur().gather;
    tIaStep r{};
    r.num = 2;
    r.numTransp = 1;
    r.transp[0] = g.wreckReq;
    r.x = uint8_t(x);
    r.y = uint8_t(y);
    r.request = IAREQ_GROUP;
    g.wreckTransp = addRequest(curIa, IAMOD_GATHER, r);
}

void cIA::wreckChoose() {
    tIaGatherData& g = cur().gather;
    int32_t x = 0, y = 0;
    if (chooseWreckTarget(x, y) == 0) {
        if (g.wreckReq != 0) removeRequest(curIa, IAMOD_GATHER, g.wreckReq);
        g.wreckReq = 0;
        return;
    }
    if (!gathererHeld()) {
        g.wreckState = 1;
        return;
    }
    postBringAlong(x, y);
    g.wreckX = uint8_t(x);
    g.wreckY = uint8_t(y);
    g.wreckState = 2;
}

void cIA::wreckTravel() {
    tIaGatherData& g = cur().gather;
    if (g.wreckTransp == 0 || !gathererHeld()) {
        g.wreckState = 0;
        return;
    }
    tIaStep& t = reqList[g.wreckTransp];
    const uint16_t gatherer = reqList[g.wreckReq].obj;
    if (t.status == IAREQST_GRANTED) {
        removeRequest(curIa, IAMOD_GATHER, g.wreckTransp);
        g.wreckTransp = 0;
        if (g.wreckState == 2) {
            giveOrder(gatherer, ORDEM_GATHER, g.wreckX, g.wreckY, 0);
            g.wreckState = 4;
        } else {
            giveOrder(gatherer, ORDEM_RETURN, 0, 0, 0);
            g.wreckState = 5;
        }
    } else if (t.status == IAREQST_FAILED) {
        t.status = IAREQST_DEFERRED;
        t.timeOut = kGatherRetryTicks;
    } else if (t.status == IAREQST_FINISHED) {
        removeRequest(curIa, IAMOD_GATHER, g.wreckTransp);
        g.wreckTransp = 0;
        g.wreckState = 0;
    }
}

void cIA::wreckSalvaging() {
    tIaGatherData& g = cur().gather;
    if (!gathererHeld()) {
        g.wreckState = 0;
        return;
    }
    const uint16_t gatherer = reqList[g.wreckReq].obj;
    const tObject& o = objectPool[gatherer];
    if (o.order.order == ORDEM_GATHER) {
        const uint16_t target = o.order.obj;
        const bool gone = isObjectIdInRange(target) && objectLists && objectLists->isLive(target) &&
                          objectPool[target].tipo != iascout::kWreckType;
        if (!gone && o.stMoveGuard != ST_GUARD_BLOCKED) return;
        const uint16_t wreck = findWreckInSector(g.wreckX / 8, g.wreckY / 8);
        if (wreck == 0) {
            g.wreckState = 0;
            return;
        }
        giveOrder(gatherer, ORDEM_GATHER, objectPool[wreck].xCel, objectPool[wreck].yCel, wreck);
    } else if (o.order.order == ORDEM_RETURN) {
        const bool stuck = (o.state == ST_CALC_RETURN && o.stateTimer != 0) ||
                           (o.state == ST_INIT_RETURN && o.stMoveGuard == ST_GUARD_BLOCKED);
        if (!stuck) return;
        int32_t x = o.xCel, y = o.yCel;
        if (nearestDropOff(x, y, nullptr) == 0) {
            g.wreckState = 0;
            return;
        }
        postBringAlong(x, y);
        g.wreckState = 3;
    } else {
        g.wreckState = 0;
    }
}

int32_t cIA::chooseWreckTarget(int32_t& x, int32_t& y) {
    const tPlayerState* s = gatherStateOf(curIa);
    if (!s || battleMapSize.width < 8) return 0;
    int32_t best = -1, bsx = 0, bsy = 0;
    for (int32_t sx = 0; sx < sectorColumns(); ++sx)
        for (int32_t sy = 0; sy < sectorRows(); ++sy) {
            const int32_t wrecks = uint16_t(s->sectors[sx][sy].scrap);
            if (wrecks == 0) continue;
            const int32_t safety = wreckSectorSafety(sx, sy);
            const int32_t factor = dropOffFactor(sx, sy);
            if (safety < 0 || factor < 0) continue;
            const int32_t score = safety + wrecks + factor;
            if (score > best) {
                best = score;
                bsx = sx;
                bsy = sy;
            }
        }
    if (best < 0) return 0;
    const uint16_t wreck = findWreckInSector(bsx, bsy);
    if (wreck == 0) return 0;
    int cx = objectPool[wreck].xCel, cy = objectPool[wreck].yCel;
    findFreeGroundCell(cx, cy);
    x = cx;
    y = cy;
    return 1;
}

int32_t cIA::wreckSectorSafety(int32_t sx, int32_t sy) {
    const tPlayerState* s = gatherStateOf(curIa);
    if (!s) return -1;
    int32_t sum = 0;
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy) {
            const int32_t nx = sx + dx, ny = sy + dy;
            if (nx < 0 || ny < 0 || nx >= sectorColumns() || ny >= sectorRows()) continue;
            const tReconSector& c = s->sectors[nx][ny];
            if (c.hostileFireGround != 0) return -1;
            sum += (dx == 0 && dy == 0 ? 2 : 1) * int32_t(uint16_t(c.friendlyFireGround));
        }
    return sum;
}

int32_t cIA::dropOffFactor(int32_t sx, int32_t sy) {
    int32_t x = 8 * sx + 4, y = 8 * sy + 4, d = 256;
    nearestDropOff(x, y, &d);
    return d < 33 ? (32 - d) * 1000 / 32 : -1;
}

uint16_t cIA::findWreckInSector(int32_t sx, int32_t sy) {
    if (!cellGrid) return 0;
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 8; ++j) {
            const int32_t x = 8 * sx + i, y = 8 * sy + j;
            const uint16_t id = gatherGroundObject(x, y);
            if (id == 0 || objectPool[id].tipo != iascout::kWreckType) continue;
            for (const tPlacementOffset& a : kWreckApproach) {
                const int32_t ax = x + a.dx, ay = y + a.dy;
                if (gatherOnMap(ax, ay) && !(cellGrid->word(ax, ay) & CELL_RESERV_TER) && cellGrid->terrainClass(ax, ay) == 0)
                    return id;
            }
        }
    return 0;
}
