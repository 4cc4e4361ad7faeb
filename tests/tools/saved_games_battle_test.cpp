// Saved games of a running battle: names, the header, writing beside the old
// file, refusing bad files with the battle kept, and battles that go on from a
// save as the unbroken run does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "ai/ia.h"
#include "app/save_hooks.h"
#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/data_file.h"
#include "base/log_file.h"
#include "base/random.h"
#include "battle/commands/bat_info.h"
#include "battle/battle_loop.h"
#include "battle/commands/command_messages.h"
#include "battle/panels/message_panel.h"
#include "battle/commands/multi.h"
#include "demo_copy.h"
#include "platform/files.h"
#include "save/save_blocks.h"
#include "save/save_control.h"
#include "sim/battle_runner.h"
#include "sim/order_stream.h"
#include "sim_time_scale.h"
#include "test_support.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/order_queue.h"
#include "world/combat/damage.h"
#include "world/map/battle_map.h"
#include "world/works/market.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/sync/world_checksum.h"

namespace {

using testsupport::TempDir;

TEST(SaveNames, OnlyAPlainNameWithoutAFullStopBecomesASaveOfThePlayerFolder) {
    cSaveControl control;
    control.setPlayerFolder("/p");
    const std::string longest(69, 'a');
    struct Case {
        std::string name;
        bool valid;
        std::string path;
    };
    const Case cases[] = {
        {"Base 1", true, "/p/Base 1.SAV"},  {longest, true, "/p/" + longest + ".SAV"},
        {std::string(70, 'a'), false, ""},  {"", false, ""},
        {"../x", false, ""},                {"a/b", false, ""},
        {"a\\b", false, ""},                {"x.SAV", false, "/p/x.SAV"},  // a listed file's own name
        {"x.sav", false, "/p/x.sav"},       {"x.txt", false, ""},
        {"..", false, ""},                  {"../x.SAV", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidSaveName(c.name.c_str()), c.valid) << c.name;
        EXPECT_EQ(control.pathOf(c.name.c_str()), c.path) << c.name;
    }
}

class SavedBattle : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        saves_ = dir_.file("saves");
        ASSERT_TRUE(plat::createDirectories(saves_));
        control().setPlayerFolder(saves_);
        control().files = {};
        // No current player: the save command writes to the folder set here.
        appState.playerName[0] = 0;
    }
    void TearDown() override { control().files = {}; }
    static cSaveControl& control() { return currentSaveControl(); }

    // Duel.MAP with both sides played by computers.
    bool startDuel(BattleRunner& runner) {
        tRunnerSlots slots;
        slots.given = true;
        slots.computers = 0x3;
        slots.difficulty = 1;
        std::string error;
        const bool ok = runner.load(dir_.path(), "Duel.MAP", 1, error, slots);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    std::vector<uint8_t> fileBytes(const std::string& name) {
        const std::string text = testsupport::readFile(saves_ + "/" + name);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        testsupport::writeFile(saves_ + "/" + name, std::string(bytes.begin(), bytes.end()));
    }

    TempDir dir_;
    std::string saves_;
};

TEST_F(SavedBattle, TheHeaderHoldsTheBattleAtItsFixedOffsets) {
    BattleRunner runner;
    ASSERT_TRUE(startDuel(runner));
    for (int t = 0; t < 12; ++t) runner.runTurn();
    ASSERT_EQ(control().save("Golden"), cSaveControl::SAVE_DONE) << control().lastError();
    const std::vector<uint8_t> bytes = fileBytes("Golden.SAV");
    ASSERT_GT(bytes.size(), size_t(kSaveHeaderSize));
    auto i32 = [&](size_t at) { return int32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "Golden");
    for (size_t at = 6; at < 70; ++at) ASSERT_EQ(bytes[at], 0) << "the name field is zero after its end, at " << at;
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 70, bytes.begin() + 74)), (std::vector<uint8_t>{0x29, 0x1B, 0, 0}));
    EXPECT_EQ(i32(74), int32_t(bytes.size()) - kSaveHeaderSize) << "the body size is the rest of the file";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[78])), "Duel.MAP");
    EXPECT_EQ(bytes[334], 1) << "single player";
    EXPECT_EQ(bytes[336], 1) << "game type";
    EXPECT_EQ(i32(337), int32_t(rnd->seed()));
    EXPECT_EQ(i32(341), multi->tickSyncAtual);
    EXPECT_EQ(i32(349), players->count());
    EXPECT_EQ(i32(353) + i32(357), 2) << "one player on each side";
    EXPECT_EQ(bytes[361 + 2], ':');
    for (size_t at = 6950; at < 6953; ++at) EXPECT_EQ(bytes[at], 0) << "reserved";
}

