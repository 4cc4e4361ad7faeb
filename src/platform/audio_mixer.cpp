// The software mixer: resampling in 16.16 steps, gains from centibels, and
// notification events on the play cursor.
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

// Mixes sound buffers into 16-bit stereo, giving each a voice with its own cursor, gains and flags
// over sample bytes that duplicates share. Callers hold a numeric id, the voice's slot in the
// table plus one, and one mutex guards the table; mix holds it throughout, so control changes land
// between two mix calls. mix adds the playing voices into a 32-bit accumulator. loseAll stops and
// marks voices, and a marked one refuses lock and play until restore; it then needs a new play.
struct AudioMixer::Voice {
    std::shared_ptr<std::vector<uint8_t>> data;
    AudioFormat format;
    uint32_t frames = 0;
    uint64_t cursor = 0;  // frames in 16.16
    bool playing = false;
    bool loop = false;
    bool lost = false;
    bool hardware = false;
    int32_t volume = 0;
    int32_t pan = 0;
    int32_t gainLeft = 32768;
    int32_t gainRight = 32768;
    Event* atStart = nullptr;
    Event* atHalf = nullptr;
};

namespace {

// Turns hundredths of a decibel into a gain where 32768 is unity: 0 gives 32768 and -2000 gives
// 3277. Callers pass 0 or less, so a 16-bit sample times the gain fits in 32 bits.
int32_t gainOf(int32_t centibels) {
    if (centibels <= kSilentCentibels) return 0;
    // Volumes are an interface matter, so floating point is fine here.
    return static_cast<int32_t>(std::lround(32768.0 * std::pow(10.0, centibels / 2000.0)));
}

int32_t sampleAt(const uint8_t* data, const AudioFormat& format,
                 uint32_t frame, int channel) {
    const int ch = format.channels == 2 ? channel : 0;
    if (format.bits == 8) return (int32_t(data[frame * format.channels + ch]) - 128) << 8;
    int16_t value;
    std::memcpy(&value, data + (size_t(frame) * format.channels + ch) * 2, 2);
    return value;
}

}  // namespace

AudioMixer::AudioMixer() = default;
AudioMixer::~AudioMixer() = default;

// The caller must hold mutex_; it is not recursive, so this cannot take it again.
AudioMixer::Voice* AudioMixer::find(int id) const {
    if (id <= 0 || size_t(id) > voices_.size()) return nullptr;
    return voices_[size_t(id) - 1].get();
}

int AudioMixer::create(const AudioFormat& format, uint32_t bytes) {
    if (format.rate < 1000 || format.rate > 192000) return 0;
    if ((format.bits != 8 && format.bits != 16) || (format.channels != 1 && format.channels != 2)) return 0;
    // The format check comes first because a block size of 0 would divide by zero here. Refusing 0
    // bytes gives every voice at least one frame, which setPosition relies on.
    if (bytes == 0 || bytes % uint32_t(format.blockAlign()) != 0 || bytes > (64u << 20)) return 0;
    auto voice = std::make_unique<Voice>();
    voice->format = format;
    voice->frames = bytes / uint32_t(format.blockAlign());
    voice->data = std::make_shared<std::vector<uint8_t>>(bytes, format.bits == 8 ? 0x80 : 0);
    std::lock_guard lock(mutex_);
    voice->hardware = hardware_;
    // The lowest free slot is taken first, so a released id can come back for another buffer.
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i]) {
            voices_[i] = std::move(voice);
            return int(i + 1);
        }
    }
    voices_.push_back(std::move(voice));
    return int(voices_.size());
}

int AudioMixer::duplicate(int id) {
    std::unique_lock lock(mutex_);
    Voice* source = find(id);
    if (!source) return 0;
    auto copy = std::make_unique<Voice>(*source);
    copy->playing = false;
    copy->cursor = 0;
    // The source's events stay with the source; the copy signals nothing until setNotify is called
    // for it.
    copy->atStart = copy->atHalf = nullptr;
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i]) {
            voices_[i] = std::move(copy);
            return int(i + 1);
        }
    }
    voices_.push_back(std::move(copy));
    return int(voices_.size());
}

void AudioMixer::release(int id) {
    std::lock_guard lock(mutex_);
    // Emptying the slot instead of erasing it keeps the other ids valid; the bytes go with the
    // last voice that shares them.
    if (find(id)) voices_[size_t(id) - 1].reset();
}

AudioResult AudioMixer::lock(int id, uint32_t offset, uint32_t bytes, AudioRegion regions[2]) {
    std::lock_guard lock(mutex_);
    Voice* voice = find(id);
    regions[0] = regions[1] = AudioRegion{};
    if (!voice) return AudioResult::Invalid;
    const uint32_t size = uint32_t(voice->data->size());
    if (offset >= size || bytes > size) return AudioResult::Invalid;
    if (voice->lost) return AudioResult::Lost;
    uint8_t* base = voice->data->data();
    // With a size of 1000, offset 900 and 300 bytes give 100 at 900 and 200 at the start. The data
    // is never resized, so the pointers hold while a voice sharing it exists.
    const uint32_t first = std::min(bytes, size - offset);
    regions[0] = {base + offset, first};
    if (first < bytes) regions[1] = {base, bytes - first};
    return AudioResult::Ok;
}

AudioResult AudioMixer::play(int id, bool loop) {
    std::lock_guard lock(mutex_);
    Voice* voice = find(id);
    if (!voice) return AudioResult::Invalid;
    if (voice->lost) return AudioResult::Lost;
    voice->playing = true;
    voice->loop = loop;
    return AudioResult::Ok;
}

void AudioMixer::stop(int id) {
    std::lock_guard lock(mutex_);
    if (Voice* voice = find(id)) voice->playing = false;
}

