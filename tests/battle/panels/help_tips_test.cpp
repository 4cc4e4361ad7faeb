// The help mode: its texts broken into lines, the box by the cursor, the
// mode's clicks and the subject tables.
#include "battle/panels/help_tips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "battle/screen/dirty_cells.h"
#include "battle/input/mouse_input.h"
#include "battle/panels/route_panel.h"
#include "command_fixture.h"
#include "engine/widget_fixture.h"
#include "global_heap.h"
#include "interface_fixture.h"
#include "objects/order.h"
#include "world/movement/route_table.h"
#include "world/sight/lista.h"

namespace {

// In a source text this byte switches the highlight on and off. The layout drops it and instead
// puts code 1 before each highlighted character, which is why highlighted text takes two bytes a
// letter.
constexpr char kHi = '\3';

// `count` words of `size` letters, one space between.
std::string tipWords(int count, int size) {
    std::string s;
    // Word i repeats one letter, starting over after z. The length is count x size plus count - 1
    // spaces: 8 words of 4 make 32 + 7 = 39 characters.
    for (int i = 0; i < count; ++i) s += (i ? " " : "") + std::string(size_t(size), char('a' + i % 26));
    return s;
}

std::vector<std::string> linesOf(const cHelpTips& h) {
    std::vector<std::string> out;
    for (int i = 0; i < h.lineCount(); ++i) out.emplace_back(h.line(i));
    return out;
}

// Counts the characters a reader sees, leaving out the highlight codes: "\1a\1b" is four bytes but
// two visible characters.
int visible(const std::string& line) {
    int n = 0;
    for (char c : line) n += c != '\1';
    return n;
}

class HelpTipsTest : public WidgetFixture {
protected:
    void SetUp() override {
        // The heap must exist before the widget fixture and the help texts are set up.
        ensureHeap();
        WidgetFixture::SetUp();
        // Subject 1: a short line; subject 2: three lines.
        const std::string path = writeData({{"[HELP]", buildStringSection({"", "Help me", tipWords(30, 4)})}});
        // Text 0 is empty, so subject 0 is known but has nothing to show; the usable subjects
        // start at 1.
        ASSERT_EQ(help.init(&lib, &fonts, path, "[HELP]"), 1);
        // Left, top, width and height: the last column inside is 8 + 624 - 1 = 631, the right edge
        // the box test expects.
        help.setClip(8, 0, 624, 480);
    }
    // Sends the button's click through the mode as a frame would. From off it starts choosing a
    // subject; from choosing it goes straight back to off.
    void clickHelpButton() {
        tMouseState m{};
        m.clickKind = CLICK_HOTSPOT;
        m.event.hotspot = kHelpButtonHotspot;
        help.handleMode(m);
    }
    // One frame of the mode with these button states; what the battle sees.
    tMouseState frame(int32_t left, int32_t right = BUTTON_UP) {
        tMouseState m{};
        m.input.left = left, m.input.right = right;
        // The mode edits the state in place, so the returned copy shows which button states are
        // left for the battle.
        help.handleMode(m);
        return m;
    }
    cHelpTips help;
};

// The target line length grows with the text: 50 up to 50 visible
// characters, then a half, a third, a quarter; a line ends at the first
// space past it, and the space goes.
TEST(HelpTextLayout, LongerTextsBreakIntoMoreLinesAtSpaces) {
    struct Case {
        std::string text;
        std::vector<int> lengths;
    };
    // The lengths exclude the spaces dropped at the breaks: four lines of 74 and three spaces make
    // 299. In the last case the spaces lie at 40, 81 and 122. The target of 54 is past the first,
    // so the line runs to 81, and the remaining 81 characters fit the second line.
    const Case cases[] = {
        {tipWords(8, 4), {39}},                          // 39 characters: one line
        {tipWords(20, 4), {49, 49}},                     // 99: target 49
        {tipWords(60, 4), {74, 74, 74, 74}},             // 299: target 74
        {tipWords(3, 40) + " " + tipWords(1, 40), {81, 81}},  // 163: target 54, no space before 81
    };
    // Laying out raw text needs neither fonts nor a data file, so init is not called. One object
    // serves all the cases, which also shows that a new text replaces the old lines.
    cHelpTips h;
    for (const Case& c : cases) {
        h.layoutRawText(c.text.c_str());
        std::vector<int> got;
        for (const std::string& line : linesOf(h)) {
            got.push_back(int(line.size()));
            EXPECT_NE(line.front(), ' ') << c.text;
            EXPECT_NE(line.back(), ' ') << c.text;
        }
        EXPECT_EQ(got, c.lengths) << c.text;
    }
}

TEST(HelpTextLayout, HighlightedWordsKeepTheirHighlightAcrossALineBreak) {
    cHelpTips h;
    // There are 49 + 1 + 10 + 1 + 39 = 100 visible characters, so half gives a target of 50. The
    // first space past it is the highlighted one at 55, between alpha and beta, so the break falls
    // inside the highlight.
    const std::string text = tipWords(10, 4) + " " + kHi + "alpha beta" + kHi + " " + tipWords(8, 4);
    h.layoutRawText(text.c_str());
    ASSERT_EQ(h.lineCount(), 2);
    const std::vector<std::string> lines = linesOf(h);
    // The last ten bytes are five letters with a code before each. A code left over from the
    // dropped space would shift them.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 10), "\1a\1l\1p\1h\1a") << "the space ending the line goes with its code";
    EXPECT_EQ(lines[1].substr(0, 8), "\1b\1e\1t\1a");
    // After the eight bytes of beta the highlight is over, so the next space comes without a code.
    EXPECT_EQ(lines[1][8], ' ');
    EXPECT_EQ(visible(lines[0]), 55);
}

// Whatever the bytes: at most five lines, each inside its 256 bytes, a code
// 1 never last on a line, and the rest of a long text dropped.
TEST(HelpTextLayout, TextsOfAnyBytesStayInsideFiveLines) {
    std::string highlighted(1, kHi);
    highlighted += std::string(700, 'x') + kHi;
    std::string odd;
    // Byte 0 is left out because it would end the text early.
    for (int i = 1; i < 256; ++i) odd += char(i);
    const std::string cases[] = {
        std::string(2000, 'y'),         // no space: lines end at 255 characters
        highlighted,                    // doubled by the highlight
        std::string(600, '\1') + "z",   // a run of highlight codes
        std::string(50, kHi),           // nothing visible
        odd + odd + odd,
        tipWords(200, 7),                  // many lines: five shown
    };
    cHelpTips h;
    for (const std::string& text : cases) {
        h.layoutRawText(text.c_str());
        ASSERT_LE(h.lineCount(), cHelpTips::kMaxLines);
        for (int i = 0; i < h.lineCount(); ++i) {
            const size_t n = std::strlen(h.line(i));
            ASSERT_LT(n, size_t(cHelpTips::kLineSize));
            // A line may be empty, as with the text of highlight switches alone, and then it has
            // no last byte to look at.
            if (n) {
                EXPECT_NE(h.line(i)[n - 1], '\1') << i;
            }
        }
    }
    // With no space to break at, a line fills its 256 bytes less the end: 255 characters. Five
    // such lines hold 1275 of the 2000, and the rest is dropped.
    h.layoutRawText(std::string(2000, 'y').c_str());
    EXPECT_EQ(h.lineCount(), 5);
    EXPECT_EQ(std::strlen(h.line(0)), 255u);
    h.layoutRawText(highlighted.c_str());
    // 254 bytes are 127 pairs of code and letter. A 255th byte would be a code whose letter falls
    // on the next line.
    EXPECT_EQ(std::strlen(h.line(0)), 254u) << "a highlighted character is never split from its code";
    h.layoutRawText(tipWords(200, 7).c_str());
    EXPECT_EQ(h.lineCount(), 5);
}

// Above the cursor by the line count plus one line; below it near the top;
// pushed in at the right edge and up at the bottom.
TEST_F(HelpTipsTest, TheBoxSitsAboveTheCursorOrWhereTheViewLeavesRoom) {
    clickHelpButton();
    ASSERT_EQ(help.mode(), HELP_CHOOSING);
    // The box needs a subject before its width can be measured; update both picks the subject and
    // places the box.
    help.update(1, 300, 200);
    ASSERT_EQ(help.lineCount(), 1);
    // The text's width plus 6 pixels is the width of the box. It is measured with the fixture's
    // font, so the expected edges follow the font.
    const int W = fonts.textWidth(0, "Help me") + 6;
    EXPECT_EQ(help.textWidth(), W);
    struct Case {
        int x, y, left, top, right, bottom;
    };
    // The box is 12 pixels a line plus 4 high, so one line gives 176 + 16 = 192. It is centred on
    // the cursor by W / 2, and a box that would pass a side of the clip is moved in with its width
    // unchanged.
    const Case cases[] = {
        {300, 200, 300 - W / 2, 176, 300 - W / 2 + W, 192},  // (10 + 2) x 2 above
        {400, 200, 400 - W / 2, 176, 400 - W / 2 + W, 192},  // moving keeps the width
        {300, 10, 300 - W / 2, 34, 300 - W / 2 + W, 50},     // below: 10 + 14
        {630, 200, 631 - W, 176, 631, 192},                  // the clip's right edge
        {0, 200, 8, 176, 8 + W, 192},                        // the clip's left edge
    };
    for (const Case& c : cases) {
        help.update(1, c.x, c.y);
        const cHelpTips::tBox& b = help.box();
        EXPECT_EQ(b.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(b.top, c.top) << c.x << "," << c.y;
        EXPECT_EQ(b.right, c.right) << c.x << "," << c.y;
        EXPECT_EQ(b.bottom, c.bottom) << c.x << "," << c.y;
    }
    // A clip of 40 rows has 39 as its last, too little room both above and below a cursor at row
    // 10.
    help.setClip(8, 0, 624, 40);
    // Subject 2 has 30 words of 4 letters, 149 characters. A third of that is 49, so it takes
    // three lines of ten words, and the box is 3 x 12 + 4 = 40 high.
    help.update(2, 300, 10);
    ASSERT_EQ(help.lineCount(), 3);
    EXPECT_EQ(help.box().bottom, 39) << "below the cursor would leave the clip";
    // The bottom edge decides the place: 39 - 40 puts the top at -1.
    EXPECT_EQ(help.box().top, 39 - 36 - 4);
}

TEST_F(HelpTipsTest, APressEndsTheModeAndTheBattleNeverSeesIt) {
    EXPECT_EQ(frame(BUTTON_PRESSED).input.left, BUTTON_PRESSED) << "off: the clicks are the battle's";
    clickHelpButton();
    help.update(1, 300, 200);
    EXPECT_EQ(help.subject(), 1);
    // Either button ends the mode. The press only leads to HELP_ENDING, since going off at once
    // would hand the coming release to the battle.
    tMouseState m = frame(BUTTON_UP, BUTTON_PRESSED);
    EXPECT_EQ(m.input.right, BUTTON_UP);
    EXPECT_EQ(help.mode(), HELP_ENDING);
    EXPECT_EQ(help.subject(), kNoHelp);
    help.update(2, 300, 200);
    EXPECT_EQ(help.subject(), kNoHelp) << "no subject is followed while ending";
    // While a button is held the mode stays in HELP_ENDING and blanks both buttons, so the battle
    // cannot take the hold for a drag.
    m = frame(BUTTON_HELD, BUTTON_HELD);
    EXPECT_EQ(m.input.left, BUTTON_UP);
    EXPECT_EQ(help.mode(), HELP_ENDING);
    // The frame with the release is still swallowed although the mode is already off when it
    // returns; the next frame belongs to the battle.
    m = frame(BUTTON_UP, BUTTON_RELEASED);
    EXPECT_EQ(m.input.right, BUTTON_UP) << "the release is not the battle's either";
    EXPECT_EQ(help.mode(), HELP_OFF);
    // The button turns the mode off as it turned it on.
    clickHelpButton();
    help.update(1, 300, 200);
    // The button's own click skips HELP_ENDING, and the subject is forgotten at once.
    clickHelpButton();
    EXPECT_EQ(help.mode(), HELP_OFF);
    EXPECT_EQ(help.subject(), kNoHelp);
}

// Until the press that ended the mode is let go, every frame asks the route
// editor to mark its lines again, so nothing the box covered stays stale.
TEST_F(HelpTipsTest, WhileTheModeEndsTheRouteLinesAreMarkedEveryFrame) {
    InterfaceView view;
    // The marks land in the redraw grid of this view, so the global has to point at it before any
    // frame runs.
    dirtyCells = &view.video->cells;
    cRoutePanel routes;
    routePanel = &routes;
    routeTable.clear();
    routeTable.addPoint(0, 3, 5, 5);
    // Two points are needed for a line between them; a single point would leave the editor no line
    // to mark.
    routeTable.addPoint(0, 3, 8, 8);
    const auto anyMarked = [&] {
        const uint8_t* g = view.video->cells.redrawGrid;
        return std::any_of(g, g + sizeof view.video->cells.redrawGrid, [](uint8_t c) { return c != 0; });
    };
    clickHelpButton();
    frame(BUTTON_PRESSED);
    ASSERT_EQ(help.mode(), HELP_ENDING);
    for (int k = 0; k < 2; ++k) {
        // Clearing the grid before each frame means that a mark found afterwards was made by that
        // frame and is not left from the one before.
        std::memset(view.video->cells.redrawGrid, 0, sizeof view.video->cells.redrawGrid);
        frame(BUTTON_HELD);
        EXPECT_TRUE(anyMarked()) << "frame " << k;
    }
    // The route table is shared by all tests, and the panel and the view are locals, so all three
    // are put back before they go.
    routeTable.clear();
    routePanel = nullptr;
    dirtyCells = nullptr;
}

// Filled and framed while choosing a subject; nothing once the mode ends.
TEST_F(HelpTipsTest, TheBoxIsDrawnOnlyWhileChoosing) {
    const uint16_t fill = 0x2104, outline = 0xFFFF, white[256] = {}, yellow[256] = {};
    clickHelpButton();
    help.update(1, 300, 200);
    // The box is copied while the mode is choosing, so the same place can be looked at after the
    // mode has ended.
    const cHelpTips::tBox b = help.box();
    fillSurface(lib.screen(), 0, nullptr);
    help.draw(fill, outline, white, yellow);
    // The right and bottom edges belong to the box: the outline lies on them, and the fill starts
    // one pixel inside.
    EXPECT_EQ(px(b.left, b.top), outline);
    EXPECT_EQ(px(b.right, b.bottom), outline);
    EXPECT_EQ(px(b.left + 1, b.bottom - 1), fill);
    EXPECT_EQ(px(b.right + 1, b.top), 0) << "nothing right of the box";
    frame(BUTTON_PRESSED);
    // The screen is wiped again so that the 0 read below proves nothing was drawn, not merely that
    // the old box is gone from elsewhere.
    fillSurface(lib.screen(), 0, nullptr);
    help.draw(fill, outline, white, yellow);
    EXPECT_EQ(px(b.left + 1, b.bottom - 1), 0);
}

TEST_F(HelpTipsTest, AnUnknownSubjectOrAnEmptyTextShowsNoBox) {
    clickHelpButton();
    // Subject 0 has an empty text, 3 is one past the last of the three texts and 9999 is far
    // outside; all of them give no lines.
    for (int32_t subject : {0, 3, 9999}) {
        help.update(subject, 300, 200);
        EXPECT_EQ(help.lineCount(), 0) << subject;
    }
}

TEST(HelpSubjects, HotspotsMapByTheirRuns) {
    struct Case {
        int32_t hotspot;
        int32_t help;
    };
    // The rows test both ends of a run where numbers advance together, and the gaps beside it.
    // Hotspots 13 to 27 lie 12 above their help number and 171 to 183 lie 36 above, while 184
    // starts another run at 156. In other runs many hotspots share one text, as 130 and 136 do.
    const Case cases[] = {
        {12, kNoHelp}, {13, 1},   {27, 15},      {29, 18},      {96, 85},      {97, 84},      {98, 95},
        {99, 86},      {127, 45}, {130, 115},    {136, 115},    {137, 319},    {153, kNoHelp}, {156, 382},
        {171, 135},    {172, 136}, {183, 147},   {184, 156},    {193, kNoHelp}, {246, 167},   {249, 190},
        {266, 203},    {272, 203}, {274, kNoHelp}, {312, 214},  {318, kNoHelp}, {323, 215},   {407, 251},
        {408, kNoHelp}, {426, 318}, {432, 320},  {492, 380},    {493, 379},    {495, 381},    {496, kNoHelp},
        {-1, kNoHelp},
    };
    for (const Case& c : cases) EXPECT_EQ(helpIndexOfHotspot(c.hotspot, false), c.help) << c.hotspot;
    // Hotspot 28 is the one checked with both values of the flag: 16 without it and 17 with it.
    EXPECT_EQ(helpIndexOfHotspot(28, false), 16);
    EXPECT_EQ(helpIndexOfHotspot(28, true), 17);
}

TEST(HelpSubjects, TypesMapByTheirTable) {
    struct Case {
        int32_t type;
        bool allied;
        int32_t help;
    };
    // Types 0 to 42 lie 252 below their help number, and 44 to 49 lie 251 below, because 43 goes
    // to 302 out of turn. For 50 and 51 the allied flag matters: both give 306 for an enemy, but
    // 307 and 301 for an ally.
    const Case cases[] = {
        {0, false, 252},  {42, false, 294}, {43, false, 302}, {44, false, 295}, {49, false, 300},
        {50, true, 307},  {50, false, 306}, {51, true, 301},  {51, false, 306}, {52, false, kNoHelp},
        {54, false, 303}, {62, false, 304}, {63, false, 305}, {64, false, kNoHelp}, {224, false, 311},
        {254, false, 312}, {255, false, 309}, {256, false, 310}, {258, false, 383}, {331, false, 383},
        {268, false, 386}, {287, false, 386}, {266, false, 384}, {293, false, 385}, {276, false, 386},
        {277, false, 387}, {290, false, 388}, {291, false, 389}, {304, false, 390}, {332, false, 391},
        {340, false, 399}, {343, false, 400}, {347, false, 403}, {348, false, kNoHelp},
    };
    for (const Case& c : cases) EXPECT_EQ(helpIndexOfType(c.type, c.allied), c.help) << c.type;
}

struct HelpUnderCursor : CommandFixture {};

TEST_F(HelpUnderCursor, TheCursorsHitGivesTheSubject) {
    mouseState.hitKind = HIT_NONE;
    EXPECT_EQ(helpIndexUnderCursor(mouseState), kNoHelp);
    mouseState.hitKind = HIT_MINIMAP;
    EXPECT_EQ(helpIndexUnderCursor(mouseState), 0);
    mouseState.hitKind = HIT_WAYPOINT;
    EXPECT_EQ(helpIndexUnderCursor(mouseState), 317);
    const uint16_t factory = object(0, T_FACTORY);
    mouseState.hitKind = HIT_HOTSPOT;
    mouseState.hotspotUnder = 28;
    // A single selected building turns the flag for hotspot 28 on; a tank selected along with the
    // factory turns it off again.
    select({factory});
    EXPECT_EQ(helpIndexUnderCursor(mouseState), 17) << "one building selected";
    select({object(0, T_TANK), factory});
    EXPECT_EQ(helpIndexUnderCursor(mouseState), 16);

    mouseState.hitKind = HIT_FOE;
    mouseState.hitObject = object(1, 51);
    EXPECT_EQ(helpIndexUnderCursor(mouseState), 306) << "an enemy's 51 reads as an enemy 50";
    // The hit kind is still that of a foe, so the different answer comes from the object's owner:
    // player 1 is an enemy here, player 2 an ally.
    mouseState.hitObject = object(2, 51);
    EXPECT_EQ(helpIndexUnderCursor(mouseState), 301);
    const uint16_t hologram = object(2, T_TANK);
    objectPool[hologram].flags |= OBJF_HOLOGRAM;
    mouseState.hitKind = HIT_FRIEND, mouseState.hitObject = hologram;
    EXPECT_EQ(helpIndexUnderCursor(mouseState), 308);
    // Only the owner changes, not the hit kind. An ally's hologram is told apart, but an enemy's
    // gets the same text as a real tank.
    objectPool[hologram].player = 1;
    EXPECT_EQ(helpIndexUnderCursor(mouseState), T_TANK + 252) << "an enemy's hologram passes for its type";

    mouseState.hitKind = HIT_GHOST_FOE;
    // A ghost carries its own type and owner and is read without an object; hitObject still names
    // the hologram from the step before.
    mouseState.hitGhost.type = 50, mouseState.hitGhost.owner = 1;
    EXPECT_EQ(helpIndexUnderCursor(mouseState), 306);
    mouseState.hitGhost.owner = 2;
    EXPECT_EQ(helpIndexUnderCursor(mouseState), 307);
}

TEST_F(HelpUnderCursor, GroundTellsUnexploredFromFogged) {
    mouseState.hitKind = HIT_GROUND;
    cursorAt(20, 12);
    EXPECT_EQ(helpIndexUnderCursor(mouseState), kNoHelp) << "in sight";
    // The grid is indexed with the column in the high byte: cell 20, 12 is at 20 x 256 + 12 =
    // 5132. The value 255 reads as unexplored and 0 as fogged.
    world.sight.sightGrid[(20 << 8) | 12] = 255;
    EXPECT_EQ(helpIndexUnderCursor(mouseState), 313);
    world.sight.sightGrid[(20 << 8) | 12] = 0;
    EXPECT_EQ(helpIndexUnderCursor(mouseState), 314);
    cursorAt(21, 12);
    EXPECT_EQ(helpIndexUnderCursor(mouseState), kNoHelp) << "the neighbour cell";
    cursorAt(20, 12);
    // The cell still holds 0, so the fogged text would come back if the revealed map did not
    // override the grid.
    v->view->revealMap = 1;
    EXPECT_EQ(helpIndexUnderCursor(mouseState), kNoHelp);
}

// The button turns the mode on; then a press on the map starts no box and
// makes no click, and the subject follows the cursor on the way.
TEST_F(HelpUnderCursor, WhileChoosingTheMouseRoadKeepsThePressFromTheBattle) {
    cHelpTips help;
    // Without fonts and texts there is nothing to draw, but the mode and its subject still work,
    // and that is all this test needs.
    ASSERT_EQ(help.init(nullptr, nullptr, "", nullptr), 1);
    helpTips = &help;
    mouseState.clickKind = CLICK_HOTSPOT;
    mouseState.event.hotspot = kHelpButtonHotspot;
    runHelpButton();
    EXPECT_EQ(help.mode(), HELP_CHOOSING);
    EXPECT_TRUE(helpModeChoosing());
    // An unexplored cell under the cursor gives subject 313, which shows that the subject was
    // really read from the map.
    world.sight.sightGrid[(5 << 8) | 5] = 255;
    // The map is given a bottom of 480 in all 1024 columns, so the panel's outline does not cut
    // off the cursor's place.
    for (int c = 0; c < 1024; ++c) videoControl->panel.mapBottom[c] = 480;
    // Runs one frame of mouse reading over cell 5, 5. The state starts empty each time, so nothing
    // of an earlier click is carried over, and the cursor is shifted by the view's left edge.
    const auto overCell = [&](int32_t left) {
        mouseState = {};
        cursorAt(5, 5);
        mouseState.input.x += videoControl->viewX;
        mouseState.input.left = left;
        readMouseInput();
    };
    overCell(BUTTON_UP);
    EXPECT_EQ(help.subject(), 313);
    // Outside the help mode this press would arm the selection box, as the last press of the test
    // does.
    overCell(BUTTON_PRESSED);
    EXPECT_EQ(mouseState.clickKind, CLICK_NONE);
    EXPECT_EQ(v->view->boxArmed, 0);
    EXPECT_EQ(help.mode(), HELP_ENDING);
    overCell(BUTTON_RELEASED);
    EXPECT_EQ(help.mode(), HELP_OFF);
    overCell(BUTTON_PRESSED);
    EXPECT_EQ(v->view->boxArmed, 1) << "off again: the press is the battle's";
    // The help object is a local, so the global must let go of it before the test returns.
    helpTips = nullptr;
}

}  // namespace
