// The demo installation's frame buttons and game menu: the interface tabs,
// the pause and menu buttons in a row at the bottom of the side panel's
// frame, and the game menu's twelve pages on a band that slides up from the
// bottom of the view, left of the side panel. All artwork is our own.
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "battle/screen/screen_composition.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "demo_side_panel.h"
#include "sprite_bank_writer.h"

// Named: the unity build may put this file beside the other panels' files.
namespace demo_frame_buttons {

constexpr const char* kSides[2] = {"HUM", "ROB"};
constexpr int kWidths[3] = {640, 800, 1024};
constexpr uint8_t kAreaType = 5, kRadioType = 6, kInertType = 8;
// The resolution page's three modes: one stays pressed, the one chosen (at
// first the mode the screen shows), however the pointer passes over them.
constexpr int kFirstResolution = 226, kLastResolution = 228;
constexpr uint8_t kResolutionGroup = 1;

// The frame row: the tabs left of the diplomacy tab, which starts 82 pixels
// into the panel, on the help button's line. The menu button is drawn with
// the menu, under the panel's background: it stands on the view just left of
// the panel, on the same line, the hide button left of it and the pause
// button, whose caption is the battle clock, left of that: the panel's row
// has no room for the clock. The show button takes the hide button's place
// once the slide has moved the frame down by its full distance.
constexpr int kRowIds[] = {13, 14, 15};
constexpr int kRowLeft = 6, kRowButtonW = 18, kRowStep = 19, kRowButtonH = 18;
constexpr int kMenuButtonId = 175, kMenuOpenerW = 40, kMenuOpenerGap = 2;
constexpr int kHideButtonId = 173, kShowButtonId = 174, kPanelSlideEntry = 7;
constexpr int kPauseButtonId = 171, kPauseW = 76;
// The clock's redraw rectangle: the 16-bit halves of entries 46 and 47.
constexpr int kClockPlaceEntry = 46, kClockSizeEntry = 47;
// What the bottom right of the band keeps for the menu, hide and show buttons.
constexpr int kBandCorner = kMenuOpenerW + kRowButtonW + 4 * kMenuOpenerGap;

// The menu's pages: rows of one button, or a setting's down, slider and up
// controls side by side; a page with more than eight rows takes two columns.
constexpr int kMenuButtonW = 200, kMenuButtonH = 20, kRowH = 24, kSettingRowH = 36, kLabelH = 14;
constexpr int kPageTopMargin = 28, kPageBottomMargin = 8, kColumnGap = 8, kRowsPerColumn = 8, kStepW = 20;
constexpr int kBandGap = 4;
// The save and load pages: the name and the five rows of the list in a column
// with the scroll controls beside it, the page's buttons in a second column.
constexpr int kListW = 180, kListGap = 2, kListRowW = kListW + kListGap + kStepW, kListPictures = 6;
constexpr int kSaveButtonW = 160, kThumbH = 16;
constexpr int kSettingUps[] = {231, 236, 239, 242, 249, 252, 255};
constexpr int kPages[12][2] = {{176, 180}, {185, 200}, {201, 214}, {215, 219}, {181, 184}, {246, 248},
                               {220, 222}, {223, 225}, {226, 230}, {231, 235}, {236, 245}, {249, 258}};

int32_t point(int x, int y) { return int32_t(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16); }

uint16_t rgb(int r, int g, int b) { return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

// Four states of a bevelled face (normal, lit, pressed, disabled) with a
// white mark where `mark(x, y)` says.
template <class Mark>
BankPage faces(int side, int w, int h, Mark mark) {
    const int r = side ? 40 : 220, g = side ? 190 : 150, b = side ? 210 : 40;
    BankPage page{w, h, 4, 1, 0, std::vector<uint16_t>(size_t(w * h * 4))};
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool lit = x < 2 || y < 2, shade = x >= w - 2 || y >= h - 2;
                const bool up = k == 2 ? shade : lit, down = k == 2 ? lit : shade;
                const int pct = k == 3 ? 0 : up ? 90 : down ? 12 : k == 1 ? 42 : k == 2 ? 22 : 30;
                uint16_t c = k == 3 ? rgb(60, 60, 60) : rgb(r * pct / 100, g * pct / 100, b * pct / 100);
                if (mark(x, y)) c = k == 3 ? rgb(130, 130, 130) : rgb(250, 250, 250);
                page.pixels[size_t(y * w * 4 + k * w + x)] = c;
            }
    return page;
}

struct tArt {
    int32_t background = -1, rowButton = -1, menuOpener = -1, menuButton = -1, slider = -1, down = -1, up = -1;
    int32_t hide = -1, show = -1, pause = -1;
    int32_t listRows = -1, scrollUp = -1, scrollDown = -1, thumb = -1;
};

// The save and load pages' list: a framed box behind the name and behind
// each of the five rows, the scroll track beside rows 1..3, the arrows and
// the thumb.
void addListArt(SpriteBankWriter& bank, int side, tArt& art) {
    const uint16_t fill = side ? rgb(10, 40, 48) : rgb(48, 32, 10), rim = side ? rgb(40, 190, 210) : rgb(220, 150, 40);
    const uint16_t inside = side ? rgb(4, 16, 20) : rgb(20, 13, 4);
    constexpr int w = kListRowW, n = kListPictures, trackX = kListW + kListGap;
    art.listRows = bank.nextCell();
    BankPage rows{w, kRowH, n, 1, 0, std::vector<uint16_t>(size_t(w * kRowH * n), fill)};
    for (int k = 0; k < n; ++k)
        for (int y = 0; y < kRowH; ++y)
            for (int x = 0; x < w; ++x) {
                uint16_t& c = rows.pixels[size_t(y * w * n + k * w + x)];
                if (x < kListW && y < kMenuButtonH)
                    c = x == 0 || y == 0 || x == kListW - 1 || y == kMenuButtonH - 1 ? rim : inside;
                // The track runs from the top of picture 2 to the foot of picture 4's box.
                const bool track = x >= trackX && k >= 2 && k <= 4 && (k < 4 || y < kMenuButtonH);
                if (track) c = x == trackX || x == w - 1 || (k == 2 && y == 0) || (k == 4 && y == kMenuButtonH - 1) ? rim : inside;
            }
    bank.addPage(rows);
    const auto arrow = [](bool down) {
        return [down](int x, int y) {
            const int tip = down ? 13 - y : y - 6;
            return tip >= 0 && tip < 7 && std::abs(2 * x - (kStepW - 1)) <= tip;
        };
    };
    art.scrollUp = bank.nextCell();
    bank.addPage(faces(side, kStepW, kMenuButtonH, arrow(false)));
    art.scrollDown = bank.nextCell();
    bank.addPage(faces(side, kStepW, kMenuButtonH, arrow(true)));
    art.thumb = bank.nextCell();
    bank.addPage(faces(side, kStepW, kThumbH, [](int, int) { return false; }));
}

tArt addArt(SpriteBankWriter& bank, int side, int menuW) {
    tArt art;
    const auto none = [](int, int) { return false; };
    // The menu's band: its top row with a rim, then the rows below.
    art.background = bank.nextCell();
    BankPage band{menuW, kRowH, 2, 1, 0, std::vector<uint16_t>(size_t(menuW * kRowH * 2))};
    const uint16_t fill = side ? rgb(10, 40, 48) : rgb(48, 32, 10), rim = side ? rgb(40, 190, 210) : rgb(220, 150, 40);
    for (int k = 0; k < 2; ++k)
        for (int y = 0; y < kRowH; ++y)
            for (int x = 0; x < menuW; ++x) {
                const bool edge = (k == 0 && y < 2) || x < 2 || x >= menuW - 2;
                band.pixels[size_t(y * menuW * 2 + k * menuW + x)] = edge ? rim : fill;
            }
    bank.addPage(band);
    art.rowButton = bank.nextCell();
    bank.addPage(faces(side, kRowButtonW, kRowButtonH, none));
    art.menuOpener = bank.nextCell();
    bank.addPage(faces(side, kMenuOpenerW, kRowButtonH, none));
    art.pause = bank.nextCell();
    bank.addPage(faces(side, kPauseW, kRowButtonH, none));
    art.menuButton = bank.nextCell();
    bank.addPage(faces(side, kMenuButtonW, kMenuButtonH, none));
    art.slider = bank.nextCell();
    bank.addPage(faces(side, kMenuButtonW - 2 * (kStepW + 2), kMenuButtonH, none));
    const auto bar = [](int x, int y) { return y >= 9 && y <= 10 && x >= 5 && x <= 14; };
    art.down = bank.nextCell();
    bank.addPage(faces(side, kStepW, kMenuButtonH, bar));
    art.up = bank.nextCell();
    bank.addPage(faces(side, kStepW, kMenuButtonH, [&](int x, int y) { return bar(x, y) || (x >= 9 && x <= 10 && y >= 5 && y <= 14); }));
    // Hide points down and show up: a triangle in the row button's face.
    const auto arrow = [](bool down) {
        return [down](int x, int y) {
            const int tip = down ? 13 - y : y - 5;
            return tip >= 0 && tip < 8 && std::abs(2 * x - (kRowButtonW - 1)) <= tip;
        };
    };
    art.hide = bank.nextCell();
    bank.addPage(faces(side, kRowButtonW, kRowButtonH, arrow(true)));
    art.show = bank.nextCell();
    bank.addPage(faces(side, kRowButtonW, kRowButtonH, arrow(false)));
    addListArt(bank, side, art);
    return art;
}

bool isSettingUp(int id) { return std::find(std::begin(kSettingUps), std::end(kSettingUps), id) != std::end(kSettingUps); }

// A page's rows: a setting's row holds its up id, others one id.
std::vector<int> pageRows(int page) {
    std::vector<int> rows;
    for (int id = kPages[page][0]; id <= kPages[page][1]; ++id) {
        rows.push_back(id);
        if (isSettingUp(id)) id += 2;
    }
    return rows;
}

int rowHeight(int id) { return isSettingUp(id) ? kSettingRowH : kRowH; }

// Pages 2 and 3 (indices 1 and 2): the save dialog's pages.
bool isSavePage(int page) { return page == 1 || page == 2; }

// The save page's name field is an edit field and the load page's chosen
// name a display; the save dialog draws their texts over its boxes.
bool isResolutionChoice(int id) { return id >= kFirstResolution && id <= kLastResolution; }

uint8_t nameFieldType(int id) { return id == 185 ? 9 : kInertType; }

// The page's height: its label, its longest column, a margin.
int pageHeight(int page) {
    if (isSavePage(page)) return kPageTopMargin + (kListPictures - 1) * kRowH + kMenuButtonH + kPageBottomMargin;
    const std::vector<int> rows = pageRows(page);
    int tallest = 0;
    for (size_t first = 0; first < rows.size(); first += kRowsPerColumn) {
        int h = 0;
        for (size_t k = first; k < std::min(rows.size(), first + kRowsPerColumn); ++k) h += rowHeight(rows[k]);
        tallest = std::max(tallest, h);
    }
    return kPageTopMargin + tallest + kPageBottomMargin;
}

struct tMenuBand {
    int x, w, closedTop, bottom;
    // The pages' middle: clear of the menu and slide buttons at the band's bottom right.
    int centre() const { return x + (w - kBandCorner) / 2; }
    int pageTop(int page) const { return bottom - pageHeight(page); }
};

// The frame row's top: the tabs, and beside the panel the pause, hide and
// menu buttons.
int frameRowTop(int mode) {
    const tDemoPanelPlace p = demoPanelPlace(mode);
    return p.unitY + p.rows * 24 - 4 - kRowButtonH;
}

// The band spans the view left of the side panel and ends just above the
// frame row, so no page's control lies over the buttons beside the panel;
// closed, its top lies at the screen's bottom.
tMenuBand menuBand(int mode) {
    const tScreenMode& m = screenModeFor(mode);
    const int x = m.viewX;
    return {x, demoPanelPlace(mode).x - x, m.screenHeight, frameRowTop(mode) - kBandGap};
}

// The left edge of the save and load pages' list.
int listLeft(const tMenuBand& band) { return band.centre() - (kListRowW + kColumnGap + kSaveButtonW) / 2; }

// The save or load page: the name (or the chosen name) over the five rows
// on the left, the arrows and the thumb's track beside the rows, and the
// page's buttons on the right, each question's yes and no in the place of
// the two buttons they stand for.
void placeSavePage(std::vector<uint8_t>& hot, const tMenuBand& band, int page, const tArt& art) {
    const int first = kPages[page][0];  // 185 or 201: the name, then the two buttons, the rows, the scroll controls
    const int left = listLeft(band), right = left + kListRowW + kColumnGap, scrollX = left + kListW + kListGap;
    const auto rowY = [&](int k) { return band.closedTop + kPageTopMargin + k * kRowH; };
    const auto button = [&](int id, int k) {
        placeDemoHotspot(hot, {id, right, rowY(k), kSaveButtonW, kMenuButtonH, art.menuButton, 1, false, true});
    };
    placeDemoHotspot(hot, {first, left, rowY(0), kListW, kMenuButtonH, -1, nameFieldType(first), false, true});
    button(first + 1, 0), button(first + 2, 1);
    for (int k = 0; k < 5; ++k) placeDemoHotspot(hot, {first + 3 + k, left, rowY(1 + k), kListW, kMenuButtonH, -1, 1, false, true});
    placeDemoHotspot(hot, {first + 8, scrollX, rowY(1), kStepW, kMenuButtonH, art.scrollUp, 1, false, true});
    placeDemoHotspot(hot, {first + 9, scrollX, rowY(5), kStepW, kMenuButtonH, art.scrollDown, 1, false, true});
    placeDemoHotspot(hot, {first + 10, scrollX, rowY(2), kStepW, 2 * kRowH + kMenuButtonH, -1, 4, false, true});
    // The save page asks two questions (overwrite, delete), the load page one.
    const int last = kPages[page][1];
    for (int id = first + 11; id < last; id += 2) button(id, 0), button(id + 1, 1);
    button(last, 5);
}

// Places relative to the menu's top are stored where the closed menu puts
// them: the slide moves them with it.
void placePage(std::vector<uint8_t>& hot, int mode, int page, const tArt& art) {
    const tMenuBand band = menuBand(mode);
    if (isSavePage(page)) return placeSavePage(hot, band, page, art);
    const std::vector<int> rows = pageRows(page);
    const int columns = int((rows.size() + kRowsPerColumn - 1) / kRowsPerColumn);
    const int left = band.centre() - (columns * kMenuButtonW + (columns - 1) * kColumnGap) / 2;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int column = int(k / kRowsPerColumn);
        int y = band.closedTop + kPageTopMargin;
        for (size_t j = size_t(column) * kRowsPerColumn; j < k; ++j) y += rowHeight(rows[j]);
        const int x = left + column * (kMenuButtonW + kColumnGap), id = rows[k];
        if (!isSettingUp(id)) {
            const bool mode = isResolutionChoice(id);
            placeDemoHotspot(hot, {id, x, y, kMenuButtonW, kMenuButtonH, art.menuButton, mode ? kRadioType : uint8_t(1), false,
                                   true, mode ? kResolutionGroup : uint8_t(0)});
            continue;
        }
        // Its label over the controls: the down step, the slider and the up step.
        const int cy = y + kLabelH;
        placeDemoHotspot(hot, {id + 1, x, cy, kStepW, kMenuButtonH, art.down, 1, false, true});
        placeDemoHotspot(hot, {id + 2, x + kStepW + 2, cy, kMenuButtonW - 2 * (kStepW + 2), kMenuButtonH, art.slider, kAreaType, false, true});
        placeDemoHotspot(hot, {id, x + kMenuButtonW - kStepW, cy, kStepW, kMenuButtonH, art.up, 1, false, true});
    }
}

