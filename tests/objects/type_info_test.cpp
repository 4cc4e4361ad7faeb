/*
 * Takes type records through a full trip: they are built in memory, laid out as a section by
 * TypeSectionWriter, stored in a data file in a temporary folder and read back with readTypeInfo.
 * The tests then inspect typeInfoTable and the lookup functions over it, comparing them with the
 * records that went in. The table and the memory heap are global state, so the fixture sets both
 * up before a test and clears them after it. Refusals are tested by damaging one good section at
 * known byte offsets, while the plain record and colour tests need neither heap nor file.
 */
#include "objects/type_info.h"
#include "objects/voice_lines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/memory_heap.h"
#include "base/byte_codec.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "test_support.h"
#include "type_section_writer.h"

using testsupport::TempDir;

namespace {

// Drops every byte from offset n on (a section cut short).
void cutAt(std::vector<uint8_t>& s, size_t n) { s.erase(s.begin() + std::ptrdiff_t(n), s.end()); }

// Names the section both when it is written and when it is read, so the two sides of a test cannot
// drift apart.
constexpr const char* kTypeTag = "[INFOTIPO]";

// Tests that load a table use this fixture. Tests of a lone tTypeInfo or of the colour conversion
// use plain TEST, because they touch no global state.
class TypeInfoTest : public testing::Test {
protected:
    void SetUp() override {
        // One pool, sized in kilobytes: 8 * 1024 KB is 8 MB. The first argument of init is the
        // number of entries in this array.
        const int32_t sizesKb[1] = {8 * 1024};
        memoryHeap.init(1, sizesKb);
        // Tests count on starting without a table: one expects typeInfo(2) to be null before its
        // first load, another expects typeInfoTable to stay null after a refused one.
        releaseTypeInfo();
    }
    void TearDown() override {
        // The table goes first and the heap second, so that releaseTypeInfo does not run on a heap
        // whose memory has already been given back.
        releaseTypeInfo();
        memoryHeap.releaseAll();
    }

    // Writes one section into a data file of its own and reads it back.
    int load(const std::vector<uint8_t>& section, int greenBits = 6) {
        // Repeated calls in one test use the same file name, so only the latest section is on
        // disk. The result is the reader's own: 1 for a table taken over, 0 for a refusal.
        // greenBits is 6 for a 565 screen and 5 for a 555 one.
        DataFileWriter data;
        data.addSection(kTypeTag, section);
        const std::string path = dir_.file("types.dat");
        EXPECT_TRUE(data.write(path));
        return readTypeInfo(path, kTypeTag, greenBits);
    }

    TempDir dir_;
};

tTypeInfo unitRecord() {
    tTypeInfo t = makeTypeRecord();
    std::strcpy(t.name, "Scout");
    t.kind = TYPEKIND_UNIT;
    t.partCount = 1;
    t.mainPart = 0;
    // Three picture rows need three pairs in the click shape. sampleWriter() passes six bytes for
    // this record, so change the height and the shape together.
    t.picWidth = 20;
    t.picHeight = 3;
    t.maxHp = 120;
    t.weaponFx[0] = 66;
    return t;
}

tTypeInfo buildingRecord() {
    tTypeInfo t = makeTypeRecord();
    std::strcpy(t.name, "Depot");
    t.kind = TYPEKIND_BUILDING;
    t.partCount = 1;
    // The same 96 by 2 goes to rectClickShape() in sampleWriter(). Its two rows take four bytes of
    // the blob, which the offsets in MalformedSectionsAreRefused count on.
    t.picWidth = 96;
    t.picHeight = 2;
    t.maxHp = 1500;
    t.footprint[3][4] = 1;
    // The second value is the frame row. Row 0 is valid because sampleWriter() adds exactly one
    // row; the malformed case raises it to 1, the first row that does not exist.
    t.cellPieces[7] = {500, 0};
    t.setBuildingColour(0, 0xFFFF);
    t.setBuildingColour(1, 0x07E0);  // pure green: 565 keeps six bits of it
    return t;
}

// A section with a unit (type 2), a building (type 383) and an effect (type 100).
TypeSectionWriter sampleWriter() {
    // The order of the add calls fixes the file layout: record 2, then 383, then 100, with the
    // unit's shape at blob offset 0 and the building's at 6. Other tests compute byte positions
    // from this order.
    TypeSectionWriter w;
    w.add(2, unitRecord(), {4, 10, 2, 12, 0, 19});
    tTypeFrameRow row;
    row.fill(255);
    // Byte 3 * 8 + 4 = 28 is the only one that differs from 255, so a row read back shifted by
    // even one byte is noticed.
    row[3 * 8 + 4] = 0;
    w.addFrameRow(row);
    w.add(383, buildingRecord(), rectClickShape(96, 2));
    tTypeInfo fx = makeTypeRecord();
    fx.kind = TYPEKIND_OTHER;
    fx.partCount = 1;
    fx.clickShapeOffset = 0xFFFFFF;  // effects have no click shape; left as read
    fx.picHeight = 8;
    w.add(100, fx);
    return w;
}

}  // namespace

