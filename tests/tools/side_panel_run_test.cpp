// The side panel of the demo battle on a headless screen: its frame and
// background from the demo's data, and with a unit selected the unit's
// portrait, title, lines and command buttons with their symbols.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/screen_hooks.h"
#include "app/selection_hooks.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "base/random.h"
#include "base/timer_lib.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/frame/battle_interface.h"
#include "battle/screen/battle_screen.h"
#include "battle/commands/running_battle.h"
#include "battle/panels/connection_panel.h"
#include "battle/screen/dirty_cells.h"
#include "battle/frame/interface_frame.h"
#include "battle/input/interface_modes.h"
#include "battle/input/mouse_input.h"
#include "battle/commands/multi.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "battle/panels/side_panel.h"
#include "battle/panels/unit_panel.h"
#include "battle/panels/unit_panel_rules.h"
#include "battle/panels/help_tips.h"
#include "demo_copy.h"
#include "demo_side_panel.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "engine/tooltip_lib.h"
#include "frontend/game_setup_fill.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "platform/window.h"
#include "sim/battle_runner.h"
#include "test_support.h"
#include "world/player_table.h"
#include "world/combat/ability_handlers.h"
#include "world/economy/research_tree.h"
#include "world/life/object_creation.h"
#include "world/orders/order_handlers.h"
#include "world/sight/lista.h"

namespace {

constexpr int kSizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};

// The demo skirmish on the screen of the display mode the test names, with
// the game's screen hooks.
class SidePanelRun : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
        installScreenHooks();
        installSelectionHooks();
        tGameSetup setup = {};
        setup.randomSeed = int32_t(cRandom::kInitialSeed);
        ASSERT_TRUE(setupDefaultSkirmish(dir.file("Maps/Skirmish.MAP").c_str(), "Player", "Computer", setup));
        tBattleEnvironment env;
        env.installFolder = dir.path().c_str();
        ASSERT_TRUE(runner.load(setup, env, error)) << error;
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("side panel", plat::defaultWindowProc));
        savedMode = appState.displayMode;
        mode = GetParam();
        appState.displayMode = mode;
        dataFilePath = dir.file("Veskarn.dat");
        ASSERT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
        ASSERT_EQ(lib.setDisplayMode(640, 480, 16), 1);
        ASSERT_EQ(input.init(&lib, battleTimer(), 0), 1);
        hot.init(&lib, &input, &fonts, battleTimer());
        graphicsLib = &lib, fontLib = &fonts, hotspotLib = &hot, constants = &table, inputLib = &input;
        tooltipLib = &tips;
        // The game's texts, as the program loads them at start.
        savedStrings = strings;
        ASSERT_EQ(texts.load(dataFilePath, "[STRING]"), 1);
        strings = &texts;
        openBattleScreen();
        opened = true;
        ASSERT_NE(battleScreen(), nullptr);
        ASSERT_EQ(lib.width(), kSizes[mode][0]);
    }
    void TearDown() override {
        if (opened) {
            const tBattleInterfaceLibs libs = processInterfaceLibs();
            releaseBattleTables(libs);
            closeBattleScreen();
            closeBattleInterface(libs);
        }
        graphicsLib = nullptr, fontLib = nullptr, hotspotLib = nullptr, constants = nullptr, inputLib = nullptr;
        tooltipLib = nullptr;
        strings = savedStrings;
        texts.release();
        dataFilePath.clear();
        appState.displayMode = savedMode;
        hot.release();
        input.release();
        fonts.release();
        lib.release();
        selectionHooks = savedSelection;
        plat::destroyWindow();
        plat::quitVideo();
    }
    // One frame of the windowed battle's pass after a game turn.
    void turn() {
        runner.runTurn();
        frame();
    }
    void frame() {
        plat::Message m;
        while (plat::peekMessage(m) && plat::getMessage(m)) plat::dispatchMessage(m);
        readMouseInput();
        runInterfaceFrame();
        if (interf->pendingOrder.order) sent.push_back(interf->pendingOrder);
        multi->sendLocalCommands();
        if (sidePanel) sidePanel->update();
        drawBattleScreenWith(*lista);
    }
    // The cursor steered to (x, y) (the window may scale mouse counts), a
    // frame after each step.
    void moveTo(int x, int y) {
        for (int tries = 0; tries < 12 && (input.cursorX() != x || input.cursorY() != y); ++tries) {
            const auto step = [](int d) { return d == 0 ? 0 : std::abs(d) < 2 ? d : d * 4 / 5; };
            plat::injectMouseMotion(step(x - input.cursorX()), step(y - input.cursorY()));
            frame();
        }
        ASSERT_EQ(input.cursorX() * 10000 + input.cursorY(), x * 10000 + y);
    }
    // Then a click of `button` (1 left, 3 right) there.
    void click(int x, int y, int button = 1) {
        ASSERT_NO_FATAL_FAILURE(moveTo(x, y));
        plat::injectMouseButton(button, true);
        frame();
        plat::injectMouseButton(button, false);
        frame();
    }
    void press(int id) {
        const tHotspot& h = hot.hotspot(id);
        ASSERT_TRUE(sidePanel->shows(uint16_t(id))) << "button " << id;
        ASSERT_NO_FATAL_FAILURE(click(h.x + h.w / 2, h.y + h.h / 2));
    }
    uint16_t pixel(int x, int y) { return lib.screen().pixel(x, y); }
    std::vector<uint16_t> area(int x, int y, int w, int h) {
        std::vector<uint16_t> out;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) out.push_back(pixel(xx, yy));
        return out;
    }
    // Saves the screen as <name><width>.bmp; DRIVEN_SHOTS=folder keeps a copy.
    void shoot(const char* name) {
        const std::string shot = std::string(name) + std::to_string(kSizes[mode][0]) + ".bmp";
        ASSERT_EQ(lib.saveBmp(dir.file(shot), {0, 0, kSizes[mode][0], kSizes[mode][1]}), 1);
        if (const char* keep = std::getenv("DRIVEN_SHOTS")) {
            const std::vector<uint8_t> bytes = testsupport::readBytes(dir.file(shot));
            testsupport::writeFile(std::string(keep) + "/" + shot, std::string(bytes.begin(), bytes.end()));
        }
    }
    int32_t constant(int n) { return constants->value32(n); }
    static int lowHalf(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
    static int highHalf(int32_t v) { return int16_t(uint32_t(v) >> 16); }

    testsupport::TempDir dir;
    std::string error;
    BattleRunner runner;
    cGraphicsLib lib;
    cFontLib fonts;
    cHotspotLib hot;
    cConstTable table;
    cInputLib input;
    cTooltipLib tips;
    cStringTable texts;
    cStringTable* savedStrings = nullptr;
    int32_t savedMode = 0;
    int mode = 0;
    bool opened = false;
    tSelectionHooks savedSelection = selectionHooks;
    std::vector<tOrder> sent;  // the orders the frames gave, in order
};

