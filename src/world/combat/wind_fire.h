// The battle's wind, fire spreading from burning trees, and drifting smoke.
#pragma once
#include <cstdint>

// The wind fields of the battle's state block.
struct tWind {
    int32_t windDir = 0;            // heading 0..15
    int32_t windStrength = 0;       // 0..99
    int32_t windDirGoal = 0;
    int32_t windStrengthGoal = 0;
    int32_t windDirDelay = 0;       // turns before the heading may change
    int32_t windStrengthDelay = 0;  // turns before the strength may change
};
extern tWind wind;

// Once per turn: the heading, then the strength wander toward their goals.
void updateWind();
// A burning tree hurts its neighbours by the wind's weights and sets them on fire.
void spreadFire(uint16_t tree);
// Moves a smoke effect with the wind.
void driftSmoke(uint16_t fx);

// The 3x3 spread weights for a wind, [row dy + 1][column dx + 1].
const uint8_t (&spreadWeights(int strength, int dir))[3][3];
// The wind as the object creation reads it (0..100).
int32_t windValue();
