// Playing a PAF slot: the reader thread that streams a file into the ring,
// the scans over the chunks, the audio halves, stalls, and one frame per pass.
#include <algorithm>
#include <cstring>

#include "base/byte_codec.h"
#include "base/timer_lib.h"
#include "engine/graphics_lib.h"
#include "engine/paf_lib.h"
#include "engine/paf_slot.h"
#include "engine/sound_lib.h"

namespace {

constexpr uint32_t kReaderWaitMs = 2500;

}  // namespace

// ---- The ring ----

void cPafLib::Slot::resetPositions() {
    written = 0;
    audio = parse = scanned = int64_t(kPafHeaderBytes);
    done = badHead = false;
}

int64_t cPafLib::Slot::freeSpace() const {
    const int64_t oldest = stream ? std::min(audio, parse) : parse;
    return ringSize - (written - oldest) - 1;
}

void cPafLib::Slot::readRing(int64_t at, uint8_t* out, size_t n) const {
    const size_t pos = size_t(at % ringSize);
    const size_t first = std::min(n, size_t(ringSize) - pos);
    std::memcpy(out, ring + pos, first);
    if (first < n) std::memcpy(out + first, ring, n - first);
}

const uint8_t* cPafLib::Slot::contiguous(int64_t at, size_t n) {
    const size_t pos = size_t(at % ringSize);
    if (pos + n > size_t(ringSize)) {
        // Only a file slot's own ring wraps; it has room behind its end for
        // the largest chunk.
        std::memcpy(ownRing.get() + ringSize, ownRing.get(), pos + n - size_t(ringSize));
    }
    return ring + pos;
}

void cPafLib::Slot::chunkHead(int64_t at, int32_t& type, int32_t& size) const {
    uint8_t head[8];
    readRing(at, head, sizeof head);
    type = loadLe<int32_t>(head);
    size = loadLe<int32_t>(head + 4);
}

void cPafLib::Slot::scanChunks() {
    while (!badHead && scanned + 8 <= written) {
        int32_t type = 0, size = 0;
        chunkHead(scanned, type, size);
        // A chunk above the largest chunk could never be made whole in the
        // ring: the film ends there.
        if (size < 0 || int64_t(size) + 8 > header.field[PAF_LARGEST_CHUNK]) {
            badHead = true;
            return;
        }
        if (scanned + 8 + size > written) return;
        scanned += 8 + size;
    }
}

// ---- The reader thread ----

void cPafLib::startReader(Slot& slot) {
    stopReader();
    stopReader_ = false;
    readerRunning_ = true;
    if (slot.source->readsAhead()) reader_ = std::thread(&cPafLib::readerThread, this, &slot);
}

void cPafLib::stopReader() {
    if (!reader_.joinable()) {
        readerRunning_ = false;  // an inline reader, or none
        return;
    }
    stopReader_ = true;
    wake_.set();
    reader_.join();
    stopReader_ = false;
    readerRunning_ = false;
}

void cPafLib::readerThread(Slot* slot) {
    while (!stopReader_) {
        bool read = false;
        {
            std::lock_guard lock(lock_);
            if (slot->done) break;
            read = !holdReader_ && slot->freeSpace() >= kPafReadBlock;
            reading_ = read;
        }
        if (read) {
            readBlock(*slot);
            progress_.set();
        } else {
            wake_.wait(kReaderWaitMs);
        }
    }
    readerRunning_ = false;
    progress_.set();
}

// What the reader thread would do until it rests, for a source that never
// waits.
void cPafLib::readInline(Slot& slot) {
    while (readerRunning_ && !stopReader_ && !holdReader_) {
        {
            std::lock_guard lock(lock_);
            if (slot.done || slot.freeSpace() < kPafReadBlock) break;
            reading_ = true;
        }
        readBlock(slot);
    }
    if (slot.done) readerRunning_ = false;
}

// Reads the next block into the ring outside the lock: the space it fills
// is behind everything the main thread still uses.
void cPafLib::readBlock(Slot& slot) {
    int64_t want = 0, at = 0;
    {
        std::lock_guard lock(lock_);
        want = std::min(kPafReadBlock, slot.end - slot.written);
        at = slot.written % slot.ringSize;
    }
    const size_t got = want > 0 ? slot.source->read(slot.ownRing.get() + at, size_t(want)) : 0;
    std::lock_guard lock(lock_);
    // A short file counts only what was really read, and ends the reading.
    slot.written += int64_t(got);
    if (int64_t(got) < want || slot.written >= slot.end) slot.done = true;
    slot.scanChunks();
    reading_ = false;
}

void cPafLib::holdReader(bool hold) {
    holdReader_ = hold;
    if (!hold) wake_.set();
}

