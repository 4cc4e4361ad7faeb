// The demo installation's economy panel: a strip at the top of the view,
// just left of the side panel, with the credits and the button that opens
// it; open, it hangs three rows lower with the maintenance and research
// sliders above the credits. Its artwork, layout constants, controls and
// the interface cells it covers. All artwork is our own.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "base/byte_codec.h"
#include "battle/screen/screen_composition.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "demo_side_panel.h"
#include "sprite_bank_writer.h"

// Named: the unity build may put this file beside the other panels' files.
namespace demo_economy_panel {

constexpr const char* kSides[2] = {"HUM", "ROB"};
constexpr int kWidths[3] = {640, 800, 1024};
constexpr int kCellW = 48, kCellH = 24;
// Three screen cells wide; closed one cell high, open five. Places are
// stored where the closed panel puts them: the slide moves them with the
// panel's lower edge, so the closed strip's controls become the open
// panel's bottom row and the rows above start above the screen.
constexpr int kColumns = 3, kWidth = kColumns * kCellW, kClosedY = kCellH, kOpenY = 5 * kCellH;
constexpr int kDrop = kOpenY - kClosedY;
// The closed strip's controls stay clear of the top scroll strip (8 high).
constexpr int kStripTop = 8, kStripH = 14, kMoneyW = 90, kToggleW = 42;
constexpr int kStepW = 18, kRowH = 16, kBarW = kWidth - 2 * (4 + kStepW + 2);
// Open: the maintenance label at 4 and its controls at 20, research at 44 and 60.
constexpr int kMaintLabelY = 4, kMaintRowY = 20, kResLabelY = 44, kResRowY = 60, kLabelH = 14;
constexpr uint8_t kButtonType = 1, kAreaType = 5, kInertType = 8;
constexpr int kMoney = 278, kMaintUp = 279, kMaintDown = 280, kMaintBar = 281, kResUp = 282, kResDown = 283,
              kResBar = 284, kOpen = 285, kClose = 286;

int32_t point(int x, int y) { return int32_t(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16); }

uint16_t rgb(int r, int g, int b) { return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

struct tArt {
    int32_t cells = -1;  // body left, middle, right; bottom left, middle, right
    int32_t money = -1, plus = -1, minus = -1, bar = -1, open = -1, close = -1;
};

// The panel's six background pieces: a rim on the outer sides and, for the
// bottom row, along the lower edge.
BankPage backgroundCells(int side) {
    const uint16_t rim = demoPanelColour(side, 100), fill = demoPanelColour(side, 14), grain = demoPanelColour(side, 20);
    BankPage page{kCellW, kCellH, 6, 1, 0, std::vector<uint16_t>(size_t(kCellW * kCellH * 6))};
    for (int k = 0; k < 6; ++k)
        for (int y = 0; y < kCellH; ++y)
            for (int x = 0; x < kCellW; ++x) {
                const bool edge = (k % 3 == 0 && x < 2) || (k % 3 == 2 && x >= kCellW - 2) || (k >= 3 && y >= kCellH - 2);
                page.pixels[size_t(y * kCellW * 6 + k * kCellW + x)] = edge ? rim : (x + 2 * y) % 7 == 0 ? grain : fill;
            }
    return page;
}

// A trough for the credits or a bar: dark inside a thin rim, alike in every state.
BankPage troughFaces(int side, int w, int h) {
    BankPage page{w, h, 4, 1, 0, std::vector<uint16_t>(size_t(w * h * 4))};
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                page.pixels[size_t(y * w * 4 + k * w + x)] = edge ? demoPanelColour(side, 60) : rgb(8, 8, 8);
            }
    return page;
}

tArt addArt(SpriteBankWriter& bank, int side) {
    tArt art;
    art.cells = bank.nextCell();
    bank.addPage(backgroundCells(side));
    art.money = bank.nextCell();
    bank.addPage(troughFaces(side, kMoneyW, kStripH));
    art.bar = bank.nextCell();
    bank.addPage(troughFaces(side, kBarW, kRowH));
    const auto dash = [](int x, int y) { return y >= 7 && y <= 8 && x >= 4 && x <= 13; };
    art.minus = bank.nextCell();
    bank.addPage(demoMarkedFaces(side, kStepW, kRowH, dash));
    art.plus = bank.nextCell();
    bank.addPage(demoMarkedFaces(side, kStepW, kRowH, [&](int x, int y) { return dash(x, y) || (x >= 8 && x <= 9 && y >= 3 && y <= 12); }));
    // Open points down, close up.
    const auto arrow = [](bool down) {
        return [down](int x, int y) {
            const int tip = down ? 10 - y : y - 3;
            return tip >= 0 && tip < 7 && std::abs(2 * x - (kToggleW - 1)) <= 2 * tip;
        };
    };
    art.open = bank.nextCell();
    bank.addPage(demoMarkedFaces(side, kToggleW, kStripH, arrow(true)));
    art.close = bank.nextCell();
    bank.addPage(demoMarkedFaces(side, kToggleW, kStripH, arrow(false)));
    return art;
}

// The panel's first screen column: the three just left of the side panel.
int firstColumn(int mode) { return demoPanelPlace(mode).firstColumn - kColumns; }
int panelX(int mode) { return screenModeFor(mode).viewX + firstColumn(mode) * kCellW; }

void setValue16(std::vector<uint8_t>& section, int index, int16_t value) {
    const size_t at = 4 + 2 * size_t(index);
    if (section.size() < at + 2 || index / 2 >= loadLe<int32_t>(section.data())) throw std::runtime_error("the demo's constants are short");
    storeLe<int16_t>(section.data() + at, value);
}

// The 16-bit halves 232..249: the credits' right end, the panel's place and
// positions, the two rows' labels and values and the rows' size.
void layOutConstants(std::vector<uint8_t>& c, int mode) {
    const int x = panelX(mode);
    const int16_t values[][2] = {
        {232, int16_t(x + 4 + kMoneyW - 4)}, {233, int16_t(kStripTop + 1)},
        {234, int16_t(x)},                   {235, kClosedY},
        {237, kOpenY},                       {238, kWidth},
        {240, int16_t(x + 6)},               {241, kMaintLabelY - kDrop},
        {242, int16_t(x + 6)},               {243, kResLabelY - kDrop},
        {244, int16_t(x + kWidth - 6)},      {245, kMaintLabelY - kDrop},
        {246, int16_t(x + kWidth - 6)},      {247, kResLabelY - kDrop},
        {248, kWidth - 8},                   {249, kLabelH},
    };
    for (const auto& [index, value] : values) setValue16(c, index, value);
}

void placeControls(std::vector<uint8_t>& hot, int mode, const tArt& art) {
    const int x = panelX(mode), toggleX = x + kWidth - 4 - kToggleW;
    placeDemoHotspot(hot, {kMoney, x + 4, kStripTop, kMoneyW, kStripH, art.money, kInertType, true});
    placeDemoHotspot(hot, {kOpen, toggleX, kStripTop, kToggleW, kStripH, art.open, kButtonType, true});
    // The close button takes the open button's place while the panel is open.
    placeDemoHotspot(hot, {kClose, toggleX, kStripTop, kToggleW, kStripH, art.close, kButtonType, false, true});
    const int barX = x + 4 + kStepW + 2, plusX = barX + kBarW + 2;
    for (const auto& [down, bar, up, y] : {std::tuple{kMaintDown, kMaintBar, kMaintUp, kMaintRowY}, std::tuple{kResDown, kResBar, kResUp, kResRowY}}) {
        placeDemoHotspot(hot, {down, x + 4, y - kDrop, kStepW, kRowH, art.minus, kButtonType, false, true});
        placeDemoHotspot(hot, {bar, barX, y - kDrop, kBarW, kRowH, art.bar, kAreaType, false, true});
        placeDemoHotspot(hot, {up, plusX, y - kDrop, kStepW, kRowH, art.plus, kButtonType, false, true});
    }
}

// The covered columns: closed one bottom row, open four body rows and a
// bottom row. The map under the panel starts below the open panel; the
// reader lifts it to the closed strip.
void layCells(std::vector<uint8_t>& section, int mode, const tArt& art) {
    auto cells = std::make_unique<tInterfaceCells>();
    if (!decodeInterfaceCells(section.data(), section.size(), *cells)) throw std::runtime_error("the demo's interface cells");
    const int first = firstColumn(mode);
    for (int k = 0; k < kColumns; ++k) {
        const int c = first + k, piece = k == 0 ? 0 : k == kColumns - 1 ? 2 : 1;
        cells->econCells1[c * kScreenRows] = int16_t(art.cells + 3 + piece);
        for (int r = 0; r < kOpenY / kCellH; ++r)
            cells->econCells2[c * kScreenRows + r] = int16_t(art.cells + (r == kOpenY / kCellH - 1 ? 3 : 0) + piece);
    }
    cells->econFirstColumn = first, cells->econColumns = kColumns;
    const int x0 = panelX(mode);
    cells->econTopFirstX = int16_t(x0), cells->econTopCount = int16_t(kWidth);
    for (int x = x0; x < x0 + kWidth; ++x) cells->mapTop[x] = kOpenY - 1;
    section = encodeInterfaceCells(*cells);
}

}  // namespace demo_economy_panel

void addDemoEconomyPanel(const std::vector<SpriteBankWriter*>& banks, DataFileWriter& data) {
    namespace ep = demo_economy_panel;
    if (banks.size() != 6) throw std::runtime_error("the demo's economy panel needs six interface banks");
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode) {
            const ep::tArt art = ep::addArt(*banks[size_t(side * 3 + mode)], side);
            const std::string suffix = std::string(ep::kSides[side]) + "_" + std::to_string(ep::kWidths[mode]) + "]";
            std::vector<uint8_t>* constants = data.findSection("[CONST_" + suffix);
            std::vector<uint8_t>* hotspots = data.findSection("[HOT_" + suffix);
            std::vector<uint8_t>* cells = data.findSection(interfaceCellsTag(side, mode));
            if (!constants || !hotspots || !cells) continue;
            ep::layOutConstants(*constants, mode);
            ep::placeControls(*hotspots, mode, art);
            ep::layCells(*cells, mode, art);
        }
}
