// The battle's interface sounds: played at once at the voice volume of the
// player's settings, never queued with the world's positional sounds. A test
// puts a recorder in place of the sound manager.
#pragma once
#include <cstdint>

constexpr uint16_t kNoInterfaceSound = 0xFFFF;

// The sound that battle constant `entry` names; kNoInterfaceSound when there
// is no such entry or it names no sound.
uint16_t interfaceSoundOf(int32_t entry);
// kNoInterfaceSound plays nothing.
void playInterfaceSound(uint16_t sound);
using tInterfaceSoundFn = void (*)(uint16_t sound);
// Null: the sound manager.
void setInterfaceSoundPlayer(tInterfaceSoundFn play);
