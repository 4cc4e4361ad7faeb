// The PAF video library: frame timing, subtitles per language, looping,
// refused headers and chunks, short films and subtitle layout.
#include <gtest/gtest.h>

#include <atomic>

#include "base/timer_lib.h"
#include "engine/paf_lib.h"
#include "graphics_fixture.h"
#include "paf_writer.h"

namespace {

// Plays small films from memory on a clock moved by hand and checks timing, subtitles, looping and
// refusals without files, threads or sound. A film is built, opened in a slot and started; playOut
// then updates it once per timer tick and notes the ticks at which frames came. Tests that damage
// a film change its header or append a chunk after building it, then check that it is refused or
// ends with a reason. The subtitle layout tests need no film: they call the line breaker and the
// drawer directly, through hooks that fix the width of a character.
std::atomic<uint32_t> filmNowMs{0};
uint32_t filmClock() { return filmNowMs.load(); }

// A film of `frames` 8x4 frames, each painting the picture with colour f.
PafFileWriter film(int frames, int fps = 15) {
    PafFileWriter writer(8, 4, fps);
    writer.setSubtitleLanguages(2);
    std::vector<uint8_t> palette(kPafPaletteBytes, 0);
    // The fourth byte is the red of colour 1; everything else stays 0, so colour 0 is black.
    palette[3] = 200;
    writer.addPalette(palette);
    for (int f = 0; f < frames; ++f) {
        // The subtitle comes ahead of the first frame and lasts for 40 frames, so a film must be
        // longer than that to show it end.
        if (f == 0) {
            writer.addSubtitle(0, 40, "Hello there");
            writer.addSubtitle(1, 40, "Hallo");
        }
        // Only two colours take turns: frames 0 and 2 paint colour 0, frames 1 and 3 colour 1.
        writer.addFrame(encodePafBlocks({{1, 0, {uint16_t(f % 2)}}, {1, 0, {uint16_t(f % 2)}}}));
    }
    return writer;
}

class PafLibTest : public GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        openDisplay();
        filmNowMs = 10000;
        timer.init(120);
        timer.start();
        // No sound library is given, so the films here run on the timer alone.
        ASSERT_EQ(paf.init(&lib, nullptr, &timer), 1);
    }
    // Moves the clock on to the next timer tick.
    void nextTick() {
        // The clock moves 1 ms at a time, because a tick at 120 Hz takes 8 or 9 ms and a fixed
        // step could miss one or stay within it.
        const int32_t tick = timer.getTicks();
        while (timer.getTicks() == tick) ++filmNowMs;
    }
    // Services the slot until it stops (at most `ticks` ticks); the ticks
    // (from the start) at which frames came.
    std::vector<int32_t> playOut(int slot, int ticks) {
        std::vector<int32_t> frameTicks;
        // Ticks count from this call and not from the film's start, so a second call on the same
        // slot begins at 0 again.
        const int32_t start = timer.getTicks();
        for (int i = 0; i < ticks && paf.playing(slot); ++i) {
            // The update comes before the clock moves: the first frame falls on tick 0, and a call
            // with `ticks` at n covers ticks 0 to n - 1.
            if (paf.update(slot, 1, 45)) frameTicks.push_back(timer.getTicks() - start);
            nextTick();
        }
        return frameTicks;
    }

    cTimerLib timer{filmClock};
    cPafLib paf;
};