uint16_t localUnitOfType(int32_t type) {
    for (uint16_t id = 1; id < kObjectPoolSize; ++id)
        if (objectLists->isLive(id) && objectPool[id].tipo == type && objectPool[id].player == players->localPlayer())
            return id;
    return 0;
}

TEST_P(SidePanelRun, ASelectedUnitShowsItsPortraitLinesAndCommandButtonsInTheFramedPanel) {
    const int side = players->info(PLAYER_LOCAL)->side;
    const tDemoPanelPlace place = demoPanelPlace(mode);
    for (int t = 0; t < 3; ++t) turn();
    // The frame's top left corner and the panel's background, from the data.
    const int fx = lowHalf(constant(71)), fy = highHalf(constant(71));
    EXPECT_EQ(fx * 10000 + fy, place.x * 10000 + place.unitY);
    EXPECT_EQ(pixel(fx, fy), demoPanelColour(side, 100)) << "the frame's edge";
    EXPECT_EQ(pixel(fx + 1, fy + 12), demoPanelColour(side, 100)) << "its left edge runs down";
    // Between the progress line and the queue slots: the frame's bottom row holds its buttons.
    const uint16_t background = pixel(fx + 30, fy + 216);
    EXPECT_TRUE(background == demoPanelColour(side, 9) || background == demoPanelColour(side, 14)) << background;
    const int portraitX = lowHalf(constant(48)), portraitY = highHalf(constant(48));
    const std::vector<uint16_t> emptyPortrait = area(portraitX, portraitY, 40, 32);
    const std::vector<uint16_t> emptyTitle = area(fx + 8, highHalf(constant(64)), 128, 10);
    const std::vector<uint16_t> emptyLine = area(lowHalf(constant(55)), highHalf(constant(55)), constant(61), 10);

    // A trooper selected: its portrait, title and lines, and its command page.
    const uint16_t trooper = localUnitOfType(2);
    ASSERT_NE(trooper, 0);
    setSelection(&trooper, 1, false);
    for (int t = 0; t < 3; ++t) turn();
    ASSERT_EQ(interf->interfaceMode, IMODE_UNIT_PANEL);
    EXPECT_NE(area(portraitX, portraitY, 40, 32), emptyPortrait) << "the portrait";
    EXPECT_NE(area(fx + 8, highHalf(constant(64)), 128, 10), emptyTitle) << "the title";
    ASSERT_GT(unitPanel->lineCount, 0);
    const tHotspot& line = hot.hotspot(kHotLineFirst);
    EXPECT_FALSE(line.disabled);
    EXPECT_EQ(pixel(line.x, line.y), demoPanelColour(side, 90)) << "the first line's slot is lit";
    ASSERT_NE(line.text, nullptr);
    EXPECT_GT(std::strlen(line.text), 1u) << "its hover text";
    EXPECT_NE(area(lowHalf(constant(55)), highHalf(constant(55)), constant(61), 10), emptyLine) << "the first line's text";
    int buttons = 0;
    for (int id = 17; id <= 158; ++id) {
        if (!sidePanel->shows(uint16_t(id))) continue;
        const tHotspot& b = hot.hotspot(id);
        ++buttons;
        EXPECT_EQ(pixel(b.x, b.y), demoPanelColour(side, 90)) << "button " << id << "'s face";
        // The symbol: the button's middle differs from its plain face.
        EXPECT_NE(area(b.x + 2, b.y + 2, b.w - 4, b.h - 4), std::vector<uint16_t>(size_t((b.w - 4) * (b.h - 4)), pixel(b.x + 3, b.y + 3)))
            << "button " << id << "'s symbol";
    }
    EXPECT_GE(buttons, 4) << "the trooper's command page";
    ASSERT_NO_FATAL_FAILURE(shoot("panel"));

    // The advanced settings: the page takes the grid's place; its plus button
    // raises the percentage its slider shows.
    const std::vector<uint16_t> emptySlider = area(hot.hotspot(344).x, hot.hotspot(344).y, hot.hotspot(344).w, hot.hotspot(344).h);
    ASSERT_NO_FATAL_FAILURE(press(28));
    ASSERT_EQ(sidePanel->page(), SIDEPAGE_SETTINGS);
    const int32_t percent = unitPanel->settingPercent;
    ASSERT_LT(percent, 100);
    const tHotspot& slider = hot.hotspot(344);
    EXPECT_NE(area(slider.x, slider.y, slider.w, slider.h), emptySlider) << "the slider";
    for (int id : {342, 343, 345, 346, 349, 350, 351})
        EXPECT_EQ(pixel(hot.hotspot(id).x, hot.hotspot(id).y), demoPanelColour(side, 90)) << "button " << id << "'s face";
    const std::vector<uint16_t> before = area(slider.x, slider.y, slider.w, slider.h);
    for (int k = 0; k < 4; ++k) ASSERT_NO_FATAL_FAILURE(press(342));
    EXPECT_EQ(unitPanel->settingPercent, percent + 20);
    EXPECT_NE(area(slider.x, slider.y, slider.w, slider.h), before) << "the slider follows";
    // The switch's hover text names its state in words, and follows it.
    const std::string switchText = hot.hotspot(348).text ? hot.hotspot(348).text : "";
    EXPECT_EQ(switchText.find("Text "), std::string::npos) << switchText;
    ASSERT_NO_FATAL_FAILURE(press(348));
    EXPECT_NE(std::string(hot.hotspot(348).text ? hot.hotspot(348).text : ""), switchText);
    // The slider labels the page draws are the game's texts, not stand-ins.
    for (int text : {273, 274}) EXPECT_NE(std::string((*strings)[text]), "Text " + std::to_string(text));
    ASSERT_NO_FATAL_FAILURE(shoot("settings"));
    ASSERT_NO_FATAL_FAILURE(press(351));
    EXPECT_NE(sidePanel->page(), SIDEPAGE_SETTINGS) << "back to the trooper's commands";
}

