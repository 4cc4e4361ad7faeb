// The battle screen over a demo battle run headless: screenshots at turns 1,
// 100 and 500 are valid pictures, differ from each other, and show the
// terrain, the units of both sides, the fog and the minimap.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/screen_hooks.h"
#include "battle/battle_screen.h"
#include "battle/minimap.h"
#include "battle/screen_composition.h"
#include "base/byte_codec.h"
#include "base/random.h"
#include "demo_copy.h"
#include "base/timer_lib.h"
#include "engine/anim_sequencer.h"
#include "engine/graphics_lib.h"
#include "engine/input_lib.h"
#include "frontend/game_setup_fill.h"
#include "platform/window.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/combat/damage.h"
#include "world/map/battle_map.h"
#include "world/player_table.h"
#include "world/rules/trigger_actions.h"
#include "world/sight/lista.h"

namespace {

using testsupport::TempDir;

bool validBmp(const std::vector<uint8_t>& b, int w, int h) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    ByteReader header(b.data(), b.size());
    return header.i32(2) == int(b.size()) && header.i32(18) == w && std::abs(header.i32(22)) == h;
}

// The demo skirmish loaded with the game's screen hooks, in a window of its own.
class BattleScreenRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
        installScreenHooks();
        // Seated as the skirmish set-up seats a player who changes nothing.
        tGameSetup setup = {};
        setup.randomSeed = int32_t(cRandom::kInitialSeed);
        ASSERT_TRUE(setupDefaultSkirmish(dir.file("Maps/Skirmish.MAP").c_str(), "Player", "Computer", setup));
        tBattleEnvironment env;
        env.installFolder = dir.path().c_str();
        ASSERT_TRUE(runner.load(setup, env, error)) << error;
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("battle screen", plat::defaultWindowProc));
        windowOpen = true;
    }
    void TearDown() override {
        if (!windowOpen) return;
        plat::destroyWindow();
        plat::quitVideo();
    }
    // The display at w x h with the sprites.
    void openDisplay(cGraphicsLib& lib, int w, int h) {
        ASSERT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
        ASSERT_EQ(lib.setDisplayMode(w, h, 16), 1);
        ASSERT_EQ(lib.loadSpriteBank(dir.file("Veskarn.dat"), "[GRAPH_SPR]"), 1);
    }
    void openBattle(cGraphicsLib& lib) {
        const int32_t side = players->info(PLAYER_LOCAL)->side;
        ASSERT_TRUE(openBattleScreenFrom({dir.file("Veskarn.dat"), battleMap->terrainSet, &lib, side}, error)) << error;
    }
    void openScreen(cGraphicsLib& lib, int w, int h) {
        ASSERT_NO_FATAL_FAILURE(openDisplay(lib, w, h));
        ASSERT_NO_FATAL_FAILURE(openBattle(lib));
    }

    TempDir dir;
    std::string error;
    BattleRunner runner;
    bool windowOpen = false;
};

