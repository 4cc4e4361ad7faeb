// The missile and lock tactics of the attack module: where to fire the
// launcher, the launch's life until it lands, and the espionage lock on the
// defences an army meets first.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "objects/object_lists.h"
#include "world/combat/ability_handlers.h"
#include "world/economy/research_tree.h"
#include "world/works/upkeep_production.h"
#include "world/intel/intelligence.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"
#include "world/map/max_hit_points.h"

using namespace iasupport;

namespace {

// Rates targets for two attack tactics, a missile strike and an espionage lock, and moves each
// through a status driven by operation codes. The scoring methods return a rating and, when they
// take a target or a plan is asked for, write it into the caller's tactic record. The run methods
// then take start, step, plan, engage and step again; plan and engage act only from the status
// before them, so the order matters. A missile ends well through the landing event, a lock through
// the answer left in the attack module's intelligence wish. Both measure buildings with the same
// disc walk, which visits a building once.
constexpr uint16_t kMissileType = 12;
constexpr int32_t kFullCharge = 100;
// Read in pairs with kImpactDy: a site at 20, 30 is tried at 18, 28, then 22, 28, then 18, 32,
// then 22, 32.
constexpr int32_t kImpactDx[4] = {-2, 2, -2, 2};
constexpr int32_t kImpactDy[4] = {-2, -2, 2, 2};
constexpr int32_t kScoreCap = 10000;
constexpr int32_t kLockAnswerTicks = 1500;
constexpr uint16_t kLockWishPriority = 1750;
constexpr uint8_t kSpyLockHuman = 4;
constexpr uint8_t kSpyLockRobot = 10;
constexpr int32_t kLockWalkLimit = 1024;  // blocks of the map
constexpr int32_t kLockCellFloor = 512;   // two threatening buildings

// Both the missile's aim on defences and the lock's threat test take their towers from this list,
// so a type added here changes both.
bool isTowerType(int32_t type) { return type == 18 || type == 42 || type == 43; }

int32_t missileSideOf(int32_t player) {
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    return info ? info->side : 0;
}

// The distinct buildings on the disc's cells that `seen` does not hold yet.
template <class F>
void forNewBuildingsOnDisc(int32_t x, int32_t y, int32_t radius, std::vector<uint16_t>& seen, F&& f) {
    if (!lista || !cellGrid) return;
    lista->forEachDiscCell(x, y, cLista::clampRadius(radius), [&](int cx, int cy) {
        const uint16_t id = cellGrid->objTer(cx, cy);
        // The test for id 0 comes first because 0 means no building on the cell, not a pool entry
        // to read.
        if (id == 0 || typeInfoOrEmpty(objectPool[id].tipo).kind != TYPEKIND_BUILDING) return;
        // A building covers several cells and would otherwise be reported once for each; a caller
        // that passes the same list to a second walk also skips what the first one found.
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) return;
        seen.push_back(id);
        f(id, objectPool[id]);
    });
}

// Price-weighted damage of a blast: min(hp, damage) x price / maximum hit
// points; a building whose maximum is 0 adds nothing.
int64_t weightedDamage(const tObject& o, int64_t damage) {
    const int64_t maxHp = maxHpOf(o);
    if (maxHp <= 0) return 0;
    // With 200 of 400 hit points left, a price of 1000 and a damage of 300, this gives 200 x 1000
    // / 400 = 500: damage beyond the remaining hit points counts for nothing.
    return std::min<int64_t>(o.hp, damage) * typeInfoOrEmpty(o.tipo).price / maxHp;
}

int64_t blastDamage(int32_t x, int32_t y) {
    const tTypeInfo& m = typeInfoOrEmpty(kMissileType);
    const int64_t inner = m.missileDamage;
    const int64_t outer = int64_t(m.blastFireDamage()) * m.blastFireStrength();
    std::vector<uint16_t> seen;
    int64_t sum = 0;
    // The inner disc must go first: its buildings take both damages and enter `seen`, so the outer
    // walk below adds the outer damage only for buildings not yet counted.
    forNewBuildingsOnDisc(x, y, m.missileArea, seen, [&](uint16_t, const tObject& o) { sum += weightedDamage(o, inner + outer); });
    forNewBuildingsOnDisc(x, y, m.blastOuterRadius(), seen, [&](uint16_t, const tObject& o) { sum += weightedDamage(o, outer); });
    return sum;
}

