// Sector reconnaissance: the per-turn scan, the survey of one sector, the
// resource sites each player remembers and the scouting score.
#include "world/intel/reconnaissance.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/byte_codec.h"
#include "base/log_file.h"
#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/combat/weapons.h"
#include "world/economy/power_grid.h"
#include "world/intel/sector_occupancy.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/mirror_check.h"
#include "world/orders/order_handlers.h"
#include "world/player_table.h"
#include "world/sight/sight_spy.h"
#include "world/sight/target_rules.h"
#include "world/sight/targeting.h"

tReconHooks reconHooks;

namespace {

constexpr int32_t kSiteCollect = 64;
constexpr int32_t kNearestSites = 4;

bool isSiteType(int t) { return t == 16 || t == 17 || t == 40 || t == 41 || t == 255; }
bool isResourceBuilding(int t) { return t == 16 || t == 17 || t == 40 || t == 41; }
bool isDefenceType(int t) { return t == 18 || t == 42 || t == 43; }

// A world without the command layer (a map load in a tool) stands at tick 0.
int32_t tickNow() { return reconHooks.currentTick ? reconHooks.currentTick() : 0; }

bool insideSectors(int sx, int sy) { return sx >= 0 && sy >= 0 && sx < sectorColumns() && sy < sectorRows(); }

bool sharesSight(int32_t j, int32_t p) {
    return players->relation(j, p) == STATUS_ALLY || (sightSpy && sightSpy->has(p, j));
}

// --- counting one object into a sector -----------------------------------------------------

// A side's fields as offsets into the packed sector record (never pointers:
// its 16-bit fields are not aligned).
struct tSide {
    size_t ground, air, defenceHp, fireGround, fireAir, defFireGround, defFireAir, buildings, defences, units;
};
constexpr tSide kHostile{offsetof(tReconSector, hostileGround), offsetof(tReconSector, hostileAir),
                         offsetof(tReconSector, hostileDefenceHp), offsetof(tReconSector, hostileFireGround),
                         offsetof(tReconSector, hostileFireAir), offsetof(tReconSector, hostileDefenceFireGround),
                         offsetof(tReconSector, hostileDefenceFireAir), offsetof(tReconSector, hostileBuildings),
                         offsetof(tReconSector, hostileDefences), offsetof(tReconSector, hostileUnits)};
constexpr tSide kFriendly{offsetof(tReconSector, friendlyGround), offsetof(tReconSector, friendlyAir),
                          offsetof(tReconSector, friendlyDefenceHp), offsetof(tReconSector, friendlyFireGround),
                          offsetof(tReconSector, friendlyFireAir), offsetof(tReconSector, friendlyDefenceFireGround),
                          offsetof(tReconSector, friendlyDefenceFireAir), offsetof(tReconSector, friendlyBuildings),
                          offsetof(tReconSector, friendlyDefences), offsetof(tReconSector, friendlyUnits)};

void add16(tReconSector& r, size_t offset, int32_t v) {
    uint8_t* at = reinterpret_cast<uint8_t*>(&r) + offset;
    storeLe<int16_t>(at, int16_t(loadLe<int16_t>(at) + v));
}
void add8(tReconSector& r, size_t offset) { ++reinterpret_cast<uint8_t*>(&r)[offset]; }

bool ownerPlaying(const tObject& o) { return !players->hasLost(o.player); }

bool isArmed(const tObject& o) {
    if (!ownerPlaying(o)) return false;
    const int t = o.tipo;
    if (isDefenceType(t)) return o.state != ST_INCOMPLETE && o.state != ST_DEMOLISHED;
    return t <= 11 || (t >= 25 && t <= 35) || (t >= 49 && t <= 51);
}

bool secondWeaponCounts(const tObject& o) {
    switch (o.tipo) {
    case 10: return true;
    case 9: return researchDone(o, 41);
    case 28: return researchDone(o, 114);
    case 33: return researchDone(o, 116);
    default: return false;
    }
}

// A weapon's damage over its reload, as the survey counts it.
int32_t firepowerOf(uint16_t id, int w, int k) {
    const int32_t reload = weaponReload(id, w);
    return reload ? weaponDamage(id, w) * k / reload : 0;
}

// The weapons' figures of the units one survey counts. Outside the defences
// (their reload follows their power) a live unit's figures follow from its
// type, its technology owner, its ability byte and its upkeep level, and a
// survey only reads: the units of an army share them, so each slot keeps the
// last unit's figures by those four.
class cFirepowerMemo {
public:
    int32_t firepower(uint16_t id, const tObject& o, int w, int k) {
        if (isDefenceType(o.tipo) || !isValidObjectId(id)) return firepowerOf(id, w, k);
        const uint64_t key = uint64_t(o.tipo) | uint64_t(o.techOwner) << 16 |
                             uint64_t(o.get<uint8_t>(OFS_ABILITY_ON)) << 24 | uint64_t(o.get<uint8_t>(OFS_MAINT)) << 32;
        tSlot& slot = slots_[o.tipo % kSlots];
        if (slot.key != key) slot = tSlot{key, {0, 0}, {false, false}};
        if (!slot.known[w]) {
            slot.figure[w] = firepowerOf(id, w, k);
            slot.known[w] = true;
        }
        VESKARN_MIRROR_CHECK(slot.figure[w] == firepowerOf(id, w, k), "a unit's firepower shared within a survey");
        return slot.figure[w];
    }

private:
    static constexpr int kSlots = 8;
    struct tSlot {
        uint64_t key = ~uint64_t(0);
        int32_t figure[2] = {0, 0};
        bool known[2] = {false, false};
    };
    tSlot slots_[kSlots];
};

void countFirepower(uint16_t id, const tObject& o, tReconSector& r, const tSide& side, cFirepowerMemo& memo) {
    if (!isArmed(o)) return;
    const tTypeInfo& info = typeInfoOrEmpty(o.tipo);
    const int k = o.tipo == 35 ? 75 : 15;
    const bool defence = isDefenceType(o.tipo);
    for (int w = 0; w < 2; ++w) {
        if (w == 1 && !secondWeaponCounts(o)) break;
        const int32_t f = memo.firepower(id, o, w, k);
        const uint8_t mask = info.weaponMask[w];
        if (mask & TARGET_GROUND) add16(r, side.fireGround, f), add16(r, side.defFireGround, defence ? f : 0);
        if (mask & TARGET_AIR) add16(r, side.fireAir, f), add16(r, side.defFireAir, defence ? f : 0);
    }
}

// Whether objects of type t are counted from their army's share: the units
// outside the defences and the resource sites.
bool countedByShare(int t) {
    return typeInfoOrEmpty(t).kind != TYPEKIND_BUILDING && !isDefenceType(t) && !isResourceBuilding(t);
}

// What one live unit outside the defences adds to its side besides its hit
// points: its layer and its weapons' figures by the layers they reach. They
// follow from the firepower memo's four keys and its owner (whose defeat a
// survey cannot change), so the units of an army share them: each slot keeps
// the last object's, and whether its type is counted that way at all.
class cUnitMemo {
public:
    struct tShare {
        int32_t fireGround = 0, fireAir = 0;
        bool air = false;
        bool unit = false;  // the type is counted by share (countedByShare)
        bool operator==(const tShare&) const = default;
    };
    [[gnu::always_inline]] const tShare& shareOf(uint16_t id, const tObject& o, cFirepowerMemo& memo) {
        const uint64_t key = uint64_t(o.tipo) | uint64_t(o.techOwner) << 16 |
                             uint64_t(o.get<uint8_t>(OFS_ABILITY_ON)) << 24 |
                             uint64_t(o.get<uint8_t>(OFS_MAINT)) << 32 | uint64_t(o.player) << 40;
        // The armies of a crowded sector share types: the owner picks the slot too.
        tSlot& slot = slots_[(o.tipo * 37u + o.player * 11u) % kSlots];
        if (slot.key != key) fill(slot, key, id, o, memo);
        VESKARN_MIRROR_CHECK(slot.share == work(id, o, memo), "a unit's share of a survey kept for its army");
        return slot.share;
    }

private:
    struct tSlot;
    // Out of line: most units find their army's share, and the hit stays short.
    [[gnu::noinline]] static void fill(tSlot& slot, uint64_t key, uint16_t id, const tObject& o, cFirepowerMemo& memo) {
        slot.key = key;
        slot.share = work(id, o, memo);
    }
    static tShare work(uint16_t id, const tObject& o, cFirepowerMemo& memo) {
        tShare s;
        s.unit = countedByShare(o.tipo);
        if (!s.unit) return s;
        s.air = typeInfoOrEmpty(o.tipo).ground == 0;
        if (!isArmed(o)) return s;
        const tTypeInfo& info = typeInfoOrEmpty(o.tipo);
        const int k = o.tipo == 35 ? 75 : 15;
        for (int w = 0; w < 2; ++w) {
            if (w == 1 && !secondWeaponCounts(o)) break;
            const int32_t f = memo.firepower(id, o, w, k);
            if (info.weaponMask[w] & TARGET_GROUND) s.fireGround += f;
            if (info.weaponMask[w] & TARGET_AIR) s.fireAir += f;
        }
        return s;
    }
    static constexpr unsigned kSlots = 16;
    struct tSlot {
        uint64_t key = ~uint64_t(0);
        tShare share;
    };
    tSlot slots_[kSlots];
};

// The memos of one survey.
struct tSurveyMemo {
    cFirepowerMemo fire;
    cUnitMemo units;
};

int32_t powerOf(uint16_t id) {
    int32_t production = 0;
    if (powerGrid) powerGrid->query(id, &production, nullptr, nullptr);
    return production;
}

// A building, a defence or a resource site: few in a sector, so out of line.
[[gnu::noinline]] void countSide(uint16_t id, const tObject& o, tReconSector& r, const tSide& side, bool hostile,
                                 int32_t p, tSurveyMemo& memo) {
    const int t = o.tipo;
    const bool building = typeInfoOrEmpty(t).kind == TYPEKIND_BUILDING;
    if (isResourceBuilding(t)) rememberSite(id, p);
    if (building && isDefenceType(t)) {
        add16(r, side.ground, o.hp);
        add16(r, side.defenceHp, o.hp);
        add8(r, side.defences);
    } else if (building) {
        if (hostile) add16(r, offsetof(tReconSector, hostilePower), powerOf(id));
        add8(r, side.buildings);
        if (!hostile && o.player == p) ++r.ownBuildings;
    } else {
        add16(r, typeInfoOrEmpty(t).ground ? side.ground : side.air, o.hp);
        add8(r, side.units);
    }
    countFirepower(id, o, r, side, memo.fire);
}

// What the live units outside the defences and the resource sites add to one
// side of a survey: summed here and added to the record's 16- and 8-bit
// fields once the cells are counted (they wrap alike in any order).
struct tUnitSums {
    int32_t ground = 0, air = 0, fireGround = 0, fireAir = 0, units = 0;