TEST_F(BattleScreenRun, ScreenshotsOfADemoBattleShowItChanging) {
    std::vector<tScriptedOrder> orders;
    ASSERT_TRUE(parseOrderStream(testsupport::readFile(dir.file("Maps/Skirmish.orders")), orders, error)) << error;
    runner.setOrders(orders);
    {
        cGraphicsLib lib;
        ASSERT_NO_FATAL_FAILURE(openScreen(lib, 1024, 768));
        std::vector<std::vector<uint8_t>> shots;
        std::set<uint16_t> colours, minimapColours;
        for (int turn = 1; turn <= 500; ++turn) {
            runner.runTurn();
            drawBattleScreenWith(*lista);
            if (turn != 1 && turn != 100 && turn != 500) continue;
            const std::string path = dir.file("shot" + std::to_string(turn) + ".bmp");
            ASSERT_EQ(lib.saveBmp(path, {0, 0, 1024, 768}), 1);
            shots.push_back(testsupport::readBytes(path));
            EXPECT_TRUE(validBmp(shots.back(), 1024, 768)) << turn;
            for (int y = 0; y < 768; y += 4)
                for (int x = 8; x < 1016; x += 4) colours.insert(lib.screen().pixel(x, y));
            // The minimap's panel in the top right corner.
            const cMinimap& m = *battleMinimap();
            for (int y = m.originY(); y < m.originY() + m.height(); ++y)
                for (int x = m.originX(); x < m.originX() + m.width(); ++x) minimapColours.insert(lib.screen().pixel(x, y));
        }
        closeBattleScreen();
        ASSERT_EQ(shots.size(), 3u);
        EXPECT_NE(shots[0], shots[1]);
        EXPECT_NE(shots[1], shots[2]);
        // Terrain of several tiles, black unexplored land and some unit colours.
        EXPECT_GT(colours.size(), 20u);
        EXPECT_TRUE(colours.count(0));
        // The minimap shows terrain colours, fog and dots.
        EXPECT_GT(minimapColours.size(), 5u);
        EXPECT_TRUE(minimapColours.count(0));
        lib.release();
    }
}

// The screen cells of the viewport whose pixels differ between two pictures
// of the screen, as "column,row" (at most a few, for the message).
std::string differingCells(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, const cVideoControl& v,
                           int& count) {
    std::set<std::pair<int, int>> cells;
    count = 0;
    for (int y = 0; y < v.viewHeight; ++y)
        for (int x = 0; x < v.viewWidth; ++x) {
            const size_t at = size_t(y) * size_t(v.screenWidth) + size_t(v.viewX + x);
            if (a[at] != b[at]) ++count, cells.insert({x / kScreenCellWidth, y / kScreenCellHeight});
        }
    std::string list;
    for (auto [c, r] : cells) {
        if (list.size() > 200) return list + "...";
        list += std::to_string(c) + "," + std::to_string(r) + " ";
    }
    return list;
}

std::vector<uint16_t> screenPixels(cGraphicsLib& lib) {
    std::vector<uint16_t> out;
    for (int y = 0; y < lib.height(); ++y) out.insert(out.end(), lib.screen().row(y), lib.screen().row(y) + lib.width());
    return out;
}

// Composing only the marked cells must show what composing every cell shows:
// after 200 turns of the demo battle the screen equals the same turn drawn
// from scratch. Shadows blended again over unmarked cells, or an object that
// left its last picture behind, make them differ.
TEST_F(BattleScreenRun, TheScreenAfter200TurnsEqualsTheSameTurnDrawnFromScratch) {
    std::vector<tScriptedOrder> orders;
    ASSERT_TRUE(parseOrderStream(testsupport::readFile(dir.file("Maps/Skirmish.orders")), orders, error)) << error;
    runner.setOrders(orders);
    {
        cGraphicsLib lib;
        ASSERT_NO_FATAL_FAILURE(openScreen(lib, 1024, 768));
        for (int turn = 1; turn <= 200; ++turn) {
            runner.runTurn();
            drawBattleScreenWith(*lista);
        }
        const std::vector<uint16_t> incremental = screenPixels(lib);
        battleScreen()->markWholeView();
        drawBattleScreenWith(*lista);
        const std::vector<uint16_t> fromScratch = screenPixels(lib);
        int count = 0;
        const std::string cells = differingCells(incremental, fromScratch, *battleScreen(), count);
        EXPECT_EQ(count, 0) << "cells: " << cells;
        closeBattleScreen();
        lib.release();
    }
}

