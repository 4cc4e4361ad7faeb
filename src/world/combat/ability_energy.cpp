// Ability energy: refill, upkeep, automatic shield, self-repair and dispatch.
#include "world/combat/ability_energy.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "base/saturate.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/effects.h"
#include "world/economy/economy.h"
#include "world/economy/fast_work.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"

namespace {

constexpr uint16_t kNoAbility = 0xFFFF;
constexpr uint32_t kWorkedFlag = OBJF_STATUS_DIRTY;
constexpr uint32_t kAutoShieldUp = OBJF_AUTO_SWITCHED;

tObject* liveObject(uint16_t id) { return isValidObjectId(id) ? &objectPool[id] : nullptr; }

// Inline: the turn pass asks it several times for almost every unit.
[[gnu::always_inline]] inline bool researched(const tObject& o, int32_t research) {
    return researchTree && researchTree->isCompleted(research, o.techOwner) != 0;
}

int32_t researchValue(int32_t research) { return researchTree ? researchTree->effectValue(research) : 0; }

bool isShieldType(const tObject& o) { return o.tipo >= 33 && o.tipo <= 35; }

bool ownerStillPlaying(const tObject& o) {
    return !players || o.player >= kNeutralPlayer || players->battleStatus(o.player) != PLSTATUS_LOST;
}

// The panels show the real toggle only while none of this machine's toggle
// orders is in flight and no order waits in the queue.
void showToggle(tObject& o, uint8_t value) {
    if (o.abilityBytes[0] == 0 && o.contOrders == 0) o.abilityBytes[2] = value;
}

// The research that opens a unit type's ability (type 3 has two, either
// serves); types without one need none. Inline: the turn pass's energy
// refill asks it for every unit.
[[gnu::always_inline]] inline bool typeAbilityResearched(const tObject& o) {
    switch (o.tipo) {
    case 2: return researched(o, 30);
    case 3: return researched(o, 37) || researched(o, 35);
    case 4: return researched(o, 39);
    case 5: return researched(o, 38);
    case 7: return researched(o, 45);
    case 9: return researched(o, 40);
    case 10: return researched(o, 44);
    case 26: case 51: return researched(o, 108);
    case 27: return researched(o, 113);
    case 28: return researched(o, 115);
    case 29: return researched(o, 117);
    case 30: return researched(o, 119);
    case 32: return researched(o, 111);
    case 33: case 34: case 35: return researched(o, 136);
    default: return true;
    }
}

}  // namespace

bool abilityResearched(const tObject& o) { return typeAbilityResearched(o); }

