// The sound manager's streams: music tracks chained by the playlist and a
// map's voice clips, each refilled half a buffer at a time by the streaming
// thread as playback passes the buffer's start and middle.
#include <algorithm>
#include <cstring>

#include "base/app_state.h"
#include "base/empty_hook.h"
#include "engine/sound_lib.h"
#include "engine/sound_manager.h"

namespace {

constexpr uint8_t kVoiceSilence = 0x80;  // unsigned 8-bit
constexpr uint32_t kThreadWaitMs = 1000;

}  // namespace

// ---- Playing and stopping (the main thread) ----

void cSoundManager::startStream(int stream, int percent, plat::Event& atStart) {
    plat::AudioMixer& mixer = lib_->mixer();
    const int buffer = lib_->streamBuffer(stream);
    mixer.setVolume(buffer, soundVolume(percent));
    mixer.setPan(buffer, 0);
    if (mixer.play(buffer, true) == plat::AudioResult::Lost) {
        mixer.restore(buffer);
        mixer.play(buffer, true);
    }
    // Playback entering the buffer at its start asks for the second half.
    atStart.set();
}

void cSoundManager::stopStream(int stream, plat::Event& atStart, plat::Event& atHalf) {
    plat::AudioMixer& mixer = lib_->mixer();
    mixer.stop(lib_->streamBuffer(stream));
    mixer.setPosition(lib_->streamBuffer(stream), 0);
    atStart.reset();
    atHalf.reset();
}

void cSoundManager::playMusic(int track) {
    if (!lib_ || !musicIndexFound_ || track < 0 || track >= int(tracks_.size())) return;
    std::lock_guard lock(streamLock_);
    stopMusic();
    music_ = {-int32_t(kMusicHalf), 0, track, track};
    refillMusic(0);
    startStream(musicStream_, volumes().music, musicStart_);
}

void cSoundManager::stopMusic() {
    if (!lib_) return;
    std::lock_guard lock(streamLock_);
    if (music_.current == -1) return;
    stopStream(musicStream_, musicStart_, musicHalf_);
    music_ = {-int32_t(kMusicHalf), 0, -1, -1};
}

int cSoundManager::updateMusicVolume() {
    if (!lib_ || !musicIndexFound_) return 0;
    std::lock_guard lock(streamLock_);
    if (music_.current == -1) return -1;
    const int32_t percent = volumes().music;
    plat::AudioMixer& mixer = lib_->mixer();
    const int buffer = lib_->streamBuffer(musicStream_);
    mixer.setVolume(buffer, soundVolume(percent));
    mixer.setPan(buffer, 0);
    if (percent == 0) {
        mixer.stop(buffer);
    } else if (mixer.play(buffer, true) == plat::AudioResult::Lost) {
        mixer.restore(buffer);
        mixer.play(buffer, true);
    }
    return 1;
}

void cSoundManager::releaseMusic() {
    stopMusic();
    std::lock_guard lock(streamLock_);
    if (musicFile_) std::fclose(musicFile_);
    musicFile_ = nullptr;
    tracks_.clear();
    musicIndexFound_ = false;
}

void cSoundManager::playVoiceClip(const char* name) {
    if (!lib_ || !name) return;
    const int clip = findVoiceClip(name);
    if (clip < 0) return;
    std::lock_guard lock(streamLock_);
    stopVoiceClip();
    voice_ = {-int32_t(kVoiceHalf), 0, clip, clip};
    refillVoice(0);
    startStream(voiceStream_, volumes().voice, voiceStart_);
}

void cSoundManager::stopVoiceClip() {
    if (!lib_) return;
    std::lock_guard lock(streamLock_);
    if (voice_.current == -1) return;
    stopStream(voiceStream_, voiceStart_, voiceHalf_);
    voice_ = {-int32_t(kVoiceHalf), 0, -1, -1};
}

void cSoundManager::closeVoiceClips() {
    stopVoiceClip();
    std::lock_guard lock(streamLock_);
    if (voiceFile_) std::fclose(voiceFile_);
    voiceFile_ = nullptr;
    clips_.clear();
}

// ---- The playlist ----

int cSoundManager::nextTrack(int track) const {
    int next = -1;
    if (appState.appMode == APP_MODE_MENU) {
        next = 0;
    } else if (appState.appMode == APP_MODE_BATTLE) {
        if (track == -1) {
            const auto side = soundManagerHooks().localSide;
            next = hookInstalled(side, "localSide") && side() == 1 ? 4 : 1;
        } else if (track >= 1 && track <= 6) {
            // 1 -> 2 -> 3 -> 1 and 4 -> 5 -> 6 -> 4.
            next = track % 3 == 0 ? track - 2 : track + 1;
        }
    }
    // A music file with fewer tracks ends the playlist instead.
    return next < int(tracks_.size()) ? next : -1;
}

