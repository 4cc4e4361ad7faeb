// The demo installation's side panel: a column of panel cells at the right
// of every battle screen holding the minimap, the command buttons and, below
// them, the unit panel in its frame (title, portrait, health and status,
// six lines, progress line and queue slots). All artwork is our own.
#include "demo_side_panel.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include "base/byte_codec.h"
#include "battle/screen/screen_composition.h"
#include "battle/panels/unit_panel.h"
#include "demo_content.h"
#include "sprite_bank_writer.h"
#include "tileset_writer.h"

namespace {

constexpr const char* kSides[2] = {"HUM", "ROB"};
constexpr int kWidths[3] = {640, 800, 1024};
// The panel is three screen cells wide at the right of the view.
constexpr int kPanelCells = 3, kCellW = 48, kCellH = 24;
constexpr int kPanelW = kPanelCells * kCellW;
constexpr int kTile = 24;
constexpr int kSlotW = 22, kSlotH = 18;
// Where the command grid ends: below the minimap, four rows of 24.
constexpr int kMinimapSize[3] = {96, 112, 128};
constexpr int kMinimapMargin = 4, kGridGap = 8, kGridRows = 4, kButtonH = 24, kBottomStrip = 8;
// The hotspot section's record: 57 bytes after the count and pool size.
constexpr size_t kHotFirst = 8, kHotRecord = 57, kHotDisabled = 0, kHotHidden = 1, kHotType = 2, kHotGroup = 4, kHotCells = 25,
                 kHotRect = 41;
constexpr uint8_t kAreaType = 5, kToggleType = 7, kInertType = 8;
constexpr int kHotHelpButton = 172;

uint16_t rgb(int r, int g, int b) {
    r = std::clamp(r, 0, 255), g = std::clamp(g, 0, 255), b = std::clamp(b, 0, 255);
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// Each side's panel colour: orange for humans, cyan for robots.
struct tTone {
    int r, g, b;
    uint16_t at(int percent) const { return rgb(r * percent / 100, g * percent / 100, b * percent / 100); }
};
constexpr tTone kTone[2] = {{220, 150, 40}, {40, 190, 210}};

// `count` cells of w x h side by side, each drawn by `paint(cell, x, y)`.
template <class Paint>
BankPage cellPage(int w, int h, int count, Paint paint) {
    BankPage page{w, h, count, 1, 0, std::vector<uint16_t>(size_t(w * h * count))};
    for (int k = 0; k < count; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) page.pixels[size_t(y * w * count + k * w + x)] = paint(k, x, y);
    return page;
}

// A bevelled face for the four states: normal, highlighted, pressed, disabled.
uint16_t face(const tTone& tone, int state, int x, int y, int w, int h) {
    const bool lit = x < 2 || y < 2, shade = x >= w - 2 || y >= h - 2;
    if (state == 3) return lit || shade ? rgb(70, 70, 70) : rgb(45, 45, 45);
    const int body = state == 1 ? 42 : state == 2 ? 22 : 30;
    const bool up = state == 2 ? shade : lit, down = state == 2 ? lit : shade;
    return up ? tone.at(90) : down ? tone.at(12) : tone.at(body);
}

// A frame tile: the panel's edge two pixels thick on the tile's outer sides.
enum { EDGE_TOP = 1, EDGE_BOTTOM = 2, EDGE_LEFT = 4, EDGE_RIGHT = 8 };
IndexedImage frameTile(int edges) {
    IndexedImage img{kTile, kTile, std::vector<int>(size_t(kTile * kTile), -1)};
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const bool outer = ((edges & EDGE_TOP) && y < 2) || ((edges & EDGE_BOTTOM) && y >= kTile - 2) ||
                               ((edges & EDGE_LEFT) && x < 2) || ((edges & EDGE_RIGHT) && x >= kTile - 2);
            const bool inner = ((edges & EDGE_TOP) && y == 2) || ((edges & EDGE_BOTTOM) && y == kTile - 3) ||
                               ((edges & EDGE_LEFT) && x == 2) || ((edges & EDGE_RIGHT) && x == kTile - 3);
            if (outer) img.pixels[size_t(y * kTile + x)] = 1;
            else if (inner) img.pixels[size_t(y * kTile + x)] = 2;
        }
    return img;
}

// The tiles in the layout block's order: top, bottom, left, right, then the
// corners top left, bottom left, top right, bottom right.
constexpr int kFrameEdges[8] = {EDGE_TOP, EDGE_BOTTOM, EDGE_LEFT, EDGE_RIGHT, EDGE_TOP | EDGE_LEFT,
                                EDGE_BOTTOM | EDGE_LEFT, EDGE_TOP | EDGE_RIGHT, EDGE_BOTTOM | EDGE_RIGHT};

// The command grid's top: below the minimap.
int gridTop(int mode) { return kMinimapMargin + kMinimapSize[mode] + kGridGap; }

int32_t point(int x, int y) { return int32_t(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16); }

// The shortcut list's scroll bar at the right of the command grid's place.
constexpr int kScrollW = 12, kThumbH = 16, kHelpRows = 6;

// A face with a mark on it: `mark(x, y)` says which pixels are lit.
template <class Mark>
BankPage markedFaces(const tTone& tone, int w, int h, Mark mark) {
    return cellPage(w, h, 4, [&](int k, int x, int y) { return mark(x, y) ? rgb(250, 250, 250) : face(tone, k, x, y, w, h); });
}

void addHelpKeyArt(SpriteBankWriter& bank, const tTone& tone, int group, tDemoSidePanelArt& art) {
    const auto arrow = [](bool up) {
        return [up](int x, int y) {
            const int tip = up ? y - 4 : 9 - y, half = kScrollW / 2;
            return tip >= 0 && tip < 6 && std::abs(x - half) <= tip;
        };
    };
    art.upCell = bank.nextCell();
    bank.addPage(markedFaces(tone, kScrollW, kScrollW, arrow(true)));
    art.downCell = bank.nextCell();
    bank.addPage(markedFaces(tone, kScrollW, kScrollW, arrow(false)));
    const int trackH = kGridRows * kButtonH - 2 * kScrollW;
    art.trackCell = bank.nextCell();
    bank.addPage(cellPage(kScrollW, trackH, 4, [&](int, int x, int) { return x == 0 || x == kScrollW - 1 ? tone.at(40) : tone.at(6); }));
    IndexedImage thumb{kScrollW, kThumbH, std::vector<int>(size_t(kScrollW * kThumbH), 1)};
    for (int y = 2; y < kThumbH - 2; ++y)
        for (int x = 2; x < kScrollW - 2; ++x) thumb.pixels[size_t(y * kScrollW + x)] = 2;
    art.thumbSprite = bank.addSprite(thumb, group);
}

// The bank of side `side`, display mode `mode`.
void addArt(SpriteBankWriter& bank, int side, int mode, tDemoSidePanelArt& art) {
    const tTone& tone = kTone[side];
    const int buttonW = kMinimapSize[mode] / 4;
    art.fillCell = bank.nextCell();
    bank.addPage(cellPage(kCellW, kCellH, 1, [&](int, int x, int y) {
        return (x + y) % 6 == 0 ? tone.at(14) : tone.at(9);  // faint diagonal grain
    }));
    art.buttonCell = bank.nextCell();
    bank.addPage(cellPage(buttonW, kButtonH, 4, [&](int k, int x, int y) { return face(tone, k, x, y, buttonW, kButtonH); }));
    art.slotCell = bank.nextCell();
    bank.addPage(cellPage(kSlotW, kSlotH, 4, [&](int k, int x, int y) { return face(tone, k, x, y, kSlotW, kSlotH); }));
    art.boxCell = bank.nextCell();
    bank.addPage(cellPage(kCellW, kCellH, 9, [&](int k, int x, int y) {
        const bool rim = (k / 3 == 0 && y < 2) || (k / 3 == 2 && y >= kCellH - 2) || (k % 3 == 0 && x < 2) ||
                         (k % 3 == 2 && x >= kCellW - 2);
        return rim ? demoMessageBoxColour(side, true) : demoMessageBoxColour(side, false);
    }));
    std::vector<uint16_t> palette(256, 0);
    palette[1] = tone.at(100), palette[2] = tone.at(40);
    const int group = bank.addPalettes(palette);
    for (int k = 0; k < 8; ++k) art.frameSprite[k] = bank.addSprite(frameTile(kFrameEdges[k]), group);
    addHelpKeyArt(bank, tone, group, art);
}

}  // namespace

