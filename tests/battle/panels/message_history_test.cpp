// The message history: lines after their time, the drop of the oldest, the
// view over the last lines and its scrolling.
#include "battle/panels/message_history.h"

#include <gtest/gtest.h>

#include <string>

#include "battle/commands/battle_clock.h"
#include "global_heap.h"

namespace {

class MessageHistory : public testing::Test {
protected:
    void SetUp() override {
        ensureHeap();
        ASSERT_EQ(history_.create(&clock_), 1);
    }
    std::string line(int32_t n) const {
        char buffer[kHistoryBytes];
        return history_.line(n, buffer, sizeof buffer) ? std::string(buffer) : "<none>";
    }
    // The text after the time and its space.
    std::string textOf(int32_t n) const {
        const std::string l = line(n);
        return l.size() > 17 ? l.substr(17) : l;
    }
    cBattleClock clock_;
    cMessageHistory history_;
};

TEST_F(MessageHistory, EachLineStartsWithTheClockInTheSecondColour) {
    for (int i = 0; i < 15 * 65; ++i) clock_.advance();
    history_.add("Radar online");
    history_.add("");  // nothing
    EXPECT_EQ(history_.lines(), 1);
    EXPECT_EQ(line(4), "\x01" "0\x01" "0\x01:\x01" "0\x01" "1\x01:\x01" "0\x01" "5 Radar online");
    EXPECT_EQ(line(3), "<none>") << "the view ends with the newest line";
}

TEST_F(MessageHistory, KeepsAt127LinesDroppingTheOldestFirst) {
    for (int i = 0; i < 200; ++i) history_.add(std::to_string(i).c_str());
    EXPECT_EQ(history_.lines(), 127);
    EXPECT_EQ(textOf(4), "199");
    while (history_.scrollUp() && history_.scroll() > 73) {
    }
    EXPECT_EQ(textOf(0), "73") << "the oldest kept";
}

TEST_F(MessageHistory, KeepsOnlyWhatFitsIn4096Bytes) {
    const std::string text(100, 'm');  // 118 bytes with the time and the end
    for (int i = 0; i < 40; ++i) history_.add(text.c_str());
    EXPECT_EQ(history_.lines(), 34);
}

// A line longer than the whole ring is cut to fit it; it would otherwise
// drop every line and still not fit.
TEST_F(MessageHistory, ALineLargerThanTheRingIsCut) {
    history_.add("before");
    const std::string huge(6000, 'h');
    history_.add(huge.c_str());
    EXPECT_EQ(history_.lines(), 1);
    EXPECT_EQ(textOf(4), huge.substr(0, kHistoryBytes - 1 - 17 - 1));
    history_.add("after");
    EXPECT_EQ(textOf(4), "after");
}

TEST_F(MessageHistory, ScrollsBetweenTheOldestLineAndTheEnd) {
    for (int i = 0; i < 7; ++i) history_.add(("line " + std::to_string(i)).c_str());
    EXPECT_EQ(history_.scroll(), 2);
    EXPECT_EQ(history_.scrollDown(), 0) << "already at the end";
    EXPECT_EQ(history_.scrollUp(), 1);
    EXPECT_EQ(history_.scrollUp(), 1);
    EXPECT_EQ(textOf(0), "line 0");
    EXPECT_EQ(history_.scrollUp(), 1) << "at the oldest line it still answers 1";
    EXPECT_EQ(history_.scroll(), 0);
    EXPECT_EQ(history_.scrollDown(), 1);
    EXPECT_EQ(textOf(0), "line 1");
    char small[6];
    EXPECT_EQ(history_.line(0, small, sizeof small), 1);
    EXPECT_EQ(std::string(small), std::string("\x01" "0\x01" "0\x01", 5)) << "cut to the buffer";
    EXPECT_EQ(history_.line(9, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
}

TEST_F(MessageHistory, AShortHistoryDoesNotScroll) {
    for (int i = 0; i < 3; ++i) history_.add("x");
    EXPECT_EQ(history_.scrollUp(), 0);
    EXPECT_EQ(history_.scrollDown(), 0);
}

}  // namespace
