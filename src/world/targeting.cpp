/*
 * Decides who may attack whom, who counts as allied, and how damage weakens an object's values.
 * Attack and alliance queries take the same path: each side is given a target class, the two
 * classes pick a value from kRules, and that value, with the player relation where it depends on
 * one, gives the answer. The acting side picks the row, so the order of the arguments matters. The
 * damage half turns hit points into a level that selects the scaling or the limit. Object ids
 * outside the pool get a fixed answer instead of a read.
 */
#include "world/targeting.h"

#include "base/empty_hook.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/player_table.h"

tTargetingHooks targetingHooks;

namespace {

constexpr uint16_t kCritterType = 50;
constexpr uint16_t kDisguisedCritterType = 51;
constexpr uint16_t kFlagType = 62;

// Rows: the acting object's class; columns: the other object's class.
constexpr uint8_t kRules[kTargetClasses][kTargetClasses] = {
    {1, 1, 1, 1, 1, 0},
    {1, 3, 4, 4, 1, 3},
    {1, 4, 4, 4, 1, 4},
    {1, 4, 4, 5, 1, 5},
    {1, 1, 1, 1, 1, 1},
    {0, 3, 4, 5, 1, 3},
};

// Both limit tables are indexed by damageLevel, weakest first. Their first entry equals the
// matching minimum, so at level 0 the clamps below can only give 64 and 25.
constexpr int32_t kRateLimit[kDamageLevels] = {64, 192, 192, 256, 256};
constexpr int32_t kPercentLimit[kDamageLevels] = {25, 75, 75, 100, 100};
constexpr int32_t kMinRate = 64;
constexpr int32_t kMinPercent = 25;

uint8_t critterMark(const tObject& o) { return o.get<uint8_t>(OFS_CRITTER_MARK); }

// The disguised critter and the flag are settled by type before the owner is read, so a player's
// disguised critter is still TCLASS_TAME. For plain critters the mark byte chooses between the
// calm and the hostile class.
int classOf(const tObject& o) {
    if (o.tipo == kDisguisedCritterType) return TCLASS_TAME;
    if (o.tipo == kFlagType) return TCLASS_NEUTRAL;
    const bool ownedByPlayer = o.player < kMaxPlayers;
    if (o.tipo == kCritterType) {
        const bool provoked = critterMark(o) != 0;
        if (!ownedByPlayer) return provoked ? TCLASS_HOSTILE_WILD : TCLASS_NEUTRAL;
        return provoked ? TCLASS_HOSTILE_OWNED : TCLASS_TAME;
    }
    // An owner byte above 8 cannot come from a checked record; it reads as
    // the neutral owner, which no rule lets attack or be attacked.
    return ownedByPlayer ? TCLASS_PLAYER : TCLASS_NEUTRAL;
}

// The relation is read only for the matrix values that depend on it.
bool needsRelation(int value) { return value >= 3; }

uint8_t relationOf(int32_t a, int32_t b) {
    return players ? players->relation(a, b) : STATUS_NEUTRAL;
}

// The matrix value between an actor (its class and owner) and an object, with
// the relation it is read with.
struct tRuleCase {
    int value;
    uint8_t relation;
};
tRuleCase ruleCase(int actorClass, int32_t actorPlayer, const tObject& other) {
    const int v = kRules[actorClass][classOf(other)];
    return {v, needsRelation(v) ? relationOf(actorPlayer, other.player) : uint8_t(STATUS_NEUTRAL)};
}
int mayAttack(const tRuleCase& c) { return ruleMayAttack(c.value, c.relation); }
int allied(const tRuleCase& c) { return ruleAllied(c.value, c.relation); }

}  // namespace

int ruleValue(int actorClass, int otherClass) {
    // Value 1 neither permits an attack nor makes allies, so a class out of range is refused by
    // both questions.
    if (actorClass < 0 || actorClass >= kTargetClasses || otherClass < 0 || otherClass >= kTargetClasses)
        return 1;
    return kRules[actorClass][otherClass];
}

// Value 0 permits the attack whatever the relation. Values 3 and 5 differ for a neutral relation:
// 5 permits the attack, 3 wants a declared enemy.
int ruleMayAttack(int value, uint8_t relation) {
    switch (value) {
    case 0: return 1;
    case 3: return relation == STATUS_ENEMY;
    case 5: return relation != STATUS_ALLY;
    default: return 0;
    }
}

int ruleAllied(int value, uint8_t relation) {
    switch (value) {
    case 2: return 1;
    case 3:
    case 4:
    case 5: return relation == STATUS_ALLY;
    default: return 0;
    }
}

int targetClass(uint16_t id) {
    if (id >= kObjectPoolSize) return TCLASS_NEUTRAL;
    return classOf(objectPool[id]);
}

int canAttack(uint16_t a, uint16_t b) {
    if (a >= kObjectPoolSize || b >= kObjectPoolSize) return 0;
    return mayAttack(ruleCase(classOf(objectPool[a]), objectPool[a].player, objectPool[b]));
}

int canPlayerAttack(int32_t p, uint16_t b) {
    if (b >= kObjectPoolSize) return 0;
    return mayAttack(ruleCase(TCLASS_PLAYER, p, objectPool[b]));
}

int isAllied(uint16_t a, uint16_t b) {
    if (a >= kObjectPoolSize || b >= kObjectPoolSize) return 0;
    return allied(ruleCase(classOf(objectPool[a]), objectPool[a].player, objectPool[b]));
}

int isAlliedToPlayer(int32_t p, uint16_t b) {
    if (b >= kObjectPoolSize) return 0;
    return allied(ruleCase(TCLASS_PLAYER, p, objectPool[b]));
}

// --- damage levels ---

int damageLevel(uint16_t id) {
    if (id >= kObjectPoolSize) return kDamageLevels - 1;
    const tObject& o = objectPool[id];
    uint32_t maximum = 0;
    if (o.variant != kNoHero && hookInstalled(targetingHooks.heroMaxHp, "targeting.heroMaxHp"))
        maximum = targetingHooks.heroMaxHp(o.variant);
    // A hero maximum of 0 counts as unknown and falls back to the type's hit points.
    if (maximum == 0) maximum = typeInfoOrEmpty(o.tipo).maxHp;
    // A type without hit points is never weakened rather than divided by zero.
    if (maximum == 0) return kDamageLevels - 1;
    // Whole quarters of the maximum: with 200, 49 hit points give level 0, 50 give 1 and 200 give
    // 4. The bound keeps hit points above the maximum inside the limit tables.
    const uint32_t level = uint32_t(o.hp) * 4u / maximum;
    return level < uint32_t(kDamageLevels) ? int(level) : kDamageLevels - 1;
}

uint16_t scaleByDamage(uint16_t id, uint16_t value) {
    switch (damageLevel(id)) {
    // Division rounds down: a value of 10 becomes 2 at level 0 and 8 at levels 1 and 2.
    case 0: return uint16_t(value / 4);
    case 1:
    case 2: return uint16_t(value - value / 4);
    default: return value;
    }
}

// The minimum holds at every level: a rate of 50 becomes 64 even on an undamaged object, while 300
// at level 1 becomes 192.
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
