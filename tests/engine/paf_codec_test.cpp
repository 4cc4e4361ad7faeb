// The PAF frame codec: every opcode against a hand-written reference, skip
// runs, index packing, refused payloads and the encoder's round trip.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/byte_codec.h"
#include "engine/paf_codec.h"
#include "paf_writer.h"

namespace {

// Colour i paints {10i, 10i + 1, 10i + 2, 10i + 3} (TL, TR, BL, BR), so a
// pixel shows which colour and which corner it took.
std::vector<uint16_t> numberedColours() {
    // Four entries per colour, so colour i starts at 4 * i. Even index 0xFFF gives 40950, which
    // still fits in 16 bits, so no value wraps around.
    std::vector<uint16_t> table(kPafColourTableSize);
    for (int i = 0; i < kPafColours; ++i) {
        for (int corner = 0; corner < 4; ++corner) table[size_t(4 * i + corner)] = uint16_t(10 * i + corner);
    }
    return table;
}

// Starts at 1, so the colours painted from these lists have values of 10 or more and cannot be
// confused with the small numbers the tests fill frames with beforehand.
std::vector<uint16_t> firstIndices(int count) {
    std::vector<uint16_t> indices;
    for (int i = 1; i <= count; ++i) indices.push_back(uint16_t(i));
    return indices;
}

TEST(PafCodec, EveryOpcodePaintsItsQuartersAsTheReferenceTableSays) {
    // How many colour indices each opcode takes. A 4x4 block has four 2x2 quarters; one painted
    // with a single colour costs 1 index, one split into pixels costs 4. Opcode 6 splits one
    // quarter: 4 + 3 = 7. Opcode 10 splits two: 1 + 1 + 4 + 4 = 10. Opcode 1 spreads a single
    // colour over the whole block, and opcode 0 takes none.
    constexpr int kCounts[15] = {0, 1, 4, 3, 3, 3, 7, 7, 7, 7, 10, 10, 10, 10, 16};
    // One 4x4 block per opcode, colours 1, 2, 3... taken in order.
    const std::array<uint16_t, 16> reference[15] = {
        {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
        {10, 11, 10, 11, 12, 13, 12, 13, 10, 11, 10, 11, 12, 13, 12, 13},
        {10, 11, 20, 21, 12, 13, 22, 23, 30, 31, 40, 41, 32, 33, 42, 43},
        {10, 11, 20, 21, 12, 13, 22, 23, 30, 31, 30, 31, 32, 33, 32, 33},
        {10, 11, 20, 21, 12, 13, 22, 23, 10, 11, 30, 31, 12, 13, 32, 33},
        {10, 11, 10, 11, 12, 13, 12, 13, 20, 21, 30, 31, 22, 23, 32, 33},
        {10, 21, 50, 51, 32, 43, 52, 53, 60, 61, 70, 71, 62, 63, 72, 73},
        {10, 11, 20, 31, 12, 13, 42, 53, 60, 61, 70, 71, 62, 63, 72, 73},
        {10, 11, 20, 21, 12, 13, 22, 23, 30, 31, 40, 51, 32, 33, 62, 73},
        {10, 11, 20, 21, 12, 13, 22, 23, 30, 41, 70, 71, 52, 63, 72, 73},
        {10, 11, 20, 21, 12, 13, 22, 23, 30, 41, 70, 81, 52, 63, 92, 103},
        {10, 21, 50, 51, 32, 43, 52, 53, 60, 71, 100, 101, 82, 93, 102, 103},
        {10, 21, 50, 61, 32, 43, 72, 83, 90, 91, 100, 101, 92, 93, 102, 103},
        {10, 11, 20, 31, 12, 13, 42, 53, 60, 61, 70, 81, 62, 63, 92, 103},
        {10, 21, 50, 61, 32, 43, 72, 83, 90, 101, 130, 141, 112, 123, 152, 163},
    };
    const auto colours = numberedColours();
    for (uint8_t opcode = 0; opcode < 15; ++opcode) {
        const auto payload = encodePafBlocks({{opcode, 0, firstIndices(kCounts[opcode])}});
        // The 7 is no value of the colour table, so opcode 0, which must leave its block alone,
        // can be told from one that paints.
        std::vector<uint16_t> frame(16, 7);
        ASSERT_TRUE(decodePafFrame(frame.data(), payload.data(), payload.size(), colours.data(), 4, 4));
        EXPECT_EQ(std::vector<uint16_t>(reference[opcode].begin(), reference[opcode].end()), frame)
            << "opcode " << int(opcode);
    }
}

TEST(PafCodec, AZeroColourOffsetLeavesThePictureAsItWas) {
    const auto colours = numberedColours();
    // The table holds only values ending in 0 to 3, so a 5 that is still there was not repainted.
    std::vector<uint16_t> frame(64, 5);
    const auto payload = encodeUnchangedPafFrame();
    ASSERT_TRUE(decodePafFrame(frame.data(), payload.data(), payload.size(), colours.data(), 8, 8));
    EXPECT_EQ(frame, std::vector<uint16_t>(64, 5));
}

TEST(PafCodec, SkipRunsCoverThreeToEighteenBlocksAndCarryIntoTheNextRow) {
    const auto colours = numberedColours();
    // 8 blocks a row, 3 rows. Skip 3, paint, skip 18 (over the row ends),
    // paint: the painted blocks are numbers 3 and 22.
    const auto payload = encodePafBlocks({{15, 0, {}}, {1, 0, {1}}, {15, 15, {}}, {1, 0, {2}}, {15, 0, {}}});
    std::vector<uint16_t> frame(32 * 12, 0);
    ASSERT_TRUE(decodePafFrame(frame.data(), payload.data(), payload.size(), colours.data(), 32, 12));
    std::vector<int> painted;
    for (int block = 0; block < 24; ++block) {
        const uint16_t topLeft = frame[size_t((block / 8) * 4 * 32 + (block % 8) * 4)];
        // Packs the block number and its top-left pixel into one value: block 3 in colour 1 gives
        // 310, block 22 in colour 2 gives 2220.
        if (topLeft != 0) painted.push_back(block * 100 + topLeft);
    }
    EXPECT_EQ(painted, (std::vector<int>{310, 2220}));
}

TEST(PafCodec, OpcodesTwoThenFourteenTakeTwentyIndicesFromThreeGroups) {
    const auto colours = numberedColours();
    auto indices = firstIndices(20);
    const std::vector<uint16_t> head(indices.begin(), indices.begin() + 4);
    const std::vector<uint16_t> tail(indices.begin() + 4, indices.end());
    const auto payload = encodePafBlocks({{2, 0, head}, {14, 0, tail}});
    // Four bytes of colour offset, one byte for two 4-bit opcodes, then the indices. Eight 12-bit
    // indices fill a group of 12 bytes, so 20 of them need three groups, 36 bytes, the last one
    // partly unused. The count below must still be 20 and not 24.
    EXPECT_EQ(payload.size(), 4u + 1u + 36u);
    EXPECT_EQ(countPafFrameIndices(payload.data(), payload.size(), 8, 4), 20);
    std::vector<uint16_t> frame(32, 0);
    ASSERT_TRUE(decodePafFrame(frame.data(), payload.data(), payload.size(), colours.data(), 8, 4));
    EXPECT_EQ(frame[4], 50) << "block 2 starts with colour 5's top-left";
    EXPECT_EQ(frame[3 * 8 + 7], 203) << "and ends with colour 20's bottom-right";
}

TEST(PafCodec, TwelveBitIndicesSurviveThePackingAtEveryPlace) {
    const auto colours = numberedColours();
    // Eight values fill one group exactly, so each place in the packing is used once. The bit
    // patterns differ, so a nibble lost or swapped between neighbours would show.
    const std::vector<uint16_t> high = {0xFFF, 0x800, 0x001, 0xABC, 0x123, 0xF0F, 0x0F0, 0xEDC};
    std::vector<PafBlock> blocks;
    for (uint16_t index : high) blocks.push_back({1, 0, {index}});
    const auto payload = encodePafBlocks(blocks);
    std::vector<uint16_t> frame(32 * 4, 0);
    ASSERT_TRUE(decodePafFrame(frame.data(), payload.data(), payload.size(), colours.data(), 32, 4));
    for (size_t i = 0; i < high.size(); ++i) EXPECT_EQ(frame[i * 4], uint16_t(10 * high[i])) << i;
}

TEST(PafCodec, PayloadsThatAskForMoreThanTheyHoldAreRefusedUntouched) {
    const auto colours = numberedColours();
    // 17 indices take three groups, so this payload is 4 + 1 + 36 = 41 bytes, and the cases below
    // each break it in one way.
    const auto good = encodePafBlocks({{14, 0, firstIndices(16)}, {1, 0, {3}}});
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
    };
    std::vector<Case> cases = {
        {"colours cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"opcodes cut short", std::vector<uint8_t>(good.begin(), good.begin() + 4)},
        {"colour offset past the end", good},
        {"colour offset inside the head", good},
        {"no colour offset at all", {1, 0}},
    };
    // The offset becomes 42, past the 41 bytes held. In the next case it is 2, which would place
    // the colours inside the 4-byte offset itself.
    storeLe<uint32_t>(cases[2].payload.data(), uint32_t(good.size() + 1));
    storeLe<uint32_t>(cases[3].payload.data(), 2);
    cases[3].payload.resize(4 + 1);  // too short for its colours, whatever the offset
    for (const Case& c : cases) {
        // The 9s must all survive: a payload has to be refused before its first block is painted,
        // not when the data runs out halfway.
        std::vector<uint16_t> frame(32, 9);
        EXPECT_FALSE(decodePafFrame(frame.data(), c.payload.data(), c.payload.size(), colours.data(), 8, 4))
            << c.what;
        EXPECT_EQ(frame, std::vector<uint16_t>(32, 9)) << c.what;
    }
    std::vector<uint16_t> frame(30, 0);
    EXPECT_FALSE(decodePafFrame(frame.data(), good.data(), good.size(), colours.data(), 6, 5)) << "not whole blocks";
}

TEST(PafCodec, ThePictureEncoderRoundTripsThroughTheDecoder) {
    const auto colours = numberedColours();
    constexpr int w = 40, h = 12;
    // One colour index for each 2x2 cell, 20 by 6 of them. The index changes every seven cells, so
    // changes fall inside 4x4 blocks as well as between them.
    std::vector<uint16_t> first((w / 2) * (h / 2)), second;
    for (size_t i = 0; i < first.size(); ++i) first[i] = uint16_t((i / 7) % 5);
    second = first;
    second[3] = 99;  // one block changes, the rest are skipped in runs
    // Shared by both passes on purpose. The second payload paints just the block that differs from
    // `first`, so it needs the first picture still in the frame.
    std::vector<uint16_t> frame(w * h, 0);
    for (const auto* cells : {&first, &second}) {
        const auto payload = encodePafPicture(*cells, cells == &second ? &first : nullptr, w, h);
        ASSERT_TRUE(decodePafFrame(frame.data(), payload.data(), payload.size(), colours.data(), w, h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Each pixel takes the corner of its cell's colour that matches its own place. In
                // the second picture, pixel (7, 1) lies in cell 3, which is 99, so it must be 990
                // + 2 + 1 = 993.
                const uint16_t cell = (*cells)[size_t((y / 2) * (w / 2) + x / 2)];
                ASSERT_EQ(frame[size_t(y * w + x)], 10 * cell + (y % 2) * 2 + x % 2) << x << "," << y;
            }
        }
    }
}

TEST(PafCodec, TheColourTableDithersAndSaturates) {
    std::vector<uint8_t> palette(kPafPaletteBytes, 0);
    palette[3] = 250;  // colour 1: red near the top
    palette[4] = 4;
    std::vector<uint16_t> table(kPafColourTableSize);
    buildPafColourTable(palette.data(), table.data());
    // Colour 0: +7, +3, +1, +5 stay below one step of 8 in red and blue, but
    // green (6 bits) steps at 4: 7 -> 1, 3 -> 0, 1 -> 0, 5 -> 1.
    EXPECT_EQ(table[0], 1 << 5);
    EXPECT_EQ(table[1], 0);
    EXPECT_EQ(table[3], 1 << 5);
    // Red stops at 255 and keeps its top five bits, 31. Green is 4 + 7 = 11, two steps of 4. Blue
    // is 0 + 7, below its step of 8.
    EXPECT_EQ(table[4], (31 << 11) | (2 << 5)) << "250 + 7 saturates at 255";
    // With five bits for green its step is 8 as well, so the same 11 now gives 1, and red moves
    // down to bit 10.
    buildPafColourTable(palette.data(), table.data(), 10, 5, 5);
    EXPECT_EQ(table[4], (31 << 10) | (1 << 5)) << "RGB 555";
}

TEST(PafCodec, CopyKeepsTheDestinationsRowPitch) {
    const std::vector<uint16_t> source = {1, 2, 3, 4, 5, 6};
    // Three rows of two pixels, 4 bytes each, followed by 2 bytes that belong to the destination.
    // The 0xEE fill shows whether the copy wrote into that gap.
    std::vector<uint8_t> destination(3 * (4 + 2), 0xEE);
    copyPafFrame(source.data(), destination.data(), 2, 2, 3);
    // Pixels are stored low byte first, so 1 becomes the bytes 1, 0. The gap after the last row
    // must be left alone too.
    const std::vector<uint8_t> expected = {1, 0, 2, 0, 0xEE, 0xEE, 3, 0, 4, 0, 0xEE, 0xEE, 5, 0, 6, 0, 0xEE, 0xEE};
    EXPECT_EQ(destination, expected);
}

}  // namespace
