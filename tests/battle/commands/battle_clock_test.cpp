// The battle clock: game seconds from game steps and the text of the time.
#include "battle/commands/battle_clock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BattleClock, CountsFifteenStepsToTheSecondAndShowsHoursMinutesSeconds) {
    struct Case {
        int64_t steps;
        const char* text;
        int32_t seconds;
    };
    const Case cases[] = {
        {0, "00:00:00", 0},           {14, "00:00:00", 0},           {15, "00:00:01", 1},
        {29, "00:00:01", 1},          {15 * 59, "00:00:59", 59},     {15 * 60, "00:01:00", 60},
        {15 * 3599, "00:59:59", 3599}, {15 * 3600, "01:00:00", 3600}, {15 * 36061, "10:01:01", 36061},
    };
    for (const Case& c : cases) {
        cBattleClock clock;
        for (int64_t i = 0; i < c.steps; ++i) clock.advance();
        EXPECT_STREQ(clock.text(), c.text) << c.steps << " steps";
        EXPECT_EQ(clock.totalSeconds(), c.seconds) << c.steps << " steps";
    }
}

TEST(BattleClock, SaysChangedOnlyInTheStepThatTurnedTheSecond) {
    cBattleClock clock;
    for (int i = 0; i < 14; ++i) {
        clock.advance();
        EXPECT_EQ(clock.changed(), 0) << "step " << i + 1;
    }
    clock.advance();
    EXPECT_EQ(clock.changed(), 1);
    clock.advance();
    EXPECT_EQ(clock.changed(), 0);
}

// The text has two hour digits: from 100 hours on it stays at the last time
// it can show, while the numbers the scenario rules read go on.
TEST(BattleClock, StopsItsTextAtNinetyNineHoursAndKeepsCounting) {
    cBattleClock clock;
    const int64_t hundredHours = int64_t(100) * 3600 * kStepsPerGameSecond;
    for (int64_t i = 0; i < hundredHours - 1; ++i) clock.advance();
    EXPECT_STREQ(clock.text(), "99:59:59");
    clock.advance();
    EXPECT_EQ(clock.hours(), 100);
    EXPECT_STREQ(clock.text(), "99:59:59");
    for (int i = 0; i < 61 * kStepsPerGameSecond; ++i) clock.advance();
    EXPECT_STREQ(clock.text(), "99:59:59");
    EXPECT_EQ(clock.totalSeconds(), 100 * 3600 + 61);
    EXPECT_EQ(std::string(clock.text()).size(), 8u);
}

}  // namespace
