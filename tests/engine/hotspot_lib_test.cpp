/*
 * Drives a hotspot library frame by frame through synthetic mouse, keyboard and text input. The
 * usual path is to load hotspots, queue input, call widgetFrame() and check both the event it
 * returns and the state left in `hot`, with `timer` setting the clock for autorepeat. Input has no
 * effect until a frame takes it, and a press and its release are seen in separate frames, so the
 * number of frames between injections is part of each scenario. The edit field tests build on the
 * same fixture and add keyboard focus. The last test needs no fixture, because it parses a binary
 * section built in memory.
 */
#include "engine/hotspot_lib.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/byte_codec.h"
#include "platform/window.h"
#include "widget_fixture.h"

namespace {

// The helpers that inject input just queue it; the test must still call widgetFrame() before
// looking at states or events.
class HotspotLibTest : public WidgetFixture {
protected:
    void press() { plat::injectMouseButton(1, true); }
    void release() { plat::injectMouseButton(1, false); }
    // Queues a press and a release together, so the key is not left held. Modifiers that must stay
    // down for a later key need keyDown() and keyUp().
    void key(uint8_t dik) { plat::injectKey(plat::sdlScancodeFromDik(dik)); }
    void keyDown(uint8_t dik) { plat::injectKeyDown(plat::sdlScancodeFromDik(dik)); }
    void keyUp(uint8_t dik) { plat::injectKeyUp(plat::sdlScancodeFromDik(dik)); }
    uint8_t st(int n) { return hot.hotspot(n).state; }
};

// Buttons and areas: {type, actions per frame, reported frames, states}.
TEST_F(HotspotLibTest, ButtonsReactToPressAndRelease) {
    loadHotspots({spot(HOT_PRESS_BUTTON, 10, 10, 50, 20), spot(HOT_RELEASE_BUTTON, 100, 10, 50, 20)});
    moveTo(20, 15);
    EXPECT_EQ(widgetFrame().hotspot, NO_HOTSPOT);
    EXPECT_EQ(st(0), HOT_LIT);
    press();
    EXPECT_EQ(widgetFrame().hotspot, 0) << "type 0 fires on the press";
    EXPECT_EQ(st(0), HOT_DOWN);
    release();
    EXPECT_EQ(widgetFrame().hotspot, NO_HOTSPOT);
    EXPECT_EQ(st(0), HOT_LIT);

    // No frame runs between the move and the press, so the next one has to leave hotspot 0, enter
    // hotspot 1 and handle the press together.
    moveTo(110, 15);
    press();
    EXPECT_EQ(widgetFrame().hotspot, NO_HOTSPOT) << "type 1 waits for the release";
    EXPECT_EQ(st(0), HOT_NORMAL) << "the button left behind goes back to normal";
    EXPECT_EQ(st(1), HOT_DOWN);
    release();
    EXPECT_EQ(widgetFrame().hotspot, 1);
    EXPECT_EQ(st(1), HOT_LIT);
    // Pressed over it and released elsewhere: nothing, and normal once left.
    press();
    // Lets the button take the press while the cursor is still over it. Without this frame the
    // cursor would have moved to (300, 300) before the press was seen.
    widgetFrame();
    moveTo(300, 300);
    release();
    EXPECT_EQ(widgetFrame().hotspot, NO_HOTSPOT);
    EXPECT_EQ(st(1), HOT_NORMAL);
}

// A click quicker than a frame still works a button that acts on the release.
TEST_F(HotspotLibTest, AClickWithinOneFrameWorksAReleaseButton) {
    loadHotspots({spot(HOT_RELEASE_BUTTON, 100, 10, 50, 20)});
    moveTo(110, 15);
    widgetFrame();
    // Both edges are queued before a frame runs. The first frame sees the press and shows the
    // button down, and the second sees the release and reports it.
    press();
    release();
    EXPECT_EQ(widgetFrame().hotspot, NO_HOTSPOT);
    EXPECT_EQ(st(0), HOT_DOWN);
    EXPECT_EQ(widgetFrame().hotspot, 0);
}

TEST_F(HotspotLibTest, AutorepeatFiresOnThePressAndEveryDelay) {
    HotspotSpec held = spot(HOT_REPEAT_HELD, 0, 0, 40, 40);
    held.delay = 12;
    HotspotSpec hover = spot(HOT_REPEAT_HOVER, 100, 0, 40, 40);
    hover.delay = 10;
    loadHotspots({held, hover});
    moveTo(5, 5);
    widgetFrame();
    press();
    std::vector<int> fired;
    // Frames come every 3 ticks with the button held. The press itself fires at 0, and the delay
    // of 12 then gives 12 and 24; the next would be 36, beyond the loop.
    for (int t = 0; t <= 30; t += 3) {
        timer.setTicks(t);
        if (widgetFrame().hotspot == 0) fired.push_back(t);
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 12, 24}));
    release();
    widgetFrame();
    EXPECT_EQ(st(0), HOT_LIT);

    // Unlike the held kind, a hover hotspot does not fire on arrival. The first frame over it is
    // at 40, so a delay of 10 gives 50 and 60.
    moveTo(105, 5);
    fired.clear();
    for (int t = 40; t <= 62; t += 2) {
        timer.setTicks(t);
        if (widgetFrame().hotspot == 1) fired.push_back(t);
    }
    EXPECT_EQ(fired, (std::vector<int>{50, 60})) << "the hover clock starts when the cursor arrives";
}

