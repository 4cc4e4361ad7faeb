// The PAF video library: header checks, subtitle layout, and opening,
// starting, stopping and closing the slots.
#include "engine/paf_lib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/byte_codec.h"
#include "base/empty_hook.h"
#include "base/timer_lib.h"
#include "engine/graphics_lib.h"
#include "engine/paf_slot.h"
#include "engine/sound_lib.h"
#include "platform/clock.h"
#include "platform/files.h"

// Opens PAF films from memory or from a byte source, keeps each in a numbered slot and takes it
// through start, stop, rewind and close. An opener checks the header, builds a Slot with its ring
// and passes it to takeSlot, which adds the sound stream; start then resets the positions, waits
// for the pre-buffer and sets the clock. Slot numbers count from 1, so 0 means failure. start and
// rewind reset the ring positions under lock_, and fileOwner_ names the one slot that reads from a
// source.
cPafLib* pafLib = nullptr;

namespace {

// These limits bound header fields before they go into allocation sizes: the largest picture, 2048
// x 2048 at two bytes a pixel, takes 8 MB.
constexpr int32_t kMaxSide = 2048;
constexpr int32_t kMaxChunk = 16 << 20;
constexpr int32_t kMaxCount = 64;
constexpr int32_t kTimerRate = 120;
constexpr int kSubtitleTop = 365, kSubtitleWidth = 600, kScreenWidth = 640;
constexpr int64_t kMaxRing = 64 << 20;
constexpr uint32_t kStartPollMs = 100;

// The format index packs three choices: 6 and up is 16-bit, odd is stereo, and each pair within a
// group of six doubles the rate. Format 9 is 16-bit stereo at 11025 << 1 = 22050 Hz, four bytes a
// sample frame.
int audioBits(int32_t format) { return format >= 6 ? 16 : 8; }
int audioChannels(int32_t format) { return format % 2 ? 2 : 1; }
int audioRate(int32_t format) { return 11025 << ((format % 6) / 2); }
// Bytes per sample frame of an audio format index 0..11.
int audioBlockAlign(int32_t format) { return audioBits(format) / 8 * audioChannels(format); }

}  // namespace

// Returns an empty string for a usable header and otherwise the reason for refusal. The fields are
// copied before they are checked, so `header` holds rejected values after a failure.
std::string readPafHeader(const uint8_t* bytes, size_t size, tPafHeader& header) {
    if (size < kPafHeaderBytes) return "the file is shorter than its header";
    ByteReader reader(bytes, size);
    for (int i = 0; i < 32; ++i) header.field[i] = reader.i32(size_t(i) * 4);
    const int32_t* h = header.field;
    if (h[PAF_FRAMES] < 0) return "a negative frame count";
    // Width and height must be multiples of 4 because decodePafFrame paints whole 4x4 blocks and
    // refuses other sizes.
    if (h[PAF_WIDTH] < 4 || h[PAF_WIDTH] > kMaxSide || h[PAF_WIDTH] % 4) return "a width that is not whole blocks";
    if (h[PAF_HEIGHT] < 4 || h[PAF_HEIGHT] > kMaxSide || h[PAF_HEIGHT] % 4) return "a height that is not whole blocks";
    if (h[PAF_FPS] < 1 || h[PAF_FPS] > kTimerRate) return "a frame rate outside 1..120";
    if (h[PAF_AUDIO_STREAMS] < 0 || h[PAF_AUDIO_STREAMS] > kMaxCount) return "an audio stream count outside 0..64";
    if (h[PAF_LANGUAGES] < 0 || h[PAF_LANGUAGES] > kMaxCount) return "a language count outside 0..64";
    if (h[PAF_DATA_BYTES] < 0) return "a negative data size";
    if (h[PAF_LARGEST_CHUNK] < 8 || h[PAF_LARGEST_CHUNK] > kMaxChunk) return "a largest chunk outside 8 bytes..16 MB";
    // The sum is taken in 64 bits, since two large 32-bit fields could overflow and slip under the
    // data size.
    if (h[PAF_PREBUFFER_A] < 0 || h[PAF_PREBUFFER_B] < 0 ||
        int64_t(h[PAF_PREBUFFER_A]) + h[PAF_PREBUFFER_B] > h[PAF_DATA_BYTES]) {
        return "a pre-buffer outside the data";
    }
    const int32_t format = h[PAF_AUDIO_FORMAT];
    // A silent film skips the audio checks, so PAF_AUDIO_CHUNK stays unchecked here; openAudio
    // tests for the same value before it uses that field.
    if (format == kPafNoAudio) return {};
    if (format < 0 || format > 11) return "an unknown audio format";
    if (h[PAF_AUDIO_CHUNK] <= 0 || h[PAF_AUDIO_CHUNK] > kMaxChunk - 12 ||
        h[PAF_AUDIO_CHUNK] % audioBlockAlign(format)) {
        return "an audio chunk size that is not whole samples";
    }
    return {};
}

