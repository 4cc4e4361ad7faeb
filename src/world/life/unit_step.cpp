// The movement step, guard reset, target search and call for help of units.
#include "world/life/unit_step.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "objects/help_census.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/mirror_check.h"
#include "world/movement/move_grid.h"
#include "world/life/object_actions.h"
#include "world/sight/lista.h"
#include "world/sight/target_rules.h"
#include "world/sight/targeting.h"
#include "world/life/unit_behaviours.h"

tHelpStats helpStats;

// The census buckets its objects by the same owners and types as the caller's
// kept rules, so a caller's friends among them are its plain allies' buckets.
static_assert(helpcensus::kPlainOwners == kMaxPlayers + 1);
static_assert(helpcensus::kCritterType == targetrules::kCritterType &&
              helpcensus::kDisguisedCritterType == targetrules::kDisguisedCritterType &&
              helpcensus::kFlagType == targetrules::kFlagType);

namespace {

const tTypeInfo& typeOf(const tObject& o) { return typeInfoOrEmpty(o.tipo); }

// Weapon range (type or hero, with research), cut to 8 bits, as the guard
// map registers it.
int guardRange(uint16_t id) {
    if (passServices.weaponRange) return passServices.weaponRange(id);
    return cLista::guardRangeOf(id);
}

void registerGuard(uint16_t id) {
    if (lista) lista->addGuard(id, guardRange(id), cLista::guardMinRangeOf(id));
}

// Every sprite part takes its standing animation (from the first frame) where
// it shows another one.
void standStill(tObject& u) {
    const tTypeInfo& t = typeOf(u);
    for (int k = 0; k < t.partCount && k < kTypeParts; ++k) {
        const uint16_t wanted = t.idleAnim[k] & ANIM_INDEX;
        if ((u.parts[k].anim & ANIM_INDEX) != wanted)
            u.parts[k].anim = uint16_t((u.parts[k].anim & ~(ANIM_INDEX | ANIM_STEP)) | wanted);
    }
}

// The moving animation of a part: 2 for a deployed type 2, else the type's.
void walkAnimation(tObject& u) {
    // Only a critter changes an animation that runs: a moving unit's parts
    // mostly run theirs already, so the type's bytes are read last.
    const bool critter = u.tipo == 50 || u.tipo == 51;
    if (!critter) {
        // Whether one of the type's parts shows no animation, found without a
        // branch per part: the part count varies from unit to unit of the
        // walk. Animation words lie 6 bytes apart, so an 8-byte load holds
        // two of them (at bits 0 and 48); an index of 15 (none) plus one
        // carries into bit 4 of its word. Loads at 2, 14 and 20 hold parts 0
        // and 1, 2 and 3, 3 and 4. A unit none of whose parts shows none
        // needs no type record; else a mask by the part count keeps its own.
        static_assert(offsetof(tSpritePart, anim) == 2 && sizeof(tSpritePart) == 6 && ANIM_NONE == ANIM_INDEX);
        static_assert(std::endian::native == std::endian::little && 22 + 8 <= sizeof(tObject));
        constexpr uint64_t kIndexes = 0x000F00000000000Full, kOnes = 0x0001000000000001ull;
        constexpr uint64_t kLow = 0x10, kHigh = 0x10ull << 48;
        static constexpr uint64_t kMask01[6] = {0, kLow, kLow | kHigh, kLow | kHigh, kLow | kHigh, kLow | kHigh};
        static constexpr uint64_t kMask23[6] = {0, 0, 0, kLow, kLow | kHigh, kLow | kHigh};
        static constexpr uint64_t kMask34[6] = {0, 0, 0, 0, 0, kHigh};
        const auto carries = [&u](size_t at) {
            uint64_t w = 0;
            std::memcpy(&w, u.bytes() + at, sizeof w);
            return ((w & kIndexes) + kOnes) & (kLow | kHigh);
        };
        const uint64_t c01 = carries(2), c23 = carries(14), c34 = carries(20);
        if ((c01 | c23 | (c34 & kHigh)) == 0) return;
        const int parts = std::min<int>(typeOf(u).partCount, kTypeParts);
        if (((c01 & kMask01[parts]) | (c23 & kMask23[parts]) | (c34 & kMask34[parts])) == 0) return;
    }
    const tTypeInfo& t = typeOf(u);
    const int parts = std::min<int>(t.partCount, kTypeParts);
    for (int k = 0; k < parts; ++k) {
        const uint16_t current = u.parts[k].anim & ANIM_INDEX;
        if (current != ANIM_NONE && !critter) continue;
        const bool special = u.tipo == 2 && u.get<uint8_t>(OFS_ABILITY_ON) != 0;
        const uint16_t wanted = special ? 2 : uint16_t(t.u8At(465 + size_t(k)) & ANIM_INDEX);
        if (current != wanted) u.parts[k].anim = uint16_t((u.parts[k].anim & ~(ANIM_INDEX | ANIM_STEP)) | wanted);
    }
}

void halted(uint16_t id, tObject& u, int result) {
    if (result == STEP_ORDER_WAITS) u.flags |= OBJF_READY;
    if (moveGrid) moveGrid->blockFootprint(id);
    registerGuard(id);
    u.stMoveGuard = ST_GUARD_WAITING;
    u.flags &= ~OBJF_BLOCKED;
    standStill(u);
    if (u.state == ST_SCATTER) {
        u.state = ST_GUARD;
        u.order.order = ORDEM_GUARD;
    }
    if (u.state == ST_GUARD && u.order.order != ORDEM_HELP) u.flags |= OBJF_GUARD | OBJF_READY;
}

void becomeBlocked(uint16_t id, tObject& u) {
    if (moveGrid) moveGrid->blockFootprint(id);
    registerGuard(id);
    u.stMoveGuard = ST_GUARD_BLOCKED;
    u.moveFails = 0;
    u.flags |= OBJF_BLOCKED;
    standStill(u);
}

bool neverGivesUp(uint8_t code) {
    switch (code) {
    case ORDEM_HELP: case ORDEM_GATHER: case ORDEM_RETURN: case ORDEM_TRANSPORT: case ORDEM_TRANSPORT_RB:
    case ORDEM_SCOUT: case ORDEM_HARASS:
        return true;
    default: return false;
    }
}

void retryFailed(uint16_t id, tObject& u, int result) {
    if (result == STEP_NO_HEADING && !neverGivesUp(u.order.order) && u.moveFails < 255) ++u.moveFails;
    if (u.moveFails <= 6 && !(u.tipo == 50 && u.player == kNeutralPlayer)) return;
    u.flags |= OBJF_READY;
    const tOrder guard{ORDEM_GUARD, u.xCel, u.yCel, 0, PATH_NONE};
    if (passServices.leaveOrder) passServices.leaveOrder(id, guard);
    if (passServices.startOrder) passServices.startOrder(id, guard);
    u.stMoveGuard = ST_GUARD_WAITING;
}

bool invalidTarget(uint16_t target, int32_t player) {
    if (passServices.isInvalidTarget) return passServices.isInvalidTarget(target, player) != 0;
    const tObject& t = objectPool[target];
    return t.state == ST_DYING || (t.flags & (OBJF_OFF_MAP | OBJF_UNTARGETABLE)) != 0;
}

[[gnu::noinline]] void checkMoveTarget(uint16_t id, tObject& u) {
    const uint16_t t = u.moveTarget;
    if (invalidTarget(t, u.player) || !canAttack(id, t)) {
        objectPool[t].releaseRef();
        u.moveTarget = 0;
        return;
    }
    if (passServices.fireAt) passServices.fireAt(id, t, 1);
    callForHelp(id, t);
}

void entered(uint16_t id, tObject& u) {
    const tTypeInfo& t = typeOf(u);
    if (u.moveTarget == 0) {
        const uint16_t body = u.parts[0].pose & POSE_HEADING;
        for (int k = 1; k < t.partCount && k < kTypeParts; ++k)
            if (t.parts[k].flags & PARTF_TURNS)
                u.parts[k].pose = uint16_t((u.parts[k].pose & ~POSE_WANTED) | (body << 4));
    }
    if (u.tipo == 8 || u.tipo == 32) moveCarried(id);
}

[[gnu::noinline]] void leaveBlocked(uint16_t id, tObject& u) {
    if (moveGrid) moveGrid->unblockFootprint(id);
    if (lista) lista->removeGuard(id);
    u.stMoveGuard = ST_MOVE;
}

// Inline in the movement step; what few units need is out of line.
[[gnu::always_inline]] inline void onTheWay(uint16_t id, tObject& u) {
    if (u.moveTarget != 0) checkMoveTarget(id, u);
    if (u.stMoveGuard == ST_GUARD_BLOCKED) leaveBlocked(id, u);
    u.flags &= ~OBJF_BLOCKED;
    walkAnimation(u);
}

}  // namespace

