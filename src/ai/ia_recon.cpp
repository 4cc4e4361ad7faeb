// The computer player's reconnaissance module: one scout touring the least
// dangerous unexplored sectors, sight and fog wishes for the espionage
// module, and the count of an enemy's mobile forces after a sight.
#include <algorithm>
#include <climits>
#include <cstring>

#include "objects/object_lists.h"
#include "ai/ia.h"
#include "ai/ia_scout_gather.h"
#include "ai/ia_support.h"
#include "base/random.h"
#include "world/combat/weapons.h"
#include "world/economy/research_advice.h"
#include "world/economy/research_tree.h"
#include "world/intel/reconnaissance.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_handlers.h"
#include "world/works/building_work.h"
#include "world/orders/order_start.h"

namespace {

// The scout cycle runs from none to requested to touring and back. None must stay zero, because
// the module's start clears the whole record with memset and relies on that to mean no scout.
constexpr uint8_t kScoutNone = 0;
constexpr uint8_t kScoutRequested = 1;
constexpr uint8_t kScoutTouring = 2;
constexpr int32_t kReconFirstPass = 9;
constexpr int32_t kReconAfterReset = 10;
// Each wish kind has a second number for a player of side 1. Fog wishes carry a cell in x and y,
// sight wishes a player in plAlvo.
constexpr uint8_t kSpyFog = 1, kSpyFogRobot = 7, kSpySight = 3, kSpySightRobot = 9;
constexpr uint16_t kReconWishPriority = 1000;
// As the type in a scout request, this number means that the building is to make a hologram, not
// that the building itself is the scout.
constexpr uint16_t kHologramBuilding = 36;
constexpr int32_t kHologramResearch = 105;
// Charges are compared in 16.16 fixed point, so this is 100 whole points.
constexpr int32_t kScoutFullCharge = 100 << 16;
// Searched from left to right: the first type the player owns a unit of becomes the model.
constexpr uint16_t kHologramModelTypes[8] = {11, 10, 33, 32, 8, 9, 34, 35};
// Corner cell of each quadrant of a sector, and the quadrants each of the
// eight neighbours (iasupport order) counts for.
constexpr int32_t kQuadCornerX[4] = {0, 7, 7, 0};
constexpr int32_t kQuadCornerY[4] = {0, 0, 7, 7};
// Two numbers mean the neighbour counts for both quadrants, while -1 fills the place of a missing
// second one and is skipped by the counting loop.
constexpr int8_t kNeighbourQuads[8][2] = {{0, 1}, {1, -1}, {1, 2}, {2, -1}, {2, 3}, {3, -1}, {3, 0}, {0, -1}};

// A wished research outbids the tree's own advice by this much.
constexpr int32_t kScoutResearchBonus = 300;

int32_t reconTick() { return iasupport::tickNow(); }

bool reconResearched(int32_t research, int32_t player) {
    return researchTree && researchTree->isCompleted(research, player) != 0;
}

tPlayerState* reconStateOf(int32_t player) { return players ? players->state(player) : nullptr; }

// Indexes without a range check, so callers must pass a sector inside sectorColumns() and
// sectorRows().
bool reconExplored(const tPlayerState& s, int32_t sx, int32_t sy) { return (s.sectors[sx][sy].flags & RECON_EXPLORED) != 0; }

bool isHologramUnit(const tObject& o) { return (o.flags & OBJF_HOLOGRAM) != 0; }

// Units of the player counted by the statistics, over the listed types.
int32_t hologramPopulation(int32_t player, int32_t first, int32_t last) {
    // Both ends of the range are counted. The caller must have checked that players exists.
    int32_t n = 0;
    for (int32_t t = first; t <= last; ++t) n += players->statistic(STAT_TOTAL, t, player);
    return n;
}

// Weapon slot rate: damage per reload step, 16 bits wide.
int32_t weaponSlotRate(uint16_t id, int32_t slot, int32_t factor) {
    // Multiplying before dividing keeps small rates: damage 10, factor 15 and reload 40 give 150 /
    // 40 = 3, while dividing first would give 0. A zero reload yields no rate instead of a
    // division by zero.
    const int32_t reload = weaponReload(id, slot);
    if (reload == 0) return 0;
    return iascout::wrap16(weaponDamage(id, slot) * factor / reload);
}

bool hasMainWeaponRow(int32_t type) {
    return (type >= 0 && type <= 11) || (type >= 25 && type <= 35) || (type >= 49 && type <= 51);
}

// In the result bit 1 means the weapon reaches ground and bit 2 air. The research tested is that
// of the unit's techOwner, which need not be its current player; type 10 needs none.
int32_t secondWeaponLayers(const tObject& o) {
    const uint8_t mask = typeInfoOrEmpty(o.tipo).weaponMask[1] & 3;
    switch (o.tipo) {
    case 9: return reconResearched(41, o.techOwner) ? mask : 0;
    case 28: return reconResearched(114, o.techOwner) ? mask : 0;
    case 33: return reconResearched(116, o.techOwner) ? mask : 0;
    case 10: return mask;
    default: return 0;
    }
}

}  // namespace