    void addTo(tReconSector& r, const tSide& side) const {
        if (ground) add16(r, side.ground, ground);
        if (air) add16(r, side.air, air);
        if (fireGround) add16(r, side.fireGround, fireGround);
        if (fireAir) add16(r, side.fireAir, fireAir);
        uint8_t* count = reinterpret_cast<uint8_t*>(&r) + side.units;
        *count = uint8_t(*count + units);
    }
};

// What one survey gathers besides the record's own fields.
struct tSurveySums {
    tUnitSums hostile, friendly;
    uint32_t ownersMet = 0;
};

// Counts a live unit outside the defences and the resource sites from its
// army's share, with the same sums as countSide's weapon-by-weapon count;
// false, counting nothing, for any other object.
[[gnu::always_inline]] inline bool countUnit(uint16_t id, const tObject& o, tUnitSums& sums, tSurveyMemo& memo) {
    // Only live objects enter the memo: a figure read from any other record
    // is not its army's.
    if (!isValidObjectId(id)) return false;
    const cUnitMemo::tShare& share = memo.units.shareOf(id, o, memo.fire);
    if (!share.unit) return false;
    (share.air ? sums.air : sums.ground) += o.hp;
    ++sums.units;
    sums.fireGround += share.fireGround;
    sums.fireAir += share.fireAir;
    return true;
}

// `player` is the surveying player's rules as canPlayerAttack and
// isAlliedToPlayer apply them, its relations read once for the survey:
// nothing a survey does changes a stance.
[[gnu::always_inline]] inline void countObject(uint16_t id, const tObject& o, tReconSector& r, tSurveySums& sums,
                                               const targetrules::cActorRules& player, tSurveyMemo& memo) {
    // The surveyor meets each owner the survey notes here once it ends.
    if (o.player < 8) sums.ownersMet |= 1u << o.player;
    if (player.mayAttack(o)) {
        if (!countUnit(id, o, sums.hostile, memo)) countSide(id, o, r, kHostile, true, player.player(), memo);
    } else if (player.allied(o)) {
        if (!countUnit(id, o, sums.friendly, memo)) countSide(id, o, r, kFriendly, false, player.player(), memo);
    } else if (o.tipo == 255) {
        rememberSite(id, player.player());
    } else if (o.tipo == 256) {
        add16(r, offsetof(tReconSector, scrap), o.get<int32_t>(OFS_SITE_AMOUNT) / 40);
    }
}

[[gnu::always_inline]] inline void countCellObject(uint16_t id, int x, int y, tReconSector& r, tSurveySums& sums,
                                                   const targetrules::cActorRules& player, tSurveyMemo& memo) {
    if (!isObjectIdInRange(id)) return;
    const tObject& o = objectPool[id];
    if (o.xCel != x || o.yCel != y || o.state == ST_SCOUT) return;
    countObject(id, o, r, sums, player, memo);
}

// --- the scan ----------------------------------------------------------------------------

// The occupancy of the open round of scans, taken at its first rebuild. The
// scans only read objects, so it holds until the round ends, unless the
// computer player's event runs in between (it is taken again then).
struct tRoundOccupancy {
    int depth = 0;
    bool taken = false;
    cSectorOccupancy occupancy;
    // The units' shares likewise hold from survey to survey of the round:
    // none depends on the surveyor.
    bool memoKept = false;
    tSurveyMemo memo;
} openRound;

// The survey memo of the open round, begun afresh when the round or the
// computer player's event made it stale.
tSurveyMemo& roundMemo() {
    if (!openRound.memoKept) {
        openRound.memo = tSurveyMemo{};
        openRound.memoKept = true;
    }
    return openRound.memo;
}

const cSectorOccupancy& occupancyNow(cSectorOccupancy& fresh) {
    if (openRound.depth == 0) {
        fresh.take();
        return fresh;
    }
    if (!openRound.taken) {
        openRound.occupancy.take();
        openRound.taken = true;
    }
    VESKARN_MIRROR_CHECK((fresh.take(), fresh == openRound.occupancy), "sector occupancy of the reconnaissance round");
    return openRound.occupancy;
}

void rebuildSight(int32_t p) {
    tPlayerState& s = *players->state(p);
    for (int sx = 0; sx < kSectorsPerSide; ++sx)
        for (int sy = 0; sy < kSectorsPerSide; ++sy)
            s.sectors[sx][sy].flags &= uint8_t(~(RECON_SURVEYED | RECON_IN_SIGHT));
    bool shares[kMaxPlayers];
    for (int32_t j = 0; j < kMaxPlayers; ++j) shares[j] = j < players->count() && sharesSight(j, p);
    // A computer player also watches the sectors around its own and its allies' objects.
    const bool around = reconHooks.computerPlayerEnabled && reconHooks.computerPlayerEnabled(p);
    cSectorOccupancy fresh;
    const cSectorOccupancy& occupancy = occupancyNow(fresh);
    cSectorOccupancy::tColumns seen, grown;
    occupancy.sectorsOf(shares, seen);
    if (around) growByOneSector(seen, grown);
    const cSectorOccupancy::tColumns& marked = around ? grown : seen;
    for (int sx = 0; sx < sectorColumns(); ++sx)
        for (int sy = 0; sy < sectorRows(); ++sy)
            if ((marked[sx] >> sy) & 1) s.sectors[sx][sy].flags |= RECON_IN_SIGHT;
    // A map-wide sight effect marks the whole record, beyond the map's sectors too.
    if (occupancy.blanketsAny(shares))
        for (int sx = 0; sx < kSectorsPerSide; ++sx)
            for (int sy = 0; sy < kSectorsPerSide; ++sy) s.sectors[sx][sy].flags |= RECON_IN_SIGHT;
    s.xRecon = 0;
    s.yRecon = 0;
}

}  // namespace