void stepMovement(uint16_t id, int32_t stepPhase) {
    tObject& u = objectPool[id];
    if (blockedWaits(id, u, stepPhase)) return;
    if (!moveGrid) return;
    const int result = moveGrid->step(id);
    switch (result) {
    case STEP_HALTED: case STEP_ORDER_WAITS: halted(id, u, result); return;
    case STEP_NO_HEADING: case STEP_POSTPONED:
        if (u.stMoveGuard == ST_MOVE) becomeBlocked(id, u);
        else retryFailed(id, u, result);
        return;
    case STEP_ENTERED: entered(id, u); onTheWay(id, u); return;
    case STEP_ON_WAY: onTheWay(id, u); return;
    default: return;
    }
}

void giveBackDyingMoveTarget(tObject& u) {
    if (!isObjectIdInRange(u.moveTarget) || objectPool[u.moveTarget].state != ST_DYING) return;
    objectPool[u.moveTarget].releaseRef();
    u.moveTarget = 0;
}

void resetGuardPosition(uint16_t id) {
    tObject& u = objectPool[id];
    if (noGuardPositionToReset(u)) return;
    if (u.xMem != u.xNext || u.yMem != u.yNext) {
        const bool inside = lista && lista->inCircle(u.xMem, u.yMem, u.xCel, u.yCel, u.chaseRange + 1) != 0;
        const bool guardsHere = u.order.order == ORDEM_GUARD && u.stMoveGuard == ST_GUARD_WAITING &&
                                u.order.x == u.xCel && u.order.y == u.yCel;
        if (inside && !guardsHere) return;
    }
    u.xMem = 0;
    u.yMem = 0;
}

