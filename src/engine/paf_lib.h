// The PAF video library: validated headers and chunks, slots that play a film
// from a file (streamed by a reader thread into a ring) or from memory in step
// with the game timer (palettes, audio, subtitles, frames, stalls, looping),
// subtitle line breaking, and full-screen playback.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/paf_codec.h"
#include "engine/surface.h"
#include "platform/event.h"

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

// Where playback meets the font renderer and the shell, which live above this
// library.
struct tVideoHooks {
    // Draws one subtitle line in white at (x, y) on the draw target.
    void (*subtitleDrawer)(const char* text, size_t length, int x, int y) = nullptr;
    int (*subtitleCharWidth)(uint8_t ch) = nullptr;
    int subtitleLineHeight = 16;
};
tVideoHooks& videoHooks();
// Draws a subtitle centred on 640 pixels, lines from y = 365.
void drawVideoSubtitle(const std::string& text);

// Bytes of one disc read, and the alignment of the ring.
constexpr int64_t kPafReadBlock = 16384;
// The ring a file slot streams through, for a checked header: at least four
// first pre-buffers, the whole pre-buffer with a largest chunk, and three
// largest chunks, rounded up past the next 16 KB. 0 when above 64 MB.
int64_t pafRingSize(const tPafHeader& header);

// Where a file slot's film comes from: the disc for the game, bytes in memory
// for tests and fuzz targets (no file, no thread per film).
class cPafSource {
public:
    virtual ~cPafSource() = default;
    // Up to n bytes from the read position; fewer only at the film's end.
    virtual size_t read(uint8_t* out, size_t n) = 0;
    // Back to the film's first byte; false when that fails.
    virtual bool rewind() = 0;
    // A source whose reads may wait (a disc) is read ahead by a thread; one
    // that never waits is read on the caller's thread, as far as the thread
    // would read, by start and readerSettled.
    virtual bool readsAhead() const { return true; }
};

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

    // A film streamed from a file; only one slot at a time plays from a file
    // (opening another closes it). The slot 1..8, or 0 when the file is
    // missing or refused or every slot is taken.
    int openFile(const std::string& path, int audioStream, int language);
    // The same road over any source (taken over, also when refused).
    int openSource(std::unique_ptr<cPafSource> source, int audioStream, int language);
    // A complete film in memory (header and chunk data, `bytes` long; the
    // caller keeps it alive). The slot 1..8, or 0 when the film is refused or
    // every slot is taken. A stream or language outside the film's is -1.
    int openMemory(const uint8_t* data, size_t bytes, int audioStream, int language);
    // 1 when playing. Waits until the pre-buffer is read (or the file has no
    // more to give) and, with audio, the first audio chunk is there.
    int start(int slot, int playOnce);
    // The per-pass service: feeds the audio, decodes at most one frame when
    // it is due and marks (x with its lowest bit cleared, y) dirty. 1 when a
    // frame came.
    int update(int slot, int x, int y);
    // Copies the frame to the draw target at (x rounded down to even, y);
    // the number of frames decoded.
    int blit(int slot, int x, int y);
    // The same, only the frame's pixels inside `clip` (target pixels): a
    // screen that redraws part of the film's place keeps the rest as drawn.
    int blit(int slot, int x, int y, const tRect& clip);
    void stop(int slot);
    void rewind(int slot);
    void closeFile(int slot);
    void closeMemory(int slot);

    bool playing(int slot) const;
    bool stalled(int slot) const;
    // Times the slot stalled since it was opened.
    int stallCount(int slot) const;
    int framesDecoded(int slot) const;
    const char* subtitle(int slot) const;
    int language(int slot) const;
    int audioStream(int slot) const;
    // The sound library's stream the slot's audio plays on, 0 none.
    int soundStream(int slot) const;
    const uint16_t* frame(int slot) const;
    const tPafHeader* header(int slot) const;
    // The reason a film stopped early, empty when none.
    const std::string& problem(int slot) const;

    // For tests: a held reader reads nothing (a disc that has fallen
    // behind); true when the file slot's reader has nothing it can do now
    // (ring full, file read, held, or stopped). A source that is not read
    // ahead is read here first.
    void holdReader(bool hold);
    bool readerSettled(int slot);

    // A slot's state; its definition is private to the library's files.
    struct Slot;

private:
    Slot* at(int slot) const;
    int takeSlot(std::unique_ptr<Slot> slot);
    bool openAudio(Slot& slot);
    bool nextChunk(Slot& slot, bool& frameDone, std::unique_lock<std::recursive_mutex>& lock);
    void takeSubtitle(Slot& slot, const uint8_t* payload, int32_t size);
    bool waitForData(Slot& slot);
    void startReader(Slot& slot);
    void stopReader();
    void readerThread(Slot* slot);
    void readInline(Slot& slot);
    void readBlock(Slot& slot);
    void scanAudio(Slot& slot);
    bool scanParse(Slot& slot, std::unique_lock<std::recursive_mutex>& lock);
    bool stallContinues(Slot& slot);
    bool feedAudio(Slot& slot);
    bool refillHalf(Slot& slot, uint32_t offset);
    void beginStall(Slot& slot);
    bool moreDataCanCome(const Slot& slot) const;
    int nextFrame(Slot& slot, int x, int y, std::unique_lock<std::recursive_mutex>& lock);
    void playAudio(Slot& slot);
    void releaseAudio(Slot& slot);
    void close(int slot);

    cGraphicsLib* graphics_ = nullptr;
    cSoundLib* sound_ = nullptr;
    cTimerLib* timer_ = nullptr;
    std::vector<std::unique_ptr<Slot>> slots_;
    // Guards every slot's ring positions against the reader.
    mutable std::recursive_mutex lock_;
    std::thread reader_;
    std::atomic<bool> readerRunning_{false};
    std::atomic<bool> stopReader_{false};
    std::atomic<bool> holdReader_{false};
    bool reading_ = false;  // under the lock: the reader is reading a block
    plat::Event wake_{plat::Event::Reset::Auto};
    // Set by the reader after each block, so a waiting start sees it at once.
    plat::Event progress_{plat::Event::Reset::Auto};
    int fileOwner_ = 0;
};

extern cPafLib* pafLib;

// Plays a video of the disc's video folder (or the installation's Video
// folder) full screen with subtitles in the game's language, until it ends,
// a key is pressed or a mouse button released. frameCallback, when given,
// gets each pass's result (1 go on, 2 stop) and answers the one that counts.
// 2 when the film ended or was skipped, the callback's answer when it ended
// the loop, 0 when the film could not be played.
int playVideo(const char* name, int (*frameCallback)(int result));
