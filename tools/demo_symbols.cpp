// The demo's interface symbols: a portrait, a small symbol and a button
// symbol for every demo type, a button symbol for every command, the
// generic portrait, the virus and hero symbols, and the six "[SIMBOLO_*]"
// tables that name them; and the "[HELP_KEY]" list of shortcuts.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/byte_codec.h"
#include "battle/input/command_orders.h"
#include "demo_content.h"
#include "demo_types.h"
#include "sprite_bank_writer.h"
#include "symbol_section_writer.h"

namespace {

// Draws the interface's pictures pixel by pixel from formulas, stores them as sprites and writes
// the tables that name them. Each sprite bank gets the whole set in the same order, and the sprite
// numbers are gathered in records, of which slots 0 to 77 have fixed meanings and the rest follow
// as they are placed. The last bank's records become one section stored under six names, and three
// sprite numbers are patched into the matching constant sections, which must already be in the
// data file. The shortcut list is built separately.
constexpr int kPortraitW = 40, kPortraitH = 32, kSmallW = 20, kSmallH = 16, kButton = 20;
// Colour indices, as the type pictures use them: the owner ramp, the
// outline, one accent per type.
constexpr int kRamp = 16, kOutline = 60, kAccent = 64, kAccents = 64;
// Button symbols go through the interface's state ramps (entries 1..255).
constexpr int kGlyphBright = 255, kGlyphFill = 120, kGlyphDim = 60;
// The one type that gets four pictures per size, with 0 to 3 marks, where other types get one.
constexpr int kSiteType = 255;
// Record slots the interface names by number: the virus's small symbol, and
// the hero symbols of bytes 52.. at record byte + 18.
constexpr int kVirusRecord = 34, kHeroRecordFirst = 70, kHeroSymbols = 8;
// Types with a build button, by button.
constexpr int16_t kBuildButtons[][2] = {{34, 12}, {35, 15}, {36, 16}, {37, 17}, {38, 13}, {39, 14}, {40, 18},
                                        {41, 20}, {42, 19}, {43, 21}, {44, 22}, {45, 23}, {46, 24}, {79, 36},
                                        {80, 39}, {81, 40}, {82, 41}, {83, 37}, {84, 38}, {85, 42}, {86, 45},
                                        {87, 44}, {88, 46}, {89, 47}, {90, 48}, {96, 43}};

// Spreads types over the 64 accents. As 37 shares no factor with 64, any 64 consecutive types get
// different accents: type 9 gives 333 % 64 = 13, hence index 77, and type 10 gives 50, hence index
// 114.
int accentOf(int32_t type) { return kAccent + int(uint32_t(type) * 37u % kAccents); }

// Packs three 8-bit channels into 5 bits of red, 6 of green and 5 of blue, dropping the low bits:
// (25, 25, 30) becomes 0x18C3. Channels must be 0..255; blue is not masked, so a larger value
// would run into green.
uint16_t symbolRgb(int r, int g, int b) { return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)); }

// The own palette of symbols that keep it: a steel ramp, a dark outline and
// the accents.
std::vector<uint16_t> symbolPalette() {
    std::vector<uint16_t> p(256, 0);
    // Entries 16 to 31 rise evenly from dark to light, and the shading in picture relies on a
    // higher index being brighter.
    for (int i = 0; i < 16; ++i) p[size_t(kRamp + i)] = symbolRgb(70 + i * 10, 80 + i * 10, 95 + i * 10);
    p[kOutline] = symbolRgb(25, 25, 30);
    for (int i = 0; i < kAccents; ++i) {
        // Steps of 2.39996 radians, about 137.5 degrees, keep neighbouring accents far apart in
        // hue. The three cosines sit a third of a turn apart, and each channel stays within 50 to
        // 250, inside the byte symbolRgb expects.
        const double hue = i * 2.39996;
        p[size_t(kAccent + i)] = symbolRgb(int(150 + 100 * std::cos(hue)), int(150 + 100 * std::cos(hue - 2.094)),
                                     int(150 + 100 * std::cos(hue + 2.094)));
    }
    return p;
}

