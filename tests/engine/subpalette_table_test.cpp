// Loading, looking up and refusing "[SUBPALETA]" sections.
#include "engine/subpalette_table.h"

#include <gtest/gtest.h>

#include "base/byte_codec.h"
#include "data_file_writer.h"
#include "sprite_bank_writer.h"
#include "test_support.h"

namespace {

// A record holds a x b palettes of 256 colours that count up from first, so a colour's value tells
// its place. Palette k of a record starting at 0 begins with k x 256.
SubpaletteRecord record(int key, int a, int b, uint16_t first) {
    SubpaletteRecord r{key, a, b, std::vector<uint16_t>(size_t(a * b * 256))};
    for (size_t i = 0; i < r.colours.size(); ++i) r.colours[i] = uint16_t(first + i);
    return r;
}

class SubpaletteTableTest : public testing::Test {
protected:
    std::string write(const std::vector<uint8_t>& good, const std::vector<uint8_t>& bad) {
        DataFileWriter data;
        data.addSection("[SUBPALETA]", good);
        data.addSection("[BAD]", bad);
        const std::string path = dir.file("data.dat");
        EXPECT_TRUE(data.write(path));
        return path;
    }
    testsupport::TempDir dir;
    cSubpaletteTable table;
};

TEST_F(SubpaletteTableTest, FindsTheFirstRecordOfAKeyAndItsPalettes) {
    EXPECT_EQ(table.find(5), -1) << "an empty table";
    // Two records share key 7. A search must return the earlier one, while the later one can still
    // be reached by its index, where its second colour is 901.
    const std::vector<uint8_t> good =
        buildSubpaletteSection({record(7, 1, 1, 100), record(kInterfaceSubpaletteKey, 1, 8, 0), record(7, 1, 1, 900)});
    const std::string path = write(good, good);
    ASSERT_EQ(table.load(path, "[SUBPALETA]"), 1);
    EXPECT_EQ(table.find(7), 0);
    EXPECT_EQ(table.find(kInterfaceSubpaletteKey), 1);
    EXPECT_EQ(table.find(8), -1);
    EXPECT_EQ(table.palette(1, 3)[0], 3 * 256) << "player colour k's palette";
    EXPECT_EQ(table.palette(2, 0)[1], 901);
    ASSERT_EQ(table.load(path, "[SUBPALETA]"), 1) << "loading twice replaces the first load";
    EXPECT_EQ(table.count(), 3);
}

TEST_F(SubpaletteTableTest, RecordsOutsideTheColourDataAreRefused) {
    const std::vector<uint8_t> good = buildSubpaletteSection({record(1, 1, 2, 0)});
    const struct {
        size_t offset;
        int32_t value;
    } damages[] = {{0, 1 << 28}, {0, -1}, {4, 1 << 30}, {8, 4096}, {16, 2}, {20, 3}, {8, 1}, {16, 0x38000000}};
    for (const auto& d : damages) {
        std::vector<uint8_t> bad = good;
        ByteWriter(bad.data(), bad.size()).i32(d.offset, d.value);
        // With both factors this large, a x b x 256 exceeds 64 bits. A size check that multiplied
        // first could see a small wrapped result and accept the record.
        if (d.value == 0x38000000) ByteWriter(bad.data(), bad.size()).i32(20, 0x38383838);  // a product past 64 bits
        const std::string path = write(good, bad);
        // The good section is loaded before each bad one, so a count of 0 afterwards proves that a
        // refused load clears the table.
        ASSERT_EQ(table.load(path, "[SUBPALETA]"), 1);
        EXPECT_EQ(table.load(path, "[BAD]"), 0) << "field at " << d.offset;
        EXPECT_EQ(table.count(), 0);
    }
    EXPECT_EQ(table.load(dir.file("missing.dat"), "[SUBPALETA]"), 0);
}

}  // namespace
