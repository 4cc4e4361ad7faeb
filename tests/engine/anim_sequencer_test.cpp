/*
 * Checks which frame a cursor animation shows at a given tick, and which sections the parser
 * refuses. load() writes and parses a section, then hands its records to the sequencer together
 * with the fixture's timer and input library. Time moves only when a test sets the timer, and the
 * sprite and hot spot chosen by the sequencer are read back from the input library.
 */
#include "engine/anim_sequencer.h"

#include <gtest/gtest.h>

#include "base/timer_lib.h"
#include "engine/input_lib.h"
#include "widget_section_writer.h"

namespace {

class AnimSequencerTest : public testing::Test {
protected:
    void load(std::vector<CursorAnimSpec> anims) {
        const std::vector<uint8_t> bytes = buildCursorAnimSection(anims);
        std::vector<tCursorAnim> records;
        std::string why;
        ASSERT_TRUE(parseCursorAnimSection(bytes.data(), bytes.size(), records, why)) << why;
        seq.loadRecords(std::move(records), &input, &timer);
    }
    // The frames shown at each tick 0, step, 2*step ... (count of them).
    std::vector<int> run(int step, int count) {
        std::vector<int> frames;
        for (int i = 0; i < count; ++i) {
            timer.setTicks(i * step);
            frames.push_back(seq.step());
        }
        return frames;
    }
    cTimerLib timer;
    cInputLib input;
    cAnimSequencer seq;
};

TEST_F(AnimSequencerTest, LoopsAndPingPongsOnePeriodPerFrame) {
    // Each spec lists hot spot x and y, 0 for looping or 1 for back and forth, the ticks per
    // frame, and the sprites.
    load({{1, 2, 0, 10, {10, 11, 12}}, {3, 4, 1, 10, {20, 21, 22}}, {0, 0, 0, 10, {30}}});
    EXPECT_EQ(run(10, 7), (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    // The run before ended at tick 60; the clock goes back to 0 first because run() counts from 0
    // again.
    timer.setTicks(0);
    seq.restart();
    EXPECT_EQ(run(5, 4), (std::vector<int>{0, 0, 1, 1})) << "frames change only every 10 ticks";
    timer.setTicks(0);
    seq.select(1);
    EXPECT_EQ(input.cursorSprite(), 20);
    EXPECT_EQ(input.hotX(), 3);
    EXPECT_EQ(input.hotY(), 4);
    // Going back and forth shows each end frame for two periods: 0, 1, 2, 2, 1, 0, 0.
    EXPECT_EQ(run(10, 10), (std::vector<int>{0, 1, 2, 2, 1, 0, 0, 1, 2, 2}));
    EXPECT_EQ(input.cursorSprite(), 22);
    seq.select(2);
    EXPECT_EQ(run(10, 3), (std::vector<int>{0, 0, 0})) << "one frame stays";
}

TEST_F(AnimSequencerTest, SelectingTheShownAnimationDoesNotRestartIt) {
    load({{0, 0, 0, 10, {1, 2, 3}}, {0, 0, 0, 10, {4, 5}}});
    timer.setTicks(10);
    seq.step();
    EXPECT_EQ(seq.frame(), 1);
    seq.select(0);
    EXPECT_EQ(seq.frame(), 1);
    seq.restart();
    EXPECT_EQ(seq.frame(), 0);
    EXPECT_EQ(input.cursorSprite(), 1);
    seq.select(7);
    EXPECT_EQ(seq.currentAnim(), 0) << "numbers beyond the count are ignored";
    seq.select(-1);
    EXPECT_EQ(seq.currentAnim(), 0);
}

TEST(CursorAnimSection, RefusesZeroOrTooManyFramesAndShortSections) {
    std::vector<tCursorAnim> out;
    std::string why;
    for (size_t frames : {size_t(0), size_t(33)}) {
        // At least one sprite is written even for the zero case, so the section is long enough and
        // only the patched count, 8 bytes into the record after the 4-byte section count, is
        // wrong.
        std::vector<uint8_t> bytes = buildCursorAnimSection({{0, 0, 0, 1, std::vector<int32_t>(std::max<size_t>(frames, 1), 0)}});
        bytes[4 + 8] = uint8_t(frames);
        EXPECT_FALSE(parseCursorAnimSection(bytes.data(), bytes.size(), out, why)) << frames;
    }
    std::vector<uint8_t> bytes = buildCursorAnimSection({{0, 0, 0, 1, {5}}});
    bytes.pop_back();
    EXPECT_FALSE(parseCursorAnimSection(bytes.data(), bytes.size(), out, why));
    EXPECT_TRUE(out.empty());
}

}  // namespace