// Resting the cursor on a command button shows its hover text in a framed
// box over the view once the show delay has passed; it lingers after the
// cursor leaves, then goes. The battle's clock is held and stepped by hand.
TEST_P(SidePanelRun, ACommandButtonShowsItsHoverTextAfterTheCursorRestsOnIt) {
    const uint16_t trooper = localUnitOfType(2);
    ASSERT_NE(trooper, 0);
    setSelection(&trooper, 1, false);
    for (int t = 0; t < 3; ++t) turn();
    ASSERT_TRUE(sidePanel->shows(17));
    cTimerLib* clock = battleTimer();
    ASSERT_NE(clock, nullptr);
    clock->stop();
    const tHotspot& move = hot.hotspot(17);
    ASSERT_NO_FATAL_FAILURE(moveTo(move.x + move.w / 2, move.y + move.h / 2));
    clock->setTicks(clock->getTicks() + 59);
    frame();
    EXPECT_FALSE(tips.shown()) << "shown before the cursor rested 60 ticks";
    clock->setTicks(clock->getTicks() + 1);
    frame();
    ASSERT_TRUE(tips.shown());
    EXPECT_STREQ(tips.line(0), "Move");
    // On the screen: the white frame and the dark fill above the button,
    // inside the view, with the text's pixels in it.
    const cTooltipLib::tRect4 box = tips.box();
    const tScreenMode& view = screenModeFor(mode);
    EXPECT_LT(box.bottom, move.y);
    EXPECT_GE(box.left, view.viewX);
    EXPECT_LT(box.right, view.viewX + view.viewWidth);
    EXPECT_EQ(pixel(box.left, box.top), 0xFFFF);
    EXPECT_EQ(pixel(box.right, box.bottom), 0xFFFF);
    EXPECT_EQ(pixel(box.left + 2, box.bottom - 2), 0x2104);
    int lit = 0;
    for (int y = box.top + 2; y < box.bottom - 1; ++y)
        for (int x = box.left + 2; x < box.right - 1; ++x) lit += pixel(x, y) != 0x2104;
    EXPECT_GT(lit, 10) << "the text";
    ASSERT_NO_FATAL_FAILURE(shoot("tooltip"));
    // Off the buttons the box stays for 120 ticks, then goes.
    ASSERT_NO_FATAL_FAILURE(moveTo(view.viewX + view.viewWidth / 3, view.viewHeight / 2));
    clock->setTicks(clock->getTicks() + 60);
    frame();
    EXPECT_TRUE(tips.shown()) << "lingers";
    clock->setTicks(clock->getTicks() + 60);
    frame();
    EXPECT_FALSE(tips.shown());
    clock->start();
}