bool cPafLib::readerSettled(int slot) {
    if (Slot* file = at(slot); file && file->state == Slot::FILE && !file->source->readsAhead())
        readInline(*file);
    std::lock_guard lock(lock_);
    const Slot* s = at(slot);
    if (!s || s->state != Slot::FILE) return true;
    if (reading_) return false;
    return !readerRunning_ || s->done || holdReader_ || s->freeSpace() < kPafReadBlock;
}

bool cPafLib::moreDataCanCome(const Slot& slot) const {
    return slot.state == Slot::FILE && !slot.done && readerRunning_ && slot.freeSpace() >= kPafReadBlock;
}

// ---- Chunks ----

void cPafLib::takeSubtitle(Slot& slot, const uint8_t* payload, int32_t size) {
    ByteReader reader(payload, size_t(size));
    if (reader.i32(0) != slot.language) return;
    slot.subtitleLast = reader.i32(4);
    const char* text = reinterpret_cast<const char*>(payload + 8);
    // The text ends at its NUL, or at the chunk's end when it has none.
    slot.subtitle.assign(text, strnlen(text, size_t(size) - 8));
}

// Takes the whole chunk at the parse position; a frame is decoded outside
// the lock (the reader never writes over data before the parse position).
// False when the chunk is malformed: then `problem` says why.
bool cPafLib::nextChunk(Slot& slot, bool& frameDone, std::unique_lock<std::recursive_mutex>& lock) {
    const int32_t* h = slot.header.field;
    int32_t type = 0, size = 0;
    slot.chunkHead(slot.parse, type, size);
    const uint8_t* payload = slot.contiguous(slot.parse + 8, size_t(size));
    if (type == PAF_PALETTE && size == kPafPaletteBytes) {
        const tPixelFormat format = graphics_ ? graphics_->format() : tPixelFormat::rgb565();
        buildPafColourTable(payload, slot.colours.data(), format.redShift, format.greenShift, format.greenBits);
    } else if (type == PAF_PALETTE || (type == PAF_AUDIO && size != 4 + h[PAF_AUDIO_CHUNK])) {
        slot.problem = type == PAF_PALETTE ? "a palette of the wrong size" : "an audio chunk of the wrong size";
        return false;
    } else if (type == PAF_SUBTITLE) {
        if (size <= 8 || size > 8 + kPafSubtitleBytes) {
            slot.problem = "a subtitle longer than 256 bytes";
            return false;
        }
        takeSubtitle(slot, payload, size);
    } else if (type == PAF_FRAME) {
        lock.unlock();
        const bool decoded =
            decodePafFrame(slot.frame.data(), payload, size_t(size), slot.colours.data(), h[PAF_WIDTH], h[PAF_HEIGHT]);
        lock.lock();
        if (!decoded) {
            slot.problem = "a frame that asks for more than it holds";
            return false;
        }
        frameDone = true;
    }
    slot.parse += 8 + size;
    return true;
}

// Moves the audio position to the next audio chunk of the slot's stream.
void cPafLib::scanAudio(Slot& slot) {
    while (slot.audio < slot.scanned) {
        int32_t type = 0, size = 0;
        slot.chunkHead(slot.audio, type, size);
        if (type == PAF_AUDIO && size >= 4) {
            uint8_t number[4];
            slot.readRing(slot.audio + 8, number, 4);
            if (loadLe<int32_t>(number) == slot.audioStream) return;
        }
        slot.audio += 8 + size;
    }
}

// Moves the parse position to the next frame or subtitle of the slot's
// language, applying palettes on the way. False when a chunk ends the film.
bool cPafLib::scanParse(Slot& slot, std::unique_lock<std::recursive_mutex>& lock) {
    while (slot.parse < slot.scanned) {
        int32_t type = 0, size = 0;
        slot.chunkHead(slot.parse, type, size);
        if (type == PAF_FRAME) return true;
        if (type == PAF_SUBTITLE && size >= 8) {
            uint8_t language[4];
            slot.readRing(slot.parse + 8, language, 4);
            if (loadLe<int32_t>(language) == slot.language) return true;
        }
        bool frameDone = false;
        if (!nextChunk(slot, frameDone, lock)) return false;
    }
    if (slot.badHead) slot.problem = "a chunk larger than the largest chunk or the file";
    return !slot.badHead;
}

// ---- Audio and stalls ----

void cPafLib::playAudio(Slot& slot) {
    plat::AudioMixer& mixer = sound_->mixer();
    const int buffer = sound_->streamBuffer(slot.stream);
    if (mixer.play(buffer, true) == plat::AudioResult::Lost) {
        mixer.restore(buffer);
        mixer.play(buffer, true);
    }
}

// The picture and the sound pause together while the reader catches up.
void cPafLib::beginStall(Slot& slot) {
    if (slot.stream) sound_->mixer().stop(sound_->streamBuffer(slot.stream));
    slot.stalled = true;
    ++slot.stalls;
    slot.stallStart = timer_->getTicks();
    slot.timeBase += timer_->rate();
    wake_.set();
}

