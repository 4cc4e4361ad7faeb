// String and constant tables read from data file sections, and the checked
// section reading they share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "base/const_table.h"
#include "base/data_section.h"
#include "base/log_file.h"
#include "base/string_table.h"
#include "data_file_writer.h"
#include "global_heap.h"
#include "test_support.h"

namespace {

// A data file of the given sections in a temporary folder, the process heap,
// and a log that the tables can complain into.
class TableFixture : public ::testing::Test {
protected:
    // The tables report through the global logFile, so it is pointed at this fixture's log, whose
    // text the tests read back.
    void SetUp() override {
        log_.open(dir_.file("Veskarn.log"));
        logFile = &log_;
    }
    // Runs before the members are destroyed, so the global never points at a log that is gone.
    void TearDown() override { logFile = nullptr; }

    // The file name is the same on each call, so a test that writes in a loop must finish with one
    // file before it writes the next.
    std::string write(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& sections) {
        DataFileWriter data;
        for (const auto& s : sections) data.addSection(s.first, s.second);
        const std::string path = dir_.file("Veskarn.dat");
        EXPECT_TRUE(data.write(path));
        return path;
    }
    // Reads the file while log_ is still open, so the checks rely on each line having reached the
    // file by then.
    std::string logText() const { return testsupport::readFile(dir_.file("Veskarn.log")); }

    // Members are destroyed in reverse order: the log goes before its folder, and the heap goes
    // last. Tables are locals of the test bodies, so they are gone before any of these.
    GlobalHeap heap_;
    testsupport::TempDir dir_;
    cLogFile log_;
};

// A string section built field by field, so that it can be wrong.
std::vector<uint8_t> rawStrings(int32_t count, int32_t blobSize, const std::vector<int32_t>& offsets,
                                const std::string& blob) {
    // The layout is the count, the blob size, the offsets and then the blob. Nothing is
    // cross-checked here: a count of 1000 may be followed by a single offset.
    ByteBuffer w;
    w.i32(count);
    w.i32(blobSize);
    for (int32_t o : offsets) w.i32(o);
    w.bytes(blob.data(), blob.size());
    return std::move(w.data());
}

using StringTable = TableFixture;
using ConstTable = TableFixture;

TEST_F(StringTable, LoadsTextsOfItsSectionOnly) {
    // The longer tag comes first in the file, so a lookup that compared only the shared start
    // "[STRING" would stop at the wrong section.
    const std::string path = write({
        {"[STRING_MENU]", buildStringSection({"menu"})},
        {"[STRING]", buildStringSection({"Out of memory", "", "Ol\xE1 mundo"})},
    });
    cStringTable table;
    ASSERT_EQ(table.load(path, "[STRING]"), 1);
    ASSERT_EQ(table.count(), 3);
    EXPECT_STREQ(table[0], "Out of memory");
    EXPECT_STREQ(table[1], "");
    EXPECT_STREQ(table[2], "Ol\xE1 mundo");

    // Reloading replaces the texts and gives the old blocks back.
    ASSERT_EQ(table.load(path, "[STRING_MENU]"), 1);
    EXPECT_EQ(table.count(), 1);
    EXPECT_STREQ(table[0], "menu");
    // A loaded table holds two blocks. Two after the second load shows that the first pair was
    // freed; four would mean it was leaked.
    EXPECT_EQ(heap_.blocksInUse(), 2);
    table.release();
    EXPECT_EQ(heap_.blocksInUse(), 0);
}

TEST_F(StringTable, EmptySectionLoadsAndMissingSectionFails) {
    const std::string path = write({{"[STRING]", buildStringSection({})}});
    cStringTable table;
    // An empty section is a success with a count of 0, so callers have to tell it from a failure
    // by the return value and not by the count.
    EXPECT_EQ(table.load(path, "[STRING]"), 1);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.load(path, "[STRING_MENU]"), 0);
    EXPECT_EQ(table.load(dir_.file("nothing.dat"), "[STRING]"), 0);
}

