// The battle map block's check of the critters' area on maps that are not
// square: columns are bounded by the map's width, rows by its height.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/byte_codec.h"
#include "base/save_body.h"
#include "save/save_blocks.h"
#include "world/map/battle_map.h"

namespace {

// Block 23 as a running battle writes it, with the critters' fields given.
std::vector<uint8_t> battleMapBlock(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h) {
    constexpr size_t kMinimapAndAlertBytes = 4 * 4 + 4096 + 48 + 120;
    constexpr size_t kTailBytes = 3 * 4;
    ByteBuffer b;
    b.i32(0);  // terrain set
    b.i32(width);
    b.i32(height);
    b.zeros(kMinimapAndAlertBytes);
    for (int32_t value : {5, 1, 2, 3, x, y, w, h}) b.i32(value);  // cap, count, pace, revolt, area
    b.zeros(kTailBytes);
    return b.data();
}

TEST(BattleMapBlock, TheCritterAreaIsBoundedByTheWidthAcrossAndTheHeightDown) {
    cBattleMap* const savedMap = battleMap;
    battleMap = nullptr;  // the block's own sides bound the area
    const struct {
        const char* what;
        int32_t width, height, x, y, w, h;
        bool accepted;
        const char* why;
    } rows[] = {
        {"tall map, area low down", 64, 128, 10, 100, 20, 26, true, nullptr},
        {"tall map, area to the last row", 64, 128, 10, 120, 20, 8, true, nullptr},
        {"tall map, area past the last row", 64, 128, 10, 120, 20, 9, false, "its field hAbo is out of range"},
        {"tall map, column past the width", 64, 128, 65, 10, 0, 10, false, "its field xAbo is out of range"},
        {"tall map, area past the width", 64, 128, 50, 10, 15, 10, false, "its field wAbo is out of range"},
        {"wide map, area far right", 128, 64, 100, 10, 26, 20, true, nullptr},
        {"wide map, row past the height", 128, 64, 10, 65, 10, 0, false, "its field yAbo is out of range"},
        {"wide map, area past the height", 128, 64, 10, 50, 10, 15, false, "its field hAbo is out of range"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<uint8_t> block = battleMapBlock(row.width, row.height, row.x, row.y, row.w, row.h);
        tSaveCursor in{ByteReader(block.data(), block.size())};
        EXPECT_EQ(checkBattleMapBlock(in), row.accepted);
        if (row.why) {
            ASSERT_NE(in.refusedWhy, nullptr);
            EXPECT_STREQ(in.refusedWhy, row.why);
        }
    }
    battleMap = savedMap;
}

}  // namespace