// The weapon masks of a building or unit that can fire now, as the lock's
// threat test reads them.
uint8_t threatMask(const tObject& o) {
    const int32_t t = o.tipo;
    const tTypeInfo& info = typeInfoOrEmpty(t);
    uint8_t mask = 0;
    const bool unitWithMain = (t >= 0 && t <= 11) || (t >= 25 && t <= 35) || (t >= 49 && t <= 51);
    const bool defenceReady = isTowerType(t) && o.state != ST_INCOMPLETE && o.state != ST_DEMOLISHED;
    if (unitWithMain || defenceReady) mask |= info.weaponMask[0];
    auto done = [&](int32_t r) { return researchTree && researchTree->isCompleted(r, o.techOwner); };
    // The second weapon of type 10 needs no research; the other three types need theirs completed
    // by the object's techOwner, which need not be its present player.
    if (t == 10 || (t == 9 && done(41)) || (t == 28 && done(114)) || (t == 33 && done(116))) mask |= info.weaponMask[1];
    return mask;
}

// The target class a weapon mask needs to hit a type: 4 building, 1 ground, 2 air.
uint8_t targetClassOf(int32_t type) {
    const tTypeInfo& info = typeInfoOrEmpty(type);
    if (info.kind == TYPEKIND_BUILDING) return 4;
    return info.ground ? 1 : 2;
}

}  // namespace

int32_t cIA::scoreMissileOnSite(const tOreSite& site, tTacticIcbm& t, int32_t* best, int32_t plan) {
    const int32_t base = site.type == 16 || site.type == 40 ? 4500 : 3500;
    const int32_t v = scaleByTable(site.siteB, site.siteA);
    // Starts below zero so that an impact cell with no damage at all is still taken; -1 after the
    // loop therefore means that all four cells fell outside the map interior.
    int64_t damage = -1;
    int32_t cellX = 0, cellY = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t x = site.x + kImpactDx[k], y = site.y + kImpactDy[k];
        if (!battleMapSize.interior(x, y)) continue;
        const int64_t d = blastDamage(x, y);
        if (d > damage) {
            damage = d;
            cellX = x;
            cellY = y;
        }
    }
    // No impact cell inside the map: nothing to aim at.
    if (damage < 0) return 0;
    // An owner outside the player range gets factor 0, which makes the whole score 0.
    const float factor = site.owner < IA_PLAYERS ? cur().attack.plFactor[site.owner] : 0.0f;
    // For a site of type 16 with v = 10 and damage 2000 this is 1000 + 4500 + 320 - 800 = 5020.
    // Half the damage counts up to 1500, so very rich surroundings can't outweigh everything else.
    const int64_t sum = std::min<int64_t>(damage / 2, 1500) + base + 32 * int64_t(v) - 800;
    const int32_t score = int32_t(double(factor) * double(sum));
    // With a running best, a score that only equals it leaves both the record and the best
    // untouched, so the earlier site wins a tie. Without one, the target is always written.
    if (best && score <= *best) return score;
    if (plan) t = tTacticIcbm{};
    t.xTarget = uint8_t(cellX);
    t.yTarget = uint8_t(cellY);
    if (best) *best = score;
    return score;
}

// Picks the strongest defended block among the 5 x 5 around the target's block, clipped to the
// map, then aims at the middle of the attackable towers in it. Returns 0 and leaves the record
// alone when that block holds none.
int32_t cIA::scoreMissileOnDefences(const tAttackPos& pos, tTacticIcbm& t, int32_t plan) {
    const tPlayerState* own = players ? players->state(curIa) : nullptr;
    if (!own || !cellGrid) return 0;
    const int32_t pbx = pos.xMed / 8, pby = pos.yMed / 8;
    int32_t bestValue = -1, bestX = -1, bestY = -1;
    for (int32_t bx = std::max(0, pbx - 2); bx <= std::min(pbx + 2, blocksWide() - 1); ++bx)
        for (int32_t by = std::max(0, pby - 2); by <= std::min(pby + 2, blocksHigh() - 1); ++by) {
            const tReconSector& s = own->sectors[bx][by];
            // Fire against air counts a quarter: ground 800 and air 400 give 900. A block without
            // hostile defences is worth 0, whatever fire is recorded there.
            const int32_t value = s.hostileDefences == 0 ? 0 : uint16_t(s.hostileGround) + uint16_t(s.hostileAir) / 4;
            if (value > bestValue) {
                bestValue = value;
                bestX = bx;
                bestY = by;
            }
        }
    if (bestX < 0) return 0;
    std::vector<uint16_t> seen;
    int32_t xSum = 0, ySum = 0;
    for (int32_t x = bestX * 8; x < bestX * 8 + 8 && x < battleMapSize.width; ++x)
        for (int32_t y = bestY * 8; y < bestY * 8 + 8 && y < battleMapSize.height; ++y) {
            const uint16_t id = cellGrid->objTer(x, y);
            if (id == 0 || !isTowerType(objectPool[id].tipo) || !canPlayerAttack(curIa, id)) continue;
            if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
            seen.push_back(id);
            xSum += objectPool[id].xCel;
            ySum += objectPool[id].yCel;
        }
    const int32_t count = int32_t(seen.size());
    if (count == 0) return 0;
    if (plan) t = tTacticIcbm{};
    // The mean of the towers' own cells, each tower counted once however many cells it covers:
    // towers at x 10 and 14 give 12.
    t.xTarget = uint8_t(xSum / count);
    t.yTarget = uint8_t(ySum / count);
    // A block value of 900 with two towers scores 900 x 2 / 3 = 600; the product is taken in 64
    // bits before the cap.
    return int32_t(std::min<int64_t>(int64_t(bestValue) * count / 3, kScoreCap));
}

