/*
 * Checks the table of up to eight players through its whole life: the byte layout of its records,
 * allocation, stances, results, statistics, objectives, and the ways it is filled from a saved
 * game, a map file or the standard set-up. Most tests allocate rows first, change them through the
 * table or directly in the info and state records, and read them back. The table also depends on
 * globals, namely the game set-up, the random generator, the type table, the strings and the
 * hooks, which the fixtures replace and then restore. Refused input must leave the rows as they
 * were or the table empty.
 */
#include "world/player_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/memory_heap.h"
#include "base/random.h"
#include "base/string_table.h"
#include "data_file_writer.h"
#include "saved_players_image.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "global_heap.h"
#include "test_support.h"

namespace {

// Gives each test a fresh table, a zeroed game set-up and a random generator of its own. The
// generator is a member, so the pinned colour and shuffle sequences do not depend on which tests
// ran before, and draws() counts from zero.
class PlayerTableTest : public testing::Test {
protected:
    void SetUp() override {
        ensureHeap();
        // The set-up is a global that the pause functions and the map reader consult. It is kept
        // whole and put back in TearDown, so a test may fill slots and rules freely.
        savedSetup_ = appState.gameSetup;
        std::memset(&appState.gameSetup, 0, sizeof(appState.gameSetup));
        rnd = &random_;
        // The guard map and the computer player stand behind fakes that do
        // nothing; tests that watch them install their own.
        playerTableHooks = {};
        playerTableHooks.disableComputerPlayer = [](int32_t) {};
        playerTableHooks.setVisionShared = [](int32_t, int32_t) {};
        table_ = std::make_unique<cPlayerTable>();
    }
    void TearDown() override {
        // The table is released while the generator and the hooks are still in place. After that
        // rnd must be cleared, since it points into this fixture, which is about to be destroyed.
        table_->release();
        rnd = nullptr;
        playerTableHooks = {};
        appState.gameSetup = savedSetup_;
    }

    cPlayerTable& t() { return *table_; }