cReconRound::cReconRound() { ++openRound.depth; }

cReconRound::~cReconRound() {
    if (--openRound.depth == 0) openRound.taken = openRound.memoKept = false;
}

int32_t sectorColumns() { return battleMapSize.width / kSectorCells; }
int32_t sectorRows() { return battleMapSize.height / kSectorCells; }

void scanAllSectors() {
    if (!players) return;
    const cReconRound round;
    for (int32_t p = 0; p < players->count(); ++p) scanSectors(p);
}

void scanSectors(int32_t player) {
    tPlayerState* s = players ? players->state(player) : nullptr;
    if (!s || !objectLists || !cellGrid) return;
    int surveys = 0;
    const int columns = sectorColumns(), rows = sectorRows();
    for (int sx = s->xRecon; sx < columns; ++sx)
        for (int sy = sx == s->xRecon ? s->yRecon : 0; sy < rows; ++sy) {
            if (!(s->sectors[sx][sy].flags & RECON_IN_SIGHT)) continue;
            surveys += updateSector(sx, sy, player);
            if (surveys < kSurveysPerScan) continue;
            s->xRecon = uint8_t(sx);
            s->yRecon = uint8_t(sy);
            return;
        }
    rebuildSight(player);
}

void seeCell(int x, int y, int32_t player) {
    const int sx = (x + 4) / 8, sy = (y + 4) / 8;
    for (int dx = 0; dx <= 1; ++dx)
        for (int dy = 0; dy <= 1; ++dy)
            if (insideSectors(sx - dx, sy - dy)) updateSector(sx - dx, sy - dy, player);
}