TEST_F(SavedBattle, TooLittleSpaceTouchesNoFileAndAFailedWriteKeepsTheOldSave) {
    BattleRunner runner;
    ASSERT_TRUE(startDuel(runner));
    for (int t = 0; t < 5; ++t) runner.runTurn();
    // Twice the body is needed; the count is 64-bit.
    control().files.freeBytes = [](const std::string&) { return int64_t(1000); };
    EXPECT_EQ(control().save("Full"), cSaveControl::SAVE_NO_SPACE);
    EXPECT_TRUE(plat::listDirectory(saves_).empty()) << "nothing written";
    control().files.freeBytes = [](const std::string&) { return int64_t(1) << 40; };
    ASSERT_EQ(control().save("Kept"), cSaveControl::SAVE_DONE);
    const std::vector<uint8_t> old = fileBytes("Kept.SAV");
    for (int t = 0; t < 5; ++t) runner.runTurn();
    static int writes;
    writes = 0;
    control().files.write = [](std::FILE* f, const void* b, size_t n) { return ++writes != 3 && std::fwrite(b, 1, n, f) == n; };
    EXPECT_EQ(control().save("Kept"), cSaveControl::SAVE_FAILED);
    EXPECT_GE(writes, 3);
    EXPECT_EQ(fileBytes("Kept.SAV"), old) << "the old save stands";
    EXPECT_EQ(plat::listDirectory(saves_).size(), 1u) << "no temporary file is left";
}

// Where each block of a body starts, from the writers of the running battle.
std::vector<size_t> blockStarts() {
    std::vector<size_t> starts;
    cSaveBody body;
    const tSaveBlockEntry* table = saveBlockTable();
    for (int i = 0; i < kSaveBlockCount; ++i) {
        if (!table[i].save) continue;
        starts.push_back(body.used());
        EXPECT_TRUE(table[i].save(body));
    }
    starts.push_back(body.used());
    return starts;
}

// The process's peak resident size so far, in KiB.
long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void putI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(uint32_t(v) >> (8 * k));
}