void setConstant(std::vector<uint8_t>& section, int entry, int32_t value) {
    const size_t at = 4 + 4 * size_t(entry);
    if (section.size() < at + 4 || entry >= loadLe<int32_t>(section.data())) throw std::runtime_error("the demo's constants are short");
    storeLe<int32_t>(section.data() + at, value);
}

void layOutMenu(std::vector<uint8_t>& c, int mode, const tArt& art) {
    const tMenuBand band = menuBand(mode);
    const int top = band.closedTop;
    setConstant(c, 10, point(band.x, band.closedTop));
    for (int page = 0; page < 12; ++page) setConstant(c, 11 + page, point(band.x, band.pageTop(page)));
    // The band's rows reach the screen's foot: the view below the band's
    // pages is covered by it while it is up, not left as the map last was.
    setConstant(c, 23, point(band.x, band.closedTop));
    setConstant(c, 24, point(band.w, kRowH));
    setConstant(c, 25, art.background);
    // The save lists' boxes, drawn under the name and the rows, and the thumb.
    setConstant(c, 26, point(listLeft(band), top + kPageTopMargin));
    setConstant(c, 27, art.listRows);
    setConstant(c, 28, kListPictures);
    setConstant(c, 31, art.thumb);
    // The pages' labels: the heading over the first row, and over each of
    // the three settings' rows of pages 11 and 12.
    const int x = band.centre();
    for (int entry : {32, 33, 37}) setConstant(c, entry, point(x, top + 8));
    for (int k = 0; k < 3; ++k) setConstant(c, 34 + k, point(x, top + kPageTopMargin + k * kSettingRowH));
    setConstant(c, 38, point(kMenuButtonW, kLabelH));
    // The menu button's caption over its face.
    setConstant(c, 215, point(kMenuOpenerW / 2, 3));
}