namespace {

// The cells of a sector with an object on either layer: bit dx * 8 + dy for
// cell (x0 + dx, y0 + dy), the order the survey counts them in. Four cell
// words to a compare and no branch per cell: whether a cell holds anything
// is a coin toss the predictor cannot learn.
uint64_t occupiedCells(int x0, int y0) {
    // A sector's column of cells lies in one column of the grid.
    static_assert(kSectorsPerSide * kSectorCells <= kGridSize && kSectorCells == 8);
#if defined(__SSE2__)
    const __m128i layers = _mm_set1_epi32(int32_t(CELL_OBJ_TER_MASK | CELL_OBJ_AER_MASK));
    const __m128i zero = _mm_setzero_si128();
    uint64_t occupied = 0;
    for (int dx = 0; dx < kSectorCells; ++dx) {
        const uint32_t* column = cellGrid->cells + cCellGrid::index(x0 + dx, y0);
        const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column));
        const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 4));
        const int emptyTop = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(top, layers), zero)));
        const int emptyBottom =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(bottom, layers), zero)));
        occupied |= uint64_t(~(emptyTop | emptyBottom << 4) & 0xFF) << (dx * kSectorCells);
    }
    return occupied;
#else
    uint64_t occupied = 0;
    for (int dx = 0; dx < kSectorCells; ++dx) {
        const uint32_t* column = cellGrid->cells + cCellGrid::index(x0 + dx, y0);
        for (int dy = 0; dy < kSectorCells; ++dy)
            occupied |= uint64_t((column[dy] & (CELL_OBJ_TER_MASK | CELL_OBJ_AER_MASK)) != 0) << (dx * kSectorCells + dy);
    }
    return occupied;