// Chooses the outline that picture draws, and whether a type's button code gets a building frame
// or a unit frame.
enum SymbolShape { SHAPE_UNIT, SHAPE_BUILDING, SHAPE_SITE, SHAPE_OTHER };

// A framed picture: the shape in the ramp with the accent across it, and
// the type's number as dots along the bottom so neighbours differ. `level`
// (sites) adds that many bright marks at the top.
IndexedImage picture(int w, int h, SymbolShape shape, int32_t type, int level) {
    // Pixels start at -1, no colour index, and those between the shape and the border keep it.
    IndexedImage img{w, h, std::vector<int>(size_t(w * h), -1)};
    // Offsets are divided by r, so a shape keeps its proportions in both sizes: r is 14 for a
    // 40x32 portrait and 6 for a 20x16 symbol.
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, r = std::min(w, h) / 2.0 - 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - cx) / r, dy = (y - cy) / r;
            bool inside = false;
            // A unit is a disc, a building a box with a gabled roof, a site a flattened diamond
            // and anything else a square.
            if (shape == SHAPE_UNIT) inside = dx * dx + dy * dy <= 0.8;
            else if (shape == SHAPE_BUILDING) inside = std::abs(dx) <= 0.8 && dy <= 0.7 && dy >= -0.8 + std::abs(dx);
            else if (shape == SHAPE_SITE) inside = std::abs(dx) + std::abs(dy) * 1.4 <= 0.9;
            else inside = std::abs(dx) <= 0.6 && std::abs(dy) <= 0.6;
            int index = -1;
            // The border wins over the shape. Inside, a band across the middle takes the accent
            // and the rest is shaded by height: dy = -0.8 gives ramp step 13 and dy = 0.7 gives
            // step 3, so the top looks lit.
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) index = kOutline;
            else if (inside) index = std::abs(dy) < 0.15 ? accentOf(type) : kRamp + std::clamp(int(8 - dy * 7), 0, 15);
            img.pixels[size_t(y * w + x)] = index;
        }
    // Bit n of the type lights column 2 + 2n; type 9, binary 1001, gets dots at columns 2 and 8.
    // Nine bits are the most a 20-pixel symbol can hold, since the ninth lands on column 18, just
    // inside the border. Types above 511 would lose their high bits.
    for (int bit = 0; bit < 9; ++bit)
        if (uint32_t(type) >> bit & 1) img.pixels[size_t((h - 3) * w + 2 + bit * 2)] = kRamp + 15;
    // Three marks, the highest level used, sit at columns 2, 5 and 8. They take the next type's
    // accent so that they differ from the band.
    for (int k = 0; k < level; ++k) img.pixels[size_t(2 * w + 2 + k * 3)] = accentOf(type + 1);
    return img;
}

// Button symbols go through the interface's state ramps, so they tell
// commands apart by shades and shapes: a frame whose shape says what kind of
// button it is, and a short code of up to three letters inside it.
enum GlyphFrame { FRAME_ORDER, FRAME_ABILITY, FRAME_PANEL, FRAME_RESEARCH, FRAME_TRADE, FRAME_UNIT, FRAME_BUILDING };

