// The PAF video library: header and chunk checks, memory slots in step with
// the game timer, and subtitle layout.
#include "engine/paf_lib.h"

#include <algorithm>
#include <cstring>

#include "base/byte_codec.h"
#include "base/empty_hook.h"
#include "base/timer_lib.h"
#include "engine/graphics_lib.h"

cPafLib* pafLib = nullptr;

namespace {

constexpr int32_t kMaxSide = 2048;
constexpr int32_t kMaxChunk = 16 << 20;
constexpr int32_t kMaxCount = 64;
constexpr int32_t kTimerRate = 120;
constexpr int kSubtitleTop = 365, kSubtitleWidth = 600, kScreenWidth = 640;

// Bytes per sample frame of an audio format index 0..11.
int audioBlockAlign(int32_t format) { return (format >= 6 ? 2 : 1) * (format % 2 ? 2 : 1); }

}  // namespace

std::string readPafHeader(const uint8_t* bytes, size_t size, tPafHeader& header) {
    if (size < kPafHeaderBytes) return "the file is shorter than its header";
    ByteReader reader(bytes, size);
    for (int i = 0; i < 32; ++i) header.field[i] = reader.i32(size_t(i) * 4);
    const int32_t* h = header.field;
    if (h[PAF_FRAMES] < 0) return "a negative frame count";
    if (h[PAF_WIDTH] < 4 || h[PAF_WIDTH] > kMaxSide || h[PAF_WIDTH] % 4) return "a width that is not whole blocks";
    if (h[PAF_HEIGHT] < 4 || h[PAF_HEIGHT] > kMaxSide || h[PAF_HEIGHT] % 4) return "a height that is not whole blocks";
    if (h[PAF_FPS] < 1 || h[PAF_FPS] > kTimerRate) return "a frame rate outside 1..120";
    if (h[PAF_AUDIO_STREAMS] < 0 || h[PAF_AUDIO_STREAMS] > kMaxCount) return "an audio stream count outside 0..64";
    if (h[PAF_LANGUAGES] < 0 || h[PAF_LANGUAGES] > kMaxCount) return "a language count outside 0..64";
    if (h[PAF_DATA_BYTES] < 0) return "a negative data size";
    if (h[PAF_LARGEST_CHUNK] < 8 || h[PAF_LARGEST_CHUNK] > kMaxChunk) return "a largest chunk outside 8 bytes..16 MB";
    if (h[PAF_PREBUFFER_A] < 0 || h[PAF_PREBUFFER_B] < 0 ||
        int64_t(h[PAF_PREBUFFER_A]) + h[PAF_PREBUFFER_B] > h[PAF_DATA_BYTES]) {
        return "a pre-buffer outside the data";
    }
    const int32_t format = h[PAF_AUDIO_FORMAT];
    if (format == kPafNoAudio) return {};
    if (format < 0 || format > 11) return "an unknown audio format";
    if (h[PAF_AUDIO_CHUNK] <= 0 || h[PAF_AUDIO_CHUNK] > kMaxChunk - 12 ||
        h[PAF_AUDIO_CHUNK] % audioBlockAlign(format)) {
        return "an audio chunk size that is not whole samples";
    }
    return {};
}

std::vector<std::pair<size_t, size_t>> breakSubtitleLines(const std::string& text, int maxWidth, tCharWidth width) {
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        int used = 0;
        while (end < text.size() && used + width(uint8_t(text[end])) <= maxWidth) used += width(uint8_t(text[end++]));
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

// ---- Slots ----

struct cPafLib::Slot {
    enum State { FREE = 1, FILE = 2, MEMORY = 3 };
    State state = FREE;
    tPafHeader header;
    std::vector<uint16_t> colours = std::vector<uint16_t>(kPafColourTableSize, 0);
    std::string subtitle;
    std::string problem;
    std::vector<uint16_t> frame;
    const uint8_t* data = nullptr;
    size_t end = 0;  // header and chunk data
    bool playOnce = false, playing = false;
    int audioStream = -1, language = -1;
    int32_t subtitleLast = 0, frames = 0, timeBase = 0, ticksPerFrame = 1;
    size_t parse = kPafHeaderBytes;
};

cPafLib::cPafLib() = default;
cPafLib::~cPafLib() { release(); }

int cPafLib::init(cGraphicsLib* graphics, cSoundLib* sound, cTimerLib* timer) {
    if (!graphics || !timer) return 0;
    graphics_ = graphics;
    sound_ = sound;
    timer_ = timer;
    slots_.assign(kSlots, Slot{});
    return 1;
}

void cPafLib::release() {
    slots_.clear();
    graphics_ = nullptr;
    sound_ = nullptr;
    timer_ = nullptr;
}

cPafLib::Slot* cPafLib::at(int slot) const {
    if (slot < 1 || slot > int(slots_.size())) return nullptr;
    Slot* s = const_cast<Slot*>(&slots_[size_t(slot) - 1]);
    return s->state == Slot::FREE ? nullptr : s;
}

int cPafLib::openMemory(const uint8_t* data, size_t bytes, int audioStream, int language) {
    auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == Slot::FREE; });
    if (free == slots_.end() || !data) return 0;
    Slot slot;
    if (!readPafHeader(data, bytes, slot.header).empty()) return 0;
    const int32_t* h = slot.header.field;
    // A film shorter than its header says is played as far as it goes.
    slot.end = std::min(bytes, kPafHeaderBytes + size_t(h[PAF_DATA_BYTES]));
    slot.data = data;
    slot.audioStream = audioStream >= 0 && audioStream < h[PAF_AUDIO_STREAMS] ? audioStream : -1;
    slot.language = language >= 0 && language < h[PAF_LANGUAGES] ? language : -1;
    slot.frame.assign(size_t(h[PAF_WIDTH]) * size_t(h[PAF_HEIGHT]), 0);
    slot.state = Slot::MEMORY;
    *free = std::move(slot);
    return int(free - slots_.begin()) + 1;
}

