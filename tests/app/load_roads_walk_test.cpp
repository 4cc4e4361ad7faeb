// One save, every road a player loads it by: the menu's Load game, the
// battle's load page (F6) and the quick load (F8) from a battle of another
// game type give the same battle turn for turn, under the save's own rules;
// and the battle's load page lists what the menu's lists, each row telling
// its file apart, and says why a load is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "battle_look.h"
#include "base/app_state.h"
#include "base/string_table.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/multi.h"
#include "battle/frame/game_menu.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/message_lines.h"
#include "battle/screen/screen_composition.h"
#include "demo_copy.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "frontend/menu.h"
#include "frontend/saved_games.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "save/save_game_feature.h"
#include "save/save_header.h"
#include "test_support.h"
#include "tools/sim_time_scale.h"
#include "world/map/battle_map.h"
#include "world/sync/world_checksum.h"

// Named: the unity build puts this file beside the other walks.
namespace load_roads_walk {

constexpr int kLoadRow = 204, kLoad = 202;
constexpr int kRowTextX = 4, kRowTextY = 3, kListFont = 0;
// The save's turn (the runner saves after the commands of every 20th) and
// the turns compared after it (fewer under the sanitizers).
constexpr int32_t kSaveEvery = 20;
const int32_t kComparedTurns = turnsUnderSanitizers(30, 3);
// Turns a loaded line is given to fade (it stays about four seconds).
constexpr int32_t kTurnsForAFade = 200;

// How the battle the save is loaded from starts (the menu's Load game of
// another save, or the --battle road), and how the save is loaded.
enum Road { ROAD_MENU, ROAD_LOAD_PAGE, ROAD_QUICK_LOAD };

struct tRoadWalk {
    Road road = ROAD_MENU;
    bool battleFromMenu = false;  // the battle loaded from came from the menu's Load game
    int pageRow = 0;              // the load page's row of the save
    bool menuLoadPressed = false;
    int step = 0, wait = 0, passes = 0, passesOnScreen = 0, framesAtOpen = 0;
    std::vector<int> screens;
    bool loadPressed = false, loaded = false, recording = false, done = false;
    // Loads at a battle's start (the menu's, or a save of another battle).
    int startLoads = 0;
    // The lines are held before the load, as a result box holds them; the
    // loaded battle's lines must fade again.
    bool holdLines = false, lineFaded = false;
    int32_t savedTurn = 0, lastTurn = -1;
    int32_t setupGameType = -1, ruleSet = -1;
    std::map<int32_t, uint64_t> hashes;
    // The load page walk: the rows seen on the screen, the lines told.
    std::vector<std::string> rowsShown;
    std::vector<std::string> rowsAfterRefusal;
    std::string refusalGone, refusalDamaged;
    std::string loadFailed;  // the data file's text of a refused load
    std::vector<std::string> faults;
} walk;

void fault(const std::string& what) {
    if (walk.faults.size() < 20) walk.faults.push_back(what);
}

// The game's "The game could not be loaded." from its data file.
std::string text539() { return strings ? (*strings)[539] : ""; }

void press(int dik) { plat::injectKey(plat::sdlScancodeFromDik(dik)); }

// A click as the battle reads it: the cursor over the control first; the
// button's press and its release are each read a pass after they are given,
// so the cursor stays until the release was read. Step `at` of the walk
// begins it; it takes five steps.
void clickStep(int at, int hotspot) {
    const tHotspot& h = hotspotLib->hotspot(hotspot);
    switch (walk.step - at) {
        case 0: inputLib->setCursorPos(h.x + h.w / 2, h.y + h.h / 2); break;
        case 1: plat::injectMouseButton(1, true); break;
        case 3: plat::injectMouseButton(1, false); break;
        default: break;
    }
    ++walk.step, walk.wait = 0;
}

void leave() {
    walk.done = true;
    if (batInfo) batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

// The battle's load of the save it starts from, seen as it happens: what
// ran before it was the battle the player loaded from.
int (*gameLoad)(const char*) = nullptr;
int loadAndMark(const char* name) {
    const int loaded = gameLoad(name);
    ++walk.startLoads;
    if (loaded && walk.loadPressed) walk.loaded = true;
    return loaded;
}

// Each executed turn of the loaded battle, at the same point of the turn on
// every road: the world's hash, and the rules the battle plays under.
void recordTurn(int32_t turn) {
    // A load into the running battle shows as the turns jumping to the save's.
    if (walk.loadPressed && walk.lastTurn >= 0 && turn != walk.lastTurn + 1) walk.loaded = true;
    walk.lastTurn = turn;
    if (!walk.loaded) return;
    if (!walk.recording) {
        walk.recording = true;
        walk.setupGameType = appState.gameSetup.gameType;
        walk.ruleSet = battleMap ? battleMap->gameType : -1;
    }
    walk.hashes[turn] = worldChecksum();
    for (int n = 0; messageLines && n < kMessageSlots; ++n)
        walk.lineFaded = walk.lineFaded || messageLines->slot(n).state == MSGLINE_FADE;
    const bool fadeSeen = !walk.holdLines || walk.lineFaded;
    if (turn >= walk.savedTurn + kComparedTurns && fadeSeen) leave();
    if (turn >= walk.savedTurn + kTurnsForAFade) leave();
}

// Profile, single player, Load game, the first save loaded.
void inTheMenu(cMenu& m) {
    if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
        walk.screens.push_back(m.currentScreen);
        walk.passesOnScreen = 0;
    }
    if (++walk.passesOnScreen != 4) return;
    switch (m.currentScreen) {
        case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
        case SCREEN_MAIN: press(walk.menuLoadPressed ? plat::DIK_ESCAPE : plat::DIK_S); break;
        case SCREEN_SINGLE: press(walk.menuLoadPressed ? plat::DIK_B : plat::DIK_L); break;
        case SCREEN_LOAD_SINGLE:
            if (walk.menuLoadPressed) {
                press(plat::DIK_ESCAPE);
                break;
            }
            press(plat::DIK_RETURN), walk.menuLoadPressed = true;
            // The menu's load is the road, or starts the battle loaded from.
            if (walk.road == ROAD_MENU) walk.loadPressed = true;
            break;
        default: break;
    }
}

bool loadPageOpen() { return interf && interf->menuState == MENU_OPEN && interf->menuPage == 3; }

// The battle of another game type the player started: F6, the save's row,
// Load; or F8.
void loadHand() {
    ++walk.wait;
    const auto next = [] { ++walk.step, walk.wait = 0; };
    switch (walk.step) {
        case 0:
            if (walk.wait < 5 || !multi || multi->tickSyncAtual < 1) return;
            // A battle loaded from the menu first plays a few turns of its own.
            if (walk.battleFromMenu && walk.lastTurn < walk.savedTurn + 3) return;
            // What a battle's result box does to the lines (they stay while
            // it is up); the load gives the loaded battle its own.
            if (walk.holdLines && messageLines) messageLines->hold();
            press(walk.road == ROAD_QUICK_LOAD ? plat::DIK_F8 : plat::DIK_F6);
            if (walk.road == ROAD_QUICK_LOAD) walk.loadPressed = true, walk.step = 100;
            return next();
        case 1:
            if (!loadPageOpen()) return;
            walk.framesAtOpen = batInfo->frameCount;
            return next();
        case 2:
            if (batInfo->frameCount >= walk.framesAtOpen + 3) clickStep(2, kLoadRow + walk.pageRow);
            return;
        case 3: case 4: case 5: case 6: return clickStep(2, kLoadRow + walk.pageRow);
        case 7: case 8: case 9: case 10: case 11:
            walk.loadPressed = true;
            return clickStep(7, kLoad);
        default: return;
    }
}

void inTheBattle() {
    if (++walk.passes > 40000) fault("the walk never ended at step " + std::to_string(walk.step)), leave();
    if ((walk.road != ROAD_MENU || walk.battleFromMenu) && !walk.done) loadHand();
    readMouseInput();
}

// The rows the open load page shows, read off the screen: each row in use
// must show one of the listed texts, and which one is found by drawing it.
std::vector<std::string> rowsOnTheScreen(const std::vector<std::string>& candidates) {
    std::vector<std::string> seen;
    for (int row = 0; row < cSaveGameFeature::kRows; ++row) {
        const tHotspot& h = hotspotLib->hotspot(kLoadRow + row);
        if (h.hidden || h.disabled) continue;
        std::string found = "?";
        for (const std::string& c : candidates)
            if (apptest::textShownAt(kListFont, h.x + kRowTextX, h.y + kRowTextY, c, interf->symbolColoursNormal)) found = c;
        seen.push_back(found);
    }
    return seen;
}

std::string lineTold(const std::string& start) {
    for (int n = 0; messageLines && n < messageLines->count(); ++n)
        if (const char* s = messageLines->slotText(n); s && std::string(s).rfind(start, 0) == 0) return s;
    return "";
}

// The row of the open page that shows `text`, or -1.
int rowShowing(const std::string& text) {
    const std::vector<std::string>& rows = saveGameFeature->rows();
    for (int row = 0; row < saveGameFeature->rowsInUse(); ++row)
        if (rows[size_t(saveGameFeature->first() + row)] == text) return row;
    return -1;
}

struct tPageWalk {
    std::string folder, goneRow, damagedRow, cutRow, shortRow;
    int row = -1;
    std::vector<std::string> menuRows;
    // The refusals of the save cut short and of the one whose blocks are cut
    // (its header's body size made to match), and whether the battle went
    // on after them: the same battle, its turns still running.
    std::string refusalCut, refusalShort;
    int32_t turnAtRefusal = -1;
    bool battleWentOn = false;
} page;

bool sameBattleRuns() { return batInfo && batInfo->quit == 0 && appState.appMode == APP_MODE_BATTLE; }

// Three frames after the last action, the row that shows `text` is found.
void chooseRowShowing(const std::string& text) {
    if (batInfo->frameCount < walk.framesAtOpen + 3) return;
    page.row = rowShowing(text);
    if (page.row < 0) return fault("the page has no row " + text), leave();
    ++walk.step, walk.wait = 0;
}

// F6, the rows looked at; the row of a file removed since chosen and
// loaded; then the damaged rows chosen and loaded, and a save of another
// map whose blocks are cut. A click is three passes: aim, press, release.
void pageHand() {
    ++walk.wait;
    const auto next = [] { ++walk.step, walk.wait = 0; };
    switch (walk.step) {
        case 0: if (walk.wait > 4) press(plat::DIK_F6), next(); return;
        case 1:
            if (!loadPageOpen()) return;
            walk.framesAtOpen = batInfo->frameCount;
            return next();
        case 2: {
            if (batInfo->frameCount < walk.framesAtOpen + 3) return;
            walk.loadFailed = text539();
            // The menu's own rows, as its Load game screen lists them.
            std::vector<tListedSave> listed;
            listSavedGames(1, listed, nullptr);
            for (const tListedSave& l : listed) page.menuRows.push_back(l.shownName);
            walk.rowsShown = rowsOnTheScreen(page.menuRows);
            page.row = rowShowing(page.goneRow);
            if (page.row < 0) return fault("the page has no row " + page.goneRow), leave();
            return next();
        }
        case 3: case 4: case 5: case 6: case 7: return clickStep(3, kLoadRow + page.row);
        case 8:
            plat::removeFile(page.folder + "/Gone.SAV");
            return next();
        case 9: case 10: case 11: case 12: case 13: return clickStep(9, kLoad);
        case 14:
            walk.refusalGone = lineTold(text539());
            walk.framesAtOpen = batInfo->frameCount;
            return next();
        case 15: {
            if (batInfo->frameCount < walk.framesAtOpen + 3) return;
            std::vector<std::string> left = page.menuRows;
            left.erase(std::remove(left.begin(), left.end(), page.goneRow), left.end());
            walk.rowsAfterRefusal = rowsOnTheScreen(left);
            page.row = rowShowing(page.damagedRow);
            if (page.row < 0) return fault("the page has no row " + page.damagedRow), leave();
            return next();
        }
        case 16: case 17: case 18: case 19: case 20: return clickStep(16, kLoadRow + page.row);
        case 21: case 22: case 23: case 24: case 25: return clickStep(21, kLoad);
        case 26:
            walk.refusalDamaged = lineTold(text539() + " Broken.SAV");
            walk.framesAtOpen = batInfo->frameCount;
            return next();
        case 27: return chooseRowShowing(page.cutRow);
        case 28: case 29: case 30: case 31: case 32: return clickStep(28, kLoadRow + page.row);
        case 33: case 34: case 35: case 36: case 37: return clickStep(33, kLoad);
        case 38:
            page.refusalCut = lineTold(text539() + " Cut.SAV");
            if (!sameBattleRuns()) return fault("the battle ended for the cut save"), leave();
            walk.framesAtOpen = batInfo->frameCount;
            return next();
        case 39: return chooseRowShowing(page.shortRow);
        case 40: case 41: case 42: case 43: case 44: return clickStep(40, kLoadRow + page.row);
        case 45: case 46: case 47: case 48: case 49: return clickStep(45, kLoad);
        case 50:
            page.refusalShort = lineTold(text539() + " Short.SAV");
            page.turnAtRefusal = multi ? multi->tickSyncAtual : -1;
            return next();
        case 51:
            if (!sameBattleRuns()) return fault("the battle ended for the save whose blocks are cut"), leave();
            if (multi && multi->tickSyncAtual > page.turnAtRefusal + 5) page.battleWentOn = true, leave();
            return;
        default: return;
    }
}

void pageWalkInTheBattle() {
    if (++walk.passes > 20000) fault("the walk never ended at step " + std::to_string(walk.step)), leave();
    if (!walk.done) pageHand();
    readMouseInput();
}

class LoadRoadsWalk : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        folder_ = dir_.file("Players/Player");
        ASSERT_TRUE(plat::createDirectories(folder_));
        apptest::writeUserValues({{"LastID", "Player"}});
    }
    void TearDown() override {
        menuPassHook = nullptr;
        battleLoopHooks.readMouseInput = nullptr;
        battleLoopHooks.turnScript = nullptr;
    }

    // Runs the headless runner in `folder`; its exit status.
    static int runSim(const std::string& arguments, const std::string& folder) {
        const std::string command = "cd '" + folder + "' && " + VESKARN_SIM_BINARY + " " + arguments + " >sim.txt 2>&1";
        return std::system(command.c_str());
    }
    // One run of the game, by the menu or by a battle started on `battleMap`.
    static void play(const char* battleMapFile) {
        const apptest::ScopedEnv battle{"VESKARN_BATTLE", battleMapFile};
        ASSERT_EQ(initApplication(), INIT_READY);
        ASSERT_NE(savedBattleHooks.loadAtStart, nullptr);
        gameLoad = savedBattleHooks.loadAtStart;
        savedBattleHooks.loadAtStart = loadAndMark;
        if (!*battleMapFile) press(plat::DIK_ESCAPE);  // skips the intro
        runApplication();
        savedBattleHooks.loadAtStart = gameLoad;
        shutdownApplication();
        closeMainWindow();
    }

    apptest::KeepCurrentDirectory keep_;
    testsupport::VirtualClock clock_;
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
    std::string folder_;
};

}  // namespace load_roads_walk