// A 3x5 pixel face: five rows of three bits, the left column the high bit.
const uint8_t* letterRows(char c) {
    // Static, so the row pointer handed back stays valid after the call.
    static const struct {
        char c;
        uint8_t rows[5];
    } kFace[] = {
        {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
        {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
        {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
        {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
        {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
        {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
        {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
        {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}},
        {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
        {'+', {0, 2, 7, 2, 0}}, {'-', {0, 0, 7, 0, 0}},
    };
    for (const auto& f : kFace)
        if (f.c == c) return f.rows;
    // A code with a character outside the face, such as a small letter, stops the run here instead
    // of leaving a blank on the button.
    throw std::invalid_argument(std::string("no symbol letter for '") + c + "'");
}

// Tells whether a point belongs to the frame's shape. glyph also asks about points one pixel
// beyond the image, so this works on coordinates alone and touches no pixel array.
bool insideFrame(GlyphFrame frame, int x, int y) {
    // The centre falls between pixels 9 and 10, so the outermost columns are 9.5 away; that is why
    // limits of 9.6 reach the image's edge.
    const double c = (kButton - 1) / 2.0, dx = x - c, dy = y - c;
    switch (frame) {
    case FRAME_ORDER: return std::hypot(dx, dy) < 9.6;
    case FRAME_ABILITY: return std::abs(dx) + std::abs(dy) < 10.6;
    // A triangle that widens downwards, two pixels wide in row 2 and the full 20 in row 17.
    case FRAME_RESEARCH: return y >= 2 && y <= 18 && std::abs(dx) <= (y - 1) * 0.62;
    // A square with large corners cut off; the panel frame is the same square with smaller cuts.
    case FRAME_TRADE: return std::abs(dx) + std::abs(dy) < 12.8 && std::abs(dx) < 9.6 && std::abs(dy) < 9.6;
    case FRAME_UNIT: return std::abs(dx) < 9.6 && std::abs(dy) < 7.6;
    case FRAME_BUILDING: return std::abs(dx) < 9.6 && (y >= 7 ? y <= 19 : std::abs(dx) <= (y + 3) * 1.4);
    case FRAME_PANEL: default: return std::abs(dx) < 9.6 && std::abs(dy) < 9.6 && std::abs(dx) + std::abs(dy) < 17;
    }
}

// The frame's rim bright, its inside dim (abilities, units and buildings
// filled brighter), and the code's letters bright across the middle.
IndexedImage glyph(const std::string& code, GlyphFrame frame) {
    IndexedImage img{kButton, kButton, std::vector<int>(size_t(kButton * kButton), -1)};
    const bool filled = frame == FRAME_ABILITY || frame == FRAME_UNIT || frame == FRAME_BUILDING;
    for (int y = 0; y < kButton; ++y)
        for (int x = 0; x < kButton; ++x) {
            if (!insideFrame(frame, x, y)) continue;
            // A pixel is rim if one of its four direct neighbours lies outside the shape, so the
            // outline follows whatever insideFrame describes.
            bool rim = false;
            for (const auto& [nx, ny] : {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}, std::pair{x, y + 1}})
                rim = rim || !insideFrame(frame, nx, ny);
            img.pixels[size_t(y * kButton + x)] = rim ? kGlyphBright : filled ? kGlyphFill : kGlyphDim;
        }
    // Letters are three pixels wide with one between them, so three take 11 and start at column 4,
    // ending at 14. In the research triangle they go two rows lower: at row 10 it spans columns 4
    // to 15, but at row 8 only 6 to 13. An empty code leaves the frame alone.
    const int width = int(code.size()) * 4 - 1, left = (kButton - width) / 2, top = frame == FRAME_RESEARCH ? 10 : 8;
    for (size_t k = 0; k < code.size(); ++k) {
        const uint8_t* rows = letterRows(code[k]);
        for (int ry = 0; ry < 5; ++ry)
            for (int rx = 0; rx < 3; ++rx)
                if (rows[ry] >> (2 - rx) & 1) img.pixels[size_t((top + ry) * kButton + left + int(k) * 4 + rx)] = kGlyphBright;
    }
    return img;
}

// One button's look: its number, up to three characters that letterRows knows, and the frame
// around them.
struct tCommandLook {
    int32_t hotspot;
    const char* code;
    GlyphFrame frame;
};

// Every command button's look. On and off pairs share the letters and differ
// in the sign.
const tCommandLook kCommandLooks[] = {
    {17, "MOV", FRAME_ORDER}, {18, "GRD", FRAME_ORDER}, {19, "HLD", FRAME_ORDER}, {20, "ATK", FRAME_ORDER},
    {21, "PTR", FRAME_ORDER}, {22, "SCT", FRAME_ORDER}, {23, "RET", FRAME_ORDER}, {24, "ESC", FRAME_ORDER},
    {25, "HRS", FRAME_ORDER}, {26, "SCO", FRAME_ORDER}, {27, "OUT", FRAME_ORDER}, {28, "SET", FRAME_PANEL},
    {29, "REP", FRAME_ORDER}, {30, "DEM", FRAME_ORDER}, {31, "BL1", FRAME_PANEL}, {32, "BL2", FRAME_PANEL},
    {33, "MIN", FRAME_ORDER}, {47, "GTH", FRAME_ORDER}, {48, "RTN", FRAME_ORDER}, {49, "SAB", FRAME_ORDER},
    {50, "NT+", FRAME_ABILITY}, {51, "NT-", FRAME_ABILITY}, {52, "DOM", FRAME_ABILITY}, {53, "INC", FRAME_ABILITY},
    {54, "RF+", FRAME_ABILITY}, {55, "IGN", FRAME_ABILITY}, {56, "NP+", FRAME_ABILITY}, {57, "IV+", FRAME_ABILITY},
    {58, "IV-", FRAME_ABILITY}, {59, "LOD", FRAME_ORDER}, {60, "UNL", FRAME_ORDER}, {61, "STR", FRAME_ABILITY},
    {62, "ST+", FRAME_ABILITY}, {63, "ST-", FRAME_ABILITY}, {64, "MSL", FRAME_ABILITY}, {77, "BD1", FRAME_PANEL},
    {78, "BD2", FRAME_PANEL}, {91, "CM+", FRAME_ABILITY}, {92, "CM-", FRAME_ABILITY}, {93, "NOV", FRAME_ABILITY},
    {94, "SIP", FRAME_ABILITY}, {95, "QD+", FRAME_ABILITY}, {97, "QD2", FRAME_ABILITY}, {98, "AM+", FRAME_ABILITY},
    {99, "FOG", FRAME_ABILITY}, {100, "BRN", FRAME_ABILITY}, {101, "GAT", FRAME_ORDER}, {102, "RTB", FRAME_ORDER},
    {103, "LD2", FRAME_ORDER}, {104, "UL2", FRAME_ORDER}, {105, "TLP", FRAME_ABILITY}, {106, "SH+", FRAME_ABILITY},
    {107, "SH-", FRAME_ABILITY}, {108, "AM2", FRAME_ABILITY}, {109, "RP+", FRAME_ABILITY}, {110, "RP-", FRAME_ABILITY},
    {111, "SCR", FRAME_ORDER}, {112, "HOL", FRAME_ABILITY}, {113, "CLN", FRAME_ABILITY}, {125, "FIX", FRAME_ORDER},
    {126, "RCL", FRAME_ORDER}, {127, "NP2", FRAME_ABILITY}, {128, "SEL", FRAME_TRADE}, {129, "BY1", FRAME_TRADE},
    {130, "BY2", FRAME_TRADE}, {131, "BY3", FRAME_TRADE}, {132, "BY4", FRAME_TRADE}, {133, "BY5", FRAME_TRADE},
    {134, "BY6", FRAME_TRADE}, {135, "BY7", FRAME_TRADE}, {136, "BY8", FRAME_TRADE}, {137, "KAM", FRAME_ABILITY},
    {138, "RF2", FRAME_ABILITY}, {139, "BCK", FRAME_PANEL}, {140, "OP1", FRAME_TRADE}, {141, "OP2", FRAME_TRADE},
    {142, "OP3", FRAME_TRADE}, {143, "OP4", FRAME_TRADE}, {144, "OP5", FRAME_TRADE}, {145, "OP6", FRAME_TRADE},
    {146, "V1", FRAME_TRADE}, {147, "V2", FRAME_TRADE}, {148, "V3", FRAME_TRADE}, {149, "V4", FRAME_TRADE},
    {150, "V5", FRAME_TRADE}, {151, "V6", FRAME_TRADE}, {152, "VIR", FRAME_TRADE}, {153, "VST", FRAME_TRADE},
    {154, "CNL", FRAME_TRADE}, {155, "BK2", FRAME_PANEL}, {156, "FRZ", FRAME_ORDER}, {158, "BK3", FRAME_PANEL},
    {172, "HLP", FRAME_PANEL}, {342, "RT+", FRAME_PANEL}, {343, "RT-", FRAME_PANEL}, {344, "LIM", FRAME_PANEL},
    {345, "PU+", FRAME_PANEL}, {346, "PU-", FRAME_PANEL}, {347, "PUR", FRAME_PANEL}, {348, "AUT", FRAME_PANEL},
    {349, "EXI", FRAME_PANEL}, {350, "OK", FRAME_PANEL}, {351, "CLS", FRAME_PANEL}, {352, "BK4", FRAME_PANEL},
    {407, "NXT", FRAME_PANEL}, {408, "UP", FRAME_PANEL}, {409, "DN", FRAME_PANEL}, {410, "BAR", FRAME_PANEL},
    {432, "P1", FRAME_RESEARCH}, {433, "P2", FRAME_RESEARCH}, {434, "P3", FRAME_RESEARCH}, {435, "P4", FRAME_RESEARCH},
    {436, "Q1", FRAME_RESEARCH}, {437, "Q2", FRAME_RESEARCH}, {438, "Q3", FRAME_RESEARCH}, {439, "Q4", FRAME_RESEARCH},
    {440, "ALL", FRAME_RESEARCH}, {491, "AU+", FRAME_RESEARCH}, {492, "AU-", FRAME_RESEARCH},
    {493, "AR+", FRAME_RESEARCH}, {494, "AR-", FRAME_RESEARCH}, {495, "PGS", FRAME_RESEARCH},
};

// The look of a command button; the laboratories' unit-kind filters count
// through each side's list.
std::pair<std::string, GlyphFrame> commandLook(int32_t hotspot) {
    // Listed looks come first; the number ranges below serve only buttons without a row.
    for (const tCommandLook& l : kCommandLooks)
        if (l.hotspot == hotspot) return {l.code, l.frame};
    // Button 441 reads H1 and 466 reads H26, so the code stays within three characters.
    if (hotspot >= 441 && hotspot <= 466) return {"H" + std::to_string(hotspot - 440), FRAME_RESEARCH};
    if (hotspot >= 467 && hotspot <= 490) return {"R" + std::to_string(hotspot - 466), FRAME_RESEARCH};
    // The remainder keeps the code to three characters: 412 would read C12. Numbers 100 apart
    // would share a code.
    return {"C" + std::to_string(hotspot % 100), FRAME_PANEL};
}

// The button code of a type that is built or made: its name's initials.
std::string typeCode(int32_t type) {
    static const struct {
        int32_t type;
        const char* code;
    } kCodes[] = {
        {0, "ENG"},  {1, "HRV"},  {2, "TRP"},  {3, "MES"},  {4, "RKT"},  {5, "FLM"},  {6, "TNK"},  {7, "INV"},
        {8, "AIR"},  {9, "FBM"},  {10, "GUN"}, {11, "SCU"}, {50, "HND"}, {25, "CON"}, {26, "STK"}, {27, "PLS"},
        {28, "VOL"}, {29, "CRU"}, {30, "DRN"}, {31, "COL"}, {32, "TEL"}, {33, "GDN"}, {34, "WRD"}, {35, "BAS"},
        {12, "HQ"},  {13, "FAC"}, {14, "AFC"}, {15, "DEP"}, {16, "EXT"}, {17, "PRC"}, {18, "TWR"}, {19, "LAB"},
        {20, "MKT"}, {21, "INT"}, {22, "WND"}, {23, "PWR"}, {24, "RLY"}, {36, "COR"}, {37, "ASM"}, {38, "HAS"},
        {39, "SIL"}, {40, "DRL"}, {41, "SML"}, {42, "TUR"}, {43, "FLK"}, {44, "NOD"}, {45, "RCY"}, {46, "SPN"},
        {47, "RCT"}, {48, "PW2"},
    };
    for (const auto& c : kCodes)
        if (c.type == type) return c.code;
    // A type without a row still gets a code of at most three characters, such as T55 for 255.
    return "T" + std::to_string(type % 100);
}

// The information lines' icons, records 1..69 (34 is the virus), drawn
// through the state ramps: a pictogram of what the line counts.
enum IconKind { ICON_WEAPON, ICON_SHIELD, ICON_ENERGY, ICON_CHARGE, ICON_CARGO, ICON_TIME, ICON_POWER, ICON_STOCK,
                ICON_STAR, ICON_EYE, ICON_OTHER };
// An exclusive bound: icons are numbered 1 to 69. A larger value would let their records overwrite
// the hero slots.
constexpr int kLineIcons = 70;
static_assert(kLineIcons <= kHeroRecordFirst, "the line icons end before the hero symbols");

// Searches the lists, the first match deciding. Numbers in no list, such as 8 or 31, become
// ICON_OTHER, a plain disc.
IconKind iconKind(int icon) {
    static const struct {
        IconKind kind;
        std::initializer_list<int> icons;
    } kKinds[] = {
        {ICON_WEAPON, {1, 2, 6, 9, 12, 15, 18, 19, 20, 22, 36, 37, 43, 45, 56, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67}},
        {ICON_SHIELD, {14, 54, 55}},
        {ICON_ENERGY, {5, 7, 10, 11, 13, 16, 21, 23, 39, 40, 42, 44, 46, 49, 68, 69}},
        {ICON_CHARGE, {4, 17, 32, 47, 50, 51, 52}},
        {ICON_CARGO, {3, 38}},
        {ICON_TIME, {25}},
        {ICON_POWER, {26, 27, 33}},
        {ICON_STOCK, {24, 57}},
        {ICON_STAR, {28, 41, 48}},
        {ICON_EYE, {29, 30}},
    };
    for (const auto& k : kKinds)
        for (int i : k.icons)
            if (i == icon) return k.kind;
    return ICON_OTHER;
}

// Decides one pixel from its offset to the centre, with dy growing downwards. On the 20x16 symbol
// dx runs from -9.5 to 9.5 and dy from -7.5 to 7.5, so a new shape has to fit inside those limits.
bool iconPixel(IconKind kind, double dx, double dy) {
    const double d = std::hypot(dx, dy);
    switch (kind) {
    case ICON_WEAPON: return (d > 4.5 && d < 6) || (std::abs(dx) < 0.6 && std::abs(dy) < 7.5) || (std::abs(dy) < 0.6 && std::abs(dx) < 7.5);
    case ICON_SHIELD: return std::abs(dx) < 5.5 && dy > -6 && dy < 6 - std::abs(dx) * 0.2 && (dy < 2 || std::abs(dx) < 6 - (dy - 2) * 1.2);
    // A bar leaning right towards the top: its middle shifts 0.45 pixels sideways per row.
    case ICON_ENERGY: return std::abs(dx - (-dy * 0.45)) < 1.6 && std::abs(dy) < 6.5;
    // A battery: a box filled as far as dx = 2, with its terminal as a small block on the right.
    case ICON_CHARGE: return (std::abs(dx) < 7 && std::abs(dy) < 4 && (std::abs(dx) > 5.9 || std::abs(dy) > 2.9 || dx < 2)) ||
                             (dx >= 7 && dx < 8.5 && std::abs(dy) < 1.6);
    case ICON_CARGO: return std::abs(dx) < 6 && std::abs(dy) < 5 && (std::abs(dx) > 4.9 || std::abs(dy) > 3.9 || std::abs(dx - dy) < 0.8);
    case ICON_TIME: return (d > 4.8 && d < 6.2) || (std::abs(dx) < 0.6 && dy < 0.5 && dy > -4) || (std::abs(dy) < 0.6 && dx > 0 && dx < 3);
    case ICON_POWER: return (std::abs(dx) < 4 && dy > -2 && dy < 3) || (std::abs(std::abs(dx) - 2) < 0.6 && dy <= -2 && dy > -6) ||
                            (std::abs(dx) < 0.6 && dy >= 3 && dy < 7);
    // Doubling dy flattens the circles, giving two stacked discs centred at dy = 2 and dy = -3.
    case ICON_STOCK: return std::hypot(dx, dy * 2 - 4) < 6 || std::hypot(dx, dy * 2 + 6) < 6;
    case ICON_STAR: return std::abs(dx) + std::abs(dy) * 2 < 6 || std::abs(dx) * 2 + std::abs(dy) < 7;
    // A lens shape; the ring between 1.2 and 2.2 is left empty so that the pupil stands apart.
    case ICON_EYE: return std::abs(dy) < 4 - std::abs(dx) * 0.5 && !(d < 2.2 && d > 1.2);
    case ICON_OTHER: default: return d < 5;
    }
}

IndexedImage iconPicture(int icon) {
    IndexedImage img{kSmallW, kSmallH, std::vector<int>(size_t(kSmallW * kSmallH), -1)};
    const IconKind kind = iconKind(icon);
    for (int y = 0; y < kSmallH; ++y)
        for (int x = 0; x < kSmallW; ++x)
            if (iconPixel(kind, x - (kSmallW - 1) / 2.0, y - (kSmallH - 1) / 2.0)) img.pixels[size_t(y * kSmallW + x)] = kGlyphBright;
    return img;
}

// The shape of each demo type, from what its pictures show.
std::vector<std::pair<int32_t, SymbolShape>> demoTypeShapes() {
    std::vector<std::pair<int32_t, SymbolShape>> types;
    // Remembers the types already listed, so each gets one entry and thus one record, however many
    // sprite spans it has.
    std::set<int32_t> seen;
    for (const DemoSpriteSpan& s : demoSpriteSpans()) {
        // The insert comes last, so numbers out of range never enter the set. A type's first span
        // settles its shape and later ones are skipped.
        if (s.type < 0 || s.type >= kSymbolTypes || !seen.insert(s.type).second) continue;
        SymbolShape shape = SHAPE_OTHER;
        if (s.role == SPRITE_UNIT_BODY || s.role == SPRITE_UNIT_BASE) shape = SHAPE_UNIT;
        else if (s.role == SPRITE_BUILDING || s.role == SPRITE_CELL || s.role == SPRITE_TOWER_GUN) shape = SHAPE_BUILDING;
        else if (s.role == SPRITE_SITE) shape = SHAPE_SITE;
        types.push_back({s.type, shape});
    }
    // Types drawn with another type's pictures still have buttons and panels
    // of their own.
    const std::pair<int32_t, SymbolShape> kBorrowed[] = {{3, SHAPE_UNIT},      {9, SHAPE_UNIT},      {27, SHAPE_UNIT},
                                                         {28, SHAPE_UNIT},     {20, SHAPE_BUILDING}, {23, SHAPE_BUILDING},
                                                         {43, SHAPE_BUILDING}, {48, SHAPE_BUILDING}};
    // Should one of these types gain pictures of its own, its span above wins and the row here is
    // ignored.
    for (const auto& b : kBorrowed)
        if (seen.insert(b.first).second) types.push_back(b);
    return types;
}

// The button that makes or places a type, 0 for none.
int32_t buttonOfType(int32_t type) {
    // Pairs hold the button first and the type second: type 12 gives button 34.
    for (const auto& b : kBuildButtons)
        if (b[1] == type) return b[0];
    // Takes the lowest matching button. A result of 0 from productionTypeForButton is read as no
    // type, so type 0 cannot be found through it and is tied to button 66 by hand.
    for (int32_t h = 17; h <= 158; ++h)
        if ((productionTypeForButton(h) == type && type != 0) || (h == 66 && type == 0)) return h;
    return 0;
}

// The same rule as buttonOfType, seen from the button's side. The two must agree, or a button
// could end up with both a type's symbol and a command's, or with neither.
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

// What one pass over a bank yields: the records for the symbol section and three sprite numbers
// for the constant sections, each -1 until its sprite is added.
struct tSymbolSet {
    std::vector<tSymbolRecord> records;
    int32_t genericPortrait = -1, firstHeroCell = -1, genericSmall = -1;
};

// Puts `r` in the first slot that no fixed record holds.
void place(std::vector<tSymbolRecord>& records, std::vector<bool>& used, const tSymbolRecord& r) {
    // Slot 0 is never offered, as it holds the generic record. The fixed records take all slots up
    // to 77 before the first call, so with the present constants new records are appended from 78
    // on.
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
    // Fields in order: a flag that is 0 only for type records, portrait sprite, type, button
    // sprite, button number, small sprite. A sprite of -1 means none.
    const tSymbolRecord blank{1, -1, 0, -1, 0, -1};
    std::vector<tSymbolRecord>& records = set.records;
    records.assign(kHeroRecordFirst + kHeroSymbols, blank);
    std::vector<bool> used(records.size(), false);
    set.genericPortrait = bank.addSprite(picture(kPortraitW, kPortraitH, SHAPE_OTHER, 0, 0), own);
    set.genericSmall = bank.addSprite(picture(kSmallW, kSmallH, SHAPE_OTHER, 0, 0), own);
    // The generic record's button is a panel frame without letters.
    records[0] = {1, set.genericPortrait, 0, bank.addSprite(glyph("", FRAME_PANEL), own), 0, set.genericSmall};
    used[0] = true;
    // 511 has all nine bits set, so this symbol shows a full row of dots.
    records[kVirusRecord] = {1, -1, 0, -1, 0, bank.addSprite(picture(kSmallW, kSmallH, SHAPE_UNIT, 511, 0), own)};
    used[kVirusRecord] = true;
    for (int icon = 1; icon < kLineIcons; ++icon) {
        // Slot 34 lies inside the icon range and already holds the virus.
        if (icon == kVirusRecord) continue;
        records[size_t(icon)] = {1, -1, 0, -1, 0, bank.addSprite(iconPicture(icon), own)};
        used[size_t(icon)] = true;
    }
    for (int k = 0; k < kHeroSymbols; ++k) {
        // 400 leaves the low four bits clear, so k alone sets the first three dots and tells the
        // eight heroes apart.
        const int cell = bank.addSprite(picture(kPortraitW, kPortraitH, SHAPE_UNIT, 400 + k, 2), own);
        // The hero records name only small symbols. Of the portraits just the first number is
        // kept, so where the others lie depends on the order of the addSprite calls in this loop.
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
            // k serves as the level, so four looks carry 0 to 3 marks. The record names only the
            // unmarked pair.
            const int p = bank.addSprite(picture(kPortraitW, kPortraitH, shape, type, k), own);
            const int s = bank.addSprite(picture(kSmallW, kSmallH, shape, type, k), own);
            if (k == 0) portrait = p, small = s;
        }
        const int32_t button = buttonOfType(type);
        // A type without a button gets no glyph and keeps -1. Every shape but a building takes the
        // unit frame.
        const int32_t buttonSprite =
            button ? bank.addSprite(glyph(typeCode(type), shape == SHAPE_BUILDING ? FRAME_BUILDING : FRAME_UNIT), own) : -1;
        place(records, used, {0, portrait, uint16_t(type), buttonSprite, button, small});
    }
    // Buttons that make a type are left out, because their glyph belongs to the type's own record
    // and a second record would claim the same button.
    for (int32_t h : commandButtons())
        if (!isTypeButton(h)) {
            const auto [code, frame] = commandLook(h);
            place(records, used, {1, -1, 0, bank.addSprite(glyph(code, frame), own), h, -1});
        }
    // A type with a second button (type 8 on 157) names it in a record of its own.
    place(records, used, {1, -1, 8, bank.addSprite(glyph("AI2", FRAME_UNIT), own), 157, -1});
    return set;
}

// Overwrites one 32-bit value in a section whose values start after 4 bytes: index 2 sits at bytes
// 12 to 15, so at least 16 bytes are needed. If the section is null or too short, nothing is
// written and no error is raised.
void setConstant(std::vector<uint8_t>* section, int index, int32_t value) {
    if (!section || section->size() < size_t(4 + 4 * (index + 1))) return;
    storeLe(section->data() + 4 + 4 * index, value);
}

}  // namespace

void addDemoSymbols(std::vector<SpriteBankWriter*> banks, DataFileWriter& data) {
    tSymbolSet set;
    // Each bank gets its own copy of the sprites, but only the last bank's numbers are kept. They
    // suit the other banks only if addSprite gives the same numbers there. With no banks the
    // records are empty and the constants become -1.
    for (SpriteBankWriter* bank : banks) set = addSymbolSprites(*bank);
    const std::vector<uint8_t> section = buildSymbolSection(set.records);
    for (const char* side : {"HUM", "ROB"})
        for (const char* width : {"640", "800", "1024"}) {
            // The suffix carries the closing bracket, so "[SIMBOLO_HUM_640]" is paired with
            // "[CONST_HUM_640]".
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
    // Each of the three parts ends with a byte of value 2, the last one included, so an empty part
    // still counts: F1 is followed by two such bytes, then "Help" and a third. Without the empty
    // part's own byte the description would move up into its place.
    for (const auto& k : kKeys) texts.push_back(std::string(k[0]) + '\x02' + k[1] + '\x02' + k[2] + '\x02');
    data.addSection("[HELP_KEY]", buildStringSection(texts));
}
