// The battle's save and load dialog over a running battle: names it takes and
// refuses, its list with the overwrite and delete questions, saves that go
// through the turns as command 113, the quick keys, and a load from the
// dialog that the battle continues from as the unbroken run does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "app/save_hooks.h"
#include "base/app_state.h"
#include "base/memory_heap.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/command_messages.h"
#include "battle/frame/game_menu.h"
#include "battle/screen/message_lines.h"
#include "battle/commands/multi.h"
#include "demo_copy.h"
#include "engine/hotspot_lib.h"
#include "platform/files.h"
#include "save/save_control.h"
#include "save/save_game_feature.h"
#include "save_header_writer.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/player_table.h"
#include "world/sync/world_checksum.h"

namespace {

using testsupport::TempDir;

const int32_t kHeapKb[1] = {32 * 1024};

class SaveDialog : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        // The dialog's texts come from the data file (a headless battle reads
        // none), in every battle of a test alike: they name the players too.
        if (void* probe = memoryHeap.alloc(1)) memoryHeap.free(probe);
        else ASSERT_EQ(memoryHeap.init(1, kHeapKb), 1);
        ASSERT_EQ(texts_.load(dir_.file("Veskarn.dat"), "[STRING]"), 1);
        strings = &texts_;
        saves_ = dir_.file("saves");
        ASSERT_TRUE(plat::createDirectories(saves_));
        control().setPlayerFolder(saves_);
        control().files = {};
        appState.playerName[0] = 0;
    }
    void TearDown() override {
        strings = nullptr;
        control().files = {};
    }
    static cSaveControl& control() { return currentSaveControl(); }
    static cSaveGameFeature& dialog() { return *saveGameFeature; }

    // Duel.MAP with both sides played by computers, in single player.
    void startDuel(BattleRunner& runner) {
        tRunnerSlots slots;
        slots.given = true;
        slots.computers = 0x3;
        slots.difficulty = 1;
        std::string error;
        ASSERT_TRUE(runner.load(dir_.path(), "Duel.MAP", 1, error, slots)) << error;
        ASSERT_NE(saveGameFeature, nullptr) << "the battle made its dialog";
    }
    // A save whose header alone is there, of single player or not.
    void headerOnlySave(const std::string& name, int singlePlayer) {
        tGameSetup setup{};
        std::snprintf(setup.mapFile, sizeof setup.mapFile, "Duel.MAP");
        setup.singlePlayer = uint8_t(singlePlayer);
        const std::vector<uint8_t> bytes = buildSaveFile(makeSaveHeader(name.c_str(), setup, tMapInfo{}));
        testsupport::writeFile(saves_ + "/" + name + ".SAV", std::string(bytes.begin(), bytes.end()));
    }
    std::string fileBytes(const std::string& name) { return testsupport::readFile(saves_ + "/" + name + ".SAV"); }
    bool exists(const std::string& name) { return plat::fileExists(saves_ + "/" + name + ".SAV"); }
    static const uint8_t* pending() { return interf->pendingSystemCommand.bytes; }
    // Turns until the pending command has gone out and run.
    static void runCommand(BattleRunner& runner) {
        for (int t = 0; t < 4; ++t) runner.runTurn();
    }
    static bool lineShown(const std::string& text) {
        for (int n = 0; messageLines && n < messageLines->count(); ++n)
            if (const char* s = messageLines->slotText(n); s && std::string(s) == text) return true;
        return false;
    }
    static bool lineStarting(const std::string& start) {
        for (int n = 0; messageLines && n < messageLines->count(); ++n)
            if (const char* s = messageLines->slotText(n); s && std::string(s).rfind(start, 0) == 0) return true;
        return false;
    }
    // Types into the save page's field and presses a button of the dialog.
    static void typeAndPress(const char* name, int hotspot) {
        dialog().setFieldText(name);
        dialog().handleInput(hotspot);
    }

    TempDir dir_;
    cStringTable texts_;
    std::string saves_;
};

