// The command buttons as a player meets them in a battle started at once
// (scripts/play --battle): the pointer rests on a button and its hover text
// shows on the screen, with a producing building selected too; a greyed
// build or production button says what it waits for in its hover text, in
// help mode and, when clicked, on the message line.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "battle/battle_loop.h"
#include "command_button_walk.h"
#include "demo_copy.h"
#include "test_support.h"

// Named: the unity build puts this file beside the other walks.
namespace panel_hover_walk {

using buttonwalk::tButtonWalk;
using buttonwalk::tSeen;

class PanelHoverWalk : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
    }
    void TearDown() override {
        battleLoopHooks.turnScript = nullptr;
        battleLoopHooks.readMouseInput = nullptr;
    }
    // One battle on `map` with the hand given.
    tButtonWalk play(const char* map, const tButtonWalk& hand) {
        apptest::ScopedEnv battle{"VESKARN_BATTLE", map};
        buttonwalk::walk = hand;
        battleLoopHooks.turnScript = buttonwalk::noteTurn;
        battleLoopHooks.readMouseInput = buttonwalk::walkPass;
        EXPECT_EQ(initApplication(), INIT_READY);
        runApplication();
        shutdownApplication();
        closeMainWindow();
        return buttonwalk::walk;
    }
    static tButtonWalk hand(int32_t type, int page, bool greyedOnly) {
        tButtonWalk w;
        w.selectType = type, w.page = page, w.greyedOnly = greyedOnly;
        return w;
    }

    apptest::KeepCurrentDirectory keep_;
    testsupport::VirtualClock clock_;
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

constexpr int32_t kFactory = 13;
constexpr int kFirstInfoLine = 312;

// The works battle's player holds a factory at the start. With it selected,
// the panel refreshes its queue every frame; the pointer resting on each of
// its production buttons and information lines (the power line among them)
// still shows the control's text, framed on the screen.
TEST_F(PanelHoverWalk, EveryProductionButtonOfASelectedFactoryShowsItsHoverText) {
    tButtonWalk factory = hand(kFactory, -1, false);
    factory.infoLines = true;
    const tButtonWalk w = play("Works.MAP", factory);
    ASSERT_EQ(w.stoppedAt, "");
    int production = 0, lines = 0;
    for (const tSeen& s : w.seen) {
        SCOPED_TRACE("control " + std::to_string(s.button));
        EXPECT_TRUE(s.framed);
        production += s.hover.rfind("Make ", 0) == 0;
        lines += s.button >= kFirstInfoLine;
    }
    EXPECT_GE(production, 5) << "the factory's production buttons";
    EXPECT_GE(lines, 1) << "the factory's information line";
}

// Every greyed production button of the works battle's factory, with what
// its hover box, its help box and a click on it say.
TEST_F(PanelHoverWalk, EveryGreyedProductionButtonSaysWhatItWaitsFor) {
    const std::map<int, std::pair<std::string, std::string>> expected = {
        {69, {"Make Mesmerist", "Needs research: Mesmerist"}},
        {70, {"Make Rocket Squad", "Needs research: Rocket Squad"}},
        {71, {"Make Flamer", "Needs research: Flamer"}},
        {72, {"Make Battle Tank", "Needs research: Battle Tank"}},
    };
    const tButtonWalk w = play("Works.MAP", hand(kFactory, -1, true));
    ASSERT_EQ(w.stoppedAt, "");
    std::map<int, tSeen> seen;
    for (const tSeen& s : w.seen) seen[s.button] = s;
    ASSERT_EQ(seen.size(), expected.size());
    for (const auto& [button, text] : expected) {
        SCOPED_TRACE("button " + std::to_string(button));
        ASSERT_EQ(seen.count(button), 1u) << "not greyed";
        const tSeen& s = seen[button];
        EXPECT_TRUE(s.framed);
        EXPECT_EQ(s.hover, text.first + "|" + text.second);
        EXPECT_NE(s.help.find(". " + text.second + "."), std::string::npos) << s.help;
        EXPECT_EQ(s.message, text.second);
    }
}

}  // namespace panel_hover_walk
