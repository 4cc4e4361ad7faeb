// PAF films streamed from files: the ring and its reader, short files, audio
// on the null device in real time, stalls, and full-screen playback with
// skipping and subtitles.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

#include "base/app_state.h"
#include "base/timer_lib.h"
#include "engine/input_lib.h"
#include "engine/paf_lib.h"
#include "engine/sound_lib.h"
#include "graphics_fixture.h"
#include "demo_sound.h"
#include "paf_writer.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"

namespace {

// Drives PAF films by a clock the tests move by hand: the timer reads it directly and the platform
// reads it through the tick source set in SetUp. A test writes or builds a film, opens it in a
// slot, starts it, then repeats a pass: move the clock, update the slot, and let the reader settle
// before looking at the result. The time stands still between passes, so the same film gives the
// same frames on a slow or a fast machine. The full-screen tests reuse this set-up and move the
// clock from the pass callback instead.
std::atomic<uint32_t> nowMs{0};
uint32_t testClock() { return nowMs.load(); }

constexpr int kWidth = 64, kHeight = 32;
constexpr int kAudioChunk = 2940;  // 1470 samples of 16-bit mono at 22050 Hz: one frame at 15 fps
// Chunks 0 to 3 are written before frame 0, and frame f is followed by chunk f + 4. A film of 60
// frames therefore holds 4 + 56 = 60 chunks, and its last four frames are followed by none.
constexpr int kAudioLead = 4;

// The first sample of audio chunk c: the chunk's number, so the buffer shows
// which chunk it holds.
int16_t chunkMark(int c) { return int16_t((c + 1) * 16); }

// A film of `frames` 64x32 frames of changing colours, with an audio chunk
// per frame (the first ones ahead) and subtitles in two languages.
PafFileWriter streamedFilm(int frames, bool audio) {
    PafFileWriter writer(kWidth, kHeight, 15);
    writer.setSubtitleLanguages(2);
    if (audio) writer.setAudio(8, kAudioChunk, 1);
    std::vector<uint8_t> palette(kPafPaletteBytes);
    // The value wraps at 256, so entry 37 (259) becomes 3; the palette only has to be varied, not
    // smooth.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i * 7);
    writer.addPalette(palette);
    auto addAudio = [&](int c) {
        std::vector<uint8_t> pcm(kAudioChunk, 0);
        // Every sample of a chunk carries the same mark, and no mark is 0: chunk 0 has 16, chunk
        // 59 has 960. Silence can thus not be taken for a chunk.
        const int16_t mark = chunkMark(c);
        for (int s = 0; s < kAudioChunk / 2; ++s) std::memcpy(&pcm[size_t(s) * 2], &mark, 2);
        writer.addAudio(0, pcm);
    };
    if (audio) {
        for (int c = 0; c < kAudioLead; ++c) addAudio(c);
    }
    for (int f = 0; f < frames; ++f) {
        // The subtitles go in ahead of the third frame and last to frame 6, so a film needs at
        // least three frames to hold them. Both languages get a text, which lets a test tell a
        // wrong choice from a missing one.
        if (f == 2) {
            writer.addSubtitle(0, 6, "Far below");
            writer.addSubtitle(1, 6, "Tief unten");
        }
        std::vector<uint16_t> cells(size_t(kWidth / 2) * (kHeight / 2));
        // The step of 101 for each frame makes neighbouring pictures differ: cell 0 is 0, 101, 202
        // and so on. A dropped or repeated frame then shows up when two pictures are compared.
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint16_t((i * 13 + size_t(f) * 101) % 4096);
        writer.addFrame(encodePafPicture(cells, nullptr, kWidth, kHeight));
        if (audio && f + kAudioLead < frames) addAudio(f + kAudioLead);
    }
    // A header whose pre-buffer reaches past the data is refused, so only films long enough to
    // hold 24 KB ask for it.
    if (frames >= 30) writer.setPreBuffer(24 * 1024);
    return writer;
}

class PafFileTest : public GraphicsFixture {
protected:
    // The order matters: the clock is set before the timer starts on it, and the film library
    // comes last because it is given the display, the sound and the timer.
    void SetUp() override {
        GraphicsFixture::SetUp();
        openDisplay();
        nowMs = 50000;
        plat::setTickSource(testClock);
        timer.init(120);
        timer.start();
        ASSERT_EQ(sound.init(tSoundStart{&timer, 22050, 16, 10, 16, 0}, true), 1);
        ASSERT_EQ(paf.init(&lib, &sound, &timer), 1);
    }
    // Runs against the order of SetUp: the film library lets go of its stream before the sound
    // shuts down, and the platform's tick source is reset before the display goes.
    void TearDown() override {
        paf.release();
        sound.shutdown();
        plat::setTickSource(nullptr);
        GraphicsFixture::TearDown();
    }
    // A second film under the same name replaces the first in the test's folder, so a test that
    // needs both must name them.
    std::string write(const std::vector<uint8_t>& bytes, const char* name = "film.paf") {
        testsupport::writeBytes(dir.file(name), bytes);
        return dir.file(name);
    }
    // Waits until the reader has done all it can for now, so that what the
    // film finds in its ring never depends on thread timing.
    void settle(int slot) {
        // The limit runs on the real clock, since the test clock does not move while this loop
        // waits.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!paf.readerSettled(slot)) {
            // A failed ASSERT leaves only this method; the caller goes on, with the failure
            // recorded.
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the reader never settled";
            std::this_thread::yield();
        }
    }
    // The first sample of each half of the slot's sound buffer.
    std::pair<int16_t, int16_t> halves(int slot) {
        // The lock covers both chunks of the buffer from offset 0, so the second half starts 2940
        // bytes into the first region. If the lock fails, both values stay 0, which matches no
        // chunk.
        plat::AudioRegion regions[2];
        int16_t first = 0, second = 0;
        if (sound.lockStream(paf.soundStream(slot), 0, 2 * kAudioChunk, regions)) {
            std::memcpy(&first, regions[0].data, 2);
            std::memcpy(&second, regions[0].data + kAudioChunk, 2);
        }
        return {first, second};
    }
    // The counts cover one call only. The marks are a set because a chunk stays in the buffer over
    // several passes and is met more than once.
    struct Played {
        int frames = 0, passes = 0;
        std::set<int16_t> marks;  // audio chunks seen in the sound buffer
    };
    // Real time on the test clock: a pass every 16 ms, the null device
    // playing what that time is worth before it, for at most `ms`.
    Played playInRealTime(int slot, int ms) {
        Played played;
        // The loop also ends when the film stops. With `ms` at 16 it makes exactly one pass, which
        // the stall test uses to look at the film after each step.
        for (int t = 0; t < ms && paf.playing(slot); t += 16) {
            nowMs += 16;
            // The device has to play up to the new time before the update, so that the film meets
            // the play position that belongs to this pass.
            plat::audioAdvance();
            played.frames += paf.update(slot, 0, 45);
            settle(slot);
            ++played.passes;
            // One chunk lasts 1470 / 22050 s, about 67 ms, and a look is taken every 16 ms, so a
            // chunk is seen several times before the next one takes its half.
            if (paf.soundStream(slot)) {
                const auto [a, b] = halves(slot);
                played.marks.insert(a);
                played.marks.insert(b);
            }
        }
        return played;
    }