// A hotspot's place, cells (four states from `firstCell`, or none) and a
// click that completes on release; a page's control starts disabled, as the
// panel's reset leaves it.
void placeDemoHotspot(std::vector<uint8_t>& section, const tDemoPanelHotspot& h) {
    const size_t at = kHotFirst + kHotRecord * size_t(h.id);
    if (section.size() < at + kHotRecord) throw std::runtime_error("the demo's hotspot section is short");
    uint8_t* r = section.data() + at;
    r[kHotDisabled] = h.enabled ? 0 : 1, r[kHotHidden] = h.hidden ? 1 : 0, r[kHotType] = h.type;
    r[kHotGroup] = h.group;
    for (int s = 0; s < 4; ++s) storeLe<int32_t>(r + kHotCells + 4 * s, h.firstCell < 0 ? -1 : h.firstCell + s);
    const int32_t rect[4] = {h.x, h.y, h.w, h.h};
    for (int k = 0; k < 4; ++k) storeLe<int32_t>(r + kHotRect + 4 * k, rect[k]);
}

BankPage demoMarkedFaces(int side, int w, int h, const std::function<bool(int, int)>& mark) {
    return markedFaces(kTone[side ? 1 : 0], w, h, mark);
}

uint16_t demoPanelColour(int side, int percent) { return kTone[side ? 1 : 0].at(percent); }

