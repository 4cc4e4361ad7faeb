// Writes the music file's "[MUSIC]" section, voice-clip tables, and a synthesised track.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The index (offsets from its end) followed by the tracks, back to back.
std::vector<uint8_t> buildMusicSection(const std::vector<std::vector<uint8_t>>& tracks);
// A short looping tune: 16-bit stereo PCM at 22050 Hz, `seconds` long.
std::vector<uint8_t> synthMusicTrack(int seconds, int rootHertz);

// A map's voice-clip table: int32 count, then 184-byte entries {44 unused
// bytes, 132-byte name, int32 length, int32 data offset from the map start}.
struct VoiceClipEntry {
    std::string name;
    int32_t length = 0;
    int32_t offset = 0;
};
std::vector<uint8_t> buildVoiceTable(const std::vector<VoiceClipEntry>& clips);
