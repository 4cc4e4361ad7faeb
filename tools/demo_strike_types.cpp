// The demo's firebomber and flak spire. They take the pictures of the types
// they are built on, so the sprite numbers of the other types stay where
// they are.
#include "demo_strike_types.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "objects/type_info.h"

namespace {

constexpr uint16_t kFxSeeker = 74;
constexpr uint16_t kFxPulse = 130;
constexpr uint8_t kFireAnimation = 2;  // animation 2 of a unit body fires

tTypeInfo renamed(const tTypeInfo& base, const char* name, uint16_t maxHp, uint16_t price) {
    tTypeInfo t = base;
    std::snprintf(t.name, sizeof t.name, "%s", name);
    t.maxHp = maxHp;
    t.price = price;
    return t;
}

// An aircraft with light seekers against the ground that drops one
// incendiary bomb (damage 613) once its ability energy is full: capacity
// 100 points, refilled by 2 a turn once its research is done. Built on the
// airlift's body: the gunship's shades show the local player's view.
tTypeInfo firebomber(const tTypeInfo& airlift) {
    tTypeInfo t = renamed(airlift, "Firebomber", 320, 1000);
    std::memset(t.reserved577, 0, sizeof t.reserved577);
    // The airlift's carrying and airstrike values; the voices after them stay.
    std::memset(t.kindValues, 0, tTypeInfo::kVoiceBaseAt - offsetof(tTypeInfo, kindValues));
    t.weaponFx[0] = kFxSeeker;
    t.weaponDamage[0] = 20;
    t.weaponMask[0] = TARGET_GROUND | TARGET_BUILDING;
    t.reloadDelay[0] = 18;
    t.aimPart[0] = uint8_t(t.partCount - 1);
    t.fireAnim[0][t.partCount - 1] = kFireAnimation;
    // No second weapon: the air gun a later research gives it is not in the demo.
    t.range = 5;
    t.abilityCost = 100;
    t.energyPerTurn = 2 << 16;
    t.setU16At(613, 90);
    return t;
}

// The turret's body with a longer gun that only reaches aircraft.
tTypeInfo flakSpire(const tTypeInfo& turret) {
    tTypeInfo t = renamed(turret, "Flak Spire", 900, 650);
    t.weaponFx[0] = kFxPulse;
    t.weaponDamage[0] = 45;
    t.weaponMask[0] = TARGET_AIR;
    t.range = 8;
    return t;
}

}  // namespace

void addStrikeTypes(TypeSectionWriter& writer) {
    const tTypeInfo* airlift = writer.find(8);
    const tTypeInfo* turret = writer.find(42);
    if (!airlift || !turret) return;
    const tTypeInfo base8 = *airlift, base42 = *turret;
    writer.add(9, firebomber(base8), rectClickShape(base8.picWidth, base8.picHeight));
    writer.add(43, flakSpire(base42), rectClickShape(base42.picWidth, base42.picHeight));
}
