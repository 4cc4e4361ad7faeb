// A battle saved by the headless runner, loaded the way a player loads it:
// the runner's save copied into the player's folder, the game started through
// its menu, the save chosen on the load page, and the battle's panel showing
// the objective's text beside its state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "battle_look.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/battle_loop.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/unit_panel.h"
#include "demo_copy.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/surface.h"
#include "frontend/menu.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "test_support.h"

// Named: the unity build puts this file beside the other walks.
namespace sim_save_load_walk {

// The objective a built-in rule set gives every player (the data file's text).
constexpr int kRulesObjective = 475;
// The unit panel's place of an objective's text: x in the low half, y in the high.
constexpr int kObjectiveValueAt = 92;

struct tLoadWalk {
    std::vector<int> screens;  // each screen once, in the order met
    int passesOnScreen = 0, battlePasses = 0, firstFrame = -1;
    bool loadPressed = false, looked = false;
    std::string expected;            // the objective's text from the data file
    std::vector<std::string> rows;   // the rows the text takes in the panel
    std::vector<std::string> faults;
} walk;

void fault(const std::string& what) {
    if (walk.faults.size() < 20) walk.faults.push_back(what);
}

void press(int dik) { plat::injectKey(plat::sdlScancodeFromDik(dik)); }

// The objective as the panel lays it out with nothing selected: each row of
// the text in the line font, one line height under the other.
void lookAtTheObjective() {
    walk.looked = true;
    const cUnitPanel& p = *unitPanel;
    char fitted[sizeof p.objectiveText[0]] = {};
    std::snprintf(fitted, sizeof fitted, "%s", walk.expected.c_str());
    p.fitTextToWidth(fitted);
    const char* row = fitted;
    for (;;) {
        const size_t n = std::strcspn(row, "\x02");
        walk.rows.emplace_back(row, n);
        if (row[n] == '\0') break;
        row += n + 1;
    }
    const uint32_t at = uint32_t(constants->value32(kObjectiveValueAt));
    const int x = p.objectiveTextX(), y = int16_t(at >> 16);
    for (size_t k = 0; k < walk.rows.size(); ++k)
        if (!apptest::textShownAt(p.lineFont, x, y + int(k) * p.lineHeight, walk.rows[k], p.whitePalette[0]))
            fault("the panel does not show \"" + walk.rows[k] + "\" at (" + std::to_string(x) + ", " +
                  std::to_string(y + int(k) * p.lineHeight) + ")");
}

void leave() {
    batInfo->quit = 1;
    appState.appMode = APP_MODE_EXIT;
}

// In the loaded battle: a few frames drawn with the objectives listed, then
// one look at the panel, then out.
void inTheBattle() {
    ++walk.battlePasses;
    if (!walk.looked && batInfo) {
        if (walk.firstFrame < 0) walk.firstFrame = batInfo->frameCount;
        if (unitPanel && unitPanel->objectiveCountSeen > 0 && batInfo->frameCount >= walk.firstFrame + 5)
            lookAtTheObjective(), leave();
        else if (walk.battlePasses > 5000)
            fault("the loaded battle never listed an objective"), walk.looked = true, leave();
    }
    readMouseInput();
}

// Profile, single player, load, and the only save chosen.
void inTheMenu(cMenu& m) {
    if (walk.screens.empty() || walk.screens.back() != m.currentScreen) {
        walk.screens.push_back(m.currentScreen);
        walk.passesOnScreen = 0;
    }
    if (++walk.passesOnScreen != 4) return;
    switch (m.currentScreen) {
        case SCREEN_PROFILES: press(plat::DIK_RETURN); break;
        case SCREEN_MAIN: press(walk.loadPressed ? plat::DIK_ESCAPE : plat::DIK_S); break;
        case SCREEN_SINGLE: press(walk.loadPressed ? plat::DIK_B : plat::DIK_L); break;
        case SCREEN_LOAD_SINGLE:
            if (!walk.loadPressed) press(plat::DIK_RETURN), walk.loadPressed = true;
            else press(plat::DIK_ESCAPE);
            break;
        default: break;
    }
}

class SimSaveLoadWalk : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        walk = tLoadWalk{};
        menuPassHook = inTheMenu;
        battleLoopHooks.readMouseInput = inTheBattle;
    }
    void TearDown() override {
        menuPassHook = nullptr;
        battleLoopHooks.readMouseInput = nullptr;
    }

    // Runs the headless runner in `folder`; its exit status.
    static int runSim(const std::string& arguments, const std::string& folder) {
        const std::string command = "cd '" + folder + "' && " + VESKARN_SIM_BINARY + " " + arguments + " >sim.txt 2>&1";
        return std::system(command.c_str());
    }

    apptest::KeepCurrentDirectory keep_;
    testsupport::VirtualClock clock_;
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

}  // namespace sim_save_load_walk

using sim_save_load_walk::SimSaveLoadWalk;

TEST_F(SimSaveLoadWalk, TheLoadPageOpensTheRunnersSaveWithItsObjectivesText) {
    using sim_save_load_walk::walk;
    // A duel against a computer under the built-in rules, saved by the runner
    // after turn 5, and the save put where the player's saves are.
    const std::string runs = dir_.file("runs");
    ASSERT_TRUE(plat::createDirectories(runs));
    ASSERT_EQ(runSim("--computer 1 --save-every 5 " + dir_.path() + " Duel.MAP - 6 1", runs), 0)
        << testsupport::readFile(runs + "/sim.txt");
    const std::string save = testsupport::readFile(runs + "/SIMSAVE.SAV");
    ASSERT_FALSE(save.empty()) << testsupport::readFile(runs + "/sim.txt");
    ASSERT_TRUE(plat::createDirectories(dir_.file("Players/Player")));
    testsupport::writeFile(dir_.file("Players/Player/SIMSAVE.SAV"), save);

    ASSERT_EQ(initApplication(), INIT_READY);
    // The game's own texts, read from its data file at start-up.
    const char* objective = strings ? (*strings)[sim_save_load_walk::kRulesObjective] : nullptr;
    ASSERT_TRUE(objective && *objective);
    walk.expected = objective;
    sim_save_load_walk::press(plat::DIK_ESCAPE);  // skips the intro
    runApplication();
    shutdownApplication();
    closeMainWindow();
    ASSERT_TRUE(walk.loadPressed) << "the load page was not reached";
    ASSERT_TRUE(walk.looked) << "the saved battle did not start";
    EXPECT_GE(walk.rows.size(), 1u);
    std::string all;
    for (const std::string& f : walk.faults) all += f + "\n";
    EXPECT_EQ(all, "");
}