TEST_F(SavedBattle, ABadSaveIsRefusedAndTheBattleGoesOnUnchanged) {
    BattleRunner runner;
    ASSERT_TRUE(startDuel(runner));
    for (int t = 0; t < 20; ++t) runner.runTurn();
    // An order waits for the first unit: the queue's rows change it.
    uint16_t waiting = 1;
    while (waiting < kObjectPoolSize && !objectLists->isUnit(waiting)) ++waiting;
    ASSERT_LT(waiting, kObjectPoolSize);
    ASSERT_TRUE(orderQueue->queueOrder(waiting, tOrder{ORDEM_MOVE, 5, 5, 0, PATH_NONE}));
    ASSERT_EQ(control().save("Good"), cSaveControl::SAVE_DONE);
    const std::vector<uint8_t> good = fileBytes("Good.SAV");
    const std::vector<size_t> starts = blockStarts();  // starts[n - 1]: where block n begins
    ASSERT_EQ(starts.size(), size_t(kSaveBlockCount) + 1);
    for (int t = 0; t < 3; ++t) runner.runTurn();
    const uint64_t before = worldChecksum();
    const size_t H = size_t(kSaveHeaderSize);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* field = nullptr;  // the block 23 field the refusal names
        const char* block2Why = nullptr;  // block 2's refusal says this
        const char* queueWhy = nullptr;   // block 22's refusal says this
        std::string headerWhy = {};       // the refusal says this (the record and the field)
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, size_t at, int32_t v, std::string why = {}) {
        std::vector<uint8_t> b = good;
        putI32(b, at, v);
        cases.push_back({what, b, nullptr, nullptr, nullptr, std::move(why)});
    };
    // The critters' fields of block 23: each refused by its name. The demo
    // map's area is its interior, 1..width-2 on each axis.
    const size_t critters = H + starts[22] + 4292;
    const int32_t kMax = 2147483647;
    struct CritterCase {
        const char* what;
        int index;  // maxAbo, numAbo, perAbo, revoltAbo, xAbo, yAbo, wAbo, hAbo
        int32_t value;
        const char* field;
    };
    const CritterCase critterCases[] = {
        {"critter cap -1", 0, -1, "maxAbo"},          {"critter count -1", 1, -1, "numAbo"},
        {"critter pace -1", 2, -1, "perAbo"},         {"critter revolt -1", 3, -1, "revoltAbo"},
        {"critter area x -1", 4, -1, "xAbo"},         {"critter area x 2^31-1", 4, kMax, "xAbo"},
        {"critter area y -1", 5, -1, "yAbo"},         {"critter area y 2^31-1", 5, kMax, "yAbo"},
        {"critter area width -1", 6, -1, "wAbo"},     {"critter area width past the map", 6, battleMap->width, "wAbo"},
        {"critter area width 2^31-1", 6, kMax, "wAbo"}, {"critter area height -1", 7, -1, "hAbo"},
        {"critter area height past the map", 7, battleMap->height, "hAbo"},
        {"critter area height 2^31-1", 7, kMax, "hAbo"},
    };
    // Block 2's set-up and map summary, which an in-battle load copies into
    // the application state: refused as the header's own are.
    const size_t appStart = H + starts[1] + 8 + size_t(battleMap->width * battleMap->height) * 4 + kBatInfoBytes;
    const size_t setupAt = appStart + 3 * 4 + 2 + sizeof appState.battleTimeText + sizeof appState.nextMapName +
                           sizeof appState.afterBattleText;
    const size_t mapAt = setupAt + sizeof(tGameSetup);
    struct SetupCase {
        const char* what;
        size_t at;
        size_t count;  // bytes set to `value`
        uint8_t value;
        const char* why;
    };
    const SetupCase setupCases[] = {
        {"block 2: the set-up's map file without its end", setupAt + offsetof(tGameSetup, mapFile), 256, 'm',
         "its set-up's map file has no end"},
        {"block 2: game type 9", setupAt + offsetof(tGameSetup, gameType), 1, 9,
         "its set-up's game type 9 lies outside 0 .. 4"},
        {"block 2: pause rule 99", setupAt + offsetof(tGameSetup, pauseRule), 1, 99,
         "its set-up's pause rule 99 lies outside 0 .. 4"},
        {"block 2: a slot of kind 9", setupAt + offsetof(tGameSetup, slots) + offsetof(tPlayerSlot, kind), 1, 9,
         "slot 0 of its set-up: its kind 9 lies outside 0 .. 1"},
        {"block 2: a slot on side 7", setupAt + offsetof(tGameSetup, slots) + offsetof(tPlayerSlot, side), 1, 7,
         "slot 0 of its set-up: its side 7 lies outside 0 .. 1"},
        // Sound values, but not the header's: the header chose the road.
        {"block 2: another game type than the header's", setupAt + offsetof(tGameSetup, gameType), 1,
         uint8_t(appState.gameSetup.gameType == 0 ? 1 : 0), "its set-up differs from its header's in its game type"},
        {"block 2: another pause rule than the header's", setupAt + offsetof(tGameSetup, pauseRule), 1,
         uint8_t(appState.gameSetup.pauseRule == 0 ? 1 : 0), "its set-up differs from its header's in its pause rule"},
        {"block 2: another map title than the header's", mapAt + offsetof(tMapInfo, title), 1, 'Q',
         "its map summary differs from its header's in its title"},
        {"block 2: 17 slots", setupAt + offsetof(tGameSetup, slotCount), 1, 17, "more than 16 slots"},
        {"block 2: a slot playing map player 8", setupAt + offsetof(tGameSetup, slots) + offsetof(tPlayerSlot, mapPlayer),
         1, 8, "beyond the eighth"},
        {"block 2: the map title without its end", mapAt + offsetof(tMapInfo, title), 32, 't',
         "its map summary's title has no end"},
        {"block 2: the map file name without its end", mapAt + offsetof(tMapInfo, fileName), sizeof tMapInfo::fileName,
         'f', "its map summary's file name has no end"},
    };
    for (const SetupCase& c : setupCases) {
        std::vector<uint8_t> b = good;
        std::memset(&b[c.at], c.value, c.count);
        uint8_t& slots = b[setupAt + offsetof(tGameSetup, slotCount)];
        const bool ofASlot = c.at >= setupAt + offsetof(tGameSetup, slots) && c.at < mapAt;
        if (ofASlot && slots == 0) slots = 1;  // the first slot is read
        cases.push_back({c.what, b, nullptr, c.why});
    }
    for (const CritterCase& c : critterCases) {
        std::vector<uint8_t> b = good;
        putI32(b, critters + 4 * size_t(c.index), c.value);
        cases.push_back({c.what, b, c.field});
    }
    // The header's own set-up, each refusal naming the slot and the field.
    const size_t headerSetup = offsetof(tSaveHeader, gameSetup);
    const struct {
        const char* what;
        size_t at;
        uint8_t value;
        const char* why;
    } headerCases[] = {
        {"header: game type 9", headerSetup + offsetof(tGameSetup, gameType), 9,
         "its set-up's game type 9 lies outside 0 .. 4"},
        {"header: pause rule 99", headerSetup + offsetof(tGameSetup, pauseRule), 99,
         "its set-up's pause rule 99 lies outside 0 .. 4"},
        {"header: a slot of kind 9", headerSetup + offsetof(tGameSetup, slots) + offsetof(tPlayerSlot, kind), 9,
         "slot 0 of its set-up: its kind 9 lies outside 0 .. 1"},
        {"header: a slot on side 7", headerSetup + offsetof(tGameSetup, slots) + offsetof(tPlayerSlot, side), 7,
         "slot 0 of its set-up: its side 7 lies outside 0 .. 1"},
    };
    for (const auto& c : headerCases) {
        std::vector<uint8_t> b = good;
        b[c.at] = c.value;
        uint8_t& slots = b[headerSetup + offsetof(tGameSetup, slotCount)];
        if (slots == 0) slots = 1;  // the first slot is read
        cases.push_back({c.what, b, nullptr, nullptr, nullptr, c.why});
    }
    // A body larger than any battle's is refused from the header alone.
    {
        std::vector<uint8_t> b = good;
        putI32(b, 74, kMaxSaveBodyBytes + 1);
        cases.push_back({"body size past any battle's", b, nullptr, nullptr, nullptr,
                         "its header's body size " + std::to_string(kMaxSaveBodyBytes + 1) +
                             " lies outside 0 .. 67108864, larger than any battle's"});
    }
    with("body size negative", 74, -1);
    with("body size one more than the file", 74, int32_t(good.size() - H + 1));
    with("body size 2^31-1", 74, kMax);
    with("0 players", H + starts[0], 0, "block 1 (players) is refused: its player count 0 lies outside 1 .. 8");
    with("9 players", H + starts[0], 9, "block 1 (players) is refused: its player count 9 lies outside 1 .. 8");
    with("width 0", H + starts[1], 0, "block 2 (cells and battle state) is refused: its map sides 0 x ");
    with("height 257", H + starts[1] + 4, 257, " x 257 lie outside 1 .. 256 or are not the running map's");
    with("map width 257", H + starts[22] + 4, 257, "block 23 (battle map) is refused: its map sides 257 x ");
    with("terrain set 2", H + starts[22], 2, "block 23 (battle map) is refused: its terrain set 2 lies outside 0 .. 1");
    with("queue of 8,192", H + starts[21], 8192, "block 22 (command queue) is refused: its order count 8192 lies outside");
    with("computer player count 9", H + starts[26] + 10, 9,
         "block 27 (computer player) is refused: the computer players' records: its tail: its field numIa 9 lies outside 0 .. 8");
    with("computer difficulty 3", H + starts[26] + 14, 3,
         "block 27 (computer player) is refused: the computer players' records: its tail: its field difficulty 3");
    // The waiting orders, each checked as a received order is: the first
    // one's code, unit and reference word.
    {
        const size_t queue = H + starts[21];
        ASSERT_GT(ByteReader(good.data(), good.size()).i32(queue), 0);
        const size_t first = queue + 4, unitAt = first + sizeof(tOrder), refAt = unitAt + 2;
        ByteReader r(good.data(), good.size());
        const uint16_t someUnit = r.u16(unitAt);
        struct QueueCase {
            const char* what;
            uint8_t code;
            uint16_t target, unit, ref;
            const char* why;
        };
        const QueueCase queueCases[] = {
            {"a waiting order of code 127", 127, 0, someUnit, 0, "no code of the order table"},
            {"a waiting order of code 93 behind others", 0x80 | 93, 0, someUnit, 0, "no code of the order table"},
            {"a waiting order of unit 0", ORDEM_MOVE, 0, 0, 0, "belongs to no unit"},
            {"a waiting order of an id the objects block does not hold", ORDEM_MOVE, 0, 4095, 0, "belongs to no unit"},
            {"a waiting order holding a reference to 65535", ORDEM_ATTACK, 65535, someUnit, 1, "a reference to no unit"},
            {"a make order holding a reference", ORDEM_MAKE, someUnit, someUnit, 1, "a reference to no unit"},
            {"a waiting order's reference word 2", ORDEM_MOVE, 0, someUnit, 2, "neither 0 nor 1"},
        };
        for (const QueueCase& c : queueCases) {
            std::vector<uint8_t> b = good;
            b[first] = c.code;
            b[first + 3] = uint8_t(c.target), b[first + 4] = uint8_t(c.target >> 8);
            b[unitAt] = uint8_t(c.unit), b[unitAt + 1] = uint8_t(c.unit >> 8);
            b[refAt] = uint8_t(c.ref), b[refAt + 1] = uint8_t(c.ref >> 8);
            cases.push_back({c.what, b, nullptr, nullptr, c.why});
        }
    }
    {
        std::vector<uint8_t> b = good;
        const size_t first = H + starts[18] + 8212;  // the first unit's id
        b[first] = 0, b[first + 1] = 0;
        cases.push_back({"unit id 0", b, nullptr, nullptr, nullptr, "block 19 (objects) is refused: unit record 0: its id 0 is not the "});
        b[first] = 0x00, b[first + 1] = 0x10;
        cases.push_back({"unit id 4,096", b, nullptr, nullptr, nullptr, "unit record 0: its id 4096 is not the "});
    }
    for (size_t k = 1; k + 1 < starts.size(); ++k) {
        std::vector<uint8_t> b(good.begin(), good.begin() + std::ptrdiff_t(H + starts[k]));
        putI32(b, 74, int32_t(starts[k]));
        cases.push_back({"cut at a block boundary", b});
    }
    cases.push_back({"shorter than its header", std::vector<uint8_t>(good.begin(), good.begin() + 100)});
    {
        std::vector<uint8_t> b = good;
        b.push_back(0);
        cases.push_back({"one byte after its header and body", b});
    }
    with("seed 0", 337, 0);
    with("negative seed", 337, -7);
    // Each refusal also stays in the log, on a line of its own that names the
    // file and why (the block, for a refused block).
    const std::string logPath = dir_.file("Veskarn.log");
    cLogFile log;
    log.open(logPath);
    cLogFile* const kept = logFile;
    logFile = &log;
    // No row may make the load allocate far past the file's size: a body
    // size of 2 GiB is compared with the file before anything is sized.
    const long highWaterBefore = peakResidentKb();
    for (const Case& c : cases) {
        writeBytes("Bad.SAV", c.bytes);
        const size_t seen = testsupport::readFile(logPath).size();
        EXPECT_EQ(control().load("Bad.SAV", 0), 0) << c.what;
        EXPECT_FALSE(control().brokeBattle()) << c.what;
        EXPECT_EQ(worldChecksum(), before) << c.what << ": the battle is kept";
        const std::string added = testsupport::readFile(logPath).substr(seen);
        const size_t line = added.find("Saved games: Bad.SAV: the save is refused: ");
        EXPECT_NE(line, std::string::npos) << c.what << ": " << added;
        if (line == std::string::npos) continue;
        EXPECT_EQ(added.find('\n', line), added.size() - 1) << c.what << ": " << added;
        if (std::string(c.what) == "9 players") {
            EXPECT_NE(added.find("block 1 (", line), std::string::npos) << added;
        }
        if (c.block2Why) {
            EXPECT_NE(added.find("block 2 (cells and battle state) is refused: ", line), std::string::npos) << added;
            EXPECT_NE(added.find(c.block2Why, line), std::string::npos) << c.what << ": " << added;
        }
        if (!c.headerWhy.empty()) {
            EXPECT_NE(added.find(c.headerWhy, line), std::string::npos) << c.what << ": " << added;
        }
        if (c.queueWhy) {
            EXPECT_NE(added.find("block 22 (command queue) is refused: "), std::string::npos) << added;
            EXPECT_NE(added.find(c.queueWhy, line), std::string::npos) << c.what << ": " << added;
        }
        if (c.field) {
            const std::string named = std::string("block 23 (battle map) is refused: its field ") + c.field + " ";
            EXPECT_NE(added.find(named, line), std::string::npos) << c.what << ": " << added;
        }
    }
    logFile = kept;
    const long kAllowedGrowthKb = 256 * 1024;
    EXPECT_LT(peakResidentKb() - highWaterBefore, kAllowedGrowthKb) << "a refused load sized a body the file does not hold";
    EXPECT_EQ(control().load("Good.SAV", 0), 1) << control().lastError();
    EXPECT_NE(worldChecksum(), before) << "the good save takes the battle back three turns";
}