// The world's missile effect (its type in the effect pool).
constexpr uint16_t kMissileEffectType = 110;

// Whether the missile is still one of the player's missiles on its way: a live
// missile effect the player owns. The world takes a missile off its list of
// missiles in flight when its wait ends, before it falls, so the list cannot
// say whether the landing is still to come; the effect itself can.
static bool ownMissileStillFlying(uint16_t missile, int32_t player) {
    if (!objectLists || !isObjectIdInRange(missile) || !objectLists->isFx(missile)) return false;
    const tObject& m = objectPool[missile];
    return m.tipo == kMissileEffectType && m.player == player;
}

// Assembling waits for a full charge, ready becomes in position on plan, and engage sends the
// order. Later steps first learn the missile's id from the launcher, then watch that missile;
// success is set only by eventIcbmResult.
int32_t cIA::runMissile(tTacticIcbm& t, int32_t op) {
    const uint16_t launcher = missileLauncher();
    const bool charged = launcher != 0 && launcherCharge(launcher) >= kFullCharge;
    auto fire = [&] { queueIaOrder(launcher, ORDEM_ICBM, t.xTarget, t.yTarget, 0); };
    switch (op) {
    case TACOP_START: t.status = TACTIC_ASSEMBLING; break;
    case TACOP_PLAN:
        if (t.status == TACTIC_READY) t.status = TACTIC_IN_POSITION;
        break;
    case TACOP_ENGAGE:
        if (t.status != TACTIC_IN_POSITION) break;
        if (charged) {
            fire();
            t.status = TACTIC_ENGAGED;
        } else {
            t.status = TACTIC_FAILED;
        }
        break;
    case TACOP_STEP:
        if (t.status == TACTIC_ASSEMBLING) {
            if (launcher == 0) t.status = TACTIC_FAILED;
            else if (charged) t.status = TACTIC_READY;
        } else if (t.status == TACTIC_MOVING || t.status == TACTIC_IN_POSITION) {
            if (!charged) t.status = TACTIC_FAILED;
        } else if (t.status == TACTIC_ENGAGED) {
            // The launcher matters only until the missile's id is known. After that its loss no
            // longer fails the tactic, since the flight is followed through the missile itself.
            if (t.objIcbm == 0) {
                if (launcher == 0) {
                    t.status = TACTIC_FAILED;
                } else {
                    t.objIcbm = objectPool[launcher].get<uint16_t>(OFS_LAUNCHED_MISSILE);
                    if (t.objIcbm == 0) {
                        // No missile yet but still fully charged means the order has not taken
                        // effect, so it is sent again; a spent charge without a missile is a
                        // failure.
                        if (charged) fire();
                        else t.status = TACTIC_FAILED;
                    }
                }
            } else if (!ownMissileStillFlying(t.objIcbm, curIa)) {
                // Gone without a landing reported, or no longer the player's.
                t.status = TACTIC_FAILED;
            }
        }
        break;
    case TACOP_STOP:
        // A finished strike keeps its success when the attack is stopped afterwards.
        if (t.status != TACTIC_DONE) t.status = TACTIC_FAILED;
        break;
    default: return TACTIC_FAILED;
    }
    return t.status;
}