TEST_F(StringTable, IndexOutsideTheTableGivesEmptyTextAndLogs) {
    const std::string path = write({{"[STRING]", buildStringSection({"a", "b"})}});
    cStringTable table;
    ASSERT_EQ(table.load(path, "[STRING]"), 1);
    // With two texts the valid indexes are 0 and 1, so 2 is the first one past the end. The result
    // is an empty string and not null, so it can be used as text without a check.
    EXPECT_STREQ(table[2], "");
    EXPECT_STREQ(table[-1], "");
    const std::string log = logText();
    EXPECT_NE(log.find("Text 2 asked for"), std::string::npos) << log;
    EXPECT_NE(log.find("Text -1 asked for"), std::string::npos) << log;
}

TEST_F(StringTable, RefusesDamagedSections) {
    // A blob of 4 bytes allows offsets 0 to 3, so 4 is the first bad one. The huge count needs
    // 0x40000000 * 4 = 2^32 bytes for its offsets, which is 0 in 32-bit arithmetic, so a size
    // check has to be done in wider numbers to refuse it.
    struct Case {
        const char* what;
        std::vector<uint8_t> section;
    } cases[] = {
        {"offset past the blob", rawStrings(2, 4, {0, 4}, std::string("abc\0", 4))},
        {"negative offset", rawStrings(1, 4, {-1}, std::string("abc\0", 4))},
        {"blob without final NUL", rawStrings(2, 4, {0, 2}, std::string("a\0bc", 4))},
        {"texts but no blob", rawStrings(1, 0, {0}, "")},
        {"blob larger than the file", rawStrings(1, 5, {0}, std::string("abc\0", 4))},
        {"offsets beyond the file", rawStrings(1000, 4, {0}, std::string("abc\0", 4))},
        {"negative count", rawStrings(-1, 4, {}, std::string("abc\0", 4))},
        {"negative size", rawStrings(1, -4, {0}, std::string("abc\0", 4))},
        {"huge count", rawStrings(0x40000000, 4, {0}, std::string("abc\0", 4))},
        {"header cut short", {1, 0, 0}},
    };
    cStringTable table;
    for (const Case& c : cases) {
        // A good section precedes the bad one so that a failed load must empty the table.
        const std::string path = write({{"[GOOD]", buildStringSection({"x", "y"})},
                                        {"[STRING]", c.section}});
        ASSERT_EQ(table.load(path, "[GOOD]"), 1) << c.what;
        EXPECT_EQ(table.load(path, "[STRING]"), 0) << c.what;
        EXPECT_EQ(table.count(), 0) << c.what;
        EXPECT_STREQ(table[0], "") << c.what;
        // Zero blocks means that both the good section's memory and whatever the failed load had
        // taken were given back.
        EXPECT_EQ(heap_.blocksInUse(), 0) << c.what;
    }
}

// A section ends where the next one begins: a count its own bytes cannot
// hold is refused even when the file holds enough after it.
TEST_F(ConstTable, ASectionCutShortIsRefusedThoughTheNextSectionFollows) {
    std::vector<uint8_t> shortSection = buildConstSection({1, 2, 3});
    // Eight bytes keep the count of 3 and the first value only. The two missing values could be
    // filled from the bytes of [NEXT], which is what the refusal must prevent.
    shortSection.resize(8);
    const std::string path = write({{"[CONST_HUM_640]", shortSection}, {"[NEXT]", buildConstSection({4, 5, 6, 7})},
                                    {"[LAST]", buildConstSection({1, 2})}});
    cConstTable table;
    EXPECT_EQ(table.load(path, "[CONST_HUM_640]"), 0);
    EXPECT_EQ(table.count(), 0);
    ASSERT_EQ(table.load(path, "[NEXT]"), 1) << "the section before the last one ends at the last one";
    EXPECT_EQ(table.count(), 4);
    ASSERT_EQ(table.load(path, "[LAST]"), 1);
    EXPECT_EQ(table.value32(1), 2);
}

