// Narrowing and running totals stop at the ends of the int32 range instead of wrapping.
#include "base/saturate.h"

#include <gtest/gtest.h>

namespace {

TEST(Saturate, WideValuesStopAtTheEndsOfTheInt32Range) {
    struct Case {
        int64_t in;
        int32_t want;
    };
    // The rows far outside the range catch a plain cast: the low 32 bits of INT64_MAX read as -1
    // and those of INT64_MIN as 0.
    const Case cases[] = {
        {0, 0},
        {-5, -5},
        {INT32_MAX, INT32_MAX},
        {int64_t(INT32_MAX) + 1, INT32_MAX},
        {INT64_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN},
        {int64_t(INT32_MIN) - 1, INT32_MIN},
        {INT64_MIN, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(saturateToInt32(c.in), c.want) << c.in;
}

TEST(Saturate, ARunningTotalStopsAtEitherEndAndMovesBackFromIt) {
    EXPECT_EQ(addSaturated(INT32_MAX - 1, 5), INT32_MAX);
    EXPECT_EQ(addSaturated(INT32_MIN + 1, -5), INT32_MIN);
    EXPECT_EQ(addSaturated(INT32_MAX, -1), INT32_MAX - 1);
    // The low 32 bits of this addend are zero, so narrowing it before the addition would give 7
    // instead of the upper end.
    EXPECT_EQ(addSaturated(7, int64_t(1) << 40), INT32_MAX);
    EXPECT_EQ(addSaturated(-7, 3), -4);
}

}  // namespace