// One pass serves the scout first and then the module's single intelligence wish. A wish still
// waiting blocks new ones; otherwise an overdue site or player comes first, and fog is considered
// only when neither is due.
void cIA::reconModule() {
    tIaModule& m = module(IAMOD_RECON);
    // State 1 is the start. At a low aggression level the module goes to state 0, and later passes
    // return at the state test below.
    if (m.st == 1) {
        if (cur().agLev <= IALEVEL_CONSERVATIVE) {
            m.st = 0;
            return;
        }
        m.st = kReconFirstPass;
        m.period = 2;
        m.prior = 50;
        m.intelMod.tipo = IA_NO_INTEL_WISH;
        m.pesqMod.pesq = 0;
        // The zeros also mean that no player has been surveyed yet, which the first pass relies
        // on. Both timers are then set to the present, so neither the scout nor a fog wish is held
        // back.
        std::memset(&cur().recon, 0, sizeof(tIaReconData));
        cur().recon.freezeScout = cur().recon.freezeQuad = reconTick();
        return;
    }
    if (m.st != kReconFirstPass && m.st != kReconAfterReset) return;
    runScout();
    if (reconWishAnswered() != 0) return;
    if (chooseSightOrSiteWish() != 0) return;
    tIaReconData& r = cur().recon;
    int32_t x = 0, y = 0;
    // The timer is tested first, so the search over all sectors is skipped while it runs. A fog
    // wish filed at tick 1000 allows the next at 1300, or at 1600 for side 1.
    if (r.freezeQuad > reconTick() || chooseFogTarget(x, y) == 0) return;
    const bool robot = iascout::sideOf(curIa) == 1;
    r.freezeQuad = reconTick() + (robot ? 600 : 300);
    m.intelMod = tIaIntelWish{};
    m.intelMod.tipo = robot ? kSpyFogRobot : kSpyFog;
    m.intelMod.x = uint8_t(x);
    m.intelMod.y = uint8_t(y);
    m.intelMod.st = 0;
    m.intelMod.prior = kReconWishPriority;
}

// The first own hologram building with a full charge, or 0.
static uint16_t chargedHologramBuilding(const cIA& ai) {
    const uint16_t b = ai.cur().objType[kHologramBuilding];
    if (!isObjectIdInRange(b)) return 0;
    return objectPool[b].get<int32_t>(OFS_HOLOGRAM_CHARGE) >= kScoutFullCharge ? b : 0;
}

// Asked both when choosing a new scout and during a tour, where a yes makes a real scout give up
// its place.
static bool hologramScoutPossible(cIA& ai) {
    return ai.difficulty != 0 && ai.findHologramModel() != 0 && reconResearched(kHologramResearch, ai.curIa) &&
           chargedHologramBuilding(ai) != 0;
}

// The scout type for a new request (36: a hologram made by that building).
static uint16_t chooseScoutType(cIA& ai) {
    if (iascout::sideOf(ai.curIa) == 1) return hologramScoutPossible(ai) ? kHologramBuilding : 32;
    if (ai.difficulty != 0 && reconResearched(44, ai.curIa) && reconResearched(23, ai.curIa)) return 10;
    return 8;
}

