// The computer player's energy module: finds the worst-supplied base (side 0)
// or the player's balance (side 1), upgrades a plant, builds one or a relay,
// and demolishes one surplus plant at a time when power is plentiful.
#include <climits>

#include "ai/ia_upkeep.h"
#include "world/economy/power_grid.h"
#include "world/works/upkeep_production.h"
#include "world/map/cell_grid.h"

using namespace iasupport;
using namespace iaupkeep;

namespace {

constexpr int32_t kActBelow = 282;      // below it the module plans a plant
constexpr int32_t kUrgentAtMost = 192;  // at or below it the need is urgent
// Lies above kActBelow, so a demolition that keeps this ratio does not by itself bring the network
// down to where a new plant is planned.
constexpr int32_t kPlantSurplusFrom = 320;   // a plant may go while the rest keeps this
constexpr int32_t kAffordTicks = 120;
// Rest for a base when neither a relay, an upgrade nor a new plant could be requested;
// kBaseRestFailed applies when a posted request failed later.
constexpr int32_t kBaseRestUnhelped = 450;
constexpr int32_t kBaseRestFailed = 150;
constexpr int32_t kDemolishRestNone = 75;
constexpr int32_t kDemolishRestFailed = 150;
constexpr uint16_t kNoBase = 0xFFFF;

constexpr uint16_t kHumanPlant = 22, kHumanPlantAdvanced = 23, kRelay = 24;
constexpr uint16_t kRobotPlant = 47, kRobotPlantAdvanced = 48;
constexpr int32_t kResearchHumanAdvanced = 13, kResearchRobotAdvanced = 93;

// Work states.
constexpr uint16_t kPlanRobot = 0, kPlanBases = 1, kWaiting = 2, kWaitingUrgent = 3;

// Calls visit(x, y) for each cell of ring r around (cx, cy), from its corner
// (-r, -r) along +x, then +y, -x and -y; cells off the grid are skipped.
template <class Visit>
void walkRing(int32_t cx, int32_t cy, int32_t r, Visit visit) {
    // Checks against the 256 by 256 grid, not the size of the battle map, so visitors still have
    // to test whether a cell is usable.
    const auto at = [&](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < 256 && y < 256) visit(x, y);
    };
    // Each side stops one cell short of its end, so every corner is visited once and a ring has 8r
    // cells; r = 1 gives the eight neighbours. The order matters to callers that keep the first of
    // equally scored cells. A ring of 0 visits nothing.
    for (int32_t k = -r; k < r; ++k) at(cx + k, cy - r);
    for (int32_t k = -r; k < r; ++k) at(cx + r, cy + k);
    for (int32_t k = r; k > -r; --k) at(cx + k, cy + r);
    for (int32_t k = r; k > -r; --k) at(cx - r, cy + k);
}

int32_t powerRadius(int32_t type) { return typeInfoOrEmpty(type).sight; }

int32_t demandOf(uint16_t id) {
    int32_t demand = 0;
    if (powerGrid) powerGrid->query(id, nullptr, &demand, nullptr);
    return demand;
}

// Without a power grid the ratio is 0xFFFF, far above kActBelow, so a missing grid reads as ample
// supply.
int32_t networkRatio(int32_t net) {
    return powerGrid ? powerRatio(powerGrid->networkProduction(net), powerGrid->networkDemand(net)) : 0xFFFF;
}

int32_t networkOf(uint16_t id) { return powerGrid ? powerGrid->group(id) : 0; }

// Enters a network once, after the entries whose ratio is lower or equal.
void enterNetwork(tIaPowerRecord& rec, int32_t net) {
    for (int32_t i = 0; i < rec.numNet; ++i)
        if (rec.net[i] == net) return;
    // When the list is full, further networks are dropped, even if their ratio is lower than those
    // already entered.
    if (rec.numNet >= tIaPowerRecord::kNetworks) return;
    const int32_t ratio = networkRatio(net);
    int32_t at = rec.numNet;
    // Insertion from the back: with ratios 200 and 300 entered, a network at 250 moves the 300 up
    // and takes the middle. The weakest network therefore stands at net[0], which analyseBasePower
    // and planBasePlant rely on.
    while (at > 0 && networkRatio(rec.net[at - 1]) > ratio) {
        rec.net[at] = rec.net[at - 1];
        --at;
    }
    rec.net[at] = net;
    ++rec.numNet;
}

