// The command buttons as a player meets them in a battle started at once
// (scripts/play --battle): the pointer rests on a button and its hover text
// shows on the screen, with a producing building selected too; a greyed
// build or production button says what it waits for in its hover text, in
// help mode and, when clicked, on the message line.
#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <string>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/battle_loop.h"
#include "battle/commands/bat_info.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/unit_panel.h"
#include "battle_look.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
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
constexpr int32_t kEngineer = 0;
constexpr int kSecondBuildPage = 32, kBuildWindGenerator = 44, kMakeTrooper = 68;
// The works factory's power line, received / needed, outside any network.
const std::string kPowerUnlinked = "0/30";
// The objectives' layout constants and the status words' texts.
constexpr int32_t kObjectiveLabelAt = 91, kObjectiveTextAt = 92, kStatusOpen = 201, kStatusFailed = 203;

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

// The works battle's factory, unpowered: its power line reads "0/30". Once
// the hover text of each of its controls (the lines among them) is gone, and
// once the pointer left the last character of each line's value, every line
// the panel shows reads whole on the screen, its value's last characters as
// well as its symbol.
TEST_F(PanelHoverWalk, EveryLineOfASelectedFactoryReadsWholeOnceAHoverTextOrThePointerIsGone) {
    tButtonWalk factory = hand(kFactory, -1, false);
    factory.infoLines = true, factory.readLines = true;
    const tButtonWalk w = play("Works.MAP", factory);
    ASSERT_EQ(w.stoppedAt, "");
    int lines = 0;
    std::string cut;
    for (const tSeen& s : w.seen) {
        lines += s.button >= kFirstInfoLine;
        if (!s.cutLines.empty()) cut += "after control " + std::to_string(s.button) + ": " + s.cutLines + "\n";
    }
    for (size_t k = 0; k < w.cutAfterText.size(); ++k)
        if (!w.cutAfterText[k].empty()) cut += "after the pointer on line " + std::to_string(k) + ": " + w.cutAfterText[k] + "\n";
    EXPECT_GE(lines, 1) << "the factory's information line";
    EXPECT_GE(w.cutAfterText.size(), 1u) << "the lines the pointer rested on";
    EXPECT_EQ(cut, "");
}

// The arrow beside the credits opens the economy panel; it, the panel's
// maintenance and research steps and bars and its close arrow each show a
// hover text when the pointer rests on them.
TEST_F(PanelHoverWalk, TheEconomyPanelsButtonsShowTheirHoverTexts) {
    const std::map<int, std::string> expected = {
        {285, "Economy: maintenance and research"}, {280, "Less for maintenance"}, {279, "More for maintenance"},
        {283, "Less for research"},                 {282, "More for research"},    {286, "Close the economy panel"},
        {281, "Maintenance level"},                 {284, "Research level"},
    };
    tButtonWalk economy;
    economy.restOn = {285, 280, 281, 279, 283, 284, 282, 286};
    economy.openWith = 285;
    const tButtonWalk w = play("Works.MAP", economy);
    ASSERT_EQ(w.stoppedAt, "");
    std::map<int, std::string> seen;
    for (const tSeen& s : w.seen) {
        SCOPED_TRACE("control " + std::to_string(s.button));
        EXPECT_TRUE(s.framed);
        seen[s.button] = s.hover;
    }
    EXPECT_EQ(seen, expected);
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

// The works battle's factory stands outside any power network. An engineer
// places a wind generator beside it; with the factory selected and the
// pointer resting on the map, the generator's completion changes the
// factory's power line (what it receives follows the wind). Then the factory
// makes a trooper, the pointer resting on its button. From the change on, and
// again once the trooper is out, each frame's value of the line stands on the
// screen, with nothing hovered but that button.
TEST_F(PanelHoverWalk, AFactorysPowerLineShowsItsValueOnEachFrameAfterItChangesAndAfterProductionEnds) {
    tButtonWalk engineer = hand(kEngineer, kSecondBuildPage, false);
    engineer.buildButton = kBuildWindGenerator, engineer.besideType = kFactory, engineer.makeButton = kMakeTrooper;
    const tButtonWalk w = play("Works.MAP", engineer);
    ASSERT_EQ(w.stoppedAt, "");
    EXPECT_EQ(w.powerBefore, kPowerUnlinked);
    ASSERT_FALSE(w.powerAfter.empty());
    ASSERT_FALSE(w.powerAfterMade.empty());
    const auto expectShown = [](const std::vector<buttonwalk::tLineSeen>& frames, const char* when) {
        for (size_t f = 0; f < frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f) + " " + when);
            const buttonwalk::tLineSeen& seen = frames[f];
            EXPECT_NE(seen.value, kPowerUnlinked);
            EXPECT_TRUE(seen.value.size() > 3 && seen.value.substr(seen.value.size() - 3) == "/30") << seen.value;
            EXPECT_TRUE(seen.shown) << "\"" << seen.value << "\" is not on the screen";
        }
    };
    expectShown(w.powerAfter, "of the linked factory");
    expectShown(w.powerAfterMade, "after the trooper came out");
}

