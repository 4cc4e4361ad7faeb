// The full library comes with the sound work; this opens and closes the audio
// device, which is what start-up and shutdown use.
#pragma once
#include <cstdint>

class cTimerLib;

struct tSoundStart {
    cTimerLib* timer;
    int32_t samplesPerSecond;
    int32_t bits;
    int32_t maxVoices;
    int32_t voiceEntries;
    int32_t slotSet;
};

class cSoundLib {
public:
    cSoundLib() = default;
    ~cSoundLib() { shutdown(); }
    cSoundLib(const cSoundLib&) = delete;
    cSoundLib& operator=(const cSoundLib&) = delete;

    // Opens the audio device in stereo at the given rate and depth.
    // 0 when there is no device (no sound card): the game then runs silent.
    int init(const tSoundStart& start);
    // Closes the device; safe to call more than once.
    void shutdown();
    bool deviceOpen() const { return open_; }

private:
    tSoundStart start_ = {};
    bool open_ = false;
};

extern cSoundLib* soundLib;