namespace {

// sp is a signed 16.16 word: a cap of 32768 points or more stops at its top.
int32_t fullEnergy(uint16_t capacity) {
    return saturateToInt32(int64_t(capacity) << 16);
}

void refillEnergy(tObject& o, const tTypeInfo& t, int32_t rate) {
    // A frozen unit gains nothing: asked before the research behind the capacity.
    if (o.freeze != 0) return;
    // A type without an ability, or a unit already full, gains nothing
    // whatever its research: asked before the research, which most of a
    // crowd would answer for nothing.
    const uint16_t cost = t.abilityCost;
    if (cost == kNoAbility || (o.sp >> 16) >= cost || !typeAbilityResearched(o)) return;
    int64_t gain = t.energyPerTurn;
    if (isShieldType(o)) {
        if (researched(o, 137)) gain = researchValue(137);
        if (o.holdFx != 0) gain = 0;
    }
    if (fastWorkFor(o.player)) gain *= 16;
    // Unsigned division as the energy word is kept; the product is 64-bit so
    // a large gain cannot wrap.
    const uint64_t added = uint64_t(uint32_t(rate)) * uint64_t(uint32_t(gain)) / 100;
    const int32_t before = o.sp >> 16;
    int64_t sp = int64_t(o.sp) + int64_t(uint32_t(added));
    if (sp > (int64_t(cost) << 16)) sp = fullEnergy(cost);
    o.sp = int32_t(sp);
    if ((o.sp >> 16) != before) o.flags |= kWorkedFlag;
}

using tHandler = void (*)(uint16_t);

struct tTurnAbility {
    uint16_t type;
    int16_t research;  // 0: none needed
    tHandler run;
};

// Per-turn abilities by type and research, in dispatch order.
constexpr tTurnAbility kTurnAbilities[] = {
    {8, 34, chargeAirstrike},        {6, 42, chargeArmour},        {2, 30, drainNitro},
    {2, 31, chargeReserve},          {4, 39, drainFastRepeat},     {7, 45, drainInvulnerability},
    {10, 44, drainStealth},          {5, 38, drainNapalm},         {28, 115, drainQuadDamage},
    {26, 108, drainDisguise},        {51, 108, drainDisguise},     {35, 0, chargeArmourFixed},
    {34, 118, upkeepAmplify},
};

struct tAutoAbility {
    uint16_t type;
    int16_t research;
    tHandler run;
    bool evenFrozen;
};

constexpr tAutoAbility kAutoAbilities[] = {
    {2, 30, autoNitro, true},        {4, 39, autoFastRepeat, false}, {5, 38, autoNapalm, false},
    {7, 45, autoInvulnerability, true}, {10, 44, autoStealth, true}, {27, 113, autoNova, false},
    {28, 115, autoQuadDamage, false}, {32, 111, autoTeleportHome, false}, {34, 118, autoAmplify, false},
};

// The types a table names, a bit per type (all below 64), so that the other
// types skip the table walk.
template <typename tEntry, size_t kCount>
constexpr uint64_t typesOf(const tEntry (&table)[kCount]) {
    uint64_t mask = 0;
    for (const tEntry& e : table) mask |= e.type < 64 ? uint64_t(1) << e.type : ~uint64_t(0);
    return mask;
}

constexpr uint64_t kTurnAbilityTypes = typesOf(kTurnAbilities);
constexpr uint64_t kAutoAbilityTypes = typesOf(kAutoAbilities);
static_assert(kTurnAbilityTypes != ~uint64_t(0) && kAutoAbilityTypes != ~uint64_t(0), "a type beyond the masks");
static_assert(kAutoAbilityTypeMask == (kAutoAbilityTypes | uint64_t(7) << 33),
              "the turn pass's mask of automatic abilities names the table's types and the shields");

bool named(uint64_t types, uint16_t type) { return type < 64 && (types >> type & 1) != 0; }

// Where each type's entries of kTurnAbilities begin and end: most units are
// of a type the table names, and their walk starts at their own entries.
struct tEntrySpan {
    uint8_t first = 0, end = 0;
};

template <typename tEntry, size_t kCount>
constexpr std::array<tEntrySpan, 64> spansOf(const tEntry (&table)[kCount]) {
    std::array<tEntrySpan, 64> spans{};
    for (size_t i = 0; i < kCount; ++i) {
        tEntrySpan& s = spans[table[i].type];
        if (s.end == 0) s.first = uint8_t(i);
        s.end = uint8_t(i + 1);
    }
    return spans;
}

constexpr std::array<tEntrySpan, 64> kTurnSpans = spansOf(kTurnAbilities);
constexpr std::array<tEntrySpan, 64> kAutoSpans = spansOf(kAutoAbilities);

// A type's entries lie together, so none of another type lies in its span.
template <typename tEntry, size_t kCount>
constexpr bool spansHoldOneType(const tEntry (&table)[kCount], const std::array<tEntrySpan, 64>& spans) {
    for (size_t t = 0; t < spans.size(); ++t)
        for (size_t i = spans[t].first; i < spans[t].end; ++i)
            if (table[i].type != t) return false;
    return true;
}
static_assert(spansHoldOneType(kTurnAbilities, kTurnSpans), "a type's per-turn abilities must lie together in the table");
static_assert(spansHoldOneType(kAutoAbilities, kAutoSpans), "a type's automatic abilities must lie together in the table");

// The walk of the whole table in its order, from the unit's first entry on:
// no earlier entry is its type's. Past its entries it stops while its type
// stands (an ability that changed the type walks on, as the whole walk would).
void runTurnAbility(uint16_t id, const tObject& o) {
    if (named(kTurnAbilityTypes, o.tipo)) {
        const uint16_t type = o.tipo;
        const tEntrySpan span = kTurnSpans[type];
        for (size_t i = span.first; i < std::size(kTurnAbilities); ++i) {
            if (i >= span.end && o.tipo == type) break;
            const tTurnAbility& a = kTurnAbilities[i];
            if (a.type == o.tipo && (a.research == 0 || researched(o, a.research))) a.run(id);
        }
    }
    if (o.state != ST_REFINING) return;
    if (o.tipo == 12 && researched(o, 26)) chargeMissile(id);
    if (o.tipo == 36 && researched(o, 106)) chargeSilo(id);
    if (o.tipo == 36 && researched(o, 105)) chargeSilo2(id);
}

// The walk of the automatic abilities in their order, from the unit's first
// entry on, as runTurnAbility walks the per-turn ones.
void runAutoAbility(uint16_t id, const tObject& o) {
    const uint16_t type = o.tipo;
    const tEntrySpan span = kAutoSpans[type];
    for (size_t i = span.first; i < std::size(kAutoAbilities); ++i) {
        if (i >= span.end && o.tipo == type) break;
        const tAutoAbility& a = kAutoAbilities[i];
        if (a.type == o.tipo && researched(o, a.research) && (a.evenFrozen || o.freeze == 0)) a.run(id);
    }
}

}  // namespace

