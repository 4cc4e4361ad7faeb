// The demo's interface symbols: a portrait, a small symbol and a button
// symbol for every demo type, a button symbol for every command, the
// generic portrait, the virus and hero symbols, and the six "[SIMBOLO_*]"
// tables that name them; and the "[HELP_KEY]" list of shortcuts.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "base/byte_codec.h"
#include "battle/command_panel.h"
#include "demo_content.h"
#include "demo_types.h"
#include "sprite_bank_writer.h"
#include "symbol_section_writer.h"

namespace {

constexpr int kPortraitW = 40, kPortraitH = 32, kSmallW = 20, kSmallH = 16, kButton = 20;
// Colour indices, as the type pictures use them: the owner ramp, the
// outline, one accent per type.
constexpr int kRamp = 16, kOutline = 60, kAccent = 64, kAccents = 64;
// Button symbols go through the interface's state ramps (entries 1..255).
constexpr int kGlyphBright = 255, kGlyphDim = 150;
constexpr int kSiteType = 255;
// Record slots the interface names by number: the virus's small symbol, and
// the hero symbols of bytes 52.. at record byte + 18.
constexpr int kVirusRecord = 34, kHeroRecordFirst = 70, kHeroSymbols = 8;
// Types with a build button, by button.
constexpr int16_t kBuildButtons[][2] = {{34, 12}, {35, 15}, {36, 16}, {37, 17}, {38, 13}, {39, 14}, {40, 18},
                                        {41, 20}, {42, 19}, {43, 21}, {44, 22}, {45, 23}, {46, 24}, {79, 36},
                                        {80, 39}, {81, 40}, {82, 41}, {83, 37}, {84, 38}, {85, 42}, {86, 45},
                                        {87, 44}, {88, 46}, {89, 47}, {90, 48}, {96, 43}};

int accentOf(int32_t type) { return kAccent + int(uint32_t(type) * 37u % kAccents); }

uint16_t symbolRgb(int r, int g, int b) { return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)); }

// The own palette of symbols that keep it: a steel ramp, a dark outline and
// the accents.
std::vector<uint16_t> symbolPalette() {
    std::vector<uint16_t> p(256, 0);
    for (int i = 0; i < 16; ++i) p[size_t(kRamp + i)] = symbolRgb(70 + i * 10, 80 + i * 10, 95 + i * 10);
    p[kOutline] = symbolRgb(25, 25, 30);
    for (int i = 0; i < kAccents; ++i) {
        const double hue = i * 2.39996;
        p[size_t(kAccent + i)] = symbolRgb(int(150 + 100 * std::cos(hue)), int(150 + 100 * std::cos(hue - 2.094)),
                                     int(150 + 100 * std::cos(hue + 2.094)));
    }
    return p;
}

enum SymbolShape { SHAPE_UNIT, SHAPE_BUILDING, SHAPE_SITE, SHAPE_OTHER };

// A framed picture: the shape in the ramp with the accent across it, and
// the type's number as dots along the bottom so neighbours differ. `level`
// (sites) adds that many bright marks at the top.
IndexedImage picture(int w, int h, SymbolShape shape, int32_t type, int level) {
    IndexedImage img{w, h, std::vector<int>(size_t(w * h), -1)};
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, r = std::min(w, h) / 2.0 - 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - cx) / r, dy = (y - cy) / r;
            bool inside = false;
            if (shape == SHAPE_UNIT) inside = dx * dx + dy * dy <= 0.8;
            else if (shape == SHAPE_BUILDING) inside = std::abs(dx) <= 0.8 && dy <= 0.7 && dy >= -0.8 + std::abs(dx);
            else if (shape == SHAPE_SITE) inside = std::abs(dx) + std::abs(dy) * 1.4 <= 0.9;
            else inside = std::abs(dx) <= 0.6 && std::abs(dy) <= 0.6;
            int index = -1;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) index = kOutline;
            else if (inside) index = std::abs(dy) < 0.15 ? accentOf(type) : kRamp + std::clamp(int(8 - dy * 7), 0, 15);
            img.pixels[size_t(y * w + x)] = index;
        }
    for (int bit = 0; bit < 9; ++bit)
        if (uint32_t(type) >> bit & 1) img.pixels[size_t((h - 3) * w + 2 + bit * 2)] = kRamp + 15;
    for (int k = 0; k < level; ++k) img.pixels[size_t(2 * w + 2 + k * 3)] = accentOf(type + 1);
    return img;
}