// Returns a start and length for each line, filling a line greedily and then stepping back to its
// last blank if the break falls inside a word. The blank stays at the head of the next line, so
// the pieces cover the whole text. With one unit a character and a maximum of 4, "ab cd" gives (0,
// 2) and (2, 3).
std::vector<std::pair<size_t, size_t>> breakSubtitleLines(const std::string& text, int maxWidth, tCharWidth width) {
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        int used = 0;
        while (end < text.size() && used + width(uint8_t(text[end])) <= maxWidth) used += width(uint8_t(text[end++]));
        // A word longer than a line has no blank after the line's start to step back to, and is
        // cut where the width runs out.
        if (end < text.size() && text[end] != ' ') {
            const size_t blank = text.rfind(' ', end);
            if (blank != std::string::npos && blank > start) end = blank;
        }
        // A line that would take nothing (a blank at its start, or a
        // character wider than the line) takes one character, so the
        // breaking always moves on.
        if (end == start) end = start + 1;
        lines.emplace_back(start, end - start);
        start = end;
    }
    return lines;
}

// The single set of hooks, built on the first call and handed out by reference, so what a caller
// installs here is what drawVideoSubtitle uses.
tVideoHooks& videoHooks() {
    static tVideoHooks hooks;
    return hooks;
}

void drawVideoSubtitle(const std::string& text) {
    const tVideoHooks& hooks = videoHooks();
    if (!hookInstalled(hooks.subtitleDrawer, "subtitleDrawer") ||
        !hookInstalled(hooks.subtitleCharWidth, "subtitleCharWidth")) {
        return;
    }
    int y = kSubtitleTop;
    for (const auto& [start, length] : breakSubtitleLines(text, kSubtitleWidth, hooks.subtitleCharWidth)) {
        int width = 0;
        for (size_t i = start; i < start + length; ++i) width += hooks.subtitleCharWidth(uint8_t(text[i]));
        hooks.subtitleDrawer(text.c_str() + start, length, (kScreenWidth - width) / 2, y);
        y += hooks.subtitleLineHeight;
    }
}

// Returns the ring's bytes, or 0 when they would exceed 64 MB, which openSource treats as a
// refusal. With a = 100000, b = 50000 and a largest chunk of 30000, 4 * a wins with 400000, and 16
// KB blocks round that to 409600. The mask works only while kPafReadBlock is a power of two.
int64_t pafRingSize(const tPafHeader& header) {
    const int64_t a = header.field[PAF_PREBUFFER_A], b = header.field[PAF_PREBUFFER_B];
    const int64_t largest = header.field[PAF_LARGEST_CHUNK];
    const int64_t ring = std::max({4 * a, a + largest + b, 3 * largest});
    // A size already on a block boundary still grows by a block.
    const int64_t rounded = (ring + kPafReadBlock) & ~(kPafReadBlock - 1);
    return rounded > kMaxRing ? 0 : rounded;
}