uint16_t abilityCapacity(const tObject& obj) {
    const tTypeInfo* t = obj.info();
    if (!t) return kNoAbility;
    if (!abilityResearched(obj)) return kNoAbility;
    return t->abilityCost;
}

void abilityTurn(uint16_t id, tObject& o, const tTypeInfo& t) {
    if (t.kind != TYPEKIND_UNIT && t.kind != TYPEKIND_BUILDING) return;
    const bool building = t.kind == TYPEKIND_BUILDING;
    if ((building && o.freeze != 0) || (o.flags & OBJF_HOLOGRAM)) return;
    const int32_t rate = building ? 100 : o.get<uint8_t>(OFS_MAINT);
    if (building && t.side == 1 && (o.flags & OBJF_SELF_REPAIR)) selfRepair(id);
    refillEnergy(o, t, rate);
    if (isShieldType(o) && researched(o, 136)) holdUpkeep(id);
    runTurnAbility(id, o);
}

void abilityTurn(uint16_t id) {
    tObject* o = liveObject(id);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (t) abilityTurn(id, *o, *t);
}

// While none is researched, no ability of the walk would run.
bool anyAutoAbilityResearched(const tObject& o) {
    if (!named(kAutoAbilityTypes, o.tipo)) return false;
    const tEntrySpan span = kAutoSpans[o.tipo];
    for (size_t i = span.first; i < span.end; ++i)
        if (researched(o, kAutoAbilities[i].research)) return true;
    return false;
}

bool autoAbilitiesMayAct(const tObject& o) {
    return mayRunAutoAbilities(o.tipo) && (isShieldType(o) || anyAutoAbilityResearched(o));
}

void autoAbilities(uint16_t id) {
    tObject* o = liveObject(id);
    // A type with no automatic ability and no shield has nothing to run, nor
    // has one whose abilities are not researched yet: the tests most units
    // end at come first, the others only read.
    if (!o) return;
    if (!isShieldType(*o) && !anyAutoAbilityResearched(*o)) return;
    const tTypeInfo* t = o->info();
    if (!t || t->kind != TYPEKIND_UNIT || !(o->flags & OBJF_AUTO_ABILITIES)) return;
    if ((o->flags & (OBJF_OFF_MAP | OBJF_HOLOGRAM)) || !ownerStillPlaying(*o)) return;
    if (named(kAutoAbilityTypes, o->tipo)) runAutoAbility(id, *o);
    if (isShieldType(*o) && researched(*o, 136)) autoShield(id);
}