TEST_F(SaveDialog, ATypedNameIsPlainNotTheQuickSaveAndFitsTheHeader) {
    BattleRunner runner;
    ASSERT_NO_FATAL_FAILURE(startDuel(runner));
    ASSERT_EQ(cSaveGameFeature::quickSaveName(), "Quick save");
    struct Case {
        std::string name;
        bool typed, command;
    };
    const Case cases[] = {
        {"Base 1", true, true},          {std::string(69, 'a'), true, true}, {std::string(70, 'a'), false, false},
        {"", false, false},              {"   ", false, false},               {"a.b", false, false},
        {"x.SAV", false, false},         {"Quick save", false, true},         {"QUICK SAVE", false, false},
        {"a\\b", false, false},          {"a/b", false, false},               {"a:b", false, false},
        {"a*b", false, false},           {"a?b", false, false},               {"a\"b", false, false},
        {"a<b", false, false},           {"a>b", false, false},               {"a|b", false, false},
        {"../x", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cSaveGameFeature::isValidName(c.name.c_str()), c.typed) << "[" << c.name << "]";
        EXPECT_EQ(cSaveGameFeature::isValidCommandName(c.name.c_str()), c.command) << "[" << c.name << "]";
    }
}

TEST_F(SaveDialog, TheListHoldsTheGamesKindAndAsksBeforeOverwritingOrDeleting) {
    for (const char* name : {"S1", "S2", "S3", "S4", "S5", "S6"}) headerOnlySave(name, 1);
    headerOnlySave("Multi", 0);
    BattleRunner runner;
    ASSERT_NO_FATAL_FAILURE(startDuel(runner));
    EXPECT_EQ(dialog().list(), (std::vector<std::string>{"S1", "S2", "S3", "S4", "S5", "S6"}))
        << "single-player saves in file order; the multiplayer one is not listed";
    EXPECT_EQ(dialog().first() * 10 + dialog().last(), 5);
    const std::string s2 = fileBytes("S2");

    // An existing name, in another case: the question, and No leaves all alone.
    typeAndPress("s2", 186);
    EXPECT_EQ(interf->saveDialogQuestion, 1);
    EXPECT_EQ(pending()[0], 0) << "nothing goes out before the answer";
    dialog().handleInput(197);
    EXPECT_EQ(interf->saveDialogQuestion, 0);
    EXPECT_STREQ(dialog().name(), "");
    runCommand(runner);
    EXPECT_EQ(fileBytes("S2"), s2);

    // Yes sends command 113; the turn writes the battle over the old file.
    typeAndPress("S2", 186);
    dialog().handleInput(196);
    EXPECT_EQ(pending()[0], CMD_SAVE);
    EXPECT_STREQ(reinterpret_cast<const char*>(pending() + 1), "S2");
    runCommand(runner);
    EXPECT_NE(fileBytes("S2"), s2);
    EXPECT_EQ(dialog().list().size(), 6u) << "an overwritten save keeps its row";
    EXPECT_TRUE(lineShown("Game saved: S2"));

    // Yes to the name in another case writes over the listed file: no second one.
    const std::string again = fileBytes("S2");
    tSaveHeader header;
    runCommand(runner);
    typeAndPress("s2", 186);
    dialog().handleInput(196);
    runCommand(runner);
    EXPECT_NE(fileBytes("S2"), again);
    EXPECT_EQ(plat::listDirectory(saves_).size(), 7u) << "the six saves and the multiplayer one";
    EXPECT_EQ(dialog().list().size(), 6u);
    EXPECT_EQ(control().readHeader("S2.SAV", header), 1);
    EXPECT_STREQ(header.saveName, "s2") << "the listed file holds the save under its new name";

    // A new name goes out at once and joins the end of the list, in view.
    typeAndPress("Fresh", 185);  // Enter in the field
    runCommand(runner);
    ASSERT_TRUE(exists("Fresh"));
    EXPECT_EQ(dialog().list().back(), "Fresh");
    EXPECT_EQ(dialog().first() * 10 + dialog().last(), 27);

    // Delete from the save page: the row's name, the question, Yes.
    dialog().handleInput(188 + 4);  // row 5 shows entry 7 (first is 2)
    EXPECT_STREQ(dialog().name(), "Fresh");
    dialog().handleInput(187);
    EXPECT_EQ(interf->saveDialogQuestion, 2);
    dialog().handleInput(198);
    EXPECT_FALSE(exists("Fresh"));
    EXPECT_EQ(dialog().list().size(), 6u);
    EXPECT_EQ(dialog().first() * 10 + dialog().last(), 16) << "the view at the end moves up by one";
    EXPECT_EQ(interf->saveDialogQuestion, 0);

    // Delete from the load page: No keeps the file. The row shows the name
    // the last save gave it.
    dialog().handleInput(204);
    EXPECT_STREQ(dialog().name(), "s2");
    dialog().handleInput(203);
    dialog().handleInput(213);
    EXPECT_TRUE(exists("S2"));
    dialog().handleInput(204);
    dialog().handleInput(203);
    dialog().handleInput(212);
    EXPECT_FALSE(exists("S2"));
    EXPECT_EQ(dialog().list(), (std::vector<std::string>{"S1", "S3", "S4", "S5", "S6"}));
    EXPECT_EQ(dialog().first() * 10 + dialog().last(), 5);
}

