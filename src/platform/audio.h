// The audio device.
#pragma once
#include <cstdint>

namespace plat {

// Opens the audio device for samples of `bits` (8 unsigned or 16 signed) in
// `channels` (1 or 2); SDL converts to whatever the card takes. False when no
// device (sound card) is available, the format is not one of these, or the
// device is already open.
bool audioOpen(int samplesPerSecond, int bits, int channels);
void audioClose();
bool audioIsOpen();

// Fills `bytes` bytes of the device's stream in the opened format. Called on
// the audio thread; without a mixer the device plays silence.
using AudioMixer = void (*)(void* user, uint8_t* stream, int bytes);
// Installs (or with nullptr removes) the mixer; safe while the device plays.
// The mixer stays installed across audioClose and audioOpen until replaced.
void setAudioMixer(AudioMixer mixer, void* user);

}  // namespace plat