TEST_F(PafLibTest, AFifteenFrameFilmShowsAFrameEveryEightTicksAndTwentyFiveDoesNotStart) {
    const auto bytes = film(4).bytes();
    const int slot = paf.openMemory(bytes.data(), bytes.size(), -1, -1);
    ASSERT_EQ(slot, 1);
    ASSERT_EQ(paf.start(slot, 1), 1);
    // 120 ticks a second over 15 frames gives 8 ticks for each frame.
    EXPECT_EQ(playOut(slot, 100), (std::vector<int32_t>{0, 8, 16, 24}));
    EXPECT_FALSE(paf.playing(slot));
    EXPECT_EQ(paf.framesDecoded(slot), 4);
    EXPECT_EQ(paf.frame(slot)[0], paf.frame(slot)[2]) << "the last frame painted colour 1";
    paf.closeMemory(slot);

    const auto fast = film(4, 25).bytes();
    const int other = paf.openMemory(fast.data(), fast.size(), -1, -1);
    // The film opens, since its header is well formed; only start refuses it, because 120 / 25 =
    // 4.8 is not a whole number of ticks.
    ASSERT_NE(other, 0);
    EXPECT_EQ(paf.start(other, 1), 0) << "25 does not divide 120";
}

TEST_F(PafLibTest, AFilmOnA555DisplayIsDecodedInThatFormat) {
    // The display is opened again before the film, so that the slot is set up for the new pixel
    // format.
    lib.release();
    openDisplay(640, 480, tPixelFormat::rgb555());
    const auto bytes = film(2).bytes();
    const int slot = paf.openMemory(bytes.data(), bytes.size(), -1, -1);
    ASSERT_EQ(slot, 1);
    ASSERT_EQ(paf.start(slot, 1), 1);
    playOut(slot, 100);
    const uint16_t red = paf.frame(slot)[0];  // colour 1: red 200, dithered by at most 7
    // 200 is 25 x 8, so with up to 7 added by the dither the top five bits are still 25. The shift
    // by 10 leaves bit 15 in the value, which must therefore be clear.
    EXPECT_EQ(red >> 10, 200 >> 3) << std::hex << red;
    // Green and blue are 0 in the palette, and a dither of at most 7 is lost when they are cut to
    // five bits.
    EXPECT_EQ(red & 0x3FF, 0) << std::hex << red;
    paf.closeMemory(slot);
}

TEST_F(PafLibTest, SubtitlesFollowTheLanguageAndEndAfterTheirLastFrame) {
    const auto bytes = film(45).bytes();
    struct Case {
        int language;
        const char* shown;
    };
    // The film has languages 0 and 1. Number 2 lies past them and -1 asks for none, and both give
    // an empty text instead of an error.
    for (const Case& c : {Case{1, "Hallo"}, Case{0, "Hello there"}, Case{2, ""}, Case{-1, ""}}) {
        const int slot = paf.openMemory(bytes.data(), bytes.size(), -1, c.language);
        ASSERT_EQ(paf.start(slot, 1), 1);
        // Ticks 0 to 315 hold the frames at 0, 8 and so on to 312, which makes 40. Stopping
        // halfway between two frames leaves the one at tick 320 to the next call, which covers 316
        // to 323.
        playOut(slot, 8 * 40 - 4);
        EXPECT_EQ(paf.framesDecoded(slot), 40);
        EXPECT_STREQ(paf.subtitle(slot), c.shown) << c.language;
        playOut(slot, 8);
        EXPECT_EQ(paf.framesDecoded(slot), 41);
        EXPECT_STREQ(paf.subtitle(slot), "") << "gone once the 41st frame is shown";
        paf.closeMemory(slot);
    }
}

TEST_F(PafLibTest, AFilmNotPlayedOnceStartsAgainFromItsFirstFrame) {
    const auto bytes = film(3).bytes();
    const int slot = paf.openMemory(bytes.data(), bytes.size(), -1, 1);
    ASSERT_EQ(paf.start(slot, 0), 1);
    playOut(slot, 8 * 3);
    EXPECT_TRUE(paf.playing(slot));
    // The count starts again with the film, so it reads 1 here and not 4.
    EXPECT_EQ(paf.framesDecoded(slot), 1) << "the fourth frame shown is the first again";
    EXPECT_STREQ(paf.subtitle(slot), "Hallo");
}

