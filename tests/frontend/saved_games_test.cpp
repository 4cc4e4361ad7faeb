// The saved-game header, the player's save lists, and battles set up from a
// save: copied whole, and adapted for single play.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/map_info.h"
#include "frontend/list_box.h"
#include "frontend/menu.h"
#include "frontend/saved_games.h"
#include "platform/files.h"
#include "map_writer.h"
#include "save/save_control.h"
#include "save/save_header.h"
#include "save/save_rows.h"
#include "save_header_writer.h"
#include "test_support.h"

namespace {

tPlayerSlot slot(const char* name, int32_t netId, uint8_t mapPlayer, uint8_t kind) {
    tPlayerSlot s{};
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.netId = netId, s.mapPlayer = mapPlayer, s.side = mapPlayer & 1, s.kind = kind;
    return s;
}

tGameSetup setupOf(std::vector<tPlayerSlot> slots, uint8_t singlePlayer) {
    tGameSetup s{};
    std::snprintf(s.mapFile, sizeof s.mapFile, "RIVER.MAP");
    s.singlePlayer = singlePlayer, s.packedMapFlag = 1, s.randomSeed = 99, s.peerCount = 2;
    s.peerIds[0] = 11, s.peerIds[1] = 12, s.hostId = 11, s.localId = 12;
    s.slotCount = uint8_t(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) s.slots[i] = slots[i];
    return s;
}

TEST(SaveHeader, RoundTripsAndRefusesWhatTheFrontEndCannotUse) {
    tMapInfo map{};
    std::snprintf(map.title, sizeof map.title, "River");
    const tSaveHeader made = makeSaveHeader("Evening", setupOf({slot("Ana", 0, 1, 0)}, 1), map);
    const std::vector<uint8_t> good = buildSaveFile(made, 40);
    tSaveHeader out;
    ASSERT_EQ(decodeSaveHeader(good.data(), good.size(), out), 1);
    EXPECT_EQ(std::memcmp(&out, good.data(), kSaveHeaderSize), 0);
    EXPECT_EQ(int32_t(out.bodySize), 40);
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    } cases[] = {
        {"short", [](std::vector<uint8_t>& b) { b.resize(kSaveHeaderSize - 1); }},
        {"header size", [](std::vector<uint8_t>& b) { b[70] = 0x28; }},
        {"save name without end", [](std::vector<uint8_t>& b) { std::memset(b.data(), 'a', kSaveNameSize); }},
        {"17 slots", [](std::vector<uint8_t>& b) { b[370 + 443] = 17; }},
        {"slot on a ninth record", [](std::vector<uint8_t>& b) { b[370 + 444 + 36] = 8; }},
        {"slot name without end", [](std::vector<uint8_t>& b) { std::memset(&b[370 + 444 + 4], 'x', 32); }},
        {"map summary's file name without end",
         [](std::vector<uint8_t>& b) {
             std::memset(&b[offsetof(tSaveHeader, mapInfo) + offsetof(tMapInfo, fileName)], 'f', sizeof tMapInfo::fileName);
         }},
        {"map summary's title without end",
         [](std::vector<uint8_t>& b) {
             std::memset(&b[offsetof(tSaveHeader, mapInfo) + offsetof(tMapInfo, title)], 't', sizeof tMapInfo::title);
         }},
        // The seed starts the battle's generator: 0 and 2^31 - 1 stick it,
        // a negative one draws negative numbers.
        {"seed 0", [](std::vector<uint8_t>& b) { std::memset(&b[337], 0, 4); }},
        {"seed 2^31 - 1", [](std::vector<uint8_t>& b) { storeLe<int32_t>(&b[337], 2147483647); }},
        {"negative seed", [](std::vector<uint8_t>& b) { storeLe<int32_t>(&b[337], -5); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        tSaveHeader kept;
        std::memset(&kept, 0x5A, sizeof kept);
        const tSaveHeader before = kept;
        const char* why = nullptr;
        EXPECT_EQ(decodeSaveHeader(bytes.data(), bytes.size(), kept, &why), 0) << c.what;
        EXPECT_NE(why, nullptr) << c.what;
        EXPECT_EQ(std::memcmp(&kept, &before, sizeof kept), 0) << c.what << ": a refused header changes nothing";
    }
}

class SavedGames : public testing::Test {
protected:
    void SetUp() override {
        resetAppState();
        std::snprintf(pathApp, sizeof pathApp, "%s", dir.path().c_str());
        std::snprintf(appState.playerName, sizeof appState.playerName, "Ana");
        ASSERT_TRUE(plat::createDirectory(dir.file("Players")));
        ASSERT_TRUE(plat::createDirectory(folder()));
    }
    std::string folder() const { return dir.file("Players/Ana"); }
    void save(const std::string& file, const char* name, const tGameSetup& setup) {
        tMapInfo map{};
        std::snprintf(map.title, sizeof map.title, "River");
        tSaveHeader h = makeSaveHeader(name, setup, map);
        h.tick = 4321, h.seed = 777;
        std::snprintf(h.clockText, sizeof h.clockText, "01:02:03");
        ASSERT_TRUE(writeSaveFile(folder() + "/" + file, h));
    }
    testsupport::TempDir dir;
};

TEST_F(SavedGames, ListsTheSavesOfOneKindAndMarksADamagedOne) {
    save("B.SAV", "Second", setupOf({slot("Ana", 0, 0, 0)}, 1));
    save("a.sav", "First", setupOf({slot("Ana", 0, 0, 0)}, 1));
    save("M.SAV", "Together", setupOf({slot("Ana", 12, 0, 0), slot("Bo", 11, 1, 0)}, 0));
    testsupport::writeFile(folder() + "/BROKEN.SAV", "not a save");
    // A save cut short: its header reads, but its length is not its body's.
    tMapInfo map{};
    const std::vector<uint8_t> whole = buildSaveFile(makeSaveHeader("Cut", setupOf({slot("Ana", 0, 0, 0)}, 1), map), 40);
    testsupport::writeBytes(folder() + "/CUT.SAV", std::vector<uint8_t>(whole.begin(), whole.end() - 10));
    save("NOTES.SAV.TXT", "Hidden", setupOf({}, 1));
    ASSERT_TRUE(plat::createDirectory(folder() + "/DIR.SAV"));
    // A FIFO named as a save: opening it to read would wait for a writer.
    ASSERT_EQ(::mkfifo((folder() + "/PIPE.SAV").c_str(), 0600), 0);
    std::vector<tListedSave> listed;
    // A file of random bytes and a save cut short are listed as damaged in
    // both lists, where the player sees them and may delete them; they
    // cannot be set up. What is not a file is not listed.
    cListBox rows;
    ASSERT_TRUE(rows.list.init(0, 16, 96));
    ASSERT_EQ(listSavedGames(1, listed, &rows), 4);
    EXPECT_EQ(rows.list.count(), 4);
    EXPECT_NE(rows.list.find("BROKEN.SAV (damaged)"), 0) << "the row the player sees is marked";
    EXPECT_EQ(listed[0].fileName, "B.SAV");
    EXPECT_EQ(listed[0].shownName, "Second");
    EXPECT_EQ(listed[1].fileName, "BROKEN.SAV");
    EXPECT_EQ(listed[1].shownName, "BROKEN.SAV (damaged)");
    EXPECT_EQ(setupFromSave("BROKEN.SAV"), 0);
    EXPECT_EQ(listed[2].shownName, "CUT.SAV (damaged)");
    EXPECT_EQ(setupFromSave("CUT.SAV"), 0);
    EXPECT_EQ(setupFromSave("PIPE.SAV"), 0);
    EXPECT_EQ(listed[3].fileName, "a.sav");
    ASSERT_EQ(listSavedGames(0, listed, nullptr), 3);
    EXPECT_EQ(listed[0].shownName, "BROKEN.SAV (damaged)");
    EXPECT_EQ(listed[1].shownName, "CUT.SAV (damaged)");
    EXPECT_EQ(listed[2].shownName, "Together");
    EXPECT_TRUE(plat::fileExists(folder() + "/BROKEN.SAV")) << "nothing is deleted";
}

// Both load pages' rows: a name that another save shows too, in any letter
// case, is told apart by its file; a name of its own is shown alone.
TEST_F(SavedGames, RowsNameTheirFilesWhereTwoSavesShowOneNameInAnyCase) {
    const tGameSetup single = setupOf({slot("Ana", 0, 0, 0)}, 1);
    save("A.SAV", "Alpha", single);
    save("B.SAV", "ALPHA", single);
    save("C.SAV", "Beta", single);
    save("D.SAV", "Alphas", single);
    std::vector<std::string> texts;
    for (const tSaveRow& row : saveRows(folder(), 1)) texts.push_back(row.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Alpha (A.SAV)", "ALPHA (B.SAV)", "Beta", "Alphas"}));
}

// A save whose map is gone cannot be played: the lists leave it out (the
// file stays). File maps are looked for by id in the Maps folder, campaign
// maps in the data file.
TEST_F(SavedGames, TheListsLeaveOutSavesWhoseMapIsMissing) {
    ASSERT_TRUE(plat::createDirectory(dir.file("Maps")));
    MapFileParts river{makeMapHeader(32, 32), {}, {}, {}};
    river.header.mapId[0] = 0x11;
    river.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, 4, 4));
    // Another name than the save's: the map is found by its id.
    ASSERT_TRUE(writeMapFile(dir.file("Maps/MOVED.MAP"), river));
    saveListHooks.packedMapExists = [](const uint8_t id[16]) { return int(id[0] == 0x21); };
    struct Case {
        const char* file;
        uint8_t packed;
        uint8_t id;
        bool listed;
    } cases[] = {
        {"A.SAV", 0, 0x11, true},   // its file map by id
        {"B.SAV", 0, 0x12, false},  // no file map carries the id
        {"C.SAV", 1, 0x21, true},   // a campaign map of the data file
        {"D.SAV", 1, 0x22, false},
    };
    for (const Case& c : cases) {
        tGameSetup setup = setupOf({slot("Ana", 0, 0, 0)}, 1);
        setup.packedMapFlag = c.packed;
        tMapInfo map{};
        map.mapId[0] = c.id;
        tSaveHeader h = makeSaveHeader(c.file, setup, map);
        ASSERT_TRUE(writeSaveFile(folder() + "/" + c.file, h));
    }
    std::vector<tListedSave> listed;
    const int count = listSavedGames(1, listed, nullptr);
    saveListHooks = {};
    std::vector<std::string> files;
    for (const tListedSave& l : listed) files.push_back(l.fileName);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(files, (std::vector<std::string>{"A.SAV", "C.SAV"}));
    for (const Case& c : cases) EXPECT_TRUE(plat::fileExists(folder() + "/" + c.file)) << c.file << " is kept";
}

TEST_F(SavedGames, ASaveSetsUpItsBattleWholeAndOnlyByItsOwnFileName) {
    const tGameSetup saved = setupOf({slot("Ana", 12, 0, 0), slot("Bo", 11, 1, 0), slot("Computer", 0, 2, 1)}, 0);
    // The header's name points elsewhere: only the file's own name is used.
    save("M.SAV", "../../Elsewhere.SAV", saved);
    for (const char* bad : {"../Ana/M.SAV", "M", "M.SAV/x", ""}) EXPECT_EQ(setupFromSave(bad), 0) << bad;
    ASSERT_EQ(setupFromSave("M.SAV"), 1);
    const tGameSetup& s = appState.gameSetup;
    EXPECT_EQ(std::memcmp(s.slots, saved.slots, sizeof s.slots), 0) << "slots copied whole";
    EXPECT_EQ(int32_t(s.peerIds[1]), 12);
    EXPECT_EQ(int32_t(s.peerCount), 2);
    EXPECT_EQ(int32_t(s.randomSeed), 777) << "the header's own seed";
    EXPECT_EQ(int32_t(s.savedTick), 4321);
    EXPECT_EQ(s.fromSave, 1);
    EXPECT_STREQ(s.saveName, "M.SAV") << "the battle loads the file by its own name, never the header's";
    EXPECT_EQ(std::string(appState.battleTimeText, 8), "01:02:03");
    EXPECT_STREQ(appState.mapInfo.title, "River");
}

TEST_F(SavedGames, AMultiplayerSavePlayedAloneTurnsTheOtherHumansIntoComputers) {
    // Bo's slot and a computer on the same record: the computer keeps it.
    appState.gameSetup = setupOf({slot("Computer", 0, 3, 1), slot("Bo", 11, 3, 0), slot("ANA", 12, 1, 0),
                                  slot("Cy", 13, 0, 0), slot("Computer", 0, 1, 1)},
                                 0);
    ASSERT_EQ(adaptSaveToSinglePlayer(), 1);
    const tGameSetup& s = appState.gameSetup;
    EXPECT_EQ(s.singlePlayer, 1);
    EXPECT_EQ(int32_t(s.hostId), 0);
    EXPECT_EQ(int32_t(s.localId), 0);
    ASSERT_EQ(s.slotCount, 3) << "one slot per record, in record order";
    const struct {
        const char* name;
        uint8_t mapPlayer, kind;
    } want[] = {{"Cy", 0, PLKIND_COMPUTER}, {"ANA", 1, PLKIND_HUMAN}, {"Computer", 3, PLKIND_COMPUTER}};
    for (int i = 0; i < 3; ++i) {
        const tPlayerSlot got = s.slots[i];
        EXPECT_STREQ(got.name, want[i].name) << i;
        EXPECT_EQ(got.mapPlayer, want[i].mapPlayer) << i;
        EXPECT_EQ(int32_t(got.kind), want[i].kind) << i;
    }
    EXPECT_EQ(int32_t(s.slots[1].netId), 0);
    appState.gameSetup = setupOf({slot("Bo", 11, 0, 0)}, 0);
    std::string why;
    EXPECT_EQ(adaptSaveToSinglePlayer(&why), 0) << "a save without this player is refused";
    EXPECT_EQ(why, "it has no player named " + std::string(appState.playerName));
}

// Saves the game writes without the player's name (a headless run's, a
// battle started before a player was chosen) load too: the player takes the
// saved machine's own slot, or the battle seats itself as it did.
TEST_F(SavedGames, ASaveWithoutThePlayersNameGivesThePlayerTheSavedMachinesSlot) {
    appState.gameSetup = setupOf({slot("Computer 1", 1, 0, 1), slot("Player 2", 12, 1, 0), slot("Player 3", 3, 2, 0)}, 1);
    ASSERT_EQ(adaptSaveToSinglePlayer(), 1);
    const tGameSetup& s = appState.gameSetup;
    ASSERT_EQ(s.slotCount, 3);
    EXPECT_EQ(int32_t(s.slots[1].kind), PLKIND_HUMAN) << "the saved local player's slot";
    EXPECT_EQ(int32_t(s.slots[2].kind), PLKIND_COMPUTER) << "another human of the save";
    EXPECT_EQ(int32_t(s.localId), int32_t(s.slots[1].netId));
    appState.gameSetup = setupOf({}, 1);
    EXPECT_EQ(adaptSaveToSinglePlayer(), 1) << "a battle seated by its map alone";
}

TEST_F(SavedGames, AFileMapIsFoundByItsIdOrTheSaveIsRefused) {
    appState.gameSetup = setupOf({slot("Ana", 0, 0, 0)}, 1);
    appState.gameSetup.packedMapFlag = 0;
    appState.mapInfo.mapId[0] = 0x7E;
    std::string why;
    EXPECT_EQ(adaptSaveToSinglePlayer(&why), 0) << "no map carries the id";
    EXPECT_EQ(why, kSaveMapMissingReason);
}

}  // namespace