// The documented offsets of the record, checked through the byte image: a
// field written by name must appear at its offset with its width.
TEST(TypeInfoRecord, NamedFieldsSitAtTheirOffsets) {
    // One named field: where it should sit, how many bytes it should take, and a function that
    // sets it by name.
    struct tCase {
        size_t offset;
        int width;
        std::function<void(tTypeInfo&)> write;
    };
    // Offsets inside arrays are written as base + index * stride + member. Sprite parts are 14
    // bytes apart, so parts[1].firstSprite is at 14 + 10 = 24; footprint columns are 8 bytes
    // apart, so footprint[5][7] is at 700 + 5 * 8 + 7 = 747.
    const tCase cases[] = {
        {4, 2, [](tTypeInfo& t) { t.parts[0].x = 0x1234; }},
        {14 + 10, 2, [](tTypeInfo& t) { t.parts[1].firstSprite = 0x1234; }},
        {4 * 14 + 12, 2, [](tTypeInfo& t) { t.parts[4].flags = 0x1234; }},
        {348, 2, [](tTypeInfo& t) { t.originX = 0x1234; }},
        {352, 1, [](tTypeInfo& t) { t.kind = 0x12; }},
        {362, 2, [](tTypeInfo& t) { t.fxSound = 0x1234; }},
        {370, 2, [](tTypeInfo& t) { t.fxFollowUp[1] = 0x1234; }},
        {472 + 6 + 2, 1, [](tTypeInfo& t) { t.fireAnim[1][2] = 0x12; }},
        {491, 2, [](tTypeInfo& t) { t.weaponFx[1] = 0x1234; }},
        {494, 1, [](tTypeInfo& t) { t.weaponMask[1] = 0x12; }},
        {533, 4, [](tTypeInfo& t) { t.clickShapeOffset = 0x12345678; }},
        {542, 2, [](tTypeInfo& t) { t.maxHp = 0x1234; }},
        {560, 2, [](tTypeInfo& t) { t.price = 0x1234; }},
        {564, 4, [](tTypeInfo& t) { t.energyPerTurn = 0x12345678; }},
        {700 + 5 * 8 + 7, 1, [](tTypeInfo& t) { t.footprint[5][7] = 0x12; }},
        {748 + 9 * 4 + 2, 2, [](tTypeInfo& t) { t.cellPieces[9].frameRow = 0x1234; }},
        {788, 2, [](tTypeInfo& t) { t.cellShadows[0].sprite = 0x1234; }},
        {849, 4, [](tTypeInfo& t) { t.buildingSubpalette = 0x12345678; }},
        {856, 2, [](tTypeInfo& t) { t.exitX = 0x1234; }},
        {873, 2, [](tTypeInfo& t) { t.smokeThreshold = 0x1234; }},
        {893, 4, [](tTypeInfo& t) { t.abilityValue = 0x12345678; }},
        {902, 1, [](tTypeInfo& t) { t.abilityValue902 = 0x12; }},
    };
    for (const tCase& c : cases) {
        // A zeroed record for every case, since the count of non-zero bytes below would otherwise
        // include earlier writes.
        tTypeInfo t{};
        c.write(t);
        // The test values contain no zero byte, so a field of width n must leave exactly n
        // non-zero bytes behind.
        const uint32_t expected = c.width == 1 ? 0x12 : c.width == 2 ? 0x1234 : 0x12345678;
        const uint32_t got = c.width == 1 ? t.u8At(c.offset) : c.width == 2 ? t.u16At(c.offset) : t.u32At(c.offset);
        EXPECT_EQ(got, expected) << "offset " << c.offset;
        // Nothing else of the record changed.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&t);
        // Reading the right value at the offset would not reveal a field that is wider than
        // expected or spills over its neighbour; this count does.
        int nonZero = 0;
        for (size_t i = 0; i < sizeof t; ++i) nonZero += bytes[i] != 0;
        EXPECT_EQ(nonZero, c.width) << "offset " << c.offset;
    }
}