int layerClass(uint16_t id) {
    if (!isObjectIdInRange(id)) return 0;
    const tTypeInfo& t = typeOf(objectPool[id]);
    if (t.kind == TYPEKIND_BUILDING) return TARGET_BUILDING;
    return t.ground ? TARGET_GROUND : TARGET_AIR;
}

bool canHit(uint16_t a, uint16_t b) {
    if (!isObjectIdInRange(a) || !isObjectIdInRange(b)) return false;
    const tTypeInfo& t = typeOf(objectPool[a]);
    const uint8_t c = uint8_t(layerClass(b));
    const auto layerOk = [&](int layer) {
        if (passServices.canAttackLayer) return passServices.canAttackLayer(a, layer) != 0;
        return listaHooks.canAttackLayer && listaHooks.canAttackLayer(a, layer) != 0;
    };
    return ((t.weaponMask[0] & c) && layerOk(WEAPON_LAYER_GROUND)) || ((t.weaponMask[1] & c) && layerOk(WEAPON_LAYER_AIR));
}

bool isCombatObject(uint16_t id) {
    if (!isObjectIdInRange(id)) return false;
    const tObject& o = objectPool[id];
    const uint16_t t = o.tipo;
    if (t <= 11 || (t >= 25 && t <= 35) || (t >= 49 && t <= 51)) return true;
    if (t == 18 || t == 42 || t == 43) return o.state != ST_INCOMPLETE && o.state != ST_DEMOLISHED;
    return false;
}

uint16_t searchTarget(uint16_t id) {
    if (!lista) return 0;
    const uint16_t best = lista->pickBestTarget(id);
    if (best != 0) callForHelp(id, best);
    return best;
}