    tGameSetup savedSetup_;
    cRandom random_;
    std::unique_ptr<cPlayerTable> table_;
};

// --- layout ---

TEST(PlayerRecords, InfoRecordBytesAreTheMapFileRecord) {
    tPlayerInfo info{};
    info.kind = 1;
    info.side = 0x0102;
    info.colour = 7;
    info.score = -2;
    info.credits = 0x11223344;
    info.startX = 200;
    info.startY = 201;
    info.shared = 1;
    info.hidden = 1;
    info.tribute[0] = 5;
    info.tribute[7] = 0x01020304;
    info.stance[0] = 2;
    info.stance[7] = 1;
    info.research[0] = 255;
    info.research[255] = 1;
    std::strcpy(info.briefingText, "B");
    std::strcpy(info.briefingSummary, "S");
    std::strcpy(info.briefingVoice, "V");
    std::strcpy(info.name, "N");
    std::strcpy(info.secondName, "M");
    uint8_t b[kPlayerInfoSize];
    encodePlayerInfo(info, b);

    struct Field {
        int offset;
        uint32_t value;  // little-endian int32
    } ints[] = {{0, 1},        {4, 0x0102},    {8, 7},   {12, 0xFFFFFFFEu}, {16, 0x11223344},
                {20, 200},     {24, 201},      {28, 1},  {32, 1},           {36, 5},
                {64, 0x01020304}};
    for (const Field& f : ints) EXPECT_EQ(loadLe<uint32_t>(b + f.offset), f.value) << "offset " << f.offset;
    struct Byte {
        int offset;
        uint8_t value;
    } bytes[] = {{68, 2}, {75, 1}, {76, 255}, {331, 1}, {332, 'B'}, {1868, 'S'},
                 {2060, 'V'}, {2124, 'N'}, {2156, 'M'}, {2187, 0}};
    for (const Byte& f : bytes) EXPECT_EQ(b[f.offset], f.value) << "offset " << f.offset;

    tPlayerInfo back{};
    // Decoding and seating are separate steps: a side outside the playable ones passes the
    // decoder, because it matters just for a player who takes part. The seat check then refuses
    // it. With side 1 both accept, and the round trip must give back every byte of the record.
    ASSERT_EQ(decodePlayerInfo(b, back), 1) << "side 0x0102 waits for the seating check";
    EXPECT_FALSE(playerSeatUsable(back));
    info.side = 1;
    encodePlayerInfo(info, b);
    ASSERT_EQ(decodePlayerInfo(b, back), 1);
    EXPECT_TRUE(playerSeatUsable(back));
    EXPECT_EQ(std::memcmp(&back, &info, sizeof(info)), 0);
}

// Each offset is the start of an array plus index times record size. An objective takes 97 bytes,
// one for the status and 96 for the text, so the statistics start at 6 * 97 = 582. Their 84 rows
// of 14 bytes end at 1758, where 32 * 32 sectors of 49 bytes begin. Inserting or widening a field
// moves everything after it and makes existing saved games unreadable.
TEST(PlayerRecords, StateRecordNestedIndexing) {
    // The saved game holds the record byte for byte: check the places of fields
    // inside the nested arrays, whose index order the layout fixes.
    auto s = std::make_unique<tPlayerState>();
    std::memset(s.get(), 0, sizeof(*s));
    s->objectives[5].text[95] = 'x';
    s->stats[83].words[6] = 0xBEEF;
    s->sectors[1][2].scrap = 0x1234;
    s->sectors[31][31].ownersMet = 0x80;
    s->oreList[47].siteB = 9;
    s->baseList[99].yMed = 8;
    s->baseRegion[3][4] = 7;
    s->minesPerSector[31][0] = 6;
    s->met[7] = 1;
    s->unused[23] = 0xAA;
    s->lastBuildingKiller = 5;
    const auto* b = reinterpret_cast<const uint8_t*>(s.get());
    EXPECT_EQ(b[5 * 97 + 1 + 95], 'x');
    // The two-byte values are checked by their low byte at the lower address: 0xBEEF shows as 0xEF
    // and, in sector [1][2], number 1 * 32 + 2 = 34, 0x1234 shows as 0x34.
    EXPECT_EQ(b[582 + 83 * 14 + 12], 0xEF);
    EXPECT_EQ(b[1758 + (1 * 32 + 2) * 49 + 38], 0x34);
    EXPECT_EQ(b[1758 + 1023 * 49 + 48], 0x80);
    EXPECT_EQ(b[51934 + 47 * 15 + 14], 9);
    EXPECT_EQ(b[52654 + 99 * 14 + 13], 8);
    EXPECT_EQ(b[54054 + 3 * 32 + 4], 7);
    EXPECT_EQ(b[55078 + 31 * 32], 6);
    EXPECT_EQ(b[56102 + 7], 1);
    EXPECT_EQ(b[56578 + 23], 0xAA);
    EXPECT_EQ(b[56630], 5);
}

// Each case spoils one field of an otherwise zero record. The output starts with 77 credits, and
// that value must survive, so the decoder may not write to its target before the whole record has
// passed.
TEST(PlayerRecords, DecodeRefusesWhatCannotBeUsed) {
    struct Case {
        const char* what;
        void (*spoil)(tPlayerInfo&);
    } cases[] = {
        {"kind 3", [](tPlayerInfo& r) { r.kind = 3; }},
        {"kind -1", [](tPlayerInfo& r) { r.kind = -1; }},
        {"colour 8", [](tPlayerInfo& r) { r.colour = 8; }},
        {"stance 3", [](tPlayerInfo& r) { r.stance[4] = 3; }},
    };
    for (const Case& c : cases) {
        tPlayerInfo r{};
        c.spoil(r);
        uint8_t b[kPlayerInfoSize];
        encodePlayerInfo(r, b);
        tPlayerInfo out{};
        out.credits = 77;
        EXPECT_EQ(decodePlayerInfo(b, out), 0) << c.what;
        EXPECT_EQ(out.credits, 77) << c.what;
    }
    // Texts that fill their field are cut to end in a NUL.
    uint8_t b[kPlayerInfoSize] = {};
    // The 64 bytes run over name and secondName, which lie next to each other with 32 bytes each.
    // Without the cut, reading the first name would run on into the second.
    std::memset(b + 2124, 'A', 64);
    tPlayerInfo out{};
    ASSERT_EQ(decodePlayerInfo(b, out), 1);
    EXPECT_EQ(std::strlen(out.name), 31u);
    EXPECT_EQ(std::strlen(out.secondName), 31u);
}

// --- lifecycle ---

TEST_F(PlayerTableTest, AllocateResetsEveryPlayer) {
    ASSERT_EQ(t().allocate(3), 1);
    EXPECT_EQ(t().count(), 3);
    for (int p = 0; p < 3; ++p) {
        const tPlayerInfo& i = *t().info(p);
        const tPlayerState& s = *t().state(p);
        EXPECT_EQ(+i.colour, p);
        EXPECT_EQ(+i.startX, 1);
        EXPECT_EQ(+i.startY, 1);
        EXPECT_EQ(t().stance(p, p), STATUS_NEUTRAL);
        EXPECT_EQ(t().relation(p, p), STATUS_NEUTRAL);
        EXPECT_EQ(+s.maint, 100);
        EXPECT_EQ(+s.res, 100);
        EXPECT_EQ(+s.pauseTicks, 600);
        EXPECT_EQ(+s.outcome, 2);
        EXPECT_EQ(s.baseRegion[31][31], 255);
        EXPECT_EQ(s.xRecon, 32);
        EXPECT_EQ(s.yRecon, 32);
        EXPECT_EQ(+s.battleStatus, PLSTATUS_PLAYING);
    }
    // Node 0 is never handed out; the free list runs 1, 2, ..., 1023, 0.
    EXPECT_EQ(t().nodeFreeHead(), 1);
    EXPECT_EQ(+t().nodes()[1].next, 2);
    EXPECT_EQ(+t().nodes()[1022].next, 1023);
    EXPECT_EQ(+t().nodes()[1023].next, 0);

    // A second battle starts from clean records.
    t().info(0)->credits = 99;
    ASSERT_EQ(t().allocate(8), 1);
    EXPECT_EQ(+t().info(0)->credits, 0);
    t().release();
    EXPECT_EQ(t().count(), 0);
    EXPECT_EQ(t().info(0), nullptr);
}

// Valid counts are 1 to 8. A refused count leaves the table without rows, so nothing can be read
// through it afterwards.
TEST_F(PlayerTableTest, AllocateRefusesCountsWithoutRows) {
    for (int n : {0, 9, -1}) {
        EXPECT_EQ(t().allocate(n), 0) << n;
        EXPECT_EQ(t().count(), 0) << n;
    }
}

// --- stances ---

TEST_F(PlayerTableTest, RelationIsTheLowerOfBothStances) {
    ASSERT_EQ(t().allocate(2), 1);
    struct Case {
        uint8_t ab, ba, relation;
    } cases[] = {
        {STATUS_ENEMY, STATUS_NEUTRAL, STATUS_ENEMY},   {STATUS_NEUTRAL, STATUS_ENEMY, STATUS_ENEMY},
        {STATUS_NEUTRAL, STATUS_NEUTRAL, STATUS_NEUTRAL}, {STATUS_ALLY, STATUS_NEUTRAL, STATUS_NEUTRAL},
        {STATUS_ALLY, STATUS_ALLY, STATUS_ALLY},        {STATUS_ENEMY, STATUS_ALLY, STATUS_ENEMY},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(t().setStance(c.ab, 1, 0), 1);
        ASSERT_EQ(t().setStance(c.ba, 0, 1), 1);
        EXPECT_EQ(t().stance(1, 0), c.ab);
        EXPECT_EQ(t().relation(0, 1), c.relation) << int(c.ab) << "/" << int(c.ba);
        EXPECT_EQ(t().relation(1, 0), c.relation);
    }
    // -1 is the local player.
    ASSERT_EQ(t().setLocal(1, 0), 1);
    EXPECT_EQ(t().relation(-1, 0), t().relation(1, 0));
    EXPECT_EQ(t().stance(0, -1), t().stance(0, 1));
}

// The row read that searches keep: relation(a, b) for each owner byte,
// with one-way stances that differ both ways and owners without a row.
TEST_F(PlayerTableTest, RelationsOfARowAreTheRelationsOneByOne) {
    ASSERT_EQ(t().allocate(3), 1);
    const uint8_t stance[3][3] = {{STATUS_ALLY, STATUS_ENEMY, STATUS_ALLY},
                                  {STATUS_ALLY, STATUS_ALLY, STATUS_NEUTRAL},
                                  {STATUS_ALLY, STATUS_ALLY, STATUS_ALLY}};
    for (int holder = 0; holder < 3; ++holder)
        for (int toward = 0; toward < 3; ++toward) t().setStance(stance[holder][toward], toward, holder);
    ASSERT_EQ(t().setLocal(2, 0), 1);
    // The owners tried include the local player's alias, the neutral owner and 3, which has no row
    // in a table of three. The 0xEE filling is not a stance, so an entry that relationsOf forgets
    // to write differs from relation().
    for (int a : {0, 1, 2, PLAYER_LOCAL, 3, PLAYER_NEUTRAL}) {
        uint8_t row[9];
        std::memset(row, 0xEE, sizeof row);
        t().relationsOf(a, row, 9);
        for (int b = 0; b < 9; ++b) EXPECT_EQ(row[b], t().relation(a, b)) << a << " toward " << b;
    }
    uint8_t row[9];
    // The loop compares two functions with each other, so a mistake shared by both would pass.
    // These values are worked out by hand: 0 holds enemy toward 1, giving enemy; 0 and 2 are
    // mutual allies; 1 is neutral toward 2, which lowers the ally stance held by 2.
    t().relationsOf(0, row, 9);
    EXPECT_EQ(row[1], STATUS_ENEMY);
    EXPECT_EQ(row[2], STATUS_ALLY);
    t().relationsOf(1, row, 9);
    EXPECT_EQ(row[2], STATUS_NEUTRAL);
}

// The neutral owner has no row but does have fixed answers: neutral toward everyone, kind
// computer, and colour 8, one past the players' 0 to 7. An unknown player gets the same harmless
// stance and colour but kind none.
TEST_F(PlayerTableTest, NeutralAndUnknownPlayers) {
    ASSERT_EQ(t().allocate(3), 1);
    t().setStance(STATUS_ENEMY, 1, 0);
    t().setStance(STATUS_ENEMY, 0, 1);
    EXPECT_EQ(t().relation(0, PLAYER_NEUTRAL), STATUS_NEUTRAL);
    EXPECT_EQ(t().stance(PLAYER_NEUTRAL, 0), STATUS_NEUTRAL);
    EXPECT_EQ(t().kind(PLAYER_NEUTRAL), PLKIND_COMPUTER);
    EXPECT_EQ(t().colour(PLAYER_NEUTRAL), 8);

    // Players without a row (from a message or a map) are refused, never indexed.
    for (int bad : {3, 7, 9, 255, -2, INT32_MIN}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(t().relation(0, bad), STATUS_NEUTRAL);
        EXPECT_EQ(t().stance(bad, 0), STATUS_NEUTRAL);
        EXPECT_EQ(t().setStance(STATUS_ALLY, bad, 0), 0);
        EXPECT_EQ(t().setStance(STATUS_ALLY, 0, bad), 0);
        EXPECT_EQ(t().kind(bad), PLKIND_NONE);
        EXPECT_EQ(t().colour(bad), 8);
        EXPECT_EQ(t().info(bad), nullptr);
        EXPECT_EQ(t().state(bad), nullptr);
        EXPECT_FALSE(t().hasQuit(bad));
        EXPECT_FALSE(t().hasFinished(bad));
        EXPECT_EQ(t().statistic(STAT_MAKE, 0, bad), 0);
        // These calls return nothing, so the checks after the loop look for damage instead: the
        // stance between 0 and 1 and player 0's met bytes must be as before.
        t().noteMet(bad, 0);
        t().setBattleStatus(PLSTATUS_WON, bad);
        t().setObjectiveStatus(1, 0, bad);
        t().addCreditStat(5, CRED_UNIT, bad);
    }
    EXPECT_EQ(t().setStance(3, 1, 0), 0) << "not a stance";
    EXPECT_EQ(t().relation(0, 1), STATUS_ENEMY);
    EXPECT_EQ(std::memcmp(t().state(0)->met, "\0\0\0\0\0\0\0\0", 8), 0);
}

// The answer depends on each pair of players who are still playing, and a pair counts as allied
// just when both stances say so. Players with a decided result, won or lost, drop out. At the end
// that leaves player 0 alone, with no pair left to disagree.
TEST_F(PlayerTableTest, OnlyAlliesLeft) {
    ASSERT_EQ(t().allocate(3), 1);
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) t().setStance(a == b ? STATUS_ALLY : STATUS_ENEMY, b, a);
    EXPECT_FALSE(t().onlyAlliesLeft());

