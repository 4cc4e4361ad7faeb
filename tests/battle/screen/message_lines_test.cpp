// The message lines: the ring of waiting messages, the blink, show and fade
// of each line, their sounds and where they stand on the screen.
#include "battle/screen/message_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint16_t> played;

class MessageLines : public testing::Test {
protected:
    void SetUp() override {
        played.clear();
        lines_.setSoundPlayer([](uint16_t sound) { played.push_back(sound); });
        lines_.setLayout({10, 100, 300, 12});
    }
    // Frames of 4 ticks until `until`.
    void runTo(int32_t until) {
        for (; now_ <= until; now_ += 4) lines_.update(now_);
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (int n = 0; n < kMessageSlots; ++n)
            if (lines_.slot(n).state != MSGLINE_EMPTY) out.push_back(lines_.slotText(n));
        return out;
    }
    cMessageLines lines_;
    int32_t now_ = 0;
};

// 7 blink steps of 4 ticks, 480 ticks shown, 8 fade steps of 4 ticks.
TEST_F(MessageLines, AMessageBlinksStaysAndFadesBeforeItLeaves) {
    lines_.show("Base under attack", 17, true);
    struct Point {
        int32_t at, state, counter;
    };
    const Point timeline[] = {
        {0, MSGLINE_BLINK, 7},   {4, MSGLINE_BLINK, 6}, {24, MSGLINE_BLINK, 1}, {28, MSGLINE_SHOWN, 0},
        {504, MSGLINE_SHOWN, 0}, {508, MSGLINE_FADE, 0}, {512, MSGLINE_FADE, 1}, {536, MSGLINE_FADE, 7},
        {540, MSGLINE_EMPTY, 0},
    };
    for (const Point& p : timeline) {
        runTo(p.at);
        EXPECT_EQ(lines_.slot(0).state, p.state) << "at " << p.at;
        if (p.state != MSGLINE_EMPTY) {
            EXPECT_EQ(lines_.slot(0).counter, p.counter) << "at " << p.at;
        }
    }
    EXPECT_EQ(lines_.count(), 0);
    EXPECT_EQ(played, (std::vector<uint16_t>{17})) << "its sound plays once, as it appears";
}

// Held (the battle's result is shown), a line stays on in full: a shown one
// past its four seconds, one halfway through its fade comes back, and one
// that arrives blinks and then stays too.
TEST_F(MessageLines, HeldLinesStayInFullAndALineThatArrivesStaysToo) {
    lines_.show("Bea has left the game.", 3, false);
    runTo(100);
    lines_.show("Base under attack", 17, true);
    runTo(520);
    ASSERT_EQ(lines_.slot(0).state, MSGLINE_FADE);
    ASSERT_GT(lines_.slot(0).counter, 0);
    lines_.hold();
    EXPECT_EQ(lines_.slot(0).state, MSGLINE_SHOWN) << "the fading line is back";
    EXPECT_EQ(lines_.slot(0).counter, 0) << "in full";
    lines_.show("Victory is near", kNoMessageSound, true);
    runTo(20000);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Bea has left the game.", "Base under attack", "Victory is near"}));
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(lines_.slot(n).state, MSGLINE_SHOWN) << n;
        EXPECT_EQ(lines_.slot(n).counter, 0) << n;
    }
}

// A fade step lasts more than 3 ticks: frames of 3 ticks take two for a step.
TEST_F(MessageLines, AFadeStepNeedsMoreThanThreeTicks) {
    lines_.show("Base under attack", 17, true);
    runTo(508);
    ASSERT_EQ(lines_.slot(0).state, MSGLINE_FADE);
    ASSERT_EQ(lines_.slot(0).counter, 0);
    const struct {
        int32_t at, counter;
    } frames[] = {{511, 0}, {514, 1}, {517, 1}, {520, 2}};
    for (const auto& f : frames) {
        lines_.update(f.at);
        EXPECT_EQ(lines_.slot(0).counter, f.counter) << "at " << f.at;
    }
}

TEST_F(MessageLines, TheSameTextTwiceInARowShowsOneLineAndPlaysTwice) {
    lines_.show("Not enough credits", 5, true);
    lines_.show("Not enough credits", 5, true);
    runTo(0);
    EXPECT_EQ(lines_.count(), 1);
    EXPECT_EQ(played, (std::vector<uint16_t>{5, 5}));
    lines_.show("Other", kNoMessageSound, true);
    lines_.show("Not enough credits", 5, true);
    EXPECT_EQ(lines_.count(), 3) << "only the last text counts as the same";
}

// Seven wait at most; an eighth is dropped unless the oldest may give way.
TEST_F(MessageLines, AnEighthMessageIsDroppedUnlessTheOldestIsDisplaceable) {
    for (bool displaceable : {false, true}) {
        cMessageLines lines;
        for (int i = 1; i <= 7; ++i) lines.show(("message " + std::to_string(i)).c_str(), kNoMessageSound, displaceable);
        ASSERT_EQ(lines.count(), 7);
        lines.show("message 8", kNoMessageSound, true);
        EXPECT_EQ(lines.count(), 7);
        EXPECT_STREQ(lines.slotText(0), displaceable ? "message 2" : "message 1");
        lines.show("message 8", kNoMessageSound, true);  // the same again only sounds
        EXPECT_EQ(lines.count(), 7) << displaceable;
    }
}

TEST_F(MessageLines, AFifthMessagePushesTheOldestShownLineOutWhenItMayGiveWay) {
    for (int i = 1; i <= 4; ++i) lines_.show(("line " + std::to_string(i)).c_str(), kNoMessageSound, i != 2);
    runTo(0);
    lines_.show("line 5", kNoMessageSound, true);
    EXPECT_EQ(shown(), (std::vector<std::string>{"line 2", "line 3", "line 4"}));
    lines_.show("line 6", kNoMessageSound, true);
    EXPECT_EQ(lines_.count(), 5) << "line 2 stays: it may not give way";
    runTo(4);
    EXPECT_EQ(shown(), (std::vector<std::string>{"line 2", "line 3", "line 4", "line 5"}));
}

TEST_F(MessageLines, LinesStackUpwardFromTheBottomLineNewestLowest) {
    for (const char* t : {"a", "b", "c"}) lines_.show(t, kNoMessageSound, true);
    runTo(0);
    struct Case {
        int slot, y;
    };
    for (const Case c : {Case{2, 100}, Case{1, 88}, Case{0, 76}}) {
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(lines_.slotRect(c.slot, x, y, w, h));
        EXPECT_EQ(y, c.y) << "slot " << c.slot;
        EXPECT_EQ(x, 10);
        EXPECT_EQ(w, 300);
        EXPECT_EQ(h, 12);
    }
    int x, y, w, h;
    EXPECT_FALSE(lines_.slotRect(3, x, y, w, h));
}

TEST_F(MessageLines, KeepsTheFirst159Characters) {
    const std::string longText(400, 'x');
    lines_.show(longText.c_str(), kNoMessageSound, true);
    EXPECT_EQ(std::string(lines_.slotText(0)), longText.substr(0, 159));
    lines_.show((longText.substr(0, 159) + "y").c_str(), kNoMessageSound, true);
    EXPECT_EQ(lines_.count(), 1) << "equal in the first 159 characters";
}

}  // namespace
