// What a unit or building shoots at: the best target of a guard's in-range
// list, the best target around a moving unit, and the special searches of
// abilities and the interface. Ties go to the first in list or shape order.
#include "world/sight/lista.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "base/empty_hook.h"
#include "objects/help_census.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/economy/research_tree.h"
#include "world/map/cell_grid.h"
#include "world/mirror_check.h"
#include "world/player_table.h"
#include "world/sight/target_rules.h"
#include "world/sight/targeting.h"

namespace {

constexpr uint8_t kClassGround = 1, kClassAir = 2, kClassBuilding = 4;
constexpr uint8_t kSurfaceMask = kClassGround | kClassBuilding;
constexpr uint16_t kNoRating = 0xFFFF;

const tTypeInfo& typeOf(const tObject& o) {
    static const tTypeInfo kNone{};
    const tTypeInfo* t = o.info();
    return t ? *t : kNone;
}

uint8_t layerClass(const tObject& o) {
    const tTypeInfo& t = typeOf(o);
    if (t.kind == TYPEKIND_BUILDING) return kClassBuilding;
    return t.ground == 0 ? kClassAir : kClassGround;
}

uint8_t kindByte(const tObject& o) { return o.get<uint8_t>(OFS_ABILITY_ON); }

bool outOfGame(const tObject& o) { return players && players->hasLost(o.player); }

bool researched(const tObject& o, int32_t research) {
    return researchTree && researchTree->isCompleted(research, o.techOwner);
}

bool neverTargets(const tObject& s) {
    if (s.tipo == 50) return s.get<uint8_t>(OFS_CRITTER_MARK) == 0;
    if (s.tipo == 10) return kindByte(s) != 0;
    return s.tipo == 51;
}

// One searcher's side of a search over many targets: its rules and its layer
// class are read once.
struct tSearcher {
    explicit tSearcher(uint16_t sId, bool manyTargets = false)
        : id(sId), s(objectPool[sId]), rules(s), sClass(layerClass(s)) {
        if (manyTargets) rules.keepRelations();
    }
    // A searcher whose rules, relations kept, are at hand.
    tSearcher(uint16_t sId, const targetrules::cActorRules& kept)
        : id(sId), s(objectPool[sId]), rules(kept), sClass(layerClass(s)) {}
    // isAlliedToPlayer(s.player, t): asked only of the few cloaked and hidden
    // targets, so its rules are made when asked (they keep no relations).
    bool ownerAllied(const tObject& t) const { return targetrules::cActorRules(TCLASS_PLAYER, s.player).allied(t); }
    uint16_t id;
    const tObject& s;
    targetrules::cActorRules rules;  // canAttack(id, t), isAllied(id, t)
    uint8_t sClass;
};

// Steps 3..6 of the candidate filter, for a target the searcher may attack.
// Friendship matters only to a cloaked target and a hidden type 10, so it is
// asked only of them.
bool passesRest(const tSearcher& q, const tObject& t) {
    if (t.state == ST_DYING || (t.flags & (OBJF_OFF_MAP | OBJF_UNTARGETABLE))) return false;
    const bool cloaked = (t.flags & OBJF_CLOAKED) != 0;
    const bool hidden10 = t.tipo == 10 && kindByte(t) != 0;
    if (!cloaked && !hidden10) return true;
    const bool friendly = q.ownerAllied(t);
    return cloaked ? !friendly && !hidden10 : friendly;
}

// Steps 2..6 of the candidate filter: everything but the layer class.
bool passesRules(const tSearcher& q, uint16_t tId) {
    if (tId >= kObjectPoolSize) return false;
    const tObject& t = objectPool[tId];
    return q.rules.mayAttack(t) && passesRest(q, t);
}

bool passesRules(uint16_t sId, uint16_t tId) { return passesRules(tSearcher(sId), tId); }

// q.rules.mayAttack(objectPool[tId]) for a searcher whose rules keep their
// relations: a plain object's owner bucket answers it without the object's
// record, which most of a crowd's cells need not read.
[[gnu::always_inline]] inline bool mayAttackById(const tSearcher& q, uint16_t tId) {
    const int bucket = helpcensus::ownerBucketOf(tId);
    VESKARN_MIRROR_CHECK(bucket == helpcensus::bucketOf(objectPool[tId].tipo, objectPool[tId].player),
                         "an object's owner bucket");
    if (bucket != helpcensus::kOtherBucket) return ((q.rules.plainAttacks() >> bucket) & 1) != 0;
    return q.rules.mayAttack(objectPool[tId]);
}

bool isCandidate(const tSearcher& q, uint16_t tId, uint8_t mask) {
    return (layerClass(objectPool[tId]) & mask) != 0 && passesRules(q, tId);
}

bool isCandidate(uint16_t sId, uint16_t tId, uint8_t mask) { return isCandidate(tSearcher(sId), tId, mask); }

bool canAttackLayer(uint16_t id, int layer) {
    if (listaHooks.canAttackLayer) return listaHooks.canAttackLayer(id, layer) != 0;
    reportEmptyHook("listaHooks.canAttackLayer");
    return true;
}

bool canHitBack(uint16_t tId, uint8_t searcherClass) {
    const tTypeInfo& t = typeOf(objectPool[tId]);
    // The masks first: the layer hook is asked only where a weapon could hit.
    return ((t.weaponMask[0] & searcherClass) && canAttackLayer(tId, WEAPON_LAYER_GROUND)) ||
           ((t.weaponMask[1] & searcherClass) && canAttackLayer(tId, WEAPON_LAYER_AIR));
}

uint16_t effectiveHp(const tObject& s, const tObject& t) {
    if (t.fxAttached == 0 || !players || players->relation(t.techOwner, s.player) != STATUS_ALLY)
        return t.hp;
    if (listaHooks.effectStrength) return listaHooks.effectStrength(t.fxAttached);
    reportEmptyHook("listaHooks.effectStrength");
    return t.hp;
}

uint16_t weaponDamage(uint16_t id, int weapon) {
    if (listaHooks.weaponDamage) return listaHooks.weaponDamage(id, weapon);
    reportEmptyHook("listaHooks.weaponDamage");
    return typeOf(objectPool[id]).weaponDamage[weapon];
}

// The three running choices of a target search; lower rating wins, the first
// of equal ratings stays.
struct tChoice {
    enum { kThreat, kOther, kSpecial };
    uint16_t id[3] = {0, 0, 0};
    uint16_t rating[3] = {kNoRating, kNoRating, kNoRating};
    void offer(int category, uint16_t t, uint16_t hp) {
        if (hp < rating[category]) id[category] = t, rating[category] = hp;
    }
    uint16_t best() const { return id[kThreat] ? id[kThreat] : id[kOther] ? id[kOther] : id[kSpecial]; }
    // Once a threat is chosen only a weaker threat changes best(); a target
    // without a shield (its rating is its hit points, no hook asked) that is
    // not weaker cannot, whatever its category, so its tests can be skipped.
    bool cannotChange(uint16_t tId) const {
        if (id[kThreat] == 0 || tId >= kObjectPoolSize) return false;
        const tObject& t = objectPool[tId];
        return t.fxAttached == 0 && t.hp >= rating[kThreat];
    }
};

// Offers a ground-layer or building candidate to its category.
void offerSurface(tChoice& c, const tSearcher& q, uint16_t tId) {
    const tObject& s = q.s;
    const tObject& t = objectPool[tId];
    int category = tChoice::kOther;
    if (t.tipo == 7 && kindByte(t) != 0) category = tChoice::kSpecial;
    else if (canHitBack(tId, q.sClass) && t.state != ST_ESCAPING &&
             !(s.tipo == 5 && t.impactFx[0] != 0))
        category = tChoice::kThreat;
    c.offer(category, tId, effectiveHp(s, t));
}

// Whether the ground weapon's mask counts: an armed type, or a finished
// defence.
[[gnu::always_inline]] inline bool groundArmed(const tObject& s) {
    const uint16_t type = s.tipo;
    const bool armed = type <= 11 || (type >= 25 && type <= 35) || (type >= 49 && type <= 51);
    const bool building = type == 18 || type == 42 || type == 43;
    if (building && (s.state == ST_INCOMPLETE || s.state == ST_DEMOLISHED)) return false;
    return armed || building;
}

// Whether the air weapon's mask counts: type 10, or a type whose research
// arms it against the air.
[[gnu::always_inline]] inline bool airArmed(const tObject& s) {
    switch (s.tipo) {
    case 10: return true;
    case 9: return researched(s, 41);
    case 28: return researched(s, 114);
    case 33: return researched(s, 116);
    default: return false;
    }
}

uint8_t groundBits(const tObject& s) { return groundArmed(s) ? typeOf(s).weaponMask[0] : 0; }
uint8_t airBits(const tObject& s) { return airArmed(s) ? typeOf(s).weaponMask[1] : 0; }

// groundMask | airMask, asking the player table once and reading the type's
// record once.
uint8_t targetMask(uint16_t id) {
    const tObject& s = objectPool[id];
    if (outOfGame(s)) return 0;
    const bool ground = groundArmed(s), air = airArmed(s);
    if (!ground && !air) return 0;
    const tTypeInfo& t = typeOf(s);
    return uint8_t((ground ? t.weaponMask[0] : 0) | (air ? t.weaponMask[1] : 0));
}

// One guard's choice over its in-range list, entry by entry in list order.
struct tBestPick {
    // An entry cannotChange did not pass.
    void consider(uint16_t t) {
        const tObject& o = objectPool[t];
        if (passesRest(q, o) && (layerClass(o) & mask)) offerSurface(choice, q, t);
    }
    // `kept`: the guard's rules, when at hand (the pick reads only the
    // entries it is offered, never the rules).
    tBestPick(uint16_t guard, uint8_t guardMask, const targetrules::cActorRules* kept)
        : mask(guardMask), q(kept ? tSearcher(guard, *kept) : tSearcher(guard, true)) {}
    // Offered only the entries the attack rule lets through (the list's
    // attackable entries), in list order, so no friend's record is read.
    template <class tFoes>
    [[gnu::always_inline]] void considerFoes(const tFoes& foes) {
        auto f = foes.begin();
        const auto end = foes.end();
        for (; f != end && choice.id[tChoice::kThreat] == 0; ++f) consider(f->id);
        // Once a threat is chosen, most entries are passed by cannotChange's
        // two fields, tested here against the running threat's rating, kept
        // in a local between offers. The entries were read from their
        // records when the list was built: their ids are in range.
        uint16_t rating = choice.rating[tChoice::kThreat];
        for (; f != end; ++f) {
            const uint16_t t = f->id;
            VESKARN_MIRROR_CHECK(t < kObjectPoolSize, "an attackable entry's id");
            const tObject& o = objectPool[t];
            if ((o.fxAttached == 0) & (o.hp >= rating)) continue;
            consider(t);
            rating = choice.rating[tChoice::kThreat];
        }
    }
    uint8_t mask;
    tSearcher q;
    tChoice choice;
};

// A run of a shape's cells that lie next to each other in one column of the
// cell grid, in the shape's order: their words follow one another.
struct tDiscRun {
    int32_t offset;  // of the first cell's word from the centre's
    int8_t dx, dy;   // the first cell
    uint16_t length;
};

// Four words of a run from its `offset`, of which the `valid` bits are the
// run's: a run's cells in groups of four, read alike whatever the run's
// length.
struct tDiscGroup {
    int32_t offset;
    int8_t dx, dy;  // the first cell
    uint8_t valid;
};

// The runs of a full disc and the box that holds its cells.
struct tDiscCut {
    std::vector<tShapeCell> cells;  // the shape the runs were cut from
    std::vector<tDiscRun> runs;
    std::vector<tDiscGroup> groups;  // the runs' cells in shape order
    int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
};

// The cut of a full disc, kept per radius with a copy of the cells it was
// cut from: a shape loaded anew is cut anew.
const tDiscCut& discRuns(const tShapeCell* disc, int count, int radius) {
    static thread_local tDiscCut cuts[kMaskRadii];
    tDiscCut& c = cuts[radius];
    const size_t bytes = size_t(count) * sizeof(tShapeCell);
    if (c.cells.size() == size_t(count) && std::memcmp(c.cells.data(), disc, bytes) == 0) return c;
    c.cells.assign(disc, disc + count);
    c.runs.clear();
    c.groups.clear();
    c.minDx = c.minDy = 0;
    c.maxDx = c.maxDy = 0;
    for (int k = 0; k < count; ++k) {
        const int dx = disc[k].dx, dy = disc[k].dy;
        c.minDx = std::min(c.minDx, dx), c.maxDx = std::max(c.maxDx, dx);
        c.minDy = std::min(c.minDy, dy), c.maxDy = std::max(c.maxDy, dy);
        if (!c.runs.empty()) {
            tDiscRun& last = c.runs.back();
            if (last.dx == dx && last.dy + last.length == dy) {
                ++last.length;
                continue;
            }
        }
        c.runs.push_back({dx * kGridSize + dy, int8_t(dx), int8_t(dy), 1});
    }
    // A run's last group ends with the run where the run is long enough:
    // it reads again cells of the group before it, whose bits it masks off,
    // rather than words past the run.
    for (const tDiscRun& run : c.runs) {
        for (int i = 0; i < run.length; i += 4) {
            const int left = run.length - i;
            const int start = left >= 4 || run.length < 4 ? i : run.length - 4;
            const unsigned valid = ((1u << std::min(4, run.length - start)) - 1) & ~((1u << (i - start)) - 1);
            c.groups.push_back({run.offset + start, run.dx, int8_t(run.dy + start), uint8_t(valid)});
        }
    }
    return c;
}

// One search for a target around a unit: the screens its cells' words pass
// first, offering what passes to the searcher's choice (both the caller's:
// only they are handed to the filters, so the screens stay in registers). Each cell word is read once;
// the empty cells and the friends, most of the disc, are passed before the
// minimum range or a target's other fields are looked at.
class tAroundSearch {
public:
    // Every member is inlined into the one search (the hot path of target
    // finding), so its fields stay the locals they were.
    [[gnu::always_inline]] tAroundSearch(const tSearcher& q, tChoice& choice, uint8_t mask, int minRange,
                                         const uint8_t* minimum)
        : s_(q.s), q_(q), choice_(choice), mask_(mask), minRange_(minRange), minimum_(minimum),
          layers_(((mask & kClassAir) ? CELL_OBJ_AER_MASK : 0) | ((mask & kSurfaceMask) ? CELL_OBJ_TER_MASK : 0)),
          buckets_(helpcensus::ownerBuckets) {
        // For each owner bucket, whether mayAttackById may let its object
        // through: a plain owner's by the kept rules, the other bucket's
        // always. A cell whose objects all fail it holds nothing to offer.
        for (int b = 0; b < helpcensus::kOtherBucket; ++b) foeBucket_[b] = uint8_t((q_.rules.plainAttacks() >> b) & 1);
        foeBucket_[helpcensus::kOtherBucket] = 1;
    }