    t().setStance(STATUS_ALLY, 1, 0);
    t().setStance(STATUS_ALLY, 0, 1);
    EXPECT_FALSE(t().onlyAlliesLeft()) << "player 2 still plays against both";
    t().state(2)->battleStatus = PLSTATUS_LOST;
    EXPECT_TRUE(t().onlyAlliesLeft());

    t().setStance(STATUS_NEUTRAL, 0, 1);  // one-way alliance is not enough
    EXPECT_FALSE(t().onlyAlliesLeft());

    t().state(1)->battleStatus = PLSTATUS_WON;
    EXPECT_TRUE(t().onlyAlliesLeft()) << "a single player left";
}

// quit has one entry for each human on the player. For an unshared player the first entry decides;
// once shared is set, the same record no longer counts as quit until the second entry is set too.
TEST_F(PlayerTableTest, QuitNeedsBothHumansOfASharedPlayer) {
    ASSERT_EQ(t().allocate(2), 1);
    t().state(0)->quit[0] = 1;
    EXPECT_TRUE(t().hasQuit(0));
    t().info(0)->shared = 1;
    EXPECT_FALSE(t().hasQuit(0));
    t().state(0)->quit[1] = 1;
    EXPECT_TRUE(t().hasQuit(0));
    EXPECT_FALSE(t().hasQuit(1));
}

// The hook must run once for each valid decision, with the alias -1 already turned into the real
// index 2. The refused status 7 may neither change player 1 nor reach the hook, which is why 1 is
// missing from the list.
TEST_F(PlayerTableTest, DecidedResultSwitchesTheComputerPlayerOff) {
    static std::vector<int32_t> disabled;
    disabled.clear();
    playerTableHooks.disableComputerPlayer = [](int32_t p) { disabled.push_back(p); };
    ASSERT_EQ(t().allocate(3), 1);
    t().setLocal(2, 0);
    t().setBattleStatus(PLSTATUS_LOST, -1);
    t().setBattleStatus(PLSTATUS_WON, 0);
    t().setBattleStatus(7, 1);  // not a status: refused
    EXPECT_EQ(disabled, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(t().battleStatus(2), PLSTATUS_LOST);
    EXPECT_EQ(t().battleStatus(0), PLSTATUS_WON);
    EXPECT_EQ(t().battleStatus(1), PLSTATUS_PLAYING);

    // Without a computer player to stop, the status still changes, and the
    // missing hook is reported; so is the guard map's sight sharing.
    playerTableHooks = {};
    EXPECT_EQ(testsupport::emptyHooksReachedBy([&] { t().setBattleStatus(PLSTATUS_LOST, 1); }),
              std::vector<std::string>{"playerTable.disableComputerPlayer"});
    EXPECT_EQ(t().battleStatus(1), PLSTATUS_LOST);
    EXPECT_EQ(testsupport::emptyHooksReachedBy([&] { t().setupMultiplayer(); }),
              std::vector<std::string>{"playerTable.setVisionShared"});
}

// --- saved games ---

// A saved table of two players: player 0 has one base of two buildings and
// is seated at this machine as its second human, player 1 is absent.
struct SavedTable : SavedPlayersImage {
    SavedTable() : SavedPlayersImage(2) {
        saved.localController = 1;
        info[1].kind = PLKIND_NONE;
        state[0].numOreList = 1;
        state[0].oreList[0] = {100, 0, 16, PLAYER_NEUTRAL, 3, 4, 0, 0};
        state[0].keyBuildings[1] = 4095;
        std::strcpy(state[0].objectives[0].text, "Hold");
    }
};

// Rows and nodes must match the image byte for byte, with one exception: player 1's state is not
// compared, because restoring an absent player sets its battle status to lost.
TEST_F(PlayerTableTest, ASavedTableIsTakenOverWhole) {
    SavedTable good;
    ASSERT_EQ(t().allocate(3), 1);
    ASSERT_EQ(t().restore(good.saved), 1);
    EXPECT_EQ(t().count(), 2) << "a different count reallocates";
    EXPECT_EQ(t().localPlayer(), 0);
    EXPECT_EQ(t().localController(), 1);
    EXPECT_EQ(t().nodeFreeHead(), 3);
    EXPECT_EQ(std::memcmp(t().nodes(), good.nodes.data(), sizeof(tBaseNode) * kBaseNodes), 0);
    EXPECT_EQ(std::memcmp(t().info(0), good.info.data(), sizeof(tPlayerInfo) * 2), 0);
    EXPECT_EQ(std::memcmp(t().state(0), good.state.data(), sizeof(tPlayerState)), 0);
    EXPECT_EQ(t().battleStatus(1), PLSTATUS_LOST) << "an absent player has lost";
}

TEST_F(PlayerTableTest, ASavedTableIsCheckedBeforeItIsTakenOver) {
    using Spoil = void (*)(SavedTable&);
    struct Case {
        const char* what;
        Spoil spoil;
    };
    // Every case changes one value of an image that is otherwise accepted, mostly to the first
    // value past its limit, such as 49 ore sites or 101 bases. The node cases test the links: the
    // list of free nodes must end, so linking its last node to 3 makes a circle and linking it to
    // 2 runs into the base's own nodes. A base's count must match the length of its list.
    const Case cases[] = {
        {"no players", [](SavedTable& s) { s.saved.count = 0; }},
        {"nine players", [](SavedTable& s) { s.saved.count = 9; }},
        {"local player without a row", [](SavedTable& s) { s.saved.localPlayer = 2; }},
        {"controller 2", [](SavedTable& s) { s.saved.localController = 2; }},
        {"colour 8", [](SavedTable& s) { s.info[1].colour = 8; }},
        {"side 2 of a player in the game", [](SavedTable& s) { s.info[0].side = 2; }},
        {"49 ore sites", [](SavedTable& s) { s.state[0].numOreList = 49; }},
        {"ore site owner 9", [](SavedTable& s) { s.state[0].oreList[0].owner = 9; }},
        {"ore site of type 12", [](SavedTable& s) { s.state[0].oreList[0].type = 12; }},
        {"101 bases", [](SavedTable& s) { s.state[0].numBases = 101; }},
        {"base list head past the pool", [](SavedTable& s) { s.state[0].baseList[0].ptConstr = kBaseNodes; }},
        {"region names base 1 of 1", [](SavedTable& s) { s.state[0].baseRegion[31][31] = 1; }},
        {"scan cursor x 33", [](SavedTable& s) { s.state[1].xRecon = 33; }},
        {"scan cursor y 200", [](SavedTable& s) { s.state[0].yRecon = 200; }},
        {"1025 explored sectors", [](SavedTable& s) { s.state[0].numRecon = 1025; }},
        {"key building past the pool", [](SavedTable& s) { s.state[1].keyBuildings[5] = 4096; }},
        {"flag past the pool", [](SavedTable& s) { s.state[0].flagObject = 0xFFFF; }},
        {"free list head past the pool", [](SavedTable& s) { s.saved.nodeFreeHead = kBaseNodes; }},
        {"free list in a circle", [](SavedTable& s) { s.nodes[kBaseNodes - 1].next = 3; }},
        {"free list runs into a base", [](SavedTable& s) { s.nodes[kBaseNodes - 1].next = 2; }},
        {"base list link past the pool", [](SavedTable& s) { s.nodes[2].next = 5000; }},
        {"base counts three buildings, lists two", [](SavedTable& s) { s.state[0].baseList[0].numConstr = 3; }},
        {"base node names no object", [](SavedTable& s) { s.nodes[1].id = 4096; }},
        {"base node names no type", [](SavedTable& s) { s.nodes[2].type = kTypeCount; }},
    };
    ASSERT_EQ(t().allocate(3), 1);
    // The table has three players and the bad images two. Credits in the third row would vanish if
    // restore reallocated before it had finished checking.
    t().info(2)->credits = 1234;
    // The state rows lie one behind the other, so a single copy from row 0 covers all three and
    // reveals a partial takeover in any of them.
    const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(t().state(0)),
                                      reinterpret_cast<const uint8_t*>(t().state(0)) + 3 * sizeof(tPlayerState));
    for (const Case& c : cases) {
        SavedTable bad;
        c.spoil(bad);
        EXPECT_STRNE(savedPlayersFault(bad.saved), "") << c.what;
        EXPECT_EQ(t().restore(bad.saved), 0) << c.what;
        ASSERT_EQ(t().count(), 3) << c.what;
        EXPECT_EQ(t().info(2)->credits, 1234) << c.what;
        EXPECT_EQ(std::memcmp(t().state(0), before.data(), before.size()), 0) << c.what;
    }

    // What an absent player's record says about side and start is not read.
    SavedTable absent;
    absent.info[1].side = 7;
    absent.info[1].startX = -1;
    EXPECT_STREQ(savedPlayersFault(absent.saved), "");
}