    // Members are destroyed from the last to the first, so the film library goes before the sound
    // and the timer it was given.
    cTimerLib timer{testClock};
    cSoundLib sound;
    cPafLib paf;
};

TEST(PafRing, TheRingHoldsThePreBufferAndThreeLargestChunksRoundedPastABlock) {
    struct Case {
        int32_t a, b, largest;
        int64_t ring;
    };
    // Three needs compete and the largest wins: four times a, a + largest + b, or three times the
    // largest chunk. The result is then rounded past a 16384-byte step: 36000 gives 3 steps,
    // 49152, and an exact 65536 still gives 5. In the last case the sum is only about 20 MB, but
    // four times a is 80 MB.
    const Case cases[] = {
        {16384, 0, 100, 81920},         // 4 x 16 KB is a whole block and still grows by one
        {1000, 30000, 5000, 49152},     // a + largest + b = 36000
        {10, 10, 20000, 65536},         // 3 x largest = 60000
        {20 << 20, 0, 100, 0},          // above 64 MB: refused
    };
    for (const Case& c : cases) {
        tPafHeader header;
        header.field[PAF_PREBUFFER_A] = c.a;
        header.field[PAF_PREBUFFER_B] = c.b;
        header.field[PAF_LARGEST_CHUNK] = c.largest;
        EXPECT_EQ(pafRingSize(header), c.ring) << c.a << " " << c.b << " " << c.largest;
    }
}