TEST_F(SavedBattle, TheSaveCommandRefusesTheSameNamesOnEveryMachine) {
    BattleRunner runner;
    ASSERT_TRUE(startDuel(runner));
    runner.runTurn();
    const std::string seventy(70, 'n');
    for (const std::string& name : {std::string("../x"), std::string("a/b"), std::string("x.SAV"), std::string(""),
                                    seventy, std::string("Fine")}) {
        uint8_t m[1 + 96] = {CMD_SAVE};
        std::memcpy(m + 1, name.data(), name.size());
        // The message is the code, the name and its end.
        EXPECT_EQ(multi->executeSystemCommand(m, int32_t(name.size() + 2), multi->tickSyncAtual, 0), 1) << name;
    }
    const std::vector<plat::DirEntry> files = plat::listDirectory(saves_);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "Fine.SAV");
}

// One block of the running battle as its writer gives it.
std::vector<uint8_t> blockBytes(int32_t number) {
    cSaveBody body;
    EXPECT_TRUE(saveBlockTable()[number - 1].save(body));
    return body.bytes.data();
}

// Checks and loads one block alone over the running battle.
bool loadBlock(int32_t number, const std::vector<uint8_t>& bytes) {
    const tSaveBlockEntry& entry = saveBlockTable()[number - 1];
    tSaveCursor check{ByteReader(bytes.data(), bytes.size())};
    tSaveCursor in{ByteReader(bytes.data(), bytes.size())};
    return entry.check(check) && check.at == bytes.size() && entry.load(in) && in.at == bytes.size();
}

