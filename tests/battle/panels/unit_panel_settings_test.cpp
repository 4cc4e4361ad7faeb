// The advanced settings' arithmetic and the help-key rows, apart from the panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/panels/unit_panel.h"
#include "battle/panels/unit_panel_rules.h"
#include "battle/panels/unit_panel_settings.h"
#include "command_fixture.h"

namespace {

// Percentages go to the nearest 5 and are held to 0..100, so 47 gives 45 and 48 gives 50. Values
// go to the nearest 25 and are held to 0..200, so 12 gives 0, 13 gives 25, and 999 gives 200.
TEST(UnitPanelSettingsRules, AveragesRoundAsThePageShowsThem) {
    const struct {
        int average, percent;
    } percents[] = {{48, 50}, {47, 45}, {0, 0}, {2, 0}, {3, 5}, {97, 95}, {98, 100}, {100, 100}, {130, 100}, {-4, 0}};
    for (const auto& c : percents) EXPECT_EQ(roundPercentSetting(c.average), c.percent) << c.average;
    const struct {
        int average, value;
    } values[] = {{0, 0}, {12, 0}, {13, 25}, {37, 25}, {38, 50}, {187, 175}, {188, 200}, {200, 200}, {999, 200}};
    for (const auto& c : values) EXPECT_EQ(roundValueSetting(c.average), c.value) << c.average;
}

// The click is a percentage of the slider's width. The value slider spans 0..200, so the click
// counts double before it is rounded to 25: 6 becomes 12 and gives 0, 7 becomes 14 and gives 25.
// Clicks beyond either end give the end's setting.
TEST(UnitPanelSettingsRules, SliderClicksPickStepsAndStayInRange) {
    const struct {
        int click, percent, value;
    } cases[] = {{0, 0, 0}, {2, 0, 0}, {3, 5, 0}, {6, 5, 0}, {7, 5, 25}, {50, 50, 100}, {93, 95, 175}, {94, 95, 200},
                 {100, 100, 200}, {140, 100, 200}, {-20, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(percentFromSlider(c.click), c.percent) << c.click;
        EXPECT_EQ(valueFromSlider(c.click), c.value) << c.click;
    }
}

TEST(UnitPanelSettingsRules, TheOrderPacksPercentValueAndSwitch) {
    // The percentage lies in the low seven bits, the value is multiplied by 128, and the switch
    // adds 32768: 75 + 19200 + 32768 = 52043. The largest value gives 200 x 128 = 25600, which
    // stays below the switch's bit.
    EXPECT_EQ(packAdvancedSettings(75, 150, 1), 52043);
    EXPECT_EQ(packAdvancedSettings(75, 150, 0), 75 + 150 * 128);
    EXPECT_EQ(packAdvancedSettings(0, 0, 0), 0);
    EXPECT_EQ(packAdvancedSettings(100, 200, 1), 100 + 200 * 128 + 32768);
    // Out of range settings cannot spill into the neighbouring field.
    EXPECT_EQ(packAdvancedSettings(200, 300, 5), 100 + 200 * 128 + 32768);
    EXPECT_EQ(packAdvancedSettings(-5, -25, 0), 0);
}

TEST(UnitPanelHelpKeyRows, SplitAtTheFieldEndsWithBounds) {
    const std::string longField(600, 'x');
    // A field ends at byte 2 or at the end of the row, and a field that is missing stays empty.
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x02b"
    // would be one character, not a separator and a b.
    const struct {
        std::string text, key, middle, description;
    } cases[] = {
        {"F1\x02-\x02Help\x02", "F1", "-", "Help"},
        {"F1\x02-\x02Help", "F1", "-", "Help"},                 // last end missing
        {"F1\x02", "F1", "", ""},                               // fields missing
        {"F1", "F1", "", ""},
        {"", "", "", ""},
        {"\x02\x02Only", "", "", "Only"},
        {"a\x02" "b\x02" "c\x02" "extra", "a", "b", "c"},     // a fourth field is not shown
        {longField + "\x02m\x02" "d", std::string(kHelpKeyFieldMax, 'x'), "m", "d"},
        {"k\x02" + longField, "k", std::string(kHelpKeyFieldMax, 'x'), ""},
    };
    // Cutting a field that is too long must not lose the place in the row: after the long key, the
    // middle and description are still found behind their separators.
    for (const auto& c : cases) {
        const tHelpKeyFields f = splitHelpKeyRow(c.text.c_str());
        EXPECT_EQ(f.key, c.key) << c.text.size();
        EXPECT_EQ(f.middle, c.middle) << c.text.size();
        EXPECT_EQ(f.description, c.description) << c.text.size();
    }
    // A null row is accepted and gives empty fields.
    EXPECT_EQ(splitHelpKeyRow(nullptr).key, "");
}

TEST(UnitPanelHelpKeyRows, ThumbFollowsTheScrollOverTheTrack) {
    // Track 100, thumb 20: 80 pixels to travel.
    const struct {
        // Six rows fit on a page, so 20 entries leave 14 steps and 7 entries leave one. Both
        // divisions drop their remainder: step 1 gives 7 percent, and 7 x 80 / 100 = 5.6 becomes
        // 5.
        int scroll, count, thumb;
    } cases[] = {
        {0, 20, 0}, {14, 20, 80}, {7, 20, 40}, {1, 20, 5},  // (1 x 100 / 14 = 7) x 80 / 100
        {0, 6, 0}, {0, 3, 0}, {2, 3, 0},                   // nothing to scroll
        {1, 7, 80},
    };
    for (const auto& c : cases) EXPECT_EQ(helpKeyThumbFor(c.scroll, c.count, 100, 20), c.thumb) << c.scroll << "/" << c.count;
    EXPECT_EQ(helpKeyThumbFor(5, 20, 10, 20), 0) << "a thumb taller than its track stays at the top";
}

// --- the panel's pages, driven through the command panel's buttons ---------------

class UnitPanelSettingsPage : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        // The global panel is replaced by a fresh one for each test, so settings and scroll
        // positions do not carry over. The button handler is linked here so that presses on the
        // command panel reach the settings page.
        saved_ = unitPanel;
        panel_ = std::make_unique<cUnitPanel>();
        unitPanel = panel_.get();
        commandLinks.unitPanelControl = [](int32_t button) { unitPanelSettingsControl(button); };
    }
    void TearDown() override {
        // The global pointer goes back before the panel is destroyed, so it never points to a
        // deleted panel, not even during the base class's TearDown.
        unitPanel = saved_;
        panel_.reset();
        CommandFixture::TearDown();
    }
    uint16_t unit(uint16_t type, int retreat, int chase, bool on) {
        const uint16_t id = object(0, type);
        tObject& o = objectPool[id];
        // Both settings are stored as bytes, so arguments must lie in 0..255; a larger number
        // would wrap without a warning. The flag is only ever added, which relies on a new object
        // starting without it.
        o.retreatPercent = uint8_t(retreat);
        o.chasePercent = uint8_t(chase);
        if (on) o.flags |= OBJF_AUTO_ABILITIES;
        return id;
    }
    // A click at `percent` across a slider.
    void slide(int32_t button, int percent) {
        mouseState.clickKind = CLICK_HOTSPOT;
        mouseState.event.hotspot = button;
        mouseState.event.xPercent = percent;
        handleCommandPanel();
        // The click lives in a global that the handler reads. Clearing it keeps a later call from
        // handling the same click again.
        mouseState = {};
    }
    cUnitPanel& panel() { return *panel_; }