namespace {

bool hiddenType10(const tObject& m) { return m.tipo == 10 && m.get<uint8_t>(OFS_ABILITY_ON) != 0; }

bool isIdleHelper(const tObject& m) {
    return m.order.order != ORDEM_HELP && (m.flags & OBJF_GUARD) &&
           (m.stMoveGuard == ST_GUARD_WAITING || m.stMoveGuard == ST_GUARD_BLOCKED || m.stMoveGuard == ST_MOVE);
}

// What the census tells of M without reading its record: it could answer
// (see helpcensus::couldAnswer, which mightAnswer implies), and, when its
// friendship follows from its owner alone, it is the caller's friend (the
// first test of mayAnswer). Most objects of a crowd fail this.
inline bool censusAllows(uint16_t mid, uint16_t callerAllies) {
    const int slot = helpcensus::slotOf(mid);
    if (slot == helpcensus::kNone) return false;
    return slot == helpcensus::kOtherBucket || ((callerAllies >> slot) & 1) != 0;
}

// The first tests of mayAnswer, on M's own fields: most objects of a crowd
// fail them (busy fighting, or not assisting), so the scan asks them inline.
inline bool mightAnswer(uint16_t mid) {
    if (mid >= kObjectPoolSize) return false;
    const tObject& m = objectPool[mid];
    if ((m.flags & (OBJF_ASSIST | OBJF_COMMANDABLE)) != (OBJF_ASSIST | OBJF_COMMANDABLE)) return false;
    return m.stMoveGuard == ST_GUARD_ATACANDO_INDEFESO || isIdleHelper(m);
}

// The tests of a friend M before its guard circle is looked at, for an M that
// passed mightAnswer. Each test only asks, so the cheap ones on M's own
// fields go first.
bool mayAnswer(const targetrules::cActorRules& callerRules, uint16_t id, uint16_t mid, uint16_t enemy) {
    const tObject& caller = objectPool[id];
    const tObject& m = objectPool[mid];
    const tObject& e = objectPool[enemy];
    const bool idle = isIdleHelper(m);
    const bool critters = caller.tipo == 50 && m.tipo == 50 && m.fxAttached == 0;
    if (!callerRules.allied(m) && !critters) return false;
    if (m.player == kNeutralPlayer && m.tipo != 50) return false;
    if (typeOf(m).kind == TYPEKIND_BUILDING || isAllied(mid, enemy)) return false;
    if (m.xCel == e.xCel && m.yCel == e.yCel) return false;
    if (hiddenType10(m) || m.tipo == 51 || (m.tipo == 50 && e.tipo == 50)) return false;
    if (!idle && !canHit(enemy, mid)) return false;
    return canHit(mid, enemy) && m.state != ST_ESCAPING;
}

// The enemy's next cell lies in M's pursuit circle (an escort's: the escorted
// unit's sight around that unit).
bool inPursuitCircle(const tObject& m, const tObject& e, uint8_t gx, uint8_t gy, uint16_t mid) {
    int cx = gx, cy = gy;
    int r = m.chaseRange + guardRange(mid);
    if (r > 255) r = 255;  // the leash is a byte: it saturates rather than wraps
    if (m.state == ST_ESCORT && isObjectIdInRange(m.savedOrder.obj)) {
        const tObject& escorted = objectPool[m.savedOrder.obj];
        cx = escorted.xNext;
        cy = escorted.yNext;
        r = cLista::sightRadiusOf(m.savedOrder.obj);
    }
    return lista->inCircle(cx, cy, e.xNext, e.yNext, r) != 0;
}

void answer(uint16_t mid, uint16_t enemy, bool ground) {
    tObject& m = objectPool[mid];
    tObject& e = objectPool[enemy];
    const uint8_t gx = (m.xMem != 0 || m.yMem != 0) ? m.xMem : m.xNext;
    const uint8_t gy = (m.xMem != 0 || m.yMem != 0) ? m.yMem : m.yNext;
    if (!inPursuitCircle(m, e, gx, gy, mid)) return;
    if (ground && m.tipo == 50) {
        setCritterHostile(mid, 1);
        if (m.player == kNeutralPlayer) {
            m.state = ST_ABOMINABLE;
            m.flags |= OBJF_GUARD | OBJF_ASSIST;
        }
    }
    if (m.order.order == ORDEM_HELP) {
        giveBackCurrentOrderRef(m, m.order.obj);
    } else {
        m.savedOrder = m.order;
        m.xMem = gx;
        m.yMem = gy;
    }
    m.order = tOrder{ORDEM_HELP, e.xNext, e.yNext, enemy, m.order.path};
    takeCurrentOrderRef(m, enemy);
}

// Bit s for the census slot byte s + 1; byte 0 (no slot) has none. A square's
// cells OR their slots' bits, and the caller's friends are tested once at the
// end, so no call builds a table of its own.
constexpr std::array<uint16_t, 256> kSlotBits = [] {
    std::array<uint16_t, 256> bits{};
    for (int s = 0; s < helpcensus::kBuckets; ++s) bits[size_t(s) + 1] = uint16_t(1u << s);
    return bits;
}();

// Whether the square [x0, x1) x [y0, y1) holds an object that censusAllows
// for a caller whose plain friends are `allies`. It walks down the columns,
// in the grid's memory order, with no branch per cell: nearly every square a
// call scans holds none, and then the scan in answer order is not needed.
bool squareHoldsCensusFriend(int x0, int x1, int y0, int y1, uint16_t allies) {
    const uint32_t accepted =
        (uint32_t(allies) & ((1u << helpcensus::kPlainOwners) - 1)) | (1u << helpcensus::kOtherBucket);
    const uint8_t* slots = helpcensus::slotsPlusOne;
    // An empty layer reads record 0's slot byte, which says "no slot" unless
    // record 0 itself could answer: then a call only scans for nothing.
    const auto bitsOf = [&](uint32_t w) {
        return uint32_t(kSlotBits[slots[w & CELL_OBJ_TER_MASK]]) |
               kSlotBits[slots[(w & CELL_OBJ_AER_MASK) >> CELL_OBJ_AER_SHIFT]];
    };
    constexpr uint64_t kIds = uint64_t(CELL_OBJ_TER_MASK | CELL_OBJ_AER_MASK) * 0x100000001ull;
    uint32_t found = 0;
    if (x0 >= 0 && y0 >= 0 && x1 <= kGridSize && y1 <= kGridSize) {
        // Inside the grid the columns are read by pointer, without the
        // index's wrap, two cell words to a load: a pair without an object
        // id (most pairs) is passed with one test.
        for (int x = x0; x < x1; ++x) {
            const uint32_t* column = cellGrid->cells + x * kGridSize;
            int y = y0;
            for (; y + 1 < y1; y += 2) {
                uint64_t pair;
                std::memcpy(&pair, column + y, sizeof pair);
                if ((pair & kIds) == 0) continue;
                // Most objects of a crowd have no slot: their four slot
                // bytes ORed say so before any bits are looked up.
                const uint32_t lo = uint32_t(pair), hi = uint32_t(pair >> 32);
                if ((slots[lo & CELL_OBJ_TER_MASK] | slots[(lo & CELL_OBJ_AER_MASK) >> CELL_OBJ_AER_SHIFT] |
                     slots[hi & CELL_OBJ_TER_MASK] | slots[(hi & CELL_OBJ_AER_MASK) >> CELL_OBJ_AER_SHIFT]) == 0)
                    continue;
                found |= bitsOf(lo) | bitsOf(hi);
            }
            for (; y < y1; ++y) found |= bitsOf(column[y]);
        }
    } else {
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y) found |= bitsOf(cellGrid->word(x, y));
    }
    return (found & accepted) != 0;
}

