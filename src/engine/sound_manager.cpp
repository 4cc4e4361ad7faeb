// The sound manager: placement of battle sounds by distance and side, the
// per-step queue, interface sounds, banks, and reading the music index and
// a map's voice clips.
#include "engine/sound_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/byte_codec.h"
#include "base/data_file.h"
#include "base/empty_hook.h"
#include "engine/sound_lib.h"
#include "platform/files.h"
#include "platform/text.h"

// Turns battle sounds into left and right volumes and holds them in a small queue until flushQueue
// hands them to the sound library; interface sounds and bank calls go to the library directly. A
// null lib_ is the silent state, tested before the library is used. init creates the two streams
// before the thread that refills them, and release takes them down in the opposite order. The
// music and clip loaders parse into local tables, then publish table and open file together under
// streamLock_, which the refills also hold.
cSoundManager* soundManager = nullptr;

// The table is built on first call, so it can be filled in regardless of the order in which
// globals are initialised.
tSoundManagerHooks& soundManagerHooks() {
    static tSoundManagerHooks hooks;
    return hooks;
}

// Near volume follows the larger of the two distances, while panning depends on dx alone. With
// effects 100, dx 5 and dy 10, near is 2270 * 100 / 2900 = 78 and far is 5 * 78 * 100 / 700 = 55,
// giving left 55, right 78.
tStereoVolume placeSound(int32_t dx, int32_t dy, int32_t effects) {
    const int32_t m = std::max(std::abs(dx), std::abs(dy));
    int32_t near;
    if (m <= 3) {
        near = effects;
    } else if (m <= 31) {
        near = (3170 - 90 * m) * effects / 2900;
    } else {
        // Distant sounds keep a tenth of the effects volume, so distance alone never silences
        // them.
        near = effects / 10;
    }
    const int32_t o = std::abs(dx);
    int32_t far;
    if (o <= 3) {
        far = near;
    } else if (o <= 10) {
        // Falls from 6/7 of near at 4 columns to 0 at 10.
        far = (10 - o) * near * 100 / 700;
    } else {
        far = 0;
    }
    // The ear away from the sound hears the far volume.
    return dx >= 0 ? tStereoVolume{far, near} : tStereoVolume{near, far};
}

cSoundManager::cSoundManager() {
    // Forwarding lets the streaming thread sleep on any_ alone and then test the individual events
    // to see which one fired.
    for (plat::Event* event : {&musicStart_, &musicHalf_, &voiceStart_, &voiceHalf_, &stop_}) event->forwardTo(&any_);
}

int cSoundManager::init(cSoundLib* lib) {
    release();
    queueCount_ = 0;
    if (!lib) return 1;
    lib_ = lib;
    // Played starts one half below zero because the first refill counts a half before anything was
    // heard, which brings it to 0.
    music_ = {-int32_t(kMusicHalf), 0, -1, -1};
    voice_ = {-int32_t(kVoiceHalf), 0, -1, -1};
    musicStream_ = lib->createStream(22050, 16, 2, kMusicBuffer, &musicStart_, &musicHalf_);
    voiceStream_ = lib->createStream(22050, 8, 1, kVoiceBuffer, &voiceStart_, &voiceHalf_);
    if (!musicStream_ || !voiceStream_) {
        // lib_ is already set here, so release can free whichever stream was created; it also
        // leaves the manager silent.
        release();
        return 0;
    }
    stop_.reset();
    thread_ = std::thread(&cSoundManager::streamThread, this);
    return 1;
}

// Without an installed hook the defaults of 100 percent stand.
tSoundVolumes cSoundManager::volumes() const {
    tSoundVolumes out;
    const auto hook = soundManagerHooks().volumes;
    if (hookInstalled(hook, "soundVolumes")) hook(out);
    return out;
}

