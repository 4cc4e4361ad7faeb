// The demo's artwork and layout numbers of the battle's small panels: the
// translucent frame the status box and the connection panel share, the
// players' colour squares and the connection quality icons, the message
// box's places and answer buttons, the diplomacy page with its markers,
// squares, tribute box and controls, and the route editor's page. The sprites and cells join each battle interface bank; their numbers
// and the places go into the constants of the same side and display mode.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "demo_side_panel.h"
#include "sprite_bank_writer.h"

namespace {

constexpr const char* kPanelSides[2] = {"HUM", "ROB"};
constexpr int kPanelModes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
constexpr int kPanelViewLeft[3] = {8, 16, 8};
constexpr int kPanelMinimap[3] = {96, 112, 128};
constexpr int kPanelTile = 16, kPanelRowHeight = 14, kPanelInner = 5;

int32_t panelPoint(int x, int y) { return int32_t(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16); }

uint16_t panelRgb(int r, int g, int b) { return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)); }

// Palette entries: 1 the frame's fill, 2 its rim, 3..10 the player colours,
// 11..14 the quality colours (good, fair, poor, slowing), 15 white.
std::vector<uint16_t> panelColours() {
    std::vector<uint16_t> p(256, 0);
    p[1] = panelRgb(20, 30, 60);
    p[2] = panelRgb(150, 170, 210);
    const int colours[8][3] = {{220, 40, 40}, {40, 90, 230}, {40, 190, 60}, {230, 210, 40},
                               {160, 60, 200}, {240, 130, 30}, {40, 200, 210}, {230, 230, 230}};
    for (int c = 0; c < 8; ++c) p[size_t(3 + c)] = panelRgb(colours[c][0], colours[c][1], colours[c][2]);
    p[11] = panelRgb(40, 220, 60);
    p[12] = panelRgb(240, 220, 40);
    p[13] = panelRgb(240, 50, 40);
    p[14] = panelRgb(120, 160, 255);
    p[15] = panelRgb(255, 255, 255);
    return p;
}

IndexedImage panelFilled(int w, int h, int index, int rimIndex, bool rimLeft, bool rimRight, bool rimTop, bool rimBottom) {
    IndexedImage im{w, h, std::vector<int>(size_t(w * h), index)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((rimLeft && x == 0) || (rimRight && x == w - 1) || (rimTop && y == 0) || (rimBottom && y == h - 1))
                im.pixels[size_t(y * w + x)] = rimIndex;
    return im;
}

// A panelMarker of the diplomacy scale: a triangle pointing right.
IndexedImage panelMarker() {
    IndexedImage im{12, 10, std::vector<int>(120, -1)};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x <= (y < 5 ? y : 9 - y) * 2 + 1 && x < 12; ++x) im.pixels[size_t(y * 12 + x)] = 15;
    return im;
}

// A control of the small panels: its hotspot, its place relative to its
// panel and the caption its face carries.
struct tPanelControl {
    int id, x, y, w, h;
    const char* caption;
};

// The message box's answer buttons in a row at the box's bottom right, by
// their slot from the left; the ids that never share a box share a slot.
constexpr int kBoxButtonW = 60, kBoxButtonH = 18, kBoxButtonStep = 64, kBoxButtonSlots = 4;
struct tBoxButton {
    int id, slot;
    const char* caption;
};
constexpr tBoxButton kBoxButtons[] = {{353, 0, "RES"}, {354, 1, "AUTO"}, {355, 2, "GO"}, {356, 3, "OK"},
                                      {357, 2, "GO"},  {358, 2, "A"},    {359, 3, "B"}};

