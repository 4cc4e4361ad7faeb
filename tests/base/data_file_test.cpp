/*
 * Checks the lookup of tagged sections in a data file, using images built in memory, written to a
 * temporary folder and opened again by path. The images come from DataFileWriter, and the damage
 * tests overwrite one 32-bit directory field with ByteWriter or cut the image short. Most lookups
 * go through firstByte, so the sections of an image start with different values and the result
 * tells which one was found. The last tests cover the problem messages and the helpers for file
 * size and 32-bit reads.
 */
#include "base/data_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/byte_codec.h"
#include "data_file_writer.h"
#include "test_support.h"

namespace {

// Works only where /proc exists. The iterator's own descriptor is open during the count and is
// included each time, so only the comparison of two results means anything.
int openDescriptors() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

// The first byte of the section that openDataSection found, or -1 when none.
int firstByte(const std::string& path, const char* tag) {
    std::FILE* f = openDataSection(path, tag);
    if (!f) return -1;
    int c = std::fgetc(f);
    std::fclose(f);
    return c;
}

// Two sections share the tag [STRING] and start with 1 and 9, so a lookup that took the last match
// would show.
std::vector<uint8_t> sampleImage() {
    DataFileWriter data;
    data.addSection("[STRING]", {1, 2, 3});
    data.addSection("[CONST_MENU]", {4, 5});
    data.addSection("[STRING]", {9});
    return data.image();
}

TEST(DataFile, FindsSectionsByExactTagFirstEntryWins) {
    testsupport::TempDir dir;
    testsupport::writeBytes(dir.file("Veskarn.dat"), sampleImage());
    const std::string path = dir.file("Veskarn.dat");

    EXPECT_EQ(firstByte(path, "[STRING]"), 1);
    EXPECT_EQ(firstByte(path, "[CONST_MENU]"), 4);
    EXPECT_EQ(firstByte(path, "[string]"), -1);
    EXPECT_EQ(firstByte(path, "[STRING"), -1);
    EXPECT_EQ(firstByte(path, "[MUSIC]"), -1);
    // The game spells file names in another case than the disk may have.
    EXPECT_EQ(firstByte(dir.file("VESKARN.DAT"), "[CONST_MENU]"), 4);
    EXPECT_EQ(firstByte(dir.file("missing.dat"), "[STRING]"), -1);
}

// The near misses are stored ahead of the real tag: a comparison over the stored tag's length
// alone would accept the empty tag and give 1 instead of 3.
TEST(DataFile, AStoredTagMatchesOnlyWhenEqualNeverAsAPrefix) {
    DataFileWriter data;
    data.addSection("", {1});
    data.addSection("[STR", {2});
    data.addSection("[STRING]", {3});
    testsupport::TempDir dir;
    const std::string path = dir.file("tags.dat");
    testsupport::writeBytes(path, data.image());
    EXPECT_EQ(firstByte(path, "[STRING]"), 3) << "neither the empty tag nor a prefix of it matches";
    EXPECT_EQ(firstByte(path, "[STR"), 2);
    EXPECT_EQ(firstByte(path, "[STRING]X"), -1) << "the requested tag may not run on past the stored one";
}

TEST(DataFile, RefusesDirectoriesThatDoNotFitTheFile) {
    const std::vector<uint8_t> good = sampleImage();
    // The second entry's offset field lies behind the 4-byte count, one whole entry and that
    // entry's own tag.
    const size_t entry1Offset = 4 + kDirectoryEntrySize + kSectionTagSize;
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    auto withU32 = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> image = good;
        ByteWriter(image).u32(at, v);
        return image;
    };
    // Counts and offsets are signed: 0xFFFFFFFF reads as -1 and 0xFFFFFFF0 as -16. The huge count
    // no longer fits 32 bits once multiplied by the entry size, so a careless size check could
    // wrap and pass.
    const Case cases[] = {
        {"empty file", {}},
        {"count 0", withU32(0, 0)},
        {"negative count", withU32(0, 0xFFFFFFFFu)},
        {"huge count", withU32(0, 0x7FFFFFFFu)},
        {"count beyond the file", withU32(0, 1000)},
        {"truncated directory", std::vector<uint8_t>(good.begin(), good.begin() + 4 + 36 + 20)},
        {"offset past the end", withU32(entry1Offset, uint32_t(good.size() + 1))},
        {"negative offset", withU32(entry1Offset, 0xFFFFFFF0u)},
    };
    testsupport::TempDir dir;
    const std::string path = dir.file("bad.dat");
    // Taken before the loop as the reference: a lookup that gives up after opening the file must
    // still close it.
    const int descriptors = openDescriptors();
    for (const Case& c : cases) {
        testsupport::writeBytes(path, c.image);
        EXPECT_EQ(openDataSection(path, "[CONST_MENU]"), nullptr) << c.what;
        EXPECT_EQ(openDescriptors(), descriptors) << c.what;
    }
}

TEST(DataFile, ADamagedEntryDoesNotHideTheSectionsAfterIt) {
    std::vector<uint8_t> image = sampleImage();
    const size_t entry0Offset = 4 + kSectionTagSize;
    testsupport::TempDir dir;
    const std::string path = dir.file("Veskarn.dat");
    for (uint32_t bad : {uint32_t(image.size() + 1), 0xFFFFFFF0u}) {
        ByteWriter(image.data(), image.size()).u32(entry0Offset, bad);
        testsupport::writeBytes(path, image);
        EXPECT_EQ(firstByte(path, "[CONST_MENU]"), 4) << bad;
        // An intact [STRING] starting with 9 is still in the image, yet the search ends at the
        // first entry with that tag.
        EXPECT_EQ(firstByte(path, "[STRING]"), -1) << "the damaged entry itself is refused";
    }
}

TEST(DataFile, SectionProblemsNameTheFileAndTheSection) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Veskarn.dat");
    EXPECT_EQ(describeSectionProblem(path, "[STRING]"),
              "cannot open the data file " + path + ": No such file or directory");
    testsupport::writeBytes(path, sampleImage());
    EXPECT_EQ(describeSectionProblem(path, "[MUSIC]"),
              "the data file " + path + " has no readable section [MUSIC]");
    // The section is intact here and still reported as damaged, so the description means something
    // only after an open has failed.
    EXPECT_EQ(describeSectionProblem(path, "[STRING]"),
              "the section [STRING] of the data file " + path + " is damaged");
}

TEST(DataFile, FileSizeKeepsThePosition) {
    testsupport::TempDir dir;
    testsupport::writeBytes(dir.file("f"), std::vector<uint8_t>(300, 7));
    std::FILE* f = std::fopen(dir.file("f").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Away from both ends, so a size taken by seeking would show: 300 if it stayed at the end, 0
    // if it rewound.
    std::fseek(f, 100, SEEK_SET);
    EXPECT_EQ(fileSize(f), 300);
    EXPECT_EQ(std::ftell(f), 100);
    std::fclose(f);
}

TEST(DataFile, ReadsLittleEndianAndReportsShortReads) {
    testsupport::TempDir dir;
    testsupport::writeBytes(dir.file("f"), {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 1});
    std::FILE* f = std::fopen(dir.file("f").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int32_t v = 0;
    EXPECT_TRUE(readInt32(f, v));
    EXPECT_EQ(v, 0x12345678);
    EXPECT_TRUE(readInt32(f, v));
    EXPECT_EQ(v, -2);
    // Two whole values use up eight of the nine bytes; the single one left is too short for a
    // third.
    EXPECT_FALSE(readInt32(f, v));
    std::fclose(f);
}

}  // namespace