TEST_F(PafLibTest, MalformedHeadersAreRefused) {
    struct Case {
        const char* what;
        int field;
        int32_t value;
    };
    // Each case spoils one field of a good film, so the refusal can come from that field alone.
    const Case cases[] = {
        {"width not whole blocks", PAF_WIDTH, 6},      {"no height", PAF_HEIGHT, 0},
        {"no frame rate", PAF_FPS, 0},                 {"a frame rate above the timer's", PAF_FPS, 121},
        {"a pre-buffer past the data", PAF_PREBUFFER_B, 1 << 20},
        {"an unknown audio format", PAF_AUDIO_FORMAT, 12},
        {"a largest chunk below a chunk head", PAF_LARGEST_CHUNK, 4},
        {"a negative language count", PAF_LANGUAGES, -1},
    };
    for (const Case& c : cases) {
        auto bytes = film(2).bytes();
        setPafHeaderField(bytes, c.field, c.value);
        tPafHeader header;
        // readPafHeader answers with the reason for a refusal, and an empty text means that the
        // header is good.
        EXPECT_FALSE(readPafHeader(bytes.data(), bytes.size(), header).empty()) << c.what;
        EXPECT_EQ(paf.openMemory(bytes.data(), bytes.size(), -1, -1), 0) << c.what;
    }
    auto bytes = film(2).bytes();
    setPafHeaderField(bytes, PAF_AUDIO_FORMAT, 7);  // 16-bit stereo: 4-byte samples
    // 1002 bytes are 250 samples of 4 bytes and 2 bytes over.
    setPafHeaderField(bytes, PAF_AUDIO_CHUNK, 1002);
    tPafHeader header;
    EXPECT_EQ(readPafHeader(bytes.data(), bytes.size(), header), "an audio chunk size that is not whole samples");
    // The buffer is longer than this; the length passed in is what counts.
    EXPECT_EQ(paf.openMemory(bytes.data(), 100, -1, -1), 0) << "shorter than a header";
}

TEST_F(PafLibTest, MalformedChunksEndTheFilmWithAReason) {
    struct Case {
        const char* what;
        int32_t type;
        std::vector<uint8_t> payload;
    };
    // `what` is both the name of the case and the exact reason the library must give, so changing
    // a message there means changing it here.
    const std::vector<Case> cases = {
        {"a subtitle longer than 256 bytes", PAF_SUBTITLE, std::vector<uint8_t>(8 + 300, 'a')},
        {"an audio chunk of the wrong size", PAF_AUDIO, std::vector<uint8_t>(20, 0)},
        {"a palette of the wrong size", PAF_PALETTE, std::vector<uint8_t>(30, 0)},
        {"a frame that asks for more than it holds", PAF_FRAME, {8, 0, 0, 0, 0x11}},
    };
    for (const Case& c : cases) {
        auto writer = film(2);
        writer.addChunk(c.type, c.payload);
        // A good frame follows the bad chunk. The count must stay at 2, which shows that nothing
        // after the bad chunk is played.
        writer.addFrame(encodeUnchangedPafFrame());
        const auto bytes = writer.bytes();
        const int slot = paf.openMemory(bytes.data(), bytes.size(), -1, 0);
        ASSERT_NE(slot, 0) << c.what;
        paf.start(slot, 1);
        playOut(slot, 100);
        EXPECT_EQ(paf.framesDecoded(slot), 2) << c.what;
        EXPECT_EQ(paf.problem(slot), c.what);
        paf.closeMemory(slot);
    }
    // A chunk larger than the header's largest chunk.
    auto bytes = film(3).bytes();
    // The limit is an 8-byte chunk head and 16 bytes more. A chunk ahead of the first frame is
    // already larger, so no frame is decoded.
    setPafHeaderField(bytes, PAF_LARGEST_CHUNK, 8 + 16);
    const int slot = paf.openMemory(bytes.data(), bytes.size(), -1, 0);
    paf.start(slot, 1);
    playOut(slot, 100);
    EXPECT_EQ(paf.framesDecoded(slot), 0);
    EXPECT_EQ(paf.problem(slot), "a chunk larger than the largest chunk or the file");
}