// The diplomacy page's column and its controls, inside the side panel where
// the unit panel stands in the other mode, above the panel's tab row: the
// heading, the rows of the listed players, the texts about the chosen one,
// the scale with the stance buttons under it, then the tribute's box with its
// buttons beside and under it. It slides with the panel and stays clear of
// the game menu's band, which ends at the panel's left edge.
struct tDiplomacyColumn {
    int x, y, size;
    int tributeX() const { return x + (size - 64) / 2; }
};
constexpr int kDiplomacyInset = 4, kDiplomacyWidth = 136, kDiplomacyTop = 6;
tDiplomacyColumn diplomacyColumn(int mode) {
    const tDemoPanelPlace p = demoPanelPlace(mode);
    return {p.x + kDiplomacyInset, p.unitY + kDiplomacyTop, kDiplomacyWidth};
}
// Offsets from the column's top.
constexpr int kRowsTop = 16, kTextsTop = 36, kRelationTop = 86, kScaleTop = 104, kCornerTop = 42;
constexpr int kFrameTop = 12, kFrameH = 156, kTributeTop = 170, kGiveTop = 194;
// The page's tab at the side panel's bottom, left of the help button.
constexpr int kTabW = 30, kTabH = 18, kTabRight = 112, kDiplomacyTab = 16;
constexpr int kDiplomacyRows = 7, kRowStep = 18, kRowSide = 16, kStanceTop = 146, kStanceH = 18;

std::vector<tPanelControl> diplomacyControls(int mode) {
    const tDiplomacyColumn d = diplomacyColumn(mode);
    std::vector<tPanelControl> c;
    for (int k = 0; k < kDiplomacyRows; ++k) c.push_back({328 + k, d.x + 4 + k * kRowStep, d.y + kRowsTop, kRowSide, kRowSide, nullptr});
    const int stanceW = (d.size - 16) / 3;
    const char* stances[3] = {"ALLY", "NEUT", "WAR"};
    for (int k = 0; k < 3; ++k)
        c.push_back({335 + k, d.x + 4 + k * (stanceW + 4), d.y + kStanceTop, stanceW, kStanceH, stances[k]});
    const int bx = d.tributeX(), by = d.y + kTributeTop;
    c.push_back({338, bx + 66, by, 20, 20, "+"});
    c.push_back({339, bx - 22, by, 20, 20, "-"});
    c.push_back({340, bx, by + kGiveTop - kTributeTop, 64, kStanceH, "GIVE"});
    return c;
}

// Three by five pixel letters of the captions, row by row.
const char* glyph(char ch) {
    switch (ch) {
    case 'A': return ".#.#.#####.##.#";
    case 'B': return "##.#.###.#.###.";
    case 'D': return "##.#.##.##.###.";
    case 'E': return "####..##.#..###";
    case 'G': return ".###..#.##.#.##";
    case 'I': return "###.#..#..#.###";
    case 'K': return "#.##.###.#.##.#";
    case 'L': return "#..#..#..#..###";
    case 'N': return "#.########.##.#";
    case 'O': return ".#.#.##.##.#.#.";
    case 'P': return "##.#.###.#..#..";
    case 'R': return "##.#.###.#.##.#";
    case 'S': return ".###...#...###.";
    case 'T': return "###.#..#..#..#.";
    case 'U': return "#.##.##.##.####";
    case 'V': return "#.##.##.##.#.#.";
    case 'W': return "#.##.########.#";
    case 'Y': return "#.##.#.#..#..#.";
    case '+': return "....#.###.#....";
    case '-': return "......###......";
    default: return "...............";
    }
}

// Whether the caption, drawn `scale` times its size and centred on a w x h
// face, lights the pixel (x, y).
bool captionLit(const std::string& caption, int scale, int w, int h, int x, int y) {
    const int advance = 4 * scale, width = int(caption.size()) * advance - scale;
    const int left = (w - width) / 2, top = (h - 5 * scale) / 2;
    const int gx = x - left, gy = y - top;
    if (gx < 0 || gy < 0 || gy >= 5 * scale || gx >= width) return false;
    const int letter = gx / advance, col = gx % advance / scale, row = gy / scale;
    return col < 3 && glyph(caption[size_t(letter)])[row * 3 + col] == '#';
}