void cSoundManager::playSoundAt(int sound, int x, int y, int32_t objectId) {
    // The range check matters beyond play: queued ids later index the bank's records, and that
    // access has no check of its own.
    if (!lib_ || sound < 0 || sound >= lib_->soundCount()) return;
    const tSoundManagerHooks& hooks = soundManagerHooks();
    if (objectId != 0 && hookInstalled(hooks.isHidden, "isHidden") && hooks.isHidden(objectId)) return;
    tSoundView view;
    if (hookInstalled(hooks.view, "soundView")) hooks.view(view);
    const int32_t dx = x - view.columns / 2 - view.scrollColumn;
    // The rows the panel no longer covers count towards the centre.
    const int32_t uncovered = view.fullSlide > 0 ? view.coverableRows * view.slide / view.fullSlide : 0;
    // With 20 rows, 6 coverable and the slide at 5 of 10, 3 rows are uncovered and the centre is
    // row 17 >> 1 = 8 of the view.
    const int32_t dy = y - ((view.rows - view.coverableRows + uncovered) >> 1) - view.scrollRow;
    const tStereoVolume v = placeSound(dx, dy, volumes().effects);
    const int32_t sum = v.left + v.right;
    for (int i = 0; i < queueCount_; ++i) {
        if (queue_[i].sound != sound) continue;
        // One start per sound id and flush: the louder placement wins.
        if (sum > queue_[i].left + queue_[i].right) queue_[i] = {sound, v.left, v.right};
        return;
    }
    if (queueCount_ < kQueue) {
        queue_[queueCount_++] = {sound, v.left, v.right};
        return;
    }
    // Full: the weakest entry (lowest priority, then smallest sum) may give way.
    int weakest = 0;
    for (int i = 1; i < kQueue; ++i) {
        const int pi = lib_->sound(queue_[i].sound).priority, pw = lib_->sound(queue_[weakest].sound).priority;
        const int32_t si = queue_[i].left + queue_[i].right, sw = queue_[weakest].left + queue_[weakest].right;
        // Strict comparisons leave the earliest of equal entries as the weakest.
        if (pi < pw || (pi == pw && si < sw)) weakest = i;
    }
    const int lowest = lib_->sound(queue_[weakest].sound).priority, mine = lib_->sound(sound).priority;
    // On a full tie the newcomer is dropped; a winner takes over the loser's place in the start
    // order.
    if (lowest < mine || (lowest == mine && sum > queue_[weakest].left + queue_[weakest].right)) {
        queue_[weakest] = {sound, v.left, v.right};
    }
}

void cSoundManager::flushQueue() {
    if (!lib_) return;
    for (int i = 0; i < queueCount_; ++i) lib_->play(queue_[i].sound, queue_[i].left, queue_[i].right);
    queueCount_ = 0;
}

int32_t cSoundManager::playSound(int sound, int volume) {
    if (!lib_) return 0;
    // Only -1 selects the setting; other values below 1, or a setting of 0, start nothing and
    // return 0.
    if (volume == -1) volume = volumes().voice;
    if (volume <= 0) return 0;
    return lib_->play(sound, volume, volume);
}

// Handle 0 stops every sound, and 0 is also playSound's result when nothing started, so callers
// must check a handle before passing it on.
void cSoundManager::stopSound(int32_t handle) {
    if (lib_) lib_->stop(handle);
}

int cSoundManager::loadBank(const std::string& file, const char* tag) {
    return lib_ ? lib_->loadBank(file, tag) : 1;
}

void cSoundManager::unloadBank() {
    // Queued ids refer to the bank being released, so they are dropped with it.
    queueCount_ = 0;
    if (lib_) lib_->releaseBank();
}

void cSoundManager::waitSoundsIdle() {
    if (lib_) lib_->waitCacheIdle();
}

void cSoundManager::resetChannels() {
    if (lib_) lib_->resetTimes();
}

int cSoundManager::getStats(void* out32) {
    if (!lib_) return 0;
    const tSoundStats stats = lib_->stats();
    // The caller's buffer must hold 32 bytes; it stays untouched when silent.
    std::memcpy(out32, &stats, sizeof stats);
    return 1;
}

namespace {

constexpr int32_t kMaxTracks = 256;
constexpr uint32_t kMusicFrameBytes = 4;  // 16-bit stereo

// The index: int32 n, then n {int32 offset, int32 length}, offsets counted
// from the end of the index. Every track must lie inside the file.
bool readMusicIndex(std::FILE* file, std::vector<cSoundManager::tMusicTrack>& tracks) {
    uint8_t count[4];
    if (std::fread(count, 1, 4, file) != 4) return false;
    const int32_t n = loadLe<int32_t>(count);
    // Bounding the count first also bounds the allocation below.
    if (n < 0 || n > kMaxTracks) return false;
    std::vector<uint8_t> entries(size_t(n) * 8);
    if (!entries.empty() && std::fread(entries.data(), 1, entries.size(), file) != entries.size()) return false;
    // For 3 tracks the base lies 4 + 24 = 28 bytes after the section's start.
    const long base = std::ftell(file);
    if (base < 0 || std::fseek(file, 0, SEEK_END) != 0) return false;
    const int64_t end = std::ftell(file);
    ByteReader reader(entries.data(), entries.size());
    tracks.assign(size_t(n), {});
    for (int32_t t = 0; t < n; ++t) {
        const int32_t offset = reader.i32(size_t(t) * 8), length = reader.i32(size_t(t) * 8 + 4);
        if (offset < 0 || length < 0 || uint32_t(length) % kMusicFrameBytes) return false;
        // The 64-bit sum keeps large offsets and lengths from wrapping past the check.
        if (int64_t(base) + offset + length > end) return false;
        tracks[size_t(t)] = {uint32_t(base + offset), uint32_t(length)};
    }
    return true;
}

}  // namespace