// Ends the tour and undoes what scoutRequested set up. A worker request stays filed during the
// tour, so removing it here is what hands the unit back; a hologram's request is already gone by
// then.
void cIA::releaseScout() {
    tIaReconData& r = cur().recon;
    const uint16_t scout = r.objScout;
    r.stScout = kScoutNone;
    r.objScout = 0;
    if (isObjectIdInRange(scout)) objectPool[scout].releaseRef();
    const uint16_t req = module(IAMOD_RECON).ptReq;
    if (req != 0) removeRequest(curIa, IAMOD_RECON, req);
}

// A scout the player cannot have is never asked for: its type still locked
// and no free unit of it at hand, no module could fill the request, and it
// would fail every time-out for the whole battle. A player that also knows no
// site to claim and gathers nothing would wait for ever (without a scout it
// finds no site, and without a site it never researches): it asks for the
// scout's research instead (when the battle allows it), outbidding the
// laboratory's own advice. Otherwise the laboratory follows that advice. True
// while the scout is out of reach (the hologram, a building the player
// already has, never is).
static bool wishScoutResearch(cIA& ai, uint16_t type) {
    tIaResearchWish& wish = ai.module(IAMOD_RECON).pesqMod;
    const bool locked = type != kHologramBuilding && researchTree &&
                        !researchTree->unitTypeUnlocked(type, ai.curIa) && ai.countFreeUnits(type) == 0;
    const int32_t research = locked ? researchTiedToUnitType(type) : 0;
    const bool stuck = locked && research != 0 && !ai.gatherRunning() && !ai.knowsFreeOreSite();
    // When the player is not stuck, an earlier wish is withdrawn, so that it does not go on
    // steering the laboratory after a unit or a site has turned up.
    if (!stuck) {
        wish.pesq = 0;
        return locked;
    }
    // Being stuck implies a locked type, which in turn implies that researchTree exists, so it
    // needs no test of its own here.
    const bool open = researchTree->isAllowed(research, ai.curIa) != 0;
    wish.pesq = open ? uint8_t(research) : 0;
    // A score of 200 becomes a priority of 500. The sum is wrapped to 16 bits before it is stored.
    wish.prior = open ? uint16_t(iascout::wrap16(researchScore(research, ai.curIa) + kScoutResearchBonus)) : 0;
    return true;
}

void cIA::runScout() {
    tIaReconData& r = cur().recon;
    if (r.stScout == kScoutNone) {
        const uint16_t type = chooseScoutType(*this);
        // Comes before the delay test so that the research wish is brought up to date on every
        // pass without a scout, even while a new request must wait.
        if (wishScoutResearch(*this, type)) return;
        if (r.freezeScout > reconTick() && type != kHologramBuilding) return;
        tIaStep templ{};
        templ.num = 1;
        templ.tipo = type;
        // A hologram needs its building, so that is asked for as a factory; other scouts are asked
        // for as workers.
        templ.request = type == kHologramBuilding ? IAREQ_FACTORY : IAREQ_WORKER;
        templ.timeOut = 300;
        // With no free record in the pool addRequest returns 0, the state stays at none, and the
        // next pass tries again.
        if (addRequest(curIa, IAMOD_RECON, templ) != 0) r.stScout = kScoutRequested;
        return;
    }
    if (r.stScout == kScoutRequested) return scoutRequested();
    if (r.stScout == kScoutTouring) return scoutTouring();
    r.stScout = kScoutNone;  // a state the machine never sets starts over
}