TEST_F(PafFileTest, AFilmLargerThanItsRingPlaysFromTheFileAsFromMemory) {
    const auto bytes = streamedFilm(200, false).bytes();
    // The film must be more than twice its ring, or the ring would not have to be refilled and
    // reused while it plays.
    ASSERT_GT(int64_t(bytes.size()), 2 * pafRingSize(*reinterpret_cast<const tPafHeader*>(bytes.data())));
    const int file = paf.openFile(write(bytes), -1, 1);
    const int memory = paf.openMemory(bytes.data(), bytes.size(), -1, 1);
    ASSERT_EQ(file, 1);
    ASSERT_EQ(memory, 2);
    ASSERT_EQ(paf.start(file, 1), 1);
    ASSERT_EQ(paf.start(memory, 1), 1);
    int frames = 0;
    // At 8 ms a pass, 200 frames of 8 ticks need about 1670 passes; the limit of 5000 only stops a
    // film that hangs.
    for (int pass = 0; pass < 5000 && paf.playing(file); ++pass) {
        // A timer tick lasts 8.33 ms, so a step of 8 ms never jumps over one.
        nowMs += 8;
        const int fromFile = paf.update(file, 0, 0);
        EXPECT_EQ(paf.update(memory, 0, 0), fromFile);
        // The ring is refilled before the next pass, so a stall counted below would be the
        // library's and not the thread's.
        settle(file);
        if (!fromFile) continue;
        ++frames;
        ASSERT_EQ(std::memcmp(paf.frame(file), paf.frame(memory), size_t(kWidth) * kHeight * 2), 0)
            << "frame " << frames;
        EXPECT_STREQ(paf.subtitle(file), paf.subtitle(memory));
    }
    EXPECT_EQ(frames, 200);
    EXPECT_EQ(paf.stallCount(file), 0);
    EXPECT_TRUE(paf.problem(file).empty()) << paf.problem(file);
}

