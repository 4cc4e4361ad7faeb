// The full sound manager comes with the sound work; this holds the binding to
// the sound library and the presence of the music index that start-up checks.
#pragma once
#include <cstdint>
#include <string>

class cSoundLib;

class cSoundManager {
public:
    cSoundManager() = default;
    ~cSoundManager() { release(); }
    cSoundManager(const cSoundManager&) = delete;
    cSoundManager& operator=(const cSoundManager&) = delete;

    // `lib` null means the game runs silent. 1 ok.
    int init(cSoundLib* lib);
    // 1 when the music file holds the index section; its tracks are read with
    // the music work. 0 when the file or the section is missing.
    int loadMusicIndex(const std::string& musicFilePath, const char* tag);
    bool silent() const { return lib_ == nullptr; }
    bool hasMusicIndex() const { return musicIndexFound_; }
    void release();

private:
    cSoundLib* lib_ = nullptr;
    bool musicIndexFound_ = false;
};

extern cSoundManager* soundManager;
