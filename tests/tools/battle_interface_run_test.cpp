// A windowed demo battle's interface set-up and close: the log lines in the
// battle's order, the display mode it sets and leaves, and the constants the
// simulation shares whatever table a machine's interface loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/screen_hooks.h"
#include "app/world_hooks.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "base/data_file.h"
#include "base/log_file.h"
#include "base/random.h"
#include "base/string_table.h"
#include "battle/battle.h"
#include "battle/frame/battle_interface.h"
#include "battle/screen/message_lines.h"
#include "battle/screen/minimap.h"
#include "battle/screen/battle_screen.h"
#include "demo_copy.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/subpalette_table.h"
#include "frontend/game_setup_fill.h"
#include "global_heap.h"
#include "objects/type_info.h"
#include "platform/window.h"
#include "test_support.h"
#include "world/economy/maintenance.h"

namespace {

using testsupport::TempDir;

class BattleInterfaceRun : public ::testing::Test {
protected:
    void SetUp() override {
        ensureHeap();
        installWorldHooks();
        installScreenHooks();
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    }
    void TearDown() override {
        if (!windowOpen) return;
        plat::destroyWindow();
        plat::quitVideo();
    }
    void openWindow() {
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("battle interface", plat::defaultWindowProc));
        windowOpen = true;
    }
    TempDir dir;
    std::string error;
    bool windowOpen = false;
};

TEST_F(BattleInterfaceRun, A1024BattleLogsItsInterfaceStepsAndClosesIn640x480) {
    ASSERT_NO_FATAL_FAILURE(openWindow());
    cGraphicsLib lib;
    ASSERT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
    ASSERT_EQ(lib.setDisplayMode(640, 480, 16), 1);
    tGameSetup setup = {};
    setup.randomSeed = int32_t(cRandom::kInitialSeed);
    ASSERT_TRUE(setupDefaultSkirmish(dir.file("Maps/Skirmish.MAP").c_str(), "Player", "Computer", setup));
    cFontLib fonts;
    cHotspotLib hotspots;
    cConstTable table;
    cLogFile log;
    log.open(dir.file("Veskarn.log"));
    graphicsLib = &lib, fontLib = &fonts, hotspotLib = &hotspots, constants = &table, logFile = &log;
    dataFilePath = dir.file("Veskarn.dat");
    const int32_t savedMode = appState.displayMode;
    appState.displayMode = 2;
    tBattleEnvironment env;
    env.installFolder = dir.path().c_str();
    const int started = initBattle(setup, env);
    // The records' types draw with their record's colours, the others with
    // their first sprite's palette; type 50's record also serves type 51.
    const cSubpaletteTable* loaded = battleSubpalettes();
    EXPECT_NE(loaded, nullptr);
    int bound = 0, defaulted = 0;
    for (int32_t id = 0; loaded && id < 384; ++id) {
        const tTypeInfo* t = typeInfo(id);
        if (!t) continue;
        const int record = loaded->find(id == 51 && loaded->find(51) < 0 ? 50 : id);
        const uint16_t first = t->parts[0].firstSprite;
        if (record >= 0) {
            EXPECT_EQ(typeSubpalette(id, 0), loaded->record(record).colours) << id;
            ++bound;
        } else if (first < lib.spriteCount()) {
            EXPECT_EQ(typeSubpalette(id, 0), lib.sprite(first).palette) << id;
            ++defaulted;
        }
    }
    EXPECT_GT(bound, 0);
    EXPECT_GT(defaulted, 0);
    const int widthInBattle = lib.width();
    // The message lines stand where this mode's constants put them.
    ASSERT_NE(messageLines, nullptr);
    EXPECT_EQ(messageLines->layout().x, 16);
    EXPECT_EQ(messageLines->layout().bottomY, 184);
    EXPECT_EQ(messageLines->layout().lineHeight, 12);
    // The minimap stands in its hotspot's rectangle, filling its width or height.
    const cMinimap* minimap = battleMinimap();
    ASSERT_NE(minimap, nullptr);
    const tHotspot& area = hotspots.hotspot(12);
    EXPECT_GE(minimap->originX(), area.x);
    EXPECT_GE(minimap->originY(), area.y);
    EXPECT_LE(minimap->originX() + minimap->width(), area.x + area.w);
    EXPECT_LE(minimap->originY() + minimap->height(), area.y + area.h);
    EXPECT_TRUE(minimap->width() == area.w || minimap->height() == area.h)
        << minimap->width() << "x" << minimap->height() << " in " << area.w << "x" << area.h;
    const int32_t constantsInBattle = table.count(), hotspotsInBattle = hotspots.count();
    closeBattle();
    EXPECT_NE(started, 0);
    EXPECT_EQ(widthInBattle, 1024);
    EXPECT_GE(constantsInBattle, kBattleConstantCount) << "the battle reads its own constants, not the menu's";
    EXPECT_EQ(hotspotsInBattle, kBattleHotspotCount);
    EXPECT_EQ(lib.width(), 640);
    EXPECT_EQ(lib.height(), 480);
    EXPECT_EQ(table.count(), 0) << "the battle's constants are released";
    EXPECT_EQ(lib.bankCount(), 1) << "only the battle sprites stay";
    appState.displayMode = savedMode;
    graphicsLib = nullptr, fontLib = nullptr, hotspotLib = nullptr, constants = nullptr, logFile = nullptr;
    dataFilePath.clear();
    log.close();
    lib.release();
    const std::string text = testsupport::readFile(dir.file("Veskarn.log"));
    const char* lines[] = {"\n[Initializing Battle]\n", "Allocating memory...\n", "Initializing order effects...\n",
                           "Initializing video control...\n", "Loading pictures...\n",
                           "Setting display mode 1024x768x16...\n", "Reading constants...\n", "Reading subpalettes...\n",
                           "Merging interface sprites...\n", "Reading fonts...\n", "Reading hotspots...\n",
                           "Reading tags...\n", "Reading help...\n", "Reading recycleTag...\n", "Reading symbols...\n",
                           "Adjusting subpalettes...\n", "Reading interface cells information...\n",
                           "Reading mouse icons...\n", "Reading terrain artwork...\n",
                           "Calculating selection subpalettes...\n", "Enabling hotspots...\n",
                           "Initializing minimap...\n", "Initializing interface modes...\n",
                           "Initializing save game feature...\n", "Waiting sound cache flush...\n",
                           "Initializing timer...\n", "Releasing load library...\n", "Running battle...\n",
                           "\n[Closing Battle]\n",
                           "Releasing subpalettes...\n", "Releasing constants...\n", "Deallocating memory...\n",
                           "Releasing sound data...\n", "Releasing artwork...\n",
                           "Setting display mode 640x480x16...\n"};
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
        at = found;
    }
    EXPECT_EQ(text.find("asked for, table holds"), std::string::npos) << "nothing is laid out before its constants";
    const size_t first = text.find("Setting display mode 1024x768x16");
    EXPECT_EQ(text.find("Setting display mode 1024x768x16", first + 1), std::string::npos) << "the mode is set once";
}

