// The advanced settings' arithmetic and the help-key rows, apart from the panel.
#include <gtest/gtest.h>

#include <string>

#include "battle/unit_panel.h"
#include "battle/unit_panel_rules.h"

namespace {

TEST(UnitPanelSettingsRules, AveragesRoundAsThePageShowsThem) {
    // Percentages go to the nearest multiple of 5: 47 drops to 45 and 48 rises to 50. Averages
    // outside 0 to 100 end at the nearer bound.
    const struct {
        int average, percent;
    } percents[] = {{48, 50}, {47, 45}, {0, 0}, {2, 0}, {3, 5}, {97, 95}, {98, 100}, {100, 100}, {130, 100}, {-4, 0}};
    for (const auto& c : percents) EXPECT_EQ(roundPercentSetting(c.average), c.percent) << c.average;
    // Values go to the nearest multiple of 25, so the first step changes between 12 and 13, and
    // 200 is the ceiling.
    const struct {
        int average, value;
    } values[] = {{0, 0}, {12, 0}, {13, 25}, {37, 25}, {38, 50}, {187, 175}, {188, 200}, {200, 200}, {999, 200}};
    for (const auto& c : values) EXPECT_EQ(roundValueSetting(c.average), c.value) << c.average;
}

TEST(UnitPanelSettingsRules, SliderClicksPickStepsAndStayInRange) {
    // One click position serves both sliders. The value column equals twice the click taken to the
    // nearest 25: 6 gives 12 and so 0, while 7 gives 14 and so 25.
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
    // 75 + 150 x 128 = 19275, and the switch adds 32768, which makes 52043. A percent of at most
    // 100 stays below 128, and 200 x 128 = 25600 stays below 32768, so the three fields never
    // overlap.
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
    // Byte 2 ends a field. Some literals are split after it because a hex escape would swallow a
    // following a to f or digit. An overlong field is cut, yet the fields after it are still
    // found.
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
    for (const auto& c : cases) {
        const tHelpKeyFields f = splitHelpKeyRow(c.text.c_str());
        EXPECT_EQ(f.key, c.key) << c.text.size();
        EXPECT_EQ(f.middle, c.middle) << c.text.size();
        EXPECT_EQ(f.description, c.description) << c.text.size();
    }
    EXPECT_EQ(splitHelpKeyRow(nullptr).key, "");
}

TEST(UnitPanelHelpKeyRows, ThumbFollowsTheScrollOverTheTrack) {
    // Track 100, thumb 20: 80 pixels to travel.
    const struct {
        int scroll, count, thumb;
    } cases[] = {
        {0, 20, 0}, {14, 20, 80}, {7, 20, 40}, {1, 20, 5},  // (1 x 100 / 14 = 7) x 80 / 100
        {0, 6, 0}, {0, 3, 0}, {2, 3, 0},                   // nothing to scroll
        {1, 7, 80},
    };
    for (const auto& c : cases) EXPECT_EQ(helpKeyThumbFor(c.scroll, c.count, 100, 20), c.thumb) << c.scroll << "/" << c.count;
    EXPECT_EQ(helpKeyThumbFor(5, 20, 10, 20), 0) << "a thumb taller than its track stays at the top";
}

}  // namespace
