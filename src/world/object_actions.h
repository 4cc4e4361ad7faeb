// The per-step pass over the battle's objects: effect flight, every unit's
// order step and its per-step action, hovering and looks, and the follow pass
// of attached effects; plus the per-unit order step and its guard machine.
#pragma once
#include <cstdint>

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

// Advances the phase counters of one step and says which sub-counters wrapped.
tPhaseWraps advanceStepPhases(tPassPhases& phases);

// One game step of every object.
void updateObjectActions();

// The unit's order step: 1 when its state's per-step action is to run now.
int stepUnitOrder(uint16_t id, bool wrapped32, int32_t movePhase, int32_t stepPhase);

// Can `target` strike back at `unit` (the guard machine's choice between
// attacking and attacking the defenceless).
bool canStrikeBack(uint16_t target, uint16_t unit);
