// The per-step pass over the battle's objects: effect flight, every unit's
// order step and its per-step action, hovering and looks, and the follow pass
// of attached effects; plus the per-unit order step and its guard machine.
#pragma once
#include <cstdint>

#include "objects/order.h"

// The simulation services of the order, effect, damage, weapon and sprite
// modules that the passes call. installPassServices() fills them with those
// modules' functions; tests put their own in to drive one pass at a time.
// Each empty entry answers neutrally (nothing happens; results 0).
struct tPassServices {
    // orders
    int (*stepOrder)(uint16_t unit) = nullptr;
    void (*leaveOrder)(uint16_t unit, const tOrder& next) = nullptr;
    void (*startOrder)(uint16_t unit, const tOrder& next) = nullptr;
    uint8_t (*weaponRange)(uint16_t id) = nullptr;
    int (*canAttackLayer)(uint16_t id, int layer) = nullptr;
    int (*isInvalidTarget)(uint16_t target, int32_t player) = nullptr;
    void (*clearOrders)(uint16_t id) = nullptr;
    // weapons and abilities
    void (*fireAt)(uint16_t unit, uint16_t target, int moving) = nullptr;
    void (*abilityTurn)(uint16_t id) = nullptr;
    // damage, death, fire
    void (*killObject)(uint16_t id) = nullptr;
    void (*destroyObject)(uint16_t id, int32_t creditedPlayer, uint16_t cause) = nullptr;
    void (*impact)(uint16_t fx) = nullptr;
    void (*wind)() = nullptr;
    void (*spreadFire)(uint16_t id) = nullptr;
    void (*smokeDrift)(uint16_t fx) = nullptr;
    // effects
    void (*effectTurn)(uint16_t fx) = nullptr;     // per-turn action of an effect's state
    void (*effectStep)(uint16_t fx) = nullptr;     // per-step flight action of an effect's state
    void (*followStep)(uint16_t fx) = nullptr;
    void (*setEffectStrength)(uint16_t fx, uint16_t strength) = nullptr;
    // sprite parts
    void (*animateObject)(uint16_t id) = nullptr;  // the animation steps of every part
    void (*restartPartAnimations)(uint16_t id) = nullptr;
    void (*turnPartRandomly)(uint16_t id, int part, int heading) = nullptr;
};
extern tPassServices passServices;
// Puts the real services in (start-up and the headless runner).
void installPassServices();

// Calls above the world: the positional sounds queued during a step.
struct tActionHooks {
    void (*flushSounds)() = nullptr;
};
extern tActionHooks actionHooks;

// The phase counters of the per-step and per-turn passes (they belong to the
// battle information block, which saves them); all synchronised.
struct tPassPhases {
    int32_t stepPhase = 0;    // + 1 every step, & 31
    int32_t movePhase = 0;    // + 1 (& 15) every 32 steps
    int32_t bobPhase = 0;     // + 1 (& 15) every 2 steps
    int32_t animPhase = 0;    // + 1 (& 15) every 4 steps
    int32_t targetPhase = 0;  // + 1 (& 3) every turn
    int32_t moveCount = 0;    // the sub-counters
    int32_t bobCount = 0;
    int32_t animCount = 0;
};
extern tPassPhases passPhases;

// Which sub-counters wrapped in this step.
struct tPhaseWraps {
    bool move32 = false;
    bool bob2 = false;
    bool anim4 = false;
};

// The installed animateObject: stepParts of the object's record.
void stepObjectParts(uint16_t id);

// Advances the phase counters of one step and says which sub-counters wrapped.
tPhaseWraps advanceStepPhases(tPassPhases& phases);
// Forgets what the step pass remembers of units whose parts stood still; a
// new battle, whose type records may differ, starts with it.
void forgetRestingParts();

// One game step of every object.
void updateObjectActions();

// The unit's order step: 1 when its state's per-step action is to run now.
int stepUnitOrder(uint16_t id, bool wrapped32, int32_t movePhase, int32_t stepPhase);

// Can `target` strike back at `unit` (the guard machine's choice between
// attacking and attacking the defenceless).
bool canStrikeBack(uint16_t target, uint16_t unit);