// Four states of a bevelled face: normal, highlighted, pressed, disabled;
// the caption white, grey when disabled.
BankPage captionedFaces(int w, int h, const char* caption) {
    const std::string text = caption ? caption : "";
    const int scale = int(text.size()) * 8 <= w - 4 && 10 <= h - 4 ? 2 : 1;
    BankPage page{w, h, 4, 1, 0, std::vector<uint16_t>(size_t(w * h * 4))};
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool lit = x < 2 || y < 2, shade = x >= w - 2 || y >= h - 2;
                const bool up = k == 2 ? shade : lit, down = k == 2 ? lit : shade;
                const int body = k == 1 ? 140 : k == 2 ? 60 : 100;
                uint16_t c = k == 3 ? panelRgb(60, 60, 60) : up ? panelRgb(190, 205, 235) : down ? panelRgb(15, 20, 40)
                                                                : panelRgb(body / 3, body / 2, body);
                if (captionLit(text, scale, w, h, x, y)) c = k == 3 ? panelRgb(130, 130, 130) : panelRgb(255, 255, 255);
                page.pixels[size_t(y * w * 4 + k * w + x)] = c;
            }
    return page;
}

struct tPanelArt {
    int frame = 0, swatches = 0, icons = 0, marker = 0;  // sprites
    int squares = 0, mark = 0, tributeBox = 0;            // cells
    int boxButtons[7] = {}, diplomacy[13] = {}, tab = 0;  // first state cells of the controls' faces
};

// Cells: a page of 16 x 16 squares (side x 16 + colour, + 8 when selected,
// for both sides), the selection mark, and the tribute box.
tPanelArt addPanelArt(SpriteBankWriter& bank, int mode) {
    tPanelArt art;
    const int group = bank.addPalettes(panelColours());
    // The frame: top, row and bottom bands, each a left, middle and right piece.
    const int heights[3] = {kPanelInner, kPanelRowHeight, kPanelInner};
    for (int band = 0; band < 3; ++band)
        for (int piece = 0; piece < 3; ++piece) {
            const int n = bank.addSprite(panelFilled(kPanelTile, heights[band], 1, 2, piece == 0, piece == 2, band == 0, band == 2), group);
            if (band == 0 && piece == 0) art.frame = n;
        }
    for (int side = 0; side < 2; ++side)
        for (int c = 0; c < 8; ++c) {
            const int n = bank.addSprite(panelFilled(8, 8, 3 + c, side ? 15 : 2, true, true, true, true), group);
            if (side == 0 && c == 0) art.swatches = n;
        }
    for (int q = 0; q < 4; ++q) {
        const int n = bank.addSprite(panelFilled(8, 8, 11 + q, 2, true, true, true, true), group);
        if (q == 0) art.icons = n;
    }
    art.marker = bank.addSprite(panelMarker(), group);

    const uint16_t squareColours[8] = {panelRgb(220, 40, 40), panelRgb(40, 90, 230), panelRgb(40, 190, 60), panelRgb(230, 210, 40),
                                       panelRgb(160, 60, 200), panelRgb(240, 130, 30), panelRgb(40, 200, 210), panelRgb(230, 230, 230)};
    BankPage squares{16, 16, 32, 1, 0, std::vector<uint16_t>(size_t(32 * 16 * 16))};
    for (int k = 0; k < 32; ++k)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool selected = k % 16 >= 8, rim = x < 2 || y < 2 || x > 13 || y > 13;
                const uint16_t fill = squareColours[k % 8];
                squares.pixels[size_t(y * 32 * 16 + k * 16 + x)] = rim ? (selected ? panelRgb(255, 255, 255) : panelRgb(30, 30, 30)) : fill;
            }
    art.squares = bank.nextCell();
    bank.addPage(squares);
    BankPage mark{16, 16, 1, 1, 0, std::vector<uint16_t>(256, panelRgb(255, 255, 255))};
    art.mark = bank.nextCell();
    bank.addPage(mark);
    BankPage box{64, 20, 1, 1, 0, std::vector<uint16_t>(size_t(64 * 20), panelRgb(20, 30, 60))};
    for (int x = 0; x < 64; ++x) box.pixels[size_t(x)] = box.pixels[size_t(19 * 64 + x)] = panelRgb(150, 170, 210);
    art.tributeBox = bank.nextCell();
    bank.addPage(box);
    for (size_t k = 0; k < std::size(kBoxButtons); ++k) {
        art.boxButtons[k] = bank.nextCell();
        bank.addPage(captionedFaces(kBoxButtonW, kBoxButtonH, kBoxButtons[k].caption));
    }
    // The controls' sizes are alike in every mode.
    const std::vector<tPanelControl> controls = diplomacyControls(mode);
    for (size_t k = 0; k < controls.size(); ++k) {
        if (!controls[k].caption) continue;
        art.diplomacy[k] = bank.nextCell();
        bank.addPage(captionedFaces(controls[k].w, controls[k].h, controls[k].caption));
    }
    art.tab = bank.nextCell();
    bank.addPage(captionedFaces(kTabW, kTabH, "DIP"));
    return art;
}