uint16_t demoMessageBoxColour(int side, bool rim) { return kTone[side ? 1 : 0].at(rim ? 100 : 16); }

int demoMessageBoxColumns(int mode) { return screenModeFor(mode).viewWidth * 3 / 5 / kCellW; }

tDemoHelpKeyColumns demoHelpKeyColumns(int mode) {
    const int left = demoPanelPlace(mode).x + 2, scroll = demoPanelPlace(mode).x + kPanelW - 2 - kScrollW;
    const int rowHeight = kGridRows * kButtonH / kHelpRows;
    return {left + 44, left + 60, left + 76, gridTop(mode), rowHeight, scroll};
}

tDemoPanelPlace demoPanelPlace(int mode) {
    const tScreenMode& m = screenModeFor(mode);
    tDemoPanelPlace p;
    p.x = m.viewX + (m.cols - kPanelCells) * kCellW;
    p.firstColumn = m.cols - kPanelCells;
    const int gridBottom = kMinimapMargin + kMinimapSize[mode] + kGridGap + kGridRows * kButtonH;
    p.unitY = gridBottom + 4;
    p.rows = (m.screenHeight - kBottomStrip - p.unitY) / kTile;
    p.screenHeight = m.screenHeight;
    return p;
}

std::vector<std::pair<int, int32_t>> demoPanelConstants(int mode, const tDemoSidePanelArt& art) {
    const tDemoPanelPlace p = demoPanelPlace(mode);
    const int x = p.x, y = p.unitY;
    std::vector<std::pair<int, int32_t>> c = {
        {40, point(x, 0)},            {41, point(kPanelW, p.screenHeight)},  // the whole column
        {48, point(x + 2, y + 20)},   {49, point(40, 32)},                   // portrait
        {50, point(x + 48, y + 36)},  {51, 90},                              // status line
        {52, point(x + 103, y + 36)},                                        // its text, right-aligned
        {53, point(x + 82, y + 22)},  {54, 64},                              // hit points, centred
        {61, kPanelW - 38},                                                  // line texts' width
        {62, point(x + 72, y + 6)},   {63, kPanelW - 12},                    // titles, centred
        {64, point(x + 72, y + 6)},   {65, kPanelW - 12},
        {67, point(x + 138, y + 208)}, {68, kPanelW - 12},                   // progress text, right-aligned
        {69, point(x + 6, y + 178)},  {70, kPanelW - 12},                    // progress title
        {71, point(x, y)},            {72, point(kTile, kTile)},             // the frame
        {73, point(kPanelW / kTile, p.rows)}, {82, point(kPanelW / kTile, p.rows)},
        {91, point(x + 6, y + 58)},   {92, point(x + 40, y + 58)},           // objectives: label, value
        {93, 20},                     {94, 32},                              // their step and widths
        {95, 98},
        {227, point(x + 6, y + 178)}, {228, 14},                             // a lab's research names
    };
    // The settings page's two texts, over its sliders in the command grid.
    const int gx = x + 6, gy = gridTop(mode);
    for (const auto& [at, dy] : {std::pair{199, 0}, std::pair{201, 34}}) {
        c.push_back({at, point(gx, gy + dy)});
        c.push_back({at + 1, point(gx + kPanelW - 12, gy + dy)});
    }
    const tDemoHelpKeyColumns keys = demoHelpKeyColumns(mode);
    c.push_back({209, point(keys.keyRight, keys.rowsTop)});
    c.push_back({210, point(keys.middleCentre, keys.rowsTop)});
    c.push_back({211, point(keys.descriptionLeft, keys.rowsTop)});
    c.push_back({212, keys.rowHeight});
    c.push_back({213, art.thumbSprite});
    c.push_back({214, point(kScrollW, kThumbH)});
    for (int k = 0; k < kPanelLines; ++k) c.push_back({55 + k, point(x + 32, y + 58 + 20 * k)});
    for (int k = 0; k < 8; ++k) c.push_back({74 + k, art.frameSprite[k]}), c.push_back({83 + k, art.frameSprite[k]});
    return c;
}