    // A cell at (dx, dy) from the searcher, by its whole word.
    [[gnu::always_inline]] void visitWord(int dx, int dy, uint32_t word) {
        if (const uint32_t w = word & layers_; w != 0) offerCell(dx, dy, w);
    }

    // The disc's cells four by four, one loop for the whole disc. A group of
    // a run shorter than four reads up to three words beyond it, which lie in
    // the grid (the disc is inside the map, whose last column is the grid's
    // at most) and are masked off.
    [[gnu::always_inline]] void scanInterior(const tDiscCut& cut, const uint32_t* centre) {
        if ((layers_ & CELL_OBJ_AER_MASK) != 0) scanGroups<true>(cut, centre);
        else scanGroups<false>(cut, centre);
    }

    // Near the map's edge the cells outside the interior are cut off each
    // run's ends, and a run outside it is passed.
    [[gnu::always_inline]] void scanNearEdge(const tDiscCut& cut, const uint32_t* centre, int cx, int cy, int xEnd, int yEnd) {
        for (const tDiscRun& run : cut.runs) {
            const int x = cx + run.dx, y = cy + run.dy;
            if (x <= 0 || x >= xEnd) continue;
            scanRun(run, centre, y > 0 ? 0 : 1 - y, std::min<int>(run.length, yEnd - y));
        }
    }

private:
    // Offers the objects of a cell word already screened by the layers.
    [[gnu::always_inline]] void offerCell(int dx, int dy, uint32_t w) {
        if (insideMinimumRange(dx, dy)) return;
        const uint16_t air = uint16_t((w & CELL_OBJ_AER_MASK) >> CELL_OBJ_AER_SHIFT);
        const uint16_t ground = uint16_t(w & CELL_OBJ_TER_MASK);
        if (air != 0 && mayAttackById(q_, air) && !choice_.cannotChange(air) && passesRest(q_, objectPool[air])) {
            const bool threat = canHitBack(air, q_.sClass);
            choice_.offer(threat ? tChoice::kThreat : tChoice::kOther, air, effectiveHp(s_, objectPool[air]));
        }
        if (ground != 0 && mayAttackById(q_, ground) && !choice_.cannotChange(ground) &&
            passesRest(q_, objectPool[ground]) && (layerClass(objectPool[ground]) & mask_))
            offerSurface(choice_, q_, ground);
    }