bool AudioMixer::isPlaying(int id) const {
    std::lock_guard lock(mutex_);
    const Voice* voice = find(id);
    return voice && voice->playing;
}

void AudioMixer::setPosition(int id, uint32_t bytes) {
    std::lock_guard lock(mutex_);
    Voice* voice = find(id);
    if (!voice) return;
    // Rounds down to a whole frame and stops at the last: with 4-byte blocks, 10 bytes select
    // frame 2, which position reports as 8.
    const uint32_t frame = std::min(bytes / uint32_t(voice->format.blockAlign()), voice->frames - 1);
    voice->cursor = uint64_t(frame) << 16;
}

uint32_t AudioMixer::position(int id) const {
    std::lock_guard lock(mutex_);
    const Voice* voice = find(id);
    return voice ? uint32_t(voice->cursor >> 16) * uint32_t(voice->format.blockAlign()) : 0;
}

// Both gains are rebuilt from the stored volume and pan, so setVolume and setPan work in either
// order; volume -500 with pan 1000 gives -1500 left and -500 right.
void AudioMixer::setVolume(int id, int32_t centibels) {
    std::lock_guard lock(mutex_);
    Voice* voice = find(id);
    if (!voice) return;
    voice->volume = std::clamp(centibels, kSilentCentibels, 0);
    // A positive pan attenuates the left ear, a negative one the right.
    voice->gainLeft = gainOf(voice->volume - std::max(voice->pan, 0));
    voice->gainRight = gainOf(voice->volume - std::max(-voice->pan, 0));
}

void AudioMixer::setPan(int id, int32_t centibels) {
    std::lock_guard lock(mutex_);
    Voice* voice = find(id);
    if (!voice) return;
    voice->pan = std::clamp(centibels, -10000, 10000);
    voice->gainLeft = gainOf(voice->volume - std::max(voice->pan, 0));
    voice->gainRight = gainOf(voice->volume - std::max(-voice->pan, 0));
}

// The events are not owned: each must stay alive until it is replaced or the voice released. mix
// sets them with the mutex held.
void AudioMixer::setNotify(int id, Event* atStart, Event* atHalf) {
    std::lock_guard lock(mutex_);
    if (Voice* voice = find(id)) {
        voice->atStart = atStart;
        voice->atHalf = atHalf;
    }
}

bool AudioMixer::isLost(int id) const {
    std::lock_guard lock(mutex_);
    const Voice* voice = find(id);
    return voice && voice->lost;
}

AudioResult AudioMixer::restore(int id) {
    std::lock_guard lock(mutex_);
    Voice* voice = find(id);
    if (!voice) return AudioResult::Invalid;
    if (voice->lost) {
        std::fill(voice->data->begin(), voice->data->end(), voice->format.bits == 8 ? 0x80 : 0);
        voice->lost = false;
    }
    return AudioResult::Ok;
}

bool AudioMixer::inHardware(int id) const {
    std::lock_guard lock(mutex_);
    const Voice* voice = find(id);
    return voice && voice->hardware;
}

void AudioMixer::loseAll() {
    std::lock_guard lock(mutex_);
    for (auto& voice : voices_) {
        if (!voice) continue;
        voice->lost = true;
        voice->playing = false;
    }
}

void AudioMixer::setHardwareBuffers(bool inHardware) {
    std::lock_guard lock(mutex_);
    hardware_ = inHardware;
}

int AudioMixer::voicesPlaying() const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(voices_.begin(), voices_.end(),
                             [](const auto& voice) { return voice && voice->playing; }));
}

void AudioMixer::mixVoice(Voice& voice, int32_t* acc, int frames) {
    // Source frames per output frame in 16.16: 44100 Hz gives 131072, that is 2.0. The fraction is
    // truncated when picking a frame, without interpolation.
    const uint64_t step = (uint64_t(voice.format.rate) << 16) / kMixRate;
    const uint64_t end = uint64_t(voice.frames) << 16;
    const uint64_t half = uint64_t(voice.frames / 2) << 16;
    const uint8_t* data = voice.data->data();
    for (int i = 0; i < frames; ++i) {
        const uint32_t frame = uint32_t(voice.cursor >> 16);
        acc[2 * i] += (sampleAt(data, voice.format, frame, 0) * voice.gainLeft) >> 15;
        acc[2 * i + 1] += (sampleAt(data, voice.format, frame, 1) * voice.gainRight) >> 15;
        const uint64_t next = voice.cursor + step;
        // Tests for crossing the middle, not landing on it, because a step above 1.0 can skip the
        // exact frame.
        if (voice.cursor < half && next >= half && voice.atHalf) voice.atHalf->set();
        voice.cursor = next;
        if (voice.cursor < end) continue;
        if (!voice.loop) {
            voice.playing = false;
            // A finished one-shot rewinds, so the next play starts from the beginning; atStart is
            // not set for it.
            voice.cursor = 0;
            return;
        }
        // Subtracting instead of zeroing keeps the overshoot: at step 2.0 over 101 frames, 100
        // goes to 102 and then 1.
        voice.cursor -= end;
        if (voice.atStart) voice.atStart->set();
    }
}

void AudioMixer::mix(int16_t* out, int frames) {
    std::lock_guard lock(mutex_);
    acc_.assign(size_t(frames) * 2, 0);
    for (auto& voice : voices_) {
        if (voice && voice->playing) mixVoice(*voice, acc_.data(), frames);
    }
    // Clamping only after the whole sum lets voices cancel: 30000 + 10000 - 20000 stays 20000,
    // while 40000 becomes 32767.
    for (size_t i = 0; i < acc_.size(); ++i) out[i] = int16_t(std::clamp(acc_[i], -32768, 32767));
}

}  // namespace plat