bool baseIndexValid(uint16_t base) { return base < kBases; }

}  // namespace

void cIA::energyModule() {
    tIaModule& m = module(IAMOD_ENERGY);
    tIaEnergyData& e = cur().energy;
    const bool robot = sideOfPlayer(curIa) == 1;
    if (m.st == 1) {
        if (cur().agLev <= IALEVEL_PASSIVE) {
            m.st = 0;
            return;
        }
        m.st = 12;
        m.period = 5;
        m.prior = 90;
        m.intelMod.tipo = IA_NO_INTEL_WISH;
        m.pesqMod.pesq = 0;
        e = tIaEnergyData{};
        e.demolishState = 1;
        // The robot side plans for its whole supply at once and needs one job; the other side gets
        // one job per base in trouble, more of them at higher difficulty, with energyModule and
        // the planners using at most three.
        e.numWork = uint8_t(robot ? 1 : difficulty + 1);
        for (tIaEnergyWork& w : e.work) {
            w.state = robot ? kPlanRobot : kPlanBases;
            w.base = kNoBase;
        }
        return;
    }
    if (m.st != 12) return;
    const int32_t works = e.numWork < 3 ? e.numWork : 3;
    bool urgent = false;
    for (int32_t w = 0; w < works; ++w) {
        runEnergyWork(w);
        // Read after the job has run, so an urgent request posted in this very run already raises
        // the module's priority below.
        urgent = urgent || e.work[w].state == kWaitingUrgent;
    }
    m.prior = urgent ? 100 : 90;
    runDemolish();
}

void cIA::runEnergyWork(int32_t w) {
    switch (cur().energy.work[w].state) {
    case kPlanRobot: return planRobotPlant(w);
    case kPlanBases: return planBasePlant(w);
    case kWaiting:
    // Both waits are followed alike; urgency shows in the module's priority and nowhere else.
    case kWaitingUrgent: return followEnergyWork(w);
    default: break;
    }
}

uint16_t cIA::postEnergyRequest(uint8_t kind, uint16_t num, uint16_t type, int32_t x, int32_t y, uint16_t plant,
                                uint8_t state) {
    tIaStep r{};
    r.request = kind;
    r.num = num;
    r.tipo = type;
    // The coordinates are cut to 8 bits, which suits cells from walkRing, as those lie between 0
    // and 255.
    r.x = uint8_t(x);
    r.y = uint8_t(y);
    r.state = state;
    if (plant != 0) {
        r.transp[0] = plant;
        r.numTransp = 1;
    }
    return addRequest(curIa, IAMOD_ENERGY, r);
}

// Treats all robot buildings as a single supply. Slot 0 of baseFree serves as its rest timer,
// although no particular base is meant.
void cIA::planRobotPlant(int32_t w) {
    tIaEnergyData& e = cur().energy;
    const int32_t now = tickNow();
    if (e.baseFree[0] > now) return;
    tIaPowerRecord rec;
    robotPowerTotals(rec);
    if (rec.ratio >= kActBelow) return;
    const bool affordable = ticksToAfford(priceOf(kRobotPlantAdvanced)) < kAffordTicks;
    // An upgrade is preferred over a new plant, but it needs the price of the advanced type within
    // reach and a basic plant in the player's own pool.
    const uint16_t plant = affordable ? bestPlantOfNetwork(kFirstPowerPool + curIa) : 0;
    uint16_t r = 0;
    if (plant != 0) {
        const tObject& o = objectPool[plant];
        // A demolish request that names the advanced type is the upgrade; runDemolish posts 0 in
        // that field for a plain removal.
        r = postEnergyRequest(IAREQ_DEMOLISH, 1, kRobotPlantAdvanced, o.xCel, o.yCel, plant, 0);
    } else {
        const uint16_t type =
            affordable && researchDone(kResearchRobotAdvanced, curIa) ? kRobotPlantAdvanced : kRobotPlant;
        int32_t x = cur().mainX, y = cur().mainY;
        if (!placeRobotPlant(x, y)) {
            x = cur().mainX;
            y = cur().mainY;
        }
        r = postEnergyRequest(IAREQ_BUILD, 1, type, x, y, 0, 1);
    }
    if (r == 0) return;  // the pool is full: planned again next run
    e.work[w].nReq = r;
    e.work[w].state = rec.ratio <= kUrgentAtMost ? kWaitingUrgent : kWaiting;
    // Base 0 makes followEnergyWork put the rest after a failure into baseFree[0], the timer
    // tested at the top of this method.
    e.work[w].base = 0;
}