// Accepts a landing only from the missile this tactic is following, while the attack runs. Other
// missiles and late reports change nothing.
void cIA::eventIcbmResult(uint16_t missile, int32_t x, int32_t y) {
    tIaAttackData& a = cur().attack;
    if (a.state != ATK_RUN || (a.curStrat != ATKSTRAT_MISSILE && a.curStrat != ATKSTRAT_MISSILE_BASIC)) return;
    // The strategy test above must come first: only under the two missile strategies are these
    // bytes read as a missile record.
    tTacticIcbm& t = *reinterpret_cast<tTacticIcbm*>(&a.tactic[0][0]);
    if (t.status != TACTIC_ENGAGED || t.objIcbm != missile) return;
    t.status = x == t.xTarget && y == t.yTarget ? TACTIC_DONE : TACTIC_FAILED;
}

// Rates the lock by the defence fire it would spare the army's two unit types, raised by the lead
// in spy level over the strongest counter-espionage among the enemies met around the target.
int32_t cIA::scoreLock(const tAttackPos& pos, tTacticLock& l, const tTacticBasic& b, int32_t plan) {
    // The wide sums: a block survey's 16-bit counters would wrap above 65,535.
    tIaSurveySums s;
    surveySums(pos.xMed / 8, pos.yMed / 8, s, false);
    const int32_t g = researchTree ? researchTree->spyLevel(curIa, missileSideOf(curIa)) : 0;
    int32_t h = 0;
    int32_t reach = typeInfoOrEmpty(18).range;
    for (int32_t e = 0; e < IA_PLAYERS && players; ++e) {
        if (!(s.ownersMet >> e & 1) || players->relation(curIa, e) != STATUS_ENEMY) continue;
        if (researchTree) h = std::max(h, researchTree->counterSpyLevel(e, missileSideOf(e)));
        reach = std::max<int32_t>({reach, unitRange(18, e), unitRange(42, e)});
    }
    if (g < h) return 0;
    // Keeps the divisor at 1 or more when the ratio is -1 or lower.
    const int32_t per = b.ratio + 1 > 0 ? b.ratio + 1 : 1;
    auto defence = [&](int32_t type) {
        return int64_t(typeInfoOrEmpty(type).ground ? s.defenceFireGround() : s.defenceFireAir());
    };
    int64_t o = 0;
    // The ratio weighs the first type against one of the second: with ratio 3 and a fire of 800
    // against it, the first adds 3 x 800 x 2 / 4 = 1200. A type that outranges the longest tower
    // reach adds nothing.
    if (reach >= unitRange(b.tipo1, curIa)) o = int64_t(b.ratio) * defence(b.tipo1) * 2 / per;
    if (reach >= unitRange(b.tipo2, curIa)) o += defence(b.tipo2) * 2 / per;
    if (plan) l = tTacticLock{};
    // Equal levels leave the value as it is, a lead of one gives 3 / 2 of it and a lead of two
    // doubles it.
    return int32_t(std::clamp<int64_t>(o * (g - h + 2) / 2, INT32_MIN, kScoreCap));
}

// Engage posts a wish in the attack module's intelligence record and later steps poll its st: 0 is
// still open, 1 succeeded, 2 failed. Each ending withdraws the wish.
int32_t cIA::runLock(tTacticLock& l, tTacticBasic& b, int32_t op) {
    tIaIntelWish& wish = module(IAMOD_ATTACK).intelMod;
    switch (op) {
    case TACOP_START: l.status = TACTIC_READY; break;
    case TACOP_PLAN:
        if (l.status == TACTIC_READY) l.status = TACTIC_IN_POSITION;
        break;
    case TACOP_ENGAGE: {
        if (l.status != TACTIC_IN_POSITION) break;
        int32_t x = 0, y = 0;
        const int32_t mask = chooseLockCell(x, y, b);
        if (mask == 0) {
            l.status = TACTIC_FAILED;
            break;
        }
        wish.tipo = missileSideOf(curIa) == 1 ? kSpyLockRobot : kSpyLockHuman;
        wish.x = uint8_t(x);
        wish.y = uint8_t(y);
        wish.plAlvo = uint8_t(mask);
        wish.st = 0;
        wish.prior = kLockWishPriority;
        l.startTime = tickNow();
        l.status = TACTIC_ENGAGED;
        break;
    }
    case TACOP_STEP:
        if (l.status == TACTIC_ASSEMBLING) {
            l.status = TACTIC_READY;
        } else if (l.status == TACTIC_MOVING) {
            l.status = TACTIC_IN_POSITION;
        } else if (l.status == TACTIC_ENGAGED) {
            // A wish posted at tick 1000 and still open fails at tick 2501, the first one past the
            // 1500 allowed.
            if ((wish.st == 0 && l.startTime + kLockAnswerTicks < tickNow()) || wish.st == 2) {
                wish.tipo = IA_NO_INTEL_WISH;
                l.status = TACTIC_FAILED;
            } else if (wish.st == 1) {
                wish.tipo = IA_NO_INTEL_WISH;
                l.status = TACTIC_DONE;
            }
        }
        break;
    case TACOP_STOP:
        if (l.status != TACTIC_DONE) l.status = TACTIC_FAILED;
        // Withdrawn whatever the status, so that no wish outlives the tactic that posted it.
        wish.tipo = IA_NO_INTEL_WISH;
        break;
    default: return TACTIC_FAILED;
    }
    return l.status;
}