TEST_F(HotspotLibTest, RadioButtonsAndTogglesKeepTheirSelection) {
    // The last argument is the run a hotspot belongs to: 0 and 1 share run 1, while 2 and the
    // toggle stand in runs of their own. Selecting a radio button clears the others of its own
    // run.
    loadHotspots({spot(HOT_RADIO, 0, 0, 20, 20, 1), spot(HOT_RADIO, 30, 0, 20, 20, 1),
                  spot(HOT_RADIO, 60, 0, 20, 20, 2), spot(HOT_TOGGLE, 100, 0, 20, 20, 3)});
    // Writes the starting selection straight into the states, so no earlier click or event is
    // involved.
    hot.hotspot(0).state = HOT_DOWN;
    hot.hotspot(2).state = HOT_DOWN;  // another run: untouched
    moveTo(35, 5);
    press();
    EXPECT_EQ(widgetFrame().hotspot, 1);
    EXPECT_EQ(st(0), HOT_NORMAL);
    EXPECT_EQ(st(1), HOT_DOWN);
    EXPECT_EQ(st(2), HOT_DOWN);
    EXPECT_EQ(widgetFrame().hotspot, NO_HOTSPOT) << "held while selected: nothing more";
    release();
    moveTo(105, 5);
    widgetFrame();
    EXPECT_EQ(st(1), HOT_DOWN) << "the selection stays after the cursor leaves";
    press();
    tHotspotEvent e = widgetFrame();
    EXPECT_EQ(e.hotspot, 3);
    EXPECT_EQ(e.toggleState, 1);
    release();
    // Uses up the release in a frame of its own. Otherwise the frame after the next press would
    // still be handling this release, and the second toggle event would come one frame late.
    widgetFrame();
    press();
    e = widgetFrame();
    EXPECT_EQ(e.toggleState, 0);
    // Switched off with the cursor still over it, the toggle goes to lit and not to normal.
    EXPECT_EQ(st(3), HOT_LIT);
}

TEST_F(HotspotLibTest, HoldingTheButtonOntoARadioButtonSelectsIt) {
    loadHotspots({spot(HOT_RADIO, 0, 0, 20, 20, 1), spot(HOT_RADIO, 30, 0, 20, 20, 1)});
    hot.hotspot(0).state = HOT_DOWN;
    // The press happens away from both buttons, so its edge is already spent when the cursor
    // arrives. What selects hotspot 1 is the button being held, not a new press.
    moveTo(200, 200);
    press();
    EXPECT_EQ(widgetFrame().hotspot, NO_HOTSPOT) << "pressed on nothing";
    moveTo(35, 5);
    EXPECT_EQ(widgetFrame().hotspot, 1) << "held onto a member not selected";
    EXPECT_EQ(st(0), HOT_NORMAL);
    EXPECT_EQ(st(1), HOT_DOWN);
    EXPECT_EQ(widgetFrame().hotspot, NO_HOTSPOT) << "still held, now selected: no second event";
    release();
    widgetFrame();
}

