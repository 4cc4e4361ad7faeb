// The sound library: sound banks with static buffers and a cache of slot
// buffers filled by a loader thread, voice choice, statistics and streams.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/event.h"

class cTimerLib;

struct tSoundStart {
    cTimerLib* timer;
    int32_t samplesPerSecond;
    int32_t bits;
    int32_t maxVoices;
    int32_t voiceEntries;
    int32_t slotSet;
};

// The figures of the log's "[Sound Statistics]" block.
struct tSoundStats {
    int32_t hwSounds, totalSounds, cacheHit, cacheMiss, maxMissLatency, numMissPlayed, numMissDelayed;
    float avgMissLatency;
};
static_assert(sizeof(tSoundStats) == 32);

// A bank's sound record in memory; the file's 32-byte record holds the same
// fields, its runtime ones are cleared on load.
struct tSoundRecord {
    int buffer = 0;  // its static buffer (mixer id), 0 none
    int32_t maxInstances = 1;
    int32_t length = 0;
    int32_t slot = -1;
    int32_t latency = 0;
    uint32_t dataOffset = 0;
    int32_t group = 0;
    uint8_t priority = 0;
    uint8_t loop = 0;
    uint8_t left = 100, right = 100;  // last set on its static buffer
};
constexpr size_t kSoundRecordBytes = 32;

constexpr int kMaxDuplicates = 8;
struct tCacheSlot {
    int buffers[kMaxDuplicates] = {};
    int32_t handles[kMaxDuplicates] = {};
    uint8_t left[kMaxDuplicates] = {};
    uint8_t right[kMaxDuplicates] = {};
    int32_t duplicates = 0;
    int32_t size = 0;
    int32_t lastUse = 0;
    int32_t sound = -1;
};
constexpr size_t kCacheSlotBytes = 96;

struct tSoundVoice {
    int32_t handle = 0;
    int32_t sound = -1;
    int32_t slot = -1;
    int32_t startTick = 0;
};

struct tSoundRequest {
    int32_t handle = 0, sound = 0, tick = 0;
    uint8_t left = 0, right = 0;
};

// Hundredths of a decibel for a volume percent: 0 is silence (-10000),
// p gives -1000 x log2(100 / p) truncated (50 -> -1000, 1 -> -6643).
int32_t soundVolume(int percent);

class cSoundLib {
public:
    static constexpr int kStreams = 8;
    static constexpr int kRing = 64;

    cSoundLib() = default;
    ~cSoundLib() { shutdown(); }
    cSoundLib(const cSoundLib&) = delete;
    cSoundLib& operator=(const cSoundLib&) = delete;

    // Opens the audio device (the null device when asked: tests and CI) in
    // stereo at the start record's rate and depth, mixed by our own mixer.
    // 0 when there is no device (no sound card): the game then runs silent.
    int init(const tSoundStart& start, bool nullDevice = false);
    void shutdown();
    bool deviceOpen() const { return open_; }

    // Loads the bank in section `tag` of `file`; 0 when it is missing or
    // refused (nothing of it stays loaded).
    int loadBank(const std::string& file, const char* tag);
    void releaseBank();

    // Starts sound `sound` at volumes in percent; its handle, or 0.
    int32_t play(int sound, int left, int right);
    void stop(int32_t handle);  // 0: every sound
    int isPlaying(int32_t handle);

    // A streaming buffer; its events are set when playback passes its start
    // and its middle. The stream number 1..8, or 0.
    int createStream(int rate, int bits, int channels, uint32_t bytes, plat::Event* atStart, plat::Event* atHalf);
    // 1 with the range's pieces; a lost buffer is restored once and locked again.
    int lockStream(int stream, uint32_t offset, uint32_t bytes, plat::AudioRegion regions[2]);
    void releaseStream(int stream);
    // The stream's buffer, which its user plays, stops and turns up itself.
    int streamBuffer(int stream) const;
    plat::AudioMixer& mixer() { return mixer_; }

    void waitCacheIdle();
    void resetTimes();
    tSoundStats stats();

    // The state that tests look at.
    int soundCount() const { return int(sounds_.size()); }
    const tSoundRecord& sound(int n) const { return sounds_[size_t(n)]; }
    int slotCount() const { return int(slots_.size()); }
    const tCacheSlot& slot(int s) const { return slots_[size_t(s)]; }
    std::vector<tSoundVoice> voices();
    // True when the loader has served every request.
    bool loaderIdle();

private:
    bool readBank(std::FILE* file, const std::string& path);
    bool createBuffers(std::FILE* file);
    int chooseVoice(int n, int left, int right, int32_t now);
    void refreshVoices();
    int voiceBuffer(const tSoundVoice& voice) const;
    void stopVoice(int v);
    int32_t nextHandle();
    void setBufferVolume(int buffer, uint8_t& cachedLeft, uint8_t& cachedRight, int left, int right);
    int32_t startCached(int v, int n, int left, int right, int32_t handle, int32_t now);
    int32_t startStatic(int v, int n, int left, int right, int32_t now);
    int chooseSlot(int n);
    void serveRequest();
    void loadIntoSlot(int s, int n);
    void loaderThread();
    void restoreLost();
    bool readSound(std::FILE* file, int n, int buffer, uint32_t at);
    int32_t now() const;

    plat::AudioMixer mixer_;
    bool open_ = false;
    int streams_[kStreams] = {};
    std::vector<tSoundRecord> sounds_;
    std::vector<tCacheSlot> slots_;
    std::vector<tSoundVoice> voices_;
    tSoundStart start_ = {};
    tSoundStats stats_ = {};
    tSoundRequest ring_[kRing];
    std::FILE* loaderFile_ = nullptr;  // the loader's own handle: no shared file position
    int32_t repeatWindow_ = 0;
    std::string path_;
    int bits_ = 16;
    int sampleRate_ = 22050;
    int32_t handleCounter_ = 0;
    int ringWrite_ = 0, ringRead_ = 0;
    std::atomic<bool> stopLoader_{false};
    std::thread loader_;
    plat::Event wake_{plat::Event::Reset::Auto};
    std::recursive_mutex lock_;
};

extern cSoundLib* soundLib;