void holdUpkeep(uint16_t id) {
    tObject* o = liveObject(id);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (!t) return;
    showToggle(*o, o->holdFx != 0 ? 1 : 0);
    if (o->holdFx == 0) return;
    int64_t upkeep = researchValue(136);
    if (!isShieldType(*o)) upkeep += int64_t(t->energyPerTurn) * (fastWorkFor(o->player) ? 16 : 1);
    if (o->sp < upkeep) {
        o->sp = 0;
        removeShield(o->holdFx);
    } else {
        o->sp = int32_t(o->sp - upkeep);
    }
    o->flags |= kWorkedFlag;
}

void autoShield(uint16_t id) {
    tObject* o = liveObject(id);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (!t) return;
    if (o->holdFx == 0) {
        o->flags &= ~kAutoShieldUp;
        const uint16_t cost = abilityCapacity(*o);
        if (int64_t(o->sp >> 16) * 16 < int64_t(cost & ~0xFu) || !(o->flags & OBJF_HIT)) return;
        tFxSpawn s;
        s.type = o->tipo == 35 ? 146 : 147;
        s.src = id;
        s.target = id;
        s.player = o->player;
        createFx(s);
        o->hitClock = 0;
        o->flags |= kAutoShieldUp;
        return;
    }
    if (!(o->flags & kAutoShieldUp)) return;
    if (++o->hitClock >= t->shieldTurns) {
        removeShield(o->holdFx);
        o->flags &= ~kAutoShieldUp;
    }
}

namespace {

// received x 256 / demand (256 without a demand), kept within 64..256.
int32_t repairEfficiency(uint16_t id) {
    int32_t demand = 0, received = 0;
    if (powerGrid) powerGrid->query(id, nullptr, &demand, &received);
    int64_t efficiency = demand == 0 ? 256 : int64_t(received) * 256 / demand;
    return efficiency < 64 ? 64 : efficiency > 256 ? 256 : int32_t(efficiency);
}

}  // namespace

void selfRepair(uint16_t id) {
    tObject* o = liveObject(id);
    const tTypeInfo* t = o ? o->info() : nullptr;
    if (!t) return;
    // A type without hit points counts one, so the step below never divides by 0.
    const int64_t maxHp = t->maxHp == 0 ? 1 : t->maxHp;
    if (o->hp >= maxHp || o->state == ST_DEMOLISHED) {
        o->flags &= ~uint32_t(OBJF_SELF_REPAIR);
        o->statusFlags |= STATUSF_LOOK_CHANGED;
        showToggle(*o, 0);
        return;
    }
    int64_t time = t->buildTime;
    if (fastWorkFor(o->player)) time >>= 4;
    if (time < 1) time = 1;  // a short build time under the fast switch would divide by 0
    const int64_t step = repairEfficiency(id) * maxHp / (time * 8);
    const int32_t progress = o->get<int32_t>(OFS_BUILD_PROGRESS);
    const int64_t sum = (progress & 0xFF) + step;
    const int64_t hp = o->hp;
    const int64_t newHp = hp + (sum >> 8) > maxHp ? maxHp : hp + (sum >> 8);
    const int64_t cost = newHp * t->price / maxHp - hp * t->price / maxHp;
    if (economy && economy->available(o->player) >= cost) {
        o->set<int32_t>(OFS_BUILD_PROGRESS, int32_t((progress & ~0xFF) | int32_t(sum & 0xFF)));
        o->hp = uint16_t(newHp);
        economy->debit(o->player, int32_t(cost), CRED_BUILD);
        o->statusFlags |= STATUSF_LOOK_CHANGED;
        o->flags |= kWorkedFlag;
    }
    showToggle(*o, (o->flags & OBJF_SELF_REPAIR) ? 1 : 0);
}