// Every machine takes the upkeep tuning from one section; the six tables a
// machine's interface may load hold the same values, so none of them could
// lead a machine astray.
TEST_F(BattleInterfaceRun, TheSimulationsConstantsAreTheSameInAllSixTables) {
    const std::string data = dir.file("Veskarn.dat");
    tMaintenanceTuning shared;
    ASSERT_TRUE(loadMaintenanceTuning(data, shared, error)) << error;
    const int32_t expected[5] = {shared.divisor, shared.upwardPeriod, shared.downwardPeriod, shared.surchargeClass0,
                                 shared.surchargeClass1};
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode) {
            const char* tag = interfaceSectionTag(ISEC_CONST, side, mode);
            cConstTable table;
            ASSERT_EQ(table.load(data, tag), 1) << tag;
            EXPECT_GE(table.count(), kBattleConstantCount) << tag;
            for (int k = 0; k < 5; ++k) EXPECT_EQ(table.value32(192 + k), expected[k]) << tag << " " << 192 + k;
        }
}

// Each side and mode has its own sections, and every one of them loads.
TEST_F(BattleInterfaceRun, TheDemoDataHoldsEveryInterfaceSection) {
    const std::string data = dir.file("Veskarn.dat");
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode) {
            const char* tag = interfaceSectionTag(ISEC_HOT, side, mode);
            cHotspotLib hotspots;
            ASSERT_EQ(hotspots.load(data, tag), 1) << tag;
            EXPECT_EQ(hotspots.count(), kBattleHotspotCount) << tag;
            // The right and bottom scroll strips touch the mode's screen edges.
            const int width[3] = {640, 800, 1024}, height[3] = {480, 600, 768};
            EXPECT_EQ(hotspots.hotspot(3).x + hotspots.hotspot(3).w, width[mode]) << tag;
            EXPECT_EQ(hotspots.hotspot(6).y + hotspots.hotspot(6).h, height[mode]) << tag;
            for (eInterfaceSection kind : {ISEC_GRAPH_INT, ISEC_FONT}) {
                std::FILE* f = openDataSection(data, interfaceSectionTag(kind, side, mode));
                EXPECT_NE(f, nullptr) << interfaceSectionTag(kind, side, mode);
                if (f) std::fclose(f);
            }
        }
}

// The demo skirmish's interface as a battle sets it up in each display mode,
// with the libraries it loads, handed to `look` before the battle closes.
struct tModeLibs {
    cFontLib fonts;
    cHotspotLib hotspots;
    cConstTable table;
};