TEST(TypeInfoRecord, SharedAreasReadByTheirOwnWidths) {
    // The low byte first: 244 is stored at 881 with a zero at 882. The word at 880 therefore has a
    // zero low byte and 244 as its high byte, which gives 244 << 8 = 62464.
    tTypeInfo t{};
    t.setU16At(881, 244);
    t.setU16At(883, 245);
    t.setU8At(889, 2);
    EXPECT_EQ(t.deadTreeType(0), 244);
    EXPECT_EQ(t.deadTreeType(1), 245);
    EXPECT_EQ(t.deadTreeCount(), 2);
    // The decoration view of the same bytes: its death effect is the word at 880.
    EXPECT_EQ(t.decoDeathFx(), uint16_t(244 << 8));
    // A field that does not lie whole inside the record reads 0 and writes nothing.
    t.setU16At(905, 0x1234);
    // A word at 905 covers bytes 905 and 906 and fits. Four bytes from 905 would run to 908, past
    // the end, and such an access is dropped whole and not clipped: the write of all ones leaves
    // 0x1234 as it was.
    EXPECT_EQ(t.u16At(905), 0x1234);
    EXPECT_EQ(t.u32At(905), 0u);
    t.setU32At(905, 0xFFFFFFFF);
    EXPECT_EQ(t.u16At(905), 0x1234);
    EXPECT_EQ(t.u8At(907), 0);
}

TEST_F(TypeInfoTest, SectionRoundTripKeepsRecordsShapesAndFrames) {
    ASSERT_EQ(load(sampleWriter().build()), 1);
    ASSERT_NE(typeInfoTable, nullptr);

    // The offset is assigned when the section is written, so the expected records need it filled
    // in: 0 for the unit, and 6 for the building because the unit's shape takes the first six
    // bytes. Comparing whole records also covers bytes that have no named check here.
    tTypeInfo expectUnit = unitRecord();
    expectUnit.clickShapeOffset = 0;
    EXPECT_EQ(std::memcmp(&typeInfoTable[2], &expectUnit, sizeof(tTypeInfo)), 0);
    tTypeInfo expectBuilding = buildingRecord();
    expectBuilding.clickShapeOffset = 6;
    EXPECT_EQ(std::memcmp(&typeInfoTable[383], &expectBuilding, sizeof(tTypeInfo)), 0);
    EXPECT_STREQ(typeInfo(383)->name, "Depot");

    // Types the section leaves out read as all zeros.
    const tTypeInfo zero{};
    // Ids 1, 3 and 382 lie right beside loaded ones, where a record stored one place off would
    // show.
    for (int32_t id : {0, 1, 3, 382})
        EXPECT_EQ(std::memcmp(&typeInfoTable[id], &zero, sizeof zero), 0) << "type " << id;

    // Click shapes point into the blob; the effect's offset is not followed.
    const uint8_t* shape = typeClickShape(2);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(shape, shape + 6), (std::vector<uint8_t>{4, 10, 2, 12, 0, 19}));
    EXPECT_EQ(typeClickShape(100), nullptr);
    // The unary plus hands over a copy of the value. The assertion macros take their arguments by
    // reference, and this four-byte field lies at the odd offset 533.
    EXPECT_EQ(+typeInfo(100)->clickShapeOffset, 0xFFFFFFu);
    // With the picture's corner at (100, 50), the shape's first pair 4, 10 covers x 104 to 110 on
    // the top row, so 104 hits and 103 misses. The third pair 0, 19 covers x 100 to 119 at y 52,
    // both ends included.
    EXPECT_TRUE(typeClickHit(2, 100, 50, 104, 50));
    EXPECT_FALSE(typeClickHit(2, 100, 50, 103, 50));
    EXPECT_TRUE(typeClickHit(2, 100, 50, 119, 52));
    EXPECT_FALSE(typeClickHit(2, 100, 50, 110, 53));  // below the picture
    EXPECT_FALSE(typeClickHit(0, 0, 0, 0, 0));        // no picture rows

    ASSERT_EQ(typeFrameCount, 1);
    ASSERT_NE(typeFrameRow(0), nullptr);
    EXPECT_EQ(typeFrameRow(0)[3 * 8 + 4], 0);
    EXPECT_EQ(typeFrameRow(0)[0], 255);
    EXPECT_EQ(typeFrameRow(1), nullptr);
}

