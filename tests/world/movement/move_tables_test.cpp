// The "[MOVE]" tables: generator, writer, reader and what the reader refuses.
#include <gtest/gtest.h>

#include <memory>

#include "base/byte_codec.h"
#include "data_file_writer.h"
#include "demo_copy.h"
#include "move_section_writer.h"
#include "test_support.h"
#include "world/movement/move_grid.h"

namespace {

// Sums the pixel offsets and facing changes of sub-steps [from, to).
tSubStep sum(const tMoveTables& t, int slot, int from, int to) {
    // Halves of a table are summed by calling this with its middle as one of the bounds; from
    // equal to to gives zeros.
    tSubStep total{0, 0, 0};
    for (int i = from; i < to; ++i) {
        const tSubStep s = decodeSubStep(t.subStep(slot, i));
        total = {total.dx + s.dx, total.dy + s.dy, total.turn + s.turn};
    }
    return total;
}

}  // namespace

TEST(MoveTablesTest, SubStepsKeepTheirSignedFields) {
    // -32 to 31 is the range of a signed six-bit number and -8 to 7 that of a four-bit one. The
    // ends and -1 show whether the sign survives packing.
    for (int dx : {-32, -1, 0, 31})
        for (int dy : {-32, -5, 0, 31})
            for (int turn : {-8, -1, 0, 7}) {
                const tSubStep s = decodeSubStep(encodeSubStep(dx, dy, turn));
                EXPECT_EQ(s.dx, dx);
                EXPECT_EQ(s.dy, dy);
                EXPECT_EQ(s.turn, turn);
            }
}

TEST(MoveTablesTest, GeneratedHalvesSumToTheCellOffsetsOfTheirHeadings) {
    const tMoveTables t = generateMoveTables();
    for (int c = 0; c < kSpeedClasses; ++c)
        for (int entry = 0; entry < 8; ++entry)
            for (int exit = 0; exit < 8; ++exit) {
                const int slot = moveSlot(c, entry, exit);
                // Brings the difference of two headings into -4 to 3. From 7 to 1: (1 - 7 + 12) &
                // 7 = 6, less 4 is 2, a turn of two to the right across north. From 0 to 4 it
                // gives -4, a U-turn, which has no table.
                const int turn = ((exit - entry + 12) & 7) - 4;
                ASSERT_EQ(t.hasTable(slot), turn >= -2 && turn <= 2) << slot;
                if (!t.hasTable(slot)) continue;
                // The length is in 1/256 of a sub-step, so the shift by 8 gives the number of
                // whole sub-steps.
                const int steps = t.speed(slot, 0).length >> 8;
                const tSubStep first = sum(t, slot, 0, steps / 2);
                const tSubStep second = sum(t, slot, steps / 2, steps);
                // The first half follows the entry heading from edge to centre, the second the
                // exit heading from centre to edge. Going straight east that is 24 + 24 = 48
                // pixels. If a sum were off, units would drift from the cell grid with each cell
                // they cross.
                EXPECT_EQ(first.dx, kDirX[entry] * kCellPixelsX / 2);
                EXPECT_EQ(first.dy, kDirY[entry] * kCellPixelsY / 2);
                EXPECT_EQ(second.dx, kDirX[exit] * kCellPixelsX / 2);
                EXPECT_EQ(second.dy, kDirY[exit] * kCellPixelsY / 2);
                // A circle has 16 facings but 8 headings, so a turn of one heading changes the
                // facing by 2.
                EXPECT_EQ(first.turn + second.turn, 2 * turn) << "facing follows the turn";
            }
}

TEST(MoveTablesTest, SectionRoundTripsThroughTheDataFile) {
    testsupport::TempDir dir;
    const tMoveTables made = generateMoveTables();
    DataFileWriter data;
    data.addSection("[MOVE]", buildMoveSection(made));
    ASSERT_TRUE(data.write(dir.file("v.dat")));
    auto owned = std::make_unique<cMoveGrid>();
    cMoveGrid& grid = *owned;
    std::string error;
    ASSERT_TRUE(grid.load(dir.file("v.dat"), error)) << error;
    EXPECT_EQ(grid.tables().blob, made.blob);
    EXPECT_EQ(0, std::memcmp(grid.tables().offsets, made.offsets, sizeof made.offsets));
    EXPECT_EQ(0, std::memcmp(grid.tables().kinds, made.kinds, sizeof made.kinds));
    // Row 7, level 15 is the last speed record, so a section cut short or read at a shifted offset
    // would show here.
    EXPECT_EQ(grid.tables().speeds[7][15].length, made.speeds[7][15].length);
}