// A unit or building of `type` for the local player, on free cells near
// its trooper.
uint16_t spawnNearTrooper(int32_t type) {
    const uint16_t trooper = localUnitOfType(2);
    if (!trooper) return 0;
    const bool building = typeInfoOrEmpty(type).kind == TYPEKIND_BUILDING;
    for (int d = 2; d < 12; ++d) {
        const int x = objectPool[trooper].xCel + d, y = objectPool[trooper].yCel + (building ? 4 : 1);
        tUnitSpawn spawn;
        spawn.type = type, spawn.player = players->localPlayer(), spawn.x = x, spawn.y = y;
        if (const uint16_t id = building ? createBuilding(type, spawn.player, x, y, true) : createUnit(spawn)) return id;
    }
    return 0;
}

// The engineer's second build page has no button where the one that opens
// it stood: the hover text shown over that button leaves the screen with
// the page change, where it lay over the view as well as over the panel.
TEST_P(SidePanelRun, AHoverTextLeavesTheScreenWhenItsButtonOpensAnotherPage) {
    const uint16_t engineer = spawnNearTrooper(0);
    ASSERT_NE(engineer, 0);
    setSelection(&engineer, 1, false);
    for (int t = 0; t < 3; ++t) turn();
    ASSERT_TRUE(sidePanel->shows(32));
    cTimerLib* clock = battleTimer();
    ASSERT_NE(clock, nullptr);
    clock->stop();
    const tHotspot& button = hot.hotspot(32);
    ASSERT_NO_FATAL_FAILURE(moveTo(button.x + button.w / 2, button.y + button.h / 2));
    clock->setTicks(clock->getTicks() + 60);
    frame();
    ASSERT_TRUE(tips.shown());
    const cTooltipLib::tRect4 box = tips.box();
    EXPECT_LT(box.left, screenModeFor(mode).viewX + screenModeFor(mode).viewWidth - 144) << "reaches over the view";
    ASSERT_EQ(pixel(box.left, box.top), 0xFFFF);
    plat::injectMouseButton(1, true);
    frame();
    plat::injectMouseButton(1, false);
    frame();
    ASSERT_EQ(sidePanel->page(), 3);
    ASSERT_FALSE(sidePanel->shows(32));
    for (int k = 0; k < 3; ++k) frame();
    EXPECT_FALSE(tips.shown());
    int white = 0, fill = 0;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) {
            if (std::abs(x - input.cursorX()) < 24 && std::abs(y - input.cursorY()) < 32) continue;
            white += pixel(x, y) == 0xFFFF, fill += pixel(x, y) == 0x2104;
        }
    EXPECT_EQ(white, 0) << "the box's frame";
    EXPECT_EQ(fill, 0) << "the box's fill";
    clock->start();
}

