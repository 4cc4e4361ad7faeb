// The PAF video library: validated headers and chunks, slots that play a film
// held in memory in step with the game timer (palettes, subtitles, frames,
// looping), subtitle line breaking, and full-screen playback.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/paf_codec.h"

class cGraphicsLib;
class cSoundLib;
class cTimerLib;

enum tPafField {
    PAF_FRAMES = 2, PAF_WIDTH = 3, PAF_HEIGHT = 4, PAF_FPS = 5, PAF_PREBUFFER_A = 6, PAF_AUDIO_STREAMS = 7,
    PAF_LANGUAGES = 8, PAF_DATA_BYTES = 10, PAF_LARGEST_CHUNK = 11, PAF_PREBUFFER_B = 12, PAF_AUDIO_FORMAT = 13,
    PAF_AUDIO_CHUNK = 14,
};
enum tPafChunk { PAF_PALETTE = 1, PAF_AUDIO = 2, PAF_SUBTITLE = 3, PAF_FRAME = 4 };
constexpr size_t kPafHeaderBytes = 128;
constexpr int32_t kPafNoAudio = 0xFFFF;
constexpr int kPafSubtitleBytes = 256;

struct tPafHeader {
    int32_t field[32] = {};
};
static_assert(sizeof(tPafHeader) == kPafHeaderBytes);

// Reads and checks a header: sizes whole blocks, a positive frame rate of at
// most the timer's, counts, chunk limits, the pre-buffer inside the data and
// a known audio format whose chunk is whole samples. Empty when it is sound,
// else what is wrong.
std::string readPafHeader(const uint8_t* bytes, size_t size, tPafHeader& header);

// A subtitle's lines: (start, length) pairs. A line is the longest run whose
// width stays within `maxWidth`, cut back to its last blank when the next
// character is neither a blank nor the end; a line always takes at least one
// character, so breaking always ends.
using tCharWidth = int (*)(uint8_t ch);
std::vector<std::pair<size_t, size_t>> breakSubtitleLines(const std::string& text, int maxWidth, tCharWidth width);

// Where playback meets the font renderer, which lives above this library.
struct tVideoHooks {
    // Draws one subtitle line in white at (x, y) on the draw target.
    void (*subtitleDrawer)(const char* text, size_t length, int x, int y) = nullptr;
    int (*subtitleCharWidth)(uint8_t ch) = nullptr;
    int subtitleLineHeight = 16;
};
tVideoHooks& videoHooks();
// Draws a subtitle centred on 640 pixels, lines from y = 365.
void drawVideoSubtitle(const std::string& text);

class cPafLib {
public:
    static constexpr int kSlots = 8;

    cPafLib();
    ~cPafLib();
    cPafLib(const cPafLib&) = delete;
    cPafLib& operator=(const cPafLib&) = delete;

    // 1 ok; `sound` may be null (a silent game). 0 without graphics or timer.
    int init(cGraphicsLib* graphics, cSoundLib* sound, cTimerLib* timer);
    bool initialised() const { return timer_ != nullptr; }
    void release();

    // A complete film in memory (header and chunk data, `bytes` long; the
    // caller keeps it alive). The slot 1..8, or 0 when the film is refused or
    // every slot is taken. A stream or language outside the film's is -1.
    int openMemory(const uint8_t* data, size_t bytes, int audioStream, int language);
    int start(int slot, int playOnce);
    // The per-pass service: decodes at most one frame when it is due and
    // marks (x with its lowest bit cleared, y) dirty. 1 when a frame came.
    int update(int slot, int x, int y);
    void stop(int slot);
    void rewind(int slot);
    void closeMemory(int slot);

    bool playing(int slot) const;
    int framesDecoded(int slot) const;
    const char* subtitle(int slot) const;
    int language(int slot) const;
    const uint16_t* frame(int slot) const;
    const tPafHeader* header(int slot) const;
    // The reason a film stopped early, empty when none.
    const std::string& problem(int slot) const;

private:
    struct Slot;
    Slot* at(int slot) const;
    bool nextChunk(Slot& slot, bool& frameDone);
    void takeSubtitle(Slot& slot, const uint8_t* payload, int32_t size);

    cGraphicsLib* graphics_ = nullptr;
    cSoundLib* sound_ = nullptr;
    cTimerLib* timer_ = nullptr;
    std::vector<Slot> slots_;
};

extern cPafLib* pafLib;

// Plays a video of the disc's video folder full screen, calling frameCallback
// (when given) once per frame. 1 when played; 0 when not played.
int playVideo(const char* name, int (*frameCallback)(int frame));
