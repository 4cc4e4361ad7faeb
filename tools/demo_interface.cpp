// The demo installation's fonts, cursors and widget screen.
#include "demo_interface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "demo_content.h"
#include "demo_menu.h"
#include "font_section_writer.h"
#include "platform/key_codes.h"
#include "widget_section_writer.h"

namespace {

FontSpec rasterInto(SpriteBankWriter& bank, int group, const char* path, int pixels) {
    RasterFont font;
    std::string error;
    if (!rasteriseFont(path, pixels, font, error)) throw std::runtime_error(error);
    font.spec.firstGlyph = addFontGlyphs(bank, font, group);
    return font.spec;
}

// Cursor palette: 1 black outline, 2..9 a ramp of the fill.
std::vector<uint16_t> cursorPalette(int r, int g, int b) {
    std::vector<uint16_t> p(256, 0);
    for (int i = 0; i < 8; ++i) {
        const int k = 120 + i * 19;
        p[size_t(2 + i)] = uint16_t((((r * k / 255) >> 3) << 11) | (((g * k / 255) >> 2) << 5) | ((b * k / 255) >> 3));
    }
    return p;
}

// An arrow whose fill brightens with `phase` (0..3): a pulsing pointer.
IndexedImage arrowImage(int phase) {
    IndexedImage img{16, 24, std::vector<int>(16 * 24, -1)};
    for (int y = 0; y < 22; ++y) {
        const int span = y < 16 ? y * 11 / 16 + 1 : 0;
        for (int x = 0; x <= span && x < 16; ++x) {
            const bool edge = x == 0 || x == span || y == 15;
            img.pixels[size_t(y * 16 + x)] = edge ? 1 : 2 + std::min(7, phase * 2 + y / 8);
        }
    }
    for (int y = 15; y < 23; ++y)  // the tail
        for (int x = 5 + (y - 15) / 2; x < 9 + (y - 15) / 2 && x < 16; ++x)
            img.pixels[size_t(y * 16 + x)] = (x == 5 + (y - 15) / 2 || x == 8 + (y - 15) / 2 || y == 22) ? 1 : 4 + phase;
    return img;
}

// A crosshair of radius 6 + phase.
IndexedImage crossImage(int phase) {
    IndexedImage img{24, 24, std::vector<int>(24 * 24, -1)};
    const int r = 6 + phase;
    for (int i = 0; i < 24; ++i) {
        if (std::abs(i - 12) < 2) continue;
        if (std::abs(i - 12) <= r) img.pixels[size_t(12 * 24 + i)] = img.pixels[size_t(i * 24 + 12)] = 2 + phase * 2;
    }
    return img;
}

// A scroll arrow pointing `dir` eighths of a turn clockwise from up; its fill
// brightens with `phase` (0..1).
IndexedImage scrollArrowImage(int dir, int phase) {
    IndexedImage img{24, 24, std::vector<int>(24 * 24, -1)};
    const double a = dir * 3.14159265358979 / 4, ux = std::sin(a), uy = -std::cos(a);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const double px = x - 11.5, py = y - 11.5;
            const double along = px * ux + py * uy, side = std::abs(px * -uy + py * ux);
            const double half = (10 - along) * 0.6;
            if (along < -6 || along > 10 || side > half) continue;
            const bool edge = along < -5 || side > half - 1.2;
            img.pixels[size_t(y * 24 + x)] = edge ? 1 : 5 + phase * 4;
        }
    return img;
}

// The battle's sixteen animations: the eight scroll arrows, then the pointer
// (normal, over a control, help) and the crosshair (targeting, ground,
// attack, action, selection box).
std::vector<uint8_t> battleCursorAnims(SpriteBankWriter& bank, int group) {
    std::vector<CursorAnimSpec> anims;
    for (int dir = 0; dir < 8; ++dir) {
        CursorAnimSpec arrow{12, 12, 1, 10, {}};
        for (int phase = 0; phase < 2; ++phase) arrow.sprites.push_back(bank.addSprite(scrollArrowImage(dir, phase), group));
        anims.push_back(arrow);
    }
    CursorAnimSpec pointer{0, 0, 1, 8, {}}, cross{12, 12, 0, 6, {}};
    for (int phase = 0; phase < 4; ++phase) pointer.sprites.push_back(bank.addSprite(arrowImage(phase), group));
    for (int phase = 0; phase < 3; ++phase) cross.sprites.push_back(bank.addSprite(crossImage(phase), group));
    for (bool isPointer : {true, true, false, false, false, false, true, false}) anims.push_back(isPointer ? pointer : cross);
    return buildCursorAnimSection(anims);
}