// Picks the worst-supplied base that is neither resting nor in another job's hands, then tries the
// remedies in order until one request is accepted.
void cIA::planBasePlant(int32_t w) {
    tIaEnergyData& e = cur().energy;
    const tPlayerState* ps = players ? players->state(curIa) : nullptr;
    if (!ps) return;
    const int32_t now = tickNow();
    const int32_t works = e.numWork < 3 ? e.numWork : 3;
    int32_t worst = -1;
    tIaPowerRecord rec;
    const int32_t bases = ps->numBases < kBases ? ps->numBases : kBases;
    for (int32_t b = 0; b < bases; ++b) {
        if (ps->baseList[b].numConstr == 0 || e.baseFree[b] > now) continue;
        // A base belongs to one job from the moment its request is posted until followEnergyWork
        // releases it; without this test two jobs would answer the same shortage.
        bool taken = false;
        for (int32_t k = 0; k < works; ++k) taken = taken || e.work[k].base == b;
        if (taken) continue;
        tIaPowerRecord r;
        analyseBasePower(b, r);
        if (r.ratio >= kActBelow) continue;
        // The lowest ratio wins; on equal ratios the base with the larger demand does.
        if (worst < 0 || r.ratio < rec.ratio || (r.ratio == rec.ratio && r.need > rec.need)) {
            worst = b;
            rec = r;
        }
    }
    if (worst < 0) return;
    const bool affordable = ticksToAfford(priceOf(kHumanPlantAdvanced)) < kAffordTicks;
    const uint16_t newType =
        affordable && researchDone(kResearchHumanAdvanced, curIa) ? kHumanPlantAdvanced : kHumanPlant;
    const auto upgrade = [&](uint16_t plant) {
        const tObject& o = objectPool[plant];
        return postEnergyRequest(IAREQ_DEMOLISH, 1, kHumanPlantAdvanced, o.xCel, o.yCel, plant, 0);
    };
    // Starts from the network's centre as the grid reports it. A result of 0 can mean no linking
    // site or a full request pool, and the caller rests the base in both cases.
    const auto plantNear = [&](int32_t net) -> uint16_t {
        const tNetworkInfo info = powerGrid ? powerGrid->networkInfo(net) : tNetworkInfo{};
        int32_t x = info.x, y = info.y;
        if (!placePlantNear(x, y, info.spread, net)) return 0;
        const uint16_t r = postEnergyRequest(IAREQ_BUILD, 1, newType, x, y, 0, 1);
        return r;
    };
    uint16_t r = 0;
    bool rest = false;
    // The flag means the base's own sums set the ratio, so no single network is to blame. Each of
    // its networks is tried, weakest first, with an upgrade before a new plant.
    if (rec.flag) {
        for (int32_t i = 0; i < rec.numNet && r == 0; ++i) {
            const uint16_t plant = affordable ? bestPlantOfNetwork(rec.net[i]) : 0;
            r = plant != 0 ? upgrade(plant) : plantNear(rec.net[i]);
        }
        // With no network at all nothing was tried, so the base gets no rest and is looked at
        // again on the next run.
        rest = r == 0 && rec.numNet > 0;
    } else {
        // An unflagged record holds at least one network, since analyseBasePower leaves the flag
        // clear only after comparing with net[0]. That also means the power grid exists here.
        const int32_t weak = rec.net[0];
        const tNetworkInfo wi = powerGrid ? powerGrid->networkInfo(weak) : tNetworkInfo{};
        const int32_t relayReach = 2 * powerRadius(kRelay);
        for (int32_t i = 1; i < rec.numNet && r == 0; ++i) {
            const int32_t n = rec.net[i];
            // A relay helps if both networks together cover their joint demand: production 300 +
            // 100 against demand 250 + 140 passes, as 400 is at least 390. Here rec holds the weak
            // network's figures.
            if (int64_t(powerGrid->networkProduction(n)) + rec.production <
                int64_t(powerGrid->networkDemand(n)) + rec.need)
                continue;
            const tNetworkInfo ni = powerGrid->networkInfo(n);
            // Skips pairs too far apart for one relay. With spreads 6 and 5 and a relay radius of
            // 4 the limit is 6 + 5 + 8 = 19, so centres 20 cells apart on either axis are passed
            // over.
            if (chebyshev(wi.x, wi.y, ni.x, ni.y) > wi.spread + ni.spread + relayReach) continue;
            int32_t x = (wi.x + ni.x) / 2, y = (wi.y + ni.y) / 2;
            if (placeRelay(x, y, n, weak)) r = postEnergyRequest(IAREQ_BUILD, 1, kRelay, x, y, 0, 0);
        }
        // No relay was possible, so the weak network has to be strengthened itself, by an upgrade
        // or a new plant.
        if (r == 0) {
            const uint16_t plant = affordable ? bestPlantOfNetwork(weak) : 0;
            r = plant != 0 ? upgrade(plant) : plantNear(weak);
            rest = r == 0;
        }
    }
    if (rest) e.baseFree[worst] = now + kBaseRestUnhelped;
    if (r == 0) return;
    e.work[w].nReq = r;
    e.work[w].state = rec.ratio <= kUrgentAtMost ? kWaitingUrgent : kWaiting;
    e.work[w].base = uint16_t(worst);
}