// --- statistics ---

struct Counters {
    uint16_t buy, make, death, kill, sell, total;
    bool operator==(const Counters&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Counters& c) {
    return os << "{" << c.buy << "," << c.make << "," << c.death << "," << c.kill << "," << c.sell << ","
              << c.total << "}";
}
Counters countersOf(const cPlayerTable& t, int row, int p) {
    return {t.statistic(STAT_BUY, row, p),   t.statistic(STAT_MAKE, row, p),
            t.statistic(STAT_DEATH, row, p), t.statistic(STAT_KILL, row, p),
            t.statistic(STAT_SELL, row, p),  t.statistic(STAT_TOTAL, row, p)};
}

// Puts five objects into the global pool and a small type table in place of the real one. Four of
// the objects belong to player 1, so player 0 serves as the killer and as the row that must stay
// untouched. The pool outlives the test, so TearDown resets those records.
class CountEventTest : public PlayerTableTest {
protected:
    static constexpr uint16_t kUnit = 5;      // a disguised critter (type 51, counts as 26)
    static constexpr uint16_t kBuilding = 6;  // type 12
    static constexpr uint16_t kAirUnit = 7;   // type 2
    static constexpr uint16_t kEffect = 8;    // type 100
    static constexpr uint16_t kNeutral = 9;   // type 26 of the neutral owner

    void SetUp() override {
        PlayerTableTest::SetUp();
        types_ = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types_.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        savedTypes_ = typeInfoTable;
        typeInfoTable = types_.get();
        for (int type : {26, 51}) {
            types_[type].kind = TYPEKIND_UNIT;
            types_[type].ground = 1;
            types_[type].price = 100;
        }
        types_[12].kind = TYPEKIND_BUILDING;
        types_[12].ground = 1;
        types_[12].price = 300;
        types_[2].kind = TYPEKIND_UNIT;
        types_[2].price = 50;
        types_[100].kind = TYPEKIND_OTHER;
        types_[100].price = 1000;
        place(kUnit, 51, 1, 2, 3);
        place(kBuilding, 12, 1, 4, 5);
        place(kAirUnit, 2, 1, kNoTrigGroup, kNoHero);
        place(kEffect, 100, 1, kNoTrigGroup, kNoHero);
        place(kNeutral, 26, PLAYER_NEUTRAL, kNoTrigGroup, kNoHero);
        ASSERT_EQ(t().allocate(2), 1);
    }
    void TearDown() override {
        typeInfoTable = savedTypes_;
        for (uint16_t id : {kUnit, kBuilding, kAirUnit, kEffect, kNeutral}) resetObjectRecord(objectPool[id]);
        PlayerTableTest::TearDown();
    }
    // Resetting the record first keeps anything from an earlier use of the id out of the counts.
    // Tests call this again to give the same object another group or hero.
    static void place(uint16_t id, uint16_t type, uint8_t owner, uint8_t group, uint8_t hero) {
        tObject& o = objectPool[id];
        resetObjectRecord(o);
        o.setType(type);
        o.player = owner;
        o.trigGroup = group;
        o.variant = hero;
    }

