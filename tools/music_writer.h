// Writes the music file's "[MUSIC]" section and synthesises a music track.
#pragma once
#include <cstdint>
#include <vector>

// The index (offsets from its end) followed by the tracks, back to back.
std::vector<uint8_t> buildMusicSection(const std::vector<std::vector<uint8_t>>& tracks);
// A short looping tune: 16-bit stereo PCM at 22050 Hz, `seconds` long.
std::vector<uint8_t> synthMusicTrack(int seconds, int rootHertz);