// A film in memory offered as a source that never waits.
class BytesSource final : public cPafSource {
public:
    // Keeps a reference and copies nothing: the vector must outlive every read and keep its
    // contents.
    explicit BytesSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    size_t read(uint8_t* out, size_t n) override {
        // `at_` never passes the end, so the difference cannot wrap. With 10 bytes left a request
        // for 16384 gives 10, and the next one gives 0, the sign of the end.
        n = std::min(n, bytes_.size() - at_);
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    bool rewind() override {
        at_ = 0;
        return true;
    }
    // The answer that keeps the reading on the caller's thread; the side-by-side tests rely on it
    // when they expect the reader to be settled without waiting.
    bool readsAhead() const override { return false; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// Plays the source slot and the memory slot side by side; the frames both
// decoded, or -1 at the first pass where they differ.
int playSideBySide(cPafLib& paf, int source, int memory) {
    int frames = 0;
    // The memory slot decides when to stop, because in the one-block test the source slot goes on
    // waiting after the memory slot has ended.
    for (int pass = 0; pass < 5000 && paf.playing(memory); ++pass) {
        nowMs += 8;
        if (!paf.readerSettled(source)) return -1;  // a source that never waits is read at once
        const int fromSource = paf.update(source, 0, 0);
        if (paf.update(memory, 0, 0) != fromSource) return -1;
        // Compared on every pass, also without a new frame, so a picture that changes between
        // frames is found too.
        if (std::memcmp(paf.frame(source), paf.frame(memory), size_t(kWidth) * kHeight * 2) != 0) return -1;
        frames += fromSource;
    }
    return frames;
}

TEST_F(PafFileTest, ASourceThatNeverWaitsIsReadOnTheCallersThreadAndPlaysAsFromMemory) {
    const auto bytes = streamedFilm(200, false).bytes();
    // The library takes ownership of the source, while the bytes stay with the test.
    const int source = paf.openSource(std::make_unique<BytesSource>(bytes), -1, 1);
    const int memory = paf.openMemory(bytes.data(), bytes.size(), -1, 1);
    ASSERT_NE(source, 0);
    ASSERT_EQ(paf.start(source, 1), 1);
    ASSERT_EQ(paf.start(memory, 1), 1);
    EXPECT_EQ(playSideBySide(paf, source, memory), 200);
    EXPECT_FALSE(paf.playing(source));
    EXPECT_EQ(paf.stallCount(source), 0);
}

// The reader waits for a whole block of room, and the parse position never
// leaves what was read: a ring of one block is filled once.
TEST_F(PafFileTest, AFilmWhoseRingIsOneBlockPlaysWhatItsFirstBlockHoldsAndWaits) {
    PafFileWriter writer(kWidth, kHeight, 15);
    for (int f = 0; f < 40; ++f) {
        std::vector<uint16_t> cells(size_t(kWidth / 2) * (kHeight / 2));
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint16_t((i * 13 + size_t(f) * 101) % 4096);
        writer.addFrame(encodePafPicture(cells, nullptr, kWidth, kHeight));
    }
    // With no pre-buffer the largest chunk alone sets the ring's size, and these small pictures
    // keep it at one block.
    writer.setPreBuffer(0);
    const auto bytes = writer.bytes();
    ASSERT_GT(bytes.size(), size_t(2 * kPafReadBlock));
    ASSERT_EQ(pafRingSize(*reinterpret_cast<const tPafHeader*>(bytes.data())), kPafReadBlock);
    const int source = paf.openSource(std::make_unique<BytesSource>(bytes), -1, 1);
    // The twin is the same film cut after one block. It ends where its data ends, which gives the
    // number of frames the source slot can reach before it starves.
    const int firstBlock = paf.openMemory(bytes.data(), size_t(kPafReadBlock), -1, 1);
    ASSERT_EQ(paf.start(source, 1), 1);
    ASSERT_EQ(paf.start(firstBlock, 1), 1);
    const int frames = playSideBySide(paf, source, firstBlock);
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 40);
    EXPECT_TRUE(paf.playing(source)) << "the film waits for data that never comes";
    EXPECT_EQ(paf.update(source, 0, 0), 0);
    EXPECT_EQ(paf.framesDecoded(source), frames);
}

TEST_F(PafFileTest, AFileShorterThanItsPreBufferStartsAndPlaysWhatItHolds) {
    auto writer = streamedFilm(20, false);
    auto bytes = writer.bytes();
    // The whole film is the pre-buffer; the file holds 60 % of it.
    setPafHeaderField(bytes, PAF_PREBUFFER_A, int32_t(bytes.size() - 128));
    setPafHeaderField(bytes, PAF_PREBUFFER_B, 0);
    const size_t full = bytes.size();
    // The cut comes after the header was changed, so the header still promises the full film and
    // start cannot get the pre-buffer it asks for.
    bytes.resize(full * 6 / 10);
    const int slot = paf.openFile(write(bytes), -1, -1);
    ASSERT_NE(slot, 0);
    ASSERT_EQ(paf.start(slot, 0), 1) << "start comes back when the file has no more to give";
    // Five seconds are worth about 75 frames at 15 fps, so a film that looped would pass the limit
    // of 20 below.
    const Played played = playInRealTime(slot, 5000);
    EXPECT_FALSE(paf.playing(slot)) << "a cut film ends instead of looping";
    EXPECT_GT(played.frames, 5);
    EXPECT_LT(played.frames, 20);
    EXPECT_EQ(paf.stallCount(slot), 0);
}

TEST_F(PafFileTest, FilesThatCannotBePlayedAreRefusedAndOnlyOneSlotPlaysAFile) {
    EXPECT_EQ(paf.openFile(dir.file("missing.paf"), 0, 0), 0);
    auto bytes = streamedFilm(3, false).bytes();
    EXPECT_EQ(paf.openFile(write(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100), "short.paf"), 0, 0), 0);
    // Four times 16 MB is exactly 64 MB, and rounding past a block takes it over the limit. The
    // data size is raised as well, so that the pre-buffer is not refused for reaching past the
    // data.
    setPafHeaderField(bytes, PAF_PREBUFFER_A, 1 << 24);
    setPafHeaderField(bytes, PAF_DATA_BYTES, 1 << 30);
    EXPECT_EQ(paf.openFile(write(bytes, "huge.paf"), 0, 0), 0) << "a ring above 64 MB";

    const std::string good = write(streamedFilm(3, false).bytes());
    const int first = paf.openFile(good, 0, 0);
    // Slot 1 is still free here: the three refused files took no slot.
    ASSERT_EQ(first, 1);
    EXPECT_EQ(paf.header(first)->field[PAF_FRAMES], 3);
    const int second = paf.openFile(good, 0, 0);
    EXPECT_EQ(second, 1) << "opening a second file closed the first";
    EXPECT_EQ(paf.audioStream(second), -1) << "the film has no audio";
}

TEST_F(PafFileTest, PlaybackInRealTimeOnTheNullDeviceFeedsEveryAudioChunkWithoutAStall) {
    const int slot = paf.openFile(write(streamedFilm(60, true).bytes()), 0, 1);
    ASSERT_NE(slot, 0);
    ASSERT_NE(paf.soundStream(slot), 0);
    ASSERT_EQ(paf.start(slot, 1), 1);
    // start has already fed the buffer, before any pass was made.
    EXPECT_EQ(halves(slot).first, chunkMark(0)) << "the first chunk is in place before the sound starts";
    const Played played = playInRealTime(slot, 10000);
    EXPECT_EQ(played.frames, 60);
    EXPECT_EQ(paf.stallCount(slot), 0);
    // The last of 60 frames at 15 fps comes 59 x 8 ticks after the first,
    // a pass every 16 ms.
    EXPECT_NEAR(played.passes, 59 * 8 * 1000 / 120 / 16, 2);
    // The marks are a set, so a count of 1 means that the chunk was seen at all, not that it was
    // seen once.
    for (int c = 0; c < 60; ++c) EXPECT_EQ(played.marks.count(chunkMark(c)), 1u) << "chunk " << c;
    EXPECT_FALSE(sound.mixer().isPlaying(sound.streamBuffer(paf.soundStream(slot)))) << "stopped at the end";
}

TEST_F(PafFileTest, TheDemoIntroPlaysInRealTimeWithSoundAndNoStall) {
    const int slot = paf.openFile(write(buildDemoIntro(), "ANIM00.PAF"), 0, 1);
    ASSERT_NE(slot, 0);
    ASSERT_NE(paf.soundStream(slot), 0);
    ASSERT_EQ(paf.start(slot, 1), 1);
    const Played played = playInRealTime(slot, 10000);
    EXPECT_EQ(played.frames, kDemoIntroFrames);
    EXPECT_EQ(paf.stallCount(slot), 0);
    EXPECT_TRUE(paf.problem(slot).empty()) << paf.problem(slot);
}

TEST_F(PafFileTest, ASlowDiscStallsPictureAndSoundTogetherWithoutDroppingFrames) {
    const int slot = paf.openFile(write(streamedFilm(90, true).bytes()), 0, -1);
    // The film starts before the reader is held, since start needs the pre-buffer that the reader
    // brings.
    ASSERT_EQ(paf.start(slot, 1), 1);
    paf.holdReader(true);
    Played before;
    int stallPasses = 0;
    // The film lives on what its ring already holds until that runs out; the limit of 1000 passes
    // ends the loop if no stall comes.
    while (paf.playing(slot) && !paf.stalled(slot) && before.passes < 1000) {
        const Played pass = playInRealTime(slot, 16);
        before.frames += pass.frames;
        ++before.passes;
    }
    ASSERT_TRUE(paf.stalled(slot));
    EXPECT_FALSE(sound.mixer().isPlaying(sound.streamBuffer(paf.soundStream(slot)))) << "the sound waits too";
    for (; stallPasses < 200; ++stallPasses) {  // three seconds of a stalled disc
        EXPECT_EQ(playInRealTime(slot, 16).frames, 0);
        EXPECT_TRUE(paf.stalled(slot));
    }
    paf.holdReader(false);
    const Played after = playInRealTime(slot, 20000);
    EXPECT_FALSE(paf.stalled(slot));
    // Frames before and after the stall add up to the whole film, so the wait neither skips nor
    // repeats any.
    EXPECT_EQ(before.frames + after.frames, 90) << "every frame was shown";
    // A stall counts once however long it lasts, here over 200 passes.
    EXPECT_EQ(paf.stallCount(slot), 1);
}

// ---- Full-screen playback ----

class PlayVideoTest : public PafFileTest {
protected:
    // The player works through global pointers and settings, so they are pointed at this test's
    // objects. The application state and the video hooks are saved before they are changed.
    void SetUp() override {
        PafFileTest::SetUp();
        ASSERT_EQ(input.init(&lib, &timer, 0), 1);
        graphicsLib = &lib;
        inputLib = &input;
        pafLib = &paf;
        saved_ = appState;
        appState.appLanguage = 2;
        primaryLockable = 1;
        appActive = 1;
        std::snprintf(pathCdVideo, sizeof pathCdVideo, "%s", dir.path().c_str());
        passes = 0;
        drawn.clear();
        hooks_ = videoHooks();
        videoHooks().subtitleDrawer = [](const char* text, size_t length, int, int y) {
            // The height is kept with the text, so that one comparison checks both what was drawn
            // and where.
            drawn.emplace_back(std::string(text, length) + "@" + std::to_string(y));
        };
        videoHooks().subtitleCharWidth = [](uint8_t) { return 8; };
    }
    // The globals are cleared while the objects they point to still exist, and the input is
    // released before the base class takes down the timer and the display.
    void TearDown() override {
        videoHooks() = hooks_;
        appState = saved_;
        pathCdVideo[0] = '\0';
        primaryLockable = 0;
        appActive = 0;
        graphicsLib = nullptr;
        inputLib = nullptr;
        pafLib = nullptr;
        input.release();
        PafFileTest::TearDown();
    }
    // Static, because the pass callback and the drawer hook have no object to work on. Static
    // values outlive a test, so SetUp resets `passes` and `drawn`, and each test sets `onPass`
    // itself.
    static inline int passes = 0;
    static inline std::vector<std::string> drawn;
    static inline int (*onPass)(int pass) = nullptr;
    // Moves the film's clock by a pass and lets the test act on the pass.
    static int eachPass(int result) {
        ++passes;
        nowMs += 16;
        if (onPass) onPass(passes);
        // After 2000 passes, 32 seconds of film, the answer is 2 whatever came in, which keeps a
        // film that never ends from hanging the test.
        return passes > 2000 ? 2 : result;
    }