TEST_F(SaveDialog, ARefusedNameWritesNothingAndAFullListTakesNoMoreNames) {
    BattleRunner runner;
    ASSERT_NO_FATAL_FAILURE(startDuel(runner));
    for (const char* bad : {"a.b", "quick SAVE", "   "}) {
        typeAndPress(bad, 186);
        EXPECT_EQ(pending()[0], 0) << bad;
    }
    EXPECT_TRUE(lineShown("Invalid name for a saved game."));
    // The command is checked again on every machine: a peer's bad name writes nothing.
    for (const std::string& name : {std::string("QUICK SAVE"), std::string("a.b")}) {
        uint8_t m[1 + 96] = {CMD_SAVE};
        std::memcpy(m + 1, name.data(), name.size());
        multi->executeSystemCommand(m, int32_t(name.size() + 2), multi->tickSyncAtual, 0);
    }
    EXPECT_TRUE(plat::listDirectory(saves_).empty());

    for (int k = 0; k < 100; ++k) headerOnlySave("F" + std::to_string(1000 + k), 1);
    dialog().init(control(), 1);
    ASSERT_EQ(dialog().list().size(), 100u);
    typeAndPress("Extra", 186);
    runCommand(runner);
    EXPECT_TRUE(exists("Extra")) << "the save is written";
    EXPECT_EQ(dialog().list().size(), 100u) << "the list takes no 101st name";
    EXPECT_EQ(dialog().list().back(), "F1099");
}

TEST_F(SaveDialog, QuickSaveGoesThroughTheTurnsAndQuickLoadTakesTheBattleBack) {
    BattleRunner runner;
    ASSERT_NO_FATAL_FAILURE(startDuel(runner));
    for (int t = 0; t < 5; ++t) runner.runTurn();
    gameMenuHooks.quickSave();
    EXPECT_STREQ(reinterpret_cast<const char*>(pending() + 1), "Quick save");
    static uint64_t hashAtSave;
    static void (*saveGame)(const char*);
    saveGame = multiHooks.saveGame;
    multiHooks.saveGame = [](const char* name) { hashAtSave = worldChecksum(), saveGame(name); };
    runCommand(runner);
    multiHooks.saveGame = saveGame;
    ASSERT_TRUE(exists("Quick save"));
    for (int t = 0; t < 10; ++t) runner.runTurn();
    ASSERT_NE(worldChecksum(), hashAtSave);
    gameMenuHooks.quickLoad();
    EXPECT_EQ(worldChecksum(), hashAtSave);
    EXPECT_TRUE(lineShown("Game loaded: Quick save"));
}