// A drag area taken away mid-drag frees the cursor; another hotspot going
// away leaves the clip alone.
TEST_F(HotspotLibTest, OnlyTheDragAreaHoldingTheClipGivesItBack) {
    // The drag area covers x 100 to 200 and y 100 to 150, both ends included, which is why the
    // clip's right edge is 200 during the drag.
    loadHotspots({spot(HOT_AREA, 10, 10, 20, 20), spot(HOT_DRAG_AREA, 100, 100, 101, 51)});
    EXPECT_EQ(hot.clipHolder(), NO_HOTSPOT);
    moveTo(150, 125);
    widgetFrame();
    press();
    widgetFrame();
    ASSERT_EQ(hot.clipHolder(), 1);
    // Hotspot 0 does not hold the clip, so this call must change nothing, neither the holder nor
    // the clip rectangle.
    hot.releaseClip(0);
    EXPECT_EQ(hot.clipHolder(), 1);
    EXPECT_EQ(input.clipRight(), 200) << "still confined to the area";
    hot.releaseClip(1);
    EXPECT_EQ(hot.clipHolder(), NO_HOTSPOT);
    EXPECT_EQ(input.clipRight(), 639) << "the clip before the drag";
    release();
    widgetFrame();
}

TEST_F(HotspotLibTest, DragAreasClipTheCursorAndReportPositions) {
    // A width of 101 and a height of 51 make the percentages exact. At (150, 125) the offsets are
    // 50 of 100 and 25 of 50, so both come out as 50.
    HotspotSpec drag = spot(HOT_DRAG_AREA, 100, 100, 101, 51);
    loadHotspots({drag, spot(HOT_AREA, 300, 300, 1, 1)});
    moveTo(150, 125);
    widgetFrame();
    press();
    tHotspotEvent e = widgetFrame();
    EXPECT_EQ(e.hotspot, 0) << "the held step runs at once";
    EXPECT_EQ(e.dx, 50);
    EXPECT_EQ(e.xPercent, 50);
    EXPECT_EQ(e.yPercent, 50);
    EXPECT_EQ(hot.dragClip(), 1);
    // Far more motion than the area has room for, so the cursor must stop at its last column and
    // row, (200, 150), where the percentage reaches 100.
    plat::injectMouseMotion(500, 500);
    e = widgetFrame();
    EXPECT_EQ(state.x, 200) << "clipped to the area";
    EXPECT_EQ(state.y, 150);
    EXPECT_EQ(e.xPercent, 100);
    release();
    widgetFrame();
    EXPECT_EQ(hot.dragClip(), 0);
    EXPECT_EQ(input.clipRight(), 639) << "the clip is given back";
    // The cursor was last at (200, 150), still inside the area, yet ending the drag leaves the
    // area normal and not lit.
    EXPECT_EQ(st(0), HOT_NORMAL);
    // A one-pixel area reports percent 0 rather than dividing by zero.
    moveTo(300, 300);
    e = widgetFrame();
    EXPECT_EQ(e.hotspot, 1);
    EXPECT_EQ(e.xPercent, 0);
    EXPECT_EQ(e.yPercent, 0);
}

// A hotspot's last column and row are its own; the next belong to the
// neighbour (or to nothing).
TEST_F(HotspotLibTest, TheLastColumnAndRowAreInsideTheHotspot) {
    // Two areas side by side: the first owns x 10 to 59, the second 60 to 109, and both own y 10
    // to 29. The rows below probe each side of these borders.
    loadHotspots({spot(HOT_AREA, 10, 10, 50, 20), spot(HOT_AREA, 60, 10, 50, 20)});
    const struct {
        int x, y, hotspot;
    } rows[] = {{10, 10, 0}, {59, 29, 0}, {60, 29, 1}, {109, 10, 1}, {110, 10, NO_HOTSPOT},
                {59, 30, NO_HOTSPOT}, {9, 10, NO_HOTSPOT}, {10, 9, NO_HOTSPOT}};
    for (const auto& r : rows) {
        moveTo(r.x, r.y);
        EXPECT_EQ(widgetFrame().hotspot, r.hotspot) << r.x << "," << r.y;
    }
}

