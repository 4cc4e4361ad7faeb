// The hooks through which the sound manager and the film player reach the
// settings and the font library, the battle's sounds and voices, and the run
// loop's intro.
#pragma once
#include <cstdint>

// Volumes from the player's settings, the local side from the player table;
// subtitles through the font library; then the battle's sounds.
void installSoundHooks();
// The world's positional sounds, the step's flush and the spies' interface
// sounds go to the sound manager while a battle with a screen runs (a
// headless one plays nothing); the sound view follows the battle view; the
// units' selection voices and the frame's order acknowledgement.
void installBattleSoundHooks();
// What those hooks do once a battle is heard. None of it changes the world.
void queueBattleSound(int32_t sound, int x, int y, uint16_t id);
void flushBattleSounds();
void playInterfaceSoundOf(int32_t soundConstant);
// Plays the intro film with its subtitles in the menu font.
void playIntro();
