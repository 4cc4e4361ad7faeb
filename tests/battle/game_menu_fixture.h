// A battle interface without a screen for the game menu, the frame buttons
// and the economy panel: the view of interface_fixture.h, two players (0 the
// local one), the battle block, a constants table with the menu's places and
// slide speed, the texts the refusals show and the player's settings.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/player_settings.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/frame/game_menu.h"
#include "battle/screen/message_lines.h"
#include "battle/input/mouse_input.h"
#include "data_file_writer.h"
#include "global_heap.h"
#include "interface_fixture.h"
#include "test_support.h"
#include "world/player_table.h"

// Stands in for the running battle around the game menu by pointing the interface's globals at
// members of the fixture. SetUp fills them and leaves the menu closed; TearDown undoes this,
// restoring appState, strings and constants from saved copies and setting players, batInfo and
// messageLines to null. A test places a click with click or noClick, moves the menu on with
// runGameMenu or openPage, and then reads pending and messages.
class MenuFixture : public testing::Test {
protected:
    static constexpr int32_t kClosedTop = 480, kOpenTop = 300, kSlideSpeed = 2, kPanelSlide = 96, kPanelRows = 4;

    void SetUp() override {
        ensureHeap();
        // The copy is taken before the fields below are changed, so TearDown can put the whole
        // struct back.
        savedApp_ = std::make_unique<tAppState>(appState);
        appState.gameSetup.singlePlayer = 1;
        appState.gameSetup.pauseRule = 1;
        appState.displayMode = 0;
        appState.has800x600 = 1;
        appState.has1024x768 = 0;
        appState.brightness = 4;
        loadTables();
        ASSERT_EQ(table_.allocate(2), 1);
        table_.setLocal(0, 0);
        players = &table_;
        resetBatInfo(info_);
        batInfo = &info_;
        messageLines = &lines_;
        std::memset(&settings_, 0, sizeof settings_);
        settingsOf() = &settings_;
        gameMenuHooks = {};
        // The lambda captures nothing, so it reaches the fixture's settings through the static
        // pointer that settingsOf returns.
        gameMenuHooks.settings = [] { return settingsOf(); };
        gameMenuHooks.applySetting = [](int32_t) {};
        view.view->menuTop = view.view->menuTargetTop = kClosedTop;
        mouseState = tMouseState{};
        takeRestartRequest();
    }
    void TearDown() override {
        mouseState = tMouseState{};
        gameMenuHooks = {};
        messageLines = nullptr;
        batInfo = nullptr;
        players = nullptr;
        strings = savedStrings_;
        constants = savedConstants_;
        appState = *savedApp_;
    }

    static tPlayerSettings*& settingsOf() {
        static tPlayerSettings* s = nullptr;
        return s;
    }
    // Writes both sections to a temporary file and loads them back through the tables' own load,
    // then saves the old globals just before replacing them.
    void loadTables() {
        std::vector<std::string> texts(600, "");
        texts[75] = "PAUSED";
        texts[358] = "No pause time left";
        texts[443] = "Pausing is off";
        std::vector<int32_t> values(300, 0);
        values[6] = kPanelRows;
        values[7] = kPanelSlide;
        // The table holds the tops shifted left by 16, while the view's menuTop takes the plain
        // number: 480 is stored here as 31457280.
        values[10] = kClosedTop << 16;
        for (int e = 11; e <= 22; ++e) values[size_t(e)] = kOpenTop << 16;
        values[23] = kClosedTop << 16;
        values[45] = kSlideSpeed;
        values[232] = -1, values[235] = -1, values[236] = -1, values[237] = -1;
        DataFileWriter data;
        data.addSection("[STRING]", buildStringSection(texts));
        data.addSection("[CONST]", buildConstSection(values));
        ASSERT_TRUE(data.write(dir_.file("tables.dat")));
        ASSERT_EQ(texts_.load(dir_.file("tables.dat"), "[STRING]"), 1);
        ASSERT_EQ(table32_.load(dir_.file("tables.dat"), "[CONST]"), 1);
        savedStrings_ = strings;
        savedConstants_ = constants;
        strings = &texts_;
        constants = &table32_;
    }
    void click(int hotspot, int32_t xPercent = 0) {
        mouseState.clickKind = CLICK_HOTSPOT;
        mouseState.event.hotspot = hotspot;
        mouseState.event.xPercent = xPercent;
    }
    void noClick() { mouseState = tMouseState{}; }
    // Opens page `page` and runs the slide to its end.
    void openPage(int32_t page, int32_t& now) {
        openMenuPage(page);
        // At most 200 steps of 10 are run, so a menu that never opens fails the assertion below
        // instead of hanging the test. The time is the caller's own variable and stays advanced,
        // which lets the test go on from there.
        for (int i = 0; i < 200 && view.view->menuState != MENU_OPEN; ++i) runGameMenu(now += 10);
        ASSERT_EQ(view.view->menuState, MENU_OPEN);
    }
    const uint8_t* pending() const { return view.view->pendingSystemCommand.bytes; }
    int messages() const { return lines_.count(); }

    InterfaceView view;
    cPlayerTable table_;
    tBatInfo info_{};
    cMessageLines lines_;
    tPlayerSettings settings_{};
    testsupport::TempDir dir_;
    cStringTable texts_;
    cConstTable table32_;
    cStringTable* savedStrings_ = nullptr;
    cConstTable* savedConstants_ = nullptr;
    std::unique_ptr<tAppState> savedApp_;
};