// One field of a block changed in the file comes back into its own place
// (the block written again holds the change where it was made), and the
// checksum the machines compare names the change on the turn it is made.
TEST_F(SavedBattle, EachSynchronisedFieldOfABlockComesBackInPlaceAndMovesTheComparedChecksum) {
    BattleRunner runner;
    ASSERT_TRUE(startDuel(runner));
    for (int t = 0; t < 40; ++t) runner.runTurn();
    // A waiting order that holds its target's reference, first in the block.
    uint16_t first = 0, target = 0;
    for (uint16_t id = 1; id < kObjectPoolSize && !target; ++id)
        if (objectLists->isUnit(id)) (first ? target : first) = id;
    ASSERT_TRUE(target);
    ASSERT_EQ(orderQueue->count(), 0);
    ASSERT_TRUE(orderQueue->queueOrder(first, tOrder{ORDEM_ATTACK, 0, 0, target, PATH_NONE}));
    struct Case {
        const char* what;
        int32_t block;
        size_t at;     // offset in the block
        int32_t size;  // 4: an int moved by one; 2: a word set from 1 to 0; 1: a byte's low bit flipped
    };
    // A field of every block the machines compare; the blocks left out are
    // this machine's view (6, 7, 8, 11, 15, 16, 17, 26).
    const Case cases[] = {
        {"a base node's row", 1, 4 + 2 * 8 + 5, 1},
        {"the first cell word", 2, 8, 4},
        {"the market's first pool word", 3, 0, 4},
        {"player 0's espionage successes", 4, 0, 4},
        {"the first research slot", 5, 0, 1},
        {"the first power group's generation", 9, 0, 4},
        {"the first upkeep word", 12, 0, 4},
        {"the first sight grant", 13, 0, 4},
        {"the first route", 14, 0, 4},
        {"the clock's hours", 18, 0, 4},
        {"the first unit's record", 19, 8214, 1},
        // After the node pool, the masks, the squares and the lists: the guard choices by id.
        {"unit 29's guard choice", 20, 49152 * 8 + 16 * 1024 + 2 * 256 + 2 * 4096 + 2 * 29, 1},
        {"a movement grid cell", 21, 8, 1},
        {"the first trigger group's first unit", 24, 0, 1},
        {"location 0's right edge", 25, 8, 4},
        {"pending credits", 10, 0, 4},
        {"income history", 10, 32, 4},
        {"cost history", 10, 192 + 4 * 7, 4},
        {"history turn", 10, 352, 4},
        {"a queued order's reference", 22, 4 + 6 + 2, 2},
        {"critter cap", 23, 4292, 4},
        {"critter count", 23, 4296, 4},
        {"critter pace", 23, 4300, 4},
        {"critter revolt", 23, 4304, 4},
        {"critter area x", 23, 4308, 4},
        {"critter area y", 23, 4312, 4},
        {"critter area width", 23, 4316, 4},
        {"critter area height", 23, 4320, 4},
        {"computer difficulty", 27, 14, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> original = blockBytes(c.block);
        const int32_t before = turnSyncChecksum();
        std::vector<uint8_t> changed = original;
        ASSERT_LE(c.at + size_t(c.size), changed.size());
        if (c.size == 4) {
            putI32(changed, c.at, loadLe<int32_t>(&changed[c.at]) + 1);
        } else if (c.size == 1) {
            changed[c.at] ^= 1;
        } else {
            ASSERT_EQ(loadLe<uint16_t>(&changed[c.at]), 1);
            changed[c.at] = 0;
        }
        ASSERT_TRUE(loadBlock(c.block, changed));
        EXPECT_EQ(blockBytes(c.block), changed);
        EXPECT_NE(turnSyncChecksum(), before);
        ASSERT_TRUE(loadBlock(c.block, original));
        EXPECT_EQ(turnSyncChecksum(), before);
    }
}

// The missiles in flight belong to the battle: saved and loaded with it, and
// a new battle in the same process starts without the last one's (nor with
// its invulnerability cheats).
TEST_F(SavedBattle, TheMissilesInFlightAreSavedLoadedAndLeftBehindByTheNextBattle) {
    {
        BattleRunner runner;
        ASSERT_TRUE(startDuel(runner));
        for (int t = 0; t < 5; ++t) runner.runTurn();
        tMissileList& list = battleMissiles();
        ASSERT_EQ(list.count, 0);
        list.count = 2, list.ids[0] = 7, list.ids[1] = 9, list.values[1] = 1;
        const tMissileList flying = list;
        const uint64_t hash = worldChecksum();
        ASSERT_EQ(control().save("Missiles"), cSaveControl::SAVE_DONE) << control().lastError();
        list = {};
        EXPECT_NE(worldChecksum(), hash);
        ASSERT_EQ(control().load("Missiles", 0), 1) << control().lastError();
        EXPECT_EQ(std::memcmp(&battleMissiles(), &flying, sizeof flying), 0);
        EXPECT_EQ(worldChecksum(), hash);
        debugInvulnerable[1] = true;
    }
    BattleRunner runner;
    ASSERT_TRUE(startDuel(runner));
    EXPECT_EQ(battleMissiles().count, 0);
    EXPECT_EQ(battleMissiles().ids[0], 0);
    EXPECT_FALSE(debugInvulnerable[1]);
}

// The world hash and the computer player's after each turn.
struct Trace {
    std::vector<uint64_t> world, ai;
    void take() {
        world.push_back(worldChecksum());
        ai.push_back(computerPlayerChecksum());
    }
};

TEST_F(SavedBattle, ABattleSavedAndLoadedEveryTwentyTurnsRunsAsTheUnbrokenOne) {
    Trace unbroken, reloaded;
    {
        BattleRunner runner;
        ASSERT_TRUE(startDuel(runner));
        for (int t = 0; t < 120; ++t) runner.advanceTurn(), unbroken.take();
    }
    BattleRunner runner;
    ASSERT_TRUE(startDuel(runner));
    runner.setSaveEvery(20, saves_, "Every");
    // Each save is the save command's, as every machine runs it.
    static void (*command)(const char*);
    static int commands;
    command = multiHooks.saveGame, commands = 0;
    multiHooks.saveGame = [](const char* name) { ++commands, command(name); };
    for (int t = 0; t < 120; ++t) runner.advanceTurn(), reloaded.take();
    multiHooks.saveGame = command;
    EXPECT_EQ(commands, 6);
    EXPECT_EQ(runner.saveFailures(), 0);
    EXPECT_EQ(reloaded.world, unbroken.world);
    // Until the first request is freed the computer players number theirs
    // alike too; a long battle keeps only the world (the long-battle tests).
    EXPECT_EQ(reloaded.ai, unbroken.ai);
}

TEST_F(SavedBattle, ABattleStartedFromASaveHoldsTheSavedStateAndSavesItBack) {
    {
        BattleRunner runner;
        ASSERT_TRUE(startDuel(runner));
        runner.setSaveEvery(30, saves_, "Start");
        // What the campaign does after this battle is part of the save.
        std::snprintf(appState.nextMapName, sizeof appState.nextMapName, "NEXT.MAP");
        std::snprintf(appState.afterBattleText, sizeof appState.afterBattleText, "Well held");
        for (int t = 0; t < 35; ++t) runner.advanceTurn();
        ASSERT_EQ(runner.saveFailures(), 0);
    }
    appState.nextMapName[0] = appState.afterBattleText[0] = 0;
    const std::vector<uint8_t> original = fileBytes("Start.SAV");
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.loadFromSave(dir_.path(), saves_ + "/Start.SAV", error)) << error;
    EXPECT_EQ(multi->tickSyncAtual, 30) << "the session resumes at the saved turn";
    EXPECT_STREQ(appState.nextMapName, "NEXT.MAP") << "the battle start keeps what the save restored";
    EXPECT_STREQ(appState.afterBattleText, "Well held");
    ASSERT_EQ(control().save("Again"), cSaveControl::SAVE_DONE);
    const std::vector<uint8_t> again = fileBytes("Again.SAV");
    ASSERT_EQ(again.size(), original.size());
    const std::vector<size_t> starts = blockStarts();
    // Block 2's application state holds the set-up, which a battle started
    // from a save marks as such; everything else comes back byte for byte.
    const size_t H = size_t(kSaveHeaderSize);
    const size_t info = H + starts[1] + 8 + size_t(battleMap->width * battleMap->height) * 4;
    const size_t appFrom = info + kBatInfoBytes;
    // This machine's own fields of the battle information: the frame-rate
    // class, the protocol statistics, the quit flag, the frame counters.
    const size_t local[][2] = {{info + 68, info + 234}, {info + 258, info + 298}, {info + 402, info + 406},
                               {appFrom, appFrom + 8804}};
    for (size_t at = H; at < again.size(); ++at) {
        bool skipped = false;
        for (const auto& r : local) skipped = skipped || (at >= r[0] && at < r[1]);
        if (skipped) continue;
        ASSERT_EQ(again[at], original[at]) << "body byte " << at - H;
    }

    // A refused save says which block refused it.
    std::vector<uint8_t> bad = original;
    putI32(bad, H + starts[22] + 4, 257);
    writeBytes("Bad.SAV", bad);
    EXPECT_FALSE(runner.loadFromSave(dir_.path(), saves_ + "/Bad.SAV", error));
    EXPECT_NE(error.find("block 23 (battle map)"), std::string::npos) << error;
}

