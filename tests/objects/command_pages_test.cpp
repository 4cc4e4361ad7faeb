/*
 * Builds command page sections in memory, writes them to a temporary data file and reads them back
 * through the real loader, so the writer and the reader are tested together. A loaded section
 * fills one table shared by the whole program, which lookups then read by type and page. Because
 * of that table, the fixture releases the pages before and after each test. A refused section must
 * leave the table as the last good load made it, and a lookup outside the table must give an empty
 * page.
 */
#include "objects/command_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_page_writer.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "test_support.h"

using testsupport::TempDir;

namespace {

constexpr const char* kTag = "[COMMAND_PAGES]";

class CommandPagesTest : public testing::Test {
protected:
    void SetUp() override { releaseCommandPages(); }
    void TearDown() override { releaseCommandPages(); }

    // Passes on the reader's own result: 1 when the section was taken, 0 when it was refused. A
    // second call in one test loads over the pages already in use.
    int load(const std::vector<uint8_t>& section) {
        DataFileWriter data;
        data.addSection(kTag, section);
        const std::string path = dir_.file("pages.dat");
        EXPECT_TRUE(data.write(path));
        return readCommandPages(path, kTag);
    }
    // Copies only the first count ids, so an unused or out-of-range page comes back as an empty
    // vector.
    static std::vector<uint16_t> ids(int32_t type, int32_t page) {
        const tCommandPage& p = commandPage(type, page);
        return {p.ids, p.ids + p.count};
    }

    TempDir dir_;
};

std::vector<uint8_t> section(const std::vector<tCommandPagesDef>& defs) {
    CommandPageWriter w;
    for (const tCommandPagesDef& d : defs) w.add(d);
    return w.build();
}

// Sits on the limits: the highest type id taken, a full page of twelve, and the lowest and highest
// command ids, 17 and 495. The empty third page shows that a gap does not shift the fourth.
const tCommandPagesDef kGood = {383, {std::vector<uint16_t>{17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 495},
                                      {139}, {}, {34, 17}}};

TEST_F(CommandPagesTest, EachPageReadsBackAtItsOwnPlaceAndOtherTypesStayEmpty) {
    ASSERT_EQ(load(section({{0, {std::vector<uint16_t>{17}, {}, {}, {}}}, kGood})), 1);
    EXPECT_EQ(ids(383, 0), kGood.pages[0]) << "twelve ids, 17 and 495 both in range";
    EXPECT_EQ(ids(383, 1), kGood.pages[1]);
    EXPECT_TRUE(ids(383, 2).empty());
    EXPECT_EQ(ids(383, 3), kGood.pages[3]);
    EXPECT_EQ(ids(0, 0), std::vector<uint16_t>{17});
    EXPECT_TRUE(ids(1, 0).empty());
    // Types 384 and -1 and pages 4 and -1 lie just outside the table on either side.
    EXPECT_EQ(commandPage(384, 0).count, 0);
    EXPECT_EQ(commandPage(-1, 0).count, 0);
    EXPECT_EQ(commandPage(383, 4).count, 0);
    EXPECT_EQ(commandPage(383, -1).count, 0);
}

TEST_F(CommandPagesTest, BadRecordsAreRefusedAndLeaveThePagesInUse) {
    const std::vector<uint16_t> thirteen = {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    std::vector<uint8_t> shortSection = section({kGood});
    // The count still announces one whole record, but its last byte is gone.
    shortSection.pop_back();
    std::vector<uint8_t> hugeCount = section({kGood});
    hugeCount[0] = 0xFF;  // 255 records announced, one present
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a page of 13 commands", section({{5, {std::vector<uint16_t>{}, {}, {}, thirteen}}})},
        {"command id 16", section({{5, {std::vector<uint16_t>{16}, {}, {}, {}}}})},
        {"command id 496", section({{5, {std::vector<uint16_t>{17}, {496}, {}, {}}}})},
        {"type id 384", section({{384, {std::vector<uint16_t>{17}, {}, {}, {}}}})},
        {"type id -1", section({{-1, {std::vector<uint16_t>{17}, {}, {}, {}}}})},
        {"a record cut short", shortSection},
        {"more records than the section holds", hugeCount},
    };
    // Good pages must be in place first, or there would be nothing for a refused load to spoil.
    ASSERT_EQ(load(section({kGood})), 1);
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.bytes), 0) << c.what;
        EXPECT_EQ(ids(383, 0), kGood.pages[0]) << c.what;
        // Most bad records name type 5, so an id here would mean that part of a refused section
        // was stored.
        EXPECT_TRUE(ids(5, 0).empty() && ids(5, 3).empty()) << c.what;
    }
}

// Every unit and building type the demo plays with has a first page, and each
// page fits the side panel.
TEST_F(CommandPagesTest, TheDemoGivesEveryUnitAndBuildingTypeItsPages) {
    const std::vector<tCommandPagesDef> demo = demoCommandPages();
    // The reader refuses a section for a single bad record, so a result of 1 already shows that no
    // demo page exceeds twelve commands or holds an id outside 17 to 495.
    ASSERT_EQ(load(section(demo)), 1);
    for (int32_t type : {0, 1, 2, 4, 5, 6, 8, 10, 25, 26, 29, 30, 31, 32, 33, 13, 14, 37, 38, 21, 46, 20})
        EXPECT_GT(commandPage(type, 0).count, 0) << "type " << type;
    EXPECT_EQ(ids(0, 1), std::vector<uint16_t>{139}) << "a waiting order can be left";
    EXPECT_GT(commandPage(0, 2).count, 0) << "the builders' build menus";
    EXPECT_GT(commandPage(25, 3).count, 0);
}

}  // namespace
