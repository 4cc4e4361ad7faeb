// The hooks through which the sound manager and the film player reach the
// settings and the font library, and the run loop's intro.
#pragma once

// Volumes from the player's settings, the local side from the player table;
// subtitles through the font library.
void installSoundHooks();
// Plays the intro film with its subtitles in the menu font.
void playIntro();