TEST_F(TypeInfoTest, CheckedLookupsRefuseIdsOutsideTheTable) {
    EXPECT_EQ(typeInfo(2), nullptr) << "nothing loaded yet";
    ASSERT_EQ(load(sampleWriter().build()), 1);
    EXPECT_NE(typeInfo(0), nullptr);
    EXPECT_NE(typeInfo(383), nullptr);
    // 384 is the first id past the table, and 65535 is what -1 becomes in an unsigned 16-bit
    // field. typeInfo answers null for these, while typeInfoOrEmpty gives a record that can be
    // read without a check.
    for (int32_t id : {-1, 384, 65535, INT32_MIN}) {
        EXPECT_EQ(typeInfo(id), nullptr) << id;
        EXPECT_EQ(+typeInfoOrEmpty(id).maxHp, 0) << id;
        EXPECT_EQ(typeClickShape(id), nullptr) << id;
    }
    EXPECT_EQ(typeFrameRow(-1), nullptr);

    static const uint16_t palette[4] = {};
    // kTypeParts is accepted as a slot, so there are slots beyond those numbered like the sprite
    // parts. The getter returns the very pointer that was set.
    setTypeSubpalette(383, kTypeParts, palette);
    EXPECT_EQ(typeSubpalette(383, kTypeParts), palette);
    // One id past the table and one slot past the last: both calls must be ignored without writing
    // anywhere.
    setTypeSubpalette(384, 0, palette);
    setTypeSubpalette(2, kTypeSubpaletteSlots, palette);
    EXPECT_EQ(typeSubpalette(384, 0), nullptr);
    EXPECT_EQ(typeSubpalette(2, kTypeSubpaletteSlots), nullptr);
    releaseTypeInfo();
    EXPECT_EQ(typeSubpalette(383, kTypeParts), nullptr) << "sets go with the table";
}

TEST_F(TypeInfoTest, BuildingColoursFollowTheScreenFormat) {
    const std::vector<uint8_t> section = sampleWriter().build();
    // The same const bytes are loaded twice with different greenBits, so the difference in colours
    // comes from the reader and not from the section.
    ASSERT_EQ(load(section, 6), 1);
    EXPECT_EQ(typeInfo(383)->buildingColour(1), 0x07E0) << "565 screens keep the colours";

    ASSERT_EQ(load(section, 5), 1);
    EXPECT_EQ(typeInfo(383)->buildingColour(0), 0x7FFF);
    EXPECT_EQ(typeInfo(383)->buildingColour(1), 0x03E0) << "555 keeps the top five green bits";
    EXPECT_EQ(typeInfo(2)->u16At(604), 0) << "only buildings hold colours";
}

// Red moves down one bit, green loses its lowest bit and moves down with it, and blue stays. For
// 0x0440, green bits 10 and 6 become bits 9 and 5, which is 0x0220; 0x0020 is only green's lowest
// bit and turns into 0.
TEST(ColourConversion, FiveFiveFiveKeepsTheTopFiveBitsOfEachField) {
    const struct {
        uint16_t from, to;
    } cases[] = {
        {0x0400, 0x0200},  // green's top bit alone
        {0x0020, 0x0000},  // green's lowest bit is dropped
        {0x0440, 0x0220},  // mixed green bits
        {0x07E0, 0x03E0},
        {0xF800, 0x7C00},
        {0x001F, 0x001F},
        {0xFFFF, 0x7FFF},
    };
    for (const auto& c : cases) EXPECT_EQ(colour565To555(c.from), c.to) << std::hex << c.from;
}