// Ends a job once its request has failed, been granted or finished, and sends it back to planning;
// in any other status the job keeps waiting.
void cIA::followEnergyWork(int32_t w) {
    tIaEnergyData& e = cur().energy;
    tIaEnergyWork& work = e.work[w];
    const uint16_t planning = sideOfPlayer(curIa) == 1 ? kPlanRobot : kPlanBases;
    const tIaStep* q = requestAt(*this, work.nReq);
    if (!q) {
        work.nReq = 0;
        work.state = planning;
        return;
    }
    if (q->status == IAREQST_FAILED) {
        // A plant whose cell was taken is planned again at once; any other
        // failure lets the base rest.
        const bool cellTaken = q->request == IAREQ_BUILD && !footprintClear(q->x, q->y, footprintClass(q->tipo), q->tipo);
        // The index test keeps kNoBase from being used as a slot. When the cell was taken the base
        // gets no rest, so the next run can choose another site.
        if (!cellTaken && baseIndexValid(work.base)) e.baseFree[work.base] = tickNow() + kBaseRestFailed;
    } else if (q->status != IAREQST_GRANTED && q->status != IAREQST_FINISHED) {
        return;
    }
    // Everything needed from the request is read before this point, because q refers to the entry
    // being removed. Clearing the base afterwards lets any job take it again.
    removeRequest(curIa, IAMOD_ENERGY, work.nReq);
    work.nReq = 0;
    work.state = planning;
    work.base = kNoBase;
}

