// The game's sound front: positional sounds collected in a queue of 16 and
// started together, interface sounds, banks and statistics. It asks the
// battle for the view and for hidden objects through a hook table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class cSoundLib;

// The battle view as the sound placement needs it.
struct tSoundView {
    int32_t columns = 0, rows = 0;      // view size in cells
    int32_t scrollColumn = 0, scrollRow = 0;
    int32_t coverableRows = 0;          // rows the sliding panel can cover
    int32_t slide = 0;                  // the panel's current slide
};

struct tSoundVolumes {
    int32_t voice = 100, effects = 100, music = 100;  // percent
};

// Answered by the battle (view, hidden objects) and the settings (volumes).
struct tSoundManagerHooks {
    int (*isHidden)(int32_t objectId) = nullptr;
    bool (*view)(tSoundView& out) = nullptr;
    bool (*volumes)(tSoundVolumes& out) = nullptr;
};
tSoundManagerHooks& soundManagerHooks();

struct tQueuedSound {
    int32_t sound = 0, left = 0, right = 0;
};

class cSoundManager {
public:
    static constexpr int kQueue = 16;
    static constexpr int32_t kFullSlide = 7;

    cSoundManager() = default;
    ~cSoundManager() { release(); }
    cSoundManager(const cSoundManager&) = delete;
    cSoundManager& operator=(const cSoundManager&) = delete;

    // `lib` null means the game runs silent: every operation returns at once.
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
    // track whole stereo 16-bit frames inside the file); 0 when the file or
    // the section is missing or the index is refused. Tracks are not
    // streamed yet.
    int loadMusicIndex(const std::string& musicFilePath, const char* tag);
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
    // The clips are not streamed yet.
    int loadVoiceClips(const std::string& path, uint32_t tableOffset, uint32_t mapStart);
    void closeVoiceClips() { clips_.clear(); }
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
    tSoundVolumes volumes() const;

    cSoundLib* lib_ = nullptr;
    bool musicIndexFound_ = false;
    std::vector<tMusicTrack> tracks_;
    std::vector<tVoiceClip> clips_;
    tQueuedSound queue_[kQueue];
    int queueCount_ = 0;
};

// Near and far volumes of a sound at offset (dx, dy) cells from the view's
// centre, for an effects percent: {left, right}.
struct tStereoVolume {
    int32_t left, right;
};
tStereoVolume placeSound(int32_t dx, int32_t dy, int32_t effectsPercent);

extern cSoundManager* soundManager;