// With nothing selected the panel lists the objectives. A text wider than
// the objectives' column goes on in rows below, every word of it shown, and
// no row runs past the column; the next objective follows its last row.
TEST_P(SidePanelRun, ALongObjectiveIsBrokenIntoRowsInsideThePanel) {
    const int32_t local = players->localPlayer();
    players->setObjectiveText("Hold the ford east of the river until the relief column comes, within three minutes.", 0, local);
    players->setObjectiveStatus(3, 0, local);
    players->setObjectiveText("Keep the Headquarters.", 1, local);
    players->setObjectiveStatus(3, 1, local);
    setSelection(nullptr, 0, false);
    for (int t = 0; t < 3; ++t) turn();
    const int valueX = lowHalf(constant(92)), valueY = highHalf(constant(92)), width = constant(95);
    const int panelRight = lowHalf(constant(40)) + lowHalf(constant(41));
    const int frameBottom = highHalf(constant(71)) + 240;
    // The runs of scan lines with text in the objectives' column: one a row.
    int runs = 0, pastTheColumn = 0;
    bool inRun = false;
    for (int y = valueY; y < frameBottom; ++y) {
        int lit = 0;
        for (int x = valueX; x < valueX + width; ++x) lit += pixel(x, y) == 0xFFFF;
        for (int x = valueX + width; x < panelRight - 4; ++x) pastTheColumn += pixel(x, y) == 0xFFFF;
        runs += lit > 0 && !inRun;
        inRun = lit > 0;
    }
    EXPECT_GE(runs, 5) << "the first objective's rows and the second's";
    EXPECT_EQ(pastTheColumn, 0) << "a row runs past the column";
    ASSERT_NO_FATAL_FAILURE(shoot("objectives"));
}