int cPafLib::start(int slot, int playOnce) {
    Slot* s = at(slot);
    if (!s || s->playing || !timer_) return 0;
    const int32_t rate = timer_->rate();
    if (rate % s->header.field[PAF_FPS] != 0) return 0;
    s->ticksPerFrame = rate / s->header.field[PAF_FPS];
    s->frames = 0;
    s->parse = kPafHeaderBytes;
    s->problem.clear();
    if (!timer_->running()) timer_->start();
    // The first frame is due at once.
    s->timeBase = timer_->getTicks() - s->ticksPerFrame;
    s->playOnce = playOnce != 0;
    s->playing = true;
    return 1;
}

void cPafLib::takeSubtitle(Slot& slot, const uint8_t* payload, int32_t size) {
    ByteReader reader(payload, size_t(size));
    if (reader.i32(0) != slot.language) return;
    slot.subtitleLast = reader.i32(4);
    const char* text = reinterpret_cast<const char*>(payload + 8);
    // The text ends at its NUL, or at the chunk's end when it has none.
    slot.subtitle.assign(text, strnlen(text, size_t(size) - 8));
}

// Takes the chunk at the parse position. False when the film ends here
// (its data is used up, or a chunk is malformed: then `problem` says so).
bool cPafLib::nextChunk(Slot& slot, bool& frameDone) {
    const int32_t* h = slot.header.field;
    if (slot.end - slot.parse < 8) return false;
    ByteReader head(slot.data + slot.parse, 8);
    const int32_t type = head.i32(0), size = head.i32(4);
    if (size < 0 || int64_t(size) + 8 > h[PAF_LARGEST_CHUNK] || size_t(size) > slot.end - slot.parse - 8) {
        slot.problem = "a chunk larger than the largest chunk or the file";
        return false;
    }
    const uint8_t* payload = slot.data + slot.parse + 8;
    if (type == PAF_PALETTE && size == kPafPaletteBytes) {
        buildPafColourTable(payload, slot.colours.data());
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
        if (!decodePafFrame(slot.frame.data(), payload, size_t(size), slot.colours.data(), h[PAF_WIDTH],
                            h[PAF_HEIGHT])) {
            slot.problem = "a frame that asks for more than it holds";
            return false;
        }
        frameDone = true;
    }
    slot.parse += 8 + size_t(size);
    return true;
}

int cPafLib::update(int slot, int x, int y) {
    Slot* s = at(slot);
    if (!s || !s->playing) return 0;
    if (timer_->getTicks() - s->timeBase < s->ticksPerFrame) return 0;
    bool frameDone = false;
    while (!frameDone && nextChunk(*s, frameDone)) {
    }
    if (frameDone) {
        // One frame per pass at most: a late caller slows the film down.
        s->timeBase += s->ticksPerFrame;
        ++s->frames;
        if (s->subtitleLast < s->frames) s->subtitle.clear();
        if (graphics_) graphics_->addDirtyRect(x & ~1, y, s->header.field[PAF_WIDTH], s->header.field[PAF_HEIGHT]);
    }
    if (!frameDone || s->frames >= s->header.field[PAF_FRAMES]) {
        stop(slot);
        if (!s->playOnce && frameDone) {
            rewind(slot);
            start(slot, 0);
        }
    }
    return frameDone ? 1 : 0;
}

void cPafLib::stop(int slot) {
    if (Slot* s = at(slot)) s->playing = false;
}

void cPafLib::rewind(int slot) {
    Slot* s = at(slot);
    if (!s) return;
    stop(slot);
    s->parse = kPafHeaderBytes;
    s->frames = 0;
}

void cPafLib::closeMemory(int slot) {
    if (Slot* s = at(slot)) *s = Slot{};
}

bool cPafLib::playing(int slot) const { return at(slot) && at(slot)->playing; }
int cPafLib::framesDecoded(int slot) const { return at(slot) ? at(slot)->frames : 0; }
const char* cPafLib::subtitle(int slot) const { return at(slot) ? at(slot)->subtitle.c_str() : ""; }
int cPafLib::language(int slot) const { return at(slot) ? at(slot)->language : -1; }
const uint16_t* cPafLib::frame(int slot) const { return at(slot) ? at(slot)->frame.data() : nullptr; }
const tPafHeader* cPafLib::header(int slot) const { return at(slot) ? &at(slot)->header : nullptr; }
const std::string& cPafLib::problem(int slot) const {
    static const std::string none;
    return at(slot) ? at(slot)->problem : none;
}

int playVideo(const char* /*name*/, int (*/*frameCallback*/)(int frame)) {
    return 0;
}