TEST_F(TypeInfoTest, MalformedSectionsAreRefused) {
    const std::vector<uint8_t> good = sampleWriter().build();
    // A section is a four-byte count, then records of a four-byte id plus kTypeRecordSize bytes,
    // then the blob's size and bytes, then the frame row count and the rows. The positions here
    // point at ids, so a field of a record is at its id + 4 + field offset.
    const size_t record0 = 4;                               // id of the first record
    const size_t record1 = record0 + 4 + kTypeRecordSize;   // the building (383)
    const size_t blobSizeAt = 4 + 3 * (4 + kTypeRecordSize);
    // Skips the size field, the unit's 6 shape bytes and the building's 2 rows of 2 bytes: a blob
    // of 10 bytes.
    const size_t frameCountAt = blobSizeAt + 4 + 6 + 2 * 2;
    // Stops the test if the sample or the layout changes, because the cases below would then
    // damage bytes other than the ones they name.
    ASSERT_EQ(good.size(), frameCountAt + 4 + kTypeFrameRowSize);

    struct tCase {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Most values sit just past a limit. The building's shape needs 4 bytes, so offset 6 ends
    // exactly at the blob's 10 bytes and offset 8 would reach 12. Likewise a frame count of 2 asks
    // for one row more than the file holds, and id 384 is one above the last.
    const tCase cases[] = {
        {"negative count", [](std::vector<uint8_t>& s) { ByteWriter(s).u32(0, uint32_t(-1)); }},
        {"count above the type ids", [](std::vector<uint8_t>& s) { ByteWriter(s).u32(0, 385); }},
        {"count above the records present", [](std::vector<uint8_t>& s) { ByteWriter(s).u32(0, 4); }},
        {"type id 384", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(record0, 384); }},
        {"negative type id", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(record1, uint32_t(-5)); }},
        {"cut inside a record", [&](std::vector<uint8_t>& s) { cutAt(s, record1 + 100); }},
        {"cut inside the blob", [&](std::vector<uint8_t>& s) { cutAt(s, blobSizeAt + 8); }},
        {"no frame count", [&](std::vector<uint8_t>& s) { cutAt(s, frameCountAt); }},
        {"blob larger than the file", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(blobSizeAt, 1 << 30); }},
        {"negative blob size", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(blobSizeAt, uint32_t(-1)); }},
        {"frame count larger than the file", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(frameCountAt, 2); }},
        {"negative frame count", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(frameCountAt, uint32_t(-1)); }},
        {"click shape past the blob", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(record1 + 4 + 533, 8); }},
        {"cell piece frame row missing", [&](std::vector<uint8_t>& s) { ByteWriter(s).u16(record1 + 4 + 748 + 7 * 4 + 2, 1); }},
        {"six sprite parts", [&](std::vector<uint8_t>& s) { s[record0 + 4 + 353] = 6; }},
        {"main part 5", [&](std::vector<uint8_t>& s) { s[record0 + 4 + 354] = 5; }},
        {"aiming part 7", [&](std::vector<uint8_t>& s) { s[record0 + 4 + 488] = 7; }},
        {"weapon effect type 384", [&](std::vector<uint8_t>& s) { ByteWriter(s).u16(record0 + 4 + 489, 384); }},
        {"smoke effect type 999", [&](std::vector<uint8_t>& s) { ByteWriter(s).u16(record1 + 4 + 875, 999); }},
        {"footprint value 5", [&](std::vector<uint8_t>& s) { s[record1 + 4 + 700 + 3 * 8 + 4] = 5; }},
    };
    for (const tCase& c : cases) {
        // Every case damages its own copy, so that one refusal cannot be caused by the damage of
        // another.
        std::vector<uint8_t> section = good;
        c.damage(section);
        EXPECT_EQ(load(section), 0) << c.what;
        // No section has been accepted yet in this test, so a refusal must leave the table null.
        EXPECT_EQ(typeInfoTable, nullptr) << c.what;
    }
    EXPECT_EQ(readTypeInfo(dir_.file("missing.dat"), kTypeTag), 0);

    // A refused section leaves the table loaded before in use.
    ASSERT_EQ(load(good), 1);
    // The address is compared as well as a name, to show that the old table was kept and not built
    // anew.
    tTypeInfo* before = typeInfoTable;
    std::vector<uint8_t> bad = good;
    ByteWriter(bad).u32(record0, 400);
    EXPECT_EQ(load(bad), 0);
    EXPECT_EQ(typeInfoTable, before);
    EXPECT_STREQ(typeInfo(2)->name, "Scout");
}