TEST_F(PafLibTest, AFilmShorterThanItsHeaderSaysPlaysWhatItHolds) {
    auto bytes = film(5).bytes();
    bytes.resize(bytes.size() - 10);  // the last frame is cut
    const int slot = paf.openMemory(bytes.data(), bytes.size(), -1, -1);
    ASSERT_EQ(paf.start(slot, 0), 1);
    // Four frames take 32 ticks, so a film that looped would still be playing after 200.
    playOut(slot, 200);
    EXPECT_FALSE(paf.playing(slot)) << "a cut film ends instead of looping";
    EXPECT_EQ(paf.framesDecoded(slot), 4);
}

TEST_F(PafLibTest, AFilmPlaysNoMoreFramesThanItsHeaderHolds) {
    // The data holds five frames in both cases. With a count of 0 the film still starts, and then
    // stops without showing a frame.
    for (const int32_t count : {0, 2}) {
        auto bytes = film(5).bytes();
        setPafHeaderField(bytes, PAF_FRAMES, count);
        const int slot = paf.openMemory(bytes.data(), bytes.size(), -1, -1);
        ASSERT_EQ(paf.start(slot, 1), 1) << count;
        playOut(slot, 200);
        EXPECT_FALSE(paf.playing(slot)) << count;
        EXPECT_EQ(paf.framesDecoded(slot), count);
        paf.closeMemory(slot);
    }
}

// With a width of 1 for each character, the line widths in the cases below are simply numbers of
// characters.
int unitWidth(uint8_t) { return 1; }

TEST(SubtitleLines, LinesBreakAtBlanksAndAlwaysMoveOn) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    // In the first case eight characters reach "one two " and the line is cut at its last blank,
    // which is left to open the next line. A width of 0 still takes one character a line, or the
    // loop would never end.
    const Case cases[] = {
        {"one two three", 8, {"one two", " three"}},
        {"abcdefgh", 5, {"abcde", "fgh"}},
        // The second line starts with the blank it was cut at and has no
        // other: it is cut where the width ran out instead of not at all.
        {"abc defghij", 5, {"abc", " defg", "hij"}},
        {"wide", 0, {"w", "i", "d", "e"}},
        {"", 10, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        const std::string text = c.text;
        // Each line comes as a start and a length in the text, so the pieces are cut from the same
        // string.
        for (const auto& [start, length] : breakSubtitleLines(text, c.width, unitWidth)) {
            lines.push_back(text.substr(start, length));
        }
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

struct DrawnLine {
    std::string text;
    int x, y;
};
// Kept outside the test because the drawer hook is a plain function; the test empties it before
// drawing.
std::vector<DrawnLine> drawn;
void recordLine(const char* text, size_t length, int x, int y) { drawn.push_back({std::string(text, length), x, y}); }
int tenPixels(uint8_t) { return 10; }

TEST(SubtitleLines, SubtitlesAreDrawnCentredThroughTheDrawerHook) {
    // The hooks are global, so the whole set is saved here and put back at the end for the tests
    // that follow.
    const tVideoHooks saved = videoHooks();
    videoHooks().subtitleDrawer = recordLine;
    videoHooks().subtitleCharWidth = tenPixels;
    videoHooks().subtitleLineHeight = 14;
    drawn.clear();
    // 70 characters of 10 pixels are 700 wide and do not fit in one line. 60 of them take 600
    // pixels and start at (640 - 600) / 2 = 20; the other 10 take 100 and start at 270. With no
    // blank in the text, the cut falls where the width runs out.
    drawVideoSubtitle(std::string(70, 'x'));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text.size(), 60u);
    EXPECT_EQ(drawn[0].x, 20);
    EXPECT_EQ(drawn[0].y, 365);
    EXPECT_EQ(drawn[1].x, 270);
    // The second line lies one line height below the first: 365 + 14.
    EXPECT_EQ(drawn[1].y, 379);
    videoHooks() = saved;
}

}  // namespace