// Whether a block of 8 x 8 cells that the square [x0, x1) x [y0, y1) touches
// holds an object whose census slot is one of `allies`' or the other
// bucket (see helpcensus::blockCounts): false means the square holds none
// that censusAllows, without a look at its cells. True where the blocks
// cannot tell (record 0 has a slot, so an empty layer would count).
bool blocksHoldCensusFriend(int x0, int x1, int y0, int y1, uint16_t allies) {
    if (x0 >= x1 || y0 >= y1) return false;
    if (helpcensus::slotsPlusOne[0] != 0 || x0 < 0 || y0 < 0 || x1 > kGridSize || y1 > kGridSize) return true;
    if (helpcensus::blockCells != cellGrid->cells) helpcensus::countBlocks(cellGrid->cells);
    const uint32_t accepted =
        (uint32_t(allies) & ((1u << helpcensus::kPlainOwners) - 1)) | (1u << helpcensus::kOtherBucket);
    uint32_t found = 0;
    for (int bx = x0 >> helpcensus::kBlockShift; bx <= (x1 - 1) >> helpcensus::kBlockShift; ++bx)
        for (int by = y0 >> helpcensus::kBlockShift; by <= (y1 - 1) >> helpcensus::kBlockShift; ++by) {
            const int block = bx * helpcensus::kBlocksPerSide + by;
            found |= helpcensus::blockMasks[block];
            VESKARN_MIRROR_CHECK(
                [&] {
                    uint32_t fresh = 0;
                    for (int x = bx * 8; x < bx * 8 + 8; ++x)
                        for (int y = by * 8; y < by * 8 + 8; ++y) {
                            const uint32_t w = cellGrid->word(x, y);
                            for (const uint16_t id : {uint16_t(w & CELL_OBJ_TER_MASK),
                                                      uint16_t((w & CELL_OBJ_AER_MASK) >> CELL_OBJ_AER_SHIFT)})
                                if (id != 0 && helpcensus::slotOf(id) != helpcensus::kNone)
                                    fresh |= 1u << helpcensus::slotOf(id);
                        }
                    return fresh == helpcensus::blockMasks[block];
                }(),
                "the help census's slots of a block of cells");
        }
    return (found & accepted) != 0;
}

}  // namespace