    // inCircle(cx, cy, x, y, minRange)
    [[gnu::always_inline]] bool insideMinimumRange(int dx, int dy) const {
        return dx <= minRange_ && dx >= -minRange_ && dy <= minRange_ && dy >= -minRange_ &&
               minimum_[(dx + 16) * kMaskSide + dy + 16] != 0;
    }

    // Whether a cell's word holds an object of a bucket offerCell may offer:
    // worked out without a branch, as whether a cell of a crowd holds a foe
    // or a friend cannot be foreseen. An empty layer reads record 0's
    // bucket, which may let any crowd through: its answer counts only for a
    // layer that holds an object. The air layer is read only by a searcher
    // that sees it.
    template <bool withAir>
    [[gnu::always_inline]] uint32_t hit(uint32_t word) const {
        const uint32_t w = word & layers_;
        const uint32_t ground = w & CELL_OBJ_TER_MASK;
        uint32_t h = foeBucket_[buckets_[ground]] & uint32_t(ground != 0);
        if constexpr (withAir) {
            const uint32_t air = (w & CELL_OBJ_AER_MASK) >> CELL_OBJ_AER_SHIFT;
            h |= foeBucket_[buckets_[air]] & uint32_t(air != 0);
        }
        return h;
    }

    template <bool withAir>
    [[gnu::always_inline]] uint32_t four(const uint32_t* p) const {
        return hit<withAir>(p[0]) | hit<withAir>(p[1]) << 1 | hit<withAir>(p[2]) << 2 | hit<withAir>(p[3]) << 3;
    }

