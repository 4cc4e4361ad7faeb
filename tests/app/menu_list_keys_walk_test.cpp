// The menu's lists taken by the keys on the player's road: on "Choose a map"
// the arrows, Page Up, Page Down, Home and End move the highlight that the
// screen shows, and Enter takes the highlighted map into the skirmish set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "demo_copy.h"
#include "engine/graphics_lib.h"
#include "frontend/list_box.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "test_support.h"

// Named: the unity build puts this file beside the other walks.
namespace menu_list_keys_walk {

void press(int dik) { plat::injectKey(plat::sdlScancodeFromDik(dik)); }

constexpr int kSettlePasses = 6;  // a key is read and its frame drawn within these
constexpr int kGiveUpPasses = 3000;

const int kKeys[] = {plat::DIK_DOWN, plat::DIK_DOWN, plat::DIK_UP, plat::DIK_END,
                     plat::DIK_HOME, plat::DIK_NEXT, plat::DIK_PRIOR, plat::DIK_DOWN};

struct KeyWalk {
    int screen = -1, passesOnScreen = 0, passes = 0;
    size_t keysSent = 0;
    int mapCount = 0, visibleRows = 0;
    std::vector<int> shownRows;  // the highlighted row the screen showed after each key
    std::string highlightedText;   // the row's text when Enter was pressed
    std::string chosenMap;       // the map the skirmish set-up took
} keyWalk;

// The row whose text the screen draws in the selected colour; -1 when none.
int highlightedRowOnScreen(const cListBox& list) {
    const cSurface& screen = graphicsLib->screen();
    int shown = -1;
    for (int row = 0; row < list.visibleRows; ++row) {
        int pixels = 0;
        for (int y = list.listY + row * list.rowHeight; y < list.listY + (row + 1) * list.rowHeight; ++y)
            for (int x = list.listX; x < list.listX + list.listW; ++x)
                pixels += screen.pixel(x, y) == list.r.selectedColour ? 1 : 0;
        if (pixels > 0) shown = shown < 0 ? list.firstRow + row : -2;  // -2: two rows lit
    }
    return shown;
}

void leaveGame(cMenu& m) {
    appState.appMode = APP_MODE_EXIT;
    m.changeScreen(SCREEN_LEAVE);
}

void walkMapListByKeys(cMenu& m) {
    KeyWalk& w = keyWalk;
    if (++w.passes > kGiveUpPasses) return leaveGame(m);
    if (m.currentScreen != w.screen) w.screen = m.currentScreen, w.passesOnScreen = 0;
    if (++w.passesOnScreen % kSettlePasses != 0) return;
    switch (m.currentScreen) {
        case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
        case SCREEN_MAIN: press(plat::DIK_S); break;
        case SCREEN_SINGLE: press(plat::DIK_K); break;
        case SCREEN_MAP_SINGLE:
            w.mapCount = mapBrowser->list.count(), w.visibleRows = mapBrowser->visibleRows;
            if (w.keysSent > 0) w.shownRows.push_back(highlightedRowOnScreen(*mapBrowser));
            if (w.keysSent < std::size(kKeys)) {
                press(kKeys[w.keysSent++]);
            } else {
                char text[128] = {};
                mapBrowser->getSelected(text);
                w.highlightedText = text;
                press(plat::DIK_RETURN);
            }
            break;
        case SCREEN_SKIRMISH:
            w.chosenMap = appState.gameSetup.mapFile;
            leaveGame(m);
            break;
        default: break;
    }
}

class MenuListKeys : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        keyWalk = KeyWalk{};
        menuPassHook = walkMapListByKeys;
    }
    void TearDown() override { menuPassHook = nullptr; }

    apptest::KeepCurrentDirectory keep_;
    testsupport::VirtualClock clock_;
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

TEST_F(MenuListKeys, TheKeysMoveTheMapListsHighlightAndEnterTakesTheHighlightedMap) {
    ASSERT_EQ(initApplication(), INIT_READY);
    press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    const KeyWalk& w = keyWalk;
    ASSERT_GE(w.mapCount, 3) << "the demo lists a few maps";
    const int last = w.mapCount - 1, page = std::min(w.visibleRows, last);
    const std::vector<int> expected = {1, 2, 1, last, 0, page, 0, 1};
    EXPECT_EQ(w.shownRows, expected) << "Down, Down, Up, End, Home, Page Down, Page Up, Down";
    ASSERT_FALSE(w.highlightedText.empty());
    const std::string suffix = w.highlightedText + ".map";
    EXPECT_TRUE(w.chosenMap.size() >= suffix.size() &&
                std::equal(suffix.rbegin(), suffix.rend(), w.chosenMap.rbegin(),
                           [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); }))
        << "Enter takes " << w.highlightedText << ", the set-up has " << w.chosenMap;
    shutdownApplication();
    closeMainWindow();
}

}  // namespace menu_list_keys_walk