// ---- Slots ----

cPafLib::cPafLib() = default;
cPafLib::~cPafLib() { release(); }

// The sound library may be null, and films then play silent. Films of an earlier init are closed
// first, while the old library pointers are still set.
int cPafLib::init(cGraphicsLib* graphics, cSoundLib* sound, cTimerLib* timer) {
    if (!graphics || !timer) return 0;
    release();
    graphics_ = graphics;
    sound_ = sound;
    timer_ = timer;
    slots_.clear();
    slots_.resize(kSlots);
    return 1;
}

void cPafLib::release() {
    // The slots are closed before the pointers are cleared, because releaseAudio needs sound_ to
    // give the streams back.
    for (int s = 1; s <= int(slots_.size()); ++s) close(s);
    slots_.clear();
    graphics_ = nullptr;
    sound_ = nullptr;
    timer_ = nullptr;
}

// Turns a 1-based slot number into its Slot, or null when the number is out of range or the slot
// is empty. The public methods rely on this for their handling of bad numbers.
cPafLib::Slot* cPafLib::at(int slot) const {
    if (slot < 1 || slot > int(slots_.size())) return nullptr;
    return slots_[size_t(slot) - 1].get();
}

int cPafLib::takeSlot(std::unique_ptr<Slot> slot) {
    auto free = std::find(slots_.begin(), slots_.end(), nullptr);
    if (free == slots_.end()) return 0;
    // Audio is opened only once a free place is known, so a full table leaves no sound stream
    // behind. A failure here is not fatal: the film keeps its slot and plays without sound.
    if (slot->audioStream >= 0 && !openAudio(*slot)) slot->audioStream = -1;
    *free = std::move(slot);
    return int(free - slots_.begin()) + 1;
}

// The slot's audio plays through a stream of the sound library, two audio
// chunks long, refilled a half at a time as playback passes its start and
// middle. Without a sound library (or a device) the film plays silent.
bool cPafLib::openAudio(Slot& slot) {
    const int32_t* h = slot.header.field;
    if (h[PAF_AUDIO_FORMAT] == kPafNoAudio || !sound_ || !sound_->deviceOpen()) return false;
    // The events belong to the slot and must exist before createStream, which receives their plain
    // pointers.
    slot.atStart = std::make_unique<plat::Event>(plat::Event::Reset::Manual);
    slot.atHalf = std::make_unique<plat::Event>(plat::Event::Reset::Manual);
    const int32_t format = h[PAF_AUDIO_FORMAT];
    slot.stream = sound_->createStream(audioRate(format), audioBits(format), audioChannels(format),
                                       uint32_t(2 * h[PAF_AUDIO_CHUNK]), slot.atStart.get(), slot.atHalf.get());
    // Silence is the middle of the range: 0x80 for unsigned 8-bit samples, 0 for signed 16-bit
    // ones.
    slot.silence = audioBits(format) == 8 ? 0x80 : 0;
    return slot.stream != 0;
}

void cPafLib::releaseAudio(Slot& slot) {
    if (slot.stream && sound_) sound_->releaseStream(slot.stream);
    // Clearing the number makes a second call do nothing.
    slot.stream = 0;
}

namespace {

// The common part of a new slot: header, stream and language in range, a
// black frame.
std::unique_ptr<cPafLib::Slot> newSlot(const tPafHeader& header, int audioStream, int language) {
    auto slot = std::make_unique<cPafLib::Slot>();
    slot->header = header;
    const int32_t* h = header.field;
    // A stream or language the film does not have becomes -1 instead of failing the open; with -1,
    // takeSlot does not open any audio.
    slot->audioStream = audioStream >= 0 && audioStream < h[PAF_AUDIO_STREAMS] ? audioStream : -1;
    slot->language = language >= 0 && language < h[PAF_LANGUAGES] ? language : -1;
    slot->frame.assign(size_t(h[PAF_WIDTH]) * size_t(h[PAF_HEIGHT]), 0);
    return slot;
}

}  // namespace