    std::unique_ptr<cUnitPanel> panel_;
    cUnitPanel* saved_ = nullptr;
};

TEST_F(UnitPanelSettingsPage, TheSelectionsAveragesFillThePage) {
    struct Unit {
        uint16_t type;
        int retreat, chase;
        bool on;
    };
    // The first case averages 100 and 50 to 75. In the second, 47 + 48 over two is cut to 47
    // before rounding, hence 45 and not 50. In the workers-only case nobody counts towards the
    // value, so it must come out as 0 without a division by zero.
    const struct {
        std::vector<Unit> units;
        int percent, value, switchOn;
    } cases[] = {
        {{{T_TANK, 48, 100, false}, {T_TANK, 48, 50, false}}, 50, 75, 0},
        {{{T_TANK, 47, 0, true}, {T_TANK, 48, 0, true}}, 45, 0, 1},
        // Workers have no pursuit: their value neither counts nor divides.
        {{{T_WORKER, 20, 200, false}, {T_TANK, 20, 50, true}, {T_GATHERER, 20, 200, true}}, 20, 50, 1},
        {{{T_WORKER, 10, 200, true}, {T_ROBOT_GATHERER, 10, 200, false}}, 10, 0, 0},
        // Exactly half is not more than half.
        {{{T_TANK, 0, 0, true}, {T_TANK, 0, 0, false}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint16_t> ids;
        for (const Unit& u : c.units) ids.push_back(unit(u.type, u.retreat, u.chase, u.on));
        // Only the first unit gets a home and a route, and the page must take its exit from there,
        // not from an average or from the last unit.
        objectPool[ids[0]].xHome = 21, objectPool[ids[0]].yHome = 22, objectPool[ids[0]].homeRoute = 3;
        select(ids);
        press(28);
        EXPECT_EQ(panel().settingPercent, c.percent) << ids.size();
        EXPECT_EQ(panel().settingValue, c.value) << ids.size();
        EXPECT_EQ(panel().settingSwitch, c.switchOn) << ids.size();
        EXPECT_EQ(panel().exitX, 21);
        EXPECT_EQ(panel().exitY, 22);
        EXPECT_EQ(panel().exitRoute, 3);
        EXPECT_EQ(sidePanel->page(), 6) << "the settings page opens";
    }
}

// The presses start from the averages 70, 125 and off. One step up on each setting gives 75 and
// 150, and the third press turns the switch on, so the order's object field carries the packed
// 52043 and the exit travels in its x, y and path.
TEST_F(UnitPanelSettingsPage, ApplyGivesTheSettingsOrderWithTheExit) {
    select({unit(T_TANK, 70, 125, false), unit(T_TANK, 70, 125, false)});
    press(28);
    press(342);  // 75
    press(345);  // 150
    press(348);  // on
    EXPECT_EQ(hotspotLib->hotspot(348).state, HOT_DOWN);
    unitPanelSetExit(30, 31, 4);
    forget();
    press(350);
    EXPECT_EQ(order().order, ORDEM_ADV_SETTINGS);
    EXPECT_EQ(order().obj, 52043);
    EXPECT_EQ(order().x, 30);
    EXPECT_EQ(order().y, 31);
    EXPECT_EQ(order().path, 4);
    // back() on an empty vector is undefined, so the test must stop here if no page was asked for.
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.back(), -1) << "the panel goes back to the selection's page";
}

TEST_F(UnitPanelSettingsPage, ButtonsAndSlidersStayInRange) {
    const struct {
        int percent, value;
        int32_t button;
        int click, percentAfter, valueAfter;
    } cases[] = {
        {100, 0, 342, 0, 100, 0},  {0, 0, 343, 0, 0, 0},     {50, 0, 343, 0, 45, 0},
        {0, 200, 345, 0, 0, 200},  {0, 0, 346, 0, 0, 0},     {0, 175, 345, 0, 0, 200},
        {0, 0, 344, 48, 50, 0},    {0, 0, 344, 100, 100, 0}, {0, 0, 347, 50, 0, 100},
        {0, 0, 347, 100, 0, 200},  {30, 75, 349, 0, 30, 75}, {30, 75, 351, 0, 30, 75},
    };
    // Plain buttons go through slide() too, with a click at 0 that does not affect them. 342 and
    // 343 move the percentage by 5, 345 and 346 the value by 25, and 344 and 347 are the sliders.
    // A setting that is already at its end stays there, and 349 and 351 change neither.
    for (const auto& c : cases) {
        panel().settingPercent = c.percent, panel().settingValue = c.value;
        slide(c.button, c.click);
        EXPECT_EQ(panel().settingPercent, c.percentAfter) << c.button;
        EXPECT_EQ(panel().settingValue, c.valueAfter) << c.button;
    }
}

TEST_F(UnitPanelSettingsPage, AnExitOutsideTheMapBytesIsRefused) {
    // Route 255 is accepted, so the limit concerns the coordinates. A refused call must change
    // nothing at all: the route stays 255 although both later calls bring a 7 and one coordinate
    // that would fit.
    unitPanelSetExit(12, 34, 255);
    unitPanelSetExit(300, 5, 7);
    unitPanelSetExit(5, -1, 7);
    EXPECT_EQ(panel().exitX, 12);
    EXPECT_EQ(panel().exitY, 34);
    EXPECT_EQ(panel().exitRoute, 255);
}

TEST_F(UnitPanelSettingsPage, OpeningThePageShowsTheSwitch) {
    // The hotspot writes its text into a buffer that it is given, here one on the stack. The
    // pointer and the capacity are taken back at the end of the test, before the buffer goes out
    // of scope.
    char text[64] = {};
    hotspotLib->hotspot(348).text = text;
    hotspotLib->hotspot(348).textCapacity = int32_t(sizeof text);
    panel().settingSwitch = 1;
    refreshUnitPanelSettingsPage();
    EXPECT_EQ(hotspotLib->hotspot(348).state, HOT_DOWN);
    EXPECT_EQ(std::string(hotspotLib->hotspot(348).text), "T275\x02T276: T277");
    panel().settingSwitch = 0;
    refreshUnitPanelSettingsPage();
    EXPECT_EQ(hotspotLib->hotspot(348).state, HOT_NORMAL);
    EXPECT_EQ(std::string(hotspotLib->hotspot(348).text), "T275\x02T276: T278");
    hotspotLib->hotspot(348).text = nullptr;
    hotspotLib->hotspot(348).textCapacity = 0;
}

// Help keys with `n` entries ("K<i>\2M\2D"), a 100-pixel track.
class UnitPanelHelpKeys : public UnitPanelSettingsPage {
protected:
    // A failed ASSERT leaves only this helper, and the calling test runs on with whatever was
    // loaded by then. The "D" is a separate literal because it is a hex digit and would otherwise
    // join the escape before it.
    void load(int n) {
        std::vector<std::string> rows;
        for (int i = 0; i < n; ++i) rows.push_back("K" + std::to_string(i) + "\x02M\x02" "D");
        DataFileWriter data;
        data.addSection("[HELP_KEY]", buildStringSection(rows));
        ASSERT_TRUE(data.write(dir.file("keys.dat")));
        ASSERT_EQ(panel().loadHelpKeys(dir.file("keys.dat"), "[HELP_KEY]"), 1);
        hotspotLib->hotspot(kHotHelpKeysTrack).h = 100;
        panel().resetHelpKeys();
    }
    void drag(int yPercent, int dy) {
        mouseState.clickKind = CLICK_HOTSPOT;
        mouseState.event.hotspot = kHotHelpKeysTrack;
        // The two numbers act apart: yPercent picks the scroll step, while dy is the pixel offset
        // that the thumb takes.
        mouseState.event.yPercent = yPercent;
        mouseState.event.dy = dy;
        handleCommandPanel();
        mouseState = {};
    }
};

TEST_F(UnitPanelHelpKeys, ShortListsNeitherScrollNorMoveTheThumb) {
    // Six entries fill the page exactly and are the largest list that cannot scroll, so neither
    // the buttons nor a drag to the bottom may move anything.
    for (int n : {3, 6}) {
        load(n);
        EXPECT_EQ(panel().helpKeyCount, n);
        for (int32_t button : {409, 409, 408, 409}) press(button);
        drag(100, 90);
        EXPECT_EQ(panel().helpKeyScroll, 0) << n;
        EXPECT_EQ(panel().helpKeyThumb, 0) << n;
    }
}

TEST_F(UnitPanelHelpKeys, TwentyEntriesScrollToTheLastPageAndBack) {
    load(20);
    // Thirty presses are more than the 14 steps there are, so the surplus ones must stop at the
    // last page.
    for (int i = 0; i < 30; ++i) press(409);
    EXPECT_EQ(panel().helpKeyScroll, 14) << "the last six rows";
    EXPECT_EQ(panel().helpKeyThumb, 100);
    press(408);
    EXPECT_EQ(panel().helpKeyScroll, 13);
    // The thumb travels the full 100 pixels here, with nothing taken off for its height: 13 x 100
    // / 14 is cut to 92, and so is the thumb.
    EXPECT_EQ(panel().helpKeyThumb, (13 * 100 / 14) * 100 / 100);
    // Half of 14 steps is 7. The next two drags go past the ends, where -30 is held to 0 and 500
    // to the track's 100 pixels.
    drag(50, 40);
    EXPECT_EQ(panel().helpKeyScroll, 7);
    EXPECT_EQ(panel().helpKeyThumb, 40) << "the thumb follows the cursor";
    drag(0, -30);
    EXPECT_EQ(panel().helpKeyScroll, 0);
    EXPECT_EQ(panel().helpKeyThumb, 0) << "kept on the track";
    drag(100, 500);
    EXPECT_EQ(panel().helpKeyScroll, 14);
    EXPECT_EQ(panel().helpKeyThumb, 100);
    for (int i = 0; i < 30; ++i) press(408);
    EXPECT_EQ(panel().helpKeyScroll, 0);
    EXPECT_EQ(panel().helpKeyThumb, 0);
    // Releasing must clear the count together with the table, so that no row is counted that can
    // no longer be read.
    panel().releaseHelpKeys();
    EXPECT_EQ(panel().helpKeys(), nullptr);
    EXPECT_EQ(panel().helpKeyCount, 0);
}

}  // namespace