#endif
}

void countSector(int sectorX, int sectorY, tReconSector& r, const targetrules::cActorRules& rules,
                 tSurveyMemo& memo) {
    tSurveySums sums;
    const int x0 = sectorX * 8, y0 = sectorY * 8;
    const uint64_t occupied = occupiedCells(x0, y0);
    // The records are read cold: ask for the lines of every ground object at
    // once (its type, owner and state; its cell; its ability and upkeep bytes).
    for (uint64_t cells = occupied; cells != 0; cells &= cells - 1) {
        const int at = std::countr_zero(cells);
        const uint32_t w = cellGrid->cells[cCellGrid::index(x0 + at / kSectorCells, y0 + at % kSectorCells)];
        const uint8_t* record = objectPool[w & CELL_OBJ_TER_MASK].bytes();
        __builtin_prefetch(record + offsetof(tObject, tipo));
        __builtin_prefetch(record + offsetof(tObject, yCel));
        __builtin_prefetch(record + OFS_ABILITY_ON);
    }
    for (uint64_t cells = occupied; cells != 0; cells &= cells - 1) {
        const int at = std::countr_zero(cells);
        const int x = x0 + at / kSectorCells, y = y0 + at % kSectorCells;
        const uint32_t w = cellGrid->cells[cCellGrid::index(x, y)];
        countCellObject(uint16_t(w & CELL_OBJ_TER_MASK), x, y, r, sums, rules, memo);
        countCellObject(uint16_t((w & CELL_OBJ_AER_MASK) >> CELL_OBJ_AER_SHIFT), x, y, r, sums, rules, memo);
    }
    sums.hostile.addTo(r, kHostile);
    sums.friendly.addTo(r, kFriendly);
    r.ownersMet = uint8_t(r.ownersMet | sums.ownersMet);
}

