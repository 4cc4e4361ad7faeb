// The battle screen over a demo battle run headless: screenshots at turns 1,
// 100 and 500 are valid pictures, differ from each other, and show the
// terrain, the units of both sides, the fog and the minimap. Scripted mouse
// and keys select, scroll and give orders from the command panel, the map and
// the minimap, the same way twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/save_hooks.h"
#include "app/configuration.h"
#include "app/screen_hooks.h"
#include "app/selection_hooks.h"
#include "base/app_state.h"
#include "base/player_settings.h"
#include "base/const_table.h"
#include "base/data_file.h"
#include "base/log_file.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/frame/battle_interface.h"
#include "battle/commands/running_battle.h"
#include "battle/frame/interface_frame.h"
#include "battle/screen/message_lines.h"
#include "battle/input/mouse_input.h"
#include "battle/commands/multi.h"
#include "battle/panels/command_panel.h"
#include "battle/panels/connection_panel.h"
#include "battle/screen/debug_overlay.h"
#include "battle/panels/diplomacy_panel.h"
#include "battle/input/interface_modes.h"
#include "battle/panels/message_boxes.h"
#include "battle/panels/message_history.h"
#include "battle/panels/message_panel.h"
#include "battle/panels/status_box.h"
#include "battle/screen/order_effects.h"
#include "battle/input/selection.h"
#include "battle/panels/side_panel.h"
#include "battle/panels/lab_panel.h"
#include "battle/frame/game_menu.h"
#include "battle/panels/help_tips.h"
#include "battle/input/recycle_tag.h"
#include "battle/panels/unit_panel.h"
#include "battle/panels/unit_panel_rules.h"
#include "battle/input/unit_groups.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "world/map/map_size.h"
#include "battle/screen/battle_screen.h"
#include "battle/panels/event_notices.h"
#include "battle/frame/display_switch.h"
#include "battle/screen/view_scroll.h"
#include "battle/screen/minimap.h"
#include "battle/screen/screen_composition.h"
#include "base/byte_codec.h"
#include "base/random.h"
#include "demo_copy.h"
#include "demo_side_panel.h"
#include "base/timer_lib.h"
#include "engine/anim_sequencer.h"
#include "engine/graphics_lib.h"
#include "engine/input_lib.h"
#include "frontend/game_setup_fill.h"
#include "platform/window.h"
#include "sim/battle_runner.h"
#include "save/save_control.h"
#include "save/save_game_feature.h"
#include "platform/files.h"
#include "world/sync/world_checksum.h"
#include "test_support.h"
#include "world/combat/damage.h"
#include "world/economy/research_tree.h"
#include "world/life/object_creation.h"
#include "world/life/object_removal.h"
#include "world/map/battle_map.h"
#include "world/player_table.h"
#include "world/economy/economy.h"
#include "world/movement/route_table.h"
#include "world/rules/trigger_actions.h"
#include "world/rules/trigger_data.h"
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

