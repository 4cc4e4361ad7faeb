// The message lines drawn headless: each line at its place, shaded by its
// blink and fade level, chat in the pressed colours.
#include <gtest/gtest.h>

#include <memory>

#include "battle/commands/bat_info.h"
#include "battle/screen/message_lines.h"
#include "engine/widget_fixture.h"

namespace {

constexpr uint16_t kLinesBackground = 0x0841;

// The global font library and interface view are borrowed for one test, so both pointers are saved
// and put back before the base class tears down and before view_ is destroyed.
class MessageLinesDraw : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        savedFonts_ = fontLib;
        savedInterf_ = interf;
        fontLib = &fonts;
        view_ = std::make_unique<tInterf>();
        // Entry 255 (the test glyphs' colour) tells the tables and levels apart.
        for (int d = 0; d < 8; ++d) {
            // The leading digit tells the table and the last one the level, so a single pixel
            // shows both: 0x2007 is the pressed table at level 7.
            view_->whiteTextColours[d][255] = uint16_t(0x1000 + d);
            view_->symbolColoursPressed[d][255] = uint16_t(0x2000 + d);
        }
        interf = view_.get();
        lines_.setFont(0);
        lines_.setLayout({20, 100, 300, 10});
        lines_.setSoundPlayer([](uint16_t) {});
        lib.fill(kLinesBackground);
    }
    void TearDown() override {
        fontLib = savedFonts_;
        interf = savedInterf_;
        WidgetFixture::TearDown();
    }
    cMessageLines lines_;
    std::unique_ptr<tInterf> view_;
    cFontLib* savedFonts_ = nullptr;
    tInterf* savedInterf_ = nullptr;
};

TEST_F(MessageLinesDraw, LinesAreDrawnInTheirShadeChatInThePressedColours) {
    lines_.show("<Ann> hi", kNoMessageSound, true);
    lines_.show("hello", kNoMessageSound, true);
    lines_.update(0);
    lines_.draw();
    EXPECT_EQ(px(21, 91), 0x2007) << "the older line, one line up, blinking at level 7";
    EXPECT_EQ(px(21, 101), 0x1007) << "the newer line at the bottom line";
    // Seven updates, at 4 to 28, take the blink counter from 7 to 0 and leave the lines fully
    // shown. The surface is then refilled so that pixels of the first drawing cannot pass for the
    // second.
    for (int32_t t = 4; t <= 28; t += 4) lines_.update(t);
    lib.fill(kLinesBackground);
    lines_.draw();
    EXPECT_EQ(px(21, 91), 0x2000) << "shown at full brightness";
    EXPECT_EQ(px(21, 101), 0x1000);
    EXPECT_EQ(px(21, 81), kLinesBackground) << "nothing above the oldest line";
}

}  // namespace
