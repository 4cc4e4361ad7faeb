// The audio device: a sound card through SDL, or the null device for tests.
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

// The null device: no sound card, no thread. It plays exactly as far as the
// millisecond clock (tickCount, which tests drive) has moved since it was
// opened, each time audioAdvance is called; CI and tests use it. False when
// a device is already open or the format is refused.
bool audioOpenNull(int samplesPerSecond, int bits, int channels);
bool audioIsNull();
// Null device: pulls from the mixer the frames due since the last call.
// A real device pulls on its own thread; then this does nothing.
void audioAdvance();

// Fills `bytes` bytes of the device's stream in the opened format. Called on
// the audio thread; without a mixer the device plays silence.
using AudioPull = void (*)(void* user, uint8_t* stream, int bytes);
// Installs (or with nullptr removes) the mixer; safe while the device plays.
// The mixer stays installed across audioClose and audioOpen until replaced.
void setAudioMixer(AudioPull mixer, void* user);

}  // namespace plat
