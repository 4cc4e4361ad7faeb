// The players' highlight colours and brightness ramps: each player's own
// colour index, the neutral colour past the table or for an index out of range.
#include <gtest/gtest.h>

#include <memory>

#include "battle/screen/screen_composition.h"
#include "battle_world.h"
#include "engine/pixel_format.h"
#include "global_heap.h"
#include "world/player_table.h"

namespace {

TEST(SelectionColours, EachPlayerTakesItsColoursShadesAndRampsTheNeutralOneTheRest) {
    ensureHeap();  // the player table comes from the heap, whichever test runs first
    BattleWorld world;
    ASSERT_EQ(world.table.allocate(3), 1);
    world.table.info(0)->colour = 2;   // (0, 128, 255) (0, 80, 160) (0, 32, 64)
    world.table.info(1)->colour = 0;   // (255, 64, 255) ...
    world.table.info(2)->colour = 12;  // out of range: neutral
    auto video = std::make_unique<cVideoControl>();
    calcSelectionSubpalettes(*video, tPixelFormat::rgb565());
    const struct {
        int player;
        uint16_t shades[3];
    } cases[] = {
        {0, {0x041F, 0x0294, 0x0108}},
        {1, {0xFA1F, 0xA154, 0x4088}},
        {2, {0xE71C, 0x8C71, 0x39C7}},
        {3, {0xE71C, 0x8C71, 0x39C7}},  // past the players: neutral
        {8, {0xE71C, 0x8C71, 0x39C7}},
    };
    for (const auto& c : cases)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(video->highlightColours[k][c.player], c.shades[k]) << c.player << " " << k;
    // Player 1's ramps, level 8 first: the full colour at its top, an eighth
    // of it at level 1; entry 0 stays black.
    const auto& ramps = video->brightnessRamps[1];
    EXPECT_EQ(ramps[0][255], 0xFA1F);
    EXPECT_EQ(ramps[7][255], 0x1843) << "(31, 8, 31)";
    EXPECT_EQ(ramps[0][128], 0x8110) << "(128, 32, 128)";
    EXPECT_EQ(ramps[0][0], 0);
    // The base colours follow the colour indices, whoever has them.
    EXPECT_EQ(video->playerColours[0], 0xFA1F);
    EXPECT_EQ(video->playerColours[2], 0x041F);
}

TEST(SelectionColours, RampsTakeTheScreensFormat) {
    ensureHeap();
    BattleWorld world;
    ASSERT_EQ(world.table.allocate(1), 1);
    world.table.info(0)->colour = 1;  // (255, 48, 48)
    auto video = std::make_unique<cVideoControl>();
    calcSelectionSubpalettes(*video, tPixelFormat::rgb555());
    EXPECT_EQ(video->brightnessRamps[0][0][255], 0x7CC6) << "(31, 6, 6) in 5-5-5";
    EXPECT_EQ(video->highlightColours[0][0], 0xF986) << "highlights stay 5-6-5";
}

}  // namespace