// A battle saved through the dialog at turn 60 and loaded from it 40 turns
// later goes on as the battle that was never interrupted: its world and its
// computer players alike.
TEST_F(SaveDialog, ALoadFromTheDialogContinuesTheBattleBitForBit) {
    constexpr int kSaveAt = 60, kLoadAfter = 40, kUntil = 160;
    std::map<int32_t, std::pair<uint64_t, uint64_t>> unbroken;
    {
        BattleRunner runner;
        ASSERT_NO_FATAL_FAILURE(startDuel(runner));
        while (multi->tickSyncAtual < kUntil)
            runner.runTurn(), unbroken[multi->tickSyncAtual] = {worldChecksum(), computerPlayerChecksum()};
    }
    BattleRunner runner;
    ASSERT_NO_FATAL_FAILURE(startDuel(runner));
    for (int t = 0; t < kSaveAt; ++t) runner.runTurn();
    static uint64_t hashAtSave;
    static int32_t turnAtSave;
    static void (*saveGame)(const char*);
    saveGame = multiHooks.saveGame;
    multiHooks.saveGame = [](const char* name) {
        hashAtSave = worldChecksum(), turnAtSave = multi->tickSyncAtual;
        saveGame(name);
    };
    typeAndPress("Mid", 186);
    runCommand(runner);
    multiHooks.saveGame = saveGame;
    ASSERT_TRUE(exists("Mid"));
    for (int t = 0; t < kLoadAfter; ++t) runner.runTurn();

    dialog().handleInput(204);
    ASSERT_STREQ(dialog().name(), "Mid");
    dialog().handleInput(202);
    EXPECT_FALSE(batInfo->quit);
    EXPECT_EQ(multi->tickSyncAtual, turnAtSave);
    EXPECT_EQ(worldChecksum(), hashAtSave) << "the state right after the load is the saved one";
    int compared = 0;
    while (multi->tickSyncAtual < kUntil) {
        ASSERT_TRUE(runner.advanceTurn());
        const int32_t turn = multi->tickSyncAtual;
        ASSERT_TRUE(unbroken.count(turn)) << turn;
        ASSERT_EQ(worldChecksum(), unbroken[turn].first) << "turn " << turn;
        ASSERT_EQ(computerPlayerChecksum(), unbroken[turn].second) << "turn " << turn;
        ++compared;
    }
    EXPECT_GT(compared, kUntil - kSaveAt - 5);
}

// What a load rebuilds around the loaded state: a computer's pause ends, a
// single player's pauses cost nothing, and a save of the other side is told
// apart for that load only.
TEST_F(SaveDialog, ALoadLiftsAComputersPauseAndKnowsASaveOfTheOtherSide) {
    BattleRunner runner;
    ASSERT_NO_FATAL_FAILURE(startDuel(runner));
    for (int t = 0; t < 3; ++t) runner.runTurn();
    ASSERT_EQ(players->kind(1), PLKIND_COMPUTER);
    batInfo->paused = 1, batInfo->pausingPlayer = 1;
    appState.gameSetup.pauseRule = 1;
    ASSERT_EQ(control().save("Paused"), cSaveControl::SAVE_DONE);
    batInfo->paused = 0;
    dialog().init(control(), 1);
    ASSERT_EQ(dialog().loadGame("Paused"), cSaveGameFeature::LOAD_DONE);
    EXPECT_EQ(batInfo->paused, 0) << "the computer's pause ends with the load";
    EXPECT_EQ(appState.gameSetup.pauseRule, 4) << "the stored rule gives way to free pauses";
    EXPECT_EQ(control().sideChanged(), 0);

    // The same save with the other side as the local one.
    std::string bytes = fileBytes("Paused");
    const int32_t side = players->info(PLAYER_LOCAL)->side == 1 ? 0 : 1;
    bytes[345] = char(side);
    testsupport::writeFile(saves_ + "/Other.SAV", bytes);
    ASSERT_EQ(control().load("Other.SAV", 0), 1) << control().lastError();
    EXPECT_EQ(control().sideChanged(), 1);
    ASSERT_EQ(control().load("Paused.SAV", 0), 1);
    EXPECT_EQ(control().sideChanged(), 0) << "for that load only";
}