TEST_F(HotspotLibTest, ShortcutsNeedExactlyTheirModifiers) {
    // A shortcut row is the key, the hotspot it works and the modifiers that must be down: Shift+S
    // presses hotspot 0, and plain T flips toggle 1.
    loadHotspots({spot(HOT_PRESS_BUTTON, 0, 0, 10, 10), spot(HOT_TOGGLE, 20, 0, 10, 10)},
                 {{plat::DIK_S, 0, MOD_SHIFT}, {plat::DIK_T, 1, 0}});
    // Keeps the cursor off both hotspots, so the states checked below come from the shortcuts and
    // not from hovering.
    moveTo(400, 400);
    keyDown(plat::DIK_LSHIFT);
    key(plat::DIK_S);
    widgetFrame();  // the Shift press
    tHotspotEvent e = widgetFrame();
    EXPECT_EQ(e.hotspot, 0) << "Shift alone";
    EXPECT_EQ(st(0), HOT_DOWN);
    EXPECT_EQ(state.key, NO_KEY) << "the key is used up";
    // Shift is still down from before, so S now arrives with two modifiers. The Ctrl press is a
    // key of its own and takes the first frame; S is handled in the second.
    keyDown(plat::DIK_LCONTROL);
    key(plat::DIK_S);
    widgetFrame();
    EXPECT_EQ(widgetFrame().hotspot, NO_HOTSPOT) << "Shift and Ctrl";
    EXPECT_EQ(st(0), HOT_NORMAL) << "the next key drops the pressed look";
    keyUp(plat::DIK_LSHIFT);
    keyUp(plat::DIK_LCONTROL);
    key(plat::DIK_T);
    // One frame is enough here, because key releases do not take up a poll the way presses do: T
    // is the first press in the queue.
    e = widgetFrame();
    EXPECT_EQ(e.hotspot, 1);
    EXPECT_EQ(e.toggleState, 1);
    hot.setShortcutHold(2);
    for (int i = 0; i < 3; ++i) widgetFrame();
    EXPECT_EQ(st(1), HOT_DOWN) << "a toggle keeps its state after the shortcut look";
}

// Starts each test with the focus in field 0 holding "ab". Hotspots 0 and 2 are edit fields with
// buffers of 12 and 40 bytes, and hotspot 1 is a plain button between them, so that Tab has
// something to pass over.
class EditFieldTest : public HotspotLibTest {
protected:
    void SetUp() override {
        HotspotLibTest::SetUp();
        HotspotSpec name = spot(HOT_EDIT, 10, 10, 200, 12), pass = spot(HOT_EDIT, 10, 40, 200, 12);
        name.hasEditBuffer = pass.hasEditBuffer = true;
        name.editCapacity = 12, pass.editCapacity = 40;
        name.editText = "ab";
        loadHotspots({name, spot(HOT_PRESS_BUTTON, 300, 0, 10, 10), pass});
        hot.setFocus(FOCUS_DROP, 0, nullptr);
    }
    // Takes UTF-8. The whole string is handled in a single frame, unlike key presses, which are
    // taken one per frame.
    void type(const char* text) {
        plat::injectText(text);
        widgetFrame();
    }
    tHotspotEvent command(uint8_t dik) {
        key(dik);
        return widgetFrame();
    }
};

TEST_F(EditFieldTest, EditingKeysMoveTheCursorAndChangeTheText) {
    EXPECT_STREQ(hot.editText(), "ab");
    EXPECT_EQ(hot.editCursor(), 2);
    // The steps form one session: each starts from the text, cursor and insert mode the step
    // before left behind, so adding or moving a row changes what the later ones must expect.
    const struct {
        uint8_t dik;      // 0: type `text`
        const char* text;
        const char* want;
        int cursor;
    } steps[] = {
        {0, "c", "abc", 3},
        {plat::DIK_HOME, "", "abc", 0},
        {0, "x", "xabc", 1},
        {plat::DIK_RIGHT, "", "xabc", 2},
        {plat::DIK_INSERT, "", "xabc", 2},
        {0, "Y", "xaYc", 3},           // overwrite
        {plat::DIK_INSERT, "", "xaYc", 3},
        {plat::DIK_BACK, "", "xac", 2},
        {plat::DIK_DELETE, "", "xa", 2},
        {plat::DIK_LEFT, "", "xa", 1},
        {plat::DIK_END, "", "xa", 2},
        {plat::DIK_RIGHT, "", "xa", 2},
        {plat::DIK_HOME, "", "xa", 0},
        {plat::DIK_BACK, "", "xa", 0},  // nothing before the cursor
        {0, "\xC3\xA9", "\xE9xa", 1},   // typed text arrives as Latin-1
    };
    // For example, "xabc" with the cursor at 2 and insert mode off becomes "xaYc" when Y replaces
    // b, and the cursor moves to 3. Backspace then removes that Y and steps back to 2.
    for (const auto& s : steps) {
        if (s.dik) command(s.dik);
        else type(s.text);
        EXPECT_STREQ(hot.editText(), s.want) << int(s.dik) << " " << s.text;
        EXPECT_EQ(hot.editCursor(), s.cursor) << int(s.dik) << " " << s.text;
    }
}