// An extractor stands only on a resource site. The engineer's build page
// offers it; the pointer on the middle of a site's picture (which stands
// above the site's cell, as a building's does) previews it allowed on that
// site, and the press builds it there.
TEST_F(PanelHoverWalk, AnExtractorPointedAtTheMiddleOfAResourceSiteIsPreviewedAndBuiltOnThatSite) {
    constexpr int kBuildPage = 31, kBuildExtractor = 36;
    tButtonWalk engineer = hand(kEngineer, kBuildPage, false);
    engineer.buildButton = kBuildExtractor, engineer.siteCentre = true;
    const tButtonWalk w = play("Duel.MAP", engineer);
    ASSERT_EQ(w.stoppedAt, "");
    EXPECT_TRUE(w.previewAllowed) << "the preview allows the site pointed at";
    EXPECT_EQ(std::make_pair(w.previewX, w.previewY), std::make_pair(w.siteX, w.siteY))
        << "the preview shows the extractor on the site";
    EXPECT_TRUE(w.placed) << "the press is not refused";
    EXPECT_EQ(std::make_pair(w.orderX, w.orderY), std::make_pair(w.siteX, w.siteY)) << "the engineer builds it there";
}

// With nothing selected the panel lists the battle's objectives, each after
// its status word. In the window's first mode (640x480) the words the game
// may show there ("Open", "Done", "Failed") all end before the objective's
// text begins, and the first objective's status and text stand on the screen.
struct tObjectiveLook {
    bool looked = false;
    int passes = 0;
    int labelX = 0, textX = 0, textY = 0;
    std::vector<int> wordEnds;  // the right edge of each status word
    bool textShown = false;
    std::string text;
} objectiveLook;

void lookAtTheObjectives() {
    tObjectiveLook& w = objectiveLook;
    const auto leave = [] {
        batInfo->quit = 1;
        appState.appMode = APP_MODE_EXIT;
    };
    if (++w.passes > 5000) return leave();
    readMouseInput();
    if (!unitPanel || unitPanel->objectiveCountSeen == 0 || w.passes < 30) return;
    const cUnitPanel& p = *unitPanel;
    const uint32_t label = uint32_t(constants->value32(kObjectiveLabelAt)), text = uint32_t(constants->value32(kObjectiveTextAt));
    w.labelX = int16_t(label & 0xFFFF);
    w.textX = p.objectiveTextX(), w.textY = int16_t(text >> 16);
    for (int status = kStatusOpen; status <= kStatusFailed; ++status)
        w.wordEnds.push_back(w.labelX + fontLib->textWidth(p.lineFont, (*strings)[status]));
    const std::string row = p.objectiveText[0];
    w.text = row.substr(0, row.find('\x02'));
    w.textShown = apptest::textShownAt(p.lineFont, w.textX, w.textY, w.text, p.whitePalette[0]);
    w.looked = true;
    leave();
}

TEST_F(PanelHoverWalk, TheObjectivesStatusWordsEndBeforeTheirTextAt640x480) {
    apptest::ScopedEnv battle{"VESKARN_BATTLE", "Beacon.MAP"};
    objectiveLook = tObjectiveLook{};
    battleLoopHooks.readMouseInput = lookAtTheObjectives;
    ASSERT_EQ(initApplication(), INIT_READY);
    ASSERT_EQ(graphicsLib->width(), 640);
    runApplication();
    shutdownApplication();
    closeMainWindow();
    ASSERT_TRUE(objectiveLook.looked) << "no objective listed";
    for (size_t k = 0; k < objectiveLook.wordEnds.size(); ++k)
        EXPECT_LT(objectiveLook.wordEnds[k], objectiveLook.textX) << "status word " << k << " runs into the objective";
    EXPECT_TRUE(objectiveLook.textShown) << "\"" << objectiveLook.text << "\" is not on the screen";
}

}  // namespace panel_hover_walk
