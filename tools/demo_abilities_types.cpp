// The demo's ability units and the effects their abilities create. They take
// the pictures of the units they are built on, so the sprite numbers of the
// other types stay where they are.
#include "demo_abilities_types.h"

#include <cstdio>
#include <cstring>

#include "objects/type_info.h"

namespace {

constexpr uint16_t FX_BOLT = 132;
constexpr uint16_t FX_SHOCK_RING = 190;
constexpr uint16_t FX_GATE = 207;
constexpr uint16_t FX_GROUND_MARKER = 89;  // domination markers
constexpr uint16_t FX_AIR_MARKER = 90;       // the closed barrier, kept until it opens
constexpr uint16_t kRock = 257;
constexpr uint16_t kBarrier = 340;

tTypeInfo basedOn(const tTypeInfo& base, const char* name, uint16_t maxHp, uint16_t price) {
    tTypeInfo t = base;
    std::snprintf(t.name, sizeof t.name, "%s", name);
    t.maxHp = maxHp;
    t.price = price;
    return t;
}

// Ability energy: the capacity in whole points (544) and the refill per
// turn in 16.16 (564).
void energy(tTypeInfo& t, uint16_t capacity, int32_t perTurn) {
    t.abilityCost = capacity;
    t.energyPerTurn = perTurn;
}

// The mesmerist dominates enemy units (cost 613) and incubates critters and
// units (cost 615) with its dart.
tTypeInfo mesmerist(const tTypeInfo& trooper) {
    tTypeInfo t = basedOn(trooper, "Mesmerist", 140, 450);
    energy(t, 100, 6 << 16);
    t.setU16At(613, 60);
    t.setU16At(615, 30);
    return t;
}

// The pulsar throws a nova of 32 shards (cost 617, shard damage 613 and
// value 615) when more than one surface target is near (619); it steals
// power from a building, adding 620 to its demand and gaining 622 a turn.
tTypeInfo pulsar(const tTypeInfo& guardian) {
    tTypeInfo t = basedOn(guardian, "Pulsar", 420, 700);
    energy(t, 100, 5 << 16);
    t.weaponFx[1] = 0;
    t.weaponDamage[1] = 0;
    t.weaponMask[1] = 0;
    t.setU16At(613, 3);
    t.setU16At(615, 10);
    t.setU16At(617, 80);
    t.setU8At(619, 1);
    t.setU16At(620, 20);
    t.setU32At(622, 3u << 16);
    return t;
}

// The volley gun fires its second weapon at every target in turn; its
// quad-damage toggle drains 613 a turn and switches on with more than one
// target near (617).
tTypeInfo volleyGun(const tTypeInfo& guardian) {
    tTypeInfo t = basedOn(guardian, "Volley Gun", 480, 750);
    energy(t, 100, 4 << 16);
    t.weaponFx[1] = FX_BOLT;
    t.weaponDamage[1] = 12;
    t.weaponMask[1] = TARGET_GROUND | TARGET_AIR | TARGET_BUILDING;
    t.reloadDelay[1] = 6;
    t.setU32At(613, 5u << 16);
    t.setU8At(617, 1);
    return t;
}

// A barrier post (decoration kind 3) whose gate spans six cells; the gate
// (878) turns its two parts to the barrier's diagonal.
tTypeInfo barrierPost(const tTypeInfo& rock) {
    tTypeInfo t = rock;
    std::snprintf(t.name, sizeof t.name, "%s", "Barrier");
    t.decorationKind = 3;
    t.setU16At(878, FX_GATE);
    return t;
}

tTypeInfo gate(const tTypeInfo& rock) {
    tTypeInfo t = rock;
    std::snprintf(t.name, sizeof t.name, "%s", "Barrier Gate");
    std::memset(t.footprint, 0, sizeof t.footprint);
    t.decorationKind = 0;
    t.partCount = 2;
    t.parts[1] = t.parts[0];
    t.idleAnim[1] = t.idleAnim[0];
    return t;
}

}  // namespace

void addAbilityTypes(TypeSectionWriter& writer) {
    const tTypeInfo* trooper = writer.find(2);
    const tTypeInfo* guardian = writer.find(33);
    const tTypeInfo* ring = writer.find(FX_SHOCK_RING);
    const tTypeInfo* rock = writer.find(kRock);
    const tTypeInfo* groundMarker = writer.find(FX_GROUND_MARKER);
    if (!trooper || !guardian || !ring || !rock || !groundMarker) return;
    const tTypeInfo base3 = *trooper, base33 = *guardian, shard = *ring, stone = *rock, marker = *groundMarker;
    writer.add(3, mesmerist(base3), rectClickShape(base3.picWidth, base3.picHeight));
    writer.add(27, pulsar(base33), rectClickShape(base33.picWidth, base33.picHeight));
    writer.add(28, volleyGun(base33), rectClickShape(base33.picWidth, base33.picHeight));
    // The nova's shards come in three kinds; the other two look like the first.
    writer.add(191, shard);
    writer.add(192, shard);
    // The domination marker of air units looks like the ground one.
    writer.add(FX_AIR_MARKER, marker);
    writer.add(kBarrier, barrierPost(stone));
    writer.add(FX_GATE, gate(stone));
}