TEST_F(ConstTable, ReadsThirtyTwoAndSixteenBitViews) {
    const std::string path =
        write({{"[CONST_MENU]", buildConstSection({0x00020001, int32_t(0xFFFE8000), -7})}});
    cConstTable table;
    ASSERT_EQ(table.load(path, "[CONST_MENU]"), 1);
    EXPECT_EQ(table.count(), 3);
    EXPECT_EQ(table.value32(0), 0x00020001);
    EXPECT_EQ(table.value32(2), -7);
    // Half i is the signed value at bytes 2i..2i+1 of the little-endian array.
    const int16_t halves[] = {1, 2, -32768, -2, -7, -1};
    // Entry 1 shows the split: 0xFFFE8000 has the low half 0x8000, which is -32768 at index 2, and
    // the high half 0xFFFE, which is -2 at index 3. The last entry, -7, gives -7 and then -1 from
    // its sign bits.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(table.value16(i), halves[i]) << i;

    // Three entries give the indexes 0 to 2 for whole values and 0 to 5 for halves, so 3 and 6 are
    // the first ones outside.
    EXPECT_EQ(table.value32(3), 0);
    EXPECT_EQ(table.value32(-1), 0);
    EXPECT_EQ(table.value16(6), 0);
    EXPECT_EQ(table.value16(-1), 0);

    // A moved half leaves its neighbour alone; a half outside is refused.
    table.setValue16(3, 300);
    // Half 3 is the upper part of entry 1 and half 4 the lower part of entry 2, so the writes
    // cover both positions within an entry.
    EXPECT_EQ(table.value16(3), 300);
    EXPECT_EQ(table.value16(2), -32768);
    table.setValue16(4, -5);
    EXPECT_EQ(table.value16(4), -5);
    EXPECT_EQ(table.value16(5), -1);
    table.setValue16(6, 9);
    table.setValue16(-1, 9);
    EXPECT_EQ(table.value32(0), 0x00020001);
    const std::string log = logText();
    EXPECT_NE(log.find("Constant 3 asked for"), std::string::npos) << log;
    EXPECT_NE(log.find("16-bit constant 6 asked for"), std::string::npos) << log;
}

// The one lookup every screen uses: a read or a move outside the table, or
// without one, gives the fallback or does nothing, and logs nothing (a
// screen may ask before its table is read); a move shifts its half alone.
TEST_F(ConstTable, TheOneLookupBoundsEveryReadAndMove) {
    // The table is a process-wide pointer. It is put back at the end because the table installed
    // below is a local of this test and must not be reachable after it.
    cConstTable* const kept = constants;
    constants = nullptr;
    EXPECT_EQ(constant32(0, 7), 7);
    EXPECT_EQ(constant16(0), 0);
    EXPECT_FALSE(hasConstant(0));
    shiftConstant16(0, 5);

    const std::string path = write({{"[CONST_MENU]", buildConstSection({0x00020001, int32_t(0xFFFE8000), -7})}});
    cConstTable table;
    ASSERT_EQ(table.load(path, "[CONST_MENU]"), 1);
    constants = &table;
    const struct {
        int32_t entry;
        bool held;
    } entries[] = {{-1, false}, {0, true}, {2, true}, {3, false}};
    for (const auto& e : entries) {
        EXPECT_EQ(hasConstant(e.entry), e.held) << e.entry;
        // No entry holds 99, so a fallback cannot be mistaken for a stored value. The table itself
        // is asked only for held entries, because its own accessor logs an index outside and would
        // spoil the log check below.
        EXPECT_EQ(constant32(e.entry, 99), e.held ? table.value32(e.entry) : 99) << e.entry;
    }
    // Index -1 is the delicate one: -1 / 2 truncates to 0 in C++, so a bound checked only on the
    // entry number would let it through to entry 0.
    const struct {
        int32_t index;
        int16_t value;
    } halves[] = {{-2, 0}, {-1, 0}, {0, 1}, {3, -2}, {5, -1}, {6, 0}};
    for (const auto& h : halves) EXPECT_EQ(constant16(h.index), h.value) << h.index;

    shiftConstant16(3, 10);
    // Half 3 held -2, and -2 + 10 = 8. The addition must not carry into or borrow from half 2.
    EXPECT_EQ(table.value16(3), 8);
    EXPECT_EQ(table.value16(2), -32768) << "its neighbour stays";
    for (int32_t outside : {-1, -2, 6, 7}) shiftConstant16(outside, 10);
    EXPECT_EQ(table.value32(0), 0x00020001) << "a move outside the table lands nowhere";
    EXPECT_EQ(table.value32(2), -7);
    const std::string log = logText();
    EXPECT_EQ(log.find("16-bit constant"), std::string::npos) << log;
    EXPECT_EQ(log.find("Constant"), std::string::npos) << log;
    constants = kept;
}

