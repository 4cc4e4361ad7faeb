// The 16-bit check value, the checking turns, the dump text and the dump files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/app_state.h"
#include "base/random.h"
#include "platform/files.h"
#include "save/save_control.h"
#include "save/sync_checksum.h"
#include "save/sync_dump.h"
#include "test_support.h"
#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/map/locations.h"

namespace {

using testsupport::TempDir;

// The table is built on the first call and kept for the later ones. The text is copied because
// crc16Words gets a writable pointer and needs kCrc16Slack bytes behind the text; the length
// passed on leaves that slack out.
int32_t crcOf(const std::string& text) {
    static std::vector<uint16_t> table;
    if (table.empty()) {
        table.resize(kCrc16TableEntries);
        makeCrc16Table(table.data());
    }
    std::vector<uint8_t> data(text.begin(), text.end());
    data.resize(text.size() + kCrc16Slack, 0xEE);  // the slack must be overwritten, not trusted
    return crc16Words(table.data(), data.data(), text.size());
}

// The last case compares two results instead of a fixed number: "A" alone has to give the same
// value as "A" followed by a zero byte, the rule that the odd-length case states.
TEST(Crc16, KnownTextsGiveTheirCheckValues) {
    const struct {
        std::string text;
        int32_t crc;
    } cases[] = {
        {"12345678", 0x95FD},
        // An odd length counts as if a zero byte followed it: not the usual 0xFEE8.
        {"123456789", 0x6A07},
        {std::string("123456789") + '\0', 0x6A07},
        // A state text is checked with its NUL.
        {std::string("abc", 4), 0xD9BC},
        {std::string(1, 'A'), crcOf(std::string("A\0", 2))},
    };
    for (const auto& c : cases) EXPECT_EQ(crcOf(c.text), c.crc) << c.text;
}

// Row 1 is the polynomial itself. Row 2 is row 1 shifted left: 0x8005 becomes 0x1000A, the bit
// that falls out is dropped to leave 0x000A, and XOR with 0x8005 gives 0x800F. The indexes below
// reach 0xFFFF, so the table needs a row for every 16-bit value.
TEST(Crc16, TableRowsAreThePolynomialRemainders) {
    std::vector<uint16_t> table(kCrc16TableEntries);
    makeCrc16Table(table.data());
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 0x8005);
    EXPECT_EQ(table[2], 0x800F);
    // Linear over XOR: a CRC table without a final XOR is.
    for (uint32_t a : {0x1234u, 0x8001u, 0xFFFFu})
        for (uint32_t b : {0x0F0Fu, 0x4000u, 0x0001u}) EXPECT_EQ(table[a ^ b], table[a] ^ table[b]);
}

TEST(SyncText, StopsShortOfItsBufferWithAClosingLine) {
    // The fill of 'x' makes the NUL check below meaningful: a zero at the end of the text can only
    // have been written by cSyncText.
    std::vector<char> buffer(200, 'x');
    cSyncText t(buffer.data(), buffer.size());
    // Each line takes 9 characters, so 100 of them ask for 900 in a buffer of 200 and the cut is
    // certain to come.
    for (int i = 0; i < 100; ++i) t.put("line %03d\n", i);
    EXPECT_TRUE(t.truncated());
    // An ASSERT, because the lines below read the buffer at t.length() and must not run past its
    // end.
    ASSERT_LE(t.length() + cSyncText::kSyncSlack, buffer.size());
    const std::string text(buffer.data(), t.length());
    EXPECT_EQ(buffer[t.length()], 0);
    EXPECT_EQ(text.substr(text.size() - std::strlen(kSyncTruncatedLine)), kSyncTruncatedLine);
    EXPECT_EQ(text.rfind("line", 0), 0u);
    // Whole lines only before the closing line; nothing after it.
    t.put("more\n");
    EXPECT_EQ(t.length(), text.size());
}