// Measures the base in two ways, by the sums over its own buildings and by its weakest network,
// and reports the lower ratio with the matching production and demand.
void cIA::analyseBasePower(int32_t base, tIaPowerRecord& rec) {
    rec = tIaPowerRecord{};
    const tPlayerState* ps = players ? players->state(curIa) : nullptr;
    if (!ps || base < 0 || base >= kBases) return;
    const tBaseNode* nodes = players->nodes();
    int64_t production = 0, demand = 0;
    int32_t walked = 0;
    // The walk counter bounds the loop by the number of nodes, so it ends even if the links form a
    // ring.
    for (uint16_t n = ps->baseList[base].ptConstr; n != 0 && n < kBaseNodes && walked < kBaseNodes;
         n = nodes[n].next, ++walked) {
        const uint16_t id = nodes[n].id;
        if (!isObjectIdInRange(id) || typeInfoOrEmpty(objectPool[id].tipo).side != 0) continue;
        production += powerAmount(id);
        demand += demandOf(id);
        const int32_t net = networkOf(id);
        // A building outside any network still counts in the sums above, but it sets the flag, so
        // the base is judged by those sums.
        if (net == 0) {
            rec.flag = 1;
            continue;
        }
        const tNetworkInfo info = powerGrid->networkInfo(net);
        if (players->relation(info.owner, curIa) == STATUS_ALLY) enterNetwork(rec, net);
    }
    const int32_t baseRatio = powerRatio(production, demand);
    // With a base ratio of 300 and a weakest network at 250, the network's figures are reported
    // and the flag stays 0. With a base ratio of 200 the base's own sums are reported and the flag
    // is set.
    if (rec.flag == 0 && rec.numNet > 0 && baseRatio >= networkRatio(rec.net[0])) {
        rec.ratio = networkRatio(rec.net[0]);
        rec.production = powerGrid->networkProduction(rec.net[0]);
        rec.need = powerGrid->networkDemand(rec.net[0]);
        return;
    }
    rec.flag = 1;
    rec.ratio = baseRatio;
    rec.production = int32_t(production);
    rec.need = int32_t(demand);
}

void cIA::robotPowerTotals(tIaPowerRecord& rec) {
    rec = tIaPowerRecord{};
    int64_t production = 0, demand = 0;
    for (int32_t t = 0; t < IA_UNIT_TYPES; ++t) {
        const tTypeInfo& info = typeInfoOrEmpty(t);
        if (info.kind != TYPEKIND_BUILDING || info.side != 1) continue;
        forEachOwned(*this, t, [&](uint16_t id) {
            // Buildings inside a carrier are left out of both production and demand.
            if (insideCarrier(objectPool[id])) return;
            production += powerAmount(id);
            demand += demandOf(id);
        });
    }
    rec.ratio = powerRatio(production, demand);
    rec.production = int32_t(production);
    rec.need = int32_t(demand);
    rec.flag = 1;
}

uint16_t cIA::bestPlantOfNetwork(int32_t net) {
    const bool robot = sideOfPlayer(curIa) == 1;
    // Returning 0 here makes the planners build a new plant instead of upgrading an old one.
    if (difficulty == 0 || !researchDone(robot ? kResearchRobotAdvanced : kResearchHumanAdvanced, curIa)) return 0;
    const uint16_t type = robot ? kRobotPlant : kHumanPlant;
    uint16_t best = 0;
    int32_t bestScore = INT_MIN;
    forEachOwned(*this, type, [&](uint16_t id) {
        const tObject& o = objectPool[id];
        if (networkOf(id) != net) return;
        // Ring 0 adds the same 25600 points to every plant, so edge distance, high ground and the
        // enemy base weight decide. On a tie the first plant found stays.
        const int32_t score = powerSiteScore(o.xCel, o.yCel, 0, type);
        if (best == 0 || score > bestScore) {
            best = id;
            bestScore = score;
        }
    });
    return best;
}

int32_t cIA::powerSiteScore(int32_t x, int32_t y, int32_t ring, int32_t type) {
    const int32_t gx = std::min(x, battleMapSize.width - 1 - x), gy = std::min(y, battleMapSize.height - 1 - y);
    const int32_t g = std::min(gx, gy);
    // Cells near the map edge are favoured: 960 points at the edge, 740 at distance 11, nothing
    // from 12 on.
    int32_t score = g < 12 ? (48 - g) * 20 : 0;
    // Each ring further out costs 100 points, so the 1000 for high ground below outweighs up to
    // nine extra rings.
    score += (256 - ring) * 100;
    if ((type == kHumanPlant || type == kRobotPlant) && cellGrid && cellGrid->highGround(x, y)) score += 1000;
    return score + enemyBaseWeight(x, y);
}