int cSoundManager::loadMusicIndex(const std::string& musicFilePath, const char* tag) {
    if (!lib_) return 1;
    // The old index goes first, so a failed load leaves no music rather than the previous tracks.
    releaseMusic();
    if (!tag) return 0;
    std::FILE* file = openDataSection(musicFilePath, tag);
    if (!file) return 0;
    std::vector<tMusicTrack> tracks;
    if (!readMusicIndex(file, tracks)) {
        std::fclose(file);
        return 0;
    }
    // The file stays open for the refills and belongs to the manager until releaseMusic closes it.
    std::lock_guard lock(streamLock_);
    musicFile_ = file;
    tracks_ = std::move(tracks);
    musicIndexFound_ = true;
    return 1;
}

namespace {

constexpr int32_t kMaxClips = 32;
constexpr size_t kClipBytes = 184, kClipNameAt = 44, kClipNameBytes = 132;

bool readVoiceTable(std::FILE* file, uint32_t at, uint32_t mapStart, std::vector<cSoundManager::tVoiceClip>& clips) {
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const int64_t end = std::ftell(file);
    uint8_t count[4];
    if (std::fseek(file, long(at), SEEK_SET) != 0 || std::fread(count, 1, 4, file) != 4) return false;
    const int32_t n = loadLe<int32_t>(count);
    if (n < 0 || n > kMaxClips) return false;
    std::vector<uint8_t> entries(size_t(n) * kClipBytes);
    if (!entries.empty() && std::fread(entries.data(), 1, entries.size(), file) != entries.size()) return false;
    for (int32_t c = 0; c < n; ++c) {
        const uint8_t* entry = entries.data() + size_t(c) * kClipBytes;
        const char* name = reinterpret_cast<const char*>(entry + kClipNameAt);
        const size_t nameLength = strnlen(name, kClipNameBytes);
        // No NUL within the field's 132 bytes.
        if (nameLength == kClipNameBytes) return false;
        const int32_t length = loadLe<int32_t>(entry + 176), offset = loadLe<int32_t>(entry + 180);
        // Clip offsets count from the map's start, not from the table: mapStart 1000 and offset
        // 500 give file position 1500.
        if (length < 0 || offset < 0 || int64_t(mapStart) + offset + length > end) return false;
        clips.push_back({std::string(name, nameLength), uint32_t(length), mapStart + uint32_t(offset)});
    }
    return true;
}

}  // namespace

int cSoundManager::loadVoiceClips(const std::string& path, uint32_t tableOffset, uint32_t mapStart) {
    if (!lib_ || tableOffset == 0) return 1;
    closeVoiceClips();
    std::FILE* file = plat::openFile(path, "rb");
    if (!file) return 0;
    std::vector<tVoiceClip> clips;
    // Summing in 64 bits first ensures that the 32-bit sum passed on cannot wrap and fits a signed
    // file position.
    const bool read = uint64_t(tableOffset) + mapStart <= 0x7FFFFFFF &&
                      readVoiceTable(file, tableOffset + mapStart, mapStart, clips);
    if (!read) {
        std::fclose(file);
        return 0;
    }
    std::lock_guard lock(streamLock_);
    voiceFile_ = file;
    clips_ = std::move(clips);
    return 1;
}

// The first match wins; the index is valid until the clips are closed or replaced.
int cSoundManager::findVoiceClip(const char* name) const {
    for (size_t c = 0; c < clips_.size(); ++c) {
        if (plat::equalsIgnoringCase(clips_[c].name, name)) return int(c);
    }
    return -1;
}

// Playback stops while lib_ is still set, since the stop calls return early without it. The thread
// is joined before the streams are released because its refills use them, and streamLock_ must not
// be held across the join, as the thread may be waiting for it. The library itself is not owned,
// only forgotten.
void cSoundManager::release() {
    closeVoiceClips();
    releaseMusic();
    if (thread_.joinable()) {
        stop_.set();
        thread_.join();
    }
    if (lib_) {
        lib_->releaseStream(voiceStream_);
        lib_->releaseStream(musicStream_);
    }
    musicStream_ = voiceStream_ = 0;
    lib_ = nullptr;
    queueCount_ = 0;
}