// A save control made in the mode the test names, writing into its own folder.
struct tSyncControl {
    // The control takes its mode from appState while it is being constructed, so the flag is set
    // just around make_unique and then put back. Later tests see the old flag, while this control
    // keeps the mode it was made in.
    explicit tSyncControl(bool debug, const std::string& folder) {
        const int32_t saved = appState.syncDumpDebug;
        appState.syncDumpDebug = debug;
        control = std::make_unique<cSaveControl>();
        appState.syncDumpDebug = saved;
        control->setSyncDumpFolder(folder.c_str());
    }
    std::unique_ptr<cSaveControl> control;
};

// Points four globals at objects owned by the fixture, so each test starts from a newly made world
// of 3 by 2 cells. TearDown puts the old pointers back before the members are destroyed; the tuple
// and the std::tie must list them in the same order.
class SyncWorld : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {rnd, cellGrid, battleMap, locations};
        rnd = &random_;
        cellGrid = grid_.get();
        battleMap = &map_;
        locations = &locations_;
        map_.width = 3;
        map_.height = 2;
    }
    void TearDown() override { std::tie(rnd, cellGrid, battleMap, locations) = saved_; }
    std::tuple<cRandom*, cCellGrid*, cBattleMap*, cLocations*> saved_;
    cRandom random_;
    std::unique_ptr<cCellGrid> grid_ = std::make_unique<cCellGrid>();
    cBattleMap map_;
    cLocations locations_;
    TempDir dir_;
};

TEST_F(SyncWorld, TheChecksumIsRecomputedOnTheFirstTurnAndEvery51st) {
    tSyncControl s(false, dir_.path());
    cSaveControl& c = *s.control;
    std::vector<int> recomputed;
    for (int turn = 1; turn <= 110; ++turn) {
        // A different state every turn: only a recomputation can show it.
        random_.setSeed(1000 + turn);
        const int32_t before = c.syncChecksum();
        c.updateSyncChecksum();
        // The first turn counts as a change because the checksum starts at 0. After it a change
        // appears 51 turns apart: 1, 52, 103.
        if (c.syncChecksum() != before) recomputed.push_back(turn);
    }
    EXPECT_EQ(recomputed, (std::vector<int>{1, 52, 103}));
    // The text still holds the seed of the last recomputation, 1000 + 103, although the seed has
    // moved on to 1110 by now. rfind with position 0 tests for a prefix.
    EXPECT_EQ(std::string(c.syncText(), c.syncTextLength()).rfind("1103.0", 0), 0u);
    // The extra 1 takes in the NUL, which is part of the checked bytes.
    EXPECT_EQ(c.syncChecksum(), crcOf(std::string(c.syncText(), c.syncTextLength() + 1)));
    // A reset starts over: the next turn checks again.
    c.resetSyncCheck();
    EXPECT_EQ(c.syncChecksum(), 0);
    // Without the reset the next recomputation would not be due before turn 154.
    c.updateSyncChecksum();
    EXPECT_NE(c.syncChecksum(), 0);
}