void setPanelConst(std::vector<uint8_t>& section, int entry, int32_t value) {
    const size_t at = 4 + 4 * size_t(entry);
    if (section.size() >= at + 4 && entry < loadLe<int32_t>(section.data())) storeLe<int32_t>(section.data() + at, value);
}

void layOutPanels(std::vector<uint8_t>& c, int mode, const tPanelArt& art) {
    // The status box and the connection panel: the shared frame.
    setPanelConst(c, 216, art.frame);
    setPanelConst(c, 217, panelPoint(kPanelTile, kPanelRowHeight));
    setPanelConst(c, 218, art.swatches);
    setPanelConst(c, 219, art.icons);
    setPanelConst(c, 220, 10);   // gap (the colour square and its space)
    setPanelConst(c, 221, 4);    // margin
    setPanelConst(c, 222, kPanelInner);
    setPanelConst(c, 223, 3);    // column gap
    // The connection panel's first y: below the minimap and the command buttons.
    setPanelConst(c, 230, 4 + kPanelMinimap[mode] + 8 + 4 * 24 + 8);
    // The message box over the top of the map view: its places relative to the view.
    // Whole screen cells, which the interface cells lay with the box's pieces.
    const int boxW = demoMessageBoxColumns(mode) * 48, boxH = kDemoMessageBoxRows * 24;
    setPanelConst(c, 125, panelPoint(0, 0));      // closed: its lower edge at the top
    setPanelConst(c, 126, panelPoint(0, boxH));   // open
    setPanelConst(c, 127, panelPoint(boxW, boxH));
    setPanelConst(c, 128, 8);                     // title y
    for (int g = 0; g < 3; ++g) {
        setPanelConst(c, 129 + g, boxW / 2);
        setPanelConst(c, 133 + g, boxW - 80);
    }
    setPanelConst(c, 132, panelPoint(72, 30));    // body x and top
    setPanelConst(c, 136, panelPoint(8, 30));     // picture place and size
    setPanelConst(c, 137, panelPoint(56, 56));
    // The diplomacy page in the side panel (the places as its controls').
    const tDiplomacyColumn d = diplomacyColumn(mode);
    const int size = d.size, x = d.x, y = d.y;
    setPanelConst(c, 168, art.squares);
    setPanelConst(c, 169, panelPoint(x + 4, y + kTextsTop));   // text lines
    setPanelConst(c, 170, 12);
    setPanelConst(c, 171, panelPoint(x, y + kTextsTop));
    setPanelConst(c, 172, panelPoint(size, 48));
    setPanelConst(c, 173, panelPoint(x + size / 2, y + kRelationTop));  // the relation
    setPanelConst(c, 174, art.tributeBox);
    setPanelConst(c, 175, panelPoint(x + size / 2, y));  // heading, above the rows
    setPanelConst(c, 176, panelPoint(d.tributeX(), y + kTributeTop));
    setPanelConst(c, 177, panelPoint(64, 20));
    setPanelConst(c, 178, panelPoint(d.tributeX() + 60, y + kTributeTop + 4));
    setPanelConst(c, 179, panelPoint(x, y + kFrameTop));
    setPanelConst(c, 180, panelPoint(size, kFrameH));
    setPanelConst(c, 181, art.marker);
    setPanelConst(c, 182, panelPoint(x + size - 16, y + kScaleTop));  // their panelMarker, step 0 (ally) on top
    setPanelConst(c, 183, panelPoint(x + 4, y + kScaleTop));          // ours
    setPanelConst(c, 184, 14);
    setPanelConst(c, 185, panelPoint(12, 10));
    setPanelConst(c, 186, panelPoint(x + 18, y + kScaleTop));
    setPanelConst(c, 187, art.mark);
    setPanelConst(c, 188, panelPoint(x + 4, y + kRowsTop));
    setPanelConst(c, 189, panelPoint(16, 16));
    setPanelConst(c, 190, kRowStep);
    setPanelConst(c, 191, panelPoint(x + size - 10, y + kCornerTop));
    // The route editor's page in the same column: its title, its count and
    // the waypoints' marker.
    setPanelConst(c, 203, panelPoint(x + size / 2, y + 4));
    setPanelConst(c, 206, panelPoint(x + 4, y + 30));
    setPanelConst(c, 208, art.marker);
}