// Every save a battle writes loads back: Wilds with its stream and both
// sides played by computers, critters spawning and dying, saved by the save
// command and loaded at once every few turns. A count or area the battle
// can reach that the load refused would fail a save here.
TEST_F(SavedBattle, EverySaveOfABattleWithCrittersLoads) {
    BattleRunner runner;
    tRunnerSlots slots;
    slots.given = true;
    slots.computers = 0x3;
    slots.difficulty = 1;  // its computers kill critters in the turns played
    std::string error;
    ASSERT_TRUE(runner.load(dir_.path(), "Wilds.MAP", 0, error, slots)) << error;
    std::vector<tScriptedOrder> orders;
    ASSERT_TRUE(parseOrderStream(testsupport::readFile(dir_.file("Maps/Wilds.orders")), orders, error)) << error;
    runner.setOrders(orders);
    // Saved every few turns for the first 900 turns, then more seldom until
    // the first critters die (past those turns: the computers' units meet
    // them later than that): the sanitizers play every turn too, but save a
    // quarter as often.
    runner.setSaveEvery(kSimSanitized ? 12 : 3, saves_, "Wilds");
    int32_t mostCritters = 0, births = 0, deaths = 0;
    int32_t before = battleMap->numAbo;
    const int closeSaves = 900, turns = 3000;
    for (int t = 0; t < turns && (t < closeSaves || deaths == 0) && runner.advanceTurn(); ++t) {
        if (t == closeSaves) runner.setSaveEvery(kSimSanitized ? 120 : 30, saves_, "Wilds");
        const int32_t now = battleMap->numAbo;
        births += now > before ? now - before : 0;
        deaths += now < before ? before - now : 0;
        mostCritters = std::max(mostCritters, now);
        before = now;
    }
    EXPECT_EQ(runner.saveFailures(), 0);
    EXPECT_GT(births, 0) << "critters spawned";
    EXPECT_GT(deaths, 0) << "critters died";
    EXPECT_GT(mostCritters, 1) << "several critters lived at once";
}