// The first cell coordinate runs down the rows and the second across the columns, so a 3 by 2 map
// prints three rows of two. The four flag digits follow the order in the heading: cell (2, 1) has
// the first and last flag and prints 1001, cell (1, 0) the middle two and prints 0110. The seed is
// the one a new cRandom starts with.
TEST_F(SyncWorld, TheDumpPrintsCellsAndLocationsInTheirColumns) {
    grid_->setObjTer(0, 0, 12);
    grid_->setObjAer(0, 0, 3071);
    grid_->set(2, 1, CELL_RESERV_TER | CELL_EXPLODE_MINE);
    grid_->set(1, 0, CELL_RESERV_AER | CELL_HAS_MINE);
    locations_.locationCount = 2;
    locations_.firstLocation = 5;
    // The locations are linked 5, then 2, and must print in that order, not by index.
    locations_.locNext[5] = 2;
    locations_.locNext[2] = 0;
    // The fields are stored left, top, right, bottom but printed left, right, top, bottom: {1, 2,
    // 3, 4} comes out as 1 3 2 4.
    locations_.loc[5] = {1, 2, 3, 4};
    locations_.loc[2] = {0, 0, 10, 20};
    std::vector<char> buffer(8192);
    const size_t n = writeSyncDumpText(buffer.data(), buffer.size());
    const std::string expected =
        "rndSeed: 2330247.0\n\n"
        "Mapa Geral (objTer-ObjAer):\n"
        "       000       001\n"
        "000   12-3071     -    \n"
        "001     -         -    \n"
        "002     -         -    \n\n"
        "Mapa Geral (reservTer-reservAer-hasMine-explodeMine):\n"
        "    000  001\n"
        "000 0000 0000\n"
        "001 0110 0000\n"
        "002 0000 1001\n\n"
        "Abominaveis\nmaxAbo:     0\nnumAbo:     0\nperAbo:     0\nrevoltAbo:  0\nxAbo, yAbo:   0,   0\n"
        "wAbo, hAbo:   0,   0\n\n"
        "Locations (left, right, top, bottom)\n"
        "loc[  5]:   1   3   2   4   loc[  2]:   0  10   0  20   \n\n"
        "Paths\n\n";
    EXPECT_EQ(std::string(buffer.data(), n), expected);
}

TEST_F(SyncWorld, DumpFilesComeEvery301stCallAndTheMismatchFileOnce) {
    tSyncControl s(true, dir_.path());
    cSaveControl& c = *s.control;
    ASSERT_TRUE(c.syncDumpMode());
    // Before any regular dump the mismatch file takes number 0.
    c.writeSyncDump(1);
    EXPECT_TRUE(plat::fileExists(dir_.file("SYNC000E.TXT")));
    // The reset also allows a new mismatch file, which the call after the loop depends on.
    c.resetSyncCheck();
    std::vector<int> written;
    for (int call = 1; call <= 400; ++call) {
        c.buildSyncDump();
        c.writeSyncDump(0);
        for (int k = 0; k < 3; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "SYNC%03d.TXT", k);
            // A file is recorded at the first call after which it exists, since written.size()
            // equals k only until then. Looking for a third file as well catches a dump that comes
            // too early; the next one would be due at call 603.
            if (plat::fileExists(dir_.file(name)) && int(written.size()) == k) written.push_back(call);
        }
    }
    EXPECT_EQ(written, (std::vector<int>{1, 302}));
    // The mismatch file takes the number of the latest regular dump, here 1.
    c.writeSyncDump(1);
    const std::string e = dir_.file("SYNC001E.TXT");
    ASSERT_TRUE(plat::fileExists(e));
    // Removed so that the file can exist afterwards only if the second call wrote it again.
    plat::removeFile(e);
    c.writeSyncDump(1);
    EXPECT_FALSE(plat::fileExists(e)) << "one mismatch file per battle";
    // The file holds the text last checked.
    std::FILE* f = std::fopen(dir_.file("SYNC000.TXT").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string text(4096, 0);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    EXPECT_EQ(text.rfind("rndSeed: 2330247.0\n\nMapa Geral", 0), 0u);
    EXPECT_EQ(c.syncChecksum(), crcOf(std::string(c.syncText(), c.syncTextLength() + 1)));
}

// The folder is not created on demand, so the write has nowhere to go. Both calls must still
// return normally.
TEST_F(SyncWorld, AMissingFolderWritesNothingAndTheBattleGoesOn) {
    tSyncControl s(false, dir_.file("no/such/folder"));
    s.control->updateSyncChecksum();
    s.control->writeSyncDump(1);
    EXPECT_FALSE(plat::fileExists(dir_.file("no/such/folder/SYNC000E.TXT")));
}

}  // namespace