    std::unique_ptr<tTypeInfo[]> types_;
    tTypeInfo* savedTypes_ = nullptr;
};

TEST_F(CountEventTest, EachEventMovesScoreAndRows) {
    // The unit counts in its type row 26, all (55), ground (52), trigger group 2
    // (58) and hero 3 (67); buying skips the last two.
    const int rows[] = {26, STATROW_ALL, STATROW_GROUND, 58, 67};
    struct Delta {
        int buy, make, death, kill, sell, total;
    };
    // The changes expected for one event on a unit of price 100. Total follows the units alive,
    // while make counts those produced: a death lowers total but leaves make, whereas selling or
    // removing takes back both. Buying counts as making too, but not in the group and hero rows.
    struct Case {
        int32_t event;
        int32_t score;
        Delta typeRows;   // rows 26, 55, 52
        Delta groupRows;  // rows 58, 67
    } cases[] = {
        {STATEV_BUY, 100, {1, 1, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0}},
        {STATEV_MAKE, 100, {0, 1, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}},
        {STATEV_DEATH, -100, {0, 0, 1, 0, 0, -1}, {0, 0, 1, 0, 0, -1}},
        {STATEV_SELL, -100, {0, -1, 0, 0, 1, -1}, {0, -1, 0, 0, 1, -1}},
        {STATEV_REMOVE, -100, {0, -1, 0, 0, 0, -1}, {0, -1, 0, 0, 0, -1}},
        {STATEV_NOTHING, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        // Given at the start: it stands, but was neither made nor scored.
        {STATEV_GIVEN, 0, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        ASSERT_EQ(t().allocate(2), 1);
        // Something alive to lose first, so that decrements show.
        t().countEvent(STATEV_MAKE, kUnit, -1);
        const int32_t scoreBefore = t().info(1)->score;
        Counters before[5];
        // Taking the difference from a snapshot removes the effect of the first make. For a death,
        // a type row goes from {0,1,0,0,0,1} to {0,1,1,0,0,0}, and the score from 100 back to 0.
        for (int k = 0; k < 5; ++k) before[k] = countersOf(t(), rows[k], 1);
        t().countEvent(c.event, kUnit, -1);
        EXPECT_EQ(+t().info(1)->score - scoreBefore, c.score);
        for (int k = 0; k < 5; ++k) {
            const Delta& d = k < 3 ? c.typeRows : c.groupRows;
            const Counters& b = before[k];
            const Counters want = {uint16_t(b.buy + d.buy),     uint16_t(b.make + d.make),
                                   uint16_t(b.death + d.death), uint16_t(b.kill + d.kill),
                                   uint16_t(b.sell + d.sell),   uint16_t(b.total + d.total)};
            EXPECT_EQ(countersOf(t(), rows[k], 1), want) << "row " << rows[k];
        }
        EXPECT_EQ(countersOf(t(), 26, 0), (Counters{})) << "the other player is untouched";
    }
}

// The third argument names the killer. The victim's price goes to the killer's score, and the kill
// is counted in the killer's rows under the victim's type and hero, here 26 and 64 + 3 = 67. The
// victim's own rows do not move; its loss is a separate death event.
TEST_F(CountEventTest, KillsCountForTheKillerOnly) {
    t().countEvent(STATEV_KILL, kUnit, 0);
    EXPECT_EQ(countersOf(t(), 26, 0).kill, 1);
    EXPECT_EQ(countersOf(t(), 67, 0).kill, 1);
    EXPECT_EQ(+t().info(0)->score, 100);
    EXPECT_EQ(countersOf(t(), 26, 1), (Counters{}));

    // Destroying one's own object, or a kill by nobody, is no kill.
    t().countEvent(STATEV_KILL, kUnit, 1);
    t().countEvent(STATEV_KILL, kUnit, -1);
    EXPECT_EQ(countersOf(t(), 26, 1), (Counters{}));
    EXPECT_EQ(+t().info(1)->score, 0);
}

// A building scores 2 * 300 = 600 and counts in its type row, the building row and the row for
// all, but not as ground, although its type has the ground flag. The air unit then adds its plain
// price of 50, giving the 650 checked at the end.
TEST_F(CountEventTest, RowsByKindOfObject) {
    t().countEvent(STATEV_MAKE, kBuilding, -1);
    EXPECT_EQ(+t().info(1)->score, 600) << "buildings count double";
    EXPECT_EQ(countersOf(t(), 12, 1).make, 1);
    EXPECT_EQ(countersOf(t(), STATROW_BUILDINGS, 1).make, 1);
    EXPECT_EQ(countersOf(t(), STATROW_GROUND, 1).make, 0);
    EXPECT_EQ(countersOf(t(), 56 + 4, 1).make, 0) << "buildings have no group rows";
    EXPECT_EQ(countersOf(t(), 64 + 5, 1).make, 0);

    t().countEvent(STATEV_MAKE, kAirUnit, -1);
    EXPECT_EQ(countersOf(t(), STATROW_AIR, 1).make, 1);
    EXPECT_EQ(countersOf(t(), STATROW_ALL, 1).make, 2);

    // Types from 52 up and the neutral owner's objects count nowhere.
    t().countEvent(STATEV_MAKE, kEffect, -1);
    t().countEvent(STATEV_MAKE, kNeutral, -1);
    t().countEvent(STATEV_MAKE, 0, -1);
    t().countEvent(STATEV_MAKE, 4096, 0);
    EXPECT_EQ(+t().info(1)->score, 650);
    EXPECT_EQ(countersOf(t(), STATROW_ALL, 1).make, 2);
    EXPECT_EQ(countersOf(t(), STATROW_ALL, 0).make, 0);
}

// The row is the start of the group or hero rows plus the byte, with no cap at eight. Group 9
// counts in row 56 + 9 = 65 and hero 12 in row 64 + 12 = 76, both below the table's 84 rows.
TEST_F(CountEventTest, GroupAndHeroRowsCountForEveryByteButNone) {
    // Only 15 means "none": bytes 8..14 count too, in the row that they name.
    place(kUnit, 51, 1, 9, 12);
    t().countEvent(STATEV_MAKE, kUnit, -1);
    EXPECT_EQ(countersOf(t(), STATROW_TRIGGER_GROUP + 9, 1).make, 1);
    EXPECT_EQ(countersOf(t(), STATROW_HERO + 12, 1).make, 1);

    // A byte whose row would lie past the table counts in no such row.
    place(kUnit, 51, 1, 200, 255);
    // Group 200 would give row 256 and hero 255 row 319. In the state record, row 256 would start
    // at byte 582 + 256 * 14 = 4166, in the middle of the sectors, so those are compared along
    // with the group and hero rows. The type row and the row for all still count the unit.
    const tPlayerState before = *t().state(1);
    t().countEvent(STATEV_MAKE, kUnit, -1);
    EXPECT_EQ(countersOf(t(), STATROW_ALL, 1).make, 2);
    EXPECT_EQ(std::memcmp(t().state(1)->sectors, before.sectors, sizeof before.sectors), 0);
    const size_t groupRows = sizeof(tStatRow) * size_t(kStatRows - STATROW_TRIGGER_GROUP);
    EXPECT_EQ(std::memcmp(&t().state(1)->stats[STATROW_TRIGGER_GROUP], &before.stats[STATROW_TRIGGER_GROUP],
                          groupRows),
              0);
}

TEST_F(CountEventTest, TypeFiftyOneCountsWithTheRecordOfTypeTwentySix) {
    // Type 51 is counted as 26 in everything: its row, and also the price and
    // ground flag read from type 26's record, not its own.
    types_[51].price = 300;
    types_[51].ground = 0;
    types_[26].price = 700;
    types_[26].ground = 1;
    t().countEvent(STATEV_MAKE, kUnit, -1);
    EXPECT_EQ(+t().info(1)->score, 700);
    EXPECT_EQ(countersOf(t(), 26, 1).make, 1);
    EXPECT_EQ(countersOf(t(), 51, 1).make, 0);
    EXPECT_EQ(countersOf(t(), STATROW_GROUND, 1).make, 1);
    EXPECT_EQ(countersOf(t(), STATROW_AIR, 1).make, 0);
}

// The score runs 100, then 0 after the death, then 100 again after the second make. The counters
// stay as they were when the result was decided, with one made and one alive.
TEST_F(CountEventTest, DecidedPlayersKeepScoringButNotCounting) {
    t().countEvent(STATEV_MAKE, kUnit, -1);
    t().state(1)->battleStatus = PLSTATUS_LOST;
    t().countEvent(STATEV_DEATH, kUnit, -1);
    t().countEvent(STATEV_MAKE, kUnit, -1);
    EXPECT_EQ(+t().info(1)->score, 100);
    EXPECT_EQ(countersOf(t(), 26, 1), (Counters{0, 1, 0, 0, 0, 1}));
}

TEST_F(CountEventTest, CountersStopAtTheirLimitsInsteadOfWrapping) {
    // A death without a recorded make (an object the statistics never saw) must
    // not make 65535 units alive, which would close every population limit.
    t().countEvent(STATEV_DEATH, kUnit, -1);
    EXPECT_EQ(countersOf(t(), 26, 1), (Counters{0, 0, 1, 0, 0, 0}));
    t().countEvent(STATEV_REMOVE, kUnit, -1);
    EXPECT_EQ(countersOf(t(), 26, 1).make, 0);

    // Each row is limited by itself: the type row is full and stays at 65535, while the row for
    // all still goes from 0 to 1 with the same kill.
    t().state(0)->stats[26].words[3] = 0xFFFF;  // kills
    t().countEvent(STATEV_KILL, kUnit, 0);
    EXPECT_EQ(t().statistic(STAT_KILL, 26, 0), 0xFFFF);
    EXPECT_EQ(t().statistic(STAT_KILL, STATROW_ALL, 0), 1);

    // A death costs 100 but just 50 remain above the smallest value, so the score stops there.
    // Wrapping around would turn the worst score into one of the best.
    t().info(1)->score = INT32_MIN + 50;
    t().countEvent(STATEV_DEATH, kUnit, -1);
    EXPECT_EQ(+t().info(1)->score, INT32_MIN);
}

// The arguments are amount, kind and player, with -1 standing for the local player, here 1, so 300
// and 100 meet in the same row and leave 200. Sums stop at INT32_MAX instead of turning negative.
TEST_F(PlayerTableTest, CreditStatistics) {
    ASSERT_EQ(t().allocate(2), 1);
    t().setLocal(1, 0);
    t().addCreditStat(300, CRED_BUILD, -1);
    t().subCreditStat(100, CRED_BUILD, 1);
    t().addCreditStat(7, CRED_INCOME, 0);
    EXPECT_EQ(+t().state(1)->creditStats[CRED_BUILD], 200);
    EXPECT_EQ(+t().state(0)->creditStats[CRED_INCOME], 7);
    // Kinds outside the seven rows book nothing.
    t().addCreditStat(5, CRED_NONE, 0);
    t().addCreditStat(5, kCreditKinds, 0);
    for (int k = 0; k < kCreditKinds; ++k) EXPECT_EQ(+t().state(0)->creditStats[k], k == CRED_INCOME ? 7 : 0);
    t().addCreditStat(INT32_MAX, CRED_UNIT, 0);
    t().addCreditStat(10, CRED_UNIT, 0);
    EXPECT_EQ(+t().state(0)->creditStats[CRED_UNIT], INT32_MAX);
}

// --- other per-player state ---

TEST_F(PlayerTableTest, Objectives) {
    ASSERT_EQ(t().allocate(1), 1);
    t().setObjectiveText("Hold the bridge", 2, 0);
    t().setObjectiveStatus(1, 2, 0);
    t().setObjectiveStatus(3, 5, 0);
    EXPECT_EQ(+t().state(0)->objectiveCount, 2);
    char text[kObjectiveTextSize];
    EXPECT_EQ(t().objective(text, 2, 0), 1);
    EXPECT_STREQ(text, "Hold the bridge");
    EXPECT_EQ(t().objective(nullptr, 5, 0), 3);
    t().setObjectiveStatus(0, 2, 0);
    EXPECT_EQ(+t().state(0)->objectiveCount, 1);

    // Indices from the scenario outside 0..5 are refused.
    t().setObjectiveStatus(1, 6, 0);
    t().setObjectiveText("x", -1, 0);
    // A refused index still writes an empty string, so the caller does not go on showing the text
    // of an earlier call.
    EXPECT_EQ(t().objective(text, 6, 0), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(+t().state(0)->objectiveCount, 1);

    // 200 characters are cut to 95, as the field of 96 bytes also has to hold the closing NUL.
    const std::string longText(200, 'z');
    t().setObjectiveText(longText.c_str(), 0, 0);
    t().objective(text, 0, 0);
    EXPECT_EQ(std::strlen(text), size_t(kObjectiveTextSize - 1));

    t().clearObjectives(0);
    EXPECT_EQ(+t().state(0)->objectiveCount, 0);
    EXPECT_EQ(t().objective(text, 5, 0), 0);
}

// After a defeat, status 1 becomes 3 and every other value stays, including the 7 that no rule
// knows. The count remains 5, because changing one non-zero status into another neither adds nor
// removes an objective. Both players get the same list, so a change to the wrong one would show.
TEST_F(PlayerTableTest, ADefeatFailsTheLocalPlayersOpenObjectives) {
    ASSERT_EQ(t().allocate(2), 1);
    ASSERT_EQ(t().setLocal(1, 0), 1);
    const uint8_t statuses[kObjectives] = {1, 2, 3, 0, 1, 7};
    for (int32_t p : {0, 1})
        for (int32_t i = 0; i < kObjectives; ++i) t().setObjectiveStatus(statuses[i], i, p);
    auto statusesOf = [&](int32_t p) {
        std::vector<int> out;
        for (int32_t i = 0; i < kObjectives; ++i) out.push_back(t().objective(nullptr, i, p));
        return out;
    };
    const std::vector<int> unchanged = {1, 2, 3, 0, 1, 7};

    t().failOpenObjectivesAfterDefeat();
    EXPECT_EQ(statusesOf(1), unchanged) << "still playing";
    t().setBattleStatus(PLSTATUS_WON, 1);
    t().failOpenObjectivesAfterDefeat();
    EXPECT_EQ(statusesOf(1), unchanged) << "a victory";

    t().setBattleStatus(PLSTATUS_LOST, 1);
    t().failOpenObjectivesAfterDefeat();
    EXPECT_EQ(statusesOf(1), (std::vector<int>{3, 2, 3, 0, 3, 7}));
    EXPECT_EQ(+t().state(1)->objectiveCount, 5);
    EXPECT_EQ(statusesOf(0), unchanged) << "only the local player's objectives";
}

// Under rule 4 the allowance reads as INT32_MAX and writes are dropped. The stored 1234 is
// therefore still there when the rule changes back, and the 5 is not.
TEST_F(PlayerTableTest, PauseAllowanceAndUnlimitedRule) {
    ASSERT_EQ(t().allocate(1), 1);
    appState.gameSetup.pauseRule = 2;
    t().setPauseTicksLeft(1234, 0);
    EXPECT_EQ(t().pauseTicksLeft(0), 1234);
    appState.gameSetup.pauseRule = 4;
    EXPECT_EQ(t().pauseTicksLeft(0), INT32_MAX);
    t().setPauseTicksLeft(5, 0);
    appState.gameSetup.pauseRule = 2;
    EXPECT_EQ(t().pauseTicksLeft(0), 1234);
}

// The slot in keyBuildings decides what is redrawn: the object in slot 1 is marked, the one in
// slot 2 is not. Id 9000 lies past the pool of 4096, so following it would touch memory outside
// the pool. The flags are cleared before and after because the pool is shared with other tests.
TEST_F(PlayerTableTest, ResearchLevelRedrawsTheResearchCentres) {
    ASSERT_EQ(t().allocate(1), 1);
    tPlayerState& s = *t().state(0);
    s.keyBuildings[1] = 40;    // type 19
    s.keyBuildings[4] = 9000;  // a bad id from a saved game is not followed
    s.keyBuildings[2] = 41;    // an intelligence centre is not redrawn
    objectPool[40].flags = 0;
    objectPool[41].flags = 0;
    t().setResearchLevel(50, 0);
    EXPECT_EQ(+s.res, 50);
    EXPECT_TRUE(objectPool[40].flags & OBJF_REDRAW);
    EXPECT_FALSE(objectPool[41].flags & OBJF_REDRAW);
    objectPool[40].flags = 0;
}

// The first argument is the player who was met, the second the one who remembers it. met has eight
// entries, so index 3 would fit the array, but a player without a row must still leave no mark.
TEST_F(PlayerTableTest, MetAndFinished) {
    ASSERT_EQ(t().allocate(3), 1);
    t().noteMet(2, 0);
    t().noteMet(3, 0);
    EXPECT_EQ(+t().state(0)->met[2], 1);
    EXPECT_EQ(+t().state(0)->met[3], 0);
    // -1 is the local player on either side.
    ASSERT_EQ(t().setLocal(1, 0), 1);
    t().noteMet(-1, 2);
    t().noteMet(0, -1);
    EXPECT_EQ(+t().state(2)->met[1], 1);
    EXPECT_EQ(+t().state(1)->met[0], 1);
    t().state(1)->finished = 1;
    EXPECT_TRUE(t().hasFinished(1));
    EXPECT_FALSE(t().hasFinished(0));
}

// --- standard set-up and start shuffle (pinned sequences of rnd) ---

TEST_F(PlayerTableTest, StandardSetupColoursWithEightPlayers) {
    ASSERT_EQ(t().allocate(8), 1);
    t().setLocal(3, 0);
    static std::vector<std::pair<int32_t, int32_t>> vision;
    vision.clear();
    playerTableHooks.setVisionShared = [](int32_t p, int32_t on) { vision.push_back({p, on}); };
    t().setupMultiplayer();
    const int32_t want[8] = {0, 7, 5, 6, 4, 1, 3, 2};
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(+t().info(p)->colour, want[p]) << p;
        EXPECT_EQ(+t().info(p)->credits, 5000);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(t().stance(k, p), k == p ? STATUS_ALLY : STATUS_ENEMY);
        EXPECT_EQ(t().relation(p, p), STATUS_ALLY);
    }
    EXPECT_EQ(random_.draws(), 8);
    ASSERT_EQ(vision.size(), 8u);
    for (int p = 0; p < 8; ++p) EXPECT_EQ(vision[p], std::make_pair(p, p == 3 ? 1 : 0));
}

// With seven players one colour is left over, and it must be 6. One pinned sequence could miss it
// by luck, so the loop repeats the set-up for 199 seeds. Running it again on the same rows is
// fine, as it draws all colours anew.
TEST_F(PlayerTableTest, StandardSetupKeepsColourSixForEightPlayers) {
    ASSERT_EQ(t().allocate(7), 1);
    t().info(0)->stance[7] = STATUS_ALLY;  // beyond the players: left as the map set it
    t().setupMultiplayer();
    const int32_t want[7] = {3, 4, 5, 1, 2, 7, 0};
    for (int p = 0; p < 7; ++p) EXPECT_EQ(+t().info(p)->colour, want[p]) << p;
    EXPECT_EQ(random_.draws(), 7);
    EXPECT_EQ(+t().info(0)->stance[7], STATUS_ALLY);

    // Over many seeds: never colour 6 with seven players.
    for (int64_t seed = 1; seed < 200; ++seed) {
        random_.setSeed(seed);
        t().setupMultiplayer();
        for (int p = 0; p < 7; ++p) ASSERT_NE(+t().info(p)->colour, 6) << "seed " << seed;
    }
}

TEST_F(PlayerTableTest, StartShuffleSkipsAbsentPlayers) {
    ASSERT_EQ(t().allocate(5), 1);
    const int32_t kinds[5] = {PLKIND_HUMAN, PLKIND_COMPUTER, PLKIND_NONE, PLKIND_COMPUTER, PLKIND_NONE};
    for (int p = 0; p < 5; ++p) {
        t().info(p)->kind = kinds[p];
        t().info(p)->startX = 10 * (p + 1);
        t().info(p)->startY = 10 * (p + 1) + 1;
    }
    // Draws 2, 4, 3: the first lands on an absent player and walks on to 3, the
    // second wraps from the last player to the first.
    random_.setSeed(6);
    t().shuffleStarts();
    const int32_t wantX[5] = {20, 40, 30, 10, 50};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(+t().info(p)->startX, wantX[p]) << p;
        EXPECT_EQ(+t().info(p)->startY, wantX[p] + 1) << p;
    }
    EXPECT_EQ(random_.draws(), 3);

    // A single present player keeps its start.
    for (int p = 0; p < 5; ++p) t().info(p)->kind = p == 3 ? PLKIND_HUMAN : PLKIND_NONE;
    t().shuffleStarts();
    EXPECT_EQ(+t().info(3)->startX, 10);
    EXPECT_EQ(+t().info(2)->startX, 30);
}

// --- reading the map's player records ---

class ReadPlayersTest : public PlayerTableTest {
protected:
    void SetUp() override {
        PlayerTableTest::SetUp();
        DataFileWriter data;
        std::vector<std::string> texts(361, "");
        texts[360] = "Computer";
        data.addSection("[STRING]", buildStringSection(texts));
        ASSERT_TRUE(data.write(dir_.file("strings.dat")));
        ASSERT_EQ(stringTable_.load(dir_.file("strings.dat"), "[STRING]"), 1);
        savedStrings_ = strings;
        strings = &stringTable_;
    }
    void TearDown() override {
        strings = savedStrings_;
        PlayerTableTest::TearDown();
    }

    // The values differ from what a standard game sets, so the origin of a result can be seen:
    // side 1 and credits 1500 come from the map, 5000 from the standard game. The score of 77 must
    // be gone after reading.
    static tPlayerInfo record(int32_t kind, const char* name) {
        tPlayerInfo r{};
        r.kind = kind;
        r.side = 1;
        r.credits = 1500;
        r.score = 77;
        std::strcpy(r.name, name);
        return r;
    }
    // Writes the records (and `extra` bytes after them) and reads them back.
    int read(const std::vector<tPlayerInfo>& records, int32_t headerCount, size_t cut = 0) {
        std::vector<uint8_t> bytes(records.size() * kPlayerInfoSize);
        for (size_t i = 0; i < records.size(); ++i) encodePlayerInfo(records[i], &bytes[i * kPlayerInfoSize]);
        // Bytes cut off the end leave the last record incomplete. headerCount is passed separately
        // from the number of records, so a test can also claim a count that the table must refuse.
        bytes.resize(bytes.size() - cut);
        testsupport::writeBytes(dir_.file("map.bin"), bytes);
        std::FILE* f = std::fopen(dir_.file("map.bin").c_str(), "rb");
        const int ok = t().readPlayerRecords(f, headerCount);
        std::fclose(f);
        return ok;
    }
    // Fills one slot of the global set-up and raises slotCount to include it. The count is not
    // lowered again, so tests that build several set-ups clear the structure in between. Slot kind
    // 0 seats a human and 1 a computer player.
    static void slot(int k, int32_t id, const char* name, uint8_t mapPlayer, uint8_t kind, uint8_t side = 0) {
        tPlayerSlot& s = appState.gameSetup.slots[k];
        s.netId = id;
        std::strncpy(s.name, name, sizeof(s.name));
        s.mapPlayer = mapPlayer;
        s.kind = kind;
        s.side = side;
        if (appState.gameSetup.slotCount < k + 1) appState.gameSetup.slotCount = uint8_t(k + 1);
    }

    testsupport::TempDir dir_;
    cStringTable stringTable_;
    cStringTable* savedStrings_ = nullptr;
};

TEST_F(ReadPlayersTest, ScenarioGameSeatsTheSlots) {
    static std::vector<int32_t> shared;
    shared.assign(4, -1);
    playerTableHooks.setVisionShared = [](int32_t p, int32_t on) { shared[p] = on; };
    std::vector<tPlayerInfo> recs = {record(PLKIND_HUMAN, "Map"), record(PLKIND_COMPUTER, "Bob"),
                                     record(PLKIND_COMPUTER, ""), record(PLKIND_HUMAN, "Gone")};
    // The local player 0 declares an alliance with 2, while record 2 leaves its own stance at
    // zero. Sight is shared all the same, so the local player's stance is enough for that. The
    // result is on for 0 and 2 and off for 1 and 3.
    recs[0].stance[2] = STATUS_ALLY;
    recs[0].stance[0] = STATUS_ALLY;
    appState.gameSetup.gameType = 0;
    appState.gameSetup.pauseRule = 2;
    appState.gameSetup.localId = 11;
    // Two human slots name map player 0, so the first gives its name and the second its second
    // name and the shared flag. The local id 11 matches the second, hence controller 1. No slot
    // names player 3, who is emptied of its name and counted as lost, although the map lists a
    // human there.
    slot(0, 10, "Ann", 0, 0);
    slot(1, 11, "Cid", 0, 0);  // the second human on player 0, at this machine
    slot(2, 12, "ignored", 1, 1);
    slot(3, 13, "ignored", 2, 1);

    ASSERT_EQ(read(recs, 4), 1);
    ASSERT_EQ(t().count(), 4);
    EXPECT_EQ(t().localPlayer(), 0);
    EXPECT_EQ(t().localController(), 1);
    const tPlayerInfo& p0 = *t().info(0);
    EXPECT_EQ(+p0.kind, PLKIND_HUMAN);
    EXPECT_STREQ(p0.name, "Ann");
    EXPECT_STREQ(p0.secondName, "Cid");
    EXPECT_EQ(+p0.shared, 1);
    EXPECT_STREQ(t().info(1)->name, "Bob") << "a scenario keeps the map's computer names";
    EXPECT_STREQ(t().info(2)->name, "Computer 1");
    EXPECT_EQ(t().kind(3), PLKIND_NONE);
    EXPECT_STREQ(t().info(3)->name, "");
    EXPECT_EQ(t().battleStatus(3), PLSTATUS_LOST);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(+t().info(p)->score, 0);
        EXPECT_EQ(+t().info(p)->side, 1) << "a scenario keeps the map's sides";
        EXPECT_EQ(+t().info(p)->credits, 1500);
        EXPECT_EQ(+t().state(p)->pauseTicks, 14400);
    }
    EXPECT_EQ(shared, (std::vector<int32_t>{1, 0, 1, 0}));
}

TEST_F(ReadPlayersTest, StandardGameTakesKindsSidesAndCreditsFromTheSlots) {
    std::vector<tPlayerInfo> recs = {record(PLKIND_COMPUTER, "Bob"), record(PLKIND_COMPUTER, "Eve"),
                                     record(PLKIND_COMPUTER, "Max")};
    appState.gameSetup.gameType = 3;
    appState.gameSetup.pauseRule = 4;
    appState.gameSetup.localId = 20;
    // The slots are not in the order of the map's players: slot 0 plays map player 2 and slot 1
    // plays map player 1. Kind, name and side must follow mapPlayer, not the slot's index. Player
    // 0 has no slot and keeps the side and credits of its record.
    slot(0, 21, "Zed", 2, 1, 0);
    slot(1, 20, "Amy", 1, 0, 0);
    ASSERT_EQ(read(recs, 3), 1);
    EXPECT_EQ(t().kind(0), PLKIND_NONE) << "no slot plays it";
    EXPECT_EQ(t().kind(1), PLKIND_HUMAN);
    EXPECT_EQ(t().kind(2), PLKIND_COMPUTER);
    EXPECT_STREQ(t().info(1)->name, "Amy");
    EXPECT_STREQ(t().info(2)->name, "Computer 1") << "generated even though the map names it";
    EXPECT_EQ(t().localPlayer(), 1);
    EXPECT_EQ(t().localController(), 0);
    EXPECT_EQ(+t().info(0)->side, 1);
    EXPECT_EQ(+t().info(0)->credits, 1500);
    for (int p : {1, 2}) {
        EXPECT_EQ(+t().info(p)->side, 0);
        EXPECT_EQ(+t().info(p)->credits, 5000);
    }
    EXPECT_EQ(+t().state(1)->pauseTicks, INT32_MAX);
}

TEST_F(ReadPlayersTest, RefusesBadCountsRecordsAndSlots) {
    const std::vector<tPlayerInfo> two = {record(PLKIND_HUMAN, ""), record(PLKIND_COMPUTER, "")};
    EXPECT_EQ(read(two, 0), 0) << "no players";
    EXPECT_EQ(read(two, 9), 0) << "more than eight";
    EXPECT_EQ(read(two, 2, 1), 0) << "file ends inside a record";
    // A read that fails leaves no rows at all, even when the first record was complete.
    EXPECT_EQ(t().count(), 0);

    std::vector<tPlayerInfo> badColour = two;
    badColour[1].colour = 12;
    EXPECT_EQ(read(badColour, 2), 0);

    EXPECT_EQ(t().refusal(), "player record 1 is refused: colour outside 0..7");

    // Each refusal names the slot and the field with its value, as the
    // battle start's error shows it.
    struct Case {
        const char* what;
        void (*spoil)(tGameSetup&);
        const char* refusal;
    } cases[] = {
        {"slot names map player 2 of 2", [](tGameSetup& g) { g.slots[1].mapPlayer = 2; },
         "slot 1 of the game set-up: its map player 2 lies outside 0 .. 1, the map's players"},
        {"slot kind 9", [](tGameSetup& g) { g.slots[1].kind = 9; },
         "slot 1 of the game set-up: its kind 9 lies outside 0 .. 1"},
        {"slot side 7", [](tGameSetup& g) { g.slots[1].side = 7; },
         "slot 1 of the game set-up: its side 7 lies outside 0 .. 1"},
        {"17 slots", [](tGameSetup& g) { g.slotCount = 17; }, "the game set-up's slot count 17 lies outside 0 .. 16"},
        {"pause rule 99", [](tGameSetup& g) { g.pauseRule = 99; }, "the game set-up's pause rule 99 lies outside 0 .. 4"},
        {"game type 9", [](tGameSetup& g) { g.gameType = 9; }, "the game set-up's game type 9 lies outside 0 .. 4"},
    };
    // Each round rebuilds a set-up that fits the two records and then spoils one value, so the
    // message can come from that value alone. Slots and records are numbered from 0 in the
    // messages. The side of a slot is checked here even though game type 0 takes its sides from
    // the map.
    for (const Case& c : cases) {
        std::memset(&appState.gameSetup, 0, sizeof(appState.gameSetup));
        slot(0, 1, "A", 0, 0);
        slot(1, 2, "B", 1, 0);
        c.spoil(appState.gameSetup);
        EXPECT_EQ(read(two, 2), 0) << c.what;
        EXPECT_EQ(t().count(), 0) << c.what;
        EXPECT_EQ(t().refusal(), c.refusal) << c.what;
    }
    std::memset(&appState.gameSetup, 0, sizeof(appState.gameSetup));
    slot(0, 1, "A", 1, 0);
    // A successful read also clears the message of the refusal before it.
    EXPECT_EQ(read(two, 2), 1) << "the same set-up with sound values";
    EXPECT_EQ(t().refusal(), "");
}

// The same spoiled value is tried twice: in the record of the absent player 2, where the read
// succeeds and the row receives usable values, and then in that of player 1, who has a slot. Under
// game type 0 the second read fails and leaves the table empty.
TEST_F(ReadPlayersTest, SideAndStartMatterOnlyForPlayersInTheGame) {
    // Three computer players in a standard game with two slots: the map's third
    // player is absent, whatever its record says about side and start.
    struct Case {
        const char* what;
        void (*spoil)(tPlayerInfo&);
    } cases[] = {
        {"side 2", [](tPlayerInfo& r) { r.side = 2; }},
        {"side -1", [](tPlayerInfo& r) { r.side = -1; }},
        {"start x 256", [](tPlayerInfo& r) { r.startX = 256; }},
        {"start y -1", [](tPlayerInfo& r) { r.startY = -1; }},
    };
    for (const Case& c : cases) {
        std::vector<tPlayerInfo> recs = {record(PLKIND_COMPUTER, "A"), record(PLKIND_COMPUTER, "B"),
                                         record(PLKIND_COMPUTER, "C")};
        std::memset(&appState.gameSetup, 0, sizeof(appState.gameSetup));
        appState.gameSetup.gameType = 1;
        slot(0, 1, "Ann", 0, 0);
        slot(1, 2, "Bea", 1, 1);
        c.spoil(recs[2]);
        ASSERT_EQ(read(recs, 3), 1) << c.what << " of an absent player";
        const tPlayerInfo& absent = *t().info(2);
        EXPECT_TRUE(absent.side == 0 || absent.side == 1) << c.what << ": the row holds a usable side";
        EXPECT_TRUE(absent.startX >= 0 && absent.startX <= 255 && absent.startY >= 0 && absent.startY <= 255)
            << c.what << ": the row holds a usable start";

        // A scenario keeps the map's sides and starts: there they must be sound.
        appState.gameSetup.gameType = 0;
        c.spoil(recs[1]);
        EXPECT_EQ(read(recs, 3), 0) << c.what << " of a player in the game";
        EXPECT_EQ(t().count(), 0);
    }
}

// The number of records to pass over comes from the table's own three rows, so it must be
// allocated first. The four extra bytes make the file longer than the records, so the position
// checked is the end of the records and not the end of the file.
TEST_F(ReadPlayersTest, SkipLeavesTheFileAfterTheRecords) {
    ASSERT_EQ(t().allocate(3), 1);
    testsupport::writeBytes(dir_.file("skip.bin"), std::vector<uint8_t>(3 * kPlayerInfoSize + 4, 0));
    std::FILE* f = std::fopen(dir_.file("skip.bin").c_str(), "rb");
    EXPECT_EQ(t().skipPlayerRecords(f), 1);
    EXPECT_EQ(std::ftell(f), 3 * kPlayerInfoSize);
    std::fclose(f);
}

}  // namespace