TEST_F(EditFieldTest, TypingStopsAtTheBufferAndTheFieldWidth) {
    type("cdefghijklmnop");
    EXPECT_STREQ(hot.editText(), "abcdefghijk") << "the buffer holds 11 characters and its terminator";
    // Typing changes the text being edited; the hotspot's own editBuffer is checked after this
    // commit, which also moves the focus to field 2.
    hot.setFocus(FOCUS_COMMIT, 2, nullptr);
    EXPECT_STREQ(hot.hotspot(0).editBuffer, "abcdefghijk");
    EXPECT_EQ(hot.hotspot(0).editBuffer[11], 0);
    EXPECT_EQ(hot.hotspot(1).text[0], 0) << "the next text in the pool is untouched";
    // Field 2 is 200 wide: cursor 2 + spacing 1 + width < 200 allows 39 characters of 5.
    for (int i = 0; i < 5; ++i) type("aaaaaaaaaa");
    // 39 characters take 195 pixels, and 2 + 1 + 195 = 198 is below 200; a 40th would make 203.
    // The 40-byte buffer also has room for 39 and the terminator.
    EXPECT_EQ(std::strlen(hot.editText()), 39u);
    // Keeps a copy, so that the comparison is with the text as it was before the extra character
    // and not with the live text.
    const std::string before = hot.editText();
    type("a");
    EXPECT_EQ(hot.editText(), before) << "a full field refuses";
}

// A full field in overwrite mode: a character over another is taken, one
// past the end is not (it would lengthen the text past the buffer).
TEST_F(EditFieldTest, AFullFieldInOverwriteModeReplacesButDoesNotAppend) {
    type("cdefghijklmnop");
    ASSERT_STREQ(hot.editText(), "abcdefghijk");
    // Editing starts in insert mode, so one press of Insert switches to overwriting.
    command(plat::DIK_INSERT);
    ASSERT_FALSE(hot.insertMode());
    command(plat::DIK_HOME);
    type("Z");
    EXPECT_STREQ(hot.editText(), "Zbcdefghijk");
    EXPECT_EQ(hot.editCursor(), 1);
    // End puts the cursor at 11 and Left moves it to 10, over the k. Y can replace that character,
    // but it leaves the cursor at the end, where X would have to append.
    command(plat::DIK_END);
    command(plat::DIK_LEFT);
    type("Y");
    EXPECT_STREQ(hot.editText(), "ZbcdefghijY") << "the last character is replaced";
    EXPECT_EQ(hot.editCursor(), 11);
    type("X");
    EXPECT_STREQ(hot.editText(), "ZbcdefghijY") << "nothing past the buffer";
    EXPECT_EQ(hot.editCursor(), 11);
    hot.setFocus(FOCUS_COMMIT, 2, nullptr);
    EXPECT_STREQ(hot.hotspot(0).editBuffer, "ZbcdefghijY");
    EXPECT_EQ(hot.hotspot(1).text[0], 0) << "the next text in the pool is untouched";
}

TEST_F(EditFieldTest, EnterTabAndEscapeEndTheEditing) {
    type("c");
    EXPECT_EQ(command(plat::DIK_TAB).hotspot, NO_HOTSPOT) << "Tab commits without a report";
    EXPECT_EQ(hot.focus(), 2) << "the button between is no edit field";
    EXPECT_STREQ(hot.hotspot(0).editBuffer, "abc");
    type("pw");
    tHotspotEvent e = command(plat::DIK_RETURN);
    EXPECT_EQ(e.hotspot, 2);
    EXPECT_EQ(e.editResult, 0);
    EXPECT_EQ(hot.focus(), NO_HOTSPOT);
    EXPECT_STREQ(hot.hotspot(2).editBuffer, "pw");
    // Escape empties the queue: the characters typed with it are lost.
    hot.setFocus(FOCUS_DROP, 0, nullptr);
    plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_ESCAPE));
    plat::injectText("zz");
    widgetFrame();
    EXPECT_STREQ(hot.editText(), "abc");
    // Tab with a single usable field keeps the focus.
    hot.hotspot(2).disabled = 1;
    command(plat::DIK_TAB);
    EXPECT_EQ(hot.focus(), 0);
}