// Waits for the answer to the one request this module files. Failure at any step leads back to the
// none state, from which runScout asks afresh.
void cIA::scoutRequested() {
    tIaReconData& r = cur().recon;
    const uint16_t req = module(IAMOD_RECON).ptReq;
    if (req == 0) {
        r.stScout = kScoutNone;
        return;
    }
    const tIaStep& q = reqList[req];
    if (q.status == IAREQST_FAILED || q.status == IAREQST_FINISHED) {
        removeRequest(curIa, IAMOD_RECON, req);
        r.stScout = kScoutNone;
        return;
    }
    if (q.status != IAREQST_GRANTED) return;
    uint16_t scout = q.obj;
    if (q.tipo == kHologramBuilding) {
        // The building is copied out first, because removeRequest puts the record on the free
        // chain. The building is released before the hologram is made, and the tour then runs
        // without a request.
        const uint16_t building = q.obj;
        removeRequest(curIa, IAMOD_RECON, req);
        scout = makeHologramScout(building);
        if (scout == 0) {
            r.stScout = kScoutNone;
            return;
        }
    }
    if (!isObjectIdInRange(scout)) {
        if (module(IAMOD_RECON).ptReq != 0) removeRequest(curIa, IAMOD_RECON, module(IAMOD_RECON).ptReq);
        r.stScout = kScoutNone;
        return;
    }
    // Only real scouts delay their successor. One granted at tick 5000 in the first pass blocks
    // the next request until 6050, or until 7100 after a reset.
    if (!isHologramUnit(objectPool[scout]))
        r.freezeScout = reconTick() + (module(IAMOD_RECON).st == kReconAfterReset ? 2100 : 1050);
    r.stScout = kScoutTouring;
    r.objScout = scout;
    // Held for as long as objScout names the unit; releaseScout gives it back.
    objectPool[scout].addRef();
    setScoutBehaviour(scout);
}

void cIA::scoutTouring() {
    tIaReconData& r = cur().recon;
    const uint16_t req = module(IAMOD_RECON).ptReq;
    // A hologram tours with no request, so a missing one is no reason to stop. A request that is
    // still filed must remain granted, or the unit is no longer this module's to move.
    if (!isObjectIdInRange(r.objScout) || objectPool[r.objScout].state == ST_DYING ||
        (req != 0 && reqList[req].status != IAREQST_GRANTED))
        return releaseScout();
    const tObject& s = objectPool[r.objScout];
    // A new sector is chosen only once the unit is idle and on the map, so a tour leg is not cut
    // short.
    if (s.contOrders != 0 || s.stMoveGuard == ST_MOVE || (s.flags & OBJF_OFF_MAP)) return;
    if (s.tipo == 10 && !isHologramUnit(s)) {
        const int32_t cost = reconResearched(44, s.techOwner) ? typeInfoOrEmpty(s.tipo).abilityCost : 0xFFFF;
        if ((s.sp >> 16) < cost / 2) return;
    }
    // Tested only between legs. Releasing the unit returns the state to none, so the next pass
    // chooses the scout type again.
    if (!isHologramUnit(s) && hologramScoutPossible(*this)) return releaseScout();
    int32_t sx = 0, sy = 0;
    chooseScoutSector(r.objScout, sx, sy);
    // The two draws are separate statements, y before x, to fix the order in which they use the
    // random sequence; swapping them would send the scout to other cells for the same seed.
    const int32_t dy = rnd->nextInt(8);
    const int32_t dx = rnd->nextInt(8);
    // A sector at the map's edge may be partly off the map.
    const int32_t x = std::min(8 * sx + dx, int32_t(battleMapSize.width) - 1);
    // On a map 100 cells high, sector 12 starts at 96, so an offset of 7 gives 103 and is cut to
    // 99.
    const int32_t y = std::min(8 * sy + dy, int32_t(battleMapSize.height) - 1);
    moveUnit(r.objScout, x, y, false, false);
}

void cIA::chooseScoutSector(uint16_t unit, int32_t& sx, int32_t& sy) {
    // An id out of range falls back to slot 0, so the position can still be read.
    const tObject& u = objectPool[isObjectIdInRange(unit) ? unit : 0];
    const int32_t ux = u.xCel / 8, uy = u.yCel / 8;
    // The unit's own sector is the answer when there is no player state or nothing is left
    // unexplored, so the scout then moves about where it is.
    sx = ux;
    sy = uy;
    const tPlayerState* s = reconStateOf(curIa);
    if (!s) return;
    int32_t bestThreat = INT_MAX, bestDist = INT_MAX;
    for (int32_t x = 0; x < sectorColumns(); ++x)
        for (int32_t y = 0; y < sectorRows(); ++y) {
            if (reconExplored(*s, x, y)) continue;
            const int32_t threat = blockThreat(x, y);
            const int32_t dist = iasupport::manhattan(x, y, ux, uy);
            // Threat decides before distance: a sector with threat 0 five sectors away beats one
            // with threat 3 next door. On a full tie the first one scanned stays.
            if (threat < bestThreat || (threat == bestThreat && dist < bestDist)) {
                bestThreat = threat;
                bestDist = dist;
                sx = x;
                sy = y;
            }
        }
}