// A view at the bottom right of the map in 640x480 is pulled back inside it
// at 1024x768, and the session is serviced while the sections are read.
TEST_F(BattleScreenRun, SwitchingTo1024x768KeepsTheViewOnTheMapAndTheSessionPumped) {
    cGraphicsLib lib;
    cFontLib fonts;
    cHotspotLib hotspots;
    cConstTable table;
    cTimerLib timer;
    ASSERT_NO_FATAL_FAILURE(openDisplay(lib, 640, 480));
    cGraphicsLib* savedLib = graphicsLib;
    cConstTable* savedConstants = constants;
    graphicsLib = &lib, fontLib = &fonts, hotspotLib = &hotspots, constants = &table;
    ASSERT_EQ(hotspots.init(&lib, nullptr, &fonts, &timer), 1);
    const std::string savedPath = dataFilePath;
    dataFilePath = dir.file("Veskarn.dat");
    appState.displayMode = 0;
    const int32_t side = players->info(PLAYER_LOCAL)->side;
    ASSERT_TRUE(setUpBattleInterface({dataFilePath, side, 0}, {&lib, &fonts, nullptr, &hotspots, &table}));
    ASSERT_NO_FATAL_FAILURE(openBattle(lib));
    viewScroll().setViewOrigin(1000, 1000);
    const int bottom640 = battleScreen()->scrollCellY;
    cLogFile log;
    log.open(dir.file("switch.log"));
    cLogFile* savedLog = logFile;
    logFile = &log;
    switchDisplayMode(2);
    logFile = savedLog;
    log.close();
    const std::string logged = testsupport::readFile(dir.file("switch.log"));
    const size_t set = logged.find("Setting display mode 1024x768x16");
    EXPECT_NE(set, std::string::npos);
    EXPECT_EQ(logged.find("Setting display mode", set + 1), std::string::npos) << "the mode is set once:\n" << logged;
    EXPECT_EQ(appState.displayMode, 2);
    EXPECT_EQ(lib.width(), 1024);
    const cVideoControl& v = *battleScreen();
    EXPECT_EQ(v.cols, 21);
    EXPECT_LE(v.scrollCellX, viewScroll().limitX());
    // Beside the side panel the view may show the map's last column, no further.
    EXPECT_LE(v.scrollCellX + v.cols - v.panelColumns() - 1, battleMapSize.width - 2);
    EXPECT_LT(v.scrollCellY, bottom640) << "more rows shown: the origin moves up";
    EXPECT_LE(v.scrollCellY, viewScroll().limitY());
    EXPECT_GE(lastKeepAlive().pumps(), 1);
    EXPECT_FALSE(lastKeepAlive().running());
    switchDisplayMode(2);  // the same mode again: nothing
    EXPECT_EQ(lib.width(), 1024);
    closeBattleScreen();
    dataFilePath = savedPath;
    graphicsLib = savedLib, fontLib = nullptr, hotspotLib = nullptr, constants = savedConstants;
    appState.displayMode = 0;
    hotspots.release();
    lib.release();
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

// --- the interface driven by scripted mouse and keys --------------------------------------

// A windowed battle's interface over the runner's battle: the display, the
// side's sections, the screen and the devices fed by the platform's scripted
// input; each frame reads the mouse, runs the interface and sends its orders.
class DrivenInterface {
public:
    static constexpr int kWidth = 800, kHeight = 600;

    explicit DrivenInterface(const std::string& dataFile) {
        savedMode = appState.displayMode;
        appState.displayMode = 1;
        dataFilePath = dataFile;
        EXPECT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
        EXPECT_EQ(lib.setDisplayMode(640, 480, 16), 1);
        EXPECT_EQ(input.init(&lib, battleTimer(), 0), 1);
        input.setSensitivity(1 << cInputLib::kFineShift);
        hot.init(&lib, &input, &fonts, battleTimer());
        graphicsLib = &lib, fontLib = &fonts, hotspotLib = &hot, constants = &table, inputLib = &input;
        openBattleScreen();
        pump();
    }
    ~DrivenInterface() {
        const tBattleInterfaceLibs libs = processInterfaceLibs();
        releaseBattleTables(libs);
        closeBattleScreen();
        closeBattleInterface(libs);
        graphicsLib = nullptr, fontLib = nullptr, hotspotLib = nullptr, constants = nullptr, inputLib = nullptr;
        dataFilePath.clear();
        appState.displayMode = savedMode;
        hot.release();
        input.release();
        fonts.release();
        lib.release();
    }

    static void pump() {
        plat::Message m;
        while (plat::peekMessage(m) && plat::getMessage(m)) plat::dispatchMessage(m);
    }
    // One frame of a windowed battle's pass, without its game step.
    void frame() {
        pump();
        readMouseInput();
        runInterfaceFrame();
        if (interf && interf->pendingOrder.order) sent.push_back(interf->pendingOrder);
        multi->sendLocalCommands();
        if (sidePanel) sidePanel->update();
        drawBattleScreenWith(*lista);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Mouse counts are the window's pixels, which the display mode may
    // scale: the cursor is steered there in a few motions.
    void moveTo(int x, int y) {
        for (int tries = 0; tries < 12 && (input.cursorX() != x || input.cursorY() != y); ++tries) {
            const auto step = [](int d) { return d == 0 ? 0 : std::abs(d) < 2 ? d : d * 4 / 5; };
            plat::injectMouseMotion(step(x - input.cursorX()), step(y - input.cursorY()));
            frame();
        }
        EXPECT_EQ(input.cursorX() * 10000 + input.cursorY(), x * 10000 + y);
    }
    void button(int which, bool down) {
        plat::injectMouseButton(which, down);
        frame();
    }
    static int sdl(int dik) { return plat::sdlScancodeFromDik(uint8_t(dik)); }
    // A key alone, or with a modifier held around it; one press per frame.
    void key(int dik, int modifier = 0) {
        if (modifier) plat::injectKeyDown(sdl(modifier)), frame();
        plat::injectKey(sdl(dik));
        frame();
        if (modifier) plat::injectKeyUp(sdl(modifier)), frame();
    }
    // Screen pixels of the frame just drawn.
    uint16_t pixel(int x, int y) { return lib.screen().pixel(x, y); }
    int viewX() const { return battleScreen()->scrollCellX; }
    int viewY() const { return battleScreen()->scrollCellY; }

    cGraphicsLib lib;
    cFontLib fonts;
    cHotspotLib hot;
    cConstTable table;
    cInputLib input;
    int32_t savedMode = 0;
    std::vector<tOrder> sent;  // the orders the frames gave, in order
};

std::vector<uint16_t> selectedIds() {
    if (interf->selectionKind == 1) return {interf->selectionSingle};
    return std::vector<uint16_t>(interf->selectionIds, interf->selectionIds + interf->selectionCount);
}

bool ownMobile(uint16_t id) {
    const tObject& o = objectPool[id];
    return o.player == players->localPlayer() && typeInfoOrEmpty(o.tipo).kind != TYPEKIND_BUILDING && o.tipo != 62;
}

// The screen point that hits the object, inside the view; false when none.
bool screenPointOf(uint16_t id, int& x, int& y) {
    const tObject& o = objectPool[id];
    const cVideoControl& v = *battleScreen();
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    for (int dy = 0; dy < t.picHeight; ++dy)
        for (int dx = 0; dx < t.picWidth; ++dx) {
            const int px = o.xPix + dx, py = o.yPix + o.altitude + dy;
            const int sx = px - v.scrollCellX * 48, sy = py - v.scrollCellY * 24;
            if (sx < 40 || sy < 130 || sx >= v.viewWidth - 160 || sy >= v.viewHeight - 60) continue;
            if (!typeClickHit(o.tipo, o.xPix, o.yPix + o.altitude, px, py)) continue;
            x = sx + v.viewX, y = sy;
            return true;
        }
    return false;
}

// Whether any pixel of the rectangle (clipped to the screens) differs.
bool regionDiffers(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int width, int x, int y, int w,
                   int h) {
    const int height = int(a.size()) / width;
    for (int yy = std::max(0, y); yy < std::min(height, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(width, x + w); ++xx)
            if (a[size_t(yy * width + xx)] != b[size_t(yy * width + xx)]) return true;
    return false;
}

int64_t distanceTo(const std::vector<uint16_t>& ids, int x, int y) {
    int64_t sum = 0;
    for (uint16_t id : ids) sum += std::abs(objectPool[id].xCel - x) + std::abs(objectPool[id].yCel - y);
    return sum;
}

// What one scripted play saw, beside the world checksums of its turns.
struct tPlayed {
    std::vector<uint64_t> sums;
    std::vector<uint16_t> boxed, group, moved;
};

class DrivenBattle : public BattleScreenRun {
protected:
    void answerTheOpenBoxByClick(bool switchWhileOpen);
    void load() {
        tGameSetup setup = {};
        setup.randomSeed = int32_t(cRandom::kInitialSeed);
        ASSERT_TRUE(setupDefaultSkirmish(dir.file("Maps/Skirmish.MAP").c_str(), "Player", "Computer", setup));
        tBattleEnvironment env;
        env.installFolder = dir.path().c_str();
        ASSERT_TRUE(runner.load(setup, env, error)) << error;
    }
    void turns(DrivenInterface& ui, int n, tPlayed& out) {
        for (int i = 0; i < n; ++i) {
            out.sums.push_back(runner.runTurn());
            ui.frame();
        }
    }
    void play(tPlayed& out, bool look);
};

void DrivenBattle::play(tPlayed& out, bool look) {
    ASSERT_NO_FATAL_FAILURE(load());
    DrivenInterface ui(dir.file("Veskarn.dat"));
    ASSERT_NE(battleScreen(), nullptr);
    ASSERT_EQ(ui.lib.width(), DrivenInterface::kWidth);
    turns(ui, 2, out);
    ui.moveTo(400, 300);
    ASSERT_EQ(ui.input.cursorX(), 400);
    // Box-select: the view's open middle, clear of the scroll strips and the minimap.
    const uint16_t local = uint16_t(players->localPlayer());
    const uint16_t colour = battleScreen()->highlightColours[0][local];
    const std::vector<uint16_t> unselected = screenPixels(ui.lib);
    ui.moveTo(40, 130);
    ui.button(1, true);
    ui.moveTo(620, 540);
    ui.moveTo(640, 560);
    if (look) {
        EXPECT_EQ(interf->boxDragging, 1);
        EXPECT_EQ(ui.pixel(40, 300), colour) << "the box's left edge in the local player's highlight";
        ASSERT_EQ(ui.lib.saveBmp(dir.file("box.bmp"), {0, 0, 800, 600}), 1);
    }
    ui.button(1, false);
    ui.frame();
    if (look) {
        EXPECT_NE(ui.pixel(40, 300), colour) << "the released box's outline is erased";
    }
    out.boxed = selectedIds();
    ASSERT_FALSE(out.boxed.empty()) << "the box holds the local player's units";
    for (uint16_t id : out.boxed) EXPECT_TRUE(ownMobile(id)) << id;
    if (look) {
        // The selected units' picture boxes show their selection marks (a
        // cloaked unit may show none).
        const cVideoControl& v = *battleScreen();
        const std::vector<uint16_t> selected = screenPixels(ui.lib);
        size_t marked = 0;
        for (uint16_t id : out.boxed) {
            const tObject& o = objectPool[id];
            const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
            const int x = o.xPix - v.scrollCellX * 48 + v.viewX, y = o.yPix + o.altitude - v.scrollCellY * 24;
            marked += regionDiffers(unselected, selected, ui.lib.width(), x - 8, y - 8, t.picWidth + 16, t.picHeight + 16);
        }
        EXPECT_GE(marked * 2, out.boxed.size()) << marked << " of " << out.boxed.size();
        ASSERT_EQ(ui.lib.saveBmp(dir.file("selected.bmp"), {0, 0, 800, 600}), 1);
    }
    // Ctrl+1 stores the selection as group 1.
    ui.key(plat::DIK_1, plat::DIK_LCONTROL);
    ASSERT_NE(unitGroups, nullptr);
    EXPECT_EQ(unitGroups->group(1).count, out.boxed.size());
    // A ctrl-click takes every own unit of the clicked one's type near the view.
    const uint16_t clicked = out.boxed.back();
    int cx = 0, cy = 0;
    ASSERT_TRUE(screenPointOf(clicked, cx, cy));
    plat::injectKeyDown(DrivenInterface::sdl(plat::DIK_LCONTROL));
    ui.moveTo(cx, cy);
    ui.button(1, true);
    ui.button(1, false);
    plat::injectKeyUp(DrivenInterface::sdl(plat::DIK_LCONTROL));
    ui.frame();
    const std::vector<uint16_t> typed = selectedIds();
    EXPECT_NE(std::find(typed.begin(), typed.end(), clicked), typed.end());
    for (uint16_t id : typed) EXPECT_EQ(objectPool[id].tipo, objectPool[clicked].tipo) << id;
    // 1 brings the group back.
    ui.key(plat::DIK_1);
    out.group = selectedIds();
    EXPECT_EQ(out.group, out.boxed);
    // The right scroll strip, then the left arrow key, move the view.
    ui.moveTo(400, 300);
    const int startX = ui.viewX();
    ui.moveTo(DrivenInterface::kWidth - 2, 300);
    ui.frames(12);
    const int scrolledX = ui.viewX();
    EXPECT_GT(scrolledX, startX) << "the right edge scrolls";
    ui.moveTo(400, 300);
    if (look) {
        ASSERT_EQ(ui.lib.saveBmp(dir.file("scrolled.bmp"), {0, 0, 800, 600}), 1);
    }
    plat::injectKeyDown(DrivenInterface::sdl(plat::DIK_LEFT));
    ui.frames(8);
    plat::injectKeyUp(DrivenInterface::sdl(plat::DIK_LEFT));
    ui.frame();
    EXPECT_LT(ui.viewX(), scrolledX) << "the left arrow scrolls back";
    // A left press on the minimap's bottom right corner takes the view there.
    const cMinimap& m = *battleMinimap();
    ui.moveTo(m.originX() + m.width() - 1, m.originY() + m.height() - 1);
    ui.button(1, true);
    ui.button(1, false);
    // The map's last column shows beside the side panel.
    EXPECT_EQ(ui.viewX(), battleMapSize.width - battleScreen()->cols + battleScreen()->panelColumns() - 1);
    // Time passes; then a double press of 1 centres on the group without reselecting it.
    turns(ui, 30, out);
    ui.moveTo(400, 300);
    ui.key(plat::DIK_1);
    ui.key(plat::DIK_1);
    const auto inView = [&](uint16_t id) {
        const tObject& o = objectPool[id];
        return o.xCel >= ui.viewX() && o.xCel < ui.viewX() + battleScreen()->cols && o.yCel >= ui.viewY() &&
               o.yCel < ui.viewY() + battleScreen()->rows;
    };
    EXPECT_TRUE(std::any_of(out.group.begin(), out.group.end(), inView)) << "the view centres on the group";
    EXPECT_EQ(selectedIds(), out.group);
    // A message line shows over the map, then fades.
    const std::vector<uint16_t> bare = screenPixels(ui.lib);
    const char* line = "The group moves out";
    messageLines->show(line, kNoMessageSound, true);
    // The line comes in with the clock, behind any shown before it.
    int slot = -1;
    for (int t = 0; t < 40 && slot < 0; ++t) {
        turns(ui, 1, out);
        for (int n = 0; n < kMessageSlots; ++n)
            if (messageLines->slotText(n) && std::string(messageLines->slotText(n)) == line &&
                messageLines->slot(n).counter < 4)
                slot = n;
    }
    ASSERT_GE(slot, 0) << "the message line shows";
    int mx = 0, my = 0, mw = 0, mh = 0;
    ASSERT_TRUE(messageLines->slotRect(slot, mx, my, mw, mh));
    if (look) {
        EXPECT_TRUE(regionDiffers(bare, screenPixels(ui.lib), ui.lib.width(), mx, my, mw, mh)) << "the text is drawn";
        ASSERT_EQ(ui.lib.saveBmp(dir.file("message.bmp"), {0, 0, 800, 600}), 1);
    }
    // A right press on the minimap sends the group to the map's middle.
    const int tx = battleMapSize.width / 2, ty = battleMapSize.height / 2;
    const int64_t before = distanceTo(out.group, tx, ty);
    ui.moveTo(m.originX() + m.cellToPixelX(tx), m.originY() + m.cellToPixelY(ty));
    ui.button(3, true);
    ui.button(3, false);
    turns(ui, 150, out);
    EXPECT_EQ(messageLines->count(), 0) << "the message has faded";
    EXPECT_LT(distanceTo(out.group, tx, ty), before) << "the units move toward the minimap's cell";
    for (uint16_t id : out.group) out.moved.push_back(uint16_t(objectPool[id].xCel << 8 | objectPool[id].yCel));
}

TEST_F(DrivenBattle, MouseAndKeysSelectGroupScrollAndMoveUnitsTheSameWayTwice) {
    tPlayed first, second;
    ASSERT_NO_FATAL_FAILURE(play(first, true));
    ASSERT_NO_FATAL_FAILURE(play(second, false));
    EXPECT_EQ(first.sums, second.sums) << "the same input gives the same turns";
    EXPECT_EQ(first.moved, second.moved);
    for (const char* shot : {"box.bmp", "selected.bmp", "scrolled.bmp", "message.bmp"}) {
        const std::vector<uint8_t> bytes = testsupport::readBytes(dir.file(shot));
        EXPECT_TRUE(validBmp(bytes, 800, 600)) << shot;
        // To look at them: DRIVEN_SHOTS=folder.
        if (const char* keep = std::getenv("DRIVEN_SHOTS"))
            testsupport::writeFile(std::string(keep) + "/" + shot, std::string(bytes.begin(), bytes.end()));
    }
}


// --- orders through the command panel, the map and the minimap --------------------------

// The centre of a command button the side panel shows; false when it shows none.
bool buttonCentre(int id, int& x, int& y) {
    if (!hotspotLib || !sidePanel || !sidePanel->shows(uint16_t(id))) return false;
    const tHotspot& h = hotspotLib->hotspot(id);
    x = h.x + h.w / 2, y = h.y + h.h / 2;
    return true;
}

// The screen point of a map cell's middle; false outside the view's open part.
bool cellPoint(int cx, int cy, int& x, int& y) {
    const cVideoControl& v = *battleScreen();
    const int sx = (cx - v.scrollCellX) * 48 + 24, sy = (cy - v.scrollCellY) * 24 + 12;
    x = sx + v.viewX, y = sy;
    return sx >= 40 && sy >= 130 && sx < v.viewWidth - 160 && sy < v.viewHeight - 60;
}

uint16_t localObjectOfType(int32_t type, uint16_t except = 0) {
    for (uint16_t id = 1; id < kObjectPoolSize; ++id)
        if (id != except && objectLists->isLive(id) && objectPool[id].tipo == type &&
            objectPool[id].player == players->localPlayer())
            return id;
    return 0;
}

// What one scripted play of orders saw.
struct tOrdersPlayed {
    std::vector<uint64_t> sums;
    std::vector<uint32_t> seen;  // per step: an order code, a count, a cell
};

// The selection's hooks as the game installs them, so a finished order
// gives the side panel back to the selection.
class DrivenOrders : public DrivenBattle {
protected:
    void SetUp() override {
        DrivenBattle::SetUp();
        installSelectionHooks();
    }
    void TearDown() override {
        selectionHooks = savedSelection;
        removalHooks = savedRemoval;
        damageHooks = savedDamage;
        DrivenBattle::TearDown();
    }
    tSelectionHooks savedSelection = selectionHooks;
    tRemovalHooks savedRemoval = removalHooks;
    tDamageHooks savedDamage = damageHooks;
    void click(DrivenInterface& ui, int x, int y, int which = 1) {
        ui.moveTo(x, y);
        ui.button(which, true);
        ui.button(which, false);
    }
    void press(DrivenInterface& ui, int button) {
        int x = 0, y = 0;
        ASSERT_TRUE(buttonCentre(button, x, y)) << "button " << button << " on page " << sidePanel->page();
        click(ui, x, y);
    }
    void selectOne(DrivenInterface& ui, uint16_t id) {
        centreViewOn(objectPool[id].xCel, objectPool[id].yCel);
        ui.frame();
        int x = 0, y = 0;
        ASSERT_TRUE(screenPointOf(id, x, y)) << id;
        click(ui, x, y);
        ASSERT_EQ(selectedIds(), std::vector<uint16_t>{id});
    }
    void onCell(DrivenInterface& ui, int cx, int cy, int which = 1) {
        int x = 0, y = 0;
        ASSERT_TRUE(cellPoint(cx, cy, x, y)) << cx << "," << cy;
        click(ui, x, y, which);
    }
    void onObject(DrivenInterface& ui, uint16_t id, int which = 1) {
        int x = 0, y = 0;
        ASSERT_TRUE(screenPointOf(id, x, y)) << id;
        click(ui, x, y, which);
    }
    void run(DrivenInterface& ui, int n, tOrdersPlayed& out) {
        for (int i = 0; i < n; ++i) {
            out.sums.push_back(runner.runTurn());
            ui.frame();
        }
    }
    void shot(DrivenInterface& ui, bool look, const char* name) {
        if (!look) return;
        ASSERT_EQ(ui.lib.saveBmp(dir.file(name), {0, 0, 800, 600}), 1);
    }
    void play(tOrdersPlayed& out, bool look);
};

// The research a button asks for, completed for the player.
void grantButton(int32_t command, int32_t player) {
    const tResearchButton* b = researchTree->button(command);
    for (int32_t r : b->research)
        if (r > 0 && r < researchTree->researchCount()) researchTree->setResearchState(r, RSTATE_COMPLETE, player);
}

uint16_t enemyNear(int x, int y) {
    uint16_t best = 0;
    int bestD = 1 << 30;
    for (uint16_t id = 1; id < kObjectPoolSize; ++id) {
        const tObject& o = objectPool[id];
        if (!objectLists->isLive(id) || o.player != 1 - players->localPlayer()) continue;
        if (typeInfoOrEmpty(o.tipo).kind != TYPEKIND_UNIT) continue;
        const int d = std::abs(o.xCel - x) + std::abs(o.yCel - y);
        if (d < bestD) best = id, bestD = d;
    }
    return best;
}

void DrivenOrders::play(tOrdersPlayed& out, bool look) {
    ASSERT_NO_FATAL_FAILURE(load());
    const int32_t local = players->localPlayer();
    players->info(local)->credits = 20000;
    for (int32_t button : {38, 66}) grantButton(button, local);
    const uint16_t factory = createBuilding(13, local, 14, 21, true), lab = createBuilding(19, local, 19, 15, true);
    tUnitSpawn spawn;
    spawn.type = 0, spawn.player = local, spawn.x = 14, spawn.y = 12;
    const uint16_t worker = createUnit(spawn);
    ASSERT_TRUE(factory && lab && worker);
    DrivenInterface ui(dir.file("Veskarn.dat"));
    run(ui, 2, out);

    // The worker places a factory from its build page over the preview.
    ASSERT_NO_FATAL_FAILURE(selectOne(ui, worker));
    ASSERT_NO_FATAL_FAILURE(press(ui, 31));
    ASSERT_NO_FATAL_FAILURE(press(ui, 38));
    EXPECT_EQ(interf->placementActive, 1);
    int sx = 0, sy = 0;
    ASSERT_TRUE(cellPoint(13, 9, sx, sy));
    const std::vector<uint16_t> bare = screenPixels(ui.lib);
    ui.moveTo(sx, sy);
    ui.frame();
    if (look) {
        EXPECT_TRUE(regionDiffers(bare, screenPixels(ui.lib), ui.lib.width(), sx - 48, sy - 24, 96, 48))
            << "the site's preview shows";
    }
    shot(ui, look, "placing.bmp");
    ui.button(1, true);
    ui.button(1, false);
    EXPECT_EQ(interf->placementActive, 0);
    ASSERT_EQ(ui.sent.size(), 1u);
    EXPECT_EQ(ui.sent[0].order, ORDEM_BUILD);
    EXPECT_EQ(ui.sent[0].x * 100 + ui.sent[0].y, 1309) << "the site under the cursor";
    EXPECT_EQ(ui.sent[0].obj, 13);
    EXPECT_EQ(sidePanel->page(), 0) << "the panel is the worker's again";
    run(ui, 300, out);
    const uint16_t site = localObjectOfType(13, factory);
    ASSERT_NE(site, 0) << "the worker began the factory";
    out.seen.push_back(uint32_t(objectPool[site].xCel << 8 | objectPool[site].yCel));

    // The factory queues a worker.
    ASSERT_NO_FATAL_FAILURE(selectOne(ui, factory));
    ASSERT_NO_FATAL_FAILURE(press(ui, 66));
    run(ui, 10, out);
    EXPECT_EQ(objectPool[factory].get<uint8_t>(OFS_PROD_COUNT), 1) << "the factory took the order";
    out.seen.push_back(objectPool[factory].get<uint8_t>(OFS_PROD_COUNT));

    // The lab researches the first research of its list.
    ASSERT_NO_FATAL_FAILURE(selectOne(ui, lab));
    ASSERT_NO_FATAL_FAILURE(press(ui, 440));
    ASSERT_NE(labPanel, nullptr);
    // The fourth row: a research that takes a while.
    const int32_t research = labPanel->entry(0, 3);
    ASSERT_GT(research, 0);
    ASSERT_NO_FATAL_FAILURE(press(ui, 322));
    run(ui, 10, out);
    EXPECT_EQ(ui.sent.back().order, ORDEM_RESEARCH);
    EXPECT_EQ(objectPool[lab].order.order, ORDEM_RESEARCH) << "the lab took the order";
    EXPECT_EQ(objectPool[lab].order.obj, research);
    out.seen.push_back(uint32_t(research));

    // Attacks: by the button and a target on the map, by the button and the
    // minimap, by a right click.
    const uint16_t trooper = localObjectOfType(2), rocket = localObjectOfType(4), third = localObjectOfType(6);
    ASSERT_TRUE(trooper && rocket && third);
    // An enemy in sight, a few cells from the trooper.
    tUnitSpawn foe;
    foe.type = 26, foe.player = 1 - local, foe.x = objectPool[trooper].xCel + 4, foe.y = objectPool[trooper].yCel;
    ASSERT_NE(createUnit(foe), 0);
    run(ui, 2, out);
    const uint16_t enemy = enemyNear(objectPool[trooper].xCel, objectPool[trooper].yCel);
    ASSERT_NE(enemy, 0);
    ASSERT_NO_FATAL_FAILURE(selectOne(ui, trooper));
    ui.sent.clear();
    ASSERT_NO_FATAL_FAILURE(press(ui, 20));
    EXPECT_EQ(interf->orderMode, 20);
    centreViewOn(objectPool[enemy].xCel, objectPool[enemy].yCel);
    ui.frame();
    ASSERT_NO_FATAL_FAILURE(onObject(ui, enemy));
    ASSERT_NO_FATAL_FAILURE(selectOne(ui, third));
    ASSERT_NO_FATAL_FAILURE(press(ui, 20));
    const cMinimap& m = *battleMinimap();
    click(ui, m.originX() + m.cellToPixelX(objectPool[enemy].xCel), m.originY() + m.cellToPixelY(objectPool[enemy].yCel));
    ASSERT_NO_FATAL_FAILURE(selectOne(ui, rocket));
    centreViewOn(objectPool[enemy].xCel, objectPool[enemy].yCel);
    ui.frame();
    ASSERT_NO_FATAL_FAILURE(onObject(ui, enemy, 3));
    ASSERT_EQ(ui.sent.size(), 3u);
    for (const tOrder& o : ui.sent) EXPECT_EQ(o.order, ORDEM_ATTACK);
    EXPECT_EQ(ui.sent[0].obj, enemy) << "the button's target";
    EXPECT_EQ(ui.sent[2].obj, enemy) << "the right click's";
    EXPECT_LE(std::abs(ui.sent[1].x - objectPool[enemy].xCel) + std::abs(ui.sent[1].y - objectPool[enemy].yCel), 2)
        << "the minimap's cell";
    EXPECT_GT(orderEffects->count(), 0) << "the target blinks";
    shot(ui, look, "attack.bmp");
    run(ui, 4, out);
    EXPECT_EQ(objectPool[trooper].order.order, ORDEM_ATTACK);
    EXPECT_EQ(objectPool[trooper].order.obj, enemy) << "the trooper took its target";
    for (uint16_t id : {trooper, third, rocket})
        out.seen.push_back(uint32_t(objectPool[id].order.order) << 16 | objectPool[id].order.obj);

    // The gatherer gathers from the scrap heap it is sent to.
    const uint16_t gatherer = localObjectOfType(1);
    uint16_t scrap = 0;
    for (uint16_t id = 1; id < kObjectPoolSize && !scrap; ++id)
        if (objectLists->isLive(id) && objectPool[id].tipo == 256 && objectPool[id].xCel < 24) scrap = id;
    ASSERT_TRUE(gatherer && scrap);
    ASSERT_NO_FATAL_FAILURE(selectOne(ui, gatherer));
    ASSERT_NO_FATAL_FAILURE(onObject(ui, scrap, 3));
    run(ui, 10, out);
    EXPECT_EQ(objectPool[gatherer].order.order, ORDEM_GATHER);
    EXPECT_EQ(objectPool[gatherer].order.obj, scrap);
    out.seen.push_back(uint32_t(objectPool[gatherer].order.order) << 16 | objectPool[gatherer].order.obj);

    // Shift queues a second move behind the first; the ground shows its marker.
    const uint16_t walker = localObjectOfType(2, trooper);
    ASSERT_NO_FATAL_FAILURE(selectOne(ui, walker));
    const int wx = objectPool[walker].xCel, wy = objectPool[walker].yCel;
    const std::vector<uint16_t> before = screenPixels(ui.lib);
    ui.sent.clear();
    plat::injectKeyDown(DrivenInterface::sdl(plat::DIK_LSHIFT));
    (void)wx, (void)wy;
    ASSERT_NO_FATAL_FAILURE(onCell(ui, 12, 12, 3));
    ASSERT_NO_FATAL_FAILURE(onCell(ui, 12, 13, 3));
    plat::injectKeyUp(DrivenInterface::sdl(plat::DIK_LSHIFT));
    ui.frame();
    ASSERT_EQ(ui.sent.size(), 2u);
    for (const tOrder& o : ui.sent) EXPECT_EQ(o.order, ORDEM_MOVE | ORDER_QUEUE_BEHIND);
    EXPECT_GT(orderEffects->count(), 0) << "the ground points blink";
    int mx = 0, my = 0;
    ASSERT_TRUE(cellPoint(12, 13, mx, my));
    if (look) {
        EXPECT_TRUE(regionDiffers(before, screenPixels(ui.lib), ui.lib.width(), mx - 48, my - 24, 96, 48))
            << "the marker is drawn";
    }
    shot(ui, look, "marker.bmp");
    run(ui, 4, out);
    EXPECT_EQ(objectPool[walker].contOrders, 1) << "the second move waits behind the first";
    out.seen.push_back(uint32_t(objectPool[walker].order.order) << 16 | objectPool[walker].contOrders);

    // Alt moves the selection in formation.
    const uint16_t mover = localObjectOfType(4, rocket);
    ASSERT_NO_FATAL_FAILURE(selectOne(ui, mover));
    ui.sent.clear();
    plat::injectKeyDown(DrivenInterface::sdl(plat::DIK_LMENU));
    ASSERT_NO_FATAL_FAILURE(onCell(ui, objectPool[mover].xCel + 3, objectPool[mover].yCel + 2, 3));
    plat::injectKeyUp(DrivenInterface::sdl(plat::DIK_LMENU));
    ASSERT_EQ(ui.sent.size(), 1u);
    EXPECT_EQ(ui.sent[0].order, ORDEM_MOVE_FORM);
    const int fromX = objectPool[mover].xCel, fromY = objectPool[mover].yCel;
    run(ui, 20, out);
    EXPECT_NE(objectPool[mover].xCel * 100 + objectPool[mover].yCel, fromX * 100 + fromY) << "the unit moved";
    out.seen.push_back(uint32_t(objectPool[mover].order.order));
}

TEST_F(DrivenOrders, PanelMapAndMinimapOrdersReachTheSimulationTheSameWayTwice) {
    tOrdersPlayed first, second;
    ASSERT_NO_FATAL_FAILURE(play(first, true));
    ASSERT_NO_FATAL_FAILURE(play(second, false));
    EXPECT_EQ(first.sums, second.sums) << "the same input gives the same turns";
    EXPECT_EQ(first.seen, second.seen);
    for (const char* shot : {"placing.bmp", "attack.bmp", "marker.bmp"}) {
        const std::vector<uint8_t> bytes = testsupport::readBytes(dir.file(shot));
        EXPECT_TRUE(validBmp(bytes, 800, 600)) << shot;
        if (const char* keep = std::getenv("DRIVEN_SHOTS"))
            testsupport::writeFile(std::string(keep) + "/" + shot, std::string(bytes.begin(), bytes.end()));
    }
}



// --- the small panels over the map and the diplomacy page ---------------------------------

tLatencyRow shownRows[2];
int lagRows(tLatencyRow* out) {
    std::memcpy(out, shownRows, sizeof shownRows);
    return 2;
}

// A lagging player shows the connection panel; an objective the status box;
// a scenario's message slides in over the map; the diplomacy page shows the
// computer player with both stances. Each shows where its layout puts it.
TEST_F(DrivenBattle, TheConnectionStatusBoxMessageBoxAndDiplomacyPanelsShowOverTheBattle) {
    ASSERT_NO_FATAL_FAILURE(load());
    // The game's order: the world's hooks (the route editor's among them), then the screen's.
    installScreenHooks();
    DrivenInterface ui(dir.file("Veskarn.dat"));
    tPlayed played;
    turns(ui, 2, played);
    const std::vector<uint16_t> bare = screenPixels(ui.lib);
    const int32_t other = players->localPlayer() == 0 ? 1 : 0;
    shownRows[0] = tLatencyRow{"Computer", 1300, uint8_t(other), 1, 2, 0};
    shownRows[1] = tLatencyRow{"Far away", 80, uint8_t(other), 0, 3, 1};
    ASSERT_NE(connectionPanel, nullptr);
    connectionPanel->setRowSource(lagRows);
    statusBox->setObjective("Hold the ridge");
    messageBoxes->postScript(0, "The convoy is late. Hold the ridge until it comes through the pass.", 0, 0, 0);
    enterInterfaceMode(IMODE_DIPLOMACY);
    turns(ui, 40, played);
    EXPECT_TRUE(connectionPanel->shown());
    EXPECT_EQ(messageBoxes->state(), BOXST_OPEN);
    EXPECT_EQ(interf->interfaceMode, IMODE_DIPLOMACY);
    EXPECT_EQ(diplomacyPanel->chosen(), other);
    const std::vector<uint16_t> shown = screenPixels(ui.lib);
    const int w = ui.lib.width();
    EXPECT_TRUE(regionDiffers(bare, shown, w, connectionPanel->x(), connectionPanel->y(), connectionPanel->width(),
                              connectionPanel->height()))
        << "the connection panel";
    const int16_t boxW = constants->value16(2 * 127), boxH = constants->value16(2 * 127 + 1);
    EXPECT_TRUE(regionDiffers(bare, shown, w, battleScreen()->viewX, 0, boxW, boxH)) << "the message box";
    // The box stands on its own background: the rim at its corners, the fill
    // in the band under the text.
    const int side = players->info(PLAYER_LOCAL)->side, boxX = battleScreen()->viewX;
    EXPECT_EQ(ui.pixel(boxX, 0), demoMessageBoxColour(side, true)) << "the box's top left corner";
    EXPECT_EQ(ui.pixel(boxX + boxW - 1, boxH - 1), demoMessageBoxColour(side, true)) << "its bottom right corner";
    EXPECT_EQ(ui.pixel(boxX + boxW / 2, boxH - 8), demoMessageBoxColour(side, false)) << "its fill";
    EXPECT_TRUE(regionDiffers(bare, shown, w, constants->value16(2 * 179), constants->value16(2 * 179 + 1),
                              constants->value16(2 * 180), constants->value16(2 * 180 + 1)))
        << "the diplomacy page";
    ASSERT_EQ(ui.lib.saveBmp(dir.file("panels.bmp"), {0, 0, 800, 600}), 1);
    const std::vector<uint8_t> bytes = testsupport::readBytes(dir.file("panels.bmp"));
    EXPECT_TRUE(validBmp(bytes, 800, 600));
    if (const char* keep = std::getenv("DRIVEN_SHOTS"))
        testsupport::writeFile(std::string(keep) + "/panels.bmp", std::string(bytes.begin(), bytes.end()));
    // The route editor's page draws in its mode too (the diplomacy page's
    // place is cleared by leaving it first).
    enterInterfaceMode(IMODE_UNIT_PANEL);
    turns(ui, 4, played);
    const std::vector<uint16_t> cleared = screenPixels(ui.lib);
    enterInterfaceMode(IMODE_ROUTES);
    turns(ui, 4, played);
    const int16_t countX = constants->value16(2 * 206), countY = constants->value16(2 * 206 + 1);
    EXPECT_TRUE(regionDiffers(cleared, screenPixels(ui.lib), w, countX, countY, 80, 14)) << "the route editor's count";
}

// --- answering boxes and the diplomacy page with the mouse -----------------------------

// A left click in the middle of control n where the data file puts it.
void pressHotspot(DrivenInterface& ui, int n) {
    const tHotspot& h = hotspotLib->hotspot(n);
    ui.moveTo(h.x + h.w / 2, h.y + h.h / 2);
    ui.button(1, true);
    ui.button(1, false);
}

// The outpost's briefing asks whether to call the shuttle (switch 10), with
// a countdown of 150 turns that would answer yes by itself: a click on the
// box's button answers it within a few turns, and the box leaves.
void DrivenBattle::answerTheOpenBoxByClick(bool switchWhileOpen) {
    constexpr int kShuttleSwitch = 10;
    ASSERT_TRUE(runner.load(dir.path(), "Beacon.MAP", 0, error)) << error;
    installScreenHooks();
    DrivenInterface ui(dir.file("Veskarn.dat"));
    tPlayed played;
    for (int t = 0; t < 60 && messageBoxes->state() != BOXST_OPEN; ++t) turns(ui, 1, played);
    ASSERT_EQ(messageBoxes->state(), BOXST_OPEN);
    if (switchWhileOpen) {
        // The new mode's buttons are read at their closed places: the open
        // box must bring them down with it.
        const std::string savedPath = dataFilePath;
        dataFilePath = dir.file("Veskarn.dat");
        switchDisplayMode(2);
        dataFilePath = savedPath;
        ASSERT_EQ(ui.lib.width(), 1024);
        turns(ui, 1, played);
        ASSERT_EQ(messageBoxes->state(), BOXST_OPEN) << "the box stays open over the switch";
    }
    const int boxX = battleScreen()->viewX, boxW = constants->value16(2 * 127), boxH = constants->value16(2 * 127 + 1);
    const tHotspot& ok = hotspotLib->hotspot(BOXBTN_CLOSE);
    EXPECT_EQ(ok.hidden + ok.disabled, 0) << "the open box shows its button";
    EXPECT_TRUE(ok.x >= boxX && ok.x + ok.w <= boxX + boxW && ok.y >= 0 && ok.y + ok.h <= boxH)
        << "inside the open box: " << ok.x << "," << ok.y << " " << ok.w << "x" << ok.h;
    const int side = players->info(PLAYER_LOCAL)->side;
    EXPECT_NE(ui.pixel(ok.x + ok.w / 2, ok.y + 1), demoMessageBoxColour(side, false)) << "its face over the box's fill";
    EXPECT_EQ(triggers->sw[kShuttleSwitch], 0);
    const int played0 = int(played.sums.size());
    pressHotspot(ui, BOXBTN_CLOSE);
    int answeredAt = 0;
    for (int t = 0; t < 10 && !answeredAt; ++t) {
        turns(ui, 1, played);
        if (triggers->sw[kShuttleSwitch]) answeredAt = int(played.sums.size());
    }
    ASSERT_GT(answeredAt, 0) << "the click's answer reached the simulation";
    EXPECT_LT(answeredAt - played0, 10);
    turns(ui, 20, played);
    EXPECT_EQ(messageBoxes->state(), BOXST_IDLE) << "the answered box slid out";
    EXPECT_EQ(hotspotLib->hotspot(BOXBTN_CLOSE).hidden, 1);
}

TEST_F(DrivenBattle, AClickOnTheOpenBoxsButtonAnswersItThroughTheTurns) { answerTheOpenBoxByClick(false); }

TEST_F(DrivenBattle, AfterADisplaySwitchTheOpenBoxsButtonIsStillOnTheBoxAndAnswersIt) {
    answerTheOpenBoxByClick(true);
}

// On the skirmish: the page's tab opens it, the ally button offers the
// computer an alliance, and two presses of "up" and "give" pay it 300.
TEST_F(DrivenBattle, TheDiplomacyPagesTabStanceAndTributeButtonsWorkWithTheMouse) {
    ASSERT_NO_FATAL_FAILURE(load());
    installScreenHooks();
    DrivenInterface ui(dir.file("Veskarn.dat"));
    // The runner's battle is set up headless: this one has a screen.
    diplomacyPanel->useHotspots(true);
    diplomacyPanel->init();
    tPlayed played;
    turns(ui, 2, played);
    const int32_t local = players->localPlayer(), other = local == 0 ? 1 : 0;
    pressHotspot(ui, DIPLO_TAB);
    ASSERT_EQ(interf->interfaceMode, IMODE_DIPLOMACY);
    ASSERT_EQ(diplomacyPanel->chosen(), other);
    // Every control lies on the page's column and shows once the page is open.
    const int px = constants->value16(2 * 179), py = constants->value16(2 * 179 + 1);
    const int pw = constants->value16(2 * 180);
    for (int n = DIPLO_ALLY; n <= DIPLO_GIVE; ++n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        EXPECT_EQ(h.hidden * 10 + h.disabled, 0) << n;
        EXPECT_TRUE(h.w > 0 && h.x >= px && h.x + h.w <= px + pw && h.y >= py && h.y + h.h <= ui.lib.height()) << n;
    }
    EXPECT_NE(players->stance(other, local), STATUS_ALLY);
    pressHotspot(ui, DIPLO_ALLY);
    for (int t = 0; t < 6 && players->stance(other, local) != STATUS_ALLY; ++t) turns(ui, 1, played);
    EXPECT_EQ(players->stance(other, local), STATUS_ALLY);

    pressHotspot(ui, DIPLO_TRIBUTE_UP);
    pressHotspot(ui, DIPLO_TRIBUTE_UP);
    pressHotspot(ui, DIPLO_TRIBUTE_DOWN);
    pressHotspot(ui, DIPLO_TRIBUTE_UP);
    EXPECT_EQ(diplomacyPanel->tribute(), 300);
    // The demo skirmish starts without credits: some to pay from.
    players->info(local)->credits = 1000;
    pressHotspot(ui, DIPLO_GIVE);
    int paidAt = 0;
    for (int t = 0; t < 6 && !paidAt; ++t) {
        const int64_t ours = economy->available(local), theirs = economy->available(other);
        turns(ui, 1, played);
        // 300 moves; both pay a few credits of upkeep that turn too.
        if (ours - economy->available(local) > 250 && economy->available(other) - theirs > 250) paidAt = t + 1;
    }
    EXPECT_GT(paidAt, 0) << "the tribute was paid";
    returnToNormalMode();
    ui.frame();
    EXPECT_EQ(hotspotLib->hotspot(DIPLO_GIVE).hidden, 1) << "leaving the page hides its controls";
}

// The frame's menu button opens the game menu; once its slide stops, the
// page's buttons lie on the screen and a click on one turns the page.
TEST_F(DrivenBattle, AClickOnTheMenuButtonOpensTheGameMenuAndItsButtonsTurnItsPages) {
    ASSERT_NO_FATAL_FAILURE(load());
    DrivenInterface ui(dir.file("Veskarn.dat"));
    tPlayed played;
    turns(ui, 2, played);
    const auto openOn = [&](int page) {
        // The slide moves with the battle's clock, which the turns advance.
        for (int k = 0; k < 40 && !(interf->menuState == MENU_OPEN && interf->menuPage == page); ++k) turns(ui, 1, played);
        return interf->menuState == MENU_OPEN && interf->menuPage == page;
    };
    const tHotspot& button = hotspotLib->hotspot(kMenuButton);
    ASSERT_TRUE(button.w > 0 && !button.disabled && !button.hidden);
    pressHotspot(ui, kMenuButton);
    ASSERT_TRUE(openOn(1)) << "state " << interf->menuState << ", page " << interf->menuPage;
    const tHotspot& options = hotspotLib->hotspot(178);
    EXPECT_EQ(options.hidden * 10 + options.disabled, 0);
    EXPECT_TRUE(options.y >= interf->menuTop && options.y + options.h <= ui.lib.height() - 8) << options.y;
    EXPECT_EQ(hotspotLib->hotspot(kMenuButton).disabled, 1) << "the open menu's button rests";
    pressHotspot(ui, 178);
    EXPECT_TRUE(openOn(4)) << "state " << interf->menuState << ", page " << interf->menuPage;
}

// --- the unit panel, the settings pages, help mode and the recycle tag --------------

class DrivenPanel : public DrivenOrders {
protected:
    void play(tOrdersPlayed& out, bool look);
    void factoryQueue(DrivenInterface& ui, uint16_t factory, tOrdersPlayed& out, bool look);
    void narrowByKindLine(DrivenInterface& ui, tOrdersPlayed& out);
    void advancedSettings(DrivenInterface& ui, tOrdersPlayed& out);
    void helpTooltip(DrivenInterface& ui, uint16_t unit, bool look);
    void recycleTag(DrivenInterface& ui, uint16_t robotBuilder, uint16_t robot, bool look);
    // A control of the unit panel or the frame, where the game has put it.
    void pressHotspot(DrivenInterface& ui, int id) {
        ASSERT_TRUE(hotspotLib && id < hotspotLib->count());
        const tHotspot& h = hotspotLib->hotspot(id);
        ASSERT_TRUE(!h.disabled && !h.hidden && h.w > 0 && h.h > 0) << "hotspot " << id << " is there to press";
        click(ui, h.x + h.w / 2, h.y + h.h / 2);
    }
    static uint16_t queued(uint16_t factory, int slot) {
        return objectPool[factory].get<uint16_t>(OFS_PROD_QUEUE + 2 * slot);
    }
};

// Three units queued from the panel, the second cancelled by its queue button.
void DrivenPanel::factoryQueue(DrivenInterface& ui, uint16_t factory, tOrdersPlayed& out, bool look) {
    ASSERT_NO_FATAL_FAILURE(selectOne(ui, factory));
    for (int button : {66, 67, 66}) ASSERT_NO_FATAL_FAILURE(press(ui, button));
    run(ui, 12, out);
    const tObject& f = objectPool[factory];
    ASSERT_EQ(f.get<uint8_t>(OFS_PROD_COUNT), 3) << "the factory took the three orders";
    const uint16_t first = queued(factory, 0), second = queued(factory, 1);
    ASSERT_NE(first, second) << "two kinds queued";
    EXPECT_EQ(queued(factory, 2), first);
    // What the panel shows of it: a button per queued unit and the progress.
    EXPECT_EQ(unitPanel->queueButtons, 3);
    for (int n = kHotQueueFirst; n < kHotQueueFirst + 3; ++n) EXPECT_TRUE(sidePanel->shows(uint16_t(n))) << n;
    EXPECT_TRUE(unitPanel->progressShown);
    EXPECT_GT(unitPanel->progressPercent, 0) << "the first unit is under way";
    shot(ui, look, "factory.bmp");
    ASSERT_NO_FATAL_FAILURE(press(ui, kHotQueueFirst + 1));
    run(ui, 4, out);
    ASSERT_EQ(f.get<uint8_t>(OFS_PROD_COUNT), 2) << "the second one is cancelled";
    EXPECT_EQ(queued(factory, 0), first);
    EXPECT_EQ(queued(factory, 1), first) << "the third moved up";
    EXPECT_EQ(unitPanel->queueButtons, 2);
    out.seen.push_back(uint32_t(first) << 16 | queued(factory, 1));
}

// A box over the view selects a mix of kinds; a kind line keeps its kind only.
void DrivenPanel::narrowByKindLine(DrivenInterface& ui, tOrdersPlayed& out) {
    ui.moveTo(40, 130);
    ui.button(1, true);
    ui.moveTo(620, 540);
    ui.moveTo(640, 560);
    ui.button(1, false);
    ui.frame();
    const std::vector<uint16_t> mixed = selectedIds();
    ASSERT_EQ(interf->selectionKind, SELKIND_MIXED) << mixed.size() << " selected";
    ASSERT_GE(unitPanel->kindsShown, 2);
    const int line = 1;
    const int32_t kind = objectPool[unitPanel->kindLine[line].firstId].tipo;
    std::vector<uint16_t> ofKind;
    for (uint16_t id : mixed)
        if (objectPool[id].tipo == kind) ofKind.push_back(id);
    ASSERT_FALSE(ofKind.empty());
    ASSERT_LT(ofKind.size(), mixed.size());
    ASSERT_NO_FATAL_FAILURE(pressHotspot(ui, kHotLineFirst + line));
    std::vector<uint16_t> narrowed = selectedIds();
    std::sort(narrowed.begin(), narrowed.end());
    std::sort(ofKind.begin(), ofKind.end());
    EXPECT_EQ(narrowed, ofKind) << "the line's kind, every one of it";
    out.seen.push_back(uint32_t(kind) << 16 | uint32_t(narrowed.size()));
}

// The settings page of the narrowed selection: the retreat setting two steps
// up, an exit point picked on the map, applied; the units take both.
void DrivenPanel::advancedSettings(DrivenInterface& ui, tOrdersPlayed& out) {
    const std::vector<uint16_t> units = selectedIds();
    ASSERT_FALSE(units.empty());
    const int before = objectPool[units[0]].retreatPercent;
    ASSERT_NO_FATAL_FAILURE(press(ui, 28));
    ASSERT_EQ(sidePanel->page(), SIDEPAGE_SETTINGS);
    ASSERT_NO_FATAL_FAILURE(press(ui, 342));
    ASSERT_NO_FATAL_FAILURE(press(ui, 342));
    ASSERT_NO_FATAL_FAILURE(press(ui, 349));
    ASSERT_EQ(sidePanel->page(), SIDEPAGE_EXIT_POINT);
    const cVideoControl& v = *battleScreen();
    const int ex = v.scrollCellX + 4, ey = v.scrollCellY + 8;
    ASSERT_NO_FATAL_FAILURE(onCell(ui, ex, ey));
    ASSERT_EQ(sidePanel->page(), SIDEPAGE_SETTINGS) << "back on the settings page";
    ui.sent.clear();
    ASSERT_NO_FATAL_FAILURE(press(ui, 350));
    ASSERT_EQ(ui.sent.size(), 1u);
    EXPECT_EQ(ui.sent[0].order, ORDEM_ADV_SETTINGS);
    run(ui, 4, out);
    for (uint16_t id : units) {
        const tObject& o = objectPool[id];
        EXPECT_EQ(o.xHome * 1000 + o.yHome, ex * 1000 + ey) << id << ": the exit point picked";
        EXPECT_EQ(o.retreatPercent, before + 2 * kSettingPercentStep) << id;
        EXPECT_EQ(o.retreatHp, o.retreatPercent * typeInfoOrEmpty(o.tipo).maxHp / 100) << id;
    }
    out.seen.push_back(uint32_t(objectPool[units[0]].retreatPercent) << 16 | uint32_t(ex << 8 | ey));
}

// The help button, then the cursor over a unit: the box explains it, and the
// press that ends help mode gives no order.
void DrivenPanel::helpTooltip(DrivenInterface& ui, uint16_t unit, bool look) {
    centreViewOn(objectPool[unit].xCel, objectPool[unit].yCel);
    ui.frame();
    const std::vector<uint16_t> selection = selectedIds();
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(pressHotspot(ui, kHelpButtonHotspot));
    ASSERT_EQ(helpTips->mode(), HELP_CHOOSING);
    const std::vector<uint16_t> bare = screenPixels(ui.lib);
    ASSERT_TRUE(screenPointOf(unit, x, y));
    ui.moveTo(x, y);
    ui.frames(3);
    EXPECT_EQ(helpTips->subject(), helpIndexOfType(objectPool[unit].tipo, false));
    ASSERT_GT(helpTips->lineCount(), 0) << "the box has the unit's text";
    const cHelpTips::tBox& box = helpTips->box();
    if (look) {
        EXPECT_TRUE(regionDiffers(bare, screenPixels(ui.lib), ui.lib.width(), box.left, box.top,
                                  box.right - box.left + 1, box.bottom - box.top + 1))
            << "the box is drawn";
    }
    shot(ui, look, "help.bmp");
    ui.sent.clear();
    ui.button(1, true);
    ui.button(1, false);
    ui.frames(2);
    EXPECT_NE(helpTips->mode(), HELP_CHOOSING) << "the press ends help mode";
    EXPECT_TRUE(ui.sent.empty());
    EXPECT_EQ(selectedIds(), selection) << "and reaches nothing under it";
}

// Recycling and repairing a robot: the tag by the cursor shows the refund of
// its hit points and the repair's cost.
void DrivenPanel::recycleTag(DrivenInterface& ui, uint16_t robotBuilder, uint16_t robot, bool look) {
    ASSERT_NO_FATAL_FAILURE(selectOne(ui, robotBuilder));
    const tObject& o = objectPool[robot];
    const int64_t refund = int64_t(typeInfoOrEmpty(o.tipo).price) * o.hp / typeInfoOrEmpty(o.tipo).maxHp;
    struct {
        int button;
        int64_t money;
        const char* shot;
    } cases[] = {{kRecycleUnitMode, refund, "recycle.bmp"}, {kRepairUnitMode, unitRepairCost(robot), "repair.bmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_NO_FATAL_FAILURE(press(ui, c.button));
        ASSERT_EQ(interf->orderMode, c.button);
        int x = 0, y = 0;
        ASSERT_TRUE(screenPointOf(robot, x, y));
        ui.moveTo(x, y);
        ui.frames(2);
        ASSERT_TRUE(::recycleTag->shown());
        ASSERT_EQ(::recycleTag->lineCount(), 3);
        const std::string money = ::recycleTag->line(1);
        EXPECT_EQ(money.substr(money.find('$') + 1), std::to_string(c.money)) << money;
        EXPECT_NE(std::string(::recycleTag->line(2)).find("$" + std::to_string(typeInfoOrEmpty(o.tipo).price)),
                  std::string::npos);
        shot(ui, look, c.shot);
        // The way back leaves the order and takes the tag away: the screen is
        // then the one drawn from scratch.
        ASSERT_NO_FATAL_FAILURE(press(ui, 139));
        EXPECT_NE(interf->orderMode, c.button);
        EXPECT_FALSE(::recycleTag->shown());
        const std::vector<uint16_t> left = screenPixels(ui.lib);
        battleScreen()->markWholeView();
        drawBattleScreenWith(*lista);
        int differing = 0;
        const std::string cells = differingCells(left, screenPixels(ui.lib), *battleScreen(), differing);
        EXPECT_EQ(differing, 0) << "cells: " << cells;
        ui.moveTo(400, 300);
        ASSERT_NO_FATAL_FAILURE(selectOne(ui, robotBuilder));
    }
    EXPECT_GT(refund, 0);
}

void DrivenPanel::play(tOrdersPlayed& out, bool look) {
    ASSERT_NO_FATAL_FAILURE(load());
    const int32_t local = players->localPlayer();
    players->info(local)->credits = 20000;
    for (int32_t button : {66, 67}) grantButton(button, local);
    const uint16_t factory = createBuilding(13, local, 14, 21, true);
    tUnitSpawn spawn;
    spawn.player = local, spawn.type = 25, spawn.x = 12, spawn.y = 12;
    const uint16_t robotBuilder = createUnit(spawn);
    spawn.type = 26, spawn.x = 13, spawn.y = 14;
    const uint16_t robot = createUnit(spawn);
    ASSERT_TRUE(factory && robotBuilder && robot);
    objectPool[robot].hp = uint16_t(typeInfoOrEmpty(26).maxHp / 3);
    DrivenInterface ui(dir.file("Veskarn.dat"));
    run(ui, 2, out);
    ASSERT_NO_FATAL_FAILURE(narrowByKindLine(ui, out));
    ASSERT_NO_FATAL_FAILURE(advancedSettings(ui, out));
    ASSERT_NO_FATAL_FAILURE(factoryQueue(ui, factory, out, look));
    ASSERT_NO_FATAL_FAILURE(recycleTag(ui, robotBuilder, robot, look));
    ASSERT_NO_FATAL_FAILURE(helpTooltip(ui, robot, look));
    run(ui, 4, out);
}

TEST_F(DrivenPanel, QueueSettingsKindLinesHelpAndRecycleTagTheSameWayTwice) {
    tOrdersPlayed first, second;
    ASSERT_NO_FATAL_FAILURE(play(first, true));
    ASSERT_NO_FATAL_FAILURE(play(second, false));
    EXPECT_EQ(first.sums, second.sums) << "the same input gives the same turns";
    EXPECT_EQ(first.seen, second.seen);
    for (const char* shot : {"factory.bmp", "recycle.bmp", "repair.bmp", "help.bmp"}) {
        const std::vector<uint8_t> bytes = testsupport::readBytes(dir.file(shot));
        EXPECT_TRUE(validBmp(bytes, 800, 600)) << shot;
        if (const char* keep = std::getenv("DRIVEN_SHOTS"))
            testsupport::writeFile(std::string(keep) + "/" + shot, std::string(bytes.begin(), bytes.end()));
    }
}

// Every text the screens read while a panel run plays, then each interface
// mode and game menu page shows; the demo's unwritten texts read "Text N".
TEST_F(DrivenPanel, EveryTextTheBattleScreensReadIsWritten) {
    // The game's text table, as the application loads it.
    cStringTable table;
    ASSERT_EQ(table.load(dir.file("Veskarn.dat"), "[STRING]"), 1);
    std::set<std::string> read;
    cStringTable* const saved = strings;
    strings = &table;
    cStringTable::readLog = &read;
    struct Unlog {
        cStringTable* saved;
        ~Unlog() { cStringTable::readLog = nullptr, strings = saved; }
    } unlog{saved};
    tOrdersPlayed out;
    ASSERT_NO_FATAL_FAILURE(play(out, false));
    {
        DrivenInterface ui(dir.file("Veskarn.dat"));
        // The boxes over the map: a lagging player, an objective, a scenario's message.
        const int32_t other = players->localPlayer() == 0 ? 1 : 0;
        shownRows[0] = tLatencyRow{"Computer", 1300, uint8_t(other), 1, 2, 0};
        shownRows[1] = tLatencyRow{"Far away", 80, uint8_t(other), 0, 3, 1};
        connectionPanel->setRowSource(lagRows);
        statusBox->setObjective("Hold the ridge");
        messageBoxes->postScript(0, "The convoy is late.", 0, 0, 0);
        for (int32_t mode : {IMODE_ROUTES, IMODE_MESSAGES, IMODE_DIPLOMACY, IMODE_UNIT_PANEL}) {
            enterInterfaceMode(mode);
            run(ui, 6, out);
        }
        for (int32_t page = 1; page <= kMenuPages; ++page) {
            openMenuPage(page);
            run(ui, 30, out);
        }
        // The economy panel's rows, open.
        pressHotspot(ui, 285);
        run(ui, 40, out);
        EXPECT_EQ(economy->panelState(), PANEL_OPEN);
    }
    ASSERT_FALSE(read.empty());
    EXPECT_TRUE(read.count("Maintenance") && read.count("Research")) << "the economy panel's labels";
    std::string placeholders;
    for (const std::string& t : read)
        if (t.rfind("Text ", 0) == 0) placeholders += t.substr(5) + " ";
    EXPECT_EQ(placeholders, "") << "texts the demo lacks";
}

}  // namespace

// --- chat and the console typed on the message page ----------------------------------------

// What one typed session saw.
struct tTyped {
    std::vector<uint64_t> sums;
    std::vector<std::string> history;
    int32_t overlay = 0;
};

// The message history's last lines, as the message page shows them.
std::vector<std::string> historyTexts() {
    std::vector<std::string> out;
    char line[200];
    for (int32_t n = 0; n < kHistoryVisibleLines; ++n)
        if (messageHistory->line(n, line, sizeof line)) out.push_back(line);
    return out;
}

class DrivenChat : public DrivenBattle {
protected:
    // Typed characters and the confirming Enter (a carriage return) reach the
    // focused field as the window's character messages.
    static void typeLine(DrivenInterface& ui, const std::string& text) {
        for (char c : text + '\r') windowProc({plat::MSG_CHAR, uintptr_t(uint8_t(c)), 0});
        ui.frame();
        ui.frame();
    }
    static void clickHotspot(DrivenInterface& ui, int n) {
        const tHotspot& h = hotspotLib->hotspot(n);
        ui.moveTo(h.x + h.w / 2, h.y + h.h / 2);
        ui.button(1, true);
        ui.button(1, false);
    }
    void play(tTyped& out, bool look);
};

void DrivenChat::play(tTyped& out, bool look) {
    ASSERT_NO_FATAL_FAILURE(load());
    DrivenInterface ui(dir.file("Veskarn.dat"));
    tPlayed played;
    turns(ui, 2, played);
    ASSERT_NE(messagePanel, nullptr);
    const std::vector<uint16_t> before = screenPixels(ui.lib);
    clickHotspot(ui, kMessageToggle);
    ASSERT_EQ(interf->interfaceMode, IMODE_MESSAGES);
    EXPECT_EQ(hotspotLib->focus(), MSGBTN_LINE) << "the line takes the typing at once";
    typeLine(ui, "hello all");
    EXPECT_EQ(interf->interfaceMode, IMODE_UNIT_PANEL) << "opened by the toggle, the page closes after a line";
    clickHotspot(ui, kMessageToggle);
    typeLine(ui, "#debug mem");
    turns(ui, 4, played);
    out.overlay = interf->debugOverlayMode;
    if (look) {
        clickHotspot(ui, kMessageToggle);
        ui.frame();
        const tHotspot& line = hotspotLib->hotspot(MSGBTN_LINE);
        EXPECT_TRUE(regionDiffers(before, screenPixels(ui.lib), ui.lib.width(), 0, 0, line.x + line.w, line.y + line.h))
            << "the page and the overlay are drawn";
        ASSERT_EQ(ui.lib.saveBmp(dir.file("chat.bmp"), {0, 0, 800, 600}), 1);
        clickHotspot(ui, kMessageToggle);
    }
    out.history = historyTexts();
    out.sums = played.sums;
}

TEST_F(DrivenChat, ALineTypedOnTheMessagePageIsChatOrAConsoleCommandTheSameWayTwice) {
    tTyped first, second;
    ASSERT_NO_FATAL_FAILURE(play(first, true));
    ASSERT_NO_FATAL_FAILURE(play(second, false));
    EXPECT_EQ(first.overlay, DEBUG_MEMORY) << "the debug keyword ran as a command";
    ASSERT_FALSE(first.history.empty());
    EXPECT_NE(first.history.front().find("<Player> hello all"), std::string::npos) << first.history.front();
    EXPECT_EQ(first.history.size(), 1u) << "the keyword is no chat";
    EXPECT_EQ(first.sums, second.sums) << "the same typing gives the same turns";
    EXPECT_EQ(first.history, second.history);
    const std::vector<uint8_t> bytes = testsupport::readBytes(dir.file("chat.bmp"));
    EXPECT_TRUE(validBmp(bytes, 800, 600));
    if (const char* keep = std::getenv("DRIVEN_SHOTS"))
        testsupport::writeFile(std::string(keep) + "/chat.bmp", std::string(bytes.begin(), bytes.end()));
}

// --- a research box over the battle -------------------------------------------------------

namespace {

// What one play with a research box saw.
struct tBoxPlayed {
    std::vector<uint64_t> sums;
    std::vector<int32_t> seen;  // the box's research, the lab's order and research
};

// A research box posted as the game posts it, answered with the mouse.
class DrivenBox : public DrivenOrders {
protected:
    static bool placed(int id) {
        if (!hotspotLib || id >= hotspotLib->count()) return false;
        const tHotspot& h = hotspotLib->hotspot(id);
        return !h.disabled && !h.hidden && h.w > 0 && h.h > 0;
    }
    void run(DrivenInterface& ui, int n, tBoxPlayed& out) {
        for (int i = 0; i < n; ++i) {
            out.sums.push_back(runner.runTurn());
            ui.frame();
        }
    }
    void play(tBoxPlayed& out, bool look);
};

void DrivenBox::play(tBoxPlayed& out, bool look) {
    ASSERT_NO_FATAL_FAILURE(load());
    // The game's order: the world's hooks (the box queue's among them), then the screen's.
    installScreenHooks();
    const int32_t local = players->localPlayer();
    const uint16_t lab = createBuilding(19, local, 19, 15, true);
    ASSERT_NE(lab, 0);
    DrivenInterface ui(dir.file("Veskarn.dat"));
    run(ui, 2, out);
    const std::vector<uint16_t> bare = screenPixels(ui.lib);
    // The lab reports its stop as the world does when a research ends.
    eventNotices().labStopped(lab, 0);
    ASSERT_EQ(messageBoxes->count(), 1);
    const int32_t research = messageBoxes->box(0).research;
    ASSERT_GT(research, 0) << "the box suggests the next research";
    out.seen.push_back(research);
    run(ui, 40, out);
    ASSERT_EQ(messageBoxes->state(), BOXST_OPEN) << "the box slid in";
    const int16_t boxW = constants->value16(2 * 127), boxH = constants->value16(2 * 127 + 1);
    EXPECT_TRUE(regionDiffers(bare, screenPixels(ui.lib), ui.lib.width(), battleScreen()->viewX, 0, boxW, boxH))
        << "the box is drawn over the map";
    shot(ui, look, "box.bmp");
    ASSERT_TRUE(placed(BOXBTN_RESEARCH)) << "the box shows its research button";
    {
        const tHotspot& h = hotspotLib->hotspot(BOXBTN_RESEARCH);
        click(ui, h.x + h.w / 2, h.y + h.h / 2);
        run(ui, 6, out);
        EXPECT_EQ(messageBoxes->expectedAnswer(local), 1) << "the answer was taken";
        EXPECT_EQ(objectPool[lab].order.order, ORDEM_RESEARCH) << "the lab took the answer";
        EXPECT_EQ(objectPool[lab].order.obj, research);
        run(ui, 40, out);
        for (int k = 0; k < messageBoxes->count(); ++k) EXPECT_NE(messageBoxes->box(k).serial, 0) << "the answered box left";
    }
    run(ui, 4, out);
    out.seen.push_back(objectPool[lab].order.order);
    out.seen.push_back(objectPool[lab].order.obj);
}

TEST_F(DrivenBox, AResearchBoxShowsOverTheBattleAndItsAnswerReachesTheLabTheSameWayTwice) {
    tBoxPlayed first, second;
    ASSERT_NO_FATAL_FAILURE(play(first, true));
    ASSERT_NO_FATAL_FAILURE(play(second, false));
    EXPECT_EQ(first.sums, second.sums) << "the same input gives the same turns";
    EXPECT_EQ(first.seen, second.seen);
    const std::vector<uint8_t> bytes = testsupport::readBytes(dir.file("box.bmp"));
    EXPECT_TRUE(validBmp(bytes, 800, 600));
    if (const char* keep = std::getenv("DRIVEN_SHOTS"))
        testsupport::writeFile(std::string(keep) + "/box.bmp", std::string(bytes.begin(), bytes.end()));
}

// --- the economy panel and the frame's slide buttons with the mouse -----------------------

struct tEconomyPlayed {
    std::vector<uint64_t> sums;
    std::vector<int32_t> seen;  // the sliders and the levels the turns stored
};

class DrivenEconomy : public DrivenBattle {
protected:
    void run(DrivenInterface& ui, int n, tEconomyPlayed& out) {
        for (int i = 0; i < n; ++i) {
            out.sums.push_back(runner.runTurn());
            ui.frame();
        }
    }
    // Turns until `done` holds, at most `limit`.
    template <class Done>
    bool runUntil(DrivenInterface& ui, int limit, tEconomyPlayed& out, Done done) {
        for (int k = 0; k < limit && !done(); ++k) run(ui, 1, out);
        return done();
    }
    static bool live(int id) {
        const tHotspot& h = hotspotLib->hotspot(id);
        return !h.disabled && !h.hidden && h.w > 0 && h.h > 0;
    }
    void play(tEconomyPlayed& out, bool look);
};

void DrivenEconomy::play(tEconomyPlayed& out, bool look) {
    ASSERT_NO_FATAL_FAILURE(load());
    DrivenInterface ui(dir.file("Veskarn.dat"));
    const int32_t local = players->localPlayer();
    const int w = ui.lib.width();
    run(ui, 2, out);
    // Closed: the credits and the open button; credits booked count into the display.
    ASSERT_TRUE(live(285) && live(278));
    const tHotspot money = hotspotLib->hotspot(278);
    const std::vector<uint16_t> poor = screenPixels(ui.lib);
    economy->credit(local, 700, CRED_NONE);
    run(ui, 30, out);
    EXPECT_GT(players->info(local)->credits, 0);
    EXPECT_EQ(economy->available(local), players->info(local)->credits) << "all counted in";
    EXPECT_TRUE(regionDiffers(poor, screenPixels(ui.lib), w, money.x, money.y, money.w, money.h)) << "the credits show";

    const int x = constants->value16(234), pw = constants->value16(238), open = constants->value16(237);
    const std::vector<uint16_t> closed = screenPixels(ui.lib);
    pressHotspot(ui, 285);
    ASSERT_TRUE(runUntil(ui, 40, out, [] { return economy->panelState() == PANEL_OPEN; })) << economy->panelState();
    EXPECT_EQ(economy->panelY(), open);
    for (int id = 278; id <= 286; ++id) EXPECT_EQ(live(id), id != 285) << "control " << id;
    for (int id : {279, 280, 281, 282, 283, 284, 286}) {
        const tHotspot& h = hotspotLib->hotspot(id);
        EXPECT_TRUE(h.x >= x && h.x + h.w <= x + pw && h.y >= 0 && h.y + h.h <= open) << id << " at " << h.x << "," << h.y;
    }
    EXPECT_TRUE(regionDiffers(closed, screenPixels(ui.lib), w, x, open - 24, pw, 20)) << "the panel hangs over the map";
    const std::vector<uint16_t> full = screenPixels(ui.lib);

    // Maintenance down a step, research by a click at a third of its bar.
    pressHotspot(ui, 280);
    EXPECT_EQ(economy->maintSlider(), 90);
    const tHotspot bar = hotspotLib->hotspot(284);
    ui.moveTo(bar.x + bar.w * 3 / 10 + 1, bar.y + bar.h / 2);
    ui.button(1, true);
    ui.button(1, false);
    EXPECT_EQ(economy->resSlider(), 30);
    ASSERT_TRUE(runUntil(ui, 12, out, [&] { return players->state(local)->maint == 90 && players->state(local)->res == 30; }))
        << players->state(local)->maint << " " << players->state(local)->res;
    run(ui, 2, out);
    const std::vector<uint16_t> moved = screenPixels(ui.lib);
    EXPECT_TRUE(regionDiffers(full, moved, w, bar.x, bar.y, bar.w, bar.h)) << "the research bar shows the lower level";
    // The maintenance row's label and value lie above its controls.
    EXPECT_TRUE(regionDiffers(full, moved, w, x, 0, pw, hotspotLib->hotspot(281).y)) << "the maintenance row's value";
    if (look) {
        ASSERT_EQ(ui.lib.saveBmp(dir.file("economy.bmp"), {0, 0, 800, 600}), 1);
    }
    out.seen.insert(out.seen.end(), {economy->maintSlider(), economy->resSlider(), players->state(local)->maint, players->state(local)->res});

    pressHotspot(ui, 286);
    ASSERT_TRUE(runUntil(ui, 40, out, [] { return economy->panelState() == PANEL_CLOSED; }));
    EXPECT_TRUE(live(285) && live(278) && !live(286) && !live(281));

    // The frame: hide slides it down by entry 7, show brings it back.
    const int slide = constants->value32(7), minimapY = hotspotLib->hotspot(12).y;
    const tHotspot hide = hotspotLib->hotspot(173);
    ASSERT_TRUE(live(173) && !live(174));
    const std::vector<uint16_t> shown = screenPixels(ui.lib);
    pressHotspot(ui, 173);
    ASSERT_TRUE(runUntil(ui, 40, out, [] { return interf->panelSlideState == 1; })) << interf->panelSlideState;
    EXPECT_EQ(hotspotLib->hotspot(12).y, minimapY + slide);
    ASSERT_TRUE(live(174) && !live(173));
    const tHotspot& show = hotspotLib->hotspot(174);
    EXPECT_EQ(show.x * 10000 + show.y, hide.x * 10000 + hide.y) << "show stands where hide stood";
    EXPECT_TRUE(regionDiffers(shown, screenPixels(ui.lib), w, hide.x, hide.y, hide.w, hide.h)) << "with its own face";
    pressHotspot(ui, 174);
    ASSERT_TRUE(runUntil(ui, 40, out, [] { return interf->panelSlideState == 0; })) << interf->panelSlideState;
    EXPECT_EQ(hotspotLib->hotspot(12).y, minimapY);
    EXPECT_TRUE(live(173) && !live(174));
    out.seen.push_back(players->info(local)->credits);
}

TEST_F(DrivenEconomy, TheMouseOpensTheEconomyPanelMovesItsSlidersAndHidesAndShowsTheFrameTheSameWayTwice) {
    tEconomyPlayed first, second;
    ASSERT_NO_FATAL_FAILURE(play(first, true));
    ASSERT_NO_FATAL_FAILURE(play(second, false));
    EXPECT_EQ(first.sums, second.sums) << "the same input gives the same turns";
    EXPECT_EQ(first.seen, second.seen);
    const std::vector<uint8_t> bytes = testsupport::readBytes(dir.file("economy.bmp"));
    EXPECT_TRUE(validBmp(bytes, 800, 600));
    if (const char* keep = std::getenv("DRIVEN_SHOTS"))
        testsupport::writeFile(std::string(keep) + "/economy.bmp", std::string(bytes.begin(), bytes.end()));
}


// --- one session over the battle screen: menu, pause, economy, routes, a box, resolution --

class DrivenSession : public DrivenOrders {
protected:
    template <class Done>
    bool runUntil(DrivenInterface& ui, int limit, tOrdersPlayed& out, Done done) {
        for (int k = 0; k < limit && !done(); ++k) run(ui, 1, out);
        return done();
    }
    // The menu's page as a click leaves it, once its slide has stopped.
    void turnTo(DrivenInterface& ui, int hotspot, int page, tOrdersPlayed& out) {
        pressHotspot(ui, hotspot);
        ASSERT_TRUE(runUntil(ui, 40, out, [&] { return interf->menuState == MENU_OPEN && interf->menuPage == page; }))
            << "hotspot " << hotspot << ": state " << interf->menuState << ", page " << interf->menuPage;
    }
    void play(tOrdersPlayed& out, bool look);
};

// The player's settings as the game keeps them, with every display mode
// there: the menu's resolution page and the route display read them.
struct tSessionSettings {
    tSessionSettings() {
        defaultPlayerSettings(config.settings());
        saved = configuration, configuration = &config;
        saved800 = appState.has800x600, saved1024 = appState.has1024x768;
        appState.has800x600 = appState.has1024x768 = 1;
    }
    ~tSessionSettings() {
        configuration = saved;
        appState.has800x600 = saved800, appState.has1024x768 = saved1024;
    }
    cConfiguration config;
    cConfiguration* saved = nullptr;
    int32_t saved800 = 0, saved1024 = 0;
};

void DrivenSession::play(tOrdersPlayed& out, bool look) {
    ASSERT_NO_FATAL_FAILURE(load());
    installScreenHooks();
    tSessionSettings settings;
    const int32_t local = players->localPlayer();
    players->info(local)->credits = 5000;
    const uint16_t lab = createBuilding(19, local, 19, 15, true);
    const uint16_t trooper = localObjectOfType(2);
    ASSERT_TRUE(lab && trooper);
    DrivenInterface ui(dir.file("Veskarn.dat"));
    run(ui, 2, out);

    // Game speed one step up from the menu's speeds page.
    ASSERT_NO_FATAL_FAILURE(turnTo(ui, kMenuButton, 1, out));
    ASSERT_NO_FATAL_FAILURE(turnTo(ui, 178, 4, out));
    ASSERT_NO_FATAL_FAILURE(turnTo(ui, 217, 11, out));
    shot(ui, look, "menu.bmp");
    const int32_t speed = interf->gameSpeed;
    ASSERT_LT(speed, 4);
    pressHotspot(ui, 236);
    EXPECT_TRUE(runUntil(ui, 10, out, [&] { return interf->gameSpeed == speed + 1; })) << interf->gameSpeed;
    out.seen.push_back(uint32_t(interf->gameSpeed));
    ASSERT_NO_FATAL_FAILURE(turnTo(ui, 245, 4, out));
    ASSERT_NO_FATAL_FAILURE(turnTo(ui, 219, 1, out));
    pressHotspot(ui, 179);
    ASSERT_TRUE(runUntil(ui, 40, out, [] { return interf->menuState == MENU_CLOSED; }));

    // The pause button pauses; the pause key, its twin, lets the battle go on.
    ASSERT_GT(players->pauseTicksLeft(local), 0) << "the skirmish allows pauses";
    pressHotspot(ui, 171);
    EXPECT_TRUE(runUntil(ui, 10, out, [] { return batInfo->paused == 1; })) << "the game pauses";
    const size_t pausedAt = out.sums.size();
    ui.key(plat::DIK_PAUSE);
    EXPECT_TRUE(runUntil(ui, 10, out, [] { return batInfo->paused == 0; })) << "and goes on";
    out.seen.push_back(uint32_t(out.sums.size() - pausedAt));

    // The economy panel slides open and its research slider drops a step.
    pressHotspot(ui, 285);
    ASSERT_TRUE(runUntil(ui, 40, out, [] { return economy->panelState() == PANEL_OPEN; }));
    pressHotspot(ui, 283);
    EXPECT_EQ(economy->resSlider(), 90);
    EXPECT_TRUE(runUntil(ui, 12, out, [&] { return players->state(local)->res == 90; })) << players->state(local)->res;
    shot(ui, look, "economy.bmp");
    pressHotspot(ui, 286);
    ASSERT_TRUE(runUntil(ui, 40, out, [] { return economy->panelState() == PANEL_CLOSED; }));

    // A route of two waypoints from the route editor's tab, near the trooper.
    centreViewOn(objectPool[trooper].xCel, objectPool[trooper].yCel);
    ui.frame();
    pressHotspot(ui, 14);
    ASSERT_EQ(interf->interfaceMode, IMODE_ROUTES);
    const int ax = objectPool[trooper].xCel + 2, ay = objectPool[trooper].yCel, bx = ax + 3, by = ay + 2;
    ASSERT_NO_FATAL_FAILURE(onCell(ui, ax, ay));
    ASSERT_NO_FATAL_FAILURE(onCell(ui, bx, by));
    ASSERT_TRUE(runUntil(ui, 10, out, [&] { return routeTable.length(local, 0) == 2; })) << routeTable.length(local, 0);
    shot(ui, look, "routes.bmp");
    pressHotspot(ui, 13);
    ASSERT_NE(interf->interfaceMode, IMODE_ROUTES);
    // The trooper patrols it: the patrol button, then the route's end on the map.
    ASSERT_NO_FATAL_FAILURE(selectOne(ui, trooper));
    ui.sent.clear();
    ASSERT_NO_FATAL_FAILURE(press(ui, 21));
    EXPECT_EQ(interf->orderMode, 21);
    ASSERT_NO_FATAL_FAILURE(onCell(ui, bx, by));
    ASSERT_EQ(ui.sent.size(), 1u);
    EXPECT_EQ(ui.sent[0].order, ORDEM_PATROL);
    EXPECT_NE(ui.sent[0].path, PATH_NONE) << "the order names the route";
    EXPECT_TRUE(runUntil(ui, 10, out, [&] { return objectPool[trooper].order.order == ORDEM_PATROL; }));
    run(ui, 40, out);
    out.seen.push_back(uint32_t(objectPool[trooper].xCel << 8 | objectPool[trooper].yCel));

    // A research box, answered with its button.
    eventNotices().labStopped(lab, 0);
    ASSERT_EQ(messageBoxes->count(), 1);
    const int32_t research = messageBoxes->box(0).research;
    ASSERT_TRUE(runUntil(ui, 40, out, [] { return messageBoxes->state() == BOXST_OPEN; }));
    shot(ui, look, "box.bmp");
    {
        const tHotspot& h = hotspotLib->hotspot(BOXBTN_RESEARCH);
        click(ui, h.x + h.w / 2, h.y + h.h / 2);
    }
    EXPECT_TRUE(runUntil(ui, 10, out, [&] { return objectPool[lab].order.order == ORDEM_RESEARCH; }));
    EXPECT_EQ(objectPool[lab].order.obj, research);
    out.seen.push_back(uint32_t(research));
    run(ui, 40, out);

    // 1024x768 from the resolution page; the battle goes on.
    ASSERT_NO_FATAL_FAILURE(turnTo(ui, kMenuButton, 1, out));
    ASSERT_NO_FATAL_FAILURE(turnTo(ui, 178, 4, out));
    ASSERT_NO_FATAL_FAILURE(turnTo(ui, 215, 9, out));
    pressHotspot(ui, 228);
    pressHotspot(ui, 229);
    ASSERT_TRUE(runUntil(ui, 40, out, [&] { return ui.lib.width() == 1024; })) << ui.lib.width();
    EXPECT_EQ(appState.displayMode, 2);
    run(ui, 20, out);
    EXPECT_EQ(players->state(local)->res, 90) << "the session kept its state";
}

TEST_F(DrivenSession, MenuPauseEconomyRoutePatrolBoxAndResolutionTheSameWayTwice) {
    tOrdersPlayed first, second;
    ASSERT_NO_FATAL_FAILURE(play(first, true));
    ASSERT_NO_FATAL_FAILURE(play(second, false));
    EXPECT_EQ(first.sums, second.sums) << "the same input gives the same turns";
    EXPECT_EQ(first.seen, second.seen);
    for (const char* name : {"menu.bmp", "economy.bmp", "routes.bmp", "box.bmp"}) {
        const std::vector<uint8_t> bytes = testsupport::readBytes(dir.file(name));
        EXPECT_TRUE(validBmp(bytes, 800, 600)) << name;
        if (const char* keep = std::getenv("DRIVEN_SHOTS"))
            testsupport::writeFile(std::string(keep) + "/session-" + name, std::string(bytes.begin(), bytes.end()));
    }
}

}  // namespace

// --- the save dialog -----------------------------------------------------------------------

namespace {

class DrivenSaveDialog : public DrivenBattle {
protected:
    // The slide moves with the battle's clock, which the turns advance.
    bool openOn(DrivenInterface& ui, tPlayed& played, int page) {
        for (int k = 0; k < 40 && !(interf->menuState == MENU_OPEN && interf->menuPage == page); ++k) turns(ui, 1, played);
        return interf->menuState == MENU_OPEN && interf->menuPage == page;
    }
    // The name's characters and Enter reach the focused field as the window's character messages.
    static void typeName(DrivenInterface& ui, const std::string& text) {
        for (char c : text + '\r') windowProc({plat::MSG_CHAR, uintptr_t(uint8_t(c)), 0});
        ui.frame();
        ui.frame();
    }
    static uint64_t hashAtSave;
    static int32_t turnAtSave;
    static void (*saveGame)(const char*);
};
uint64_t DrivenSaveDialog::hashAtSave = 0;
int32_t DrivenSaveDialog::turnAtSave = 0;
void (*DrivenSaveDialog::saveGame)(const char*) = nullptr;

// The menu's save page takes a typed name and Enter; the save is written when
// its command's turn runs and its row shows; the load page's row and Load
// take the running battle back to that turn.
TEST_F(DrivenSaveDialog, ANameTypedOnTheSavePageIsSavedOnItsTurnAndTheLoadPageLoadsItBack) {
    const std::string folder = dir.file("Players/Player");
    ASSERT_TRUE(plat::createDirectories(folder));
    appState.playerName[0] = 0;
    currentSaveControl().setPlayerFolder(folder);
    ASSERT_NO_FATAL_FAILURE(load());
    DrivenInterface ui(dir.file("Veskarn.dat"));
    tPlayed played;
    turns(ui, 2, played);
    pressHotspot(ui, kMenuButton);
    ASSERT_TRUE(openOn(ui, played, 1));
    pressHotspot(ui, 176);
    ASSERT_TRUE(openOn(ui, played, 2)) << "page " << interf->menuPage;
    EXPECT_EQ(hotspotLib->focus(), 185) << "the name field takes the typing";
    EXPECT_EQ(hotspotLib->hotspot(188).hidden, 1) << "no saves, no rows";

    saveGame = multiHooks.saveGame;
    multiHooks.saveGame = [](const char* name) {
        hashAtSave = worldChecksum(), turnAtSave = multi->tickSyncAtual;
        saveGame(name);
    };
    const std::vector<uint16_t> emptyList = screenPixels(ui.lib);
    typeName(ui, "Outpost");
    turns(ui, 4, played);
    multiHooks.saveGame = saveGame;
    const tHotspot& row = hotspotLib->hotspot(188);
    EXPECT_TRUE(regionDiffers(emptyList, screenPixels(ui.lib), ui.lib.width(), row.x, row.y, row.w, row.h))
        << "the row shows the save's name";
    if (const char* keep = std::getenv("DRIVEN_SHOTS")) {
        ASSERT_EQ(ui.lib.saveBmp(std::string(keep) + "/save-page.bmp", {0, 0, 800, 600}), 1);
    }
    ASSERT_TRUE(plat::fileExists(folder + "/Outpost.SAV")) << "the command's turn wrote the save";
    EXPECT_EQ(hotspotLib->hotspot(188).hidden, 0) << "its row shows";
    EXPECT_EQ(hotspotLib->hotspot(189).hidden, 1);
    EXPECT_EQ(saveGameFeature->list(), std::vector<std::string>{"Outpost"});
    turns(ui, 10, played);
    ASSERT_NE(worldChecksum(), hashAtSave);

    pressHotspot(ui, 200);
    ASSERT_TRUE(openOn(ui, played, 1));
    pressHotspot(ui, 177);
    ASSERT_TRUE(openOn(ui, played, 3));
    pressHotspot(ui, 204);
    EXPECT_STREQ(saveGameFeature->name(), "Outpost");
    pressHotspot(ui, 202);
    EXPECT_EQ(multi->tickSyncAtual, turnAtSave);
    EXPECT_EQ(worldChecksum(), hashAtSave) << "the battle holds the saved state";
    turns(ui, 5, played);
    EXPECT_EQ(batInfo->quit, 0);
    EXPECT_GT(multi->tickSyncAtual, turnAtSave + 3) << "and goes on from it";
    pressHotspot(ui, 214);
    EXPECT_TRUE(openOn(ui, played, 1)) << "the menu slides on the restarted clock";
}

}  // namespace