// The film's bytes are not copied: the ring points straight at `data`, so the caller must keep
// them alive until the slot is closed. fileOwner_ is left alone, so memory films can be open
// beside a file film.
int cPafLib::openMemory(const uint8_t* data, size_t bytes, int audioStream, int language) {
    if (!data || !timer_) return 0;
    tPafHeader header;
    if (!readPafHeader(data, bytes, header).empty()) return 0;
    auto slot = newSlot(header, audioStream, language);
    slot->state = Slot::MEMORY;
    slot->ring = data;
    // A film shorter than its header says is played as far as it goes.
    slot->end = int64_t(std::min(bytes, kPafHeaderBytes + size_t(header.field[PAF_DATA_BYTES])));
    // One byte more than the data, so a position at the film's end is still below the ring size.
    slot->ringSize = slot->end + 1;
    return takeSlot(std::move(slot));
}

namespace {

// A film on disc. The reader's 16 KB reads go straight to the ring.
class DiscSource final : public cPafSource {
public:
    // The source owns the file and closes it in its destructor, so openSource's early returns
    // close it too.
    explicit DiscSource(std::FILE* file) : file_(file) { std::setvbuf(file_, nullptr, _IONBF, 0); }
    ~DiscSource() override { std::fclose(file_); }
    DiscSource(const DiscSource&) = delete;
    DiscSource& operator=(const DiscSource&) = delete;
    size_t read(uint8_t* out, size_t n) override { return std::fread(out, 1, n, file_); }
    bool rewind() override { return std::fseek(file_, 0, SEEK_SET) == 0; }

private:
    std::FILE* file_;
};

}  // namespace

int cPafLib::openFile(const std::string& path, int audioStream, int language) {
    if (!timer_) return 0;
    // Only one slot may read from a source. The earlier film is closed before the search, since
    // its slot may be the one needed, and it stays closed even if the new file cannot be opened.
    if (fileOwner_) closeFile(fileOwner_);
    if (std::find(slots_.begin(), slots_.end(), nullptr) == slots_.end()) return 0;
    std::FILE* file = plat::openFile(path, "rb");
    if (!file) return 0;
    return openSource(std::make_unique<DiscSource>(file), audioStream, language);
}

int cPafLib::openSource(std::unique_ptr<cPafSource> source, int audioStream, int language) {
    if (!timer_ || !source) return 0;
    if (fileOwner_) closeFile(fileOwner_);
    if (std::find(slots_.begin(), slots_.end(), nullptr) == slots_.end()) return 0;
    uint8_t first[kPafHeaderBytes];
    const size_t got = source->read(first, sizeof first);
    tPafHeader header;
    // A bad header, a short read and a ring that would be too large all end up as 0 here.
    const int64_t ring = readPafHeader(first, got, header).empty() ? pafRingSize(header) : 0;
    // The source goes back to its start because the ring holds the film from its first byte,
    // header included; `end` and the pre-buffer mark count from there as well.
    if (ring == 0 || !source->rewind()) return 0;
    auto slot = newSlot(header, audioStream, language);
    slot->state = Slot::FILE;
    slot->source = std::move(source);
    slot->ringSize = ring;
    slot->end = int64_t(kPafHeaderBytes) + header.field[PAF_DATA_BYTES];
    // Room beyond the ring's end for a chunk that wraps to be made whole.
    slot->ownRing.reset(
        static_cast<uint8_t*>(std::calloc(size_t(ring + header.field[PAF_LARGEST_CHUNK] + kPafReadBlock), 1)));
    if (!slot->ownRing) return 0;
    slot->ring = slot->ownRing.get();
    const int number = takeSlot(std::move(slot));
    if (number) fileOwner_ = number;
    return number;
}