void callForHelp(uint16_t id, uint16_t enemy) {
    if (!cellGrid || !lista || !isObjectIdInRange(id) || !isObjectIdInRange(enemy)) return;
    ++helpStats.calls;
    const tObject& c = objectPool[id];
    // An answer may change the caller itself (it lies in its own circle), so
    // its rules are read again after each one.
    const auto rulesOf = [](const tObject& caller) {
        targetrules::cActorRules rules(caller);
        rules.keepRelations();
        return rules;
    };
    targetrules::cActorRules callerRules = rulesOf(c);
    VESKARN_MIRROR_CHECK(helpcensus::matchesPool(), "help census of the objects that could answer");
    if (helpcensus::nobodyCanAnswer(callerRules.plainAllies())) {
        ++helpStats.skipped;
        return;
    }
    const int r = cLista::sightRadiusOf(id);
    const int y0 = c.yCel - r < 1 ? 1 : c.yCel - r;
    const int y1 = c.yCel + r < battleMapSize.height - 1 ? c.yCel + r : battleMapSize.height - 1;
    const int x0 = c.xCel - r < 1 ? 1 : c.xCel - r;
    const int x1 = c.xCel + r < battleMapSize.width - 1 ? c.xCel + r : battleMapSize.width - 1;
    // The blocks around the square hold no friend's slot in nearly every call.
    if (!blocksHoldCensusFriend(x0, x1, y0, y1, callerRules.plainAllies()) ||
        !squareHoldsCensusFriend(x0, x1, y0, y1, callerRules.plainAllies())) {
        VESKARN_MIRROR_CHECK(
            [&] {
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) {
                        const uint32_t w = cellGrid->word(x, y);
                        const uint16_t air = uint16_t((w & CELL_OBJ_AER_MASK) >> CELL_OBJ_AER_SHIFT);
                        const uint16_t ground = uint16_t(w & CELL_OBJ_TER_MASK);
                        if ((air != 0 && censusAllows(air, callerRules.plainAllies())) ||
                            (ground != 0 && censusAllows(ground, callerRules.plainAllies())))
                            return false;
                    }
                return true;
            }(),
            "a help call's square passed over by its census");
        if (y1 > y0 && x1 > x0) helpStats.cells += int64_t(y1 - y0) * (x1 - x0);
        return;
    }
    for (int y = y0; y < y1; ++y) {
        if (x1 > x0) helpStats.cells += x1 - x0;
        for (int x = x0; x < x1; ++x) {
            // Both layers come from one read of the cell word; most cells of
            // the circle hold nothing.
            const uint32_t w = cellGrid->word(x, y);
            if ((w & (CELL_OBJ_AER_MASK | CELL_OBJ_TER_MASK)) == 0) continue;
            const uint16_t air = uint16_t((w & CELL_OBJ_AER_MASK) >> CELL_OBJ_AER_SHIFT);
            const uint16_t ground = uint16_t(w & CELL_OBJ_TER_MASK);
            if (air != 0 && censusAllows(air, callerRules.plainAllies()) && mightAnswer(air) &&
                mayAnswer(callerRules, id, air, enemy)) {
                answer(air, enemy, false);
                callerRules = rulesOf(c);
            }
            if (ground != 0 && censusAllows(ground, callerRules.plainAllies()) && mightAnswer(ground) &&
                mayAnswer(callerRules, id, ground, enemy)) {
                answer(ground, enemy, true);
                callerRules = rulesOf(c);
            }
        }
    }
}