template <class Look>
void lookInEveryMode(const TempDir& dir, Look look) {
    cGraphicsLib lib;
    ASSERT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
    ASSERT_EQ(lib.setDisplayMode(640, 480, 16), 1);
    tModeLibs libs;
    graphicsLib = &lib, fontLib = &libs.fonts, hotspotLib = &libs.hotspots, constants = &libs.table;
    dataFilePath = dir.file("Veskarn.dat");
    const int32_t savedMode = appState.displayMode;
    for (int mode = 0; mode < 3; ++mode) {
        tGameSetup setup = {};
        setup.randomSeed = int32_t(cRandom::kInitialSeed);
        ASSERT_TRUE(setupDefaultSkirmish(dir.file("Maps/Skirmish.MAP").c_str(), "Player", "Computer", setup));
        appState.displayMode = mode;
        tBattleEnvironment env;
        env.installFolder = dir.path().c_str();
        ASSERT_NE(initBattle(setup, env), 0) << "mode " << mode;
        SCOPED_TRACE("mode " + std::to_string(mode));
        look(libs);
        closeBattle();
    }
    appState.displayMode = savedMode;
    graphicsLib = nullptr, fontLib = nullptr, hotspotLib = nullptr, constants = nullptr;
    dataFilePath.clear();
    lib.release();
}

// The battle clock is the pause button's caption: in every display mode the
// button is wide enough for the longest clock, its caption stays inside it,
// no other frame button lies under it, and the clock's redraw rectangle is
// the button's.
TEST_F(BattleInterfaceRun, TheClockFitsThePauseButtonClearOfTheOtherFrameButtonsInEveryMode) {
    ASSERT_NO_FATAL_FAILURE(openWindow());
    lookInEveryMode(dir, [](tModeLibs& libs) {
        const tHotspot pause = libs.hotspots.hotspot(171);
        EXPECT_GE(pause.w, libs.fonts.textWidth(2, "88:88:88") + 4);
        EXPECT_GE(pause.h, libs.fonts.lineHeight(2));
        for (int other : {13, 14, 15, 16, 172, 173, 174, 175}) {
            const tHotspot& o = libs.hotspots.hotspot(other);
            const bool meets = pause.x < o.x + o.w && o.x < pause.x + pause.w && pause.y < o.y + o.h && o.y < pause.y + pause.h;
            EXPECT_FALSE(meets) << "hotspot " << other << " under the pause button";
        }
        EXPECT_EQ(libs.table.value16(92), pause.x);
        EXPECT_EQ(libs.table.value16(93), pause.y);
        EXPECT_EQ(libs.table.value16(94), pause.w);
        EXPECT_EQ(libs.table.value16(95), pause.h);
    });
}

// The unit panel's status line (a label right-aligned against its text
// position, then the percentage) and a group's count row stand right of the
// portrait and inside the panel in every display mode, with the longest
// label, percentage and count.
TEST_F(BattleInterfaceRun, TheStatusLineStandsBesideThePortraitInsideThePanelInEveryMode) {
    ASSERT_NO_FATAL_FAILURE(openWindow());
    cStringTable texts;
    ASSERT_EQ(texts.load(dir.file("Veskarn.dat"), "[STRING]"), 1);
    lookInEveryMode(dir, [&](tModeLibs& libs) {
        const cConstTable& table = libs.table;
        const int portraitRight = table.value16(2 * 48) + table.value16(2 * 49);
        const int textX = table.value16(2 * 52);
        const int panelRight = table.value16(2 * 40) + table.value16(2 * 41);
        for (int label : {92, 93, 94, 204}) {
            const char* words = texts[label];
            EXPECT_GT(textX - libs.fonts.textWidth(0, words), portraitRight) << "\"" << words << "\"";
        }
        EXPECT_LE(textX + 4 + libs.fonts.textWidth(0, "100%"), panelRight - 2);
        // The count row of a group shares the anchor: its label ends half
        // the width of "Units 255" left of it, its number as far right.
        const std::string count = std::string(texts[96]) + " 255";
        const int half = libs.fonts.textWidth(0, count.c_str()) / 2;
        EXPECT_GT(textX - half - libs.fonts.textWidth(0, texts[96]), portraitRight) << "\"" << texts[96] << "\"";
        EXPECT_LE(textX + half, panelRight - 2);
    });
}

// The message lines, four of them at most, stand clear of the message box
// open over the top of the view and above the top of every page of the game
// menu's band: a message that confirms a save from the menu is seen while
// the page is still up.
TEST_F(BattleInterfaceRun, TheMessageLinesStandClearOfTheMessageBoxAndOfEveryMenuPageInEveryMode) {
    ASSERT_NO_FATAL_FAILURE(openWindow());
    lookInEveryMode(dir, [](tModeLibs& libs) {
        const cConstTable& table = libs.table;
        const int bottomLine = table.value16(2 * 96 + 1), lineHeight = table.value16(2 * 98 + 1);
        const int boxBottom = table.value16(2 * 126 + 1);
        EXPECT_GE(bottomLine - 3 * lineHeight, boxBottom);
        for (int page = 0; page < 12; ++page)
            EXPECT_LE(bottomLine + lineHeight, table.value16(2 * (11 + page) + 1)) << "page " << page + 1;
    });
}

}  // namespace
