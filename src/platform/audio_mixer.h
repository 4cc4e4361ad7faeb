// Our software mixer: sound buffers (static, duplicated, streaming) with
// volume and pan in hundredths of a decibel, play positions and notification
// events, mixed to 16-bit stereo at the device rate.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/event.h"

namespace plat {

constexpr int kMixRate = 22050;
constexpr int32_t kSilentCentibels = -10000;

struct AudioFormat {
    int rate = kMixRate;
    int bits = 16;      // 8 unsigned or 16 signed
    int channels = 1;   // 1 or 2
    int blockAlign() const { return channels * bits / 8; }
};

enum class AudioResult { Ok, Lost, Invalid };

// Up to two pieces of a locked range: the second is the part that wrapped
// round to the buffer's start.
struct AudioRegion {
    uint8_t* data = nullptr;
    uint32_t bytes = 0;
};

class AudioMixer {
public:
    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // A buffer of `bytes` bytes (a whole number of blocks), silent; its id
    // (never 0), or 0 when the format or size is refused.
    int create(const AudioFormat& format, uint32_t bytes);
    // A second voice over the same data, with its own position and volume.
    int duplicate(int id);
    void release(int id);

    // The range [offset, offset + bytes) of the buffer, wrapping at its end.
    AudioResult lock(int id, uint32_t offset, uint32_t bytes, AudioRegion regions[2]);
    AudioResult play(int id, bool loop);
    void stop(int id);
    bool isPlaying(int id) const;
    void setPosition(int id, uint32_t bytes);
    uint32_t position(int id) const;
    void setVolume(int id, int32_t centibels);
    void setPan(int id, int32_t centibels);
    // Events set when playback wraps to the buffer's start and when it passes
    // its middle (either may be null).
    void setNotify(int id, Event* atStart, Event* atHalf);
    bool isLost(int id) const;
    // Gives a lost buffer its memory back, silent: the owner refills it.
    AudioResult restore(int id);
    bool inHardware(int id) const;

    // Switches that make every road testable: every buffer is lost (another
    // program took the device), and new buffers report living in hardware.
    void loseAll();
    void setHardwareBuffers(bool inHardware);

    int voicesPlaying() const;
    // Mixes `frames` stereo frames into `out` (interleaved left, right).
    void mix(int16_t* out, int frames);

private:
    struct Voice;
    Voice* find(int id) const;
    void mixVoice(Voice& voice, int32_t* acc, int frames);

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<int32_t> acc_;
    bool hardware_ = false;
};

}  // namespace plat