void cIA::setScoutBehaviour(uint16_t unit) {
    if (!isObjectIdInRange(unit)) return;
    const tObject& o = objectPool[unit];
    if (isHologramUnit(o)) return;
    // These are the same settings releaseRequestUnit restores, so a scout without a special case
    // below keeps its own home and route.
    tOrder settings{ORDEM_ADV_SETTINGS, o.xHome, o.yHome, 0xB200, o.homeRoute};
    const bool robot = iascout::sideOf(curIa) == 1;
    const uint16_t marker = cur().objType[45];
    if (robot && isObjectIdInRange(marker)) {
        // A building of type 45 becomes the scout's home, without a route. This case takes
        // precedence over the one for type 32.
        settings = tOrder{ORDEM_ADV_SETTINGS, objectPool[marker].xCel, objectPool[marker].yCel, 0xB24B, PATH_NONE};
    } else if (robot && difficulty != 0 && reconResearched(111, curIa) && o.tipo == 32) {
        settings.obj = 0xB219;
    }
    leaveOrder(unit, settings);
    startOrder(unit, settings);
}

uint16_t cIA::findHologramModel() {
    for (uint16_t type : kHologramModelTypes)
        if (isObjectIdInRange(cur().objType[type])) return cur().objType[type];
    return 0;
}

uint16_t cIA::makeHologramScout(uint16_t building) {
    if (!isObjectIdInRange(building)) return 0;
    // The charge is tested again because it may have changed between the filing of the request and
    // its grant.
    const tObject& b = objectPool[building];
    // Complete (on the map, taking orders), not locked, fully charged.
    if (!(b.flags & OBJF_COMMANDABLE) || b.freeze != 0 || b.get<int32_t>(OFS_HOLOGRAM_CHARGE) < kScoutFullCharge) return 0;
    const uint16_t model = findHologramModel();
    if (model == 0 || !players) return 0;
    const int32_t cls = typeInfoOrEmpty(objectPool[model].tipo).side;
    // The cap depends on the model's side. With 148 units in the first range and 2 in the second
    // the sum is 150, and no hologram is made.
    if (cls == 0 && hologramPopulation(curIa, 0, 11) + hologramPopulation(curIa, 49, 50) >= 150) return 0;
    if (cls == 1 && hologramPopulation(curIa, 25, 31) + hologramPopulation(curIa, 33, 35) >= 100) return 0;
    return makeHologram(building, model);
}

// Returns 1 only while the wish still waits for its answer. An answered wish is evaluated once and
// then cleared, which frees the record for the next.
int32_t cIA::reconWishAnswered() {
    tIaModule& m = module(IAMOD_RECON);
    if (m.intelMod.tipo == IA_NO_INTEL_WISH) return 0;
    if (m.intelMod.st == 0) return 1;
    if (m.intelMod.st != 1 && m.intelMod.st != 2) return 0;
    const bool sight = m.intelMod.tipo == kSpySight || m.intelMod.tipo == kSpySightRobot;
    const int32_t target = m.intelMod.plAlvo;
    if (sight && target < IA_PLAYERS) {
        tIaReconData& r = cur().recon;
        // Status 1 brings a fresh count and a new time stamp. Status 2 renews the stamp only for a
        // player surveyed before, so one never surveyed keeps its 0 and stays a first-pass target.
        if (m.intelMod.st == 1) {
            surveyPlayerForces(target);
            r.plUpdate[target] = reconTick();
        } else if (r.plUpdate[target] != 0) {
            r.plUpdate[target] = reconTick();
        }
    }
    m.intelMod.tipo = IA_NO_INTEL_WISH;
    return 0;
}