// Scores every clear cell around the network's centre and takes the best one whose plant would
// link to it. The position is overwritten on success alone, after the walk that uses it as its
// centre.
int32_t cIA::placePlantNear(int32_t& x, int32_t& y, int32_t spread, int32_t net) {
    const int32_t cls = footprintClass(kHumanPlant);
    const int32_t d = powerRadius(kHumanPlant);
    if (spread + d <= 1 || !powerGrid) return 0;
    int32_t best = -1, bestX = 0, bestY = 0;
    for (int32_t r = 1; r <= spread + d - 1; ++r)
        walkRing(x, y, r, [&](int32_t cx, int32_t cy) {
            if (!footprintClear(cx, cy, cls, kHumanPlant)) return;
            const int32_t score = powerSiteScore(cx, cy, r, kHumanPlant);
            // Starting best at -1 rules out cells with a negative score. The link is tested last,
            // for cells that would beat the current best.
            if (score > best && powerGrid->wouldLink(cx, cy, d, net, 0)) {
                best = score;
                bestX = cx;
                bestY = cy;
            }
        });
    if (best < 0) return 0;
    x = bestX;
    y = bestY;
    return 1;
}

int32_t cIA::placeRelay(int32_t& x, int32_t& y, int32_t netA, int32_t netB) {
    if (!powerGrid) return 0;
    int32_t sx = x, sy = y;
    // The search moves copies, so the caller's midpoint stays untouched if the site found would
    // not join both networks.
    searchSite(sx, sy, kRelay);
    if (!powerGrid->wouldLink(sx, sy, powerRadius(kRelay), netA, netB)) return 0;
    x = sx;
    y = sy;
    return 1;
}

int32_t cIA::placeRobotPlant(int32_t& x, int32_t& y) {
    const int32_t width = battleMapSize.width;
    if (width <= 1) return 0;
    const int32_t cls = footprintClass(kRobotPlant);
    int32_t best = INT_MIN, bestX = 0, bestY = 0, firstUsable = -1;
    for (int32_t r = 1; r < width; ++r) {
        // Six more rings are searched after the first usable one, since a further cell can still
        // score higher: with a first hit in ring 3 the search ends after ring 9. This site needs
        // no link to a network.
        if (firstUsable >= 0 && r > firstUsable + 6) break;
        walkRing(x, y, r, [&](int32_t cx, int32_t cy) {
            if (!footprintClear(cx, cy, cls, kRobotPlant)) return;
            if (firstUsable < 0) firstUsable = r;
            const int32_t score = powerSiteScore(cx, cy, r, kRobotPlant);
            if (score > best) {
                best = score;
                bestX = cx;
                bestY = cy;
            }
        });
    }
    if (firstUsable < 0) return 0;
    x = bestX;
    y = bestY;
    return 1;
}

// Handles one plant at a time: state 1 chooses a plant and posts the request, any other state
// waits for its outcome.
void cIA::runDemolish() {
    if (difficulty == 0) return;
    tIaEnergyData& e = cur().energy;
    const int32_t now = tickNow();
    if (e.demolishState == 1) {
        if (e.freezeDemolish > now) return;
        const uint16_t plant = chooseDemolition();
        uint16_t r = 0;
        if (plant != 0) {
            const tObject& o = objectPool[plant];
            r = postEnergyRequest(IAREQ_DEMOLISH, 2, 0, o.xCel, o.yCel, plant, 0);
        }
        // No plant to spare and no room for the request lead to the same rest.
        if (r == 0) {
            e.freezeDemolish = now + kDemolishRestNone;
            return;
        }
        e.objDemolish = plant;
        e.demolishReq = r;
        e.demolishState = 2;
        return;
    }
    const int32_t status = requestStatus(*this, e.demolishReq);
    // A failure adds a rest before the next choice; success does not, so the next run may choose
    // again. A negative status also ends the wait.
    if (status == IAREQST_FAILED) e.freezeDemolish = now + kDemolishRestFailed;
    else if (status != IAREQST_GRANTED && status != IAREQST_FINISHED && status >= 0) return;
    removeRequest(curIa, IAMOD_ENERGY, e.demolishReq);
    e.objDemolish = 0;
    e.demolishReq = 0;
    e.demolishState = 1;
}

