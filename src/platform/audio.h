// The audio device.
#pragma once

namespace plat {

// Opens the audio device; false when no device (sound card) is available.
bool audioOpen(int samplesPerSecond, int bits, int channels);
void audioClose();

}  // namespace plat
