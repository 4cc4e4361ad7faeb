// The drop-down choice list driven by scripted mouse events through the input
// and hotspot libraries: held open and chosen by dragging, or clicked open and
// chosen by a second click.
#include <gtest/gtest.h>

#include "engine/widget_fixture.h"
#include "frontend/text_widgets.h"

namespace {

// Button 0 at (100, 100) 120 x 20; its drop area 1 under it. Font 0 lines
// are 12 pixels apart and the items start 4 pixels into the area.
class ChoiceListTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        loadHotspots({spot(HOT_REPEAT_HELD, 100, 100, 120, 20), spot(HOT_AREA, 100, 120, 120, 10)});
        hotspotLib = &hot;
        fontLib = &fonts;
        tChoiceListInit r;
        r.button = 0, r.dropArea = 1;
        ASSERT_EQ(list.init(r), 1);
        for (const char* item : {"Easy", "Normal", "Hard"}) list.add(item, 0);
        list.selectIndex(0);
    }
    void TearDown() override {
        list.release();
        hotspotLib = nullptr;
        fontLib = nullptr;
        WidgetFixture::TearDown();
    }
    int pass() {
        const tHotspotEvent e = widgetFrame();
        return list.handleInput(state, e);
    }
    static int itemY(int item) { return 120 + 4 + item * 12 + 6; }
    cChoiceList list;
};

TEST_F(ChoiceListTest, AClickOpensTheListAndASecondClickChooses) {
    moveTo(150, 110);
    pass();
    plat::injectMouseButton(1, true);
    plat::injectMouseButton(1, false);  // both within one frame
    EXPECT_EQ(pass(), CHOICE_OPENED);
    EXPECT_EQ(pass(), CHOICE_NOTHING);
    EXPECT_TRUE(list.isOpen()) << "the click's release on the button keeps the list open";
    moveTo(150, itemY(2));
    EXPECT_EQ(pass(), CHOICE_HOVER) << "the hover follows the cursor with the button up";
    plat::injectMouseButton(1, true);
    plat::injectMouseButton(1, false);
    pass();
    EXPECT_EQ(pass(), CHOICE_CHOSEN);
    EXPECT_EQ(list.selected(), 2);
    EXPECT_FALSE(list.isOpen());
}

TEST_F(ChoiceListTest, AClickOpenListClosesUnchangedOnAClickElsewhereOrOnItsButton) {
    for (const int x : {400, 150}) {
        SCOPED_TRACE(x);
        moveTo(150, 110);
        plat::injectMouseButton(1, true);
        plat::injectMouseButton(1, false);
        pass();
        pass();
        ASSERT_TRUE(list.isOpen());
        moveTo(x, 110);
        plat::injectMouseButton(1, true);
        plat::injectMouseButton(1, false);
        pass();
        EXPECT_EQ(pass(), CHOICE_NOTHING);
        EXPECT_FALSE(list.isOpen());
        EXPECT_EQ(list.selected(), 0);
    }
}

TEST_F(ChoiceListTest, HeldOpenTheReleaseOnAnItemChoosesIt) {
    moveTo(150, 110);
    pass();
    plat::injectMouseButton(1, true);
    EXPECT_EQ(pass(), CHOICE_OPENED);
    moveTo(150, itemY(1));
    EXPECT_EQ(pass(), CHOICE_HOVER);
    plat::injectMouseButton(1, false);
    EXPECT_EQ(pass(), CHOICE_CHOSEN);
    EXPECT_EQ(list.selected(), 1);
    EXPECT_FALSE(list.isOpen());
}

}  // namespace