// Sites and players compete on the time since they were last seen, and the oldest wins. The small
// random addition varies the choice between nearly equal ages.
int32_t cIA::chooseSightOrSiteWish() {
    const tPlayerState* s = reconStateOf(curIa);
    if (!s) return 0;
    const int32_t now = reconTick();
    int32_t best = INT_MIN, siteX = -1, siteY = -1, target = -1;
    const int32_t sites = std::min<int32_t>(s->numOreList, kOreSites);
    for (int32_t i = 0; i < sites; ++i) {
        const int32_t age = rnd->nextInt(10) + now - s->oreList[i].lastSeen;
        // A site must also be more than 1500 ticks old: seen 1495 ticks ago, it qualifies only if
        // the random part is at least 6.
        if (age > 1500 && age > best) {
            best = age;
            siteX = s->oreList[i].x;
            siteY = s->oreList[i].y;
        }
    }
    // The state found above proves that players exists.
    for (int32_t j = 0; j < players->count() && j < IA_PLAYERS; ++j) {
        if (!isSightTarget(j)) continue;
        // A player never surveyed has a stamp of 0, so its age is the whole battle so far and it
        // outranks nearly everything else.
        const int32_t age = rnd->nextInt(10) + now - cur().recon.plUpdate[j];
        if (age > best) {
            best = age;
            target = j;
            // Drops the site found so far; only one of the two can be wished for.
            siteX = -1;
        }
    }
    tIaIntelWish& wish = module(IAMOD_RECON).intelMod;
    const bool robot = iascout::sideOf(curIa) == 1;
    if (target >= 0) {
        wish.tipo = robot ? kSpySightRobot : kSpySight;
        wish.plAlvo = uint8_t(target);
    } else if (siteX >= 0) {
        wish.tipo = robot ? kSpyFogRobot : kSpyFog;
        wish.x = uint8_t(siteX);
        wish.y = uint8_t(siteY);
    } else {
        return 0;
    }
    // Status 0 marks the wish as waiting, which holds back further wishes until it is answered.
    wish.st = 0;
    wish.prior = kReconWishPriority;
    return 1;
}

bool cIA::isSightTarget(int32_t j) {
    if (!players || !researchTree || j < 0 || j >= IA_PLAYERS || j >= players->count()) return false;
    // Equal levels are enough; only a higher counter-espionage level shields the player.
    if (researchTree->spyLevel(curIa, iascout::sideOf(curIa)) < researchTree->counterSpyLevel(j, iascout::sideOf(j)))
        return false;
    const tPlayerState* me = players->state(curIa);
    const tPlayerState* them = players->state(j);
    const tPlayerInfo* info = players->info(j);
    if (!me || !them || !info || me->met[j] == 0 || them->battleStatus != PLSTATUS_PLAYING || info->hidden != 0 ||
        players->relation(j, curIa) == STATUS_ALLY)
        return false;
    const int32_t updated = cur().recon.plUpdate[j];
    const int32_t st = module(IAMOD_RECON).st;
    // The first pass surveys each player once. After a reset a player surveyed at tick 3000 is due
    // again from tick 5251.
    if (st == kReconFirstPass) return updated == 0;
    if (st == kReconAfterReset) return reconTick() - updated > 2250;
    return false;
}

// Ranks sectors the opposite way from the scout: the most dangerous unexplored one wins, and on
// equal threat the one farthest from the main base.
int32_t cIA::chooseFogTarget(int32_t& x, int32_t& y) {
    const tPlayerState* s = reconStateOf(curIa);
    if (!s) return 0;
    const int32_t bx = cur().mainX / 8, by = cur().mainY / 8;
    int32_t bestThreat = 0, bestDist = 0, sx = 0, sy = 0;
    for (int32_t cx = 0; cx < sectorColumns(); ++cx)
        for (int32_t cy = 0; cy < sectorRows(); ++cy) {
            if (reconExplored(*s, cx, cy)) continue;
            const int32_t threat = blockThreat(cx, cy);
            const int32_t dist = iasupport::manhattan(cx, cy, bx, by);
            if (threat > bestThreat || (threat == bestThreat && dist > bestDist)) {
                bestThreat = threat;
                bestDist = dist;
                sx = cx;
                sy = cy;
            }
        }
    // Both stay zero when nothing is unexplored, or when only the base's own sector is and it has
    // no threat; neither is worth a wish.
    if (bestThreat == 0 && bestDist == 0) return 0;
    int32_t count[4] = {};
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t nx = sx + iasupport::kNeighbourX[k], ny = sy + iasupport::kNeighbourY[k];
        // The bounds come before reconExplored, which would otherwise index outside the sector
        // table.
        if (nx < 0 || ny < 0 || nx >= sectorColumns() || ny >= sectorRows() || reconExplored(*s, nx, ny)) continue;
        for (int8_t q : kNeighbourQuads[k])
            if (q >= 0) ++count[q];
    }
    // The corner facing the most unexplored neighbours wins, and the lowest number on a tie. If
    // only neighbours 1 and 2 are unexplored, quadrant 1 counts 2 and quadrant 2 counts 1, so
    // sector (3, 4) gives cell (31, 32).
    int32_t quad = 0;
    for (int32_t q = 1; q < 4; ++q)
        if (count[q] > count[quad]) quad = q;
    x = 8 * sx + kQuadCornerX[quad];
    y = 8 * sy + kQuadCornerY[quad];
    return 1;
}