TEST_F(SaveDialog, ABrokenLoadEndsTheBattleToTheMenuAndARefusedOneKeepsIt) {
    BattleRunner runner;
    ASSERT_NO_FATAL_FAILURE(startDuel(runner));
    for (int t = 0; t < 3; ++t) runner.runTurn();
    // The running battle's own header over no body: the load reads it into
    // this battle, and its first block is refused.
    {
        const std::vector<uint8_t> bytes = buildSaveFile(makeSaveHeader("Empty", appState.gameSetup, appState.mapInfo));
        testsupport::writeFile(saves_ + "/Empty.SAV", std::string(bytes.begin(), bytes.end()));
    }
    dialog().init(control(), 1);
    const uint64_t before = worldChecksum();
    EXPECT_EQ(dialog().loadGame("Empty"), cSaveGameFeature::LOAD_REFUSED);
    EXPECT_EQ(worldChecksum(), before);
    EXPECT_FALSE(batInfo->quit);
    // The line names the file and what was refused in it.
    EXPECT_TRUE(lineStarting("The game could not be loaded. Empty.SAV: the save is refused: block "))
        << "the refused block is named";
    EXPECT_EQ(dialog().loadGame("Nowhere"), cSaveGameFeature::LOAD_REFUSED);
    EXPECT_TRUE(lineShown("The game could not be loaded. Nowhere.SAV: the file is missing"));

    leaveBattleAfterBrokenLoad();
    EXPECT_EQ(batInfo->quit, 1);
    EXPECT_EQ(appState.appMode, APP_MODE_MENU);
}

// The thumb's place in a track of 100 pixels with a 10-pixel thumb: never a
// division by the rows beyond the view when there are none.
TEST(SaveDialogThumb, TheThumbFollowsTheViewAndTheDrag) {
    tHotspotSection section;
    section.hotspots.resize(260);
    section.textAt.assign(260, 0);
    section.editAt.assign(260, -1);
    section.pool.assign(1, 0);
    section.hotspots[195].w = 10, section.hotspots[195].h = 100;
    cHotspotLib lib;
    ASSERT_EQ(lib.loadSection(section), 1);
    cHotspotLib* saved = hotspotLib;
    hotspotLib = &lib;
    TempDir dir;
    cSaveControl control;
    control.setPlayerFolder(dir.path());
    cSaveGameFeature d;
    struct Case {
        int count, scrolls;
        int32_t thumb;
    };
    // Room 90: 5 saves none, 7 at the end all, 10 two down 2 x 100 / 5 x 90 / 100.
    const Case cases[] = {{0, 0, 0}, {5, 1, 0}, {7, 0, 0}, {7, 2, 90}, {10, 2, 36}, {10, 5, 90}};
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        tGameSetup setup{};
        setup.singlePlayer = 1;
        for (int k = 0; k < c.count; ++k) {
            const std::string name = "T" + std::to_string(10 + k);
            ASSERT_TRUE(writeSaveFile(dir.file(name + ".SAV"), makeSaveHeader(name.c_str(), setup, tMapInfo{})));
        }
        d.init(control, 1);
        for (int k = 0; k < c.scrolls; ++k) d.scrollDown(2);
        d.placeThumb(195, false);
        EXPECT_EQ(d.thumb(), c.thumb) << c.count << " saves, " << c.scrolls << " down";
    }
    d.dragThumb(2, 50);
    EXPECT_EQ(d.first(), 2) << "half of the five rows beyond the view";
    EXPECT_EQ(d.thumb(), 45) << "the thumb's middle under the mouse";
    d.dragThumb(2, 100);
    EXPECT_EQ(d.thumb(), 90);
    hotspotLib = saved;
}

}  // namespace