// A save whose set-up names another map with the same sides (here a copy
// of its own map under another id) would put its units on that map: the
// battle start refuses it and says which map it was made on.
TEST_F(SavedBattle, ASaveIsRefusedOnAnotherMapThanItsOwn) {
    {
        BattleRunner runner;
        ASSERT_TRUE(startDuel(runner));
        runner.setSaveEvery(10, saves_, "Duel");
        for (int t = 0; t < 12; ++t) runner.advanceTurn();
        ASSERT_EQ(runner.saveFailures(), 0);
    }
    std::string map = testsupport::readFile(dir_.file("Maps/Duel.MAP"));
    constexpr size_t kMapIdAt = 58;
    ASSERT_GT(map.size(), kMapIdAt + 16);
    map[kMapIdAt] = char(map[kMapIdAt] ^ 0x5A);
    testsupport::writeFile(dir_.file("Maps/Twin.MAP"), map);
    std::vector<uint8_t> save = fileBytes("Duel.SAV");
    for (size_t at : {offsetof(tSaveHeader, mapFile), offsetof(tSaveHeader, gameSetup) + offsetof(tGameSetup, mapFile)}) {
        std::memset(&save[at], 0, sizeof(tGameSetup::mapFile));
        std::memcpy(&save[at], "Twin.MAP", 8);
    }
    writeBytes("Twin.SAV", save);
    BattleRunner runner;
    std::string error;
    EXPECT_FALSE(runner.loadFromSave(dir_.path(), saves_ + "/Twin.SAV", error));
    const std::string why = "it was made on the map Duel.MAP, not on Twin.MAP";
    const size_t said = error.find(why);
    EXPECT_NE(said, std::string::npos) << error;
    EXPECT_EQ(error.find(why, said + 1), std::string::npos) << "said once: " << error;
    // Its own map takes it.
    {
        BattleRunner own;
        EXPECT_TRUE(own.loadFromSave(dir_.path(), saves_ + "/Duel.SAV", error)) << error;
    }
    // Its map's file replaced by the other map under the same name: the
    // refusal says the map of that name is another map.
    testsupport::writeFile(dir_.file("Maps/Duel.MAP"), map);
    BattleRunner replaced;
    EXPECT_FALSE(replaced.loadFromSave(dir_.path(), saves_ + "/Duel.SAV", error));
    EXPECT_NE(error.find("it was made on another map named Duel.MAP: the map Duel.MAP read is not that map"),
              std::string::npos)
        << error;
}

