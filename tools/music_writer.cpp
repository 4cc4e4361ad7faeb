// Builds "[MUSIC]" sections and a procedurally made tune for the demo.
#include "music_writer.h"

#include <cmath>

#include "base/byte_codec.h"

std::vector<uint8_t> buildMusicSection(const std::vector<std::vector<uint8_t>>& tracks) {
    ByteBuffer out;
    out.i32(int32_t(tracks.size()));
    // Offsets count from the first track byte, so tracks of 100 and 50 bytes get the entries (0,
    // 100) and (100, 50).
    uint32_t offset = 0;
    for (const auto& track : tracks) {
        out.u32(offset);
        out.u32(uint32_t(track.size()));
        offset += uint32_t(track.size());
    }
    for (const auto& track : tracks) out.bytes(track);
    return out.data();
}

std::vector<uint8_t> synthMusicTrack(int seconds, int rootHertz) {
    // Four notes of a minor arpeggio, half a second each, left and right a
    // fifth apart.
    static constexpr double kSteps[4] = {1.0, 1.189, 1.498, 1.189};
    const int frames = 22050 * seconds;
    ByteBuffer out;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / 22050;
        // 11025 frames are half a second, so the four notes repeat every two seconds; a track with
        // an even number of seconds ends on a whole phrase.
        const double f = rootHertz * kSteps[(i / 11025) % 4];
        // Each note starts at full volume and fades to about 0.3 before the next one restarts it.
        const double envelope = 1.0 - double(i % 11025) / 11025 * 0.7;
        out.i16(int16_t(std::lround(6000 * envelope * std::sin(2 * M_PI * f * t))));
        out.i16(int16_t(std::lround(6000 * envelope * std::sin(2 * M_PI * f * 1.5 * t))));
    }
    return out.data();
}

std::vector<uint8_t> buildVoiceTable(const std::vector<VoiceClipEntry>& clips) {
    ByteBuffer out;
    out.i32(int32_t(clips.size()));
    for (const VoiceClipEntry& clip : clips) {
        // The fields add up to 44 + 132 + 4 + 4 = 184 bytes; lengths and offsets are written as
        // the caller gives them.
        out.zeros(44);
        out.fixedText(clip.name, 132);
        out.i32(clip.length);
        out.i32(clip.offset);
    }
    return out.data();
}