void cIA::surveyPlayerForces(int32_t p) {
    if (p < 0 || p >= IA_PLAYERS) return;
    // The tables sit unaligned in the saved block: each is written by name.
    tIaReconData& r = cur().recon;
    // Clearing comes before any return below, so without object lists the survey reads as no
    // forces, not as the previous figures.
    r.damTer[p] = r.damAer[p] = r.hpTer[p] = r.hpAer[p] = 0;
    r.damTerTer[p] = r.damTerAer[p] = r.damAerTer[p] = r.damAerAer[p] = 0;
    r.hpTerTer[p] = r.hpTerAer[p] = r.hpAerTer[p] = r.hpAerAer[p] = 0;
    if (!objectLists) return;
    // Units of a defeated player still add their hit points, but no damage.
    const bool lost = players && players->battleStatus(p) == PLSTATUS_LOST;
    int32_t walked = 0;
    // Follows the links without the list's cursor, so a walk under way keeps its place.
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0 && walked < kObjectPoolSize;
         id = objectLists->link(id), ++walked) {
        const tObject& o = objectPool[id];
        if (o.player != p || iasupport::isBuildingObject(o)) continue;
        const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
        const int32_t mainLayers = lost || !hasMainWeaponRow(o.tipo) ? 0 : t.weaponMask[0] & 3;
        const int32_t secondLayers = lost ? 0 : secondWeaponLayers(o);
        const int32_t factor = o.tipo == 35 ? 75 : 15;
        // Damage 20 with reload 30 gives 20 * 15 / 30 = 10, or 50 for type 35 with its factor of
        // 75.
        const int32_t mainRate = mainLayers != 0 ? weaponSlotRate(id, 0, factor) : 0;
        const int32_t secondRate = secondLayers != 0 ? weaponSlotRate(id, 1, factor) : 0;
        // A weapon that reaches both layers counts in full for each, so the ground and air figures
        // must not be added up as one total.
        const int32_t ground = ((mainLayers & 1) ? mainRate : 0) + ((secondLayers & 1) ? secondRate : 0);
        const int32_t air = ((mainLayers & 2) ? mainRate : 0) + ((secondLayers & 2) ? secondRate : 0);
        r.damTer[p] += ground;
        r.damAer[p] += air;
        const int32_t hp = o.hp;
        // In the split tables the first part of the name is the layer of the unit itself and the
        // second that of its targets.
        if (t.ground == 1) {
            r.hpTer[p] += hp;
            r.damTerTer[p] += ground;
            r.damTerAer[p] += air;
            // Hit points go to each layer the unit can damage: one with 100 that hits both adds
            // 100 to hpTerTer and 100 to hpTerAer, but only once to hpTer. A rate rounded down to
            // 0 counts as unable to hit.
            if (ground != 0) r.hpTerTer[p] += hp;
            if (air != 0) r.hpTerAer[p] += hp;
        } else {
            r.hpAer[p] += hp;
            r.damAerTer[p] += ground;
            r.damAerAer[p] += air;
            if (ground != 0) r.hpAerTer[p] += hp;
            if (air != 0) r.hpAerAer[p] += hp;
        }
    }
}