int32_t constantAt(const std::vector<uint8_t>& section, int entry) {
    const size_t at = 4 + 4 * size_t(entry);
    if (section.size() < at + 4 || entry >= loadLe<int32_t>(section.data())) throw std::runtime_error("the demo's constants are short");
    return loadLe<int32_t>(section.data() + at);
}

void placeFrameRow(std::vector<uint8_t>& hot, std::vector<uint8_t>& c, int mode, const tArt& art) {
    const tDemoPanelPlace p = demoPanelPlace(mode);
    const int y = frameRowTop(mode);
    for (size_t k = 0; k < std::size(kRowIds); ++k)
        placeDemoHotspot(hot, {kRowIds[k], p.x + kRowLeft + int(k) * kRowStep, y, kRowButtonW, kRowButtonH, art.rowButton, 1, true});
    const int menuX = p.x - kMenuOpenerGap - kMenuOpenerW, slideX = menuX - kMenuOpenerGap - kRowButtonW;
    placeDemoHotspot(hot, {kMenuButtonId, menuX, y, kMenuOpenerW, kRowButtonH, art.menuOpener, 1, true});
    // The panel starts shown: hide is live, show waits for the slide's end.
    placeDemoHotspot(hot, {kHideButtonId, slideX, y, kRowButtonW, kRowButtonH, art.hide, 1, true});
    const int pauseX = slideX - kMenuOpenerGap - kPauseW;
    placeDemoHotspot(hot, {kPauseButtonId, pauseX, y, kPauseW, kRowButtonH, art.pause, 1, true});
    setConstant(c, kClockPlaceEntry, point(pauseX, y));
    setConstant(c, kClockSizeEntry, point(kPauseW, kRowButtonH));
    const int slide = constantAt(c, kPanelSlideEntry);
    placeDemoHotspot(hot, {kShowButtonId, slideX, y - slide, kRowButtonW, kRowButtonH, art.show, 1, false});
}