// Waits for the pre-buffer: until it is read, the file has no more to give
// or the ring is full. With audio, until the first audio chunk of the stream
// is there, the file is read or the ring is full. False when the film holds
// no audio chunk of its stream.
bool cPafLib::waitForData(Slot& slot) {
    const int32_t* h = slot.header.field;
    // Positions count from the start of the film, so the header's bytes are added to the two
    // pre-buffer sizes.
    const int64_t preBuffer = int64_t(kPafHeaderBytes) + h[PAF_PREBUFFER_A] + h[PAF_PREBUFFER_B];
    for (;;) {
        // A source that does not read ahead has no one else to fill the ring, so this loop reads
        // for it.
        if (slot.state == Slot::FILE && !slot.source->readsAhead()) readInline(slot);
        std::unique_lock lock(lock_);
        // A ring without room for one more block ends the wait, since nothing can be read until
        // playback frees some space.
        const bool full = slot.freeSpace() < kPafReadBlock;
        const bool buffered = slot.written >= preBuffer || slot.done || full;
        if (slot.stream) scanAudio(slot);
        const bool audioThere = !slot.stream || slot.audio < slot.scanned || slot.done || full;
        if (buffered && audioThere) return true;
        // The lock is dropped before the sleep, or other users of lock_ would be held up for the
        // whole wait.
        lock.unlock();
        // The reader says when it has read a block; the timeout only guards
        // against a reader that ended between the check and the wait.
        progress_.wait(kStartPollMs);
    }
}

// Returns 0 for an empty slot, a film already playing, or a frame rate that does not divide the
// timer's rate. At 120 ticks a second, 15 frames a second gives 8 ticks a frame, while 7 is
// refused.
int cPafLib::start(int slot, int playOnce) {
    Slot* s = at(slot);
    if (!s || s->playing) return 0;
    const int32_t rate = timer_->rate();
    if (rate % s->header.field[PAF_FPS] != 0) return 0;
    s->ticksPerFrame = rate / s->header.field[PAF_FPS];
    s->frames = 0;
    s->problem.clear();
    s->subtitle.clear();
    s->stalled = false;
    {
        std::lock_guard lock(lock_);
        s->resetPositions();
        if (s->state == Slot::MEMORY) {
            // A memory film is complete from the outset, so it is marked as written and done, and
            // waitForData returns on its first pass.
            s->written = s->end;
            s->done = true;
            s->scanChunks();
        }
    }
    // The reader starts only after the positions are reset, or its first blocks would be counted
    // from the old ones.
    if (s->state == Slot::FILE) startReader(*s);
    waitForData(*s);
    if (s->stream) {
        std::lock_guard lock(lock_);
        // Signals left from an earlier run are cleared, and the first half is filled before
        // playback begins, so the mixer does not start on old samples.
        if (s->atStart) s->atStart->reset();
        if (s->atHalf) s->atHalf->reset();
        refillHalf(*s, 0);
        playAudio(*s);
        // Playback starting at the buffer's start is the first pass over it:
        // the second half is asked for at once.
        s->atStart->set();
    }
    if (!timer_->running()) timer_->start();
    // The first frame is due at once.
    s->timeBase = timer_->getTicks() - s->ticksPerFrame;
    s->playOnce = playOnce != 0;
    s->playing = true;
    return 1;
}

// Halts sound and reading but keeps the slot, its picture and its frame count. It may be called on
// a film that is not playing; start resets the ring positions itself.
void cPafLib::stop(int slot) {
    Slot* s = at(slot);
    if (!s) return;
    if (s->stream && sound_) {
        plat::AudioMixer& mixer = sound_->mixer();
        mixer.stop(sound_->streamBuffer(s->stream));
        mixer.setPosition(sound_->streamBuffer(s->stream), 0);
    }
    if (s->state == Slot::FILE) stopReader();
    s->playing = false;
    s->stalled = false;
}

void cPafLib::rewind(int slot) {
    Slot* s = at(slot);
    if (!s) return;
    // stop comes first so that the reader is halted before its source is moved back. The last
    // picture stays in the frame.
    stop(slot);
    std::lock_guard lock(lock_);
    s->resetPositions();
    if (s->source) s->source->rewind();
    s->frames = 0;
}