// Print Screen and the function keys leave an edit field for the shortcuts.
TEST_F(EditFieldTest, PrintScreenAndTheFunctionKeysReachTheShortcutsWhileEditing) {
    HotspotSpec name = spot(HOT_EDIT, 10, 10, 200, 12);
    name.hasEditBuffer = true;
    name.editCapacity = 12;
    // Replaces the hotspots loaded by SetUp: the field is 0 and the button 1, the target of all
    // four shortcuts.
    loadHotspots({name, spot(HOT_PRESS_BUTTON, 300, 0, 10, 10)},
                 {{plat::DIK_SYSRQ, 1, 0}, {plat::DIK_F1, 1, 0}, {plat::DIK_F10, 1, 0}, {plat::DIK_F12, 1, 0}});
    moveTo(400, 400);
    for (uint8_t dik : {plat::DIK_SYSRQ, plat::DIK_F1, plat::DIK_F10, plat::DIK_F12}) {
        // Gives the focus back to the field before each key, so that each one is tested while
        // editing and not after an earlier shortcut.
        hot.setFocus(FOCUS_DROP, 0, nullptr);
        ASSERT_EQ(hot.focus(), 0);
        EXPECT_EQ(command(dik).hotspot, 1) << "key " << int(dik);
        widgetFrame();
    }
}

TEST_F(EditFieldTest, ClickingAFieldMovesTheFocusAndPasswordsDrawStars) {
    moveTo(20, 45);
    press();
    widgetFrame();
    release();
    EXPECT_EQ(hot.focus(), 2);
    EXPECT_EQ(st(0), HOT_NORMAL);
    type("ab");
    lib.fill(0);
    // With 0xFFFF for each colour and a screen cleared to 0, a pixel tells just whether something
    // was drawn there.
    std::vector<uint16_t> palette(256, 0xFFFF);
    hot.drawEditField(2, 0, 100, true, palette.data());
    EXPECT_EQ(px(0, 102), 0xFFFF) << "a star where the a is";
    EXPECT_EQ(px(4, 102), 0) << "stars are 4 wide, not the 'a'";
}

TEST_F(EditFieldTest, SetTextKeepsToTheCapacity) {
    // Eight bytes leave room for seven characters and the terminator, so ten digits are cut to
    // "0123456".
    hot.hotspot(1).textCapacity = 8;
    hot.setText(1, "0123456789");
    EXPECT_STREQ(hot.hotspot(1).text, "0123456");
}

TEST(HotspotSection, RefusesTextsOutsideThePoolAndShortcutsToNowhere) {
    HotspotSpec a = spot(HOT_EDIT, 0, 0, 10, 10);
    a.hasEditBuffer = true, a.editCapacity = 8, a.text = "tip";
    const std::vector<uint8_t> good = buildHotspotSection({a}, {{5, 0, 0}});
    tHotspotSection out;
    std::string why;
    // Proves the unpatched section is accepted, so a refusal further down is due to the one change
    // made to it.
    ASSERT_TRUE(parseHotspotSection(good.data(), good.size(), out, why)) << why;
    EXPECT_EQ(out.hotspots[0].editCapacity, 8);
    EXPECT_EQ(std::string(out.pool.data() + out.textAt[0]), "tip");

    // Returns a changed copy with one little-endian 32-bit value overwritten; `good` itself stays
    // intact for the next case.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        storeLe<uint32_t>(&b[at], value);
        return b;
    };
    // The section is a 4-byte count, a 4-byte pool size, the hotspot records, the text pool and
    // then the shortcut table. With one record, the table starts at 8 + the record size + the pool
    // size.
    const size_t record = 8, table = 8 + kHotspotRecordSize + size_t(loadLe<int32_t>(&good[4]));
    // Read as signed, 0xFFFFFFF0 is -16, so a check against the upper end alone would let it
    // through. The last case drops a single byte from the end.
    const std::vector<uint8_t> bad[] = {
        patched(record + 13, 100000),   // text past the pool
        patched(record + 17, 0xFFFFFFF0u),  // negative edit offset
        patched(table + 5 * 256, 7),     // shortcut to hotspot 7 of 1
        patched(0, 0x7FFFFFFF),          // count
        std::vector<uint8_t>(good.begin(), good.end() - 1),
    };
    // Each case gets a fresh output, which shows that a refused section leaves no half-filled
    // hotspot list behind.
    for (const auto& b : bad) {
        tHotspotSection untouched;
        EXPECT_FALSE(parseHotspotSection(b.data(), b.size(), untouched, why));
        EXPECT_TRUE(untouched.hotspots.empty());
    }
}

}  // namespace