// ---- Refills (the streaming thread) ----

// Counts the half just heard. False when the item heard has ended and
// nothing follows: the stream is then stopped and rewound.
bool cSoundManager::accountHalf(tStreamState& state, uint32_t length, uint32_t half, int stream) {
    if (state.played < int32_t(length)) {
        state.played += int32_t(half);
        return true;
    }
    state.played = state.played - int32_t(length) + int32_t(half);
    state.current = state.reading;
    if (state.current != -1) return true;
    lib_->mixer().stop(lib_->streamBuffer(stream));
    lib_->mixer().setPosition(lib_->streamBuffer(stream), 0);
    return false;
}

// Reads at a position of its own each time: no shared file position.
uint32_t cSoundManager::readInto(std::FILE* file, uint32_t at, uint8_t* out, uint32_t bytes) {
    if (!file || bytes == 0 || std::fseek(file, long(at), SEEK_SET) != 0) return 0;
    return uint32_t(std::fread(out, 1, bytes, file));
}

// Fills `bytes` of music from the track being read onwards: a track that
// ends inside the half is followed by the playlist's next one, however
// short the tracks are; silence when the playlist ends.
void cSoundManager::fillMusic(uint8_t* out, uint32_t bytes) {
    uint32_t filled = 0;
    // Each track of the file at most once per half, so that a playlist of
    // empty tracks still ends.
    for (size_t switches = 0; filled < bytes && music_.reading != -1 && switches <= tracks_.size();) {
        const tMusicTrack& track = tracks_[size_t(music_.reading)];
        const uint32_t rest = track.length - std::min(track.length, uint32_t(music_.read));
        const uint32_t take = std::min(rest, bytes - filled);
        const uint32_t got = readInto(musicFile_, track.offset + uint32_t(music_.read), out + filled, take);
        std::memset(out + filled + got, 0, take - got);
        filled += take;
        music_.read += int32_t(take);
        if (uint32_t(music_.read) < track.length) break;
        music_.reading = nextTrack(music_.reading);
        music_.read = 0;
        ++switches;
    }
    std::memset(out + filled, 0, bytes - filled);
}

void cSoundManager::fillHalf(int stream, uint32_t offset, uint32_t bytes, bool music) {
    plat::AudioRegion regions[2];
    if (!lib_->lockStream(stream, offset, bytes, regions)) return;
    for (const plat::AudioRegion& region : regions) {
        if (!region.data) continue;
        if (music) {
            fillMusic(region.data, region.bytes);
            continue;
        }
        // A clip never chains: after its end the half is silence.
        uint32_t got = 0;
        if (voice_.reading != -1) {
            const tVoiceClip& clip = clips_[size_t(voice_.reading)];
            const uint32_t take = std::min(clip.length - uint32_t(voice_.read), region.bytes);
            got = readInto(voiceFile_, clip.offset + uint32_t(voice_.read), region.data, take);
            voice_.read += int32_t(take);
            if (uint32_t(voice_.read) >= clip.length) voice_.reading = -1;
        }
        std::memset(region.data + got, kVoiceSilence, region.bytes - got);
    }
}

void cSoundManager::refillMusic(uint32_t offset) {
    std::lock_guard lock(streamLock_);
    if (!lib_ || music_.current == -1) return;
    if (!accountHalf(music_, tracks_[size_t(music_.current)].length, kMusicHalf, musicStream_)) return;
    fillHalf(musicStream_, offset, kMusicHalf, true);
}

void cSoundManager::refillVoice(uint32_t offset) {
    std::lock_guard lock(streamLock_);
    if (!lib_ || voice_.current == -1) return;
    if (!accountHalf(voice_, clips_[size_t(voice_.current)].length, kVoiceHalf, voiceStream_)) return;
    fillHalf(voiceStream_, offset, kVoiceHalf, false);
}

bool cSoundManager::streamsIdle() {
    std::lock_guard lock(streamLock_);
    return !musicStart_.isSet() && !musicHalf_.isSet() && !voiceStart_.isSet() && !voiceHalf_.isSet();
}

// Playback entering a buffer's first half asks for its second, passing the
// middle for its first.
void cSoundManager::streamThread() {
    for (;;) {
        any_.wait(kThreadWaitMs);
        if (stop_.isSet()) {
            stop_.reset();
            return;
        }
        std::lock_guard lock(streamLock_);
        if (musicStart_.isSet()) {
            musicStart_.reset();
            refillMusic(kMusicHalf);
        }
        if (musicHalf_.isSet()) {
            musicHalf_.reset();
            refillMusic(0);
        }
        if (voiceStart_.isSet()) {
            voiceStart_.reset();
            refillVoice(kVoiceHalf);
        }
        if (voiceHalf_.isSet()) {
            voiceHalf_.reset();
            refillVoice(0);
        }
    }
}
