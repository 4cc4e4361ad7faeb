// A headless display with a small test font, the input library driven by
// scripted events, the widgets and a clock the tests set by hand.
#pragma once
#include <gtest/gtest.h>

#include "base/timer_lib.h"
#include "engine/font_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "graphics_fixture.h"
#include "platform/input_devices.h"
#include "platform/key_codes.h"
#include "platform/script_input.h"
#include "font_section_writer.h"
#include "widget_section_writer.h"

// Test font glyphs are solid blocks of palette index 255, 8 rows high, as
// wide as the character: 4 pixels, 'A' 6, 'b' 5, space 3, the cursor 2.
inline int testGlyphWidth(int c) {
    switch (c) {
        case 'A': return 6;
        case 'b': return 5;
        case ' ': return 3;
        case 127: return 2;
        default: return 4;
    }
}

class WidgetFixture : public GraphicsFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("widget test", forwardKeys));
        openDisplay();
        lib.selectScreenTarget();
        loadTestFont();
        ASSERT_EQ(input.init(&lib, &timer, 0), 1);
        hot.init(&lib, &input, &fonts, &timer);
        active = &hot;
        timer.setTicks(0);
        frame();
    }
    void TearDown() override {
        active = nullptr;
        hot.release();
        input.release();
        fonts.release();
        GraphicsFixture::TearDown();
    }
    // Font 0: the blocks with spacing 1, characters 32..127. Font 1: the same
    // glyphs measured 'a' 10 and 'b' 20 wide, spacing 0, for justification.
    void loadTestFont() {
        SpriteBankWriter bank;
        const int group = bank.addPalettes(identityPalette());
        for (int c = 32; c < 128; ++c) {
            const int w = testGlyphWidth(c);
            bank.addSprite(IndexedImage{w, 8, std::vector<int>(size_t(w * 8), 255)}, group);
        }
        ASSERT_EQ(lib.loadSpriteBank(writeData({{"[GRAPH_T]", bank.build()}}), "[GRAPH_T]"), 1);
        FontSpec f0, f1;
        f0.lineHeight = f1.lineHeight = 10;
        f0.lastChar = f1.lastChar = 95;
        f0.spacing = 1, f1.spacing = 0;
        for (int c = 32; c < 128; ++c) f0.charWidth[c - 32] = f1.charWidth[c - 32] = uint8_t(testGlyphWidth(c));
        f1.charWidth['a' - 32] = 10;
        f1.charWidth['b' - 32] = 20;
        std::vector<tFontRecord> records(2);
        for (int i = 0; i < 2; ++i) {
            const FontSpec& s = i ? f1 : f0;
            records[size_t(i)].lineHeight = s.lineHeight, records[size_t(i)].lastChar = s.lastChar;
            records[size_t(i)].spacing = s.spacing;
            std::copy(std::begin(s.charWidth), std::end(s.charWidth), records[size_t(i)].charWidth);
        }
        ASSERT_EQ(fonts.loadRecords(records, &lib), 1);
    }
    // Turns pending system events into device state and window messages.
    static void pump() {
        plat::Message m;
        while (plat::peekMessage(m) && plat::getMessage(m)) plat::dispatchMessage(m);
    }
    static intptr_t forwardKeys(const plat::Message& m) {
        if (active && active->onKeyMessage(m.kind, m.wParam) && (m.kind == plat::MSG_KEYDOWN || m.kind == plat::MSG_CHAR)) return 0;
        return plat::defaultWindowProc(m);
    }
    tInputState frame() {
        pump();
        input.poll(state);
        return state;
    }
    void moveTo(int x, int y) {
        plat::injectMouseMotion(x - input.cursorX(), y - input.cursorY());
    }
    void loadHotspots(const std::vector<HotspotSpec>& spots, const std::vector<ShortcutSpec>& keys = {}) {
        const std::vector<uint8_t> bytes = buildHotspotSection(spots, keys);
        tHotspotSection section;
        std::string why;
        ASSERT_TRUE(parseHotspotSection(bytes.data(), bytes.size(), section, why)) << why;
        hot.loadSection(std::move(section));
    }
    // One widget frame: input, hit test, update.
    tHotspotEvent widgetFrame() {
        frame();
        hot.hitTest(state);
        tHotspotEvent e;
        hot.update(state, e);
        return e;
    }

    static inline cHotspotLib* active = nullptr;
    cTimerLib timer;
    cFontLib fonts;
    cInputLib input;
    cHotspotLib hot;
    tInputState state;
};

inline HotspotSpec spot(uint8_t type, int x, int y, int w, int h, uint8_t group = 0) {
    HotspotSpec s;
    s.type = type, s.x = x, s.y = y, s.w = w, s.h = h, s.group = group;
    return s;
}