std::vector<tDemoPanelHotspot> demoPanelHotspots(int mode, const tDemoSidePanelArt& art) {
    const tDemoPanelPlace p = demoPanelPlace(mode);
    const int x = p.x + 6, y = p.unitY;
    std::vector<tDemoPanelHotspot> hot;
    auto slot = [&](int id, int sx, int sy) { hot.push_back({id, sx, sy, kSlotW, kSlotH, art.slotCell}); };
    for (int k = 0; k < kPanelLines; ++k) slot(kHotLineFirst + k, x, y + 56 + 20 * k);
    for (int first : {kHotQueueFirst, kHotCargoFirst, kHotRepairFirst, kHotVirusFirst})
        for (int j = 0; j < 6; ++j) slot(first + j, x + kSlotW * j, y + 224);
    slot(kHotListControl, x + 112, y + 20);
    hot.push_back({kHotProgress, x, y + 194, kPanelW - 12, 12, -1, kInertType});
    // Pages 6 and 7 take the command grid's place: a row of minus, slider and
    // plus under each text, then the switch, the exit pick, apply and back.
    const int gy = gridTop(mode), sliderW = kPanelW - 12 - 2 * (kSlotW + 2);
    for (const auto& [minus, slider, plus, dy] : {std::tuple{343, 344, 342, 14}, std::tuple{346, 347, 345, 48}}) {
        slot(minus, x, gy + dy);
        hot.push_back({slider, x + kSlotW + 2, gy + dy, sliderW, kSlotH, -1, kAreaType});
        slot(plus, x + kPanelW - 12 - kSlotW, gy + dy);
    }
    slot(348, x, gy + 70);
    hot.back().type = kToggleType;  // shows pressed while the switch is on
    slot(349, x + kSlotW + 2, gy + 70);
    slot(350, x + kPanelW - 12 - 2 * kSlotW - 2, gy + 70);
    slot(351, x + kPanelW - 12 - kSlotW, gy + 70);
    slot(kHotExitPick, x, gy);
    // Page 4: the arrows and the track beside the shortcut rows.
    const int sx = demoHelpKeyColumns(mode).scrollLeft, gridH = kGridRows * kButtonH;
    hot.push_back({kHotHelpKeysUp, sx, gy, kScrollW, kScrollW, art.upCell});
    hot.push_back({kHotHelpKeysTrack, sx, gy + kScrollW, kScrollW, gridH - 2 * kScrollW, art.trackCell, kAreaType});
    hot.push_back({kHotHelpKeysDown, sx, gy + gridH - kScrollW, kScrollW, kScrollW, art.downCell});
    // The help button in the frame's bottom right corner, under the queue
    // slots (its caption is drawn over the face). The shortcut list has a
    // key only.
    const int bottom = p.unitY + p.rows * kTile - 4;
    hot.push_back({kHotHelpButton, p.x + kPanelW - 6 - kSlotW, bottom - kSlotH, kSlotW, kSlotH, art.slotCell, 1, true});
    return hot;
}