// The cell of the first defended block on the army's route whose
// surroundings hold the most threatening buildings.
int32_t cIA::chooseLockCell(int32_t& x, int32_t& y, const tTacticBasic& b) {
    const tPlayerState* own = players ? players->state(curIa) : nullptr;
    if (!own || !cellGrid) return 0;
    tTacticBasic c;
    // The walk below moves positions and clears recon marks, so it runs on a copy and the army's
    // real route stays as it was.
    std::memcpy(&c, &b, sizeof c);
    // Starts at the middle of the entry block: entry 5 gives cell 44.
    c.xAtual = c.xDest = uint8_t(c.entryX * 8 + 4);
    c.yAtual = c.yDest = uint8_t(c.entryY * 8 + 4);
    const int32_t tbx = c.position.xMed / 8, tby = c.position.yMed / 8;
    int32_t blockX = tbx, blockY = tby;  // an exhausted walk counts as reaching the target
    for (int32_t steps = 0; steps < kLockWalkLimit; ++steps) {
        if (c.xDest / 8 == tbx && c.yDest / 8 == tby) {
            blockX = tbx;
            blockY = tby;
            break;
        }
        if (attackTactics.waypoint) attackTactics.waypoint(*this, c, c.num1, c.num2, 0);
        else nextWaypoint(c, c.num1, c.num2, 0);
        const int32_t dbx = c.xDest / 8, dby = c.yDest / 8;
        if (blockOnMap(dbx, dby) && own->sectors[dbx][dby].hostileDefences != 0) {
            blockX = dbx;
            blockY = dby;
            break;
        }
        // Clears the mark of the block being left, stored by column with 32 rows each: block 3, 5
        // is entry 101.
        if (blockOnMap(c.xAtual / 8, c.yAtual / 8)) c.reconMask[(c.xAtual / 8) * 32 + c.yAtual / 8] = 0;
        c.xAtual = c.xDest;
        c.yAtual = c.yDest;
    }
    const uint8_t class1 = targetClassOf(c.tipo1), class2 = targetClassOf(c.tipo2);
    const int32_t radius = intelligence ? intelligence->tuning().areaRadius : 0;
    int32_t bestValue = 0, bestMask = 0, bestX = 0, bestY = 0;
    std::vector<uint16_t> seen;
    for (int32_t cx = blockX * 8; cx < blockX * 8 + 8 && cx < battleMapSize.width; ++cx)
        for (int32_t cy = blockY * 8; cy < blockY * 8 + 8 && cy < battleMapSize.height; ++cy) {
            int32_t value = 0, owners = 0;
            // Emptied for each candidate cell, because the same building counts again around the
            // next one.
            seen.clear();
            forNewBuildingsOnDisc(cx, cy, radius, seen, [&](uint16_t id, const tObject& o) {
                if (!canPlayerAttack(curIa, id)) return;
                const uint8_t mask = threatMask(o);
                const bool threat = players->battleStatus(o.player) != PLSTATUS_LOST && (mask & (class1 | class2)) != 0;
                // Threats decide and other attackable buildings only break ties: two threats and
                // three others give 515, which passes the floor of 512, while one threat and five
                // others give 261 and do not.
                value += threat ? 256 : 1;
                if (o.player < IA_PLAYERS) owners |= 1 << o.player;
            });
            if (value > bestValue) {
                bestValue = value;
                bestMask = owners;
                bestX = cx;
                bestY = cy;
            }
        }
    // x and y are written only past this point, so the caller may use them only when the returned
    // mask is not 0.
    if (bestValue < kLockCellFloor) return 0;
    x = bestX;
    y = bestY;
    // One bit for each owner of a counted building, threatening or not: players 1 and 3 give 10.
    return bestMask;
}