TEST_F(ConstTable, EmptyLoadsAndBadSectionsAreRefused) {
    ByteBuffer huge;
    // This count times 4 bytes is 2^32, which would wrap to 0 in 32 bits and look as if it fitted.
    huge.i32(0x40000000);
    huge.i32(1);
    ByteBuffer negative;
    negative.i32(-1);
    ByteBuffer beyond;  // claims three values, holds two
    beyond.i32(3);
    beyond.i32(1);
    beyond.i32(2);
    const std::string path = write({
        {"[GOOD]", buildConstSection({5, 6})},
        {"[EMPTY]", buildConstSection({})},
        {"[HUGE]", huge.data()},
        {"[NEGATIVE]", negative.data()},
        {"[BEYOND]", beyond.data()},
    });
    cConstTable table;
    EXPECT_EQ(table.load(path, "[EMPTY]"), 1);
    EXPECT_EQ(table.count(), 0);
    for (const char* tag : {"[HUGE]", "[NEGATIVE]", "[BEYOND]", "[MISSING]"}) {
        // Loading two good values first makes the zero count below meaningful: the failed load has
        // to empty a filled table.
        ASSERT_EQ(table.load(path, "[GOOD]"), 1);
        EXPECT_EQ(table.load(path, tag), 0) << tag;
        EXPECT_EQ(table.count(), 0) << tag;
        EXPECT_EQ(heap_.blocksInUse(), 0) << tag;
    }
}

using DataSection = TableFixture;

TEST_F(DataSection, CountsAndBlobsMustFitWhatTheFileStillHolds) {
    ByteBuffer b;
    b.i32(2);    // two 4-byte items
    b.i32(0);
    b.i32(0);
    b.i32(3);    // a blob of three bytes
    b.bytes("abc", 3);
    b.i32(100);  // a blob that does not fit
    const std::string path = write({{"[S]", b.data()}});

    cDataSection section(path, "[S]");
    ASSERT_TRUE(section.isOpen());
    int32_t count = 0;
    // The arguments after the count are the largest count allowed and the bytes each item takes.
    // Here 2 is exactly the maximum, and 2 * 4 = 8 bytes are still in the section.
    ASSERT_TRUE(section.readCount(count, 2, 4, "item count"));
    EXPECT_EQ(count, 2);
    uint8_t items[8];
    ASSERT_TRUE(section.readBytes(items, sizeof items));
    int32_t size = 0;
    // The 2 asks for two extra bytes after the data. They end the text for the string comparison
    // below, while the reported size stays 3.
    uint8_t* blob = section.readBlob(size, 2, "blob");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(blob)), "abc") << "the extra bytes are zeros";
    // The blob belongs to the caller, who returns it to memoryHeap.
    memoryHeap.free(blob);
    // The size field says 100 but is the last thing in the section, so no byte of the blob is
    // there.
    EXPECT_EQ(section.readBlob(size, 0, "second blob"), nullptr);
    EXPECT_FALSE(section.isOpen()) << "a refusal closes the section";

    struct Case {
        int32_t max;
        int64_t itemBytes;
        const char* reason;
    };
    const Case cases[] = {
        {1, 4, "item count 2 outside 0..1"},
        {2, 100, "section too short for 2 item count"},
    };
    // A refusal closes its section, so each case opens a new one and reads the same count of 2.
    // The second case needs 2 * 100 bytes, while only 19 follow the count.
    for (const Case& c : cases) {
        cDataSection again(path, "[S]");
        EXPECT_FALSE(again.readCount(count, c.max, c.itemBytes, "item count")) << c.reason;
    }
    // The reading callback would return 1, so the 0 shows that the missing section alone decided
    // the result.
    EXPECT_EQ(loadSection(path, "[MISSING]", [](cDataSection&) { return 1; }, [] {}), 0);
    const std::string log = logText();
    for (const char* reason : {"second blob size 100 does not fit the file", cases[0].reason, cases[1].reason,
                               "has no readable section [MISSING]"})
        EXPECT_NE(log.find(reason), std::string::npos) << reason << "\n" << log;
    EXPECT_NE(log.find("Error: section [MISSING] of " + path + " refused"), std::string::npos) << log;
}

}  // namespace