    // (The layers are read into a local: the offers call out, after which a
    // member would be read again on every group.)
    template <bool withAir>
    [[gnu::always_inline]] void scanGroups(const tDiscCut& cut, const uint32_t* centre) {
        const uint32_t layers = layers_;
        for (const tDiscGroup& g : cut.groups) {
            const uint32_t* p = centre + g.offset;
            // Most of a disc is empty ground: its four cells are passed by one test.
            if (((p[0] | p[1] | p[2] | p[3]) & layers) == 0) continue;
            for (uint32_t h = four<withAir>(p) & g.valid; h != 0; h &= h - 1) {
                const int k = __builtin_ctz(h);
                offerCell(g.dx, g.dy + k, p[k] & layers);
            }
        }
    }

    // Cells i..end - 1 of a run: the cells to offer are marked first, then
    // offered in the run's order (offerCell reads no cell).
    [[gnu::always_inline]] void scanRun(const tDiscRun& run, const uint32_t* centre, int i, int end) {
        const uint32_t* row = centre + run.offset;
        const uint32_t layers = layers_;
        static_assert(2 * kMaskRadii <= 64, "a run's cells fit the marks");
        uint64_t hits = 0;
        for (; i + 4 <= end; i += 4) {
            if (((row[i] | row[i + 1] | row[i + 2] | row[i + 3]) & layers) == 0) continue;
            hits |= uint64_t(four<true>(row + i)) << i;
        }
        for (; i < end; ++i) hits |= uint64_t(hit<true>(row[i])) << i;
        while (hits != 0) {
            const int k = __builtin_ctzll(hits);
            hits &= hits - 1;
            offerCell(run.dx, run.dy + k, row[k] & layers);
        }
    }