// A damaged section of the data file ends the battle's set-up with the
// section and the field named, as the log names them.
TEST_F(SavedBattle, ADamagedDataSectionIsNamedWithItsField) {
    const std::string data = dir_.file("Veskarn.dat");
    int64_t end = 0;
    std::FILE* file = openDataSection(data, "[MARKET]", end);
    ASSERT_NE(file, nullptr);
    const long at = std::ftell(file);
    std::fclose(file);
    std::string bytes = testsupport::readFile(data);
    const size_t weight = size_t(at) + offsetof(tMarketHeader, goodWeights);
    ASSERT_LT(weight + 4, bytes.size());
    storeLe<int32_t>(reinterpret_cast<uint8_t*>(&bytes[weight]), -1);
    testsupport::writeFile(data, bytes);
    BattleRunner runner;
    tRunnerSlots slots;
    slots.given = true;
    slots.computers = 0x3;
    std::string error;
    EXPECT_FALSE(runner.load(dir_.path(), "Duel.MAP", 1, error, slots));
    EXPECT_NE(error.find("cannot read the market of "), std::string::npos) << error;
    EXPECT_NE(error.find(": section [MARKET] refused: a good weight lies outside 0..128"), std::string::npos) << error;
}

// The recipients a human chose are part of the save: a battle started from
// it keeps them, where a new battle gives every human the message.
TEST_F(SavedBattle, ABattleStartedFromASaveKeepsTheChosenMessageRecipients) {
    {
        BattleRunner runner;
        tRunnerSlots slots;
        slots.given = true;
        slots.computers = 0x2;  // player 0 is the local human
        std::string error;
        ASSERT_TRUE(runner.load(dir_.path(), "Duel.MAP", 1, error, slots)) << error;
        ASSERT_TRUE(messagePanel);
        ASSERT_TRUE(messagePanel->receives(0)) << "a new battle: the human receives";
        // The human took itself off the recipients.
        std::vector<uint8_t> flags = blockBytes(15);
        ASSERT_EQ(flags.size(), 8u);
        flags[0] = 0;
        ASSERT_TRUE(loadBlock(15, flags));
        ASSERT_FALSE(messagePanel->receives(0));
        runner.setSaveEvery(3, saves_, "Chat");
        for (int t = 0; t < 4; ++t) runner.advanceTurn();
        ASSERT_EQ(runner.saveFailures(), 0);
    }
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.loadFromSave(dir_.path(), saves_ + "/Chat.SAV", error)) << error;
    ASSERT_TRUE(messagePanel);
    EXPECT_FALSE(messagePanel->receives(0)) << "the saved choice, not a new battle's";
    EXPECT_EQ(blockBytes(15)[0], 0);
}

}  // namespace
