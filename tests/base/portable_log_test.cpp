// The portable logarithm against the library's on a table of inputs, and its
// answers at the edges of its domain.
#include "base/portable_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Distance in units in the last place between two finite doubles of one sign.
int64_t ulpsApart(double a, double b) {
    int64_t n = 0;
    for (double v = std::min(a, b); v < std::max(a, b) && n < 1000; ++n) v = std::nextafter(v, INFINITY);
    return n;
}

TEST(PortableLog, StaysWithinTwoUnitsInTheLastPlaceOfTheLibrarysLog) {
    // The market asks for ln(s) with 0 < s < 1; the rest of the range is covered too.
    const double table[] = {1e-300, 4.9e-324, 1e-12, 2.5e-7, 0.001, 0.1, 0.25, 0.5, 0.70710678118654752,
                            0.7071067811865476, 0.9, 0.999999, 1.0, 1.000001, 1.5, 2.0, 10.0, 1e10, 1e300};
    for (double x : table) EXPECT_LE(ulpsApart(portableLog(x), std::log(x)), 2) << x;
    int64_t worst = 0;
    uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const double x = double(seed >> 11) / double(uint64_t(1) << 53);  // 0 <= x < 1
        if (x == 0.0) continue;
        worst = std::max(worst, ulpsApart(portableLog(x), std::log(x)));
    }
    EXPECT_LE(worst, 2);
}

TEST(PortableLog, ExactWhereTheAnswerIsAndPolesAndNaNsAsTheLibraryHasThem) {
    EXPECT_EQ(portableLog(1.0), 0.0);
    EXPECT_EQ(portableLog(0.0), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(portableLog(-3.0), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(portableLog(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(portableLog(std::nan(""))));
    EXPECT_EQ(portableLog(0.5), -portableLog(2.0));
}

}  // namespace
