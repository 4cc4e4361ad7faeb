// The game's sound front: positional sounds collected in a queue of 16 and
// started together, interface sounds, banks and statistics. It asks the
// battle for the view and for hidden objects through a hook table.
#pragma once
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"

class cSoundLib;

// The battle view as the sound placement needs it.
struct tSoundView {
    int32_t columns = 0, rows = 0;      // view size in cells
    int32_t scrollColumn = 0, scrollRow = 0;
    int32_t coverableRows = 0;          // rows the sliding panel can cover
    int32_t slide = 0;                  // the panel's current slide
    int32_t fullSlide = 0;              // its slide when all out; 0: it never slides
};

struct tSoundVolumes {
    int32_t voice = 100, effects = 100, music = 100;  // percent
};

// Answered by the battle (view, hidden objects, the local player's side)
// and the settings (volumes).
struct tSoundManagerHooks {
    int (*isHidden)(int32_t objectId) = nullptr;
    bool (*view)(tSoundView& out) = nullptr;
    bool (*volumes)(tSoundVolumes& out) = nullptr;
    int (*localSide)() = nullptr;
};
tSoundManagerHooks& soundManagerHooks();

struct tQueuedSound {
    int32_t sound = 0, left = 0, right = 0;
};

class cSoundManager {
public:
    static constexpr int kQueue = 16;

    static constexpr uint32_t kMusicBuffer = 264600;  // 3 s of 16-bit stereo
    static constexpr uint32_t kMusicHalf = kMusicBuffer / 2;
    static constexpr uint32_t kVoiceBuffer = 88200;   // 4 s of 8-bit mono
    static constexpr uint32_t kVoiceHalf = kVoiceBuffer / 2;

    cSoundManager();
    ~cSoundManager() { release(); }
    cSoundManager(const cSoundManager&) = delete;
    cSoundManager& operator=(const cSoundManager&) = delete;

    // `lib` null means the game runs silent: every operation returns at once.
    // Otherwise creates the music and voice streams and starts the thread
    // that refills them; 0 when that fails.
    int init(cSoundLib* lib);
    bool silent() const { return lib_ == nullptr; }

    // Queues sound `sound` at map cell (x, y), unless `objectId` is hidden.
    void playSoundAt(int sound, int x, int y, int32_t objectId);
    // Starts every queued sound in queue order; the queue empties.
    void flushQueue();
    // An interface sound at once: volume -1 is the voice/interface percent.
    int32_t playSound(int sound, int volume);
    void stopSound(int32_t handle);
    int loadBank(const std::string& file, const char* tag);
    void unloadBank();
    void waitSoundsIdle();
    void resetChannels();
    // The 32-byte statistics block; 0 when silent.
    int getStats(void* out32);

    // Reads the music index: 1 when the section holds a sound index (every
    // track whole stereo 16-bit frames inside the file), or at once when
    // silent; 0 when the file or the section is missing or the index is
    // refused. The file stays open for the streaming.
    int loadMusicIndex(const std::string& musicFilePath, const char* tag);
    // Streams track t, then the playlist's next tracks.
    void playMusic(int track);
    void stopMusic();
    // 0 when silent or no index, -1 when no track plays, else 1: the music
    // volume is applied, a volume of 0 stops the stream, another plays it.
    int updateMusicVolume();
    void releaseMusic();
    // The track that follows `track` (-1: none was playing) in the playlist
    // of the game's mode and the local player's side; -1 for none.
    int nextTrack(int track) const;
    // Fills the half of the music or voice buffer at `offset` (0 or the
    // half), first accounting for the half that was heard. The streaming
    // thread calls them; tests may too.
    void refillMusic(uint32_t offset);
    void refillVoice(uint32_t offset);
    int currentTrack() const { return music_.current; }
    int musicStream() const { return musicStream_; }
    int voiceStream() const { return voiceStream_; }
    // True when the streaming thread has no notification left to serve.
    bool streamsIdle();
    bool hasMusicIndex() const { return musicIndexFound_; }
    struct tMusicTrack {
        uint32_t offset = 0;  // in the file
        uint32_t length = 0;
    };
    const std::vector<tMusicTrack>& musicTracks() const { return tracks_; }

    // Reads a map's voice-clip table at tableOffset + mapStart of `path`.
    // Maps come from other players: a count outside 0..32, a name without
    // its NUL or clip data outside the file refuses the table (0, no clips).
    // 1 when read, or at once when silent or the offset is 0 (no clips).
    int loadVoiceClips(const std::string& path, uint32_t tableOffset, uint32_t mapStart);
    void closeVoiceClips();
    // Streams the clip of that name (case-insensitive); nothing when none.
    void playVoiceClip(const char* name);
    void stopVoiceClip();
    int currentClip() const { return voice_.current; }
    struct tVoiceClip {
        std::string name;
        uint32_t length = 0;
        uint32_t offset = 0;  // in the file
    };
    const std::vector<tVoiceClip>& voiceClips() const { return clips_; }
    // The clip of that name (case-insensitive), or -1.
    int findVoiceClip(const char* name) const;
    void release();

    int queueCount() const { return queueCount_; }
    const tQueuedSound& queued(int i) const { return queue_[i]; }

private:
    // What one stream is playing: the item heard, the one being read, the
    // bytes heard and read. Guarded by streamLock_.
    struct tStreamState {
        int32_t played = 0, read = 0;
        int current = -1, reading = -1;
    };
    tSoundVolumes volumes() const;
    void streamThread();
    void startStream(int stream, int percent, plat::Event& atStart);
    void stopStream(int stream, plat::Event& atStart, plat::Event& atHalf);
    bool accountHalf(tStreamState& state, uint32_t length, uint32_t half, int stream);
    uint32_t readInto(std::FILE* file, uint32_t at, uint8_t* out, uint32_t bytes);
    void fillMusic(uint8_t* out, uint32_t bytes);
    void fillHalf(int stream, uint32_t offset, uint32_t bytes, bool music);

    cSoundLib* lib_ = nullptr;
    bool musicIndexFound_ = false;
    std::vector<tMusicTrack> tracks_;
    std::vector<tVoiceClip> clips_;
    tQueuedSound queue_[kQueue];
    int queueCount_ = 0;

    plat::Event musicStart_{plat::Event::Reset::Manual}, musicHalf_{plat::Event::Reset::Manual};
    plat::Event voiceStart_{plat::Event::Reset::Manual}, voiceHalf_{plat::Event::Reset::Manual};
    plat::Event stop_{plat::Event::Reset::Manual};
    plat::Event any_{plat::Event::Reset::Auto};  // set with each of the five
    std::FILE* musicFile_ = nullptr;
    std::FILE* voiceFile_ = nullptr;
    int musicStream_ = 0, voiceStream_ = 0;
    tStreamState music_, voice_;
    // Music and voice refills against playMusic, stopMusic and the voice's.
    std::recursive_mutex streamLock_;
    std::thread thread_;
};

// Near and far volumes of a sound at offset (dx, dy) cells from the view's
// centre, for an effects percent: {left, right}.
struct tStereoVolume {
    int32_t left, right;
};
tStereoVolume placeSound(int32_t dx, int32_t dy, int32_t effectsPercent);

extern cSoundManager* soundManager;