TEST(MoveTablesTest, MissingSectionIsRefusedWithTheTablesKept) {
    testsupport::TempDir dir;
    DataFileWriter data;
    data.addSection("[OTHER]", {1, 2, 3});
    ASSERT_TRUE(data.write(dir.file("v.dat")));
    auto owned = std::make_unique<cMoveGrid>();
    cMoveGrid& grid = *owned;
    // Tables are set before the failing load so that the last check can tell kept tables from
    // cleared ones.
    grid.setTables(generateMoveTables());
    std::string error;
    EXPECT_FALSE(grid.load(dir.file("v.dat"), error));
    EXPECT_NE(error.find("[MOVE]"), std::string::npos);
    EXPECT_TRUE(grid.tables().hasTable(moveSlot(0, 2, 2)));
}

TEST(MoveTablesTest, DamagedSectionsAreRefused) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        const char* says;
    };
    // The damaged bytes follow the section's layout: the blob size in bytes 0 to 3, a 4-byte
    // offset for each slot from byte 4, one kind byte for each slot from 1028, and speed records
    // of 4 bytes from 1284, with the length in their second half.
    const Case cases[] = {
        {"short header", [](std::vector<uint8_t>& s) { s.resize(1000); }, "header"},
        {"negative blob size", [](std::vector<uint8_t>& s) { storeLe<int32_t>(s.data(), -4); }, "blob size"},
        {"blob size past the end",
         [](std::vector<uint8_t>& s) { storeLe<int32_t>(s.data(), int32_t(s.size())); }, "blob size"},
        {"offset past the blob",
         [](std::vector<uint8_t>& s) { storeLe<uint32_t>(s.data() + 4 + 4 * 9, 0x7FFFFFF0u); }, "leaves the blob"},
        {"table whose length leaves the blob",
         [](std::vector<uint8_t>& s) {
             const int32_t n = loadLe<int32_t>(s.data());
             // The offset n - 4 is itself inside the blob, but only 4 bytes follow it. The reader
             // has to check where the table ends, not just where it starts.
             storeLe<uint32_t>(s.data() + 4 + 4 * moveSlot(3, 0, 0), uint32_t(n - 4));
         },
         "leaves the blob"},
        {"move kind beyond the rows", [](std::vector<uint8_t>& s) { s[1028 + 17] = 8; }, "move kind"},
        {"speed length beyond the table",
         [](std::vector<uint8_t>& s) { storeLe<uint16_t>(s.data() + 1284 + 4 * 16 * 7 + 2, 0xFF00); },
         "leaves the blob"},
        // A unit on a table of kind 0 would stand still or wrap its progress
        // past the length for ever.
        {"speed record that never advances",
         [](std::vector<uint8_t>& s) { storeLe<uint16_t>(s.data() + 1284 + 4 * 3, 0); }, "speed record"},
        {"speed record whose progress wraps",
         [](std::vector<uint8_t>& s) { storeLe<uint16_t>(s.data() + 1284 + 4 * 3, 0xFF00); }, "speed record"},
    };
    const std::vector<uint8_t> good = buildMoveSection(generateMoveTables());
    for (const Case& c : cases) {
        // Each case damages its own copy, so exactly one thing is wrong with the section and the
        // error text can be tied to it.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        tMoveTables out;
        out.offsets[0] = 77;  // a refusal leaves the target untouched
        std::string error;
        EXPECT_FALSE(parseMoveTables(bytes, out, error)) << c.what;
        // The text is checked as well, because a section refused for another reason would
        // otherwise pass.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(out.offsets[0], 77u) << c.what;
    }
}

TEST(MoveTablesTest, TheDemoInstallationCarriesTablesTheGridReads) {
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    auto owned = std::make_unique<cMoveGrid>();
    cMoveGrid& grid = *owned;
    ASSERT_TRUE(grid.load(dir.file("Veskarn.dat"), error)) << error;
    // The demo's blob must equal the generator's byte for byte, so a change to generateMoveTables
    // fails here unless the demo data carries the same tables.
    EXPECT_EQ(grid.tables().blob, generateMoveTables().blob);
}