// Animations: 0 pointer (ping-pong pulse), 1 busy/target (looping crosshair).
std::vector<uint8_t> cursorAnims(SpriteBankWriter& bank, int group) {
    CursorAnimSpec pointer{0, 0, 1, 8, {}}, cross{12, 12, 0, 6, {}};
    for (int phase = 0; phase < 4; ++phase) pointer.sprites.push_back(bank.addSprite(arrowImage(phase), group));
    for (int phase = 0; phase < 3; ++phase) cross.sprites.push_back(bank.addSprite(crossImage(phase), group));
    return buildCursorAnimSection({pointer, cross});
}

}  // namespace

namespace {
// The menu bank's raised and pressed button faces: its first two cells.
int buttonCells = 0;
}  // namespace

void addDemoMenuInterface(SpriteBankWriter& menuBank, DataFileWriter& data) {
    buttonCells = menuBank.firstCell();
    const int group = menuBank.addPalettes(fontRampPalette(255, 255, 255));
    const FontSpec body = rasterInto(menuBank, group, kDemoFontPath, 14);
    const FontSpec title = rasterInto(menuBank, group, kDemoBoldFontPath, 18);
    const FontSpec buttons = rasterInto(menuBank, group, kDemoBoldFontPath, 16);
    const FontSpec large = rasterInto(menuBank, group, kDemoBoldFontPath, 26);
    data.addSection("[FONT_MENU]", buildFontSection({body, title, buttons, large}));
    data.addSection("[MOUSE_ANIM_MENU]", cursorAnims(menuBank, menuBank.addPalettes(cursorPalette(250, 220, 120))));
    addDemoMenuArt(menuBank);
}

// Both sides share the glyphs and cursor sprites of a resolution; each side
// and resolution has its own sections.
void addDemoBattleInterface(SpriteBankWriter& spriteBank, DataFileWriter& data) {
    const int group = spriteBank.addPalettes(fontRampPalette(255, 255, 255));
    const std::vector<uint8_t> anims = battleCursorAnims(spriteBank, spriteBank.addPalettes(cursorPalette(120, 240, 120)));
    const int modes[3][2] = {{640, 12}, {800, 13}, {1024, 15}};
    // The side panel is as wide in every mode, so its texts (fonts 0..2:
    // panel lines, captions, the clock) keep the smallest size; the message
    // lines over the map (font 3) grow with the screen.
    const FontSpec panel = rasterInto(spriteBank, group, kDemoFontPath, modes[0][1]);
    for (const auto& m : modes) {
        const FontSpec lines = m[1] == modes[0][1] ? panel : rasterInto(spriteBank, group, kDemoFontPath, m[1]);
        for (const char* side : {"HUM", "ROB"}) {
            const std::string suffix = std::string(side) + "_" + std::to_string(m[0]) + "]";
            data.addSection("[FONT_" + suffix, buildFontSection({panel, panel, panel, lines}));
            data.addSection("[MOUSE_ANIM_" + suffix, anims);
        }
    }
}

// A small settings screen: three buttons, a radio pair, a toggle and two
// edit fields, each with a tooltip. The first two cells of the menu bank are
// the raised and pressed button faces.
void addDemoWidgets(DataFileWriter& data) {
    auto button = [](uint8_t type, uint8_t group, int x, int y, const char* tip) {
        HotspotSpec h;
        h.type = type, h.group = group, h.x = x, h.y = y, h.w = 96, h.h = 24, h.text = tip, h.textCapacity = 128;
        h.cell[0] = h.cell[1] = h.cell[3] = buttonCells;
        h.cell[2] = buttonCells + 1;
        return h;
    };
    std::vector<HotspotSpec> hot = {
        button(1, 0, 40, 60, "Start a new game"),
        button(1, 1, 40, 96, "Sound, screen\x02" "and \x03mouse\x03 settings"),
        button(1, 2, 40, 132, "Leave the game"),
        button(6, 3, 200, 60, "Easier opponents"),
        button(6, 3, 200, 96, "Harder opponents"),
        button(7, 4, 200, 132, "Music on or off"),
    };
    hot[DEMO_HOT_EASY].state = 2;
    for (const char* tip : {"Your name", "Your password"}) {
        HotspotSpec edit;
        edit.type = 9, edit.group = 5, edit.x = 360, edit.y = hot.size() == 6 ? 60 : 112, edit.w = 200, edit.h = 24;
        edit.text = tip, edit.hasEditBuffer = true, edit.editCapacity = 24;
        hot.push_back(edit);
    }
    hot[DEMO_HOT_NAME].editText = "Player";
    const std::vector<ShortcutSpec> keys = {{plat::DIK_S, DEMO_HOT_START, 0}, {plat::DIK_O, DEMO_HOT_OPTIONS, 0},
                                            {plat::DIK_Q, DEMO_HOT_QUIT, 4}, {plat::DIK_M, DEMO_HOT_MUSIC, 0}};
    data.addSection("[HOT_WIDGETS]", buildHotspotSection(hot, keys));
}