// A stall lasts at least a second, and on while the reader can still fill
// the ring; then the sound plays again. True while it lasts.
bool cPafLib::stallContinues(Slot& slot) {
    const int32_t rate = timer_->rate();
    if (timer_->getTicks() - slot.stallStart < rate) {
        wake_.set();
        return true;
    }
    if (moreDataCanCome(slot)) {
        slot.stallStart += rate;
        slot.timeBase += rate;
        wake_.set();
        return true;
    }
    slot.stalled = false;
    if (slot.stream) playAudio(slot);
    return false;
}

// Fills the half at `offset` with the stream's next audio chunk, or with
// silence when the film has none left. False when the video stalls instead.
bool cPafLib::refillHalf(Slot& slot, uint32_t offset) {
    const int32_t bytes = slot.header.field[PAF_AUDIO_CHUNK];
    scanAudio(slot);
    const bool chunkThere = slot.audio < slot.scanned;
    if (!chunkThere && moreDataCanCome(slot)) {
        beginStall(slot);
        return false;
    }
    plat::AudioRegion regions[2];
    if (sound_->lockStream(slot.stream, offset, uint32_t(bytes), regions)) {
        int32_t type = 0, size = 0;
        if (chunkThere) slot.chunkHead(slot.audio, type, size);
        const bool whole = chunkThere && size == 4 + bytes;
        const uint8_t* pcm = whole ? slot.contiguous(slot.audio + 12, size_t(bytes)) : nullptr;
        for (int r = 0, done = 0; r < 2; done += int(regions[r].bytes), ++r) {
            if (!regions[r].data) continue;
            if (pcm) std::memcpy(regions[r].data, pcm + done, regions[r].bytes);
            else std::memset(regions[r].data, slot.silence, regions[r].bytes);
        }
    }
    if (chunkThere) {
        int32_t type = 0, size = 0;
        slot.chunkHead(slot.audio, type, size);
        slot.audio += 8 + size;
    }
    (offset == 0 ? slot.atHalf : slot.atStart)->reset();
    return true;
}

// Playback entering the buffer's start asks for its second half, passing
// its middle for its first. False when the video stalled.
bool cPafLib::feedAudio(Slot& slot) {
    const uint32_t half = uint32_t(slot.header.field[PAF_AUDIO_CHUNK]);
    if (slot.atStart->isSet() && !refillHalf(slot, half)) return false;
    if (slot.atHalf->isSet() && !refillHalf(slot, 0)) return false;
    return true;
}

// ---- Frames ----

// 1 when a frame was decoded, 0 when none was due or the data is not there
// yet, -1 when the film has ended (used up, or a malformed chunk).
int cPafLib::nextFrame(Slot& slot, int x, int y, std::unique_lock<std::recursive_mutex>& lock) {
    if (timer_->getTicks() - slot.timeBase < slot.ticksPerFrame) return 0;
    // A film plays no more frames than its header holds (none for a count of 0).
    if (slot.frames >= slot.header.field[PAF_FRAMES]) return -1;
    bool frameDone = false;
    while (!frameDone) {
        if (slot.parse >= slot.scanned) {
            if (slot.badHead) {
                slot.problem = "a chunk larger than the largest chunk or the file";
                return -1;
            }
            if (moreDataCanCome(slot)) beginStall(slot);
            // A full ring waits for the sound to use up its chunks.
            return slot.state == Slot::FILE && !slot.done ? 0 : -1;
        }
        if (!nextChunk(slot, frameDone, lock)) return -1;
    }
    // One frame per pass at most: a late caller slows the film down.
    slot.timeBase += slot.ticksPerFrame;
    ++slot.frames;
    if (slot.subtitleLast < slot.frames) slot.subtitle.clear();
    if (graphics_) graphics_->addDirtyRect(x & ~1, y, slot.header.field[PAF_WIDTH], slot.header.field[PAF_HEIGHT]);
    return 1;
}

int cPafLib::update(int slot, int x, int y) {
    Slot* s = at(slot);
    if (!s || !s->playing) return 0;
    std::unique_lock lock(lock_);
    int frame = 0;
    if (s->stream) scanAudio(*s);
    if (!scanParse(*s, lock)) {
        frame = -1;
    } else if (!(s->stalled && stallContinues(*s)) && !(s->stream && !feedAudio(*s))) {
        frame = nextFrame(*s, x, y, lock);
    }
    if (s->state == Slot::FILE && s->freeSpace() >= kPafReadBlock) wake_.set();
    lock.unlock();
    // Stopping joins the reader, which takes the lock: outside it.
    if (frame < 0) {
        stop(slot);
        return 0;
    }
    if (s->frames >= s->header.field[PAF_FRAMES]) {
        stop(slot);
        if (!s->playOnce) {
            rewind(slot);
            start(slot, 0);
        }
    }
    return frame;
}