using load_roads_walk::LoadRoadsWalk;

// A Frontier battle under the standard rules, saved at turn 20, loaded from
// the menu and, inside a scenario battle on Frontier, from the load page and
// by the quick load; a scenario save of Frontier loaded from the menu and
// from the load page of that battle under the standard rules: each road
// gives the menu's hashes turn for turn, under the save's own rules.
TEST_F(LoadRoadsWalk, EveryRoadLoadsTheSavesBattleUnderItsRules) {
    using namespace load_roads_walk;
    // Frontier saved at turn 20 under the standard rules and as the scenario.
    std::string saves[2];
    for (int type : {0, 1}) {
        const std::string runs = dir_.file("runs" + std::to_string(type));
        ASSERT_TRUE(plat::createDirectories(runs));
        ASSERT_EQ(runSim("--computer 1 --save-every " + std::to_string(kSaveEvery) + " " + dir_.path() + " Frontier.MAP - " +
                             std::to_string(kSaveEvery + 1) + " " + std::to_string(type),
                         runs),
                  0)
            << testsupport::readFile(runs + "/sim.txt");
        saves[type] = testsupport::readFile(runs + "/SIMSAVE.SAV");
        ASSERT_FALSE(saves[type].empty()) << testsupport::readFile(runs + "/sim.txt");
    }

    struct tRow {
        const char* what;
        Road road;
        const char* battle;  // the map of the --battle road the load starts from ("" the menu)
        int type;            // the save loaded: its game type
        bool fromMenuBattle; // loaded inside the battle of the menu's load of the other save
        bool sameSetUp = false;  // ... of the same save instead: loaded in place
    };
    const tRow rows[] = {
        {"the menu's Load game", ROAD_MENU, "", 1, false},
        {"the load page in a scenario battle", ROAD_LOAD_PAGE, "Frontier.MAP", 1, false},
        {"the quick load in a scenario battle", ROAD_QUICK_LOAD, "Frontier.MAP", 1, false},
        {"the menu's Load game of the scenario", ROAD_MENU, "", 0, false},
        {"the load page in a battle under the standard rules", ROAD_LOAD_PAGE, "", 0, true},
        {"the load page in a battle of the same set-up", ROAD_LOAD_PAGE, "", 0, true, true},
        {"the quick load in a battle of the same set-up", ROAD_QUICK_LOAD, "", 0, true, true},
    };
    std::map<int32_t, uint64_t> byMenu[2];
    for (const tRow& row : rows) {
        SCOPED_TRACE(row.what);
        for (const plat::DirEntry& e : plat::listDirectory(folder_)) plat::removeFile(folder_ + "/" + e.name);
        walk = tRoadWalk{};
        if (row.fromMenuBattle) {
            // A.SAV, the first row of the menu, starts the battle; the save
            // loaded inside it is the second row of the load page, or the
            // quick save.
            testsupport::writeFile(folder_ + "/A.SAV", saves[row.sameSetUp ? row.type : 1 - row.type]);
            testsupport::writeFile(folder_ + (row.road == ROAD_QUICK_LOAD ? "/Quick save.SAV" : "/B.SAV"), saves[row.type]);
            walk.pageRow = 1;
        } else {
            testsupport::writeFile(folder_ + "/" + (row.road == ROAD_QUICK_LOAD ? "Quick save.SAV" : "SIMSAVE.SAV"),
                                   saves[row.type]);
        }
        walk.road = row.road;
        walk.battleFromMenu = row.fromMenuBattle;
        walk.holdLines = row.sameSetUp && row.road == ROAD_QUICK_LOAD;
        walk.savedTurn = kSaveEvery;
        menuPassHook = *row.battle ? nullptr : inTheMenu;
        battleLoopHooks.readMouseInput = inTheBattle;
        battleLoopHooks.turnScript = recordTurn;
        ASSERT_NO_FATAL_FAILURE(play(row.battle));
        std::string all;
        for (const std::string& f : walk.faults) all += f + "\n";
        EXPECT_EQ(all, "");
        ASSERT_TRUE(walk.loadPressed) << "the load was never asked for";
        ASSERT_TRUE(walk.recording) << "the saved battle never ran";
        EXPECT_EQ(walk.setupGameType, row.type) << "the save's game type";
        EXPECT_EQ(walk.ruleSet, row.type) << "the save's rule set plays";
        EXPECT_GE(walk.hashes.size(), size_t(kComparedTurns));
        if (row.sameSetUp) {
            EXPECT_EQ(walk.startLoads, 1) << "loaded in place, not by a battle of its own";
        }
        if (walk.holdLines) {
            EXPECT_TRUE(walk.lineFaded) << "a line of the loaded battle fades";
        }
        if (row.road == ROAD_MENU) {
            byMenu[row.type] = walk.hashes;
            continue;
        }
        const std::map<int32_t, uint64_t>& reference = byMenu[row.type];
        ASSERT_FALSE(reference.empty());
        for (const auto& [turn, hash] : reference) {
            if (!walk.hashes.count(turn)) continue;
            ASSERT_EQ(walk.hashes[turn], hash) << "turn " << turn;
        }
        EXPECT_GE(walk.hashes.size(), reference.size() - 1);
    }
}

