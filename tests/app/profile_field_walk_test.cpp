// The profile screen's name field on the player's road: it stands in a box
// framed in the focus colour, and its caret shows where the keys go from the
// first frame and after each key typed, then blinks; the screen is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app_test_support.h"
#include "base/app_state.h"
#include "demo_copy.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "frontend/menu.h"
#include "frontend/widget_support.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "test_support.h"

// Named: the unity build puts this file beside the other walks.
namespace profile_field_walk {

constexpr int kNameField = 7;
constexpr uint16_t kFill = 0x0841, kFocusFrame = 0x071C;
constexpr int kTypeAtPass = 10, kWatchPasses = 240;

struct FieldWalk {
    int passes = 0;
    bool firstFrameSeen = false, caretOnFirstFrame = false;
    int frameMisses = -1, fillMisses = -1;  // box pixels not as drawn
    int typedSeenAt = -1;                    // the pass whose frame showed the typed text
    bool caretAfterTyping = false;
    // Each frame's text, whether the field says its caret shows, and the
    // pixels at the caret's place: with the text alike, a frame with the
    // caret has more of them lit than one without.
    struct Sample {
        std::string text;
        bool shown;
        int pixels;
    };
    std::vector<Sample> samples;
} fieldWalk;

uint16_t px(int x, int y) { return graphicsLib->screen().pixel(x, y); }

// Pixels of the caret's place that are not the field's fill: it stands
// where the spacing after the text's last letter would (a letter's edge may
// reach there too).
int caretPixels(const cMenu&) {
    const tHotspot* h = hot(kNameField);
    const char* text = hotspotLib->editText();
    const int font = h->font;
    const int x = h->x + 4 + fontLib->textWidth(font, text, size_t(hotspotLib->editCursor())) - 1;
    const int y = h->y + (h->h - c32(64)) / 2 + 3;
    int pixels = 0;
    for (int row = y; row < y + fontLib->lineHeight(font); ++row)
        for (int col = x; col < x + fontLib->charWidth(font, 127); ++col) pixels += px(col, row) != kFill ? 1 : 0;
    return pixels;
}

void countBox(FieldWalk& w) {
    const tHotspot* h = hot(kNameField);
    w.frameMisses = w.fillMisses = 0;
    for (int x = h->x; x < h->x + h->w; ++x)
        w.frameMisses += (px(x, h->y) != kFocusFrame) + (px(x, h->y + h->h - 1) != kFocusFrame);
    for (int y = h->y; y < h->y + h->h; ++y)
        w.frameMisses += (px(h->x, y) != kFocusFrame) + (px(h->x + h->w - 1, y) != kFocusFrame);
    // Inside the frame, right of any text the field can hold at its start.
    for (int y = h->y + 1; y < h->y + h->h - 1; ++y) w.fillMisses += px(h->x + h->w - 2, y) != kFill ? 1 : 0;
}

void watchField(cMenu& m) {
    FieldWalk& w = fieldWalk;
    if (m.currentScreen != SCREEN_PROFILES) return;
    if (++w.passes > kTypeAtPass + kWatchPasses || hotspotLib->focus() != kNameField) {
        appState.appMode = APP_MODE_EXIT;
        return m.changeScreen(SCREEN_LEAVE);
    }
    const bool shown = hotspotLib->cursorShown();
    if (!w.firstFrameSeen && w.passes >= 2) {  // the screen's first frame was drawn in the pass before
        w.firstFrameSeen = true;
        w.caretOnFirstFrame = shown;
        countBox(w);
    }
    if (w.passes == kTypeAtPass) {
        // Long enough for the caret to have blinked off once the typing is seen.
        plat::injectText("Zq");
    } else if (w.typedSeenAt < 0 && std::string(hotspotLib->editText()).find("Zq") != std::string::npos) {
        w.typedSeenAt = w.passes;
        w.caretAfterTyping = shown;
    }
    if (w.passes >= 2) w.samples.push_back({hotspotLib->editText(), shown, caretPixels(m)});
}

// Per text, the fewest pixels of a frame with the caret and the most of one
// without; -1 where no such frame was seen.
std::map<std::string, std::pair<int, int>> caretPixelsByText(const FieldWalk& w) {
    std::map<std::string, std::pair<int, int>> out;
    for (const FieldWalk::Sample& s : w.samples) {
        auto [it, added] = out.try_emplace(s.text, -1, -1);
        int& with = it->second.first;
        int& without = it->second.second;
        if (s.shown) with = with < 0 ? s.pixels : std::min(with, s.pixels);
        else without = std::max(without, s.pixels);
    }
    return out;
}

class ProfileField : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        fieldWalk = FieldWalk{};
        menuPassHook = watchField;
    }
    void TearDown() override { menuPassHook = nullptr; }

    apptest::KeepCurrentDirectory keep_;
    testsupport::VirtualClock clock_;
    testsupport::TempDir dir_;
    apptest::ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    apptest::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

TEST_F(ProfileField, TheNameFieldStandsInAFocusedBoxAndItsCaretShowsWhereTheKeysGo) {
    ASSERT_EQ(initApplication(), INIT_READY);
    plat::injectKey(plat::sdlScancodeFromDik(plat::DIK_ESCAPE));  // skips the intro
    runApplication();
    const FieldWalk& w = fieldWalk;
    ASSERT_TRUE(w.firstFrameSeen);
    EXPECT_EQ(w.frameMisses, 0) << "the field's frame in the focus colour on all four sides";
    EXPECT_EQ(w.fillMisses, 0) << "the box is filled";
    EXPECT_TRUE(w.caretOnFirstFrame) << "the caret shows on the screen's first frame";
    ASSERT_GT(w.typedSeenAt, 0) << "the typed letters reach the field";
    EXPECT_TRUE(w.caretAfterTyping) << "the frame that shows the typed letters shows the caret after them";
    // The caret shows on the screen exactly when the field says so.
    int blinkingTexts = 0;
    for (const auto& [text, pixels] : caretPixelsByText(w)) {
        const auto [with, without] = pixels;
        if (with < 0 || without < 0) continue;
        ++blinkingTexts;
        EXPECT_GT(with, without) << "'" << text << "': every frame with the caret lights its place";
    }
    EXPECT_GE(blinkingTexts, 1) << "the caret blinks";
    shutdownApplication();
    closeMainWindow();
}

}  // namespace profile_field_walk