// A button symbol through the state ramps: a ring, and the command's number
// as a pattern of bars inside it.
IndexedImage glyph(int32_t seed, SymbolShape shape) {
    IndexedImage img{kButton, kButton, std::vector<int>(size_t(kButton * kButton), -1)};
    const double c = (kButton - 1) / 2.0;
    for (int y = 0; y < kButton; ++y)
        for (int x = 0; x < kButton; ++x) {
            const double d = std::hypot(x - c, y - c);
            int index = -1;
            if (shape == SHAPE_BUILDING && y > 4 && y < 16 && x > 3 && x < 16) index = y < 7 ? kGlyphBright : kGlyphDim;
            else if (d > 7.5 && d < 9.5) index = kGlyphBright;
            else if (d < 6 && (uint32_t(seed) >> ((x + y) % 9) & 1)) index = kGlyphDim;
            img.pixels[size_t(y * kButton + x)] = index;
        }
    return img;
}

// The shape of each demo type, from what its pictures show.
std::vector<std::pair<int32_t, SymbolShape>> demoTypeShapes() {
    std::vector<std::pair<int32_t, SymbolShape>> types;
    std::set<int32_t> seen;
    for (const DemoSpriteSpan& s : demoSpriteSpans()) {
        if (s.type < 0 || s.type >= kSymbolTypes || !seen.insert(s.type).second) continue;
        SymbolShape shape = SHAPE_OTHER;
        if (s.role == SPRITE_UNIT_BODY || s.role == SPRITE_UNIT_BASE) shape = SHAPE_UNIT;
        else if (s.role == SPRITE_BUILDING || s.role == SPRITE_CELL || s.role == SPRITE_TOWER_GUN) shape = SHAPE_BUILDING;
        else if (s.role == SPRITE_SITE) shape = SHAPE_SITE;
        types.push_back({s.type, shape});
    }
    return types;
}

// The button that makes or places a type, 0 for none.
int32_t buttonOfType(int32_t type) {
    for (const auto& b : kBuildButtons)
        if (b[1] == type) return b[0];
    for (int32_t h = 17; h <= 158; ++h)
        if ((productionTypeForButton(h) == type && type != 0) || (h == 66 && type == 0)) return h;
    return 0;
}

bool isTypeButton(int32_t hotspot) {
    for (const auto& b : kBuildButtons)
        if (b[0] == hotspot) return true;
    return productionTypeForButton(hotspot) != 0 || hotspot == 66;
}

// Every command button with a symbol of its own.
std::vector<int32_t> commandButtons() {
    std::vector<int32_t> out;
    for (int32_t h = 17; h <= 158; ++h) out.push_back(h);
    for (int32_t h : {172, 342, 343, 344, 345, 346, 347, 348, 349, 350, 351, 352, 407, 408, 409, 410}) out.push_back(h);
    for (int32_t h = 432; h <= 495; ++h) out.push_back(h);
    return out;
}

struct tSymbolSet {
    std::vector<tSymbolRecord> records;
    int32_t genericPortrait = -1, firstHeroCell = -1, genericSmall = -1;
};

// Puts `r` in the first slot that no fixed record holds.
void place(std::vector<tSymbolRecord>& records, std::vector<bool>& used, const tSymbolRecord& r) {
    for (size_t k = 1; k < records.size(); ++k)
        if (!used[k]) {
            records[k] = r, used[k] = true;
            return;
        }
    records.push_back(r), used.push_back(true);
}