TEST_F(TypeInfoTest, TreeAndDecorationEffectTypesAreChecked) {
    tTypeInfo tree = makeTypeRecord();
    tree.kind = TYPEKIND_OTHER;
    // For a tree, the word at 881 is the type of its first dead tree and the byte at 889 says how
    // many there are.
    tree.setU16At(881, 244);
    tree.setU8At(889, 1);
    TypeSectionWriter ok;
    ok.add(224, tree);
    EXPECT_EQ(load(ok.build()), 1);

    tTypeInfo manyDead = tree;
    manyDead.setU8At(889, 5);
    tTypeInfo badDead = tree;
    badDead.setU16At(881, 500);
    tTypeInfo badDeco = makeTypeRecord();
    badDeco.setU16At(882, 400);  // debris effect of a decoration
    // Each record has one bad value: a count of 5, a dead tree type of 500, and an effect type of
    // 400, the last two above the highest id, 383.
    const std::pair<int32_t, tTypeInfo> refused[] = {{224, manyDead}, {230, badDead}, {300, badDeco}};
    for (const auto& [id, record] : refused) {
        TypeSectionWriter w;
        w.add(id, record);
        EXPECT_EQ(load(w.build()), 0) << "type " << id;
    }
    // The same bytes mean something else for a type outside those ranges.
    TypeSectionWriter other;
    // The record refused as type 230 is accepted as type 120: the reader picks the meaning of
    // these bytes by type id.
    other.add(120, badDead);
    EXPECT_EQ(load(other.build()), 1);
}

// A unit type's voice cursors step through eight lines at most: a longer
// list is bad data. The same bytes are colours in a building and mean
// nothing to types past 51.
TEST_F(TypeInfoTest, VoiceListsLongerThanEightLinesAreRefused) {
    struct Case {
        int32_t id;
        uint8_t kind;
        int list;
        uint8_t count;
        int loaded;
    };
    // The cases come in pairs around each limit: count 8 loads and 9 does not, id 51 is checked
    // and 52 is not, and a building may hold a 9 that a unit may not.
    const Case cases[] = {
        {2, TYPEKIND_UNIT, VOICE_SELECT, 8, 1},
        {2, TYPEKIND_UNIT, VOICE_SELECT, 9, 0},
        {0, TYPEKIND_UNIT, VOICE_ORDER, 255, 0},
        {51, TYPEKIND_UNIT, VOICE_ATTACK, 9, 0},
        {52, TYPEKIND_UNIT, VOICE_ATTACK, 9, 1},
        {14, TYPEKIND_BUILDING, VOICE_SELECT, 9, 1},
    };
    for (const Case& c : cases) {
        tTypeInfo t = makeTypeRecord();
        t.kind = c.kind;
        t.setU8At(tTypeInfo::kVoiceCountsAt + size_t(c.list), c.count);
        TypeSectionWriter w;
        w.add(c.id, t);
        EXPECT_EQ(load(w.build()), c.loaded) << "type " << c.id << " list " << c.list << " count " << int(c.count);
    }
    // What a unit's voice block reads back, and who has one.
    tTypeInfo unit = makeTypeRecord();
    unit.setU16At(tTypeInfo::kVoiceBaseAt, 240);
    // Each list takes eight bytes, so 8 * VOICE_ORDER + 1 is the second entry of that list, read
    // back below as voiceLines(VOICE_ORDER)[1].
    unit.setU8At(tTypeInfo::kVoiceLinesAt + 8 * VOICE_ORDER + 1, 5);
    unit.setU8At(tTypeInfo::kVoiceCountsAt + VOICE_ORDER, 2);
    // Differs from the unit in kind alone, so the null for type 12 is due to its kind; type 60
    // holds the unit's own bytes and gets null because of its id.
    tTypeInfo building = unit;
    building.kind = TYPEKIND_BUILDING;
    TypeSectionWriter w;
    w.add(3, unit);
    w.add(60, unit);
    w.add(12, building);
    ASSERT_EQ(load(w.build()), 1);
    ASSERT_NE(typeVoiceBlock(3), nullptr);
    EXPECT_EQ(typeVoiceBlock(3)->voiceBase(), 240);
    EXPECT_EQ(typeVoiceBlock(3)->voiceLines(VOICE_ORDER)[1], 5);
    EXPECT_EQ(typeVoiceBlock(3)->voiceCount(VOICE_ORDER), 2);
    EXPECT_EQ(typeVoiceBlock(60), nullptr);
    EXPECT_EQ(typeVoiceBlock(12), nullptr);
}

