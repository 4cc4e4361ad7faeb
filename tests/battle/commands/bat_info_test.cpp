// The battle information block: its defaults and its saved form.
#include "battle/commands/bat_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Checks the battle block's defaults, its byte layout when saved, and the refusal of saved values
// out of range. filled() supplies a valid block with recognisable values, several at the edge of
// their range, and resets it first so that no field is left undefined. The layout test writes and
// reads that block back, while the refusal test spoils one field at a time and expects the target
// block to stay unchanged.
tBatInfo filled() {
    tBatInfo info;
    resetBatInfo(info);
    info.speedRequests[9] = 3;
    info.effectiveSpeed = 2;
    info.netStats.lossWindow[3] = 1;
    info.netStats.avgLatency = 12.5f;
    info.quit = 1;
    info.windDir = 15;
    info.windForce = 99;
    info.paused = 1;
    info.pausingPlayer = 4;
    info.tickLimit = 1234;
    info.missileCount = 2;
    info.missileIds[1] = 0x0BEF;
    info.missileMarks[7] = -1;
    info.stepPhase = 31;
    info.targetQuarter = 3;
    info.lastFrameTime = 0x12345678;
    return info;
}

TEST(BatInfo, StartsWithNoRequestsNoPauseAndNoTickLimit) {
    // The block is packed: the checks take its fields by value (+).
    tBatInfo info;
    // Fills the block with a pattern that matches none of the expected defaults, so a field that
    // the reset skips shows up.
    std::memset(&info, 0x55, sizeof info);
    resetBatInfo(info);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(+info.speedRequests[i], -1);
    // Players are numbered 0 to 7, so 8 stands for nobody.
    EXPECT_EQ(+info.pausingPlayer, 8);
    EXPECT_EQ(+info.fpsMin, 1000);
    EXPECT_EQ(+info.tickLimit, 0x7FFFFFFF);
    EXPECT_EQ(+info.paused, 0);
    EXPECT_EQ(+info.missileCount, 0);
}

TEST(BatInfo, SavedFormIsTheExactLayoutAndReadsBack) {
    const tBatInfo info = filled();
    uint8_t bytes[kBatInfoBytes];
    writeBatInfo(info, bytes);
    // Fields at their offsets, little-endian.
    EXPECT_EQ(bytes[36], 3);               // speedRequests[9]
    EXPECT_EQ(bytes[80 + 3], 1);           // netStats.lossWindow[3]
    EXPECT_EQ(bytes[230], 1);              // quit
    EXPECT_EQ(bytes[314], 1234 & 0xFF);    // tickLimit
    // The id 0x0BEF is stored low byte first, so 0xEF comes before 0x0B.
    EXPECT_EQ(bytes[324], 0xEF);           // missileIds[1]
    EXPECT_EQ(bytes[402], 0x78);           // lastFrameTime
    tBatInfo back;
    ASSERT_EQ(readBatInfo(bytes, kBatInfoBytes, back), 1);
    // Comparing raw memory works because the block is packed: there are no padding bytes with
    // undefined contents.
    EXPECT_EQ(std::memcmp(&back, &info, sizeof info), 0);
}

TEST(BatInfo, ASavedBlockOutOfRangeIsRefusedAndLeavesTheBlockAsItWas) {
    // Each entry moves one field just outside its range: filled() holds the accepted windDir 15
    // and windForce 99, and 16 and 100 are refused. The missile id counts because filled() lists
    // two missiles, which makes index 1 a listed one.
    const std::function<void(tBatInfo&)> breaks[] = {
        [](tBatInfo& i) { i.speedRequests[0] = 5; },  [](tBatInfo& i) { i.speedRequests[15] = -2; },
        [](tBatInfo& i) { i.effectiveSpeed = 5; },    [](tBatInfo& i) { i.windDir = 16; },
        [](tBatInfo& i) { i.windForce = 100; },       [](tBatInfo& i) { i.pausingPlayer = 9; },
        [](tBatInfo& i) { i.missileCount = 9; },      [](tBatInfo& i) { i.stepPhase = 32; },
        [](tBatInfo& i) { i.targetQuarter = -1; },    [](tBatInfo& i) { i.countTo4 = 4; },
        // A listed missile names an object of the pool and is taken over or not.
        [](tBatInfo& i) { i.missileIds[1] = 4096; },  [](tBatInfo& i) { i.missileMarks[0] = 2; },
    };
    const tBatInfo kept = filled();
    int k = 0;
    for (const auto& breakIt : breaks) {
        // A fresh valid block each time, so a refusal can only come from the one field just
        // broken.
        tBatInfo bad = filled();
        breakIt(bad);
        uint8_t bytes[kBatInfoBytes];
        writeBatInfo(bad, bytes);
        tBatInfo target = kept;
        EXPECT_EQ(readBatInfo(bytes, kBatInfoBytes, target), 0) << k;
        // The bad block differs from kept in that field alone, so a reader that copied before
        // checking would be caught here.
        EXPECT_EQ(std::memcmp(&target, &kept, sizeof kept), 0) << k;
        ++k;
    }
    uint8_t bytes[kBatInfoBytes];
    writeBatInfo(kept, bytes);
    tBatInfo target = kept;
    // Valid contents, but one byte short of the full block.
    EXPECT_EQ(readBatInfo(bytes, kBatInfoBytes - 1, target), 0);
}

}  // namespace