// Playback and reading stop before the stream and the Slot they use are freed. The number can then
// be given to another film.
void cPafLib::close(int slot) {
    Slot* s = at(slot);
    if (!s) return;
    stop(slot);
    releaseAudio(*s);
    if (fileOwner_ == slot) fileOwner_ = 0;
    slots_[size_t(slot) - 1].reset();
}

void cPafLib::closeFile(int slot) { close(slot); }
void cPafLib::closeMemory(int slot) { close(slot); }

// Draws without clipping by passing the picture's own rectangle. The left edge is rounded down to
// an even pixel as in the other overload, so x = 101 draws at 100; otherwise the clip would cut a
// column.
int cPafLib::blit(int slot, int x, int y) {
    const Slot* s = at(slot);
    if (!s) return 0;
    return blit(slot, x, y, tRect{x & ~1, y, (x & ~1) + s->header.field[PAF_WIDTH], y + s->header.field[PAF_HEIGHT]});
}

// Copies the part of the picture inside both the clip and the target, and returns the number of
// frames decoded, even when nothing was visible.
int cPafLib::blit(int slot, int x, int y, const tRect& clip) {
    Slot* s = at(slot);
    if (!s || !graphics_) return 0;
    int pitch = 0;
    uint16_t* target = graphics_->lockTarget(pitch, nullptr);
    if (target && graphics_->target()) {
        const int32_t* h = s->header.field;
        const int left = x & ~1;
        const int x0 = std::max({left, clip.left, 0}), y0 = std::max({y, clip.top, 0});
        const int x1 = std::min({left + h[PAF_WIDTH], clip.right, graphics_->target()->width()});
        const int y1 = std::min({y + h[PAF_HEIGHT], clip.bottom, graphics_->target()->height()});
        // The x1 > x0 test matters: a negative width cast to size_t would become a huge copy.
        for (int row = y0; x1 > x0 && row < y1; ++row) {
            // The pitch counts bytes, while the frame is indexed in pixels. With left = -20 and
            // the clip at 0, x0 is 0 and the copy starts at column 20 of the picture.
            std::memcpy(reinterpret_cast<uint8_t*>(target) + size_t(row) * size_t(pitch) + size_t(x0) * 2,
                        s->frame.data() + size_t(row - y) * size_t(h[PAF_WIDTH]) + size_t(x0 - left), size_t(x1 - x0) * 2);
        }
    }
    graphics_->unlockTarget();
    return s->frames;
}

bool cPafLib::playing(int slot) const { return at(slot) && at(slot)->playing; }
bool cPafLib::stalled(int slot) const { return at(slot) && at(slot)->stalled; }
int cPafLib::stallCount(int slot) const { return at(slot) ? at(slot)->stalls : 0; }
int cPafLib::framesDecoded(int slot) const { return at(slot) ? at(slot)->frames : 0; }
const char* cPafLib::subtitle(int slot) const { return at(slot) ? at(slot)->subtitle.c_str() : ""; }
int cPafLib::language(int slot) const { return at(slot) ? at(slot)->language : -1; }
int cPafLib::audioStream(int slot) const { return at(slot) ? at(slot)->audioStream : -1; }
int cPafLib::soundStream(int slot) const { return at(slot) ? at(slot)->stream : 0; }
// The pointer leads into the slot's own frame and is invalid once the slot is closed.
const uint16_t* cPafLib::frame(int slot) const { return at(slot) ? at(slot)->frame.data() : nullptr; }
const tPafHeader* cPafLib::header(int slot) const { return at(slot) ? &at(slot)->header : nullptr; }
const std::string& cPafLib::problem(int slot) const {
    // A static empty string gives the returned reference something lasting to refer to when the
    // slot is empty.
    static const std::string none;
    return at(slot) ? at(slot)->problem : none;
}