    cInputLib input;
    tAppState saved_{};
    tVideoHooks hooks_;
};

TEST_F(PlayVideoTest, TheFilmPlaysToItsEndWithTheSubtitlesOfTheGamesLanguage) {
    write(streamedFilm(12, true).bytes(), "ANIM00.PAF");
    onPass = nullptr;
    // The file is written as ANIM00.PAF and asked for in small letters, so the case of the name
    // must not matter.
    EXPECT_EQ(playVideo("anim00.paf", eachPass), 2);
    EXPECT_NEAR(passes, 12 * 8 * 1000 / 120 / 16, 3);
    // One entry, although the subtitle stands for several frames: it is drawn when it appears and
    // not on every pass.
    EXPECT_EQ(drawn, (std::vector<std::string>{"Tief unten@365"})) << "language 1 for the game's language 2";
    EXPECT_EQ(lib.screen().pixel(10, 400), 0) << "the screen is left black";
}

TEST_F(PlayVideoTest, AKeyOrAMouseReleaseEndsTheFilmButAPressDoesNot) {
    write(streamedFilm(90, false).bytes(), "ANIM00.PAF");
    struct Case {
        const char* what;
        int (*act)(int pass);
        int lastPass;
    };
    // The last pass is one after the input: a key injected in pass 3 ends the film in pass 4. The
    // button goes down in pass 3 and up in pass 6, so an end at 7 shows that the press was
    // ignored.
    const Case cases[] = {
        {"a key", [](int pass) { if (pass == 3) plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_SPACE)); return 0; }, 4},
        {"a press then a release",
         [](int pass) {
             if (pass == 3) plat::injectMouseButton(1, true);
             if (pass == 6) plat::injectMouseButton(1, false);
             return 0;
         },
         7},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, so each case has to start its own count.
        passes = 0;
        onPass = c.act;
        EXPECT_EQ(playVideo("ANIM00.PAF", eachPass), 2) << c.what;
        EXPECT_EQ(passes, c.lastPass) << c.what;
    }
    onPass = nullptr;
}

TEST_F(PlayVideoTest, AMissingFilmOrAnUnlockableScreenPlaysNothing) {
    onPass = nullptr;
    EXPECT_EQ(playVideo("ANIM00.PAF", eachPass), 0);
    EXPECT_EQ(playVideo("../film.paf", eachPass), 0) << "only a plain name";
    // From here a playable film exists, so only the screen that cannot be locked can make the next
    // call return 0.
    write(streamedFilm(3, false).bytes(), "ANIM00.PAF");
    primaryLockable = 0;
    EXPECT_EQ(playVideo("ANIM00.PAF", eachPass), 0);
    EXPECT_EQ(passes, 0);
}

}  // namespace