// The demo installation's types load with the game's reader and describe a
// playable set: both sides' bases, units with working weapons, resources.
TEST_F(TypeInfoTest, DemoTypesLoadAndFormACompleteSet) {
    DataFileWriter data;
    addDemoTypes(data);
    const std::string path = dir_.file("demo.dat");
    ASSERT_TRUE(data.write(path));
    ASSERT_EQ(readTypeInfo(path, kTypeTag), 1);

    for (int32_t id : {0, 1, 8, 10, 12, 13, 15, 16, 17, 19, 22, 25, 31, 32, 36, 37, 39, 40, 41, 44, 45, 47,
                       50, 51, 224, 244, 255, 256}) {
        const tTypeInfo* t = typeInfo(id);
        ASSERT_NE(t, nullptr);
        // A type the file leaves out reads as zeros and still has a non-null record, so an empty
        // name is the sign that it is missing.
        EXPECT_NE(t->name[0], 0) << "type " << id << " is missing";
        EXPECT_GT(+t->maxHp, 0) << t->name;
        EXPECT_GE(t->partCount, 1) << t->name;
    }
    EXPECT_EQ(typeInfo(8)->ground, 0) << "the transport flies";
    EXPECT_EQ(typeInfo(10)->ground, 0);
    for (int32_t id = 0; id < kTypeCount; ++id) {
        const tTypeInfo& t = *typeInfo(id);
        const bool buildable = (t.kind == TYPEKIND_UNIT || t.kind == TYPEKIND_BUILDING) && id < 50;
        if (buildable && t.name[0]) {
            EXPECT_GT(+t.price, 0) << t.name;
        }
        for (int w = 0; w < 2; ++w) {
            // A slot with a zero mask is passed over and needs no effect type, range or damage.
            if (!t.weaponMask[w]) continue;
            const tTypeInfo& fx = *typeInfo(t.weaponFx[w]);
            EXPECT_TRUE(isEffectType(t.weaponFx[w])) << t.name;
            EXPECT_EQ(fx.kind, TYPEKIND_OTHER) << t.name << " fires a type the demo lacks";
            // This also fails for an effect type the file leaves out, since a record of zeros has
            // no parts.
            EXPECT_GE(fx.partCount, 1) << t.name;
            EXPECT_GT(t.range, 0) << t.name;
            EXPECT_GT(+t.weaponDamage[w], 0) << t.name;
        }
        if (t.kind == TYPEKIND_BUILDING && id < 52) {
            // Counts only cells of value 1. Entrance cells hold 3 and are counted separately
            // further down.
            int cells = 0;
            for (const auto& column : t.footprint)
                for (uint8_t c : column) cells += c == 1;
            EXPECT_GT(cells, 0) << t.name;
            EXPECT_NE(typeFrameRow(t.cellPieces[7].frameRow), nullptr) << t.name << " has no finished look";
        }
    }
    // The standard start's drop-offs take gatherers at an entrance cell.
    for (int32_t id : {12, 15, 36, 39}) {
        int entrances = 0;
        for (const auto& column : typeInfo(id)->footprint)
            for (uint8_t c : column) entrances += c == 3;
        EXPECT_EQ(entrances, 1) << typeInfo(id)->name;
    }
    EXPECT_GT(+typeInfo(22)->powerProduction, 0);
    EXPECT_GT(+typeInfo(13)->powerDemand, 0);
    EXPECT_EQ(typeInfo(36)->side, 1);
    EXPECT_GT(typeInfo(256)->depositPerHp(), 0u);
    EXPECT_EQ(typeInfo(224)->deadTreeCount(), 2);
    // The missile that launchers and triggers create flies to its target.
    EXPECT_EQ(typeInfo(110)->kind, TYPEKIND_OTHER);
    EXPECT_GT(typeInfo(110)->fxSpeed, 0);
}