// The answer buttons ride with the box: their places are those of the
// closed box, which the slide moves down by the box's height.
void placeBoxButtons(std::vector<uint8_t>& hot, int mode, const tPanelArt& art) {
    const int boxW = demoMessageBoxColumns(mode) * 48, boxH = kDemoMessageBoxRows * 24;
    const int right = kPanelViewLeft[mode] + boxW - 4, y = boxH - kBoxButtonH - 6 - boxH;
    for (size_t k = 0; k < std::size(kBoxButtons); ++k) {
        const int x = right - (kBoxButtonSlots - kBoxButtons[k].slot) * kBoxButtonStep;
        tDemoPanelHotspot h{kBoxButtons[k].id, x, y, kBoxButtonW, kBoxButtonH, art.boxButtons[k]};
        h.hidden = true;
        placeDemoHotspot(hot, h);
    }
}

// The page's controls are live and hidden until the page shows them.
void placeDiplomacyControls(std::vector<uint8_t>& hot, int mode, const tPanelArt& art) {
    const std::vector<tPanelControl> controls = diplomacyControls(mode);
    for (size_t k = 0; k < controls.size(); ++k) {
        const tPanelControl& c = controls[k];
        tDemoPanelHotspot h{c.id, c.x, c.y, c.w, c.h, c.caption ? art.diplomacy[k] : -1};
        h.enabled = h.hidden = true;
        placeDemoHotspot(hot, h);
    }
    const tDemoPanelPlace p = demoPanelPlace(mode);
    tDemoPanelHotspot tab{kDiplomacyTab, p.x + kTabRight - kTabW, p.unitY + p.rows * 24 - 4 - kTabH, kTabW, kTabH, art.tab};
    tab.enabled = true;
    placeDemoHotspot(hot, tab);
}

}  // namespace

void addDemoBattlePanels(const std::vector<SpriteBankWriter*>& banks, DataFileWriter& data) {
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode) {
            SpriteBankWriter* bank = banks[size_t(side * 3 + mode)];
            const tPanelArt art = addPanelArt(*bank, mode);
            const std::string tag = std::string("[CONST_") + kPanelSides[side] + "_" + std::to_string(kPanelModes[mode][0]) + "]";
            if (std::vector<uint8_t>* constants = data.findSection(tag)) layOutPanels(*constants, mode, art);
            const std::string hotTag = std::string("[HOT_") + kPanelSides[side] + "_" + std::to_string(kPanelModes[mode][0]) + "]";
            if (std::vector<uint8_t>* hot = data.findSection(hotTag)) {
                placeBoxButtons(*hot, mode, art);
                placeDiplomacyControls(*hot, mode, art);
            }
        }
}