    const tObject& s_;
    const tSearcher& q_;
    tChoice& choice_;
    const uint8_t mask_;
    const int minRange_;
    const uint8_t* const minimum_;
    const uint32_t layers_;
    const uint8_t* const buckets_;
    uint8_t foeBucket_[256] = {};
};

}  // namespace

uint8_t cLista::groundMask(uint16_t id) {
    const tObject& s = objectPool[id];
    return outOfGame(s) ? 0 : groundBits(s);
}

uint8_t cLista::airMask(uint16_t id) {
    const tObject& s = objectPool[id];
    return outOfGame(s) ? 0 : airBits(s);
}

uint16_t cLista::pickBestTarget(uint16_t id) {
    if (!isObjectIdInRange(id)) return 0;
    if (neverTargets(objectPool[id])) return guardBest[id] = 0;
    // A guard that can hit no layer (unarmed, or its owner is out) has no
    // candidate: its list need not be walked.
    const uint8_t mask = targetMask(id);
    if (mask == 0) return guardBest[id] = 0;
    // A list without a foe has no choice: the searcher's class and the
    // pick are made only for one with a foe.
    const targetrules::cActorRules* kept = batchRulesOf(id);
    std::optional<targetrules::cActorRules> own;
    if (!kept) {
        // Outside a batch most lists' entries are current: the signature of
        // the guard's rules finds them without working out the rules'
        // answers, which the pick does not read.
        own.emplace(objectPool[id]);
        if (const std::vector<tFoe>* current = currentFoesOf(id, own->keptSignature())) {
            if (current->empty()) return guardBest[id] = 0;
            tBestPick pick(id, mask, &*own);
            pick.considerFoes(*current);
            return guardBest[id] = pick.choice.best();
        }
        own->keepRelations();
        kept = &*own;
    }
    const auto& foes = foesOf(id, *kept);
    if (foes.empty()) return guardBest[id] = 0;
    tBestPick pick(id, mask, kept);
    pick.considerFoes(foes);
    return guardBest[id] = pick.choice.best();
}