// The charges and reserves the simulation keeps show as lines of the
// selected unit or building, with their icons, once their research is done.
TEST_P(SidePanelRun, ChargesShieldsAndReservesShowAsInformationLines) {
    struct Case {
        int32_t type, research, label, icon;
        uint16_t field;
        int32_t value;
        const char* shown;
    };
    const int32_t hq = 12;  // the headquarters' work charge
    const Case cases[] = {
        {2, 31, 139, 4, OFS_SABOTAGE_CHARGE, 37 << 16, "37%"},
        {6, 42, 147, 14, OFS_ARMOUR_CHARGE, 9 << 16, nullptr},
        {8, 34, 151, 17, OFS_STRIKE_CHARGE, kFullCharge, "Full"},
        {27, 112, 190, 41, 0, 0, nullptr},
        {34, 118, 189, 47, OFS_AMPLIFY_CHARGE, 64 << 16, nullptr},
        {35, -1, 199, 50, OFS_ARMOUR_CHARGE, 5 << 16, nullptr},
        {hq, 26, 108, 32, OFS_MISSILE_CHARGE, 21 << 16, "21%"},
    };
    const int32_t local = players->localPlayer();
    for (int t = 0; t < 2; ++t) turn();
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        const uint16_t id = spawnNearTrooper(c.type);
        ASSERT_NE(id, 0);
        if (c.research >= 0)
            for (int32_t state : {RSTATE_ALLOW, RSTATE_COMPLETE}) researchTree->setResearchState(c.research, state, local);
        setSelection(&id, 1, false);
        turn();
        if (c.field) objectPool[id].set<int32_t>(c.field, c.value);
        frame();
        int k = 0;
        while (k < unitPanel->lineCount && unitPanel->lineIcon[k] != c.icon) ++k;
        ASSERT_LT(k, unitPanel->lineCount) << "no line with icon " << c.icon;
        const tHotspot& line = hot.hotspot(kHotLineFirst + k);
        EXPECT_STREQ(line.text, (*strings)[c.label]);
        EXPECT_STRNE(unitPanel->lineValue[k], "") << "its value";
        EXPECT_STRNE(unitPanel->lineValue[k], (*strings)[206]) << "an available line";
        if (c.shown) {
            EXPECT_STREQ(unitPanel->lineValue[k], c.shown);
        }
        // On the screen: the slot is lit, its icon and its value drawn.
        EXPECT_FALSE(line.disabled);
        const std::vector<uint16_t> slot = area(line.x, line.y, line.w, line.h);
        EXPECT_GT(std::count_if(slot.begin(), slot.end(), [&](uint16_t p) { return p != slot.front(); }), 20);
        const std::vector<uint16_t> icon = area(line.x + 1, line.y + 1, 20, 12);
        EXPECT_NE(icon, std::vector<uint16_t>(icon.size(), icon.front())) << "the icon";
    }
    ASSERT_NO_FATAL_FAILURE(shoot("lines"));
}

// F2 lists the shortcut keys in the command grid's place, each row inside
// the panel; the arrows scroll it; the help button starts help mode.
TEST_P(SidePanelRun, F2ListsTheKeysInThePanelAndTheHelpButtonStartsHelpMode) {
    const tDemoHelpKeyColumns columns = demoHelpKeyColumns(mode);
    const tDemoPanelPlace place = demoPanelPlace(mode);
    for (int t = 0; t < 3; ++t) turn();
    const int rowsX = lowHalf(constant(40)), rowsW = lowHalf(constant(41)), rowH = constant(212);
    const std::vector<uint16_t> empty = area(rowsX, columns.rowsTop, rowsW, 6 * rowH);
    plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_F2));
    frame();
    ASSERT_EQ(sidePanel->page(), SIDEPAGE_HELP_KEYS);
    turn();
    EXPECT_NE(area(rowsX, columns.rowsTop, rowsW, 6 * rowH), empty) << "the rows";
    ASSERT_GT(unitPanel->helpKeyCount, 6) << "a list that scrolls";
    // Every entry's three fields stay in their columns and inside the panel.
    cStringTable keys;
    ASSERT_EQ(keys.load(dataFilePath, "[HELP_KEY]"), 1);
    ASSERT_EQ(keys.count(), unitPanel->helpKeyCount);
    for (int32_t e = 0; e < keys.count(); ++e) {
        const tHelpKeyFields f = splitHelpKeyRow(keys[e]);
        const int key = fonts.textWidth(0, f.key.c_str()), middle = fonts.textWidth(0, f.middle.c_str());
        const int description = fonts.textWidth(0, f.description.c_str());
        EXPECT_GE(columns.keyRight - key, place.x + 2) << f.key;
        if (!f.middle.empty()) {
            EXPECT_GT(columns.middleCentre - middle / 2, columns.keyRight) << f.middle;
            EXPECT_LT(columns.middleCentre + (middle + 1) / 2, columns.descriptionLeft) << f.middle;
        }
        EXPECT_LE(columns.descriptionLeft + description, columns.scrollLeft - 1) << f.description;
    }
    ASSERT_NO_FATAL_FAILURE(press(409));
    EXPECT_EQ(unitPanel->helpKeyScroll, 1);
    EXPECT_GT(unitPanel->helpKeyThumb, 0);
    ASSERT_NO_FATAL_FAILURE(shoot("keys"));
    ASSERT_NO_FATAL_FAILURE(press(408));
    EXPECT_EQ(unitPanel->helpKeyScroll, 0);
    EXPECT_EQ(unitPanel->helpKeyThumb, 0);
    // The help button, with its caption over its face: help mode waits for the next press.
    ASSERT_NE(helpTips, nullptr);
    const tHotspot& help = hot.hotspot(172);
    EXPECT_NE(area(help.x + 2, help.y + 2, help.w - 4, help.h - 4),
              std::vector<uint16_t>(size_t((help.w - 4) * (help.h - 4)), pixel(help.x + 3, help.y + 3)))
        << "the caption";
    ASSERT_NO_FATAL_FAILURE(click(hot.hotspot(172).x + 4, hot.hotspot(172).y + 4));
    EXPECT_EQ(helpTips->mode(), HELP_CHOOSING);
}