namespace {

// The box's nine pieces over its area; the map under it starts below the
// box while it is open. Its pixel columns keep the open box's bound: the
// reader raises it by the box's height while the box is closed.
void layBoxCells(tInterfaceCells& cells, int mode, int32_t boxCell) {
    const int columns = demoMessageBoxColumns(mode), rows = kDemoMessageBoxRows;
    const auto piece = [](int at, int count) { return at == 0 ? 0 : at == count - 1 ? 2 : 1; };
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r)
            cells.boxCells[c * kScreenRows + r] = int16_t(boxCell + 3 * piece(r, rows) + piece(c, columns));
        cells.rowFirstBoxOpen[c] = uint8_t(rows);
    }
    cells.boxFirstColumn = 0, cells.boxColumns = columns;
    const int x0 = screenModeFor(mode).viewX;
    cells.boxTopFirstX = int16_t(x0), cells.boxTopCount = int16_t(columns * kCellW);
    for (int x = x0; x < x0 + columns * kCellW; ++x) cells.mapTop[x] = rows * kCellH - 1;
}

}  // namespace

std::vector<uint8_t> demoPanelCells(int mode, const tDemoSidePanelArt& art) {
    const int32_t fillCell = art.fillCell;
    const tDemoPanelPlace p = demoPanelPlace(mode);
    auto cells = std::make_unique<tInterfaceCells>();
    const std::vector<uint8_t> plain = demoInterfaceCells(mode);
    if (!decodeInterfaceCells(plain.data(), plain.size(), *cells)) throw std::runtime_error("the demo's interface cells");
    const int rows = screenModeFor(mode).rows;
    for (int col = p.firstColumn; col < p.firstColumn + kPanelCells; ++col)
        for (int r = 0; r < rows; ++r) cells->panelCells[col * kScreenRows + r] = int16_t(fillCell);
    // The panel's pixel columns hold no map: the row above the map lies at
    // the screen's bottom, so the menu and panel slides, which move only the
    // bottom bound, never open a strip of map under the panel.
    for (int x = p.x; x < p.x + kPanelW; ++x) {
        cells->mapTop[x] = p.screenHeight - 1;
        cells->mapBottom[x] = 0;
    }
    layBoxCells(*cells, mode, art.boxCell);
    return encodeInterfaceCells(*cells);
}

namespace {

// The command buttons that have a place get the button faces.
void faceCommandButtons(std::vector<uint8_t>& section, int32_t buttonCell) {
    const int32_t count = section.size() >= 4 ? loadLe<int32_t>(section.data()) : 0;
    const auto isCommand = [](int id) { return (id >= 17 && id <= 158) || (id >= 319 && id <= 327) || (id >= 432 && id <= 495); };
    for (int id = 0; id < count; ++id) {
        if (!isCommand(id) || kHotFirst + kHotRecord * size_t(id + 1) > section.size()) continue;
        uint8_t* r = section.data() + kHotFirst + kHotRecord * size_t(id);
        if (loadLe<int32_t>(r + kHotRect + 8) <= 0) continue;  // no place, no face
        for (int s = 0; s < 4; ++s) storeLe<int32_t>(r + kHotCells + 4 * s, buttonCell + s);
    }
}

void setConstant(std::vector<uint8_t>& section, int index, int32_t value) {
    if (section.size() < size_t(4 + 4 * (index + 1))) throw std::runtime_error("the demo's constants are short");
    storeLe<int32_t>(section.data() + 4 + 4 * index, value);
}


}  // namespace

void addDemoSidePanel(const std::vector<SpriteBankWriter*>& banks, DataFileWriter& data) {
    if (banks.size() != 6) throw std::runtime_error("the demo's side panel needs six interface banks");
    tDemoSidePanelArt art;
    // Every bank numbers alike: the last one's numbers stand for all.
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode) addArt(*banks[size_t(side * 3 + mode)], side, mode, art);
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode) {
            const std::string suffix = std::string(kSides[side]) + "_" + std::to_string(kWidths[mode]) + "]";
            std::vector<uint8_t>* constants = data.findSection("[CONST_" + suffix);
            std::vector<uint8_t>* hotspots = data.findSection("[HOT_" + suffix);
            // A data file without the battles' sections (the menu's tests) has no panel to lay out.
            if (!constants || !hotspots) continue;
            for (const auto& [index, value] : demoPanelConstants(mode, art)) setConstant(*constants, index, value);
            faceCommandButtons(*hotspots, art.buttonCell);
            for (const tDemoPanelHotspot& h : demoPanelHotspots(mode, art)) placeDemoHotspot(*hotspots, h);
            data.addSection(interfaceCellsTag(side, mode), demoPanelCells(mode, art));
        }
}