void cLista::insertAndPick(uint16_t guard, uint16_t id) {
    if (!isObjectIdInRange(guard) || neverTargets(objectPool[guard])) {
        listInsert(listaGuard[guard], id);
        pickBestTarget(guard);
        return;
    }
    // Most lists a crossing joins hold no foe: their choice is none, found
    // from the attackable entries before the guard's mask or class is read.
    const targetrules::cActorRules* kept = batchRulesOf(guard);
    std::optional<targetrules::cActorRules> own;
    if (!kept) {
        own.emplace(objectPool[guard]);
        own->keepRelations();
        kept = &*own;
    }
    insertRules_ = kept;
    listInsert(listaGuard[guard], id);
    insertRules_ = nullptr;
    // Most entries the insert kept in step are current: foesOf's own test,
    // here without the call.
    const tFoeList& f = foes_[guard];
    const bool current = f.built && f.epoch == foeEpoch_ && targetrules::sameSignature(f.signature, kept->signature());
    if (current) VESKARN_MIRROR_CHECK(foesMatchList(guard, *kept), "a guard's attackable entries");
    const auto& foes = current ? f.entries : foesOf(guard, *kept);
    const uint8_t mask = foes.empty() ? 0 : targetMask(guard);
    if (mask == 0) {
        guardBest[guard] = 0;
        return;
    }
    tBestPick pick(guard, mask, kept);
    pick.considerFoes(foes);
    guardBest[guard] = pick.choice.best();
}

uint16_t cLista::searchTargetAround(uint16_t id, int r, int m) const {
    if (!isObjectIdInRange(id) || neverTargets(objectPool[id])) return 0;
    const tObject& s = objectPool[id];
    const int cx = s.xNext, cy = s.yNext;
    m = clampRadius(m);
    const uint8_t mask = targetMask(id);
    const tSearcher q(id, true);
    tChoice choice;
    tAroundSearch search(q, choice, mask, m, circleMask[m]);
    const int radius = clampRadius(r);
    const int xEnd = battleMapSize.width - 1, yEnd = battleMapSize.height - 1;
    if (!hasSightShapes() || xEnd > kGridSize || yEnd > kGridSize) {
        forEachDiscCell(cx, cy, radius, [&](int x, int y) { search.visitWord(x - cx, y - cy, cellGrid->word(x, y)); });
        return choice.best();
    }
    const tDiscCut& cut = discRuns(shape(radius, kFullDisc), shapeCount[radius][kFullDisc], radius);
    const uint32_t* centre = cellGrid->cells + cCellGrid::index(cx, cy);
    if (cx + cut.minDx > 0 && cx + cut.maxDx < xEnd && cy + cut.minDy > 0 && cy + cut.maxDy < yEnd)
        search.scanInterior(cut, centre);
    else
        search.scanNearEdge(cut, centre, cx, cy, xEnd, yEnd);
    return choice.best();
}