uint16_t cIA::chooseDemolition() {
    uint16_t best = 0;
    int32_t bestScore = INT_MAX;
    // The lowest-scoring plant among those whose removal keeps the ratio.
    const auto offer = [&](uint16_t id, int64_t production, int64_t demand) {
        const tObject& o = objectPool[id];
        // Without demand any plant may go; otherwise the ratio is worked out as if this plant were
        // already gone.
        if (demand != 0 && powerRatio(production - powerAmount(id), demand) < kPlantSurplusFrom) return;
        const int32_t score = powerSiteScore(o.xCel, o.yCel, 0, o.tipo);
        if (score < bestScore) {
            best = id;
            bestScore = score;
        }
    };
    if (sideOfPlayer(curIa) == 1) {
        tIaPowerRecord totals;
        robotPowerTotals(totals);
        const int32_t pool = kFirstPowerPool + curIa;
        int64_t production = totals.production, demand = totals.need;
        int32_t ratio = totals.ratio;
        // Uses the lower of the player's total ratio and that of the pool, so a plant goes only if
        // the tighter figure allows it.
        if (powerGrid && networkRatio(pool) < ratio) {
            ratio = networkRatio(pool);
            production = powerGrid->networkProduction(pool);
            demand = powerGrid->networkDemand(pool);
        }
        if (ratio < kPlantSurplusFrom) return 0;
        // Basic plants are offered first; the advanced ones are considered when no basic plant
        // qualifies.
        for (uint16_t type : {kRobotPlant, kRobotPlantAdvanced}) {
            forEachOwned(*this, type, [&](uint16_t id) {
                if (networkOf(id) != 0) offer(id, production, demand);
            });
            if (best != 0) return best;
        }
        return 0;
    }
    const tPlayerState* ps = players ? players->state(curIa) : nullptr;
    if (!ps || !powerGrid) return 0;
    const tIaEnergyData& e = cur().energy;
    const int32_t works = e.numWork < 3 ? e.numWork : 3;
    const int32_t bases = ps->numBases < kBases ? ps->numBases : kBases;
    for (uint16_t type : {kHumanPlant, kHumanPlantAdvanced}) {
        for (int32_t b = 0; b < bases; ++b) {
            if (ps->baseList[b].numConstr == 0) continue;
            // A base with a supply job under way is skipped, so no plant is taken from it while
            // that job is adding power.
            bool taken = false;
            for (int32_t k = 0; k < works; ++k) taken = taken || e.work[k].base == b;
            if (taken) continue;
            tIaPowerRecord rec;
            analyseBasePower(b, rec);
            // A flagged record describes the base's own sums rather than a network, which is no
            // basis for removing a plant.
            if (rec.ratio < kPlantSurplusFrom || rec.flag != 0 || rec.numNet == 0) continue;
            for (int32_t i = 0; i < rec.numNet; ++i) {
                const int32_t net = rec.net[i];
                if (powerGrid->networkInfo(net).owner != curIa) continue;
                // Plants are matched by network, not by base, so one standing in another base on
                // the same network can be offered too. A network met again through a second base
                // does no harm, as an equal score does not replace the best.
                forEachOwned(*this, type, [&](uint16_t id) {
                    if (networkOf(id) == net)
                        offer(id, powerGrid->networkProduction(net), powerGrid->networkDemand(net));
                });
            }
        }
        if (best != 0) return best;
    }
    return 0;
}