// The battle's load page lists the rows the menu's Load game lists: two files
// of one save name told apart by their files, a damaged file as damaged. A
// row whose file went after the page opened is refused by name and reason,
// and goes from the page; a damaged one says what is wrong with it.
TEST_F(LoadRoadsWalk, TheLoadPageListsTheMenusRowsAndSaysWhyALoadIsRefused) {
    using namespace load_roads_walk;
    const std::string runs = dir_.file("runs");
    ASSERT_TRUE(plat::createDirectories(runs));
    ASSERT_EQ(runSim("--computer 1 --save-every 5 " + dir_.path() + " Frontier.MAP - 6 0", runs), 0)
        << testsupport::readFile(runs + "/sim.txt");
    const std::string save = testsupport::readFile(runs + "/SIMSAVE.SAV");
    ASSERT_FALSE(save.empty());
    for (const char* file : {"SIMSAVE.SAV", "Twin.SAV", "Gone.SAV"}) testsupport::writeFile(folder_ + "/" + file, save);
    testsupport::writeFile(folder_ + "/Broken.SAV", "not a save");
    // A save of the frontier cut in half: its header reads, its length is not its body's.
    testsupport::writeFile(folder_ + "/Cut.SAV", save.substr(0, save.size() / 2));
    // The same cut with the header's body size made to match: only its
    // blocks tell that it cannot load.
    std::string cutBlocks = save.substr(0, kSaveHeaderSize + (save.size() - kSaveHeaderSize) / 2);
    const int32_t body = int32_t(cutBlocks.size() - kSaveHeaderSize);
    for (int k = 0; k < 4; ++k) cutBlocks[offsetof(tSaveHeader, bodySize) + size_t(k)] = char((body >> (8 * k)) & 0xFF);
    testsupport::writeFile(folder_ + "/Short.SAV", cutBlocks);
    // A FIFO named as a save: reading it would wait for a writer for good.
    ASSERT_EQ(::mkfifo((folder_ + "/Fifo.SAV").c_str(), 0600), 0);

    page = tPageWalk{};
    page.folder = folder_;
    page.goneRow = "SIMSAVE (Gone.SAV)";
    page.damagedRow = "Broken.SAV (damaged)";
    page.cutRow = "Cut.SAV (damaged)";
    page.shortRow = "SIMSAVE (Short.SAV)";

    walk = tRoadWalk{};
    battleLoopHooks.readMouseInput = pageWalkInTheBattle;
    ASSERT_NO_FATAL_FAILURE(play("Skirmish.MAP"));
    std::string all;
    for (const std::string& f : walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
    // The cut save is damaged on both lists; the FIFO is on neither.
    EXPECT_EQ(page.menuRows,
              (std::vector<std::string>{"Broken.SAV (damaged)", "Cut.SAV (damaged)", "SIMSAVE (Gone.SAV)",
                                        "SIMSAVE (SIMSAVE.SAV)", "SIMSAVE (Short.SAV)", "SIMSAVE (Twin.SAV)"}));
    ASSERT_EQ(page.menuRows.size(), size_t(cSaveGameFeature::kRows + 1));
    EXPECT_EQ(walk.rowsShown, std::vector<std::string>(page.menuRows.begin(), page.menuRows.begin() + cSaveGameFeature::kRows))
        << "the page shows the menu's rows, in its order";
    ASSERT_FALSE(walk.loadFailed.empty());
    EXPECT_EQ(walk.refusalGone, walk.loadFailed + " Gone.SAV: the file is missing");
    EXPECT_EQ(walk.rowsAfterRefusal,
              (std::vector<std::string>{"Broken.SAV (damaged)", "Cut.SAV (damaged)", "SIMSAVE (SIMSAVE.SAV)",
                                        "SIMSAVE (Short.SAV)", "SIMSAVE (Twin.SAV)"}));
    // The cut saves are refused in the message line, naming why, and the
    // battle goes on.
    EXPECT_EQ(page.refusalCut, walk.loadFailed + " Cut.SAV: " + kSaveLengthRefusal);
    EXPECT_NE(page.refusalShort.find(walk.loadFailed + " Short.SAV: the save is refused: "), std::string::npos)
        << page.refusalShort;
    EXPECT_TRUE(page.battleWentOn) << "the battle runs on after the refusals";
    EXPECT_NE(walk.refusalDamaged.find("Broken.SAV: "), std::string::npos) << walk.refusalDamaged;
    EXPECT_GT(walk.refusalDamaged.size(), walk.loadFailed.size() + std::string(" Broken.SAV: ").size())
        << "the reason is named";
}