void placeMenu(std::vector<uint8_t>& hot, int mode, const tArt& art) {
    for (int page = 0; page < 12; ++page) placePage(hot, mode, page, art);
    // The band itself takes the clicks that miss the page's controls.
    const tMenuBand band = menuBand(mode);
    int tallest = 0;
    for (int page = 0; page < 12; ++page) tallest = std::max(tallest, pageHeight(page));
    placeDemoHotspot(hot, {259, band.x, band.closedTop, band.w, tallest, -1, kInertType});
}

}  // namespace demo_frame_buttons

void addDemoFrameButtons(const std::vector<SpriteBankWriter*>& banks, DataFileWriter& data) {
    using namespace demo_frame_buttons;
    for (int side = 0; side < 2; ++side)
        for (int mode = 0; mode < 3; ++mode) {
            const tArt art = addArt(*banks[size_t(side * 3 + mode)], side, menuBand(mode).w);
            const std::string suffix = std::string(kSides[side]) + "_" + std::to_string(kWidths[mode]) + "]";
            std::vector<uint8_t>* constants = data.findSection("[CONST_" + suffix);
            std::vector<uint8_t>* hotspots = data.findSection("[HOT_" + suffix);
            if (!constants || !hotspots) continue;
            layOutMenu(*constants, mode, art);
            placeFrameRow(*hotspots, *constants, mode, art);
            placeMenu(*hotspots, mode, art);
        }
}
