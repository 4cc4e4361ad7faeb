// The menu's dirty tiles, string lists, list box and message-box answers,
// and its full redraws after a lost display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/error_reporter.h"
#include "base/timer_lib.h"
#include "engine/graphics_fixture.h"
#include "engine/input_lib.h"
#include "frontend/list_box.h"
#include "frontend/menu.h"
#include "frontend/menu_tiles.h"
#include "frontend/screens.h"
#include "frontend/string_list.h"
#include "platform/key_codes.h"
#include "platform/system.h"

namespace {

// Tiles are 32 pixels square, so a 640 by 480 screen has 20 columns and 15 rows, the 300 of the
// last case. All four edges are inclusive. The rectangle from (600, 460) starts in column 18, row
// 14 and is cut at column 19, row 14, which leaves 2 tiles.
TEST(DirtyTiles, MarkAndTestOnlyTheTilesOnScreen) {
    struct Case {
        int left, top, right, bottom;
        int tiles;
    } cases[] = {
        {0, 0, 31, 31, 1},        // one tile
        {0, 0, 32, 31, 2},        // right edge inclusive: pixel 32 is the next tile
        {-50, -50, 0, 10, 0},     // right at 0: off screen
        {10, -40, 40, 0, 0},      // bottom at 0: off screen
        {600, 460, 900, 900, 2},  // clamped to the last column and row
        {640, 0, 700, 10, 0},     // left at 640
        {0, 0, 639, 479, 300},
    };
    for (const Case& c : cases) {
        // A fresh object for each case keeps the marks of one rectangle out of the next count.
        cDirtyTiles tiles;
        tiles.markRect(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(tiles.count(), c.tiles) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    }
    cDirtyTiles tiles;
    tiles.markRect(64, 64, 95, 95);  // tile (2, 2)
    EXPECT_EQ(tiles.isAreaDirty(90, 90, 10, 10), 1);
    EXPECT_EQ(tiles.isAreaDirty(96, 96, 10, 10), 0);
    // The area is given as left, top, width and height, so its inclusive right edge is -20 + 21 -
    // 1 = 0. The next check ends at pixel 69, which lies in column 2, the marked one.
    EXPECT_EQ(tiles.isAreaDirty(-20, 70, 21, 5), 0) << "a right edge at pixel 0 counts as off screen";
    EXPECT_EQ(tiles.isAreaDirty(-20, 70, 90, 5), 1) << "the on-screen part is tested";
    tiles.clear();
    EXPECT_EQ(tiles.count(), 0);
}

// Walks the list with its own read position until nextText returns null. The rewind to 0 comes
// first so that repeated calls on one list each start at the top. The list is taken by non-const
// reference because reading moves that position.
std::vector<std::string> texts(cStringList& list) {
    std::vector<std::string> out;
    list.seek(0);
    while (const char* t = list.nextText(nullptr)) out.push_back(t);
    return out;
}

TEST(StringList, KeepsEachOfItsThreeOrders) {
    cStringList byText, appended, byValue;
    ASSERT_EQ(byText.init(LIST_BY_TEXT, 8, 16), 1);
    ASSERT_EQ(appended.init(LIST_APPEND, 8, 16), 1);
    ASSERT_EQ(byValue.init(LIST_BY_VALUE, 8, 16), 1);
    const std::pair<const char*, int> entries[] = {{"Beta", 1}, {"alpha", 1}, {"Zed", 0}, {"ALPHA", 0}};
    // The three lists get the same entries in the same order, so differences in the results come
    // from the order mode alone.
    for (const auto& [t, v] : entries) byText.insert(t, v), appended.insert(t, v), byValue.insert(t, v);
    EXPECT_EQ(texts(byText), (std::vector<std::string>{"ALPHA", "alpha", "Beta", "Zed"}))
        << "an equal text goes before the first equal one";
    EXPECT_EQ(texts(appended), (std::vector<std::string>{"Beta", "alpha", "Zed", "ALPHA"}));
    EXPECT_EQ(texts(byValue), (std::vector<std::string>{"ALPHA", "Zed", "alpha", "Beta"}))
        << "folders (value 0) before maps, each by name";
    // The search ignores case: "beta" finds "Beta", which stands at index 2 behind "ALPHA" and
    // "alpha".
    EXPECT_EQ(byText.indexOf(byText.find("beta")), 2);
    // Only the first match goes. "ALPHA" stands first and equals "alpha" when case is ignored, so
    // the lower-case entry is the one that stays.
    byText.removeText("alpha");
    EXPECT_EQ(texts(byText), (std::vector<std::string>{"alpha", "Beta", "Zed"}));
}

TEST(StringList, HoldsCapacityLessOneAndCutsLongTexts) {
    cStringList list;
    // The arguments after the order are the capacity in entries and the size of one text in bytes,
    // terminator included. With size 8 a text keeps 7 characters.
    ASSERT_EQ(list.init(LIST_APPEND, 4, 8), 1);
    EXPECT_NE(list.insert("one", 1), 0);
    EXPECT_NE(list.insert("a text far longer than its entry", 2), 0);
    EXPECT_NE(list.insert("three", 3), 0);
    EXPECT_EQ(list.insert("four", 4), 0) << "capacity 4 holds 3 entries";
    EXPECT_EQ(texts(list)[1], "a text ") << "cut to the entry size and terminated";
    list.remove(list.find("one"));
    EXPECT_NE(list.insert("four", 4), 0) << "a removed node is free again";
}

// A list box laid out by hand: 5 visible rows of 16 pixels, a 100-pixel
// track at y 0, a 20-pixel knob.
class ListBoxTest : public testing::Test {
protected:
    void SetUp() override {
        timer.init(120);
        timer.setTicks(1000);
        // The list box measures double clicks through this global, so it must point at the
        // fixture's timer while a test runs. TearDown clears it before the timer is destroyed.
        timerLib = &timer;
        tListBoxInit r;
        r.track = 1, r.list = 2, r.downArrow = 3, r.upArrow = 4, r.knobH = 20, r.capacity = 32, r.order = LIST_APPEND;
        box.init(r);
        box.rowHeight = 16, box.listH = 80, box.visibleRows = 5, box.trackY = 0, box.trackH = 100;
    }
    void TearDown() override { timerLib = nullptr; }
    // Each row's value equals its index, and the append order keeps the rows in the sequence they
    // were added.
    void fill(int n) {
        for (int i = 0; i < n; ++i) box.add(("row " + std::to_string(i)).c_str(), i);
    }
    // Feeds the box one frame of input: a button state over a hotspot, with dy as the cursor's
    // height inside that hotspot. The ids are the ones given in SetUp: 1 track, 2 list, 3 down
    // arrow, 4 up arrow.
    int send(int hotspot, int left, int dy) {
        tInputState input;
        input.left = left;
        tHotspotEvent event;
        event.hotspot = hotspot, event.dy = dy;
        return box.handleInput(input, event);
    }
    cTimerLib timer;
    cListBox box;
};

TEST_F(ListBoxTest, ASecondReleaseOnTheSameRowWithinFortyTicksIsADoubleClick) {
    fill(3);
    box.select(0);
    struct Case {
        int secondRowDy, ticksLater, answer;
    } cases[] = {{20, 39, LIST_DOUBLE_CLICK}, {20, 40, LIST_NOTHING}, {36, 10, LIST_NOTHING}};
    int32_t base = 5000;
    for (const Case& c : cases) {
        timer.setTicks(base);
        send(2, BUTTON_PRESSED, 20);
        EXPECT_EQ(send(2, BUTTON_RELEASED, 20), LIST_NOTHING);
        timer.setTicks(base + c.ticksLater);
        EXPECT_EQ(send(2, BUTTON_RELEASED, c.secondRowDy), c.answer) << c.ticksLater << " ticks, dy " << c.secondRowDy;
        base += 1000;
        timer.setTicks(base - 500);
        // dy 70 falls in row 4, but only rows 0 to 2 exist.
        send(2, BUTTON_RELEASED, 70);  // off the rows: the next release starts afresh
    }
}

TEST_F(ListBoxTest, DraggingTheKnobToTheBottomShowsTheLastRows) {
    fill(12);
    box.select(0);
    // Twelve rows with five visible give 12 - 5 + 1 = 8 possible first rows, 0 to 7.
    EXPECT_EQ(box.scrollSteps, 8);
    EXPECT_EQ(send(1, BUTTON_PRESSED, 10), LIST_CHANGED) << "a press on the knob starts the drag";
    // The knob is 20 pixels tall, so centring it on the cursor gives 55 - 10 = 45. At dy 200 it
    // stops at 80, the track height less the knob height.
    EXPECT_EQ(send(1, BUTTON_HELD, 55), LIST_CHANGED);
    EXPECT_EQ(box.knobY, 45) << "the knob follows the cursor, centred";
    EXPECT_EQ(send(1, BUTTON_HELD, 200), LIST_CHANGED);
    EXPECT_EQ(box.knobY, 80);
    EXPECT_EQ(box.firstRow, 7) << "the last five rows";
    EXPECT_EQ(box.selectedRow, 7) << "the selection keeps its place in the view";
    // Letting the button up ends the drag, so the arrow press that follows is handled as a new
    // action.
    send(9, BUTTON_UP, 0);
    EXPECT_EQ(send(4, BUTTON_PRESSED, 0), LIST_CHANGED);
    EXPECT_EQ(box.selectedRow, 6);
    EXPECT_EQ(box.firstRow, 6);
    EXPECT_EQ(box.knobY, int(80.0 / 7 * 6)) << "the arrow snaps the knob to its computed place";
}

TEST_F(ListBoxTest, AKnobAsTallAsTheTrackNeverDividesByZero) {
    fill(12);
    // Track and knob are now both 100 pixels tall, which leaves the knob a travel of 0. The press
    // must still be accepted and leave knob and view at the top.
    box.r.knobH = 100;
    box.knobY = 0;
    EXPECT_EQ(send(1, BUTTON_PRESSED, 50), LIST_CHANGED);
    EXPECT_EQ(box.knobY, 0);
    EXPECT_EQ(box.firstRow, 0);
}

TEST_F(ListBoxTest, PagingAndRemovingKeepTheViewInRange) {
    fill(12);
    box.select(2);  // rows 2..6 shown
    // Sets the view back to the top by hand while row 2 stays selected, so the page below starts
    // from known values.
    box.knobY = 0, box.firstRow = 0, box.selectedRow = 2;
    // The knob covers pixels 0 to 19, so a press at 60 lies below it and pages down by the five
    // visible rows. First row and selection both move by 5.
    EXPECT_EQ(send(1, BUTTON_PRESSED, 60), LIST_CHANGED);
    EXPECT_EQ(box.firstRow, 5);
    EXPECT_EQ(box.selectedRow, 7);
    EXPECT_EQ(send(1, BUTTON_HELD, 99), LIST_NOT_MINE) << "paging needs a fresh press";
    cListBox& b = box;
    b.select(0);
    // Removes the rows one at a time until the list is empty, selecting the top row again before
    // each removal.
    for (int i = 0; i < 12; ++i) {
        b.select(0);
        b.removeSelected();
    }
    EXPECT_EQ(b.list.count(), 0);
    EXPECT_EQ(b.scrollSteps, 0);
    // The buffer starts non-empty to prove that getSelected writes an empty string when nothing is
    // selected, besides returning -1.
    char text[32] = "x";
    EXPECT_EQ(b.getSelected(text), -1);
    EXPECT_STREQ(text, "");
}

// Twelve rows, five shown: each key moves the selection from where it stood
// and brings it into view.
TEST_F(ListBoxTest, KeysMoveTheSelectionAndTheViewFollowsIt) {
    fill(12);
    const struct {
        int32_t from, key;
        int answer;
        int32_t selected, first;
    } cases[] = {
        {0, plat::DIK_DOWN, LIST_CHANGED, 1, 0},    {4, plat::DIK_DOWN, LIST_CHANGED, 5, 4},
        {5, plat::DIK_UP, LIST_CHANGED, 4, 4},      {0, plat::DIK_UP, LIST_NOT_MINE, 0, 0},
        {11, plat::DIK_DOWN, LIST_NOT_MINE, 11, 7}, {2, plat::DIK_NEXT, LIST_CHANGED, 7, 3},
        {9, plat::DIK_NEXT, LIST_CHANGED, 11, 7},   {9, plat::DIK_PRIOR, LIST_CHANGED, 4, 4},
        {3, plat::DIK_PRIOR, LIST_CHANGED, 0, 0},   {3, plat::DIK_END, LIST_CHANGED, 11, 7},
        {11, plat::DIK_HOME, LIST_CHANGED, 0, 0},   {3, plat::DIK_LEFT, LIST_NOT_MINE, 3, 3},
    };
    for (const auto& c : cases) {
        // select puts the chosen row at the top of the view where it can, and stops at first row
        // 7. From row 2 the view is 2 to 6, so a page down to row 7 scrolls it only to 3. A key
        // that cannot move the selection answers LIST_NOT_MINE.
        box.select(c.from);
        tInputState input;
        input.key = c.key;
        EXPECT_EQ(box.handleInput(input, tHotspotEvent{}), c.answer) << "key " << c.key << " from " << c.from;
        EXPECT_EQ(box.selectedRow, c.selected) << "key " << c.key << " from " << c.from;
        EXPECT_EQ(box.firstRow, c.first) << "key " << c.key << " from " << c.from;
    }
    box.select(-1);
    tInputState down;
    down.key = plat::DIK_DOWN;
    EXPECT_EQ(box.handleInput(down, tHotspotEvent{}), LIST_CHANGED);
    EXPECT_EQ(box.selectedRow, 0) << "with nothing selected, a step down takes the first row shown";
    // Five more steps go from row 0 to row 5. The view of rows 0 to 4 then shifts to 1 to 5.
    for (int i = 0; i < 5; ++i) box.handleInput(down, tHotspotEvent{});
    EXPECT_EQ(box.selectedRow, 5);
    EXPECT_EQ(box.firstRow, 1) << "a step past the last row shown scrolls the view by one";
}

TEST(MessageBox, AnswersEachKindAsItsTableSays) {
    // Rows are the inputs in BoxInput order, columns are the box kinds 0 to 6, and -1 means the
    // input gives no answer for that kind.
    const int32_t expected[5][7] = {
        {3, 8, 8, 3, 3, 3, 7}, {7, 9, 9, -1, 7, 7, -1}, {-1, -1, 7, -1, -1, -1, -1},
        {3, 8, 8, 3, 3, 3, -1}, {7, 9, 7, -1, 7, 7, 7},
    };
    for (int input = 0; input < 5; ++input)
        for (int kind = 0; kind < 7; ++kind)
            EXPECT_EQ(messageBoxAnswer(kind, BoxInput(input)), expected[input][kind]) << "input " << input << " kind " << kind;
    // Kind 7 is one past the last column, so even Enter must yield no answer.
    EXPECT_EQ(messageBoxAnswer(7, BOX_ENTER), BOX_NONE);
}

class MenuRedraw : public GraphicsFixture {};

TEST_F(MenuRedraw, AfterALostDisplayTheNextFourFramesRedrawTheWholeMenu) {
    openDisplay();
    graphicsLib = &lib;
    // The flag is global, so its old value is put back at the end for the tests that follow.
    const int32_t wasActive = appActive;
    appActive = 1;
    {
        cMenu menu;
        menu.currentBackground = 0;
        lib.restoreSurfaces();
        for (int frame = 0; frame < 5; ++frame) {
            menu.compose();
            // The tiles are cleared after each frame, so a count of 300 shows that compose marked
            // the whole screen anew. The fifth frame has nothing left to redraw.
            EXPECT_EQ(menu.tiles.count(), frame < 4 ? 300 : 0) << "frame " << frame;
            menu.clearTiles();
        }
    }
    appActive = wasActive;
    graphicsLib = nullptr;
}

struct MenuExit {
    int code;
};
// Stands in for ending the process: the exception unwinds out of the fatal path, so the test can
// go on and check what was shown.
[[noreturn]] void throwMenuExit(int code) { throw MenuExit{code}; }

// The menu's own text blames memory; the box also says what is wrong with the bank.
TEST_F(MenuRedraw, ADamagedMenuBankEndsTheGameWithTheDamageInTheBox) {
    openDisplay();
    SpriteBankWriter w;
    const int group = w.addPalettes(std::vector<uint16_t>(256, 0));
    w.addRawSprite({0, 0, 0, 0, 2, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF}, 2, 0, group);  // a run on a sprite of no rows
    const std::string path = writeData({{"[GRAPH_MENU]", w.build()}});
    graphicsLib = &lib;
    dataFilePath = path;
    cErrorReporter reporter;
    errorReporter = &reporter;
    cErrorReporter::setExitHook(throwMenuExit);
    plat::clearShownMessageBoxes();
    // Holds back what the fatal path prints to stderr. The captured text is fetched only to end
    // the capture.
    testing::internal::CaptureStderr();
    EXPECT_THROW(fatalUnlessBankAdded(lib.loadSpriteBank(path, "[GRAPH_MENU]"), "[GRAPH_MENU]"), MenuExit);
    testing::internal::GetCapturedStderr();
    // The globals are reset before the first ASSERT, which returns from the test when it fails and
    // would otherwise leave errorReporter pointing at a destroyed local.
    cErrorReporter::setExitHook(nullptr);
    errorReporter = nullptr;
    graphicsLib = nullptr;
    dataFilePath.clear();
    // The copy must be taken before the record of shown boxes is cleared.
    const std::vector<plat::ShownMessageBox> shown = plat::shownMessageBoxes();
    plat::clearShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, std::string(menuText(0)) + "\n\nthe sprite bank [GRAPH_MENU] of " + path +
                                 " is refused: a run leaves its sprite's rectangle");
}

}  // namespace