int cLista::findTargetAround(uint16_t id, int r) const {
    if (!isObjectIdInRange(id)) return 0;
    const tObject& s = objectPool[id];
    const uint8_t mask = targetMask(id);
    auto found = [&](uint16_t t) {
        const tObject& o = objectPool[t];
        if (isAllied(id, t) || o.state == ST_DYING || (o.flags & OBJF_OFF_MAP)) return false;
        const bool friendly = isAlliedToPlayer(s.player, t) != 0;
        if (((o.flags & OBJF_CLOAKED) && friendly) || (o.flags & OBJF_UNTARGETABLE)) return false;
        if (!friendly && o.tipo == 10 && kindByte(o) != 0) return false;
        return o.player != kNeutralPlayer;
    };
    int result = 0;
    forEachDiscCell(s.xNext, s.yNext, clampRadius(r), [&](int x, int y) {
        if (result) return;
        const uint16_t air = cellGrid->objAer(x, y), ground = cellGrid->objTer(x, y);
        if ((mask & kClassAir) && air != 0 && found(air)) result = 1;
        if (!result && (mask & kSurfaceMask) && ground != 0 && (layerClass(objectPool[ground]) & mask) &&
            found(ground)) {
            int hostile = 0;
            if (listaHooks.isCritterHostileTo) hostile = listaHooks.isCritterHostileTo(ground, id);
            else reportEmptyHook("listaHooks.isCritterHostileTo");
            result = hostile == 0;
        }
    });
    return result;
}

uint16_t cLista::nextTargetAfter(uint16_t id, uint16_t previous) const {
    if (!isObjectIdInRange(id)) return 0;
    const uint8_t mask = airMask(id);
    uint16_t above = 0, smallest = 0;
    forEachId(listaGuard[id], [&](uint16_t t) {
        if (!isCandidate(id, t, mask)) return;
        if (smallest == 0 || t < smallest) smallest = t;
        if (t > previous && (above == 0 || t < above)) above = t;
    });
    return above ? above : smallest;
}

namespace {

uint16_t strongest(const cLista& l, uint16_t id, bool groundOnly) {
    if (!isObjectIdInRange(id) || neverTargets(objectPool[id])) return 0;
    uint16_t best = 0, bestScore = 0, bestHp = 0;
    l.forEachId(l.listaGuard[id], [&](uint16_t t) {
        const tObject& o = objectPool[t];
        if (!passesRules(id, t) || o.fxAttached != 0 || o.variant != kNoHero || (o.flags & OBJF_HOLOGRAM)) return;
        if (groundOnly && typeOf(o).ground != 1) return;
        const uint16_t score = uint16_t(weaponDamage(t, 0) + weaponDamage(t, 1));
        if (best == 0 || score > bestScore || (score == bestScore && o.hp > bestHp))
            best = t, bestScore = score, bestHp = o.hp;
    });
    return best;
}

}  // namespace

uint16_t cLista::pickStrongestTarget(uint16_t id) const { return strongest(*this, id, false); }
uint16_t cLista::pickStrongestGroundTarget(uint16_t id) const { return strongest(*this, id, true); }

uint16_t cLista::findCritterInRange(uint16_t id) const {
    if (!isObjectIdInRange(id)) return 0;
    uint16_t first = 0;
    forEachId(listaGuard[id], [&](uint16_t t) {
        const tObject& o = objectPool[t];
        const bool critter = o.tipo == 51 || (o.tipo == 50 && !(o.flags & OBJF_INCUBATED) && kindByte(o) == 8);
        if (first == 0 && critter && !isAllied(id, t)) first = t;
    });
    return first;
}

uint16_t cLista::findGroundTargetInRange(uint16_t id) const {
    if (!isObjectIdInRange(id)) return 0;
    uint16_t first = 0;
    forEachId(listaGuard[id], [&](uint16_t t) {
        if (first == 0 && typeOf(objectPool[t]).ground == 1 && passesRules(id, t)) first = t;
    });
    return first;
}

int32_t cLista::countTargets(uint16_t id) const {
    if (!isObjectIdInRange(id)) return 0;
    const uint8_t mask = targetMask(id);
    int32_t n = 0;
    forEachId(listaGuard[id], [&](uint16_t t) { n += isCandidate(id, t, mask); });
    return n;
}

int32_t cLista::countSurfaceTargets(uint16_t id) const {
    if (!isObjectIdInRange(id)) return 0;
    int32_t n = 0;
    forEachId(listaGuard[id], [&](uint16_t t) { n += isCandidate(id, t, kSurfaceMask); });
    return n;
}
