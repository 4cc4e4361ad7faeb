/*
 * Turns object ids into answers about attack, friendship and damage. The attack and friendship
 * functions check each id against the pool, then let cActorRules compare the two sides; a player
 * asked about without an object acts as class TCLASS_PLAYER. damageLevel grades hit points from 0
 * to 4, and the scaling and clamping functions take their factor or upper limit from that grade.
 */
#include "world/sight/targeting.h"

#include "base/empty_hook.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/player_table.h"
#include "world/sight/target_rules.h"
#include "world/map/hero_records.h"

namespace {

// Both limit tables are indexed by damageLevel. No entry lies below its minimum, so raising a
// value to the minimum can never break the limit.
constexpr int32_t kRateLimit[kDamageLevels] = {64, 192, 192, 256, 256};
constexpr int32_t kPercentLimit[kDamageLevels] = {25, 75, 75, 100, 100};
constexpr int32_t kMinRate = 64;
constexpr int32_t kMinPercent = 25;

using targetrules::classOf;
using targetrules::cActorRules;

}  // namespace

int ruleValue(int actorClass, int otherClass) {
    if (actorClass < 0 || actorClass >= kTargetClasses || otherClass < 0 || otherClass >= kTargetClasses)
        return 1;
    return targetrules::kRules[actorClass][otherClass];
}

int ruleMayAttack(int value, uint8_t relation) { return targetrules::mayAttack(value, relation); }

int ruleAllied(int value, uint8_t relation) { return targetrules::allied(value, relation); }

int targetClass(uint16_t id) {
    if (id >= kObjectPoolSize) return TCLASS_NEUTRAL;
    return classOf(objectPool[id]);
}

int canAttack(uint16_t a, uint16_t b) {
    if (a >= kObjectPoolSize || b >= kObjectPoolSize) return 0;
    return cActorRules(objectPool[a]).mayAttack(objectPool[b]);
}

int canPlayerAttack(int32_t p, uint16_t b) {
    if (b >= kObjectPoolSize) return 0;
    return cActorRules(TCLASS_PLAYER, p).mayAttack(objectPool[b]);
}

int isAllied(uint16_t a, uint16_t b) {
    if (a >= kObjectPoolSize || b >= kObjectPoolSize) return 0;
    return cActorRules(objectPool[a]).allied(objectPool[b]);
}

int isAlliedToPlayer(int32_t p, uint16_t b) {
    if (b >= kObjectPoolSize) return 0;
    return cActorRules(TCLASS_PLAYER, p).allied(objectPool[b]);
}

// --- damage levels ---

int damageLevel(uint16_t id) {
    // An id outside the pool counts as undamaged, so scaleByDamage returns its value unchanged.
    if (id >= kObjectPoolSize) return kDamageLevels - 1;
    const tObject& o = objectPool[id];
    uint32_t maximum = 0;
    if (o.variant != kNoHero) maximum = heroMaxHp(o.variant);
    if (maximum == 0) maximum = typeInfoOrEmpty(o.tipo).maxHp;
    // A type without hit points is never weakened rather than divided by zero.
    if (maximum == 0) return kDamageLevels - 1;
    // Integer division rounds down: 59 of 80 hit points give 236 / 80 = level 2, 60 give level 3,
    // and level 4 needs the full 80.
    const uint32_t level = uint32_t(o.hp) * 4u / maximum;
    return level < uint32_t(kDamageLevels) ? int(level) : kDamageLevels - 1;
}

uint16_t scaleByDamage(uint16_t id, uint16_t value) {
    switch (damageLevel(id)) {
    case 0: return uint16_t(value / 4);
    case 1:
    // Subtracting the rounded-down quarter rounds the result up: 10 becomes 8 here, but 2 at level
    // 0.
    case 2: return uint16_t(value - value / 4);
    default: return value;
    }
}

void clampRateByDamage(uint16_t id, int32_t& rate) {
    if (rate < kMinRate) {
        rate = kMinRate;
        return;
    }
    const int32_t limit = kRateLimit[damageLevel(id)];
    if (rate > limit) rate = limit;
}

void clampPercentByDamage(uint16_t id, int32_t& percent) {
    if (percent < kMinPercent) {
        percent = kMinPercent;
        return;
    }
    const int32_t limit = kPercentLimit[damageLevel(id)];
    if (percent > limit) percent = limit;
}
