// The shown frame finds exactly the rows a new frame changes: an unchanged
// frame is not presented, a changed one only from its first to its last
// changed row, and a forgotten one in full.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/shown_frame.h"

namespace {

constexpr int kWidth = 8, kHeight = 10, kPitch = 12;  // the pitch holds unused pixels

std::vector<uint16_t> frameOf(uint16_t colour) { return std::vector<uint16_t>(size_t(kPitch) * kHeight, colour); }

TEST(ShownFrame, FindsTheBandOfChangedRowsAndKeepsTheNewFrame) {
    struct Case {
        // Each case sets out which rows change and the band expected for them. Rows 2 and 7 give
        // the band 2 to 7, with the unchanged rows 3 to 6 inside it; first and last are not looked
        // at when nothing changed.
        const char* what;
        std::vector<int> rows;  // rows given a new pixel at column 3
        bool changed;
        int first, last;
    } cases[] = {
        {"nothing changed", {}, false, 0, 0},
        {"the first row", {0}, true, 0, 0},
        {"the last row", {kHeight - 1}, true, kHeight - 1, kHeight - 1},
        {"one middle row", {4}, true, 4, 4},
        {"two rows apart", {2, 7}, true, 2, 7},
    };
    for (const Case& c : cases) {
        plat::ShownFrame shown;
        shown.reset(kWidth, kHeight);
        std::vector<uint16_t> frame = frameOf(0x1234);
        int first = -1, last = -1;
        ASSERT_TRUE(shown.take(frame.data(), kPitch, first, last)) << "the first frame is always new";
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, kHeight - 1);
        // The step from row to row is the pitch, not the width: row 7 has its changed pixel at 7 *
        // 12 + 3 = 87.
        for (int y : c.rows) frame[size_t(y) * kPitch + 3] = 0xF800;
        // Cleared so that the 0 and 9 left by the first take cannot pass for the result of the
        // second.
        first = last = -1;
        EXPECT_EQ(shown.take(frame.data(), kPitch, first, last), c.changed) << c.what;
        if (c.changed) {
            EXPECT_EQ(first, c.first) << c.what;
            EXPECT_EQ(last, c.last) << c.what;
        }
        for (int y : c.rows) EXPECT_EQ(shown.row(y)[3], 0xF800) << c.what << ": the kept frame is the new one";
        // A take keeps the frame it was given, so the same pixels have no difference left to find.
        EXPECT_FALSE(shown.take(frame.data(), kPitch, first, last)) << c.what << ": taken twice";
    }
}

TEST(ShownFrame, PixelsPastTheWidthAreNotPartOfTheFrame) {
    plat::ShownFrame shown;
    shown.reset(kWidth, kHeight);
    std::vector<uint16_t> frame = frameOf(0);
    int first = 0, last = 0;
    ASSERT_TRUE(shown.take(frame.data(), kPitch, first, last));
    // Index 5 * 12 + 8 = 68. A comparison over the whole pitch would report row 5 as changed.
    frame[size_t(5) * kPitch + kWidth] = 0xFFFF;  // the first unused pixel of row 5
    EXPECT_FALSE(shown.take(frame.data(), kPitch, first, last));
}

TEST(ShownFrame, AForgottenOrResizedFrameIsNewInEveryRow) {
    plat::ShownFrame shown;
    shown.reset(kWidth, kHeight);
    const std::vector<uint16_t> frame = frameOf(7);
    int first = 0, last = 0;
    ASSERT_TRUE(shown.take(frame.data(), kPitch, first, last));
    shown.forget();
    ASSERT_TRUE(shown.take(frame.data(), kPitch, first, last)) << "the window lost its picture";
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, kHeight - 1);
    // Eight rows now, so the last is 7. The buffer still holds ten, more than the take reads.
    shown.reset(kWidth, kHeight - 2);
    ASSERT_TRUE(shown.take(frame.data(), kPitch, first, last)) << "a new mode";
    EXPECT_EQ(last, kHeight - 3);
    EXPECT_FALSE(shown.take(frame.data(), kPitch - kPitch, first, last)) << "a pitch under the width is refused";
}

TEST(ShownFrame, ConvertsEachPixelThroughTheTableRowByRow) {
    // One entry for each 16-bit value, so no pixel can index past the end.
    std::vector<uint32_t> table(65536);
    // No entry is 0, which keeps converted pixels apart from the zeros that fill the output.
    for (uint32_t v = 0; v < table.size(); ++v) table[v] = v * 3 + 1;
    std::vector<uint16_t> frame = frameOf(0);
    // Each pixel tells its own place: the columns stay below 100, so no two pixels share a value.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kPitch; ++x) frame[size_t(y) * kPitch + size_t(x)] = uint16_t(y * 100 + x);
    // One more than the width and different from the input's 12, so a mix-up of the two pitches
    // shows.
    constexpr int kOutPitch = 9;
    std::vector<uint32_t> out(size_t(kOutPitch) * 3, 0);
    // Starts at input row 4 and converts three rows. Output column 2 of row 1 comes from input row
    // 5, whose value 502 becomes 502 * 3 + 1 = 1507.
    plat::convertRows(frame.data() + size_t(4) * kPitch, kPitch, out.data(), kOutPitch, kWidth, 3, table.data());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(out[size_t(y) * kOutPitch + size_t(x)], table[size_t((y + 4) * 100 + x)]) << x << "," << y;
        EXPECT_EQ(out[size_t(y) * kOutPitch + kWidth], 0u) << "past the width";
    }
}

}  // namespace