// The view's frame on the minimap is drawn in the local side's colour.
TEST_F(BattleScreenRun, TheMinimapFrameTakesTheLocalSidesColour) {
    const struct {
        const char* map;
        int32_t side;
        uint16_t colour;
    } cases[] = {{"Skirmish.MAP", 0, 0xFD60}, {"Frontier.MAP", 1, 0x279F}};
    for (const auto& c : cases) {
        ASSERT_TRUE(runner.load(dir.path(), c.map, 0, error)) << error;
        ASSERT_EQ(players->info(PLAYER_LOCAL)->side, c.side) << c.map;
        cGraphicsLib lib;
        ASSERT_NO_FATAL_FAILURE(openScreen(lib, 800, 600));
        drawBattleScreenWith(*lista);
        const cMinimap& m = *battleMinimap();
        const cVideoControl& v = *battleScreen();
        const int x = m.originX() + m.cellToPixelX(v.scrollCellX), y = m.originY() + m.cellToPixelY(v.scrollCellY);
        EXPECT_EQ(lib.screen().pixel(x, y), c.colour) << c.map;
        closeBattleScreen();
        lib.release();
    }
}

// The first frame of a battle started as the menu starts it shows the local
// player's surroundings: terrain of several tiles and the units on it, not a
// screen of never-explored black.
TEST_F(BattleScreenRun, TheFirstFrameShowsTerrainAndUnits) {
    {
        cGraphicsLib lib;
        ASSERT_NO_FATAL_FAILURE(openScreen(lib, 800, 600));
        runner.runTurn();
        drawBattleScreenWith(*lista);
        std::set<uint16_t> colours;
        int lit = 0;
        for (int y = 0; y < 600; y += 2)
            for (int x = 0; x < 800; x += 2) {
                const uint16_t c = lib.screen().pixel(x, y);
                colours.insert(c);
                lit += c != 0;
            }
        closeBattleScreen();
        EXPECT_GT(colours.size(), 20u);
        EXPECT_GT(lit, 800 * 600 / 4 / 4) << "most of the screen is black";
        lib.release();
    }
}

// The battle's own cursor: set-up loads the side's animations and shows the
// pointer at the screen's centre; closing puts it away.
TEST_F(BattleScreenRun, SetUpShowsTheBattlesPointerAtTheScreensCentre) {
    {
        cGraphicsLib lib;
        cTimerLib timer;
        cInputLib input;
        ASSERT_NO_FATAL_FAILURE(openDisplay(lib, 800, 600));
        ASSERT_EQ(input.init(&lib, &timer, 1), 1);
        inputLib = &input;
        ASSERT_NO_FATAL_FAILURE(openBattle(lib));
        ASSERT_NE(mouseAnim, nullptr);
        EXPECT_EQ(mouseAnim->currentAnim(), CURSOR_NORMAL);
        EXPECT_EQ(input.cursorX(), 400);
        EXPECT_EQ(input.cursorY(), 300);
        const int32_t sprite = input.cursorSprite();
        ASSERT_GE(sprite, 0);
        drawBattleScreenWith(*lista);
        // The pointer's fill a little inside its tip, drawn through its own palette.
        const int x = 400 - input.hotX() + 1, y = 300 - input.hotY() + 4;
        EXPECT_EQ(lib.screen().pixel(x, y), lib.sprite(sprite).palette[2]);
        closeBattleScreen();
        EXPECT_EQ(mouseAnim, nullptr);
        EXPECT_EQ(input.cursorSprite(), -1);
        inputLib = nullptr;
        input.release();
        lib.release();
    }
}

// The world's pings reach the open minimap through the installed hooks: a
// unit under attack pings in red, a trigger's ping is forced and green.
TEST_F(BattleScreenRun, ATriggersPingIsGreenAndTheWorldsAreRed) {
    {
        cGraphicsLib lib;
        ASSERT_NO_FATAL_FAILURE(openScreen(lib, 640, 480));
        const cMinimap& m = *battleMinimap();
        damageHooks.ping(10, 10, 0);
        ASSERT_EQ(m.pingAt(0).state, 1);
        EXPECT_EQ(m.pingAt(0).colour, 0xF800);
        triggerShowHooks.ping(11, 11);  // next to the first: only a forced ping is taken
        ASSERT_EQ(m.pingAt(1).state, 1);
        EXPECT_EQ(m.pingAt(1).colour, 0x07E0);
        closeBattleScreen();
        lib.release();
    }
}

}  // namespace