// The panel stands over the map's right columns: a click on its background
// belongs to no cell, while the open view still takes orders.
TEST_P(SidePanelRun, ARightClickOnThePanelsBackgroundGivesNoOrderWhileOneOnTheViewDoes) {
    const tDemoPanelPlace place = demoPanelPlace(mode);
    const uint16_t trooper = localUnitOfType(2);
    ASSERT_NE(trooper, 0);
    setSelection(&trooper, 1, false);
    for (int t = 0; t < 3; ++t) turn();
    // The panel's left edge and the gap between the minimap and the command
    // grid hold no control.
    const int gap = highHalf(constant(199)) - 3;
    for (const auto& [x, y] : {std::pair{place.x, place.screenHeight / 2}, std::pair{place.x + 70, gap}}) {
        ASSERT_NO_FATAL_FAILURE(click(x, y, 3));
        EXPECT_EQ(mouseState.hotspotUnder, NO_HOTSPOT) << x << "," << y;
        EXPECT_EQ(mouseState.hitKind, HIT_NONE) << x << "," << y;
        EXPECT_TRUE(sent.empty()) << "an order from " << x << "," << y << " to cell " << int(sent.front().x) << "," << int(sent.front().y);
        sent.clear();
    }
    // The view's column just left of the panel is map: a point there over
    // bare ground (no object stands within a cell or two) takes a move.
    const cVideoControl& v = *battleScreen();
    const int cellX = v.scrollCellX + (place.x - 1 - v.viewX) / kScreenCellWidth;
    int y = -1;
    for (int row = 1; row + 1 < v.rows && y < 0; ++row) {
        bool bare = true;
        for (uint16_t id = objectLists->topoAllocUnit(); id != 0 && bare; id = objectLists->link(id))
            bare = std::abs(objectPool[id].xCel - cellX) > 1 || std::abs(objectPool[id].yCel - (v.scrollCellY + row)) > 2;
        if (bare) y = row * kScreenCellHeight + kScreenCellHeight / 2;
    }
    ASSERT_GE(y, 0) << "no bare ground beside the panel";
    ASSERT_NO_FATAL_FAILURE(click(place.x - 1, y, 3));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].order, ORDEM_MOVE);
}

tLatencyRow laggingRows[2];
int laggingRowSource(tLatencyRow* out) {
    std::memcpy(out, laggingRows, sizeof laggingRows);
    return 2;
}

// Lagging players show the connection panel over the map: whole, in the
// view and left of the side panel, whatever the mode.
TEST_P(SidePanelRun, TheConnectionPanelShowsWholeLeftOfTheSidePanel) {
    installScreenHooks();
    const int32_t other = players->localPlayer() == 0 ? 1 : 0;
    laggingRows[0] = tLatencyRow{"Computer of the far north", 1300, uint8_t(other), 1, 2, 0};
    laggingRows[1] = tLatencyRow{"Lost", 12000, uint8_t(other), 100, 3, 1};
    ASSERT_NE(connectionPanel, nullptr);
    connectionPanel->setRowSource(laggingRowSource);
    for (int t = 0; t < 3; ++t) turn();
    ASSERT_TRUE(connectionPanel->shown());
    const cConnectionPanel& c = *connectionPanel;
    EXPECT_GE(c.x(), battleScreen()->viewX);
    EXPECT_LE(c.x() + c.width(), demoPanelPlace(mode).x) << "its right edge at " << c.x() + c.width();
    EXPECT_GT(c.y(), 0);
    EXPECT_LE(c.y() + c.height(), kSizes[mode][1]);
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, SidePanelRun, ::testing::Values(0, 1, 2));

}  // namespace
