// The unit panel's life: which controls its reset, enter and leave touch
// (and which they leave alone), what the set-up measures, and the help-key
// table it loads.
#include "battle/panels/unit_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "data_file_writer.h"
#include "engine/widget_fixture.h"
#include "global_heap.h"
#include "interface_fixture.h"
#include "test_support.h"

namespace {

// Texts the panel reads, by index; the others stay empty.
std::vector<std::string> panelTexts() {
    std::vector<std::string> t(210);
    t[92] = "Upkeep", t[93] = "Power", t[94] = "Output", t[95] = "Building", t[96] = "Units";
    t[105] = "done", t[204] = "Frozen";
    return t;
}

class UnitPanelControls : public ::testing::Test {
protected:
    void SetUp() override {
        ensureHeap();
        DataFileWriter data;
        data.addSection("[STRING]", buildStringSection(panelTexts()));
        data.addSection("[HELP_KEY]", buildStringSection({"A\x02\x02" "Attack\x02", "G\x02\x02Guard\x02", "H\x02\x02Hold\x02"}));
        data.addSection("[BROKEN]", {9, 0, 0, 0});
        path = dir.file("panel.dat");
        ASSERT_TRUE(data.write(path));
        ASSERT_EQ(texts.load(path, "[STRING]"), 1);
        strings = &texts;
    }
    void TearDown() override { strings = saved; }
    bool disabled(int n) { return view.hotspots.hotspot(n).disabled != 0; }

    testsupport::TempDir dir;
    std::string path;
    cStringTable texts;
    cStringTable* saved = strings;
    InterfaceView view;
    cUnitPanel panel;
};

// The reset takes the panel's own controls away, exactly those: the lines,
// the progress bar and the four rows of list buttons.
TEST_F(UnitPanelControls, ResetDisablesThePanelsControlsAndNoOthers) {
    panel.lineCount = 4, panel.hpShown = 50, panel.progressShown = 1, panel.queueButtons = 3;
    panel.kindLine[2].firstId = 7;
    std::strcpy(panel.lineValue[1], "12");
    panel.reset();
    for (int n : {312, 315, 317, 318, 159, 164, 165, 170, 392, 397, 426, 431}) EXPECT_TRUE(disabled(n)) << n;
    for (int n : {311, 319, 158, 171, 391, 398, 425, 432, 407}) EXPECT_FALSE(disabled(n)) << n;
    EXPECT_STREQ(panel.progressText, "0% done");
    EXPECT_EQ(panel.lineCount, 0);
    EXPECT_EQ(panel.hpShown, -1) << "so that the next refresh redraws the health";
    EXPECT_EQ(panel.progressShown, 0);
    EXPECT_EQ(panel.queueButtons, 0);
    EXPECT_EQ(panel.kindLine[2].firstId, kNoPanelObject);
    EXPECT_STREQ(panel.lineValue[1], "");
}

// The list control comes with a selection only; leaving takes it and the
// panel's controls away.
TEST_F(UnitPanelControls, EnterShowsTheListControlOnlyWithASelection) {
    tHotspot& list = view.hotspots.hotspot(kHotListControl);
    for (int selected : {0, 2}) {
        list.disabled = list.hidden = 1, list.state = HOT_UNAVAILABLE;
        view.hotspots.hotspot(313).disabled = 0;
        view.view->selectionCount = selected;
        panel.enter();
        EXPECT_EQ(list.disabled, selected ? 0 : 1) << selected;
        EXPECT_EQ(list.hidden, selected ? 0 : 1) << selected;
        EXPECT_EQ(list.state, selected ? HOT_NORMAL : HOT_UNAVAILABLE) << selected;
        EXPECT_TRUE(disabled(313)) << "entering resets the panel";
    }
    view.hotspots.hotspot(426).disabled = 0;
    panel.leave();
    EXPECT_TRUE(disabled(kHotListControl));
    EXPECT_TRUE(disabled(426));
    EXPECT_FALSE(disabled(kHotListControl - 1));
}

TEST_F(UnitPanelControls, HelpKeysLoadFromTheirSectionOrEndTheSetUp) {
    ASSERT_EQ(panel.loadHelpKeys(path, "[HELP_KEY]"), 1);
    ASSERT_NE(panel.helpKeys(), nullptr);
    EXPECT_EQ(panel.helpKeyCount, 3);
    EXPECT_STREQ((*panel.helpKeys())[1], "G\x02\x02Guard\x02");
    testing::internal::CaptureStderr();
    EXPECT_EQ(panel.loadHelpKeys(path, "[BROKEN]"), 0);
    EXPECT_EQ(panel.loadHelpKeys(path, "[MISSING]"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(panel.helpKeyCount, 0) << "the earlier table is gone";
    EXPECT_EQ(panel.loadHelpKeys(path, nullptr), 1) << "no tag: an empty table";
    EXPECT_EQ(panel.helpKeys()->count(), 0);
}

// The set-up measures the status bar's labels in the line font: half the
// width of "<label> 255" for the count, "<label> 100%" for the percentages.
class UnitPanelSetUp : public WidgetFixture {};

TEST_F(UnitPanelSetUp, MeasuresTheLabelsAndMakesWhitePalettes) {
    ensureHeap();
    testsupport::TempDir dir;
    DataFileWriter data;
    data.addSection("[STRING]", buildStringSection(panelTexts()));
    ASSERT_TRUE(data.write(dir.file("texts.dat")));
    cStringTable texts;
    ASSERT_EQ(texts.load(dir.file("texts.dat"), "[STRING]"), 1);
    cStringTable* saved = strings;
    strings = &texts;
    cFontLib* savedFonts = fontLib;
    fontLib = &fonts;
    InterfaceView view;
    cUnitPanel panel;
    panel.setUp();
    // Test glyphs: 4 pixels and a spacing of 1 per character, 3 for a blank.
    const struct { ePanelLabelWidth which; const char* text; } labels[] = {
        {PLW_COUNT, "Units 255"},       {PLW_MAINT, "Upkeep 100%"}, {PLW_PRODUCTION, "Output 100%"},
        {PLW_POWER, "Power 100%"},      {PLW_CONSTRUCTION, "Building 100%"}, {PLW_FROZEN, "Frozen"},
    };
    for (const auto& l : labels) EXPECT_EQ(panel.labelHalfWidth[l.which], fonts.textWidth(0, l.text) / 2) << l.text;
    EXPECT_EQ(panel.labelHalfWidth[PLW_COUNT], 22) << "(5 + 1 + 3 characters: 25 + 4 + 15) / 2";
    EXPECT_EQ(panel.lineHeight, 10);
    EXPECT_EQ(panel.whitePalette[0][255], 0xFFFF);
    EXPECT_EQ(panel.whitePalette[1][255], 0xFFFF);
    EXPECT_TRUE(view.hotspots.hotspot(312).disabled) << "and resets the panel";
    fontLib = savedFonts;
    strings = saved;
}

}  // namespace