void noteExplored(tPlayerState& s, tReconSector& r, int32_t player) {
    if (r.flags & RECON_EXPLORED) return;
    if (++s.numRecon >= sectorColumns() * sectorRows()) {
        for (int sx = 0; sx < kSectorsPerSide; ++sx)
            for (int sy = 0; sy < kSectorsPerSide; ++sy) s.sectors[sx][sy].flags &= uint8_t(~RECON_EXPLORED);
        s.numRecon = 1;
        openRound.taken = openRound.memoKept = false;  // the computer player may act on the event
        if (reconHooks.aiEvent) reconHooks.aiEvent(player, IAEVENT_KNOWLEDGE_RESET);
    }
    r.flags |= RECON_EXPLORED;
}

}  // namespace

int updateSector(int sectorX, int sectorY, int32_t player) {
    tPlayerState* s = players ? players->state(player) : nullptr;
    if (!s || !cellGrid || !insideSectors(sectorX, sectorY)) return 0;
    tReconSector& r = s->sectors[sectorX][sectorY];
    noteExplored(*s, r, player);
    if (r.flags & RECON_SURVEYED) return 0;
    r.flags |= RECON_SURVEYED;
    const int32_t keep = r.aiValue;
    const uint8_t flags = r.flags;
    std::memset(&r, 0, sizeof r);
    r.aiValue = keep;
    r.flags = flags;
    r.lastSurvey = tickNow();
    targetrules::cActorRules rules(TCLASS_PLAYER, player);
    rules.keepRelations();
    if (openRound.depth > 0) {
        countSector(sectorX, sectorY, r, rules, roundMemo());
    } else {
        tSurveyMemo memo;
        countSector(sectorX, sectorY, r, rules, memo);
    }
    for (int32_t owner = 0; owner < 8; ++owner)
        if ((r.ownersMet >> owner) & 1) players->noteMet(owner, player);
    return 1;
}

namespace {
bool loggedSites = false;
}

void resetSiteLogs() { loggedSites = false; }

void rememberSite(uint16_t id, int32_t player) {
    tPlayerState* s = players ? players->state(player) : nullptr;
    if (!s || !isObjectIdInRange(id)) return;
    const tObject& o = objectPool[id];
    const tOreSite fresh{tickNow(), 0, o.tipo, o.player, o.xCel, o.yCel, o.get<uint8_t>(OFS_SITE_KIND),
                         o.get<uint8_t>(OFS_SITE_RICHNESS)};
    for (int k = 0; k < s->numOreList && k < kOreSites; ++k)
        if (s->oreList[k].x == o.xCel && s->oreList[k].y == o.yCel) {
            s->oreList[k] = fresh;
            return;
        }
    if (s->numOreList >= kOreSites) {
        if (!loggedSites && logFile) logFile->write("A player's site list is full: a site is not remembered\n");
        loggedSites = true;
        return;
    }
    s->oreList[s->numOreList++] = fresh;
}

void shareSites(int32_t player) {
    if (!players || !objectLists || !players->hasRow(player)) return;
    if (!objectLists->beginNestedUnitWalk()) return;
    for (uint16_t id = objectLists->nextUnit(); id; id = objectLists->nextUnit()) {
        if (!isSiteType(objectPool[id].tipo)) continue;
        for (int32_t q = 0; q < players->count(); ++q)
            if (players->relation(q, player) == STATUS_ALLY || (sightSpy && sightSpy->has(q, player)))
                rememberSite(id, q);
    }
    objectLists->endNestedUnitWalk();
}