tSymbolSet addSymbolSprites(SpriteBankWriter& bank) {
    const int own = bank.addPalettes(symbolPalette());
    tSymbolSet set;
    const tSymbolRecord blank{1, -1, 0, -1, 0, -1};
    std::vector<tSymbolRecord>& records = set.records;
    records.assign(kHeroRecordFirst + kHeroSymbols, blank);
    std::vector<bool> used(records.size(), false);
    set.genericPortrait = bank.addSprite(picture(kPortraitW, kPortraitH, SHAPE_OTHER, 0, 0), own);
    set.genericSmall = bank.addSprite(picture(kSmallW, kSmallH, SHAPE_OTHER, 0, 0), own);
    records[0] = {1, set.genericPortrait, 0, bank.addSprite(glyph(0, SHAPE_OTHER), own), 0, set.genericSmall};
    used[0] = true;
    records[kVirusRecord] = {1, -1, 0, -1, 0, bank.addSprite(picture(kSmallW, kSmallH, SHAPE_UNIT, 511, 0), own)};
    used[kVirusRecord] = true;
    for (int k = 0; k < kHeroSymbols; ++k) {
        const int cell = bank.addSprite(picture(kPortraitW, kPortraitH, SHAPE_UNIT, 400 + k, 2), own);
        if (k == 0) set.firstHeroCell = cell;
        records[size_t(kHeroRecordFirst + k)] = {1, -1, 0, -1, 0,
                                                 bank.addSprite(picture(kSmallW, kSmallH, SHAPE_UNIT, 400 + k, 1), own)};
        used[size_t(kHeroRecordFirst + k)] = true;
    }
    // Types: owner colours through their own remaps. A site's pictures come
    // in four, by level and flag.
    for (const auto& [type, shape] : demoTypeShapes()) {
        const int looks = type == kSiteType ? 4 : 1;
        int32_t portrait = -1, small = -1;
        for (int k = 0; k < looks; ++k) {
            const int p = bank.addSprite(picture(kPortraitW, kPortraitH, shape, type, k), own);
            const int s = bank.addSprite(picture(kSmallW, kSmallH, shape, type, k), own);
            if (k == 0) portrait = p, small = s;
        }
        const int32_t button = buttonOfType(type);
        const int32_t buttonSprite = button ? bank.addSprite(glyph(type, shape), own) : -1;
        place(records, used, {0, portrait, uint16_t(type), buttonSprite, button, small});
    }
    for (int32_t h : commandButtons())
        if (!isTypeButton(h)) place(records, used, {1, -1, 0, bank.addSprite(glyph(h, SHAPE_OTHER), own), h, -1});
    // A type with a second button (type 8 on 157) names it in a record of its own.
    place(records, used, {1, -1, 8, bank.addSprite(glyph(8, SHAPE_UNIT), own), 157, -1});
    return set;
}

void setConstant(std::vector<uint8_t>* section, int index, int32_t value) {
    if (!section || section->size() < size_t(4 + 4 * (index + 1))) return;
    storeLe(section->data() + 4 + 4 * index, value);
}

}  // namespace

void addDemoSymbols(std::vector<SpriteBankWriter*> banks, DataFileWriter& data) {
    tSymbolSet set;
    for (SpriteBankWriter* bank : banks) set = addSymbolSprites(*bank);
    const std::vector<uint8_t> section = buildSymbolSection(set.records);
    for (const char* side : {"HUM", "ROB"})
        for (const char* width : {"640", "800", "1024"}) {
            const std::string suffix = std::string(side) + "_" + width + "]";
            data.addSection("[SIMBOLO_" + suffix, section);
            std::vector<uint8_t>* constants = data.findSection("[CONST_" + suffix);
            setConstant(constants, kConstGenericPortrait, set.genericPortrait);
            setConstant(constants, kConstFirstHeroCell, set.firstHeroCell);
            setConstant(constants, kConstGenericSmallSymbol, set.genericSmall);
        }
}

void addDemoHelpKeys(DataFileWriter& data) {
    // The keys the demo's battle knows, worded to fit the side panel's
    // narrow rows: the key, the mouse button (L, R) or digits with it, what
    // it does.
    static const char* const kKeys[][3] = {
        {"Left", "", "Select"},
        {"Right", "", "Order"},
        {"Drag", "", "Select"},
        {"Shift", "L", "Add"},
        {"Shift", "R", "Queue"},
        {"Alt", "R", "Form"},
        {"Ctrl", "0-9", "Keep"},
        {"", "0-9", "Recall"},
        {"Shift", "0-9", "Add"},
        {"Arrow", "", "Scroll"},
        {"F1", "", "Help"},
        {"F2", "", "Keys"},
    };
    std::vector<std::string> texts;
    for (const auto& k : kKeys) texts.push_back(std::string(k[0]) + '\x02' + k[1] + '\x02' + k[2] + '\x02');
    data.addSection("[HELP_KEY]", buildStringSection(texts));
}
