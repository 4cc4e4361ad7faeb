// The sound library: bank loading with its checks, voice choice, the slot
// cache with its loader thread, statistics and streaming buffers.
#include "engine/sound_lib.h"

#include <algorithm>
#include <cmath>

#include "base/byte_codec.h"
#include "base/data_file.h"
#include "base/timer_lib.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"

// Loads a bank of mono sounds into mixer buffers and plays them through a limited table of voices.
// A sound with its own buffer, or one already in a cache slot, starts inside play(). For the rest,
// play() queues a request in a ring and returns its handle at once; the loader thread later reads
// the data into a slot and starts it under that same handle. Both threads work on voices, slots,
// ring and statistics under lock_, which the loader drops while it reads the file. init() must
// succeed before loadBank() or createStream() can do anything. Streams are separate buffers that
// the caller fills.
cSoundLib* soundLib = nullptr;

namespace {

constexpr int kStereo = 2;
// Upper bounds for the values a bank file supplies. readBank tests them before it sizes a vector
// or buffer, so a damaged count cannot ask for a huge allocation.
constexpr int32_t kMaxSounds = 4096;
constexpr int32_t kMaxSets = 64;
constexpr int32_t kMaxSlots = 256;
constexpr int32_t kMaxSoundBytes = 16 << 20;
// Five int32 values: sound count, slot set count, sample rate, bits per sample and repeat window.
constexpr size_t kBankHeaderBytes = 20;

// The device pulls our mixer's output on its own thread.
void pullMixer(void* user, uint8_t* stream, int bytes) {
    // A frame is two 16-bit samples, 4 bytes, so a request for 4096 bytes asks for 1024 frames.
    static_cast<plat::AudioMixer*>(user)->mix(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

// A short read counts as failure. The old contents of `out` are not kept, so one vector can serve
// several reads in turn.
bool readBytes(std::FILE* file, std::vector<uint8_t>& out, size_t count) {
    out.resize(count);
    return count == 0 || std::fread(out.data(), 1, count, file) == count;
}

}  // namespace

// Turns a percentage into hundredths of a decibel, where each halving costs 10 dB: 100 gives 0, 50
// gives -1000, 25 gives -2000 and 1 gives -6643. Zero and below return early, as the division has
// no finite result there.
int32_t soundVolume(int percent) {
    if (percent <= 0) return plat::kSilentCentibels;
    percent = std::min(percent, 100);
    // Interface arithmetic: the table is the same on every machine to the
    // truncated hundredth, which is all the mixer needs.
    return int32_t(-1000.0 * std::log2(100.0 / percent));
}

// Returns 1 on success and 0 on failure. The mixer callback is installed before the device opens,
// so it is in place when the device first asks for samples, and it is removed again if opening
// fails.
int cSoundLib::init(const tSoundStart& start, bool nullDevice) {
    shutdown();
    plat::setAudioMixer(pullMixer, &mixer_);
    const bool opened = nullDevice ? plat::audioOpenNull(start.samplesPerSecond, start.bits, kStereo)
                                   : plat::audioOpen(start.samplesPerSecond, start.bits, kStereo);
    if (!opened) {
        plat::setAudioMixer(nullptr, nullptr);
        return 0;
    }
    start_ = start;
    open_ = true;
    return 1;
}

// The bank goes first because releasing it joins the loader thread, which still uses the mixer.
// Bank and streams are released even when no device is open; the callback is removed only after
// the device is closed.
void cSoundLib::shutdown() {
    releaseBank();
    for (int s = 1; s <= kStreams; ++s) releaseStream(s);
    if (!open_) return;
    plat::audioClose();
    plat::setAudioMixer(nullptr, nullptr);
    open_ = false;
    start_ = tSoundStart{};
}

// Voice starts, slot use, request ages and the repeat window are all measured on this one clock,
// so their ticks can be subtracted from each other.
int32_t cSoundLib::now() const { return start_.timer ? start_.timer->getTicks() : int32_t(plat::tickCount()); }

// Zero is reserved: it marks a free voice or duplicate, is what play() returns on refusal, and
// means all voices to stop().
int32_t cSoundLib::nextHandle() {
    // A handle is never 0: after -1 the counter starts again at 1.
    handleCounter_ = handleCounter_ == -1 ? 1 : handleCounter_ + 1;
    return handleCounter_;
}

// ---- Banks ----

int cSoundLib::loadBank(const std::string& file, const char* tag) {
    // The old bank goes before any test, so a failed load leaves no bank rather than the previous
    // one.
    releaseBank();
    if (!open_ || !tag) return 0;
    std::FILE* bank = openDataSection(file, tag);
    if (!bank) return 0;
    const bool loaded = readBank(bank, file) && createBuffers(bank);
    std::fclose(bank);
    // The loader gets a handle of its own on the file. This works because dataOffset counts from
    // the start of the file, not from the section.
    if (loaded) loaderFile_ = plat::openFile(file, "rb");
    if (!loaded || !loaderFile_) {
        releaseBank();
        return 0;
    }
    std::lock_guard lock(lock_);
    voices_.assign(size_t(std::max(start_.voiceEntries, 1)), tSoundVoice{});
    path_ = file;
    ringWrite_ = ringRead_ = 0;
    stats_.totalSounds = int32_t(sounds_.size());
    // releaseBank leaves this flag true after it stops a loader, so it must be cleared before the
    // new thread starts. The thread comes last, and its first look at the ring waits for the lock
    // held here.
    stopLoader_ = false;
    loader_ = std::thread([this] { loaderThread(); });
    return 1;
}

// Reads and checks the header, the records and the chosen slot set. Every
// count, length and range is checked here; runtime fields start cleared,
// whatever the file holds in them.
bool cSoundLib::readBank(std::FILE* file, const std::string& /*path*/) {
    std::vector<uint8_t> bytes;
    if (!readBytes(file, bytes, kBankHeaderBytes)) return false;
    ByteReader header(bytes.data(), bytes.size());
    const int32_t count = header.i32(0), sets = header.i32(4), rate = header.i32(8), bits = header.i32(12);
    repeatWindow_ = header.i32(16);
    if (count < 0 || count > kMaxSounds || sets < 0 || sets > kMaxSets) return false;
    if (rate < 1000 || rate > 192000 || (bits != 8 && bits != 16) || repeatWindow_ < 0) return false;
    sampleRate_ = rate;
    bits_ = bits;
    const int32_t sampleBytes = bits / 8;
    if (!readBytes(file, bytes, size_t(count) * kSoundRecordBytes)) return false;
    sounds_.assign(size_t(count), tSoundRecord{});
    int64_t dataBytes = 0;
    for (int32_t n = 0; n < count; ++n) {
        ByteReader record(bytes.data() + size_t(n) * kSoundRecordBytes, kSoundRecordBytes);
        tSoundRecord& sound = sounds_[size_t(n)];
        sound.maxInstances = record.i32(4);
        sound.length = record.i32(8);
        sound.latency = record.i32(16);
        sound.group = record.i32(24);
        sound.priority = record.u8(28);
        sound.loop = record.u8(29) ? 1 : 0;
        if (sound.maxInstances < 1 || sound.maxInstances > kMaxDuplicates) return false;
        // A sound must hold whole samples: at 16 bits an odd byte count is refused.
        if (sound.length <= 0 || sound.length > kMaxSoundBytes || sound.length % sampleBytes) return false;
        if (sound.latency < 0) return false;
        dataBytes += sound.length;
    }
    // A slot set number outside the bank's range falls back to set 0. A bank without sets leaves
    // slots_ empty.
    const int32_t chosen = start_.slotSet >= 0 && start_.slotSet < sets ? start_.slotSet : 0;
    for (int32_t set = 0; set < sets; ++set) {
        if (!readBytes(file, bytes, 4)) return false;
        const int32_t slots = loadLe<int32_t>(bytes.data());
        if (slots < 0 || slots > kMaxSlots) return false;
        if (!readBytes(file, bytes, size_t(slots) * kCacheSlotBytes)) return false;
        // Sets that are not chosen are still read, because the sound data begins right after the
        // last set and its start is taken from the file position.
        if (set != chosen) continue;
        slots_.assign(size_t(slots), tCacheSlot{});
        for (int32_t s = 0; s < slots; ++s) {
            ByteReader record(bytes.data() + size_t(s) * kCacheSlotBytes, kCacheSlotBytes);
            const int32_t duplicates = record.i32(80), bytes = record.i32(84);
            if (duplicates < 1 || duplicates > kMaxDuplicates) return false;
            if (bytes <= 0 || bytes > kMaxSoundBytes || bytes % sampleBytes) return false;
            slots_[size_t(s)].duplicates = duplicates;
            slots_[size_t(s)].size = bytes;
        }
    }
    // The sound data must lie inside the file.
    const long dataStart = std::ftell(file);
    if (dataStart < 0 || std::fseek(file, 0, SEEK_END) != 0) return false;
    const long end = std::ftell(file);
    // The total is kept in 64 bits since 4096 sounds of 16 MiB would come to 64 GiB, far beyond an
    // int32.
    if (end < dataStart || dataBytes > int64_t(end - dataStart)) return false;
    // The file stores no offsets that are used here; sounds lie back to back in record order. With
    // data starting at 1000 and lengths 300 and 500, the offsets are 1000 and 1300.
    uint32_t offset = uint32_t(dataStart);
    for (tSoundRecord& sound : sounds_) {
        sound.dataOffset = offset;
        offset += uint32_t(sound.length);
    }
    return true;
}

// Copies one sound's data from the file into a buffer at byte `at`. Callers choose `at` so that
// the sound ends exactly at the buffer's end; the range therefore never wraps, and the first
// region is the one filled. The seek moves the handle's position, so two threads must not share a
// handle.
bool cSoundLib::readSound(std::FILE* file, int n, int buffer, uint32_t at) {
    const tSoundRecord& sound = sounds_[size_t(n)];
    plat::AudioRegion regions[2];
    if (mixer_.lock(buffer, at, uint32_t(sound.length), regions) != plat::AudioResult::Ok) return false;
    return std::fseek(file, long(sound.dataOffset), SEEK_SET) == 0 &&
           std::fread(regions[0].data, 1, regions[0].bytes, file) == regions[0].bytes;
}

// Static buffers for sounds that play once at a time (kept when they loop or
// live in hardware), then the slot buffers with their duplicates.
bool cSoundLib::createBuffers(std::FILE* file) {
    const plat::AudioFormat mono{sampleRate_, bits_, 1};
    for (size_t n = 0; n < sounds_.size(); ++n) {
        tSoundRecord& sound = sounds_[n];
        if (sound.maxInstances != 1) continue;
        const int buffer = mixer_.create(mono, uint32_t(sound.length));
        if (!buffer) return false;
        // A looping sound must have its own buffer, because startCached always plays without
        // looping. A buffer created just to learn where it lives is released again, and that sound
        // goes through the slots.
        if (sound.loop || mixer_.inHardware(buffer)) {
            // Stored before the read, so that if the read fails releaseBank still finds the buffer
            // and frees it.
            sound.buffer = buffer;
            ++stats_.hwSounds;
            if (!readSound(file, int(n), buffer, 0)) return false;
        } else {
            mixer_.release(buffer);
        }
    }
    for (tCacheSlot& slot : slots_) {
        slot.buffers[0] = mixer_.create(mono, uint32_t(slot.size));
        if (!slot.buffers[0]) return false;
        for (int d = 1; d < slot.duplicates; ++d) {
            // Duplicates play the first buffer's data: loading fills only buffers[0], while each
            // duplicate has its own position, volume and handle.
            slot.buffers[d] = mixer_.duplicate(slot.buffers[0]);
            if (!slot.buffers[d]) return false;
        }
        // These are the cached volumes that setBufferVolume compares with. 100 stands for a new
        // buffer's full volume, so a first start at 100/100 makes no mixer call.
        std::fill(std::begin(slot.left), std::end(slot.left), uint8_t(100));
        std::fill(std::begin(slot.right), std::end(slot.right), uint8_t(100));
    }
    return true;
}

void cSoundLib::releaseBank() {
    // The loader is joined before the lock is taken: it needs the lock to finish its request, so
    // holding it here would deadlock. The event cuts short an idle wait and is reset so that the
    // next loader does not begin with an old signal.
    if (loader_.joinable()) {
        stopLoader_ = true;
        wake_.set();
        loader_.join();
        wake_.reset();
    }
    std::lock_guard lock(lock_);
    // Voices are stopped while slots and sounds still exist, since stopVoice finds the buffer
    // through them.
    for (size_t v = 0; v < voices_.size(); ++v) {
        if (voices_[v].handle) stopVoice(int(v));
    }
    voices_.clear();
    for (tCacheSlot& slot : slots_) {
        for (int d = 0; d < slot.duplicates; ++d) mixer_.release(slot.buffers[d]);
    }
    slots_.clear();
    for (tSoundRecord& sound : sounds_) mixer_.release(sound.buffer);
    sounds_.clear();
    if (loaderFile_) std::fclose(loaderFile_);
    loaderFile_ = nullptr;
    path_.clear();
    ringWrite_ = ringRead_ = 0;
    repeatWindow_ = 0;
    stats_ = tSoundStats{};
}

// ---- Voices ----

int cSoundLib::voiceBuffer(const tSoundVoice& voice) const {
    // A negative slot marks a voice that plays from the sound's own buffer. Otherwise the
    // duplicate is the one carrying the voice's handle.
    if (voice.slot < 0) return sounds_[size_t(voice.sound)].buffer;
    const tCacheSlot& slot = slots_[size_t(voice.slot)];
    for (int d = 0; d < slot.duplicates; ++d) {
        if (slot.handles[d] == voice.handle) return slot.buffers[d];
    }
    return 0;
}

// Frees the voice and its duplicate. The buffer is looked up first, because the lookup needs the
// handles that are cleared afterwards.
void cSoundLib::stopVoice(int v) {
    tSoundVoice& voice = voices_[size_t(v)];
    if (voice.handle == 0) return;
    mixer_.stop(voiceBuffer(voice));
    if (voice.slot >= 0) {
        tCacheSlot& slot = slots_[size_t(voice.slot)];
        for (int d = 0; d < slot.duplicates; ++d) {
            if (slot.handles[d] == voice.handle) slot.handles[d] = 0;
        }
    }
    voice = tSoundVoice{};
}

// Nothing reports the end of a sound, so finished voices keep their entry until this runs. It must
// come before any decision based on which voices are busy.
void cSoundLib::refreshVoices() {
    for (size_t v = 0; v < voices_.size(); ++v) {
        if (voices_[v].handle && !mixer_.isPlaying(voiceBuffer(voices_[v]))) stopVoice(int(v));
    }
}

// Returns the voice entry to use, or -1 to refuse the sound. One pass finds the first free entry,
// the victim (lowest priority, oldest among equals) and the counts tested at the end. The entry
// returned may still be playing; the start methods stop it.
int cSoundLib::chooseVoice(int n, int left, int right, int32_t now) {
    const tSoundRecord& wanted = sounds_[size_t(n)];
    int victim = -1, busy = 0, atLeast = 0, instances = 0, free = -1;
    for (size_t v = 0; v < voices_.size(); ++v) {
        const tSoundVoice& voice = voices_[v];
        if (voice.handle == 0) {
            if (free < 0) free = int(v);
            continue;
        }
        const tSoundRecord& playing = sounds_[size_t(voice.sound)];
        ++busy;
        if (playing.priority >= wanted.priority) ++atLeast;
        if (victim < 0 || playing.priority < sounds_[size_t(voices_[size_t(victim)].sound)].priority ||
            (playing.priority == sounds_[size_t(voices_[size_t(victim)].sound)].priority &&
             voice.startTick < voices_[size_t(victim)].startTick)) {
            victim = int(v);
        }
        // A group other than 0 plays one sound at a time, and the same sound again counts too. The
        // repeat window below therefore matters only for sounds in group 0.
        if (wanted.group != 0 && playing.group == wanted.group) return -1;
        if (voice.sound != n) continue;
        // With a window of 50, a sound started at tick 1000 and asked for again at 1030 is a
        // repeat. At 80/80 it takes over a voice playing at 60/60; at 60/60 or less it is refused.
        if (now - voice.startTick < repeatWindow_) {
            // A repeat inside the window replaces the first start only when louder.
            int lastLeft = wanted.left, lastRight = wanted.right;
            if (voice.slot >= 0) {
                const tCacheSlot& slot = slots_[size_t(voice.slot)];
                for (int d = 0; d < slot.duplicates; ++d) {
                    if (slot.handles[d] == voice.handle) lastLeft = slot.left[d], lastRight = slot.right[d];
                }
            }
            return left + right > lastLeft + lastRight ? int(v) : -1;
        }
        ++instances;
    }
    if (instances >= wanted.maxInstances) return -1;
    if (busy < start_.maxVoices) return free;
    // Here busy >= maxVoices. If atLeast is smaller than maxVoices, some playing voice ranks below
    // the new sound, and the victim, being the lowest, is surely one of those.
    if (atLeast >= start_.maxVoices) return -1;
    return free >= 0 ? free : victim;
}

// The volume follows the louder side and the pan lowers the other: left 100 and right 50 give
// volume 0 and pan -1000. Mixer calls are skipped when neither side changed.
void cSoundLib::setBufferVolume(int buffer, uint8_t& cachedLeft, uint8_t& cachedRight, int left, int right) {
    if (cachedLeft == left && cachedRight == right) return;
    cachedLeft = uint8_t(left);
    cachedRight = uint8_t(right);
    mixer_.setVolume(buffer, std::max(soundVolume(left), soundVolume(right)));
    mixer_.setPan(buffer, soundVolume(right) - soundVolume(left));
}

int32_t cSoundLib::startStatic(int v, int n, int left, int right, int32_t now) {
    tSoundRecord& sound = sounds_[size_t(n)];
    stopVoice(v);
    setBufferVolume(sound.buffer, sound.left, sound.right, left, right);
    mixer_.setPosition(sound.buffer, 0);
    // Lost buffers are refilled and the start is tried once more. On failure the voice entry stays
    // free, since it was stopped above.
    if (mixer_.play(sound.buffer, sound.loop) == plat::AudioResult::Lost) {
        restoreLost();
        if (mixer_.play(sound.buffer, sound.loop) != plat::AudioResult::Ok) return 0;
    }
    voices_[size_t(v)] = {nextHandle(), n, -1, now};
    return voices_[size_t(v)].handle;
}

// The sound must already be in a slot. A handle of 0 asks for a new one; the loader passes the
// handle that play() has already given out.
int32_t cSoundLib::startCached(int v, int n, int left, int right, int32_t handle, int32_t now) {
    const tSoundRecord& sound = sounds_[size_t(n)];
    tCacheSlot& slot = slots_[size_t(sound.slot)];
    stopVoice(v);
    int d = 0;
    while (d < slot.duplicates && mixer_.isPlaying(slot.buffers[d])) ++d;
    if (d == slot.duplicates) return 0;
    setBufferVolume(slot.buffers[d], slot.left[d], slot.right[d], left, right);
    // A sound's data sits at the end of its slot's buffer.
    mixer_.setPosition(slot.buffers[d], uint32_t(slot.size - sound.length));
    if (mixer_.play(slot.buffers[d], false) == plat::AudioResult::Lost) {
        restoreLost();
        mixer_.setPosition(slot.buffers[d], uint32_t(slot.size - sound.length));
        // Refilling reads the disk and can take longer than the sound's allowed latency; then it
        // is dropped rather than started late.
        if (this->now() - now > sound.latency || mixer_.play(slot.buffers[d], false) != plat::AudioResult::Ok) return 0;
    }
    if (handle == 0) handle = nextHandle();
    voices_[size_t(v)] = {handle, n, sound.slot, now};
    slot.handles[d] = handle;
    slot.lastUse = now;
    return handle;
}

int32_t cSoundLib::play(int sound, int left, int right) {
    std::lock_guard lock(lock_);
    // The index comes from game data: check it before it indexes the bank.
    if (sound < 0 || size_t(sound) >= sounds_.size()) return 0;
    left = std::clamp(left, 0, 100);
    right = std::clamp(right, 0, 100);
    refreshVoices();
    const int32_t time = now();
    const int v = chooseVoice(sound, left, right, time);
    if (v < 0) return 0;
    const tSoundRecord& record = sounds_[size_t(sound)];
    if (record.buffer) return startStatic(v, sound, left, right, time);
    if (record.slot >= 0) {
        const int32_t handle = startCached(v, sound, left, right, 0, time);
        if (handle) ++stats_.cacheHit;
        return handle;
    }
    // One ring entry stays unused, because equal indices mean empty. The mask wraps the index and
    // needs kRing to be a power of two.
    if (((ringWrite_ + 1) & (kRing - 1)) == ringRead_) return 0;
    // The caller gets this handle before the sound has started. isPlaying() reports 0 for it until
    // the loader starts it, and a request dropped as late never plays.
    const int32_t handle = nextHandle();
    ring_[ringWrite_] = {handle, sound, time, uint8_t(left), uint8_t(right)};
    ringWrite_ = (ringWrite_ + 1) & (kRing - 1);
    ++stats_.cacheMiss;
    wake_.set();
    return handle;
}

void cSoundLib::stop(int32_t handle) {
    std::lock_guard lock(lock_);
    for (size_t v = 0; v < voices_.size(); ++v) {
        if (voices_[v].handle && (handle == 0 || voices_[v].handle == handle)) stopVoice(int(v));
    }
}

int cSoundLib::isPlaying(int32_t handle) {
    std::lock_guard lock(lock_);
    refreshVoices();
    for (const tSoundVoice& voice : voices_) {
        // Free voices carry handle 0, so without the first test a query for 0 would match one of
        // them.
        if (handle != 0 && voice.handle == handle) return 1;
    }
    return 0;
}

std::vector<tSoundVoice> cSoundLib::voices() {
    std::lock_guard lock(lock_);
    return voices_;
}

// ---- The loader ----

bool cSoundLib::loaderIdle() {
    std::lock_guard lock(lock_);
    // serveRequest advances ringRead_ only when it is done, so a request still being loaded counts
    // as not idle.
    return ringRead_ == ringWrite_;
}

// Of the smallest fitting size, the least recently used slot whose sound is
// not playing; failing that, the slot whose sound has the lowest priority
// below the new one's. -1 when none.
int cSoundLib::chooseSlot(int n) {
    const tSoundRecord& wanted = sounds_[size_t(n)];
    auto fits = [&](const tCacheSlot& slot) {
        return slot.size >= wanted.length && slot.duplicates >= wanted.maxInstances;
    };
    auto playing = [&](int sound) {
        return sound >= 0 && std::any_of(voices_.begin(), voices_.end(),
                                         [&](const tSoundVoice& v) { return v.handle && v.sound == sound; });
    };
    int best = -1, size = -1;
    for (size_t s = 0; s < slots_.size(); ++s) {
        const tCacheSlot& slot = slots_[s];
        if (!fits(slot)) continue;
        // Stopping at the next size relies on the bank listing its slots by ascending size. For
        // 15000 bytes and slots of 10000, 20000, 20000 and 40000, only the two of 20000 compete
        // here.
        if (size >= 0 && slot.size != size) break;
        size = slot.size;
        if (!playing(slot.sound) && (best < 0 || slot.lastUse < slots_[size_t(best)].lastUse)) best = int(s);
    }
    if (best >= 0) return best;
    // Starting from the new sound's own priority with a strict comparison means a sound of equal
    // rank is never evicted.
    int lowest = wanted.priority;
    for (size_t s = 0; s < slots_.size(); ++s) {
        const tCacheSlot& slot = slots_[s];
        if (!fits(slot) || slot.sound < 0) continue;
        if (sounds_[size_t(slot.sound)].priority < lowest) {
            lowest = sounds_[size_t(slot.sound)].priority;
            best = int(s);
        }
    }
    return best;
}

// Called and returns under the lock; reads the file outside it.
void cSoundLib::loadIntoSlot(int s, int n) {
    tCacheSlot& slot = slots_[size_t(s)];
    if (slot.sound >= 0) {
        for (size_t v = 0; v < voices_.size(); ++v) {
            if (voices_[v].handle && voices_[v].sound == slot.sound) stopVoice(int(v));
        }
        sounds_[size_t(slot.sound)].slot = -1;
    }
    // While the slot is marked empty, play() cannot start from it and restoreLost does not refill
    // it. It stays empty if the read fails.
    slot.sound = -1;
    std::fill(std::begin(slot.handles), std::end(slot.handles), 0);
    std::fill(std::begin(slot.left), std::end(slot.left), uint8_t(100));
    std::fill(std::begin(slot.right), std::end(slot.right), uint8_t(100));
    // Volume 0 is full volume in hundredths of a decibel, not silence; it matches the cached 100s
    // set above.
    for (int d = 0; d < slot.duplicates; ++d) mixer_.setVolume(slot.buffers[d], 0), mixer_.setPan(slot.buffers[d], 0);
    const int buffer = slot.buffers[0];
    const uint32_t at = uint32_t(slot.size - sounds_[size_t(n)].length);
    // play() need not wait for the disk. The slot reference stays valid because releaseBank joins
    // this thread before it clears the vectors. The lock must be taken again before returning, as
    // serveRequest's guard will release it.
    lock_.unlock();
    const bool read = readSound(loaderFile_, n, buffer, at);
    lock_.lock();
    if (!read) return;
    slot.sound = n;
    slot.lastUse = now();
    sounds_[size_t(n)].slot = s;
}

// Must be called only when the ring holds a request; loaderThread checks that, and no other thread
// removes entries while it runs.
void cSoundLib::serveRequest() {
    std::unique_lock lock(lock_);
    const tSoundRequest request = ring_[ringRead_];
    const tSoundRecord& sound = sounds_[size_t(request.sound)];
    // With a latency of 200, a request made at tick 1000 is dropped at 1201 or later.
    auto late = [&] { return now() - request.tick > sound.latency; };
    if (late()) {
        ++stats_.numMissDelayed;
    } else {
        // An earlier request for the same sound may have loaded it already.
        if (sound.slot < 0) {
            const int s = chooseSlot(request.sound);
            if (s >= 0) loadIntoSlot(s, request.sound);
        }
        // Age is tested again because the read takes time. A sound now too late is not played but
        // stays in its slot, so the next play() can find it there.
        if (sound.slot >= 0 && late()) {
            ++stats_.numMissDelayed;
        } else if (sound.slot >= 0) {
            refreshVoices();
            // The choice made in play() is out of date by now: voices may have started or ended
            // while the request waited.
            const int v = chooseVoice(request.sound, request.left, request.right, now());
            if (v >= 0 && startCached(v, request.sound, request.left, request.right, request.handle, now())) {
                const int32_t latency = now() - request.tick;
                ++stats_.numMissPlayed;
                // Running mean over the misses played, with the count already raised: a mean of 40
                // after one and a new latency of 60 give (60 + 40 * 1) / 2 = 50.
                stats_.avgMissLatency =
                    (float(latency) + stats_.avgMissLatency * float(stats_.numMissPlayed - 1)) / float(stats_.numMissPlayed);
            }
        }
    }
    stats_.maxMissLatency = std::max(stats_.maxMissLatency, now() - request.tick);
    ringRead_ = (ringRead_ + 1) & (kRing - 1);
}

void cSoundLib::loaderThread() {
    // The stop flag is read between requests, so a load in progress finishes first and requests
    // still queued are left unserved.
    while (!stopLoader_) {
        if (loaderIdle()) {
            wake_.wait(1000);
            continue;
        }
        serveRequest();
    }
}

// Refills every lost buffer from the bank, through a handle of its own so
// that the loader's file position is never disturbed.
void cSoundLib::restoreLost() {
    std::FILE* file = path_.empty() ? nullptr : plat::openFile(path_, "rb");
    for (size_t n = 0; n < sounds_.size(); ++n) {
        const int buffer = sounds_[n].buffer;
        if (!buffer || !mixer_.isLost(buffer)) continue;
        mixer_.restore(buffer);
        if (file) readSound(file, int(n), buffer, 0);
    }
    for (tCacheSlot& slot : slots_) {
        bool lost = false;
        for (int d = 0; d < slot.duplicates; ++d) {
            if (mixer_.isLost(slot.buffers[d])) lost = true, mixer_.restore(slot.buffers[d]);
        }
        // One read serves the whole slot, whichever duplicate was lost.
        if (lost && slot.sound >= 0 && file) {
            readSound(file, slot.sound, slot.buffers[0], uint32_t(slot.size - sounds_[size_t(slot.sound)].length));
        }
    }
    if (file) std::fclose(file);
}

void cSoundLib::waitCacheIdle() {
    for (const tCacheSlot& slot : slots_) {
        while (mixer_.isPlaying(slot.buffers[0])) {
            plat::audioAdvance();
            plat::sleepMs(1);
        }
    }
}

void cSoundLib::resetTimes() {
    std::lock_guard lock(lock_);
    // If the clock restarts, old ticks lie in the future: a start at 90000 seen at tick 100 gives
    // -89900, which would count as inside the repeat window.
    for (tSoundVoice& voice : voices_) voice.startTick = 0;
    for (tCacheSlot& slot : slots_) slot.lastUse = 0;
}

tSoundStats cSoundLib::stats() {
    std::lock_guard lock(lock_);
    return stats_;
}

// ---- Streams ----

int cSoundLib::createStream(int rate, int bits, int channels, uint32_t bytes, plat::Event* atStart,
                            plat::Event* atHalf) {
    if (!open_) return 0;
    for (int s = 0; s < kStreams; ++s) {
        if (streams_[s]) continue;
        const int buffer = mixer_.create(plat::AudioFormat{rate, bits, channels}, bytes);
        if (!buffer) return 0;
        mixer_.setNotify(buffer, atStart, atHalf);
        streams_[s] = buffer;
        // Stream numbers are the index plus one, which leaves 0 to mean failure.
        return s + 1;
    }
    return 0;
}

int cSoundLib::streamBuffer(int stream) const {
    // Numbers out of range and unused streams both give 0, which lets shutdown() call
    // releaseStream for every number.
    return stream >= 1 && stream <= kStreams ? streams_[stream - 1] : 0;
}

int cSoundLib::lockStream(int stream, uint32_t offset, uint32_t bytes, plat::AudioRegion regions[2]) {
    const int buffer = streamBuffer(stream);
    plat::AudioResult result = mixer_.lock(buffer, offset, bytes, regions);
    // Restoring does not bring back the stream's old samples; the caller fills just the range it
    // locked.
    if (result == plat::AudioResult::Lost) {
        mixer_.restore(buffer);
        result = mixer_.lock(buffer, offset, bytes, regions);
    }
    return result == plat::AudioResult::Ok ? 1 : 0;
}

void cSoundLib::releaseStream(int stream) {
    const int buffer = streamBuffer(stream);
    if (!buffer) return;
    mixer_.stop(buffer);
    mixer_.setPosition(buffer, 0);
    mixer_.release(buffer);
    streams_[stream - 1] = 0;
}