void refreshSitesOf(int32_t owner, int32_t player) {
    tPlayerState* s = players ? players->state(player) : nullptr;
    if (!s || !cellGrid) return;
    for (int k = 0; k < s->numOreList && k < kOreSites; ++k) {
        const uint16_t id = cellGrid->objTer(s->oreList[k].x, s->oreList[k].y);
        if (isObjectIdInRange(id) && objectPool[id].player == owner) rememberSite(id, player);
    }
}

namespace {

// The cell a player's initial site knowledge is measured from: its main
// building when it has one, else its start cell.
void referenceCell(int32_t p, int& x, int& y) {
    const tPlayerInfo& info = *players->info(p);
    const tPlayerState& s = *players->state(p);
    const uint16_t main = s.keyBuildings[info.side == 1 ? 3 : 0];
    if (main && objectLists->isUnit(main)) {
        x = objectPool[main].xCel;
        y = objectPool[main].yCel;
    } else {
        x = info.startX;
        y = info.startY;
    }
}

// The four sites nearest to (x, y), ascending, earlier sites first on ties.
int nearestSites(const uint16_t* sites, int found, int x, int y, uint16_t* out) {
    int distance[kNearestSites];
    int n = 0;
    for (int k = 0; k < found; ++k) {
        const int d = std::abs(objectPool[sites[k]].xCel - x) + std::abs(objectPool[sites[k]].yCel - y);
        int at = n;
        while (at > 0 && distance[at - 1] > d) --at;
        if (at >= kNearestSites) continue;
        for (int i = std::min(n, kNearestSites - 1); i > at; --i) out[i] = out[i - 1], distance[i] = distance[i - 1];
        out[at] = sites[k];
        distance[at] = d;
        n = std::min(n + 1, kNearestSites);
    }
    return n;
}

}  // namespace

void learnInitialSites() {
    if (!players || !objectLists) return;
    uint16_t sites[kSiteCollect];
    int found = 0;
    if (!objectLists->beginNestedUnitWalk()) return;
    for (uint16_t id = objectLists->nextUnit(); id && found < kSiteCollect; id = objectLists->nextUnit())
        if (isSiteType(objectPool[id].tipo)) sites[found++] = id;
    objectLists->endNestedUnitWalk();
    int32_t playing = 0;
    for (int32_t p = 0; p < players->count(); ++p) playing += players->battleStatus(p) == PLSTATUS_PLAYING;
    // Nobody playing shares nothing out (and would divide by zero).
    if (playing == 0 || found == 0) return;
    const int share = found == 1 ? 1 : std::clamp(found / playing, 2, 4);
    for (int32_t p = 0; p < players->count(); ++p) {
        int x = 0, y = 0;
        referenceCell(p, x, y);
        uint16_t nearest[kNearestSites];
        const int n = nearestSites(sites, found, x, y, nearest);
        for (int k = 0; k < share && k < n; ++k) rememberSite(nearest[k], p);
    }
}

int32_t scoutScore(uint16_t unit, int sectorX, int sectorY, int32_t player) {
    const tPlayerState* s = players ? players->state(player) : nullptr;
    if (!s || !insideSectors(sectorX, sectorY) || !isObjectIdInRange(unit)) return 0;
    if (s->sectors[sectorX][sectorY].flags & RECON_EXPLORED) return 0;
    const tObject& u = objectPool[unit];
    const bool ground = typeInfoOrEmpty(u.tipo).ground != 0;
    int32_t score = rnd ? rnd->nextInt(300) : 0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            if (!insideSectors(sectorX + i, sectorY + j)) continue;
            const tReconSector& r = s->sectors[sectorX + i][sectorY + j];
            if (!(r.flags & RECON_EXPLORED)) score += 100;
            score -= 100 * (ground ? r.hostileFireGround : r.hostileFireAir);
        }
    const tPlayerInfo& info = *players->info(player);
    const int32_t width = battleMapSize.width;
    const int32_t far = std::max(std::abs(sectorX - info.startX / 8), std::abs(sectorY - info.startY / 8));
    const int32_t reach = std::max(std::abs(u.xCel - (sectorX * 8 + 4)), std::abs(u.yCel - (sectorY * 8 + 4)));
    return score + (width / 8 - far) * 300 + (width - reach) * 10;
}
